// The question and grid tile operations handed to the modules that reach
// them through their hook tables: the multi-tile compare and apply, the tile
// clipboard's fit of pasted tiles, the edit sets' grid operations, the grid
// merge and split over every questionnaire. Documents are given to these tables by number.
#pragma once

struct TILE_MULTI_HOOKS;
struct TILE_CLIP_HOOKS;
struct QST_EDIT_HOOKS;

void QTile_FillMultiHooks(TILE_MULTI_HOOKS* hooks);
void QTile_FillClipHooks(TILE_CLIP_HOOKS* hooks);
void QTile_FillEditHooks(QST_EDIT_HOOKS* hooks);
// Installs the grid tile side of the grid merge and split.
void QTile_InstallMergeOps();
