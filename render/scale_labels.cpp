// Labels above the boxes: layout and painting.
//
// How a question tile's area is shared: the label part (the label block
// and the reach of the leader lines) comes first, the box row below it; the
// box rectangles start at the top of the box row and the leader lines are
// anchored at the area's bottom, one row height up. A grid cell holds only
// the box row (its rectangles start at 0), and the label part is the height
// given back for the header cell, whose leader lines end at its bottom.
#include "render/scale_labels.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "project/doc.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "render/scale_int.h"
#include "render/scale_layout.h"
#include "tiles/tile_access.h"

namespace {

enum : uint16_t {
    kSrcLayout = 0x04D0,
    kSrcWidths = 0x04D1,
    kSrcWrapAt = 0x04D2,
    kSrcMetrics = 0x04D3,
    kSrcPaint = 0x04D4,
};

// Fills the widths of line counts that were not tried, such as those above a requested count.
constexpr int kNotComputed = 65535;
constexpr int kMaxWidth = 32767;

// Relies on the label styles from horizontal to listed having consecutive numbers; a new style
// placed between them would count as above the boxes.
bool Above(int style) {
    return style >= LABEL_HORIZONTAL_ABOVE && style <= LABEL_LISTED_ABOVE;
}

// The rating scale's end labels stand above it instead of step labels.
bool HasEndLabels(const SCALE_RCD* s, const TILE_REF* t) {
    return Scale_Kind(s) == SC_RATING && scl::LabelStyle(t->box) == LABEL_HORIZONTAL_ABOVE;
}

// The label form of the positions' labels.
int LabelForm(const SCALE_RCD* s, const TILE_REF* t) {
    // Layout and painting both take the form from here, because the stored wraps fit only the text
    // they were made from. Listed labels use form 5 for every scale kind, so they are tested
    // first; Scale_WrapLabelsAt passes the same 5 itself.
    if (scl::LabelStyle(t->box) == LABEL_LISTED_ABOVE) return 5;
    if (Scale_Kind(s) != SC_RATING) return 3;
    if (HasEndLabels(s, t)) return 0;
    return Qst_AnsAreaLayout(t) == ENTRY_NUMBERED_RULER ? 1 : 4;
}

// Text i belongs to position i; the wraps and the labels block are indexed the same way.
std::vector<std::string> Labels(const SCALE_RCD* s, const TILE_REF* t, const DOCUMENT* d,
                                const std::vector<scl::POS>& positions, int form) {
    std::vector<std::string> v;
    v.reserve(positions.size());
    for (const scl::POS& q : positions)
        v.push_back(scl::PosLabel(t, q.pos, s, d, form));
    return v;
}

// Returns three texts in every case, with an empty one for a label that is missing or marked as
// having no text. They are in stored order: painting swaps the outer two for a reversed scale,
// while layout treats the outer two alike and needs no swap.
std::vector<std::string> EndLabelTexts(const SCALE_RCD* s) {
    std::vector<std::string> v(3);
    for (int i = 0; i < 3; ++i) {
        const char* l = Lang_GetLabel(s->endLabels, 0, i, 1);
        if (l && !Lang_IsNoTextMark(l)) v[size_t(i)] = l;
    }
    return v;
}

// The widest word of a text: its wrap at the widest width gives it.
int WidestWord(PRINTPAINT* p, const std::string& text, TEXTWRAP** scratch) {
    // Stays 0 if the wrap fails. The wrap left in the scratch slot is the one at the widest width,
    // so a caller that keeps the slot must wrap again.
    int ww = 0;
    scl::Wrap(p, text.c_str(), scratch, kMaxWidth, 0, nullptr, &ww);
    return ww;
}

// All in twips: step is the distance between box centres, centre the first box centre from the
// area's left, and outside the width needed besides the steps, left of the first centre and right
// of the last. The width is then outside + (n - 1) x step.
struct LAID {
    int step = 0, centre = 0, outside = 0, width = 0;
};

} // namespace

void Scale_OffsetPoints(POINT* points, int n, int dx, int dy) {
    for (int i = 0; points && i < n; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
}

// Gives the sizes of one box row for the area's layout, derived from the height of the font now
// selected, so the label style must be selected first. Each output may be null. On an error none
// is written, so callers preset them and check for a pending error. A leader array must hold four
// points.
void Scale_EntryBoxMetrics(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                           const DOCUMENT* doc, int* boxHeight, int* boxWidth, int* rowHeight,
                           int* minStep, int* buttonGap, POINT* leader) {
    const uint16_t src = kSrcMetrics;
    if (!scl::Begin(src, p, doc, tile, nullptr, false)) return;
    const int h = p->lineHeight;
    const bool touch = scl::TouchStyle(doc);
    const int gap = touch ? scl::ButtonGap(doc) : 0;
    int bh = 0, bw = 0, row = 0, step = 0;
    switch (Qst_AnsAreaLayout(tile)) {
    case ENTRY_CIRCLE:
        bh = (h * 4 + 5) / 10;
        bw = Scale_RatingNumberWidth(scale, p);
        row = h;
        step = h / 2 + bw;
        break;
    case ENTRY_NUMBERED_RULER:
    case ENTRY_RULER:
        bh = h;
        bw = h / 2;
        row = h;
        step = 2 * h;
        break;
    case ENTRY_CHECKBOXES:
        Scale_BoxSize(p, doc, &bh, &bw);
        // The row takes the taller of box and text line, so neither sticks out of it.
        row = std::max(h, bh);
        step = bw + h / 2;
        break;
    case ENTRY_BAR_GRAPH:
        bh = bw = touch ? scl::ButtonSize(doc) : h * 3 / 2;
        row = bh + gap;
        step = h;
        break;
    case ENTRY_BUTTONS:
        if (touch) {
            bh = bw = scl::ButtonSize(doc);
            step = bw + gap;
        } else {
            // With a line height of 240 the button is 240 x 155 / 100 = 372 high and 372 x 12 / 10
            // = 446 wide.
            bh = h * 155 / 100;
            bw = bh * 12 / 10;
            step = bw;
        }
        row = bh + gap;
        break;
    default:
        return scl::Fail(src, 0xD011);
    }
    if (boxHeight) *boxHeight = bh;
    if (boxWidth) *boxWidth = bw;
    if (rowHeight) *rowHeight = row;
    if (minStep) *minStep = step;
    if (buttonGap) *buttonGap = gap;
    if (!leader) return;
    // The points are relative to the area's bottom at a box centre. They start at the top of the
    // box row, or at 0 in a grid, where the bottom is that of the header cell.
    const int r = scl::IsGrid(tile) ? 0 : -row;
    const int third = h / 3, half = h / 2;
    // Point 0 is at the boxes and point 3 is where the label starts; points 1 and 2 are the bends
    // between. With h = 240 and a row of 240, a 45-degree leader runs through y = -240, -480 and
    // (80, -560), and its label starts at (80, -680), a reach of 440.
    POINT pts[4] = {{0, r}, {0, r}, {0, r}, {0, r}};
    switch (scl::LabelStyle(tile->box)) {
    case LABEL_HORIZONTAL_ABOVE:
        pts[1] = {0, r - h};
        pts[2] = {0, r - h};
        pts[3] = {0, r - 2 * h};
        break;
    case LABEL_45_ABOVE:
        pts[1] = {0, r - h};
        pts[2] = {third, r - h - third};
        pts[3] = {third, r - h - third - half};
        break;
    case LABEL_STACKED_ABOVE:
        pts[1] = {0, r - h * 3 / 2};
        pts[2] = {-half, r - h * 3 / 2};
        pts[3] = {-h, r - h * 3 / 2 - half};
        break;
    case LABEL_VERTICAL_ABOVE:
        pts[1] = {0, r - h};
        pts[2] = {0, r - h};
        pts[3] = {-third, r - h - third};
        break;
    default:
        break;
    }
    std::memcpy(leader, pts, sizeof pts);
}

// Finds for 1 to 4 lines the wrap width at which no label needs more lines than that; widths[k -
// 1] belongs to k lines. The widths are preset before any check, so the caller has defined values
// even after an error. A requested count from 1 to 4 limits the search to that many lines.
void Scale_LabelWidthsByLines(const SCALE_RCD* scale, PRINTPAINT* p, const TILE_REF* tile,
                              const DOCUMENT* doc, const TXSTY_RCD* labelStyle, int requestedLines,
                              int form, int widths[4]) {
    const uint16_t src = kSrcWidths;
    for (int i = 0; widths && i < 4; ++i)
        widths[i] = kNotComputed;
    if (scl::Stop(src)) return;
    if (!p || !tile || !doc || !widths) return scl::Fail(src, 0xD001);
    if (!scale) return scl::Fail(src, 0xD003);
    scl::Select(p, labelStyle);
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const std::vector<std::string> labels = Labels(scale, tile, doc, positions, form);
    if (scl::Stop(src)) return;
    scl::WRAPS scratch(1);
    int one = 0, word = 0;
    for (const std::string& l : labels) {
        // A text that cannot be measured gives -1, which loses against the starting 0.
        one = std::max(one, scl::LineLen(p, l.c_str()));
        word = std::max(word, WidestWord(p, l, &scratch[0]));
    }
    widths[0] = std::min(one, kMaxWidth);
    const int most = requestedLines >= 1 && requestedLines <= 4 ? requestedLines : 4;
    for (int lines = 2; lines <= most; ++lines) {
        // No narrower width can work: the longest label needs at least its share per line, and the
        // widest word must stay whole. With a longest label of 3000 and a widest word of 1700, the
        // search for two lines starts at 1700, not 1500.
        int width = std::max(one / lines, word);
        // Widening by the smallest overflow of a label that needs more lines
        // reaches the next width at which a word moves up a line.
        while (width < one) {
            // Stays -1 when every label fits, which ends the search; a failed wrap counts as not
            // fitting.
            int over = -1;
            for (const std::string& l : labels) {
                int o = 0;
                int rc = scl::Wrap(p, l.c_str(), &scratch[0], width, 0, &o);
                if (rc || scratch.Lines(0) > lines) over = over < 0 ? o : std::min(over, o);
            }
            if (over < 0) break;
            // Growing by at least 1 keeps the loop moving when a wrap reports no overflow.
            width += std::max(1, over);
        }
        widths[lines - 1] = std::min(std::max(width, 0), one);
    }
    scl::Stop(src);
}

// Wraps the listed labels at one width with a hanging indent of one line height. Returns 1 when no
// wrap failed and none has more than 4 lines. The totals are filled in for a poor fit too, and the
// wraps stay with the caller; after an error the totals stay 0.
int Scale_WrapLabelsAt(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, const TILE_REF* tile, int width,
                       scl::WRAPS& wraps, int* totalLines, int* oneLine, int* widest) {
    const uint16_t src = kSrcWrapAt;
    if (totalLines) *totalLines = 0;
    if (oneLine) *oneLine = 0;
    if (widest) *widest = 0;
    if (!scl::Begin(src, p, doc, tile, scale)) return 0;
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const std::vector<std::string> labels = Labels(scale, tile, doc, positions, 5);
    wraps.Resize(labels.size());
    bool fits = true, single = true;
    int total = 0, wide = 0;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (scl::Wrap(p, labels[i].c_str(), &wraps[i], width, h)) fits = false;
        int n = wraps.Lines(i);
        if (n > 4) fits = false;
        if (n > 1) single = false;
        total += n;
        // A label of several lines counts one line height more, for the indent of its continuation
        // lines.
        wide = std::max(wide, wraps.Widest(i) + (n > 1 ? h : 0));
    }
    if (scl::Stop(src)) return 0;
    if (totalLines) *totalLines = total;
    if (oneLine) *oneLine = single;
    if (widest) *widest = wide;
    return fits ? 1 : 0;
}

// Works in a fixed order: box metrics, label lines and wrap width, the wraps, step and width, then
// heights and rectangles. Each stage uses the results of the one before. The end-label option and
// a rejected box step are written early; the step, centre, labels block, width and height are
// stored only after the last error check, as painting reads them back.
void Scale_LayoutLabelsAbove(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                             const TXSTY_RCD* labelStyle, TILE_REF* tile, int* gridLabelHeight) {
    const uint16_t src = kSrcLayout;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box || !Above(scl::LabelStyle(tile->box))) return scl::Fail(src, 0xD011);
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const int style = scl::LabelStyle(tile->box);
    const int layout = Qst_AnsAreaLayout(tile);
    const bool grid = scl::IsGrid(tile);
    int requested = scl::RequestedLabelLines(tile->box);
    // The stored field can hold up to 7; values above 4 are treated as automatic.
    if (requested < 1 || requested > 4) requested = 0;

    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const int n = int(positions.size());
    if (scl::Stop(src)) return;
    const bool ends = HasEndLabels(scale, tile);
    if (ends) Tile_SetBoxOption2(tile, 1);
    const int form = LabelForm(scale, tile);
    const std::vector<std::string> labels = Labels(scale, tile, doc, positions, form);

    int W[4] = {kNotComputed, kNotComputed, kNotComputed, kNotComputed};
    if (style != LABEL_LISTED_ABOVE)
        Scale_LabelWidthsByLines(scale, p, tile, doc, labelStyle, requested, form, W);

    int setStep = Qst_AnsAreaBoxStep(tile);
    // A set step must be at least half a line, and the steps together at most 23040 twips: with 10
    // positions, 2304 is the largest. A step outside this is replaced by automatic in the tile
    // itself. Testing n first avoids a division by zero.
    if (setStep != scl::kAutoWidth && (setStep < h / 2 || (n > 0 && setStep > 23040 / n))) {
        Qst_AnsAreaSetBoxStep(tile, scl::kAutoWidth);
        setStep = scl::kAutoWidth;
    }
    const bool autoStep = setStep == scl::kAutoWidth;
    const int stackStep = autoStep ? 2 * h : setStep;

    int bh = 0, bw = 0, rowH = 0, minStep = 0, gap = 0;
    POINT leader[4];
    Scale_EntryBoxMetrics(scale, p, tile, doc, &bh, &bw, &rowH, &minStep, &gap, leader);
    if (scl::Stop(src)) return;

    // ---- Label lines G and the wrap width ----
    int G = 1, wrapWidth = 0, labelLines = 0;
    // End labels take entries 0 to 2 and the positions follow. Painting skips the same three
    // entries, so both sides must change together. Listed labels never have end labels, so
    // Scale_WrapLabelsAt may resize this set to the position count.
    scl::WRAPS wraps(size_t(n) + (ends ? 3 : 0));
    const size_t first = ends ? 3 : 0;
    int endMinStep = 0, tallestEnd = 0;
    auto w = [&](int lines) { return W[std::max(1, std::min(lines, 4)) - 1]; };
    switch (style) {
    case LABEL_HORIZONTAL_ABOVE:
        if (requested) {
            G = requested;
        } else {
            // Takes another line only while it makes the labels narrower: widths of 2000, 1100,
            // 800 and 800 stop at three lines.
            while (G < 4 && w(G + 1) < w(G))
                ++G;
        }
        // With no label text at all, not even a requested line is reserved.
        if (W[0] == 0) G = 0;
        break;
    case LABEL_45_ABOVE:
        // The automatic lines of 45-degree labels: every line more widens
        // each step by 1.414 line heights, so with two or more positions the
        // row grows by more than the labels' reach can shrink, and the
        // labels take one line. A single position takes the line count
        // (1 to 3) whose label reaches least high, trunc(0.707 x (W(G) +
        // G h)), the fewer lines on a tie.
        if (requested) {
            G = requested;
        } else if (n == 1) {
            int best = -1;
            for (int g = 1; g <= 3; ++g) {
                int reach = int(0.707 * (w(g) + g * h));
                if (best < 0 || reach < best) {
                    best = reach;
                    G = g;
                }
            }
        }
        break;
    case LABEL_STACKED_ABOVE:
        if (requested) {
            G = requested;
        } else {
            while (G < 3 && w(G) + (n - 1) * stackStep <= 2 * (G * h + h / 2))
                ++G;
        }
        break;
    case LABEL_VERTICAL_ABOVE:
        if (requested) {
            G = requested;
        } else {
            // Takes another line while the row of label stacks is still no wider than the labels
            // are long. With three positions and h = 240, two lines need 2 x 3 x 240 + 2 x 120 =
            // 1680, so they are used when the two-line width is at least 1680.
            while (G < 3 && (G + 1) * n * h + (n - 1) * (h / 2) <= w(G + 1))
                ++G;
        }
        break;
    default:
        break;
    }

    if (style == LABEL_LISTED_ABOVE) {
        const int entry = scl::SetEntryWidth(tile);
        int width = std::max({n * (autoStep ? bw : setStep), entry, 1});
        int total = 0, one = 0, widest = 0;
        // Widens by a tenth, at least 1, until no label needs more than four lines. The limit and
        // the error test end the loop when that is never reached.
        while (!Scale_WrapLabelsAt(scale, p, doc, labelStyle, tile, width, wraps, &total, &one,
                                   &widest) &&
               !ScErr_Pending() && width < kMaxWidth)
            width = std::min(kMaxWidth, width + std::max(1, width / 10));
        int bestWidth = width, bestLines = total;
        // Without a set entry width, up to three wider trials look for fewer lines, each a quarter
        // wider than the last: 4000, then 5000, 6250 and 7812.
        if (!one && !entry) {
            for (int i = 1; i <= 3 && !ScErr_Pending(); ++i) {
                width = std::min(kMaxWidth, width + width / 4);
                Scale_WrapLabelsAt(scale, p, doc, labelStyle, tile, width, wraps, &total, &one,
                                   &widest);
                // The first widening is taken for any saving, later ones only for a fifth fewer
                // lines: from a best of 10, a trial with 8 is taken but one with 9 is not.
                bool take = i == 1 ? total < bestLines : total * 10 <= bestLines * 8;
                if (take) {
                    bestWidth = width;
                    bestLines = total;
                }
                if (one) break;
            }
        }
        wrapWidth = bestWidth;
        labelLines = bestLines;
    } else {
        wrapWidth = G >= 1 ? w(G) : 0;
        labelLines = G;
    }
    if (scl::Stop(src)) return;

    // ---- The wraps: end labels first, then one per position ----
    if (ends) {
        const std::vector<std::string> texts = EndLabelTexts(scale);
        int widths[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const std::string& t = texts[size_t(i)];
            if (t.empty()) continue;
            const int ww = WidestWord(p, t, &wraps[size_t(i)]);
            // Starts at one line height and widens until the end label has at most three lines.
            // With h = 240 and a widest word of 700 the widths tried are 240, 940, 1060 and so on:
            // one jump past the word, then half-line steps.
            int width = h;
            while (width < kMaxWidth) {
                int rc = scl::Wrap(p, t.c_str(), &wraps[size_t(i)], width);
                if (!rc && wraps.Lines(size_t(i)) < 4) break;
                width += width <= ww ? std::max(1, ww) : std::max(1, h / 2);
            }
            widths[i] = wraps.Widest(size_t(i));
            tallestEnd = std::max(tallestEnd, wraps.Lines(size_t(i)));
        }
        labelLines = std::max(0, G - 1) + tallestEnd;
        // A middle label is centred, so both sides need room for the wider outer one. Widths of
        // 600, 400 and 800 with h = 240 need 400 + 2 x (800 + 240) = 2480, which over 5 positions
        // makes a step of at least 496. Without a middle label 600 + 800 + 240 = 1640 is enough.
        int total = !texts[1].empty() ? widths[1] + 2 * (std::max(widths[0], widths[2]) + h)
                                      : widths[0] + widths[2] + h;
        endMinStep = n > 0 ? total / n : 0;
    }
    const int hang = style == LABEL_LISTED_ABOVE ? h : 0;
    // Listed labels are wrapped again because the width trials left the wraps of the last trial,
    // not of the chosen one. With a wrap width of 0 the entries stay null and count as no lines
    // and no width.
    for (int i = 0; i < n; ++i) {
        if (wrapWidth > 0)
            scl::Wrap(p, labels[size_t(i)].c_str(), &wraps[first + size_t(i)], wrapWidth, hang);
    }
    if (scl::Stop(src)) return;
    auto wOf = [&](int i) { return wraps.Widest(first + size_t(i)); };
    auto linesOf = [&](int i) { return wraps.Lines(first + size_t(i)); };

    // ---- Step, width and first box centre ----
    const int F = bw / 2;
    const int E = scl::SetEntryWidth(tile);
    LAID L;
    switch (style) {
    case LABEL_HORIZONTAL_ABOVE: {
        const int boxStyle = grid ? Grid_TileBoxStyle(tile) : 0;
        const bool paged = scl::Paged(doc);
        // These grid cells get equal columns based on the widest label; otherwise the step depends
        // on pairs of neighbours.
        const bool special = grid && ((scl::Web(doc) && (paged || boxStyle == 2)) || boxStyle == 4);
        if (special) {
            int widest = 0;
            for (int i = 0; i < n; ++i)
                widest = std::max(widest, wOf(i));
            L.step = std::max(bw, widest) + (paged ? h / 2 : h);
        } else {
            L.step = minStep;
            // Labels are centred on their boxes, so two neighbours need half of each plus half a
            // line between them: widths of 600 and 1000 with h = 240 need a step of 920.
            for (int i = 1; i < n; ++i)
                L.step = std::max(L.step, (h + wOf(i - 1) + wOf(i)) / 2);
        }
        L.step = std::max(L.step, endMinStep);
        // A set step overrides the minimums above, including that of the end labels.
        if (!autoStep) L.step = setStep;
        // Paged web forms divide the row into equal cells with the box in the middle. With an
        // entry width of 5000, 4 positions and a step of 1000, the step becomes 1250 and the first
        // centre 625.
        if (paged && n > 0) {
            int row = std::max(L.step * n, E);
            L.step = row / n;
            L.centre = L.step / 2;
            L.outside = L.step;
        } else if (n > 0) {
            L.centre = std::max(wOf(0) / 2, F);
            L.outside = L.centre + std::max(F, wOf(n - 1) / 2);
        }
        break;
    }
    case LABEL_45_ABOVE:
        // Lines slanted by 45 degrees take 1.414 times their height along the row: one line with h
        // = 240 gives int(1.414 x 360) = 509.
        L.step = autoStep ? std::max(minStep, int(1.414 * (h / 2 + G * h))) : setStep;
        L.centre = F;
        // The last label leans out to the right of the last box, so its length and thickness, both
        // projected by 0.707, set the room needed there.
        if (n > 0) L.outside = int(0.707 * (wOf(n - 1) + linesOf(n - 1) * h) + leader[3].x + F);
        break;
    case LABEL_VERTICAL_ABOVE:
        L.step = autoStep ? std::max(minStep, labelLines * h + h / 2) : setStep;
        // The leader's end shifts a vertical label a third of a line to the left, so the first
        // centre leaves at least that much room.
        L.centre = std::max(F, h / 3);
        if (n > 0) L.outside = L.centre + std::max(F, linesOf(n - 1) * h - h / 3);
        break;
    case LABEL_STACKED_ABOVE:
        L.step = stackStep;
        // Stacked labels stand left of the boxes; the extra line height leaves room for the leader
        // to start beside the label.
        L.centre = wrapWidth + h;
        L.outside = L.centre + F;
        break;
    default: // listed
        L.step = autoStep ? minStep : setStep;
        L.centre = F;
        L.width = wrapWidth;
        break;
    }
    if (style != LABEL_LISTED_ABOVE) {
        L.width = L.outside + std::max(0, n - 1) * L.step;
        // An automatic step is stretched to fill a set entry width but never reduced. With a width
        // of 6000, 1000 outside and 6 positions, a step of 800 becomes 1000. The width is then set
        // to the entry width itself, so rounding in the division does not shorten the area.
        if (autoStep && E > 0 && n >= 2) {
            int fill = (E - L.outside) / (n - 1);
            if (fill > L.step) {
                L.step = fill;
                L.width = E;
            }
        }
    }
    // Room for the three buttons left of the bars: with h = 240 and no touch style, 360 + 3 x 360
    // = 1440. It is added after the stretching, so it comes on top of a set entry width.
    if (layout == ENTRY_BAR_GRAPH) {
        const int extra = rowH + 3 * bw + 2 * gap;
        L.width += extra;
        L.centre += extra;
    }

    // ---- Heights and boxes ----
    int extent = labelLines * h;
    // Horizontal and listed labels are painted without leaders, so they need no height for them,
    // although the metrics also give points for the horizontal style.
    const int reach = style == LABEL_HORIZONTAL_ABOVE || style == LABEL_LISTED_ABOVE
                          ? 0
                          : (leader[0].y - leader[3].y);
    // At 45 degrees, length and thickness both add height: a label 1000 wide with one line of 240
    // reaches int(0.707 x 1240) = 876.
    if (style == LABEL_45_ABOVE) {
        extent = 0;
        for (int i = 0; i < n; ++i)
            extent = std::max(extent, int(0.707 * (wOf(i) + linesOf(i) * h)));
    } else if (style == LABEL_VERTICAL_ABOVE) {
        extent = 0;
        for (int i = 0; i < n; ++i)
            extent = std::max(extent, wOf(i));
    } else if (style == LABEL_STACKED_ABOVE) {
        // Stacked labels lie one above the other, so their own line counts are summed instead of
        // taking the largest.
        extent = 0;
        for (int i = 0; i < n; ++i)
            extent += linesOf(i) * h;
    } else if (ends && layout == ENTRY_CHECKBOXES) {
        extent += h; // the step numbers below the end labels
    }
    const int labelPart = extent + reach;
    const int boxTop = grid ? 0 : labelPart;
    if (layout == ENTRY_BAR_GRAPH) {
        static const int kCodes[3] = {ANS_BOX_BAR3, ANS_BOX_BAR1, ANS_BOX_BAR2};
        for (int i = 0; i < 3; ++i) {
            int x = i * (bw + gap);
            Qst_SetAnsBoxRect(tile, kCodes[i], x, boxTop, x + bw, boxTop + bh);
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const scl::POS& q = positions[size_t(i)];
            // A label-only box gets no rectangle but keeps its place in the row, because i still
            // counts it.
            if (scl::IsLabelOnly(scale, q.code)) continue;
            int cx = L.centre + i * L.step;
            // The right edge is the left edge plus the width, not the centre plus F, so an odd
            // width loses nothing: 445 runs from -222 to +223.
            Qst_SetAnsBoxRect(tile, q.code, cx - F, boxTop, cx - F + bw, boxTop + bh);
        }
    }
    if (scl::Stop(src)) return;
    Qst_AnsAreaSetUsedBoxStep(tile, std::max(0, std::min(L.step, 32767)));
    Qst_AnsAreaSetFirstBoxCentre(tile, std::max(1, std::min(L.centre, 32767)));
    Tile_SetBoxScaleValC(tile, labelLines);
    // If the block cannot be allocated, null is stored, and painting then finds no wraps for the
    // labels.
    Qst_AnsAreaSetLabelBlock(tile, scl::MakeLabelBlock(wraps));
    Tile_SetAnsWidth(tile, std::max(0, std::min(L.width, 32767)));
    Tile_SetAnsHeight(tile, grid ? rowH : labelPart + rowH);
    if (grid && gridLabelHeight) *gridLabelHeight = labelPart;
    scl::Stop(src);
}

// Paints from what the layout stored in the tile: step, first centre, label lines and labels
// block. It therefore needs a layout made with the same label style and texts; a different font
// would no longer match the stored wraps. The leaders hang from the bottom passed in, the other
// labels from the top.
void Scale_PaintLabelsAbove(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                            const TXSTY_RCD* labelStyle, const TILE_REF* tile, int left, int top,
                            int right, int bottom) {
    const uint16_t src = kSrcPaint;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box) return scl::Fail(src, 0xD011);
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const int style = scl::LabelStyle(tile->box);
    const void* block = scl::LabelBlock(tile->box);
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const std::vector<std::string> labels =
        Labels(scale, tile, doc, positions, LabelForm(scale, tile));
    const int n = int(positions.size());
    const int step = Qst_AnsAreaUsedBoxStep(tile);
    const int centre = Qst_AnsAreaFirstBoxCentre(tile);
    const int lines = scl::LabelLines(tile->box);
    const bool ends = scl::EndLabels(tile->box) && Scale_Kind(scale) == SC_RATING;
    const int first = ends ? 3 : 0;
    POINT leader[4];
    int rowH = 0;
    Scale_EntryBoxMetrics(scale, p, tile, doc, nullptr, nullptr, &rowH, nullptr, nullptr, leader);
    if (scl::Stop(src)) return;
    // Without a label style the leaders are drawn in colour 0, while the text font falls back to
    // style 2.
    const COLORREF colour = labelStyle ? labelStyle->colour : 0;
    scl::UsePenTw(p, 10, colour);
    auto wrapOf = [&](int i) { return scl::LabelAt(block, first + i); };
    auto leaderOf = [&](int i, POINT* pts) {
        std::memcpy(pts, leader, sizeof leader);
        Scale_OffsetPoints(pts, 4, left + centre + i * step, bottom);
    };

    switch (style) {
    case LABEL_HORIZONTAL_ABOVE:
        if (ends) {
            std::vector<std::string> texts = EndLabelTexts(scale);
            const TEXTWRAP* w[3] = {scl::LabelAt(block, 0), scl::LabelAt(block, 1),
                                    scl::LabelAt(block, 2)};
            // Text and wrap are swapped together, since a wrap is valid only for its own text.
            if (scl::Ordering(tile->box) == BOX_ORDER_REVERSED) {
                std::swap(texts[0], texts[2]);
                std::swap(w[0], w[2]);
            }
            bool special = false;
            for (const scl::POS& q : positions)
                if (q.code == ANS_BOX_NA || q.code == ANS_BOX_NO_ANSWER) special = true;
            // If a not-applicable or no-answer position is present, one step is taken off so that
            // the end labels span the scale without it: 6000 with a step of 800 leaves 5200.
            const int width =
                (right - left) - scl::EndLabelNarrowing(tile->box) - (special ? step : 0);
            int tallest = 0;
            for (const TEXTWRAP* x : w)
                if (x) tallest = std::max(tallest, int(x->count));
            for (int i = 0; i < 3 && width > 0; ++i) {
                if (!w[i] || texts[size_t(i)].empty()) continue;
                // Shorter end labels start lower, so that the last lines of all three are level.
                POINT at{left, top + (tallest - w[i]->count) * h};
                p->TextOutA(texts[size_t(i)].c_str(), const_cast<TEXTWRAP*>(w[i]), at, width, i, 0,
                            0, 0);
            }
            if (Qst_AnsAreaLayout(tile) != ENTRY_CHECKBOXES) break;
            for (int i = 0; i < n && step > 0; ++i) {
                const TEXTWRAP* x = wrapOf(i);
                if (!x) continue;
                // The step labels use the extra line that the layout added below the end labels
                // for checkboxes.
                POINT at{left + centre + i * step - step / 2, top + lines * h};
                p->TextOutA(labels[size_t(i)].c_str(), const_cast<TEXTWRAP*>(x), at, step, 1, 0, 0,
                            0);
            }
            break;
        }
        for (int i = 0; i < n && step > 0; ++i) {
            const TEXTWRAP* x = wrapOf(i);
            if (!x) continue;
            // Labels with fewer lines start lower, so that each ends directly above the boxes:
            // with 3 lines reserved, a one-line label starts two lines down.
            POINT at{left + centre + i * step - step / 2, top + (lines - x->count) * h};
            p->TextOutA(labels[size_t(i)].c_str(), const_cast<TEXTWRAP*>(x), at, step, 1, 0, 0, 0);
        }
        break;
    case LABEL_45_ABOVE:
    case LABEL_VERTICAL_ABOVE: {
        const int angle = style == LABEL_45_ABOVE ? 450 : 900;
        for (int i = 0; i < n; ++i) {
            POINT pts[4];
            leaderOf(i, pts);
            // A slanted leader has a bend and takes three points, a vertical one two. It is drawn
            // even when the position has no label text.
            p->Polyline(pts, style == LABEL_45_ABOVE ? 3 : 2, 0);
            const TEXTWRAP* x = wrapOf(i);
            if (!x || !x->count) continue;
            // The 45-degree line box hangs down and right of its start:
            // starting 0.707 lines up and left puts its foot on the leader.
            POINT at = pts[3];
            if (angle == 450) {
                at.x -= int(0.707 * h);
                at.y -= int(0.707 * h);
            }
            p->SetAngle(angle);
            p->TextOutA(labels[size_t(i)].c_str(), const_cast<TEXTWRAP*>(x), at, kMaxWidth, 0, 0, 0,
                        0);
        }
        // The angle stays set in the painter, so it is put back before anything else is written.
        p->SetAngle(0);
        break;
    }
    case LABEL_STACKED_ABOVE: {
        // Label 0 lies lowest, each further one above the last, so that
        // every leader runs right to its box column and down without
        // crossing the others.
        POINT base[4];
        leaderOf(0, base);
        int y = base[3].y;
        for (int i = 0; i < n; ++i) {
            const TEXTWRAP* x = wrapOf(i);
            int count = x ? x->count : 0;
            // Moves up by the label's own height before drawing, so label 0 ends at the leader's
            // start height and the next one ends where label 0 begins.
            y -= count * h;
            if (!x || !count) continue;
            scl::OutWrapped(p, labels[size_t(i)].c_str(), x, POINT{left, y});
            int widest = 0;
            for (int k = 0; k < count; ++k)
                widest = std::max(widest, int(x->lines[k].width));
            POINT pts[4];
            leaderOf(i, pts);
            // Runs from half a line beyond the widest line, at the middle of the first line,
            // across to the box column and down to the top of the box row. Only point 0 of the
            // standard leader is used here.
            POINT line[3] = {{left + widest + h / 2, y + h / 2}, {pts[0].x, y + h / 2}, pts[0]};
            p->Polyline(line, 3, 0);
        }
        break;
    }
    case LABEL_LISTED_ABOVE: {
        int y = top;
        for (int i = 0; i < n; ++i) {
            const TEXTWRAP* x = wrapOf(i);
            if (!x || !x->count) continue;
            // The hanging indent must equal the one used in wrapping, one line height, or
            // continuation lines would run past the width they were wrapped for. Empty labels take
            // no line.
            p->TextOutA(labels[size_t(i)].c_str(), const_cast<TEXTWRAP*>(x), POINT{left, y},
                        std::max(1, right - left), 0, h, -h, 0);
            y += x->count * h;
        }
        break;
    }
    default:
        break;
    }
    scl::Stop(src);
}
