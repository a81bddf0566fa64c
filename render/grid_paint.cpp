// Grid tile painting.
#include "render/grid_paint.h"

#include <algorithm>
#include <string>

#include "project/docaccess.h"
#include "project/pagearr.h"
#include "questionnaire/grid_tile_int.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "render/grid_layout.h"
#include "render/qst_tilelayout.h"
#include "render/render_util.h"
#include "render/scale_int.h"
#include "render/scale_paint.h"
#include "tiles/tile_access.h"
#include "tiles/txsty.h"
#include "util/paint_win.h"

using namespace gridtile;

namespace {

// Draws a laid-out grid tile from its stored sizes and wraps. Grid_TilePaint walks the rows on a
// copy of the reference and passes blank rows whole to the heading painter, other rows cell by
// cell to the label or question cell painter. These take their rectangles from Grid_TileCellAreas
// for the walk's current position, so the walk must stand on the cell first. The box style decides
// what is added to the texts and scales: shaded bands, divider lines, or a full grid whose cells
// draw their left and top edges while Grid_TilePaint closes the right and bottom.
enum : uint16_t {
    kSrcPaint = 0x3DC5,
    kSrcHeadingRow = 0x3DC6,
    kSrcLabelCell = 0x3DC7,
    kSrcQstCell = 0x3DC8,
    kSrcShade = 0x3DC9,
};

constexpr int kDividerTw = 20;
constexpr int kClipSlackPx = 2;

COLORREF LineColour(const TILE_GRID* g) {
    return g->lineColour;
}
COLORREF TintColour(const TILE_GRID* g, int second) {
    return g->tintColours[second ? 1 : 0];
}
constexpr uint16_t kOwnTints = 0x10;

// The colours of the line between scales.
COLORREF DividerColour(int code) {
    // A COLORREF holds blue, green and red from the high byte down, so 2 is red, 3 dark green and
    // 4 blue. Code 1 falls to the default, black.
    switch (code) {
    case 2:
        return 0x0000FF;
    case 3:
        return 0x008000;
    case 4:
        return 0xFF0000;
    default:
        return 0x000000;
    }
}

void UseLinePen(PRINTPAINT* p, const TILE_GRID* g) {
    const int w = g->size282;
    // An automatic, zero or negative line width gives one pixel, and a set one is never less than
    // that, so thin lines do not vanish at a small scale.
    const int px = w != TILE_AUTO && w > 0 ? std::max<int>(1, p->TwipToPixWd(w)) : 1;
    p->UsePen(0, px, LineColour(g));
}

void Line(PRINTPAINT* p, int x0, int y0, int x1, int y1) {
    POINT pts[2] = {{x0, y0}, {x1, y1}};
    p->Polyline(pts, 2, 0);
}

bool Paintable(uint16_t src, TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc) {
    if (!QTile_Enter(src, ref)) return false;
    if (!p) {
        QErr_Report(src, 0xD001);
        return false;
    }
    if (!ref->grid || !(ref->kindWord & TILE_REF_VALID) || !doc) {
        QErr_Report(src, 0xD005);
        return false;
    }
    return true;
}

const SCALE_RCD* ColScale(const TILE_REF* ref) {
    return Grid_TileColScale(ref);
}
std::string Label(const char* text) {
    return Grid_TileLabelText(text);
}

// Draws a stored wrap of text in the answer part.
void OutWrap(PRINTPAINT* p, const std::string& text, TEXTWRAP* wrap, const TILE_POS& at, int align,
             int left = 0, int first = 0) {
    // An empty text or a wrap without lines draws nothing. The text must be the very string the
    // wrap was made from, as the wrap only describes its lines.
    if (text.empty() || !wrap || wrap->count <= 0 || at.right <= at.left) return;
    p->TextOutA(text.c_str(), wrap, POINT{at.left, at.top}, at.right - at.left, align, left, first,
                0);
}

bool LabelsAbove(const TILE_REF* ref) {
    // The label style sits in bits 12 to 15 of the flags, so 0x3000 reads as 3. Without a box the
    // style is 0. The range test relies on the styles with labels above having consecutive values.
    const int style = ref->box ? int((ref->box->flags >> 12) & 0xF) : 0;
    return style >= LABEL_HORIZONTAL_ABOVE && style <= LABEL_LISTED_ABOVE;
}

} // namespace

// Draws only the left and top edges, so that a line between two cells is not drawn twice. The
// caller selects the pen first.
void Grid_TileCellEdges(PRINTPAINT* p, const TILE_POS& c) {
    POINT pts[3] = {{c.left, c.bottom}, {c.left, c.top}, {c.right, c.top}};
    p->Polyline(pts, 3, 0);
}

void Grid_TileShadeCell(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int tint,
                        int labelIndents) {
    const uint16_t src = kSrcShade;
    if (!Paintable(src, ref, p, doc)) return;
    const TILE_GRID* g = ref->grid;
    uint32_t colour = 0;
    // With this bit set the tile's own two tints apply; otherwise the document's row shades do,
    // and if it has none the cell stays unshaded.
    if (g->boxStyle & kOwnTints)
        colour = TintColour(g, tint);
    else if (!Doc_GetRowShade(doc, tint ? 1 : 0, &colour))
        return;
    TILE_POS cell{}, ans{};
    Grid_TileCellAreas(ref, &cell, &ans);
    int left = cell.left;
    // Starts the band where the text starts. A hanging first line counts, so an indent of 400 with
    // a first line of -300 gives 100; a positive first indent is ignored.
    if (labelIndents)
        left += Grid_TileRowLabelIndent(ref) + std::min(0, Grid_TileRowLabelFirstIndent(ref));
    // Covers half of the border above and below the answer part: a cell top of 1000 and an answer
    // top of 1060 start the band at 1030.
    const RECT r{left, (cell.top + ans.top) / 2, cell.right, (ans.bottom + cell.bottom) / 2};
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH brush = MvGdi_CreateBrush(LOGBRUSH{0, colour, 0});
    p->FillRect(r, 0, brush);
    MvGdi_DeleteObject(brush);
    QErr_Exit(src);
}

void Grid_TilePaintHeadingRow(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int form) {
    const uint16_t src = kSrcHeadingRow;
    if (!Paintable(src, ref, p, doc)) return;
    const TILE_GRID* g = ref->grid;
    const int style = GridStyle(g);
    const int slot = doc->language;
    // Walks the columns itself, so on return the reference no longer stands at the column it came
    // with.
    for (int more = Grid_TileRestartCols(ref); more && !ScErr_Pending();
         more = Grid_TileNextCol(ref, nullptr)) {
        TILE_POS cell{}, ans{};
        Grid_TileCellAreas(ref, &cell, &ans);
        const bool group = Grid_TileColIsGroupHeading(ref) != 0;
        const bool item = Grid_TileColHasItem(ref) != 0;
        if (group && Grid_GroupBand(g) > 0) {
            Grid_TileSelectStyle(p, g->colHeadStyle);
            OutWrap(p, Label(Grid_TileColLabel(ref, slot, 1)), Grid_TileColWrap(ref), ans,
                    Grid_TileColHeadingAlign(ref));
        }
        if (item && Grid_ColHeadBand(g) > 0) {
            Grid_TileSelectStyle(p, g->scaleStyle);
            OutWrap(p, Label(Grid_TileColLabel(ref, slot, 1)), Grid_TileColWrap(ref), ans,
                    Grid_TileColLabelAlign(ref));
        }
        // In a blank row the scale is painted only when its answer labels stand above the answers;
        // other label styles have nothing to show here.
        if (item && ans.bottom > ans.top && LabelsAbove(ref))
            Scale_PaintAnsArea(ColScale(ref), p, ref, doc, form, 0, 0, nullptr);
        if (ScErr_Pending()) break;
        if (style == GRID_STYLE_DIVIDERS) {
            UseLinePen(p, g);
            if (group) {
                // A group gets a line under its heading band. An item column gets one along the
                // bottom of the row, and another under its own label when answer labels follow
                // below it.
                const int y = cell.top + Grid_TileGroupBandHeight(ref);
                Line(p, cell.left, y, cell.right, y);
            } else if (item) {
                Line(p, cell.left, cell.bottom, cell.right, cell.bottom);
                if (Grid_ColHeadBand(g) > 0 && LabelsAbove(ref)) {
                    const int y = cell.top + Grid_TileColHeadingBandHeight(ref);
                    Line(p, cell.left, y, cell.right, y);
                }
            }
        } else if (style == GRID_STYLE_FULL) {
            UseLinePen(p, g);
            Grid_TileCellEdges(p, cell);
        }
    }
    QErr_Exit(src);
}

void Grid_TilePaintLabelCell(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int tint) {
    const uint16_t src = kSrcLabelCell;
    if (!Paintable(src, ref, p, doc)) return;
    const TILE_GRID* g = ref->grid;
    const int style = GridStyle(g);
    const bool first = ref->walk.col == 0;
    // Only the first column's band starts at the label's indent; in later columns the band has to
    // run on from the cell's left edge.
    if (style == GRID_STYLE_BANDS) Grid_TileShadeCell(ref, p, doc, tint, first);
    TILE_POS cell{}, ans{};
    Grid_TileCellAreas(ref, &cell, &ans);
    const bool heading = Grid_TileRowIsHeading(ref) != 0;
    const int li = Grid_TileRowLabelIndent(ref), fi = Grid_TileRowLabelFirstIndent(ref);
    if (Grid_TileColIsBlank(ref)) {
        Grid_TileSelectStyle(p, heading ? g->headStyle : g->labelStyle);
        const std::string text = Grid_TileRowText(ref, doc);
        TEXTWRAP* wrap = Grid_TileRowWrap(ref);
        OutWrap(p, text, wrap, ans, 0, li, fi);
        const int lines = wrap ? wrap->count : 0;
        if ((g->gridWord & GRID_TF_DOT_FILL) && Grid_TileRowHasItem(ref) && !text.empty() &&
            lines >= 1) {
            // The leader fills the last line from the text's end to the
            // answer part's right edge.
            const int u = Qst_DotLeaderWidth(p);
            const int end = ans.left + li + (lines == 1 ? fi : 0) + wrap->lines[lines - 1].width;
            const int room = ans.right - end;
            // A leader needs room for more than three dot units. It is placed from the right edge,
            // so the dots of different rows line up: room for 1000 at 90 a unit gives 11 units,
            // 990 wide, and a gap of 10 after the text.
            if (u > 0 && 3 * u < room) {
                const int n = room / u;
                Qst_DrawDotLeader(p, ans.right - n * u, ans.top + (lines - 1) * p->lineHeight, n);
            }
        }
    }
    if (style == GRID_STYLE_DIVIDERS && first) {
        UseLinePen(p, g);
        // Drawn once a row, from the first column across to the tile's right edge, so the other
        // cells add no line of their own.
        Line(p, cell.left, cell.bottom, g->head.pos.right, cell.bottom);
    } else if (style == GRID_STYLE_FULL) {
        UseLinePen(p, g);
        Grid_TileCellEdges(p, cell);
    }
    QErr_Exit(src);
}

void Grid_TilePaintQstCell(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int form,
                           int prevHadScale, int firstRow, int tint) {
    const uint16_t src = kSrcQstCell;
    if (!Paintable(src, ref, p, doc)) return;
    const TILE_GRID* g = ref->grid;
    const int style = GridStyle(g);
    if (style == GRID_STYLE_BANDS) Grid_TileShadeCell(ref, p, doc, tint, 0);
    TILE_POS cell{}, ans{};
    Grid_TileCellAreas(ref, &cell, &ans);
    const int code = Grid_TileDividerCode(ref);
    const int gap = ans.left - cell.left;
    // The divider belongs between two scales and lies in the left border of the second, so it
    // needs a scale just before it in the row and a border to stand in. A border of 240 puts it
    // 120 from the cell's edge.
    if (prevHadScale && code >= 1 && code <= 4 && gap > 0) {
        const int x = cell.left + gap / 2;
        // It starts halfway into the top border on the first row and ends halfway into the bottom
        // border on the last. On rows between it runs the full cell height, so the pieces join
        // into one line.
        const int y0 = firstRow ? (cell.top + ans.top) / 2 : cell.top;
        const int y1 =
            (ref->walk.flags & GRID_WALK_LAST_ROW) ? (ans.bottom + cell.bottom) / 2 : cell.bottom;
        scl::UsePenTw(p, kDividerTw, DividerColour(code));
        Line(p, x, y0, x, y1);
    }
    if (!ScErr_Pending()) Scale_PaintAnsArea(ColScale(ref), p, ref, doc, form, 0, 0, nullptr);
    if (style == GRID_STYLE_FULL && !ScErr_Pending()) {
        UseLinePen(p, g);
        Grid_TileCellEdges(p, cell);
    }
    QErr_Exit(src);
}

int Grid_TilePaint(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int form) {
    const uint16_t src = kSrcPaint;
    if (!Paintable(src, ref, p, doc)) return 0;
    // With updates pending the stored sizes may not match the tile's content, so it must be laid
    // out before it is painted.
    if (Tile_GetUpdFlags(ref)) return QErr_Report(src, 0xF200), 0;
    TILE_GRID* g = ref->grid;
    if ((g->rowCount > 0 && !g->rowList) || (g->colCount > 0 && !g->colList))
        return QErr_Report(src, 0xD011), 0;
    if (g->rowCount <= 0 || g->colCount <= 0) return 0; // nothing shown
    const TILE_POS& pos = g->head.pos;
    const bool screen = p->kind == 1 && p->hdc;
    if (screen) {
        TILE_RECT view{};
        Doc_PageRectToView(doc, &view, pos.page >= 1 ? pos.page : p->page, pos.left, pos.top,
                           pos.right, pos.bottom);
        // The clip is slightly larger than the tile, so lines lying on its outer edges are not cut
        // off.
        const RECT clip{view.left - kClipSlackPx, view.top - kClipSlackPx,
                        view.right + kClipSlackPx, view.bottom + kClipSlackPx};
        MvGdi_SetClipRect(p->hdc, &clip);
    }
    UseLinePen(p, g);
    // The walk runs on a copy, so the caller's reference keeps its position. The cleared walk with
    // the restart flag makes the first call below begin at the first row.
    TILE_REF at = *ref;
    at.walk = TILE_GRID_WALK{};
    at.walk.flags |= GRID_WALK_RESTART_ROWS;
    bool tint = false, first = true;
    int number = 0, index = 0;
    for (int more = Grid_TileNextQstRow(&at, &number, &index); more && !ScErr_Pending();
         more = Grid_TileNextQstRow(&at, &number, &index)) {
        if (Grid_TileRowIsBlank(&at)) {
            Grid_TilePaintHeadingRow(&at, p, doc, form);
        } else {
            // Reset for each row and after each label cell, so no divider is drawn directly behind
            // a label.
            bool prevScale = false;
            for (int c = Grid_TileRestartCols(&at); c && !ScErr_Pending();
                 c = Grid_TileNextCol(&at, nullptr)) {
                if (!Grid_TileColHasItem(&at)) {
                    Grid_TilePaintLabelCell(&at, p, doc, tint);
                    prevScale = false;
                } else {
                    Grid_TilePaintQstCell(&at, p, doc, form, prevScale, first, tint);
                    prevScale = ColScale(&at) != nullptr;
                }
            }
            // The tint alternates over label and question rows, row headings included. Blank rows
            // do not count, so the row after one continues the pattern.
            tint = !tint;
        }
        first = false;
    }
    if (GridStyle(g) == GRID_STYLE_FULL && !ScErr_Pending()) {
        UseLinePen(p, g);
        // Closes the grid with the right and bottom edges that the cells leave out, starting below
        // the space above the grid.
        POINT pts[3] = {
            {pos.right, pos.top + SpaceAbove(g)}, {pos.right, pos.bottom}, {pos.left, pos.bottom}};
        p->Polyline(pts, 3, 0);
    }
    // Errors only end the loops, with no return in between, so the clip set above is always taken
    // off again.
    if (screen) MvGdi_SetClipRect(p->hdc, nullptr);
    QErr_Exit(src);
    return 0;
}
