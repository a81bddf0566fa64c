// The history and access sections on an open record file.
#include "project/projhist.h"
#include "project/projutil.h"
#include "project/rcdio.h"

using namespace projutil;

namespace {

// Runs a section over the file, or reports a context without an open file.
template <typename T, typename F> int OnFile(T* obj, RCD_FILE* file, uint16_t src, F section) {
    MORVELL_UTIL* u = obj != nullptr ? obj->util : Proj_Get()->util;
    PROJ_RCDFILE_IO io(u, file);
    if (obj != nullptr && !io.IsOpen()) {
        if (Refuse(u, src)) return TopErr(u);
        return Fail(u, src, 0xD005);
    }
    return section(obj, io);
}

} // namespace

int Proj_WriteHistory(PROJ_HISTORY* h, RCD_FILE* file) {
    return OnFile(h, file, 0x3117, Proj_WriteHistoryIo);
}

int Proj_ReadHistory(PROJ_HISTORY* h, RCD_FILE* file) {
    return OnFile(h, file, 0x3118, Proj_ReadHistoryIo);
}

int Proj_WriteAccess(PROJ_ACCESS* a, RCD_FILE* file) {
    return OnFile(a, file, 0x3131, Proj_WriteAccessIo);
}

int Proj_ReadAccess(PROJ_ACCESS* a, RCD_FILE* file) {
    return OnFile(a, file, 0x312F, Proj_ReadAccessIo);
}
