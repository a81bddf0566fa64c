// Dialog 1481: the scale matchup after a questionnaire import. It walks the
// imported questions and grid columns one step at a time and lets the user
// give each a project scale (for an XML import the scales that match the
// imported definition are listed first and a single match is proposed), a
// copy or a modification of one, a new scale (made from the imported
// definition), or, in the text-import form, no scale so that the question
// becomes a text tile. Finish applies the choices; Cancel leaves the tiles
// imported without scales.
//
// A step is settled when it has a chosen scale the user did not change; in
// skip mode only the open steps are shown.
#pragma once

#include <vector>

#include "interchange/qstnr_import.h"
#include "platform/ui/dialog.h"

struct IMPORTED_SCALE;

class CImpQstScDlg : public pui::Dialog {
public:
    enum : int {
        kTemplate = 1481,
        kSkip = 5330,
        kItemText = 5331,
        kImpInfo = 5332,
        kScaleDef = 5333,
        kScales = 5334,
        kCopy = 5335,
        kInsert = 5336,
        kModify = 5337,
        kStepLabel = 5338,
        kImpLabel = 5339,
        kDefLabel = 5340,
        kListLabel = 5341,
        kNext = 5329,
        kLast = 3318,
        kHelp = 3950,
    };
    struct STEP {
        int item;   // index in the import record
        int column; // -1 for a question step
        int choice; // scale number, 0 none, kQImpTextTileChoice
        int changed;
    };

    // imp and doc stay the caller's; slot is the language of the labels.
    CImpQstScDlg(pui::Wnd* parent, QSTNR_IMPORT* imp, DOCUMENT* doc, int slot = 0);

    const std::vector<STEP>& Steps() const { return steps_; }
    int CurrentStep() const { return cur_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    bool TextForm() const { return imp_->textImport != 0; }
    IMPORTED_SCALE* ScaleOf(const STEP& s) const;
    bool Settled(const STEP& s) const { return s.choice > 0 && !s.changed; }
    void ApplySkip();
    void FindOpenSteps();
    void ShowStep(int move);
    void FillList();
    void ShowSelected();
    void KeepChoice();
    void Next();
    void Last();
    void RunEditor(int mode);

    QSTNR_IMPORT* imp_;
    DOCUMENT* doc_;
    int slot_;
    std::vector<STEP> steps_;
    int cur_ = -1;
    bool skip_ = false;
    int firstOpen_ = -1, lastOpen_ = -1;
};
