// Automatic numbering of tiles, the question labels and the small flags.
#include "tiles/tile_number.h"
#include "appstate/appglob.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/pagearr.h"
#include "questionnaire/grid_tile.h"
#include "tiles/tile_err.h"
#include "util/paint.h"

#include <cstdio>
#include <cstring>

namespace {

// Each public function below that reports errors passes its own one of these codes to TErr_Enter,
// TErr_Report and TErr_Exit. Two functions must not share a code, or their reports could no longer
// be told apart.
constexpr uint16_t kSrcGetLevel = 0x3915;
constexpr uint16_t kSrcSetLevel = 0x3931;
constexpr uint16_t kSrcGetTriple = 0x3916;
constexpr uint16_t kSrcSetTriple = 0x3932;
constexpr uint16_t kSrcExpand = 0x3953;
constexpr uint16_t kSrcLabel = 0xB41D;
constexpr uint16_t kSrcSmall = 0x3955;

// ---- Fields ----

int Bits(uint32_t w, int shift, int width) {
    return int((w >> shift) & ((1u << width) - 1));
}
// Replaces one bit field and leaves the rest of the word alone. A value wider than the field is
// cut by the mask, so callers check the range first. The template lets it serve both 16-bit and
// 32-bit flag words.
template <class W> void PutBits(W& w, int shift, int width, int v) {
    uint32_t m = ((1u << width) - 1) << shift;
    w = W((uint32_t(w) & ~m) | ((uint32_t(v) << shift) & m));
}

// Entry r (1-based) of a grid's row list; false when the list is short.
bool RowEntry(const TILE_GRID* g, int r, int* entry) {
    // The list size is in bytes, so entry r needs r * 2 of them. The caller makes sure r is at
    // least 1; on false, *entry is left untouched.
    if (!g->rowList || TSho_Size(g->rowList) < int32_t(r * sizeof(int16_t))) return false;
    *entry = g->rowList[r - 1];
    return true;
}

// Holds one triple of 16-bit numbers per slot, in the slot order TripleOf works out. Null until
// Tile_SetNumTriple first stores a number.
int16_t* GridNumbers(const TILE_GRID* g) {
    return static_cast<int16_t*>(g->p320[3]);
}

// Where the triple of a row index lives: null with found false when the tile
// kind has none (err set), null with found true when it exists in principle
// but not for this row (report tiles) or not yet (grids without the array).
int16_t* TripleOf(TILE_REF* ref, int row, uint16_t* err, int* slot) {
    *err = 0;
    *slot = -1;
    // Slot 0 is the grid's own triple (row -1), slot 1 the extra question's (row -2), and tile row
    // r has slot r + 1. Row 1 therefore starts at element 6. Row 0 is an error for a grid.
    if (ref->grid) {
        TILE_GRID* g = ref->grid;
        if (row == -1)
            *slot = 0;
        else if (row == -2)
            *slot = 1;
        else if (row >= 1 && row <= g->rowCount)
            *slot = row + 1;
        else {
            *err = 0xD011;
            return nullptr;
        }
        int16_t* a = GridNumbers(g);
        // The slot is already set when this returns null, and Tile_SetNumTriple relies on that to
        // place the triple in the array it then allocates.
        if (!a || TSho_Size(a) < int32_t((*slot + 1) * 3 * sizeof(int16_t))) return nullptr;
        return a + *slot * 3;
    }
    if (ref->qhead) {
        if (row != 0) {
            *err = 0xD005;
            return nullptr;
        }
        return ref->qhead->outlineNum;
    }
    if (ref->rhead) {
        FIG_LAYOUT* l = ref->rhead->layouts;
        if (!l) {
            *err = 0xD011;
            return nullptr;
        }
        bool second = (ref->rhead->flags & 0x100) != 0;
        // With flag 0x100 clear the triple belongs to row 0 only; with it set, to the nonzero rows
        // only. The other case is no error, just a row without a number.
        if ((row == 0) == second) return nullptr;
        return l->outlineNum;
    }
    *err = 0xD011;
    return nullptr;
}

// Common entry check. When it returns false the caller must leave at once, and a null reference
// has already been reported.
bool Start(uint16_t src, const void* ref) {
    if (TErr_Enter(src)) return false;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return false;
    }
    return true;
}

// Grid tiles as the labels see them: tile rows r and columns c from 1, made
// current on a copy of the reference.
bool GridCell(TILE_REF* ref, int r, int c) {
    // Converts the 1-based row and column to the 0-based ones of the grid code. The call moves the
    // reference it is given, so callers pass a local copy and keep their own position.
    return ref->grid && ref->grid->rowList && ref->grid->colList &&
           Grid_TileGoToCell(ref, r - 1, c - 1);
}
// Tests the row through its first column.
bool GridRowShown(const TILE_REF* ref, int r) {
    TILE_REF at = *ref;
    return GridCell(&at, r, 1) && Grid_TileRowHasItem(&at) != 0;
}
// Returns 0 both without a grid record and when the cell can't be reached, so 0 must never be
// searched for as a question number.
int GridCellQst(const TILE_REF* ref, int r, int c) {
    TILE_REF at = *ref;
    return ref->gridRcd && GridCell(&at, r, c) ? Grid_TileCellQstNum(&at) : 0;
}

// *out is set even when the result is false and may then be null; use it only after true.
bool NumberingOn(int doc, const AUTONUM** out) {
    const AUTONUM* a = Tile_DocAutoNum(doc);
    *out = a;
    return a && (a->flags & AUTONUM_ON);
}

} // namespace

const AUTONUM* Tile_DocAutoNum(int doc) {
    const DOCUMENT* d = doc > 0 ? App_Doc(doc) : nullptr;
    return d ? d->autoNum : nullptr;
}

// Levels are stored plus one, so that a stored 0 means unset. For a question or report tile unset
// comes back as -1; for a grid row it becomes a default. Row is ignored for tiles other than
// grids.
int Tile_GetAutoNumLevel(TILE_REF* ref, int row) {
    const uint16_t src = kSrcGetLevel;
    if (!Start(src, ref)) return 0;
    int level = 0;
    if (ref->grid) {
        const TILE_GRID* g = ref->grid;
        // The grid's own triple and the extra question have no level field here; level 0 makes
        // Tile_ExpandAutoNum write nothing for them.
        if (row == -1 || row == -2) return 0;
        int entry = 0;
        if (row < 1 || row > g->rowCount || !RowEntry(g, row, &entry)) {
            TErr_Report(src, 0xD011);
            return 0;
        }
        // The sign of the row list entry picks the field: positive entries use bits 6 to 8 with
        // default 1, negative ones bits 3 to 5 with default 0, and entry 0 has level 0. A stored 3
        // in bits 6 to 8 gives level 2.
        if (entry > 0) {
            int f = Bits(g->gridWord, 6, 3);
            level = f ? f - 1 : 1;
        } else if (entry < 0) {
            int f = Bits(g->gridWord, 3, 3);
            level = f ? f - 1 : 0;
        }
    } else {
        if (!ref->qhead && !ref->rhead) {
            TErr_Report(src, 0xD005);
            return 0;
        }
        // Only the text graphics of in-line tiles carry a number.
        if ((ref->inl || ref->rptGraphic) && ref->graphic && Bits(ref->graphic->flags, 0, 3) != 0)
            return 0;
        level =
            ref->qhead ? Bits(ref->qhead->flags2, 10, 3) - 1 : Bits(ref->rhead->flags2, 22, 3) - 1;
    }
    // A three-bit field can hold up to 7, so a stored value above 4 is caught here before it can
    // index the level formats.
    if (level < -1 || level > 3) {
        TErr_Report(src, 0xD011);
        return 0;
    }
    return level;
}

// Stores level + 1, so levels 0 to 3 become 1 to 4 and the unset state can't be written. For a
// grid, which selects the field that Tile_GetAutoNumLevel reads for negative (1) or positive (0)
// row entries; a report ignores it.
void Tile_SetAutoNumLevel(TILE_REF* ref, int which, int level) {
    const uint16_t src = kSrcSetLevel;
    if (!Start(src, ref)) return;
    if (level < 0 || level > 3) {
        TErr_Report(src, 0xD005);
        return;
    }
    if (ref->grid) {
        if (which != 0 && which != 1) {
            TErr_Report(src, 0xD011);
            return;
        }
        PutBits(ref->grid->gridWord, which == 1 ? 3 : 6, 3, level + 1);
    } else if (ref->rhead) {
        PutBits(ref->rhead->flags2, 22, 3, level + 1);
    } else if (ref->qhead && which == 0) {
        PutBits(ref->qhead->flags2, 10, 3, level + 1);
    } else {
        TErr_Report(src, 0xD011);
    }
}

// Returns 1 only if the first number is at least 1. The values are copied even when the result is
// 0 because of that number, but stay untouched on an error or a missing triple, so callers should
// initialize them.
int Tile_GetNumTriple(TILE_REF* ref, int row, int32_t* values) {
    const uint16_t src = kSrcGetTriple;
    if (!Start(src, ref)) return 0;
    if (!values) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    uint16_t err;
    int slot;
    int16_t* t = TripleOf(ref, row, &err, &slot);
    if (err) {
        TErr_Report(src, err);
        return 0;
    }
    if (!t) return 0;
    for (int i = 0; i < 3; ++i)
        values[i] = t[i];
    return values[0] >= 1 ? 1 : 0;
}

void Tile_SetNumTriple(TILE_REF* ref, int row, const int32_t* values) {
    const uint16_t src = kSrcSetTriple;
    if (!Start(src, ref)) return;
    if (!values) {
        TErr_Report(src, 0xD001);
        return;
    }
    uint16_t err;
    int slot;
    int16_t* t = TripleOf(ref, row, &err, &slot);
    if (err) {
        TErr_Report(src, err);
        return;
    }
    if (!t && ref->grid) {
        // The grid's numbering array is made on first use: the grid's own
        // triple, its extra question's and one per tile row.
        TILE_GRID* g = ref->grid;
        // Two extra slots come before the tile rows: 4 rows need 6 triples, or 36 bytes.
        int32_t n = int32_t((g->rowCount + 2) * 3 * sizeof(int16_t));
        auto* a = TSho_Alloc<int16_t>(n);
        // Nothing has been changed yet, so a failed allocation leaves the old array in place.
        if (TErr_Exit(src) || !a) return;
        const int16_t* old = GridNumbers(g);
        // This path is also taken when an existing array is too short for the slot. The numbers
        // already stored are carried over, up to the smaller of the two sizes, before the old
        // block is freed.
        if (old) std::memcpy(a, old, size_t(std::min(TSho_Size(old), n)));
        g->p320[3] = TSho_Free(g->p320[3]);
        g->p320[3] = a;
        t = a + slot * 3;
    }
    // A report row that has no triple is skipped without an error.
    if (!t) return;
    // A level's number counts only below a numbered level.
    t[0] = int16_t(values[0] >= 1 ? values[0] : -1);
    // Each step tests the value just stored, so one missing number blanks all below it: 0, 3, 1 is
    // stored as -1, -1, -1, and 2, 0, 5 as 2, 0, -1.
    t[1] = int16_t(t[0] >= 1 ? values[1] : -1);
    t[2] = int16_t(t[1] >= 1 ? values[2] : -1);
    TErr_Exit(src);
}

// The buffer is emptied first, so every early return leaves an empty string and the result 0. It
// needs numbering switched on in the document, a level from 1 to 3 and a triple whose first number
// is at least 1.
int Tile_ExpandAutoNum(TILE_REF* ref, int row, int doc, char* buf, int size) {
    const uint16_t src = kSrcExpand;
    if (buf && size > 0) buf[0] = 0;
    if (!Start(src, ref)) return 0;
    if (!buf || size <= 0 || doc < 1) {
        TErr_Report(src, 0xD001);
        return 0;
    }
    const AUTONUM* a;
    if (!NumberingOn(doc, &a)) return 0;
    int level = Tile_GetAutoNumLevel(ref, row);
    if (TErr_Exit(src) || level < 1 || level > 3) return 0;
    int32_t t[3] = {0, 0, 0};
    int got = Tile_GetNumTriple(ref, row, t);
    if (TErr_Exit(src) || !got) return 0;
    int n[3] = {0, 0, 0};
    // Cumulative numbering passes all numbers down to the level, otherwise only the level's own
    // goes in, at the front. For level 2 and the triple 3, 2, 1 that is 3, 2, 0 or 2, 0, 0.
    if (a->flags & AUTONUM_CUMULATIVE) {
        for (int i = 0; i < level; ++i)
            n[i] = t[i];
    } else {
        n[0] = t[level - 1];
    }
    // The stored level formats are fixed fields, not always terminated.
    char fmt[sizeof a->level[0] + 1];
    std::memcpy(fmt, a->level[level - 1], sizeof a->level[0]);
    fmt[sizeof a->level[0]] = 0;
    int wrote = TUtil()->ExpandAutoNum(n, fmt, buf, size);
    TErr_Exit(src);
    return wrote;
}

// Styles 2 and 4 use the question number alone and need no list. Styles 3 and 5 use the tile's
// position, and style 1 the automatic number when the document has numbering on. Any other style
// leaves the buffer empty.
void Tile_FmtQstLabel(TILE_LIST* list, int q, int style, int doc, char* buf, int size) {
    const uint16_t src = kSrcLabel;
    if (buf && size > 0) buf[0] = 0;
    if (TErr_Enter(src)) return;
    if (!buf || size <= 0) {
        TErr_Report(src, 0xD001);
        return;
    }
    if (style == 2 || style == 4) {
        std::snprintf(buf, size_t(size), style == 2 ? "Q%d: " : "(%d) ", q);
        return;
    }
    const AUTONUM* a;
    if (style != 3 && style != 5 && !(style == 1 && NumberingOn(doc, &a))) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    // Grid cells without a question also give 0, so searching for 0 would match the first shown
    // grid row.
    if (q == 0) return;
    for (int i = 1; i <= list->count; ++i) {
        TILE_REF ref;
        Tile_GetRef(list, &ref, i, nullptr);
        if (TErr_Exit(src)) return;
        int k = Tile_GetKind(&ref);
        // Skipped tiles still count in i, so the printed tile number is the position in the whole
        // list.
        if (k == TILE_KIND_INLINE) continue;
        if (k == TILE_KIND_GRID && ref.grid) {
            // c counts the rows that show a grid row; the extra question has
            // none of its own, so its label carries 0.
            int c = 0, row = 0;
            if (ref.gridRcd && Grid_TileExtraQst(&ref) == q) {
                row = -2;
            } else {
                // A transposed tile's rows walk its column list.
                const bool transposed = (ref.grid->gridWord & 4) != 0;
                const int rows = transposed ? ref.grid->colCount : ref.grid->rowCount;
                const int cols = transposed ? ref.grid->rowCount : ref.grid->colCount;
                // Finding the question sets row, which ends the outer loop with c at that row's
                // count. If rows 1 and 3 of tile 5 are shown and the question is in row 3, row is
                // 3 but the style 3 label reads "T5.2: ".
                for (int r = 1; r <= rows && !row; ++r) {
                    if (!GridRowShown(&ref, r)) continue;
                    ++c;
                    for (int col = 1; col <= cols; ++col)
                        if (GridCellQst(&ref, r, col) == q) {
                            row = r;
                            break;
                        }
                }
            }
            // The question isn't in this grid, so the search goes on with the next tile.
            if (!row) continue;
            if (style == 1)
                Tile_ExpandAutoNum(&ref, row, doc, buf, size);
            else
                std::snprintf(buf, size_t(size), style == 3 ? "T%d.%d: " : "(%d.%d) ", i, c);
            TErr_Exit(src);
            return;
        }
        if (Tile_GetQstNum(&ref) != q) continue;
        if (style == 1)
            Tile_ExpandAutoNum(&ref, 0, doc, buf, size);
        else
            std::snprintf(buf, size_t(size), style == 3 ? "T%d: " : "(%d) ", i);
        TErr_Exit(src);
        return;
    }
}

void Tile_CalcSmallFlags(TILE_REF* ref, int doc) {
    const uint16_t src = kSrcSmall;
    if (!Start(src, ref)) return;
    if (doc < 1) {
        TErr_Report(src, 0xD001);
        return;
    }
    // The low three bits of the flags must be clear before the small flags may be computed;
    // otherwise the call is refused and they keep their old values.
    int upd = ref->qhead         ? Bits(ref->qhead->flags, 0, 3)
              : ref->rhead       ? Bits(ref->rhead->flags, 0, 3)
              : ref->pageGraphic ? Bits(ref->pageGraphic->flags, 0, 3)
                                 : 0;
    if (upd) {
        TErr_Report(src, 0xF200);
        return;
    }
    // Only a document shown in a view has a scale to measure against.
    const DOCUMENT* d = App_Doc(doc);
    if (!d || !d->viewWnd) return;
    const int x = d->xDiv, y = d->yDiv;
    // Both scales are divisors below.
    if (x <= 0 || y <= 0) return;
    const int h3 = 3 * GDIx_nHotFrameWd;
    // Rounds to the nearest pixel: at scale 15, 100 twips give 7 and 113 give 8.
    auto px = [](int32_t twips, int scale) { return (twips + scale / 2) / scale; };
    if (ref->qhead || ref->pageGraphic) {
        const TILE_POS& p = ref->qhead ? ref->qhead->pos : ref->pageGraphic->pos;
        int w = px(p.right - p.left, x), h = px(p.bottom - p.top, y);
        // Taken by reference, so that PutBits changes the tile's own flags. Bit 5 marks a narrow
        // tile and bit 6 a low one, at three frame widths or less; page graphics also get bit 7
        // for a height of up to four.
        uint16_t& f = ref->qhead ? ref->qhead->flags : ref->pageGraphic->flags;
        PutBits(f, 5, 1, w <= h3);
        PutBits(f, 6, 1, h <= h3);
        if (ref->pageGraphic) PutBits(f, 7, 1, h <= 4 * GDIx_nHotFrameWd);
        return;
    }
    if (!ref->rhead || !ref->rhead->layouts) return;
    int w = px(ref->rhead->layouts->width, x);
    TILE_POS last{};
    // The height comes from the piece rectangle, not from the layout. If no rectangle can be had,
    // bit 6 keeps its previous value while bit 5 is still updated below.
    if (Doc_TilePieceRect(d, Doc_TileColumnSpan(d, ref), &last, ref, nullptr))
        PutBits(ref->rhead->flags, 6, 1, px(last.bottom - last.top, y) <= h3);
    // A data table counts as narrow while the program's preference word has
    // its flag 0x1000.
    const APP_OPTIONS* o = App_GetOptions();
    bool always = ref->figDataTbl && o && (o->flags & 0x1000);
    PutBits(ref->rhead->flags, 5, 1, always || w <= h3);
}
