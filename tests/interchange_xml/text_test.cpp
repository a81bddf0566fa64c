// The questionnaire as plain text.
#include "xml_fixture.h"

#include "platform/ui/system.h"

namespace {

class TextPublish : public XmlTest {};

// The expected text shows how each tile prints: the tab in the intro becomes a blank, the
// picture's text is left out, boxes share one line separated by tabs, and a written answer on the
// built-in scale gets a line of underscores.
TEST_F(TextPublish, TilesAndAnswerLines) {
    PutGraphic("Intro\tline");
    PutGraphic("A picture", 1);
    const int ab = CheckScale(2, true, false, false, 0, {"A", "B"});
    PutQst(AddQ(ab, "Pick"));
    // A tile without boxes has no answer positions: its line alone.
    PutQst(AddQ(ab, "Pick again"), 1, ENTRY_WRITE_IN);
    PutQst(Text("Name?"), 1, ENTRY_WRITE_IN);
    // Imported from text: no scale, the question's line alone.
    PutQst(AddQ(0, "Free"), 1, ENTRY_WRITE_IN);
    // The empty middle label makes answer 2 print as a bare number, without an equals sign.
    const int rate = RatingScale(1, 3, {"Poor", "", "Great"});
    const int g = AddGrid(2, 1, {int16_t(AddQ(rate)), int16_t(AddQ(rate))});
    GRID_RCD* gr = Qst_GridSlot(store, g);
    gr->rowLabels = Labels({"Taste", "Price"});
    gr->colHeads = Labels({"Now"});
    TILE_REF* t = GridTile(g, {-1, 1, 0, 2}, {0, 1}, ENTRY_CHECKBOXES);
    PACKEDSTR* heads = nullptr;
    ReplaceStrIdxPS(&heads, "Costs", 0);
    // Costs is printed as the heading above the two rows, while the column head Now does not
    // appear in the output.
    t->grid->p96 = heads;
    ASSERT_TRUE(Grid_TileGoToCell(t, 0, 1));
    Qst_BuildBoxPositions(t, Sc(rate), t->box, Doc());
    Put(t);
    int rc = -1;
    EXPECT_EQ(Plain(&rc), "Intro line\r\n\r\n"
                          "Pick\r\n[ ] A\t[ ] B\t[ ] Other ________________\r\n\r\n"
                          "Pick again\r\n"
                          "Name?\r\n________________\r\n\r\n"
                          "Free\r\n"
                          "Costs\r\n\r\n"
                          "Taste\r\n[ ] 1 = Poor\t[ ] 2\t[ ] 3 = Great\r\n\r\n"
                          "Price\r\n[ ] 1 = Poor\t[ ] 2\t[ ] 3 = Great\r\n\r\n");
    EXPECT_EQ(rc, 0);
}

// A null path publishes to the clipboard instead of a file. An empty questionnaire returns 0
// either way, yet it still creates the file, so a result of 0 does not prove that any text was
// produced.
TEST_F(TextPublish, EmptyQuestionnaireAndTheClipboard) {
    int rc = -1;
    EXPECT_EQ(Plain(&rc), "");
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(pbase::FileExists(Path("q.txt")));
    pui::EnsureApp();
    pui::ClipData before;
    before.SetText("kept");
    ASSERT_TRUE(pui::ClipboardSet(before));
    // Nothing to copy leaves the clipboard alone.
    EXPECT_EQ(Doc_PublishText(Doc(), nullptr), 0);
    pui::ClipData got;
    ASSERT_TRUE(pui::ClipboardGet(got));
    EXPECT_EQ(got.Text(), "kept");
    PutQst(Text("Name?"), 1, ENTRY_WRITE_IN);
    EXPECT_EQ(Doc_PublishText(Doc(), nullptr), 0);
    ASSERT_TRUE(pui::ClipboardGet(got));
    EXPECT_EQ(got.Text(), "Name?\r\n________________\r\n\r\n");
}

} // namespace
