// Error-status and block helpers of the question store's sources (module
// 0x03); not for callers outside the question store.
#pragma once

#include <cstdint>

#include "questionnaire/sc_err.h"

inline uint16_t QSrc(int fn) {
    return static_cast<uint16_t>(0x0300 + fn);
}

// On entry, and after callees: true (after pushing src with the pending
// code) when an error is pending, so the caller returns at once.
inline bool QErr_Enter(uint16_t src) {
    if (!ScErr_Pending()) return false;
    ScErr_Report(src, ScUtil()->ErrStat_GetErr(0));
    return true;
}
inline bool QErr_Exit(uint16_t src) {
    return QErr_Enter(src);
}
inline void QErr_Report(uint16_t src, uint16_t err) {
    ScErr_Report(src, err);
}

// Record fields sit in 4-byte packed structs, so their holders are never
// taken by address: blocks go in and out by value.
template <class T> T* QSho_Free(T* p) {
    void* v = const_cast<void*>(static_cast<const void*>(p));
    if (v) ScUtil()->ShoFree(&v);
    return nullptr;
}
template <class T> T* QSho_Copy(const T* p) {
    void* v = nullptr;
    if (p) ScUtil()->ShoCopy(&v, p);
    return static_cast<T*>(v);
}
template <class T> T* QSho_Alloc(int32_t n) {
    void* v = nullptr;
    ScUtil()->ShoAlloc(&v, n);
    return static_cast<T*>(v);
}
template <class T> T* QSho_ReSize(T* p, int32_t n) {
    void* v = p;
    ScUtil()->ShoReSize(&v, n);
    return static_cast<T*>(v);
}
