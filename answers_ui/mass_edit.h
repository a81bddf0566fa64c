// Mass delete, void and replace: answer entry's two dialogs that change many
// forms of its open survey data file at once (Mass Delete 1373, Mass Replace
// 1374), and the confirmation asked per form (1372). The user picks the forms
// (all, a range of numbers, or those a form select passes) and the action;
// on OK every picked form is loaded, confirmed until the user takes all the
// rest at once, changed and, when it differs from its stored copy, appended
// to the data file at once, so a cancelled or failed run keeps the forms
// changed before it stopped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ui.h"

enum : int16_t { MASS_DELETE = 1, MASS_VOID = 2, MASS_REPLACE = 3 };
enum : int16_t { MASS_PICK_ALL = 1, MASS_PICK_RANGE = 2, MASS_PICK_FILTER = 3 };

struct MASS_EDIT {
    int16_t action = 0; // MASS_DELETE, MASS_VOID, MASS_REPLACE; 0 until chosen
    // The caption of every message box and of the progress display.
    std::string title;
    // The per-form question and the all-at-once offer of the confirmation.
    std::string confirm1, confirm2;
    int16_t pickMode = 0; // MASS_PICK_*; 0 until chosen
    int32_t firstForm = 0, lastForm = 0;
    int16_t formSel = 0; // 0 none ("All Forms")
    int16_t question = 0;
    char* answer = nullptr; // sized heap block; null sets no answer

    MASS_EDIT() = default;
    MASS_EDIT(const MASS_EDIT&) = delete;
    MASS_EDIT& operator=(const MASS_EDIT&) = delete;
    ~MASS_EDIT();
};

// The confirmation's results.
enum : int { MASS_CONF_CANCEL = 0, MASS_CONF_SKIP = 1, MASS_CONF_THIS = 2, MASS_CONF_ALL = 3 };

// The confirmation of one form: its texts, buttons, caption and help topic
// come from the record it is handed.
class CMassConf : public pui::Dialog {
public:
    explicit CMassConf(pui::Wnd* parent);
    const MASS_EDIT* edit = nullptr;

protected:
    bool OnInitDialog() override;
    void OnCancel() override { EndDialog(MASS_CONF_CANCEL); }
};

class CMassDelDlg : public pui::Dialog {
public:
    explicit CMassDelDlg(pui::Wnd* parent);
    MASS_EDIT mass;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CMassRplDlg : public pui::Dialog {
public:
    explicit CMassRplDlg(pui::Wnd* parent);
    MASS_EDIT mass;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The pick controls shared by both dialogs.
void MassEdit_InitPick(MASS_EDIT* m, pui::Dialog* dlg);
void MassEdit_ShowPickControls(MASS_EDIT* m, pui::Dialog* dlg);
void MassEdit_OnFilterChange(MASS_EDIT* m, pui::Dialog* dlg);
void MassEdit_InsFilter(MASS_EDIT* m, pui::Dialog* dlg);
void MassEdit_ModFilter(MASS_EDIT* m, pui::Dialog* dlg);
void MassEdit_CopyFilter(MASS_EDIT* m, pui::Dialog* dlg);
// 1 when the pick may go ahead; otherwise it has said why.
int MassEdit_CheckPick(MASS_EDIT* m, pui::Dialog* dlg);
int MassRpl_CheckInput(CMassRplDlg* dlg);
// 1 when every picked form was gone through, 0 when the run stopped (the
// user's Cancel, a refused answer, or a failure, which answer entry's
// failure report has shown and which closed answer entry).
int MassEdit_Run(MASS_EDIT* m, pui::Dialog* dlg);

// The frame's Mass Delete and Mass Replace: the dialog, modal over it.
void MassEdit_RunDelete(pui::Wnd* frame);
void MassEdit_RunReplace(pui::Wnd* frame);
