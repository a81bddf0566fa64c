// The question page of the figure sheet (dialog 1255): what the figure
// reports on (a question, a question group, or for Text and Table figures a
// stub list of several items), how the chosen item's answers are binned,
// how a question group is shown and whether it takes the crosstab's place.
#pragma once

#include "app/dlg_bins.h"
#include "report/itemref.h"
#include "report_dialogs/figsheet.h"

#include <cstdint>

// The binning controls of the question page; the line graph page by
// crosstab has the same.
extern const BIN_CTRL_IDS FIG_QST_BIN_IDS;

class CFigDlg_For_QGS : public CFigPage {
public:
    enum : int { kTemplateId = 1255 };
    CFigDlg_For_QGS();
    int HelpFor(int type) const override;
    int Mode() const { return mode_; }

protected:
    bool OnInitDialog() override;
    void Load() override;
    bool Store() override;

private:
    void Fill(bool loading);
    void Refresh(bool loading);
    void UpdateBins();
    bool GroupEligible() const;
    int GroupInQuestion() const;
    void ModeClicked(int mode);
    void ListChanged();
    void RunGroup(int mode);
    void EditItemList();
    void RescaleChosen();
    void RunRescale(int mode);
    void BinChosen(int id);

    int16_t mode_ = 0;
    int16_t stub_ = 0;
    ITEM_REF picked_{};
};

// The statistics word and the word after it that new stub items start from:
// the stub items' own when they all agree, else the figure item's when it
// has a statistic, else frequencies and the mean.
void FigQgs_DefaultStubWords(const FIGURE* f, uint32_t words[2]);
