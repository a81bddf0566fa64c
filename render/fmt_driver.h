// The formatting driver: finds every document with pending work, lays it
// out under the progress dialog and brings open views up to date; the
// project's changed-kinds word for the object tree. The driver passes by
// the reports that report/rpt_suspend holds back while questions or answers
// have unsaved changes.
//
// Edits never lay tiles out themselves: they set pending-update flags, and
// the driver runs when the outermost update ends, after a view is sized,
// before painting (Fmt_EnsureFormatted), after undo and redo and before a
// save. The document list's running bit is set for the whole run; nested
// calls report 0xD011 and lay nothing out.
//
// A report is rebuilt when its automatic refresh is pending (AutoRpt_Rebuild),
// its layout is bracketed by its report-on run and it is flowed by the
// report flow (rpt_flow.h).
//
// Errors: 0xD1 for the choice, the run and the ensure operations, 0x52 for
// laying out one document.
#pragma once

#include <cstdint>

#include "project/doclist.h"
#include "project/docview.h"
#include "project/project.h"
#include "render/fmt_progress.h"
#include "report/rpt_suspend.h"
#include "util/paint.h"

// Document-list state bits.
enum : uint16_t {
    DOCLIST_STATE_TREE_STALE = 1u << 0,
    DOCLIST_STATE_FORMAT_BUSY = 0x1C, // running, suppressed, busy
};
// The most pages one flow may give.
constexpr int kFmtMaxPages = 2000;

// The driver itself, as the document operations' formatDocs hook.
void Fmt_RunFormatDocs(DOC_LIST* l, void* parent, int mode, int doc);
// Installs the driver as the document operations' formatter.
void Fmt_InstallDriver();
// The driver's side of the project hooks: reports made stale, all kinds
// changed, the refresh after undo and redo.
void Fmt_FillProjHooks(PROJ_HOOKS* h);
// After an undo or redo: the kinds and staleness noted, report windows told,
// the documents formatted and repainted (docList is the project's DOC_LIST).
void Fmt_RefreshAfterUndo(void* docList, uint32_t treeKinds, int stale);

bool Fmt_MarkDocsToFormat(DOC_LIST* l, DOC_BITSET* bits, int mode, int doc);
bool Fmt_DocNeedsFormat(const DOCUMENT* d);
// A managed report waits to be built again.
bool Fmt_ReportRefreshPending(const DOCUMENT* d);
void Fmt_RunDocs(DOC_LIST* l, DOC_BITSET* bits);
bool Fmt_FormatDoc(DOCUMENT* d, int noInvalidate);
bool Fmt_EnsureFormatted(DOC_LIST* l, int n);
// The user asks for the document again (its window brought to the front):
// a layout the user cancelled runs again when it is next painted.
void Fmt_LayoutAsked(DOCUMENT* d);
// After a run whose layout of a document went over kFmtMaxPages (0x5006),
// for a caller with no one to pass the error to (the open, a paint): the
// user is told, the error goes and true is returned. The document stays
// marked to be laid out whole, and waits until it is asked for again. Any
// other error stays.
bool Fmt_TakePageLimitFailure(pui::Wnd* owner);
// RptOn_ShowStep (report, step, 1); false when it could not be shown.
bool Fmt_ShowReportStep(DOCUMENT* d, int step);

void Proj_SetKindsChanged(DOC_LIST* l, uint32_t kinds, int flag);
void Proj_MarkAllChanged(DOC_LIST* l);
void Proj_MarkTreeStale(DOC_LIST* l);

// Message 1061 (WM_USER + 37) to document n's frame, the document as lParam.
constexpr uint32_t FMT_MSG_REPORT_WND = 0x400 + 37;
void Doc_NotifyReportWnd(DOC_LIST* l, int n);
int Doc_GetPrintPageCount(DOCUMENT* d);
void Proj_RepaintAllDocs(DOC_LIST* l);
