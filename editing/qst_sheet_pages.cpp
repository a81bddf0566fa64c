// The question sheet's Advanced Options and Dimensions pages.
#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/dlg_helpers.h"
#include "appstate/intl.h"
#include "editing/qst_sheet.h"
#include "editing/qst_sheet_ids.h"
#include "editing/scale_util.h"
#include "platform/base/runstate.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/websettings.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using scaleutil::Trim;
using namespace qsheet;

namespace {

// Grid columns of the Checkbox Options.
enum : int { kColLabel = 1, kColHide = 2, kColBreak = 3, kColBox = 4 };

// Set as soon as the Randomize warning is shown, whichever button closes it, so after a Cancel the
// next click on Randomize goes straight through.
bool gRandomAsked = false; // the warning comes once per run
// The variable exists to run the registration during static initialisation. The callback clears
// the flag again when the run state is forgotten, so the warning can come once more after that.
[[maybe_unused]] const bool gRandomAskedForgets =
    pbase::RunState_OnForget([] { gRandomAsked = false; });

// Box n is 1-based and sits in byte (n - 1) / 8 at bit (n - 1) % 8, so box 10 is byte 1, bit 1.
// The block carries its own size; a box beyond its end, a null block or a number below 1 reads as
// a clear bit.
bool Bit(const uint8_t* bits, int n) {
    if (!bits || n < 1) return false;
    const int32_t size = App_GetUtil()->ShoSize(bits);
    return (n - 1) / 8 < size && (bits[(n - 1) / 8] & (1u << ((n - 1) % 8)));
}
// Gives the tile's box ordering code: 0 per scale, 1 random, 2 reversed, 3 dragged by hand. A tile
// without a box layout reads as 0, the same as per scale.
int Ordering(const TILE_REF* t) {
    return t && t->box ? int((t->box->flags & BOX_F_ORDERING) >> 21) : 0;
}
int Layout(const TILE_REF* t) {
    return t ? Qst_AnsAreaLayout(t) : 0;
}
bool RightOfText(const TILE_REF* t) {
    return t && t->ans && Qst_AnsAreaIsRightOfText(t);
}
// The box order list of a tile as a plain copy.
std::vector<uint8_t> OrderList(const TILE_REF* t) {
    std::vector<uint8_t> v;
    if (!t || !t->box || !t->box->boxOrder) return v;
    const int32_t n = App_GetUtil()->ShoSize(t->box->boxOrder);
    v.assign(t->box->boxOrder, t->box->boxOrder + (n > 0 ? n : 0));
    return v;
}
// A sized heap block holding the list, for the tile to copy.
void SetOrderList(TILE_REF* t, const std::vector<uint8_t>& list) {
    // An empty list is passed on as null, so the tile ends up with no order list instead of an
    // empty block.
    if (list.empty()) {
        Qst_AnsAreaSetBoxOrder(t, nullptr);
        return;
    }
    uint8_t* block = nullptr;
    // When the allocation fails the tile keeps the list it had.
    if (!App_GetUtil()->ShoAlloc(&block, int32_t(list.size()))) return;
    std::memcpy(block, list.data(), list.size());
    Qst_AnsAreaSetBoxOrder(t, block);
    // The tile made its own copy, so the temporary block is freed here and must not be kept
    // anywhere.
    App_GetUtil()->ShoFree(reinterpret_cast<void**>(&block));
}

} // namespace

// ==== Advanced Options ====

CQuDlg_Advanced::CQuDlg_Advanced(CQuDlg* sheet) : CQuDlg_Page(1126, 371, sheet) {
    // The numbers are the ordering codes stored in the tile, not button positions: the third
    // button, random, is code 1 and the second, reversed, is code 2.
    On(pui::Notify::Clicked, kPerScale, [this] { OrderingClicked(0); });
    On(pui::Notify::Clicked, kReversed, [this] { OrderingClicked(2); });
    On(pui::Notify::Clicked, kRandom, [this] { OrderingClicked(1); });
    On(pui::Notify::Clicked, kDrag, [this] { OrderingClicked(3); });
    On(pui::Notify::Clicked, kMustAnswer, [this] { MustAnswerClicked(); });
}

bool CQuDlg_Advanced::OnInitDialog() {
    grid_.AttachToDlg(kBoxGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(4);
    grid_.SetColumn(kColLabel, "Checkbox in Tile Order", 0, GRID_KIND_STATIC);
    grid_.SetColumn(kColHide, "Hide", 1, GRID_KIND_CHECK);
    grid_.SetColumn(kColBreak, "Break", 1, GRID_KIND_CHECK);
    // This column has no title and gets zero width in FillBoxGrid. It carries the box number of
    // each row, the one link from a row back to its box once the rows stand in another order, and
    // StoreOptions reads it from there.
    grid_.SetColumn(kColBox, "", 0, GRID_KIND_STATIC);
    return true;
}

bool CQuDlg_Advanced::HasBoxLayout() const {
    const TILE_REF* t = Tile();
    return t && t->box;
}
// Relies on offered_, which OnSetActive works out for the current scale, so the answer has no
// meaning before the page has been entered.
bool CQuDlg_Advanced::OrderEditable() const {
    return Has(kItemOrdering) && offered_ && Scale_GetBoxCount(Scale()) >= 1;
}
bool CQuDlg_Advanced::HideEditable() const {
    return Has(kItemHidden) && Scale_GetBoxCount(Scale()) >= 1;
}
// Breaks can be edited only while the answers are not placed right of the text, so a change of
// placement on another page alters the result on the next visit.
bool CQuDlg_Advanced::BreakEditable() const {
    return Has(kItemBreaks) && Scale_GetBoxCount(Scale()) >= 1 && !RightOfText(Tile());
}

bool CQuDlg_Advanced::OnSetActive() {
    Entered(true, true);
    // Cleared before the early return below, so a page without a tile or question doesn't keep the
    // answer found for an earlier scale.
    offered_ = false;
    TILE_REF* t = Tile();
    QST_RCD* q = Qst();
    const SCALE_RCD* s = Scale();
    if (!t || !q) return true;
    // From here to the end of the fill OrderingClicked and MustAnswerClicked do nothing, so
    // setting the controls is not taken for a user's choice. It is raised after the early return,
    // which would otherwise leave it on and the page deaf.
    filling_ = true;
    const bool boxes =
        HasBoxLayout() && (Has(kItemOrdering) || Has(kItemHidden) || Has(kItemBreaks));
    const bool grid = boxes && Layout(t) == ENTRY_CHECKBOXES;
    if (boxes) {
        const int k = s ? Scale_Kind(s) : 0;
        // Random and dragged order are withheld from rating and rank scales and from checkbox
        // scales whose own box order is 1 or 2. With no scale the kind is 0 and both are offered.
        offered_ = !(k == SC_RATING || k == SC_RANK ||
                     (k == SC_CHECKBOX && (Scale_BoxOrder(s) == 1 || Scale_BoxOrder(s) == 2)));
        if (Has(kItemOrdering)) {
            int code = Ordering(t);
            // The dragged order is copied before SetOrdering runs, because that call may write
            // another code to the tile.
            if (Layout(t) == ENTRY_CHECKBOXES && code == BOX_ORDER_DRAG) kept_ = OrderList(t);
            // A tile marked as dragged under a scale that doesn't offer it falls back to per
            // scale. SetOrdering writes the code to the tile as well as to the buttons, so merely
            // entering the page makes this change.
            if (!offered_ && code == BOX_ORDER_DRAG) code = 0;
            SetOrdering(code);
        }
    }
    ShowItem(kBoxGroup, grid);
    ShowItem(kBoxGrid, grid);
    for (int id : {kOrderGroup, kPerScale, kReversed, kOrderNote})
        ShowItem(id, boxes);
    ShowItem(kRandom, boxes && offered_);
    ShowItem(kDrag, boxes && offered_);
    for (int id : {kPerScale, kReversed, kRandom, kDrag})
        EnableItem(id, Has(kItemOrdering));
    // The grid is filled after the ordering is settled, since FillBoxGrid reads the code back from
    // the tile to decide the row order.
    if (grid) FillBoxGrid(true);

    Qst_ShowAnsCountCtrls(this, s, 0, Has(QST_ITEM_ANS_COUNTS), q->minAns, q->maxAns, kMinCombo,
                          kMaxCombo, kMustAnswer, kMinCaption, kMaxCaption);

    const bool other = IsBoxWithOther(s) && HasBoxLayout();
    ShowItem(kOtherFull, other);
    // The control states the opposite of the flag: ticked means the Other box is not kept in the
    // columns. The box pointer is valid here because other is true only with a box layout.
    CheckItem(kOtherFull,
              other && Has(kItemOther) && !(t->box->flags & BOX_F_OTHER_IN_COLUMNS) ? 1 : 0);
    EnableItem(kOtherFull, Has(kItemOther));

    // The no-answer choices are offered only where a single answer is expected, so multiple
    // checkbox scales and the short multiple written scales lose them.
    const bool na = !IsMultiBox(s) && !IsShortMulti(s) && HasBoxLayout();
    for (int id : {kNaLabel, kNaAuto, kNaNo, kNaYes})
        ShowItem(id, na);
    // The stored mode is 0 for automatic, 1 for yes and 2 for no, which is not the order of the
    // three buttons.
    const int mode = na && Has(kItemNaBox) ? int((t->box->flags & BOX_F_WEB_NA_BOX) >> 25) : 0;
    // A question that must be answered shows Automatic and locks the three buttons, whatever mode
    // the tile holds. MustAnswerClicked applies the same rule while the page is open.
    const bool must = q->minAns > 0;
    CheckItem(kNaAuto, must || mode == 0 ? 1 : 0);
    CheckItem(kNaNo, !must && mode == 2 ? 1 : 0);
    CheckItem(kNaYes, !must && mode == 1 ? 1 : 0);
    for (int id : {kNaAuto, kNaNo, kNaYes})
        EnableItem(id, !must && Has(kItemNaBox));

    const bool single = IsLongUnique(s);
    ShowItem(kSingleLine, single);
    // Ticked means the multiline option is off; StoreOptions turns it round in the same way.
    CheckItem(kSingleLine,
              single && Has(QST_ITEM_MULTILINE) && !(q->options & QST_OPT_MULTILINE) ? 1 : 0);
    EnableItem(kSingleLine, Has(QST_ITEM_MULTILINE));

    const bool dots = RightOfText(t) && !(sh_->Flags() & CQuDlg::kWeb);
    for (int id : {kDotLabel, kDotDoc, kDotOn, kDotOff})
        ShowItem(id, dots);
    // The dot fill choice is the two bits 5 and 6 of flags2: 2 is on and 3 is off, while 0 and 1
    // both show as the document's setting. A flags2 of 0x40 gives (0x40 >> 5) & 3 = 2, so On is
    // checked.
    const int dot = t->qhead ? (t->qhead->flags2 >> 5) & 3 : 1;
    CheckItem(kDotDoc, dot != 2 && dot != 3 ? 1 : 0);
    CheckItem(kDotOn, dot == 2 ? 1 : 0);
    CheckItem(kDotOff, dot == 3 ? 1 : 0);
    for (int id : {kDotDoc, kDotOn, kDotOff})
        EnableItem(id, Has(kItemDotFill));
    filling_ = false;
    sh_->PlaceButtons();
    return true;
}

// Rebuilds the grid from the tile: collects the rows in display order first, then writes them in
// one update. It reads only what the tile holds, so edits still sitting in the grid must go
// through StoreOptions before this is called.
void CQuDlg_Advanced::FillBoxGrid(bool resetRows) {
    TILE_REF* t = Tile();
    const SCALE_RCD* s = Scale();
    pui::GridCtl* g = grid_.Grid();
    if (!t || !t->box || !g) return;
    const int n = Scale_GetBoxCount(s);
    const bool hideEd = HideEditable(), breakEd = BreakEditable();
    // Where the order can't be edited the boxes are listed in plain number order, whatever code
    // the tile holds.
    const int code = OrderEditable() ? Ordering(t) : 0;
    // The error count is noted here so that DropErrors below can discard what building and walking
    // the positions may add, without touching earlier errors.
    const int depth = App_GetUtil()->ErrStat_HowMany();
    struct ROW {
        int box, hide, brk;
    };
    std::vector<ROW> rows;
    const BOX_LAYOUT* b = t->box;
    if (code == BOX_ORDER_RANDOM || code == BOX_ORDER_DRAG) {
        // For random and dragged order the rows follow the answer positions, so these are rebuilt
        // from the present layout before the walk starts.
        Qst_BuildBoxPositions(t, s, t->box, LayoutDoc());
        int pos = -1;
        while (Qst_NextAnsPos(t, &pos)) {
            const int v = Qst_AnsPosToValue(t, pos, s);
            // Positions whose value is not a box number from 1 to n get no row.
            if (v < 1 || v > n) continue;
            rows.push_back({v, 0, breakEd && Bit(b->boxBits2, v) ? 1 : 0});
        }
        // Hidden boxes follow the positioned ones in number order with Hide ticked, so the user
        // can still find them and bring them back. Their break is shown as off, as StoreOptions
        // stores none for a hidden box.
        for (int v = 1; v <= n; ++v)
            if (hideEd && Bit(b->boxBits1, v)) rows.push_back({v, 1, 0});
    } else {
        for (int i = 1; i <= n; ++i) {
            // Reversed order counts down from the last box: with n = 5 the first row is box 5 and
            // the fifth is box 1.
            const int v = code == BOX_ORDER_REVERSED ? n + 1 - i : i;
            rows.push_back({v, Bit(b->boxBits1, v) ? 1 : 0, Bit(b->boxBits2, v) ? 1 : 0});
        }
    }
    scaleutil::DropErrors(depth);
    // The cells are written with the grid's read-only state lifted; the state returned here has to
    // be handed back to RestoreReadOnly after the update.
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    if (resetRows || g->GetRowCount() != int(rows.size())) g->SetRowCount(int(rows.size()));
    using K = pui::GridCtl::CellKind;
    for (int r = 1; r <= int(rows.size()); ++r) {
        const ROW& row = rows[size_t(r - 1)];
        const char* label = Scale_GetBoxLabel(s, row.box, sh_->CurLang(), nullptr);
        g->SetValue(r, kColLabel, scaleutil::PlainOf(label, 200));
        g->SetValue(r, kColHide, row.hide ? "1" : "0");
        g->SetValue(r, kColBreak, row.brk ? "1" : "0");
        g->SetValue(r, kColBox, std::to_string(row.box));
        g->SetCellKind(r, kColHide, hideEd ? K::Check : K::ReadOnly);
        g->SetCellKind(r, kColBreak, breakEd ? K::Check : K::ReadOnly);
    }
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
    static const uint16_t kWidths[4][4] = {
        {100, 0, 0, 0}, {90, 10, 0, 0}, {90, 0, 10, 0}, {80, 10, 10, 0}};
    // The row of the table is picked by two bits, 1 for an editable Hide and 2 for an editable
    // Break. With both, index 3 gives 80, 10 and 10 percent; a column that can't be edited gets no
    // width at all, and the box number column never does.
    grid_.SetColWidthsPct(kWidths[(hideEd ? 1 : 0) + (breakEd ? 2 : 0)], 4);
}

// Writes the whole page back to the tile and question. It runs on leaving the page, on storing the
// sheet and before each change of ordering, so it has to be harmless to call repeatedly.
void CQuDlg_Advanced::StoreOptions() {
    TILE_REF* t = Tile();
    QST_RCD* q = Qst();
    const SCALE_RCD* s = Scale();
    if (!t || !q) return;
    const int depth = App_GetUtil()->ErrStat_HowMany();
    pui::GridCtl* g = grid_.Grid();
    // A hidden grid was not filled for this tile, so its rows may belong to another layout and
    // must not be read.
    if (g && Item(kBoxGrid).IsShown() && t->box) {
        const int n = Scale_GetBoxCount(s);
        const bool hideEd = HideEditable(), breakEd = BreakEditable();
        // One bit per box, rounded up, plus a spare byte: ten boxes give 17 / 8 + 1 = 3 bytes. The
        // spare keeps the arrays from being empty when the scale has no boxes.
        std::vector<uint8_t> order, hidden(size_t((n + 7) / 8 + 1), 0),
            breaks(size_t((n + 7) / 8 + 1), 0);
        bool anyHidden = false, anyBreak = false;
        for (int r = 1; r <= g->GetRowCount(); ++r) {
            const int v = std::atoi(g->GetValue(r, kColBox).c_str());
            if (v < 1 || v > n) continue;
            // A hidden box is left out of the order list, and the continue also drops any break
            // ticked on its row.
            if (hideEd && g->GetValue(r, kColHide) == "1") {
                hidden[size_t((v - 1) / 8)] |= uint8_t(1u << ((v - 1) % 8));
                anyHidden = true;
                continue;
            }
            order.push_back(uint8_t(v));
            if (breakEd && g->GetValue(r, kColBreak) == "1") {
                breaks[size_t((v - 1) / 8)] |= uint8_t(1u << ((v - 1) % 8));
                anyBreak = true;
            }
        }
        // An explicit list is needed for a dragged order and also whenever a box is hidden,
        // because the list names just the boxes that remain. Other orderings need no list and have
        // theirs removed.
        if (Ordering(t) == BOX_ORDER_DRAG || anyHidden) {
            // The no-answer box and the Other box each take a zero at the end of the list. Three
            // boxes plus Other, with box 2 hidden, give 1, 3, 0.
            if (s && (s->flags & kScHasNa)) order.push_back(0);
            if (IsBoxWithOther(s)) order.push_back(0);
            kept_ = order;
            SetOrderList(t, order);
            if (anyHidden)
                Qst_AnsAreaSetHiddenBoxes(t, hidden.data(), g->GetRowCount());
            else
                Qst_AnsAreaSetHiddenBoxes(t, nullptr, 0);
        } else {
            kept_.clear();
            SetOrderList(t, {});
            Qst_AnsAreaSetHiddenBoxes(t, nullptr, 0);
        }
        if (anyBreak)
            Qst_AnsAreaSetBreakBoxes(t, breaks.data(), n);
        else
            Qst_AnsAreaSetBreakBoxes(t, nullptr, 0);
        // Order, hidden boxes and breaks all feed the positions, so these are rebuilt after the
        // last of the three is set.
        Qst_BuildBoxPositions(t, s, t->box, LayoutDoc());
    }
    if (Has(QST_ITEM_ANS_COUNTS)) {
        // The counts are read into ints and narrowed afterwards because the question keeps them in
        // single bytes.
        int mn = 0, mx = 0;
        Qst_GetAnsCountCtrls(this, s, 0, &mn, &mx, kMinCombo, kMaxCombo, kMustAnswer);
        q->minAns = uint8_t(mn);
        q->maxAns = uint8_t(mx);
    }
    if (IsBoxWithOther(s) && Has(kItemOther) && t->box)
        t->box->flags = IsItemChecked(kOtherFull) == 1 ? t->box->flags & ~BOX_F_OTHER_IN_COLUMNS
                                                       : t->box->flags | BOX_F_OTHER_IN_COLUMNS;
    // Uses the minimum stored just above, so this must stay after the answer counts. When an
    // answer is now required the locked buttons are not read and the tile keeps its earlier mode.
    if (q->minAns == 0 && !IsMultiBox(s) && !IsShortMulti(s) && Has(kItemNaBox) && t->box)
        Qst_AnsAreaSetWebNaBox(t, IsItemChecked(kNaNo) == 1    ? 2
                                  : IsItemChecked(kNaYes) == 1 ? 1
                                                               : 0);
    if (IsLongUnique(s) && Has(QST_ITEM_MULTILINE))
        q->options = uint16_t(IsItemChecked(kSingleLine) == 1 ? q->options & ~QST_OPT_MULTILINE
                                                              : q->options | QST_OPT_MULTILINE);
    int dot = 1;
    if (Has(kItemDotFill) && RightOfText(t))
        dot = IsItemChecked(kDotOn) == 1 ? 2 : IsItemChecked(kDotOff) == 1 ? 3 : 1;
    // Only bits 5 and 6 are replaced and the rest of flags2 survives; a choice of 3 puts 0x60
    // there.
    if (t->qhead) t->qhead->flags2 = uint16_t((t->qhead->flags2 & ~(3u << 5)) | (dot << 5));
    scaleutil::DropErrors(depth);
}

// The page never refuses; the custom order it kept is dropped with it.
bool CQuDlg_Advanced::OnKillActive() {
    StoreOptions();
    kept_.clear();
    return true;
}

// Unlike OnKillActive this leaves kept_ alone, since storing the sheet doesn't mean that the page
// is being left.
bool CQuDlg_Advanced::StorePage(bool) {
    StoreOptions();
    return true;
}

// Sets the tile's code and the four buttons together so that the two can't disagree.
void CQuDlg_Advanced::SetOrdering(int code) {
    TILE_REF* t = Tile();
    if (t && t->box) Qst_AnsAreaSetOrdering(t, code);
    // The earlier state is put back instead of plain false, because OnSetActive calls this in the
    // middle of its own fill.
    const bool was = filling_;
    filling_ = true;
    for (int id : {kPerScale, kReversed, kRandom, kDrag})
        CheckItem(id, 0);
    CheckItem(code == 0 ? kPerScale : code == 2 ? kReversed : code == 1 ? kRandom : kDrag, 1);
    filling_ = was;
}

void CQuDlg_Advanced::OrderingClicked(int code) {
    TILE_REF* t = Tile();
    if (filling_ || !t || !t->box) return;
    const int current = Ordering(t);
    if (code == current) return;
    // The rows are stored while the tile still has the old ordering, because StoreOptions asks the
    // tile whether their order counts. After the new code is set the old rows would be read under
    // the wrong meaning.
    StoreOptions();
    if (code == BOX_ORDER_RANDOM && !gRandomAsked) {
        gRandomAsked = true;
        const std::string text =
            std::string("Randomize is a specialized function that will change the box order each "
                        "time") +
            " the questionnaire is printed or displayed on the web." +
            "  Wexform handles this automatically for web surveys but paper questionnaire " +
            "answer entry or scanning will need special care." +
            " Are you sure you want the scale randomized?";
        if (pui::MessageBox(this, text, "Randomize", pui::kMbOkCancel | pui::kMbIconWarning) !=
            pui::kIdOk) {
            // The click has already moved the radio button though the tile is unchanged, so Cancel
            // has to set the buttons back.
            SetOrdering(current);
            return;
        }
    }
    SetOrdering(code);
    if (code == BOX_ORDER_DRAG) SetOrderList(t, kept_);
    FillBoxGrid(false);
}

void CQuDlg_Advanced::MustAnswerClicked() {
    if (filling_) return;
    const bool on = IsItemChecked(kMustAnswer) == 1;
    // A compulsory answer leaves no room for a no-answer choice, so the buttons go to Automatic at
    // once and are locked below. Unticking unlocks them but doesn't bring back the earlier choice.
    if (on) {
        CheckItem(kNaAuto, 1);
        CheckItem(kNaNo, 0);
        CheckItem(kNaYes, 0);
    }
    for (int id : {kNaAuto, kNaNo, kNaYes})
        EnableItem(id, !on && Has(kItemNaBox));
}

// ==== Dimensions ====

CQuDlg_Dimen::CQuDlg_Dimen(CQuDlg* sheet) : CQuDlg_Page(1127, 372, sheet) {
    for (int id : {kAligned, kIndent, kHanging})
        On(pui::Notify::Clicked, id, [this] { FirstLineClicked(); });
}

bool CQuDlg_Dimen::OnInitDialog() {
    return true;
}

bool CQuDlg_Dimen::Pixels() const {
    return (sh_->Flags() & CQuDlg::kWeb) != 0;
}
bool CQuDlg_Dimen::PagedWeb() const {
    DOCUMENT* d = LayoutDoc();
    return Pixels() && d && d->qstnr && Web_IsPagedMode(Web_SurveyMode(d->qstnr->web));
}
// Also true for a web sheet whose document or questionnaire is absent, since paged mode can't be
// established then.
bool CQuDlg_Dimen::SinglePageWeb() const {
    return Pixels() && !PagedWeb();
}

std::string CQuDlg_Dimen::Fmt(int twips, bool pixels) const {
    char b[40] = "";
    if (pixels)
        Doc_FmtWidthText(LayoutDoc(), b, twips);
    else
        Intl_FmtTwips(Intl_Current(), b, twips);
    return b;
}

// Returns 1 when the text can't be read and 0 when it can, so callers test it as an error. The
// result starts as automatic, and web pages read pixels through the document while others read the
// user's units.
int CQuDlg_Dimen::Parse(int id, bool pixels, int* twips) const {
    std::string text = Trim(const_cast<CQuDlg_Dimen*>(this)->GetItemText(id));
    *twips = kAuto;
    if (pixels) return Doc_ParseWidthText(LayoutDoc(), text.c_str(), twips, 1) ? 1 : 0;
    return Intl_ParseTwips(Intl_Current(), text.c_str(), twips, 1) ? 1 : 0;
}

// Hiding the amount also resets it to 0, so a later switch back to Indent or Hanging starts from
// nothing.
void CQuDlg_Dimen::FirstLineClicked() {
    if (filling_) return;
    const bool show = IsItemChecked(kIndent) == 1 || IsItemChecked(kHanging) == 1;
    ShowItem(kFirst, show);
    if (!show) SetItemText(kFirst, "0");
}

bool CQuDlg_Dimen::OnSetActive() {
    Entered(true, false);
    TILE_REF* t = Tile();
    DOCUMENT* d = LayoutDoc();
    if (!t) return true;
    filling_ = true;
    const bool px = Pixels();
    if (px && d && d->qstnr && d->qstnr->web) {
        char b[80];
        std::snprintf(b, sizeof b, "HTML settings in pixels.  %d pixels available.",
                      int(d->qstnr->web->width));
        SetItemText(kHtml, b);
    } else {
        SetItemText(kHtml, "");
    }
    const bool single = SinglePageWeb();
    int f = t->para ? Qst_TileFirstIndent(t) : kAuto;
    // A single web page has no first-line indent, so the value is treated as automatic and the
    // Aligned state follows.
    if (single) f = kAuto;
    // The sign decides the button: 1 or more is an indent, below zero is hanging, and zero or
    // automatic is aligned. Automatic is itself the negative number -32767 and has to be ruled out
    // before the test for hanging.
    const int state = f != kAuto && f >= 1 ? kIndent : f != kAuto && f < 0 ? kHanging : kAligned;
    // A property outside the edit set shows an empty, disabled field, so no value appears that
    // would not be stored.
    auto box = [&](int id, bool has, int value, bool pixels) {
        SetItemText(id, has ? Fmt(value, pixels) : "");
        EnableItem(id, has);
    };
    box(kWidth, Has(kItemWidth), Tile_GetWidth(t), px);
    int left = t->para ? Qst_TileLeftIndent(t) : kAuto;
    // For a hanging paragraph the page shows where the first line starts. A left indent of 720
    // with a first indent of -360 shows as left 360 and hanging 360; StoreDimensions adds them up
    // again.
    if (state == kHanging && left != kAuto) left += f;
    box(kLeft, Has(kItemIndents), left, px);
    const bool firstRow = Has(kItemIndents) && !single;
    for (int id : {kFirstLabel, kAligned, kIndent, kHanging})
        ShowItem(id, firstRow);
    for (int id : {kAligned, kIndent, kHanging})
        CheckItem(id, id == state ? 1 : 0);
    const bool firstBox = firstRow && state != kAligned;
    ShowItem(kFirst, firstBox);
    SetItemText(kFirst, firstBox ? Fmt(state == kIndent ? f : -f, px) : "0");
    const bool right = Has(kItemRightIndent) && !px;
    ShowItem(kRightLabel, right);
    ShowItem(kRightIndent, right);
    if (right) SetItemText(kRightIndent, Fmt(t->para ? Qst_TileRightIndent(t) : kAuto, false));
    box(kDown, Has(kItemDown), Tile_GetDownFromTop(t), px);

    const bool below = t->ans && !RightOfText(t);
    // On the web the scale indent exists only in paged mode, and in any case only for answers
    // below the text.
    const bool scIndent = Has(kItemScaleIndent) && below && (!px || PagedWeb());
    ShowItem(kScIndentLabel, scIndent);
    ShowItem(kScIndent, scIndent);
    if (scIndent) SetItemText(kScIndent, Fmt(t->ans ? t->ans->indent : 0, px));

    const bool entry = Has(kItemEntryWidth) && t->tail;
    ShowItem(kEntryLabel, entry);
    ShowItem(kEntry, entry);
    if (entry) {
        const int w = Qst_AnsAreaEntryWidth(t);
        if (single) {
            SetItemText(kEntryLabel, "Entry Width (chars):");
            // A character counts as 120 twips, so 720 shows as 6. Widths under one character,
            // which takes in the negative automatic value, show as auto.
            SetItemText(kEntry, w == kAuto || w < 120 ? "auto" : std::to_string(w / 120));
        } else if (px) {
            SetItemText(kEntryLabel, "Entry Width (pixels):");
            SetItemText(kEntry, Fmt(w, true));
        } else {
            SetItemText(kEntryLabel, "Entry Width:");
            SetItemText(kEntry, Fmt(w, false));
        }
    }
    const bool space = Has(kItemScaleIndent) && below && !px;
    ShowItem(kSpaceLabel, space);
    ShowItem(kSpace, space);
    if (space) SetItemText(kSpace, Fmt(t->ans->areaSize, false));

    const SCALE_RCD* s = Scale();
    const bool rating = s && Scale_Kind(s) == SC_RATING;
    const bool boxOfs = Has(kItemBoxOfs) && t->box && !px;
    ShowItem(kBoxOfsLabel, boxOfs);
    ShowItem(kBoxOfs, boxOfs);
    if (boxOfs) {
        SetItemText(kBoxOfsLabel,
                    rating           ? (RightOfText(t) ? "First # from Right" : "First # from Left")
                    : RightOfText(t) ? "First Box from Right"
                                     : "First Box from Left:");
        SetItemText(kBoxOfs, Fmt(Qst_AnsAreaFirstBoxOfs(t), false));
    }
    // The step is offered on the web too, unlike the first box offset above.
    const bool step = Has(kItemBoxOfs) && t->box;
    ShowItem(kStepLabel, step);
    ShowItem(kStep, step);
    if (step) {
        const int l = Layout(t);
        SetItemText(kStepLabel, l == 4             ? "Circle Answer Step"
                                : l == 5 || l == 6 ? "Tick Mark Step"
                                : l == 13          ? "Button Step"
                                                   : "Box Steps:");
        SetItemText(kStep, Fmt(Qst_AnsAreaBoxStep(t), px));
    }
    filling_ = false;
    sh_->PlaceButtons();
    return true;
}

// Reads the fields in turn and stops at the first unusable one, naming it and returning false.
// Width is written as soon as it passes, while the indents wait until all of them are checked.
bool CQuDlg_Dimen::StoreDimensions() {
    TILE_REF* t = Tile();
    if (!t) return true;
    DOCUMENT* d = LayoutDoc();
    const int p = d ? d->paperWidth : 0;
    const bool px = Pixels(), single = SinglePageWeb();
    // A measure passes when it is automatic or lies between its low limit and the paper width.
    // Without a document that width is 0, so hardly anything but automatic passes.
    auto usable = [p](int v, int low) { return v == kAuto || (v >= low && v <= p); };
    // The error codes below index this table, so its order and the codes must change together;
    // entry 0 stands for no error.
    static const char* const kNames[] = {"",
                                         "Tile width",
                                         "Question left indent",
                                         "Question right indent",
                                         "Question first indent",
                                         "Question top space",
                                         "Question combined indents",
                                         "Scale indent",
                                         "Entry width",
                                         "Scale space",
                                         "Boxes starting",
                                         "Boxes step"};
    int err = 0, v = 0;
    const int depth = App_GetUtil()->ErrStat_HowMany();
    if (Has(kItemWidth)) {
        if (Parse(kWidth, px, &v) || !usable(v, 120))
            err = 1;
        else
            Tile_SetWidth(t, v);
    }
    int left = kAuto, right = kAuto, first = kAuto;
    bool indent = false, hanging = false;
    if (!err && Has(kItemIndents)) {
        indent = !single && IsItemChecked(kIndent) == 1;
        hanging = !single && IsItemChecked(kHanging) == 1;
        if (Parse(kLeft, px, &left) || !usable(left, 0)) err = 2;
    }
    if (!err && !px && Has(kItemRightIndent)) {
        if (Parse(kRightIndent, false, &right) || !usable(right, 0))
            err = 3;
        else if (left != kAuto && right != kAuto && left + right >= p)
            err = 6;
    }
    if (!err && (indent || hanging)) {
        if (Parse(kFirst, px, &first))
            err = 4;
        else if (first == 0)
            first = kAuto;
        else if (!usable(first, 0))
            err = 4;
        else {
            // Automatic must become 0 before the sum below, or the amount would be added to
            // -32767.
            if (left == kAuto) left = 0;
            // Turns the displayed figures back into stored ones: left 360 and hanging 360 become a
            // left indent of 720 and a first indent of -360.
            if (hanging) {
                left += first;
                first = -first;
            }
        }
    }
    // The indents depend on one another, so they are written together once each has passed.
    if (!err) {
        if (Has(kItemIndents)) {
            Qst_TileSetLeftIndent(t, left);
            Qst_TileSetFirstIndent(t, first);
        }
        if (Has(kItemRightIndent)) Qst_TileSetRightIndent(t, px ? kAuto : right);
        if (Has(kItemDown)) {
            if (Parse(kDown, px, &v) || !usable(v, 0))
                err = 5;
            else
                Tile_SetDownFromTop(t, v);
        }
    }
    // A scale-entry measure: automatic while its box is hidden, else parsed
    // and checked from the low value up to the paper width.
    auto entryMeasure = [&](bool applies, int id, bool pixels, int low, int code,
                            void (*set)(TILE_REF*, int)) {
        if (err || !applies) return;
        if (!Item(id).IsShown())
            set(t, kAuto);
        else if (Parse(id, pixels, &v) || !usable(v, low))
            err = code;
        else
            set(t, v);
    };
    // Each call does nothing after an earlier error or when its property doesn't apply. The indent
    // may be 0, the three measures further down must be at least 1, and a field hidden by the
    // current layout puts its measure back to automatic.
    entryMeasure(Has(kItemScaleIndent) && t->ans, kScIndent, px, 0, 7, Tile_SetAnsIndent);
    // A tile with boxes but no tail comes in here too. Its entry field is hidden, so the width
    // goes back to automatic.
    if (!err && Has(kItemEntryWidth) && (t->tail || t->box)) {
        if (!Item(kEntry).IsShown()) {
            Qst_AnsAreaSetEntryWidth(t, kAuto);
        } else {
            bool bad = false;
            if (single) {
                const std::string text = Trim(GetItemText(kEntry));
                // Typed characters become twips, 6 giving 720. Text that isn't a number converts
                // to 0 and is refused by the lower limit of 1 below.
                v = text.empty() || text == "auto" ? kAuto : std::atoi(text.c_str()) * 120;
            } else {
                bad = Parse(kEntry, px, &v) != 0;
            }
            if (bad || !usable(v, 1))
                err = 8;
            else
                Qst_AnsAreaSetEntryWidth(t, v);
        }
    }
    entryMeasure(Has(kItemScaleIndent) && t->ans, kSpace, false, 1, 9, Tile_SetAnsAreaSize);
    entryMeasure(Has(kItemBoxOfs) && t->box, kBoxOfs, false, 1, 10, Qst_AnsAreaSetFirstBoxOfs);
    entryMeasure(Has(kItemBoxOfs) && t->box, kStep, px, 1, 11, Qst_AnsAreaSetBoxStep);
    scaleutil::DropErrors(depth);
    if (err) {
        pui::MessageBox(this, std::string(kNames[err]) + " value is not usable.", "Dimensions",
                        pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    return true;
}
