/*
 * Lays out and draws the pie charts of a tally; a tile holds one or more pies, with a PIE_CELL per
 * slice for its angles, fill and label box. Pie_InitGeometry for pie 1 allocates the storage,
 * Pie_SetupSlice fills the cells in row order, Pie_PlaceLabels moves the label boxes beside the
 * pie, and Pie_Draw and Pie_DrawLabel paint. Pie_SliceCell stores the current centres in the
 * tile's FIG_PIEDATA, where the midpoint and region functions find them, so it must run first for
 * each slice. Angles are hundredths of a degree clockwise from the top; stored lengths are twips,
 * 20 to a point.
 */
#include "render/pie.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "render/render_layouts.h"
#include "project/projutil.h"
#include "render/fig_tilelayout.h"
#include "render/render_util.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/tally_item.h"
#include "tiles/tile_rpt.h"
#include "tiles/txsty.h"

using namespace projutil;

// The geometry's own fields in FIG_PIEDATA::values22: current centre,
// slice centre (x, y each), then the horizontal and vertical radius; the last
// two bytes are not ours and are kept as they are.
struct PIE_VALUES {
    int32_t centreX, centreY, sliceX, sliceY;
    int16_t rx, ry;
    uint8_t kept[2];
};
// The calls name the fields in stored order: four 4-byte values, two 2-byte ones and the two kept
// bytes, 16 + 4 + 2 = 22.
template <class IO> void Fields(IO& io, PIE_VALUES& v) {
    io.I32("centreX", v.centreX);
    io.I32("centreY", v.centreY);
    io.I32("sliceX", v.sliceX);
    io.I32("sliceY", v.sliceY);
    io.I16("rx", v.rx);
    io.I16("ry", v.ry);
    io.Bytes("kept", v.kept);
}

namespace {

enum : uint16_t {
    kSrcInit = 0x3E06,
    kSrcLabelText = 0x3E07,
    kSrcSetup = 0x3E08,
    kSrcPlace = 0x3E09,
    kSrcIsEmpty = 0x3E0A,
    kSrcDraw = 0x3E0B,
    kSrcDrawLabel = 0x3E0C,
    kSrcCell = 0x3E0D,
    kSrcRegions = 0x3E0E,
    kSrcPlaceOne = 0x3E0F,
    kSrcDrawSlice = 0x3E11,
    kSrcMidPoint = 0x3E12,
};

constexpr double kPi = 3.14159265358979323846;
// One full turn in hundredths of a degree. It fits the uint16_t that a cell's start and end are
// stored in.
constexpr int kFull = 36000;
constexpr int kStep = 300; // ellipse points every 3 degrees
// A label that still overlaps after this many steps stays where it is.
constexpr int kMaxSteps = 4000;
// The most cells one tile's geometry holds (slices times pies).
constexpr long kMaxCells = 100000;

MORVELL_UTIL* U() {
    return rutil::Util();
}

PIE_VALUES ValuesOf(const FIG_PIEDATA* d) {
    PIE_VALUES v{};
    pbase::ReadFields(d->values22, sizeof d->values22, v);
    return v;
}
void SetValues(FIG_PIEDATA* d, const PIE_VALUES& v) {
    pbase::WriteFields(d->values22, sizeof d->values22, v);
}

// Reads the stored values first, so the radii and the kept bytes survive the write.
void StoreCentres(FIG_PIEDATA* d, int32_t cx, int32_t cy, int32_t sx, int32_t sy) {
    PIE_VALUES v = ValuesOf(d);
    v.centreX = cx;
    v.centreY = cy;
    v.sliceX = sx;
    v.sliceY = sy;
    SetValues(d, v);
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3, which keeps left and right sides
// symmetrical.
int Round(double v) {
    return int(std::lround(v));
}

PIE_CELL* CellAt(const TILE_REF* ref, int slice, int pie) {
    return reinterpret_cast<PIE_CELL*>(Fig_GetK9Cell(ref, slice, pie));
}

int MidAngle(const PIE_CELL* c) {
    // The added 1 rounds an odd sum up: 0 and 9001 give 4501, while 0 and 9000 give 4500.
    return (int(c->start) + int(c->end) + 1) / 2;
}

// Pie_SetupSlice leaves a box of zero width for a slice without a label, so the width alone tells.
bool HasLabel(const PIE_CELL* c) {
    return c->right > c->left;
}

void SelectTextStyle(const TILE_REF* ref, PRINTPAINT* painter) {
    TXSTY_LIST* styles = rutil::Styles();
    const int style = Fig_GetTextStyle(ref);
    // Without a style list or a valid style number the painter keeps the font it has.
    if (!styles || style < 1) return;
    TXSTY_PRINTPAINT tp(painter);
    TxSty_SelectFontByIndex(styles, &tp, style);
}

// A twips position in points or device pixels.
POINT Unit(PRINTPAINT* painter, int points, int32_t x, int32_t y) {
    if (points) return POINT{Twips_ToPoints(x), Twips_ToPoints(y)};
    return POINT{int32_t(painter->TwipToPixPosX(x)), int32_t(painter->TwipToPixPosY(y))};
}

POINT OnEllipse(const PIE_GEOMETRY& g, PRINTPAINT* painter, int points, int angle, bool bottom) {
    const double a = Pie_Radians(angle);
    return POINT{Pie_EllipseX(&g, painter, a, points),
                 bottom ? Pie_EllipseYBottom(&g, painter, a, points)
                        : Pie_EllipseY(&g, painter, a, points)};
}

// The ellipse from angle a to b (b included) in steps, top or bottom edge.
void AddArc(std::vector<POINT>* pts, const PIE_GEOMETRY& g, PRINTPAINT* painter, int points, int a,
            int b, bool bottom) {
    // From 0 to 700 this adds 0, 300 and 600, then 700 after the loop, so the arc ends exactly on
    // b whatever the step. Equal angles give one point. The descending branch lets a rim be traced
    // back along its lower edge.
    if (a <= b) {
        for (int t = a; t < b; t += kStep)
            pts->push_back(OnEllipse(g, painter, points, t, bottom));
    } else {
        for (int t = a; t > b; t -= kStep)
            pts->push_back(OnEllipse(g, painter, points, t, bottom));
    }
    pts->push_back(OnEllipse(g, painter, points, b, bottom));
}

HRGN Polygon(const std::vector<POINT>& pts) {
    return MvGdi_CreatePolygonRgn(pts.data(), int(pts.size()), kRgnWinding);
}

// Takes over part: it is deleted here and must not be used afterwards. A null part, as
// Pie_SliceRegions leaves for a hidden surface, is skipped.
void Join(HRGN into, HRGN part) {
    if (!part) return;
    MvGdi_UnionRgn(into, into, part);
    MvGdi_DeleteObject(part);
}

// Label boxes are kept relative to the pie's centre, so the centre is added before the change to
// points.
RECT PointsRect(const PIE_CELL* c, int32_t cx, int32_t cy) {
    return RECT{Twips_ToPoints(c->left + cx), Twips_ToPoints(c->top + cy),
                Twips_ToPoints(c->right + cx), Twips_ToPoints(c->bottom + cy)};
}

void Bit(const FIG_PIEDATA* d, int pie, bool* on) {
    *on = false;
    auto* bits = static_cast<const uint8_t*>(d->block52);
    // Pies count from 1, one bit each: pie 10 is bit 1 of byte 1. A missing block or a byte beyond
    // its size reads as not empty.
    const long at = (pie - 1) / 8;
    if (bits && at < Size(U(), bits)) *on = (bits[at] >> ((pie - 1) % 8)) & 1;
}

} // namespace

double Pie_Radians(int angle) {
    // Turns the zero direction from the right to the top: 0 gives -pi/2, 9000 gives 0 and 18000
    // gives pi/2. As y grows downward, these are top, right and bottom.
    return (angle - 9000) * kPi / 18000.0;
}

int Pie_EllipseX(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points) {
    if (!g || g->rx == 0 || (!points && !painter)) return 0;
    // Measured from the slice's own centre, so a pulled-out slice takes its outline along.
    const int x = Round(g->sliceX + g->rx * std::cos(angle));
    return points ? Twips_ToPoints(x) : int(painter->TwipToPixPosX(x));
}

int Pie_EllipseY(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points) {
    if (!g || g->ry == 0 || (!points && !painter)) return 0;
    const int y = Round(g->sliceY + g->ry * std::sin(angle));
    return points ? Twips_ToPoints(y) : int(painter->TwipToPixPosY(y));
}

int Pie_EllipseYBottom(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points) {
    if (!g || g->ry == 0 || (!points && !painter)) return 0;
    // The rim of a 3-D pie is a tenth of the diameter high: 144 twips for a diameter of 1440.
    const int y = Round(g->sliceY + g->ry * std::sin(angle)) + g->diameter / 10;
    return points ? Twips_ToPoints(y) : int(painter->TwipToPixPosY(y));
}

void Pie_TallyOf(const TALLY_ITEM* item, PIE_TALLY* out) {
    if (!out) return;
    *out = PIE_TALLY{};
    if (!item) return;
    out->rows = item->answerRows;
    // Without a calc the item is one pie, and column numbers below 1 are raised to 1, since pies
    // are counted from 1.
    out->pies = item->calc ? std::max(1, int(item->calc->colCount)) : 1;
    out->pie = item->calc ? std::max(1, int(item->calc->curCol)) : 1;
    out->total = item->countTotal;
}

void Pie_RowOf(const TALLY_ITEM* item, PIE_ROW* out) {
    if (!out) return;
    *out = PIE_ROW{};
    if (!item) return;
    out->pie = item->calc ? std::max(1, int(item->calc->curCol)) : 1;
    out->row = item->row;
    out->code = int(item->position);
    // Only the pointer is kept, so the row must not outlive the item's text.
    out->label = item->rowText;
    out->count = item->count;
    out->percent = item->percent;
    out->cumPercent = item->cumPercent;
    // Either the row number or the flag can mark the last slice. Pie_SetupSlice needs the mark to
    // close the circle.
    out->last = item->row >= item->answerRows || (item->flags & TI_LAST_ANSWER) != 0;
}

int Pie_GetGeometry(const TILE_REF* ref, PIE_GEOMETRY* out) {
    if (!out) return 0;
    *out = PIE_GEOMETRY{};
    const FIG_PIEDATA* d = ref ? Fig_GetPieData(ref) : nullptr;
    if (!d) return 0;
    out->offsetX = d->originX;
    out->offsetY = d->originY;
    out->diameter = d->diameter;
    // The result is a snapshot. Centres stored by a later Pie_SliceCell do not show in it, so
    // callers that need them fetch the geometry again.
    const PIE_VALUES v = ValuesOf(d);
    out->centreX = v.centreX;
    out->centreY = v.centreY;
    out->sliceX = v.sliceX;
    out->sliceY = v.sliceY;
    out->rx = v.rx;
    out->ry = v.ry;
    out->slices = d->cellCols;
    out->pies = d->cellRows;
    out->threeD = Fig_GetChartOpt1(ref);
    return 1;
}

int Pie_InitGeometry(TILE_REF* ref, const PIE_TALLY* tally, RECT* out) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return 0;
    if (!ref) return Fail(u, kSrcInit, 0xD003), 0;
    if (!tally || !out) return Fail(u, kSrcInit, 0xD001), 0;
    FIG_PIEDATA* d = Fig_GetPieData(ref);
    if (!d) return Leave(u, kSrcInit), 0;
    if (d->diameter < 1) return Fail(u, kSrcInit, 0xD011), 0;
    // Both counts are stored as int16_t, hence 32767, and their product is limited before it sizes
    // the cell block.
    if (tally->rows < 1 || tally->pies < 1 || tally->pie < 1 || tally->pie > tally->pies ||
        tally->rows > 32767 || tally->pies > 32767 || long(tally->rows) * tally->pies > kMaxCells)
        return Fail(u, kSrcInit, 0xD005), 0;
    const bool threeD = Fig_GetChartOpt1(ref) != 0;
    // Pie 1 sets the radii and allocates the cells and bits of the whole tile, so it has to be
    // initialised before the others. Doing it again discards the earlier layout.
    if (tally->pie == 1) {
        // An odd diameter rounds up: 1441 gives a radius of 721. A 3-D pie is flattened to 45
        // percent: a diameter of 1440 gives rx 720 and ry 324.
        const int rx = (d->diameter + 1) / 2;
        const int ry = threeD ? Round(rx * 0.45) : rx;
        PIE_VALUES v = ValuesOf(d);
        v.rx = int16_t(rx);
        v.ry = int16_t(ry);
        SetValues(d, v);
        d->cellCols = int16_t(tally->rows);
        d->cellRows = int16_t(tally->pies);
        d->cells = FreeBlk(u, d->cells);
        d->block52 = FreeBlk(u, d->block52);
        const long cellBytes = long(tally->rows) * tally->pies * long(sizeof(PIE_CELL));
        // One bit per pie, rounded up to whole bytes: 9 pies take 2.
        const long bitBytes = (tally->pies + 7) / 8;
        d->cells = AllocBlk<void>(u, cellBytes);
        d->block52 = AllocBlk<void>(u, bitBytes);
        // If either block is missing, both are released and the counts set to 0. Later pies then
        // fail the range check below instead of writing into absent cells.
        if (!d->cells || !d->block52) {
            d->cells = FreeBlk(u, d->cells);
            d->block52 = FreeBlk(u, d->block52);
            d->cellCols = d->cellRows = 0;
            return Leave(u, kSrcInit), 0;
        }
        std::memset(d->cells, 0, size_t(cellBytes));
        std::memset(d->block52, 0, size_t(bitBytes));
        d->originX = d->originY = 0;
        StoreCentres(d, 0, 0, 0, 0);
    } else if (tally->pie > d->cellRows || tally->rows > d->cellCols) {
        return Fail(u, kSrcInit, 0xD005), 0;
    }
    // A total of 0.5 counts as empty and 1 does not. The negated comparison makes a NaN count as
    // empty too.
    const bool empty = !(tally->total > 0.9f);
    if (empty) {
        auto* bits = static_cast<uint8_t*>(d->block52);
        if (bits) bits[(tally->pie - 1) / 8] |= uint8_t(1u << ((tally->pie - 1) % 8));
    }
    // The box lies around the pie's centre, with the rim added below. A 3-D pie of diameter 1440
    // gives -720, -324, 720 and 324 + 144 = 468.
    const PIE_VALUES v = ValuesOf(d);
    const int rx = v.rx, ry = v.ry;
    *out = RECT{-rx, -ry, rx, ry + (threeD ? d->diameter / 10 : 0)};
    if (Leave(u, kSrcInit)) return 0;
    // An empty pie answers 0 as a failure does, yet its box has been filled in.
    return empty ? 0 : 1;
}

int Pie_IsEmpty(const TILE_REF* ref, int pie) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIsEmpty)) return 0;
    if (!ref) return Fail(u, kSrcIsEmpty, 0xD003), 0;
    const FIG_PIEDATA* d = Fig_GetPieData(ref);
    if (!d) return Leave(u, kSrcIsEmpty), 0;
    if (pie < 1 || pie > d->cellRows) return Fail(u, kSrcIsEmpty, 0xD005), 0;
    bool on = false;
    Bit(d, pie, &on);
    return on ? 1 : 0;
}

void Pie_FmtSliceLabel(const TILE_REF* ref, const PIE_ROW* row, char* out, int size) {
    MORVELL_UTIL* u = U();
    // Emptied before the checks, so an early return leaves a valid string if there is room for
    // one.
    if (out && size > 0) out[0] = 0;
    if (Refuse(u, kSrcLabelText)) return;
    if (!ref) return Report(u, kSrcLabelText, 0xD003);
    if (!row || !out || size < 1) return Report(u, kSrcLabelText, 0xD001);
    // The label stays empty here, which Pie_SetupSlice takes as no label.
    if (Fig_GetChartBits0(ref) == 0) return void(Leave(u, kSrcLabelText));
    std::string text = row->label ? row->label : "";
    const bool count = Fig_GetK9Bit1(ref) != 0, pct = Fig_GetK9Bit2(ref) != 0;
    // Figures go on a second line. A count of 12 without decimals and a percentage of 34.5 with
    // one give "12, 34.5%", the decimal sign being up to Intl_FixedText.
    if (count || pct) {
        text += "\r\n";
        if (count) {
            text += Intl_FixedText(row->count, std::clamp(Fig_GetOptBits17(ref), 0, 9));
        }
        if (count && pct) text += ", ";
        if (pct) {
            text += Intl_FixedText(row->percent, std::clamp(Fig_GetOptBits6(ref), 0, 9)) + "%";
        }
    }
    // Text that is too long is cut to size - 1 bytes, which leaves room for the zero.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    Leave(u, kSrcLabelText);
}

void Pie_SetupSlice(TILE_REF* ref, PRINTPAINT* painter, const PIE_ROW* row, float* cumPercent,
                    int* angle, const char* label, TEXTWRAP** wrap) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetup)) return;
    if (!ref) return Report(u, kSrcSetup, 0xD003);
    const bool labelled = label && *label;
    if (!row || !angle || (labelled && (!painter || !wrap))) return Report(u, kSrcSetup, 0xD001);
    PIE_CELL* c = CellAt(ref, row->row, row->pie);
    if (!c) return void(Leave(u, kSrcSetup));
    // The angle is both input and output: this slice starts where the previous one ended, so rows
    // have to be set up in order, with the angle at 0 for the first.
    const int start = std::clamp(*angle, 0, kFull);
    // The end comes from the cumulative percentage, not from adding up shares, so rounding errors
    // do not pile up: 25 percent ends at 9000. It never falls before the start, and the last row
    // ends at 36000 whatever its percentage, leaving no gap.
    int end = start;
    if (row->last)
        end = kFull;
    else if (row->cumPercent > 0)
        end = std::clamp(Round(double(row->cumPercent) * 360.0), start, kFull);
    c->start = uint16_t(start);
    c->end = uint16_t(end);
    c->fill = int16_t(row->code == 0xFFFF ? 0 : row->row);
    *angle = end;
    if (cumPercent) *cumPercent = row->cumPercent;
    // Zeroed before the return below, so an unlabelled slice, or one whose wrapping fails with a
    // pending error, ends with an empty box.
    c->left = c->top = c->right = c->bottom = 0;
    if (!labelled) return void(Leave(u, kSrcSetup));

    // A third of the diameter, widened by sixths while a word does not fit
    // or the label stands taller than wide on three or more lines.
    const int diameter = std::max(1, int(Fig_GetPieData(ref) ? Fig_GetPieData(ref)->diameter : 1));
    const int step = std::max(1, diameter / 6);
    SelectTextStyle(ref, painter);
    // With a diameter of 1440 the widths tried are 480, 720, 960 and so on.
    int width = std::max(1, diameter / 3);
    POINT extent{};
    for (int i = 0; i < kMaxSteps && !Pending(u); ++i) {
        int widest = 0;
        const int failed =
            painter->TextWrap(label, wrap, &extent, width, 0, 0, 0, 0, &widest, nullptr, nullptr);
        const int lines = *wrap ? (*wrap)->count : 0;
        const bool fits = !failed && widest <= width;
        if (fits && !(lines >= 3 && extent.x < extent.y)) break;
        width += step;
    }
    if (Pending(u)) return void(Leave(u, kSrcSetup));
    // Only the size is known so far: left and top stay 0 until Pie_PlaceLabels moves the box to
    // its place.
    c->right = extent.x;
    c->bottom = extent.y;
    Leave(u, kSrcSetup);
}

PIE_CELL* Pie_SliceCell(TILE_REF* ref, const POINT* origin, int slice, int pie) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCell)) return nullptr;
    if (!ref) return Fail(u, kSrcCell, 0xD003), nullptr;
    FIG_PIEDATA* d = Fig_GetPieData(ref);
    PIE_CELL* c = d ? CellAt(ref, slice, pie) : nullptr;
    if (!c) return Leave(u, kSrcCell), nullptr;
    // Layout passes no origin and works around the tile's own offset; drawing adds the place on
    // the page.
    const int32_t cx = d->originX + (origin ? origin->x : 0);
    const int32_t cy = d->originY + (origin ? origin->y : 0);
    int32_t sx = cx, sy = cy;
    const uint16_t* pulled = Fig_GetK9Block80(ref);
    // The mask has 16 bits, slice 1 in the lowest, so slices from 17 on cannot be pulled out.
    // Slice 3 is tested with value 4.
    if (slice >= 1 && slice <= 16 && pulled && ((*pulled >> (slice - 1)) & 1)) {
        const double a = Pie_Radians(MidAngle(c));
        const PIE_VALUES v = ValuesOf(d);
        // The slice moves 30 percent of the radius along its middle angle. At 9000 with rx 720
        // that is 216 twips to the right and nothing vertically.
        sx += Round(0.3 * v.rx * std::cos(a));
        sy += Round(0.3 * v.ry * std::sin(a));
    }
    // Later calls for this slice depend on these stored centres, so a caller may ignore the
    // returned cell's contents but not skip the call.
    StoreCentres(d, cx, cy, sx, sy);
    if (Leave(u, kSrcCell)) return nullptr;
    return c;
}

void Pie_SliceMidPoint(const TILE_REF* ref, const PIE_CELL* cell, int* angle, int* x, int* y) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMidPoint)) return;
    if (!ref) return Report(u, kSrcMidPoint, 0xD003);
    if (!cell || !angle || !x || !y) return Report(u, kSrcMidPoint, 0xD001);
    PIE_GEOMETRY g;
    // Reads the slice centre stored last, so Pie_SliceCell must have been called for this same
    // cell.
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcMidPoint));
    const int m = MidAngle(cell);
    const double a = Pie_Radians(m);
    *angle = m;
    *x = g.sliceX + Round(g.rx * std::cos(a));
    *y = g.sliceY + Round(g.ry * std::sin(a));
    // The front of a 3-D pie shows its rim: the point drops to its lower edge.
    if (g.threeD && m >= 9001 && m < 27000) *y += g.diameter / 10;
    Leave(u, kSrcMidPoint);
}

void Pie_SliceRegions(const TILE_REF* ref, PRINTPAINT* painter, int points, const PIE_CELL* cell,
                      HRGN* face, HRGN* startSide, HRGN* endSide, HRGN* rim) {
    // Set to null first, so each early return and hidden surface leaves a null the caller can
    // test. Regions that are created belong to the caller.
    for (HRGN* r : {face, startSide, endSide, rim})
        if (r) *r = nullptr;
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRegions)) return;
    if (!ref) return Report(u, kSrcRegions, 0xD003);
    if (!cell || (!points && !painter)) return Report(u, kSrcRegions, 0xD001);
    PIE_GEOMETRY g;
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcRegions));
    const int start = cell->start, end = cell->end;
    const POINT top = Unit(painter, points, g.sliceX, g.sliceY);
    const POINT bottom = Unit(painter, points, g.sliceX, g.sliceY + g.diameter / 10);
    // A slice with equal start and end has no area and gets no face.
    if (face && start < end) {
        std::vector<POINT> pts;
        AddArc(&pts, g, painter, points, start, end, false);
        pts.push_back(top);
        *face = Polygon(pts);
    }
    if (!g.threeD) return void(Leave(u, kSrcRegions));
    // Seen from the front, a cut surface shows at the start only in the left half and at the end
    // only in the right half; elsewhere the slice's own body hides it.
    if (startSide && start > 18000)
        *startSide = Polygon({top, bottom, OnEllipse(g, painter, points, start, true),
                              OnEllipse(g, painter, points, start, false)});
    if (endSide && end < 18000)
        *endSide = Polygon({top, OnEllipse(g, painter, points, end, false),
                            OnEllipse(g, painter, points, end, true), bottom});
    if (rim && start < 27000 && end > 9000) {
        // Only the front half of the rim, 9000 to 27000, is visible: a slice from 3000 to 12000
        // shows it from 9000 to 12000. The lower edge is then traced backwards, so the polygon
        // closes without crossing itself.
        const int a = std::max(start, 9000), b = std::min(end, 27000);
        std::vector<POINT> pts;
        AddArc(&pts, g, painter, points, a, b, false);
        AddArc(&pts, g, painter, points, b, a, true);
        *rim = Polygon(pts);
    }
    Leave(u, kSrcRegions);
}

void Pie_PlaceOneLabel(TILE_REF* ref, int slice, int pie, int first, int step, HRGN region) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPlaceOne)) return;
    if (!ref) return Report(u, kSrcPlaceOne, 0xD003);
    if (!region) return Report(u, kSrcPlaceOne, 0xD001);
    PIE_GEOMETRY g;
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcPlaceOne));
    PIE_CELL* c = CellAt(ref, slice, pie);
    if (!c) return void(Leave(u, kSrcPlaceOne));
    if (!HasLabel(c)) return;
    RECT r = PointsRect(c, g.centreX, g.centreY);
    // The first label of a side keeps its place; the others move up or down until free. The test
    // rectangle moves in points and the cell by the same distance in twips.
    if (!first && step != 0) {
        for (int i = 0; i < kMaxSteps && MvGdi_RectInRegion(region, r); ++i) {
            r.top += step;
            r.bottom += step;
            c->top += step * 20;
            c->bottom += step * 20;
        }
    }
    // The placed label becomes part of the region, so labels placed after it keep clear of it.
    Join(region, MvGdi_CreateRectRgn(r));
}

void Pie_PlaceLabels(TILE_REF* ref, PRINTPAINT* painter, int pie, RECT* extent) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPlace)) return;
    if (!ref) return Report(u, kSrcPlace, 0xD003);
    if (!painter || !extent) return Report(u, kSrcPlace, 0xD001);
    PIE_GEOMETRY g;
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcPlace));
    if (g.slices < 1 || pie < 1 || pie > g.pies) return Report(u, kSrcPlace, 0xD005);
    const int slices = g.slices;

    // Starts empty and collects the visible surfaces of the pie's slices. Labels are tested
    // against it and later joined to it.
    HRGN region = MvGdi_CreateRectRgn(RECT{0, 0, 0, 0});
    bool labels = false;
    for (int s = 1; s <= slices && !Pending(u); ++s) {
        const PIE_CELL* c = Pie_SliceCell(ref, nullptr, s, pie);
        if (!c) break;
        labels = labels || HasLabel(c);
        HRGN parts[4];
        // Worked out in points without a painter, so the outline does not depend on the device's
        // resolution.
        Pie_SliceRegions(ref, nullptr, 1, c, &parts[0], &parts[1], &parts[2], &parts[3]);
        for (HRGN p : parts)
            Join(region, p);
    }
    if (labels && !Pending(u) && Pie_IsEmpty(ref, pie)) labels = false;
    // Fetched again because Pie_SliceCell has stored new centres since the first call, and the
    // label boxes are made relative to them.
    Pie_GetGeometry(ref, &g);

    if (labels && !Pending(u)) {
        SelectTextStyle(ref, painter);
        const int h = painter->lineHeight / 2;
        // One middle angle per slice of this pie.
        std::vector<int> mid(size_t(slices) + 1, 0);
        int right = 0, left = 0, rightGap = kFull, leftGap = kFull;
        for (int s = 1; s <= slices && !Pending(u); ++s) {
            PIE_CELL* c = Pie_SliceCell(ref, nullptr, s, pie);
            if (!c) break;
            int m = 0, x = 0, y = 0;
            Pie_SliceMidPoint(ref, c, &m, &x, &y);
            mid[size_t(s)] = m;
            if (!HasLabel(c)) continue;
            const double a = Pie_Radians(m);
            const double o = h * std::cos(a), v = g.threeD ? 0.0 : h * std::sin(a);
            const int32_t w = c->right - c->left, ht = c->bottom - c->top;
            // The near edge lies two offsets plus half a line beyond the slice. With h 120, a
            // middle of 9000 and x 720, lx is 720 + 240 + 120 = 1080. On the left the label's
            // width is subtracted as well: x -720 and width 600 give -1680, with the right edge at
            // -1080.
            int32_t lx = m < 18001 ? x + Round(2 * o) + h : x + Round(2 * o) - h - w;
            int32_t ty = y + Round(2 * v) - ht / 2;
            // Outward while it overlaps the pie, in whole points.
            const int so = Twips_ToPoints(Round(o)), sv = Twips_ToPoints(Round(v));
            RECT r{Twips_ToPoints(lx), Twips_ToPoints(ty), Twips_ToPoints(lx + w),
                   Twips_ToPoints(ty + ht)};
            // The overlap test works in whole points, while lx and ty follow in twips, 20 for each
            // point, so box and test rectangle move together.
            for (int i = 0; i < kMaxSteps && so != 0 && sv != 0 && MvGdi_RectInRegion(region, r);
                 ++i) {
                r.left += so;
                r.right += so;
                r.top += sv;
                r.bottom += sv;
                lx += so * 20;
                ty += sv * 20;
            }
            // Kept relative to the centre, so the box remains right when Pie_DrawLabel uses
            // another origin.
            c->left = lx - g.centreX;
            c->top = ty - g.centreY;
            c->right = c->left + w;
            c->bottom = c->top + ht;
            if (m < 18001) {
                // Remembers the label nearest to straight right, and below the one nearest to
                // straight left. Placing starts from these two.
                if (std::abs(m - 9000) < rightGap) rightGap = std::abs(m - 9000), right = s;
            } else if (std::abs(m - 27000) < leftGap) {
                leftGap = std::abs(m - 27000), left = s;
            }
        }
        const int step = std::max(1, Twips_ToPoints(h));
        if (right && !Pending(u)) {
            // Slice numbers grow downward on the right: from the anchor, lower numbers are shifted
            // up, and higher ones are then shifted down as far as 18000.
            for (int s = right; s >= 1; --s)
                Pie_PlaceOneLabel(ref, s, pie, s == right, -step, region);
            for (int s = right + 1; s <= slices && mid[size_t(s)] < 18001; ++s)
                Pie_PlaceOneLabel(ref, s, pie, 0, step, region);
        }
        if (left && !Pending(u)) {
            // On the left numbers grow upward, so the directions are swapped: higher numbers go up
            // and lower ones down.
            for (int s = left; s <= slices; ++s)
                Pie_PlaceOneLabel(ref, s, pie, s == left, -step, region);
            for (int s = left - 1; s >= 1 && mid[size_t(s)] >= 18001; --s)
                Pie_PlaceOneLabel(ref, s, pie, 0, step, region);
        }
    }
    RECT box{};
    if (!Pending(u) && MvGdi_GetRgnBox(region, &box)) {
        // The region's box is turned back into twips around the centre, with one point added on
        // each side for rounding. The extent passed in is only ever widened, so the caller has to
        // initialise it.
        extent->left = std::min(extent->left, box.left * 20 - 20 - g.centreX);
        extent->top = std::min(extent->top, box.top * 20 - 20 - g.centreY);
        extent->right = std::max(extent->right, box.right * 20 + 20 - g.centreX);
        extent->bottom = std::max(extent->bottom, box.bottom * 20 + 20 - g.centreY);
    }
    MvGdi_DeleteObject(region);
    Leave(u, kSrcPlace);
}

void Pie_DrawSlice(const TILE_REF* ref, PRINTPAINT* painter, const PIE_CELL* cell) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDrawSlice)) return;
    if (!ref) return Report(u, kSrcDrawSlice, 0xD003);
    if (!painter || !cell) return Report(u, kSrcDrawSlice, 0xD001);
    PIE_GEOMETRY g;
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcDrawSlice));
    HRGN face, startSide, endSide, rim;
    Pie_SliceRegions(ref, painter, 0, cell, &face, &startSide, &endSide, &rim);
    // Deletes the region whether or not a brush was found or an error is pending, so none of the
    // four is lost.
    auto fill = [&](HRGN r, int second) {
        if (!r) return;
        if (painter->fills && !Pending(u)) {
            HBRUSH b = painter->fills->GetFillBrush(painter->colour, second, cell->fill);
            if (b) {
                MvGdi_FillRgn(painter->hdc, r, b);
                MvGdi_DeleteObject(b);
            }
        }
        MvGdi_DeleteObject(r);
    };
    // Painted from back to front: the cut surfaces, then the rim, and the face last, over their
    // upper edges.
    fill(startSide, 1);
    fill(endSide, 1);
    fill(rim, 1);
    fill(face, 0);
    if (Pending(u)) return void(Leave(u, kSrcDrawSlice));

    const int start = cell->start, end = cell->end;
    auto at = [&](int angle, bool bottom) { return OnEllipse(g, painter, 0, angle, bottom); };
    const POINT top = Unit(painter, 0, g.sliceX, g.sliceY);
    const POINT low = Unit(painter, 0, g.sliceX, g.sliceY + g.diameter / 10);
    auto line = [&](POINT a, POINT b) {
        POINT p[2] = {a, b};
        painter->Polyline(p, 2, 1);
    };
    // The ellipse's box in pixels, on the top or the rim's lower edge.
    auto box = [&](bool bottom) {
        const int dy = bottom ? g.diameter / 10 : 0;
        const POINT a = Unit(painter, 0, g.sliceX - g.rx, g.sliceY - g.ry + dy);
        const POINT b = Unit(painter, 0, g.sliceX + g.rx, g.sliceY + g.ry + dy);
        return RECT{a.x, a.y, b.x, b.y};
    };
    POINT outline[3] = {at(start, false), top, at(end, false)};
    painter->Polyline(outline, 3, 1);
    // The end point comes first because GDI arcs run counter-clockwise by default while slice
    // angles grow clockwise. Equal points would give a whole ellipse, so an empty slice is left
    // out.
    if (start < end && !painter->Realise(kSrcDrawSlice))
        MvGdi_Arc(painter->hdc, box(false), at(end, false), at(start, false));
    if (g.threeD) {
        // A slice that spans the bottom stands in front of the centre and hides its vertical edge.
        if (!(start < 18000 && end > 18000)) line(top, low);
        if (start < 27000 && end > 9000 && !painter->Realise(kSrcDrawSlice)) {
            const int a = std::max(start, 9000), b = std::min(end, 27000);
            MvGdi_Arc(painter->hdc, box(true), at(b, true), at(a, true));
        }
        if (start >= 18001) line(low, at(start, true));
        if (end < 18000) line(low, at(end, true));
        // Vertical rim edges stand at the slice's ends, or at 9000 and 27000 where the rim passes
        // out of sight. A slice from 3000 to 12000 gets them at 9000 and 12000.
        if (start > 9000 && start < 27000)
            line(at(start, false), at(start, true));
        else if (start < 9000 && end > 9000)
            line(at(9000, false), at(9000, true));
        if (end > 9000 && end < 27000)
            line(at(end, false), at(end, true));
        else if (start < 27000 && end > 27000)
            line(at(27000, false), at(27000, true));
    }
    Leave(u, kSrcDrawSlice);
}

void Pie_Draw(TILE_REF* ref, PRINTPAINT* painter, POINT origin, int pie) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDraw)) return;
    if (!ref) return Report(u, kSrcDraw, 0xD003);
    if (!painter) return Report(u, kSrcDraw, 0xD001);
    PIE_GEOMETRY g;
    if (!Pie_GetGeometry(ref, &g)) return void(Leave(u, kSrcDraw));
    if (g.slices < 1 || pie < 1 || pie > g.pies) return Report(u, kSrcDraw, 0xD005);
    if (Pie_IsEmpty(ref, pie)) {
        // No Pie_SliceCell call has stored a centre for this origin yet, so it is worked out here.
        // An empty pie is just its outline.
        const int32_t cx = g.offsetX + origin.x, cy = g.offsetY + origin.y;
        painter->Ellipse(RECT{cx - g.rx, cy - g.ry, cx + g.rx, cy + g.ry}, 0);
        return void(Leave(u, kSrcDraw));
    }
    // Back to front: the right-hand slices down to the bottom, then the
    // left-hand ones from the last back to the one that holds the bottom.
    int s = 1;
    // With slices ending at 9000, 20000, 30000 and 36000, this loop draws slice 1 and stops with s
    // at 2. The second loop then draws 4, 3 and 2, so the front slice's rim covers those behind
    // it.
    for (; s <= g.slices && !Pending(u); ++s) {
        const PIE_CELL* c = Pie_SliceCell(ref, &origin, s, pie);
        if (!c || c->end > 18000) break;
        Pie_DrawSlice(ref, painter, c);
    }
    for (int k = g.slices; k >= s && !Pending(u); --k) {
        const PIE_CELL* c = Pie_SliceCell(ref, &origin, k, pie);
        if (!c) break;
        Pie_DrawSlice(ref, painter, c);
        // The slice that starts at or before the bottom is the front one; anything before it has
        // been drawn already.
        if (c->start < 18001) break;
    }
    Leave(u, kSrcDraw);
}

void Pie_DrawLabel(TILE_REF* ref, PRINTPAINT* painter, POINT origin, int slice, int pie,
                   const char* label, TEXTWRAP** wrap) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDrawLabel)) return;
    if (!ref) return Report(u, kSrcDrawLabel, 0xD003);
    if (!painter || !wrap) return Report(u, kSrcDrawLabel, 0xD001);
    // Stores the centres for this origin, which the geometry and midpoint calls below then read.
    const PIE_CELL* c = Pie_SliceCell(ref, &origin, slice, pie);
    if (!c) return void(Leave(u, kSrcDrawLabel));
    const int width = c->right - c->left;
    if (width <= 0 || !label || !*label || Pie_IsEmpty(ref, pie))
        return void(Leave(u, kSrcDrawLabel));
    PIE_GEOMETRY g;
    Pie_GetGeometry(ref, &g);
    int m = 0, x = 0, y = 0;
    Pie_SliceMidPoint(ref, c, &m, &x, &y);
    SelectTextStyle(ref, painter);
    const bool rightHalf = m < 18001;
    const int align = rightHalf ? 0 : 2;
    POINT extent{};
    // Wrapped again at the stored box width, so the line breaks belong to this painter.
    painter->TextWrap(label, wrap, &extent, width, align, 0, 0, 0, nullptr, nullptr, nullptr);
    if (Pending(u)) return void(Leave(u, kSrcDrawLabel));
    const POINT at{c->left + g.centreX, c->top + g.centreY};
    painter->TextOutA(label, *wrap, at, width, align, 0, 0, 0);
    // The leader: from the slice to half a line beside the label's near
    // edge at its middle, then to the edge.
    const int h = painter->lineHeight / 2;
    // With the near edge at 1080 and h 120, the leader bends at 960 and runs level from there to
    // the edge.
    const int32_t middle = at.y + (c->bottom - c->top) / 2;
    const int32_t edge = rightHalf ? at.x : c->right + g.centreX;
    POINT leader[3] = {{x, y}, {rightHalf ? edge - h : edge + h, middle}, {edge, middle}};
    painter->UseHalfPtPen();
    painter->Polyline(leader, 3, 0);
    Leave(u, kSrcDrawLabel);
}

// Describes the same Fields list that ValuesOf and SetValues use, so the text follows a change of
// the stored layout.
std::string Pie_ValuesLayouts() {
    return pbase::LayoutText<PIE_VALUES>("PIE_VALUES (FIG_PIEDATA.values22)",
                                         sizeof(FIG_PIEDATA::values22));
}
