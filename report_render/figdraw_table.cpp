// Table figures: the row walk and the layout pass (measuring the labels and
// values, the label column, wrapped labels, the column split and the pieces
// over pages and page columns).
#include "report_render/figdraw_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "appstate/intl.h"
#include "platform/base/codec.h"
#include "project/doc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figdraw_note.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/rptlbl.h"
#include "report/tally_item.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcLayout = 0x62E1;
constexpr uint16_t kSrcRowsBegin = 0x62E7;
constexpr uint16_t kSrcNextRow = 0x62EA;
constexpr uint16_t kSrcMeasureCols = 0x62EB;
constexpr uint16_t kSrcMeasureRows = 0x62EC;
constexpr uint16_t kSrcStatWidth = 0x6D76;

// Width above which the label column is cut back and its labels wrap, used when the tile sets no
// limit of its own.
constexpr int kLabelLimit = 2880;
constexpr int kPieceGap = 250;

uint16_t Get16(const uint8_t* at) {
    return pbase::LoadU16(at);
}
void Put16(uint8_t* at, int v) {
    pbase::StoreU16(at, uint16_t(v));
}

bool StatCols(const TBL_ROW_CTX* c) {
    return c->flags & TBLROW_STAT_COLS;
}

} // namespace

// A piece is stored as eight 16-bit words. The first packs the column count in its low byte and
// newColumn in bit 8; the others are read back as signed numbers.
void TblPiece_Load(const uint8_t* at, TBL_PIECE* p) {
    const uint16_t w0 = Get16(at);
    p->cols = w0 & 0xFF;
    p->newColumn = (w0 >> 8) & 1;
    p->firstStep = int16_t(Get16(at + 2));
    p->headerHeight = int16_t(Get16(at + 4));
    p->bodyHeight = int16_t(Get16(at + 6));
    p->rowCount = int16_t(Get16(at + 8));
    p->labelIndex = int16_t(Get16(at + 10));
    p->firstRow = int16_t(Get16(at + 12));
    p->firstCol = int16_t(Get16(at + 14));
}

// Must mirror TblPiece_Load. Three columns with newColumn set give 0x103 in the first word; a
// column count above 255 or a field beyond 16 bits would lose its upper bits.
void TblPiece_Store(uint8_t* at, const TBL_PIECE& p) {
    Put16(at, (p.cols & 0xFF) | (p.newColumn ? 0x100 : 0));
    Put16(at + 2, p.firstStep);
    Put16(at + 4, p.headerHeight);
    Put16(at + 6, p.bodyHeight);
    Put16(at + 8, p.rowCount);
    Put16(at + 10, p.labelIndex);
    Put16(at + 12, p.firstRow);
    Put16(at + 14, p.firstCol);
}

// Finds the k-th set bit, counted from 1 at the low end, by clearing the lowest bit each round.
// With bits 0x14 and k = 2 the first round drops 0x04 and the second yields 0x10. When k exceeds
// the number of statistics, out stays empty.
void TblStat_Label(const FIG_ITEM* item, int k, char* out) {
    out[0] = 0;
    int n = 0;
    for (uint32_t w = item->stat.stats & ~uint32_t(TS_FREQ_DISPLAY); w; w &= w - 1)
        if (++n == k) {
            RptLbl_GetStatText(RptLbl_ProjectSet(), w & (~w + 1), item->stat.boxes, out, 0,
                               nullptr);
            return;
        }
}

// ---- The row walk ----

int FigDraw_TableRowsBegin(TBL_ROW_CTX* ctx, FIGURE* fig, PRINTPAINT* painter, FIG_CALC* calc,
                           TILE_REF* tile, int measuring) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRowsBegin)) return TopErr(u);
    if (!ctx) return Fail(u, kSrcRowsBegin, 0xD003);
    // Cleared ahead of the remaining checks, so that after one of them fails `open` is false and
    // FigDraw_TableRowsEnd leaves the iterator alone.
    std::memset(static_cast<void*>(ctx), 0, sizeof *ctx);
    if (!fig) return Fail(u, kSrcRowsBegin, 0xD003);
    if (!calc) return Fail(u, kSrcRowsBegin, 0xD001);
    if (!tile || !(tile->kindWord & TILE_REF_VALID)) return Fail(u, kSrcRowsBegin, 0xD005);
    ctx->tile = tile;
    ctx->fig = fig;
    ctx->painter = painter;
    ctx->calc = calc;
    // Without a painter no style can be selected, and a fixed line height of 240 stands in, which
    // makes the gaps 80.
    ctx->h = painter ? FigCols_SelectStyle(painter, tile) : 240;
    ctx->gapRow = ctx->gapRule = ctx->h / 3;
    if (Fig_GetOptBits3(tile) == 0) ctx->flags |= TBLROW_GREY;
    if (Fig_GetK7Bit1(tile)) ctx->flags |= TBLROW_STAT_COLS;
    if (Fig_GetK7Bit2(tile)) ctx->flags |= TBLROW_PCT_BELOW;
    if (Fig_GetRowWraps(tile)) ctx->flags |= TBLROW_WRAPS;
    ctx->colWidth = Fig_GetValDispValue(tile);
    // The measuring pass walks the rows before MeasureCols has stored this count, hence the floor
    // of 1.
    ctx->valueLines = std::max(1, Fig_GetTblRowsVal3(tile));
    if (Pending(u)) return Leave(u, kSrcRowsBegin);
    (void)measuring;
    // The rows stand on the calculation's current column: the caller has
    // moved it to one.
    const int r = FigIter_Begin(&ctx->rows, fig, tile, painter, calc, StatCols(ctx) ? 3 : 1);
    // Set even when FigIter_Begin reports a problem, so that FigDraw_TableRowsEnd still ends the
    // iterator.
    ctx->open = true;
    return r;
}

void FigDraw_TableRowsEnd(TBL_ROW_CTX* ctx) {
    if (ctx && ctx->open) FigIter_End(&ctx->rows);
    if (ctx) ctx->open = false;
}

// Stands just before the wanted row, so the next FigDraw_TableNextRow delivers it: for row 5 the
// iterator goes to 4. Clearing labelCount keeps that call from moving wrapCursor past wrapIndex,
// which must be the index of the row's first label, as a piece's labelIndex is.
int FigDraw_TableRowsSeek(TBL_ROW_CTX* ctx, int row, int wrapIndex) {
    if (int r = FigIter_Seek(&ctx->rows, std::max(0, row - 1))) return r;
    ctx->row = std::max(0, row - 1);
    ctx->wrapCursor = wrapIndex;
    ctx->labelCount = 0;
    return 0;
}

bool FigDraw_TableRowEndsBlock(const TBL_ROW_CTX* ctx) {
    // Without the grey style, K7Bit3 turns block ends off altogether. Otherwise a block ends with
    // the last step in the Columns layout and with the item in the normal one.
    if (!(ctx->flags & TBLROW_GREY) && Fig_GetK7Bit3(ctx->tile)) return false;
    if (StatCols(ctx)) return ctx->rows.step >= ctx->rows.lastStep;
    return FigIter_RowEndsItem(&ctx->rows);
}

// The wraps lie in one flat array in row and label order. If the first row has two labels, the
// second row's first label is at index 2, which is where wrapCursor then stands.
const TEXTWRAP* FigDraw_TableLabelWrap(const TBL_ROW_CTX* ctx, int k) {
    if (!(ctx->flags & TBLROW_WRAPS)) return nullptr;
    return TEXTWRAPARRAY::GetWrapPtr(Fig_GetRowWraps(ctx->tile), ctx->wrapCursor + k);
}

int FigDraw_TableLabelIndent(const TBL_ROW_CTX* ctx, int k) {
    // The row's own label stands one line height in from its item's.
    return ctx->labelLevel[k] == 0 && (ctx->rows.everPresent & 2) ? ctx->h : 0;
}

// Returns 0 with a row ready. The callers in this file take a positive result as a problem and
// another nonzero one as the end of the rows.
int FigDraw_TableNextRow(TBL_ROW_CTX* ctx, int first) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextRow)) return TopErr(u);
    if (!ctx || !ctx->open) return Fail(u, kSrcNextRow, 0xD003);
    // Steps over the previous row's labels, and so has to come before labelCount is reset below. A
    // nonzero `first` leaves the cursor where it stands.
    if (!first) ctx->wrapCursor += ctx->labelCount;
    const int r = FigIter_Next(&ctx->rows);
    if (r) return r;
    ++ctx->row;
    FIG_ITER& it = ctx->rows;
    ctx->labelCount = 0;
    ctx->labelLines = 0;
    // In the Columns layout a row is an item: its item label only.
    for (int level = kFigIterLevels - 1; level >= 0 && ctx->labelCount < kTblMaxLabels; --level) {
        // Labels are collected from the highest level down. MeasureRows saves the wraps in this
        // same order, so changing it here would pair labels with the wrong wraps.
        if (!FigIter_LevelStarts(&it, level)) continue;
        if (StatCols(ctx) && level != 1) continue;
        const char* text = FigIter_LevelText(&it, level, 0);
        const int k = ctx->labelCount++;
        ctx->labelLevel[k] = level;
        std::snprintf(ctx->labels[k], sizeof ctx->labels[k], "%s", text ? text : "");
        const TEXTWRAP* w = FigDraw_TableLabelWrap(ctx, k);
        ctx->labelLinesOf[k] = w && w->count > 0 ? w->count : 1;
        ctx->labelLines += ctx->labelLinesOf[k];
    }
    // The number of lines the values need beside the last label. With percentages below, a total
    // row needs two if both low kind bits are set and the item's flag bits 7 and 8 are clear; a
    // statistic row needs one, and another row one per kind.
    int minLines = 1;
    if (StatCols(ctx)) {
        minLines = ctx->valueLines;
    } else if (ctx->flags & TBLROW_PCT_BELOW) {
        if (it.flags & FIGITER_TOTAL)
            minLines = (it.rowKinds & 3) == 3 && !(it.item->flags & (3u << 7)) ? 2 : 1;
        else if (!it.stat)
            minLines = std::max<int>(1, it.rowKindCount);
    }
    ctx->minValueLines = minLines;
    int lines = std::max(1, ctx->labelLines);
    const int last = ctx->labelCount ? ctx->labelLinesOf[ctx->labelCount - 1] : 1;
    // Just the last label's lines count towards the value lines. Labels of 2 and 1 lines with 3
    // value lines make 3 + (3 - 1) = 5 lines; at h = 240 the row is then 80 + 1200 = 1280 high.
    if (last < minLines) lines += minLines - last;
    ctx->rowHeight = ctx->h / 3 + ctx->h * lines;
    return Leave(u, kSrcNextRow);
}

namespace {

// A crosstab's chi-square significance and whether too many of its expected
// counts are low.
struct CHI_SQ {
    double conf = kTallyItemEmpty;
    bool low = false;
};
// A missing entry gives the empty value and no low-count mark, so callers need not test for null.
CHI_SQ ChiSqOf(const TALLY_ENTRY* e) {
    return e ? CHI_SQ{e->chiConf, (e->flags & TALLY_LOW_EXPECTED) != 0} : CHI_SQ{};
}

// The chi-square significance belongs to the whole crosstab: the item's
// entry in a crosstab column holds it. A column of the figure's own (the
// Overall column) tallies no crosstab, so the row there shows the first
// crosstab column's from the current one on (else the last before it).
CHI_SQ CrosstabChiSq(TBL_ROW_CTX* ctx) {
    const TALLY_ENTRY* own = ctx->rows.tally.rowEntry;
    if ((own && own->cols > 0) || !ctx->rows.item || !ctx->calc ||
        ctx->calc->mode != FIGCALC_BANNER)
        return ChiSqOf(own);
    MORVELL_UTIL* u = U();
    FIG_CALC* c = nullptr;
    CHI_SQ before, after;
    bool found = false;
    // The search runs on a calculation of its own, because moving the caller's would shift the
    // column its rows are standing on.
    if (Tally_NewFigCalc(&c, ctx->fig, ctx->calc->doc, ctx->tile, 0) == 0 && c) {
        // `before` is overwritten by each earlier column, while the first one at or after the
        // current column ends the loop. With the current column 3 and crosstabs in 1, 2 and 5,
        // `before` ends as column 2's and column 5's is returned.
        while (!found && !Pending(u) && Tally_NextFigColumn(c) == 0) {
            if (!c->colKey.row) continue;
            TALLY_ITEM t;
            if (Tally_BeginItem(&t, ctx->fig->type, ctx->rows.item, c, nullptr, 0, 0) == 0 &&
                t.rowEntry && t.rowEntry->cols > 0) {
                (c->curCol >= ctx->calc->curCol ? after : before) = ChiSqOf(t.rowEntry);
                found = c->curCol >= ctx->calc->curCol;
            }
            // Reached whether or not the item could be begun, so each pass ends the item it
            // started.
            Tally_EndItem(&t);
        }
    }
    Tally_FreeFigCalc(&c);
    return found ? after : before;
}

} // namespace

// Gives a value the text the table prints for it. For TS_CHI_SQ the passed value is ignored and
// looked up instead; out must hold kFigStatTextSize bytes.
int FigDraw_TableStatText(TBL_ROW_CTX* ctx, uint32_t stat, double value, char* out) {
    MORVELL_UTIL* u = U();
    out[0] = 0;
    const FIG_ITER& it = ctx->rows;
    uint8_t* notes = Fig_GetNoteCodes(ctx->tile);
    if (Pending(u)) return Leave(u, kSrcStatWidth);
    const TALLY_ITEM& t = it.tally;
    CHI_SQ chi;
    if (stat == TS_CHI_SQ) {
        chi = CrosstabChiSq(ctx);
        value = chi.conf;
        if (Pending(u)) return Leave(u, kSrcStatWidth);
    }
    // Differences: for a group broken down into components, the statistic
    // less that of the item's second entry.
    if (Fig_GetK8Bit0(ctx->tile) && (t.flags & TI_BREAKDOWN) && !(stat & 3) && t.groupEntry &&
        t.rowEntry && t.rowEntry != t.groupEntry) {
        // The second value is taken with the same parameters and in the same column. If either is
        // empty, nothing is subtracted and the value prints as it came; 4.5 against 4.0 prints as
        // 0.5.
        const double other = Tally_GetStat(t.groupEntry, stat, int(t.statParams),
                                           ctx->calc->part1Pos, ctx->calc->part2Pos);
        if (other != kTallyItemEmpty && value != kTallyItemEmpty) value -= other;
    }
    int r = FigDraw_FmtStat(stat, value, it.countDec, it.pctDec, it.statDec, t.scale, out, notes);
    if (stat == TS_CHI_SQ && chi.low) {
        // The bound leaves room for the terminating zero, so a text that already fills the buffer
        // stays without the star.
        std::strncat(out, "*", kFigStatTextSize - std::strlen(out) - 1);
        // Note 29 explains the star. Its return code counts only if formatting gave none, so the
        // earlier problem is the one reported.
        if (!r) r = FigDraw_AddNoteLabel(notes, 29);
    }
    return r;
}

// Reads one chosen statistic of the row's item, not the row's own `stat`: in the Columns layout a
// single row carries several. The parameters therefore come from the item's `boxes`.
double FigDraw_TableItemStat(TBL_ROW_CTX* ctx, uint32_t stat) {
    const TALLY_ITEM& t = ctx->rows.tally;
    if (!t.rowEntry || !ctx->rows.item) return kTallyItemEmpty;
    return Tally_GetStat(t.rowEntry, stat, int(ctx->rows.item->stat.boxes), ctx->calc->part1Pos,
                         ctx->calc->part2Pos);
}

// Measures the very text that will be printed. Making that text also enters its notes in the
// tile's list, so measuring already settles which notes the figure needs. Without a painter the
// width is 0.
int FigDraw_TableStatWidth(TBL_ROW_CTX* ctx, uint32_t stat, double value) {
    char text[kFigStatTextSize];
    FigDraw_TableStatText(ctx, stat, value, text);
    return ctx->painter ? ctx->painter->TextLineLen(text) : 0;
}

namespace {

// The value of the current row's statistic in the calculation's column.
double RowStat(TBL_ROW_CTX* ctx) {
    const TALLY_ITEM& t = ctx->rows.tally;
    if (!t.rowEntry) return kTallyItemEmpty;
    return Tally_GetStat(t.rowEntry, ctx->rows.stat, int(t.statParams), ctx->calc->part1Pos,
                         ctx->calc->part2Pos);
}

// What MeasureCols gathers for the later steps. `texts` and `indents` run in parallel, one entry
// per label; `perRow` and `minLines` have one per row, and the perRow counts add up to `labels`.
// MeasureRows depends on that to find each row's labels.
struct Measure {
    int pctWidth = 0, countWidth = 0, statWidth = 0, colWidth = 0, valuePart = 0;
    int labelWidth = 0, labels = 0, kinds = 0, statCols = 0;
    const FIG_ITEM* statItem = nullptr;
    bool wraps = false;
    std::vector<std::string> texts; // every label in row order
    std::vector<int> indents;
    std::vector<int> perRow; // labels of each row
    std::vector<int> minLines;
};

// Walks the columns and, within each, all the rows, keeping the widest text of each sort. The
// column iterator and the row walk share `calc`: the outer step selects the column that the inner
// rows read.
int MeasureCols(FIGURE* fig, PRINTPAINT* pp, FIG_CALC* calc, TILE_REF* tile, Measure* m) {
    MORVELL_UTIL* u = U();
    if (fig->type != FIG_TYPE_TABLE) return Fail(u, kSrcMeasureCols, 0xD011);
    FIG_ITER& cols = *new FIG_ITER;
    struct Del {
        FIG_ITER* p;
        ~Del() {
            FigIter_End(p);
            delete p;
        }
    } del{&cols};
    if (int r = FigIter_Begin(&cols, fig, tile, pp, calc, 0)) return r;
    const int h = pp->lineHeight;
    char buf[64];
    // 100 stands for the widest percentage, so with one decimal the width is that of "100.0%" in
    // the user's number format.
    std::snprintf(buf, sizeof buf, "%s%%", Intl_FixedText(100, cols.pctDec).c_str());
    m->pctWidth = pp->TextLineLen(buf);
    double maxBase = 0;
    bool multi = false;
    int r = 0;
    while ((r = FigIter_Next(&cols)) == 0) {
        TBL_ROW_CTX* ctx = new TBL_ROW_CTX;
        // Ends the walk and frees the context at the close of each column as well as on the early
        // returns below.
        struct DelCtx {
            TBL_ROW_CTX* c;
            ~DelCtx() {
                FigDraw_TableRowsEnd(c);
                delete c;
            }
        } dc{ctx};
        if (int q = FigDraw_TableRowsBegin(ctx, fig, pp, calc, tile, 1)) return q;
        // The wraps are not built yet at this point, so each label has to count as a single line.
        ctx->flags &= uint16_t(~TBLROW_WRAPS);
        const bool firstCol = cols.step == 1;
        int q = 0;
        while ((q = FigDraw_TableNextRow(ctx, 0)) == 0) {
            FIG_ITER& it = ctx->rows;
            // Labels are recorded in the first column alone; adding them again for later columns
            // would break the match between rows and labels.
            if (firstCol) {
                m->perRow.push_back(ctx->labelCount);
                m->minLines.push_back(ctx->minValueLines);
                for (int k = 0; k < ctx->labelCount; ++k) {
                    const int indent = FigDraw_TableLabelIndent(ctx, k);
                    FIG_WRAP w;
                    POINT ext{0, 0};
                    // A width of 32000 keeps ordinary labels from being wrapped, so ext.x is the
                    // label's natural width.
                    pp->TextWrap(ctx->labels[k], &w.w, &ext, 32000, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr);
                    m->labelWidth = std::max(m->labelWidth, int(ext.x) + indent);
                    m->texts.emplace_back(ctx->labels[k]);
                    m->indents.push_back(indent);
                    ++m->labels;
                }
            }
            if (it.tally.rowEntry) {
                // A problem with the frequencies stops the layout only if the item displays them.
                if (int f = Tally_CheckFreqs(it.tally.rowEntry);
                    f && (it.item->stat.stats & TS_FREQ_DISPLAY))
                    return f;
                if (it.tally.rowEntry->flags & TALLY_MULTI) multi = true;
            }
            // In the Columns layout a row is a whole item, so each of its statistics is measured
            // here, in every figure column. statItem ends as the last row's item, and StatGroups
            // takes the headings from it.
            if (StatCols(ctx)) {
                m->kinds |= it.rowKinds;
                maxBase = std::max(maxBase, it.base);
                const uint32_t stats = it.item->stat.stats & ~uint32_t(TS_FREQ_DISPLAY);
                int n = 0;
                for (uint32_t w = stats; w; w &= w - 1, ++n)
                    m->statWidth =
                        std::max(m->statWidth,
                                 FigDraw_TableStatWidth(ctx, w & (~w + 1),
                                                        FigDraw_TableItemStat(ctx, w & (~w + 1))));
                m->statCols = std::max(m->statCols, n);
                if (firstCol) m->statItem = it.item;
                continue;
            }
            if (it.stat) {
                // The crosstab's one significance is measured once.
                if (it.stat == TS_CHI_SQ && !firstCol) continue;
                m->statWidth =
                    std::max(m->statWidth, FigDraw_TableStatWidth(ctx, it.stat, RowStat(ctx)));
            } else {
                m->kinds |= it.rowKinds;
                maxBase = std::max(maxBase, it.base);
            }
        }
        // A negative result is the normal end of the rows; a positive one is a problem code and
        // goes to the caller.
        if (q > 0) return q;
        if (Pending(u)) return Leave(u, kSrcMeasureCols);
    }
    if (r > 0) return r;
    // The largest base, rounded to a whole number, stands for the widest count.
    Intl_FmtFixed(buf, sizeof buf, std::floor(maxBase + 0.5), cols.countDec);
    m->countWidth = pp->TextLineLen(buf);
    // Bit 1 of the kinds means counts; bits 0 and 2 are two separate kinds of percentage, so up to
    // three values can share a cell.
    const bool counts = m->kinds & 2, pcts = m->kinds & 5;
    const int pctKinds = ((m->kinds & 1) ? 1 : 0) + ((m->kinds & 4) ? 1 : 0);
    const int kinds = pctKinds + (counts ? 1 : 0);
    const bool below = Fig_GetK7Bit2(tile);
    int cw = m->statWidth;
    if (counts) cw = std::max(cw, m->countWidth);
    if (pcts) cw = std::max(cw, m->pctWidth);
    // Side by side, the values need their widths plus half a line height between neighbours. With
    // h = 240, a count of 300 and one percentage of 400 this makes 120 + 300 + 400 = 820.
    if (!below && kinds > 0)
        cw = std::max(cw,
                      h * (kinds - 1) / 2 + (counts ? m->countWidth : 0) + pctKinds * m->pctWidth);
    m->colWidth = cw;
    if (Fig_GetK7Bit1(tile)) {
        // Columns layout: stacked value lines of every row.
        int lines = 1;
        // Stacked values take a line per kind, but a single kind still gets two lines and a table
        // without counts or percentages gets one.
        if (below) {
            const int present = (counts ? 1 : 0) + pctKinds;
            lines = present <= 1 ? (counts || pcts ? 2 : 1) : present;
        }
        Fig_SetTblRowsVal3(tile, lines);
    }
    Fig_SetTblRowsVal1(tile, m->pctWidth);
    Fig_SetK7RowTblValue(tile, m->countWidth);
    Fig_SetK7Bit4(tile, !below && counts && pcts ? 1 : 0);
    // In the Columns layout the counts and percentages stand inside the label column. Their share
    // is added to its width here, and MeasureRows takes it off again before wrapping.
    if (Fig_GetK7Bit1(tile)) {
        if (counts && pcts)
            m->valuePart = below ? h / 2 + std::max(m->pctWidth, m->countWidth)
                                 : m->pctWidth + h + m->countWidth;
        else if (counts)
            m->valuePart = m->countWidth + h / 2;
        else if (pcts)
            m->valuePart = m->pctWidth + h / 2;
        m->labelWidth += m->valuePart;
    }
    if ((counts || pcts) && multi)
        if (int p = FigDraw_AddNoteLabel(Fig_GetNoteCodes(tile), 5)) return p;
    return Leave(u, kSrcMeasureCols);
}

// Wraps every label in the label column; the row heights. 1 when the label
// column must widen.
int MeasureRows(PRINTPAINT* pp, TILE_REF* tile, Measure* m, int labelCol, int h, bool keep,
                std::vector<int>* heights) {
    // The caller repeats this with a wider column after a 1, so heights left from the failed try
    // must go.
    heights->clear();
    // A fresh list for each try, with at least one slot even if there are no labels; otherwise
    // wraps from a narrower column would stay in front.
    if (keep && Fig_NewRowWraps(tile, std::max(1, m->labels))) return 66;
    size_t label = 0;
    for (size_t row = 0; row < m->perRow.size(); ++row) {
        int lines = 0, last = 1;
        for (int k = 0; k < m->perRow[row]; ++k, ++label) {
            // The line height taken off here is the one FigDraw_TableLayout added. A widest label
            // of 1000 with an indent of 240 and h = 240 gives a column of 1480, which leaves
            // exactly 1000 for the text.
            const int width = labelCol - h - m->valuePart - m->indents[label];
            FIG_WRAP w;
            POINT ext{0, 0};
            int res = width > 0 ? pp->TextWrap(m->texts[label].c_str(), &w.w, &ext, width, 0, 0, 0,
                                               0, nullptr, nullptr, nullptr)
                                : 1;
            const int n = w.w && w.w->count > 0 ? w.w->count : 1;
            // A label may take up to 4 lines and, by the test below, a row's labels up to 12
            // together; beyond that the column is widened instead.
            if (res || n > 4) return 1;
            if (keep && Fig_AddRowWrap(tile, w.w)) return 66;
            lines += n;
            last = n;
        }
        if (lines > 12) return 1;
        lines = std::max(1, lines);
        // The same height rule as in FigDraw_TableNextRow. The two must stay in step, or the
        // pieces would be sized for rows of another height than the row walk reports.
        if (last < m->minLines[row]) lines += m->minLines[row] - last;
        heights->push_back(h * lines + h / 3);
    }
    return Pending(U()) ? Leave(U(), kSrcMeasureRows) : 0;
}

// Columns layout: the statistic columns in groups of as many as fit, each
// group's header as high as its tallest wrapped statistic label.
int StatGroups(PRINTPAINT* pp, TILE_REF* tile, const Measure& m, int used, int* pitch) {
    const int h = pp->lineHeight, g = h / 3;
    const int n = std::max(1, m.statCols);
    // The pitch grows until every statistic's label wraps in its column.
    std::vector<int> lines(size_t(n) + 1, 1);
    // A failed label ends the inner loop, and the next round tries all of them again at the wider
    // pitch, so `lines` finally holds the counts for the pitch that is kept.
    for (bool fits = false; !fits;) {
        fits = true;
        for (int k = 1; k <= n && m.statItem && fits; ++k) {
            char label[kFigIterText + 1] = "";
            TblStat_Label(m.statItem, k, label);
            FIG_WRAP w;
            POINT ext{0, 0};
            // A third of a line height stays free on either side of the heading.
            fits = *pitch - 2 * g > 0 && pp->TextWrap(label, &w.w, &ext, *pitch - 2 * g, 1, 0, 0, 0,
                                                      nullptr, nullptr, nullptr) == 0;
            lines[size_t(k)] = w.w ? std::max(1, int(w.w->count)) : 1;
        }
        if (fits) break;
        *pitch += std::max(g, 1);
        // Not even one column would fit in the space beside the labels; -1 is also what
        // FigDraw_TableLayout returns when there is no space at all.
        if (*pitch > used) return -1;
    }
    // Rounds the number of groups up. Seven statistics in a space of 1000 at a pitch of 300 give t
    // = 3 and (7 + 2) / 3 = 3 groups of 3, 3 and 1, starting at 1, 4 and 7.
    const int t = std::max(1, used / std::max(*pitch, 1));
    const int groups = (n + t - 1) / t;
    Fig_ResetColCache(tile, n);
    Fig_SizeRows(tile, groups, groups + 1);
    int c = 0;
    for (int gi = 0; gi < groups; ++gi) {
        const int cols = std::min(t, n - c);
        int most = 1;
        for (int k = 0; k < cols; ++k)
            most = std::max(most, lines[size_t(c + k + 1)]);
        Fig_SetRowEntryByte(tile, gi, cols);
        Fig_SetRowEntryValue(tile, gi, c + 1);
        // The tallest heading of the group sets the height for all its columns; the grey style
        // adds a gap above and below's worth, 2 * g.
        Fig_SetRowEntryHeight(tile, gi,
                              h * most + h / 5 + (Fig_GetOptBits3(tile) == 0 ? 2 * g : 0));
        c += cols;
    }
    return Pending(U()) ? Leave(U(), kSrcLayout) : 0;
}

FIG_LAYOUT* Lay(TILE_REF* t) {
    return t && t->rhead ? t->rhead->layouts : nullptr;
}

} // namespace

// Measures, fixes the label column, splits the columns into groups and cuts these into pieces. The
// order is binding, as each step uses the widths of the one before. Returns 0 when the pieces are
// stored, a positive problem code, -1 if the width has no room for a column, or -2 if the first
// piece would have to move although the layout is not at the top.
int FigDraw_TableLayout(FIGURE* fig, PRINTPAINT* pp, int width, int columns, TILE_REF* tile,
                        DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLayout)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLayout, 0xD003);
    if (!pp || !doc) return Fail(u, kSrcLayout, 0xD001);
    if (!tile || !(tile->kindWord & TILE_REF_VALID) || !Lay(tile))
        return Fail(u, kSrcLayout, 0xD005);
    FIG_CALC* calc = nullptr;
    if (int p = Tally_NewFigCalc(&calc, fig, doc, tile, 1)) {
        Tally_FreeFigCalc(&calc);
        return p;
    }
    // Declared before the column iterator's guard, so it runs after it: the iterator is ended
    // while the calculation it uses still exists.
    struct FreeCalc {
        FIG_CALC** c;
        ~FreeCalc() { Tally_FreeFigCalc(c); }
    } fc{&calc};
    const int h = FigCols_SelectStyle(pp, tile);
    // Wraps from an earlier layout would otherwise be picked up by the row walk, which sets
    // TBLROW_WRAPS whenever the tile has them.
    Fig_FreeRowWraps(tile);
    Measure m;
    if (int r = MeasureCols(fig, pp, calc, tile, &m)) return r;
    m.colWidth += h;
    m.labelWidth += h;
    // -32767 marks a setting that is not made. A set column width only raises the measured one,
    // while a set label width replaces kLabelLimit.
    const int minCol = Fig_GetK7Value74(tile);
    if (minCol != -32767) m.colWidth = std::max(m.colWidth, minCol);
    const int maxLabel = Fig_GetK7Value72(tile);
    const int limit = maxLabel != -32767 ? maxLabel : kLabelLimit;
    int labelCol = m.labelWidth;
    bool breakdown = false;
    const FIG_ITEM* items = fig->stubs ? fig->stubs->items : &fig->item;
    const int nItems = fig->stubs ? fig->stubs->count : 1;
    // One broken-down group item is enough to have the labels wrapped, even if they would fit on
    // single lines.
    for (int k = 0; k < nItems; ++k)
        if (ItemRef_GroupNum(items[k].item) && (items[k].flags & (3u << 7))) breakdown = true;
    if (labelCol > limit || breakdown) {
        labelCol = std::min(labelCol, limit);
        m.wraps = true;
    }
    if (m.perRow.empty()) return 60;
    std::vector<int> heights;
    // Each failed try widens the column by h, so the loop ends: either the labels wrap within
    // their limits or the column outgrows the figure and 62 is returned. The result may be wider
    // than `limit`.
    for (;;) {
        const int r = MeasureRows(pp, tile, &m, labelCol, h, m.wraps, &heights);
        if (r == 0) break;
        if (r != 1) return r;
        // A label that cannot be wrapped widens the column by a line at a
        // time, but never past the figure's width.
        labelCol += h;
        m.wraps = true;
        if (labelCol > width) return 62;
    }
    // The stored wraps are what switches the row walk to wrapped labels, so none may remain when
    // they are not wanted.
    if (!m.wraps) Fig_FreeRowWraps(tile);
    Fig_SetTblLayWidth(tile, labelCol);
    int total = 0;
    for (int v : heights)
        total += v;

    FIG_ITER* cols = new FIG_ITER;
    struct DelIter {
        FIG_ITER* p;
        ~DelIter() {
            FigIter_End(p);
            delete p;
        }
    } di{cols};
    if (int r = FigIter_Begin(cols, fig, tile, pp, calc, 0)) return r;
    if (cols->lastStep < 1) return 61;
    // Column totals under the headings stack as the table's cells do.
    Fig_SetPctBelow(tile, !Fig_GetK7Bit1(tile) && Fig_GetK7Bit2(tile));
    // Both values are passed by address to the split, which can change them; the pitch stored
    // afterwards is the one FigDraw_TableRowsBegin reads as colWidth.
    int used = width - labelCol, pitch = m.colWidth;
    if (used < 1) return -1; // no room for a column: the frame widens the figure
    if (Fig_GetK7Bit1(tile)) {
        if (int r = StatGroups(pp, tile, m, used, &pitch)) return r;
    } else if (int r = FigCols_Split(cols, &used, &pitch, m.countWidth, m.pctWidth, doc)) {
        return r;
    }
    Fig_SetValDispValue(tile, pitch);

    // Groups to pieces.
    const int groups = Fig_GetRowCount(tile);
    std::vector<TBL_PIECE> pieces;
    int firstCol = 1, tallest = 0;
    // Up to here the tile's row table holds the column groups. They are copied out now because the
    // finished pieces are written into the same table at the end. Groups of 3 and 2 columns get
    // firstCol 1 and 4.
    for (int g = 0; g < groups; ++g) {
        TBL_PIECE p{};
        p.cols = Fig_GetRowEntryByte(tile, g);
        p.firstStep = Fig_GetRowEntryValue(tile, g);
        p.headerHeight = Fig_GetRowEntryHeight(tile, g);
        p.firstCol = firstCol;
        p.firstRow = 1;
        p.rowCount = int(heights.size());
        p.bodyHeight = total;
        firstCol += p.cols;
        tallest = std::max(tallest, p.headerHeight);
        pieces.push_back(p);
    }
    if (Pending(u)) return Leave(u, kSrcLayout);
    const int page = doc->paperHeight - doc->margin[2] - doc->margin[3];
    // Uses the tallest header, so one test decides for all groups whether they can stay whole.
    const int H = tallest + total;
    // Starts at row 2, since a break before the first row would not divide the table.
    bool rowBreaks = false;
    for (size_t r = 2; r <= heights.size() && !rowBreaks; ++r)
        rowBreaks = Fig_IsInValueList(tile, int(r), 1);
    FIG_LAYOUT* lay = Lay(tile);
    // Read once, before the first FigDraw_FitBlock call, so the tests below refer to where the
    // figure began.
    const bool atTop = lay->flags & (1u << 7);
    std::vector<TBL_PIECE> placed;
    // Label index of each row's first label.
    std::vector<int> labelAt(heights.size() + 1, 0);
    // Running sums: rows with 2, 1 and 1 labels give 0, 2, 3, 4. A piece starting at the third row
    // thus gets labelIndex 3, the wrap index FigDraw_TableRowsSeek needs.
    for (size_t r = 0; r < heights.size(); ++r)
        labelAt[r + 1] = labelAt[r] + m.perRow[r];
    // Every group fits on a page, so each becomes one piece with all rows, and its labelIndex
    // stays 0. Gaps are asked for from the second group on.
    if (H <= page && !rowBreaks) {
        for (size_t g = 0; g < pieces.size(); ++g) {
            TBL_PIECE p = pieces[g];
            const int moved = FigDraw_FitBlock(fig, doc, tile, columns, p.headerHeight + total, 0,
                                               g ? kPieceGap : 0);
            if (moved && g == 0 && !atTop) return -2;
            p.newColumn = moved;
            placed.push_back(p);
        }
    } else {
        for (size_t g = 0; g < pieces.size(); ++g) {
            const TBL_PIECE& base = pieces[g];
            size_t row = 0;
            bool firstPiece = true;
            // Each round cuts one piece. At least one row is taken every time, even if it is too
            // tall for the page, so the loop always moves forward.
            while (row < heights.size()) {
                TBL_PIECE p = base;
                p.firstRow = int(row) + 1;
                p.labelIndex = labelAt[row];
                // The first test: the header and up to 5 rows (to a forced break).
                size_t n = 0;
                int body = 0;
                while (n < 5 && row + n < heights.size()) {
                    // The break test skips the piece's own first row; that row's forced break is
                    // what started the piece, and testing it again would leave the piece empty.
                    // With a break at row 4, a piece from row 1 tests rows 1 to 3.
                    if (n > 0 && Fig_IsInValueList(tile, int(row + n) + 1, 1)) break;
                    body += heights[row + n];
                    ++n;
                }
                const int moved = FigDraw_FitBlock(fig, doc, tile, columns, p.headerHeight + body,
                                                   0, firstPiece && g ? kPieceGap : 0);
                if (moved && placed.empty() && !atTop) return -2;
                // A later piece of the same group always counts as starting a new column, because
                // the request at the end of the previous round has already moved the position.
                p.newColumn = moved || !firstPiece;
                row += n;
                // Then row by row until one does not fit or a break is forced.
                const int room = doc->paperHeight - doc->margin[3];
                // Adding each accepted row to endBottom keeps the layout's bottom edge current,
                // both for the next row's test and for what is placed after this piece.
                while (row < heights.size()) {
                    if (Fig_IsInValueList(tile, int(row) + 1, 1)) break;
                    if (Lay(tile)->endBottom + heights[row] > room) break;
                    Lay(tile)->endBottom += heights[row];
                    body += heights[row];
                    ++n;
                    ++row;
                }
                p.rowCount = int(n);
                p.bodyHeight = body;
                placed.push_back(p);
                // Done only while rows are left, so the end of a group does not push the next
                // group to a new page column.
                if (row < heights.size()) {
                    // The next piece starts on a new page column or page.
                    FigDraw_FitBlock(fig, doc, tile, columns, 0, 32767, 0);
                }
                firstPiece = false;
            }
        }
    }
    // Replaces the column groups by the pieces. From here on the entries are in TblPiece_Store's
    // format and have to be read with TblPiece_Load.
    Fig_SizeRows(tile, int(placed.size()), int(placed.size()));
    for (size_t k = 0; k < placed.size(); ++k)
        if (uint8_t* at = Fig_GetRowEntry(tile, int(k))) TblPiece_Store(at, placed[k]);
    return Leave(u, kSrcLayout);
}
