// Copies of the questionnaire tile records that own blocks.
#include "tiles/tile_rcdcopy.h"

#include "tiles/tile_clear.h"

#include <cstring>

namespace {

enum : uint16_t {
    kSrcGrid = 0x3BF0,
    kSrcInline = 0x3BF1,
    kSrcQst = 0x3BF2,
    kSrcQstBox = 0x3BF3,
    kSrcCommon = 0x3BF4,
    kSrcQstPart = 0x3BF5,
    kSrcAnsArea = 0x3BF6,
    kSrcBoxLayout = 0x3BF7,
    kSrcGraphic = 0x3BF8,
};

MORVELL_UTIL* U() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

bool Pending() {
    return U()->ErrStat_HowMany() > 0;
}

// On entry and after callees: true (after pushing src with the pending
// code) when an error is pending.
bool Stop(uint16_t src) {
    if (!Pending()) return false;
    U()->_ErrStat_report(src, U()->ErrStat_GetErr(0));
    return true;
}

bool Enter(uint16_t src, const void* s, const void* t, uint16_t noTarget) {
    if (Stop(src)) return false;
    if (!s || !t) {
        U()->_ErrStat_report(src, !s ? 0xD003 : noTarget);
        return false;
    }
    return true;
}

// The target field's own copy of the source's block (null for none); false
// after a failure. Fields of the packed records are passed by value.
template <class T> bool Dup(uint16_t src, T*& out, const T* from) {
    out = nullptr;
    if (!from) return true;
    void* v = nullptr;
    U()->ShoCopy(&v, from);
    if (Stop(src)) return false;
    out = static_cast<T*>(v);
    return true;
}

// Dup into a pointer field of a packed record.
#define COPY_BLOCK(src, field, from)                                                               \
    do {                                                                                           \
        auto* p_ = (field);                                                                        \
        bool ok_ = Dup((src), p_, (from));                                                         \
        (field) = p_;                                                                              \
        if (!ok_) return false;                                                                    \
    } while (0)

// The parts, into targets whose pointers are clear.
bool CommonPart(const TILE_QHEAD& s, TILE_QHEAD& t, int full) {
    if (s.cache80) {
        U()->_ErrStat_report(kSrcCommon, 0xD011);
        return false;
    }
    if (full) {
        COPY_BLOCK(kSrcCommon, t.cache72, s.cache72);
    } else {
        // Pending updates 4 (re-wrap), the two lower ones cleared.
        t.flags = uint16_t((t.flags & ~7u) | 4u);
    }
    return true;
}

bool QstPart(const QTEXT_PARA& s, QTEXT_PARA& t, int full) {
    if (full) {
        COPY_BLOCK(kSrcQstPart, t.cache20, s.cache20);
        COPY_BLOCK(kSrcQstPart, t.cache24, s.cache24);
    }
    return true;
}

bool AnsPart(const ANS_AREA& s, ANS_AREA& t, int full) {
    if (full) COPY_BLOCK(kSrcAnsArea, t.boxRects, s.boxRects);
    return true;
}

bool BoxPart(const BOX_LAYOUT& s, BOX_LAYOUT& t, int full) {
    COPY_BLOCK(kSrcBoxLayout, t.boxOrder, s.boxOrder);
    COPY_BLOCK(kSrcBoxLayout, t.boxBits1, s.boxBits1);
    COPY_BLOCK(kSrcBoxLayout, t.boxBits2, s.boxBits2);
    if (full) {
        COPY_BLOCK(kSrcBoxLayout, t.textWrap, s.textWrap);
        COPY_BLOCK(kSrcBoxLayout, t.listBuf, s.listBuf);
    }
    return true;
}

// The graphic of an in-line tile: its text always, the wrap and the expanded
// text in a full copy.
bool GraphicPart(const TILE_GRAPHIC& s, TILE_GRAPHIC& t, int full) {
    COPY_BLOCK(kSrcGraphic, t.text, s.text);
    if (full) {
        COPY_BLOCK(kSrcGraphic, t.cache52, s.cache52);
        COPY_BLOCK(kSrcGraphic, t.cache56, s.cache56);
    }
    return true;
}

int EntriesOf(const void* block, size_t size) {
    return block ? int(U()->ShoSize(block) / int32_t(size)) : 0;
}

// The per-column answer areas and box layouts: every entry the blocks hold
// gets its pointers cleared before any entry gets its own blocks, so that a
// copy cut short never points at the source's.
bool ColumnParts(const TILE_GRID* s, TILE_GRID* t, int full) {
    const uint16_t src = kSrcGrid;
    COPY_BLOCK(src, t->colAnsAreas, s->colAnsAreas);
    COPY_BLOCK(src, t->colBoxes, s->colBoxes);
    ANS_AREA* ta = t->colAnsAreas;
    BOX_LAYOUT* tb = t->colBoxes;
    const int areas = EntriesOf(ta, sizeof(ANS_AREA)), boxes = EntriesOf(tb, sizeof(BOX_LAYOUT));
    for (int i = 0; i < areas; ++i)
        Tile_ClearAnsAreaPtr(&ta[i]);
    for (int i = 0; i < boxes; ++i)
        Tile_ClearBoxLayoutPtrs(&tb[i]);
    for (int i = 0; i < areas; ++i) {
        if (!AnsPart(s->colAnsAreas[i], ta[i], full)) return false;
        // A column's box layout is in force while its area's bit 7 is set.
        if (i < boxes && (ta[i].flags & 0x80) && !BoxPart(s->colBoxes[i], tb[i], full))
            return false;
    }
    return true;
}

bool GridBlocks(const TILE_GRID* s, TILE_GRID* t, int full) {
    const uint16_t src = kSrcGrid;
    if (!CommonPart(s->head, t->head, full)) return false;
    // Content: the lists and their own texts, the per-column records and
    // width settings, the grid's text and the row and column bit sets (which
    // the project file keeps).
    COPY_BLOCK(src, t->rowList, s->rowList);
    COPY_BLOCK(src, t->colList, s->colList);
    COPY_BLOCK(src, t->p96, s->p96);
    COPY_BLOCK(src, t->p108, s->p108);
    COPY_BLOCK(src, t->colTails, s->colTails);
    if (!ColumnParts(s, t, full)) return false;
    COPY_BLOCK(src, t->p188[4], s->p188[4]);
    COPY_BLOCK(src, t->text228, s->text228);
    COPY_BLOCK(src, t->p136[3], s->p136[3]);
    COPY_BLOCK(src, t->p136[4], s->p136[4]);
    COPY_BLOCK(src, t->p188[0], s->p188[0]);
    COPY_BLOCK(src, t->p188[1], s->p188[1]);
    if (!full) return true;
    // Layout results: answer-label heights, row label indents, heights and
    // wraps, column widths, spans and wraps, answer sizes, the numbers and
    // the shown title.
    COPY_BLOCK(src, t->p112, s->p112);
    COPY_BLOCK(src, t->p136[1], s->p136[1]);
    COPY_BLOCK(src, t->p136[2], s->p136[2]);
    COPY_BLOCK(src, t->p136[7], s->p136[7]);
    COPY_BLOCK(src, t->p136[10], s->p136[10]);
    COPY_BLOCK(src, t->p188[5], s->p188[5]);
    COPY_BLOCK(src, t->p188[6], s->p188[6]);
    COPY_BLOCK(src, t->p220, s->p220);
    COPY_BLOCK(src, t->p248, s->p248);
    COPY_BLOCK(src, t->p320[3], s->p320[3]);
    COPY_BLOCK(src, t->p320[5], s->p320[5]);
    COPY_BLOCK(src, t->p320[6], s->p320[6]);
    return true;
}

template <class R> void ByteCopy(R* t, const R* s) {
    std::memcpy(static_cast<void*>(t), s, sizeof(R));
}

} // namespace

void Tile_CopyGridRcd(const TILE_GRID* src, TILE_GRID* dst, int full) {
    if (!Enter(kSrcGrid, src, dst, 0xD005)) return;
    ByteCopy(dst, src);
    Tile_ClearGridPtrs(dst);
    GridBlocks(src, dst, full);
}

void Tile_CopyInlineGraphicRcd(const TILE_INLINE* src, TILE_INLINE* dst, int full) {
    if (!Enter(kSrcInline, src, dst, 0xD005)) return;
    ByteCopy(dst, src);
    Tile_ClearInlineGraphicPtrs(dst);
    if (CommonPart(src->head, dst->head, full)) GraphicPart(src->graphic, dst->graphic, full);
}

void Tile_CopyQstRcd(const TILE_QST* src, TILE_QST* dst, int full) {
    if (!Enter(kSrcQst, src, dst, 0xD005)) return;
    ByteCopy(dst, src);
    Tile_ClearQst4Ptrs(dst);
    if (CommonPart(src->head, dst->head, full) && QstPart(src->para, dst->para, full))
        AnsPart(src->ans, dst->ans, full);
}

void Tile_CopyQstBoxRcd(const TILE_QST_BOXES* src, TILE_QST_BOXES* dst, int full) {
    if (!Enter(kSrcQstBox, src, dst, 0xD005)) return;
    ByteCopy(dst, src);
    Tile_ClearQst5Ptrs(dst);
    if (CommonPart(src->head, dst->head, full) && QstPart(src->para, dst->para, full) &&
        AnsPart(src->ans, dst->ans, full))
        BoxPart(src->box, dst->box, full);
}

void Tile_CopyQstCommon(const TILE_QHEAD* src, TILE_QHEAD* dst, int full) {
    if (!Enter(kSrcCommon, src, dst, 0xD001)) return;
    ByteCopy(dst, src);
    Tile_ClearQstLikePtrs(dst);
    CommonPart(*src, *dst, full);
}

void Tile_CopyQstPart(const QTEXT_PARA* src, QTEXT_PARA* dst, int full) {
    if (!Enter(kSrcQstPart, src, dst, 0xD001)) return;
    ByteCopy(dst, src);
    Tile_ClearQTextPtrs(dst);
    QstPart(*src, *dst, full);
}

void Tile_CopyAnsArea(const ANS_AREA* src, ANS_AREA* dst, int full) {
    if (!Enter(kSrcAnsArea, src, dst, 0xD001)) return;
    ByteCopy(dst, src);
    Tile_ClearAnsAreaPtr(dst);
    AnsPart(*src, *dst, full);
}

void Tile_CopyBoxLayout(const BOX_LAYOUT* src, BOX_LAYOUT* dst, int full) {
    if (!Enter(kSrcBoxLayout, src, dst, 0xD001)) return;
    ByteCopy(dst, src);
    Tile_ClearBoxLayoutPtrs(dst);
    BoxPart(*src, *dst, full);
}
