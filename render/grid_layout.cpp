// Grid tile layout.
//
// The tile's width W is shared out first: label columns take what the item
// columns (each laid out by scale layout in its set width, or in what is
// left) do not need, at least 360 twips each; row labels are wrapped in that
// width, which grows by 180 twips while a word does not fit. Then the
// columns are sized (an item column at least as wide as its scale and its
// wrapped label, a group heading as wide as the columns it spans), and the
// rows get their heights: blank rows hold the group headings, the column
// labels and the scales' answer labels one band below the other.
#include "render/grid_layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "project/doc.h"
#include "project/docsettings.h"
#include "questionnaire/grid_tile_int.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "render/render_util.h"
#include "render/scale_layout.h"
#include "tiles/tile_access.h"
#include "tiles/tile_number.h"
#include "tiles/tile_text.h"
#include "tiles/txsty.h"

using namespace gridtile;

namespace {

// Measures a grid tile and stores the result in its TILE_GRID, from which the painter later draws.
// Grid_TileLayout is the entry: it lays out the scales of the item columns, repeats
// Grid_TileWrapRowLabels with wider label columns until the labels fit, then calls
// Grid_TileLayoutColumns for the final widths and heights. The order matters, because the last
// step reads the row answer heights left by the wrapping and the answer widths left by the scale
// layout. The steps share the walk position inside the TILE_REF, which each pass over columns or
// rows moves, and the pending error state, which ends a pass early.
enum : uint16_t {
    kSrcLayout = 0x3DC2,
    kSrcWrapRows = 0x3DC3,
    kSrcLayoutCols = 0x3DC4,
};

constexpr int kGrow = 180;
constexpr int kMinLabelWidth = 360;
constexpr int kNumberMax = 2000;
constexpr int kRowTextMax = 2100;
constexpr int kAutoBorderW = 240;
constexpr int kAutoBorderH = 60;
constexpr int kMinSetWidth = 20;
constexpr int kLabelPad = 20;
// Put16 stores lengths as signed 16-bit values, so this is the widest that can be recorded. Loops
// that widen by kGrow stop at 32767 - 180 = 32587, so one more step cannot pass it.
constexpr int kWidthLimit = 32767;

// A block of n 16-bit entries, zeroed; null for n = 0.
void* Sized16(void* block, int n) {
    // The caller must store the returned pointer back in its field: the resize works on the local
    // pointer, and a count of zero or less frees the block.
    MORVELL_UTIL* u = ScUtil();
    if (n <= 0) {
        u->ShoFree(&block);
        return nullptr;
    }
    u->ShoReSize(&block, n * 2);
    if (block) std::memset(block, 0, size_t(n) * 2);
    return block;
}
// A bit set of n bits keeping the bits it holds.
void* SizedBits(void* block, int n) {
    MORVELL_UTIL* u = ScUtil();
    // Rounds up to whole bytes, so 9 bits need 2 bytes.
    const int bytes = (std::max(n, 0) + 7) / 8;
    if (bytes == 0) {
        u->ShoFree(&block);
        return nullptr;
    }
    // The old size has to be read before the resize; only the bytes added behind it are zeroed.
    const int had = block ? u->ShoSize(block) : 0;
    u->ShoReSize(&block, bytes);
    if (block && bytes > had)
        std::memset(static_cast<uint8_t*>(block) + had, 0, size_t(bytes - had));
    return block;
}
// Drops a bit set in which no bit is set. The caller must store the result, since the block it
// passed may be gone.
void* FreeIfClear(void* block) {
    if (!block) return nullptr;
    const int n = ScUtil()->ShoSize(block);
    const auto* b = static_cast<const uint8_t*>(block);
    for (int i = 0; i < n; ++i)
        if (b[i]) return block;
    ScUtil()->ShoFree(&block);
    return nullptr;
}
void Put16(void* block, int i, int v) {
    // An index the block does not hold is skipped without an error, so the block must be sized
    // before it is filled. Values are clamped, not wrapped round: 40000 is stored as 32767.
    if (Holds16(block, i)) static_cast<int16_t*>(block)[i] = int16_t(std::clamp(v, -32768, 32767));
}

bool IsWeb(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->web;
}

const SCALE_RCD* ColScale(const TILE_REF* ref) {
    return Grid_TileColScale(ref);
}
std::string Label(const char* text) {
    return Grid_TileLabelText(text);
}

// Calls f with the reference stepped to each tile column (row) in turn.
template <class F> void EachCol(TILE_REF* ref, F f) {
    // The walk is kept in the reference itself, so f sees the current column through ref and the
    // earlier column position is lost afterwards. A return inside f only ends that column's turn.
    // A pending error ends the walk silently, so callers check QErr_Exit after it.
    for (int more = Grid_TileRestartCols(ref); more && !ScErr_Pending();
         more = Grid_TileNextCol(ref, nullptr))
        f();
}
template <class F> void EachRow(TILE_REF* ref, F f) {
    for (int more = Grid_TileRestartRows(ref); more && !ScErr_Pending();
         more = Grid_TileNextRow(ref, nullptr))
        f();
}

int LeftRight(const TILE_REF* ref) {
    int l = 0, r = 0;
    // These are the borders of the cell the walk stands on, so the result is only right while ref
    // is at the column being measured.
    Grid_TileCellBorders(ref, &l, nullptr, &r, nullptr);
    return l + r;
}

// Wraps text in width; 0 when it fits.
int WrapIn(PRINTPAINT* p, const std::string& text, TEXTWRAP** wrap, int width, int align,
           int left = 0, int first = 0) {
    // The width can reach zero or less, for instance for a group heading that spans no columns, so
    // at least 1 is passed.
    return p->TextWrap(text.c_str(), wrap, nullptr, std::max(width, 1), align, left, first, 0,
                       nullptr, nullptr, nullptr);
}

// An empty wrap block (a header of no lines).
TEXTWRAP* EmptyWrap() {
    TEXTWRAP* w = nullptr;
    TEXTWRAP::Create(nullptr, ScUtil(), &w);
    return w;
}

} // namespace

// Scale numbers count from 1; a lower number gives null. A reference without a store of its own is
// looked up in the project's store.
const SCALE_RCD* Grid_TileColScale(const TILE_REF* ref) {
    if (!ref->gridRcd) return nullptr;
    const int n = Grid_TileColScaleNum(ref);
    QST_STORE* s = ref->store ? ref->store : Qst_ProjectStore();
    return n >= 1 && s && s->scales ? Scale_GetRecord(s->scales, n) : nullptr;
}

std::string Grid_TileLabelText(const char* text) {
    return text && !Lang_IsNoTextMark(text) ? std::string(text) : std::string();
}

void Grid_TileSelectStyle(PRINTPAINT* p, int n) {
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, n);
}

// The painter builds the text again here and draws it with the stored wrap, so both sides must use
// this function for the line breaks to match the characters. Numbers are expanded only for a
// document whose owner is 1 or more, and for them rows count from 1, hence the + 1.
std::string Grid_TileRowText(TILE_REF* ref, const DOCUMENT* doc) {
    std::string text;
    if (doc->owner >= 1) {
        std::vector<char> num(kNumberMax + 1, 0);
        Tile_ExpandAutoNum(ref, Grid_TileCurRow(ref) + 1, doc->owner, num.data(), kNumberMax + 1);
        text = num.data();
    }
    text += Label(Grid_TileRowLabel(ref, doc->language, 1));
    if (text.size() > size_t(kRowTextMax)) text.resize(kRowTextMax);
    return text;
}

// Returns nonzero as soon as one label has a word wider than its line; the wraps made so far are
// then dropped and the caller tries again with more width. An error also returns 0, so 0 alone
// does not mean success and the caller must check for a pending error.
int Grid_TileWrapRowLabels(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc, int labelWidth,
                           int ansHeight, int hasLabelCols) {
    const uint16_t src = kSrcWrapRows;
    if (!QTile_Enter(src, ref)) return 0;
    if (!p) return QErr_Report(src, 0xD001), 0;
    TILE_GRID* g = ref->grid;
    if (!g || !doc) return QErr_Report(src, 0xD005), 0;
    const int rows = TileRowCount(g);
    const int docNum = doc->owner;
    TEXTWRAPARRAY* wraps = nullptr;
    if (hasLabelCols) {
        // Numbers first: a label hangs after the widest number of its level.
        int widest[4] = {0, 0, 0, 0};
        std::vector<int> level(size_t(std::max(rows, 0)), 0);
        if (docNum >= 1) {
            EachRow(ref, [&] {
                const int r = Grid_TileCurRow(ref);
                if (Grid_TileRowIsBlank(ref)) return;
                const int lv = Tile_GetAutoNumLevel(ref, r + 1);
                if (lv < 1 || lv > 3) return;
                level[size_t(r)] = lv;
                std::vector<char> num(kNumberMax + 1, 0);
                if (!Tile_ExpandAutoNum(ref, r + 1, docNum, num.data(), kNumberMax + 1)) return;
                Grid_TileSelectStyle(p, Grid_TileRowIsHeading(ref) ? g->headStyle : g->labelStyle);
                widest[lv] = std::max(widest[lv], std::max(0, p->TextLineLen(num.data())));
            });
            // Each row gets the widest number of its own level: if the level 1 numbers measure 200
            // and 340, both rows are indented for 340. Rows without a level keep level 0, whose
            // width stays 0.
            for (int r = 0; r < rows && !ScErr_Pending(); ++r)
                Tile_CalcIndents(ref, r + 1, docNum, widest[level[size_t(r)]]);
        }
        if (QErr_Exit(src)) return 0;
        // A count of 0 is what frees the array further down, so a grid without rows still asks for
        // one entry.
        CreateTWA(&wraps, std::max(rows, 1));
        if (QErr_Exit(src)) return 0;
    }
    // Both arrays are zeroed again on each attempt, so no height from a narrower try is left over.
    g->p320[5] = Sized16(g->p320[5], rows);
    g->p136[7] = Sized16(g->p136[7], rows);
    if (QErr_Exit(src)) {
        CreateTWA(&wraps, 0);
        return 0;
    }
    int result = 0;
    const int headingHeight = g->size134;
    EachRow(ref, [&] {
        // Once a label has failed, the remaining rows are skipped, as the whole pass will be
        // repeated.
        if (result) return;
        const int r = Grid_TileCurRow(ref);
        const bool blank = Grid_TileRowIsBlank(ref) != 0;
        const bool heading = Grid_TileRowIsHeading(ref) != 0;
        int height = 0;
        TEXTWRAP* wrap = nullptr;
        if (!blank) {
            if (hasLabelCols) {
                Grid_TileSelectStyle(p, heading ? g->headStyle : g->labelStyle);
                const std::string text = Grid_TileRowText(ref, doc);
                result = WrapIn(p, text, &wrap, labelWidth, 0, Grid_TileRowLabelIndent(ref),
                                Grid_TileRowLabelFirstIndent(ref));
                height = (wrap ? wrap->count : 0) * p->lineHeight;
            }
            // A heading row is at least its set height, a question row at least as high as the
            // tallest answer area. A label of 3 lines at 200 twips gives 600, which wins over an
            // answer height of 450. Blank rows stay at 0 until Grid_TileLayoutColumns fills them
            // in.
            if (heading)
                height = std::max(height, headingHeight != TILE_AUTO ? int(headingHeight) : 0);
            else
                height = std::max(height, ansHeight);
        }
        Put16(RowAnsHeights(g), r, height);
        if (wraps && !result) {
            // Blank rows and empty labels add an empty wrap too, so that the entries stay in step
            // with the rows.
            if (!wrap) wrap = EmptyWrap();
            if (wrap) AddWrap(&wraps, wrap);
        }
        ScUtil()->ShoFree(&wrap);
    });
    if (QErr_Exit(src) || result) {
        CreateTWA(&wraps, 0);
        return QErr_Exit(src) ? 0 : result;
    }
    // From here the tile holds the array; it is freed here only when handing it over fails.
    Grid_TileSetRowWraps(ref, wraps);
    if (QErr_Exit(src)) CreateTWA(&wraps, 0);
    return 0;
}

// Works in three passes: the ordinary columns, then the group headings over them, then the storing
// of widths and heights. *size is zeroed first and filled in last, so a failure leaves 0 by 0. The
// rows' answer heights must already be stored by Grid_TileWrapRowLabels.
void Grid_TileLayoutColumns(TILE_REF* ref, POINT* size, PRINTPAINT* p, const DOCUMENT* doc,
                            int labelWidth, int labelHeight, int showHeads) {
    const uint16_t src = kSrcLayoutCols;
    if (size) *size = POINT{0, 0};
    if (!QTile_Enter(src, ref)) return;
    if (!p) return QErr_Report(src, 0xD001);
    TILE_GRID* g = ref->grid;
    if (!g || !doc || !size) return QErr_Report(src, 0xD005);
    const int cols = TileColCount(g);
    g->p320[6] = Sized16(g->p320[6], cols);
    g->p188[6] = Sized16(g->p188[6], cols);
    {
        // One byte a column: for a group heading, the number of columns that follow it up to the
        // next heading.
        void* spans = g->p188[5];
        MORVELL_UTIL* u = ScUtil();
        if (cols > 0) {
            u->ShoReSize(&spans, cols);
            if (spans) std::memset(spans, 0, size_t(cols));
        } else {
            u->ShoFree(&spans);
        }
        g->p188[5] = spans;
    }
    if (QErr_Exit(src)) return;
    // The columns' wrapped texts and the groups' widths, one entry a column.
    std::vector<TEXTWRAP*> colWraps(size_t(std::max(cols, 0)), nullptr);
    std::vector<int> groupWidth(size_t(std::max(cols, 0)), 0);
    std::vector<int> ansWidth(size_t(std::max(cols, 0)), 0);
    // The wraps sit in the vector as plain pointers, so each exit before they are added to the
    // array has to go through this.
    auto freeWraps = [&] {
        for (TEXTWRAP*& w : colWraps)
            ScUtil()->ShoFree(&w);
    };
    const int slot = doc->language;
    const int labelAlign = Grid_TileColLabelAlign(ref);
    const int headAlign = Grid_TileColHeadingAlign(ref);
    // group is the column of the latest group heading. It is -1 until one is met, so columns
    // before the first heading count towards no group.
    int total = 0, tallestLabel = 0, group = -1;
    bool groups = false;
    EachCol(ref, [&] {
        const int c = ref->walk.col;
        int b = Grid_TileColWidthSetting(ref);
        if (b == TILE_AUTO || b < 0) b = 0;
        if (Grid_TileColIsGroupHeading(ref)) {
            // A heading adds nothing to the total, since it lies over columns that are counted
            // themselves.
            group = c;
            groups = true;
            return;
        }
        if (Grid_TileColIsBlank(ref)) {
            b = std::max(b, labelWidth);
        } else {
            b = std::max(b, ref->ans ? int(ref->ans->ansWidth) : 0);
            const std::string label = Label(Grid_TileColLabel(ref, slot, 1));
            if (showHeads && !label.empty()) {
                Grid_TileSelectStyle(p, g->scaleStyle);
                // Widens until the longest word fits. A column of 400 with a word that needs 700
                // goes to 580 and then 760.
                while (WrapIn(p, label, &colWraps[size_t(c)], b, labelAlign) && !ScErr_Pending() &&
                       b < kWidthLimit - kGrow)
                    b += kGrow;
                const TEXTWRAP* w = colWraps[size_t(c)];
                tallestLabel = std::max(tallestLabel, (w ? w->count : 0) * p->lineHeight);
            }
        }
        ansWidth[size_t(c)] = b;
        const int width = b + LeftRight(ref);
        total += width;
        if (group >= 0) {
            auto* spans = static_cast<uint8_t*>(ColSpans(g));
            // The count stops at 255, the most a byte holds.
            if (spans && spans[group] < 255) ++spans[group];
            groupWidth[size_t(group)] += width;
        }
    });
    if (QErr_Exit(src)) return freeWraps();
    int tallestGroup = 0;
    if (groups && showHeads) {
        EachCol(ref, [&] {
            if (!Grid_TileColIsGroupHeading(ref)) return;
            const int c = ref->walk.col;
            const std::string text = Label(Grid_TileColLabel(ref, slot, 1));
            const int k = Value8(ColSpans(g), c);
            // The heading's own borders lie inside the width it spans: over columns 3000 wide in
            // all, with 240 of borders, the text gets 2760.
            int width = groupWidth[size_t(c)] - LeftRight(ref);
            if (!text.empty()) {
                Grid_TileSelectStyle(p, g->colHeadStyle);
                // Without spanned columns there is nothing to widen, and the k > 0 test also keeps
                // the division below from dividing by zero.
                while (WrapIn(p, text, &colWraps[size_t(c)], width, headAlign) &&
                       !ScErr_Pending() && k > 0 && width < kWidthLimit - kGrow) {
                    // The spanned columns share the growth.
                    const int inc = kGrow / k + 1;
                    for (int i = c + 1; i <= c + k && i < cols; ++i)
                        ansWidth[size_t(i)] += inc;
                    width += k * inc;
                    total += k * inc;
                }
                const TEXTWRAP* w = colWraps[size_t(c)];
                tallestGroup = std::max(tallestGroup, (w ? w->count : 0) * p->lineHeight);
            }
            ansWidth[size_t(c)] = width;
        });
        if (QErr_Exit(src)) return freeWraps();
    }
    TEXTWRAPARRAY* wraps = nullptr;
    if (cols > 0) {
        CreateTWA(&wraps, cols);
        for (int c = 0; c < cols && !ScErr_Pending(); ++c) {
            // Columns without a text get an empty wrap, which keeps the entries in column order.
            TEXTWRAP* w = colWraps[size_t(c)] ? colWraps[size_t(c)] : EmptyWrap();
            if (w) AddWrap(&wraps, w);
            if (w != colWraps[size_t(c)]) ScUtil()->ShoFree(&w);
        }
    }
    freeWraps();
    if (QErr_Exit(src)) return void(CreateTWA(&wraps, 0));
    Grid_TileSetColWraps(ref, wraps);
    Grid_TileSetLabelBands(ref, tallestGroup, tallestLabel);
    if (QErr_Exit(src)) return;

    const int h = UsedBorderH(g);
    const bool lined = GridStyle(g) == GRID_STYLE_DIVIDERS || GridStyle(g) == GRID_STYLE_FULL;
    // A blank row stacks the group headings, the column labels and the answer labels. Lined styles
    // add a border height for each of the first two bands present and one more when both are. With
    // 240, 200 and 300 twips and a border height of 60, that is 740 + 180 = 920.
    int blankHeight = labelHeight + tallestGroup + tallestLabel;
    if (lined) {
        if (tallestGroup) blankHeight += h;
        if (tallestGroup && tallestLabel) blankHeight += h;
        if (tallestLabel) blankHeight += h;
    }
    // Rows: their borders are those of their first cell.
    int height = 0;
    Grid_TileRestartCols(ref);
    EachRow(ref, [&] {
        const int r = Grid_TileCurRow(ref);
        if (Grid_TileRowIsBlank(ref)) Put16(RowAnsHeights(g), r, blankHeight);
        const int ans = Value16(RowAnsHeights(g), r);
        int top = 0, bottom = 0;
        Grid_TileCellBorders(ref, nullptr, &top, nullptr, &bottom);
        // A blank row with nothing to show collapses completely, borders included, while a
        // question row of answer height 0 still keeps its borders.
        const int rowHeight = ans == 0 && Grid_TileRowIsBlank(ref) ? 0 : top + ans + bottom;
        Put16(RowHeights(g), r, rowHeight);
        height += rowHeight;
    });
    EachCol(ref, [&] {
        const int c = ref->walk.col;
        Put16(ColAnsWidths(g), c, ansWidth[size_t(c)]);
        // For a group heading this adds back the borders taken off above, so 2760 + 240 gives the
        // spanned 3000 again.
        Put16(ColWidths(g), c, ansWidth[size_t(c)] + LeftRight(ref));
    });
    if (QErr_Exit(src)) return;
    *size = POINT{total, height};
}

// Does nothing unless update flags are pending. They are cleared only once the new size is in
// place, so a layout that fails part way leaves them set, and Grid_TilePaint refuses such a tile.
void Grid_TileLayout(TILE_REF* ref, PRINTPAINT* p, const DOCUMENT* doc) {
    const uint16_t src = kSrcLayout;
    if (!QTile_Enter(src, ref)) return;
    if (!p) return QErr_Report(src, 0xD001);
    TILE_GRID* g = ref->grid;
    if (!g || !(ref->kindWord & TILE_REF_VALID) || !doc) return QErr_Report(src, 0xD005);
    if (!Tile_GetUpdFlags(ref)) return;
    if ((g->rowCount > 0 && !g->rowList) || (g->colCount > 0 && !g->colList))
        return QErr_Report(src, 0xD011);
    // A grid tile that shows no row or no column (its grid lost them, or a
    // file holds it so) has nothing to measure: it takes its width and no
    // height.
    if (g->rowCount <= 0 || g->colCount <= 0) {
        g->reserved128 = 0;
        Grid_SetBands(g, 0, 0);
        TILE_POS& pos = g->head.pos;
        if (g->head.width != TILE_AUTO) pos.right = pos.left + g->head.width;
        pos.bottom = pos.top;
        Tile_SetUpdFlags(ref, 0, 0);
        if (doc->owner >= 1) Tile_CalcSmallFlags(ref, doc->owner);
        return;
    }

    g->reserved128 = 0;
    Grid_SetBands(g, 0, 0);
    // Web pages draw no full grid lines.
    if (IsWeb(doc) && GridStyle(g) == GRID_STYLE_FULL)
        Grid_TileSetBoxStyle(ref, GRID_STYLE_DIVIDERS);
    TILE_POS& pos = g->head.pos;
    int width = g->head.width;
    // An automatic width starts from the tile's present rectangle. Either way it is only the width
    // to share out; the final right edge comes from the sum of the columns.
    if (width == TILE_AUTO) {
        width = pos.right - pos.left;
    } else {
        pos.right = pos.left + width;
    }
    Grid_TileSetUsedBorderWidth(ref, g->size278 == TILE_AUTO ? kAutoBorderW : g->size278);
    Grid_TileSetUsedBorderHeight(ref, g->size348 == TILE_AUTO ? kAutoBorderH : g->size348);
    Grid_TileSetTitleHeight(ref, 0);
    Grid_TileSetExtraHeight(ref, 0);
    Grid_TileFreeScratch(ref, p, doc);
    Grid_TileFreeScratch2(ref, p, doc);
    if (QErr_Exit(src)) return;
    const int cols = TileColCount(g);
    // The column arrays must have their size before the first pass, because Put16 drops what it
    // cannot place.
    g->p320[6] = Sized16(g->p320[6], cols);
    g->p112 = Sized16(g->p112, cols);
    SC_FREE_FIELD(g->p136[1]);
    SC_FREE_FIELD(g->p136[2]);
    g->p136[3] = SizedBits(g->p136[3], g->rowCount);
    g->p136[4] = SizedBits(g->p136[4], g->rowCount);
    g->p188[0] = SizedBits(g->p188[0], g->colCount);
    g->p188[1] = SizedBits(g->p188[1], g->colCount);
    // A tile of an older file without a dot-fill mode has no dot fill.
    const int dotFill = ((g->head.flags2 >> 5) & 3) ? Qst_TileDotFill(ref, doc) : 0;
    g->gridWord =
        uint16_t(dotFill ? g->gridWord | GRID_TF_DOT_FILL : g->gridWord & ~GRID_TF_DOT_FILL);
    if (QErr_Exit(src)) return;

    // An entry of 0 in the row list is a blank row. Column labels and group headings are drawn
    // only in such rows, so without one they need no room.
    bool anyBlank = false;
    for (int i = 0; i < TileRows(g).count; ++i)
        if (TileRows(g).entries[i] == 0) anyBlank = true;

    // Columns, first pass: what the item columns take from the width.
    int remaining = width, labelCols = 0, labelSet = TILE_AUTO, labelHeight = 0, ansHeight = 0;
    const int slot = doc->language;
    EachCol(ref, [&] {
        // A label column gives up only its borders here; its text width is whatever the item
        // columns leave. If several have a set width, the last one counts.
        if (Grid_TileColIsBlank(ref)) {
            ++labelCols;
            remaining -= LeftRight(ref);
            const int set = Grid_TileColWidthSetting(ref);
            if (set != TILE_AUTO) labelSet = set;
            return;
        }
        if (!Grid_TileColHasItem(ref)) return;
        int d = Grid_TileColWidthSetting(ref);
        // A set width below 20 twips is treated as automatic.
        if (d < kMinSetWidth) d = TILE_AUTO;
        const std::string label = Label(Grid_TileColLabel(ref, slot, 1));
        if (anyBlank && !label.empty()) {
            Grid_TileSelectStyle(p, g->scaleStyle);
            // The label's length on one line is the least width asked for: a set width of 500 with
            // a label of 700 becomes 720.
            const int lw = std::max(0, p->TextLineLen(label.c_str())) + kLabelPad;
            d = d == TILE_AUTO ? lw : std::max(d, lw);
        }
        const SCALE_RCD* scale = ColScale(ref);
        if (scale && ref->ans && (ref->tail || ref->box))
            Qst_AnsAreaSetEntryWidth(ref, d == TILE_AUTO ? TILE_AUTO : std::min(d, 32767));
        // Without a set width, or without a scale, the column is offered all that is left, so
        // columns further left are served first.
        if (d == TILE_AUTO || !scale) d = remaining;
        if (!ref->ans) return;
        int labels = 0;
        // Leaves the size used in ref->ans. What is left may have dropped below zero, so the width
        // is held at 0 or more.
        Scale_LayoutAnsArea(scale, p, ref, doc, std::max(d, 0), nullptr, nullptr, &labels);
        if (ScErr_Pending()) return;
        Put16(ColLabelHeights(g), ref->walk.col, labels);
        labelHeight = std::max(labelHeight, labels);
        ansHeight = std::max<int>(ansHeight, ref->ans->ansHeight);
        // What the scale really took is subtracted, not what it was offered: of 9000, a scale 3000
        // wide with 240 of borders leaves 5760.
        remaining -= ref->ans->ansWidth + LeftRight(ref);
    });
    if (QErr_Exit(src)) return;
    // The label columns share the rest equally. A set width replaces that share even when it is
    // under 360; the minimum applies only to an automatic one, so 500 left for two columns gives
    // 250 each and is raised to 360.
    if (labelCols > 1) remaining /= labelCols;
    if (labelCols > 0) {
        if (labelSet != TILE_AUTO) {
            width -= labelCols * (remaining - labelSet);
            remaining = labelSet;
        } else if (remaining < kMinLabelWidth) {
            width += labelCols * (kMinLabelWidth - remaining);
            remaining = kMinLabelWidth;
        }
    }
    // Row labels: a word that does not fit widens the label columns.
    while (Grid_TileWrapRowLabels(ref, p, doc, remaining, ansHeight, labelCols > 0) &&
           !ScErr_Pending() && remaining < kWidthLimit - kGrow) {
        width += kGrow;
        remaining += kGrow;
    }
    if (QErr_Exit(src)) return;
    POINT size{0, 0};
    Grid_TileLayoutColumns(ref, &size, p, doc, remaining, labelHeight, anyBlank);
    if (QErr_Exit(src)) return;
    pos.right = pos.left + size.x;
    pos.bottom = pos.top + size.y;
    Tile_SetUpdFlags(ref, 0, 0);
    if (doc->owner >= 1) Tile_CalcSmallFlags(ref, doc->owner);
    g->p136[3] = FreeIfClear(g->p136[3]);
    g->p136[4] = FreeIfClear(g->p136[4]);
    g->p188[0] = FreeIfClear(g->p188[0]);
    g->p188[1] = FreeIfClear(g->p188[1]);
    QErr_Exit(src);
}
