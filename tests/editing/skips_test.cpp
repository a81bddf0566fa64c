/*
 * Drives the two nested dialogs that edit skips, branches and gotos, and checks their row texts,
 * the message boxes, the stored routes and the undo step. A test builds a document, queues a
 * handler for each window it expects, and then opens the outer dialog with Run. The handlers
 * execute inside that call: the one for dialog 1346 picks a source, and its button presses open
 * dialog 1347 or a message box, whose queued answer runs before the press returns. Handlers are
 * queued in the order their windows appear, and the locals they capture by reference are checked
 * after Run.
 */
#include "editing/skips_dlg.h"
#include "editing_fixture.h"
#include "tiles/skip_check.h"

#include <functional>

namespace {

enum : int {
    kSourceLabel = 3721,
    kSources = 3720,
    kNone = 5264,
    kSkip = 5265,
    kBranch = 5266,
    kGoto = 5267,
    // Shares the number 3723 with kHeading. This one is used in dialog 1346 and kHeading in 1347,
    // so an id has a meaning only together with its dialog.
    kEdit = 3723,
    // Skip Settings
    kHeading = 3723,
    kQstCombo = 3762,
    kRequire = 3727,
    kAnswers = 3726,
    kDestLabel = 5256,
    kSingle = 3725,
    kMulti = 3729,
    kClip = 5257,
};
using Action = std::function<void(pui::Dialog&)>;
constexpr int kYesNo = 5;   // "Yes", "No" and "No Answer"
// Answer codes count from 1 whatever the printed values are: code 1 is shown as -3 and code 7 as
// 3.
constexpr int kRating = 13; // -3 to 3
constexpr int kWritten = 1;

// Fixture for these tests. It joins the script of expected windows with helpers that write and
// read routes directly on the document, so that the dialogs' results can be checked without the
// dialogs.
struct SkipsTest : EditingTest {
    // Queues an action for the dialog with the template.
    void On(int id, Action a) {
        // The action is copied into the queued lambda because it runs long after On has returned.
        // Whatever the action itself captured by reference must still live until Run is over.
        script.Dialog(id, [a](pui::TopWnd& w) { a(*w.AsDialog()); });
    }
    // Queue the handlers before calling this; results are ready when it returns.
    void Run() { Skip_RunDocDlg(Frame(), 1); }
    std::vector<std::string> RowsAfter(Action before = nullptr) {
        std::vector<std::string> rows;
        On(1346, [&](pui::Dialog& d) {
            if (before) before(d);
            rows = Rows(d, kSources);
            d.Press(pui::kIdCancel);
        });
        Run();
        return rows;
    }
    // Sets a route on doc 1 itself: codes and first (and last) destinations.
    void Set(int type, int source, int q, int target, std::vector<std::vector<int>> entries) {
        // Both tables are indexed by answer code, so a code must lie in 0 to 255. Codes without an
        // entry keep 0, which means no destination.
        int16_t first[256] = {}, last[256] = {};
        for (auto& e : entries) {
            first[e[0]] = int16_t(e[1]);
            // An entry of two numbers is a skip, so its last destination stays 0. For a branch,
            // {1, 5, 6} puts 5 in first[1] and 6 in last[1].
            last[e[0]] = int16_t(e.size() > 2 ? e[2] : 0);
        }
        ASSERT_EQ(Skip_Set(Doc()->body, type, source, q, 0, target, "", first, last), 0);
    }
    // The number is a page in a paged survey and a tile in the other kinds. A screen questionnaire
    // shows pages in its dialog, yet its route is looked up here by tile. The result is null when
    // nothing is stored.
    SKIP_RCD* RouteFrom(int n) {
        return Doc_IsPagedSurvey(Doc()) ? Skip_GetForPage(Doc()->body, n)
                                        : Skip_GetForTile(Doc()->body, n);
    }
    // Turns a route into plain numbers for comparison: {code, first, last} for a branch and {code,
    // destination} for a skip. The type has to be asked first because the two are read by
    // different functions.
    std::vector<std::vector<int>> Entries(const SKIP_RCD* r) {
        std::vector<std::vector<int>> v;
        // The cursor starts at 0 and is carried from one Next call to the following one, which is
        // how the loop moves on.
        int cursor = 0, code = 0, first = 0, last = 0;
        if (Skip_Type(r) == SKIP_TYPE_BRANCH)
            while (Skip_NextTriple(r, &cursor, &code, &first, &last))
                v.push_back({code, first, last});
        else
            while (Skip_NextPair(r, &cursor, &code, &first))
                v.push_back({code, first});
        return v;
    }
    Script script;
};

// Tiles are numbered straight through the pages: Q1 is tile 1, the graphic written as 0 is tile 2,
// Q2 is tile 3, and Q3 on page 2 is tile 4. Tile 4 is not listed as a source.
TEST_F(SkipsTest, PaperQuestionnaireListsTilesBeforeTheLast) {
    AddQuestions(3, kYesNo);
    Paper({{1, 0, 2}, {3}});
    std::vector<std::string> combo, answers, dests;
    On(1346, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kSourceLabel), "Tiles to skip or branch from:");
        EXPECT_FALSE(d.Item(kGoto).IsShown());
        EXPECT_EQ(Rows(d, kSources),
                  (std::vector<std::string>{"T1/Q1: Q1 has no skip or branch.",
                                            "T2: Graphic tile -- no skip/branch",
                                            "T3/Q2: Q2 has no skip or branch."}));
        EXPECT_FALSE(d.Item(kEdit).IsEnabled());
        // Picks the row by its data value, here tile number 3, and not by its index.
        ChooseData(d, kSources, 3);
        // The press opens dialog 1347 and comes back after its handler has pressed OK, so the row
        // checked next already shows the new route.
        EXPECT_TRUE(d.Press(kSkip));
        EXPECT_EQ(Rows(d, kSources)[2], "T3/Q2: Q2 skip on Q2 = 1 go to 4");
        EXPECT_EQ(d.IsItemChecked(kSkip), 1);
        EXPECT_TRUE(d.Item(kEdit).IsEnabled());
        d.Press(pui::kIdOk);
    });
    On(1347, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetText(), "Set Skips");
        EXPECT_EQ(d.GetItemText(kHeading), "Skip from Tile 3 on Page 1");
        EXPECT_EQ(d.GetItemText(kDestLabel), "Goes to tile for selected answer:");
        combo = Rows(d, kQstCombo);
        EXPECT_EQ(d.Item(kQstCombo).GetCurSel(), 1); // the last question listed
        dests = Rows(d, kSingle);
        // The answer has to be chosen before the destination, because a destination is given to
        // the answer that is current.
        ChooseData(d, kAnswers, 1);
        ChooseData(d, kSingle, 4);
        answers = Rows(d, kAnswers);
        d.Press(pui::kIdOk);
    });
    Run();
    // Q3 is missing because it stands on tile 4, after the source tile 3. A skip can use a
    // question at or before its source.
    EXPECT_EQ(combo, (std::vector<std::string>{"Q1: Q1", "Q2: Q2"}));
    EXPECT_EQ(dests, (std::vector<std::string>{"Next tile, no skip", "T4/Q3: Q3"}));
    EXPECT_EQ(answers, (std::vector<std::string>{"1 to Tile 4 on Yes", "2 to Next on No",
                                                 "to Next on No Answer"}));
    // The answers that go to the next tile leave no entry, so just code 1 is stored.
    EXPECT_EQ(Entries(RouteFrom(3)), (std::vector<std::vector<int>>{{1, 4}}));
}

// Three gotos are tried, from pages 4, 1 and 2 in that order. The first is refused with a message
// box, the second exits the survey and the third goes to page 4.
TEST_F(SkipsTest, GotosOfAPagedSurvey) {
    AddQuestions(5, kYesNo);
    Paged({{1}, {2}, {3}, {4}, {5}});
    std::vector<std::string> dests;
    On(1346, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kSourceLabel), "Pages to skip or branch from:");
        EXPECT_EQ(Rows(d, kSources)[0],
                  "Page 1: Page 1 (start-login page) has no skip, branch or goto");
        EXPECT_EQ(Rows(d, kSources)[4],
                  "Page 5: Page 5 (finish send answers page) has no skip, branch or goto");
        // Page 4 is followed by the last page, so a goto has no different page to offer. Dialog
        // 1347 does not open, and the choice stays at none.
        ChooseData(d, kSources, 4);
        EXPECT_TRUE(d.Press(kGoto));
        EXPECT_EQ(d.IsItemChecked(kNone), 1);
        ChooseData(d, kSources, 1);
        EXPECT_TRUE(d.Press(kGoto));
        EXPECT_EQ(Rows(d, kSources)[0], "Page 1: Page 1 (start-login page) exit survey completed");
        ChooseData(d, kSources, 2);
        EXPECT_TRUE(d.Press(kGoto));
        EXPECT_EQ(Rows(d, kSources)[1], "Page 2: Page 2 always go to 4");
        d.Press(pui::kIdOk);
    });
    // Queued ahead of both settings dialogs because the refusal for page 4 comes first. That also
    // makes it number 1 in Shown, after the outer dialog at 0.
    script.MsgBox(pui::kIdOk);
    On(1347, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetText(), "Set GoTo");
        EXPECT_EQ(d.GetItemText(kHeading), "GoTo from Page 1 Page 1 (start-login page)");
        EXPECT_EQ(d.GetItemText(kDestLabel), "Goes to page:");
        for (int id : {int(kQstCombo), int(kRequire), int(kAnswers), int(kMulti)})
            EXPECT_FALSE(d.Item(id).IsShown()) << id;
        dests = Rows(d, kSingle);
        // The data value -1 is the row for ending the survey as completed, and the same -1 is
        // stored as the target.
        ChooseData(d, kSingle, -1);
        d.Press(pui::kIdOk);
    });
    On(1347, [&](pui::Dialog& d) {
        ChooseData(d, kSingle, 4);
        d.Press(pui::kIdOk);
    });
    Run();
    EXPECT_EQ(script.Shown()[1].text, "Cannot goto anywhere different from here.");
    EXPECT_EQ(script.Shown()[1].caption, "Skip-Branch-Goto");
    // Page 2 is left out for a goto from page 1, since the survey would go there anyway.
    EXPECT_EQ(dests, (std::vector<std::string>{"Page 3: Page 3", "Page 4: Page 4", "Page 5: Page 5",
                                               "Exit survey completed"}));
    EXPECT_EQ(RouteFrom(1)->target, -1);
    EXPECT_EQ(RouteFrom(2)->target, 4);
    char text[64];
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), text));
    EXPECT_NE(std::string(text).find("Skip-Branch edits"), std::string::npos) << text;
}

// Pages 4 and 5 hold a graphic and no question. With roles given explicitly, page 3 becomes the
// finishing page and the two after it are done-thanks pages.
TEST_F(SkipsTest, FinishingAndDoneThanksPages) {
    AddQuestions(3, kYesNo);
    Paged({{1}, {2}, {3}, {0}, {0}});
    Pages()->flags |= PAGELIST_EXPLICIT_ROLES;
    Doc_GetPage(Doc(), 3)->flags |= PAGE_FINAL;
    Doc_GetPage(Doc(), 4)->flags |= PAGE_CLOSING;
    Doc_GetPage(Doc(), 5)->flags |= PAGE_CLOSING;
    std::vector<std::string> dests;
    On(1346, [&](pui::Dialog& d) {
        EXPECT_EQ(Rows(d, kSources)[3], "Page 4: Page 4 (no questions done-thanks page)");
        // A done-thanks page can start no route, so even the choice for none is disabled.
        ChooseData(d, kSources, 4);
        for (int id : {int(kNone), int(kSkip), int(kBranch), int(kGoto)})
            EXPECT_FALSE(d.Item(id).IsEnabled()) << id;
        ChooseData(d, kSources, 3);
        EXPECT_FALSE(d.Item(kBranch).IsEnabled());
        // Press reports false for a disabled button, and no dialog opens that would need a queued
        // handler.
        EXPECT_FALSE(d.Press(kBranch));
        EXPECT_TRUE(d.Press(kSkip));
        d.Press(pui::kIdOk);
    });
    On(1347, [&](pui::Dialog& d) {
        dests = Rows(d, kSingle);
        EXPECT_EQ(Rows(d, kAnswers)[0], "1 to Next on Yes");
        ChooseData(d, kAnswers, 1);
        ChooseData(d, kSingle, 5);
        ChooseData(d, kAnswers, 2);
        ChooseData(d, kSingle, -1);
        EXPECT_EQ(Rows(d, kAnswers)[1], "2 exits completed on No");
        d.Press(pui::kIdOk);
    });
    Run();
    // Page 4 is offered although it is the next page, and the list has no row for going on without
    // a skip.
    EXPECT_EQ(dests, (std::vector<std::string>{"Page 4: Page 4 (no questions done-thanks page)",
                                               "Page 5: Page 5 (no questions done-thanks page)",
                                               "Exit survey completed"}));
    EXPECT_EQ(Entries(RouteFrom(3)), (std::vector<std::vector<int>>{{1, 5}, {2, -1}}));
    // No branch starts from a finishing page, nothing from a done-thanks one.
    CSkipsTiPg dlg(Frame());
    EXPECT_EQ(dlg.Prepare(0, 3, Doc(), SKIP_TYPE_BRANCH, nullptr), 0);
    EXPECT_EQ(dlg.Prepare(0, 4, Doc(), SKIP_TYPE_SKIP, nullptr), 0);
    // The counterpart to the refusals above: page 2 has no special role, so a branch from it is
    // accepted.
    EXPECT_EQ(dlg.Prepare(0, 2, Doc(), SKIP_TYPE_BRANCH, nullptr), 1);
}

// A skip and then a branch are first refused on OK and then corrected. The outer dialog is
// cancelled at the end, so even the corrected branch must not reach the document.
TEST_F(SkipsTest, RoutesThatBreakTheRulesAreNotSaved) {
    AddQuestions(5, kYesNo);
    Paged({{1}, {2}, {3}, {4}, {5}});
    On(1346, [&](pui::Dialog& d) {
        ChooseData(d, kSources, 1);
        d.Press(kSkip);
        EXPECT_EQ(d.IsItemChecked(kSkip), 1);
        // Page 1 already has a skip by now, so this press first asks whether to change the type
        // and then opens the branch settings.
        d.Press(kBranch);
        EXPECT_EQ(d.IsItemChecked(kBranch), 1);
        d.Press(pui::kIdCancel);
    });
    On(1347, [&](pui::Dialog& d) {
        d.Press(pui::kIdOk); // every answer goes to the next page
        // The refused OK leaves the dialog open, so the same handler can give answer 1 a real
        // destination and try again.
        EXPECT_FALSE(d.IsEnded());
        ChooseData(d, kAnswers, 1);
        ChooseData(d, kSingle, 3);
        d.Press(pui::kIdOk);
    });
    // The first box answers the refused skip, the second the question about changing from skip to
    // branch.
    script.MsgBox(pui::kIdOk);
    script.MsgBox(pui::kIdYes);
    On(1347, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetText(), "Set Branches");
        EXPECT_TRUE(d.Item(kMulti).IsShown());
        EXPECT_FALSE(d.Item(kSingle).IsShown());
        EXPECT_EQ(Rows(d, kMulti),
                  (std::vector<std::string>{"No pages included by answer", "Page 2: Page 2",
                                            "Page 3: Page 3", "Page 4: Page 4", "Page 5: Page 5"}));
        EXPECT_EQ(Rows(d, kAnswers).back(), "After branching go to ??");
        ChooseData(d, kAnswers, 1);
        EXPECT_TRUE(d.Item(kMulti).IsSelected(0)); // nothing included yet
        // Choose takes a row index and toggles that row, unlike ChooseData. Index 0 is the row for
        // no pages, which has to go off before pages are picked.
        d.Item(kMulti).Choose(0);
        ChooseData(d, kMulti, 2);
        ChooseData(d, kMulti, 3);
        EXPECT_EQ(Rows(d, kAnswers)[0], "1 include Page 2 to 3 on Yes");
        // Here -1 is the data of the row for the target after the branch, not an exit from the
        // survey.
        ChooseData(d, kAnswers, -1);
        EXPECT_TRUE(d.Item(kMulti).IsSelected(0)); // no target yet
        d.Item(kMulti).Choose(0);
        ChooseData(d, kMulti, 3);
        EXPECT_EQ(Rows(d, kAnswers).back(), "After branching go to 3");
        d.Press(pui::kIdOk); // the rejoin is the last included page
        // Moving it on saves the branch.
        d.Item(kMulti).Choose(2); // page 3 off
        ChooseData(d, kMulti, 4);
        EXPECT_EQ(Rows(d, kAnswers).back(), "After branching go to 4");
        d.Press(pui::kIdOk);
    });
    script.MsgBox(pui::kIdOk);
    Run();
    const auto& shown = script.Shown();
    // In order: the outer dialog, the skip settings, the refused skip, the change of type, the
    // branch settings and the refused branch.
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[2].text,
              "Unable to save this Skip setup because answer destination(s) unusable.");
    EXPECT_EQ(shown[2].caption, "Skip-Branch-GoTo");
    EXPECT_EQ(shown[3].text,
              "You asked to change this from Skip to Branch.  Do you want to proceed?");
    EXPECT_EQ(shown[5].text, "Unable to save this Branch setup because after branch not set.");
    // Cancel of the skips dialog drops the branch.
    EXPECT_EQ(RouteFrom(1), nullptr);
}

// The tick for a required answer changes the question and not the route. It must wait for OK in
// the outer dialog, be undone together with the route, and vanish on Cancel.
TEST_F(SkipsTest, RequiredAnswersWaitForOk) {
    AddQuestions(3, kYesNo);
    Paged({{1}, {2}, {3}});
    // Queues one complete edit of page 1: the outer dialog that asks for a skip and is confirmed,
    // then the settings handled by the given action.
    auto editSkip = [&](Action inSettings) {
        On(1346, [&](pui::Dialog& d) {
            ChooseData(d, kSources, 1);
            d.Press(kSkip);
            d.Press(pui::kIdOk);
        });
        On(1347, inSettings);
    };
    editSkip([](pui::Dialog& d) {
        EXPECT_EQ(d.IsItemChecked(kRequire), 0);
        // Code 0 is the row for no answer.
        ChooseData(d, kAnswers, 0);
        ChooseData(d, kSingle, 3);
        EXPECT_EQ(Rows(d, kAnswers).back(), "to Page 3 on No Answer");
        ChooseData(d, kAnswers, 1);
        ChooseData(d, kSingle, 3);
        // Requiring an answer removes the row for no answer along with the destination just given
        // to it. That is why the stored route has code 1 alone and no entry for code 0.
        d.Press(kRequire);
        EXPECT_EQ(Rows(d, kAnswers),
                  (std::vector<std::string>{"1 to Page 3 on Yes", "2 to Next on No"}));
        d.Press(pui::kIdOk);
    });
    Run();
    EXPECT_EQ(Entries(RouteFrom(1)), (std::vector<std::vector<int>>{{1, 3}}));
    EXPECT_EQ(Qst_Get(Store(), 1)->minAns, 1);
    // The snapshot taken on OK holds the old minimum.
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    EXPECT_EQ(Qst_Get(Store(), 1)->minAns, 0);
    EXPECT_EQ(RouteFrom(1), nullptr);

    // Cancel of the skips dialog keeps the minimums as they were.
    On(1346, [&](pui::Dialog& d) {
        ChooseData(d, kSources, 1);
        d.Press(kSkip);
        // The settings dialog was confirmed with the tick set, but this Cancel comes after it and
        // drops both the skip and the new minimum.
        d.Press(pui::kIdCancel);
    });
    On(1347, [](pui::Dialog& d) {
        d.Press(kRequire);
        ChooseData(d, kAnswers, 2);
        ChooseData(d, kSingle, 3);
        d.Press(pui::kIdOk);
    });
    Run();
    EXPECT_EQ(Qst_Get(Store(), 1)->minAns, 0);
    EXPECT_EQ(RouteFrom(1), nullptr);
}

TEST_F(SkipsTest, RowTextsAndProblemsOnOk) {
    ASSERT_EQ(AddQ("Yes or no", kYesNo), 1);
    ASSERT_EQ(AddQ("Rated", kRating), 2);
    ASSERT_EQ(AddQ("State", 28), 3);
    ASSERT_EQ(AddQ("Written", kWritten), 4);
    // Page and question numbers differ on purpose: page 2 holds Q3, page 3 holds Q4 and page 4
    // holds Q2. With one tile a page, tile and page numbers agree.
    Paged({{1}, {3}, {4}, {2}, {0}, {0}, {0}});
    Set(SKIP_TYPE_SKIP, 1, 1, 0, {{1, 3}, {2, -1}});
    std::vector<std::vector<int>> states;
    // Fifty-one entries give a row text far too long to show, which forces the cut checked below.
    for (int c = 1; c <= 51; c++)
        states.push_back({c, 5});
    Set(SKIP_TYPE_SKIP, 2, 3, 0, states);
    Set(SKIP_TYPE_SKIP, 3, 4, 0, {{1, 5}}); // a written question cannot carry it
    Set(SKIP_TYPE_BRANCH, 4, 2, 7, {{1, 5, 6}, {7, 6, 6}});
    std::vector<std::string> rows;
    On(1346, [&](pui::Dialog& d) {
        rows = Rows(d, kSources);
        d.Press(pui::kIdOk); // the problem is listed; Cancel keeps the dialog
        EXPECT_FALSE(d.IsEnded());
        d.Press(pui::kIdOk);
    });
    // The first OK is answered with Cancel and returns to the dialog, the second with Ok and
    // closes it despite the problem.
    script.MsgBox(pui::kIdCancel);
    script.MsgBox(pui::kIdOk);
    Run();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0], "Page 1: Page 1 (start-login page) skip on Q1 = 1 go to 3, 2 exits");
    // The first 52 characters run up to the third answer's code, so the beginning is checked
    // without depending on where the text is cut.
    EXPECT_EQ(rows[1].substr(0, 52), "Page 2: Page 2 skip on Q3 = 1 go to 5, 2 go to 5, 3 ");
    EXPECT_EQ(rows[1].substr(rows[1].size() - 3), "...");
    EXPECT_LT(rows[1].size(), 200u);
    EXPECT_EQ(rows[2], "Page 3: Page 3 edits have made the skip question unusable.");
    // Codes 1 and 7 appear as the ratings -3 and 3. The first includes a range, 5-6, while the
    // second has equal ends and shows a single 6.
    EXPECT_EQ(rows[3], "Page 4: Page 4 branch on Q2 = -3 include 5-6, 3 include 6, after go to 7");
    // The branch goes on to the last page, which therefore sends the answers.
    EXPECT_EQ(rows[6], "Page 7: Page 7 (finish send answers page) has no skip, branch or goto");
    EXPECT_EQ(
        script.Shown()[1].text,
        "These skip/branch definitions have one or more problems that will prevent their "
        "use:\r\n\r\n    * Skip/branch question missing, changed or not usable\r\n\r\nOk will "
        "close this dialog anyway. Cancel will allow further edits.");
    EXPECT_EQ(script.Shown()[1].caption, "Skips and Branches");
    EXPECT_EQ(script.Shown().size(), 3u);
}

// Rows name pages, but routes are kept by tile. Page 2 holds tiles 2 and 3, page 3 tile 4, and
// page 4 tile 5, so the stored destination 4 is shown as page 3.
TEST_F(SkipsTest, ScreenQuestionnaireRoutesFromItsLaidOutPages) {
    AddQuestions(4, kYesNo);
    Screen({{1}, {2, 3}, {4}, {0}});
    Set(SKIP_TYPE_GOTO, 1, 0, 4, {});       // left from when the survey was paged
    Set(SKIP_TYPE_SKIP, 2, 2, 0, {{1, 4}}); // from the first tile of page 2
    std::vector<std::string> rows, dests;
    On(1346, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kSourceLabel), "Pages to skip or branch from:");
        EXPECT_FALSE(d.Item(kGoto).IsShown());
        rows = Rows(d, kSources);
        // The row of page 2 carries 3, the number of the page's last tile, although the route was
        // set from tile 2.
        ChooseData(d, kSources, 3);
        d.Press(kEdit);
        d.Press(pui::kIdOk);
    });
    On(1347, [&](pui::Dialog& d) {
        EXPECT_EQ(d.GetItemText(kHeading), "Skip from Page 2");
        dests = Rows(d, kSingle);
        EXPECT_EQ(Rows(d, kAnswers)[0], "1 to Page 3 on Yes");
        ChooseData(d, kAnswers, 2);
        ChooseData(d, kSingle, 5);
        // Ticked before the copy is taken, so the clipboard text says that Q2 must be answered and
        // has no line for no answer.
        d.Press(kRequire);
        d.Press(kClip);
        d.Press(pui::kIdOk);
    });
    Run();
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Page 1 has no skips or branches (was goto, not available for this "
                        "document).",
                        "Page 2 skip on Q2 = 1 go to 3", "Page 3 has no skip or branch."}));
    EXPECT_EQ(dests, (std::vector<std::string>{"Next page, no skip", "Page 3", "Page 4"}));
    EXPECT_EQ(ClipText(), "Skip from Page 2\r\n\r\nOn Q2: Q2 -- must answer\r\n\r\n"
                          "1 to Page 3 on Yes\r\n2 to Page 4 on No\r\n");
    EXPECT_EQ(RouteFrom(1), nullptr);
    // After OK the route belongs to tile 3, the last of page 2, and keeps its old entry. The new
    // destination, page 4, is stored as tile 5.
    EXPECT_EQ(Entries(RouteFrom(3)), (std::vector<std::vector<int>>{{1, 4}, {2, 5}}));
}

TEST_F(SkipsTest, UsableQuestions) {
    ASSERT_EQ(AddQ("Yes or no", kYesNo), 1);
    ASSERT_EQ(AddQ("Rated", kRating), 2);
    ASSERT_EQ(AddQ("Rank", 20), 3);
    ASSERT_EQ(AddQ("Written", kWritten), 4);
    ASSERT_EQ(AddQ("Several", 7), 5);
    // Makes Q5 a question that accepts several answers. Such a question can carry a branch but not
    // a skip.
    Scale_GetRecord(Store()->scales, 7)->boxes->flags |= kBoxMulti;
    Paper({{1, 2, 3, 4, 5, 0}});
    // One pair for each tile, holding the number of the usable question or 0 for none. Tile 4 is
    // the written question and tile 6 the graphic, so neither serves a route.
    const int want[][2] = {{1, 1}, {2, 2}, {3, 3}, {0, 0}, {0, 5}, {0, 0}}; // skip, branch
    for (int t = 1; t <= 6; t++) {
        EXPECT_EQ(Skip_UsableQst(Doc()->body, t, SKIP_TYPE_SKIP), want[t - 1][0]) << t;
        EXPECT_EQ(Skip_UsableQst(Doc()->body, t, SKIP_TYPE_BRANCH), want[t - 1][1]) << t;
    }
}

} // namespace
