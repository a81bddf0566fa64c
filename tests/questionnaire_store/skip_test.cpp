// Skip records: the stored layout, definitions and their refusals, lookups
// and the renumbering after tile and page edits.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "project/projchange.h"
#include "questionnaire/qst_store.h"
#include "tests/support/listed_doc.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tiles/skip.h"

namespace {

// The lists belong to questionnaire 1 of a project of ten questions.
class SkipTest : public ::testing::Test {
protected:
    // The order matters: the managers must be registered before Proj_Reset builds the project, and
    // the questions and document 1 must exist before a list can name them. The change marks are
    // cleared last, so a mark seen in a test comes from the skip call and not from this setup.
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        UseProgramManagers();
        UseQuietFrame();
        // Text styles need fonts; nothing here uses them.
        Proj_RegisterManager(PS_TXSTY, BlankManager());
        Proj_Init(Proj_Get(), &mu);
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        for (int q = 0; q < 10; ++q) {
            QST_RCD r;
            Qst_Init(&r);
            r.scale = 1;
            ASSERT_GT(Qst_Add(Qst_ProjectStore(), &r, 0), 0);
        }
        ASSERT_EQ(DocList_AddNewDoc(App_DocList(), DOC_QSTNR, "Q", 0), 1);
        Proj_ClearChanged();
        std::memset(&list, 0, sizeof list);
        list.owner = 1;
        // Just the count is set and no tile records stand behind it. Range checks go by this
        // number: tile 12 is the last one usable and 13 is refused.
        list.count = 12;
        std::memset(first, 0, sizeof first);
        std::memset(last, 0, sizeof last);
    }
    // Frees the blocks hanging off the records before the array that holds them. The null test
    // covers tests that defined no skip or already freed them. A test that provokes an error must
    // clear it itself, or the count check here fails.
    void TearDown() override {
        for (int i = 0; list.skips && i < list.skipSlots; ++i)
            Skip_FreeBlocks(&static_cast<SKIP_RCD*>(list.skips)[i]);
        void* arr = list.skips;
        mu.ShoFree(&arr);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
        mu.ErrStat_Clear(3);
        Proj_Close(Proj_Get(), 1);
        Proj_Init(Proj_Get(), nullptr);
        UseProgramManagers();
        mu.ExitInstance();
    }
    // Makes document 1 a paged survey. Skip sources and targets are then page numbers, and -1
    // becomes a usable target meaning the exit.
    void Paged(int pages) { Fixture_PagedSurvey(Proj_GetDoc(App_DocList(), 1), pages); }
    // The entries of a record, flattened.
    static std::vector<int> Entries(const SKIP_RCD* r) {
        // A branch entry is three numbers (code, first, last), any other entry two (code, target).
        int w = Skip_Type(r) == SKIP_TYPE_BRANCH ? 3 : 2;
        return std::vector<int>(r->entries, r->entries + w * r->count);
    }
    MORVELL_UTIL mu;
    TILE_LIST list;
    int16_t first[256];
    int16_t last[256];
};

TEST_F(SkipTest, RecordCodecFollowsTheStoredLayout) {
    const uint8_t bytes[SKIP_RCD_SIZE] = {0xC9, 0,    0,    0,    7, 0, 2,    0,
                                          0xAA, 0xBB, 0xCC, 0xDD, 3, 0, 0xFF, 0xFF,
                                          2,    0,    0x34, 0x12, 1, 2, 3,    4};
    SKIP_RCD r;
    // The filler makes a field that decoding leaves untouched show up as 0x5A bytes, not as a
    // lucky zero.
    std::memset(&r, 0x5A, sizeof r);
    Skip_RcdDecode(bytes, &r);
    EXPECT_EQ(r.flags, 0x49u); // bit 7 cleared on reading
    EXPECT_EQ(r.question, 7);
    EXPECT_EQ(r.rescale, 2);
    EXPECT_TRUE(r.text == nullptr);
    EXPECT_EQ(r.source, 3);
    EXPECT_EQ(r.target, -1);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.unused18, 0x1234);
    EXPECT_TRUE(r.entries == nullptr);

    uint8_t out[SKIP_RCD_SIZE];
    Skip_RcdEncode(&r, out);
    uint8_t want[SKIP_RCD_SIZE];
    std::memcpy(want, bytes, sizeof want);
    // Encoding writes the flags as decoded, so 0xC9 comes back as 0x49. The round trip is not byte
    // for byte: bit 7 and both pointer fields are lost.
    want[0] = 0x49;
    std::memset(want + 8, 0, 4); // pointer fields are zero in the file
    std::memset(want + 20, 0, 4);
    EXPECT_EQ(0, std::memcmp(out, want, sizeof out));
}

TEST_F(SkipTest, SetResultsAndTheirReasons) {
    struct Case {
        const char* what;
        int type, a, b, d, code, target, lastv, result;
    };
    // The numbers are type, source tile, question, rejoin or goto destination, answer code, its
    // first and last target, and the expected result. The "branch" row sends code 1 from tile 2 to
    // tiles 4 to 5 and rejoins at 6, which is accepted. With a rejoin at 5, the largest last, the
    // result is 2.
    const Case cases[] = {
        {"question beyond the store", 1, 2, 11, 0, 1, 5, 0, 1},
        {"question 0", 3, 2, 0, 9, 1, 4, 5, 1},
        {"rejoin equal to the largest last", 3, 2, 1, 5, 1, 4, 5, 2},
        {"rejoin beyond the tiles", 3, 2, 1, 13, 1, 4, 5, 2},
        {"target not after the source", 1, 4, 1, 0, 1, 4, 0, 3},
        {"target beyond the tiles", 1, 4, 1, 0, 1, 13, 0, 3},
        {"exit outside a paged survey", 1, 4, 1, 0, 3, -1, 0, 3},
        {"branch last before first", 3, 2, 1, 9, 1, 5, 4, 3},
        {"goto back", 5, 4, 0, 3, 0, 0, 0, 4},
        {"goto beyond the tiles", 5, 4, 0, 13, 0, 0, 0, 4},
        {"goto out", 5, 4, 0, -1, 0, 0, 0, 0},
        {"skip", 1, 4, 1, 0, 2, 8, 0, 0},
        {"branch", 3, 2, 1, 6, 1, 4, 5, 0},
    };
    for (const Case& c : cases) {
        std::memset(first, 0, sizeof first);
        std::memset(last, 0, sizeof last);
        first[c.code] = int16_t(c.target);
        last[c.code] = int16_t(c.lastv);
        EXPECT_EQ(Skip_Set(&list, c.type, c.a, c.b, 0, c.d, "", first, last), c.result) << c.what;
        // An unusable definition is reported through the result alone; nothing goes on the error
        // stack.
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << c.what;
        // Rows share source tiles 2 and 4, so an accepted definition must be gone before the next
        // row.
        Skip_Clear(&list, c.a, 0);
    }
    EXPECT_STREQ(Skip_SetReason(1), "question not set.");
    EXPECT_STREQ(Skip_SetReason(2), "after branch not set.");
    EXPECT_STREQ(Skip_SetReason(3), "answer destination(s) unusable.");
    EXPECT_STREQ(Skip_SetReason(4), "goto destination not set");
    EXPECT_EQ(Skip_SetReason(0), nullptr);
}

// A bad argument returns 0, the same value as success, so the error stack is the only sign of it.
// The refusals are an unknown type, source tile 13 of 12, and a branch without its array of last
// targets. None of them may allocate the record array.
TEST_F(SkipTest, SetRefusesBadArgumentsWithErrors) {
    EXPECT_EQ(Skip_Set(&list, 2, 1, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Skip_Set(&list, 1, 13, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Skip_Set(&list, 3, 1, 1, 0, 5, "", first, nullptr), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD001);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(list.skipSlots, 0);
}

TEST_F(SkipTest, PagedExitEntryIsKeptAndLookedUp) {
    Paged(6);
    first[3] = -1;
    first[1] = 4;
    ASSERT_EQ(Skip_Set(&list, 1, 2, 1, 0, 0, "age", first, last), 0);
    SKIP_RCD* r = Skip_GetByNum(&list, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Skip_SourceKind(r), int(SKIP_FROM_PAGE));
    // Entries are stored in order of answer code, whatever order the targets were filled in, and
    // codes with a zero target get no entry.
    EXPECT_EQ(Entries(r), (std::vector<int>{1, 4, 3, -1}));
    EXPECT_EQ(Skip_LookupTarget(&list, 0, 2, 3), -1);
    EXPECT_EQ(Skip_LookupTarget(&list, 0, 2, 2), 0); // no entry: no skip
    EXPECT_EQ(Skip_MaxTarget(r), 4);
    EXPECT_STREQ(r->text, "age");
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER)); // the owner's change went out
}

TEST_F(SkipTest, RedefinitionReplacesInPlaceAndTheArrayGrowsByTwenty) {
    first[1] = 5;
    ASSERT_EQ(Skip_Set(&list, 1, 2, 1, 0, 0, "one", first, last), 0);
    // The target for code 1 is still 5 from the first definition, so the replacement record holds
    // both codes. Its empty text replaces "one" with a null pointer.
    first[2] = 7;
    ASSERT_EQ(Skip_Set(&list, 1, 2, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(list.skipSlots, 20);
    EXPECT_EQ(Skip_NumForTile(&list, 2), 1);
    SKIP_RCD* r = Skip_GetForTile(&list, 2);
    EXPECT_EQ(Entries(r), (std::vector<int>{1, 5, 2, 7}));
    EXPECT_TRUE(r->text == nullptr);

    list.count = 40;
    std::memset(first, 0, sizeof first);
    first[0] = 40;
    // Tile 2 holds record 1, so these 19 tiles fill the 20 slots exactly. Tile 22 is the 21st
    // record and forces the growth to 40.
    for (int a = 3; a <= 21; ++a)
        ASSERT_EQ(Skip_Set(&list, 1, a, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(list.skipSlots, 20);
    ASSERT_EQ(Skip_Set(&list, 1, 22, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(list.skipSlots, 40);
    EXPECT_EQ(Skip_NumForTile(&list, 22), 21);

    // Tile 3 took record 2 and tile 4 record 3, so tile 5 frees record 4, the number tile 30 then
    // gets.
    Skip_Clear(&list, 5, 0);
    EXPECT_EQ(Skip_GetForTile(&list, 5), nullptr);
    ASSERT_EQ(Skip_Set(&list, 1, 30, 1, 0, 0, "", first, last), 0);
    EXPECT_EQ(Skip_NumForTile(&list, 30), 4); // the freed slot is reused

    // Freeing the skips clears the skip marks in 0x1F80 and must leave the other list flags, here
    // 0x0006, alone.
    list.flags = 0x1F86;
    Skip_FreeAll(&list);
    EXPECT_EQ(list.skipSlots, 0);
    EXPECT_TRUE(list.skips == nullptr);
    EXPECT_EQ(list.flags, 0x0006);
    EXPECT_FALSE(Skip_HasAny(&list));
}

TEST_F(SkipTest, EntryReadersCheckTheRecord) {
    first[1] = 4;
    last[1] = 6;
    ASSERT_EQ(Skip_Set(&list, 3, 2, 1, 0, 8, "", first, last), 0);
    SKIP_RCD* r = Skip_GetForTile(&list, 2);
    // The cursor starts at -1 and each read moves it to the next entry; the call after the last
    // entry returns false.
    int cur = -1, code = 0, f = 0, l = 0;
    ASSERT_TRUE(Skip_NextTriple(r, &cur, &code, &f, &l));
    EXPECT_EQ((std::vector<int>{code, f, l}), (std::vector<int>{1, 4, 6}));
    EXPECT_FALSE(Skip_NextTriple(r, &cur, &code, &f, &l));
    EXPECT_EQ(Skip_BranchForCode(r, 1, &l), 4);
    EXPECT_EQ(l, 6);
    EXPECT_EQ(Skip_BranchAroundTile(&list, 5), r);
    EXPECT_EQ(Skip_BranchAroundTile(&list, 9), nullptr);

    // The readers for two-number entries must refuse a branch, since stepping by two through
    // triples would mix up codes and targets.
    cur = 0;
    EXPECT_FALSE(Skip_NextPair(r, &cur, &code, &f));
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Skip_TargetForCode(r, 1), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
    // A record no longer in use gives a different error from one of the wrong type.
    r->flags &= ~SKIP_IN_USE;
    EXPECT_EQ(Skip_BranchForCode(r, 1, &l), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    mu.ErrStat_Clear(3);
}

TEST_F(SkipTest, RenumberingAfterTileDeletionAndInsertion) {
    first[1] = 5;
    first[2] = 7;
    ASSERT_EQ(Skip_Set(&list, 1, 2, 1, 0, 0, "", first, last), 0);
    std::memset(first, 0, sizeof first);
    first[1] = 9;
    last[1] = 10;
    ASSERT_EQ(Skip_Set(&list, 3, 8, 1, 0, 11, "", first, last), 0);

    // Deleting tile 5 drops the entry for code 1 and lowers 7 to 6. The branch lies wholly behind
    // the deletion, so its source goes from 8 to 7, its range from 9-10 to 8-9 and its rejoin from
    // 11 to 10.
    Skip_RenumberDeleted(&list, 5, 0); // the skip's first target
    SKIP_RCD* s = Skip_GetForTile(&list, 2);
    EXPECT_EQ(Entries(s), (std::vector<int>{2, 6}));
    EXPECT_TRUE(list.flags & SKIP_LF_DEST);
    SKIP_RCD* b = Skip_GetForTile(&list, 7);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Entries(b), (std::vector<int>{1, 8, 9}));
    EXPECT_EQ(b->target, 10);

    list.flags = 0;
    // A tile inserted at a destination's own number pushes that destination up, so the branch
    // still rejoins at the same tile. The record is changed in place, which lets the earlier
    // pointer see it.
    Skip_RenumberInserted(&list, 10, 0); // exactly at the rejoin
    EXPECT_EQ(b->target, 11);
    EXPECT_TRUE(list.flags & SKIP_LF_CHANGED);

    list.flags = 0;
    // Losing the source releases the whole record, while losing a target above only removed an
    // entry.
    Skip_RenumberDeleted(&list, 2, 0); // the skip's source
    EXPECT_EQ(Skip_GetForTile(&list, 2), nullptr);
    EXPECT_FALSE(Skip_InUse(s));
    EXPECT_TRUE(list.flags & SKIP_LF_QUESTION);

    Skip_RenumberDeleted(&list, 0, 3); // a page form outside a paged survey
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    mu.ErrStat_Clear(3);
}

TEST_F(SkipTest, PageMoveRenumbersBothWays) {
    struct Case {
        int a, b;
        std::vector<int> want; // pages 1 to 6 after the move
    };
    // The first number is the page moved, the second the page it is put before. Moving 5 before 2
    // makes 5 page 2 and shifts 2, 3 and 4 up by one. Moving 2 before 5 makes it page 4, not 5,
    // because pages 3 and 4 close the gap it leaves.
    const Case cases[] = {
        {5, 2, {1, 3, 4, 5, 2, 6}},
        {2, 5, {1, 4, 2, 3, 5, 6}},
    };
    Paged(7);
    for (const Case& c : cases) {
        // Starts each case with an empty array, so the new skip is record 1 again.
        Skip_FreeAll(&list);
        // A skip from page 1 with an entry for each of pages 2 to 6.
        for (int p = 2; p <= 6; ++p)
            first[p] = int16_t(p);
        ASSERT_EQ(Skip_Set(&list, 1, 1, 1, 0, 0, "", first, last), 0);
        Skip_RenumberPageMove(&list, c.a, c.b);
        SKIP_RCD* r = Skip_GetByNum(&list, 1);
        std::vector<int> got{r->source};
        for (int i = 0; i < r->count; ++i)
            got.push_back(r->entries[2 * i + 1]);
        std::vector<int> want{1};
        for (int p = 2; p <= 6; ++p)
            want.push_back(c.want[size_t(p - 1)]);
        EXPECT_EQ(got, want) << c.a << " before " << c.b;
        EXPECT_TRUE(list.flags & SKIP_LF_CHANGED);
    }
}

TEST_F(SkipTest, RejoinRepairGoesPastTheLargestLast) {
    first[1] = 4;
    last[1] = 6;
    first[2] = 3;
    last[2] = 5;
    ASSERT_EQ(Skip_Set(&list, 3, 2, 1, 0, 8, "", first, last), 0);
    SKIP_RCD* r = Skip_GetForTile(&list, 2);
    // Written straight into the record because Skip_Set would refuse it. The largest last is 6,
    // held by the first entry and not the final one, so the repair must look at both and set 7. A
    // second call finds nothing to change and returns false.
    r->target = 6;
    EXPECT_TRUE(Skip_FixRejoin(r));
    EXPECT_EQ(r->target, 7);
    EXPECT_FALSE(Skip_FixRejoin(r));
}

} // namespace
