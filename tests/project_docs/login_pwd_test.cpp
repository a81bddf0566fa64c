// The logins' password settings as the question model's own, and the login
// fields of revision 3005 moved out of the web settings, taking over the
// question store's password question.
#include <cstring>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/logins.h"
#include "project/sites.h"
#include "project/websettings.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"

namespace {

using Bytes = std::vector<uint8_t>;

class LoginPwdTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        ASSERT_NE(Qst_NewStore(&store), 0);
    }
    void TearDown() override {
        Doc_FreeWebSettings(&r);
        Login_Free(&l);
        Qst_FreeStore(&store);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // The web settings of a 3005 file in the 264-byte form of a paged survey
    // (mode 22) with its login fields in the flag words, then the blocks
    // before the logins (button texts, notices, two per-question texts,
    // per-question flags, the old report entries, the server sites, the two
    // old pipe arrays and the old text pipe, the page list, header and
    // footer: all empty), the respondent login (record, empty texts, the
    // 96-byte password record and an empty value) and no second login. With
    // reports, that many old report entries (none with items), each
    // followed by its four empty blocks.
    static Bytes Web3005(int reports = 0) {
        Bytes f;
        pbase::ByteWriter w(f);
        w.U32(264);
        Bytes rec(264, 0);
        pbase::StoreU32(rec.data() + 4, (3u << 18) | (1u << 29));   // access kind 3, bits 29-30
        pbase::StoreU32(rec.data() + 8, (22u << 21) | 7);           // mode 22, ID question 7
        pbase::StoreU32(rec.data() + 204, (5u << 15) | (2u << 27)); // name question 5, bits 27-29
        pbase::StoreU16(rec.data() + 188, uint16_t(reports));
        w.Bytes(rec.data(), rec.size());
        for (int i = 0; i < 13; i++) {
            if (i != 5 || !reports) {
                w.U32(0);
                continue;
            }
            w.U32(uint32_t(48 * reports));
            w.Bytes(Bytes(size_t(48 * reports), 0).data(), size_t(48 * reports));
            for (int k = 0; k < 4 * reports; k++)
                w.U32(0);
        }
        Bytes login(152, 0);
        pbase::StoreU32(login.data() + 4, LOGIN_RESPONDENT);
        w.U32(152);
        w.Bytes(login.data(), login.size());
        w.U32(0); // texts
        Bytes pwd(96, 0);
        pwd[76] = ',';
        w.U16(96);
        w.Bytes(pwd.data(), pwd.size());
        w.U32(0); // value
        w.U32(0); // second login
        return f;
    }
    int ReadWeb(int reports = 0) {
        MemIO in(3005, Web3005(reports));
        WEB_READ_LINK link = {};
        link.qstStore = store;
        int rc = Web_ReadSettings(&r, in, &link, nullptr);
        EXPECT_TRUE(in.AtEnd());
        return rc;
    }
    QST_STORE* store = nullptr;
    WEB_SETTINGS* r = nullptr;
    LOGIN_REC* l = nullptr;
};

TEST_F(LoginPwdTest, LoginFieldsOf3005TakeOverThePasswordQuestion) {
    PWD_QST* q = store->pwd;
    q->flags = PWD_ACTIVE | PWD_NO_CASE;
    q->question = 4;
    mu.ShoStrCpy(&q->text, "opensesame");
    ASSERT_EQ(ReadWeb(), 0);
    LOGIN_REC* login = r->login;
    ASSERT_NE(login, nullptr);
    EXPECT_EQ((login->flags >> 11) & 15, 3u);
    EXPECT_EQ((login->flags >> 16) & 7, 2u);
    EXPECT_EQ((login->flags >> 19) & 3, 1u);
    EXPECT_EQ(login->nameQuestion, 5);
    EXPECT_EQ(login->idQuestion, 7);
    // The fields left the web settings.
    EXPECT_EQ(r->flagsA & ((15u << 18) | (3u << 29)), 0u);
    EXPECT_EQ(r->flagsB & 0xFFFu, 0u);
    EXPECT_EQ(r->flagsC & ((0xFFFu << 15) | (7u << 27)), 0u);
    // The login's setting is now the store's password question.
    const PWD_QST* taken = static_cast<const PWD_QST*>(PtrOf(login->pwd));
    ASSERT_NE(taken, nullptr);
    EXPECT_NE(taken, q);
    EXPECT_EQ(taken->flags, uint32_t(PWD_ACTIVE | PWD_NO_CASE));
    EXPECT_EQ(taken->question, 4);
    EXPECT_STREQ(Login_GetPwdValue(login), "opensesame");
    Doc_FreeWebSettings(&r);

    // Without a password question the login keeps the setting it read.
    Qst_FreePwdQst(q);
    Qst_InitPwdQst(q);
    ASSERT_EQ(ReadWeb(), 0);
    ASSERT_NE(PtrOf(r->login->pwd), nullptr);
    EXPECT_EQ(Login_GetPwdValue(r->login), nullptr);
    EXPECT_EQ(static_cast<const PWD_QST*>(PtrOf(r->login->pwd))->flags, 0u);
}

TEST_F(LoginPwdTest, OldReportsOf3005AreSkippedByTheCountStored) {
    ASSERT_EQ(ReadWeb(2), 0);
    LOGIN_REC* login = r->login;
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->nameQuestion, 5);
    EXPECT_EQ(r->oldReportCount, 0);
}

TEST_F(LoginPwdTest, SettingsTravelInThePasswordRecordForm) {
    ASSERT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
    ASSERT_EQ(Login_SetPwdValue(l, PWD_ACTIVE | PWD_NO_CASE, "BCFGHJK"), 0);
    MemIO out(5001);
    ASSERT_EQ(Login_Write(l, out, nullptr), 0);
    // Record block, texts block, then the password record: 96 bytes with the
    // flag word at 4 and the separator at 76, and the value block.
    size_t at = 4 + 152;
    at += 4 + pbase::LoadU32(&out.out[at]);
    ASSERT_EQ(pbase::LoadU16(&out.out[at]), 96);
    EXPECT_EQ(pbase::LoadU32(&out.out[at + 2 + 4]), uint32_t(PWD_ACTIVE | PWD_NO_CASE));
    EXPECT_EQ(out.out[at + 2 + 76], ',');
    // The heap block of the text: a report login's typed password goes out
    // protected, as a site's administrative password does.
    const uint32_t size = pbase::LoadU32(&out.out[at + 98]);
    const std::string stored(reinterpret_cast<const char*>(&out.out[at + 102]));
    EXPECT_EQ(size, stored.size() + 1);
    EXPECT_EQ(stored.rfind("ZQ$1 ", 0), 0u) << stored;
    std::string open;
    ASSERT_TRUE(Site_OpenPassword(stored.c_str(), &open));
    EXPECT_EQ(open, "BCFGHJK");
    EXPECT_EQ(Login_PwdText(l), "BCFGHJK");

    LOGIN_REC* back = nullptr;
    MemIO in(5001, out.out);
    ASSERT_EQ(Login_Read(in, &back, nullptr), 0);
    EXPECT_EQ(std::string(Login_GetPwdValue(back)), stored);
    EXPECT_EQ(Login_PwdText(back), "BCFGHJK");
    LOGIN_REC* copy = nullptr;
    ASSERT_EQ(Login_Copy(back, &copy), 0);
    EXPECT_NE(PtrOf(copy->pwd), PtrOf(back->pwd));
    EXPECT_EQ(Login_PwdText(copy), "BCFGHJK");
    // Written again, a password read protected keeps its bytes.
    MemIO again(5001);
    ASSERT_EQ(Login_Write(back, again, nullptr), 0);
    EXPECT_EQ(again.out, out.out);
    Login_Free(&copy);
    Login_Free(&back);
}

} // namespace
