// Stand-ins for the project file's entry points until that code is merged
// into this branch; this file goes when it is.
#include "project/projfile.h"
namespace {
PROJFILE_HOOKS g_h{};
}
void ProjFile_SetHooks(const PROJFILE_HOOKS* h) {
    g_h = h ? *h : PROJFILE_HOOKS{};
}
const PROJFILE_HOOKS& ProjFile_Hooks() {
    return g_h;
}
void ProjFile_InstallHooks() {}
int Proj_ValidateOpen(const char*, void*, RCD_FILE*, int*, int*, PROJ_FILE_HDR*) {
    return 0;
}
int Proj_OpenConvert(const char*, void*, RCD_FILE*, int, int, PROJ_FILE_HDR*) {
    return 0;
}
int Proj_SaveAs(const char*, void*, int, int) {
    return 0;
}
int Proj_OpenSaveTemp(PROJECT*, const char*, int, PROJ_SAVE_CTX*) {
    return 15;
}
int Proj_WriteFile(PROJECT*, PROJ_SAVE_CTX*, void*, int, int) {
    return 15;
}
