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
