// Every dialog template of the program parses, fits its size and builds.
#include "app_fixture.h"

namespace {

using ProgramResources = AppFixture;

TEST_F(ProgramResources, EveryTemplateParsesFitsAndBuilds) {
    for (const std::string& p : pui::CheckResources())
        ADD_FAILURE() << p;
    int built = 0;
    for (int id : pui::DialogTemplateIds()) {
        if (id >= 9000) continue; // the tests' own
        for (const pui::TemplateControl& tc : pui::FindDialogTemplate(id)->controls) {
            if (tc.kind == pui::CtlKind::Custom) {
                EXPECT_TRUE(pui::IsControlClassRegistered(tc.className))
                    << id << " " << tc.className;
            }
        }
        pui::Dialog d(id);
        EXPECT_TRUE(d.Create()) << id;
        d.DestroyWindow();
        ++built;
    }
    EXPECT_GE(built, 2);
}

} // namespace
