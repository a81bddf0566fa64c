/*
 * Each block is one zeroed allocation, a header with size and lock count followed by the bytes, so
 * the handle is the header's address and GMem_Lock hands out the address behind it.
 */
#include "util/gmem.h"

#include <cstdlib>
#include <new>

struct GMEM_BLOCK {
    size_t size;
    int locks;
    alignas(16) unsigned char bytes[1];
};

HGMEM GMem_Alloc(size_t n) {
    if (n > (size_t(1) << 40)) return nullptr;
    void* p = std::calloc(1, offsetof(GMEM_BLOCK, bytes) + (n ? n : 1));
    if (!p) return nullptr;
    GMEM_BLOCK* g = static_cast<GMEM_BLOCK*>(p);
    g->size = n;
    return g;
}

size_t GMem_Size(HGMEM h) {
    return h ? h->size : 0;
}

void* GMem_Lock(HGMEM h) {
    if (!h) return nullptr;
    ++h->locks;
    return h->bytes;
}

void GMem_Unlock(HGMEM h) {
    if (h && h->locks > 0) --h->locks;
}

void GMem_Free(HGMEM h) {
    std::free(h);
}
