// The web site definitions dialog and its name-change question, driven
// through the seam: editing states, the entry checks, saving, the clipboard
// text and the address test against a local web site.
#include <cstring>

#include "publish_ui/site_dlg.h"
#include "webgen/web_page.h"
#include "site_fixture.h"

namespace {

using pui::testing::Script;

// Each test queues its answers in a Script first and then runs the dialog, because DoModal returns
// only once the scripted presses have closed it. Slot 1 starts as Alpha with location 2 (remote
// FTP) and slot 2 as Beta with location 1 (local disk), and most expectations read the stored keys
// back by slot number.
class SiteDlg : public SiteStore {
protected:
    void SetUp() override {
        SiteStore::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check keeps
        // the lines below from using a store that was not set up.
        if (HasFatalFailure()) return;
        Define(1, "Alpha", 2, "A2O");
        Define(2, "Beta", 1, "A2O");
        // Alpha gets an address and a user on top of Define, so that the copy test can see the FTP
        // settings travel to another slot.
        settings->WriteString(Section(1), "FtpAddr", "ftp://ftp.example.com/");
        settings->WriteString(Section(1), "FtpUserID", "alice");
        // UseSite ors a bit into flags, so both lists need a defined starting state before a test
        // marks entries in them.
        for (auto& s : sites)
            Doc_InitSite(&s);
        for (auto& s : sites2)
            Doc_InitSite(&s);
    }
    static pui::Dialog& D(pui::TopWnd& w) { return *w.AsDialog(); }
    // The dialog managing the definitions, Alpha shown first.
    // The script answers the dialog (1431) and what it asks.
    int Manage(const char* current = "alpha") {
        CWebSiteDlg dlg;
        // The 0, nullptr, 0 in the middle select plain management of the definitions. ProjectModes
        // passes 1, or a site name and a number, to get the two project modes instead.
        dlg.Setup(nullptr, current, 0, nullptr, 0, sites, sites2);
        int rc = dlg.DoModal();
        name = dlg.Name();
        return rc;
    }
    // The index i counts from 0 in the project's list, unlike the definition slots of Define,
    // Section and Key, which count from 1. A name too long for the field is cut and still
    // terminated.
    void UseSite(SERVER_SITE* list, int i, const char* siteName) {
        list[i].flags |= SITE_IN_USE;
        std::snprintf(list[i].name, sizeof list[i].name, "%s", siteName);
    }
    // The local web site's fields typed into the dialog.
    static void TypeSite(pui::Dialog& d, const std::string& root, const char* rev = "A2O") {
        // The folders go in without a closing slash, and the library with a leading one, so a test
        // that saves them can check the stored forms "surveys/" and "lib/".
        d.Item(4842).Type(rev);
        d.Item(3197).Type(root);
        d.Item(4827).Type("surveys");
        d.Item(4830).Type("/lib");
    }

    // The dialog receives both lists by address and renames entries in them, so they live in the
    // fixture, where a test can inspect them after the dialog is gone.
    SERVER_SITE sites[SERVER_SITE_COUNT];
    SERVER_SITE sites2[SERVER_SITE_COUNT];
    std::string name;
};

// Control 2 has two roles that the other tests rely on: it reads "Close" and ends the dialog while
// browsing, but reads "Cancel" and only goes back to browsing while a definition is being added or
// edited.
TEST_F(SiteDlg, BrowsingShowsTheListAndEditingTheFields) {
    Script s;
    s.Dialog(1431, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        pui::Control& list = d.Item(5244);
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.GetItemText(0), "Alpha   [Remote FTP    A2O]");
        // The item data is the definition's slot, not its row: row 1 carries 2.
        EXPECT_EQ(list.GetItemData(1), 2);
        EXPECT_EQ(list.GetCurSel(), 0);
        EXPECT_FALSE(d.Item(1).IsShown());
        EXPECT_EQ(d.GetItemText(2), "Close");
        EXPECT_FALSE(d.Item(4637).IsEnabled());
        EXPECT_EQ(d.GetItemText(5243), "(this Wexform is V2A)");
        EXPECT_EQ(d.GetItemText(3950), "Set FTP Connect");
        EXPECT_FALSE(d.Item(4638).IsShown()); // the location is fixed when browsing
        list.Choose(1);
        EXPECT_EQ(d.GetItemText(4637), "Beta");
        EXPECT_FALSE(d.Item(3950).IsShown()); // a local site has no connection
        w.Press(5245);
        EXPECT_EQ(d.GetItemText(5253), "Adding a new site definition");
        EXPECT_TRUE(d.Item(1).IsShown());
        EXPECT_EQ(d.GetItemText(2), "Cancel");
        EXPECT_FALSE(d.Item(5244).IsShown());
        EXPECT_TRUE(d.Item(4638).IsShown());
        EXPECT_EQ(d.GetItemText(4637), "");
        // A new definition starts with the revision of the running program, the same V2A that the
        // note in control 5243 shows.
        EXPECT_EQ(d.GetItemText(4842), "V2A");
        w.Press(2); // leaves the adding state
        EXPECT_TRUE(d.Item(5244).IsShown());
        w.Press(2);
    });
    Manage();
    // Nothing pending proves that the scripted dialog really ran. Without this check a dialog that
    // did not open would skip the expectations inside the script unnoticed.
    EXPECT_EQ(s.Pending(), 0u);
}

// A new name is compared without regard to case against the other definitions ("BETA" meets Beta
// in slot 2) and against the project's sites ("other" meets an entry that has no definition).
// Answer 4952 renames and 4953 leaves the old name.
TEST_F(SiteDlg, NamesAreCheckedAndFollowedByTheSites) {
    UseSite(sites, 0, "alpha");
    // The spelling differs from the definition's on purpose: the rename at the end must still
    // carry this entry along.
    UseSite(sites2, 3, "ALPHA");
    UseSite(sites2, 4, "Other");
    struct Case {
        const char* typed;
        int answer; // of the name-change question
        const char* message;
        const char* saved; // the name of slot 1 afterwards
    } cases[] = {
        {"BETA", 4952,
         "This name is already in use.  Please make it unique among your survey "
         "projects and web sites",
         "Alpha"},
        {"other", 4952,
         "This name is already in use.  Please make it unique among your survey "
         "projects and web sites",
         "Alpha"},
        {"Gamma", 4953, nullptr, "Alpha"},
        {"Gamma", 4952, nullptr, "Gamma"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // All cases share one store, so the name is put back to make each start from Alpha
        // whatever the case before it saved.
        settings->WriteString(Section(1), "Name", "Alpha");
        Script s;
        s.Dialog(1431, [&](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            w.Press(5246);
            EXPECT_EQ(d.GetItemText(5253), "Editing an existing site definition");
            d.Item(4637).Type(c.typed);
            w.Press(1);
            // A refused name leaves the dialog editing, so it takes one press of 2 to leave the
            // edit and another to close. After an accepted answer the single press below is
            // enough.
            if (c.message) {
                EXPECT_TRUE(d.Item(1).IsShown()); // still editing
                w.Press(2);
            }
            w.Press(2);
        });
        // The answers are queued in the order the requests come: the yes/no box, the name-change
        // question, then the refusal if the case expects one.
        s.MsgBox(pui::kIdYes).Dialog(1439, [&](pui::TopWnd& w) {
            EXPECT_NE(s.Last().text.find("Changing its name from 'Alpha' to '" +
                                         std::string(c.typed) + "'"),
                      std::string::npos);
            w.Press(c.answer);
        });
        if (c.message) s.MsgBox(pui::kIdOk);
        Manage();
        EXPECT_EQ(s.Pending(), 0u);
        // Index 0 is the dialog itself, 1 the yes/no box and 2 the name-change question, which
        // puts the refusal at 3.
        if (c.message) EXPECT_EQ(s.Shown()[3].text, c.message);
        EXPECT_EQ(Key(1, "Name"), c.saved);
    }
    // The last rename took the project sites of both lists along.
    EXPECT_STREQ(sites[0].name, "Gamma");
    EXPECT_STREQ(sites2[3].name, "Gamma");
    EXPECT_STREQ(sites2[4].name, "Other");
}

// OK checks the location before the name, and each refusal keeps what was entered, so the same
// dialog goes on to a successful save. The values typed are untidy on purpose, to show how they
// are normalised when stored.
TEST_F(SiteDlg, AddingWithoutANameStaysInTheAddingState) {
    Script s;
    s.Dialog(1431, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        w.Press(5245);
        w.Press(1); // no location
        // Chooses the local disk, stored below as location 1.
        w.Press(4805);
        w.Press(1); // no name
        EXPECT_EQ(d.GetItemText(5253), "Adding a new site definition");
        // The blanks and the tab around the name must be gone in both the list and the stored key.
        d.Item(4637).Type("  Gamma\t ");
        TypeSite(d, "http://www.example.com:80");
        d.Item(3198).Type("/srv/www/surveys");
        d.Item(3199).Type("/srv/data");
        d.Item(4828).Type("/var/www/surveys");
        d.Item(4829).Type("/var/data");
        w.Press(1);
        EXPECT_FALSE(d.Item(1).IsShown());
        EXPECT_EQ(d.Item(5244).GetItemText(d.Item(5244).GetCurSel()),
                  "Gamma   [Local/LAN     A2O]");
        w.Press(2);
    });
    s.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    Manage();
    // The dialog and the two refusals make three requests. The check is fatal because the lines
    // below index into the list.
    ASSERT_EQ(s.Shown().size(), 3u);
    EXPECT_EQ(s.Shown()[1].text,
              "Please choose a web server location: Kestrova, Remote FTP or Local/LAN disk");
    EXPECT_EQ(s.Shown()[1].caption, "Server");
    EXPECT_EQ(s.Shown()[2].text, "A name is required for the web site definition");
    EXPECT_EQ(s.Shown()[2].caption, "Web Site Setup");
    EXPECT_EQ(Key(3, "Name"), "Gamma");
    EXPECT_EQ(Key(3, "Location"), "1");
    EXPECT_EQ(Key(3, "SiteURL"), "http://www.example.com/");
    EXPECT_EQ(Key(3, "SvySubURL"), "surveys/");
    EXPECT_EQ(Key(3, "LibSubURL"), "lib/");
    EXPECT_EQ(Key(3, "SvyLoadDir"), "/var/www/surveys/");
    // Slots 1 and 2 were taken, so the new definition went to 3 and the highest slot number moved
    // up with it.
    EXPECT_EQ(settings->GetInt("WX31_Sites", "Highest", 0), 3);
}

TEST_F(SiteDlg, ACopyGoesIntoANewSlot) {
    Script s;
    s.Dialog(1431, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        w.Press(5248);
        EXPECT_EQ(d.GetItemText(4637), "Copy of Alpha");
        EXPECT_EQ(d.GetItemText(5253), "Editing a copy of another site definition");
        // Accepting the proposed name brings no question, since a copy renames nothing; the script
        // queues no box for it.
        w.Press(1);
        w.Press(2);
    });
    Manage();
    EXPECT_EQ(Key(3, "Name"), "Copy of Alpha");
    EXPECT_EQ(Key(3, "SvyScriptDir"), "/srv/www/surveys/");
    EXPECT_EQ(Key(3, "FtpUserID"), "alice"); // the FTP settings went along
    EXPECT_EQ(Key(1, "Name"), "Alpha");
    EXPECT_EQ(Key(1, "SiteURL"), "http://www.example.com/");
    // "Copy with the New Name" of a renamed definition turns the edit into a copy.
    Script s2;
    s2.Dialog(1431, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        w.Press(5246);
        d.Item(4637).Type("Gamma");
        // This OK asks the name-change question, and answer 4951 does not save yet. The dialog
        // stays open as a copy with the name field reset to the proposed one, so the new name has
        // to be typed again.
        w.Press(1);
        EXPECT_EQ(d.GetItemText(5253), "Editing a copy of another site definition");
        EXPECT_EQ(d.GetItemText(4637), "Copy of Alpha");
        d.Item(4637).Type("Gamma");
        w.Press(1);
        w.Press(2);
    });
    s2.MsgBox(pui::kIdYes).Press(1439, 4951);
    Manage();
    EXPECT_EQ(s2.Pending(), 0u);
    // Slot 3 still holds the first copy, so this one lands in 4, and slot 1 keeps its name.
    EXPECT_EQ(Key(4, "Name"), "Gamma");
    EXPECT_EQ(Key(1, "Name"), "Alpha");
}

// Slot 1 is a remote FTP site and may leave its upload folders empty; slot 2 is on a local disk
// and may not. The revision is accepted in lower case and stored as "A2F", while "A2P" and the
// shortened "A2" are refused.
TEST_F(SiteDlg, RevisionsAndUploadFoldersByLocation) {
    struct Case {
        int slot;
        const char* revision;
        bool emptyUploads;
        const char* message; // null: saved
    } cases[] = {
        {1, "a2f", true, nullptr},
        {2, "a2f", false, nullptr},
        {2, "a2f", true, "Survey content node for upload to server missing"},
        {1, "A2P", false,
         "An installed server application revision code between A2A and V2A is required for the "
         "web site definition"},
        {1, "A2", false,
         "An installed server application revision code between A2A and V2A is required for the "
         "web site definition"},
    };
    for (const Case& c : cases) {
        // The trace packs slot and flag into one number: slot 2 with empty folders reads 201.
        SCOPED_TRACE(c.slot * 100 + int(c.emptyUploads));
        Script s;
        s.Dialog(1431, [&](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            w.Press(5246);
            d.Item(4842).Type(c.revision);
            if (c.emptyUploads) {
                // One folder is emptied and the other left with a single blank, which must count
                // as empty too.
                d.Item(4828).Type("");
                d.Item(4829).Type(" ");
            }
            w.Press(1);
            // A refusal leaves the edit open, which costs one more press of 2 before the dialog
            // can be closed.
            if (c.message) w.Press(2);
            w.Press(2);
        });
        s.MsgBox(pui::kIdYes);
        if (c.message) s.MsgBox(pui::kIdOk);
        Manage(c.slot == 1 ? "Alpha" : "Beta");
        if (c.message) EXPECT_EQ(s.Shown().back().text, c.message);
        EXPECT_EQ(s.Pending(), 0u);
        if (!c.message) {
            EXPECT_EQ(Key(c.slot, "Revision"), "A2F");
            EXPECT_EQ(Key(c.slot, "SvyLoadDir"), c.emptyUploads ? "" : "www/surveys/");
        }
    }
}

// Answering No changes nothing. Yes clears the slot's keys without moving other definitions, and
// the freed slot 2 is the next one handed out instead of 3.
TEST_F(SiteDlg, DeleteAsksAndFreesTheSlot) {
    Script s;
    s.Dialog(1431, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        w.Press(5247); // No
        EXPECT_EQ(d.Item(5244).GetCount(), 2);
        w.Press(5247);
        EXPECT_EQ(d.Item(5244).GetCount(), 1);
        // With Beta gone the fields show the remaining definition.
        EXPECT_EQ(d.GetItemText(4637), "Alpha");
        w.Press(2);
    });
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdYes);
    Manage("Beta");
    EXPECT_EQ(Key(2, "Name"), "");
    EXPECT_EQ(Key(2, "Location"), "0");
    EXPECT_EQ(Site_NextFreeSlot(nullptr, nullptr), 2);
}

// The text names the site and its settings but puts a fixed row of asterisks where the password
// would be. Its layout depends on the location: an account for Kestrova, an FTP block for the
// remote site, and folders without any FTP block for the local one.
TEST_F(SiteDlg, ClipboardTextHasNoPassword) {
    Define(3, "Host", 3, "A2O");
    // The closing 0 and 1 appear in the text as "Passive mode: Off" and "Save Password: Yes".
    SITE_FTP_KEYS k{"ftp://ftp.example.com/", "acct", "pw-Secret9", 0, 1};
    Site_WriteFtp(Section(3).c_str(), k);
    k.user = "alice";
    Site_WriteFtp(Section(1).c_str(), k);
    for (const char* site : {"Alpha", "Host", "Beta"}) {
        SCOPED_TRACE(site);
        std::string text;
        Script s;
        s.Dialog(1431, [&](pui::TopWnd& w) {
            // The text is taken while the dialog is open, from the very object that Manage
            // created, which makes the cast valid.
            text = static_cast<CWebSiteDlg&>(w).ClipboardText();
            w.Press(2);
        });
        Manage(site);
        EXPECT_EQ(text.find("pw-Secret9"), std::string::npos);
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the text begins with the site's name line.
        EXPECT_EQ(text.rfind(std::string("Web Site named:  ") + site + "\r\nDate: ", 0), 0u);
        if (std::strcmp(site, "Host") == 0) {
            EXPECT_NE(text.find("   Kestrova User Account ID: acct\r\n   FTP Password: "
                                "********\r\n   Save Password: Yes"),
                      std::string::npos);
        } else if (std::strcmp(site, "Alpha") == 0) {
            EXPECT_NE(text.find("   Remote FTP server application revision A2O\r\n"),
                      std::string::npos);
            EXPECT_NE(text.find("      User ID: alice\r\n      Passive mode: Off\r\n      "
                                "Password: ********\r\n"),
                      std::string::npos);
        } else {
            EXPECT_NE(text.find("      Survey content node folder: www/surveys/\r\n"),
                      std::string::npos);
            EXPECT_EQ(text.find("FTP Settings"), std::string::npos);
        }
    }
    // An incompatible definition shows nothing of itself.
    Define(4, "Later", 2, "A2Z");
    std::string text;
    Script s;
    s.Dialog(1431, [&](pui::TopWnd& w) {
        text = static_cast<CWebSiteDlg&>(w).ClipboardText();
        // A definition with a revision this program cannot handle can still be selected, but not
        // edited.
        EXPECT_FALSE(D(w).Item(5246).IsEnabled());
        w.Press(2);
    });
    Manage("Later");
    EXPECT_NE(text.find("Definition:\r\n\r\nNot compatible with this Wexform"), std::string::npos);
}

// The test reports on the web root, the survey folder and the library folder. A library folder
// passes only if the library file is there, its content states the revision, and the typed
// revision is one this program accepts.
TEST_F(SiteDlg, TestUrlsAgainstALocalSite) {
    HttpSite& web = HttpSite::Get();
    // Without a listening server every address would be reported as not found, so the test stops
    // here.
    ASSERT_GT(web.Port(), 0) << "the local web site did not start";
    web.Write("forbidden", "");
    web.Write("surveys/index.html", "s");
    // The library file the published pages include, as an installed
    // server holds it.
    const std::string lib = std::string("WX_Survey_") + WEB_LIBRARY_REVISION + ".asp";
    web.Write("lib/" + lib, std::string("<html><!-- asp wexform library revision ") +
                                WEB_LIBRARY_REVISION + " --></html>");
    // The file name is right but the revision line is absent, which separates "found" from
    // "contains a compatible server application".
    web.Write("oldlib/" + lib, "<html>no revision line</html>");
    // The port is known only at run time, so the expected messages are built from this root and
    // not written out in full.
    const std::string root = web.Url("/");
    struct Case {
        const char* root;
        const char* lib;
        const char* rev;
        int icon;
        std::string text;
    } cases[] = {
        {"", "lib", "A2O", pui::kMbIconInformation,
         "The web root " + root + " was found.\r\n\r\nThe combined survey content URL " + root +
             "surveys/ was found.\r\n\r\nThe combined library URL " + root +
             "lib/ was found and contains a compatible Wexform server application."},
        {"", "lib", "v2a", pui::kMbIconInformation,
         "The combined library URL " + root +
             "lib/ was found and contains a compatible Wexform server application."},
        {"", "oldlib", "a2o", pui::kMbIconWarning,
         "The combined library URL " + root +
             "oldlib/ was found but did not contain a compatible Wexform server application.  "
             "Server installation may not have been done, the revision code above may be wrong "
             "or the library URL may be incorrect."},
        {"", "lib", "A2Z", pui::kMbIconWarning,
         "The combined library URL " + root +
             "lib/ was found but the revision A2Z is not compatible with this Zentriq"},
        {"", "nolib", "A2O", pui::kMbIconWarning,
         "The combined library URL " + root +
             "nolib/ was not found.  The folder security may be set to hide it from outside "
             "access, the server installation may not have been done or the URL may be "
             "incorrect."},
        {"missing/", "lib", "A2O", pui::kMbIconWarning,
         "The web root URL " + root +
             "missing/ was not found.  An internet connection may not be available or the URL "
             "may be incorrect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lib);
        Script s;
        s.Dialog(1431, [&](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            w.Press(5246);
            TypeSite(d, root + c.root, c.rev);
            // Replaces the "/lib" that TypeSite has just entered with the folder of the case.
            d.Item(4830).Type(c.lib);
            w.Press(4887);
            // The first press drops the edit and the second closes the dialog. Nothing is saved,
            // so each case starts from the same Beta.
            w.Press(2);
            w.Press(2);
        });
        s.MsgBox(pui::kIdYes).MsgBox(pui::kIdOk);
        Manage("Beta");
        ASSERT_EQ(s.Shown().size(), 3u);
        const pui::Request& r = s.Shown()[2];
        EXPECT_EQ(r.caption, "URL Test");
        EXPECT_EQ(r.icon, c.icon);
        // Most cases give only the part of the message that matters to them, hence a search and
        // not a comparison; a failure prints the whole text.
        EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
    }
}

// In both project modes a successful OK ends the dialog with kIdOk instead of returning to the
// list, so these scripts need no closing press.
TEST_F(SiteDlg, ProjectModes) {
    UseSite(sites, 1, "Used Before");
    // A new site for the project: its name may not be a project site's.
    {
        Script s;
        CWebSiteDlg dlg;
        dlg.Setup(nullptr, "", 1, nullptr, 0, sites, sites2);
        s.Dialog(1431, [](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            EXPECT_EQ(d.GetItemText(5253), "Defining a new site for this project");
            EXPECT_FALSE(d.Item(5244).IsShown());
            w.Press(4806);
            // Differs from the project's site only in case and is refused. The dialog stays open,
            // and only the name has to be changed for the second OK.
            d.Item(4637).Type("used before");
            TypeSite(d, "https://www.example.com/");
            d.Item(3198).Type("/a");
            d.Item(3199).Type("/b");
            w.Press(1);
            d.Item(4637).Type("Delta");
            w.Press(1);
        });
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
        EXPECT_EQ(dlg.Name(), "Delta");
        EXPECT_EQ(Key(3, "Location"), "2");
        // The location chosen is remote FTP, where empty upload folders are allowed, so the save
        // went through without them.
        EXPECT_EQ(Key(3, "SvyLoadDir"), "");
    }
    // A site the project used before: the name is fixed, the location open.
    {
        Script s;
        CWebSiteDlg dlg;
        dlg.Setup(nullptr, "", 0, "Used Before", 9, sites, sites2);
        s.Dialog(1431, [](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            EXPECT_EQ(d.GetItemText(5253), "Defining a site previously used by this project");
            EXPECT_EQ(d.GetItemText(4637), "Used Before");
            EXPECT_FALSE(d.Item(4637).IsEnabled());
            EXPECT_TRUE(d.Item(4638).IsShown());
            // Chooses Kestrova, which brings up the account field and makes the connection button
            // read "Test Connection".
            w.Press(4638);
            EXPECT_TRUE(d.Item(5204).IsShown());
            EXPECT_EQ(d.GetItemText(3950), "Test Connection");
            d.Item(5204).Type("acct");
            // Refused because the password is missing; the account typed above is kept for the
            // next OK.
            w.Press(1);
            d.Item(5206).Type("pw-Secret9");
            w.Press(1);
        });
        s.MsgBox(pui::kIdOk);
        EXPECT_EQ(dlg.DoModal(), pui::kIdOk);
        EXPECT_EQ(s.Shown()[1].text, "Kestrova FTP password missing");
        EXPECT_EQ(s.Shown()[1].caption, "Kestrova FTP Setup");
        // The first block stored Delta in slot 3, so this definition takes slot 4.
        EXPECT_EQ(Key(4, "Name"), "Used Before");
        EXPECT_EQ(Key(4, "Revision"), "V2A");
        EXPECT_EQ(Key(4, "FtpUserID"), "acct");
        // The password was needed to pass the check, yet its stored key stays empty because saving
        // it was not asked for.
        EXPECT_EQ(Key(4, "FtpPwd"), ""); // not saved
        EXPECT_EQ(Key(4, "FtpAddr"), "ftp://127.0.0.1:1/");
    }
    // Cancel in a project mode ends the dialog with 0.
    Script s;
    CWebSiteDlg dlg;
    dlg.Setup(nullptr, "", 1, nullptr, 0, sites, sites2);
    // One press of 2 is enough here: a project mode has no browsing state to fall back to, unlike
    // the management dialog.
    s.Press(1431, 2);
    EXPECT_EQ(dlg.DoModal(), 0);
}

} // namespace
