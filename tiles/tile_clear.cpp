// Clearing of run-time fields after a byte copy of a record.
#include "tiles/tile_clear.h"
#include "tiles/tile_rpt.h"

// The pointers are set to null without freeing, because after a byte copy they still name the
// blocks of the source record. The same holds for the other functions here.
void Tile_ClearListPtrs(TILE_LIST* list) {
    if (!list) return;
    list->flags &= uint16_t(~0xE000u);
    list->tiles = nullptr;
    list->sel = nullptr;
    list->skips = nullptr;
}

void Tile_ClearGraphicPtrs(TILE_GRAPHIC* g) {
    if (!g) return;
    // Keeps the low byte, which holds the graphic kind in bits 0-2, and drops the upper eight
    // bits.
    g->flags &= 0x00FF;
    g->text = nullptr;
    g->cache52 = nullptr;
    g->cache56 = nullptr;
}

void Tile_ClearQstLikePtrs(TILE_QHEAD* h) {
    if (!h) return;
    // Clears bits 7 and 8 only; the automatic type in bits 0-4 stays with the copy.
    h->flags2 &= uint16_t(~(3u << 7));
    h->cache72 = nullptr;
    h->cache80 = nullptr;
}

void Tile_ClearQTextPtrs(QTEXT_PARA* p) {
    if (!p) return;
    p->cache20 = nullptr;
    p->cache24 = nullptr;
}

void Tile_ClearAnsAreaPtr(ANS_AREA* a) {
    if (a) a->boxRects = nullptr;
}

// Tile_SetBoxBitSet2 and Tile_SetBoxListBuf free the block they replace, so a copied pointer left
// here would make them free the source's block.
void Tile_ClearBoxLayoutPtrs(BOX_LAYOUT* b) {
    if (!b) return;
    b->textWrap = nullptr;
    b->boxOrder = nullptr;
    b->boxBits1 = nullptr;
    b->boxBits2 = nullptr;
    b->listBuf = nullptr;
}

void Tile_ClearGridPtrs(TILE_GRID* t) {
    if (!t) return;
    Tile_ClearQstLikePtrs(&t->head);
    // Drops bits 13-15 and keeps the lower 13 bits of the word.
    t->gridWord &= uint16_t(~(7u << 13));
    t->rowList = nullptr;
    t->p96 = nullptr;
    t->colList = nullptr;
    t->p108 = t->p112 = nullptr;
    t->colAnsAreas = nullptr;
    t->colTails = nullptr;
    t->colBoxes = nullptr;
    // Element by element: the packed fields take no references.
    for (int i = 0; i < 11; ++i)
        t->p136[i] = nullptr;
    for (int i = 0; i < 7; ++i)
        t->p188[i] = t->p320[i] = nullptr;
    t->p220 = t->text228 = t->p244 = t->p248 = t->p268 = nullptr;
}

void Tile_ClearInlineGraphicPtrs(TILE_INLINE* t) {
    if (!t) return;
    Tile_ClearQstLikePtrs(&t->head);
    Tile_ClearGraphicPtrs(&t->graphic);
}

void Tile_ClearQst4Ptrs(TILE_QST* t) {
    if (!t) return;
    Tile_ClearQstLikePtrs(&t->head);
    Tile_ClearQTextPtrs(&t->para);
    Tile_ClearAnsAreaPtr(&t->ans);
}

// Same steps as for kind 4, plus the box layout that only this kind carries.
void Tile_ClearQst5Ptrs(TILE_QST_BOXES* t) {
    if (!t) return;
    Tile_ClearQstLikePtrs(&t->head);
    Tile_ClearQTextPtrs(&t->para);
    Tile_ClearAnsAreaPtr(&t->ans);
    Tile_ClearBoxLayoutPtrs(&t->box);
}

void Tile_ClearPageGraphicPtrs(TILE_PAGE_GRAPHIC* t) {
    if (!t) return;
    t->anchor = nullptr;
    Tile_ClearGraphicPtrs(&t->graphic);
    // These are the low bits of flags2; the automatic type of a page graphic lies in flags and is
    // kept.
    t->flags2 &= uint16_t(~0x1Fu);
}

void Skip_ClearPtrs(SKIP_RCD* r) {
    if (!r) return;
    r->text = nullptr;
    r->entries = nullptr;
    r->flags &= ~0x80u;
}

// Chooses by the kind stored in the record itself, so the copy must be complete before this call.
// Kind 0 changes nothing.
void Tile_ClearRcdPtrs(void* rcd) {
    switch (Tile_RcdKind(rcd)) {
    case TILE_KIND_PAGE_GRAPHIC:
        Tile_ClearPageGraphicPtrs(static_cast<TILE_PAGE_GRAPHIC*>(rcd));
        break;
    case TILE_KIND_GRID:
        Tile_ClearGridPtrs(static_cast<TILE_GRID*>(rcd));
        break;
    case TILE_KIND_INLINE:
        Tile_ClearInlineGraphicPtrs(static_cast<TILE_INLINE*>(rcd));
        break;
    case TILE_KIND_QST:
        Tile_ClearQst4Ptrs(static_cast<TILE_QST*>(rcd));
        break;
    case TILE_KIND_QST_BOXES:
        Tile_ClearQst5Ptrs(static_cast<TILE_QST_BOXES*>(rcd));
        break;
    case TILE_KIND_SMALL: {
        auto* s = static_cast<TILE_SMALL*>(rcd);
        s->text = nullptr;
        s->block = nullptr;
        break;
    }
    case 0:
        break;
    default:
        // The report kinds share one routine; a kind number above TILE_KIND_RPT_GRAPHIC that has
        // no case of its own is left untouched.
        if (Tile_RcdKind(rcd) <= TILE_KIND_RPT_GRAPHIC) Tile_RptClear(rcd);
        break;
    }
}
