// Report table fitting: column widths, header heights, bar column ranges,
// row heights and the split into page pieces.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "render/fmt_progress.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/txsty.h"
#include "util/paint.h"

using namespace rrutil;

namespace {

constexpr uint16_t kSrcFitColumn = 0x3A7A;
constexpr uint16_t kSrcMakeRange = 0x3A7B;
constexpr uint16_t kSrcFitVert = 0x3A7C;
constexpr uint16_t kSrcFitHeadRow = 0x3A7D;
constexpr uint16_t kSrcNextCol = 0x3AB5;
constexpr uint16_t kSrcRowHeights = 0x3AB6;
constexpr uint16_t kSrcNextRow = 0x3AB7;
constexpr uint16_t kSrcAddPiece = 0x3AB8;
constexpr uint16_t kSrcSplit = 0xB417;
constexpr uint16_t kSrcWrapWords = 0xB41F;
// The most a wrap block of the painter holds.
constexpr int32_t kWrapBlockMax = 64000;

// The figure problem of a column that reached its widest without its text
// wrapping (the wrap refused for another reason than width).
constexpr int kProblemTooWide = 62;

// Wraps with the painter after the style's font is selected; the wrap block
// is this object's.
class Measurer {
public:
    // Selecting the font here is what makes the line height and the wraps those of the style. The
    // font stays selected on the painter, so construct this before reading any measure.
    Measurer(PRINTPAINT* pp, const TXSTY_RCD* style) : pp_(pp) {
        TXSTY_PRINTPAINT tp(pp);
        TxSty_SelectFont(style, &tp);
    }
    ~Measurer() {
        if (wrap_) {
            // The block must be released even when the caller is leaving with an error pending;
            // the error is set aside around the free.
            if (Pending(U())) {
                ErrAside aside;
                wrap_ = FreeBlk(U(), wrap_);
            } else {
                wrap_ = FreeBlk(U(), wrap_);
            }
        }
    }
    int LineHeight() const { return pp_->lineHeight; }
    // 0 wrapped (extent and lines set), 1 refused (minimum: the smallest
    // width that would fit, 0 when the refusal was not about width).
    int Wrap(const char* text, int width, int align = 0) {
        // Cleared before each wrap, so that a refusal which sets no minimum is not read with the
        // one of an earlier text.
        minimum = 0;
        const int r = pp_->TextWrap(text ? text : "", &wrap_, &extent, width, align, 0, 0, 0,
                                    nullptr, &minimum, nullptr);
        // One wrap block is used again from call to call, so extent and lines describe the latest
        // text only and must be read before the next wrap. After a refusal the count covers what
        // was wrapped until then.
        lines = wrap_ ? wrap_->count : 0;
        return r;
    }
    int LineLen(const char* text) { return pp_->TextLineLen(text); }

    POINT extent{};
    int lines = 0;
    int minimum = 0;

private:
    PRINTPAINT* pp_;
    TEXTWRAP* wrap_ = nullptr;
};

// The next width after a refused wrap at w; kRptTblMaxWidth + 1 when the
// widest column would not do.
int Widen(int w, int minimum, int step) {
    // From 1000 with a minimum of 1430 the next width is 1430; without a minimum and a step of 120
    // it is 1120. A step past the limit is cut to 16383, which is still tried; only a refusal at
    // 16383 itself gives 16384, and callers test for that.
    const int next = minimum > w ? minimum : w + step;
    return w >= kRptTblMaxWidth ? kRptTblMaxWidth + 1 : std::min(next, kRptTblMaxWidth);
}

const char* CellText(const TABLE_CELL* c) {
    if (!c) return nullptr;
    // Only plain texts take part in the fitting. Range cells have their own handling, and bars,
    // empty cells and HTML-only cells give null and are skipped.
    const int k = TblCell_Kind(*c);
    return k == 1 || k == 2 ? c->text : nullptr;
}

void SetWrapBit(TABLE_CELL* c, bool on) {
    c->flags = on ? (c->flags | TBLCELL_WRAP) : (c->flags & ~TBLCELL_WRAP);
}

bool CheckArgs(MORVELL_UTIL* u, uint16_t src, RPT_TABLE* t, PRINTPAINT* pp,
               const TXSTY_RCD* style) {
    if (!t) return Report(u, src, 0xD003), false;
    if (!pp || !style) return Report(u, src, 0xD001), false;
    if (!RptTbl_Grid(t)) return Report(u, src, 0xD011), false;
    return true;
}

// A value in the range cell: whole numbers without decimals.
void FmtLimit(char* out, size_t n, double v) {
    // 40 is written as "40" and 2.54 as "2.5".
    if (v == std::floor(v))
        std::snprintf(out, n, "%.0f", v);
    else
        std::snprintf(out, n, "%0.1f", v);
}

// The stub columns, then first..last, each step past the cell's span.
template <class F> void VisitColumns(const RPT_TABLE* t, int row, int first, int last, F f) {
    const TABLE_GRID* g = RptTbl_Grid(t);
    auto run = [&](int from, int to) {
        for (int c = from; c <= to && !Pending(U());) {
            int w = 0;
            // The span is at least 1, so the loop always advances, and cells merged into another
            // are not visited themselves. The width passed on includes the padding of the spanned
            // columns.
            const int span = std::max(1, RptTbl_ColSpan(t, row, c, nullptr, &w));
            f(c, span, w);
            c += span;
        }
    };
    run(0, g->stubCols - 1);
    run(first, last);
}

} // namespace

namespace {

// The bytes of the longest start of text, from lead on, whose line fits the
// width; 0 when not even its first character after lead fits.
size_t FittingStart(PRINTPAINT* pp, const std::string& text, size_t lead, int width) {
    // A binary search over the length, which relies on a longer start never being narrower. The
    // middle is rounded up: with lo 4 and hi 5 it tries 5, whereas rounding down would try 4
    // forever.
    size_t lo = lead, hi = text.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (pp->TextLineLen(text.substr(0, mid).c_str()) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo > lead ? lo : 0;
}

// A refused wrap whose last line holds nothing stopped at a word no line of
// the width holds; its lines before that stand.
bool TooWide(const TEXTWRAP* w) {
    // The painter's other refusals do not end in a line of width 0, and callers hand those back as
    // they are.
    return w->count > 0 && w->lines[w->count - 1].width == 0;
}

bool WrapBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::string RptTbl_BreakLongWords(PRINTPAINT* pp, const char* text, int width) {
    std::string out;
    const char* p = text;
    while (*p) {
        const char* end = p;
        while (*end && *end != ' ' && *end != '\r' && *end != '\n')
            ++end;
        std::string word(p, end);
        while (!word.empty() && pp->TextLineLen(word.c_str()) > width) {
            // At least one byte is taken even if nothing fits, or the loop would never end in a
            // very narrow column.
            const size_t fit = std::max<size_t>(1, FittingStart(pp, word, 0, width));
            // If the width holds four characters, "abcdefghij" becomes "abcd", "efgh" and "ij" on
            // lines of their own. Words that fit, and the blanks and line ends between words, are
            // copied unchanged.
            out.append(word, 0, fit).append("\r\n");
            word.erase(0, fit);
        }
        out += word;
        p = end;
        while (*p == ' ' || *p == '\r' || *p == '\n')
            out += *p++;
    }
    return out;
}

int RptTbl_WrapBreakingWords(PRINTPAINT* pp, const char* text, int width, TEXTWRAP** wrap) {
    MORVELL_UTIL* u = U();
    if (!wrap) return Report(u, kSrcWrapWords, 0xD001), 1;
    // Most texts wrap as they are.
    int r = pp->TextWrap(text, wrap, nullptr, width, 0, 0, 0, 0, nullptr, nullptr, nullptr);
    // A success, a pending error or a refusal for another reason ends here with the painter's own
    // result. Only a word that is too wide goes on to the piecewise wrap below.
    if (!r || Pending(u) || !*wrap || !TooWide(*wrap)) return r;
    // The lines are gathered here over several wraps, each starting where the last one stopped,
    // and are written to the caller's block at the end.
    std::vector<LINEWRAP> lines;
    TEXTWRAP* w = nullptr;
    for (const char* p = text ? text : ""; *p && !Pending(u);) {
        r = pp->TextWrap(p, &w, nullptr, width, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        if (Pending(u) || !w) break;
        const int n = w->count;
        const bool wide = r && TooWide(w);
        // The empty last line of a refused wrap is left out. The others are kept and p moves over
        // their bytes, which puts it at the blanks before the word that did not fit.
        for (int i = 0; i < (wide ? n - 1 : n); ++i) {
            lines.push_back(w->lines[i]);
            p += LineBytes(w->lines[i]);
        }
        // The rest of the text was wrapped, or refused for a reason that breaking a word does not
        // cure; r holds which of the two it was.
        if (!wide) break;
        // The word's blanks and as much of it as the width holds make a
        // line; the wrap goes on inside the word. A word holding formatting
        // codes stays refused.
        const char* q = p;
        while (WrapBlank(*q))
            ++q;
        const char* end = q;
        while (*end && !WrapBlank(*end) && *end != '\r' && *end != '\n' && uint8_t(*end) != 0xFF)
            ++end;
        // Leaving here keeps r at 1. The limit on leading blanks, like the 4000 bytes below, keeps
        // both counts within the 12 bits each has in the line record.
        if (uint8_t(*end) == 0xFF || q - p > 1000) break;
        const std::string run(p, size_t(std::min<ptrdiff_t>(end - p, 4000)));
        const size_t fit = FittingStart(pp, run, size_t(q - p), width);
        if (fit == 0 || Pending(u)) break;
        LINEWRAP l{};
        // The low 12 bits hold the bytes of the line, leading blanks included, and the bits above
        // them the number of those blanks. Two blanks and ten letters that fit give 12 + 2 x 4096
        // = 8204.
        l.bits = uint32_t(fit) | (uint32_t(q - p) << 12);
        l.width = uint16_t(pp->TextLineLen(run.substr(0, fit).c_str()));
        lines.push_back(l);
        p += fit;
        // The refusal is settled by the break. Without this a text that ends exactly at the broken
        // piece would leave the loop with the old refusal in r.
        r = 0;
    }
    w = FreeBlk(u, w);
    if (Pending(u)) return Leave(u, kSrcWrapWords), 1;
    // The block is sized for at least one line, though the count stored below may be 0.
    const int32_t count = std::max<int32_t>(1, int32_t(lines.size()));
    // More lines than a block may hold counts as a refusal; the caller's block then keeps the
    // painter's first, incomplete wrap.
    if (TEXTWRAP::SizeFor(count) > kWrapBlockMax) return 1;
    auto* out = static_cast<TEXTWRAP*>(u->ShoReSize(wrap, TEXTWRAP::SizeFor(count)));
    if (!out) return Leave(u, kSrcWrapWords), 1;
    out->utilHolder.m_pUtil = u;
    out->count = int32_t(lines.size());
    if (!lines.empty()) std::memcpy(out->lines, lines.data(), lines.size() * sizeof(LINEWRAP));
    return r;
}

int RptTbl_GridProblem(const RPT_TABLE* t) {
    const TABLE_GRID* g = RptTbl_Grid(t);
    return g ? g->problem : 0;
}

void RptTbl_FitColumn(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int firstRow,
                      int lastRow, int col) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitColumn) || !CheckArgs(u, kSrcFitColumn, t, pp, style)) return;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (firstRow > lastRow || firstRow < 0 || lastRow >= g->rows || col < 0 || col >= g->cols)
        return Report(u, kSrcFitColumn, 0xD005);
    Measurer m(pp, style);
    if (Pending(u)) return (void)Leave(u, kSrcFitColumn);
    // The trial width starts at the column's present width, but not under one line height, so an
    // earlier fit is a lower bound for this one.
    int w = std::max(m.LineHeight(), int(g->colEntries[col].width));
    int widest = 0;
    for (int r = firstRow; r <= lastRow;) {
        TABLE_CELL* c = RptTbl_Cell(t, r, col);
        const char* text = CellText(c);
        if (!text || !*text) {
            ++r;
            continue;
        }
        int next = w;
        if (m.Wrap(text, w))
            next = Widen(w, m.minimum, 120);
        else if ((w < 2160 && m.lines > 1) || (w < 2880 && m.lines > 2))
            next = w + 120;
        if (Pending(u)) return (void)Leave(u, kSrcFitColumn);
        if (next > kRptTblMaxWidth) {
            // The problem is kept in the grid and the fitting goes on with the next row;
            // RptTbl_Split returns it later in place of a split.
            g->problem = kProblemTooWide;
            next = kRptTblMaxWidth;
            if (w == next) {
                SetWrapBit(c, true);
                widest = std::max(widest, w);
                ++r;
                continue;
            }
        }
        // A new width makes the earlier rows' wraps out of date, so the column is measured again
        // from its first row. The width only grows, up to the limit, which ends the loop.
        if (next != w) {
            w = next;
            widest = 0;
            r = firstRow;
            continue;
        }
        SetWrapBit(c, m.lines > 1);
        widest = std::max(widest, int(m.extent.x));
        ++r;
    }
    // The column gets the widest line really found and not the trial width, so short texts do not
    // leave it wider than they need. RptTbl_FitColWidth keeps a larger width set before.
    RptTbl_FitColWidth(t, col, std::min(widest, kRptTblMaxWidth));
    Leave(u, kSrcFitColumn);
}

void RptTbl_FitVertHeader(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int row,
                          int firstCol, int lastCol) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitVert) || !CheckArgs(u, kSrcFitVert, t, pp, style)) return;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (row < 0 || row >= g->headRows || firstCol > lastCol || firstCol < 0 || lastCol >= g->cols)
        return Report(u, kSrcFitVert, 0xD005);
    Measurer m(pp, style);
    if (Pending(u)) return (void)Leave(u, kSrcFitVert);
    // The texts run vertically, so the roles are exchanged: the wrap width is the height of the
    // row, and the height of the wrapped lines becomes the width of the column.
    int w = std::max(m.LineHeight(), int(g->headHeights[row]));
    for (int c = firstCol; c <= lastCol;) {
        TABLE_CELL* cell = RptTbl_Cell(t, row, c);
        const char* text = CellText(cell);
        if (!text || !*text) {
            ++c;
            continue;
        }
        const bool refused = m.Wrap(text, w) != 0;
        if (Pending(u)) return (void)Leave(u, kSrcFitVert);
        // The height grows in steps of 720 while a text is refused or takes more than 6 lines.
        // From 240 it is tried at 960, 1680, 2400, 3120, 3840 and finally 4095. Each step starts
        // again at the first column, because the widths already set belong to the lower height.
        if ((refused || (m.lines > 6 && w < 4320)) && w < kRptTblMaxHeadHeight) {
            w = std::min(w + 720, int(kRptTblMaxHeadHeight));
            c = firstCol;
            continue;
        }
        if (refused) g->problem = kProblemTooWide;
        // This replaces the column's width and does not just raise it, so body rows must be fitted
        // after the vertical header.
        g->colEntries[c].width = uint16_t(std::min(int(m.extent.y), kRptTblMaxWidth));
        SetWrapBit(cell, m.lines > 1);
        ++c;
    }
    RptTbl_FitHeadHeight(t, row, w);
    Leave(u, kSrcFitVert);
}

int RptTbl_FitHeaderRow(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int row, int firstCol,
                        int lastCol) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitHeadRow) || !CheckArgs(u, kSrcFitHeadRow, t, pp, style)) return 0;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (row < 0 || row >= g->rows || firstCol > lastCol || firstCol < 0 || lastCol >= g->cols)
        return Report(u, kSrcFitHeadRow, 0xD005), 0;
    Measurer m(pp, style);
    if (Pending(u)) return Leave(u, kSrcFitHeadRow), 0;
    int w = 0;
    for (int c = firstCol; c <= lastCol && !Pending(u); ++c) {
        TABLE_CELL* cell = RptTbl_Cell(t, row, c);
        // Each column is fitted by itself, starting from its present width. More lines are
        // accepted as they come: the column is widened only while the wrap is refused.
        w = std::max(m.LineHeight(), int(g->colEntries[c].width));
        const char* text = CellText(cell);
        if (!text || !*text) continue;
        while (m.Wrap(text, w) && !Pending(u)) {
            const int next = Widen(w, m.minimum, 120);
            if (next > kRptTblMaxWidth) {
                // At the widest column the text is given up; the width stays at 16383 and the
                // problem is kept for the split.
                g->problem = kProblemTooWide;
                break;
            }
            w = next;
        }
        SetWrapBit(cell, m.lines > 1);
        g->colEntries[c].width = uint16_t(w);
    }
    Leave(u, kSrcFitHeadRow);
    // This is the width reached for the last column visited, which is of use mainly when the range
    // is a single column.
    return w;
}

POINT RptTbl_MakeRangeCell(RPT_TABLE* t, POINT* extent, PRINTPAINT* pp, const TXSTY_RCD* style,
                           int row, int col, float* minimum, float* maximum, const char* label) {
    MORVELL_UTIL* u = U();
    POINT result{0, 0};
    if (extent) *extent = result;
    if (Refuse(u, kSrcMakeRange) || !CheckArgs(u, kSrcMakeRange, t, pp, style)) return result;
    if (!minimum || !maximum) return Report(u, kSrcMakeRange, 0xD001), result;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!RptTbl_Cell(t, row, col)) return Report(u, kSrcMakeRange, 0xD005), result;

    // The value range, rounded to a step of 2, 1 or 0.5 times a power of ten
    // that gives at least 4 steps; the limits keep the order they came in.
    const bool ascending = *minimum <= *maximum;
    double lo = std::min(*minimum, *maximum), hi = std::max(*minimum, *maximum);
    // Limits that are both whole numbers are taken as they are. If one of them is not, both are
    // rounded outwards to a multiple of the step.
    if (lo != std::floor(lo) || hi != std::floor(hi)) {
        double step = 1;
        if (hi - lo > 0) {
            // From 1.2 to 3.4 the range is 2.2 and the step starts at 2. That gives 2 steps, 1
            // gives 3 and 0.5 gives 5, so 0.5 is used and the limits become 1 and 3.5. Dividing by
            // 2, 2 and 2.5 in turn gives 2, 1, 0.5, 0.2, 0.1 and so on.
            const int k = int(std::log10(hi - lo));
            step = 2 * std::pow(10.0, k);
            for (int division = 1; int((hi - lo) / step + 0.99) < 4; ++division)
                step /= division % 3 == 0 ? 2.5 : 2;
        } else {
            // Equal limits leave no range to divide, so one of 1 is made below the value: 2.5
            // twice becomes 1.5 to 2.5, rounded to 1 and 3.
            lo = hi - 1;
        }
        // The small constant keeps a limit that already lies on a step, but for floating-point
        // error, from being moved a whole step further out.
        const double newLo = std::floor(lo / step + 0.00001) * step;
        hi = newLo + std::ceil((hi - newLo) / step - 0.00001) * step;
        lo = newLo;
    }
    *minimum = float(ascending ? lo : hi);
    *maximum = float(ascending ? hi : lo);
    const double first = *minimum, second = *maximum;
    // Zero is placed only if it lies strictly between the limits. From -20 to 80 it is at 20 x
    // 1000 / 100 = 200 thousandths, and with the limits the other way round at 800. Otherwise the
    // grid's position stays as it was.
    if (first < 0 && second > 0)
        g->zeroPos = int32_t(first * -1000 / (second - first));
    else if (second < 0 && first > 0)
        g->zeroPos = int32_t(first * 1000 / (first - second));

    TABLE_CELL cell;
    TblCell_Init(&cell, 4);
    // Centred, with shade colour 1.
    cell.flags |= (1u << 3) | (1u << 10);
    char a[64], b[64];
    FmtLimit(a, sizeof a, first);
    FmtLimit(b, sizeof b, second);
    int pos = 0;
    // The three parts share one block and one running position, so the order label, first limit,
    // second limit is what a reader of the cell depends on. The last call trims the block to its
    // size.
    TblCell_AppendPart(&cell, label, &pos, 0);
    TblCell_AppendPart(&cell, a, &pos, 0);
    TblCell_AppendPart(&cell, b, &pos, 1);

    Measurer m(pp, style);
    // A bar column is at least 2160 wide, however short its label; a label that is refused widens
    // it in steps of 360.
    int w = 2160;
    while (!Pending(u) && m.Wrap(label, w)) {
        const int next = Widen(w, m.minimum, 360);
        if (next > kRptTblMaxWidth) {
            g->problem = kProblemTooWide;
            break;
        }
        w = next;
    }
    SetWrapBit(&cell, m.lines > 1);
    result = m.extent;
    RptTbl_PutCell(t, row, col, &cell);
    // RptTbl_PutCell refuses while an error is pending, and the text then still belongs to the
    // local cell. TblCell_Free would refuse as well, so the error is set aside while the cell is
    // freed.
    if (Pending(u)) {
        ErrAside aside;
        TblCell_Free(&cell);
    }
    RptTbl_FitColWidth(t, col, w);
    if (extent) *extent = result;
    Leave(u, kSrcMakeRange);
    return result;
}

void RptTbl_PieceRowHeights(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int firstCol,
                            int lastCol, uint16_t** heights, int* headHeight, int* total) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRowHeights) || !CheckArgs(u, kSrcRowHeights, t, pp, style)) return;
    if (!heights || !headHeight || !total) return Report(u, kSrcRowHeights, 0xD001);
    TABLE_GRID* g = RptTbl_Grid(t);
    if (firstCol > lastCol || firstCol < 0 || lastCol >= g->cols)
        return Report(u, kSrcRowHeights, 0xD005);
    *headHeight = *total = 0;
    *heights = FreeBlk(u, *heights);
    if (g->rows == 0) return;
    uint16_t* h = AllocBlk<uint16_t>(u, long(g->rows) * 2);
    if (!h) return (void)Leave(u, kSrcRowHeights);
    *heights = h;
    Measurer m(pp, style);
    const int lh = m.LineHeight(), pad = t->padding;
    bool failed = false;
    for (int r = 0; r < g->rows && !failed && !Pending(u); ++r) {
        const bool head = r < g->headRows;
        const int fixed = head ? g->headHeights[r] : 0;
        // A header row starts from its fixed height or 0, a body row from one line, so a body row
        // of empty cells or bars still has a line's height.
        int rowH = head ? fixed : lh;
        VisitColumns(t, r, firstCol, lastCol, [&](int c, int span, int spanW) {
            if (failed) return;
            TABLE_CELL* cell = RptTbl_Cell(t, r, c);
            const int kind = TblCell_Kind(*cell);
            const char* text = kind == 4 ? cell->text : CellText(cell);
            if (!head && kind != 1 && kind != 2) return;
            if (head && fixed && kind != 4) {
                // In a row of fixed height the text is measured against that height, since it runs
                // along it. The cell cannot raise the row, so only its wrap bit is set.
                if (text && *text) SetWrapBit(cell, m.LineLen(text) > fixed);
                return;
            }
            if (!text || !*text) return;
            // The outer padding is taken off, while the padding between merged columns is
            // available to the text: a span of 2820 with a padding of 80 leaves 2660.
            const int width = spanW - 2 * pad;
            const int refused = m.Wrap(text, width, TblCell_Align(*cell));
            // A minimum above 0 means that the refusal was about width. Header texts are not
            // broken up; a refusal there fails the whole calculation.
            if (refused && !head && m.minimum > 0) {
                // A body text with words wider than its column (a long
                // written answer) shows them broken where the column ends.
                const std::string broken = RptTbl_BreakLongWords(pp, text, width);
                // The broken text needs a block of the cell's own, so a borrowed text turns into
                // an owned one. The pointer is cleared first, because TblCell_SetText frees what
                // it finds and this text belongs to someone else.
                if (kind == 1)
                    cell->flags = (cell->flags & ~TBLCELL_KIND) | 2u, cell->text = nullptr;
                TblCell_SetText(cell, broken.c_str());
                text = CellText(cell);
                if (!text || m.Wrap(text, width, TblCell_Align(*cell))) {
                    failed = true;
                    return;
                }
            } else if (refused) {
                failed = true;
                return;
            }
            SetWrapBit(cell, (head && span > 1) || m.lines > 1);
            // A range cell needs one more line under its label for the two limits.
            rowH = std::max(rowH, int(m.extent.y) + (kind == 4 ? lh : 0));
        });
        // The stored height is without padding, while both sums add it above and below each row.
        // Code that adds up heights from this block must do the same.
        h[r] = uint16_t(std::min(rowH, 65535));
        if (head) *headHeight += h[r] + 2 * pad;
        *total += h[r] + 2 * pad;
    }
    // The failure is reported once, after the loop. The caller still owns the block and has to
    // free it.
    if (failed && !Pending(u)) Report(u, kSrcRowHeights, 0xD011);
    Leave(u, kSrcRowHeights);
}

int RptTbl_NextColPiece(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int width,
                        int stubWidth, int* firstCol, int* lastCol, int* usedWidth) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextCol) || !CheckArgs(u, kSrcNextCol, t, pp, style)) return 1;
    if (!firstCol || !lastCol || !usedWidth) return Report(u, kSrcNextCol, 0xD001), 1;
    if (width <= 0) return Report(u, kSrcNextCol, 0xD011), 1;
    const TABLE_GRID* g = RptTbl_Grid(t);
    const int start = *lastCol < 0 ? g->stubCols : *lastCol + 1;
    // A grid without columns ends here at once, as -1 is then its last column; so does one made up
    // of stub columns alone.
    if (*lastCol == g->cols - 1 || start >= g->cols) return 1;
    int used = stubWidth, last = start - 1;
    for (int c = start; c < g->cols; ++c) {
        const int add = g->colEntries[c].width + 2 * t->padding;
        // The run must stay narrower than the width. With a width of 10000, a stub of 2000 and
        // columns of 3000 with padding, two columns reach 8000 and the third would make 11000. If
        // not even the first column fits, the outputs are left unchanged.
        if (used + add >= width) {
            if (c == start) return -1;
            break;
        }
        // A break flag on the first column of a run is passed over, since the run starts there
        // anyway; obeying it would give an empty run.
        if (c != start && (g->colEntries[c].flags & 1)) break;
        used += add;
        last = c;
    }
    *firstCol = start;
    *lastCol = last;
    *usedWidth = used;
    return 0;
}

int RptTbl_NextRowPiece(RPT_TABLE* t, int height, int used, const uint16_t* heights, int* firstRow,
                        int* lastRow, int* usedHeight, int* finished, int* placed, int* full) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextRow)) return 0;
    if (!t) return Report(u, kSrcNextRow, 0xD003), 0;
    if (!firstRow || !lastRow || !usedHeight || !finished || !placed || !full)
        return Report(u, kSrcNextRow, 0xD001), 0;
    const TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Report(u, kSrcNextRow, 0xD011), 0;
    if (height <= 0) return Report(u, kSrcNextRow, 0xD011), 0;
    if (g->rows > g->headRows && !heights) return Report(u, kSrcNextRow, 0xD001), 0;
    *finished = *placed = *full = 0;
    *usedHeight = used;
    if (*lastRow == g->rows - 1 && *lastRow >= 0 && *lastRow >= g->headRows) return 0;
    // The heights are indexed by grid row, header rows included, as RptTbl_PieceRowHeights
    // delivers them; used already contains the header's height.
    const int start = *lastRow < 0 ? g->headRows : *lastRow + 1;
    if (start >= g->rows) {
        // Header rows only: one piece of no body rows.
        if (*lastRow >= 0) return 0;
        *firstRow = start;
        *lastRow = start - 1;
        *finished = *placed = 1;
        return 1;
    }
    const int previous = *lastRow;
    int last = start - 1;
    for (int r = start; r < g->rows; ++r) {
        const int add = heights[r] + 2 * t->padding;
        // With 2000 available, 400 used and rows of 240 + 2 x 80 = 400, three rows bring it to
        // 1600 and a fourth would reach 2000, which no longer counts as fitting.
        if (used + add >= height) {
            *full = 1;
            break;
        }
        // A row break ends the run without setting full, so the next piece may follow on the same
        // page. Only a lack of height tells the caller to turn the page.
        if (r != start && RptTbl_RowBreak(t, r)) break;
        used += add;
        last = r;
        if (r == g->rows - 1) *finished = 1;
    }
    // Not even the first row fitted. The last row is unchanged, so the caller can try the same row
    // again with more height.
    if (last < start) {
        *lastRow = previous;
        return 1;
    }
    *firstRow = start;
    *lastRow = last;
    *usedHeight = used;
    *placed = 1;
    return 1;
}

void RptTbl_AddPiece(RPT_TABLE* t, int page, int top, int firstRow, int lastRow, int firstCol,
                     int lastCol, int width, int height, const uint16_t* heights) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddPiece)) return;
    if (!t) return Report(u, kSrcAddPiece, 0xD003);
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Report(u, kSrcAddPiece, 0xD011);
    // A run may be empty, with the last row or column just before the first; a table of header
    // rows alone is placed that way.
    if (page < 0 || page > 0xFFFF || top < 0 || top > 0xFFFF || firstRow < g->headRows ||
        lastRow >= g->rows || firstRow > lastRow + 1 || firstCol < g->stubCols ||
        lastCol >= g->cols || firstCol > lastCol + 1)
        return Report(u, kSrcAddPiece, 0xD005);
    if (g->rows > 0 && !heights) return Report(u, kSrcAddPiece, 0xD001);
    const long need = long(g->pieceCount + 1) * long(sizeof(TABLE_PIECE));
    // The block grows by room for five pieces beyond the one needed, so that it is not resized for
    // each piece.
    if (Size(u, g->pieces) < need) {
        auto* p = ReSizeBlk(u, g->pieces, need + 5 * long(sizeof(TABLE_PIECE)));
        if (!p) return (void)Leave(u, kSrcAddPiece);
        g->pieces = p;
    }
    TABLE_PIECE& piece = g->pieces[g->pieceCount];
    piece = {};
    piece.page = uint16_t(page);
    piece.top = uint16_t(top);
    piece.width = uint16_t(std::clamp(width, 0, 0xFFFF));
    piece.height = uint16_t(std::clamp(height, 0, 0xFFFF));
    // From here on the runs are 1-based, which lets RptTbl_ColSpan and RptTbl_RowSpan use the last
    // numbers as exclusive ends.
    piece.firstRow = firstRow + 1;
    piece.lastRow = lastRow + 1;
    piece.firstCol = firstCol + 1;
    piece.lastCol = lastCol + 1;
    const int body = lastRow - firstRow + 1;
    const int n = g->headRows + body;
    if (n > 0) {
        piece.heights = AllocBlk<uint16_t>(u, long(n) * 2);
        if (!piece.heights) return (void)Leave(u, kSrcAddPiece);
        // The heights are compacted to the rows the piece shows. With 2 header rows and the run 10
        // to 12, entries 0, 1, 10, 11 and 12 become a block of five.
        for (int i = 0; i < g->headRows; ++i)
            piece.heights[i] = heights[i];
        for (int i = 0; i < body; ++i)
            piece.heights[g->headRows + i] = heights[firstRow + i];
    }
    // The piece is counted last. If its height block could not be allocated, the count still
    // covers complete pieces only.
    ++g->pieceCount;
}

int RptTbl_Split(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, int keep, int width,
                 int pageHeight, int top, int* endPos) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSplit)) return 0;
    if (!t) return Report(u, kSrcSplit, 0xD003), 0;
    const int type = int(t->flags & RPTTBL_TYPE);
    // Tables of other figure types are not split; 0 is returned without touching their pieces or
    // *endPos.
    if (type != 9 && type != 3) return 0;
    if (width < 100) return -1;
    if (!pp || !style || !endPos) return Report(u, kSrcSplit, 0xD001), 0;
    if (pageHeight < 720 || top < 0) return Report(u, kSrcSplit, 0xD005), 0;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Report(u, kSrcSplit, 0xD011), 0;
    if (g->problem) return g->problem;
    // A table can be split again, for another width or start: the old heights are freed and the
    // count is reset, while the piece array stays to be filled anew.
    for (int i = 0; g->pieces && i < g->pieceCount; ++i)
        g->pieces[i].heights = FreeBlk(u, g->pieces[i].heights);
    g->pieceCount = 0;
    *endPos = top;

    int lh = 0;
    {
        Measurer m(pp, style);
        lh = m.LineHeight();
    }
    const int pad = t->padding;
    int stubW = 0;
    for (int c = 0; c < g->stubCols; ++c)
        stubW += g->colEntries[c].width + 2 * pad;

    CFmtProgressLines* progress = FmtProg_Running();
    int page = 0, result = 0, firstCol = 0, lastCol = -1, usedW = 0, end = top;
    uint16_t* heights = nullptr;
    // The outer loop takes the runs of columns and the inner one places all body rows for each
    // run. Page and top carry over, so the next run of columns continues below the last piece, or
    // on a new page.
    while (!result && !Pending(u)) {
        const int rc = RptTbl_NextColPiece(t, pp, style, width, stubW, &firstCol, &lastCol, &usedW);
        if (rc == 1 || Pending(u)) break;
        if (rc == -1) {
            result = -1;
            break;
        }
        int headH = 0, total = 0;
        RptTbl_PieceRowHeights(t, pp, style, firstCol, lastCol, &heights, &headH, &total);
        if (Pending(u)) break;
        // The header rows and one body row must fit on a page together, or no piece could ever be
        // placed. For the first run, with keep 0, the answer is to move the figure to the next
        // page; otherwise the table cannot be split.
        const int firstBody = g->rows > g->headRows ? heights[g->headRows] : 0;
        // A later run may start on a new page (below), so only the first
        // is measured from where the figure starts.
        const int from = g->pieceCount == 0 ? top : 0;
        if (from + headH + firstBody > pageHeight) {
            result = g->pieceCount == 0 && keep == 0 ? -2 : 87;
            break;
        }
        int lastRow = -1;
        while (!result && !Pending(u)) {
            // Each piece but the first needs a line for its continuation label, which counts as
            // used height.
            const int label = g->pieceCount > 0 ? lh : 0;
            // If the rest of the page does not hold the header, the label and one padded line, the
            // piece starts on the next page.
            if (pageHeight - top < headH + label + 2 * pad + lh) {
                ++page;
                top = 0;
            }
            int firstRow = 0, used = headH + label, finished = 0, placed = 0, full = 0;
            const int more = RptTbl_NextRowPiece(t, pageHeight - top, used, heights, &firstRow,
                                                 &lastRow, &used, &finished, &placed, &full);
            if (!more || Pending(u)) break;
            if (!placed) {
                // Close to the top of a page a new page would bring next to no more room, so the
                // row is too high for good. Lower down, the same row is tried again from the top
                // of the next page.
                if (top < 360) {
                    result = 87;
                    break;
                }
                ++page;
                top = 0;
                continue;
            }
            RptTbl_AddPiece(t, page, top, firstRow, lastRow, firstCol, lastCol, usedW, used,
                            heights);
            CFmtProgress::ShowFigurePage(progress, page + 1);
            // The end is measured from the top of the page body on the page of the last piece
            // placed, without the gap that follows it.
            end = top + used;
            if (full) {
                ++page;
                top = 0;
            } else {
                top += used + t->gap;
            }
            // A grid with no rows at all leaves lastRow at -1, and the next call would start over
            // with the same empty piece; stopping at finished ends that case too.
            if (finished) break;
        }
    }
    // The pieces have copies of their heights, so the working block can go however the loops
    // ended.
    heights = FreeBlk(u, heights);
    CFmtProgress::ShowFigurePage(progress, 0);
    if (Pending(u)) return Leave(u, kSrcSplit), 0;
    *endPos = end;
    return result;
}
