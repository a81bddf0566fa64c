// Item references: renumbering, old references, equality and kind tests,
// texts, and the old files' reference lists.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include "../questionnaire/sc_stream.h"
#pragma GCC diagnostic pop
#include "../tiles/txsty_fixture.h"
#include "groups_fixture.h"

namespace {

using ItemRefTest = GroupsTest;

TEST_F(ItemRefTest, RenumberingFollowsTheKindAndNeverLeavesABareGroupFlag) {
    // A move to 0 deletes number from, and a move from 0 inserts at number to. Reference 5 thus
    // becomes 4 when 2 is deleted and 6 when something is inserted at 3. For groups only the
    // number below the flag moves: 0x2005 becomes 0x2004.
    const struct {
        uint32_t kind;
        ITEM_REF ref;
        int from, to;
        ITEM_REF want;
        bool changed;
    } cases[] = {
        {KIND_QST, 5, 2, 0, 4, true},            // question 2 deleted
        {KIND_QST, 5, 5, 0, 0, true},            // question 5 deleted
        {KIND_QST, 5, 0, 3, 6, true},            // inserted before it
        {KIND_QST, 5, 7, 0, 5, false},           // a later one deleted
        {KIND_QST, 0x2003, 1, 0, 0x2003, false}, // a group reference stays
        {KIND_QGROUP, 0x2003, 3, 0, 0, true},    // 0, never 0x2000
        {KIND_QGROUP, 0x2005, 2, 0, 0x2004, true},
        {KIND_QGROUP, 3, 1, 0, 3, false}, // a question reference stays
        {KIND_RESCALE, 5, 2, 0, 5, false},
        {KIND_QST, 5, 4, 4, 5, false},
    };
    for (const auto& c : cases) {
        // Renumbering works in place, so each case gets its own copy and a changed flag that
        // starts at 0.
        ITEM_REF r = c.ref;
        int changed = 0;
        ItemRef_Renumber(c.kind, &r, c.from, c.to, &changed);
        EXPECT_EQ(r, c.want) << std::hex << c.kind << " " << c.ref << " " << std::dec << c.from
                             << "->" << c.to;
        EXPECT_EQ(changed != 0, c.changed) << std::hex << c.ref;
    }
    // Neither a null reference nor a null changed flag may crash; there is no result to check.
    ItemRef_Renumber(KIND_QST, nullptr, 2, 0, nullptr);
}

TEST_F(ItemRefTest, OldReferencesAreConverted) {
    // With 10 old groups, 0x4003 becomes group 10 + 3 = 13, or 0x200D, while 0x8003 stays group 3
    // as 0x2003. A flag without a number gives 0, and so does 0x2007, whose bit is no flag in the
    // old form.
    ItemRef_SetOldGroupCount(10);
    const std::pair<uint16_t, ITEM_REF> cases[] = {{0x0007, 7}, {0x8003, 0x2003}, {0x4003, 0x200D},
                                                   {0x8000, 0}, {0x2007, 0},      {0, 0}};
    for (auto [old, want] : cases)
        EXPECT_EQ(ItemRef_FromOld(old), want) << std::hex << old;
    // The count is kept outside the fixture and would otherwise carry over into later tests.
    ItemRef_SetOldGroupCount(0);
}

TEST_F(ItemRefTest, EqualityKindsAndTexts) {
    // Both carry the number 5; only the group flag sets them apart.
    const ITEM_REF a = 0x2005, b = 0x0005;
    EXPECT_FALSE(ItemRef_IsEqual(&a, &b));
    EXPECT_TRUE(ItemRef_IsEqual(nullptr, nullptr));
    EXPECT_FALSE(ItemRef_IsEqual(&a, nullptr));
    EXPECT_TRUE(ItemRef_Is(KIND_QGROUP, &a, 5));
    EXPECT_FALSE(ItemRef_Is(KIND_QST, &a, 5));
    EXPECT_TRUE(ItemRef_Is(KIND_QST, &b, 5));
    EXPECT_FALSE(ItemRef_Is(KIND_QST, &b, 0));
    EXPECT_FALSE(ItemRef_Is(KIND_SCALE, &b, 5));

    const int q = AddQ(AddScale(SC_RATING));
    Qst_SetText(Qst_Get(Qst_ProjectStore(), q), "How old?", 0);
    const int g = AddNamed("Ages");
    const ITEM_REF qs = ITEM_REF(q), gs = ITEM_REF(g | ITEM_REF_QGROUP);
    EXPECT_STREQ(ItemRef_GetText(&qs), "How old?");
    EXPECT_STREQ(ItemRef_GetText(&gs), "Ages");
    // In turn: a group flag without a number, an extra bit beside the flag, a question past the
    // last one and a group past the only one.
    for (ITEM_REF none : {ITEM_REF(0x2000), ITEM_REF(0x6001), ITEM_REF(q + 1), ITEM_REF(0x2002)})
        EXPECT_EQ(ItemRef_GetText(&none), nullptr) << std::hex << none;
    EXPECT_EQ(ItemRef_GetText(nullptr), nullptr);
}

TEST_F(ItemRefTest, ListsHoldOneValueOrABlock) {
    REF_LIST l;
    ASSERT_EQ(RefList_Init(&l), 0);
    const uint16_t v[] = {4, 0x8002, 9};
    ASSERT_EQ(RefList_Set(&l, 3, v), 0);
    // Values count from 1; index 0 and an index past the end read as 0.
    EXPECT_EQ(RefList_Get(&l, 0), 0);
    EXPECT_EQ(RefList_Get(&l, 2), 0x8002);
    EXPECT_EQ(RefList_Get(&l, 4), 0);
    ITEM_REF r = 0;
    // The list keeps the old form 0x8002. The conversion is written to r, and the returned pointer
    // gives the new form.
    EXPECT_EQ(*RefList_GetItemRef(&l, &r, 2), 0x2002);
    ASSERT_EQ(RefList_Set(&l, 1, v + 2), 0);
    // A single value is held without a block, so going from three values to one must leave the
    // pointer null.
    EXPECT_EQ(l.block, nullptr);
    EXPECT_EQ(RefList_Get(&l, 1), 9);
    EXPECT_EQ(RefList_Get(&l, 2), 0);
    // The array has only three values, so the count must be refused before any are read.
    EXPECT_EQ(RefList_Set(&l, 60001, v), 0xD005);
    Clear();
    EXPECT_EQ(RefList_Set(&l, 2, nullptr), 0xD005);
    Clear();
    RefList_Free(&l);
    EXPECT_EQ(l.count, 0);
}

TEST_F(ItemRefTest, OldListsAreReadFromTheirRecords) {
    // Builds an old record: a four-byte value that is the reference itself up to 0xFFFF, while
    // anything larger announces a block. The block holds a two-byte count and two bytes per value,
    // so three values take 8 bytes. With extra the count claims five values more than follow.
    auto list = [](uint32_t v, const std::vector<uint16_t>& values, bool extra = false) {
        Stream s;
        s.wordBlocks = true;
        Bytes rec(4);
        pbase::StoreU32(rec.data(), v);
        s.Sized(rec);
        if (v > 0xFFFF) {
            Bytes b(2 + 2 * values.size());
            pbase::StoreU16(b.data(), uint16_t(values.size() + (extra ? 5 : 0)));
            for (size_t i = 0; i < values.size(); ++i)
                pbase::StoreU16(&b[2 + 2 * i], values[i]);
            s.Block(b);
        }
        return s.bytes;
    };
    REF_LIST l;
    RefList_Init(&l);
    {
        MemIO io(2900, list(7, {}));
        ASSERT_EQ(RefList_ReadOld(&l, io, 0, nullptr), 0);
        EXPECT_EQ(l.count, 1);
        EXPECT_EQ(RefList_Get(&l, 1), 7);
    }
    {
        MemIO io(2900, list(0x10000, {3, 0x8001, 5}));
        // The same list is read into again without being freed, so each read has to replace what
        // the last one left.
        ASSERT_EQ(RefList_ReadOld(&l, io, 0, nullptr), 0);
        EXPECT_EQ(l.count, 3);
        EXPECT_EQ(RefList_Get(&l, 2), 0x8001);
        EXPECT_TRUE(io.AtEnd());
    }
    {
        // A block that holds fewer values than its count.
        MemIO io(2900, list(0x10000, {3, 4}, true));
        // The count says 7 but only two values follow, so the read fails with 3.
        EXPECT_EQ(RefList_ReadOld(&l, io, 0, nullptr), 3);
    }
    {
        Stream s;
        // Two bytes where the record needs four.
        s.Sized({7, 0});
        MemIO io(2900, s.bytes);
        EXPECT_EQ(RefList_ReadOld(&l, io, 0, nullptr), 3);
    }
    {
        // The record that was read under 2900 above is refused under 2901, and the error has to be
        // cleared.
        MemIO io(2901, list(7, {}));
        EXPECT_EQ(RefList_ReadOld(&l, io, 0, nullptr), 0xD005);
        Clear();
    }
    RefList_Free(&l);
}

} // namespace
