// Tile streams: the graphic kinds.
#include "tiles/tile_stream.h"

#include <vector>

#include "tiles/tile_clip.h"
#include "tiles/tile_err.h"
#include "tiles/txsty.h"

namespace {

constexpr uint16_t kSrcGraphicSize = 0x3B60;
constexpr uint16_t kSrcGraphicWrite = 0x3B61;
constexpr uint16_t kSrcPageSize = 0x3B62;
constexpr uint16_t kSrcPageWrite = 0x3B63;
constexpr uint16_t kSrcInlineSize = 0x3B64;
constexpr uint16_t kSrcInlineWrite = 0x3B65;

constexpr uint32_t kTagPageTile = 0x4000;
constexpr uint32_t kTagQstnrTile = 0x8000;

enum : int { kGrText = 0, kGrPicture = 1 };

int GraphicKind(const TILE_GRAPHIC* g) {
    return g->flags & 7;
}

// The record's tagged item: tag, value 0, the stored bytes.
void PutRecord(const void* rcd, int kind, uint32_t tag, uint8_t** cursor) {
    size_t n = Tile_RcdSize(kind);
    std::vector<uint8_t> img(n);
    Tile_EncodeRcd(rcd, img.data(), n);
    Clip_WriteTagged(cursor, tag, 0, int(n), img.data());
}

} // namespace

int Tile_GraphicClipSize(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format) {
    if (TErr_Enter(kSrcGraphicSize)) return 0;
    if (format != Clip_FullFormat()) return 0;
    if (!g) {
        TErr_Report(kSrcGraphicSize, 0xD003);
        return 0;
    }
    int kind = GraphicKind(g);
    if (kind == kGrPicture) {
        // The picture item belongs to the picture module, not built yet.
        TErr_Report(kSrcGraphicSize, 0xD011);
        return 0;
    }
    if (kind != kGrText) return 0;
    int size = TUtil()->SizeClipSHOA(g->text) + TxSty_ClipSize(styles, format, g->textStyle);
    return TErr_Exit(kSrcGraphicSize) ? 0 : size;
}

void Tile_GraphicToClip(const TILE_GRAPHIC* g, const TXSTY_LIST* styles, uint32_t format,
                        uint8_t** cursor) {
    if (TErr_Enter(kSrcGraphicWrite)) return;
    if (format != Clip_FullFormat()) return;
    if (!g) {
        TErr_Report(kSrcGraphicWrite, 0xD003);
        return;
    }
    if (!cursor || !*cursor) {
        TErr_Report(kSrcGraphicWrite, 0xD002);
        return;
    }
    int kind = GraphicKind(g);
    if (kind == kGrPicture) {
        TErr_Report(kSrcGraphicWrite, 0xD011);
        return;
    }
    if (kind != kGrText) return;
    TUtil()->ToClipSHOA(cursor, g->text);
    TxSty_ToClip(styles, format, cursor, g->textStyle);
    TErr_Exit(kSrcGraphicWrite);
}

int Tile_PageGraphicClipSize(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles,
                             uint32_t format) {
    if (TErr_Enter(kSrcPageSize)) return 0;
    if (format != Clip_FullFormat()) return 0;
    if (!t) {
        TErr_Report(kSrcPageSize, 0xD003);
        return 0;
    }
    int size = 6 + int(Tile_RcdSize(1)) + Tile_GraphicClipSize(&t->graphic, styles, format);
    return TErr_Exit(kSrcPageSize) ? 0 : size;
}

void Tile_PageGraphicToClip(const TILE_PAGE_GRAPHIC* t, const TXSTY_LIST* styles, uint32_t format,
                            uint8_t** cursor) {
    if (TErr_Enter(kSrcPageWrite)) return;
    if (format != Clip_FullFormat()) return;
    if (!t) {
        TErr_Report(kSrcPageWrite, 0xD003);
        return;
    }
    PutRecord(t, 1, kTagPageTile, cursor);
    Tile_GraphicToClip(&t->graphic, styles, format, cursor);
    TErr_Exit(kSrcPageWrite);
}

int Tile_InlineClipSize(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format) {
    if (TErr_Enter(kSrcInlineSize)) return 0;
    if (format != Clip_FullFormat()) return 0;
    if (!t) {
        TErr_Report(kSrcInlineSize, 0xD003);
        return 0;
    }
    int size = 6 + int(Tile_RcdSize(3)) + Tile_GraphicClipSize(&t->graphic, styles, format);
    return TErr_Exit(kSrcInlineSize) ? 0 : size;
}

void Tile_InlineToClip(const TILE_INLINE* t, const TXSTY_LIST* styles, uint32_t format,
                       uint8_t** cursor) {
    if (TErr_Enter(kSrcInlineWrite)) return;
    if (format != Clip_FullFormat()) return;
    if (!t) {
        TErr_Report(kSrcInlineWrite, 0xD003);
        return;
    }
    PutRecord(t, 3, kTagQstnrTile, cursor);
    Tile_GraphicToClip(&t->graphic, styles, format, cursor);
    TErr_Exit(kSrcInlineWrite);
}
