// The registry of open document views: each view that shows a document is
// entered with a 16-bit serial, and the document keeps that serial, so that
// a view finds its document (and a document its view) even while documents
// are added, removed and moved in the list.
//
// Errors under the 0xD15x sources.
#pragma once

#include <cstdint>

#include "project/doclist.h"

class CZQView;

enum : int { VIEW_REGISTRY_MAX = 1000 };

struct VIEW_REGISTRY {
    MORVELL_UTIL* util;
    int16_t count; // entries, packed from index 0
    uint16_t counter;
    CZQView* views[VIEW_REGISTRY_MAX];
    uint16_t serials[VIEW_REGISTRY_MAX];
};

// Message 1062 (WM_USER + 38) to the main frame: open a window for document
// lParam again, the document that carries serial wParam (when it is not 0):
// by the time the message arrives that document may have gone again, or got
// its window.
constexpr uint32_t VIEW_MSG_REOPEN_DOC = 0x400 + 38;
constexpr uint32_t VIEW_MSG_CLOSE = 0x0010; // WM_CLOSE

VIEW_REGISTRY* View_GetRegistry();
// Empties the registry (a new project).
void View_ResetRegistry();
int View_Register(VIEW_REGISTRY* r, CZQView* view, DOCUMENT* d);
int View_Unregister(VIEW_REGISTRY* r, CZQView* view);
// The 1-based index of the view's document in the project's list (0 when
// none), and the document.
int View_GetDoc(VIEW_REGISTRY* r, const CZQView* view, int quiet, DOCUMENT** out);
// Drops entries whose documents are gone (their frames get WM_CLOSE) and
// asks the main frame to reopen documents whose views are gone; true when
// anything changed.
bool View_ReconcileRegistry(VIEW_REGISTRY* r);
