// The Windows-1252 code page: every text of the model is in it. Conversion to
// Unicode happens only at the edges, through these functions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pbase {

// Unicode code point of a Windows-1252 byte. The five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
// as the system does.
char32_t Cp1252ToCodePoint(uint8_t b);
// The byte for a code point, or -1 when the code page has none.
int CodePointToCp1252(char32_t cp);

std::string Cp1252ToUtf8(std::string_view text);
std::u16string Cp1252ToUtf16(std::string_view text);
// Unmappable characters become defaultChar; invalid UTF-8 bytes too.
std::string Utf8ToCp1252(std::string_view utf8, char defaultChar = '?');
std::string Utf16ToCp1252(std::u16string_view utf16, char defaultChar = '?');

// Case rules of the system for the code page (CharUpperA / CharLowerA):
// ASCII letters, the accented Latin letters 0xC0-0xFE (not 0xD7, 0xF7, 0xDF),
// and the pairs 0x8A/0x9A, 0x8C/0x9C, 0x8E/0x9E, 0x9F/0xFF.
uint8_t Cp1252Upper(uint8_t c);
uint8_t Cp1252Lower(uint8_t c);
bool Cp1252IsAlpha(uint8_t c);
void Cp1252UpperInPlace(char* text);
void Cp1252LowerInPlace(char* text);

} // namespace pbase
