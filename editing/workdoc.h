// What the page list and skips dialogs share: the working copy of one
// document and the modal run between the document list's update brackets.
#pragma once

#include "platform/ui/ui.h"
#include "project/doc.h"

// Copies document n with its tile lists into *work (overwritten); the copy's
// lists keep the document's number, by which the tile engine and the skip
// records find their document. 1 when made; after a failure *work holds
// only what the caller frees with Doc_Free.
int Edit_CopyDoc(int docIndex, DOCUMENT* work);
// Runs the prepared dialog modally; the documents are formatted once, when
// the outermost update bracket closes after it.
void Edit_RunInUpdate(pui::TopWnd& dlg, pui::Wnd* parent, int scroll);
