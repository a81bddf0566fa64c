// Compiles arbitrary text as a form select's rule in a project that holds a
// question of every scale kind, a rescale and form selects (one with
// weights, two naming each other, a chain): every input must give 0 or an
// error kind 1 to 11 at a position from 1 to its length + 1, never a crash,
// an out-of-bounds read, a runaway nesting or a leak.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "answers/rule.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/rescale.h"
#include "tests/fuzz/quiet_seam.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "util/vellcore.h"

namespace {

MORVELL_UTIL gUtil;
QuietSeam gSeam;

void AddSelect(const char* rule, uint8_t* weights) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    s.rule = projutil::DupStr(&gUtil, rule);
    s.weights = weights;
    FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
}

bool Start() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    pui::SetSeam(&gSeam);
    if (gUtil.InitInstance(nullptr, nullptr, nullptr, "Zentriq") != 1) return false;
    Proj_Init(Proj_Get(), &gUtil);
    UseProgramManagers();
    // The frame's side of closing and resetting, as the other tests have it.
    UseQuietFrame();
    if (Proj_Reset(Proj_Get(), 0)) return false;
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    const int kinds[] = {SC_WRITTEN,  SC_NUMBERS,  SC_RATING, SC_CHECKBOX,
                         SC_CHECKBOX, SC_DATETIME, SC_RANK};
    for (int i = 0; i < int(sizeof kinds / sizeof kinds[0]); ++i) {
        SCALE_RCD sc;
        Scale_InitRecord(&sc, -1, 0);
        Scale_InitRecord(&sc, kinds[i], kinds[i] == SC_CHECKBOX);
        if (kinds[i] == SC_RATING) sc.rateMin = 1, sc.rateMax = 5;
        if (kinds[i] == SC_CHECKBOX) {
            sc.boxCount = 4;
            sc.boxes->flags |= i == 3 ? kBoxMulti : kBoxOther;
        }
        if (kinds[i] == SC_RANK) Scale_SetRankCount(&sc, 3);
        Scale_SetAnsSize(&sc);
        Scale_AppendRecord(scales, &sc);
        QST_RCD q;
        Qst_Init(&q);
        q.scale = int16_t(scales->count);
        Qst_Add(Qst_ProjectStore(), &q, 0);
    }
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_RATING;
    r.rateLow = 1;
    r.rateHigh = 5;
    r.inputs = 5;
    r.outputs = 2;
    Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
    uint8_t* w = nullptr;
    FormWgt_New(&w, 1, 0);
    AddSelect("Q3 = 1", nullptr);
    AddSelect("Q3 = 2", w);
    AddSelect("FS4 = T", nullptr);
    AddSelect("FS3 = F", nullptr);
    for (int i = 5; i < 90; ++i) {
        char rule[32];
        std::snprintf(rule, sizeof rule, "FS%d = T OR Q1 = \"a\"", i + 1);
        AddSelect(i < 89 ? rule : "Q2 > 1", nullptr);
    }
    return gUtil.ErrStat_HowMany() == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Start();
    if (!ready) __builtin_trap(); // a fuzzer whose set-up failed would test nothing
    // The text in a block of its own, so that a read past it is caught.
    char* text = static_cast<char*>(std::malloc(size + 1));
    std::memcpy(text, data, size);
    text[size] = 0;
    const long len = long(std::strlen(text));
    FORM_SEL s;
    FormSel_InitRecord(&s);
    RULE_PROGRAM* prog = nullptr;
    const int32_t code = Rule_Compile(&s, text, &prog);
    if (code != 0) {
        const int kind = Rule_ErrKind(code), pos = Rule_ErrPos(code);
        if (kind < 1 || kind > 11 || pos < 1 || pos > len + 1 || prog) __builtin_trap();
    } else if (len > 0 && !prog) {
        __builtin_trap();
    }
    Rule_FreeProgram(&s, &prog);
    std::free(text);
    gUtil.ErrStat_Clear(3);
    // The selects the rule evaluated are made new for the next input.
    FormSel_InvalidateAll(FormSel_ProjectList());
    return 0;
}
