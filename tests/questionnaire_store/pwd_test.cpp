// The password question: plain value lists, matching and comparing settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "questionnaire/qst_pwd.h"
#include "util/morvell_util.h"

namespace {

// Runs the password list code on text held in memory, so no value file is needed. Each test starts
// from freshly initialised settings in from-file mode, which makes matching consult the loaded
// list instead of one fixed text, and ends by requiring an empty error stack.
class PwdTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        Qst_InitPwdQst(&p);
        p.flags = PWD_ACTIVE | PWD_FROM_FILE;
    }
    void TearDown() override {
        Qst_FreePwdQst(&p);
        // Checked after the free, so an error raised while freeing also fails the test.
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ExitInstance();
    }
    int Load(const std::string& s, int32_t* bad = nullptr) {
        return Qst_LoadPwdList(&p, s.data(), int32_t(s.size()), bad);
    }
    MORVELL_UTIL mu;
    PWD_QST p;
};

TEST_F(PwdTest, PlainListIsSortedWithoutDuplicates) {
    // Five values with beta twice leave four and one duplicate; the run of comma, CR and LF adds
    // no empty value.
    ASSERT_EQ(Load("zeta beta;alpha,\r\nbeta\tgamma"), 0);
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.duplicates, 1);
    EXPECT_EQ(p.shortest, 4);
    EXPECT_EQ(p.longest, 5);
    EXPECT_STREQ(p.values, "alpha");
    // Values sit in slots of longest + 1 bytes, here 5 + 1 = 6, so the fourth sorted value starts
    // at byte 18.
    EXPECT_STREQ(p.values + 3 * 6, "zeta");
    for (const char* v : {"alpha", "beta", "gamma", "zeta"})
        EXPECT_EQ(Qst_MatchPwdValue(&p, v), 1) << v;
    EXPECT_EQ(Qst_MatchPwdValue(&p, "Alpha"), 0);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "delta"), 0);
}

TEST_F(PwdTest, CaseFoldingAppliesToListAndTypedText) {
    p.flags |= PWD_NO_CASE;
    ASSERT_EQ(Load("abc \xe9t\xe9"), 0);
    EXPECT_STREQ(p.values, "ABC");
    EXPECT_EQ(Qst_MatchPwdValue(&p, "abc"), 1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "aBc"), 1);
    // Folding reaches beyond ASCII: bytes C9 and E9 are the two cases of one accented letter.
    EXPECT_EQ(Qst_MatchPwdValue(&p, "\xc9T\xe9"), 1);
}

TEST_F(PwdTest, LoadResults) {
    EXPECT_EQ(Load(""), -1);
    EXPECT_EQ(Load(" ;,\r\n"), -1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "x"), 0); // nothing loaded
    int32_t bad = 0;
    // One character over the 200 limit; "ok" is value 1, so the reported position is 2.
    EXPECT_EQ(Load("ok " + std::string(201, 'x'), &bad), -2);
    EXPECT_EQ(bad, 2);
    EXPECT_EQ(Load(std::string(200, 'x')), 0); // runs to the end without a separator
    p.flags |= PWD_HEADER;
    ASSERT_EQ(Load("PASSWORD\r\none two"), 0); // the first line is the header
    EXPECT_EQ(Qst_MatchPwdValue(&p, "PASSWORD"), 0);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "two"), 1);
}

TEST_F(PwdTest, FixedValueAndComparing) {
    PWD_QST a, b;
    Qst_InitPwdQst(&a);
    Qst_InitPwdQst(&b);
    EXPECT_EQ(Qst_PwdQstEqual(&a, nullptr), 1); // neither active
    a.flags = b.flags = PWD_ACTIVE;
    a.question = b.question = 3;
    mu.ShoStrCpy(&a.text, "Secret");
    mu.ShoStrCpy(&b.text, "Secret");
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 1); // equal fixed values are equal
    EXPECT_EQ(Qst_MatchPwdValue(&a, "Secret"), 1);
    EXPECT_EQ(Qst_MatchPwdValue(&a, "secret"), 0);
    a.flags |= PWD_NO_CASE;
    EXPECT_EQ(Qst_MatchPwdValue(&a, "sECRET"), 1);
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 1); // bit 8 is not compared
    b.question = 4;
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 0);
    b.question = 3;
    a.flags |= PWD_FROM_FILE;
    b.flags |= PWD_FROM_FILE;
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 1);
    // Sixteen whole bytes hold 128 bits, so the lowest bit of byte 16 is the last one compared.
    b.ignore[16] = 1; // the 129th bit
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 0);
    b.ignore[16] = 2; // beyond the compared bits
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 1);
    b.flags &= ~PWD_ACTIVE;
    EXPECT_EQ(Qst_PwdQstEqual(&a, &b), 0);
    // TearDown frees only p, so these local settings must release their own text copies.
    Qst_FreePwdQst(&a);
    Qst_FreePwdQst(&b);
}

} // namespace
