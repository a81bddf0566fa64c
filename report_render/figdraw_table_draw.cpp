// Table figures: painting the pieces the layout stored, and the report
// table that the HTML and plain-text writers turn into output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "project/doc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/anslist.h"
#include "report/tally_item.h"
#include "report/rptlbl.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_table.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "project/project.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcPaint = 0x62E2;
constexpr uint16_t kSrcLabelCol = 0x62E3;
constexpr uint16_t kSrcColumn = 0x62E5;
constexpr uint16_t kSrcHtml = 0x6DAD;
constexpr uint16_t kSrcText = 0x6DD2;
constexpr uint16_t kSrcGrid = 0x62E8;

constexpr int kPieceGap = 250;

void Rule(PRINTPAINT* pp, int x1, int y1, int x2, int y2) {
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    pp->Polyline(pts, 2, 0);
}

// Where output goes: a painter or a report table, never both.
// Where output goes: a painter or a report table, never both. In the
// report table every label of a row has a table row of its own (first[r]
// is the first of row r); the row's values stand beside its last label.
struct Out {
    PRINTPAINT* pp = nullptr;
    RPT_TABLE* table = nullptr;
    int headRows = 0;
    std::vector<int> first;
    std::vector<int> labels;
    void Cell(int at, int col, const std::string& text, bool wrap) {
        TABLE_CELL c;
        TblCell_Init(&c, 2);
        c.flags |= 2u << 3; // right aligned
        if (col == 0) c.flags &= ~TBLCELL_ALIGN;
        if (wrap) c.flags |= TBLCELL_WRAP;
        TblCell_SetText(&c, text.c_str());
        RptTbl_PutCell(table, headRows + at, col, &c);
        TblCell_Free(&c);
    }
    void Label(int row, int k, const std::string& text) {
        Cell(first[size_t(row - 1)] + k, 0, text, text.find('\n') != std::string::npos);
    }
    void Put(int row, int col, const std::string& text) {
        Cell(first[size_t(row - 1)] + std::max(1, labels[size_t(row - 1)]) - 1, col, text, false);
    }
};

struct Geo {
    int labelW, colW, countW, pctW;
    bool sideBySide, below, linesAll, grey, statCols;
};

Geo GeoOf(const TILE_REF* tile) {
    Geo g{};
    g.labelW = Fig_GetTblLayWidth(tile);
    g.colW = Fig_GetValDispValue(tile);
    g.pctW = Fig_GetTblRowsVal1(tile);
    g.countW = Fig_GetK7RowTblValue(tile);
    g.below = Fig_GetK7Bit2(tile);
    g.grey = Fig_GetOptBits3(tile) == 0;
    g.linesAll = !g.grey && Fig_GetK7Bit3(tile);
    g.statCols = Fig_GetK7Bit1(tile);
    return g;
}

std::string Count(int dec, double v) {
    return Intl_FixedText(v, dec);
}
std::string Pct(int dec, double v) {
    return Intl_FixedText(v, dec) + "%";
}

// The values of the current row at the calculation's current column:
// count, percent and cumulative percent (a row without one leaves it
// empty), as the cell shows them.
struct Values {
    std::string count, pct, cum;
    bool stat = false;
    std::string statText;
};

// An item's total (its base): the base and 100% of it; "*" for both when
// the item takes several answers a form, whose answers' counts and
// percents add up to more than the base and its 100%.
bool Multi(const FIG_ITER& it) {
    return it.tally.rowEntry && (it.tally.rowEntry->flags & TALLY_MULTI);
}
std::string TotalCount(const FIG_ITER& it) {
    return Multi(it) ? "*" : Count(it.countDec, it.base);
}
std::string TotalPct(const FIG_ITER& it) {
    return Multi(it) ? "*" : it.base > 0.5 ? Pct(it.pctDec, 100) : "%";
}

Values RowValues(TBL_ROW_CTX* ctx) {
    Values v;
    FIG_ITER& it = ctx->rows;
    if (it.stat) {
        v.stat = true;
        char text[kFigStatTextSize];
        const TALLY_ITEM& t = it.tally;
        const double value = t.rowEntry ? Tally_GetStat(t.rowEntry, it.stat, int(t.statParams),
                                                        ctx->calc->part1Pos, ctx->calc->part2Pos)
                                        : kTallyItemEmpty;
        FigDraw_TableStatText(ctx, it.stat, value, text);
        v.statText = text;
        return v;
    }
    if (it.flags & FIGITER_TOTAL) {
        if (it.rowKinds & 2) v.count = TotalCount(it);
        if (it.rowKinds & 5) v.pct = TotalPct(it);
        return v;
    }
    if (it.rowKinds & 2) v.count = Count(it.countDec, it.count);
    if ((it.rowKinds & 1) && !Tally_IsEmptyValue(float(it.percent)))
        v.pct = Pct(it.pctDec, it.percent);
    if ((it.rowKinds & 1) && Tally_IsEmptyValue(float(it.percent))) v.pct = "\x01";
    if ((it.rowKinds & 4) && !Tally_IsEmptyValue(float(it.cumPercent)))
        v.cum = Pct(it.pctDec, it.cumPercent);
    if ((it.rowKinds & 4) && Tally_IsEmptyValue(float(it.cumPercent))) v.cum = "\x01";
    return v;
}

// The Columns layout's count and percent of the current item.
std::string ColCount(TBL_ROW_CTX* ctx) {
    return (ctx->rows.rowKinds & 2) ? TotalCount(ctx->rows) : "";
}
std::string ColPct(TBL_ROW_CTX* ctx) {
    return (ctx->rows.rowKinds & 5) ? TotalPct(ctx->rows) : "";
}

// The Columns layout's headings over a piece: each statistic's label, wrapped
// and centred in its column, grey or ruled as the style asks.
void StatHeadings(TBL_ROW_CTX* ctx, const Geo& g, const TBL_PIECE& p, const FIG_ITEM* item, int x,
                  int y) {
    PRINTPAINT* pp = ctx->painter;
    const int h = ctx->h, gap = h / 3;
    for (int c = 0; c < p.cols; ++c) {
        char label[kFigIterText + 1] = "";
        TblStat_Label(item, p.firstCol + c, label);
        const int cx = x + c * g.colW;
        if (g.grey) {
            FigCols_FillGrey(pp, RECT{cx, y, cx + g.colW - gap, y + p.headerHeight});
            pp->SetBkColor(0xE0E0E0);
        }
        FIG_WRAP w;
        POINT ext{0, 0};
        pp->TextWrap(label, &w.w, &ext, g.colW - 2 * gap, 1, 0, 0, 0, nullptr, nullptr, nullptr);
        const int lines = w.w ? w.w->count : 1;
        pp->TextOutA(label, w.w, POINT{cx + gap, y + p.headerHeight - lines * h - h / 10},
                     g.colW - 2 * gap, 1, 0, 0, 0);
        if (g.grey) {
            pp->SetBkColor(0xFFFFFF);
        } else {
            pp->UseHalfPtPen();
            Rule(pp, cx, y, cx + g.colW, y);
            if (c < p.cols - 1) Rule(pp, cx + g.colW, y, cx + g.colW, y + p.headerHeight);
            Rule(pp, cx, y + p.headerHeight, cx + g.colW, y + p.headerHeight);
        }
    }
    if (!g.grey) {
        pp->UseOnePtPen();
        Rule(pp, x + p.cols * g.colW, y, x + p.cols * g.colW, y + p.headerHeight);
        pp->UseHalfPtPen();
    }
}

// One cell of the Rows layout: values right-aligned at right (less h / 2),
// ending on the row's last line.
void Cell(TBL_ROW_CTX* ctx, const Geo& g, Out& out, int right, int y, int row, int col) {
    const int h = ctx->h;
    Values v = RowValues(ctx);
    if (out.table) {
        auto shown = [](const std::string& s) { return s == "\x01" ? std::string("-") : s; };
        std::string text;
        if (v.stat) {
            text = v.statText;
        } else {
            for (const std::string* s : {&v.cum, &v.pct, &v.count}) {
                if (s->empty()) continue;
                if (!text.empty()) text += "; ";
                text += shown(*s);
            }
        }
        out.Put(row, col, text);
        return;
    }
    PRINTPAINT* pp = out.pp;
    const int x = right - h / 2;
    // The values end on the row's last line, beside the row's own label
    // (an item's first row also carries the item's label above it).
    const int lines = std::max(1, ctx->labelLines);
    const int rowLines = (ctx->rowHeight - h / 3) / h;
    int ly = y + h / 6 + (std::max(lines, rowLines) - ctx->minValueLines) * h;
    if (v.stat) {
        if (ctx->rows.stat == TS_CHI_SQ) return; // drawn across the columns
        pp->TextOutA(v.statText.c_str(), POINT{x, ly}, 2);
        return;
    }
    int lx = x;
    const std::string* order[3] = {&v.count, &v.pct, &v.cum};
    for (const std::string* s : order) {
        if (s->empty()) continue;
        if (*s != "\x01") pp->TextOutA(s->c_str(), POINT{lx, ly}, 2);
        if (g.below)
            ly += h;
        else
            lx -= (s == &v.count ? g.countW : g.pctW) + h / 2;
    }
    if ((ctx->rows.flags & FIGITER_TOTAL) && !Fig_GetK7Bit3(ctx->tile) && !g.statCols) {
        pp->UseHalfPtPen();
        const int first = !g.below && !v.count.empty() && !v.pct.empty() ? g.countW : g.pctW;
        Rule(pp, x - first, y, x, y);
        if (!g.below && !v.count.empty() && !v.pct.empty())
            Rule(pp, x - first - h / 2 - g.pctW, y, x - first - h / 2, y);
    }
}

// The chi-square significance text, centred across the piece's columns
// from the current one.
void ChiSquare(TBL_ROW_CTX* ctx, Out& out, int x, int y, int spanCols, int pitch) {
    Values v = RowValues(ctx);
    PRINTPAINT* pp = out.pp;
    const int w = spanCols * pitch;
    pp->TextOutA(v.statText.c_str(), POINT{x + w / 2, y + ctx->h / 6}, 1);
}

// The label column of a piece (painted, or written into the table), with
// the rules of the lines styles; in the Columns layout also each row's
// values and statistics.
int LabelColumn(TBL_ROW_CTX* ctx, const Geo& g, Out& out, const TBL_PIECE& p, int x, int y,
                int pitch, int tableW) {
    MORVELL_UTIL* u = U();
    PRINTPAINT* pp = out.pp;
    const int h = ctx->h;
    if (int r = FigDraw_TableRowsSeek(ctx, p.firstRow, p.labelIndex)) return r;
    int top = y;
    for (int n = 0; n < p.rowCount; ++n) {
        if (int r = FigDraw_TableNextRow(ctx, n == 0)) return r < 0 ? 0 : r;
        const int row = p.firstRow + n;
        if (out.table) {
            for (int k = 0; k < ctx->labelCount; ++k) {
                std::string text = ctx->labels[k];
                if (g.statCols && k == ctx->labelCount - 1) {
                    const std::string cnt = ColCount(ctx), pct = ColPct(ctx);
                    if (!cnt.empty() && !pct.empty())
                        text += g.below ? "\r\n" + cnt + "\r\n" + pct : "\r\n" + pct + ", " + cnt;
                    else if (!cnt.empty() || !pct.empty())
                        text += "\r\n" + cnt + pct;
                }
                out.Label(row, k, text);
            }
            continue;
        }
        if (g.linesAll) {
            pp->UseHalfPtPen();
            Rule(pp, x, top, x + tableW, top);
        }
        int ly = top + h / 6, lx = x + h / 2;
        for (int k = 0; k < ctx->labelCount; ++k) {
            const TEXTWRAP* w = FigDraw_TableLabelWrap(ctx, k);
            const int ix = lx + FigDraw_TableLabelIndent(ctx, k);
            if (w)
                pp->TextOutA(ctx->labels[k], const_cast<TEXTWRAP*>(w), POINT{ix, ly},
                             g.labelW - (ix - x) - h / 2, 0, 0, 0, 0);
            else
                pp->TextOutA(ctx->labels[k], POINT{ix, ly}, 0);
            ly += h * ctx->labelLinesOf[k];
        }
        if (g.statCols) {
            // The item's count and percent at the label column's right edge.
            const std::string cnt = ColCount(ctx), pct = ColPct(ctx);
            const int rx = x + g.labelW - h / 2;
            const int lastLine = top + h / 6 + (ctx->rowHeight - h / 3 - h);
            if (!cnt.empty() && !pct.empty() && g.below) {
                pp->TextOutA(cnt.c_str(), POINT{rx, lastLine - h}, 2);
                pp->TextOutA(pct.c_str(), POINT{rx, lastLine}, 2);
            } else if (!cnt.empty() && !pct.empty()) {
                pp->TextOutA(cnt.c_str(), POINT{rx, lastLine}, 2);
                pp->TextOutA(pct.c_str(), POINT{rx - g.countW - h / 2, lastLine}, 2);
            } else if (!cnt.empty() || !pct.empty()) {
                pp->TextOutA((cnt + pct).c_str(), POINT{rx, lastLine}, 2);
            }
            if (n == 0 && !g.grey) {
                pp->UseHalfPtPen();
                for (int c = 1; c < p.cols; ++c)
                    Rule(pp, x + g.labelW + c * g.colW, y, x + g.labelW + c * g.colW,
                         y + p.bodyHeight);
            }
        }
        if (ctx->rows.stat == TS_CHI_SQ && !g.statCols && !g.grey) {
            pp->UseHalfPtPen();
            Rule(pp, x + g.labelW, top, x + tableW, top);
        }
        const bool last = n == p.rowCount - 1;
        const int bottom = top + ctx->rowHeight;
        if (last) {
            if (!g.grey) {
                pp->UseOnePtPen();
                Rule(pp, x, bottom, x + tableW, bottom);
            }
        } else if (!g.grey && FigDraw_TableRowEndsBlock(ctx)) {
            pp->UseHalfPtPen();
            Rule(pp, x, bottom - h / 6, x + tableW, bottom - h / 6);
        }
        (void)pitch;
        top = bottom;
        if (Pending(u)) return Leave(u, kSrcLabelCol);
    }
    if (pp && !g.grey) {
        pp->UseOnePtPen();
        Rule(pp, x, y, x, top);
        Rule(pp, x + tableW, y, x + tableW, top);
        if (ctx->calc->colCount < 2) pp->UseHalfPtPen();
        Rule(pp, x + g.labelW, y, x + g.labelW, top);
    }
    return Leave(u, kSrcLabelCol);
}

// The cells of one data column over a piece's rows (Rows layout).
int Column(TBL_ROW_CTX* ctx, const Geo& g, Out& out, const TBL_PIECE& p, int x, int y, int c,
           int pitch, int col) {
    MORVELL_UTIL* u = U();
    if (g.statCols) return Fail(u, kSrcColumn, 0xD011);
    if (int r = FigDraw_TableRowsSeek(ctx, p.firstRow, p.labelIndex)) return r;
    int top = y;
    const bool rule = out.pp && !g.grey && c < p.cols;
    if (rule) out.pp->UseHalfPtPen();
    for (int n = 0; n < p.rowCount; ++n) {
        if (int r = FigDraw_TableNextRow(ctx, n == 0)) return r < 0 ? 0 : r;
        const int row = p.firstRow + n;
        const bool chi = ctx->rows.stat == TS_CHI_SQ;
        // The separating rule stops at a chi-square row, which runs across.
        if (rule && !chi) Rule(out.pp, x + pitch, top, x + pitch, top + ctx->rowHeight);
        if (chi && out.pp) {
            // Drawn once per piece, in its first column, across the
            // columns the calculation has from here.
            if (c == 1) {
                const int span = std::min(p.cols, int(ctx->calc->colCount) - ctx->calc->curCol + 1);
                ChiSquare(ctx, out, x, top, std::max(1, span), pitch);
            }
        } else {
            Cell(ctx, g, out, x + pitch, top, row, col);
        }
        top += ctx->rowHeight;
        if (Pending(u)) return Leave(u, kSrcColumn);
    }
    return Leave(u, kSrcColumn);
}

// The statistics of the Columns layout's current row across the piece's
// columns: the item's statistic rows in order.
void StatRow(TBL_ROW_CTX* ctx, const Geo& g, Out& out, const TBL_PIECE& p, int x, int y, int row) {
    (void)g;
    FIG_ITER& it = ctx->rows;
    int col = 0;
    const uint32_t stats = it.item ? it.item->stat.stats & ~uint32_t(TS_FREQ_DISPLAY) : 0;
    const int pitch = Fig_GetValDispValue(ctx->tile);
    for (uint32_t w = stats; w; w &= w - 1) {
        const uint32_t s = w & (~w + 1);
        ++col;
        if (col < p.firstCol || col >= p.firstCol + p.cols) continue;
        char text[kFigStatTextSize];
        FigDraw_TableStatText(ctx, s, FigDraw_TableItemStat(ctx, s), text);
        if (out.table) {
            out.Put(row, col, text);
        } else {
            const int right = x + (col - p.firstCol + 1) * pitch - ctx->h / 2;
            out.pp->TextOutA(text, POINT{right, y + ctx->h / 6}, 2);
        }
    }
}

} // namespace

void FigDraw_TablePaint(FIGURE* fig, PRINTPAINT* pp, int columns, int pitch, TILE_REF* tile,
                        DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return;
    if (!fig) return Report(u, kSrcPaint, 0xD003);
    if (!pp || !doc) return Report(u, kSrcPaint, 0xD001);
    if (!tile || !(tile->kindWord & TILE_REF_VALID) || !tile->rhead || !tile->rhead->layouts)
        return Report(u, kSrcPaint, 0xD005);
    const FIG_LAYOUT* lay = tile->rhead->layouts;
    FIG_FRAME frame{};
    int bx = 0, by = 0;
    FigDraw_GetBodyFrame(tile, doc, columns, pitch, &frame, &bx, &by);
    const uint32_t body = lay->bodyPlace;
    const int n = Fig_GetRowCount(tile);
    if (n < 1 || Pending(u)) return void(Leave(u, kSrcPaint));
    // The calculation as the layout made it, so that every text matches the
    // wrap kept for it.
    FIG_CALC* calc = nullptr;
    if (Tally_NewFigCalc(&calc, fig, doc, tile, 1)) return Tally_FreeFigCalc(&calc);
    auto* cols = new FIG_ITER;
    auto* ctx = new TBL_ROW_CTX;
    const int h = FigCols_SelectStyle(pp, tile);
    const Geo g = GeoOf(tile);
    if (!g.grey) pp->UseOnePtPen();
    int page = FigPlace_Page(body), col = FigPlace_Column(body);
    const int bodyCol = col;
    int x = bx, y = by, prevBottom = by;
    if (FigIter_Begin(cols, fig, tile, pp, calc, 0) == 0 && FigIter_Seek(cols, 1) == 0 &&
        FigDraw_TableRowsBegin(ctx, fig, pp, calc, tile, 0) == 0) {
        for (int k = 0; k < n && !Pending(u); ++k) {
            const uint8_t* at = Fig_GetRowEntry(tile, k);
            if (!at) break;
            TBL_PIECE p;
            TblPiece_Load(at, &p);
            if (k > 0) {
                if (p.newColumn) {
                    if (++col > columns) {
                        col = 1;
                        ++page;
                    }
                    x = bx + pitch * (col - bodyCol);
                    y = doc->margin[2] + 20;
                } else {
                    y = prevBottom + kPieceGap;
                }
            }
            prevBottom = y + p.headerHeight + p.bodyHeight;
            if (page > pp->page) break;
            if (page < pp->page) continue;
            const int tableW = g.labelW + p.cols * g.colW;
            const int bandBottom = y + p.headerHeight;
            Out out;
            out.pp = pp;
            // The top edge: over the label column; without a header band
            // (no crosstab) no heading box closes the data columns, and the
            // edge runs across the whole table.
            if (!g.grey) {
                pp->UseOnePtPen();
                Rule(pp, x, y, x + (p.headerHeight > 0 ? g.labelW : tableW), y);
                if (p.headerHeight > 20) {
                    Rule(pp, x, y, x, bandBottom);
                    Rule(pp, x, bandBottom, x + g.labelW, bandBottom);
                }
                pp->UseHalfPtPen();
            }
            if (!g.statCols && FigIter_Seek(cols, p.firstStep)) break;
            LabelColumn(ctx, g, out, p, x, bandBottom, g.colW, tableW);
            if (g.statCols) {
                const FIG_ITEM* item =
                    fig->stubs && fig->stubs->count ? &fig->stubs->items[0] : &fig->item;
                StatHeadings(ctx, g, p, item, x + g.labelW, y);
                if (FigDraw_TableRowsSeek(ctx, p.firstRow, p.labelIndex)) break;
                int top = bandBottom;
                for (int r = 0; r < p.rowCount && FigDraw_TableNextRow(ctx, r == 0) == 0; ++r) {
                    StatRow(ctx, g, out, p, x + g.labelW, top, p.firstRow + r);
                    top += ctx->rowHeight;
                }
            }
            int cell = FigCols_FirstCell(tile, p.firstStep);
            for (int c = 1; c <= p.cols && !g.statCols; ++c) {
                if (c > 1 && FigIter_Next(cols)) break;
                const int cx = x + g.labelW + (c - 1) * g.colW;
                FigCols_PaintHeaders(cols, cx, bandBottom, c, p.cols, p.headerHeight, &cell);
                if (!g.statCols) Column(ctx, g, out, p, cx, bandBottom, c, g.colW, 0);
            }
        }
    }
    (void)h;
    FigDraw_TableRowsEnd(ctx);
    FigIter_End(cols);
    delete ctx;
    delete cols;
    Tally_FreeFigCalc(&calc);
    pp->UseBrush(GDIx_hbrWindow);
    pp->SetBkColor(0xFFFFFF);
    Leave(u, kSrcPaint);
}

// A cell gives its values in one text, where paper sets them apart: the
// label column's heading names them in the cell's order (cumulative
// percent, percent, count) when there are two or more.
static void ValueKey(RPT_TABLE* table, int row, uint8_t kinds) {
    static const struct {
        uint8_t kind;
        int label;
    } kOrder[] = {{4, 3}, {1, 1}, {2, 2}};
    std::string key;
    int shown = 0;
    for (const auto& k : kOrder) {
        if (!(kinds & k.kind)) continue;
        char label[kRptLblTextSize] = "";
        RptLbl_GetText(RptLbl_ProjectSet(), k.label, label, 1, nullptr);
        key += (shown++ ? "; " : "") + std::string(label);
    }
    if (shown < 2) return;
    TABLE_CELL cell;
    TblCell_Init(&cell, 2);
    cell.flags |= (1u << 10) | (2u << 13);
    TblCell_SetText(&cell, key.c_str());
    RptTbl_PutCell(table, row, 0, &cell);
    TblCell_Free(&cell);
}

// The report table of a laid-out Table figure: header rows from the column
// headings, one body row per table row, the label column first.
static int BuildGrid(FIGURE* fig, RPT_TABLE* table, TILE_REF* tile, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    FIG_CALC* calc = nullptr;
    if (int p = Tally_NewFigCalc(&calc, fig, doc, tile, 0)) {
        Tally_FreeFigCalc(&calc);
        return p;
    }
    auto* cols = new FIG_ITER;
    auto* ctx = new TBL_ROW_CTX;
    int r = FigIter_Begin(cols, fig, tile, nullptr, calc, 0);
    if (!r) r = FigIter_Seek(cols, 1);
    if (!r) r = FigDraw_TableRowsBegin(ctx, fig, nullptr, calc, tile, 0);
    const Geo g = GeoOf(tile);
    Out out;
    out.table = table;
    // The label lines of every row: the table's body rows.
    int lines = 0;
    uint8_t kinds = 0; // the values the rows show: 1 percent, 2 count, 4 cumulative
    for (int k = 0; !r && FigDraw_TableNextRow(ctx, k == 0) == 0; ++k) {
        out.first.push_back(lines);
        out.labels.push_back(ctx->labelCount);
        lines += std::max(1, ctx->labelCount);
        kinds |= ctx->rows.rowKinds;
    }
    if (!r) {
        const int rows = ctx->rows.lastStep;
        const int headRows = g.statCols ? 1 : FigCols_HeaderRows(cols);
        int dataCols = cols->lastStep;
        if (g.statCols) {
            dataCols = 0;
            const FIG_ITEM& item =
                fig->stubs && fig->stubs->count ? fig->stubs->items[0] : fig->item;
            for (uint32_t w = item.stat.stats & ~uint32_t(TS_FREQ_DISPLAY); w; w &= w - 1)
                ++dataCols;
        }
        RptTbl_InitGrid(table, FIG_TYPE_TABLE, headRows + lines, dataCols + 1, headRows, 1);
        out.headRows = headRows;
        TBL_PIECE all{};
        all.cols = dataCols;
        all.firstRow = 1;
        all.firstCol = 1;
        all.rowCount = rows;
        all.firstStep = 1;
        if (g.statCols) {
            // Headings: the statistics' labels.
            int c = 0;
            const FIG_ITEM& item =
                fig->stubs && fig->stubs->count ? fig->stubs->items[0] : fig->item;
            for (uint32_t w = item.stat.stats & ~uint32_t(TS_FREQ_DISPLAY); w; w &= w - 1) {
                char label[kRptLblTextSize] = "";
                RptLbl_GetStatText(RptLbl_ProjectSet(), w & (~w + 1), item.stat.boxes, label, 0,
                                   nullptr);
                TABLE_CELL cell;
                TblCell_Init(&cell, 2);
                cell.flags |= (1u << 10) | (2u << 13);
                TblCell_SetText(&cell, label);
                RptTbl_PutCell(table, 0, ++c, &cell);
                TblCell_Free(&cell);
            }
        } else {
            r = FigCols_FillHeaders(cols, table, 2);
            // With a header band (a crosstab's headings) its last row.
            if (!r && headRows > 0) ValueKey(table, headRows - 1, kinds);
        }
        // The labels are those of the first column's rows.
        if (!r) r = FigIter_Seek(cols, 1);
        if (!r) r = LabelColumn(ctx, g, out, all, 0, 0, 0, 0);
        if (!r && g.statCols) {
            r = FigDraw_TableRowsSeek(ctx, 1, 0);
            for (int k = 0; !r && k < rows && FigDraw_TableNextRow(ctx, k == 0) == 0; ++k)
                StatRow(ctx, g, out, all, 0, 0, k + 1);
        } else if (!r) {
            FigIter_Rewind(cols);
            for (int c = 1; !r && FigIter_Next(cols) == 0; ++c)
                r = Column(ctx, g, out, all, 0, 0, c, 0, c);
        }
    }
    FigDraw_TableRowsEnd(ctx);
    FigIter_End(cols);
    delete ctx;
    delete cols;
    Tally_FreeFigCalc(&calc);
    if (Pending(u)) return Leave(u, kSrcGrid);
    return r > 0 ? r : 0;
}

int FigDraw_TableHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* tile, DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!fig) return Fail(u, kSrcHtml, 0xD003);
    PROJECT* proj = Proj_Get();
    auto* styles = proj ? static_cast<const TXSTY_LIST*>(proj->slot[PS_TXSTY]) : nullptr;
    const TXSTY_RCD* style = TxSty_GetRcd(styles, Fig_GetTextStyle(tile));
    if (tile && (tile->kindWord & TILE_REF_VALID) && Tile_GetUpdFlags(tile))
        return Fail(u, kSrcHtml, 0xD011);
    if (int r = CheckOutput(u, kSrcHtml, out, style, tile, doc)) return r;
    RPT_TABLE table{};
    RptTbl_Init(&table, FIG_TYPE_TABLE);
    int r = BuildGrid(fig, &table, tile, doc);
    if (!r) r = RptTbl_WriteHtml(&table, out, style, tile, doc, level);
    RptTbl_Free(&table);
    if (Pending(u)) return Leave(u, kSrcHtml);
    return r;
}

int FigDraw_TableText(FIGURE* fig, DOCUMENT* doc, TILE_REF* tile, VSTR* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcText)) return TopErr(u);
    if (!fig) return Fail(u, kSrcText, 0xD003);
    if (!text || !doc) return Fail(u, kSrcText, 0xD001);
    if (!tile || !(tile->kindWord & TILE_REF_VALID)) return Fail(u, kSrcText, 0xD005);
    if (Tile_GetUpdFlags(tile)) return Fail(u, kSrcText, 0xD011);
    RPT_TABLE table{};
    RptTbl_Init(&table, FIG_TYPE_TABLE);
    int r = BuildGrid(fig, &table, tile, doc);
    if (!r) RptTbl_WriteText(&table, text);
    RptTbl_Free(&table);
    if (Pending(u)) return Leave(u, kSrcText);
    return r;
}
