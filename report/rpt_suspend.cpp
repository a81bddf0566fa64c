/*
 * Takes reports out of the layout work and puts them back. Suspending clears a report's refresh
 * and update marks, resets its report-on state and sets a bit in viewFlags. Resuming passes over
 * reports without that bit, sets the marks again and finally empties the tally cache, so the bit
 * is what pairs the two halves.
 */
#include "report/rpt_suspend.h"

#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/project.h"
#include "report/rpton.h"
#include "report/tally.h"
#include "tiles/tile_listops.h"

void Rpt_Suspend(DOCUMENT* d) {
    if (Doc_Kind(d) != DOC_RPT || !d->rpt) return;
    auto* l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    const uint32_t f = d->rpt->flags;
    if (f & (RPT_EXSUMM | RPT_DATA_TABLE)) {
        // The two automatic reports are refreshed together (a project may
        // hold only one of them).
        if (DOCUMENT* e = Proj_GetDoc(l, Proj_FindExSumm(l))) Doc_SetExSummRefresh(e, 0);
        if (DOCUMENT* t = Proj_GetDoc(l, Proj_FindDataTable(l))) Doc_SetDataTableRefresh(t, 0);
    }
    if (d->rpt->reportOn) {
        RptOn_Reset(static_cast<REPORT_ON*>(d->rpt->reportOn));
        Tally_DropRptOnEntries(Tally_ProjectCache(), d->owner, 0);
    }
    TileList_SetUpdFlags(d->body, 0);
    TileList_SetUpdFlags(d->pageGraphics, 0);
    d->viewFlags |= DOC_VIEW_RPT_SUSPENDED;
}

void Rpt_SuspendAll(DOC_LIST* l) {
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        // A report already suspended is left alone, so a repeated call does not reset its
        // report-on state again.
        if (d && !(d->viewFlags & DOC_VIEW_RPT_SUSPENDED)) Rpt_Suspend(d);
    }
}

void Rpt_ResumeAll(DOC_LIST* l) {
    int n = 0;
    while (Proj_NextDoc(l, &n, DOC_RPT)) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d || !d->rpt || !(d->viewFlags & DOC_VIEW_RPT_SUSPENDED)) continue;
        if (d->rpt->flags & RPT_EXSUMM) Doc_SetExSummRefresh(d, 1);
        if (d->rpt->flags & RPT_DATA_TABLE) Doc_SetDataTableRefresh(d, 1);
        TileList_SetUpdFlags(d->body, 4);
        TileList_SetUpdFlags(d->pageGraphics, 4);
        // The bit goes before the view is invalidated, since a report that still bears it is
        // passed by when formatting.
        d->viewFlags &= uint16_t(~DOC_VIEW_RPT_SUSPENDED);
        // Its view shows it held back: the next paint lays it out again.
        if (d->viewWnd) View_InvalidateDoc(d, n, nullptr);
    }
    Tally_ClearCache(Tally_ProjectCache());
}
