// The application frame's side of the project for tests that close projects,
// read document lists and undo without the program's start-up: the entries
// the frame installs there (windows closed, views forgotten, the object tree
// rebuilt, documents marked and refreshed, no frame to take a window's
// placement from) and the tile lists' (the object tree's marks gone stale) do
// nothing on screen and count their calls, so a missing installation still
// shows as an error.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "project/project.h"
#include "tiles/tile_listops.h"

struct QUIET_FRAME_CALLS {
    int closeDocWindows;
    int rebuildObjTree;
    int resetViewRegistry;
    int refreshAfterUndo;
    int markAllChanged;
    int markTreeStale;
    int framePlacement;
};

inline QUIET_FRAME_CALLS& QuietFrameCalls() {
    static QUIET_FRAME_CALLS calls{};
    return calls;
}

// Puts the counting entries into h (the other entries stay as they are).
inline void QuietFrame_Fill(PROJ_HOOKS* h) {
    h->closeDocWindows = [](void*) { ++QuietFrameCalls().closeDocWindows; };
    h->rebuildObjTree = [](void*) { ++QuietFrameCalls().rebuildObjTree; };
    h->resetViewRegistry = [] { ++QuietFrameCalls().resetViewRegistry; };
    h->refreshAfterUndo = [](void*, uint32_t, int) { ++QuietFrameCalls().refreshAfterUndo; };
    h->markAllChanged = [](void*) { ++QuietFrameCalls().markAllChanged; };
}

// Installs the counting entry of the tile lists.
inline void QuietFrame_InstallTiles() {
    TILE_DOC_HOOKS dh{};
    dh.markTreeStale = [] { ++QuietFrameCalls().markTreeStale; };
    Tile_SetDocHooks(&dh);
}

// Installs the counting entries over the project's hooks and the tile lists',
// counts cleared. An open document's window has no frame to take its
// placement from.
inline void UseQuietFrame() {
    PROJ_HOOKS h = Proj_Hooks();
    QuietFrame_Fill(&h);
    Proj_SetHooks(&h);
    QuietFrame_InstallTiles();
    Doc_SetFramePlacementHook([](const DOCUMENT*, DOC_PLACEMENT*) {
        ++QuietFrameCalls().framePlacement;
        return 0;
    });
    QuietFrameCalls() = QUIET_FRAME_CALLS{};
}
