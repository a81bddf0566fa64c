/*
 * Exercises the dialogs that set a project password (1175) and ask for one (1176), the preference
 * buttons that lead to both, and the dialog that picks a document to open. Levels 1, 2 and 3 stand
 * for the supervisor, answer entry and report editing. Replies are queued before a dialog runs,
 * and Shown() lists dialogs and message boxes in the order they came up. The fixture's new project
 * has no passwords, so a test that needs one sets it first.
 */
#include "app/prefdlg.h"
#include "app/pwddlg.h"
#include "tree_fixture.h"

using pui::testing::Script;

namespace {

using PwdTest = TreeAppTest;

// Fills the password and its repetition. It fits dialog 1175; the tests fill only field 2800 in
// 1176.
void TypeBoth(pui::TopWnd& w, const std::string& a, const std::string& b) {
    w.AsDialog()->Item(2800).Type(a);
    w.AsDialog()->Item(2801).Type(b);
}

TEST_F(PwdTest, SetPasswordAcceptsOnly6To16CharactersWithoutBlanks) {
    struct Case {
        std::string typed, confirm;
        const char* refusal; // null: accepted
        const char* stored;
    };
    // Lengths 6 and 16 are the accepted ends, 5 and 17 their refused neighbours. Leading blanks
    // are dropped before the comparison, so "  abcdef" matches "abcdef", while a blank inside is
    // refused even at a valid length of 7. An empty pair passes in spite of the minimum and stores
    // an empty password.
    const Case cases[] = {
        {"abcdef", "abcdef", nullptr, "abcdef"},
        {"abcdefghijklmnop", "abcdefghijklmnop", nullptr, "abcdefghijklmnop"},
        {"  abcdef", "abcdef", nullptr, "abcdef"},
        {"", "", nullptr, ""},
        {"abcde", "abcde", "Password must be between 6 and 16 characters long", nullptr},
        {"abcdefghijklmnopq", "abcdefghijklmnopq",
         "Password must be between 6 and 16 characters long", nullptr},
        {"abc def", "abc def", "Password cannot have any blanks in it.", nullptr},
        {"abcdef", "abcdeg", "The password and repeated confirmation are not the same.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Script s;
        s.Dialog(1175, [&](pui::TopWnd& w) {
            TypeBoth(w, c.typed, c.confirm);
            w.Press(pui::kIdOk);
            if (c.refusal) {
                EXPECT_FALSE(w.IsEnded());
                EXPECT_EQ(w.AsDialog()->GetItemText(2800), ""); // both fields emptied
                EXPECT_EQ(w.AsDialog()->GetItemText(2801), "");
                // A refusal keeps the dialog open, so it has to be cancelled here; that is why
                // DoModal returns Cancel for these cases.
                w.Press(pui::kIdCancel);
            }
        });
        if (c.refusal) s.MsgBox(pui::kIdOk);
        CPassWdSet dlg;
        dlg.level = 2;
        int r = dlg.DoModal();
        if (c.refusal) {
            EXPECT_EQ(r, pui::kIdCancel);
            EXPECT_EQ(s.Shown()[1].text, c.refusal);
            EXPECT_EQ(s.Shown()[1].caption, "Password");
        } else {
            EXPECT_EQ(r, pui::kIdOk);
            EXPECT_STREQ(dlg.password, c.stored);
        }
    }
}

TEST_F(PwdTest, DialogTextsFollowTheLevel) {
    Script s;
    // The replies follow the order of the three runs below: level 1, the invalid level 4, then the
    // question for level 3.
    s.Press(1175, pui::kIdCancel).Dialog(1175, [](pui::TopWnd& w) {
        EXPECT_FALSE(w.AsDialog()->Item(pui::kIdOk).IsEnabled());
        w.Press(pui::kIdCancel);
    });
    s.Press(1176, pui::kIdCancel);
    CPassWdSet one;
    one.level = 1;
    one.DoModal();
    CPassWdSet bad;
    // Outside the levels 1 to 3: the dialog still opens, but with an error text and OK disabled,
    // which leaves only Cancel.
    bad.level = 4;
    bad.DoModal();
    CPassWdTo ask(Access(), 3);
    EXPECT_EQ(ask.DoModal(), pui::kIdCancel);
    EXPECT_NE(s.Shown()[0].text.find("Setting Project Supervisor's password unlocking all "
                                     "functionality.\r\n\r\nThe password should be 6 to 16 "
                                     "characters and have no blanks."),
              std::string::npos);
    // rfind with position 0 finds a match only at the very start, so this tests for a prefix.
    EXPECT_EQ(s.Shown()[1].text.rfind("ERROR!!!", 0), 0u);
    EXPECT_NE(s.Shown()[2].text.find("This operation requires Project Supervisor's or Report "
                                     "Editing password."),
              std::string::npos);
}

TEST_F(PwdTest, NoPasswordMeansNoDialog) {
    Script s;
    // Without a password the answer is 1 at once. Nothing is queued, and nothing may be shown.
    for (int level : {1, 2, 3})
        EXPECT_EQ(Proj_AskPassword(level), 1);
    EXPECT_TRUE(s.Shown().empty());
}

TEST_F(PwdTest, RoundTripThroughThePreferences) {
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        p.Item(2827).Click(); // supervisory: no password yet, straight to the dialog
        // Setting the supervisor's password also moves the answer entry line from "n/a" to "No
        // Password", which opens the way for the next click.
        EXPECT_EQ(p.GetItemText(2828), "Supervisory and Questionnaire Editing:  Has Password");
        EXPECT_EQ(p.GetItemText(2829), "Answer Entry and Import:  No Password");
        p.Item(3329).Click(); // now the supervisor must prove access first
        EXPECT_EQ(p.GetItemText(2829), "Answer Entry and Import:  Has Password");
        sh.Press(pui::kIdOk);
    });
    s.Dialog(1175,
             [](pui::TopWnd& w) {
                 TypeBoth(w, "Secret#1", "Secret#1");
                 w.Press(pui::kIdOk);
             })
        .Dialog(1176,
                [](pui::TopWnd& w) {
                    // The wrong try raises the message box while this callback is still running.
                    // The dialog stays open with its field emptied, so the same callback makes the
                    // second try, whose outer blanks are ignored.
                    w.AsDialog()->Item(2800).Type("wrong!!");
                    w.Press(pui::kIdOk);
                    EXPECT_EQ(w.AsDialog()->GetItemText(2800), "");
                    w.AsDialog()->Item(2800).Type(" Secret#1 ");
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk)
        .Dialog(1175, [](pui::TopWnd& w) {
            TypeBoth(w, "entry-only", "entry-only");
            w.Press(pui::kIdOk);
        });
    Pref_RunSheet(nullptr);
    EXPECT_EQ(s.Pending(), 0u);
    // Index 3 follows the sheet (0), the first 1175 (1) and 1176 (2).
    EXPECT_EQ(s.Shown()[3].text, "Password does not match.  Try again");
    // The password never appears in what was shown.
    for (const pui::Request& r : s.Shown())
        EXPECT_EQ(r.text.find("Secret#1"), std::string::npos);
    EXPECT_TRUE(Proj_HasPassword(Access(), 1));
    EXPECT_TRUE(Proj_HasPassword(Access(), 2));
    EXPECT_TRUE(Proj_CheckPassword(Access(), 1, "Secret#1"));
    // A text that merely begins with the supervisor's password must not pass.
    EXPECT_FALSE(Proj_CheckPassword(Access(), 2, "Secret#1x"));
    EXPECT_TRUE(Proj_CheckPassword(Access(), 2, "entry-only"));
}

TEST_F(PwdTest, CancelInEnterPasswordLeavesTheCommandUndone) {
    ASSERT_EQ(Proj_SetPassword(Access(), 1, "Secret#1", 0), 0);
    Script s;
    s.Press(1176, pui::kIdCancel);
    // Cancel gives 0, against the 1 that means the command may go on, and no access is granted.
    EXPECT_EQ(Proj_AskPassword(1), 0);
    EXPECT_FALSE(Proj_HasAccess(Access(), 1));
}

TEST_F(PwdTest, OpenDocumentViewListsEveryDocument) {
    int opened = 0;
    Script s;
    s.Dialog(1170, [&](pui::TopWnd& w) {
        pui::Control& list = w.AsDialog()->Item(3417);
        ASSERT_GE(list.GetCount(), 2);
        EXPECT_EQ(list.GetItemText(0).rfind("[Q] 1: ", 0), 0u);
        EXPECT_EQ(list.GetItemText(list.GetCount() - 1).rfind("[R] ", 0), 0u);
        // Rows count from 0 and documents from 1, so row 1 must open document 2.
        list.Choose(1);
        w.Press(pui::kIdOk);
    });
    OpenViewDlg dlg(List(), [&](int doc) { opened = doc; });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(opened, 2);
}

} // namespace
