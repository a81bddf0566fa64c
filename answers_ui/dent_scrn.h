// Data cleaning in answer entry: the Data Cleaning dialog (1330), which edits
// the screens answer entry checks typed answers against (each question's
// input-filter mode, minimum and maximum answers, the password question) in
// the screening grid, and the Cleaning Navigator (1329), which lists the
// forms whose answer to one question breaks a screen and takes the frame to
// the form the user picks.
//
// The navigator lives once per program; the answer-entry frame makes its
// window, hidden, when it opens and destroys it with itself. Message 1033
// (with a question number) fills and shows it, 1058 follows the current
// form, 1042 marks a saved form with "*".
#pragma once

#include <cstdint>
#include <vector>

#include "app/dlg_grid.h"
#include "interchange_ui/scrngrid.h"
#include "platform/ui/dialog.h"

struct PWD_QST;
struct QST_RCD;
struct SCALE_RCD;

class CDEntSetScrns : public pui::Dialog {
public:
    enum : int { kTemplate = 1330, kApplyClean = 3676 };
    explicit CDEntSetScrns(pui::Wnd* parent = nullptr);
    ~CDEntSetScrns() override;

    CScrnGrid& Panel() { return scrn_; }
    CDlgGridCntl& GridCntl() { return grid_; }
    const SCRN_RECORD& Screens() const { return screens_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    // Stores the screens into the question store; false (the dialog stays)
    // when the selected row's edits fail their checks.
    bool StoreScreens();
    void ApplyAndClean();

    CDlgGridCntl grid_;
    CScrnGrid scrn_;
    SCRN_RECORD screens_;
    std::vector<CLEAN_ENTRY> entries_;
};

class CDEntFindScrn : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1329,
        kQstText = 3670,
        kCheckText = 3671,
        kFormList = 3672,
        kSetup = 3677,
        kRefresh = 3678,
    };
    // Check codes of the list's item data (form number x 16 + code).
    enum : int { kTooFew = 10, kTooMany = 11, kPattern = 3, kPassword = 9 };
    CDEntFindScrn();

    void FillForms();
    int Question() const { return qstNum_; }

protected:
    void OnCancel() override;

private:
    void Start(int question);
    // Shows the selected entry's check text; with move, goes to its form
    // when the current form may be left.
    void ShowCheck(bool move);
    void MarkSaved(int n);
    void FollowCurrent();
    // The check result of form n (0 passes, -10, -11, -3 or -9), or a file
    // error above 0.
    int CheckForm(int n, int* result);

    int qstNum_ = 0;
    const QST_RCD* qst_ = nullptr;
    const SCALE_RCD* scale_ = nullptr;
    PWD_QST* pwd_ = nullptr;
};

CDEntFindScrn& DEnt_ScrnNavigator();
// The frame's operations: the Cleaning Navigator made hidden over the frame
// and destroyed (false: not the navigator); Data Cleaning modal over it.
pui::Wnd* DEnt_MakeScrnNavigator(pui::Wnd* frame);
bool DEnt_DestroyScrnNavigator(pui::Wnd* navigator);
void DEnt_RunDataCleaning(pui::Wnd* frame);
