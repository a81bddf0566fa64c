// Tile streams of the full clipboard block. One tile is its kind byte, then
// a tagged item carrying the stored record (pointer places zero), then what
// the record points to or refers to, in this order:
//   1 page graphic   tag 0x4000, 132 bytes; graphic content of 48
//   2 grid           tag 0x8000, 356 bytes; the grid stream of the grid at
//                    86; blocks of 92, 96, 104, 108, 116, 120, 124; per
//                    column (count at 100) the label style of its answer
//                    area and the three box blocks of its box layout; blocks
//                    of 148, 152, 188, 192, 204
//   3 in-line        tag 0x8000, 148 bytes; graphic content of 84
//   4 question       tag 0x8000, 156 bytes; the question stream of the
//                    question at 84; text style of the paragraph (88) and
//                    label style of the answer area (116)
//   5 with boxes     tag 0x8000, 204 bytes; as 4, then the three box blocks
//                    of the box layout at 152
//   6-14 figures     tag 0x10000, 88 80 108 88 108 116 120 108 108 bytes;
//                    the figure item of the figure at 2; the block of 44
//   15 report graphic tag 0x10000, 120 bytes; the block of 44; graphic
//                    content of 56
// Graphic content: text, its block and its text style (a tag 2 item of the
// style list); picture, the picture item (tag 0x100000); nothing for line,
// box and answer summary. Blocks are an i32 length and the bytes (0 for
// none); the per-column arrays at 116, 120 and 124 travel in their stored
// widths of 36, 4 and 52 bytes.
#pragma once

#include <cstdint>

#include "tiles/tile_rcd.h"

struct TXSTY_LIST;
struct QST_STORE;
struct TILE_LIST;
struct TILE_REF;
struct DOCUMENT;
namespace pui {
class Wnd;
}

constexpr uint32_t kClipTagPageTile = 0x4000;
constexpr uint32_t kClipTagQstnrTile = 0x8000;
constexpr uint32_t kClipTagRptTile = 0x10000;
constexpr uint32_t kClipTagPicture = 0x100000;
constexpr uint32_t kClipTagFigure = 0x200000;

// The picture and figure items of the tiles that show them: the picture
// and figure modules lie above the tile engine, which reaches them through
// these operations. The program installs them at start-up; a null member is
// a fault reported as a missing operation (0xD013). Paste operations return
// the item's number in the project, -1 at an object limit (its text in msg)
// or -2 for an item that is not theirs; they never read past end.
struct TILE_CLIP_HOOKS {
    // The picture item of picture n; its paste reuses an equal picture.
    int (*pictSize)(int n);
    void (*pictWrite)(uint8_t** cursor, int n);
    int (*pictPaste)(const uint8_t** cursor, const uint8_t* end, char* msg);
    // The figure item of figure n; its paste always adds a new figure.
    int (*figSize)(int n);
    void (*figWrite)(uint8_t** cursor, int n);
    int (*figPaste)(const uint8_t** cursor, const uint8_t* end, char* msg);
};
// Copied; null clears them.
void Tile_SetClipHooks(const TILE_CLIP_HOOKS* hooks);
const TILE_CLIP_HOOKS& Tile_ClipHooks();

// Where a pasted tile goes and what it is matched against.
struct TILE_PASTE_CTX {
    QST_STORE* store;
    TXSTY_LIST* styles;
    int doc;                  // target document
    const DOCUMENT* document; // and its record
    pui::Wnd* window;         // the message context of the question and grid paste
    TILE_LIST* list;          // target tile list
    int qstBefore;            // the question number before which new questions go
    int mode;                 // 1 "Paste Same Questions", 2 Paste and drop
    int targetKind;           // the kind graphics take: 1, 3 or 15
};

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

// Any record of kinds 1-15 with the styles and question store it uses: the
// kind's stream size and its write (no kind byte).
int Tile_RcdClipSize(const void* rcd, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format);
void Tile_RcdToClip(const void* rcd, const TXSTY_LIST* styles, QST_STORE* store, uint32_t format,
                    uint8_t** cursor);

// One tile of the full block: 1 + the kind's stream size, and the kind byte
// and stream written. The reference must be valid (else 0xD011). The text
// styles are the project's, the question store the reference's or the
// project's.
int Tile_SizeClip(const TILE_REF* ref, uint32_t format);
void Tile_ToClip(const TILE_REF* ref, uint32_t format, uint8_t** cursor);

// Reads the stream of a tile of the given kind (its kind byte already read)
// into ref, a fresh reference that then owns the new tile, fixed up for the
// target: run-time fields cleared, an ordinary tile (no automatic type), its
// question, grid, styles, picture and figure those of the target project,
// graphics in the target kind. 0, -1 (an object limit: its text in msg), -2
// (not a tile of that kind, or malformed: nothing owned), or the question or
// grid paste's negative result. On a negative result ref owns nothing; on a
// tag that does not match the cursor stays at the item.
int Tile_KindFromClip(TILE_REF* ref, int kind, uint32_t format, const uint8_t** cursor,
                      const uint8_t* end, const TILE_PASTE_CTX* ctx, char* msg);
