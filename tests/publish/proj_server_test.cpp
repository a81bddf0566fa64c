// The project's web site settings, driven through the seam on a live project:
// the site list, the site button, the OK checks, the question when another
// site is chosen, and the undo step of OK.
#include <filesystem>

#include "../project_docops/docops_fixture.h"
#include "appstate/appglob.h"
#include "platform/ui/testing/script.h"
#include "project/docaccess.h"
#include "project/websettings.h"
#include "publish/sites_def.h"
#include "publish_ui/proj_server.h"
#include "site_fixture.h"

namespace {

using pui::testing::Script;

// Each test here follows one pattern: Define writes a site to the settings, UseSite fills a slot
// of the questionnaire, a Script queues what to do in the dialog, and Run opens it. Script entries
// must be queued before Run, because control returns to the test only once the dialog has closed.
class ProjServer : public DocOpsTest, protected SiteSettings {
protected:
    void SetUp() override {
        DocOpsTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // test the setup would go on with no usable project.
        if (HasFatalFailure()) return;
        pui::EnsureApp();
        ASSERT_TRUE(StartSettings());
        AddDoc(DOC_QSTNR, "Q1");
        ASSERT_EQ(Doc_NewWebSettings(Doc(1)), 0);
        WEB_SETTINGS* w = Web();
        // UseSite frees a slot before filling it, so every slot must first be put in an
        // initialised state when the array is allocated here.
        if (!w->sites) {
            void* block = nullptr;
            Util().ShoAlloc(&block, int32_t(SERVER_SITE_COUNT * sizeof(SERVER_SITE)));
            w->sites = static_cast<SERVER_SITE*>(block);
            for (size_t i = 0; i < SERVER_SITE_COUNT; i++)
                Doc_InitSite(&w->sites[i]);
        }
        ASSERT_EQ(Inet_NewFtp(&ftp, "Zentriq"), 0);
    }
    // Takes things down in the reverse order of SetUp. GoogleTest runs this even when SetUp
    // failed, so ftp can still be null here.
    void TearDown() override {
        Inet_FreeFtp(&ftp);
        StopSettings();
        DocOpsTest::TearDown();
    }
    // Looked up on each call rather than kept, so a check made after OK or undo reads the record
    // the project holds at that moment.
    WEB_SETTINGS* Web() { return Doc_WebSettings(Doc(1)); }
    // Site n gets its own settings section, but all sites share the same upload and download
    // folders under dir. Location 1 shows in the site list as local/LAN and 2 as remote FTP; 3 is
    // the kind that needs a user ID.
    void Define(int n, const std::string& name, int location, const std::string& revision,
                const std::string& user = "") {
        std::string s = Section(n);
        // Highest is only ever raised: defining site 2 and then site 1 leaves it at 2, so site 2
        // stays within the range.
        if (Site_Highest() < n) settings->WriteInt("WX31_Sites", "Highest", n);
        settings->WriteString(s, "Name", name);
        settings->WriteInt(s, "Location", location);
        settings->WriteString(s, "Revision", revision);
        settings->WriteString(s, "SvyLoadDir", dir + "/upload/");
        settings->WriteString(s, "ProjLoadDir", dir + "/download/");
        settings->WriteString(s, "FtpUserID", user);
    }
    // Slot n (1 to 8) of the questionnaire in use for the site, with its
    // project texts, and selected when select is set.
    void UseSite(int n, const char* name, bool select = true, std::vector<std::string> texts = {}) {
        SERVER_SITE& s = Web()->sites[n - 1];
        // Frees what the slot held before, because the settings pointer is overwritten below. This
        // lets a test fill the same slot repeatedly.
        Doc_FreeSite(&s);
        s.flags |= SITE_IN_USE;
        std::snprintf(s.name, sizeof s.name, "%s", name);
        if (!texts.empty()) {
            // Two passes: the first adds up count and size so that the list can be created large
            // enough, the second adds the strings. Their order matters, since Setting reads them
            // by index: 1 is the base file name, 6 the password and 7 the custom script.
            int count = 0;
            long total = 0;
            for (const std::string& t : texts)
                PackedStrAccumSizes(int(t.size()), &count, &total);
            PACKEDSTR* list = nullptr;
            Create(&list, count, total);
            for (const std::string& t : texts)
                PACKEDSTR::AddStr(list, t.c_str());
            s.settings = list;
        }
        // Bits 9 to 12 of flagsC hold the selected slot, counted from 1, with 0 for none. The old
        // number is cleared first; otherwise selecting 2 over 1 would give 3. Slot 3 is stored as
        // 0x600.
        if (select) Web()->flagsC = (Web()->flagsC & ~(15u << 9)) | (uint32_t(n) << 9);
    }
    static pui::Dialog& D(pui::TopWnd& w) { return *w.AsDialog(); }
    static std::vector<std::string> Texts(pui::Dialog& d) {
        std::vector<std::string> v;
        for (int i = 0; i < d.Item(4636).GetCount(); ++i)
            v.push_back(d.Item(4636).GetItemText(i));
        return v;
    }
    void Run() { Pub_RunProjServer(nullptr, Doc(1), ftp); }
    // A slot without a list and a missing string both read as empty, because building a
    // std::string from a null pointer is undefined.
    static std::string Setting(const SERVER_SITE& s, int i) {
        const char* t = s.settings ? PACKEDSTR::GetStr(s.settings, i) : nullptr;
        return t ? t : "";
    }
    // A local site in slot 1 with settings that pass every check.
    void LocalSite() {
        // The values must satisfy all of the OK checks, so that a test which changes one field
        // meets only the check for that field. The password, for instance, has 9 characters and
        // mixes letters, digits and punctuation.
        Define(1, "Local", 1, "A2O");
        UseSite(1, "Local", true,
                {dir + "/publish/", "Wave1", "surveys/", "data/", "", "", "pw-abc123", ""});
    }

    FTP_CONN* ftp = nullptr;
};

TEST_F(ProjServer, NothingDefinedOffersOnlyANewSite) {
    Script s;
    s.Dialog(1457, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        EXPECT_EQ(d.GetItemText(4861), "Define New Site");
        EXPECT_FALSE(d.Item(3042).IsShown());
        w.Press(2);
    });
    Run();
    // Shown records the dialog itself as entry 0, so a size of 1 means that no message box came
    // up. The other tests find their first message at index 1 for the same reason.
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].buttons, (std::vector<int>{4861, 2, 9}));
}

// Rows come in three groups: the prompt, the slots in use, then the defined sites the project
// doesn't use. Names match without regard to case, so the slot ALPHA and the definition Alpha
// share one row, in the slot's spelling.
TEST_F(ProjServer, SiteListAndNotes) {
    Define(1, "Alpha", 2, "A2O");
    Define(2, "beta", 3, "A2O");
    Define(3, "Old", 1, "a2k");
    // A2O is the program's own revision. Z is later and makes the site incompatible, while the
    // earlier a2k of Old still allows uploads and downloads.
    Define(4, "Later", 2, "A2Z");
    // Below the G that an own server's transfers need.
    Define(5, "Ancient", 2, "A2F");
    UseSite(1, "ALPHA");
    UseSite(3, "Gone", false);
    Script s;
    s.Dialog(1457, [&](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        EXPECT_EQ(Texts(d), (std::vector<std::string>{
                                "<pick one or define new>",
                                "ALPHA    [site used is remote FTP    A2O]",
                                "Gone    [site referenced is undefined]",
                                "beta [site unused by project is Kestrova      user=???]",
                                "Old [site unused by project is local/LAN     a2k]",
                                "Later [site is incompatible]",
                                "Ancient [site is incompatible]",
                            }));
        // Slot 1 is the selected one, and its row follows the prompt at row 0.
        EXPECT_EQ(d.Item(4636).GetCurSel(), 1);
        EXPECT_EQ(d.GetItemText(4862), "Site 'ALPHA' is the same revision as this Wexform with "
                                       "full publish, upload and download.");
        EXPECT_EQ(d.GetItemText(4861), "Stop Using Site");
        EXPECT_TRUE(d.Item(3054).IsShown());
        struct Case {
            int index;
            const char* note;
            const char* button; // null: hidden
        } cases[] = {
            {4,
             "Site 'Old' is defined for your Windows logon, but is not used in this survey "
             "project. It is for an earlier revision than this Wexform and can no longer be "
             "published to, though files could be uploaded or downloaded.",
             "Use Site"},
            {5,
             "Site 'Later' is defined for your Windows logon, but is for an incompatible "
             "(possibly later) revision",
             nullptr},
            {2, "Site 'Gone' is defined for this project, but not yet for your Windows logon",
             "Define Site"},
            {3,
             "Site 'beta' is defined for your Windows logon, but is not used in this survey "
             "project. It is the same revision as this Wexform and would have full publish, "
             "upload and download.",
             "Use Site"},
            {0, "", "Define New Site"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            d.Item(4636).Choose(c.index);
            EXPECT_EQ(d.GetItemText(4862), c.note);
            // An incompatible site has no button at all, so the label is compared only when one is
            // expected.
            EXPECT_EQ(d.Item(4861).IsShown(), c.button != nullptr);
            if (c.button) EXPECT_EQ(d.GetItemText(4861), c.button);
            // None of these rows is a site both defined and in use, so the project fields stay
            // hidden, unlike for ALPHA above.
            EXPECT_FALSE(d.Item(3042).IsShown());
        }
        w.Press(2);
    });
    // Leaving the shown fields of ALPHA unchanged asks nothing.
    Run();
    EXPECT_EQ(s.Pending(), 0u);
}

// Each case spoils one field of a valid site. OK then shows a message and leaves the dialog open,
// and Cancel closes it with nothing stored, so the next case starts from the same settings.
TEST_F(ProjServer, OkChecksTheFields) {
    LocalSite();
    // The last case spells this folder in a roundabout way: the closing slash is cut and
    // "/../upload/x/../" added, which resolves to the upload folder again. A plain comparison of
    // the two texts would miss the match.
    const std::string upload = dir + "/upload/";
    // The reserved endings are found in either case and also before a closing underbar, as in
    // "Wave_Test_". For the password, "abcdefgh" is long enough but has letters only, "abc12" has
    // just 5 characters, and "abc 12345" fails on its blank.
    struct Case {
        int edit;
        std::string text;
        std::string message; // empty: accepted
    } cases[] = {
        {3043, "Wave_wip",
         "Base file name cannot end in \"_WIP\" because this is used to "
         "distinguish data files between work-in-process and archived."},
        {3043, "Wave_Test_",
         "Base file name cannot end in \"_TEST\" because this is used to "
         "distinguish data files between test and on-line modes."},
        {3043, "w_PARTIALS",
         "Base file name cannot end in \"_PARTIALS\" because this is used "
         "to distinguish data files that were from abandoned surveys."},
        {3043, "two words",
         "Base file name can only contain alphanumeric, hyphens or underbar "
         "(_) characters; no blanks or other punctuation."},
        {3043, "", "Base file name is empty."},
        {3042, "", "Local directory name is empty."},
        {3054, "abcdefgh",
         "An Administrative Password needs to have a mix of letters, numbers and/or punctuation."},
        {3054, "abc12",
         "An Administrative Password is required of 8 to 25 characters and no "
         "blanks"},
        {3054, "abc 12345",
         "Administrative Password is more than 25 characters or has embedded "
         "blanks"},
        {5153, "custom.txt", "Custom script must be empty or an .asp virtual file name"},
        {5153, "my script.asp",
         "Custom script .asp file name can only contain alphanumeric, "
         "hyphens or underbar (_) characters; no blanks or other "
         "punctuation."},
        // The upload folder of the site is the local content folder.
        {3042, upload.substr(0, upload.size() - 1) + "/../upload/x/../",
         "Cannot publish files directly to the web site.  Local publish-to directory must be "
         "different from server upload/download directories."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Script s;
        s.Dialog(1457, [&](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            d.Item(c.edit).Type(c.text);
            // Only the last case has text for 3042, so it alone changes 4867 as well.
            if (c.edit == 3042 && !c.text.empty()) d.Item(4867).Type("Content");
            w.Press(1);
            w.Press(2);
        });
        s.MsgBox(pui::kIdOk);
        Run();
        ASSERT_EQ(s.Shown().size(), 2u);
        EXPECT_EQ(s.Shown()[1].text, c.message);
        EXPECT_EQ(s.Shown()[1].caption, "Publish Wexform");
    }
    // A refused OK must leave no undo step, and this holds after all the cases together.
    EXPECT_FALSE(Undo_CanUndo(Undo_GetStack()));
}

// The new values also probe what OK accepts: a hyphen and an underbar in the base name, a folder
// before the script's name, and its extension in capitals.
TEST_F(ProjServer, OkStoresTheSettingsWithAnUndoStep) {
    LocalSite();
    Script s;
    s.Dialog(1457, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        EXPECT_EQ(d.GetItemText(3054), "pw-abc123");
        d.Item(3043).Type("Wave-2_b");
        d.Item(3054).Type("abcd1234");
        d.Item(5153).Type("lib/custom.ASP");
        d.Item(4866).Type("/proj/data");
        w.Press(1);
    });
    Run();
    EXPECT_EQ(s.Pending(), 0u);
    const SERVER_SITE& site = Web()->sites[0];
    EXPECT_EQ(Setting(site, 1), "Wave-2_b");
    // The folder was typed as "/proj/data": the leading slash is dropped and a closing one added.
    EXPECT_EQ(Setting(site, 3), "proj/data/");
    EXPECT_EQ(Setting(site, 7), "lib/custom.ASP");
    // The password is kept protected.
    std::string pwd = Setting(site, 6);
    // Checked in both directions: the typed text must not appear in the stored string, yet
    // Site_OpenPassword must give it back exactly.
    EXPECT_EQ(pwd.find("abcd1234"), std::string::npos);
    std::string open;
    ASSERT_TRUE(Site_OpenPassword(pwd.c_str(), &open));
    EXPECT_EQ(open, "abcd1234");
    char text[64];
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), text));
    EXPECT_NE(std::string(text).find("Server Edit"), std::string::npos);
    ASSERT_EQ(Undo_Undo(Undo_GetStack()), 0);
    // Undo puts a list back into the project's slot, so the pointer is read again before the
    // settings are looked up.
    l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); // the restored list
    EXPECT_EQ(Setting(Web()->sites[0], 1), "Wave1");
}

TEST_F(ProjServer, ChoosingAnotherSiteAfterEditingOffersToSave) {
    LocalSite();
    Define(2, "Other", 2, "A2O");
    Script s;
    s.Dialog(1457, [&](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        d.Item(3043).Type("Changed");
        // Row 2 is Other, after the prompt and Local. The edit to 3043 is what makes this choice
        // raise the question.
        d.Item(4636).Choose(2); // Cancel: the site stays
        EXPECT_EQ(d.Item(4636).GetCurSel(), 1);
        EXPECT_EQ(d.GetItemText(3043), "Changed");
        d.Item(4636).Choose(2); // Yes: stored at once
        // Read from the project while the dialog is still open, which shows that Yes stores
        // without waiting for OK.
        EXPECT_EQ(Setting(Web()->sites[0], 1), "Changed");
        EXPECT_EQ(d.GetItemText(4861), "Use Site");
        w.Press(2);
    });
    // The answers are used in the order queued: Cancel for the first choice of Other, Yes for the
    // second.
    s.MsgBox(pui::kIdCancel).MsgBox(pui::kIdYes);
    Run();
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_EQ(s.Shown()[1].text, "These project settings have been changed for the server "
                                 "Local.\r\n\r\nSave them now?");
    EXPECT_EQ(s.Shown()[1].caption, "Servers");
    // Cancel dropped the working copy: the project still uses Local.
    EXPECT_EQ((Web()->flagsC >> 9) & 15, 1u);
}

TEST_F(ProjServer, EditAllSitesKeepsTheFieldsAsTyped) {
    LocalSite();
    Script s;
    s.Dialog(1457, [](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        d.Item(3043).Type("Typed");
        // Opens the second scripted dialog, 1431, on top of this one. Its handler runs and closes
        // it before the next line, which then checks that the unsaved text survived.
        w.Press(5249);
        EXPECT_EQ(d.GetItemText(3043), "Typed");
        w.Press(2);
    });
    s.Dialog(1431, [](pui::TopWnd& w) {
        EXPECT_EQ(D(w).Item(5244).GetItemText(D(w).Item(5244).GetCurSel()),
                  "Local   [Local/LAN     A2O]");
        w.Press(2);
    });
    Run();
    EXPECT_EQ(s.Pending(), 0u);
}

// Fills all eight slots with sites that have no definition, so the list has 10 rows: the prompt,
// the eight slots, and Extra at row 9.
TEST_F(ProjServer, SlotsUseAndStop) {
    Define(1, "Extra", 1, "A2O");
    for (int n = 1; n <= 8; ++n)
        UseSite(n, ("Site " + std::to_string(n)).c_str(), false);
    Script s;
    s.Dialog(1457, [&](pui::TopWnd& w) {
        pui::Dialog& d = D(w);
        ASSERT_EQ(d.Item(4636).GetCount(), 10);
        d.Item(4636).Choose(9);
        EXPECT_EQ(d.GetItemText(4861), "Use Site");
        w.Press(4861); // a ninth site: refused
        d.Item(4636).Choose(8);
        EXPECT_EQ(d.GetItemText(4861), "Define Site");
        auto& dlg = static_cast<CProjServerWX&>(w);
        // Freeing slot 3 lets Extra in, and OK hands the copy over.
        Doc_FreeSite(&dlg.WorkingCopy()->sites[2]);
        // The flags are cleared by hand so that SITE_IN_USE no longer marks slot 3 as taken.
        dlg.WorkingCopy()->sites[2].flags = 0;
        dlg.FillSiteList();
        // Chosen by its text, because removing slot 3 has moved the rows that follow it.
        d.Item(4636).ChooseText("Extra [site unused by project is local/LAN     A2O]");
        w.Press(4861);
        EXPECT_EQ(d.GetItemText(4861), "Stop Using Site");
        EXPECT_TRUE(d.Item(3042).IsShown());
        w.Press(4861);
        EXPECT_EQ(d.GetItemText(4861), "Define New Site");
        w.Press(1);
    });
    s.MsgBox(pui::kIdOk);
    Run();
    EXPECT_EQ(s.Pending(), 0u);
    EXPECT_EQ(s.Shown()[1].text,
              "All project file site definition slots are used; no room to add this site.");
    // Slot 3 was freed, taken by Extra and given up again, all in the working copy. The project
    // shows the slot free only because OK handed that copy over.
    EXPECT_EQ(Web()->sites[2].flags & SITE_IN_USE, 0u);
    EXPECT_EQ((Web()->flagsC >> 9) & 15, 0u);
}

// Pressing 3319 needs a folder built from the user ID. An ID with a slash or backslash is refused,
// as is one of 255 plain letters, which fails on length alone. An empty ID gets a message of its
// own.
TEST_F(ProjServer, HostingUserIdMustNameAFolder) {
    struct Case {
        std::string user;
        const char* message; // null: the folder is built
    } cases[] = {
        {"a/../b", "The Kestrova user ID of this site cannot be used as a folder name."},
        {"a\\b", "The Kestrova user ID of this site cannot be used as a folder name."},
        {std::string(255, 'u'),
         "The Kestrova user ID of this site cannot be used as a folder name."},
        {"", "Unable to browse without Kestrova user set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.substr(0, 8));
        // Both the definition and slot 1 are written again on each pass, so no user ID carries
        // over from the case before.
        Define(1, "Host", 3, "A2O", c.user);
        UseSite(1, "Host", true, {dir + "/publish/", "Wave1", "folder", "folder", "", "", "", ""});
        Script s;
        s.Dialog(1457, [&](pui::TopWnd& w) {
            pui::Dialog& d = D(w);
            EXPECT_EQ(d.GetItemText(4868), "Kestrova Folder:");
            EXPECT_FALSE(d.Item(3054).IsShown());
            w.Press(3319);
            // After a refusal HostFolder gives an empty text, not a partly built path.
            EXPECT_EQ(static_cast<CProjServerWX&>(w).HostFolder(), "");
            w.Press(2);
        });
        s.MsgBox(pui::kIdOk);
        Run();
        EXPECT_EQ(s.Pending(), 0u);
        EXPECT_EQ(s.Shown()[1].text, c.message);
    }
}

} // namespace
