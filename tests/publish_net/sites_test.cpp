// Web site definitions in the settings store: slots, names, revision codes,
// the compatibility rules, loading into a server site, normalisation and the
// protected password.
#include <cstring>

#include "platform/base/files.h"
#include "publish/sites_def.h"
#include "publish_fixture.h"
#include "util/packedstr.h"

namespace {

// Checks how web site definitions are kept in numbered settings sections and turned into a server
// site. Tests write raw keys through Define or go through the Site functions, then look at the
// settings, the file on disk or the site record. The number Highest in WX31_Sites tells how far
// the sections go. The site is set up after the base fixture and freed before it.
class Sites : public PublishNet {
protected:
    // Writes the three keys directly and does not touch Highest, so a test whose calls depend on
    // the range sets that number itself.
    void Define(int n, const char* name, int location = 2, const char* rev = "A2O") {
        char s[SITE_SECTION_SIZE];
        Site_SectionName(n, s);
        settings->WriteString(s, "Name", name);
        settings->WriteInt(s, "Location", location);
        settings->WriteString(s, "Revision", rev);
    }
    void SetUp() override {
        PublishNet::SetUp();
        Doc_InitSite(&site);
    }
    void TearDown() override {
        // Must come before the base method, which counts the errors left and ends the environment.
        Doc_FreeSite(&site);
        PublishNet::TearDown();
    }
    SERVER_SITE site{};
};

TEST_F(Sites, SlotsAndNames) {
    char s[SITE_SECTION_SIZE];
    // Starts at -1 so that the 0 expected below is known to have been written by the call.
    int highest = -1;
    EXPECT_EQ(Site_NextFreeSlot(s, &highest), 1);
    EXPECT_STREQ(s, "WX31_Site_001");
    EXPECT_EQ(highest, 0);
    Define(1, "Main Server");
    Define(3, "main server");
    settings->WriteInt("WX31_Sites", "Highest", 3);
    // Slots 1 and 3 are in use, so the gap at 2 is handed out first. Once it is filled, the next
    // free one is 4, just past the highest.
    EXPECT_EQ(Site_NextFreeSlot(s, nullptr), 2);
    EXPECT_STREQ(s, "WX31_Site_002");
    Define(2, "Other");
    EXPECT_EQ(Site_NextFreeSlot(s, nullptr), 4);
    EXPECT_EQ(Site_FindByName("MAIN SERVER", s), 1); // the first of the two
    EXPECT_STREQ(s, "WX31_Site_001");
    // An empty name matches no site, and the section left from the previous call is cleared.
    EXPECT_EQ(Site_FindByName("", s), 0);
    EXPECT_STREQ(s, "");
    EXPECT_EQ(Site_FindByName("Nobody", s), 0);
    // Every other slot in use, written into the file at once.
    std::string file;
    ASSERT_TRUE(pbase::ReadFileText(settings->Path(), file));
    file += "\n[WX31_Sites]\nHighest=999\n";
    // Slots 1 to 3 exist already. A name is all that a section needs to count as used.
    for (int n = 4; n <= 999; ++n) {
        Site_SectionName(n, s);
        file += std::string("[") + s + "]\nName=x\n";
    }
    ASSERT_TRUE(pbase::WriteFileAtomic(settings->Path(), file));
    // The file was changed behind the settings object, which has to read it again before the slots
    // are searched.
    ASSERT_TRUE(settings->Reload());
    EXPECT_EQ(Site_NextFreeSlot(s, nullptr), 0);
    EXPECT_STREQ(s, "");
    SITE_DEF def;
    def.name = "Full";
    char none[SITE_SECTION_SIZE] = "";
    // An empty section asks for a free slot. There is none, so writing fails.
    EXPECT_FALSE(Site_WriteDefinition(none, def));
}

TEST_F(Sites, WriteListAndDelete) {
    char s[SITE_SECTION_SIZE] = "";
    SITE_DEF def;
    def.name = "Hosted";
    def.location = 3;
    def.revision = "A2B";
    // The empty section is filled in with the slot that was chosen, and Highest is raised to
    // match.
    ASSERT_TRUE(Site_WriteDefinition(s, def));
    EXPECT_STREQ(s, "WX31_Site_001");
    EXPECT_EQ(Site_Highest(), 1);
    // The revision given in the definition, A2B, is not kept: writing stores the program's own
    // code.
    EXPECT_EQ(settings->GetString(s, "Revision"), SITE_PROGRAM_REVISION);
    EXPECT_EQ(Site_ListText(s), "Hosted   [Kestrova      user=???]");
    settings->WriteString(s, "FtpUserID", "acct7");
    EXPECT_EQ(Site_ListText(s), "Hosted   [Kestrova      user=acct7]");
    Define(2, "Own", 2, "A2G");
    // A2F is below what an own server needs (G): refused, so listed so.
    Define(3, "Old", 2, "A2F");
    settings->WriteInt("WX31_Sites", "Highest", 3);
    // Entries come in slot order, the hosted site at index 0, so indexes 1 and 2 are the sites Own
    // and Old.
    auto list = Site_ListEntries();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].text, "Own   [Remote FTP    A2G]");
    EXPECT_EQ(list[2].text, "Old   [incompatible]");
    settings->WriteInt(s, "FtpPlainOk", 1);
    Site_DeleteDefinition(s);
    EXPECT_EQ(Site_ListText(s), "");
    // The consent to an unencrypted connection goes with the definition, or the next site placed
    // in slot 1 would inherit it.
    EXPECT_EQ(settings->GetInt(s, "FtpPlainOk", 0), 0);
    EXPECT_EQ(Site_NextFreeSlot(s, nullptr), 1);
    // Sites 2 and 3 still exist, so deleting the first one must not lower the highest number.
    EXPECT_EQ(Site_Highest(), 3);
}

TEST_F(Sites, RevisionCodes) {
    // A2 plus a letter gives the letter's place in the alphabet in either case, so O is 15 and Z
    // is 26. V2A is a special code that also counts as 15. Wrong lengths, other beginnings and
    // digits as the last character give 0.
    struct {
        const char* code;
        int n;
    } cases[] = {{"A2O", 15}, {"a2o", 15}, {"V2A", 15}, {"v2a", 15}, {"V2B", 0},
                 {"A2a", 1},  {"a2Z", 26}, {"A3B", 0},  {"A2", 0},   {"A2BC", 0},
                 {"B2A", 0},  {"", 0},     {"A21", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Site_RevisionCode(c.code), c.n) << c.code;
    EXPECT_EQ(Site_RevisionCode(nullptr), 0);
    // The program's code and its number are separate constants and have to be changed together.
    EXPECT_EQ(Site_RevisionCode(SITE_PROGRAM_REVISION), SITE_PROGRAM_REVISION_NUMBER);
}

TEST_F(Sites, CompatibleAndCurrent) {
    // The rule depends on the kind of site: A2B is current for a hosted one, while an own FTP
    // server is refused at A2F, compatible at A2N and current at A2O. Without a kind even A2O is
    // refused.
    struct {
        uint32_t kind;
        const char* rev;
        int compatible, current;
    } cases[] = {
        {SITE_HOSTED, "A2B", 1, 1}, {SITE_FTP, "A2F", 0, 0},   {SITE_FTP, "A2N", 1, 0},
        {SITE_FTP, "A2O", 1, 1},    {SITE_LOCAL, "A2G", 1, 0}, {SITE_HOSTED, "A2P", 0, 0},
        {SITE_FTP, "XYZ", 0, 0},    {0, "A2O", 0, 0},
    };
    for (const auto& c : cases) {
        // Releases the definition of the previous row before the pointer is overwritten further
        // down.
        Doc_FreeSite(&site);
        site.flags = SITE_IN_USE | c.kind;
        PACKEDSTR* def = nullptr; // the record's own field is not aligned for a holder
        ReplaceStrIdxPS(&def, c.rev, SITE_T_REVISION);
        site.definition = def;
        EXPECT_EQ(Site_IsCompatible(&site), c.compatible) << c.kind << " " << c.rev;
        EXPECT_EQ(Site_IsCurrentRevision(&site), c.current) << c.kind << " " << c.rev;
        // Usable follows the stricter test: a site at A2N is compatible but not usable.
        EXPECT_EQ(WebSite_IsUsable(&site), c.current);
    }
    EXPECT_EQ(Site_IsCompatible(nullptr), 0);
    EXPECT_EQ(Site_IsCurrentRevision(nullptr), 0);
}

TEST_F(Sites, LoadDefinitionIntoASite) {
    Define(1, "Main", 2, "A2O");
    settings->WriteInt("WX31_Sites", "Highest", 1);
    settings->WriteString("WX31_Site_001", "SiteURL", "https://example.org/");
    settings->WriteString("WX31_Site_001", "SvyLoadDir", "surveys/");
    std::strcpy(site.name, "MAIN");
    char section[SITE_SECTION_SIZE];
    // With 0 as the second argument the site is found by its name, without regard to case, and the
    // section is an output.
    ASSERT_EQ(Site_LoadDefinition(&site, 0, section), 1);
    EXPECT_STREQ(section, "WX31_Site_001");
    EXPECT_EQ(site.flags & SITE_ACCESS_MASK, uint32_t(SITE_FTP));
    EXPECT_EQ(PACKEDSTR::Count(site.definition), SITE_TEXT_COUNT);
    EXPECT_STREQ(PACKEDSTR::GetStr(site.definition, SITE_T_SITE_URL), "https://example.org/");
    EXPECT_STREQ(PACKEDSTR::GetStr(site.definition, SITE_T_REVISION), "A2O");
    EXPECT_STREQ(PACKEDSTR::GetStr(site.definition, SITE_T_SVY_LOAD_DIR), "surveys/");
    EXPECT_EQ(Site_IsCurrentRevision(&site), 1);

    settings->WriteInt("WX31_Site_001", "Location", 0);
    char bySection[] = " WX31_Site_001 ";
    // With 1 the section is the input, and blanks around it are ignored. Location 0 is no valid
    // kind, so the load fails and must also clear the definition and the access bits left by the
    // successful load above.
    EXPECT_EQ(Site_LoadDefinition(&site, 1, bySection), 0);
    EXPECT_TRUE(site.definition == nullptr);
    EXPECT_EQ(site.flags & SITE_ACCESS_MASK, 0u);
    std::strcpy(site.name, "Unknown");
    EXPECT_EQ(Site_LoadDefinition(&site, 0, section), 0);
    EXPECT_STREQ(section, "");
    // A null section with 1 is a wrong call and is reported on the error stack. The stack is
    // cleared afterwards because the fixture fails a test that leaves an error there.
    EXPECT_EQ(Site_LoadDefinition(&site, 1, nullptr), 0);
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD011);
    EXPECT_EQ(util.ErrStat_GetSrc(0), 0xD17B);
    util.ErrStat_Clear(3);
}

TEST_F(Sites, ClearPasswordOfOlderSettingsIsRewrittenProtected) {
    const char* s = "WX31_Site_001";
    Define(1, "Main");
    settings->WriteInt("WX31_Sites", "Highest", 1);
    settings->WriteInt(s, "FtpSavePwd", 1);
    settings->WriteString(s, "FtpPwd", "Clear#Old1");
    SITE_FTP_KEYS k;
    // Reading has a side effect: the caller gets the clear password, while the stored text is
    // replaced by a protected form that opens to the same password.
    Site_ReadFtp(s, &k);
    EXPECT_EQ(k.password, "Clear#Old1");
    std::string stored = settings->GetString(s, "FtpPwd");
    EXPECT_NE(stored, "Clear#Old1");
    std::string open;
    ASSERT_TRUE(Site_OpenPassword(stored.c_str(), &open));
    EXPECT_EQ(open, "Clear#Old1");

    std::strcpy(site.name, "Main");
    ASSERT_EQ(Site_LoadDefinition(&site, 0, nullptr), 1);
    // The site record carries the protected form as well, so the password has to be fetched
    // through Site_DefinitionPassword.
    EXPECT_STRNE(PACKEDSTR::GetStr(site.definition, SITE_T_FTP_PWD), "Clear#Old1");
    EXPECT_EQ(Site_DefinitionPassword(&site), "Clear#Old1");

    // A password that was not to be saved is dropped.
    settings->WriteInt(s, "FtpSavePwd", 0);
    settings->WriteString(s, "FtpPwd", "Leftover9");
    // With saving turned off, reading returns an empty password and also removes the stored one.
    Site_ReadFtp(s, &k);
    EXPECT_EQ(k.password, "");
    EXPECT_EQ(settings->GetString(s, "FtpPwd"), "");
}

TEST_F(Sites, NoSavedPasswordInTheClearInTheSettingsFile) {
    SITE_FTP_KEYS k{"ftp://127.0.0.1:2121/", "zq", "Very$ecret7", 1, 1};
    ASSERT_TRUE(Site_WriteFtp("WX31_Site_001", k));
    std::string file;
    ASSERT_TRUE(pbase::ReadFileText(settings->Path(), file));
    EXPECT_EQ(file.find("Very$ecret7"), std::string::npos);
    // Shows that the file really holds the section, since the search for the password would also
    // find nothing in an empty file.
    EXPECT_NE(file.find("FtpAddr=ftp://127.0.0.1:2121/"), std::string::npos);
    SITE_FTP_KEYS back;
    Site_ReadFtp("WX31_Site_001", &back);
    EXPECT_EQ(back.password, "Very$ecret7");
    EXPECT_EQ(back.passive, 1);
    k.savePassword = 0;
    settings->WriteInt("WX31_Site_001", "FtpPlainOk", 1);
    // The consent was given for the old server, so storing a different address resets it to 0.
    k.address = "ftp://other.example.org/";
    ASSERT_TRUE(Site_WriteFtp("WX31_Site_001", k));
    EXPECT_EQ(settings->GetString("WX31_Site_001", "FtpPwd"), "");
    EXPECT_EQ(settings->GetInt("WX31_Site_001", "FtpPlainOk", 0), 0); // another server
}

TEST_F(Sites, UrlNormalisation) {
    // Results are 0 for accepted, 1 for empty, 2 for no web address and 3 for a page address
    // without a file extension. The standard ports 80 and 443 are dropped, folders get a closing
    // slash, and with a base the address becomes relative, without a leading slash.
    struct {
        const char* typed;
        const char* base;
        int page, rc;
        const char* out;
    } cases[] = {
        {"www.example.org/", nullptr, 0, 2, ""},
        {"  http://www.example.org:80/surveys  ", nullptr, 0, 0, "http://www.example.org/surveys/"},
        {"https://www.example.org:443", nullptr, 0, 0, "https://www.example.org/"},
        {"http://www.example.org:8080/a/", nullptr, 0, 0, "http://www.example.org:8080/a/"},
        {"http://www.example.org:8080/a/p.asp", nullptr, 1, 0, "http://www.example.org/a/p.asp"},
        {"http://www.example.org/a/page", nullptr, 1, 3, "http://www.example.org/a/page"},
        {"ftp://www.example.org/", nullptr, 0, 2, ""},
        {"/surveys/wx", "http://www.example.org/", 0, 0, "surveys/wx/"},
        {"\\lib", "http://www.example.org/", 0, 0, "lib/"},
        {"", nullptr, 0, 1, ""},
        {"\t\r\n", nullptr, 0, 1, ""},
    };
    for (const auto& c : cases) {
        char out[SITE_URL_MAX + 1] = "";
        // The buffer is input and output at once, so it has the full size and not the length of
        // the typed text.
        std::strcpy(out, c.typed);
        int rc = Site_NormaliseUrl(nullptr, out, c.base, c.page);
        EXPECT_EQ(rc, c.rc) << c.typed;
        // For results 1 and 2 the last column is not compared, so those rows promise nothing about
        // the buffer.
        if (rc == 0 || rc == 3) EXPECT_STREQ(out, c.out) << c.typed;
    }
}

TEST_F(Sites, FolderNormalisation) {
    struct {
        const char* typed;
        int strip, rc;
        const char* out;
    } cases[] = {
        {"/srv/www/surveys", 0, 0, "/srv/www/surveys/"},
        {"\\surveys\\wx\\", 1, 0, "surveys/wx/"},
        {"/surveys", 1, 0, "surveys/"},
        {"  data\t", 0, 0, "data/"},
        {"   ", 0, 1, ""},
    };
    for (const auto& c : cases) {
        // The old text would show up in the comparison if the function returned 0 without writing
        // a result.
        char out[SITE_FOLDER_MAX + 1] = "stale";
        EXPECT_EQ(Site_NormaliseFolder(nullptr, c.typed, out, c.strip), c.rc) << c.typed;
        if (!c.rc) EXPECT_STREQ(out, c.out) << c.typed;
    }
    std::string longer(300, 'a');
    char out[SITE_FOLDER_MAX + 1];
    ASSERT_EQ(Site_NormaliseFolder(nullptr, longer.c_str(), out, 0), 0);
    // A name that is too long is cut but still ends in a slash: of the 300 letters 259 remain, and
    // the slash at index 259 makes 260.
    EXPECT_EQ(std::strlen(out), 260u);
    EXPECT_EQ(out[259], '/');
}

} // namespace
