// Delete, Cut, Copy and Drag of object-tree selections: the kind rules, the
// reminders and what is deleted.
#include "edit_fixture.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

// These are the opening words of the messages. The tests compare them as prefixes, so the text
// that follows may change without breaking a case.
constexpr const char* kInUse = "Cannot Cut or Delete an object like a scale";
constexpr const char* kFirstBuiltIn = "Cannot insert, paste or drop into the first built-in";
constexpr const char* kBuiltIn = "Cannot edit, cut or delete certain built-in scales.";

// One row of the rule table. The field "what" is both the label in a failure and the key that
// finds the selection, so it must match a key of the map exactly.
struct TreeCase {
    const char* what;
    uint32_t kind;
    int op;
    int enabled; // the enable test's result
    int acts;    // the interactive test's result
    const char* reminder;
};

// Builds one object of each sort the rules tell apart: unused scales, a scale in use, a question
// with a tile, one without, a grid and a second fill set. The members hold object numbers, which
// are valid only while no deletion has moved the objects.
class TreeEditTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // Unused questions stay in the store.
        List()->options |= DOCLIST_OPT_KEEP_UNUSED;
        std::vector<int> free = FreeScales(5);
        ASSERT_EQ(free.size(), 5u);
        free1 = free[0];
        free2 = free[1];
        free3 = free[2];
        used = free[3];
        // Giving this question the fourth scale is what puts that scale in use, so that Cut and
        // Delete refuse it.
        q = AddQst("Used", used);
        AddTile(1, TILE_KIND_QST, "", q);
        // This question has no tile, so deleting it removes no references from a questionnaire,
        // unlike q.
        q2 = AddQst("Alone");
        // The two rows are questions too, which brings the store to four: "Used", "Alone", "Row 1"
        // and "Row 2".
        grid = AddGrid({int16_t(AddQst("Row 1")), int16_t(AddQst("Row 2"))});
        // A second fill set beside the built-in standard set 1.
        ASSERT_EQ(AddFillSet("Mine"), 2);
    }
    int free1 = 0, free2 = 0, free3 = 0, used = 0, q = 0, q2 = 0, grid = 0;
};

TEST_F(TreeEditTest, KindRulesOfDeleteCutCopyAndDrag) {
    // The map is not const because the loop looks selections up with operator[]. A key missing
    // here would quietly give an empty selection instead of an error.
    std::map<std::string, std::vector<int>> sel = {
        {"two scales", {free1, free2}},
        {"one scale", {free1}},
        {"scale in use", {used}},
        {"built-in scale", {1}},
        {"built-in style", {1}},
        {"custom report", {4}},
        {"question", {q2}},
        {"grid", {grid}},
        {"fill set 1", {1}},
        {"fill set 2", {2}},
    };
    // The two numbers are the silent and the interactive result. Two scales give 2 for Copy but 0
    // for Drag, which takes a single object. A built-in scale gives 1 then 0 for Delete: the
    // command looks enabled, and the attempt is refused with a reminder. A scale in use gives 0
    // both times, yet the interactive test still explains why.
    const TreeCase cases[] = {
        {"two scales", OBJ_SCALE, EDIT_DRAG, 0, 0, nullptr},
        {"one scale", OBJ_SCALE, EDIT_DRAG, 1, 1, nullptr},
        {"two scales", OBJ_SCALE, EDIT_COPY, 2, 2, nullptr},
        {"custom report", OBJ_DOCS, EDIT_COPY, 0, 0, nullptr},
        {"custom report", OBJ_DOCS, EDIT_DELETE, 1, 1, nullptr},
        {"question", OBJ_QST, EDIT_COPY, 0, 0, nullptr},
        {"question", OBJ_QST, EDIT_DELETE, 1, 1, nullptr},
        {"grid", OBJ_GRID, EDIT_COPY, 0, 0, nullptr},
        {"grid", OBJ_GRID, EDIT_DELETE, 1, 1, nullptr},
        {"scale in use", OBJ_SCALE, EDIT_CUT, 0, 0, kInUse},
        {"scale in use", OBJ_SCALE, EDIT_DELETE, 0, 0, kInUse},
        {"scale in use", OBJ_SCALE, EDIT_COPY, 1, 1, nullptr},
        {"scale in use", OBJ_SCALE, EDIT_DRAG, 1, 1, nullptr},
        {"built-in scale", OBJ_SCALE, EDIT_COPY, 1, 1, nullptr},
        {"built-in scale", OBJ_SCALE, EDIT_DRAG, 1, 0, kFirstBuiltIn},
        {"built-in scale", OBJ_SCALE, EDIT_DELETE, 1, 0, kBuiltIn},
        {"built-in style", OBJ_TXSTY, EDIT_COPY, 1, 1, nullptr},
        {"built-in style", OBJ_TXSTY, EDIT_DRAG, 1, 0, kFirstBuiltIn},
        {"fill set 1", OBJ_FILL_SET, EDIT_COPY, 1, 1, nullptr},
        // The reports use set 1: in use before built in.
        {"fill set 1", OBJ_FILL_SET, EDIT_DELETE, 0, 0, kInUse},
        {"fill set 1", OBJ_FILL_SET, EDIT_CUT, 0, 0, kInUse},
        {"fill set 1", OBJ_FILL_SET, EDIT_DRAG, 1, 0, kFirstBuiltIn},
        {"fill set 2", OBJ_FILL_SET, EDIT_DRAG, 1, 1, nullptr},
        {"fill set 2", OBJ_FILL_SET, EDIT_DELETE, 1, 1, nullptr},
    };
    for (const TreeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " op " + std::to_string(c.op));
        Choose(c.kind, sel[c.what]);
        // The enable test runs before the script exists, as it must answer without showing a
        // message.
        EXPECT_EQ(Can(c.op), c.enabled);
        Script s;
        // An answer is queued only where a reminder is expected; the count below then proves that
        // exactly one box appeared.
        if (c.reminder) s.MsgBox(pui::kIdOk);
        // The 1 asks for the interactive test, which may show a reminder. The null pointer means
        // that no question text is handed back; a later test passes a string to receive it.
        EXPECT_EQ(Edit_CanDelCutCopy(List(), c.op, 1, Frame(), nullptr), c.acts);
        if (c.reminder) {
            ASSERT_EQ(s.Shown().size(), 1u);
            EXPECT_EQ(s.Last().caption, "Edit Reminder");
            EXPECT_EQ(s.Last().text.rfind(c.reminder, 0), 0u) << s.Last().text;
        }
        // None of these reminders is recorded: each click explains again.
        EXPECT_EQ(App_GetOptions()->remindersShown, 0u);
    }
}

TEST_F(TreeEditTest, DeletingThreeScalesPushesThreeSnapshotsTheLastSelectedFirst) {
    const int a = free1, b = free2, c = free3;
    // The names are taken before the deletion because numbers shift as scales go, so a number
    // could afterwards mean another scale.
    const std::string na = ScaleName(a), nb = ScaleName(b), nc = ScaleName(c);
    const int count = Scales()->count;
    Choose(OBJ_SCALE, {a, b, c});
    EXPECT_TRUE(Frame()->RunCommand(32884));
    EXPECT_EQ(Scales()->count, count - 3);
    for (int n = 1; n <= Scales()->count; ++n)
        EXPECT_TRUE(ScaleName(n) != na && ScaleName(n) != nb && ScaleName(n) != nc);
    // The command makes one undo level for each deleted scale, not one for the whole selection.
    ASSERT_EQ(Undo()->count, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(Undo()->level[i].desc, "Delete Scale");
    // Each snapshot holds the scales as they were before its deletion: the
    // second one already lacks the last selected scale.
    auto* second = static_cast<SCALE_LIST*>(Undo()->level[1].slot[PS_SCALES]);
    ASSERT_NE(second, nullptr);
    // Level 0 was taken with all the scales present and level 1 after one deletion, hence count -
    // 1.
    EXPECT_EQ(second->count, count - 1);
    std::vector<std::string> names;
    for (int n = 1; n <= second->count; ++n)
        names.push_back(Scale_GetRecord(second, n)->name);
    auto has = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(has(na));
    EXPECT_TRUE(has(nb));
    // Only the last selected name is missing from the second snapshot, which shows that the
    // deletion works from the end of the selection to its start.
    EXPECT_FALSE(has(nc));
}

TEST_F(TreeEditTest, QuestionsAndGridsAskBeforeTheirTilesGo) {
    Choose(OBJ_QST, {q});
    std::string msg;
    // Given a string, the interactive test puts the question there and returns 1 without a box.
    // The command itself then asks it, as the scripts below show.
    ASSERT_EQ(Edit_CanDelCutCopy(List(), EDIT_DELETE, 1, Frame(), &msg), 1);
    EXPECT_EQ(msg,
              "The question(s) selected for deletion are used in questionnaire tiles.  Delete will "
              "remove these references to the questions too.\r\n\r\nAre you sure you want to "
              "remove them?");
    const int tiles = Doc(1)->body->count;
    {
        Script s;
        s.MsgBox(pui::kIdNo);
        EXPECT_TRUE(Frame()->RunCommand(32884));
        EXPECT_EQ(s.Last().caption, "Delete");
    }
    // After No the tile that refers to the question is still there, so the second run has the same
    // question to ask.
    EXPECT_EQ(Doc(1)->body->count, tiles);
    {
        Script s;
        s.MsgBox(pui::kIdYes);
        EXPECT_TRUE(Frame()->RunCommand(32884));
    }
    // The question has one tile in this questionnaire, so the body loses exactly one along with
    // it.
    EXPECT_EQ(Doc(1)->body->count, tiles - 1);
    EXPECT_STREQ(Undo()->level[Undo()->current].desc, "Delete Question");
}

TEST_F(TreeEditTest, OnlyAndMasterQuestionnaireRemindOnEveryAttempt) {
    // The two values serve here only to tell the passes apart: the first has a single
    // questionnaire, the second runs after another was added.
    for (int reminder : {1024, 2048}) {
        SCOPED_TRACE(reminder);
        if (reminder == 2048) {
            ASSERT_GT(DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0), 0);
            // The document was added straight to the list, so the tree is told that its documents
            // changed before Choose selects one.
            ObjTree_MarkKindsChanged(List(), OBJ_DOCS);
        }
        Choose(OBJ_DOCS, {1});
        // The second attempt proves that seeing the reminder neither silences it nor disables the
        // command, in contrast to the reminder for locked questionnaires.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_TRUE(Frame()->QueryCommand(32884).enabled);
            Script s;
            s.MsgBox(pui::kIdOk);
            EXPECT_TRUE(Frame()->RunCommand(32884));
            EXPECT_EQ(s.Last().text.rfind(reminder == 1024 ? "This is the only questionnaire"
                                                           : "This is the Master questionnaire",
                                          0),
                      0u);
        }
        EXPECT_EQ(Doc(1)->name, std::string("Questionnaire"));
    }
    // The other questionnaire goes, after its question.
    const int count = List()->count;
    // The questionnaire added in the second pass stands last, so its number equals the count.
    Choose(OBJ_DOCS, {count});
    Script s;
    s.MsgBox(pui::kIdYes);
    EXPECT_TRUE(Frame()->RunCommand(32884));
    EXPECT_EQ(s.Last().text.rfind("You have asked to delete the questionnaire Second", 0), 0u);
    EXPECT_EQ(List()->count, count - 1);
}

TEST_F(TreeEditTest, LockedQuestionnairesRemindOnceThenDisableDelete) {
    // This command turns on the lock of questionnaires, which the next line confirms. It must come
    // before the selection is tested.
    EXPECT_TRUE(Frame()->RunCommand(32902));
    ASSERT_TRUE(Proj_GetLock(Access(), 1));
    Choose(OBJ_QST, {q2});
    // The command stays enabled until the reminder has been seen once; after that the silent test
    // answers 0 and the command turns off.
    EXPECT_TRUE(Frame()->QueryCommand(32884).enabled);
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_TRUE(Frame()->RunCommand(32884));
        EXPECT_EQ(s.Last().text, "Unable to edit this because Questionnaires are locked");
    }
    EXPECT_FALSE(Frame()->QueryCommand(32884).enabled);
    // All four questions of the set-up remain, so the refused command deleted nothing.
    EXPECT_EQ(Qst_Count(Store()), 4);
    // The tiles of a locked questionnaire likewise, the reminder already seen.
    Activate(1);
    Select(1, {1});
    EXPECT_FALSE(Frame()->QueryCommand(32884).enabled);
}

} // namespace

namespace {

TEST_F(TreeEditTest, TreeCommandsInsertNewEditAndAddCopy) {
    const int scales = Scales()->count;
    struct Case {
        const char* what;
        uint32_t kind;
        // The item's number, where 0 stands for the folder itself, and the operation.
        int n, op;
        // A result above 0 is the number to work at: inserting on the scales folder gives count +
        // 1, the place after the last scale, and inserting before a scale gives that scale's own
        // number.
        int enabled, acts;
        const char* reminder;
    } cases[] = {
        {"insert on the scales folder", OBJ_SCALE, 0, EDIT_INSERT_NEW, scales + 1, scales + 1,
         nullptr},
        {"insert before a scale", OBJ_SCALE, free1, EDIT_INSERT_NEW, free1, free1, nullptr},
        {"insert before a built-in scale", OBJ_SCALE, 2, EDIT_INSERT_NEW, 1, 0, kFirstBuiltIn},
        {"edit a built-in scale", OBJ_SCALE, 1, EDIT_EDIT, 1, 0, kBuiltIn},
        {"copy a built-in scale", OBJ_SCALE, 1, EDIT_ADD_COPY, 1, 1, nullptr},
        {"edit a built-in style", OBJ_TXSTY, 3, EDIT_EDIT, 3, 3, nullptr},
        {"insert before a built-in style", OBJ_TXSTY, 3, EDIT_INSERT_NEW, 1, 0, kFirstBuiltIn},
        {"edit a document", OBJ_DOCS, 4, EDIT_EDIT, 4, 4, nullptr},
        {"insert on a document", OBJ_DOCS, 4, EDIT_INSERT_NEW, 0, 0, nullptr},
        {"edit a question", OBJ_QST, q2, EDIT_EDIT, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Choose(c.kind, {c.n});
        // The fourth argument 0 makes this the silent test; the call further down passes 1 and may
        // show a reminder.
        EXPECT_EQ(Edit_CanTreeCmd(List(), c.op, -1, 0, 0, Frame()), c.enabled);
        Script s;
        if (c.reminder) s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Edit_CanTreeCmd(List(), c.op, -1, 1, 0, Frame()), c.acts);
        if (c.reminder) {
            EXPECT_EQ(s.Last().text.rfind(c.reminder, 0), 0u) << s.Last().text;
        }
    }
    // A double-click on a folder counts as Insert New.
    Choose(OBJ_TXSTY, {0});
    // The fifth argument marks the double-click. With it Edit on the folder returns the place of a
    // new style, one past the last, where a new style would go.
    EXPECT_EQ(Edit_CanTreeCmd(List(), EDIT_EDIT, -1, 1, 1, Frame()), Styles()->count + 1);
    // Locked reports keep text styles and reports; the reminder is recorded.
    ASSERT_TRUE(Frame()->RunCommand(32904));
    int locked = 0;
    Choose(OBJ_DOCS, {4});
    // The function returns the kind of the selected document's folder and reports the lock through
    // the pointer: document 4 is a report, document 1 a questionnaire.
    EXPECT_EQ(Edit_TreeDocFolderKind(List(), &locked), DOC_RPT);
    EXPECT_EQ(locked, 1);
    {
        Script s;
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(Edit_CanTreeCmd(List(), EDIT_EDIT, -1, 1, 0, Frame()), 0);
        EXPECT_EQ(s.Last().text, "Unable to edit this because Reports are locked");
    }
    // The reminder has now been shown, so even the silent test gives 0.
    EXPECT_EQ(Edit_CanTreeCmd(List(), EDIT_EDIT, -1, 0, 0, Frame()), 0);
    // A lock of reports keeps questionnaire changes too: text styles and the
    // questionnaires give the questionnaire reminder, not seen yet.
    Choose(OBJ_TXSTY, {3});
    // The result is still 1 because the reminder that applies here is a different one and has not
    // been shown.
    EXPECT_EQ(Edit_CanTreeCmd(List(), EDIT_EDIT, -1, 0, 0, Frame()), 1);
    Choose(OBJ_DOCS, {1});
    EXPECT_EQ(Edit_TreeDocFolderKind(List(), &locked), DOC_QSTNR);
    EXPECT_EQ(locked, 1);
}

TEST_F(TreeEditTest, DoubleClickOnTheStylesFolderInsertsAStyle) {
    Choose(OBJ_TXSTY, {0});
    Script s;
    s.Dialog(1210, [](pui::TopWnd& w) {
        // The project starts with 12 styles, so the new one is number 13.
        EXPECT_EQ(w.AsDialog()->GetItemText(3406), "New Style 13");
        w.Press(pui::kIdCancel);
    });
    EXPECT_TRUE(tree->DoubleClick());
    // The checks inside the script run only if the dialog opens. No pending answer proves that it
    // did.
    EXPECT_EQ(s.Pending(), 0u);
}

} // namespace
