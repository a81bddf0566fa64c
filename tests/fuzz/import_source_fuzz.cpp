// Feeds arbitrary bytes as an import source to the answer import driver: a
// delimited file (comma or tab) or a file of web-form posts, opened, stamped
// and indexed against the program's first questionnaire, a field typed for
// a question and a test import run. Byte 0 chooses the kind, the delimiter
// and whether samples are made; the rest is the file. Every input ends in a
// result code, with nothing left on the error stack and every sample within
// its 100 characters.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "interchange/imp_run.h"
#include "interchange/qstnr_import.h"
#include "platform/base/files.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "tests/editing_ops/edit_start.h"
#include "util/packedstr.h"

namespace {

// Ends the run with the error stack's top pair shown.
[[noreturn]] void Stop(MORVELL_UTIL* u) {
    for (int i = 0; i < u->ErrStat_HowMany(); ++i)
        std::fprintf(stderr, "error 0x%04X 0x%04X\n", u->ErrStat_GetSrc(-i), u->ErrStat_GetErr(-i));
    __builtin_trap();
}

// Five questions of the text import, the same in every run.
bool AddQuestions() {
    const std::string path = "/tmp/zqimpsrcq" + std::to_string(::getpid()) + ".txt";
    const char text[] = "Age\r\nName\r\nColour\r\nCity\r\nScore\r\n";
    pbase::WriteFileAtomic(path, reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    DOCUMENT* doc = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    char message[400];
    Qst_ImportTextFile(doc, &imp, path.c_str(), 0, 0, message);
    QImp_Free(&imp);
    Undo_Clear(Undo_GetStack());
    return App_GetUtil()->ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqimpsrcfuzz") && AddQuestions();
    static const std::string path = "/tmp/zqimpsrcfuzz" + std::to_string(::getpid()) + ".txt";
    if (!ready || size < 1) return 0;
    pbase::WriteFileAtomic(path, data + 1, size - 1);
    const int kind = (data[0] & 1) ? IMP_KIND_WEBFORM : IMP_KIND_DELIMITED;
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, kind, (data[0] >> 1) & 1);
    if (!run) Stop(App_GetUtil());
    Imp_SetSourcePath(run, path.c_str());
    const int rc = Imp_OpenSource(run, nullptr, (data[0] >> 2) & 1);
    MORVELL_UTIL* u = App_GetUtil();
    if (u->ErrStat_HowMany()) Stop(u);
    const PACKEDSTR* samples = run->samples;
    for (int i = 0; i < PACKEDSTR::Count(samples); ++i) {
        const char* s = PACKEDSTR::GetStr(samples, i);
        if (s && std::strlen(s) > 100) Stop(u);
    }
    if (rc == 0 && run->fieldCount > 0) {
        // As the import sheet does: the source's own matching with the
        // questions' settings.
        if (IMPORT_MAP_LIST* list = ImpMaps_Project()) ImpMaps_Load(list, run, 0, 0);
        uint8_t used[kImpSampleSlots / 8 + 400] = {};
        char field[16];
        std::snprintf(field, sizeof field, "%d", 1 + data[0] % run->fieldCount);
        Imp_AssignField(run, 1 + (data[0] >> 3) % 5, 0, 0, field, used);
        std::string a, b;
        Imp_Run(run, nullptr, 1, &a, &b);
        for (int r = 0; r <= run->recordCount && r < 50; ++r)
            Imp_NextRecord(run, r, 1, 1, 1, 1, 1);
    }
    Imp_FreeRun(&run);
    if (u->ErrStat_HowMany() || Ans_GetSourceMode() != 1) Stop(u);
    return 0;
}
