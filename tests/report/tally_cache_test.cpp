// The tally cache: requests, cached problems, eviction with pinned entries,
// stamps, the broadcasts, undo and the save's clearing.
#include <cstring>

#include "platform/ui/testing/script.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "report/rescale.h"
#include "tally_fixture.h"

namespace {

class TallyCacheTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        std::vector<TallyForm> forms(4);
        forms[0].rating = 2, forms[1].rating = 5, forms[2].rating = 2;
        forms[0].wbox = 1;
        LoadForms(forms);
    }
    // An entry placed straight into the cache, as computed.
    TALLY_ENTRY* Put(ITEM_REF row, ITEM_REF col = 0, TALLY_SEL selB = 0) {
        auto* e = projutil::AllocBlk<TALLY_ENTRY>(&mu, sizeof(TALLY_ENTRY));
        Tally_InitEntry(e);
        e->key = Key(row, col);
        if (selB) e->key.selB = selB;
        e->flags = TALLY_COMPUTED;
        int found = 0, at = 0;
        Tally_FindKey(Cache(), &e->key, &found, &at);
        EXPECT_EQ(found, 0);
        Tally_StampEntry(Cache(), e);
        EXPECT_GT(Tally_InsertEntry(Cache(), e, at), 0);
        return e;
    }
    int Count() {
        Tally_SortCache(Cache());
        return Cache()->count;
    }
    bool Has(ITEM_REF row, ITEM_REF col = 0) {
        Tally_SortCache(Cache());
        const TALLY_KEY k = Key(row, col);
        int found = 0;
        Tally_FindKey(Cache(), &k, &found, nullptr);
        return found != 0;
    }
};

TEST_F(TallyCacheTest, EqualKeysComputeOnceAndProblemsAreKept) {
    TALLY_KEY k = Key(1);
    TALLY_ENTRY* a = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &a), 0);
    EXPECT_EQ(Tally_GetCount(a, 2, 0, 0), 2);
    *Tally_CountCellU16(a, 2, 0, 0) = 77; // a second computation would undo this
    Tally_ReleaseEntry(Cache(), a);
    TALLY_ENTRY* b = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &b), 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(Tally_GetCount(b, 2, 0, 0), 77);
    Tally_ReleaseEntry(Cache(), b);
    EXPECT_EQ(Cache()->count, 1);

    // A crosstab by a written question nobody answered: 42, kept with the
    // entry and given again at once.
    k = Key(1, 3);
    EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &b), TP_EMPTY);
    EXPECT_EQ(b, nullptr);
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &b), TP_EMPTY);
    EXPECT_EQ(Count(), 2);

    // A key naming a missing rescale: 0xD005 and nothing made.
    k = Key(1);
    k.rowRescale = 9;
    EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &b), 0);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
    EXPECT_EQ(Count(), 2);
    // No row item: 37, nothing made.
    k = Key(0);
    EXPECT_EQ(Tally_GetEntry(Cache(), &k, 0, &b), TP_NO_QUESTION);
    EXPECT_EQ(Count(), 2);
}

TEST_F(TallyCacheTest, TheFullCacheDropsItsOldestTenthButNoPinnedEntry) {
    TALLY_KEY k = Key(1);
    TALLY_ENTRY* pinned = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &pinned), 0); // the oldest stamp
    for (int i = 1; Cache()->count < kTallyMaxEntries; ++i)
        Put(2, 0, TALLY_SEL(i) * 8 + 3);
    k = Key(4);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    Tally_ReleaseEntry(Cache(), e);
    // 1,500 of the oldest go; the pinned entry is passed over and stays whole.
    EXPECT_EQ(Count(), kTallyMaxEntries - 1500 + 1);
    EXPECT_TRUE(Has(1));
    EXPECT_EQ(pinned->key.row, 1);
    EXPECT_EQ(Tally_GetCount(pinned, 2, 0, 0), 2);
    // Cleared while pinned: the holder keeps it until it lets go.
    Tally_ClearCache(Cache());
    EXPECT_EQ(Cache()->count, 0);
    EXPECT_EQ(Tally_GetCount(pinned, 5, 0, 0), 1);
    Tally_ReleaseEntry(Cache(), pinned);
}

TEST_F(TallyCacheTest, StampsRenormaliseKeepingTheNewestInOrder) {
    TALLY_ENTRY* old = Put(1);
    TALLY_ENTRY* mid = Put(2);
    TALLY_ENTRY* late = Put(3);
    old->stamp = 100;
    mid->stamp = 50536;
    late->stamp = 65534;
    Cache()->nextStamp = 0xFFFE;
    TALLY_ENTRY* now = Put(4);
    EXPECT_EQ(old->stamp, 1);
    EXPECT_EQ(mid->stamp, 2);
    EXPECT_EQ(late->stamp, 15000);
    EXPECT_EQ(now->stamp, 15001);
    EXPECT_EQ(Cache()->nextStamp, 15002);
}

TEST_F(TallyCacheTest, BroadcastsDropAndRenumberEntries) {
    AddQst(rating); // question 7
    Put(5);
    Put(1, 5);
    Put(7);
    Put(1, ITEM_REF_QGROUP | 2);
    Put(2);
    // Deleting question 5 drops what counts it and renumbers 7 to 6.
    Proj_RenumberItems(KIND_QST, 5, 0);
    EXPECT_EQ(Count(), 3);
    EXPECT_FALSE(Has(5));
    EXPECT_FALSE(Has(1, 5));
    EXPECT_TRUE(Has(6));
    // Deleting group 2, a column item, drops that entry.
    Proj_RenumberItems(KIND_QGROUP, 2, 0);
    EXPECT_FALSE(Has(1, ITEM_REF_QGROUP | 2));
    // A scale change leaves the cache; a question change drops its entries;
    // a re-layout empties it.
    Proj_NotifyItemChanged(KIND_SCALE, 1);
    EXPECT_EQ(Count(), 2);
    Proj_NotifyItemChanged(KIND_QST, 6);
    EXPECT_EQ(Count(), 1);
    Proj_NotifyItemChanged(KIND_RELAYOUT, 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(TallyCacheTest, UndoRestoresComputedEntries) {
    Undo_Init(Undo_GetStack(), 1);
    TALLY_KEY k = Key(1);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    Tally_ReleaseEntry(Cache(), e);
    ASSERT_EQ(Undo_Push(Undo_GetStack(), "Edit"), 0);
    Proj_NotifyItemChanged(KIND_QST, 1);
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    ASSERT_EQ(Count(), 1);
    TALLY_ENTRY* back = Cache()->entries[0].entry;
    EXPECT_TRUE(back->flags & TALLY_COMPUTED);
    EXPECT_EQ(Tally_GetCount(back, 2, 0, 0), 2);
    Undo_Clear(Undo_GetStack());
    std::memset(static_cast<void*>(Undo_GetStack()), 0, sizeof(UNDO_STACK)); // as at start
}

TEST_F(TallyCacheTest, SavingEmptiesTheCacheAndLeavesTheProjectSaved) {
    TALLY_KEY k = Key(1);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    Tally_ReleaseEntry(Cache(), e);
    EXPECT_FALSE(Proj_IsChanged(0)); // tabulating changes nothing of the project
    ASSERT_FALSE(SavedBytes(Path("saved.zq5")).empty());
    EXPECT_EQ(Cache()->count, 0);
    EXPECT_FALSE(Proj_IsChanged(0));
}

TEST_F(TallyCacheTest, KeyMakersAndSelectionWords) {
    TALLY_SEL w = 0;
    Tally_SelFromNumber(&w, 5, 0);
    EXPECT_EQ(w, 41u);
    Tally_SelFromNumber(&w, 0, 0);
    EXPECT_EQ(w, 1u);
    Tally_SelFromNumber(&w, -2, 0);
    EXPECT_EQ(w, 11u); // kind 3 of 1
    Tally_SelFromNumber(&w, -1, 0);
    EXPECT_EQ(w, 0u); // no document has active report-on
    Tally_SelRptOnStep(&w, 3, 2);
    EXPECT_EQ(w, (3u << 15) | 16u | 2u);

    TALLY_KEY k;
    EXPECT_EQ(Tally_MakeXtabKey(&k, 0, 0, nullptr, 2, 0, nullptr, 0, 0), TP_XTAB_MISSING);
    EXPECT_EQ(Tally_MakeXtabKey(&k, ITEM_REF_QGROUP | 1, 0, nullptr, ITEM_REF_QGROUP | 2, 0,
                                nullptr, 0, 0),
              TP_SCALE_MISFIT);
    EXPECT_EQ(Tally_MakeXtabKey(&k, 1, 0, nullptr, 6, 0, nullptr, 3, 0), 0);
    EXPECT_EQ(k.selA, k.selB);
    TALLY_KEY item;
    Tally_MakeItemKey(&item, 2, 0, nullptr, &k, 4, 0);
    EXPECT_EQ(item.col, 1);
    EXPECT_EQ(item.layer, 6);
    EXPECT_EQ(item.selA, k.selA);
    EXPECT_EQ(item.selB, 33u);
    // A kind-3 selection passes every form.
    k = Key(1, 0, -5);
    TALLY_ENTRY* e = nullptr;
    ASSERT_EQ(Tally_GetEntry(Cache(), &k, 0, &e), 0);
    EXPECT_FLOAT_EQ(Tally_StatCell(e, 0, 0)->totalBase, 4);
    Tally_ReleaseEntry(Cache(), e);
}

} // namespace
