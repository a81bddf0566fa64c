// Feeds arbitrary bytes as a delimited file to a whole test import into a
// fixed project of six questions and three forms (added once by a file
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
#include "platform/base/files.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tests/editing_ops/edit_start.h"

namespace {

[[noreturn]] void Stop(MORVELL_UTIL* u, const char* why) {
    std::fprintf(stderr, "%s\n", why);
    QST_STORE* q = Qst_ProjectStore();
    for (int i = 1; i <= Qst_Count(q); ++i) {
        const SCALE_RCD* sc = Qst_GetScale(q, i);
        std::fprintf(stderr, "Q%d scale kind %d size %d\n", i, sc ? int(sc->flags & 0xF) : -1,
                     sc ? int(sc->ansSize) : -1);
    }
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

int AddScale(int kind) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    if (kind == SC_RATING) {
        r.rateMin = 1;
        r.rateMax = 5;
    }
    if (kind == SC_CHECKBOX) r.boxCount = 3;
    Scale_SetAnsSize(&r);
    Scale_AppendRecord(scales, &r);
    return scales->count;
}

// Questions of a number, a written answer, a checkbox, a rating, a date and
// one without a scale; three forms of a file import.
bool Prepare() {
    const std::string dir = Folder();
    pbase::CreateDir(dir, true);
    for (int kind : {int(SC_NUMBERS), int(SC_WRITTEN), int(SC_CHECKBOX), int(SC_RATING),
                     int(SC_DATETIME), 0}) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(kind ? AddScale(kind) : 0);
        Qst_Add(Qst_ProjectStore(), &r, 0);
    }
    Undo_Clear(Undo_GetStack());
    const std::string project = dir + "/fixed.zq5";
    if (Proj_SaveAs(project.c_str(), nullptr, 0, 0) != 1) return false;
    const std::string forms = dir + "/forms.csv";
    const char rows[] = "a,b,c,d,e\r\n31,ann,1,4,3/4/2020\r\n45,bob,2,2,\r\n27,cy,,5,1/1/1999\r\n";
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
    // form number, field 8 the question without a scale, as far as the file
    // has them.
    for (int f = 1; f <= run->fieldCount && f <= 8; ++f) {
        const int q = f <= 5 ? f : f == 8 ? 6 : 0;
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
