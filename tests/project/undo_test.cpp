/*
 * Drives the undo stack over fake managers that count their copies and the instances still alive.
 * Undo_Push stores copies of the project's managers in a level, and an item notice then marks the
 * project as changed. Undo_Undo and Undo_Redo exchange whole managers between the levels and the
 * project, so the serial of the live question store shows which state is in place. The live count
 * and the heap block count show whether each manager is freed exactly once.
 */
#include "project_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class UndoTest : public ProjectTest {
protected:
    // The fakes must be in place before Proj_Reset, so that the reset fills the project's slots
    // with them.
    void SetUp() override {
        ProjectTest::SetUp();
        UseFakes();
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        s = Undo_GetStack();
    }
    // The longest text tested has 38 characters and its zero, which fits the 40 bytes.
    std::string undoText() {
        char t[40];
        Undo_UndoMenuText(s, t);
        return t;
    }
    std::string redoText() {
        char t[40];
        Undo_RedoMenuText(s, t);
        return t;
    }
    // The question store's serial: tells which snapshot is live.
    int liveSerial() { return static_cast<FAKE_MGR*>(Proj_Get()->slot[PS_QST_STORE])->serial; }
    // Alters no data: the notice alone makes the stack regard the project as changed since the
    // last push.
    void edit() { Proj_NotifyItemChanged(KIND_QST, 1); }
    UNDO_STACK* s = nullptr;
};

TEST_F(UndoTest, PushCopiesEighteenManagersButNotTheAnswers) {
    Fakes().calls.clear();
    void* answers = Proj_Get()->slot[PS_ANS_DB];
    ASSERT_EQ(Undo_Push(s, "Tile Move"), 0);
    EXPECT_EQ(
        Fakes().only("copy"),
        (std::vector<std::string>{"txsty", "scales", "qstore", "qgroups", "banners", "formsels",
                                  "rescales", "rptlabels", "fillsets", "figures", "doclist",
                                  "tally", "impsetups", "expmaps", "lang", "pictures"}));
    // The history is not a fake and so is missing from the list above, but the level still gets
    // its own copy.
    EXPECT_NE(s->level[0].slot[PS_HISTORY], nullptr);
    EXPECT_NE(s->level[0].slot[PS_HISTORY], Proj_Get()->slot[PS_HISTORY]);
    EXPECT_EQ(s->level[0].slot[PS_ANS_DB], nullptr);
    EXPECT_EQ(Proj_Get()->slot[PS_ANS_DB], answers);
}

TEST_F(UndoTest, SixPushesKeepFive) {
    const char* names[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    for (const char* n : names) {
        ASSERT_EQ(Undo_Push(s, n), 0);
        edit();
    }
    EXPECT_EQ(s->count, 5);
    EXPECT_EQ(s->current, 4);
    EXPECT_STREQ(s->level[0].desc, "Two");
    // Five levels of 16 copies each, beside the 17 fakes of the project itself.
    EXPECT_EQ(Fakes().live, 17 + 5 * 16);
    int undos = 0;
    while (Undo_CanUndo(s)) {
        ASSERT_EQ(Undo_Undo(s), 0);
        ++undos;
    }
    // The edit after the sixth push was appended as a level of its own, so one
    // more level went: the first two descriptions are gone.
    EXPECT_EQ(undos, 4);
    EXPECT_STREQ(s->level[0].desc, "Three");
    EXPECT_EQ(undoText(), "&Undo\tCtrl+Z");
}

TEST_F(UndoTest, RedoOffersTheUndoneEdit) {
    int original = liveSerial();
    EXPECT_EQ(undoText(), "&Undo\tCtrl+Z");
    ASSERT_EQ(Undo_Push(s, "Question Insert"), 0);
    EXPECT_FALSE(Undo_CanUndo(s)); // nothing changed since the snapshot
    edit();
    EXPECT_EQ(undoText(), "&Undo Question Insert\tCtrl+Z");
    int edited = liveSerial();
    ASSERT_EQ(Undo_Undo(s), 0);
    EXPECT_NE(liveSerial(), original); // the snapshot copy, not the edited store
    EXPECT_NE(liveSerial(), edited);
    EXPECT_EQ(redoText(), "&Redo Question Insert\tCtrl+Y");
    EXPECT_FALSE(Undo_CanUndo(s));
    // Redo puts the edited store itself back, not a copy, so its serial is the same as before the
    // undo.
    ASSERT_EQ(Undo_Redo(s), 0);
    EXPECT_EQ(liveSerial(), edited);
    EXPECT_EQ(redoText(), "&Redo\tCtrl+Y");
    // A push after an undo discards the redo level.
    ASSERT_EQ(Undo_Undo(s), 0);
    ASSERT_EQ(Undo_Push(s, "Tile Move"), 0);
    EXPECT_FALSE(Undo_CanRedo(s));
    // The push takes over the level the undo had landed on, so the count is 1 and not 2.
    EXPECT_EQ(s->count, 1);
    edit();
    EXPECT_EQ(undoText(), "&Undo Tile Move\tCtrl+Z");
}

TEST_F(UndoTest, UndoWithNothingChangedFreesTheLiveManagers) {
    ASSERT_EQ(Undo_Push(s, "First"), 0);
    int first = static_cast<FAKE_MGR*>(s->level[0].slot[PS_QST_STORE])->serial;
    edit();
    ASSERT_EQ(Undo_Push(s, "Second"), 0);
    int second = static_cast<FAKE_MGR*>(s->level[1].slot[PS_QST_STORE])->serial;
    EXPECT_EQ(undoText(), "&Undo Second\tCtrl+Z");
    int liveBefore = Fakes().live;
    ASSERT_EQ(Undo_Undo(s), 0);
    EXPECT_EQ(liveSerial(), first);
    // The live managers equal the second snapshot, so undo frees them instead of keeping them as a
    // further level. The count falls from 17 + 2 * 16 = 49 to 33.
    EXPECT_EQ(Fakes().live, liveBefore - 16);
    EXPECT_EQ(redoText(), "&Redo First\tCtrl+Y");
    ASSERT_EQ(Undo_Redo(s), 0);
    EXPECT_EQ(liveSerial(), second);
}

TEST_F(UndoTest, LongDescriptionsAreCut) {
    ASSERT_EQ(Undo_Push(s, "Preference Edits of the whole project"), 0);
    edit();
    // The description is cut to its first 25 characters, and the shortcut still follows it.
    EXPECT_EQ(undoText(), "&Undo Preference Edits of the w\tCtrl+Z");
}

TEST_F(UndoTest, NoLeakAcrossPushUndoRedoAndClear) {
    int baseline = heapBlocks();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i) {
            ASSERT_EQ(Undo_Push(s, "Edit"), 0);
            edit();
            // Two undos and one redo leave a level ahead of the current one, which the next push
            // has to discard.
            if (i % 3 == 2) {
                ASSERT_EQ(Undo_Undo(s), 0);
                ASSERT_EQ(Undo_Undo(s), 0);
                ASSERT_EQ(Undo_Redo(s), 0);
            }
        }
        while (Undo_CanUndo(s))
            ASSERT_EQ(Undo_Undo(s), 0);
        ASSERT_EQ(Undo_Undo(s), 0xD011); // nothing left: refused
        // Removes the error that the refused undo raised.
        util()->ErrStat_Clear(3);
        while (Undo_CanRedo(s))
            ASSERT_EQ(Undo_Redo(s), 0);
        // Steps back from the newest level so that Undo_Clear runs with a redo level still
        // waiting.
        ASSERT_EQ(Undo_Undo(s), 0);
        ASSERT_EQ(Undo_Clear(s), 0);
        EXPECT_EQ(Fakes().live, 17);
        EXPECT_EQ(heapBlocks(), baseline);
    }
}

TEST_F(UndoTest, ClearShowsPlainGreyedMenus) {
    char text[40];
    ASSERT_EQ(Undo_Push(s, "Merge Grid"), 0);
    edit();
    EXPECT_TRUE(Undo_UndoMenuText(s, text));
    EXPECT_STREQ(text, "&Undo Merge Grid\tCtrl+Z");
    ASSERT_EQ(Undo_Clear(s), 0);
    EXPECT_FALSE(Undo_UndoMenuText(s, text));
    EXPECT_STREQ(text, "&Undo\tCtrl+Z");
    EXPECT_FALSE(Undo_RedoMenuText(s, text));
    EXPECT_STREQ(text, "&Redo\tCtrl+Y");
}

TEST_F(UndoTest, DisabledStackDoesNothing) {
    Undo_Init(s, 0);
    // A push on a disabled stack counts as a success, so callers need not ask whether undo is on.
    EXPECT_EQ(Undo_Push(s, "Tile Move"), 0);
    edit();
    EXPECT_EQ(s->count, 0);
    EXPECT_EQ(s->changed, 0u);
    EXPECT_FALSE(Undo_CanUndo(s));
    EXPECT_EQ(undoText(), "&Undo\tCtrl+Z");
    EXPECT_EQ(Fakes().only("copy").size(), 0u);
}

TEST_F(UndoTest, CloseClearsTheStackInTheUndoingState) {
    ASSERT_EQ(Undo_Push(s, "A"), 0);
    edit();
    ASSERT_EQ(Undo_Push(s, "B"), 0);
    edit();
    // After the undos the project uses managers that came from a level. Closing must free these
    // and the remaining levels once each, which brings the live count to 0.
    ASSERT_EQ(Undo_Undo(s), 0);
    ASSERT_EQ(Undo_Undo(s), 0);
    ASSERT_EQ(Proj_Close(Proj_Get(), 1), 0);
    EXPECT_EQ(Fakes().live, 0);
    EXPECT_EQ(s->count, 0);
}

TEST_F(UndoTest, TreeKindsTravelWithTheLevels) {
    // Static, because the lambda below captures nothing and could not reach a local variable.
    static uint32_t refreshed;
    hooks.refreshAfterUndo = [](void*, uint32_t kinds, int stale) {
        // Folds the stale mark into a high bit, so that one comparison checks both arguments.
        refreshed = kinds | (stale ? 0x100000u : 0);
    };
    Proj_SetHooks(&hooks);
    ASSERT_EQ(Undo_Push(s, "A"), 0);
    Undo_NoteTreeKinds(s, KIND_QST | KIND_SCALE, 1);
    edit();
    ASSERT_EQ(Undo_Undo(s), 0);
    EXPECT_EQ(refreshed, KIND_QST | KIND_SCALE | 0x100000u);
    // The undo hands the noted kinds to the hook and leaves none behind on the stack.
    EXPECT_EQ(s->flags & (UNDO_TREE_KINDS | UNDO_TREE_STALE), 0u);
}

} // namespace
