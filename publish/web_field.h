// WEB_SETTINGS is a packed record: on a 64-bit build its pointer fields
// after the first few sit on 4-byte places. They are read and written
// through these copies, never bound or dereferenced in place.
#pragma once

#include <cstring>

template <class T> inline T Web_Load(const T* field) {
    T v;
    std::memcpy(&v, static_cast<const void*>(field), sizeof v);
    return v;
}

template <class T> inline void Web_Store(T* field, T v) {
    std::memcpy(static_cast<void*>(field), &v, sizeof v);
}
