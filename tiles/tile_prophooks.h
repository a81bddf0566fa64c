// What the property accessors, the numbering and the shown texts of tiles
// need of the documents, the question store, the figures and the view.
//
// Documents are given by number (0 = none). The project installs these once;
// the defaults know no document, no question and no figure, so the tile code
// runs, and is tested, without a project or a window. The hot-frame width is
// the view's (GDIx_nHotFrameWd).
#pragma once

#include <cstdint>

#include "tiles/tile_ref.h"

struct AUTONUM;
struct PTCVARCONTEXT;
struct PRINTPAINT;
struct POINT;

struct TILE_PROP_HOOKS {
    // Number of questions of a question store.
    int (*qstCount)(QST_STORE* store);
    // The document's automatic numbering settings; null when it has none.
    const AUTONUM* (*autoNum)(int doc);
    // The view scale in twips per pixel across and down; false without a view.
    bool (*viewScale)(int doc, int* x, int* y);
    int (*hotFrameWd)();
    // Further page columns a placed report tile runs over (the index of its
    // last piece), and the rectangle of piece i (from 0); false when none.
    int (*tileColumnSpan)(int doc, const TILE_REF* ref);
    bool (*tilePieceRect)(int doc, int piece, const TILE_REF* ref, TILE_RECT* out);
    // The language slot a document shows (0-15), its variable context (null:
    // none) and the indent of tiles placed beside the previous one.
    int (*langSlot)(int doc);
    const PTCVARCONTEXT* (*varContext)(int doc);
    int (*besideIndent)(int doc);
    // The text of question q in a language slot (the no-text marker or null
    // when it has none).
    const char* (*qstText)(QST_STORE* store, int q, int slot);
    // Text 0 (first) or 1 (second) of figure f; null when f names no figure.
    const char* (*figText)(int fig, int which);
    // Number of styles of the project's text style list.
    int (*textStyleCount)();
    // The graphic layout: the graphic's size within width (-32767 automatic).
    int (*layoutGraphic)(TILE_GRAPHIC* g, PRINTPAINT* painter, int width, POINT* size, int doc,
                         TILE_REF* ref);
    // Grid tiles: the grid's extra question; whether tile row r (1-based)
    // shows a grid row; the question of the cell at tile row r and tile
    // column c when that column shows a grid column (0 otherwise).
    int (*gridExtraQst)(TILE_REF* ref);
    bool (*gridRowShown)(TILE_REF* ref, int r);
    int (*gridCellQst)(TILE_REF* ref, int r, int c);
    // Fill the untranslated texts of slot to from slot from: a question's
    // text, report label and scale texts (then its change notice), a grid's
    // texts.
    void (*fillQstLang)(QST_STORE* store, int q, int from, int to);
    void (*fillGridLang)(GRID_RCD* grid, int from, int to);
};
// Installs the services (null restores the defaults); a null member of the
// given record keeps its default.
void Tile_SetPropHooks(const TILE_PROP_HOOKS* hooks);
const TILE_PROP_HOOKS& Tile_PropHooks();
