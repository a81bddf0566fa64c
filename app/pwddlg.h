// The password dialogs over the project's access object, the gate every
// protected command passes, and the chooser that opens a window on one of
// the project's documents.
//
// Password rule: after trimming blanks at both ends, empty (clears the
// password) or 6 to 16 characters without a blank inside. Only the first
// 17 characters of an entry are read; the entries are masked.
#pragma once

#include "platform/ui/ui.h"

#include <functional>

struct PROJ_ACCESS;
struct DOC_LIST;

// Dialog 1175 "Set Password": the caller sets the level (1 supervisory, 2
// data entry and import, 3 report design) before running it; on OK it
// holds the new password and the state of "Change access to fit this
// password's". The password is wiped when the dialog goes.
class CPassWdSet : public pui::Dialog {
public:
    explicit CPassWdSet(pui::Wnd* parent = nullptr) : Dialog(1175, parent) {}
    ~CPassWdSet() override;
    int level = 0;
    char password[17] = {};
    int fit = 0;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;
};

// Dialog 1176 "Enter Password": ends with OK once the access object accepts
// the typed password for the level (which opens the level for the session).
class CPassWdTo : public pui::Dialog {
public:
    CPassWdTo(PROJ_ACCESS* access, int level, pui::Wnd* parent = nullptr)
        : Dialog(1176, parent), access_(access), level_(level) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    PROJ_ACCESS* access_;
    int level_;
};

// 1 when the level is open: at once when the access object already grants
// it for this session (every level while no password is set), otherwise
// after an accepted password; 0 on Cancel.
int Proj_AskPassword(int level);

// Dialog 1170 "Open Document View": one line per document, "[Q] 1: name";
// OK with a line selected calls the opener with the document number.
class OpenViewDlg : public pui::Dialog {
public:
    OpenViewDlg(DOC_LIST* list, std::function<void(int doc)> open, pui::Wnd* parent = nullptr)
        : Dialog(1170, parent), list_(list), open_(std::move(open)) {}

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DOC_LIST* list_;
    std::function<void(int)> open_;
};
