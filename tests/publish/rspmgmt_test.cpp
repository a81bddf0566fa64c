// The respondent management sheet on doc 1, a paged survey: the login
// methods and what they link and write, the refusals of its pages and the
// commit.
#include "logins_fixture.h"
#include "editing/docdlg.h"
#include "publish_ui/pin_dlg.h"
#include "publish_ui/rspmgmt.h"

namespace {

using pui::Dialog;
using pui::PropertySheet;

class RspMgmt : public LoginsTest {
protected:
    // Runs the sheet on doc 1 with the action, which must end it.
    // answers: the message boxes the sheet's OK brings, answered in turn.
    void Run(std::function<void(CRspMgmtWX&)> act, std::vector<int> answers = {}) {
        script.Sheet([act](PropertySheet& s) { act(static_cast<CRspMgmtWX&>(s)); });
        for (int a : answers)
            script.MsgBox(a);
        Pub_RunRespondentMgmt(Frame(), 1, nullptr);
        EXPECT_EQ(script.Pending(), 0u);
    }
    static Dialog& Page(PropertySheet& s, int i) { return *s.GetPage(i); }
    static std::vector<int> Pages(PropertySheet& s) {
        std::vector<int> v;
        for (int i = 0; i < s.GetPageCount(); i++)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
    // The first written scale whose sub-kind bits (0x780) are the value.
    int FirstWritten(uint32_t value) {
        for (int n = 1; n <= Store()->scales->count; n++)
            if (Scale_Kind(Sc(n)) == SC_WRITTEN && (Sc(n)->flags & 0x780) == value) return n;
        return 0;
    }
    std::string Bookmark(const WEB_SETTINGS* w) { return Notice(w, 15); }
    int Method() { return int((Web()->login->flags >> 11) & 15); }
};

const char* const kBookmarkText = "If you are going to be completing this survey later from this "
                                  "computer please bookmark this page or add it to your favorites.";

TEST_F(RspMgmt, SharedPasswordLinksTheFirstPasswordScaleAndTheBookmarkNotice) {
    const int pwdScale = FirstWritten(0x80);
    ASSERT_GT(pwdScale, 0);
    Run([&](CRspMgmtWX& s) {
        Dialog& p = Page(s, 0);
        EXPECT_EQ(Pages(s), std::vector<int>{1459});
        p.Item(2340).Click();
        EXPECT_EQ(Pages(s), (std::vector<int>{1459, 1462, 1461}));
        DOC_AUTO_CONTENT& links = s.LoginPage().Links();
        EXPECT_EQ(links.loginScale[0], pwdScale);
        EXPECT_EQ(links.loginLinks & 3, 2);
        EXPECT_EQ(p.GetItemText(5088), "New " + std::string(Sc(pwdScale)->name));
        EXPECT_EQ(p.GetItemText(5073), "Shared Password Entry");
        EXPECT_EQ(Bookmark(s.Web()), kBookmarkText);
        // The return code variant and back.
        p.Item(5172).Click();
        EXPECT_EQ(Login_Method(s.Login()), RSP_SHARED_RID);
        EXPECT_EQ(Bookmark(s.Web()), std::string(kBookmarkText) +
                                         "\r\n\r\nYou can also re-enter from any other computer "
                                         "using your personal access code _SERVER_SET_RID which "
                                         "you might want to write down.");
        p.Item(5172).Click();
        EXPECT_EQ(Bookmark(s.Web()), kBookmarkText);
        // Typed values with nothing typed: the "Logins" box, and OK saves.
        EXPECT_EQ(p.IsItemChecked(5169), 1);
        EXPECT_TRUE(p.Item(4978).IsShown());
        EXPECT_NE(p.Item(4978).TemplateStyles() & pui::kStylePassword, 0u);
        script.MsgBox(pui::kIdOk);
        s.Press(pui::kIdOk);
    });
    ASSERT_EQ(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].caption, "Logins");
    EXPECT_EQ(script.Shown()[1].text,
              "Password value is missing. Settings will be required to publish the project to the "
              "web server.\r\n\r\nClick Ok to save now anyway; Cancel to set.");
    EXPECT_EQ(Method(), RSP_SHARED);
    EXPECT_EQ(Bookmark(Web()), kBookmarkText);
    // The password entry became a new question on that scale.
    const int q = Login_GetPwdQst(Web()->login);
    ASSERT_GT(q, 0);
    EXPECT_EQ(Qst_Get(Store(), q)->scale, pwdScale);
    EXPECT_EQ(Label(q), "Login Shared Password");
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
}

TEST_F(RspMgmt, LoginsBoxCancelStaysAndKeepsTheProjectAsItWas) {
    Run([&](CRspMgmtWX& s) {
        Page(s, 0).Item(2340).Click();
        script.MsgBox(pui::kIdCancel);
        s.Press(pui::kIdOk);
        EXPECT_FALSE(s.IsEnded());
        Page(s, 0).SetItemText(4978, "secret1");
        s.Press(pui::kIdOk);
    });
    EXPECT_STREQ(Login_GetPwdValue(Web()->login), "secret1");
    for (const pui::Request& r : script.Shown())
        EXPECT_EQ(r.text.find("secret1"), std::string::npos);
}

TEST_F(RspMgmt, MethodMemoryAndNamePasswordBoxes) {
    const int q = AddQ("Member", ScaleOf(SC_WRITTEN));
    Run([&](CRspMgmtWX& s) {
        Dialog& p = Page(s, 0);
        p.Item(5071).Click();
        DOC_AUTO_CONTENT& links = s.LoginPage().Links();
        links.loginQst[1] = int16_t(q);
        links.loginScale[1] = Qst_Get(Store(), q)->scale;
        links.loginLinks = uint16_t(3u << 2);
        s.LoginPage().ShowControls();
        const std::string linked = p.GetItemText(5088);
        EXPECT_EQ(linked.substr(0, 4), "Q" + std::to_string(q) + ": ");
        p.Item(2345).Click();
        EXPECT_EQ(links.loginQst[1], 0);
        // Password unique: the left box is the name, and the strict match
        // is the name's.
        p.Item(5037).Click();
        EXPECT_EQ(p.GetItemText(5073), "Respondent \"Name\" Entry");
        EXPECT_EQ(p.GetItemText(5077), "Respondent \"Password\" Entry");
        EXPECT_EQ(p.GetItemText(5039), "Strict match to name");
        EXPECT_TRUE(p.Item(5039).IsShown());
        p.Item(5038).Click();
        EXPECT_FALSE(p.Item(5039).IsShown());
        p.Item(5071).Click();
        EXPECT_EQ(links.loginQst[1], q);
        EXPECT_EQ(links.loginLinks, uint16_t(3u << 2));
        EXPECT_EQ(p.GetItemText(5088), linked);
        p.Item(2345).Click();
        p.CheckItem(5039, 0);
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Method(), RSP_NONE);
    // Combination unique stores strict match set whatever the box said.
    Run(
        [&](CRspMgmtWX& s) {
            Dialog& p = Page(s, 0);
            p.Item(2345).Click();
            p.Item(5038).Click();
            p.CheckItem(5039, 0);
            s.Press(pui::kIdOk);
        },
        {pui::kIdOk});
    EXPECT_EQ(Method(), RSP_NAME_PWD);
    EXPECT_NE(Web()->login->flags & LOGIN_STRICT, 0u);
    EXPECT_EQ(Web()->login->flags & LOGIN_UNIQUE_MASK, LOGIN_PAIR_UNIQUE);
}

TEST_F(RspMgmt, NoticeTextRefusesAnEmptyWelcomeBack) {
    Doc_SetLoginAccess(Web(), RSP_OPEN);
    Run([&](CRspMgmtWX& s) {
        ASSERT_EQ(Pages(s), (std::vector<int>{1459, 1462, 1461}));
        ASSERT_TRUE(s.SetActivePage(2));
        Dialog& n = Page(s, 2);
        EXPECT_FALSE(n.Item(5129).IsShown()); // no password: no invalid-login notice
        const std::string welcome = n.GetItemText(5132);
        EXPECT_FALSE(welcome.empty());
        n.SetItemText(5132, "   ");
        script.MsgBox(pui::kIdOk);
        EXPECT_FALSE(s.SetActivePage(0));
        n.SetItemText(5132, "Welcome again");
        // The confirmation may be empty while it is disabled.
        n.SetItemText(5140, "");
        n.Item(5147).Click();
        EXPECT_FALSE(n.Item(5140).IsEnabled());
        s.Press(pui::kIdOk);
    });
    ASSERT_GE(script.Shown().size(), 2u);
    EXPECT_EQ(script.Shown()[1].text, "Required \"welcome back\" message is empty.");
    EXPECT_EQ(script.Shown()[1].caption, "LogIn Setup");
    EXPECT_EQ(Notice(Web(), 17), "Welcome again");
    EXPECT_TRUE(Web_ConfirmOff(Web()));
}

TEST_F(RspMgmt, NoHostingPageWithoutTheMarker) {
    Doc_SetLoginAccess(Web(), RSP_OPEN);
    Run([&](CRspMgmtWX& s) {
        EXPECT_EQ(Pages(s), (std::vector<int>{1459, 1462, 1461}));
        s.Press(pui::kIdCancel);
    });
}

class HostedRspMgmt : public RspMgmt {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        std::ofstream(root + "/prog/_BramwProj.txt") << "x";
        ASSERT_TRUE(Start());
        Prepare();
    }
};

TEST_F(HostedRspMgmt, InitialsAreTwoLetters) {
    Doc_SetLoginAccess(Web(), RSP_OPEN);
    Run([&](CRspMgmtWX& s) {
        ASSERT_EQ(Pages(s), (std::vector<int>{1459, 1462, 1461, 1478}));
        ASSERT_TRUE(s.SetActivePage(3));
        Dialog& b = Page(s, 3);
        b.SetItemText(4529, "a1");
        script.MsgBox(pui::kIdOk);
        EXPECT_FALSE(s.SetActivePage(0));
        b.SetItemText(4529, "ab");
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(script.Shown()[1].text, "Required project lead initials are not two letters.");
    EXPECT_EQ(script.Shown()[1].caption, "Bramwick");
    EXPECT_EQ(Notice(Web(), 20), "AB");
}

} // namespace

namespace {

// "Edit Login Setup..." of the questionnaire's General page runs the sheet on
// the properties sheet's working copy, which the properties sheet commits.
TEST_F(RspMgmt, EditLoginSetupFromTheDocumentProperties) {
    script.Sheet([&](PropertySheet& props) {
        props.SetActivePage(0);
        Dialog& gen = *props.GetActivePage();
        gen.Item(5149).SetText("Our survey");
        ASSERT_TRUE(gen.Item(5146).IsEnabled());
        script.Sheet([](PropertySheet& s) {
            s.GetPage(0)->Item(5070).Click();
            s.Press(pui::kIdOk);
        });
        gen.Item(5146).Click();
        EXPECT_EQ(Method(), RSP_NONE); // not before the properties sheet's OK
        props.Press(pui::kIdOk);
    });
    DocDlg_Properties(Frame(), 1, 0);
    EXPECT_EQ(script.Pending(), 0u);
    EXPECT_EQ(Method(), RSP_OPEN);
}

} // namespace

namespace {

// Make File opens the Make PIN File dialog preset for the login's
// uniqueness, after the note of the first request; a cancelled dialog
// changes nothing.
TEST_F(RspMgmt, MakeFilePresetsTheStructure) {
    MakePin_ResetNote();
    struct {
        int unique; // radio on the login page
        int preset; // radio checked in the Make PIN File dialog
    } cases[] = {{5037, 5035}, {5038, 5030}, {5036, 5029}};
    Run([&](CRspMgmtWX& s) {
        Dialog& p = Page(s, 0);
        p.Item(2345).Click();
        for (const auto& c : cases) {
            p.Item(c.unique).Click();
            if (&c == cases) script.MsgBox(pui::kIdOk);
            script.Dialog(1358, [&](pui::TopWnd& w) {
                EXPECT_EQ(w.AsDialog()->IsItemChecked(c.preset), 1) << c.unique;
                w.Press(pui::kIdCancel);
            });
            p.Item(5085).Click();
            EXPECT_EQ(p.GetItemText(5083), "");
            EXPECT_EQ(p.IsItemChecked(c.unique), 1);
        }
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(script.Shown()[1].caption, "Make Pins");
}

// Undo after OK puts the login settings back.
TEST_F(RspMgmt, UndoRestoresTheLogin) {
    Run([&](CRspMgmtWX& s) {
        Page(s, 0).Item(5070).Click();
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Method(), RSP_OPEN);
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
    Undo_Undo(Undo_GetStack());
    EXPECT_EQ(Method(), RSP_NONE);
}

} // namespace
