// A grid tile's row and column lists as entries, and back.
#include "questionnaire/grid_lists.h"

#include <algorithm>
#include <cstring>

#include "questionnaire/grid_tile_int.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/scale.h"
#include "tiles/tile_clear.h"
#include "util/packedstr.h"

namespace gridlists {

namespace {

using gridtile::Transposed;

// Bits count from the low end of each byte, so entry 10 is bit 2 of byte 1. A missing block, a
// negative index or an index past the block's end reads as off.
bool Bit(const void* bits, int i) {
    if (!bits || i < 0 || i / 8 >= ScUtil()->ShoSize(bits)) return false;
    return (static_cast<const uint8_t*>(bits)[i / 8] >> (i % 8)) & 1;
}

// A bit set of n bits from the flags; null when none is set.
void* MakeBits(uint16_t src, const std::vector<bool>& on) {
    // Flags that are all off need no block, since Bit reads null as off. Null is also the result
    // of a failed allocation, so callers have to test for a pending error instead.
    if (std::find(on.begin(), on.end(), true) == on.end()) return nullptr;
    auto* b = QSho_Alloc<uint8_t>(int32_t((on.size() + 7) / 8));
    if (!b) {
        QErr_Exit(src);
        return nullptr;
    }
    // The loop below only turns bits on, so each byte has to start at zero. Nine flags take (9 +
    // 7) / 8 = 2 bytes.
    std::memset(b, 0, (on.size() + 7) / 8);
    for (size_t i = 0; i < on.size(); ++i)
        if (on[i]) b[i / 8] = uint8_t(b[i / 8] | (1u << (i % 8)));
    return b;
}

// Null means either no entries or a failed allocation; callers tell the two apart by the entry
// count.
int16_t* MakeList(const std::vector<int>& entries) {
    if (entries.empty()) return nullptr;
    auto* l = QSho_Alloc<int16_t>(int32_t(entries.size() * 2));
    for (size_t i = 0; l && i < entries.size(); ++i)
        l[i] = int16_t(entries[i]);
    return l;
}

// The widths of the tile columns (block 204) from the entries.
template <class E> bool PutWidths(uint16_t src, TILE_GRID* g, const std::vector<E>& items) {
    // The old widths go first, so an empty list ends without a width block.
    SC_FREE_FIELD(g->p188[4]);
    if (items.empty()) return true;
    auto* w = QSho_Alloc<int16_t>(int32_t(items.size() * 2));
    if (!w) return !QErr_Exit(src);
    for (size_t i = 0; i < items.size(); ++i)
        w[i] = int16_t(items[i].width);
    g->p188[4] = w;
    return true;
}

// Both new bit sets are built before either old one is freed, so a failure leaves *a and *b as
// they were.
template <class E> bool PutBits(uint16_t src, void** a, void** b, const std::vector<E>& items) {
    std::vector<bool> on1, on2;
    for (const E& e : items) {
        on1.push_back(e.bitA);
        on2.push_back(e.bitB);
    }
    void* x = MakeBits(src, on1);
    void* y = MakeBits(src, on2);
    if (ScErr_Pending()) {
        QSho_Free(x);
        QSho_Free(y);
        return false;
    }
    void* old = *a;
    QSho_Free(old);
    old = *b;
    QSho_Free(old);
    *a = x;
    *b = y;
    return true;
}

} // namespace

// Only reads the tile; the row list and its bit sets stay in place, unlike with TakeCols.
std::vector<ROW_ENTRY> Rows(const TILE_GRID* g) {
    std::vector<ROW_ENTRY> out;
    const gridtile::LIST16 l = gridtile::ListOf(g->rowList, g->rowCount);
    for (int i = 0; i < l.count; ++i) {
        ROW_ENTRY e;
        e.entry = l.entries[i];
        e.bitA = Bit(g->p136[3], i);
        e.bitB = Bit(g->p136[4], i);
        // The width block is indexed by tile column, and the row list supplies the tile columns
        // only in a transposed tile. In other tiles, or where the block has no value for i, the
        // entry keeps TILE_AUTO.
        if (Transposed(g) && gridtile::Holds16(g->p188[4], i))
            e.width = gridtile::Value16(g->p188[4], i);
        out.push_back(e);
    }
    return out;
}

bool PutRows(uint16_t src, TILE_GRID* g, const std::vector<ROW_ENTRY>& rows) {
    std::vector<int> entries;
    for (const ROW_ENTRY& e : rows)
        entries.push_back(e.entry);
    // The new list is made before the old one is freed, so a failure here leaves the tile's rows
    // unchanged.
    int16_t* list = MakeList(entries);
    if (!entries.empty() && !list) return !QErr_Exit(src);
    g->rowList = QSho_Free(g->rowList);
    g->rowList = list;
    g->rowCount = int16_t(rows.size());
    // PutBits works on these local copies. They are stored back even when it fails, as they then
    // still hold the old blocks.
    void* a = g->p136[3];
    void* b = g->p136[4];
    const bool ok = PutBits(src, &a, &b, rows);
    g->p136[3] = a;
    g->p136[4] = b;
    if (ok && Transposed(g)) return PutWidths(src, g, rows);
    return ok;
}

std::vector<COL_ENTRY> TakeCols(TILE_GRID* g) {
    std::vector<COL_ENTRY> out;
    MORVELL_UTIL* u = ScUtil();
    const gridtile::LIST16 l = gridtile::ListOf(g->colList, g->colCount);
    // The record counts come from the block sizes, because a block can hold fewer or more records
    // than the list has entries. An entry without a record keeps the FreshCol defaults.
    const int areas = g->colAnsAreas ? u->ShoSize(g->colAnsAreas) / int(sizeof(ANS_AREA)) : 0;
    const int tails = g->colTails ? u->ShoSize(g->colTails) / int(sizeof(QST_TAIL)) : 0;
    const int boxes = g->colBoxes ? u->ShoSize(g->colBoxes) / int(sizeof(BOX_LAYOUT)) : 0;
    for (int i = 0; i < l.count; ++i) {
        COL_ENTRY e = FreshCol(l.entries[i]);
        e.bitA = Bit(g->p188[0], i);
        e.bitB = Bit(g->p188[1], i);
        if (!Transposed(g) && gridtile::Holds16(g->p188[4], i))
            e.width = gridtile::Value16(g->p188[4], i);
        if (i < areas) e.ans = g->colAnsAreas[i];
        if (i < tails) e.tail = g->colTails[i];
        if (i < boxes) e.box = g->colBoxes[i];
        out.push_back(e);
    }
    // Records past the list's entries are dropped with their blocks.
    for (int i = l.count; i < boxes; ++i)
        Tile_FreeBoxLayout(&g->colBoxes[i]);
    for (int i = l.count; i < areas; ++i)
        Tile_FreeAnsArea(&g->colAnsAreas[i]);
    // Only the arrays are freed here. What their records point to now belongs to the returned
    // entries, which must go to PutCols or FreeCol. The bit sets and widths stay in the tile.
    g->colList = QSho_Free(g->colList);
    g->colCount = 0;
    g->colAnsAreas = QSho_Free(g->colAnsAreas);
    g->colTails = QSho_Free(g->colTails);
    g->colBoxes = QSho_Free(g->colBoxes);
    return out;
}

bool PutCols(uint16_t src, TILE_GRID* g, std::vector<COL_ENTRY>& cols) {
    const int n = int(cols.size());
    std::vector<int> entries;
    for (const COL_ENTRY& e : cols)
        entries.push_back(e.entry);
    // All four blocks are allocated before anything moves. On a failure the tile keeps its columns
    // and the entries keep their blocks.
    int16_t* list = MakeList(entries);
    ANS_AREA* areas = n ? QSho_Alloc<ANS_AREA>(int32_t(n * sizeof(ANS_AREA))) : nullptr;
    QST_TAIL* tails = n ? QSho_Alloc<QST_TAIL>(int32_t(n * sizeof(QST_TAIL))) : nullptr;
    BOX_LAYOUT* boxes = n ? QSho_Alloc<BOX_LAYOUT>(int32_t(n * sizeof(BOX_LAYOUT))) : nullptr;
    if (n && (!list || !areas || !tails || !boxes)) {
        QSho_Free(list);
        QSho_Free(areas);
        QSho_Free(tails);
        QSho_Free(boxes);
        return !QErr_Exit(src);
    }
    for (int i = 0; i < n; ++i) {
        // These are plain struct copies, so for a moment tile record and entry share the same
        // blocks. The entry's pointers are cleared right after, or a later FreeCol on cols would
        // free what the tile uses.
        areas[i] = cols[size_t(i)].ans;
        tails[i] = cols[size_t(i)].tail;
        boxes[i] = cols[size_t(i)].box;
        // The tile owns the blocks now.
        Tile_ClearAnsAreaPtr(&cols[size_t(i)].ans);
        std::memset(static_cast<void*>(&cols[size_t(i)].box), 0, sizeof(BOX_LAYOUT));
    }
    // Records the tile still holds go with their blocks.
    for (COL_ENTRY& e : TakeCols(g))
        FreeCol(e);
    // The new blocks may be stored only after TakeCols has emptied the fields; stored earlier,
    // they would be taken out and freed with the old ones.
    g->colList = list;
    g->colCount = int16_t(n);
    g->colAnsAreas = areas;
    g->colTails = tails;
    g->colBoxes = boxes;
    void* a = g->p188[0];
    void* b = g->p188[1];
    const bool ok = PutBits(src, &a, &b, cols);
    g->p188[0] = a;
    g->p188[1] = b;
    // The counterpart of the width step in PutRows: each tile column's width comes from whichever
    // list supplies the tile columns.
    if (ok && !Transposed(g)) return PutWidths(src, g, cols);
    return ok;
}

void CopyBox(const BOX_LAYOUT& src, BOX_LAYOUT* dst) {
    *dst = src;
    // The assignment leaves both layouts pointing at the same blocks. Clearing the pointers and
    // then copying each block lets the two be freed separately.
    Tile_ClearBoxLayoutPtrs(dst);
    dst->boxOrder = QSho_Copy(src.boxOrder);
    dst->boxBits1 = QSho_Copy(src.boxBits1);
    dst->boxBits2 = QSho_Copy(src.boxBits2);
}

COL_ENTRY CopyCol(const COL_ENTRY& c) {
    COL_ENTRY e = c;
    // The answer area's pointer is dropped in the copy, not duplicated, so c remains its only
    // holder.
    Tile_ClearAnsAreaPtr(&e.ans);
    CopyBox(c.box, &e.box);
    return e;
}

COL_ENTRY FreshCol(int entry) {
    COL_ENTRY e;
    e.entry = entry;
    Tile_InitAnsArea(&e.ans);
    Tile_InitQstTail(&e.tail);
    Tile_InitBoxLayout(&e.box);
    return e;
}

void FreeCol(COL_ENTRY& c) {
    Tile_FreeAnsArea(&c.ans);
    Tile_FreeBoxLayout(&c.box);
}

std::vector<std::string> Strings(const void* packed) {
    std::vector<std::string> out;
    auto* list = static_cast<const PACKEDSTR*>(packed);
    const int n = list ? PACKEDSTR::Count(list) : 0;
    // A null string becomes an empty one instead of being skipped, because heading entries refer
    // to strings by position: entry -3 means string 2.
    for (int i = 0; i < n; ++i) {
        const char* s = PACKEDSTR::GetStr(list, i);
        out.emplace_back(s ? s : "");
    }
    return out;
}

bool PutStrings(uint16_t src, void** holder, const std::vector<std::string>& items) {
    // The new list exists before the old one is freed, so a failure keeps the old texts. No items
    // means a null field.
    PACKEDSTR* list = items.empty() ? nullptr : Grid_PackStrings(items);
    if (!items.empty() && !list) return !QErr_Exit(src);
    void* old = *holder;
    QSho_Free(old);
    *holder = list;
    return true;
}

bool NeedsBoxes(int kind) {
    return kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK;
}

void FreeEntryBits(TILE_GRID* g, bool rows) {
    // With the blocks gone, both flags of every entry read as off.
    if (rows) {
        SC_FREE_FIELD(g->p136[3]);
        SC_FREE_FIELD(g->p136[4]);
    } else {
        SC_FREE_FIELD(g->p188[0]);
        SC_FREE_FIELD(g->p188[1]);
    }
}

} // namespace gridlists
