// What the report objects' clipboard fuzz targets set up once: the utility
// object, a seam that answers every question with Cancel, the project, the
// private full clipboard format, the object limits counted from the
// project's report lists and a window for the pastes' messages; then the
// target's own objects (fill), made with the builders below.
#pragma once

#include <cstdlib>
#include <string>

#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/rpt_mgr.h"
#include "tests/fuzz/quiet_seam.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "util/vellcore.h"

inline MORVELL_UTIL& FuzzUtil() {
    static MORVELL_UTIL u;
    return u;
}

// The owner window (dialog template id) and the full format come back.
inline bool FuzzReportStart(int dialogId, bool (*fill)(), pui::Dialog** owner, uint32_t* full) {
    static QuietSeam seam;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    pui::SetSeam(&seam);
    if (FuzzUtil().InitInstance(nullptr, nullptr, nullptr, "Zentriq") != 1) return false;
    Proj_Init(Proj_Get(), &FuzzUtil());
    UseProgramManagers();
    // The frame's side of closing and resetting, as the other tests have it.
    UseQuietFrame();
    *full = pui::RegisterClipboardFormat("Zentriq 5.0A Full");
    App_GetStart()->clipFormatFull = uint16_t(*full);
    static const OBJ_COUNT_HOOKS hooks{[](uint32_t kind, int* count) {
                                           return Rpt_ManagerCount(kind, count) ||
                                                  FormSel_ManagerCount(kind, count);
                                       },
                                       nullptr};
    App_SetObjCountHooks(&hooks);
    std::string err;
    const std::string tpl = "dialog " + std::to_string(dialogId) + " \"Owner\" 300 200 { }";
    if (!pui::AddResourceText(tpl.c_str(), "fuzz", &err)) return false;
    *owner = new pui::Dialog(dialogId);
    return (*owner)->Create() && fill();
}

// File New with the paste map of a one-language clipboard block.
inline bool FuzzNewProject() {
    if (Proj_Reset(Proj_Get(), 0)) return false;
    LANG_TABLE* t = Lang_ProjectTable();
    if (!t) return false;
    t->pastedCount = 1;
    t->pasteMap[0] = 0;
    return true;
}

// n questions on a new rating scale.
inline void FuzzAddRatingQuestions(int n) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD sc;
    Scale_InitRecord(&sc, -1, 0);
    Scale_InitRecord(&sc, SC_RATING, 0);
    Scale_AppendRecord(scales, &sc);
    for (int i = 0; i < n; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        q.scale = scales->count;
        Qst_Insert(Qst_ProjectStore(), &q, 0, 1);
    }
}

inline void FuzzAddWrittenRescale() {
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_WRITTEN;
    Rescale_Insert(Rescale_ProjectList(), &r, 0, 1);
}

// A group of one item.
inline void FuzzAddGroup(int kind, ITEM_REF item, int16_t rescale) {
    QGROUP grp;
    QGroup_Init(&grp);
    grp.options = uint32_t(kind);
    grp.itemCount = 1;
    void* items = nullptr;
    FuzzUtil().ShoAlloc(&items, int32_t(sizeof(QGROUP_ITEM)));
    grp.items = static_cast<QGROUP_ITEM*>(items);
    QGroupItem_Init(grp.items);
    grp.items[0].item = item;
    grp.items[0].rescale = rescale;
    QGroup_Insert(QGroup_ProjectList(), &grp, 0, 1);
}

inline void FuzzAddSelect() {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    FuzzUtil().ShoStrCpy(&s.name, "Select");
    FuzzUtil().ShoStrCpy(&s.rule, "Q1 = 1");
    FormSel_Insert(FormSel_ProjectList(), &s, 0, 1);
}
