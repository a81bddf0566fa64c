#include "tiles/textblock.h"

#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "tiles/tile_err.h"
#include "tiles/txsty.h"

namespace {

// The place of the first terminator, or -1.
int32_t Terminator(const void* block, int32_t n) {
    const void* z = n > 0 ? std::memchr(block, 0, size_t(n)) : nullptr;
    return z ? int32_t(static_cast<const char*>(z) - static_cast<const char*>(block)) : -1;
}

bool TailIsZero(const uint8_t* p, int32_t from, int32_t n) {
    for (int32_t i = from; i < n; ++i)
        if (p[i]) return false;
    return true;
}

} // namespace

bool TextBlock_IsSound(const void* block, int max) {
    if (!block) return true;
    const int32_t z = Terminator(block, TUtil()->ShoSize(block));
    return z >= 0 && z <= max;
}

int TextBlock_Write(TILE_RCDIO& io, const void* text, uint32_t* checksum) {
    const int32_t n = text ? TUtil()->ShoSize(text) : 0;
    const int32_t z = Terminator(text, n);
    const auto* p = static_cast<const uint8_t*>(text);
    if (z < 0 || TailIsZero(p, z + 1, n)) return io.WriteBlock(text, checksum);
    // The bytes of a block as the file reader takes it back: the length, then
    // the string with a zero tail.
    std::vector<uint8_t> out(size_t(4 + n), 0);
    pbase::StoreI32(out.data(), n);
    std::memcpy(out.data() + 4, p, size_t(z));
    return io.WriteBytes(out.data(), int(out.size()), checksum);
}
