// Compare and apply of several tiles.
#include "tiles/tile_multi.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/scale.h"
#include "tiles/tile_err.h"

#include <cstring>

namespace {

// Finds out which properties several tiles share and copies chosen ones from a template tile to
// others. Both directions work through a mask of numbered items: comparing clears an item when the
// tiles differ and never sets one, so calls against one tile after another leave the items common
// to them. Applying then writes the items still set. Tile_CompareProps and Tile_ApplyProps branch
// on the template's kind into matching Cmp and Ap helpers, which must agree on what each item
// number covers. Grid tiles go on to the QTile_Grid functions, and Tile_CompareAnsAreas and
// Tile_ApplyAnsAreas offer the answer-area step by itself.
constexpr uint16_t kSrcCompare = 0x3EF4;
constexpr uint16_t kSrcApply = 0x39A1;
constexpr uint16_t kSrcChangeKind = 0x3AA4;

constexpr uint16_t kSrcCmpAns = 0x3EFC;
constexpr uint16_t kSrcCmpAnsPair = 0x3EFD;
constexpr uint16_t kSrcApAns = 0x39A9;
constexpr uint16_t kSrcApAnsPair = 0x39AA;

// Bit 0 web-survey settings, bit 1 disk/kiosk settings of document doc.
int DocKind(int doc) {
    // A document without questionnaire settings counts as kind 0; one with both web and kiosk
    // settings gives 3.
    const DOCUMENT* d = App_Doc(doc);
    if (!d || !d->qstnr) return 0;
    return (d->qstnr->web ? 1 : 0) | (d->qstnr->kiosk ? 2 : 0);
}

// A reference without a store of its own is looked up in the project's store.
const SCALE_RCD* QstScale(QST_STORE* s, int q) {
    return Qst_GetScale(s ? s : Qst_ProjectStore(), q);
}

struct Ctx {
    QST_EDIT_MARKS* mask;
    bool sameKind; // both documents given and of one kind
    int kindA;     // document kind of the template
    int kindB;     // and of the other tile
};

bool On(const Ctx& c, int item) {
    return Edit_PropMaskTest(c.mask, item, 0) != 0;
}
void Off(const Ctx& c, int item) {
    Edit_PropMaskClear(c.mask, item);
}
// Clears item when the values differ; the template then takes the neutral
// value when one is given.
template <class T> void Cmp(const Ctx& c, int item, const T& a, const T& b) {
    if (On(c, item) && !(a == b)) Off(c, item);
}
// This writes to the template, so the caller's copy changes during a compare. An item that is
// already off leaves the value alone, which is why some callers clear items before they get here.
template <class T> void CmpN(const Ctx& c, int item, T& a, const T& b, T neutral) {
    if (On(c, item) && !(a == b)) {
        Off(c, item);
        a = neutral;
    }
}

// Null for tiles with neither a question head nor a page graphic; the outline helpers then do
// nothing.
TILE_OUTLINE* OutlineOf(TILE_REF* r) {
    if (r->qhead) return &r->qhead->outline;
    if (r->pageGraphic) return &r->pageGraphic->outline;
    return nullptr;
}

// Bits(0x0C00, 10, 3) gives 3. The width must stay below 32 for the shift to be defined.
int Bits(uint32_t w, int shift, int width) {
    return int((w >> shift) & ((1u << width) - 1));
}
// Value bits beyond the width are cut off, so neighbouring fields in the word survive.
template <class W> void PutBits(W& w, int shift, int width, int v) {
    uint32_t m = ((1u << width) - 1) << shift;
    w = W((uint32_t(w) & ~m) | ((uint32_t(v) << shift) & m));
}

// ---- Compare ----

void CmpOutline(const Ctx& c, TILE_REF* a, TILE_REF* b) {
    TILE_OUTLINE* oa = OutlineOf(a);
    TILE_OUTLINE* ob = OutlineOf(b);
    if (!oa || !ob) return;
    int ka = Bits(oa->flags, 0, 3), kb = Bits(ob->flags, 0, 3);
    // Bits 3-6 of the flags count just for outline kind 1; for other kinds, a difference there is
    // ignored.
    if (On(c, 4) && (ka != kb || (ka == 1 && Bits(oa->flags, 3, 4) != Bits(ob->flags, 3, 4))))
        Off(c, 4);
    // When one tile has an outline and the other has none, the line width, colour and bits 7-10
    // cannot be common. When neither has one, these items are left as they were.
    if ((ka != 0) != (kb != 0)) {
        Off(c, 6);
        Off(c, 8);
        Off(c, 9);
    }
    Cmp(c, 5, oa->inset, ob->inset);
    if (ka != 0) {
        Cmp(c, 6, oa->lineWidth, ob->lineWidth);
        Cmp(c, 8, oa->lineColour, ob->lineColour);
        if (On(c, 9) && ((c.kindB & 1) || Bits(oa->flags, 7, 4) != Bits(ob->flags, 7, 4)))
            Off(c, 9);
    }
    // The background colour and its flag in bit 15 form one item, so a difference in either clears
    // it.
    if (On(c, 7) && (oa->bgColour != ob->bgColour || (oa->flags & 0x8000) != (ob->flags & 0x8000)))
        Off(c, 7);
    // A graphic of kind 2 or higher takes no part in the item 10 test, and the item keeps its
    // state.
    bool alignable = !a->graphic || Bits(a->graphic->flags, 0, 3) <= 1;
    if (alignable && On(c, 10) && Bits(oa->flags, 11, 4) != Bits(ob->flags, 11, 4)) Off(c, 10);
}

// Graphic kind 0 carries text and kind 1 a picture number, so the meaning of items 12 to 18
// depends on both tiles having the same kind. Items 19 to 22 and the outline are compared whatever
// the kind.
void CmpGraphic(const Ctx& c, TILE_REF* a, TILE_REF* b) {
    TILE_GRAPHIC* ga = a->graphic;
    TILE_GRAPHIC* gb = b->graphic;
    int ka = ga ? Bits(ga->flags, 0, 3) : 0, kb = gb ? Bits(gb->flags, 0, 3) : 0;
    // A kind mismatch clears item 11 together with the contents items, so later compares with the
    // same mask can pass over the contents.
    if (ka != kb || !ga || !gb) {
        for (int i = 11; i <= 18; ++i)
            Off(c, i);
        Off(c, 23);
    } else if (On(c, 11)) {
        if (ka == 1) {
            Cmp(c, 16, ga->picNum, gb->picNum);
            if (On(c, 17) && (ga->sizing != gb->sizing || ga->picWidth != gb->picWidth ||
                              ga->picHeight != gb->picHeight))
                Off(c, 17);
        } else if (ka == 2) {
            Cmp(c, 17, ga->picWidth, gb->picWidth);
            Cmp(c, 18, ga->angle, gb->angle);
        } else if (ka == 0) {
            if (On(c, 12) &&
                MORVELL_UTIL::StrCmpi(ga->text ? ga->text : "", gb->text ? gb->text : "") != 0)
                Off(c, 12);
            // With bit 0x80 set in the template, its style, alignment bits, indents, width and
            // angle are not offered as common. Without that bit, item 23 is dropped instead.
            if (ga->flags & 0x80) {
                for (int i : {15, 14, 13, 17, 18})
                    Off(c, i);
            } else {
                Cmp(c, 14, ga->textStyle, gb->textStyle);
                if (On(c, 13) && Bits(ga->flags, 3, 2) != Bits(gb->flags, 3, 2)) Off(c, 13);
                Cmp(c, 17, ga->picWidth, gb->picWidth);
                Cmp(c, 18, ga->angle, gb->angle);
                Off(c, 23);
            }
        }
        if (!c.sameKind) {
            Off(c, 15);
            Off(c, 23);
        }
        if (On(c, 15) && (ga->leftIndent != gb->leftIndent || ga->firstIndent != gb->firstIndent))
            Off(c, 15);
        // For a text graphic, item 23 therefore survives only if both tiles have bit 0x80 and the
        // template's document has web settings.
        if (On(c, 23) && (!(c.kindA & 1) || (ga->flags & 0x80) != (gb->flags & 0x80))) Off(c, 23);
    }
    if (ga && gb) Cmp(c, 19, ga->height, gb->height);
    // Position items make sense between two page graphics and are cleared for other pairs.
    if (a->pageGraphic && b->pageGraphic) {
        Cmp(c, 20, a->pageGraphic->pos.left, b->pageGraphic->pos.left);
        Cmp(c, 21, a->pageGraphic->pos.top, b->pageGraphic->pos.top);
        Cmp(c, 22, a->pageGraphic->pos.page, b->pageGraphic->pos.page);
    } else {
        Off(c, 20);
        Off(c, 21);
        Off(c, 22);
    }
    CmpOutline(c, a, b);
}

// Compares the question-head values shared by tile kinds 2 to 5. The template must have a head;
// the other tile may lack one, which clears items 1 to 3.
void CmpCommon(const Ctx& c, TILE_REF* a, TILE_REF* b) {
    TILE_QHEAD* ha = a->qhead;
    TILE_QHEAD* hb = b->qhead;
    // Width and offset are cleared ahead of the CmpN calls, so across document kinds the template
    // keeps its own values and does not become TILE_AUTO.
    if (!c.sameKind) {
        Off(c, 1);
        Off(c, 2);
    }
    if (hb) {
        CmpN(c, 2, ha->downFromTop, hb->downFromTop, int16_t(TILE_AUTO));
        CmpN(c, 1, ha->width, hb->width, int16_t(TILE_AUTO));
        if (On(c, 3) && Bits(ha->flags2, 10, 3) != Bits(hb->flags2, 10, 3)) {
            Off(c, 3);
            PutBits(ha->flags2, 10, 3, 1); // level 0
        }
    } else {
        Off(c, 1);
        Off(c, 2);
        Off(c, 3);
    }
    bool rightOfText = a->ans && (a->ans->flags & 0x20);
    // Item 24 needs a non-web document and a template that is a grid or has its answers right of
    // the text. A tile without a head counts as having the value 1, the same value the template
    // falls back to.
    bool keep = !(c.kindB & 1) && (a->grid || rightOfText) &&
                Bits(ha->flags2, 5, 2) == (hb ? Bits(hb->flags2, 5, 2) : 1);
    if (On(c, 24) && !keep) {
        Off(c, 24);
        PutBits(ha->flags2, 5, 2, 1);
    }
}

// A tile without question text clears the four text items. The template itself must have a
// paragraph.
void CmpQstText(const Ctx& c, TILE_REF* a, TILE_REF* b) {
    QTEXT_PARA* pa = a->para;
    QTEXT_PARA* pb = b->para;
    if (!pb) {
        for (int i : {45, 47, 49, 50})
            Off(c, i);
        return;
    }
    CmpN(c, 47, pa->textStyle, pb->textStyle, int16_t(1));
    CmpN(c, 49, pa->just, pb->just, uint16_t(0));
    if (!c.sameKind) {
        Off(c, 50);
        Off(c, 45);
    }
    // Left and first-line indent stand or fall together, so a difference in one resets both.
    if (On(c, 50) && (pa->leftIndent != pb->leftIndent || pa->firstIndent != pb->firstIndent)) {
        Off(c, 50);
        pa->leftIndent = pa->firstIndent = TILE_AUTO;
    }
    if (On(c, 45)) {
        // With the answers right of the text, the right indent is not offered as a common value,
        // even if both tiles agree.
        if (a->ans && (a->ans->flags & 0x20)) {
            Off(c, 45);
            pa->rightIndent = TILE_AUTO;
        } else {
            CmpN(c, 45, pa->rightIndent, pb->rightIndent, int16_t(TILE_AUTO));
        }
    }
}

// ---- Apply ----

void ApOutline(const Ctx& c, TILE_REF* a, TILE_REF* t) {
    TILE_OUTLINE* oa = OutlineOf(a);
    TILE_OUTLINE* ot = OutlineOf(t);
    if (!oa || !ot) return;
    if (On(c, 4)) {
        PutBits(ot->flags, 0, 3, Bits(oa->flags, 0, 3));
        if (Bits(oa->flags, 0, 3) == 1) PutBits(ot->flags, 3, 4, Bits(oa->flags, 3, 4));
    }
    if (On(c, 5)) ot->inset = oa->inset;
    // Line settings are copied if the template has an outline or is a graphic of kind 2, which
    // uses them without one. Otherwise the target keeps its own line values.
    bool lines = Bits(oa->flags, 0, 3) != 0 || (a->graphic && Bits(a->graphic->flags, 0, 3) == 2);
    if (lines) {
        if (On(c, 6)) ot->lineWidth = oa->lineWidth;
        if (On(c, 9)) PutBits(ot->flags, 7, 4, Bits(oa->flags, 7, 4));
        if (On(c, 8)) ot->lineColour = oa->lineColour;
    }
    if (On(c, 7)) {
        ot->bgColour = oa->bgColour;
        PutBits(ot->flags, 15, 1, Bits(oa->flags, 15, 1));
    }
    if (On(c, 10)) PutBits(ot->flags, 11, 4, Bits(oa->flags, 11, 4));
}

// The template's graphic kind decides which fields are written. This relies on the compare having
// cleared the contents items wherever kinds differ.
void ApGraphic(const Ctx& c, TILE_REF* a, TILE_REF* t) {
    TILE_GRAPHIC* ga = a->graphic;
    TILE_GRAPHIC* gt = t->graphic;
    if (ga && gt) {
        int k = Bits(ga->flags, 0, 3);
        if (On(c, 11)) PutBits(gt->flags, 0, 3, k);
        if (k == 1) {
            if (On(c, 16)) gt->picNum = ga->picNum;
            if (On(c, 17)) {
                gt->sizing = ga->sizing;
                gt->picWidth = ga->picWidth;
                gt->picHeight = ga->picHeight;
            }
        } else if (k == 2) {
            if (On(c, 17)) gt->picWidth = ga->picWidth;
            if (On(c, 18)) gt->angle = ga->angle;
        } else if (k == 0) {
            // Identical text is left in place. Otherwise the target gets its own duplicate, as
            // each tile frees its text separately.
            if (On(c, 12) && !(gt->text && ga->text && std::strcmp(gt->text, ga->text) == 0)) {
                gt->text = TSho_Free(gt->text);
                gt->text = TSho_Dup(ga->text);
            }
            if (On(c, 14)) gt->textStyle = ga->textStyle;
            if (On(c, 13)) PutBits(gt->flags, 3, 2, Bits(ga->flags, 3, 2));
            if (On(c, 17)) gt->picWidth = ga->picWidth;
            if (On(c, 18)) gt->angle = ga->angle;
            if (On(c, 15)) {
                gt->leftIndent = ga->leftIndent;
                gt->firstIndent = ga->firstIndent;
            }
            if (On(c, 23)) {
                PutBits(gt->flags, 7, 1, Bits(ga->flags, 7, 1));
                // Setting bit 7 also takes the tile out of its beside position and returns its
                // width to automatic. ApCommon has run before, so this overrides a width copied
                // through item 1.
                if ((ga->flags & 0x80) && t->qhead) {
                    t->qhead->flags &= uint16_t(~0x80u);
                    t->qhead->width = TILE_AUTO;
                }
            }
        }
        if (On(c, 19)) gt->height = ga->height;
    }
    if (a->pageGraphic && t->pageGraphic) {
        if (On(c, 20)) t->pageGraphic->pos.left = a->pageGraphic->pos.left;
        if (On(c, 21)) t->pageGraphic->pos.top = a->pageGraphic->pos.top;
        if (On(c, 22)) t->pageGraphic->pos.page = a->pageGraphic->pos.page;
    }
    ApOutline(c, a, t);
}

// Does nothing for a target without a question head. A grid template does not pass on the level
// bits here.
void ApCommon(const Ctx& c, TILE_REF* a, TILE_REF* t) {
    TILE_QHEAD* ha = a->qhead;
    TILE_QHEAD* ht = t->qhead;
    if (!ht) return;
    if (On(c, 2)) ht->downFromTop = ha->downFromTop;
    if (On(c, 1)) ht->width = ha->width;
    if (On(c, 3) && !a->grid) PutBits(ht->flags2, 10, 3, Bits(ha->flags2, 10, 3));
    if (On(c, 24)) PutBits(ht->flags2, 5, 2, Bits(ha->flags2, 5, 2));
}

void ApQstText(const Ctx& c, TILE_REF* a, TILE_REF* t) {
    QTEXT_PARA* pa = a->para;
    QTEXT_PARA* pt = t->para;
    if (!pa || !pt) return;
    if (On(c, 47)) pt->textStyle = pa->textStyle;
    if (On(c, 49)) pt->just = pa->just;
    if (On(c, 50)) {
        pt->leftIndent = pa->leftIndent;
        pt->firstIndent = pa->firstIndent;
    }
    // The same condition as in CmpQstText: a template with answers right of the text never passes
    // on its right indent.
    if (On(c, 45) && !(a->ans && (a->ans->flags & 0x20))) pt->rightIndent = pa->rightIndent;
}

// ---- Answer areas ----

bool LongUnique(const SCALE_RCD* s) {
    // Bits 7 and 8 are read together: 0x180 is the long form, while ShortMulti wants 0x100, bit 8
    // without bit 7.
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & 0x180) == 0x180;
}
bool ShortMulti(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_WRITTEN && (s->flags & 0x180) == 0x100;
}
bool HasPattern(const SCALE_RCD* s) {
    return s->pattern && *s->pattern;
}
bool BoxKind(const SCALE_RCD* s) {
    return Scale_Kind(s) == SC_CHECKBOX || Scale_Kind(s) == SC_RANK;
}

// Whether answer areas of scales sa and sb can share their entry settings;
// err is set for a scale kind of sa that never shares with another scale.
bool Compatible(const SCALE_RCD* sa, const SCALE_RCD* sb, uint16_t* err) {
    // The same scale is compatible with itself whatever its kind, so the error for unsupported
    // kinds can arise only between two different scales.
    if (sa == sb) return true;
    if (Scale_IsMulti(sa) != Scale_IsMulti(sb)) return false;
    switch (Scale_Kind(sa)) {
    case SC_WRITTEN:
        // A long written scale pairs just with another long one. Other written scales follow the
        // rating rule below, which refuses a long partner and wants a pattern on both sides or on
        // neither.
        if (LongUnique(sa)) return LongUnique(sb);
        [[fallthrough]];
    case SC_RATING:
        return !LongUnique(sb) && HasPattern(sa) == HasPattern(sb);
    case SC_NUMBERS:
    case SC_DATETIME:
        return HasPattern(sa) == HasPattern(sb);
    case SC_CHECKBOX:
        return BoxKind(sb) && Scale_HasOther(sa) == Scale_HasOther(sb);
    case SC_RANK:
        return BoxKind(sb);
    default:
        *err = 0xD005;
        return false;
    }
}

// The first n bytes of two blocks agree (two missing blocks agree).
bool SameBytes(const void* a, const void* b, int n) {
    if (n <= 0 || (!a && !b)) return true;
    // The block sizes are checked first, so a block shorter than n counts as different and is not
    // read past its end.
    if (!a || !b || TSho_Size(a) < n || TSho_Size(b) < n) return false;
    return std::memcmp(a, b, size_t(n)) == 0;
}

void ClearAnsItems(const Ctx& c) {
    for (int i = 32; i <= 40; ++i)
        Off(c, i);
    Off(c, 48);
}

// Compares one pair of answer areas: a tail or a box layout on each side, plus the scale behind
// it. Plain questions arrive through CmpAnsAreas, other callers through Tile_CompareAnsAreas.
void CmpAnsPair(const Ctx& c, const TILE_ANS_PARTS& a, const SCALE_RCD* sa, const TILE_ANS_PARTS& b,
                const SCALE_RCD* sb, bool grid) {
    const uint16_t src = kSrcCmpAnsPair;
    if (!a.ans || !b.ans) {
        TErr_Report(src, 0xD005);
        return;
    }
    // A question without a scale yet (one imported as text) has no answer
    // entry to share with another tile.
    if (!sa || !sb) return ClearAnsItems(c);
    uint16_t err = 0;
    bool compatible = Compatible(sa, sb, &err);
    if (err) {
        TErr_Report(src, err);
        return;
    }
    // Entry type, entry width, box positions and area size are not shared between documents of
    // different kinds.
    if (!c.sameKind)
        for (int i = 32; i <= 35; ++i)
            Off(c, i);
    const ANS_AREA& aa = *a.ans;
    const ANS_AREA& ab = *b.ans;
    // Item 32 is the type of entry. It needs compatible scales, a tail on both sides or on
    // neither, and equal type bits; long written answers and box layouts add a bit field of their
    // own.
    if (On(c, 32)) {
        bool keep = compatible && (a.tail != nullptr) == (b.tail != nullptr) &&
                    Bits(aa.flags, 5, 1) == Bits(ab.flags, 5, 1) &&
                    Bits(aa.flags, 0, 5) == Bits(ab.flags, 0, 5);
        if (keep && a.tail && LongUnique(sa)) keep = Bits(aa.flags, 8, 6) == Bits(ab.flags, 8, 6);
        if (keep && b.box) keep = a.box && Bits(a.box->flags, 12, 4) == Bits(b.box->flags, 12, 4);
        if (!keep) Off(c, 32);
    }
    // Entry width and box positions mean something only within the same type of entry, so they go
    // with item 32.
    if (!On(c, 32)) {
        Off(c, 33);
        Off(c, 34);
    } else if (b.box && a.box) {
        const BOX_LAYOUT& xa = *a.box;
        const BOX_LAYOUT& xb = *b.box;
        Cmp(c, 33, xa.entryWidth, xb.entryWidth);
        if (On(c, 34) && (xa.firstBox != xb.firstBox || xa.boxStep != xb.boxStep)) Off(c, 34);
        if (On(c, 36) && !(Scale_HasOther(sb) && Bits(xa.flags, 23, 1) == Bits(xb.flags, 23, 1)))
            Off(c, 36);
        // Item 40 is kept only for scales that are neither multiple nor short multi and have no
        // such box, and then only if bits 25-26 agree.
        bool naBox = Scale_HasNa(sb) && (Scale_Kind(sb) == SC_RATING || BoxKind(sb));
        if (On(c, 40) && (Scale_IsMulti(sb) || ShortMulti(sb) || naBox ||
                          Bits(xa.flags, 25, 2) != Bits(xb.flags, 25, 2)))
            Off(c, 40);
        int boxes = Scale_GetBoxCount(sb);
        if (TErr_Exit(src)) return;
        // Box order and the two bit sets are indexed by box, so they can match only when both
        // tiles use the very same scale.
        bool same = sa == sb;
        if (On(c, 37) && !(same && boxes > 0 && Bits(xa.flags, 21, 2) == Bits(xb.flags, 21, 2) &&
                           SameBytes(xa.boxOrder, xb.boxOrder, boxes)))
            Off(c, 37);
        // One bit per box, rounded up to whole bytes: 9 boxes need 2 bytes. The order block above
        // takes one byte per box.
        int bitBytes = (boxes + 7) / 8;
        if (On(c, 38) && !(same && SameBytes(xa.boxBits1, xb.boxBits1, bitBytes))) Off(c, 38);
        if (On(c, 39) && !(same && SameBytes(xa.boxBits2, xb.boxBits2, bitBytes))) Off(c, 39);
    } else if (b.tail && a.tail) {
        Cmp(c, 33, a.tail->entryWidth, b.tail->entryWidth);
    }
    // Area size and indent are not offered for grids or when either area has its answers right of
    // the text.
    if (grid || (aa.flags & 0x20) || (ab.flags & 0x20)) {
        Off(c, 35);
    } else if (On(c, 35) && (aa.areaSize != ab.areaSize || aa.indent != ab.indent)) {
        Off(c, 35);
    }
    Cmp(c, 48, aa.labelStyle, ab.labelStyle);
}

// The two slots stay null, so ApAnsPair cannot switch a plain question between tail and boxes;
// that is left to callers who supply slots.
TILE_ANS_PARTS PartsOf(TILE_REF* r) {
    return {r->ans, r->tail, r->box, nullptr, nullptr};
}

void CmpAnsAreas(const Ctx& c, TILE_REF* a, TILE_REF* b) {
    const uint16_t src = kSrcCmpAns;
    a->walk.flags |= 1;
    b->walk.flags |= 1;
    // A tile without an answer area just clears the answer items here, whereas ApAnsAreas reports
    // it as an error.
    if (!b->ans) {
        ClearAnsItems(c);
        return;
    }
    const SCALE_RCD* sa = QstScale(a->store, Tile_GetQstNum(a));
    const SCALE_RCD* sb = QstScale(b->store, Tile_GetQstNum(b));
    CmpAnsPair(c, PartsOf(a), sa, PartsOf(b), sb, false);
    TErr_Exit(src);
}

template <class T> void CopyBlock(T*& to, T* from, uint16_t src) {
    // The copy is made before the old block is freed, so a failed copy leaves the target with its
    // old block. Each tile ends up owning a separate block.
    T* copy = TSho_Dup(from);
    if (TErr_Exit(src)) return;
    to = TSho_Free(to);
    to = copy;
}

void ApAnsPair(const Ctx& c, const TILE_ANS_PARTS& a, TILE_ANS_PARTS* t, bool gridSource) {
    const uint16_t src = kSrcApAnsPair;
    if (!a.ans || !t || !t->ans) {
        TErr_Report(src, 0xD011);
        return;
    }
    ANS_AREA& at = *t->ans;
    if (On(c, 32)) {
        // A grid column takes over the source column's kind of entry.
        if (gridSource && a.tail && !t->tail && t->tailSlot) {
            at.flags = uint16_t((at.flags | 0x40) & ~0x80u);
            t->tail = t->tailSlot;
            t->box = nullptr;
        } else if (gridSource && a.box && !t->box && t->boxSlot) {
            at.flags = uint16_t((at.flags | 0x80) & ~0x40u);
            t->box = t->boxSlot;
            t->tail = nullptr;
        }
        PutBits(at.flags, 5, 1, Bits(a.ans->flags, 5, 1));
        PutBits(at.flags, 0, 5, Bits(a.ans->flags, 0, 5));
        // Bits 8-13 belong to tail entries, so a target with boxes keeps what it has there.
        if (t->tail) PutBits(at.flags, 8, 6, Bits(a.ans->flags, 8, 6));
        if (t->box && a.box) {
            PutBits(t->box->flags, 12, 4, Bits(a.box->flags, 12, 4));
            PutBits(t->box->flags, 0, 6, Bits(a.box->flags, 0, 6));
        }
    }
    // Runs after the possible switch above, so a column that has just become a box entry receives
    // the box items in the same call.
    if (t->box && a.box) {
        BOX_LAYOUT& xt = *t->box;
        const BOX_LAYOUT& xa = *a.box;
        if (On(c, 33)) xt.entryWidth = xa.entryWidth;
        if (On(c, 34)) {
            xt.firstBox = xa.firstBox;
            xt.boxStep = xa.boxStep;
        }
        if (On(c, 36)) PutBits(xt.flags, 23, 1, Bits(xa.flags, 23, 1));
        if (On(c, 40)) PutBits(xt.flags, 25, 2, Bits(xa.flags, 25, 2));
        if (On(c, 37)) {
            PutBits(xt.flags, 21, 2, Bits(xa.flags, 21, 2));
            uint8_t* order = xt.boxOrder;
            CopyBlock(order, xa.boxOrder, src);
            xt.boxOrder = order;
        }
        if (On(c, 38)) {
            uint8_t* bits = xt.boxBits1;
            CopyBlock(bits, xa.boxBits1, src);
            xt.boxBits1 = bits;
        }
        if (On(c, 39)) {
            uint8_t* bits = xt.boxBits2;
            CopyBlock(bits, xa.boxBits2, src);
            xt.boxBits2 = bits;
        }
        // A failed block copy ends the work here, with the items before it already written.
        if (TErr_Exit(src)) return;
    } else if (t->tail && a.tail && On(c, 33)) {
        t->tail->entryWidth = a.tail->entryWidth;
    }
    if (On(c, 35)) {
        at.areaSize = a.ans->areaSize;
        at.indent = a.ans->indent;
    }
    if (On(c, 48)) at.labelStyle = a.ans->labelStyle;
}

void ApAnsAreas(const Ctx& c, TILE_REF* a, TILE_REF* t, int doc) {
    const uint16_t src = kSrcApAns;
    if (!a->ans || !t->ans) {
        TErr_Report(src, 0xD011);
        return;
    }
    TILE_ANS_PARTS to = PartsOf(t);
    ApAnsPair(c, PartsOf(a), &to, false);
    if (TErr_Exit(src)) return;
    // The tile is fitted last, once entry type, widths and area size have their new values.
    QTile_FitQstTile(t, doc);
    TErr_Exit(src);
}

// Document number 0 means none given and yields kind 0. The Ap helpers read just the mask, so for
// applying, the document kinds make no difference.
Ctx MakeCtx(QST_EDIT_MARKS* mask, int docA, int docB) {
    int ka = docA ? DocKind(docA) & 3 : 0;
    int kb = docB ? DocKind(docB) & 3 : 0;
    return {mask, docA != 0 && ka == kb, ka, kb};
}

} // namespace

// Compares template a with tile b and clears the items that differ. Starting with items 1 and 3
// set, a tile with another width leaves 3, and a second tile with another level leaves neither.
// The template may take neutral values on the way, so pass a working copy if the original tile
// must not change.
void Tile_CompareProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB) {
    if (TErr_Enter(kSrcCompare)) return;
    if (!a || !b || !Tile_RefRcd(a) || !Tile_RefRcd(b)) {
        TErr_Report(kSrcCompare, 0xD003);
        return;
    }
    if (!mask) {
        TErr_Report(kSrcCompare, 0xD001);
        return;
    }
    int k = Tile_GetKind(a);
    Ctx c = MakeCtx(mask, docA, docB);
    switch (k) {
    case 1:
        if (a->pageGraphic && b->pageGraphic)
            Cmp(c, 1, a->pageGraphic->width, b->pageGraphic->width);
        else
            Off(c, 1);
        CmpGraphic(c, a, b);
        break;
    case 3:
        CmpCommon(c, a, b);
        CmpGraphic(c, a, b);
        break;
    case 4:
    case 5:
        CmpCommon(c, a, b);
        CmpQstText(c, a, b);
        // Answer areas are skipped if an earlier step has left an error pending.
        if (!TErr_Pending()) CmpAnsAreas(c, a, b);
        break;
    case 2:
        QTile_GridCompare(a, mask, b, docA, docB);
        break;
    default:
        TErr_Report(kSrcCompare, 0xD011);
        return;
    }
    TErr_Exit(kSrcCompare);
}

// Turns a question tile of kind 4 into kind 5 or the reverse, by building a new record and
// replacing the old one. Head, text and question number carry over; the answer area keeps what
// Tile_NewRef gave it. A number outside the list reads as kind 0 and is refused.
void Tile_ChangeQstKind(TILE_LIST* list, int kind, int n, int doc) {
    if (TErr_Enter(kSrcChangeKind)) return;
    if (!list) {
        TErr_Report(kSrcChangeKind, 0xD003);
        return;
    }
    int old = n >= 1 && n <= list->count ? Tile_GetKindAt(list, n) : 0;
    if (TErr_Exit(kSrcChangeKind)) return;
    if ((kind != 4 && kind != 5) || (old != 4 && old != 5) || old == kind) {
        TErr_Report(kSrcChangeKind, 0xD005);
        return;
    }
    TILE_REF from;
    Tile_GetRef(list, &from, n, nullptr);
    TILE_REF to;
    Tile_NewRef(&to, kind, 1, nullptr, nullptr);
    if (TErr_Exit(kSrcChangeKind)) return;
    // The header and the question text move over with their blocks; the old
    // record lets go of them before it is freed.
    Tile_FreeQHead(to.qhead);
    *to.qhead = *from.qhead;
    // Copying the head also brought the old kind along, so it is set again.
    to.qhead->kind = uint8_t(kind);
    // Both records now point to the same blocks. Clearing the old pointers leaves the new record
    // as sole owner before Tile_Replace disposes of the old one.
    from.qhead->cache72 = nullptr;
    from.qhead->cache80 = nullptr;
    Tile_FreeTextPara(to.para);
    *to.para = *from.para;
    from.para->cache20 = nullptr;
    from.para->cache24 = nullptr;
    if (kind == 4)
        to.qst->qstNum = int16_t(Tile_GetQstNum(&from));
    else
        to.qstBoxes->qstNum = int16_t(Tile_GetQstNum(&from));
    Tile_Replace(list, &to, n);
    (void)doc;
    TErr_Exit(kSrcChangeKind);
}

// Writes the items still set in the mask from template a to tile n, then marks the tile for
// layout. The template must be of kind 1 to 5 and doc a real document number.
void Tile_ApplyProps(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_LIST* list, int n, int doc) {
    if (TErr_Enter(kSrcApply)) return;
    if (!a || !Tile_RefRcd(a) || !list) {
        TErr_Report(kSrcApply, 0xD003);
        return;
    }
    if (!mask || doc < 1) {
        TErr_Report(kSrcApply, 0xD001);
        return;
    }
    int k = Tile_GetKind(a);
    if (k < 1 || k > 5) {
        TErr_Report(kSrcApply, 0xD011);
        return;
    }
    int kt = Tile_GetKindAt(list, n);
    if (TErr_Exit(kSrcApply)) return;
    // Only kinds 4 and 5 can be turned into each other. Another mismatch makes Tile_ChangeQstKind
    // report an error, and the tile is left as it was.
    if (kt != k) {
        Tile_ChangeQstKind(list, k, n, doc);
        if (TErr_Exit(kSrcApply)) return;
    }
    TILE_REF t;
    // The reference is taken after the possible change of kind, since that replaces the tile's
    // record.
    Tile_GetRef(list, &t, n, nullptr);
    if (TErr_Exit(kSrcApply)) return;
    Ctx c = MakeCtx(mask, doc, doc);
    switch (k) {
    case 1:
        if (On(c, 1)) t.pageGraphic->width = a->pageGraphic->width;
        ApGraphic(c, a, &t);
        break;
    case 3:
        ApCommon(c, a, &t);
        ApGraphic(c, a, &t);
        break;
    case 4:
    case 5:
        ApCommon(c, a, &t);
        ApQstText(c, a, &t);
        ApAnsAreas(c, a, &t, doc);
        break;
    default:
        // A grid tile's width, offset and dot fill are those of every tile.
        ApCommon(c, a, &t);
        QTile_GridApply(a, mask, &t, doc);
        break;
    }
    if (TErr_Exit(kSrcApply)) return;
    Tile_MarkUpdFrom(list, n, 4, doc);
    TErr_Exit(kSrcApply);
}

// Entry point for callers that hold answer parts without a whole tile reference. A nonzero grid
// drops the area size and indent item.
void Tile_CompareAnsAreas(QST_EDIT_MARKS* mask, const TILE_ANS_PARTS& a, const SCALE_RCD* sa,
                          const TILE_ANS_PARTS& b, const SCALE_RCD* sb, int docA, int docB,
                          int grid) {
    if (TErr_Enter(kSrcCmpAnsPair)) return;
    if (!mask) {
        TErr_Report(kSrcCmpAnsPair, 0xD001);
        return;
    }
    CmpAnsPair(MakeCtx(mask, docA, docB), a, sa, b, sb, grid != 0);
}

// A nonzero gridSource lets the target switch between tail and boxes, provided that t supplies the
// slot for the new type.
void Tile_ApplyAnsAreas(QST_EDIT_MARKS* mask, const TILE_ANS_PARTS& a, TILE_ANS_PARTS* t,
                        int gridSource) {
    if (TErr_Enter(kSrcApAnsPair)) return;
    if (!mask) {
        TErr_Report(kSrcApAnsPair, 0xD001);
        return;
    }
    ApAnsPair(MakeCtx(mask, 1, 1), a, t, gridSource != 0);
}
