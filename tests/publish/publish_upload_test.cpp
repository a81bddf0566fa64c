// A paged survey published for an own server and uploaded from the publish
// results dialog to the FTP server of svr_site.py: every file of the two
// send lists arrives, and both lists are emptied; or, through Advanced, the
// advanced upload sheet sends the marked content files.
#include <cstring>
#include <filesystem>

#include "../webgen/publish_fixture.h"
#include "svr_fixture.h"
#include "platform/ui/testing/script.h"
#include "publish_ui/upload_adv.h"
#include "publish_ui/wexdone.h"

namespace {

using pui::testing::Script;

// SetUp builds the chain a test needs: the server root, then site definition 1 in the settings,
// then the loaded site, then the FTP connection. Each step reads what the one before it left
// behind, so the order matters.
class PublishUpload : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this test
        // the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        NetServers& s = NetServers::Get();
        ASSERT_TRUE(s.Ok());
        // Cleared before the folders are made. Files left in the root by an earlier upload could
        // make the later comparisons pass although nothing was sent.
        s.ClearRoot();
        // These paths join the definition's folders with the site's own: "www/" plus "svy/" takes
        // the content files, "data/" plus "svy/" the project files. A change to either part below
        // has to be made here too.
        for (const char* d : {"/www/svy", "/data/svy"})
            std::filesystem::create_directories(s.Root() + d);
        settings->WriteString("Internet", "CaFile", s.Text("ca"));
        SiteBench::WriteDefinition(*settings, 1, "Our server", 2,
                                   "http://127.0.0.1:" + std::to_string(s.Port("http")) + "/",
                                   "www/", "data/",
                                   "ftp://127.0.0.1:" + std::to_string(s.Port("ftp")) + "/");
        SERVER_SITE* site = Site();
        std::snprintf(site->name, sizeof site->name, "Our server");
        SiteText(site, SITE_UPLOAD_FOLDER, "svy/");
        SiteText(site, SITE_DOWNLOAD_FOLDER, "svy/");
        SiteText(site, SITE_ADMIN_PASSWORD, "Adm1n-Secret");
        // Comes after the definition is written and the site's fields are filled, because this
        // call turns the stored section into what the upload uses.
        ASSERT_EQ(Site_LoadDefinition(site, 0, nullptr), 1);
        ASSERT_EQ(Inet_NewFtp(&ftp, "Zentriq"), 0);
    }
    void TearDown() override {
        // Freed before the base fixture takes the rest down.
        Inet_FreeFtp(&ftp);
        PublishTest::TearDown();
    }
    // Must start as null: googletest runs TearDown even when SetUp stopped at a failed assert
    // before the connection was made.
    FTP_CONN* ftp = nullptr;
};

TEST_F(PublishUpload, APublishedSurveyIsUploaded) {
    ASSERT_EQ(Publish(), 0) << errName;
    // The names are copied now because a successful upload empties both lists, and the file
    // comparisons below still need them.
    const std::vector<std::string> content = Names(Site()->pending1);
    const std::vector<std::string> project = Names(Site()->pending2);
    ASSERT_FALSE(content.empty());
    ASSERT_FALSE(project.empty());
    const std::string log = Log();
    CWexDone31 dlg;
    ASSERT_EQ(dlg.SetResults(&paged, 1, log.c_str(), 1, "", 1, ftp), 1);
    {
        // DoModal blocks, so the click on the upload button and the answer to the box that follows
        // are queued first, in the order in which they are used up.
        Script s;
        s.Dialog(1438, [](pui::TopWnd& w) { w.AsDialog()->Item(4890).Click(); });
        s.MsgBox(pui::kIdNo);
        EXPECT_EQ(dlg.DoModal(), CWexDone31::kLater);
        // rfind with position 0 can match only at the start, so this is a test for a prefix;
        // whatever follows the first sentence is left open.
        EXPECT_EQ(s.Last().text.rfind("Successful upload.", 0), 0u) << s.Last().text;
    }
    const std::string root = NetServers::Get().Root();
    // Contents are compared, not just names, so a file cut short or altered on its way fails as
    // well.
    for (const std::string& n : content)
        EXPECT_EQ(NetServers::ReadFile(root + "/www/svy/" + n),
                  NetServers::ReadFile(Web_Paths()->contentFolder + n))
            << n;
    for (const std::string& n : project)
        EXPECT_EQ(NetServers::ReadFile(root + "/data/svy/" + n),
                  NetServers::ReadFile(Web_Paths()->projectFolder + n))
            << n;
    EXPECT_TRUE(std::filesystem::exists(root + "/data/svy/survey.cfg"));
    // Through locals: the site's fields are not 8-byte aligned.
    const void* left[2] = {Site()->pending1, Site()->pending2};
    EXPECT_EQ(left[0], nullptr);
    EXPECT_EQ(left[1], nullptr);
    EXPECT_EQ(dlg.LockChecked(), 1);
}

// An account the server lets only read: every file is refused, and the
// message tells what the server answered.
TEST_F(PublishUpload, RefusedFilesShowTheServersReply) {
    char section[SITE_SECTION_SIZE];
    Site_SectionName(1, section);
    // Overrides the user in the section SetUp wrote, number 1. SetUp has loaded that definition
    // already, so it is loaded again below for the new user to take effect.
    settings->WriteString(section, "FtpUserID", "reader");
    ASSERT_EQ(Site_LoadDefinition(Site(), 0, nullptr), 1);
    ASSERT_EQ(Publish(), 0) << errName;
    const std::string log = Log();
    CWexDone31 dlg;
    ASSERT_EQ(dlg.SetResults(&paged, 1, log.c_str(), 1, "", 1, ftp), 1);
    Script s;
    s.Dialog(1438, [](pui::TopWnd& w) { w.AsDialog()->Item(4890).Click(); });
    s.MsgBox(pui::kIdOk);
    dlg.DoModal();
    const std::string text = s.Last().text;
    // The message is checked in two parts: the fixed opening here, then the server's own reply
    // anywhere in the text, so what stands between them may vary.
    EXPECT_EQ(text.rfind("Unable to send any of the published files to the server\r\n\r\nThe "
                         "server refused with: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("550 Not enough privileges."), std::string::npos) << text;
    const void* left[2] = {Site()->pending1, Site()->pending2};
    // After a refusal both lists must still hold their files, or there would be nothing left for a
    // second try.
    EXPECT_NE(left[0], nullptr);
    EXPECT_NE(left[1], nullptr);
}

// Advanced after a publish: the sheet shows that publish's log, finds the
// published set consistent with the project, pre-marks the content files
// the publish left to send and sends them over FTP.
TEST_F(PublishUpload, AdvancedAfterAPublishSendsTheMarkedContent) {
    ASSERT_EQ(Publish(), 0) << errName;
    Site()->flags |= 1u << 4; // the publish command marks a good publish
    const std::vector<std::string> content = Names(Site()->pending1);
    ASSERT_FALSE(content.empty());
    const std::string log = Log();
    SiteBench::Answer(1, "svr-local-to-utc.asp", "time", "LocalToUtcMin=0\r\n");
    Script s;
    s.Dialog(1438, [](pui::TopWnd& w) { w.AsDialog()->Item(4893).Click(); });
    // Capturing by reference works because the sheet runs inside Pub_RunPublishResults, while log
    // and content are still alive.
    s.Sheet([&](pui::PropertySheet& w) {
        auto* m = dynamic_cast<CUploadMain*>(w.GetPage(0));
        ASSERT_NE(m, nullptr);
        // The control's text has no carriage returns, so they are taken out of the log first:
        // "a\r\nb" becomes "a\nb". Only the first 200 characters are then compared.
        std::string shown = log.substr(0, 9900);
        for (size_t i; (i = shown.find('\r')) != std::string::npos;)
            shown.erase(i, 1);
        EXPECT_EQ(m->GetItemText(CUploadMain::kLog).substr(0, 200), shown.substr(0, 200));
        EXPECT_TRUE(m->Item(CUploadMain::kCopy).IsEnabled());
        w.SetActivePage(1);
        auto* p = dynamic_cast<CUploadAdvPage*>(w.GetPage(1));
        ASSERT_NE(p, nullptr);
        XferGrid& g = p->LocalGrid();
        int marked = 0;
        // Grid rows count from 1 up to and including Rows().
        for (int r = 1; r <= g.Rows(); ++r)
            marked += g.Marked(r) ? 1 : 0;
        EXPECT_EQ(marked, int(content.size()));
        EXPECT_TRUE(p->Item(CUploadAdvPage::kUpload).IsEnabled())
            << p->GetItemText(CUploadAdvPage::kUploadStatus);
        p->Item(CUploadAdvPage::kUpload).Click();
        w.Press(pui::kIdOk);
    });
    // The first box reports the upload, the second asks about the project files still waiting. The
    // results dialog and the sheet take places 0 and 1 in Shown(), so these boxes are 2 and 3.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdNo);
    std::string openAfter;
    EXPECT_EQ(Pub_RunPublishResults(nullptr, &paged, 1, log.c_str(), 1, 1, ftp, &openAfter), 1);
    ASSERT_GE(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[2].text, "Successful upload of the marked files");
    EXPECT_EQ(s.Shown()[3].text, "The last published Project Data files have not been uploaded "
                                 "yet.\r\n\r\nDo you want to return to do them?");
    const std::string root = NetServers::Get().Root();
    for (const std::string& n : content)
        EXPECT_EQ(NetServers::ReadFile(root + "/www/svy/" + n),
                  NetServers::ReadFile(Web_Paths()->contentFolder + n))
            << n;
    void* left[2];
    // Copies both list pointers at once, which relies on pending2 lying directly behind pending1.
    // The first, the content list, must be empty; the second stays filled because the sheet sent
    // content only.
    std::memcpy(left, &Site()->pending1, sizeof left);
    EXPECT_EQ(left[0], nullptr);
    EXPECT_NE(left[1], nullptr);
}

} // namespace
