// The flat interface: handles, strings of the library's own, required outputs
// and the entries that differ from their methods.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <string>

// Runs the flat entries from C and from C++ and checks their return codes and the strings they
// hand out. One file object, h_, and one string, s_, belong to the fixture and pass from call to
// call; strings that come back as return values are freed by the test itself. A file has to be
// created, then made new or opened, before its scales, fields and records can be used.
extern "C" int PmlFlatFromC(void);

namespace {

class PmlFlat : public PmlScratch {
protected:
    // Both members may still be null here, as after UsableFromC. They are released before the base
    // class removes the folder that holds the saved file.
    void TearDown() override {
        PmlFreeStr(s_);
        PmlFreeFileObject(&h_);
        PmlScratch::TearDown();
    }
    PML_HANDLE h_ = nullptr;
    PML_STR s_ = nullptr;
};

TEST_F(PmlFlat, UsableFromC) {
    EXPECT_EQ(PmlFlatFromC(), 0);
}

TEST_F(PmlFlat, HandlesAndStrings) {
    EXPECT_EQ(PmlCreateFileObject(nullptr), -4);
    ASSERT_EQ(PmlCreateFileObject(&h_), 0);
    PML_HANDLE keep = h_;
    // Creation needs a null handle: a second call on h_ is refused and leaves the first object in
    // place.
    EXPECT_EQ(PmlCreateFileObject(&h_), -4);
    EXPECT_EQ(h_, keep);
    EXPECT_EQ(PmlWas16Bit(h_), 1);
    EXPECT_EQ(PmlWas16Bit(nullptr), 1);
    EXPECT_EQ(PmlOpen(nullptr, "x", 1, 0), -4);
    ASSERT_EQ(PmlNew(h_, "Flat", 1), 0);
    // s_ starts with other text so that the failed call can be seen to replace it with an empty
    // string, not with null.
    s_ = PmlMakeByteBstr("old");
    EXPECT_EQ(PmlGetScName(h_, 9, &s_), -4);
    ASSERT_NE(s_, nullptr);
    EXPECT_STREQ(s_, "");
    EXPECT_EQ(PmlStrLen(s_), 0);
    // Scale 4 exists, as the next call shows, so the -4 here comes from the null output alone.
    EXPECT_EQ(PmlGetScName(h_, 4, nullptr), -4);
    EXPECT_EQ(PmlGetScName(h_, 4, &s_), 0);
    EXPECT_STREQ(s_, "Non-repeating or Long Memo Written Answers");
    PML_STR type = PmlGetStrForScType(3);
    EXPECT_STREQ(type, "Checkbox");
    PmlFreeStr(type);
    PML_STR style = PmlGetStrForTiEntStyle(14);
    EXPECT_STREQ(style, "Digit Bubbles");
    PmlFreeStr(style);
    // Even a null handle yields a string that has to be freed.
    PML_STR none = PmlGetFileName(nullptr);
    EXPECT_STREQ(none, "");
    PmlFreeStr(none);
    int16_t cursor = 0, count = 0;
    EXPECT_EQ(PmlEnumScales(h_, nullptr), -4);
    // The cursor is input and output: 0 asks for the first scale, and the number found is written
    // back.
    EXPECT_EQ(PmlEnumScales(h_, &cursor), 0);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(PmlGetScaleCount(h_, &count, nullptr), 0);
    EXPECT_EQ(count, 4);
    PML_HANDLE empty = nullptr;
    EXPECT_EQ(PmlFreeFileObject(&empty), 0);
}

TEST_F(PmlFlat, ScalesFieldsAndRecords) {
    ASSERT_EQ(PmlCreateFileObject(&h_), 0);
    // The handle is the CPmlFile itself, which is how the test reaches SetClock.
    reinterpret_cast<CPmlFile*>(h_)->SetClock(PmlFixedClock);
    // With 0 as the last argument the test numbers its own scales from 1; the 1 used in
    // HandlesAndStrings gives a file that already has four.
    ASSERT_EQ(PmlNew(h_, "Flat", 0), 0);
    ASSERT_EQ(PmlInsertScale(h_, "When", 5, 1), 0);
    ASSERT_EQ(PmlSetScDateTimeFmt(h_, 1, "dd/mm/yyyy"), 0);
    ASSERT_EQ(PmlSetScDateTimeMin(h_, 1, "2000-01-01"), 0);
    ASSERT_EQ(PmlSetScDateTimeMax(h_, 1, "2030-12-31"), 0);
    EXPECT_EQ(PmlGetScDateTimeMax(h_, 1, &s_), 0);
    EXPECT_STREQ(s_, "2030-12-31");
    EXPECT_EQ(PmlGetScDateTimeFmt(h_, 1, &s_), 0);
    EXPECT_STREQ(s_, "dd/mm/yyyy");
    ASSERT_EQ(PmlInsertScale(h_, "Boxes", 3, 2), 0);
    ASSERT_EQ(PmlSetScChkBoxRqd(h_, 2, 4, 0, 1, 0), 0);
    ASSERT_EQ(PmlInsertScale(h_, "Name", 2, 3), 0);
    ASSERT_EQ(PmlSetScWrittenAns(h_, 3, 0, 4, ">L0L 0L0", 0), 0);
    // The pattern puts letters in upper case and adds its own blank: a1b, then 2c3, becomes A1B
    // 2C3.
    EXPECT_EQ(PmlApplyScPattToAns(h_, 3, "a1b2c3", &s_, 1), 0);
    EXPECT_STREQ(s_, "A1B 2C3");
    // The refused answer also clears s_, which still held A1B 2C3.
    EXPECT_EQ(PmlApplyScFiltToAns(h_, 3, "1234", &s_), -2);
    EXPECT_STREQ(s_, "");
    ASSERT_EQ(PmlInsertField(h_, 2, "Boxes", 1, nullptr), 0);
    int16_t scale = 0;
    EXPECT_EQ(PmlGetFldScale(h_, 1, nullptr), -4);
    EXPECT_EQ(PmlGetFldScale(h_, 1, &scale), 0);
    EXPECT_EQ(scale, 2);
    EXPECT_EQ(PmlGetFldUID(h_, 1, &s_), 0);
    EXPECT_TRUE(TestMorvellUID(s_, 1));
    ASSERT_EQ(PmlSaveAs(h_, Path("flat.pm3").c_str(), "Flat", 0, 0, 1), 0);
    ASSERT_EQ(PmlStartAppendRcd(h_, "now", nullptr, nullptr, 0), 0);
    // Box 2 is chosen through its number as text and box 4 through the box argument; both must end
    // up in the same answer, read back below as 2;4.
    ASSERT_EQ(PmlSetFieldValueStr(h_, 1, 0, 0, "2"), 0);
    ASSERT_EQ(PmlSetFieldValueInt(h_, 1, 4, 1), 0);
    ASSERT_EQ(PmlSaveAppendRcd(h_), 0);
    ASSERT_EQ(PmlClose(h_, 0), 0);
    // Reopening makes the checks below read what was stored in the file, not what the append left
    // in memory.
    ASSERT_EQ(PmlOpen(h_, Path("flat.pm3").c_str(), 1, 0), 0);
    int32_t count = 0;
    EXPECT_EQ(PmlGetRecordCount(h_, &count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(PmlGotoRecord(h_, 1), 0);
    int16_t box = 0;
    // box is the cursor as well as the result: passing 2 back in asks for the next chosen box,
    // which is 4.
    EXPECT_EQ(PmlEnumMultiCbValues(h_, 1, &box), 0);
    EXPECT_EQ(box, 2);
    EXPECT_EQ(PmlEnumMultiCbValues(h_, 1, &box), 0);
    EXPECT_EQ(box, 4);
    box = 0; // starts over at the record's beginning
    EXPECT_EQ(PmlEnumMultiCbValues(h_, 1, &box), 0);
    EXPECT_EQ(box, 2);
    EXPECT_EQ(PmlGetFieldValueStr(h_, 1, 0, &s_, 0), 0);
    EXPECT_STREQ(s_, "2;4");
    EXPECT_EQ(PmlGetFieldValueStr(h_, 9, 0, &s_, 0), -4);
    EXPECT_STREQ(s_, "");
    PML_STR name = PmlGetFileName(h_);
    EXPECT_EQ(std::string(name), Path("flat.pm3"));
    PmlFreeStr(name);
}

} // namespace
