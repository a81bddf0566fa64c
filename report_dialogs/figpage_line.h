// The two "For" pages of Line Graph figures. A line graph either draws one
// statistic of a question or question group against the columns of its
// crosstab (FIGURE flag bit 4 clear: "For Question(s)", dialog 1400), or
// compares question groups, one line each (bit 4 set: "Line Graph", dialog
// 1399). A radio on each page switches the figure to the other kind; the
// sheet then shows the other kind's pages.
#pragma once

#include "report_dialogs/figpage_stats.h"

#include <cstdint>
#include <string>

class CFigDlg_For_LineXtb : public CFigDlg_ChoicePage {
public:
    enum : int {
        kTemplateId = 1400,
        kVersusXtab = 4317,
        kCompare = 3388,
        kQuestion = 3426,
        kGroup = 3427,
        kCombo = 3429,
        kGrpNew = 3431,
        kGrpEdit = 3432,
        kGrpCopy = 3437,
        kShowGroup = 2488,
        kComponents = 4437,
        kWhole = 4438,
        kBoth = 4439,
        kNone = 3425,
        kRescale = 3424,
        kAutoCode = 3423,
        kNumBins = 3421,
        kWidth = 3422,
        kRescaleCombo = 2344,
        kRescaleNew = 2348,
        kRescaleEdit = 2354,
        kRescaleCopy = 3439,
    };
    CFigDlg_For_LineXtb();
    int HelpFor(int) const override { return 191; }
    bool WizBack() const override { return false; }
    // Whether the line is for a question group.
    bool ForGroup() const { return group_; }

protected:
    bool OnInitDialog() override;
    void Load() override;
    bool Store() override { return Save(false); }
    bool OnApply() override;
    bool OnWizardFinish() override;
    STAT_SEL* Choice() override { return &block_.stat; }

private:
    // Writes the page back; check refuses a figure without a crosstab.
    bool Save(bool check);
    void Refresh(bool activation);
    void UpdateBins(bool fromRecord);
    void ShowStats(bool full);
    void FillCombo();
    void ComboChanged();
    void KindClicked(bool group);
    void RunGroup(int mode);
    void RescaleChosen();
    void RunRescale(int mode);
    void BinChosen(int id);
    void ShowAs(uint32_t as);
    void SwitchToGroups();

    bool group_ = false;
    bool loaded_ = false;
};

class CFigDlg_For_LineCG : public CFigPage {
public:
    enum : int {
        kTemplateId = 1399,
        kVersusXtab = 4317,
        kCompare = 3388,
        kList = 4310,
        kUp = 4311,
        kDown = 3318,
        kInsert = 4164,
        kDelete = 3950,
        kSettings = 4301,
        kGroupCombo = 4303,
        kGrpNew = 4304,
        kGrpEdit = 4305,
        kGrpCopy = 4306,
        kRescaleCombo = 2344,
        kRescaleNew = 2348,
        kRescaleEdit = 2354,
        kRescaleCopy = 3439,
        kFormSelCombo = 2358,
        kFormSelNew = 2399,
        kFormSelEdit = 3352,
        kFormSelCopy = 3353,
        kLabel = 4307,
        kProblem = 4318,
    };
    enum : int { kMaxLines = 8 };
    struct LINE {
        uint16_t flags = 0; // bit 0: the label is the user's own
        int16_t group = 0;
        int16_t rescale = 0;
        int16_t formSel = 0;
        std::string label;
    };

    CFigDlg_For_LineCG();
    int HelpFor(int) const override { return 175; }
    bool WizBack() const override { return false; }
    int Lines() const { return count_; }
    const LINE& Line(int i) const { return lines_[i]; }
    int Selected() const { return sel_; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void Load() override;
    bool Store() override;
    bool OnApply() override;
    bool OnWizardFinish() override;

private:
    bool Save(bool check);
    void TakeLabel();
    void FillList();
    std::string ListText(int i) const;
    void Select(int i);
    void ShowLine();
    void ShowLabel();
    void EnableLine();
    void RefreshStats();
    void ListChanged();
    void InsertLine();
    void DeleteLine();
    void MoveLine(int by);
    void GroupChosen();
    void RunGroup(int mode);
    void RescaleChosen();
    void RunRescale(int mode);
    void FormSelChosen();
    void RunFormSel(int mode);
    void StatChosen(int id);
    void SwitchToXtab();

    LINE lines_[kMaxLines];
    int count_ = 0;
    int sel_ = -1;
    STAT_SEL stat_{};
    bool itemsDiffer_ = false;
    bool noCommon_ = false;
    bool loading_ = false;
    pui::RichCtl* label_ = nullptr;
    bool registered_ = false;
};
