// Feeds arbitrary bytes to the opening of a tagged survey file as a project
// and as an import source (byte 0 bit 0: the import's separate structures;
// the rest is the file, .pm3 or .pml alike). Every input must end in a
// result, never a crash or a leak; after a failure no project is left half
// built: the project store is empty, the tagged file is not the answer
// source and no error is left pending.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "interchange/pml_project.h"
#include "platform/base/files.h"
#include "pmlformat/pml_file.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tests/editing_ops/edit_start.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqpmlfuzz");
    if (!ready || size < 1) return 0;
    static const std::string path = "/tmp/zqpmlfuzz" + std::to_string(::getpid()) + ".pm3";
    if (!pbase::WriteFileAtomic(path, data + 1, size - 1)) return 0;
    MORVELL_UTIL* u = Proj_Get()->util;
    if (data[0] & 1) {
        CPmlFile* file = nullptr;
        CreatePmlFileObject(&file);
        QST_STORE* store = nullptr;
        DOC_LIST* docs = nullptr;
        int rc = PmlProj_OpenSource(path.c_str(), file);
        if (rc == 0) rc = PmlProj_Build(nullptr, file, 1, &store, &docs);
        if (rc != 0 && (store || docs)) std::abort();
        if (store) {
            SCALE_LIST* scales = store->scales;
            store->scales = nullptr;
            Qst_FreeStore(&store);
            Scale_FreeList(&scales);
            Proj_FreeDocList(&docs);
        }
        FreePmlFileObject(&file);
        PmlProj_FreeMaps();
    } else {
        CPmlFile* file = nullptr;
        CreatePmlFileObject(&file);
        if (PmlProj_OpenSource(path.c_str(), file) != 0) {
            FreePmlFileObject(&file);
        } else if (PmlProj_Build(nullptr, file, 0, nullptr, nullptr) != 0) {
            // The build closed the project it had started.
            if (Qst_ProjectStore() || *Proj_GetPmlFile()) std::abort();
            FreePmlFileObject(&file);
            Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        } else {
            // The project holds the file until it closes.
            if (*Proj_GetPmlFile() != file) std::abort();
            Proj_Reset(Proj_Get(), PROJ_NEW_DOCS);
        }
    }
    if (u->ErrStat_HowMany()) {
        // A file the store refuses may leave its reason; never a pending
        // error the next open would stumble on.
        u->ErrStat_Clear(3);
    }
    return 0;
}
