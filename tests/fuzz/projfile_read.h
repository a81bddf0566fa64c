// The project file fuzz target's read of one file, shared with the test that
// checks what it leaves open: the header, then for a file of a current
// revision the open for reading and the body read, for a 2.0 file its
// conversion. The reader closes the file either way. True when the body was
// read.
#pragma once

#include <cstdlib>

#include "answers/ans_access.h"
#include "platform/ui/system.h"
#include "project/projfile.h"
#include "project/project.h"
#include "tests/fuzz/quiet_seam.h"
#include "project/proj_convert20.h"
#include "tests/project_file/proj20_builder.h"
#include "tests/project_file/project_builder.h"
#include "util/progress.h"
#include "util/vellcore.h"

// The project and the answer layer as the reader needs them, once per
// process; questions to the user are answered with Cancel (the grid repair
// after an open may tell what it did). Null when the start failed.
inline MORVELL_UTIL* FuzzProj_Start() {
    static MORVELL_UTIL mu;
    static FILE_PROGRESS progress;
    static QuietSeam seam;
    static bool ready = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        pui::EnsureApp();
        pui::SetSeam(&seam);
        if (!Proj_StartForFiles(mu, progress)) return false;
        return true;
    }();
    return ready ? &mu : nullptr;
}

inline bool FuzzProj_ReadFile(const char* path) {
    PROJ_FILE_HDR hdr{};
    const int outcome = Proj_ReadFileHeader(path, nullptr, &hdr, nullptr, nullptr);
    RCD_FILE ctx{};
    if (outcome == PROJ_HDR_ADVED)
        return Proj_OpenOldFile(path, &hdr, &ctx) == 0 &&
               Proj_Convert20(Proj_Get(), &ctx, nullptr) == 0;
    if (outcome != 0 || hdr.revision <= 2900) return false;
    return Proj_OpenFileForRead(path, nullptr, &hdr, 0, &ctx) == 0 &&
           Proj_ReadFile(Proj_Get(), &ctx, nullptr, PROJ_READ_OPEN, nullptr, nullptr, nullptr) == 0;
}
