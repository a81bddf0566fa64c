// Feeds arbitrary bytes as a delimited file to a whole test import into a
// fixed project of five questions and three forms (added once by a file
// import and a save): every field after the options is mapped, the key, its
// rules and the first-record use come from the options. Bytes 0 and 1 are
// the options, the rest is the file. Every input ends in a result code with
// nothing on the error stack, every disposition names a form of the run or
// a reject code, and every form's record points back at a record that fills
// it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange/qstnr_import.h"
#include "platform/base/files.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "questionnaire/qst_store.h"
#include "tests/editing_ops/edit_start.h"

namespace {

[[noreturn]] void Stop(MORVELL_UTIL* u, const char* why) {
    std::fprintf(stderr, "%s\n", why);
    for (int i = 0; i < u->ErrStat_HowMany(); ++i)
        std::fprintf(stderr, "error 0x%04X 0x%04X\n", u->ErrStat_GetSrc(-i), u->ErrStat_GetErr(-i));
    __builtin_trap();
}

std::string Folder() {
    return "/tmp/zqimppass" + std::to_string(::getpid());
}

IMPORT_RUN* OpenRun(const std::string& path, int tab) {
    IMPORT_RUN* run = nullptr;
    Imp_NewRun(&run, IMP_KIND_DELIMITED, tab);
    if (!run) return nullptr;
    Imp_SetSourcePath(run, path.c_str());
    if (Imp_OpenSource(run, nullptr, 1) != 0 && !App_GetUtil()->ErrStat_HowMany()) {
        Imp_FreeRun(&run);
        return nullptr;
    }
    if (IMPORT_MAP_LIST* list = ImpMaps_Project()) ImpMaps_Load(list, run, 0, 0);
    return run;
}

// Five questions of the text import and three forms of a file import.
bool Prepare() {
    const std::string dir = Folder();
    pbase::CreateDir(dir, true);
    const std::string qpath = dir + "/q.txt";
    const char text[] = "Age\r\nName\r\nColour\r\nCity\r\nScore\r\n";
    pbase::WriteFileAtomic(qpath, reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
    DOCUMENT* doc = Proj_GetDoc(static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]), 1);
    QSTNR_IMPORT imp;
    Imp_InitQstnrImportOpts(&imp);
    char message[400];
    Qst_ImportTextFile(doc, &imp, qpath.c_str(), 0, 0, message);
    QImp_Free(&imp);
    Undo_Clear(Undo_GetStack());
    const std::string project = dir + "/fixed.zq5";
    if (Proj_SaveAs(project.c_str(), nullptr, 0, 0) != 1) return false;
    const std::string forms = dir + "/forms.csv";
    const char rows[] = "a,b,c,d,e\r\n31,ann,red,rome,4\r\n45,bob,blue,oslo,2\r\n27,cy,red,,5\r\n";
    pbase::WriteFileAtomic(forms, reinterpret_cast<const uint8_t*>(rows), sizeof rows - 1);
    IMPORT_RUN* run = OpenRun(forms, 0);
    if (!run) return false;
    run->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
    uint8_t used[8] = {};
    for (int f = 1; f <= 5; ++f)
        Imp_AssignField(run, f, 0, 0, std::to_string(f).c_str(), used);
    std::string a, b;
    bool ok = Imp_Run(run, nullptr, 0, &a, &b) == 0 &&
              Proj_SaveAs(project.c_str(), nullptr, 0, 0) == 1;
    Imp_TakePending();
    Imp_FreeRun(&run);
    return ok && Ans_GetFormCount() == 3 && App_GetUtil()->ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = EditOps_StartProgramState("zqimppassfuzz") && Prepare();
    static const std::string path = Folder() + "/input.txt";
    MORVELL_UTIL* u = App_GetUtil();
    if (!ready) Stop(u, "not started");
    if (size < 2) return 0;
    pbase::WriteFileAtomic(path, data + 2, size - 2);
    const uint8_t o = data[0], p = data[1];
    IMPORT_RUN* run = OpenRun(path, o & 1);
    if (u->ErrStat_HowMany()) Stop(u, "open");
    if (!run) return 0;
    IMPORT_MAP& m = run->working;
    m.flags |= uint32_t(p & 3) << IMP_MAP_FIRST_SHIFT;
    uint8_t used[kImpSampleSlots / 8 + 400] = {};
    // Fields 1-5 feed the questions, field 6 the unique ID, field 7 the
    // form number, as far as the file has them.
    for (int f = 1; f <= run->fieldCount && f <= 7; ++f) {
        const int q = f <= 5 ? f : 0;
        const int part = f == 6 ? 3 : 0;
        Imp_AssignField(run, f == 7 ? -1 : q, part, 0, std::to_string(f).c_str(), used);
    }
    if (o & 2) {
        m.flags |= IMP_MAP_KEYED;
        m.keyQst = int16_t(int(o >> 2 & 7) - 5); // -5..2
        if (m.keyQst == 0) m.keyQst = 2;
        m.keyField = (p & 4) && run->fieldCount >= 2 ? 2 : 0;
    }
    m.keyOpts = uint32_t(p >> 3) * 0x9E3779B1u & 0x7FFF;
    std::string a, b;
    Imp_Run(run, nullptr, 1, &a, &b);
    if (u->ErrStat_HowMany()) Stop(u, "run");
    const int forms = run->formsBefore + run->formsAdded;
    if (run->dispositions)
        for (int32_t r = 1; r <= run->recordCount; ++r) {
            const int d = run->dispositions[r - 1];
            if (d < -9 || d > forms) Stop(u, "disposition");
        }
    for (int f = 1; f <= forms; ++f) {
        const int32_t r = Imp_RecordOfForm(run, f, 1, 0);
        if (r < 0 || r > run->recordCount) Stop(u, "form record");
        if (r > 0 && run->dispositions[r - 1] <= 0) Stop(u, "form of a rejected record");
    }
    Imp_FreeRun(&run);
    if (u->ErrStat_HowMany() || Ans_GetSourceMode() != 1) Stop(u, "after");
    return 0;
}
