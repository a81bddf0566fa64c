// The private clipboard blocks: the block record through which a block is
// made, handed to a data source, obtained from a data object and released;
// the 28-byte header that opens both private blocks; the tagged item that
// opens every object record of a stream.
//
// Formats: "Zentriq 5.0A Full" (the header, the language block, then the
// copied objects) and "Zentriq 5.0A Local" (the header and, for dragged
// object-tree items, one i16 item number per item), registered at start-up
// (APP_START). Text (1) and packed DIB (8) go beside them.
//
// Header (little-endian, unaligned):
//   0 u32 instance handle (low 32 bits) of the program that made the block
//   4 u32, 8 u32  low and high halves of the project's last-saved file time
//  12 u32 object kind (OBJ_KIND) of the copied objects
//  16 i16 object count   18 i16 document number (-4 for object-tree items)
//  20 i16 kind of the one copied tile (0 otherwise)
//  22 i16 question tiles  24 i16 grid tiles  26 i16 report figure tiles
// Tagged item: u32 tag, i16 value, then the tag's fixed number of bytes.
//
// Readers never pass the end of the data they are given: a block obtained
// from a data object is bounded by its real size, whatever it claims.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"

namespace pui {
class ClipData;
}
struct LANG_TABLE;

constexpr int kClipHeaderSize = 28;
constexpr uint32_t kClipFmtText = 1;
constexpr uint32_t kClipFmtDib = 8;
// Blocks obtained from a data object are refused above this size.
constexpr int32_t kClipMaxBlock = 256 * 1024 * 1024;
// The document number of object-tree items.
constexpr int16_t kClipTreeDoc = -4;

struct CLIP_HEADER {
    uint32_t instance;
    uint32_t savedLow;
    uint32_t savedHigh;
    uint32_t kind;
    int16_t count;
    int16_t doc;
    int16_t tileKind;
    int16_t qstTiles;
    int16_t gridTiles;
    int16_t figTiles;
};

void Clip_EncodeHeader(const CLIP_HEADER& h, uint8_t* out);
void Clip_DecodeHeader(const uint8_t* in, CLIP_HEADER& h);

#pragma pack(push, 4)
// One block being built or read. All zero but the utility holder is empty.
struct CLIP_BLOCK {
    P_MORVELL_UTIL util;
    uint16_t format;
    int32_t size;
    void* handle; // the memory, owned by the record until handed over or released
    uint8_t* data;
};
#pragma pack(pop)

// The registered private formats (0 before start-up) and whether a format
// is one of them.
uint32_t Clip_FullFormat();
uint32_t Clip_LocalFormat();
bool Clip_IsPrivate(uint32_t format);

// ---- Block record ----
void Clip_InitBlock(CLIP_BLOCK* b);
// A zero-filled block of n bytes; null (record cleared) on a failure.
uint8_t* Clip_AllocBlock(CLIP_BLOCK* b, uint32_t format, int32_t n);
// Hands the block to the data source under its format (render id 0 only:
// the data is cached) and clears the record.
void Clip_PutBlockToSource(CLIP_BLOCK* b, pui::ClipData* source, int renderId);
// The data object's block of that format, copied into the record; null when
// the object does not offer it or it is larger than kClipMaxBlock.
const uint8_t* Clip_GetBlockFromObject(CLIP_BLOCK* b, uint32_t format, const pui::ClipData* object);
void Clip_ReleaseBlock(CLIP_BLOCK* b);

// ---- Header ----
// The header of the local block when offered, else of the full one: 1, or
// 0 (header zeroed) when neither is there or it is shorter than a header.
int Clip_PeekHeader(CLIP_HEADER* h, uint32_t format, const pui::ClipData* object);
// Made by this program instance on the project as last saved.
bool Clip_IsOwnHeader(const CLIP_HEADER* h);
// Zeroes the header, stamps it when asked (instance and saved time) and
// sets kind, count, document and single tile kind.
void Clip_InitHeader(CLIP_HEADER* h, uint32_t kind, int stamp, int count, int doc, int tileKind);
int Clip_HeaderSize(const CLIP_HEADER* h, uint32_t format);
void Clip_WriteHeader(const CLIP_HEADER* h, uint32_t format, uint8_t** cursor);
// 1 and the cursor past the header, 0 (cursor unchanged) when fewer than 28
// bytes are left.
int Clip_ReadHeader(CLIP_HEADER* h, uint32_t format, const uint8_t** cursor, const uint8_t* end);
// Whether a header read from outside can open a block of the given size:
// a known object kind, a count that the remaining bytes can hold, tile
// counts that fit within it.
bool Clip_IsHeaderSound(const CLIP_HEADER* h, int64_t bytesAfter);

// ---- Tagged items ----
void Clip_WriteTagged(uint8_t** cursor, uint32_t tag, int16_t value, int n, const void* data);
// True with the value and the n data bytes when the item at the cursor has
// the expected tag and ends before end; false and the cursor unchanged
// otherwise.
bool Clip_ReadTagged(const uint8_t** cursor, const uint8_t* end, uint32_t tag, int16_t* value,
                     int n, void* data);
// Whether the item at p (before end) has the tag, its data aside: an item of
// another kind is no error of the reader that expects this one.
bool Clip_HasTag(const uint8_t* p, const uint8_t* end, uint32_t tag);

// ---- Full block ----
// Opens a full block read from outside: its header and language block
// (which sets the table's paste map). 1 with the cursor at the first object,
// or -2 when the block is short, its header unsound or its language block
// malformed; nothing changes then.
int Clip_OpenFullBlock(const CLIP_BLOCK* b, CLIP_HEADER* h, LANG_TABLE* langs,
                       const uint8_t** cursor, const uint8_t** end);
