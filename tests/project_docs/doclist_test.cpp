// The document list: File New's documents, iteration and counts, the list
// section and its older record forms built with the record-file layout.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "platform/ui/testing/script.h"
#include "project/doclist.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tests/support/quiet_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests build or read into the two lists, and TearDown frees both. Some tests leave one null or
// free it themselves first, so this relies on Proj_FreeDocList accepting a null list and clearing
// the pointer it is given.
class DocListTest : public TilesTest {
protected:
    // Reading a list marks its documents changed through the frame's entry.
    void SetUp() override {
        TilesTest::SetUp();
        UseQuietFrame();
    }
    void TearDown() override {
        Proj_FreeDocList(&l);
        Proj_FreeDocList(&r);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    // File New's four documents into a new list of the given measure.
    void FileNew(int inches) {
        ASSERT_EQ(Proj_NewDocList(&l), 0);
        // The measure has to be set before the documents are added, since each new document takes
        // its paper and margins from it: 1 gives Letter at 12240 twips wide, 0 gives A4 at 11906.
        l->intl.numberWord = inches ? 1 : 0;
        EXPECT_EQ(DocList_AddNewDoc(l, DOC_QSTNR, "Questionnaire", 0), 1);
        Proj_SetCurQstnrIndex(l, 1);
        // The last argument ends up in the report's flags, and that is how the special reports are
        // found again: 0x10 for the Executive Summary, 0x40 for the Data Table, 0 for an ordinary
        // report.
        EXPECT_EQ(DocList_AddNewDoc(l, DOC_RPT, "Executive Summary", 0x10), 2);
        EXPECT_EQ(DocList_AddNewDoc(l, DOC_RPT, "Data Table", 0x40), 3);
        EXPECT_EQ(DocList_AddNewDoc(l, DOC_RPT, "Custom Report", 0), 4);
    }
    DOC_LIST* l = nullptr;
    DOC_LIST* r = nullptr;
};

TEST_F(DocListTest, FileNewDocuments) {
    FileNew(1);
    ASSERT_EQ(l->count, 4);
    EXPECT_EQ(l->options & 1, 1);
    EXPECT_EQ(Proj_CurQstnrIndex(l), 1);
    EXPECT_EQ(Proj_CountQstnrs(l), 1);
    EXPECT_EQ(Proj_CountRpts(l, 0), 3);
    // With 1 the count leaves out the two special reports, so of the three only the custom report
    // remains.
    EXPECT_EQ(Proj_CountRpts(l, 1), 1);
    EXPECT_EQ(Proj_FindExSumm(l), 2);
    EXPECT_EQ(Proj_FindDataTable(l), 3);
    const char* names[4] = {"Questionnaire", "Executive Summary", "Data Table", "Custom Report"};
    for (int n = 1; n <= 4; n++) {
        const DOCUMENT* d = Proj_GetDoc(l, n);
        EXPECT_STREQ(PtrOf(d->name), names[n - 1]);
        EXPECT_EQ(d->owner, n);
        EXPECT_EQ(d->paperWidth, 12240);
        EXPECT_EQ(d->margin[0], 1440);
    }
    EXPECT_EQ(Proj_GetDoc(l, 2)->rpt->flags & 0x50, 0x10u);
    EXPECT_EQ(Proj_GetDoc(l, 3)->rpt->flags & 0x50, 0x40u);
    // Only a questionnaire can be the current one. Document 2 is a report, so its number is
    // refused although it is in range.
    EXPECT_EQ(Proj_SetCurQstnrIndex(l, 2), 0xD005);
    Clear();

    // FileNew overwrites the list pointer, so the first list must be freed before the second is
    // made.
    Proj_FreeDocList(&l);
    FileNew(0);
    EXPECT_EQ(Proj_GetDoc(l, 1)->paperWidth, 11906);
    EXPECT_EQ(Proj_GetDoc(l, 1)->paperHeight, 16838);
    EXPECT_EQ(Proj_GetDoc(l, 4)->margin[3], 1134);
}

TEST_F(DocListTest, NextDocWalks) {
    ASSERT_EQ(Proj_NewDocList(&l), 0);
    int n = 0;
    EXPECT_EQ(Proj_NextDoc(l, &n, 0), 0);
    EXPECT_EQ(n, 0);
    DocList_AddNewDoc(l, 2, "A", 0);
    DocList_AddNewDoc(l, 2, "B", 0);
    n = 0;
    // The last argument picks the kind of document to stop at. Both documents are of kind 2, so a
    // walk for kind 1 ends at once.
    EXPECT_EQ(Proj_NextDoc(l, &n, 1), 0);
    std::vector<int> seen;
    // A negative start counts as before the first document. At the end the walk sets the number
    // back to 0, so the same variable can start another walk.
    n = -3;
    while (Proj_NextDoc(l, &n, 2))
        seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(n, 0);
    // With no questionnaire in the list the index is 0 and an error is left behind, so a caller
    // cannot take this for an ordinary empty answer.
    EXPECT_EQ(Proj_CurQstnrIndex(l), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();
}

TEST_F(DocListTest, SectionRoundTrip) {
    FileNew(1);
    ASSERT_EQ(Proj_SetTwTemplatePath(l, "/data/survey.sdt"), 0);
    l->activeDoc = 3;
    MemIO out(5001);
    ASSERT_EQ(Proj_WriteDocList(l, out, 0, 0), 0);
    // The list record leads: 96 bytes with the count and the active document.
    EXPECT_EQ(pbase::LoadU16(out.out.data()), 96);
    EXPECT_EQ(pbase::LoadI16(out.out.data() + 2), 4);
    // The 2 skips the 16-bit length in front of the record, and 88 is the place of the active
    // document inside it.
    EXPECT_EQ(pbase::LoadI16(out.out.data() + 2 + 88), 3);
    MemIO in(5001, out.out);
    ASSERT_EQ(Proj_ReadDocList(in, &r, 0, 0, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(r->count, 4);
    EXPECT_EQ(r->curQstnr, 1);
    // The stored number comes back as the document to activate, not as the active one: nothing is
    // active straight after reading.
    EXPECT_EQ(r->toActivate, 3);
    EXPECT_EQ(r->activeDoc, 0);
    // The string is built from the block's size, which may count the terminating zero, so c_str()
    // cuts it there before comparing.
    EXPECT_EQ(std::string(PtrOf(r->twPath), size_t(mu.ShoSize(r->twPath))).c_str(),
              std::string("/data/survey.sdt"));
    EXPECT_STREQ(PtrOf(Proj_GetDoc(r, 4)->name), "Custom Report");
    EXPECT_EQ(Proj_FindDataTable(r), 3);
    // A damaged checksum is 3.
    Bytes bad = out.out;
    // The checksum is the last thing in the section, so changing one bit of the last byte damages
    // it and leaves the documents intact.
    bad.back() ^= 1;
    MemIO in2(5001, bad);
    DOC_LIST* x = nullptr;
    EXPECT_EQ(Proj_ReadDocList(in2, &x, 0, 0, nullptr), 3);
    // The checksum is read after the documents, so a failed read may already have built a list,
    // and the caller still has to free it.
    Proj_FreeDocList(&x);
}

TEST_F(DocListTest, SingleDocumentWritesTheOthersAsHeaders) {
    FileNew(1);
    MemIO out(5001);
    // Only document 1 is written in full. The others keep their places in the list, so document
    // numbers stay the same after reading.
    ASSERT_EQ(Proj_WriteDocList(l, out, 1, 1), 0);
    MemIO in(5001, out.out);
    ASSERT_EQ(Proj_ReadDocList(in, &r, 1, 0, nullptr), 0);
    EXPECT_STREQ(PtrOf(Proj_GetDoc(r, 1)->name), "Questionnaire");
    for (int n = 2; n <= 4; n++)
        EXPECT_TRUE(Proj_GetDoc(r, n)->flags & DOC_HEADER_ONLY) << n;
}

// A list section as a file of the given revision holds it, written with the
// record-file primitives: the list record of len bytes, the blocks and
// records that revision has, count header-only reports, the checksum.
Bytes ListSection(int rev, int len, int count) {
    MemIO w(rev);
    uint32_t cs = 0;
    Bytes rec(size_t(len), 0);
    pbase::StoreI16(rec.data(), int16_t(count));
    pbase::StoreU16(rec.data() + 8, 1);
    // Records of 92 and 96 bytes both get a 1 here, but only the 96-byte one may give it back as
    // the document to activate. An 88-byte record ends before this place.
    if (len >= 92) pbase::StoreI16(rec.data() + 88, 1);
    w.WriteSized(rec.data(), len, &cs);
    // Which blocks follow depends on length and revision. At 5001 with 96 bytes it is two empty
    // blocks, the two option records and one more block. At 2919 with 88 bytes the first block is
    // absent and the last comes from the 2914 to 3003 rule.
    if (len != 88) w.WriteBlock(nullptr, &cs);
    if (rev >= 2908) w.WriteBlock(nullptr, &cs);
    if (rev >= 2914) {
        uint8_t ex[20] = {}, dt[16] = {};
        w.WriteSized(ex, 20, &cs);
        w.WriteSized(dt, 16, &cs);
    }
    if (rev >= 2914 && rev <= 3003) w.WriteBlock(nullptr, &cs);
    if (rev >= 3004) w.WriteBlock(nullptr, &cs);
    Bytes h(226, 0);
    // The header-only flag tells the reader that no settings follow the record, so the next header
    // can come directly after it.
    pbase::StoreU32(h.data() + 4, 2 | DOC_HEADER_ONLY);
    pbase::StoreU16(h.data() + 224, 0xABCD);
    for (int i = 0; i < count; i++)
        w.WriteSized(h.data(), 226, &cs);
    // Every write above added to the same running sum, so the checksum has to be written last and
    // the order of the writes must match the reader's.
    w.WriteCS(cs);
    return w.out;
}

TEST_F(DocListTest, RecordFormsAndCountsByRevision) {
    struct Case {
        int rev, len, count, rc;
    };
    // The cases sit on both sides of each limit: 92 bytes is accepted up to 3001, 88 bytes up to
    // 2919, and 1000 documents is the most a list may have. A length of 100 matches no known form.
    const Case cases[] = {
        {3001, 92, 2, 0},    {3002, 92, 2, 3},    {2919, 88, 1, 0},  {2920, 88, 1, 3},
        {5001, 96, 1000, 0}, {5001, 96, 1001, 3}, {5001, 100, 1, 3},
    };
    for (const Case& c : cases) {
        MemIO in(c.rev, ListSection(c.rev, c.len, c.count));
        EXPECT_EQ(Proj_ReadDocList(in, &r, 0, 0, nullptr), c.rc) << c.rev << " " << c.len;
        if (c.rc == 0) {
            EXPECT_TRUE(in.AtEnd());
            EXPECT_EQ(r->count, c.count);
            // The older records end before the document numbers.
            EXPECT_EQ(r->toActivate, c.len == 96 ? 1 : 0);
        }
        // The list is freed in each round, after refusals as well, because the next round reads
        // into the same pointer.
        Proj_FreeDocList(&r);
    }
}

TEST_F(DocListTest, OlderWebSurveyAsksBeforeUpgrading) {
    FileNew(1);
    DOCUMENT* q = Proj_GetDoc(l, 1);
    ASSERT_EQ(Doc_NewWebSettings(q), 0);
    Web_SetSurveyMode(q->qstnr->web, 4); // a mode of the older generation
    MemIO out(5001);
    ASSERT_EQ(Proj_WriteDocList(l, out, 0, 0), 0);
    pui::testing::Script s;
    // The answer is queued before the read, since the question comes up while the list is being
    // read. Answering No makes the read return -1 rather than an error code.
    s.MsgBox(pui::kIdNo);
    MemIO in(5001, out.out);
    EXPECT_EQ(Proj_ReadDocList(in, &r, 0, 0, nullptr), -1);
    ASSERT_EQ(s.Shown().size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this checks how the
    // message begins and leaves the rest of its text free.
    EXPECT_EQ(s.Last().text.rfind("Document 1-Questionnaire was last saved with Wexform 3.0.", 0),
              0u);
    EXPECT_EQ(s.Last().caption, "File Open");
    EXPECT_EQ(s.Last().buttons, (std::vector<int>{pui::kIdYes, pui::kIdNo}));
    Proj_FreeDocList(&r);
    // A paged survey opens without the question.
    Web_SetSurveyMode(q->qstnr->web, 22);
    MemIO out2(5001);
    ASSERT_EQ(Proj_WriteDocList(l, out2, 0, 0), 0);
    MemIO in2(5001, out2.out);
    EXPECT_EQ(Proj_ReadDocList(in2, &r, 0, 0, nullptr), 0);
    // The count is still 1 from the first read, which shows that the second read asked nothing.
    EXPECT_EQ(s.Shown().size(), 1u);
}

TEST_F(DocListTest, DuplicateIsIndependent) {
    FileNew(1);
    ASSERT_EQ(Proj_DupDocList(l, &r), 0);
    ASSERT_EQ(r->count, 4);
    EXPECT_NE(Proj_GetDoc(r, 1), Proj_GetDoc(l, 1));
    // The source is freed before the copy is read, so a name shared between the two lists would
    // show up here.
    Proj_FreeDocList(&l);
    EXPECT_STREQ(PtrOf(Proj_GetDoc(r, 3)->name), "Data Table");
}

} // namespace

namespace {

// Files up to 3005 made the pop-up comments question single-line; reading
// their document list lets it take more than one line.
TEST_F(DocListTest, OlderFilesMakeThePopupCommentsQuestionMultiLine) {
    FileNew(1);
    MemIO out(5001);
    ASSERT_EQ(Proj_WriteDocList(l, out, 0, 0), 0);
    QST_STORE* store = nullptr;
    Qst_NewStore(&store);
    ASSERT_NE(store, nullptr);
    QST_RCD q;
    Qst_Init(&q);
    ASSERT_EQ(Qst_Insert(store, &q, 1, 1), 1); // the store takes the record's blocks
    store->popupQst = 1;
    // The order matters: both rounds use the same stored question. 3006 must leave the option bit
    // clear, and 3005 then sets it; the other way round the bit would still be set when 3006 is
    // checked.
    for (int rev : {3006, 3005}) {
        MemIO in(rev, out.out);
        DOC_LIST* x = nullptr;
        // The same bytes are read under both revisions, so the revision alone decides whether the
        // question in the store is changed.
        ASSERT_EQ(Proj_ReadDocList(in, &x, 0, 0, store), 0) << rev;
        Proj_FreeDocList(&x);
        EXPECT_EQ(store->qsts[0].rcd->options & 1, rev <= 3005 ? 1 : 0) << rev;
    }
    // The store belongs to the test and not to a list, so it has to be freed here before TearDown
    // counts the blocks.
    Qst_FreeStore(&store);
}

} // namespace
