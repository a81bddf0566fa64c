// Report table grid: the record, its grids, columns, cells and pieces.
#include "report_render/rpt_table.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codec.h"
#include "report_render/rr_util.h"

using namespace rrutil;

namespace {

// These codes go to Refuse, Report and Leave, one for each operation, so that an entry on the
// error stack tells which operation refused or failed. An operation must use its own code
// throughout.
constexpr uint16_t kSrcInit = 0xB411;
constexpr uint16_t kSrcFree = 0xB412;
constexpr uint16_t kSrcSetColFlags = 0xB413;
constexpr uint16_t kSrcSetRowBreak = 0xB414;
constexpr uint16_t kSrcPutCell = 0xB415;
constexpr uint16_t kSrcCopy = 0xB418;
constexpr uint16_t kSrcCellInit = 0xB419;
constexpr uint16_t kSrcCellFree = 0xB41A;
constexpr uint16_t kSrcFitColWidth = 0xB41B;
constexpr uint16_t kSrcFitHeadHeight = 0xB41C;
constexpr uint16_t kSrcCellSetText = 0xB41E;
constexpr uint16_t kSrcSetColWidth = 0xB421;
constexpr uint16_t kSrcSetHeadHeight = 0xB422;
constexpr uint16_t kSrcAppendPart = 0xB427;
constexpr uint16_t kSrcColSpan = 0xB428;
constexpr uint16_t kSrcRowSpan = 0xB429;
constexpr uint16_t kSrcFreeGrid = 0x3A65;
constexpr uint16_t kSrcCopyGrid = 0x3A67;
constexpr uint16_t kSrcSetupGrid = 0x3A69;
constexpr uint16_t kSrcRowHeight = 0x3A7E;
constexpr uint16_t kSrcInitGrid = 0x3A9F;

// Kinds 2, 4 and 5 hold a heap text that belongs to the cell, so freeing and copying a cell must
// treat it as a separate block. A kind 1 text is borrowed: it is neither freed nor duplicated
// here.
bool OwnsText(int kind) {
    return kind == 2 || kind == 4 || kind == 5;
}

// The count sits in bits 5-9 and is cut to 5 bits, so it can hold 0 to 31. One grid is stored as
// 0x20; the figure type in the low bits is left as it was.
void SetGridCount(RPT_TABLE* t, int n) {
    t->flags = (t->flags & ~RPTTBL_GRIDS) | (uint32_t(n & 0x1F) << 5);
}

// The first grid of a table for an operation of src: null (reported) for a
// null table or a table without grids.
TABLE_GRID* GridFor(MORVELL_UTIL* u, const RPT_TABLE* t, uint16_t src) {
    // The comma expressions report first and then give the null, so a caller that gets null just
    // returns without reporting again.
    if (!t) return Report(u, src, 0xD003), nullptr;
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g) Report(u, src, 0xD011);
    return g;
}

} // namespace

// ---- The record ----

// The record's layout is the tile records' (one description there).
void RptTbl_Encode(const RPT_TABLE& t, uint8_t* out) {
    Tile_EncodeRptTable(t, out);
}

void RptTbl_Decode(const uint8_t* in, RPT_TABLE& t) {
    Tile_DecodeRptTable(in, t);
}

int RptTbl_GridCount(const RPT_TABLE* t) {
    // A count without a grid array reads as 0, which lets the lookups built on this treat a
    // half-built or detached record as a table without grids.
    return t && t->grids ? int((t->flags & RPTTBL_GRIDS) >> 5) : 0;
}

TABLE_GRID* RptTbl_Grid(const RPT_TABLE* t) {
    return RptTbl_GridCount(t) > 0 ? static_cast<TABLE_GRID*>(t->grids) : nullptr;
}

TABLE_CELL* RptTbl_Cell(const RPT_TABLE* t, int row, int col) {
    TABLE_GRID* g = RptTbl_Grid(t);
    if (!g || !g->cells || row < 0 || col < 0 || row >= g->rows || col >= g->cols) return nullptr;
    // Cells are stored column by column: in a grid of 5 rows, row 2 of column 3 is element 2 + 3 x
    // 5 = 17.
    return &g->cells[row + col * g->rows];
}

// ---- Building, copying, freeing ----

void RptTbl_Init(RPT_TABLE* t, int type) {
    // The record is overwritten without a look at its old contents. A table that still holds grids
    // must go through RptTbl_Free first, or they are lost.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInit)) return;
    if (!t) return Report(u, kSrcInit, 0xD003);
    if (type < 0) return Report(u, kSrcInit, 0xD005);
    *t = {};
    t->util.m_pUtil = u;
    t->flags = uint32_t(type) & RPTTBL_TYPE;
}

void RptTbl_InitGrid(RPT_TABLE* t, int type, int rows, int cols, int headRows, int stubCols) {
    // Builds a table with one grid in one call. The grid is zeroed before it is attached, because
    // RptTbl_SetupGrid frees the grid's old contents first and would otherwise follow random
    // pointers.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitGrid)) return;
    RptTbl_Init(t, type);
    if (Pending(u)) return (void)Leave(u, kSrcInitGrid);
    auto* g = AllocBlk<TABLE_GRID>(u, sizeof(TABLE_GRID));
    if (!g) return (void)Leave(u, kSrcInitGrid);
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    t->grids = g;
    SetGridCount(t, 1);
    RptTbl_SetupGrid(t, rows, cols, headRows, stubCols, 0);
    Leave(u, kSrcInitGrid);
}

void RptTbl_SetupGrid(RPT_TABLE* t, int rows, int cols, int headRows, int stubCols,
                      int lineHeight) {
    // Gives the first grid a new size and empties it, so it can be used again on a table that
    // already holds a layout. Cells, column entries, row breaks, pieces and fixed header heights
    // of the old layout are gone afterwards.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetupGrid)) return;
    if (!t) return Report(u, kSrcSetupGrid, 0xD003);
    // The header-height array has room for 8 header rows.
    if (headRows < 0 || headRows > rows || headRows > 8 || stubCols < 0 || stubCols > cols ||
        lineHeight < 0)
        return Report(u, kSrcSetupGrid, 0xD005);
    TABLE_GRID* g = GridFor(u, t, kSrcSetupGrid);
    if (!g) return;
    // The padding is a third of a line: a line height of 240 gives 80 on either side of a cell.
    // RptTbl_InitGrid passes 0, which gives a table without padding.
    t->padding = uint16_t(lineHeight / 3);
    t->gap = 360;
    t->flags &= 0x3FFu;
    // The layout key is the one field that outlives the reset; it is put back after the grid is
    // zeroed.
    const int32_t key = g->key;
    RptTbl_FreeGrid(g);
    std::memset(static_cast<void*>(g), 0, sizeof *g);
    g->key = key;
    g->headRows = uint16_t(headRows);
    g->stubCols = uint16_t(stubCols);
    g->shade1 = kRptTblShade1;
    g->shade2 = kRptTblShade2;
    if (cols > 0) {
        g->colEntries = AllocBlk<TABLE_COL>(u, long(cols) * long(sizeof(TABLE_COL)));
        if (g->colEntries) std::memset(g->colEntries, 0, size_t(cols) * sizeof(TABLE_COL));
    }
    if (rows > 0) {
        g->rowBreaks = AllocBlk<uint8_t>(u, (rows + 7) / 8);
        if (g->rowBreaks) std::memset(g->rowBreaks, 0, size_t(rows + 7) / 8);
    }
    if (rows > 0 && cols > 0) {
        const long n = long(rows) * long(cols);
        g->cells = AllocBlk<TABLE_CELL>(u, n * long(sizeof(TABLE_CELL)));
        if (g->cells) std::memset(static_cast<void*>(g->cells), 0, size_t(n) * sizeof(TABLE_CELL));
    }
    // The size is stored only once the blocks are there. After a failed allocation the grid stays
    // at 0 rows and 0 columns, so the index checks keep callers away from missing arrays.
    if (Pending(u)) return (void)Leave(u, kSrcSetupGrid);
    g->rows = rows;
    g->cols = cols;
}

// Empties a grid but leaves the TABLE_GRID itself to its owner, since it is an element of the
// table's array. The pointers and counts are reset, so the grid can be set up again.
void RptTbl_FreeGrid(TABLE_GRID* g) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFreeGrid)) return;
    if (!g) return Report(u, kSrcFreeGrid, 0xD003);
    if (g->cells) {
        // The number of cells comes from the size of the block and not from rows x cols, because a
        // setup that failed halfway has cells while both counts are still 0.
        const long n = Size(u, g->cells) / long(sizeof(TABLE_CELL));
        for (long i = 0; i < n; ++i)
            TblCell_Free(&g->cells[i]);
    }
    g->cells = FreeBlk(u, g->cells);
    g->colEntries = FreeBlk(u, g->colEntries);
    g->rowBreaks = FreeBlk(u, g->rowBreaks);
    g->rows = g->cols = 0;
    // The height block of a piece has to go before the piece array that holds the pointer to it.
    for (int i = 0; g->pieces && i < g->pieceCount; ++i)
        g->pieces[i].heights = FreeBlk(u, g->pieces[i].heights);
    g->pieces = FreeBlk(u, g->pieces);
    g->pieceCount = 0;
}

void RptTbl_Free(RPT_TABLE* t) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree)) return;
    if (!t) return Report(u, kSrcFree, 0xD003);
    // The count is read straight from the flags here, as RptTbl_GridCount would hide a count
    // without an array by answering 0; that state is reported instead.
    const int n = int((t->flags & RPTTBL_GRIDS) >> 5);
    if (n > 0 && !t->grids) return Report(u, kSrcFree, 0xD011);
    auto* grids = static_cast<TABLE_GRID*>(t->grids);
    for (int i = 0; i < n; ++i)
        RptTbl_FreeGrid(&grids[i]);
    t->grids = FreeBlk(u, t->grids);
    SetGridCount(t, 0);
}

void FigDraw_DetachColumns(RPT_TABLE* t) {
    if (!t) return;
    SetGridCount(t, 0);
    t->grids = nullptr;
}

// A copy that is not deep takes over the figure type alone and starts without grids. In both cases
// dst is overwritten and its former grids are not freed.
void RptTbl_Copy(const RPT_TABLE* src, RPT_TABLE* dst, int deep) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopy)) return;
    if (!src) return Report(u, kSrcCopy, 0xD003);
    if (!dst) return Report(u, kSrcCopy, 0xD001);
    if (!deep) return RptTbl_Init(dst, int(src->flags & RPTTBL_TYPE));
    *dst = *src;
    // After the assignment both records point to the same grids. The copy must let go of them
    // before anything can fail, or freeing both tables would free the grids twice.
    FigDraw_DetachColumns(dst);
    dst->util.m_pUtil = u;
    const int n = RptTbl_GridCount(src);
    if (n == 0) return;
    auto* grids = AllocBlk<TABLE_GRID>(u, long(n) * long(sizeof(TABLE_GRID)));
    if (!grids) return (void)Leave(u, kSrcCopy);
    // The new grids are zeroed and attached before they are filled. If a copy fails partway, the
    // loop stops and the remaining grids are plain empty ones that RptTbl_Free can walk.
    std::memset(static_cast<void*>(grids), 0, size_t(n) * sizeof(TABLE_GRID));
    dst->grids = grids;
    SetGridCount(dst, n);
    for (int i = 0; i < n && !Pending(u); ++i)
        RptTbl_CopyGrid(&static_cast<const TABLE_GRID*>(src->grids)[i], &grids[i]);
    Leave(u, kSrcCopy);
}

void RptTbl_CopyGrid(const TABLE_GRID* src, TABLE_GRID* dst) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCopyGrid)) return;
    if (!src) return Report(u, kSrcCopyGrid, 0xD003);
    if (!dst) return Report(u, kSrcCopyGrid, 0xD001);
    *dst = *src;
    // The assignment above also copied the source's pointers. They are cleared before the blocks
    // are duplicated, so that the copy does not share them with the source.
    dst->cells = nullptr;
    dst->colEntries = nullptr;
    dst->rowBreaks = nullptr;
    dst->pieces = nullptr;
    dst->pieceCount = 0;
    dst->colEntries = static_cast<TABLE_COL*>(DupBlk(src->colEntries));
    dst->rowBreaks = static_cast<uint8_t*>(DupBlk(src->rowBreaks));
    if (src->cells) {
        dst->cells = static_cast<TABLE_CELL*>(DupBlk(src->cells));
        const long n = dst->cells ? Size(u, dst->cells) / long(sizeof(TABLE_CELL)) : 0;
        for (long i = 0; i < n; ++i) {
            TABLE_CELL& c = dst->cells[i];
            // Owned texts get a block of their own. A borrowed text (kind 1) keeps pointing to the
            // same characters, so its real owner must outlive the copy as well as the source.
            if (OwnsText(TblCell_Kind(c)) && c.text) c.text = static_cast<char*>(DupBlk(c.text));
        }
    }
    if (src->pieces) {
        dst->pieces = static_cast<TABLE_PIECE*>(DupBlk(src->pieces));
        if (dst->pieces) {
            // All height pointers are cleared before the first is duplicated, so no piece of the
            // copy still refers to the source's heights while the blocks are being made.
            for (int i = 0; i < src->pieceCount; ++i)
                dst->pieces[i].heights = nullptr;
            dst->pieceCount = src->pieceCount;
            for (int i = 0; i < src->pieceCount; ++i)
                dst->pieces[i].heights = static_cast<uint16_t*>(DupBlk(src->pieces[i].heights));
        }
    }
    Leave(u, kSrcCopyGrid);
}

void RptTbl_SetColFlags(RPT_TABLE* t, int col, int flag0, int flag1) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetColFlags)) return;
    TABLE_GRID* g = GridFor(u, t, kSrcSetColFlags);
    if (!g) return;
    if (col < 0 || col >= g->cols || !g->colEntries) return Report(u, kSrcSetColFlags, 0xD005);
    g->colEntries[col].flags = uint16_t((flag0 ? 1 : 0) | (flag1 ? 2 : 0));
    // Setting the flags also resets the width, so this must come before the column is fitted or
    // given a width.
    g->colEntries[col].width = 0;
}

void RptTbl_SetColWidth(RPT_TABLE* t, int col, int width) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetColWidth)) return;
    TABLE_GRID* g = GridFor(u, t, kSrcSetColWidth);
    if (!g) return;
    if (col < 0 || col >= g->cols || !g->colEntries || width < 0 || width > kRptTblMaxWidth)
        return Report(u, kSrcSetColWidth, 0xD005);
    g->colEntries[col].width = uint16_t(width);
}

int RptTbl_FitColWidth(RPT_TABLE* t, int col, int width) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitColWidth)) return 0;
    TABLE_GRID* g = GridFor(u, t, kSrcFitColWidth);
    if (!g) return 0;
    if (col < 0 || col >= g->cols || !g->colEntries || width < 0 || width > kRptTblMaxWidth)
        return Report(u, kSrcFitColWidth, 0xD005), 0;
    // Widths only grow here: fitting 900 and then 700 leaves 900. Callers can therefore fit header
    // and body one after the other, and the result is the width in force.
    if (g->colEntries[col].width < width) g->colEntries[col].width = uint16_t(width);
    return g->colEntries[col].width;
}

void RptTbl_SetRowBreak(RPT_TABLE* t, int row, int on) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetRowBreak)) return;
    TABLE_GRID* g = GridFor(u, t, kSrcSetRowBreak);
    if (!g) return;
    if (row < 0 || row >= g->rows || !g->rowBreaks) return Report(u, kSrcSetRowBreak, 0xD005);
    // One bit for a row: row 10 is bit 2 of byte 1, mask 4.
    const uint8_t bit = uint8_t(1u << (row % 8));
    g->rowBreaks[row / 8] =
        on ? uint8_t(g->rowBreaks[row / 8] | bit) : uint8_t(g->rowBreaks[row / 8] & ~bit);
}

int RptTbl_RowBreak(const RPT_TABLE* t, int row) {
    const TABLE_GRID* g = RptTbl_Grid(t);
    if (!g || !g->rowBreaks || row < 0 || row >= g->rows) return 0;
    return (g->rowBreaks[row / 8] >> (row % 8)) & 1;
}

void RptTbl_SetHeadHeight(RPT_TABLE* t, int row, int height) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetHeadHeight)) return;
    TABLE_GRID* g = GridFor(u, t, kSrcSetHeadHeight);
    if (!g) return;
    if (row < 0 || row >= g->headRows || height < 0 || height > kRptTblMaxHeadHeight)
        return Report(u, kSrcSetHeadHeight, 0xD005);
    g->headHeights[row] = uint16_t(height);
}

int RptTbl_FitHeadHeight(RPT_TABLE* t, int row, int height) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFitHeadHeight)) return 0;
    TABLE_GRID* g = GridFor(u, t, kSrcFitHeadHeight);
    if (!g) return 0;
    if (row < 0 || row >= g->headRows || height < 0 || height > kRptTblMaxHeadHeight)
        return Report(u, kSrcFitHeadHeight, 0xD005), 0;
    // Raises the height and does not lower it. A row whose height stays 0 counts as computed, and
    // RptTbl_RowHeight then takes its height from the piece.
    if (g->headHeights[row] < height) g->headHeights[row] = uint16_t(height);
    return g->headHeights[row];
}

void RptTbl_PutCell(RPT_TABLE* t, int row, int col, TABLE_CELL* cell) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPutCell)) return;
    if (!cell) return Report(u, kSrcPutCell, 0xD001);
    TABLE_GRID* g = GridFor(u, t, kSrcPutCell);
    if (!g) return;
    TABLE_CELL* c = RptTbl_Cell(t, row, col);
    // When the position is bad or an error is pending, the caller's cell is left untouched and
    // still owns its text. Once the move is done the text pointer is cleared, so freeing the
    // source cell cannot take the text from the grid.
    if (!c) return Report(u, kSrcPutCell, 0xD005);
    *c = *cell;
    cell->text = nullptr;
    cell->bar = 0;
}

int RptTbl_RowHeight(const RPT_TABLE* t, int row, const TABLE_PIECE* piece) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRowHeight)) return 0;
    const TABLE_GRID* g = GridFor(u, t, kSrcRowHeight);
    if (!g) return 0;
    if (row < 0 || row >= g->rows) return Report(u, kSrcRowHeight, 0xD005), 0;
    // A fixed header height needs no piece; rows without one are looked up in the piece's heights.
    if (row < g->headRows && g->headHeights[row]) return g->headHeights[row];
    if (!piece || !piece->heights) return Report(u, kSrcRowHeight, 0xD001), 0;
    const long n = Size(u, piece->heights) / 2;
    // The piece lists the header rows and then its own run, whose first row is kept 1-based. With
    // 2 header rows and firstRow 11, row index 12 is entry 2 + (12 - 10) = 4.
    const long at = row < g->headRows ? row : g->headRows + (row - (piece->firstRow - 1));
    if (at < 0 || at >= n) return Report(u, kSrcRowHeight, 0xD005), 0;
    return piece->heights[at];
}

int RptTbl_ColSpan(const RPT_TABLE* t, int row, int col, const TABLE_PIECE* piece, int* width) {
    MORVELL_UTIL* u = U();
    if (width) *width = 0;
    // Failures answer a span of 1 and a width of 0, so a loop that steps by the span still moves
    // on.
    if (Refuse(u, kSrcColSpan)) return 1;
    const TABLE_GRID* g = GridFor(u, t, kSrcColSpan);
    if (!g) return 1;
    if (!RptTbl_Cell(t, row, col) || !g->colEntries) return Report(u, kSrcColSpan, 0xD005), 1;
    // The piece's last column is 1-based, which makes it the end just past the run in 0-based
    // indexes.
    const int end = piece ? std::min(g->cols, int(piece->lastCol)) : g->cols;
    int span = 1;
    while (col + span < end && (RptTbl_Cell(t, row, col + span)->flags & TBLCELL_MERGE_LEFT))
        ++span;
    if (width) {
        int w = 0;
        // Padding counts for each column spanned: widths 1000 and 1500 with a padding of 80 give
        // 2500 + 2 x 80 x 2 = 2820.
        for (int c = col; c < col + span; ++c)
            w += g->colEntries[c].width;
        *width = w + 2 * t->padding * span;
    }
    return span;
}

int RptTbl_RowSpan(const RPT_TABLE* t, int row, int col, const TABLE_PIECE* piece, int* height) {
    MORVELL_UTIL* u = U();
    if (height) *height = 0;
    if (Refuse(u, kSrcRowSpan)) return 1;
    const TABLE_GRID* g = GridFor(u, t, kSrcRowSpan);
    if (!g) return 1;
    if (!RptTbl_Cell(t, row, col)) return Report(u, kSrcRowSpan, 0xD005), 1;
    // Works as RptTbl_ColSpan does, downwards: the 1-based last row is the exclusive end, and a
    // merge that goes on past the piece is cut there.
    const int end = piece ? std::min(g->rows, int(piece->lastRow)) : g->rows;
    int span = 1;
    while (row + span < end && (RptTbl_Cell(t, row + span, col)->flags & TBLCELL_MERGE_UP))
        ++span;
    if (height) {
        int h = 0;
        for (int r = row; r < row + span && !Pending(u); ++r)
            h += RptTbl_RowHeight(t, r, piece);
        *height = h + 2 * t->padding * span;
    }
    Leave(u, kSrcRowSpan);
    return span;
}

// ---- Cells ----

void TblCell_Init(TABLE_CELL* c, int kind) {
    // Overwrites the cell without freeing, so it is for a new cell or one whose text has been
    // moved away.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCellInit)) return;
    if (!c) return Report(u, kSrcCellInit, 0xD001);
    if (kind < 0 || kind > 5) return Report(u, kSrcCellInit, 0xD005);
    *c = {};
    c->flags = uint32_t(kind);
}

void TblCell_Free(TABLE_CELL* c) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCellFree)) return;
    if (!c) return Report(u, kSrcCellFree, 0xD001);
    // The text is freed only if the cell owns it; the cell then becomes kind 0, so a second call
    // finds nothing to free.
    if (OwnsText(TblCell_Kind(*c))) c->text = FreeBlk(u, c->text);
    *c = {};
}

void TblCell_SetText(TABLE_CELL* c, const char* text) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCellSetText)) return;
    if (!c) return Report(u, kSrcCellSetText, 0xD001);
    const int kind = TblCell_Kind(*c);
    if (kind != 2 && kind != 5) return Report(u, kSrcCellSetText, 0xD005);
    // The old text goes before the new one is copied, so text must not point into this cell's own
    // text. An empty or null text leaves the cell with a null pointer.
    c->text = FreeBlk(u, c->text);
    if (text && *text) c->text = DupStr(u, text);
}

void TblCell_AppendPart(TABLE_CELL* c, const char* text, int* pos, int last) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAppendPart)) return;
    if (!c || !pos) return Report(u, kSrcAppendPart, 0xD001);
    const long size = Size(u, c->text);
    // The position must lie within the block as it stands. Parts are appended in turn with the
    // same pos, starting from 0.
    if (TblCell_Kind(*c) != 4 || *pos < 0 || *pos > size) return Report(u, kSrcAppendPart, 0xD005);
    char* block = AppendPart(u, c->text, text, pos, last);
    if (block) c->text = block;
    Leave(u, kSrcAppendPart);
}

const char* TblCell_GetText(const TABLE_CELL* c) {
    if (!c) return nullptr;
    // A range cell gives the start of its block, which reads as its first part, the label, since a
    // zero ends each part. Bars and empty cells give null.
    const int kind = TblCell_Kind(*c);
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 ? c->text : nullptr;
}
