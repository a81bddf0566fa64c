// The statistic choices of the figure sheet's pages: the statistics block
// of the item a page is for, the check boxes of table-like figures, the
// single choice of charts with its ranges, and the box-count combos.
#include "report_dialogs/figstats.h"

#include "app/dlg_bins.h"
#include "app/item_output.h"
#include "report/fig_vocab.h"
#include "report/tally.h"
#include "report_dialogs/rptdlg_util.h"

namespace figstat {
namespace {

// Pairs a control with its statistic bit, so one table can drive enabling, ticking and reading.
struct BIT_CTL {
    int id;
    uint32_t bit;
};

// The check boxes in the order of the statistic bits (chi-squared apart).
constexpr BIT_CTL kChecks[] = {
    {kChkReplies, kReplies},
    {kChkForms, kForms},
    {kChkSum, kSum},
    {kChkMean, kMean},
    {kChkMedian, kMedian},
    {kChkStdDev, kStdDev},
    {kChkMin, kMin},
    {kChkMax, kMax},
    {kChkTop, kTopBox},
    {kChkBottom, kBottomBox},
    {kChkTwoStdDev, kTwoStdDev},
    {kChkMeanErr68, kMeanErr68},
    {kChkFreqErr68, kFreqErr68},
    {kChkMeanErr95, kMeanErr95},
    {kChkFreqErr95, kFreqErr95},
    {kChkPercent, kPercent},
    {kChkCounts, kCounts},
    {kChkCumPercent, kCumPercent},
};

// The radio buttons after the frequency ones, in the order a full refresh
// looks for the one to tick.
constexpr BIT_CTL kRadios[] = {
    {kRadMean, kMean},        {kRadMedian, kMedian},
    {kRadStdDev, kStdDev},    {kRadTwoStdDev, kTwoStdDev},
    {kRadMin, kMin},          {kRadMax, kMax},
    {kRadSum, kSum},          {kRadTop, kTopBox},
    {kRadBottom, kBottomBox},
};
// Line graphs use these in place of the single percent button.
constexpr BIT_CTL kLineRadios[] = {
    {kRadLinePercents, kPercent},
    {kRadLineCounts, kCounts},
    {kRadLineCumPercents, kCumPercent},
    {kRadLineCumCounts, kCumCounts},
};
// The "none" button is not listed because it has no bit; it is ticked when no range bit is set.
constexpr BIT_CTL kBoxRangeRadios[] = {{kRangeFreq68, kFreqErr68}, {kRangeFreq95, kFreqErr95}};
// The two standard deviation bits also appear in kRadios: the same bit is a statistic alone and a
// range around a mean. ShowChoice tells the two apart.
constexpr BIT_CTL kMeanRangeRadios[] = {
    {kRangeMeanErr68, kMeanErr68},
    {kRangeMeanErr95, kMeanErr95},
    {kRangeStdDev, kStdDev},
    {kRangeTwoStdDev, kTwoStdDev},
};

constexpr SORT_CTRL_IDS kSortIds = {kSortLabel, kSortCombo, kSortCountLabel, kSortCount,
                                    kSortOthersLabel};


void SetBit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? word | bit : word & ~bit;
}

// A control the page lacks reads as unticked, and so does any state other than 1.
bool Checked(pui::Dialog* page, int id) {
    pui::Control* c = page->FindItem(id);
    return c && c->GetCheck() == 1;
}
// Like Enable and Show, ignores an id the page lacks, so pages with different sets of controls can
// share the code below.
void Check(pui::Dialog* page, int id, bool on) {
    if (pui::Control* c = page->FindItem(id)) c->SetCheck(on ? 1 : 0);
}
void Enable(pui::Dialog* page, int id, bool on) {
    if (pui::Control* c = page->FindItem(id)) c->Enable(on);
}
void Show(pui::Dialog* page, int id, bool on) {
    if (pui::Control* c = page->FindItem(id)) c->Show(on);
}
// The count a box combo names: its selection + 1, 1 when nothing is chosen.
int ComboCount(pui::Dialog* page, int id) {
    pui::Control* c = page->FindItem(id);
    const int sel = c ? c->GetCurSel() : -1;
    return sel < 0 ? 1 : sel + 1;
}

} // namespace

void FillSort(pui::Dialog* page, const FIGURE* fig, const FIG_ITEM* block, int* sortCtx) {
    // A page without a sort combo leaves here, with sortCtx untouched.
    if (!page->FindItem(kSortCombo)) return;
    const int lineOfXtab = fig->type == FIG_TYPE_LINE && !(fig->flags & FIG_LINE_GROUPS);
    const ITEM_OUTPUT o = OutputOf(block->bins);
    int allowed = 0;
    Dlg_FillSortCombo(page, kSortIds, lineOfXtab, Fig_IsGroupAsXtab(fig), Fig_HasGroupStatRows(fig),
                      block->item, block->rescale, o.bin, ItemOutput_SortWord(o), &allowed);
    // The caller keeps this value and hands it to TakeSortChoice when the user picks another
    // sorting.
    if (sortCtx) *sortCtx = allowed;
}

// Reads the sort count into the block; false after the message.
bool ReadSort(pui::Dialog* page, FIG_ITEM* block) {
    ITEM_OUTPUT o = OutputOf(block->bins);
    // The dialog helper works on a copy, so a refused count leaves the block as it was.
    if (!Dlg_ReadSortCount(page, kSortCount, &o)) return false;
    TakeOutput(block->bins, o);
    return true;
}

void TakeSortChoice(pui::Dialog* page, FIG_ITEM* block, int sortCtx) {
    ITEM_OUTPUT o = OutputOf(block->bins);
    Dlg_OnSortChoice(page, kSortCombo, kSortCount, &o, sortCtx);
    TakeOutput(block->bins, o);
}

ITEM_OUTPUT OutputOf(const BIN_SORT& b) {
    // ITEM_OUTPUT calls the flags word options; TakeOutput must copy back the same three fields.
    return ITEM_OUTPUT{b.bin, b.sort, b.binFlags};
}
void TakeOutput(BIN_SORT& b, const ITEM_OUTPUT& o) {
    b.bin = o.bin;
    b.sort = o.sort;
    b.binFlags = o.options;
}

int TopBoxes(const STAT_SEL& s) {
    // One byte holds both counts, top in the low four bits and bottom in the high four. For
    // example, 0x32 means two top boxes and three bottom boxes. A stored 0 reads as 1.
    const int n = s.boxes & 0x0F;
    return n ? n : 1;
}
int BottomBoxes(const STAT_SEL& s) {
    const int n = (s.boxes >> 4) & 0x0F;
    return n ? n : 1;
}
void SetTopBoxes(STAT_SEL& s, int n) {
    // The bottom count is kept. Only four bits of n fit, so 18 would be stored as 2.
    s.boxes = uint8_t((s.boxes & 0xF0) | (unsigned(n) & 0x0F));
}
void SetBottomBoxes(STAT_SEL& s, int n) {
    s.boxes = uint8_t((s.boxes & 0x0F) | ((unsigned(n) & 0x0F) << 4));
}

// Copies the item to edit into block and returns the statistics it can offer. StoreItem is the way
// back and needs the same n and the groupXtab set here.
uint32_t LoadItem(const FIGURE* fig, int n, FIG_ITEM* block, int* groupXtab) {
    if (groupXtab) *groupXtab = 0;
    if (!block) return 0;
    // Done before the early returns, so a missing figure or a bad n still leaves an initialised
    // block.
    Fig_InitItem(block);
    if (!fig) return 0;
    if (fig->stubs) {
        // n counts from 1 and matters only when the figure has a stub list.
        if (n < 1 || n > fig->stubs->count) return 0;
        *block = fig->stubs->items[n - 1];
    } else if (Fig_IsGroupAsXtab(fig)) {
        // For a group used as crosstab, the item and bins come from the banner, but the statistics
        // and the no-answers flag come from the figure's own item.
        const BANNER_ITEM& b = fig->ownBanner->items[0];
        if (groupXtab) *groupXtab = 1;
        block->item = b.part1;
        block->rescale = b.rescale1;
        block->bins = b.bins1;
        block->stat = fig->item.stat;
        block->flags = fig->item.flags & FIGITEM_NO_ANSWERS;
    } else {
        *block = fig->item;
    }
    // The block is a copy to edit: the label stays with the figure.
    block->label = nullptr;
    const uint32_t avail = Tally_GetAvailStats(Tally_ProjectCache(), block->item, block->rescale,
                                               &block->bins, nullptr, nullptr) |
                           kReplies | kForms;
    // Drops choices this item cannot offer, so a stored mean disappears if avail has no kMean.
    // Replies and forms always pass, as they were added to avail above.
    block->stat.stats &= avail;
    return avail;
}

void StoreItem(FIGURE* fig, int n, const FIG_ITEM* block, int groupXtab, int all) {
    if (!fig || !block) return;
    // Writes back only what these pages edit: bins, statistics and the no-answers flag. The target
    // keeps its item, its label and its other flags.
    auto take = [block](FIG_ITEM& to, bool bins) {
        if (bins) to.bins = block->bins;
        to.stat = block->stat;
        to.flags = (to.flags & ~FIGITEM_NO_ANSWERS) | (block->flags & FIGITEM_NO_ANSWERS);
    };
    if (groupXtab && Fig_IsGroupAsXtab(fig)) {
        // The bins return to the banner, where LoadItem found them, so take must not put them in
        // the figure's item as well.
        fig->ownBanner->items[0].bins1 = block->bins;
        take(fig->item, false);
    } else if (fig->stubs) {
        // A nonzero all gives every stub the same bins and statistics. Otherwise only stub n
        // changes, and an n outside the list changes nothing.
        for (int k = 1; k <= fig->stubs->count; ++k)
            if (all || k == n) take(fig->stubs->items[k - 1], true);
    } else {
        take(fig->item, true);
    }
}

void ShowChecks(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail,
                int* sortCtx) {
    if (!page || !fig || !block) return;
    STAT_SEL& sel = block->stat;
    // An empty selection is shown as counts and mean. The default reaches the block only when
    // ReadChecks reads the ticks.
    const uint32_t s = sel.stats ? sel.stats : kCounts | kMean;
    for (const BIT_CTL& c : kChecks) {
        Enable(page, c.id, (avail & c.bit) != 0);
        // A box is ticked only if its statistic is both chosen and available.
        Check(page, c.id, (avail & s & c.bit) != 0);
    }
    Enable(page, kNoAnswers, (avail & kPercent) != 0);
    Check(page, kNoAnswers, (avail & kPercent) && (block->flags & FIGITEM_NO_ANSWERS));
    const bool table = fig->type == FIG_TYPE_TABLE;
    Show(page, kChkChiSq, table);
    if (table) {
        Enable(page, kChkChiSq, (avail & kChiSq) != 0);
        Check(page, kChkChiSq, (avail & s & kChiSq) != 0);
    }
    Enable(page, kTextFreqErr, (avail & kFreqErr68) != 0);
    Enable(page, kTextMeanErr, (avail & kMeanErr68) != 0);
    FillSort(page, fig, block, sortCtx);

    const bool top = avail & s & kTopBox, bottom = avail & s & kBottomBox;
    // A count is kept only while its statistic is chosen, so stats without kTopBox turn a stored 3
    // back into 1. This must precede the filling of the combos, which show the stored counts.
    if (!top || !(sel.boxes & 0x0F)) SetTopBoxes(sel, 1);
    if (!bottom || !(sel.boxes & 0xF0)) SetBottomBoxes(sel, 1);
    Fig_FillBoxCombos(page, &sel, kChkTopCombo, kChkBottomCombo);
    Enable(page, kChkTopCombo, top);
    Enable(page, kChkBottomCombo, bottom);
}

int ReadChecks(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail) {
    if (!page || !fig || !block) return 1;
    // Read first, so that a refused sort count leaves the flags and statistics unchanged.
    if (!ReadSort(page, block)) return 0;
    SetBit(block->flags, FIGITEM_NO_ANSWERS, Checked(page, kNoAnswers));
    STAT_SEL& sel = block->stat;
    // The selection is built again from the ticks, so a bit without a check box, such as
    // kCumCounts, does not survive.
    sel.stats = 0;
    SetTopBoxes(sel, 1);
    SetBottomBoxes(sel, 1);
    for (const BIT_CTL& c : kChecks)
        if ((avail & c.bit) && Checked(page, c.id)) sel.stats |= c.bit;
    if (fig->type == FIG_TYPE_TABLE && Checked(page, kChkChiSq)) sel.stats |= kChiSq;
    if (sel.stats & kTopBox) SetTopBoxes(sel, ComboCount(page, kChkTopCombo));
    if (sel.stats & kBottomBox) SetBottomBoxes(sel, ComboCount(page, kChkBottomCombo));
    return 1;
}

// Shows the single statistic of a chart and writes the cleaned choice back to sel. With full set
// it works out every radio button, the box combos and the sorting; without it, after a click, it
// only updates what depends on the choice.
void ShowChoice(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, uint32_t avail, int full,
                STAT_SEL* sel, int* sortCtx) {
    if (!page || !fig || !block || !sel) return;
    const bool bar = fig->type == FIG_TYPE_BAR, line = fig->type == FIG_TYPE_LINE;
    uint32_t b = avail & kChoosable;
    if (bar) {
        // In a bar graph, a group used as crosstab can show percents only, while a group shown as
        // the item itself can show anything but percents.
        if (Fig_IsGroupAsXtab(fig))
            b &= kPercent;
        else if (ItemRef_GroupNum(block->item) && (block->flags & FIGITEM_GROUP_AS))
            b &= ~kPercent;
    }
    uint32_t c = sel->stats & b;
    // A bar graph keeps its range apart from the statistic; a standard
    // deviation is a range only around a mean.
    uint32_t aside = 0;
    if (bar) {
        // With a mean and a standard deviation chosen, c keeps kMean and aside keeps kStdDev. With
        // the standard deviation alone, it stays in c as the statistic and aside loses it.
        aside = c & (kBoxRanges | kMeanRanges);
        c &= ~(kBoxRanges | kMeanErr68 | kMeanErr95);
        if (c & kMean)
            c &= ~(kStdDev | kTwoStdDev);
        else
            aside &= ~(kStdDev | kTwoStdDev);
    }

    if (full) {
        bool ticked = false;
        auto put = [&](const BIT_CTL& r, uint32_t enableBit) {
            Enable(page, r.id, (b & enableBit) != 0);
            // Only the first match is ticked, and c then shrinks to that bit: percent and mean
            // together leave percent alone.
            const bool on = !ticked && (c & r.bit);
            Check(page, r.id, on);
            if (on) c = r.bit, ticked = true;
        };
        // With nothing chosen, the first available of percent, mean and median becomes the choice;
        // no other statistic is picked by default.
        if (!c && (b & kPercent)) c = kPercent;
        if (line) {
            for (const BIT_CTL& r : kLineRadios)
                put(r, r.bit);
        } else {
            put({kRadPercent, kPercent}, kPercent);
        }
        for (const BIT_CTL& r : kRadios) {
            if (!c && r.bit == kMean && (b & kMean)) c = kMean;
            if (!c && r.bit == kMedian && (b & kMedian)) c = kMedian;
            put(r, r.bit);
        }
        // c is compared with the whole bit, so a count survives only if its box is the one choice
        // left.
        if (c != kTopBox || !(sel->boxes & 0x0F)) SetTopBoxes(*sel, 1);
        if (c != kBottomBox || !(sel->boxes & 0xF0)) SetBottomBoxes(*sel, 1);
        Fig_FillBoxCombos(page, sel, kRadTopCombo, kRadBottomCombo);
    }
    Enable(page, kRadTopCombo, (c & kTopBox) != 0);
    Enable(page, kRadBottomCombo, (c & kBottomBox) != 0);

    if (bar || line) {
        // "With No Answers" goes with a frequency. A click keeps what the
        // user ticked while a frequency stays chosen (and brings it back
        // when one is chosen again).
        Show(page, kNoAnswers, true);
        pui::Control* na = page->FindItem(kNoAnswers);
        // A disabled box was unticked below, so reading it would wipe the flag that is kept for
        // the next frequency.
        if (na && !full && na->IsEnabled())
            SetBit(block->flags, FIGITEM_NO_ANSWERS, na->GetCheck() == 1);
        const bool on = (b & kPercent) && (c & kFrequencies);
        Enable(page, kNoAnswers, on);
        Check(page, kNoAnswers, on && (block->flags & FIGITEM_NO_ANSWERS));
        if (full) FillSort(page, fig, block, sortCtx);
    }

    if (bar) {
        const bool boxes = c & (kTopBox | kBottomBox);
        for (int id : {kRangeBoxNone, kRangeFreq68, kRangeFreq95})
            Show(page, id, boxes);
        if (boxes) {
            // The range comes back only beside a statistic it fits. If a top box is chosen while a
            // mean error was set aside, that error is dropped.
            c |= aside & kBoxRanges;
            for (const BIT_CTL& r : kBoxRangeRadios)
                Check(page, r.id, (c & r.bit) != 0);
            Check(page, kRangeBoxNone, !(c & kBoxRanges));
        }
        const bool mean = c & kMean;
        Show(page, kRangeMeanNone, mean);
        for (const BIT_CTL& r : kMeanRangeRadios)
            Show(page, r.id, mean);
        if (mean) {
            // Adds back the range set aside above, now that the statistic is known to be a mean.
            c |= aside & kMeanRanges;
            for (const BIT_CTL& r : kMeanRangeRadios)
                Check(page, r.id, (c & r.bit) != 0);
            Check(page, kRangeMeanNone, !(c & kMeanRanges));
        }
    }
    // sel now holds one statistic plus, for bars, its range, so calling this changes the choice as
    // well as the display.
    sel->stats = c;
}

// The radio buttons are not read here: sel->stats must already hold the choice. Only the sorting,
// the no-answers flag and the box counts come from the controls.
int ReadChoice(pui::Dialog* page, const FIGURE* fig, FIG_ITEM* block, STAT_SEL* sel) {
    if (!page || !fig || !block || !sel) return 1;
    // Bar and line graphs choose their sorting and "With No Answers" here.
    if (fig->type == FIG_TYPE_BAR || fig->type == FIG_TYPE_LINE) {
        if (!ReadSort(page, block)) return 0;
        SetBit(block->flags, FIGITEM_NO_ANSWERS, Checked(page, kNoAnswers));
    }
    if (sel->stats & kTopBox) SetTopBoxes(*sel, ComboCount(page, kRadTopCombo));
    if (sel->stats & kBottomBox) SetBottomBoxes(*sel, ComboCount(page, kRadBottomCombo));
    return 1;
}

// Unticks every other statistic button itself. It does not touch the range buttons or any
// STAT_SEL.
void TickChoice(pui::Dialog* page, int id) {
    if (!page) return;
    Check(page, kRadPercent, id == kRadPercent);
    for (const BIT_CTL& r : kLineRadios)
        Check(page, r.id, id == r.id);
    for (const BIT_CTL& r : kRadios)
        Check(page, r.id, id == r.id);
}

void OnRange(STAT_SEL* sel, int button) {
    if (!sel) return;
    uint32_t& s = sel->stats;
    switch (button) {
    case kRangeBoxNone:
        s &= ~kBoxRanges;
        break;
    case kRangeFreq68:
    case kRangeFreq95:
        // The two box ranges exclude each other, so the old one is cleared before the new one is
        // set.
        s = (s & ~kBoxRanges) | (button == kRangeFreq68 ? kFreqErr68 : kFreqErr95);
        break;
    case kRangeMeanNone:
        s &= ~kMeanRanges;
        break;
    default:
        // A click on the standard deviation range turns kMean | kMeanErr68 into kMean | kStdDev. A
        // button not in the table changes nothing.
        for (const BIT_CTL& r : kMeanRangeRadios)
            if (r.id == button) s = (s & ~kMeanRanges) | r.bit;
        break;
    }
}

// otherCombo selects the mode: nonzero for radio buttons, where one box choice replaces all else,
// and 0 for check boxes, where top and bottom can both be on.
void OnBoxCheck(pui::Dialog* page, bool top, int button, int combo, int otherCombo, STAT_SEL* sel) {
    if (!page) return;
    const bool on = Checked(page, button);
    Enable(page, combo, on);
    if (otherCombo) Enable(page, otherCombo, false);
    if (!sel) return;
    const uint32_t bit = top ? kTopBox : kBottomBox;
    if (on) {
        // With check boxes, ticking top beside a chosen mean keeps both; with radio buttons only
        // the top bit remains.
        sel->stats = otherCombo ? bit : sel->stats | bit;
    } else {
        sel->stats &= ~bit;
        // The stored count and the combo go back to 1 together, so that ticking the box again
        // starts from one box.
        top ? SetTopBoxes(*sel, 1) : SetBottomBoxes(*sel, 1);
        if (pui::Control* c = page->FindItem(combo)) c->SetCurSel(0);
    }
}

} // namespace figstat

void Fig_FillBoxCombos(pui::Dialog* page, const STAT_SEL* sel, int topCombo, int bottomCombo) {
    if (!page || !sel) return;
    auto fill = [page](int id, const char* one, const char* many, int count) {
        pui::Control* c = page->FindItem(id);
        if (!c) return;
        c->ResetContent();
        c->AddString(one, 1);
        for (int n = 2; n <= figstat::kMaxBoxes; ++n)
            c->AddString(RptDlg_Fmt(many, n), n);
        // Index 0 stands for one box, so a count of 3 selects index 2, "Top 3 Boxes"; ComboCount
        // adds the 1 back when reading.
        c->SetCurSel(count - 1);
    };
    fill(topCombo, "Top Box", "Top %d Boxes", figstat::TopBoxes(*sel));
    fill(bottomCombo, "Bottom Box", "Bottom %d Boxes", figstat::BottomBoxes(*sel));
}
