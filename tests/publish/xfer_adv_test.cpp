// The advanced upload and download sheets against the local servers and a
// folder site of a saved project: the server page's log, lock and clock,
// the checks of the local publish set, the file grids (captions, sorting,
// pre-marks), sending and deleting marked files, the close question, the
// control panel's opener, and the download pages with their status view,
// copies, imports and the history entry.
#include <cstring>
#include <filesystem>
#include <functional>

#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/project.h"
#include "project/projhist.h"
#include "publish_ui/dwnld_adv.h"
#include "publish_ui/upload_adv.h"
#include "publish_ui/wexdone.h"
#include "publish_ui/xfer_adv.h"
#include "questionnaire/qst_store.h"
#include "svr_fixture.h"
#include "tests/interchange_import/import_fixture.h"

namespace {

using pui::testing::Script;

// Filled by RecordOpen, which Pub_SetBrowserOpener installs in place of a real browser. It lives
// at file scope because the opener is a plain function with no fixture to reach, so SetUp has to
// clear it for each test.
std::vector<std::string> g_opened;
bool RecordOpen(const std::string& address) {
    g_opened.push_back(address);
    return true;
}

// Fixture for the upload sheet. Tests queue answers in a Script, then call DoModal(); the action
// given to Sheet() runs while the sheet is open, and Boxes() afterwards tells which message boxes
// came up. Three sites take part: kOwn, kHosted and the folder site kLocal.
class XferAdv : public ImportRunTest, protected SiteBench {
protected:
    // An ASSERT inside a called function ends only that function, so HasFatalFailure() is tested
    // after each nested set-up before its results are used. The bench needs the document's web
    // settings, so these are made first.
    void SetUp() override {
        ImportRunTest::SetUp();
        if (HasFatalFailure()) return;
        pui::EnsureApp();
        doc = Proj_GetDoc(Docs(), 1);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(Doc_NewWebSettings(doc), 0);
        StartBench(dir, mu, Doc_WebSettings(doc));
        if (HasFatalFailure()) return;
        ASSERT_EQ(Inet_NewFtp(&ftp, "Zentriq"), 0);
        Pub_SetBrowserOpener(RecordOpen);
        g_opened.clear();
        Answer(kLocal, "svr-local-to-utc.asp", "time", "LocalToUtcMin=-60\r\n");
        // The last publish to the folder site: its history entry and a
        // matching local publish set.
        Published(kLocal, 2024, 1, 2, 3, 4, 6, "the publish log");
        // The same local time as the Published() call above: 2024-01-02 03:04:06 written as
        // 20240102030406. The two must agree or the sheet refuses the local publish set, as
        // LocalPublishSetChecks shows.
        WriteCfg("V2A", "20240102030406");
        for (const char* n : {"a.htm", "b.gif", "c.css"})
            NetServers::WriteFile(pub + "Content/" + n, std::string("content ") + n);
    }
    // Undoes SetUp in reverse. The pending lists were allocated through mu, so they are released
    // while the sites still exist, before StopBench() and the base fixture take their turn.
    void TearDown() override {
        for (int n : {kOwn, kHosted, kLocal})
            Lists(n, nullptr, nullptr);
        Pub_SetBrowserOpener(nullptr);
        Inet_FreeFtp(&ftp);
        StopBench();
        ImportRunTest::TearDown();
    }
    // Turns a path relative to the test servers' root into a path on disk, so a test can plant
    // files there or look at what was sent.
    static std::string Root(const std::string& rel) { return Servers().Root() + "/" + rel; }

    // Site n published at that local time, with an export entry and its log.
    void Published(int n, int y, int mo, int d, int h, int mi, int s, const char* log) {
        MV_FILETIME local{0, 0};
        ASSERT_TRUE(Pub_CivilToFileTime(y, mo, d, h, mi, s, &local));
        SERVER_SITE* site = Site(n);
        // Ten million units of 100 ns make one second, so site n gets a time n seconds after the
        // local one. Two sites published at the same civil time, as in the hosting test, thus have
        // different entry times.
        const uint64_t utc = (uint64_t(local.dwHighDateTime) << 32 | local.dwLowDateTime) +
                             uint64_t(n) * 10000000ull;
        site->lastPublish[0] = uint32_t(utc);
        site->lastPublish[1] = uint32_t(utc >> 32);
        site->lastPublish[2] = local.dwLowDateTime;
        site->lastPublish[3] = local.dwHighDateTime;
        site->flags |= 1u << 4;
        PROJ_HIST_ENTRY e;
        ASSERT_EQ(Proj_InitExportHist(&mu, &e, 2), 0);
        // The entry carries exactly the value stored in lastPublish[0] and [1]. Keep the two
        // equal: they are what ties the site's last publish to this history entry and its log.
        e.opTime = utc;
        mu.ShoStrCpy(&e.log, log);
        ASSERT_EQ(Proj_AddExportHist(Proj_History(Proj_Get()), &e), 0);
    }
    // Rewrites the whole svy.cfg, with a tab between key and value. The published argument is
    // local time as fourteen digits, year first.
    void WriteCfg(const std::string& revision, const std::string& published) {
        NetServers::WriteFile(pub + "Project/svy.cfg", "Survey_Name\tsvy\r\nRevision\t" + revision +
                                                           "\r\n\r\nPublished_Local\t" + published +
                                                           "\r\nEndCfg\r\n");
    }
    // Replaces both lists of files still to be sent for site n: content files in pending1, project
    // files in pending2. A list is written as "|a.htm|c.css|"; passing null leaves it unset, which
    // is how TearDown() clears them.
    void Lists(int n, const char* content, const char* project) {
        SERVER_SITE* s = Site(n);
        // The old pointers are copied to locals because ShoFree takes the address of a pointer.
        // The site's own fields are overwritten below, so they do not keep pointing at freed
        // memory.
        void* old[2] = {s->pending1, s->pending2};
        mu.ShoFree(&old[0]);
        mu.ShoFree(&old[1]);
        char* lists[2] = {nullptr, nullptr};
        if (content) mu.ShoStrCpy(&lists[0], content);
        if (project) mu.ShoStrCpy(&lists[1], project);
        s->pending1 = lists[0];
        s->pending2 = lists[1];
    }
    // The message boxes of a script as "caption: text".
    static std::vector<std::string> Boxes(const Script& s) {
        // Sheets and dialogs are in Shown() as well; they are skipped here, so counts of boxes in
        // the tests cover message boxes alone.
        std::vector<std::string> out;
        for (const auto& r : s.Shown())
            if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.caption + ": " + r.text);
        return out;
    }
    static std::vector<std::string> Names(XferGrid& g) {
        std::vector<std::string> out;
        // Grid rows count from 1 up to and including Rows(). A marked row gets a leading star, so
        // "*a.htm" stands for a.htm with its mark set, and one comparison checks order and marks
        // together.
        for (int r = 1; r <= g.Rows(); ++r)
            out.push_back((g.Marked(r) ? "*" : "") + g.Name(r));
        return out;
    }
    // The text as a multi-line box shows it.
    static std::string Shown(std::string t) {
        // Drops each carriage return, so "a\r\nb" becomes "a\nb". Both sides of a comparison go
        // through this, which leaves line ending differences out of it.
        for (size_t i; (i = t.find('\r')) != std::string::npos;)
            t.erase(i, 1);
        return t;
    }

    DOCUMENT* doc = nullptr;
    // Made in SetUp() and freed in TearDown(); each sheet only borrows it, so a sheet must be gone
    // before the fixture is torn down.
    FTP_CONN* ftp = nullptr;
};

using Names_ = std::vector<std::string>;

// Walks the three servers in the list on one open sheet: index 0 is kOwn, 1 is kHosted and 2 is
// kLocal. Each choice must refresh the log, the lock box and the clock, or take them away.
TEST_F(XferAdv, ServerPageLogLockAndClock) {
    Script s;
    CWexUpload sheet("Wexform Upload to Server");
    ASSERT_EQ(sheet.SetUp(doc, kLocal, 1, ftp), 1);
    s.Sheet([&](pui::PropertySheet& w) {
        CUploadMain& m = sheet.MainPage();
        EXPECT_EQ(w.GetText(), "Wexform Upload to Server");
        EXPECT_EQ(w.Item(pui::kIdOk).GetText(), "Close");
        EXPECT_FALSE(w.Item(pui::kIdCancel).IsShown());
        EXPECT_FALSE(w.Item(pui::kIdApply).IsShown());
        EXPECT_EQ(m.Item(CUploadMain::kServer).GetCount(), 3);
        EXPECT_EQ(m.GetItemText(CUploadMain::kLog), "the publish log");
        EXPECT_TRUE(m.Item(CUploadMain::kCopy).IsEnabled());
        EXPECT_EQ(m.IsItemChecked(CUploadMain::kLock), 1);
        // The clock of a server one hour west of UTC runs on timer 8.
        EXPECT_TRUE(m.Clock().Running());
        // The timer and the clock must go together: both are present here, and both are gone after
        // a switch to a server whose time cannot be read.
        EXPECT_TRUE(m.HasTimer(8));
        EXPECT_EQ(m.Clock().Offset(), -60);
        const std::string clock = m.GetItemText(CUploadMain::kClock);
        EXPECT_FALSE(clock.empty());
        m.FireTimer(8);
        EXPECT_EQ(m.GetItemText(CUploadMain::kClock), clock);
        m.Item(CUploadMain::kCopy).Click();
        pui::ClipData clip;
        EXPECT_TRUE(pui::ClipboardGet(clip));
        EXPECT_EQ(clip.Text(), "the publish log");
        // The box was checked when the sheet opened, so this click clears it. LockChecked() must
        // still report 0 after the sheet has closed, although the box is hidden for the next
        // server chosen.
        m.Item(CUploadMain::kLock).Click();

        // A server never published to, whose time script does not answer.
        Answer(kOwn, "svr-local-to-utc.asp", "time", "HTTP 500\n");
        // The failed time request brings up the first of the two boxes. The page has to stop the
        // previous server's clock and blank its text, or it would go on showing kLocal's time.
        m.Item(CUploadMain::kServer).Choose(0);
        EXPECT_EQ(m.GetItemText(CUploadMain::kLog),
                  "No publish or log erased for this survey project on this server");
        EXPECT_FALSE(m.Item(CUploadMain::kCopy).IsEnabled());
        EXPECT_FALSE(m.Item(CUploadMain::kLock).IsShown());
        EXPECT_FALSE(m.Clock().Running());
        EXPECT_FALSE(m.HasTimer(8));
        EXPECT_EQ(m.GetItemText(CUploadMain::kClock), "");

        // A definition that cannot be used.
        ReplaceStrIdxPS(&Site(kHosted)->settings, "", SITE_BASE_NAME);
        // The base name was emptied while the sheet was open, so the definition is checked when
        // the server is chosen and not just in SetUp(). The sheet can still be closed afterwards.
        m.Item(CUploadMain::kServer).Choose(1);
        EXPECT_NE(sheet.Unusable(), 0);
        EXPECT_FALSE(m.Clock().Running());
        w.Press(pui::kIdOk);
    });
    // One answer for each expected box, queued before DoModal() because that call does not return
    // until the sheet closes.
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    sheet.DoModal();
    EXPECT_EQ(sheet.LockChecked(), 0);
    const auto boxes = Boxes(s);
    // ASSERT and not EXPECT, since the lines below index the vector.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Wexform: No web connection or site not responding");
    // The base name is checked by the site dialog's rule, with its message.
    EXPECT_EQ(boxes[1],
              "Wexform: Definition for this server is not usable for upload: Base file name is "
              "empty.");
}

TEST_F(XferAdv, LocalPublishSetChecks) {
    // A null problem means the set is accepted. The second time is two seconds later than the
    // 03:04:06 in the history and is refused; "v2a KV" passes, so neither lower case nor the text
    // after the revision counts against it.
    const struct {
        const char* revision;
        const char* published;
        const char* problem;
    } cases[] = {
        {"A2O", "20240102030406", "is not V2A revision"},
        {"V2A", "20240102030408", "was not published by this survey project file"},
        {"v2a KV", "20240102030406", nullptr},
    };
    for (const auto& c : cases) {
        WriteCfg(c.revision, c.published);
        Script s;
        CWexUpload sheet("Wexform Upload to Server");
        ASSERT_EQ(sheet.SetUp(doc, kLocal, 0, ftp), 1);
        s.Sheet([&](pui::PropertySheet& w) {
            // Page 0 is the server page, so on the upload sheet page 1 is FilePage(0), the content
            // files, and page 2 is FilePage(1), the project data.
            w.SetActivePage(1);
            CUploadAdvPage& p = sheet.FilePage(0);
            EXPECT_EQ(sheet.LocalFailed() != 0, c.problem != nullptr);
            // Refresh Lists with the same problem: no second box.
            p.Item(CUploadAdvPage::kRefresh).Click();
            if (c.problem) {
                EXPECT_EQ(p.GetItemText(CUploadAdvPage::kUploadStatus),
                          "Unable to upload because the published files on this computer are "
                          "unavailable or inconsistent with this survey project file history.");
                EXPECT_FALSE(p.Item(CUploadAdvPage::kUpload).IsEnabled());
                EXPECT_EQ(p.LocalGrid().Rows(), 0);
            } else {
                EXPECT_EQ(Names(p.LocalGrid()), (Names_{"a.htm", "b.gif", "c.css"}));
            }
            w.Press(pui::kIdOk);
        });
        // A single answer is queued although the set is checked twice, once for the page and once
        // for Refresh. A second box would break the count of boxes below.
        if (c.problem) s.MsgBox(pui::kIdOk);
        sheet.DoModal();
        const auto boxes = Boxes(s);
        ASSERT_EQ(boxes.size(), c.problem ? 1u : 0u) << c.revision;
        if (c.problem) {
            EXPECT_NE(boxes[0].find(c.problem), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find(pub + "Project/svy.cfg"), std::string::npos);
            EXPECT_NE(boxes[0].find("\r\n\r\nCannot perform the upload due to the missing or "
                                    "conflicting files"),
                      std::string::npos);
        }
    }
}

// Captions may hold 58 characters. Longer paths keep a head and a tail with " ... " between them.
TEST_F(XferAdv, FolderCaptions) {
    const std::string head = "/srv/";
    const std::string s58 = head + std::string(53, 'x');
    // Five characters of head and 53 of filling: exactly at the limit, so the path comes back
    // unchanged.
    ASSERT_EQ(s58.size(), 58u);
    EXPECT_EQ(Xfer_FolderCaption(s58), s58);
    const std::string s59 = head + std::string(48, 'x') + "tail/";
    // This one is also 58 long: 5 + 48 + 5. The "y" added next makes it 59, the shortest path that
    // has to be cut.
    ASSERT_EQ(s59.size(), 58u);
    const std::string long59 = s59 + "y";
    const std::string cut = Xfer_FolderCaption(long59);
    EXPECT_EQ(cut.size(), 58u);
    // The head "/srv/" and " ... " take 10 characters, which leaves 48 for the tail. The tail
    // therefore starts at 59 - 48 = 11, and 10 + 48 gives 58 again.
    EXPECT_EQ(cut, "/srv/ ... " + long59.substr(59 - 48));
    // No separator after the third character: the head is the first 53.
    const std::string flat(70, 'z');
    EXPECT_EQ(Xfer_FolderCaption(flat).size(), 58u);
}

// Covers one full round on the folder site: marks taken from the pending list, sorting, sending,
// the list cleared after success, and the question about the list that is left.
TEST_F(XferAdv, SendListsPreMarkAndUploadToAFolderSite) {
    // The list says "A.htm" while the file is a.htm, so the pre-mark must match names without
    // regard to case. b.gif is not listed and stays unmarked.
    Lists(kLocal, "|A.htm|c.css|", "|svy.cfg|");
    // The target folder has to exist beforehand, or the page reports it missing and does not allow
    // an upload.
    std::filesystem::create_directories(folderServer + "www/svy");
    NetServers::WriteFile(folderServer + "www/svy/old.htm", "old");
    Script s;
    CWexUpload sheet("Wexform Upload to Server");
    ASSERT_EQ(sheet.SetUp(doc, kLocal, 0, ftp), 1);
    s.Sheet([&](pui::PropertySheet& w) {
        w.SetActivePage(1);
        CUploadAdvPage& p = sheet.FilePage(0);
        EXPECT_EQ(Names(p.LocalGrid()), (Names_{"*a.htm", "b.gif", "*c.css"}));
        EXPECT_EQ(Names(p.ServerGrid()), (Names_{"old.htm"}));
        EXPECT_EQ(p.GetItemText(CUploadAdvPage::kLocalCaption), pub + "Content/");
        EXPECT_EQ(p.GetItemText(CUploadAdvPage::kUploadStatus),
                  "Files from the last publish have been marked.\rChange the marks as desired "
                  "and click the Upload button to send.");
        EXPECT_FALSE(p.Item(CUploadAdvPage::kConnect).IsShown());
        // Header clicks: Name again turns the order, Date sorts by time.
        pui::GridCtl& g = *p.LocalGrid().Cntl().Grid();
        // Events are pumped after each header click, before the order is read. Marks have to move
        // with their files: the reversed list still has a.htm and c.css marked.
        EXPECT_TRUE(g.ClickHeader(2));
        pui::ProcessEvents();
        EXPECT_EQ(Names(p.LocalGrid()), (Names_{"*c.css", "b.gif", "*a.htm"}));
        EXPECT_TRUE(p.LocalGrid().Descending());
        EXPECT_TRUE(g.ClickHeader(3));
        pui::ProcessEvents();
        EXPECT_EQ(p.LocalGrid().SortBy(), XferGrid::kByDate);
        EXPECT_FALSE(p.LocalGrid().Descending());
        // Just the number of rows is checked here. The files were written one right after the
        // other, so their times may tie and the order by date is not fixed.
        EXPECT_EQ(Names(p.LocalGrid()).size(), 3u);

        p.Item(CUploadAdvPage::kUpload).Click();
        EXPECT_EQ(NetServers::ReadFile(folderServer + "www/svy/a.htm"), "content a.htm");
        EXPECT_EQ(NetServers::ReadFile(folderServer + "www/svy/c.css"), "content c.css");
        EXPECT_FALSE(std::filesystem::exists(folderServer + "www/svy/b.gif"));
        // Reads pending1 and pending2 in one copy, which relies on the two fields lying next to
        // each other. The content list is cleared by the successful upload; the project list was
        // not sent and must survive.
        void* left[2];
        std::memcpy(left, &Site(kLocal)->pending1, sizeof left);
        EXPECT_EQ(left[0], nullptr);
        EXPECT_NE(left[1], nullptr);
        // The server grid was read again after the upload and is still in name order, although the
        // local grid is now sorted by date: each grid keeps its own sorting.
        EXPECT_EQ(Names(p.ServerGrid()), (Names_{"a.htm", "c.css", "old.htm"}));
        EXPECT_EQ(p.GetItemText(CUploadAdvPage::kUploadStatus),
                  "Upload of published files was completed successfully\rMark any more files "
                  "to send and click Upload");
        // The project list is left: Close asks, Yes stays on the page.
        w.Press(pui::kIdOk);
        // The Yes answer cancelled the close, so the sheet is still there on the same page. The
        // second press gets No and does close it.
        EXPECT_TRUE(w.Exists());
        EXPECT_EQ(w.GetActiveIndex(), 1);
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdYes).MsgBox(pui::kIdNo);
    sheet.DoModal();
    const auto boxes = Boxes(s);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Upload: Successful upload of the marked files");
    EXPECT_EQ(boxes[1], "Upload: The last published Project Data files have not been uploaded "
                        "yet.\r\n\r\nDo you want to return to do them?");
    // The last thing shown is the close question itself, so nothing else opens once it is answered
    // with No.
    EXPECT_EQ(s.Shown().back().kind, pui::RequestKind::MessageBox);
}

// The delete question comes up file by file. Answer 2 keeps the file asked about, 3 deletes it and
// the rest without asking again, and 0 stops with nothing deleted.
TEST_F(XferAdv, DeleteMarkedServerFiles) {
    const std::string data = folderServer + "data/svy/";
    // Run before each case, because the case before it may have deleted some of the files.
    auto five = [&] {
        for (const char* n : {"1.sdh", "2.sdh", "3.sdh", "4.sdh", "5.sdh"})
            NetServers::WriteFile(data + n, n);
    };
    auto left = [&] {
        Names_ out;
        for (const char* n : {"1.sdh", "2.sdh", "3.sdh", "4.sdh", "5.sdh"})
            if (std::filesystem::exists(data + n)) out.push_back(n);
        return out;
    };
    // With {2, 3} the first question spares 1.sdh and the second takes 2.sdh to 5.sdh, so two
    // answers serve five files. With {0} all five remain and no closing box appears.
    const struct {
        std::vector<int> answers; // of the delete question, in turn
        Names_ left;
        const char* last; // the final box, or null
    } cases[] = {
        {{2, 3}, {"1.sdh"}, "Upload: Successfully deleted the marked files as confirmed"},
        {{0}, {"1.sdh", "2.sdh", "3.sdh", "4.sdh", "5.sdh"}, nullptr},
    };
    for (const auto& c : cases) {
        five();
        Script s;
        CWexUpload sheet("Wexform Upload to Server");
        ASSERT_EQ(sheet.SetUp(doc, kLocal, 0, ftp), 1);
        s.Sheet([&](pui::PropertySheet& w) {
            w.SetActivePage(2);
            CUploadAdvPage& p = sheet.FilePage(1);
            XferGrid& g = p.ServerGrid();
            ASSERT_EQ(g.Rows(), 5);
            // A click in column 1 sets the mark of a row that has none, so all five files are
            // marked here.
            for (int r = 1; r <= 5; ++r)
                g.Cntl().Grid()->ClickCell(r, 1);
            p.Item(CUploadAdvPage::kDelete).Click();
            w.Press(pui::kIdOk);
        });
        // The answer is captured by value since the callback runs later, inside DoModal(), when
        // this loop variable no longer exists.
        for (int a : c.answers)
            s.Dialog(1440, [a](pui::TopWnd& d) {
                EXPECT_FALSE(d.AsDialog()->GetItemText(4888).empty());
                d.AsDialog()->EndDialog(a);
            });
        // Queued only where a final box is expected; after the cancelled delete the sheet closes
        // without one.
        if (c.last) s.MsgBox(pui::kIdOk);
        sheet.DoModal();
        EXPECT_EQ(left(), c.left);
        const auto boxes = Boxes(s);
        EXPECT_EQ(boxes.size(), c.last ? 1u : 0u);
        if (c.last && !boxes.empty()) EXPECT_EQ(boxes.back(), c.last);
    }
}

// A missing target folder blocks the upload but can be made from the page. Once it exists, the
// button for it goes off and Upload comes on without a manual refresh.
TEST_F(XferAdv, MissingServerFolderIsMade) {
    std::filesystem::remove_all(folderServer + "www/svy");
    Script s;
    CWexUpload sheet("Wexform Upload to Server");
    ASSERT_EQ(sheet.SetUp(doc, kLocal, 0, ftp), 1);
    s.Sheet([&](pui::PropertySheet& w) {
        w.SetActivePage(1);
        CUploadAdvPage& p = sheet.FilePage(0);
        EXPECT_EQ(p.GetItemText(CUploadAdvPage::kUploadStatus),
                  "Unable to upload because the target directory on the server does not exist.");
        EXPECT_TRUE(p.Item(CUploadAdvPage::kMakeFolder).IsEnabled());
        p.Item(CUploadAdvPage::kMakeFolder).Click();
        EXPECT_TRUE(std::filesystem::is_directory(folderServer + "www/svy"));
        EXPECT_FALSE(p.Item(CUploadAdvPage::kMakeFolder).IsEnabled());
        EXPECT_TRUE(p.Item(CUploadAdvPage::kUpload).IsEnabled());
        w.Press(pui::kIdOk);
    });
    // Answers the box raised when the file page finds no target folder. Making the folder brings
    // up none of its own.
    s.MsgBox(pui::kIdOk);
    sheet.DoModal();
    const auto boxes = Boxes(s);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Upload: The server destination folder " + folderServer +
                            "www/svy/ is missing\r\n\r\nCannot perform the upload due to the "
                            "conflicting files or status on the server");
}

TEST_F(XferAdv, ControlPanelGoesToTheOpenerAsOneAddress) {
    // Only web addresses reach the opener.
    for (const char* a :
         {"file:///etc/passwd", "javascript:alert(1)", "-x http://a/", "http://a/\n--help", ""})
        EXPECT_FALSE(Pub_OpenInBrowser(a)) << a;
    // None of the five got through. One starts like a web address but has a line break in it,
    // another has a switch in front of the address, and empty text is refused too.
    EXPECT_TRUE(g_opened.empty());
    NetServers::WriteFile(HttpPath("surveys/svy/svy-cp.asp"), "panel");
    Script s;
    CWexUpload sheet("Wexform Upload to Server");
    ASSERT_EQ(sheet.SetUp(doc, kLocal, 0, ftp), 1);
    s.Sheet([&](pui::PropertySheet& w) {
        sheet.MainPage().Item(CUploadMain::kLaunch).Click();
        w.Press(pui::kIdOk);
    });
    sheet.DoModal();
    // Exactly one call with the address as a single string, including the port, which is read from
    // the running test server.
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0],
              "http://127.0.0.1:" + std::to_string(ServerPort("http")) + "/surveys/svy/svy-cp.asp");
}

// On this site the page lists the account's folder /users/zq/acme/, and both the delete and the
// upload act in that same folder.
TEST_F(XferAdv, HostingSiteListsAndDeletesInItsFolder) {
    Answer(kHosted, "kv-pre-upload.asp", "pre-upload", "IsLive=F\r\n");
    Answer(kHosted, "svr-local-to-utc.asp", "time", "LocalToUtcMin=0\r\n");
    std::filesystem::create_directories(Root("users/zq/acme"));
    NetServers::WriteFile(Root("users/zq/acme/svy.css"), "old");
    NetServers::WriteFile(Root("users/zq/acme/svy-2.htm"), "old");
    Lists(kHosted, "|a.htm|", nullptr);
    // SetUp() published kLocal only. The same civil time is used here so that the svy.cfg already
    // on disk also fits this site's history.
    Published(kHosted, 2024, 1, 2, 3, 4, 6, "hosted log");
    Script s;
    CWexUpload sheet("Wexform Upload to Server");
    ASSERT_EQ(sheet.SetUp(doc, kHosted, 0, ftp), 1);
    s.Sheet([&](pui::PropertySheet& w) {
        w.SetActivePage(1);
        CUploadAdvPage& p = sheet.FilePage(0);
        EXPECT_EQ(sheet.ListFolder(0), "/users/zq/acme/");
        EXPECT_EQ(p.GetItemText(CUploadAdvPage::kServerCaption), "/users/zq/acme/");
        XferGrid& g = p.ServerGrid();
        ASSERT_EQ(g.Rows(), 2);
        // Looks the file up by name, so the test does not depend on the row it is listed in. Only
        // svy.css gets a mark; svy-2.htm must survive the delete.
        for (int r = 1; r <= g.Rows(); ++r)
            if (g.Name(r) == "svy.css") g.Cntl().Grid()->ClickCell(r, 1);
        p.Item(CUploadAdvPage::kDelete).Click();
        EXPECT_FALSE(std::filesystem::exists(Root("users/zq/acme/svy.css")));
        EXPECT_TRUE(std::filesystem::exists(Root("users/zq/acme/svy-2.htm")));
        // No local file is marked by hand: a.htm carries its mark from the pending list, and
        // deleting on the server side must not have dropped it.
        p.Item(CUploadAdvPage::kUpload).Click();
        EXPECT_EQ(NetServers::ReadFile(Root("users/zq/acme/a.htm")), "content a.htm");
        EXPECT_EQ(Names(g), (Names_{"a.htm", "svy-2.htm"}));
        w.Press(pui::kIdOk);
    });
    // Presses the dialog's own button instead of ending it with a number, which also covers the
    // way from button to answer.
    s.Dialog(1440, [](pui::TopWnd& d) { d.AsDialog()->Item(4896).Click(); });
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    sheet.DoModal();
    const auto boxes = Boxes(s);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Upload: Successfully deleted the marked files as confirmed");
    EXPECT_EQ(boxes[1], "Upload: Successful upload of the marked files");
}

// The results dialog hands over to the upload sheet, and the lock box left checked there must end
// up as a change lock on the project.
TEST_F(XferAdv, PublishResultsAdvancedOpensTheUploadSheet) {
    Script s;
    s.Dialog(1438, [](pui::TopWnd& w) { w.AsDialog()->Item(4893).Click(); });
    s.Sheet([&](pui::PropertySheet& w) {
        EXPECT_EQ(w.GetText(), "Wexform Publish Completed");
        EXPECT_EQ(w.GetActiveIndex(), 0);
        // The sheet is created inside Pub_RunPublishResults(), so its pages can be reached only
        // through the PropertySheet passed to the action.
        auto* m = dynamic_cast<CUploadMain*>(w.GetPage(0));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->IsItemChecked(CUploadMain::kLock), 1);
        w.Press(pui::kIdOk);
    });
    PROJ_ACCESS* a = Proj_Access(Proj_Get());
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(Proj_IsChangeLocked(a, 1));
    // Starts as non-empty text, so the check below proves that the call clears it.
    std::string openAfter = "x";
    EXPECT_EQ(Pub_RunPublishResults(nullptr, doc, kLocal, "log", 1, 1, ftp, &openAfter), 1);
    EXPECT_EQ(openAfter, "");
    EXPECT_TRUE(Proj_IsChangeLocked(a, 1));
    // Both scripted steps were used up. Without this check the test could pass the lines above
    // even if the sheet had never opened.
    EXPECT_EQ(s.Pending(), 0u);
}

// ---- the download sheet ----

class XferDown : public XferAdv {
protected:
    // Gives kOwn a complete set of harmless answers: live status, empty file lists, and a clock at
    // UTC. A test then replaces only the answer it is about.
    void SetUp() override {
        XferAdv::SetUp();
        if (HasFatalFailure()) return;
        StatusAnswer(kOwn, LiveStatus());
        ListAnswer("data", {});
        ListAnswer("backup", {});
        Answer(kOwn, "svr-local-to-utc.asp", "time", "LocalToUtcMin=0\r\n");
        std::filesystem::create_directories(Root("data/svy/DataArchive"));
        std::filesystem::create_directories(Root("data/svy/Backup"));
    }
    // Builds the server's list reply: a count, then name, size and time per line. One name x.sdh
    // gives "FilesFound=1" followed by "x.sdh,100,20240105120000". The size is a fixed 100 and
    // does not follow the real file.
    static void ListAnswer(const std::string& kind, const std::vector<std::string>& names) {
        std::string a = "FilesFound=" + std::to_string(names.size()) + "\r\n";
        for (const std::string& n : names)
            a += n + ",100,20240105120000\r\n";
        Answer(kOwn, "svy-zq-download.asp", kind + "_files", a);
    }
    // A data file on the server: the written answer of Q2 of each form.
    void ServerData(const std::string& rel, const std::vector<std::string>& forms) {
        // The scale is read from the project's question 2, so the key always fits the
        // questionnaire. Each form becomes one line, so the number of strings passed is the number
        // of forms an import should add.
        QST_STORE* st = Qst_ProjectStore();
        const std::string w = "Q2S" + std::to_string(Qst_Get(st, 2)->scale) + "W=";
        std::string bytes;
        for (const auto& f : forms)
            bytes += w + f + "\r\n";
        NetServers::WriteFile(Root("data/svy/" + rel), bytes);
    }
    // Counts the history entries with flag bit 10, which the download sheet leaves at its close.
    // Each must name "Our server", so this helper fits tests that end on kOwn. If there are
    // several, log receives the last one's text.
    int AdvancedEntries(std::string* log = nullptr) {
        int n = 0, pos = 0;
        PROJ_HIST_ENTRY* e = nullptr;
        while (Proj_NextHistEntry(Proj_History(Proj_Get()), &pos, &e))
            if (e->flags & (1u << 10)) {
                ++n;
                EXPECT_STREQ(e->text, "Our server|Visitor survey");
                if (log) *log = e->log ? e->log : "";
            }
        return n;
    }
    // Runs one download sheet from opening to close. The values in boxes answer message boxes in
    // turn, and shown receives their texts. Sheet and script are locals, so an action must copy
    // out whatever is needed later.
    void Run(std::function<void(CWexDownload&, pui::PropertySheet&)> action,
             const std::vector<int>& boxes = {}, std::vector<std::string>* shown = nullptr,
             int site = kOwn) {
        Script s;
        CWexDownload sheet("Wexform Download from Server");
        ASSERT_EQ(sheet.SetUp(doc, site, ftp), 1);
        s.Sheet([&](pui::PropertySheet& w) { action(sheet, w); });
        for (int b : boxes)
            s.MsgBox(b);
        sheet.DoModal();
        if (shown) *shown = Boxes(s);
    }
};

// The server chosen decides which pages exist: four for kOwn, only the main page for the hosting
// service, and all four in the same order after switching back.
TEST_F(XferDown, PagesFollowTheSiteKind) {
    std::vector<std::string> shown;
    Run(
        [&](CWexDownload& sheet, pui::PropertySheet& w) {
            CDownloadMain& m = sheet.MainPage();
            // The order of tabs differs from the order of FilePage(): tab 1 is FilePage(1) for the
            // archive, tab 2 is FilePage(2) for backups, and tab 3 is FilePage(0) for the project
            // folder.
            ASSERT_EQ(w.GetPageCount(), 4);
            EXPECT_EQ(w.GetPage(1)->TemplateId(), 1474);
            EXPECT_EQ(w.GetPage(2)->TemplateId(), 1475);
            EXPECT_EQ(w.GetPage(3)->TemplateId(), 1473);
            EXPECT_TRUE(m.Item(CDownloadMain::kArchive).IsShown());
            EXPECT_EQ(m.IsItemChecked(CDownloadMain::kStatusView), 1);
            const std::string v = m.ViewText();
            // Searching backwards from position 0 can match only at the start, so this tests that
            // the text begins with "Status at ".
            EXPECT_EQ(v.rfind("Status at ", 0), 0u);
            EXPECT_NE(
                v.find(" (local time)\r\n\r\nProject has been in live mode since Jan 1 at "
                       "08:00 (server time)\r\n\r\n   Surveys completed in live mode: 0 today"),
                std::string::npos)
                << v;
            // The two blank slots at the end belong to the data list and the backup list, in that
            // order. Both lists are empty here; the next test fills the first slot with an error.
            EXPECT_NE(v.find("\r\n\r\n     History shows no previous Wexform imports\r\n\r\n"
                             "         \r\n\r\n         \r\n\r\n"),
                      std::string::npos)
                << v;
            m.Item(CDownloadMain::kServer).Choose(1); // the hosting service
            EXPECT_EQ(w.GetPageCount(), 1);
            EXPECT_FALSE(m.Item(CDownloadMain::kArchive).IsShown());
            m.Item(CDownloadMain::kServer).Choose(0);
            ASSERT_EQ(w.GetPageCount(), 4);
            EXPECT_EQ(w.GetPage(1)->TemplateId(), 1474);
            EXPECT_EQ(w.GetPage(3)->TemplateId(), 1473);
            EXPECT_TRUE(m.Item(CDownloadMain::kArchive).IsShown());
            w.Press(pui::kIdOk);
        },
        {pui::kIdOk, pui::kIdOk, pui::kIdOk}, &shown);
    // The hosting service does not answer here: its status box ends with
    // the sheet's own.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "Server Status: Unable to read status from the server.  Perhaps no "
                            "web connection, target folder is new or server definition outdated?");
    // Only looked: no history entry.
    EXPECT_EQ(AdvancedEntries(), 0);
}

// One failing list must not stop the status page: the error goes into the data slot, the backup
// slot stays blank, and the backup request is still sent.
TEST_F(XferDown, AFailingDataListStillAsksForBackups) {
    Answer(kOwn, "svy-zq-download.asp", "data_files", "HTTP 500\n");
    Run([&](CWexDownload& sheet, pui::PropertySheet& w) {
        const std::string v = sheet.MainPage().ViewText();
        const std::string tail = "\r\n\r\n         Unable to get data file list for this project "
                                 "[500]\r\n\r\n         \r\n\r\n";
        // Without this check a shorter text would make the unsigned subtraction wrap around, and
        // substr() would throw.
        ASSERT_GE(v.size(), tail.size());
        EXPECT_EQ(v.substr(v.size() - tail.size()), tail) << v;
        w.Press(pui::kIdOk);
    });
    EXPECT_NE(Posts().find("backup_files"), std::string::npos);
}

// Follows one sheet through two servers: an archive file downloaded twice from kOwn, then two
// backups from the folder site, one of which cannot be copied. All of it must end in a single
// history entry.
TEST_F(XferDown, CopiesOneHeadingAndTheHistoryEntry) {
    ServerData("DataArchive/svy_20240105_120000.sdh", {"first", "second"});
    NetServers::WriteFile(Root("data/svy/Backup/svy_20240105_120000.sdh.bak"), "copy");
    ListAnswer("data", {"svy_20240105_120000.sdh"});
    std::vector<std::string> shown;
    Run(
        [&](CWexDownload& sheet, pui::PropertySheet& w) {
            // The server's list names the file and there is no local copy, so it counts as new.
            // This list is also what sets the mark on the page below.
            EXPECT_EQ(sheet.NewFiles(1), "|svy_20240105_120000.sdh|");
            w.SetActivePage(1);
            CDownloadAdvPage& p = sheet.FilePage(1);
            EXPECT_EQ(Names(p.ServerGrid()), (Names_{"*svy_20240105_120000.sdh"}));
            EXPECT_EQ(p.GetItemText(CDownloadAdvPage::kStatus),
                      "Files since live mode started but not on local system were "
                      "marked.\rChange the marks as desired and click the Download button.");
            EXPECT_EQ(p.IsItemChecked(CDownloadAdvPage::kCompleted), 1);
            p.Item(CDownloadAdvPage::kDownload).Click();
            EXPECT_EQ(Names(p.LocalGrid()), (Names_{"svy_20240105_120000.sdh"}));
            EXPECT_EQ(Ans_GetFormCount(), 2);
            // Again: the file is in the history and not imported twice.
            p.ServerGrid().Cntl().Grid()->ClickCell(1, 1);
            // The first download cleared the mark, so the click above sets it again. The count of
            // forms stays at 2 because this file was imported already.
            p.Item(CDownloadAdvPage::kDownload).Click();
            EXPECT_EQ(Ans_GetFormCount(), 2);

            // The folder site's backups: the first marked file is gone from
            // the server by now, the second is copied under one heading.
            const std::string backup = folderServer + "data/svy/Backup/";
            std::filesystem::create_directories(backup);
            NetServers::WriteFile(backup + "a.sdh.bak", "gone");
            NetServers::WriteFile(backup + "b.sdh.bak", "copy");
            w.SetActivePage(0);
            sheet.MainPage().Item(CDownloadMain::kServer).Choose(2);
            w.SetActivePage(2);
            CDownloadAdvPage& b = sheet.FilePage(2);
            EXPECT_FALSE(b.Item(CDownloadAdvPage::kCompleted).IsShown());
            ASSERT_EQ(Names(b.ServerGrid()), (Names_{"a.sdh.bak", "b.sdh.bak"}));
            b.ServerGrid().Cntl().Grid()->ClickCell(1, 1);
            b.ServerGrid().Cntl().Grid()->ClickCell(2, 1);
            // Removed after the grid was filled, so the row is still there and marked while the
            // copy is bound to fail.
            std::filesystem::remove(backup + "a.sdh.bak");
            b.Item(CDownloadAdvPage::kDownload).Click();
            // A failed file keeps its mark and can be tried again; the copied one loses it.
            EXPECT_EQ(Names(b.ServerGrid()), (Names_{"*a.sdh.bak", "b.sdh.bak"}));
            w.Press(pui::kIdOk);
        },
        {pui::kIdOk, pui::kIdOk, pui::kIdOk, pui::kIdOk}, &shown);
    // Two boxes from the archive downloads, then two for the backups: first the files that failed,
    // then the result for the folder.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Downloaded: Download for archived data folder copied all files "
                        "successfully.  Imported some new files successfully.");
    EXPECT_EQ(shown[1], "Downloaded: Download for archived data folder copied all files "
                        "successfully.  Did not find any new files to import.");
    EXPECT_EQ(shown[2], "Download: Unable to copy these marked files from the server: "
                        "a.sdh.bak\r\n\r\n");
    EXPECT_EQ(shown[3], "Downloaded: Download for backup folder was unable to copy some files.");
    EXPECT_EQ(NetServers::ReadFile(pub + "Project/Backup/b.sdh.bak"), "copy");
    EXPECT_FALSE(std::filesystem::exists(pub + "Project/Backup/a.sdh.bak"));
    // One entry at the close; the folder site's name in it.
    int n = 0, pos = 0;
    PROJ_HIST_ENTRY* e = nullptr;
    std::string log;
    // AdvancedEntries() cannot be used here, as it expects kOwn's name. The entry is named after
    // the server chosen last, although the first files came from another one.
    while (Proj_NextHistEntry(Proj_History(Proj_Get()), &pos, &e))
        if (e->flags & (1u << 10)) {
            ++n;
            EXPECT_STREQ(e->text, "Office folder|Visitor survey");
            log = e->log ? e->log : "";
        }
    ASSERT_EQ(n, 1);
    EXPECT_EQ(log.find("ADVANCED DOWNLOAD:"), 0u) << log;
    EXPECT_NE(log.find("     Files copied:\r\n          svy_20240105_120000.sdh\r\n"
                       "\r\n     Importing files:\r\n          svy_20240105_120000.sdh -- Import "
                       "OK\r\n"),
              std::string::npos)
        << log;
    // The repeated archive download adds this line under the first heading, as source and target
    // folder have not changed.
    EXPECT_NE(log.find("\r\n(no new files to import)\r\n"), std::string::npos);
    const std::string second = "\r\n\r\nADVANCED DOWNLOAD:\r\n\r\n     From: " + folderServer +
                               "data/svy/Backup/\r\n     To: " + pub + "Project/Backup/";
    const size_t at = log.find(second);
    EXPECT_NE(at, std::string::npos) << log;
    // The text in second starts with four line end characters, so its heading begins at at + 4.
    // Searching from at + 10 starts inside that heading, and only a further one could be found.
    EXPECT_EQ(log.find("ADVANCED DOWNLOAD:", at + 10), std::string::npos);
    EXPECT_NE(log.find("Files copied:\r\n          b.sdh.bak\r\n", at), std::string::npos);
    EXPECT_EQ(log.find("a.sdh.bak"), std::string::npos);
}

// Unlike an archive file, svy_WIP.sdh is imported again at each download, even if the history
// already has it.
TEST_F(XferDown, AWorkFileIsImportedAtEveryDownload) {
    QST_STORE* st = Qst_ProjectStore();
    const std::string w = "Q2S" + std::to_string(Qst_Get(st, 2)->scale) + "W=";
    NetServers::WriteFile(Root("data/svy/svy_WIP.sdh"), w + "one\r\n" + w + "two\r\n");
    std::vector<std::string> shown;
    std::string log;
    Run(
        [&](CWexDownload& sheet, pui::PropertySheet& sh) {
            // The last tab is FilePage(0), the project folder. Its box starts unchecked, unlike
            // the one on the archive page, so it is clicked before downloading.
            sh.SetActivePage(3);
            CDownloadAdvPage& p = sheet.FilePage(0);
            EXPECT_EQ(p.IsItemChecked(CDownloadAdvPage::kCompleted), 0);
            p.Item(CDownloadAdvPage::kCompleted).Click();
            // The row is looked up again in each round, because the download refreshes the grid
            // and clears the mark.
            for (int n = 0; n < 2; ++n) {
                XferGrid& g = p.ServerGrid();
                for (int r = 1; r <= g.Rows(); ++r)
                    if (g.Name(r) == "svy_WIP.sdh") g.Cntl().Grid()->ClickCell(r, 1);
                p.Item(CDownloadAdvPage::kDownload).Click();
                if (n == 0) EXPECT_EQ(Ans_GetFormCount(), 2);
            }
            // Copied now, as the sheet belongs to Run() and is gone once that returns.
            log = sheet.Log();
            sh.Press(pui::kIdOk);
        },
        {pui::kIdOk, pui::kIdOk}, &shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Downloaded: Download for project folder copied all files successfully.  "
                        "Imported some new files successfully.");
    const std::string line = "          svy_WIP.sdh -- Import OK\r\n";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    // Searching from one past the first match must find the same line again, which shows that both
    // rounds imported the file.
    EXPECT_NE(log.find(line, first + 1), std::string::npos) << log;
}

TEST_F(XferDown, ArchiveAndTheLogViews) {
    // The reply also carries an error text, but the page and the box are expected to show only the
    // status code, [500].
    Answer(kOwn, "svy-zq-download.asp", "archive", "HTTP 500\nError=busy\r\n");
    NetServers::WriteFile(Root("data/svy/svy_WIP.log"), "09:00 started");
    std::vector<std::string> shown;
    Run(
        [&](CWexDownload& sheet, pui::PropertySheet& w) {
            CDownloadMain& m = sheet.MainPage();
            EXPECT_TRUE(m.Item(CDownloadMain::kArchive).IsEnabled());
            m.Item(CDownloadMain::kThisLog).Click();
            // Nothing has been done on this sheet yet, so its own log is empty. The archive
            // request below fills it, and the view follows without another click.
            EXPECT_EQ(m.ViewText(), "");
            m.Item(CDownloadMain::kArchive).Click();
            EXPECT_EQ(m.ViewText(), "Archiving server data files\r\n   Unable to archive for this "
                                    "project [500]\r\n\r\n");
            // The box may treat line ends in its own way, so both texts are compared without
            // carriage returns.
            EXPECT_EQ(Shown(m.GetItemText(CDownloadMain::kView)), Shown(m.ViewText()));
            m.Item(CDownloadMain::kOnlineLog).Click();
            // The view shows svy_WIP.log from the server's data folder, with a line end added
            // after the last line.
            EXPECT_EQ(m.ViewText(), "09:00 started\r\n");
            m.Item(CDownloadMain::kLastDownload).Click();
            EXPECT_EQ(m.ViewText(), "");
            // Copy is pressed with an empty view. It must not raise a box, as only the one from
            // the archive request is answered.
            m.Item(CDownloadMain::kCopy).Click();
            // Escape closes as "Close" does.
            EXPECT_TRUE(w.PressKey(pui::kKeyEscape));
        },
        {pui::kIdOk}, &shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Archive: \r\n   Unable to archive for this project [500]\r\n\r\n");
    // The archive is in the sheet's log: the close keeps it in the history.
    std::string log;
    // No file was downloaded, and the archive request failed, yet there is an entry: what counts
    // is that the sheet's log is not empty. PagesFollowTheSiteKind shows the opposite case.
    EXPECT_EQ(AdvancedEntries(&log), 1);
    EXPECT_EQ(log.rfind("Archiving server data files", 0), 0u);
}

} // namespace
