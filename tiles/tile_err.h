// Error-status discipline and block helpers shared by the tile engine's
// sources (not for callers outside tiles/).
//
// Every operation tests for a pending error on entry (TErr_Enter), reports its
// own failures (TErr_Report) and, on the way out, pushes its source once more
// when a callee left an error pending (TErr_Exit).
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

// The utility object of the tile engine: the registered instance.
inline MORVELL_UTIL* TUtil() {
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

inline bool TErr_Pending() {
    return TUtil()->ErrStat_HowMany() > 0;
}

inline uint16_t TErr_PendingCode() {
    return TUtil()->ErrStat_GetErr(0);
}

inline void TErr_Report(uint16_t src, uint16_t err) {
    TUtil()->_ErrStat_report(src, err);
}

// On entry: true (after pushing src with the pending code) when an error is
// pending, so the caller returns at once.
inline bool TErr_Enter(uint16_t src) {
    if (!TErr_Pending()) return false;
    TErr_Report(src, TErr_PendingCode());
    return true;
}

// On the way out, or after a callee: true (after pushing src with the pending
// code) when an error is pending.
inline bool TErr_Exit(uint16_t src) {
    return TErr_Enter(src);
}

// Frees the block held by a pointer value and gives the holder's new value
// (null). Pointer fields of the records sit in 4-byte packed structs, so they
// are passed by value, never by address.
template <class T> T* TSho_Free(T* p) {
    void* v = const_cast<void*>(static_cast<const void*>(p));
    TUtil()->ShoFree(&v);
    return static_cast<T*>(v);
}

// A zero-filled block of n bytes, or null (with the error on the stack).
template <class T = void> T* TSho_Alloc(int32_t n) {
    void* v = nullptr;
    TUtil()->ShoAlloc(&v, n);
    return static_cast<T*>(v);
}

// An exact copy of a block (null for a null source).
template <class T> T* TSho_Dup(const T* src) {
    if (!src) return nullptr;
    void* v = nullptr;
    TUtil()->ShoCopy(&v, src);
    return static_cast<T*>(v);
}

inline int32_t TSho_Size(const void* p) {
    return p ? TUtil()->ShoSize(p) : 0;
}

// Frees a pointer field; on a failure returns from the calling void function
// after pushing src.
#define TILE_FREE_FIELD(field, src)                                                                \
    do {                                                                                           \
        (field) = TSho_Free(field);                                                                \
        if (TErr_Exit(src)) return;                                                                \
    } while (0)
