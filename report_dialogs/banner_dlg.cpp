#include "report_dialogs/banner_dlg.h"

int Banner_RunEditor(pui::Wnd*, int, int, DOCUMENT*) {
    return 0;
}

void Banner_InstallEditor() {}
