// Operations of the tile list: creation and freeing, insertion, deletion and
// replacement of tiles, update marks, page-graphic anchors, the page queries,
// the plain selection and the renumbering of item references in tiles.
//
// The document number an operation is given is a document of the project's
// list: its paged-survey settings, page list, page graphics, body and view
// are that document's, and changes go to the project's change marks. The
// object tree, which lies above, is told through TILE_DOC_HOOKS.
#pragma once

#include <cstdint>

#include "tiles/tile_list.h"
#include "tiles/tile_ref.h"

struct PAGE_ENTRY;

// List types (flags bits 1-3).
enum : int {
    TILE_LIST_QST = 1,
    TILE_LIST_RPT = 2,
    TILE_LIST_PAGE_GRAPHICS = 3,
    TILE_LIST_CELLS = 4,
};

// Item classes of the renumbering.
enum : int {
    TILE_CLASS_TEXT_STYLE = 2,
    TILE_CLASS_QST = 4,
    TILE_CLASS_SCALE = 8,
    TILE_CLASS_FORM_SELECT = 128,
    TILE_CLASS_RESCALE = 256,
    TILE_CLASS_GRID = 2048,
    TILE_CLASS_COLOUR_SET = 0x40000,
    TILE_CLASS_PICTURE = 0x100000,
    TILE_CLASS_FIGURE = 0x200000,
};

struct TILE_DOC_HOOKS {
    // The object tree's marks (which objects the selected tiles use) are
    // stale: a selection changed, or tiles that used an item went.
    void (*markTreeStale)();
};
void Tile_SetDocHooks(const TILE_DOC_HOOKS* hooks);
const TILE_DOC_HOOKS& Tile_DocHooks();

int Tile_ListType(const TILE_LIST* list);
// Whether the list is the questionnaire body of a paged survey.
bool Tile_IsPagedList(const TILE_LIST* list, int doc);
// The tile order of document doc changed: its view and the item broadcast.
void Tile_NotifyDocChanged(int doc);
// The page list of document doc (null when it has none).
PAGE_ENTRY* Tile_DocPageList(int doc, int* pageCount);
// The project's change bit for the list (2 questionnaire, 4 any other).
void Tile_NoteListChanged(const TILE_LIST* list);

// ---- The list ----
int Tile_NewList(TILE_LIST** var, int type);
void Tile_FreeList(TILE_LIST** var);
int Tile_Insert(TILE_LIST* list, TILE_REF* ref, int pos, int page, TILE_LIST* pageGraphics, int doc,
                int quiet, int keepPageList);
int Tile_Delete(TILE_LIST* list, int n, TILE_LIST* pageGraphics, int doc, int keepPageList);
// The figure that a tile record owns, deleted with the tile: the figure
// number of a figure tile (kinds 6-15), else 0.
int Tile_OwnedFigure(const void* rcd);
void Tile_Replace(TILE_LIST* list, TILE_REF* ref, int n);
void Tile_ReplaceKeepPage(TILE_LIST* list, TILE_REF* ref, int n, int doc);
void Tile_MarkUpdFrom(TILE_LIST* list, int n, int value, int doc);
void Tile_SetAllPagesCode(TILE_LIST* list, int flag);
int Tile_CountFigures(const TILE_LIST* list);
void Tile_ReplaceFigTile(TILE_LIST* list, int n, TILE_REF* ref, int doc, int replace);
// Item m of a class changed: the tiles that use it are marked for layout.
void Tile_ItemChanged(TILE_LIST* list, int cls, int m, int doc);

// ---- Page-graphic anchors ----
// The anchor record's fields after its flag word and line weight (stored
// offsets 10 anchored body tile, 0 none; 12 piece of the anchored tile;
// 16, 20 the graphic's offset from that piece's top-left; 24, 28 the anchor
// point inside the graphic), kept in the record's stored byte order. A block
// shorter than the in-memory record is neither read nor written.
struct TILE_ANCHOR_AT {
    int16_t tile;
    int16_t piece;
    int32_t offX, offY;
    int32_t pointX, pointY;
};
void Tile_GetAnchorAt(const TILE_ANCHOR* a, TILE_ANCHOR_AT* out);
void Tile_SetAnchorAt(TILE_ANCHOR* a, const TILE_ANCHOR_AT* in);
void Tile_MarkAnchoredTo(TILE_LIST* list, int n);
void Tile_RenumberAnchors(TILE_LIST* list, int a, int b);

// Update flags of a tile record (kinds 1-16): bits 0-2 (kind 16: bit 0).
int Tile_RcdUpdFlags(const void* rcd);
void Tile_RcdSetUpdFlags(void* rcd, int flags, int add);
// Sets the update flags of every tile of the list to value (0 clears them).
void TileList_SetUpdFlags(TILE_LIST* list, int value);

// ---- Pages ----
int Tile_GetPageOf(const TILE_LIST* list, int n);
int Tile_FirstOnPage(const TILE_LIST* list, int n);
int Tile_LastOnPage(const TILE_LIST* list, int n);

// ---- Plain selection ----
int Tile_Select(TILE_LIST* list, int n, int mode, int doc);
int Tile_ClearSel(TILE_LIST* list, int doc);
int Tile_IsSelected(const TILE_LIST* list, int n);
int Tile_GetNthSel(const TILE_LIST* list, int n, int* mode, int* page);
void Tile_RenumberSel(TILE_LIST* list, int a, int b, int page);

// ---- Item references ----
void Tile_RenumberList(TILE_LIST* list, int cls, int from, int to, int doc, int* changed);
