// The field and questionnaire lists, and reading sections and tiles from
// literal files.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <string>

namespace {

// Checks the field and questionnaire lists in memory, then the same lists as filled from whole
// files. The plain tests create and destroy a list themselves, while the PmlLists fixture writes a
// head, the sections and the closing tag to one scratch file and opens it as a CPmlFile. The head
// decides which rules apply: kOldHead marks the older generation, where SINGLELINE and QUESTION
// are accepted, and kHead the current one, where they are refused. Sections come in the order
// scales, fields, questionnaires, because a field names a scale and a tile names a field.
const char kHead[] = "<PML REVISION=\"0.9J\" CREATEDBY=\"T\">\r\n";
const char kOldHead[] = "<PML REVISION=\"0.9G\" CREATEDBY=\"T\">\r\n";

class PmlLists : public PmlScratch {
protected:
    // The file object goes first, since its file lies in the folder that the base class then
    // removes.
    void TearDown() override {
        FreePmlFileObject(&f_);
        PmlScratch::TearDown();
    }
    // Opens a file of the given head and sections.
    int16_t Open(const std::string& head, const std::string& body) {
        // One test may call this many times, as SectionRefusals does, so the former object is
        // released before l.pm3 is written again.
        FreePmlFileObject(&f_);
        CreatePmlFileObject(&f_);
        f_->SetClock(PmlFixedClock);
        Make("l.pm3", head + body + "</PML>\r\n");
        // Mode 2 opens for update, which LayoutsAndEntriesReadBack needs for its Save.
        return f_->Open(Path("l.pm3").c_str(), 2, 0);
    }
    CPmlFile* f_ = nullptr;
};

TEST(PmlFieldList, InsertRules) {
    CPmlFields* f = nullptr;
    ASSERT_EQ(PmlCreateFields(&f, 0), 0);
    // A label that is empty or only blanks is refused, as are number 2001 and a malformed
    // identifier. None of these leaves a field behind: the count further down is 1.
    EXPECT_EQ(f->Insert(1, "", 1, nullptr), -4);
    EXPECT_EQ(f->Insert(1, "   ", 1, nullptr), -4);
    EXPECT_EQ(f->Insert(1, "x", 2001, nullptr), -4);
    EXPECT_EQ(f->Insert(1, "x", 1, "not-an-id-xyz"), -4);
    // Blanks at both ends of the label are cut off before it is stored.
    ASSERT_EQ(f->Insert(1, "  Age  ", 7, nullptr), 0);
    const char* text = nullptr;
    EXPECT_EQ(f->GetReportLabel(7, &text), 0);
    EXPECT_STREQ(text, "Age");
    // No identifier was passed, so Insert made one; it has 13 characters and must pass
    // TestMorvellUID.
    EXPECT_EQ(f->GetUID(7, &text), 0);
    EXPECT_EQ(std::string(text).size(), 13u);
    EXPECT_TRUE(TestMorvellUID(text, 1));
    // A field without question text still returns 0, so a caller has to test the pointer and not
    // the return code.
    EXPECT_EQ(f->GetQuestionText(7, &text), 0);
    EXPECT_EQ(text, nullptr);
    // Room for the 13 characters and the closing NUL.
    char id[14];
    GetMorvellUID(id);
    // Inserting at a number already in use replaces that field: the count stays 1 and field 7 now
    // carries the new identifier.
    ASSERT_EQ(f->Insert(2, "Other", 7, id), 0);
    int16_t count = 0, highest = 0;
    // The two outputs differ because numbers may have gaps: one field is defined, and the highest
    // number is 7.
    f->GetCount(&count, &highest);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(highest, 7);
    EXPECT_EQ(f->GetUID(7, &text), 0);
    EXPECT_STREQ(text, id);
    PmlDestroyFields(&f);
}

TEST(PmlQstnrList, Rules) {
    CPmlQstnrs* q = nullptr;
    ASSERT_EQ(PmlCreateQstnrs(&q, 0, 0), 0);
    // Number 100 is out of range for a questionnaire; the same number met in a file gives -7, as
    // SectionRefusals shows.
    EXPECT_EQ(q->Insert("x", 0, 100), -4);
    ASSERT_EQ(q->Insert(nullptr, 0, 2), 0);
    ASSERT_EQ(q->Insert("Paper", 0, 5), 0);
    // The pointer starts at other text so that the null for an unnamed questionnaire is seen to be
    // written.
    const char* name = "junk";
    EXPECT_EQ(q->GetName(2, &name), 0);
    EXPECT_EQ(name, nullptr);
    // Questionnaire 2 exists but has no paper size, which is -2 and not the -4 of a bad argument.
    EXPECT_EQ(q->GetPaper(2, nullptr, nullptr, nullptr, nullptr), -2);
    ASSERT_EQ(q->SetPaper(5, 100, 200, 1, 0), 0);
    // The cursor starts at 0 and moves to the next defined number, so the walk goes 2, 5 and then
    // -1. The second output is 1 for questionnaire 5 because SetPaper was called on it.
    int16_t cur = 0, paper = -1;
    EXPECT_EQ(q->EnumQstnrs(&cur, &paper), 0);
    EXPECT_EQ(cur, 2);
    EXPECT_EQ(paper, 0);
    EXPECT_EQ(q->EnumQstnrs(&cur, &paper), 0);
    EXPECT_EQ(cur, 5);
    EXPECT_EQ(paper, 1);
    EXPECT_EQ(q->EnumQstnrs(&cur, &paper), -1);
    // A deleted questionnaire keeps its tiles reachable.
    ASSERT_EQ(q->Tiles(5)->InsertField(1, 1, 1), 0);
    ASSERT_EQ(q->Delete(5), 0);
    int16_t count = 0;
    ASSERT_NE(q->Tiles(5), nullptr);
    q->Tiles(5)->GetCount(&count, nullptr);
    // This is the tile inserted before the Delete.
    EXPECT_EQ(count, 1);
    // The old generation counts questions and lists text tiles.
    ASSERT_EQ(q->Insert("Q", 0, 1), 0);
    // Three kinds of tile in a row: a field at 1, a grid at 2 and a text at 3. The text list
    // numbers its own entries from 1, so tile 3 becomes index 1.
    CPmlTiles* t = q->Tiles(1);
    ASSERT_EQ(t->InsertField(1, 1, 1), 0);
    ASSERT_EQ(t->InsertGrid(2, 3, 1, "", nullptr, 1, 2), 0);
    ASSERT_EQ(t->InsertText("text", 1, 3), 0);
    EXPECT_EQ(PmlListTextTiles(q), 1);
    int16_t index = 0;
    EXPECT_EQ(PmlFindTextTile(q, 1, 3, &index), 0);
    EXPECT_EQ(index, 1);
    // Tile 2 is the grid, so it has no place in the text list.
    EXPECT_EQ(PmlFindTextTile(q, 1, 2, &index), -4);
    EXPECT_STREQ(PmlGetTextTileText(q, 1), "text");
    EXPECT_EQ(PmlGetTextTileText(q, 2), nullptr);
    PmlDestroyQstnrs(&q);
}

// In an old file a field on a scale of type U is no answer field but a piece of text. Here fields
// 5 and 9 use such a scale and field 6 a real one, so reading has to split them: 6 stays a field,
// while the texts of 5 and 9 wait in a map until the questionnaires are read and turn into text
// tiles.
TEST_F(PmlLists, OldFileQuestionMap) {
    std::string body =
        "<SCALES=2>\r\n   <SCALE=1 TYPE=U NAME=\"U\">\r\n   </SCALE>\r\n"
        "   <SCALE=4 TYPE=C HIGH=2 NAME=\"C\"><SL=1>\"a\"</SL><SL=2>\"b\"</SL>"
        "</SCALE>\r\n</SCALES>\r\n"
        "<FIELDS=3>\r\n<FIELD=5 SCALE=1 REPORTNAME=\"t5\">\"First+text\"</FIELD>\r\n"
        "<FIELD=6 SCALE=4 SINGLELINE REPORTNAME=\"f6\">\"Q6\"</FIELD>\r\n"
        "<FIELD=9 SCALE=1 REPORTNAME=\"t9\">\"Second\"</FIELD>\r\n</FIELDS>\r\n"
        "<QUESTIONNAIRES=1>\r\n<QUESTIONNAIRE=1 UNITS=TWIPS NAME=\"Q\" OTHER=\"\">\r\n"
        "<GROUP X=1><QUESTION=9 INGROUP></QUESTION><QUESTION=6></QUESTION>"
        "<QUESTION=5></QUESTION></QUESTIONNAIRE>\r\n</QUESTIONNAIRES>\r\n";
    // Read the sections by hand to look at the map before the questionnaires
    // free it.
    Make("o.pml", std::string(kOldHead) + body + "</PML>\r\n");
    PML_READER32* r = nullptr;
    ASSERT_EQ(PML_StartReader(&r, Path("o.pml").c_str(), 0), 0);
    // The last argument 0 leaves the reader at the tag itself, so that PmlReadScales can read it.
    ASSERT_EQ(PML_SkipToTag(r, PML_TAG_SCALES, 0), 0);
    CPmlScales* scales = nullptr;
    CPmlFields* fields = nullptr;
    ASSERT_EQ(PmlReadScales(r, &scales, 1), 0);
    EXPECT_EQ(scales->UnscaledNumber(), 1);
    ASSERT_EQ(PmlReadFields(r, &fields, scales, 1), 0);
    int16_t count = 0;
    // The section declares three fields, but two of them became texts, which leaves one.
    fields->GetCount(&count, nullptr);
    EXPECT_EQ(count, 1);
    struct Map {
        int16_t in, out;
        const char* text;
    };
    // The mapped number tells the cases apart: the same number for a real field, -1 for a text,
    // and 0 for number 7, which the file does not have. The plus sign in First+text is read as a
    // blank.
    const Map maps[] = {{6, 6, nullptr}, {5, -1, "First text"}, {9, -1, "Second"}, {7, 0, nullptr}};
    for (const Map& m : maps) {
        // The number is replaced in place, so a copy goes in and the table stays as it is.
        int16_t n = m.in;
        const char* text = nullptr;
        EXPECT_EQ(PmlMapOldFieldNumber(fields, &n, &text), 0);
        EXPECT_EQ(n, m.out);
        EXPECT_STREQ(text, m.text);
    }
    // multi starts at 1 so that the 0 for field 6, which is marked SINGLELINE, is seen to be
    // written.
    int16_t minAns, maxAns, multi = 1;
    fields->GetAns(6, &minAns, &maxAns, &multi);
    EXPECT_EQ(multi, 0);
    PmlDestroyFields(&fields);
    PmlDestroyScales(&scales);
    PML_EndReader(&r, 1);

    // Now the whole file is read. The tiles follow the order of the QUESTION tags, 9, 6, 5, and
    // not the field numbers: tile 1 is the text of 9, tile 2 is field 6 and tile 3 is the text of
    // 5.
    ASSERT_EQ(Open(kOldHead, body), 0);
    const char* text = nullptr;
    EXPECT_EQ(f_->GetTiInlineText(1, 1, &text), 0);
    EXPECT_STREQ(text, "Second");
    int16_t field = 0;
    EXPECT_EQ(f_->GetTiField(1, 2, 1, 1, &field), 0);
    EXPECT_EQ(field, 6);
    EXPECT_EQ(f_->GetTiInlineText(1, 3, &text), 0);
    EXPECT_STREQ(text, "First text");
}

// Each case carries one defect in an otherwise complete set of sections, so the code returned
// belongs to that defect. A malformed or out-of-range value gives -7, a tag where another one is
// due gives -9, and a field on an undefined scale gives -4.
TEST_F(PmlLists, SectionRefusals) {
    // Empty field and questionnaire sections, added to the cases that are meant to fail in the
    // scales.
    std::string fields0 = "<FIELDS=0>\r\n</FIELDS>\r\n<QUESTIONNAIRES=0>\r\n</QUESTIONNAIRES>\r\n";
    // A good scale 1, which takes the later cases past the scale section.
    std::string scale1 =
        "<SCALES=1>\r\n   <SCALE=1 TYPE=W NAME=\"S\">\r\n   </SCALE>\r\n</SCALES>\r\n";
    struct Case {
        const char* name;
        std::string body;
        int16_t rc;
    };
    // Two examples: SCALES=0 promises no scale, so the first SCALE tag stands where the end tag is
    // due and gives -9. With HIGH=2 the levels are 1 and 2, so SL=3 gives -7. The case of the open
    // page ends the questionnaire before its PAGE tag is closed, which is again a tag out of
    // place.
    const Case cases[] = {
        {"more scales than counted",
         "<SCALES=0>\r\n   <SCALE=1 TYPE=W NAME=\"S\"></SCALE></SCALES>" + fields0, -9},
        {"scale count over 999", "<SCALES=1000></SCALES>" + fields0, -7},
        {"scale without name", "<SCALES=1><SCALE=1 TYPE=W></SCALE></SCALES>" + fields0, -7},
        {"level out of range",
         "<SCALES=1><SCALE=1 TYPE=C HIGH=2 NAME=\"S\"><SL=3>\"x\"</SL></SCALE></SCALES>" + fields0,
         -7},
        {"level NA",
         "<SCALES=1><SCALE=1 TYPE=C HIGH=2 NAME=\"S\"><SL=NA>\"x\"</SL></SCALE></SCALES>" + fields0,
         -7},
        {"SH level",
         "<SCALES=1><SCALE=1 TYPE=C HIGH=2 NAME=\"S\"><SH=1>\"x\"</SH></SCALE></SCALES>" + fields0,
         -7},
        {"field on missing scale",
         scale1 + "<FIELDS=1><FIELD=1 SCALE=12 "
                  "REPORTNAME=\"F\">\"Q\"</FIELD></FIELDS><QUESTIONNAIRES=0></QUESTIONNAIRES>",
         -4},
        {"field 2001",
         scale1 + "<FIELDS=1><FIELD=2001 SCALE=1 "
                  "REPORTNAME=\"F\">\"Q\"</FIELD></FIELDS><QUESTIONNAIRES=0></QUESTIONNAIRES>",
         -7},
        {"SINGLELINE in a current file",
         scale1 + "<FIELDS=1><FIELD=1 SCALE=1 "
                  "SINGLELINE>\"Q\"</FIELD></FIELDS><QUESTIONNAIRES=0></QUESTIONNAIRES>",
         -7},
        {"tile on undefined field",
         scale1 + "<FIELDS=0></FIELDS><QUESTIONNAIRES=1><QUESTIONNAIRE=1 NAME=\"\" "
                  "OTHER=\"\"><TILE=1 FIELD=3></TILE></QUESTIONNAIRE></QUESTIONNAIRES>",
         -7},
        {"grid without SCALEDCOLS",
         scale1 + "<FIELDS=1><FIELD=1 "
                  "SCALE=1>\"Q\"</FIELD></FIELDS><QUESTIONNAIRES=1><QUESTIONNAIRE=1><TILE=1 GRID "
                  "FLDROWS=1 FLDCOLS=1></TILE></QUESTIONNAIRE></QUESTIONNAIRES>",
         -7},
        {"QUESTION in a current file",
         scale1 + "<FIELDS=1><FIELD=1 "
                  "SCALE=1>\"Q\"</FIELD></FIELDS><QUESTIONNAIRES=1><QUESTIONNAIRE=1><QUESTION=1></"
                  "QUESTION></QUESTIONNAIRE></QUESTIONNAIRES>",
         -7},
        {"questionnaire 100",
         scale1 + "<FIELDS=0></FIELDS><QUESTIONNAIRES=1><QUESTIONNAIRE=100></QUESTIONNAIRE></"
                  "QUESTIONNAIRES>",
         -7},
        {"page still open",
         scale1 + "<FIELDS=0></FIELDS><QUESTIONNAIRES=1><QUESTIONNAIRE=1 "
                  "MEDIA=PAPER><PAGE=1></QUESTIONNAIRE></QUESTIONNAIRES>",
         -9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(kHead, c.body), c.rc) << c.name;
}

// Reads one paper tile, looks at the values in memory, then saves the file and compares the text.
// The input is loosely written on purpose for the test: attributes and entries stand in another
// order than the writer's, so the comparison shows what the writer settles by itself.
TEST_F(PmlLists, LayoutsAndEntriesReadBack) {
    std::string body =
        "<SCALES=1>\r\n   <SCALE=1 TYPE=C HIGH=2 NAME=\"S\"></SCALE>\r\n</SCALES>\r\n"
        "<FIELDS=1><FIELD=1 SCALE=1>\"Q\"</FIELD></FIELDS>\r\n"
        "<QUESTIONNAIRES=1><QUESTIONNAIRE=1 MEDIA=PAPER WIDTH=1 HEIGHT=1 PAGES=1 "
        "TILES=1 NAME=\"\" OTHER=\"\"><PAGE=1>"
        "<TILE=1 FIELD=1><LAYOUT LABELS=LEFT ENTRYSTY=BOX SCRIGHT>"
        "<ENTRY=2 AT=1,2,3,4><ENTRY=NOANS AT=0,0,9,9 COLOUR=red></TILE>"
        "</PAGE></QUESTIONNAIRE></QUESTIONNAIRES>\r\n";
    ASSERT_EQ(Open(kHead, body), 0);
    int16_t labels = 0, style = 0, right = 0, l, t, r, b;
    EXPECT_EQ(f_->GetTiLayout(1, 1, 1, 1, &labels, &style, &right, nullptr), 0);
    // LABELS=LEFT together with SCRIGHT is read as 3, and the saved text below has LABELS=RIGHT,
    // so the word in a file is not kept as it was read.
    EXPECT_EQ(labels, 3);
    EXPECT_EQ(style, 3);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(f_->GetTiEntry(1, 1, 1, 1, 2, &l, &t, &r, &b), 0);
    EXPECT_EQ(b, 4);
    // The NOANS entry is stored under the number -4.
    EXPECT_EQ(f_->GetTiEntry(1, 1, 1, 1, -4, &l, &t, &r, &b), 0);
    ASSERT_EQ(f_->Save("T", 0, 0, 0), 0);
    std::string s = Read("l.pm3");
    // The writer uses its own order: SCRIGHT comes first in the layout, and NOANS, being -4, comes
    // before entry 2. The COLOUR attribute did not stop the file from opening, but it is not
    // written back.
    EXPECT_NE(s.find("   <QUESTIONNAIRE=1 MEDIA=PAPER WIDTH=1 HEIGHT=1\r\n      PAGES=1 TILES=1\r\n"
                     "      NAME=\"\"\r\n      OTHER=\"\"\r\n   >\r\n\r\n      <PAGE=1>\r\n\r\n"
                     "         <TILE=1 FIELD=1>\r\n"
                     "            <LAYOUT SCRIGHT LABELS=RIGHT ENTRYSTY=BOX>\r\n"
                     "            <ENTRY=NOANS AT=0,0,9,9>\r\n"
                     "            <ENTRY=2 AT=1,2,3,4>\r\n         </TILE>\r\n\r\n"
                     "      </PAGE>\r\n\r\n   </QUESTIONNAIRE>\r\n\r\n"),
              std::string::npos)
        << s;
}

TEST_F(PmlLists, RatingLevelsAndFileLifeCycle) {
    ASSERT_EQ(CreatePmlFileObject(&f_), 0);
    f_->SetClock(PmlFixedClock);
    ASSERT_EQ(f_->New("T", 0), 0);
    ASSERT_EQ(f_->InsertScale("A", PML_SC_RATINGS, 1), 0);
    // A label in position 1 belongs to the middle of the range. For 1 to 10 the middle is 5.5 and
    // the label is written at level 6; for -5 to 0 it is -2.5 and the level is -2. Halves
    // therefore go up, also below zero.
    ASSERT_EQ(f_->SetScRatingRqd(1, 1, 10, 0), 0);
    ASSERT_EQ(f_->SetScRatingLabel(1, 1, "mid"), 0);
    ASSERT_EQ(f_->InsertScale("B", PML_SC_RATINGS, 2), 0);
    ASSERT_EQ(f_->SetScRatingRqd(2, -5, 0, 0), 0);
    ASSERT_EQ(f_->SetScRatingLabel(2, 1, "mid"), 0);
    ASSERT_EQ(f_->SaveAs(Path("r.pm3").c_str(), "T", 0, 0, 1), 0);
    // The record is added to the file that SaveAs has just written, so the save has to come first.
    ASSERT_EQ(f_->StartAppendRcd("x", nullptr, nullptr, 0), 0);
    ASSERT_EQ(f_->SaveAppendRcd(), 0);
    FreePmlFileObject(&f_); // completes the pending write
    std::string s = Read("r.pm3");
    EXPECT_NE(
        s.find("<SCALE=1 TYPE=R LOW=1 HIGH=10\r\n      NAME=\"A\">\r\n      <SL=6>\"mid\"</SL>"),
        std::string::npos);
    EXPECT_NE(
        s.find("<SCALE=2 TYPE=R LOW=-5 HIGH=0\r\n      NAME=\"B\">\r\n      <SL=-2>\"mid\"</SL>"),
        std::string::npos);
    // A blank line parts the definitions from the records. The first pair holds the time text
    // given to StartAppendRcd, and the identifier pair is added without the test setting it.
    EXPECT_NE(s.find("</PML>\r\n\r\n&FDT=x&FID="), std::string::npos);

    // Opened for update and saved: the records are copied as they were and
    // the old file becomes the backup.
    ASSERT_EQ(CreatePmlFileObject(&f_), 0);
    f_->SetClock(PmlFixedClock);
    ASSERT_EQ(f_->Open(Path("r.pm3").c_str(), 2, 0), 0);
    ASSERT_EQ(f_->Save("U", 1, 0, 0), 0);
    // The backup must equal the earlier file byte for byte, which is why s was kept.
    EXPECT_EQ(Read("r.bak"), s);
    std::string again = Read("r.pm3");
    // Only the part from the end tag onwards is compared, because the header changes with the
    // save: it now names U as the last writer.
    EXPECT_EQ(again.substr(again.find("</PML>")), s.substr(s.find("</PML>")));
    EXPECT_NE(again.find("LASTBY=\"U\""), std::string::npos);
    // Definitions only: no records are written.
    ASSERT_EQ(f_->Open(Path("r.pm3").c_str(), 1, 1), 0);
    // Starts at -1 so that the 0 is seen to be written; the file itself does hold a record.
    int32_t count = -1;
    f_->GetRecordCount(&count);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(f_->SaveAs(Path("defs.pm3").c_str(), "U", 0, 0, 0), 0);
    std::string defs = Read("defs.pm3");
    // The blank line that would stand before the first record is still written.
    EXPECT_TRUE(defs.ends_with("</PML>\r\n\r\n"));
}

} // namespace
