// The record conversion: field texts by source kind, their normalising, the
// error count, the record of a target form, and the corrections store.
#include <cstring>
#include <string>
#include <vector>

#include "import_fixture.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_fix.h"
#include "pmlformat/pml_uid.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/rpt_util.h"

namespace {

class ImpConvTest : public ImportRunTest {
protected:
    IMPORT_RUN* Comma(const std::string& bytes) {
        int rc = 0;
        IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, "conv.csv", bytes, &rc);
        EXPECT_EQ(rc, 0);
        return r;
    }
    // A run whose counts are set by hand, with a corrections store.
    IMP_CORRECTIONS* Store(IMPORT_RUN** runOut, int fields, int records) {
        int rc = 0;
        IMPORT_RUN* r = Comma("a,b\r\n1,2\r\n");
        EXPECT_EQ(rc, 0);
        r->fieldCount = int16_t(fields);
        r->recordCount = records;
        EXPECT_EQ(ImpCorr_New(r), 1);
        *runOut = r;
        IMP_CORRECTIONS* s = r->corrections;
        return s;
    }
};

TEST_F(ImpConvTest, CleanTextTable) {
    struct Case {
        const char* in;
        int keepCr;
        const char* out;
    } cases[] = {
        {"  \t abc \t ", 0, "abc"},
        {"abc\r\n", 0, "abc\\"}, // a line end is kept as its mark before the trim
        {"a\r\nb\nc\rd", 0, "a\\b\\c\\d"},
        {"a\r\nb\nc", 1, "a\rb\rc"},
        {"a\x01" "b\x1F" "c", 0, "abc"},
        {"say \"\"hi\"\"", 0, "say \"hi\""},
        {"\"\"x", 0, "\"\"x"}, // the first quote of the text starts no pair
        {"\"\"x", 1, "\"x"},
        {"\"\"\"", 1, "\"\""},
        {"caf\xE9 \xB9", 0, "caf\xE9 \xB9"},
        {"   ", 0, ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        Imp_CleanText(buf, c.keepCr);
        EXPECT_STREQ(buf, c.out) << "input [" << c.in << "] keepCr " << c.keepCr;
    }
}

TEST_F(ImpConvTest, FieldTextOfACommaFile) {
    const std::string longText(12, 'x');
    IMPORT_RUN* r = Comma("a,b,c\r\n x ,,3\r\n" + longText + ",y,z\r\n");
    ASSERT_NE(r, nullptr);
    char text[10001];
    int cut = 0;
    // The record holding " x " (the header may be record 1 or not).
    int32_t rec = 0;
    for (int32_t n = 1; n <= r->recordCount && !rec; ++n)
        if (Imp_GetFieldText(r, n, 3, 0, 10000, &cut, text) == 0 && std::strcmp(text, "3") == 0)
            rec = n;
    ASSERT_GT(rec, 0);
    EXPECT_EQ(Imp_GetFieldText(r, rec, 1, 0, 10000, &cut, text), 0);
    EXPECT_STREQ(text, "x");
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(Imp_GetFieldText(r, rec, 2, 0, 10000, &cut, text), -1);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(Imp_GetFieldText(r, rec + 1, 1, 0, 10, &cut, text), 0);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(std::string(text), std::string(10, 'x'));
    EXPECT_EQ(Imp_GetFieldText(r, rec + 1, 2, 0, 10, &cut, text), 0);
    EXPECT_STREQ(text, "y");
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(TakeError(), 0);
    // A kind whose source is not open is refused, not read.
    r->flags = (r->flags & ~IMP_RUN_KIND_MASK) | IMP_KIND_SQL;
    EXPECT_EQ(Imp_GetFieldText(r, rec, 1, 0, 10, &cut, text), 0xD011);
    EXPECT_EQ(TakeError(), 0xD011);
}

TEST_F(ImpConvTest, FieldsReadColumnByColumnAsRecordByRecord) {
    // Quoted fields with delimiters and doubled quotes, empty fields, and
    // fields read out of order and again: every order gives the same texts.
    std::string file = "h1,h2,h3,h4,h5\r\n";
    for (int n = 0; n < 40; ++n)
        file += std::to_string(n) + ",\"a,\"\"" + std::to_string(n) + "\"\"\", ," +
                std::string(size_t(n % 7), 'w') + ",\"" + std::to_string(n * 3) + "\"\r\n";
    IMPORT_RUN* r = Comma(file);
    ASSERT_NE(r, nullptr);
    ASSERT_GE(r->recordCount, 40);
    char text[10001];
    int cut = 0;
    auto read = [&](int32_t n, int f) {
        const int rc = Imp_GetFieldText(r, n, f, 0, 10000, &cut, text);
        return std::to_string(rc) + ":" + text;
    };
    std::vector<std::string> byRecord, byColumn(size_t(r->recordCount) * 6);
    for (int32_t n = 1; n <= r->recordCount; ++n)
        for (int f = 1; f <= 6; ++f)
            byRecord.push_back(read(n, f));
    for (int f = 6; f >= 1; f -= 5) // the last column first, then the first
        for (int32_t n = 1; n <= r->recordCount; ++n)
            byColumn[size_t(n - 1) * 6 + size_t(f - 1)] = read(n, f);
    for (int f = 2; f <= 5; ++f)
        for (int32_t n = 1; n <= r->recordCount; ++n)
            byColumn[size_t(n - 1) * 6 + size_t(f - 1)] = read(n, f);
    EXPECT_EQ(byColumn, byRecord);
    const int32_t last = r->recordCount;
    EXPECT_EQ(read(last, 2), "0:a,\"39\"");
    EXPECT_EQ(read(last, 3), "-1:");
    EXPECT_EQ(read(last, 5), "0:117");
    EXPECT_EQ(read(last, 6), "-1:"); // past the record's fields
    EXPECT_EQ(read(last, 1), "0:39");
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(ImpConvTest, ErrorsAreCountedAndRecordsOfFormsFound) {
    IMPORT_RUN* r = Comma("a\r\n1\r\n2\r\n");
    ASSERT_NE(r, nullptr);
    Imp_NoteError(r, 4, -7);
    Imp_NoteError(r, 9, -32);
    Imp_NoteError(r, 2, 5); // a code outside -1..-32 counts without a bit
    EXPECT_EQ(r->convErrors, 3);
    EXPECT_EQ(r->convFirstError, 4);
    EXPECT_EQ(r->convErrorSet, (1u << 6) | (1u << 31));
    EXPECT_EQ(r->convErrorSeen, 1);

    EXPECT_EQ(Imp_RecordOfForm(nullptr, 1, 1, 0), -1);
    r->formsBefore = 2;
    r->formsAdded = 1;
    EXPECT_EQ(Imp_RecordOfForm(r, 1, 1, 0), 0); // nothing matched yet
    MORVELL_UTIL* u = rptutil::U();
    void* m = nullptr;
    u->ShoAlloc(&m, 12);
    auto* matched = static_cast<int32_t*>(m);
    matched[0] = 0;
    matched[1] = 3;
    matched[2] = 1;
    r->matched = matched;
    void* k = nullptr;
    u->ShoAlloc(&k, 1);
    static_cast<uint8_t*>(k)[0] = 1u << 2; // record 3 keeps the project's ID
    r->keepIdMarks = static_cast<uint8_t*>(k);
    EXPECT_EQ(Imp_RecordOfForm(r, 2, 4, 0), 3);
    EXPECT_EQ(Imp_RecordOfForm(r, 2, 0, 3), 0);
    EXPECT_EQ(Imp_RecordOfForm(r, 3, 0, 3), 1);
    EXPECT_EQ(Imp_RecordOfForm(r, 4, 1, 0), 0);
    EXPECT_EQ(TakeError(), 0xD005);
}

TEST_F(ImpConvTest, CorrectionsOverwriteInPlaceOrAppend) {
    IMPORT_RUN* r = nullptr;
    IMP_CORRECTIONS* s = Store(&r, 3, 5);
    ASSERT_NE(s, nullptr);
    const char* t = nullptr;
    // A field without a slot reads as in the file.
    EXPECT_EQ(ImpCorr_SlotOfField(s, 2), -1);
    EXPECT_EQ(ImpCorr_Entry(s, 2, 1), nullptr);
    EXPECT_EQ(ImpCorr_GetText(s, 2, 1, &t), 0);
    EXPECT_EQ(TakeError(), 0);

    ASSERT_EQ(ImpCorr_AddField(s, 2), 0);
    EXPECT_EQ(ImpCorr_SlotOfField(s, 2), 0);
    for (int32_t rec = 1; rec <= 5; ++rec)
        EXPECT_EQ(*ImpCorr_Entry(s, 2, rec), IMP_CORR_NONE);
    ASSERT_EQ(ImpCorr_SetText(s, 2, 4, "abc"), 0);
    const int32_t first = *ImpCorr_Entry(s, 2, 4);
    ASSERT_EQ(ImpCorr_SetText(s, 2, 4, "de"), 0);
    EXPECT_EQ(*ImpCorr_Entry(s, 2, 4), first);
    EXPECT_EQ(ImpCorr_GetText(s, 2, 4, &t), 1);
    EXPECT_STREQ(t, "de");
    ASSERT_EQ(ImpCorr_SetText(s, 2, 4, "fghi"), 0);
    EXPECT_NE(*ImpCorr_Entry(s, 2, 4), first);
    EXPECT_EQ(ImpCorr_GetText(s, 2, 4, &t), 1);
    EXPECT_STREQ(t, "fghi");
    // Another record's text and the reviewed and emptied states.
    ASSERT_EQ(ImpCorr_SetText(s, 2, 1, "zz"), 0);
    EXPECT_EQ(ImpCorr_GetText(s, 2, 4, &t), 1);
    EXPECT_STREQ(t, "fghi");
    ASSERT_EQ(ImpCorr_SetAccepted(s, 2, 3), 0);
    EXPECT_EQ(ImpCorr_GetText(s, 2, 3, &t), 0);
    ASSERT_EQ(ImpCorr_SetText(s, 2, 1, ""), 0);
    t = "x";
    EXPECT_EQ(ImpCorr_GetText(s, 2, 1, &t), 1);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(TakeError(), 0);

    // Out of range fields and records, and a text for a field without a slot.
    EXPECT_EQ(ImpCorr_SlotOfField(s, 4), -1);
    EXPECT_EQ(TakeError(), 0xD005);
    EXPECT_EQ(ImpCorr_Entry(s, 2, 6), nullptr);
    EXPECT_EQ(TakeError(), 0xD005);
    EXPECT_EQ(ImpCorr_SetText(s, 1, 1, "q"), 0xD011);
    EXPECT_EQ(TakeError(), 0xD011);
    EXPECT_EQ(ImpCorr_SetText(nullptr, 1, 1, "q"), 0xD003);
    EXPECT_EQ(TakeError(), 0xD003);
}

TEST_F(ImpConvTest, CorrectionSlotsGrowAndPoolsMove) {
    IMPORT_RUN* r = nullptr;
    IMP_CORRECTIONS* s = Store(&r, 30, 200);
    ASSERT_NE(s, nullptr);
    for (int f = 1; f <= 30; ++f)
        ASSERT_EQ(ImpCorr_AddField(s, f), 0);
    EXPECT_EQ(s->slotsUsed, 30);
    EXPECT_GE(s->slotCapacity, 30);
    const std::string big(700, 'b');
    for (int32_t rec = 1; rec <= 200; ++rec)
        ASSERT_EQ(ImpCorr_SetText(s, 17, rec, (big + std::to_string(rec)).c_str()), 0);
    const char* t = nullptr;
    for (int32_t rec : {1, 99, 200}) {
        ASSERT_EQ(ImpCorr_GetText(s, 17, rec, &t), 1);
        EXPECT_EQ(t, big + std::to_string(rec));
    }
    EXPECT_EQ(ImpCorr_GetText(s, 16, 5, &t), 0);
    EXPECT_EQ(TakeError(), 0);
    // Counts that are not positive make no store.
    r->recordCount = 0;
    EXPECT_EQ(ImpCorr_New(r), 0);
}

} // namespace

namespace {

TEST_F(ImpConvTest, MultiAnswerTextsAndBoxMarks) {
    struct Case {
        const char* in;
        int other;
        int codes;
        const char* out;
    } cases[] = {
        {"1, 3;5", 0, 1, "1  3 5"},
        {"(2)[4]{6}\t-1 +3", 0, 1, "2  4  6  -1 +3"},
        {"1, 3;5", 1, 1, "1  3 5 254"},
        {"", 1, 1, "254"},
        {"Red;Blue", 0, 0, "Red;Blue"},
        {"Red;Blue", 1, 0, "Red;Blue; Other"},
        {"2.5", 0, 0, "2.5"},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Imp_MultiAnswerText(c.in, c.other, &out), c.codes) << c.in;
        EXPECT_EQ(out, c.out) << c.in << " other " << c.other;
    }
    for (const char* on : {"Y", "yes", "T", "true", "1", "10", "on", "ON", "oN"})
        EXPECT_TRUE(Imp_BoxMarked(on)) << on;
    for (const char* off : {"", "0", "N", "no", "off", "one", "2", " Y"})
        EXPECT_FALSE(Imp_BoxMarked(off)) << off;
}

TEST_F(ImpConvTest, SourceTextTakesCorrectionsFirst) {
    IMPORT_RUN* r = Comma("a,b\r\nfile1,file2\r\nfile3,file4\r\n");
    ASSERT_NE(r, nullptr);
    std::string t;
    int cut = 0;
    int32_t rec = 0;
    for (int32_t n = 1; n <= r->recordCount && !rec; ++n)
        if (Imp_SourceText(r, n, 1, 0, &t, &cut) == 0 && t == "file1") rec = n;
    ASSERT_GT(rec, 0);
    ASSERT_EQ(ImpCorr_New(r), 1);
    IMP_CORRECTIONS* s = r->corrections;
    ASSERT_EQ(ImpCorr_AddField(s, 1), 0);
    ASSERT_EQ(ImpCorr_SetText(s, 1, rec, "fixed"), 0);
    ASSERT_EQ(ImpCorr_SetText(s, 1, rec + 1, ""), 0);
    const std::string huge(10001, 'h');
    ASSERT_EQ(ImpCorr_AddField(s, 2), 0);
    ASSERT_EQ(ImpCorr_SetText(s, 2, rec, huge.c_str()), 0);
    ASSERT_EQ(ImpCorr_SetAccepted(s, 2, rec + 1), 0);

    EXPECT_EQ(Imp_SourceText(r, rec, 1, 0, &t, &cut), 0);
    EXPECT_EQ(t, "fixed");
    EXPECT_EQ(Imp_SourceText(r, rec + 1, 1, 0, &t, &cut), -1); // corrected to empty
    EXPECT_EQ(t, "");
    EXPECT_EQ(Imp_SourceText(r, rec, 2, 0, &t, &cut), 0);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(t.size(), 10000u);
    EXPECT_EQ(Imp_SourceText(r, rec + 1, 2, 0, &t, &cut), 0); // reviewed: the file's text
    EXPECT_EQ(t, "file4");
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(TakeError(), 0);
}

} // namespace

namespace {

// Questions 1 rating, 2 written, 3 multi-answer checkbox (3 boxes and
// Other) of the fixture, fed from a comma file with the form number and
// header parts.
class ImpConvertTest : public ImpConvTest {
protected:
    IMPORT_RUN* Mapped() {
        IMPORT_RUN* r = Comma("q1,q2,q3,q3o,form,creator,doc,uid\r\n"
                              "999,999,\"1, 3\",,2,Ann,1,\r\n"
                              "3,,,extra,9,Fourteen chars,1025,ABC\r\n"
                              "999,,999,,,,,\r\n");
        if (!r) return nullptr;
        IMPORT_MAP* m = &r->working;
        EXPECT_TRUE(ImpMap_SizeFields(m, 8));
        const struct {
            int q, part;
        } to[8] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {-1, 0}, {0, 1}, {0, 0}, {0, 3}};
        for (int i = 0; i < 8; ++i) {
            m->fields[i].question = int16_t(to[i].q);
            m->fields[i].flags = uint16_t(to[i].part | IMP_FLD_ASSIGNED);
        }
        r->formsBefore = 5;
        int cut = 0;
        char t[64];
        for (int32_t n = 1; n <= r->recordCount && !first; ++n)
            if (Imp_GetFieldText(r, n, 6, 0, 60, &cut, t) == 0 && std::strcmp(t, "Ann") == 0)
                first = n;
        EXPECT_GT(first, 0);
        return r;
    }
    // The value the scale gives a code list.
    std::vector<uint8_t> Codes(int q, const char* codes) {
        std::vector<uint8_t> v(32, 0);
        char work[10001];
        SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), q);
        EXPECT_EQ(Scale_ParseAnsText(sc, codes, v.data(), 0, 1, nullptr, nullptr, nullptr, work),
                  0);
        return v;
    }
    int32_t first = 0;
};

TEST_F(ImpConvertTest, FieldsConvertByTheirQuestions) {
    IMPORT_RUN* r = Mapped();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(first, 0);
    SCALE_RCD* boxes = Qst_GetScale(Qst_ProjectStore(), 3);
    struct Case {
        int rec, q, part, rc;
        const char* codes; // expected checkbox value, as a code list
    } cases[] = {
        {0, 1, 0, -1, nullptr},    // "999" in a rating field is empty
        {0, 2, 0, 0, nullptr},     // in a written field it is the text
        {0, 3, 0, 0, "1 3"},       // "1, 3" is the code list 1 3
        {1, 3, 0, 0, "254"},       // only an Other text: the Other box
        {2, 3, 0, -1, nullptr},    // "999" in a checkbox field is empty
        {1, 2, 0, -1, nullptr},    // an empty field
        {1, 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_ConvertField(r, first + c.rec, c.q, c.part, 0, v, 1), c.rc)
            << "record " << c.rec << " question " << c.q;
        if (c.codes) {
            const std::vector<uint8_t> want = Codes(c.q, c.codes);
            EXPECT_TRUE(Scale_AnsEqual(boxes, v, want.data(), 0)) << c.codes;
        }
        if (c.q == 2 && c.rc == 0) {
            const char* t = nullptr;
            std::memcpy(&t, v, sizeof t);
            EXPECT_STREQ(t, "999");
        }
    }
    EXPECT_EQ(r->convErrors, 0);
    EXPECT_EQ(Imp_ConvertField(r, first, 3, 0, 1, nullptr, 0), 0);
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(ImpConvertTest, FormNumberAndHeaderParts) {
    IMPORT_RUN* r = Mapped();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(first, 0);
    uint8_t v[32] = {};
    int32_t n = 0;
    EXPECT_EQ(Imp_ConvertField(r, first, -1, 0, 0, v, 1), 0);
    std::memcpy(&n, v, 4);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Imp_ConvertField(r, first, 0, 1, 0, v, 1), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(v), "Ann");
    EXPECT_EQ(Imp_ConvertField(r, first, 0, 0, 0, v, 1), 0);
    uint32_t word = 0;
    std::memcpy(&word, v, 4);
    EXPECT_EQ(word, 1u << 4);
    EXPECT_EQ(Imp_ConvertField(r, first, 0, 3, 0, v, 1), -1);
    // A form past the existing ones, a creator of 14 characters, document
    // 1025 (read as 1, the project's questionnaire) and a malformed ID.
    EXPECT_EQ(Imp_ConvertField(r, first + 1, -1, 0, 0, v, 1), -8);
    EXPECT_EQ(Imp_ConvertField(r, first + 1, 0, 1, 0, v, 1), -8);
    EXPECT_EQ(Imp_ConvertField(r, first + 1, 0, 0, 0, v, 1), 0);
    EXPECT_EQ(Imp_ConvertField(r, first + 1, 0, 3, 0, v, 1), -8);
    EXPECT_EQ(r->convErrors, 3);
    EXPECT_EQ(r->convFirstError, first + 1);
    EXPECT_EQ(r->convErrorSet, 1u << 7);
    EXPECT_EQ(Imp_ConvertField(r, first + 2, -1, 0, 0, v, 1), -1);
    // An unmapped part and a missing buffer are the caller's faults.
    EXPECT_EQ(Imp_ConvertField(r, first, 0, 2, 0, v, 1), 0xD005);
    EXPECT_EQ(TakeError(), 0xD005);
    EXPECT_EQ(Imp_ConvertField(r, first, 1, 0, 0, nullptr, 1), 0xD001);
    EXPECT_EQ(TakeError(), 0xD001);
}

} // namespace

namespace {

TEST_F(ImpConvertTest, ExistingFormsFollowTheReplaceRules) {
    IMPORT_RUN* r = Mapped();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(first, 0);
    uint8_t v[32] = {};
    // Question 2 is empty in the second record, filled in the first.
    struct Case {
        int rule, rMark;
        int32_t rec, form;
        int rc;
    } cases[] = {
        {3, 0, 1, 2, -2}, // empty: kept under rule 3
        {2, 0, 1, 2, -1}, // emptied under rule 2
        {3, 0, 0, 2, 0},  // a value replaces under rule 3
        {1, 0, 0, 2, -2}, // never under rule 1
        {0, 0, 0, 2, -2},
        {2, 1, 0, 2, -2}, // nor from a field marked never to replace
        {1, 0, 0, 6, 0},  // a new form takes the value
        {1, 0, 1, 6, -1},
    };
    for (const Case& c : cases) {
        r->working.keyOpts = (r->working.keyOpts & ~(3u << 7)) | uint32_t(c.rule) << 7;
        IMPORT_FIELD* f = ImpMap_FindField(&r->working, 2, 0, 0, nullptr);
        ASSERT_NE(f, nullptr);
        f->flags = uint16_t(c.rMark ? f->flags | IMP_FLD_R_MARK : f->flags & ~IMP_FLD_R_MARK);
        EXPECT_EQ(Imp_GetAnswer(r, 2, 0, first + c.rec, c.form, 1, v, 0), c.rc)
            << "rule " << c.rule << " R " << c.rMark << " record " << c.rec << " form " << c.form;
    }
    // An unmapped question of an existing form is kept; of a new one empty.
    EXPECT_EQ(Imp_GetAnswer(r, 4, 0, first, 2, 1, v, 0), -2);
    EXPECT_EQ(Imp_GetAnswer(r, 4, 0, first, 6, 1, v, 0), -1);
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(ImpConvertTest, NewFormsTakeHeaderDefaults) {
    IMPORT_RUN* r = Mapped();
    ASSERT_NE(r, nullptr);
    ASSERT_GT(first, 0);
    std::strcpy(r->defCreator, "Importer");
    r->working.intoQstnr = 1;
    uint8_t v[32] = {};
    // The third record leaves every header field empty.
    const int32_t rec = first + 2;
    EXPECT_EQ(Imp_GetAnswer(r, 0, 1, rec, 6, 1, v, 0), 0);
    EXPECT_STREQ(reinterpret_cast<char*>(v), "Importer");
    EXPECT_EQ(Imp_GetAnswer(r, 0, 1, rec, 2, 1, v, 0), -2); // an existing form keeps it
    EXPECT_EQ(Imp_GetAnswer(r, 0, 0, rec, 2, 1, v, 0), 0);
    uint32_t word = 0;
    std::memcpy(&word, v, 4);
    EXPECT_EQ(word, 1u << 4);
    EXPECT_EQ(Imp_GetAnswer(r, 0, 3, rec, 2, 1, v, 0), -2);
    EXPECT_EQ(Imp_GetAnswer(r, -1, 0, rec, 6, 1, v, 0), 0); // the form number is the record's
    int32_t n = 0;
    std::memcpy(&n, v, 4);
    EXPECT_EQ(n, rec);
    // A new form gets a new ID when none is mapped, and so does a marked record.
    IMPORT_FIELD* uid = ImpMap_FindField(&r->working, 0, 3, 0, nullptr);
    ASSERT_NE(uid, nullptr);
    uid->flags = 0;
    EXPECT_EQ(Imp_GetAnswer(r, 0, 3, rec, 6, 1, v, 0), 0);
    EXPECT_EQ(TestMorvellUID(reinterpret_cast<char*>(v), 1), 1);
    EXPECT_EQ(Imp_GetAnswer(r, 0, 3, rec, 2, 1, v, 0), -2);
    MORVELL_UTIL* u = rptutil::U();
    void* marks = nullptr;
    u->ShoAlloc(&marks, 1);
    static_cast<uint8_t*>(marks)[0] = uint8_t(1u << ((rec - 1) & 7));
    ASSERT_LT(rec, 9);
    r->newIdMarks = static_cast<uint8_t*>(marks);
    EXPECT_EQ(Imp_GetAnswer(r, 0, 3, rec, 2, 1, v, 0), 0);
    EXPECT_EQ(TestMorvellUID(reinterpret_cast<char*>(v), 1), 1);
    EXPECT_EQ(TakeError(), 0);
}

} // namespace

namespace {

// Question 3's three boxes and its Other box, one field each from field 7.
TEST_F(ImpConvTest, SpreadBoxesReadOneFieldEach) {
    IMPORT_RUN* r = Comma("a,b,c,d,e,f,b1,b2,b3,bo\r\n"
                          "x,,,,,,Y,0,on,t\r\n"
                          "x,,,,,,N,,ON,\r\n"
                          "x,,,,,,n,0,,\r\n"
                          "x,,,,,,yes,1,TRUE,true\r\n");
    ASSERT_NE(r, nullptr);
    IMPORT_MAP* m = &r->working;
    ASSERT_TRUE(ImpMap_SizeFields(m, 10));
    for (int i = 0; i < 10; ++i)
        m->fields[i] = IMPORT_FIELD{};
    m->fields[6].question = 3;
    m->fields[6].flags = IMP_FLD_ASSIGNED | IMP_FLD_S_MARK;
    int32_t first = 0;
    int cut = 0;
    char t[16];
    for (int32_t n = 1; n <= r->recordCount && !first; ++n)
        if (Imp_GetFieldText(r, n, 7, 0, 10, &cut, t) == 0 && std::strcmp(t, "Y") == 0) first = n;
    ASSERT_GT(first, 0);
    SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), 3);
    struct Case {
        int32_t rec;
        int rc;
        const char* codes;
    } cases[] = {{0, 0, "1 3 254"}, {1, 0, "3"}, {2, -1, nullptr}, {3, 0, "1 2 3 254"}};
    for (const Case& c : cases) {
        uint8_t v[32] = {};
        EXPECT_EQ(Imp_ConvertField(r, first + c.rec, 3, 0, 0, v, 1), c.rc) << c.rec;
        if (c.codes) {
            std::vector<uint8_t> want(32, 0);
            char work[10001];
            ASSERT_EQ(Scale_ParseAnsText(sc, c.codes, want.data(), 0, 1, nullptr, nullptr, nullptr,
                                         work),
                      0);
            EXPECT_TRUE(Scale_AnsEqual(sc, v, want.data(), 0)) << c.codes;
        }
    }
    // Mapped at field 8 the Other box would need field 11; a field of the
    // run that is mapped elsewhere ends it too.
    m->fields[6] = IMPORT_FIELD{};
    m->fields[7].question = 3;
    m->fields[7].flags = IMP_FLD_ASSIGNED | IMP_FLD_S_MARK;
    uint8_t v[32] = {};
    EXPECT_EQ(Imp_ConvertField(r, first, 3, 0, 0, v, 1), -13);
    m->fields[6] = m->fields[7];
    m->fields[7] = IMPORT_FIELD{};
    m->fields[8].question = 2;
    m->fields[8].flags = IMP_FLD_ASSIGNED;
    EXPECT_EQ(Imp_ConvertField(r, first, 3, 0, 0, v, 1), -13);
    EXPECT_EQ(r->convErrors, 2);
    EXPECT_EQ(r->convErrorSet, 1u << 12);
    EXPECT_EQ(TakeError(), 0);
}

} // namespace
