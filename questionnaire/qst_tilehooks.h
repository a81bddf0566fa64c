// The question and grid tile operations of the multi-tile compare and apply,
// the fit of pasted and inserted tiles and the edit sets' grid work area.
// Documents are given by number.
#pragma once

struct GRID_EDIT_WORK;
struct QST_EDIT_MARKS;
struct QST_EDIT_SET;
struct QST_STORE;
struct TILE_REF;

// A question tile's answer entry brought into line with its question's scale
// and document doc's kind; a grid tile's item columns fitted to their scales.
void QTile_FitQstTile(TILE_REF* ref, int doc);
void QTile_FitGridTile(TILE_REF* ref, int doc);
// The grid tile's parts of the multi-tile compare and apply: the template a
// compared with grid tile b, the template's marked items applied to tile t.
void QTile_GridCompare(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB);
void QTile_GridApply(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* t, int doc);
// The edit set's grid work area: filled from grid tile ref (the set whose
// work area it is), applied to grid g and its tiles, and an inserted grid
// made from it into the set's tile. The active document's settings hold.
void QTile_FillGridWork(TILE_REF* ref, GRID_EDIT_WORK* work);
void QTile_ApplyGridWork(QST_STORE* s, QST_EDIT_SET* set, int g);
void QTile_MakeGridFromWork(QST_EDIT_SET* set);
