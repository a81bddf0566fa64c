// The data pipe sheet (CWexPipeDlg): one pipe of a web survey, edited on a
// working copy. Its first page is the source page of the pipe's kind, the
// text-file page (CWexPipeAscii, kinds 0 and 1) or the database page
// (CWexPipeSQL, kinds 2 to 4), followed by the field matchups page
// (CWexPipeFields, publish_ui/pipe_fields.h). OK checks the working pipe and
// stores it into the web-survey settings being edited; Cancel drops it.
#pragma once

#include <string>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/pipes.h"
#include "project/websettings.h"
#include "publish_ui/pipe_fields.h"
#include "publish_ui/pipe_page.h"

// A source page: it stores its controls into the working pipe when it is
// left and before a switch of kind.
class CWexPipeSource : public CWexPipePage {
public:
    using CWexPipePage::CWexPipePage;
    virtual void StoreFields() = 0;

protected:
    bool OnKillActive() override {
        StoreFields();
        return true;
    }
};

// The text-file source page (dialog 1426 "ASCII").
class CWexPipeAscii : public CWexPipeSource {
public:
    enum : int { kTemplate = 1426 };
    CWexPipeAscii() : CWexPipeSource(kTemplate) {}
    void StoreFields() override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void Browse();
};

// The database source page (dialog 1427 "SQL").
class CWexPipeSQL : public CWexPipeSource {
public:
    enum : int { kTemplate = 1427 };
    CWexPipeSQL() : CWexPipeSource(kTemplate) {}
    void StoreFields() override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void ShowUpdateAll();
};

class CWexPipeDlg : public pui::PropertySheet {
public:
    explicit CWexPipeDlg(const char* caption, pui::Wnd* parent = nullptr);
    ~CWexPipeDlg() override;

    // Records the arguments and fills the working pipe: mode 1 a new pipe
    // of the kind, 2 a copy of the pipe at the index (of the status pipe
    // for list 2), 5 a copy renamed "Copy of " and its name (25 characters
    // at most). Gives 1, or 0 when there is no such pipe.
    int BindPipe(int mode, DOCUMENT* doc, WEB_SETTINGS* w, int list, int index, int kind);
    // The source page of the working pipe's kind first, then the field page.
    void ArrangePages();
    // The checks of OK, on the working pipe; only for the active page.
    bool ValidatePipe(pui::PropertyPage* caller);
    // Stores the working pipe into the settings; only for the active page.
    void StorePipe(pui::PropertyPage* caller);
    // After OK the 1-based position of the stored pipe, else 0.
    int Stored() const { return stored_; }

    // A source page switched the kind between text file and database.
    void SwitchKind();
    void SetHelp(int topic) { help_ = topic; }
    int Help() const { return help_; }
    DATA_PIPE* Work() { return &work_; }
    DOCUMENT* Doc() const { return doc_; }
    WEB_SETTINGS* Settings() const { return web_; }
    const int* LoginQsts() const { return loginQsts_; }
    CWexPipeAscii& AsciiPage() { return ascii_; }
    CWexPipeSQL& SqlPage() { return sql_; }
    CWexPipeFields& FieldsPage() { return fields_; }

protected:
    bool OnInitSheet() override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    bool Refuse(const char* text, bool sourceFault);

    CWexPipeAscii ascii_;
    CWexPipeSQL sql_;
    CWexPipeFields fields_;
    int help_ = 0;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int list_ = 0;
    int mode_ = PIPE_MODE_INSERT;
    int index_ = 0;
    DATA_PIPE work_{};
    int loginQsts_[3] = {};
    int stored_ = 0;
};

// Opens the pipe sheet in an update bracket: mode 1 insert before the
// 0-based index (at the end when past it), 2 edit, 5 copy to the end; list
// 0 pipe-ins, 1 pipe-outs, 2 the status pipe. Gives the 1-based position of
// the pipe stored, or 0 when nothing was.
int Pub_EditPipe(pui::Wnd* page, int mode, DOCUMENT* doc, WEB_SETTINGS* w, const char* caption,
                 int list, int index, int kind);
