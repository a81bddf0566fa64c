// The Contents page of Data Table figures (dialog 1365).
#include "report_dialogs/figpage_indiv.h"

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "questionnaire/qst_store.h"
#include "report/fig_tile.h"
#include "report/qgroup.h"
#include "report_dialogs/rptdlg_util.h"
#include "report_dialogs/stubitems.h"
#include "report_render/figdraw_datatbl.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

#include <cstdlib>
#include <string>

namespace {

using P = CFigDlg_For_Indiv;

constexpr int kRowLabelMax = 55;
constexpr int kColumnLineMax = 300;
constexpr int kProperties = 4; // the form properties after the form number
// Compared in SaveContents with the number of forms times the number of items shown.
constexpr long kLargeOutput = 10000;
constexpr const char* kTitle = "Data Table";
// The repeat count lies in the options from bit 13 up: a count of 3 is stored as 0x6000.
constexpr int kRepeatShift = 13;

const char* const kPropertyNames[] = {"Form Number", "Form Created By", "Form Creation Date",
                                      "Form Questionnaire", "Form Unique ID"};

// Number 0 is the form number and 1 to kProperties are the form properties; anything else gives a
// placeholder text.
const char* PropertyName(int n) {
    return n >= 0 && n <= kProperties ? kPropertyNames[n] : "???";
}

// The property number is kept in the item's flags from bit 2 up, so property 3 is stored as 12.
// ItemOfRow writes it with the same shift.
int Property(const FIG_ITEM& i) {
    return int((i.flags & FIGITEM_PROPERTY) >> 2);
}

int GroupCount() {
    const QGROUP_LIST* l = QGroup_ProjectList();
    return l ? l->count : 0;
}

// "Q%d: " and the question's report label, at most max characters in all.
std::string QstLine(int q, int max) {
    // The label gets the room the prefix leaves. For question 12 and a maximum of 55, "Q12: "
    // takes 5 characters and the label call gets 51, closing zero included, so the line ends at
    // 55.
    std::string s = RptDlg_Fmt("Q%d: ", q);
    std::string buf(size_t(max) + 1, '\0');
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
        Qst_CatRptLabelAnsi(r, buf.data(), max + 1 - int(s.size()));
    return s + buf.c_str();
}

std::string GroupLine(int g) {
    char label[kRowLabelMax + 1] = "";
    QGroup_GetLabel(QGroup_ProjectList(), g, label, int(sizeof label));
    return label;
}

std::string Trimmed(std::string t) {
    const size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

long Forms() {
    const int n = Ans_GetFormCount();
    return n > 0 ? n : 0;
}

// Always returns false, so a check can show its message and leave in one statement.
bool Refuse(pui::Wnd* page, const char* text) {
    pui::MessageBox(page, text, kTitle, pui::kMbOk | pui::kMbIconWarning);
    return false;
}

} // namespace

CFigDlg_For_Indiv::CFigDlg_For_Indiv() : CFigPage(kTemplateId) {
    On(pui::Notify::Clicked, kSelected, [this] { ModeClicked(false); });
    On(pui::Notify::Clicked, kFullControl, [this] { ModeClicked(true); });
    On(pui::Notify::Clicked, kEditItems, [this] { EditItemList(); });
    On(pui::Notify::Clicked, kShowAll, [this] { Dlg_SetGridShowColumn(grid_, 0); });
    On(pui::Notify::Clicked, kShowNone, [this] { Dlg_SetGridShowColumn(grid_, 1); });
    On(pui::Notify::Clicked, kAllForms, [this] { ChoiceClicked(0); });
    On(pui::Notify::Clicked, kRange, [this] { ChoiceClicked(1); });
    On(pui::Notify::Clicked, kFilter, [this] { ChoiceClicked(2); });
    On(pui::Notify::SelChange, kFilterCombo, [this] { FilterChosen(); });
    On(pui::Notify::Clicked, kFilterNew, [this] { RunFilter(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kFilterEdit, [this] { RunFilter(FORMSEL_DLG_EDIT); });
    // The copy button does nothing on this page.
}

uint32_t CFigDlg_For_Indiv::Options() const {
    return DataTbl_Options(Tile());
}

// Only the bits in mask change. Without a data table block on the tile the call does nothing.
void CFigDlg_For_Indiv::SetOptions(uint32_t mask, uint32_t bits) {
    TILE_REF* t = Tile();
    if (t && t->figDataTbl) t->figDataTbl->word72 = (t->figDataTbl->word72 & ~mask) | (bits & mask);
}

bool CFigDlg_For_Indiv::OnInitDialog() {
    // Both counts are taken once here, and the grid's row layout rests on them: FillGrid, RowOf
    // and ItemOfRow must all see the same values.
    nq_ = Qst_Count(Qst_ProjectStore());
    ng_ = GroupCount();
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    if (pui::GridCtl* g = grid_.Grid()) g->SetColCount(2);
    grid_.SetColumn(1, "Questions and Form Properties", 0, GRID_KIND_STATIC);
    grid_.SetColumn(2, "Show", 1, GRID_KIND_CHECK);
    SetWidths();
    FillGrid();
    FillSortCombos();
    GDIx_SetPickerIcons(*this, kFilterNew, kFilterEdit, kFilterCopy);
    // The column list is laid exactly over the grid; LoadItems shows one of the two at a time.
    Item(kColumnList).Move(Item(kGrid).GetRect());
    const TILE_REF* t = Tile();
    const int repeat = t && t->figDataTbl ? int((Options() & DTBL_REPEAT) >> kRepeatShift) : 0;
    SetItemText(kRepeat, std::to_string(repeat));
    return true;
}

void CFigDlg_For_Indiv::SetWidths() {
    static const uint16_t kPct[2] = {84, 16};
    grid_.SetColWidthsPct(kPct, 2);
}

void CFigDlg_For_Indiv::FillGrid() {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const int saved = grid_.UnlockReadOnly();
    g->BeginUpdate();
    // Row 1 is the form number, then come the questions, the groups and the four properties. With
    // 10 questions and 2 groups these are rows 2 to 11, 12 to 13 and 14 to 17, and 10 + 2 + 5
    // gives the 17.
    g->SetRowCount(nq_ + ng_ + 5);
    int row = 1;
    auto put = [&](const std::string& text, bool show) {
        g->SetValue(row, 1, text);
        g->SetValue(row, 2, show ? "1" : "0");
        ++row;
    };
    // The form number, questions and groups start out shown, the other form properties hidden.
    // These defaults stay when the figure has no items yet, see LoadItems.
    put(PropertyName(0), true);
    for (int q = 1; q <= nq_; ++q)
        put(QstLine(q, kRowLabelMax), true);
    for (int n = 1; n <= ng_; ++n)
        put(GroupLine(n), true);
    for (int p = 1; p <= kProperties; ++p)
        put(PropertyName(p), false);
    g->EndUpdate();
    grid_.RestoreReadOnly(saved);
}

// The item data is the sort key itself: a question number, a property as a negative number, or 0
// for no sort. LoadSort looks the key up and SaveContents stores it unchanged. Groups are not
// offered as keys.
void CFigDlg_For_Indiv::FillSortCombos() {
    for (int id : kSortCombo) {
        pui::Control& c = Item(id);
        c.ResetContent();
        c.AddString("<No Sort>", 0);
        for (int q = 1; q <= nq_; ++q)
            c.AddString(QstLine(q, kRowLabelMax), q);
        for (int p = 1; p <= kProperties; ++p)
            c.AddString(PropertyName(p), -p);
    }
}

// The inverse of ItemOfRow. With 10 questions, group 2 is in row 13. An item beyond the current
// counts, or of a kind the grid does not list, gives 0 for no row.
int CFigDlg_For_Indiv::RowOf(const FIG_ITEM& item) const {
    if (const int g = ItemRef_GroupNum(item.item)) return g <= ng_ ? nq_ + 1 + g : 0;
    if (item.item & ITEM_REF_KINDS) return 0;
    if (const int q = ItemRef_QstNum(item.item)) return q <= nq_ ? 1 + q : 0;
    const int p = Property(item);
    if (p == 0) return 1;
    return p <= kProperties ? nq_ + ng_ + 1 + p : 0;
}

void CFigDlg_For_Indiv::ItemOfRow(int row, FIG_ITEM* item) const {
    Fig_InitItem(item);
    // The item as Fig_InitItem leaves it stands for the form number; RowOf maps an item with no
    // reference and property 0 back to row 1.
    if (row == 1) return;
    if (row <= nq_ + 1) {
        item->item = ITEM_REF(row - 1);
    } else if (row <= nq_ + ng_ + 1) {
        item->item = ITEM_REF(ITEM_REF_QGROUP | (row - nq_ - 1));
    } else {
        // With 10 questions and 2 groups, row 14 gives 14 - 10 - 2 - 1 = 1, the first property
        // after the form number.
        const int p = row - nq_ - ng_ - 1;
        item->flags = (item->flags & ~FIGITEM_PROPERTY) | (uint32_t(p) << 2);
    }
}

void CFigDlg_For_Indiv::Load() {
    TILE_REF* t = Tile();
    if (!Fig() || !t || !t->figDataTbl) return;
    // The grid has its final width once the page is shown.
    SetWidths();
    LoadItems();
    LoadSort();
    int sel = 0;
    Fig_GetK12Choice(t, &sel, &start_, &end_);
    filter_ = int16_t(sel);
    // These copies are what SaveContents compares with to see whether the user changed the form
    // selection.
    loadedFilter_ = filter_;
    loadedStart_ = start_;
    loadedEnd_ = end_;
    // A form select goes before a range, and a range counts only when both its ends are positive;
    // everything else means all forms.
    choice_ = filter_ != 0 ? 2 : (start_ <= 0 || end_ <= 0) ? 0 : 1;
    ShowFormChoice();
}

// Shows the figure's item list in the form the mode asks for: as text lines under full control,
// else as ticks in the grid. It also swaps the two sets of controls, so it runs again after a mode
// change and after the item editor.
void CFigDlg_For_Indiv::LoadItems() {
    const FIGURE* f = Fig();
    if (!f) return;
    const bool full = Options() & DTBL_FULL_CONTROL;
    const FIG_ITEM_LIST* l = f->stubs;
    const int n = l ? l->count : 0;
    if (full) {
        std::string text;
        for (int k = 1; k <= n; ++k) {
            const FIG_ITEM& i = l->items[k - 1];
            std::string line;
            if (const int g = ItemRef_GroupNum(i.item)) {
                line = GroupLine(g);
            } else if (i.item & ITEM_REF_KINDS) {
                continue;
            } else if (const int q = ItemRef_QstNum(i.item)) {
                const std::string head = RptDlg_Fmt("%d: Q%d ", k, q);
                std::string buf(size_t(kColumnLineMax) + 1, '\0');
                if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
                    Qst_CatRptLabelAnsi(r, buf.data(), kColumnLineMax + 1 - int(head.size()));
                // The label was cut to the room left beside the head, so the line stays within
                // kColumnLineMax.
                line = head + buf.c_str();
            } else {
                line = RptDlg_Fmt("%d: ", k) + PropertyName(Property(i));
            }
            text += line + "\r\n";
        }
        SetItemText(kColumnList, text);
    } else if (n > 0) {
        // All ticks are cleared first, as with the Show None button, so that only the items in the
        // list end up ticked. An empty list never gets here and leaves the grid as it is.
        Dlg_SetGridShowColumn(grid_, 1);
        if (pui::GridCtl* g = grid_.Grid()) {
            const int saved = grid_.UnlockReadOnly();
            for (int k = 0; k < n; ++k)
                if (const int row = RowOf(l->items[k])) g->SetValue(row, 2, "1");
            grid_.RestoreReadOnly(saved);
        }
    }
    for (int id : {int(kGrid), int(kShowAll), int(kShowNone)})
        ShowItem(id, !full);
    for (int id :
         {int(kColumnList), int(kEditItems), int(kRepeatLabel), int(kRepeat), int(kRepeatAfter)})
        ShowItem(id, full);
    CheckItem(kSelected, full ? 0 : 1);
    CheckItem(kFullControl, full ? 1 : 0);
}

void CFigDlg_For_Indiv::LoadSort() {
    const TILE_REF* t = Tile();
    int combo = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        const int key = Fig_GetK12Value(t, slot);
        // Unused slots are skipped without using up a combo: keys in slots 1 and 3 appear in the
        // first and second combo.
        if (!key) continue;
        pui::Control& c = Item(kSortCombo[combo]);
        // A key that is no longer in the list leaves at as -1, so the combo shows no selection.
        int at = -1;
        for (int i = 0; i < c.GetCount(); ++i)
            if (c.GetItemData(i) == key) at = i;
        c.SetCurSel(at);
        const bool down = Fig_GetK12OptBit(t, slot) != 0;
        CheckItem(kSortUp[combo], down ? 0 : 1);
        CheckItem(kSortDown[combo], down ? 1 : 0);
        ++combo;
    }
    // The combos left over show no sort, with the ascending button ticked.
    for (; combo < 3; ++combo) {
        Item(kSortCombo[combo]).SetCurSel(0);
        CheckItem(kSortUp[combo], 1);
        CheckItem(kSortDown[combo], 0);
    }
}

void CFigDlg_For_Indiv::ShowFormChoice() {
    const long total = Forms();
    SetItemText(kAllForms, RptDlg_Fmt("All %ld Forms", total));
    CheckItem(kAllForms, choice_ == 0 ? 1 : 0);
    CheckItem(kRange, choice_ == 1 ? 1 : 0);
    CheckItem(kFilter, choice_ == 2 ? 1 : 0);
    if (choice_ == 1) {
        // The limits apply only to what is shown; start_ and end_ keep their values. With 50
        // forms, a stored start of 0 and end of 80 appear as 1 and 50, and an end of 0 appears as
        // the last form.
        const long start = start_ <= 0 ? 1 : start_ > total ? total : start_;
        const long end = end_ == 0 ? total : end_ < start ? start : end_ > total ? total : end_;
        SetItemText(kFrom, std::to_string(start));
        SetItemText(kTo, std::to_string(end));
    } else {
        SetItemText(kFrom, "");
        SetItemText(kTo, "");
    }
    EnableItem(kFrom, choice_ == 1);
    EnableItem(kTo, choice_ == 1);
    pui::Control& combo = Item(kFilterCombo);
    if (choice_ == 2) {
        Dlg_FillFormSelCombo(&combo, &filter_, 1);
        EnableItem(kFilterCombo, true);
        EnableItem(kFilterNew, true);
    } else {
        // Only the selection on screen is cleared. filter_ keeps its number, so the same select is
        // there when the user goes back to the filter.
        combo.SetCurSel(-1);
        EnableItem(kFilterCombo, false);
        EnableItem(kFilterNew, false);
    }
    // Comes after the combo is filled, because that call is given filter_ by address. Edit and
    // copy need a real select to work on.
    EnableItem(kFilterEdit, choice_ == 2 && filter_ > 0);
    EnableItem(kFilterCopy, choice_ == 2 && filter_ > 0);
}

void CFigDlg_For_Indiv::ReadRange() {
    // The boxes hold the user's range only while the range is chosen. In the other choices they
    // are blank, and reading them would turn the remembered range into zeros.
    if (choice_ != 1) return;
    // Text without a number reads as 0, which SaveContents refuses as a range start.
    start_ = int32_t(std::strtol(GetItemText(kFrom).substr(0, 100).c_str(), nullptr, 10));
    end_ = int32_t(std::strtol(GetItemText(kTo).substr(0, 100).c_str(), nullptr, 10));
}

void CFigDlg_For_Indiv::ChoiceClicked(int choice) {
    if (choice == 1) {
        choice_ = 1;
    } else if (choice_ != choice) {
        // Must run before choice_ changes, since ReadRange looks only at the range choice. The
        // typed numbers are thus remembered and shown again on return.
        ReadRange();
        choice_ = choice;
    }
    ShowFormChoice();
    // The range is typed next: into the first form number, its text
    // selected so that the typing replaces it.
    if (choice == 1) {
        GotoItem(kFrom);
        Item(kFrom).SetSel(0, -1);
    }
}

void CFigDlg_For_Indiv::FilterChosen() {
    pui::Control& c = Item(kFilterCombo);
    const int at = c.GetCurSel();
    filter_ = int16_t(at >= 0 ? c.GetItemData(at) : 0);
    EnableItem(kFilterEdit, filter_ > 0);
    EnableItem(kFilterCopy, filter_ > 0);
}

void CFigDlg_For_Indiv::RunFilter(int mode) {
    if (mode == FORMSEL_DLG_EDIT && filter_ <= 0) return;
    const int r = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : filter_);
    // Without a positive number from the dialog, the select and the controls stay as they were.
    if (r <= 0) return;
    filter_ = int16_t(r);
    // An edited select counts as a new choice when the page is left.
    if (mode == FORMSEL_DLG_EDIT) loadedFilter_ = -9999;
    ShowFormChoice();
}

void CFigDlg_For_Indiv::ModeClicked(bool full) {
    // The mode is written to the tile at once, because LoadItems reads it back from the options to
    // decide which controls to show.
    SetOptions(DTBL_FULL_CONTROL, full ? DTBL_FULL_CONTROL : 0);
    LoadItems();
}

void CFigDlg_For_Indiv::EditItemList() {
    FIGURE* f = Fig();
    if (!f) return;
    // The list is lent to the dialog through holder, and the figure has no list in the meantime.
    // The dialog gets the address of holder, so whatever list is there afterwards goes back to the
    // figure.
    FIG_ITEM_LIST* holder = f->stubs;
    f->stubs = nullptr;
    CStubItems dlg(this);
    CStubItems::SetList(&dlg, &holder, nullptr, true);
    dlg.DoModal();
    f->stubs = holder;
    LoadItems();
}

// Writes the contents, sorts and form selection in that order. A refusal returns false on the
// spot, so the steps before it are already stored; the user corrects the entry and the whole
// sequence runs again.
bool CFigDlg_For_Indiv::SaveContents() {
    FIGURE* f = Fig();
    TILE_REF* t = Tile();
    if (!f || !t || !t->figDataTbl) return true;
    const bool full = Options() & DTBL_FULL_CONTROL;
    int shown = 0;
    if (full) {
        const std::string text = Trimmed(GetItemText(kRepeat).substr(0, 25));
        const long v = std::strtol(text.c_str(), nullptr, 10);
        // strtol also gives 0 for text that is no number, so a 0 is accepted only when the text
        // starts with that digit: "0" passes, while "abc" and an empty box are refused.
        if (v < 0 || v > 3 || (v == 0 && text.rfind('0', 0) != 0))
            return Refuse(this, "Repeated columns must be between 0 and 3.");
        SetOptions(DTBL_REPEAT, uint32_t(v) << kRepeatShift);
        if (!f->stubs || f->stubs->count == 0)
            return Refuse(this, "There are no stub items selected for the figure.");
    } else {
        pui::GridCtl* g = grid_.Grid();
        const int rows = g ? g->GetRowCount() : 0;
        // Counts with the same test as the fill below, so the list sized for shown has a place for
        // each row that is added.
        for (int r = 1; r <= rows; ++r)
            if (grid_.GetCellText(r, 2) != "0") ++shown;
        if (!shown)
            return Refuse(this,
                          "None of the possible items are marked to show; the figure would be "
                          "empty.");
        // The old list is replaced only once at least one item is known to be shown. While the new
        // one fills, its count is also the index of the next free place.
        FIG_ITEM_LIST* l = f->stubs;
        f->stubs = nullptr;
        Fig_FreeItemList(&l);
        Fig_SizeItemList(&l, shown);
        if (l) {
            for (int r = 1; r <= rows; ++r)
                if (grid_.GetCellText(r, 2) != "0") ItemOfRow(r, &l->items[l->count++]);
        }
        f->stubs = l;
    }

    // Chosen sorts move up to close gaps: keys in the first and third combo go into slots 1 and 2,
    // and slot 3 is cleared so that no old key remains.
    int slot = 1;
    for (int k = 0; k < 3; ++k) {
        pui::Control& c = Item(kSortCombo[k]);
        const int at = c.GetCurSel();
        const int key = at >= 0 ? int(c.GetItemData(at)) : 0;
        if (!key) continue;
        Fig_SetK12Value(t, slot, key);
        Fig_SetK12OptBit(t, slot, IsItemChecked(kSortDown[k]) == 1 ? 1 : 0);
        ++slot;
    }
    for (; slot <= 3; ++slot) {
        Fig_SetK12Value(t, slot, 0);
        Fig_SetK12OptBit(t, slot, 0);
    }

    const long total = Forms();
    long listed = total;
    bool changed = false;
    // A filter choice without a select is the same as all forms.
    if (choice_ == 2 && filter_ == 0) choice_ = 0;
    if (choice_ == 0) {
        Fig_SetK12FormSel(t, 0);
        changed = loadedStart_ > 0 || loadedEnd_ > 0 || loadedFilter_ != 0;
        filter_ = 0;
        start_ = 0;
        end_ = 0;
    } else if (choice_ == 1) {
        ReadRange();
        if (start_ <= 0 || start_ > total)
            return Refuse(this, "The From form number is less than 1 or more than the number of "
                                "forms");
        if (end_ < start_ || end_ > total)
            return Refuse(this, "The To form number is less than the From or more than the "
                                "number of forms");
        Fig_SetK12Range(t, start_, end_);
        // Both ends count, so forms 5 to 14 are 10 forms.
        listed = long(end_) - start_ + 1;
        changed = start_ != loadedStart_ || end_ != loadedEnd_;
    } else {
        Fig_SetK12FormSel(t, filter_);
        changed = filter_ != loadedFilter_;
        if (changed && filter_ > 0) {
            if (FORM_SEL* s = FormSel_Get(FormSel_ProjectList(), filter_)) {
                // The count of passing forms is read only after the select has been brought up to
                // date, if bit 0 of its flags is not set.
                if (!(s->flags & 1)) FormSel_Update(s);
                listed = s->formsPass;
            }
        }
    }
    // Taken over before the question below. If the user answers No and then leaves the page with
    // the same setting, it no longer counts as changed and is not asked about again.
    loadedFilter_ = filter_;
    loadedStart_ = start_;
    loadedEnd_ = end_;

    // Asked only for a changed form selection in grid mode: 500 forms with 21 items make 10500,
    // which is over the limit, while 20 items make exactly 10000 and pass. Under full control
    // shown is not counted, so no question comes.
    if (!full && changed && listed * shown > kLargeOutput) {
        const std::string ask = RptDlg_Fmt(
            "The selection of up to %ld forms for this data table can produce a large number of "
            "pages.  Is this the form range setting you want?",
            listed);
        if (pui::MessageBox(this, ask.c_str(), kTitle, pui::kMbYesNo | pui::kMbIconQuestion) !=
            pui::kIdYes)
            return false;
    }
    return true;
}
