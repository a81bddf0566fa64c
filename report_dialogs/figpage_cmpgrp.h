// The Compare Groups page of the figure sheet (dialog 1391): the two
// groups of answers a Compare Groups figure sets side by side - two
// question groups, one group under two form selects, or any pairing of
// group, rescale and form select - and the one statistic they are compared
// on. The page writes the figure's group set, always as two entries.
#pragma once

#include "report_dialogs/figsheet.h"

#include <cstdint>

class CFigDlg_For_CmpGrp : public CFigPage {
public:
    enum : int {
        kTemplateId = 1391,
        kModeTwoGroups = 4204,
        kModeTwoSelects = 4205,
        kModeCustom = 4206,
        kLabelGroup2 = 4200,
        kLabelRescale2 = 4202,
        kLabelFormSel2 = 4201,
    };
    // The controls of an entry (0 first, 1 second).
    struct ENTRY_IDS {
        int group, groupNew, groupEdit, groupCopy;
        int rescale, rescaleNew, rescaleEdit, rescaleCopy;
        int formSel, formSelNew, formSelEdit, formSelCopy;
        int label;
    };
    static const ENTRY_IDS kEntry[2];

    CFigDlg_For_CmpGrp();
    int HelpFor(int) const override { return 427; }
    int Mode() const { return mode_; }
    bool Automatic(int i) const { return auto_[i]; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void Load() override;
    bool Store() override;

private:
    void ModeClicked(int mode);
    void ShowMode();
    void FillGroups();
    void FillRescales();
    void FillFormSels();
    void EnableButtons();
    void AutoLabel(int i);
    void LoadLabel(int i, const char* text);
    void RefreshStats();
    void GroupChosen(int i);
    void RunGroup(int i, int mode);
    void RescaleChosen(int i);
    void RunRescale(int i, int mode);
    void FormSelChosen(int i);
    void RunFormSel(int i, int mode);
    void StatChosen(int id);
    // The values of entry i as the mode shares them.
    int16_t GroupOf(int i) const { return mode_ == 1 ? g_[0] : g_[i]; }
    int16_t RescaleOf(int i) const { return mode_ == 1 ? r_[0] : r_[i]; }
    int16_t FormSelOf(int i) const { return mode_ == 0 ? f_[0] : f_[i]; }

    int mode_ = 0;
    int16_t g_[2] = {};
    int16_t r_[2] = {};
    int16_t f_[2] = {};
    bool auto_[2] = {true, true};
    bool loading_ = false;
    STAT_SEL stat_{};
    pui::RichCtl* label_[2] = {};
    bool registered_ = false;
};
