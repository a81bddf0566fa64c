// The Embedded Wexform sheet (CEmbeddedWX): how another application
// launches a paged web survey with preloaded values (Launch), where the
// survey sends the respondent when it is completed or ends on an error and
// with which values (On Exit Completed, On Error Exit), and the survey's
// data pipes (Data Piping). The sheet edits a private copy of the
// questionnaire's web-survey settings; OK hands it over as the undo step
// "Embedded Edit", Cancel drops it.
//
// A stored exit target is the page's URL or file name, then "?", then
// "P1=EL0" (and "&" before a fixed part that does not start with one) when
// the values go as an embedded launch, then the fixed part. Its value list
// holds 16-bit codes up to a 0 entry: question numbers, or the status
// values -1 to -12.
#pragma once

#include <string>
#include <vector>

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"

struct QST_RCD;
class CEmbeddedWX;

// What the four pages share: the document, the settings copy, the sheet.
class CEmbdPage : public pui::PropertyPage {
public:
    CEmbdPage(int templateId, int help) : pui::PropertyPage(templateId), help_(help) {}
    void Bind(CEmbeddedWX* sheet, DOCUMENT* doc, WEB_SETTINGS* w) {
        sheet_ = sheet;
        doc_ = doc;
        web_ = w;
    }

protected:
    bool OnSetActive() override;
    void OnOK() override;
    void OnHelp() override;

    CEmbeddedWX* sheet_ = nullptr;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int help_ = 0;
};

// Launch (dialog 1450).
class CEmbdLaunch : public CEmbdPage {
public:
    enum : int { kTemplate = 1450 };
    CEmbdLaunch() : CEmbdPage(kTemplate, 750) {}
    void BuildGrid();
    void SetValueCell(int row, int type, const std::string& text);
    void ShowControls();
    // false (and a warning) for a value over 25 characters.
    bool StoreLaunchValues();
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    int LoginMethod() const;
    CDlgGridCntl grid_;
};

// On Exit Completed (1451) and On Error Exit (1453): the same controls over
// the completion or the error-exit fields.
class CEmbdExit : public CEmbdPage {
public:
    CEmbdExit(int templateId, int help, bool error) : CEmbdPage(templateId, help), error_(error) {}
    void ShowControls();
    // Reads the page into its state; false (and a message) keeps the page.
    bool CheckExitPage();
    // Writes the page's state into the settings copy (when it was left
    // valid).
    void StoreExit();
    // The stored target, taken apart as the page shows it.
    struct TARGET_PARTS {
        std::string url;
        std::string fixed;
        bool embedded = false;
    };
    static TARGET_PARTS SplitTarget(const std::string& stored);
    static std::string JoinTarget(const std::string& url, bool embedded, const std::string& fixed);
    CDlgGridCntl& GridCntl() { return grid_; }
    bool Visited() const { return visited_; }
    const std::vector<int16_t>& Codes() const { return codes_; }

protected:
    bool OnInitDialog() override;
    bool OnKillActive() override;

private:
    const char* Caption() const { return error_ ? "Incompletes" : "Completion"; }
    char** TargetField() const;
    uint8_t** ListField() const;
    uint32_t PassBit() const { return error_ ? 7u : 5u; }
    bool HasCode(int code) const;

    bool error_;
    CDlgGridCntl grid_;
    bool visited_ = false;
    bool default_ = true;
    bool passBack_ = false;
    bool fixedOn_ = false;
    bool embedded_ = false;
    std::string target_; // 80 characters at most
    std::string fixed_;  // 250 characters at most
    // The checked codes, in row order; as many as rows are checked (up to
    // every question and the twelve status rows).
    std::vector<int16_t> codes_;
};

class CEmbdCompl : public CEmbdExit {
public:
    enum : int { kTemplate = 1451 };
    CEmbdCompl() : CEmbdExit(kTemplate, 751, false) {}
};

class CEmbdIncompl : public CEmbdExit {
public:
    enum : int { kTemplate = 1453 };
    CEmbdIncompl() : CEmbdExit(kTemplate, 752, true) {}
};

// Data Piping (1452): the pipe-in and pipe-out lists and the status pipe.
class CEmbdPipes : public CEmbdPage {
public:
    enum : int { kTemplate = 1452 };
    CEmbdPipes() : CEmbdPage(kTemplate, 753) {}
    void FillPipeInList(int n);
    void FillPipeOutList(int n);
    void UpdateButtons();

protected:
    bool OnInitDialog() override;

private:
    void FillList(int list, int n);
    void Insert(int list);
    void Edit(int list, int mode);
    void Delete(int list);
    void Move(int list, int by);
    void EditStatus();
    void DeleteStatus();
    void ShowStatus();
};

class CEmbeddedWX : public pui::PropertySheet {
public:
    explicit CEmbeddedWX(pui::Wnd* parent = nullptr);
    ~CEmbeddedWX() override;

    // 0 without the document, its questionnaire settings or web-survey
    // settings; otherwise takes the copy, binds and adds the pages: 1.
    int BindSettings(DOCUMENT* doc);
    // The question when a tile of the questionnaire shows it, when it is
    // the pages-completed question (with allowPages) or a login question;
    // text gets its report label as plain text (200 characters at most).
    QST_RCD* QstQualifies(int q, int allowPages, std::string* text);
    // On OK, once: the exit pages' state, then the undo step and the copy
    // handed to the questionnaire.
    void ApplyToDocument(pui::PropertyPage* caller);
    void SetHelp(int topic) { help_ = topic; }
    int Help() const { return help_; }
    WEB_SETTINGS* Copy() const { return web_; }
    const int* LoginQsts() const { return loginQsts_; }

    CEmbdLaunch& LaunchPage() { return launch_; }
    CEmbdCompl& ComplPage() { return compl_; }
    CEmbdIncompl& IncomplPage() { return incompl_; }
    CEmbdPipes& PipesPage() { return pipes_; }

protected:
    bool OnInitSheet() override;

private:
    CEmbdLaunch launch_;
    CEmbdCompl compl_;
    CEmbdIncompl incompl_;
    CEmbdPipes pipes_;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* web_ = nullptr;
    int loginQsts_[3] = {};
    int help_ = 750;
};

// Runs the sheet for document n (1-based) of the project's document list
// in an update bracket; nothing happens without such a document.
void Pub_RunEmbeddedSheet(pui::Wnd* parent, int docNumber);
