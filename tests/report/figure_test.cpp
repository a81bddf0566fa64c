// The figure list: insertion and deletion with their broadcasts, the
// answers to the project's renumbering, change and in-use broadcasts,
// copies, group-as-crosstab and the items and stub lists of figures.
#include "banner_fixture.h"

namespace {

constexpr uint32_t kFig = kObjKindFigure;

// Figures enter the list through Put or Fig_Insert, and the broadcasts that follow are collected
// in Seen() (renumberings) and Told() (item changes). Tests clear both after building their list,
// so that the comparisons hold just the calls under test.
class FigureTest : public BannerTest {
protected:
    // A working figure of a type, its own item on ref.
    FIGURE Work(int16_t type, ITEM_REF ref = 0) {
        FIGURE f;
        EXPECT_EQ(Fig_Init(&f), 0);
        f.type = type;
        f.item.item = ref;
        return f;
    }
    // Inserts the figure quietly and hands its parts to the list.
    int Put(FIGURE f, int at = 0) {
        // The last argument 1 makes the insertion quiet. The detach acts on this function's
        // by-value copy; the caller's FIGURE still carries the same pointers, so a test must not
        // free its parts after Put.
        const int n = Fig_Insert(figs, &f, at, 1);
        Fig_DetachContents(&f);
        return n;
    }
    FIG_STUB_LIST* Stubs(const std::vector<ITEM_REF>& refs) {
        FIG_STUB_LIST* l = nullptr;
        // Sizing makes room but leaves the count to be set here. Empty refs still give a list,
        // with a count of 0, which is not the same as a null list.
        Fig_SizeItemList(&l, int(refs.size()));
        l->count = int16_t(refs.size());
        for (size_t k = 0; k < refs.size(); ++k) {
            Fig_InitItem(&l->items[k]);
            l->items[k].item = refs[k];
        }
        return l;
    }
    FIGURE* F(int n) { return Fig_Get(figs, n); }
    // Figures are numbered from 1. Tests give each figure its own type, so this sequence shows the
    // order of the list.
    std::vector<int> Types() {
        std::vector<int> v;
        for (int k = 1; k <= figs->count; ++k)
            v.push_back(F(k)->type);
        return v;
    }
};

TEST_F(FigureTest, InsertionsOutsideTheListAppendAndBroadcast) {
    for (int16_t t : {1, 2})
        Put(Work(t));
    Seen().clear();
    Told().clear();
    // k is both the type of the next figure and the number it should get: with two figures
    // present, positions 0, -1 and 7 give 3, 4 and 5.
    int k = 3;
    for (int at : {0, -1, 7}) {
        FIGURE f = Work(int16_t(k));
        EXPECT_EQ(Fig_Insert(figs, &f, at, 0), k) << at;
        Fig_DetachContents(&f);
        ++k;
    }
    FIGURE f = Work(9);
    // Position 1 is inside the list, so the figure goes before the first one and the other five
    // move up by one.
    EXPECT_EQ(Fig_Add(figs, &f, 1), 1);
    EXPECT_EQ(Types(), (std::vector<int>{9, 1, 2, 3, 4, 5}));
    // An insertion is broadcast as a move from 0 to the new number, followed here by one
    // item-changed notice for that number in Told().
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{kFig, 0, 3}, {kFig, 0, 4}, {kFig, 0, 5}, {kFig, 0, 1}}));
    EXPECT_EQ(Told(), (std::vector<SEEN>{{kFig, 3, 0}, {kFig, 4, 0}, {kFig, 5, 0}, {kFig, 1, 0}}));
}

TEST_F(FigureTest, TheListHoldsTenThousand) {
    for (int k = 0; k < kFigListMax; ++k)
        Put(Work(2));
    Seen().clear();
    FIGURE f = Work(2);
    // The title gives the figure a heap part. A refused insertion leaves it with the caller, who
    // therefore frees it at the end instead of detaching it.
    f.title = S("kept by the caller");
    EXPECT_EQ(Fig_Insert(figs, &f, 0, 0), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
    EXPECT_EQ(figs->count, kFigListMax);
    EXPECT_TRUE(Seen().empty());
    Fig_FreeContents(&f);
}

TEST_F(FigureTest, DeletingMovesLaterFiguresDown) {
    for (int16_t t = 1; t <= 5; ++t)
        Put(Work(t));
    Seen().clear();
    EXPECT_EQ(Fig_Delete(figs, 3), 0);
    EXPECT_EQ(Types(), (std::vector<int>{1, 2, 4, 5}));
    // A destination of 0 means deleted. One broadcast covers the whole change; the moves of
    // figures 4 and 5 are not announced separately.
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{kFig, 3, 0}}));
    // Four figures are left, so number 5 is now past the end.
    EXPECT_EQ(Fig_Delete(figs, 5), 0xD005);
    Clear();
}

TEST_F(FigureTest, DeletedItemsLeaveTheirDocumentedReferences) {
    Questions(3);
    const int g = AddGroup("G", {1});
    FIGURE a = Work(2, 3);
    FIGURE b = Work(2, ITEM_REF(0x2000 | g));
    b.stubs = Stubs({ITEM_REF(0x2000 | g), 2});
    // The banner number is there to be shifted by the banner renumbering further down.
    b.banner = 4;
    Put(a);
    Put(b);
    int changed = 0;
    Fig_RenumberItems(figs, 64, 4, 4, &changed); // nothing for from = to
    EXPECT_EQ(changed, 0);
    // Kind 4 renumbers questions. The deleted question 3 leaves reference 0, which with no
    // property bits reads as the form number.
    Fig_RenumberItems(figs, 4, 3, 0, &changed);
    EXPECT_EQ(F(1)->item.item, 0);
    EXPECT_EQ(Str(FigItem_GetText(&F(1)->item, 0)), "Form Number");
    Fig_RenumberItems(figs, 1024, g, 0, &changed);
    // The two places differ after the group is deleted: the figure's own item keeps the group bit
    // 0x2000 with number 0, while a stub row falls back to plain 0.
    EXPECT_EQ(F(2)->item.item, 0x2000);
    EXPECT_EQ(F(2)->stubs->items[0].item, 0);
    EXPECT_EQ(F(2)->stubs->items[1].item, 2);
    Fig_RenumberItems(figs, 64, 2, 5, &changed);
    // Banner 2 moves to before banner 5, so it leaves a gap that 3 and 4 close: the figure's
    // banner 4 becomes 3.
    EXPECT_EQ(F(2)->banner, 3);
    // Texts of rows by their references and property bits.
    FIG_ITEM i;
    Fig_InitItem(&i);
    for (auto [bits, text] :
         {std::pair{0u, "Form Number"}, {4u, "Form Unique ID"}, {5u, "???"}, {7u, "???"}}) {
        // The property number sits above the two lowest flag bits, so property 4 is stored as
        // 0x10.
        i.flags = bits << 2;
        EXPECT_EQ(Str(FigItem_GetText(&i, 0)), text) << bits;
    }
    i.item = 2;
    EXPECT_EQ(Str(FigItem_GetText(&i, 0)), "Question 2");
    // There is no group 9, and the text is then a null pointer, not an empty string.
    i.item = ITEM_REF(0x2000 | 9);
    EXPECT_EQ(FigItem_GetText(&i, 0), nullptr);
    // This is a flag and not a count: three of the calls above altered figures, yet it is still 1.
    EXPECT_EQ(changed, 1);
}

TEST_F(FigureTest, AQuestionInsideTheFiguresGroupIsReferredToButNotNotified) {
    Questions(3);
    const int g = AddGroup("G", {2});
    FIGURE a = Work(2, ITEM_REF(0x2000 | g));
    a.stubs = Stubs({1});
    Put(a);
    Told().clear();
    // Question 2 is reached through the members of the group alone. That is enough for the in-use
    // answer, which guards deletion, but not for a change notice.
    EXPECT_EQ(Fig_NotifyItemChanged(figs, 4, 2), 0);
    EXPECT_TRUE(Told().empty());
    EXPECT_TRUE(Fig_RefersToItem(F(1), 4, 2));
    EXPECT_EQ(Fig_IsItemInUse(figs, 4, 2), 1);
    EXPECT_EQ(Fig_NotifyItemChanged(figs, 4, 1), 0); // a stub row
    EXPECT_EQ(Told(), (std::vector<SEEN>{{kFig, 1, 0}}));
    // Question 3 is neither in the group nor in a stub row.
    EXPECT_FALSE(Fig_RefersToItem(F(1), 4, 3));
    EXPECT_FALSE(Fig_RefersToItem(F(1), 4, 0));
}

TEST_F(FigureTest, StubListsCompareByTheirRows) {
    FIG_STUB_LIST* none1 = Stubs({});
    FIG_STUB_LIST* none2 = Stubs({});
    FIG_STUB_LIST* a = Stubs({1, 2});
    FIG_STUB_LIST* b = Stubs({1, 2});
    // Two lists without rows count as different, even though two null pointers count as equal.
    EXPECT_FALSE(Fig_ItemListsEqual(none1, none2));
    EXPECT_TRUE(Fig_ItemListsEqual(nullptr, nullptr));
    EXPECT_FALSE(Fig_ItemListsEqual(a, nullptr));
    EXPECT_TRUE(Fig_ItemListsEqual(a, b));
    b->items[1].label = S("own"); // not in use: not compared
    EXPECT_TRUE(Fig_ItemListsEqual(a, b));
    b->items[1].flags |= FIGITEM_OWN_LABEL;
    EXPECT_FALSE(Fig_ItemListsEqual(a, b));
    b->items[1].flags &= ~FIGITEM_OWN_LABEL;
    b->items[1].stat.stats = STAT_TOP_BOX;
    a->items[1].stat.stats = STAT_TOP_BOX;
    // The low four bits hold the top count and the high four the bottom count. Both values have 2
    // on top, and 1 against 3 at the bottom does not matter while the top box is the chosen
    // statistic.
    b->items[1].stat.boxes = 0x12;
    a->items[1].stat.boxes = 0x32; // the bottom count is not chosen
    EXPECT_TRUE(Fig_ItemListsEqual(a, b));
    b->items[1].bins.binFlags = 4;
    EXPECT_FALSE(Fig_ItemListsEqual(a, b));
    // A request for 2001 rows is refused with an error; the list is still released in the loop
    // below.
    Fig_SizeItemList(&none1, 2001);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    for (FIG_STUB_LIST* l : {none1, none2, a, b})
        Fig_FreeItemList(&l);
}

TEST_F(FigureTest, CopiesOwnTheirParts) {
    const int g = AddGroup("G", {1});
    FIGURE a = Work(3, 1);
    // Setting every bit shows which flags survive: the copy must come out with exactly FIG_KEPT.
    a.flags = 0xFFFFFFFFu;
    a.title = S("Title");
    a.caption = S("Caption");
    a.item.label = S("not kept");
    a.stubs = Stubs({1, 2});
    a.stubs->items[0].label = S("row");
    FIG_CMPGRP* groups = nullptr;
    ASSERT_EQ(Fig_NewCmpGroups(&groups), 0);
    a.groups = groups;
    EXPECT_EQ(a.groups->flags, 0x440u);
    // The figure has no banner of its own before this call, which makes one for the copies to
    // duplicate.
    ASSERT_EQ(Fig_SetGroupAsXtab(&a, g, 0, 1), 0);
    Put(a);
    FIGURE c;
    Fig_Init(&c);
    ASSERT_EQ(Fig_CopyOut(figs, &c, 1), 0);
    EXPECT_EQ(c.flags, FIG_KEPT);
    // Different pointers with equal text prove a deep copy, so that freeing either figure cannot
    // damage the other.
    EXPECT_NE(Val(c.title), Val(F(1)->title));
    EXPECT_EQ(Str(c.title), "Title");
    EXPECT_EQ(Str(c.stubs->items[0].label), "row");
    EXPECT_NE(Val(c.stubs), Val(F(1)->stubs));
    EXPECT_EQ(Banner_IsEqual(c.ownBanner, F(1)->ownBanner), 1);
    EXPECT_EQ(Fig_CompareGroups(c.groups, F(1)->groups), 1);
    EXPECT_EQ(Str(Fig_GetTitle(&c)), "Title");
    FIG_LIST* undo = nullptr;
    ASSERT_EQ(Fig_CopyList(figs, &undo), 0);
    ASSERT_EQ(undo->count, 1);
    EXPECT_NE(Val(Fig_Get(undo, 1)->ownBanner), Val(F(1)->ownBanner));
    Fig_FreeList(&undo);
    // The copy is released before the next call, which fails and so gives nothing more to free.
    Fig_FreeContents(&c);
    EXPECT_EQ(Fig_CopyOut(figs, &c, 2), 0xD005);
    Clear();
}

TEST_F(FigureTest, AGroupAsCrosstabUsesTheFirstItemOfTheOwnBanner) {
    const int g = AddGroup("G", {1});
    AddGroup("H", {1});
    FIGURE f = Work(2, 1);
    f.ownBanner = NewBanner(
        "own", {{BANNER_KIND_2D | BNI_NO_ANSWERS, 7}, {BANNER_KIND_FILTER}, {BANNER_KIND_FILTER}});
    f.item.bins = {2.5f, 3, 6};
    EXPECT_FALSE(Fig_IsGroupAsXtab(&f));
    // The first banner item becomes a group item on group 2 with form select 5. Its BNI_NO_ANSWERS
    // flag is kept, the count drops from 3 to 1, and the figure's bins go back to their defaults.
    ASSERT_EQ(Fig_SetGroupAsXtab(&f, 2, 5, 0), 0);
    EXPECT_EQ(Banner_Count(f.ownBanner), 1);
    EXPECT_EQ(f.ownBanner->items[0].flags, BANNER_KIND_GROUP | BNI_NO_ANSWERS);
    EXPECT_EQ(f.ownBanner->items[0].part1, 0x2000 | 2);
    EXPECT_EQ(f.ownBanner->items[0].formSel, 5);
    EXPECT_EQ(BannerItem_Kind(&f.ownBanner->items[2]), BANNER_KIND_FILTER); // beyond the count
    EXPECT_EQ(f.ownBanner->flags & BANNER_WHOLE_GROUP, 0u);
    EXPECT_TRUE(Fig_IsGroupAsXtab(&f));
    EXPECT_EQ(f.item.bins.bin, 0.0f);
    EXPECT_EQ(f.item.bins.sort, 0);
    EXPECT_EQ(f.item.bins.binFlags, 1);
    // Two groups exist, so 3 is out of range.
    EXPECT_EQ(Fig_SetGroupAsXtab(&f, 3, 0, 0), 0xD005);
    Clear();
    // Components of a scored group make statistic rows.
    f.item.item = ITEM_REF(0x2000 | g);
    EXPECT_FALSE(Fig_HasGroupStatRows(&f));
    // A reference to a group is not enough; this flag on the item is what turns the statistic rows
    // on.
    f.item.flags = 0x80;
    EXPECT_TRUE(Fig_HasGroupStatRows(&f));
    Fig_FreeContents(&f);
}

} // namespace
