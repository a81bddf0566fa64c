#include "report_render/rr_util.h"

#include <cstring>

namespace rrutil {

char* AppendPart(MORVELL_UTIL* u, char* block, const char* text, int* pos, int last) {
    const long n = text && *text ? long(std::strlen(text)) + 1 : 1;
    const long size = Size(u, block);
    const long need = *pos + n;
    if (last) {
        if (size != need) block = ReSizeBlk(u, block, need);
    } else if (size < need) {
        block = ReSizeBlk(u, block, need + (size <= 1500 ? 300 : size / 5));
    }
    if (!block) return nullptr;
    if (n > 1) std::memcpy(block + *pos, text, size_t(n));
    else block[*pos] = 0;
    *pos += int(n);
    return block;
}

} // namespace rrutil
