/*
 * Gives the tile engine one shared table that pairs the report-table functions with the line-list
 * ones, four of each.
 */
#include "report_render/fig_tableops.h"

#include "report_render/line_list.h"
#include "report_render/rpt_table.h"

const TILE_FIGTABLE_OPS* FigDraw_TableOps() {
    static const TILE_FIGTABLE_OPS kOps = {RptTbl_Init,   FigDraw_DetachColumns, RptTbl_Copy,
                                           RptTbl_Free,   LineList_Init,         FigDraw_DetachRows,
                                           LineList_Copy, LineList_Free};
    return &kOps;
}
