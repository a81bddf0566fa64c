// The kinds of project objects, one bit each, so that several combine in one
// word: the kind part of the object tree's item data, the item type of the
// project's change notices, the undo snapshot's changed-manager bits and the
// tags of the clipboard stream. The object limits and their check live here.
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>

enum OBJ_KIND : uint32_t {
    OBJ_DOCS = 0x1,
    OBJ_TXSTY = 0x2,
    OBJ_QST = 0x4,
    OBJ_SCALE = 0x8,
    OBJ_BANNER = 0x40,
    OBJ_FORM_SEL = 0x80,
    OBJ_RESCALE = 0x100,
    OBJ_RPT_LABEL = 0x200,
    OBJ_QGROUP = 0x400,
    OBJ_GRID = 0x800,
    OBJ_LANG = 0x1000,
    OBJ_PAGE_TILE = 0x4000,
    OBJ_QSTNR_TILE = 0x8000,
    OBJ_RPT_TILE = 0x10000,
    OBJ_BODY_TILES = 0x20000,
    OBJ_FILL_SET = 0x40000,
    OBJ_PICTURE = 0x100000,
    OBJ_FIGURE = 0x200000,
    OBJ_HISTORY = 0x400000,
    OBJ_ACCESS = 0x800000,
    OBJ_IMP_SETUP = 0x1000000,
    OBJ_EXP_MAP = 0x2000000,
    OBJ_ANS_DATA = 0x4000000,
    OBJ_TALLY = 0x8000000,
};

// The kinds whose managers an undo snapshot copies when they changed.
constexpr uint32_t OBJ_UNDO_KINDS = 0xBF61FCF;
// Tile lists are full at this many tiles.
constexpr int OBJ_TILE_LIMIT = 3000;

// The limit of a kind and the string id of its name in messages; false for
// a kind without a limit.
bool ObjKind_Limit(uint32_t kind, int* limit, int* nameId);

// Object-tree item data: the kind in the low 20 bits, the 1-based object
// number in the top 12 (0 for a folder). Kinds from 0x100000 up do not fit.
constexpr uint32_t ObjTree_MakeItemData(uint32_t kind, int number) {
    return (kind & 0xFFFFFu) | (uint32_t(number) << 20);
}
constexpr uint32_t ObjTree_ItemKind(uint32_t data) {
    return data & 0xFFFFFu;
}
constexpr int ObjTree_ItemNumber(uint32_t data) {
    return int(data >> 20);
}

// Where the limit check finds its counts; start-up installs them (the model
// lies above). An answer of false means that the manager or the list does
// not exist yet, and such a kind is never full.
struct OBJ_COUNT_HOOKS {
    // The 16-bit item count of the manager that counts the kind.
    bool (*managerCount)(uint32_t kind, int* count);
    // The tile count and the owning document's number of the document's
    // page-graphics list (pageGraphics 1) or body list; false when it has none.
    bool (*docTileCount)(const void* document, int pageGraphics, int* count, int* owner);
};
void App_SetObjCountHooks(const OBJ_COUNT_HOOKS* hooks); // copied; null clears
const OBJ_COUNT_HOOKS& App_ObjCountHooks();

// 1 when the kind is full: the limit message is shown over the owner with
// caption "Insert", or, with a text buffer (room for 70 characters and the
// terminator), its first sentence is written there and nothing is shown.
// 0 when one more fits, while an error is pending, or for a kind without a
// limit (reported as 0xD011).
int App_CheckObjLimit(pui::Wnd* owner, uint32_t kind, const void* document, char* text);
