// The program's start as the benchmarks need it: the offscreen platform, the
// application object, the program's own hooks (a save and a new project lay
// out and repaint their documents through them; without them such a call is
// refused with 0xD013 and the save fails), then the project file's start
// with its quiet frame.
#pragma once

#include <cstdlib>
#include <string>

#include "app/startup_hooks.h"
#include "platform/ui/system.h"
#include "project/projfile.h"
#include "tests/project_file/project_builder.h"

inline bool Bench_StartProgram(MORVELL_UTIL& mu, FILE_PROGRESS& progress) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    StartupHooks_Install();
    return Proj_StartForFiles(mu, progress);
}

// Opens the project file as File Open does: Proj_ValidateOpen, then
// Proj_OpenConvert; false when either failed.
inline bool Bench_OpenProject(const std::string& path) {
    RCD_FILE ctx{};
    PROJ_FILE_HDR hdr{};
    int outcome = 0, readOnly = 0;
    return Proj_ValidateOpen(path.c_str(), nullptr, &ctx, &outcome, &readOnly, &hdr) &&
           Proj_OpenConvert(path.c_str(), nullptr, &ctx, outcome, readOnly, &hdr);
}
