// Reader primitives over files made from literal bytes.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <cstring>
#include <string>

namespace {

// Tests the reader from the bottom up: the header check at opening, single tokens, looking for
// tags, section tags, and last the records after the definitions. The calls share the position in
// r_: PML_SkipToTag stops at a tag when its last argument is 0 and just behind it when it is 1,
// and the next read goes on from there. For records, the reader must first reach the PML end tag;
// then PML_StartDataRandom counts and indexes them or PML_StartDataEnum prepares a walk.
// PML_GotoRecord picks the current record, from which the answer calls read.
const char kHead[] = "<PML REVISION=\"0.9J\" CREATEDON=\"Dec 15, 2026 05:30\" CREATEDBY=\"T\">\r\n";

class PmlReader : public PmlScratch {
protected:
    // A refused header may leave no reader, hence the test for null.
    void TearDown() override {
        if (r_) PML_EndReader(&r_, 1);
        PmlScratch::TearDown();
    }
    int16_t Open(const std::string& bytes, int index = 0) {
        // The same f.pml is written again at each opening, so the former reader has to be ended
        // first.
        if (r_) PML_EndReader(&r_, 1);
        return PML_StartReader(&r_, Make("f.pml", bytes).c_str(), index);
    }
    // Opens a file whose definitions are empty and whose data part is data.
    int16_t OpenData(const std::string& data, int32_t* count) {
        int16_t rc = Open(std::string(kHead) + "</PML>\r\n\r\n" + data);
        if (rc) return rc;
        // The position must be at the end tag, because the records are looked for behind it.
        EXPECT_EQ(PML_SkipToTag(r_, PML_TAG_PML_END, 0), 0);
        return PML_StartDataRandom(r_, count);
    }
    // The current record is a stretch of the file view given by start and length.
    std::string Current() const {
        return std::string(reinterpret_cast<const char*>(r_->view) + r_->curStart,
                           size_t(r_->curLen));
    }
    PML_READER32* r_ = nullptr;
};

TEST_F(PmlReader, RevisionsAndHeaders) {
    struct Case {
        const char* tag;
        int16_t rc;
        int oldGen;
        int32_t rev;
    };
    // The revision number is the digits times 100 plus the letter's character code less 64: 0.9J
    // gives 900 + 10 = 910 and 1.0A gives 1000 + 1 = 1001. The letter keeps its case here, so 0.9j
    // gives 900 + 42 = 942, although tag and attribute names may be in either case. 0.9C and 0.9H
    // are refused with -2, while 0.9D and 0.9G open as the old generation.
    const Case cases[] = {
        {"<PML REVISION=\"0.9C\" CREATEDBY=\"T\">", -2, 0, 903},
        {"<PML REVISION=\"0.9H\" CREATEDBY=\"T\">", -2, 0, 908},
        {"<PML REVISION=\"0.9D\" CREATEDBY=\"T\">", 0, 1, 904},
        {"<PML REVISION=\"0.9G\" CREATEDBY=\"T\">", 0, 1, 907},
        {"<pml revision=0.9I createdby=T>", 0, 0, 909},
        {"<PML REVISION=\"0.9J\" CREATEDBY=\"T\">", 0, 0, 910},
        {"<PML REVISION=\"0.9j\" CREATEDBY=\"T\">", 0, 0, 942},
        {"<PML REVISION=\"1.0A\" CREATEDBY=\"T\">", 0, 0, 1001},
        {"<PML REVISION=\"0.9J\" CREATEDBY=\"T\" COLOUR=\"red\">", -3, 0, 910},
        {"<PML>", -7, 0, 0},
        {"<PML=1 REVISION=\"0.9J\" CREATEDBY=\"T\">", -7, 0, 0},
        {"<PMX REVISION=\"0.9J\" CREATEDBY=\"T\">", -7, 0, 0},
        {"<PML REVISION=\"0.9JKL\" CREATEDBY=\"T\">", -7, 0, 0},
        {"<PML REVISION=\"9J\" CREATEDBY=\"T\">", -7, 0, 0},
        {"<PML REVISION=\"0.9J\">", -7, 0, 0},
        {"<PML REVISION=\"0.9J\" CREATEDBY=\"\">", -7, 0, 0},
        {"<PML REVISION=\"ABC\" CREATEDBY=\"T\">", -7, 0, 0},
        {"<PML REVISION=\"0.9J\" CREATEDON=\"Dec 1\" CREATEDBY=\"T\">", -7, 0, 0},
        {"", -7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        int16_t rc = Open(std::string(c.tag) + "\r\n");
        EXPECT_EQ(rc, c.rc);
        // An attribute that is not known gives -3, yet the reader is open and usable, so its
        // fields are checked as after 0.
        if (rc == 0 || rc == -3) {
            EXPECT_EQ(r_->oldGen, c.oldGen);
            EXPECT_EQ(r_->hdr.revNumber, c.rev);
            // Checking the header leaves the position at the start of the file.
            EXPECT_EQ(r_->pos, 0);
        }
    }
}

TEST_F(PmlReader, HeaderFieldsAreKept) {
    ASSERT_EQ(Open("<PML REVISION=\"0.9J\"\r\n     CREATEDON=\"Dec 15, 2026 05:30\" "
                   "CREATEDBY=\"Ann O%27Neil\" CREATEDUID=\"abcd-efgh-ijk\"\r\n"
                   "     LASTON=\"Jan 2, 2027 10:05\" LASTBY=\"Bob\"\r\n>\r\n"),
              0);
    EXPECT_STREQ(r_->hdr.revision, "0.9J");
    EXPECT_STREQ(r_->hdr.createdOn, "Dec 15, 2026 05:30");
    // The file has %27 in the name, which is decoded to an apostrophe.
    EXPECT_STREQ(r_->hdr.createdBy, "Ann O'Neil");
    EXPECT_STREQ(r_->hdr.createdUid, "abcd-efgh-ijk");
    EXPECT_STREQ(r_->hdr.lastOn, "Jan 2, 2027 10:05");
    EXPECT_STREQ(r_->hdr.lastBy, "Bob");
    // An identifier longer than 13 characters is not kept; the file opens.
    ASSERT_EQ(Open("<PML REVISION=\"0.9J\" CREATEDBY=\"T\" TEMPLATEUID=\"abcd-efgh-ijkl\">"), -3);
    EXPECT_STREQ(r_->hdr.templateUid, "");

    std::string path = Make("peek.pml", std::string(kHead));
    pbase::File f;
    ASSERT_TRUE(f.Open(path, pbase::OpenMode::Read));
    PML_FILEHDR h;
    // The peek works on a file that is already open and needs no reader.
    EXPECT_EQ(PML_PeekFile(&f, &h), 0);
    EXPECT_EQ(h.revNumber, 910);
    std::string bad = Make("bad.pml", "<PML REVISION=\"0.9H\" CREATEDBY=\"T\">");
    pbase::File g;
    ASSERT_TRUE(g.Open(bad, pbase::OpenMode::Read));
    EXPECT_EQ(PML_PeekFile(&g, &h), -2);
    // A refused peek clears the header: h held 910 from the call before, and the 908 of this file
    // is not reported either.
    EXPECT_EQ(h.revNumber, 0);
}

// Takes one tag apart, token by token. The first token is the tag name with its opening bracket,
// and the others are attributes. has tells an attribute with a value from a bare word such as
// AUTOPOST, and end is set when the closing bracket is reached.
TEST_F(PmlReader, Tokenizer) {
    ASSERT_EQ(
        Open(std::string(kHead) + "< SCALE=3 TYPE=WM\r\n AUTOPOST NAME = \"a >\r\n b\" X=y\"z >"),
        0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_SCALE, 0), 0);
    char name[51], value[64];
    int end, has;
    struct Tok {
        const char* name;
        const char* value;
        int has, end;
    };
    // The input stretches what is allowed: a blank after the opening bracket, line breaks between
    // attributes, blanks around the equals sign, and a quoted value that holds both a closing
    // bracket and a line break.
    const Tok toks[] = {{"<SCALE", "3", 1, 0},
                        {"TYPE", "WM", 1, 0},
                        {"AUTOPOST", "", 0, 0},
                        {"NAME", "a >\r\n b", 1, 0}};
    for (const Tok& t : toks) {
        ASSERT_EQ(PML_ReadNextTag(r_, name, value, sizeof value, &end, &has), 0);
        EXPECT_STREQ(name, t.name);
        EXPECT_STREQ(value, t.value);
        EXPECT_EQ(has, t.has);
        EXPECT_EQ(end, t.end);
    }
    EXPECT_EQ(PML_ReadNextTag(r_, name, value, sizeof value, &end, &has), -7); // quote inside
    // With its bracket the name has 52 characters, while name has room for 50 and the NUL.
    EXPECT_EQ(Open(std::string(kHead) + "<" + std::string(51, 'A') + ">"), 0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_PML, 1), 0);
    EXPECT_EQ(PML_ReadNextTag(r_, name, value, sizeof value, &end, &has), -7);
    EXPECT_EQ(Open(std::string(kHead) + "<A=\"0123456789\">"), 0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_PML, 1), 0);
    // Ten characters and the NUL need 11 bytes, so a buffer of 10 is refused. The reader has
    // passed the value all the same: the next call finds the end of the tag, and the one after it
    // the end of the file.
    EXPECT_EQ(PML_ReadNextTag(r_, name, value, 10, &end, &has), -7);
    EXPECT_EQ(PML_ReadNextTag(r_, name, value, 10, &end, &has), 0);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(PML_ReadNextTag(r_, name, value, 10, &end, &has), -5);
}

TEST_F(PmlReader, PeekAndSkip) {
    struct Peek {
        const char* text;
        int16_t id;
    };
    // Names match in either case and with blanks inside the brackets, and the tag need not be
    // complete. SL and SH share the number 5. Neither SL nor FLDROW has an end tag of its own, so
    // those two give -7, as does text without an opening bracket.
    const Peek peeks[] = {{"</SL>", -7},           {"<sl=3", 5},      {"<SH=1>", 5},
                          {"</scale>", 6},         {"< / PAGE>", 17}, {"<FLDROW=1", 28},
                          {"</FLDROW>", -7},       {"SCALE", -7},     {"<NOSUCH>", -7},
                          {"<QUESTIONNAIRE=1", 14}};
    for (const Peek& p : peeks) {
        SCOPED_TRACE(p.text);
        ASSERT_EQ(Open(std::string(kHead) + p.text), 0);
        ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_PML, 1), 0);
        int32_t at = r_->pos;
        EXPECT_EQ(PML_NextTagIs(r_), p.id);
        // Peeking must not move the reader, so the caller can still read the tag it was told
        // about.
        EXPECT_EQ(r_->pos, at);
    }
    // SCALES and SCALEX begin with the name searched for, but only the whole name counts, so the
    // first match is the third tag.
    std::string body = "<SCALES=2>\r\n<SCALEX>< SCALE=1 \"<scale>\"";
    ASSERT_EQ(Open(std::string(kHead) + body), 0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_SCALE, 0), 0);
    EXPECT_EQ(r_->pos, int32_t(std::strlen(kHead) + body.find("< SCALE")));
    // The reader stands at the match, and a new search from there would find the same tag again.
    r_->pos += 1;
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_SCALE, 1), 0); // quotes are not looked at
    // The position is just behind the quoted tag, which leaves the closing quote as the last
    // character.
    EXPECT_EQ(r_->pos, int32_t(std::strlen(kHead) + body.size() - 1));
    EXPECT_EQ(PML_SkipToTag(r_, PML_TAG_SCALE, 0), -5);
    EXPECT_EQ(PML_SkipToTag(r_, 19, 0), -4);
}

TEST_F(PmlReader, SectionTags) {
    // The first private section holds a SCALES tag in its text, which must not be taken for the
    // real section.
    ASSERT_EQ(Open(std::string(kHead) +
                   "<PRIVATE NAME=\"Other\" REVISION=\"2\">junk<SCALES=9></PRIVATE>\r\n"
                   "<PRIVATE NAME=\"Mine\" X=1>mine</PRIVATE>\r\n"
                   "<SCALES=2 EXTRA>\r\n</SCALES>\r\n<FIELDS=3 X>\r\n"),
              0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_PML, 1), 0);
    char name[201], rev[201];
    int32_t at = r_->pos;
    EXPECT_EQ(PML_EnumPrivates(r_, name, nullptr, rev), 0);
    EXPECT_STREQ(name, "Other");
    EXPECT_STREQ(rev, "2");
    // Goes back so that the search by name has to pass over the first section.
    r_->pos = at;
    // The wanted name matches in either case. The -3 comes from the attribute X, and the name is
    // filled in nevertheless.
    EXPECT_EQ(PML_EnumPrivates(r_, name, "MINE", rev), -3);
    EXPECT_STREQ(name, "Mine");
    PML_OUTFILE* out = PmlOpenOutFile(Path("copy.txt").c_str(), 0);
    // With 1 as the last argument the end tag is copied along with the text before it.
    EXPECT_EQ(PML_CopyToTag(r_, out, PML_TAG_PRIVATE_END, 1), 0);
    PmlCloseOutFile(&out);
    EXPECT_EQ(Read("copy.txt"), "mine</PRIVATE>");
    EXPECT_EQ(PML_EnumPrivates(r_, name, nullptr, rev), -1);
    int16_t n = 0;
    // As with the file header, -3 is a warning: the count is still delivered.
    EXPECT_EQ(PML_StartScales(r_, &n), -3);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(PML_EndTagIn(r_, PML_TAG_SCALES_END), 0);
    EXPECT_EQ(PML_StartFields(r_, &n), -7); // FIELDS carries no other attribute
    // A refused section tag does not record its position.
    EXPECT_EQ(r_->posFields, 0);
    // A start tag is no valid argument here.
    EXPECT_EQ(PML_EndTagIn(r_, PML_TAG_SCALE), -4);
}

TEST_F(PmlReader, RecordsRunTogether) {
    int32_t count = -1;
    // A second FDT pair starts a new record. The first one was not closed by a line end, so it
    // counts as bad, and the second becomes record 1.
    ASSERT_EQ(OpenData("&FDT=a&F0001=1&FDT=b&F0001=2\r\n", &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(r_->badCount, 1);
    ASSERT_EQ(PML_GotoRecord(r_, 1, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Current(), "&FDT=b&F0001=2");
}

TEST_F(PmlReader, RecordBoundsAndCounts) {
    struct Case {
        const char* data;
        int32_t good, bad;
    };
    // Blank lines count as neither good nor bad, and a lone line feed ends a record. A field code
    // is a capital F and four digits, with M and three digits for a box, which is why F12345 and
    // M1234 are refused. A bad character spoils its whole line once: the tab gives one bad record,
    // not two.
    const Case cases[] = {
        {"", 0, 0},
        {"\r\n  \r\n", 0, 0},
        {"&FDT=x&F0001=1\r\n&FDT=y\n", 2, 0},
        {"&F0001=a b\r\n", 0, 1},              // a blank inside a record
        {"&F0001=a\tb\r\n&F0002=c\r\n", 1, 1}, // the rest of a cut line goes too
        {"&F12345=1\r\n", 0, 1},
        {"&F0001M1234=1\r\n", 0, 1},
        {"&f0001=1\r\n", 0, 1},
        {"&F0001\r\n", 0, 1},     // no "="
        {"&FDT=x&F0001=1", 1, 0}, // the last record ends at the end of the file
        {"&FDT=x\xE9&F0001=1\r\n", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        int32_t count = -1;
        ASSERT_EQ(OpenData(c.data, &count), 0);
        EXPECT_EQ(count, c.good);
        EXPECT_EQ(r_->badCount, c.bad);
    }
    int32_t count;
    ASSERT_EQ(OpenData("&FDT=x&F0001=1", &count), 0);
    const char* text = nullptr;
    int32_t len = 0;
    char buf[8];
    ASSERT_EQ(PML_GotoRecord(r_, 1, &len, &text, buf, sizeof buf), 0);
    EXPECT_EQ(std::string(text, size_t(len)), "&FDT=x&F0001=1");
    // The buffer receives what fits, seven characters and the NUL, while text and len still
    // describe the whole record.
    EXPECT_STREQ(buf, "&FDT=x&");
    // Records are numbered from 1, so with one record both 0 and 2 are out of range.
    EXPECT_EQ(PML_GotoRecord(r_, 0, &len, &text, nullptr, 0), -4);
    EXPECT_EQ(PML_GotoRecord(r_, 2, &len, &text, nullptr, 0), -4);
}

TEST_F(PmlReader, AnswersOfTheCurrentRecord) {
    int32_t count;
    ASSERT_EQ(OpenData("&FDT=x&F0001=2&F0001O=Other+text&F0003M002=1&F0003M005=T&F0004=%4\r\n"
                       "&FDT=y\r\n",
                       &count),
              0);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(PML_GotoRecord(r_, 1, nullptr, nullptr, nullptr, 0), 0);
    char buf[64];
    PML_FIELDCODE fc;
    struct Ask {
        int16_t code, other, box;
        const char* value;
        int16_t gotBox;
    };
    // Code -3 stands for the FDT pair. Asking field 3 with box 0 gives its first box and writes
    // the 2 back into fc, whereas box 5 is looked up as asked. The cut-off escape of field 4 reads
    // as empty, and so does field 9, which is not in the record; both return 0.
    const Ask asks[] = {{1, 0, 0, "2", 0}, {1, 1, 0, "Other text", 0}, {-3, 0, 0, "x", 0},
                        {3, 0, 0, "1", 2}, {3, 0, 5, "T", 5},          {4, 0, 0, "", 0},
                        {9, 0, 0, "", 0}};
    for (const Ask& a : asks) {
        // Built anew for each question, because the call may change the box.
        fc = {a.code, a.other, a.box};
        EXPECT_EQ(PML_GetAnswer(r_, &fc, buf, sizeof buf), 0);
        EXPECT_STREQ(buf, a.value);
        EXPECT_EQ(fc.box, a.gotBox);
    }
    // Walking the pairs of a record in order.
    ASSERT_EQ(OpenData("&FDT=x&F0001=2\r\n", &count), 0);
    ASSERT_EQ(PML_GotoRecord(r_, 1, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(PML_EnumAnswers(r_, &fc, buf, sizeof buf), 0);
    EXPECT_EQ(fc.code, -3);
    EXPECT_STREQ(buf, "x");
    EXPECT_EQ(PML_EnumAnswers(r_, &fc, buf, sizeof buf), 0);
    EXPECT_EQ(fc.code, 1);
    EXPECT_STREQ(buf, "2");
    // Walking past the last pair gives -1.
    EXPECT_EQ(PML_EnumAnswers(r_, &fc, buf, sizeof buf), -1);
    // Chosen boxes of a multiple-answer field.
    ASSERT_EQ(OpenData("&F0003M002=1&F0003M004=T&F0003M006=0&F0004=1\r\n", &count), 0);
    ASSERT_EQ(PML_GotoRecord(r_, 1, nullptr, nullptr, nullptr, 0), 0);
    // Box 0 starts the walk, and the box found is where the next call goes on. Values 1 and T
    // count as chosen and 0 does not, so box 6 is passed over and the third call gives -2.
    fc = {3, 0, 0};
    EXPECT_EQ(PML_EnumAnsMultiCB(r_, &fc), 0);
    EXPECT_EQ(fc.box, 2);
    EXPECT_EQ(PML_EnumAnsMultiCB(r_, &fc), 0);
    EXPECT_EQ(fc.box, 4);
    EXPECT_EQ(PML_EnumAnsMultiCB(r_, &fc), -2);
    // The character before the first pair does not matter to the comparison: the same pairs give
    // 0, and a shorter list gives -2.
    EXPECT_EQ(PML_CompRcdData(r_, 1, "X&F0003M002=1&F0003M004=T&F0003M006=0&F0004=1"), 0);
    EXPECT_EQ(PML_CompRcdData(r_, 1, "X&F0003M002=1"), -2);
}

// Reads the records one after the other without asking for their number first. The line between
// the two records is passed over and counted as bad, and the cursor numbers the good ones, so it
// goes from 1 to 2.
TEST_F(PmlReader, WalkingRecordsInOrder) {
    ASSERT_EQ(Open(std::string(kHead) + "</PML>\r\n&FDT=1\r\nbad record\r\n&FDT=2\r\n"), 0);
    ASSERT_EQ(PML_SkipToTag(r_, PML_TAG_PML_END, 0), 0);
    int none = 1;
    ASSERT_EQ(PML_StartDataEnum(r_, &none), 0);
    EXPECT_EQ(none, 0);
    int32_t cursor = 0, len = 0;
    char buf[32];
    ASSERT_EQ(PML_EnumRecords(r_, &cursor, &len, buf, sizeof buf), 0);
    EXPECT_EQ(cursor, 1);
    EXPECT_STREQ(buf, "&FDT=1");
    ASSERT_EQ(PML_EnumRecords(r_, &cursor, &len, buf, sizeof buf), 0);
    EXPECT_EQ(cursor, 2);
    EXPECT_STREQ(buf, "&FDT=2");
    EXPECT_EQ(r_->badCount, 1);
    EXPECT_EQ(PML_EnumRecords(r_, &cursor, &len, buf, sizeof buf), -1);
    // Setting the cursor back to 0 starts the walk again, even after the end was reached.
    cursor = 0;
    ASSERT_EQ(PML_EnumRecords(r_, &cursor, &len, buf, sizeof buf), 0);
    EXPECT_EQ(cursor, 1);
}

TEST_F(PmlReader, IndexGrowsInLargeSteps) {
    std::string data;
    for (int i = 0; i < 2500; ++i)
        data += "&FDT=" + std::to_string(i) + "\r\n";
    int32_t count = 0;
    ASSERT_EQ(OpenData(data, &count), 0);
    EXPECT_EQ(count, 2500);
    // Room is taken ahead of need: 2500 records leave an index with space for 3000.
    EXPECT_EQ(r_->indexRoom, 3000);
    const char* text;
    int32_t len;
    ASSERT_EQ(PML_GotoRecord(r_, 2500, &len, &text, nullptr, 0), 0);
    // The loop counts from 0 and the records from 1, so record 2500 holds 2499.
    EXPECT_EQ(std::string(text, size_t(len)), "&FDT=2499");
}

TEST_F(PmlReader, SectionPositionsAtOpen) {
    std::string body = "<SCALES=0>\r\n</SCALES>\r\n<FIELDS=0>\r\n</FIELDS>\r\n"
                       "<QUESTIONNAIRES=0>\r\n</QUESTIONNAIRES>\r\n</PML>\r\n&FDT=1\r\n";
    // With 1 as the index argument the sections are located while the file is opened, and the
    // reader is back at the start afterwards.
    ASSERT_EQ(Open(std::string(kHead) + body, 1), 0);
    int32_t h = int32_t(std::strlen(kHead));
    EXPECT_EQ(r_->posPrivate, 0);
    EXPECT_EQ(r_->posScales, h);
    EXPECT_EQ(r_->posFields, h + int32_t(body.find("<FIELDS")));
    EXPECT_EQ(r_->posQstnrs, h + int32_t(body.find("<QUESTIONNAIRES")));
    // The data part begins directly behind the end tag, so the line end before the first record,
    // two characters, belongs to it.
    EXPECT_EQ(r_->dataStart, h + int32_t(body.find("&FDT")) - 2);
    EXPECT_EQ(r_->pos, 0);
    // Locating needs the whole set of sections: without the fields, the questionnaires and the end
    // tag it runs into the end of the file. With index 0 the tests above open files just as
    // incomplete.
    EXPECT_EQ(Open(std::string(kHead) + "<SCALES=0></SCALES>", 1), -5);
}

} // namespace
