// Scale layout: the entry, box rows, lists, written entries and the box
// metrics.
#include "render/scale_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "project/doc.h"
#include "project/projchange.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "render/scale_columns.h"
#include "render/scale_int.h"
#include "render/scale_labels.h"
#include "tiles/tile_access.h"

namespace {

enum : uint16_t {
    kSrcEntry = 0x04C1,
    kSrcBoxes = 0x04C2,
    kSrcRow = 0x04C3,
    kSrcWritten = 0x04C4,
    kSrcList = 0x04C5,
    kSrcFillLabels = 0x04C9,
    kSrcUndefined = 0x64C0,
};

// Written scales: the sub-kind (flag bits 7-10) and the smart filter (bits
// 11-14).
constexpr uint32_t kSubKind = 0x780;
constexpr uint32_t kLongUnique = 0x180;
constexpr uint32_t kShortMulti = 0x100;
constexpr uint32_t kSmartFilter = 0x7800;

int gDigitWidth = 0;

// x * num / den rounded half up, for positive lengths.
int Round(int x, int num, int den) {
    return (x * num * 2 + den) / (den * 2);
}
int Clamp16(int v) {
    return std::max(0, std::min(v, 32767));
}

bool HasPattern(const SCALE_RCD* s) {
    return s && s->pattern && s->pattern[0];
}

// A written scale of long unique answers without smart filter or pattern:
// the one whose automatic entry lines are 3.
bool LongUniqueText(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & kSubKind) == kLongUnique &&
           !(s->flags & kSmartFilter) && !HasPattern(s);
}

void SetSize(TILE_REF* t, int w, int h) {
    Tile_SetAnsWidth(t, Clamp16(w));
    Tile_SetAnsHeight(t, h < 0 ? 0 : h);
}

// Positions are built when a box layout is laid out before anything built
// them: a new tile keeps all three special places at 0.
void EnsurePositions(TILE_REF* t, const SCALE_RCD* s, const DOCUMENT* d) {
    const BOX_LAYOUT* b = t->box;
    if (b && !b->naPlace && !b->otherPlace && !b->noAnsPlace && scl::PosCount(b) == 0)
        Qst_BuildBoxPositions(t, s, t->box, d);
}

} // namespace

int Scale_DigitWidth() {
    return gDigitWidth;
}
void Scale_ResetDigitWidth() {
    gDigitWidth = 0;
}

int Scale_BoxSize(PRINTPAINT* p, const DOCUMENT* doc, int* height, int* width) {
    const int h = p ? p->lineHeight : 0;
    int bh, bw;
    switch (scl::CheckboxStyle(doc)) {
    case 2:
        bh = Round(h, 8, 10);
        bw = bh * 2 / 3;
        break;
    case 3:
        bh = h;
        bw = p ? std::max(0, scl::LineLen(p, "88E")) : 0;
        break;
    case 4:
        bh = bw = Round(h, 8, 10);
        break;
    case 5:
        bh = bw = Round(h, 85, 100);
        break;
    case 6:
        bh = bw = scl::ButtonSize(doc);
        break;
    default:
        bh = bw = Round(h, 75, 100);
        break;
    }
    if (height) *height = bh;
    if (width) *width = bw;
    return bw;
}

void Scale_BoxCellMetrics(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, int* cell,
                          int* gap, int* extra) {
    const int h = p ? p->lineHeight : 0;
    int c = h * 13 / 10, g = h, e = 0;
    switch (scl::CheckboxStyle(doc)) {
    case 1: {
        int n = Scale_GetAnsPosCount(scale);
        int d = n < 10 ? 2 : n < 100 ? 3 : 4;
        c += d * gDigitWidth;
        break;
    }
    case 2:
        c += 16;
        e = 70;
        break;
    case 3:
        c = p ? std::max(0, scl::LineLen(p, "88E  ")) : 0;
        break;
    case 4:
        c = h * 16 / 10;
        g = h + h / 2;
        e = 70;
        break;
    case 6:
        g = scl::ButtonGap(doc);
        c = std::max(g / 2, h / 4) + scl::ButtonSize(doc);
        e = g;
        break;
    default:
        break;
    }
    if (cell) *cell = c;
    if (gap) *gap = g;
    if (extra) *extra = e;
}

int Scale_RatingNumberWidth(const SCALE_RCD* scale, PRINTPAINT* p) {
    if (!p || !scale) return 0;
    int k = Scale_Kind(scale);
    if (k == SC_CHECKBOX || k == SC_RANK) return std::max(0, scl::LineLen(p, "WW"));
    const char* lo = scale->rateMin <= -10 ? "-88" : scale->rateMin < 0 ? "-8" : "8";
    const char* hi = scale->rateMax >= 10    ? "88"
                     : scale->rateMax <= -10 ? "-88"
                     : scale->rateMax < 0    ? "-8"
                                             : "8";
    return std::max({0, scl::LineLen(p, lo), scl::LineLen(p, hi)});
}

void Scale_LayoutAnsArea(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                         int availWidth, int* areaOfs, int* areaGap, int* gridOfs) {
    const uint16_t src = kSrcEntry;
    if (scl::Stop(src)) return;
    const bool grid = scl::IsGrid(tile);
    if (!p || !doc || !tile || (grid && !gridOfs) || (!grid && (!areaOfs || !areaGap)))
        return scl::Fail(src, 0xD001);
    if (!(tile->kindWord & TILE_REF_VALID)) return scl::Fail(src, 0xD005);
    if (!Tile_GetUpdFlags(tile)) return;
    const TXSTY_RCD* ls = scl::LabelStyleOf(tile);
    scl::Select(p, ls);
    if (scl::Stop(src)) return;
    const int h = p->lineHeight;
    const int layout = Qst_AnsAreaLayout(tile);
    const bool right = scl::RightOfText(tile);
    if (gridOfs) *gridOfs = 0;
    if (areaOfs && areaGap) {
        if (layout == ENTRY_LINE_TO_MARGIN) {
            *areaOfs = *areaGap = 0;
        } else {
            *areaGap = right ? scl::RightGap(doc) : 0;
            *areaOfs = right ? 0 : h / 2;
        }
    }
    Qst_AnsAreaPrepareRects(tile, scale, doc);
    if (scl::Stop(src)) return;
    if (!scale) {
        Scale_LayoutUndefined(p, tile, doc, ls);
    } else if (tile->box) {
        if (!grid) Qst_AnsAreaSetEntryWidth(tile, scl::kAutoWidth);
        Scale_LayoutBoxes(scale, p, tile, doc, ls, availWidth, areaOfs, gridOfs);
    } else {
        Scale_LayoutEntry(scale, p, tile, doc, ls, availWidth);
    }
    if (scl::Stop(src)) return;
    if (!grid) {
        RECT r{0, 0, scl::AnsWidth(tile), int32_t(scl::AnsHeight(tile))};
        Qst_AnsAreaSetRect(tile, &r);
    }
    scl::Stop(src);
}

void Scale_LayoutUndefined(PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                           const TXSTY_RCD* labelStyle) {
    const uint16_t src = kSrcUndefined;
    if (!scl::Begin(src, p, doc, tile, nullptr, false)) return;
    scl::Select(p, labelStyle);
    int w = scl::LineLen(p, "[Scale Undefined]");
    SetSize(tile, w < 0 ? 32767 : w, p->lineHeight);
    scl::Stop(src);
}

void Scale_LayoutBoxes(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, int availWidth, int* areaOfs, int* gridOfs) {
    const uint16_t src = kSrcBoxes;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box) return scl::Fail(src, 0xD011);
    int entry = Qst_AnsAreaEntryWidth(tile);
    if (entry == scl::kAutoWidth) entry = availWidth;
    if (scl::CheckboxStyle(doc) == 1 && !gDigitWidth) {
        scl::Select(p, Scale_GetTextStyle(1));
        gDigitWidth = std::max(0, scl::LineLen(p, "8"));
    }
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const bool right = scl::RightOfText(tile);
    EnsurePositions(tile, scale, doc);
    Tile_SetScaleLayoutBit(tile, 0);
    Tile_SetBoxScaleValE(tile, 0);
    Tile_SetBoxScaleValA(tile, 0);
    if (right) Tile_SetBoxColumns(tile, 0);
    Tile_SetBoxOption2(tile, 0);
    Qst_AnsAreaSetUsedBoxStep(tile, 0);
    Tile_SetBoxScaleValD(tile, 0);
    SetSize(tile, 0, 0);
    if (scl::Stop(src)) return;

    const int layout = Qst_AnsAreaLayout(tile);
    const int style = scl::LabelStyle(tile->box);
    const bool above = style >= LABEL_HORIZONTAL_ABOVE && style <= LABEL_LISTED_ABOVE;
    bool row = false;
    int32_t rowWidth = 0;
    if (above) {
        Scale_LayoutLabelsAbove(scale, p, doc, labelStyle, tile, gridOfs);
    } else if (style == LABEL_RIGHT_OF_BOXES) {
        bool fits = layout == ENTRY_NUMBERED_RULER || layout == ENTRY_RULER ||
                    layout == ENTRY_CIRCLE || layout == ENTRY_BUTTONS ||
                    (layout == ENTRY_CHECKBOXES && scl::RequestedColumns(tile->box) == 0);
        bool other = Scale_Kind(scale) == SC_CHECKBOX && Scale_HasOther(scale);
        row = fits && !other && !Qst_AnsAreaHasBreaks(tile, scale);
        if (row) {
            Scale_LayoutRow(scale, p, doc, labelStyle, tile);
            rowWidth = scl::RowWidth(tile->box);
        }
    }
    if (scl::Stop(src)) return;
    switch (layout) {
    case ENTRY_CIRCLE:
    case ENTRY_CHECKBOXES:
        if (above) break;
        if (!row || (layout == ENTRY_CHECKBOXES && rowWidth > entry)) {
            Tile_SetAnsWidth(tile, Clamp16(entry));
            Tile_SetBoxScaleValE(tile, 0);
            Scale_LayoutColumns(scale, p, doc, labelStyle, tile);
        } else {
            SetSize(tile, rowWidth, std::max<int32_t>(h, scl::AnsHeight(tile)));
        }
        break;
    case ENTRY_NUMBERED_RULER:
    case ENTRY_RULER:
        if (above) break;
        {
            int set = scl::SetEntryWidth(tile);
            SetSize(tile, set ? std::max<int32_t>(rowWidth, set) : rowWidth, h);
        }
        break;
    case ENTRY_LIST:
    case ENTRY_PULLDOWN:
        Scale_LayoutList(scale, p, doc, tile, availWidth);
        break;
    default:
        break;
    }
    if (scl::Stop(src)) return;
    if (areaOfs && right && style == LABEL_STACKED_ABOVE)
        *areaOfs = std::max(Qst_AnsAreaUsedBoxStep(tile), 720) - Qst_AnsAreaFirstBoxCentre(tile);
    scl::Stop(src);
}

namespace {

// The rating row: each step a box of width s, the end labels at both ends
// and the n/a box after the right label.
void RatingRow(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, TILE_REF* tile,
               const std::vector<scl::POS>& positions) {
    const int h = p->lineHeight;
    const int layout = Qst_AnsAreaLayout(tile);
    const bool ruler = layout == ENTRY_NUMBERED_RULER || layout == ENTRY_RULER;
    const bool numbered = layout == ENTRY_NUMBERED_RULER;
    std::vector<scl::POS> steps;
    const scl::POS* na = nullptr;
    for (const scl::POS& q : positions) {
        if (q.code == ANS_BOX_NA)
            na = &q;
        else if (q.code > 0)
            steps.push_back(q);
    }
    const int n = int(steps.size());
    if (n == 0) return;
    const int s = ruler ? h / 4 : Scale_RatingNumberWidth(scale, p);
    int gap = ruler ? 2 * h : h / 2;
    const int setStep = Qst_AnsAreaBoxStep(tile);
    if (setStep != scl::kAutoWidth) gap = std::max(0, setStep - s);
    // The numbers of a numbered ruler are those of the end steps, which
    // are the rating minimum and maximum in scale order.
    int v0 = 0, v1 = 0;
    std::string left = scl::PosLabel(tile, steps.front().pos, scale, doc, 4, &v0);
    std::string right = scl::PosLabel(tile, steps.back().pos, scale, doc, 4, &v1);
    if (numbered) {
        left += " " + std::to_string(v0);
        right = std::to_string(v1) + " " + right;
    }
    bool bad = false;
    auto measure = [&](const std::string& t) {
        int w = scl::LineLen(p, t.c_str());
        if (w < 0) bad = true;
        return t.empty() ? 0 : std::max(0, w) + h / 2;
    };
    int lw = measure(left), rw = measure(right);
    int naw = 0;
    if (na) {
        naw = scl::LineLen(p, scl::PosLabel(tile, na->pos, scale, doc, 4).c_str());
        if (naw < 0) bad = true;
        naw = std::max(0, naw);
    }
    const int firstOfs = Qst_AnsAreaFirstBoxOfs(tile);
    if (firstOfs != scl::kAutoWidth) {
        if (scl::RightOfText(tile))
            rw = std::max(rw, firstOfs);
        else
            lw = std::max(lw, firstOfs);
    }
    auto total = [&]() {
        int64_t r = int64_t(n) * s + rw + int64_t(gap) * (n - 1) + lw + (na ? naw + h : 0);
        return bad ? scl::kRowCap : int(std::min<int64_t>(r, scl::kRowCap));
    };
    int row = total();
    const int set = scl::SetEntryWidth(tile);
    if (set > row && n >= 2 && !bad) {
        gap += (set - row) / (n - 1);
        row = total();
    }
    Qst_AnsAreaSetUsedBoxStep(tile, Clamp16(gap + s));
    Tile_SetBoxScaleValE(tile, row);
    int x = lw;
    for (const scl::POS& q : steps) {
        Qst_SetAnsBoxRect(tile, q.code, x, 0, x + s, h);
        x += gap + s;
    }
    if (na) Qst_SetAnsBoxRect(tile, ANS_BOX_NA, row - naw, 0, row, h);
}

} // namespace

void Scale_LayoutRow(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc,
                     const TXSTY_RCD* labelStyle, TILE_REF* tile) {
    const uint16_t src = kSrcRow;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    if (!tile->box) return scl::Fail(src, 0xD011);
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const int layout = Qst_AnsAreaLayout(tile);
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    if (scl::Stop(src)) return;
    if (Scale_Kind(scale) == SC_RATING &&
        (layout == ENTRY_CIRCLE || layout == ENTRY_NUMBERED_RULER || layout == ENTRY_RULER)) {
        RatingRow(scale, p, doc, tile, positions);
        scl::Stop(src);
        return;
    }
    const bool circle = layout == ENTRY_CIRCLE;
    int cell = 0, gap = 0, extra = 0, bh = 0, bw = 0;
    Scale_BoxCellMetrics(scale, p, doc, &cell, &gap, &extra);
    Scale_BoxSize(p, doc, &bh, &bw);
    struct PLACED {
        int code, x, w;
        bool box;
    };
    std::vector<PLACED> placed;
    bool bad = false;
    int64_t x = -gap;
    for (const scl::POS& q : positions) {
        int lw = scl::LineLen(p, scl::PosLabel(tile, q.pos, scale, doc, 1).c_str());
        if (lw < 0) {
            bad = true;
            lw = 0;
        }
        const int start = int(std::min<int64_t>(x + gap, scl::kRowCap));
        if (circle) {
            placed.push_back({q.code, start, lw, true});
            x = start + lw;
        } else if (scl::IsLabelOnly(scale, q.code)) {
            placed.push_back({q.code, start, 0, false});
            x = start + lw;
        } else {
            placed.push_back({q.code, start, bw, true});
            x = start + cell + lw;
        }
    }
    int row = bad ? scl::kRowCap : int(std::min<int64_t>(std::max<int64_t>(x, 0), scl::kRowCap));
    const int set = scl::SetEntryWidth(tile);
    const int n = int(placed.size());
    int spread = 0;
    if (set > row && n >= 2 && !bad) {
        spread = (set - row) / (n - 1);
        row += spread * (n - 1);
    }
    int rowHeight = h;
    if (!circle) {
        int boxRowHeight = 0, ignored = 0;
        Scale_EntryBoxMetrics(scale, p, tile, doc, &ignored, &ignored, &boxRowHeight, &ignored,
                              &ignored, nullptr);
        rowHeight = std::max(h, boxRowHeight);
    }
    for (int i = 0; i < n; ++i) {
        const PLACED& q = placed[size_t(i)];
        int px = q.x + i * spread;
        int height = circle ? h : (q.box ? bh : 0);
        Qst_SetAnsBoxRect(tile, q.code, px, 0, px + q.w, height);
    }
    Tile_SetBoxScaleValE(tile, row);
    Tile_SetAnsHeight(tile, rowHeight);
    scl::Stop(src);
}

int Scale_LayoutList(const SCALE_RCD* scale, PRINTPAINT* p, const DOCUMENT* doc, TILE_REF* tile,
                     int availWidth) {
    const uint16_t src = kSrcList;
    if (!scl::Begin(src, p, doc, tile, scale)) return 0;
    const TXSTY_RCD* labelStyle = scl::LabelStyleOf(tile);
    scl::Select(p, Scale_GetTextStyle(0));
    const int lh = p->lineHeight;
    const std::vector<scl::POS> positions = scl::Positions(tile, scale);
    const bool pull = Qst_AnsAreaLayout(tile) == ENTRY_PULLDOWN;
    int lines = scl::EntryLines(tile->ans);
    if (!lines) lines = std::min(int(positions.size()), 12) + 1;
    const int listH = pull ? 360 : lines * lh;
    int widest = 0;
    bool bad = false;
    std::string pending;
    auto measure = [&](const std::string& t) {
        int w = scl::LineLen(p, t.c_str());
        if (w < 0)
            bad = true;
        else
            widest = std::max(widest, w);
    };
    for (const scl::POS& q : positions) {
        std::string label = scl::PosLabel(tile, q.pos, scale, doc, 1);
        if (scl::IsLabelOnly(scale, q.code)) {
            pending += label + ": ";
            continue;
        }
        measure(pending + label);
        pending.clear();
    }
    if (!pending.empty()) measure(pending);
    int width = bad ? 32767 : widest + 360;
    if (!scl::RightOfText(tile)) width = std::max(width, availWidth);
    const int box = bad ? 32767 : std::min(widest + 360, 32767);
    Qst_SetAnsBoxRect(tile, 1, 0, 0, box, listH);
    int height = listH;
    if (Scale_Kind(scale) == SC_CHECKBOX && Scale_HasOther(scale)) {
        const int ebh = scl::BoxHeight(doc);
        Qst_SetAnsBoxRect(tile, ANS_BOX_EXTRA, 0, listH + lh, availWidth, listH + lh + ebh);
        height += ebh + lh;
    }
    SetSize(tile, width, height);
    scl::Select(p, labelStyle);
    scl::Stop(src);
    return bad ? 32767 : widest;
}

void Scale_LayoutEntry(const SCALE_RCD* scale, PRINTPAINT* p, TILE_REF* tile, const DOCUMENT* doc,
                       const TXSTY_RCD* labelStyle, int availWidth) {
    const uint16_t src = kSrcWritten;
    if (!scl::Begin(src, p, doc, tile, scale)) return;
    scl::Select(p, labelStyle);
    const int h = p->lineHeight;
    const bool grid = scl::IsGrid(tile);
    const bool right = scl::RightOfText(tile) && !grid;
    const int set = scl::SetEntryWidth(tile);
    const int wide = set ? set : availWidth;
    int layout = Qst_AnsAreaLayout(tile);
    int lines = scl::EntryLines(tile->ans);
    const bool written = Scale_Kind(scale) == SC_WRITTEN;
    int w = 0, ht = 0;
    if (layout == ENTRY_NO_VISIBLE && scl::Kiosk(doc)) {
        SetSize(tile, 0, 0);
        scl::Stop(src);
        return;
    }
    switch (layout) {
    case ENTRY_LINE_TO_MARGIN:
        if (!lines) {
            lines = LongUniqueText(scale) ? 3 : 1;
            Tile_SetEntryLines(tile, lines);
        }
        if (grid)
            w = set ? std::max(set, 400) : 2880;
        else
            w = right ? 400 : std::max(wide, 400);
        ht = scl::LineSpacing(doc) * (written && !right ? lines : 1);
        if (!right) Qst_SetAnsBoxRect(tile, 1, 0, 0, w, ht);
        break;
    case ENTRY_SHORT_LINE:
        ht = scl::LineSpacing(doc);
        w = set ? set : 1080;
        Qst_SetAnsBoxRect(tile, 1, 0, 0, w, ht);
        break;
    case ENTRY_NO_VISIBLE:
    case ENTRY_WRITE_IN: {
        if (right) {
            lines = 1;
        } else {
            if (!lines) lines = LongUniqueText(scale) ? 3 : 1;
            if (lines > 1 && scl::Web(doc) && !LongUniqueText(scale)) lines = 1;
        }
        Tile_SetEntryLines(tile, lines);
        if (!scl::Web(doc) || scl::Paged(doc)) {
            w = !set && lines == 1 ? 1440 : std::max(wide, 360);
        } else {
            int chars = grid && !set ? 18 : right ? 1 : std::max(1, (wide + 60) / 120);
            w = chars * 120 + 20;
        }
        ht = scl::BoxHeight(doc) * (lines > 1 ? lines : 1);
        Qst_SetAnsBoxRect(tile, 1, 0, 0, w, ht);
        break;
    }
    case ENTRY_BUBBLES: {
        const std::vector<scl::PATT_ELEMENT> els = scl::PatternElements(scale);
        const int rows = scl::BubbleRows(els, nullptr, nullptr);
        int bh = 0, bw = 0;
        Scale_BoxSize(p, doc, &bh, &bw);
        const int rp = bh * 5 / 3, cp = bw * 5 / 3;
        ht = (rows + 1) * rp;
        if (rows && !els.empty()) {
            const int eight = std::max(0, scl::LineLen(p, "8"));
            w = int(els.size()) * cp + h + 2 * eight;
            int x = eight + (cp - bw) / 2 + h / 2, k = 0;
            for (const scl::PATT_ELEMENT& e : els) {
                if (e.placeholder) Qst_SetAnsBoxRect(tile, ++k, x, rp, x + bw, ht);
                x += cp;
            }
        } else {
            w = std::max(0, scl::LineLen(p, " Pattern? "));
        }
        break;
    }
    case ENTRY_PATTERN_BOX:
    case ENTRY_TICK_BOX: {
        if (scl::Web(doc)) return scl::Fail(src, 0xD011);
        if ((written && (scale->flags & kSubKind) == kShortMulti) || !HasPattern(scale)) {
            if (layout == ENTRY_PATTERN_BOX) Qst_AnsAreaSetLayout(tile, ENTRY_TICK_BOX);
            layout = ENTRY_TICK_BOX;
        }
        const int cell = scl::CellPitch(doc);
        ht = scl::BoxHeight(doc);
        int cells = 0;
        if (layout == ENTRY_PATTERN_BOX) {
            int k = 0;
            for (const scl::PATT_ELEMENT& e : scl::PatternElements(scale)) {
                if (e.placeholder)
                    Qst_SetAnsBoxRect(tile, ++k, cells * cell, 0, (cells + 1) * cell, ht);
                ++cells;
            }
        } else if (cell > 0) {
            cells = Qst_TickCellCount(tile, right ? cell - 1 : wide, doc);
            for (int i = 0; i < cells; ++i)
                Qst_SetAnsBoxRect(tile, i + 1, i * cell, 0, (i + 1) * cell, ht);
        }
        w = cells * cell + 20;
        break;
    }
    case ENTRY_BAR_CODE: {
        const bool font = Scale_SetBarcodeStyle() > 0;
        std::string holders;
        for (const scl::PATT_ELEMENT& e : scl::PatternElements(scale))
            if (e.placeholder) holders += e.placeholder;
        if (font && !holders.empty()) {
            scl::Select(p, Scale_GetTextStyle(2));
            const int bw = std::max(0, scl::LineLen(p, ("*" + holders + "*").c_str()));
            const int bl = p->lineHeight;
            scl::Select(p, labelStyle);
            Qst_SetAnsBoxRect(tile, 1, 720, 80, 720 + bw, bl + 80);
            w = std::max(bw + 1440, scl::LineLen(p, holders.c_str()));
            ht = bl + 80 + h;
        } else {
            w = std::max(0, scl::LineLen(p, font ? "Barcode Pattern?" : "3/9 Barcode Font?"));
            ht = h;
            // Without the font the placeholders follow on a second line.
            if (!font && !holders.empty()) {
                w = std::max(w, scl::LineLen(p, holders.c_str()));
                ht += h;
            }
        }
        break;
    }
    default:
        return scl::Fail(src, 0xD011);
    }
    if (scl::Stop(src)) return;
    SetSize(tile, w, ht);
    scl::Stop(src);
}

void Scale_FillLangLabels(SCALE_LIST* list, int n, int targetSlot, int sourceSlot) {
    const uint16_t src = kSrcFillLabels;
    if (scl::Stop(src)) return;
    SCALE_RCD* s = list && n >= 1 && n <= list->count ? Scale_GetRecord(list, n) : nullptr;
    if (!s) return scl::Fail(src, 0xD001);
    LANG_LABEL_SET* sets[3] = {s->boxes ? s->boxes->labels : nullptr, s->endLabels, s->rankLabels};
    for (LANG_LABEL_SET* set : sets) {
        if (!set) continue;
        Lang_FillUnsetLabels(set, targetSlot, sourceSlot);
        if (scl::Stop(src)) return;
        Proj_NotifyItemChanged(8, n);
        if (scl::Stop(src)) return;
    }
}
