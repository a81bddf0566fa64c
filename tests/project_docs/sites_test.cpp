// Server sites: the folder builders (with the refusal of folder parts that
// would leave the load folder), the protected administrative password and
// the file form of the eight records.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/sites.h"
#include "util/packedstr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test a private temporary folder with the key folder set beneath it, and a set of
// initialised site records. Lists put into a record belong to it from then on: TearDown frees them
// through Doc_FreeSite and then expects no blocks left, so a test must itself free any record or
// list it holds elsewhere.
class SitesTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        char tmpl[] = "/tmp/zqsiteXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        folder = tmpl;
        Site_SetKeyFolder((folder + "/cfg").c_str());
        for (SERVER_SITE& s : sites)
            Doc_InitSite(&s);
    }
    void TearDown() override {
        for (SERVER_SITE& s : sites)
            Doc_FreeSite(&s);
        // rmdir removes only an empty folder, so the key file goes first, then cfg, then the
        // folder around it. A test that made no key file passes through here too, as the results
        // are not checked.
        pbase::DeleteFile(folder + "/cfg/Zentriq5.sitekey");
        rmdir((folder + "/cfg").c_str());
        rmdir(folder.c_str());
        Site_SetKeyFolder(nullptr);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    static PACKEDSTR* List(std::vector<const char*> texts) {
        PACKEDSTR* l = nullptr;
        Create(&l, int(texts.size()), int(sizeof(char*)), texts.data());
        return l;
    }
    // Both lists are assigned without freeing what the record held, so a record used before must
    // go through Doc_FreeSite first. Positions count from 0: the upload folder is entry 2 of the
    // settings and the administrative password entry 6, while the definition has the user at 1 and
    // two folders at 9 and 10.
    void Hosted(SERVER_SITE& s, const char* user, const char* upload) {
        s.flags = SITE_IN_USE | SITE_HOSTED;
        s.settings = List({"/pub/", "base", upload, "down", "", "", "", ""});
        s.definition = List({"ftp", user, "", "", "", "", "", "", "", "R", "P"});
    }
    std::string folder;
    SERVER_SITE sites[SERVER_SITE_COUNT];
};

TEST_F(SitesTest, FolderBuilders) {
    std::string out = "stale";
    Hosted(sites[0], "u", "p");
    EXPECT_EQ(Doc_SiteUploadPath(&sites[0], "F", &out), 0);
    // R is entry 9 of the definition, followed by the fixed part users, the user and the upload
    // folder, with separators added where the parts have none. The given load folder F does not
    // appear for a hosted site, and the download builder gives this same path, not one with down
    // in it.
    EXPECT_EQ(out, "R/users/u/p/");
    EXPECT_EQ(Doc_SiteDownloadPath(&sites[0], nullptr, &out), 0);
    EXPECT_EQ(out, "R/users/u/p/");

    SERVER_SITE& ftp = sites[1];
    ftp.flags = SITE_IN_USE | SITE_FTP;
    ftp.settings = List({"/pub/", "base", "up/", "down/"});
    ftp.definition = List({"ftp", "u", "", "", "", "", "", "", "", "svy/", "prj/"});
    EXPECT_EQ(Doc_SiteUploadPath(&ftp, "F/", &out), 0);
    // An FTP site joins the load folder, definition entry 9 and settings entry 2, giving F/ + svy/
    // + up/. The download path takes the next entry of each list, prj/ and down/.
    EXPECT_EQ(out, "F/svy/up/");
    EXPECT_EQ(Doc_SiteUploadPath(&ftp, nullptr, &out), 0);
    EXPECT_EQ(out, "svy/up/");
    EXPECT_EQ(Doc_SiteDownloadPath(&ftp, "F/", &out), 0);
    EXPECT_EQ(out, "F/prj/down/");
    EXPECT_EQ(Doc_SiteUploadPath(nullptr, nullptr, &out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(SitesTest, FolderPartsThatLeaveTheLoadFolderAreRefused) {
    // A hosted site's user and upload folder must each be one plain path component, so a/b is
    // refused though it stays inside the folder. FTP folders may hold separators, as up/ does
    // above, but no climb or absolute path.
    struct Case {
        const char* user;
        const char* upload;
    } hosted[] = {{"u", "/etc"}, {"u", ".."},  {"u", "a/b"}, {"u", "a\\b"},
                  {"../x", "p"}, {"u/v", "p"}, {"u", "C:x"}};
    for (const Case& c : hosted) {
        Doc_FreeSite(&sites[0]);
        Hosted(sites[0], c.user, c.upload);
        std::string out = "stale";
        EXPECT_EQ(Doc_SiteUploadPath(&sites[0], nullptr, &out), 0xD005) << c.user << c.upload;
        EXPECT_EQ(out, "");
    }
    SERVER_SITE& ftp = sites[1];
    ftp.flags = SITE_IN_USE | SITE_FTP;
    ftp.settings = List({"", "", "up/../../x/", "/abs/"});
    std::string out;
    EXPECT_EQ(Doc_SiteUploadPath(&ftp, nullptr, &out), 0xD005);
    EXPECT_EQ(Doc_SiteDownloadPath(&ftp, nullptr, &out), 0xD005);
}

TEST_F(SitesTest, KeystreamMatchesThePublishedVector) {
    uint8_t key[32], nonce[12] = {0, 0, 0, 0, 0, 0, 0, 0x4a, 0, 0, 0, 0};
    for (int i = 0; i < 32; i++)
        key[i] = uint8_t(i);
    char text[] = "Ladies and Gentlemen of the class of '99: If I could offer you only one tip "
                  "for the future, sunscreen would be it.";
    Site_ChaCha20Xor(key, nonce, reinterpret_cast<uint8_t*>(text), sizeof text - 1);
    const uint8_t expect[16] = {0x6e, 0x2e, 0x35, 0x9a, 0x25, 0x68, 0xf9, 0x80,
                                0x41, 0xba, 0x07, 0x28, 0xdd, 0x0d, 0x69, 0x81};
    EXPECT_EQ(std::memcmp(text, expect, 16), 0);
}

TEST_F(SitesTest, PasswordIsProtectedWithAPrivateKey) {
    std::string prot, open;
    ASSERT_TRUE(Site_ProtectPassword("Secret#2026", &prot));
    EXPECT_EQ(prot.rfind("ZQ$1 ", 0), 0u);
    EXPECT_EQ(prot.find("Secret"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat((folder + "/cfg/Zentriq5.sitekey").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    ASSERT_TRUE(Site_OpenPassword(prot.c_str(), &open));
    EXPECT_EQ(open, "Secret#2026");
    std::string again;
    Site_ProtectPassword("Secret#2026", &again);
    EXPECT_NE(again, prot); // a fresh nonce each time
    // Text without the ZQ$1 mark counts as an older clear password and comes back unchanged. With
    // the mark, a body that does not decode is a failure, not clear text.
    ASSERT_TRUE(Site_OpenPassword("OldClear99", &open));
    EXPECT_EQ(open, "OldClear99");
    EXPECT_FALSE(Site_OpenPassword("ZQ$1 zz", &open));
}

TEST_F(SitesTest, FileFormOfTheEightRecords) {
    Hosted(sites[2], "u", "p");
    // Renamed shorter in place: the old name's bytes stay after "Main".
    std::strcpy(sites[2].name, "Main server of the agency");
    std::snprintf(sites[2].name, sizeof sites[2].name, "Main");
    PACKEDSTR* l = sites[2].settings;
    ReplaceStrIdxPS(&l, "Admin#Pass1", SITE_ADMIN_PASSWORD);
    sites[2].settings = l;
    sites[5].flags = 0x2; // not in use: only its 144 bytes
    MemIO out(5001);
    ASSERT_EQ(Site_WriteAll(sites, out, nullptr), 0);
    ASSERT_GE(out.out.size(), 4u + 1152);
    EXPECT_EQ(pbase::LoadU32(out.out.data()), 1152u);
    const uint8_t* rec = out.out.data() + 4 + 2 * 144;
    // The access kind is the site definition's, taken on use: stored clear,
    // as a reader sets it.
    EXPECT_EQ(pbase::LoadU32(rec + 4), uint32_t(SITE_IN_USE));
    EXPECT_STREQ(reinterpret_cast<const char*>(rec + 8), "Main");
    EXPECT_EQ(std::count(rec + 8 + 4, rec + 112, 0), 104 - 4); // zeros after the name
    EXPECT_EQ(pbase::LoadU32(rec + 112), 0u);
    std::string file(out.out.begin(), out.out.end());
    EXPECT_EQ(file.find("Admin#Pass1"), std::string::npos);
    // The settings block, then two empty pending blocks, and nothing more.
    size_t settingsLen = pbase::LoadU32(out.out.data() + 4 + 1152);
    // Adds up as the length and the records, the settings length and its bytes, and two zero
    // lengths of 4 bytes. That leaves no room for the definition list of sites[2] or for any block
    // of the unused sites[5].
    EXPECT_EQ(out.out.size(), 4 + 1152 + 4 + settingsLen + 8);

    SERVER_SITE back[SERVER_SITE_COUNT];
    MemIO in(5001, out.out);
    ASSERT_EQ(Site_ReadAll(back, in, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back[2].flags, uint32_t(SITE_IN_USE)); // access kind re-derived later
    // The password is held as stored, and a save stores it as it was read.
    std::string open;
    const char* held = PACKEDSTR::GetStr(back[2].settings, SITE_ADMIN_PASSWORD);
    ASSERT_TRUE(held && Site_IsProtected(held));
    ASSERT_TRUE(Site_OpenPassword(held, &open));
    EXPECT_EQ(open, "Admin#Pass1");
    EXPECT_STREQ(back[2].name, "Main");
    MemIO again(5001);
    ASSERT_EQ(Site_WriteAll(back, again, nullptr), 0);
    // Equal bytes are possible only because the protected text is written back as it stands;
    // protecting it again would draw a fresh nonce and change the file.
    EXPECT_EQ(again.out, out.out);
    for (SERVER_SITE& s : back)
        Doc_FreeSite(&s);
}

TEST_F(SitesTest, OlderRevisions) {
    // 3005: one more block after the settings; 3008: a hosted upload folder
    // loses one trailing separator; a clear password is accepted.
    Bytes all(1152, 0);
    pbase::StoreU32(all.data() + 4, SITE_IN_USE | SITE_HOSTED);
    PACKEDSTR* l = List({"", "", "up/", "", "", "", "Clear#Pass1"});
    const uint8_t* lp = reinterpret_cast<const uint8_t*>(l);
    Bytes list(lp, lp + MORVELL_UTIL::Registered()->ShoSize(l));
    MORVELL_UTIL::Registered()->ShoFree(reinterpret_cast<void**>(&l));
    for (int rev : {3005, 3008, 3009}) {
        Bytes f;
        pbase::ByteWriter w(f);
        w.U32(1152);
        w.Bytes(all.data(), all.size());
        w.U32(uint32_t(list.size()));
        w.Bytes(list.data(), list.size());
        // The extra block is a length of 4 and four bytes of filler, which the reader must pass
        // over to reach the two empty blocks and the end.
        if (rev == 3005) w.U32(4), w.U32(0xDEADBEEF);
        w.U32(0);
        w.U32(0);
        MemIO in(rev, f);
        SERVER_SITE back[SERVER_SITE_COUNT];
        ASSERT_EQ(Site_ReadAll(back, in, nullptr), 0) << rev;
        EXPECT_TRUE(in.AtEnd()) << rev;
        EXPECT_STREQ(PACKEDSTR::GetStr(back[0].settings, SITE_UPLOAD_FOLDER),
                     rev <= 3008 ? "up" : "up/");
        // The clear password of an older file is held protected.
        const char* held = PACKEDSTR::GetStr(back[0].settings, SITE_ADMIN_PASSWORD);
        std::string open;
        ASSERT_TRUE(held && Site_IsProtected(held)) << rev;
        ASSERT_TRUE(Site_OpenPassword(held, &open));
        EXPECT_EQ(open, "Clear#Pass1");
        for (SERVER_SITE& s : back)
            Doc_FreeSite(&s);
    }
    Bytes bad;
    pbase::ByteWriter w(bad);
    // 1148 is one 32-bit value short of the 1152 that eight records take, and the read stops with
    // code 3.
    w.U32(1148);
    w.Bytes(all.data(), 1148);
    MemIO in(5001, bad);
    SERVER_SITE back[SERVER_SITE_COUNT];
    EXPECT_EQ(Site_ReadAll(back, in, nullptr), 3);
}

} // namespace
