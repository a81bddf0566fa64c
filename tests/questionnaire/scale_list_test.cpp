/*
 * Checks the list built from the built-in scales: its contents, its upper limit and the table of
 * list operations that works on untyped pointers. Scales are numbered from 1, and the tests look
 * them up by their fixed place in the built-in order, so a change to that order breaks them. The
 * first and last tests compare heap usage before and after, which catches parts that freeing a
 * list leaves behind.
 */
#include <cstring>
#include <string>

#include "questionnaire/scale_list.h"
#include "sc_fixture.h"

namespace {

class ScaleListTest : public ScaleTest {
protected:
    void TearDown() override {
        // Some tests have no list left at this point, so freeing also has to accept a null one.
        Scale_FreeList(&list);
        EXPECT_EQ(list, nullptr);
        ScaleTest::TearDown();
    }
    SCALE_LIST* list = nullptr;
};

std::string Legend(const SCALE_RCD* s, int n) {
    char out[3];
    Scale_GetPosLegend(s, n, out);
    return out;
}

TEST_F(ScaleListTest, NewListHoldsTheBuiltIns) {
    int before = mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr);
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0, 0);
    ASSERT_EQ(list->count, kScBuiltInCount);
    EXPECT_EQ(list->fixed, 3);
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(Scale_GetRecord(list, n)->flags & kScProtected);
    EXPECT_FALSE(Scale_GetRecord(list, 4)->flags & kScProtected);
    EXPECT_STREQ(Scale_GetRecord(list, 1)->name, "Short Countable Written -- Single answer");
    EXPECT_STREQ(Scale_GetRecord(list, 32)->name, "All-digits user ID for scanning");

    const SCALE_RCD* states = Scale_GetRecord(list, 28);
    EXPECT_STREQ(states->name, "States");
    EXPECT_EQ(Scale_GetBoxCount(states), 51);
    EXPECT_EQ(Legend(states, 1), "AL");
    EXPECT_EQ(Legend(states, 48), "DC");
    EXPECT_EQ(Legend(states, 51), "WY");
    EXPECT_STREQ(Scale_GetBoxLabel(states, 48, 0, nullptr), "Washington D.C.");

    const SCALE_RCD* countries = Scale_GetRecord(list, 29);
    EXPECT_EQ(Scale_GetBoxCount(countries), 239);
    EXPECT_TRUE(Scale_HasOther(countries));
    // The 239 countries and the "other" box make 240 answer positions.
    EXPECT_EQ(Scale_GetAnsPosCount(countries), 240);
    EXPECT_STREQ(Scale_GetBoxLabel(countries, 239, 0, nullptr), "Zimbabwe");

    const SCALE_RCD* exc6 = Scale_GetRecord(list, 10);
    std::string legends;
    for (int n = 1; n <= 6; ++n)
        legends += Legend(exc6, n) + ",";
    EXPECT_EQ(legends, "E,VG,G,F,P,U,");
    EXPECT_EQ(Scale_BoxOrder(exc6), 2);
    const LANG_LABEL_SET* none = Scale_GetRecord(list, 13)->endLabels;
    EXPECT_EQ(none, nullptr);
    const SCALE_RCD* high = Scale_GetRecord(list, 11);
    EXPECT_STREQ(Lang_GetLabel(high->endLabels, 0, 0, 1), "High");
    EXPECT_EQ(Lang_GetLabel(high->endLabels, 0, 1, 1), nullptr);
    EXPECT_STREQ(Scale_GetRecord(list, 27)->pattern, "^(~000~{)-. }~000~{-. }~0000");
    // The mask keeps bits 7 and 8 and the field in bits 11 to 14, which must hold 1.
    EXPECT_EQ(Scale_GetRecord(list, 24)->flags & 0x7980u, 0x180u | (1u << 11));
    EXPECT_EQ(Scale_RankCount(Scale_GetRecord(list, 20)), 3);
    EXPECT_EQ(std::string(Scale_GetRecord(list, 4)->dtFmt.date, 4), ",fai");

    Scale_FreeList(&list);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), before);
}

TEST_F(ScaleListTest, FirstThreeAndRefusals) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0);
    EXPECT_EQ(list->count, 3);
    // With 0x00 the call is refused on a list that already has scales, and nothing is added; with
    // 0x60, as in the next test, it adds to a filled one.
    Scale_AddBuiltIns(list, 0x00, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->fixed, 3);
}

TEST_F(ScaleListTest, StopsAt999Scales) {
    Scale_CreateList(&list);
    while (list->count + kScBuiltInCount <= kScListMax)
        Scale_AddBuiltIns(list, 0x60, 0);
    Scale_AddBuiltIns(list, 0x60, 0);
    EXPECT_EQ(list->count, kScListMax);
    // The last set was cut to the 7 scales that still fitted after 992, without an error.
    // Appending a single record to the full list does raise one.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    EXPECT_EQ(Scale_AppendRecord(list, &r), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
}

} // namespace

#include "project/project.h"

namespace {

TEST_F(ScaleListTest, ManagerMakesCopiesAndFrees) {
    int before = mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr);
    void* mgr = nullptr;
    ASSERT_EQ(Scale_ListMgrOps.create(nullptr, &mgr), 0);
    // The copy taken next has the full set of built-ins, so create and reset together must have
    // filled the list.
    ASSERT_EQ(Scale_ListMgrOps.reset(nullptr, mgr, 0), 0);
    void* copy = nullptr;
    ASSERT_EQ(Scale_ListMgrOps.copy(nullptr, mgr, &copy, nullptr), 0);
    auto* a = static_cast<SCALE_LIST*>(mgr);
    auto* b = static_cast<SCALE_LIST*>(copy);
    ASSERT_EQ(b->count, kScBuiltInCount);
    EXPECT_EQ(b->fixed, 3);
    const SCALE_RCD* sa = Scale_GetRecord(a, 29);
    const SCALE_RCD* sb = Scale_GetRecord(b, 29);
    const SC_BOXES* ba = sa->boxes;
    const SC_BOXES* bb = sb->boxes;
    EXPECT_NE(ba, bb);
    EXPECT_STREQ(Scale_GetBoxLabel(sb, 1, 0, nullptr), "Afghanistan");
    // The original goes first, so the label read afterwards shows that the copy owns its boxes and
    // labels.
    Scale_ListMgrOps.free(nullptr, &mgr, 1);
    EXPECT_STREQ(Scale_GetBoxLabel(sb, 239, 0, nullptr), "Zimbabwe");
    Scale_ListMgrOps.free(nullptr, &copy, 0);
    EXPECT_EQ(mgr, nullptr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr), before);
}

} // namespace
