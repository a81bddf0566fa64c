// Edit sets over questionnaires held by the test: inserts at the selection,
// edits of several tiles, editing scopes and the insert rules.
#include <vector>

#include "appstate/appglob.h"
#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "platform/ui/testing/script.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "questionnaire/qst_edit.h"
#include "tiles/tile_number.h"
#include "store_fixture.h"
#include "tests/util/obj_counts.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_multi.h"
#include "tiles/tile_refs.h"

namespace {

// Lists made by Doc, in document order: entry n - 1 is the body of questionnaire n. TearDown frees
// them, so a test must not.
std::vector<TILE_LIST*> gDocs;

// Runs the edit cycle of the question store on a document list the fixture swaps into the project.
// A test adds questions, shows them with Doc, selects tiles and calls Begin, which fills set,
// newQst, scope and pairs; it then changes the work question, applies the set and ends it. The
// selection stays in the tile lists between these steps, so a second Begin starts from what the
// first one left.
class EditTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        gDocs.clear();
        // The project's documents are the test's questionnaires, the first
        // active and current, their tiles counted against the limit.
        pui::EnsureApp();
        keptDocs = Proj_Get()->slot[PS_DOC_LIST];
        list.util = &Util();
        list.activeDoc = list.curQstnr = 1;
        Proj_Get()->slot[PS_DOC_LIST] = &list;
        documents.reserve(8);
        TestCounts_Install(s->scales);
        // The blank text-style manager holds no style list: the fit of the
        // tiles an edit reaches in these documents finds none.
        keptStyles = Proj_Get()->slot[PS_TXSTY];
        Proj_Get()->slot[PS_TXSTY] = nullptr;
    }
    void TearDown() override {
        // A test that stopped early leaves its set open; it is ended while the lists and the store
        // still exist.
        if (set) Qst_EditEnd(s, &set);
        FreePairs();
        for (TILE_LIST*& l : gDocs)
            Tile_FreeList(&l);
        gDocs.clear();
        TestCounts_Remove();
        // The project must not keep pointers to this fixture's list, which dies with the test
        // object.
        Proj_Get()->slot[PS_DOC_LIST] = keptDocs;
        Proj_Get()->slot[PS_TXSTY] = keptStyles;
        StoreTest::TearDown();
    }
    // A questionnaire whose tiles show the given questions.
    TILE_LIST* Doc(std::vector<int> qsts) {
        TILE_LIST* l = nullptr;
        Tile_NewList(&l, TILE_LIST_QST);
        gDocs.push_back(l);
        l->owner = int16_t(gDocs.size());
        documents.push_back(DOCUMENT{});
        documents.back().flags = DOC_QSTNR;
        documents.back().body = l;
        // Every slot is made again, since both vectors may have moved their elements when they
        // grew; docs is then pointed at the new array.
        slots.clear();
        for (DOCUMENT& d : documents)
            slots.push_back({&d});
        list.docs = slots.data();
        list.count = int16_t(documents.size());
        for (int q : qsts)
            Tile(l, q);
        return l;
    }
    // Position 0 adds the tile at the end, so a questionnaire shows its questions in the order
    // given.
    void Tile(TILE_LIST* l, int q) {
        TILE_REF r{};
        Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, s);
        r.qst->qstNum = int16_t(q);
        Tile_SetGripBits(&r, 3, 1);
        Tile_Insert(l, &r, 0, 0, nullptr, l->owner, 1, 0);
    }
    std::vector<int> Shown(TILE_LIST* l) {
        std::vector<int> v;
        for (int t = 1; t <= l->count; ++t) {
            TILE_REF r{};
            Tile_GetRef(l, &r, t, s);
            v.push_back(Tile_GetQstNum(&r));
        }
        return v;
    }
    // Mode 1 inserts a question and mode 2 edits the selected ones. The mode is passed by address,
    // hence the copy.
    int Begin(int mode, int kind = QST_EDIT_KIND_QST) {
        int m = mode;
        return Qst_EditBegin(s, &set, &m, 0, &newQst, kind, &scope, &pairs);
    }
    std::vector<int> Affected() {
        std::vector<int> v;
        for (int n = Edit_NextMarkedQst(&set->marks, 0); n > 0;
             n = Edit_NextMarkedQst(&set->marks, n))
            v.push_back(n);
        return v;
    }
    // The pairs are the test's to free: Qst_EditEnd is given only the set. A test that begins a
    // second time frees the first pairs before that.
    void FreePairs() {
        if (pairs) Util().ShoFree(&pairs);
    }
    QST_RCD* Work() { return static_cast<QST_RCD*>(set->work); }

    QST_EDIT_SET* set = nullptr;
    TILE_PAIRS* pairs = nullptr;
    uint16_t scope = 0;
    int newQst = -1;
    QST_INSERT_RULES rules{};
    void* keptDocs = nullptr;
    void* keptStyles = nullptr;
    DOC_LIST list{};
    std::vector<DOCUMENT> documents;
    std::vector<DOC_SLOT> slots;
};

TEST_F(EditTest, InsertIntoAnEmptyQuestionnaireGoesFirst) {
    TILE_LIST* d = Doc({});
    ASSERT_EQ(Begin(1), 1);
    EXPECT_EQ(Val(s->edit), set);
    EXPECT_EQ(newQst, 1);
    EXPECT_EQ(Affected(), (std::vector<int>{1}));
    Qst_SetText(Work(), "How old are you?", 0);
    Qst_EditApply(s, set, 0, pairs, &rules, 0, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(d), (std::vector<int>{1}));
    ASSERT_EQ(Val(s->count), 1);
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), "How old are you?");
    Qst_EditEnd(s, &set);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Val(s->edit), nullptr);
    // The store kept the blocks the set handed over.
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), "How old are you?");
}

TEST_F(EditTest, InsertAfterAHandleSelectedTileTakesItAsTemplateAndIsSelected) {
    // Question k gets scale k, so a scale number tells later which question it was.
    for (int k = 1; k <= 12; ++k)
        AddQ(k, "Text");
    TILE_LIST* d = Doc({3, 12, 5});
    // The third argument asks for the handle; with it the insert goes behind tile 1, with 0 it
    // goes in front of the tile, as the next test shows.
    Tile_Select(d, 1, 1, 1);
    ASSERT_EQ(Begin(1), 1);
    // The new question takes the number of the tile it goes in front of.
    EXPECT_EQ(Affected(), (std::vector<int>{12}));
    EXPECT_TRUE(set->flags & QST_EDIT_AFTER_HANDLE);
    EXPECT_TRUE(set->flags & QST_EDIT_FROM_TEMPLATE);
    EXPECT_EQ(newQst, 0);
    EXPECT_EQ(Work()->scale, 3);
    // The scale is taken from the template, question 3; the text is not, and the uid has to be its
    // own.
    EXPECT_EQ(Qst_GetText(Work(), 0, 1), nullptr);
    EXPECT_STRNE(Work()->uid, Qst_Get(s, 3)->uid);
    Qst_EditApply(s, set, 0, pairs, &rules, 0, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The store follows the current questionnaire: its questions in the
    // order of the tiles, the new one second, those it does not show gone.
    EXPECT_EQ(Shown(d), (std::vector<int>{1, 2, 3, 4}));
    // Scale 3 appears twice, for the old question 3 and the new one. Of the 13 questions the nine
    // without a tile are gone.
    EXPECT_EQ(Scales(), (std::vector<int>{3, 3, 12, 5}));
    EXPECT_EQ(Qst_GetText(Qst_Get(s, 2), 0, 1), nullptr);
    int m = 0;
    EXPECT_EQ(Tile_GetNthSel(d, 1, &m, nullptr), 2);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(d->selCount, 1);
}

TEST_F(EditTest, PlainSelectionInsertsInFrontOfTheSelectedTile) {
    AddQ(1);
    AddQ(1);
    TILE_LIST* d = Doc({1, 2});
    Tile_Select(d, 2, 0, 1);
    ASSERT_EQ(Begin(1), 1);
    EXPECT_EQ(Affected(), (std::vector<int>{2}));
    Qst_EditApply(s, set, 0, pairs, &rules, 0, 0);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The new question is the second; the store follows the tiles.
    EXPECT_EQ(Shown(d), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Val(s->count), 3);
    // The tile after the new one is selected, without a handle.
    EXPECT_TRUE(Tile_IsSelected(d, 3));
}

TEST_F(EditTest, EditingTwoQuestionsWithDifferentTextsClearsTheTextItem) {
    AddQ(1, "Alpha");
    AddQ(1, "Beta");
    AddQ(1, "Alpha");
    TILE_LIST* d = Doc({1, 2, 3});
    Tile_Select(d, 1, 0, 1);
    Tile_Select(d, 3, 0, 1);
    ASSERT_EQ(Begin(2), 1);
    EXPECT_EQ(Edit_PropMaskTest(&set->marks, QST_ITEM_TEXT, 0), 1);
    EXPECT_EQ(Edit_PropMaskTest(&set->marks, QST_ITEM_RPT_LABEL, 0), 0);
    EXPECT_EQ(Edit_PropMaskTest(&set->marks, QST_ITEM_SCALE, 0), 1);
    Qst_EditEnd(s, &set);
    FreePairs();

    // Tiles 1 and 3 are still selected, so this adds the differing text to the edit.
    Tile_Select(d, 2, 0, 1);
    ASSERT_EQ(Begin(2), 1);
    // Alpha and Beta differ, so the mark of the text item goes off and the work question holds no
    // text.
    EXPECT_EQ(Edit_PropMaskTest(&set->marks, QST_ITEM_TEXT, 0), 0);
    EXPECT_EQ(Val(Work()->text), nullptr);
    EXPECT_EQ(Affected(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(TilePairs_Count(pairs), 3);
    // No questionnaire besides this one shows the questions, so no scope flag is set.
    EXPECT_EQ(scope, 0);
}

TEST_F(EditTest, SelectedTilesOnlyScopeChangesOnlyTileProperties) {
    AddQ(1, "Old");
    TILE_LIST* d = Doc({1});
    Doc({1}); // another questionnaire shows the question too
    Tile_Select(d, 1, 0, 1);
    struct Case {
        int scope;
        bool tilesOnly;
        const char* text;
    };
    // The order matters: the first case must leave Old in the store, or the second could not show
    // that its own edit wrote New.
    for (const Case& c :
         {Case{QST_SCOPE_SELECTED, true, "Old"}, Case{QST_SCOPE_ALL, false, "New"}}) {
        ASSERT_EQ(Begin(2), 1);
        EXPECT_EQ(scope, QST_SCOPE_F_OUTSIDE);
        EXPECT_EQ(TilePairs_Count(pairs), 2);
        int doc = -1;
        // Preparing comes between begin and apply: it turns the chosen scope into the marks that
        // the apply obeys. With selected tiles only, the text mark goes off, so the text set below
        // does not reach the store.
        Qst_EditPrepWork(s, set, 2, &doc, QST_EDIT_KIND_QST, scope, c.scope, pairs);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_EQ(doc, 1);
        EXPECT_EQ(bool(set->flags & QST_EDIT_TILES_ONLY), c.tilesOnly);
        EXPECT_EQ(Edit_PropMaskTest(&set->marks, QST_ITEM_TEXT, 0), c.tilesOnly ? 0 : 1);
        Qst_SetText(Work(), "New", 0);
        Qst_EditApply(s, set, c.scope, pairs, &rules, 0, 0);
        ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
        EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), c.text);
        Qst_EditEnd(s, &set);
        FreePairs();
    }
}

// A scope of selected tiles when none is selected any more holds no tile:
// the work tile the sheet shows keeps the properties it had.
TEST_F(EditTest, AScopeWithoutTilesKeepsTheWorkTile) {
    AddQ(1, "Old");
    TILE_LIST* d = Doc({1});
    Doc({1});
    Tile_Select(d, 1, 0, 1);
    ASSERT_EQ(Begin(2), 1);
    int doc = -1;
    Qst_EditPrepWork(s, set, 2, &doc, QST_EDIT_KIND_QST, scope, QST_SCOPE_SELECTED, pairs);
    TILE_REF* tile = set->tile;
    ASSERT_NE(tile, nullptr);
    const void* head = tile->qhead;
    ASSERT_NE(head, nullptr);
    // The set keeps its earlier work tile until the next call, which now gets the pairs but finds
    // no selected tile.
    Tile_ClearSel(d, 1);
    Qst_EditPrepWork(s, set, 2, &doc, QST_EDIT_KIND_QST, scope, QST_SCOPE_SELECTED, pairs);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    head = tile->qhead;
    EXPECT_NE(head, nullptr);
    Tile_GetAutoNumLevel(tile, 0);
    EXPECT_EQ(Errors(), 0) << std::hex << TopErr();
    Qst_EditEnd(s, &set);
    FreePairs();
}

TEST_F(EditTest, InsertRulesAtTheEndReachEveryOtherQuestionnaireBelowTheLimit) {
    AddQ(1);
    TILE_LIST* a = Doc({1});
    TILE_LIST* b = Doc({1});
    TILE_LIST* full = Doc({});
    // These 3001 tiles put document 3 over the limit, so the rule must pass it by.
    for (int i = 0; i < 3001; ++i)
        Tile(full, 1);
    Tile_Select(a, 1, 1, 1);
    ASSERT_EQ(Begin(1), 1);
    // The selection decides the place in document 1 only; these rules add a tile at the end of the
    // other questionnaires.
    rules.active = 1;
    rules.atEnd = 1;
    rules.choice = 1;
    {
        // The full questionnaire tells the user its limit, over the frame.
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9952 \"Frame\" 300 200 { }", "edit", &err)) << err;
        pui::Dialog frame(9952);
        ASSERT_TRUE(frame.Create());
        App_SetMainFrame(&frame);
        pui::testing::Script limit;
        // The answer is queued before the apply, which shows the message and waits for it.
        limit.Press(5001, pui::kIdOk);
        Qst_EditApply(s, set, 0, pairs, &rules, 0, 0);
        // The frame is taken back before it is destroyed, so the application is not left pointing
        // at a dead window.
        App_SetMainFrame(nullptr);
        frame.DestroyWindow();
        ASSERT_EQ(limit.Shown().size(), 1u);
        EXPECT_NE(limit.Last().text.find("already defined in document 3"), std::string::npos)
            << limit.Last().text;
    }
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(a), (std::vector<int>{1, 2}));
    EXPECT_EQ(Shown(b), (std::vector<int>{1, 2}));
    EXPECT_EQ(full->count, 3001);
}

TEST_F(EditTest, DeleteTakesTheFirstTileOfTheQuestionOutOfEveryQuestionnaire) {
    for (int k = 1; k <= 3; ++k)
        AddQ(k);
    TILE_LIST* a = Doc({1, 2, 2});
    TILE_LIST* b = Doc({2, 3});
    Qst_Delete(s, 2);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    // The documents hear of the renumbering: a further tile of the question
    // goes too, and question 3 is question 2 now.
    EXPECT_EQ(Shown(a), (std::vector<int>{1}));
    EXPECT_EQ(Shown(b), (std::vector<int>{2}));
    EXPECT_EQ(Scales(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
}

TEST_F(EditTest, GridDeleteTakesItsTileOutAndFreesTheSlot) {
    AddQ(1);
    AddQ(1);
    int g = AddGrid(2, 1, {1, 2});
    TILE_LIST* a = Doc({1});
    TILE_REF r{};
    Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, s);
    r.grid->gridNum = int16_t(g);
    Tile_Insert(a, &r, 1, 0, nullptr, 1, 1, 0);
    ASSERT_EQ(a->count, 2);
    Grid_Delete(s, g);
    ASSERT_EQ(Errors(), 0) << std::hex << TopErr();
    EXPECT_EQ(Shown(a), (std::vector<int>{1}));
    // The slot itself remains and can still be looked up; only its in-use flag goes, and question
    // 1 no longer names a grid.
    EXPECT_FALSE(Qst_GridSlot(s, g)->flags & GRID_F_IN_USE);
    EXPECT_EQ(Qst_Get(s, 1)->grid, 0);
}

TEST_F(EditTest, BeginRefusesAHeldSetAndABadMode) {
    Doc({});
    // Any pointer that is not null will do: the call must refuse before reading it.
    QST_EDIT_SET* held = reinterpret_cast<QST_EDIT_SET*>(&rules);
    int m = 1;
    EXPECT_EQ(Qst_EditBegin(s, &held, &m, 0, &newQst, 0, &scope, &pairs), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    m = 3;
    EXPECT_EQ(Qst_EditBegin(s, &set, &m, 0, &newQst, 0, &scope, &pairs), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    // The mode is right this time, but with no active or current questionnaire there is no place
    // to insert, hence another error code.
    list.activeDoc = list.curQstnr = 0;
    m = 1;
    EXPECT_EQ(Qst_EditBegin(s, &set, &m, 0, &newQst, 0, &scope, &pairs), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(set, nullptr);
}

} // namespace
