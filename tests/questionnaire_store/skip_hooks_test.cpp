// The skip checks on the project's question store: a question's scale and a
// grid's questions come from the store.
#include "store_fixture.h"

#include "project/doclist.h"
#include "questionnaire/scale.h"
#include "tiles/skip_check.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

using SkipStoreTest = StoreTest;

TEST_F(SkipStoreTest, CheckFindsQuestionsThroughTheStore) {
    int rating = AddScale(SC_RATING);
    int written = AddScale(SC_WRITTEN);
    AddQ(rating);
    AddQ(rating);
    AddQ(written);
    int g = AddGrid(1, 1, {2});
    // The list belongs to questionnaire 1, a paper one.
    ASSERT_EQ(DocList_AddNewDoc(App_DocList(), DOC_QSTNR, "Q", 0), 1);

    // Tiles: 1 Q1, 2 the grid (Q2), 3 Q3, 4 Q1 again.
    TILE_LIST* list = nullptr;
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
    list->owner = 1;
    for (int q : {1, -g, 3, 1}) {
        TILE_REF r;
        Tile_NewRef(&r, q > 0 ? TILE_KIND_QST : TILE_KIND_GRID, 1, nullptr, nullptr);
        if (q > 0) static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        if (q < 0) static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(-q);
        Tile_Insert(list, &r, list->count + 1, 0, nullptr, 0, 1, 0);
    }
    int16_t first[256] = {}, last[256] = {};
    first[1] = 4;
    ASSERT_EQ(Skip_Set(list, SKIP_TYPE_SKIP, 2, 2, 0, 0, "", first, last), 0); // Q2 in the grid
    ASSERT_EQ(Skip_Set(list, SKIP_TYPE_SKIP, 3, 3, 0, 0, "", first, last), 0); // a written scale
    Skip_Check(list, 1, 0, 0);
    EXPECT_EQ(Skip_GetForTile(list, 2)->question, 2);
    EXPECT_EQ(Skip_GetForTile(list, 3)->question, 0);
    EXPECT_EQ(list->flags & SKIP_LF_ALL, SKIP_LF_QUESTION);

    Skip_FreeAll(list);
    Tile_FreeList(&list);
}

} // namespace
