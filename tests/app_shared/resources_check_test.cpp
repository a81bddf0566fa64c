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

// The radios of a group, as the template gives it: from a radio marked as a
// group start (or the first radio after another control) up to the next such
// radio or the next control that is neither a radio nor static text.
std::vector<std::vector<pui::Control*>> RadioGroups(pui::Dialog& d) {
    std::vector<std::vector<pui::Control*>> groups;
    const auto& tcs = d.Template()->controls;
    const auto& ctls = d.Controls();
    bool open = false;
    for (size_t i = 0; i < tcs.size() && i < ctls.size(); ++i) {
        const pui::CtlKind k = tcs[i].kind;
        if (k == pui::CtlKind::Radio) {
            if (!open || (tcs[i].styles & pui::kStyleGroup)) groups.emplace_back();
            groups.back().push_back(ctls[i]);
            open = true;
        } else if (k != pui::CtlKind::Label && k != pui::CtlKind::Static &&
                   k != pui::CtlKind::Icon) {
            open = false;
        }
    }
    return groups;
}

// Clicking a radio checks it alone in its group and leaves every other group
// as it was, in every template of the program.
TEST_F(ProgramResources, EveryRadioGroupIsExclusive) {
    int groupsSeen = 0;
    for (int id : pui::DialogTemplateIds()) {
        if (id >= 9000) continue;
        pui::Dialog d(id);
        ASSERT_TRUE(d.Create()) << id;
        auto groups = RadioGroups(d);
        std::vector<pui::Control*> checked(groups.size(), nullptr);
        for (size_t g = 0; g < groups.size(); ++g) {
            groupsSeen += groups[g].size() > 1;
            for (pui::Control* r : groups[g]) {
                if (!r->Click()) continue; // hidden or disabled in the template
                checked[g] = r;
                for (size_t h = 0; h < groups.size(); ++h)
                    for (pui::Control* o : groups[h])
                        EXPECT_EQ(o->GetCheck() != 0, o == checked[h])
                            << "dialog " << id << ": clicking radio " << r->Id() << " \""
                            << r->GetText() << "\" left radio " << o->Id() << " \"" << o->GetText()
                            << "\" " << (o->GetCheck() ? "checked" : "unchecked");
            }
        }
        d.DestroyWindow();
    }
    EXPECT_GE(groupsSeen, 50);
}

} // namespace
