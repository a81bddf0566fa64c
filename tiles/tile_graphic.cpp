// Graphic properties of tiles.
#include "tiles/tile_graphic.h"

#include "tiles/tile_clear.h"
#include "tiles/tile_err.h"
#include "tiles/tile_prophooks.h"
#include "tiles/txsty_mgr.h"
#include "util/hook_call.h"

#include <cstring>

namespace {

// Edits and reads the graphic, outline, anchor and painted rectangle that a tile reference points
// at. Operations that use the error status follow one path: a helper checks for a pending error,
// finds the record behind the reference or reports why it cannot, and then the value is
// range-checked and stored. Outline settings packed into one flag word go through a table of bit
// positions, so getters and setters share the same two routines. Layout is delegated to a hook
// table held here for the whole program, which has to be set before sizes are calculated. The copy
// routines give a duplicated record its own heap blocks in place of the source's.
TILE_PROP_HOOKS gProps{};

// Returns null after pushing the reason itself: 0xD003 for no reference, 0xD011 for a tile without
// a graphic. Callers therefore just return on null and must not report again.
TILE_GRAPHIC* GraphicOr(TILE_REF* ref, uint16_t src) {
    if (TErr_Enter(src)) return nullptr;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return nullptr;
    }
    if (!ref->graphic) TErr_Report(src, 0xD011);
    return ref->graphic;
}

} // namespace

// Copies the table, so the caller's own need not outlive the call. Null puts back an empty table.
void Tile_SetPropHooks(const TILE_PROP_HOOKS* hooks) {
    gProps = hooks ? *hooks : TILE_PROP_HOOKS{};
}

// The reference is to the live table, so a later Tile_SetPropHooks shows through it.
const TILE_PROP_HOOKS& Tile_PropHooks() {
    return gProps;
}

// The kind sits in the low three bits of the flag word, and the rest must survive because bits 3-4
// hold the text alignment. Flags 0x1A with kind 4 become 0x18 | 4 = 0x1C.
void Tile_SetGraphicKind(TILE_REF* ref, int kind) {
    TILE_GRAPHIC* g = GraphicOr(ref, 0x3982);
    if (!g) return;
    if (kind < 0 || kind > 4) {
        TErr_Report(0x3982, 0xD011);
        return;
    }
    g->flags = uint16_t((g->flags & ~7u) | unsigned(kind));
}

// Accepts 0 to 3600 inclusive and stores the angle as given; 3600 is not folded to 0.
void Tile_SetAngle(TILE_REF* ref, int angle) {
    TILE_GRAPHIC* g = GraphicOr(ref, 0x3988);
    if (!g) return;
    if (angle < 0 || angle > 3600) {
        TErr_Report(0x3988, 0xD011);
        return;
    }
    g->angle = int16_t(angle);
}

void Tile_SetGraphicText(TILE_REF* ref, const char* text) {
    const uint16_t src = 0x398C;
    TILE_GRAPHIC* g = GraphicOr(ref, src);
    if (!g) return;
    if (!text) {
        g->text = TSho_Free(g->text);
        TErr_Exit(src);
        return;
    }
    // An equal text keeps the present block, so pointers already taken to it stay good.
    if (g->text && std::strcmp(g->text, text) == 0) return;
    // The count includes the terminator: "abc" needs 4 bytes.
    int32_t n = int32_t(std::strlen(text)) + 1;
    char* block = TSho_Alloc<char>(n);
    // The old text is freed only after the new block exists and is filled. A failed allocation
    // thus leaves the graphic with its former text, and text may even point into the old block.
    if (TErr_Exit(src) || !block) return;
    std::memcpy(block, text, size_t(n));
    g->text = TSho_Free(g->text);
    g->text = block;
    TErr_Exit(src);
}

namespace {
// Orientation of a page graphic: bit 0 horizontal, bit 1 vertical.
int Orientation(const TILE_REF* ref) {
    // No bits set means neither horizontal nor vertical, which is also the answer for tiles that
    // are not page graphics.
    if (!ref || !ref->pageGraphic) return 0;
    const TILE_GRAPHIC& g = ref->pageGraphic->graphic;
    int a = g.angle;
    switch (g.flags & 7) {
    case 4:
        return 0;
    case 0: {
        // Kind 0 counts as horizontal within 450 of 0, 1800 or 3600, borders included. So 1350 and
        // 2250 give 1, while 900 and 2700 give 2.
        bool h = a <= 450 || (a >= 1350 && a <= 2250) || a >= 3150;
        return h ? 1 : 2;
    }
    case 2:
        // Only the first 450 units are horizontal here: 1800 gives 2, where kind 0 gives 1.
        return a <= 450 ? 1 : 2;
    default:
        // The remaining kinds count as both, so both queries below answer 1 for them.
        return 3;
    }
}
} // namespace

int Tile_IsHorizontalGraphic(const TILE_REF* ref) {
    return Orientation(ref) & 1;
}

int Tile_IsVerticalGraphic(const TILE_REF* ref) {
    return (Orientation(ref) >> 1) & 1;
}

// The result is the graphic's own block, not a copy, so it lasts only until the text is replaced
// or freed. Without a marker, whatever text is present is returned.
const char* Tile_GraphicSourceText(TILE_GRAPHIC* g, const char* noTextMark) {
    if (!g || !g->text) return nullptr;
    if (!noTextMark || std::strcmp(g->text, noTextMark) != 0) return g->text;
    // Only a block of the heap is freed; a pointer to the marker string itself
    // is let go of.
    if (g->text == noTextMark)
        g->text = nullptr;
    else
        g->text = TSho_Free(g->text);
    return nullptr;
}

// ---- Outline ----

namespace {

// Place of one setting in the outline's 16-bit flag word, with the source codes pushed when
// reading or writing it fails. The entries below fill bits 0 to 15 without gaps or overlap, so
// widening one means moving its neighbours.
struct OutlineBits {
    uint16_t getSrc, setSrc;
    uint8_t shift, width;
};
constexpr OutlineBits kKind{0x3966, 0x3977, 0, 3};
constexpr OutlineBits kTop{0x3969, 0x3978, 3, 1};
constexpr OutlineBits kRight{0x396C, 0x397B, 4, 1};
constexpr OutlineBits kBottom{0x396A, 0x3979, 5, 1};
constexpr OutlineBits kLeft{0x396B, 0x397A, 6, 1};
constexpr OutlineBits kStyle{0x3968, 0x3968, 7, 4};
constexpr OutlineBits kHAlign{0x3971, 0x397F, 11, 2};
constexpr OutlineBits kVAlign{0x3972, 0x3981, 13, 2};
constexpr OutlineBits kDrawn{0x39CC, 0x397C, 15, 1};

TILE_OUTLINE* FindOutline(TILE_REF* ref) {
    if (ref->rhead) return &ref->rhead->outline;
    if (ref->qhead) return &ref->qhead->outline;
    if (ref->pageGraphic) return &ref->pageGraphic->outline;
    return nullptr;
}

// The outline through Tile_GetOutlineRcd, with src pushed after its failure.
TILE_OUTLINE* OutlineOr(TILE_REF* ref, int selector, uint16_t src) {
    if (TErr_Enter(src)) return nullptr;
    TILE_OUTLINE* o = Tile_GetOutlineRcd(ref, selector);
    if (TErr_Exit(src)) return nullptr;
    return o;
}

// Shifts the field down and masks it to its width: flags 0x0100 read through kStyle give (0x0100
// >> 7) & 15 = 2. A failure gives 0, which is also a valid setting, so only the error status tells
// them apart.
int GetOBits(TILE_REF* ref, int selector, const OutlineBits& b) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, b.getSrc);
    return o ? int((o->flags >> b.shift) & ((1u << b.width) - 1)) : 0;
}

// The caller passes its range check in as ok, and it is looked at only after the outline is found.
// A null reference is therefore reported as such even when the value is bad too.
void SetOBits(TILE_REF* ref, int selector, const OutlineBits& b, int v, bool ok) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, b.setSrc);
    if (!o) return;
    if (!ok) {
        TErr_Report(b.setSrc, 0xD011);
        return;
    }
    // The mask is applied to the new value as well, so it cannot spill into a neighbouring field.
    // For kHAlign the mask is 3 << 11 = 0x1800; storing 2 in flags 0x0800 clears that bit and
    // gives 0x1000.
    uint16_t m = uint16_t(((1u << b.width) - 1) << b.shift);
    o->flags = uint16_t((o->flags & ~m) | ((unsigned(v) << b.shift) & m));
}

} // namespace

TILE_OUTLINE* Tile_GetOutlineRcd(TILE_REF* ref, int selector) {
    const uint16_t src = 0x3965;
    if (TErr_Enter(src)) return nullptr;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return nullptr;
    }
    // A nonzero selector is treated like a tile with no outline: both end in 0xD011.
    TILE_OUTLINE* o = selector == 0 ? FindOutline(ref) : nullptr;
    if (!o) TErr_Report(src, 0xD011);
    return o;
}

int Tile_GetOutline(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kKind);
}
int Tile_GetEdgeTop(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kTop);
}
int Tile_GetEdgeRight(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kRight);
}
int Tile_GetEdgeBottom(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kBottom);
}
int Tile_GetEdgeLeft(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kLeft);
}
int Tile_GetLineStyle(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kStyle);
}
int Tile_GetHAlign(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kHAlign);
}
int Tile_GetVAlign(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kVAlign);
}
int Tile_GetBackDrawn(TILE_REF* ref, int selector) {
    return GetOBits(ref, selector, kDrawn);
}
uint32_t Tile_GetBackColor(TILE_REF* ref, int selector) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, 0x396D);
    return o ? o->bgColour : 0;
}
uint32_t Tile_GetLineColor(TILE_REF* ref, int selector) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, 0x396E);
    return o ? o->lineColour : 0;
}
int Tile_GetInset(TILE_REF* ref, int selector) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, 0x3967);
    return o ? o->inset : 0;
}
int Tile_GetLineWidth(TILE_REF* ref, int selector) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, 0x396F);
    return o ? o->lineWidth : 0;
}

void Tile_SetOutline(TILE_REF* ref, int kind, int selector) {
    SetOBits(ref, selector, kKind, kind, kind >= 0 && kind <= 2);
}
// Only the lowest bit of on counts, here and in the other edge setters: 1 and 3 switch the edge
// on, 2 switches it off.
void Tile_SetEdgeTop(TILE_REF* ref, int on, int selector) {
    SetOBits(ref, selector, kTop, on & 1, true);
}
void Tile_SetEdgeRight(TILE_REF* ref, int on, int selector) {
    SetOBits(ref, selector, kRight, on & 1, true);
}
void Tile_SetEdgeBottom(TILE_REF* ref, int on, int selector) {
    SetOBits(ref, selector, kBottom, on & 1, true);
}
void Tile_SetEdgeLeft(TILE_REF* ref, int on, int selector) {
    SetOBits(ref, selector, kLeft, on & 1, true);
}
void Tile_SetLineStyle(TILE_REF* ref, int style, int selector) {
    SetOBits(ref, selector, kStyle, style, style >= 0 && style <= 2);
}
void Tile_SetHAlign(TILE_REF* ref, int align, int selector) {
    // The two-bit field could hold 3, so it is turned into 0 before storing and the getter does
    // not see a 3 from here.
    SetOBits(ref, selector, kHAlign, align == 3 ? 0 : align, align >= 0 && align <= 3);
}
void Tile_SetVAlign(TILE_REF* ref, int align, int selector) {
    SetOBits(ref, selector, kVAlign, align, align >= 0 && align <= 2);
}
void Tile_SetBackColor(TILE_REF* ref, uint32_t colour, int selector, int drawn) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, kDrawn.setSrc);
    if (!o) return;
    o->bgColour = colour;
    // Bit 15 is rewritten on each call, so changing just the colour still requires passing the
    // wanted drawn state.
    o->flags = uint16_t((o->flags & 0x7FFF) | ((drawn & 1) << 15));
}
void Tile_SetLineColor(TILE_REF* ref, uint32_t colour, int selector) {
    TILE_OUTLINE* o = OutlineOr(ref, selector, 0x397D);
    if (o) o->lineColour = colour;
}
void Tile_SetInset(TILE_REF* ref, int inset, int selector) {
    const uint16_t src = 0x3975;
    TILE_OUTLINE* o = OutlineOr(ref, selector, src);
    if (!o) return;
    // TILE_AUTO is negative and must be tested apart from the range. The upper limit is the
    // largest value the 16-bit field holds.
    if (inset != TILE_AUTO && (inset < 0 || inset > 32767)) {
        TErr_Report(src, 0xD011);
        return;
    }
    o->inset = int16_t(inset);
}
void Tile_SetLineWidth(TILE_REF* ref, int width, int selector) {
    const uint16_t src = 0x397E;
    TILE_OUTLINE* o = OutlineOr(ref, selector, src);
    if (!o) return;
    // Unlike the inset, a width of 0 is refused.
    if (width != TILE_AUTO && (width < 1 || width > 32767)) {
        TErr_Report(src, 0xD011);
        return;
    }
    o->lineWidth = int16_t(width);
}

// ---- Graphic ----

namespace {

// Stores v into the graphic when ok, else reports 0xD011.
template <class Set> void SetG(TILE_REF* ref, uint16_t src, bool ok, Set set) {
    TILE_GRAPHIC* g = GraphicOr(ref, src);
    if (!g) return;
    if (!ok) {
        TErr_Report(src, 0xD011);
        return;
    }
    set(*g);
}

bool SizeOk(int v) {
    return v == TILE_AUTO || (v >= 1 && v <= 32767);
}

} // namespace

void Tile_SetTextAlign(TILE_REF* ref, int align) {
    // The alignment takes bits 3-4, above the kind: 2 is stored as 0x10.
    SetG(ref, 0x398D, align >= 0 && align <= 3,
         [&](TILE_GRAPHIC& g) { g.flags = uint16_t((g.flags & ~0x18u) | (unsigned(align) << 3)); });
}
void Tile_SetHeight(TILE_REF* ref, int height) {
    SetG(ref, 0x3987, SizeOk(height), [&](TILE_GRAPHIC& g) { g.height = int16_t(height); });
}
void Tile_SetPictWidth(TILE_REF* ref, int width) {
    SetG(ref, 0x3985, SizeOk(width), [&](TILE_GRAPHIC& g) { g.picWidth = int16_t(width); });
}
void Tile_SetPictHeight(TILE_REF* ref, int height) {
    SetG(ref, 0x3986, SizeOk(height), [&](TILE_GRAPHIC& g) { g.picHeight = int16_t(height); });
}
void Tile_SetPictSizing(TILE_REF* ref, int sizing) {
    SetG(ref, 0x3984, sizing >= 0 && sizing <= 2,
         [&](TILE_GRAPHIC& g) { g.sizing = uint16_t(sizing); });
}
void Tile_SetTextIndent(TILE_REF* ref, int indent) {
    SetG(ref, 0x3989, true, [&](TILE_GRAPHIC& g) { g.leftIndent = int16_t(indent); });
}
void Tile_SetFirstIndent(TILE_REF* ref, int indent) {
    SetG(ref, 0x398A, true, [&](TILE_GRAPHIC& g) { g.firstIndent = int16_t(indent); });
}
void Tile_SetTextStyle(TILE_REF* ref, int style) {
    // The count is read on each call, so the limit follows the current style list; with no styles
    // every number is refused.
    bool ok = style >= 1 && style <= TxSty_ProjectCount();
    SetG(ref, 0x398B, ok, [&](TILE_GRAPHIC& g) { g.textStyle = int16_t(style); });
}
void Tile_SetPictureNum(TILE_REF* ref, int n) {
    SetG(ref, 0x3983, true, [&](TILE_GRAPHIC& g) { g.picNum = int16_t(n); });
}

// Leaves the error status alone and so also answers while an error is pending. The block stays the
// graphic's property.
void* Tile_GetGraphicCache(const TILE_REF* ref) {
    if (!ref || !(ref->kindWord & TILE_REF_VALID)) return nullptr;
    if (ref->pageGraphic) return ref->pageGraphic->graphic.cache56;
    if (ref->rptGraphic) return ref->rptGraphic->graphic.cache56;
    if (ref->inl) return ref->inl->graphic.cache56;
    return nullptr;
}

void Tile_SetAnchor(TILE_REF* ref, const TILE_ANCHOR* anchor) {
    const uint16_t src = 0x398E;
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    TILE_PAGE_GRAPHIC* p = ref->pageGraphic;
    if (!p) {
        TErr_Report(src, 0xD011);
        return;
    }
    p->anchor = TSho_Free(p->anchor);
    if (TErr_Exit(src) || !anchor) return;
    auto* copy = TSho_Alloc<TILE_ANCHOR>(int32_t(sizeof(TILE_ANCHOR)));
    if (TErr_Exit(src) || !copy) return;
    // The tile holds a byte copy of its own; the caller keeps the anchor it passed.
    std::memcpy(copy, anchor, sizeof(TILE_ANCHOR));
    p->anchor = copy;
}

TILE_RECT Tile_GetPaintRect(const TILE_REF* ref) {
    if (TErr_Enter(0x3974)) return TILE_RECT{};
    if (!ref) {
        TErr_Report(0x3974, 0xD003);
        return TILE_RECT{};
    }
    // A tile without a page graphic yields an empty rectangle and no error here, whereas
    // Tile_SetPaintRect reports 0xD011 for it.
    return ref->pageGraphic ? ref->pageGraphic->painted : TILE_RECT{};
}

void Tile_SetPaintRect(TILE_REF* ref, int left, int top, int right, int bottom) {
    const uint16_t src = 0x398F;
    if (TErr_Enter(src)) return;
    if (!ref || !ref->pageGraphic) {
        TErr_Report(src, ref ? 0xD011 : 0xD003);
        return;
    }
    ref->pageGraphic->painted = TILE_RECT{left, top, right, bottom};
}

int Tile_CalcGraphicSize(TILE_REF* ref, PRINTPAINT* painter, int width, POINT* size, int doc) {
    const uint16_t src = 0x3991;
    TILE_GRAPHIC* g = GraphicOr(ref, src);
    if (!g) return 0;
    // The hook does the layout and receives size to work with. Its result is returned even if it
    // failed, with this source code added to the error stack after it.
    int r = Hook_Call(src, gProps.layoutGraphic, g, painter, width, size, doc, ref);
    TErr_Exit(src);
    return r;
}

void Tile_CopyGraphic(const TILE_GRAPHIC* source, TILE_GRAPHIC* target, int all) {
    const uint16_t src = 0x3BE0;
    if (TErr_Enter(src)) return;
    if (!source || !target) {
        TErr_Report(src, 0xD003);
        return;
    }
    // After a byte copy the target's pointers are still the source's blocks. Clearing them first
    // means that a failed duplication further down does not leave two records owning one block.
    Tile_ClearGraphicPtrs(target);
    target->text = TSho_Dup(source->text);
    if (TErr_Exit(src) || !all) return;
    target->cache52 = TSho_Dup(source->cache52);
    if (TErr_Exit(src)) return;
    target->cache56 = TSho_Dup(source->cache56);
    TErr_Exit(src);
}

// The record assignment overwrites the target's pointers without freeing them, so the target must
// not own blocks when this is called.
void Tile_CopyPageGraphic(const TILE_PAGE_GRAPHIC* source, TILE_PAGE_GRAPHIC* target, int all) {
    const uint16_t src = 0x3B92;
    if (TErr_Enter(src)) return;
    if (!source || !target) {
        TErr_Report(src, 0xD003);
        return;
    }
    *target = *source;
    // The run-time fields of a page graphic after a byte copy; the graphic's
    // own are cleared by its copy.
    target->anchor = nullptr;
    target->flags2 &= uint16_t(~0x1Fu);
    // Tile_CopyGraphic clears these too, but the anchor allocation comes before it and may return
    // early; without this step the target would then still share the source's text and caches.
    Tile_ClearGraphicPtrs(&target->graphic);
    if (source->anchor) {
        auto* copy = TSho_Alloc<TILE_ANCHOR>(int32_t(sizeof(TILE_ANCHOR)));
        if (TErr_Exit(src) || !copy) return;
        std::memcpy(copy, source->anchor, sizeof(TILE_ANCHOR));
        target->anchor = copy;
    }
    Tile_CopyGraphic(&source->graphic, &target->graphic, all);
    TErr_Exit(src);
}
