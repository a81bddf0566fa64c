// The current questionnaire and the question store's order: every change of
// the current questionnaire or of its question tiles brings the order into
// line.
#include "docops_fixture.h"

#include "platform/ui/testing/script.h"
#include "project/docaccess.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "project/kiosk.h"
#include "project/websettings.h"
#include "tiles/tile_access.h"
#include "tiles/tile_move.h"
#include "tiles/tile_select.h"

namespace {

class CurQstTest : public DocOpsTest {
protected:
    void SetUp() override {
        DocOpsTest::SetUp();
        AddDoc(DOC_QSTNR, "Q1");
    }
    // Gives questionnaire doc a paged web survey whose respondent login
    // (method 5) asks for question q.
    void LoginQst(int doc, int q) {
        DOCUMENT* d = Doc(doc);
        Doc_NewWebSettings(d);
        Web_SetSurveyMode(d->qstnr->web, 8);
        LOGIN_REC* login = nullptr;
        Doc_NewLoginRec(&login, 1, 0);
        login->flags = (login->flags & ~(15u << 11)) | (5u << 11);
        login->idQuestion = int16_t(q);
        d->qstnr->web->login = login;
    }
};

TEST_F(CurQstTest, InOrderChangesNothing) {
    AddQs(3);
    for (int q : {1, 2, 3})
        AddQstTile(1, q);
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 0);
    EXPECT_EQ(Order(), "ABC");
    EXPECT_EQ(l->curQstnr, 1);
    EXPECT_FALSE(Proj_IsChanged(PROJ_CHG_STRUCT));
}

TEST_F(CurQstTest, StoreFollowsTileOrder) {
    AddQs(4);
    for (int q : {3, 1, 4, 2})
        AddQstTile(1, q);
    EXPECT_EQ(Proj_SetCurQstnr(l, 1), 1);
    EXPECT_EQ(Order(), "CADB");
    // The tiles follow their questions' new numbers.
    EXPECT_EQ(TileQsts(1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
    EXPECT_EQ(l->changedKinds & 0x805, 0x805u);
}

TEST_F(CurQstTest, UnusedQuestionsDeletedUnlessHeld) {
    // A used; B answered; C in a grid nothing shows; D a role question; E
    // linked by disk/kiosk settings; F and G held by nothing.
    AddQs(7);
    Qst_Get(s, 2)->flags |= QST_F_ANSWERED;
    AddGrid(1, 1, {3});
    s->screensQst = 4;
    DOCUMENT* d = Doc(1);
    Doc_NewKioskSettings(d, 1);
    *Kiosk_LinkedQst(d->qstnr->kiosk, 2) = 5;
    // A question before the used one, so that the store is also out of order.
    AddQ("H");
    Qst_Move(s, 1, 8);
    AddQstTile(1, 2); // A
    ASSERT_EQ(Order(), "HABCDEFG");
    EXPECT_EQ(Proj_SetCurQstnr(l, 1), 1);
    EXPECT_EQ(Order(), "ABCDE");
    EXPECT_EQ(TileQsts(1), (std::vector<int>{1}));
    // The kiosk link followed its question.
    EXPECT_EQ(*Kiosk_LinkedQst(d->qstnr->kiosk, 2), 5);
    EXPECT_EQ(Val(s->screensQst), 4);
}

// The order is brought into line even when the uses are in order and the
// store's length happens to equal the last question of a grid the
// questionnaire does not use.
TEST_F(CurQstTest, UnusedQuestionDeletedBesideUnusedGrid) {
    AddQs(5);
    AddQstTile(1, 1);
    AddQstTile(1, 2);
    AddGrid(2, 1, {4, 5});
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 1);
    EXPECT_EQ(Order(), "ABDE");
    // Nothing more to do the second time.
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 0);
}

TEST_F(CurQstTest, KeptQuestionsMoveBehindWhenKeepBitSet) {
    AddQs(4);
    l->options |= DOCLIST_OPT_KEEP_UNUSED;
    AddQstTile(1, 4);
    AddQstTile(1, 2);
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 1);
    EXPECT_EQ(Order(), "DBAC");
    // In order with unused questions behind: nothing to do.
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 0);
}

TEST_F(CurQstTest, SecondQuestionnaireBecomesCurrent) {
    AddQs(4);
    AddDoc(DOC_QSTNR, "Q2", 0, 0);
    ASSERT_NE(l->options & DOCLIST_OPT_KEEP_UNUSED, 0);
    for (int q : {1, 2, 3, 4})
        AddQstTile(1, q);
    for (int q : {4, 2})
        AddQstTile(2, q);
    EXPECT_EQ(Proj_SetCurQstnr(l, 2), 1);
    EXPECT_EQ(l->curQstnr, 2);
    EXPECT_EQ(Order(), "DBAC");
    EXPECT_EQ(TileQsts(2), (std::vector<int>{1, 2}));
    EXPECT_EQ(TileQsts(1), (std::vector<int>{3, 2, 4, 1}));
    // Back to the first: its order again, nothing deleted.
    EXPECT_EQ(Proj_SetCurQstnr(l, 1), 1);
    EXPECT_EQ(Order(), "ABCD");
    // A report is not a questionnaire.
    AddDoc(DOC_RPT, "R");
    EXPECT_EQ(Proj_SetCurQstnr(l, 3), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(CurQstTest, SharedQuestions) {
    AddQs(3);
    AddQstTile(1, 2);
    AddQstTile(1, 3);
    AddQstTile(1, 2);
    // Not allowed: the store is left as it was.
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    EXPECT_EQ(TopSrc(), 0x5222);
    Clear();
    EXPECT_EQ(Order(), "ABC");
    l->options |= DOCLIST_OPT_SHARED_QSTS | DOCLIST_OPT_KEEP_UNUSED;
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 1);
    EXPECT_EQ(Order(), "BCA");
    EXPECT_EQ(TileQsts(1), (std::vector<int>{1, 2, 1}));
}

TEST_F(CurQstTest, LoginQuestionsComeFirst) {
    AddQs(3);
    l->options |= DOCLIST_OPT_KEEP_UNUSED;
    LoginQst(1, 3);
    AddQstTile(1, 1);
    AddQstTile(1, 3);
    // A login question that a tile uses too fails without shared questions.
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    l->options |= DOCLIST_OPT_SHARED_QSTS;
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 1);
    EXPECT_EQ(Order(), "CAB");
    EXPECT_EQ(Val(Doc(1)->qstnr->web->login->idQuestion), 1);
    EXPECT_EQ(Proj_IsQstUsedByLogins(l, 1), 1);
    EXPECT_EQ(Proj_IsQstUsedByLogins(l, 2), 0);
    EXPECT_EQ(Proj_IsQstUsedByLogins(l, 0), 0);
}

TEST_F(CurQstTest, GridsKeepTheirQuestionsTogether) {
    // Tiles show A, a grid of B and C, then D; an unused grid holds E and G
    // with F between them.
    AddQs(7);
    l->options |= DOCLIST_OPT_KEEP_UNUSED;
    AddQstTile(1, 1);
    AddGridTile(1, AddGrid(2, 1, {2, 3}));
    AddQstTile(1, 4);
    const int unused = AddGrid(2, 1, {5, 7});
    EXPECT_EQ(Proj_SetCurQstnr(l, 0), 1);
    EXPECT_EQ(Order().substr(0, 4), "ABCD");
    // Never deleted, and now consecutive in grid order.
    GRID_RCD* g = Qst_GridSlot(s, unused);
    ASSERT_NE(g, nullptr);
    int pos = 0, q = 0, prev = 0;
    std::string held;
    while (Grid_NextQst(g, &pos, &q, 0)) {
        if (prev) {
            EXPECT_EQ(q, prev + 1);
        }
        prev = q;
        held += Qst_GetText(Qst_Get(s, q), 0, 1);
    }
    EXPECT_EQ(held, "EG");
    EXPECT_EQ(Qst_Count(s), 7);
}

// Edits of the question model order the project's store by the current
// questionnaire; a question the login settings link shows as automatic.
TEST_F(CurQstTest, TheStoreFollowsTheCurrentQuestionnaire) {
    AddQs(2);
    AddQstTile(1, 2);
    AddQstTile(1, 1);
    Qst_OrderByCurQstnr();
    EXPECT_EQ(Order(), "BA");
    Doc_NewKioskSettings(Doc(1), 1);
    *Kiosk_LinkedQst(Doc(1)->qstnr->kiosk, 0) = 2;
    char caption[64];
    Qst_FmtTreeCaption(s, 2, caption, int(sizeof caption));
    EXPECT_EQ(std::string(caption).rfind("Q2 [auto]: ", 0), 0u) << caption;
    Qst_FmtTreeCaption(s, 1, caption, int(sizeof caption));
    EXPECT_EQ(std::string(caption).rfind("Q1: ", 0), 0u) << caption;
}

// Moving tiles brings the store into the new order; a free move leaves it
// as it is.
TEST_F(CurQstTest, TileMovesOrderTheStore) {
    AddQs(3);
    for (int q : {1, 2, 3})
        AddQstTile(1, q);
    // The view the moves redraw.
    TILE_LAYOUT_HOOKS lay{};
    lay.invalidateView = [](int) {};
    Tile_SetLayoutHooks(&lay);
    Tile_Select(Doc(1)->body, 1, 0, 1);
    Tile_MoveSel(Doc(1)->body, 3, 0, 1, 0);
    EXPECT_EQ(Order(), "BAC");
    EXPECT_EQ(TileQsts(1), (std::vector<int>{1, 2, 3}));
    Tile_MoveSel(Doc(1)->body, 1, 0, 1, 1);
    Tile_SetLayoutHooks(nullptr);
    EXPECT_EQ(Order(), "BAC");
    EXPECT_EQ(TileQsts(1), (std::vector<int>{2, 1, 3}));
}

// A block of tiles moved up in the questionnaire: the store takes the new
// tile order, and the tiles follow their questions' new numbers.
TEST_F(CurQstTest, MovedBlockReordersTheStore) {
    AddQs(4);
    for (int q : {1, 2, 3, 4})
        AddQstTile(1, q);
    TILE_LAYOUT_HOOKS lay{};
    lay.invalidateView = [](int) {};
    Tile_SetLayoutHooks(&lay);
    Tile_Select(Doc(1)->body, 3, 0, 1);
    Tile_Select(Doc(1)->body, 4, 0, 1);
    Tile_MoveSel(Doc(1)->body, 1, 0, 1, 0);
    Tile_SetLayoutHooks(nullptr);
    EXPECT_EQ(Order(), "CDAB");
    EXPECT_EQ(TileQsts(1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
}

// In a project without a questionnaire there is no tile order for the
// question store to follow: a move of tiles leaves it, and no error, behind.
TEST_F(DocOpsTest, AMoveWithoutAQuestionnaireLeavesTheStore) {
    AddDoc(DOC_RPT, "R");
    AddQs(2);
    for (int q : {1, 2})
        AddQstTile(1, q);
    TILE_LAYOUT_HOOKS lay{};
    lay.invalidateView = [](int) {};
    Tile_SetLayoutHooks(&lay);
    Tile_Select(Doc(1)->body, 2, 0, 1);
    Tile_MoveSel(Doc(1)->body, 1, 0, 1, 0);
    Tile_SetLayoutHooks(nullptr);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Order(), "AB");
    EXPECT_EQ(l->curQstnr, 0);
}

} // namespace

namespace {

class ImplicitGridTest : public DocOpsTest {
protected:
    void SetUp() override {
        DocOpsTest::SetUp();
        AddDoc(DOC_QSTNR, "Q");
    }
    // Rows of question tiles with their answers right of the text, each
    // row's tiles after the first placed beside.
    void Rows(std::vector<int> widths) {
        for (int w : widths)
            for (int c = 0; c < w; c++) {
                AddQstTile(1, AddQ(c == 0 ? "Row" : ""));
                TILE_REF r;
                TILE_LIST* body = Doc(1)->body;
                Tile_GetRef(body, &r, body->count, s);
                Qst_AnsAreaSetRightOfText(&r, 1);
                if (c > 0) Tile_SetBeside(&r, 1);
            }
    }
    // The grids the body's grid tiles show.
    std::vector<int> Grids() {
        std::vector<int> v;
        for (int q : TileQsts(1))
            if (q < 0) v.push_back(-q);
        return v;
    }
    std::string ColHead(int g, int c) {
        const char* t = Lang_GetLabel(Qst_GridSlot(s, g)->colHeads, 0, c, 0);
        return t ? t : "";
    }
};

TEST_F(ImplicitGridTest, RowsBecomeAGrid) {
    AddTile(1, TILE_KIND_INLINE);
    Rows({2, 2, 2});
    Rows({1});
    Proj_ConvertImplicitGrids(l);
    ASSERT_EQ(Grids().size(), 1u);
    const int g = Grids()[0];
    GRID_RCD* grid = Qst_GridSlot(s, g);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rows, 3);
    EXPECT_EQ(grid->cols, 2);
    // Row r, column c is the question of tile 2 + 2r + c (question 1 + 2r + c).
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 2; c++)
            EXPECT_EQ(*Grid_GetCellPtr(grid, r + 1, c + 1), 1 + 2 * r + c) << r << c;
    EXPECT_EQ(ColHead(g, 0), "Column 1");
    EXPECT_EQ(ColHead(g, 1), "Column 2");
    TILE_REF t;
    Tile_GetRef(Doc(1)->body, &t, 2, s);
    EXPECT_EQ(Grid_TileExtraCellNum(&t), 6);
    EXPECT_EQ(TileQsts(1), (std::vector<int>{0, -g, 7}));
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
}

TEST_F(ImplicitGridTest, RunsThatStayQuestions) {
    struct Case {
        std::vector<int> rows;
        size_t grids;
    } cases[] = {
        {{11, 11}, 0},     // more than ten columns
        {{3, 2, 3}, 0},    // the second row one tile short
        {{3, 2, 3, 3}, 1}, // ... but a run may start after it
        {{2}, 0},          // one row
        {{1, 1, 1}, 1},    // a single column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.size());
        while (Doc(1)->body->count)
            Tile_Delete(Doc(1)->body, 1, nullptr, 1, 0);
        Rows(c.rows);
        Proj_ConvertImplicitGrids(l);
        EXPECT_EQ(Grids().size(), c.grids);
    }
    // A single column has one empty label.
    ASSERT_EQ(Grids().size(), 1u);
    EXPECT_EQ(ColHead(Grids()[0], 0), "");
}

TEST_F(ImplicitGridTest, ColumnsMustMatch) {
    Rows({2, 2});
    // Row 2 column 1 answers on another scale.
    Qst_Get(s, 3)->scale = 2;
    Proj_ConvertImplicitGrids(l);
    EXPECT_TRUE(Grids().empty());
    EXPECT_EQ(Doc(1)->body->count, 4);
}

TEST_F(ImplicitGridTest, SeveralQuestionnairesAreLeftAlone) {
    AddDoc(DOC_QSTNR, "Q2");
    Rows({2, 2});
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    Proj_ConvertImplicitGrids(l);
    EXPECT_TRUE(Grids().empty());
    ASSERT_EQ(s.Shown().size(), 1u);
    const std::string shown = s.Last().text;
    EXPECT_EQ(s.Last().caption, ".sva to .zq5 Conversion");
    EXPECT_EQ(s.Last().icon, 0x30);
    EXPECT_EQ(shown.rfind("There are 2 questionnaires in this project", 0), 0u);
    EXPECT_NE(shown.find("\r\n\r\nPlease use the Edit menu Merge into Grid"), std::string::npos);
}

} // namespace
