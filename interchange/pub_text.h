// What the questionnaire publishes (text and XML) share: the plain form of
// the program's formatted texts, a tile's automatic number, and the file
// they write: the whole text at once, under a temporary name in the target's
// folder that replaces the target only once it is written and flushed, so a
// failure leaves an existing file as it was and never a part of the new one.
#pragma once

#include <cstddef>
#include <string>

struct DOCUMENT;
struct TILE_REF;

// Formatted text as plain text of at most limit characters (codes dropped,
// control characters other than CR and LF as blanks, a lone CR as CR LF);
// null and the no-text marker read as empty.
std::string Pub_PlainText(const char* ptc, int limit);
// The automatic number text of a tile (row 0) or of grid row r - 1 (row r)
// in doc, at most limit characters; empty when it has none.
std::string Pub_AutoNumber(TILE_REF* ref, int row, const DOCUMENT* doc, int limit);

// The path must be an absolute native path of at most 260 characters
// (blanks around it are ignored). Result: 0 written, 1 an unusable name or
// a file the system refused to write.
int Pub_WriteTextFile(const char* path, const char* text, size_t n);
