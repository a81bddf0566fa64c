// The graph colour fill set dialog ("Graph Color Fill Set", dialog 1401):
// makes a new fill set, edits one, or copies one into a new set, on a fill
// edit set of the report model: the name and the 16 main and 16 side
// colours (index 0 of each list is the "na" colour). The patterns and flags
// stay as the edit set made them.
#pragma once

#include "platform/ui/ui.h"
#include "report/rpt_edit.h"

class CClrFillDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1401,
        kTitle = 4360,
        kName = 4359,
        kMainFirst = 4327, // positions 1 to 15, then 4342 "na"
        kMainNa = 4342,
        kSideFirst = 4343, // positions 1 to 15, then 4358 "na"
        kSideNa = 4358,
        kHelpTopic = 708,
        kNameMax = 200,
    };
    explicit CClrFillDlg(pui::Wnd* parent);
    ~CClrFillDlg() override;

    // Starts the edit set: mode 1 new, 2 edit set n, 5 copy set n (a set
    // outside the list makes it new). Always 1.
    int Setup(int mode, int n);
    // The mode after set-up and the number the working set has.
    int Mode() const { return mode_; }
    int Target() const;
    // Ends the edit set unapplied (before the dialog runs).
    void Drop();
    // The number of the set OK saved, 0 none.
    int Saved() const { return saved_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;

private:
    int mode_ = 1;
    int source_ = 0;
    int saved_ = 0;
    RPT_EDIT_SET* set_ = nullptr;
};

// Runs the dialog: the number of the set saved, 0 when it was cancelled or
// not shown (the fill set limit of a new set or a copy).
int Fill_RunEditor(pui::Wnd* parent, int mode, int n);
// Makes the dialog the object tree's editor of fill sets.
void Fill_InstallEditor();
