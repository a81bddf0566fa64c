// The record pass as the import driver calls it: the scans, the record
// test, the conversion with its mismatch count, the log sections, and the
// answer source of a pending run that feeds the project save.
#include <cstring>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"

namespace {

// One more mismatching record when the conversion counted errors, one more
// answer joined when it joined line breaks.
void NoteMismatch(IMPORT_RUN* run, int32_t record) {
    if (run->convJoined) ++run->joinedCount;
    if (run->convErrors == 0) return;
    if (run->mismatchCount == 0) run->firstMismatch = record;
    ++run->mismatchCount;
    run->mismatchReasons |= run->convErrorSet;
}

void ClearErrors(IMPORT_RUN* run) {
    run->convErrors = 0;
    run->convErrorSet = 0;
    run->convJoined = 0;
}

} // namespace

int Imp_ConvertForLog(IMPORT_RUN* run, int record, int question, int part) {
    // A question without answers (a map may name one) has nothing to convert.
    if (question > 0 && !Imp_TakesAnswers(question)) return -1;
    ClearErrors(run);
    const int rc = Imp_ConvertField(run, record, question, part, 1, nullptr, 1);
    NoteMismatch(run, record);
    return rc;
}

int Imp_PendingFindForm(IMPORT_RUN* run, int n, int q, int p, int* record) {
    const int32_t r = Imp_RecordOfForm(run, n, q, p);
    if (r <= 0) return -1;
    *record = r;
    return 0;
}

int Imp_PendingReadAns(IMPORT_RUN* run, int q, int p, int record, int n, void* value) {
    const bool existing = n >= 1 && n <= run->formsBefore;
    int field = 0;
    if (existing && q == 0 && p == 0 && !Imp_MapEntry(run, 0, 0, &field))
        return -2; // an existing form keeps its flag word
    ClearErrors(run);
    int rc = Imp_GetAnswer(run, q, p, record, n, 1, value, 1);
    // The field's forms come in their order, a second time for a field
    // whose texts are pooled: each form of the field counts once.
    if (q == run->countedQst && p == run->countedPart && n > run->countedForm) {
        run->countedForm = n;
        NoteMismatch(run, record);
    }
    if (existing && q == 0 && p == 0 && rc == 0) {
        // A mapped document moves the form; its status and marks stay.
        uint8_t old[32] = {};
        if (Ans_ReadColValue(Ans_ProjectDb(), 0, 0, n, old, 0) == 0) {
            uint32_t was = 0, word = 0;
            std::memcpy(&was, old, 4);
            std::memcpy(&word, value, 4);
            const uint32_t doc = FORM_QSTNR_MASK << FORM_QSTNR_SHIFT;
            word = (was & ~doc) | (word & doc);
            std::memcpy(value, &word, 4);
        }
    }
    return rc;
}
