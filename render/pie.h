// Pie charts of report figures (tile kind 9): the geometry of the pies of a
// figure tile, the slices with their fills and labels, the placement of the
// labels around the pie, and drawing.
//
// A report renderer lays a pie figure out, for every pie (from 1), with
// Pie_InitGeometry, then for every slice Pie_FmtSliceLabel and
// Pie_SetupSlice, then Pie_PlaceLabels; it paints every pie with Pie_Draw and,
// when labels are shown and the pie is not empty, Pie_DrawLabel for every
// slice.
//
// Angles are unsigned hundredths of a degree measured clockwise from 12
// o'clock: 0 top, 9000 right, 18000 bottom, 27000 left, 36000 the full
// circle. A 3-D pie is tilted (its vertical radius 45 % of the horizontal)
// and stands on a rim a tenth of its diameter deep.
//
// The geometry lives in the tile's chart-data cache (FIG_PIEDATA): the
// centre offset, the diameter, the current centre and slice centre, the
// radii, one PIE_CELL per slice and pie (slice number fastest) and a bit-set
// of empty pies.
//
// Errors under module 0x3E: 0xD003 null reference, 0xD001 null arguments,
// 0xD011 a tile without pie geometry (or without its diameter), 0xD005 a
// tally without slices or pies, or a slice or pie out of range.
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"
#include "util/paint.h"

struct TALLY_ITEM;
struct TEXTWRAP;

// What a pie reads of the tally of its question for one pie.
struct PIE_TALLY {
    int rows;     // answer rows: the pie's slices
    int pies;     // pies of the figure
    int pie;      // this pie, from 1
    double total; // the pie's answer total
};
// One answer row of that tally: one slice.
struct PIE_ROW {
    int pie;           // from 1
    int row;           // slice number, from 1
    int code;          // answer code; 0xFFFF the no-answer row
    const char* label; // plain text
    double count;
    double percent;
    double cumPercent; // 0 to 100
    int last;          // the pie's last slice
};
// The same read from an item tally (after Tally_NextItemRow for a row).
void Pie_TallyOf(const TALLY_ITEM* item, PIE_TALLY* out);
void Pie_RowOf(const TALLY_ITEM* item, PIE_ROW* out);

#pragma pack(push, 4)
// One slice of one pie (24 bytes).
struct PIE_CELL {
    uint16_t start, end; // angles
    int16_t fill;        // fill number: the slice number, 0 for no answer
    int16_t spare;
    // The label's rectangle in twips, relative to the pie's centre; empty
    // without a label.
    int32_t left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(PIE_CELL) == 24, "a pie cell is 24 bytes");

// A copy of the geometry record of a pie figure tile.
struct PIE_GEOMETRY {
    int32_t offsetX, offsetY; // the pie's centre within the figure
    int diameter;
    int32_t centreX, centreY; // current centre (offset + drawing origin)
    int32_t sliceX, sliceY;   // current slice centre
    int rx, ry;               // radii
    int slices, pies;
    int threeD;
};
// 1 and the copy, or 0 (with 0xD011 for a tile without the record).
int Pie_GetGeometry(const TILE_REF* ref, PIE_GEOMETRY* out);

// Checks the tally, marks an empty pie and, for pie 1, builds the geometry
// afresh (every cell cleared). out: the pie's rectangle around its centre,
// the rim included. 1 when the pie has data, 0 when it is empty or on error.
int Pie_InitGeometry(TILE_REF* ref, const PIE_TALLY* tally, RECT* out);
// The slice's label: its row label, then on a new line its count and its
// percentage as the figure shows them; empty when labels are off. out holds
// size bytes.
void Pie_FmtSliceLabel(const TILE_REF* ref, const PIE_ROW* row, char* out, int size);
// The slice's angles and fill (the running angle moves on to its end) and
// the size of its label wrapped in the figure's text style; wrap is the
// caller's wrap block, reused.
void Pie_SetupSlice(TILE_REF* ref, PRINTPAINT* painter, const PIE_ROW* row, float* cumPercent,
                    int* angle, const char* label, TEXTWRAP** wrap);
// Places the labels of pie beside it, clear of the pie and of each other,
// and grows extent (twips around the pie's centre) to take them in.
void Pie_PlaceLabels(TILE_REF* ref, PRINTPAINT* painter, int pie, RECT* extent);
int Pie_IsEmpty(const TILE_REF* ref, int pie);
// Draws pie with its centre at its offset + origin (twips).
void Pie_Draw(TILE_REF* ref, PRINTPAINT* painter, POINT origin, int pie);
// Draws the label of a slice with its leader to the slice.
void Pie_DrawLabel(TILE_REF* ref, PRINTPAINT* painter, POINT origin, int slice, int pie,
                   const char* label, TEXTWRAP** wrap);

// ---- The steps they are made of ----
// The cell of (slice, pie), with the current centre set to offset + origin
// (none: 0) and the slice centre to it, moved out by 0.3 of the radii along
// the middle angle for a pulled-out slice (1 to 16). Null on error.
PIE_CELL* Pie_SliceCell(TILE_REF* ref, const POINT* origin, int slice, int pie);
// The middle angle of the slice and the point of the ellipse there around
// the slice centre (twips); on a 3-D pie the front half's point lies on the
// rim's bottom edge.
void Pie_SliceMidPoint(const TILE_REF* ref, const PIE_CELL* cell, int* angle, int* x, int* y);
// The slice's regions (winding fill) in points, or in device pixels: the
// face, and for a 3-D pie the visible start side, end side and rim. Each
// out may be null; a region the slice does not have comes back null. The
// caller deletes them (MvGdi_DeleteObject).
void Pie_SliceRegions(const TILE_REF* ref, PRINTPAINT* painter, int points, const PIE_CELL* cell,
                      HRGN* face, HRGN* startSide, HRGN* endSide, HRGN* rim);
// The label of (slice, pie) in points; unless first it moves by step points
// (vertically) while it overlaps region, the cell's rectangle with it; then
// it is added to region.
void Pie_PlaceOneLabel(TILE_REF* ref, int slice, int pie, int first, int step, HRGN region);
// Fills and outlines one slice (its cell from Pie_SliceCell).
void Pie_DrawSlice(const TILE_REF* ref, PRINTPAINT* painter, const PIE_CELL* cell);
// The point of the ellipse around the slice centre at an angle in radians,
// in points or else device pixels; the bottom one on the rim's lower edge.
// 0 for a radius of 0.
int Pie_EllipseX(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points);
int Pie_EllipseY(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points);
int Pie_EllipseYBottom(const PIE_GEOMETRY* g, PRINTPAINT* painter, double angle, int points);
// Hundredths of a degree to radians on the painter's axes.
double Pie_Radians(int angle);
