// Answers written as text, and answers converted from one scale to another.
#pragma once

#include "questionnaire/scale_parse.h"

// mode 0 and above: labels in that language slot; -1 position numbers; -2
// numbers with "na" and "ot"; -3 legends. out holds 10,001 characters.
void Scale_FmtAnsText(const SCALE_RCD* s, const void* value, int mode, const SC_ANS_LABELS* doc,
                      char* out);
int Scale_ConvAns(void* out, int otherPart, const SCALE_RCD* src, const SCALE_RCD* dst,
                  const void* value, const char* const* srcOther, const SC_ANS_LABELS* doc,
                  const void* pwd, const ANS_CHECK_OPTS* opts);
int Scale_ConvAnsValue(void* out, const SCALE_RCD* src, const SCALE_RCD* dst, const void* value,
                       const char* const* srcOther, const SC_ANS_LABELS* doc, const void* pwd,
                       const ANS_CHECK_OPTS* opts);
int Scale_ConvAnsToBoxes(void* out, int otherPart, const SCALE_RCD* src, const SCALE_RCD* dst,
                         const void* value, const char* const* srcOther, int useMap,
                         const SC_ANS_LABELS* doc, const ANS_CHECK_OPTS* opts);
