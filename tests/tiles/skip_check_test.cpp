// Skip checking and repair: paper, screen and paged questionnaires, gotos,
// dedupe, nesting, tiles to pages, the page lookups and the answer code.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../questionnaire_store/store_fixture.h"
#include "answers/ans_access.h"
#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/projchange.h"
#include "project/websettings.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tests/support/listed_doc.h"
#include "tiles/skip_check.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles_fixture.h"

namespace {

int gAnswer, gAnswerResult;

// The lists belong to questionnaire 1 of the project, a paper one until a
// test makes it a screen questionnaire or a paged survey. Questions: 1 on a
// rating scale from 1, 2 on single-answer boxes, 3 on multi-answer boxes, 4
// written, 5 to 10 rated; questions 5 to 8 form the grid.
class SkipCheckTest : public TilesProjectTest {
protected:
    void SetUp() override {
        TilesProjectTest::SetUp();
        rating = Fixture_AddScale(Store(), SC_RATING);
        Scale_GetRecord(Store()->scales, rating)->rateMin = 1;
        const int single = Fixture_AddScale(Store(), SC_CHECKBOX);
        const int multi = Fixture_AddScale(Store(), SC_CHECKBOX, kBoxMulti);
        const int written = Fixture_AddScale(Store(), SC_WRITTEN);
        int q = 0;
        for (int scale :
             {rating, single, multi, written, rating, rating, rating, rating, rating, rating})
            ASSERT_EQ(Fixture_AddQ(Store(), scale), ++q);
        grid = Fixture_AddGrid(Store(), 2, 2, {5, 6, 7, 8});
        ASSERT_GT(grid, 0);
        ASSERT_EQ(AddDoc(DOC_QSTNR), 1);
        // Answer entry's survey data file answers form 1.
        static const ANS_SOURCE_OPS kFile = {[](void*) { return 1; },
                                             [](void*, int n, int, int, int* record) {
                                                 *record = n;
                                                 return n == 1 ? 0 : 3;
                                             },
                                             [](void*, int q, int, int, int, void* value, int) {
                                                 auto* v = static_cast<uint8_t*>(value);
                                                 std::memset(v, 0, 32);
                                                 if (q == 3)
                                                     v[0] = 0x05; // boxes 1 and 3
                                                 else
                                                     pbase::StoreI16(v, int16_t(gAnswer * 10));
                                                 return gAnswerResult;
                                             },
                                             [](void*, uint32_t* flags) {
                                                 *flags = 0;
                                                 return 0;
                                             },
                                             [](void*, int, int) {},
                                             [](void*, int, int) {}};
        Ans_SetDataFileSource(&kFile, nullptr, 2);
        ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
        list->owner = 1;
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
        Proj_ClearChanged();
    }
    void TearDown() override {
        Skip_FreeAll(list);
        Tile_FreeList(&list);
        Ans_SetDataFileSource(nullptr, nullptr, 0);
        TilesProjectTest::TearDown();
    }
    // Questionnaire 1 as a paged survey of the given pages, or as a screen
    // questionnaire (web settings of a single screen).
    static void PagedSurvey(int pages) { Fixture_PagedSurvey(Doc(1), pages); }
    static void Screen() {
        DOCUMENT* d = Doc(1);
        if (!d->qstnr || !d->qstnr->web) ASSERT_EQ(Doc_NewWebSettings(d), 0);
        Web_SetSurveyMode(d->qstnr->web, WEB_MODE_PERL);
    }
    static bool Paged() { return Doc_IsPagedSurvey(Doc(1)); }
    // Appends tiles: q > 0 a question tile, 0 an in-line graphic, -g a grid
    // tile of grid g; each on the given page code.
    void Tiles(const std::vector<int>& qs, const std::vector<int>& pages = {}) {
        for (size_t i = 0; i < qs.size(); ++i) {
            int q = qs[i];
            TILE_REF r;
            int kind = q > 0 ? TILE_KIND_QST : q == 0 ? TILE_KIND_INLINE : TILE_KIND_GRID;
            Tile_NewRef(&r, kind, 1, nullptr, nullptr);
            if (q > 0) static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
            if (q < 0) static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(-q);
            static_cast<TILE_QHEAD*>(r.owned)->pos.page = i < pages.size() ? pages[i] : 0;
            ASSERT_GE(Tile_Insert(list, &r, list->count + 1, 0, nullptr, 0, 1, 0), 0);
        }
        ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    }
    // Puts a record into slot i (the array grows to hold it).
    SKIP_RCD* Put(int i, int type, int source, int question, int target,
                  const std::vector<int16_t>& entries = {}, int kind = -1) {
        if (i >= list->skipSlots) {
            void* arr = list->skips;
            mu.ShoReSize(&arr, int32_t(i + 1) * int32_t(sizeof(SKIP_RCD)));
            list->skips = arr;
            std::memset(static_cast<SKIP_RCD*>(list->skips) + list->skipSlots, 0,
                        size_t(i + 1 - list->skipSlots) * sizeof(SKIP_RCD));
            list->skipSlots = int16_t(i + 1);
        }
        SKIP_RCD* r = &static_cast<SKIP_RCD*>(list->skips)[i];
        if (kind < 0) kind = Paged() ? SKIP_FROM_PAGE : SKIP_FROM_TILE;
        r->flags = uint32_t(type) | uint32_t(kind) << 3 | SKIP_IN_USE;
        r->source = int16_t(source);
        r->question = int16_t(question);
        r->target = int16_t(target);
        int w = type == SKIP_TYPE_BRANCH ? 3 : 2;
        r->count = int16_t(entries.size() / size_t(w));
        if (!entries.empty()) {
            int16_t* e = Block<int16_t>(int(entries.size() * 2));
            std::memcpy(e, entries.data(), entries.size() * 2);
            r->entries = e;
        }
        return r;
    }
    SKIP_RCD* Slot(int i) { return &static_cast<SKIP_RCD*>(list->skips)[i]; }
    static std::vector<int> Entries(const SKIP_RCD* r) {
        int w = Skip_Type(r) == SKIP_TYPE_BRANCH ? 3 : 2;
        return r->entries ? std::vector<int>(r->entries, r->entries + w * r->count)
                          : std::vector<int>();
    }
    int Flags() const { return list->flags & SKIP_LF_ALL; }
    TILE_LIST* list = nullptr;
    int rating = 0, grid = 0;
};

TEST_F(SkipCheckTest, PaperQuestionnaireRepairs) {
    // 1 Q1, 2 Q2, 3 Q3, 4 graphic, 5 Q5, 6 graphic, 7 Q7, 8 graphic, 9 Q9.
    Tiles({1, 2, 3, 0, 5, 0, 7, 0, 9});
    // A skip from tile 2 on Q1: target 6 (a graphic after Q5) becomes 5; a
    // target before the source is dropped; one beyond the tiles is lowered.
    Put(0, SKIP_TYPE_SKIP, 2, 1, 0, {1, 6, 2, 1, 3, 40});
    // A branch from tile 3 on Q2 whose rejoin equals its largest last; its
    // range end on a graphic moves past it, and so does the new rejoin.
    Put(1, SKIP_TYPE_BRANCH, 3, 2, 7, {1, 5, 6, 2, 7, 7});
    // A record whose question was deleted survives with question 0.
    Put(2, SKIP_TYPE_SKIP, 5, 12, 0, {1, 7});
    // A skip may not use a multi-answer question; a written one is unusable.
    Put(3, SKIP_TYPE_SKIP, 7, 3, 0, {1, 9});
    Put(4, SKIP_TYPE_SKIP, 9, 4, 0, {1, 9});
    Skip_Check(list, 1, 0, 0);
    EXPECT_EQ(Entries(Slot(0)), (std::vector<int>{1, 5, 3, 9}));
    EXPECT_EQ(Entries(Slot(1)), (std::vector<int>{1, 5, 7, 2, 7, 7}));
    EXPECT_EQ(Slot(1)->target, 9); // largest last + 1, past the graphic
    EXPECT_EQ(Slot(2)->question, 0);
    EXPECT_TRUE(Skip_InUse(Slot(2)));
    EXPECT_EQ(Entries(Slot(2)), (std::vector<int>{1, 7})); // left unexamined
    EXPECT_EQ(Slot(3)->question, 0);
    EXPECT_EQ(Slot(4)->question, 0);
    // The skip from tile 5 starts inside the branch.
    EXPECT_EQ(Flags(), SKIP_LF_CHANGED | SKIP_LF_QUESTION | SKIP_LF_NESTED);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER)); // the owner's change went out
}

TEST_F(SkipCheckTest, QuestionFoundInGridAndEntriesAllDropped) {
    Tiles({1, -grid, 0, 3});
    // Q6 is asked by the grid tile (questions 5 to 8).
    Put(0, SKIP_TYPE_SKIP, 3, 6, 0, {1, 4});
    // Q1 lies before the source, but the only entry points back.
    Put(1, SKIP_TYPE_SKIP, 4, 1, 0, {1, 2});
    // Q2 is asked by no tile.
    Put(2, SKIP_TYPE_SKIP, 4 + 0, 2, 0, {1, 4}, SKIP_FROM_TILE);
    Slot(2)->source = 1;
    Skip_Check(list, 1, 0, 0);
    EXPECT_EQ(Slot(0)->question, 6);
    EXPECT_EQ(Entries(Slot(0)), (std::vector<int>{1, 4}));
    EXPECT_EQ(Slot(1)->count, 0);
    EXPECT_TRUE(Slot(1)->entries == nullptr);
    EXPECT_TRUE(Skip_InUse(Slot(1)));
    EXPECT_EQ(Slot(2)->question, 0);
    EXPECT_EQ(Flags(), SKIP_LF_CHANGED | SKIP_LF_QUESTION | SKIP_LF_DEST);
}

TEST_F(SkipCheckTest, ScreenQuestionnaireMovesToPageEdges) {
    Screen();
    // Pages: 1 = tiles 1-3, 2 = tiles 4-6, 3 = tiles 7-8.
    Tiles({1, 2, 3, 4, 5, 6, 7, 8}, {1, 1, 1, 2, 2, 2, 3, 3});
    Put(0, SKIP_TYPE_SKIP, 2, 1, 0, {1, 5, 2, 8});
    Put(1, SKIP_TYPE_BRANCH, 4, 5, 7, {1, 4, 5});
    Skip_Check(list, 1, 0, 0);
    EXPECT_EQ(Slot(0)->source, 3); // the last tile of its page
    EXPECT_EQ(Entries(Slot(0)), (std::vector<int>{1, 4, 2, 7}));
    // The branch moves to tile 6; its range start 4 is no longer after it.
    EXPECT_EQ(Slot(1)->source, 6);
    EXPECT_EQ(Slot(1)->count, 0);
    EXPECT_EQ(Flags(), SKIP_LF_CHANGED | SKIP_LF_DEST);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER)); // the owner's change went out
}

TEST_F(SkipCheckTest, GotosDedupeAndWrongKind) {
    PagedSurvey(5);
    Fixture_SetPages(Doc(1), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    Tiles({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    Put(0, SKIP_TYPE_GOTO, 4, 0, 5);  // from the page before the last: removed
    Put(1, SKIP_TYPE_GOTO, 2, 0, -1); // to the end of the survey: stays
    Put(2, SKIP_TYPE_GOTO, 1, 0, 1);  // not after its source
    Put(3, SKIP_TYPE_SKIP, 3, 1, 0, {1, 4});
    Put(4, SKIP_TYPE_SKIP, 3, 1, 0, {1, 5}); // a second record from page 3
    Skip_Check(list, 1, 1, 0);
    EXPECT_FALSE(Skip_InUse(Slot(0)));
    EXPECT_TRUE(Skip_InUse(Slot(1)));
    EXPECT_EQ(Slot(1)->target, -1);
    EXPECT_EQ(Slot(2)->target, 0);
    EXPECT_FALSE(Skip_InUse(Slot(4))); // dedupe: the first in slot order survives
    EXPECT_TRUE(Skip_InUse(Slot(3)));
    EXPECT_EQ(Entries(Slot(3)), (std::vector<int>{1, 4}));
    EXPECT_TRUE(Slot(4)->entries == nullptr);
    EXPECT_EQ(Flags(), SKIP_LF_CHANGED | SKIP_LF_DEST | SKIP_LF_GOTO);

    // A record from a tile in a paged survey stops the check.
    Put(5, SKIP_TYPE_SKIP, 3, 1, 0, {1, 4}, SKIP_FROM_TILE);
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(Stack(), (Pairs{{0x3A50, 0xD011}}));
    Clear();
}

TEST_F(SkipCheckTest, EverythingDroppedFreesTheArray) {
    PagedSurvey(3);
    Fixture_SetPages(Doc(1), {{1, 1}, {2, 1}, {3, 1}});
    Tiles({1, 2, 3}, {1, 2, 3});
    Put(0, SKIP_TYPE_GOTO, 3, 0, -1);
    Put(1, SKIP_TYPE_GOTO, 2, 0, 3);
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(list->skipSlots, 0);
    EXPECT_TRUE(list->skips == nullptr);
    EXPECT_EQ(Flags(), SKIP_LF_CHANGED);
}

TEST_F(SkipCheckTest, ClosingPageRestrictsEntries) {
    PagedSurvey(5);
    Fixture_SetPages(Doc(1), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}});
    // Roles: first, two ordinary pages, the page before the closing page,
    // the closing page.
    Tiles({1, 2, 3, 4, 5}, {1, 2, 3, 4, 5});
    Put(0, SKIP_TYPE_SKIP, 4, 4 - 3, 0, {1, 5, 2, 3, 3, -1});
    Slot(0)->question = 1;
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(Entries(Slot(0)), (std::vector<int>{1, 5, 3, -1}));
}

TEST_F(SkipCheckTest, NestingFindings) {
    Tiles({1, 2, 3, 4, 5, 6, 7, 8});
    Put(0, SKIP_TYPE_BRANCH, 1, 1, 6, {1, 2, 4});
    Put(1, SKIP_TYPE_SKIP, 3, 2, 0, {1, 8}); // starts inside the branch
    Skip_Check(list, 1, 0, 0);
    EXPECT_EQ(Flags(), SKIP_LF_NESTED);

    // Paged with gotos allowed: Y inside X's span but leaving X's range.
    Skip_FreeAll(list);
    Tile_FreeList(&list);
    ASSERT_EQ(Tile_NewList(&list, TILE_LIST_QST), 0);
    list->owner = 1;
    PagedSurvey(8);
    Fixture_SetPages(Doc(1), {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}});
    Tiles({1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8});
    Put(0, SKIP_TYPE_BRANCH, 1, 1, 8, {1, 2, 4, 2, 5, 7});
    Put(1, SKIP_TYPE_BRANCH, 3, 3 - 1, 6, {1, 4, 5});
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(Flags(), SKIP_LF_NESTED);
    Slot(1)->target = 5; // now wholly inside range 2-4 ... rejoin 5 lies outside it
    Slot(1)->entries[2] = 4;
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(Flags(), SKIP_LF_NESTED);
    Slot(1)->source = 2;
    Slot(1)->target = 4;
    Slot(1)->entries[1] = 3;
    Slot(1)->entries[2] = 3;
    Skip_Check(list, 1, 0, 1);
    EXPECT_EQ(Flags(), 0);
}

TEST_F(SkipCheckTest, TilesToPages) {
    PagedSurvey(3);
    Fixture_SetPages(Doc(1), {{1, 2}, {3, 2}, {5, 2}});
    Tiles({1, 2, 3, 4, 5, 6}, {1, 1, 2, 2, 3, 3});
    Put(0, SKIP_TYPE_SKIP, 1, 1, 0, {1, 4, 2, 6}, SKIP_FROM_TILE);
    Put(1, SKIP_TYPE_BRANCH, 2, 2, 6, {1, 3, 4}, SKIP_FROM_TILE);
    Put(2, SKIP_TYPE_SKIP, 9, 1, 0, {1, 4}, SKIP_FROM_TILE); // no such tile
    Skip_TilesToPages(list, 1);
    EXPECT_EQ(Skip_SourceKind(Slot(0)), SKIP_FROM_PAGE);
    EXPECT_EQ(Slot(0)->source, 1);
    EXPECT_EQ(Entries(Slot(0)), (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(Slot(1)->source, 1);
    EXPECT_EQ(Slot(1)->target, 3);
    EXPECT_EQ(Entries(Slot(1)), (std::vector<int>{1, 2, 2}));
    EXPECT_FALSE(Skip_InUse(Slot(2)));

    // A list that is not a paged survey is refused.
    Screen();
    Skip_TilesToPages(list, 1);
    EXPECT_EQ(Stack(), (Pairs{{0x3ABF, 0xD011}}));
    Clear();
}

TEST_F(SkipCheckTest, PageLookups) {
    // Laid out: page 1 tiles 1-2, page 2 tiles 3-5, page 4 tile 6.
    Tiles({1, 2, 3, 4, 5, 6}, {1, 1, 2, 2, 2, 4});
    Put(0, SKIP_TYPE_SKIP, 6, 1, 0, {1, 6});
    Put(1, SKIP_TYPE_BRANCH, 1, 1, 6, {1, 3, 4});
    Put(2, SKIP_TYPE_SKIP, 4, 1, 0, {1, 6});
    int num = 0;
    EXPECT_EQ(Skip_FindForPage(list, 2, &num), Slot(2));
    EXPECT_EQ(num, 3);
    EXPECT_EQ(Skip_NumForPage(list, 1), 2);
    EXPECT_EQ(Skip_GetForPage(list, 3), nullptr); // no tile on page 3
    EXPECT_EQ(Skip_BranchAroundPage(list, 2), Slot(1));
    EXPECT_EQ(Skip_BranchAroundPage(list, 4), nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(Skip_GetForPage(list, 5), nullptr); // beyond the last tile's page
    EXPECT_EQ(Stack(), (Pairs{{0x3ABE, 0xD005}, {0x3ABE, 0xD005}, {0x3ABD, 0xD005}}));
    Clear();

    PagedSurvey(4);
    Slot(0)->flags = (Slot(0)->flags & ~0x38u) | SKIP_FROM_PAGE << 3;
    Slot(0)->source = 3;
    EXPECT_EQ(Skip_NumForPage(list, 3), 1);
    Skip_ItemChanged(list, 4, 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(SkipCheckTest, AnswerCodes) {
    SKIP_RCD* r = Put(0, SKIP_TYPE_SKIP, 1, 1, 0, {1, 2});
    const SCALE_RCD* sc = nullptr;
    int code = -9;
    uint8_t bits[32];
    // A rating's coded value is made relative to the minimum.
    gAnswer = 4;
    gAnswerResult = 0;
    EXPECT_EQ(Skip_GetAnswerCode(r, 1, &sc, &code, nullptr), 0);
    EXPECT_EQ(sc, Scale_GetRecord(Store()->scales, rating));
    EXPECT_EQ(code, 2);
    gAnswer = 253; // n/a stays as it is
    Skip_GetAnswerCode(r, 1, &sc, &code, nullptr);
    EXPECT_EQ(code, 253);
    gAnswerResult = -1; // no answer
    Skip_GetAnswerCode(r, 1, &sc, &code, nullptr);
    EXPECT_EQ(code, 0);
    gAnswerResult = 7; // the reader's error comes back
    EXPECT_EQ(Skip_GetAnswerCode(r, 1, &sc, &code, nullptr), 7);
    // Multi-answer: the box bits.
    r->question = 3;
    gAnswerResult = 0;
    EXPECT_EQ(Skip_GetAnswerCode(r, 1, &sc, &code, bits), 0);
    EXPECT_EQ(bits[0], 0x05);
    // A written question has no answer code.
    r->question = 4;
    Skip_GetAnswerCode(r, 1, &sc, &code, bits);
    EXPECT_EQ(sc, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x3AC3, 0xD011}}));
    Clear();
}

} // namespace
