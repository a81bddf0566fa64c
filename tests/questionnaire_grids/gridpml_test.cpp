// Grid tiles from a tagged survey file and from a block of question tiles.
#include "grids_fixture.h"

#include "pmlformat/brindlex.h"
#include "questionnaire/grid_build.h"

namespace {

// Builds a small survey file object in memory, turns its grid into a grid tile of the project and
// reads the tile back. A test calls TaggedGrid once, which fills the file and also makes the
// project questions in qsts, and then Import, which hands those questions to the importer; Import
// before TaggedGrid would pass an empty list.
class GridPmlTest : public GridsTest {
protected:
    void SetUp() override {
        GridsTest::SetUp();
        ASSERT_EQ(CreatePmlFileObject(&file), 0);
        ASSERT_EQ(file->New("Tester", 1), 0);
    }
    void TearDown() override {
        FreePmlFileObject(&file);
        GridsTest::TearDown();
    }
    // Grid tile 1 of questionnaire 1: rows x cols fields 1.. row by row on
    // tagged scale 5 (a rating), the columns' entry and label style codes.
    void TaggedGrid(int rows, int cols, int entryStyle, int labelStyle) {
        ASSERT_EQ(file->InsertScale("Rate", PML_SC_RATINGS, 5), 0);
        ASSERT_EQ(file->SetScRatingRqd(5, 1, 5, 0), 0);
        for (int k = 1; k <= rows * cols; ++k)
            ASSERT_EQ(file->InsertField(5, ("F" + std::to_string(k)).c_str(), k, nullptr), 0);
        ASSERT_EQ(file->InsertQstnr("Main", 1, 1), 0);
        ASSERT_EQ(file->InsertTileGrid(1, rows, cols, 1, "Tagged", nullptr, 1, 1), 0);
        for (int r = 1; r <= rows; ++r) {
            const std::string label = "Row " + std::to_string(r);
            ASSERT_EQ(file->SetGridFldLabelPrefix(1, 1, r, 0, label.c_str(), "R"), 0);
            // Fields run row by row, so cell (r, c) shows field (r - 1) * cols + c: with 4
            // columns, row 2 column 3 is field 7.
            for (int c = 1; c <= cols; ++c)
                ASSERT_EQ(file->SetTiField(1, 1, r, c, (r - 1) * cols + c), 0);
        }
        for (int c = 1; c <= cols; ++c) {
            const std::string label = "Col " + std::to_string(c);
            ASSERT_EQ(file->SetGridScLabelSuffix(1, 1, 0, c, label.c_str(), "C"), 0);
            // The label style comes before the entry style here, the reverse of this helper's own
            // parameters.
            ASSERT_EQ(file->SetTiLayout(1, 1, c, labelStyle, entryStyle, 0), 0);
        }
        ASSERT_EQ(file->FinishGrid(1, 1), 0);
        rating = RatingScale();
        // One project question for each field, in field order: field k belongs to qsts[k - 1].
        qsts = Qsts(rows * cols, rating);
    }
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. The
    // tile lives in the fixture's deque, where adding another at the end leaves earlier pointers
    // valid, so a test can import twice and keep both.
    TILE_REF* Import() {
        TILE_REF* t = New(TILE_KIND_GRID);
        EXPECT_EQ(
            Grid_TileFromPml(t, file, 1, 1, s, s->scales, qsts.data(), int(qsts.size()), Doc(1)),
            0);
        return t;
    }

    CPmlFile* file = nullptr;
    int rating = 0;
    std::vector<int16_t> qsts;
};

TEST_F(GridPmlTest, ATaggedGridGivesItsShapeLabelsAndQuestions) {
    TaggedGrid(3, 4, 8, 6);
    TILE_REF* t = Import();
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(RowList(*t), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ColList(*t), (std::vector<int>{0, 1, 2, 3, 4}));
    // Four columns and the label column 0 make five areas; area 0 must still hold the initial
    // values, as no style code was set for it.
    EXPECT_EQ(mu.ShoSize(t->grid->colAnsAreas), int32_t(5 * sizeof(ANS_AREA)));
    ANS_AREA fresh;
    Tile_InitAnsArea(&fresh);
    EXPECT_EQ(t->grid->colAnsAreas[0].flags, fresh.flags);
    EXPECT_EQ(t->grid->colAnsAreas[0].labelStyle, fresh.labelStyle);
    const GRID_RCD* g = Grid_TileGetGrid(t);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Tagged");
    EXPECT_EQ(RowLabel(g, 2), "Row 2");
    EXPECT_EQ(RowLabel(g, 2, 0, true), "R");
    EXPECT_EQ(ColLabel(g, 4), "Col 4");
    // Row 2 column 3 of a grid 4 wide is field 7, hence index 6.
    EXPECT_EQ(*Grid_GetCellPtr(const_cast<GRID_RCD*>(g), 2, 3), qsts[5 + 1]);
    EXPECT_EQ(Qst_Get(s, qsts[0])->grid, t->grid->gridNum);
    // Entry style 8 with labels listed above: checkboxes with stacked labels.
    ASSERT_EQ(Grid_TileGoToCell(t, 1, 2), 1);
    EXPECT_EQ(Qst_AnsAreaLayout(t), ENTRY_CHECKBOXES);
    ASSERT_NE(t->box, nullptr);
    EXPECT_EQ(int((t->box->flags >> 12) & 0xF), LABEL_STACKED_ABOVE);
    // The same grid imported again shows the first grid.
    const int first = t->grid->gridNum;
    TILE_REF* again = Import();
    EXPECT_EQ(again->grid->gridNum, first);
}

TEST_F(GridPmlTest, EntryStyleZeroLeavesAColumnAtItsScalesDefaults) {
    TaggedGrid(2, 1, 0, 0);
    TILE_REF* t = Import();
    ASSERT_EQ(Grid_TileGoToCell(t, 1, 1), 1);
    // Code 0 names no layout (the next test maps it to -1), so the circles come from the rating
    // scale.
    EXPECT_EQ(Qst_AnsAreaLayout(t), ENTRY_CIRCLE) << "a rating on paper";
    ASSERT_NE(t->box, nullptr);
    EXPECT_EQ(int((t->box->flags >> 12) & 0xF), LABEL_HORIZONTAL_ABOVE);
}

TEST_F(GridPmlTest, TheTaggedStyleCodes) {
    struct Case {
        int code, layout, box;
    } entries[] = {{1, 1, 0},   {4, 4, 1},  {8, 8, 1},  {13, 13, 1},
                   {15, 15, 0}, {0, -1, 0}, {17, -1, 0}};
    for (const Case& c : entries) {
        // Both values are changed in place; box starts at -1 so that an expected 0 proves it was
        // written.
        int code = c.code, box = -1;
        Pml_MapEntryStyle(&code, &box);
        EXPECT_EQ(code, c.layout) << c.code;
        EXPECT_EQ(box, c.box) << c.code;
    }
    // The entry codes above keep their number or become -1, but label codes go through a table of
    // their own: 1 gives 7, 6 gives 4, and 0 gives 1.
    const int labels[][2] = {{1, 7}, {2, 2}, {3, 1}, {4, 3}, {5, 5}, {6, 4}, {7, 6}, {0, 1}};
    for (const auto& l : labels) {
        int code = l[0];
        Pml_MapLabelStyle(&code);
        EXPECT_EQ(code, l[1]) << l[0];
    }
}

class GridFromTilesTest : public GridsTest {
protected:
    // rows x cols question tiles in document 1, the first row's tiles the
    // models; gives the tile that holds the grid.
    TILE_REF* Build(int rows, int cols, const std::vector<std::string>& texts) {
        const int rating = RatingScale();
        // Tiles go in after those the body already holds, so a test can build more than once;
        // being inserted row by row, the first row takes numbers base + 1 to base + cols.
        const int base = Doc(1)->body->count;
        std::vector<int> first;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                TILE_REF* t = New(TILE_KIND_QST_BOXES);
                Qst_AnsAreaSetLayout(t, ENTRY_CIRCLE);
                Tile_SetQstNum(t, AddQ(rating, texts[size_t(r)].c_str()));
                Insert(1, t);
            }
        for (int c = 0; c < cols; ++c)
            first.push_back(base + 1 + c);
        models.clear();
        for (int c = 0; c < cols; ++c)
            models.push_back(TileAt(1, base + 1 + c));
        std::vector<TILE_REF*> refs;
        // Pointers are taken only once models is full, since a vector that grows moves its
        // elements.
        for (TILE_REF& m : models)
            refs.push_back(&m);
        const char* labels[] = {"Now", "Then", "Later"};
        TILE_REF* grid = New(TILE_KIND_GRID);
        EXPECT_EQ(Grid_TileFromQstTiles(grid, rows, cols, Doc(1)->body, first.data(), labels,
                                        refs.data(), Doc(1)),
                  0);
        return grid;
    }
    std::vector<TILE_REF> models;
};

TEST_F(GridFromTilesTest, RowReportLabelsFollowTheLengthOfTheTexts) {
    TILE_REF* t = Build(3, 2, {"One", "Two", "Three"});
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    const GRID_RCD* g = Grid_TileGetGrid(t);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->name, "Untitled");
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(RowLabel(g, r, 0, true), RowLabel(g, r));
    EXPECT_EQ(RowLabel(g, 3), "Three");
    EXPECT_EQ(ColLabel(g, 2), "Then");
    EXPECT_EQ(ColLabel(g, 2, 0, true), "Then");
    EXPECT_EQ(RowList(*t), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ColList(*t), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(Grid_TileGoToCell(t, 1, 1), 1);
    EXPECT_EQ(Qst_AnsAreaLayout(t), ENTRY_CIRCLE) << "the model's layout";

    std::string longText = "A " + std::string(118, 'q');
    TILE_REF* u = Build(2, 1, {longText, "Short"});
    const GRID_RCD* h = Grid_TileGetGrid(u);
    EXPECT_EQ(RowLabel(h, 1), longText);
    // The text is 2 + 118 = 120 characters: the row label keeps all of them, the report label the
    // first 98, cut without regard to the space after the A.
    EXPECT_EQ(RowLabel(h, 1, 0, true), longText.substr(0, 98));
    EXPECT_EQ(RowLabel(h, 2, 0, true), "Short");
}

TEST_F(GridFromTilesTest, AModelThatIsNoQuestionTileIsRefused) {
    TILE_REF* grid = New(TILE_KIND_GRID);
    TILE_REF text = Insert(1, New(TILE_KIND_INLINE));
    TILE_REF* refs[] = {&text};
    const int first[] = {1};
    const char* labels[] = {""};
    EXPECT_EQ(Grid_TileFromQstTiles(grid, 1, 1, Doc(1)->body, first, labels, refs, Doc(1)), 0xD011);
    Clear();
    // The model is still the wrong kind, yet the error is now 0xD005: the row count is checked
    // before the models.
    EXPECT_EQ(Grid_TileFromQstTiles(grid, 0, 1, Doc(1)->body, first, labels, refs, Doc(1)), 0xD005);
    Clear();
}

} // namespace
