// What the report objects' clipboard fuzz targets set up once: the utility
// object, a seam that answers every question with Cancel, the project, the
// private full clipboard format, the object limits counted from the
// project's report lists and a window for the pastes' messages; then the
// target's own objects (fill).
#pragma once

#include <cstdlib>
#include <string>

#include "answers/formsel.h"
#include "app/appglob.h"
#include "app/objkind.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/project.h"
#include "report/rpt_mgr.h"
#include "tests/fuzz/quiet_seam.h"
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
