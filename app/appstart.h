// The start and end of the program's global state together with what the
// frame keeps beside it: the project, the web sessions and the remembered
// FTP passwords.
#pragma once

#include "util/morvell_util.h"

// 1, or 0 when the utility object cannot start.
int App_Start(MV_HINSTANCE instance, MV_HINSTANCE resInstance, const char* productName,
              const char* fullFormatName, const char* localFormatName);
void App_Exit(); // once only
