// The question-group list: its operations, the three broadcasts, labels
// and the identical test.
#include "groups_fixture.h"
#include "questionnaire/grid_autogrp.h"

namespace {

using QGroupTest = GroupsTest;

std::vector<SEEN> GroupNotices(const std::vector<SEEN>& told) {
    std::vector<SEEN> v;
    for (const SEEN& s : told)
        if (s.kind == KIND_QGROUP) v.push_back(s);
    return v;
}

TEST_F(QGroupTest, MovesInsertsAndTheLimit) {
    for (int n = 1; n <= 6; ++n)
        ASSERT_EQ(AddNamed(std::to_string(n)), n);
    // The arguments are the target, then the group to move. Group 2 goes in before the old place
    // 5, which leaves it at 4 once its own place closes, while the notice keeps the 5. A target of
    // 0 means the end.
    EXPECT_EQ(QGroup_Move(groups, 5, 2), 0);
    EXPECT_EQ(Name(4), "2");
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_QGROUP, 2, 5}}));
    EXPECT_EQ(QGroup_Move(groups, 0, 1), 0);
    EXPECT_EQ(Name(6), "1");
    EXPECT_EQ(QGroup_Move(groups, 1, 7), 0xD005);
    Clear();

    // An insertion broadcasts unless quiet, and the group comes in with its
    // refreshed bit clear.
    Seen().clear();
    QGROUP g = MakeGroup("new", {1});
    g.options |= QG_REFRESHED;
    EXPECT_EQ(QGroup_Insert(groups, &g, 2, 0), 2);
    EXPECT_TRUE(g.name == nullptr); // the list took the blocks
    EXPECT_FALSE(G(2)->options & QG_REFRESHED);
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_QGROUP, 0, 2}}));

    while (groups->count < kQGroupMax)
        ASSERT_GT(AddNamed("g"), 0);
    QGROUP last = MakeGroup("one too many", {1});
    // A refused insertion takes nothing from the caller: the blocks still belong to last, which is
    // why they are freed at the end.
    EXPECT_EQ(QGroup_Insert(groups, &last, 0, 1), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
    EXPECT_EQ(groups->count, kQGroupMax);
    QGroup_FreeContents(&last);
}

TEST_F(QGroupTest, AGroupInUseCannotBeDeleted) {
    const int scale = AddScale(SC_RATING);
    const int q = AddQ(scale);
    const int a = AddNamed("A", {ITEM_REF(q)});
    const int b = AddNamed("B", {ITEM_REF(a | ITEM_REF_QGROUP)});
    const int c = AddNamed("C");
    InUse().insert({KIND_QGROUP, c});
    // By the figures, and by another group.
    for (int n : {c, a}) {
        EXPECT_EQ(QGroup_DeleteCmd(groups, n), 0xD010) << n;
        Clear();
    }
    EXPECT_EQ(groups->count, 3);
    Seen().clear();
    // b goes first, as a cannot be deleted while b names it. It stands after a in the list, so its
    // removal leaves a's number valid.
    EXPECT_EQ(QGroup_DeleteCmd(groups, b), 0);
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_QGROUP, b, 0}}));
    EXPECT_EQ(QGroup_DeleteCmd(groups, a), 0);
    EXPECT_EQ(groups->count, 1);
    EXPECT_EQ(Name(1), "C");
}

TEST_F(QGroupTest, ItemsFollowTheQuestionsGroupsAndRescalesTheyUse) {
    const int scale = AddScale(SC_RATING);
    for (int i = 0; i < 3; ++i)
        AddQ(scale);
    const int a = AddNamed("A", {1, 2});
    const int b = AddNamed("B", {3});
    const int c = AddNamed("C", {2, ITEM_REF(a | ITEM_REF_QGROUP)});
    Told().clear();
    // Question 2 goes, so A and C lose an item and are told. In B the 3 merely becomes 2, which
    // changes the number but not what it refers to, so B gets no notice.
    Qst_Remove(Qst_ProjectStore(), 2);
    EXPECT_EQ(Refs(a), (std::vector<int>{1}));
    EXPECT_EQ(Refs(b), (std::vector<int>{2}));
    EXPECT_EQ(Refs(c), (std::vector<int>{a | ITEM_REF_QGROUP}));
    EXPECT_EQ(GroupNotices(Told()), (std::vector<SEEN>{{KIND_QGROUP, a, 0}, {KIND_QGROUP, c, 0}}));

    // A renumbering without a deletion announces nothing.
    Told().clear();
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(scale);
    ASSERT_EQ(Qst_Insert(Qst_ProjectStore(), &r, 1, 0), 1);
    EXPECT_EQ(Refs(a), (std::vector<int>{2}));
    EXPECT_EQ(Refs(b), (std::vector<int>{3}));
    EXPECT_TRUE(GroupNotices(Told()).empty());

    // Group a goes: the items that name it are dropped.
    Told().clear();
    // This sends the renumbering alone; the list still holds group a, so b and c keep their
    // numbers for the lines below.
    Proj_RenumberItems(KIND_QGROUP, a, 0);
    EXPECT_EQ(Refs(c), (std::vector<int>{}));
    EXPECT_EQ(GroupNotices(Told()), (std::vector<SEEN>{{KIND_QGROUP, c, 0}}));

    // A deleted rescale leaves the items that used it with none.
    G(b)->items[0].rescale = 2;
    Told().clear();
    // Unlike a lost question or group, a lost rescale does not drop the item: its rescale is set
    // to 0, and B is told.
    Proj_RenumberItems(KIND_RESCALE, 2, 0);
    EXPECT_EQ(Refs(b), (std::vector<int>{3}));
    EXPECT_EQ(Val(G(b)->items[0].rescale), 0);
    EXPECT_EQ(GroupNotices(Told()), (std::vector<SEEN>{{KIND_QGROUP, b, 0}}));
    EXPECT_EQ(Proj_IsItemInUse(KIND_RESCALE, 2), 0);
    G(b)->items[0].rescale = 1;
    EXPECT_EQ(Proj_IsItemInUse(KIND_RESCALE, 1), 1);
    EXPECT_EQ(Proj_IsItemInUse(KIND_QST, 3), 1);
}

TEST_F(QGroupTest, AChangedItemClearsTheRefreshedGroupsThatUseItInACascade) {
    const int q = AddQ(AddScale(SC_RATING));
    const int a = AddNamed("A", {ITEM_REF(q)});
    const int b = AddNamed("B", {ITEM_REF(a | ITEM_REF_QGROUP)});
    AddNamed("C", {ITEM_REF(q)});
    for (int n : {a, b})
        G(n)->options |= QG_REFRESHED | QG_CONVERTED;
    Told().clear();
    Proj_NotifyItemChanged(KIND_QST, q);
    // a uses the question and b uses a; c is not refreshed and is not told.
    EXPECT_EQ(GroupNotices(Told()), (std::vector<SEEN>{{KIND_QGROUP, a, 0}, {KIND_QGROUP, b, 0}}));
    for (int n : {a, b})
        EXPECT_FALSE(G(n)->options & (QG_REFRESHED | QG_CONVERTED)) << n;

    // Groups that use each other end the cascade.
    G(a)->items[0].item = ITEM_REF(b | ITEM_REF_QGROUP);
    for (int n : {a, b})
        G(n)->options |= QG_REFRESHED;
    Told().clear();
    // The first notice is the call's own. a uses b, so its bit is cleared and it is told; b uses a
    // and is cleared and told in turn; a is by then already clear, and the cascade ends. The
    // cleared bit is what stops it, so it has to be cleared before the notice goes on.
    Proj_NotifyItemChanged(KIND_QGROUP, b);
    EXPECT_EQ(GroupNotices(Told()),
              (std::vector<SEEN>{{KIND_QGROUP, b, 0}, {KIND_QGROUP, a, 0}, {KIND_QGROUP, b, 0}}));
    EXPECT_FALSE(G(a)->options & QG_REFRESHED);
}

TEST_F(QGroupTest, LabelsNameTheGridColumnOfAnAutomaticGroup) {
    QST_STORE* s = Qst_ProjectStore();
    const int scale = AddScale(SC_RATING);
    for (int i = 0; i < 4; ++i)
        AddQ(scale);
    // Builds a grid from its cells, with the row count taken from the division: {2, 3, 4} in 3
    // columns makes 1 row. Linking comes after adding because it needs the new grid's number.
    auto grid = [&](int cols, std::vector<int16_t> cells) {
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = int16_t(cells.size() / size_t(cols));
        g.cols = int16_t(cols);
        g.matrix = Blk<int16_t>(cells.data(), 2 * cells.size());
        int n = Grid_Add(s, &g);
        Grid_LinkQsts(s, n);
        return n;
    };
    AddNamed("Own group");
    const int one = grid(1, {1});
    const int three = grid(3, {2, 3, 4});
    ASSERT_EQ(Grid_SyncAutoGroups(s, one, 0), 0);
    ASSERT_EQ(Grid_SyncAutoGroups(s, three, 0), 0);
    // One group added by hand, one for the single column and three for the three columns. So the
    // last column's group is G5, and G2 of the one-column grid has no -C part in its label.
    ASSERT_EQ(groups->count, 5);
    char buf[200];
    const std::pair<int, std::string> cases[] = {
        {1, "G1: Own group"},
        {2, "G2 [Auto on grid " + std::to_string(one) + "]: Grid"},
        {5, "G5 [Auto on grid " + std::to_string(three) + "-C3]: Grid--"},
    };
    for (const auto& [n, want] : cases) {
        ASSERT_EQ(QGroup_GetLabel(groups, n, buf, int(sizeof buf)), 0) << n;
        EXPECT_EQ(std::string(buf), want);
    }
    // Ten bytes leave nine characters and the zero: six of the label and three dots.
    ASSERT_EQ(QGroup_GetLabel(groups, 1, buf, 10), 0);
    EXPECT_STREQ(buf, "G1: Ow...");
    // A group that carries the grid's number but that no column claims.
    Qst_GridSlot(s, three)->autoGroups[2] = 0;
    // The old text shows that a failure empties the buffer instead of leaving it as it was.
    std::strcpy(buf, "stale");
    EXPECT_EQ(QGroup_GetLabel(groups, 5, buf, int(sizeof buf)), 0xD011);
    EXPECT_STREQ(buf, "");
    Clear();
    QGroup_GetTreeText(groups, 6, buf);
    EXPECT_STREQ(buf, "Add New Question Group");
}

TEST_F(QGroupTest, TheIdenticalTest) {
    QGROUP a = MakeGroup("Spend", {1, 2}, QG_KIND_WEIGHTED);
    QGROUP b;
    ASSERT_EQ(QGroup_Copy(&a, &b), 0);
    EXPECT_TRUE(QGroup_IsIdentical(&a, &b));
    // Generated legends are not compared; typed ones are.
    b.items[1].legend[1] = 'x';
    EXPECT_TRUE(QGroup_IsIdentical(&a, &b));
    a.options |= QG_TYPED_LEGENDS;
    b.options |= QG_TYPED_LEGENDS;
    EXPECT_FALSE(QGroup_IsIdentical(&a, &b));
    // Put back before the next change, so that one difference at a time decides the answer.
    b.items[1].legend[1] = a.items[1].legend[1];
    b.items[0].weight = 2.0f;
    EXPECT_FALSE(QGroup_IsIdentical(&a, &b));
    b.items[0].weight = a.items[0].weight;
    b.targetHigh = 50.0f;
    EXPECT_FALSE(QGroup_IsIdentical(&a, &b));
    b.targetHigh = a.targetHigh;
    EXPECT_EQ(Errors(), 0);
    // A nonzero reserved word is more than a plain difference: the answer is false and an error is
    // reported too, where the differences above reported none.
    b.reserved = 1;
    EXPECT_FALSE(QGroup_IsIdentical(&a, &b));
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    EXPECT_TRUE(QGroup_IsIdentical(nullptr, nullptr));
    EXPECT_FALSE(QGroup_IsIdentical(&a, nullptr));
    b.reserved = 0;
    QGroup_FreeContents(&a);
    QGroup_FreeContents(&b);
}

TEST_F(QGroupTest, ListCopiesAreDeep) {
    AddNamed("One", {1, 2});
    QGROUP_LIST* copy = nullptr;
    ASSERT_EQ(QGroup_CopyList(groups, &copy), 0);
    // Changes to the name and the items of the original must not reach the copy; a shallow copy
    // would share those blocks and show the 'X' and the 7.
    G(1)->name[0] = 'X';
    G(1)->items[0].item = 7;
    const QGROUP* c = QGroup_Get(copy, 1);
    EXPECT_STREQ(c->name, "One");
    EXPECT_EQ(Val(c->items[0].item), 1);
    QGroup_FreeList(&copy);
    EXPECT_EQ(copy, nullptr);
}

} // namespace
