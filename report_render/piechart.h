// Pie charts (figure type 6, tile kind 9): one pie per crosstab column of
// the figure calculation, each divided into the answer rows of the figure's
// item, placed in rows of pies with their captions and the legend under
// them. The pies' geometry (slice angles, labels around the pie, drawing)
// is render/pie.h's; layout keeps it in the tile with the diameter in use,
// the size of one pie with its labels and the offset of its centre.
#pragma once

struct FIGURE;
struct FIG_CALC;
struct PRINTPAINT;
struct TILE_REF;
struct DOCUMENT;

// The diameter of a pie whose tile sets none.
constexpr int kPieAutoSingle = 4500; // one crosstab column
constexpr int kPieAutoSeveral = 2500;

// The renderer's passes (figdraw.h).
int PieChart_Layout(FIGURE* fig, PRINTPAINT* painter, int width, int columns, TILE_REF* ref,
                    DOCUMENT* doc, int* needWidth);
int PieChart_Paint(FIGURE* fig, PRINTPAINT* painter, int columns, int pitch, TILE_REF* ref,
                   DOCUMENT* doc);

// Paints the pie of the calculation's current column with its labels, the
// graph's top-left corner at (x, y). 0 or a tallying problem.
struct PIE_GRAPH {
    PRINTPAINT* painter;
    int x, y;
    TILE_REF* ref;
    FIG_CALC* calc;
};
int PieChart_PaintGraph(FIGURE* fig, const PIE_GRAPH* g);
