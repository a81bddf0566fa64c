/*
 * Lets the user pick what a figure reports on and edits the sheet's working figure as the choice
 * is made. Load derives the mode (0 question, 1 question group, 2 stub list) from the figure, Fill
 * lists the candidates for that mode, and Refresh points the sheet at the matching item and sets
 * up its controls. The binning handlers then work on whatever sh_->CurItem() returns, so Refresh
 * must have selected an item before them. Some controls are read only by Store, which is why
 * handlers that leave an item call it first. A stub list belongs either to the figure or to the
 * sheet's SavedStubs and is moved between them, not copied.
 */
#include "report_dialogs/figpage_qst.h"

#include "app/dlg_bins.h"
#include "questionnaire/qst_store.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/rescale_sheet.h"
#include "report_dialogs/rptdlg_util.h"
#include "report_dialogs/stubitems.h"
#include "resources/gdix_icons.h"

#include <cstring>
#include <iterator>

namespace {

// Control numbers of dialog 1255. The binning ones, such as 3425 and 2344, have the same numbers
// in dialog 1400, so one BIN_CTRL_IDS table can serve both pages.
enum : int {
    kGroupBox = 3861,
    kQuestion = 3426,
    kGroup = 3427,
    kStubs = 3428,
    kEditItems = 3326,
    kListCaption = 2462,
    kList = 2461,
    kGrpNew = 3431,
    kGrpEdit = 3432,
    kGrpCopy = 3437,
    kAsXtab = 4388,
    kGroupAs = 3925,
    kBoth = 3926,
    kComponents = 3928,
    kWhole = 3927,
    kApplyAll = 2463,
    kNone = 3425,
    kRescale = 3424,
    kAutoCode = 3423,
    kNumBins = 3421,
    kWidth = 3422,
    kRescaleCombo = 2344,
    kRescaleNew = 2348,
    kRescaleEdit = 2354,
    kRescaleCopy = 3439,
};

// Longest label shown in the list, without the terminator; the buffers in Fill are one byte
// larger.
constexpr int kLabelMax = 90;
constexpr uint32_t kStatPieStack = FIG_SHOW_PERCENTS;
// Flag bits 18 and 19 of a figure item: bit 19 marks a binning chosen on
// this page, unless bit 18 holds it back.
constexpr uint32_t kBinHold = 1u << 18;
// Set through MarkBinning only, so that the bit 18 test is not bypassed.
constexpr uint32_t kBinChosen = 1u << 19;

// Indexed by figure type less one, so the order must follow the type numbers: type 2 takes entry
// 1, "Table For".
const char* const kGroupCaptions[] = {"Text For",        "Table For",      "Table+Bars For",
                                      "Bar Graph For",   "Line Chart For", "Pie Chart For",
                                      "Stacked Bars For"};

// Copies the binning fields out of an item so that the shared dialog helpers can change them.
// PutOutput is the way back; without it their changes are lost.
ITEM_OUTPUT OutputOf(const FIG_ITEM* i) {
    return ITEM_OUTPUT{i->bins.bin, i->bins.sort, i->bins.binFlags};
}

void PutOutput(FIG_ITEM* i, const ITEM_OUTPUT& o) {
    i->bins.bin = o.bin;
    i->bins.sort = o.sort;
    i->bins.binFlags = o.options;
}

void MarkBinning(FIG_ITEM* i) {
    if (!(i->flags & kBinHold)) i->flags |= kBinChosen;
}

// True when the figure's own banner starts with a question group, which is how "group in place of
// the crosstab" is recorded. The count is tested before items[0] is touched.
bool OwnGroupXtab(const FIGURE* f) {
    return f && f->ownBanner && Banner_Count(f->ownBanner) >= 1 &&
           BannerItem_Kind(&f->ownBanner->items[0]) == BANNER_KIND_GROUP;
}

// The figure's pointer is cleared before the banner is freed, so the figure never holds a pointer
// to freed memory.
void FreeOwnBanner(FIGURE* f) {
    BANNER* own = f->ownBanner;
    f->ownBanner = nullptr;
    Banner_Free(&own);
}

int GroupCount() {
    const QGROUP_LIST* l = QGroup_ProjectList();
    return l ? l->count : 0;
}

} // namespace

const BIN_CTRL_IDS FIG_QST_BIN_IDS = {kNone,
                                      kRescale,
                                      kAutoCode,
                                      kNumBins,
                                      {3392, 3394, 3396, 3398, 3399},
                                      {3393, 3397, 3395, 3401, 3400, 3402},
                                      {kRescaleNew, kRescaleEdit, kRescaleCopy},
                                      kRescaleCombo,
                                      kWidth,
                                      2464,
                                      2465};
namespace {
const BIN_CTRL_IDS& kBinIds = FIG_QST_BIN_IDS;
} // namespace

// The statistics words that new stub items start from.
void FigQgs_DefaultStubWords(const FIGURE* f, uint32_t words[2]) {
    // The result is both words zero only for a null figure; every other path fills them in.
    words[0] = 0;
    words[1] = 0;
    if (!f) return;
    const FIG_STUB_LIST* s = f->stubs;
    // Reads four bytes starting at the box counts as one word. Only its low byte is compared
    // below, but the whole word is handed on.
    auto after = [](const FIG_ITEM& i) {
        uint32_t w = 0;
        std::memcpy(&w, &i.stat.boxes, sizeof w);
        return w;
    };
    // One stub item trivially agrees with itself. A list whose items differ, or an empty list,
    // falls through to the fixed words at the end; the figure's own item is consulted only when
    // there is no list at all.
    if (s && s->count > 0) {
        bool same = true;
        for (int k = 1; k < s->count && same; ++k)
            same = s->items[k].stat.stats == s->items[0].stat.stats &&
                   (after(s->items[k]) & 0xFF) == (after(s->items[0]) & 0xFF);
        if (same) {
            words[0] = s->items[0].stat.stats;
            words[1] = after(s->items[0]);
            return;
        }
    } else if (!s && f->item.stat.stats != 0) {
        words[0] = f->item.stat.stats;
        words[1] = after(f->item);
        return;
    }
    words[0] = 0x40020;
    // Replaces the low byte and keeps the rest of the first stub item's word: 0x0322 becomes
    // 0x0311. With no stub item the word is just 0x11.
    words[1] = ((s && s->count > 0 ? after(s->items[0]) : 0u) & ~0xFFu) | 0x11u;
}

// Ties each control to its handler. The loops capture id by value because the handlers run long
// after the loop variable is gone.
CFigDlg_For_QGS::CFigDlg_For_QGS() : CFigPage(kTemplateId) {
    On(pui::Notify::Clicked, kQuestion, [this] { ModeClicked(0); });
    On(pui::Notify::Clicked, kGroup, [this] { ModeClicked(1); });
    On(pui::Notify::Clicked, kStubs, [this] { ModeClicked(2); });
    On(pui::Notify::SelChange, kList, [this] { ListChanged(); });
    On(pui::Notify::Clicked, kAsXtab, [this] { Refresh(false); });
    On(pui::Notify::Clicked, kGrpNew, [this] { RunGroup(1); });
    On(pui::Notify::Clicked, kGrpEdit, [this] { RunGroup(2); });
    On(pui::Notify::Clicked, kGrpCopy, [this] { RunGroup(5); });
    On(pui::Notify::Clicked, kEditItems, [this] { EditItemList(); });
    On(pui::Notify::SelChange, kRescaleCombo, [this] { RescaleChosen(); });
    On(pui::Notify::Clicked, kRescaleNew, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kRescaleEdit, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kRescaleCopy, [this] { RunRescale(5); });
    for (int id : {kNone, kRescale, kAutoCode, kNumBins})
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.date)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.time)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
}

// Type 5 has no case and gets 0, as does any unknown type.
int CFigDlg_For_QGS::HelpFor(int type) const {
    switch (type) {
    case 1:
        return 431;
    case 2:
        return 435;
    case 3:
        return 441;
    case 4:
        return 447;
    case 6:
        return 453;
    case 7:
        return 458;
    default:
        return 0;
    }
}

bool CFigDlg_For_QGS::OnInitDialog() {
    GDIx_SetPickerIcons(*this, kGrpNew, kGrpEdit, kGrpCopy);
    GDIx_SetPickerIcons(*this, kRescaleNew, kRescaleEdit, kRescaleCopy);
    return true;
}

void CFigDlg_For_QGS::Load() {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    const int type = f->type;
    if (type >= 1 && type <= int(std::size(kGroupCaptions)))
        SetItemText(kGroupBox, kGroupCaptions[type - 1]);
    stub_ = 0;
    const bool stubsAllowed = type == FIG_TYPE_TEXT || type == FIG_TYPE_TABLE;
    // Other figure types cannot show a stub list, so it is parked in the sheet's SavedStubs
    // instead of being deleted. Whatever was parked before is freed first, or it would leak. With
    // f->stubs now null, the code below treats the figure as having a single item.
    if (!stubsAllowed) {
        ShowItem(kStubs, false);
        if (f->stubs) {
            sh_->FreeSavedStubs();
            sh_->SavedStubs() = f->stubs;
            f->stubs = nullptr;
        }
    } else {
        ShowItem(kStubs, true);
        CheckItem(kStubs, f->stubs ? 1 : 0);
    }
    if (f->stubs) {
        mode_ = 2;
        picked_ = 0;
        CheckItem(kQuestion, 0);
        CheckItem(kGroup, 0);
    } else {
        picked_ = f->item.item;
        // Store leaves the item at 0 when a group takes the crosstab's place, so the group is
        // recovered here from the banner's first item.
        if (OwnGroupXtab(f) && !f->banner) {
            picked_ = f->ownBanner->items[0].part1;
            f->item.item = picked_;
        }
        // The kind is tested as well as the number, so a group reference with number 0, which Fill
        // makes when the project has no groups, still opens in group mode.
        mode_ = ItemRef_GroupNum(picked_) || (picked_ & ITEM_REF_KINDS) == ITEM_REF_QGROUP ? 1 : 0;
        CheckItem(kQuestion, mode_ == 0 ? 1 : 0);
        CheckItem(kGroup, mode_ == 1 ? 1 : 0);
    }
    Fill(true);
}

// Rebuilds the list for the current mode and settles the selection, then lets Refresh update the
// rest. Each row's item data is a 1-based question, group or stub number, which ListChanged turns
// back into a choice.
void CFigDlg_For_QGS::Fill(bool loading) {
    FIGURE* f = Fig();
    if (!f) return;
    pui::Control& list = Item(kList);
    list.ResetContent();
    if (mode_ == 0) {
        SetItemText(kListCaption, "Pick the Question:");
        QST_STORE* s = Qst_ProjectStore();
        const int n = Qst_Count(s);
        int at = -1;
        for (int q = 1; q <= n; ++q) {
            char label[kLabelMax + 1] = "";
            if (const QST_RCD* r = Qst_Get(s, q)) Qst_CatRptLabelAnsi(r, label, kLabelMax);
            const int k = list.AddString(RptDlg_Fmt("Q%d: ", q) + label, q);
            if (q == ItemRef_QstNum(picked_)) at = k;
        }
        // The picked question is not in the list, for instance because ModeClicked reset it to 0.
        // The first one is taken instead, and the figure's item is changed to match, even while
        // loading.
        if (at < 0) {
            at = 0;
            picked_ = n > 0 ? ITEM_REF(1) : ITEM_REF(0);
        }
        if (n > 0) list.SetCurSel(at);
        f->item.item = picked_;
    } else if (mode_ == 1) {
        SetItemText(kListCaption, "Pick the Question Group:");
        const QGROUP_LIST* groups = QGroup_ProjectList();
        const int n = GroupCount();
        int at = -1;
        for (int g = 1; g <= n; ++g) {
            char label[kLabelMax + 1] = "";
            QGroup_GetLabel(groups, g, label, int(sizeof label));
            const int k = list.AddString(label, g);
            if (g == ItemRef_GroupNum(picked_)) at = k;
        }
        // Same fallback for groups. With no groups the reference keeps the group kind with number
        // 0, so the mode can still be told from it.
        if (at < 0) {
            at = 0;
            picked_ = ITEM_REF(ITEM_REF_QGROUP | (n > 0 ? 1 : 0));
        }
        if (n > 0) list.SetCurSel(at);
        f->item.item = picked_;
    } else {
        SetItemText(kListCaption, "Pick the Stub Item:");
        const FIG_STUB_LIST* s = f->stubs;
        const int n = s ? s->count : 0;
        for (int k = 1; k <= n; ++k) {
            const FIG_ITEM& i = s->items[k - 1];
            const int g = ItemRef_GroupNum(i.item);
            const std::string head =
                g ? RptDlg_Fmt("G%d: ", g) : RptDlg_Fmt("Q%d: ", ItemRef_QstNum(i.item));
            list.AddString(head + StubItems_ItemLabel(i), k);
        }
        // Every refill goes back to the first stub item; stub_ is 0 only when the list is empty.
        if (n > 0) {
            stub_ = 1;
            list.SetCurSel(0);
        } else {
            stub_ = 0;
        }
    }
    for (int id : {kGrpNew, kGrpEdit, kGrpCopy})
        ShowItem(id, mode_ == 1);
    ShowItem(kEditItems, mode_ == 2);
    Refresh(loading);
}

// With a stub list the group comes from the sheet's current item, since picked_ is not kept for
// stub items; otherwise it comes from picked_.
int CFigDlg_For_QGS::GroupInQuestion() const {
    const FIGURE* f = Fig();
    if (f && f->stubs) {
        const FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
        return cur ? ItemRef_GroupNum(cur->item) : 0;
    }
    return ItemRef_GroupNum(picked_);
}

// Whether the controls for showing a group, and for using it as the crosstab, apply: the mode must
// be 1, the group must exist and be item based, and the figure must not be Text.
bool CFigDlg_For_QGS::GroupEligible() const {
    const int g = GroupInQuestion();
    QGROUP* rec = g ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
    return rec && FigType() != FIG_TYPE_TEXT && mode_ == 1 && QGroup_IsItemBased(rec);
}

// Brings the page in line with the selected item. When loading is true the check boxes are set
// from the figure; when false, kAsXtab is left as the user set it and read from the screen.
void CFigDlg_For_QGS::Refresh(bool loading) {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    if (mode_ == 1) {
        const bool any = GroupCount() > 0;
        EnableItem(kGrpEdit, any);
        EnableItem(kGrpCopy, any);
    }
    // Must come before CurItem below, which otherwise still returns the item selected earlier.
    if (mode_ == 2)
        sh_->SelectItem(stub_, 1);
    else
        sh_->SelectItem(0, 0);
    FIG_ITEM* cur = sh_->CurItem();
    ShowItem(kApplyAll, false);
    if (!loading && cur) cur->bins.binFlags &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);

    const bool eligible = GroupEligible();
    if (eligible && loading) CheckItem(kAsXtab, !f->banner && OwnGroupXtab(f) ? 1 : 0);
    const bool asXtab = eligible && IsItemChecked(kAsXtab) == 1;

    ITEM_OUTPUT out = cur ? OutputOf(cur) : ITEM_OUTPUT{};
    int16_t rescale = cur ? cur->rescale : 0;
    const ITEM_REF ref = cur ? cur->item : ITEM_REF(0);
    // The helper may change both the rescale and the output settings, so it gets copies, and both
    // are written back to the item afterwards.
    Dlg_UpdateBinControls(this, loading, f->type, asXtab, &ref, &rescale, &out, kBinIds);
    if (cur) {
        PutOutput(cur, out);
        cur->rescale = rescale;
    }

    if (eligible) {
        const int type = f->type;
        // These three types offer no choice of how the group is shown, so any earlier choice is
        // cleared along with hiding the controls.
        if (type == FIG_TYPE_TABLE_BAR || type == FIG_TYPE_PIE || type == FIG_TYPE_STACKED_BAR) {
            if (cur) cur->flags &= ~FIGITEM_GROUP_AS;
            for (int id : {kGroupAs, kBoth, kComponents, kWhole})
                ShowItem(id, false);
        } else {
            for (int id : {kGroupAs, kBoth, kComponents, kWhole})
                ShowItem(id, true);
            int check = kWhole;
            if (asXtab) {
                // As a crosstab, the choice lives in the own banner's flag instead of the item's.
                // A figure with no own banner yet starts with kBoth; kWhole is not offered.
                const bool both = !f->ownBanner || (f->ownBanner->flags & BANNER_WHOLE_GROUP);
                check = both ? kBoth : kComponents;
                ShowItem(kWhole, false);
            } else {
                // The choice sits from bit 7 up: 0x80 gives 1 (kBoth), 0x100 gives 2
                // (kComponents), and 0 gives kWhole.
                const uint32_t as = cur ? (cur->flags & FIGITEM_GROUP_AS) >> 7 : 0;
                check = as == 1 ? kBoth : as == 2 ? kComponents : kWhole;
            }
            for (int id : {kBoth, kComponents, kWhole})
                CheckItem(id, id == check ? 1 : 0);
        }
        ShowItem(kAsXtab, true);
    } else {
        for (int id : {kAsXtab, kGroupAs, kBoth, kComponents, kWhole})
            ShowItem(id, false);
    }
}

// The binning part of Refresh alone, for use after a binning or rescale change. It neither
// reselects the item nor touches the group controls.
void CFigDlg_For_QGS::UpdateBins() {
    FIGURE* f = Fig();
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (!f || !cur) return;
    ITEM_OUTPUT out = OutputOf(cur);
    int16_t rescale = cur->rescale;
    const ITEM_REF ref = cur->item;
    const bool asXtab = GroupEligible() && IsItemChecked(kAsXtab) == 1;
    Dlg_UpdateBinControls(this, 0, f->type, asXtab, &ref, &rescale, &out, kBinIds);
    PutOutput(cur, out);
    cur->rescale = rescale;
}

void CFigDlg_For_QGS::ModeClicked(int mode) {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    // Leaving the stub list. Store runs while the list is still attached and mode_ still has its
    // old value, so the controls are saved to the stub item they belong to. The list is then
    // parked for a later return, and picked_ is taken from the figure's own item.
    if (mode < 2 && f->stubs) {
        Store();
        sh_->FreeSavedStubs();
        sh_->SavedStubs() = f->stubs;
        f->stubs = nullptr;
        picked_ = f->item.item;
    } else if (mode == 2 && sh_->SavedStubs()) {
        Store();
        f->stubs = sh_->SavedStubs();
        sh_->SavedStubs() = nullptr;
    }
    mode_ = int16_t(mode);
    // A pick of the wrong kind is dropped, which makes Fill choose the first entry of the new
    // kind.
    if (mode == 1 && !ItemRef_GroupNum(picked_)) picked_ = 0;
    if (mode == 0 && ItemRef_GroupNum(picked_)) picked_ = 0;
    Fill(true);
}

void CFigDlg_For_QGS::ListChanged() {
    FIGURE* f = Fig();
    if (!f) return;
    pui::Control& list = Item(kList);
    const int sel = list.GetCurSel();
    if (sel < 0) return;
    const intptr_t data = list.GetItemData(sel);
    if (mode_ == 0) {
        picked_ = ITEM_REF(data);
        f->item.item = picked_;
    } else if (mode_ == 1) {
        picked_ = ITEM_REF(ITEM_REF_QGROUP | data);
        f->item.item = picked_;
    } else {
        // The sheet still points at the old stub item until Refresh runs, so its controls must be
        // stored before stub_ moves on.
        Store();
        stub_ = int16_t(data);
    }
    // The item changed: its binning controls are shown for its own scale.
    Refresh(true);
}

// Opens the group sheet to insert (1), edit (2) or copy (5) a group. A new or copied group becomes
// the pick; Fill then reads the labels again, as an edit may have changed them.
void CFigDlg_For_QGS::RunGroup(int mode) {
    FIGURE* f = Fig();
    if (!f || mode_ != 1) return;
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (f->stubs && !cur) return;
    int result = 0;
    if (mode == 1) {
        result = QGroup_RunSheet(this, "Insert Group", 1, 0);
    } else {
        const int n = GroupInQuestion();
        if (n <= 0) return;
        result = QGroup_RunSheet(this, "Edit Group", mode, n);
        // Editing leaves the figure on the same group, so the sheet's result is ignored.
        if (mode == 2) result = 0;
    }
    if (result > 0) {
        const ITEM_REF ref = ITEM_REF(ITEM_REF_QGROUP | (result & ITEM_REF_NUMBER));
        if (f->stubs)
            cur->item = ref;
        else
            picked_ = ref;
    }
    Fill(false);
}

void CFigDlg_For_QGS::EditItemList() {
    FIGURE* f = Fig();
    if (!f) return;
    // Saves the controls first, so that the list handed to the dialog holds the latest settings.
    Store();
    uint32_t words[2];
    FigQgs_DefaultStubWords(f, words);
    // The words above are worked out before this, as they depend on f->stubs. The list is detached
    // while the dialog works through holder's address, and whatever holder contains at the end is
    // given back to the figure.
    FIG_ITEM_LIST* holder = f->stubs;
    f->stubs = nullptr;
    CStubItems dlg(this);
    CStubItems::SetList(&dlg, &holder, words, false);
    dlg.DoModal();
    f->stubs = holder;
    Fill(false);
}

void CFigDlg_For_QGS::RescaleChosen() {
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (!cur) return;
    pui::Control& combo = Item(kRescaleCombo);
    const int sel = combo.GetCurSel();
    // No selection in the combo counts as no rescale, 0.
    cur->rescale = int16_t(sel >= 0 ? combo.GetItemData(sel) : 0);
    UpdateBins();
}

void CFigDlg_For_QGS::RunRescale(int mode) {
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (!cur) return;
    int result = 0;
    if (mode == 1) {
        // A new rescale is built on the current item's scale, so without one there is nothing to
        // open.
        if (!sh_->CurItemScale()) return;
        result = Rescale_RunSheet(this, 1, 0, sh_->CurItemScale());
    } else {
        result = Rescale_RunSheet(this, mode, cur->rescale, 0);
    }
    // A result of 0 or less keeps the rescale the item already had.
    if (result > 0) cur->rescale = int16_t(result);
    UpdateBins();
}

void CFigDlg_For_QGS::BinChosen(int id) {
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (!cur) return;
    ITEM_OUTPUT out = OutputOf(cur);
    // When the helper returns false, neither the output settings nor the binning mark are written.
    if (!Dlg_OnBinChoice(this, kBinIds, id, &cur->rescale, &out)) return;
    PutOutput(cur, out);
    if (id != kNone) MarkBinning(cur);
    UpdateBins();
}

// Writes the page to the working figure. It returns false only when the binning controls report a
// problem; with no current item, as with an empty stub list, there is nothing to store and leaving
// is allowed.
bool CFigDlg_For_QGS::Store() {
    FIGURE* f = Fig();
    FIG_ITEM* cur = sh_ ? sh_->CurItem() : nullptr;
    if (!f || !cur) return true;
    if (f->type == FIG_TYPE_PIE || f->type == FIG_TYPE_STACKED_BAR) cur->stat.stats = kStatPieStack;
    // Only the width is read here; the sorting is the statistics page's.
    ITEM_OUTPUT out = OutputOf(cur);
    if (const char* problem =
            Dlg_ReadBinControls(this, &cur->item, &cur->rescale, &out, kNumBins, kWidth)) {
        pui::MessageBox(this, problem, "", pui::kMbOk);
        return false;
    }
    if (IsItemChecked(kNumBins) == 1) cur->bins.bin = out.bin;

    const bool eligible = GroupEligible();
    if (eligible && IsItemChecked(kAsXtab) == 1) {
        BANNER* own = f->ownBanner;
        // Taken before the banner may be freed just below, so that the form selection carries over
        // to the new group crosstab.
        const int formSel = own && Banner_Count(own) >= 1 ? own->items[0].formSel : 0;
        if (own && Banner_Count(own) >= 1) {
            const int kind = BannerItem_Kind(&own->items[0]);
            if (kind == BANNER_KIND_2D || kind == BANNER_KIND_3D) FreeOwnBanner(f);
        }
        Fig_SetGroupAsXtab(f, ItemRef_GroupNum(picked_), formSel, IsItemChecked(kBoth) == 1);
        // The group now lives in the banner, not in the item; Load reads it back from there.
        cur->item = 0;
        if (f->type == FIG_TYPE_BAR && !f->ownBanner && !f->banner) Fig_SetK8Bit1(Tile(), 0);
        return true;
    }
    // The group no longer takes the crosstab's place. If the banner also carries a form selection
    // it is kept as a filter, with its other flag bits unchanged; otherwise the banner has no
    // further use and is freed.
    if (OwnGroupXtab(f)) {
        BANNER_ITEM& first = f->ownBanner->items[0];
        if (first.formSel)
            first.flags = (first.flags & ~BNI_KIND) | BANNER_KIND_FILTER;
        else
            FreeOwnBanner(f);
    }
    // Stub items keep their own references; only a figure without a list takes picked_.
    if (!f->stubs) {
        cur->item = picked_;
        if (eligible) {
            const uint32_t as = IsItemChecked(kBoth) == 1         ? 1u
                                : IsItemChecked(kComponents) == 1 ? 2u
                                                                  : 0u;
            cur->flags = (cur->flags & ~FIGITEM_GROUP_AS) | (as << 7);
        }
    }
    // Tested last, because the code above may have just freed the own banner.
    if (f->type == FIG_TYPE_BAR && !f->ownBanner && !f->banner) Fig_SetK8Bit1(Tile(), 0);
    return true;
}
