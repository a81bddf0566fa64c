// Input patterns and answer filters of written, number and date-time scales.
#pragma once

#include "pmlformat/pml_defs.h"

constexpr int PML_PATT_MAX = 200; // pattern positions and formatted output

// Reads the element at *pos (0 or below starts over and clears both case
// flags) and advances past it. literal (201 bytes) gets a literal's text,
// placeholder a placeholder character; exactly one is non-empty. 1 when an
// element was produced, 0 at the end or for a malformed pattern.
BRINDLEX_API int EnumScPattern(const char* pattern, int* pos, char* literal, char* placeholder,
                               int* upper, int* lower, int* optional, int* tilde, int* malformed);
// Number of elements (placeholders only with the flag); -1 when malformed.
BRINDLEX_API int GetPatternChars(const char* pattern, int placeholdersOnly, int* allDigits);
// 0 when the answer fits (out, 201 bytes, holds it formatted), -1 for an empty
// answer, else the pattern position just past the failing element.
BRINDLEX_API int ApplyPattToAns(const char* pattern, const char* answer, char* out,
                                int insertLiterals);
// Filter kinds: 0 none, 1 e-mail address, 2 PIN of 4, 3 PIN of 5, 4 postal
// code. 0 when the answer passes (out, 200 bytes, holds it normalised), -1 for
// no out, else the 1-based answer position where checking stopped.
BRINDLEX_API int ApplyFilterToAns(int kind, const char* answer, char* out);
