/*
 * Asks which steps of a report's repeat to print, and supplies the calls that printing them needs.
 * RptOn_PrintSteps sees that a step is shown and returns the record only if there are several;
 * RptOn_RunPrintDialog hands back the chosen range, and the last two functions begin a step and
 * count pages over a range. The dialog works on the report's own record, not on a copy, and
 * changes it only in an accepted OK.
 */
#include "report_dialogs/rpton_print.h"

#include "appstate/appglob.h"
#include "render/fmt_progress.h"
#include "render/rpt_flow.h"
#include "report/rpton.h"
#include "report_dialogs/rpton_step.h"

#include <cstdio>
#include <string>

namespace {

constexpr const char* kCaption = "Print Report On";

// The report's record when it has more than one step.
REPORT_ON* StepsToPrint(DOCUMENT* d) {
    REPORT_ON* r = RptOn_OfDocument(d);
    // A report with one step or none gives null, as there is no range to choose from.
    return r && r->stepCount > 1 ? r : nullptr;
}

} // namespace

CRptOnPrint::CRptOnPrint(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::Clicked, kCurrent, [this] { ModeChosen(kModeCurrent); });
    On(pui::Notify::Clicked, kRange, [this] { ModeChosen(kModeRange); });
    On(pui::Notify::Clicked, kAll, [this] { ModeChosen(kModeAll); });
}

int CRptOnPrint::Setup(DOCUMENT* d) {
    doc_ = d;
    record_ = RptOn_OfDocument(d);
    return StepsToPrint(d) ? 1 : 0;
}

bool CRptOnPrint::OnInitDialog() {
    const int steps = record_ ? record_->stepCount : 0;
    SetItemText(kFilterText, RptOn_FilterText(record_));
    SetItemText(kRepeatText, RptOn_RepeatText(record_));
    char text[32];
    std::snprintf(text, sizeof text, "Steps: %d", steps);
    SetItemText(kStepsText, text);
    CheckItem(kCurrent, 1);
    CheckItem(kRange, 0);
    CheckItem(kAll, 0);
    // Called directly so that mode_ and the range fields agree with the checks just set.
    ModeChosen(kModeCurrent);
    SetItemText(kFrom, "1");
    SetItemText(kTo, std::to_string(steps));
    const uint16_t flags = record_ ? record_->flags : 0;
    CheckItem(kPrintEmpty, (flags & RPTON_PRINT_EMPTY) ? 1 : 0);
    CheckRadio(kRenumber, kCumulative, (flags & RPTON_RENUMBER_PAGES) ? kRenumber : kCumulative);
    return true;
}

void CRptOnPrint::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

void CRptOnPrint::ModeChosen(int mode) {
    mode_ = mode;
    EnableItem(kFrom, mode == kModeRange);
    EnableItem(kTo, mode == kModeRange);
}

bool CRptOnPrint::ReadStep(int id, const char* what, int* step) {
    const int steps = record_ ? record_->stepCount : 0;
    bool ok = false;
    const long v = GetItemInt(id, &ok);
    // step is written only for a number in range. With 5 steps, 1 to 5 pass, while 8 in the second
    // field brings "To step range must be between 1 and 5 steps" and returns the user to that
    // field.
    if (ok && v >= 1 && v <= steps) {
        *step = int(v);
        return true;
    }
    char text[96];
    std::snprintf(text, sizeof text, "%s step range must be between 1 and %d steps", what, steps);
    pui::MessageBox(this, text, kCaption, pui::kMbOk);
    GotoItem(id);
    return false;
}

void CRptOnPrint::OnOK() {
    if (!record_) {
        EndDialog(pui::kIdCancel);
        return;
    }
    // A report whose settings were just applied shows no step yet: its
    // first step is the one its layout prepares.
    const int shown = record_->curStep >= 1 ? record_->curStep : 1;
    // Both ends start at the shown step, so the current-step mode needs no branch of its own.
    int first = shown, last = shown;
    if (mode_ == kModeRange) {
        // The second field is read only if the first is valid, so the user gets one message at a
        // time.
        if (!ReadStep(kFrom, "From", &first) || !ReadStep(kTo, "To", &last)) return;
        if (last < first) {
            pui::MessageBox(this, "To step range must be equal or greater than From", kCaption,
                            pui::kMbOk);
            GotoItem(kTo);
            return;
        }
    } else if (mode_ == kModeAll) {
        first = 1;
        last = record_->stepCount;
    }
    // The options become the report's only with a range that is accepted.
    uint16_t flags = record_->flags;
    flags = IsItemChecked(kPrintEmpty) == 1 ? uint16_t(flags | RPTON_PRINT_EMPTY)
                                            : uint16_t(flags & ~RPTON_PRINT_EMPTY);
    flags = IsItemChecked(kRenumber) == 1 ? uint16_t(flags | RPTON_RENUMBER_PAGES)
                                          : uint16_t(flags & ~RPTON_RENUMBER_PAGES);
    record_->flags = flags;
    first_ = first;
    last_ = last;
    EndDialog(pui::kIdOk);
}

REPORT_ON* RptOn_PrintSteps(DOCUMENT* d) {
    const REPORT_ON* r = RptOn_OfDocument(d);
    // Settings without a shown step get step 1 first. StepsToPrint then looks the record up afresh
    // and reads the step count as it stands after that.
    if (r && RptOn_HasSettings(r) && r->curStep < 1) RptOn_ShowStep(d, 1, 0);
    return StepsToPrint(d);
}

bool RptOn_RunPrintDialog(DOCUMENT* d, int32_t* first, int32_t* last) {
    CRptOnPrint dlg(pui::GetMainWindow());
    // False covers a cancelled dialog as well as a report without several steps. first and last
    // are left untouched in both cases.
    if (!dlg.Setup(d) || dlg.DoModal() != pui::kIdOk) return false;
    if (first) *first = dlg.FirstStep();
    if (last) *last = dlg.LastStep();
    return true;
}

int32_t RptOn_BeginPrintStep(DOCUMENT* d) {
    REPORT_ON* r = RptOn_OfDocument(d);
    if (!r) return 0;
    const int rc = RptOn_Begin(r);
    // Only a positive result is kept as the problem; zero or a negative one clears the field. The
    // caller still gets the result unchanged.
    r->problem = int16_t(rc > 0 ? rc : 0);
    return rc;
}

int32_t RptOn_PrintStepPageTotal(DOCUMENT* d, int32_t first, int32_t last) {
    CFmtProgress progress(pui::GetMainWindow());
    // The range must be set before Run, and the total is read only once the run is over.
    progress.SetStepRange(d, first, last);
    progress.Run();
    return progress.PageTotal();
}
