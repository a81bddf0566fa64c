// The answer database writer: the section's bytes against the documented
// layout, read back through the reader.
#include <cstring>
#include <string>

#include "ans_fixture.h"
#include "answers/ans_write.h"
#include "platform/base/fields.h"
#include "project/doc.h"
#include "project/projfile.h"
#include "project/rcd_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"

namespace {

// A test loads a source section, lets Ans_WriteDb write it to a file, and compares the bytes with
// a section built by the fixture or with a second write. The source has to be loaded first,
// because the writer takes the answers from the project's database.
class AnsWrite : public AnsTest {
protected:
    // Writes the section at file offset at of a new file; the bytes from
    // there on.
    // Without copies every column is written form by form.
    Bytes WriteAt(int withoutForms, int64_t at, int* rc, bool copies = true) {
        const std::string path = Path("out.bin");
        {
            pbase::File f;
            EXPECT_TRUE(f.Open(path, pbase::OpenMode::CreateAlways));
            // The file is brought to length at before the section is written, so the section
            // begins after a gap, as it would behind other records.
            EXPECT_TRUE(f.Truncate(at));
        }
        MV_HFILE h = nullptr;
        EXPECT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 0), 0);
        RCD_FILE rf{};
        Proj_RcdFileInitWrite(&rf, h, path.c_str());
        // Column offsets inside the section count from the start of the file, so the position must
        // be set before the writer starts: the same answers written elsewhere give other bytes.
        mu.SetFilePos(h, at);
        *rc = Ans_WriteDb(copies ? Ans_ProjectDb() : nullptr, &rf, withoutForms);
        // Errors of a refused write are dropped here, so a caller learns of failure through rc
        // alone, and the next Write still finds no error pending.
        ClearErrors();
        Proj_RcdFileCloseWrite(&rf);
        // Reading back a file of almost 2 GiB would serve nothing. Callers with so high an offset
        // look only at rc and get no bytes.
        if (at > 1000) return {};
        Bytes b = Read(path);
        return Bytes(b.begin() + at, b.end());
    }
    Bytes Write(int withoutForms = 0) {
        int rc = -1;
        EXPECT_EQ(TopError(), 0);
        Bytes b = WriteAt(withoutForms, kLead, &rc);
        EXPECT_EQ(rc, 0);
        return b;
    }

    // The three forms' header columns with the flag words given.
    std::vector<ColSpec> Header(const std::vector<uint32_t>& flags) const {
        DATETIME_ANS when{};
        Scale_SetDate(&when, 15, 12, 2026);
        return HeaderCols(flags, {"ann", "bob", ""}, {when, when, when},
                          {"c2d3-f4g5-h6j", "c2d3-f4g5-h6k", "c2d3-f4g5-h6m"});
    }
    // Ratings are stored as tenths: 40 reads as 4 and -30 as -3. 0xEFFF is the cell of a form
    // without a rating, the same word the empty preload form has.
    Bytes Ratings() const {
        Bytes r;
        for (int16_t v : {int16_t(40), int16_t(-30), int16_t(0xEFFF)})
            PutU16(r, uint16_t(v));
        return r;
    }
    // The source: ratings and a pooled written column.
    Bytes Source(const std::vector<uint32_t>& flags) const {
        std::vector<ColSpec> cols = Header(flags);
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), Ratings()));
        cols.push_back(PoolLists(int16_t(two.written), 0, {"A", "b"}, {{2, 1}, {1}, {}}));
        return AnsSection(kLead, 3, {0, 4, 5}, cols);
    }
    // What the writer gives: the reserved words 0.
    static Bytes Expected(Bytes b, int fields) {
        // Four bytes near the end of the 20-byte header and the first four of each field's
        // descriptor are cleared. The checksum covers them, so the section is resealed afterwards.
        // The closing descriptor is left as built.
        std::memset(&b[2 + 16], 0, 4);
        const size_t table = 2 + 20 + 2 + 2 * 3;
        for (int i = 0; i < fields; ++i)
            std::memset(&b[table + 16 * size_t(i)], 0, 4);
        Reseal(b);
        return b;
    }
    // The form comes before the part here, so that the part can be left out. Any result other than
    // 0 gives "(none)", which makes a missing answer and a failed read look alike.
    std::string Text(int q, int n, int p = 0) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, p, n, -1, &t) == 0 && t ? t : "(none)";
    }
};

// Byte equality comes first, then a read of the written bytes, so a mistake shared by the writer
// and the expected layout would still have to get past the reader.
TEST_F(AnsWrite, TheSectionFollowsTheLayoutAndReadsBackEqual) {
    AddTwoQuestions();
    ASSERT_EQ(Load(Source({0x10, 0x10, 0x10})), 0);
    const Bytes out = Write();
    std::vector<ColSpec> cols = Header({0x10, 0x10, 0x10});
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), Ratings()));
    // The written answers as a pool and an index list per form.
    cols.push_back(PoolLists(int16_t(two.written), 0, {"A", "b"}, {{2, 1}, {1}, {}}));
    EXPECT_EQ(out, Expected(AnsSection(kLead, 3, {0, 4, 5}, cols), 6));
    // The section opens with the length of its header, 20, as two bytes with the low one first.
    EXPECT_EQ(out[0], 0x14);
    EXPECT_EQ(out[1], 0x00);

    ASSERT_EQ(Load(out), 0);
    EXPECT_EQ(Text(2, 1), "b; A");
    EXPECT_EQ(Text(2, 2), "A");
    EXPECT_EQ(Text(2, 3), "(none)");
    EXPECT_EQ(Text(1, 2), "-3");
    EXPECT_EQ(Text(0, 2, 1), "bob");
}

// With withoutForms set, the table is written whole but no form goes with it, although three are
// loaded: 30 bytes up to the table, 7 descriptors of 16 and the checksum, 146 in all.
TEST_F(AnsWrite, WithoutFormsEveryFieldStartsAtTheFirstColumn) {
    AddTwoQuestions();
    ASSERT_EQ(Load(Source({0x10, 0x10, 0x10})), 0);
    const Bytes out = Write(1);
    const size_t table = 2 + 20 + 2 + 2 * 3;
    ASSERT_EQ(out.size(), table + 16 * 7 + 4);
    // Within the 20-byte header, the field count is an int16 at byte 4 and the form count an int32
    // at byte 8.
    EXPECT_EQ(pbase::LoadI16(&out[2 + 4]), 6);
    EXPECT_EQ(pbase::LoadI32(&out[2 + 8]), 0);
    const int32_t first = kLead + int32_t(table) + 16 * 7;
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(pbase::LoadI32(&out[table + 16 * size_t(i) + 4]), first) << i;
    // The source column was a pool with lists, but with no forms the written question's field is
    // declared as long text.
    EXPECT_EQ(pbase::LoadU16(&out[table + 16 * 5 + 14]), FldFlags(4, ANS_STORE_LONG_TEXT, 0, 1));
    // The checksum is the plain sum of the bytes before it, kept in 32 bits; the last four bytes,
    // which hold it, are left out.
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < out.size(); ++i)
        sum += out[i];
    EXPECT_EQ(pbase::LoadU32(&out[out.size() - 4]), sum);
}

// The questionnaire's number is in the flag word from bit 4 up and the voided mark in bit 0.
// Number 3 becomes 1, so 0x8030 is written as 0x10; number 1 belongs to no saved document now and
// becomes 0, so 0x3010 gives 0x00 and 0x11 gives 0x01. Bits 12, 13 and 15 are not carried over.
TEST_F(AnsWrite, FormsCarryTheirQuestionnairesNewNumbersAndVoidedFormsKeepNoAnswers) {
    AddTwoQuestions();
    // Form 1 of questionnaire 3 with bit 15, form 2 of questionnaire 1 with
    // bits 12 and 13, form 3 of questionnaire 1 voided.
    ASSERT_EQ(Load(Source({0x8030, 0x3010, 0x11})), 0);
    // The questionnaire that was document 3 at the save is document 1 now;
    // none was saved as 1.
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(Doc_Kind(d), 1);
    // This field ties the old number in the forms to the document's present one. The writer's
    // renumbering follows it, so it must be set before Write.
    d->numberWhenSaved = 3;
    const Bytes out = Write();
    ASSERT_EQ(Load(out), 0);
    uint32_t flags = 0;
    EXPECT_EQ(Ans_GetFormFlags(1, &flags), 0);
    EXPECT_EQ(flags, 0x10u);
    EXPECT_EQ(Ans_GetFormFlags(2, &flags), 0);
    EXPECT_EQ(flags, 0x00u);
    EXPECT_EQ(Ans_GetFormFlags(3, &flags), 0);
    EXPECT_EQ(flags, 0x01u);
    EXPECT_EQ(Text(1, 1), "4");
    EXPECT_EQ(Text(1, 3), "(none)");
    EXPECT_EQ(Text(2, 3), "(none)");
}

TEST_F(AnsWrite, PooledAnswersAreFoundTrimmedAndCutAsTheyWereCollected) {
    AddTwoQuestions();
    const std::string x200(200, 'x'), x250(250, 'x');
    // The source keeps a 250-character answer as a text of its own.
    std::vector<ColSpec> cols = Header({0x10, 0x10, 0x10});
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), Ratings()));
    // Long texts are the source here, so the writer has to split each at its semicolons, trim the
    // parts and collect them in a pool by itself.
    cols.push_back(LongTexts(int16_t(two.written), 0, {" b ; a", x250.c_str(), nullptr}));
    ASSERT_EQ(Load(AnsSection(kLead, 3, {0, 4, 5}, cols)), 0);
    const Bytes out = Write();
    // Field 5, the written question, has its descriptor at 30 + 16 * 5 = 110.
    const size_t written = 2 + 20 + 2 + 2 * 3 + 16 * 5;
    EXPECT_EQ(pbase::LoadU16(&out[written + 14]), FldFlags(4, ANS_STORE_POOL_LIST, 0, SC_WRITTEN));
    // The column begins with one 4-byte cell per form, so the pool comes 12 bytes after its start.
    const int32_t pool = pbase::LoadI32(&out[written + 4]) + 4 * 3;
    // Form 1 names b before a, yet a stands first in the pool; the form's own order is kept by its
    // index list and read back as "b; a". The 250 characters are cut to 200.
    const Bytes want = PackedList({"a", "b", x200.c_str()});
    ASSERT_GE(out.size(), size_t(pool - kLead) + want.size());
    // The size check before this keeps both iterators inside the written bytes if the pool comes
    // out shorter than wanted.
    EXPECT_EQ(Bytes(out.begin() + (pool - kLead), out.begin() + (pool - kLead) + want.size()),
              want);
    ASSERT_EQ(Load(out), 0);
    EXPECT_EQ(Text(2, 1), "b; a");
    EXPECT_EQ(Text(2, 2), x200);
    EXPECT_EQ(Text(2, 3), "(none)");
}

// A pool holds at most 65,534 answers (an index list ends with 0): one
// answer more and the field is saved as long text, which reads back the same.
TEST_F(AnsWrite, AFieldWhoseAnswersPassThePoolsLimitGoesAsLongText) {
    AddTwoQuestions();
    // The two counts lie on either side of the limit, so a test that was off by one in the writer
    // would choose the wrong storage for one of them.
    for (const int distinct : {65534, 65535}) {
        // A pooled list reads back joined with "; ", a long text as it was.
        std::string list, joined;
        for (int i = 1; i <= distinct; ++i) {
            list += (i > 1 ? ";" : "") + std::to_string(i);
            joined += (i > 1 ? "; " : "") + std::to_string(i);
        }
        std::vector<ColSpec> cols = Header({0x10, 0x10, 0x10});
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), Ratings()));
        // Form 2's "7" is also in form 1's list, so it adds no new string and the pool's count is
        // exactly distinct.
        cols.push_back(LongTexts(int16_t(two.written), 0, {list.c_str(), "7", nullptr}));
        ASSERT_EQ(Load(AnsSection(kLead, 3, {0, 4, 5}, cols)), 0) << distinct;
        const Bytes out = Write();
        const size_t written = 2 + 20 + 2 + 2 * 3 + 16 * 5;
        const int storage = distinct > 65534 ? ANS_STORE_LONG_TEXT : ANS_STORE_POOL_LIST;
        EXPECT_EQ(pbase::LoadU16(&out[written + 14]), FldFlags(4, storage, 0, SC_WRITTEN))
            << distinct;
        ASSERT_EQ(Load(out), 0) << distinct;
        EXPECT_EQ(Text(2, 2), "7") << distinct;
        const std::string back = Text(2, 1);
        if (distinct > 65534) {
            // The texts run to hundreds of thousands of characters. Comparing inside EXPECT_TRUE
            // prints only the length when they differ.
            EXPECT_TRUE(back == list) << back.size();
        } else {
            // Every answer in the pool; a list reads back within the
            // reader's text limit.
            const int32_t pool = pbase::LoadI32(&out[written + 4]) + 4 * 3 - kLead;
            EXPECT_EQ(pbase::LoadU16(&out[size_t(pool)]), distinct);
            // The reader may cut the joined text, so what came back must be the beginning of it.
            // The minimum length keeps an empty or very short result from passing as a beginning.
            EXPECT_TRUE(back.size() > 1000 && joined.compare(0, back.size(), back) == 0) << back;
        }
    }
}

// Each source is written twice: once with the old database at hand, whose columns can be taken
// over, and once without it, form by form. The quick way is right only if it gives the same result
// as the slow one, failures included.
TEST_F(AnsWrite, OldColumnsTakenFromTheViewWriteTheBytesOfAFormByFormWrite) {
    AddTwoQuestions();
    // Four forms, the second voided; the written column as it may lie.
    const auto sharedTexts = [](int32_t at) {
        // The four cells take 16 bytes, "first" with its zero 6 more. The forms then read
        // "second", "first", "second" again, and "rst", since the last cell points two bytes into
        // "first".
        const int32_t first = at + 16, second = first + 6;
        Bytes b;
        for (int32_t o : {second, first, second, first + 2})
            PutU32(b, uint32_t(o));
        PutText(b, "first", 6);
        PutText(b, "second", 7);
        return b;
    };
    const auto pastTheEnd = [](int32_t at) {
        Bytes b;
        // Only the third form's offset is bad; a cell of 0 is a form without a text. The writer
        // therefore meets the damage after a text it could read.
        for (int32_t o : {at + 16, 0, 0x7FFFFF00, 0})
            PutU32(b, uint32_t(o));
        PutText(b, "x", 2);
        return b;
    };
    const uint16_t longText = FldFlags(4, ANS_STORE_LONG_TEXT, 0, SC_WRITTEN);
    const struct {
        const char* name;
        ColSpec written;
        bool fails;
    } cases[] = {
        {"texts in order, an empty one and a voided form's",
         LongTexts(int16_t(two.written), 0, {"one", "two", "", "three"}), false},
        {"texts shared and out of order", {longText, int16_t(two.written), sharedTexts}, false},
        {"pool indexes", PoolIndexes(int16_t(two.written), 0, {"a", "b"}, {2, 1, 0, 2}), false},
        {"a text past the section", {longText, int16_t(two.written), pastTheEnd}, true},
    };
    DATETIME_ANS when{};
    Scale_SetDate(&when, 15, 12, 2026);
    Bytes ratings;
    for (int16_t v : {int16_t(40), int16_t(-30), int16_t(0xEFFF), int16_t(70)})
        PutU16(ratings, uint16_t(v));
    for (const auto& c : cases) {
        std::vector<ColSpec> cols = HeaderCols({0x10, 0x11, 0x10, 0x10}, {"ann", "bob", "", "cy"},
                                               {when, when, when, when}, {"a1", "a2", "a3", "a4"});
        cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), ratings));
        cols.push_back(c.written);
        // The damaged case loads with 0 too, because the offsets in cells are not checked at load.
        // Its failure has to come from the writes.
        ASSERT_EQ(Load(AnsSection(kLead, 4, {0, 4, 5}, cols)), 0) << c.name;
        int copied = -1, rewritten = -1;
        const Bytes a = WriteAt(0, kLead, &copied);
        const Bytes b = WriteAt(0, kLead, &rewritten, false);
        // Both ways must give the same code, not merely both fail. The bytes are compared for good
        // writes only, as those of a broken-off one have no fixed form.
        EXPECT_EQ(copied, rewritten) << c.name;
        EXPECT_EQ(copied != 0, c.fails) << c.name;
        if (!c.fails) {
            EXPECT_EQ(a, b) << c.name;
        }
    }
}

TEST_F(AnsWrite, RewrittenColumnsWriteTheBytesOfAFormByFormWrite) {
    AddTwoQuestions();
    const int numbers = AddScale(SC_NUMBERS);
    ASSERT_EQ(AddQst(numbers), 3);
    // Many forms repeating few values, every fifth voided: the ratings and
    // written answers few enough to be told by their cells, the numbers
    // (600 of them) kept by value.
    constexpr int kN = 1500;
    std::vector<uint32_t> flags;
    std::vector<const char*> names, uids;
    std::vector<DATETIME_ANS> dates;
    DATETIME_ANS when{};
    Scale_SetDate(&when, 15, 12, 2026);
    Bytes ratings, values;
    std::vector<uint16_t> written;
    for (int i = 0; i < kN; ++i) {
        flags.push_back(i % 5 == 2 ? 0x11 : 0x10);
        names.push_back("ann");
        uids.push_back("c2d3-f4g5-h6j");
        dates.push_back(when);
        // Ratings run from -20 to 30 in steps of 10, read as -2 to 3, and each seventh form has
        // none. Form 1 (i = 0) gives -2 and form 7 (i = 6) the empty word.
        PutU16(ratings, uint16_t(i % 7 == 6 ? kScRatingEmpty : int16_t(10 * (i % 7 - 2))));
        uint8_t f[4];
        // Quarters are exact in a float, so the values can be compared for equality after the
        // round trip.
        pbase::StoreF32(f, float(i % 600) / 4);
        values.insert(values.end(), f, f + 4);
        written.push_back(uint16_t(i % 3));
    }
    std::vector<ColSpec> cols = HeaderCols(flags, names, dates, uids);
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), ratings));
    cols.push_back(PoolIndexes(int16_t(two.written), 0, {"a", "b"}, written));
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(numbers), values));
    ASSERT_EQ(Load(AnsSection(kLead, kN, {0, 4, 5, 6}, cols)), 0);
    // The ratings' question now takes numbers, and every question is marked.
    QST_STORE* s = Qst_ProjectStore();
    Qst_Get(s, 1)->scale = int16_t(AddScale(SC_NUMBERS));
    // The marks are set by hand, without a notification, so the other two questions take the
    // rewriting path as well although their scales have not changed.
    for (int k = 1; k <= 3; ++k)
        Qst_Get(s, k)->flags |= QST_F_ANS_MISFIT;
    int viaOld = -1, formByForm = -1;
    const Bytes a = WriteAt(0, kLead, &viaOld);
    const Bytes b = WriteAt(0, kLead, &formByForm, false);
    ASSERT_EQ(viaOld, 0);
    ASSERT_EQ(formByForm, 0);
    EXPECT_EQ(a, b);

    // The section just written already fits the questions' present scales, so the marks no longer
    // apply and go before it is loaded and read.
    for (int k = 1; k <= 3; ++k)
        Qst_Get(s, k)->flags &= ~QST_F_ANS_MISFIT;
    ASSERT_EQ(Load(a), 0);
    // Forms 3 and 8 are voided (i = 2 and 7), form 7 has no rating, and form 1201 starts the
    // numbers again at 0, which must read as an answer. Form 599 (i = 598) gives rating 1, text
    // "a" and 149.5.
    for (int n : {1, 2, 3, 7, 8, 599, 1201, kN}) {
        const int i = n - 1;
        const bool voided = i % 5 == 2;
        float v = 0;
        EXPECT_EQ(Ans_GetNumberAns(1, 0, n, &v), voided || i % 7 == 6 ? -1 : 0) << n;
        if (!voided && i % 7 != 6) {
            EXPECT_EQ(v, float(i % 7 - 2)) << n;
        }
        EXPECT_EQ(Text(2, n), voided || i % 3 == 0 ? "(none)" : i % 3 == 1 ? "a" : "b") << n;
        EXPECT_EQ(Ans_GetNumberAns(3, 0, n, &v), voided ? -1 : 0) << n;
        if (!voided) {
            EXPECT_EQ(v, float(i % 600) / 4) << n;
        }
    }
}

// A pooled answer read through its old pool index column: each cell value's
// answer is looked up once, and the pool and indexes written are those of a
// form-by-form write (the first of answers that differ in case alone kept,
// answers no form holds any more and voided forms' answers left out).
TEST_F(AnsWrite, APooledColumnTakenFromItsOldIndexesWritesTheBytesOfAFormByFormWrite) {
    const int pooled = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x80; });
    ASSERT_EQ(AddQst(pooled), 1);
    const struct {
        const char* name;
        // A cell holds the number of one pool string, counted from 1, and 0 means no answer. In
        // the first case no cell holds 3, so "c" drops out of the written pool.
        std::vector<const char*> pool;
        std::vector<uint16_t> cells;
        std::vector<uint32_t> flags;
    } cases[] = {
        {"answers repeated, one no form holds", {"a", "b", "c"}, {2, 1, 2, 0, 2, 1}, {}},
        {"answers differing in case, a voided form's left out",
         {"A", "a", "b", "z"},
         {2, 1, 4, 3, 1, 2},
         {0x10, 0x10, 0x11, 0x10, 0x10, 0x10}},
    };
    DATETIME_ANS when{};
    Scale_SetDate(&when, 15, 12, 2026);
    for (const auto& c : cases) {
        const size_t n = c.cells.size();
        // A case that gives no flag words has no voided forms, so 0x10 is repeated for each of its
        // cells.
        std::vector<uint32_t> flags = c.flags.empty() ? std::vector<uint32_t>(n, 0x10) : c.flags;
        std::vector<ColSpec> cols =
            HeaderCols(flags, std::vector<const char*>(n, "ann"),
                       std::vector<DATETIME_ANS>(n, when), std::vector<const char*>(n, "a1"));
        cols.push_back(PoolIndexes(int16_t(pooled), 0, c.pool, c.cells));
        ASSERT_EQ(Load(AnsSection(kLead, int32_t(n), {0, 4}, cols)), 0) << c.name;
        int viaOld = -1, formByForm = -1;
        const Bytes a = WriteAt(0, kLead, &viaOld);
        const Bytes b = WriteAt(0, kLead, &formByForm, false);
        ASSERT_EQ(viaOld, 0) << c.name;
        ASSERT_EQ(formByForm, 0) << c.name;
        // One question makes two slot index entries, not three, so the table starts at 28 and the
        // descriptor of field 4 at 28 + 64 = 92.
        const size_t field = 2 + 20 + 2 + 2 * 2 + 16 * 4;
        EXPECT_EQ(pbase::LoadU16(&a[field + 14]), FldFlags(2, ANS_STORE_POOL_INDEX, 0, SC_WRITTEN))
            << c.name;
        EXPECT_EQ(a, b) << c.name;
    }
    // The second case reads back with the answer first met kept.
    int rc = -1;
    // The second case is still the loaded database when the loop ends. Form 1 holds "a" and form 2
    // "A", so "a" is kept for both; "z" was held by the voided form 3 alone.
    ASSERT_EQ(Load(WriteAt(0, kLead, &rc)), 0);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(Text(1, 1), "a");
    EXPECT_EQ(Text(1, 2), "a");
    EXPECT_EQ(Text(1, 3), "(none)");
    EXPECT_EQ(Text(1, 4), "b");
}

TEST_F(AnsWrite, ASectionPastTheReachOfItsOffsetsIsRefused) {
    AddTwoQuestions();
    ASSERT_EQ(Load(Source({0x10, 0x10, 0x10})), 0);
    int rc = 0;
    // The start still fits an int32, but only 64 bytes remain below 2^31 and the table alone needs
    // more than that, so later offsets could not be stored.
    WriteAt(0, (int64_t(1) << 31) - 64, &rc);
    EXPECT_EQ(rc, MVERR_LIMIT);
}

TEST_F(AnsWrite, ThePreloadRecordOfAProjectWithoutAPreloadFormIsAnEmptyForm) {
    AddTwoQuestions();
    ASSERT_EQ(Load(Source({0x10, 0x10, 0x10})), 0);
    // Six different bytes, so that a field written in the wrong order or place shows in the
    // comparison.
    const uint8_t prefs[6] = {1, 2, 3, 4, 5, 6};
    pbase::ReadFields(prefs, 6, *Proj_PrefsRecord());
    const std::string path = Path("pre.bin");
    MV_HFILE h = nullptr;
    ASSERT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ | MV_GENERIC_WRITE, &h, 1), 0);
    ASSERT_EQ(Ans_WritePreloadForm(h, 0), 0);
    mu.FileClose(&h);
    const Bytes b = Read(path);
    // One empty form holds 36 bytes of header parts, a 2-byte rating and a 4-byte written cell, 42
    // in all. With the length, the 20 bytes it counts and the checksum (2 + 20 + 4 = 26) the
    // record has 68.
    const int s = 36 + 2 + 4;
    ASSERT_EQ(b.size(), size_t(s + 26));
    Bytes want;
    PutU16(want, 20);
    PutU32(want, 0x12345678);
    PutU32(want, uint32_t(s + 26));
    PutU32(want, 0xFFFFFFFF);
    want.insert(want.end(), prefs, prefs + 6);
    PutU16(want, 0);
    // The header parts of an empty form are all zero, but the rating is not: its empty value is
    // 0xEFFF, followed by a zero offset for the missing text.
    want.resize(want.size() + 36, 0);
    PutU16(want, 0xEFFF);
    PutU32(want, 0);
    // The sum takes in everything put into the record so far, its length included, and is added
    // last because it cannot cover itself.
    uint32_t sum = 0;
    for (uint8_t c : want)
        sum += c;
    PutU32(want, sum);
    EXPECT_EQ(b, want);
}

} // namespace
