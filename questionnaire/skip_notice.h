// The skip notice before an operation that runs a questionnaire for
// respondents (publishing a web or collection survey, opening answer entry):
// the skips and branches of the questionnaires involved are checked and
// repaired again, and the user is warned when editing broke them or may have
// changed their meaning.
#pragma once

#include "tiles/skip_check.h"
#include "tiles/tile_list.h"

struct DOC_LIST;
namespace pui {
class Wnd;
}

// Checks every questionnaire (docNum 0 or below) or only questionnaire
// docNum; the operation's name is built into the messages. Returns 1 when the
// caller must not go on: skips to correct, the user chose to examine them, or
// the check itself failed (its error stays on the stack for the error box).
int Skip_CheckBeforeStart(DOC_LIST* docList, pui::Wnd* owner, int docNum, const char* operation);
