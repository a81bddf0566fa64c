// The folder browser, the folder name and the FTP connection dialogs,
// driven through the seam against the FTP servers of the fixture.
#include <filesystem>

#include "publish/sites_def.h"
#include "publish_ui/folder_browse.h"
#include "publish_ui/ftp_dlg.h"
#include "publish_fixture.h"

namespace {

using pui::testing::Script;
using Item = pui::TreeCtl::Item;

// Drives the folder browser and the connection dialogs through queued answers. SetUp builds a
// small folder tree below the server root. A test then prepares a dialog object, queues callbacks
// and box answers in a Script, and calls DoModal or ConnectSite, which runs the callbacks while
// the dialog is open. Shown() lists the requests in the order they appeared, with the dialog
// itself at index 0, so the first box raised by it is at index 1. Results are checked in the
// dialog object, the settings and the folders on disk.
class Dialogs : public PublishNet {
protected:
    void SetUp() override {
        PublishNet::SetUp();
        // A fatal ASSERT in the base only leaves the base method, so without this test the folders
        // would be made even though the servers or the settings are not ready.
        if (HasFatalFailure()) return;
        // Each branch has its part: Content holds two leaf folders, Project nests two levels so
        // that it must be expandable, and Bare will hold no folder at all. Missing parents are
        // created along the way.
        for (const char* d : {"/Content/Wave1", "/Content/Empty", "/Project/Sub1/Sub2", "/Bare"})
            std::filesystem::create_directories(Root(d));
        // The two files must stay out of the tree: notes.txt may not appear beside the top
        // folders, and the file in Bare may not make Bare look expandable.
        NetServers::WriteFile(Root("/notes.txt"), "n");
        NetServers::WriteFile(Root("/Bare/only-a-file.txt"), "f");
    }
    static pui::TreeCtl& T(pui::TopWnd& w) { return w.AsDialog()->Tree(4838); }
    // Looks at direct children only and compares the text exactly. The result is 0 when nothing
    // matches, the same value that ends the sibling walk, so callers test for 0 before they rely
    // on the item.
    static Item Child(pui::TreeCtl& t, Item parent, const std::string& text) {
        for (Item c = t.GetChildItem(parent); c; c = t.GetNextSibling(c))
            if (t.GetItemText(c) == text) return c;
        return 0;
    }
    // Keeps the sibling order, so comparing the result with a list checks the sorting as well as
    // the names. A child without text appears as an empty string.
    static std::vector<std::string> Children(pui::TreeCtl& t, Item parent) {
        std::vector<std::string> v;
        for (Item c = t.GetChildItem(parent); c; c = t.GetNextSibling(c))
            v.push_back(t.GetItemText(c));
        return v;
    }
    std::string ftpsAddress() { return "ftp://127.0.0.1:" + std::to_string(Port("ftps")) + "/"; }
};

TEST_F(Dialogs, BrowseFtpTreeAndPickAFolder) {
    ASSERT_EQ(Connect("ftps"), 1);
    CWebSiteBrowse dlg;
    // A null root means the tree starts at the server's top folder. The wanted folder may come
    // with backslashes and no closing slash: \Content\Wave1 becomes /Content/Wave1/.
    dlg.Setup(nullptr, "\\Content\\Wave1", ftp, 0);
    EXPECT_EQ(dlg.Wanted(), "/Content/Wave1/");
    Script s;
    s.Dialog(1432, [&](pui::TopWnd& w) {
        pui::TreeCtl& t = T(w);
        Item top = t.GetChildItem(pui::TreeCtl::kRoot);
        EXPECT_EQ(t.GetItemText(top), "/");
        EXPECT_EQ(t.GetItemData(top), BROWSE_START);
        EXPECT_EQ(Children(t, top), (std::vector<std::string>{"Bare", "Content", "Project"}));
        Item content = Child(t, top, "Content");
        // Content is filled although nobody opened it, because the wanted folder lies below it and
        // has to be selected at the start.
        EXPECT_EQ(Children(t, content), (std::vector<std::string>{"Empty", "Wave1"}));
        EXPECT_EQ(t.GetSelection(), Child(t, content, "Wave1"));
        // Folders holding folders show as expandable until opened.
        Item project = Child(t, top, "Project");
        EXPECT_EQ(Children(t, project), (std::vector<std::string>{""}));
        EXPECT_TRUE(Children(t, Child(t, top, "Bare")).empty());
        // Opening replaces the child without text, which only stood for unread contents, by the
        // real folder Sub1. It also moves the selection from Wave1 to Project.
        ASSERT_TRUE(t.OpenItem(project));
        EXPECT_EQ(Children(t, project), (std::vector<std::string>{"Sub1"}));
        EXPECT_EQ(t.GetSelection(), project);
        t.ChooseItem(top);
        w.Press(pui::kIdOk); // the start folder: refused
        // The refusal leaves the dialog open, so the same callback can pick another folder and
        // press OK again.
        t.ChooseItem(Child(t, project, "Sub1"));
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(s.Shown()[1].text, "No folder is selected");
    EXPECT_EQ(s.Shown()[1].caption, "Browse");
    EXPECT_EQ(dlg.Chosen(), "/Project/Sub1/");
    // Browsing and picking must not move the connection: the current folder on the server is still
    // the top one, not /Project/Sub1/.
    char cur[INET_PATH_SIZE];
    Inet_FtpGetDir(ftp, cur);
    EXPECT_STREQ(cur, "/");
}

TEST_F(Dialogs, BrowseMakesRenamesAndDeletesFolders) {
    ASSERT_EQ(Connect("ftps"), 1);
    CWebSiteBrowse dlg;
    dlg.Setup("/Content", "Wave1", ftp, 0);
    EXPECT_EQ(dlg.Wanted(), "/Content/Wave1/");
    Script s;
    s.Dialog(1432,
             [&](pui::TopWnd& w) {
                 pui::TreeCtl& t = T(w);
                 Item top = t.GetChildItem(pui::TreeCtl::kRoot);
                 EXPECT_EQ(t.GetItemText(top), "/Content/");
                 t.ChooseItem(Child(t, top, "Empty"));
                 // Press returns only after the name dialog and its boxes have been answered from
                 // the script, so the new item can be looked up right away.
                 w.Press(4840); // New Sub-Folder: 1437, first with a slash
                 Item empty = Child(t, top, "Empty");
                 Item made = Child(t, empty, "Made");
                 ASSERT_NE(made, 0u);
                 EXPECT_EQ(t.GetSelection(), made);
                 w.Press(4841); // Rename it
                 Item renamed = Child(t, empty, "Renamed");
                 ASSERT_NE(renamed, 0u);
                 EXPECT_EQ(t.GetSelection(), renamed);
                 // After the question is answered Yes the item is gone and the selection falls
                 // back to its parent, Empty.
                 w.Press(4842); // Delete it
                 EXPECT_TRUE(Children(t, empty).empty());
                 EXPECT_EQ(t.GetSelection(), empty);
                 t.ChooseItem(Child(t, top, "Wave1"));
                 // The file arrives after the tree was read and is not visible in it, so delete
                 // and rename have to ask the server at the moment of the press.
                 NetServers::WriteFile(Root("/Content/Wave1/data.sdh"), "d");
                 w.Press(4842); // holds a file: not empty
                 w.Press(4841);
                 t.ChooseItem(top);
                 w.Press(4842); // the start folder: a beep
                 t.ChooseItem(Child(t, top, "Wave1"));
                 w.Press(pui::kIdOk);
             })
        .Dialog(1437,
                [](pui::TopWnd& w) {
                    // Three tries in one dialog: a name with a divider and an empty name each
                    // raise a box and leave the dialog open, then the third is accepted with its
                    // outer blanks removed.
                    w.AsDialog()->Item(4879).Type("a/b");
                    w.Press(pui::kIdOk);
                    w.AsDialog()->Item(4879).Type("");
                    w.Press(pui::kIdOk);
                    w.AsDialog()->Item(4879).Type("  Made ");
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk)
        .Dialog(1437,
                [](pui::TopWnd& w) {
                    // The rename dialog starts with the current name, which also proves that the
                    // blanks typed around Made were not kept.
                    EXPECT_EQ(w.AsDialog()->GetItemText(4879), "Made");
                    w.AsDialog()->Item(4879).Type("Renamed");
                    w.Press(pui::kIdOk);
                })
        .MsgBox(pui::kIdYes)
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk);
    // The count is compared as a difference, so beeps from before this dialog do not matter.
    int beeps = pui::BeepCount();
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_EQ(dlg.Chosen(), "Wave1/"); // without the root
    EXPECT_EQ(pui::BeepCount(), beeps + 1);
    // Dialog requests are left out, so only the boxes remain, in order. The delete question occurs
    // once although two folders were to be deleted: a folder that is not empty is refused without
    // asking.
    std::vector<std::string> texts;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) texts.push_back(r.text);
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "Cannot have folder dividers (\\ or /) in the name", "Name not set",
                  "You asked to delete the selected folder on the web server.  Are you sure?",
                  "Folder is not empty, so it cannot be deleted here",
                  "Folder is not empty, so it cannot be renamed here"}));
    EXPECT_FALSE(std::filesystem::exists(Root("/Content/Empty/Made")));
    EXPECT_FALSE(std::filesystem::exists(Root("/Content/Empty/Renamed")));
}

TEST_F(Dialogs, BrowseWithoutAConnectionOrReadOnly) {
    CWebSiteBrowse dlg;
    // No Connect was called, so the record exists but is not connected. The last argument of 1
    // takes away the button for new folders, which the other tests use with 0.
    dlg.Setup(nullptr, "", ftp, 1);
    Script s;
    s.Dialog(1432, [&](pui::TopWnd& w) {
        pui::TreeCtl& t = T(w);
        EXPECT_EQ(t.GetCount(), 1);
        EXPECT_EQ(t.GetItemText(t.GetChildItem(pui::TreeCtl::kRoot)), "FTP is not connected");
        EXPECT_FALSE(w.AsDialog()->Item(4840).IsShown());
        t.ChooseItem(t.GetChildItem(pui::TreeCtl::kRoot));
        // The only item is a message, not a folder, so OK raises a box and the dialog stays open
        // until Cancel. Nothing is chosen then.
        w.Press(pui::kIdOk);
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(dlg.DoModal(), pui::kIdCancel);
    EXPECT_EQ(s.Shown()[1].text, "Selected folder is not accessible or missing");
    EXPECT_EQ(dlg.Chosen(), "");
}

TEST_F(Dialogs, BrowseThisComputer) {
    CWebSiteBrowse dlg;
    // A null connection makes the dialog browse local folders. The fixture's server root serves as
    // an ordinary directory here.
    dlg.Setup(Root("/Content").c_str(), "/Wave1", nullptr, 0);
    Script s;
    s.Dialog(1432, [&](pui::TopWnd& w) {
        pui::TreeCtl& t = T(w);
        Item top = t.GetChildItem(pui::TreeCtl::kRoot);
        EXPECT_EQ(t.GetItemText(top), Root("/Content/"));
        w.Press(4840);
        // OK follows at once because the new folder is already selected. It was made below Wave1,
        // the folder wanted at the start, hence the result Wave1/Local New/ relative to the root.
        w.Press(pui::kIdOk);
    });
    s.Dialog(1437, [](pui::TopWnd& w) {
        w.AsDialog()->Item(4879).Type("Local New");
        w.Press(pui::kIdOk);
    });
    EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
    EXPECT_TRUE(std::filesystem::is_directory(Root("/Content/Wave1/Local New")));
    EXPECT_EQ(dlg.Chosen(), "Wave1/Local New/");

    CWebSiteBrowse mine;
    // With neither a root nor a connection the tree starts above the file system, and the drives
    // are its first level.
    mine.Setup(nullptr, "", nullptr, 0);
    Script s2;
    s2.Dialog(1432, [&](pui::TopWnd& w) {
        pui::TreeCtl& t = T(w);
        Item top = t.GetChildItem(pui::TreeCtl::kRoot);
        EXPECT_EQ(t.GetItemText(top), "My Computer");
        Item root = t.GetChildItem(top);
        EXPECT_EQ(t.GetItemData(root), BROWSE_DRIVE);
        EXPECT_EQ(t.GetItemText(root), "/  Local Drive");
        w.Press(pui::kIdCancel);
    });
    EXPECT_EQ(mine.DoModal(), pui::kIdCancel);
}

TEST_F(Dialogs, ConnectSiteTriesTheStoredSettingsFirst) {
    const char* sec = "WX31_Site_001";
    SITE_FTP_KEYS k{ftpsAddress(), "zq", NetServers::Password(), 1, 1};
    ASSERT_TRUE(Site_WriteFtp(sec, k));
    CWebFtpDlg dlg;
    int locked = 1;
    {
        // With nothing queued, a dialog would fail the test, so the stored password alone must
        // open the connection. The block ends this script before the next one is created.
        Script quiet; // no dialog
        CWebFtpDlg::ConnectSite(&dlg, nullptr, ftp, "Main", sec, &locked);
    }
    EXPECT_TRUE(Inet_FtpIsConnected(ftp));
    CWebFtpDlg::ConnectSite(&dlg, nullptr, ftp, "Main", sec, &locked); // already open: nothing
    // The connection has to be closed, since ConnectSite does nothing on an open one and the
    // dialog below would not appear.
    Inet_FtpClose(ftp);

    // Not saved: the dialog, unlocked, with the address typed without its scheme.
    k.savePassword = 0;
    ASSERT_TRUE(Site_WriteFtp(sec, k));
    CWebFtpDlg again;
    Script s;
    s.Dialog(1433,
             [&](pui::TopWnd& w) {
                 pui::Dialog& d = *w.AsDialog();
                 EXPECT_EQ(d.GetItemText(4844), "Site: Main");
                 EXPECT_EQ(d.GetItemText(4846), "Not connected to server");
                 EXPECT_FALSE(d.Item(4855).IsEnabled());
                 // While locked, the address field is disabled. This button unlocks it, and the
                 // caller sees that afterwards as locked equal to 0.
                 w.Press(4847);
                 ASSERT_TRUE(d.Item(4855).IsEnabled());
                 d.Item(4855).Type("127.0.0.1:" + std::to_string(Port("ftps")));
                 // A missing password raises a box but does not end the dialog, so the password
                 // can be typed and the button pressed again.
                 w.Press(4845); // no password yet
                 d.Item(4852).Type(NetServers::Password());
                 w.Press(4845);
             })
        .MsgBox(pui::kIdOk)
        .MsgBox(pui::kIdOk);
    CWebFtpDlg::ConnectSite(&again, nullptr, ftp, "Main", sec, &locked);
    EXPECT_TRUE(Inet_FtpIsConnected(ftp));
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(s.Shown()[2].text, "FTP password missing");
    EXPECT_EQ(settings->GetString(sec, "FtpAddr"),
              "ftp://127.0.0.1:" + std::to_string(Port("ftps")));
    EXPECT_EQ(settings->GetString(sec, "FtpPwd"), "");
}

TEST_F(Dialogs, ClosingWithoutSavingKeepsTheSettings) {
    const char* sec = "WX31_Site_001";
    SITE_FTP_KEYS k{ftpsAddress(), "zq", "", 0, 0};
    ASSERT_TRUE(Site_WriteFtp(sec, k));
    CWebFtpDlg dlg;
    // DoModal is called directly here, so the test fills in the fields that ConnectSite otherwise
    // receives as arguments.
    dlg.conn = ftp;
    dlg.section = sec;
    dlg.siteName = "Main";
    dlg.locked = 0;
    Script s;
    s.Dialog(1433, [](pui::TopWnd& w) {
         // The changed user name is what makes Cancel ask about saving. Answered No, the stored
         // name stays zq.
         w.AsDialog()->Item(4856).Type("someone-else");
         w.Press(pui::kIdCancel);
     }).MsgBox(pui::kIdNo);
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(s.Shown()[1].text, "Do you want to save changes before closing?");
    EXPECT_EQ(settings->GetString(sec, "FtpUserID"), "zq");
}

TEST_F(Dialogs, HostingAccountAsksForAPasswordNotSaved) {
    const char* sec = "WX31_Site_004";
    SITE_FTP_KEYS k{"", "zq", "", 1, 0};
    ASSERT_TRUE(Site_WriteFtp(sec, k));
    // The site's own section has an empty address. A hosted site takes the server from the common
    // Hosting section instead.
    settings->WriteString("Hosting", "FtpAddr", ftpsAddress());
    CWebFtpDlgKV dlg;
    Script s;
    s.Dialog(1470, [](pui::TopWnd& w) {
         pui::Dialog& d = *w.AsDialog();
         EXPECT_EQ(d.GetItemText(4856), "User: zq");
         EXPECT_EQ(d.GetItemText(4846), "Click Connect button to access Kestrova server");
         ASSERT_TRUE(d.Item(4852).IsShown());
         d.Item(4852).Type("wrong");
         w.Press(4845);
         // A refused login is reported in the status text and leaves the dialog open for another
         // password.
         EXPECT_EQ(d.GetItemText(4846), "Unable to connect to Kestrova server");
         d.Item(4852).Type(NetServers::Password());
         w.Press(4845);
     }).MsgBox(pui::kIdOk);
    CWebFtpDlgKV::ConnectSite(&dlg, nullptr, ftp, "Hosted", sec);
    EXPECT_TRUE(Inet_FtpIsConnected(ftp));
    EXPECT_EQ(settings->GetString(sec, "FtpPwd"), "");
    // The password typed serves the rest of the run.
    Inet_FtpClose(ftp);
    // A new dialog object has no typed text of its own, so connecting without a dialog shows that
    // the password is kept outside the object, and the settings do not hold it either.
    CWebFtpDlgKV later;
    {
        Script quiet;
        CWebFtpDlgKV::ConnectSite(&later, nullptr, ftp, "Hosted", sec);
    }
    EXPECT_TRUE(Inet_FtpIsConnected(ftp));
    // The remembered password outlives the dialog objects, so it is dropped here to keep it from
    // reaching later tests.
    CWebFtpDlgKV::ForgetSessionPasswords();
}

} // namespace
