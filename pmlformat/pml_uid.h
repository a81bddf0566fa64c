// Unique identifiers (13 characters, "cxxx-xxxx-xxx") and respondent PINs.
#pragma once

#include "pmlformat/pml_defs.h"

// The identifier alphabet: the ten digits and the sixteen lower-case letters
// left when a, e, i, o, u, b, l, q, s and z are taken out. A character's place
// in this order is its digit value; the order is part of the format.
extern BRINDLEX_API const char PML_UID_ALPHABET[27];
// The PIN set: digits, then the upper-case identifier letters alphabetically.
extern BRINDLEX_API const char PML_PIN_SET[27];

// Fills out (14 bytes) with a new identifier; a null out only starts the
// counter.
BRINDLEX_API void GetMorvellUID(char* out);
// 1 when the first 13 characters form a valid identifier.
BRINDLEX_API int TestMorvellUID(const char* text, int strict);
// The character as looked up (lower case; outside strict mode after reading
// look-alikes) when it is in the alphabet, else 0.
BRINDLEX_API char ChkCharBase26(char c, int strict);
// Exactly n base-26 digits of the whole part of number, most significant
// first, and a terminator; higher digits are dropped. Returns 0.
BRINDLEX_API int DblToBase26(double number, char* out, int n);
// Reads at most length base-26 digits; 1 on success, 0 for a character not in
// the alphabet or a null out.
BRINDLEX_API int Base26ToDbl(const char* text, int length, double* out);
// Kind 2: 4 characters, kind 3: 5 characters of the PIN set; kind -n (n 1 to
// 49): n digits. 1 when made, 0 otherwise. The characters come from the secure
// random source.
BRINDLEX_API int MakePIN(int kind, char* out);
