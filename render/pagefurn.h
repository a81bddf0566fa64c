// What the layout keeps in order around the page flow: the automatic header
// and footer graphics of a paper document at the page edges sharing the
// text width, the page graphics with pending work, the automatic numbering
// of questions and grid rows, the page text variables, and the two limits
// within which a tile's width or height handle may be dragged.
//
// Errors: 0x52 for the header and footer placement, 0x3B for the page
// graphics and the numbering, 0x39 for the drag limits.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/docvars.h"
#include "tiles/tile_ref.h"
#include "util/paint.h"

// The header and footer index: tile numbers in the page-graphics list of
// the automatic header and footer graphics (0 none).
struct HDRFTR_INDEX {
    int32_t footerLine, leftFooter, centreFooter, rightFooter;
    int32_t headerLine, leftHeader, centreHeader, rightHeader;
};

// The automatic footer and header distance when a document keeps 0x8001.
constexpr int kHdrFtrAutoDist = 720;

// Renumbers the automatic numbering of the list's tiles (grids by their
// rows); tiles from the first renumbered one on are flagged for layout.
void TileList_ApplyAutoNum(TILE_LIST* list, DOCUMENT* d);
// Lays out the page graphics with pending work (only tile a when a is not
// 0); anchored graphics are only cleared with skipAnchored. Returns the
// highest page a graphic names (at least 1).
int PageGfx_LayoutList(TILE_LIST* list, PRINTPAINT* painter, int a, int doc, int skipAnchored,
                       int* invalidated);
// The horizontal placement of the automatic headers and footers; returns the
// highest page any page graphic names (at least 1). The index may be null.
int Doc_LayoutHeadFootH(DOCUMENT* d, HDRFTR_INDEX* index);
void Doc_LayoutHeadFootV(DOCUMENT* d, const HDRFTR_INDEX* index);
// The page and pages variables of the document's text context, shifted by
// the first page number.
void Doc_SetPageVars(DOCUMENT* d, int page, int pages);
// The two limits of a handle drag: horizontally the narrowest width and the
// column's right edge, vertically the lowest and highest bottom. The tile is
// restored as it was.
void Tile_GetDragLimits(TILE_REF* ref, PRINTPAINT* painter, int doc, int vertical, int32_t* first,
                        int32_t* second);
