// Placement properties of tiles.
#include "tiles/tile_access.h"
#include "tiles/tile_err.h"

#include <cstdio>

namespace {

// Where a bit property lives in each family: none, always 0, the header's
// flags word, or the report layout record's flags.
enum Loc : uint8_t { NONE, ZERO, FLAGS, LAYOUT };
struct Where {
    Loc loc;
    uint8_t shift, width;
};
struct BitProp {
    uint16_t getSrc, setSrc;
    Where q, r, p, s;
};

constexpr Where kNone{NONE, 0, 0};
constexpr Where kZero{ZERO, 0, 0};
constexpr Where F(uint8_t shift, uint8_t width = 1) {
    return {FLAGS, shift, width};
}
constexpr Where L(uint8_t shift, uint8_t width = 1) {
    return {LAYOUT, shift, width};
}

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
    uint32_t* w32 = nullptr;
    uint16_t* w16 = nullptr;
    Where at = kNone;
};

Word Find(const TILE_REF* ref, const BitProp& p) {
    Word w;
    if (ref->qhead && p.q.loc != NONE) {
        w.at = p.q;
        w.w16 = &ref->qhead->flags;
    } else if (ref->rhead && p.r.loc != NONE) {
        w.at = p.r;
        if (p.r.loc == LAYOUT) {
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
    return ((1u << at.width) - 1) << at.shift;
}

int GetBits(const TILE_REF* ref, const BitProp& p) {
    if (TErr_Enter(p.getSrc)) return 0;
    if (!ref) {
        TErr_Report(p.getSrc, 0xD003);
        return 0;
    }
    Word w = Find(ref, p);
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
    uint32_t bits = (v << w.at.shift) & m;
    uint32_t old = w.w32 ? *w.w32 : *w.w16;
    uint32_t nv = add ? (old | bits) : ((old & ~m) | bits);
    if (w.w32)
        *w.w32 = nv;
    else
        *w.w16 = uint16_t(nv);
}

// The 16-bit fields: section number, width, down from top.
enum Field { SECTION, WIDTH, DOWN };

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
    return f == SECTION ? int(uint16_t(*p)) : *p;
}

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
        SetBits(ref, kUpd, (flags & 7) ? 1 : 0);
        return;
    }
    SetBits(ref, kUpd, uint32_t(flags & 7), add != 0);
}
void Tile_SetGripBits(TILE_REF* ref, int bits, int add) {
    SetBits(ref, kGrip, uint32_t(bits & 3), add != 0);
}
void Tile_ClearGripBits(TILE_REF* ref, int bits) {
    int now = GetBits(ref, kGrip);
    if (TErr_Exit(0x391C)) return;
    SetBits(ref, kGrip, uint32_t(now & ~bits & 3));
}
void Tile_SetNewPage(TILE_REF* ref, int on) {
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
    SetField(ref, WIDTH, width, width == TILE_AUTO || (width >= 1 && width <= 32767), 0x392D);
}
void Tile_SetDownFromTop(TILE_REF* ref, int offset) {
    SetField(ref, DOWN, offset, offset == TILE_AUTO || (offset >= 0 && offset <= 32767), 0x392E);
}

void Tile_FmtQstLabel(TILE_LIST* list, int q, int style, char* buf, int size) {
    const uint16_t src = 0xB41D;
    if (buf && size > 0) buf[0] = 0;
    if (TErr_Enter(src)) return;
    if (!buf || size <= 0) {
        TErr_Report(src, 0xD001);
        return;
    }
    if (style == 2) {
        std::snprintf(buf, size_t(size), "Q%d: ", q);
        return;
    }
    if (style == 4) {
        std::snprintf(buf, size_t(size), "(%d) ", q);
        return;
    }
    if (style != 3 && style != 5) return;
    if (!list) {
        TErr_Report(src, 0xD003);
        return;
    }
    for (int i = 1; i <= list->count; ++i) {
        int k = Tile_GetKindAt(list, i);
        if (TErr_Exit(src)) return;
        void* r = list->tiles[i - 1].rcd;
        if (k == TILE_KIND_INLINE || k == TILE_KIND_GRID) continue;
        int held = k == 4   ? static_cast<TILE_QST*>(r)->qstNum
                   : k == 5 ? static_cast<TILE_QST_BOXES*>(r)->qstNum
                            : 0;
        if (held == q && q != 0) {
            std::snprintf(buf, size_t(size), style == 3 ? "T%d: " : "(%d) ", i);
            return;
        }
    }
}
