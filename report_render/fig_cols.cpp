/*
 * Lays out, paints and tabulates a figure's column headings, which can stack on several levels
 * above each column, level 0 lowest. The split measures the labels to choose a pitch and heading
 * height, then walks the iterator to cut the columns into groups, storing each heading's wrap and
 * extent in the tile. Painting reads that stored layout back, so the split must come first and
 * both must visit the headings in the same order. The table filler works from the iterator alone.
 * The measuring, splitting and filling passes rewind the shared iterator, so a caller's own
 * position in it is lost.
 */
#include "report_render/fig_cols.h"

#include <algorithm>
#include <array>
#include <string>
#include <cstdio>
#include <cstring>
#include <vector>

#include "project/project.h"
#include "report/fig_tile.h"
#include "report_render/fig_iter.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/txsty.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

// One code for each function that reports problems, given to whichever of Refuse, Fail, Report and
// Leave it calls. Keep a function's exits on its own code.
constexpr uint16_t kSrcSplit = 0x6D60;
constexpr uint16_t kSrcPaint = 0x6D61;
constexpr uint16_t kSrcWidths = 0x6D62;
constexpr uint16_t kSrcGeometry = 0x6D64;
constexpr uint16_t kSrcPaintLevel = 0x6D66;
constexpr uint16_t kSrcFill = 0x6DA9;
constexpr uint16_t kSrcPlace = 0x6DD7;
constexpr uint16_t kSrcHeights = 0x3E0C;

constexpr COLORREF kGrey = 0xE0E0E0;

bool Vertical(const TILE_REF* t) {
    return Fig_GetOptBits0(t) == 1;
}

// One line height of the figure's main style in the painter.
int Lh(const FIG_ITER* it) {
    // Valid only once the figure's style is selected in the painter; most sizes below are
    // fractions of this height.
    return it->painter ? it->painter->lineHeight : 0;
}

// Heading cell pairs and the first-cell table in the column cache block.
int32_t* CellBlock(const TILE_REF* tile) {
    // Block layout: [0] holds the step count n, [1] to [n] the first cell of each step, and from
    // [n + 1] on comes one packed word per cell. With n = 12, cell 0 is at [13].
    return Fig_GetColWidths(tile);
}
int StepCount(const int32_t* b) {
    return b ? b[0] : 0;
}
// The cell counts from 0. Top and bottom are distances up from the headings' base line, top in the
// low half and bottom in the high half. Both are read as signed 16-bit values, so heights must
// stay within 32767.
bool CellGeom(const TILE_REF* tile, int cell, int* top, int* bottom) {
    const int32_t* b = CellBlock(tile);
    if (!b) return false;
    const int32_t v = b[1 + StepCount(b) + cell];
    *top = int16_t(v & 0xFFFF);
    *bottom = int16_t(uint32_t(v) >> 16);
    return true;
}

// The width of a text on one line and its widest word.
int OneLine(PRINTPAINT* pp, const char* text, int* widestWord) {
    FIG_WRAP w;
    POINT ext{0, 0};
    int word = 0;
    // The 32000 wrap width keeps the text from breaking, so the extent is its full one-line width.
    pp->TextWrap(text, &w.w, &ext, 32000, 0, 0, 0, 0, &word, nullptr, nullptr);
    if (widestWord) *widestWord = word;
    return ext.x;
}

} // namespace

// Releases the wrap TextWrap stored here, so the measuring loops can break or return early without
// leaking it.
FIG_WRAP::~FIG_WRAP() {
    if (w) U()->ShoFree(reinterpret_cast<void**>(&w));
}

void FigCols_FillGrey(PRINTPAINT* pp, RECT r) {
    pp->UseBrush(LOGBRUSH{0, kGrey, 0});
    pp->FillRect(r, 0);
}

// Run this before anything that measures: it sets the line height that Lh reads. The split calls
// it itself, whereas the geometry and paint functions rely on the style already being selected.
int FigCols_SelectStyle(PRINTPAINT* pp, const TILE_REF* tile) {
    if (!pp) return 0;
    PROJECT* p = Proj_Get();
    auto* list = p ? static_cast<const TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
    TXSTY_PRINTPAINT tp(pp);
    TxSty_SelectFontByIndex(list, &tp, Fig_GetTextStyle(tile));
    return pp->lineHeight;
}

// Fills widths[k - 1] with the label width needed when headings may take k lines. The one-line
// width is measured first, then narrower widths are tried by wrapping the labels. The results
// never increase with k, and the iterator is left rewound.
int FigCols_LabelWidths(FIG_ITER* it, int widths[4]) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWidths)) return TopErr(u);
    if (!it || !widths) return Fail(u, kSrcWidths, 0xD003);
    if (!it->painter) return Fail(u, kSrcWidths, 0xD001);
    PRINTPAINT* pp = it->painter;
    const int h = Lh(it);
    std::vector<std::string> single;
    int w1 = 0, word = 0;
    if (int r = FigIter_Rewind(it)) return r;
    int r = 0;
    while ((r = FigIter_Next(it)) == 0) {
        const int level = FigIter_NextLevel(it, -1, 1, 0);
        if (level < 0) continue;
        const char* text = FigIter_LevelText(it, level, 0);
        if (!text || !*text) continue;
        int ww = 0;
        w1 = std::max(w1, OneLine(pp, text, &ww));
        word = std::max(word, ww);
        // Labels spanning several columns have more room than one pitch, so they count in the
        // widest text and word but are not required to fit the narrowed widths.
        if (it->spans[level] == 1) single.emplace_back(text);
    }
    if (r > 0) return r;
    for (int k = 0; k < 4; ++k)
        widths[k] = w1;
    // A setting of 1 leaves all four widths equal, which keeps the geometry at one line. Values
    // outside 1 to 4 are treated as 4.
    const int setting = Fig_GetListColumns(it->tile);
    if (setting != 1) {
        const int top = setting >= 1 && setting <= 4 ? setting : 4;
        for (int k = top; k >= 2; --k) {
            // Starts from an even share of the longest label, but no narrower than its widest
            // word. With w1 = 1200 and a widest word of 450, two lines start at 600 and three at
            // 450 rather than 400.
            int w = std::max(w1 / k, word);
            for (int guard = 0; guard < 2000 && w < w1; ++guard) {
                bool fits = true;
                int grow = 0;
                for (const std::string& s : single) {
                    FIG_WRAP wr;
                    POINT ext{0, 0};
                    int over = 0;
                    const int res = pp->TextWrap(s.c_str(), &wr.w, &ext, w, 0, 0, 0, 0, nullptr,
                                                 &over, nullptr);
                    if (res || !wr.w || wr.w->count > k) {
                        fits = false;
                        grow = std::max(grow, over);
                    }
                }
                if (fits) break;
                // Grows by the largest overflow TextWrap reported, or by at least a third of a
                // line so that the search always advances. It stops at w1, where one line is
                // enough.
                w += std::max(grow, std::max(h / 3, 1));
            }
            widths[k - 1] = std::min(w, w1);
        }
        // A setting below 4 takes its width for more lines too.
        for (int k = top + 1; k <= 4; ++k)
            widths[k - 1] = widths[top - 1];
    }
    // The geometry stops at the first width that is not smaller than the one before it, so the
    // sequence must not rise.
    for (int k = 1; k < 4; ++k)
        widths[k] = std::min(widths[k], widths[k - 1]);
    FigIter_Rewind(it);
    return Leave(u, kSrcWidths);
}

// Value lines under the headings of a column.
static int ValueLines(const FIG_ITER* it) {
    // Columns walked from rows carry no values. Otherwise counts and percentages share one line
    // unless the percentage is set below, which takes two.
    if (it->flags & FIGITER_ROWS) return 0;
    const bool c = Fig_GetShowCounts(it->tile), p = Fig_GetShowPcts(it->tile);
    if (c && p) return Fig_GetPctBelow(it->tile) ? 2 : 1;
    return c || p ? 1 : 0;
}

// Raises *width to the narrowest pitch that holds both the values and the labels, and derives the
// heading height from the number of label lines chosen. Here a and b serve as the widths of the
// two values.
int FigCols_Geometry(FIG_ITER* it, int* width, int a, int b, int* headerHeight, int* levelOffset) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGeometry)) return TopErr(u);
    if (!it || !width || !headerHeight) return Fail(u, kSrcGeometry, 0xD003);
    if (!it->painter) return Fail(u, kSrcGeometry, 0xD001);
    const int h = Lh(it), g = h / 3;
    const int lines = ValueLines(it);
    int pitch = *width;
    if (lines) {
        if (lines == 2) {
            pitch = std::max(pitch, std::max(a, b));
        } else if (Fig_GetShowCounts(it->tile) && Fig_GetShowPcts(it->tile) &&
                   Fig_GetK7Bit0(it->tile)) {
            // Side by side, the two values need both widths plus the half-line gap that painting
            // leaves between them.
            pitch = std::max(pitch, a + h / 2 + b);
        } else {
            // Joined values have no width given by the caller, so each column's text is formatted
            // and measured, and a line height is added as margin.
            int widest = 0;
            FigIter_Rewind(it);
            while (FigIter_Next(it) == 0) {
                char joined[40] = "";
                Tally_FmtCellPctCount(it->calc, it->pctDec, nullptr, it->countDec, nullptr, joined,
                                      0);
                widest = std::max(widest, it->painter->TextLineLen(joined));
            }
            FigIter_Rewind(it);
            pitch = std::max(pitch, widest + h);
        }
    }
    int w[4];
    if (int r = FigCols_LabelWidths(it, w)) return r;
    const bool vert = Vertical(it->tile);
    // i is the number of label lines. Horizontal labels take another line only while the pitch is
    // too narrow and the line saves at least a quarter. With h = 180, g = 60, pitch 800 and widths
    // 1200, 700, 600, 600, the second line is taken (700 <= 900) but not the third (600 > 525), so
    // the pitch becomes 700 + 120 = 820.
    int i = 1;
    while (i < 4) {
        const bool smaller = w[i] < w[i - 1];
        bool more;
        if (vert)
            more = pitch < (i + 1) * h + g / 2 || w[i] <= w[i - 1] * 6 / 10;
        else
            more = smaller && pitch < w[i - 1] + 2 * g && w[i - 1] * 3 / 4 >= w[i];
        if (!smaller || !more) break;
        ++i;
    }
    if (it->everPresent == 0) {
        // No headings: no band, only the value lines.
        *width = pitch;
        *headerHeight = lines * h;
        if (levelOffset) *levelOffset = 0;
        return Leave(u, kSrcGeometry);
    }
    if (vert) {
        // Turned labels swap the axes: their lines use up pitch and their length becomes height.
        // With h = 180, g = 60, two lines and a label width of 700, the pitch is at least 360 + 60
        // + 72 = 492 and the height 700 + 150 = 850 before value lines.
        pitch = std::max(pitch, int(h * i + g + 0.4 * h));
        *headerHeight = w[i - 1] + g + g / 2 + g;
    } else {
        pitch = std::max(pitch, w[i - 1] + 2 * g);
        *headerHeight = h * i + h / 5 + (Fig_GetOptBits3(it->tile) == 0 ? 2 * g : 0);
    }
    if (levelOffset) *levelOffset = vert ? w[i - 1] + g : 0;
    *headerHeight += lines * h;
    *width = pitch;
    return Leave(u, kSrcGeometry);
}

// Stacks a group's headings from level 0 upwards and stores each cell's top and bottom in the
// block. Returns the height of the tallest stack, or 0 on failure. The wraps must already be in
// the tile, since their line counts set the heights.
int FigCols_LevelHeights(TILE_REF* tile, const int16_t (*table)[8], int baseHeight, int columns,
                         int vertical, int h) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHeights)) return 0;
    if (!tile || !table) return Fail(u, kSrcHeights, 0xD001), 0;
    TEXTWRAPARRAY* wraps = Fig_GetColWraps(tile);
    int32_t* b = CellBlock(tile);
    if (!b) return Fail(u, kSrcHeights, 0xD011), 0;
    std::vector<int> colTop(size_t(columns), 0);
    int caption = 0;
    for (int level = 0; level < 8; ++level) {
        for (int c = 0; c < columns; ++c) {
            // A positive entry is a cell number, counted from 1, at the heading's first column;
            // the same number negated marks the columns it continues over, and 0 means no heading.
            const int cell = table[c][level];
            if (cell <= 0) continue;
            int span = 1;
            while (c + span < columns && table[c + span][level] == -cell)
                ++span;
            const TEXTWRAP* w = TEXTWRAPARRAY::GetWrapPtr(wraps, cell - 1);
            if (!w) return Fail(u, kSrcHeights, 0xD011), 0;
            // A heading rests on the tallest stack under its span, so it clears all of its
            // columns. With h = 180 and 516 below, a one-line horizontal heading gets bottom 516
            // and top 516 + 36 + 180 = 732.
            int below = 0;
            for (int k = c; k < c + span; ++k)
                below = std::max(below, colTop[size_t(k)]);
            int top;
            if (level == 0)
                top = baseHeight;
            else
                top = below + h / 5 + h * std::max(1, int(w->count)) + (vertical ? 2 * (h / 3) : 0);
            const int bottom = level == 0 ? 0 : std::max(0, below - (vertical ? h / 3 : 0));
            for (int k = c; k < c + span; ++k)
                colTop[size_t(k)] = top;
            caption = std::max(caption, top);
            b[1 + StepCount(b) + cell - 1] =
                int32_t(uint32_t(uint16_t(top)) | (uint32_t(uint16_t(bottom)) << 16));
        }
    }
    // Upper headings of turned layouts had extra spacing added to their tops; the third of a line
    // above the highest one is not part of the caption.
    if (vertical && caption > baseHeight) caption -= h / 3;
    return caption;
}

// Gives the cell number, counted from 0, at which painting of this step must start. Since 0 is
// also the first cell's number, it cannot be used to detect a bad step.
int FigCols_FirstCell(const TILE_REF* tile, int step) {
    const int32_t* b = CellBlock(tile);
    if (!b || step < 1 || step > StepCount(b)) return 0;
    return b[step];
}

namespace {

// The split's work on one column: the headings it places (all present
// levels at a group's first column, else those starting here), each wrapped
// into its span cut at the group's end. 0 placed; 1 the column must start a
// new group; 2 the pitch must grow; or an error.
int PlaceStep(FIG_ITER* it, int16_t (*table)[8], int col, int groupLimit, int pitch,
              int headerHeight, int* nextCell) {
    MORVELL_UTIL* u = U();
    PRINTPAINT* pp = it->painter;
    const int h = Lh(it), g = h / 3;
    const bool vert = Vertical(it->tile);
    const bool centre = Fig_GetCentreLabels(it->tile);
    const int firstCell = *nextCell;
    for (int level = 0; level < 8; ++level) {
        if (!(it->present & (1u << level))) continue;
        // A group's first column repeats headings begun in the previous group, because the reader
        // needs them there too. Elsewhere, remaining equals spans only where a heading starts.
        if (col > 0 && it->remaining[level] != it->spans[level]) continue;
        const int left = groupLimit - col;
        // The span ends with the group: a heading with 4 columns remaining and 3 left in the group
        // gets span 3 and counts as cut.
        const int span = std::max(1, std::min<int>(it->remaining[level], left));
        const bool cut = it->remaining[level] > left;
        const char* text = FigIter_LevelText(it, level, 0);
        FIG_WRAP w;
        POINT ext{0, 0};
        int res;
        const bool rotated = level == 0 && span == 1 && vert;
        const int width = rotated ? headerHeight - g : pitch * span - 2 * g;
        if (width < 10) {
            res = 1;
        } else {
            res = pp->TextWrap(text ? text : "", &w.w, &ext, width, rotated ? 0 : (centre ? 1 : 0),
                               0, 0, 0, nullptr, nullptr, nullptr);
        }
        const int lines = w.w ? w.w->count : 0;
        // Only an unturned level 0 label is held to four lines; upper levels may grow taller, and
        // the level heights allow for that.
        const bool fits = res == 0 && (level > 0 || rotated || lines <= 4);
        if (Pending(u)) return Leave(u, kSrcPlace);
        if (!fits) {
            // Drops the wraps this column already added for lower levels, so that wraps and cell
            // numbers stay matched when the column is placed again.
            Fig_CutColWraps(it->tile, firstCell);
            *nextCell = firstCell;
            // A new group helps only when the heading was cut by the group's end. Requiring col >
            // 0 keeps a column that already opens a group from asking for another one forever.
            if (cut && col > 0) return 1;
            if (rotated) return Fail(u, kSrcPlace, 0xD011);
            return 2;
        }
        if (int p = Fig_AddColWrap(it->tile, w.w)) return p;
        const int cell = ++*nextCell;
        table[col][level] = int16_t(cell);
        for (int k = 1; k < span; ++k)
            table[col + k][level] = int16_t(-cell);
    }
    return Leave(u, kSrcPlace);
}

} // namespace

// Divides the steps into groups that fit *usedWidth and records each group's column count, first
// step and height as a tile row. If a label does not fit, the whole split starts over with a wider
// pitch. Returns -1 when the pitch would exceed the available width; on success both widths are
// updated.
int FigCols_Split(FIG_ITER* it, int* usedWidth, int* pitch, int a, int b, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSplit)) return TopErr(u);
    if (!it || !usedWidth || !pitch) return Fail(u, kSrcSplit, 0xD003);
    if (!it->painter || !doc) return Fail(u, kSrcSplit, 0xD001);
    TILE_REF* tile = it->tile;
    const int h = FigCols_SelectStyle(it->painter, tile), g = h / 3;
    int p = *pitch, header = 0;
    if (int r = FigCols_Geometry(it, &p, a, b, &header, nullptr)) return r;
    const int steps = it->lastStep;
    const bool vert = Vertical(tile);
    for (;;) {
        // Columns per group: a width of 9000 at pitch 820 gives 10, and the used width becomes
        // 8200.
        const int t = std::max(1, *usedWidth / std::max(p, 1));
        if (int r = Fig_ResetColCache(tile, std::max(steps, 1))) return r;
        // Room for the step count, one first cell per step and at most eight cells per step; a
        // repeated heading still belongs to the step that repeats it.
        Fig_EnsureColWidths(tile, 1 + steps + 8 * steps + 8);
        Fig_SizeRows(tile, 0, steps + 1);
        if (Pending(u)) return Leave(u, kSrcSplit);
        int32_t* blk = CellBlock(tile);
        blk[0] = steps;
        int groups = 0, nextCell = 0, col = 0, groupFirst = 0, limit = 0, grow = 0;
        std::vector<std::array<int16_t, 8>> table(size_t(t) + 1);
        auto* cells = reinterpret_cast<int16_t(*)[8]>(table.data());
        // Uses col as the number of columns really placed, so spans running past an early end of
        // the group are cut there when heights are computed.
        auto close = [&]() {
            const int cap = FigCols_LevelHeights(tile, cells, header, col, vert, h);
            Fig_SetRowEntryByte(tile, groups - 1, col);
            Fig_SetRowEntryValue(tile, groups - 1, groupFirst);
            Fig_SetRowEntryHeight(tile, groups - 1, std::max(cap, header));
        };
        if (int r = FigIter_Rewind(it)) return r;
        int r = 0;
        bool restartGroup = false;
        while (restartGroup || (r = FigIter_Next(it)) == 0) {
            const int s = it->step;
            const bool forced = s >= 2 && Fig_IsInValueList(tile, s, 0);
            if (restartGroup || groups == 0 || col >= limit || forced) {
                if (groups > 0) close();
                ++groups;
                Fig_SizeRows(tile, groups, -1);
                groupFirst = s;
                col = 0;
                // The group ends after t columns or before the next forced break.
                limit = std::min(t, steps - s + 1);
                // Looks ahead for the next forced break so that headings are wrapped to the true
                // group end. With 14 steps, 10 columns per group and a break at step 6, the groups
                // are steps 1 to 5 and 6 to 14.
                for (int k = s + 1; k < s + limit; ++k)
                    if (Fig_IsInValueList(tile, k, 0)) {
                        limit = k - s;
                        break;
                    }
                for (auto& row : table)
                    row.fill(0);
            }
            restartGroup = false;
            blk = CellBlock(tile);
            blk[s] = nextCell;
            const int placed = PlaceStep(it, cells, col, limit, p, header, &nextCell);
            if (placed == 1) {
                // The iterator is not advanced, so the same step is placed again as the first
                // column of the next group.
                limit = col; // the group closes before this column
                restartGroup = true;
                continue;
            }
            if (placed == 2) {
                grow = 1;
                break;
            }
            if (placed) return placed;
            ++col;
        }
        // A positive result is an error; a negative one is the normal end of the walk.
        if (r > 0) return r;
        if (Pending(u)) return Leave(u, kSrcSplit);
        if (grow) {
            // A wider pitch can change how many columns fit, so all groups and cells are rebuilt
            // after the cache reset at the top of the loop.
            p += std::max(g, 1);
            if (p > *usedWidth) return -1;
            continue;
        }
        if (groups > 0) close();
        // Painting takes its pitch from here, so it must be the one the stored wraps were made
        // for.
        Fig_SetValDispValue(tile, p);
        Fig_SetValDispValue2(tile, header);
        *pitch = p;
        *usedWidth = t * p;
        FigIter_Rewind(it);
        return Leave(u, kSrcSplit);
    }
}

namespace {

void Rule(PRINTPAINT* pp, int x1, int y1, int x2, int y2) {
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    pp->Polyline(pts, 2, 0);
}

// One heading cell: the grey fill or the rules, the label in its stored
// wrap, and on level 0 of a column with values the column's totals.
void PaintLevel(FIG_ITER* it, int level, int x, int y, int c, int span, int groupCols, int cell,
                int captionHeight) {
    MORVELL_UTIL* u = U();
    PRINTPAINT* pp = it->painter;
    TILE_REF* tile = it->tile;
    const int h = Lh(it), g = h / 3;
    const int pitch = Fig_GetValDispValue(tile);
    const int style = Fig_GetOptBits3(tile);
    int top = 0, bottom = 0;
    const TEXTWRAP* w = TEXTWRAPARRAY::GetWrapPtr(Fig_GetColWraps(tile), cell);
    if (!w || !CellGeom(tile, cell, &top, &bottom)) return Report(u, kSrcPaintLevel, 0xD011);
    const int yTop = y - top, yBottom = y - bottom;
    const int cellW = span * pitch;
    const char* text = FigIter_LevelText(it, level, 0);
    if (style == 0) {
        // The gap of g on the right leaves a white strip between neighbouring grey cells. The
        // background colour follows the fill while text is drawn and is set back to white at the
        // end.
        FigCols_FillGrey(pp, RECT{x, yTop, x + cellW - g, yBottom});
        pp->SetBkColor(kGrey);
    }
    const int lines = ValueLines(it);
    const int valueH = level == 0 ? lines * h : 0;
    const bool vert = Vertical(tile) && level == 0 && span == 1;
    if (text && *text) {
        if (vert) {
            pp->TextOutVert(text, POINT{x + (cellW - h) / 2, yBottom - valueH - g}, 0);
        } else {
            // Height left over after the label and value lines, used to centre the label. A 516
            // high cell with two lines of 180 and no values has 156 free, which puts the text at
            // yTop + 20 + 78 - 10.
            const int free = (top - bottom) - std::max(1, int(w->count)) * h - valueH;
            int ty = yTop + (style == 0 ? h / 10 : 20);
            if (Fig_GetCentreLabels(tile) && free / 2 >= -19) ty = yTop + 20 + free / 2 - 10;
            const bool centre = Fig_GetCentreLabels(tile);
            pp->TextOutA(text, const_cast<TEXTWRAP*>(w), POINT{x + g, ty}, cellW - 2 * g,
                         centre ? 1 : 0, 0, 0, 0);
        }
    }
    if (valueH) {
        char pct[20] = "", cnt[20] = "", joined[40] = "";
        Tally_FmtCellPctCount(it->calc, it->pctDec, pct, it->countDec, cnt, joined, 0);
        // Right edge for the values, half a line inside the cell. A separate percentage on the
        // same line is placed to the left of the count by the count's measured width.
        const int mid = x + cellW / 2 + cellW / 2 - h / 2;
        const int vy = yBottom - valueH;
        if (lines == 2) {
            pp->TextOutA(cnt, POINT{mid, vy}, 2);
            pp->TextOutA(pct, POINT{mid, vy + h}, 2);
        } else if (Fig_GetK7Bit0(tile) && cnt[0] && pct[0]) {
            pp->TextOutA(cnt, POINT{mid, vy}, 2);
            pp->TextOutA(pct, POINT{mid - pp->TextLineLen(cnt) - h / 2, vy}, 2);
        } else if (Fig_GetK7Bit1(tile)) {
            pp->TextOutA(joined, POINT{x + g, vy}, 0);
        } else {
            pp->TextOutA(joined, POINT{mid, vy}, 2);
        }
    }
    if (style == 0) {
        pp->SetBkColor(0xFFFFFF);
    } else {
        pp->UseHalfPtPen();
        // The outer box already draws the caption's top edge and the group's right edge, so rules
        // are added only inside it.
        if (top < captionHeight) Rule(pp, x, yTop, x + cellW, yTop);
        if (c + span - 1 < groupCols) Rule(pp, x + cellW, yTop, x + cellW, yBottom);
        if (level > 3 && c > 1) Rule(pp, x, yTop, x, yBottom);
    }
}

} // namespace

// Paints the headings that start at column c of a group, c counting from 1, with y as their base
// line. The iterator must stand on that column's step. For a group's first column *cell must be
// the value FigCols_FirstCell gives; it then advances by one per heading.
int FigCols_PaintHeaders(FIG_ITER* it, int x, int y, int c, int groupCols, int captionHeight,
                         int* cell) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return TopErr(u);
    if (!it || !cell) return Fail(u, kSrcPaint, 0xD003);
    if (!it->painter) return Fail(u, kSrcPaint, 0xD001);
    PRINTPAINT* pp = it->painter;
    const int pitch = Fig_GetValDispValue(it->tile);
    // The frame is drawn once per group, at its first column, and only in the ruled style.
    if (c == 1 && Fig_GetOptBits3(it->tile) != 0 && captionHeight > 0) {
        pp->UseOnePtPen();
        POINT box[5] = {{x, y - captionHeight},
                        {x + groupCols * pitch, y - captionHeight},
                        {x + groupCols * pitch, y},
                        {x, y},
                        {x, y - captionHeight}};
        pp->Polyline(box, 5, 0);
        pp->UseHalfPtPen();
    }
    // Cells in the order the split placed them.
    for (int level = 0; level < kFigIterLevels; ++level) {
        // These tests must match the split's placement tests; a heading skipped in only one of
        // them would shift every later cell to the wrong wrap and extent.
        if (!(it->present & (1u << level))) continue;
        if (c > 1 && it->remaining[level] != it->spans[level]) continue;
        const int span = std::max(1, std::min<int>(it->remaining[level], groupCols - c + 1));
        PaintLevel(it, level, x, y, c, span, groupCols, *cell, captionHeight);
        ++*cell;
        if (Pending(u)) return Leave(u, kSrcPaint);
    }
    return 0;
}

// Equals the number of rows FigCols_FillHeaders writes, since both count the levels present in at
// least one column.
int FigCols_HeaderRows(const FIG_ITER* it) {
    int n = 0;
    for (int k = 0; k < kFigIterLevels; ++k)
        if (it->everPresent & (1u << k)) ++n;
    return n;
}

// Writes one table column per step, with no use of stored wraps or groups, so headings are not
// repeated at group breaks.
int FigCols_FillHeaders(FIG_ITER* it, RPT_TABLE* table, int firstCol) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFill)) return TopErr(u);
    if (!it || !table) return Fail(u, kSrcFill, 0xD003);
    if (int r = FigIter_Rewind(it)) return r;
    const bool values = !(it->flags & FIGITER_ROWS) &&
                        (Fig_GetShowCounts(it->tile) || Fig_GetShowPcts(it->tile)) &&
                        !Fig_GetK7Bit1(it->tile);
    int r = 0;
    while ((r = FigIter_Next(it)) == 0) {
        // Both the step and firstCol count from 1 while table columns count from 0: step 1 with
        // firstCol 2 goes to column 1.
        const int col = it->step + firstCol - 2;
        RptTbl_SetColFlags(table, col, 0, 0);
        int row = 0;
        // The highest level goes in the top row. With levels 0 and 2 in use, level 2 is row 0 and
        // level 0 is row 1, directly above the body.
        for (int level = kFigIterLevels - 1; level >= 0; --level) {
            if (!(it->everPresent & (1u << level))) continue;
            TABLE_CELL cell;
            if (FigIter_LevelStarts(it, level)) {
                TblCell_Init(&cell, 2);
                cell.flags |= (1u << 10) | (2u << 13);
                std::string text =
                    FigIter_LevelText(it, level, 0) ? FigIter_LevelText(it, level, 0) : "";
                if (level == 0 && values) {
                    char pct[20] = "", cnt[20] = "";
                    Tally_FmtCellPctCount(it->calc, it->pctDec, pct, it->countDec, cnt, nullptr, 0);
                    cell.flags |= TBLCELL_WRAP;
                    text += "\r\n";
                    text += cnt;
                    if (pct[0]) {
                        text += Fig_GetPctBelow(it->tile) ? "\r\n" : "  ";
                        text += pct;
                    }
                }
                TblCell_SetText(&cell, text.c_str());
            } else {
                TblCell_Init(&cell, 0);
                // A continued heading merges into the cell on its left; a level missing in this
                // column stays a blank cell, which keeps the rows aligned.
                if (it->present & (1u << level)) cell.flags |= TBLCELL_MERGE_LEFT;
            }
            RptTbl_PutCell(table, row, col, &cell);
            TblCell_Free(&cell);
            ++row;
        }
        if (Pending(u)) return Leave(u, kSrcFill);
    }
    if (r > 0) return r;
    FigIter_Rewind(it);
    return Leave(u, kSrcFill);
}
