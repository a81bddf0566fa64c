/*
 * Checks what follows when an item of the project changes: the managers are told in turn, change
 * bits are set, the undo stack is marked, reports are suspended and the timed save reminder is
 * armed. Most tests put fakes in the managers' place and read back the log of calls; a chosen slot
 * can claim an item, report a change or fail. An error stays pending until ErrStat_Clear and holds
 * back later broadcasts, so it has to be cleared before another broadcast can be expected.
 */
#include "project_fixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "project/docformat.h"
#include "report/rpt_suspend.h"

namespace {

using Names = std::vector<std::string>;

// Shared by the renumber and changed broadcasts. The in-use query walks a shorter list in another
// order, so it is spelled out where it is tested.
const Names kBroadcastOrder = {"qstore",   "impsetups", "expmaps", "figures", "doclist", "banners",
                               "rescales", "qgroups",   "ansdb",   "tally",   "formsels"};

class ChangeTest : public ProjectTest {
protected:
    // The log is emptied last, so whatever the reset made the fakes record cannot show up in a
    // test's expected calls.
    void SetUp() override {
        ProjectTest::SetUp();
        UseFakes();
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        Fakes().calls.clear();
    }
};

TEST_F(ChangeTest, BroadcastsVisitTheManagersInTheirFixedOrder) {
    EXPECT_EQ(Proj_RenumberItems(KIND_QST, 0, 3), 0);
    EXPECT_EQ(Fakes().only("renumber"), kBroadcastOrder);
    EXPECT_EQ(Proj_NotifyItemChanged(KIND_SCALE, 2), 0);
    EXPECT_EQ(Fakes().only("changed"), kBroadcastOrder);
    EXPECT_EQ(Proj_IsItemInUse(KIND_QST, 1), 0);
    EXPECT_EQ(Fakes().only("inuse"), (Names{"qstore", "doclist", "formsels", "figures", "banners",
                                            "rescales", "qgroups"}));
}

TEST_F(ChangeTest, InUseGivesTheFirstAnswer) {
    // The fake in this slot answers 7. Figures is fourth in the query order, so banners, rescales
    // and qgroups are not asked any more.
    Fakes().inUseSlot = PS_FIGURES;
    EXPECT_EQ(Proj_IsItemInUse(KIND_BANNER, 4), 7);
    EXPECT_EQ(Fakes().only("inuse"), (Names{"qstore", "doclist", "formsels", "figures"}));
}

TEST_F(ChangeTest, RenumberOfNothingIsRefusedButStillMarksTheChange) {
    EXPECT_EQ(Proj_RenumberItems(KIND_QST, 0, 0), 0xD005);
    EXPECT_EQ(topSrc(), 0x4900);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
    // 0xB is 0xF without the bit 4, so this shows that no other low change bit was set along with
    // the expected one.
    EXPECT_FALSE(Proj_IsChanged(0xB));
    EXPECT_TRUE(Fakes().only("renumber").empty());
    // A pending error would itself keep the managers from being called, and the next refusal would
    // then prove nothing.
    util()->ErrStat_Clear(3);
    EXPECT_EQ(Proj_RenumberItems(KIND_QST, -1, 2), 0xD005);
    util()->ErrStat_Clear(3);
    EXPECT_EQ(Proj_RenumberItems(0, 1, 0), 0); // kind 0: quietly nothing
    EXPECT_TRUE(Fakes().only("renumber").empty());
}

TEST_F(ChangeTest, ChangeValuesOfNotices) {
    // One notice: value is the one change bit it may set, and reaches tells whether the managers
    // hear of it.
    struct CASE {
        uint32_t kind;
        int n;
        uint16_t value;
        bool reaches;
    };
    // The count matters as well as the kind: KIND_QST with 0 sets only the OTHER bit and reaches
    // nobody, while with 3 it counts as content and is broadcast. KIND_RELAYOUT is broadcast even
    // with 0.
    const CASE cases[] = {
        {KIND_QST, 0, PROJ_CHG_OTHER, false},     {KIND_QST, 3, PROJ_CHG_CONTENT, true},
        {KIND_GRID, 1, PROJ_CHG_CONTENT, true},   {KIND_SCALE, 1, PROJ_CHG_OTHER, true},
        {KIND_HISTORY, 0, PROJ_CHG_OTHER, false}, {KIND_ACCESS, 0, PROJ_CHG_OTHER, false},
        {KIND_TALLY, 5, PROJ_CHG_OTHER, false},   {KIND_RELAYOUT, 0, PROJ_CHG_STRUCT, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        // Bits and calls pile up across notices, so both are wiped before each row.
        Proj_ClearChanged();
        Fakes().calls.clear();
        EXPECT_EQ(Proj_NotifyItemChanged(c.kind, c.n), 0);
        EXPECT_TRUE(Proj_IsChanged(c.value));
        EXPECT_FALSE(Proj_IsChanged(uint16_t(0xF & ~c.value)));
        EXPECT_EQ(Fakes().only("changed"), c.reaches ? kBroadcastOrder : Names{});
    }
}

TEST_F(ChangeTest, NoticesMarkTheUndoStack) {
    UNDO_STACK* s = Undo_GetStack();
    // This kind reaches no manager, yet the stack is marked with it directly.
    Proj_NotifyItemChanged(KIND_HISTORY, 0);
    EXPECT_EQ(s->changed, KIND_HISTORY);
    s->changed = 0;
    Fakes().changedSlot = PS_BANNERS; // only a manager that changed is marked
    // A count of 0 is accepted here because the position is 2; only 0 with 0 was refused above.
    Proj_RenumberItems(KIND_QST, 2, 0);
    EXPECT_EQ(s->changed, KIND_BANNER);
    s->changed = 0;
    Fakes().changedSlot = PS_ANS_DB; // the answer database has no undo kind
    Proj_RenumberItems(KIND_QST, 2, 0);
    EXPECT_EQ(s->changed, 0u);
}

TEST_F(ChangeTest, FirstFailingManagerStopsTheBroadcast) {
    Fakes().failRenumberSlot = PS_FIGURES;
    EXPECT_EQ(Proj_RenumberItems(KIND_QST, 0, 1), 0xD005);
    // The failing manager is itself in the log, since it was called; the seven after it are not.
    EXPECT_EQ(Fakes().only("renumber"), (Names{"qstore", "impsetups", "expmaps", "figures"}));
    EXPECT_EQ(topSrc(), 0x4900);
    // The manager's own error lies one below the top, under the one the broadcast added, so the
    // cause can still be traced.
    EXPECT_EQ(util()->ErrStat_GetSrc(-1), 0x7702);
    // While the error is pending the change bit is still set, nothing else runs.
    Proj_ClearChanged();
    Fakes().calls.clear();
    Proj_RenumberItems(KIND_QST, 0, 1);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
    EXPECT_TRUE(Fakes().calls.empty());
    EXPECT_EQ(Proj_IsItemInUse(KIND_QST, 1), 0);
    util()->ErrStat_Clear(3);
}

TEST_F(ChangeTest, OlderRevisionValueCountsAsUnsaved) {
    Proj_SetChanged(PROJ_CHG_OLD_REV);
    // No bit can match a mask of 0, so this is more than a plain bit test: the value counts even
    // when no particular change is asked for.
    EXPECT_TRUE(Proj_IsChanged(0));
    EXPECT_TRUE(Proj_IsChanged(0xB));
    EXPECT_FALSE(Proj_IsChanged(PROJ_CHG_STRUCT));
}

TEST_F(OpenProjectTest, FirstStructuralChangeSuspendsTheReportsOnce) {
    // A fatal failure inside the helper only leaves the helper, so the macro is needed to end the
    // test too. Document 1 is the questionnaire, 2 and 3 are the reports.
    ASSERT_NO_FATAL_FAILURE(addQstnrAndTwoReports());
    DOC_LIST* l = docs();
    // Adding documents may already have marked the project; the structural change below must be
    // the first one since a save.
    Proj_ClearChanged();
    auto suspended = [&] {
        std::vector<int> out;
        for (int n = 1; n <= 3; ++n)
            if (Proj_GetDoc(l, n)->viewFlags & DOC_VIEW_RPT_SUSPENDED) out.push_back(n);
        return out;
    };
    // Every structural change drops the answers' shared text buffer (it comes
    // back blank); a change of content keeps it and leaves the reports be.
    std::strcpy(Ans_TextBuf(), "kept");
    Proj_SetChanged(PROJ_CHG_CONTENT);
    EXPECT_STREQ(Ans_TextBuf(), "kept");
    EXPECT_EQ(suspended(), std::vector<int>{});
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_STREQ(Ans_TextBuf(), "");
    EXPECT_EQ(suspended(), (std::vector<int>{2, 3}));
    // Later structural changes before a save suspend nothing again.
    Proj_GetDoc(l, 3)->viewFlags &= uint16_t(~DOC_VIEW_RPT_SUSPENDED);
    std::strcpy(Ans_TextBuf(), "kept");
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_STREQ(Ans_TextBuf(), "");
    // Document 3 had its flag taken off by hand. Had the suspending run again, the list would be 2
    // and 3.
    EXPECT_EQ(suspended(), std::vector<int>{2});
    DocFmt_SetHooks(nullptr);
}

TEST_F(ChangeTest, TimedSaveReminderUsesTheInjectedClock) {
    TIMED_SAVE* ts = Proj_GetTimedSave();
    setAutosave(10);
    nowMs = 5'000'000;                 // 5000 s
    EXPECT_FALSE(TimedSave_IsDue(ts)); // unchanged project: stays disarmed
    EXPECT_EQ(ts->word, kTimedSaveDisarmed);
    Proj_SetChanged(PROJ_CHG_CONTENT); // the first change arms it
    // 5000 s now plus 10 minutes of 60 s gives 5600.
    EXPECT_EQ(TimedSave_DueSeconds(ts), 5600.0f);
    // The clock is compared in whole seconds and must be past the due time: 5600.999 s still
    // counts as 5600, and 5601 is the first second that is due.
    nowMs = 5'600'999;
    EXPECT_FALSE(TimedSave_IsDue(ts));
    nowMs = 5'601'000;
    EXPECT_TRUE(TimedSave_IsDue(ts));
    TimedSave_Arm(ts, 1); // "Wait"
    // Waiting adds 200 s to the present 5601, not the full 600 s interval.
    EXPECT_EQ(TimedSave_DueSeconds(ts), 5801.0f);
    EXPECT_FALSE(TimedSave_IsDue(ts));
    // Answer entry holds the reminder back; a save clears it.
    int entry = 0;
    *App_GetAnsEntryPtr() = &entry;
    // 9000 s is far past 5801, so only the open answer entry can be keeping the reminder quiet.
    nowMs = 9'000'000;
    EXPECT_FALSE(TimedSave_IsDue(ts));
    *App_GetAnsEntryPtr() = nullptr;
    Proj_ClearChanged();
    EXPECT_EQ(ts->word, kTimedSaveDisarmed);
    // With an interval of 0 even a first change must leave the reminder disarmed.
    setAutosave(0);
    Proj_SetChanged(PROJ_CHG_CONTENT);
    EXPECT_EQ(ts->word, kTimedSaveDisarmed);
}

TEST(TimedSaveClock, ProductionClockCountsRealTime) {
    // Without an injected clock the reminder runs on the monotonic clock from
    // this process's start: due a whole number of seconds ahead.
    Proj_SetHooks(nullptr);
    TIMED_SAVE ts{kTimedSaveDisarmed};
    // An unchanged project is not due either, so the check below would mean little without this.
    Proj_SetChanged(PROJ_CHG_CONTENT);
    APP_OPTIONS* o = App_GetOptions();
    // No fixture resets the options here, so the flags are saved, given an interval of 1 minute,
    // and put back at the end.
    const uint32_t flags = o->flags;
    o->flags = (flags & ~uint32_t(APP_OPT_AUTOSAVE_MASK)) | (1u << APP_OPT_AUTOSAVE_SHIFT);
    TimedSave_Arm(&ts, 0);
    float due = TimedSave_DueSeconds(&ts);
    EXPECT_GE(due, 60.0f);
    // The due time is the process's age plus 60 s; the upper bound leaves room for a test run of
    // up to an hour.
    EXPECT_LT(due, 60.0f + 3600.0f);
    EXPECT_FALSE(TimedSave_IsDue(&ts));
    o->flags = flags;
    Proj_ClearChanged();
}

} // namespace
