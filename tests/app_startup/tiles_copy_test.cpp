// Copy and paste of the tiles that carry text styles in their streams
// (question tiles, grid tiles, text graphics), in a project the program's
// own start-up set up: no hook is installed by the test.
#include "../editing_ops/edit_fixture.h"
#include "questionnaire/grid_tile.h"
#include "tests/fuzz/seed_out.h"

namespace {

class StartupTileCopyTest : public EditTest {
protected:
    int AddGridTile(int doc, int grid) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, Store());
        Grid_TileSetGrid(&r, grid);
        Tile_SetGripBits(&r, 3, 1);
        TILE_LIST* list = Doc(doc)->body;
        Tile_Insert(list, &r, list->count + 1, 0, Doc(doc)->pageGraphics, doc, 1, 1);
        return list->count;
    }
    int Kind(int n) { return Tile_GetKindAt(Doc(1)->body, n); }
};

TEST_F(StartupTileCopyTest, QuestionGridAndTextTilesCopyAndPaste) {
    const int q = AddQst("How old are you?", 1);
    const int g = AddGrid({int16_t(AddQst("Row one", 1)), int16_t(AddQst("Row two", 1))});
    ASSERT_GT(q, 0);
    ASSERT_GT(g, 0);
    const int first = AddTile(1, TILE_KIND_QST, "", q);
    AddGridTile(1, g);
    const int last = AddTile(1, TILE_KIND_INLINE, "Thank you");
    ClearErrors();
    Activate(1);
    Select(1, {first, first + 1, last});

    pui::ClipboardClear();
    EXPECT_TRUE(Frame()->QueryCommand(57634).enabled);
    EXPECT_TRUE(Frame()->RunCommand(57634));
    EXPECT_EQ(ErrorStack(), "");
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    CLIP_HEADER h;
    ASSERT_EQ(Clip_PeekHeader(&h, Clip_FullFormat(), &clip), 1);
    EXPECT_EQ(h.count, 3);
    // The block as the tile paste reads it (the clipboard items' target,
    // reader 0).
    FuzzSeed_Keep("clip_items_fuzz", "three_tiles",
                  FuzzSeed_With({0, 0}, *clip.Get(Clip_FullFormat())));

    const int qsts = Qst_Count(Store());
    Select(1, {last}, 1);
    EXPECT_TRUE(Frame()->RunCommand(57637));
    EXPECT_EQ(ErrorStack(), "");
    ASSERT_EQ(Doc(1)->body->count, last + 3);
    EXPECT_EQ(Kind(last + 1), TILE_KIND_QST);
    EXPECT_EQ(Kind(last + 2), TILE_KIND_GRID);
    EXPECT_EQ(Kind(last + 3), TILE_KIND_INLINE);
    EXPECT_EQ(TileText(1, last + 3), "Thank you");
    // The pasted question and grid tiles bring their questions along.
    EXPECT_EQ(Qst_Count(Store()), qsts + 3);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Paste");
}

} // namespace
