// Blocks of a record file that are kept in memory in their stored form (the
// utility library's sized blocks: a run of flag words, a count and its
// entries) and described by a view over their bytes. A view V is made over a
// block by V::Over(block, size) and has a description (Fields) as every
// stored record does; a block is read whole and then taken through its
// description in place, and written through it, so what a reader leaves of
// a block and what a writer stores are the same rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/fields.h"
#include "tiles/txsty.h"
#include "util/morvell_util.h"

// Takes a block just read through its view's description: the bits a reader
// does not keep are set as it leaves them. False when the block's bytes do
// not fit the description (a damaged block).
template <class V> bool RcdBlock_Take(MORVELL_UTIL* u, void* block) {
    if (!block) return true;
    const size_t size = size_t(u->ShoSize(block));
    V view = V::Over(block, size);
    return pbase::ReadFields(block, size, view);
}

// Writes a block through its view's description; a null block is the empty
// block. 1 when no memory could be had for the stored form.
template <class V>
int RcdBlock_Write(MORVELL_UTIL* u, TILE_RCDIO& io, const void* block, uint32_t* cs) {
    const size_t size = block ? size_t(u->ShoSize(block)) : 0;
    if (!size) return io.WriteBlock(block, cs);
    void* out = nullptr;
    if (!u->ShoAlloc(&out, int32_t(size)) || !out) return 1;
    V view = V::Over(const_cast<void*>(block), size);
    int rc = pbase::WriteFields(out, size, view) ? io.WriteBlock(out, cs) : 1;
    u->ShoFree(&out);
    return rc;
}

// A block that is a run of flag words (one a question, say), each word's bits
// following the rules given; bytes after the last whole word are kept as they
// stand.
template <class T, pbase::FlagRules Rules> struct RcdFlagWords {
    T* words = nullptr;
    size_t count = 0;
    uint8_t* rest = nullptr;
    size_t restBytes = 0;
    static RcdFlagWords Over(void* block, size_t size) {
        auto* b = static_cast<uint8_t*>(block);
        const size_t n = size / sizeof(T);
        return {static_cast<T*>(block), n, b + n * sizeof(T), size - n * sizeof(T)};
    }
};
template <class IO, class T, pbase::FlagRules Rules>
void Fields(IO& io, RcdFlagWords<T, Rules>& b) {
    io.RunFlags("flags", b.words, b.count, Rules);
    if (b.restBytes) io.Bytes("rest", b.rest, b.restBytes);
}
