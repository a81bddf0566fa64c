// Copies of tiles and tile lists.
#include "tiles/tile_copy.h"
#include "tiles/skip.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_err.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_rcdcopy.h"

#include <cstring>

namespace {

constexpr uint16_t kSrcCopyList = 0x3A03;
constexpr uint16_t kSrcCopyTileOut = 0x3A07;
constexpr uint16_t kSrcDuplicate = 0x395B;
constexpr uint16_t kSrcCopyAnchor = 0x3B90;
constexpr uint16_t kSrcCopyKind16 = 0x3B91;
constexpr uint16_t kSrcPageGraphicCopy = 0x3B92;

// Gives a pointer field its own copy of the source's block; returns from the
// calling bool function when the copy failed.
#define TILE_DUP_FIELD(dst, src)                                                                   \
    do {                                                                                           \
        (dst) = TSho_Dup(src);                                                                     \
        if (TErr_Exit(kSrcPageGraphicCopy)) return false;                                          \
    } while (0)

// The copies of the blocks a part holds, into a part whose pointers were
// cleared (tiles/tile_clear.h) after the byte copy.
bool CopyGraphicPart(const TILE_GRAPHIC& s, TILE_GRAPHIC& t, int all) {
    // The target's pointers must be null on entry, since they are overwritten without being freed.
    // A failed copy returns at once and leaves the later fields null.
    TILE_DUP_FIELD(t.text, s.text);
    if (all) {
        TILE_DUP_FIELD(t.cache52, s.cache52);
        TILE_DUP_FIELD(t.cache56, s.cache56);
    }
    return true;
}

void CopyPageGraphic(const TILE_PAGE_GRAPHIC* s, TILE_PAGE_GRAPHIC* t, int all) {
    std::memcpy(t, s, sizeof(TILE_PAGE_GRAPHIC));
    Tile_ClearPageGraphicPtrs(t);
    // The anchor goes through a local because the record's pointer fields are packed and must not
    // be passed by address. The local starts as null, as Tile_CopyAnchor demands.
    TILE_ANCHOR* a = nullptr;
    Tile_CopyAnchor(s->anchor, &a);
    t->anchor = a;
    // The result can be dropped: a failed copy leaves its error pending, and Tile_Duplicate picks
    // that up on its way out.
    if (!TErr_Pending()) CopyGraphicPart(s->graphic, t->graphic, all);
}

// The copy's skip records: slots in use with a source get their own blocks;
// any other slot is let go in the source list too.
void CopySkips(TILE_LIST* list, TILE_LIST* copy) {
    const uint16_t src = kSrcCopyList;
    int slots = list->skipSlots;
    // The slot count comes from the list header, so it is held against the real block size before
    // the loops index the array by it.
    if (TSho_Size(list->skips) < int32_t(slots * sizeof(SKIP_RCD))) {
        TErr_Report(src, 0xD011);
        return;
    }
    copy->skips = TSho_Dup(list->skips);
    if (TErr_Exit(src)) return;
    auto* s = static_cast<SKIP_RCD*>(list->skips);
    auto* d = static_cast<SKIP_RCD*>(copy->skips);
    // All slots are cleared before the first one is copied. If Skip_CopyRcd fails halfway, the
    // slots not yet reached then hold no pointers into the source list.
    for (int i = 0; i < slots; ++i)
        Skip_ClearPtrs(&d[i]);
    for (int i = 0; i < slots; ++i) {
        if (Skip_InUse(&s[i]) && s[i].source != 0) {
            Skip_CopyRcd(&s[i], &d[i]);
            if (TErr_Exit(src)) return;
        } else {
            // This changes the source list as well, which is why the list being copied is not
            // const.
            s[i].flags &= ~SKIP_IN_USE;
            d[i].flags &= ~SKIP_IN_USE;
        }
    }
}

} // namespace

void Tile_CopyAnchor(const TILE_ANCHOR* anchor, TILE_ANCHOR** var) {
    if (TErr_Enter(kSrcCopyAnchor)) return;
    if (!var || *var) {
        TErr_Report(kSrcCopyAnchor, 0xD005);
        return;
    }
    // Nothing to copy is a success: var stays null and no error is reported.
    if (!anchor) return;
    *var = TSho_Dup(anchor);
    TErr_Exit(kSrcCopyAnchor);
}

void Tile_CopyKind16(const TILE_SMALL* source, TILE_SMALL* target, int exact) {
    const uint16_t src = kSrcCopyKind16;
    if (TErr_Enter(src)) return;
    if (!source || !target) {
        TErr_Report(src, 0xD001);
        return;
    }
    *target = *source;
    // The assignment above shares the source's blocks, so both pointers are nulled before the
    // first copy can fail. Otherwise freeing a half-made target would free blocks of the source.
    target->text = nullptr;
    target->block = nullptr;
    target->text = TSho_Dup(source->text);
    if (TErr_Exit(src)) return;
    if (exact) {
        target->block = TSho_Dup(source->block);
        TErr_Exit(src);
    } else {
        // An inexact copy gets no block; its pointer stays null and flag bit 0 is set instead.
        target->flags |= 1;
    }
}

void Tile_Duplicate(const TILE_REF* source, TILE_REF* target, int exact) {
    const uint16_t src = kSrcDuplicate;
    if (TErr_Enter(src)) return;
    if (!source || !target) {
        TErr_Report(src, 0xD003);
        return;
    }
    const void* s = Tile_RefRcd(source);
    int k = Tile_GetKind(source);
    if (!s || k < 1 || k > 16) {
        TErr_Report(src, 0xD005);
        return;
    }
    // Makes an empty record of the same kind, owned by the target. The copies below overwrite it,
    // and on a failure it stays in target->owned for the caller to free.
    Tile_NewRef(target, k, 0, nullptr, source->store);
    if (TErr_Exit(src)) return;
    void* t = target->owned;
    switch (k) {
    case TILE_KIND_PAGE_GRAPHIC:
        CopyPageGraphic(static_cast<const TILE_PAGE_GRAPHIC*>(s),
                        static_cast<TILE_PAGE_GRAPHIC*>(t), exact);
        break;
    case TILE_KIND_GRID:
        Tile_CopyGridRcd(static_cast<const TILE_GRID*>(s), static_cast<TILE_GRID*>(t), exact);
        // The grid reference is carried over as it is, so source and target refer to the same one.
        target->gridRcd = source->gridRcd;
        break;
    case TILE_KIND_INLINE:
        Tile_CopyInlineGraphicRcd(static_cast<const TILE_INLINE*>(s), static_cast<TILE_INLINE*>(t),
                                  exact);
        break;
    case TILE_KIND_QST:
        Tile_CopyQstRcd(static_cast<const TILE_QST*>(s), static_cast<TILE_QST*>(t), exact);
        break;
    case TILE_KIND_QST_BOXES:
        Tile_CopyQstBoxRcd(static_cast<const TILE_QST_BOXES*>(s), static_cast<TILE_QST_BOXES*>(t),
                           exact);
        break;
    case TILE_KIND_SMALL:
        Tile_CopyKind16(static_cast<const TILE_SMALL*>(s), static_cast<TILE_SMALL*>(t), exact);
        break;
    default:
        // The remaining kinds, 6 to 15, are the report tiles.
        Tile_RptDuplicate(s, t, exact);
        break;
    }
    TErr_Exit(src);
}

void Tile_CopyTileOut(TILE_LIST* list, TILE_REF* target, int n) {
    const uint16_t src = kSrcCopyTileOut;
    if (TErr_Enter(src)) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    if (!target) {
        TErr_Report(src, 0xD001);
        return;
    }
    int type = Tile_ListType(list);
    // Tile numbers start at 1, so n = count is the last tile and 0 is refused. Only question and
    // page graphic lists are accepted.
    if ((type != TILE_LIST_QST && type != TILE_LIST_PAGE_GRAPHICS) || n < 1 || n > list->count) {
        TErr_Report(src, 0xD005);
        return;
    }
    TILE_REF s;
    Tile_GetRef(list, &s, n, nullptr);
    // The copy is made with exact 0, so a page graphic comes out without its caches.
    if (!TErr_Pending()) Tile_Duplicate(&s, target, 0);
    TErr_Exit(src);
}

int Tile_CopyList(TILE_LIST* list, TILE_LIST** var, int copyFigs, int exact) {
    const uint16_t src = kSrcCopyList;
    if (TErr_Enter(src)) return TErr_PendingCode();
    if (!list) {
        TErr_Report(src, 0xD003);
        return 0xD003;
    }
    if (!var) {
        TErr_Report(src, 0xD002);
        return 0xD002;
    }
    if (*var) {
        TErr_Report(src, 0xD005);
        return 0xD005;
    }
    int type = Tile_ListType(list);
    // Lists of cells are refused before anything is allocated, so *var is still null.
    if (type == TILE_LIST_CELLS) {
        TErr_Report(src, 0xD011);
        return 0xD011;
    }
    int count = list->count > 0 ? list->count : 0;
    // A negative count was taken as 0 above; a positive one must fit the tile block, because the
    // loop below reads that many slots.
    if (count && TSho_Size(list->tiles) < int32_t(count * sizeof(TILE_SLOT))) {
        TErr_Report(src, 0xD011);
        return 0xD011;
    }
    auto* c = TSho_Alloc<TILE_LIST>(int32_t(sizeof(TILE_LIST)));
    if (TErr_Exit(src) || !c) return TErr_PendingCode();
    *c = *list;
    c->util.m_pUtil = TUtil();
    Tile_ClearListPtrs(c);
    // Until every tile is copied the copy holds only the tiles made so far,
    // so that a copy cut short by a failure can still be freed.
    c->count = 0;
    *var = c;
    // *var is already set here, so from now on a failure returns a code and still leaves the
    // caller a partial list to free.
    c->sel = TSho_Dup(list->sel);
    if (TErr_Exit(src)) return TErr_PendingCode();
    if (count) {
        c->tiles = TSho_Alloc<TILE_SLOT>(int32_t(count * sizeof(TILE_SLOT)));
        if (TErr_Exit(src)) return TErr_PendingCode();
    }
    for (int n = 1; n <= count; ++n) {
        TILE_REF s{}, t{};
        Tile_GetRef(list, &s, n, nullptr);
        if (!TErr_Pending()) Tile_Duplicate(&s, &t, exact);
        // The record is hooked into the list before the error test, so even a tile whose copy
        // failed partway belongs to the list and is freed with it.
        if (t.owned) {
            c->tiles[n - 1].rcd = t.owned;
            c->count = int16_t(n);
        }
        if (TErr_Exit(src)) return TErr_PendingCode();
        int k = Tile_RcdKind(t.owned);
        if (copyFigs && !exact && type == TILE_LIST_RPT && k >= 6 && k <= 14) {
            // Each copied figure tile gets a figure of its own; one that got
            // none holds no figure rather than sharing the source's.
            auto* h = static_cast<FIG_TILE*>(t.owned);
            if (h->figNum > 0) {
                int f = Tile_CopyFigure(h->figNum);
                // Set before the error test, so a failed figure copy also leaves 0 and not the
                // source's figure number.
                h->figNum = int16_t(f > 0 ? f : 0);
                if (TErr_Exit(src)) return TErr_PendingCode();
            }
        }
    }
    if (list->skipSlots > 0 && list->skips) CopySkips(list, c);
    // Without a skip array, whether the source had none or the copy failed early, the slot count
    // taken over from the source must go to 0, or later loops would index a null array.
    if (list->skipSlots > 0 && !c->skips) c->skipSlots = 0;
    return TErr_Exit(src) ? TErr_PendingCode() : 0;
}
