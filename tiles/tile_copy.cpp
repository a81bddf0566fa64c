// Copies of tiles and tile lists.
#include "tiles/tile_copy.h"
#include "tiles/skip.h"
#include "tiles/tile_clear.h"
#include "tiles/tile_err.h"
#include "tiles/tile_fig.h"

#include <cstring>

namespace {

constexpr uint16_t kSrcCopyList = 0x3A03;
constexpr uint16_t kSrcCopyTileOut = 0x3A07;
constexpr uint16_t kSrcDuplicate = 0x395B;
constexpr uint16_t kSrcCopyAnchor = 0x3B90;
constexpr uint16_t kSrcCopyKind16 = 0x3B91;
constexpr uint16_t kSrcPlainCopy = 0x3B92;

// Gives a pointer field its own copy of the source's block; returns from the
// calling bool function when the copy failed.
#define TILE_DUP_FIELD(dst, src)                                                                   \
    do {                                                                                           \
        (dst) = TSho_Dup(src);                                                                     \
        if (TErr_Exit(kSrcPlainCopy)) return false;                                                \
    } while (0)

// The copies of the blocks a part holds, into a part whose pointers were
// cleared (tiles/tile_clear.h) after the byte copy.
bool CopyGraphicPart(const TILE_GRAPHIC& s, TILE_GRAPHIC& t, int all) {
    TILE_DUP_FIELD(t.text, s.text);
    if (all) {
        TILE_DUP_FIELD(t.cache52, s.cache52);
        TILE_DUP_FIELD(t.cache56, s.cache56);
    }
    return true;
}

bool CopyQHeadPart(const TILE_QHEAD& s, TILE_QHEAD& t, int exact) {
    if (exact) {
        TILE_DUP_FIELD(t.cache72, s.cache72);
        TILE_DUP_FIELD(t.cache80, s.cache80);
    }
    return true;
}

bool CopyParaPart(const QTEXT_PARA& s, QTEXT_PARA& t, int exact) {
    if (exact) {
        TILE_DUP_FIELD(t.cache20, s.cache20);
        TILE_DUP_FIELD(t.cache24, s.cache24);
    }
    return true;
}

bool CopyAnsPart(const ANS_AREA& s, ANS_AREA& t, int exact) {
    if (exact) TILE_DUP_FIELD(t.boxRects, s.boxRects);
    return true;
}

bool CopyBoxPart(const BOX_LAYOUT& s, BOX_LAYOUT& t, int exact) {
    TILE_DUP_FIELD(t.boxOrder, s.boxOrder);
    TILE_DUP_FIELD(t.boxBits1, s.boxBits1);
    TILE_DUP_FIELD(t.boxBits2, s.boxBits2);
    if (exact) {
        TILE_DUP_FIELD(t.textWrap, s.textWrap);
        TILE_DUP_FIELD(t.listBuf, s.listBuf);
    }
    return true;
}

void PlainPageGraphic(const TILE_PAGE_GRAPHIC* s, TILE_PAGE_GRAPHIC* t, int all) {
    std::memcpy(t, s, sizeof(TILE_PAGE_GRAPHIC));
    Tile_ClearPageGraphicPtrs(t);
    TILE_ANCHOR* a = nullptr;
    Tile_CopyAnchor(s->anchor, &a);
    t->anchor = a;
    if (!TErr_Pending()) CopyGraphicPart(s->graphic, t->graphic, all);
}

void PlainInline(const TILE_INLINE* s, TILE_INLINE* t, int exact) {
    std::memcpy(t, s, sizeof(TILE_INLINE));
    Tile_ClearInlineGraphicPtrs(t);
    if (CopyQHeadPart(s->head, t->head, exact)) CopyGraphicPart(s->graphic, t->graphic, exact);
}

void PlainQst4(const TILE_QST* s, TILE_QST* t, int exact) {
    std::memcpy(t, s, sizeof(TILE_QST));
    Tile_ClearQst4Ptrs(t);
    if (CopyQHeadPart(s->head, t->head, exact) && CopyParaPart(s->para, t->para, exact))
        CopyAnsPart(s->ans, t->ans, exact);
}

void PlainQst5(const TILE_QST_BOXES* s, TILE_QST_BOXES* t, int exact) {
    std::memcpy(t, s, sizeof(TILE_QST_BOXES));
    Tile_ClearQst5Ptrs(t);
    if (CopyQHeadPart(s->head, t->head, exact) && CopyParaPart(s->para, t->para, exact) &&
        CopyAnsPart(s->ans, t->ans, exact))
        CopyBoxPart(s->box, t->box, exact);
}

// Every pointer of the grid part is cleared; those holding persistent grid
// data are copied: the row and column lists and the blocks the file keeps
// beside them (96, 108, 148, 152, 188, 192, 204, 228), and the per-column
// answer areas, entry tails and box layouts with their blocks.
bool GridPart(const TILE_GRID* s, TILE_GRID* t, int exact) {
    Tile_ClearGridPtrs(t);
    if (!CopyQHeadPart(s->head, t->head, exact)) return false;
    TILE_DUP_FIELD(t->rowList, s->rowList);
    TILE_DUP_FIELD(t->p96, s->p96);
    TILE_DUP_FIELD(t->colList, s->colList);
    TILE_DUP_FIELD(t->p108, s->p108);
    TILE_DUP_FIELD(t->p136[3], s->p136[3]);
    TILE_DUP_FIELD(t->p136[4], s->p136[4]);
    TILE_DUP_FIELD(t->p188[0], s->p188[0]);
    TILE_DUP_FIELD(t->p188[1], s->p188[1]);
    TILE_DUP_FIELD(t->p188[4], s->p188[4]);
    TILE_DUP_FIELD(t->text228, s->text228);
    TILE_DUP_FIELD(t->colTails, s->colTails);
    // Every entry the arrays hold (the freer walks them all), not only the
    // tile's column count.
    TILE_DUP_FIELD(t->colAnsAreas, s->colAnsAreas);
    if (t->colAnsAreas) {
        int n = TSho_Size(t->colAnsAreas) / int32_t(sizeof(ANS_AREA));
        for (int i = 0; i < n; ++i)
            Tile_ClearAnsAreaPtr(&t->colAnsAreas[i]);
        for (int i = 0; i < n; ++i)
            if (!CopyAnsPart(s->colAnsAreas[i], t->colAnsAreas[i], exact)) return false;
    }
    TILE_DUP_FIELD(t->colBoxes, s->colBoxes);
    if (t->colBoxes) {
        int n = TSho_Size(t->colBoxes) / int32_t(sizeof(BOX_LAYOUT));
        // Until each column has its own blocks the copy must not point at
        // the source's.
        for (int i = 0; i < n; ++i)
            Tile_ClearBoxLayoutPtrs(&t->colBoxes[i]);
        for (int i = 0; i < n; ++i)
            if (!CopyBoxPart(s->colBoxes[i], t->colBoxes[i], exact)) return false;
    }
    return true;
}

void PlainGrid(const TILE_GRID* s, TILE_GRID* t, int exact) {
    std::memcpy(t, s, sizeof(TILE_GRID));
    GridPart(s, t, exact);
}

const TILE_COPY_OPS kPlainCopies = {PlainPageGraphic, PlainGrid, PlainInline, PlainQst4, PlainQst5};
TILE_COPY_OPS gCopies = kPlainCopies;

// The copy's skip records: slots in use with a source get their own blocks;
// any other slot is let go in the source list too.
void CopySkips(TILE_LIST* list, TILE_LIST* copy) {
    const uint16_t src = kSrcCopyList;
    int slots = list->skipSlots;
    if (TSho_Size(list->skips) < int32_t(slots * sizeof(SKIP_RCD))) {
        TErr_Report(src, 0xD011);
        return;
    }
    copy->skips = TSho_Dup(list->skips);
    if (TErr_Exit(src)) return;
    auto* s = static_cast<SKIP_RCD*>(list->skips);
    auto* d = static_cast<SKIP_RCD*>(copy->skips);
    for (int i = 0; i < slots; ++i)
        Skip_ClearPtrs(&d[i]);
    for (int i = 0; i < slots; ++i) {
        if (Skip_InUse(&s[i]) && s[i].source != 0) {
            Skip_CopyRcd(&s[i], &d[i]);
            if (TErr_Exit(src)) return;
        } else {
            s[i].flags &= ~SKIP_IN_USE;
            d[i].flags &= ~SKIP_IN_USE;
        }
    }
}

} // namespace

void Tile_SetCopyOps(const TILE_COPY_OPS* ops) {
    gCopies = kPlainCopies;
    if (!ops) return;
    if (ops->copyPageGraphic) gCopies.copyPageGraphic = ops->copyPageGraphic;
    if (ops->copyGrid) gCopies.copyGrid = ops->copyGrid;
    if (ops->copyInline) gCopies.copyInline = ops->copyInline;
    if (ops->copyQst4) gCopies.copyQst4 = ops->copyQst4;
    if (ops->copyQst5) gCopies.copyQst5 = ops->copyQst5;
}

const TILE_COPY_OPS& Tile_CopyOps() {
    return gCopies;
}

void Tile_CopyAnchor(const TILE_ANCHOR* anchor, TILE_ANCHOR** var) {
    if (TErr_Enter(kSrcCopyAnchor)) return;
    if (!var || *var) {
        TErr_Report(kSrcCopyAnchor, 0xD005);
        return;
    }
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
    target->text = nullptr;
    target->block = nullptr;
    target->text = TSho_Dup(source->text);
    if (TErr_Exit(src)) return;
    if (exact) {
        target->block = TSho_Dup(source->block);
        TErr_Exit(src);
    } else {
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
    Tile_NewRef(target, k, 0, nullptr, source->store);
    if (TErr_Exit(src)) return;
    void* t = target->owned;
    switch (k) {
    case TILE_KIND_PAGE_GRAPHIC:
        gCopies.copyPageGraphic(static_cast<const TILE_PAGE_GRAPHIC*>(s),
                                static_cast<TILE_PAGE_GRAPHIC*>(t), exact);
        break;
    case TILE_KIND_GRID:
        gCopies.copyGrid(static_cast<const TILE_GRID*>(s), static_cast<TILE_GRID*>(t), exact);
        target->gridRcd = source->gridRcd;
        break;
    case TILE_KIND_INLINE:
        gCopies.copyInline(static_cast<const TILE_INLINE*>(s), static_cast<TILE_INLINE*>(t), exact);
        break;
    case TILE_KIND_QST:
        gCopies.copyQst4(static_cast<const TILE_QST*>(s), static_cast<TILE_QST*>(t), exact);
        break;
    case TILE_KIND_QST_BOXES:
        gCopies.copyQst5(static_cast<const TILE_QST_BOXES*>(s), static_cast<TILE_QST_BOXES*>(t),
                         exact);
        break;
    case TILE_KIND_SMALL:
        Tile_CopyKind16(static_cast<const TILE_SMALL*>(s), static_cast<TILE_SMALL*>(t), exact);
        break;
    default:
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
    if ((type != TILE_LIST_QST && type != TILE_LIST_PAGE_GRAPHICS) || n < 1 || n > list->count) {
        TErr_Report(src, 0xD005);
        return;
    }
    TILE_REF s;
    Tile_GetRef(list, &s, n, nullptr);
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
    if (type == TILE_LIST_CELLS) {
        TErr_Report(src, 0xD011);
        return 0xD011;
    }
    int count = list->count > 0 ? list->count : 0;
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
                h->figNum = int16_t(f > 0 ? f : 0);
                if (TErr_Exit(src)) return TErr_PendingCode();
            }
        }
    }
    if (list->skipSlots > 0 && list->skips) CopySkips(list, c);
    if (list->skipSlots > 0 && !c->skips) c->skipSlots = 0;
    return TErr_Exit(src) ? TErr_PendingCode() : 0;
}
