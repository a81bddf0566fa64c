// Document records: defaults and the header layout, the paper table, the
// document section and its older forms built as bytes, placements, copies.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "../tiles_file/section_bytes.h"
#include "platform/base/codec.h"
#include "platform/ui/testing/script.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "project/hdrftr.h"
#include "project/kiosk.h"
#include "project/logins.h"
#include "project/project.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"
#include "tests/util/util_start.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Most tests build a document in d and read or copy it into e, so that the two can be compared
// field by field.
class DocTest : public TilesTest {
protected:
    // Both documents go before the blocks are counted, so a test may leave them filled. A store or
    // list a test makes itself must be released in that test. Doc_Free also runs here on documents
    // that are still zero or that the test has freed already, and has to accept both.
    void TearDown() override {
        Doc_Free(&d);
        Doc_Free(&e);
        EXPECT_EQ(Blocks(), 0);
        TilesTest::TearDown();
    }
    DOCUMENT d = {};
    DOCUMENT e = {};
};

TEST_F(DocTest, NewDocumentsFollowTheMeasure) {
    struct Case {
        int measure;
        int width, height, margin, code;
        int32_t snap;
    };
    // At 1440 units to the inch, 12240 by 15840 is 8.5 by 11 inches, and 11906 by 16838 is 210 by
    // 297 mm. Each case also has its own margin, paper code and snap value.
    for (Case c :
         {Case{1, 12240, 15840, 1440, 1, 180000}, Case{0, 11906, 16838, 1134, 9, 170079}}) {
        ASSERT_EQ(Doc_InitDefaultsFor(&d, DOC_QSTNR, "Questionnaire", c.measure), 0);
        uint8_t h[DOC_HEADER_SIZE];
        Doc_EncodeHeader(d, h);
        EXPECT_EQ(pbase::LoadU32(h + 4), 0x101u);
        EXPECT_EQ(pbase::LoadU16(h + 224), DOC_MARK); // the record's own is not set yet
        // The four margins are 16-bit values side by side, at offsets 24, 26, 28 and 30.
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(pbase::LoadI16(h + 24 + 2 * i), c.margin) << c.measure;
        EXPECT_EQ(pbase::LoadI16(h + 32), -32767);
        EXPECT_EQ(pbase::LoadI16(h + 34), -32767);
        EXPECT_EQ(pbase::LoadI16(h + 36), 1);
        EXPECT_EQ(pbase::LoadU32(h + 80), 0xFFDFDFu);
        EXPECT_EQ(pbase::LoadU32(h + 84), 0xDFFBFFu);
        EXPECT_EQ(pbase::LoadI32(h + 180), c.snap);
        EXPECT_EQ(pbase::LoadI32(h + 184), 2);
        EXPECT_EQ(pbase::LoadI16(h + 188), 3);
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(pbase::LoadI32(h + 192 + 4 * i), -9999);
        EXPECT_EQ(pbase::LoadI16(h + 208), c.height);
        EXPECT_EQ(pbase::LoadI16(h + 210), c.width);
        EXPECT_EQ(pbase::LoadU32(h + 220), 0xFFFFFFu);
        for (int off : {0, 8, 12, 16, 40, 44, 88, 92, 96, 212})
            EXPECT_EQ(pbase::LoadU32(h + off), 0u) << off;
        // The page setup: size 148, fields 3, portrait, the paper's code.
        const uint8_t* dm = PtrOf(d.pageSetup);
        ASSERT_NE(dm, nullptr);
        // The offsets are those of the Windows ANSI DEVMODE: its size at 36, the valid-field bits
        // at 40, orientation at 44 and paper code at 46. Field bits 3 mark just orientation and
        // paper size as set.
        EXPECT_EQ(mu.ShoSize(dm), 148);
        EXPECT_EQ(pbase::LoadU16(dm + 36), 148);
        EXPECT_EQ(pbase::LoadU32(dm + 40), 3u);
        EXPECT_EQ(pbase::LoadI16(dm + 44), 1);
        EXPECT_EQ(pbase::LoadI16(dm + 46), c.code);
        EXPECT_EQ(d.qstnr->spacing[0], c.measure ? 360 : 340);
        EXPECT_EQ(d.fixedPage, -999);
        Doc_Free(&d);
    }
}

// Without a measure of its own a new document follows the project's document
// list, inches when there is none.
TEST_F(DocTest, NewDocumentsTakeTheProjectsMeasure) {
    // A reference, so that the assignments below change the project's own slot and not a local
    // copy. The earlier pointer is kept in had and put back after each call.
    void*& projectDocs = Proj_Get()->slot[PS_DOC_LIST];
    void* const had = projectDocs;
    DOC_LIST* l = nullptr;
    ASSERT_EQ(Proj_NewDocList(&l), 0);
    const struct {
        DOC_LIST* list;
        uint16_t numberWord;
        int width;
    } cases[] = {{nullptr, 0, 12240}, {l, 0, 11906}, {l, INTL_INCHES, 12240}};
    // Number word 0 gives the metric width 11906, INTL_INCHES gives 12240, and no list at all
    // gives 12240 too. The first case still sets the word in l, but the document can't see it
    // because the slot is null.
    for (const auto& c : cases) {
        l->intl.numberWord = c.numberWord;
        projectDocs = c.list;
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_RPT, "R"), 0);
        projectDocs = had;
        EXPECT_EQ(d.paperWidth, c.width) << (c.list != nullptr) << " " << c.numberWord;
        Doc_Free(&d);
        d = {};
    }
    // The list belongs to this test. The slot holds its earlier pointer again by now, so nothing
    // in the project refers to the freed list.
    Proj_FreeDocList(&l);
}

TEST_F(DocTest, NumberingDefaultsByKind) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, nullptr), 0);
    EXPECT_EQ(d.autoNum->flags, 1u);
    EXPECT_STREQ(d.autoNum->styleName, "(1)\t(B)\t(iii)");
    EXPECT_EQ(PtrOf(d.name), nullptr);
    ASSERT_EQ(Doc_InitDefaults(&e, DOC_RPT, "Custom Report"), 0);
    EXPECT_EQ(e.autoNum->flags, 2u);
    EXPECT_STREQ(e.autoNum->styleName, "Figure 1:\tFigure 1-B:\t Figure 1-B-iii:");
    EXPECT_NE(PtrOf(e.rpt), nullptr);
    EXPECT_EQ(PtrOf(e.qstnr), nullptr);
    DOCUMENT bad = {};
    // The kind sits in the low two bits of the flags, where 1 is a questionnaire and 2 a report.
    // The value 3 fits the bits but is neither, so it is refused with an error code.
    EXPECT_EQ(Doc_InitDefaults(&bad, 3, "x"), 0xD005);
    Clear();
}

TEST_F(DocTest, PaperTable) {
    // Doc_FindPaper turns a paper code into a row counted from 0, with -1 for a code that has no
    // row. Row and code differ: code 9 is in row 2, and row 21 holds code 22.
    EXPECT_EQ(Doc_FindPaper(9), 2);
    EXPECT_EQ(Doc_FindPaper(256), -1);
    const DOC_PAPER* p = Doc_PaperRow(21);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->code, 22);
    // The byte BE is the three-quarters sign in Windows-1252. The space after it also ends the hex
    // escape.
    EXPECT_STREQ(p->name, "Envelope #12 4 \xBE x 11");
    EXPECT_EQ(Doc_PaperRow(38), nullptr);
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_RPT, "R"), 0);
    uint8_t dm[148] = {};
    pbase::StoreI16(dm + 44, 2);
    pbase::StoreI16(dm + 46, 5); // Legal, landscape
    ASSERT_EQ(Doc_SetPrinterSetup(&d, dm, 148), 0);
    // Legal is 12240 wide and 20160 high upright. Orientation 2 swaps the sides, so the width
    // becomes 20160.
    EXPECT_EQ(d.paperWidth, 20160);
    EXPECT_EQ(d.paperHeight, 12240);
    // A size of the user's own is refused with a notice; the paper stays.
    pbase::StoreI16(dm + 46, 256);
    // The answer to the notice is queued before the call that raises it. The result 1 then tells a
    // refusal from the 0 of an accepted setup.
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk);
    EXPECT_EQ(Doc_SetPrinterSetup(&d, dm, 148), 1);
    ASSERT_EQ(s.Shown().size(), 1u);
    EXPECT_EQ(s.Last().text, "Paper size selection is not supported.");
    EXPECT_EQ(d.paperWidth, 20160);
}

TEST_F(DocTest, SectionRoundTripsAndMarksHeader) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    ASSERT_EQ(Doc_NewWebSettings(&d), 0);
    Web_SetSurveyMode(d.qstnr->web, 22);
    d.sectionCount = 1;
    // The document owns this block from here on: the test never frees it, and the count in
    // TearDown includes it.
    d.sections = static_cast<COL_SECTION*>(Block(int(sizeof(COL_SECTION)), 0));
    d.sections[0].flags = 2 | 8;
    d.sections[0].gap[0] = 720;
    d.viewMode = 1;
    // Numbered as the document list numbers its documents: the body's skips
    // are checked for its document when it is written.
    d.owner = d.body->owner = d.pageGraphics->owner = 1;
    MemIO out(5001);
    ASSERT_EQ(Doc_Write(&d, out, 0, 0, nullptr), 0) << ErrStackText(mu);
    // The section opens with a 16-bit header size, so header offset 224 is byte 226 of the output.
    // The size is asserted first because the loads below would otherwise read past a short buffer.
    ASSERT_GE(out.out.size(), 2u + 226);
    EXPECT_EQ(pbase::LoadU16(out.out.data()), 226);
    EXPECT_EQ(pbase::LoadU16(out.out.data() + 2 + 224), 0xABCD);

    MemIO in(5001, out.out);
    // The reader gets its memory functions through util, so this is set before each Doc_Read, and
    // again whenever e is reset to zero.
    e.util = &mu;
    // Written as document 1 and read as number 4: the owner, the saved number and the body list's
    // owner must all come out as 4.
    ASSERT_EQ(Doc_Read(&e, in, 4, nullptr, 0, 0, nullptr), 0);
    // The reader must use up exactly what the writer produced. A block too many or too few would
    // put whatever follows the section out of step.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_STREQ(PtrOf(e.name), "Q");
    EXPECT_EQ(e.owner, 4);
    EXPECT_EQ(e.numberWhenSaved, 4);
    EXPECT_EQ(e.viewMode, 1);
    ASSERT_EQ(e.sectionCount, 1);
    EXPECT_EQ(e.sections[0].flags, 10);
    EXPECT_EQ(e.sections[0].gap[0], 720);
    ASSERT_NE(PtrOf(e.qstnr), nullptr);
    ASSERT_NE(PtrOf(e.qstnr->web), nullptr);
    EXPECT_EQ(Web_SurveyMode(e.qstnr->web), 22);
    EXPECT_STREQ(e.qstnr->comboPrompt, "Select One");
    EXPECT_EQ(mu.ShoSize(e.pageSetup), 148);
    EXPECT_EQ(e.body->owner, 4);
}

// A questionnaire's disk/kiosk and web settings hold per-question blocks
// sized for the project's questions; reading them with the store they were
// saved with keeps them.
TEST_F(DocTest, PerQuestionSettingsFollowTheQuestionStore) {
    QST_STORE* store = nullptr;
    ASSERT_NE(Qst_NewStore(&store), 0);
    for (int i = 0; i < 2; ++i) {
        QST_RCD q;
        Qst_Init(&q);
        ASSERT_GT(Qst_Insert(store, &q, i, 1), 0);
    }
    ASSERT_EQ(Qst_Count(store), 2);
    void*& projectStore = Proj_Get()->slot[PS_QST_STORE];
    void* const had = projectStore;
    // The settings calls below are given no store, so the question count of 2 has to come from
    // this slot. It must be filled before they run.
    projectStore = store;

    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    ASSERT_EQ(Doc_NewKioskSettings(&d, 1), 0);
    ASSERT_EQ(Doc_NewWebSettings(&d), 0);
    KIOSK_SETTINGS* k = d.qstnr->kiosk;
    WEB_SETTINGS* w = d.qstnr->web;
    EXPECT_EQ(k->questionCount, 2);
    EXPECT_EQ(w->questionCount, 2);
    k->questionFlags = Block<uint16_t>(4, 0);
    // Entry 1 is the second question's. A value other than zero shows that the contents were read
    // back, not just a new block of the right size.
    k->questionFlags[1] = 5;
    w->questionFlags = Block<uint16_t>(4, 0);
    d.owner = d.body->owner = d.pageGraphics->owner = 1;
    MemIO out(5001);
    ASSERT_EQ(Doc_Write(&d, out, 0, 0, nullptr), 0) << ErrStackText(mu);

    // The store read with the document, or the project's when none is given.
    for (void* given : {static_cast<void*>(store), static_cast<void*>(nullptr)}) {
        // The second pass hands over no store and relies on the slot, which therefore stays filled
        // until the loop is done.
        MemIO in(5001, out.out);
        e = {};
        e.util = &mu;
        ASSERT_EQ(Doc_Read(&e, in, 1, nullptr, 0, 0, given), 0) << ErrStackText(mu);
        const KIOSK_SETTINGS* rk = e.qstnr->kiosk;
        const WEB_SETTINGS* rw = e.qstnr->web;
        EXPECT_EQ(rk->questionCount, 2) << given;
        ASSERT_NE(PtrOf(rk->questionFlags), nullptr) << given;
        EXPECT_EQ(rk->questionFlags[1], 5) << given;
        EXPECT_EQ(rw->questionCount, 2) << given;
        EXPECT_NE(PtrOf(rw->questionFlags), nullptr) << given;
        EXPECT_EQ(rw->flagsA & WEB_A_TESTS_DROPPED, 0u) << given;
        Doc_Free(&e);
    }
    // The slot is restored before the store is freed, so the project never points at a freed
    // store.
    projectStore = had;
    Qst_FreeStore(&store);
}

TEST_F(DocTest, SurveyDataFileReportsAreHeaderOnly) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_RPT, "R"), 0);
    MemIO out(5001);
    // The third argument of Doc_Write and the fifth of Doc_Read select the survey data file form.
    // For a report that is the size word and the 226-byte header, 228 bytes in all.
    ASSERT_EQ(Doc_Write(&d, out, 1, 0, nullptr), 0);
    EXPECT_EQ(out.out.size(), 2u + 226);
    MemIO in(5001, out.out);
    e.util = &mu;
    ASSERT_EQ(Doc_Read(&e, in, 2, nullptr, 1, 0, nullptr), 0);
    EXPECT_TRUE(e.flags & DOC_HEADER_ONLY);
    EXPECT_EQ(PtrOf(e.name), nullptr);
    EXPECT_EQ(PtrOf(e.body), nullptr);
    EXPECT_EQ(PtrOf(e.rpt), nullptr);
    EXPECT_EQ(e.numberWhenSaved, 0);
}

// A questionnaire's section as a file of the given revision holds it, built
// from the layout: the header, empty name and numbering blocks, the face
// preferences, two empty tile lists, no sections, placement or page setup,
// a questionnaire settings record of qsize bytes, no disk/kiosk or web
// settings and no trailing block.
Bytes QstnrSection(int header, uint32_t flags, int32_t viewMode, int qsize) {
    // Whole sections from here suit revisions after 3003: the block lengths are 32-bit, and the
    // further block that files up to 3003 have at the end is not written. A header-only section
    // stops before any of this, so it can also be read as 3003.
    Bytes f;
    pbase::ByteWriter w(f);
    w.U16(uint16_t(header));
    Bytes h(size_t(header), 0);
    pbase::StoreU32(h.data() + 4, flags);
    pbase::StoreI32(h.data() + 184, viewMode);
    // The mark takes the last two bytes whatever the header's size: offset 216 of 218, or 224 of
    // 226.
    pbase::StoreU16(h.data() + header - 2, 0xABCD);
    w.Bytes(h.data(), h.size());
    if (flags & DOC_HEADER_ONLY) return f;
    w.U32(0); // name
    w.U32(0); // numbering
    w.U16(32);
    for (int i = 0; i < 32; i++)
        w.U8(0);
    for (int i = 0; i < 4; i++)
        w.U32(0); // face lists
    // The page graphics list comes first. The type of the body list follows the kind in the low
    // two flag bits.
    for (int type :
         {TILE_LIST_PAGE_GRAPHICS, (flags & 3) == DOC_RPT ? TILE_LIST_RPT : TILE_LIST_QST}) {
        SectionBytes list(5001);
        list.Sized(ListHdr(type, 0)).CS();
        w.Bytes(list.bytes.data(), list.bytes.size());
    }
    w.U32(0); // sections
    w.U32(0); // placement
    w.U32(0); // page setup
    w.U32(uint32_t(qsize));
    Bytes q(size_t(qsize), 0);
    // The text starts at offset 8 of the record, and the zeros already there end it.
    std::memcpy(q.data() + 8, "Other", 5);
    w.Bytes(q.data(), q.size());
    w.U32(0); // disk/kiosk
    w.U32(0); // web
    w.U32(0); // trailing block
    return f;
}

TEST_F(DocTest, OlderHeaderByRevision) {
    // A 218-byte header (mark at 216) of a header-only report.
    Bytes f = QstnrSection(218, 2 | DOC_HEADER_ONLY | (4u << 8), 2, 100);
    MemIO in3003(3003, f);
    e.util = &mu;
    ASSERT_EQ(Doc_Read(&e, in3003, 1, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(e.mark, 0xABCD);
    EXPECT_EQ(Doc_BackgroundKind(&e), 1);
    // A 218-byte header ends before offset 220, where the longer one keeps this colour, so the
    // reader has to supply white itself.
    EXPECT_EQ(e.ownBackground, 0xFFFFFFu);
    EXPECT_EQ(e.bgPicture, 0);
    Doc_Free(&e);
    e = {};
    e.util = &mu;
    MemIO in3004(3004, f);
    // The same bytes one revision later are refused with 3: the short header is accepted at 3003
    // but not at 3004.
    EXPECT_EQ(Doc_Read(&e, in3004, 1, nullptr, 0, 0, nullptr), 3);
}

TEST_F(DocTest, QuestionnaireSettingsSizesAndViewMode) {
    struct Case {
        int rev, qsize, rc;
    };
    // The accepted record size depends on the revision: 72 bytes pass at 3005 but not at 3006, and
    // 5001 takes 100 but not 96.
    for (Case c : {Case{3005, 72, 0}, Case{3006, 72, 3}, Case{5001, 100, 0}, Case{5001, 96, 3}}) {
        MemIO in(c.rev, QstnrSection(226, 1, 7, c.qsize));
        e = {};
        e.util = &mu;
        EXPECT_EQ(Doc_Read(&e, in, 1, nullptr, 0, 0, nullptr), c.rc) << c.rev << " " << c.qsize;
        if (c.rc == 0) {
            EXPECT_TRUE(in.AtEnd());
            // The 72-byte record has no prompt, so the default is filled in. The 100-byte one
            // holds an empty prompt, which is kept as stored.
            EXPECT_STREQ(e.qstnr->comboPrompt, c.qsize == 72 ? "Select One" : "");
            EXPECT_STREQ(e.qstnr->other, "Other");
            // The file holds view mode 7, which is read as 2, the value a new document has. A
            // stored 1 is kept, as the round trip above shows.
            EXPECT_EQ(e.viewMode, 2);
            // Paper questionnaires of files up to 2916 show welcome and thanks.
            EXPECT_EQ(e.qstnr->flags & 0x60, 0);
        }
        // Freed after a refused read as well, since the reader may have stopped with some blocks
        // already allocated.
        Doc_Free(&e);
    }
}

TEST_F(DocTest, PlacementText) {
    DOC_PLACEMENT p;
    ASSERT_EQ(Doc_ParsePlacement(&p, "0:1:-1:-1:-8:-30:10:20:610:420"), 1);
    // As in the Windows WINDOWPLACEMENT, the length counts itself: 4 bytes plus ten values of 4
    // bytes make 44. It is set by the parser and is not part of the text.
    EXPECT_EQ(p.length, 44u);
    EXPECT_EQ(p.v[2], -1);
    EXPECT_EQ(p.v[9], 420);
    char text[128];
    Doc_FmtPlacement(&p, text, sizeof text);
    EXPECT_STREQ(text, "0:1:-1:-1:-8:-30:10:20:610:420");
    EXPECT_EQ(Doc_ParsePlacement(&p, "1:2:3:4:5:6"), 0); // 10 characters or fewer
    // Nine values are one short of the ten needed, and the text is refused rather than filled up.
    EXPECT_EQ(Doc_ParsePlacement(&p, "1:2:3:4:5:6:7:8:9"), 0);
    Doc_FmtPlacement(nullptr, text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(DocTest, CopyOwnsItsBlocks) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    ASSERT_EQ(Doc_NewWebSettings(&d), 0);
    ASSERT_EQ(Doc_SetFontDefaults(&d, 3, 0, 0), 0);
    ASSERT_EQ(Doc_Copy(&d, &e, 1, 0, 0), 0);
    EXPECT_NE(PtrOf(e.name), PtrOf(d.name));
    EXPECT_NE(PtrOf(e.qstnr), PtrOf(d.qstnr));
    EXPECT_NE(PtrOf(e.qstnr->web), PtrOf(d.qstnr->web));
    EXPECT_NE(PtrOf(e.body), PtrOf(d.body));
    EXPECT_EQ(e.faces.bestCount[1], 3);
    // The source goes first on purpose: a name shared between the two documents would now be a
    // freed block.
    Doc_Free(&d);
    EXPECT_STREQ(PtrOf(e.name), "Q");
}

// A copy clears what a reader of the records clears and keeps the rest.
TEST_F(DocTest, CopyClearsWhatAReaderClears) {
    ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
    ASSERT_EQ(Doc_NewWebSettings(&d), 0);
    WEB_SETTINGS* w = d.qstnr->web;
    ASSERT_EQ(DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0)), 0);
    d.flags |= 1u << 12;
    d.reserved218 = 5;
    // 0x8180 sets three bits, 0x8000, 0x100 and 0x80. The copy may lose only 0x80, so the other
    // two show that the mask is no wider than that.
    d.qstnr->flags |= 0x8180;
    w->header->flags |= 1u << 14;
    w->login->flags |= LOGIN_STRICT | 1u << 21;
    ASSERT_EQ(Doc_Copy(&d, &e, 0, 0, 0), 0);
    // Each expected value is the source's flags less one bit, so any other bit lost or gained in
    // the copy fails as well.
    EXPECT_EQ(e.flags, d.flags & ~(1u << 12));
    EXPECT_EQ(e.reserved218, 0);
    EXPECT_EQ(e.qstnr->flags, d.qstnr->flags & ~0x80);
    EXPECT_EQ(e.qstnr->web->header->flags, w->header->flags & ~(1u << 14));
    EXPECT_EQ(e.qstnr->web->login->flags, w->login->flags & ~(1u << 21));
    EXPECT_TRUE(e.qstnr->web->login->flags & LOGIN_STRICT);
}

} // namespace
