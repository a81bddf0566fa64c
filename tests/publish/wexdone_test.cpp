// The publish results dialog and its upload: the heading, log and buttons
// after a good and a failed publish, and the upload of the send lists to a
// folder site (everything sent, sets failing in part or whole, the control
// panel page, a missing server folder) and to an FTP server.
#include <filesystem>

#include "platform/ui/system.h"
#include "project/docsettings.h"
#include "publish_ui/wexdone.h"
#include "svr_fixture.h"

namespace {

using pui::testing::Script;

// Publishes nothing itself: it hands a finished publish to the results dialog, presses the
// dialog's buttons from a script and compares the boxes shown, the files on the test servers and
// the send lists left on the site. The fixture links a questionnaire document to the web settings
// and writes three small files into the publish folder as upload material. A test fills a site's
// lists, calls the upload helper with the answers in the order the boxes appear, then reads the
// texts it kept. A list that becomes null was sent; one still there is left for another try.
class WexDone : public SvrSites {
protected:
    void SetUp() override {
        SvrSites::SetUp();
        // A fatal failure in the base class ends only that function, so without this check the
        // setup would go on with a fixture that is half made.
        if (HasFatalFailure()) return;
        qstnr.web = web;
        doc.flags = (doc.flags & ~uint32_t(DOC_KIND_MASK)) | DOC_QSTNR;
        // Only the kind bits are replaced; the other document flags stay as they were.
        doc.qstnr = &qstnr;
        Select(kLocal);
        for (const char* n : {"a.htm", "b.gif"})
            NetServers::WriteFile(pub + "Content/" + n, std::string("content ") + n);
        NetServers::WriteFile(pub + "Project/s.cfg", "Mode=Test\r\n");
    }
    void TearDown() override {
        // The lists were allocated here through util, so they are freed while the base fixture and
        // its sites still exist.
        for (int n : {kOwn, kHosted, kLocal})
            Lists(n, nullptr, nullptr);
        SvrSites::TearDown();
    }
    // The site's send lists (through locals: its fields are not 8-byte
    // aligned).
    void Lists(int n, const char* content, const char* project) {
        SERVER_SITE* s = Site(n);
        void* old[2] = {s->pending1, s->pending2};
        // The old strings are released before the new ones are stored, so a test can call this
        // repeatedly. A null argument leaves that list null, meaning nothing to send.
        util.ShoFree(&old[0]);
        util.ShoFree(&old[1]);
        char* lists[2] = {nullptr, nullptr};
        if (content) util.ShoStrCpy(&lists[0], content);
        if (project) util.ShoStrCpy(&lists[1], project);
        s->pending1 = lists[0];
        s->pending2 = lists[1];
    }
    // A null list gets a visible text, so it can be compared as a string and is told apart from an
    // empty list.
    static std::string List(const void* l) { return l ? static_cast<const char*>(l) : "(none)"; }
    // "Now" on the dialog of site n; boxes are answered in turn and their
    // texts kept. The dialog's result.
    int Upload(int n, const std::vector<int>& answers, std::vector<std::string>* texts = nullptr) {
        CWexDone31 dlg;
        // The publish is reported as successful here, because after a failed one the button
        // clicked below is disabled.
        EXPECT_EQ(dlg.SetResults(&doc, n, "the log", 1, "", 1, ftp), 1);
        Script s;
        // The click starts the upload while the dialog is still open, so the message boxes queued
        // after this step are answered inside it.
        s.Dialog(1438, [](pui::TopWnd& w) { w.AsDialog()->Item(4890).Click(); });
        for (int a : answers)
            s.MsgBox(a);
        const int r = dlg.DoModal();
        shown.clear();
        // The script also records the results dialog itself; keeping message boxes alone makes
        // shown[0] the first question or message of this upload.
        for (const auto& q : s.Shown())
            if (q.kind == pui::RequestKind::MessageBox) shown.push_back(q.caption + ": " + q.text);
        if (texts) *texts = shown;
        controlPanel = dlg.ControlPanel();
        return r;
    }
    std::string ServerFile(const std::string& rel) {
        return NetServers::ReadFile(folderServer + rel);
    }

    DOCUMENT doc{};
    QSTNR_SETTINGS qstnr{};
    std::vector<std::string> shown;
    std::string controlPanel;
};

TEST_F(WexDone, HeadingLogAndButtons) {
    // One character more than the log box shows, so the cut at 9900 and the added notice are both
    // tested at their limit.
    const std::string log(9901, 'x');
    CWexDone31 dlg;
    ASSERT_EQ(dlg.SetResults(&doc, kLocal, log.c_str(), 0, "Stopped at page 2", 1, ftp), 1);
    // Site number 5 is refused with 0, on a separate dialog so that the one under test keeps its
    // results.
    EXPECT_EQ(CWexDone31().SetResults(&doc, 5, "", 1, "", 0, ftp), 0);
    Script s;
    s.Dialog(1438, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(d.GetItemText(4874),
                  "UNsuccessfully attempted a Wexform publish.\r\nThis log will not be kept unless "
                  "you copy it to the clipboard now.\r\nStopped at page 2");
        const std::string box = d.GetItemText(4873);
        EXPECT_EQ(box,
                  std::string(9900, 'x') +
                      "\n\n... MORE -- Copy to clipboard and display elsewhere to see all ...");
        EXPECT_FALSE(d.Item(4890).IsEnabled());
        EXPECT_EQ(d.GetItemText(4880), "Close");
        EXPECT_FALSE(d.Item(4872).IsVisible());
        // The copy is made before the dialog closes. It takes the whole log, 9901 characters, and
        // not the shortened text of the box.
        d.Item(4875).Click();
        d.Item(4880).Click();
    });
    EXPECT_EQ(dlg.DoModal(), CWexDone31::kLater);
    pui::ClipData clip;
    ASSERT_TRUE(pui::ClipboardGet(clip));
    EXPECT_EQ(clip.Text().size(), 9901u);
    EXPECT_EQ(dlg.LockChecked(), 0);

    CWexDone31 good;
    ASSERT_EQ(good.SetResults(&doc, kLocal, "short", 1, "", 1, ftp), 1);
    s.Dialog(1438, [&](pui::TopWnd& w) {
        pui::Dialog& d = *w.AsDialog();
        EXPECT_EQ(
            d.GetItemText(4874).rfind("Successfully completed a Wexform publish.\r\nA copy of "
                                      "the log below will be attached to the File History.",
                                      0),
            0u);
        EXPECT_TRUE(d.Item(4890).IsEnabled());
        // The box starts checked after a good publish. One click clears it, which is why
        // LockChecked gives 0 after the dialog has closed.
        EXPECT_EQ(d.IsItemChecked(4872), 1);
        d.Item(4872).Click();
        d.Item(4893).Click();
    });
    EXPECT_EQ(good.DoModal(), CWexDone31::kAdvanced);
    EXPECT_EQ(good.LockChecked(), 0);
}

TEST_F(WexDone, EverythingSentToAFolderSite) {
    Lists(kLocal, "|a.htm|b.gif|", "|s.cfg|");
    // A start page from earlier that is in neither list: the upload is expected to remove it.
    NetServers::WriteFile(folderServer + "www/svy/index.htm", "old start page");
    // The page has to exist on the web server, since the address is kept only when the control
    // panel can be reached.
    NetServers::WriteFile(HttpPath("surveys/svy/svy-cp.asp"), "control panel");
    EXPECT_EQ(Upload(kLocal, {pui::kIdYes}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Upload: Successful upload.\r\n\r\nWould you like to access this "
                        "project's Control Panel to finish the setup on the server?");
    EXPECT_EQ(ServerFile("www/svy/a.htm"), "content a.htm");
    EXPECT_EQ(ServerFile("www/svy/b.gif"), "content b.gif");
    EXPECT_EQ(ServerFile("data/svy/s.cfg"), "Mode=Test\r\n");
    EXPECT_FALSE(std::filesystem::exists(folderServer + "www/svy/index.htm"));
    EXPECT_EQ(List(Site(kLocal)->pending1), "(none)");
    EXPECT_EQ(List(Site(kLocal)->pending2), "(none)");
    EXPECT_EQ(controlPanel,
              "http://127.0.0.1:" + std::to_string(Port("http")) + "/surveys/svy/svy-cp.asp");

    // The control panel page missing: the address stays empty.
    std::filesystem::remove(HttpPath("surveys/svy/svy-cp.asp"));
    // The first upload emptied both lists, so a new one is set. With no project list, the content
    // file alone is sent.
    Lists(kLocal, "|a.htm|", nullptr);
    EXPECT_EQ(Upload(kLocal, {pui::kIdYes, pui::kIdOk}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(
        shown[1].rfind("Launch Control Panel: Unable to launch the control panel at http://", 0),
        0u);
    EXPECT_EQ(controlPanel, "");
}

TEST_F(WexDone, FailedSetsKeepTheirLists) {
    const std::string none = "Upload: Unable to send any of the published ";
    const struct {
        const char *content, *project, *message, *contentLeft, *projectLeft;
    } cases[] = {
        {"|x.htm|y.gif|", "|s.cfg|", "survey content files to the server.\r\n\r\n", "|x.htm|y.gif|",
         "(none)"},
        {"|x.htm|", "|t.cfg|", "files to the server\r\n\r\n", "|x.htm|", "|t.cfg|"},
    };
    // x.htm, y.htm and t.cfg are in no publish folder, so sending them fails. In the first case
    // s.cfg still goes and its list is cleared; in the second both sets fail, and the message
    // speaks of files in general.
    for (const auto& c : cases) {
        Lists(kLocal, c.content, c.project);
        EXPECT_EQ(Upload(kLocal, {pui::kIdOk}), CWexDone31::kLater);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], none + c.message);
        EXPECT_EQ(List(Site(kLocal)->pending1), c.contentLeft);
        EXPECT_EQ(List(Site(kLocal)->pending2), c.projectLeft);
    }
    // Some failing among several: they are named.
    Lists(kLocal, "|a.htm|x.htm|b.gif|y.htm|", "|s.cfg|");
    EXPECT_EQ(Upload(kLocal, {pui::kIdOk}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Upload: Unable to upload these files to the server: x.htm, "
                        "y.htm\r\n\r\n");
    // The whole list is kept, with a.htm and b.gif too although they are not named as failed, so
    // another try starts from the full set.
    EXPECT_EQ(List(Site(kLocal)->pending1), "|a.htm|x.htm|b.gif|y.htm|");
    EXPECT_EQ(List(Site(kLocal)->pending2), "(none)");
}

TEST_F(WexDone, AMissingServerFolder) {
    std::filesystem::remove_all(folderServer + "www/svy");
    Lists(kLocal, "|a.htm|", "|s.cfg|");
    EXPECT_EQ(Upload(kLocal, {pui::kIdNo}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("www/svy/ does not exist.  Do you want to create it now"),
              std::string::npos);
    EXPECT_EQ(List(Site(kLocal)->pending1), "|a.htm|");
    // Yes makes it and the upload goes on.
    EXPECT_EQ(Upload(kLocal, {pui::kIdYes, pui::kIdNo}), CWexDone31::kLater);
    EXPECT_EQ(ServerFile("www/svy/a.htm"), "content a.htm");
}

TEST_F(WexDone, UploadOverFtp) {
    Select(kOwn);
    // Both target folders are made beforehand, so a single box is expected.
    std::filesystem::create_directories(Root("/www/svy"));
    std::filesystem::create_directories(Root("/data/svy"));
    Lists(kOwn, "|a.htm|b.gif|", "|s.cfg|");
    EXPECT_EQ(Upload(kOwn, {pui::kIdNo}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 1u) << shown[0];
    EXPECT_EQ(NetServers::ReadFile(Root("/www/svy/b.gif")), "content b.gif");
    EXPECT_EQ(NetServers::ReadFile(Root("/data/svy/s.cfg")), "Mode=Test\r\n");
    EXPECT_EQ(List(Site(kOwn)->pending1), "(none)");
    // A configuration on the server in live mode stops before anything is
    // sent.
    NetServers::WriteFile(Root("/data/svy/svy.cfg"), "Survey_Name\tsvy\r\nMode=Live\r\n");
    Lists(kOwn, "|a.htm|", nullptr);
    EXPECT_EQ(Upload(kOwn, {pui::kIdOk}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("is in LIVE mode."), std::string::npos);
    // The list survives the stop, so the same files can be sent once the survey is no longer live.
    EXPECT_EQ(List(Site(kOwn)->pending1), "|a.htm|");
}

TEST_F(WexDone, HostingFolderClearedBeforeTheUpload) {
    Select(kHosted);
    // The hosting server's answer to the check before an upload: not live, so the upload may go on
    // to the question about old files.
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=F\r\nIsDiffBase=F\r\n");
    std::filesystem::create_directories(Root("/users/zq/acme/images"));
    NetServers::WriteFile(Root("/users/zq/acme/old.htm"), "old");
    NetServers::WriteFile(Root("/users/zq/acme/svy.css"), "old");
    Lists(kHosted, "|a.htm|", "|s.cfg|");
    EXPECT_EQ(Upload(kHosted, {pui::kIdYes, pui::kIdNo}), CWexDone31::kLater);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0].find("has previously published files in it."), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Root("/users/zq/acme/old.htm")));
    EXPECT_FALSE(std::filesystem::exists(Root("/users/zq/acme/svy.css")));
    // Clearing takes the old files but leaves the sub-folder in place.
    EXPECT_TRUE(std::filesystem::is_directory(Root("/users/zq/acme/images")));
    EXPECT_EQ(NetServers::ReadFile(Root("/users/zq/acme/a.htm")), "content a.htm");
    // On the hosting site content and project files share one folder, unlike the separate www and
    // data folders of the other sites.
    EXPECT_EQ(NetServers::ReadFile(Root("/users/zq/acme/s.cfg")), "Mode=Test\r\n");
}

} // namespace
