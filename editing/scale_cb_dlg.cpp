// The check-box scale dialog: the box labels in a grid over the box editing
// list, headings, legends, values and the answer options.
#include "appstate/appglob.h"
#include "app/textpal.h"
#include "editing/scale_dlg.h"
#include "editing/scale_util.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_edit.h"
#include "resources/gdix_icons.h"

#include <cstdio>
#include <cstring>

using namespace scaleutil;

namespace {

// The entry column is hidden and holds the index of the row's entry in the box editing list. Rows
// can therefore be inserted and removed without moving entries; only Store puts the entries in row
// order.
enum : int { kColLabel = 1, kColHdg = 2, kColLgd = 3, kColVal = 4, kColEntry = 5, kCols = 5 };
constexpr int kLabelMax = 200;
// These codes are kept in the list's flags one bit up, under kBoxOrderMask, so descending, code 2,
// is stored as 4.
constexpr int kOrderUnordered = 0, kOrderAscending = 1, kOrderDescending = 2, kOrderOwn = 3;

} // namespace

CScDlg_CB::CScDlg_CB(CScEditor* editor, pui::Wnd* parent)
    : CScDlg_Labels(1185, SC_CHECKBOX, 195, editor, parent) {
    const struct {
        int id;
        int order;
    } kOrders[] = {{kUnordered, kOrderUnordered},
                   {kAscending, kOrderAscending},
                   {kDescending, kOrderDescending},
                   {kOwnValues, kOrderOwn}};
    for (const auto& o : kOrders) {
        // Copied to a local so that the handler captures the value and not the loop's reference,
        // which is gone by the time of a click.
        const int order = o.order;
        On(pui::Notify::Clicked, o.id, [this, order] {
            if (filling_ || !ed_->Boxes()) return;
            BOX_EDIT_LIST* l = ed_->Boxes();
            l->flags = uint16_t((l->flags & ~kBoxOrderMask) | (order << 1));
            RefreshOptions();
        });
    }
    auto toggle = [this](int id, uint16_t bit) {
        On(pui::Notify::Clicked, id, [this, id, bit] {
            if (filling_ || !ed_->Boxes()) return;
            BOX_EDIT_LIST* l = ed_->Boxes();
            // The automatic-legends box is the list's no-legends bit.
            const bool on = IsItemChecked(id) != 0;
            l->flags = on ? uint16_t(l->flags | bit) : uint16_t(l->flags & ~bit);
            RefreshOptions();
        });
    };
    toggle(kOther, kBoxOther);
    toggle(kAutoLegends, kBoxEditNoLegends);
    toggle(kFirstBest, kBoxFirstBest);
    // Single and Multiple are two faces of one flag, so each handler sets or clears it and lets
    // RefreshOptions redraw both buttons.
    On(pui::Notify::Clicked, kSingle, [this] {
        if (filling_ || !ed_->Boxes()) return;
        ed_->Boxes()->flags &= uint16_t(~kBoxMulti);
        RefreshOptions();
    });
    On(pui::Notify::Clicked, kMultiple, [this] {
        if (filling_ || !ed_->Boxes()) return;
        ed_->Boxes()->flags |= uint16_t(kBoxMulti);
        RefreshOptions();
    });
    On(pui::Notify::Clicked, kAdd, [this] { AddRow(RowCount() + 1); });
    // Inserts before the current row, or at the top when no row is current.
    On(pui::Notify::Clicked, kIns, [this] { AddRow(row_ ? row_ : 1); });
    On(pui::Notify::Clicked, kDel, [this] { DeleteRow(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        // Moves made by the dialog itself run with filling_ set and are ignored here; they call
        // SelectRow on their own.
        if (!filling_ && GridRow(lp) != row_) SelectRow(GridRow(lp));
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_CHANGED, [this](uintptr_t, intptr_t lp) {
        if (!filling_) CellStored(GridRow(lp), GridCol(lp));
        return intptr_t(0);
    });
}

int CScDlg_CB::Order() const {
    const BOX_EDIT_LIST* l = ed_->Boxes();
    return l ? int((l->flags & kBoxOrderMask) >> 1) : 0;
}

// Gives the list index of a row, or -1 when the row doesn't exist, has no entry number or the
// number is outside the list.
int CScDlg_CB::EntryOf(int row) const {
    if (!grid_.Grid() || row < 1 || row > RowCount()) return -1;
    const std::string v = grid_.Grid()->GetValue(row, kColEntry);
    if (v.empty()) return -1;
    const int i = std::atoi(v.c_str());
    return i >= 0 && i < kScMaxBoxes ? i : -1;
}

BOX_EDIT_ENTRY* CScDlg_CB::Entry(int row) const {
    const int i = EntryOf(row);
    BOX_EDIT_LIST* l = ed_->Boxes();
    // An entry is in use exactly while it has a label set; NewEntry and FreeEntry rely on the same
    // mark.
    if (i < 0 || !l || !l->entries[i].labels) return nullptr;
    return &l->entries[i];
}

namespace {
// A row is the empty row for typing a new box only while its label is empty
// in every language: a box labelled in another language is never dropped.
bool Unlabelled(const LANG_TEXT_SET* labels) {
    for (int slot : SlotsInUse())
        if (!PlainOf(Lang_GetText(labels, slot, 1), kLabelMax).empty()) return false;
    return true;
}
} // namespace

// Only the last row can be the empty one for typing. An unlabelled row further up is a box still
// missing its label, which Store reports.
bool CScDlg_CB::RowIsTrailing(int row) const {
    if (row != RowCount() || row < 1) return false;
    const BOX_EDIT_ENTRY* e = Entry(row);
    return !e || Unlabelled(e->labels);
}

int CScDlg_CB::BoxCountNoTrailing() const {
    const int n = RowCount();
    return n > 0 && RowIsTrailing(n) ? n - 1 : n;
}

namespace {

// A free entry of the list, set up empty; -1 when all 250 are taken.
int NewEntry(BOX_EDIT_LIST* l) {
    // Takes the first unused slot, not the one after the last. The count rises only to cover that
    // slot, so it is an upper bound with possible gaps below it, and loops over the list must test
    // each entry's labels.
    for (int i = 0; l && i < kScMaxBoxes; ++i)
        if (!l->entries[i].labels) {
            Scale_InitBoxEntry(&l->entries[i]);
            // The label set could not be made, so the slot still counts as free.
            if (!l->entries[i].labels) return -1;
            if (l->count <= i) l->count = int16_t(i + 1);
            return i;
        }
    return -1;
}

void FreeEntry(BOX_EDIT_LIST* l, int i) {
    if (!l || i < 0 || i >= kScMaxBoxes) return;
    Scale_FreeBoxEntry(&l->entries[i]);
    // Zeroing after the release clears the old label pointer, which marks the slot as free and
    // keeps it from being released twice.
    std::memset(static_cast<void*>(&l->entries[i]), 0, sizeof l->entries[i]);
}

} // namespace

void CScDlg_CB::InitKind() {
    BOX_EDIT_LIST* l = ed_->Boxes();
    if (!l) return;

    // The order is taken from the list on the first visit only. Later visits reuse the one
    // ReadGridOrder saved, which can differ from the entries' places when Store found a problem
    // and left them unsorted.
    if (!ed_->boxOrderSet) {
        ed_->boxOrder.clear();
        for (int i = 0; i < l->count; ++i)
            if (l->entries[i].labels) ed_->boxOrder.push_back(i);
        ed_->boxOrderSet = true;
    }
    AttachGrid({{"Label", 0, GRID_KIND_EDIT},
                {"Hdg", 1, GRID_KIND_CHECK},
                {"Lgd", 1, GRID_KIND_EDIT},
                {"Val", 2, GRID_KIND_EDIT},
                {"", 0, GRID_KIND_STATIC}});
    pui::GridCtl& g = *grid_.Grid();
    g.HideCol(kColEntry, true);
    // An empty row left at the end by an earlier visit is made again below.
    while (!ed_->boxOrder.empty()) {
        const int i = ed_->boxOrder.back();
        const BOX_EDIT_ENTRY& e = l->entries[i];
        // Stops at the last row labelled in any language, so empty rows in the middle stay for the
        // user to deal with.
        if (e.labels && !Unlabelled(e.labels)) break;
        FreeEntry(l, i);
        ed_->boxOrder.pop_back();
    }
    g.BeginUpdate();
    g.SetRowCount(int(ed_->boxOrder.size()));
    for (int r = 1; r <= int(ed_->boxOrder.size()); ++r) {
        // The entry number has to be in place before FillRow, which finds the entry through it.
        g.SetValue(r, kColEntry, std::to_string(ed_->boxOrder[size_t(r - 1)]));
        FillRow(r);
    }
    g.EndUpdate();
    // A fresh empty row is added for typing unless the list is full.
    if (RowCount() < kScMaxBoxes) {
        const int i = NewEntry(l);
        if (i >= 0) {
            g.InsertRows(RowCount() + 1, 1);
            g.SetValue(RowCount(), kColEntry, std::to_string(i));
            FillRow(RowCount());
        }
    }
    SetWidths();
    Item(kAdd).SetImage(GDIx_iconAdd());
    Item(kIns).SetImage(GDIx_iconInsV());
    Item(kDel).SetImage(GDIx_iconDelV());
    CheckItem(kScHasNaBox, Scale_HasNa(sc_) ? 1 : 0);
    RefreshOptions();
    if (RowCount() > 0) {
        // The cursor goes to the empty row at the end, ready for typing; with all 250 boxes
        // labelled there is none, and it goes to the first row.
        const int r = RowCount() < kScMaxBoxes || RowIsTrailing(RowCount()) ? RowCount() : 1;
        g.SetCurrentCell(r, kColLabel);
        SelectRow(r);
    } else {
        SelectRow(0);
    }
}

void CScDlg_CB::SetWidths() {
    static const uint16_t kPct[kCols] = {70, 10, 10, 10, 0};
    grid_.SetColWidthsPct(kPct, kCols);
    // Hidden again after the widths are set, as the entry numbers are not for the user.
    grid_.Grid()->HideCol(kColEntry, true);
}

void CScDlg_CB::RefreshOptions() {
    BOX_EDIT_LIST* l = ed_->Boxes();
    if (!l) return;
    const bool was = filling_;
    filling_ = true;
    const int order = Order();
    CheckItem(kUnordered, order == kOrderUnordered);
    CheckItem(kAscending, order == kOrderAscending);
    CheckItem(kDescending, order == kOrderDescending);
    CheckItem(kOwnValues, order == kOrderOwn);
    // With automatic ascending or descending values the single, multiple and Other choices are
    // shown disabled and unticked. Their flags stay untouched until Store clears them, so
    // switching back to another order brings the choices back.
    const bool free = order == kOrderUnordered || order == kOrderOwn;
    for (int id : {kSingle, kMultiple, kOther})
        EnableItem(id, free);
    CheckItem(kSingle, free && !(l->flags & kBoxMulti));
    CheckItem(kMultiple, free && (l->flags & kBoxMulti));
    CheckItem(kOther, free && (l->flags & kBoxOther));
    const bool ranked = order == kOrderAscending || order == kOrderDescending;
    EnableItem(kFirstBest, ranked);
    CheckItem(kFirstBest, ranked && (l->flags & kBoxFirstBest));
    CheckItem(kAutoLegends, (l->flags & kBoxEditNoLegends) ? 1 : 0);
    filling_ = was;
    // Legends and values in the rows depend on these options, so the rows are redrawn as well.
    RefreshAll();
}

void CScDlg_CB::FillRow(int row) {
    RefreshRowCells(row);
}

// The cells a user may type into are read back into the entry before the
// row is drawn again, so that an option switched on and off keeps them.
void CScDlg_CB::RefreshRowCells(int row) {
    // Draws one row from its entry: text, what may be typed and the shading of locked cells.
    // Anything typed in the legend and value cells is overwritten, so RefreshAll saves it first.
    BOX_EDIT_ENTRY* e = Entry(row);
    pui::GridCtl* g = grid_.Grid();
    if (!e || !g) return;
    const bool was = filling_;
    filling_ = true;
    const int saved = grid_.UnlockReadOnly();
    using K = pui::GridCtl::CellKind;
    const int slot = ed_->CurLang();
    const std::string label = PlainOf(Lang_GetText(e->labels, slot, 1), kLabelMax);
    const bool heading = (e->flags & kBoxEntryNoAnswer) != 0;
    const bool trailing = RowIsTrailing(row);
    const bool breaks = Lang_TextHasBreaks(Lang_ProjectTable(), e->labels) != 0;
    g->SetValue(row, kColLabel, OneLine(label));
    // The cell shows the label on one line, so a label with line breaks is locked here; typing
    // over it would lose the breaks.
    g->SetCellKind(row, kColLabel, breaks ? K::ReadOnly : K::Edit);
    const bool shaded = breaks || (row == row_ && PaletteOnExtEdit());
    if (shaded)
        g->SetCellColours(row, kColLabel, 0, FaceColour());
    else
        g->ClearCellColours(row, kColLabel);
    g->SetValue(row, kColHdg, heading ? "1" : "0");

    const BOX_EDIT_LIST* l = ed_->Boxes();
    // Despite the flag's name, a set bit means that legends are generated and the user's own are
    // not used.
    const bool autoLegends = (l->flags & kBoxEditNoLegends) != 0;
    std::string legend;
    if (autoLegends) {
        if (!heading && !trailing) {
            // Two characters and a terminator, made from the row number.
            char num[3] = {};
            Scale_MakeNumLegend(num, row, 1);
            legend = num;
        }
    } else if (!heading) {
        // The stored legend is two bytes with no room for a terminator, hence the bounded length.
        legend.assign(e->legend, strnlen(e->legend, 2));
    }
    g->SetValue(row, kColLgd, legend);
    const bool lgdEdit = !autoLegends && !heading;
    g->SetCellKind(row, kColLgd, lgdEdit ? K::Edit : K::ReadOnly);
    if (lgdEdit)
        g->ClearCellColours(row, kColLgd);
    else
        g->SetCellColours(row, kColLgd, 0, FaceColour());

    const int order = Order();
    std::string value;
    const bool valEdit = order == kOrderOwn && !heading;
    // Only own values are read from the entry; the automatic ones are worked out from the row and
    // never stored. In ascending order row 3 shows 3.0, and of four boxes in descending order row
    // 1 shows 4.0 and row 4 shows 4 - 4 + 1 = 1.0. The empty last row is neither numbered nor
    // counted.
    if (valEdit) {
        if (!Scale_IsNoValue(e->value)) value = Fmt1(e->value);
    } else if (!trailing && order == kOrderAscending) {
        value = std::to_string(row) + ".0";
    } else if (!trailing && order == kOrderDescending) {
        value = std::to_string(BoxCountNoTrailing() - row + 1) + ".0";
    }
    g->SetValue(row, kColVal, value);
    g->SetCellKind(row, kColVal, valEdit ? K::Edit : K::ReadOnly);
    if (valEdit)
        g->ClearCellColours(row, kColVal);
    else
        g->SetCellColours(row, kColVal, 0, FaceColour());
    grid_.RestoreReadOnly(saved);
    filling_ = was;
}

void CScDlg_CB::RefreshAll() {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    // Typed legends and values go into their entries first.
    const BOX_EDIT_LIST* l = ed_->Boxes();
    for (int r = 1; l && r <= RowCount(); ++r) {
        BOX_EDIT_ENTRY* e = Entry(r);
        if (!e || (e->flags & kBoxEntryNoAnswer)) continue;
        // The cell kind still reflects the options of the last drawing. Edit means the text was
        // the user's, while a read-only cell may hold a generated number that must not get into
        // the entry.
        if (g->GetCellKind(r, kColLgd) == pui::GridCtl::CellKind::Edit) {
            const std::string lg = Trim(grid_.GetCellText(r, kColLgd));
            e->legend[0] = lg.size() > 0 ? lg[0] : 0;
            e->legend[1] = lg.size() > 1 ? lg[1] : 0;
        }
        if (g->GetCellKind(r, kColVal) == pui::GridCtl::CellKind::Edit) {
            const std::string v = Trim(grid_.GetCellText(r, kColVal));
            double d = 0;
            if (v.empty())
                e->value = Scale_NoValue();
            else if (ReadDecimal(v, &d))
                e->value = float(d);
        }
    }
    g->BeginUpdate();
    for (int r = 1; r <= RowCount(); ++r)
        RefreshRowCells(r);
    g->EndUpdate();
    // The last remaining row can't be deleted; DeleteRow checks this too.
    EnableItem(kDel, RowCount() > 1);
}

// Handles labels and headings at once because they change other cells. Typed legends and values
// stay in the grid until RefreshAll or Store collects them.
void CScDlg_CB::CellStored(int row, int col) {
    BOX_EDIT_ENTRY* e = Entry(row);
    if (!e) return;
    if (col == kColLabel) {
        LabelCellStored(row);
        // The trailing row's legend and values follow whether it has a label.
        if (row == RowCount()) RefreshAll();
    } else if (col == kColHdg) {
        const bool on = grid_.Grid()->GetValue(row, kColHdg) == "1";
        e->flags =
            on ? uint16_t(e->flags | kBoxEntryNoAnswer) : uint16_t(e->flags & ~kBoxEntryNoAnswer);
        RefreshAll();
    }
}

LANG_TEXT_SET* CScDlg_CB::LabelOf(int row) const {
    const BOX_EDIT_ENTRY* e = Entry(row);
    return e ? e->labels : nullptr;
}

std::vector<LANG_TEXT_SET*> CScDlg_CB::AllLabels() const {
    std::vector<LANG_TEXT_SET*> out;
    const BOX_EDIT_LIST* l = ed_->Boxes();
    // Walks the list and not the grid, so the result is in slot order and takes in the empty row's
    // label set.
    for (int i = 0; l && i < l->count; ++i) {
        LANG_TEXT_SET* set = l->entries[i].labels; // a packed field: copied first
        if (set) out.push_back(set);
    }
    return out;
}

const char* CScDlg_CB::CaptionFormat(bool palette) const {
    return palette ? "Edit label for checkbox %d:" : "Extended edit for label of checkbox %d:";
}

void CScDlg_CB::LineEndAtLastRow() {
    // A full list is left alone quietly here, where AddRow itself would show its warning.
    if (RowCount() < kScMaxBoxes) AddRow(RowCount() + 1);
}

void CScDlg_CB::EnterKey() {
    // Moves down while there is a row below. On the last row, or with none current, it adds a row
    // instead.
    if (row_ && row_ < RowCount()) {
        grid_.Grid()->SetCurrentCell(row_ + 1, kColLabel);
        return;
    }
    if (RowCount() < kScMaxBoxes) AddRow(RowCount() + 1);
}

void CScDlg_CB::AddRow(int p) {
    BOX_EDIT_LIST* l = ed_->Boxes();
    pui::GridCtl* g = grid_.Grid();
    if (!l || !g) return;
    const int rows = RowCount();
    // A full list is refused only when its last row is labelled; otherwise that empty row can be
    // given up for the new one.
    if (rows >= kScMaxBoxes && !RowIsTrailing(rows)) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "There are already %d checkboxes defined, so no more can be added.",
                      kScMaxBoxes);
        pui::MessageBox(this, text, "Scale", pui::kMbOk | pui::kMbIconWarning);
        pui::Beep();
        return;
    }
    // The extended edit belongs to the current row, so its text is stored before any row numbers
    // shift.
    StoreExtEdit();
    const bool was = filling_;
    filling_ = true;
    int entry;
    if (rows >= kScMaxBoxes) {
        // The empty last row makes room: its entry serves the new row.
        entry = EntryOf(rows);
        // The entry number was read just before, since it goes with the row.
        g->RemoveRows(rows, 1);
        if (row_ == rows) row_ = 0;
        Scale_FreeBoxEntry(&l->entries[entry]);
        Scale_InitBoxEntry(&l->entries[entry]);
    } else {
        entry = NewEntry(l);
    }
    if (entry < 0) {
        filling_ = was;
        return;
    }
    if (p < 1) p = 1;
    // Clamped against the present row count, which may have dropped by one above: a request for
    // row 251 on a full list becomes row 250.
    if (p > RowCount() + 1) p = RowCount() + 1;
    // Keeps row_ on the same box when the new row goes in above it.
    if (row_ >= p) ++row_;
    g->InsertRows(p, 1);
    const int saved = grid_.UnlockReadOnly();
    g->SetValue(p, kColEntry, std::to_string(entry));
    grid_.RestoreReadOnly(saved);
    FillRow(p);
    g->SetCurrentCell(p, kColLabel);
    filling_ = was;
    SelectRow(p);
    // Automatic legends and values below the new row have all moved by one and need redrawing.
    RefreshAll();
    SetWidths();
}

void CScDlg_CB::DeleteRow() {
    pui::GridCtl* g = grid_.Grid();
    if (!g || !row_ || RowCount() <= 1) return;
    const int row = row_;
    // Read before the row is removed, because the row holds the only link to its entry.
    const int entry = EntryOf(row);
    const bool was = filling_;
    filling_ = true;
    g->RemoveRows(row, 1);
    FreeEntry(ed_->Boxes(), entry);
    // No row is current between the removal and SelectRow, so the old number can't be taken for
    // the box that moved up into its place.
    row_ = 0;
    // The row that moved up becomes current, or the new last one: deleting row 5 of 5 selects row
    // 4.
    const int next = row <= RowCount() ? row : RowCount();
    g->SetCurrentCell(next, kColLabel);
    filling_ = was;
    SelectRow(next);
    RefreshAll();
}

void CScDlg_CB::ReadGridOrder() {
    ed_->boxOrder.clear();
    for (int r = 1; r <= RowCount(); ++r)
        if (EntryOf(r) >= 0) ed_->boxOrder.push_back(EntryOf(r));
    ed_->boxOrderSet = true;
}

// Checks the rows and writes legends and values into the entries. When all is well it also packs
// the list into grid order. A strict call refuses at the first problem with a message; a lenient
// one keeps what was typed and returns true, but leaves the list unpacked while a problem exists.
bool CScDlg_CB::Store(bool strict) {
    BOX_EDIT_LIST* l = ed_->Boxes();
    pui::GridCtl* g = grid_.Grid();
    if (!l || !g) return false;
    StoreExtEdit();
    if (!ed_->CheckName(this, strict)) return false;
    ReadGridOrder();
    const int order = Order();
    // The flags that automatic values don't allow are dropped here and not on the click, so a user
    // who changes the order and back loses nothing before storing.
    if (order == kOrderAscending || order == kOrderDescending)
        l->flags &= uint16_t(~(kBoxOther | kBoxMulti));
    if (order == kOrderUnordered) l->flags &= uint16_t(~kBoxFirstBest);
    const bool autoLegends = (l->flags & kBoxEditNoLegends) != 0;
    std::string problem;
    bool blanks = false, anyLabel = false, trailing = false;
    const int rows = RowCount();
    char text[240];
    for (int r = 1; r <= rows; ++r) {
        BOX_EDIT_ENTRY* e = Entry(r);
        if (!e) continue;
        // Read up to 1000 characters, well past the limit of 200, because a text cut at the limit
        // could never be found too long.
        const std::string label = PlainOf(Lang_GetText(e->labels, ed_->CurLang(), 1), 1000);
        const bool heading = (e->flags & kBoxEntryNoAnswer) != 0;
        std::string found;
        if (label.empty()) {
            // The last row is excused only when it is empty in every language; one labelled just
            // in another language is reported like any other.
            if (r == rows && Unlabelled(e->labels)) {
                trailing = true;
                e->legend[0] = e->legend[1] = 0;
                e->value = Scale_NoValue();
                continue;
            }
            std::snprintf(text, sizeof text,
                          "Row %d has no box label.  Please either delete row or supply a label.",
                          r);
            found = text;
        } else if (label.size() > size_t(kLabelMax)) {
            std::snprintf(text, sizeof text,
                          "Row %d has a box label over 200 characters long.  Please shorten it", r);
            found = text;
        } else if (strict && heading && (order == kOrderAscending || order == kOrderDescending)) {
            found = "Heading labels are not permitted with Automatic Ascending/Descending "
                    "values.  Either delete row or switch Automatic off.";
        }
        if (!label.empty()) anyLabel = true;
        if (label.find("____") != std::string::npos) blanks = true;
        if (found.empty()) {
            if (autoLegends || heading) {
                e->legend[0] = e->legend[1] = 0;
            } else {
                const std::string lg = Trim(grid_.GetCellText(r, kColLgd));
                if (strict && (lg.empty() || lg.size() > 2)) {
                    std::snprintf(text, sizeof text,
                                  "A 1 or 2 character legend is required for box %d.", r);
                    found = text;
                }
                // The first two characters are stored even when the legend was refused, so a
                // lenient store keeps as much as fits.
                e->legend[0] = lg.size() > 0 ? lg[0] : 0;
                e->legend[1] = lg.size() > 1 ? lg[1] : 0;
            }
        }
        if (found.empty()) {
            if (order != kOrderOwn || heading) {
                // Automatic values are never written to the entries, and headings carry none.
                e->value = Scale_NoValue();
            } else {
                const std::string v = Trim(grid_.GetCellText(r, kColVal));
                double d = 0;
                if (v.empty()) {
                    e->value = Scale_NoValue();
                } else if (ReadDecimal(v, &d)) {
                    e->value = float(d);
                } else if (strict) {
                    std::snprintf(text, sizeof text,
                                  "The value for box %d must be a number to use in means and "
                                  "other box value statistics, or left blank be be ignored in "
                                  "means.",
                                  r);
                    found = text;
                }
            }
        }
        // The first problem found is the one reported. A lenient pass still goes on through the
        // remaining rows to store them.
        if (!found.empty() && problem.empty()) problem = found;
        if (strict && !problem.empty()) break;
    }
    // A label with a run of four underscores looks like a blank to fill in, so the user is asked
    // about it; a refusal stops the store with the dialog still open.
    if (strict && problem.empty() && blanks) {
        if (!AskBlanks("You would need to enable the scale's Other box to collect answers."))
            return false;
    }
    if (strict && problem.empty() && !anyLabel) problem = "Scale has no checkboxes for answers.";
    if (problem.empty()) {
        // The entries go into grid order; the empty last row is no box.
        std::vector<int> order = ed_->boxOrder;
        if (trailing && !order.empty()) order.pop_back();
        // Holds plain byte copies while the list is rearranged. The label pointers in it belong to
        // the list again afterwards, so nothing may be freed through this buffer.
        static BOX_EDIT_ENTRY kept[kScMaxBoxes];
        std::vector<bool> shown(kScMaxBoxes, false);
        for (int i : order)
            shown[size_t(i)] = true;
        // Entries no longer in the order are released before the list is zeroed, which would
        // otherwise lose their label sets.
        for (int i = 0; i < kScMaxBoxes; ++i)
            if (!shown[size_t(i)] && l->entries[i].labels) FreeEntry(l, i);
        // Copied out in full and then back, because moving in place would overwrite entries still
        // needed: with the order 2, 0, 1 slot 0 would be replaced before it was moved to slot 1.
        for (size_t k = 0; k < order.size(); ++k)
            std::memcpy(static_cast<void*>(&kept[k]), &l->entries[order[k]], sizeof kept[k]);
        std::memset(static_cast<void*>(l->entries), 0, sizeof l->entries);
        for (size_t k = 0; k < order.size(); ++k)
            std::memcpy(static_cast<void*>(&l->entries[k]), &kept[k], sizeof kept[k]);
        l->count = int16_t(order.size());
        ed_->boxOrderSet = false;
        // The grid shows the entries at their new places.
        const int saved = grid_.UnlockReadOnly();
        // After the packing row r holds entry r - 1, so the hidden numbers are written anew; the
        // old ones would point at the wrong boxes.
        int k = 0;
        for (int r = 1; r <= rows; ++r)
            if (!(trailing && r == rows)) g->SetValue(r, kColEntry, std::to_string(k++));
        if (trailing) {
            g->RemoveRows(rows, 1);
            if (row_ == rows) row_ = 0;
        }
        grid_.RestoreReadOnly(saved);
        // Read again because the order saved at the start used the old indexes. It now runs 0, 1,
        // 2 and so on, and matches the packed list.
        ReadGridOrder();
        return true;
    }
    // The entries stay in their old slots here, and the order read at the start lets InitKind show
    // the rows as the user left them.
    if (!strict) return true;
    LoadExtEdit();
    Problem(problem);
    return false;
}
