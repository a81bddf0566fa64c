// The skip notice before an operation that runs a questionnaire for
// respondents (publishing a web or collection survey, opening answer entry):
// the skips and branches of the questionnaires involved are checked and
// repaired again, and the user is warned when editing broke them or may have
// changed their meaning.
#pragma once

#include "tiles/skip_check.h"
#include "tiles/tile_list.h"

namespace pui {
class Wnd;
}

// What the notice needs of the document list; installed by the document
// list's code. A null member gives: no questionnaire, no list, an empty name,
// not a paged survey, nothing cleared.
struct SKIP_NOTICE_HOOKS {
    // Steps *pos to the next questionnaire of the list (Proj_NextDoc, kind 1):
    // 1 while one was found, 0 at the end.
    int (*nextQstnr)(void* docList, int* pos);
    // The body tile list, the name and the medium of document n.
    TILE_LIST* (*bodyList)(void* docList, int n);
    const char* (*docName)(void* docList, int n);
    int (*isPaged)(void* docList, int n);
    // Clears the "may have affected" mark (list flag bit 7) of questionnaire
    // n that has skip records, of every one for n 0 or below.
    void (*clearReviewMarks)(void* docList, int n);
};
void Skip_SetNoticeHooks(const SKIP_NOTICE_HOOKS* hooks);
const SKIP_NOTICE_HOOKS& Skip_NoticeHooks();

// Checks every questionnaire (docNum 0 or below) or only questionnaire
// docNum; the operation's name is built into the messages. Returns 1 when the
// caller must not go on: skips to correct, the user chose to examine them, or
// the check itself failed (its error stays on the stack for the error box).
int Skip_CheckBeforeStart(void* docList, pui::Wnd* owner, int docNum, const char* operation);

// Installs the question-store parts of the skip checks (tiles/skip_check.h):
// a question's scale and a grid's questions from the project's store. The
// document parts stay as installed.
void Skip_InstallStoreHooks(const SKIP_CHECK_HOOKS* documentParts);
