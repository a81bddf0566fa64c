// The application frame's side of the project for tests that close projects,
// read document lists and undo without the program's start-up: the entries
// the frame installs there (windows closed, views forgotten, the object tree
// rebuilt, documents marked and refreshed) do nothing on screen and count
// their calls, so a missing installation still shows as an error.
#pragma once

#include <cstdint>

#include "project/project.h"

struct QUIET_FRAME_CALLS {
    int closeDocWindows;
    int rebuildObjTree;
    int resetViewRegistry;
    int refreshAfterUndo;
    int markAllChanged;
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

// Installs the counting entries over the project's hooks, counts cleared.
inline void UseQuietFrame() {
    PROJ_HOOKS h = Proj_Hooks();
    QuietFrame_Fill(&h);
    Proj_SetHooks(&h);
    QuietFrameCalls() = QUIET_FRAME_CALLS{};
}
