/*
 * Edits the list of questions, question groups and form fields that make up a stub. The pick list
 * carries a reference for each entry, and adding one writes a grid row whose Item text is later
 * read back into that reference. A zero-width column keeps each row's place in the old list, 0 for
 * a new row. Nothing outside the dialog changes until OnOK, which builds a new list, moves old
 * items with their settings into the rows that claim them, and replaces the caller's list. While
 * busy_ is set, current-cell messages from the grid are ignored.
 */
#include "report_dialogs/stubitems.h"

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/rptdlg_util.h"
#include "resources/gdix_icons.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kTitle = "Stub List";
constexpr int kLabelMax = 200;
constexpr int kPickMax = 90;
constexpr int kItemMax = 50;
constexpr int kTakeMax = 200;
constexpr int kFields = 5;

// Form fields have a range of references of their own, kFormField plus a code from 0 to 4, beside
// the question and group references.
bool IsField(intptr_t ref) {
    return ref >= CStubItems::kFormField && ref < CStubItems::kFormField + kFields;
}

std::string QstLabel(int q, int max) {
    QST_STORE* s = Qst_ProjectStore();
    // A number outside the store gives an empty label.
    const QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    if (!r) return {};
    std::vector<char> b(size_t(max) + 1, '\0');
    Qst_GetRptLabelAnsi(r, b.data(), max);
    return b.data();
}

std::string GroupName(int g, int max) {
    const QGROUP* r = QGroup_Get(QGroup_ProjectList(), g);
    return r ? scaleutil::PlainOf(r->name, max) : std::string();
}

// The label a row shows until it is typed over.
std::string DefaultLabel(intptr_t ref) {
    // Fields are sorted out first, as the conversion to ITEM_REF below is meant for questions and
    // groups.
    if (IsField(ref)) return FigItem_PropertyName(int(ref - CStubItems::kFormField));
    if (int g = ItemRef_GroupNum(ITEM_REF(ref))) return GroupName(g, kLabelMax);
    return QstLabel(ItemRef_QstNum(ITEM_REF(ref)), kLabelMax);
}

// The kind and number stand at the front, so shortening the text to 50 characters leaves what
// RefOfText needs.
std::string ItemText(intptr_t ref) {
    if (IsField(ref)) return FigItem_PropertyName(int(ref - CStubItems::kFormField));
    if (int g = ItemRef_GroupNum(ITEM_REF(ref)))
        return RptDlg_CutEllipsis(RptDlg_Fmt("G%d ", g) + GroupName(g, kLabelMax), kItemMax);
    const int q = ItemRef_QstNum(ITEM_REF(ref));
    return RptDlg_CutEllipsis(RptDlg_Fmt("Q%d ", q) + QstLabel(q, kLabelMax), kItemMax);
}

// The reference of a row from its Item text: a form field by its name, else
// "Q" or "G" and a number.
intptr_t RefOfText(const std::string& t) {
    for (int code = 0; code < kFields; ++code)
        if (t == FigItem_PropertyName(code)) return CStubItems::kFormField + code;
    if (t.size() < 2 || (t[0] != 'Q' && t[0] != 'G')) return 0;
    const long n = std::strtol(t.c_str() + 1, nullptr, 10);
    if (n < 1 || n > ITEM_REF_NUMBER) return 0;
    return t[0] == 'G' ? intptr_t(ITEM_REF_QGROUP | n) : intptr_t(n);
}

intptr_t RefOfItem(const FIG_ITEM& i) {
    // An item number of 0 marks a form field, whose code is stored in the flags from bit 2 up:
    // property bits worth 12 mean code 3.
    if (i.item == 0) return CStubItems::kFormField + intptr_t((i.flags & FIGITEM_PROPERTY) >> 2);
    return intptr_t(i.item);
}

} // namespace

CStubItems::CStubItems(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kAdd, [this] { AddEntries(false, false); });
    On(pui::Notify::Clicked, kAddAll, [this] { AddEntries(true, false); });
    On(pui::Notify::Clicked, kInsert, [this] { AddEntries(false, true); });
    On(pui::Notify::Clicked, kInsertAll, [this] { AddEntries(true, true); });
    On(pui::Notify::Clicked, kRemove, [this] { Remove(false); });
    On(pui::Notify::Clicked, kRemoveAll, [this] { Remove(true); });
    On(pui::Notify::SelChange, kPick, [this] { PickChanged(); });
    On(pui::Notify::Clicked, kGrpIns, [this] { RunGroupSheet(1); });
    On(pui::Notify::Clicked, kGrpMod, [this] { RunGroupSheet(2); });
    On(pui::Notify::Clicked, kGrpCpy, [this] { RunGroupSheet(5); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        // SetCurrent moves the grid's cell itself, so without this test its own message would call
        // it again.
        if (!busy_) SetCurrent(scaleutil::GridRow(lp));
        return intptr_t(0);
    });
}

// Keeps the address of the caller's list pointer, so that OnOK can replace the list. The two words
// are the starting statistics of new items, zero when none are given. It must run before the
// dialog opens, since the pick list and the rows are filled from these values.
void CStubItems::SetList(CStubItems* dlg, FIG_ITEM_LIST** holder, const uint32_t* newWords,
                         bool formFields) {
    if (!dlg) return;
    dlg->holder_ = holder;
    dlg->words_[0] = newWords ? newWords[0] : 0;
    dlg->words_[1] = newWords ? newWords[1] : 0;
    dlg->formFields_ = formFields;
}

void CStubItems::FillPick() {
    pui::Control& list = Item(kPick);
    list.ResetContent();
    // The form number leads the list, and the other four fields follow after the questions and
    // groups.
    if (formFields_) list.AddString("Form Number", kFormField + 0);
    QST_STORE* s = Qst_ProjectStore();
    for (int q = 1; q <= Qst_Count(s); ++q)
        list.AddString(RptDlg_Fmt("Q%d: ", q) + QstLabel(q, kPickMax), q);
    const QGROUP_LIST* groups = QGroup_ProjectList();
    // Without a group list the loop adds nothing.
    for (int g = 1; groups && g <= groups->count; ++g) {
        char label[kPickMax + 1] = "";
        QGroup_GetLabel(groups, g, label, int(sizeof label));
        list.AddString(label, intptr_t(ITEM_REF_QGROUP | g));
    }
    if (formFields_) {
        static constexpr const char* kNames[] = {"Form Created By", "Form Creation Date",
                                                 "Form Questionnaire", "Form Unique ID"};
        for (int code = 1; code < kFields; ++code)
            list.AddString(kNames[code - 1], kFormField + code);
    }
    // Refilling drops the selection, so the group buttons have to be set again.
    PickChanged();
}

bool CStubItems::OnInitDialog() {
    Item(kGrpIns).SetImage(GDIx_iconInsH());
    Item(kGrpMod).SetImage(GDIx_iconModH());
    Item(kGrpCpy).SetImage(GDIx_iconCamera());
    grid_.AttachToDlg(kGrid, this, 2, 0, 0);
    pui::GridCtl* g = grid_.Grid();
    g->SetColCount(3);
    grid_.SetColumn(kColItem, "Item", 0, -1);
    grid_.SetColumn(kColLabel, "Label (may be overridden)", 0, GRID_KIND_EDIT);
    grid_.SetColumn(kColOld, "", 0, -1);
    // The third column gets no width: it holds each row's old place for OnOK and is not meant to
    // be seen.
    static constexpr uint16_t kPct[] = {35, 65, 0};
    grid_.SetColWidthsPct(kPct, 3);
    FillPick();
    const FIG_ITEM_LIST* l = holder_ ? *holder_ : nullptr;
    const int n = l ? l->count : 0;
    busy_ = true;
    g->SetRowCount(n);
    for (int k = 0; k < n; ++k) {
        const FIG_ITEM& i = l->items[k];
        const intptr_t ref = RefOfItem(i);
        // A label of the item's own wins over the default one, and is cut to 200 characters.
        const std::string label = (i.flags & FIGITEM_OWN_LABEL) && i.label
                                      ? std::string(i.label).substr(0, kLabelMax)
                                      : DefaultLabel(ref);
        // The second k + 1 is the item's place in the old list. It stays with the row when rows
        // are inserted or removed above it.
        PutRow(k + 1, ref, label, k + 1);
    }
    busy_ = false;
    SetCurrent(0);
    return true;
}

void CStubItems::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

void CStubItems::PutRow(int row, intptr_t ref, const std::string& label, int old) {
    pui::GridCtl* g = grid_.Grid();
    const int saved = grid_.UnlockReadOnly();
    g->SetValue(row, kColItem, ItemText(ref));
    g->SetValue(row, kColLabel, label);
    g->SetValue(row, kColOld, std::to_string(old));
    grid_.RestoreReadOnly(saved);
}

// Makes a row current, or none when the number is outside the grid. Insert and Remove are enabled
// only with a current row, which their handlers rely on.
void CStubItems::SetCurrent(int row) {
    pui::GridCtl* g = grid_.Grid();
    row_ = g && row >= 1 && row <= g->GetRowCount() ? row : 0;
    if (g) {
        busy_ = true;
        g->SetCurrentCell(row_, row_ ? kColLabel : 0);
        busy_ = false;
    }
    for (int id : {int(kInsert), int(kInsertAll), int(kRemove)})
        EnableItem(id, row_ > 0);
}

// Copies picked entries into the grid, before the current row when inserting, else at the end. All
// takes the whole pick list, while a selection is limited to its first 200 entries.
void CStubItems::AddEntries(bool all, bool insert) {
    if (insert && row_ <= 0) return;
    pui::Control& list = Item(kPick);
    std::vector<int> picked;
    if (all) {
        for (int i = 0; i < list.GetCount(); ++i)
            picked.push_back(i);
    } else {
        picked = list.GetSelItems();
        if (int(picked.size()) > kTakeMax) picked.resize(size_t(kTakeMax));
    }
    if (picked.empty()) return;
    pui::GridCtl* g = grid_.Grid();
    const int at = insert ? row_ : g->GetRowCount() + 1;
    busy_ = true;
    if (insert)
        g->InsertRows(at, int(picked.size()));
    else
        g->SetRowCount(g->GetRowCount() + int(picked.size()));
    for (size_t k = 0; k < picked.size(); ++k) {
        const intptr_t ref = list.GetItemData(picked[k]);
        // The old place 0 marks a new row, which OnOK may still match with an old item.
        PutRow(at + int(k), ref, DefaultLabel(ref), 0);
    }
    busy_ = false;
    if (insert) {
        // The row that was current stays so: with row 4 current and 3 rows inserted above it, it
        // is now row 7.
        SetCurrent(row_ + int(picked.size()));
        return;
    }
    // The selection is cleared after adding, otherwise OnOK would ask whether these entries should
    // still be added.
    for (int i = 0; i < list.GetCount(); ++i)
        list.SetSelected(i, false);
    PickChanged();
    SetCurrent(0);
}

void CStubItems::Remove(bool all) {
    pui::GridCtl* g = grid_.Grid();
    busy_ = true;
    if (all) {
        g->SetRowCount(0);
        busy_ = false;
        SetCurrent(0);
        return;
    }
    if (row_ <= 0) {
        busy_ = false;
        return;
    }
    const int row = row_;
    g->RemoveRows(row, 1);
    busy_ = false;
    // The row that moved up into the gap becomes current. Of 5 rows, removing row 3 leaves the
    // former row 4 current, while removing row 5 leaves none.
    SetCurrent(row <= g->GetRowCount() ? row : 0);
}

// Gives 0 unless exactly one entry is selected, since the group sheet edits or copies one group at
// a time.
int CStubItems::OneGroupPicked() const {
    auto& list = const_cast<CStubItems*>(this)->Item(kPick);
    const std::vector<int> picked = list.GetSelItems();
    if (picked.size() != 1) return 0;
    return ItemRef_GroupNum(ITEM_REF(list.GetItemData(picked[0])));
}

void CStubItems::PickChanged() {
    const bool one = OneGroupPicked() > 0;
    EnableItem(kGrpMod, one);
    EnableItem(kGrpCpy, one);
}

void CStubItems::RunGroupSheet(int mode) {
    // Mode 1 makes a new group and needs none picked; the other modes stop without one.
    const int g = mode == 1 ? 0 : OneGroupPicked();
    if (mode != 1 && g <= 0) return;
    const char* caption = mode == 1 ? "Insert Group" : mode == 2 ? "Edit Group" : "Copy Group";
    // Only a positive result means the groups may have changed and the pick list is filled again.
    if (QGroup_RunSheet(this, caption, mode, g) > 0) FillPick();
}

// Builds the new list in steps: rows find their old items, items are moved or started afresh,
// labels are settled, and the caller's list is replaced. Returning early leaves the old list as it
// was and the dialog open.
void CStubItems::OnOK() {
    pui::GridCtl* g = grid_.Grid();
    const int rows = g ? g->GetRowCount() : 0;
    if (rows <= 0) {
        pui::MessageBox(this, "There are no items in the list to be saved", kTitle,
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // Yes goes back to the dialog so that the user can add the entries; any other reply goes on
    // saving.
    if (!Item(kPick).GetSelItems().empty() &&
        pui::MessageBox(this,
                        "There are items selected in the \"from\" list.\r\n\r\nDid you want to "
                        "add them before saving?",
                        kTitle, pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes)
        return;
    FIG_ITEM_LIST* old = holder_ ? *holder_ : nullptr;
    const int oldCount = old ? old->count : 0;
    // An old item moves into one row only: the rows that name their place
    // claim theirs first.
    std::vector<bool> claimed(size_t(oldCount) + 1, false);
    std::vector<int> source(size_t(rows) + 1, 0);
    std::vector<intptr_t> refs(size_t(rows) + 1, 0);
    for (int r = 1; r <= rows; ++r) {
        refs[size_t(r)] = RefOfText(g->GetValue(r, kColItem));
        const int at = std::atoi(g->GetValue(r, kColOld).c_str());
        // A place is honoured once and only within the old list, so two rows cannot take the same
        // item.
        if (at >= 1 && at <= oldCount && !claimed[size_t(at)]) {
            source[size_t(r)] = at;
            claimed[size_t(at)] = true;
        }
    }
    for (int r = 1; r <= rows; ++r) {
        // A second pass serves new rows only. If Q5 was removed and added again, its row finds the
        // old Q5 item and keeps its settings.
        if (source[size_t(r)] || std::atoi(g->GetValue(r, kColOld).c_str()) != 0) continue;
        int match = 0, matches = 0;
        for (int k = 1; k <= oldCount; ++k)
            if (RefOfItem(old->items[k - 1]) == refs[size_t(r)]) {
                match = k;
                ++matches;
            }
        // Two old items with the same reference leave it unclear which one is meant, so the row
        // then starts afresh.
        if (matches == 1 && !claimed[size_t(match)]) {
            source[size_t(r)] = match;
            claimed[size_t(match)] = true;
        }
    }
    FIG_ITEM_LIST* made = nullptr;
    Fig_SizeItemList(&made, rows);
    if (!made) return;
    MORVELL_UTIL* u = App_GetUtil();
    made->count = int16_t(rows);
    for (int r = 1; r <= rows; ++r) {
        FIG_ITEM& item = made->items[r - 1];
        Fig_InitItem(&item);
        if (const int k = source[size_t(r)]) {
            // The plain copy shares the old item's pointers. The old item is detached before the
            // old list is freed below, so that what has moved is not freed with it.
            item = old->items[k - 1];
            item.util.Initialize(u);
            Fig_DetachItem(&old->items[k - 1]);
        } else {
            // A new row takes the starting statistics from SetList; the second word is copied bit
            // for bit.
            item.stat.stats = words_[0];
            std::memcpy(&item.stat.boxes, &words_[1], sizeof words_[1]);
        }
        const intptr_t ref = refs[size_t(r)];
        if (IsField(ref)) {
            item.item = 0;
            // The property bits are cleared before the new code goes in, as an old code could
            // otherwise mix with it. RefOfItem reads the same bits back.
            item.flags = (item.flags & ~FIGITEM_PROPERTY) | (uint32_t(ref - kFormField) << 2);
        } else {
            item.item = ITEM_REF(ref);
        }
        const std::string label = g->GetValue(r, kColLabel).substr(0, kLabelMax);
        char* own = item.label;
        u->ShoFree(&own);
        // A label equal to the default is not stored, so the item goes on following its question
        // or group when that is renamed. Only a label that differs is kept as the item's own.
        if (label == DefaultLabel(ref)) {
            item.flags &= ~FIGITEM_OWN_LABEL;
        } else {
            item.flags |= FIGITEM_OWN_LABEL;
            u->ShoStrCpy(&own, label.c_str());
        }
        item.label = own;
    }
    // The old list goes only after every row has taken what it needs from it.
    Fig_FreeItemList(holder_);
    *holder_ = made;
    EndDialog(pui::kIdOk);
}

// Gives the label by the same rule as the grid rows: the item's own if it has one, else the name
// of its field, group or question.
std::string StubItems_ItemLabel(const FIG_ITEM& item) {
    if ((item.flags & FIGITEM_OWN_LABEL) && item.label)
        return std::string(item.label).substr(0, kLabelMax);
    if (!item.item) return FigItem_PropertyName(int((item.flags & FIGITEM_PROPERTY) >> 2));
    return DefaultLabel(intptr_t(item.item));
}
