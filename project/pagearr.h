// Where the pages of a laid-out document lie in its view, and the pieces of a
// report figure that flows over columns and pages.
//
// The view fills the arrangement fields of the DOCUMENT (divisors, steps,
// scroll, pages across, rows, pitches, spread offset, page size in view
// units, fixed page) when it lays a document out; these functions only read
// them. Pages sit side by side, pagesAcross to a row, or as spreads of facing
// pages where page 1 is the right-hand page of a first spread without a left
// page. Screen surveys keep their page tops in their settings instead of
// rows.
//
// The per-page layout block of a document holds one DOC_PAGE_SIZE per page:
// the laid-out width and height of the page content in twips.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "tiles/tile_ref.h"

#pragma pack(push, 4)
struct DOC_PAGE_SIZE {
    int32_t width;
    int32_t height;
};
#pragma pack(pop)

constexpr int16_t DOC_NO_FIXED_PAGE = -999;
constexpr int32_t DOC_NO_PIECE = -999;

int Doc_PageOffsetX(const DOCUMENT* d, int page);
int Doc_PageOriginX(const DOCUMENT* d, int page);
int Doc_PageRow(const DOCUMENT* d, int page);
int Doc_PageOriginY(const DOCUMENT* d, int page);

// The page under view point (vx, vy) and the point's place on it in twips;
// true when the point lies on the page's laid-out content.
bool Doc_ViewPointToPage(const DOCUMENT* d, int* page, int* x, int* y, int vx, int vy);
void Doc_PagePointToView(const DOCUMENT* d, int* vx, int* vy, int page, int x, int y);
// Either output may be null.
void Doc_PagePointToView2(const DOCUMENT* d, int* vx, int* vy, int page, int x, int y);
void Doc_PageRectToView(const DOCUMENT* d, TILE_RECT* out, int page, int left, int top, int right,
                        int bottom);
void Doc_PageBoxToView(const DOCUMENT* d, int* left, int* top, int* right, int* bottom, int page,
                       int x, int y, int r, int b);
// Whether a rectangle in view coordinates meets the visible part of the
// view, its client rectangle as the view last measured it (viewRect).
bool Doc_ViewRectMeets(const DOCUMENT* d, const TILE_RECT& r);

// The 0-based piece of a figure that lies on the page; -1 when it is not on
// the page or after an error.
int Doc_TilePieceOnPage(const DOCUMENT* d, const TILE_REF* ref, int page);
// The number of pieces after the first of a flowing figure (0 for one that
// does not flow); -1 after an error.
int Doc_TileColumnSpan(const DOCUMENT* d, const TILE_REF* ref);
// Piece m (0 the first) in twips on its page; false, with the page
// DOC_NO_PIECE, when there is no such piece. last, when given, says whether
// the piece is the figure's last.
bool Doc_TilePieceRect(const DOCUMENT* d, int piece, TILE_POS* out, const TILE_REF* ref, int* last);
