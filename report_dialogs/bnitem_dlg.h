// The banner item crosstab dialog (1368): how one crosstab part of a banner
// item bins and sorts its answers, and the item's two show options. It works
// in place on the banner editor's item: the binning and rescale choices are
// taken at once, the width, the sort count and the show options at OK.
#pragma once

#include "app/dlg_bins.h"
#include "platform/ui/ui.h"
#include "report/banner.h"

#include <string>

class CBnItemDlg : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1368,
        kHelpTopic = 504,
        kNoAnswers = 4016,
        kShowEmpty = 4017,
    };

    // part 1 the inner (or 2D) part of the item, 2 its outer part.
    CBnItemDlg(pui::Wnd* parent, BANNER_ITEM* item, int part, const std::string& title);

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    ITEM_OUTPUT Output() const;
    void PutOutput(const ITEM_OUTPUT& o);
    void BinChosen(int id);
    void Refresh();
    void RunRescale(int mode);

    BANNER_ITEM* item_;
    ITEM_REF ref_;
    int16_t* rescale_;
    BIN_SORT* bins_;
    std::string title_;
    int scale_ = 0;
    int thresholds_ = 0;
};
