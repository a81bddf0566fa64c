// The publish state: path preparation with its messages, upload lists,
// asset copies, site replacement, notice texts, the time stamp and the
// settings helpers.
#include <string>

#include "appstate/appglob.h"
#include "platform/ui/dialog.h"
#include "platform/ui/ui.h"
#include "webgen/web_paths.h"
#include "webgen/web_site.h"
#include "webgen_fixture.h"

namespace {

// One site's texts: the project texts and the server texts by position.
const char* const kBaseChars = "Base file name can only contain alphanumeric, hyphens or underbar "
                               "(_) characters; no blanks or other punctuation.";

// Each pair holds a position in a packed text list and the text stored there; Site() packs project
// into the settings and server into the definition. The vector index is not the position: in
// Own(), project[3] is position 3 but project[4] is position 6.
struct SiteTexts {
    std::vector<std::pair<int, std::string>> project, server;
};

// Gives each test a full set of initialised server sites with number 3 selected and the global
// publish paths cleared. A test fills an entry with Site(), runs Prepare() and reads the result
// through Web_Paths(), which is global state and not part of the fixture.
class Paths : public WebgenTest {
protected:
    void SetUp() override {
        WebgenTest::SetUp();
        // Set before a test protects a password, so the key folder is the test folder; TearDown
        // sets it back to null.
        Site_SetKeyFolder(dir.c_str());
        SERVER_SITE* s = nullptr;
        // The whole array is allocated and initialised entry by entry, because Site() frees an
        // entry's old contents before it fills it.
        Util().ShoAlloc(&s, int32_t(sizeof(SERVER_SITE) * SERVER_SITE_COUNT));
        ASSERT_NE(s, nullptr);
        for (size_t i = 0; i < SERVER_SITE_COUNT; ++i)
            Doc_InitSite(&s[i]);
        web->sites = s;
        SetSiteNumber(3);
        Web_ClearPublishPaths();
    }
    void TearDown() override {
        // The upload lists are globals and would otherwise carry over into the next test.
        Web_DropUploads();
        Site_SetKeyFolder(nullptr);
        WebgenTest::TearDown();
    }
    // The selected site's number sits in bits 9 to 12 of flagsC, counted from 1, with 0 for none.
    // For n = 3 the field is cleared and 3 << 9 = 0x600 is set. The number is not masked, so it
    // must stay within 0 to 15.
    void SetSiteNumber(int n) { web->flagsC = (web->flagsC & ~(15u << 9)) | (uint32_t(n) << 9); }
    // The list starts as null and is created by the first text stored, so an empty vector gives
    // null. Whoever receives the list must free it, as Doc_FreeSite does for a site's lists.
    static PACKEDSTR* List(const std::vector<std::pair<int, std::string>>& texts) {
        PACKEDSTR* l = nullptr;
        for (const auto& t : texts)
            ReplaceStrIdxPS(&l, t.second.c_str(), t.first);
        return l;
    }
    // Site n (1-based) in use, of an access kind, with its texts.
    SERVER_SITE* Site(int n, uint32_t access, const SiteTexts& t) {
        SERVER_SITE* s = &web->sites[n - 1];
        // Lets a test refill the same entry repeatedly, as the table of problems does, without
        // leaking the lists of the round before.
        Doc_FreeSite(s);
        s->flags = SITE_IN_USE | access;
        s->settings = List(t.project);
        s->definition = List(t.server);
        return s;
    }
    // With no site given, the preparation takes the one whose number is in flagsC, which is site 3
    // unless a test changes it.
    std::string Prepare(const SERVER_SITE* site = nullptr) {
        // Starts with a text so that an empty result proves the call cleared the message, rather
        // than left it alone.
        char msg[WEB_MSG_SIZE] = "stale";
        Web_PreparePublishPaths(web, site, msg, sizeof msg);
        return msg;
    }
    // Positions 7 and 8 differ only in case, so whether the two script folders match depends on
    // the sub-paths at positions 2 and 3. The mixed separators show which results are converted
    // and which are not.
    static SiteTexts Own() {
        return {{{0, "/srv/pub/"}, {1, "survey1"}, {2, "svy\\one"}, {3, "data"}, {6, "secret"}},
                {{3, "http://host\\"},
                 {5, "sub\\"},
                 {6, "/wxlib/"},
                 {7, "D:\\web\\"},
                 {8, "D:\\WEB\\"}}};
    }
};

TEST_F(Paths, AnOwnServer) {
    Site(3, SITE_FTP, Own());
    EXPECT_EQ(Prepare(), "");
    const PUBLISH_PATHS* p = Web_Paths();
    EXPECT_STREQ(p->publishFolder, "/srv/pub/");
    EXPECT_STREQ(p->contentFolder, "/srv/pub/Content/");
    EXPECT_STREQ(p->projectFolder, "/srv/pub/Project/");
    EXPECT_STREQ(p->archiveFolder, "/srv/pub/Project/DataArchive/");
    EXPECT_STREQ(p->backupFolder, "/srv/pub/Project/Backup/");
    EXPECT_STREQ(p->baseName, "survey1");
    EXPECT_STREQ(p->adminPassword, "secret");
    EXPECT_STREQ(p->contentUrl, "http://host/sub/svy/one");
    EXPECT_STREQ(p->libraryUrl, "/wxlib/");
    // Script folders keep their backslashes: server text 7 plus sub-path 2 here, server text 8
    // plus sub-path 3 below. "svy\one" and "data" differ, so sameFolder is 0.
    EXPECT_STREQ(p->contentScriptFolder, "D:\\web\\svy\\one");
    EXPECT_STREQ(p->projectScriptFolder, "D:\\WEB\\data");
    EXPECT_EQ(p->sameFolder, 0);
    Web_ClearPublishPaths();
    // The pointer stays usable after clearing, which must also wipe the password from memory.
    EXPECT_STREQ(p->adminPassword, "");
}

TEST_F(Paths, TheHostingServiceAndSharedFolders) {
    SiteTexts t = Own();
    // Position 6 is the last project text, so this removes the password. An own server would be
    // refused for that; here a placeholder takes its place.
    t.project.pop_back(); // no password
    Site(3, SITE_HOSTED, t);
    EXPECT_EQ(Prepare(), "");
    const PUBLISH_PATHS* p = Web_Paths();
    EXPECT_STREQ(p->adminPassword, "_KV_ADMINPWD_");
    EXPECT_STREQ(p->contentUrl, "_KV_CONTURL_");
    EXPECT_STREQ(p->contentScriptFolder, "_KV_CONTDIR_");
    EXPECT_STREQ(p->projectScriptFolder, "_KV_PROJDIR_");
    // The server texts are still set, yet "/wxlib/" does not come through: for this access kind
    // they are not used.
    EXPECT_STREQ(p->libraryUrl, "");
    EXPECT_EQ(p->sameFolder, 0);
    // Script folders equal without regard to case, and the password kept
    // in its protected form.
    t = Own();
    // Project position 3 now gives "D:\WEB\SVY\ONE" against "D:\web\svy\one" for the content,
    // equal but for case.
    t.project[3].second = "SVY\\ONE";
    std::string prot;
    ASSERT_TRUE(Site_ProtectPassword("secret", &prot));
    t.project[4].second = prot;
    Site(3, SITE_LOCAL, t);
    EXPECT_EQ(Prepare(), "");
    EXPECT_EQ(p->sameFolder, 1);
    EXPECT_STREQ(p->adminPassword, "secret");
}

TEST_F(Paths, TheFirstProblemFound) {
    // Returns the valid texts with one of them changed, so a message can only come from that
    // change. Only positions already present in Own() can be replaced; another position would
    // leave the texts valid.
    auto with = [](int pos, const std::string& text, bool server = false) {
        SiteTexts t = Own();
        for (auto& e : server ? t.server : t.project)
            if (e.first == pos) e.second = text;
        return t;
    };
    // Many lengths fall just past a limit. A folder of 245 letters and two slashes is 247
    // characters against 246; with 244 letters it passes alone but fails together with "survey1".
    // Joined values count every part: the URL is 77 + 4 + 7 = 88 against 80, the content folder
    // 255 + 7 = 262 and the data folder 258 + 4 = 262 against 260.
    struct {
        SiteTexts texts;
        const char* msg;
    } cases[] = {
        {with(0, "/" + std::string(245, 'p') + "/"), "Publish to directory is over 246 characters"},
        {with(0, ""), "Publish to directory is missing"},
        {with(0, "surveys/pub/"), "Publish to directory is missing"},
        // The base name and the sub-paths by the rules of the site dialog,
        // also when they come from a project file.
        {with(1, std::string(31, 'b')), "Base file name is over 30 characters."},
        {with(1, ""), "Base file name is empty."},
        {with(1, "svy_test"),
         "Base file name cannot end in \"_TEST\" because this is used to distinguish data files "
         "between test and on-line modes."},
        {with(1, "../x"), kBaseChars},
        {with(1, "a:b"), kBaseChars},
        {with(1, "a\tb"), kBaseChars},
        {with(1, "\"><svg onload=alert(1)>"), kBaseChars},
        {with(0, "/" + std::string(244, 'p') + "/"),
         "Base file name plus Local directory combined are too long."},
        {with(2, "../www"),
         "Survey Content Sub-path may not start with a folder separator or hold a \"..\" folder "
         "or a control character"},
        {with(3, "data/../../etc/"),
         "Project Data Sub-path may not start with a folder separator or hold a \"..\" folder "
         "or a control character"},
        {with(2, "/www"),
         "Survey Content Sub-path may not start with a folder separator or hold a \"..\" folder "
         "or a control character"},
        {with(6, ""), "Control Panel administrative password is missing"},
        {with(6, std::string(26, 'w')),
         "Control Panel Administrative password is over 25 characters"},
        {with(3, "http://" + std::string(70, 'h'), true),
         "Combined URL for survey contents is over 80 characters"},
        {with(6, std::string(261, 'l'), true), "Library virtual sub-URL is over 260 characters"},
        {with(7, std::string(255, 'c'), true),
         "Combined folder path for survey content is over 260 characters"},
        {with(8, std::string(258, 'd'), true),
         "Combined folder path for project data is over 260 characters"},
    };
    for (const auto& c : cases) {
        Site(3, SITE_FTP, c.texts);
        EXPECT_EQ(Prepare(), c.msg);
        // A bad setting is reported through the message alone; the error log is kept for wrong
        // calls, as in RefusedCalls.
        EXPECT_EQ(Errors(), 0);
    }
    // A folder that leaves room for the site's file names is accepted; a
    // stored one with backslashes is converted.
    Site(3, SITE_FTP, with(0, "/" + std::string(237, 'p') + "/"));
    EXPECT_EQ(Prepare(), "");
    // Two dots inside a name are allowed; only a folder named exactly ".." is refused.
    Site(3, SITE_FTP, with(2, "svy..old/"));
    EXPECT_EQ(Prepare(), "");
    // This folder also lacks its final separator, which is added before "Content/" is appended.
    Site(3, SITE_FTP, with(0, "\\srv\\old"));
    EXPECT_EQ(Prepare(), "");
    EXPECT_STREQ(Web_Paths()->contentFolder, "/srv/old/Content/");
    // Fields filled before the problem stay.
    Site(3, SITE_FTP, with(6, ""));
    Prepare();
    EXPECT_STREQ(Web_Paths()->baseName, "survey1");
}

TEST_F(Paths, RefusedCalls) {
    char msg[WEB_MSG_SIZE];
    // Number 0 selects no site, and none is passed either, so there is nothing to prepare from.
    // Each refusal is followed by Clear(), since FirstErr() would otherwise still show the earlier
    // one.
    SetSiteNumber(0);
    Web_PreparePublishPaths(web, nullptr, msg, sizeof msg);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD17E, 0xD011));
    Clear();
    SetSiteNumber(3);
    Web_PreparePublishPaths(nullptr, nullptr, msg, sizeof msg);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD17E, 0xD003));
    Clear();
    Web_PreparePublishPaths(web, nullptr, nullptr, 0);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD17E, 0xD001));
    Clear();
    // The given site stands in for the settings' own.
    SERVER_SITE other{};
    Doc_InitSite(&other);
    other.flags = SITE_IN_USE | SITE_HOSTED;
    // Neither sub-paths nor a password are given, which the hosted kind accepts. Site number 3 is
    // still selected, so the base name "given" shows which site was read.
    other.settings = List({{0, "/x/"}, {1, "given"}});
    EXPECT_EQ(Prepare(&other), "");
    EXPECT_STREQ(Web_Paths()->baseName, "given");
    // This site lives on the stack and outside web->sites, so the test must free its lists itself.
    Doc_FreeSite(&other);
}

// A list is one string with a bar before and after each name. The result 1 means the name was
// added, 0 that it was a duplicate or refused.
TEST_F(Paths, UploadLists) {
    char* list = nullptr;
    EXPECT_EQ(Web_AddUploadName(&list, "a.htm", nullptr), 1);
    EXPECT_EQ(Web_AddUploadName(&list, "b", ".css"), 1);
    // A duplicate is found without regard to case, and by whole names: "b.cs" is still added
    // although "b.css" begins with it.
    EXPECT_EQ(Web_AddUploadName(&list, "A.HTM", ""), 0);
    EXPECT_EQ(Web_AddUploadName(&list, "b.cs", nullptr), 1);
    EXPECT_EQ(Web_AddUploadName(&list, "", nullptr), 0);
    EXPECT_EQ(Web_AddUploadName(&list, std::string(261, 'n').c_str(), nullptr), 0);
    EXPECT_EQ(Web_AddUploadName(nullptr, "x", nullptr), 0);
    EXPECT_STREQ(list, "|a.htm|b.css|b.cs|");
    Util().ShoFree(&list);
    // Handed to the site, which takes both lists over.
    Web_AddUploadName(&Web_ContentUploads, "c.htm", nullptr);
    Web_AddUploadName(&Web_ProjectUploads, "p.txt", nullptr);
    SERVER_SITE* s = Site(2, SITE_FTP, Own());
    // The pointers move to the site and the globals become null, so the lists now belong to the
    // site and must not be freed through the globals.
    Web_HandUploadsToSite(s);
    EXPECT_STREQ(static_cast<const char*>(s->pending1), "|c.htm|");
    EXPECT_STREQ(static_cast<const char*>(s->pending2), "|p.txt|");
    EXPECT_EQ(Web_ContentUploads, nullptr);
}

TEST_F(Paths, AssetsAreCopiedOncePerPublish) {
    const std::string images = dir + "images/", content = dir + "pub/Content/";
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(content);
    ASSERT_TRUE(pbase::WriteFileAtomic(images + "wxspacer.gif", std::string("GIF89a")));
    ASSERT_TRUE(pbase::WriteFileAtomic(dir + "logo.gif", std::string("logo")));
    std::snprintf(App_GetOptions()->webImagesDir, sizeof App_GetOptions()->webImagesDir, "%s",
                  images.c_str());
    std::snprintf(Web_Paths()->contentFolder, sizeof Web_Paths()->contentFolder, "%s",
                  content.c_str());
    char* list = nullptr;
    char errName[WEB_PATH_MAX + 1] = "";
    EXPECT_EQ(Web_CopySiteAsset(web, "wxspacer.gif", 0, "wxspacer.gif", &list, errName), 0);
    // The copy is overwritten so that a second copy would show. The next call finds the name in
    // the upload list, despite its different case, and leaves the file alone.
    ASSERT_TRUE(pbase::WriteFileAtomic(content + "wxspacer.gif", std::string("changed")));
    EXPECT_EQ(Web_CopySiteAsset(web, "wxspacer.gif", 0, "WXSPACER.GIF", &list, errName), 0);
    EXPECT_EQ(ReadFile(content + "wxspacer.gif"), "changed");
    EXPECT_STREQ(list, "|wxspacer.gif|");
    // A path is never taken as it is; a missing source names itself.
    EXPECT_EQ(Web_CopySiteAsset(web, (dir + "logo.gif").c_str(), 0, "logo.gif", &list, errName),
              0xD005);
    EXPECT_EQ(errName, dir + "logo.gif");
    EXPECT_FALSE(pbase::FileExists(content + "logo.gif"));
    Clear();
    // A missing source returns 15 without an error report: there is no Clear() before the
    // FirstErr() check below, which finds only the refused target name.
    EXPECT_EQ(Web_CopySiteAsset(web, "none.gif", 0, "none.gif", &list, errName), 15);
    EXPECT_STREQ(errName, "none.gif");
    // The target name is checked as well as the source, so a copy cannot land above the content
    // folder.
    EXPECT_EQ(Web_CopySiteAsset(web, "wxspacer.gif", 0, "../up.gif", &list, errName), 0xD005);
    EXPECT_STREQ(errName, "../up.gif");
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1C6, 0xD005));
    Clear();
    // Outside a preview the list is required, because it records what has been copied.
    EXPECT_EQ(Web_CopySiteAsset(web, "wxspacer.gif", 0, "x.gif", nullptr, errName), 0xD001);
    Clear();
    // Preview output goes to the preview folder, without a list.
    web->flagsA |= WEB_A_STATIC_FORM;
    std::snprintf(Web_Paths()->previewFolder, sizeof Web_Paths()->previewFolder, "%s", dir.c_str());
    EXPECT_EQ(Web_CopySiteAsset(web, "wxspacer.gif", 0, "wxspacer.gif", nullptr, errName), 0);
    EXPECT_EQ(ReadFile(dir + "wxspacer.gif"), "GIF89a");
    Util().ShoFree(&list);
    // The options are global and outlive this test.
    App_GetOptions()->webImagesDir[0] = 0;
}

TEST_F(Paths, ReplacingASite) {
    SERVER_SITE* given = nullptr;
    Util().ShoAlloc(&given, int32_t(sizeof(SERVER_SITE) * SERVER_SITE_COUNT));
    for (size_t i = 0; i < SERVER_SITE_COUNT; ++i)
        Doc_InitSite(&given[i]);
    // Bit 12 is set as an extra that must not reach the stored site; the flags compared below are
    // without it.
    given[4].flags = SITE_IN_USE | SITE_FTP | (1u << 12);
    std::snprintf(given[4].name, sizeof given[4].name, "Remote");
    given[4].settings = List({{0, "/pub/"}, {1, "s"}});
    given[4].definition = List({{3, "http://h/"}});
    Site(6, SITE_LOCAL, Own());
    // A disabled entry changes nothing.
    EXPECT_EQ(Web_SetSiteFromList(web, 5, given), 0);
    EXPECT_EQ(web->sites[5].flags, SITE_IN_USE | SITE_LOCAL);
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(Web_StoreSiteSlot(web, 4, given), 0);
    const SERVER_SITE& s = web->sites[4];
    EXPECT_EQ(s.flags, SITE_IN_USE | SITE_FTP);
    EXPECT_STREQ(s.name, "Remote");
    PACKEDSTR* kept = s.settings; // packed fields: compared through copies
    PACKEDSTR* from = given[4].settings;
    // The stored site needs its own copy of the list, since Site_FreeAll releases the given one at
    // the end.
    EXPECT_NE(kept, from);
    EXPECT_STREQ(PACKEDSTR::GetStr(s.settings, 0), "/pub/");
    PACKEDSTR* definition = s.definition;
    // The server texts are not taken over with the project texts; the definition is left null.
    EXPECT_EQ(definition, nullptr);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_CONTENT));
    EXPECT_EQ(Web_SetSiteFromList(web, 8, given), 0xD005);
    Clear();
    Site_FreeAll(&given);
}

TEST_F(Paths, NoticeTextsFromEditControls) {
    pui::EnsureApp();
    std::string err;
    ASSERT_TRUE(
        pui::AddResourceText("dialog 9960 \"Notices\" 200 60 { edit 9961 \"\" }", "t", &err))
        << err;
    pui::Dialog dlg(9960);
    ASSERT_TRUE(dlg.Create());
    // The dialog must be visible: the end of this test shows that a hidden control's text is not
    // stored.
    dlg.Show(true);
    pui::Wnd* edit = &dlg.Item(9961);
    // The call takes the list's address and may replace the list, so the pointer is written back
    // afterwards.
    PACKEDSTR* texts = web->notices;
    ReplaceStrIdxPS(&texts, "Old notice", 15);
    web->notices = texts;
    // Text of blanks and line ends counts as empty: the result is 0 and the old notice is kept.
    dlg.SetItemText(9961, "  \r\n ");
    EXPECT_EQ(Web_StoreNoticeText(web, edit, 15, 1000), 0);
    EXPECT_STREQ(PACKEDSTR::GetStr(web->notices, 15), "Old notice");
    dlg.SetItemText(9961, "Paused: come back soon \r\n");
    // The limit of 6 cuts the text to "Paused". With 1000 the whole text fits, and only the
    // trailing blank and line end are dropped.
    EXPECT_EQ(Web_StoreNoticeText(web, edit, 15, 6), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(web->notices, 15), "Paused");
    EXPECT_EQ(Web_StoreNoticeText(web, edit, 15, 1000), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(web->notices, 15), "Paused: come back soon");
    // A limit above 1000, a null control and position 48 also return 1, like a stored text, so the
    // error log is what tells a refusal apart. FirstErr() shows the first of them.
    EXPECT_EQ(Web_StoreNoticeText(web, edit, 15, 1001), 1);
    EXPECT_EQ(Web_StoreNoticeText(web, nullptr, 15, 1000), 1);
    EXPECT_EQ(Web_StoreNoticeText(web, edit, 48, 1000), 1);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD15F, 0xD005));
    Clear();
    if (!web->login) {
        LOGIN_REC* login = nullptr;
        ASSERT_EQ(Doc_NewLoginRec(&login, 1, 0), 0);
        web->login = login;
    }
    dlg.SetItemText(9961, "Your code");
    EXPECT_EQ(Web_StoreLoginNoticeText(web, edit, 2, 108), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(web->login->texts, 2), "Your code");
    dlg.Show(false);
    // With the dialog hidden, the new text is ignored and the login record keeps "Your code".
    dlg.SetItemText(9961, "Hidden");
    EXPECT_EQ(Web_StoreLoginText(web, edit, 2, 108), 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(web->login->texts, 2), "Your code");
    dlg.DestroyWindow();
}

TEST_F(Paths, StampLineBufferAndModes) {
    // 2024-02-29 13:45:07 UTC in 100 ns units since 1601 (seconds in steps
    // of two).
    const uint64_t t = (13353687907ull) * 10000000ull;
    // The low 32 bits come first, then the high ones. The odd second 07 comes out as 06 in the
    // stamp.
    MV_FILETIME ft{uint32_t(t), uint32_t(t >> 32)};
    Web_SetPublishStamp(&ft);
    EXPECT_STREQ(Web_PublishStamp, "20240229134506");

    EXPECT_EQ(Web_AllocLineBuf(&Util()), 0);
    ASSERT_NE(Web_LineBuf, nullptr);
    EXPECT_EQ(Util().ShoSize(Web_LineBuf), WEB_LINEBUF_SIZE);
    Web_FreeLineBuf();
    EXPECT_EQ(Web_LineBuf, nullptr);

    // The values 3 and 23 lie just outside the lowest and highest modes that must answer true, 4
    // and 22.
    struct {
        int mode;
        bool asp;
    } modes[] = {{3, false}, {4, true}, {6, true}, {8, true}, {22, true}, {23, false}, {0, false}};
    for (const auto& m : modes) {
        Web_SetSurveyMode(web, m.mode);
        EXPECT_EQ(WebSet_IsAspMode(web), m.asp) << m.mode;
    }
    EXPECT_FALSE(WebSet_IsAspMode(nullptr));
    char target[8];
    WebSet_StrCpy(web, target, "copy");
    EXPECT_STREQ(target, "copy");
}

} // namespace
