/*
 * Lets the user choose a report's form filter and its repeat, which runs over either a question,
 * binned if wanted, or a banner. OnInitDialog puts the settings into work_, and the handlers
 * change that copy as controls are used, so Cancel leaves the report's own settings alone.
 * applyFilter_ and applyRepeat_ follow the two Apply boxes and mostly decide which controls show;
 * OnOK turns them into the record, refuses incomplete choices and then applies the copy.
 * SetRepeatItem and RefreshBins pass the bin settings between the copy and the shared binning
 * controls. SetDocument must be called before the dialog runs.
 */
#include "report_dialogs/rpton_dlg.h"

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_bins.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "project/doc.h"
#include "project/docops.h"
#include "project/docsettings.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "render/fmt_driver.h"
#include "report/rpton.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/rescale_sheet.h"
#include "resources/gdix_icons.h"

#include <cstdio>

namespace {

using D = CRptOnDlg;

constexpr const char* kCaption = "Report On";
constexpr int kLabelMax = 100;
// The steps of a question repeat are its answer positions, as the rows of a
// table are: the binning controls keep "None" offered beside automatic
// coding, as they do for a table.
constexpr int kStepsFigType = 2;

// Tells the shared Dlg_ binning functions which controls of this dialog to use. The date and time
// radios have no names in the class and appear only here, so the constructor takes them from this
// table.
constexpr BIN_CTRL_IDS kBinIds = {D::kBinNone,
                                  D::kBinRescale,
                                  D::kBinAuto,
                                  D::kNumBins,
                                  {4426, 4427, 4428, 4429, 4430},
                                  {4431, 4432, 4433, 4434, 4435, 4436},
                                  {D::kRescaleIns, D::kRescaleMod, D::kRescaleCopy},
                                  D::kRescaleList,
                                  D::kWidth,
                                  0,
                                  0};

// The controls that Apply Filter and Apply Repeat show and hide.
constexpr int kFilterCtrls[] = {D::kFilterWhole, D::kFilterOnly, D::kFilterList,
                                D::kFilterCopy,  D::kFilterIns,  D::kFilterMod};
constexpr int kRepeatCtrls[] = {D::kRepeatWhole, D::kRepeatOnly, D::kQuestion,
                                D::kBanner,      D::kOverall,    D::kBinGroup};
constexpr int kBannerCtrls[] = {D::kBannerList, D::kBannerCopy, D::kBannerIns, D::kBannerMod};

// The binning functions work on ITEM_OUTPUT while the record keeps a BIN_SORT. OutputOf and
// PutOutput convert between them, with binFlags travelling as options.
ITEM_OUTPUT OutputOf(const BIN_SORT& b) {
    return ITEM_OUTPUT{b.bin, b.sort, b.binFlags};
}

void PutOutput(BIN_SORT& b, const ITEM_OUTPUT& o) {
    b.bin = o.bin;
    b.sort = o.sort;
    b.binFlags = o.options;
}

} // namespace

CRptOnDlg::CRptOnDlg(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kApplyFilter, [this] { FilterToggled(); });
    On(pui::Notify::Clicked, kApplyRepeat, [this] { RepeatToggled(); });
    On(pui::Notify::SelChange, kFilterList, [this] {
        // The item data of the list is the filter's number, 0 standing for no filter.
        // EnableButtons must follow, as copy and edit depend on it.
        work_->filter = int16_t(Dlg_GetComboSelData(&Item(kFilterList)));
        EnableButtons();
    });
    On(pui::Notify::Clicked, kFilterCopy, [this] { RunFormSel(FORMSEL_DLG_COPY); });
    On(pui::Notify::Clicked, kFilterIns, [this] { RunFormSel(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kFilterMod, [this] { RunFormSel(FORMSEL_DLG_EDIT); });
    On(pui::Notify::Clicked, kQuestion, [this] { KindChosen(false); });
    On(pui::Notify::Clicked, kBanner, [this] { KindChosen(true); });
    On(pui::Notify::SelChange, kQstList, [this] { QstChosen(); });
    On(pui::Notify::SelChange, kBannerList, [this] {
        work_->banner = int16_t(Dlg_GetComboSelData(&Item(kBannerList)));
        EnableButtons();
    });
    On(pui::Notify::Clicked, kBannerCopy, [this] { RunBanner(BANNER_DLG_COPY); });
    On(pui::Notify::Clicked, kBannerIns, [this] { RunBanner(BANNER_DLG_INSERT); });
    On(pui::Notify::Clicked, kBannerMod, [this] { RunBanner(BANNER_DLG_EDIT); });
    const int radios[] = {kBinIds.none,    kBinIds.rescale, kBinIds.autoCode, kBinIds.numBins,
                          kBinIds.date[0], kBinIds.date[1], kBinIds.date[2],  kBinIds.date[3],
                          kBinIds.date[4], kBinIds.time[0], kBinIds.time[1],  kBinIds.time[2],
                          kBinIds.time[3], kBinIds.time[4], kBinIds.time[5]};
    // The table holds 15 radios, and each handler captures its own id by value because the loop
    // variable is gone when the click arrives. The choice is put into the record before
    // RefreshBins, which reads it from there.
    for (int id : radios)
        On(pui::Notify::Clicked, id, [this, id] {
            ITEM_OUTPUT o = OutputOf(work_->bins);
            Dlg_OnBinChoice(this, kBinIds, id, &work_->rescale, &o);
            PutOutput(work_->bins, o);
            RefreshBins(false);
        });
    On(pui::Notify::SelChange, kRescaleList, [this] {
        work_->rescale = int16_t(Dlg_GetComboSelData(&Item(kRescaleList)));
        RefreshBins(false);
    });
    // Mode 1 makes a new rescale, while 2 and 5 work on the chosen one. RunRescale tells them
    // apart by these numbers.
    On(pui::Notify::Clicked, kRescaleIns, [this] { RunRescale(1); });
    On(pui::Notify::Clicked, kRescaleMod, [this] { RunRescale(2); });
    On(pui::Notify::Clicked, kRescaleCopy, [this] { RunRescale(5); });
}

CRptOnDlg::~CRptOnDlg() {
    // The working copy belongs to the dialog. RptOn_Apply receives the pointer by value, so the
    // copy is still freed here after OK.
    RptOn_Free(&work_);
}

bool CRptOnDlg::OnInitDialog() {
    for (int id : {kFilterIns, kBannerIns, kRescaleIns})
        Item(id).SetImage(GDIx_iconInsH());
    for (int id : {kFilterMod, kBannerMod, kRescaleMod})
        Item(id).SetImage(GDIx_iconModH());
    for (int id : {kFilterCopy, kBannerCopy, kRescaleCopy})
        Item(id).SetImage(GDIx_iconCamera());

    // A copy of the report's settings without their run state, or new ones.
    RptOn_Free(&work_);
    if (const REPORT_ON* own = RptOn_OfDocument(doc_))
        RptOn_Copy(own, &work_, 0);
    else
        RptOn_New(&work_, doc_ ? doc_->owner : 0);
    // The handlers use work_ without checking it, so the dialog must not go on without a copy.
    if (!work_) {
        EndDialog(pui::kIdCancel);
        return false;
    }
    REPORT_ON& w = *work_;
    applyFilter_ = w.filter != 0;
    FillFilterList();

    // One repeat kind at a time, the question when neither is set.
    if (!(w.flags & RPTON_REPEAT_BANNER))
        w.flags |= RPTON_REPEAT_QST;
    else if (w.flags & RPTON_REPEAT_QST)
        w.flags &= uint16_t(~RPTON_REPEAT_BANNER);
    // Exactly one repeat bit is set by now; if both were, the question has won. The number of the
    // kind that lost is dropped before applyRepeat_ is worked out, so a leftover banner cannot
    // tick Apply Repeat.
    if (!(w.flags & RPTON_REPEAT_QST)) w.question = w.rescale = 0;
    if (!(w.flags & RPTON_REPEAT_BANNER)) w.banner = 0;
    applyRepeat_ = w.question != 0 || w.banner != 0;

    // Runs after applyRepeat_ is set. If the repeat question is gone from the store, the list
    // clears it, but the dialog still opens with Apply Repeat ticked and "<Pick One>" selected.
    FillQstList();
    FillBannerList();
    CheckItem(kOverall, (w.flags & RPTON_OVERALL) ? 1 : 0);
    CheckRadio(kFilterWhole, kFilterOnly,
               (w.flags & RPTON_FILTER_SCOPE) ? kFilterOnly : kFilterWhole);
    CheckRadio(kRepeatWhole, kRepeatOnly,
               (w.flags & RPTON_REPEAT_SCOPE) ? kRepeatOnly : kRepeatWhole);
    CheckItem(kQuestion, (w.flags & RPTON_REPEAT_QST) ? 1 : 0);
    CheckItem(kBanner, (w.flags & RPTON_REPEAT_BANNER) ? 1 : 0);
    CheckItem(kApplyFilter, applyFilter_);
    CheckItem(kApplyRepeat, applyRepeat_);
    ShowFilter();
    // Needs the lists filled and the flags settled: it picks the question or banner controls from
    // the flags and loads the binning controls from the record.
    ShowRepeat();
    return true;
}

void CRptOnDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// The result is a constant false. OnOK only wants the message box, and casts the value away to
// return in one statement.
bool CRptOnDlg::Warn(const char* text) {
    pui::MessageBox(this, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
    return false;
}

void CRptOnDlg::FilterToggled() {
    // The box is compared with 1, so applyFilter_ holds exactly 0 or 1 and no other check state
    // counts as ticked.
    applyFilter_ = IsItemChecked(kApplyFilter) == 1;
    ShowFilter();
}

void CRptOnDlg::RepeatToggled() {
    applyRepeat_ = IsItemChecked(kApplyRepeat) == 1;
    ShowRepeat();
}

void CRptOnDlg::ShowFilter() {
    Item(kApplyFilter).SetText(applyFilter_ ? "Apply Filter to:" : "Apply Filter");
    // Hiding the controls does not clear work_->filter, so unticking and ticking the box again
    // brings back the earlier choice. OnOK drops the filter if the box is left unticked.
    for (int id : kFilterCtrls)
        ShowItem(id, applyFilter_ != 0);
    EnableButtons();
}

void CRptOnDlg::ShowRepeat() {
    Item(kApplyRepeat).SetText(applyRepeat_ ? "Apply Repeat to:" : "Apply Repeat");
    for (int id : kRepeatCtrls)
        ShowItem(id, applyRepeat_ != 0);
    // The repeat kind is read from the flags, not from the radios, so the flags must be set before
    // this call, as KindChosen does. The question list and the banner controls are never shown
    // together.
    const bool banner = (work_->flags & RPTON_REPEAT_BANNER) != 0;
    ShowItem(kQstList, applyRepeat_ && !banner);
    for (int id : kBannerCtrls)
        ShowItem(id, applyRepeat_ && banner);
    SetRepeatItem(true);
    EnableButtons();
}

// Copy and edit need an existing item, whose number is above 0. The insert buttons are left alone,
// since they need none.
void CRptOnDlg::EnableButtons() {
    EnableItem(kFilterCopy, work_->filter > 0);
    EnableItem(kFilterMod, work_->filter > 0);
    EnableItem(kBannerCopy, work_->banner > 0);
    EnableItem(kBannerMod, work_->banner > 0);
}

void CRptOnDlg::FillFilterList() {
    Dlg_FillFormSelCombo(&Item(kFilterList), &work_->filter, 0);
    EnableButtons();
}

void CRptOnDlg::FillQstList() {
    pui::Control& list = Item(kQstList);
    list.ResetContent();
    // Offered only while no question is set. Its data of 0 makes QstChosen store "no question" if
    // it is picked.
    if (work_->question == 0) list.AddString("<Pick One>", 0);
    QST_STORE* store = Qst_ProjectStore();
    const int count = Qst_Count(store);
    for (int q = 1; q <= count; ++q) {
        char text[kLabelMax + 16];
        const int lead = std::snprintf(text, sizeof text, "Q%d: ", q);
        if (const QST_RCD* r = Qst_Get(store, q))
            Qst_CatRptLabelAnsi(r, text, lead + kLabelMax + 1);
        const int at = list.AddString(text, q);
        if (q == work_->question) list.SetCurSel(at);
    }
    // A question the store no longer has is no choice.
    if (list.GetCurSel() < 0) {
        // With a question of 0 the entry was already added at the top, so it is inserted here only
        // when a stored question was not found.
        if (work_->question != 0) list.InsertString(0, "<Pick One>", 0);
        work_->question = 0;
        list.SetCurSel(0);
    }
}

void CRptOnDlg::FillBannerList() {
    Dlg_FillBannerCombo(&Item(kBannerList), &work_->banner, 1);
    EnableButtons();
}

void CRptOnDlg::KindChosen(bool banner) {
    REPORT_ON& w = *work_;
    // One bit is set and the other cleared in a single step, which keeps exactly one repeat kind.
    // The other kind's number stays in the copy, so switching back finds it again; OnOK clears the
    // number that is not used.
    w.flags = banner ? uint16_t((w.flags | RPTON_REPEAT_BANNER) & ~RPTON_REPEAT_QST)
                     : uint16_t((w.flags | RPTON_REPEAT_QST) & ~RPTON_REPEAT_BANNER);
    CheckItem(kQuestion, banner ? 0 : 1);
    CheckItem(kBanner, banner ? 1 : 0);
    ShowRepeat();
}

void CRptOnDlg::QstChosen() {
    work_->question = int16_t(Dlg_GetComboSelData(&Item(kQstList)));
    // Another question starts from its plain answers.
    work_->rescale = 0;
    work_->bins = BIN_SORT{};
    // OnOK reads the width from its control, so a width typed for the previous question must not
    // stay there.
    SetItemText(kWidth, "");
    SetRepeatItem(true);
}

void CRptOnDlg::SetRepeatItem(bool fromRecord) {
    // item_ is 0 unless a question repeat is applied and a question is picked. scale_ is then 0
    // too, which keeps RunRescale from making a rescale without a scale.
    const bool qst = applyRepeat_ && (work_->flags & RPTON_REPEAT_QST) && work_->question > 0;
    item_ = qst ? ITEM_REF(work_->question) : 0;
    scale_ = item_ ? Qst_GetRefScale(item_) : 0;
    RefreshBins(fromRecord);
}

void CRptOnDlg::RefreshBins(bool fromRecord) {
    ITEM_OUTPUT o = OutputOf(work_->bins);
    // The call gets local copies because it may alter them even when there is no item, and such
    // changes must not reach the record.
    int16_t rescale = work_->rescale;
    Dlg_UpdateBinControls(this, fromRecord ? 1 : 0, kStepsFigType, 0, &item_, &rescale, &o,
                          kBinIds);
    // Without a repeat question the settings keep what they had: OK clears
    // them when the repeat is not on a question.
    if (!item_) return;
    work_->rescale = rescale;
    PutOutput(work_->bins, o);
}

void CRptOnDlg::RunFormSel(int mode) {
    const int filter = work_->filter;
    // Copy and edit need a chosen filter; insert starts from 0 instead.
    if (mode != FORMSEL_DLG_INSERT && filter <= 0) return;
    const int r = FormSel_RunDlg(this, mode, mode == FORMSEL_DLG_INSERT ? 0 : filter);
    // Only a positive result is a filter number to take over. Otherwise the earlier choice and the
    // list stay as they are.
    if (r <= 0) return;
    work_->filter = int16_t(r);
    FillFilterList();
}

void CRptOnDlg::RunBanner(int mode) {
    const int banner = work_->banner;
    if (mode != BANNER_DLG_INSERT && banner <= 0) return;
    const int r = Banner_RunEditor(this, mode, mode == BANNER_DLG_INSERT ? 0 : banner, doc_);
    if (r <= 0) return;
    work_->banner = int16_t(r);
    // Refilled so that a banner just added or changed appears in the list with its new number
    // selected.
    FillBannerList();
}

void CRptOnDlg::RunRescale(int mode) {
    int r = 0;
    if (mode == 1) {
        // Only a question on a scale can be rescaled.
        if (scale_ == 0) return;
        r = Rescale_RunSheet(this, 1, 0, scale_);
    } else {
        if (work_->rescale <= 0) return;
        // The existing rescale is passed with a scale of 0, whereas a new one is made from scale_
        // with a rescale of 0.
        r = Rescale_RunSheet(this, mode, work_->rescale, 0);
    }
    if (r > 0) work_->rescale = int16_t(r);
    // The controls are refreshed even when no rescale came back, since the user may have clicked
    // with another bin choice showing.
    RefreshBins(false);
}

void CRptOnDlg::OnOK() {
    // The checks below write to the working copy as they go. A warning leaves the dialog open and
    // the report's own settings untouched.
    REPORT_ON& w = *work_;
    if (!applyFilter_)
        w.filter = 0;
    else if (w.filter == 0)
        return (void)Warn("Apply Filter requested but no form filter selected.");
    // The scope bit survives only with an applied filter, so a filter that was switched off leaves
    // no scope behind.
    w.flags = applyFilter_ && IsItemChecked(kFilterOnly) == 1
                  ? uint16_t(w.flags | RPTON_FILTER_SCOPE)
                  : uint16_t(w.flags & ~RPTON_FILTER_SCOPE);

    if (!applyRepeat_) {
        // With both bits cleared, the steps below skip the bins and zero the question, rescale and
        // banner.
        w.flags &= uint16_t(~(RPTON_REPEAT_QST | RPTON_REPEAT_BANNER));
    } else if ((w.flags & RPTON_REPEAT_QST) && w.question == 0) {
        return (void)Warn("Apply Repeat requested on a question but no question selected.");
    } else if ((w.flags & RPTON_REPEAT_BANNER) && w.banner == 0) {
        return (void)Warn("Apply Repeat requested on a banner but no banner selected.");
    } else {
        // Follows its box only while a complete repeat is applied. Without a repeat the bit keeps
        // its value.
        w.flags = IsItemChecked(kOverall) == 1 ? uint16_t(w.flags | RPTON_OVERALL)
                                               : uint16_t(w.flags & ~RPTON_OVERALL);
    }

    if (w.flags & RPTON_REPEAT_QST) {
        ITEM_OUTPUT o = OutputOf(w.bins);
        // A returned text names the problem and stops the OK; null means that the controls were
        // read. The output goes into the record only after that.
        if (const char* problem =
                Dlg_ReadBinControls(this, &item_, &w.rescale, &o, kNumBins, kWidth))
            return (void)Warn(problem);
        PutOutput(w.bins, o);
    }
    if (!(w.flags & RPTON_REPEAT_QST)) w.question = w.rescale = 0;
    if (!(w.flags & RPTON_REPEAT_BANNER)) w.banner = 0;
    w.flags = applyRepeat_ && IsItemChecked(kRepeatOnly) == 1
                  ? uint16_t(w.flags | RPTON_REPEAT_SCOPE)
                  : uint16_t(w.flags & ~RPTON_REPEAT_SCOPE);

    // Pushed after the last check, so a refused OK adds no undo step, and before RptOn_Apply
    // changes the report.
    Undo_Push(Undo_GetStack(), "Report On Edits");
    // The step window follows the settings (RptOn_InUse).
    if (RptOn_Apply(doc_, work_) == 0) DocWin_ShowSideWindows(App_DocList(), 0);
    EndDialog(pui::kIdOk);
}

int RptOn_RunDlg(pui::Wnd* parent, DOCUMENT* d) {
    if (!d || Doc_Kind(d) != DOC_RPT) return 0;
    DOC_LIST* l = App_DocList();
    const int level = Proj_BeginUpdate(l);
    CRptOnDlg dlg(parent);
    dlg.SetDocument(d);
    const int result = dlg.DoModal();
    // Closed before the result is looked at, so that Cancel ends the update too.
    Proj_EndUpdate(l, level, parent, 0);
    if (result != pui::kIdOk) return 0;
    // A report with nothing to lay out gets no refresh from a layout: its
    // step window is told of the new settings here.
    Doc_NotifyReportWnd(l, d->owner);
    return 1;
}
