/*
 * Builds a started program state over a temporary folder and takes it down again. Start sets the
 * environment before the program's own start-up, and installs hooks, undo and managers before
 * Proj_Reset creates the new project. Stop leaves the folders alone, so Stop followed by Start
 * acts as a restart over the same settings.
 */
#include "tree_fixture.h"

#include "app/appstart.h"
#include "app/startup_hooks.h"
#include "platform/base/files.h"
#include "project/undo.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
// Style and face queries get fixed answers, so results do not depend on the fonts of the machine.
bool AllStyles(const char*, bool, bool) {
    return true;
}
int ManyFaces() {
    return 40;
}
} // namespace

void TreeAppTest::SetUp() {
    pui::EnsureApp();
    // mkdtemp replaces the X characters in place, so this must be a writable array.
    char tmpl[] = "/tmp/zqtreeXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    root = tmpl;
    for (const char* d : {"/prog", "/docs", "/cfg", "/data"})
        ASSERT_TRUE(pbase::CreateDir(root + d));
    std::ofstream(root + "/prog/zq50") << "x";
    Start();
}

void TreeAppTest::Start() {
    settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", root + "/cfg");
    env = APP_ENV{};
    env.programFile = root + "/prog/zq50";
    env.documentsFolder = root + "/docs";
    env.settings = settings.get();
    env.styleInstalled = AllStyles;
    env.trueTypeCount = ManyFaces;
    App_SetEnv(&env);
    App_SetOptionDefaults();
    ASSERT_EQ(App_Start(nullptr, nullptr, "Zentriq", "Zentriq 5.0A Full", "Zentriq 5.0A Local"), 1);
    ASSERT_EQ(App_LoadStartupSettings(nullptr), 1);
    SetFixtureHooks(PROJ_HOOKS{});
    Undo_Init(Undo_GetStack(), 1);
    UseProgramManagers();
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
}

void TreeAppTest::SetFixtureHooks(PROJ_HOOKS hooks) {
    QuietFrame_Fill(&hooks);
    Proj_SetHooks(&hooks);
    QuietFrame_InstallTiles();
    // No document windows: the layout and the views are the recorder's.
    DocFmtRecorder_Install();
}

void TreeAppTest::UseProgramTables() {
    StartupHooks_Install();
    // The hooks are read after the install, so the fixture's entries are laid over the program's
    // and not the other way round.
    SetFixtureHooks(Proj_Hooks());
}

void TreeAppTest::Stop() {
    Undo_Clear(Undo_GetStack());
    Proj_SetHooks(nullptr);
    DocFmt_SetHooks(nullptr);
    App_Exit();
    App_SetEnv(nullptr);
}

void TreeAppTest::TearDown() {
    MORVELL_UTIL* u = App_GetUtil();
    std::string stack;
    // Offsets run up to 0: with three entries d takes -2, -1 and 0, and with none the body is
    // skipped. This must happen before Stop, which shuts the program down.
    for (int d = -(u->ErrStat_HowMany() - 1); u->ErrStat_HowMany() > 0 && d <= 0; ++d) {
        char pair[24];
        std::snprintf(pair, sizeof pair, " %04X:%04X", u->ErrStat_GetSrc(d), u->ErrStat_GetErr(d));
        stack += pair;
    }
    EXPECT_EQ(stack, "");
    Stop();
    std::system(("rm -rf '" + root + "'").c_str());
}
