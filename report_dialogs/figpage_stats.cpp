// The statistics pages of the figure sheet: Text and Table (1242), Bar
// Graph (1254) and Table + Bar (1253).
#include "report_dialogs/figpage_stats.h"

#include "app/dlg_bins.h"
#include "app/item_output.h"
#include "editing/scale_util.h"
#include "questionnaire/qst_store.h"
#include "report/qgroup.h"
#include "report_dialogs/figstats.h"
#include "report_dialogs/rptdlg_util.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

#include <string>
#include <vector>

using namespace figstat;

namespace {

constexpr int kLineMax = 90;
// Limit for label text before it is put on a line; kLineMax then cuts the finished stub line,
// prefix included.
constexpr int kLabelMax = 200;

// Swaps characters one for one, so the length stays the same and a CR LF pair becomes two spaces.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    return s;
}

// "I%d: " and the stub item's label.
std::string StubLine(int k, const FIG_ITEM& it) {
    // The prefix counts towards the 90 characters: "I12: " takes five and leaves 85 for the label.
    std::string line =
        RptDlg_Fmt("I%d: ", k) + OneLine(scaleutil::PlainOf(FigItem_GetText(&it, 0), kLabelMax));
    if (line.size() > size_t(kLineMax)) line.resize(size_t(kLineMax));
    return line;
}

// What the page is for when the figure has no stub items.
std::string ForText(ITEM_REF ref) {
    // Filled with zeros, so a reference to a question that does not exist gives an empty label
    // after "For Question: ".
    std::vector<char> buf(size_t(kLabelMax) + 1, '\0');
    if (int g = ItemRef_GroupNum(ref)) {
        QGroup_GetLabel(QGroup_ProjectList(), g, buf.data(), kLabelMax + 1);
        return "For Question Group: " + OneLine(buf.data());
    }
    QST_STORE* s = Qst_ProjectStore();
    const int q = ItemRef_QstNum(ref);
    // The number is checked against the store's range before Qst_Get is called.
    if (const QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr)
        Qst_GetRptLabelAnsi(r, buf.data(), kLabelMax);
    return "For Question: " + OneLine(buf.data());
}

// The statistic radio buttons and their bits.
struct CHOICE {
    int id;
    uint32_t bit;
};
// Each row gets its own click handler in CFigDlg_ChoicePage. The top and bottom box buttons are
// not here, since they also need a count from a combo; BoxChosen handles them.
constexpr CHOICE kChoices[] = {
    {kRadPercent, kPercent},     {kRadMean, kMean}, {kRadMedian, kMedian}, {kRadStdDev, kStdDev},
    {kRadTwoStdDev, kTwoStdDev}, {kRadMin, kMin},   {kRadMax, kMax},       {kRadSum, kSum},
};
constexpr int kRanges[] = {kRangeBoxNone,   kRangeFreq68,    kRangeFreq95, kRangeMeanNone,
                           kRangeMeanErr68, kRangeMeanErr95, kRangeStdDev, kRangeTwoStdDev};

} // namespace

// ==== Shared ====

CFigDlg_StatPage::CFigDlg_StatPage(int templateId) : CFigPage(templateId) {
    On(pui::Notify::SelChange, kSortCombo, [this] { SortChosen(); });
    // The box check boxes of table-like figures.
    for (bool top : {true, false})
        On(pui::Notify::Clicked, top ? kChkTop : kChkBottom, [this, top] {
            // The two check boxes can both be on, so no opposite combo is passed (0); the radio
            // version in BoxChosen passes one.
            OnBoxCheck(this, top, top ? kChkTop : kChkBottom, top ? kChkTopCombo : kChkBottomCombo,
                       0, &block_.stat);
        });
}

// Copies item n into block_ and notes which statistics are available and the group crosstab state.
// The latter must go back to StoreItem together with the same block.
void CFigDlg_StatPage::LoadBlock(int n) {
    avail_ = LoadItem(Fig(), n, &block_, &groupXtab_);
}

void CFigDlg_StatPage::SortChosen() {
    TakeSortChoice(this, &block_, sortCtx_);
}

// ==== Text and Table ====

CFigDlg_Stat_Tbl_Txt::CFigDlg_Stat_Tbl_Txt() : CFigDlg_StatPage(kTemplateId) {
    On(pui::Notify::SelChange, kItemList, [this] { ItemChosen(); });
    On(pui::Notify::Clicked, kApplyAll, [this] { ApplyToAll(); });
}

void CFigDlg_Stat_Tbl_Txt::Load() {
    FIGURE* f = Fig();
    if (!f) return;
    pui::Control& list = Item(kItemList);
    list.ResetContent();
    const bool stubs = f->stubs && f->stubs->count >= 1;
    if (stubs) {
        for (int k = 1; k <= f->stubs->count; ++k)
            list.AddString(StubLine(k, f->stubs->items[k - 1]), k);
        list.SetCurSel(0);
        SetItemText(kItemText, "Pick the Item:");
        // Item numbers start at 1 here, because 0 stands for the figure's own item.
        item_ = 1;
    } else {
        item_ = 0;
    }
    LoadBlock(item_);
    // Has to follow LoadBlock, as the text is made from the block just loaded.
    if (!stubs) SetItemText(kItemText, ForText(block_.item));
    ShowItem(kItemList, stubs);
    ShowItem(kApplyAll, stubs);
    ShowChecks(this, f, &block_, avail_, &sortCtx_);
}

bool CFigDlg_Stat_Tbl_Txt::Store() {
    FIGURE* f = Fig();
    if (!f) return true;
    // A failed read returns before StoreItem, so the block is not written back and the page
    // refuses to be left.
    if (!ReadChecks(this, f, &block_, avail_)) return false;
    StoreItem(f, item_, &block_, groupXtab_, 0);
    return true;
}

void CFigDlg_Stat_Tbl_Txt::ItemChosen() {
    FIGURE* f = Fig();
    const int sel = Item(kItemList).GetCurSel();
    if (!f || sel < 0) return;
    // What the count check gives, the item shown keeps its changes.
    ReadChecks(this, f, &block_, avail_);
    // Uses the old item_, so the edits go to the item they were made on. Only then does item_
    // move: row 2 of the list is item 3.
    StoreItem(f, item_, &block_, groupXtab_, 0);
    item_ = sel + 1;
    LoadBlock(item_);
    ShowChecks(this, f, &block_, avail_, &sortCtx_);
}

void CFigDlg_Stat_Tbl_Txt::ApplyToAll() {
    FIGURE* f = Fig();
    if (!f || !ReadChecks(this, f, &block_, avail_)) return;
    // The final 1 is what distinguishes this from Store, which passes 0 and writes the shown item
    // only.
    StoreItem(f, item_, &block_, groupXtab_, 1);
}

// ==== The single choice ====

CFigDlg_ChoicePage::CFigDlg_ChoicePage(int templateId) : CFigDlg_StatPage(templateId) {
    for (const CHOICE& c : kChoices) {
        // A copy for the handler to capture by value, so that it does not depend on the loop
        // reference.
        const CHOICE k = c;
        On(pui::Notify::Clicked, k.id, [this, k] { Chosen(k.id, k.bit); });
    }
    On(pui::Notify::Clicked, kRadTop, [this] { BoxChosen(true); });
    On(pui::Notify::Clicked, kRadBottom, [this] { BoxChosen(false); });
    for (int id : kRanges)
        On(pui::Notify::Clicked, id, [this, id] { figstat::OnRange(Choice(), id); });
}

// Makes one statistic the whole selection: the word is overwritten, not combined, so the previous
// choice goes. The box counts are left as they were.
void CFigDlg_ChoicePage::Chosen(int id, uint32_t bit) {
    STAT_SEL* sel = Choice();
    if (!Fig() || !sel) return;
    TickChoice(this, id);
    sel->stats = bit;
    ShowChoice(this, Fig(), &block_, avail_, 0, sel, &sortCtx_);
}

void CFigDlg_ChoicePage::BoxChosen(bool top) {
    // Choice() is called at click time, not in the constructor, where the derived page's override
    // would not yet be in effect.
    STAT_SEL* sel = Choice();
    if (!Fig() || !sel) return;
    const int id = top ? kRadTop : kRadBottom;
    TickChoice(this, id);
    // Unlike Chosen, this leaves changing the selection to OnBoxCheck, which is also given the
    // opposite combo because only one of top and bottom can be chosen.
    OnBoxCheck(this, top, id, top ? kRadTopCombo : kRadBottomCombo,
               top ? kRadBottomCombo : kRadTopCombo, sel);
    ShowChoice(this, Fig(), &block_, avail_, 0, sel, &sortCtx_);
}

// ==== Bar Graph ====

CFigDlg_Stat_Bar::CFigDlg_Stat_Bar() : CFigDlg_ChoicePage(kTemplateId) {}

void CFigDlg_Stat_Bar::Load() {
    if (!Fig()) return;
    LoadBlock(0);
    // The 1 marks a first showing; the click handlers pass 0 when they show the choice again.
    ShowChoice(this, Fig(), &block_, avail_, 1, &block_.stat, &sortCtx_);
}

bool CFigDlg_Stat_Bar::Store() {
    FIGURE* f = Fig();
    if (!f) return true;
    if (!ReadChoice(this, f, &block_, &block_.stat)) return false;
    StoreItem(f, 0, &block_, groupXtab_, 0);
    return true;
}

// ==== Table + Bar ====

CFigDlg_Stat_TblBar::CFigDlg_Stat_TblBar() : CFigDlg_ChoicePage(kTemplateId) {}

void CFigDlg_Stat_TblBar::Load() {
    FIGURE* f = Fig();
    if (!f) return;
    LoadBlock(0);
    const TILE_REF* t = Tile();
    // Cleared first, so a tile without a Table + Bar record starts with an empty bar selection and
    // not one from an earlier visit.
    bar_ = {};
    if (t && t->figTblBar) {
        bar_.stats = t->figTblBar->value88;
        // Only the low byte holds the box counts: 0x1234 gives 0x34.
        bar_.boxes = uint8_t(t->figTblBar->reserved92 & 0xFF);
    }
    ShowChecks(this, f, &block_, avail_, &sortCtx_);
    ShowChoice(this, f, &block_, avail_, 1, &bar_, &sortCtx_);
}

bool CFigDlg_Stat_TblBar::Store() {
    FIGURE* f = Fig();
    if (!f) return true;
    // Both halves are read before anything is stored, so a problem in the bar's choice also keeps
    // the table's statistics from being written.
    if (!ReadChecks(this, f, &block_, avail_) || !ReadChoice(this, f, &block_, &bar_)) return false;
    StoreItem(f, 0, &block_, groupXtab_, 0);
    if (TILE_REF* t = Tile(); t && t->figTblBar) {
        t->figTblBar->value88 = bar_.stats;
        // The upper bits of the word are preserved: 0x1234 with box counts 0x05 becomes 0x1205.
        t->figTblBar->reserved92 = (t->figTblBar->reserved92 & ~0xFFu) | bar_.boxes;
    }
    return true;
}
