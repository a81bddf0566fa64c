/*
 * Writes a grid tile, a table of questions in rows and columns, as HTML table rows for a survey
 * page. Web_WriteGridTile31 first measures the rows and columns into a WEB_GRID_LAYOUT, and the
 * row writers then rely on that layout for their cell counts. Blank rows become heading rows, the
 * others go through Web_WriteGridItemRow. When the rows are shuffled, the item rows are walked
 * twice: a collecting pass stores their strings in server script, and a writing pass prints calls
 * that fetch them back. Both passes have to number sets, items and strings alike. The current row
 * and column live in the tile reference, so every helper works on the cell where the walk stands.
 */
#include "webgen/web_gridtile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "project/docaccess.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_number.h"
#include "webgen/web_class.h"
#include "webgen/web_css.h"
#include "webgen/web_qcells.h"
#include "webgen/web_pagetiles.h"
#include "webgen/web_paths.h"
#include "webgen/web_qint.h"

using namespace projutil;
using namespace webq;

namespace {

enum : uint16_t {
    kSrcGridTile = 0xD199,
    kSrcHeadRows = 0xD19A,
    kSrcItemRow = 0xD19B,
    kSrcGapCells = 0xD1C5,
};

// Indexed by the divider code 1 to 4. Entry 0 is not read, since code 0 takes the branch with a
// single gap cell.
const char* const kDividerColours[5] = {"", "#000000", "#FF0000", "#00FF00", "#0000FF"};

// Steps through the columns of the current row: f(column index); stops at
// the first non-zero result.
template <class F> int EachCol(TILE_REF* ref, F f) {
    // The position is kept in ref, so the callback must not step the columns itself. A tile
    // without columns gives 0, and a non-zero result leaves the walk on the column that caused it.
    for (bool ok = Grid_TileRestartCols(ref); ok; ok = Grid_TileNextCol(ref, nullptr))
        if (int rc = f(int(ref->walk.col))) return rc;
    return 0;
}

template <class F> int EachRow(TILE_REF* ref, F f) {
    // Callbacks may run EachCol inside this loop, as the row writers do.
    for (bool ok = Grid_TileRestartRows(ref); ok; ok = Grid_TileNextRow(ref, nullptr))
        if (int rc = f()) return rc;
    return 0;
}

bool IsRatingAbove(const WEB_QINFO& q) {
    return q.scaleKind == SC_RATING && LabelsAbove(&q);
}

// End label n (0 low, 1 middle, 2 high) of a scale in language slot 0.
std::string EndLabel(const SCALE_RCD* s, int n) {
    // An absent scale, an absent list, an index past the end and the no-text mark all give an
    // empty string, so callers need only one test.
    const PACKEDSTR* l = s ? Lang_GetLabelList(s->endLabels, 0) : nullptr;
    const char* t = l && n < PACKEDSTR::Count(l) ? PACKEDSTR::GetStr(l, n) : nullptr;
    return t && !Lang_IsNoTextMark(t) ? t : "";
}

int BoxCellWidth(const WEB_QINFO& q) {
    // The division comes before the conversion to pixels: a width of 3000 over 5 columns converts
    // 600. The lower limit of 1 avoids a division by zero.
    return Pix(q.doc, q.width / std::max<int>(1, q.columns));
}

std::string Div(int indent, int left) {
    if (indent && left)
        return Fmt("<div style=\"text-indent: %dpx; margin-left: %dpx\">", indent, left);
    if (indent) return Fmt("<div style=\"text-indent: %dpx\">", indent);
    if (left) return Fmt("<div style=\"margin-left: %dpx\">", left);
    return "";
}

// The automatic number of the current row (at most max characters).
std::string AutoNumber(TILE_REF* ref, const DOCUMENT* doc, int max) {
    // Without an owner there is no number. The buffer has one place more than max for the
    // terminator, and returning c_str() cuts the string at that terminator.
    if (doc->owner < 1) return "";
    std::string num(size_t(max) + 1, '\0');
    // The current row counts from 0, while the numbering takes it from 1.
    Tile_ExpandAutoNum(ref, Grid_TileCurRow(ref) + 1, doc->owner, &num[0], max + 1);
    return num.c_str();
}

// The current row's label in the document's language, after its automatic
// number when asked.
std::string RowText(TILE_REF* ref, const DOCUMENT* doc, bool withNumber) {
    std::string text = withNumber ? AutoNumber(ref, doc, 2000) : "";
    const char* label = Grid_TileRowLabel(ref, doc->language, 1);
    if (label && !Lang_IsNoTextMark(label)) text += label;
    return text;
}

int WriteClass(WEB_SETTINGS* w, WEB_OUT* out, int style, const std::string& text) {
    return Web_WritePtcClass(WebSet_Doc(w), out, style, text.c_str(), WebSet_AnsDigits(w));
}

QST_RCD* QstOf(const TILE_REF* ref, int q) {
    // Question numbers start at 1. A number outside the store gives null instead of reading past
    // the array.
    QST_STORE* st = ref->store ? ref->store : Qst_ProjectStore();
    return q >= 1 && q <= Qst_Count(st) ? st->qsts[q - 1].rcd : nullptr;
}

} // namespace

int Web_WriteGridGapCells(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int col, const char* attr,
                          int level, int divider, int* ansWidth, int* carried) {
    if (int rc = Enter(w, kSrcGapCells)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    // A divider above 4 would read past the colour table. Negative codes are allowed and ask for
    // one merged cell.
    if (!out || !ref || !ref->grid || !attr || !carried || divider > 4)
        return Fail(u, kSrcGapCells, MVERR_RANGE);
    const DOCUMENT* doc = WebSet_Doc(w);
    int gap = 0;
    TILE_POS cell{}, ans{};
    if (col >= 0) {
        Grid_TileCellAreas(ref, &cell, &ans);
        if (Pending(u)) return Leave(u, kSrcGapCells);
        if (ansWidth) *ansWidth = Pix(doc, ans.right - ans.left);
        // The first column starts a fresh row, so whatever an earlier row left in carried is
        // dropped.
        if (col == 0) *carried = 0;
        gap = ans.left - cell.left;
    }
    if (col != 0 && *carried < 0) return Fail(u, kSrcGapCells, MVERR_RANGE);
    // The space right of one answer area and the space left of the next become a single gap. If
    // the previous column carried 120 and this one has 180 on its left, 300 is converted at once,
    // which avoids rounding twice. With a negative col only the carried part remains, and that
    // closes the row.
    const int width = Pix(doc, gap + *carried);
    *carried = col >= 0 ? cell.right - ans.right : 0;
    // A gap of no width writes no cell. The carried space has already been updated for the next
    // column by then.
    if (width <= 0) return 0;
    const char* in = Ind(level);
    std::string text;
    // Code 0 gives one cell. A negative code spans the three cells a divider takes in other rows,
    // without drawing the line. Codes 1 to 4 write left part, line and right part: a gap of 11
    // pixels becomes 5, 1 and 5, and one of 10 becomes 5, 1 and 4.
    if (divider == 0) {
        // Every grid row has them: put together in place.
        text.reserve(160);
        text.append(in).append("<td width=\"").append(std::to_string(width)).append("\"");
        text.append(attr).append(">").append(kSpacer).append("</td>\r\n");
    } else if (divider < 0)
        text = in + Fmt("<td colspan=\"3\"%s>&nbsp;</td>\r\n", attr);
    else
        text =
            in + Fmt("<td width=\"%d\"%s>%s</td>\r\n", width / 2, attr, kSpacer) + in +
            Fmt("<td width=\"1\" bgcolor=\"%s\">%s</td>\r\n", kDividerColours[divider], kSpacer) +
            in + Fmt("<td width=\"%d\"%s>%s</td>\r\n", width - width / 2 - 1, attr, kSpacer);
    return Put(out, text);
}

int Web_WriteGridHeadRows(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_GRID_LAYOUT* g,
                          const char* attr) {
    if (int rc = Enter(w, kSrcHeadRows)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !ref->grid || !g || !g->cols || !attr || !Grid_TileRowIsBlank(ref))
        return Fail(u, kSrcHeadRows, MVERR_RANGE);
    const int L = g->level;
    const bool above = g->hasLabelsAbove, ruled = g->boxStyle == 1;
    const bool labelRow = g->hasColLabels || g->hasEndLabels;
    // Cells of columns without questions reach down from the label row over the rows that follow:
    // the rule row and the row of labels above the boxes, or just the latter. The later rows must
    // then leave those cells out, or the columns would shift.
    const int rowspan = ruled && above ? 3 : above ? 2 : 0;
    const auto spacerRow = [&](int height) {
        return std::string(Ind(L + 1)) + "<tr>\r\n" + Ind(L + 2) +
               Fmt("<td colspan=\"%d\" height=\"%d\">%s</td>\r\n", g->span, height, kSpacer) +
               Ind(L + 1) + "</tr>\r\n";
    };
    const auto info = [&](int c) -> const WEB_QINFO& {
        return g->cols[std::clamp(c, 0, g->colCount - 1)];
    };
    // The gap cells before column c of the heading rows (-1: after the last).
    int carried = 0;
    bool prevItem = false;
    const auto gap = [&](int c) {
        // Heading rows merge the divider's three cells into one, so the line itself does not run
        // through the headings.
        const int code = c >= 0 && prevItem && g->divider ? -1 : 0;
        return Web_WriteGridGapCells(w, out, ref, c, "", L + 2, code, nullptr, &carried);
    };
    // The frame of one heading row: open it, reset the gap state, write gap and cell for each
    // column, then the last gap and the end tag. Resetting carried and prevItem matters because
    // the previous row leaves its own values in them.
    const auto row = [&](const char* open, auto cellOf) -> int {
        if (int rc = Put(out, std::string(Ind(L + 1)) + open + "\r\n")) return rc;
        carried = 0;
        prevItem = false;
        if (int rc = EachCol(ref, [&](int c) {
                if (c >= g->colCount) return 0;
                if (int rc = gap(c)) return rc;
                const bool item = Grid_TileColHasItem(ref);
                if (int rc = cellOf(c, item)) return rc;
                prevItem = item;
                return 0;
            }))
            return rc;
        if (Pending(u)) return int(Leave(u, kSrcHeadRows));
        if (int rc = gap(-1)) return rc;
        return Put(out, std::string(Ind(L + 1)) + "</tr>\r\n");
    };
    // A blank row further down repeats the headings, so it is set off from the rows above by 8
    // pixels. The first row needs no such space.
    if (Grid_TileCurRow(ref) != 0)
        if (int rc = Put(out, spacerRow(8))) return rc;
    const std::string trOpen = "<tr" + std::string(attr) + ">";
    if (labelRow) {
        if (int rc = row("<tr>", [&](int c, bool item) -> int {
                const WEB_QINFO& q = info(c);
                if (item) {
                    const char* label = Grid_TileColLabel(ref, 0, 1);
                    std::string text = label && !Lang_IsNoTextMark(label) ? label : "";
                    // A no-break space keeps the cell from being empty.
                    if (text.empty()) text = "\xA0";
                    if (int rc = Put(
                            out, std::string(Ind(L + 2)) +
                                     Fmt("<td colspan=\"%d\" align=\"%s\" valign=\"%s\" %s>",
                                         q.columns, Grid_TileColLabelAlign(ref) ? "center" : "left",
                                         ruled ? "bottom" : "top", attr)))
                        return rc;
                    if (int rc = WriteClass(w, out, Grid_TileScLabelStyle(ref), text)) return rc;
                    return Put(out, "</td>\r\n");
                }
                const std::string span = rowspan ? Fmt(" rowspan=\"%d\"", rowspan) : "";
                return Put(out, std::string(Ind(L + 2)) +
                                    (q.columns >= 2
                                         ? Fmt("<td%s colspan=\"%d\" %s>&nbsp;</td>\r\n",
                                               span.c_str(), q.columns, attr)
                                         : Fmt("<td%s %s>&nbsp;</td>\r\n", span.c_str(), attr)));
            }))
            return rc;
    }
    // True when the label row has already filled the places of the columns without questions. The
    // rule row then writes cells only for the question columns.
    const bool covered = labelRow && rowspan > 0;
    if (ruled && above) {
        if (int rc = row(trOpen.c_str(), [&](int c, bool item) -> int {
                const WEB_QINFO& q = info(c);
                if (item)
                    return Put(
                        out,
                        std::string(Ind(L + 2)) +
                            Fmt("<td%s>%s</td>\r\n",
                                q.columns != 1 ? Fmt(" colspan=\"%d\"", q.columns).c_str() : "",
                                LabelsAbove(&q) ? kRule : "&nbsp;"));
                return covered ? 0 : Put(out, std::string(Ind(L + 2)) + "<td>&nbsp;</td>\r\n");
            }))
            return rc;
    }
    if (above) {
        if (int rc = row(trOpen.c_str(), [&](int c, bool item) -> int {
                const WEB_QINFO& q = info(c);
                if (!item) {
                    if (labelRow) return 0;
                    std::string cells;
                    // The label column may be split into up to three cells. They are written one
                    // by one here so that the browser gets the widths w1 and w2 for the split.
                    const int n = c == g->labelCol ? q.columns : 1;
                    if (n >= 2)
                        cells += Ind(L + 2) + Fmt("<td width=\"%d\">&nbsp;</td>\r\n", g->w1);
                    if (n >= 3)
                        cells += Ind(L + 2) + Fmt("<td width=\"%d\">&nbsp;</td>\r\n", g->w2);
                    cells += std::string(Ind(L + 2)) + "<td>&nbsp;</td>\r\n";
                    return Put(out, cells);
                }
                if (!LabelsAbove(&q))
                    return Put(out, std::string(Ind(L + 2)) + "<td>&nbsp;</td>\r\n");
                const bool rating = IsRatingAbove(q);
                int deep = 2;
                if (rating) {
                    const int width = Pix(q.doc, q.width);
                    const BOX_LAYOUT* box = ref->box;
                    const bool naBox = box && (box->naPlace != 255 || box->noAnsPlace != 255);
                    // Reserves one box width at the end when the scale has a place for a "not
                    // applicable" or "no answer" box, so the end labels stretch only over the
                    // rating boxes.
                    const int nw = naBox ? width / std::max<int>(1, q.columns) : 0;
                    const bool middle = !EndLabel(q.scale, 1).empty();
                    // The labels share what the 10-pixel separators leave. A width of 300 without
                    // such an extra box gives (300 - 20) / 3 = 93 with a middle label and (300 -
                    // 10) / 2 = 145 without one.
                    const int lw = middle ? (width - nw - 20) / 3 : (width - nw - 10) / 2;
                    const bool reversed =
                        box && int((box->flags & BOX_F_ORDERING) >> 21) == BOX_ORDER_REVERSED;
                    if (int rc = Put(out, std::string("\r\n") + Ind(L + 2) +
                                              Fmt("<td colspan=\"%d\" %s>\r\n", q.columns, attr) +
                                              Ind(L + 3) +
                                              Fmt("<table cellspacing=\"0\" cellpadding=\"0\" "
                                                  "border=\"0\" width=\"%d\">\r\n",
                                                  width) +
                                              Ind(L + 4) + "<tr" + attr + ">\r\n"))
                        return rc;
                    static const char* const kAlign[3] = {"left", "center", "right"};
                    for (int n = 0; n < 3; ++n) {
                        if (n == 1 && !middle) continue;
                        if (n > 0)
                            if (int rc = Put(out, std::string(Ind(L + 5)) +
                                                      Fmt("<td width=\"%d\" %s>%s</td>\r\n", 10,
                                                          attr, kSpacer)))
                                return rc;
                        // With a reversed order the low and high labels change sides, as 2 - n
                        // turns 0 into 2 and 2 into 0; the middle one stays in place.
                        std::string text = EndLabel(q.scale, reversed ? 2 - n : n);
                        if (text.empty()) text = "\xA0";
                        if (int rc = Put(out, std::string(Ind(L + 5)) +
                                                  Fmt("<td width=\"%d\" align=\"%s\" %s>", lw,
                                                      kAlign[n], attr)))
                            return rc;
                        if (int rc = WriteClass(w, out, Qst_AnsAreaLabelStyle(ref), text))
                            return rc;
                        if (int rc = Put(out, "</td>\r\n")) return rc;
                    }
                    std::string close;
                    if (nw > 0)
                        close += Ind(L + 5) + Fmt("<td width=\"%d\">%s</td>\r\n", nw, kSpacer);
                    // The end labels have a table of their own. A second table in the same cell
                    // takes the labels of the single positions, which is why deep becomes 5.
                    close += std::string(Ind(L + 4)) + "</tr>\r\n" + Ind(L + 3) + "</table>\r\n" +
                             Ind(L + 3) + "<table>\r\n" + Ind(L + 4) + "<tr>\r\n";
                    if (int rc = Put(out, close)) return rc;
                    deep = 5;
                }
                const int n = PosCount(ref);
                // One cell per answer position, written into the nested table for a rating and
                // straight into the grid's row otherwise.
                for (int p = 0; p < n; ++p) {
                    char label[2001];
                    Qst_AnsPosLabel(ref, p, q.scale, q.doc, rating ? 0 : 4, label, sizeof label,
                                    nullptr);
                    if (Pending(u)) return int(Leave(u, kSrcHeadRows));
                    if (int rc = Put(out, std::string(Ind(L + deep)) +
                                              Fmt("<td align=\"center\" valign=\"bottom\" "
                                                  "width=\"%d\" %s>",
                                                  BoxCellWidth(q), attr)))
                        return rc;
                    if (int rc = WriteClass(w, out, Qst_AnsAreaLabelStyle(ref), label)) return rc;
                    if (int rc = Put(out, "</td>\r\n")) return rc;
                }
                if (rating)
                    return Put(out, std::string(Ind(L + 4)) + "</tr>\r\n" + Ind(L + 3) +
                                        "</table>\r\n" + Ind(L + 2) + "</td>\r\n");
                return 0;
            }))
            return rc;
    }
    if (!ruled) return Put(out, spacerRow(4));
    return row("<tr>", [&](int c, bool) -> int {
        const WEB_QINFO& q = info(c);
        const int n = c == g->labelCol ? q.columns : std::max<int>(1, q.columns);
        // In a split label column the rule is drawn only under the last part. With three cells, a
        // blank one spans 2 and the rule takes the third.
        if (c == g->labelCol && n > 1)
            return Put(out, std::string(Ind(L + 4)) + Fmt("<td colspan=\"%d\"></td>\r\n", n - 1) +
                                Ind(L + 4) + "<td>" + kRule + "</td>\r\n");
        return Put(out, std::string(Ind(L + 4)) + Fmt("<td colspan=\"%d\">%s</td>\r\n", n, kRule));
    });
}

int Web_WriteGridItemRow(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, const WEB_GRID_LAYOUT* g,
                         int spans, int margin, int indent, const char* attr, WEB_RND_STATE* st,
                         int* scSets) {
    if (int rc = Enter(w, kSrcItemRow)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    const bool heading = ref && ref->grid && Grid_TileRowIsHeading(ref);
    if (!out || !ref || !ref->grid || !g || !g->cols || !attr ||
        !(heading || Grid_TileRowHasItem(ref)))
        return Fail(u, kSrcItemRow, MVERR_RANGE);
    const int mode = ModeOf(st);
    // Shuffled rows need a state, because their strings are either being stored or fetched back.
    // The plain mode would print them in their fixed order.
    if (g->shuffled && mode != WEB_RND_COLLECT && mode != WEB_RND_WRITE)
        return Fail(u, kSrcItemRow, MVERR_RANGE);
    // While collecting, this method sends no markup to out. The strings go to the line buffer, but
    // the columns are still visited in the same order.
    const bool write = mode != WEB_RND_COLLECT;
    DOCUMENT* doc = WebSet_Doc(w);
    const int L = g->level;
    int carried = 0, cellWidth = 0;
    bool prevItem = false;
    const auto gap = [&](int c, const char* a, int level) {
        const int code = c >= 0 && prevItem ? g->divider : 0;
        return Web_WriteGridGapCells(w, out, ref, c, a, level, code, &cellWidth, &carried);
    };
    if (write)
        if (int rc = Put(out, std::string(Ind(L + 1)) + "<tr>\r\n")) return rc;
    int rc = EachCol(ref, [&](int c) -> int {
        if (c >= g->colCount) return 0;
        const bool item = Grid_TileColHasItem(ref);
        // When the label is set in by blank cells, the first gap goes without the row's attribute,
        // so the row's shading starts at the label and not at the edge of the table.
        if (write)
            if (int rc = gap(c, c == 0 && spans != 0 ? "" : attr, L + 2)) return rc;
        if (item) {
            // Works on a copy, because the layout was taken from the first row. The question
            // number and record belong to the current cell, while the sizes stay the same for the
            // whole column.
            WEB_QINFO q = g->cols[c];
            q.qstNum = int16_t(Grid_TileCellQstNum(ref));
            q.qst = QstOf(ref, q.qstNum);
            if (heading) {
                prevItem = true;
                if (!write) return 0;
                return Put(out, std::string(Ind(L + 2)) +
                                    Fmt("<td colspan=\"%d\"%s>&nbsp;</td>\r\n", q.columns, attr));
            }
            // An answer area of several rows gets a nested table, one table row for each i. While
            // collecting, the tags are left out but the cell writer is still called for each i, so
            // its strings keep their order.
            if (q.rows > 1) {
                if (write)
                    if (int rc = Put(
                            out,
                            std::string("\r\n") + Ind(L + 2) +
                                Fmt("<td%s%s><table cellspacing=\"0\" cellpadding=\"0\" "
                                    "border=\"0\">\r\n",
                                    q.columns >= 2 ? Fmt(" colspan=\"%d\"", q.columns).c_str() : "",
                                    attr) +
                                Ind(L + 3) + "<tr>\r\n"))
                        return rc;
                for (int i = 1; i <= q.rows; ++i) {
                    if (i > 1 && write)
                        if (int rc = Put(out, std::string("\r\n") + Ind(L + 3) + "</tr><tr>\r\n"))
                            return rc;
                    if (int rc = Web_WriteAnsCells31(w, out, ref, &q, i, 0, "", L + 4, st, scSets))
                        return rc;
                }
                if (write)
                    if (int rc = Put(out, std::string("\r\n") + Ind(L + 3) + "</tr>\r\n" +
                                              Ind(L + 2) + "</table></td>\r\n"))
                        return rc;
            } else if (int rc =
                           Web_WriteAnsCells31(w, out, ref, &q, 1, 0, attr, L + 2, st, scSets)) {
                return rc;
            }
            prevItem = true;
            return 0;
        }
        prevItem = false;
        if (c != g->labelCol)
            return write ? Put(out, std::string(Ind(L + 2)) + "<td>&nbsp;</td>\r\n") : 0;
        const int style = heading ? Grid_TileHeadingStyle(ref) : Grid_TileRowLabelStyle(ref);
        if (mode == WEB_RND_COLLECT) {
            // The label in its ASP-string form: quotes already doubled, no line ends.
            std::string text = RowText(ref, doc, false);
            std::string html(WEB_OUT_PIECE_MAX, '\0');
            WEB_OUTCUR cur{&html[0], int(html.size()), 0, 0};
            Web_PtcToClassHtml(doc, text.empty() ? "\xA0" : text.c_str(), &cur, style,
                               WebSet_AnsDigits(w), 1);
            if (Pending(u)) return int(Leave(u, kSrcItemRow));
            // A label that does not fit the buffer is reported as an error and not stored cut off.
            if (cur.full) return int(Fail(u, kSrcItemRow, MVERR_LIMIT));
            html.resize(std::strlen(html.c_str()));
            // The text ends up inside a string literal of the server script, which cannot run over
            // a line end.
            html.erase(std::remove_if(html.begin(), html.end(),
                                      [](char ch) { return ch == '\r' || ch == '\n'; }),
                       html.end());
            return LineAddStr(u, kSrcItemRow, st, html);
        }
        const int n = g->cols[c].columns;
        int left = margin, width = cellWidth;
        std::string pre, span;
        // Keeps the split within the three cells the heading rows can write. At least one cell has
        // to remain for the label itself.
        if (n < 1 || n > 3 || spans < 0 || spans > n - 1)
            return int(Fail(u, kSrcItemRow, MVERR_RANGE));
        // Blank cells stand in for part of the margin, so both the label's width and its left
        // margin shrink by their size. With w1 = 10, w2 = 20, a cell width of 300 and a margin of
        // 30, spans 2 leaves a label cell of 270 with margin 0, and spans 1 leaves 290 with margin
        // 20.
        if (n == 3 && spans == 1) {
            pre = Ind(L + 2) + Fmt("<td width=\"%d\">%s</td>\r\n", g->w1, kSpacer);
            span = " colspan=\"2\"";
            width -= g->w1;
            left -= g->w1;
        } else if (n == 3) {
            pre = Ind(L + 2) + Fmt("<td colspan=\"2\">%s</td>\r\n", kSpacer);
            width -= g->w1 + g->w2;
            left -= g->w1 + g->w2;
        } else if (n == 2 && spans != 0) {
            pre = Ind(L + 2) + Fmt("<td width=\"%d\">%s</td>\r\n", g->w1, kSpacer);
            width -= g->w1;
            left -= g->w1;
        } else if (n == 2) {
            span = " colspan=\"2\"";
        }
        if (width < 0) return int(Fail(u, kSrcItemRow, MVERR_RANGE));
        const std::string div = Div(indent, left);
        if (int rc = Put(
                out, pre + Ind(L + 2) +
                         Fmt("<td%s width=\"%d\" valign=\"top\"%s>", span.c_str(), width, attr) +
                         div))
            return rc;
        if (mode == WEB_RND_WRITE && !heading) {
            if (int rc = WriteClass(w, out, style, AutoNumber(ref, doc, 100))) return rc;
            // The set is printed from 0, while item and index count from 1. The index rises with
            // each string fetched for the row, so it has to follow the order in which the
            // collecting pass added them.
            if (int rc = Put(out, Fmt("<%%=WX_RndGridGetStr(%d,%d,%d)%%>", st->set - 1, st->item,
                                      ++st->index)))
                return rc;
        } else {
            std::string text = RowText(ref, doc, true);
            if (int rc = WriteClass(w, out, style, text.empty() ? "\xA0" : text)) return rc;
        }
        if (Pending(u)) return int(Leave(u, kSrcItemRow));
        return Put(out, (div.empty() ? "" : "</div>") + std::string("</td>\r\n"));
    });
    if (rc) return rc;
    if (Pending(u)) return Leave(u, kSrcItemRow);
    if (!write) return 0;
    if ((rc = gap(-1, attr, L + 2))) return rc;
    // Box style 1 draws a rule under the row. This is a second table row with gaps of its own, so
    // carried and prevItem start again, and its cells must add up to the same columns as the row
    // above.
    if (g->boxStyle == 1) {
        if ((rc = Put(out, std::string(Ind(L)) + "</tr>\r\n" + Ind(L) + "<tr>\r\n"))) return rc;
        carried = 0;
        prevItem = false;
        rc = EachCol(ref, [&](int c) -> int {
            if (c >= g->colCount) return 0;
            if (int rc = gap(c, "", L + 1)) return rc;
            prevItem = Grid_TileColHasItem(ref);
            const int n = g->cols[c].columns;
            return Put(out, std::string(Ind(L + 3)) +
                                Fmt("<td%s>%s</td>\r\n",
                                    n >= 2 ? Fmt(" colspan=\"%d\"", n).c_str() : "", kRule));
        });
        if (rc) return rc;
        if ((rc = gap(-1, "", L + 1))) return rc;
    }
    return Put(out, std::string(Ind(L + 1)) + "</tr>\r\n");
}

int Web_WriteGridTile31(WEB_SETTINGS* w, WEB_OUT* out, TILE_REF* ref, int level, int* gridSets,
                        int* scSets, int tileIndex, uint8_t* qstSet, const char* ansTests) {
    if (int rc = Enter(w, kSrcGridTile)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    if (!out || !ref || !ref->grid || !(ref->kindWord & TILE_REF_VALID))
        return Fail(u, kSrcGridTile, MVERR_RANGE);
    DOCUMENT* doc = WebSet_Doc(w);
    const int count = Grid_TileColCount(ref);
    // At least one element, so that g.cols is not null, which the row writers would refuse. The
    // layout points into this vector, so it must not grow after that.
    std::vector<WEB_QINFO> cols(size_t(std::max(count, 1)));
    WEB_GRID_LAYOUT g{};
    g.level = level;
    g.labelCol = -1;
    g.divider = Grid_TileDividerCode(ref);
    g.boxStyle = Grid_TileBoxStyle(ref);
    g.shuffled = !WebSet_IsStatic(w) && Grid_TileRandomRows(ref);
    g.colCount = count;
    g.cols = cols.data();
    if (Pending(u)) return Leave(u, kSrcGridTile);

    // The row labels' margins and indents over all rows.
    int mh = 0, mi = 0, ih = 0, ii = 0;
    EachRow(ref, [&] {
        const int left = Pix(doc, Grid_TileRowLabelIndent(ref));
        const int first = Pix(doc, Grid_TileRowLabelFirstIndent(ref));
        if (Grid_TileRowIsHeading(ref)) {
            mh = std::max(mh, left);
            // Keeps the indent with the largest distance from zero together with its sign: -20
            // wins over 15. Headings and items are measured apart, since they can be set in
            // differently.
            if (std::abs(first) > std::abs(ih)) ih = first;
        } else if (Grid_TileRowHasItem(ref)) {
            mi = std::max(mi, left);
            if (std::abs(first) > std::abs(ii)) ii = first;
        }
        return 0;
    });
    if (Pending(u)) return Leave(u, kSrcGridTile);
    g.headMargin = mh;
    g.itemMargin = mi;
    g.headIndent = ih;
    g.itemIndent = ii;

    // The column pass over the first row.
    int span = 0;
    bool firstItem = true;
    if (Grid_TileRestartRows(ref)) {
        EachCol(ref, [&](int c) -> int {
            if (c >= count) return 0;
            WEB_QINFO& q = cols[size_t(c)];
            // The result of EachCol is not looked at here. Returning 1 only ends the walk, and the
            // Pending check after it picks up the error.
            if (WebQ_GetInfo(w, ref, &q)) return 1;
            TILE_POS cell{}, ans{};
            Grid_TileCellAreas(ref, &cell, &ans);
            // Counts the table columns that colspans have to cover: one gap between neighbours,
            // outer gaps where there is space, the cells of each column, and two more for a
            // divider. A label column and three question columns of 5 cells, with dividers and no
            // outer space, give 1 + 3 + 15 + 4 = 23.
            if (c > 0) ++span;
            if (c == 0 && cell.left < ans.left) ++span;
            if (c >= count - 1 && ans.right < cell.right) ++span;
            if (Grid_TileColHasItem(ref)) {
                span += q.columns;
                const char* label = Grid_TileColLabel(ref, 0, 1);
                if (label && *label && !Lang_IsNoTextMark(label)) g.hasColLabels = 1;
                if (LabelsAbove(&q)) g.hasLabelsAbove = 1;
                if (IsRatingAbove(q) &&
                    (!EndLabel(q.scale, 0).empty() || !EndLabel(q.scale, 1).empty() ||
                     !EndLabel(q.scale, 2).empty()))
                    g.hasEndLabels = 1;
                if (g.divider && !firstItem) span += 2;
                firstItem = false;
                return 0;
            }
            q.columns = 1;
            if (Grid_TileColIsBlank(ref) && g.labelCol < 0) {
                // Only the first blank column takes the row labels; later ones stay plain empty
                // columns.
                g.labelCol = c;
                if (g.boxStyle == GRID_STYLE_BANDS && c == 0) {
                    // The place where the first line of a heading starts, and below it the same
                    // for items. A hanging indent pulls it to the left, but not below 0; a
                    // positive indent is not added.
                    const int ph = ih < 0 ? (mh + ih > 0 ? mh + ih : 0) : mh;
                    const int pi = ii < 0 ? std::max(0, mi + ii) : mi;
                    int sub = 0;
                    // Splits the label column so that the shading can start at the text for both
                    // kinds of row. With ph = 10 and pi = 30, w1 is 10 and w2 is 20: headings skip
                    // one cell, items skip two, and the column takes 3. Equal starts need just one
                    // blank cell, and starts of 0 need none.
                    if (ph < 1 && pi > 0) {
                        sub = 1;
                        g.w1 = pi;
                        g.itemSpans = 1;
                    } else if (pi > 0 && ph == pi) {
                        sub = 1;
                        g.w1 = g.w2 = ph;
                        g.headSpans = g.itemSpans = 1;
                    } else if (pi > 0 && ph < pi) {
                        sub = 2;
                        g.w1 = ph;
                        g.w2 = pi - ph;
                        g.headSpans = 1;
                        g.itemSpans = 2;
                    } else if (pi > 0 && ph > pi) {
                        sub = 2;
                        g.w1 = pi;
                        g.w2 = ph - pi;
                        g.headSpans = 2;
                        g.itemSpans = 1;
                    } else if (pi <= 0 && ph > 0) {
                        sub = 1;
                        g.w1 = ph;
                        g.headSpans = 1;
                    }
                    q.columns = int16_t(sub + 1);
                }
            }
            span += q.columns;
            return 0;
        });
    }
    if (Pending(u)) return Leave(u, kSrcGridTile);
    g.span = span;

    if (tileIndex >= 1) {
        int perTile = 0;
        if (int rc = Web_WriteAnsErrRow31(w, out, ref->list, tileIndex, tileIndex, span, &perTile,
                                          qstSet, ansTests))
            return rc;
        if (Pending(u)) return Leave(u, kSrcGridTile);
    }

    int sets = 0;
    if (g.shuffled) {
        int i = 1, j = 0;
        std::string prefix = std::string(Ind(level)) + "<% ";
        // Writes the size of the set just finished. Only the first line opens the script block;
        // the later ones are indented to match. gridSets is only ever raised, so it keeps the
        // largest number of sets over several grids.
        const auto line = [&] {
            const int rc = Put(out, prefix + Fmt("WX_RndGridSetNumSets %d, %d\r\n", i - 1, j));
            prefix = std::string(Ind(level)) + "   ";
            if (gridSets) *gridSets = std::max(*gridSets, i);
            sets = i;
            return rc;
        };
        if (int rc = EachRow(ref, [&] {
                if (Grid_TileRowHasItem(ref)) {
                    ++j;
                } else if (Grid_TileRowIsHeading(ref) && j >= 1) {
                    // A heading ends a set only if items came before it, so a leading heading
                    // opens none. Heading, three items, heading, two items gives the lines "0, 3"
                    // and "1, 2".
                    if (int rc = line()) return rc;
                    ++i;
                    j = 0;
                }
                return 0;
            }))
            return rc;
        if (int rc = line()) return rc;
        WEB_RND_STATE st{WEB_RND_COLLECT, 1, 0, 0};
        if (int rc = EachRow(ref, [&] {
                // The same rule as in the counting pass above and the writing pass below. If one
                // of the three changes, stored and fetched strings no longer match.
                if (Grid_TileRowIsHeading(ref) && st.item > 0) {
                    ++st.set;
                    st.item = 0;
                }
                if (!Grid_TileRowHasItem(ref)) return 0;
                ++st.item;
                st.index = 0;
                // Each item row becomes one script call. The row writer adds its strings to the
                // line buffer between the opening of the array and the closing bracket, and only
                // the finished line is sent out.
                if (int rc = LineBegin(
                        u, kSrcGridTile,
                        std::string(Ind(level)) +
                            Fmt("   WX_RndGridSetSet %d, %d, Array(", st.set - 1, st.item)))
                    return rc;
                if (int rc =
                        Web_WriteGridItemRow(w, out, ref, &g, g.itemSpans, mi, ii, "", &st, scSets))
                    return rc;
                if (int rc = LineAppend(u, kSrcGridTile, ")\r\n")) return rc;
                return WebOut_Write(out, Web_LineBuf);
            }))
            return rc;
        if (int rc = Put(out, std::string(Ind(level)) + "%>\r\n")) return rc;
    }
    if (Pending(u)) return Leave(u, kSrcGridTile);

    const int bh = Grid_TileBorderHeight(ref);
    const int pad = bh == TILE_AUTO ? 4 : Pix(doc, bh);
    char a0[WEBCSS_ATTR_SIZE] = "", a1[WEBCSS_ATTR_SIZE] = "", a2[WEBCSS_ATTR_SIZE] = "";
    WEB_CSS_REG* reg = WebCss_Reg();
    if (WebCss_PadBkgndClass(reg, -1, -1, pad, pad, nullptr, a0)) return Leave(u, kSrcGridTile);
    const bool bands = g.boxStyle == GRID_STYLE_BANDS;
    if (bands) {
        uint32_t shade = 0;
        Doc_GetRowShade(doc, 0, &shade);
        if (WebCss_PadBkgndClass(reg, -1, -1, pad, pad, &shade, a1)) return Leave(u, kSrcGridTile);
        if (Doc_GetRowShade(doc, 1, &shade)) {
            if (WebCss_PadBkgndClass(reg, -1, -1, pad, pad, &shade, a2))
                return Leave(u, kSrcGridTile);
        } else {
            // Without a second shade, every other row falls back to the class that has only the
            // padding.
            std::snprintf(a2, sizeof a2, "%s", a0);
        }
    }
    WEB_RND_STATE st{g.shuffled ? WEB_RND_WRITE : WEB_RND_PLAIN, g.shuffled ? 1 : 0, 0, 0};
    int shaded = 0;
    if (int rc = EachRow(ref, [&]() -> int {
            st.index = 0;
            const bool blank = Grid_TileRowIsBlank(ref);
            const char* attr = a0;
            // Only rows that are not blank move the shading on, so a repeated heading row does not
            // disturb the alternation. Group headings count as shaded rows.
            if (!blank && bands) attr = shaded++ % 2 == 0 ? a1 : a2;
            if (blank) return Web_WriteGridHeadRows(w, out, ref, &g, a0);
            if (Grid_TileRowIsHeading(ref)) {
                if (g.shuffled && st.item > 0) {
                    ++st.set;
                    st.item = 0;
                }
                return Web_WriteGridItemRow(w, out, ref, &g, g.headSpans, mh, ih, attr, &st,
                                            scSets);
            }
            // Counts before the row is written, as in the collecting pass, so the first item of a
            // set is 1 in both.
            ++st.item;
            return Web_WriteGridItemRow(w, out, ref, &g, g.itemSpans, mi, ii, attr, &st, scSets);
        }))
        return rc;
    if (Pending(u)) return Leave(u, kSrcGridTile);
    std::string end = std::string(Ind(level)) + "</table>\r\n";
    // The stored strings are released only after the last row has fetched its own, one call for
    // each set from 0 to sets - 1.
    for (int s = 0; g.shuffled && s < sets; ++s)
        end += std::string(Ind(level)) + Fmt("<%% WX_RndGridClear %d %%>\r\n", s);
    return Put(out, end);
}
