// The Compare Groups page of the figure sheet (dialog 1391).
#include "report_dialogs/figpage_cmpgrp.h"

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "app/textpal.h"
#include "appstate/dlg_helpers.h"
#include "report/qgroup_edit.h"
#include "report_dialogs/figpage_groups.h"
#include "report_dialogs/figstats.h"
#include "report_dialogs/rescale_sheet.h"
#include "resources/gdix_icons.h"

#include <string>
#include <vector>

using P = CFigDlg_For_CmpGrp;

// The values follow the field order of ENTRY_IDS: four for the group, four for the rescale, four
// for the form select, then the label. The ids do not run in step between the rows (the rescale
// combo is 4195 in the first and 2347 in the second), so they must be looked up here and not
// computed.
const P::ENTRY_IDS P::kEntry[2] = {
    {2345, 2349, 2355, 3440, 4195, 4196, 4197, 4198, 2346, 2350, 2356, 3441, 4199},
    {2352, 2353, 2358, 3443, 2347, 2351, 2357, 3442, 2359, 2360, 2361, 3444, 4203},
};

// Both entries use the same handlers, told apart by the index. A handler changes the page's own
// mode_, g_, r_, f_ or stat_ and then refreshes what depends on it; the figure's group set is
// written only in Store.
CFigDlg_For_CmpGrp::CFigDlg_For_CmpGrp() : CFigPage(kTemplateId) {
    // Relies on the three mode ids being consecutive: 4204, 4205 and 4206 give modes 0, 1 and 2.
    for (int m = 0; m < 3; ++m)
        On(pui::Notify::Clicked, kModeTwoGroups + m, [this, m] { ModeClicked(m); });
    for (int i = 0; i < 2; ++i) {
        const ENTRY_IDS& e = kEntry[i];
        On(pui::Notify::SelChange, e.group, [this, i] { GroupChosen(i); });
        On(pui::Notify::Clicked, e.groupNew, [this, i] { RunGroup(i, 1); });
        On(pui::Notify::Clicked, e.groupEdit, [this, i] { RunGroup(i, 2); });
        On(pui::Notify::Clicked, e.groupCopy, [this, i] { RunGroup(i, 5); });
        On(pui::Notify::SelChange, e.rescale, [this, i] { RescaleChosen(i); });
        On(pui::Notify::Clicked, e.rescaleNew, [this, i] { RunRescale(i, 1); });
        On(pui::Notify::Clicked, e.rescaleEdit, [this, i] { RunRescale(i, 2); });
        On(pui::Notify::Clicked, e.rescaleCopy, [this, i] { RunRescale(i, 5); });
        On(pui::Notify::SelChange, e.formSel, [this, i] { FormSelChosen(i); });
        On(pui::Notify::Clicked, e.formSelNew, [this, i] { RunFormSel(i, FORMSEL_DLG_INSERT); });
        On(pui::Notify::Clicked, e.formSelEdit, [this, i] { RunFormSel(i, FORMSEL_DLG_EDIT); });
        On(pui::Notify::Clicked, e.formSelCopy, [this, i] { RunFormSel(i, FORMSEL_DLG_COPY); });
        // Typing makes the label the user's own.
        On(pui::Notify::Changed, e.label, [this, i] {
            // Text the page sets itself must not count as typing, so LoadLabel raises loading_
            // around its changes.
            if (!loading_) auto_[i] = false;
        });
        On(pui::Notify::SelChange, e.label, [this, i] {
            if (label_[i] && TextPal_Get().IsCurrentEdit(label_[i])) TextPal_Get().Refresh(false);
        });
    }
    for (int id : {int(figgrp::kMeans), int(figgrp::kMedians), int(figgrp::kTop),
                   int(figgrp::kBottom)})
        On(pui::Notify::Clicked, id, [this, id] { StatChosen(id); });
}

bool CFigDlg_For_CmpGrp::OnInitDialog() {
    for (int i = 0; i < 2; ++i) {
        const ENTRY_IDS& e = kEntry[i];
        label_[i] = figgrp::MakeLabelBox(this, e.label);
        auto_[i] = true;
        GDIx_SetPickerIcons(*this, e.groupNew, e.groupEdit, e.groupCopy);
        GDIx_SetPickerIcons(*this, e.rescaleNew, e.rescaleEdit, e.rescaleCopy);
        GDIx_SetPickerIcons(*this, e.formSelNew, e.formSelEdit, e.formSelCopy);
    }
    // An empty selection is enough to fill the box combos here; Load fills them again from the
    // figure.
    STAT_SEL first{};
    Fig_FillBoxCombos(this, &first, figgrp::kTopCombo, figgrp::kBottomCombo);
    return true;
}

// The palette must drop both boxes before they go; resetting registered_ lets a later LoadLabel
// register new ones.
void CFigDlg_For_CmpGrp::OnDestroy() {
    for (pui::RichCtl*& c : label_) {
        if (c) TextPal_Get().UnregisterEdit(c);
        c = nullptr;
    }
    registered_ = false;
}

void CFigDlg_For_CmpGrp::LoadLabel(int i, const char* text) {
    if (!label_[i]) return;
    loading_ = true;
    CTextEditDlg& pal = TextPal_Get();
    // One flag covers both boxes, so the first call registers the two together. The other box
    // starts empty and gets its text from its own call.
    if (!registered_) {
        for (int k = 0; k < 2; ++k)
            pal.RegisterEdit(label_[k], k == i ? text : "", -1, 0, 0, 0, figgrp::DocNumber(sh_),
                             this, true, -5, 50);
        registered_ = true;
    } else {
        pal.LoadEditText(label_[i], text, -1);
    }
    loading_ = false;
}

void CFigDlg_For_CmpGrp::Load() {
    FIGURE* f = Fig();
    if (!f) return;
    const FIG_GROUPS* g = f->groups;
    // A stored mode above 2 is shown as custom, since there are only three mode buttons; no group
    // set means mode 0.
    mode_ = g ? std::min(FigGroups_Mode(g), 2) : 0;
    for (int i = 0; i < 2; ++i) {
        g_[i] = g ? g->groups[i] : 0;
        r_[i] = g ? g->rescales[i] : 0;
        f_[i] = g ? g->formSels[i] : 0;
    }
    // The second entry takes over what the mode shares, so both sets of combos agree with the
    // values in use: group and rescale in mode 1, the form select in mode 0.
    if (mode_ == 1) {
        g_[1] = g_[0];
        r_[1] = r_[0];
    }
    if (mode_ == 0) f_[1] = f_[0];
    for (int m = 0; m < 3; ++m)
        CheckItem(kModeTwoGroups + m, m == mode_ ? 1 : 0);
    FillGroups();
    FillRescales();
    FillFormSels();
    EnableButtons();
    for (int i = 0; i < 2; ++i) {
        char buf[kFigGroupLabelMax + 1] = "";
        auto_[i] = true;
        // A nonzero result marks the label as automatic. An entry the set does not hold stays
        // automatic with an empty text.
        if (g && FigGroups_Count(g) >= i + 1) auto_[i] = Fig_GetGroupLabel(g, i + 1, buf) != 0;
        LoadLabel(i, buf);
    }
    if (g) {
        stat_ = g->stat;
    } else {
        stat_ = STAT_SEL{};
        stat_.stats = 0x20;
        stat_.boxes = 0x11;
    }
    // Must come before RefreshStats, which reads the box counts back from these combos and would
    // otherwise put old ones into stat_.
    Fig_FillBoxCombos(this, &stat_, figgrp::kTopCombo, figgrp::kBottomCombo);
    RefreshStats();
    ShowMode();
}

// Hides the second entry's controls for whatever it shares with the first: group and rescale in
// mode 1, the form select in mode 0, nothing in mode 2.
void CFigDlg_For_CmpGrp::ShowMode() {
    const bool sameGroup = mode_ == 1, sameSel = mode_ == 0;
    SetItemText(kLabelGroup2, sameGroup ? "(Same Question Group)" : "Question Group:");
    SetItemText(kLabelFormSel2, sameSel ? "(Same Form Selection)" : "Form Selection:");
    const ENTRY_IDS& e = kEntry[1];
    for (int id : {e.group, e.groupNew, e.groupEdit, e.groupCopy, int(kLabelRescale2), e.rescale,
                   e.rescaleNew, e.rescaleEdit, e.rescaleCopy})
        ShowItem(id, !sameGroup);
    for (int id : {e.formSel, e.formSelNew, e.formSelEdit, e.formSelCopy})
        ShowItem(id, !sameSel);
}

void CFigDlg_For_CmpGrp::FillGroups() {
    for (int i = 0; i < 2; ++i) {
        ITEM_REF ref = g_[i] ? ITEM_REF(ITEM_REF_QGROUP | g_[i]) : ITEM_REF(0);
        Dlg_FillItemRefCombo(&Item(kEntry[i].group), &ref, DLG_REF_GROUPS, 1);
        // The filler may change the reference, so the group number is taken back from it.
        // FillRescales builds its lists on this number and therefore has to run afterwards.
        g_[i] = int16_t(ItemRef_GroupNum(ref));
    }
}

void CFigDlg_For_CmpGrp::FillRescales() {
    for (int i = 0; i < 2; ++i)
        Dlg_FillRescaleCombo(&Item(kEntry[i].rescale), &r_[i], ITEM_REF(ITEM_REF_QGROUP | g_[i]));
}

void CFigDlg_For_CmpGrp::FillFormSels() {
    for (int i = 0; i < 2; ++i)
        Dlg_FillFormSelCombo(&Item(kEntry[i].formSel), &f_[i], 1);
}

// Editing and copying need something chosen, while the buttons for new items are left as they are.
void CFigDlg_For_CmpGrp::EnableButtons() {
    for (int i = 0; i < 2; ++i) {
        const ENTRY_IDS& e = kEntry[i];
        EnableItem(e.groupEdit, g_[i] != 0);
        EnableItem(e.groupCopy, g_[i] != 0);
        EnableItem(e.rescaleEdit, r_[i] != 0);
        EnableItem(e.rescaleCopy, r_[i] != 0);
        EnableItem(e.formSelEdit, f_[i] > 0);
        EnableItem(e.formSelCopy, f_[i] > 0);
    }
}

// Leaves a label alone once the user has typed one. The values come through GroupOf and its
// companions, so a shared group or form select is named in both labels.
void CFigDlg_For_CmpGrp::AutoLabel(int i) {
    if (!auto_[i]) return;
    char buf[kFigGroupLabelMax + 1] = "";
    Fig_DefaultGroupLabel(buf, mode_, GroupOf(i), RescaleOf(i), FormSelOf(i));
    LoadLabel(i, buf);
}

void CFigDlg_For_CmpGrp::RefreshStats() {
    // A box count chosen in a combo outlives the refresh.
    figgrp::ReadBoxes(this, &stat_);
    uint32_t avail = figgrp::GroupStats(g_[0], mode_ == 2 ? r_[0] : 0);
    // The statistic must suit both groups, so only the common bits stay: 0x30 and 0x28 would leave
    // 0x20. In mode 1 there is just one group to ask, and rescales count only in mode 2.
    if (mode_ != 1) avail &= figgrp::GroupStats(g_[1], mode_ == 2 ? r_[1] : 0);
    // Until a group is chosen the statistic stays as it is (means for a
    // new figure): there is nothing yet to compare it with.
    const bool none = !g_[0] && (mode_ == 1 || !g_[1]);
    if (!none) stat_.stats = figgrp::KeepStat(stat_.stats, avail);
    figgrp::ShowStats(this, avail, &stat_);
}

void CFigDlg_For_CmpGrp::ModeClicked(int mode) {
    if (mode == mode_) return;
    // The second entry's own values are not overwritten here, so going back to the earlier mode
    // brings them up again unless a shared choice has replaced them meanwhile.
    mode_ = mode;
    for (int m = 0; m < 3; ++m)
        CheckItem(kModeTwoGroups + m, m == mode_ ? 1 : 0);
    AutoLabel(0);
    AutoLabel(1);
    ShowMode();
    RefreshStats();
}

void CFigDlg_For_CmpGrp::GroupChosen(int i) {
    uint16_t r = 0;
    Dlg_GetComboItemRef(&r, &Item(kEntry[i].group));
    g_[i] = int16_t(ItemRef_GroupNum(ITEM_REF(r)));
    // With one shared group the second entry follows the first, and its automatic label has to be
    // renewed as well.
    if (mode_ == 1 && i == 0) g_[1] = g_[0];
    AutoLabel(i);
    if (mode_ == 1 && i == 0) AutoLabel(1);
    FillGroups();
    FillRescales();
    // Comes after the lists are filled, because filling may have changed the numbers the buttons
    // depend on.
    EnableButtons();
    RefreshStats();
}

void CFigDlg_For_CmpGrp::RunGroup(int i, int mode) {
    int r = 0;
    if (mode == 1)
        r = QGroup_RunSheet(this, "Insert Group", 1, 0);
    else if (g_[i] > 0)
        r = QGroup_RunSheet(this, mode == 2 ? "Edit Group" : "Copy Group", mode, g_[i]);
    // A cancelled sheet, or an edit or copy with no group chosen, ends here with nothing changed.
    if (r <= 0) return;
    // Editing keeps the group's number; inserting and copying bring a new one that the entry
    // switches to.
    if (mode != 2) g_[i] = int16_t(r);
    AutoLabel(i);
    FillGroups();
    FillRescales();
    EnableButtons();
    RefreshStats();
}

void CFigDlg_For_CmpGrp::RescaleChosen(int i) {
    pui::Control& c = Item(kEntry[i].rescale);
    const int at = c.GetCurSel();
    // No selection counts as 0, no rescale.
    r_[i] = int16_t(at >= 0 ? c.GetItemData(at) : 0);
    AutoLabel(i);
    EnableButtons();
    RefreshStats();
}

void CFigDlg_For_CmpGrp::RunRescale(int i, int mode) {
    // A new rescale is made for the scale of the entry's group, so without a group or a scale no
    // sheet opens.
    const int scale = g_[i] ? Qst_GetRefScale(ITEM_REF(ITEM_REF_QGROUP | g_[i])) : 0;
    if (!scale) return;
    int r = 0;
    if (mode == 1)
        r = Rescale_RunSheet(this, 1, 0, scale);
    else if (r_[i] > 0)
        r = Rescale_RunSheet(this, mode, r_[i], 0);
    if (r <= 0) return;
    r_[i] = int16_t(r);
    AutoLabel(i);
    FillRescales();
    EnableButtons();
    RefreshStats();
}

// The statistics are not refreshed, because the form select plays no part in which ones are
// available.
void CFigDlg_For_CmpGrp::FormSelChosen(int i) {
    pui::Control& c = Item(kEntry[i].formSel);
    const int at = c.GetCurSel();
    f_[i] = int16_t(at >= 0 ? c.GetItemData(at) : 0);
    if (mode_ == 0 && i == 0) f_[1] = f_[0];
    AutoLabel(i);
    EnableButtons();
}

void CFigDlg_For_CmpGrp::RunFormSel(int i, int mode) {
    // Editing and copying need a form select to start from; only an insert may run without one.
    if (mode != FORMSEL_DLG_INSERT && f_[i] <= 0) return;
    const int r = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : f_[i]);
    if (r <= 0) return;
    f_[i] = int16_t(r);
    AutoLabel(i);
    FillFormSels();
    EnableButtons();
}

void CFigDlg_For_CmpGrp::StatChosen(int id) {
    const uint32_t bit = figgrp::StatOf(id);
    // The selection holds one statistic at a time, so a click on the current one changes nothing.
    if (stat_.stats == bit) return;
    stat_.stats = bit;
    RefreshStats();
}

bool CFigDlg_For_CmpGrp::Store() {
    FIGURE* f = Fig();
    if (!f) return true;
    FIG_GROUPS* g = f->groups;
    if (!g) {
        // A figure without a group set gets one here. If none could be made, the page still lets
        // the user go on, with nothing written.
        Fig_NewStubs(&g);
        f->groups = g;
    }
    if (!g) return true;
    // Replaces only the mode and count bits. The count of two sits from bit 9 up, so mode 2 gives
    // 0x400 | 0x002 = 0x402, plus the flags kept.
    g->flags = (g->flags & ~(FIGGRP_MODE | FIGGRP_COUNT)) | uint32_t(mode_) | (2u << 9);
    std::string text[2];
    // Only labels the user typed are collected. If just one was typed, both are written with the
    // other empty; if neither has text, the list passed is empty.
    for (int i = 0; i < 2; ++i)
        if (!auto_[i]) text[i] = figgrp::LabelText(label_[i], sh_);
    if (!text[0].empty() || !text[1].empty())
        figgrp::SetLabels(g, {text[0], text[1]});
    else
        figgrp::SetLabels(g, {});
    for (int i = 0; i < 2; ++i) {
        // Goes through the sharing rule, so both entries are complete whatever the mode: in mode
        // 0, form selects 3 and 5 are stored as 3 and 3.
        g->groups[i] = GroupOf(i);
        g->rescales[i] = RescaleOf(i);
        g->formSels[i] = FormSelOf(i);
    }
    // A box count may have been changed in a combo since the last refresh, so the combos are read
    // once more before the statistic is stored.
    figgrp::ReadBoxes(this, &stat_);
    g->stat = stat_;
    return true;
}
