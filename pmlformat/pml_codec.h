// Text encodings of the tagged format: formatted text inside tags, header
// texts, field codes and the %XX values of data records.
#pragma once

#include "pmlformat/pml_defs.h"

// Writes the text of a field code ("FDT", "F0012", "F0012O", "F0012M003");
// with wrap it is "&" ... "=". out needs 16 bytes.
BRINDLEX_API int16_t PML_EncodeField(const PML_FIELDCODE* fc, char* out, int wrap);
// Decodes the code at text (just after its "&"); the code ends at "=" or at
// the end of the text. 0, or -2 with the code zeroed.
BRINDLEX_API int16_t PML_DecodeField(const char* text, PML_FIELDCODE* fc, int* length);
// The same over at most avail bytes of text that need not be terminated.
BRINDLEX_API int16_t PML_DecodeFieldN(const char* text, int avail, PML_FIELDCODE* fc, int* length);

// Encodes a record value into out (size bytes with the terminator); -2 when it
// was cut (what fits stays) or size is not above 0.
BRINDLEX_API int16_t _PML_AnsiToData(const char* text, char* out, int size);
// Decodes a value of at most avail bytes into buf (count characters and a
// terminator); -2 when cut. used gets the bytes of the file taken.
BRINDLEX_API int16_t _PML_DataToAnsi(const char* enc, int avail, char* buf, int count, int* used);

// Writes a header text in its quoted form into out (size bytes); a null out
// only counts. 0, or -2 when it had to be cut (or holds over 200 bytes).
BRINDLEX_API int16_t _PML_AnsiToTag(const char* text, char* out, int size, int* count);
// Decodes a header text (quotes already removed) into buf; -4 when cut.
BRINDLEX_API int16_t _PML_TagToAnsi(const char* text, char* buf, int size, int* count);

// Builds the quoted written form of formatted text: attribute form drops line
// breaks, body form writes them as "%0D%0A" and CR LF. -2 when the written
// form would pass cap bytes.
int16_t PmlPtcToPml(const char* text, bool attrForm, char* out, size_t cap, size_t* len);
// Decodes formatted text from n bytes at p. With quoted, blanks are skipped to
// the opening quote (which must come) and the text ends at the closing quote.
// used gets the bytes taken. 0, -2 (bad encoding, does not fit), -3 (a tag
// inside was dropped).
int16_t PmlDecodePtc(const uint8_t* p, size_t n, bool quoted, char* buf, size_t size,
                     bool keepStyles, bool dropLineBreaks, size_t* used);

// The library's one text buffer (10,004 bytes).
char* PmlSharedBuffer();
