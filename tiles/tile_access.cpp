// Placement properties of tiles.
#include "tiles/tile_access.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_err.h"

#include <cstring>

namespace {

// Where a bit property lives in each family: none, always 0, the header's
// flags word, or the report layout record's flags.
enum Loc : uint8_t { NONE, ZERO, FLAGS, LAYOUT };
// A property takes width bits from bit shift upwards: shift 13 and width 3 mean bits 13 to 15.
struct Where {
    Loc loc;
    uint8_t shift, width;
};
// Find reads q for tiles with a qhead, r for a rhead, p for a pageGraphic and s for a small
// record. A setSrc of 0 marks a property that has no setter here.
struct BitProp {
    uint16_t getSrc, setSrc;
    Where q, r, p, s;
};

// The two differ when read: kNone reports 0xD011, kZero quietly gives 0. Setting reports 0xD011
// for both.
constexpr Where kNone{NONE, 0, 0};
constexpr Where kZero{ZERO, 0, 0};
constexpr Where F(uint8_t shift, uint8_t width = 1) {
    return {FLAGS, shift, width};
}
constexpr Where L(uint8_t shift, uint8_t width = 1) {
    return {LAYOUT, shift, width};
}

// The same property can sit at different bits in each family, such as new page at bit 9 or 10.
// Together with bit 8, set by Tile_SetQHeadLayoutFlag, these rows fill the 16 flag bits of a
// qhead, so a further property finds no room there.
constexpr BitProp kUpd{0x3902, 0x3919, F(0, 3), F(0, 3), F(0, 3), F(0)};
constexpr BitProp kGrip{0x3903, 0x391B, F(3, 2), F(3, 2), kNone, F(1, 2)};
constexpr BitProp kNarrow{0x3904, 0, F(5), F(5), F(5), kNone};
constexpr BitProp kLow{0x3905, 0, F(6), F(6), F(6), kNone};
constexpr BitProp kNewPage{0x3906, 0x3927, F(9), F(10), kZero, kNone};
constexpr BitProp kNewColumn{0x3907, 0x3928, F(10), F(11), kZero, kNone};
constexpr BitProp kNewSection{0x3908, 0x3929, F(11), F(12), kZero, kNone};
constexpr BitProp kPageTop{0x390A, 0x392B, F(12), L(7), kNone, kNone};
constexpr BitProp kColumn{0x390B, 0x392C, F(13, 3), L(8, 3), kNone, kNone};
constexpr BitProp kBeside{0x390E, 0x392F, F(7), F(7), kNone, kNone};

// The word a property lives in, as a 32-bit pointer or a 16-bit one.
struct Word {
    // When at is FLAGS or LAYOUT, exactly one of the pointers is set. GetBits and SetBits rely on
    // this when they take w16 wherever w32 is null.
    uint32_t* w32 = nullptr;
    uint16_t* w16 = nullptr;
    Where at = kNone;
};

// The families are tried in a fixed order, and one where the property is NONE is passed over. The
// pointers lead into the record itself, so a write through them changes the tile.
Word Find(const TILE_REF* ref, const BitProp& p) {
    Word w;
    if (ref->qhead && p.q.loc != NONE) {
        w.at = p.q;
        w.w16 = &ref->qhead->flags;
    } else if (ref->rhead && p.r.loc != NONE) {
        w.at = p.r;
        if (p.r.loc == LAYOUT) {
            // A report tile has no layout record until one is attached. Until then its layout
            // properties count as not available, and get and set report 0xD011.
            if (ref->rhead->layouts)
                w.w32 = &ref->rhead->layouts->flags;
            else
                w.at = kNone;
        } else {
            w.w32 = &ref->rhead->flags;
        }
    } else if (ref->pageGraphic && p.p.loc != NONE) {
        w.at = p.p;
        w.w16 = &ref->pageGraphic->flags;
    } else if (ref->small && p.s.loc != NONE) {
        w.at = p.s;
        w.w16 = &ref->small->flags;
    }
    return w;
}

uint32_t Mask(const Where& at) {
    // Width 3 at shift 13 gives 7 << 13, which is 0xE000.
    return ((1u << at.width) - 1) << at.shift;
}

int GetBits(const TILE_REF* ref, const BitProp& p) {
    if (TErr_Enter(p.getSrc)) return 0;
    if (!ref) {
        TErr_Report(p.getSrc, 0xD003);
        return 0;
    }
    Word w = Find(ref, p);
    // ZERO has no word behind it, so it must be answered before the pointers are read.
    if (w.at.loc == ZERO) return 0;
    if (w.at.loc == NONE) {
        TErr_Report(p.getSrc, 0xD011);
        return 0;
    }
    uint32_t v = w.w32 ? *w.w32 : *w.w16;
    return int((v & Mask(w.at)) >> w.at.shift);
}

// Stores v (already checked) into the property's bits; with add the bits
// are or-ed in.
void SetBits(TILE_REF* ref, const BitProp& p, uint32_t v, bool add = false) {
    if (TErr_Enter(p.setSrc)) return;
    if (!ref) {
        TErr_Report(p.setSrc, 0xD003);
        return;
    }
    Word w = Find(ref, p);
    if (w.at.loc != FLAGS && w.at.loc != LAYOUT) {
        TErr_Report(p.setSrc, 0xD011);
        return;
    }
    uint32_t m = Mask(w.at);
    // Bits of v beyond the property's width are cut off here and cannot spill into its neighbours.
    uint32_t bits = (v << w.at.shift) & m;
    uint32_t old = w.w32 ? *w.w32 : *w.w16;
    // Take grip bits at 3 and 4, an old word of 0x1A and v 1. Replacing gives 0x0A; adding keeps
    // 0x1A, as the bit was already set.
    uint32_t nv = add ? (old | bits) : ((old & ~m) | bits);
    if (w.w32)
        *w.w32 = nv;
    else
        *w.w16 = uint16_t(nv);
}

// The 16-bit fields: section number, width, down from top.
enum Field { SECTION, WIDTH, DOWN };

// Question and report tiles have the three fields; a page graphic has a width alone. A null result
// becomes 0xD011 in GetField and SetField.
int16_t* FieldOf(const TILE_REF* ref, Field f) {
    if (ref->qhead)
        return f == SECTION ? &ref->qhead->section
               : f == WIDTH ? &ref->qhead->width
                            : &ref->qhead->downFromTop;
    if (ref->rhead)
        return f == SECTION ? &ref->rhead->section
               : f == WIDTH ? &ref->rhead->width
                            : &ref->rhead->downFromTop;
    if (ref->pageGraphic && f == WIDTH) return &ref->pageGraphic->width;
    return nullptr;
}

int GetField(const TILE_REF* ref, Field f, uint16_t src) {
    if (TErr_Enter(src)) return 0;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return 0;
    }
    int16_t* p = FieldOf(ref, f);
    if (!p) {
        TErr_Report(src, 0xD011);
        return 0;
    }
    // Section numbers run to 65535 in a signed field: 40000 is held as -25536 and has to be read
    // back unsigned.
    return f == SECTION ? int(uint16_t(*p)) : *p;
}

// The caller works out ok from the range of its field, but it is judged after the null test, so a
// null reference is reported as 0xD003 whatever the value.
void SetField(TILE_REF* ref, Field f, int v, bool ok, uint16_t src) {
    if (TErr_Enter(src)) return;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return;
    }
    int16_t* p = FieldOf(ref, f);
    if (!p || !ok) {
        TErr_Report(src, 0xD011);
        return;
    }
    *p = int16_t(v);
}

} // namespace

int Tile_GetUpdFlags(const TILE_REF* ref) {
    return GetBits(ref, kUpd);
}
int Tile_GetGripBits(const TILE_REF* ref) {
    return GetBits(ref, kGrip);
}
int Tile_GetNarrow(const TILE_REF* ref) {
    return GetBits(ref, kNarrow);
}
int Tile_GetLow(const TILE_REF* ref) {
    return GetBits(ref, kLow);
}
int Tile_GetNewPage(const TILE_REF* ref) {
    return GetBits(ref, kNewPage);
}
int Tile_GetNewColumn(const TILE_REF* ref) {
    return GetBits(ref, kNewColumn);
}
int Tile_GetNewSection(const TILE_REF* ref) {
    return GetBits(ref, kNewSection);
}
int Tile_GetPageTop(const TILE_REF* ref) {
    return GetBits(ref, kPageTop);
}
int Tile_GetColumn(const TILE_REF* ref) {
    return GetBits(ref, kColumn);
}
int Tile_GetBeside(const TILE_REF* ref) {
    return GetBits(ref, kBeside);
}
int Tile_GetSectionNum(const TILE_REF* ref) {
    return GetField(ref, SECTION, 0x3909);
}
int Tile_GetWidth(const TILE_REF* ref) {
    return GetField(ref, WIDTH, 0x390C);
}
int Tile_GetDownFromTop(const TILE_REF* ref) {
    return GetField(ref, DOWN, 0x390D);
}

void Tile_SetUpdFlags(TILE_REF* ref, int flags, int add) {
    // The cell tile keeps one bit: set when any flag is.
    if (ref && !ref->qhead && !ref->rhead && !ref->pageGraphic && ref->small) {
        // The add argument plays no part for this tile: flags 4 sets the bit, and flags 0 clears
        // it.
        SetBits(ref, kUpd, (flags & 7) ? 1 : 0);
        return;
    }
    SetBits(ref, kUpd, uint32_t(flags & 7), add != 0);
}
void Tile_SetGripBits(TILE_REF* ref, int bits, int add) {
    SetBits(ref, kGrip, uint32_t(bits & 3), add != 0);
}
void Tile_ClearGripBits(TILE_REF* ref, int bits) {
    // Clearing is a read followed by a replacing write: with 3 set, clearing 1 stores 2. If the
    // read failed, nothing is written.
    int now = GetBits(ref, kGrip);
    if (TErr_Exit(0x391C)) return;
    SetBits(ref, kGrip, uint32_t(now & ~bits & 3));
}
void Tile_SetNewPage(TILE_REF* ref, int on) {
    // The lowest bit of on decides, here and in the other on/off setters built on SetBits. Pass 0
    // or 1, since 2 would store 0.
    SetBits(ref, kNewPage, uint32_t(on & 1));
}
void Tile_SetNewColumn(TILE_REF* ref, int on) {
    SetBits(ref, kNewColumn, uint32_t(on & 1));
}
void Tile_SetNewSection(TILE_REF* ref, int on) {
    SetBits(ref, kNewSection, uint32_t(on & 1));
}
void Tile_SetPageTop(TILE_REF* ref, int on) {
    SetBits(ref, kPageTop, uint32_t(on & 1));
}
void Tile_SetBeside(TILE_REF* ref, int on) {
    SetBits(ref, kBeside, uint32_t(on & 1));
}
void Tile_SetColumn(TILE_REF* ref, int column) {
    // Three bits hold up to 7, and an 8 would be masked down to 0, so the range is tested first.
    // Column 0 cannot be set, though a tile may still read as 0.
    if (column < 1 || column > 7) {
        if (TErr_Enter(kColumn.setSrc)) return;
        TErr_Report(kColumn.setSrc, 0xD011);
        return;
    }
    SetBits(ref, kColumn, uint32_t(column));
}
void Tile_SetSectionNum(TILE_REF* ref, int n) {
    SetField(ref, SECTION, n, n >= 0 && n <= 65535, 0x392A);
}
void Tile_SetWidth(TILE_REF* ref, int width) {
    // TILE_AUTO is let through beside the real widths, which start at 1. The offset from the top,
    // below, may also be 0.
    SetField(ref, WIDTH, width, width == TILE_AUTO || (width >= 1 && width <= 32767), 0x392D);
}
void Tile_SetDownFromTop(TILE_REF* ref, int offset) {
    SetField(ref, DOWN, offset, offset == TILE_AUTO || (offset >= 0 && offset <= 32767), 0x392E);
}

// ---- Position, pieces and the report layout ----

namespace {

// A false means that the caller must return at once: either TErr_Enter refused or the missing
// reference has been reported.
bool Begin(const void* ref, uint16_t src) {
    if (TErr_Enter(src)) return false;
    if (!ref) {
        TErr_Report(src, 0xD003);
        return false;
    }
    return true;
}

// The first layout entry of a report tile, or null after 0xD011.
const FIG_LAYOUT* LayoutOr(const TILE_REF* ref, uint16_t src) {
    if (!Begin(ref, src)) return nullptr;
    const FIG_LAYOUT* l = ref->rhead ? ref->rhead->layouts : nullptr;
    if (!l) TErr_Report(src, 0xD011);
    return l;
}

// Report tiles have no TILE_POS; their place is in the layout record, so routines that serve them
// look there as well.
TILE_POS* PosOf(const TILE_REF* ref) {
    if (ref->qhead) return &ref->qhead->pos;
    if (ref->pageGraphic) return &ref->pageGraphic->pos;
    return nullptr;
}

} // namespace

// The pointer leads into the tile's record, so it lasts as long as that record, and writing
// through it moves the tile.
TILE_POS* Tile_GetPosPtr(const TILE_REF* ref) {
    const uint16_t src = 0x390F;
    if (!Begin(ref, src)) return nullptr;
    TILE_POS* p = PosOf(ref);
    if (!p) TErr_Report(src, 0xD011);
    return p;
}

void Tile_GetPos(const TILE_REF* ref, TILE_POS* out) {
    if (!out) return;
    *out = TILE_POS{};
    if (!Begin(ref, 0x390F)) return;
    if (TILE_POS* p = PosOf(ref)) *out = *p;
}

int Tile_GetPageNum(const TILE_REF* ref) {
    const uint16_t src = 0x3911;
    if (!Begin(ref, src)) return 0;
    if (TILE_POS* p = PosOf(ref)) return p->page;
    // A report tile can spread over several pages; the page it starts on is the one given.
    if (ref->rhead && ref->rhead->layouts) return ref->rhead->layouts->startPage;
    TErr_Report(src, 0xD011);
    return 0;
}

// For a report tile this is the layout's pieceRects, for a page graphic its one painted rectangle.
// Tile_GetPieceCount tests the same records in the same order, so the two results belong together.
const TILE_RECT* Tile_GetPaintRects(const TILE_REF* ref) {
    const uint16_t src = 0x3912;
    if (!Begin(ref, src)) return nullptr;
    if (ref->rhead && ref->rhead->layouts)
        return static_cast<const TILE_RECT*>(ref->rhead->layouts->pieceRects);
    if (ref->pageGraphic) return &ref->pageGraphic->painted;
    TErr_Report(src, 0xD011);
    return nullptr;
}

int Tile_GetPieceCount(const TILE_REF* ref) {
    const uint16_t src = 0x3913;
    if (!Begin(ref, src)) return 0;
    if (ref->rhead && ref->rhead->layouts) return ref->rhead->layouts->pieceCount;
    if (ref->pageGraphic) return 1;
    TErr_Report(src, 0xD011);
    return 0;
}

TILE_RECT* Tile_GetInnerRect(const TILE_REF* ref) {
    const uint16_t src = 0x3914;
    if (!Begin(ref, src)) return nullptr;
    if (ref->qhead) return &ref->qhead->contents;
    TErr_Report(src, 0xD011);
    return nullptr;
}

int Fig_GetStartColumn(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3921);
    // The layout flags hold the start column in bits 0 to 2 and the end column in bits 3 to 5.
    // Flags of 0x1A give start 2 and end 3.
    return l ? int(l->flags & 7) : 0;
}
int Fig_GetEndColumn(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x391F);
    return l ? int((l->flags >> 3) & 7) : 0;
}
const int32_t* Fig_GetLayoutPos(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3922);
    // This is the address of startPage inside the layout record, not a copy; it goes stale when
    // the layout is freed.
    return l ? &l->startPage : nullptr;
}
int Fig_GetEndPage(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3923);
    return l ? l->endPage : 0;
}
int Fig_GetEndBottom(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3924);
    return l ? l->endBottom : 0;
}
int Fig_GetLayoutBit6(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3925);
    return l ? int((l->flags >> 6) & 1) : 0;
}
int Fig_GetLayoutWidth(const TILE_REF* ref) {
    const FIG_LAYOUT* l = LayoutOr(ref, 0x3926);
    return l ? l->width : 0;
}

// The five values replace the whole position at once. A report tile is refused with 0xD011, as it
// has no TILE_POS.
void Tile_SetPos(TILE_REF* ref, int page, int left, int top, int right, int bottom) {
    const uint16_t src = 0x3918;
    if (!Begin(ref, src)) return;
    TILE_POS* p = PosOf(ref);
    if (!p) {
        TErr_Report(src, 0xD011);
        return;
    }
    *p = TILE_POS{page, left, top, right, bottom};
}

// ---- Question tile sub-records and cell tiles ----

namespace {

// Runs set on the sub-record that get finds in the reference, or reports
// 0xD011 when there is none.
template <class Get, class Set> void SetSub(TILE_REF* ref, uint16_t src, Get get, Set set) {
    if (!Begin(ref, src)) return;
    auto* rec = get(ref);
    if (!rec) {
        TErr_Report(src, 0xD011);
        return;
    }
    set(*rec);
}

// These pick a pointer out of the reference, which may be null for this kind of tile; SetSub makes
// that a 0xD011.
auto Para = [](TILE_REF* r) { return r->para; };
auto Ans = [](TILE_REF* r) { return r->ans; };
auto Box = [](TILE_REF* r) { return r->box; };
auto Head = [](TILE_REF* r) { return r->qhead; };
auto Cell = [](TILE_REF* r) { return r->small; };

// It serves 16-bit and 32-bit words alike. A value too wide for its field is cut without an error:
// 70 in 6 bits is stored as 6.
template <class W> void Put(W& w, int shift, int width, uint32_t v) {
    uint32_t m = ((1u << width) - 1) << shift;
    w = W((uint32_t(w) & ~m) | ((v << shift) & m));
}

void BoxBits(TILE_REF* ref, uint16_t src, int shift, int width, int v) {
    SetSub(ref, src, Box, [&](BOX_LAYOUT& b) { Put(b.flags, shift, width, uint32_t(v)); });
}
// Bits 0 to 2 of the same word hold the update and grip bits from the table above, so cell options
// start at bit 3.
void CellBits(TILE_REF* ref, uint16_t src, int shift, int width, int v) {
    SetSub(ref, src, Cell, [&](TILE_SMALL& s) { Put(s.flags, shift, width, uint32_t(v)); });
}

} // namespace

void Tile_SetQstNum(TILE_REF* ref, int q) {
    const uint16_t src = 0x3917;
    if (!Begin(ref, src)) return;
    // The number is kept in qst or, without that, in qstBoxes. It must name a question of the
    // reference's own store, from 1 to Qst_Count.
    int16_t* at = ref->qst ? &ref->qst->qstNum : ref->qstBoxes ? &ref->qstBoxes->qstNum : nullptr;
    if (!at || q < 1 || q > Qst_Count(ref->store)) {
        TErr_Report(src, 0xD011);
        return;
    }
    *at = int16_t(q);
}
void Tile_SetQHeadLayoutFlag(TILE_REF* ref, int on) {
    SetSub(ref, 0x394C, Head, [&](TILE_QHEAD& h) { Put(h.flags, 8, 1, uint32_t(on)); });
}
void Tile_SetTextParaValA(TILE_REF* ref, int v) {
    SetSub(ref, 0x394B, Para, [&](QTEXT_PARA& p) { p.layoutA = int16_t(v); });
}
void Tile_SetTextParaValB(TILE_REF* ref, int v) {
    SetSub(ref, 0x394A, Para, [&](QTEXT_PARA& p) { p.layoutB = int16_t(v); });
}
void Tile_SetEntryLines(TILE_REF* ref, int lines) {
    // Six bits from bit 8 leave room for 0 to 63 lines; larger counts lose their upper bits in
    // Put.
    SetSub(ref, 0x3942, Ans, [&](ANS_AREA& a) { Put(a.flags, 8, 6, uint32_t(lines)); });
}
void Tile_SetAnsAreaSize(TILE_REF* ref, int v) {
    SetSub(ref, 0x3946, Ans, [&](ANS_AREA& a) { a.areaSize = int16_t(v); });
}
void Tile_SetAnsIndent(TILE_REF* ref, int v) {
    SetSub(ref, 0x3947, Ans, [&](ANS_AREA& a) { a.indent = int16_t(v); });
}
void Tile_SetAnsWidth(TILE_REF* ref, int v) {
    SetSub(ref, 0x3948, Ans, [&](ANS_AREA& a) { a.ansWidth = int16_t(v); });
}
void Tile_SetAnsHeight(TILE_REF* ref, int32_t v) {
    SetSub(ref, 0x3949, Ans, [&](ANS_AREA& a) { a.ansHeight = v; });
}
void Tile_SetBoxColumns(TILE_REF* ref, int v) {
    // The box flags are shared by the setters below: bits 0-5, 6-11, 12-15, 16, 17-19, 23 and 24.
    // A new field must keep clear of these.
    BoxBits(ref, 0x3943, 0, 6, v);
}
void Tile_SetBoxScaleValA(TILE_REF* ref, int v) {
    BoxBits(ref, 0x394F, 6, 6, v);
}
void Tile_SetBoxScaleValB(TILE_REF* ref, int v) {
    BoxBits(ref, 0x3945, 12, 4, v);
}
void Tile_SetScaleLayoutBit(TILE_REF* ref, int on) {
    BoxBits(ref, 0x3933, 16, 1, on);
}
void Tile_SetBoxStyleVal(TILE_REF* ref, int v) {
    BoxBits(ref, 0x3944, 17, 3, v);
}
void Tile_SetBoxOption1(TILE_REF* ref, int on) {
    BoxBits(ref, 0x3DE7, 23, 1, on);
}
void Tile_SetBoxOption2(TILE_REF* ref, int on) {
    BoxBits(ref, 0x3E03, 24, 1, on);
}
void Tile_SetBoxTileVal(TILE_REF* ref, int v) {
    SetSub(ref, 0x3934, Box, [&](BOX_LAYOUT& b) { b.layout10 = int16_t(v); });
}
void Tile_SetBoxScaleValC(TILE_REF* ref, int v) {
    SetSub(ref, 0x394E, Box, [&](BOX_LAYOUT& b) { b.layout20 = int16_t(v); });
}
void Tile_SetBoxScaleValD(TILE_REF* ref, int v) {
    const uint16_t src = 0x3E04;
    SetSub(ref, src, Box, [&](BOX_LAYOUT& b) {
        // SetSub has checked the record but not the value, so the range is tested here. A value
        // outside it leaves the field as it was.
        if (v < 0 || v > 65535)
            TErr_Report(src, 0xD011);
        else
            b.layout22 = int16_t(v);
    });
}
void Tile_SetBoxScaleValE(TILE_REF* ref, int32_t v) {
    SetSub(ref, 0x394D, Box, [&](BOX_LAYOUT& b) { b.layout24 = v; });
}

namespace {
// Hands block to the box layout's field, freeing the block held before. The
// pointer fields of the packed record sit at 4-byte places: a member pointer
// does not know that, so the field is read and written as bytes.
template <class T> void TakeBlock(TILE_REF* ref, uint16_t src, T* block, T* BOX_LAYOUT::*field) {
    // The box layout takes over block. It must not be the block already held, because that one is
    // freed before the new pointer is stored.
    SetSub(ref, src, Box, [&](BOX_LAYOUT& b) {
        void* at = &(b.*field);
        T* held;
        std::memcpy(&held, at, sizeof held);
        held = TSho_Free(held);
        // The result of the free is written back before the error test, so the field does not go
        // on pointing at a freed block. If the test fails, the new block is not stored and remains
        // with the caller.
        std::memcpy(at, &held, sizeof held);
        if (TErr_Exit(src)) return;
        std::memcpy(at, &block, sizeof block);
    });
}
} // namespace

void Tile_SetBoxBitSet2(TILE_REF* ref, uint8_t* block) {
    TakeBlock(ref, 0x3941, block, &BOX_LAYOUT::boxBits2);
}
void Tile_SetBoxListBuf(TILE_REF* ref, void* block) {
    TakeBlock(ref, 0x3951, block, &BOX_LAYOUT::listBuf);
}

void Tile_SetCellValue16(TILE_REF* ref, int v) {
    // The value is cut to 16 bits without a test; the two byte setters below keep the low 8 bits
    // in the same way.
    SetSub(ref, 0x3937, Cell, [&](TILE_SMALL& s) { s.cell2 = uint16_t(v); });
}
void Tile_SetCellByteA(TILE_REF* ref, int v) {
    SetSub(ref, 0x3938, Cell, [&](TILE_SMALL& s) { s.cell4 = uint8_t(v); });
}
void Tile_SetCellByteB(TILE_REF* ref, int v) {
    SetSub(ref, 0x3939, Cell, [&](TILE_SMALL& s) { s.cell5 = uint8_t(v); });
}
void Tile_SetCellOpt2(TILE_REF* ref, int v) {
    CellBits(ref, 0x393A, 6, 2, v);
}
void Tile_SetCellOptA(TILE_REF* ref, int on) {
    CellBits(ref, 0x393B, 3, 1, on);
}
void Tile_SetCellOptB(TILE_REF* ref, int on) {
    CellBits(ref, 0x393C, 4, 1, on);
}
void Tile_SetCellOptC(TILE_REF* ref, int on) {
    CellBits(ref, 0x393D, 5, 1, on);
}
void Tile_SetCellValue32(TILE_REF* ref, uint32_t v) {
    SetSub(ref, 0x3935, Cell, [&](TILE_SMALL& s) { s.cell8 = v; });
}
void Tile_SetCellText(TILE_REF* ref, const char* text) {
    const uint16_t src = 0x393E;
    SetSub(ref, src, Cell, [&](TILE_SMALL& s) {
        // A null text and an empty one are stored alike, as no block at all.
        if (!text || !*text) {
            s.text = TSho_Free(s.text);
            TErr_Exit(src);
            return;
        }
        int32_t n = int32_t(std::strlen(text)) + 1;
        char* block = TSho_Alloc<char>(n);
        // The new block is made and filled before the old one is freed. A failed allocation thus
        // leaves the old text in place, and text may even point into the old block.
        if (TErr_Exit(src) || !block) return;
        std::memcpy(block, text, size_t(n));
        s.text = TSho_Free(s.text);
        s.text = block;
        TErr_Exit(src);
    });
}
