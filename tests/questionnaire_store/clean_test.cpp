// Cleaning-settings slots of a question and the password settings by slot.
#include <gtest/gtest.h>

#include <cstring>

#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "util/morvell_util.h"

namespace {

// Runs each test on two empty questions, q and o, over a started utility instance whose error
// stack the setters report to. Teardown frees the blocks while that instance still runs, then
// expects no error left, so a test that provokes an error has to clear it.
class CleanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        Qst_Init(&q);
        Qst_Init(&o);
    }
    void TearDown() override {
        Qst_FreeMembers(&q);
        Qst_FreeMembers(&o);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        mu.ExitInstance();
    }
    uint32_t Count(const QST_RCD& r) const { return r.clean ? r.clean->count : 0; }
    // One word stands before the entries, so slot s is word 1 + s. The slot is not checked against
    // the count here, and the question must have a block.
    uint32_t Entry(const QST_RCD& r, int s) const {
        return reinterpret_cast<const uint32_t*>(r.clean)[1 + s];
    }
    MORVELL_UTIL mu;
    QST_RCD q, o;
};

TEST_F(CleanTest, SettersGrowTheBlockAndKeepOtherBits) {
    Qst_SetValueMapNum(&q, 0, 4);
    EXPECT_EQ(Count(q), 3u); // at least 3 slots
    // The value map number starts at bit 2, so 4 is stored as 16.
    EXPECT_EQ(Entry(q, 0), 4u << 2);
    Qst_SetCorrMode(&q, 50, 0); // a 0 beyond the count changes nothing
    EXPECT_EQ(Count(q), 3u);
    Qst_SetInFilterMode(&q, 10, 2);
    EXPECT_EQ(Count(q), 11u);
    Qst_SetCorrMode(&q, 10, 1);
    Qst_SetCorrModeAlt(&q, 10, 2);
    // One entry packs four settings: the in-filter mode from bit 0, the map number from bit 2, the
    // corr mode from bit 6 and the alternative one from bit 8. Here that is 2 + 64 + 512 = 578.
    EXPECT_EQ(Entry(q, 10), 2u | 1u << 6 | 2u << 8);
    EXPECT_EQ(Qst_GetInFilterMode(&q, 10), 2);
    EXPECT_EQ(Qst_GetCorrMode(&q, 10), 1);
    EXPECT_EQ(Qst_GetCorrModeAlt(&q, 10), 2);
    EXPECT_EQ(Qst_GetValueMapNum(&q, 0), 4);
    EXPECT_EQ(Qst_GetValueMapNum(&q, 11), 0); // beyond the count
    EXPECT_EQ(Qst_GetValueMapNum(&q, -1), 0);
    EXPECT_EQ(Qst_GetValueMapNum(nullptr, 0), 0);

    struct Bad {
        int slot, value;
    } bad[] = {{128, 1}, {-1, 1}, {0, 3}};
    // Slot 128 is past the end, slot -1 before the start, and mode 3 too large where 2 is still
    // accepted.
    for (const Bad& b : bad) {
        Qst_SetCorrMode(&q, b.slot, b.value);
        EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005) << b.slot;
        EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0377);
        mu.ErrStat_Clear(3);
    }
    // The map number has the four bits 2 to 5, which hold 15 at most.
    Qst_SetValueMapNum(&q, 0, 16);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
    Qst_SetInFilterMode(nullptr, 0, 1);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD003);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0375);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Qst_GetValueMapNum(&q, 0), 4);
}

TEST_F(CleanTest, ClearingFreesTheBlockWhenNothingIsLeft) {
    Qst_SetCorrMode(&q, 2, 2);
    Qst_SetValueMapNum(&q, 5, 3);
    Qst_ClearCleanSlot(&q, 2);
    // Slot 5 still holds a map number, so the block has to stay.
    ASSERT_TRUE(q.clean != nullptr);
    Qst_ClearCleanSlot(&q, 5);
    EXPECT_TRUE(q.clean == nullptr);
    // Entries that carry only bits 10 and above hold no setting.
    Qst_SetInFilterMode(&q, 1, 1);
    // Word 1 is slot 0, not the slot cleared next: its high bits alone must not keep the block
    // alive.
    reinterpret_cast<uint32_t*>(q.clean)[1 + 0] = 0xFFFFFC00u;
    Qst_ClearCleanSlot(&q, 1);
    EXPECT_TRUE(q.clean == nullptr);
    Qst_ClearCleanSlot(&q, 3); // nothing to clear
    // The slot is checked even though the question has no block by now.
    Qst_ClearCleanSlot(&q, 200);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0374);
    mu.ErrStat_Clear(3);
}

TEST_F(CleanTest, ComparingIgnoresBits11To15OfSlot0) {
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 1); // neither has a block
    Qst_SetCorrMode(&q, 1, 1);
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 0);
    Qst_SetCorrMode(&o, 1, 1);
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 1);
    reinterpret_cast<uint32_t*>(q.clean)[1] |= 0x0000F800u;
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 1);
    EXPECT_EQ(Entry(q, 0), 0u); // the compared blocks are changed
    // Bit 16 lies just above the ignored range, so it counts as a difference.
    reinterpret_cast<uint32_t*>(q.clean)[1] |= 0x00010000u;
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 0);
    Qst_SetCorrMode(&o, 5, 1); // another count
    EXPECT_EQ(Qst_CleanSlotsEqual(&q, &o), 0);
}

TEST_F(CleanTest, PasswordSettingsBySlot) {
    QST_STORE* s = nullptr;
    ASSERT_NE(Qst_NewStore(&s), 0);
    s->pwd->flags = PWD_ACTIVE;
    s->pwd->question = 4;
    // A set bit makes the lookup by slot skip the password: bit 3 hides it in slot 3 but not in
    // slot 2.
    s->pwd->ignore[0] = 1u << 3; // slot 3
    EXPECT_EQ(Qst_GetPwdQstForSlot(s, 4, 3), nullptr);
    EXPECT_EQ(Qst_GetPwdQstForSlot(s, 4, 2), s->pwd);
    EXPECT_EQ(Qst_GetPwdQstFor(s, 4), s->pwd);
    EXPECT_EQ(Qst_GetPwdQstFor(s, 5), nullptr);
    EXPECT_EQ(Qst_GetPwdQstForSlot(s, 4, 128), nullptr);
    s->pwd->flags = 0;
    EXPECT_EQ(Qst_GetPwdQstFor(s, 4), nullptr);
    EXPECT_EQ(Qst_GetPwdQstFor(nullptr, 4), nullptr);
    Qst_FreeStore(&s);
}

} // namespace

#include "platform/ui/dialog.h"
#include "platform/ui/resources.h"
#include "questionnaire/scale.h"

namespace {

// The answer-count controls on a dialog of the same shape as the question
// dialog's.
class AnsCountTest : public CleanTest {
protected:
    void SetUp() override {
        CleanTest::SetUp();
        // The resource text is added once for the whole run, while the dialog is created anew for
        // every test.
        static bool loaded = false;
        if (!loaded) {
            std::string err;
            ASSERT_TRUE(pui::AddResourceText(R"(dialog 9400 "Answers" 200 80 {
                row { label 9401 "Minimum:" combo 9402 }
                row { label 9403 "Maximum:" combo 9404 }
                check 9405 "Must answer"
            })",
                                             "anscount", &err))
                << err;
            loaded = true;
        }
        std::memset(&boxes, 0, sizeof boxes);
        std::memset(&multi, 0, sizeof multi);
        multi.flags = 6;
        multi.boxCount = 5;
        boxes.flags = kBoxMulti;
        multi.boxes = &boxes;
        single = multi;
        // The copy above also took the pointer to boxes; without it the scale counts as
        // single-answer.
        single.boxes = nullptr;
        ASSERT_TRUE(dlg.Create());
    }
    void Show(const SCALE_RCD* sc, int enabled, int curMin, int curMax) {
        Qst_ShowAnsCountCtrls(&dlg, sc, 0, enabled, curMin, curMax, 9402, 9404, 9405, 9401, 9403);
    }
    std::vector<std::string> Texts(int id) {
        std::vector<std::string> v;
        for (int i = 0; i < dlg.Item(id).GetCount(); ++i)
            v.push_back(dlg.Item(id).GetItemText(i));
        return v;
    }
    SC_BOXES boxes;
    SCALE_RCD multi, single;
    pui::Dialog dlg{9400};
};

TEST_F(AnsCountTest, MultiAnswerCombosAndSingleAnswerCheck) {
    Show(&multi, 1, 2, 0);
    // With five boxes the lists offer counts up to 4, since five is the same as All.
    EXPECT_EQ(Texts(9402), (std::vector<std::string>{"None", "1", "2", "3", "4"}));
    EXPECT_EQ(Texts(9404), (std::vector<std::string>{"2", "3", "4", "All"}));
    // None stands at index 0, so a minimum of 2 is index 2; the maximum list starts at 2, so index
    // 1 chosen below reads back as 3.
    EXPECT_EQ(dlg.Item(9402).GetCurSel(), 2);
    EXPECT_EQ(dlg.Item(9404).GetCurSel(), 3); // no maximum: All
    EXPECT_EQ(dlg.GetItemText(9401), "Boxes Checked -- Minimum:");
    int mn = -1, mx = -1;
    dlg.Item(9404).SetCurSel(1);
    Qst_GetAnsCountCtrls(&dlg, &multi, 0, &mn, &mx, 9402, 9404, 9405);
    EXPECT_EQ(mn, 2);
    EXPECT_EQ(mx, 3);

    // One box: None and All only.
    multi.boxCount = 1;
    Show(&multi, 1, 0, 0);
    EXPECT_EQ(Texts(9402), std::vector<std::string>{"None"});
    EXPECT_EQ(Texts(9404), std::vector<std::string>{"All"});

    // A single-answer scale: the must-answer check box instead.
    Show(&single, 1, 1, 0);
    EXPECT_EQ(dlg.Item(9405).GetCheck(), 1);
    Qst_GetAnsCountCtrls(&dlg, &single, 0, &mn, &mx, 9402, 9404, 9405);
    // The check box stands for a minimum of 1; a maximum of 0 means none is set.
    EXPECT_EQ(mn, 1);
    EXPECT_EQ(mx, 0);
    Show(&single, 0, 1, 0); // disabled: unchecked
    EXPECT_EQ(dlg.Item(9405).GetCheck(), 0);
    EXPECT_FALSE(dlg.Item(9405).IsEnabled());
}

} // namespace
