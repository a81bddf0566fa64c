// Feeds arbitrary bytes to the survey data file reader as a file to import
// (open type 1, its own layout): every input must end in a result code,
// never a crash or an out-of-bounds access. After a successful open every
// field of every indexed form is read.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/fuzz/projfile_read.h"
#include "util/vellcore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The project file target's start.
    static MORVELL_UTIL* started = FuzzProj_Start();
    if (!started) return 0;
    MORVELL_UTIL& mu = *started;
    static const std::string path = "/tmp/sdffuzz" + std::to_string(::getpid()) + ".sde";
    pbase::WriteFileAtomic(path, data, size);
    SURVEY_DATA_FILE* f = nullptr;
    QST_STORE* store = nullptr;
    DOC_LIST* docs = nullptr;
    int damaged = 0;
    if (Ans_SdfOpen(nullptr, path.c_str(), 1, &f, &damaged, &store, &docs) == 0) {
        const std::vector<SDF_INDEX_ENTRY> index = f->index;
        for (const SDF_INDEX_ENTRY& e : index)
            for (size_t i = 0; i < f->fldSlot.size(); ++i) {
                uint8_t v[kAnsValueSize];
                Ans_SdfReadField(f, f->fldSlot[i], f->fldPart[i], e.form, v);
                mu.ErrStat_Clear(3);
            }
        Ans_SdfFindForm(f, -1);
        Ans_SdfClose(&f, 0);
    }
    mu.ErrStat_Clear(3);
    if (f) Ans_SdfClose(&f, 0);
    if (store) {
        SCALE_LIST* scales = store->scales;
        Qst_FreeStore(&store);
        if (scales) Scale_FreeList(&scales);
    }
    if (docs) Proj_FreeDocList(&docs);
    mu.ErrStat_Clear(3);
    return 0;
}
