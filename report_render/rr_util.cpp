/*
 * Shared helpers for building and checking rendered output: growing text blocks part by part,
 * testing a painter's inputs before it draws, and cleaning text for plain output.
 */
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
        // The reserve spares a reallocation for each part: a 2000-byte block needing 2100 grows to
        // 2100 + 400 = 2500.
        block = ReSizeBlk(u, block, need + (size <= 1500 ? 300 : size / 5));
    }
    if (!block) return nullptr;
    if (n > 1)
        std::memcpy(block + *pos, text, size_t(n));
    else
        block[*pos] = 0;
    *pos += int(n);
    return block;
}

} // namespace rrutil

#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"

namespace rrutil {

int CheckOutput(MORVELL_UTIL* u, uint16_t src, const void* target, const TXSTY_RCD* style,
                const TILE_REF* ref, const DOCUMENT* doc) {
    if (!target || !style || !doc) return Fail(u, src, 0xD001);
    if (!ref || !(ref->kindWord & TILE_REF_VALID)) return Fail(u, src, 0xD005);
    const int pending = Tile_GetUpdFlags(ref);
    // An error raised while reading the flags takes precedence over 0xF200.
    if (Pending(u)) return Leave(u, src);
    if (pending) return Fail(u, src, 0xF200);
    return 0;
}

const FIG_LAYOUT* Layout(MORVELL_UTIL* u, uint16_t src, const TILE_REF* ref) {
    const FIG_LAYOUT* l = ref && ref->rhead ? ref->rhead->layouts : nullptr;
    if (!l) Report(u, src, 0xD011);
    return l;
}

void PlainText(MORVELL_UTIL* u, const char* ptc, char* out) {
    out[0] = 0;
    if (!ptc || !*ptc) return;
    u->PtcToAnsi(out, ptc, 10000);
    // The cast matters: where char is signed, ANSI characters above 127 would be negative and be
    // blanked too.
    for (char* p = out; *p; ++p)
        if (static_cast<unsigned char>(*p) < 32) *p = ' ';
}

} // namespace rrutil
