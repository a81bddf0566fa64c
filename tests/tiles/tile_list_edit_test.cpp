// Tile list edits and what follows them: skip records, page-graphic anchors
// and figures renumbered by insertion, deletion and moves; deep copies of
// lists and tiles; item changes.
#include "tiles_fixture.h"

#include "project/projchange.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "tests/support/listed_doc.h"
#include "tiles/skip.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_move.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Null until Graphics builds the list, so the question tiles that Questionnaire adds before that
// are inserted without page graphics to renumber. The same list is also reachable as
// doc.pageGraphics, and both must be reset when it is freed.
TILE_LIST* gPageGraphics = nullptr;

// The lists belong to document 1 of the project's list, a questionnaire
// whose page graphics are the fixture's.
class TileEditTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        doc.flags = DOC_QSTNR;
        listed = std::make_unique<ListedDoc>(&doc, 1);
        TILE_LAYOUT_HOOKS lay{};
        lay.invalidateView = [](int) {};
        Tile_SetLayoutHooks(&lay);
        gPageGraphics = nullptr;
        Proj_ClearChanged();
        // Counted after the rest of the setup, so that blocks which exist at this point are not
        // blamed on the test.
        base = Blocks();
    }
    // The lists go before the count is compared, and the base class is torn down after it. A test
    // has to free any other block it allocates itself, because only list, copy and the page
    // graphics are freed here.
    void TearDown() override {
        Tile_FreeList(&list);
        Tile_FreeList(&copy);
        Tile_FreeList(&gPageGraphics);
        // The list was freed just above, so the document must not keep pointing to it while it is
        // taken off the project's list.
        doc.pageGraphics = nullptr;
        listed.reset();
        EXPECT_EQ(Blocks(), base) << "blocks left on the heap";
        Tile_SetLayoutHooks(nullptr);
        TilesTest::TearDown();
    }
    // A questionnaire of question tiles holding questions 1..n, owned by
    // document 1.
    void Questionnaire(int n) {
        ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
        // Matches the number under which SetUp registers the document, so that edits of the list
        // can find that document's page graphics and be announced for it.
        list->owner = 1;
        for (int q = 1; q <= n; ++q)
            AddQst(q, list->count + 1, 1);
    }
    // Positions count from 1, and count + 1 appends. The record made by Tile_NewRef passes to the
    // list on insertion, which is why it is not freed here.
    void AddQst(int q, int pos, int quiet) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
        static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        Tile_Insert(list, &r, pos, 0, gPageGraphics, 1, quiet, 0);
    }
    // Page graphics anchored to the given body tiles (0: no anchor).
    void Graphics(std::vector<int> tiles) {
        ASSERT_EQ(Tile_NewList(&gPageGraphics, TILE_LIST_PAGE_GRAPHICS), 0);
        doc.pageGraphics = gPageGraphics;
        for (int t : tiles) {
            TILE_REF r;
            Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
            auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(r.owned);
            // Starts without update marks, so that a mark found later was set by the edit under
            // test.
            Tile_RcdSetUpdFlags(pg, 0, 0);
            if (t) {
                pg->anchor = Block<TILE_ANCHOR>(int(sizeof(TILE_ANCHOR)), 0);
                TILE_ANCHOR_AT at{};
                at.tile = int16_t(t);
                Tile_SetAnchorAt(PtrOf(pg->anchor), &at);
            }
            Tile_Insert(gPageGraphics, &r, gPageGraphics->count + 1, 0, nullptr, 1, 1, 0);
        }
    }
    // The anchored tile of each page graphic (-1: no anchor).
    std::vector<int> Anchors() {
        std::vector<int> v;
        for (int g = 1; g <= gPageGraphics->count; ++g) {
            auto* pg = static_cast<TILE_PAGE_GRAPHIC*>(gPageGraphics->tiles[g - 1].rcd);
            TILE_ANCHOR_AT at{};
            // The position is used only if there is an anchor. The value -1 keeps a missing anchor
            // apart from an anchor that holds tile 0.
            Tile_GetAnchorAt(PtrOf(pg->anchor), &at);
            v.push_back(pg->anchor ? at.tile : -1);
        }
        return v;
    }
    // Reads each record as a TILE_QST, so the numbers mean something only for question tiles. For
    // a list with other kinds only the length of the result is of use.
    std::vector<int> Qsts(TILE_LIST* l) {
        std::vector<int> v;
        for (int n = 1; n <= l->count; ++n)
            v.push_back(static_cast<TILE_QST*>(l->tiles[n - 1].rcd)->qstNum);
        return v;
    }
    // Skip records from the given source tiles; each skips to source + 1 and
    // is based on question 10 * source.
    void Skips(std::vector<int> sources) {
        int n = int(sources.size());
        // One block holds all the records. The old pointer is overwritten without being freed, so
        // call this once for a list.
        list->skips = Block(n * int(sizeof(SKIP_RCD)), 0);
        list->skipSlots = int16_t(n);
        auto* s = static_cast<SKIP_RCD*>(list->skips);
        for (int i = 0; i < n; ++i) {
            // The type is in the lowest three bits and the kind of source is shifted above them.
            // Without SKIP_IN_USE the slot would count as free.
            s[i].flags = SKIP_TYPE_SKIP | (SKIP_FROM_TILE << 3) | SKIP_IN_USE;
            s[i].source = int16_t(sources[i]);
            s[i].question = int16_t(10 * sources[i]);
            s[i].count = 1;
            // One entry of two 16-bit values, with the target tile second. Source 2 gives the
            // target 3 and the question 20.
            int16_t* e = Block<int16_t>(4, 0);
            e[0] = 1;
            e[1] = int16_t(sources[i] + 1);
            s[i].entries = e;
        }
    }
    // Takes a slot counted from 0, unlike tile positions. It looks the block up on each call, so
    // it still works if an edit replaces the block.
    SKIP_RCD* Skip(int i) { return &static_cast<SKIP_RCD*>(list->skips)[i]; }

    TILE_LIST* list = nullptr;
    TILE_LIST* copy = nullptr;
    int base = 0;
    DOCUMENT doc{};
    // Declared after doc, whose address it is given, so it is destroyed before doc even if
    // TearDown did not reset it.
    std::unique_ptr<ListedDoc> listed;
};

// The edits build on each other. At the start the skips are 2 to 3 and 4 to 5. The insertion at 3
// moves the later tiles up, giving 2 to 4 and 5 to 6. Deleting tile 2 frees the first skip and
// pulls the second back to 4 to 5. Deleting tile 5 then removes that target but leaves the source
// at 4.
TEST_F(TileEditTest, InsertAndDeleteCarrySkipsAndAnchors) {
    Questionnaire(5);
    Graphics({2, 4, 0, 5});
    Skips({2, 4});
    struct Edit {
        bool insert;
        int pos;
        std::vector<int> anchors;
        std::vector<int> sources, targets;
    } edits[] = {
        {true, 3, {2, 5, -1, 6}, {2, 5}, {4, 6}},    // in front of tile 3
        {false, 2, {-1, 4, -1, 5}, {0, 4}, {0, 5}},  // the source tile of the first skip goes
        {false, 5, {-1, 4, -1, -1}, {0, 4}, {0, 0}}, // a target tile: its entry goes
    };
    for (const Edit& e : edits) {
        if (e.insert)
            AddQst(99, e.pos, 0);
        else
            EXPECT_EQ(Tile_Delete(list, e.pos, gPageGraphics, 1, 0), 0);
        EXPECT_EQ(Anchors(), e.anchors) << (e.insert ? "insert " : "delete ") << e.pos;
        for (int i = 0; i < 2; ++i) {
            // A skip that lost its source is free, so its other fields are not read; the 0 in the
            // table stands for this.
            if (!Skip_InUse(Skip(i))) {
                EXPECT_EQ(e.sources[i], 0);
                continue;
            }
            EXPECT_EQ(Skip(i)->source, e.sources[i]);
            // After its only entry is gone the record is still in use with a count of 0, and the
            // entries must not be read.
            EXPECT_EQ(Skip(i)->count ? Skip(i)->entries[1] : 0, e.targets[i]);
        }
    }
    // The lost source and the lost target raised their problems.
    EXPECT_TRUE(list->flags & SKIP_LF_QUESTION);
    EXPECT_TRUE(list->flags & SKIP_LF_DEST);
    // Graphics whose anchor changed are marked for re-positioning.
    EXPECT_TRUE(Tile_RcdUpdFlags(gPageGraphics->tiles[1].rcd) & 1);
    // This graphic never had an anchor, so none of the edits may mark it.
    EXPECT_EQ(Tile_RcdUpdFlags(gPageGraphics->tiles[2].rcd), 0);
    // A skip keeps the question it is based on when its source tile moves: 40 comes from the
    // original source 4. Question 20 belonged to the skip that was freed.
    EXPECT_TRUE(Skip_UsesQst(list, 40));
    EXPECT_FALSE(Skip_UsesQst(list, 20));
}

TEST_F(TileEditTest, MovedBlockCarriesAnchorsAndReordersTheStore) {
    Questionnaire(5);
    Graphics({1, 3, 5});
    Tile_Select(list, 1, 0, 0);
    Tile_Select(list, 2, 0, 0);
    // Ordering the store makes the first questionnaire current.
    DOC_LIST* docs = App_DocList();
    docs->curQstnr = 0;
    Tile_MoveSel(list, 5, 0, 1, 0);
    // The target 5 is counted before the move: tiles 1 and 2 go in front of the old tile 5, behind
    // 3 and 4. The anchor at tile 1 therefore follows to 3, the one at 3 to 1, and the one at 5
    // stays.
    EXPECT_EQ(Qsts(list), (std::vector<int>{3, 4, 1, 2, 5}));
    EXPECT_EQ(Anchors(), (std::vector<int>{3, 1, 5}));
    EXPECT_EQ(docs->curQstnr, 1);
    docs->curQstnr = 0;
    // Nothing is selected again, so this moves the same two tiles back to the front. That works
    // only if the selection travelled with them, and it restores the first order and anchors.
    Tile_MoveSel(list, 1, 0, 1, 1); // a free move leaves the store alone
    EXPECT_EQ(docs->curQstnr, 0);
    EXPECT_EQ(Anchors(), (std::vector<int>{1, 3, 5}));
}

TEST_F(TileEditTest, MarksFollowToAnchoredGraphics) {
    Questionnaire(4);
    Graphics({1, 3});
    for (int n = 1; n <= 4; ++n)
        Tile_RcdSetUpdFlags(list->tiles[n - 1].rcd, 0, 0);
    // Marks tiles 2 to 4, so the graphic anchored to tile 3 is marked along with them and the one
    // anchored to tile 1 is not.
    Tile_MarkUpdFrom(list, 2, 4, 1);
    EXPECT_EQ(Tile_RcdUpdFlags(gPageGraphics->tiles[0].rcd), 0);
    EXPECT_EQ(Tile_RcdUpdFlags(gPageGraphics->tiles[1].rcd), 1);
    Tile_MarkAnchoredTo(gPageGraphics, 1);
    EXPECT_EQ(Tile_RcdUpdFlags(gPageGraphics->tiles[0].rcd), 1);
    // A list of question tiles has no anchors, so it is refused with an error.
    Tile_MarkAnchoredTo(list, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(TileEditTest, QuestionRenumberingReachesSkipRecords) {
    Questionnaire(3);
    Skips({1, 2, 3});
    // Clears the three type bits before the new type goes in, which keeps the source kind and the
    // in-use bit.
    Skip(1)->flags = (Skip(1)->flags & ~7u) | SKIP_TYPE_GOTO;
    Skip(1)->question = 10; // a goto keeps its number
    // Takes question 10 out and moves the later numbers down by one. The first skip was based on
    // 10 and is freed, and the third goes from 30 to 29. The goto also holds 10, yet is neither
    // freed nor changed.
    Tile_RenumberList(list, TILE_CLASS_QST, 10, 0, 1, nullptr);
    EXPECT_FALSE(Skip_InUse(Skip(0)));
    EXPECT_EQ(Skip(1)->question, 10);
    EXPECT_EQ(Skip(2)->question, 29);
    EXPECT_TRUE(list->flags & SKIP_LF_QUESTION);
}

// Report lists whose figure tiles show figures of the project's list, figures
// 1-15 titled "F1" to "F15".
class TileFigureEditTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        for (int f = 1; f <= 15; ++f) {
            FIGURE fig;
            Fig_Init(&fig);
            fig.type = FIG_TYPE_TABLE;
            char* title = nullptr;
            mu.ShoStrCpy(&title, ("F" + std::to_string(f)).c_str());
            fig.title = title;
            // The number returned must be f, because the tests rely on figure 6 being titled "F6"
            // and so on.
            ASSERT_EQ(Fig_Insert(Fig_ProjectList(), &fig, 0, 1), f);
            Fig_DetachContents(&fig);
        }
    }
    void TearDown() override {
        Tile_FreeList(&list);
        Tile_FreeList(&copy);
        TilesProjectTest::TearDown();
    }
    // Figures are renumbered when one is deleted, so the title is what tells which figure now has
    // a number. A figure without a title gives an empty string.
    static std::string Title(int f) {
        const char* t = Fig_GetTitle(Fig_Get(Fig_ProjectList(), f));
        return t ? t : "";
    }
    TILE_LIST* list = nullptr;
    TILE_LIST* copy = nullptr;
};

TEST_F(TileFigureEditTest, DeletingAFigureTileDeletesItsFigure) {
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_RPT), 0);
    for (int f : {4, 0, 7}) {
        TILE_REF r;
        Tile_NewRef(&r, f ? TILE_KIND_FIG_BAR : TILE_KIND_RPT_GRAPHIC, 1, nullptr, nullptr);
        // Can be written through FIG_TILE whatever the kind, since report records begin with that
        // head.
        static_cast<FIG_TILE*>(r.owned)->figNum = int16_t(f);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    // The in-line graphic at position 2 goes first, so tile 1 still shows figure 4 for the next
    // deletion.
    EXPECT_EQ(Tile_Delete(list, 2, nullptr, 1, 0), 0);
    EXPECT_EQ(Fig_Count(Fig_ProjectList()), 15) << "an in-line graphic has no figure";
    EXPECT_EQ(Tile_Delete(list, 1, nullptr, 1, 0), 0);
    EXPECT_EQ(Fig_Count(Fig_ProjectList()), 14);
    // With figure 4 gone the later figures move down by one: the old 5 is now 4 and the old 7 is
    // now 6.
    EXPECT_EQ(Title(4), "F5");
    EXPECT_EQ(Title(6), "F7");
}

TEST_F(TileFigureEditTest, ReportCopiesGetFiguresOfTheirOwn) {
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_RPT), 0);
    for (int k : {TILE_KIND_FIG_TEXT, TILE_KIND_RPT_GRAPHIC, TILE_KIND_FIG_DATATBL}) {
        TILE_REF r;
        Tile_NewRef(&r, k, 1, nullptr, nullptr);
        // The number equals the kind: 6, 15 and 12. The in-line graphic thus holds 15, the number
        // of an existing figure, and a copy that went by the number alone would wrongly duplicate
        // that figure.
        static_cast<FIG_TILE*>(r.owned)->figNum = int16_t(k);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    struct Case {
        int copyFigs, exact;
        std::vector<int> figs;
        int added;
    } cases[] = {
        {1, 1, {6, 15, 12}, 0}, // an exact copy is the same report
        {0, 0, {6, 15, 12}, 0},
        {1, 0, {16, 15, 17}, 2}, // copies of figures 6 and 12; in-line graphics keep theirs
    };
    for (const Case& c : cases) {
        // Taken anew for each case, since the last one leaves two more figures in the project.
        const int before = Fig_Count(Fig_ProjectList());
        ASSERT_EQ(Tile_CopyList(list, &copy, c.copyFigs, c.exact), 0);
        std::vector<int> got;
        for (int n = 1; n <= copy->count; ++n)
            got.push_back(static_cast<FIG_TILE*>(copy->tiles[n - 1].rcd)->figNum);
        EXPECT_EQ(got, c.figs) << c.copyFigs << c.exact;
        EXPECT_EQ(Fig_Count(Fig_ProjectList()), before + c.added);
        // Frees the copied tiles but not the figures made for them: figures 16 and 17 are still
        // there when their titles are read below.
        Tile_FreeList(&copy);
    }
    EXPECT_EQ(Title(16), "F6");
    EXPECT_EQ(Title(17), "F12");
}

TEST_F(TileEditTest, QuestionnaireCopySharesNoBlock) {
    Questionnaire(3);
    // Blocks that persist: a box order list, a graphic text; a cache.
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST_BOXES, 1, nullptr, nullptr);
    static_cast<TILE_QST_BOXES*>(r.owned)->box.boxOrder = Block<uint8_t>(4, 7);
    static_cast<TILE_QST_BOXES*>(r.owned)->para.cache24 = Block(8);
    Tile_Insert(list, &r, 4, 0, nullptr, 1, 1, 0);
    Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
    static_cast<TILE_INLINE*>(r.owned)->graphic.text = Block<char>(4, 'x');
    Tile_Insert(list, &r, 5, 0, nullptr, 1, 1, 0);
    Skips({1, 2});
    Skip(0)->text = Block<char>(3, 'a');
    Skip(1)->source = 0; // in use without a source: let go
    Tile_Select(list, 2, 0, 0);
    list->flags |= 0xE000;

    ASSERT_EQ(Tile_CopyList(list, &copy, 0, 0), 0);
    // Only the length counts here. Tiles 4 and 5 are not plain questions, so their numbers are not
    // compared.
    EXPECT_EQ(Qsts(copy).size(), 5u);
    EXPECT_EQ(copy->selCount, 1);
    EXPECT_EQ(copy->flags & 0xE000, 0);
    // Looks at the original list, not at the copy: copying frees such a record in its source.
    EXPECT_FALSE(Skip_InUse(Skip(1)));
    auto* s5 = static_cast<TILE_QST_BOXES*>(list->tiles[3].rcd);
    auto* c5 = static_cast<TILE_QST_BOXES*>(copy->tiles[3].rcd);
    // The two lists must not share a block, or freeing both would free it twice. Comparing the
    // contents as well shows that the data came along.
    EXPECT_NE(PtrOf(c5->box.boxOrder), PtrOf(s5->box.boxOrder));
    EXPECT_EQ(PtrOf(c5->box.boxOrder)[0], 7);
    EXPECT_EQ(PtrOf(c5->para.cache24), nullptr); // a cache is not carried
    auto* c3 = static_cast<TILE_INLINE*>(copy->tiles[4].rcd);
    EXPECT_EQ(PtrOf(c3->graphic.text)[0], 'x');
    auto* cs = static_cast<SKIP_RCD*>(copy->skips);
    EXPECT_NE(PtrOf(cs[0].text), PtrOf(Skip(0)->text));
    EXPECT_NE(PtrOf(cs[0].entries), PtrOf(Skip(0)->entries));
    // Freeing both (TearDown) gives every block back exactly once.

    TILE_LIST* cells = nullptr;
    Tile_NewList(&cells, TILE_LIST_CELLS);
    TILE_LIST* none = nullptr;
    // Lists of cells cannot be copied this way. The result pointer starts as null, and nothing is
    // freed for it.
    EXPECT_EQ(Tile_CopyList(cells, &none, 0, 0), 0xD011);
    Clear();
    Tile_FreeList(&cells);
}

TEST_F(TileEditTest, GridAndPageGraphicDuplicates) {
    TILE_REF g;
    Tile_NewRef(&g, TILE_KIND_GRID, 1, nullptr, nullptr);
    auto* grid = static_cast<TILE_GRID*>(g.owned);
    grid->colCount = 1; // the arrays hold two columns: both are copied
    grid->rowList = Block<int16_t>(6, 1);
    grid->text228 = Block(5, 't');
    grid->p136[0] = Block(8); // a computed block: not carried
    grid->colAnsAreas = Block<ANS_AREA>(2 * int(sizeof(ANS_AREA)), 0);
    grid->colBoxes = Block<BOX_LAYOUT>(2 * int(sizeof(BOX_LAYOUT)), 0);
    PtrOf(grid->colAnsAreas)[1].boxRects = Block(4);
    // Without this flag the entry in colBoxes would not count as being in use for the column.
    PtrOf(grid->colAnsAreas)[1].flags = 0x80; // column 1 has boxes
    PtrOf(grid->colBoxes)[1].boxOrder = Block<uint8_t>(3, 9);
    TILE_REF pg;
    Tile_NewRef(&pg, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
    pg.pageGraphic->anchor = Block<TILE_ANCHOR>(int(sizeof(TILE_ANCHOR)), 2);
    pg.pageGraphic->graphic.text = Block<char>(2, 'p');
    pg.pageGraphic->graphic.cache56 = Block(4);
    // Texts, lists, box orders and the anchor are copied in both modes. The box rectangles and
    // cache56 come along only in an exact copy, and p136 in neither.
    for (int exact : {0, 1}) {
        TILE_REF cg, cp;
        Tile_Duplicate(&g, &cg, exact);
        Tile_Duplicate(&pg, &cp, exact);
        ASSERT_EQ(Tile_GetKind(&cg), TILE_KIND_GRID);
        EXPECT_NE(PtrOf(cg.grid->rowList), PtrOf(grid->rowList));
        EXPECT_EQ(PtrOf(cg.grid->text228) != nullptr, true);
        EXPECT_EQ(PtrOf(cg.grid->p136[0]), nullptr);
        BOX_LAYOUT* b = PtrOf(cg.grid->colBoxes);
        ASSERT_NE(PtrOf(b[1].boxOrder), nullptr);
        EXPECT_NE(PtrOf(b[1].boxOrder), PtrOf(PtrOf(grid->colBoxes)[1].boxOrder));
        EXPECT_EQ(PtrOf(b[1].boxOrder)[2], 9);
        EXPECT_EQ(PtrOf(PtrOf(cg.grid->colAnsAreas)[1].boxRects) != nullptr, exact == 1);
        EXPECT_NE(PtrOf(cp.pageGraphic->anchor), PtrOf(pg.pageGraphic->anchor));
        EXPECT_NE(PtrOf(cp.pageGraphic->graphic.text), PtrOf(pg.pageGraphic->graphic.text));
        EXPECT_EQ(PtrOf(cp.pageGraphic->graphic.cache56) != nullptr, exact == 1);
        // These tiles never enter a list, so their blocks have to be freed by hand for the heap
        // count to come out even.
        Tile_FreeSubRcds(&cg);
        Tile_FreeSubRcds(&cp);
    }
    Tile_FreeSubRcds(&g);
    Tile_FreeSubRcds(&pg);
}

TEST_F(TileEditTest, CellAndAnchorCopies) {
    TILE_SMALL a{};
    a.kind = TILE_KIND_SMALL;
    a.cell8 = 42;
    a.text = Block<char>(3, 'c');
    a.block = Block(6);
    for (int exact : {0, 1}) {
        TILE_SMALL b{};
        Tile_CopyKind16(&a, &b, exact);
        EXPECT_EQ(b.cell8, 42u);
        EXPECT_NE(PtrOf(b.text), PtrOf(a.text));
        EXPECT_EQ(PtrOf(b.block) != nullptr, exact == 1);
        // The source has no flags set. An ordinary copy is marked for an update, as it lacks the
        // computed block, while an exact copy keeps the flags as they were.
        EXPECT_EQ(b.flags & 1, exact ? 0 : 1);
        void* bt = PtrOf(b.text);
        void* bb = PtrOf(b.block);
        mu.ShoFree(&bt);
        mu.ShoFree(&bb);
    }
    void* t = PtrOf(a.text);
    void* blk = PtrOf(a.block);
    mu.ShoFree(&t);
    mu.ShoFree(&blk);

    auto* anchor = Block<TILE_ANCHOR>(int(sizeof(TILE_ANCHOR)), 3);
    // The target must be null before the call; otherwise the copy would overwrite a pointer whose
    // block could then no longer be freed.
    TILE_ANCHOR* held = anchor; // not empty: refused
    Tile_CopyAnchor(anchor, &held);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    TILE_ANCHOR* got = nullptr;
    Tile_CopyAnchor(anchor, &got);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::memcmp(got, anchor, sizeof(TILE_ANCHOR)), 0);
    void* g = got;
    void* h = anchor;
    mu.ShoFree(&g);
    mu.ShoFree(&h);
}

TEST_F(TileEditTest, CopyOutAndReplaceFigureTile) {
    Questionnaire(2);
    TILE_REF out;
    Tile_CopyTileOut(list, &out, 2);
    EXPECT_EQ(Tile_GetQstNum(&out), 2);
    // The tile copied out has a record of its own, so freeing it below leaves the list intact.
    EXPECT_NE(out.owned, PtrOf(list->tiles[1].rcd));
    Tile_FreeSubRcds(&out);
    Tile_CopyTileOut(list, nullptr, 1);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();

    TILE_LIST* rpt = nullptr;
    Tile_NewList(&rpt, TILE_LIST_RPT);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_FIG_PIE, 1, nullptr, nullptr);
    Tile_Insert(rpt, &r, 1, 0, nullptr, 1, 1, 0);
    Tile_CopyTileOut(rpt, &out, 1); // report lists are refused
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_NewRef(&r, TILE_KIND_FIG_LINE, 1, nullptr, nullptr);
    // Fails while the last argument is 0, and r keeps its record, so the same tile can be used for
    // the second attempt.
    Tile_ReplaceFigTile(rpt, 1, &r, 1, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Proj_ClearChanged();
    Tile_ReplaceFigTile(rpt, 1, &r, 1, 1);
    // After a successful replacement the list owns the record, and the reference is emptied so
    // that it is not freed twice.
    EXPECT_EQ(r.owned, nullptr);
    EXPECT_EQ(Tile_GetKindAt(rpt, 1), TILE_KIND_FIG_LINE);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER)) << "the document's tiles were announced";
    Tile_FreeList(&rpt);
}

TEST_F(TileEditTest, ItemChangeMarksItsUsers) {
    Questionnaire(3);
    Skips({1});
    // The skip starts from tile 1 but is based on question 2, so a change of question 2 concerns
    // the skip list as well as tile 2.
    Skip(0)->question = 2;
    for (int n = 1; n <= 3; ++n)
        Tile_RcdSetUpdFlags(list->tiles[n - 1].rcd, 0, 0);
    Tile_ItemChanged(list, TILE_CLASS_QST, 2, 1);
    EXPECT_EQ(Tile_RcdUpdFlags(list->tiles[0].rcd), 0);
    // The changed tile gets the value 4 and the tile after it 1, while the tile before it stays
    // unmarked.
    EXPECT_EQ(Tile_RcdUpdFlags(list->tiles[1].rcd), 4);
    // The tiles after it follow, so that the flow, which starts from a marked
    // last tile, lays the list out again.
    EXPECT_EQ(Tile_RcdUpdFlags(list->tiles[2].rcd), 1);
    EXPECT_TRUE(list->flags & SKIP_LF_CHANGED);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER)) << "the document's tiles were announced";
    Proj_ClearChanged();
    Tile_ItemChanged(list, TILE_CLASS_QST, 9, 1); // nobody uses it: nothing told
    EXPECT_FALSE(Proj_IsChanged(0));
    // The last argument takes 1 in the calls above; 2 is refused with an error.
    Tile_ItemChanged(list, TILE_CLASS_QST, 1, 2);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

} // namespace
