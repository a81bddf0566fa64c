// What scale painting needs of answer entry, above it: the answer-entry
// state, asked while a form's answers are painted (painting with form 0 asks
// nothing). Answer entry installs it at start-up; a form painted without it
// reports the missing operation.
#pragma once

struct SCALE_PAINT_LOOKUPS {
    // 1 when the current form of answer entry skipped the question.
    int (*skippedByForm)(int question);
    // The text style number of written answers in answer entry; 0 none.
    int (*answerTextStyle)();
};
// Copied; null clears it.
void Scale_SetPaintLookups(const SCALE_PAINT_LOOKUPS* lookups);
const SCALE_PAINT_LOOKUPS& Scale_PaintLookups();
