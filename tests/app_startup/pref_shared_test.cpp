// The Options sheet's shared-question option in a project the program's own
// start-up set up: whether a questionnaire already shows one question on
// several tiles comes from its layout.
#include "../editing_ops/edit_fixture.h"
#include "app/prefdlg.h"
#include "project/docops.h"
#include "render/fmt_driver.h"

namespace {

class PrefSharedTest : public EditTest {};

TEST_F(PrefSharedTest, TheOptionStaysOnWhileAQuestionnaireSharesAQuestion) {
    struct Case {
        bool shared;
        bool checkedAfterClick;
        size_t boxes; // message boxes shown beside the sheet
    };
    const int age = AddQst("Age?", 1);
    AddTile(1, TILE_KIND_QST, "", age);
    AddTile(1, TILE_KIND_QST, "", AddQst("Sex?", 1));
    for (Case c : {Case{false, false, 0}, Case{true, true, 1}}) {
        SCOPED_TRACE(c.shared ? "shared" : "not shared");
        List()->options |= DOCLIST_OPT_SHARED_QSTS;
        if (c.shared) AddTile(1, TILE_KIND_QST, "", age);
        ASSERT_TRUE(Fmt_EnsureFormatted(List(), 1));
        Script s;
        s.Sheet([&](pui::PropertySheet& sh) {
            pui::PropertyPage& p = *sh.GetActivePage();
            EXPECT_TRUE(p.IsItemChecked(4910));
            p.Item(4910).Click();
            EXPECT_EQ(p.IsItemChecked(4910) != 0, c.checkedAfterClick);
            sh.Press(pui::kIdOk);
        });
        if (c.boxes) s.MsgBox(pui::kIdOk);
        Pref_RunSheet(nullptr);
        ASSERT_EQ(s.Shown().size(), 1 + c.boxes);
        if (c.boxes) {
            EXPECT_EQ(s.Shown()[1].text, "One or more questionnaires have multiple tiles "
                                         "referring to shared questions or grids, so cannot "
                                         "disable this option.");
            EXPECT_EQ(s.Shown()[1].caption, "Tile References");
        }
        EXPECT_EQ((List()->options & DOCLIST_OPT_SHARED_QSTS) != 0, c.checkedAfterClick);
    }
}

} // namespace
