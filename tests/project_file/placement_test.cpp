// Window placement texts kept with the documents across saves.
#include "projfile_fixture.h"

#include <cstring>

#include "project/doc.h"

namespace {

// Gives every document a placement text, saves, reopens and reads the placement of document 2
// back. The second round starts from the documents loaded from the first file, so it also covers
// replacing a text that came from a load. The script must have nothing recorded as shown at the
// end.
TEST_F(ProjFileTest, PlacementTextsSurviveTwoSaves) {
    pui::testing::Script s;
    for (int round = 0; round < 2; round++) {
        for (int n = 1; n <= Docs()->count; n++) {
            DOCUMENT* d = Proj_GetDoc(Docs(), n);
            DOC_PLACEMENT p{};
            for (int i = 0; i < 10; i++)
                p.v[i] = n * 100 + i * 7 - 3;
            char text[160];
            Doc_FmtPlacement(&p, text, sizeof text);
            // The old text is freed before the pointer is overwritten, or it would leak.
            if (d->placement) {
                void* b = d->placement;
                mu.ShoFree(&b);
                d->placement = nullptr;
            }
            char* t = nullptr;
            mu.ShoStrCpy(&t, text);
            d->placement = t;
        }
        std::string f = Path(round ? "b.zq5" : "a.zq5");
        ASSERT_EQ(Save(f), 1) << round;
        ASSERT_EQ(Open(f), 1) << round;
        DOC_PLACEMENT got{};
        ASSERT_EQ(Doc_GetWindowPlacement(Proj_GetDoc(Docs(), 2), &got), 1);
        // For document 2 the last value is 2 * 100 + 9 * 7 - 3 = 260.
        EXPECT_EQ(got.v[9], 200 + 63 - 3);
    }
    EXPECT_TRUE(s.Shown().empty());
}

} // namespace
