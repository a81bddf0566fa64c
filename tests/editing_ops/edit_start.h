// The program's state without its windows, for the fuzz target and the speed
// figures of the edit operations: the globals over a folder of the process's
// own, the start-up hooks, undo, File New, and a seam that answers every
// message box with its first button and cancels everything else.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "appstate/appglob.h"
#include "app/appstart.h"
#include "app/startup_hooks.h"
#include "platform/base/files.h"
#include "platform/ui/ui.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/undo.h"

class EditQuietSeam : public pui::Seam {
public:
    int RunModal(pui::TopWnd&, const pui::Request&) override { return pui::kIdCancel; }
    int MessageBox(pui::Wnd*, const pui::Request& r, uint32_t) override {
        return r.buttons.empty() ? pui::kIdOk : r.buttons[0];
    }
    bool FileDialog(pui::Wnd*, const pui::Request&, pui::FileDialogArgs&) override { return false; }
    bool FolderDialog(pui::Wnd*, const pui::Request&, std::string&) override { return false; }
    bool ColourDialog(pui::Wnd*, const pui::Request&, pui::Colour&) override { return false; }
    bool FontDialog(pui::Wnd*, const pui::Request&, pui::FontChoice&) override { return false; }
    bool PrintDialog(pui::Wnd*, const pui::Request&, pui::PrintChoice&) override { return false; }
    uint32_t DragDrop(pui::Wnd*, const pui::Request&, const pui::ClipData&, uint32_t) override {
        return pui::kDropNone;
    }
};

// True when the state is ready (once per process).
inline bool EditOps_StartProgramState(const char* name) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    static EditQuietSeam seam;
    pui::SetSeam(&seam);
    const std::string root = std::string("/tmp/") + name + std::to_string(::getpid());
    for (const char* d : {"", "/prog", "/docs", "/cfg"})
        pbase::CreateDir(root + d);
    pbase::WriteFileAtomic(root + "/prog/zq50", reinterpret_cast<const uint8_t*>("x"), 1);
    static pui::Settings settings("Morvell Software", "Zentriq5", root + "/cfg");
    static APP_ENV env;
    env.programFile = root + "/prog/zq50";
    env.documentsFolder = root + "/docs";
    env.settings = &settings;
    env.styleInstalled = [](const char*, bool, bool) { return true; };
    env.trueTypeCount = [] { return 40; };
    App_SetEnv(&env);
    App_SetOptionDefaults();
    if (App_Start(nullptr, nullptr, "Zentriq", "Zentriq 5.0A Full", "Zentriq 5.0A Local") != 1)
        return false;
    App_LoadStartupSettings(nullptr);
    StartupHooks_Install();
    Undo_Init(Undo_GetStack(), 1);
    return Proj_Reset(Proj_Get(), PROJ_NEW_DOCS) == 0;
}
