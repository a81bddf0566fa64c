/*
 * Starts and ends the global state in opposite order: the project is initialised after the state
 * that supplies its utility object, and shut down before that state goes.
 */
#include "app/appstart.h"

#include "answers_ui/ent_session.h"
#include "appstate/appglob.h"
#include "platform/base/runstate.h"
#include "project/project.h"
#include "publish/inet.h"
#include "publish_ui/ftp_dlg.h"

int App_Start(MV_HINSTANCE instance, MV_HINSTANCE resInstance, const char* productName,
              const char* fullFormatName, const char* localFormatName) {
    if (App_StartState(instance, resInstance, Proj_GetFileProgress(), productName, fullFormatName,
                       localFormatName) != 1)
        return 0;
    Proj_Init(Proj_Get(), App_GetUtil());
    return 1;
}

void App_Exit() {
    APP_START* start = App_GetStart();
    if (!start->started) return;
    // Cleared before the teardown, so a further call returns at once.
    start->started = 0;
    Ent_EndWithProgram();
    Inet_EndSession();
    CWebFtpDlgKV::ForgetSessionPasswords();
    pbase::RunState_Forget();
    Proj_Shutdown(Proj_Get());
    App_ExitState();
}
