// Login records: defaults, layout, the file form and the older 148-byte
// form, and the random default values.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/logins.h"
#include "project/sites.h"
#include "questionnaire/qst_pwd.h"
#include "util/packedstr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds login records with Doc_NewLoginRec or reads them with Login_Read, then compares their
// fields, encoded bytes and re-read form with fixed values. The tests share the pointer l, so one
// that makes several records in turn frees each before making the next. TearDown frees what is
// left in l and then expects no blocks in use, which means a second record such as r must be freed
// by its own test.
class LoginsTest : public TilesTest {
protected:
    void TearDown() override {
        Login_Free(&l);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    LOGIN_REC* l = nullptr;
};

TEST_F(LoginsTest, NewRespondentAndReportLogins) {
    ASSERT_EQ(Doc_NewLoginRec(&l, 1, 0), 0);
    ASSERT_EQ(PACKEDSTR::Count(l->texts), 7);
    EXPECT_STREQ(PACKEDSTR::GetStr(l->texts, 1), "Enter Password");
    EXPECT_STREQ(PACKEDSTR::GetStr(l->texts, 6), "It is not my survey; give me a blank new one");
    uint8_t b[LOGIN_REC_SIZE];
    Login_Encode(*l, b);
    EXPECT_EQ(pbase::LoadU32(b + 4), LOGIN_RESPONDENT | LOGIN_STRICT); // access kind 0
    EXPECT_EQ(pbase::LoadI16(b + 8), -32767);
    EXPECT_EQ(pbase::LoadI16(b + 18), 3);
    EXPECT_EQ(pbase::LoadU32(b + 136), 0u);
    EXPECT_NE(PtrOf(l->pwd), nullptr);
    Login_Free(&l);

    ASSERT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
    // The count includes empty entries: a report login has eleven texts, yet 4 to 6 read as null.
    ASSERT_EQ(PACKEDSTR::Count(l->texts), 11);
    for (int i = 4; i <= 6; i++)
        EXPECT_EQ(PACKEDSTR::GetStr(l->texts, i), nullptr) << i;
    EXPECT_STREQ(PACKEDSTR::GetStr(l->texts, 9), "The report login was incomplete or not valid.");
    Login_Free(&l);

    // A login cannot be of both kinds. Clear then drops the expected error so that it does not
    // outlive the test.
    EXPECT_EQ(Doc_NewLoginRec(&l, 1, 1), 0xD005);
    Clear();
}

TEST_F(LoginsTest, NeitherKindWritesRecordAndEmptyTexts) {
    ASSERT_EQ(Doc_NewLoginRec(&l, 0, 0), 0);
    MemIO out(5001);
    ASSERT_EQ(Login_Write(l, out, nullptr), 0);
    // 160 bytes in all: a 4-byte length, the 152-byte record and a zero length for the texts at
    // offset 156. No password, description or name block follows for a login of neither kind.
    ASSERT_EQ(out.out.size(), 4u + 152 + 4);
    EXPECT_EQ(pbase::LoadU32(out.out.data()), 152u);
    EXPECT_EQ(pbase::LoadU32(out.out.data() + 156), 0u);
}

TEST_F(LoginsTest, ReportLoginRoundTrip) {
    ASSERT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    char* d = nullptr;
    u->ShoStrCpy(&d, "Uses password ABCDE");
    l->description = d;
    char* n = nullptr;
    u->ShoStrCpy(&n, "reports");
    l->name = n;
    // Sets bits 21 to 31, which must be gone after the round trip: the flags read back are just
    // the kind and LOGIN_STRICT.
    l->flags |= 0xFFE00000u; // run-time
    MemIO out(5001);
    ASSERT_EQ(Login_Write(l, out, nullptr), 0);
    MemIO in(5001, out.out);
    LOGIN_REC* r = nullptr;
    ASSERT_EQ(Login_Read(in, &r, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r->flags, LOGIN_REPORT | LOGIN_STRICT);
    EXPECT_STREQ(PtrOf(r->name), "reports");
    EXPECT_STREQ(PtrOf(r->description), "Uses password ABCDE");
    Login_Free(&r);
}

// A 148-byte record of an older file: texts, then for a report login the
// password setting (a 96-byte sized record and its value block), the
// description and the name.
Bytes Old148(uint32_t flags, bool withReportParts) {
    Bytes f;
    pbase::ByteWriter w(f);
    Bytes rec(148, 0);
    pbase::StoreU32(rec.data() + 4, flags);
    pbase::StoreI16(rec.data() + 18, 7);
    w.U32(148);
    w.Bytes(rec.data(), rec.size());
    w.U32(0); // texts
    if (withReportParts) {
        // The password record has a 16-bit length in front, unlike the 32-bit lengths of the
        // blocks around it.
        w.U16(96);
        // One repeated byte makes the decoded fields predictable: a 16-bit field reads as 0x1111
        // and a single byte as 0x11.
        Bytes pwd(96, 0x11);
        w.Bytes(pwd.data(), pwd.size());
        w.U32(4);
        // The length of 4 counts the terminating zero, as it does for the two texts below.
        w.Bytes("abc", 4);
        w.U32(4);
        w.Bytes("dsc", 4);
        w.U32(4);
        w.Bytes("nam", 4);
    }
    return f;
}

TEST_F(LoginsTest, Old148ByteRecords) {
    MemIO report(3006, Old148(LOGIN_REPORT, true));
    ASSERT_EQ(Login_Read(report, &l, nullptr), 0);
    EXPECT_TRUE(report.AtEnd());
    EXPECT_EQ(l->textStyle, 7);
    EXPECT_STREQ(PtrOf(l->name), "nam");
    // The setting is the question model's, decoded from its 96 bytes.
    const PWD_QST* p = static_cast<const PWD_QST*>(PtrOf(l->pwd));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->question, 0x1111);
    EXPECT_EQ(p->separator, 0x11);
    // An older file's clear password reads as typed and is held protected.
    EXPECT_EQ(Login_PwdText(l), "abc");
    EXPECT_TRUE(Site_IsProtected(Login_GetPwdValue(l)));
    Login_Free(&l);

    // This file ends after the texts block, so reaching its end without an error shows that no
    // password blocks are looked for in a 148-byte respondent record.
    MemIO respondent(3006, Old148(LOGIN_RESPONDENT, false));
    ASSERT_EQ(Login_Read(respondent, &l, nullptr), 0);
    EXPECT_TRUE(respondent.AtEnd());
    EXPECT_EQ(PtrOf(l->pwd), nullptr);
}

TEST_F(LoginsTest, RandomDefaultsUseTheirAlphabets) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; i++) {
        // Five letters and the terminating zero; the placeholder below needs one byte less.
        char pwd[6];
        ASSERT_TRUE(Login_MakeReportPassword(pwd));
        ASSERT_EQ(std::strlen(pwd), 5u);
        for (char c : std::string(pwd))
            EXPECT_NE(std::string("BCFGHJKMNPRSTVWXYZ").find(c), std::string::npos) << c;
        seen.insert(pwd);
        char ph[5];
        ASSERT_TRUE(Login_MakePlaceholder(ph));
        EXPECT_EQ(std::strlen(ph), 4u);
    }
    // Up to four repeats among the 20 passwords are tolerated, so a chance collision does not fail
    // the test.
    EXPECT_GT(seen.size(), 15u); // 18^5 values: repeats are rare
}

} // namespace
