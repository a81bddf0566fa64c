// Fitting a question tile or a grid column to its scale: which entry layouts
// and label styles a scale, a tile kind and a document allow, the defaults
// of an answer area, bringing the entry settings into line after a scale was
// set or changed (a question tile switches between kinds 4 and 5 when the
// record it needs changes), and the space kept above a tile's contents.
//
// Documents: a web document has web-survey settings, a screen document
// disk/kiosk settings and no web settings, a paper document neither.
//
// Errors report under module 0x3d. Every operation does nothing while an
// error is pending. A null reference reports 0xD003; a missing scale or
// document where one is needed, a question operation on an in-line graphic
// or a column index out of range 0xD005; inconsistent records 0xD011.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct DOCUMENT;
struct SCALE_RCD;
struct SCALE_LIST;
struct GRID_EDIT_COL;

// The kind of a document for the layout tables.
enum : int { DOC_MEDIUM_PAPER = 0, DOC_MEDIUM_SCREEN = 1, DOC_MEDIUM_WEB = 2 };
int Qst_DocMedium(const DOCUMENT* doc);

// The answer records of a question tile (column ignored) or of grid
// column-list entry column of a grid tile (the entry must be positive): the
// area and the entry-width word and box layout in force (bits 6 and 7 of a
// grid column's area choose).
void Qst_TileGetEntryRcds(const TILE_REF* ref, int column, ANS_AREA** area, QST_TAIL** word,
                          BOX_LAYOUT** box, int* hasWord, int* hasBox);

// 1 when entry layout 1-17 is allowed for the tile kind (a grid tile when
// ref is one), the scale (null: none), the document and, with keepKind, the
// record the area has now.
int Qst_IsLayoutAllowed(const TILE_REF* ref, int layout, const SCALE_RCD* scale,
                        const ANS_AREA* area, int hasWord, int hasBox, const DOCUMENT* doc,
                        int keepKind);
int Qst_TileIsLayoutOk(const TILE_REF* ref, int layout, const SCALE_RCD* scale, const DOCUMENT* doc,
                       int keepKind);
int Grid_ColIsLayoutOk(const TILE_REF* ref, int layout, const ANS_AREA* area,
                       const SCALE_RCD* scale, const DOCUMENT* doc, int keepKind);

// Label styles (LABEL_STYLE of a box layout).
int Qst_IsLabelStyleAllowed(const TILE_REF* ref, int style, const ANS_AREA* area,
                            const BOX_LAYOUT* box, int hasBox, const DOCUMENT* doc);
int Qst_TileIsLabelStyleOk(const TILE_REF* ref, int style, const SCALE_RCD* scale,
                           const DOCUMENT* doc);
int Qst_IsEntryStyleOk(const TILE_REF* ref, int style, const ANS_AREA* area, const BOX_LAYOUT* box,
                       const SCALE_RCD* scale, const DOCUMENT* doc);
void Qst_TileDefaultLabelStyle(TILE_REF* ref, const DOCUMENT* doc);
void Grid_ColDefaultLabelStyle(TILE_REF* ref, ANS_AREA* area, BOX_LAYOUT* box, const DOCUMENT* doc);

// Reset to the defaults of the scale.
void Qst_TileResetEntry(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc);
void Grid_ColResetEntry(TILE_REF* ref, const SCALE_RCD* scale, ANS_AREA* area, QST_TAIL* word,
                        BOX_LAYOUT* box, const DOCUMENT* doc);

// Fits a question tile to a scale (null: none); 1 when the tile's record
// kind was converted (the reference then points at the new record). A grid
// tile is fitted on its first column-list entry.
int Qst_TileFitToScale(TILE_REF* ref, const SCALE_RCD* scale, const DOCUMENT* doc);
// Fits the current column of a grid tile reference, or a column of the grid
// edit work area, to its scale from the scale list; with reset the entry
// settings are always reset.
void Grid_ColFitToScale(TILE_REF* ref, GRID_EDIT_COL* column, const SCALE_LIST* scales,
                        const DOCUMENT* doc, int reset);
// Every item column of a grid tile fitted to its column's scale.
void Grid_TileFitColumns(TILE_REF* ref, const DOCUMENT* doc, int reset);

// The space kept above a tile's contents (twips), the laid-out top of its
// contents, and moving its laid-out contents to that space.
int Qst_TileSpaceAboveValue(const TILE_REF* ref, const DOCUMENT* doc);
int Qst_TileGetSpaceAbove(const TILE_REF* ref);
void Qst_TileApplySpaceAbove(TILE_REF* ref, const DOCUMENT* doc);
