// The banner item crosstab dialog (1368).
#include "report_dialogs/bnitem_dlg.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "report_dialogs/rescale_sheet.h"
#include "resources/gdix_icons.h"

namespace {
// The ids of the template's controls that BinChosen, RunRescale's combo and OnOK's readers use.
constexpr int kRescaleCombo = 4001;
constexpr int kNone = 3999, kRescale = 4000, kAutoCode = 4002, kNumBins = 4003, kWidth = 4004;
constexpr int kSortCombo = 4019, kSortCount = 4021;
// The radios that get a handler and that BinChosen clears by hand; one left out of this list would
// do nothing when clicked and stay checked beside another. kWidth is no radio and is read at OK.
constexpr int kBinRadios[] = {kNone, kRescale, kAutoCode, kNumBins, 4005, 4006, 4007, 4008,
                              4009,  4010,     4011,      4012,     4013, 4014, 4015};
} // namespace

// ref_ is a copy of the part's reference, while rescale_ and bins_ point into the item itself, so
// the item must outlive the dialog. Any part other than 2 selects the inner one.
CBnItemDlg::CBnItemDlg(pui::Wnd* parent, BANNER_ITEM* item, int part, const std::string& title)
    : Dialog(kTemplateId, parent), item_(item), ref_(part == 2 ? item->part2 : item->part1),
      rescale_(part == 2 ? &item->rescale2 : &item->rescale1),
      bins_(part == 2 ? &item->bins2 : &item->bins1), title_(title) {
    SetHelpTopic(kHelpTopic);
    for (int id : kBinRadios)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    On(pui::Notify::SelChange, kRescaleCombo, [this] {
        *rescale_ = int16_t(Dlg_GetComboSelData(&Item(kRescaleCombo)));
        Refresh();
    });
    On(pui::Notify::Clicked, BNITEM_BIN_IDS.rescaleButtons[0], [this] { RunRescale(1); });
    On(pui::Notify::Clicked, BNITEM_BIN_IDS.rescaleButtons[1], [this] { RunRescale(2); });
    On(pui::Notify::Clicked, BNITEM_BIN_IDS.rescaleButtons[2], [this] { RunRescale(5); });
    // The choice changes a local copy, which must be put back before Refresh, since Refresh builds
    // its own copy from bins_ again.
    On(pui::Notify::SelChange, kSortCombo, [this] {
        ITEM_OUTPUT o = Output();
        Dlg_OnSortChoice(this, kSortCombo, kSortCount, &o, thresholds_);
        PutOutput(o);
        Refresh();
    });
}

// Packs the part's bin, sort and flags into the form the Dlg_ helpers take. It is a copy: what a
// helper changes in it is lost unless PutOutput follows.
ITEM_OUTPUT CBnItemDlg::Output() const {
    return ITEM_OUTPUT{bins_->bin, bins_->sort, bins_->binFlags};
}

void CBnItemDlg::PutOutput(const ITEM_OUTPUT& o) {
    bins_->bin = o.bin;
    bins_->sort = o.sort;
    bins_->binFlags = o.options;
}

bool CBnItemDlg::OnInitDialog() {
    const auto& b = BNITEM_BIN_IDS.rescaleButtons;
    GDIx_SetPickerIcons(*this, b[0], b[1], b[2]);
    SetText(title_);
    scale_ = Qst_GetRefScale(ref_);
    ITEM_OUTPUT o = Output();
    // The bin controls come first: this call may change the rescale and the output, and the sort
    // combo below is filled from both.
    Dlg_UpdateBinControls(this, 1, 0, 0, &ref_, rescale_, &o, BNITEM_BIN_IDS);
    PutOutput(o);
    Dlg_FillSortCombo(this, BNITEM_SORT_IDS, 0, 0, 0, ref_, *rescale_, o.bin,
                      ItemOutput_SortWord(o), &thresholds_);
    CheckItem(kNoAnswers, (item_->flags & BNI_NO_ANSWERS) ? 1 : 0);
    CheckItem(kShowEmpty, (item_->flags & BNI_SHOW_EMPTY) ? 1 : 0);
    return true;
}

void CBnItemDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// A binning radio: the radios stand in several rows, so the others are
// cleared here. Each but "Rescale" drops the rescale; each but
// "Autopostcoded" codes the answers from the scale's positions.
void CBnItemDlg::BinChosen(int id) {
    for (int other : kBinRadios)
        if (other != id) CheckItem(other, 0);
    CheckItem(id, 1);
    if (id != kRescale) *rescale_ = 0;
    // The flag is stored in the negative, so choosing autocoding clears it and each other radio
    // sets it.
    if (id == kAutoCode)
        bins_->binFlags &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
    else
        bins_->binFlags |= ITEM_OUT_NOT_AUTOCODED;
    // One number holds the binning choice: 0 for none, rescale or autocode, 1 to start numeric
    // bins, -1 to -5 for the date radios, -10 to -15 for the time radios. The third date radio (k
    // = 2) gives -3, the third time radio -12.
    float bin = 0;
    if (id == kNumBins) bin = 1.0f;
    for (int k = 0; k < 5; ++k)
        if (id == BNITEM_BIN_IDS.date[k]) bin = float(-1 - k);
    for (int k = 0; k < 6; ++k)
        if (id == BNITEM_BIN_IDS.time[k]) bin = float(-10 - k);
    bins_->bin = bin;
    Refresh();
}

void CBnItemDlg::Refresh() {
    ITEM_OUTPUT o = Output();
    Dlg_UpdateBinControls(this, 0, 0, 0, &ref_, rescale_, &o, BNITEM_BIN_IDS);
    PutOutput(o);
    Dlg_FillSortCombo(this, BNITEM_SORT_IDS, 0, 0, 0, ref_, *rescale_, o.bin,
                      ItemOutput_SortWord(o), &thresholds_);
}

// Mode 1 starts from the scale found in OnInitDialog; the other modes work on the part's present
// rescale and do nothing when it has none. A result of 0 or less keeps the present rescale.
void CBnItemDlg::RunRescale(int mode) {
    int r = 0;
    if (mode == 1) {
        // Only a question or group on a scale can be rescaled.
        if (scale_ == 0) return;
        r = Rescale_RunSheet(this, 1, 0, scale_);
    } else {
        if (*rescale_ <= 0) return;
        r = Rescale_RunSheet(this, mode, *rescale_, 0);
    }
    if (r > 0) *rescale_ = int16_t(r);
    Refresh();
}

// The readers fill a local copy, so a refused entry leaves bins_ as it was and the dialog open.
// The show options are written after both readers have passed.
void CBnItemDlg::OnOK() {
    ITEM_OUTPUT o = Output();
    if (const char* problem = Dlg_ReadBinControls(this, &ref_, rescale_, &o, kNumBins, kWidth)) {
        pui::MessageBox(this, problem, "", pui::kMbOk);
        return;
    }
    if (!Dlg_ReadSortCount(this, kSortCount, &o)) return;
    PutOutput(o);
    item_->flags = IsItemChecked(kShowEmpty) == 1 ? item_->flags | BNI_SHOW_EMPTY
                                                  : item_->flags & ~BNI_SHOW_EMPTY;
    item_->flags = IsItemChecked(kNoAnswers) == 1 ? item_->flags | BNI_NO_ANSWERS
                                                  : item_->flags & ~BNI_NO_ANSWERS;
    EndDialog(pui::kIdOk);
}
