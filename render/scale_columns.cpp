// Box columns: fitting, placement and the column labels.
#include "render/scale_columns.h"

#include <algorithm>
#include <string>
#include <vector>

#include "project/doc.h"
#include "questionnaire/qst_anspos.h"
#include "render/scale_int.h"
#include "render/scale_layout.h"
#include "render/scale_paint.h"
#include "tiles/tile_access.h"

namespace {

// Each entry point passes its own value to scl::Begin, Stop and Fail as the source of an error.
// The two fits share one body, so they hand theirs in.
enum : uint16_t {
    kSrcLayout = 0x04D7,
    kSrcFit = 0x04D8,
    kSrcFitEven = 0x04D9,
    kSrcPaint = 0x04DA,
};

// The search never tries more columns than this, nor more than there are positions in columns.
constexpr int kMaxColumns = 11;
// A best layout whose tallest column has this many lines or more counts as no fit.
constexpr int kTooTall = 255;
constexpr int kGrowStep = 90;

// Both the fit and the placement ask this, so they agree on whether the Other box ends a column or
// gets a row of its own.
bool OtherOutside(const SCALE_RCD* s, const TILE_REF* t) {
    return Scale_Kind(s) == SC_CHECKBOX && Scale_HasOther(s) && !scl::OtherInColumns(t->box);
}

// Fitting, placement and painting all build the text here. The stored wraps are applied to it
// again when painting, so a change made for only one of them would put the line ends in the wrong
// places.
std::string ColumnLabel(const TILE_REF* t, const scl::POS& q, const SCALE_RCD* s,
                        const DOCUMENT* d) {
    std::string l = scl::PosLabel(t, q.pos, s, d, 1);
    if (q.code == ANS_BOX_OTHER) l += ":";
    return l;
}

// The positions in columns: those before the Other box when it stands in a
// row below them, else all.
int InColumns(const std::vector<scl::POS>& positions, bool otherOut) {
    if (otherOut)
        for (size_t i = 0; i < positions.size(); ++i)
            if (positions[i].code == ANS_BOX_OTHER) return int(i);
    return int(positions.size());
}

// Tries column counts upwards, wraps the labels for each, spreads them over the columns and keeps
// the count with the shortest tallest column. Returns 0 on success and 1 on failure; 1 without a
// pending error means the labels did not fit, which the layout answers with a wider W. No
// positions is a success with 0 columns. On success the caller owns the new breaks and labels.
int Fit(bool even, uint16_t src, const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
        const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int W, int c, int g, int requested,
        const uint8_t* forced, int* columns, int* lines, uint8_t** breaks, void** labels) {
    if (columns) *columns = 0;
    if (lines) *lines = 0;
    if (scl::Stop(src)) return 1;
    if (!p || !doc || !columns || !lines || !breaks) {
        scl::Fail(src, 0xD001);
        return 1;
    }
    if (!labels) {
        scl::Fail(src, 0xD002);
        return 1;
    }
    if (!scale) {
        scl::Fail(src, 0xD003);
        return 1;
    }
    if (!tile || !(tile->kindWord & TILE_REF_VALID) || !tile->box) {
        scl::Fail(src, 0xD005);
        return 1;
    }
    MORVELL_UTIL* u = ScUtil();
    // Drops the old label block and zeroes both counts, but leaves the caller's old breaks block
    // in place.
    auto failed = [&]() {
        u->ShoFree(labels);
        *columns = *lines = 0;
        return 1;
    };
    scl::Select(p, labelStyle);
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    if (scl::Stop(src)) return failed();
    const int n = int(positions.size());
    if (n == 0) {
        u->ShoFree(labels);
        return 0;
    }
    const bool otherOut = OtherOutside(scale, tile);
    const int inCols = InColumns(positions, otherOut);
    std::vector<std::string> texts;
    std::vector<bool> breakBefore(size_t(n), false), labelOnly(size_t(n), false);
    int forcedCount = 0;
    for (int i = 0; i < n; ++i) {
        texts.push_back(ColumnLabel(tile, positions[size_t(i)], scale, doc));
        labelOnly[size_t(i)] = scl::IsLabelOnly(scale, positions[size_t(i)].code);
        if (i < inCols && Scale_IsColumnBreak(scale, positions[size_t(i)].pos, tile, forced)) {
            breakBefore[size_t(i)] = true;
            ++forcedCount;
        }
    }
    // A requested count is approached from 1, so the largest count that still fits is kept: 4
    // requested with room for 3 gives 3. Forced breaks override the request and allow a single
    // count: two breaks try 3 columns and nothing else.
    int start = 1, wanted = requested > 0 ? requested : 0;
    if (forcedCount) start = wanted = 1 + forcedCount;

    // The current trial and the best so far: each label is wrapped once per
    // column count tried.
    scl::WRAPS cur{size_t(n)}, best{size_t(n)};
    int bestCols = 0, bestLines = -1;
    std::vector<bool> bestBreaks;
    const int limit = std::min(std::max(1, inCols), kMaxColumns);
    for (int k = start; k <= limit; ++k) {
        // Label width in one column. The last column has no gap after it, hence W + g. With W =
        // 1000, g = 100, c = 200 and k = 2, each column spans 550 and leaves 250 for the label.
        const int m = (W + g) / k - c - g;
        if (m < 2) {
            // One column that is too narrow is a failure; at a higher count it only ends the
            // search, and the best so far stands.
            if (k == 1) return failed();
            break;
        }
        bool stop = false;
        for (int i = 0; i < n && !stop; ++i) {
            const bool other = positions[size_t(i)].code == ANS_BOX_OTHER;
            // Positions below the columns have the whole width. The Other label gives up 360 for
            // the ANS_BOX_EXTRA area that follows on its line, and must stay on one line. A
            // label-only position gains c, because its text is painted from the box's left edge.
            int width = i < inCols ? m : W - c;
            if (other) width = (otherOut ? W - c : m) - 360;
            if (labelOnly[size_t(i)]) width += c;
            if (width <= 0 || scl::Wrap(p, texts[size_t(i)].c_str(), &cur[size_t(i)], width) ||
                (other && cur.Lines(size_t(i)) > 1))
                stop = true;
        }
        if (scl::Stop(src)) return failed();
        if (stop) {
            if (k == 1) return failed();
            break;
        }
        std::vector<int> L(static_cast<size_t>(inCols), 0);
        int tallestLabel = 0;
        for (int i = 0; i < inCols; ++i)
            tallestLabel = std::max(tallestLabel, cur.Lines(size_t(i)));
        int total = 0;
        for (int i = 0; i < inCols; ++i) {
            L[size_t(i)] = even ? tallestLabel : cur.Lines(size_t(i));
            total += L[size_t(i)];
        }
        // Starts from the average column height and raises it until the labels fill no more than k
        // columns. Heights 2, 2, 2 with k = 2 start at 3 and need three columns; at 4 they become
        // 2+2 and 2. This ends because k is at least one more than the number of forced breaks,
        // and at the full total only those still split.
        int target = total / k;
        std::vector<bool> colBreaks;
        int tallest = 0;
        for (;;) {
            colBreaks.assign(size_t(n), false);
            int cols = 1, colLines = 0, colCount = 0;
            tallest = 0;
            for (int i = 0; i < inCols; ++i) {
                const int li = L[size_t(i)];
                // The first label of a column is always accepted, even when it is taller than the
                // target.
                const bool join =
                    colCount == 0 || (!breakBefore[size_t(i)] && colLines + li <= target);
                if (!join) {
                    colBreaks[size_t(i - 1)] = true;
                    ++cols;
                    colLines = colCount = 0;
                }
                colLines += li;
                ++colCount;
                tallest = std::max(tallest, colLines);
            }
            if (cols <= k) break;
            ++target;
        }
        // Without a wanted count only a shorter layout replaces the best; an equal one is passed
        // over and a taller one ends the search. Five one-line labels give 5, 3, 2, 2 and 1 lines
        // for 1 to 5 columns, so the tie at 4 must not stop it.
        const bool better = bestLines < 0 || tallest < bestLines || wanted;
        if (better) {
            cur.Swap(best);
            bestCols = k;
            bestLines = tallest;
            bestBreaks = colBreaks;
            if (wanted && k >= wanted) break;
        } else if (tallest > bestLines) {
            break;
        }
    }
    if (bestLines < 0 || bestLines >= kTooTall) return failed();
    uint8_t* bits = nullptr;
    if (!u->ShoAlloc(&bits, (n + 7) / 8)) return failed();
    // Bit i means that a column ends after position i; position 9 is bit 1 of byte 1. The index is
    // the place in the position list, unlike the forced breaks, which go by box code.
    for (int i = 0; i < n; ++i)
        if (bestBreaks[size_t(i)]) bits[i / 8] = uint8_t(bits[i / 8] | (1u << (i % 8)));
    void* block = scl::MakeLabelBlock(best);
    if (!block) {
        u->ShoFree(&bits);
        return failed();
    }
    // Nothing can fail from here on, so the old blocks are released and replaced together with the
    // counts.
    u->ShoFree(labels);
    *labels = block;
    if (*breaks) u->ShoFree(breaks);
    *breaks = bits;
    *columns = bestCols;
    *lines = bestLines;
    return 0;
}

} // namespace

// Each label counts with its own number of lines.
int Scale_FitColumns(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                     const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int W, int c, int g,
                     int requested, const uint8_t* forcedBreaks, int* columns, int* lines,
                     uint8_t** breaks, void** labels) {
    return Fit(false, kSrcFit, scale, p, tile, doc, labelStyle, W, c, g, requested, forcedBreaks,
               columns, lines, breaks, labels);
}

// Every label in columns counts as tall as the tallest one: labels of 1, 3 and 1 lines add up to
// 9, not 5. The layout uses this for web documents and gives the rows the same equal heights.
int Scale_FitColumnsEven(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                         const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int W, int c, int g,
                         int requested, const uint8_t* forcedBreaks, int* columns, int* lines,
                         uint8_t** breaks, void** labels) {
    return Fit(true, kSrcFitEven, scale, p, tile, doc, labelStyle, W, c, g, requested, forcedBreaks,
               columns, lines, breaks, labels);
}

// Translates the position to its box code and tests bit code - 1 of the forced breaks. Codes
// outside 1 to the box count, and a pending error, give no break.
int Scale_IsColumnBreak(const SCALE_RCD* scale, int pos, const TILE_REF* tile,
                        const uint8_t* forcedBreaks) {
    if (!scale || !tile || !tile->box || !forcedBreaks) return 0;
    int code = Qst_AnsPosToBoxCode(tile, pos, scale);
    if (ScErr_Pending()) return 0;
    if (code < 1 || code > Scale_GetBoxCount(scale)) return 0;
    return scl::BlockBit(forcedBreaks, code - 1) ? 1 : 0;
}

// Fits the labels, stores the result in the tile, then reads it back to place the boxes down each
// column. Painting relies on the rectangles and wraps left here.
void Scale_LayoutColumns(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                         const TXSTY_RCD* labelStyle, TILE_REF* tile) {
    const uint16_t src = kSrcLayout;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!(tile->kindWord & TILE_REF_VALID) || !tile->box) return scl::Fail(src, 0xD005);
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    int c = 0, g = 0, e = 0, bh = 0, bw = 0;
    Scale_BoxCellMetrics(scale, p, doc, &c, &g, &e);
    Scale_BoxSize(p, doc, &bh, &bw);
    const bool even = scl::Web(doc) != nullptr;
    int W = scl::AnsWidth(tile);
    int columns = 0, lines = 0;
    uint8_t* breaks = nullptr;
    void* labels = nullptr;
    // The area grows until the labels fit; a 16-bit width ends the growth.
    for (;;) {
        int rc = (even ? Scale_FitColumnsEven : Scale_FitColumns)(
            scale, p, tile, doc, labelStyle, W, c, g, scl::RequestedColumns(tile->box),
            scl::ForcedBreaks(tile->box), &columns, &lines, &breaks, &labels);
        // A pending error also ends the loop, since more width would not cure it.
        if (!rc || ScErr_Pending() || W >= 32767) break;
        // The cap keeps the last step in range: 32700 becomes 32767, not 32790.
        W = W > 0 ? std::min(W + kGrowStep, 32767) : kGrowStep;
        Tile_SetAnsWidth(tile, W);
    }
    // Until they are handed to the tile below, both blocks belong to this function and must be
    // freed here.
    if (scl::Stop(src)) {
        ScUtil()->ShoFree(&breaks);
        ScUtil()->ShoFree(&labels);
        return;
    }
    Tile_SetBoxListBuf(tile, breaks);
    Qst_AnsAreaSetLabelBlock(tile, labels);
    Tile_SetBoxScaleValA(tile, columns);
    Tile_SetBoxScaleValC(tile, lines);
    Tile_SetBoxScaleValE(tile, 0);
    if (scl::Stop(src)) return;

    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const bool otherOut = OtherOutside(scale, tile);
    const int inCols = InColumns(positions, otherOut);
    const void* block = scl::LabelBlock(tile->box);
    const uint8_t* colBreaks = scl::ColumnBreaks(tile->box);
    const int minRow = e + bh;
    // The same column step the fit used for its label widths. The count is 0 when there are no
    // positions or the width limit was reached without a fit.
    const int pitch = columns > 0 ? (W + g) / columns : W + g;
    const int spacing = scl::LineSpacing(doc);
    int evenLines = 0;
    for (int i = 0; i < inCols; ++i) {
        const TEXTWRAP* w = scl::LabelAt(block, i);
        evenLines = std::max(evenLines, w ? int(w->count) : 0);
    }
    int x = 0, y = 0, lowest = 0;
    bool below = false;
    for (int i = 0; i < int(positions.size()); ++i) {
        const scl::POS& q = positions[size_t(i)];
        const TEXTWRAP* w = scl::LabelAt(block, i);
        const int li = w ? w->count : 0;
        // The Other row starts at the left edge, under the deepest column rather than the last
        // one.
        if (q.code == ANS_BOX_OTHER && otherOut) {
            x = 0;
            y = lowest;
            below = true;
        }
        // A label-only position gets an empty rectangle that still records where its text starts.
        if (scl::IsLabelOnly(scale, q.code))
            Qst_SetAnsBoxRect(tile, q.code, x, y, x, y);
        else
            Qst_SetAnsBoxRect(tile, q.code, x, y, x + bw, y + bh);
        if (q.code == ANS_BOX_OTHER) {
            int lw = std::max(0, scl::LineLen(p, ColumnLabel(tile, q, scale, doc).c_str()));
            Qst_SetAnsBoxRect(tile, ANS_BOX_EXTRA, x + c + h / 3 + lw, y, W,
                              y + (below ? spacing : h));
        }
        // No row is lower than minRow, so a box with a short label keeps its room.
        int rowH;
        if (below && q.code == ANS_BOX_OTHER)
            rowH = spacing;
        else if (below)
            rowH = std::max(li * h, minRow);
        else
            rowH = std::max((even ? evenLines : li) * h, minRow);
        y += rowH;
        lowest = std::max(lowest, y);
        // The bit marks the last position of a column, so the move to the next column's top comes
        // after this box is placed and its height counted.
        if (!below && i < inCols && scl::BlockBit(colBreaks, i)) {
            x += pitch;
            y = 0;
        }
    }
    Tile_SetAnsHeight(tile, lowest);
    scl::Stop(src);
}

// Draws the labels with the wraps stored by the layout, without measuring again, at the box
// rectangles shifted by left and top.
void Scale_PaintColumnLabels(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                             int right, int bottom, const SHOWN_ANS* shown, COLORREF colour) {
    const uint16_t src = kSrcPaint;
    (void)right;
    (void)bottom;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box) return scl::Fail(src, 0xD005);
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    int c = 0;
    Scale_BoxCellMetrics(scale, p, doc, &c, nullptr, nullptr);
    const void* block = scl::LabelBlock(tile->box);
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    for (int i = 0; i < int(positions.size()); ++i) {
        const scl::POS& q = positions[size_t(i)];
        const TEXTWRAP* w = scl::LabelAt(block, i);
        // Wraps and positions run in parallel, so the first missing wrap ends the labels.
        if (!w) break;
        RECT r = scl::BoxRect(tile, q.code, left, top);
        int x = scl::IsLabelOnly(scale, q.code) ? r.left : r.left + c;
        scl::OutWrapped(p, ColumnLabel(tile, q, scale, doc).c_str(), w, POINT{x, r.top});
    }
    RECT r1 = scl::BoxRect(tile, ANS_BOX_EXTRA, left, top);
    // The space for the Other text is marked only while there is no such text to show.
    const bool otherText = shown && (shown->flags & SHOWN_OTHER) && !shown->other.empty();
    if (!scl::Empty(r1) && !otherText) {
        scl::UsePenTw(p, 10, colour);
        if (scl::Web(doc) || scl::Kiosk(doc)) {
            p->Rectangle(r1, 0);
        } else {
            // The writing line sits a quarter of a line height above the bottom: 60 up for a
            // height of 240.
            POINT line[2] = {{r1.left, r1.bottom - h / 4}, {r1.right, r1.bottom - h / 4}};
            p->Polyline(line, 2, 0);
        }
    }
    scl::Stop(src);
}
