// The step slots of report figure tiles: every array of run-time layout
// data a figure tile keeps (layout records, column, chart-label, axis-label
// and row caches, chart-data caches, report-table layout and grid entries)
// holds one slot per report-on step, keyed by the step number (-1 for a
// spare slot), the step shown in slot 1 and the others most recently shown
// first, at most 13. Without report-on the step is 0 and each array holds
// one slot of key 0.
//
// Checking says whether a tile (or every tile of a report list) holds its
// data for a step in slot 1; preparing rearranges or rebuilds the arrays
// for a step and a number of steps and tells which tiles must be laid out
// again. Revisiting one of the last 13 steps only moves slots.
#pragma once

struct TILE_LIST;
struct TILE_REF;

constexpr int kFigMaxStepSlots = 13;

// 1 when every figure tile of a report list holds step in slot 1 of its
// arrays (lists of other types: 1). Failing tiles get update flag 4, the
// tiles after the first failure flag 1.
int FigTile_CheckSteps(TILE_LIST* list, int step);
bool FigTile_HasStep(const TILE_REF* tile, int step);
// Prepares every figure tile; each tile that changed is marked for layout
// with the tiles after it.
int FigTile_PrepareSteps(TILE_LIST* list, int step, int steps);
// Whether any array of the tile changed (a slot rebuilt, reset or added).
bool FigTile_PrepareTile(TILE_REF* tile, int step, int steps);

// ---- one array kind each: the check and the prepare ----
bool FigTile_LayoutHasStep(const TILE_REF* t, int step);
bool FigTile_PrepLayoutSteps(TILE_REF* t, int step, int steps);
bool FigTile_ColumnsHasStep(const TILE_REF* t, int step);
bool FigTile_PrepColumnSteps(TILE_REF* t, int step, int steps);
bool FigTile_ChartLblHasStep(const TILE_REF* t, int step);
bool FigTile_PrepChartLblSteps(TILE_REF* t, int step, int steps);
// axis 0 the tile's axis part (a compare-groups tile's first), 1 its second.
bool FigTile_AxisLblHasStep(const TILE_REF* t, int axis, int step);
bool FigTile_PrepAxisLblSteps(TILE_REF* t, int axis, int step, int steps);
bool FigTile_RptLayoutHasStep(const TILE_REF* t, int step);
bool FigTile_PrepRptLayoutSteps(TILE_REF* t, int step, int steps);
bool FigTile_RptGridHasStep(const TILE_REF* t, int step);
bool FigTile_PrepRptGridSteps(TILE_REF* t, int step, int steps);

// ---- per tile kind: the kind's own arrays with its parts ----
bool FigTile_TextHasStep(const TILE_REF* t, int step); // 6
bool FigTile_PrepTextSteps(TILE_REF* t, int step, int steps);
bool FigTile_TableHasStep(const TILE_REF* t, int step); // 7
bool FigTile_PrepTableSteps(TILE_REF* t, int step, int steps);
bool FigTile_BarHasStep(const TILE_REF* t, int step); // 8
bool FigTile_PrepBarSteps(TILE_REF* t, int step, int steps);
bool FigTile_PieHasStep(const TILE_REF* t, int step); // 9
bool FigTile_PrepPieSteps(TILE_REF* t, int step, int steps);
bool FigTile_StackLineHasStep(const TILE_REF* t, int step); // 10, 14
bool FigTile_PrepStackSteps(TILE_REF* t, int step, int steps);
bool FigTile_PrepLineSteps(TILE_REF* t, int step, int steps);
bool FigTile_CmpHasStep(const TILE_REF* t, int step); // 11
bool FigTile_PrepCmpSteps(TILE_REF* t, int step, int steps);
bool FigTile_DataTblHasStep(const TILE_REF* t, int step); // 12
bool FigTile_PrepDataTblSteps(TILE_REF* t, int step, int steps);
bool FigTile_TblBarHasStep(const TILE_REF* t, int step); // 13
bool FigTile_PrepTblBarSteps(TILE_REF* t, int step, int steps);

// ---- what one slot holds, freed; the slot stays (emptied) ----
void FigTile_FreeLayoutSlot(void* slot);   // FIG_LAYOUT
void FigTile_FreeColumnSlot(void* slot);   // FIG_COLCACHE
void FigTile_FreeChartLblSlot(void* slot); // FIG_CHARTLBL
void FigTile_FreeAxisLblSlot(void* slot);  // FIG_AXISLBL
void FigTile_FreeRowSlot(void* slot);      // FIG_ROWCACHE
void FigTile_FreeBarSlot(void* slot);      // FIG_BARDATA
void FigTile_FreePieSlot(void* slot);      // FIG_PIEDATA
void FigTile_FreeStackSlot(void* slot);    // FIG_STKDATA
