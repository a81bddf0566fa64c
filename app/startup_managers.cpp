// The project's manager kinds, each registered by its own subsystem: the one
// list of them, which start-up and the tests that make projects without it
// both run.
#include "answers/ans_managers.h"
#include "app/startup_hooks.h"
#include "interchange/maps_managers.h"
#include "project/proj_kinds.h"
#include "questionnaire/qst_managers.h"
#include "report/rpt_mgr.h"
#include "tiles/txsty_mgr.h"

void StartupHooks_RegisterManagers() {
    Proj_RegisterOwnManagers();
    Tiles_RegisterManagers();
    Qst_RegisterManagers();
    Ans_RegisterManagers();
    Rpt_RegisterManagers();
    Interchange_RegisterManagers();
}
