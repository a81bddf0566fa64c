// Texts stored as size-prefixed blocks (a 4-byte length, then the bytes).
//
// A text's heap block may be larger than its string: blocks are rounded up,
// and a string set shorter in place keeps its block. A text block in a file
// holds the string, its terminating zero and, up to the block's length, zero
// bytes. Files written before that rule held may carry whatever the block
// held after the terminator; those bytes are no part of the text.
#pragma once

#include <climits>
#include <cstdint>

class TILE_RCDIO;

// Whether a text block read from a file holds a string: a terminating zero
// inside the block, with at most max characters before it (null: an empty
// text). Whatever follows the first terminator is not looked at.
bool TextBlock_IsSound(const void* block, int max = INT_MAX);

// Writes a heap string (null: an empty block) as a block of its heap size,
// with every byte after the first terminator zero.
int TextBlock_Write(TILE_RCDIO& io, const void* text, uint32_t* checksum);
