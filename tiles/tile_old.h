// Tile lists of project files of revision 2900 and older, which the
// conversion of those files reads through the document reader.
//
// Section: a sized record of exactly 8 bytes (0 i16 tile count, 2 i16 list
// type: 1 questionnaire body, 2 report body, 3 page graphics), one entry per
// tile, and the section checksum started at 0 at the header. An entry is by
// list type: 1 a 55-byte record and three blocks (the box order list and the
// two box bit sets), 2 a 32-byte record, 3 a 35-byte record and one block
// (the anchor). Blocks use the old 16-bit length form. Every entry becomes a
// tile of the current layout marked for a new layout (update flags 4).
//
// Results are file results: 0, 1 a failure on the error stack, 3 a damaged
// entry (wrong length or list type, a question whose scale kind has no tile,
// a report entry naming no prepared tile, a page graphic naming no graphic
// of the temporary list, a checksum mismatch), 5 a short read.
#pragma once

#include <cstdint>

#include "tiles/tile_list.h"

class TILE_RCDIO;
struct DOCUMENT;
struct QST_STORE;
struct FIG_OLD_TILES;
struct GFX20_LIST;

enum : int {
    TILE_OLD_QST_RCD_SIZE = 55,
    TILE_OLD_FIG_RCD_SIZE = 32,
    TILE_OLD_PAGE_RCD_SIZE = 35,
    TILE_OLD_LIST_HDR_SIZE = 8,
};

// Reads one early section into list, whose own type must be type (else
// 0xD011); the list must hold no tiles. rptTiles serves type 2, graphics
// type 3 (either may be null: an entry that needs one is then damaged).
int Tile_ReadOldList(TILE_LIST* list, TILE_RCDIO* io, int type, DOCUMENT* doc, QST_STORE* store,
                     FIG_OLD_TILES* rptTiles, GFX20_LIST* graphics);
// Passes over one early section of the type, checking its header, the
// length of every entry record and the checksum.
int Tile_SkipOldList(TILE_RCDIO* io, int type);

int Tile_ReadOldQstTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, DOCUMENT* doc,
                        QST_STORE* store, uint32_t* cs);
int Tile_ReadOldFigTile(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, FIG_OLD_TILES* rptTiles,
                        uint32_t* cs);
int Tile_ReadOldPageGraphic(TILE_LIST* list, TILE_RCDIO* io, TILE_SLOT* slot, DOCUMENT* doc,
                            GFX20_LIST* graphics, uint32_t* cs);
