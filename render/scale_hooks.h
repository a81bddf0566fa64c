// What scale painting needs of the answer database and of answer entry,
// reached through tables that those modules fill. Until the answer database
// fills its table no form has an answer; painting with form 0 is complete
// without either. Answer entry, above painting, must install its table: a
// form painted without it reports the missing operation.
#pragma once

#include <cstdint>

// The answers of a form. Each gives 0 when the answer was read and non-zero
// when there is none.
struct SCALE_ANS_HOOKS {
    // The multi-answer of a checkbox question as a bit set (bit k-1 for box
    // k; the n/a and Other positions follow the boxes) into size bytes.
    int (*multiAnsBits)(int question, int part, int form, uint8_t* bits, int size);
    // The single coded answer: rating value, box number or rank; 253 n/a,
    // 254 Other.
    int (*codedAns)(int question, int part, int form, int* value);
    // The answer text in a language slot (part 1: the Other text), cut to
    // size bytes with its terminator.
    int (*ansText)(int question, int part, int form, int language, char* out, int size);
};
// Null puts the defaults back.
void Scale_SetAnsHooks(const SCALE_ANS_HOOKS* hooks);
const SCALE_ANS_HOOKS& Scale_AnsHooks();

// The answer-entry state, asked while a form's answers are painted.
struct SCALE_PAINT_LOOKUPS {
    // 1 when the current form of answer entry skipped the question.
    int (*skippedByForm)(int question);
    // The text style number of written answers in answer entry; 0 none.
    int (*answerTextStyle)();
};
// Copied; null clears it.
void Scale_SetPaintLookups(const SCALE_PAINT_LOOKUPS* lookups);
const SCALE_PAINT_LOOKUPS& Scale_PaintLookups();
