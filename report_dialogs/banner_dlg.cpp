// The banner editor (dialog 1367). Every row of the grid keeps its item in
// one of the dialog's item slots (the hidden third column holds the slot's
// number), so rows move without moving items; OK gathers the non-empty items
// in row order into the working banner of the edit set and commits it.
#include "report_dialogs/banner_dlg.h"

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "appstate/objkind.h"
#include "editing/scale_util.h"
#include "project/docops.h"
#include "project/projutil.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "report/edit_kinds.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/bnitem_dlg.h"
#include "report_dialogs/bnlbls_dlg.h"
#include "report_dialogs/rptdlg_util.h"
#include "resources/gdix_icons.h"
#include "util/ptc.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kTitle = "Banner";
// The question label is read up to 51 characters, more than the 45 kept, so RefText can tell a
// label that is too long from one that just fits: 45 characters stay whole, while 46 or more go to
// the ellipsis cut.
constexpr int kRefTextMax = 51;
constexpr int kRefTextCut = 45;

// Cell values of the "Sort On" radio column, as text. The column has a single choice, so "0" picks
// that choice and "-1" picks none.
constexpr const char* kSortMarked = "0";
constexpr const char* kSortUnmarked = "-1";

// "GS4", "Q7", "Q7-RS2" or "?".
std::string PartCode(ITEM_REF ref, int rescale) {
    if (int g = ItemRef_GroupNum(ref)) return RptDlg_Fmt("GS%d", g);
    if (int q = ItemRef_QstNum(ref))
        return rescale > 0 ? RptDlg_Fmt("Q%d-RS%d", q, rescale) : RptDlg_Fmt("Q%d", q);
    return "?";
}

// The text of the question or group a part refers to, for the title of
// the item crosstab dialog.
std::string RefText(ITEM_REF ref) {
    // Stays empty for a null reference, for a group the project list doesn't return and for a
    // question number beyond the store's count, so the dialog title simply ends after the code.
    std::string text;
    if (int g = ItemRef_GroupNum(ref)) {
        if (const QGROUP* r = QGroup_Get(QGroup_ProjectList(), g))
            text = scaleutil::PlainOf(r->name, kRefTextMax);
    } else if (int q = ItemRef_QstNum(ref)) {
        QST_STORE* s = Qst_ProjectStore();
        if (q <= Qst_Count(s)) {
            char b[kRefTextMax + 1] = "";
            Qst_GetRptLabelAnsi(Qst_Get(s, q), b, int(sizeof b) - 1);
            text = b;
        }
    }
    return int(text.size()) > kRefTextCut ? RptDlg_CutEllipsis(text, kRefTextCut) : text;
}

// Lets a null C string go into std::string, which must not be built from a null pointer.
std::string Str(const char* s) {
    return s ? s : "";
}

} // namespace

// Builds the text shown in a row's first column. Outer Q3, inner Q7 with rescale 2 and form
// selection 4 give "3D on Outer Q3 and Inner Q7-RS2 with FS4". A null item or one without a kind
// gives an empty text, which is how an empty row looks.
std::string Banner_ItemDescription(const BANNER_ITEM* i) {
    if (!i) return {};
    const int kind = BannerItem_Kind(i);
    std::string t;
    switch (kind) {
    case BANNER_KIND_2D:
        t = "2D on " + PartCode(i->part1, i->rescale1);
        break;
    case BANNER_KIND_3D:
        t = "3D on Outer " + PartCode(i->part2, i->rescale2) + " and Inner " +
            PartCode(i->part1, i->rescale1);
        break;
    case BANNER_KIND_FILTER:
        // The filter kind returns here because the form selection is its whole description; the
        // other kinds get it as a suffix below. A positive number is a form selection, a negative
        // one means Report-On, and zero means no restriction.
        if (i->formSel > 0) return RptDlg_Fmt("FS%d only", i->formSel);
        return i->formSel < 0 ? "Using Report-On" : "All Forms";
    default:
        return {};
    }
    if (i->formSel > 0) t += RptDlg_Fmt(" with FS%d", i->formSel);
    if (i->formSel < 0) t += " using Report-On";
    return t;
}

// Control ids of one crosstab part, so that both parts share the same handlers. Part 2 is the
// outer crosstab; every other number gives the inner one, which also serves the 2D kind.
const CBannerDlg::PartIds& CBannerDlg::Part(int part) {
    static constexpr PartIds kInner = {kInnerGroup, 3969, 3970, 2361, 3319, 3966, 3967, 3968};
    static constexpr PartIds kOuter = {kOuterGroup, 3971, 3972, 2359, 3959, 3973, 3974, 3975};
    return part == 2 ? kOuter : kInner;
}

// Only sets up the slots and wires the controls; the data arrives through Setup and the grid is
// filled in OnInitDialog. The slots must be initialised here because Setup and the destructor free
// their strings.
CBannerDlg::CBannerDlg(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    for (BANNER_ITEM& s : slots_)
        Banner_InitItem(&s);
    On(pui::Notify::Clicked, kAdd, [this] {
        pui::GridCtl* g = grid_.Grid();
        // One past the last row appends. The insert button instead passes the current row, so the
        // new row lands above it.
        InsertRow(g ? g->GetRowCount() + 1 : 1);
    });
    On(pui::Notify::Clicked, kIns, [this] { InsertRow(row_); });
    On(pui::Notify::Clicked, kDel, [this] { DeleteRow(); });
    On(pui::Notify::Clicked, kFilterOnly, [this] { SetKind(BANNER_KIND_FILTER); });
    On(pui::Notify::Clicked, kKind2D, [this] { SetKind(BANNER_KIND_2D); });
    On(pui::Notify::Clicked, kKind3D, [this] { SetKind(BANNER_KIND_3D); });
    On(pui::Notify::SelChange, kFsCombo, [this] { FormSelChosen(); });
    On(pui::Notify::Clicked, kFsNew, [this] { RunFormSel(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kFsEdit, [this] { RunFormSel(FORMSEL_DLG_EDIT); });
    On(pui::Notify::Clicked, kFsCopy, [this] { RunFormSel(FORMSEL_DLG_COPY); });
    On(pui::Notify::Clicked, kLabels, [this] { RunLabels(); });
    for (int part : {1, 2}) {
        const PartIds& p = Part(part);
        On(pui::Notify::Clicked, p.question, [this, part] { PartKindClicked(part); });
        On(pui::Notify::Clicked, p.qgroup, [this, part] { PartKindClicked(part); });
        On(pui::Notify::SelChange, p.combo, [this, part] { PartChosen(part); });
        // The last argument is the group sheet's mode: 1 inserts, 2 edits and 5 copies, as
        // RunGroupSheet reads it.
        On(pui::Notify::Clicked, p.grpNew, [this, part] { RunGroupSheet(part, 1); });
        On(pui::Notify::Clicked, p.grpEdit, [this, part] { RunGroupSheet(part, 2); });
        On(pui::Notify::Clicked, p.grpCopy, [this, part] { RunGroupSheet(part, 5); });
        On(pui::Notify::Clicked, p.more, [this, part] { RunItemDlg(part); });
    }
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        // Cell changes made by the dialog itself run with busy_ set and are skipped here;
        // otherwise SelectRow would be entered again in the middle of an insert, a delete or its
        // own cursor move.
        if (!busy_ && !grid_.IsReadOnlyLocked())
            SelectRow(scaleutil::GridRow(lp), scaleutil::GridCol(lp));
        return intptr_t(0);
    });
    // A click on a row's "Sort On" button (a radio cell also reports its
    // change) makes that row the one sorted on.
    auto sortClick = [this](uintptr_t, intptr_t lp) {
        if (busy_ || scaleutil::GridCol(lp) != kColSort) return intptr_t(0);
        const int row = scaleutil::GridRow(lp);
        pui::GridCtl* g = grid_.Grid();
        // The reported row is checked against the grid before it becomes the sort row, since
        // MarkSortOn and Gather compare sortRow_ with row numbers starting at 1, and 0 stands for
        // no choice.
        if (g && row >= 1 && row <= g->GetRowCount()) {
            sortRow_ = row;
            MarkSortOn();
        }
        return intptr_t(0);
    };
    OnMsg(GRID_MSG_CLICK, sortClick);
    OnMsg(GRID_MSG_CHANGED, sortClick);
}

// The slots own copies of their item strings whether the dialog ended with OK or Cancel, as Gather
// copies out of them and doesn't move anything.
CBannerDlg::~CBannerDlg() {
    for (BANNER_ITEM& s : slots_)
        Banner_FreeItemStrings(&s);
}

// Must run before DoModal, because OnInitDialog reads the working banner from the edit set given
// here. The caller keeps responsibility for the set until SetConsumed reports that OnOK handed it
// to the commit.
void CBannerDlg::Setup(int mode, DOCUMENT* doc, RPT_EDIT_SET* set) {
    mode_ = mode;
    doc_ = doc;
    set_ = set;
    for (BANNER_ITEM& s : slots_) {
        Banner_FreeItemStrings(&s);
        Banner_InitItem(&s);
    }
    row_ = 0;
    slot_ = -1;
    cur_ = nullptr;
    sortRow_ = 0;
}

// Gives the reference inside the current slot itself, so writing through it changes the item. It
// is null when no row is selected, which the callers test first.
ITEM_REF* CBannerDlg::RefOf(int part) const {
    if (!cur_) return nullptr;
    return part == 2 ? &cur_->part2 : &cur_->part1;
}

bool CBannerDlg::OnInitDialog() {
    Item(kAdd).SetImage(GDIx_iconAdd());
    Item(kIns).SetImage(GDIx_iconInsV());
    Item(kDel).SetImage(GDIx_iconDelV());
    GDIx_SetPickerIcons(*this, kFsNew, kFsEdit, kFsCopy);
    for (int part : {1, 2})
        GDIx_SetPickerIcons(*this, Part(part).grpNew, Part(part).grpEdit, Part(part).grpCopy);
    const BANNER* w = Banner_EditWork(set_);
    SetItemText(kName, std::string(Str(w ? w->name : nullptr)).substr(0, kBannerTextMax));

    // Items are copied into slots, so edits stay in the dialog until Gather writes them back, and
    // Cancel has nothing to undo in the working banner. At the start item k sits in slot k and in
    // row k + 1.
    const int n = std::min(Banner_Count(w), kBannerItemMax);
    for (int k = 0; k < n; ++k)
        Banner_CopyItem(&w->items[k], &slots_[k]);

    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    busy_ = true;
    g->SetColCount(3);
    grid_.SetColumn(kColText, "Item Description", 0, -1);
    grid_.SetColumn(kColSort, "Sort On", 1, GRID_KIND_RADIO);
    g->SetColChoices(kColSort, {" "});
    grid_.SetColumn(kColSlot, "", 0, -1);
    g->SetRowCount(n);
    for (int k = 0; k < n; ++k) {
        g->SetValue(k + 1, kColText, Banner_ItemDescription(&slots_[k]));
        g->SetValue(k + 1, kColSlot, std::to_string(k));
    }
    busy_ = false;
    // A stored sort position outside 1 to n becomes 0, which marks no row and makes Gather ask for
    // a choice before saving.
    sortRow_ = w && w->sortOn >= 1 && w->sortOn <= n ? w->sortOn : 0;
    MarkSortOn();
    // With no items this selects row 0, which leaves cur_ null and the item controls hidden or
    // disabled.
    SelectRow(n, kColText);
    static constexpr uint16_t kPct[] = {85, 15, 0};
    grid_.SetColWidthsPct(kPct, 3);
    g->HideCol(kColSlot, true);
    return true;
}

void CBannerDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// Turns a grid row into its slot through the hidden column; -1 means no such row or no usable
// number. Empty text is refused before the conversion because strtol would turn it into 0, a real
// slot.
int CBannerDlg::SlotOfRow(int row) const {
    pui::GridCtl* g = grid_.Grid();
    if (!g || row < 1 || row > g->GetRowCount()) return -1;
    const std::string t = g->GetValue(row, kColSlot);
    if (t.empty()) return -1;
    const long s = std::strtol(t.c_str(), nullptr, 10);
    return s >= 0 && s < kSlots ? int(s) : -1;
}

// A slot no row holds. An empty row keeps an empty item, so "kind 0" alone
// would hand one slot to two rows.
int CBannerDlg::FreeSlot() const {
    // Marks the slots named by the grid's rows, then looks twice: first for an unheld slot whose
    // item is empty, then for any unheld one. With rows holding slots 0 and 2, and slot 1 empty,
    // the result is 1.
    bool held[kSlots] = {};
    pui::GridCtl* g = grid_.Grid();
    for (int r = 1; g && r <= g->GetRowCount(); ++r)
        if (int s = SlotOfRow(r); s >= 0) held[s] = true;
    for (int s = 0; s < kSlots; ++s)
        if (!held[s] && BannerItem_Kind(&slots_[s]) == 0) return s;
    for (int s = 0; s < kSlots; ++s)
        if (!held[s]) return s;
    return -1;
}

void CBannerDlg::MarkSortOn() {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    // The previous busy_ value is put back instead of false, so a call made while the flag is
    // already set doesn't let grid messages through too early.
    const bool was = busy_;
    busy_ = true;
    for (int r = 1; r <= g->GetRowCount(); ++r)
        g->SetValue(r, kColSort, r == sortRow_ ? kSortMarked : kSortUnmarked);
    busy_ = was;
}

void CBannerDlg::InsertRow(int at) {
    pui::GridCtl* g = grid_.Grid();
    if (!g) return;
    const int rows = g->GetRowCount();
    // The position is clamped to 1 through rows + 1. Inserting with no current row passes 0 and so
    // goes to the top.
    if (at < 1) at = 1;
    if (at > rows + 1) at = rows + 1;
    // The banner holds at most 100 items: a full grid takes no more rows.
    if (rows >= kBannerItemMax) {
        pui::Beep();
        pui::MessageBox(this,
                        RptDlg_Fmt("There are already %d banner items defined, so no more can "
                                   "be added.",
                                   kBannerItemMax),
                        kTitle, pui::kMbIconWarning);
        return;
    }
    // The slot is found before the grid changes, so having none leaves the dialog as it was.
    const int s = FreeSlot();
    if (s < 0) return;
    busy_ = true;
    g->SetCurrentCell(0, 0);
    g->InsertRows(at, 1);
    // The second pass of FreeSlot may return a slot that still holds an old item, so its strings
    // are freed and the item reset before the new row shows it.
    Banner_FreeItemStrings(&slots_[s]);
    Banner_InitItem(&slots_[s]);
    g->SetValue(at, kColText, "");
    g->SetValue(at, kColSlot, std::to_string(s));
    busy_ = false;
    SelectRow(at, kColText);
    MarkSortOn();
}

void CBannerDlg::DeleteRow() {
    pui::GridCtl* g = grid_.Grid();
    // The last remaining row can't be deleted; the grid keeps at least one row once it has any.
    if (!g || row_ < 1 || g->GetRowCount() <= 1) return;
    const int row = row_;
    // Read before the row goes, since the slot number is stored only in that row. Afterwards the
    // slot is cleared so that FreeSlot can hand it out as empty.
    const int s = SlotOfRow(row);
    if (sortRow_ == row) sortRow_ = 0;
    busy_ = true;
    g->SetCurrentCell(0, 0);
    g->RemoveRows(row, 1);
    busy_ = false;
    if (s >= 0) {
        Banner_FreeItemStrings(&slots_[s]);
        Banner_InitItem(&slots_[s]);
    }
    // The mark stays on its row number; past the last row it marks nothing.
    if (sortRow_ > g->GetRowCount()) sortRow_ = 0;
    // The row that moved up is selected, or the new last row when the last was deleted: removing
    // row 3 of 3 selects row 2.
    SelectRow(std::min(row, g->GetRowCount()), kColText);
    MarkSortOn();
}

// The one place that sets row_, col_, slot_ and cur_ together, so they always describe the same
// row. An invalid row gives 0, 0, -1 and null. Every insert, delete or cursor move ends here, and
// the controls are then redrawn from cur_.
void CBannerDlg::SelectRow(int row, int col) {
    pui::GridCtl* g = grid_.Grid();
    row_ = g && row >= 1 && row <= g->GetRowCount() ? row : 0;
    col_ = row_ ? col : 0;
    slot_ = SlotOfRow(row_);
    cur_ = slot_ >= 0 ? &slots_[slot_] : nullptr;
    if (g) {
        int r = 0, c = 0;
        g->GetCurrentCell(r, c);
        // The grid cursor is moved only when it stands on another row, so a selection coming from
        // the grid's own message doesn't set it again. busy_ keeps the move from calling back.
        if (row_ && r != row_) {
            busy_ = true;
            g->SetCurrentCell(row_, col_ >= 1 ? col_ : kColText);
            busy_ = false;
        }
    }
    ShowCurrent();
}

// Shows the controls that suit the current item's kind and loads them from it. It may run with no
// current item; the form selection part reads cur_ only when the kind is nonzero.
void CBannerDlg::ShowCurrent() {
    const int kind = BannerItem_Kind(cur_);
    EnableItem(kLabels, kind != 0);
    for (int id : {kFilterOnly, kKind2D, kKind3D})
        EnableItem(id, cur_ != nullptr);
    EnableItem(kDel, cur_ != nullptr);
    EnableItem(kIns, cur_ != nullptr);
    CheckRadio(kFilterOnly, kKind3D,
               kind == BANNER_KIND_FILTER ? kFilterOnly
               : kind == BANNER_KIND_2D   ? kKind2D
               : kind == BANNER_KIND_3D   ? kKind3D
                                          : 0);
    const bool any = kind != 0;
    for (int id : {kFsGroup, kFsCombo, kFsNew, kFsEdit, kFsCopy})
        ShowItem(id, any);
    if (any) {
        Dlg_FillFormSelCombo(&Item(kFsCombo), &cur_->formSel, 1);
        EnableItem(kFsEdit, cur_->formSel > 0);
        EnableItem(kFsCopy, cur_->formSel > 0);
    } else {
        Item(kFsCombo).ResetContent();
    }
    SetItemText(kInnerGroup, kind == BANNER_KIND_2D ? "Crosstab" : "Inner Crosstab");
    // The radio buttons must be set from the item before ShowPart runs: ShowPart takes the part's
    // kind from them and clears a reference that doesn't match. Left over from the previous row,
    // they would wipe this item's reference.
    if (cur_) {
        for (int part : {1, 2}) {
            const bool group = ItemRef_GroupNum(*RefOf(part)) != 0;
            CheckItem(Part(part).question, group ? 0 : 1);
            CheckItem(Part(part).qgroup, group ? 1 : 0);
        }
    }
    ShowPart(1, kind == BANNER_KIND_2D || kind == BANNER_KIND_3D);
    ShowPart(2, kind == BANNER_KIND_3D);
    UpdateRow();
}

// Shows or hides a part's controls; a shown part lists the questions or the
// groups by its radio buttons and drops a reference of the other kind.
void CBannerDlg::ShowPart(int part, bool shown) {
    const PartIds& p = Part(part);
    for (int id : {p.group, p.question, p.qgroup, p.combo, p.more})
        ShowItem(id, shown);
    ITEM_REF* ref = RefOf(part);
    // A hidden part keeps its reference. Switching from 3D to 2D and back therefore brings the
    // outer crosstab back; Gather drops unused parts only in the copy it saves.
    if (!shown || !ref) {
        for (int id : {p.grpNew, p.grpEdit, p.grpCopy})
            ShowItem(id, false);
        Item(p.combo).ResetContent();
        return;
    }
    const bool group = IsItemChecked(p.qgroup) == 1;
    for (int id : {p.grpNew, p.grpEdit, p.grpCopy})
        ShowItem(id, group);
    if (group) {
        if (!ItemRef_GroupNum(*ref)) *ref = 0;
        EnableItem(p.grpEdit, ItemRef_GroupNum(*ref) != 0);
        EnableItem(p.grpCopy, ItemRef_GroupNum(*ref) != 0);
    } else if (ItemRef_GroupNum(*ref)) {
        *ref = 0;
    }
    Dlg_FillItemRefCombo(&Item(p.combo), ref, group ? DLG_REF_GROUPS : DLG_REF_QSTS, 1);
    // The list's "None" of groups is no reference.
    if (*ref == ITEM_REF_QGROUP) *ref = 0;
}

// Redraws the row's description after a change to the item and allows the item dialog only for
// parts that refer to something.
void CBannerDlg::UpdateRow() {
    pui::GridCtl* g = grid_.Grid();
    if (g && row_ >= 1) {
        const bool was = busy_;
        busy_ = true;
        g->SetValue(row_, kColText, Banner_ItemDescription(cur_));
        busy_ = was;
    }
    for (int part : {1, 2}) {
        ITEM_REF* ref = RefOf(part);
        EnableItem(Part(part).more, ref && *ref != 0);
    }
}

void CBannerDlg::SetKind(int kind) {
    if (!cur_ || BannerItem_Kind(cur_) == kind) return;
    // The kind sits in the lowest bits of flags, so it is replaced without a shift and the other
    // bits, such as the header flags, stay. Choosing the same kind again returns above.
    cur_->flags = (cur_->flags & ~BNI_KIND) | uint32_t(kind);
    ShowCurrent();
}

void CBannerDlg::FormSelChosen() {
    if (!cur_) return;
    cur_->formSel = int16_t(Dlg_GetComboSelData(&Item(kFsCombo)));
    EnableItem(kFsEdit, cur_->formSel > 0);
    EnableItem(kFsCopy, cur_->formSel > 0);
    UpdateRow();
}

void CBannerDlg::RunFormSel(int mode) {
    if (!cur_) return;
    // Edit and copy need a real form selection; 0 for all forms and the negative Report-On value
    // have nothing to open.
    if (mode != FORMSEL_DLG_INSERT && cur_->formSel <= 0) return;
    const int n = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : cur_->formSel);
    // A new or copied selection becomes the item's choice; an edit keeps its number. The list is
    // refilled in either case, since its entries may have changed.
    if (n > 0 && mode != FORMSEL_DLG_EDIT) cur_->formSel = int16_t(n);
    Dlg_FillFormSelCombo(&Item(kFsCombo), &cur_->formSel, 1);
    EnableItem(kFsEdit, cur_->formSel > 0);
    EnableItem(kFsCopy, cur_->formSel > 0);
    UpdateRow();
}

void CBannerDlg::PartKindClicked(int part) {
    if (!cur_) return;
    // The radio button already has its new state, so ShowPart drops a reference of the other kind
    // and lists the matching entries.
    ShowPart(part, true);
    UpdateRow();
}

void CBannerDlg::PartChosen(int part) {
    ITEM_REF* ref = RefOf(part);
    if (!ref) return;
    uint16_t r = 0;
    Dlg_GetComboItemRef(&r, &Item(Part(part).combo));
    *ref = r == ITEM_REF_QGROUP ? ITEM_REF(0) : ITEM_REF(r);
    const PartIds& p = Part(part);
    EnableItem(p.grpEdit, ItemRef_GroupNum(*ref) != 0);
    EnableItem(p.grpCopy, ItemRef_GroupNum(*ref) != 0);
    UpdateRow();
}

void CBannerDlg::RunGroupSheet(int part, int mode) {
    ITEM_REF* ref = RefOf(part);
    if (!ref) return;
    const int g = ItemRef_GroupNum(*ref);
    // Editing and copying need a group in the part, while inserting starts from none.
    if (mode != 1 && !g) return;
    const char* caption = mode == 1 ? "Insert Group" : mode == 2 ? "Edit Group" : "Copy Group";
    const int n = QGroup_RunSheet(this, caption, mode, mode == 1 ? 0 : g);
    // A result above 0 is the group's number. It is combined with the group bit to form a
    // reference, so group 4 becomes ITEM_REF_QGROUP | 4; without the bit it wouldn't read as a
    // group.
    if (n > 0 && mode != 2) *ref = ITEM_REF(ITEM_REF_QGROUP | n);
    ShowPart(part, true);
    UpdateRow();
}

void CBannerDlg::RunItemDlg(int part) {
    ITEM_REF* ref = RefOf(part);
    if (!ref || !*ref) return;
    const int kind = BannerItem_Kind(cur_);
    const std::string code = ItemRef_GroupNum(*ref) ? RptDlg_Fmt("GS%d", ItemRef_GroupNum(*ref))
                                                    : RptDlg_Fmt("Q%d", ItemRef_QstNum(*ref));
    const char* which = part == 2 ? "3D Outer" : kind == BANNER_KIND_2D ? "Crosstab" : "3D Inner";
    const std::string title =
        RptDlg_Fmt("Item %d %s %s: ", row_, which, code.c_str()) + RefText(*ref);
    // The dialog receives cur_ itself, not a copy, so the row must stay selected while it runs.
    CBnItemDlg dlg(this, cur_, part, title);
    dlg.DoModal();
    UpdateRow();
}

void CBannerDlg::RunLabels() {
    if (!cur_ || BannerItem_Kind(cur_) == 0) return;
    // Each header's text from the nearest row above that sets it (row 1
    // sets a header by having its text).
    const char* inherited[3] = {nullptr, nullptr, nullptr};
    // Each of the three header levels is searched upwards on its own. If row 2 sets a level and
    // row 3 doesn't, row 4 inherits row 2's text. A row that sets the level without text ends the
    // search with nothing inherited, which closes the span.
    for (int h = 0; h < 3; ++h) {
        for (int r = row_ - 1; r >= 1 && !inherited[h]; --r) {
            const int s = SlotOfRow(r);
            if (s < 0) continue;
            const BANNER_ITEM& i = slots_[s];
            if ((i.flags & (BNI_HEADER1 << h)) || (r == 1 && i.header[h])) {
                inherited[h] = i.header[h] && *i.header[h] ? i.header[h] : nullptr;
                break;
            }
        }
    }
    pui::GridCtl* g = grid_.Grid();
    const std::string title =
        RptDlg_Fmt("Item %d: ", row_) + (g ? g->GetValue(row_, kColText) : std::string());
    // The inherited pointers refer to strings owned by other slots. They stay valid because the
    // dialog is modal and no row is edited or deleted meanwhile.
    CBnLblsDlg dlg(this, title, cur_, doc_, row_ == 1, inherited);
    dlg.DoModal();
    UpdateRow();
}

// Checks the grid and writes it into the working banner. It returns an empty string on success,
// else the message to show. Items are checked before any is replaced, so a refusal leaves the
// working items untouched; only the name may already be updated.
std::string CBannerDlg::Gather() {
    BANNER* w = Banner_EditWork(set_);
    pui::GridCtl* g = grid_.Grid();
    if (!w || !g) return "Banner has no items defined to be saved.";
    MORVELL_UTIL* u = App_GetUtil();
    const std::string name = PtcTypedText(GetItemText(kName).substr(0, kBannerTextMax));
    if (name.empty()) return "Banner requires a name.";
    w->name = projutil::FreeBlk(u, w->name);
    w->name = projutil::DupStr(u, name.c_str());
    if (sortRow_ <= 0) return "No item is marked to be used for sorting on.";
    const std::string sortEmpty =
        RptDlg_Fmt("Item %d is marked as Sort On, but it is an empty item.", sortRow_);
    const int rows = g->GetRowCount();
    if (rows == 0) return sortEmpty;

    std::vector<int> counted;
    int sortItem = 0;
    for (int r = 1; r <= rows; ++r) {
        const int s = SlotOfRow(r);
        const BANNER_ITEM* i = s >= 0 ? &slots_[s] : nullptr;
        const int kind = BannerItem_Kind(i);
        if (kind == 0) continue;
        // Numbers the non-empty items, as the saved banner will. With row 2 of three empty, row 3
        // is item 2, so a sort mark on row 3 is saved as sort item 2.
        const int k = int(counted.size()) + 1;
        if (kind == BANNER_KIND_2D && !i->part1)
            return RptDlg_Fmt("2D Item %d needs a crosstab question set.  Select one, or change "
                              "type to Filter Only, or delete the item row.",
                              k);
        if (kind == BANNER_KIND_3D && !i->part1)
            return RptDlg_Fmt("3D Item %d needs an inner crosstab question set.  Select one, or "
                              "change type to Filter or 2D type, or delete the item row.",
                              k);
        if (kind == BANNER_KIND_3D && !i->part2)
            return RptDlg_Fmt("3D Item %d needs an outer crosstab question set.  Select one, or "
                              "change type to Filter or 2D type, or delete the item row.",
                              k);
        if (r == sortRow_) sortItem = k;
        counted.push_back(s);
    }
    if (counted.empty()) return "Banner has no items defined to be saved.";
    // The marked row was skipped as empty, so no item received the sort mark.
    if (!sortItem) return sortEmpty;

    // The working banner has room for every item; its old items go.
    for (int k = 0; k < Banner_Count(w); ++k)
        Banner_FreeItemStrings(&w->items[k]);
    const int n = int(counted.size());
    for (int k = 0; k < n; ++k) {
        BANNER_ITEM& i = w->items[k];
        Banner_CopyItem(&slots_[counted[size_t(k)]], &i);
        const int kind = BannerItem_Kind(&i);
        // Parts the kind doesn't use are cleared in the saved copy: the outer one unless the item
        // is 3D, and both for a filter.
        if (kind != BANNER_KIND_3D) {
            i.part2 = 0;
            i.rescale2 = 0;
        }
        if (kind == BANNER_KIND_FILTER) {
            i.part1 = 0;
            i.rescale1 = 0;
        }
    }
    // The commit tells where a header span starts by its text changing from
    // the item before: an item that continues a span carries the span's
    // text, and one that ends it (the header flag without a text) none.
    const char* span[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < n; ++k) {
        BANNER_ITEM& i = w->items[k];
        for (int h = 0; h < 3; ++h) {
            // The first item always starts its spans, even without the flag. With "Region" on item
            // 1, nothing on 2 and a flag without text on 3, items 1 and 2 get "Region" and item 3
            // onwards gets none.
            const bool starts = (i.flags & (BNI_HEADER1 << h)) || k == 0;
            if (starts) {
                span[h] = i.header[h];
            } else if (!i.header[h] && span[h]) {
                // Each item needs its own copy, because item strings are freed item by item;
                // sharing the pointer would free it twice.
                i.header[h] = projutil::DupStr(u, span[h]);
            }
        }
    }
    // The count shares flags with other bits, so only the bits under BANNER_COUNT are replaced.
    w->flags = (w->flags & ~BANNER_COUNT) | uint32_t(n);
    w->sortOn = int16_t(sortItem);
    return {};
}

void CBannerDlg::OnOK() {
    std::string problem = Gather();
    if (problem.empty()) {
        // Runs only after Gather succeeded, since it examines the working banner Gather has just
        // filled. A nonzero code stands for a reason to refuse; the dialog then stays open with
        // the user's rows intact.
        if (const int code = Banner_CheckEdit(BannerList_ProjectList(), set_))
            problem = std::string("Unable to save this banner because ") +
                      Str(Banner_CheckText(code)) + ".";
    }
    if (!problem.empty()) {
        pui::MessageBox(this, problem, kTitle, pui::kMbIconWarning);
        return;
    }
    // The undo step has to be pushed before the commit changes the project's banner list, and only
    // once every check has passed, so a refused save leaves no step behind.
    Undo_Push(Undo_GetStack(), mode_ == 2   ? "Banner Edit"
                               : mode_ == 5 ? "Banner Copy"
                                            : "Banner Insert");
    // Tells Banner_RunEditor that the set went to the commit, so it must not end the edit a second
    // time.
    consumed_ = true;
    stored_ = Banner_CommitEdit(BannerList_ProjectList(), &set_);
    EndDialog(stored_);
}

void CBannerDlg::OnCancel() {
    EndDialog(0);
}

// Opens an edit set, runs the dialog on it and returns the stored banner's number as given by the
// commit, or 0 when nothing was stored. Unknown modes count as an insert.
int Banner_RunEditor(pui::Wnd* parent, int mode, int n, DOCUMENT* doc) {
    BANNER_LIST* list = BannerList_ProjectList();
    if (!list) return 0;
    if (mode != BANNER_DLG_EDIT && mode != BANNER_DLG_COPY) mode = BANNER_DLG_INSERT;
    RPT_EDIT_SET* set = nullptr;
    if (Banner_BeginEdit(list, &set, &mode, n) != 0) return 0;
    // Inserting and copying add a banner and so must pass the object limit; editing doesn't. The
    // set is already open at this point and has to be ended before leaving.
    if (mode != BANNER_DLG_EDIT && App_CheckObjLimit(parent, OBJ_BANNER, nullptr, nullptr)) {
        Banner_EndEdit(list, &set);
        return 0;
    }
    CBannerDlg dlg(parent);
    dlg.Setup(mode, doc, set);
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    dlg.DoModal();
    Proj_EndUpdate(l, level, parent, 0);
    // Covers Cancel and every other way out without a commit.
    if (!dlg.SetConsumed()) Banner_EndEdit(list, &set);
    return dlg.Stored();
}

namespace {
// Adapts the editor to the signature used for object kinds. There is no document here, so the
// labels dialog is given a null one.
int RunFromTree(pui::Wnd* parent, int mode, int n, const char*) {
    return Banner_RunEditor(parent, mode, n, nullptr);
}
} // namespace

void Banner_InstallEditor() {
    // Must have run before the project tree can open banners through the kind's editor.
    Edit_SetKindEditor(OBJ_BANNER, RunFromTree);
}
