// The Typewell template publish driven through the seam on a saved File New
// project: the proposed path, the name rules, the folder and overwrite
// questions, a real template written and read back, the history entry, the
// path kept with the project, and a failing write.
#include "../answers/ans_fixture.h"
#include "platform/ui/testing/script.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/logins.h"
#include "project/projhist.h"
#include "project/websettings.h"
#include "publish_ui/twtpl.h"
#include "util/arrays.h"

#include <functional>
#include <string>

namespace {

using pui::testing::Script;

constexpr int kDlg = CTwPubDlg::kTemplate, kPath = CTwPubDlg::kPath, kResults = 1120;
constexpr const char* kFailLine = "\r\n\r\n****** Publishing incomplete due to error.";

struct TwPubTest : AnsTest {
    void SetUp() override {
        AnsTest::SetUp();
        if (HasFatalFailure()) return;
        InstallSdfHooks();
        project = Path("survey.zq5");
        Script s;
        ASSERT_EQ(Save(project), 1);
    }
    void TearDown() override {
        Pub_SetTypewellWriter(nullptr);
        AnsTest::TearDown();
    }
    // Runs the dialog: act on it (it presses OK or Cancel), the answers
    // that then queues asked in turn; the path box as first shown.
    std::string Run(Script& s, const std::function<void(pui::Dialog&)>& act,
                    const std::function<void()>& then = {}) {
        std::string shown;
        s.Dialog(kDlg, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            shown = d.GetItemText(kPath);
            act(d);
        });
        if (then) then();
        Pub_RunTypewellPublish(nullptr);
        return shown;
    }
    void Results(Script& s, bool lock = false) {
        s.Dialog(kResults, [this, lock](pui::TopWnd& w) {
            resultsLog = w.AsDialog()->GetItemText(3506);
            lockShown = w.AsDialog()->Item(4029).IsShown();
            if (lock) w.AsDialog()->CheckItem(4029, 1);
            w.Press(pui::kIdOk);
        });
    }
    std::vector<PROJ_HIST_ENTRY*> Publishes() {
        std::vector<PROJ_HIST_ENTRY*> v;
        PROJ_HISTORY* h = Proj_History(Proj_Get());
        PROJ_HIST_ENTRY* e = nullptr;
        for (int pos = 0; Proj_NextPublishHist(h, &pos, &e);)
            v.push_back(e);
        return v;
    }
    std::string Remembered() { return Docs()->twPath ? Docs()->twPath : ""; }
    std::string project;
    std::string resultsLog;
    bool lockShown = false;
};

TEST(TwPubPath, NameRules) {
    const std::pair<const char*, const char*> cases[] = {
        {"keys", "keys.sdt"},
        {"KEYS.SDT", "KEYS.SDT"},
        {"keys.sde", "keys.sde.sdt"},
        {"  /d/a.sdt/keys \t", "/d/a.sdt/keys.sdt"},
        {"/d/k\x01"
         "eys",
         "/d/keys.sdt"},
        {"c:\\d\\keys", "c:/d/keys.sdt"},
        {" \t ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pub_TypewellPathOf(c.first), c.second) << c.first;
}

// The first publish proposes the project's folder and name; the template is
// written, entered in the history and its path kept with the project.
TEST_F(TwPubTest, PublishWritesTemplateAndKeepsPath) {
    const std::string target = Path("out/deeper/keys");
    Script s;
    const std::string first = Run(
        s,
        [&](pui::Dialog& d) {
            d.SetItemText(kPath, target);
            d.Press(pui::kIdOk);
        },
        [&] {
            s.MsgBox(pui::kIdYes); // create the folder
            Results(s, true);
        });
    EXPECT_EQ(first, Path("survey.sdt"));
    ASSERT_GE(s.Shown().size(), 2u);
    EXPECT_EQ(s.Shown()[1].text,
              ".sdt publish-to directory " + Path("out/deeper") + " does not exist -- create it?");
    EXPECT_EQ(s.Shown()[1].caption, "Publish Typewell");
    const std::vector<uint8_t> b = Read(target + ".sdt");
    ASSERT_GT(b.size(), 438u);
    EXPECT_EQ(b[0] | (b[1] << 8), 432);
    EXPECT_EQ(b[430] & 7, 0); // kind 1
    const auto hist = Publishes();
    ASSERT_EQ(hist.size(), 1u);
    const std::string log = hist[0]->log ? hist[0]->log : "";
    EXPECT_EQ(log.rfind("Log of Typewell publish of template:\r\n    published to " + target +
                            ".sdt\r\n        written at ",
                        0),
              0u);
    EXPECT_NE(log.find("\r\n    from project " + project + "\r\n        last saved at "),
              std::string::npos);
    EXPECT_EQ(log.find("incomplete"), std::string::npos);
    EXPECT_EQ(resultsLog.find("Log of Typewell publish of template:"), 0u);
    EXPECT_EQ(hist[0]->flags & 0xF, 1u);
    EXPECT_STREQ(hist[0]->text, (target + ".sdt").c_str());
    EXPECT_NE(hist[0]->opTime, 0u);
    EXPECT_EQ(Remembered(), target + ".sdt");
    EXPECT_TRUE(lockShown);
    EXPECT_TRUE(Proj_IsChangeLocked(Proj_Access(Proj_Get()), 1));

    // Saved, closed and opened again: offered again.
    {
        Script q;
        ASSERT_EQ(Save(project), 1);
    }
    ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
    ASSERT_EQ(Open(project), 1);
    Script again;
    EXPECT_EQ(Run(again, [](pui::Dialog& d) { d.Press(pui::kIdCancel); }), target + ".sdt");
}

// No to the folder or the overwrite question keeps the dialog with the
// extension added; nothing is written or remembered.
TEST_F(TwPubTest, NoKeepsTheDialog) {
    for (bool folder : {true, false}) {
        const std::string typed = folder ? Path("missing/keys") : Path("old");
        if (!folder) Write(Path("old.sdt"), {1, 2, 3});
        Script s;
        std::string after;
        bool open = false;
        Run(
            s,
            [&](pui::Dialog& d) {
                d.SetItemText(kPath, typed);
                d.Press(pui::kIdOk);
                open = d.IsVisible();
                after = d.GetItemText(kPath);
                d.Press(pui::kIdCancel);
            },
            [&] { s.MsgBox(pui::kIdNo); });
        EXPECT_TRUE(open) << folder;
        EXPECT_EQ(after, typed + ".sdt");
        EXPECT_EQ(s.Shown()[1].text.find(folder ? ".sdt publish-to directory" : "File "), 0u);
        EXPECT_EQ(Remembered(), "");
    }
    EXPECT_EQ(Read(Path("old.sdt")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(pbase::DirExists(Path("missing")));
    // An empty name is refused.
    Script s;
    Run(
        s,
        [](pui::Dialog& d) {
            d.SetItemText(kPath, "  ");
            d.Press(pui::kIdOk);
            d.Press(pui::kIdCancel);
        },
        [&] { s.MsgBox(pui::kIdOk); });
    EXPECT_EQ(s.Shown()[1].text, "Template file name is empty.");
}

int FailingWriter(PROJECT*, void*, int, const char*, int, DOCUMENT*, MV_FILETIME*) {
    MORVELL_UTIL::Registered()->_ErrStat_report(0x660D, 1);
    return 1;
}

// A failing write: the File Error box, an unsuccessful results dialog, and a
// history entry whose log says the publish is incomplete.
TEST_F(TwPubTest, FailedWriteIsEnteredAsIncomplete) {
    Pub_SetTypewellWriter(FailingWriter);
    Script s;
    Run(
        s,
        [&](pui::Dialog& d) {
            d.SetItemText(kPath, Path("keys"));
            d.Press(pui::kIdOk);
        },
        [&] {
            s.MsgBox(pui::kIdOk); // the File Error box
            Results(s);
        });
    ASSERT_GE(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].caption, "File Error");
    EXPECT_NE(s.Shown()[1].text.find(Path("keys.sdt")), std::string::npos);
    const auto hist = Publishes();
    ASSERT_EQ(hist.size(), 1u);
    const std::string log = hist[0]->log ? hist[0]->log : "";
    ASSERT_GE(log.size(), std::string(kFailLine).size());
    EXPECT_EQ(log.substr(log.size() - std::string(kFailLine).size()), kFailLine);
    EXPECT_NE(log.find("last saved at "), std::string::npos);
    EXPECT_NE(resultsLog.find("****** Publishing incomplete due to error."), std::string::npos);
    EXPECT_FALSE(pbase::FileExists(Path("keys.sdt")));
    EXPECT_FALSE(lockShown);
}

// Typewell reads no web survey logins: the template of a web survey holds
// the report login's password only in the form the project keeps it,
// protected, never as typed.
TEST_F(TwPubTest, TheTemplateHoldsNoReportLoginPassword) {
    DOCUMENT* q = Proj_GetDoc(Docs(), Docs()->curQstnr);
    ASSERT_NE(q, nullptr);
    ASSERT_EQ(Doc_NewWebSettings(q), 0);
    const LOGIN_REC* l = Doc_WebSettings(q)->rptLogins[0];
    ASSERT_NE(l, nullptr);
    const std::string typed = Login_PwdText(l);
    ASSERT_EQ(typed.size(), 5u);
    ASSERT_EQ(Proj_SetTwTemplatePath(Docs(), Path("keys.sdt").c_str()), 0);
    VSTR log{};
    log.Initialize(0);
    EXPECT_EQ(Pub_WriteTypewellTemplate(Docs(), &log), 0);
    log.DeAlloc();
    std::string bytes;
    ASSERT_TRUE(pbase::ReadFileText(Path("keys.sdt"), bytes));
    EXPECT_EQ(bytes.find(typed), std::string::npos);
}

TEST_F(TwPubTest, WriteRefusesWithoutListOrPath) {
    VSTR log{};
    log.Initialize(0);
    EXPECT_EQ(Pub_WriteTypewellTemplate(nullptr, &log), 0xD003);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0xD132);
    ClearErrors();
    EXPECT_EQ(Pub_WriteTypewellTemplate(Docs(), &log), 0xD005);
    ClearErrors();
    EXPECT_TRUE(Publishes().empty());
    log.DeAlloc();
}

} // namespace
