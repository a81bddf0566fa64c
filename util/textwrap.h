// Text wrap records: the lines of one wrapped formatted text (TEXTWRAP, filled
// by the painter's text wrap) and a growable set of wraps in one sized heap
// block (TEXTWRAPARRAY).
//
// These records live only in memory; they are laid out for sized heap blocks
// (4-byte alignment) with the utility holder first:
//   LINEWRAP       8 bytes: the bits word, width (twips, rounded up), 2 spare
//   TEXTWRAP       holder, line count (int32), then that many LINEWRAPs;
//                  a block of TEXTWRAP::SizeFor(lines) bytes
//   TEXTWRAPARRAY  holder, count of stored wraps, number of slots (0 to 65534),
//                  then one int32 offset per slot (from the block's start):
//                  entry i < count locates wrap i, entry count (when below the
//                  slots) the end of the stored data, later entries 0; the
//                  data area starts after the offset table and holds the
//                  stored wraps back to back, then spare bytes. At most
//                  10,000,000 bytes in all.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

#pragma pack(push, 4)

// One wrapped line: bits 0-11 the bytes of the formatted text it takes
// (characters, codes and trailing bytes; the next line starts that much
// further on); 12-21 the spaces in front of its words, which justified output
// stretches; 22-31 its trailing bytes after the last word (spaces, codes and
// the CR or CR LF of a line break). Then its width in twips, rounded up.
struct LINEWRAP {
    uint32_t bits;
    uint16_t width;
    uint16_t spare;
};
inline int LineBytes(const LINEWRAP& l) {
    return int(l.bits & 0xFFF);
}
inline int LineBlanks(const LINEWRAP& l) {
    return int((l.bits >> 12) & 0x3FF);
}
inline int LineTrailing(const LINEWRAP& l) {
    return int(l.bits >> 22);
}

// The lines of one wrapped text, in a sized heap block of
// kTextWrapHeader + 8 bytes a line.
struct VELLCORE_API TEXTWRAP {
    P_MORVELL_UTIL utilHolder;
    int32_t count;
    LINEWRAP lines[1];

    static int32_t SizeFor(int32_t lines);

    // Makes a copy of this wrap in the caller's block *pp (allocated or resized
    // to the wrap's size): a byte copy when it has lines, else a header with
    // util and 0 lines.
    void Create(MORVELL_UTIL* util, TEXTWRAP** pp) const { Create(this, util, pp); }
    // The same for a wrap that may be null (no wrap: a header with 0 lines).
    static void Create(const TEXTWRAP* wrap, MORVELL_UTIL* util, TEXTWRAP** pp);
};
constexpr int kTextWrapHeader = int(sizeof(P_MORVELL_UTIL) + 4);

inline int32_t TEXTWRAP::SizeFor(int32_t lines) {
    return kTextWrapHeader + int32_t(sizeof(LINEWRAP)) * lines;
}

struct VELLCORE_API TEXTWRAPARRAY {
    P_MORVELL_UTIL utilHolder;
    int32_t nCount;
    int32_t nSlots;
    // The offset table and the data area follow.

    int32_t* Offsets() { return reinterpret_cast<int32_t*>(this + 1); }
    const int32_t* Offsets() const { return reinterpret_cast<const int32_t*>(this + 1); }
    static int32_t DataStart(int32_t slots) { return int32_t(sizeof(TEXTWRAPARRAY)) + 4 * slots; }

    // The stored wrap with the 0-based index; null for an index out of range
    // or a zero offset. Valid until the next change of the array. No error test.
    TEXTWRAP* GetWrapPtr(int index) const { return GetWrapPtr(this, index); }
    // The same for an array that may be null.
    static TEXTWRAP* GetWrapPtr(const TEXTWRAPARRAY* array, int index);
};

#pragma pack(pop)

enum : int32_t {
    kTwaMaxSlots = 65534,
    kTwaMaxBytes = 10000000,
};

// With 0 slots frees the array and clears the pointer; with 1 to 65534 makes
// (or resizes) the block to header + 12 bytes a slot, cleared, with no wraps.
// Returns 1; failures go to the error-status stack.
VELLCORE_API int CreateTWA(TEXTWRAPARRAY** pp, int slots);
// Appends a copy of the wrap: 1 on success (also after a reported argument
// error), 0 when the block cannot grow within its limit.
VELLCORE_API int AddWrap(TEXTWRAPARRAY** pp, const TEXTWRAP* wrap);
// Shrinks the array to the wraps it holds; an array of no wraps is freed.
VELLCORE_API void TrimTWA(TEXTWRAPARRAY** pp);
// Changes the number of slots, moving the data area; spare bytes are kept
// only when the slots grow. 1, or 0 when the slots or the size are too large.
VELLCORE_API int ReSize(TEXTWRAPARRAY** pp, int slots, int spare);
