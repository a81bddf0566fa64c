// The "For" pages of Line Graph figures: by crosstab (1400) and of groups
// (1399).
#include "report_dialogs/figpage_line.h"

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_bins.h"
#include "app/dlg_pickers.h"
#include "app/textpal.h"
#include "appstate/dlg_helpers.h"
#include "editing/scale_util.h"
#include "questionnaire/qst_store.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "report/qgroup_edit.h"
#include "report/tally.h"
#include "report_dialogs/figpage_groups.h"
#include "report_dialogs/figpage_qst.h"
#include "report_dialogs/figstats.h"
#include "report_dialogs/rescale_sheet.h"
#include "report_dialogs/rptdlg_util.h"
#include "resources/gdix_icons.h"

#include <algorithm>
#include <utility>

using namespace figstat;

namespace {

using X = CFigDlg_For_LineXtb;
using G = CFigDlg_For_LineCG;

const BIN_CTRL_IDS& kBinIds = FIG_QST_BIN_IDS;

constexpr int kComboLabelMax = 90;
constexpr int kListLineMax = 80;

// Ties a frequency button to its statistic bit. The constructor copies a row into each click
// handler, so a new frequency needs just a row in the table below.
struct FREQ {
    int id;
    uint32_t bit;
};
constexpr FREQ kFreqs[] = {{kRadLinePercents, kPercent},
                           {kRadLineCounts, kCounts},
                           {kRadLineCumPercents, kCumPercent},
                           {kRadLineCumCounts, kCumCounts}};

// True when the figure is a line graph of the wanted kind. Both Save methods start with it, so a
// page whose kind no longer matches FIG_LINE_GROUPS leaves the figure alone.
bool IsLine(const FIGURE* f, bool groups) {
    return f && f->type == FIG_TYPE_LINE && ((f->flags & FIG_LINE_GROUPS) != 0) == groups;
}

int GroupCount() {
    const QGROUP_LIST* l = QGroup_ProjectList();
    return l ? l->count : 0;
}

// Gives 0 for no group and for a number the project list does not have, so an empty line counts as
// a group without items.
int ItemsOf(int g) {
    const QGROUP* q = g > 0 ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
    return q ? q->itemCount : 0;
}

void Warn(pui::Wnd* page, const std::string& text) {
    pui::MessageBox(page, text.c_str(), "Line Graph", pui::kMbOk | pui::kMbIconWarning);
}

} // namespace

// ==== By crosstab ====

CFigDlg_For_LineXtb::CFigDlg_For_LineXtb() : CFigDlg_ChoicePage(kTemplateId) {
    for (const FREQ& r : kFreqs) {
        const FREQ k = r;
        On(pui::Notify::Clicked, k.id, [this, k] { Chosen(k.id, k.bit); });
    }
    On(pui::Notify::Clicked, kCompare, [this] { SwitchToGroups(); });
    On(pui::Notify::Clicked, kQuestion, [this] { KindClicked(false); });
    On(pui::Notify::Clicked, kGroup, [this] { KindClicked(true); });
    On(pui::Notify::SelChange, kCombo, [this] { ComboChanged(); });
    // The modes 1, 2 and 5 mean insert, edit and copy, for the group sheet and the rescale sheet
    // alike.
    On(pui::Notify::Clicked, kGrpNew, [this] { RunGroup(1); });
    On(pui::Notify::Clicked, kGrpEdit, [this] { RunGroup(2); });
    On(pui::Notify::Clicked, kGrpCopy, [this] { RunGroup(5); });
    On(pui::Notify::SelChange, kRescaleCombo, [this] { RescaleChosen(); });
    On(pui::Notify::Clicked, kRescaleNew, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kRescaleEdit, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kRescaleCopy, [this] { RunRescale(5); });
    for (int id : {kBinIds.none, kBinIds.rescale, kBinIds.autoCode, kBinIds.numBins})
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.date)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    for (int id : kBinIds.time)
        On(pui::Notify::Clicked, id, [this, id] { BinChosen(id); });
    // The values match the stored field: 0 whole group, 1 both, 2 components.
    On(pui::Notify::Clicked, kComponents, [this] { ShowAs(2); });
    On(pui::Notify::Clicked, kWhole, [this] { ShowAs(0); });
    On(pui::Notify::Clicked, kBoth, [this] { ShowAs(1); });
}

bool CFigDlg_For_LineXtb::OnInitDialog() {
    GDIx_SetPickerIcons(*this, kGrpNew, kGrpEdit, kGrpCopy);
    GDIx_SetPickerIcons(*this, kRescaleNew, kRescaleEdit, kRescaleCopy);
    if (FIGURE* f = Fig()) {
        // A line graph that compared groups carries its first line over.
        const FIG_GROUPS* g = f->groups;
        // Only an unset item is filled, so one chosen earlier is kept. The group number is masked
        // before the kind bit is added, which keeps other bits out of the reference.
        if (!f->item.item && g && FigGroups_Count(g) >= 1 && g->groups[0] > 0) {
            f->item.item = ITEM_REF(ITEM_REF_QGROUP | (g->groups[0] & ITEM_REF_NUMBER));
            f->item.rescale = g->rescales[0];
            f->item.stat.stats = g->stat.stats;
            f->item.stat.boxes = g->stat.boxes;
        }
        // Read after the carry-over, since a line taken from the groups makes this a group item.
        group_ = (f->item.item & ITEM_REF_KINDS) == ITEM_REF_QGROUP;
        // Save does nothing while this flag is set, so it has to be cleared for the page's edits
        // to reach the figure.
        f->flags &= ~FIG_LINE_GROUPS;
    }
    CheckItem(kVersusXtab, 1);
    CheckItem(kCompare, 0);
    return true;
}

// Edits go to block_, a copy of the figure's item, and reach the figure when Save succeeds. The
// pointer to the label stays with the figure: the copy drops it here and Save takes it from the
// figure again.
void CFigDlg_For_LineXtb::Load() {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    sh_->SelectItem(0, 0);
    block_ = f->item;
    block_.label = nullptr;
    CheckItem(kVersusXtab, 1);
    CheckItem(kCompare, 0);
    // Set before Refresh so that ShowAs may redraw the statistics. Until it is set, Save returns
    // true without touching the figure.
    loaded_ = true;
    Refresh(true);
}

// Lists the project's groups or questions, with the 1-based number as item data, and selects the
// one in block_.item. When that is not in the list, block_.item itself changes to the first entry.
void CFigDlg_For_LineXtb::FillCombo() {
    pui::Control& c = Item(kCombo);
    c.ResetContent();
    int at = -1, n = 0;
    if (group_) {
        const QGROUP_LIST* groups = QGroup_ProjectList();
        n = GroupCount();
        for (int g = 1; g <= n; ++g) {
            char label[kComboLabelMax + 1] = "";
            QGroup_GetLabel(groups, g, label, int(sizeof label));
            const int k = c.AddString(label, g);
            if (g == ItemRef_GroupNum(block_.item)) at = k;
        }
    } else {
        QST_STORE* s = Qst_ProjectStore();
        n = Qst_Count(s);
        for (int q = 1; q <= n; ++q) {
            std::string label = RptDlg_Fmt("Q%d: ", q);
            std::string buf(size_t(kComboLabelMax) + 1, '\0');
            // The prefix uses up part of the 90 characters: "Q12: " takes 5, so the size passed is
            // 91 - 5 = 86.
            if (const QST_RCD* r = Qst_Get(s, q))
                Qst_CatRptLabelAnsi(r, buf.data(), kComboLabelMax + 1 - int(label.size()));
            // c_str() ends the text at the first null; adding buf itself would bring in the
            // padding.
            const int k = c.AddString(label + buf.c_str(), q);
            if (q == ItemRef_QstNum(block_.item)) at = k;
        }
    }
    // For example, after a change from questions to groups with three groups in the project, the
    // item becomes group 1. With an empty list the number is 0 and nothing is selected.
    if (at < 0) {
        at = 0;
        const int first = n > 0 ? 1 : 0;
        block_.item = ITEM_REF(group_ ? (ITEM_REF_QGROUP | first) : first);
    }
    if (n > 0) c.SetCurSel(at);
}

// The order matters: FillCombo may replace block_.item, the bins are worked out from that item,
// and the statistics depend on item, rescale and bins together.
void CFigDlg_For_LineXtb::Refresh(bool activation) {
    if (!Fig()) return;
    CheckItem(kQuestion, group_ ? 0 : 1);
    CheckItem(kGroup, group_ ? 1 : 0);
    FillCombo();
    ShowAs((block_.flags & FIGITEM_GROUP_AS) >> 7);
    // The flag belongs to the item it was set for, so it is kept when the page is activated and
    // dropped when the refresh follows a choice by the user.
    if (!activation) block_.bins.binFlags &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
    UpdateBins(true);
    ShowStats(true);
}

// Shows the group controls and stores how the group is drawn, in the bits from 7 up: components is
// 2 << 7 = 256. For a question it hides them and leaves the bits; Save clears them.
void CFigDlg_For_LineXtb::ShowAs(uint32_t as) {
    for (int id : {int(kShowGroup), int(kComponents), int(kWhole), int(kBoth)})
        ShowItem(id, group_);
    for (int id : {int(kGrpNew), int(kGrpEdit), int(kGrpCopy)})
        ShowItem(id, group_);
    if (!group_) return;
    const bool any = GroupCount() > 0;
    EnableItem(kGrpEdit, any);
    EnableItem(kGrpCopy, any);
    // The stored field can hold 3, which none of the buttons stands for; it is taken as the whole
    // group.
    if (as > 2) as = 0;
    CheckItem(kComponents, as == 2 ? 1 : 0);
    CheckItem(kWhole, as == 0 ? 1 : 0);
    CheckItem(kBoth, as == 1 ? 1 : 0);
    const uint32_t was = block_.flags & FIGITEM_GROUP_AS;
    block_.flags = (block_.flags & ~FIGITEM_GROUP_AS) | (as << 7);
    // Which statistics are available depends on these bits, so they are shown again when the bits
    // change, but not while Load is still filling the page.
    if (was != (block_.flags & FIGITEM_GROUP_AS) && loaded_) ShowStats(true);
}

// The dialog helper works on local copies of the output settings and the rescale and may alter
// both; the results are written back to block_ afterwards. Callers that need the statistics call
// ShowStats after this.
void CFigDlg_For_LineXtb::UpdateBins(bool fromRecord) {
    FIGURE* f = Fig();
    if (!f) return;
    ITEM_OUTPUT out = OutputOf(block_.bins);
    int16_t rescale = block_.rescale;
    const ITEM_REF ref = block_.item;
    Dlg_UpdateBinControls(this, fromRecord, f->type, 0, &ref, &rescale, &out, kBinIds);
    TakeOutput(block_.bins, out);
    block_.rescale = rescale;
}

void CFigDlg_For_LineXtb::ShowStats(bool full) {
    FIGURE* f = Fig();
    if (!f) return;
    // Asks what the current item, rescale and bins allow, so block_ must be settled before the
    // call.
    uint32_t avail = Tally_GetAvailStats(Tally_ProjectCache(), block_.item, block_.rescale,
                                         &block_.bins, nullptr, nullptr);
    // Components have no frequencies of the whole group to draw.
    if (group_ && (block_.flags & FIGITEM_GROUP_AS)) avail &= ~(kPercent | kCounts | kCumPercent);
    avail_ = avail;
    // A statistic chosen earlier that the new item cannot give is dropped here, before the
    // controls are shown.
    block_.stat.stats &= avail;
    ShowChoice(this, f, &block_, avail_, full ? 1 : 0, &block_.stat, &sortCtx_);
}

void CFigDlg_For_LineXtb::KindClicked(bool group) {
    group_ = group;
    Refresh(false);
}

// Does not refill the combo, since its entries are unchanged. The rest follows the same order as
// Refresh: item, bins, statistics.
void CFigDlg_For_LineXtb::ComboChanged() {
    pui::Control& c = Item(kCombo);
    const int sel = c.GetCurSel();
    if (sel < 0) return;
    const int n = int(c.GetItemData(sel));
    block_.item = ITEM_REF(group_ ? (ITEM_REF_QGROUP | n) : n);
    ShowAs((block_.flags & FIGITEM_GROUP_AS) >> 7);
    block_.bins.binFlags &= uint16_t(~ITEM_OUT_NOT_AUTOCODED);
    UpdateBins(true);
    ShowStats(true);
}

// Edit and copy need a group to start from; insert does not. The refresh runs whatever the sheet
// returns, so the combo is built again from the current list.
void CFigDlg_For_LineXtb::RunGroup(int mode) {
    if (!group_) return;
    const int n = ItemRef_GroupNum(block_.item);
    int r = 0;
    if (mode == 1)
        r = QGroup_RunSheet(this, "Insert Group", 1, 0);
    else if (n > 0)
        r = QGroup_RunSheet(this, mode == 2 ? "Edit Group" : "Copy Group", mode, n);
    else
        return;
    // A positive result is the number of the new group. After an edit the item keeps its number.
    if (r > 0 && mode != 2) block_.item = ITEM_REF(ITEM_REF_QGROUP | (r & ITEM_REF_NUMBER));
    Refresh(false);
}

void CFigDlg_For_LineXtb::RescaleChosen() {
    pui::Control& c = Item(kRescaleCombo);
    const int sel = c.GetCurSel();
    block_.rescale = int16_t(sel >= 0 ? c.GetItemData(sel) : 0);
    UpdateBins(false);
    ShowStats(true);
}

void CFigDlg_For_LineXtb::RunRescale(int mode) {
    int r = 0;
    if (mode == 1) {
        // A new rescale is made for the scale of the current item; an item without one has nothing
        // to rescale, so no sheet opens.
        const int scale = Qst_GetRefScale(block_.item);
        if (!scale) return;
        r = Rescale_RunSheet(this, 1, 0, scale);
    } else {
        if (block_.rescale <= 0) return;
        r = Rescale_RunSheet(this, mode, block_.rescale, 0);
    }
    // Zero or less leaves the old rescale in place, but the controls are still updated below.
    if (r > 0) block_.rescale = int16_t(r);
    UpdateBins(false);
    ShowStats(true);
}

// The choice is tried on a copy of the output settings, so block_.bins stays as it was when the
// helper returns false.
void CFigDlg_For_LineXtb::BinChosen(int id) {
    ITEM_OUTPUT out = OutputOf(block_.bins);
    if (!Dlg_OnBinChoice(this, kBinIds, id, &block_.rescale, &out)) return;
    TakeOutput(block_.bins, out);
    UpdateBins(false);
    ShowStats(true);
}

// Reads the typed values into block_ and then copies it to the figure. With check false, as in
// SwitchToGroups, a missing crosstab is accepted, but a bad bin width or choice still stops the
// save.
bool CFigDlg_For_LineXtb::Save(bool check) {
    FIGURE* f = Fig();
    if (!IsLine(f, false) || !loaded_) return true;
    if (check && !(f->flags & FIG_XTAB)) {
        Warn(this, "Line Graph requires a crosstab question or banner.");
        return false;
    }
    // What was typed: the bin width, the box counts, "No Answers" and the
    // sort count.
    if (const char* problem = Dlg_ReadBinWidth(this, kNumBins, kWidth, &block_.bins.bin)) {
        pui::MessageBox(this, problem, "", pui::kMbOk);
        return false;
    }
    if (!ReadChoice(this, f, &block_, &block_.stat)) return false;
    uint32_t as = 0;
    // The buttons count only for a group; a question stores 0, which also clears bits left from an
    // earlier group.
    if (group_) as = IsItemChecked(kComponents) == 1 ? 2u : IsItemChecked(kBoth) == 1 ? 1u : 0u;
    block_.flags = (block_.flags & ~FIGITEM_GROUP_AS) | (as << 7);
    FIG_ITEM kept = block_;
    // block_ is a copy from the time of Load with its label cleared, so these two are taken from
    // the figure as it is now. Otherwise the assignment would lose the label.
    kept.util = f->item.util;
    kept.label = f->item.label;
    f->item = kept;
    FIG_GROUPS* g = f->groups;
    // Detached before it is freed, so the figure does not point at released memory.
    f->groups = nullptr;
    Fig_FreeGroups(&g);
    return true;
}

// The base class gets its turn only when Save succeeds; a refusal returns false.
bool CFigDlg_For_LineXtb::OnApply() {
    return Save(true) && CFigDlg_ChoicePage::OnApply();
}

bool CFigDlg_For_LineXtb::OnWizardFinish() {
    return Save(true) && CFigDlg_ChoicePage::OnWizardFinish();
}

void CFigDlg_For_LineXtb::SwitchToGroups() {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    // Must come before the flag is set, because Save ignores a figure marked as comparing groups.
    // If it fails, the buttons go back to show the kind that is still in force.
    if (!Save(false)) {
        CheckItem(kCompare, 0);
        CheckItem(kVersusXtab, 1);
        return;
    }
    f->flags |= FIG_LINE_GROUPS;
    // Keeps this page from writing block_ over the figure until Load has run again.
    loaded_ = false;
    sh_->SwitchLineMode();
}

// ==== Of groups ====

CFigDlg_For_LineCG::CFigDlg_For_LineCG() : CFigPage(kTemplateId) {
    On(pui::Notify::Clicked, kVersusXtab, [this] { SwitchToXtab(); });
    On(pui::Notify::SelChange, kList, [this] { ListChanged(); });
    On(pui::Notify::Clicked, kInsert, [this] { InsertLine(); });
    On(pui::Notify::Clicked, kDelete, [this] { DeleteLine(); });
    On(pui::Notify::Clicked, kUp, [this] { MoveLine(-1); });
    On(pui::Notify::Clicked, kDown, [this] { MoveLine(1); });
    On(pui::Notify::SelChange, kGroupCombo, [this] { GroupChosen(); });
    On(pui::Notify::Clicked, kGrpNew, [this] { RunGroup(1); });
    On(pui::Notify::Clicked, kGrpEdit, [this] { RunGroup(2); });
    On(pui::Notify::Clicked, kGrpCopy, [this] { RunGroup(5); });
    On(pui::Notify::SelChange, kRescaleCombo, [this] { RescaleChosen(); });
    On(pui::Notify::Clicked, kRescaleNew, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kRescaleEdit, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kRescaleCopy, [this] { RunRescale(5); });
    On(pui::Notify::SelChange, kFormSelCombo, [this] { FormSelChosen(); });
    On(pui::Notify::Clicked, kFormSelNew, [this] { RunFormSel(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kFormSelEdit, [this] { RunFormSel(FORMSEL_DLG_EDIT); });
    On(pui::Notify::Clicked, kFormSelCopy, [this] { RunFormSel(FORMSEL_DLG_COPY); });
    for (int id : {int(figgrp::kMeans), int(figgrp::kMedians), int(figgrp::kTop),
                   int(figgrp::kBottom)})
        On(pui::Notify::Clicked, id, [this, id] { StatChosen(id); });
    // Bit 0 of a line's flags marks a label of the user's own. loading_ is set while ShowLabel
    // fills the box, so text put there by the program is not taken for typing.
    On(pui::Notify::Changed, kLabel, [this] {
        if (!loading_ && sel_ >= 0) lines_[sel_].flags |= 1;
    });
    On(pui::Notify::SelChange, kLabel, [this] {
        if (label_ && TextPal_Get().IsCurrentEdit(label_)) TextPal_Get().Refresh(false);
    });
}

bool CFigDlg_For_LineCG::OnInitDialog() {
    label_ = figgrp::MakeLabelBox(this, kLabel);
    GDIx_SetPickerIcons(*this, kGrpNew, kGrpEdit, kGrpCopy);
    GDIx_SetPickerIcons(*this, kRescaleNew, kRescaleEdit, kRescaleCopy);
    GDIx_SetPickerIcons(*this, kFormSelNew, kFormSelEdit, kFormSelCopy);
    // Clears what an earlier opening may have left; the figure's lines are read in below.
    for (LINE& l : lines_)
        l = LINE{};
    count_ = 0;
    sel_ = -1;
    stat_ = STAT_SEL{};
    stat_.stats = 0x20;
    stat_.boxes = 0x11;
    FIGURE* f = Fig();
    if (f) {
        FIG_GROUPS* g = f->groups;
        if ((f->flags & FIG_LINE_GROUPS) && g && FigGroups_Count(g) >= 1) {
            // Limited to the size of the page's line array, whatever count the figure holds.
            count_ = std::min(FigGroups_Count(g), int(kMaxLines));
            for (int i = 0; i < count_; ++i) {
                LINE& l = lines_[i];
                l.group = g->groups[i];
                l.rescale = g->rescales[i];
                l.formSel = g->formSels[i];
                char buf[kFigGroupLabelMax + 1] = "";
                // A non-zero result leaves the bit clear, and ShowLabel then replaces the text
                // with a default built from the line's current settings.
                l.flags = Fig_GetGroupLabel(g, i + 1, buf) ? 0 : 1;
                l.label = buf;
            }
            // A record without a statistic keeps the defaults set above.
            if (g->stat.stats) stat_ = g->stat;
        } else {
            if (!g) {
                Fig_NewStubs(&g);
                f->groups = g;
            }
            // A figure without groups starts with one empty line, so there is something to select
            // and fill in.
            count_ = 1;
        }
        f->flags |= FIG_LINE_GROUPS;
        if (g) g->flags = (g->flags & ~FIGGRP_MODE) | 2u;
    }
    CheckItem(kCompare, 1);
    CheckItem(kVersusXtab, 0);
    Fig_FillBoxCombos(this, &stat_, figgrp::kTopCombo, figgrp::kBottomCombo);
    return true;
}

// The label box goes away with the dialog, so the palette has to let go of it. With registered_
// cleared, the next ShowLabel registers the new box and does not load text into an unregistered
// one.
void CFigDlg_For_LineCG::OnDestroy() {
    if (label_) TextPal_Get().UnregisterEdit(label_);
    label_ = nullptr;
    registered_ = false;
}

void CFigDlg_For_LineCG::Load() {
    if (!Fig()) return;
    CheckItem(kCompare, 1);
    CheckItem(kVersusXtab, 0);
    itemsDiffer_ = false;
    noCommon_ = false;
    const int was = sel_;
    // With no selection, the TakeLabel inside Select does nothing; otherwise text left in the
    // label box would overwrite the stored label.
    sel_ = -1;
    FillList();
    Select(was >= 0 && was < count_ ? was : 0);
}

// Builds one row of the list, leaving out the parts that are 0: group 3 with rescale 2 and no form
// selection on the first line gives "1: GS3/R2 " and then the label as plain text.
std::string CFigDlg_For_LineCG::ListText(int i) const {
    const LINE& l = lines_[i];
    if (!l.group) return RptDlg_Fmt("%d: [empty]", i + 1);
    std::string s = RptDlg_Fmt("%d: GS%d", i + 1, l.group);
    if (l.rescale) s += RptDlg_Fmt("/R%d", l.rescale);
    if (l.formSel) s += RptDlg_Fmt("/F%d", l.formSel);
    s += " " + scaleutil::PlainOf(l.label.c_str(), kFigGroupLabelMax);
    // A label may run over several lines, but a list row is one line.
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (s.size() > size_t(kListLineMax)) s.resize(size_t(kListLineMax));
    return s;
}

void CFigDlg_For_LineCG::FillList() {
    pui::Control& list = Item(kList);
    list.ResetContent();
    for (int i = 0; i < count_; ++i)
        list.AddString(ListText(i), i);
    if (sel_ >= 0) list.SetCurSel(sel_);
}

// Moves the text of the label box into the selected line. Call it while sel_ still points to the
// line the text belongs to, before lines are moved or the box is loaded again. Before registration
// the box holds nothing to take.
void CFigDlg_For_LineCG::TakeLabel() {
    if (sel_ < 0 || sel_ >= count_ || !label_ || !registered_) return;
    lines_[sel_].label = figgrp::LabelText(label_, sh_);
}

void CFigDlg_For_LineCG::Select(int i) {
    TakeLabel();
    // An index past either end goes to the nearest line; with no lines the selection is -1, which
    // the methods below read as nothing selected.
    sel_ = count_ > 0 ? std::clamp(i, 0, count_ - 1) : -1;
    if (sel_ >= 0) Item(kList).SetCurSel(sel_);
    ShowLine();
}

void CFigDlg_For_LineCG::ShowLine() {
    if (sel_ >= 0) {
        LINE& l = lines_[sel_];
        // The combo helper gets the reference by address and may change it, so the group is read
        // back from it. The rescale combo depends on the group and is therefore filled after that.
        ITEM_REF ref = l.group ? ITEM_REF(ITEM_REF_QGROUP | l.group) : ITEM_REF(0);
        Dlg_FillItemRefCombo(&Item(kGroupCombo), &ref, DLG_REF_GROUPS, 1);
        l.group = int16_t(ItemRef_GroupNum(ref));
        Dlg_FillRescaleCombo(&Item(kRescaleCombo), &l.rescale,
                             ITEM_REF(ITEM_REF_QGROUP | l.group));
        Dlg_FillFormSelCombo(&Item(kFormSelCombo), &l.formSel, 1);
        SetItemText(kSettings, RptDlg_Fmt("Line %d Settings", sel_ + 1));
    } else {
        for (int id : {int(kGroupCombo), int(kRescaleCombo), int(kFormSelCombo)})
            Item(id).ResetContent();
        SetItemText(kSettings, "Line # Settings");
    }
    ShowLabel();
    EnableLine();
    RefreshStats();
}

void CFigDlg_For_LineCG::ShowLabel() {
    if (!label_) return;
    std::string text;
    if (sel_ >= 0) {
        LINE& l = lines_[sel_];
        // A default label is built anew each time, so it follows a change of group, rescale or
        // form selection. A label of the user's own is left as it is.
        if (!(l.flags & 1)) {
            char buf[kFigGroupLabelMax + 1] = "";
            Fig_DefaultGroupLabel(buf, 2, l.group, l.rescale, l.formSel);
            l.label = buf;
        }
        text = l.label;
    }
    // Stays set until the box is filled; without it the Changed handler would mark a default label
    // as the user's own.
    loading_ = true;
    CTextEditDlg& pal = TextPal_Get();
    // The box is registered once with its first text; after that only the text is replaced.
    if (!registered_) {
        pal.RegisterEdit(label_, text.c_str(), -1, 0, 0, 0, figgrp::DocNumber(sh_), this, true, -5,
                         50);
        registered_ = true;
    } else {
        pal.LoadEditText(label_, text.c_str(), -1);
    }
    loading_ = false;
    if (sel_ >= 0) {
        pui::Control& list = Item(kList);
        // The row's text depends on the label and settings, so the row is replaced and then
        // selected again.
        list.DeleteString(sel_);
        list.InsertString(sel_, ListText(sel_), sel_);
        list.SetCurSel(sel_);
    }
}

void CFigDlg_For_LineCG::EnableLine() {
    const bool on = sel_ >= 0;
    const LINE* l = on ? &lines_[sel_] : nullptr;
    for (int id : {int(kGroupCombo), int(kRescaleCombo), int(kFormSelCombo), int(kGrpNew),
                   int(kRescaleNew), int(kFormSelNew), int(kLabel)})
        EnableItem(id, on);
    // Edit and copy need something to work on, while the new buttons and combos need only a
    // selected line.
    EnableItem(kGrpEdit, l && l->group);
    EnableItem(kGrpCopy, l && l->group);
    EnableItem(kRescaleEdit, l && l->rescale);
    EnableItem(kRescaleCopy, l && l->rescale);
    EnableItem(kFormSelEdit, l && l->formSel > 0);
    EnableItem(kFormSelCopy, l && l->formSel > 0);
}

// Finds out whether the lines can be compared and which statistics they share. The two results,
// itemsDiffer_ and noCommon_, are what Save tests later, so this has to run after a change of
// group or rescale.
void CFigDlg_For_LineCG::RefreshStats() {
    // A box count chosen in a combo outlives the refresh.
    if (!itemsDiffer_ && !noCommon_) figgrp::ReadBoxes(this, &stat_);
    uint32_t common = figgrp::kComparable;
    itemsDiffer_ = false;
    const int first = count_ > 0 ? ItemsOf(lines_[0].group) : 0;
    for (int i = 0; i < count_; ++i) {
        // Each line can only take statistics away: if one group offers means and medians and the
        // next offers medians alone, medians are left.
        common &= figgrp::GroupStats(lines_[i].group, lines_[i].rescale);
        // Compared with the first line, so groups of 5, 5 and 4 items are a problem. An empty line
        // next to a group with items is one too, as it counts 0.
        if (ItemsOf(lines_[i].group) != first) itemsDiffer_ = true;
    }
    // An empty list is not reported as a problem, although common still holds its starting value
    // then.
    noCommon_ = count_ > 0 && common == 0;
    const bool problem = itemsDiffer_ || noCommon_;
    const char* text = itemsDiffer_ && noCommon_ ? "Groups are inconsistent number items and statistics"
                       : itemsDiffer_            ? "Groups do not all have the same number of items"
                                                 : "Groups do not all share a mean, median or "
                                                   "top/bottom box";
    SetItemText(kProblem, problem ? text : "");
    ShowItem(kProblem, problem);
    for (int id : {int(figgrp::kMeans), int(figgrp::kMedians), int(figgrp::kTop),
                   int(figgrp::kTopCombo), int(figgrp::kBottom), int(figgrp::kBottomCombo)})
        ShowItem(id, !problem);
    // stat_ is left as it is, so the earlier choice is still there once the lines agree again.
    if (problem) return;
    stat_.stats = count_ == 0 ? 0 : figgrp::KeepStat(stat_.stats, common);
    figgrp::ShowStats(this, common, &stat_);
}

void CFigDlg_For_LineCG::ListChanged() {
    const int at = Item(kList).GetCurSel();
    // Selecting the same row again would only reload the label box.
    if (at >= 0 && at != sel_) Select(at);
}

// The new line takes the place of the selected one, which moves down, and starts as a copy of the
// line above. With lines A, B, C and B selected, the result is A, A, B, C. At the top the new line
// is empty.
void CFigDlg_For_LineCG::InsertLine() {
    if (count_ >= kMaxLines) {
        Warn(this, RptDlg_Fmt("Graph is full -- maximum of %d lines", int(kMaxLines)));
        return;
    }
    TakeLabel();
    const int at = sel_ >= 0 ? sel_ : count_;
    // Runs from the end, so that a line is copied on before its slot is overwritten.
    for (int i = count_; i > at; --i)
        lines_[i] = lines_[i - 1];
    lines_[at] = at > 0 ? lines_[at - 1] : LINE{};
    ++count_;
    // The label box still shows the old line; without this reset Select would write its text into
    // the new one.
    sel_ = -1;
    FillList();
    Select(at);
}

void CFigDlg_For_LineCG::DeleteLine() {
    if (sel_ < 0) return;
    TakeLabel();
    const int at = sel_;
    for (int i = at; i + 1 < count_; ++i)
        lines_[i] = lines_[i + 1];
    // The slot that falls free is emptied, so nothing of the old line stays behind the end.
    lines_[--count_] = LINE{};
    sel_ = -1;
    FillList();
    // Deleting the last of three lines gives min(2, 1) = 1, the new last one. When no line is
    // left, Select clears the selection.
    Select(std::min(at, count_ - 1));
}

// Does nothing at either end of the list. The label is taken before the swap so that it travels
// with its line, and the selection follows the line to its new place.
void CFigDlg_For_LineCG::MoveLine(int by) {
    const int to = sel_ + by;
    if (sel_ < 0 || to < 0 || to >= count_) return;
    TakeLabel();
    std::swap(lines_[sel_], lines_[to]);
    sel_ = -1;
    FillList();
    Select(to);
}

void CFigDlg_For_LineCG::GroupChosen() {
    if (sel_ < 0) return;
    uint16_t r = 0;
    // The combo is read first, because ShowLine fills it again from the line.
    Dlg_GetComboItemRef(&r, &Item(kGroupCombo));
    TakeLabel();
    lines_[sel_].group = int16_t(ItemRef_GroupNum(ITEM_REF(r)));
    // A new group can change the rescales on offer, the default label and the shared statistics,
    // so the whole line is shown again.
    ShowLine();
}

void CFigDlg_For_LineCG::RunGroup(int mode) {
    if (sel_ < 0) return;
    LINE& l = lines_[sel_];
    int r = 0;
    if (mode == 1)
        r = QGroup_RunSheet(this, "Insert Group", 1, 0);
    else if (l.group > 0)
        r = QGroup_RunSheet(this, mode == 2 ? "Edit Group" : "Copy Group", mode, l.group);
    else
        return;
    TakeLabel();
    // An edit keeps the group's number; insert and copy put the new group on the line.
    if (r > 0 && mode != 2) l.group = int16_t(r);
    ShowLine();
}

void CFigDlg_For_LineCG::RescaleChosen() {
    if (sel_ < 0) return;
    pui::Control& c = Item(kRescaleCombo);
    const int at = c.GetCurSel();
    TakeLabel();
    lines_[sel_].rescale = int16_t(at >= 0 ? c.GetItemData(at) : 0);
    // The combos still match the line, so only the label, the buttons and the statistics are
    // brought up to date.
    ShowLabel();
    EnableLine();
    RefreshStats();
}

void CFigDlg_For_LineCG::RunRescale(int mode) {
    if (sel_ < 0) return;
    LINE& l = lines_[sel_];
    const int scale = Qst_GetRefScale(ITEM_REF(ITEM_REF_QGROUP | l.group));
    // Holds for edit and copy as well: without a group that has a scale, no rescale sheet opens.
    if (!l.group || !scale) return;
    int r = 0;
    if (mode == 1)
        r = Rescale_RunSheet(this, 1, 0, scale);
    else if (l.rescale > 0)
        r = Rescale_RunSheet(this, mode, l.rescale, 0);
    else
        return;
    TakeLabel();
    if (r > 0) l.rescale = int16_t(r);
    ShowLine();
}

// Unlike a new rescale, this leaves the statistics alone: GroupStats looks at the group and the
// rescale only.
void CFigDlg_For_LineCG::FormSelChosen() {
    if (sel_ < 0) return;
    pui::Control& c = Item(kFormSelCombo);
    const int at = c.GetCurSel();
    TakeLabel();
    lines_[sel_].formSel = int16_t(at >= 0 ? c.GetItemData(at) : 0);
    ShowLabel();
    EnableLine();
}

void CFigDlg_For_LineCG::RunFormSel(int mode) {
    if (sel_ < 0) return;
    LINE& l = lines_[sel_];
    if (mode != FORMSEL_DLG_INSERT && l.formSel <= 0) return;
    const int r = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : l.formSel);
    TakeLabel();
    if (r > 0) l.formSel = int16_t(r);
    // Filled again whatever the dialog returned, so the combo shows the current list with the
    // line's selection.
    Dlg_FillFormSelCombo(&Item(kFormSelCombo), &l.formSel, 1);
    ShowLabel();
    EnableLine();
}

void CFigDlg_For_LineCG::StatChosen(int id) {
    const uint32_t bit = figgrp::StatOf(id);
    // The buttons exclude each other, so stats holds one bit and a click on the current choice
    // changes nothing.
    if (stat_.stats == bit) return;
    stat_.stats = bit;
    RefreshStats();
}

// With check true, incomplete or incomparable lines are refused with a message. With check false
// nothing is refused and the result is true, so unfinished lines can be kept while the user moves
// about.
bool CFigDlg_For_LineCG::Save(bool check) {
    FIGURE* f = Fig();
    if (!IsLine(f, true)) return true;
    TakeLabel();
    if (check) {
        if (count_ == 0 || !lines_[0].group) {
            Warn(this, "No lines defined or first item empty, so figure is empty.");
            return false;
        }
        if (itemsDiffer_ || noCommon_) {
            std::string why = "Cannot use this combination of groups for lines because to ";
            if (itemsDiffer_) why += "different number of items in each group";
            if (itemsDiffer_ && noCommon_) why += " and ";
            if (noCommon_)
                why += "unable to find a common mean, median or top/bottom statistic to compare on";
            Warn(this, why + ".");
            return false;
        }
        for (int i = 0; i < count_; ++i) {
            if (!lines_[i].group) {
                Warn(this, RptDlg_Fmt("There is no group assigned for line %d.", i + 1));
                return false;
            }
            // Only a label of the user's own can be refused as empty; default ones are built from
            // the settings.
            if ((lines_[i].flags & 1) && lines_[i].label.empty()) {
                Warn(this, RptDlg_Fmt("The label for line %d is empty", i + 1));
                return false;
            }
        }
    }
    FIG_GROUPS* g = f->groups;
    if (!g) {
        Fig_NewStubs(&g);
        f->groups = g;
    }
    if (!g) return true;
    // The count sits in the bits from 9 up: three lines store 3 << 9 = 1536. The other flags are
    // kept.
    g->flags = (g->flags & ~FIGGRP_COUNT) | (uint32_t(count_) << 9);
    for (int i = 0; i < kFigGroupsMax; ++i) {
        // Slots past the last line are set to 0, so a shorter list leaves no old numbers behind.
        const bool used = i < count_;
        g->groups[i] = used ? lines_[i].group : 0;
        g->rescales[i] = used ? lines_[i].rescale : 0;
        g->formSels[i] = used ? lines_[i].formSel : 0;
    }
    std::vector<std::string> labels;
    bool own = false;
    // One own label is enough for a checked save to pass a list for all lines. Lines with a
    // default label add an empty string, which keeps positions in step with line numbers.
    for (int i = 0; i < count_; ++i)
        own = own || (lines_[i].flags & 1);
    if (check && own)
        for (int i = 0; i < count_; ++i)
            labels.push_back((lines_[i].flags & 1) ? lines_[i].label : std::string());
    figgrp::SetLabels(g, labels);
    // RefreshStats hides the box controls while there is a problem, so they are read only when
    // they are in use.
    if (!itemsDiffer_ && !noCommon_) figgrp::ReadBoxes(this, &stat_);
    g->stat = stat_;
    // A graph of groups has no single item and no crosstab or banner, so what the other kind left
    // in the figure is released and reset.
    Fig_FreeItem(&f->item);
    Fig_InitItem(&f->item);
    f->banner = 0;
    f->flags &= ~FIG_XTAB;
    BANNER* own_ = f->ownBanner;
    // As with the groups on the crosstab page, the pointer is detached before the banner is freed.
    f->ownBanner = nullptr;
    Banner_Free(&own_);
    return true;
}

// The full check applies in the wizard; elsewhere the lines are stored as they stand, and OnApply
// checks them later.
bool CFigDlg_For_LineCG::Store() {
    return Save(sh_ && sh_->Wizard());
}

bool CFigDlg_For_LineCG::OnApply() {
    return Save(true) && CFigPage::OnApply();
}

bool CFigDlg_For_LineCG::OnWizardFinish() {
    return Save(true) && CFigPage::OnWizardFinish();
}

void CFigDlg_For_LineCG::SwitchToXtab() {
    FIGURE* f = Fig();
    if (!f || !sh_) return;
    // Runs while FIG_LINE_GROUPS is still set, since Save would otherwise skip the figure. The
    // groups stay in the figure, which lets the crosstab page take over the first line.
    Save(false);
    f->flags &= ~FIG_LINE_GROUPS;
    sh_->SwitchLineMode();
}
