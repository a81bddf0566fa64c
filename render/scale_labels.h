// Labels above the boxes: a row of boxes (circle-the-answers, rulers,
// checkboxes, the adjustable bar graph, legend buttons) whose labels stand
// above it, horizontal, at 45 degrees, stacked, vertical or listed. The layout
// decides the label lines, the step between boxes, the area's size and every
// box; the painter writes the labels with their leader lines. In a grid the
// labels stand in the header cell and the boxes in the item cells.
//
// Module 4; every operation does nothing while an error is pending.
#pragma once

#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"

struct DOCUMENT;
struct SCALE_RCD;
namespace scl {
class WRAPS;
}

// Lays the area out for label styles 2 to 6; a grid cell gets the height of
// its labels through gridLabelHeight.
void Scale_LayoutLabelsAbove(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, TILE_REF* tile, int* gridLabelHeight);
// W1 to W4: the narrowest width at which every label (in the label form)
// fits 1, 2, 3 or 4 lines; 65535 for a line count not computed (above the
// requested lines, when given).
void Scale_LabelWidthsByLines(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                              const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int requestedLines,
                              int form, int widths[4]);
// Wraps every label ("legend=label") at width with a hanging indent of one
// line into wraps: 1 when every label takes at most 4 lines.
int Scale_WrapLabelsAt(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, const TILE_REF* tile, int width,
                       scl::WRAPS& wraps, int* totalLines, int* oneLine, int* widest);
// Box geometry by entry layout (box height and width, row height, the
// smallest automatic step, the touch-button gap) and the four leader points
// by label style, relative to a box's centre and the area's bottom. Layouts
// 9 to 11 report 0xD011.
void Scale_EntryBoxMetrics(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                           const DOCUMENT* doc, int* boxHeight, int* boxWidth, int* rowHeight,
                           int* minStep, int* buttonGap, POINT* leader);
// Paints the labels and leader lines in the rectangle of the area.
void Scale_PaintLabelsAbove(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                            const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                            int right, int bottom);
void Scale_OffsetPoints(POINT* points, int n, int dx, int dy);
