// The scale list section of the project file and the stored scale records.
//
// SCALE_RCD image, 96 bytes (little-endian, pointer places 4 zero bytes):
//   0 utility, 4 type, 6 reserved, 8 name, 12 pattern, 16 flags, 20 number
//   format, 22 reserved, 24 minimum (f32), 28 maximum (f32), 32 earliest
//   (5), 37 latest (5), 42 date/time format (8), 50 rating minimum, 52 rating
//   maximum, 54 reserved, 56 end labels, 60 rank settings, 64 rank labels,
//   68 rank values, 72 rank legends, 76 box count, 78 reserved, 80 boxes,
//   84 answer size, 85 number, 86 reserved, 88 mappings, 92 n/a label.
// SC_BOXES image, 32 bytes: 0 utility, 4 flags, 8 labels, 12 cannot-answer
//   set, 16 values, 20 legends, 24 renumbering map, 28 map count, 29 Other
//   position before the edits, 30 reserved.
// List header, 16 bytes: 0 utility, 4 count, 6 fixed count, 8 records,
//   12 reserved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "questionnaire/scale_list.h"

class TILE_RCDIO;

constexpr size_t kScaleRcdSize = 96;
constexpr size_t kScBoxesSize = 32;
constexpr size_t kScaleListHdrSize = 16;

// Images: pointers are written as zeros and come back null; reading cuts
// the flag bits that a stored record does not keep.
void Scale_EncodeRcd(const SCALE_RCD& r, uint8_t* out);
void Scale_DecodeRcd(const uint8_t* in, size_t len, SCALE_RCD& r);
void Scale_EncodeBoxes(const SC_BOXES& b, uint8_t* out);
void Scale_DecodeBoxes(const uint8_t* in, SC_BOXES& b);
void Scale_EncodeListHeader(const SCALE_LIST& l, uint8_t* out);

// The renumbering map's position count and the Other box's position of
// boxes whose answers stand at the boxes' own positions: as a file holds
// them, as a new scale has them, and once a save wrote the answers anew.
void Scale_SetOwnPositions(SC_BOXES* boxes, int boxCount);

// Clears what a reader leaves clear: pointers, and the flag bits not kept.
void Scale_ClearRefs(SCALE_RCD* r);
void Scale_ClearBoxRefs(SC_BOXES* b);
// The images' layouts, as the layout listing keeps them.
std::string Scale_FileLayouts();

// Record groups and the whole section; file results (0, 3 format error, or
// the record file's own result).
int Scale_WriteRecord(const SCALE_RCD* r, TILE_RCDIO& io, uint32_t* checksum);
int Scale_ReadRecord(SCALE_RCD* r, TILE_RCDIO& io, uint32_t* checksum);
// Revision 2900 and older: a 60-byte record and the older sub-record group.
int Scale_ReadOldRecord(SCALE_RCD* r, TILE_RCDIO& io, uint32_t* checksum);
int Scale_ReadOldBoxes(SC_BOXES* b, TILE_RCDIO& io, uint32_t* checksum);
int Scale_WriteBoxes(const SC_BOXES* b, int boxCount, TILE_RCDIO& io, uint32_t* checksum);
int Scale_ReadBoxes(SC_BOXES* b, TILE_RCDIO& io, uint32_t* checksum);
void Scale_FixLegendBlock(SCALE_RCD* r);
// The mappings part of a record group: the block (empty when no entry is
// defined), then the name and the list of each defined entry.
int Scale_WriteImpExpMaps(const SCALE_IMPEXP_MAPS* maps, TILE_RCDIO& io, uint32_t* checksum);
int Scale_ReadImpExpMaps(SCALE_IMPEXP_MAPS** out, TILE_RCDIO& io, uint32_t* checksum);
int Scale_WriteList(const SCALE_LIST* list, TILE_RCDIO& io);
// A packed string list of the 2.0 layout, converted to the current one
// (null for an empty list); 0, 3 for a malformed list, or the file's result.
int RcdIo_ReadPkStr20(PACKEDSTR** out, TILE_RCDIO& io, uint32_t* checksum);
int Scale_ReadList(TILE_RCDIO& io, SCALE_LIST** out);
