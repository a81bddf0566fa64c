// Writer primitives: temporary file, backup, atomic replace and the tag texts.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds the writer a test has open. Starting a write fills w_, and finishing or abandoning it sets
// it back to null, so one member serves several writes in turn.
class PmlWriter : public PmlScratch {
protected:
    // A failed assertion can leave a test with its write still open. It is abandoned before the
    // base fixture's own clean-up, while the scratch folder is still in use.
    void TearDown() override {
        if (w_) PmlAbortWriteAppend(&w_);
        PmlScratch::TearDown();
    }
    // Clearing the whole record makes its unset texts empty. The name of the creator is filled in
    // because a header without one is refused.
    PML_FILEHDR Hdr(const char* by = "Tester") {
        PML_FILEHDR h;
        std::memset(&h, 0, sizeof h);
        std::strcpy(h.createdBy, by);
        return h;
    }
    PML_WRITER32* w_ = nullptr;
};

TEST_F(PmlWriter, HeaderTagOfBothGenerations) {
    PML_FILEHDR h = Hdr();
    std::strcpy(h.createdUid, "abcd-efgh-ijk");
    std::strcpy(h.lastBy, "A&B");
    ASSERT_EQ(PmlStartWrite(&w_, Path("s.pm3").c_str(), &h, 0, 0, PmlFixedClock), 0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_EQ(Read("s.pm3"), "<PML REVISION=\"0.9J\"\r\n"
                             "     CREATEDON=\"Dec 15, 2026 05:30\" CREATEDBY=\"Tester\" "
                             "CREATEDUID=\"abcd-efgh-ijk\"\r\n"
                             "     LASTON=\"Dec 15, 2026 05:30\" LASTBY=\"A%26B\"\r\n>\r\n\r\n");
    h = Hdr("Old Timer");
    std::strcpy(h.createdUid, "abcd-efgh-ijk");
    // The fifth argument chooses the old generation: revision 0.9G, and the identifier set above
    // is left out of the tag.
    ASSERT_EQ(PmlStartWrite(&w_, Path("o.pml").c_str(), &h, 0, 1, PmlFixedClock), 0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_EQ(Read("o.pml"), "<PML REVISION=\"0.9G\"\r\n"
                             "     CREATEDON=\"Dec 15, 2026 05:30\" CREATEDBY=\"Old Timer\"\r\n"
                             ">\r\n\r\n");
    h = Hdr("");
    // An empty creator is refused before there is a file to finish.
    EXPECT_EQ(PmlStartWrite(&w_, Path("e.pml").c_str(), &h, 0, 0, PmlFixedClock), -4);
}

TEST_F(PmlWriter, ReplacesTheTargetAndKeepsABackup) {
    Make("survey.pm3", "old");
    Make("survey.bak", "older");
    Make("PML00000.tmp", "someone else's");
    PML_FILEHDR h = Hdr();
    ASSERT_EQ(PmlStartWrite(&w_, Path("survey.pm3").c_str(), &h, 0, 0, PmlFixedClock), 0);
    // PML00000.tmp is taken, so the writer moves on to the next number instead of overwriting it.
    EXPECT_STREQ(w_->tempName, Path("PML00001.tmp").c_str());
    EXPECT_EQ(Read("survey.pm3"), "old"); // untouched until the write is finished
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_EQ(w_, nullptr);
    EXPECT_EQ(Read("survey.pm3").substr(0, 5), "<PML ");
    // The earlier backup is replaced: "older" is gone and the backup holds what the target held
    // before this write.
    EXPECT_EQ(Read("survey.bak"), "old");
    EXPECT_EQ(Read("PML00000.tmp"), "someone else's");
    // The one left is the foreign file; the writer's own became the target.
    EXPECT_EQ(Names("PML*.tmp").size(), 1u);

    // Without a backup the old file is replaced and no .bak is made.
    Make("plain", "old");
    // The fourth argument, 1 here, turns the backup off.
    ASSERT_EQ(PmlStartWrite(&w_, Path("plain").c_str(), &h, 1, 0, PmlFixedClock), 0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_EQ(Read("plain").substr(0, 5), "<PML ");
    EXPECT_TRUE(Names("plain.bak").empty());
    // A name without an extension gets ".bak" appended.
    ASSERT_EQ(PmlStartWrite(&w_, Path("plain").c_str(), &h, 0, 0, PmlFixedClock), 0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_EQ(Names("plain.bak").size(), 1u);
}

// A write that cannot take the target's place (a folder with files holds
// the name) fails, keeps what is there and leaves no working file behind.
TEST_F(PmlWriter, AFailedReplaceLeavesNoWorkingFile) {
    ASSERT_TRUE(pbase::CreateDir(Path("taken.pm3")));
    Make("taken.pm3/inside", "kept");
    PML_FILEHDR h = Hdr();
    // Starting succeeds because the working file has a name of its own; the folder in the way
    // matters only at the replace.
    ASSERT_EQ(PmlStartWrite(&w_, Path("taken.pm3").c_str(), &h, 1, 0, PmlFixedClock), 0);
    EXPECT_EQ(PmlFinishWriteAppend(&w_), PML_FILEERR);
    // Finishing gives up the writer even when it fails, so the caller has nothing left to abandon.
    EXPECT_EQ(w_, nullptr);
    EXPECT_EQ(Read("taken.pm3/inside"), "kept");
    EXPECT_TRUE(Names("PML*.tmp").empty());
}

// Through a writer's batch, the file takes its target's place with the
// batch's other files: kept for the batch's revert, made where a staged
// folder places it.
TEST_F(PmlWriter, AWriteThroughABatchIsPlacedAndRevertedWithTheBatch) {
    Make("survey.pm3", "old");
    PML_FILEHDR h = Hdr();
    {
        pbase::SyncBatch batch;
        ASSERT_EQ(PmlStartWrite(&w_, Path("survey.pm3").c_str(), &h, 1, 0, PmlFixedClock, &batch),
                  0);
        ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
        // Finishing the write already puts the new file in place; the batch keeps the old one
        // until it is settled, and Revert brings it back.
        EXPECT_NE(Read("survey.pm3"), "old");
        EXPECT_TRUE(batch.Revert());
    }
    EXPECT_EQ(Read("survey.pm3"), "old");
    EXPECT_TRUE(Names("PML*.tmp").empty());

    ASSERT_TRUE(pbase::CreateDir(Path("site")));
    pbase::SyncBatch batch;
    // Once the folder is staged, a file written for it goes to the staged copy. The caller still
    // names the final path, where nothing appears until the batch finishes.
    ASSERT_TRUE(batch.Stage(Path("site")));
    ASSERT_EQ(PmlStartWrite(&w_, Path("site/survey.pm3").c_str(), &h, 1, 0, PmlFixedClock, &batch),
              0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    EXPECT_FALSE(pbase::FileExists(Path("site/survey.pm3")));
    ASSERT_TRUE(batch.Finish());
    EXPECT_EQ(Read("site/survey.pm3").rfind("<PML ", 0), 0u) << Read("site/survey.pm3");
    std::vector<pbase::DirEntry> site;
    ASSERT_TRUE(pbase::ListDir(Path("site"), "*", site));
    // A single entry shows that no working file came along with the folder.
    ASSERT_EQ(site.size(), 1u);
    EXPECT_EQ(site[0].name, "survey.pm3");
}

TEST_F(PmlWriter, AbandonAndRefusals) {
    Make("survey.pm3", "old");
    PML_FILEHDR h = Hdr();
    ASSERT_EQ(PmlStartWrite(&w_, Path("survey.pm3").c_str(), &h, 0, 0, PmlFixedClock), 0);
    EXPECT_EQ(PmlAbortWriteAppend(&w_), 0);
    EXPECT_EQ(w_, nullptr);
    EXPECT_EQ(Read("survey.pm3"), "old");
    EXPECT_TRUE(Names("PML*.tmp").empty());

    // Pads the scratch path to 261 characters whatever the length of the folder's name. The
    // refusal comes before a writer is made, so w_ stays null.
    std::string longName = Path("") + std::string(261 - Path("").size(), 'x');
    ASSERT_EQ(longName.size(), 261u);
    EXPECT_EQ(PmlStartWrite(&w_, longName.c_str(), &h, 0, 0, PmlFixedClock), -4);
    EXPECT_EQ(w_, nullptr);
    EXPECT_EQ(PmlStartWrite(&w_, Path("nofolder/x.pm3").c_str(), &h, 0, 0, PmlFixedClock), -6);
    // Abandoning has to cope with whatever the failed start left in w_, a null pointer included.
    PmlAbortWriteAppend(&w_);
    EXPECT_EQ(PML_CvtRev(nullptr, nullptr), -1);
    char rev[8];
    int32_t num;
    EXPECT_EQ(PML_CvtRev(rev, &num), 0);
    EXPECT_STREQ(rev, "0.9J");
    // The text 0.9J and the number 910 name the same revision and have to change together.
    EXPECT_EQ(num, 910);
}

TEST_F(PmlWriter, TagTexts) {
    PML_FILEHDR h = Hdr();
    ASSERT_EQ(PmlStartWrite(&w_, Path("t.pm3").c_str(), &h, 1, 0, PmlFixedClock), 0);
    std::string out;
    // Checks the result and, for a call that succeeds, appends its expected text to out. The file
    // is compared with out once, at the end, so a refused call that wrote anything is found there
    // too.
    auto add = [&](int16_t rc, int16_t want, const char* text) {
        EXPECT_EQ(rc, want) << text;
        if (want == 0) out += text;
    };
    add(PML_ScalesTagStart(w_, 4), 0, "<SCALES=4>\r\n\r\n");
    // One past the largest count: 999 scales here, and in the same way 2000 fields and 99
    // questionnaires below.
    add(PML_ScalesTagStart(w_, 1000), -4, "");
    add(PML_FieldsTagStart(w_, 12), 0, "<FIELDS=12>\r\n\r\n");
    add(PML_FieldsTagStart(w_, 2001), -4, "");
    add(PML_QstnrsTagStart(w_, 2, 1), 0, "<QUESTIONNAIRES=2 LOCKED>\r\n\r\n");
    add(PML_QstnrsTagStart(w_, 100, 0), -4, "");
    add(PML_PageTagStart(w_, 3), 0, "      <PAGE=3>\r\n\r\n");
    add(PML_PageTagStart(w_, 0), -4, "");
    add(PML_PrivateTagStart(w_, "Mine"), 0, "<PRIVATE NAME=\"Mine\">\r\n");
    add(PML_PrivateTagStart(w_, ""), -4, "");
    // The arguments are the tile, the right-hand flag, the width and the field. A width of 1 is
    // left out of the tag, as the text tile below shows.
    add(PML_TileFieldTagStart(w_, 2, 1, 3, 7), 0,
        "         <TILE=2 FIELD=7 TIRIGHT TIWIDTH=3>\r\n");
    add(PML_TileFieldTagStart(w_, 2, 0, 1, 2001), -4, "");
    add(PML_TileTextTagStart(w_, 4, 0, 1), 0, "         <TILE=4 TEXT>\r\n");
    add(PML_TileGridTagStart(w_, 5, 0, 2, 3, 2, 1, "Grid", "abcd-efgh-ijk"), 0,
        "         <TILE=5 GRID SCALEDCOLS FLDROWS=3 FLDCOLS=2 TIWIDTH=2 NAME=\"Grid\" "
        "UID=\"abcd-efgh-ijk\">\r\n");
    // The flag for scaled columns takes 0 or 1; 2 is refused.
    add(PML_TileGridTagStart(w_, 5, 0, 2, 3, 2, 2, "", ""), -4, "");
    // A name's double quotes, which a quoted value cannot hold, are written
    // as apostrophes; an identifier holding one is none.
    add(PML_TileGridTagStart(w_, 5, 0, 2, 3, 2, 1, "say \"hi\"", ""), 0,
        "         <TILE=5 GRID SCALEDCOLS FLDROWS=3 FLDCOLS=2 TIWIDTH=2 NAME=\"say 'hi'\">\r\n");
    add(PML_TileGridTagStart(w_, 5, 0, 2, 3, 2, 1, "", "ab\"cd"), -4, "");
    add(PmlWriteRawQuoted(w_->file, "#,##0 \"kg\""), 0, "\"#,##0 'kg'\"");
    add(PmlWriteRawQuoted(w_->file, nullptr), 0, "\"\"");
    // The second argument is the indent in blanks. Entry numbers end at 251, and -2 stands for
    // OTHERBOX.
    add(PML_EntryTagOut(w_, 12, 251, 1, 2, 3, 4), 0, "            <ENTRY=251 AT=1,2,3,4>\r\n");
    add(PML_EntryTagOut(w_, 21, -2, 0, 0, 5, 5), 0,
        "                     <ENTRY=OTHERBOX AT=0,0,5,5>\r\n");
    add(PML_EntryTagOut(w_, 12, 252, 1, 2, 3, 4), -4, "");
    add(PML_EndTagOut(w_, PML_TAG_SCALE_END), 0, "   </SCALE>\r\n\r\n");
    add(PML_EndTagOut(w_, PML_TAG_QUESTION_END), 0, "         </QUESTION>\r\n\r\n");
    // A start tag's code is not accepted where an end tag is wanted, and it has an error of its
    // own, -7.
    add(PML_EndTagOut(w_, PML_TAG_SCALE), -7, "");
    add(PML_WriteStr(w_->file, ""), 0, "");
    PML_FIELDCODE fc = {3, 0, 2};
    add(PML_MultiCbAnsOut(w_, &fc), 0, "&F0003M002=1");
    fc = {3, 0, 252};
    add(PML_MultiCbAnsOut(w_, &fc), -4, "");
    fc = {1, 0, 0};
    add(PML_AnsiAnsOut(w_, &fc, "a b&c"), 0, "&F0001=a+b%26c");
    // The minus sign is escaped as in text values, so -12 becomes %2D12.
    add(PML_IntAnsOut(w_, &fc, -12), 0, "&F0001=%2D12");
    // 5000 times %26 would be 15000 bytes. The answer is refused whole: not even its field code
    // reaches the file, or the comparison below would fail.
    add(PML_AnsiAnsOut(w_, &fc, std::string(5000, '&').c_str()), -2, "");
    add(PML_WriteBuff(w_->file, nullptr, 1), -4, "");
    add(PML_WriteBuff(w_->file, "x", -1), -4, "");
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    std::string all = Read("t.pm3");
    // The header is skipped by looking for the first tag written after it, so the test does not
    // depend on the header's length.
    size_t head = all.find("<SCALES");
    ASSERT_NE(head, std::string::npos);
    EXPECT_EQ(all.substr(head), out);

    // The old generation refuses text and grid tiles and writes field tiles
    // as questions.
    ASSERT_EQ(PmlStartWrite(&w_, Path("o.pml").c_str(), &h, 1, 1, PmlFixedClock), 0);
    EXPECT_EQ(PML_TileTextTagStart(w_, 4, 0, 1), -4);
    EXPECT_EQ(PML_TileGridTagStart(w_, 5, 0, 2, 3, 2, 1, "", ""), -4);
    // The same arguments as for the field tile above, but the old form keeps the field number
    // alone and drops the tile, side and width.
    EXPECT_EQ(PML_TileFieldTagStart(w_, 2, 1, 3, 7), 0);
    ASSERT_EQ(PmlFinishWriteAppend(&w_), 0);
    all = Read("o.pml");
    // The question follows directly on the header's end, which also shows that the two refused
    // tiles wrote nothing.
    EXPECT_TRUE(all.ends_with(">\r\n\r\n         <QUESTION=7>\r\n"));
}

} // namespace
