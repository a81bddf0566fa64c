// The password question's value files: plain lists, delimited files with a
// second and third column, PIN files, loaded sorted and matched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "questionnaire/qst_pwd.h"
#include "util/morvell_util.h"

namespace {

class PwdFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        Qst_InitPwdQst(&p);
        p.flags = PWD_ACTIVE | PWD_FROM_FILE;
        path = ::testing::TempDir() + "pwd_file_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
        char* t = nullptr;
        mu.ShoStrCpy(&t, path.c_str());
        p.text = t;
    }
    void TearDown() override {
        Qst_FreePwdQst(&p);
        std::remove(path.c_str());
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        mu.ExitInstance();
    }
    void Write(const std::string& bytes) {
        pbase::File f;
        ASSERT_TRUE(f.Open(path, pbase::OpenMode::CreateAlways));
        ASSERT_TRUE(f.Write(bytes.data(), bytes.size()));
    }
    int Load(int keep = 0, int32_t* bad = nullptr, int minThird = 0) {
        return Qst_LoadPwdValues(&p, keep, 0, minThird, bad);
    }
    std::string Value(int i) const { return p.values + size_t(i) * size_t(p.longest + 1); }
    std::string Second(int i) const { return p.second + size_t(i) * size_t(p.secondLongest + 1); }
    std::string Third(int i) const { return p.third + size_t(i) * size_t(p.thirdLongest + 1); }
    MORVELL_UTIL mu;
    PWD_QST p;
    std::string path;
};

TEST_F(PwdFileTest, PlainListFileSortedDeduplicatedAndClosed) {
    Write("pear apple\r\nfig;apple,kiwi");
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(p.count, 4);
    EXPECT_EQ(p.duplicates, 1);
    EXPECT_EQ(Value(0), "apple");
    EXPECT_EQ(Value(3), "pear");
    EXPECT_EQ(p.shortest, 3);
    EXPECT_EQ(p.longest, 5);
    EXPECT_TRUE(p.file == nullptr && p.map == nullptr && p.view == nullptr);
    ASSERT_TRUE(p.status != nullptr);
    EXPECT_EQ(std::string(p.status, 15), std::string(15, ' '));
    EXPECT_EQ(Qst_MatchPwdValue(&p, "kiwi"), 1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "plum"), 0);

    // Keep: a second file's values join the list around the held ones.
    Write("banana pear");
    ASSERT_EQ(Load(1), 0);
    EXPECT_EQ(p.count, 5);
    EXPECT_EQ(p.duplicates, 2);
    EXPECT_EQ(Value(1), "banana");
    EXPECT_EQ(p.longest, 6);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "apple"), 1);

    // Closing with freeing makes every match fail until the next load.
    Qst_ClosePwdValues(&p, 1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "apple"), 0);
}

TEST_F(PwdFileTest, CaseInsensitiveListAcceptsTypedTextInAnyCase) {
    p.flags |= PWD_NO_CASE;
    Write("abc Xyz");
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(Value(0), "ABC");
    EXPECT_EQ(Qst_MatchPwdValue(&p, "abc"), 1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "xYZ"), 1);
}

TEST_F(PwdFileTest, DelimitedColumnsHeaderAndJoin) {
    Write("id,name,pin\r\n7,Ann,x1\r\n3,Bob,y22\r\n,None,z\r\n5,Cy,\r\n");
    p.valueCol = 3;
    p.secondCol = 2;
    p.thirdCol = 1;
    p.flags |= PWD_HEADER | 0x200;
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(p.count, 3); // the empty value of Cy is skipped
    EXPECT_EQ(Qst_MatchPwdValue(&p, "pin"), 0);
    EXPECT_EQ(Value(0), "x1");
    EXPECT_EQ(Second(0), "Ann");
    EXPECT_EQ(Third(0), "7");
    EXPECT_EQ(Value(1), "y22");
    EXPECT_EQ(Second(1), "Bob");
    EXPECT_EQ(Value(2), "z");
    EXPECT_EQ(Third(2), "");

    // Join mode: value "|" second column, no second table.
    p.valueCol = 1;
    p.thirdCol = 0;
    p.flags = (p.flags & ~0x600u) | PWD_COLMODE_JOIN;
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(p.count, 3);
    EXPECT_TRUE(p.second == nullptr);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "7|Ann"), 1);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "7"), 0);

    // Tab separator, no header: the first record is a value.
    Write("a\tb\r\nc\td\r\n");
    p.flags &= ~(PWD_HEADER | 0x600u);
    p.separator = '\t';
    p.valueCol = 2;
    p.secondCol = 0;
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(p.count, 2);
    EXPECT_EQ(Qst_MatchPwdValue(&p, "b"), 1);
}

TEST_F(PwdFileTest, UnusableFilesAndLongValues) {
    int32_t bad = 0;
    Write("");
    EXPECT_EQ(Load(), -1);
    Write(" ;, \r\n");
    EXPECT_EQ(Load(), -1);
    Write("ok\r\n" + std::string(201, 'v') + "\r\n");
    EXPECT_EQ(Load(0, &bad), -2);
    EXPECT_EQ(bad, 2);

    p.valueCol = 4; // beyond the file's fields
    Write("a,b\r\nc,d\r\n");
    EXPECT_EQ(Load(), -1);
    p.valueCol = 1;
    p.secondCol = 2;
    p.flags |= PWD_COLMODE_JOIN;
    Write("a," + std::string(199, 's') + "\r\n");
    EXPECT_EQ(Load(0, &bad), -2); // the joined value is 201 characters
    EXPECT_EQ(bad, 1);
    Write("a,b\r\nc\r\n");
    bad = 0;
    EXPECT_EQ(Load(0, &bad), -3); // the indexer names record 2
    EXPECT_EQ(bad, 2);

    // A column mode without a second column is refused.
    p.secondCol = 0;
    EXPECT_EQ(Load(), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0357);
    mu.ErrStat_Clear(3);

    // A missing file does not open.
    p.flags &= ~0x600u;
    std::remove(path.c_str());
    EXPECT_EQ(Load(), 1);
    EXPECT_TRUE(p.file == nullptr);
    // Fixed-value settings load nothing.
    p.flags &= ~PWD_FROM_FILE;
    EXPECT_EQ(Load(), 0);
}

TEST_F(PwdFileTest, PinFilesOfBothRevisions) {
    p.valueCol = -1;
    // Revision 1: minimum 3, width 4, 2 records of w + 21 bytes.
    Write("PIN rev 1,003,004,00000002,\r\n"
          "1,0,F000000000001,9876,\r\n"
          "0,1,             ,123 ,\r\n");
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(Value(0), "123"); // sorted, trailing blanks removed
    EXPECT_EQ(Value(1), "9876");
    EXPECT_EQ(std::string(p.status, 15), "01             ");
    EXPECT_EQ(std::string(p.status + 15, 15), "10F000000000001");
    EXPECT_EQ(Qst_MatchPwdValue(&p, "9876"), 1);

    // Revision 2 with a second and third field.
    Write("PIN rev 2,002,003,004,002,00000001,\r\n"
          "0,0,             ,AB ,Ann ,z ,\r\n");
    ASSERT_EQ(Load(1), 0); // a PIN file replaces the list
    ASSERT_EQ(p.count, 1);
    EXPECT_EQ(Value(0), "AB");
    EXPECT_EQ(Second(0), "Ann");
    EXPECT_EQ(Third(0), "z");

    // Sizes and headers that do not match.
    Write("PIN rev 1,003,004,00000002,\r\n"
          "1,0,F000000000001,9876,\r\n");
    EXPECT_EQ(Load(), 3);
    Write("PIN rev 1,005,004,00000001,\r\n"
          "1,0,F000000000001,9876,\r\n");
    EXPECT_EQ(Load(), 3); // width below the minimum
    Write("PIN rev 3,003,004,00000001,\r\n"
          "1,0,F000000000001,9876,\r\n");
    EXPECT_EQ(Load(), 3);
}

} // namespace
