// The answer section read from bytes built from its layout, and the access
// layer's typed reads over it.
#include "ans_fixture.h"

#include <cstring>
#include <functional>
#include <string>

#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"

namespace {

// Each test here starts with the two questions of AddTwoQuestions on the project, builds a section
// as bytes, loads it with Load, and reads cells back through the Ans_ calls. Damage is made by
// changing bytes before the load, so the helpers below find a descriptor by its place in those
// bytes.
class AnsRead : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        AddTwoQuestions();
    }
    ANS_DB* Db() const { return Ans_ProjectDb(); }
    // Where descriptor i's column offset lies in the section (Q = 2).
    static size_t DescAt(int i) { return 2 + 20 + 2 + 6 + 16 * size_t(i); }
    // The int32 at byte 4 of the descriptor counts from the start of the file, not of the section.
    // To index the section's own bytes with it, take off kLead first, as the damage cases do.
    int32_t ColOffset(const Bytes& s, int i) const { return pbase::LoadI32(&s[DescAt(i) + 4]); }
    // A null pointer comes back as "(null)", so a test can tell a cell that gives no text from one
    // that gives an empty text. The result code goes out through rc and is not checked here.
    std::string Text(int q, int p, int n, int* rc) {
        const char* t = nullptr;
        *rc = Ans_GetAnsText(q, p, n, 0, &t);
        return t ? t : "(null)";
    }
};

// Two questions make six fields: four parts of question 0, which is the form header, and one field
// per question. The seventh descriptor, fields[6], only closes the table.
TEST_F(AnsRead, TheDocumentedSectionReadsCellByCell) {
    const Bytes s = two.Section();
    ASSERT_EQ(Load(s), 0);
    ANS_DB* db = Db();
    EXPECT_EQ(db->fieldCount, 6);
    EXPECT_EQ(db->slotCount, 2);
    EXPECT_EQ(Ans_GetFormCount(), 3);
    // The closing descriptor's offset is the end of the columns.
    EXPECT_EQ(size_t(db->fields[6].colOffset), kLead + s.size() - 4);
    // The four parts of the header take 4 + 13 + 5 + 14 = 36 bytes per form, each part in a column
    // of its own.
    const struct { int p, width, kind; } header[] = {{0, 4, 5}, {1, 13, 4}, {2, 5, 7}, {3, 14, 4}};
    for (const auto& h : header) {
        const ANS_FLD* f = Ans_GetFld(db, 0, h.p);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Ans_FldWidth(f), h.width);
        EXPECT_EQ(Ans_FldKind(f), h.kind);
    }

    const struct {
        int form, rc, coded;
        const char *text, *words;
    } forms[] = {
        {1, 0, 4, "4", "b; a"},
        {2, 0, -3, "-3", "a"},
        {3, -1, 0, "(null)", "(null)"},
    };
    for (const auto& f : forms) {
        // 99 is a value no form holds, so form 3's expected 0 shows that the call writes its
        // result even when it answers -1 for no answer.
        int coded = 99, rc = 0;
        EXPECT_EQ(Ans_GetCodedAns(1, 0, f.form, &coded), f.rc) << f.form;
        EXPECT_EQ(coded, f.coded) << f.form;
        EXPECT_EQ(Text(1, 0, f.form, &rc), f.text) << f.form;
        EXPECT_EQ(Text(2, 0, f.form, &rc), f.words) << f.form;
        EXPECT_EQ(rc, f.rc) << f.form;
    }
    // The index list as bits: pool strings 2 and 1, then 1.
    const uint8_t* bits = nullptr;
    // Pool string n sets bit n - 1, so the order of the list is lost here: strings 2 and 1 give
    // 0x02 | 0x01 = 0x03, while the text of the same cell keeps the order as "b; a".
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 1, &bits), 0);
    EXPECT_EQ(bits[0], 0x03);
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 2, &bits), 0);
    EXPECT_EQ(bits[0], 0x01);
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 3, &bits), -1);

    // The header: a deleted form left in the file reads as voided.
    uint32_t flags = 0;
    EXPECT_EQ(Ans_GetFormFlags(1, &flags), 0);
    EXPECT_EQ(flags, 0x11u);
    EXPECT_EQ(Ans_GetFormStatus(1), 1);
    EXPECT_EQ(Ans_GetFormStatus(2), 0);
    // Forms are numbered from 1, so form 0 is refused with 3.
    EXPECT_EQ(Ans_GetFormFlags(0, &flags), 3);
    int rc = 0;
    EXPECT_EQ(Text(0, 0, 2, &rc), "2");
    EXPECT_EQ(Text(0, 1, 1, &rc), "ann");
    EXPECT_EQ(Text(0, 3, 1, &rc), "c2d3-f4g5-h6j");
    // Question -1 gives the form number itself as text. It reads no cell: 7 is answered although
    // only three forms are loaded.
    EXPECT_EQ(Text(-1, 0, 7, &rc), "7");
    // A part the scale does not have.
    EXPECT_EQ(Text(1, 1, 1, &rc), "(null)");
    EXPECT_EQ(rc, 0xD005);
    // A part out of range also leaves its code as the top error, unlike the damaged cells further
    // down, which answer 3 and leave none. It is cleared so that it does not outlast the check.
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
}

// The same bytes are loaded twice and only the data revision differs. At 2910 the stored id is
// passed over and two reads of one form give two different ids; from 2911 on, the stored one is
// returned each time.
TEST_F(AnsRead, TheHeaderIdOfOldDataIsMadeAtEachRead) {
    const struct {
        int dataRev;
        bool stored;
    } cases[] = {{2910, false}, {2911, true}};
    for (const auto& c : cases) {
        ASSERT_EQ(Load(two.Section(), 5001, c.dataRev), 0);
        int rc = 0;
        const std::string a = Text(0, 3, 1, &rc), b = Text(0, 3, 1, &rc);
        EXPECT_EQ(a.size(), 13u);
        // Both comparisons are tested against the flag, so the old revision must fail them: an id
        // equal to the stored one, or two equal reads, would be an error there.
        EXPECT_EQ(a == "c2d3-f4g5-h6j", c.stored) << c.dataRev;
        EXPECT_EQ(a == b, c.stored) << c.dataRev;
    }
}

TEST_F(AnsRead, NoFormsShareOneOffsetAndTheChecksumFollowsTheTable) {
    std::vector<ColSpec> cols = HeaderCols({}, {}, {}, {});
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), {}));
    cols.push_back(LongTexts(int16_t(two.written), 0, {}));
    Bytes s = AnsSection(kLead, 0, {0, 4, 5}, cols);
    // The length prefix, the 20-byte header, the slot index with its own length, seven descriptors
    // and the checksum: 2 + 20 + 2 + 6 + 112 + 4 = 146 bytes, with nothing between table and
    // checksum.
    ASSERT_EQ(s.size(), 2 + 20 + 2 + 6 + 16 * 7 + 4u);
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(ColOffset(s, i), ColOffset(s, 0)) << i;
    EXPECT_EQ(size_t(ColOffset(s, 0)), kLead + s.size() - 4);
    ASSERT_EQ(Load(s), 0);
    EXPECT_EQ(Ans_GetFormCount(), 0);
    char* text = nullptr;
    // The project is marked as changed in structure so that there is an edit to check. With no
    // forms no answer can be affected: the result is 1 and no text is handed out, where a report
    // comes with 0.
    Proj_SetChanged(PROJ_CHG_STRUCT);
    EXPECT_EQ(Ans_CheckDbEdits(Db(), &text), 1);
    EXPECT_EQ(text, nullptr);
    // One flipped bit in the stored checksum is enough for the load to answer 3, even with no
    // column bytes to protect.
    s.back() ^= 1;
    EXPECT_EQ(Load(s), 3);
}

// Damage is found at two moments. What concerns the table as a whole (slot index length, checksum,
// column order) makes the load fail; a bad offset or index is met only when a cell that uses it is
// read, so those sections load with 0. Cases of the second sort are resealed, or the checksum
// would stop them first.
TEST_F(AnsRead, DamagedSectionsAndCellsReadAs3) {
    // Written answers as long text, for the cases about texts.
    auto withTexts = [&] {
        // Three forms with empty headers, a rating of 40 each, and the written column as long
        // text: one 4-byte file offset per form, with the null third text standing for no answer.
        std::vector<ColSpec> cols = HeaderCols({0, 0, 0}, {"", "", ""}, {{}, {}, {}}, {"", "", ""});
        Bytes r;
        for (int i = 0; i < 3; ++i)
            PutU16(r, 40);
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), r));
        cols.push_back(LongTexts(int16_t(two.written), 0, {"x", "y", nullptr}));
        return AnsSection(kLead, 3, {0, 4, 5}, cols);
    };
    // Two bytes follow the section in the file, so the end of the section and the end of the file
    // are different places. Neither is zero, which the case of the text without an end depends on.
    const Bytes tail = {'z', 'z'};
    const size_t fileSize = kLead + two.Section().size() + tail.size();
    auto setAt = [](Bytes& s, size_t at, int32_t v) { pbase::StoreI32(&s[at], v); };
    const struct Case {
        const char* what;
        std::function<Bytes()> make;
        int load; // Ans_ReadDb's result
        int q;    // then this question of form 1 reads 3 as text
        int raw;  // and this raw
    } cases[] = {
        {"slot index one byte short",
         [&] {
             Bytes s = two.Section();
             // Byte 22, after the prefix and the 20-byte header, starts the length of the slot
             // index. Its three 2-byte entries need 6.
             s[22] = 5;
             return s;
         },
         3, 0, 0},
        {"checksum",
         [&] {
             Bytes s = two.Section();
             s.back() ^= 0x10;
             return s;
         },
         3, 0, 0},
        {"columns out of order",
         [&] {
             Bytes s = two.Section();
             // Column 4 is made to start one byte after column 5. The new checksum is right, so
             // only the order of the offsets can make the load fail.
             setAt(s, DescAt(4) + 4, ColOffset(s, 5) + 1);
             Reseal(s);
             return s;
         },
         3, 0, 0},
        {"slot index entry past the table",
         [&] {
             Bytes s = two.Section();
             // Entries are two bytes from byte 24 on, so this is the third, for question 2. It
             // names field 9 of a table that has six; question 1 is untouched by it.
             pbase::StoreI16(&s[24 + 4], 9);
             Reseal(s);
             return s;
         },
         0, 2, 3},
        {"columns past the file",
         [&] {
             // Since all seven offsets move by the same amount, the column sizes taken as
             // differences do not change and the load passes. The first cell read then lies beyond
             // the end of the file.
             Bytes s = two.Section();
             // Every offset moves: the columns still sum as they are.
             for (int i = 0; i <= 6; ++i)
                 setAt(s, DescAt(i) + 4, ColOffset(s, i) + 100000);
             Reseal(s);
             return s;
         },
         0, 1, 3},
        {"long text past the file",
         [&] {
             Bytes s = withTexts();
             // Field 5 is the written question's column and its first four bytes are form 1's
             // cell. The offset put there is close to the int32 maximum, so adding a length to it
             // before comparing would overflow.
             setAt(s, size_t(ColOffset(s, 5) - kLead), 0x7FFFFFF0);
             Reseal(s);
             return s;
         },
         0, 2, 3},
        {"long text running to the end of the file",
         [&] {
             Bytes s = withTexts();
             // This offset is the first byte after the section, where the two 'z' lie. The start
             // is inside the file, but no zero byte comes before its end.
             setAt(s, size_t(ColOffset(s, 5) - kLead), int32_t(kLead + s.size()));
             Reseal(s);
             return s;
         },
         0, 2, 3},
        {"index list at the last byte",
         [&] {
             Bytes s = two.Section();
             // A list is made of 2-byte indexes, and at the file's last byte not even one of them
             // is whole.
             setAt(s, size_t(ColOffset(s, 5) - kLead), int32_t(fileSize - 1));
             Reseal(s);
             return s;
         },
         0, 2, 3},
        {"pool counting more strings than it holds",
         [&] {
             // Three 4-byte cells come first, so the pool's string count is at byte 12 of the
             // column. The raw read needs the list alone and succeeds with 0; the text needs the
             // pool's strings and answers 3.
             Bytes s = two.Section();
             // The list itself is whole; the pool it names is not.
             pbase::StoreU16(&s[size_t(ColOffset(s, 5) - kLead) + 12], 200);
             Reseal(s);
             return s;
         },
         0, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.make(), 5001, 5001, tail), c.load) << c.what;
        // Cleared after the load so that the check at the end of the loop sees only what the two
        // reads leave behind.
        ClearErrors();
        if (c.load) continue;
        int rc = 0;
        Text(c.q, 0, 1, &rc);
        EXPECT_EQ(rc, 3) << c.what;
        uint8_t v[kAnsValueSize];
        EXPECT_EQ(Ans_GetRawAns(c.q, 0, 1, v, nullptr, 0), c.raw) << c.what;
        EXPECT_EQ(TopError(), 0) << c.what;
    }
}

// The pool has two strings and the list names 1 and 3. The good index does not save the cell: both
// the text and the bits answer 3 for the list as a whole.
TEST_F(AnsRead, AnIndexPastThePoolIsDamagedAndSetsNoBit) {
    std::vector<ColSpec> cols = HeaderCols({0}, {""}, {{}}, {""});
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), {40, 0}));
    cols.push_back(PoolLists(int16_t(two.written), 0, {"a", "b"}, {{1, 3}}));
    ASSERT_EQ(Load(AnsSection(kLead, 1, {0, 4, 5}, cols)), 0);
    int rc = 0;
    Text(2, 0, 1, &rc);
    EXPECT_EQ(rc, 3);
    const uint8_t* bits = nullptr;
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 1, &bits), 3);
}

TEST_F(AnsTest, FixedCellsOfEachKindAndTheirEmptyValues) {
    const int numbers = AddScale(SC_NUMBERS);
    // Twelve boxes need two bytes per cell, and kBoxMulti lets one form tick several of them.
    const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 12;
        s.boxes->flags |= kBoxMulti;
    });
    const int dates = AddScale(SC_DATETIME);
    const int rank = AddScale(SC_RANK, [](SCALE_RCD& s) { Scale_SetRankCount(&s, 3); });
    for (int sc : {numbers, boxes, dates, rank})
        AddQst(sc);
    DATETIME_ANS when{};
    Scale_SetDate(&when, 1, 2, 2003);
    Bytes num, bits, dt, rk;
    PutU32(num, 0x40400000); // 3.0
    PutU32(num, 0x013E8EE5); // the no-value marker
    PutU16(bits, 0x0805);    // boxes 1, 3 and 12
    PutU16(bits, 0);
    dt.insert(dt.end(), when.b, when.b + 5);
    // The first form's date takes 5 bytes; growing to 10 gives the second form five zero bytes,
    // which read as no date.
    dt.resize(10, 0);
    rk = {2, 0};
    std::vector<ColSpec> cols = HeaderCols({0, 0}, {"", ""}, {{}, {}}, {"", ""});
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(numbers), num));
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_CHECKBOX), int16_t(boxes), bits));
    cols.push_back(Cells(FldFlags(5, 0, 0, SC_DATETIME), int16_t(dates), dt));
    cols.push_back(Cells(FldFlags(1, 0, 0, SC_RANK), int16_t(rank), rk));
    // The slot index gives the first field of each question: question 0 starts at 0 and has four
    // parts, so questions 1 to 4 are at fields 4 to 7.
    ASSERT_EQ(Load(AnsSection(kLead, 2, {0, 4, 5, 6, 7}, cols)), 0);

    float f = 0;
    EXPECT_EQ(Ans_GetNumberAns(1, 0, 1, &f), 0);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(Ans_GetNumberAns(1, 0, 2, &f), -1);
    const uint8_t* b = nullptr;
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 1, &b), 0);
    EXPECT_EQ(pbase::LoadU16(b), 0x0805);
    EXPECT_EQ(Ans_GetMultiAnsBits(2, 0, 2, &b), -1);
    int coded = 0;
    EXPECT_EQ(Ans_GetCodedAns(2, 0, 1, &coded), 3); // several boxes have no single code
    DATETIME_ANS v{};
    EXPECT_EQ(Ans_GetDateTimeAns(3, 0, 1, &v), 0);
    EXPECT_EQ(std::memcmp(v.b, when.b, 5), 0);
    EXPECT_EQ(Ans_GetDateTimeAns(3, 0, 2, &v), -1);
    EXPECT_EQ(Ans_GetCodedAns(4, 0, 1, &coded), 0);
    EXPECT_EQ(coded, 2);
    EXPECT_EQ(Ans_GetCodedAns(4, 0, 2, &coded), -1);
    // Readers of another kind answer 3 without reading.
    EXPECT_EQ(Ans_GetNumberAns(3, 0, 1, &f), 3);
    EXPECT_EQ(Ans_GetDateTimeAns(1, 0, 1, &v), 3);
    EXPECT_EQ(Ans_GetDateTimeAns(0, 1, 1, &v), 3);
}

// Unsaved edits: the database keeps the layout of the last save, and the
// questions read through their saved slots.
TEST_F(AnsRead, UnsavedEditsReadThroughTheSavedSlots) {
    ASSERT_EQ(Load(two.Section()), 0);
    QST_STORE* store = Qst_ProjectStore();
    // A question put in front moves the rating to number 2; its answers stay.
    const int numbers = AddScale(SC_NUMBERS);
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(numbers);
    ASSERT_EQ(Qst_Add(store, &r, 1), 1);
    int coded = 0;
    EXPECT_EQ(Ans_GetCodedAns(2, 0, 1, &coded), 0);
    EXPECT_EQ(coded, 4);
    // The new question has no stored answers: none, with its scale's empty value.
    uint8_t v[kAnsValueSize];
    // The buffer is filled first so that the empty value found in it must have been written by the
    // call that answers -1.
    std::memset(v, 0x55, sizeof v);
    EXPECT_EQ(Ans_GetRawAns(1, 0, 1, v, nullptr, 0), -1);
    EXPECT_EQ(pbase::LoadU32(v), 0x013E8EE5u);

    // The rating question moves to a number scale: its answers convert.
    Qst_Get(store, 2)->scale = int16_t(numbers);
    // The scale number was written straight into the record, which tells nobody. This call makes
    // the change known, and the misfit flag is expected after it.
    Proj_NotifyItemChanged(KIND_QST, 2);
    EXPECT_TRUE(Qst_Get(store, 2)->flags & QST_F_ANS_MISFIT);
    EXPECT_TRUE(Proj_IsChanged(PROJ_CHG_STRUCT));
    const struct {
        int form, rc;
        float value;
    } forms[] = {{1, 0, 4.0f}, {2, 0, -3.0f}, {3, -1, 0}};
    for (const auto& f : forms) {
        float x = 0;
        EXPECT_EQ(Ans_GetNumberAns(2, 0, f.form, &x), f.rc) << f.form;
        if (!f.rc) {
            EXPECT_EQ(x, f.value) << f.form;
        }
    }
    // The written question reads as text now.
    int rc = 0;
    // It was question 2 when the section was built and is 3 since the insertion; its answers are
    // still found through the saved slot.
    EXPECT_EQ(Text(3, 0, 1, &rc), "b; a");
}

TEST_F(AnsRead, TheEditReportNamesTheAnswersThatNoLongerFit) {
    ASSERT_EQ(Load(two.Section()), 0);
    // Boxes whose labels no rating matches.
    const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 3; });
    QST_RCD* q = Qst_Get(Qst_ProjectStore(), 1);
    q->scale = int16_t(boxes);
    Proj_NotifyItemChanged(KIND_QST, 1);
    char* text = nullptr;
    ASSERT_EQ(Ans_CheckDbEdits(Db(), &text), 0);
    ASSERT_NE(text, nullptr);
    // The report is copied because it belongs to the caller and is released on the next line,
    // before the checks use it.
    const std::string t = text;
    mu.ShoFree(&text);
    // Form 1 is voided and not counted; form 3 has no answer.
    EXPECT_EQ(t.rfind("File has 2 questions and 3 database forms. Of those, the following "
                      "question's data are affected by the recent questionnaire edits:\r\n",
                      0),
              0u)
        << t;
    char expected[64];
    std::snprintf(expected, sizeof expected, "\r\n1 answers to Q1: ");
    EXPECT_NE(t.find(expected), std::string::npos) << t;
    std::snprintf(expected, sizeof expected, "\r\n     Due to scale %d: ", two.rating);
    EXPECT_NE(t.find(expected), std::string::npos) << t;
    std::snprintf(expected, sizeof expected, "\r\n     changed to %d: ", boxes);
    EXPECT_NE(t.find(expected), std::string::npos) << t;
}

} // namespace

TEST_F(AnsTest, TheScreensQuestionReadsItsOldBoxesAsItsScreens) {
    // The screens question kept box bits on a 4-box scale: bit 0 "Done",
    // bits 1 to 3 the screens. Moved to its written scale while the project
    // is unsaved, its answers read as the screens' numbers, the last screen
    // included.
    const int boxes = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 4;
        s.boxes->flags |= kBoxMulti;
    });
    const int q = AddQst(boxes);
    const SCALE_LIST* sl = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    // The cell width is taken from the scale's record rather than assumed, and each cell is padded
    // to it, so the column and the scale agree.
    const int width = Scale_GetRecord(sl, boxes)->ansSize;
    Bytes bits;
    // 0x0B has bits 0, 1 and 3: screens 1 and 3 and "Done", which is read last although its bit is
    // the lowest. 0x08 is bit 3, screen 3 alone. 0x00 is no answer.
    for (uint8_t b : {0x0B, 0x08, 0x00}) {
        bits.push_back(b);
        bits.resize(bits.size() + size_t(width - 1), 0);
    }
    std::vector<ColSpec> cols =
        HeaderCols({0x10, 0x10, 0x10}, {"", "", ""}, {{}, {}, {}}, {"", "", ""});
    cols.push_back(Cells(FldFlags(width, 0, 0, SC_CHECKBOX), int16_t(boxes), bits));
    ASSERT_EQ(Load(AnsSection(kLead, 3, {0, 4}, cols)), 0);
    QST_STORE* store = Qst_ProjectStore();
    store->screensQst = int16_t(q);
    Qst_Get(store, q)->scale =
        int16_t(AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x100; }));
    Proj_NotifyItemChanged(KIND_QST, q);
    ASSERT_TRUE(Qst_Get(store, q)->flags & QST_F_ANS_MISFIT);
    const struct {
        int rc;
        const char* text;
    } want[] = {{0, "1;3;Done"}, {0, "3"}, {-1, ""}};
    for (int n = 1; n <= 3; ++n) {
        const char* t = nullptr;
        EXPECT_EQ(Ans_GetAnsText(q, 0, n, 0, &t), want[n - 1].rc) << n;
        EXPECT_EQ(std::string(t ? t : ""), want[n - 1].text) << n;
    }
}

TEST_F(AnsTest, AnOpenMarksEveryQuestionWithAnAnswerWhateverItsKind) {
    // Numbers, dates and long written answers stored only in the last form,
    // and a number question without answers: after the project is saved and
    // opened again, the answered flag is set on exactly the answered ones.
    const int number = AddScale(SC_NUMBERS);
    const int date = AddScale(SC_DATETIME);
    const int written = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x180; });
    for (int sc : {number, date, written, number})
        AddQst(sc);
    Bytes numbers, dates, empty;
    for (int n = 1; n <= 3; ++n) {
        // Forms 1 and 2 get the no-value marker and only form 3 a number, so a search that gave up
        // before the last form would leave the question unmarked.
        uint32_t v = kScNoValueBits;
        if (n == 3) {
            const float x = 42.5f;
            std::memcpy(&v, &x, 4);
        }
        PutU32(numbers, v);
        PutU32(empty, kScNoValueBits);
        DATETIME_ANS d{};
        if (n == 3) Scale_PutAns(&d, 146000, 0, true);
        dates.insert(dates.end(), d.b, d.b + 5);
    }
    std::vector<ColSpec> cols =
        HeaderCols({0x10, 0x10, 0x10}, {"", "", ""}, {{}, {}, {}}, {"", "", ""});
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(number), numbers));
    cols.push_back(Cells(FldFlags(5, 0, 0, SC_DATETIME), int16_t(date), dates));
    cols.push_back(LongTexts(int16_t(written), 0, {nullptr, nullptr, "late"}));
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(number), empty));
    ASSERT_EQ(Load(AnsSection(kLead, 3, {0, 4, 5, 6, 7}, cols)), 0);
    const std::string path = Path("answered.zq5");
    {
        pui::testing::Script s;
        // The script used for the save ends with this block, before the one for the open is made.
        ASSERT_EQ(Save(path), 1);
    }
    pui::testing::Script s;
    ASSERT_EQ(Open(path), 1);
    QST_STORE* store = Qst_ProjectStore();
    for (int q = 1; q <= 4; ++q)
        EXPECT_EQ((Qst_Get(store, q)->flags & QST_F_ANSWERED) != 0, q != 4) << q;
}
