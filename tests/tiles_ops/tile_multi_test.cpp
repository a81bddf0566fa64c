// Compare and apply of a mixed selection through one template tile.
#include "../tiles/tiles_fixture.h"

#include "tiles/tile_multi.h"

namespace {

int Paper(int) {
    return 0;
}

class TileMultiTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        TILE_MULTI_HOOKS h = {Paper};
        Tile_SetMultiHooks(&h);
        Tile_NewList(&list, TILE_LIST_QST);
    }
    void TearDown() override {
        Tile_FreeSubRcds(&tmpl);
        Tile_FreeList(&list);
        Tile_SetMultiHooks(nullptr);
        TilesTest::TearDown();
    }
    TILE_QHEAD* Add(int kind, int width, int style) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        auto* h = static_cast<TILE_QHEAD*>(r.owned);
        h->width = int16_t(width);
        (kind == 4 ? static_cast<TILE_QST*>(r.owned)->para
                   : static_cast<TILE_QST_BOXES*>(r.owned)->para)
            .textStyle = int16_t(style);
        (kind == 4 ? static_cast<TILE_QST*>(r.owned)->qstNum
                   : static_cast<TILE_QST_BOXES*>(r.owned)->qstNum) = int16_t(list->count + 1);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 1, 1, 0);
        return static_cast<TILE_QHEAD*>(list->tiles[list->count - 1].rcd);
    }
    TILE_REF tmpl{};
    TILE_LIST* list = nullptr;
    QST_EDIT_MARKS marks{};
};

TEST_F(TileMultiTest, CompareAndApplyAMixedSelection) {
    Add(TILE_KIND_QST, 2000, 3);
    Add(TILE_KIND_QST_BOXES, 3000, 3);
    // The template: a private copy of the first tile, of kind 4.
    Tile_NewRef(&tmpl, TILE_KIND_QST, 1, nullptr, nullptr);
    tmpl.qhead->width = 2000;
    tmpl.para->textStyle = 3;
    Edit_PropMaskFill(&marks, 1);
    for (int n = 1; n <= 2; ++n) {
        TILE_REF other;
        Tile_GetRef(list, &other, n, nullptr);
        Tile_CompareProps(&tmpl, &marks, &other, 1, 1);
    }
    // Widths differ: item 1 cleared, the template automatic. Styles agree.
    EXPECT_FALSE(Edit_PropMaskTest(&marks, 1, 0));
    EXPECT_EQ(tmpl.qhead->width, TILE_AUTO);
    EXPECT_TRUE(Edit_PropMaskTest(&marks, 47, 0));
    EXPECT_EQ(tmpl.para->textStyle, 3);
    // The user changes the style; applying turns tile 2 into kind 4 and
    // keeps its width.
    tmpl.para->textStyle = 5;
    for (int n = 1; n <= 2; ++n)
        Tile_ApplyProps(&tmpl, &marks, list, n, 1);
    struct Want {
        int kind, width, style, qst;
    } want[] = {{4, 2000, 5, 1}, {4, 3000, 5, 2}};
    for (int n = 1; n <= 2; ++n) {
        TILE_REF t;
        Tile_GetRef(list, &t, n, nullptr);
        EXPECT_EQ(Tile_GetKind(&t), want[n - 1].kind);
        EXPECT_EQ(t.qhead->width, want[n - 1].width);
        EXPECT_EQ(t.para->textStyle, want[n - 1].style);
        EXPECT_EQ(Tile_GetQstNum(&t), want[n - 1].qst);
        EXPECT_EQ(t.qhead->flags & 4, 4);
    }
}

TEST_F(TileMultiTest, KindChangeOnlyBetweenQuestionKinds) {
    Add(TILE_KIND_QST, 100, 1);
    Tile_ChangeQstKind(list, 4, 1, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_ChangeQstKind(list, 5, 1, 1);
    EXPECT_EQ(Tile_GetKindAt(list, 1), 5);
}

} // namespace
