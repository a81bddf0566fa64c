// Helpers shared by the writers of the 3.0 site (web30_*.cpp); not for
// callers outside them.
#pragma once

#include <cstdint>
#include <string>

#include "project/docaccess.h"
#include "project/projutil.h"
#include "webgen/web30.h"
#include "webgen/web_qint.h"

namespace web30 {

using webq::Fmt;
using webq::Ind;
using webq::Put;
using webq::UtilOf;

// The entry test of the page and tile writers: 0 when the writer may go on,
// else the error left on the stack (pending error chained under src; 0xD003
// no settings; 0xD011 a paged survey or no document being published).
int Enter(WEB_SETTINGS* w, uint16_t src);

// The page count and the page of tile t (0 outside the body) of the
// document being published.
int Pages(WEB_SETTINGS* w);
int PageOf(WEB_SETTINGS* w, int t);

// Bit q of a question set.
inline bool Has(const uint8_t* set, int q) {
    return set && q >= 0 && q < WEB30_QSET_SIZE * 8 && (set[q / 8] >> (q % 8)) & 1;
}
inline void Add(uint8_t* set, int q) {
    if (set && q >= 1 && q < WEB30_QSET_SIZE * 8) set[q / 8] |= uint8_t(1u << (q % 8));
}

// The password question of an active 3.0 password test (flag word bit 6
// and the question store's settings valid), else 0.
int PwdQst(const WEB_SETTINGS* w);

// A text encoded by _PML_AnsiToData (at most 1000 bytes).
std::string FormEncoded(const char* text);

// Writes a whole small file (created anew) at path; 0 or the file result.
int WriteSmallFile(const char* path, const std::string& text);

} // namespace web30
