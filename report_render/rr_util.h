// What the report rendering modules share beyond the report objects'
// helpers: the part lists of range cells and line items.
#pragma once

#include "report/rpt_util.h"

namespace rrutil {

using namespace rptutil;

// Appends one zero-terminated part (one zero byte for a null or empty
// text) at *pos of a heap block and advances *pos. A block too small grows
// to the need plus a reserve (300 bytes up to 1500, else a fifth of its
// size); the last part sizes the block to exactly *pos + the part. Returns
// the block (null after an allocation failure, which is on the stack).
char* AppendPart(MORVELL_UTIL* u, char* block, const char* text, int* pos, int last);

} // namespace rrutil

struct TILE_REF;
struct DOCUMENT;
struct TXSTY_RCD;
struct FIG_LAYOUT;

namespace rrutil {

// The checks every figure painter and writer makes after its own record's:
// the painter or output, the style and the document present (0xD001), a
// valid tile reference (0xD005), no pending updates (0xF200). 0 or the
// error reported under src.
int CheckOutput(MORVELL_UTIL* u, uint16_t src, const void* target, const TXSTY_RCD* style,
                const TILE_REF* ref, const DOCUMENT* doc);
// The figure tile's first layout record; null (0xD011 under src) without.
const FIG_LAYOUT* Layout(MORVELL_UTIL* u, uint16_t src, const TILE_REF* ref);
// A text as plain ANSI (at most 10000 characters) with every character
// below 32 made a blank; out holds 10001 bytes.
void PlainText(MORVELL_UTIL* u, const char* ptc, char* out);

} // namespace rrutil
