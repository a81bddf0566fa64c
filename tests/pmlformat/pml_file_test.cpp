// The file object: new files, saving in both generations, records and round
// trips of every tile kind.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <cstring>
#include <string>

namespace {

// Fixture for the file tests: each test gets a new file object in f_, built on top of what the
// base fixture prepares. The clock is replaced by a fixed one, so the dates in saved text and
// records can be compared literally, as in "Dec 15, 2026 05:30".
class PmlFile : public PmlScratch {
protected:
    // The base part is set up first. The creation is checked with ASSERT because the next line
    // already goes through f_.
    void SetUp() override {
        PmlScratch::SetUp();
        ASSERT_EQ(CreatePmlFileObject(&f_), 0);
        f_->SetClock(PmlFixedClock);
    }
    // Reverse order of SetUp: the file object is released before the base fixture tears down its
    // own part.
    void TearDown() override {
        FreePmlFileObject(&f_);
        PmlScratch::TearDown();
    }
    // A survey with one scale of every kind, fields on them and a paper
    // questionnaire holding a field, a grid and a text tile.
    void Build() {
        // A new file of the current generation already holds scales 1 to 4, so the scales added
        // here start at 5. Later tests rely on these numbers: field 1 uses scale 5, field 2 scale
        // 6, fields 3 and 4 scale 7, field 5 the built-in scale 4.
        ASSERT_EQ(f_->New("Tester", 1), 0);
        ASSERT_EQ(f_->InsertScale("Colours", PML_SC_CHECKBOX, 5), 0);
        // Three boxes plus a free "Other" answer, which the third argument turns on. That is why
        // field 1 can later hold the text "Mauve" besides a box.
        ASSERT_EQ(f_->SetScChkBoxRqd(5, 3, 1, 0, 0), 0);
        const char* colours[] = {"Red", "Green", "Blue"};
        for (int b = 1; b <= 3; ++b)
            ASSERT_EQ(f_->SetScBoxLabelRqd(5, b, colours[b - 1], 0), 0);
        ASSERT_EQ(f_->InsertScale("Many", PML_SC_CHECKBOX, 6), 0);
        // Five boxes, and the fourth argument allows several of them at once. Answers are then
        // stored per box, as F0002M003=1, instead of one value per field.
        ASSERT_EQ(f_->SetScChkBoxRqd(6, 5, 0, 1, 0), 0);
        for (int b = 1; b <= 5; ++b)
            f_->SetScBoxLabelRqd(6, b, ("Box " + std::to_string(b)).c_str(), 0);
        ASSERT_EQ(f_->InsertScale("Rate", PML_SC_RATINGS, 7), 0);
        // The range 1 to 10 matters to the record test, where field 3 refuses the value 11.
        ASSERT_EQ(f_->SetScRatingRqd(7, 1, 10, 1), 0);
        f_->SetScRatingLabel(7, 0, "Poor");
        f_->SetScRatingLabel(7, 1, "Fair");
        f_->SetScRatingLabel(7, 2, "Good");
        ASSERT_EQ(f_->InsertScale("When", PML_SC_DATETIME, 8), 0);
        ASSERT_EQ(f_->SetScDateTimeRqd(8, 1, 1, 0), 0);
        ASSERT_EQ(f_->InsertScale("Count", PML_SC_NUMBER, 9), 0);
        f_->SetScNumberMin(9, 0);
        ASSERT_EQ(f_->InsertScale("Order", PML_SC_RANKED, 10), 0);
        ASSERT_EQ(f_->SetScRankedRqd(10, 3, 0), 0);
        f_->SetScRankLabelRqd(10, 1, "A");
        f_->SetScRankLabelRqd(10, 2, "B");
        f_->SetScRankLabelRqd(10, 3, "C");
        ASSERT_EQ(f_->InsertField(5, "Colour", 1, nullptr), 0);
        ASSERT_EQ(f_->SetFldQuestionText(1, "Your colour?"), 0);
        ASSERT_EQ(f_->InsertField(6, "Boxes", 2, nullptr), 0);
        ASSERT_EQ(f_->InsertField(7, "Rating", 3, nullptr), 0);
        ASSERT_EQ(f_->InsertField(7, "Rating 2", 4, nullptr), 0);
        ASSERT_EQ(f_->InsertField(4, "Memo", 5, nullptr), 0);
        ASSERT_EQ(f_->SetFldAns(5, 1, 0, 1), 0);
        ASSERT_EQ(f_->InsertQstnr("Main", 3, 1), 0);
        ASSERT_EQ(f_->SetQstPaper(1, 12240, 15840, 2, 2), 0);
        ASSERT_EQ(f_->InsertTileField(1, 1, 1, 1), 0);
        ASSERT_EQ(f_->SetTiLayout(1, 1, 1, 3, 8, 1), 0);
        // The fifth argument numbers the entry and the last four are left, top, right and bottom.
        // Negative entry numbers are valid too, so 2 and -2 are two separate entries of the same
        // cell.
        ASSERT_EQ(f_->SetTiEntry(1, 1, 1, 1, 2, 100, 200, 300, 400), 0);
        ASSERT_EQ(f_->SetTiEntry(1, 1, 1, 1, -2, 10, 20, 30, 40), 0);
        // One row and two columns on page 1, stored as tile 2. The cells are filled one by one
        // below with fields 3 and 1, then FinishGrid is called once they and the labels are set.
        ASSERT_EQ(f_->InsertTileGrid(1, 1, 2, 1, "Grid", nullptr, 1, 2), 0);
        ASSERT_EQ(f_->SetTiField(1, 2, 1, 1, 3), 0);
        ASSERT_EQ(f_->SetTiField(1, 2, 1, 2, 1), 0);
        // The bare line feed is deliberate input: after saving and opening, the label comes back
        // with a carriage return and line feed.
        ASSERT_EQ(f_->SetGridScLabelSuffix(1, 2, 0, 1, "Col\none", "pts"), 0);
        ASSERT_EQ(f_->SetGridFldLabelPrefix(1, 2, 1, 0, "Row", "Q"), 0);
        ASSERT_EQ(f_->SetTiEntry(1, 2, 1, 2, 3, 1, 1, 2, 2), 0);
        ASSERT_EQ(f_->FinishGrid(1, 2), 0);
        // The byte pairs FF 19 and FF 11 switch bold on and off; in the file they appear as <B>
        // and </B>. The tile goes on page 2 as number 3.
        ASSERT_EQ(f_->InsertTileText(1, "Thanks \xFF\x19so\xFF\x11 much", 2, 3), 0);
        ASSERT_EQ(f_->SetTiPosition(1, 3, 1, 2), 0);
    }
    CPmlFile* f_ = nullptr;
};

TEST_F(PmlFile, NewFileIsWrittenAsDocumented) {
    // The target exists beforehand, so the save has to move its old content to new.bak rather than
    // lose it.
    Make("new.pm3", "previous");
    ASSERT_EQ(f_->New("Tester", 1), 0);
    PML_FILEHDR h;
    // The header is read before saving because its identifier is needed to build the expected text
    // below.
    ASSERT_EQ(f_->GetFileHdr(&h), 0);
    EXPECT_EQ(h.revNumber, 0);
    EXPECT_STREQ(h.revision, "");
    EXPECT_STREQ(h.createdBy, "Tester");
    EXPECT_TRUE(TestMorvellUID(h.createdUid, 1));
    ASSERT_EQ(f_->SaveAs(Path("new.pm3").c_str(), "Tester", 1, 0, 0), 0);
    EXPECT_EQ(f_->Mode(), 0);
    std::string s = Read("new.pm3");
    // The whole file is compared, so line ends, indents and blank lines count as well. Names are
    // stored encoded: a space becomes a plus sign and a hyphen %2D. The four scales come from New,
    // as the test inserts none.
    std::string expect =
        std::string("<PML REVISION=\"0.9J\"\r\n     CREATEDON=\"Dec 15, 2026 05:30\" "
                    "CREATEDBY=\"Tester\" CREATEDUID=\"") +
        h.createdUid +
        "\"\r\n     LASTON=\"Dec 15, 2026 05:30\" LASTBY=\"Tester\"\r\n>\r\n\r\n"
        "<SCALES=4>\r\n\r\n"
        "   <SCALE=1 TYPE=W\r\n      NAME=\"Unspecified+Written\">\r\n"
        "   </SCALE>\r\n\r\n"
        "   <SCALE=2 TYPE=W AUTOPOST\r\n"
        "      NAME=\"Short+Countable+Written+%2D%2D+Single+answer\">\r\n"
        "   </SCALE>\r\n\r\n"
        "   <SCALE=3 TYPE=WM AUTOPOST\r\n"
        "      NAME=\"Short+Countable+Written+%2D%2D+Multiple+answer\">\r\n"
        "   </SCALE>\r\n\r\n"
        "   <SCALE=4 TYPE=W GENTEXT\r\n"
        "      NAME=\"Non%2Drepeating+or+Long+Memo+Written+Answers\">\r\n"
        "   </SCALE>\r\n\r\n"
        "</SCALES>\r\n\r\n"
        "<FIELDS=0>\r\n\r\n</FIELDS>\r\n\r\n"
        "<QUESTIONNAIRES=0>\r\n\r\n</QUESTIONNAIRES>\r\n\r\n</PML>\r\n\r\n";
    EXPECT_EQ(s, expect);
    EXPECT_EQ(Read("new.bak"), "previous");
    EXPECT_TRUE(Names("PML*.tmp").empty());
    // The lists stay; a second save needs the object opened or made anew.
    int16_t count = 0;
    EXPECT_EQ(f_->GetScaleCount(&count, nullptr), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(f_->SaveAs(Path("again.pm3").c_str(), "Tester", 1, 0, 0), -4);
}

// A field's head names its answer rules (the current generation gives every
// field an identifier after them); the older generation knows only that an
// answer is required, and numbers the scales its own way.
TEST_F(PmlFile, FieldHeadsCarryTheirAnswerRules) {
    // One row per field. The first three values go to SetFldAns, and the row's position gives the
    // field number that both expected heads contain.
    struct Case {
        int min, max, multiLine;
        const char* head;    // of the current generation
        const char* oldHead; // of the older one
    };
    // The rows probe the limits. A maximum of 250 is written but 251 is dropped, and a minimum of
    // 249 is written but 250 is dropped. The older heads turn a kept minimum into MUSTANSWER, so
    // 249 gives MUSTANSWER and 250 gives nothing.
    const Case cases[] = {
        {1, 3, 1, "<FIELD=1 SCALE=4 MUSTMIN=1 MUSTMAX=3 MULTILINE UID=\"",
         "<FIELD=1 SCALE=3 MUSTANSWER MUSTMAX=3\r\n"},
        {0, 250, 0, "<FIELD=2 SCALE=4 MUSTMAX=250 UID=\"", "<FIELD=2 SCALE=3 MUSTMAX=250\r\n"},
        {249, 251, 0, "<FIELD=3 SCALE=4 MUSTMIN=249 UID=\"", "<FIELD=3 SCALE=3 MUSTANSWER\r\n"},
        {250, 0, 1, "<FIELD=4 SCALE=4 MULTILINE UID=\"", "<FIELD=4 SCALE=3\r\n"},
    };
    for (const int old : {0, 1}) {
        ASSERT_EQ(f_->New("Tester", old ? 0 : 1), 0);
        // The older generation starts without the built-in memo scale, so the test adds a written
        // scale as number 4. In the saved file it turns up as scale 3, which is why every older
        // head says SCALE=3.
        if (old) ASSERT_EQ(f_->InsertScale("Memo", PML_SC_WRITTEN, 4), 0);
        if (old) ASSERT_EQ(f_->SetScWrittenStat(4, 3), 0);
        int n = 0;
        for (const Case& c : cases) {
            ++n;
            ASSERT_EQ(f_->InsertField(4, "F", n, nullptr), 0) << n;
            ASSERT_EQ(f_->SetFldAns(n, c.min, c.max, c.multiLine), 0) << n;
        }
        const std::string name = old ? "old.pml" : "new.pm3";
        ASSERT_EQ(f_->SaveAs(Path(name).c_str(), "Tester", 1, old, 0), 0);
        const std::string s = Read(name);
        for (const Case& c : cases) {
            // The three blanks are the indent of a field tag, so the match also checks its level.
            const std::string head = std::string("   ") + (old ? c.oldHead : c.head);
            EXPECT_NE(s.find(head), std::string::npos) << head << "\n" << s;
        }
        ASSERT_EQ(f_->Close(0), 0);
    }
}

TEST_F(PmlFile, RoundTripOfEveryTileKind) {
    Build();
    ASSERT_EQ(f_->SaveAs(Path("all.pm3").c_str(), "Tester", 0, 0, 0), 0);
    std::string first = Read("all.pm3");
    ASSERT_EQ(f_->Close(0), 0);
    // Opened with mode 2 because the test saves under the same name at the end; mode 1, used in
    // other tests, opens read-only.
    ASSERT_EQ(f_->Open(Path("all.pm3").c_str(), 2, 0), 0);
    const char* text = nullptr;
    EXPECT_EQ(f_->GetFldQuestionText(1, &text), 0);
    EXPECT_STREQ(text, "Your colour?");
    int16_t kind = 0, t = 0, rows, cols, l, tp, r, b, beside, width;
    EXPECT_EQ(f_->GetScType(10, &kind), 0);
    EXPECT_EQ(kind, PML_SC_RANKED);
    EXPECT_EQ(f_->GetScRatingLabel(7, 1, &text), 0);
    EXPECT_STREQ(text, "Fair");
    EXPECT_EQ(f_->GetTiEntry(1, 1, 1, 1, -2, &l, &tp, &r, &b), 0);
    EXPECT_EQ(r, 30);
    EXPECT_EQ(f_->GetGridProp(1, 2, &rows, &cols, nullptr, &text, nullptr), 0);
    EXPECT_EQ(cols, 2);
    EXPECT_STREQ(text, "Grid");
    EXPECT_EQ(f_->GetGridScLabelSuffix(1, 2, 0, 1, &text, nullptr), 0);
    EXPECT_STREQ(text, "Col\r\none");
    EXPECT_EQ(f_->GetTiInlineText(1, 3, &text), 0);
    EXPECT_STREQ(text, "Thanks \xFF\x19so\xFF\x11 much");
    EXPECT_EQ(f_->GetTiPosition(1, 3, &beside, &width), 0);
    EXPECT_EQ(beside, 1);
    EXPECT_EQ(width, 2);
    int16_t page = 0;
    EXPECT_EQ(f_->GetTiPage(1, 3, &page), 0);
    EXPECT_EQ(page, 2);
    EXPECT_EQ(f_->EnumTiles(1, &t, &kind), 0);
    // Writing what was read gives the same definitions.
    ASSERT_EQ(f_->Save("Tester", 0, 0, 0), 0);
    // The comparison includes the header with its dates, which stay equal only because the clock
    // is fixed.
    EXPECT_EQ(Read("all.pm3"), first);
    EXPECT_NE(first.find("      <PAGE=2>\r\n\r\n         <TILE=3 TEXT TIRIGHT TIWIDTH=2>\r\n"
                         "\"Thanks+<B>so</B>+much\"\r\n         </TILE>"),
              std::string::npos);
}

TEST_F(PmlFile, OldGeneration) {
    // No scales exist after New with 0, so numbering starts at 1. On saving, the file gets its
    // three standard scales first: own scale 1 becomes 2, scale 3 becomes 3, the checkbox scale 2
    // becomes 4 and the date scale 4 becomes 5.
    ASSERT_EQ(f_->New("Tester", 0), 0);
    ASSERT_EQ(f_->InsertScale("Single", PML_SC_WRITTEN, 1), 0);
    // Forty characters are more than this generation stores; the expected text below has the name
    // cut to 30.
    ASSERT_EQ(f_->InsertScale(std::string(40, 'c').c_str(), PML_SC_CHECKBOX, 2), 0);
    ASSERT_EQ(f_->SetScChkBoxRqd(2, 2, 0, 0, 0), 0);
    ASSERT_EQ(f_->InsertScale("Multi", PML_SC_WRITTEN, 3), 0);
    ASSERT_EQ(f_->SetScWrittenStat(3, 1), 0);
    ASSERT_EQ(f_->InsertScale("When", PML_SC_DATETIME, 4), 0);
    ASSERT_EQ(f_->SetScDateTimeRqd(4, 1, 1, 0), 0);
    for (int k = 1; k <= 10; ++k)
        ASSERT_EQ(f_->InsertField(k == 3 ? 3 : 2, "F", k, nullptr), 0);
    ASSERT_EQ(f_->InsertQstnr("Q", 0, 1), 0);
    ASSERT_EQ(f_->InsertTileField(1, 3, 0, 1), 0);
    // This generation stores a text tile as a field on scale 1. With ten real fields present, the
    // two texts become fields 11 and 12, hence FIELDS=12 in the file.
    ASSERT_EQ(f_->InsertTileText(1, "First", 0, 2), 0);
    ASSERT_EQ(f_->InsertTileText(1, "x", 0, 3), 0);
    ASSERT_EQ(f_->SaveAs(Path("old.pml").c_str(), "Tester", 0, 1, 0), 0);
    std::string s = Read("old.pml");
    EXPECT_NE(s.find("<PML REVISION=\"0.9G\""), std::string::npos);
    EXPECT_NE(s.find("<SCALES=5>\r\n\r\n   <SCALE=1 TYPE=U\r\n      "
                     "NAME=\"Unscaled+text+%28no+data%29\">\r\n   </SCALE>\r\n\r\n"
                     "   <SCALE=2 TYPE=W\r\n      NAME=\"Written%2FOpen%2D%2DSingle+answer\">\r\n"
                     "   </SCALE>\r\n\r\n   <SCALE=3 TYPE=WM\r\n"
                     "      NAME=\"Written%2FOpen%2D%2DMultiple+answer\">\r\n   </SCALE>\r\n\r\n"
                     "   <SCALE=4 TYPE=C HIGH=2\r\n      NAME=\"" +
                     std::string(30, 'c') + "\">\r\n"),
              std::string::npos);
    EXPECT_NE(s.find("   <SCALE=5 TYPE=D DAYFIRST\r\n"), std::string::npos);
    EXPECT_NE(s.find("<FIELDS=12>"), std::string::npos);
    EXPECT_NE(s.find("   <FIELD=3 SCALE=3\r\n"), std::string::npos);
    EXPECT_NE(s.find("   <FIELD=1 SCALE=4\r\n"), std::string::npos);
    EXPECT_NE(s.find("   <FIELD=11 SCALE=1\r\n      REPORTNAME=\"Untitled+11\">\r\n\"First\""),
              std::string::npos);
    EXPECT_NE(s.find("   <FIELD=12 SCALE=1\r\n      REPORTNAME=\"Untitled+12\">\r\n\"+\""),
              std::string::npos);
    EXPECT_NE(s.find("         <QUESTION=12>\r\n         </QUESTION>"), std::string::npos);
    // Read back: the text questions become text tiles again.
    ASSERT_EQ(f_->Close(0), 0);
    ASSERT_EQ(f_->Open(Path("old.pml").c_str(), 1, 0), 0);
    EXPECT_EQ(f_->Was16Bit(), 1);
    int16_t count = 0;
    // Fields 11 and 12 have been turned back into tiles, so only the ten real fields are counted.
    EXPECT_EQ(f_->GetFldCount(&count, nullptr), 0);
    EXPECT_EQ(count, 10);
    const char* text = nullptr;
    EXPECT_EQ(f_->GetTiInlineText(1, 2, &text), 0);
    EXPECT_STREQ(text, "First");
    int16_t field = 0;
    EXPECT_EQ(f_->GetTiField(1, 1, 1, 1, &field), 0);
    EXPECT_EQ(field, 3);
    int16_t kind = 0, dayFirst = 0;
    // The scales keep the numbers they had in the file, so the date scale inserted as 4 is now
    // found as 5.
    EXPECT_EQ(f_->GetScType(5, &kind), 0);
    EXPECT_EQ(kind, PML_SC_DATETIME);
    EXPECT_EQ(f_->GetScDateTimeRqd(5, &dayFirst, nullptr, nullptr), 0);
    EXPECT_EQ(dayFirst, 1);
}

TEST_F(PmlFile, AppendAndReadRecords) {
    Build();
    // The last argument keeps the file open after the definitions are written, which
    // StartAppendRcd needs. The save is completed by Close(0).
    ASSERT_EQ(f_->SaveAs(Path("r.pm3").c_str(), "Tester", 0, 0, 1), 0);
    char id[14];
    GetMorvellUID(id);
    // With no date given, the record takes the time from the clock. The pairs come out in a fixed
    // order: date, identifier, document number, source.
    ASSERT_EQ(f_->StartAppendRcd(nullptr, id, "web", 7), 0);
    EXPECT_EQ(f_->BuiltRecord(),
              std::string("&FDT=Dec+15%2C+26+05%3A30&FID=") + id + "&FDOC=7&FSRC=web");
    // A box can be given by number or by label, and the label's case does not matter: "3" and "box
    // 5" choose boxes 3 and 5. On this scale the second call adds a box instead of replacing the
    // first.
    EXPECT_EQ(f_->SetFieldValueStr(2, 0, 0, "3"), 0);
    EXPECT_EQ(f_->SetFieldValueStr(2, 0, 0, "box 5"), 0);
    EXPECT_EQ(f_->SetFieldValueStr(1, 0, 0, "other"), 0);
    EXPECT_EQ(f_->SetFieldValueStr(1, 0, 0, "green"), 0); // replaces the first value
    // The second argument set to 1 addresses the "Other" text, stored under its own name F0001O,
    // so the chosen box stays as it is.
    EXPECT_EQ(f_->SetFieldValueStr(1, 1, 0, "Mauve"), 0);
    EXPECT_EQ(f_->SetFieldValueStr(3, 0, 0, "11"), -2);
    // 253 lies outside 1 to 10 yet is accepted, as it is a special code; read back as a label it
    // gives "ExplicitNA".
    EXPECT_EQ(f_->SetFieldValueStr(3, 0, 0, "253"), 0);
    EXPECT_EQ(f_->SetFieldValueInt(4, 0, 7), 0);
    EXPECT_EQ(f_->SetFieldValueStr(5, 0, 0, "a b&c"), 0);
    // A label the scale does not know is refused, and the earlier answer survives: the record
    // still says F0001=2, which is Green.
    EXPECT_EQ(f_->SetFieldValueStr(1, 0, 0, "purple"), -2);
    // No field 1999 is defined, but the value is taken and written all the same.
    EXPECT_EQ(f_->SetFieldValueInt(1999, 0, 999), 0);
    // The nine characters skipped are "&FSRC=web" itself, leaving only the answers. They stand in
    // the order in which they were first set, so field 2 comes before field 1.
    EXPECT_EQ(f_->BuiltRecord().substr(f_->BuiltRecord().find("&FSRC=web") + 9),
              "&F0002M003=1&F0002M005=1&F0001=2&F0001O=Mauve&F0003=253&F0004=7&F0005=a+b%26c"
              "&F1999=999");
    EXPECT_EQ(f_->SaveAppendRcd(), 0);
    ASSERT_EQ(f_->StartAppendRcd("Jan 1, 27 10:00", nullptr, nullptr, 0), 0);
    EXPECT_EQ(f_->SaveAppendRcd(), 0);
    ASSERT_EQ(f_->Close(0), 0);
    EXPECT_TRUE(Names("PML*.tmp").empty());

    ASSERT_EQ(f_->Open(Path("r.pm3").c_str(), 1, 0), 0);
    int32_t count = 0;
    EXPECT_EQ(f_->GetRecordCount(&count), 0);
    EXPECT_EQ(count, 2);
    // Records count from 1, so with two records both 0 and 3 are out of range.
    EXPECT_EQ(f_->GotoRecord(0), -4);
    EXPECT_EQ(f_->GotoRecord(3), -4);
    ASSERT_EQ(f_->GotoRecord(1), 0);
    const char* text = nullptr;
    // The last argument chooses labels (1) or stored codes (0). Several chosen boxes are joined
    // with semicolons.
    EXPECT_EQ(f_->GetFieldValueStr(2, 0, &text, 1), 0);
    EXPECT_STREQ(text, "Box 3;Box 5");
    EXPECT_EQ(f_->GetFieldValueStr(2, 0, &text, 0), 0);
    EXPECT_STREQ(text, "3;5");
    EXPECT_EQ(f_->GetFieldValueStr(1, 0, &text, 1), 0);
    EXPECT_STREQ(text, "Green");
    EXPECT_EQ(f_->GetFieldValueStr(1, 1, &text, 0), 0);
    EXPECT_STREQ(text, "Mauve");
    EXPECT_EQ(f_->GetFieldValueStr(3, 0, &text, 1), 0);
    EXPECT_STREQ(text, "ExplicitNA");
    EXPECT_EQ(f_->GetFieldValueStr(5, 0, &text, 1), 0);
    EXPECT_STREQ(text, "a b&c");
    EXPECT_EQ(f_->GetFieldValueStr(PML_FC_FSRC, 0, &text, 0), 0);
    EXPECT_STREQ(text, "web");
    int16_t v = -1;
    EXPECT_EQ(f_->GetFieldValueInt(4, &v), 0);
    EXPECT_EQ(v, 7);
    int16_t box = 0;
    // The variable is both cursor and result: start it at 0 and pass it back unchanged. After
    // boxes 3 and 5 the call returns -1 for the end.
    EXPECT_EQ(f_->EnumMultiCbValues(2, &box), 0);
    EXPECT_EQ(box, 3);
    EXPECT_EQ(f_->EnumMultiCbValues(2, &box), 0);
    EXPECT_EQ(box, 5);
    EXPECT_EQ(f_->EnumMultiCbValues(2, &box), -1);
    EXPECT_EQ(f_->FldHasOther(1), 0);
    EXPECT_EQ(f_->FldHasOther(2), -2);
    ASSERT_EQ(f_->GotoRecord(2), 0);
    // The second record has no answers. The result is -2, and v is reset to 0 rather than keeping
    // the 7 read before.
    EXPECT_EQ(f_->GetFieldValueInt(4, &v), -2);
    EXPECT_EQ(v, 0);
    box = 0;
    // An unanswered field gives -2 at once, which differs from the -1 that ends a list.
    EXPECT_EQ(f_->EnumMultiCbValues(2, &box), -2);
    EXPECT_EQ(f_->GetFieldValueStr(PML_FC_FDT, 0, &text, 0), 0);
    EXPECT_STREQ(text, "Jan 1, 27 10:00");
    // A read-only file may not be saved under its own name.
    EXPECT_EQ(f_->SaveAs(Path("R.PM3").c_str(), "Tester", 1, 0, 0), -4);
    // Another name copies the records byte for byte.
    ASSERT_EQ(f_->SaveAs(Path("copy.pm3").c_str(), "Tester", 1, 0, 0), 0);
    std::string a = Read("r.pm3"), b = Read("copy.pm3");
    // Only the part from the closing tag on is compared, since that is where the records are.
    EXPECT_EQ(a.substr(a.find("</PML>")), b.substr(b.find("</PML>")));
}

TEST_F(PmlFile, AbandonedSaveKeepsTheTarget) {
    Make("keep.pm3", "old content");
    ASSERT_EQ(f_->New("Tester", 1), 0);
    ASSERT_EQ(f_->SaveAs(Path("keep.pm3").c_str(), "Tester", 1, 0, 1), 0);
    // Closing with 1 gives up the pending save, while Close(0) completes it. The old target must
    // be untouched and no temporary file left.
    ASSERT_EQ(f_->Close(1), 0);
    EXPECT_EQ(Read("keep.pm3"), "old content");
    EXPECT_TRUE(Names("PML*.tmp").empty());
}

TEST_F(PmlFile, UnknownAttributesStillOpen) {
    // Each kind of tag carries one attribute the reader does not know: NEW, X, SHINY, COLOUR and
    // ODD. The record also lacks a final line end and must still be counted.
    Make("u.pm3", "<PML REVISION=\"0.9J\" CREATEDBY=\"T\" NEW=1>\r\n<SCALES=1 X>\r\n"
                  "   <SCALE=1 TYPE=W SHINY NAME=\"S\">\r\n   </SCALE>\r\n</SCALES>\r\n"
                  "<FIELDS=1>\r\n   <FIELD=1 SCALE=1 COLOUR=red REPORTNAME=\"F\">\"Q\"</FIELD>\r\n"
                  "</FIELDS>\r\n<QUESTIONNAIRES=1>\r\n   <QUESTIONNAIRE=1>\r\n"
                  "      <TILE=1 FIELD=1 ODD>\r\n      </TILE>\r\n   </QUESTIONNAIRE>\r\n"
                  "</QUESTIONNAIRES>\r\n</PML>\r\n&FDT=x&F0001=yes");
    ASSERT_EQ(f_->Open(Path("u.pm3").c_str(), 1, 0), 0);
    int32_t count = 0;
    f_->GetRecordCount(&count);
    EXPECT_EQ(count, 1);
    const char* name = nullptr;
    EXPECT_EQ(f_->GetQstName(1, &name), 0);
    // A questionnaire without a name is no error: the call succeeds and hands back a null pointer.
    EXPECT_STREQ(name, nullptr);
    struct Bad {
        const char* scale;
        int16_t rc;
    };
    // These scales are refused, unlike those with unknown attributes: ORDERED on a TYPE=C scale,
    // the older generation's TYPE=U in a 0.9J file, LOW on a written scale, and a range whose ends
    // are equal.
    const Bad bad[] = {{"<SCALE=1 TYPE=C ORDERED HIGH=2 NAME=\"S\">", -11},
                       {"<SCALE=1 TYPE=U NAME=\"S\">", -7},
                       {"<SCALE=1 TYPE=W LOW=1 NAME=\"S\">", -7},
                       {"<SCALE=1 TYPE=R LOW=5 HIGH=5 NAME=\"S\">", -7}};
    for (const Bad& c : bad) {
        f_->Close(0);
        Make("b.pm3", std::string("<PML REVISION=\"0.9J\" CREATEDBY=\"T\">\r\n<SCALES=1>") +
                          c.scale +
                          "</SCALE></SCALES><FIELDS=0></FIELDS><QUESTIONNAIRES=0>"
                          "</QUESTIONNAIRES></PML>");
        EXPECT_EQ(f_->Open(Path("b.pm3").c_str(), 1, 0), c.rc) << c.scale;
    }
}

TEST(PmlScaleList, Rules) {
    CPmlScales* s = nullptr;
    ASSERT_EQ(PmlCreateScales(&s, 0), 0);
    // The number 1000 is refused for a valid type, and then type 8 for a valid number.
    EXPECT_EQ(s->Insert("x", 2, 1000), -4);
    EXPECT_EQ(s->Insert("x", 8, 1), -4);
    for (int n = 4; n <= 6; ++n)
        ASSERT_EQ(s->Insert("c", PML_SC_CHECKBOX, n), 0);
    // Deleting leaves a gap and does not renumber, so the enumeration goes from 4 straight to 6.
    EXPECT_EQ(s->Delete(5), 0);
    int16_t cur = 0, count = 0;
    EXPECT_EQ(s->EnumScales(&cur), 0);
    EXPECT_EQ(cur, 4);
    EXPECT_EQ(s->EnumScales(&cur), 0);
    EXPECT_EQ(cur, 6);
    EXPECT_EQ(s->EnumScales(&cur), -1);
    ASSERT_EQ(s->Insert("c", PML_SC_CHECKBOX, 5), 0);
    // Inserting at a number in use replaces that scale, so the count stays at three.
    ASSERT_EQ(s->Insert("again", PML_SC_CHECKBOX, 5), 0);
    s->GetCount(&count, nullptr);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(s->SetChkBoxRqd(4, 5, 1, 0, 0), 0);
    EXPECT_EQ(s->SetChkBoxStat(4, 1, 0), -4);
    const char* text = nullptr;
    // "Other" is reached as the box after the last one, here box 6 of five. Without "Other", as on
    // scale 6 below, the same number is refused.
    EXPECT_EQ(s->GetBoxLabelRqd(4, 6, &text, nullptr), 0);
    EXPECT_STREQ(text, "Other");
    ASSERT_EQ(s->SetChkBoxRqd(6, 5, 0, 0, 0), 0);
    EXPECT_EQ(s->GetBoxLabelRqd(6, 6, &text, nullptr), -4);
    ASSERT_EQ(s->SetChkBoxStat(6, 2, 1), 0);
    // Whether a box may carry a value depends on the setting before it: refused under 2, accepted
    // under 3.
    EXPECT_EQ(s->SetBoxLabelRqd(6, 1, "x", 1), -4);
    ASSERT_EQ(s->SetChkBoxStat(6, 3, 0), 0);
    EXPECT_EQ(s->SetBoxLabelRqd(6, 1, "x", 1), 0);
    float v = 0;
    EXPECT_EQ(s->GetBoxValue(6, 2, &v), 0);
    // Box 2 was given no value. The call still succeeds, so callers must test the result with
    // PML_IsFloatEmpty.
    EXPECT_TRUE(PML_IsFloatEmpty(v));
    ASSERT_EQ(s->Insert("r", PML_SC_RATINGS, 7), 0);
    EXPECT_EQ(s->SetRatingRqd(7, 5, 5, 0), -4);
    EXPECT_STREQ(CPmlScales::GetStrForType(1), "Undefined");
    EXPECT_STREQ(CPmlScales::GetStrForType(9), "Undefined");
    EXPECT_STREQ(CPmlScales::GetStrForType(5), "Date-Time");
    PmlDestroyScales(&s);
    EXPECT_EQ(s, nullptr);
}

TEST(PmlTileList, EntriesAndGrids) {
    CPmlTiles* t = nullptr;
    ASSERT_EQ(PmlCreateTiles(&t, 0), 0);
    EXPECT_EQ(t->InsertGrid(2, 2, 2, "", nullptr, 1, 1), -4);
    ASSERT_EQ(t->InsertField(4, 1, 5), 0);
    // The right edge 5 lies left of the left edge 10, so the rectangle is refused.
    EXPECT_EQ(t->SetEntry(5, 1, 1, 1, 10, 10, 5, 20), -4);
    ASSERT_EQ(t->SetEntry(5, 1, 1, -3, 1, 2, 3, 4), 0);
    int16_t e = 0, l, tp, r, b;
    // Starting from 0 also finds negative entries, so -3 is returned first and the list then ends.
    EXPECT_EQ(t->EnumEntries(5, 1, 1, &e, &l, &tp, &r, &b), 0);
    EXPECT_EQ(e, -3);
    EXPECT_EQ(t->EnumEntries(5, 1, 1, &e, &l, &tp, &r, &b), -1);
    // The sign of a missing entry decides the code: -2 for a negative number, -1 for a positive
    // one.
    EXPECT_EQ(t->GetEntry(5, 1, 1, -1, &l, &tp, &r, &b), -2);
    EXPECT_EQ(t->GetEntry(5, 1, 1, 1, &l, &tp, &r, &b), -1);
    ASSERT_EQ(t->SetEntry(5, 1, 1, 251, 1, 1, 2, 2), 0);
    EXPECT_EQ(t->GetEntry(5, 1, 1, 251, &l, &tp, &r, &b), 0);
    e = 0;
    // A tile that does not exist gives -4, so it cannot be mistaken for the end of the entries.
    EXPECT_EQ(t->EnumEntries(9, 1, 1, &e, &l, &tp, &r, &b), -4);
    int16_t count = 0;
    // Number 5 was a field tile; the text takes its place and the count stays 1.
    ASSERT_EQ(t->InsertText("x", 1, 5), 0);
    t->GetCount(&count, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(t->FinishGrid(5, nullptr), -4);
    CPmlFields* f = nullptr;
    PmlCreateFields(&f, 0);
    // With a field list supplied the call gets further, but tile 5 is now a text and not a grid,
    // hence -2.
    EXPECT_EQ(t->FinishGrid(5, f), -2);
    EXPECT_STREQ(CPmlTiles::GetStrForEntStyle(6), "Ruler");
    EXPECT_STREQ(CPmlTiles::GetStrForLabelsAt(0), "Undefined");
    PmlDestroyFields(&f);
    PmlDestroyTiles(&t);
}

} // namespace

namespace {

TEST_F(PmlFile, MultipleAnswerBoxIsWrittenAsItsOwnCode) {
    ASSERT_EQ(f_->New("Tester", 1), 0);
    ASSERT_EQ(f_->InsertScale("Many", PML_SC_CHECKBOX, 5), 0);
    ASSERT_EQ(f_->SetScChkBoxRqd(5, 4, 0, 1, 0), 0);
    ASSERT_EQ(f_->InsertField(5, "Many", 3, nullptr), 0);
    // The fourth argument asks for the older generation, and the last keeps the file open for the
    // record that follows.
    ASSERT_EQ(f_->SaveAs(Path("m.pm3").c_str(), "Tester", 0, 1, 1), 0);
    ASSERT_EQ(f_->StartAppendRcd("d", nullptr, nullptr, 0), 0);
    ASSERT_EQ(f_->SetFieldValueStr(3, 0, 0, "3"), 0);
    ASSERT_EQ(f_->SaveAppendRcd(), 0);
    ASSERT_EQ(f_->Close(0), 0);
    // Box 3 of field 3 is written as F0003M003=1, also in the older generation. The date "d" goes
    // in as given, and the identifier, document number and source left out produce no pairs.
    EXPECT_TRUE(Read("m.pm3").ends_with("</PML>\r\n\r\n&FDT=d&F0003M003=1\r\n"));
}

} // namespace

namespace {

TEST_F(PmlFile, PairWithoutBoxIsNoChosenBox) {
    // The record holds F0001=1, which names no box, before F0001M002=1, which names box 2. Only
    // the second may count as a chosen box, both when enumerating and when reading the value as
    // text.
    Make("b.pm3", "<PML REVISION=\"0.9J\" CREATEDBY=\"T\">\r\n<SCALES=1>\r\n"
                  "   <SCALE=1 TYPE=M HIGH=3 NAME=\"S\"></SCALE>\r\n</SCALES>\r\n"
                  "<FIELDS=1><FIELD=1 SCALE=1 REPORTNAME=\"F\">\"Q\"</FIELD></FIELDS>\r\n"
                  "<QUESTIONNAIRES=0></QUESTIONNAIRES>\r\n</PML>\r\n"
                  "&FDT=x&F0001=1&F0001M002=1\r\n");
    ASSERT_EQ(f_->Open(Path("b.pm3").c_str(), 1, 0), 0);
    ASSERT_EQ(f_->GotoRecord(1), 0);
    int16_t box = 0;
    EXPECT_EQ(f_->EnumMultiCbValues(1, &box), 0);
    EXPECT_EQ(box, 2);
    EXPECT_EQ(f_->EnumMultiCbValues(1, &box), -1);
    const char* text = nullptr;
    EXPECT_EQ(f_->GetFieldValueStr(1, 0, &text, 0), 0);
    EXPECT_STREQ(text, "2");
}

} // namespace
