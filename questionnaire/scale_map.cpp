/*
 * Keeps the import and export mappings of a scale in one heap block hung on the scale, where each
 * defined entry owns its copied name and text list. Setting a mapping reuses an entry or grows the
 * block by one, then replaces the old strings. Clearing one frees its strings but leaves the
 * count, so the other numbers stay valid. Freeing walks every entry up to the count, so entries
 * must be zeroed before the count covers them. Setting, clearing and copying do nothing while an
 * error is pending.
 */
#include "questionnaire/scale_map.h"

#include <cstddef>
#include <cstring>

#include "questionnaire/sc_err.h"

namespace {
constexpr uint16_t kSrcSetMap = ScSrc(4, 0x80);
constexpr uint16_t kSrcClearMap = ScSrc(4, 0x81);

// A count of 0 is sized like 1, as the struct itself declares one entry. With 4-byte pointers, 3
// entries take 8 + 3 * 12 = 44 bytes.
int32_t BlockSize(int count) {
    return static_cast<int32_t>(offsetof(SCALE_IMPEXP_MAPS, entry) +
                                sizeof(SCALE_IMPEXP_MAP) * size_t(count > 0 ? count : 1));
}

SCALE_IMPEXP_MAPS* MapsOf(const SCALE_RCD* s) {
    return s ? s->maps : nullptr;
}

// Leaves the entry ready for reuse in place: bits 0 and 1 go, the other flag bits stay.
void FreeEntry(SCALE_IMPEXP_MAP* e) {
    SC_FREE_FIELD(e->name);
    SC_FREE_FIELD(e->texts);
    e->flags &= ~3u;
}

bool SameText(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}
} // namespace

SCALE_IMPEXP_MAPS* Scale_NewImpExpMaps(int count) {
    SCALE_IMPEXP_MAPS* m = nullptr;
    if (count < 0 || count > kScMapsMax || !ScUtil()->ShoAlloc(&m, BlockSize(count)))
        return nullptr;
    // FreeEntry releases whatever the two pointers of an entry hold, so they must start out null.
    std::memset(static_cast<void*>(m), 0, size_t(BlockSize(count)));
    m->mu.Initialize(ScUtil());
    m->count = static_cast<int16_t>(count);
    return m;
}

int Scale_ImpExpMapCount(const SCALE_IMPEXP_MAPS* maps) {
    return maps ? maps->count : 0;
}

// The result points into the block itself, so don't keep it across a Scale_SetImpExpMap, which may
// move the block.
SCALE_IMPEXP_MAP* Scale_GetImpExpMap(const SCALE_RCD* s, int n) {
    SCALE_IMPEXP_MAPS* m = MapsOf(s);
    if (!m || n < 1 || n > m->count || !(m->entry[n - 1].flags & kScMapDefined)) return nullptr;
    return &m->entry[n - 1];
}

// Start with *pos at 0. With entries 1 and 3 defined, the calls give 1, then 3, then return 0 and
// leave *pos at 3.
int Scale_NextImpExpMap(const SCALE_RCD* s, int* pos) {
    if (!pos) return 0;
    SCALE_IMPEXP_MAPS* m = MapsOf(s);
    for (int n = (*pos < 0 ? 0 : *pos) + 1; m && n <= m->count; ++n)
        if (m->entry[n - 1].flags & kScMapDefined) {
            *pos = n;
            return 1;
        }
    return 0;
}

// Gaps left by clearing are filled first; 0 means that all 15 entries are defined.
int Scale_NextFreeImpExpMap(const SCALE_RCD* s) {
    SCALE_IMPEXP_MAPS* m = MapsOf(s);
    if (!m) return 1;
    for (int n = 1; n <= m->count; ++n)
        if (!(m->entry[n - 1].flags & kScMapDefined)) return n;
    return m->count < kScMapsMax ? m->count + 1 : 0;
}

int Scale_SetImpExpMap(SCALE_RCD* s, int n, const char* name, const PACKEDSTR* texts) {
    if (ScErr_Pending()) return 0;
    if (!s) {
        ScErr_Report(kSrcSetMap, MVERR_NULL_OBJECT);
        return 0;
    }
    // String 0 is for the n/a box even on a scale without one, so the n/a position is taken out
    // here and one string added below: 7 positions with n/a leave 6 and need 7 strings.
    int positions = Scale_GetAnsPosCount(s) - (Scale_HasNa(s) ? 1 : 0);
    if (!name || !texts || PACKEDSTR::Count(texts) != positions + 1 || n < 0 || n > kScMapsMax) {
        ScErr_Report(kSrcSetMap, MVERR_RANGE);
        return 0;
    }
    SCALE_IMPEXP_MAPS* m = MapsOf(s);
    if (n == 0)
        n = Scale_NextFreeImpExpMap(s);
    else if (n > Scale_ImpExpMapCount(m))
        n = 0; // a given number must name an existing entry
    if (n == 0) {
        ScErr_Report(kSrcSetMap, MVERR_RANGE);
        return 0;
    }
    // Reached only when n came in as 0, so the block is created with one entry or grows by exactly
    // one.
    if (!m || n > m->count) {
        // Grows to hold entry n; new entries are not defined.
        int old = Scale_ImpExpMapCount(m);
        if (!m) {
            m = Scale_NewImpExpMaps(n);
        } else {
            SC_RESIZE_FIELD(m, BlockSize(n));
            if (m && !ScErr_Pending())
                std::memset(static_cast<void*>(&m->entry[old]), 0,
                            sizeof(SCALE_IMPEXP_MAP) * size_t(n - old));
        }
        if (!m || ScErr_Pending()) return 0;
        m->count = static_cast<int16_t>(n);
        s->maps = m;
    }
    SCALE_IMPEXP_MAP* e = &m->entry[n - 1];
    FreeEntry(e);
    char* nm = nullptr;
    ScUtil()->ShoStrCpy(&nm, name);
    PACKEDSTR* t = nullptr;
    ScUtil()->ShoCopy(&t, texts);
    e->name = nm;
    e->texts = t;
    // Both pointers are stored before this test so that FreeEntry also releases a copy that
    // succeeded alone. The entry's former mapping is already gone by then.
    if (ScErr_Pending()) {
        FreeEntry(e);
        return 0;
    }
    e->flags = (e->flags & ~2u) | kScMapDefined;
    return n;
}

void Scale_ClearImpExpMap(SCALE_RCD* s, int n) {
    if (ScErr_Pending()) return;
    SCALE_IMPEXP_MAPS* m = MapsOf(s);
    if (n < 1 || n > Scale_ImpExpMapCount(m)) {
        ScErr_Report(kSrcClearMap, MVERR_RANGE);
        return;
    }
    FreeEntry(&m->entry[n - 1]);
}

void Scale_FreeImpExpMaps(SCALE_IMPEXP_MAPS** maps) {
    if (!maps || !*maps) return;
    for (int i = 0; i < (*maps)->count; ++i)
        FreeEntry(&(*maps)->entry[i]);
    ScUtil()->ShoFree(maps);
}

// The old *out block is freed before the source is read, so the two must not be the same block.
void Scale_CopyImpExpMaps(const SCALE_IMPEXP_MAPS* src, SCALE_IMPEXP_MAPS** out) {
    if (ScErr_Pending() || !out) return;
    Scale_FreeImpExpMaps(out);
    if (!src || src->count <= 0) return;
    SCALE_IMPEXP_MAPS* m = Scale_NewImpExpMaps(src->count);
    if (!m) return;
    *out = m;
    // Undefined entries keep their place, so mapping numbers are the same in the copy. An error
    // midway leaves a partly filled block in *out, which the caller still has to free.
    for (int i = 0; i < src->count && !ScErr_Pending(); ++i) {
        const SCALE_IMPEXP_MAP& e = src->entry[i];
        m->entry[i].flags = e.flags;
        if (!(e.flags & kScMapDefined)) continue;
        char* nm = nullptr;
        if (e.name) ScUtil()->ShoStrCpy(&nm, e.name);
        PACKEDSTR* t = nullptr;
        if (e.texts) ScUtil()->ShoCopy(&t, e.texts);
        m->entry[i].name = nm;
        m->entry[i].texts = t;
    }
}

// Compares entry by entry at the same number and treats an undefined entry like one past the end:
// a block of 3 with only entry 1 defined equals a block of 1 with the same mapping.
int Scale_IsSameImpExpMaps(const SCALE_IMPEXP_MAPS* a, const SCALE_IMPEXP_MAPS* b) {
    int na = Scale_ImpExpMapCount(a), nb = Scale_ImpExpMapCount(b);
    for (int i = 0; i < (na > nb ? na : nb); ++i) {
        const SCALE_IMPEXP_MAP* x =
            i < na && (a->entry[i].flags & kScMapDefined) ? &a->entry[i] : nullptr;
        const SCALE_IMPEXP_MAP* y =
            i < nb && (b->entry[i].flags & kScMapDefined) ? &b->entry[i] : nullptr;
        if (!x && !y) continue;
        if (!x || !y || !SameText(x->name, y->name) || !PACKEDSTR::IsEqual(x->texts, y->texts))
            return 0;
    }
    return 1;
}
