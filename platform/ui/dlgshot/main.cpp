// dlgshot FILE.zqr TEMPLATE-ID OUT.png
// Builds the dialog of a resource file as it is after its template (no
// code of the system behind it) and writes a picture of it. Runs on the
// offscreen platform when there is no display.
#include "platform/base/files.h"
#include "platform/ui/ui.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: dlgshot FILE.zqr TEMPLATE-ID OUT.png\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string text, err;
    if (!pbase::ReadFileText(argv[1], text)) {
        std::fprintf(stderr, "dlgshot: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!pui::AddResourceText(text, argv[1], &err)) {
        std::fprintf(stderr, "%s\n", err.c_str());
        return 1;
    }
    int id = std::atoi(argv[2]);
    if (const pui::DialogTemplate* t = pui::FindDialogTemplate(id)) {
        for (const auto& w : t->warnings)
            std::fprintf(stderr, "warning: %s\n", w.c_str());
    }
    pui::Dialog dlg(id);
    if (!dlg.Create()) {
        std::fprintf(stderr, "dlgshot: no dialog %d in %s\n", id, argv[1]);
        return 1;
    }
    dlg.Show(true);
    pui::ProcessEvents();
    if (!pui::SaveWindowPng(dlg, argv[3])) {
        std::fprintf(stderr, "dlgshot: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

// fontconfig's caches live until the process ends.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libfreetype\n";
}
