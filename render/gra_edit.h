// The edit set of the graphic dialog for page graphics: a new page graphic
// placed at the centre of the active document's view, or the selected page
// graphics merged into one working tile whose property items are cleared
// where they differ. The set is the question editor's (QST_EDIT_SET) with
// the working tile as its tile reference. Errors under module 0x3A.
#pragma once

#include <cstdint>

#include "questionnaire/qst_edit.h"

enum : int { GRA_EDIT_NEW = 1, GRA_EDIT_SELECTION = 2 };

// What the edit set asks of the document view: the page and the position in
// twips at the centre of document doc's view; false when there is none, and
// a new graphic then goes on page 1 at the document's left and top margins.
struct GRA_EDIT_HOOKS {
    bool (*centerPos)(int doc, int32_t* page, int32_t* x, int32_t* y);
};
// Copied; null clears it.
void Gra_SetEditHooks(const GRA_EDIT_HOOKS* hooks);
const GRA_EDIT_HOOKS& Gra_EditHooks();

// 1 when the set is made; on a failure nothing stays allocated.
int Gra_BeginEdit(QST_EDIT_SET** out, int mode, int* docOut);
void Gra_CommitEdit(QST_EDIT_SET* set);
void Gra_FreeEdit(QST_EDIT_SET** set);
