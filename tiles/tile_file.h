// Tile lists in the project file.
//
// A document's section holds its page-graphics list, then its body list, each
// as one tile list section:
//   1 the list header as a sized record of 56 bytes (older files: 44 bytes up
//     to revision 2912, 52 bytes up to 3005)
//   2 one entry per tile, by list type: questionnaire tiles (kinds 2-5),
//     figure tiles (kinds 6-15), page graphics (kind 1)
//   3 the skip records, when the header's skip count is above 0
//   4 the section checksum (4 bytes) over every record and block before it.
// Records are stored in their 32-bit layout (tiles/tile_rcd.h codecs) as one
// block each, followed by the blocks their persistent pointer fields hold.
// The conversions of older revisions work on the stored bytes before the
// record is decoded.
//
// Results: 0, a file result code of the record file (1, 3, 5, 7), or 3 for
// data this code rejects (a length, kind, count or list type that does not
// fit, a checksum mismatch). Every operation returns at once while an error is
// pending and pushes its own failures on the error-status stack.
#pragma once

#include <cstdint>

#include "tiles/skip.h"
#include "tiles/tile_list.h"
#include "tiles/tile_rcd.h"

class TILE_RCDIO;
struct QST_STORE;

// Stored size of the list header.
constexpr int TILE_LIST_HDR_SIZE = 56;

// The 56-byte stored list header; pointer fields are 4 zero bytes and decode
// as null.
void Tile_EncodeListHdr(const TILE_LIST& l, uint8_t out[TILE_LIST_HDR_SIZE]);
void Tile_DecodeListHdr(const uint8_t in[TILE_LIST_HDR_SIZE], TILE_LIST& l);

int Tile_ReadList(TILE_RCDIO* io, TILE_LIST** var, int type, int doc, QST_STORE* store);
int Tile_ReadListBody(TILE_LIST* list, TILE_RCDIO* io, int type, int doc, QST_STORE* store);
// Writes the list as it is: the document's writer repairs a questionnaire's
// skips first.
int Tile_WriteList(TILE_LIST* list, TILE_RCDIO* io, int doc);

int Tile_ReadQstTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, QST_STORE* store,
                     uint32_t* cs);
int Tile_ReadPageGraphic(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, uint32_t* cs);
int Tile_ReadFigTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, uint32_t* cs);
int Tile_WriteQstTile(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs);
int Tile_WritePageGraphic(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs);
int Tile_WriteFigTile(TILE_LIST* list, TILE_RCDIO* io, const void* rcd, uint32_t* cs);

int Skip_ReadAll(TILE_LIST* list, TILE_RCDIO* io, uint32_t* cs);
int Skip_WriteAll(TILE_LIST* list, TILE_RCDIO* io, int doc, uint32_t* cs);

// A new 32-byte anchor: utility holder attached, line weight 20 twips, flag
// bit 9 set. 0xD002 without a variable.
void Tile_NewAnchor(TILE_ANCHOR** var);
void Tile_FreeAnchor(TILE_ANCHOR** var);

// Shared with the figure tile code: a block read into a fresh holder, a
// record written as a block in its stored form (its flag word's pending and
// view-size bits as a new tile has them), and the growth of a raw block with zero bytes.
int TFile_ReadBlock(TILE_RCDIO* io, void** out, uint32_t* cs);
int TFile_WriteRcd(TILE_RCDIO* io, const void* rcd, uint32_t* cs);
bool TFile_Grow(void** block, int32_t size);
// The entry checks of an entry or section operation: false (after pushing
// src) while an error is pending, 0xD003 without its objects (have false),
// 0xD005 without a record file.
bool TFile_Begin(uint16_t src, bool have, TILE_RCDIO* io);
// Decodes a raw stored record (freed here) into a new in-memory record; 3
// when its length is not the kind's stored size. marks, when given, gets the
// record's pointer marks (Tile_DecodeRcd).
int TFile_DecodeRaw(void** raw, void** rcd, uint32_t* marks = nullptr);
