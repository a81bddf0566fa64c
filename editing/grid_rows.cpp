// The grid sheet's Rows and Columns pages.
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/dlg_pickers.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/grid_sheet.h"
#include "editing/grid_sheet_util.h"
#include "editing/qst_sheet_ids.h"
#include "editing/scale_dlg.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "resources/gdix_icons.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace gridsheet;
using scaleutil::Trim;

namespace {

// Control ids for both pages. The heading style ids are named by both: the Rows page uses those
// controls and the Columns page hides them.
enum : int {
    kAdd = 3091,
    kIns = 3079,
    kDel = 3092,
    kEditTitle = 2837,
    kEdit = 2148,
    // Rows
    kRowStyle = 4270,
    kRowStyleCpy = 4267,
    kRowStyleIns = 4268,
    kRowStyleMod = 4269,
    kHdgStyle = 2039,
    kHdgStyleCpy = 2040,
    kHdgStyleIns = 2041,
    kHdgStyleMod = 2042,
    kRandom = 3209,
    kOtherLabel = 2843,
    kOther = 2844,
    // Columns
    kScaleLabel = 2841,
    kScaleList = 2838,
    kScaleCpy = 2866,
    kScaleIns = 3096,
    kScaleMod = 3098,
    kPeek = 2293,
    kScStyle = 4280,
    kScStyleCpy = 4283,
    kScStyleIns = 4282,
    kScStyleMod = 4281,
    kColHdgLabel = 5322,
    kSortButton = 2845,
};

// These two columns have the same place on both pages; the places of the scale, Hide and index
// columns differ and come from AXIS.
constexpr int kTypeCol = 1, kLabelCol = 2;
// Working-grid flag bits the pages use while they store.
constexpr uint32_t kDrop = 1u << 6;
// On an entry with a nonzero oldNum, this stops a label edit from rewriting the report label.
constexpr uint32_t kKeepRpt = GRID_WORK_MARK;
// A row with this flag keeps its label and cannot be deleted; Locked tests it for the Rows page
// alone.
constexpr uint32_t kLabelLock = GRID_WORK_LOAD_MARK;
// Must accompany a positive scale number before the Columns page accepts that a column has a
// scale.
constexpr uint32_t kScaleSet = CQGrid::kColScaleSet;
constexpr int kItemOtherRows = 69;

std::string Format(const char* fmt, int a, int b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}
// Gives an empty string for a number without a record and for a scale without a name.
std::string ScaleName(int n) {
    const SCALE_RCD* s = qsheet::ScaleRcd(n);
    return s && s->name ? s->name : "";
}
void FreeRowTexts(GRID_EDIT_ROW* r) {
    Grid_FreeEditRow(r);
}

// Puts the entries back in the order of the list rows (each naming its entry
// in order); those marked to be dropped are freed and their list rows taken
// out, as are entries no list row names.
template <class ENTRY>
void Reorder(ENTRY* entries, int16_t* count, void (*release)(ENTRY*), pui::GridCtl& g,
             std::vector<int> order) {
    // Entries are copied as they stand, so their text pointers change hands, and each must end in
    // one slot or be released. Clearing the whole array first leaves no stale pointer behind the
    // kept entries.
    const int n = std::clamp(int(*count), 0, kGridEditMax);
    std::vector<ENTRY> old(entries, entries + kGridEditMax);
    std::memset(static_cast<void*>(entries), 0, sizeof(ENTRY) * kGridEditMax);
    std::vector<bool> used(size_t(n), false);
    // Goes from the last row up, so that taking a row out does not shift the rows still to be
    // checked. With order 2, 0, 1 and entry 0 marked, list row 2 goes and the order becomes 2, 1.
    for (int r = int(order.size()); r >= 1; --r) {
        const int i = order[size_t(r - 1)];
        if (i < 0 || i >= n || used[size_t(i)] || !(old[size_t(i)].flags & kDrop)) continue;
        used[size_t(i)] = true;
        release(&old[size_t(i)]);
        g.RemoveRows(r, 1);
        order.erase(order.begin() + (r - 1));
    }
    // Packs the survivors in list order. In that example slot 0 gets old entry 2, slot 1 gets old
    // entry 1 and the count becomes 2. The used flags keep an entry named twice from being placed
    // twice.
    int kept = 0;
    for (int i : order) {
        if (i < 0 || i >= n || used[size_t(i)]) continue;
        used[size_t(i)] = true;
        entries[kept] = old[size_t(i)];
        entries[kept].flags &= ~kDrop;
        ++kept;
    }
    // An entry neither kept nor dropped so far still owns its texts, and old is about to go out of
    // scope without freeing them.
    for (int i = 0; i < n; ++i)
        if (!used[size_t(i)]) release(&old[size_t(i)]);
    *count = int16_t(kept);
}

} // namespace

// What differs between the two pages.
struct CQGrid_Axis::AXIS {
    // Makes the accessors below choose the row array or the column array of the working grid.
    bool rows;
    int templateId, help, listId;
    int itemContent, itemLayout, itemStyles;
    // The two StoreEntries methods read the Hide box by the literal columns 3 and 4, so moving it
    // here means changing it there as well.
    int hideCol, indexCol, scaleCol; // list columns (0 none)
    int colCount;
    const char* headers[5];
    uint16_t widths[5];
    // The position of a name is its kind value: FillRow looks a name up by kind, and TypeChanged
    // turns a position back into a kind. Reordering the names would change what a choice stores.
    std::vector<std::string> types;
    const char* withData;
    const char* full;
    const char* editTitle;
    const char* extTitle;
    const char* switchCaption;
};

namespace {

const CQGrid_Axis::AXIS kRowAxis{
    true,
    1153,
    346,
    3449,
    QST_ITEM_GRID_ROWS,
    QST_ITEM_ROW_LAYOUT,
    GRID_ITEM_ROW_STYLES,
    3,
    4,
    0,
    4,
    {"Row Type", "Questionnaire Label", "Hide", "", ""},
    {28, 62, 10, 0, 0},
    {"Ques", "C-Lbls", "Hdg"},
    "Question with data",
    "There are already %d rows defined, so no more can be added.",
    "Edit row %d label:",
    "Extended edit row %d label:",
    "Row Edit",
};

// A heading column (type 2) of an older grid is listed as "Hdg"; it cannot
// be chosen.
const CQGrid_Axis::AXIS kColAxis{
    false,
    1142,
    347,
    3451,
    QST_ITEM_GRID_COLS,
    QST_ITEM_COL_LAYOUT,
    GRID_ITEM_COL_STYLES,
    4,
    5,
    3,
    5,
    {"Column Type", "Column Label", "Scale", "Hide", ""},
    {30, 45, 19, 6, 0},
    {"Scale", "R-Lbls", "Hdg"},
    "Scale with data",
    "There are already %d columns defined, so no more can be added.",
    "Edit column %d label:",
    "Extended edit column %d label:",
    "Column Edit",
};

} // namespace

// ==== Shared by both pages ====

CQGrid_Axis::CQGrid_Axis(const AXIS& axis) : CQGrid_Page(axis.templateId, axis.help), ax_(axis) {
    // updating_ mutes the list's messages and filling_ those of the edit and the other controls
    // while the code itself fills them. The list cell and the edit copy into each other, so
    // without these two flags each copy could set off the next.
    On(pui::Notify::Clicked, kAdd, [this] {
        if (List()) InsertEntry(List()->GetRowCount() + 1, true);
    });
    // Inserts above the current row, or at the top when no row is current.
    On(pui::Notify::Clicked, kIns, [this] {
        if (List()) InsertEntry(curRow_ >= 1 ? curRow_ : 1, true);
    });
    On(pui::Notify::Clicked, kDel, [this] { DeleteEntry(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        if (!updating_ && List()) SelectCell(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (updating_ || !List()) return intptr_t(0);
        const int row = scaleutil::GridRow(lp), col = scaleutil::GridCol(lp);
        if (col == kTypeCol) TypeChanged(row);
        if (col == kLabelCol) LabelCellChanged(row);
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_KEY, [this](uintptr_t, intptr_t key) {
        pui::GridCtl* g = List();
        // Enter in the label column steps down to the next label, and on the last row it adds an
        // entry, so labels can be typed one after another. Returning 1 claims the key; in other
        // cases 0 leaves it to the list.
        if (updating_ || !g || key != pui::kKeyEnter || curCol_ != kLabelCol) return intptr_t(0);
        if (g->IsEditing()) g->EndEdit();
        if (curRow_ >= 1 && curRow_ < g->GetRowCount())
            g->SetCurrentCell(curRow_ + 1, kLabelCol);
        else
            InsertEntry(g->GetRowCount() + 1, true);
        return intptr_t(1);
    });
    On(pui::Notify::Changed, kEdit, [this] {
        if (!filling_) EditChanged();
    });
    OnMsg(CTextEditDlg::kMsgFormatted, [this](uintptr_t, intptr_t) {
        pui::GridCtl* g = List();
        if (!g || curRow_ < 1 || curRow_ > g->GetRowCount()) return intptr_t(0);
        // Formatting the palette gave the label shows in the edit only.
        paletteRow_ = curRow_;
        // Typing in the cell would reload the edit from the cell's plain text, so the cell is
        // closed. paletteRow_ makes SetRowStyles keep it closed until LeaveCell clears it.
        g->SetCellKind(curRow_, kLabelCol, pui::GridCtl::CellKind::ReadOnly);
        g->SetCellColours(curRow_, kLabelCol, pui::Colour{}, scaleutil::FaceColour());
        return intptr_t(0);
    });
    OnMsg(CTextEditDlg::kMsgLanguage, [this](uintptr_t oldSlot, intptr_t newSlot) {
        OnLanguageChange(int(oldSlot), int(newSlot));
        return intptr_t(0);
    });
}

bool CQGrid_Axis::OnInitDialog() {
    Item(kAdd).SetImage(GDIx_iconAdd());
    Item(kIns).SetImage(GDIx_iconInsH());
    Item(kDel).SetImage(GDIx_iconDelH());
    list_.AttachToDlg(ax_.listId, this, 0, 0, 1);
    pui::GridCtl& g = *list_.Grid();
    g.SetColCount(ax_.colCount);
    list_.SetColumn(kTypeCol, ax_.headers[0], 0, GRID_KIND_DROPDOWN);
    list_.SetColumn(kLabelCol, ax_.headers[1], 0, GRID_KIND_EDIT);
    if (ax_.scaleCol) list_.SetColumn(ax_.scaleCol, ax_.headers[2], 0, -1);
    list_.SetColumn(ax_.hideCol, ax_.headers[ax_.hideCol - 1], 1, GRID_KIND_CHECK);
    // Holds the entry's position in the working grid as text. It ties a list row to its entry and
    // is hidden by SetWidths.
    list_.SetColumn(ax_.indexCol, "", 0, GRID_KIND_STATIC);
    g.SetColChoices(kTypeCol, ax_.types);
    listMade_ = false;
    cur_ = -1;
    curRow_ = curCol_ = 0;
    // Outside a wizard a store gets the final checks from the start. In a wizard they wait until
    // the user moves on or finishes.
    final_ = !(sh_->Flags() & CQGrid::kWizard);
    edit_ = &Rich(kEdit);
    edit_->SetLimit(kLabelMax);
    // Makes the BindEdit call below register the edit, and tells it that there is no earlier
    // registration to take back.
    editLang_ = -1;
    BindEdit();
    return true;
}

// The other page of the pair may have changed the editing language since
// the edit was bound: it is bound again in the language now edited.
void CQGrid_Axis::BindEdit() {
    // Does nothing while the language is unchanged. Otherwise the old registration goes first, and
    // filling_ is held so that any change to the edit on the way does not count as typing.
    if (!edit_ || editLang_ == sh_->CurLang()) return;
    CTextEditDlg& pal = TextPal_Get();
    const bool was = filling_;
    filling_ = true;
    if (editLang_ >= 0) pal.UnregisterEdit(edit_);
    pal.RegisterEdit(edit_, "", 0, 0, 0, sh_->CurLang(), sh_->WorkDocNum(), this, true);
    editLang_ = sh_->CurLang();
    filling_ = was;
}

void CQGrid_Axis::OnDestroy() {
    // The palette must let go of the edit before its window is gone. The null edit_ then makes the
    // label methods return at once.
    if (edit_) TextPal_Get().UnregisterEdit(edit_);
    edit_ = nullptr;
    editLang_ = -1;
    listMade_ = false;
}

// Builds the list afresh on each visit, since the other page may have changed the working grid or
// the language. When neither content nor layout may be edited, the list is emptied and its buttons
// are disabled.
bool CQGrid_Axis::OnSetActive() {
    Entered(true);
    BindEdit();
    ShowExtra();
    const bool listed = work_ && (Has(ax_.itemContent) || Has(ax_.itemLayout));
    if (listed) {
        MakeList();
    } else {
        list_.Grid()->SetRowCount(0);
        listMade_ = false;
    }
    for (int id : {ax_.listId, int(kAdd), int(kIns), int(kDel)})
        EnableItem(id, listed);
    if (listed && Count() == 1 && KindOf(0) == GRID_WORK_BLANK) {
        // A new grid: its first entry to label at once.
        InsertEntry(2, true);
    } else if (listed) {
        pui::GridCtl& g = *list_.Grid();
        const int row = g.GetRowCount() >= 2 ? 2 : 1;
        if (g.GetRowCount() >= 1) {
            // The move is muted and SelectCell is called directly, so the cell is set up once,
            // whether or not the list reports the move.
            updating_ = true;
            g.SetCurrentCell(row, kLabelCol);
            updating_ = false;
            SelectCell(row, kLabelCol);
        } else {
            SelectCell(0, 0);
        }
    } else {
        SelectCell(0, 0);
    }
    return true;
}

int CQGrid_Axis::OnWizardBack() {
    // Going back skips the final checks unless the sheet may already finish, so a half-filled page
    // does not hold the user. OnWizardNext and OnWizardFinish turn them on.
    final_ = (sh_->Flags() & CQGrid::kFinishOk) != 0;
    return 0;
}

int CQGrid_Axis::OnWizardNext() {
    final_ = true;
    return 0;
}

bool CQGrid_Axis::OnWizardFinish() {
    final_ = true;
    return CQGrid_Page::OnWizardFinish();
}

// Lists the entries in array order, so row r shows entry r - 1 until the next insert. The current
// cell is forgotten without storing what the label edit holds, so a caller that needs that text
// stores it first, as Store does.
void CQGrid_Axis::MakeList() {
    pui::GridCtl& g = *list_.Grid();
    updating_ = true;
    g.BeginUpdate();
    if (g.IsEditing()) g.EndEdit();
    g.SetRowCount(Count());
    listMade_ = true;
    for (int r = 1; r <= Count(); ++r)
        FillRow(r, r - 1);
    g.EndUpdate();
    updating_ = false;
    cur_ = -1;
    curRow_ = curCol_ = 0;
    paletteRow_ = 0;
    SetWidths();
}

void CQGrid_Axis::SetWidths() {
    list_.SetColWidthsPct(ax_.widths, ax_.colCount);
    // Comes after the widths are set, because they cover the index column as well.
    list_.Grid()->HideCol(ax_.indexCol, true);
}

int CQGrid_Axis::Count() const {
    if (!work_) return 0;
    // The clamp keeps an out-of-range count from leading the loops past the arrays.
    return std::clamp(int(ax_.rows ? work_->rowCount : work_->colCount), 0, kGridEditMax);
}
// Returns a reference so that callers change the flags in place. Neither work_ nor the index is
// checked, so callers must have done both.
uint32_t& CQGrid_Axis::FlagsOf(int i) {
    return ax_.rows ? work_->rows[i].flags : work_->cols[i].flags;
}
LANG_TEXT_SET* CQGrid_Axis::LabelOf(int i) const {
    return ax_.rows ? work_->rows[i].label : work_->cols[i].heading;
}
LANG_TEXT_SET* CQGrid_Axis::RptOf(int i) const {
    return ax_.rows ? work_->rows[i].rptLabel : work_->cols[i].rptLabel;
}
int CQGrid_Axis::KindOf(int i) const {
    const uint32_t f = ax_.rows ? work_->rows[i].flags : work_->cols[i].flags;
    return int(f & GRID_WORK_KIND);
}
// Columns are never locked, and index -1 gives false, so an unlocked result does not prove that
// there is an entry.
bool CQGrid_Axis::Locked(int i) const {
    return ax_.rows && i >= 0 && (work_->rows[i].flags & kLabelLock) != 0;
}
// A blank entry has no label to edit, and a heading can be edited in the document's language
// alone. FillRow leaves the cell empty by the same two tests.
bool CQGrid_Axis::LabelEditable(int i) const {
    if (i < 0 || i >= Count()) return false;
    const int kind = KindOf(i);
    if (kind == GRID_WORK_BLANK || Locked(i)) return false;
    return !(kind == GRID_WORK_HEADING && sh_->CurLang() != sh_->DocLang());
}
bool CQGrid_Axis::MultiLine(int i) const {
    return i >= 0 && i < Count() && Lang_TextHasBreaks(Lang_ProjectTable(), LabelOf(i));
}
// StoreEntries decides by this whether an entry is labelled, so a label present just in another
// language does not count.
std::string CQGrid_Axis::DocLabel(int i) const {
    return Trim(LabelText(LabelOf(i), sh_->DocLang()));
}

// List rows and entries part once something is inserted, as new entries go to the end of the array
// whatever their row. With three rows, an insert at row 2 makes the index column read 0, 3, 1, 2.
// Gives -1 for a row out of range, an empty cell or an index past the count.
int CQGrid_Axis::IndexAt(int row) const {
    pui::GridCtl* g = List();
    if (!g || row < 1 || row > g->GetRowCount()) return -1;
    const std::string v = g->GetValue(row, ax_.indexCol);
    if (v.empty()) return -1;
    const int i = std::atoi(v.c_str());
    return i >= 0 && i < Count() ? i : -1;
}

// Shows one entry in one row. Restoring the earlier updating_ instead of clearing it lets callers
// use this inside a muted stretch of their own.
void CQGrid_Axis::FillRow(int row, int index) {
    pui::GridCtl& g = *list_.Grid();
    if (index < 0 || index >= Count()) return;
    const bool was = updating_;
    updating_ = true;
    using K = pui::GridCtl::CellKind;
    uint32_t& f = FlagsOf(index);
    const int kind = KindOf(index);
    // An entry with answers shows a fixed text and offers no choice of type. That text is in no
    // type list, so TypeChanged would read it as no change.
    if (f & GRID_WORK_ANSWERED) {
        g.SetCellKind(row, kTypeCol, K::ReadOnly);
        g.SetValue(row, kTypeCol, ax_.withData);
    } else {
        g.SetCellKind(row, kTypeCol, Has(ax_.itemLayout) ? K::DropDown : K::ReadOnly);
        g.SetValue(row, kTypeCol, ax_.types[size_t(std::min(kind, 2))]);
    }
    const bool shown =
        kind != GRID_WORK_BLANK && !(kind == GRID_WORK_HEADING && sh_->CurLang() != sh_->DocLang());
    g.SetValue(row, kLabelCol, shown ? LabelLine(LabelOf(index), sh_->CurLang()) : "");
    if (ax_.scaleCol) {
        const int scale = work_->cols[index].scale;
        g.SetValue(row, ax_.scaleCol,
                   kind != GRID_WORK_ITEM ? ""
                   : scale > 0            ? ScaleName(scale)
                                          : "<select a scale>");
    }
    // The flag can outlast a switch from another kind, and a blank entry must not stay hidden.
    if (kind == GRID_WORK_BLANK) f &= ~GRID_WORK_HIDDEN;
    // Only question rows (scale columns) can be hidden: the others show no
    // box.
    g.SetValue(row, ax_.hideCol, kind != GRID_WORK_ITEM ? "" : (f & GRID_WORK_HIDDEN) ? "1" : "0");
    // Must be written before SetRowStyles runs, because that finds the entry through this cell.
    g.SetValue(row, ax_.indexCol, std::to_string(index));
    updating_ = was;
    SetRowStyles(row);
}

void CQGrid_Axis::SetRowStyles(int row) {
    pui::GridCtl* g = List();
    const int i = IndexAt(row);
    if (!g || i < 0) return;
    using K = pui::GridCtl::CellKind;
    const pui::Colour face = scaleutil::FaceColour();
    // A one-line cell cannot hold line breaks or palette formatting, so such labels are changed in
    // the edit alone. A closed cell gets the face colour.
    const bool editable = LabelEditable(i) && !MultiLine(i) && row != paletteRow_;
    g->SetCellKind(row, kLabelCol, editable ? K::Edit : K::ReadOnly);
    if (editable)
        g->ClearCellColours(row, kLabelCol);
    else
        g->SetCellColours(row, kLabelCol, pui::Colour{}, face);
    const bool item = KindOf(i) == GRID_WORK_ITEM;
    const bool hide = item && (!ax_.rows || Has(ax_.itemLayout));
    g->SetCellKind(row, ax_.hideCol, hide ? K::Check : K::ReadOnly);
    if (hide)
        g->ClearCellColours(row, ax_.hideCol);
    else
        g->SetCellColours(row, ax_.hideCol, pui::Colour{}, face);
    if (ax_.scaleCol) {
        if (item)
            g->ClearCellColours(row, ax_.scaleCol);
        else
            g->SetCellColours(row, ax_.scaleCol, pui::Colour{}, face);
    }
}

// Must run while curRow_ and cur_ still name the cell being left, because the store goes by them.
// Clearing paletteRow_ before SetRowStyles lets the cell open for typing again.
void CQGrid_Axis::LeaveCell() {
    if (curRow_ >= 1 && cur_ >= 0 && !Locked(cur_)) {
        StoreLabelEdit();
        if (paletteRow_ == curRow_) paletteRow_ = 0;
        SetRowStyles(curRow_);
    }
}

// Stores the cell being left, sets row, column and entry together, then shows the controls that
// belong to the new cell; row 0 means none. Called for the cell that is already current it skips
// the store but still reloads the edit, so text not yet stored has to be stored beforehand.
void CQGrid_Axis::SelectCell(int row, int col) {
    pui::GridCtl* g = List();
    if (g && g->IsReadOnly()) return;
    if (row != curRow_ || col != curCol_) LeaveCell();
    curRow_ = g && row >= 1 && row <= g->GetRowCount() ? row : 0;
    curCol_ = curRow_ ? col : 0;
    cur_ = curRow_ ? IndexAt(curRow_) : -1;
    ShowLabelEdit();
    EnableItem(kDel, listMade_ && cur_ >= 0 && !Locked(cur_));
    // The expanded edit belongs to the label column. On the Columns page the same space shows the
    // scale controls when the scale column is current.
    const bool area = cur_ >= 0 && curCol_ == kLabelCol && !Locked(cur_);
    ShowItem(kEditTitle, area);
    ShowItem(kEdit, area);
    if (area) {
        SetItemText(kEditTitle, Format(MultiLine(cur_) ? ax_.editTitle : ax_.extTitle, curRow_));
        SetRowStyles(curRow_);
    }
    ShowCellExtra();
    if (g && curRow_) g->SetFocus();
}

void CQGrid_Axis::ShowLabelEdit() {
    if (!edit_) return;
    const bool shows = cur_ >= 0 && LabelEditable(cur_);
    // Unset text and the no-text mark both show as an empty edit. StoreLabelEdit takes an empty
    // edit over an unset label as no change, so merely visiting such a label does not create one.
    const char* text = shows && !Lang_IsTextUnset(LabelOf(cur_), sh_->CurLang())
                           ? Lang_GetText(LabelOf(cur_), sh_->CurLang(), 1)
                           : "";
    const bool was = filling_;
    filling_ = true;
    CTextEditDlg& pal = TextPal_Get();
    pal.LoadEditText(edit_, text && !Lang_IsNoTextMark(text) ? text : "", 0);
    const bool on = shows && curCol_ == kLabelCol;
    pal.EnableEdit(edit_, on);
    EnableItem(kEdit, on);
    filling_ = was;
}

// Reads the edit, not the list cell, because the cell holds a flattened line without formatting.
// The text goes into the language now being edited, trimmed and cut to kLabelMax bytes.
void CQGrid_Axis::StoreLabelEdit() {
    if (!edit_ || cur_ < 0 || curCol_ != kLabelCol || !LabelEditable(cur_)) return;
    std::string text = Trim(scaleutil::ReadRich(*edit_, sh_->WorkDocNum()));
    if (text.size() > size_t(kLabelMax)) text.resize(kLabelMax);
    LANG_TEXT_SET* label = LabelOf(cur_);
    const int slot = sh_->CurLang();
    const char* held = Lang_IsTextUnset(label, slot) ? nullptr : Lang_GetText(label, slot, 1);
    // A label that reads as it was keeps its report label.
    if (held && !Lang_IsNoTextMark(held) && text == held) return;
    // Keeps an unset label unset, so that OnLanguageChange can still fill it from another
    // language.
    if (!held && text.empty()) return;
    Lang_SetText(label, slot, text.c_str());
    const int oldNum = ax_.rows ? work_->rows[cur_].oldNum : work_->cols[cur_].oldNum;
    // The report label follows the new text unless the entry has an oldNum and also carries
    // kKeepRpt; one of the two alone does not protect it.
    if (!(oldNum != 0 && (FlagsOf(cur_) & kKeepRpt)))
        Lang_SetText(RptOf(cur_), slot, RptLine(text).c_str());
}

// Copies typing in the list cell into the edit, from which it is later stored. Other rows are
// ignored, because the edit holds the current label and would be overwritten with a foreign one.
void CQGrid_Axis::LabelCellChanged(int row) {
    pui::GridCtl* g = List();
    if (!g || !edit_ || row != curRow_ || cur_ < 0 || !LabelEditable(cur_)) return;
    const bool was = filling_;
    filling_ = true;
    TextPal_Get().LoadEditText(edit_, g->GetValue(row, kLabelCol).c_str(), 0);
    filling_ = was;
}

// The opposite direction: typing in the edit shows in the list cell as one line. That cell is
// display, so shortening it here loses nothing from the edit.
void CQGrid_Axis::EditChanged() {
    pui::GridCtl* g = List();
    if (!g || !edit_ || curRow_ < 1 || cur_ < 0 || !LabelEditable(cur_)) return;
    std::string text = scaleutil::OneLine(edit_->GetText());
    if (text.size() > size_t(kLabelMax)) text.resize(kLabelMax);
    const bool was = updating_;
    updating_ = true;
    g->SetValue(curRow_, kLabelCol, text);
    updating_ = was;
}

// Checks a type picked in the list against what the sheet lets the user edit, and puts the old
// name back when it is refused. A name outside the type list counts as no change.
void CQGrid_Axis::TypeChanged(int row) {
    pui::GridCtl* g = List();
    const int i = IndexAt(row);
    if (!g || i < 0) return;
    const std::string v = g->GetValue(row, kTypeCol);
    const auto at = std::find(ax_.types.begin(), ax_.types.end(), v);
    const int old = KindOf(i);
    const int want = at == ax_.types.end() ? old : int(at - ax_.types.begin());
    if (want == old) return;
    auto putBack = [&] {
        updating_ = true;
        g->SetValue(row, kTypeCol, ax_.types[size_t(std::min(old, 2))]);
        updating_ = false;
    };
    if (!ax_.rows && want >= GRID_WORK_HEADING) {
        Warn(this, "Extra column headings not available yet", "Grid Columns");
        putBack();
        return;
    }
    // Switching into or out of a question or scale needs the content item as well as the layout
    // item. A switch between the blank and heading kinds needs layout alone.
    const bool allowed = Has(ax_.itemLayout) && (Has(ax_.itemContent) ||
                                                 (old != GRID_WORK_ITEM && want != GRID_WORK_ITEM));
    if (!allowed) {
        Warn(this, "This combination of tiles and documents cannot make this type switch.",
             ax_.switchCaption);
        putBack();
        return;
    }
    // Has to precede the change of kind: once the entry is blank its label is no longer editable,
    // and StoreLabelEdit would skip the pending text.
    if (row == curRow_) StoreLabelEdit();
    uint32_t& f = FlagsOf(i);
    f = (f & ~GRID_WORK_KIND) | uint32_t(want);
    FillRow(row, i);
    // Reloads the edit and the buttons for the new kind. The cell stays the same, so nothing is
    // stored a second time.
    if (row == curRow_) SelectCell(row, curCol_);
}

// Adds the entry at the end of the array and a list row at pos, joined by the index column;
// Rebuild brings the two orders together when the page is stored. Gives the new index, or -1
// without a list, without a working grid or when the grid is full.
int CQGrid_Axis::InsertEntry(int pos, bool select) {
    pui::GridCtl* g = List();
    if (!g || !work_) return -1;
    if (Count() >= kGridEditMax) {
        Warn(this, Format(ax_.full, kGridEditMax));
        pui::Beep();
        return -1;
    }
    // Ends the cell edit first, so that its text can reach the edit before LeaveCell stores it.
    if (g->IsEditing()) g->EndEdit();
    pos = std::clamp(pos, 1, g->GetRowCount() + 1);
    // Comes before the new row, while curRow_ still points at its own label.
    LeaveCell();
    const int index = Count();
    if (ax_.rows) {
        GRID_EDIT_ROW* r = &work_->rows[index];
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        Grid_InitEditRow(r, 0);
        // When question rows may not be edited, a new row starts as a heading.
        r->flags = Has(QST_ITEM_GRID_ROWS) ? uint32_t(GRID_WORK_ITEM) : uint32_t(GRID_WORK_HEADING);
        ++work_->rowCount;
    } else {
        GRID_EDIT_COL* c = &work_->cols[index];
        // Texts still held by the slot are freed before the memset would lose their pointers.
        if (c->heading || c->rptLabel || c->tail) Grid_FreeEditCol(c);
        std::memset(static_cast<void*>(c), 0, sizeof *c);
        Grid_InitEditCol(c, 0);
        c->flags = GRID_WORK_ITEM;
        ++work_->colCount;
    }
    updating_ = true;
    g->InsertRows(pos, 1);
    updating_ = false;
    // A formatted row at or below the insert moves down by one, and its mark moves with it.
    if (paletteRow_ >= pos) ++paletteRow_;
    FillRow(pos, index);
    // With no current cell, SelectCell has nothing to store. Otherwise it would write the edit's
    // text once more for a row number that may now show another entry.
    cur_ = -1;
    curRow_ = curCol_ = 0;
    if (select) {
        updating_ = true;
        g->SetCurrentCell(pos, kLabelCol);
        updating_ = false;
        SelectCell(pos, kLabelCol);
        SetWidths();
    }
    return index;
}

// Frees the current entry, closes the gap in the array and lowers the higher indexes in the list.
// The row that moved up is selected next, or the last one when the end was deleted.
void CQGrid_Axis::DeleteEntry() {
    pui::GridCtl* g = List();
    if (!g || cur_ < 0 || Locked(cur_)) return;
    if (g->IsEditing()) g->EndEdit();
    const int row = curRow_, index = cur_;
    // Cleared before the list changes, so that no step on the way stores the edit's text into the
    // entry about to be freed.
    cur_ = -1;
    curRow_ = curCol_ = 0;
    updating_ = true;
    g->RemoveRows(row, 1);
    updating_ = false;
    if (paletteRow_ == row) paletteRow_ = 0;
    if (paletteRow_ > row) --paletteRow_;
    const int n = Count();
    if (ax_.rows) {
        FreeRowTexts(&work_->rows[index]);
        // With 5 entries and index 1, three of them move down by one. The last slot then repeats
        // the one before it and is zeroed, since two slots owning the same texts would free them
        // twice.
        std::memmove(static_cast<void*>(&work_->rows[index]), &work_->rows[index + 1],
                     sizeof(GRID_EDIT_ROW) * size_t(n - 1 - index));
        std::memset(static_cast<void*>(&work_->rows[n - 1]), 0, sizeof(GRID_EDIT_ROW));
        --work_->rowCount;
    } else {
        Grid_FreeEditCol(&work_->cols[index]);
        std::memmove(static_cast<void*>(&work_->cols[index]), &work_->cols[index + 1],
                     sizeof(GRID_EDIT_COL) * size_t(n - 1 - index));
        std::memset(static_cast<void*>(&work_->cols[n - 1]), 0, sizeof(GRID_EDIT_COL));
        --work_->colCount;
    }
    // The entries after it moved down by one.
    updating_ = true;
    for (int r = 1; r <= g->GetRowCount(); ++r) {
        const std::string v = g->GetValue(r, ax_.indexCol);
        const int at = v.empty() ? -1 : std::atoi(v.c_str());
        // With indexes 0, 3, 1, 2 and entry 1 deleted, the remaining rows 0, 3, 2 become 0, 2, 1.
        if (at > index) g->SetValue(r, ax_.indexCol, std::to_string(at - 1));
    }
    updating_ = false;
    const int next = std::min(row, g->GetRowCount());
    if (next >= 1) {
        updating_ = true;
        g->SetCurrentCell(next, kLabelCol);
        updating_ = false;
        SelectCell(next, kLabelCol);
    } else {
        SelectCell(0, 0);
    }
}

// Stores the pending label while the sheet still has the old language, then switches and shows the
// labels again. A slot that is negative or already current just refreshes the list.
void CQGrid_Axis::OnLanguageChange(int oldSlot, int newSlot) {
    (void)oldSlot;
    if (!work_) return;
    LeaveCell();
    const int from = sh_->CurLang(), doc = sh_->DocLang();
    if (newSlot != from && newSlot >= 0) {
        // Labels unset in the new language are filled from the one being left, but only when
        // neither is the document's language. Errors raised while filling are dropped.
        if (newSlot != doc && from != doc) {
            const int depth = Depth();
            for (int i = 0; i < Count(); ++i)
                Lang_FillUnsetText(LabelOf(i), newSlot, from);
            scaleutil::DropErrors(depth);
        }
        sh_->SetCurLang(newSlot);
        // Marks the edit as being in the new language already, so the next BindEdit does not
        // register it again.
        editLang_ = newSlot;
    }
    pui::GridCtl* g = List();
    const int row = curRow_, col = curCol_;
    if (g)
        for (int r = 1; r <= g->GetRowCount(); ++r)
            FillRow(r, IndexAt(r));
    // The edit still holds text in the old language. With no current cell, SelectCell does not
    // store it, which would put that text into the new language's slot.
    cur_ = -1;
    curRow_ = curCol_ = 0;
    SelectCell(row, col);
}

// Brings the array into list order and drops the entries StoreEntries has flagged. Afterwards row
// r shows entry r - 1, so the index column is simply renumbered. cur_ is not adjusted here; the
// MakeList call in Store resets it.
void CQGrid_Axis::Rebuild() {
    pui::GridCtl* g = List();
    if (!g) return;
    std::vector<int> order;
    for (int r = 1; r <= g->GetRowCount(); ++r)
        order.push_back(IndexAt(r));
    updating_ = true;
    if (ax_.rows)
        Reorder(work_->rows, &work_->rowCount, FreeRowTexts, *g, order);
    else
        Reorder(work_->cols, &work_->colCount, Grid_FreeEditCol, *g, order);
    for (int r = 1; r <= g->GetRowCount(); ++r)
        g->SetValue(r, ax_.indexCol, std::to_string(r - 1));
    updating_ = false;
}

// Moves pending text from the cell to the edit to the entry, lets the page check and pack its
// entries, then asks the sheet whether the questions still have room. A false result comes after a
// warning to the user.
bool CQGrid_Axis::Store(bool finishing) {
    pui::GridCtl* g = List();
    if (!g || !work_) return true;
    if (g->IsEditing()) g->EndEdit();
    if (cur_ >= 0 && !Locked(cur_)) StoreLabelEdit();
    if (!StoreEntries(final_ || finishing)) return false;
    std::string message;
    sh_->CheckQstRoom(&message);
    if (!message.empty()) {
        Warn(this, message);
        return false;
    }
    // The list is made again from the entries as stored, so that it reads as
    // the working grid: a wizard's Finish stores the page as it is left and
    // then with the final checks, which see what the first store kept.
    MakeList();
    GotoItem(kAdd);
    return true;
}

// Works through the getter and setter of one style, so both pages share it. The fill takes the
// number by pointer; if it comes back changed and positive, it is written to the tile, so that
// tile and combo agree.
void CQGrid_Axis::FillStyle(int combo, int (*get)(const TILE_REF*), void (*set)(TILE_REF*, int)) {
    const bool was = filling_;
    filling_ = true;
    pui::Control& c = Item(combo);
    if (tile_ && tile_->grid && Has(ax_.itemStyles)) {
        int16_t style = int16_t(get(tile_));
        const int before = style;
        const int depth = Depth();
        Dlg_FillTextStyleCombo(&c, &style);
        if (style != before && style > 0) set(tile_, style);
        scaleutil::DropErrors(depth);
    } else {
        c.ResetContent();
    }
    filling_ = was;
}

// Mode 1 makes a new style, 2 modifies and 5 copies. A modified style keeps its number, so the
// tile is set for the other two only. A new style starts from 0, not from the tile's present one.
void CQGrid_Axis::StyleButton(int mode, int (*get)(const TILE_REF*), void (*set)(TILE_REF*, int)) {
    if (!tile_ || !tile_->grid) return;
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this)) return;
    const int style = Style_RunEditDlg(this, mode, mode == 1 ? 0 : get(tile_), sh_->WorkDocNum());
    if (style > 0 && mode != 2) set(tile_, style);
    // Every combo of the page lists the new style.
    ShowExtra();
    ShowCellExtra();
}

// ==== Rows ====

CQGrid_Rows::CQGrid_Rows() : CQGrid_Axis(kRowAxis) {
    struct STYLE {
        int combo, cpy, ins, mod;
        int (*get)(const TILE_REF*);
        void (*set)(TILE_REF*, int);
    };
    // Static because the handlers below keep references to its elements and run long after the
    // constructor has returned.
    static const STYLE kStyles[2] = {
        {kRowStyle, kRowStyleCpy, kRowStyleIns, kRowStyleMod, Grid_TileRowLabelStyle,
         Grid_TileSetRowLabelStyle},
        {kHdgStyle, kHdgStyleCpy, kHdgStyleIns, kHdgStyleMod, Grid_TileHeadingStyle,
         Grid_TileSetHeadingStyle},
    };
    for (const STYLE& s : kStyles) {
        On(pui::Notify::SelChange, s.combo, [this, &s] {
            if (filling_ || !tile_) return;
            const int style = int(Dlg_GetComboSelData(&Item(s.combo)));
            if (style > 0) s.set(tile_, style);
        });
        On(pui::Notify::Clicked, s.cpy, [this, &s] { StyleButton(5, s.get, s.set); });
        On(pui::Notify::Clicked, s.ins, [this, &s] { StyleButton(1, s.get, s.set); });
        On(pui::Notify::Clicked, s.mod, [this, &s] { StyleButton(2, s.get, s.set); });
    }
    On(pui::Notify::Clicked, kRandom, [this] {
        if (!filling_) RandomClicked();
    });
}

bool CQGrid_Rows::OnInitDialog() {
    for (int id : {kRowStyleCpy, kHdgStyleCpy})
        Item(id).SetImage(GDIx_iconCamera());
    for (int id : {kRowStyleIns, kHdgStyleIns})
        Item(id).SetImage(GDIx_iconInsH());
    for (int id : {kRowStyleMod, kHdgStyleMod})
        Item(id).SetImage(GDIx_iconModH());
    Item(kOther).SetLimit(20);
    return CQGrid_Axis::OnInitDialog();
}

void CQGrid_Rows::ShowExtra() {
    FillStyle(kRowStyle, Grid_TileRowLabelStyle, Grid_TileSetRowLabelStyle);
    FillStyle(kHdgStyle, Grid_TileHeadingStyle, Grid_TileSetHeadingStyle);
    for (int id : {kRowStyle, kRowStyleCpy, kRowStyleIns, kRowStyleMod, kHdgStyle, kHdgStyleCpy,
                   kHdgStyleIns, kHdgStyleMod})
        EnableItem(id, Has(GRID_ITEM_ROW_STYLES));
    filling_ = true;
    const bool random = Has(GRID_ITEM_OPTIONS);
    CheckItem(kRandom, random && tile_ && tile_->grid && Grid_TileRandomRows(tile_) ? 1 : 0);
    // The box shows the tile's setting wherever the options item is present, but can be changed
    // only when the sheet also has the web flag.
    EnableItem(kRandom, random && (sh_->Flags() & CQGrid::kWeb));
    filling_ = false;
}

// Ticking the box looks for columns whose boxes are in random order, as rows and columns cannot
// both be randomized. OK clears the ordering of those columns in the working grid at once; Cancel
// takes the tick back. The tile's own setting waits for StoreEntries.
void CQGrid_Rows::RandomClicked() {
    if (IsItemChecked(kRandom) != 1 || !work_) return;
    std::vector<GRID_EDIT_COL*> random;
    for (int i = 0; i < work_->colCount && i < kGridEditMax; ++i) {
        GRID_EDIT_COL& c = work_->cols[i];
        // The ordering is a field inside the flags: the mask isolates it and the shift by 21 bits
        // brings it down to the range of the constant.
        if (HasBoxes(c.ans) && ((c.box.flags & BOX_F_ORDERING) >> 21) == BOX_ORDER_RANDOM)
            random.push_back(&c);
    }
    if (random.empty()) return;
    const int answer =
        pui::MessageBox(this,
                        "A scale column is set to randomize already and cannot have both grid "
                        "rows and columns randomized.\r\n\r\nClick Ok to turn off the randomized "
                        "scale(s) in order to randomize the question rows.",
                        "Grid Randomize", pui::kMbOkCancel | pui::kMbIconQuestion);
    if (answer != pui::kIdOk) {
        filling_ = true;
        CheckItem(kRandom, 0);
        filling_ = false;
        return;
    }
    for (GRID_EDIT_COL* c : random)
        c->box.flags &= ~BOX_F_ORDERING;
}

// Goes through the rows in list order, so a message names the row number the user sees. Rebuild
// waits until the last check has passed, so a refusal leaves the order and number of entries as
// they were.
bool CQGrid_Rows::StoreEntries(bool final) {
    pui::GridCtl* g = List();
    // The count of "Other" rows is read only while its field is shown; the
    // field is hidden, so the grid keeps the count it has.
    if (Has(kItemOtherRows) && Item(kOther).IsShown()) {
        std::string text = Trim(GetItemText(kOther));
        if (text.size() > 20) text.resize(20);
        char* end = nullptr;
        const long n = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        // An empty field means 0. 12x is refused because reading stops at the x, and -3 because it
        // is negative.
        if (!text.empty() && (end == text.c_str() || *end || n < 0)) {
            Warn(this, "Other rows count is not zero or a valid positive number");
            GotoItem(kOther);
            return false;
        }
        // Listed rows count in full here, including unlabelled ones that would be dropped further
        // down.
        if (n + g->GetRowCount() > kGridEditMax) {
            Warn(this, "Other rows count plus any explicit rows exceed 250 maximum");
            GotoItem(kOther);
            return false;
        }
        // The pages are synced just when the count goes between zero and nonzero. A change from 3
        // to 5 only stores the number.
        if ((n != 0) != (sh_->OtherRows() != 0)) {
            sh_->SetOtherRows(int(n));
            sh_->SyncPages();
        } else {
            sh_->SetOtherRows(int(n));
        }
    }
    const bool content = Has(QST_ITEM_GRID_ROWS), layout = Has(QST_ITEM_ROW_LAYOUT);
    if (content || layout) {
        // Other rows stand in for a labelled question, so a grid that has them passes the final
        // check without one.
        bool labelled = sh_->OtherRows() != 0, visible = false, anyQst = false;
        for (int r = 1; r <= g->GetRowCount(); ++r) {
            const int i = IndexAt(r);
            if (i < 0) continue;
            uint32_t& f = FlagsOf(i);
            f &= ~(GRID_WORK_HIDDEN | kDrop);
            if (KindOf(i) != GRID_WORK_ITEM) continue;
            anyQst = true;
            if (layout && g->GetValue(r, 3) == "1")
                f |= GRID_WORK_HIDDEN;
            else
                visible = true;
            if (!content) continue;
            // An unlabelled row without answers is dropped quietly, such as the empty one left
            // after the last Enter. With answers it is refused, because dropping it would lose the
            // data.
            if (!DocLabel(i).empty()) {
                labelled = true;
            } else if (f & GRID_WORK_ANSWERED) {
                Warn(this, Format("Question with data in row %d has lost its label. Either add a "
                                  "label or delete the row including its data.",
                                  r));
                return false;
            } else {
                f |= kDrop;
            }
        }
        // Applies to a final store alone, so a wizard page can be left with Back before it has a
        // labelled row.
        if (content && final && !labelled) {
            Warn(this, kNoRowsText);
            return false;
        }
        if (layout && anyQst && !visible) {
            Warn(this,
                 "All of the question rows are marked hidden.  At least one must be visible.");
            return false;
        }
        Rebuild();
    }
    // The randomize setting reaches the tile here, after the rows have passed, and under the same
    // conditions that let the user change the box.
    if (Has(GRID_ITEM_OPTIONS) && (sh_->Flags() & CQGrid::kWeb) && tile_ && tile_->grid)
        Grid_TileSetOptFlagC(tile_, IsItemChecked(kRandom) == 1 ? 1 : 0);
    return true;
}

// ==== Columns ====

CQGrid_Cols::CQGrid_Cols() : CQGrid_Axis(kColAxis) {
    On(pui::Notify::SelChange, kScStyle, [this] {
        if (filling_ || !tile_) return;
        const int style = int(Dlg_GetComboSelData(&Item(kScStyle)));
        if (style > 0) Grid_TileSetScLabelStyle(tile_, style);
    });
    // The handlers each hold a copy of this lambda, so it may go out of scope with the
    // constructor.
    auto style = [this](int mode) {
        StyleButton(mode, Grid_TileScLabelStyle, Grid_TileSetScLabelStyle);
    };
    On(pui::Notify::Clicked, kScStyleCpy, [style] { style(5); });
    On(pui::Notify::Clicked, kScStyleIns, [style] { style(1); });
    On(pui::Notify::Clicked, kScStyleMod, [style] { style(2); });
    On(pui::Notify::SelChange, kScaleList, [this] {
        if (!filling_) ScaleChosen();
    });
    On(pui::Notify::Clicked, kScaleCpy, [this] { ScaleButton(5); });
    On(pui::Notify::Clicked, kScaleIns, [this] { ScaleButton(1); });
    On(pui::Notify::Clicked, kScaleMod, [this] { ScaleButton(2); });
}

bool CQGrid_Cols::OnInitDialog() {
    for (int id : {kScaleCpy, kScStyleCpy})
        Item(id).SetImage(GDIx_iconCamera());
    for (int id : {kScaleIns, kScStyleIns})
        Item(id).SetImage(GDIx_iconInsH());
    for (int id : {kScaleMod, kScStyleMod})
        Item(id).SetImage(GDIx_iconModH());
    // The expanded edit takes the place of the scale area: they are never
    // shown together.
    const pui::Rect scale = Item(kScaleLabel).GetRect();
    const pui::Rect peek = Item(kPeek).GetRect();
    const pui::Rect title = Item(kEditTitle).GetRect();
    const pui::Rect edit = Item(kEdit).GetRect();
    const int top = scale.top;
    Item(kEditTitle).Move({scale.left, top, peek.right, top + title.Height()});
    const int below = top + title.Height() + 2;
    // Spans the width from the scale label to the right edge of the description. It keeps its own
    // height, or is stretched down to the bottom of the description when that lies lower.
    Item(kEdit).Move({scale.left, below, peek.right, std::max(below + edit.Height(), peek.bottom)});
    for (int id : {kColHdgLabel, kHdgStyle, kHdgStyleCpy, kHdgStyleIns, kHdgStyleMod, kSortButton})
        ShowItem(id, false);
    return CQGrid_Axis::OnInitDialog();
}

void CQGrid_Cols::ShowExtra() {
    FillScaleList();
    FillStyle(kScStyle, Grid_TileScLabelStyle, Grid_TileSetScLabelStyle);
    for (int id : {kScStyle, kScStyleCpy, kScStyleIns, kScStyleMod})
        EnableItem(id, Has(GRID_ITEM_COL_STYLES));
    for (int id : {kColHdgLabel, kHdgStyle, kHdgStyleCpy, kHdgStyleIns, kHdgStyleMod})
        ShowItem(id, false);
}

// The scale number goes in as item data, which the other methods use to tell scales apart.
// Refilling loses the selection; ShowCellExtra sets it again.
void CQGrid_Cols::FillScaleList() {
    const bool was = filling_;
    filling_ = true;
    pui::Control& c = Item(kScaleList);
    c.ResetContent();
    const SCALE_LIST* l = Scales();
    for (int n = 1; l && n <= l->count; ++n) {
        char head[16];
        std::snprintf(head, sizeof head, "S%d: ", n);
        c.AddString(head + ScaleName(n), n);
    }
    filling_ = was;
}

// Null unless the current entry is a scale column. The pointer leads into the array, so it must
// not be kept across a delete or a Rebuild, which move the entries.
GRID_EDIT_COL* CQGrid_Cols::CurCol() const {
    return cur_ >= 0 && cur_ < Count() && KindOf(cur_) == GRID_WORK_ITEM ? &work_->cols[cur_]
                                                                         : nullptr;
}

void CQGrid_Cols::ShowCellExtra() {
    GRID_EDIT_COL* c = CurCol();
    const bool area = curCol_ == 3 && cur_ >= 0;
    for (int id : {kScaleLabel, kScaleList, kScaleCpy, kScaleIns, kScaleMod, kPeek})
        ShowItem(id, area);
    if (!area) return;
    const bool scales = Has(QST_ITEM_GRID_COLS) && c;
    const SCALE_LIST* l = Scales();
    // Scales numbered up to this are built in: a column can use them, but they can be neither
    // copied nor modified here.
    const int builtIn = l ? l->fixed : 0;
    const SCALE_RCD* s = c ? qsheet::ScaleRcd(c->scale) : nullptr;
    EnableItem(kScaleList, scales);
    EnableItem(kScaleIns, scales);
    EnableItem(kScaleCpy, scales && s && c->scale > builtIn);
    EnableItem(kScaleMod, scales && s && c->scale > builtIn && !(s->flags & qsheet::kScNoMod));
    const bool was = filling_;
    filling_ = true;
    pui::Control& list = Item(kScaleList);
    list.SetCurSel(-1);
    // Compares scale numbers, not positions. A column without a known scale leaves the combo with
    // no selection.
    for (int i = 0; s && i < list.GetCount(); ++i)
        if (list.GetItemData(i) == c->scale) list.SetCurSel(i);
    filling_ = was;
    if (s)
        Scale_SetDescriptionText(s, &Item(kPeek), sh_->CurLang(), kScDescriptionLines);
    else
        SetItemText(kPeek, "");
}

void CQGrid_Cols::ShowScale() {
    GRID_EDIT_COL* c = CurCol();
    pui::GridCtl* g = List();
    if (!c || !g || curRow_ < 1) return;
    updating_ = true;
    g->SetValue(curRow_, 3, c->scale > 0 ? ScaleName(c->scale) : "<select a scale>");
    updating_ = false;
    DOCUMENT* doc = WorkDoc();
    if (doc && tile_ && tile_->grid) {
        // The column is fitted to its new scale at once, not just at the store. Errors raised
        // while fitting are dropped back to this depth.
        const int depth = Depth();
        Grid_ColFitToScale(tile_, c, Scales(), doc, 1);
        scaleutil::DropErrors(depth);
    }
    ShowCellExtra();
}

void CQGrid_Cols::ScaleChosen() {
    GRID_EDIT_COL* c = CurCol();
    if (!c) return;
    const int n = int(Dlg_GetComboSelData(&Item(kScaleList)));
    if (n <= 0) return;
    // A column without an area of its own takes the kind the scale needs.
    c->scale = int16_t(n);
    c->flags |= kScaleSet;
    ShowScale();
}

// Mode 1 makes a scale, 2 modifies and 5 copies; the last two need a scale to start from. A
// modified scale keeps its number, so the column is set for the other two only, but ShowScale
// follows in each case because the name may have changed.
void CQGrid_Cols::ScaleButton(int mode) {
    GRID_EDIT_COL* c = CurCol();
    if (!c || !Has(QST_ITEM_GRID_COLS)) return;
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_SCALE, this)) return;
    if (mode != 1 && c->scale <= 0) return;
    const int n = Scale_RunEditDlg(this, mode, mode == 1 ? 0 : c->scale, nullptr, WorkDoc());
    // Refilled whatever the editor returned, and before ShowScale, which selects the column's
    // scale in the new list.
    FillScaleList();
    if (mode != 2 && n > 0) {
        c->scale = int16_t(n);
        c->flags |= kScaleSet;
    }
    ShowScale();
}

// The first pass reads the Hide boxes and refuses neighbouring headings. The second decides
// whether a scale column is kept, refused or dropped. Rebuild comes after all the checks, so a
// refusal leaves the order and number of columns unchanged.
bool CQGrid_Cols::StoreEntries(bool final) {
    pui::GridCtl* g = List();
    const bool content = Has(QST_ITEM_GRID_COLS), layout = Has(QST_ITEM_COL_LAYOUT);
    bool visible = false, anyScaleCol = false, withScale = false;
    int prevKind = -1;
    for (int r = 1; r <= g->GetRowCount(); ++r) {
        const int i = IndexAt(r);
        if (i < 0) continue;
        uint32_t& f = FlagsOf(i);
        f &= ~kDrop;
        const int kind = KindOf(i);
        if (kind == GRID_WORK_ITEM && layout) {
            anyScaleCol = true;
            if (g->GetValue(r, 4) == "1") {
                f |= GRID_WORK_HIDDEN;
            } else {
                f &= ~GRID_WORK_HIDDEN;
                visible = true;
            }
        }
        // Any other kind of column between two headings is enough to part them, because prevKind
        // follows every entry listed.
        if (kind == GRID_WORK_HEADING && prevKind == GRID_WORK_HEADING && layout) {
            Warn(this, Format("Heading in column %d follows another, but only one column heading "
                              "level is allowed. Either insert some scaled rows after heading %d "
                              "or combine the headings.",
                              r, r - 1));
            return false;
        }
        prevKind = kind;
    }
    if (content)
        for (int r = 1; r <= g->GetRowCount(); ++r) {
            const int i = IndexAt(r);
            if (i < 0 || KindOf(i) != GRID_WORK_ITEM) continue;
            GRID_EDIT_COL& c = work_->cols[i];
            // The order of the cases matters. A complete column is kept; one with answers or a
            // label but no scale is refused with advice to suit; what is left has neither and is
            // dropped as an empty column.
            if (c.scale > 0 && (c.flags & kScaleSet)) {
                withScale = true;
            } else if (c.flags & GRID_WORK_ANSWERED) {
                Warn(this, Format("Scaled column %d with data has lost its scale. Either add a "
                                  "scale or delete the column including its data.",
                                  r));
                return false;
            } else if (!DocLabel(i).empty()) {
                Warn(this, Format("Labeled column %d has no scale yet. Either add a scale, switch "
                                  "to heading or delete it.",
                                  r));
                return false;
            } else {
                c.flags |= kDrop;
            }
        }
    // An empty list of scales is accepted until the final store, as with the labels on the Rows
    // page.
    if (content && final && !withScale) {
        Warn(this, kNoColsText);
        return false;
    }
    if (layout && anyScaleCol && !visible) {
        Warn(this, "All of the scaled columns are marked hidden.  At least one must be visible.");
        return false;
    }
    if (content || layout) {
        Rebuild();
        DOCUMENT* doc = WorkDoc();
        if (layout && doc && tile_ && tile_->grid) {
            const int depth = Depth();
            // Runs after Rebuild, so the index covers just the kept columns, in their final order.
            // Columns without a scale have nothing to be fitted to.
            for (int i = 0; i < Count(); ++i)
                if (KindOf(i) == GRID_WORK_ITEM && work_->cols[i].scale > 0)
                    Grid_ColFitToScale(tile_, &work_->cols[i], Scales(), doc, 0);
            scaleutil::DropErrors(depth);
        }
    }
    return true;
}
