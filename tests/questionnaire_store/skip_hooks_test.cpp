// The skip checks on the project's question store: a question's scale and a
// grid's questions come from the store.
#include "store_fixture.h"

#include "questionnaire/scale.h"
#include "questionnaire/skip_notice.h"
#include "tiles/skip.h"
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
    SKIP_HOOKS sh{[](const TILE_LIST*, SKIP_DOC* out) {
                      *out = SKIP_DOC{1, 0, 0, Qst_Count(Qst_ProjectStore())};
                  },
                  [](const TILE_LIST*) {}};
    Skip_SetHooks(&sh);
    SKIP_CHECK_HOOKS doc{};
    doc.isPaper = [](int) { return 1; };
    Skip_InstallStoreHooks(&doc);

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
    Skip_SetHooks(nullptr);
    Skip_SetCheckHooks(nullptr);
}

} // namespace
