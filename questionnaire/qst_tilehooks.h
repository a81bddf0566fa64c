// The question and grid tile operations of the multi-tile compare and apply
// and of the tile clipboard's fit of pasted tiles, and those handed to the
// modules that reach them through their hook tables: the edit sets' grid
// operations, the grid merge and split over every questionnaire. Documents
// are given by number.
#pragma once

struct QST_EDIT_HOOKS;
struct TILE_REF;
struct QST_EDIT_MARKS;

// A question tile's answer entry brought into line with its question's scale
// and document doc's kind; a grid tile's item columns fitted to their scales.
void QTile_FitQstTile(TILE_REF* ref, int doc);
void QTile_FitGridTile(TILE_REF* ref, int doc);
// The grid tile's parts of the multi-tile compare and apply: the template a
// compared with grid tile b, the template's marked items applied to tile t.
void QTile_GridCompare(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB);
void QTile_GridApply(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* t, int doc);
void QTile_FillEditHooks(QST_EDIT_HOOKS* hooks);
// Installs the grid tile side of the grid merge and split.
void QTile_InstallMergeOps();
