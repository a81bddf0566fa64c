// PIN files and value lists: the file's bytes, its validity rule, look-ups,
// PIN making, word-list sources and lists built from answers.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "answers/ans_db.h"
#include "pincodec/pin_codec.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/pin_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tests/answers/ans_fixture.h"
#include "util/morvell_util.h"

namespace {

std::string Slot(const char* block, int i, int width) {
    return block + size_t(i) * size_t(width + 1);
}

const char kTwoPins[] = "PIN rev 1,004,004,00000002,\r\n"
                        "0,0,             ,ABCD,\r\n"
                        "0,0,             ,WXYZ,\r\n";

class PinList : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        Qst_InitPwdQst(&p);
        p.flags = PWD_ACTIVE | PWD_FROM_FILE;
        p.valueCol = -1;
        path = ::testing::TempDir() + "pin_list_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".pin";
        mu.ShoStrCpy(&p.text, path.c_str());
    }
    void TearDown() override {
        Qst_FreePwdQst(&p);
        std::remove(path.c_str());
        EXPECT_EQ(mu.ErrStat_HowMany(), 0);
        mu.ErrStat_Clear(3);
        mu.ExitInstance();
    }
    void WriteRaw(const std::string& bytes) { ASSERT_TRUE(pbase::WriteFileAtomic(path, bytes)); }
    std::string Written() {
        pbase::File f;
        EXPECT_TRUE(f.Open(path, pbase::OpenMode::CreateAlways));
        EXPECT_EQ(Pin_WritePinFile(&p, &f), 0);
        f.Close();
        std::string s;
        pbase::ReadFileText(path, s);
        return s;
    }
    uint16_t TakeError() {
        uint16_t e = mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0;
        mu.ErrStat_Clear(3);
        return e;
    }
    std::string Value(int i) const { return Slot(p.values, i, p.longest); }
    MORVELL_UTIL mu;
    PWD_QST p;
    std::string path;
};

TEST_F(PinList, WriterBytesAndReadingBack) {
    // A plain list in memory: minimum 4, width 4, blank status entries.
    p.valueCol = 0;
    ASSERT_EQ(Qst_LoadPwdList(&p, "WXYZ ABCD", 9, nullptr), 0);
    const std::string one = Written();
    EXPECT_EQ(one.size(), 79u);
    EXPECT_EQ(one, kTwoPins);
    EXPECT_EQ(Pin_GetFileRevision(path.c_str()), 1);

    // A second width above 0 makes revision 2, though every second field
    // is empty; status and form IDs and trailing blanks come back as read.
    const std::string two = "PIN rev 2,002,004,003,000,00000002,\r\n"
                            "1,0,c2d3-f4g5-h6j,AB  ,   ,,\r\n"
                            "0,X,             ,ZZ  ,   ,,\r\n";
    ASSERT_EQ(two.size(), 37u + 2 * (4 + 3 + 0 + 23));
    WriteRaw(two);
    ASSERT_EQ(Pin_ReadPinFile(&p, 0), 0);
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(Value(0), "AB"); // the padding and the blanks of the value itself are gone
    EXPECT_EQ(std::string(p.status, 15), "10c2d3-f4g5-h6j");
    EXPECT_EQ(std::string(p.status + 15, 15), "0X             ");
    EXPECT_EQ(Pin_GetFileRevision(path.c_str()), 2);
    EXPECT_EQ(Written(), two);
    EXPECT_TRUE(p.file == nullptr && p.map == nullptr && p.view == nullptr);
}

TEST_F(PinList, FilesThatAreNotPinFiles) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one byte more", std::string(kTwoPins) + "x"},
        {"one byte less", std::string(kTwoPins, sizeof kTwoPins - 2)},
        {"width 0", "PIN rev 1,000,000,00000001,\r\n0,0,             ,,\r\n"},
        {"width 201",
         "PIN rev 1,001,201,00000001,\r\n0,0,             ," + std::string(201, 'a') + ",\r\n"},
        {"width below the minimum", "PIN rev 1,005,004,00000001,\r\n0,0,             ,ABCD,\r\n"},
        {"count 0", "PIN rev 1,004,004,00000000,\r\n"},
        {"second width 201", "PIN rev 2,001,001,201,000,00000001,\r\n0,0,             ,a," +
                                 std::string(201, ' ') + ",,\r\n"},
        {"neither header", "PIN rev 3,004,004,00000001,\r\n0,0,             ,ABCD,\r\n"},
        {"too short to tell", "PIN rev 1,"},
    };
    for (const auto& c : cases) {
        WriteRaw(c.bytes);
        EXPECT_EQ(Pin_GetFileRevision(path.c_str()), 0) << c.what;
        p.flags = PWD_ACTIVE | PWD_FROM_FILE;
        EXPECT_EQ(Pin_ReadPinFile(&p, 0), 3) << c.what;
        EXPECT_EQ(p.count, 0) << c.what;
    }
    // A well-formed file whose value is shorter than its minimum length once
    // read (trailing blanks, a zero byte) is damaged: such a value could
    // never be found.
    for (const std::string value : {std::string("AB  "), std::string("AB\0D", 4)}) {
        WriteRaw("PIN rev 1,004,004,00000001,\r\n0,0,             ," + value + ",\r\n");
        EXPECT_EQ(Pin_GetFileRevision(path.c_str()), 1);
        EXPECT_EQ(Pin_ReadPinFile(&p, 0), 3);
        EXPECT_EQ(p.count, 0);
    }
    EXPECT_EQ(Pin_GetFileRevision(""), 0);
    EXPECT_EQ(Pin_GetFileRevision((path + ".none").c_str()), 0);
    std::remove(path.c_str());
    EXPECT_EQ(Pin_ReadPinFile(&p, 0), 1); // does not open
}

TEST_F(PinList, LookUpAndInsertPositions) {
    p.valueCol = 0;
    ASSERT_EQ(Qst_LoadPwdList(&p, "MMM", 3, nullptr), 0);
    int32_t at = -1;
    EXPECT_EQ(Pin_FindValue(&p, "AAA", &at), 0);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(Pin_FindValue(&p, "ZZZ", &at), 0);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(Pin_FindValue(&p, "MMM", &at), 1);
    // Too long or too short: not found; with an insert position asked, an
    // error, and without one, simply not found.
    for (const char* v : {"MMMM", "MM"}) {
        EXPECT_EQ(Pin_FindValue(&p, v, nullptr), 0) << v;
        EXPECT_EQ(TakeError(), 0) << v;
        EXPECT_EQ(Pin_FindValue(&p, v, &at), 0) << v;
        EXPECT_EQ(at, 0) << v;
        EXPECT_EQ(TakeError(), 0xD011) << v;
    }

    // A hand-edited file out of order and with a repeat is sorted on reading.
    WriteRaw("PIN rev 1,004,004,00000003,\r\n"
             "0,0,             ,WXYZ,\r\n"
             "1,0,             ,ABCD,\r\n"
             "0,0,             ,WXYZ,\r\n");
    p.valueCol = -1;
    ASSERT_EQ(Pin_ReadPinFile(&p, 0), 0);
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.duplicates, 1);
    EXPECT_EQ(Pin_FindValue(&p, "ABCD", &at), 1);
    EXPECT_EQ(p.status[0], '1'); // the status moved with its value
    EXPECT_EQ(Pin_FindValue(&p, "WXYZ", &at), 2);
    EXPECT_EQ(Pin_FindValue(&p, "MMMM", &at), 0);
    EXPECT_EQ(at, 2);
}

TEST_F(PinList, MakingPins) {
    SCALE_RCD pin4{};
    pin4.flags = SC_WRITTEN | (2u << 11);
    Pin_MakePins(&p, 0, 450, &pin4, 0);
    ASSERT_EQ(TakeError(), 0);
    ASSERT_EQ(p.count, 450);
    EXPECT_EQ(p.shortest, 4);
    EXPECT_EQ(p.longest, 4);
    std::set<std::string> seen;
    for (int i = 0; i < p.count; ++i) {
        seen.insert(Value(i));
        if (i) EXPECT_LT(Value(i - 1), Value(i));
    }
    EXPECT_EQ(seen.size(), 450u);

    // One digit has ten values: the eleventh gives up after 100 repeats.
    char one[] = "9";
    SCALE_RCD digit{};
    digit.flags = SC_WRITTEN;
    digit.pattern = one;
    Pin_MakePins(&p, 0, 11, &digit, 0);
    EXPECT_EQ(TakeError(), 0xD011);
    EXPECT_EQ(p.count, 10);

    char dashed[] = "999-999";
    digit.pattern = dashed;
    Pin_MakePins(&p, 0, 20, &digit, 0);
    ASSERT_EQ(TakeError(), 0);
    ASSERT_EQ(p.count, 20);
    EXPECT_EQ(p.longest, 7);
    for (int i = 0; i < p.count; ++i) {
        const std::string v = Value(i);
        EXPECT_EQ(v.size(), 7u);
        EXPECT_EQ(v[3], '-') << v;
        EXPECT_EQ(v.find_first_not_of("0123456789-"), std::string::npos) << v;
    }

    // Appending keeps what was there and re-lays it for the wider PINs.
    Pin_MakePins(&p, 1, 5, &pin4, 0);
    ASSERT_EQ(TakeError(), 0);
    EXPECT_EQ(p.count, 25);
    EXPECT_EQ(p.shortest, 4);
    EXPECT_EQ(p.longest, 7);

    SCALE_RCD numbers{};
    numbers.flags = SC_NUMBERS;
    Pin_MakePins(&p, 0, 1, &numbers, 0);
    EXPECT_EQ(TakeError(), 0xD005);
    Pin_MakePins(&p, 0, 0, &pin4, 0);
    EXPECT_EQ(TakeError(), 0xD005);
}

TEST_F(PinList, WordListSource) {
    const struct {
        std::string text;
        std::vector<std::string> values;
    } cases[] = {
        {"abc, def;ghi\r\n", {"abc", "def", "ghi"}},
        {"  last", {"last"}},
        {" ;,\r\n", {}},
    };
    p.valueCol = 0;
    for (const auto& c : cases) {
        p.view = reinterpret_cast<const uint8_t*>(c.text.data());
        int32_t pos = 0;
        char v[PIN_SOURCE_FIELD_MAX + 1];
        int len = 0;
        std::vector<std::string> got;
        while (Pin_NextSourceValue(&p, nullptr, nullptr, &pos, int32_t(c.text.size()), v, &len,
                                   nullptr, nullptr, nullptr, nullptr) == 0)
            got.emplace_back(v, size_t(len));
        EXPECT_EQ(got, c.values) << c.text;
    }
    p.view = nullptr;
}

// Lists built from the answers of a project's database.
class PinAnswers : public AnsTest {
protected:
    void TearDown() override {
        Qst_FreePwdQst(&p);
        AnsTest::TearDown();
    }
    // Written questions 1 PIN, 2 second field, 3 done field and 4 ID field.
    void Build(const std::vector<const char*>& pins, const std::vector<const char*>& seconds,
               const std::vector<const char*>& done, const std::vector<const char*>& ids) {
        const int written = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x180; });
        for (int q = 1; q <= 4; ++q)
            ASSERT_EQ(AddQst(written), q);
        Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), 3), "WexC_DoneField", 0);
        Qst_SetRptLabel(Qst_Get(Qst_ProjectStore(), 4), "wexc_uidfield", 0);
        const size_t n = pins.size();
        std::vector<ColSpec> cols =
            HeaderCols(std::vector<uint32_t>(n, 0), std::vector<const char*>(n, ""),
                       std::vector<DATETIME_ANS>(n), std::vector<const char*>(n, "c2d3-f4g5-h6j"));
        cols.push_back(LongTexts(int16_t(written), 0, pins));
        cols.push_back(LongTexts(int16_t(written), 0, seconds));
        cols.push_back(LongTexts(int16_t(written), 0, done));
        cols.push_back(LongTexts(int16_t(written), 0, ids));
        ASSERT_EQ(Load(AnsSection(kLead, int32_t(n), {0, 4, 5, 6, 7}, cols)), 0);
        ASSERT_EQ(Ans_GetFormCount(), int(n));
        Qst_InitPwdQst(&p);
    }
    std::string Value(int i) const { return Slot(p.values, i, p.longest); }
    PWD_QST p;
};

TEST_F(PinAnswers, JoinedValuesAndTheLastFormsStatus) {
    Build({"", "b7", "a1", "b7"}, {"x", "Ann", "Bob", "Cy"}, {"Y", "1", "", "2"},
          {"", "F1", "F2", "form-three-id"});
    p.flags = PWD_COLMODE_JOIN;
    ASSERT_EQ(Pin_IndexAnswers(&p, 0, 0, 1, 0, 0, 2, 0, 0), 0);
    ASSERT_EQ(TopError(), 0);
    ASSERT_EQ(p.count, 4);
    EXPECT_EQ(Value(0), "a1|Bob");
    EXPECT_EQ(Value(3), "|x"); // an empty first field
    EXPECT_TRUE(p.second == nullptr);
    EXPECT_TRUE(p.flags & PWD_ACTIVE);

    // One field with a done question: b7 is on forms 2 and 4 and takes the
    // flags and ID of form 4, after the user agrees to the duplicate.
    Qst_FreePwdQst(&p);
    Qst_InitPwdQst(&p);
    pui::testing::Script s;
    s.MsgBox(pui::kIdYes);
    ASSERT_EQ(Pin_IndexAnswers(&p, 0, 0, 1, 3, 0, 2, 0, 0), 0);
    ASSERT_EQ(TopError(), 0);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Shown()[0].caption, "Make PIN file");
    ASSERT_EQ(p.count, 2);
    EXPECT_EQ(p.duplicates, 1);
    EXPECT_EQ(Value(1), "b7");
    EXPECT_EQ(Slot(p.second, 1, p.secondLongest), "Ann"); // the first form's entry
    EXPECT_EQ(std::string(p.status + 15, 15), "2 form-three-id");
    EXPECT_EQ(std::string(p.status, 15), std::string(15, ' ')); // form 3: done empty

    // Declining the question gives -1.
    s.MsgBox(pui::kIdNo);
    EXPECT_EQ(Pin_IndexAnswers(&p, 0, 0, 1, 3, 0, 2, 0, 0), -1);
}

} // namespace
