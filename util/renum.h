// Renumbering of 1-based item references and of per-item bit arrays for an
// item change (a, b): insertion (0, b), deletion (a, 0), move (a, b).
// Bit k (1-based) of a bit array is bit (k - 1) % 8 of byte (k - 1) / 8.
#pragma once

#include "util/vellcore_export.h"

VELLCORE_API void RenumberAnItem(short* ref, int a, int b, int* changed);
// n is the item count after the change; the array is a sized heap block.
VELLCORE_API void RenumberAnItemBA(unsigned char** holder, int n, int a, int b, int* changed);
VELLCORE_API int BitsAreEqual(const unsigned char* x, const unsigned char* y, int n);
VELLCORE_API int AreAllBits(const unsigned char* bits, int n, int value);
VELLCORE_API int CountBits(const unsigned char* bits, int n, int value);
