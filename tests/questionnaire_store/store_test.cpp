// The question store: insertion, moves and deletion with their broadcast,
// lookups, labels, copies, export choices and box bit sets.
#include <algorithm>
#include <string>

#include "questionnaire/scale.h"
#include "store_fixture.h"

namespace {

TEST_F(StoreTest, InsertAppendsOutsideTheRangeAndRefusesTheTwoThousandAndFirst) {
    for (int k = 1; k <= 3; ++k)
        AddQ(k);
    // Position 0 and count + 5, here 9, both append. Position 2 lies inside the range and pushes
    // the old second question back, which gives 1, 9, 2, 3, 7, 8.
    EXPECT_EQ(AddQ(7, nullptr, 0), 4);
    EXPECT_EQ(AddQ(8, nullptr, s->count + 5), 5);
    EXPECT_EQ(AddQ(9, nullptr, 2), 2);
    EXPECT_EQ(Scales(), (std::vector<int>{1, 9, 2, 3, 7, 8}));

    while (s->count < kQstMax)
        AddQ(1);
    QST_RCD r;
    Qst_Init(&r);
    EXPECT_EQ(Qst_Insert(s, &r, 1, 0), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    EXPECT_EQ(Val(s->count), kQstMax);
    Clear();
    // The store did not take r, so its members are released here; after the successful Qst_Add in
    // the next test they are not.
    Qst_FreeMembers(&r);
}

TEST_F(StoreTest, AddBroadcastsTheInsertionAndRenumbersGridsAndRoles) {
    for (int k = 1; k <= 4; ++k)
        AddQ(k);
    // The new question goes in at 2, in front of both grid questions and the elapsed role, so 2
    // and 3 in the grid become 3 and 4 and the role moves from 4 to 5.
    int g = AddGrid(2, 1, {2, 3});
    s->elapsedQst = 4;
    QST_RCD r;
    Qst_Init(&r);
    Seen().clear(); // only what the insertion sends
    ASSERT_EQ(Qst_Add(s, &r, 2), 2);
    // An insertion is sent as a renumbering from 0 to the new number; the changed notice for the
    // question comes last.
    EXPECT_EQ(Seen().front(), (BROADCAST_SEEN{"renumber", KIND_QST, 0, 2}));
    EXPECT_EQ(Seen().back(), (BROADCAST_SEEN{"changed", KIND_QST, 2, 0}));
    GRID_RCD* gr = Qst_GridSlot(s, g);
    EXPECT_EQ(Val(gr->matrix[0]), 3);
    EXPECT_EQ(Val(gr->matrix[1]), 4);
    EXPECT_EQ(Val(s->elapsedQst), 5);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
}

TEST_F(StoreTest, MovePutsTheQuestionInFrontOfTheOneAtTo) {
    // The target is counted before the question is taken out: moving 2 to 5 puts it in front of
    // the old question 5, so it lands at place 4. A target of 0 means the end.
    struct Case {
        int to, from;
        std::vector<int> order;
    };
    const Case cases[] = {
        {2, 5, {1, 5, 2, 3, 4}},
        {5, 2, {1, 3, 4, 2, 5}},
        {0, 3, {1, 2, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        while (s->count)
            Qst_Remove(s, s->count);
        for (int k = 1; k <= 5; ++k)
            AddQ(k);
        s->screensQst = int16_t(c.from);
        Seen().clear();
        Qst_Move(s, c.to, c.from);
        EXPECT_EQ(Scales(), c.order) << c.to << "<-" << c.from;
        // The role number follows its question.
        int at = 0;
        for (int i = 0; i < 5; ++i)
            if (c.order[size_t(i)] == c.from) at = i + 1;
        EXPECT_EQ(Val(s->screensQst), at);
        ASSERT_FALSE(Seen().empty());
        // A move to the end is sent with 6, one past the five questions, because a target of 0
        // stands for a deletion, as the next test shows.
        EXPECT_EQ(Seen().front(),
                  (BROADCAST_SEEN{"renumber", KIND_QST, c.from, c.to == 0 ? 6 : c.to}));
    }
    Qst_Move(s, 2, 9);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(StoreTest, RemoveRenumbersRolesAndGetIsQuietOutsideTheRange) {
    for (int k = 1; k <= 9; ++k)
        AddQ(k);
    s->webPagesQst = 7;
    s->popupQst = 8;
    Qst_Remove(s, 7);
    EXPECT_EQ(Val(s->webPagesQst), 0);
    EXPECT_EQ(Val(s->popupQst), 7);
    EXPECT_EQ(Seen().back(), (BROADCAST_SEEN{"renumber", KIND_QST, 7, 0}));
    for (int n : {0, -1, s->count + 1})
        EXPECT_EQ(Qst_Get(s, n), nullptr);
    EXPECT_EQ(Errors(), 0);
    // webPagesQst is 0 by now, so a plain comparison of numbers would take question 0 for a role
    // question.
    EXPECT_EQ(Qst_IsRoleQst(s, 0), 0);
    EXPECT_EQ(Qst_IsRoleQst(s, 7), 1);
    // A record of a foreign kind posts an error, yet its pointer is still returned.
    s->qsts[0].rcd->kind = 0x203;
    EXPECT_NE(Qst_Get(s, 1), nullptr);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(StoreTest, AnswerPartsByScale) {
    // Number 0 has four parts even with an empty store. Below, a checkbox scale has one part and a
    // second one for Other, and a scale number that does not exist gives none.
    EXPECT_EQ(Qst_GetAnsPartCount(s, 0), 4);
    int other = AddScale(SC_CHECKBOX, kBoxOther);
    int plain = AddScale(SC_CHECKBOX);
    AddQ(other);
    AddQ(plain);
    AddQ(999);
    EXPECT_EQ(Qst_GetAnsPartCount(s, 1), 2);
    EXPECT_EQ(Qst_GetAnsPartCount(s, 2), 1);
    EXPECT_EQ(Qst_GetAnsPartCount(s, 3), 0);
}

TEST_F(StoreTest, PlainLineAndReportLabels) {
    char out[64];
    // Spaces at both ends go, and the line break with the spaces around it shrinks to one space.
    // The limit of 4 in the next call counts characters without the terminator.
    Qst_TextToPlainLine(s, out, "  a \r\n b  ", 60);
    EXPECT_STREQ(out, "a b");
    Qst_TextToPlainLine(s, out, "abcdef", 4);
    EXPECT_STREQ(out, "abcd");

    AddQ(1);
    QST_RCD* q = Qst_Get(s, 1);
    // 250 characters with a carriage return: one plain line of 200.
    std::string longText = std::string(120, 'x') + "\r\n" + std::string(128, 'y');
    ASSERT_TRUE(Qst_SetRptLabel(q, longText.c_str(), 0));
    std::string got = Qst_GetRptLabel(q, 0, 1);
    EXPECT_EQ(got.size(), 200u);
    // The line break goes with the other control characters.
    EXPECT_EQ(got, std::string(120, 'x') + std::string(80, 'y'));
    // 150 characters keep their formatting codes (bold on, bold off).
    std::string coded = "\xFF\x09" + std::string(146, 'z') + "\xFF\x01";
    ASSERT_TRUE(Qst_SetRptLabel(q, coded.c_str(), 0));
    EXPECT_EQ(std::string(Qst_GetRptLabel(q, 0, 1)), coded);

    Qst_SetRptLabel(q, "Age of the respondent", 0);
    char buf[32] = "Q1: ";
    // The 12 includes the text already in buf: 4 characters of prefix, 5 of the label and 3 dots,
    // with the terminator on top.
    Qst_CatRptLabelAnsi(q, buf, 12);
    EXPECT_STREQ(buf, "Q1: Age o...");
    Qst_GetRptLabelAnsi(q, buf, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(StoreTest, ItemChangedReachesGridsAndNameSets) {
    for (int k = 1; k <= 3; ++k)
        AddQ(k);
    AddGrid(1, 2, {2, 3});
    FLD_NAME_SET& f = s->fldSets[4];
    f.flags = FLD_SET_IN_USE | (1u << FLD_SET_KEYS_SHIFT);
    void* keys = nullptr;
    Util().ShoAlloc(&keys, 4);
    // One key of four bytes; the first two hold question number 3, low byte first.
    const uint8_t entry[4] = {3, 0, 0, 0x04};
    std::memcpy(keys, entry, 4);
    f.keys = static_cast<uint8_t*>(keys);
    Seen().clear();
    Proj_NotifyItemChanged(KIND_QST, 3);
    EXPECT_EQ(std::count(Seen().begin(), Seen().end(), BROADCAST_SEEN{"changed", KIND_GRID, 1, 0}),
              1);
    EXPECT_TRUE(f.flags & FLD_SET_CHANGED);
    // The key follows a deletion in front of it.
    Qst_Remove(s, 1);
    int16_t q;
    std::memcpy(&q, f.keys, 2);
    EXPECT_EQ(q, 2);
}

TEST_F(StoreTest, ItemsInUse) {
    int sc = AddScale(SC_NUMBERS);
    AddQ(sc);
    AddQ(1);
    AddQ(1);
    // Question 2 is in use through a role and question 3 through the grid, while question 1 has
    // neither. Number 0 must not count as used by a role that is not set.
    AddGrid(1, 1, {3});
    s->elapsedQst = 2;
    EXPECT_EQ(Proj_IsItemInUse(KIND_SCALE, sc), 1);
    EXPECT_EQ(Qst_IsItemInUse(s, KIND_SCALE, sc + 1), 0);
    EXPECT_EQ(Qst_IsItemInUse(s, KIND_QST, 2), 1);
    EXPECT_EQ(Qst_IsItemInUse(s, KIND_QST, 3), 1);
    EXPECT_EQ(Qst_IsItemInUse(s, KIND_QST, 1), 0);
    EXPECT_EQ(Qst_IsItemInUse(s, KIND_QST, 0), 0);
}

TEST_F(StoreTest, ExportChoices) {
    AddQ(1);
    AddQ(1);
    QST_RCD* a = Qst_Get(s, 1);
    QST_RCD* b = Qst_Get(s, 2);
    Qst_SetExpChoice(a, 5, 0); // a 0 beyond the count changes nothing
    EXPECT_EQ(Val(a->expChoices), nullptr);
    // The first choice other than 0 allocates the array. Element 0 holds the highest number
    // stored, here 3; numbers in the gaps and beyond it read as 0.
    Qst_SetExpChoice(a, 3, 7);
    ASSERT_NE(Val(a->expChoices), nullptr);
    EXPECT_EQ(Val(a->expChoices)[0], 3);
    EXPECT_EQ(Qst_GetExpChoice(a, 3), 7);
    EXPECT_EQ(Qst_GetExpChoice(a, 1), 0);
    EXPECT_EQ(Qst_GetExpChoice(a, 4), 0);
    EXPECT_EQ(Qst_ExpChoicesEqual(a, b), 0);
    Qst_SetExpChoice(b, 3, 7);
    EXPECT_EQ(Qst_ExpChoicesEqual(a, b), 1);
    Qst_ClearExpChoice(a, 3);
    EXPECT_EQ(Val(a->expChoices), nullptr);
    Qst_SetExpChoice(a, 128, 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Qst_SetExpChoice(a, 1, 16);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(StoreTest, RemapBoxBits) {
    auto bits = [&](std::initializer_list<int> on, int n) {
        // The block comes from ShoAlloc because Qst_RemapBoxBits may release it and clear the
        // pointer.
        uint8_t* b = nullptr;
        Util().ShoAlloc(&b, (n + 7) / 8);
        std::memset(b, 0, size_t((n + 7) / 8));
        for (int k : on)
            b[(k - 1) / 8] |= uint8_t(1u << ((k - 1) % 8));
        return b;
    };
    const uint8_t map[] = {0, 2, 0, 1}; // 1 -> 2, 2 -> dropped, 3 -> 1
    uint8_t* b = bits({1, 3}, 3);
    // The map is indexed by the old box number. Box 1 moves to 2 and box 3 to 1, giving 0x02 |
    // 0x01 = 0x03.
    Qst_RemapBoxBits(&b, 3, 3, map, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 0x03);
    Util().ShoFree(&b);

    b = bits({2}, 3);
    // Box 2 is dropped, which empties the set. With a last argument of 0 the empty set is
    // released; with 1 it stays as a block of zeros.
    Qst_RemapBoxBits(&b, 3, 3, map, 0);
    EXPECT_EQ(b, nullptr);
    b = bits({2}, 3);
    Qst_RemapBoxBits(&b, 3, 3, map, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 0);
    Util().ShoFree(&b);

    Qst_RemapBoxBits(nullptr, 3, 3, map, 0);
    EXPECT_EQ(TopErr(), 0xD002);
    Clear();
    b = nullptr;
    Qst_RemapBoxBits(&b, 3, 2, nullptr, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(StoreTest, CopyStoreIsDeepAndFreeingTheGlobalThroughAnotherHolderKeepsIt) {
    AddQ(1, "First");
    AddQ(2, "Second");
    AddGrid(1, 2, {1, 2});
    Qst_SetExpChoice(Qst_Get(s, 1), 1, 2);
    QST_STORE* c = nullptr;
    // Success is 1 here, while the store manager's copy in the last test returns 0.
    ASSERT_EQ(Qst_CopyStore(s, &c, s->scales), 1);
    ASSERT_EQ(Val(c->count), 2);
    EXPECT_STREQ(Qst_GetText(Qst_Get(c, 2), 0, 1), "Second");
    EXPECT_STREQ(Qst_Get(c, 1)->uid, Qst_Get(s, 1)->uid);
    EXPECT_NE(Val(Qst_Get(c, 1)->expChoices), Val(Qst_Get(s, 1)->expChoices));
    EXPECT_EQ(Grid_IsEqual(Qst_GridSlot(c, 1), Qst_GridSlot(s, 1)), 1);
    Qst_SetText(Qst_Get(c, 1), "Changed", 0);
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), "First");
    Qst_FreeStore(&c);
    EXPECT_EQ(c, nullptr);

    // s is the project's store, so freeing it through a second pointer clears only that pointer.
    QST_STORE* alias = s;
    Qst_FreeStore(&alias);
    EXPECT_EQ(alias, nullptr);
    EXPECT_EQ(Qst_ProjectStore(), s);
    EXPECT_EQ(Val(s->count), 2);
}

TEST_F(StoreTest, UniqueIdsAreCheckedPerSpace) {
    AddQ(1);
    AddQ(1);
    QST_RCD r;
    Qst_Init(&r);
    std::memcpy(r.uid, Qst_Get(s, 2)->uid, kQstUidSize);
    // Upper-case letters show that ids are compared without regard to case. In space 1 the id
    // clashes with question 2; in space 2 the same id passes.
    for (char& ch : r.uid)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    Qst_CheckUniqueId(s, &r, nullptr, 1);
    EXPECT_EQ(TopErr(), 0xD014);
    Clear();
    Qst_CheckUniqueId(s, &r, nullptr, 2);
    EXPECT_EQ(Errors(), 0);
    std::strcpy(r.uid, "not-an-id");
    Qst_CheckUniqueId(s, &r, nullptr, 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
    Qst_FreeMembers(&r);
}

TEST_F(StoreTest, TreeCaptions) {
    AddQ(1, "Name?");
    AddQ(1, "Hidden");
    AddQ(1);
    AddGrid(1, 2, {1, 3});
    // A role question is marked [auto] in its caption. The grid's caption runs from its first to
    // its last question, 1 to 3, although question 2 is not in it.
    s->screensQst = 2;
    char buf[1000];
    Qst_FmtTreeCaption(s, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "Q1: Name?");
    Qst_FmtTreeCaption(s, 2, buf, sizeof buf);
    EXPECT_STREQ(buf, "Q2 [auto]: Hidden");
    Grid_FmtTreeCaption(s, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "Q1-3/G1: Grid");
}

TEST_F(StoreTest, ManagerCopiesForUndoAndLinksTheLevelsScaleList) {
    AddQ(1, "Kept");
    void* level[PS_COUNT] = {};
    // The copy takes its scale list from this table by pointer instead of duplicating it. The
    // table holds s->scales here, so both stores share one list.
    level[PS_SCALES] = s->scales;
    void* copy = nullptr;
    ASSERT_EQ(Qst_StoreMgrOps.copy(Proj_Get(), s, &copy, level), 0);
    auto* c = static_cast<QST_STORE*>(copy);
    EXPECT_EQ(Val(c->scales), Val(s->scales));
    EXPECT_STREQ(Qst_GetText(Qst_Get(c, 1), 0, 1), "Kept");
    Qst_StoreMgrOps.free(Proj_Get(), &copy, 0);
    EXPECT_EQ(copy, nullptr);
}

} // namespace
