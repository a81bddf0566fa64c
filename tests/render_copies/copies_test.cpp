/*
 * Copies tile and skip records and checks which of their heap blocks the copy gets. Content must
 * come over as separate blocks with equal bytes, while layout results come over in a full copy and
 * are null in a plain one. The larger tests build a source, note the block count, copy, compare,
 * free the copy and expect the noted count again, so a leaked block shows up. Others cover refused
 * copies with their error codes, and the search for the level-1 and level-2 cells that go with a
 * given cell.
 */
#include <deque>
#include <functional>

#include "render/cellgroup.h"
#include "tests/tiles/tiles_fixture.h"
#include "tiles/skip.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcdcopy.h"
#include "tiles/tile_ref.h"

namespace {

// refs owns the tiles made by New. It is a deque so that growing it at the end leaves the pointers
// New has handed out valid; a vector could move the earlier refs.
class CopiesTest : public TilesTest {
protected:
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        TilesTest::TearDown();
    }
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, nullptr);
        return &refs.back();
    }
    // A laid-out grid tile of two columns whose every block is set.
    TILE_GRID* LaidOutGrid() {
        TILE_GRID* g = New(TILE_KIND_GRID)->grid;
        g->rowList = Block<int16_t>(4, 1);
        g->colList = Block<int16_t>(4, 1);
        g->p96 = Block(8);
        g->p108 = Block(8);
        g->colTails = Block<QST_TAIL>(8);
        // Filled with zero so that the flags and pointers not set below read as 0 and null when
        // the columns are copied.
        g->colAnsAreas = Block<ANS_AREA>(2 * int(sizeof(ANS_AREA)), 0);
        g->colBoxes = Block<BOX_LAYOUT>(2 * int(sizeof(BOX_LAYOUT)), 0);
        ANS_AREA* a = g->colAnsAreas;
        BOX_LAYOUT* b = g->colBoxes;
        a[0].flags = 0x80; // column 0 has boxes, column 1 an entry width
        a[0].boxRects = Block(10);
        a[1].boxRects = Block(10);
        b[0].boxOrder = Block<uint8_t>(3, 2);
        b[0].textWrap = Block(12);
        // Column 1 has flags 0, without the 0x80 of column 0, so the copy must drop this box
        // order.
        b[1].boxOrder = Block<uint8_t>(3, 2); // not in force
        g->p188[4] = Block(4);
        g->text228 = Block<char>(4, 't');
        g->p136[3] = Block(4);
        // Layout results.
        g->p112 = Block(6);
        g->p220 = Block(6);
        g->p248 = Block(6);
        for (int i : {1, 2, 7, 10})
            g->p136[i] = Block(6);
        for (int i : {5, 6})
            g->p188[i] = Block(6);
        for (int i : {3, 5, 6})
            g->p320[i] = Block(6);
        g->head.cache72 = Block(8);
        // The low three bits start at 0, so a copy that comes out with 4 there must have had it
        // set by the copying.
        g->head.flags &= uint16_t(~7u);
        return g;
    }
    std::deque<TILE_REF> refs;
};

TEST_F(CopiesTest, GridCopiesKeepContentAndLayoutByFlag) {
    TILE_GRID* src = LaidOutGrid();
    const int before = Blocks();
    for (int full : {0, 1}) {
        SCOPED_TRACE(full);
        TILE_REF* c = New(TILE_KIND_GRID);
        Tile_CopyGridRcd(src, c->grid, full);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
        TILE_GRID* t = c->grid;
        // Content, always: own copies.
        // Fields of the packed records are taken by value.
        auto pair = [](const void* a, const void* b) { return std::pair{a, b}; };
        for (auto [from, to] : {pair(src->rowList, t->rowList), pair(src->colList, t->colList),
                                pair(src->p96, t->p96), pair(src->colTails, t->colTails),
                                pair(src->text228, t->text228), pair(src->p136[3], t->p136[3]),
                                pair(src->p188[4], t->p188[4]),
                                pair(src->colBoxes[0].boxOrder, t->colBoxes[0].boxOrder)}) {
            ASSERT_NE(to, nullptr);
            EXPECT_NE(to, from);
            EXPECT_EQ(std::memcmp(to, from, size_t(mu.ShoSize(from))), 0);
        }
        // A box layout that is not in force keeps no blocks.
        EXPECT_EQ(PtrOf(t->colBoxes[1].boxOrder), nullptr);
        // Layout results only in a full copy; a plain copy is laid out again.
        for (void* p :
             {t->p112, t->p220, t->p248, t->p136[1], t->p136[10], t->p188[6], t->p320[5],
              t->head.cache72, t->colAnsAreas[0].boxRects, (void*)t->colBoxes[0].textWrap})
            EXPECT_EQ(p != nullptr, full == 1);
        // A full copy keeps the source's 0 in these bits; a plain copy gets 4, as its layout is
        // still to be done.
        EXPECT_EQ(t->head.flags & 7, full ? 0 : 4);
        // New put this ref at the end, so pop_back removes the copy and leaves the source's ref
        // for TearDown.
        Tile_FreeSubRcds(c);
        refs.pop_back();
        // Freeing the copy gave back its own blocks and none of the source's.
        EXPECT_EQ(Blocks(), before);
    }
}

TEST_F(CopiesTest, QuestionAndGraphicCopies) {
    TILE_REF* q = New(TILE_KIND_QST_BOXES);
    q->box->boxBits1 = Block<uint8_t>(1, 3);
    q->box->listBuf = Block(4);
    q->para->cache20 = Block(8);
    q->ans->boxRects = Block(10);
    TILE_REF* k4 = New(TILE_KIND_QST);
    k4->para->cache24 = Block(8);
    k4->qhead->flags &= uint16_t(~7u);
    TILE_REF* g = New(TILE_KIND_INLINE);
    g->graphic->text = Block<char>(3, 'g');
    g->graphic->cache52 = Block(4);
    const int before = Blocks();
    for (int full : {0, 1}) {
        // The targets are locals outside refs, so each is freed by the call for its kind before
        // the blocks are counted.
        TILE_QST_BOXES b;
        Tile_CopyQstBoxRcd(q->qstBoxes, &b, full);
        EXPECT_NE(PtrOf(b.box.boxBits1), PtrOf(q->box->boxBits1));
        EXPECT_EQ(PtrOf(b.box.boxBits1)[0], 3);
        EXPECT_EQ(PtrOf(b.box.listBuf) != nullptr, full == 1);
        EXPECT_EQ(PtrOf(b.para.cache20) != nullptr, full == 1);
        EXPECT_EQ(PtrOf(b.ans.boxRects) != nullptr, full == 1);
        Tile_FreeQstBoxes(&b);
        TILE_QST k;
        Tile_CopyQstRcd(k4->qst, &k, full);
        EXPECT_EQ(PtrOf(k.para.cache24) != nullptr, full == 1);
        EXPECT_EQ(k.head.flags & 7, full ? 0 : 4);
        Tile_FreeQst(&k);
        TILE_INLINE i;
        Tile_CopyInlineGraphicRcd(g->inl, &i, full);
        EXPECT_EQ(PtrOf(i.graphic.text)[1], 'g');
        EXPECT_EQ(PtrOf(i.graphic.cache52) != nullptr, full == 1);
        Tile_FreeInlineGraphic(&i);
        EXPECT_EQ(Blocks(), before);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// The tile engine's duplicate copies a grid tile through its record copy.
TEST_F(CopiesTest, DuplicateUsesTheRecordCopies) {
    TILE_GRID* src = LaidOutGrid();
    // A second ref to a grid that refs already owns, so s itself is not freed.
    TILE_REF s{};
    Tile_BindRef(&s, src, 0, nullptr, nullptr);
    refs.emplace_back();
    Tile_Duplicate(&s, &refs.back(), 0);
    EXPECT_EQ(refs.back().grid->head.flags & 7, 4);
    EXPECT_EQ(PtrOf(refs.back().grid->p220), nullptr);
}

TEST_F(CopiesTest, Failures) {
    TILE_GRID* src = LaidOutGrid();
    TILE_GRID dst;
    ANS_AREA area{};
    struct Case {
        const char* name;
        std::function<void()> copy;
        uint16_t err;
    } cases[] = {
        {"no source", [&] { Tile_CopyGridRcd(nullptr, &dst, 1); }, 0xD003},
        {"no target", [&] { Tile_CopyGridRcd(src, nullptr, 1); }, 0xD005},
        {"no part target", [&] { Tile_CopyAnsArea(&area, nullptr, 1); }, 0xD001},
        {"no skip target", [&] { Skip_CopyRcd(nullptr, nullptr); }, 0xD003},
    };
    // Each case leaves its code on top of the error stack; clearing it keeps a case from passing
    // on the code of the one before.
    for (const Case& c : cases) {
        c.copy();
        EXPECT_EQ(TopErr(), c.err) << c.name;
        Clear();
    }
    // A transient block in the header is refused; the target stays freeable.
    src->head.cache80 = Block(4);
    Tile_CopyGridRcd(src, &dst, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Tile_FreeGrid(&dst);
    // ShoFree takes the address of a pointer, so a local one is passed. The field is then set to
    // null because TearDown still frees this source.
    void* p = src->head.cache80;
    mu.ShoFree(&p);
    src->head.cache80 = nullptr;
}

TEST_F(CopiesTest, SkipRecordGetsItsOwnBlocks) {
    SKIP_RCD s{};
    s.flags = SKIP_IN_USE | 0x80 | SKIP_TYPE_SKIP;
    s.text = Block<char>(4, 'a');
    s.text[3] = 0;
    s.entries = Block<int16_t>(8, 1);
    s.count = 2;
    SKIP_RCD t;
    Skip_CopyRcd(&s, &t);
    EXPECT_STREQ(t.text, "aaa");
    EXPECT_NE(PtrOf(t.text), PtrOf(s.text));
    EXPECT_NE(PtrOf(t.entries), PtrOf(s.entries));
    EXPECT_EQ(std::memcmp(t.entries, s.entries, 8), 0);
    // The 0x80 bit of the source does not reach the copy, while the in-use and type bits do.
    EXPECT_EQ(t.flags, SKIP_IN_USE | SKIP_TYPE_SKIP);
    EXPECT_EQ(t.count, 2);
    Skip_FreeBlocks(&t);
    Skip_FreeBlocks(&s);
}

// Cell lists by their levels; each case asks for one cell.
TEST_F(CopiesTest, CellLevels) {
    struct Case {
        std::vector<int> levels;
        // Positions count from 1, and 0 means none found. In the first list, asking for cell 9 of
        // level 4 gives 6 as the level-1 cell and 7 as the level-2 cell of its row. Asking for
        // cell 2 gives 1, since cells 1 and 2 both have level 1 and the first of them is reported.
        int n, level1, level2;
    } cases[] = {
        {{1, 1, 2, 3, 4, 1, 2, 3, 4}, 7, 6, 7}, // a level-2 cell
        {{1, 1, 2, 3, 4, 1, 2, 3, 4}, 9, 6, 7}, // the last column of a row
        {{1, 1, 2, 3, 4, 1, 2, 3, 4}, 2, 1, 3}, // a level-1 cell: its row's cell after it
        {{1, 1, 2, 3, 4, 1, 2, 3, 4}, 6, 6, 7}, // meets level 4 first: forward
        {{1, 2, 1, 2}, 3, 3, 4},                // a row of two levels before it
        {{1, 2, 1, 1, 3}, 3, 3, 0},             // a level above 2 ends the search
        {{2, 3, 2, 3}, 4, 0, 3},                // rows without level-1 cells
        {{1, 2, 3}, 0, 0, 2},                   // out of range: forward from the first
        {{1, 2, 3}, 9, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " of " << c.levels.size());
        TILE_LIST* list = nullptr;
        ASSERT_EQ(Tile_NewList(&list, TILE_LIST_CELLS), 0);
        for (int level : c.levels) {
            int n = list->count + 1;
            ASSERT_EQ(Tile_Insert(list, nullptr, n, 0, nullptr, 0, 1, 0), n);
            // Insert returns a position counted from 1, so the new cell sits at index n - 1; its
            // level is kept in cell5.
            static_cast<TILE_SMALL*>(list->tiles[n - 1].rcd)->cell5 = uint8_t(level);
        }
        // Starting at -1 tells a written 0 from a result left untouched.
        int l1 = -1, l2 = -1;
        Tile_FindCellLevels(list, c.n, &l1, &l2);
        EXPECT_EQ(l1, c.level1);
        EXPECT_EQ(l2, c.level2);
        Tile_FreeList(&list);
    }
    int l1 = -1, l2 = -1;
    Tile_FindCellLevels(nullptr, 1, &l1, &l2);
    EXPECT_EQ(TopErr(), 0xD003);
    // Both results are set to 0 even without a list; left alone they would add up to -2.
    EXPECT_EQ(l1 + l2, 0);
    Clear();
}

} // namespace
