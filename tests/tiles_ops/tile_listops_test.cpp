// Tile list edits as tables: insertion, deletion, selection, pages, and the
// renumbering of the references tiles hold.
#include "../tiles/tiles_fixture.h"

#include "project/docaccess.h"
#include "project/pagelist.h"
#include "project/projchange.h"
#include "project/websettings.h"
#include "tests/support/listed_doc.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"

#include <utility>
#include <vector>

namespace {

int gViewsInvalidated = 0;

// The lists are document 1's: a questionnaire of a new project.
class TileListTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        ASSERT_EQ(AddDoc(DOC_QSTNR), 1);
        TILE_LAYOUT_HOOKS lay{};
        lay.invalidateView = [](int) { ++gViewsInvalidated; };
        Tile_SetLayoutHooks(&lay);
        gViewsInvalidated = 0;
        Proj_ClearChanged();
    }
    void TearDown() override {
        Tile_FreeList(&list);
        Tile_SetLayoutHooks(nullptr);
        TilesProjectTest::TearDown();
    }
    // Document 1 as a paged survey of the given pages (first tile, tile
    // count).
    static void PagedSurvey(const std::vector<std::pair<int, int>>& pages) {
        Fixture_PagedSurvey(Doc(1), int(pages.size()));
        Fixture_SetPages(Doc(1), pages);
    }
    static PAGE_ENTRY* Page(int p) { return PageList_GetPage(Doc_GetPageList(Doc(1)), p); }
    void Make(int type) { ASSERT_EQ(Tile_NewList(&list, type), 0); }
    // Appends a question tile holding question q, on page code page.
    int AddQst(int q, int page = 0, int pos = -1) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
        static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        static_cast<TILE_QST*>(r.owned)->head.pos.page = page;
        Tile_RcdSetUpdFlags(r.owned, 0, 0);
        return Tile_Insert(list, &r, pos < 0 ? list->count + 1 : pos, page, nullptr, 1, 1, 0);
    }
    int AddFig(int kind, int fig) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        static_cast<FIG_TILE*>(r.owned)->figNum = int16_t(fig);
        return Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    void* Rcd(int n) { return list->tiles[n - 1].rcd; }
    std::vector<int> Qsts() {
        std::vector<int> v;
        for (int n = 1; n <= list->count; ++n)
            v.push_back(static_cast<TILE_QST*>(Rcd(n))->qstNum);
        return v;
    }
    std::vector<int> Sel() { return std::vector<int>(list->sel, list->sel + list->selCount); }
    TILE_LIST* list = nullptr;
};

TEST_F(TileListTest, NewAndFree) {
    int base = Blocks();
    TILE_LIST* null = nullptr;
    Tile_FreeList(&null); // nothing
    Make(TILE_LIST_QST);
    EXPECT_EQ(Tile_ListType(list), 1);
    EXPECT_EQ(Tile_NewList(&list, 1), 0xD005);
    Clear();
    EXPECT_EQ(Tile_NewList(nullptr, 1), 0xD002);
    Clear();
    AddQst(1);
    AddQst(2);
    Tile_Select(list, 2, 0, 0);
    Tile_FreeList(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Blocks(), base);
}

TEST_F(TileListTest, InsertAndDeleteRenumberTheSelection) {
    Make(TILE_LIST_QST);
    for (int q = 1; q <= 4; ++q)
        AddQst(q);
    Tile_Select(list, 2, 0, 0);
    Tile_Select(list, 4, 0, 0);
    struct Edit {
        bool insert;
        int pos;
        std::vector<int> qsts, sel;
    } edits[] = {
        {true, 1, {9, 1, 2, 3, 4}, {3, 5}}, // in front: every selected number grows
        {false, 3, {9, 1, 3, 4}, {4}},      // deleting a selected tile drops it
        {true, 5, {9, 1, 3, 4, 9}, {4}},    // count+1 appends, selection kept
        {false, 4, {9, 1, 3, 9}, {4}},      // emptied: the tile now at 4 is selected
        {true, 0, {9, 1, 3, 9, 9}, {}},     // position 0 appends and clears the selection
    };
    for (const Edit& e : edits) {
        if (e.insert) {
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
            static_cast<TILE_QST*>(r.owned)->qstNum = 9;
            Tile_Insert(list, &r, e.pos, 0, nullptr, 1, 0, 0);
            EXPECT_EQ(r.owned, nullptr);
        } else {
            EXPECT_EQ(Tile_Delete(list, e.pos, nullptr, 1, 0), 0);
        }
        EXPECT_EQ(Qsts(), e.qsts);
        EXPECT_EQ(Sel(), e.sel);
    }
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
    EXPECT_EQ(Tile_Delete(list, 9, nullptr, 1, 0), 0xD005);
    Clear();
}

TEST_F(TileListTest, MarkUpdFrom) {
    Make(TILE_LIST_QST);
    for (int q = 1; q <= 3; ++q)
        AddQst(q);
    auto* h3 = static_cast<TILE_QHEAD*>(Rcd(3));
    h3->flags |= 0x80; // beside its predecessor, fixed width
    h3->width = 1440;
    Tile_MarkUpdFrom(list, 2, 4, 1);
    EXPECT_EQ(Tile_RcdUpdFlags(Rcd(1)), 0);
    EXPECT_EQ(Tile_RcdUpdFlags(Rcd(2)), 4);
    EXPECT_EQ(Tile_RcdUpdFlags(Rcd(3)), 2);
    Tile_MarkUpdFrom(list, 0, 4, 1); // every tile gets the value itself
    EXPECT_EQ(Tile_RcdUpdFlags(Rcd(1)), 4);
    EXPECT_EQ(Tile_RcdUpdFlags(Rcd(3)), 6);
}

TEST_F(TileListTest, PagedSurveyPageList) {
    Make(TILE_LIST_QST);
    PagedSurvey({{1, 0}});
    EXPECT_EQ(AddQst(1, 0), 1); // an empty list: page 1
    EXPECT_EQ(Tile_GetPageOf(list, 1), 1);
    EXPECT_EQ(Page(1)->tileCount, 1);
    PagedSurvey({{1, 1}, {2, 0}});
    EXPECT_EQ(AddQst(2, 2, 0), 2);
    EXPECT_EQ(AddQst(3, 1, 0), 2); // after the tiles of page 1
    EXPECT_EQ(Qsts(), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(Page(1)->tileCount, 2);
    EXPECT_EQ(Page(2)->firstTile, 3);
    EXPECT_EQ(Tile_FirstOnPage(list, 2), 1);
    EXPECT_EQ(Tile_LastOnPage(list, 1), 2);
    EXPECT_EQ(Tile_LastOnPage(list, 3), 3);
    // The only tile of page 2 goes; page 2 keeps a count of 0.
    EXPECT_EQ(Tile_Delete(list, 3, nullptr, 1, 0), 0);
    EXPECT_EQ(Page(2)->tileCount, 0);
    // A tile on no page of the page list: nothing deleted.
    Page(1)->tileCount = 1;
    EXPECT_EQ(Tile_Delete(list, 2, nullptr, 1, 0), 0xD011);
    Clear();
    EXPECT_EQ(list->count, 2);
}

// The first tile of a paged survey that has no page list lets the next
// layout pass build the list; later tiles do not ask again.
TEST_F(TileListTest, PagedSurveyWithoutPageListAsksForOne) {
    Make(TILE_LIST_QST);
    PagedSurvey({{1, 0}});
    WEB_SETTINGS* w = Doc(1)->qstnr->web;
    PageList_Free(&w->pageList);
    w->flagsD &= ~WEB_D_CONVERTED;
    EXPECT_EQ(AddQst(1, 0), 1);
    EXPECT_TRUE(w->flagsD & WEB_D_CONVERTED);
    w->flagsD &= ~WEB_D_CONVERTED;
    EXPECT_EQ(AddQst(2, 0), 2);
    EXPECT_FALSE(w->flagsD & WEB_D_CONVERTED);
    EXPECT_EQ(Tile_GetPageOf(list, 2), 1);
}

// A selection tells the object tree that its marks are stale; without the
// tree's entry the selection reports the missing operation.
TEST_F(TileListTest, ASelectionTellsTheObjectTree) {
    Make(TILE_LIST_QST);
    AddQst(1);
    AddQst(2);
    QuietFrameCalls().markTreeStale = 0;
    Tile_Select(list, 1, 0, 0);
    Tile_ClearSel(list, 0);
    EXPECT_EQ(QuietFrameCalls().markTreeStale, 2);
    Tile_SetDocHooks(nullptr);
    Tile_Select(list, 2, 0, 0);
    EXPECT_EQ(Stack(), (Pairs{{0x3A12, MVERR_NO_OPERATION}}));
    Clear();
    QuietFrame_InstallTiles();
}

TEST_F(TileListTest, PageRunsOfUnlaidTiles) {
    Make(TILE_LIST_QST);
    for (int q = 1; q <= 3; ++q)
        AddQst(q);
    for (int n = 1; n <= 3; ++n) {
        EXPECT_EQ(Tile_FirstOnPage(list, n), 1);
        EXPECT_EQ(Tile_LastOnPage(list, n), 3);
    }
    EXPECT_EQ(Tile_GetPageOf(list, 4), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(TileListTest, QuestionRenumbering) {
    struct Case {
        int from, to;
        std::vector<int> before, after;
    } cases[] = {
        {5, 0, {4, 5, 6}, {4, 5}},                // deleted: its tile goes, 6 becomes 5
        {3, 7, {3, 4, 5, 6, 7}, {6, 3, 4, 5, 7}}, // moved before 7
        {0, 2, {1, 2, 3}, {1, 3, 4}},             // inserted at 2
        {1, 2, {0, 2}, {2}},                      // a tile holding 0 goes
        {4, 4, {4, 0}, {4, 0}},                   // nothing changes
    };
    for (const Case& c : cases) {
        Make(TILE_LIST_QST);
        for (int q : c.before)
            AddQst(q);
        int changed = 0;
        Tile_RenumberList(list, TILE_CLASS_QST, c.from, c.to, 1, &changed);
        EXPECT_EQ(Qsts(), c.after) << c.from << "->" << c.to;
        EXPECT_EQ(changed != 0, c.before != c.after);
        if (c.from != c.to) {
            EXPECT_EQ(Tile_RcdUpdFlags(Rcd(1)), 1);
        }
        Tile_FreeList(&list);
    }
}

TEST_F(TileListTest, RemovalsCorrectTheSelection) {
    Make(TILE_LIST_QST);
    for (int q : {1, 2, 3, 4, 5})
        AddQst(q);
    // Tiles 2 and 4 lose their questions; 5 is selected and becomes tile 3.
    static_cast<TILE_QST*>(Rcd(2))->qstNum = 0;
    static_cast<TILE_QST*>(Rcd(4))->qstNum = 0;
    Tile_Select(list, 3, 0, 0);
    Tile_Select(list, 5, 0, 0);
    Tile_RenumberList(list, TILE_CLASS_QST, 9, 0, 1, nullptr);
    EXPECT_EQ(Qsts(), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Sel(), (std::vector<int>{2, 3}));
}

TEST_F(TileListTest, ReportRenumbering) {
    Make(TILE_LIST_RPT);
    AddFig(TILE_KIND_FIG_TEXT, 1);
    AddFig(TILE_KIND_FIG_DATATBL, 2);
    AddFig(TILE_KIND_FIG_TEXT, 3);
    auto* dt = static_cast<TILE_FIG_DATATBL*>(Rcd(2));
    dt->dtValue[0] = 3;
    dt->dtValue[1] = 7;
    dt->dtValue[2] = 0;
    dt->head.flags |= 4u << 24; // colour set 4
    // Questions: the data table follows (3 deleted, 7 becomes 6).
    Tile_RenumberList(list, TILE_CLASS_QST, 3, 0, 1, nullptr);
    EXPECT_EQ(dt->dtValue[0], 0);
    EXPECT_EQ(dt->dtValue[1], 6);
    EXPECT_EQ(dt->dtValue[2], 0);
    // Colour sets.
    Tile_RenumberList(list, TILE_CLASS_COLOUR_SET, 2, 0, 1, nullptr);
    EXPECT_EQ((dt->head.flags >> 24) & 0x7F, 3u);
    Tile_RenumberList(list, TILE_CLASS_COLOUR_SET, 3, 0, 1, nullptr);
    EXPECT_EQ((dt->head.flags >> 24) & 0x7F, 0u);
    // Figures: the tile of figure 1 goes.
    Tile_RenumberList(list, TILE_CLASS_FIGURE, 1, 0, 1, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(static_cast<FIG_TILE*>(Rcd(1))->figNum, 1);
    EXPECT_EQ(static_cast<FIG_TILE*>(Rcd(2))->figNum, 2);
    // A document that is not there.
    Tile_RenumberList(list, TILE_CLASS_FIGURE, 1, 0, 2, nullptr);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

} // namespace

#include "tiles/tile_move.h"

namespace {

class TileMoveTest : public TileListTest {
protected:
    void Fill(int n) {
        Make(TILE_LIST_QST);
        for (int q = 1; q <= n; ++q)
            AddQst(q);
    }
    void SelectRun(int first, int last) {
        for (int n = first; n <= last; ++n)
            Tile_Select(list, n, 0, 0);
    }
};

TEST_F(TileMoveTest, BlockMoves) {
    struct Case {
        int first, last, pos;
        std::vector<int> order, sel;
    } cases[] = {
        {2, 3, 5, {1, 4, 2, 3, 5}, {3, 4}}, // down by one: position last+2
        {4, 5, 2, {1, 4, 5, 2, 3}, {2, 3}}, // up
        {2, 3, 3, {1, 2, 3, 4, 5}, {2, 3}}, // inside the block: nothing moves
        {1, 1, 6, {2, 3, 4, 5, 1}, {5}},    // to the end
    };
    for (const Case& c : cases) {
        Fill(5);
        SelectRun(c.first, c.last);
        gViewsInvalidated = 0;
        Tile_MoveSel(list, c.pos, 0, 1, 0);
        EXPECT_EQ(Qsts(), c.order) << c.first << "-" << c.last << " to " << c.pos;
        EXPECT_EQ(Sel(), c.sel);
        EXPECT_EQ(gViewsInvalidated, 1) << "the document's view";
        Tile_FreeList(&list);
    }
}

TEST_F(TileMoveTest, NewPageStaysWithTheTileThatTakesThePlace) {
    Fill(4);
    auto* h1 = static_cast<TILE_QHEAD*>(Rcd(1));
    h1->flags |= 1 << 9; // New Page on tile 1
    SelectRun(1, 2);
    Tile_MoveSel(list, 5, 0, 1, 0);
    EXPECT_EQ(Qsts(), (std::vector<int>{3, 4, 1, 2}));
    EXPECT_TRUE(static_cast<TILE_QHEAD*>(Rcd(1))->flags & (1 << 9));
    EXPECT_FALSE(static_cast<TILE_QHEAD*>(Rcd(3))->flags & (1 << 9));
}

TEST_F(TileMoveTest, PagedSurveyRefusesAMoveThatIsNotFree) {
    Fill(3);
    PagedSurvey({{1, 3}});
    Tile_Select(list, 1, 0, 0);
    Tile_MoveSel(list, 4, 0, 1, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_EQ(Qsts(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TileMoveTest, Swap) {
    Fill(3);
    Tile_SwapWithNext(list, 2, 1);
    EXPECT_EQ(Qsts(), (std::vector<int>{1, 3, 2}));
    Tile_SwapWithNext(list, 3, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(TileMoveTest, AnswerCellRuns) {
    struct Case {
        int a, b, c;
        std::vector<int> order;
    } cases[] = {
        {6, 2, 2, {1, 4, 5, 2, 3, 6}},
        {1, 4, 2, {4, 5, 1, 2, 3, 6}},
        {3, 2, 2, {1, 2, 3, 4, 5, 6}}, // within the run
    };
    for (const Case& c : cases) {
        Make(TILE_LIST_CELLS);
        for (int i = 1; i <= 6; ++i) {
            Tile_Insert(list, nullptr, i, 0, nullptr, 1, 0, 0);
            static_cast<TILE_SMALL*>(Rcd(i))->cell2 = uint16_t(i);
        }
        Tile_MoveKind16Run(list, c.a, c.b, c.c);
        std::vector<int> got;
        for (int i = 1; i <= 6; ++i)
            got.push_back(static_cast<TILE_SMALL*>(Rcd(i))->cell2);
        EXPECT_EQ(got, c.order);
        Tile_FreeList(&list);
    }
}

} // namespace
