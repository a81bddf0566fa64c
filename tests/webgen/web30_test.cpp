// The older-format publish: the file set of each variant against golden
// files, the pages in a parser and a browser, refused variants, failures,
// name digits, the history entry and the log file.
#include <cstdio>
#include <memory>

#include "project/projhist.h"
#include "questionnaire/qst_roles.h"
#include "hostile_check.h"
#include "questionnaire/languages.h"
#include "web30_fixture.h"

namespace {

using Publish30 = Web30Test;

// The DOM a headless browser makes of a page file ("" when it cannot run).
std::string BrowserDom(const std::string& path) {
    // The time limit ends a browser that hangs, and its error output is dropped so that dom holds
    // only the page. The path stands in single quotes for the shell, so it must not contain one
    // itself.
    const std::string cmd = "timeout 60 chromium-headless-shell --no-sandbox --disable-gpu "
                            "--dump-dom 'file://" +
                            path + "' 2>/dev/null";
    // unique_ptr does not call pclose for a null pointer, and the loop tests p before reading, so
    // a failed popen ends in an empty string. The exit status is not read either; a command that
    // fails without output looks the same.
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string dom;
    char buf[4096];
    for (size_t n; p && (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;)
        dom.append(buf, n);
    return dom;
}

TEST_F(Publish30, EachVariantWritesItsFileSet) {
    SmallSurvey();
    const std::vector<std::string> pages = {"svy_1", "svy_2", "svy_3"};
    struct {
        int mode, hosting;
        const char* golden;
        std::vector<std::string> files;
    } cases[] = {
        {3,
         0,
         "web30_perl.txt",
         {"content/index.htm", "content/svy_1.htm", "content/svy_2.htm", "content/svy_3.htm",
          "content/wxspacer.gif", "project/index.htm", "project/svy.cfg", "publish_log.txt"}},
        {4,
         0,
         "web30_a1b.txt",
         {"content/index.htm", "content/svy.asp", "content/svy_1.asp", "content/svy_2.asp",
          "content/svy_3.asp", "content/svy_Admin.asp", "content/wxspacer.gif", "project/index.htm",
          "project/svy.cfg", "publish_log.txt"}},
        {6,
         0,
         "web30_d1o.txt",
         {"content/index.htm", "content/svy.asp", "content/svy_1.asp", "content/svy_2.asp",
          "content/svy_3.asp", "content/svy_Admin.asp", "content/wxspacer.gif", "project/index.htm",
          "project/svy.cfg", "publish_log.txt"}},
        {6,
         1,
         "web30_hosted.txt",
         {"index.htm", "publish_log.txt", "svy.asp", "svy.cfg", "svy_1.asp", "svy_2.asp",
          "svy_3.asp", "wxspacer.gif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        CleanPub();
        // The hosted variant puts its files directly in the publish folder, so it runs without the
        // two sub-folders. Removing a folder that is not there is no error.
        if (c.hosting) {
            std::filesystem::remove_all(pub + "content");
            std::filesystem::remove_all(pub + "project");
        }
        Mode(c.mode, c.hosting);
        ASSERT_EQ(Publish(), 0) << errName;
        EXPECT_EQ(Files(), c.files);
        ExpectGolden(c.golden, Site());
        for (const std::string& f : Files()) {
            if (f.find(".htm") != std::string::npos || f.find(".asp") != std::string::npos) {
                EXPECT_EQ(ParseErrors(Pub(f)), "") << f;
            }
        }
    }
}

TEST_F(Publish30, PerlPagesLoadInABrowserWithTheirFields) {
    SmallSurvey();
    ASSERT_EQ(Publish(), 0) << errName;
    // Page 3 has no form, because a last page without the done-go-to option does not send
    // anything, but its fields must still load. The closing quote in each name tells Q02S34C,
    // answered on the page, from Q02S34C_FWD, carried from an earlier one.
    struct {
        const char* page;
        int forms;
        std::vector<std::string> fields;
    } cases[] = {
        {"svy_1.htm", 1, {"name=\"Q01S33W\"", "name=\"Q02S34C\"", "name=\"FPG_M002\""}},
        {"svy_2.htm", 1, {"name=\"Q01S33W_FWD\"", "name=\"Q02S34C_FWD\"", "name=\"Q03S35R\""}},
        {"svy_3.htm", 0, {"name=\"Q05S34C\"", "Select One"}},
    };
    for (const auto& c : cases) {
        const std::string dom = BrowserDom(pub + "content/" + c.page);
        ASSERT_FALSE(dom.empty()) << "chromium-headless-shell did not run";
        EXPECT_EQ(Count(dom, "<form"), size_t(c.forms)) << c.page;
        for (const std::string& f : c.fields)
            EXPECT_TRUE(Has(dom, f)) << c.page << ": " << f;
        // No server script shows as text.
        EXPECT_FALSE(Has(dom, "&lt;%")) << c.page;
        // "End If" has no character the browser would escape, so it is searched as written, while
        // a stray <% in the text would show up in the dumped DOM as &lt;%.
        EXPECT_FALSE(Has(dom, "End If")) << c.page;
    }
}

TEST_F(Publish30, TilesWithoutNewPageFlagsMakeOnePage) {
    const int s = AddScale(SC_WRITTEN);
    for (int i = 0; i < 3; ++i)
        Add(QstTile(AddQ(s, "Q"), ENTRY_WRITE_IN));
    Mode(4);
    ASSERT_EQ(Publish(), 0) << errName;
    EXPECT_TRUE(std::filesystem::exists(pub + "content/svy_1.asp"));
    EXPECT_FALSE(std::filesystem::exists(pub + "content/svy_2.asp"));
    const std::string cfg = Pub("project/svy.cfg");
    EXPECT_EQ(Count(cfg, "Survey_Page_"), 1u);
    EXPECT_TRUE(Has(cfg, "\r\nSurvey_Page_1\tsvy_1.asp\r\nNext_From_1\t0\r\n\r\nEndCfg\r\n"));
    EXPECT_EQ(Count(Pub("content/svy.asp"), "<% Case "), 1u);
}

TEST_F(Publish30, RefusedVariantsWriteNothing) {
    SmallSurvey();
    // The hosting flag matters as much as the mode: 4 is published without it and 6 with it, but 4
    // with it is refused. Mode 22, the mode the base fixture starts with, is refused too.
    const std::pair<int, int> refused[] = {{5, 0}, {8, 0}, {15, 0}, {22, 0}, {4, 1}, {5, 1}};
    for (const auto& [mode, hosting] : refused) {
        Mode(mode, hosting);
        EXPECT_EQ(Publish(), 0xD011) << mode << "/" << hosting;
        EXPECT_EQ(FirstErr(), std::make_pair(0x52A7, 0xD011));
        EXPECT_TRUE(Files().empty()) << mode;
        EXPECT_STREQ(errName, "");
        Clear();
    }
}

TEST_F(Publish30, AFolderThatCannotBeWrittenFailsAtTheFirstFile) {
    SmallSurvey();
    const std::string missing = dir + "missing/";
    Texts({{0, missing}});
    const std::pair<int, std::string> cases[] = {{3, missing + "project/index.htm"},
                                                 {4, missing + "content/svy.asp"}};
    // The two variants begin with different files, project/index.htm for Perl and content/svy.asp
    // for ASP, so the path left in errName shows that publishing stopped at the first one.
    for (const auto& [mode, path] : cases) {
        Mode(mode);
        EXPECT_NE(Publish(), 0);
        EXPECT_EQ(std::string(errName), path);
        EXPECT_GT(Errors(), 0);
        Clear();
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(Publish30, BaseNameThatIsNoPlainFileNameIsRefused) {
    SmallSurvey();
    for (const char* name : {"../svy", "a/b", ""}) {
        Texts({{1, name}});
        // A refused name gives 1 and leaves the error stack empty; there is no Clear here, and
        // TearDown would report a leftover entry.
        EXPECT_EQ(Publish(), 1) << name;
        EXPECT_TRUE(Files().empty());
    }
}

// The names and addresses a project file gives go into the pages' names,
// addresses and include lines: the server page's rules refuse them at the
// publish as on the page, with its message in the log, and nothing is
// written.
TEST_F(Publish30, NamesAndAddressesAreCheckedByTheServerPagesRules) {
    SmallSurvey();
    Mode(4);
    // Rules are applied in order and the first that fails gives the message. The first value holds
    // a quote as well as a blank but gets the message about blanks; the second has no blank and so
    // reaches the rule on quotes.
    const struct {
        int text;
        const char* value;
        const char* message;
    } cases[] = {
        {1, "svy\"><svg onload=alert(1)>",
         "Base file name for ASP cannot contain \\ or / or . characters, or blanks."},
        {1, "svy\"%>", "Base file name cannot contain quotes, <, >, % or control characters."},
        {1, "svy\nx", "Base file name cannot contain quotes, <, >, % or control characters."},
        {10, "javascript:alert(1)//",
         "The server Content URL does not begin with http:// or https://."},
        {10, "http://www.example.com/a b/",
         "The server Content URL should not contain any blanks."},
        {13, "/wx\"lib/",
         "ASP Library Script Virtual Sub-Directory cannot contain quotes, <, >, % or control "
         "characters."},
        {13, "c:/wxlib/", "ASP Library Script Virtual Sub-Directory has a : in it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The good value is kept and put back after the row, so that each row is refused for its
        // own text alone.
        const std::string kept = Web30_Text(web, c.text);
        Texts({{c.text, c.value}});
        EXPECT_EQ(Publish(), 1);
        EXPECT_EQ(Errors(), 0);
        EXPECT_NE(logText.find(c.message), std::string::npos) << logText;
        EXPECT_EQ(std::string(errName).rfind(c.message, 0), 0u) << errName;
        EXPECT_TRUE(Files().empty());
        Texts({{c.text, kept}});
    }
    // The script URL of a Perl site as well.
    Mode(3);
    Texts({{2, "javascript:x//"}});
    EXPECT_EQ(Publish(), 1);
    EXPECT_NE(logText.find("The server Script URL does not begin with http:// or https://."),
              std::string::npos);
}

// Every text of a 3.0 survey holds, in turn, each hostile text: the site has
// the shape of the same publish with plain texts, and the texts read back.
TEST_F(Publish30, EveryTextStaysText) {
    SmallSurvey();
    Mode(4);
    // Sets the survey's texts to one value, publishes into a cleaned folder and returns the files.
    // Since each call writes the same set of texts again, nothing of the previous text remains for
    // the next comparison.
    const auto publishWith = [&](const std::string& text) {
        const char* t = text.c_str();
        Texts({{5, text}, {6, text}, {7, text}, {8, text}, {9, text}});
        for (int i = 0; i < 3; ++i) {
            // The captions hold 20 characters and a terminator, so a longer text is cut here.
            std::snprintf(web->submit[i], 21, "%s", t);
            std::snprintf(web->reset[i], 21, "%s", t);
        }
        for (int q = 1; q <= Qst_Count(store); ++q) {
            Qst_SetText(Qst_Get(store, q), t, 0);
            QText(&web->questionTexts1, q, t);
            QText(&web->questionTexts2, q, t);
            QFlags(q, 1 | 2 | 4);
        }
        for (int n = 1; n <= store->scales->count; ++n) {
            SCALE_RCD* sc = Sc(n);
            if (sc->boxes && sc->boxes->labels)
                for (int i = 0; i < sc->boxCount; ++i)
                    Lang_SetLabel(sc->boxes->labels, 0, t, i);
            if (sc->endLabels)
                for (int i = 0; i < 3; ++i)
                    Lang_SetLabel(sc->endLabels, 0, t, i);
        }
        CleanPub();
        // EXPECT is used because ASSERT leaves its function with a bare return, which does not
        // compile in a lambda that returns a value.
        EXPECT_EQ(Publish(), 0) << errName << logText;
        EXPECT_EQ(Errors(), 0);
        return PublishedFiles(pub);
    };
    const auto plain = publishWith(PlainText());
    // Without this guard two publishes that wrote nothing would count as the same shape, and the
    // comparisons below would prove nothing.
    ASSERT_GT(plain.size(), 5u);
    EXPECT_TRUE(ShowsText(plain, PlainText()));
    for (const HOSTILE_TEXT& h : HostileTexts())
        ExpectSameShapes(plain, publishWith(h.text), h);
}

TEST_F(Publish30, PasswordTestWithoutItsQuestionFailsAtTheConfiguration) {
    SmallSurvey();
    // With no question behind the password test the configuration cannot be written. The missing
    // svy_1.htm shows that the configuration comes before the pages. project/index.htm comes
    // earlier still, so the folder is not expected to be empty.
    store->pwd->question = 0;
    EXPECT_EQ(Publish(), 0xD011);
    EXPECT_EQ(std::string(errName), pub + "project/svy.cfg");
    EXPECT_FALSE(std::filesystem::exists(pub + "project/svy.cfg"));
    EXPECT_FALSE(std::filesystem::exists(pub + "content/svy_1.htm"));
    Clear();
}

TEST_F(Publish30, QuestionnaireWithoutTilesGivesThree) {
    EXPECT_EQ(Publish(), 3);
    EXPECT_TRUE(Files().empty());
    EXPECT_STREQ(errName, "");
}

TEST_F(Publish30, NameDigitsFollowTheQuestionAndScaleCounts) {
    Qst_MakeWebRoleQsts(store);
    const int s = AddScale(SC_WRITTEN);
    const int q = AddQ(s, "First");
    Add(QstTile(q, ENTRY_WRITE_IN));
    QFlags(q, 1);
    const int scaleDigits = store->scales->count < 100 ? 2 : 3;
    const std::pair<int, int> cases[] = {{99, 2}, {100, 3}, {1000, 4}};
    for (const auto& [questions, digits] : cases) {
        // AddQuestions only adds until the store holds the given number and never removes, so the
        // table has to go upwards. At 99 questions a number takes two digits, at 100 three:
        // question 5 would be Q05, then Q005.
        AddQuestions(questions, s);
        CleanPub();
        ASSERT_EQ(Publish(), 0) << errName;
        char item[40], name[40];
        std::snprintf(item, sizeof item, "Forward_Ans\tQ%0*d, \r\n", digits, q);
        std::snprintf(name, sizeof name, "name=\"Q%0*dS%0*dW\"", digits, q, scaleDigits, s);
        EXPECT_TRUE(Has(Pub("project/svy.cfg"), item)) << questions;
        EXPECT_TRUE(Has(Pub("content/svy_1.htm"), name)) << questions;
    }
    // 100 scales or more give three digits.
    while (store->scales->count < 100)
        AddScale(SC_WRITTEN);
    CleanPub();
    ASSERT_EQ(Publish(), 0) << errName;
    char name[40];
    // Question numbers keep four digits from the last row's 1000 questions, and 100 scales give
    // three, so the two widths change independently.
    std::snprintf(name, sizeof name, "name=\"Q%04dS%03dW\"", q, s);
    EXPECT_TRUE(Has(Pub("content/svy_1.htm"), name));
}

TEST_F(Publish30, AddsAHistoryEntryAndWritesTheLog) {
    SmallSurvey();
    PROJ_HISTORY* h = Proj_History(Proj_Get());
    ASSERT_NE(h, nullptr);
    const int before = h->publishCount;
    ASSERT_EQ(Publish(), 0) << errName;
    ASSERT_EQ(h->publishCount, before + 1);
    // The newest entry is the last one. Its log, logText and the log file must all hold the same
    // text.
    const PROJ_HIST_ENTRY& e = h->publishes[h->publishCount - 1];
    EXPECT_EQ(uint32_t(e.flags & 0xF), 2u);
    EXPECT_STREQ(e.text, (pub + "svy").c_str());
    EXPECT_EQ(std::string(e.log), logText);
    EXPECT_NE(uint64_t(e.opTime), 0u);
    EXPECT_EQ(Pub("publish_log.txt"), logText);
    // A log file that cannot be written is only a warning.
    std::filesystem::remove(pub + "publish_log.txt");
    // A folder of the same name stands where the log should go, so the file cannot be opened for
    // writing. The sub-folder x keeps it from being empty, so a plain remove would not clear the
    // way either.
    std::filesystem::create_directories(pub + "publish_log.txt/x");
    ASSERT_EQ(Publish(), 0) << errName;
    EXPECT_TRUE(
        Has(logText, "\r\n\r\nWARNING: Unable to write log as " + pub + "publish_log.txt\r\n"));
}

} // namespace
