// What the figure section's reader takes from the old layout (revisions
// 2900 and older; layouts in fig_file.h).
#pragma once

#include <cstdint>

#include "report/figure.h"
#include "tiles/tile_ref.h"

class TILE_RCDIO;

struct FIG_OLD_TILES;
int FigOld_ReadList(FIG_LIST* list, TILE_RCDIO& io, FIG_OLD_TILES* oldTiles, uint8_t** marks);
int FigOld_ReadItemList(TILE_RCDIO& io, FIG_STUB_LIST** holder, FIG_ITEM* own, uint32_t* cs);

namespace figfile {
bool TextOk(const void* block);
char* CutCaption(char* caption);
int ReadTexts(FIGURE* fig, TILE_RCDIO& io, uint32_t* cs);
int SizeEntries(FIG_LIST* list, int count);
int Keep(FIG_LIST* list, int i, FIGURE* work);
void SetProgress(TILE_RCDIO& io);
} // namespace figfile
