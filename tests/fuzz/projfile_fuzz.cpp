// Feeds arbitrary bytes to the project file reader as a project file: every
// input must end in a result code, never a crash or an out-of-bounds access.
// After a successful open every cell of every form is read through the
// answer layer, in each of its forms.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "platform/base/files.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "tests/fuzz/projfile_read.h"
#include "util/vellcore.h"

namespace {

// Every part of every slot of the database and of the question store, for
// the forms that can hold a cell (no more than the file has bytes).
void ReadEveryCell(MORVELL_UTIL& mu, size_t fileSize) {
    const ANS_DB* db = Ans_ProjectDb();
    if (!db) return;
    QST_STORE* store = Qst_ProjectStore();
    const int forms = int(std::min<int64_t>(Ans_GetFormCount(), int64_t(fileSize)));
    const int slots = std::max<int>(db->slotCount, Qst_Count(store));
    for (int n = 1; n <= forms; ++n) {
        for (int q = 0; q <= slots && q <= Qst_Count(store); ++q) {
            for (int p = 0; p < 4; ++p) {
                uint8_t v[kAnsValueSize];
                const char* text = nullptr;
                const uint8_t* bits = nullptr;
                int coded = 0;
                float number = 0;
                DATETIME_ANS when{};
                Ans_GetRawAns(q, p, n, v, nullptr, 0);
                Ans_GetAnsText(q, p, n, 0, &text);
                Ans_GetCodedAns(q, p, n, &coded);
                if (q > 0 && p == 0) {
                    Ans_GetNumberAns(q, p, n, &number);
                    Ans_GetDateTimeAns(q, p, n, &when);
                }
                if (q > 0) Ans_GetMultiAnsBits(q, p, n, &bits);
                mu.ErrStat_Clear(3);
            }
        }
        // The database's own slots, the ones no question reads included.
        for (int q = 0; q <= db->slotCount; ++q)
            for (int p = 0; p < 4; ++p) {
                uint8_t v[kAnsValueSize];
                Ans_ReadColValue(Ans_ProjectDb(), q, p, n, v, 1);
            }
        Ans_GetFormStatus(n);
        mu.ErrStat_Clear(3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MORVELL_UTIL* mu = FuzzProj_Start();
    if (!mu) return 0;
    static const std::string path = "/tmp/zq5fuzz" + std::to_string(::getpid()) + ".zq5";
    pbase::WriteFileAtomic(path, data, size);
    if (FuzzProj_ReadFile(path.c_str())) ReadEveryCell(*mu, size);
    mu->ErrStat_Clear(3);
    return 0;
}
