// The project modules' narrow use of the utility object: the error-status
// discipline and sized heap blocks. Kept in one place so that every module of
// project/ follows the same pending-error rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/vellcore.h"

namespace projutil {

// An error is pending while the stack holds any entry (a report never stores 0).
inline bool Pending(MORVELL_UTIL* u) {
    return u != nullptr && u->ErrStat_HowMany() > 0;
}

inline uint16_t TopErr(MORVELL_UTIL* u) {
    return uint16_t(u->ErrStat_GetErr(0));
}

inline void Report(MORVELL_UTIL* u, uint16_t src, uint16_t err) {
    if (u != nullptr) u->_ErrStat_report(src, err);
}

// Entry test of the discipline: with an error pending, chain the caller's source
// onto it and tell the caller to do nothing.
inline bool Refuse(MORVELL_UTIL* u, uint16_t src) {
    if (!Pending(u)) return false;
    u->_ErrStat_report(src, TopErr(u));
    return true;
}

// A failure found by the function itself: report it and give the code back.
inline int Fail(MORVELL_UTIL* u, uint16_t src, uint16_t err) {
    Report(u, src, err);
    return err;
}

// Exit test: when a callee left an error pending, chain the source once more.
inline int Leave(MORVELL_UTIL* u, uint16_t src) {
    if (!Pending(u)) return 0;
    uint16_t e = TopErr(u);
    u->_ErrStat_report(src, e);
    return e;
}

// Sized heap blocks. Records that live in heap blocks are packed to 4 bytes, so
// their pointer fields are never passed as holders: these take and give values,
// and the caller stores the result (p->text = FreeBlk(u, p->text)).
template <typename T> inline T* AllocBlk(MORVELL_UTIL* u, long n) {
    void* h = nullptr;
    u->ShoAlloc(&h, int32_t(n));
    return static_cast<T*>(h);
}
template <typename T> inline T* ReSizeBlk(MORVELL_UTIL* u, T* block, long n) {
    void* h = block;
    u->ShoReSize(&h, int32_t(n));
    return static_cast<T*>(h);
}
template <typename T> inline T* FreeBlk(MORVELL_UTIL* u, T* block) {
    void* h = block;
    u->ShoFree(&h);
    return static_cast<T*>(h);
}
inline long Size(MORVELL_UTIL* u, const void* block) {
    return block == nullptr ? 0 : long(u->ShoSize(block));
}
// A text in a fixed field of a stored record: its bytes (at most size - 1)
// and zeros to the end of the field. A text set shorter in place leaves the
// old text's bytes after its terminator; they are never stored.
inline void StoreText(uint8_t* field, const char* text, size_t size) {
    size_t n = 0;
    while (n + 1 < size && text[n])
        ++n;
    for (size_t i = 0; i < size; ++i)
        field[i] = i < n ? uint8_t(text[i]) : 0;
}

// A heap string holding a copy of the text (null for an empty text).
inline char* DupStr(MORVELL_UTIL* u, const char* text) {
    char* h = nullptr;
    u->ShoStrCpy(&h, text);
    return h;
}

} // namespace projutil
