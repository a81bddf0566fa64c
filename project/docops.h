// Operations on the document list as a whole: inserting, deleting, closing
// and deleting, moving and copying documents, replacing a questionnaire's
// web-survey or disk/kiosk settings, freeing answer entry's document copies,
// the test whether a questionnaire has collected forms, and the update
// brackets with which every editing command encloses its changes.
//
// Update brackets: a command calls Proj_BeginUpdate, keeps the level it
// returns, makes its changes and calls Proj_EndUpdate with that level. The
// brackets nest (ends come innermost first); only the formatting of the
// documents waits for the outermost end, notices and change marks happen at
// once.
#pragma once

#include <cstdint>

#include "project/doclist.h"

struct WEB_SETTINGS;
struct KIOSK_SETTINGS;

// State-word bit 3: no formatting when the outermost update ends.
constexpr uint16_t DOCLIST_STATE_NO_FORMAT = 1u << 3;
// State-word bits 1, 2 and 4: the list is busy and cannot be duplicated.
constexpr uint16_t DOCLIST_STATE_BUSY = 0x16;
// Options word bit 7: several tiles of a questionnaire may show one question.
constexpr uint16_t DOCLIST_OPT_SHARED_QSTS = 1u << 7;

// Form flag word: bits 0-1 status (0 normal), bits 4-13 the questionnaire.
inline bool Form_IsNormal(uint32_t flags) {
    return (flags & 3) == 0;
}
inline int Form_Qstnr(uint32_t flags) {
    return int((flags >> 4) & 0x3FF);
}

// The number given to the document (0 after an error). A position below 1
// or beyond the count appends. The list takes over the record and every
// block it points to.
int Proj_InsertDoc(DOC_LIST* l, DOCUMENT* rec, int pos, int quiet);
int Proj_DeleteDoc(DOC_LIST* l, int n);
int Proj_CloseDeleteDoc(DOC_LIST* l, int n);
// Moves document source to before target (below 1 or beyond the count: the
// end).
int Proj_MoveDoc(DOC_LIST* l, int target, int source);
// A working copy of document n into the caller's record (overwritten, not
// freed), without links to the list or a window.
int Proj_CopyDocInto(DOC_LIST* l, DOCUMENT* target, int n, int withTiles, int ownFigures);

int Proj_BeginUpdate(DOC_LIST* l);
int Proj_EndUpdate(DOC_LIST* l, int level, void* parent, int scroll);

// 1 when a normal form was entered with questionnaire n.
int Proj_QstnrHasForms(DOC_LIST* l, int n);

// The document takes the record (the old one is freed with what it owns).
int Doc_SetWebSettings(DOCUMENT* d, WEB_SETTINGS* w);
int Doc_SetKioskSettings(DOCUMENT* d, KIOSK_SETTINGS* k);

int Proj_FreeEntryDocs(DOC_LIST* l);
// The answer-entry copies of the questionnaires (entry n-1 for document n,
// none for reports), their view window the answer-entry window: 0xD003
// without a list, 0xD001 without a window, 0xD011 when copies exist. What
// was built before an error stays.
int DocList_MakeEntryCopies(DOC_LIST* l, void* window);
