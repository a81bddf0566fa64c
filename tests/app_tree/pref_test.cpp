/*
 * Drives the preferences property sheet with scripted answers, then checks what it leaves in the
 * option block, the settings store, the project and the undo stack. The replies are queued in a
 * Script first and used while Pref_RunSheet is running, so expectations inside the lambdas see the
 * open sheet and those after the call see the applied result. Replies for message boxes are queued
 * behind the sheet, although the boxes come up while it is still open. A test that depends on a
 * certain starting value sets it before the run.
 */
#include "app/prefdlg.h"
#include "answers_ui/ent_session.h"
#include "platform/base/files.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "tree_fixture.h"

using pui::testing::Script;

namespace {

struct PrefTest : TreeAppTest {
    // Runs the sheet with the action on its Personal page.
    void OnPersonal(Script& s, std::function<void(pui::PropertyPage&, pui::PropertySheet&)> act) {
        // This only queues the visit; act runs later, inside Pref_RunSheet, so it is captured by
        // copy. The tests' own lambdas capture locals by reference, and those must outlive that
        // call.
        s.Sheet([act](pui::PropertySheet& sh) {
            ASSERT_TRUE(sh.SetActivePage(1));
            act(*sh.GetActivePage(), sh);
        });
    }
    uint32_t Minutes() {
        // The interval sits as whole minutes in a bit field of the flags word. 0 is the state with
        // the reminder off.
        return (App_GetOptions()->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT;
    }
};

TEST_F(PrefTest, DataFolderIsStoredWithItsFinalSeparator) {
    Script s;
    const std::string data = root + "/data";
    OnPersonal(s, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
        // Typed with blanks on both sides and no closing separator: the page must trim it, add the
        // "/" and show the result in the field again.
        p.Item(2814).Type("  " + data + " ");
        sh.Press(pui::kIdOk);
        EXPECT_EQ(p.GetItemText(2814), data + "/");
    });
    Pref_RunSheet(nullptr);
    EXPECT_EQ(std::string(App_GetOptions()->dataDir), data + "/");
    EXPECT_EQ(settings->GetString("Files", "DataPath4"), data + "/");
    const UNDO_STACK* u = Undo_GetStack();
    // An assertion rather than an expectation, because a negative current would index in front of
    // the level array below.
    ASSERT_GE(u->current, 0);
    EXPECT_STREQ(u->level[u->current].desc, "Preference Edits");
}

TEST_F(PrefTest, MissingDataFolderKeepsThePageAndAppliesNothing) {
    // Read before the run, so the test does not depend on which path start-up stored.
    const std::string before = settings->GetString("Files", "DataPath4");
    Script s;
    OnPersonal(s, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
        p.Item(2814).Type(root + "/nowhere");
        sh.Press(pui::kIdOk);
        EXPECT_FALSE(sh.IsEnded());
        EXPECT_EQ(sh.GetActiveIndex(), 1);
        // The refused OK left the sheet open, so the script has to end it with Cancel.
        sh.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk);
    Pref_RunSheet(nullptr);
    // Shown() lists the sheet at index 0 and the message box at index 1.
    ASSERT_EQ(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[1].text, "Data path does not exist");
    EXPECT_EQ(s.Shown()[1].caption, "Preferences");
    EXPECT_EQ(settings->GetString("Files", "DataPath4"), before);
    EXPECT_EQ(Undo_GetStack()->count, 0);
}

TEST_F(PrefTest, ReminderMinutesMustLieFrom5To60) {
    struct Case {
        const char* typed;
        bool accepted;
    };
    // Both ends of the range with their nearest refused neighbours, and a text that begins with a
    // digit but is no number.
    for (Case c : {Case{"4", false}, Case{"61", false}, Case{"5", true}, Case{"60", true},
                   Case{"1x", false}}) {
        SCOPED_TRACE(c.typed);
        Script s;
        OnPersonal(s, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
            // A click toggles the box, so it is clicked only when it is off; the minutes field is
            // enabled only while the box is checked.
            if (!p.IsItemChecked(2817)) p.Item(2817).Click();
            p.Item(2819).Type(c.typed);
            sh.Press(pui::kIdOk);
            if (!sh.IsEnded()) sh.Press(pui::kIdCancel);
        });
        if (!c.accepted) s.MsgBox(pui::kIdOk);
        // Zeroed in each round, so that a refusal can be seen as 0. Without it "1x" would still
        // find the 60 stored by the case before.
        App_GetOptions()->flags &= ~uint32_t(APP_OPT_AUTOSAVE_MASK);
        Pref_RunSheet(nullptr);
        if (c.accepted) {
            EXPECT_EQ(Minutes(), uint32_t(std::atoi(c.typed)));
            EXPECT_EQ(settings->GetInt("Files", "AutosaveMin", -1), std::atoi(c.typed));
        } else {
            EXPECT_EQ(s.Shown().back().text, "Time between save reminders must be 5 to 60 minutes");
            EXPECT_EQ(Minutes(), 0u);
        }
    }
}

TEST_F(PrefTest, CheckingTheReminderProposes15AndUncheckingStoresZero) {
    // With no interval stored the box opens unchecked, which is where this test has to begin.
    App_GetOptions()->flags &= ~uint32_t(APP_OPT_AUTOSAVE_MASK);
    Script s;
    OnPersonal(s, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
        EXPECT_FALSE(p.IsItemChecked(2817));
        EXPECT_FALSE(p.Item(2819).IsEnabled());
        p.Item(2817).Click();
        EXPECT_EQ(p.GetItemText(2819), "15");
        EXPECT_TRUE(p.Item(2819).IsEnabled());
        p.Item(2819).Type("30");
        p.Item(2817).Click(); // off again: the typed 30 is remembered
        EXPECT_EQ(p.GetItemText(2819), "");
        p.Item(2817).Click();
        EXPECT_EQ(p.GetItemText(2819), "30");
        sh.Press(pui::kIdOk);
    });
    Pref_RunSheet(nullptr);
    EXPECT_EQ(Minutes(), 30u);

    // The second run starts from the stored 30, so the box opens checked and a single click turns
    // the reminder off.
    Script s2;
    OnPersonal(s2, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
        EXPECT_TRUE(p.IsItemChecked(2817));
        p.Item(2817).Click();
        sh.Press(pui::kIdOk);
    });
    Pref_RunSheet(nullptr);
    EXPECT_EQ(Minutes(), 0u);
    EXPECT_EQ(settings->GetInt("Files", "AutosaveMin", -1), 0);
    // Switching the reminder off is expressed by the zero interval alone; the warn flag stays set.
    EXPECT_TRUE(App_GetOptions()->flags & APP_OPT_AUTOSAVE_WARN);
}

TEST_F(PrefTest, TwoQuestionnairesDisableDeletingQuestionsAndKeepThem) {
    DOC_LIST* l = List();
    // Cleared first, so that the bit found at the end can only have been set by the sheet.
    l->options &= uint16_t(~DOCLIST_OPT_KEEP_UNUSED);
    ASSERT_GT(DocList_AddNewDoc(l, DOC_QSTNR, "Second", 0), 0);
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        EXPECT_EQ(p.TemplateId(), 1180);
        // With two questionnaires the delete box cannot be used, and OK then sets the keep option
        // by itself.
        EXPECT_FALSE(p.Item(3543).IsEnabled());
        EXPECT_EQ(p.Item(2356).GetCount(), 2);
        sh.Press(pui::kIdOk);
    });
    Pref_RunSheet(nullptr);
    EXPECT_TRUE(l->options & DOCLIST_OPT_KEEP_UNUSED);
}

TEST_F(PrefTest, OneQuestionnaireFollowsTheDeleteBox) {
    DOC_LIST* l = List();
    l->options |= DOCLIST_OPT_KEEP_UNUSED;
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        EXPECT_TRUE(p.Item(3543).IsEnabled());
        // The box shows the reverse of the option bit: keep set appears as unchecked, and checking
        // the box clears the bit.
        EXPECT_FALSE(p.IsItemChecked(3543));
        p.Item(3543).Click();
        sh.Press(pui::kIdOk);
    });
    // Building the project may have marked it as changed already; after this the mark has to come
    // from the sheet.
    Proj_ClearChanged();
    Pref_RunSheet(nullptr);
    EXPECT_FALSE(l->options & DOCLIST_OPT_KEEP_UNUSED);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
}

TEST_F(PrefTest, WithoutSupervisoryPasswordTheOtherLevelsAreRefused) {
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        EXPECT_EQ(p.GetItemText(2828), "Supervisory and Questionnaire Editing:  No Password");
        EXPECT_EQ(p.GetItemText(2829), "Answer Entry and Import:  n/a");
        EXPECT_EQ(p.GetItemText(2830), "Report Editing:  n/a");
        // The state lines, sized for no text, show their texts whole.
        EXPECT_TRUE(pui::FindTextMisfits(sh).empty());
        // Each of these two clicks raises one refusal, which uses up the two queued boxes. With
        // the sheet itself that makes three windows shown.
        p.Item(3329).Click();
        p.Item(3344).Click();
        sh.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    Pref_RunSheet(nullptr);
    ASSERT_EQ(s.Shown().size(), 3u);
    for (int i : {1, 2}) {
        EXPECT_EQ(s.Shown()[i].text, "Cannot set Answer or Report subset passwords until a "
                                     "Supervisory password has been set.");
        EXPECT_EQ(s.Shown()[i].caption, "Password");
    }
    EXPECT_FALSE(Proj_HasPassword(Access(), 2));
}

TEST_F(PrefTest, OnlyAnswerEntryAndStructureChangesReformat) {
    // A reference to the live word, so changes made by the sheet are seen through it. It is set
    // back to 0 at the end so the bit does not carry over.
    uint16_t& entry = *Ent_OptionsWord();
    entry = 0;
    List()->options |= DOCLIST_OPT_INSERT_RULE; // rules chosen
    struct Case {
        int box;
        bool reformat;
    };
    // Box 4910 changes only the entry word, so the project stays unchanged. Box 2826 changes the
    // project and marks document kinds as changed.
    for (Case c : {Case{4910, false}, Case{2826, true}}) {
        SCOPED_TRACE(c.box);
        Script s;
        s.Sheet([&](pui::PropertySheet& sh) {
            sh.GetActivePage()->Item(c.box).Click();
            sh.Press(pui::kIdOk);
        });
        // Both marks are cleared in each round, since the second case would otherwise be judged
        // together with the first.
        List()->changedKinds = 0;
        Proj_ClearChanged();
        Pref_RunSheet(nullptr);
        EXPECT_EQ(Proj_IsChanged(PROJ_CHG_OTHER), c.reformat);
        EXPECT_EQ(List()->changedKinds != 0, c.reformat);
    }
    EXPECT_EQ(entry, ENTRY_OPT_DMY);
    entry = 0;
}

TEST_F(PrefTest, SheetRunsInsideOneUpdateBracket) {
    List()->curQstnr = 0; // no current questionnaire yet
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        // Exactly one update level is open while the sheet is up, and it must be closed again
        // after OK.
        EXPECT_EQ(List()->nesting, 1);
        sh.Press(pui::kIdOk);
    });
    Proj_ClearChanged();
    Pref_RunSheet(nullptr);
    EXPECT_EQ(List()->nesting, 0);
    // The first questionnaire became the master.
    EXPECT_EQ(List()->curQstnr, 1);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_OTHER));
}

TEST_F(PrefTest, PersonalSettingsLastAcrossARestart) {
    Script s;
    OnPersonal(s, [&](pui::PropertyPage& p, pui::PropertySheet& sh) {
        p.Item(2814).Type(root + "/data");
        if (!p.IsItemChecked(2817)) p.Item(2817).Click();
        p.Item(2819).Type("20");
        // Clicked without looking at its state, so this relies on the box being off after a fresh
        // start.
        p.Item(2267).Click(); // keep the data folder
        if (p.IsItemChecked(2820)) p.Item(2820).Click();
        sh.Press(pui::kIdOk);
    });
    Pref_RunSheet(nullptr);
    // The restart resets the options to their defaults but keeps the folders, so the values found
    // below must have come back through the settings store.
    Stop();
    Start();
    const APP_OPTIONS* o = App_GetOptions();
    EXPECT_EQ(std::string(o->dataDir), root + "/data/");
    EXPECT_EQ((o->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT, 20u);
    EXPECT_TRUE(o->flags & APP_OPT_KEEP_DATA_DIR);
    EXPECT_FALSE(o->flags & APP_OPT_UNDO);
    EXPECT_TRUE(o->flags & APP_OPT_AUTOSAVE_WARN);
    EXPECT_EQ(settings->GetInt("Edits", "EnableUndo", -1), 0);
}

} // namespace
