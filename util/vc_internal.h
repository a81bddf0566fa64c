// Helpers shared by the library's sources: the pending-error discipline and
// access to holders that may sit at 4-byte aligned places inside heap blocks.
#pragma once

#include <cstring>

#include "util/morvell_util.h"

namespace vc {

// The error code on top of the stack, 0 when nothing is pending.
inline uint16_t Pending(const MORVELL_UTIL* u) {
    return u->m_nErrTop >= 0 ? u->m_ErrStack[u->m_nErrTop].wErr : 0;
}

// Step 1 of the discipline: false (after reporting src with the pending
// code) when the operation must not run.
inline bool Enter(MORVELL_UTIL* u, uint16_t src) {
    if (uint16_t e = Pending(u)) {
        u->_ErrStat_report(src, e);
        return false;
    }
    return true;
}

// Step 4: reports src once more when a callee left an error pending.
inline void Leave(MORVELL_UTIL* u, uint16_t src) {
    if (uint16_t e = Pending(u)) u->_ErrStat_report(src, e);
}

// The registered instance; the program ends when there is none.
inline MORVELL_UTIL* Util() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

// Holders are read and written bytewise: a holder inside a heap block is
// only 4-byte aligned.
template <class T> inline T* LoadPtr(T* const* holder) {
    T* p;
    std::memcpy(&p, holder, sizeof p);
    return p;
}
template <class T> inline void StorePtr(T** holder, T* p) {
    std::memcpy(holder, &p, sizeof p);
}

// A heap block's size without the pending-error test (sho_heap.cpp); 0 for
// null, after reporting a damaged or foreign block.
int32_t BlockSize(MORVELL_UTIL* u, const void* block);

// The length of the formatted-text code at p (p[0] is 0xFF), judged from
// its code byte; -1 for an invalid code or one that the text's terminator
// cuts. Reports nothing (ptc.cpp).
int PtcCodeSpan(const char* p);

} // namespace vc
