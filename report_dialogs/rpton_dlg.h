// The Report On dialog (1359): edits the filter and the repeat of one report
// document on a working copy of its settings, and on OK makes them the
// report's own with an undo step.
#pragma once

#include "platform/ui/ui.h"
#include "report/itemref.h"

#include <cstdint>

struct DOCUMENT;
struct REPORT_ON;

class CRptOnDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1359,
        kHelpTopic = 470,
        kApplyFilter = 3862,
        kFilterWhole = 3863,
        kFilterOnly = 3864,
        kFilterList = 3869,
        kFilterCopy = 2991,
        kFilterIns = 3870,
        kFilterMod = 3871,
        kApplyRepeat = 2265,
        kRepeatWhole = 2340,
        kRepeatOnly = 2342,
        kOverall = 3873,
        kQuestion = 3866,
        kBanner = 3867,
        kQstList = 2996,
        kBannerList = 2997,
        kBannerCopy = 2998,
        kBannerIns = 2999,
        kBannerMod = 3000,
        kBinGroup = 3882,
        kBinNone = 4418,
        kBinRescale = 4419,
        kBinAuto = 4424,
        kNumBins = 3887,
        kRescaleList = 4420,
        kRescaleCopy = 2995,
        kRescaleIns = 2993,
        kRescaleMod = 2994,
        kWidth = 4425,
    };

    explicit CRptOnDlg(pui::Wnd* parent);
    ~CRptOnDlg() override;

    // The report whose settings are edited (before the dialog runs).
    void SetDocument(DOCUMENT* d) { doc_ = d; }
    // The working copy (null before the dialog is opened).
    const REPORT_ON* Working() const { return work_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    void FilterToggled();
    void RepeatToggled();
    void ShowFilter();
    void ShowRepeat();
    void FillFilterList();
    void FillQstList();
    void FillBannerList();
    void EnableButtons();
    void RunFormSel(int mode);
    void RunBanner(int mode);
    void RunRescale(int mode);
    void KindChosen(bool banner);
    void QstChosen();
    // The repeat item (the question when a question repeat is applied) and
    // the binning controls for it; fromRecord checks the radios from the
    // working copy.
    void SetRepeatItem(bool fromRecord);
    void RefreshBins(bool fromRecord);
    bool Warn(const char* text);

    DOCUMENT* doc_ = nullptr;
    REPORT_ON* work_ = nullptr;
    int applyFilter_ = 0;
    int applyRepeat_ = 0;
    ITEM_REF item_ = 0;
    int scale_ = 0;
};

// Runs the Report On dialog for a report document inside an update bracket
// (the report is laid out once afterwards); nothing for other documents.
// 1 when the settings were applied.
int RptOn_RunDlg(pui::Wnd* parent, DOCUMENT* d);
