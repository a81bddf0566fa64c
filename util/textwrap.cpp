// Text wrap records and the wrap array (module 0x24).
#include "util/textwrap.h"

#include <algorithm>
#include <cstring>

#include "util/vc_internal.h"

namespace {

// Keeps text wraps back to back in one heap block behind a table of offsets. CreateTWA makes the
// cleared block, AddWrap copies a wrap to the end of the data and calls ReSize when the slots are
// used up, and TrimTWA uses ReSize to give back the excess. A resize may move the block, so the
// functions take the array through its holder and read the pointer again afterwards. Since the
// table lies in front of the data, a new slot count shifts both the data and the stored offsets.
enum : uint16_t {
    kSrcCreate = 0x2401,
    kSrcCreateTWA = 0x2402,
    kSrcAddWrap = 0x2403,
    kSrcTrimTWA = 0x2404,
    kSrcReSize = 0x2405,
};

uint8_t* Bytes(TEXTWRAPARRAY* a) {
    return reinterpret_cast<uint8_t*>(a);
}

int32_t WrapSize(const TEXTWRAP* w) {
    return TEXTWRAP::SizeFor(w->count);
}

// Where the next wrap goes: after the last stored wrap, or the data area's start.
int32_t EndOfData(const TEXTWRAPARRAY* a) {
    // Worked out from the last wrap itself, not from the table entry after it, which a full table
    // does not have.
    if (a->nCount <= 0) return TEXTWRAPARRAY::DataStart(a->nSlots);
    int32_t off = a->Offsets()[a->nCount - 1];
    const auto* w = reinterpret_cast<const TEXTWRAP*>(reinterpret_cast<const uint8_t*>(a) + off);
    return off + WrapSize(w);
}

// The array's own utility object; an array without one ends the program.
MORVELL_UTIL* ArrayUtil(const TEXTWRAPARRAY* a) {
    MORVELL_UTIL* u = a->utilHolder.m_pUtil;
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

} // namespace

void TEXTWRAP::Create(const TEXTWRAP* wrap, MORVELL_UTIL* util, TEXTWRAP** pp) {
    // Without a util the shared one still serves to report the error.
    MORVELL_UTIL* u = util ? util : vc::Util();
    if (!vc::Enter(u, kSrcCreate)) return;
    if (!util) {
        u->_ErrStat_report(kSrcCreate, MVERR_NULL_OBJECT);
        return;
    }
    if (!pp) {
        u->_ErrStat_report(kSrcCreate, MVERR_NULL_HOLDER);
        return;
    }
    bool lines = wrap && wrap->count > 0;
    int32_t size = lines ? WrapSize(wrap) : TEXTWRAP::SizeFor(0);
    if (*pp == wrap && lines) return; // already its own copy
    u->ShoReSize(pp, size);
    if (*pp && vc::Pending(u) == 0) {
        if (lines) {
            std::memcpy(*pp, wrap, size_t(size));
        } else {
            (*pp)->utilHolder.Initialize(util);
            (*pp)->count = 0;
        }
    }
    vc::Leave(u, kSrcCreate);
}

TEXTWRAP* TEXTWRAPARRAY::GetWrapPtr(const TEXTWRAPARRAY* a, int index) {
    if (!a || index < 0 || index >= a->nCount) return nullptr;
    int32_t off = a->Offsets()[index];
    // Offset 0 is the array's own header, so it cannot locate a wrap.
    if (off == 0) return nullptr;
    return reinterpret_cast<TEXTWRAP*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(a)) +
                                       off);
}

int CreateTWA(TEXTWRAPARRAY** pp, int slots) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcCreateTWA)) return 1;
    if (!pp) {
        u->_ErrStat_report(kSrcCreateTWA, MVERR_NULL_HOLDER);
        return 1;
    }
    if (slots < 0 || slots > kTwaMaxSlots) {
        u->_ErrStat_report(kSrcCreateTWA, MVERR_RANGE);
        return 1;
    }
    if (slots == 0) {
        u->ShoFree(pp);
        return 1;
    }
    // Reserves 8 data bytes a slot to begin with; AddWrap enlarges the block when the wraps need
    // more.
    int32_t size = TEXTWRAPARRAY::DataStart(slots) + 8 * slots;
    u->ShoReSize(pp, size);
    if (*pp && vc::Pending(u) == 0) {
        // A resized block may hold earlier wraps, which this drops. The first entry is then set to
        // the start of the data, which is also its end while the array is empty.
        std::memset(*pp, 0, size_t(size));
        (*pp)->utilHolder.Initialize(u);
        (*pp)->nCount = 0;
        (*pp)->nSlots = slots;
        (*pp)->Offsets()[0] = TEXTWRAPARRAY::DataStart(slots);
    }
    vc::Leave(u, kSrcCreateTWA);
    return 1;
}

int AddWrap(TEXTWRAPARRAY** pp, const TEXTWRAP* wrap) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcAddWrap)) return 1;
    if (!pp) {
        u->_ErrStat_report(kSrcAddWrap, MVERR_NULL_HOLDER);
        return 1;
    }
    if (!*pp) {
        u->_ErrStat_report(kSrcAddWrap, MVERR_NULL_ARG);
        return 1;
    }
    if (!wrap || wrap->count < 0 || (*pp)->nCount > (*pp)->nSlots) {
        u->_ErrStat_report(kSrcAddWrap, MVERR_RANGE);
        return 1;
    }
    int32_t size = WrapSize(wrap);
    if ((*pp)->nCount == (*pp)->nSlots) {
        // The spare covers this wrap and 100 bytes more, so a small wrap added next may fit
        // without another resize.
        if (!ReSize(pp, (*pp)->nSlots + 10, size + 100)) return 0;
        if (vc::Pending(u)) {
            vc::Leave(u, kSrcAddWrap);
            return 1;
        }
    } else {
        int32_t need = EndOfData(*pp) + size;
        if (u->ShoSize(*pp) < need) {
            if (need > kTwaMaxBytes) return 0;
            u->ShoReSize(pp, need + 100);
            if (!*pp || vc::Pending(u)) {
                vc::Leave(u, kSrcAddWrap);
                return 1;
            }
        }
    }
    // Pointer and end are taken anew, since the block may have moved and ReSize shifts the data.
    // wrap must not point into this array, as it is read after that move.
    TEXTWRAPARRAY* a = *pp;
    int32_t end = EndOfData(a);
    std::memcpy(Bytes(a) + end, wrap, size_t(size));
    a->Offsets()[a->nCount] = end;
    ++a->nCount;
    if (a->nCount < a->nSlots) a->Offsets()[a->nCount] = end + size;
    return 1;
}

void TrimTWA(TEXTWRAPARRAY** pp) {
    if (!pp || !*pp) {
        MORVELL_UTIL* u = vc::Util();
        if (vc::Enter(u, kSrcTrimTWA))
            u->_ErrStat_report(kSrcTrimTWA, pp ? MVERR_NULL_ARG : MVERR_NULL_HOLDER);
        return;
    }
    // Fetched before ReSize, which frees the block when it holds no wraps; u is still needed for
    // Leave.
    MORVELL_UTIL* u = ArrayUtil(*pp);
    if (!vc::Enter(u, kSrcTrimTWA)) return;
    ReSize(pp, (*pp)->nCount, 0);
    vc::Leave(u, kSrcTrimTWA);
}

int ReSize(TEXTWRAPARRAY** pp, int n, int spare) {
    if (!pp || !*pp) {
        MORVELL_UTIL* u = vc::Util();
        if (!vc::Enter(u, kSrcReSize)) return 1;
        if (!pp)
            u->_ErrStat_report(kSrcReSize, MVERR_NULL_HOLDER);
        else if (n > 0 || spare > 0)
            u->_ErrStat_report(kSrcReSize, MVERR_NULL_ARG);
        return 1;
    }
    MORVELL_UTIL* u = ArrayUtil(*pp);
    if (!vc::Enter(u, kSrcReSize)) return 1;
    // Too many slots gives 0 without a report, which AddWrap passes on to its caller.
    if (n > kTwaMaxSlots) return 0;
    if (n < 0 || spare < 0) {
        u->_ErrStat_report(kSrcReSize, MVERR_RANGE);
        return 0;
    }
    if (n == 0 && spare == 0) {
        u->ShoFree(pp);
        return 1;
    }
    TEXTWRAPARRAY* a = *pp;
    int32_t slots = a->nSlots;
    int32_t end = EndOfData(a);
    int32_t oldStart = TEXTWRAPARRAY::DataStart(slots);
    // Going from 10 slots to 4 gives 4 * -6 = -24, so the data moves 24 bytes towards the front.
    int32_t shift = 4 * (n - slots);
    if (shift < 0) {
        a->nSlots = n;
        a->nCount = std::min(a->nCount, n);
        // Shrinking moves the data before the resize, which could otherwise cut off its tail;
        // growing resizes first to have the room.
        std::memmove(Bytes(a) + oldStart + shift, Bytes(a) + oldStart, size_t(end - oldStart));
        // The entry that marks the end of the data shifts too, if a slot is left for it.
        int fix = std::min(a->nCount + 1, n);
        for (int i = 0; i < fix; ++i)
            a->Offsets()[i] += shift;
        u->ShoReSize(pp, end + shift);
    } else if (shift == 0) {
        u->ShoReSize(pp, end);
    } else {
        // Summed in 64 bits so that a large spare cannot overflow before the limit is tested.
        int64_t size = int64_t(end) + shift + spare;
        if (size > kTwaMaxBytes) return 0;
        u->ShoReSize(pp, int32_t(size));
        if (!*pp || vc::Pending(u)) {
            vc::Leave(u, kSrcReSize);
            return 1;
        }
        a = *pp;
        std::memmove(Bytes(a) + oldStart + shift, Bytes(a) + oldStart, size_t(end - oldStart));
        a->nSlots = n;
        for (int i = 0; i < a->nCount; ++i)
            a->Offsets()[i] += shift;
        a->Offsets()[a->nCount] = end + shift;
        // The added entries cover bytes that held wrap data, so they are cleared.
        for (int i = a->nCount + 1; i < n; ++i)
            a->Offsets()[i] = 0;
    }
    vc::Leave(u, kSrcReSize);
    return 1;
}
