// Question and grid tiles pasted through the question and grid clipboard:
// "Paste Same Questions" reuses the question, plain Paste where it is shown
// adds a copy, and a pasted grid brings its questions in column order.
#include <string>
#include <vector>

#include "../questionnaire_clip/clip_fixture.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "tiles/tile_access.h"
#include "tiles/tile_clip.h"
#include "tiles/tile_paste.h"
#include "tiles/tile_stream.h"
#include "tiles/txsty.h"
#include "tiles/txsty_mgr.h"

namespace {

// Copies tiles out as clipboard bytes and pastes those bytes back, then checks how many questions
// the store gained and which question or grid the new tile names. CopyTile selects one tile and
// returns its block in the full format. PasteTile puts such a block in a fresh ClipData, so one
// block can be pasted repeatedly and into either document. Last and LastQst then read the end of
// the body, where the tests expect the pasted tile. SetUp must have put the style list in the
// project and made both questionnaires before any of these helpers run.
class TileQstPasteTest : public ClipTest {
protected:
    void SetUp() override {
        ClipTest::SetUp();
        TxSty_NewList(&styles);
        TxSty_AddDefaults(styles, 0, 0);
        // The test's own styles, held for the style manager.
        Proj_RegisterManager(PS_TXSTY, &TxSty_MgrOps);
        Proj_Get()->slot[PS_TXSTY] = styles;
        DOC_LIST* l = Docs();
        ASSERT_NE(l, nullptr);
        // Looping by reference stores each new document number in doc. A failed ASSERT only leaves
        // SetUp, so later code relies on both numbers being above zero.
        for (int& d : doc) {
            d = DocList_AddNewDoc(l, DOC_QSTNR, "Q", 0);
            ASSERT_GT(d, 0);
            Proj_GetDoc(l, d)->viewMode = 2;
        }
        l->activeDoc = int16_t(doc[0]);
        l->curQstnr = int16_t(doc[0]);
        ASSERT_EQ(Errors(), 0);
    }
    void TearDown() override {
        // The project's slot only borrows the list, so it is emptied before the list is freed. The
        // base TearDown then finds no pointer to freed styles.
        Proj_Get()->slot[PS_TXSTY] = nullptr;
        TxSty_FreeList(&styles);
        ClipTest::TearDown();
    }
    static DOC_LIST* Docs() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    TILE_LIST* Body(int d) { return Proj_GetDoc(Docs(), d)->body; }
    // The full block of tile n of document d.
    Bytes CopyTile(int d, int n) {
        // Clearing first leaves tile n as the only selected tile, which is why the copy is
        // expected to return 1.
        Tile_ClearSel(Body(d), d);
        Tile_Select(Body(d), n, 0, d);
        pui::ClipData data;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A missing block comes back as empty bytes.
        EXPECT_EQ(Tile_CopySel(d, 0, &data), 1);
        const Bytes* b = data.Get(full);
        return b ? *b : Bytes();
    }
    int PasteTile(const Bytes& b, int d, int reuse) {
        pui::ClipData data;
        data.Set(full, b);
        return Tile_PasteData(&data, d, 0, 0, 0, reuse, 0, &owner);
    }
    TILE_REF Last(int d) {
        TILE_REF r;
        // Tiles count from 1, so the list's count is also the number of its last tile.
        Tile_GetRef(Body(d), &r, Body(d)->count, s);
        return r;
    }

    int LastQst(int d) {
        TILE_REF r = Last(d);
        return Tile_GetQstNum(&r);
    }

    TXSTY_LIST* styles = nullptr;
    int doc[2] = {};
};

TEST_F(TileQstPasteTest, SameQuestionsReusesAndPlainPasteAddsACopyWhereShown) {
    int q = Question(AddScale(SC_NUMBERS), "How old are you?", "Age");
    AddTile(Body(doc[0]), TILE_KIND_QST, q);
    Bytes block = CopyTile(doc[0], 1);
    int count = s->count;

    // The questionnaire shows the question twice, which the project allows:
    // the store's ordering passes over the second tile.
    Docs()->options |= DOCLIST_OPT_SHARED_QSTS;
    ASSERT_EQ(PasteTile(block, doc[0], 1), 0);
    EXPECT_EQ(s->count, count);
    EXPECT_EQ(LastQst(doc[0]), q);

    // The same block without reuse, in a document that already shows q: the store grows by one and
    // the new tile carries the new number.
    ASSERT_EQ(PasteTile(block, doc[0], 0), 0);
    ASSERT_EQ(s->count, count + 1);
    int copy = LastQst(doc[0]);
    EXPECT_NE(copy, q);
    EXPECT_EQ(RptLabel(copy), "Copy of Age");
    EXPECT_EQ(Text(copy), "How old are you?");

    // A questionnaire that does not show it reuses it with plain Paste.
    ASSERT_EQ(PasteTile(block, doc[1], 0), 0);
    EXPECT_EQ(s->count, count + 1);
    EXPECT_EQ(LastQst(doc[1]), q);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TileQstPasteTest, PastedGridAddsItsQuestionsInColumnOrder) {
    int sc = AddScale(SC_NUMBERS);
    std::vector<int16_t> cells;
    // Twelve questions fill the 3 by 4 grid, one for each cell.
    for (int i = 0; i < 12; ++i)
        cells.push_back(int16_t(AddQ(sc)));
    int g = AddGrid(3, 4, cells);
    ASSERT_GT(g, 0);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, nullptr);
    TILE_GRID* t = r.grid;
    t->gridNum = int16_t(g);
    t->rowCount = 3;
    t->colCount = 4;
    void* rows = nullptr;
    // One 16-bit entry for each of the 3 rows, 6 bytes; the column list below takes 8. These sizes
    // must agree with rowCount and colCount.
    Util().ShoAlloc(&rows, 3 * 2);
    t->rowList = static_cast<int16_t*>(rows);
    void* cols = nullptr;
    Util().ShoAlloc(&cols, 4 * 2);
    t->colList = static_cast<int16_t*>(cols);
    void* a = nullptr;
    Util().ShoAlloc(&a, 4 * int32_t(sizeof(ANS_AREA)));
    t->colAnsAreas = static_cast<ANS_AREA*>(a);
    void* b = nullptr;
    Util().ShoAlloc(&b, 4 * int32_t(sizeof(BOX_LAYOUT)));
    t->colBoxes = static_cast<BOX_LAYOUT*>(b);
    for (int c = 0; c < 4; ++c)
        t->colAnsAreas[c].labelStyle = 1;
    Tile_Insert(Body(doc[0]), &r, 1, 0, nullptr, doc[0], 1, 0);
    Bytes block = CopyTile(doc[0], 1);
    int count = s->count;

    ASSERT_EQ(PasteTile(block, doc[0], 0), 0);
    ASSERT_EQ(s->count, count + 12);
    TILE_REF pasted = Last(doc[0]);
    int ng = pasted.grid->gridNum;
    ASSERT_NE(ng, g);
    ASSERT_NE(pasted.gridRcd, nullptr);
    GRID_RCD* grid = Qst_GridSlot(s, ng);
    ASSERT_NE(grid, nullptr);
    // New questions are numbered on from count, down each column in turn. Column 1 holds count+1
    // to count+3, column 2 starts at count+4, and row 3 of column 4 gives count + 3*3 + 3 =
    // count+12.
    for (int col = 1; col <= 4; ++col)
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(*Grid_GetCellPtr(grid, row, col), count + (col - 1) * 3 + row)
                << row << "," << col;
    EXPECT_EQ(Errors(), 0);
}

} // namespace
