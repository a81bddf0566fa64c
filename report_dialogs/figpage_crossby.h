// The crosstab and filter page of the figure sheet ("By Crosstab/Filter",
// dialog 1243): by what the figure is cross-tabulated (nothing, one
// question, one question group or score, or a project banner) and which
// forms it counts. The choice is written into the figure's crosstab flag,
// its banner number and the small banner the figure owns, in the fixed
// shapes the tabulation reads:
//   none, all forms        no own banner
//   none, form select f    one filter-only item for f
//   question or group      one 2D item, or a filter-only "overall" item
//                          then the 2D item ("Last" has the sheet store the
//                          crosstab item first)
//   banner b               no own banner, banner number b
#pragma once

#include "app/item_output.h"
#include "report/banner.h"
#include "report_dialogs/figsheet.h"

#include <cstdint>

class CFigDlg_CrossBy : public CFigPage {
public:
    enum : int {
        kTemplateId = 1243,
        kNone = 3469,
        kQuestion = 3471,
        kGroup = 3475,
        kBanner = 3472,
        kGroupNote = 3929,
        kCombo = 2332,
        kBannerNew = 2334,
        kBannerEdit = 2337,
        kBannerCopy = 2338,
        kLabelCaption = 4395,
        kLabel = 4307,
        kModifiers = 2404,
        kBinNone = 3473,
        kRescale = 2078,
        kAutoCode = 3474,
        kNumBins = 2410,
        kWidth = 2411,
        kRescaleCombo = 2344,
        kRescaleNew = 2348,
        kRescaleEdit = 2354,
        kRescaleCopy = 3439,
        kShow = 2403,
        kNoAnswers = 2266,
        kCounts = 2388,
        kPercents = 2393,
        kOverallLabel = 3980,
        kFirst = 3977,
        kLast = 3978,
        kNoOverall = 3979,
        kShowEmpty = 3357,
        kSortLabel = 2401,
        kSortCombo = 3481,
        kSortCountLabel = 3482,
        kSortCount = 3483,
        kSortOthers = 3484,
        kFilterGroup = 2402,
        kFilterCombo = 2358,
        kFilterNew = 2399,
        kFilterEdit = 3352,
        kFilterCopy = 3353,
    };
    enum : int { kLabelMax = 200 };

    CFigDlg_CrossBy();
    ~CFigDlg_CrossBy() override;
    int HelpFor(int type) const override;
    // 0 none, 1 one question, 2 one group or score, 3 a banner.
    int Choice() const { return choice_; }

protected:
    bool OnInitDialog() override;
    void OnDestroy() override;
    void Load() override;
    bool Store() override;
    int OnWizardNext() override;

private:
    // What a refresh follows: the page loading, a new crosstab (choice or
    // item), or a new binning or rescale of the same one.
    enum class Why { Load, Item, Bins };
    void Refresh(Why why);
    void LoadLabel();
    void ChoiceClicked(int choice);
    void ComboChanged();
    void RunBanner(int mode);
    void BinChosen(int id);
    void RescaleChosen();
    void RunRescale(int mode);
    void RunFormSel(int mode);
    bool StoreXtab(FIGURE* f, const char** problem);

    pui::RichCtl* label_ = nullptr;
    bool registered_ = false;
    uint8_t choice_ = 0;
    int16_t formSel_ = 0;
    ITEM_REF ref_ = 0;
    int16_t rescale_ = 0;
    ITEM_OUTPUT out_{};
    int16_t banner_ = 0;
    BANNER_ITEM work_{};
    bool guard_ = false;
    bool groupXtab_ = false;
    bool tblBar_ = false;
    int thresholds_ = 0;
};
