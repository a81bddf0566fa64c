// The figure section of the project file.
//
// Revision 2901 and later: a sized record of 2 bytes (i16 count, 0 to
// 10000); per figure a sized record of 68 bytes (the FIGURE layout of
// figure.h; revisions 2901 to 2914: 76 bytes, of which 4 i16 type, bit 1 of
// the u16 at 16 crosstabbed, 18 i16 banner and the own item at 32 are read),
// the title block, the caption block, the compare groups (Fig_WriteGroups),
// the stub list (its block of exactly 8 + 32 x max(n, 2) bytes, length 0
// when none, then one label block per row) and the own banner
// (Banner_WriteOwn); then the checksum. Pointer words are written as 0.
//
// Revision 2900 and older: the count record; per figure an 89-byte (up to
// revision 2001) or 93-byte old record, title, caption, the old compare
// groups, the old stub list (byte 0 the row count, rows of 18 bytes from
// offset 2, each followed in the file by its label block), the old own
// banner and, after a 93-byte record, the tile's break lists; then the
// checksum. Old figures become figures and new figure tiles; old in-line
// graphics become kind-15 tiles and leave the list.
//
// Results are record-file results: 0, 1 system failure, 3 a damaged
// section, 5 short read, 7 short write, 13 no memory for a figure.
#pragma once

#include <cstdint>

#include "report/figure.h"
#include "tiles/tile_ref.h"

class TILE_RCDIO;

constexpr int kFigRcdSize = 68;
constexpr int kFigRcdSize40 = 76;
constexpr int kFigOldRcdSize = 93;
constexpr int kFigOldRcdSizeShort = 89;
constexpr int kFigOldItemSize = 18;
constexpr int kFigCaptionMax = 2000;

void Fig_EncodeRcd(const FIGURE& f, uint8_t out[kFigRcdSize]);
// The value fields of the stored record into f; its pointer fields are left
// as they were (the caller detaches them).
void Fig_DecodeRcd(const uint8_t in[kFigRcdSize], FIGURE& f);
// A record copied byte for byte left as a reader leaves it (the item's
// pointers null, the bits a reader does not keep clear).
void Fig_ClearRunTime(FIGURE& f);

int Fig_WriteList(const FIG_LIST* list, TILE_RCDIO& io);
int Fig_Write(const FIGURE* fig, TILE_RCDIO& io, uint32_t* cs);
// A null list writes a block of length 0.
int Fig_WriteItemList(const FIG_STUB_LIST* list, TILE_RCDIO& io, uint32_t* cs);

// The new tiles of the old figures of a section, one per old figure (kept
// or not), each owning its record; the caller frees them.
struct FIG_OLD_TILES {
    TILE_REF* refs = nullptr;
    int count = 0;
};
void Fig_FreeOldTiles(FIG_OLD_TILES* tiles);

// Into an empty holder (a list there is 0xD011, a null holder 0xD002). For
// revisions 2900 and older oldTiles receives the new tiles and marks the
// questionnaire marks (a heap block of 10000 bytes, one per kept figure;
// null when none); newer files pass nulls. The holder takes the list with
// what was read, also after a failure.
int Fig_ReadSection(TILE_RCDIO& io, FIG_LIST** holder, FIG_OLD_TILES* oldTiles, uint8_t** marks);
int Fig_ReadList(FIG_LIST* list, TILE_RCDIO& io, FIG_OLD_TILES* oldTiles, uint8_t** marks);
// One figure into an initialised working figure; a failure leaves parts
// for the caller to free.
int Fig_Read(FIGURE* fig, TILE_RCDIO& io, uint32_t* cs);
// A stub list into an empty holder. For old files a list of one row becomes
// own (which must then be given).
int Fig_ReadItemList(TILE_RCDIO& io, FIG_STUB_LIST** holder, FIG_ITEM* own, uint32_t* cs);

// Old figures.
int Fig_ReadOld(FIGURE* fig, TILE_RCDIO& io, TILE_REF* tile, int* kept, uint8_t** marks,
                uint32_t* cs);
int FigItem_FromOld(const uint8_t* old, FIG_ITEM* item, int revision);
// Gives figures that reported a questionnaire (marks, one byte per figure)
// a stub list of the questions of that document's body.
int Fig_UpgradeQstnrFigures(FIG_LIST* list, const uint8_t* marks);
