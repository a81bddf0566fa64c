// Report table output: the pieces of a page painted, the whole grid as one
// HTML table, and the grid as tab-separated text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "project/docaccess.h"
#include "report/rptlbl.h"
#include "report_render/fig_web.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_html.h"
#include "webgen/web_out.h"

using namespace rrutil;

namespace {

// The code renders one table grid in three ways: painted piece by piece on the current page,
// written as a single HTML table, or appended as tab-separated text. Painting goes through
// TablePainter, which walks a piece twice with PieceRows and PieceCols, first for cell contents
// and then for the ruled lines, so both passes must step by the same widths and heights. The HTML
// and text writers ignore pieces and walk the grid row by row. Loops over rows, pieces or columns
// stop when Pending reports an error, and painting and HTML share SplitRange to take range cells
// apart.
constexpr uint16_t kSrcPaint = 0xB416;
constexpr uint16_t kSrcHtml = 0xB423;
constexpr uint16_t kSrcText = 0xB424;

constexpr COLORREF kWhite = 0xFFFFFF;

// Deeper levels share the last indent, so callers may add to their level without running past
// entry 10.
const char* Indent(int level) {
    return HTML_INDENT[std::clamp(level, 0, 10)];
}

// The text of range cells: label, minimum and maximum back to back.
struct RangeParts {
    const char* label = "";
    const char* minimum = "";
    const char* maximum = "";
};
// The results point into the block, so they must not outlive the cell text. A null block or a
// missing part gives an empty string, never a null pointer.
RangeParts SplitRange(MORVELL_UTIL* u, const char* block) {
    RangeParts r;
    if (!block) return r;
    const long n = Size(u, block);
    const char* parts[3] = {"", "", ""};
    long at = 0;
    // A part counts if its terminator lies within the block. "Age", "18" and "65" with their
    // terminators take 10 bytes, and at moves from 0 to 4, 7 and 10.
    for (int i = 0; i < 3 && at < n; ++i) {
        const void* end = std::memchr(block + at, 0, size_t(n - at));
        if (!end) break;
        parts[i] = block + at;
        at = static_cast<const char*>(end) - block + 1;
    }
    r.label = parts[0];
    r.minimum = parts[1];
    r.maximum = parts[2];
    return r;
}

// The rows of a piece: its header rows, then its body rows.
template <class F> void PieceRows(const TABLE_GRID* g, const TABLE_PIECE& p, F f) {
    // Header rows count from 0, while firstRow and lastRow count from 1 and are inclusive. Two
    // header rows and a piece of rows 5 to 7 visit indexes 0, 1, 4, 5, 6.
    for (int r = 0; r < g->headRows; ++r)
        f(r);
    for (int r = p.firstRow - 1; r <= p.lastRow - 1; ++r)
        f(r);
}
// Its columns, stepping by span: the stub columns, then its data columns.
template <class F> void PieceCols(const RPT_TABLE* t, const TABLE_PIECE& p, int row, F f) {
    const TABLE_GRID* g = RptTbl_Grid(t);
    auto run = [&](int from, int to) {
        for (int c = from; c <= to && !Pending(U());) {
            int w = 0;
            // The lower limit of 1 keeps the loop moving should the span come back as 0. The width
            // w comes from the same call and covers the span within this piece.
            const int span = std::max(1, RptTbl_ColSpan(t, row, c, &p, &w));
            f(c, w);
            c += span;
        }
    };
    // Bounds are inclusive, so a grid without stub columns runs from 0 to -1 and visits nothing.
    run(0, g->stubCols - 1);
    run(p.firstCol - 1, p.lastCol - 1);
}

void Line(PRINTPAINT* pp, int x1, int y1, int x2, int y2) {
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    pp->Polyline(pts, 2, 0);
}

// The brush stays set to this colour afterwards; callers must put it back.
void Fill(PRINTPAINT* pp, COLORREF colour, RECT r) {
    pp->UseBrush(LOGBRUSH{0, colour, 0});
    pp->FillRect(r, 0);
}

// Draws pieces with a borrowed table and paint target. Piece sets lh_ and pad_ before anything
// else reads them. shaded_ records that pp_ still holds a shading colour, which must be undone
// before an unshaded cell and at the end of the piece.
class TablePainter {
public:
    TablePainter(RPT_TABLE* t, PRINTPAINT* pp, uint32_t bar)
        : t_(t), g_(RptTbl_Grid(t)), pp_(pp), bar_(bar) {}

    // x0 and y0 are the top left corner of the grid itself, below any continuation label. Lines
    // come last so that cell fills cannot cover them.
    void Piece(const TABLE_PIECE& p, int x0, int y0, int lh) {
        lh_ = lh;
        pad_ = t_->padding;
        int y = y0;
        PieceRows(g_, p, [&](int r) {
            const int rowH = RptTbl_RowHeight(t_, r, &p);
            int x = x0;
            PieceCols(t_, p, r, [&](int c, int w) {
                Cell(p, r, c, x, y, w, rowH);
                x += w;
            });
            // Row height excludes padding, so a height of 30 with padding 4 advances y by 38.
            // Lines must advance by the same amount.
            y += rowH + 2 * pad_;
        });
        if (shaded_) Unshade();
        Lines(p, x0, y0);
    }

private:
    void Unshade() {
        pp_->SetBkColor(kWhite);
        pp_->UseBrush(LOGBRUSH{0, 0, 0});
        shaded_ = false;
    }

    void Cell(const TABLE_PIECE& p, int r, int c, int x, int y, int w, int rowH) {
        const TABLE_CELL* cell = RptTbl_Cell(t_, r, c);
        // A cell merged upward is covered by the cell that owns the span, so painting it would
        // overwrite that cell.
        if (!cell || (cell->flags & TBLCELL_MERGE_UP)) return;
        int h = 0;
        // h receives the height of the spanned rows inside this piece, which the fill and
        // bottom-aligned text rely on.
        RptTbl_RowSpan(t_, r, c, &p, &h);
        const int shade = TblCell_Shade(*cell);
        if (shade && !(t_->flags & RPTTBL_NO_SHADE)) {
            const COLORREF colour = shade == 2 ? g_->shade2 : g_->shade1;
            Fill(pp_, colour, RECT{x, y, x + w, y + h});
            // Text drawn on the fill needs the same background colour, or it could stand in a
            // white box.
            pp_->SetBkColor(colour);
            shaded_ = true;
        } else if (shaded_) {
            Unshade();
        }
        const int kind = TblCell_Kind(*cell);
        const bool vert = (cell->flags & TBLCELL_VERT) != 0;
        // Vertical text runs along the row height, so that is its available length; other text has
        // the cell width less padding on both sides.
        const int textW = vert ? rowH : w - 2 * pad_;
        if (kind == 3) return Bar(*cell, x, y, w, rowH);
        if (kind != 1 && kind != 2 && kind != 4) return;
        const char* text = cell->text;
        RangeParts range;
        if (kind == 4) {
            range = SplitRange(U(), cell->text);
            text = range.label;
        }
        const bool wrapped = (cell->flags & TBLCELL_WRAP) != 0;
        const int align = kind == 4 ? 1 : TblCell_Align(*cell);
        // Unwrapped text is anchored at its left, middle or right, while wrapped text keeps the
        // left edge because textW and align are passed on. For horizontal text with x 100, w 80
        // and padding 4, the anchors are 104, 140 and 176.
        int ax = x + pad_;
        if (!wrapped && (kind == 4 || align == 1))
            ax = x + pad_ + textW / 2;
        else if (!wrapped && align == 2)
            ax = x + pad_ + textW;
        // Vertical text starts at the bottom of the span and reads upward.
        int ay = vert ? y + h - pad_ : y + pad_;
        if (text && *text) {
            if (wrapped) {
                TEXTWRAP* wrap = nullptr;
                POINT ext{};
                // Wrapping comes first because its extent is needed to place bottom-aligned text.
                // The wrap block is then reused for drawing and freed here.
                pp_->TextWrap(text, &wrap, &ext, textW, align, 0, 0, 0, nullptr, nullptr, nullptr);
                // Value 2 in these flag bits means bottom alignment. With y 200, h 60, padding 4
                // and text 24 high, the text starts at 232.
                if (!vert && ((cell->flags >> 13) & 3) == 2) ay = y + h - pad_ - ext.y;
                // The angle is in tenths of a degree and must return to 0, or later text would be
                // turned as well.
                if (vert) pp_->SetAngle(900);
                pp_->TextOutA(text, wrap, POINT{ax, ay}, textW, align, 0, 0, 0);
                if (vert) pp_->SetAngle(0);
                if (wrap) FreeBlk(U(), wrap);
            } else if (vert) {
                pp_->TextOutVert(text, POINT{ax, ay}, align);
            } else {
                if (((cell->flags >> 13) & 3) == 2) ay = y + h - pad_ - lh_;
                pp_->TextOutA(text, POINT{ax, ay}, align);
            }
        }
        if (kind == 4) {
            // Minimum and maximum share the last line of the cell, at its left and right edges,
            // beneath the label.
            const int ly = y + h - pad_ - lh_;
            pp_->TextOutA(range.minimum, POINT{x + pad_, ly}, 0);
            pp_->TextOutA(range.maximum, POINT{x + w - pad_, ly}, 2);
        }
    }

    // Bar values and the zero position are thousandths of the cell width. With width 400, zero at
    // 250 and value -100, the axis stands at x + 100 and the bar fills x + 60 to x + 100.
    void Bar(const TABLE_CELL& cell, int x, int y, int w, int rowH) {
        const int z = g_->zeroPos, v = cell.bar;
        int from = x, to = x + int(long(v) * w / 1000);
        if (z >= 1) {
            const int x0 = x + int(long(w) * z / 1000);
            // The axis includes the padding, so it joins up from row to row, while the bar is one
            // text line high.
            Line(pp_, x0, y, x0, y + 2 * pad_ + rowH);
            from = x0;
            to = x0 + int(long(w) * v / 1000);
        }
        // A negative value ends left of the axis, so the ends are swapped; a bar of zero width is
        // not filled.
        if (from > to) std::swap(from, to);
        if (to > from) Fill(pp_, bar_, RECT{from, y + pad_, to, y + pad_ + lh_});
        // In a shaded stretch the reset is left to Unshade, which also restores the text
        // background.
        if (!shaded_) pp_->UseBrush(LOGBRUSH{0, 0, 0});
    }

    // The outer left and top edges are drawn once; each visited cell that is not skipped then adds
    // its own right and bottom edges.
    void Lines(const TABLE_PIECE& p, int x0, int y0) {
        // Pieces after the first count the continuation label in their height, but y0 already lies
        // below it. The first piece is recognised by address, so p must refer into the pieces
        // array and not to a copy.
        const int labelH = &p != g_->pieces ? lh_ : 0;
        Line(pp_, x0, y0, x0, y0 + p.height - labelH);
        Line(pp_, x0, y0, x0 + p.width, y0);
        int y = y0;
        PieceRows(g_, p, [&](int r) {
            const int rowH = RptTbl_RowHeight(t_, r, &p);
            int x = x0;
            PieceCols(t_, p, r, [&](int c, int w) {
                const TABLE_CELL* cell = RptTbl_Cell(t_, r, c);
                // A span cut by a page or column break has its owner outside this part, so the
                // merged cell at the cut draws the edges. If rows 8 to 12 are merged and the piece
                // starts at row 11, index 10 does so.
                const bool rowCut = r == 0 || r == p.firstRow - 1;
                const bool colCut = c == 0 || c == p.firstCol - 1;
                const bool skip = ((cell->flags & TBLCELL_MERGE_UP) && !rowCut) ||
                                  ((cell->flags & TBLCELL_MERGE_LEFT) && !colCut);
                if (!skip) {
                    int h = 0;
                    RptTbl_RowSpan(t_, r, c, &p, &h);
                    Line(pp_, x + w, y, x + w, y + h);
                    Line(pp_, x, y + h, x + w, y + h);
                }
                x += w;
            });
            y += rowH + 2 * pad_;
        });
    }

    RPT_TABLE* t_;
    const TABLE_GRID* g_;
    PRINTPAINT* pp_;
    COLORREF bar_;
    int lh_ = 0, pad_ = 0;
    bool shaded_ = false;
};

// The continuation label: report label 42 up to its '|'.
std::string ContinuationLabel() {
    // The buffer starts empty, so a lookup that writes nothing leads to the fixed fallback text.
    char buf[kRptLblMax + 1] = "";
    RptLbl_GetText(RptLbl_ProjectSet(), 42, buf, 1, nullptr);
    std::string s = buf;
    if (size_t bar = s.find('|'); bar != std::string::npos) s.resize(bar);
    return s.empty() ? "[Continuing table]" : s;
}

} // namespace

// The result is 0 on every path, so it says nothing about success; errors go through Report.
int RptTbl_Paint(RPT_TABLE* t, PRINTPAINT* pp, const TXSTY_RCD* style, const TILE_REF* ref,
                 DOCUMENT* doc, uint32_t barColour) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return 0;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Report(u, kSrcPaint, 0xD003), 0;
    if (CheckOutput(u, kSrcPaint, pp, style, ref, doc)) return 0;
    if (g->pieceCount > 0 && !g->pieces) return Report(u, kSrcPaint, 0xD011), 0;
    const FIG_LAYOUT* lay = Layout(u, kSrcPaint, ref);
    if (!lay) return 0;
    // A page before the figure's start draws nothing.
    const int index = pp->page - lay->startPage;
    // Testing for no pieces first keeps the index of the last piece from becoming -1. That piece's
    // page then shows whether the table has already ended.
    if (index < 0 || g->pieceCount == 0 || g->pieces[g->pieceCount - 1].page < index) return 0;
    TXSTY_PRINTPAINT tp(pp);
    TxSty_SelectFont(style, &tp);
    // The line height is read after the font is selected, because it has to fit the text about to
    // be drawn.
    const int lh = pp->lineHeight;
    const int x = lay->startX + lay->indentLeft;
    TablePainter painter(t, pp, barColour);
    for (int i = 0; i < g->pieceCount && !Pending(u); ++i) {
        const TABLE_PIECE& p = g->pieces[i];
        // Pieces must be in page order: earlier ones are passed over and the first later one ends
        // the loop.
        if (p.page < index) continue;
        if (p.page > index) break;
        int y = doc->margin[2] + p.top;
        // Each piece but the table's first gets the label, which pushes the grid down by one line.
        if (i > 0) {
            pp->TextOutA(ContinuationLabel().c_str(), POINT{x, y}, 0);
            y += lh;
        }
        painter.Piece(p, x, y, lh);
    }
    // Reset the brush and background here too, so that a loop ended early leaves no table colours
    // behind.
    pp->UseBrush(LOGBRUSH{0, 0, 0});
    pp->SetBkColor(kWhite);
    return Leave(u, kSrcPaint), 0;
}

// rc holds the first write error and blocks the writes that follow. A pending error takes
// precedence, and then the result of Leave is returned.
int RptTbl_WriteHtml(RPT_TABLE* t, WEB_OUT* out, const TXSTY_RCD* style, const TILE_REF* ref,
                     DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Fail(u, kSrcHtml, 0xD003);
    if (int e = CheckOutput(u, kSrcHtml, out, style, ref, doc)) return e;
    if (level < 0) return Fail(u, kSrcHtml, 0xD005);
    if (g->pieceCount > 0 && !g->pieces) return Fail(u, kSrcHtml, 0xD011);
    const char* ia = Indent(level);
    const char* rowIndent = Indent(level + 1);
    const char* cellIndent = Indent(level + 2);
    const char* innerIndent = Indent(level + 3);
    const int barH = Doc_PixelsToText(doc, style->size, 16);
    int rc = WebOut_Printf(
        out, "\r\n%s<table cellspacing=\"0\" cellpadding=\"3\" border=\"1\">\r\n%s", ia, ia);
    if (!rc) rc = Web_FontOpen(doc, out, style);
    // The lowest byte of the colour is red, so 0x336699 becomes #996633.
    auto colour = [](uint32_t c) {
        char b[32];
        std::snprintf(b, sizeof b, " bgcolor=\"#%02X%02X%02X\"", c & 0xFF, (c >> 8) & 0xFF,
                      (c >> 16) & 0xFF);
        return std::string(b);
    };
    // Sets rc without looking at its old value, so it must not be called once a write has failed.
    auto writeRow = [&](int r) {
        // The row takes the shading most of its cells have.
        int counts[4] = {0, 0, 0, 0};
        // A spanning cell counts once, whatever the number of columns it covers.
        for (int c = 0; c < g->cols;) {
            counts[TblCell_Shade(*RptTbl_Cell(t, r, c))]++;
            c += std::max(1, RptTbl_ColSpan(t, r, c, nullptr, nullptr));
        }
        int rowShade = 0;
        // A tie with the unshaded cells leaves the row plain, and a tie between the shades picks
        // the first. Counts of 1, 2 and 2 therefore give shade 1.
        if (counts[0] < counts[1] || counts[0] < counts[2])
            rowShade = counts[2] > counts[1] ? 2 : 1;
        const std::string rowAttr =
            rowShade ? colour(rowShade == 2 ? g->shade2 : g->shade1) : std::string();
        rc = WebOut_Printf(out, "\r\n%s<tr%s>\r\n", rowIndent, rowAttr.c_str());
        for (int c = 0; c < g->cols && !rc && !Pending(u);) {
            const TABLE_CELL* cell = RptTbl_Cell(t, r, c);
            int colW = 0;
            const int span = std::max(1, RptTbl_ColSpan(t, r, c, nullptr, &colW));
            const int rows = std::max(1, RptTbl_RowSpan(t, r, c, nullptr, nullptr));
            // Keep the starting column, because c moves on before merged cells are skipped;
            // otherwise the skip would loop forever.
            const int here = c;
            c += span;
            // The colspan and rowspan of the owning cell already cover these positions, and an
            // extra td would shift the row.
            if (cell->flags & (TBLCELL_MERGE_LEFT | TBLCELL_MERGE_UP)) continue;
            const int shade = TblCell_Shade(*cell);
            std::string bg;
            // Cells matching the row inherit its colour. An unshaded cell in a shaded row needs
            // explicit white.
            if (shade != rowShade)
                bg = colour(shade == 0 ? 0xFFFFFF : shade == 2 ? g->shade2 : g->shade1);
            char cs[32] = "", rs[32] = "";
            if (span > 1) std::snprintf(cs, sizeof cs, " colspan=\"%d\"", span);
            if (rows > 1) std::snprintf(rs, sizeof rs, " rowspan=\"%d\"", rows);
            const bool vert = (cell->flags & TBLCELL_VERT) != 0;
            const bool wraps = (cell->flags & TBLCELL_WRAP) != 0;
            const int width = Doc_PixelsToText(doc, g->colEntries[here].width, 125);
            switch (TblCell_Kind(*cell)) {
            case 0:
                rc = WebOut_Printf(out, "%s<td%s%s%s>&nbsp;</td>\r\n", cellIndent, bg.c_str(), cs,
                                   rs);
                break;
            case 1:
            case 2: {
                const char* text = cell->text;
                const bool cr = text && std::strchr(text, '\r');
                rc = WebOut_Printf(out, "%s<td%s%s%s%s%s>", cellIndent,
                                   vert || wraps || cr ? "" : " nowrap",
                                   Web_AlignAttr(TblCell_Align(*cell)), bg.c_str(), cs, rs);
                // Empty text becomes a non-breaking space, since browsers may leave out the
                // borders of an empty cell.
                if (!rc)
                    rc = text && *text ? Web_WriteStyledText(doc, out, style, text)
                                       : WebOut_Write(out, "\xA0");
                if (!rc) rc = WebOut_Write(out, "</td>\r\n");
                break;
            }
            case 3: {
                const int l = int(cell->bar * 0.001 * width);
                if (g->zeroPos) {
                    int s = int(g->zeroPos * 0.001 * width);
                    // A negative bar starts left of zero, so the spacer before it shrinks. With
                    // width 200, zero at 500 and bar -250, a spacer of 50 precedes a bar of 50
                    // that ends at 100.
                    if (l < 0) s += l;
                    rc =
                        WebOut_Printf(out,
                                      "%s<td width=\"%d\"%s><img src=\"wxspacer.gif\" width=\"%d\" "
                                      "height=\"%d\" alt=\"wxspacer.gif\">",
                                      cellIndent, width, bg.c_str(), s, barH);
                    if (!rc)
                        rc = WebOut_Printf(
                            out, "<img src=\"bar_c0.gif\" width=\"%d\" height=\"%d\"></td>\r\n",
                            std::abs(l), barH);
                } else {
                    rc = WebOut_Printf(out,
                                       "%s<td width=\"%d\"%s><img src=\"bar_c0.gif\" width=\"%d\" "
                                       "height=\"%d\" alt=\"bar_c0.gif\"></td>\r\n",
                                       cellIndent, width, bg.c_str(), l, barH);
                }
                break;
            }
            case 4: {
                // A range becomes a nested table, with the label on the first row and minimum and
                // maximum sharing the second.
                const RangeParts p = SplitRange(u, cell->text);
                rc = WebOut_Printf(
                    out,
                    "\r\n%s<td width=\"%d\"%s><table cellspacing=\"0\" cellpadding=\"3\" "
                    "border=\"0\" width=\"100%%\">\r\n",
                    cellIndent, width, bg.c_str());
                if (!rc)
                    rc = WebOut_Printf(out, "%s<tr width=\"100%%\"><td%s%s%s%s>", innerIndent,
                                       vert || wraps ? "" : " nowrap", Web_AlignAttr(1), cs, rs);
                if (!rc) rc = Web_WriteStyledText(doc, out, style, p.label);
                if (!rc)
                    rc = WebOut_Printf(out, "</td></tr>\r\n%s<tr><td%s%s%s nowrap width=\"50%%\">",
                                       innerIndent, Web_AlignAttr(0), cs, rs);
                if (!rc) rc = Web_WriteStyledText(doc, out, style, p.minimum);
                if (!rc)
                    rc = WebOut_Printf(out, "</td>\r\n%s<td%s%s%s nowrap width=\"50%%\">",
                                       innerIndent, Web_AlignAttr(2), cs, rs);
                if (!rc) rc = Web_WriteStyledText(doc, out, style, p.maximum);
                if (!rc) rc = WebOut_Write(out, "</td></tr></table></td>\r\n");
                break;
            }
            case 5:
                // The program's own picture tags: written as they are.
                if (cell->text && *cell->text) {
                    rc = WebOut_Printf(out, "%s<td%s%s>", cellIndent, cs, rs);
                    if (!rc) rc = WebOut_Write(out, cell->text);
                    if (!rc) rc = WebOut_Write(out, "</td>\r\n");
                }
                break;
            default:
                break;
            }
        }
        if (!rc) rc = WebOut_Printf(out, "%s</tr>\r\n", rowIndent);
    };
    for (int r = 0; r < g->rows && !rc && !Pending(u); ++r) {
        // Header rows are repeated before every 15th row unless eight or fewer rows remain. With
        // 40 rows and 2 header rows this happens before indexes 15 and 30; with 36 rows, only
        // before 15.
        if (r > g->headRows && r % 15 == 0 && r < g->rows - 8)
            for (int h = 0; h < g->headRows && !rc; ++h)
                writeRow(h);
        if (!rc) writeRow(r);
    }
    // The closing tags are skipped after an error, so a failed call leaves the table markup
    // incomplete.
    if (!rc && !Pending(u)) rc = Web_FontClose(doc, out, style);
    if (!rc && !Pending(u)) rc = WebOut_Printf(out, "\r\n%s</table>\r\n", ia);
    if (Pending(u)) return Leave(u, kSrcHtml);
    return rc;
}

// Appends to the caller's text without clearing it, ending each row with a carriage return and
// line feed.
void RptTbl_WriteText(RPT_TABLE* t, VSTR* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcText)) return;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) return Report(u, kSrcText, 0xD003);
    if (!text) return Report(u, kSrcText, 0xD001);
    char plain[10001];
    for (int r = 0; r < g->rows && !Pending(u); ++r) {
        for (int c = 0; c < g->cols; ++c) {
            const TABLE_CELL* cell = RptTbl_Cell(t, r, c);
            const int kind = TblCell_Kind(*cell);
            const bool merged = (cell->flags & (TBLCELL_MERGE_LEFT | TBLCELL_MERGE_UP)) != 0;
            // Merged and empty cells still add their tab, so later columns keep their place: "A",
            // a merged cell and "B" give two tabs between A and B.
            if (merged || kind == 0 || kind == 5) {
                if (c > 0) text->AddStrs("\t");
            } else if (kind == 1 || kind == 2) {
                if (c > 0) text->AddStrs("\t");
                PlainText(u, cell->text, plain);
                text->AddStrs(plain);
            }
        }
        text->AddStrs("\r\n");
    }
    Leave(u, kSrcText);
}
