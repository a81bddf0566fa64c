// Defaults and freeing of the questionnaire tile records (kinds 1-5), the
// small cell tile (kind 16) and their sub-records.
#include "tiles/tile_rcd.h"
#include "tiles/tile_err.h"

namespace {

// Entry of an initialiser or freer: false (after reporting) when the caller
// must stop.
bool Enter(uint16_t src, const void* rec) {
    // A true result from TErr_Enter ends the call before rec is looked at, so the record stays
    // untouched and no second error is reported here.
    if (TErr_Enter(src)) return false;
    if (!rec) {
        // The report carries the caller's own source code, so a null record is traced to the
        // initialiser or freer that got it, not to this helper.
        TErr_Report(src, 0xD003);
        return false;
    }
    return true;
}

// Second word of a new question-like header: drawing choice 1 (bits 5-6) and
// numbering level 1 stored as 2 (bits 10-12).
constexpr uint16_t kQHeadFlags2 = (1u << 5) | (2u << 10);

// Grid flags at 184: (old & 0xFAF2) | 0x282 of a zeroed record.
constexpr uint16_t kGridFlags = 0x282;

} // namespace

// Zeroes the whole record first, then sets just the fields whose default is not zero. Fields added
// to the record later start at zero unless they are set here.
void Tile_InitOutline(TILE_OUTLINE* o) {
    if (!Enter(0x3BAB, o)) return;
    *o = {};
    o->inset = TILE_AUTO;
    o->lineWidth = TILE_AUTO;
    o->bgColour = 0xFFFFFF;
}

// The zeroing overwrites text, cache52 and cache56 without releasing them. A graphic that already
// owns blocks must go through Tile_FreeGraphic first, or those blocks are lost.
void Tile_InitGraphic(TILE_GRAPHIC* g) {
    if (!Enter(0x3BAC, g)) return;
    *g = {};
    g->height = TILE_AUTO;
    g->picWidth = TILE_AUTO;
    g->picHeight = TILE_AUTO;
    g->textStyle = 3;
}

// Shared by the initialisers of kinds 2 to 5, which pass their own kind after zeroing the full
// tile.
void Tile_InitQHead(TILE_QHEAD* h, int kind) {
    const uint16_t src = 0x3BA4;
    if (!Enter(src, h)) return;
    *h = {};
    // The range check follows the zeroing, so a rejected kind such as 1 or 6 leaves a header with
    // kind 0 rather than old contents.
    if (kind < 2 || kind > 5) {
        TErr_Report(src, 0xD005);
        return;
    }
    h->kind = uint8_t(kind);
    // The low three bits are the update marks that Tile_RcdUpdFlags reads. The value 4 therefore
    // makes a new tile start out marked, with its beside bit 0x80 and both grip bits clear.
    h->flags = 4;
    // The constant works out as 0x20 | 0x800 = 0x820.
    h->flags2 = kQHeadFlags2;
    h->width = TILE_AUTO;
    h->downFromTop = TILE_AUTO;
    Tile_InitOutline(&h->outline);
    TErr_Exit(src);
}

void Tile_InitTextPara(QTEXT_PARA* p) {
    if (!Enter(0x3BB3, p)) return;
    *p = {};
    p->leftIndent = TILE_AUTO;
    p->firstIndent = TILE_AUTO;
    p->rightIndent = TILE_AUTO;
    p->textStyle = 1;
}

void Tile_InitAnsArea(ANS_AREA* a) {
    if (!Enter(0x3BA1, a)) return;
    *a = {};
    a->labelStyle = 2;
    a->areaSize = TILE_AUTO;
    a->indent = TILE_AUTO;
}

void Tile_InitQstTail(QST_TAIL* t) {
    if (!Enter(0x3BA2, t)) return;
    *t = {};
    t->entryWidth = TILE_AUTO;
}

void Tile_InitBoxLayout(BOX_LAYOUT* b) {
    if (!Enter(0x3BA3, b)) return;
    *b = {};
    b->boxStep = TILE_AUTO;
    b->firstBox = TILE_AUTO;
    b->entryWidth = TILE_AUTO;
}

// This kind has no question header, so kind, flags, width and outline are set here directly. The
// anchor stays null from the zeroing, which leaves a new page graphic untied to any tile.
void Tile_InitPageGraphic(TILE_PAGE_GRAPHIC* t) {
    const uint16_t src = 0x3BAA;
    if (!Enter(src, t)) return;
    *t = {};
    t->kind = TILE_KIND_PAGE_GRAPHIC;
    t->flags = 4;
    t->width = TILE_AUTO;
    Tile_InitOutline(&t->outline);
    Tile_InitGraphic(&t->graphic);
    TErr_Exit(src);
}

void Tile_InitGrid(TILE_GRID* t) {
    const uint16_t src = 0x3BAD;
    if (!Enter(src, t)) return;
    *t = {};
    Tile_InitQHead(&t->head, TILE_KIND_GRID);
    // A failed header initialisation ends here, and the grid's own defaults below are not applied.
    if (TErr_Exit(src)) return;
    t->boxStyle &= ~0xFu;
    t->gridWord &= ~4u;
    t->optionA |= 1;
    t->optionB |= 1;
    // The seven style numbers from here to value264 are the ones KindRule renumbers for the text
    // style class. A further style field needs an entry there as well, or it goes stale when
    // styles move.
    t->scaleStyle = 2;
    t->colHeadStyle = 2;
    t->value314 = 2;
    t->labelStyle = 1;
    t->headStyle = 1;
    t->value240 = 1;
    t->value264 = 1;
    t->size134 = TILE_AUTO;
    t->textLeftIndent = TILE_AUTO;
    t->extraLeftIndent = TILE_AUTO;
    t->extraFirstIndent = TILE_AUTO;
    t->size278 = TILE_AUTO;
    t->size282 = TILE_AUTO;
    t->size348 = TILE_AUTO;
    t->qRowIndent = TILE_AUTO;
    t->headRowIndent = TILE_AUTO;
    // On the zeroed record the kept part is 0, so the result is 0x282: bits 1, 7 and 9 set.
    t->gridFlags = uint16_t((t->gridFlags & 0xFAF2) | kGridFlags);
}

void Tile_InitInlineGraphic(TILE_INLINE* t) {
    const uint16_t src = 0x3BAE;
    if (!Enter(src, t)) return;
    *t = {};
    Tile_InitQHead(&t->head, TILE_KIND_INLINE);
    Tile_InitGraphic(&t->graphic);
    TErr_Exit(src);
}

void Tile_InitQst(TILE_QST* t) {
    const uint16_t src = 0x3BAF;
    if (!Enter(src, t)) return;
    *t = {};
    Tile_InitQHead(&t->head, TILE_KIND_QST);
    Tile_InitTextPara(&t->para);
    Tile_InitAnsArea(&t->ans);
    Tile_InitQstTail(&t->tail);
    TErr_Exit(src);
}

// Differs from Tile_InitQst in its last part, a box layout where the plain question tile has a
// tail.
void Tile_InitQstBoxes(TILE_QST_BOXES* t) {
    const uint16_t src = 0x3BB1;
    if (!Enter(src, t)) return;
    *t = {};
    Tile_InitQHead(&t->head, TILE_KIND_QST_BOXES);
    Tile_InitTextPara(&t->para);
    Tile_InitAnsArea(&t->ans);
    Tile_InitBoxLayout(&t->box);
    TErr_Exit(src);
}

// Flags stay 0, so a new cell tile has no update mark (bit 0) and offers no grips (bits 1-2).
void Tile_InitSmall(TILE_SMALL* t) {
    if (!Enter(0x3BBA, t)) return;
    *t = {};
    t->kind = TILE_KIND_SMALL;
}

// ---- Freers ----

void Tile_FreeQHead(TILE_QHEAD* h) {
    const uint16_t src = 0x3BD4;
    if (!Enter(src, h)) return;
    // Only the block hanging off the header is released. The header lies inside its tile's record,
    // which the caller still owns.
    TILE_FREE_FIELD(h->cache72, src);
}

void Tile_FreeGraphic(TILE_GRAPHIC* g) {
    const uint16_t src = 0x3BC1;
    if (!Enter(src, g)) return;
    TILE_FREE_FIELD(g->text, src);
    TILE_FREE_FIELD(g->cache52, src);
    TILE_FREE_FIELD(g->cache56, src);
}

void Tile_FreeTextPara(QTEXT_PARA* p) {
    const uint16_t src = 0x3BCF;
    if (!Enter(src, p)) return;
    TILE_FREE_FIELD(p->cache20, src);
    TILE_FREE_FIELD(p->cache24, src);
}

void Tile_FreeAnsArea(ANS_AREA* a) {
    const uint16_t src = 0x3BD1;
    if (!Enter(src, a)) return;
    TILE_FREE_FIELD(a->boxRects, src);
}

void Tile_FreeQstTail(QST_TAIL* t) {
    // The tail owns no blocks, so the call does no more than the entry checks, and its result is
    // not needed. It keeps the tail in line with the other parts in Tile_FreeQst.
    Enter(0x3BD2, t);
}

void Tile_FreeBoxLayout(BOX_LAYOUT* b) {
    const uint16_t src = 0x3BD3;
    if (!Enter(src, b)) return;
    TILE_FREE_FIELD(b->textWrap, src);
    TILE_FREE_FIELD(b->boxOrder, src);
    TILE_FREE_FIELD(b->boxBits1, src);
    TILE_FREE_FIELD(b->boxBits2, src);
    TILE_FREE_FIELD(b->listBuf, src);
}

void Tile_FreePageGraphic(TILE_PAGE_GRAPHIC* t) {
    const uint16_t src = 0x3BC0;
    if (!Enter(src, t)) return;
    Tile_FreeGraphic(&t->graphic);
    // If the graphic could not be freed, the anchor is left in place and the tile keeps pointing
    // at it.
    if (TErr_Exit(src)) return;
    TILE_FREE_FIELD(t->anchor, src);
}

void Tile_FreeGrid(TILE_GRID* t) {
    const uint16_t src = 0x3BC2;
    if (!Enter(src, t)) return;
    Tile_FreeQHead(&t->head);
    if (TErr_Exit(src)) return;
    TILE_FREE_FIELD(t->rowList, src);
    TILE_FREE_FIELD(t->p96, src);
    TILE_FREE_FIELD(t->colList, src);
    TILE_FREE_FIELD(t->p108, src);
    TILE_FREE_FIELD(t->p112, src);
    for (int i = 0; i < 11; i++)
        TILE_FREE_FIELD(t->p136[i], src);
    for (int i = 0; i < 7; i++)
        TILE_FREE_FIELD(t->p188[i], src);
    TILE_FREE_FIELD(t->p220, src);
    TILE_FREE_FIELD(t->text228, src);
    TILE_FREE_FIELD(t->p244, src);
    TILE_FREE_FIELD(t->p248, src);
    TILE_FREE_FIELD(t->p268, src);
    for (int i = 0; i < 7; i++)
        TILE_FREE_FIELD(t->p320[i], src);
    // The per-column entries: as many as the arrays really hold.
    ANS_AREA* areas = t->colAnsAreas;
    // The count comes from the block size, not from colCount, so entries beyond the current
    // columns are freed too. A block of three entries gives 3; a partial entry at the end is
    // dropped by the division.
    int nAreas = TSho_Size(areas) / int32_t(sizeof(ANS_AREA));
    for (int i = 0; i < nAreas; i++) {
        Tile_FreeAnsArea(&areas[i]);
        if (TErr_Exit(src)) return;
    }
    BOX_LAYOUT* boxes = t->colBoxes;
    int nBoxes = TSho_Size(boxes) / int32_t(sizeof(BOX_LAYOUT));
    for (int i = 0; i < nBoxes; i++) {
        Tile_FreeBoxLayout(&boxes[i]);
        if (TErr_Exit(src)) return;
    }
    // The arrays go last because the loops above read the block pointers stored in their elements.
    // colTails needs no such loop, since a tail owns nothing.
    TILE_FREE_FIELD(t->colAnsAreas, src);
    TILE_FREE_FIELD(t->colTails, src);
    TILE_FREE_FIELD(t->colBoxes, src);
}

void Tile_FreeInlineGraphic(TILE_INLINE* t) {
    const uint16_t src = 0x3BC3;
    if (!Enter(src, t)) return;
    Tile_FreeGraphic(&t->graphic);
    if (TErr_Exit(src)) return;
    Tile_FreeQHead(&t->head);
    TErr_Exit(src);
}

// Frees part by part and stops at the first error, so the remaining parts keep their blocks. The
// record itself is not released here.
void Tile_FreeQst(TILE_QST* t) {
    const uint16_t src = 0x3BC4;
    if (!Enter(src, t)) return;
    Tile_FreeTextPara(&t->para);
    if (TErr_Exit(src)) return;
    Tile_FreeAnsArea(&t->ans);
    if (TErr_Exit(src)) return;
    Tile_FreeQstTail(&t->tail);
    if (TErr_Exit(src)) return;
    Tile_FreeQHead(&t->head);
    TErr_Exit(src);
}

void Tile_FreeQstBoxes(TILE_QST_BOXES* t) {
    const uint16_t src = 0x3BC5;
    if (!Enter(src, t)) return;
    Tile_FreeTextPara(&t->para);
    if (TErr_Exit(src)) return;
    Tile_FreeAnsArea(&t->ans);
    if (TErr_Exit(src)) return;
    Tile_FreeBoxLayout(&t->box);
    if (TErr_Exit(src)) return;
    Tile_FreeQHead(&t->head);
    TErr_Exit(src);
}

void Tile_FreeSmall(TILE_SMALL* t) {
    const uint16_t src = 0x3BCE;
    if (!Enter(src, t)) return;
    TILE_FREE_FIELD(t->text, src);
    TILE_FREE_FIELD(t->block, src);
}
