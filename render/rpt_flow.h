// The page flow of a report: its figure tiles placed row by row down the
// columns of their column sections and onto pages, figures beside each
// other on one line. A figure can itself run over further columns and
// pages (a long table continues in the next column), so each figure keeps
// where it ends (end page, end column, end bottom) and the next row starts
// after the furthest end of the row before it. The figure layout decides
// whether a figure splits or must move on as a whole to the next column or
// page. The flow restarts at the first figure with pending work (or the
// start of its row).
//
// Errors under module 0x3B.
#pragma once

#include <cstdint>
#include <vector>

#include "project/doc.h"
#include "render/fmt_driver.h"
#include "render/qstnr_flow.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

// What a figure was like when the flow started: its pending flags, its
// handles and the pieces it covered.
struct RPT_SAVED_TILE {
    int tile;
    uint16_t updFlags;
    uint16_t grips;
    std::vector<TILE_POS> pieces;
};

// Flows the report body list of document doc when figure a (the last when a
// is 0 or out of range) has pending work; the page reached (0 when nothing
// was laid out). With clear every figure from the restart on is left
// without pending work and no page is made (the driver never asks for it:
// a report with report-on steps lays out the step it shows). invalidated (may be null: nothing is
// invalidated) becomes 1 when part of the view was invalidated.
int Rpt_Paginate(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int clear, int* invalidated);
int Rpt_FlowBegin(TILE_LIST* list, int a, DOCUMENT* d, std::vector<RPT_SAVED_TILE>* saved,
                  FLOW_STATE* out);
int Rpt_FlowEnd(TILE_LIST* list, DOCUMENT* d, const std::vector<RPT_SAVED_TILE>& saved, int restart,
                int invalidate);
const RPT_SAVED_TILE* Rpt_FindSavedTile(const std::vector<RPT_SAVED_TILE>& saved, int tile);

// The space above a figure's first line, the top gap of its layout: the
// tile's "Down from Top" setting, else 20 twips for a figure placed at a
// page top and 360 otherwise.
int Fig_SpaceAbove(const TILE_REF* t);
// Stores the figure's space above (Fig_SpaceAbove) in its layout and, when
// the figure is not split, moves its end bottom by the change: a figure
// restored after its drag limits were measured stays where the flow put it.
// 0xD005 for a tile that is not a figure.
void Fig_TileApplySpaceAbove(TILE_REF* t);

// Report-on steps of a report: the step shown (0 without report-on) and the
// number of steps its figures keep slots for (at least 1).
int Rpt_CurrentStep(const DOCUMENT* d);
int Rpt_StepSlots(const DOCUMENT* d);
// Shows step of report d: the step becomes its current one, the report is
// laid out (for a print or publish inside its own run, else behind the
// formatting dialog) and, on screen, its view and report window follow.
int RptOn_ShowStep(DOCUMENT* d, int step, int printing);
// Whether every figure of a report list holds its layout for the report's
// current step.
bool Rpt_ListIsTabulated(const TILE_LIST* list);
// The figures that do not hold the current step are made ready for it and
// flagged for re-tabulation.
int Rpt_MarkUntabulated(TILE_LIST* list, DOCUMENT* d);

// The formatting driver's report steps. The layout of a report is
// bracketed by its report-on run (RptOn_Begin, whose problem code the
// report keeps for the view, and RptOn_End); a report that shows no step
// yet lays out its first.
void Rpt_BeginLayout(DOCUMENT* d);
void Rpt_EndLayout(DOCUMENT* d);
// The report's flow: its figures made ready for the current step, then
// Rpt_Paginate from the last figure with pending work; the page count (the
// stored one when nothing was pending).
int Rpt_FlowReport(DOCUMENT* d, int doc, PRINTPAINT* painter, int* invalidated);
