/*
 * Carries a print job from its preparation to its end, and also applies printer paper to a
 * document and switches preview on and off. A job prints one or more copies of a document, a copy
 * being one answer form, one report step or the document itself. PrintJob_Prepare comes first and
 * PrintJob_Begin sets up the painter; then PrintJob_PrepareDC and PrintJob_PrintPage alternate for
 * each page until continuePrinting is 0, and PrintJob_End cleans up. The PRINT_JOB holds the
 * position between calls. Its continuous flag decides whether page numbers and the page range run
 * through all copies or start again in each.
 */
#include "app/view_print.h"

#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "answers_ui/dent_docview.h"
#include "answers_ui/prtdata.h"
#include "app/docwnd.h"
#include "app/zqview.h"
#include "platform/base/codec.h"
#include "platform/ui/seam.h"
#include "project/docformat.h"
#include "project/docview.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "render/render_util.h"
#include "render/fmt_driver.h"
#include "render/page_paint.h"
#include "render/pagefurn.h"
#include "render/rpt_flow.h"
#include "report/rpton.h"
#include "report_dialogs/rpton_print.h"
#include "tiles/tile_listops.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcApplyPaper = 0xD160,
    kSrcPrepare = 0xD161,
};

// The document list's state bit that keeps views from painting while a job
// runs.
constexpr uint16_t kStatePrinting = 1u << 1;
// Bits of a report-on record's flags. The first makes each step number its own pages, so the job
// is not continuous; the second prints steps for which no form is found.
constexpr uint32_t kStepOwnNumbers = 1u << 4;
constexpr uint32_t kStepPrintEmpty = 1u << 5;

MORVELL_UTIL* U() {
    return rutil::Util();
}

void SetPrinting(bool on) {
    DOC_LIST* l = App_DocList();
    if (!l) return;
    l->state = on ? uint16_t(l->state | kStatePrinting) : uint16_t(l->state & ~kStatePrinting);
}

// Views do not paint while the printing state is set, so callers clear that state first.
void Repaint(PRINT_JOB* job) {
    if (App_IsAnsEntryOpen())
        AnsEnt_InvalidateFormView();
    else if (job->doc && job->doc->viewWnd)
        static_cast<pui::Wnd*>(job->doc->viewWnd)->Invalidate();
}

// Brings back the step that was on view before the job. Clearing shownStep makes a second call do
// nothing, which matters because PrintJob_PrepareDC and PrintJob_End can both get here.
// PrintJob_Prepare cancels before any step has begun, so PrintJob_Cancel passes false for endRun.
void RestoreShownStep(PRINT_JOB* job, bool endRun) {
    if (!job->shownStep || !job->doc) return;
    if (endRun) RptOn_End(RptOn_OfDocument(job->doc));
    RptOn_ShowStep(job->doc, job->shownStep, 0);
    job->shownStep = 0;
}

int CopyPages(DOCUMENT* d) {
    return Doc_GetPrintPageCount(d);
}

// Walks the steps from `from` to the last one and stops at the first to
// print; false when none is.
bool FindStep(PRINT_JOB* job, int from) {
    const REPORT_ON* record = RptOn_OfDocument(job->doc);
    const uint32_t flags = record ? record->flags : 0;
    for (int step = from; step <= job->lastStep; ++step) {
        RptOn_ShowStep(job->doc, step, 1);
        RptOn_BeginPrintStep(job->doc);
        if ((flags & kStepPrintEmpty) || RptOn_FindFirstForm(RptOn_OfDocument(job->doc)) == 0) {
            // firstStep also serves as the current step. With steps 2 to 5 and nothing to print in
            // 3, the search from 3 ends step 3 and leaves firstStep at 4. The step found stays
            // begun, and is ended when the job moves on.
            job->firstStep = step;
            job->copyPages = CopyPages(job->doc);
            return true;
        }
        RptOn_End(RptOn_OfDocument(job->doc));
    }
    return false;
}

// Printed is asked for: a document not laid out yet (a report is laid out
// when first shown, or its layout was cancelled) is laid out first; false
// when it still is not.
bool LaidOut(DOCUMENT* d) {
    if (!Fmt_DocNeedsFormat(d)) return true;
    Fmt_LayoutAsked(d);
    Fmt_FormatDocs(App_DocList(), App_GetMainFrame(), 3, d->owner);
    return !Fmt_DocNeedsFormat(d);
}

// A report held back until the next save is printed once the project is
// saved: the user is told so and may save now; false when it stays held
// back.
bool SavedFirst(DOCUMENT* d, CZQView* view) {
    if (!View_ReportHeldBack(d)) return true;
    const int answer = pui::MessageBox(
        view,
        "This report is brought up to date when the project is saved: the changes made to "
        "questions or answers since the last save are not in it yet.\r\n\r\nSave the project "
        "now and print the report?",
        "Print", pui::kMbYesNo | pui::kMbIconWarning);
    if (answer != pui::kIdYes || !Proj_SaveForOperation(view, 1)) return false;
    return !View_ReportHeldBack(d);
}

} // namespace

// ---- paper and modes ----

int Paper_FindByCode(int code) {
    // The negative results differ: -1 for codes 0 and 256, which are not looked up, and -2 for a
    // code without a row.
    if (code == 0 || code == 256) return -1;
    const int row = Doc_FindPaper(code);
    return row < 0 ? -2 : row;
}

int Doc_ApplyPrinterPaper(DOCUMENT* d, const uint8_t* devmode, int noLayout) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcApplyPaper)) return TopErr(u);
    if (!d) return Fail(u, kSrcApplyPaper, 0xD003);
    if (!devmode) return Fail(u, kSrcApplyPaper, 0xD001);
    // The old size is kept because only a real change of size calls for a new layout; other
    // printer settings leave the pages as they are.
    const int16_t width = d->paperWidth, height = d->paperHeight;
    const int rc = Doc_SetPrinterSetup(d, devmode, int(DOC_DEVMODE_SIZE));
    if (rc != 0) return rc;
    if (d->paperWidth != width || d->paperHeight != height) {
        d->viewFlags |= DOC_VIEW_PAPER_CHANGED;
        if (!noLayout) {
            if (d->body) Tile_MarkUpdFrom(d->body, 0, 4, d->owner);
            // A document that is not the project's own one for its owner is the answer-entry copy,
            // which has its own layout call.
            if (d != Proj_GetDoc(App_DocList(), d->owner))
                AnsEnt_LayOutEntryCopy(d);
            else
                Fmt_FormatDocs(App_DocList(), App_GetMainFrame(), 2, d->owner);
        }
    }
    return Leave(u, kSrcApplyPaper);
}

// A missing document counts as blocked. Reports ask about change lock 3, all other kinds about
// lock 1.
bool Doc_IsEditBlocked(const DOCUMENT* d) {
    if (!d) return true;
    PROJECT* p = Proj_Get();
    return Proj_IsChangeLocked(p ? Proj_Access(p) : nullptr, Doc_Kind(d) == DOC_RPT ? 3 : 1);
}

int Doc_TogglePreview(DOCUMENT* d) {
    if (!d || d->viewMode == VIEW_MODE_ENTRY) return 0;
    if (d->viewMode == VIEW_MODE_PAGE_GRAPHICS || d->viewMode == VIEW_MODE_TILES) {
        if (Doc_IsEditBlocked(d)) return 0;
        return Doc_SetViewModeCmd(d, VIEW_MODE_PREVIEW);
    }
    // Returns to the page view last used; any value other than page graphics falls back to tiles.
    const int last =
        d->lastPageViewMode == VIEW_MODE_PAGE_GRAPHICS ? VIEW_MODE_PAGE_GRAPHICS : VIEW_MODE_TILES;
    return Doc_SetViewModeCmd(d, last);
}

// ---- the job ----

void PrintJob_Clear(PRINT_JOB* job) {
    if (!job) return;
    job->doc = nullptr;
    job->fromPage = job->toPage = 0;
    job->painter = PRINTPAINT();
    job->formList = nullptr;
    job->forms = nullptr;
    job->formCount = 0;
    job->formIndex = -1;
    job->reportOn = nullptr;
    job->firstStep = job->lastStep = job->shownStep = 0;
    job->page = job->copyPages = job->pagesPrinted = job->totalPages = 0;
    job->continuous = job->pagePrinted = 0;
}

void PrintJob_Cancel(PRINT_JOB* job) {
    RestoreShownStep(job, false);
    SetPrinting(false);
    // PrintJob_Clear drops the document, yet Repaint needs it to find the view, so it is put back
    // for that one call.
    DOCUMENT* d = job->doc;
    if (job->forms) {
        void* h = job->forms;
        U()->ShoFree(&h);
    }
    PrintJob_Clear(job);
    job->doc = d;
    Repaint(job);
    job->doc = nullptr;
}

bool PrintJob_Prepare(PRINT_JOB* job, CZQView* view, DOCUMENT* d) {
    if (!job) return false;
    const bool entry = App_IsAnsEntryOpen();
    // Outside answer entry the job needs a document with an open view; in answer entry the forms
    // supply the documents.
    if (!entry && (!d || !d->viewWnd || !view)) return false;
    PrintJob_Clear(job);
    job->doc = d;
    if (!entry && (!SavedFirst(d, view) || !LaidOut(d))) {
        PrintJob_Cancel(job);
        return false;
    }
    if (entry) {
        if (!PrintData_Run(d, &job->forms, &job->formCount, &job->totalPages, &job->continuous)) {
            PrintJob_Cancel(job);
            return false;
        }
        job->formList = App_DocList() ? App_DocList()->printWithData : nullptr;
        // PrintJob_NextForm increments before it loads, so -1 makes it load form 0, which sets the
        // job's document and page count.
        job->formIndex = -1;
        PrintJob_NextForm(job);
        SetPrinting(true);
        return true;
    }
    if (REPORT_ON* record = RptOn_PrintSteps(d)) {
        job->reportOn = record;
        // Noted before the dialog runs, so that cancelling it can bring this step back.
        job->shownStep = record->curStep;
        job->copyPages = job->totalPages = CopyPages(d);
        if (!RptOn_RunPrintDialog(d, &job->firstStep, &job->lastStep)) {
            PrintJob_Cancel(job);
            return false;
        }
        job->continuous = (record->flags & kStepOwnNumbers) ? 0 : 1;
        SetPrinting(true);
        if (job->continuous)
            job->totalPages = RptOn_PrintStepPageTotal(d, job->firstStep, job->lastStep);
        return true;
    }
    job->copyPages = job->totalPages = CopyPages(d);
    SetPrinting(true);
    return true;
}

// Repeats the page counts of PrintJob_Prepare for a layout that may have changed since. With forms
// only the loaded form is counted again, and the total from PrintData_Run stays.
bool PrintJob_CountPagesAgain(PRINT_JOB* job) {
    if (!job || !job->doc) return false;
    DOCUMENT* d = job->doc;
    if (job->forms) {
        job->copyPages = CopyPages(d);
        return true;
    }
    if (!LaidOut(d)) return false;
    job->copyPages = CopyPages(d);
    if (!job->reportOn || !job->continuous)
        job->totalPages = job->copyPages;
    else
        job->totalPages = RptOn_PrintStepPageTotal(d, job->firstStep, job->lastStep);
    return true;
}

void PrintJob_Begin(PRINT_JOB* job, HDC dc) {
    if (!job || !job->doc) return;
    Paint_InitForPrint(job->doc, dc, &job->painter);
}

void PrintJob_PrepareDC(PRINT_JOB* job, PRINT_INFO* info) {
    if (!job || !info) return;
    bool go = true;
    // pagesPrinted is 0 only before the first page. From here on it is the number of the page
    // about to be printed, counted over the whole job, and so starts at 1.
    if (job->pagesPrinted == 0) {
        job->fromPage = info->fromPage > 0 ? info->fromPage : 1;
        job->toPage = info->toPage > 0 ? info->toPage : 65535;
        job->pagesPrinted = 1;
        job->page = job->continuous ? 1 : job->fromPage;
        if (job->forms) job->formIndex = 0;
        if (job->reportOn && job->firstStep > 0) go = FindStep(job, job->firstStep);
        // A continuous range counts through all copies, so the pages before it are stepped over
        // one by one. With copies of 2 pages and a range from 4, this stops at page 2 of the
        // second copy.
        if (go && job->continuous && job->fromPage > 1)
            while (go && job->pagesPrinted < job->fromPage)
                go = PrintJob_EndPage(job);
        // Per copy, a range that starts beyond the copy prints nothing of it.
        if (go && !job->continuous && job->page > job->copyPages) go = PrintJob_EndPage(job);
    } else if (job->pagePrinted) {
        job->pagePrinted = 0;
        go = PrintJob_EndPage(job);
    }
    if (!go) {
        RestoreShownStep(job, true);
        SetPrinting(false);
    }
    info->continuePrinting = go ? 1 : 0;
}

void PrintJob_PrintPage(PRINT_JOB* job) {
    if (!job || !job->doc) return;
    job->pagePrinted = 1;
    DOCUMENT* d = job->doc;
    // With three copies of 2 pages, the first page of the second copy is page 3 of 6 when
    // continuous, otherwise 1 of 2.
    if (job->continuous)
        Doc_SetPageVars(d, job->pagesPrinted, job->totalPages);
    else
        Doc_SetPageVars(d, job->page, job->copyPages);
    if (Doc_Kind(d) == DOC_RPT) {
        Paint_RptPage(d, &job->painter, job->page, job->page);
    } else {
        // Form 0 is passed when the questionnaire is printed without answer forms.
        const int form = job->forms && job->formIndex >= 0 && job->formIndex < job->formCount
                             ? job->forms[job->formIndex]
                             : 0;
        Paint_QstnrPage(d, &job->painter, job->page, job->page, form);
    }
}

// Steps to the next page and, at the end of a copy, to the next form or report step; false when
// the job has no more pages.
bool PrintJob_EndPage(PRINT_JOB* job) {
    job->painter.EndPrintPage();
    ++job->page;
    ++job->pagesPrinted;
    // The upper limit applies to the job's count when continuous, otherwise to the page within the
    // copy. A range of 2 to 3 on separate 5-page copies prints pages 2 and 3 of each.
    if (job->continuous && job->pagesPrinted > job->toPage) return false;
    if (job->page <= job->copyPages && (job->continuous || job->page <= job->toPage)) return true;
    const int restart = job->continuous ? 1 : job->fromPage;
    if (job->forms) {
        if (!PrintJob_NextForm(job)) return false;
        job->page = restart;
        // A copy shorter than the start of the range is passed over by calling again: with a start
        // at 3, a 2-page form leads straight on to the next form.
        return job->page <= job->copyPages || PrintJob_EndPage(job);
    }
    if (job->reportOn && job->firstStep > 0 && job->firstStep < job->lastStep) {
        // The current step's run is ended before FindStep begins another. The last step does not
        // come here; RestoreShownStep ends its run.
        RptOn_End(RptOn_OfDocument(job->doc));
        if (!FindStep(job, job->firstStep + 1)) return false;
        job->page = restart;
        return job->page <= job->copyPages || PrintJob_EndPage(job);
    }
    return false;
}

// Loads the next form as the job's document. Running out of forms and a form that does not load
// both end in AnsEnt_ReturnFromPrint and false, so the loop body runs at most once.
bool PrintJob_NextForm(PRINT_JOB* job) {
    ++job->formIndex;
    while (job->formIndex < job->formCount) {
        DOCUMENT* d = AnsEnt_LoadPrintForm(job->forms[job->formIndex]);
        if (!d) break;
        job->doc = d;
        job->copyPages = CopyPages(d);
        return true;
    }
    AnsEnt_ReturnFromPrint();
    return false;
}

void PrintJob_End(PRINT_JOB* job) {
    if (!job) return;
    RestoreShownStep(job, true);
    SetPrinting(false);
    // The painter refuses to let go of its objects while an error is
    // pending: the errors of a failed job wait aside meanwhile, and stay.
    MORVELL_UTIL* u = U();
    struct ENTRY {
        uint16_t src, err;
    };
    std::vector<ENTRY> held;
    // With three errors pending, depth runs -2, -1, 0, and they are reported again in that order;
    // with none, it starts at 1 and the loop is skipped.
    for (int depth = -(u->ErrStat_HowMany() - 1); depth <= 0 && u->ErrStat_HowMany() > 0; ++depth)
        held.push_back(ENTRY{u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth)});
    if (!held.empty()) u->ErrStat_Clear(3);
    job->painter.EndJob();
    for (const ENTRY& e : held)
        u->_ErrStat_report(e.src, e.err);
    if (job->forms) {
        void* h = job->forms;
        U()->ShoFree(&h);
        job->forms = nullptr;
    }
    DOCUMENT* d = job->doc;
    PrintJob_Clear(job);
    job->doc = d;
    Repaint(job);
    job->doc = nullptr;
}
