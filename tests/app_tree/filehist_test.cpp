/*
 * Runs the file history sheet and its import history editor under scripted input and checks the
 * texts they show. A test first puts entries, files, questions or figures into the fixture's
 * project, then queues its steps in a Script, then calls DoModal, which plays those steps before
 * it returns. Keep that order: a dialog finds its answers only if they are queued before it opens.
 * One test calls the line formatting directly, without a sheet.
 */
#include "app/filehist_dlg.h"
#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "report/figure.h"
#include "tests/support/held_file.h"
#include "tree_fixture.h"

#include <fstream>

#include <algorithm>
#include <cstring>

using pui::testing::Script;

namespace {

struct FileHistTest : TreeAppTest {
    PROJ_HISTORY* H() { return Proj_History(Proj_Get()); }
    // An import entry of the kind with its text and log, at day-spaced times.
    void AddImport(int kind, const char* text, const char* log = nullptr, uint32_t more = 0) {
        MORVELL_UTIL* u = App_GetUtil();
        PROJ_HIST_ENTRY e{};
        ASSERT_EQ(Proj_InitImportHist(u, &e, kind, 0), 0);
        e.flags |= more;
        // importCount is read before the entry is added, so the first entry gets the base time and
        // the third gets base + 2 * 864000000000. The history editor needs distinct, rising times
        // to cut at a date.
        e.opTime = e.secondTime =
            0x01D9000000000000ull + uint64_t(H()->importCount) * 864000000000ull;
        u->ShoStrCpy(&e.text, text);
        if (log) u->ShoStrCpy(&e.log, log);
        ASSERT_EQ(Proj_AddImportHist(H(), &e), 0);
    }
};

TEST_F(FileHistTest, ImportLinesByKind) {
    struct Case {
        int kind;
        uint32_t more;
        const char* text;
        const char* start;
    };
    const Case cases[] = {
        {7, 0x200, "survey.example.org|Spring", "Wexform at "},
        {7, 0x200, "survey.example.org", "Wexform at "},
        {3, HIST_IMP_TAB, "/data/answers.txt", "Tab-Delimited Import at "},
        {5, 0, "dsn=answers", "SQL Import at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PROJ_HIST_ENTRY e{};
        e.flags = (uint32_t(c.kind) << HIST_IMP_KIND_SHIFT) | c.more;
        // The entry borrows the literal and is not handed to a history, so the const_cast holds
        // only as long as the formatter just reads the text.
        e.text = const_cast<char*>(c.text);
        std::string line = FileHist_FmtEntry(1, &e);
        EXPECT_EQ(line.rfind(c.start, 0), 0u) << line;
        if (std::strcmp(c.text, "survey.example.org") == 0) {
            // The double space is where the survey name would stand: without a bar in the text the
            // name is empty and the whole text is taken as the server.
            EXPECT_NE(line.find("imported survey  from server survey.example.org"),
                      std::string::npos)
                << line;
        }
        if (c.kind == 3) {
            EXPECT_NE(line.find(" of file answers.txt "), std::string::npos) << line;
        }
        if (c.kind == 5) {
            EXPECT_NE(line.find("from database dsn=answers"), std::string::npos);
        }
    }
    EXPECT_EQ(FileHist_ExportKindName(4 | 0x10), std::string("Pollmark 2.0"));
    // Export kinds are numbered apart from import kinds: 7 formats as an import above but has no
    // export name and yields null.
    EXPECT_EQ(FileHist_ExportKindName(7), nullptr);
    EXPECT_EQ(FileHist_PublishTargetName(5), std::string("Web Report"));
}

TEST_F(FileHistTest, ProjectPageWithoutAFile) {
    Script s;
    s.Sheet([](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        EXPECT_EQ(p.GetItemText(2647), "Open Survey: [Untitled]");
        EXPECT_FALSE(p.Item(2649).IsShown());
        EXPECT_EQ(p.GetItemText(3713), "No Questions");
        EXPECT_EQ(p.GetItemText(3714), "No Respondents");
        EXPECT_FALSE(sh.Item(pui::kIdOk).IsShown());
        EXPECT_EQ(sh.Item(pui::kIdCancel).GetText(), "Close");
        sh.Press(pui::kIdCancel);
    });
    CHistDlg dlg("File History", nullptr, 0);
    dlg.DoModal();
    EXPECT_EQ(s.Shown()[0].pages, (std::vector<int>{1103, 1100, 1102, 1104}));
}

TEST_F(FileHistTest, ImportsPageShowsLogsAndEditHistoryRemovesTheOldest) {
    for (const char* name : {"/d/a.txt", "/d/b.txt", "/d/c.txt", "/d/e.txt"})
        AddImport(3, name, name[3] == 'a' ? "log of a" : nullptr);
    std::string long_log(12000, 'x');
    AddImport(4, "/d/f.dat", long_log.c_str());
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        ASSERT_TRUE(sh.SetActivePage(1));
        pui::PropertyPage& p = *sh.GetActivePage();
        pui::Control& list = p.Item(2933);
        ASSERT_EQ(list.GetCount(), 5);
        EXPECT_EQ(p.GetItemText(2934), "log of a");
        EXPECT_TRUE(p.Item(2943).IsEnabled());
        list.Choose(1);
        EXPECT_FALSE(p.Item(2943).IsEnabled());
        list.Choose(4);
        std::string shown = p.GetItemText(2934);
        // The 12000 characters are cut to 9900 and the notice is appended. The notice contains no
        // x, so the count measures the log part alone.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), 'x'), 9900);
        const std::string more =
            "... MORE -- Copy to clipboard and display elsewhere to see all ...";
        EXPECT_EQ(shown.substr(shown.size() - more.size()), more);
        // The click runs dialog 1370 and its message boxes to the end before it returns, so the
        // shortened list can be checked at once.
        p.Item(4031).Click();
        EXPECT_EQ(list.GetCount(), 2);
        EXPECT_NE(list.GetItemText(0).find("of file e.txt"), std::string::npos);
        sh.Press(pui::kIdCancel);
    });
    s.Dialog(1370, [](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetText(), "Edit Import History");
        EXPECT_EQ(d.GetItemText(4034), "Remove all 5 IMPORT items");
        w.Press(pui::kIdOk); // nothing chosen
        d.Item(4033).Click();
        w.Press(pui::kIdOk); // "Pick One"
        // Choice 0 is the prompt, so choice 3 is the third date and covers a.txt, b.txt and c.txt.
        d.Item(4032).Choose(3);
        w.Press(pui::kIdOk); // No: stays
        w.Press(pui::kIdOk);
    });
    // The answers are used in order: two acknowledgements for the incomplete choices, No to keep
    // the items and the dialog, then Yes to remove. Shown() follows the same run: 0 is the sheet,
    // 1 is dialog 1370, 2 to 5 are the boxes.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).MsgBox(pui::kIdNo).MsgBox(pui::kIdYes);
    CHistDlg dlg("File History", nullptr, 0);
    dlg.DoModal();
    EXPECT_EQ(s.Shown()[2].text, "Need to pick whether to remove all or a selection.");
    EXPECT_EQ(s.Shown()[3].text, "Need to pick a date to set removal limit.");
    EXPECT_EQ(s.Shown()[4].text.rfind("You have selected the 3 items at and before ", 0), 0u);
    EXPECT_EQ(H()->importCount, 2);
}

TEST_F(FileHistTest, ProjectPageWithAFileCountsQuestionsPerQuestionnaire) {
    const std::string filePath = root + "/data/survey.zq5";
    // The temporary stream is closed at the end of this statement, so the 3000 bytes are on disk
    // before the file is held and measured.
    std::ofstream(filePath) << std::string(3000, 'z');
    Fixture_HoldProjectFile(filePath);
    auto* store = static_cast<QST_STORE*>(Proj_Get()->slot[PS_QST_STORE]);
    for (int i = 0; i < 3; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        q.scale = 1;
        Qst_Insert(store, &q, 0, 1);
    }
    ASSERT_EQ(Qst_Count(store), 3);
    Proj_SetLock(Access(), 1, 1);
    ASSERT_TRUE(Proj_IsChangeLocked(Access(), 1));
    std::vector<std::string> texts;
    auto run = [&] {
        Script s;
        s.Sheet([&](pui::PropertySheet& sh) {
            pui::PropertyPage& p = *sh.GetActivePage();
            texts = {p.GetItemText(2647), p.GetItemText(2649), p.GetItemText(3713)};
            EXPECT_TRUE(p.Item(2649).IsShown());
            sh.Press(pui::kIdCancel);
        });
        CHistDlg dlg("File History", nullptr, 0);
        dlg.DoModal();
    };
    run();
    EXPECT_EQ(texts[0], "Open Survey: " + filePath);
    EXPECT_EQ(texts[1].rfind("Created ", 0), 0u) << texts[1];
    // 3000 bytes shows as 3 kb; dropping the fraction after dividing by 1024 would give 2.
    EXPECT_NE(texts[1].find("file size was 3 kb"), std::string::npos) << texts[1];
    // Multi-line statics keep their line breaks as '\n'.
    auto flat = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
        return t;
    };
    EXPECT_EQ(flat(texts[2]), "3 Questions in\n1 Questionnaire\n[Locked]");
    // The new questionnaire leaves the question count at 3, as that comes from the project's one
    // store, but turns the second line plural.
    ASSERT_GT(DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0), 0);
    run();
    EXPECT_EQ(flat(texts[2]), "3 Questions in\n2 Questionnaires\n[Locked]");
}

TEST_F(FileHistTest, ProjectPageCountsTheFiguresOfAllReports) {
    const std::string filePath = root + "/data/survey.zq5";
    std::ofstream(filePath) << "z";
    Fixture_HoldProjectFile(filePath);
    const int rpts = Proj_CountRpts(List(), 0);
    ASSERT_GT(rpts, 0);
    for (int i = 0; i < 2; ++i) {
        FIGURE f;
        Fig_Init(&f);
        f.type = 1;
        ASSERT_GT(Fig_Insert(Fig_ProjectList(), &f, 0, 1), 0);
        Fig_DetachContents(&f);
    }
    std::string forms, figures;
    Script s;
    s.Sheet([&](pui::PropertySheet& sh) {
        pui::PropertyPage& p = *sh.GetActivePage();
        forms = p.GetItemText(3714);
        figures = p.GetItemText(3715);
        sh.Press(pui::kIdCancel);
    });
    CHistDlg dlg("File History", nullptr, 0);
    dlg.DoModal();
    figures.erase(std::remove(figures.begin(), figures.end(), '\r'), figures.end());
    EXPECT_EQ(figures, "2 Figures in\n" + std::to_string(rpts) + " Report" + (rpts > 1 ? "s" : ""));
    EXPECT_EQ(forms, "No Respondents");
}

TEST_F(FileHistTest, EditHistoryOfAnotherKindEndsAtOnce) {
    Script s;
    CEditHist dlg(nullptr);
    // No step is scripted, so DoModal has to end by itself with Cancel.
    dlg.kind = 4;
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
}

} // namespace
