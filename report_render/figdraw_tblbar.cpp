// Table + Bar figures: the bar scale, the two builds of the report table,
// and its paint and HTML.
#include "report_render/figdraw_tblbar.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "appstate/intl.h"
#include "project/doc.h"
#include "questionnaire/qstlabel.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/banner.h"
#include "report/fig_calc.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figdraw_note.h"
#include "report/figure.h"
#include "report/itemref.h"
#include "report/rescale.h"
#include "report/rptlbl.h"
#include "report/tally_item.h"
#include "report_render/fig_cols.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_text.h"
#include "report_render/rpt_table.h"
#include "report_render/rr_util.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

using namespace rrutil;

// Fills a report table that sets one item against the crosstab columns and ends in a column of
// bars, then splits, paints or writes it out. The layout gathers its inputs in a TBLBAR_CTX and
// hands it to one of two builds, which settle headers and bar scale before writing values and
// bars. Both step through the columns of one shared calculation, so a new walk needs a reset and a
// new column a newly begun item tally. A negative step result means the end, a positive one a
// problem for the caller. Paint and HTML use the table a layout left behind.
void FigDraw_TblBarRange(uint32_t stat, float storedLeft, float storedRight, const RESCALE* rescale,
                         const SCALE_RCD* scale, bool reversed, const float* values, int n,
                         float* left, float* right) {
    // A single stored end is ignored and the scale is worked out below. When both are set they are
    // taken as they stand, even equal ones, for which FigDraw_TblBarValue then gives no bar.
    if (!Tally_IsEmptyValue(storedLeft) && !Tally_IsEmptyValue(storedRight)) {
        *left = storedLeft;
        *right = storedRight;
        return;
    }
    *left = *right = Tally_EmptyValue();
    if (stat == kTblBarPercent || stat == kTblBarTopBox || stat == kTblBarBottomBox) {
        *left = 0;
        *right = 100;
        return;
    }
    // A rescale takes precedence over the scale. If neither yields two different ends, control
    // falls through to the range of the values, because a scale of zero length cannot be divided
    // by.
    if (stat == kTblBarMean || stat == kTblBarMedian || stat == kTblBarMin || stat == kTblBarMax) {
        float lo = 0, hi = 0;
        const int ok = rescale ? Rescale_GetValueRange(rescale, &lo, &hi)
                               : Scale_GetStatValueRange(scale, &lo, &hi);
        // Reversal just swaps the ends. For 1 to 5 reversed, left is 5 and right is 1, and a value
        // of 2 becomes (2 - 5) x 1000 / (1 - 5) = 750, so low values get the longer bars.
        if (ok && !Tally_IsEmptyValue(lo) && !Tally_IsEmptyValue(hi) && lo != hi) {
            *left = reversed ? hi : lo;
            *right = reversed ? lo : hi;
            return;
        }
    }
    bool any = false;
    float lo = 0, hi = 0;
    // The first real value seeds both ends; without the flag the initial zeros would count as
    // values, and a column of negative figures would end at 0.
    for (int k = 0; k < n; ++k) {
        if (Tally_IsEmptyValue(values[k])) continue;
        lo = any ? std::min(lo, values[k]) : values[k];
        hi = any ? std::max(hi, values[k]) : values[k];
        any = true;
    }
    if (!any) lo = hi = 0;
    // Values 20 and 50 give the scale 0 to 50, so 20 is still drawn as 400 thousandths and not as
    // nothing. The upper end is not pulled to 0 in the same way: -8 and -2 give -8 to -2.
    if (lo > 0) lo = 0;
    *left = lo;
    *right = hi;
}

// Converts a value to thousandths of the scale's length: 37.5 on 0 to 100 gives 375. The result is
// not clamped, so 120 on the same scale gives 1200 and a value below the left end gives a negative
// bar.
bool FigDraw_TblBarValue(float value, float left, float right, bool zeroPosition, int* bar) {
    *bar = 0;
    // Equal ends must be caught here because the difference is the divisor below. The caller's bar
    // is already 0 at this point.
    if (Tally_IsEmptyValue(value) || Tally_IsEmptyValue(left) || Tally_IsEmptyValue(right) ||
        right == left)
        return false;
    // With a zero position the bar is measured from 0 and keeps its sign. On a scale of -50 to 50,
    // a value of 25 gives 250 that way and 750 when measured from the left end.
    const float from = zeroPosition ? value : value - left;
    *bar = int(from * 1000.0f / (right - left));
    return true;
}

// ---- The report table ----

void FigDraw_PutTextCell(RPT_TABLE* t, int row, int col, const std::string& text, uint32_t flags) {
    // The old cell's contents must be released before the new cell replaces them, since a build
    // may run over a grid that was already filled.
    TABLE_CELL* old = RptTbl_Cell(t, row, col);
    if (old) TblCell_Free(old);
    TABLE_CELL c;
    TblCell_Init(&c, text.empty() ? 0 : 2);
    // The flags are added to those TblCell_Init has set, not put in their place.
    c.flags |= flags;
    if (!text.empty()) TblCell_SetText(&c, text.c_str());
    RptTbl_PutCell(t, row, col, &c);
    // Normally the cell's text stays with the table after the put, so the local cell is not freed.
    // With an error pending it is freed here instead.
    if (Pending(U())) {
        ErrAside aside;
        TblCell_Free(&c);
    }
}

namespace {

// Each entry point passes its own code to the error helpers, so that a reported error can be
// traced to the operation it came from.
constexpr uint16_t kSrcPctBuild = 0x62F6;
constexpr uint16_t kSrcPaint = 0x62FB;
constexpr uint16_t kSrcHtml = 0x62FD;
constexpr uint16_t kSrcLayout = 0x62FE;
constexpr uint16_t kSrcStatBuild = 0x62FA;
constexpr uint16_t kSrcPutValues = 0x6D72;

// Both shades are values of one field that starts at bit 10, so a cell takes one or the other;
// combining them would make the value 3. The two alignments below share a field at bit 3 in the
// same way.
constexpr uint32_t kShade1 = 1u << 10, kShade2 = 2u << 10;
constexpr uint32_t kCentre = 1u << 3, kRight = 2u << 3;
constexpr uint32_t kAtBottom = 2u << 13;
// Taken off both the width and the page height before the layout splits the table.
constexpr int kBodyGap = 20;

std::string Label(int n) {
    // The buffer starts out empty, so a label that is not filled in comes back as an empty string.
    // The extra byte is for the terminator.
    char buf[kRptLblMax + 1] = "";
    RptLbl_GetText(RptLbl_ProjectSet(), n, buf, 1, nullptr);
    return buf;
}

// Puts a bar cell, which carries just the number from FigDraw_TblBarValue. As with text cells,
// what stood there before is freed first.
void PutBar(RPT_TABLE* t, int row, int col, int bar) {
    TABLE_CELL* old = RptTbl_Cell(t, row, col);
    if (old) TblCell_Free(old);
    TABLE_CELL c;
    TblCell_Init(&c, 3);
    c.bar = bar;
    RptTbl_PutCell(t, row, col, &c);
}

// The widest line of a text of CR LF separated lines.
int Widest(PRINTPAINT* pp, const std::string& text) {
    int w = 0;
    size_t from = 0;
    // Skips two characters past each line break. For "12\r\n40%" the starts are 0 and 4, and the
    // next one, 9, lies beyond the length of 7 and ends the loop. The test admits a start equal to
    // the length, so an empty text still passes once.
    while (from <= text.size()) {
        size_t end = text.find("\r\n", from);
        if (end == std::string::npos) end = text.size();
        w = std::max(w, pp->TextLineLen(text.substr(from, end - from).c_str()));
        from = end + 2;
    }
    return std::min(w, kRptTblMaxWidth);
}

// Whether the item tally's current row is a statistic row, and whether it
// ends the answer rows of its block (a total row follows it).
bool StatRow(const TALLY_ITEM& t) {
    // Rows count from 1 and repeat in blocks of answers followed by statistics. With 5 answers and
    // 2 statistics, rows 6, 7, 13 and 14 are statistic rows, while row 8 starts the next block as
    // its first answer.
    const int per = t.answerRows + t.statRows;
    return per > 0 && t.row > 0 && (t.row - 1) % per + 1 > t.answerRows;
}
bool EndsAnswers(const TALLY_ITEM& t) {
    const int per = t.answerRows + t.statRows;
    // With the same 5 answers and 2 statistics this holds for rows 5 and 12. The builds use it to
    // insert a total right after the row just written, while the tally still stands on that answer
    // row.
    return per > 0 && t.answerRows > 0 && (t.row - 1) % per + 1 == t.answerRows;
}
// The body rows of an item: its rows and a total row after each block's
// answer rows.
int ItemRows(const TALLY_ITEM& t) {
    const int per = t.answerRows + t.statRows;
    // Two blocks of 5 answers and 2 statistics have 14 rows and get 2 totals, 16 in all. The test
    // on the block size avoids a division by zero for an item with neither kind of row.
    const int blocks = per ? t.totalRows / per : 0;
    return t.totalRows + (t.answerRows > 0 ? blocks : 0);
}

// The item's own label, else its question's text or its group's name.
std::string ItemLabel(const FIG_ITEM& item) {
    if ((item.flags & FIGITEM_OWN_LABEL) && item.label) return item.label;
    // A missing text becomes an empty string, because a std::string must not be made from a null
    // pointer.
    const char* t = ItemRef_GetText(&item.item);
    return t ? t : "";
}

uint32_t Kinds(const FIG_ITEM& item) {
    // Keeps the three kinds of frequency value and drops the other statistic bits. A result of 0
    // means that answer rows show no values.
    return item.stat.stats & (FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | FIG_SHOW_CUM_PERCENTS);
}

// Crosstabbed by a banner (not by a question group used as crosstab).
bool BannerColumns(const FIGURE* fig) {
    return (fig->flags & FIG_XTAB) && !Fig_IsGroupAsXtab(fig);
}

// A crosstab column's label: "Whole Group" for the whole-group column,
// "All Forms" for the one column of a figure without crosstab, and the
// column's count and percent after it under a banner.
std::string ColumnLabel(TBLBAR_CTX* c) {
    FIG_CALC* calc = c->calc;
    // The whole-group column returns before the count and percent are added, so it shows its plain
    // label even under a banner.
    if (calc->flags & FIGCALC_WHOLE_GROUP) return Label(8);
    // Heading text 0 may be read just when bit 0 says it is present.
    std::string s = (calc->headPresent & 1) ? calc->headTexts[0] : "";
    if (s.empty() && calc->mode == FIGCALC_ONE_COLUMN) s = "All Forms";
    if (BannerColumns(c->fig) && (Fig_GetShowCounts(c->ref) || Fig_GetShowPcts(c->ref))) {
        char joined[40] = "";
        // The buffer starts out empty, so when nothing is written to it no stray blank is added to
        // the label.
        Tally_FmtCellPctCount(calc, Fig_GetOptBits6(c->ref), nullptr, Fig_GetOptBits17(c->ref),
                              nullptr, joined, 0);
        if (*joined) s += std::string(" ") + joined;
    }
    return s;
}

// The columns of the calculation; 0 (problem 61 for the caller) when none.
int CountColumns(FIG_CALC* calc, int* n) {
    *n = 0;
    if (!calc->colCount) return 0;
    // Resets both before and after counting. Afterwards the calculation stands before its first
    // column again, so the caller has to step once before it can begin an item tally.
    if (int r = Tally_ResetFigCalc(calc)) return r;
    for (;;) {
        const int r = Tally_NextFigColumn(calc);
        if (r < 0) break;
        if (r) return r;
        ++*n;
    }
    return Tally_ResetFigCalc(calc);
}

// An item tally begun on the calculation's current column; ended when the
// holder goes.
struct ItemTally {
    // The same holder serves column after column: the builds keep a reference to this tally, and
    // each Begin refills it in place.
    TALLY_ITEM t{};
    bool open = false;
    ~ItemTally() { End(); }
    void End() {
        if (open) Tally_EndItem(&t);
        open = false;
    }
    int Begin(TBLBAR_CTX* c) {
        End();
        // Marked open before the begin call, so that a tally whose begin fails is ended too.
        open = true;
        return Tally_BeginItem(&t, c->fig->type, &c->fig->item, c->calc, Fig_GetNoteCodes(c->ref),
                               0, 0);
    }
};

// What a build holds: the calculation, on its first column, and the item
// tally there; both go with the holder.
struct Build {
    explicit Build(TBLBAR_CTX* ctx) : c(ctx) {}
    // The item tally must be ended before the calculation it was begun on is freed. Members are
    // destroyed after this body has run, too late for that order, so it is ended by hand; the open
    // flag makes the second End harmless. This also covers the early returns of the builds.
    ~Build() {
        item.End();
        Tally_FreeFigCalc(&c->calc);
    }
    // No crosstab column is "zero columns" (61) and an item without rows
    // "zero rows" (60) in both builds, as for Table figures.
    int Begin(int* columns) {
        if (int p = Tally_NewFigCalc(&c->calc, c->fig, c->doc, c->ref, 1)) return p;
        if (int r = CountColumns(c->calc, columns)) return r;
        if (*columns == 0) return 61;
        // A calculation that counted columns but has none to step to is treated as having zero
        // columns. The tally begun next stands on the first column and supplies the row counts
        // from which the builds size the grid.
        if (int r = Tally_NextFigColumn(c->calc)) return r < 0 ? 61 : r;
        if (int p = item.Begin(c)) return p;
        return item.t.totalRows == 0 ? 60 : 0;
    }
    TBLBAR_CTX* c;
    ItemTally item;
};

// Sets the grid up, making the tile's first grid when it has none yet.
void Setup(TBLBAR_CTX* c, int rows, int cols, int headRows) {
    // An existing grid is kept and just set up again for the new size. The row count passed on
    // includes the header rows.
    if (!RptTbl_Grid(c->table)) RptTbl_InitGrid(c->table, 3, 0, 0, 0, 0);
    RptTbl_SetupGrid(c->table, rows, cols, headRows, 1, c->pp->lineHeight);
}

// The bar statistic of the item in the current column.
float BarStat(TBLBAR_CTX* c, const TALLY_ITEM& t) {
    // Reads the item's entry as it stands, so call it right after the tally is begun, before rows
    // are stepped. A column without an entry gives the no-value marker and therefore no bar.
    if (!t.rowEntry) return Tally_EmptyValue();
    return Tally_GetStat(t.rowEntry, c->stat, c->boxes, c->calc->part1Pos, c->calc->part2Pos);
}

void NoteMulti(TBLBAR_CTX* c, const TALLY_ITEM& t) {
    // The flag tested is the one that makes total rows show "*" for count and percent, so the note
    // is added just when one of those two is displayed.
    if (Kinds(c->fig->item) & (FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS) && t.rowEntry &&
        (t.rowEntry->flags & TALLY_MULTI))
        FigDraw_AddNoteLabel(Fig_GetNoteCodes(c->ref), 5);
}

} // namespace

void FigDraw_TblBarTitle(FIGURE* fig, FIG_CALC* calc, TILE_REF* ref, PRINTPAINT* pp, DOCUMENT* doc,
                         char* out, int size) {
    // Without room for even a terminator nothing can be written. From here on the caller has a
    // valid string, empty if there is no figure.
    if (!out || size < 1) return;
    out[0] = 0;
    if (!fig) return;
    std::string s;
    // The banner of the running calculation comes before the figure's own. The function also works
    // without a calculation.
    const BANNER* b = calc && calc->banner ? calc->banner : fig->ownBanner;
    if (BannerColumns(fig) && Banner_Count(b) >= 1) {
        // The title names the second banner item when there are at least two and the first is not
        // two-dimensional; otherwise it names the first. The added label further down is taken
        // from the first item in either case.
        const BANNER_ITEM* first = &b->items[0];
        const BANNER_ITEM* x =
            BannerItem_Kind(first) == BANNER_KIND_2D || Banner_Count(b) < 2 ? first : &b->items[1];
        const int q = ItemRef_QstNum(x->part1);
        if (q > 0) {
            char label[kTallyItemText + 1] = "";
            Fmt_GetQstLabel(ref, pp, q, 1, Fig_GetQstNumStyle(ref), doc, label,
                            int(sizeof label) - 1);
            s = label;
        } else if (const char* t = ItemRef_GetText(&x->part1)) {
            s = t;
        }
        if ((first->flags & BNI_XTAB_LABEL) && first->xtabLabel && *first->xtabLabel)
            s += std::string(" -- ") + first->xtabLabel;
    } else if (Fig_IsGroupAsXtab(fig)) {
        if (const char* t = ItemRef_GetText(&fig->ownBanner->items[0].part1)) s = t;
    }
    // The text is passed as an argument, not as the format, so percent signs in a label are copied
    // as they are. A longer title is cut to fit.
    std::snprintf(out, size_t(size), "%s", s.c_str());
}

int FigDraw_TblBarPutValues(FIGURE* fig, PRINTPAINT* pp, RPT_TABLE* table, int row, int col,
                            int mode, TILE_REF* ref, bool count, bool percent, bool cumulative,
                            TALLY_ITEM* t) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPutValues)) return TopErr(u);
    if (!fig || !table || !t) return Fail(u, kSrcPutValues, 0xD003);
    if (!pp || !ref || !t->calc) return Fail(u, kSrcPutValues, 0xD001);
    const int countDec = Fig_GetOptBits17(ref), pctDec = Fig_GetOptBits6(ref);
    const int statDec = Fig_GetOptBits9(ref);
    // A percent without a value becomes "--" with no percent sign after it.
    auto pct = [&](double v) {
        return Tally_IsEmptyValue(float(v)) ? std::string("--") : Intl_FixedText(v, pctDec) + "%";
    };
    // Total rows are written while the tally still stands on an answer row, so the sign of the
    // mode, not the tally, tells a total from the rest.
    const bool stat = mode > 0 && StatRow(*t);
    std::vector<std::string> values;
    if (stat) {
        // This is the statistic of the tally's current row, not the one chosen for the bars.
        const double v = t->rowEntry ? Tally_GetStat(t->rowEntry, t->stat, int(t->statParams),
                                                     t->calc->part1Pos, t->calc->part2Pos)
                                     : Tally_EmptyValue();
        if (Tally_IsEmptyValue(float(v))) {
            values.emplace_back("--");
        } else {
            char text[kFigStatTextSize];
            FigDraw_FmtStat(t->stat, v, countDec, pctDec, statDec, t->scale, text,
                            Fig_GetNoteCodes(ref));
            values.emplace_back(text);
        }
    } else if (mode < 0) {
        // A total shows the base and 100%, or "*" for both when the entry is flagged as multiple.
        // A cumulative percent has no total, and its blank keeps the number of values equal to the
        // number of kinds shown.
        const bool multi = t->rowEntry && (t->rowEntry->flags & TALLY_MULTI);
        if (count) values.push_back(multi ? "*" : Intl_FixedText(t->base, countDec));
        if (percent) values.push_back(multi ? "*" : Intl_FixedText(100, pctDec) + "%");
        if (cumulative) values.push_back(" ");
    } else {
        if (count) values.push_back(Intl_FixedText(t->count, countDec));
        if (percent) values.push_back(pct(t->percent));
        if (cumulative) values.push_back(pct(t->cumPercent));
    }
    if (Pending(u)) return Leave(u, kSrcPutValues);
    const int m = mode < 0 ? -mode : mode;
    auto write = [&](int c, const std::string& text, uint32_t flags) {
        FigDraw_PutTextCell(table, row, c, text, flags);
        // An empty text does not widen its column.
        if (!text.empty()) RptTbl_FitColWidth(table, c, Widest(pp, text));
    };
    if (m == 3) {
        const int shown = int(count) + int(percent) + int(cumulative);
        // A statistic has one value where an answer row has up to three. It goes in the first cell
        // and the remaining cells are merged into it, so the row still covers all the value
        // columns.
        if (stat) {
            write(col, values[0], kCentre);
            for (int k = 1; k < shown; ++k)
                FigDraw_PutTextCell(table, row, col + k, "", TBLCELL_MERGE_LEFT);
        } else {
            for (size_t k = 0; k < values.size(); ++k)
                write(col + int(k), values[k], kRight);
        }
    } else if (!values.empty()) {
        // Mode 1 stacks the values in one cell; mode 2 writes them on one
        // line (they are not left out).
        std::string text;
        // A count of 12 and a percent of 40 become two lines in mode 1 and "12 40%" in mode 2. The
        // wrap flag is needed just when the text really has several lines.
        for (const std::string& v : values) {
            if (!text.empty()) text += m == 1 ? "\r\n" : " ";
            text += v;
        }
        write(col, text, kRight | (m == 1 && values.size() > 1 ? uint32_t(TBLCELL_WRAP) : 0u));
    } else {
        // With no kinds shown an empty cell is still put, which clears whatever the position held.
        FigDraw_PutTextCell(table, row, col, "", 0);
    }
    return Pending(u) ? Leave(u, kSrcPutValues) : 0;
}

int FigDraw_TblBarStatBuild(TBLBAR_CTX* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStatBuild)) return TopErr(u);
    Build b(c);
    int nCols = 0;
    if (int p = b.Begin(&nCols)) return p;
    FIG_CALC* calc = c->calc;
    ItemTally& it = b.item;
    TALLY_ITEM& t = it.t;

    const uint32_t kinds = Kinds(c->fig->item);
    // Total columns are made just when some frequency value is shown to be totalled.
    const bool totals = kinds != 0 && t.answerRows > 0;
    const int itemCols = totals ? ItemRows(t) : t.totalRows;
    const int headRows = Fig_IsGroupAsXtab(c->fig) ? 1 : 2;
    // One stub, the item's columns and the bar column. With 5 answers, 2 statistics and counts
    // shown, the item takes 8 columns with its total, so there are 10 and the bar column is 9.
    const int cols = 1 + itemCols + 1;
    const int last = headRows - 1, barCol = cols - 1;
    Setup(c, nCols + headRows, cols, headRows);
    if (Pending(u)) return Leave(u, kSrcStatBuild);
    RPT_TABLE* tb = c->table;

    char title[kTallyItemText + 1];
    FigDraw_TblBarTitle(c->fig, calc, c->ref, c->pp, c->doc, title, int(sizeof title));
    FigDraw_PutTextCell(tb, 0, 0, title, TBLCELL_WRAP | kAtBottom | kShade2);
    for (int r = 1; r < headRows; ++r)
        FigDraw_PutTextCell(tb, r, 0, "", TBLCELL_MERGE_UP | kShade2);
    if (headRows == 2) {
        FigDraw_PutTextCell(tb, 0, 1, ItemLabel(c->fig->item), TBLCELL_WRAP | kShade1);
        for (int k = 2; k < cols; ++k)
            FigDraw_PutTextCell(tb, 0, k, "", TBLCELL_MERGE_LEFT | kShade1);
    }
    // The answer rows' labels, upright.
    for (int k = 1; Tally_NextItemRow(&t, 0, 0) == 0 && k < barCol; ++k) {
        FigDraw_PutTextCell(tb, last, k, t.rowText, TBLCELL_VERT | kShade1);
        if (totals && EndsAnswers(t) && k + 1 < barCol)
            FigDraw_PutTextCell(tb, last, ++k, Label(6), TBLCELL_VERT | kShade1);
    }
    if (Pending(u)) return Leave(u, kSrcStatBuild);

    // The bar scale, from the columns' statistics when it has no fixed ends.
    std::vector<float> stats;
    // Both are taken while the tally stands on the first column, because beginning a tally on the
    // next columns refills it.
    const RESCALE* rescale = t.rescale;
    const SCALE_RCD* scale = t.scale;
    if (int r = Tally_ResetFigCalc(calc)) return r;
    for (;;) {
        int r = Tally_NextFigColumn(calc);
        if (r < 0) break;
        if (r || (r = it.Begin(c))) return r;
        stats.push_back(BarStat(c, t));
    }
    float left = 0, right = 0, storedL = 0, storedR = 0;
    Fig_GetK13Range(c->ref, &storedL, &storedR);
    FigDraw_TblBarRange(c->stat, storedL, storedR, rescale, scale,
                        Tally_RunsBestFirst(rescale, scale), stats.data(), int(stats.size()), &left,
                        &right);
    char statLabel[kRptLblMax + 1] = "";
    RptLbl_GetStatText(RptLbl_ProjectSet(), c->stat, c->boxes, statLabel, 1, nullptr);
    POINT extent{0, 0};
    // The ends go in by address, and the bars below use them as they are after this call. The zero
    // position is likewise read from the grid after the cell is made.
    RptTbl_MakeRangeCell(tb, &extent, c->pp, c->style, last, barCol, &left, &right, statLabel);
    RptTbl_FitHeadHeight(tb, last,
                         std::min<int>(extent.y + c->pp->lineHeight, kRptTblMaxHeadHeight));
    if (barCol > 1) RptTbl_FitVertHeader(tb, c->pp, c->style, last, 1, barCol - 1);
    if (Pending(u)) return Leave(u, kSrcStatBuild);
    const bool zero = RptTbl_Grid(tb)->zeroPos != 0;

    // One body row per crosstab column.
    if (int r = Tally_ResetFigCalc(calc)) return r;
    int row = headRows;
    for (;; ++row) {
        int r = Tally_NextFigColumn(calc);
        if (r < 0) break;
        if (r || (r = it.Begin(c))) return r;
        // The item's own entry (its rows may step through components).
        const float barValue = BarStat(c, t);
        const std::string label = ColumnLabel(c);
        FigDraw_PutTextCell(
            tb, row, 0, label,
            kShade2 | (label.find("\r\n") != std::string::npos ? uint32_t(TBLCELL_WRAP) : 0u));
        int k = 1;
        while (k < barCol && (r = Tally_NextItemRow(&t, 0, 1)) == 0) {
            if (int e = FigDraw_TblBarPutValues(
                    c->fig, c->pp, tb, row, k++, c->below ? 1 : 2, c->ref, kinds & FIG_SHOW_COUNTS,
                    kinds & FIG_SHOW_PERCENTS, kinds & FIG_SHOW_CUM_PERCENTS, &t))
                return e;
            // The negative mode writes the total for the answer row just done; the tally has not
            // moved on.
            if (totals && EndsAnswers(t) && k < barCol)
                if (int e = FigDraw_TblBarPutValues(c->fig, c->pp, tb, row, k++, c->below ? -1 : -2,
                                                    c->ref, kinds & FIG_SHOW_COUNTS,
                                                    kinds & FIG_SHOW_PERCENTS,
                                                    kinds & FIG_SHOW_CUM_PERCENTS, &t))
                    return e;
        }
        // A negative result is the normal end of the rows; a positive one is a problem and stops
        // the build.
        if (r > 0) return r;
        int bar = 0;
        if (FigDraw_TblBarValue(barValue, left, right, zero, &bar)) PutBar(tb, row, barCol, bar);
        NoteMulti(c, t);
        if (Pending(u)) return Leave(u, kSrcStatBuild);
    }
    // The stub takes the widest of the column labels and the title's words.
    RptTbl_FitColumn(tb, c->pp, c->style, 0, row - 1, 0);
    return Pending(u) ? Leave(u, kSrcStatBuild) : 0;
}

int FigDraw_TblBarPctBuild(TBLBAR_CTX* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPctBuild)) return TopErr(u);
    Build b(c);
    int nCols = 0;
    if (int p = b.Begin(&nCols)) return p;
    FIG_CALC* calc = c->calc;
    ItemTally& it = b.item;
    TALLY_ITEM& t = it.t;

    const uint32_t kinds = Kinds(c->fig->item);
    const bool showCount = kinds & FIG_SHOW_COUNTS, showPct = kinds & FIG_SHOW_PERCENTS;
    const bool showCum = kinds & FIG_SHOW_CUM_PERCENTS;
    const int nKinds = int(showCount) + int(showPct) + int(showCum);
    const bool one = nCols == 1;
    // With a single crosstab column each kind of value gets a column of its own, at least one.
    // Counts and percents then make 4 columns with the bars in column 3; three crosstab columns
    // make 5, with the bars in column 4.
    const int valueCols = one ? std::max(1, nKinds) : nCols;
    const int cols = 1 + valueCols + 1, barCol = cols - 1;
    const int rows = 2 + ItemRows(t);
    Setup(c, rows, cols, 2);
    if (Pending(u)) return Leave(u, kSrcPctBuild);
    RPT_TABLE* tb = c->table;

    // Header: the item's label in the stub, the title cell over the value
    // columns (with one column an empty first row over them). No cell
    // spans from the stub into the value columns, which the pieces cut.
    FigDraw_PutTextCell(tb, 0, 0, BannerColumns(c->fig) ? "" : ItemLabel(c->fig->item),
                        TBLCELL_WRAP | kAtBottom | kShade2);
    FigDraw_PutTextCell(tb, 1, 0, "", kShade2 | (one ? 0u : uint32_t(TBLCELL_MERGE_UP)));
    std::string title;
    if (!one) {
        char text[kTallyItemText + 1];
        FigDraw_TblBarTitle(c->fig, calc, c->ref, c->pp, c->doc, text, int(sizeof text));
        title = text;
    }
    FigDraw_PutTextCell(tb, 0, 1, title, TBLCELL_WRAP | kShade1);
    for (int k = 2; k < cols; ++k)
        FigDraw_PutTextCell(tb, 0, k, "", TBLCELL_MERGE_LEFT | kShade1);
    // The stub: each answer row's label, a total row after the answers.
    int row = 2;
    // Statistic rows get their labels here too. The row limit keeps the labels inside the grid
    // sized from ItemRows.
    for (int r = 0; (r = Tally_NextItemRow(&t, 0, 0)) == 0 && row < rows;) {
        FigDraw_PutTextCell(tb, row++, 0, t.rowText, kShade2);
        if (EndsAnswers(t) && row < rows) FigDraw_PutTextCell(tb, row++, 0, Label(6), kShade2);
    }
    if (Pending(u)) return Leave(u, kSrcPctBuild);
    // The stub is fitted over the item's label too: it stands in the stub.
    RptTbl_FitColumn(tb, c->pp, c->style, 0, rows - 1, 0);

    // First pass: the value columns' headers; the column that gets the bars.
    int barColumn = 0;
    if (one) {
        int k = 1;
        // Count, percent, cumulative percent: the order must match the one in which
        // FigDraw_TblBarPutValues collects its values.
        if (showCount) FigDraw_PutTextCell(tb, 1, k++, Label(2), kShade1);
        if (showPct) FigDraw_PutTextCell(tb, 1, k++, Label(1), kShade1);
        if (showCum) FigDraw_PutTextCell(tb, 1, k++, Label(3), kShade1);
        if (k == 1) FigDraw_PutTextCell(tb, 1, 1, "", kShade1);
        barColumn = 1;
    } else {
        if (int r = Tally_ResetFigCalc(calc)) return r;
        for (int k = 1;; ++k) {
            const int r = Tally_NextFigColumn(calc);
            if (r < 0) break;
            if (r) return r;
            FigDraw_PutTextCell(tb, 1, k, ColumnLabel(c), kShade1);
            // The first column gets the bars unless a whole-group or overall column follows; if
            // several do, the last one wins.
            if (!barColumn || (calc->flags & (FIGCALC_WHOLE_GROUP | FIGCALC_OVERALL)))
                barColumn = k;
        }
    }
    float left = 0, right = 0, storedL = 0, storedR = 0;
    Fig_GetK13Range(c->ref, &storedL, &storedR);
    FigDraw_TblBarRange(kTblBarPercent, storedL, storedR, nullptr, nullptr, false, nullptr, 0,
                        &left, &right);
    POINT extent{0, 0};
    RptTbl_MakeRangeCell(tb, &extent, c->pp, c->style, 1, barCol, &left, &right, Label(1).c_str());
    if (barCol > 1) RptTbl_FitHeaderRow(tb, c->pp, c->style, 1, 1, barCol - 1);
    if (Pending(u)) return Leave(u, kSrcPctBuild);
    const bool zero = RptTbl_Grid(tb)->zeroPos != 0;

    // Second pass: the values, and the bars of one column.
    if (int r = Tally_ResetFigCalc(calc)) return r;
    for (int k = 1;; ++k) {
        int r = Tally_NextFigColumn(calc);
        if (r < 0) break;
        if (r || (r = it.Begin(c))) return r;
        const int col = one ? 1 : k;
        // A lone column spreads its kinds over separate cells; several columns put them into one
        // cell each, stacked or on one line.
        const int mode = one ? 3 : c->below ? 1 : 2;
        const bool bars = k == barColumn;
        row = 2;
        while (row < rows && (r = Tally_NextItemRow(&t, 0, 1)) == 0) {
            if (int e = FigDraw_TblBarPutValues(c->fig, c->pp, tb, row, col, mode, c->ref,
                                                showCount, showPct, showCum, &t))
                return e;
            int bar = 0;
            // Statistic rows have no percent to draw, so their bar cell is merged with the one
            // above. The total row below is handled the same way.
            if (bars && !StatRow(t) && FigDraw_TblBarValue(t.percent, left, right, zero, &bar))
                PutBar(tb, row, barCol, bar);
            else if (bars && StatRow(t))
                FigDraw_PutTextCell(tb, row, barCol, "", TBLCELL_MERGE_UP);
            ++row;
            if (EndsAnswers(t) && row < rows) {
                if (int e = FigDraw_TblBarPutValues(c->fig, c->pp, tb, row, col, -mode, c->ref,
                                                    showCount, showPct, showCum, &t))
                    return e;
                if (bars) FigDraw_PutTextCell(tb, row, barCol, "", TBLCELL_MERGE_UP);
                ++row;
            }
        }
        if (r > 0) return r;
        NoteMulti(c, t);
        if (Pending(u)) return Leave(u, kSrcPctBuild);
    }
    return Pending(u) ? Leave(u, kSrcPctBuild) : 0;
}

int FigDraw_TblBarLayout(FIGURE* fig, PRINTPAINT* pp, int width, int, TILE_REF* ref,
                         DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLayout)) return TopErr(u);
    if (!fig) return Fail(u, kSrcLayout, 0xD003);
    if (!pp || !doc) return Fail(u, kSrcLayout, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rptTable || !ref->rhead ||
        !ref->rhead->layouts || fig->stubs)
        return Fail(u, kSrcLayout, 0xD005);
    TBLBAR_CTX c{};
    c.fig = fig;
    c.pp = pp;
    c.style = FigDraw_TileTextStyle(ref);
    c.table = static_cast<RPT_TABLE*>(Fig_GetPartBlockB(ref));
    c.ref = ref;
    c.doc = doc;
    c.stat = ref->figTblBar ? ref->figTblBar->value88 : kTblBarMean;
    if (c.stat == 0) c.stat = kTblBarMean;
    // Box counts of a top or bottom box bar; a count left 0 is one box.
    c.boxes = ref->figTblBar ? int(ref->figTblBar->reserved92 & 0xFF) : 0;
    // A count of 3 in the low half and 0 in the high half, 0x03, becomes 0x13: three top boxes and
    // one bottom box.
    if (!(c.boxes & 0xF)) c.boxes |= 1;
    if (!(c.boxes & 0xF0)) c.boxes |= 0x10;
    c.below = Fig_GetK7Bit2(ref);
    // The style has to be selected before the builds run, since they measure text and take the
    // line height from this painter.
    FigCols_SelectStyle(pp, ref);
    if (!c.style) return Fail(u, kSrcLayout, 0xD005);
    if (Pending(u)) return Leave(u, kSrcLayout);
    // Without pending updates the kept cells are reused and just split again.
    if (Tile_GetUpdFlags(ref) || !RptTbl_Grid(c.table)) {
        const int p =
            c.stat == kTblBarPercent ? FigDraw_TblBarPctBuild(&c) : FigDraw_TblBarStatBuild(&c);
        if (p) return p;
    }
    if (Pending(u)) return Leave(u, kSrcLayout);
    FIG_LAYOUT* lay = ref->rhead->layouts;
    const int top = doc->margin[2];
    const int page = doc->paperHeight - doc->margin[3] - top - kBodyGap;
    int end = 0;
    // Passes the height already used on the first page and gets back the height used on the last.
    // A nonzero result goes to the caller before the layout record is touched.
    const int r = RptTbl_Split(c.table, pp, c.style, Tile_GetPageTop(ref), width - kBodyGap, page,
                               lay->endBottom - top, &end);
    if (Pending(u)) return Leave(u, kSrcLayout);
    if (r) return r;
    const TABLE_GRID* g = RptTbl_Grid(c.table);
    const int lastPage = g && g->pieceCount > 0 ? g->pieces[g->pieceCount - 1].page : 0;
    // Piece pages count from the start page: starting on page 4 with a last piece on page 2 ends
    // on page 6.
    lay->endPage = int16_t(lay->startPage + lastPage);
    lay->endBottom = top + end;
    return 0;
}

void FigDraw_TblBarPaint(FIGURE* fig, PRINTPAINT* pp, int, int, TILE_REF* ref, DOCUMENT* doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaint)) return;
    if (!fig) return Report(u, kSrcPaint, 0xD003);
    if (!pp || !doc) return Report(u, kSrcPaint, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rptTable)
        return Report(u, kSrcPaint, 0xD005);
    const TXSTY_RCD* style = FigDraw_TileTextStyle(ref);
    FigCols_SelectStyle(pp, ref);
    // A tile without its own bar record is painted with the fallback colour 255.
    const uint32_t colour = ref->figTblBar ? ref->figTblBar->value104 : 255;
    RptTbl_Paint(ref->rptTable, pp, style, ref, doc, colour);
}

int FigDraw_TblBarHtml(FIGURE* fig, WEB_OUT* out, TILE_REF* ref, DOCUMENT* doc, int level) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHtml)) return TopErr(u);
    if (!fig) return Fail(u, kSrcHtml, 0xD003);
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rptTable)
        return Fail(u, kSrcHtml, 0xD005);
    // Pending updates mean the next layout would rebuild the table, so the one kept now is not
    // current.
    if (Tile_GetUpdFlags(ref)) return Fail(u, kSrcHtml, 0xD011);
    return RptTbl_WriteHtml(ref->rptTable, out, FigDraw_TileTextStyle(ref), ref, doc, level);
}
