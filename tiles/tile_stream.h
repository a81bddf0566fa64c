// Tile streams of the full clipboard block, graphic kinds so far: a tagged
// item carrying the stored record (pointer places zero), then the graphic
// content: for text its block (i32 length and bytes) and its text style
// (tag 2 item of the style list); nothing for line, box and answer summary.
//   kind 1 page graphic:   tag 0x4000, 132 record bytes, content of 48
//   kind 3 in-line graphic: tag 0x8000, 148 record bytes, content of 84
#pragma once

#include <cstdint>

#include "tiles/tile_rcd.h"

struct TXSTY_LIST;

// Bytes of a graphic content in the format (0 for other formats).
int Tile_GraphicClipSize(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format);
void Tile_GraphicToClip(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format,
                        uint8_t** cursor);

int Tile_PageGraphicClipSize(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles, uint32_t format);
void Tile_PageGraphicToClip(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles, uint32_t format,
                            uint8_t** cursor);
int Tile_InlineClipSize(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format);
void Tile_InlineToClip(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format,
                       uint8_t** cursor);
