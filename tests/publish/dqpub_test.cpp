// The Diskvane publish sheet driven through the seam in the running
// program: its pages by operating mode, the leave-page checks, the answer
// tests page, and publishes that write a real template into the test's
// folder, whose header and log are read back.
#include <filesystem>
#include <functional>

#include "../editing/grid_sheet_fixture.h"
#include "platform/base/codec.h"
#include "project/kiosk.h"
#include "project/projhist.h"
#include "project/sdfile.h"
#include "publish_ui/dqpub.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/tile_access.h"
#include "util/packedstr.h"

namespace {

namespace fs = std::filesystem;

// Runs the publish command on a small questionnaire and checks the sheet's pages, the messages,
// the stored settings and the written template. SetUp makes new kiosk settings with a template
// path; a test adds questions and tiles, sets a mode and calls Run, which queues the sheet's
// action and the box answers before the command starts. Dq(s).Settings() is the sheet's working
// copy and K() the stored record, which Cancel leaves as it was. Messages() and Since() look only
// at what was shown after base was set. The password question belongs to the store, so TearDown
// resets it.
struct DqPubTest : GridSheetTest {
    void SetUp() override {
        GridSheetTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        FreshQuestions(0);
        ASSERT_EQ(Doc_NewKioskSettings(Doc(), 1), 0);
        // The folder is not created here: a publish is expected to ask whether it should, and the
        // tests queue a Yes for that.
        out = root + "/out/";
        Text(0, out + "survey.sddt");
        Doc()->pageCount = 1;
    }
    void TearDown() override {
        // Freed and then initialised again, so the record stays usable and holds no pointer to
        // freed text. This comes before the base TearDown, while the store is still there.
        if (PWD_QST* p = Store()->pwd) {
            Qst_FreePwdQst(p);
            Qst_InitPwdQst(p);
        }
        GridSheetTest::TearDown();
    }
    // The stored settings, not the copy the sheet is working on.
    KIOSK_SETTINGS* K() { return Doc()->qstnr->kiosk; }
    // Writes straight into the stored texts. The tests use 0 for the template path, 3 and 4 for
    // the To and From addresses, 5 for the mail subject, 10 for the kiosk password and 13 for the
    // invalid password message.
    void Text(int n, const std::string& t) { ReplaceStrIdxPS(&K()->moreTexts, t.c_str(), n); }
    std::string Stored(int n) { return DqPub_Text(K(), n); }
    // Clears the old mode bits first, so modes do not add up; m must fit inside DQ_A_MODE.
    void Mode(int m) { K()->flagsA = (K()->flagsA & ~DQ_A_MODE) | uint32_t(m); }
    static std::vector<int> Pages(pui::PropertySheet& s) {
        std::vector<int> v;
        for (int i = 0; i < s.GetPageCount(); ++i)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
    static CDqPubDlg& Dq(pui::PropertySheet& s) { return static_cast<CDqPubDlg&>(s); }
    static std::string Buf(pui::PropertySheet& s, int n) { return Dq(s).GetTextBuf(n, nullptr); }
    // Moves to the page of the template (the page left checks itself).
    static bool Go(pui::PropertySheet& s, int templateId) {
        for (int i = 0; i < s.GetPageCount(); ++i)
            if (s.GetPage(i)->TemplateId() == templateId) return s.SetActivePage(i);
        // A page that the current mode does not have gives false, just as a refused page change
        // does.
        return false;
    }
    // Question tile of q on page p: plain (typed) or with answer boxes.
    void Tile(int q, int page = 1, bool boxes = false) {
        DOCUMENT* d = Doc();
        TILE_REF r;
        Tile_NewRef(&r, boxes ? TILE_KIND_QST_BOXES : TILE_KIND_QST, 1, nullptr, nullptr);
        // The cast holds because both kinds asked for above are question tiles.
        static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        // Inserted behind the last tile, so afterwards count is the new tile's number: with two
        // tiles it goes in as 3, and SetPage gets 3. A failed assertion here ends only this
        // helper, not the test.
        ASSERT_GT(Tile_Insert(d->body, &r, d->body->count + 1, page, nullptr, 1, 1, 1), 0);
        SetPage(d->body->count, page);
    }
    void SetPage(int tile, int page) {
        TILE_REF r{};
        Tile_GetRef(Doc()->body, &r, tile, Store());
        Tile_GetPosPtr(&r)->page = page;
        // The page count only grows. A tile on page 2 raises it from 1 to 2, and a later tile on
        // page 1 leaves it at 2.
        if (Doc()->pageCount < page) Doc()->pageCount = int16_t(page);
    }
    // A grid of rows x cols new questions on the scale, on page p; its
    // questions in the grid's order.
    std::vector<int> GridOn(int rows, int cols, int scale, int page = 1) {
        // New questions are numbered on from the current count, so the grid's questions are those
        // from here to the count after MakeGrid. With four questions already there, a 2 by 1 grid
        // returns 5 and 6.
        const int first = Qst_Count(Store()) + 1;
        MakeGrid(rows, cols, scale);
        // Relies on the grid's tile being the last one in the body.
        SetPage(Doc()->body->count, page);
        std::vector<int> v;
        for (int q = first; q <= Qst_Count(Store()); ++q)
            v.push_back(q);
        return v;
    }
    SCALE_RCD* Scale(int n) { return Scale_GetRecord(Store()->scales, n); }
    // A checkbox scale that takes several answers.
    int MultiScale() {
        int n = ScaleOf(SC_CHECKBOX, true);
        // Reached only when the first search gives 0. The flag is set on the scale record itself,
        // so it changes every question on that scale; if there is no checkbox scale, no record is
        // touched.
        if (!n && (n = ScaleOf(SC_CHECKBOX)) > 0) Scale(n)->boxes->flags |= kBoxMulti;
        return n;
    }
    // Runs the command's sheet with the action and the answers to the
    // message boxes it shows; the results dialog is answered when asked and
    // its log kept.
    void Run(std::function<void(pui::PropertySheet&)> act, std::vector<int> boxes = {},
             bool results = false) {
        // The whole script is queued before the command starts: the sheet, then the boxes in the
        // order of the vector, then the results dialog.
        script.Sheet(std::move(act));
        for (int b : boxes)
            script.MsgBox(b);
        // To be asked for only when the publish gets as far as its results; a run that ends in
        // Cancel leaves it out.
        if (results)
            script.Dialog(1120, [this](pui::TopWnd& w) {
                // Copied while the dialog is open, since its controls cannot be read once it has
                // been closed.
                resultsLog = w.AsDialog()->GetItemText(3506);
                resultsText = w.AsDialog()->GetItemText(3001);
                w.Press(pui::kIdOk);
            });
        // Taken just before the command, so messages of an earlier run in the same test are not
        // counted again.
        base = script.Shown().size();
        Pub_RunDiskvanePublish(nullptr, Doc());
    }
    std::vector<pui::Request> Since() {
        return {script.Shown().begin() + long(base), script.Shown().end()};
    }
    // The messages shown since the last Run.
    std::vector<std::string> Messages() {
        std::vector<std::string> v;
        // The sheet and the results dialog are in the same record, so only the message boxes are
        // picked out.
        for (const pui::Request& r : Since())
            if (r.kind == pui::RequestKind::MessageBox) v.push_back(r.text);
        return v;
    }
    std::string LogOfLastPublish() {
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        // The last entry is kept apart from e, so the result does not depend on what the final
        // call, which returns false, does to e.
        PROJ_HIST_ENTRY* e = nullptr, *last = nullptr;
        for (int pos = 0; Proj_NextPublishHist(h, &pos, &e);)
            last = e;
        // An empty string stands for no publish as well as for an entry without a log.
        return last && last->log ? last->log : "";
    }
    int PublishCount() {
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        PROJ_HIST_ENTRY* e = nullptr;
        int n = 0;
        for (int pos = 0; Proj_NextPublishHist(h, &pos, &e);)
            ++n;
        return n;
    }
    // Mode m with the template path set and every page accepted: OK.
    void Publish(int m) {
        Mode(m);
        Text(10, "Adm1n");
        Run([](pui::PropertySheet& s) { s.Press(pui::kIdOk); }, {pui::kIdYes}, true);
    }

    std::string out;
    // Index into script.Shown() of the first request that belongs to the current run.
    size_t base = 0;
    // Set only by a Run with results true; otherwise they stay as they were.
    std::string resultsLog, resultsText;
};

TEST_F(DqPubTest, OpensOnlyWithTilesAndPagesFollowTheMode) {
    // Run is not used, because it queues a sheet and none opens here. So base has to be set by
    // hand before the command.
    base = script.Shown().size();
    script.MsgBox(pui::kIdOk);
    Pub_RunDiskvanePublish(nullptr, Doc());
    ASSERT_EQ(Messages(), std::vector<std::string>{"No question tiles in survey to publish."});
    EXPECT_EQ(Since()[0].caption, "Publish");

    Tile(AddQ("Name", ScaleOf(SC_WRITTEN)));
    Run([&](pui::PropertySheet& s) {
        // No mode has been chosen yet, so only the first two pages are there.
        EXPECT_EQ(Pages(s), (std::vector<int>{1382, 1407}));
        EXPECT_FALSE(s.Item(pui::kIdApply).IsShown());
        pui::Dialog& files = *s.GetPage(0);
        // Pressing a mode button changes the page list at once. Page 1383 comes with the kiosk
        // mode only, 1045 with kiosk and interviewer but not with self-administered.
        files.Press(CDqPub_Files::kKiosk);
        EXPECT_EQ(Pages(s), (std::vector<int>{1382, 1407, 1384, 1045, 1383, 1381}));
        EXPECT_EQ(DqPub_Mail(Dq(s).Settings()), 1);
        files.Press(CDqPub_Files::kSelf);
        EXPECT_EQ(Pages(s), (std::vector<int>{1382, 1407, 1384, 1381}));
        // Self-administered changes the mail setting to 2 and shows the To box; the interviewer
        // mode puts the setting back to 1 and hides the box.
        EXPECT_EQ(DqPub_Mail(Dq(s).Settings()), 2);
        EXPECT_EQ(DqPub_Output(Dq(s).Settings()), 1);
        EXPECT_TRUE(files.Item(CDqPub_Files::kTo).IsShown());
        files.Press(CDqPub_Files::kInterviewer);
        EXPECT_EQ(Pages(s), (std::vector<int>{1382, 1407, 1384, 1045, 1381}));
        EXPECT_EQ(DqPub_Mail(Dq(s).Settings()), 1);
        EXPECT_EQ(DqPub_Output(Dq(s).Settings()), 2);
        EXPECT_FALSE(files.Item(CDqPub_Files::kTo).IsShown());
        s.Press(pui::kIdCancel);
    });
    // Entry 0 of the run is the sheet itself.
    EXPECT_EQ(Since()[0].caption, "Publish for Diskvane");
    // Cancel leaves the questionnaire's settings as they were.
    EXPECT_EQ(DqPub_Mode(K()), 0);
}

// A question added since the last publish: the tests start afresh and the
// sheet opens with the re-check notice.
TEST_F(DqPubTest, QuestionsChangedSincePublish) {
    Tile(AddQ("Name", ScaleOf(SC_WRITTEN)));
    Mode(DQ_MODE_INTERVIEWER);
    // Marked as published with a count of 0 while there is one question: this mismatch is what
    // brings up the notice.
    K()->flagsB |= DQ_B_PUBLISHED;
    K()->questionCount = 0;
    base = script.Shown().size();
    // The notice comes before the sheet, so it has to be queued first; Run queues them the other
    // way round.
    script.MsgBox(pui::kIdOk).Sheet([&](pui::PropertySheet& s) {
        const KIOSK_SETTINGS* k = Dq(s).Settings();
        // The working copy already has the new count when the sheet opens.
        EXPECT_EQ(k->questionCount, 1);
        EXPECT_FALSE(k->flagsB & DQ_B_EDITED);
        s.Press(pui::kIdCancel);
    });
    Pub_RunDiskvanePublish(nullptr, Doc());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0],
              "Questionnaire edits may have affected the previous publishing settings.  A check "
              "of all tabs is recommended before clicking Ok.");
}

TEST_F(DqPubTest, TemplatePathAndDefaults) {
    Tile(AddQ("Name", ScaleOf(SC_WRITTEN)));
    Mode(DQ_MODE_INTERVIEWER);
    // Emptied so that the sheet has to fill in its own default subject.
    Text(5, "");
    // The ending is added unless the name already has it in either case. "survey.txt" keeps its
    // own ending in front of the new one, an ending in the folder name does not count, and blanks
    // around the path go.
    const std::pair<const char*, const char*> cases[] = {{"survey", "survey.sddt"},
                                                         {"survey.txt", "survey.txt.sddt"},
                                                         {"a.sddt/survey", "a.sddt/survey.sddt"},
                                                         {" SURVEY.SDDT ", "SURVEY.SDDT"}};
    Run([&](pui::PropertySheet& s) {
        EXPECT_EQ(Buf(s, 5), "Survey File Attached");
        EXPECT_EQ(Buf(s, 12),
                  "Please enter your initials, system ID or other source (1 to 12 characters):");
        pui::Dialog& files = *s.GetPage(0);
        for (const auto& [typed, kept] : cases) {
            files.Item(CDqPub_Files::kPath).Type(typed);
            // Leaving the page is what stores the path, so it can be read from the buffer only
            // after this.
            ASSERT_TRUE(s.SetActivePage(1)) << typed;
            EXPECT_EQ(Buf(s, 0), kept);
            ASSERT_TRUE(s.SetActivePage(0));
        }
        files.Item(CDqPub_Files::kPath).Type("  ");
        EXPECT_FALSE(s.SetActivePage(1));
        s.Press(pui::kIdCancel);
    }, {pui::kIdOk});
    // A single message for the whole run: none of the four paths before the blank one raised any.
    EXPECT_EQ(Messages(), std::vector<std::string>{"Template file name is empty."});
}

TEST_F(DqPubTest, ReturnMailAndPasswordPages) {
    const int name = AddQ("Name", ScaleOf(SC_WRITTEN));
    const int later = AddQ("Later", ScaleOf(SC_WRITTEN));
    Tile(name);
    // Put on page 2 to make it a question that cannot ask for the password.
    Tile(later, 2);
    Mode(DQ_MODE_SELF);
    // The stored password question stands on screen 2: it is not offered.
    PWD_QST* p = Store()->pwd;
    ASSERT_NE(p, nullptr);
    p->flags = PWD_ACTIVE;
    p->question = int16_t(later);
    Run([&](pui::PropertySheet& s) {
        // The flag follows the active password record when the sheet opens.
        EXPECT_TRUE(Dq(s).Settings()->flagsA & DQ_A_PASSWORD);
        pui::Dialog& files = *s.GetPage(0);
        // Both addresses are still missing. To is checked first, so From is reported only after To
        // has been filled in.
        EXPECT_FALSE(s.SetActivePage(1));
        files.Item(CDqPub_Files::kTo).Type("a@b.c");
        EXPECT_FALSE(s.SetActivePage(1));
        files.Item(CDqPub_Files::kFrom).Type("d@e.f");
        ASSERT_TRUE(s.SetActivePage(1));
        pui::Dialog& pwd = *s.GetPage(1);
        // Only the question on the first page is listed, with "None" ahead of it.
        EXPECT_EQ(Rows(pwd, CDqPub_Pwd::kQstList),
                  (std::vector<std::string>{"None", "Q" + std::to_string(name) + ": Name"}));
        ASSERT_TRUE(s.SetActivePage(0));
        // The stored question was not on offer, so leaving the page with nothing chosen drops the
        // password from the working copy.
        EXPECT_FALSE(Dq(s).Settings()->flagsA & DQ_A_PASSWORD);
        // A fixed value on the first question: the value box masks it.
        ASSERT_TRUE(s.SetActivePage(1));
        ChooseData(pwd, CDqPub_Pwd::kQstList, name);
        pwd.Press(CDqPub_Pwd::kFixed);
        EXPECT_TRUE(pwd.Item(CDqPub_Pwd::kValue).IsShown());
        // A fixed value has been chosen but not typed, which gives the third of the expected
        // messages.
        EXPECT_FALSE(s.SetActivePage(0));
        pwd.Item(CDqPub_Pwd::kValue).Type("Secret7");
        EXPECT_TRUE(s.SetActivePage(0));
        s.Press(pui::kIdCancel);
    }, {pui::kIdOk, pui::kIdOk, pui::kIdOk});
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Required email To: address missing",
                                        "Required email From: address missing",
                                        "Password value is missing."}));
    // Cancel: the store keeps its password question.
    EXPECT_EQ(p->question, later);
}

// One Kiosk page field typed, the page left: the message (empty: left).
TEST_F(DqPubTest, KioskPageChecks) {
    Tile(AddQ("Name", ScaleOf(SC_WRITTEN)));
    Mode(DQ_MODE_KIOSK);
    // One above the highest timeout the page accepts, 9999; the page is expected to open with 60
    // instead.
    DqPub_PopupTimeout(K()) = 10000;
    // An empty message means that the page may be left. The typed values sit near the limits: 29
    // is just under 30, "abc" is one character short, and "ab cd" is long enough but has a blank.
    struct Case {
        int id;
        const char* typed;
        const char* message;
    } cases[] = {
        {CDqPub_Kiosk::kPassword, "abc", "A password between 4 and 25 characters is required"},
        {CDqPub_Kiosk::kPassword, "ab cd",
         "The password must be all alphanumeric.  No blanks or puctuation."},
        {CDqPub_Kiosk::kPassword, "  ab12  ", ""},
        {CDqPub_Kiosk::kTimeout, "29", "A popup timeout between 30 and 9999 seconds is required"},
        {CDqPub_Kiosk::kTimeout, "9999", ""},
        {CDqPub_Kiosk::kCountdown, "", "A popup timeout between 0 and 999 seconds is required"},
        {CDqPub_Kiosk::kCountdown, "0", ""},
        {CDqPub_Kiosk::kWarning, " ", "A timeout dialog warning message is required"},
    };
    std::vector<std::string> expected;
    Run([&](pui::PropertySheet& s) {
        ASSERT_TRUE(Go(s, 1383));
        pui::Dialog& kiosk = *s.GetActivePage();
        EXPECT_EQ(kiosk.GetItemText(CDqPub_Kiosk::kTimeout), "60");
        EXPECT_EQ(kiosk.GetItemText(CDqPub_Kiosk::kCountdown), "15");
        // The kiosk program reads the password as typed: the page says so.
        std::string shown;
        // Gathers the text of the visible controls only, so a hidden note would not satisfy the
        // check.
        for (const pui::Control* c : kiosk.Controls())
            if (c->IsShown()) shown += c->GetText() + "\n";
        EXPECT_NE(shown.find("The template holds this password as typed"), std::string::npos)
            << shown;
        // Each round first fills all four fields with good values, so a refusal can only come from
        // the one field typed last.
        for (const Case& c : cases) {
            kiosk.Item(CDqPub_Kiosk::kPassword).Type("ab12");
            kiosk.Item(CDqPub_Kiosk::kTimeout).Type("60");
            kiosk.Item(CDqPub_Kiosk::kCountdown).Type("15");
            kiosk.Item(CDqPub_Kiosk::kWarning).Type("Still there?");
            kiosk.Item(c.id).Type(c.typed);
            // The page change must succeed exactly when no message is expected.
            EXPECT_EQ(s.SetActivePage(0), !*c.message) << c.typed;
            if (*c.message) expected.push_back(c.message);
            // After a refusal this page is still the current one; after an accepted change it has
            // to be opened again.
            ASSERT_TRUE(Go(s, 1383));
        }
        EXPECT_EQ(Buf(s, 10), "ab12");
        s.Press(pui::kIdCancel);
    }, std::vector<int>(5, pui::kIdOk));
    // Five of the eight cases are refused, which matches the five box answers given to Run.
    EXPECT_EQ(Messages(), expected);
}

TEST_F(DqPubTest, StartupRows) {
    const int name = AddQ("Interviewer", ScaleOf(SC_WRITTEN));
    Tile(name);
    Mode(DQ_MODE_INTERVIEWER);
    // Links row 1 directly to the question; the page then shows the question's text as its label.
    DqPub_SessionQst(K(), 1) = int16_t(name);
    Run([&](pui::PropertySheet& s) {
        ASSERT_TRUE(Go(s, 1045));
        pui::Dialog& st = *s.GetActivePage();
        EXPECT_EQ(st.GetItemText(CDqPub_Startup::kLabel1), "Interviewer");
        // A label without a link, then a link without a label: Yes un-links.
        st.Item(CDqPub_Startup::kLabel2).Type("Site");
        // Row 2 has a label but nothing to attach it to, so the page stays.
        EXPECT_FALSE(s.SetActivePage(0));
        st.Item(CDqPub_Startup::kLabel2).Type("");
        st.Item(CDqPub_Startup::kLabel1).Type("");
        // Row 1 is now linked without a label. The box is answered with Yes, which removes the
        // link and lets the page go; question 0 means no link.
        EXPECT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(Dq(s).startup.GetRow(1).question, 0);
        ASSERT_TRUE(Go(s, 1045));
        // With a scale set, row 3 may have a label and no linked question, so the page can be left
        // without a message.
        Dq(s).startup.GetRow(3).scale = int16_t(ScaleOf(SC_WRITTEN));
        st.Item(CDqPub_Startup::kLabel3).Type(std::string(500, 'x'));
        EXPECT_TRUE(s.SetActivePage(0));
        // The label is cut to its first 200 characters without a message.
        EXPECT_EQ(Dq(s).startup.GetRow(3).label, std::string(200, 'x'));
        s.Press(pui::kIdCancel);
    }, {pui::kIdOk, pui::kIdYes});
    ASSERT_EQ(Messages().size(), 2u);
    EXPECT_EQ(Messages()[0],
              "2 has a label but no linked question.  Please either link to a question or clear "
              "the label.");
    EXPECT_EQ(Messages()[1],
              "1 has a linked question but no label.  YES will un-link the question.  NO resumes "
              "editing for you to add the label.");
}

TEST_F(DqPubTest, AnswerTests) {
    const int number = AddQ("Age", ScaleOf(SC_NUMBERS));
    const int rating = AddQ("Score", ScaleOf(SC_RATING));
    const int dateScale = ScaleOf(SC_DATETIME);
    ASSERT_GT(dateScale, 0);
    // Gives the date scale a pattern as well, so its caption names both tests.
    DocSet_Util()->ShoStrCpy(&Scale(dateScale)->pattern, "00/00");
    const int date = AddQ("When", dateScale);
    const int multi = AddQ("Which", MultiScale());
    Tile(number, 1, true);
    Tile(rating);
    Tile(date, 1, true);
    Tile(multi, 1, true);
    const std::vector<int> grid = GridOn(2, 1, ScaleOf(SC_RATING));
    const int rankScale = ScaleOf(SC_RANK);
    ASSERT_GT(rankScale, 0);
    // Clears bits 2 to 4 and leaves the others; the grid on this scale is expected to offer the
    // rank test.
    Scale(rankScale)->rankFlags &= ~0x1Cu;
    const std::vector<int> ranks = GridOn(2, 2, rankScale);
    Mode(DQ_MODE_SELF);
    // Self-administered mode requires both addresses, and without them the first page could not be
    // left.
    Text(3, "a");
    Text(4, "b");
    Run([&](pui::PropertySheet& s) {
        ASSERT_TRUE(Go(s, 1381));
        pui::Dialog& p = *s.GetActivePage();
        auto show = [&](int q) { ChooseData(p, CDqPub_AnsTest::kList, q); };
        auto caption = [&] { return p.GetItemText(CDqPub_AnsTest::kGroup); };
        pui::Control& answer = p.Item(CDqPub_AnsTest::kAnswerOn);
        show(number);
        EXPECT_EQ(caption(), "Required test as Number");
        // A required test is shown as checked but cannot be switched.
        EXPECT_TRUE(answer.GetCheck() == 1 && !answer.IsEnabled());
        show(rating);
        EXPECT_EQ(caption(), "Required test Range");
        show(grid[0]);
        EXPECT_EQ(caption(), "Answer Test Not Applicable");
        EXPECT_FALSE(p.Item(CDqPub_AnsTest::kMustOn).IsEnabled());
        // Typed dates are always tested.
        show(date);
        EXPECT_EQ(caption(), "Required test as Date and on Pattern");
        EXPECT_EQ(p.GetItemText(CDqPub_AnsTest::kAnswerLine),
                  "<your date/time correction prompt> _ERR_DETAIL_");
        const std::vector<std::string> lines = Rows(p, CDqPub_AnsTest::kList);
        EXPECT_EQ(lines[2].rfind("Date/Pattern\tQ" + std::to_string(date) + ": When", 0), 0u)
            << lines[2];
        // A forced-rank column is switched as a whole, with its warning.
        show(ranks[0]);
        EXPECT_EQ(caption(), "Can test as Rank");
        p.Press(CDqPub_AnsTest::kAnswerOn);
        p.Item(CDqPub_AnsTest::kAnswerLine).Type("Rank them");
        // Choosing another row stores the warning typed for the first one.
        show(ranks[1]);
        const KIOSK_SETTINGS* k = Dq(s).Settings();
        // The list leaves out the question asked about, so a column of two rows gives one mate.
        const std::vector<int> mates = AnsTest_ColumnMates(ranks[0]);
        ASSERT_EQ(mates.size(), 1u);
        // A set bit means that the test is on. Of the four questions in the grid just the two in
        // the switched column may have it.
        for (int q : ranks)
            EXPECT_EQ((k->questionFlags[q - 1] & DQ_Q_ANSWER) != 0, q == ranks[0] || q == mates[0])
                << q;
        // Typed for ranks[0] only, yet its mate holds the same warning. The list is indexed from
        // 0, so question n is at n - 1.
        EXPECT_EQ((*Dq(s).TestWarnings())[size_t(mates[0] - 1)], "Rank them");
        // The counts go straight into the question, and stay after Cancel.
        show(multi);
        ASSERT_TRUE(p.Item(CDqPub_AnsTest::kMin).IsShown());
        ASSERT_TRUE(p.Item(CDqPub_AnsTest::kMin).Choose(1));
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Qst_Get(Store(), multi)->minAns, 1);
}

TEST_F(DqPubTest, SelfAdministeredPublishWritesTemplateAndLog) {
    const int name = AddQ("Name", ScaleOf(SC_WRITTEN));
    const int multi = AddQ("Which", MultiScale());
    Tile(name);
    Tile(multi, 2, true);
    // Page 3 has no tile, but its heading is still expected in the log.
    Doc()->pageCount = 3;
    // Must be set before the sheet opens, so that the answer tests page has a must test to switch
    // for this question.
    Qst_Get(Store(), multi)->minAns = 2;
    Text(3, "back@example.com");
    Text(4, "svy@example.com");
    Text(13, "Wrong password");
    PWD_QST* p = Store()->pwd;
    ASSERT_NE(p, nullptr);
    p->flags = PWD_ACTIVE | PWD_NO_CASE;
    p->question = int16_t(name);
    DocSet_Util()->ShoStrCpy(&p->text, "Secret7");
    Mode(DQ_MODE_SELF);
    K()->flagsB &= ~DQ_B_HELP_OFF; // the Help button on: the 3.0 program will do
    Run(
        [&](pui::PropertySheet& s) {
            ASSERT_TRUE(Go(s, 1381));
            pui::Dialog& t = *s.GetActivePage();
            ChooseData(t, CDqPub_AnsTest::kList, multi);
            t.Press(CDqPub_AnsTest::kMustOn);
            t.Item(CDqPub_AnsTest::kMustLine).Type("Two at least");
            s.Press(pui::kIdOk);
        },
        {pui::kIdYes}, true);
    ASSERT_TRUE(fs::exists(out + "survey.sddt"));
    std::vector<uint8_t> b;
    ASSERT_TRUE(pbase::ReadFileBytes(out + "survey.sddt", b));
    // The read below takes the four bytes 430 to 433, so the file must be long enough first.
    ASSERT_GT(b.size(), 434u);
    EXPECT_EQ(pbase::LoadU32(&b[2 + 428]) & 7u, 3u);
    EXPECT_TRUE(K()->flagsB & DQ_B_PUBLISHED);
    // Shows that the warning typed in the sheet reached the stored settings with OK.
    EXPECT_STREQ(PACKEDSTR::GetStr(K()->questionTexts1, multi - 1), "Two at least");
    ASSERT_EQ(Messages().size(), 1u); // the folder question
    EXPECT_EQ(Messages()[0], ".sddt publish-to directory " + root + "/out does not exist -- create it?");

    const std::string log = LogOfLastPublish();
    EXPECT_EQ(PublishCount(), 1);
    // The beginning of the shown log is compared with that of the log kept in the project history.
    EXPECT_EQ(resultsLog.substr(0, 40), log.substr(0, 40));
    auto at = [&](const std::string& t) { return log.find(t); };
    // The pieces are listed in the order in which the log must have them.
    const std::vector<std::string> ordered = {
        "Log of Diskvane publish of 1: ",
        "    published to " + out + "survey.sddt",
        "RUN-TIME FILES:\r\n\r\n   Respondents will need a 3.0E or later VU30.exe, or a new RI31.exe\r\n",
        "   Respondents will be self-administering on their own system.\r\n",
        "\r\n   A new data file will be created for each respondent.\r\n",
        "\r\n   EMail completed data files back as an attachment:\r\n      To: back@example.com\r\n"
        "      From: svy@example.com\r\n      Subject: Survey File Attached\r\n",
        "   Help About Survey: Contact ____",
        "   Returning File: Your answers are in the file _FILE_NAME_.",
        "   Before trying to Mail: Your answers are ready",
        "   If Unable to Mail: The system was unable",
        "PASSWORD ACCESS TEST:\r\n\r\n    Password question Q" + std::to_string(name) +
            ": Name\r\n       On the non-case-sensitive fixed value = ********\r\n",
        "   Password Invalid: Wrong password\r\n\r\n",
        "   Answer Errors Found: One or more",
        "\r\nSCREEN 1\r\n",
        "\r\nSCREEN 2\r\n    Q" + std::to_string(multi) +
            ": Which\r\n        Must have at least 2 answers\r\n            Warning: Two at least\r\n",
        "\r\nSCREEN 3\r\n",
    };
    size_t last = 0;
    for (const std::string& t : ordered) {
        // Each search starts at the top of the log and gives the first place, which may not lie
        // before that of the piece before it.
        const size_t pos = at(t);
        EXPECT_NE(pos, std::string::npos) << t << "\n---\n" << log;
        // A missing piece is reported once and skipped; kept as the last position, it would make
        // the pieces after it fail as well.
        if (pos == std::string::npos) continue;
        EXPECT_GE(pos, last) << t;
        last = pos;
    }
    // The fixed password value may not appear in the log, which prints asterisks in its place.
    EXPECT_EQ(at("Secret7"), std::string::npos);
    EXPECT_NE(resultsText.find("either the VU30 or RI31 exe"), std::string::npos) << resultsText;
}

TEST_F(DqPubTest, KioskPublishSessionQuestionsAndRankColumns) {
    const int name = AddQ("Name", ScaleOf(SC_WRITTEN));
    Tile(name);
    const int rankScale = ScaleOf(SC_RANK);
    ASSERT_GT(rankScale, 0);
    Scale(rankScale)->rankFlags &= ~0x1Cu;
    const std::vector<int> ranks = GridOn(2, 3, rankScale);
    Mode(DQ_MODE_KIOSK);
    Text(10, "Adm1n");
    // Counted after the grid was made, so the one extra question afterwards comes from the
    // publish.
    const int before = Qst_Count(Store());
    Run(
        [&](pui::PropertySheet& s) {
            // Row 2 gets a scale and a label but no question, so the publish has to create one and
            // link it.
            Dq(s).startup.GetRow(2).scale = int16_t(ScaleOf(SC_WRITTEN));
            Dq(s).startup.GetRow(2).label = "Station";
            ASSERT_TRUE(Go(s, 1045));
            s.GetActivePage()->Item(CDqPub_Startup::kLabel2).Type("Station");
            ASSERT_TRUE(Go(s, 1381));
            pui::Dialog& t = *s.GetActivePage();
            // In a 2 by 3 grid these three questions lie in three different columns, whether it is
            // numbered by rows or by columns.
            for (int q : {ranks[0], ranks[2], ranks[4]}) {
                ChooseData(t, CDqPub_AnsTest::kList, q);
                // Pressed only when the test is off, since a press on a test that is already on
                // would switch it off.
                if (t.IsItemChecked(CDqPub_AnsTest::kAnswerOn) != 1)
                    t.Press(CDqPub_AnsTest::kAnswerOn);
            }
            ASSERT_TRUE(Go(s, 1383));
            pui::Dialog& k = *s.GetActivePage();
            k.Item(CDqPub_Kiosk::kPassword).Type("Adm1n");
            s.Press(pui::kIdOk);
        },
        {pui::kIdYes}, true);
    ASSERT_EQ(Qst_Count(Store()), before + 1);
    // The new question comes last, so its number is the old count plus one.
    EXPECT_EQ(DqPub_SessionQst(K(), 2), before + 1);
    EXPECT_STREQ(Qst_GetText(Qst_Get(Store(), before + 1), 0, 1), "Station");
    const std::string log = LogOfLastPublish();
    EXPECT_NE(log.find("   Respondents will need a copy of the RI31.exe\r\n"), std::string::npos);
    EXPECT_NE(log.find("Survey is configured to be installed on a kiosk."), std::string::npos);
    EXPECT_NE(log.find("PASSWORD ACCESS TEST:\r\n\r\n   None\r\n"), std::string::npos);
    EXPECT_EQ(log.find("Password Invalid:"), std::string::npos);
    // The kiosk password is needed for the publish but must not be printed in the log.
    EXPECT_EQ(log.find("Adm1n"), std::string::npos);
    size_t named = 0;
    // Counts the matches; the step by one after each match keeps the search from finding the same
    // place again.
    for (size_t at = 0; (at = log.find("Has answer test on Force Rank", at)) != std::string::npos;
         ++at)
        ++named;
    // One mention for each column, not one for each of the six questions.
    EXPECT_EQ(named, 3u);
    EXPECT_NE(resultsText.find("the RI31.exe available"), std::string::npos) << resultsText;
}

TEST_F(DqPubTest, FailedWriteShowsFileErrorAndKeepsNoHistory) {
    Tile(AddQ("Name", ScaleOf(SC_WRITTEN)));
    // With the folder already there the publish does not ask about creating it, so the only box is
    // the error.
    ASSERT_TRUE(pbase::CreateDir(out));
    const SDF_WRITE_HOOKS saved = Sdf_WriteHooks();
    SDF_WRITE_HOOKS failing = saved;
    // Any picture write now reports 7, a failure, in the middle of writing the template.
    failing.writePictures = [](TILE_RCDIO&, int64_t) { return 7; };
    Sdf_SetWriteHooks(&failing);
    Mode(DQ_MODE_INTERVIEWER);
    Run([](pui::PropertySheet& s) { s.Press(pui::kIdOk); }, {pui::kIdOk}, true);
    // The hooks are shared by the whole program. They go back before the first assertion, which
    // could otherwise leave the test with the failing ones still set.
    Sdf_SetWriteHooks(&saved);
    ASSERT_EQ(Messages().size(), 1u);
    // Entry 0 is the sheet and entry 1 the error box; the results dialog still follows, with a log
    // that says the publish is incomplete.
    EXPECT_EQ(Since()[1].caption, "File Error");
    EXPECT_NE(resultsLog.find("****** Publishing incomplete due to error."), std::string::npos);
    // A failed write leaves no partial template behind and adds no entry to the history.
    EXPECT_FALSE(fs::exists(out + "survey.sddt"));
    EXPECT_EQ(PublishCount(), 0);
    // The settings were committed before the write.
    EXPECT_TRUE(K()->flagsB & DQ_B_PUBLISHED);
}

} // namespace
