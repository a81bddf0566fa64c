// Settings records of documents: defaults and byte layouts as documented,
// numbering presets and comparison, and the revision rules of the report
// option records.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "project/docsettings.h"

namespace {

using Bytes = std::vector<uint8_t>;

class DocSettingsTest : public TilesTest {};

// Reads up to the first zero byte, so it also checks that the encoder ends each text inside its
// field.
std::string Text(const uint8_t* p) {
    return reinterpret_cast<const char*>(p);
}

TEST_F(DocSettingsTest, QuestionnaireDefaultsAndLayout) {
    QSTNR_SETTINGS s;
    Qstnr_InitSettings(&s, Doc_GetPaperDefaults(0));
    uint8_t b[QSTNR_SETTINGS_SIZE];
    // The buffer starts with a non-zero pattern, so a byte the encoder fails to write cannot pass
    // for a zero. That gives the check of bytes 52 to 67 its meaning.
    std::memset(b, 0xEE, sizeof b);
    Qstnr_EncodeSettings(s, b);
    EXPECT_EQ(pbase::LoadU16(b), 0x61);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pbase::LoadI16(b + 2 + 2 * i), 340);
    EXPECT_EQ(Text(b + 8), "Other");
    EXPECT_EQ(Text(b + 34), "N/A");
    EXPECT_EQ(Text(b + 68), "Select One");
    for (int o = 52; o < 68; o++)
        EXPECT_EQ(b[o], 0) << o;
    Qstnr_InitSettings(&s, Doc_GetPaperDefaults(1));
    // The spacing follows the paper defaults handed in: 340 with the A4 set above, 360 with the
    // Letter set.
    EXPECT_EQ(s.spacing[2], 360);
    EXPECT_EQ(PtrOf(s.web), nullptr);
    EXPECT_EQ(PtrOf(s.kiosk), nullptr);
}

TEST_F(DocSettingsTest, QuestionnaireRecordReadKeepsFlagBitsAndRefusesOtherSizes) {
    Bytes rec(QSTNR_SETTINGS_SIZE, 0);
    pbase::StoreU16(rec.data(), 0xFFE3);
    std::memcpy(rec.data() + 8, "Else", 5);
    pbase::StoreU32(rec.data() + 56, 0x12345678); // a stale pointer in the file
    Bytes file;
    pbase::ByteWriter w(file);
    w.U32(uint32_t(rec.size()));
    w.Bytes(rec.data(), rec.size());
    MemIO io(5001, file);
    QSTNR_SETTINGS s;
    ASSERT_EQ(Qstnr_ReadSettingsRecord(&s, io, nullptr), 0);
    // Bit 7 is dropped on reading and the other bits are kept: 0xFFE3 without 0x80 is 0xFF63.
    EXPECT_EQ(s.flags, 0xFF63);
    EXPECT_STREQ(s.other, "Else");
    // The pointer value stored in the file must never become a live pointer, so the field comes
    // back null.
    EXPECT_EQ(PtrOf(s.web), nullptr);

    // The length of 96 is followed by 96 real bytes, so the refusal comes from the size and not
    // from running out of data.
    Bytes shorter{96, 0, 0, 0};
    shorter.resize(4 + 96);
    MemIO bad(5001, shorter);
    EXPECT_EQ(Qstnr_ReadSettingsRecord(&s, bad, nullptr), 3);
}

TEST_F(DocSettingsTest, ReportDefaultsLayoutAndFileRoundTrip) {
    RPT_SETTINGS s;
    Rpt_InitSettings(&s);
    EXPECT_STREQ(s.slideLabel, "Slide #");
    uint8_t b[RPT_SETTINGS_SIZE];
    Rpt_EncodeSettings(s, b);
    EXPECT_EQ(pbase::LoadU32(b), 0u);
    EXPECT_EQ(pbase::LoadU32(b + 4), 0u); // pointer
    EXPECT_EQ(pbase::LoadI16(b + 8), 9);
    EXPECT_EQ(pbase::LoadI16(b + 10), 720);
    EXPECT_EQ(pbase::LoadI16(b + 20), 1);
    EXPECT_EQ(pbase::LoadI16(b + 32), 760);
    EXPECT_EQ(pbase::LoadU32(b + 52), 601u); // 300 dpi << 1 | tabbed text

    // The file form: record block, slide label, report-on, then four blocks.
    s.flags = 0xE0000050; // run-time bits 29-31 are dropped on reading
    // The resolution sits in bits 1 to 10 and the text option in bit 0. 600 << 1 is 1200, so the
    // value read back is 1201, and the bits from 11 upwards set here must be gone.
    s.pubOptions = 0xFFFFF801 | (600 << 1);
    MemIO out(5001);
    ASSERT_EQ(Rpt_WriteSettings(&s, out, nullptr), 0);
    Bytes expect;
    pbase::ByteWriter w(expect);
    Rpt_EncodeSettings(s, b);
    w.U32(56);
    w.Bytes(b, 56);
    // The length counts the terminating zero: seven characters and one more byte.
    w.U32(8);
    w.Bytes("Slide #", 8);
    for (int i = 0; i < 5; i++)
        w.U32(0);
    EXPECT_EQ(out.out, expect);

    MemIO in(5001, out.out);
    RPT_SETTINGS r;
    ASSERT_EQ(Rpt_ReadSettings(&r, in, nullptr), 0);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(r.flags, 0x50u);
    EXPECT_EQ(r.pubOptions, uint32_t(1 | (600 << 1)));
    EXPECT_STREQ(r.slideLabel, "Slide #");
    // The settings that were read own their own copy of the label, so both records have to be
    // freed before the block count can reach 0.
    EXPECT_EQ(Rpt_FreeSettings(&r), 0);
    EXPECT_EQ(Rpt_FreeSettings(&s), 0);
    EXPECT_EQ(PtrOf(s.slideLabel), nullptr);
    EXPECT_EQ(Blocks(), 0);
}

TEST_F(DocSettingsTest, AutoNumPresetsAndLayout) {
    AUTONUM q{};
    // The custom and cumulative bits are set beforehand to show that the preset replaces them.
    // Only the on bit is the caller's and survives.
    q.flags = AUTONUM_ON | AUTONUM_CUSTOM | AUTONUM_CUMULATIVE;
    ASSERT_EQ(Doc_InitAutoNum(&q, 1), 0);
    EXPECT_EQ(q.flags, AUTONUM_ON | AUTONUM_HANG); // row 0 has a blank marker
    uint8_t b[AUTONUM_SIZE];
    Doc_EncodeAutoNum(q, b);
    EXPECT_EQ(Text(b + 4), "(1)\t(B)\t(iii)");
    // The three level texts are 31 bytes apart, at 55, 86 and 117, which brings the next field to
    // 148.
    EXPECT_EQ(Text(b + 55), "(\xFF\xD3\x0B)  ");
    EXPECT_EQ(Text(b + 86), "(\xFF\xD3\x0E)  ");
    EXPECT_EQ(Text(b + 117), "(\xFF\xD3\x0D)  ");
    EXPECT_EQ(pbase::LoadI16(b + 148), -32767);
    EXPECT_EQ(pbase::LoadI16(b + 150), -32767);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(pbase::LoadI16(b + 152 + 2 * i), 1);

    AUTONUM r{};
    // A bit that the preset does not manage is set first and must come through unchanged.
    r.flags = 0x100;
    ASSERT_EQ(Doc_InitAutoNum(&r, 2), 0);
    EXPECT_EQ(r.flags, 0x100u | AUTONUM_CUMULATIVE);
    EXPECT_STREQ(r.level[2], "Figure \xFF\xD3\x0B-\xFF\xD3\x0E-\xFF\xD3\x0D:  ");
    EXPECT_EQ(Doc_AutoNumPresetCount(1), 4);
    EXPECT_EQ(Doc_AutoNumPresetCount(2), 2);

    // Only kinds 1 and 2 have presets here; 3 is refused with 0xD005.
    EXPECT_EQ(Doc_InitAutoNum(&r, 3), 0xD005);
    Clear();
}

TEST_F(DocSettingsTest, SameAutoNumComparesTemplatesOnlyWhenCustom) {
    AUTONUM a{}, b{};
    Doc_InitAutoNum(&a, 1);
    b = a;
    b.level[1][0] = 'X';
    // The level texts differ, but without the custom flag they take no part in the comparison.
    // Setting the flag on both sides makes the same difference count.
    EXPECT_EQ(Doc_SameAutoNum(&a, &b), 1);
    a.flags |= AUTONUM_CUSTOM;
    b.flags |= AUTONUM_CUSTOM;
    EXPECT_EQ(Doc_SameAutoNum(&a, &b), 0);
    b = a;
    b.flags |= 0x10; // above bit 3: not compared
    EXPECT_EQ(Doc_SameAutoNum(&a, &b), 1);
    b.start[2] = 2;
    EXPECT_EQ(Doc_SameAutoNum(&a, &b), 0);
    // Two missing records are equal, while one missing record differs from any present one.
    EXPECT_EQ(Doc_SameAutoNum(nullptr, nullptr), 1);
    EXPECT_EQ(Doc_SameAutoNum(&a, nullptr), 0);
}

// The two option records as sized records: a 16-bit length, then the bytes.
Bytes Sized(const Bytes& rec) {
    Bytes out;
    pbase::ByteWriter w(out);
    w.U16(uint16_t(rec.size()));
    w.Bytes(rec.data(), rec.size());
    return out;
}

// Builds an Executive Summary record with recognisable values: 0x77 in the figure word and 99 at
// offset 14. A reader that keeps the fields returns them, and one that falls back to defaults does
// not. The 12-byte form ends before offset 14, hence the size test.
Bytes ExSumm(uint32_t bits, int size) {
    Bytes b(size_t(size), 0);
    pbase::StoreU32(b.data(), bits);
    pbase::StoreU32(b.data() + 4, 0x77);
    if (size >= 16) pbase::StoreI16(b.data() + 14, 99);
    return b;
}

// Builds a Data Table record whose flag set at offset 14 is 0x05, which differs from the default
// 0xFF, so a kept value can be told from a default one.
Bytes DataTable(uint32_t bits, int size) {
    Bytes b(size_t(size), 0);
    pbase::StoreU32(b.data(), bits);
    if (size >= 16) b[14] = 0x05;
    return b;
}

TEST_F(DocSettingsTest, ReportOptionDefaultsAndLayout) {
    EXSUMM_OPTIONS ex;
    DATATABLE_OPTIONS dt;
    Proj_InitExSummOptions(&ex);
    Proj_InitDataTableOptions(&dt);
    MemIO out(5001);
    ASSERT_EQ(Proj_WriteReportOptions(&ex, &dt, out, nullptr), 0);
    const Bytes expect = {20,   0,                                       // sized record of 20 bytes
                          0x38, 0, 0,  0, 0x21, 0, 0x0C, 0, 32, 0, 0, 0, // bits, figure word, 32
                          4,    0, 15, 0, 0,    0, 0,    0,              // 4, 15, 0, spare
                          16,   0,                                       // sized record of 16 bytes
                          8,    0, 0,  0, 0,    0, 0,    0, 0,  0, 0, 0, 4, 0, 0xFF, 0};
    EXPECT_EQ(out.out, expect);

    DATATABLE_OPTIONS d2 = dt;
    // The default is 0xFF, so 0x3F has the same low four bits and counts as equal, while 0xFE
    // differs in bit 0.
    d2.flagSet = 0x3F; // only the first 4 bits are compared
    EXPECT_EQ(Proj_SameDataTableOptions(&dt, &d2), 1);
    d2.flagSet = 0xFE;
    EXPECT_EQ(Proj_SameDataTableOptions(&dt, &d2), 0);
    EXSUMM_OPTIONS e2 = ex;
    e2.value16 = 1;
    EXPECT_EQ(Proj_SameExSummOptions(&ex, &e2), 0);
}

TEST_F(DocSettingsTest, ReportOptionsByRevision) {
    struct Case {
        int rev;
        Bytes ex, dt;
        uint32_t exBits;
        int16_t ex14;
        uint32_t exFigure;
        uint32_t dtBits;
        uint8_t dtSet;
    };
    // Some values traced: 0x1F4 keeps its low byte, 0xF4, and 0x1CF its low 7 bits, 0x4F. In 0xE3
    // the code in bits 5 to 7 is 7 and becomes 1, giving 0x23; in 0x83 it is 4, the highest
    // allowed, and stays. At 2914, 0x4C loses bit 6 to become 0x0C, then bit 3 fills bits 4 to 6
    // and gives 0x7C.
    const Case cases[] = {
        // Current: low byte / low 7 bits kept.
        {5001, ExSumm(0x1F4, 20), DataTable(0x1CF, 16), 0xF4, 99, 0x77, 0x4F, 0x05},
        // 16-byte Executive Summary record of 2915: 15 at 14; code 7 > 4 becomes 1.
        {2915, ExSumm(0xE3, 16), DataTable(0x48, 16), 0x23, 15, 0x77, 0x48, 0x05},
        // 2915, Data Table bit 6 clear and bit 3 clear: bits 4-6 cleared.
        {2915, ExSumm(0x83, 20), DataTable(0x30, 16), 0x83, 99, 0x77, 0x00, 0x05},
        // 2914 clears bit 6 first, then bit 3 spreads into bits 4-6.
        {2914, ExSumm(0x20, 20), DataTable(0x4C, 16), 0x20, 99, 0x77, 0x7C, 0x05},
        // Other sizes give the defaults.
        {5001, ExSumm(0x01, 12), DataTable(0x01, 20), 0x38, 15, 0x000C0021, 8, 0xFF},
        // A 16-byte Executive Summary record after 2915 gives the defaults.
        {2916, ExSumm(0x01, 16), DataTable(0x01, 16), 0x38, 15, 0x000C0021, 1, 0x05},
    };
    for (const Case& c : cases) {
        Bytes file = Sized(c.ex);
        Bytes dt = Sized(c.dt);
        file.insert(file.end(), dt.begin(), dt.end());
        MemIO io(c.rev, file);
        EXSUMM_OPTIONS ex;
        DATATABLE_OPTIONS d;
        ASSERT_EQ(Proj_ReadReportOptions(&ex, &d, io, nullptr), 0) << c.rev;
        // A record of an unexpected size still has to be consumed whole; otherwise the Data Table
        // record after it would be read from the wrong place.
        EXPECT_TRUE(io.AtEnd());
        EXPECT_EQ(ex.bits, c.exBits) << c.rev;
        EXPECT_EQ(ex.value14, c.ex14) << c.rev;
        EXPECT_EQ(ex.figure, c.exFigure) << c.rev;
        EXPECT_EQ(d.bits, c.dtBits) << c.rev;
        EXPECT_EQ(d.flagSet, c.dtSet) << c.rev;
    }
    // Before 2914 nothing is read.
    MemIO old(2913, Bytes{});
    EXSUMM_OPTIONS ex;
    DATATABLE_OPTIONS d;
    // The stream is empty, so a result of 0 shows that no read was tried, and the defaults are
    // filled in all the same.
    EXPECT_EQ(Proj_ReadReportOptions(&ex, &d, old, nullptr), 0);
    EXPECT_EQ(ex.bits, 0x38u);
    EXPECT_EQ(d.bits, 8u);
}

TEST_F(DocSettingsTest, PaperDefaults) {
    // The argument is the measure: 1 for inches and 0 for metric. Sizes are in twips, 1440 to the
    // inch, so Letter is 8.5 * 1440 = 12240 by 11 * 1440 = 15840.
    const DOC_PAPER_DEFAULTS* letter = Doc_GetPaperDefaults(1);
    EXPECT_EQ(letter->width, 12240);
    EXPECT_EQ(letter->height, 15840);
    EXPECT_EQ(letter->margin[0], 1440);
    const DOC_PAPER_DEFAULTS* a4 = Doc_GetPaperDefaults(0);
    EXPECT_EQ(a4->width, 11906);
    EXPECT_EQ(a4->height, 16838);
    EXPECT_EQ(a4->margin[3], 1134);
}

} // namespace
