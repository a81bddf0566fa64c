/*
 * Checks how a scale list is turned into bytes and read back. Single records are encoded and
 * compared with images laid out by hand, and whole sections are put together in a Stream, in the
 * order the reader expects, and passed through MemIO to Scale_ReadList with a revision number.
 * That number decides which lengths and block layouts are accepted and which old contents are
 * converted. Round trips then join writer and reader. A section reads with result 0, while a
 * malformed one gives 3, and its checksum must come last because it covers what was added before.
 */
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "platform/base/codec.h"
#include "questionnaire/scale_file.h"
#include "sc_fixture.h"
#include "sc_stream.h"

namespace {

constexpr int kRev = 3003;

class ScaleFileTest : public ScaleTest {
protected:
    void TearDown() override {
        Scale_FreeList(&list);
        ScaleTest::TearDown();
    }
    // The result goes into the list member, so a test that reads repeatedly frees it between
    // reads; TearDown frees the last one.
    int Read(const std::vector<uint8_t>& bytes, int rev = kRev) {
        MemIO io(rev, bytes);
        return Scale_ReadList(io, &list);
    }
    SCALE_LIST* list = nullptr;
};

TEST_F(ScaleFileTest, HeaderOfNewListHoldsCountAndFixed) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0, 0);
    uint8_t h[16];
    // The filler makes a header byte that the encoder fails to write show up in the comparison.
    std::memset(h, 0xAA, sizeof h);
    Scale_EncodeListHeader(*list, h);
    EXPECT_EQ(std::vector<uint8_t>(h, h + 16), Header(32, 3));
}

TEST_F(ScaleFileTest, RecordImageFollowsTheLayout) {
    SCALE_RCD r{};
    Scale_InitRecord(&r, SC_NUMBERS, 0);
    r.mu.Initialize(&mu);
    char name[] = "N";
    r.name = name; // pointer places are written as zeros
    r.flags |= kScProtected;
    r.numFmt = 0x1234;
    r.numMin = 1.5f;
    r.numMax = -2.0f;
    r.dtFmt.date[0] = ',';
    r.dtFmt.time[3] = 'x';
    r.rateMin = -3;
    r.rateMax = 3;
    r.rankFlags = 0xC0;
    r.boxCount = 7;
    r.ansSize = 4;
    r.number = 9;
    // Starting from zeros means that each place not stored below must be written as zero, the
    // pointer to the name included.
    std::vector<uint8_t> want(96, 0);
    pbase::StoreU16(&want[4], 0x203);
    pbase::StoreU32(&want[16], r.flags);
    pbase::StoreU16(&want[20], 0x1234);
    pbase::StoreF32(&want[24], 1.5f);
    pbase::StoreF32(&want[28], -2.0f);
    // The four date characters start at 42 and the four time characters at 46, so time[3] is at
    // 49.
    want[42] = ',';
    want[49] = 'x';
    pbase::StoreI16(&want[50], -3);
    pbase::StoreI16(&want[52], 3);
    pbase::StoreU32(&want[60], 0xC0);
    pbase::StoreI16(&want[76], 7);
    want[84] = 4;
    want[85] = 9;
    uint8_t img[96];
    Scale_EncodeRcd(r, img);
    EXPECT_EQ(std::vector<uint8_t>(img, img + 96), want);

    // Reading cuts flag bits 18-31 and setting bits 14-31 and leaves no pointers.
    pbase::StoreU32(&want[16], 0xFFFC0002u | kScProtected);
    // Of 0xFFFFC0C0 only the bits below 14 survive, which leaves 0xC0.
    pbase::StoreU32(&want[60], 0xFFFFC0C0u);
    pbase::StoreU32(&want[8], 0x12345678);
    SCALE_RCD back{};
    Scale_DecodeRcd(want.data(), 96, back);
    EXPECT_EQ(back.flags, 0x2u | kScProtected);
    EXPECT_EQ(back.rankFlags, 0xC0u);
    EXPECT_TRUE(back.name == nullptr);
    EXPECT_EQ(back.numFmt, 0x1234);
    EXPECT_EQ(back.numMax, -2.0f);
    EXPECT_EQ(back.boxCount, 7);
    EXPECT_EQ(back.number, 9);
}

TEST_F(ScaleFileTest, BoxesImageFollowsTheLayout) {
    SC_BOXES b{};
    b.flags = kBoxMulti | kBoxOther;
    b.renumberCount = 5;
    b.otherPosBefore = 6;
    uint8_t img[32];
    Scale_EncodeBoxes(b, img);
    std::vector<uint8_t> want(32, 0);
    pbase::StoreU32(&want[4], 0x11);
    want[28] = 5;
    want[29] = 6;
    EXPECT_EQ(std::vector<uint8_t>(img, img + 32), want);
    // Bits 6 and up are set besides bit 0 and must be dropped on reading, so 0xC1 in the low byte
    // comes back as 1.
    pbase::StoreU32(&want[4], 0xFFFFFFC1u);
    SC_BOXES back{};
    Scale_DecodeBoxes(want.data(), back);
    EXPECT_EQ(back.flags, 0x1u);
}

TEST_F(ScaleFileTest, ReadsSectionBuiltFromTheLayout) {
    Stream s;
    // A written scale has no box group: after the header and the record come name, pattern,
    // mappings and naLabel, then the checksum.
    s.Sized(Header(1, 0));
    s.Sized(WrittenImage(SC_WRITTEN | 0x180 | 0xFFF00000u));
    s.Text("Phone");
    s.Text("(000) 000-0000");
    s.Block({}); // no mappings
    s.Text("None");
    s.Checksum();
    ASSERT_EQ(Read(s.bytes), 0);
    ASSERT_EQ(list->count, 1);
    const SCALE_RCD* r = Scale_GetRecord(list, 1);
    EXPECT_EQ(r->type, 0x203);
    EXPECT_EQ(r->flags, uint32_t(SC_WRITTEN | 0x180));
    EXPECT_STREQ(r->name, "Phone");
    EXPECT_STREQ(r->pattern, "(000) 000-0000");
    EXPECT_STREQ(r->naLabel, "None");
    EXPECT_EQ(r->number, 1);
    EXPECT_EQ(r->ansSize, 4);
}

TEST_F(ScaleFileTest, WriteThenReadKeepsTheScales) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0); // the three written scales
    ASSERT_EQ(list->count, 3);
    // The array counts from 0 and Scale_GetRecord from 1, so these are scales 2 and 3 when read
    // back.
    mu.ShoStrCpy(&list->recs[1].pattern, "AAAA");
    mu.ShoStrCpy(&list->recs[2].naLabel, "n/a");
    MemIO out(kRev);
    ASSERT_EQ(Scale_WriteList(list, out), 0);
    EXPECT_EQ(out.out[0], 16); // the header record's length
    // The header follows its two length bytes, so count and fixed are at its offsets 4 and 6.
    EXPECT_EQ(out.out[2 + 4], 3);
    EXPECT_EQ(out.out[2 + 6], 3);

    SCALE_LIST* back = nullptr;
    MemIO in(kRev, out.out);
    ASSERT_EQ(Scale_ReadList(in, &back), 0);
    // Nothing may be left over: the reader has to consume exactly what the writer produced.
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back->count, 3);
    EXPECT_EQ(back->fixed, 3);
    for (int n = 1; n <= 3; n++) {
        const SCALE_RCD* a = Scale_GetRecord(list, n);
        const SCALE_RCD* b = Scale_GetRecord(back, n);
        EXPECT_STREQ(a->name, b->name);
        EXPECT_EQ(a->flags, b->flags);
        EXPECT_EQ(b->number, n);
    }
    EXPECT_STREQ(Scale_GetRecord(back, 2)->pattern, "AAAA");
    EXPECT_STREQ(Scale_GetRecord(back, 3)->naLabel, "n/a");
    Scale_FreeList(&back);
}

TEST_F(ScaleFileTest, BuiltInListRoundTrips) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0, 0);
    MemIO out(kRev);
    ASSERT_EQ(Scale_WriteList(list, out), 0);
    SCALE_LIST* back = nullptr;
    MemIO in(kRev, out.out);
    ASSERT_EQ(Scale_ReadList(in, &back), 0);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back->count, 32);
    for (int n = 1; n <= 32; n++) {
        const SCALE_RCD* a = Scale_GetRecord(list, n);
        const SCALE_RCD* b = Scale_GetRecord(back, n);
        EXPECT_STREQ(a->name, b->name);
        EXPECT_EQ(Scale_Kind(a), Scale_Kind(b)) << n;
        EXPECT_EQ(Scale_GetAnsPosCount(a), Scale_GetAnsPosCount(b)) << n;
        for (int pos = 1; pos <= Scale_GetAnsPosCount(a); pos++) {
            // A std::string cannot be made from null, so a missing label is compared as an empty
            // one.
            std::string la =
                Scale_GetBoxLabel(a, pos, 0, nullptr) ? Scale_GetBoxLabel(a, pos, 0, nullptr) : "";
            std::string lb =
                Scale_GetBoxLabel(b, pos, 0, nullptr) ? Scale_GetBoxLabel(b, pos, 0, nullptr) : "";
            EXPECT_EQ(la, lb) << n << " " << pos;
        }
    }
    const SCALE_RCD* states = Scale_GetRecord(back, 28);
    char leg[3];
    Scale_GetPosLegend(states, 51, leg);
    EXPECT_STREQ(leg, "WY");
    const LANG_LABEL_SET* ends = Scale_GetRecord(back, 11)->endLabels;
    EXPECT_STREQ(Lang_GetLabel(ends, 0, 0, 0), "High");
    Scale_FreeList(&back);
}

// One written scale of revision 2916 (word-count blocks).
std::vector<uint8_t> WrittenSection(uint32_t flags, const char* name, const char* pattern,
                                    size_t imageSize = 96, bool tail = true) {
    Stream s;
    s.wordBlocks = true;
    s.Sized(Header(1, 0));
    std::vector<uint8_t> img = WrittenImage(flags);
    img.resize(imageSize);
    s.Sized(img);
    s.Text(name);
    s.Text(pattern);
    // Revisions before 2909 end after the pattern. From 2909 the mappings block follows, and the
    // naLabel text is there only along with the full 96-byte image.
    if (tail) {
        s.Block({});
        if (imageSize == 96) s.Text(nullptr);
    }
    s.Checksum();
    return s.bytes;
}

TEST_F(ScaleFileTest, OlderWrittenScalesAreBroughtUp) {
    // In patterns a leading bar and an escaped one stay, while the others turn into '{' and '}' by
    // turns: "|a|b|c|d|e" becomes "|a{b}c{d}e". The two PIN rows with the same name differ in flag
    // 0x80 alone, and without it the name is left as it was.
    struct {
        uint32_t flags;
        const char* name;
        const char* pattern;
        const char* wantName;
        const char* wantPattern;
    } cases[] = {
        {SC_WRITTEN | 0x180, "X", "|a|b|c|d|e", "X", "|a{b}c{d}e"},
        {SC_WRITTEN | 0x180, "X", "a\\|b|c", "X", "a\\|b{c"},
        {SC_WRITTEN | 0x180 | (2 << 11), "Morvell 4-letter PIN", nullptr,
         "Morvell 4-alphanumeric user ID", nullptr},
        {SC_WRITTEN | 0x100 | (2 << 11), "Morvell 4-letter PIN", nullptr, "Morvell 4-letter PIN",
         nullptr},
        {SC_WRITTEN | 0x180, "All-digits PIN for scanning", "000-000",
         "All-digits user ID for scanning", "000-000"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Read(WrittenSection(c.flags, c.name, c.pattern), 2916), 0) << c.name;
        const SCALE_RCD* r = Scale_GetRecord(list, 1);
        EXPECT_STREQ(r->name, c.wantName);
        // EXPECT_STREQ tells null from an empty string, so a scale without a pattern must not gain
        // an empty one.
        EXPECT_STREQ(r->pattern, c.wantPattern);
        Scale_FreeList(&list);
    }
}

TEST_F(ScaleFileTest, ImageLengthDependsOnTheRevision) {
    // Revision 2908 takes 88 bytes, 2909 takes both 92 and 96, and 2910 no longer takes 92; the
    // other pairings give result 3.
    struct {
        int rev;
        size_t size;
        int want;
    } cases[] = {{2908, 88, 0}, {2908, 96, 3}, {2909, 92, 0}, {2909, 96, 0},
                 {2910, 92, 3}, {2910, 96, 0}, {2909, 88, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(Read(WrittenSection(SC_WRITTEN | 0x180, "W", "A", c.size, c.rev >= 2909), c.rev),
                  c.want)
            << c.rev << " " << c.size;
        Scale_FreeList(&list);
    }
}

// A PACKEDSTR block of "Yes" and "No" from its layout.
std::vector<uint8_t> YesNo() {
    // Eight header bytes and two 4-byte offsets come first, so the texts start at 16. "Yes" with
    // its zero takes 4 bytes, which puts "No" at 20 and the total at 23, stored last once the size
    // is known.
    std::vector<uint8_t> b(8 + 8, 0);
    pbase::StoreU16(&b[0], 2);
    pbase::StoreU32(&b[8], 16);
    pbase::StoreU32(&b[12], 20);
    // The length of 7 is given because the zeros inside the text belong to the block.
    for (char c : std::string("Yes\0No\0", 7))
        b.push_back(uint8_t(c));
    pbase::StoreI32(&b[4], int32_t(b.size()));
    return b;
}

// The defaults describe a good section, so a test changes one field to break one thing.
struct BoxCase {
    int16_t boxes = 2;
    std::vector<uint8_t> presence{1};
    std::vector<uint8_t> labels = YesNo();
    std::vector<uint8_t> values;
};

// A checkbox scale of revision 2912: multi-answer, descending, first-best,
// its legend block in the older layout with 2 header bytes.
std::vector<uint8_t> CheckboxSection(const BoxCase& c) {
    Stream s;
    s.wordBlocks = true;
    s.Sized(Header(1, 0));
    std::vector<uint8_t> img = WrittenImage(SC_CHECKBOX);
    pbase::StoreI16(&img[76], c.boxes);
    s.Sized(img);
    s.Text("Yes/No");
    std::vector<uint8_t> box(32, 0);
    pbase::StoreU32(&box[4], kBoxMulti | (2 << 1) | kBoxFirstBest);
    s.Sized(box);
    s.Sized(c.presence);
    s.Block(c.labels);
    s.Block({});                   // cannot-answer set
    s.Block(c.values);             // set values
    s.Block({'x', 'x', 'Y', 'N'}); // older legend block
    s.Block({});                   // no mappings
    s.Text(nullptr);
    s.Checksum();
    return s.bytes;
}

TEST_F(ScaleFileTest, ReadsCheckboxGroupBuiltFromTheLayout) {
    ASSERT_EQ(Read(CheckboxSection({}), 2912), 0);
    const SCALE_RCD* r = Scale_GetRecord(list, 1);
    ASSERT_TRUE(r->boxes != nullptr);
    EXPECT_EQ(r->boxes->flags, kBoxMulti); // order and mark dropped before 2913
    // The image holds 0 in this place, so the reader itself fills in the number of boxes.
    EXPECT_EQ(r->boxes->renumberCount, 2);
    EXPECT_STREQ(Scale_GetBoxLabel(r, 2, 0, nullptr), "No");
    const uint8_t* leg = r->boxes->legends;
    // The 4-byte old block grows to 8 bytes: "NaOt", the two letters, then two zeros. The old
    // header bytes 'x', 'x' are not carried over.
    ASSERT_EQ(mu.ShoSize(leg), 8);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(leg), 8), std::string("NaOtYN\0\0", 8));

    // Four single faults: 251 boxes, a presence record of two bytes, a label offset of 40 in a
    // block of 23 bytes, and set values with one float for two boxes.
    BoxCase many;
    many.boxes = 251;
    BoxCase presence;
    presence.presence = {1, 0};
    BoxCase offset;
    pbase::StoreU32(&offset.labels[12], 40);
    BoxCase values;
    values.values = {0, 0, 0x80, 0x3F};
    for (const BoxCase& c : {many, presence, offset, values}) {
        Scale_FreeList(&list);
        EXPECT_EQ(Read(CheckboxSection(c), 2912), 3);
    }
}

// One good section, then each way it can be broken.
TEST_F(ScaleFileTest, MalformedSectionsGiveFormatErrors) {
    auto section = [](std::vector<uint8_t> hdr, std::vector<uint8_t> img, bool nameZero,
                      std::vector<uint8_t> maps, bool badSum) {
        Stream s;
        s.Sized(hdr);
        if (!img.empty()) {
            s.Sized(img);
            if (nameZero)
                s.Text("W");
            else
                s.Block({'W', 'X', 'Y', 'Z'});
            s.Text(nullptr);
            s.Block(maps);
            if (!maps.empty()) {
                s.Text("m");
                s.Block({1, 2});
            }
            s.Text(nullptr);
        }
        // Shifts the sum just before it is written, so the contents stay right and the checksum
        // alone is wrong.
        if (badSum) s.cs++;
        s.Checksum();
        return s.bytes;
    };
    // Eight header bytes and one entry of 12. Raising the count to 2 below would need 8 + 24 = 32
    // bytes, but the block has 20.
    std::vector<uint8_t> maps(8 + 12, 0);
    pbase::StoreI16(&maps[4], 1);
    maps[8] = 1;
    std::vector<uint8_t> bigMaps = maps;
    pbase::StoreI16(&bigMaps[4], 2);
    std::vector<uint8_t> img = WrittenImage(SC_WRITTEN);

    // Proves that the builder yields a readable section, so the failures below come from the
    // changes made to it.
    ASSERT_EQ(Read(section(Header(1, 0), img, true, maps, false)), 0);
    Scale_FreeList(&list);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"count 1000", section(Header(1000, 0), img, true, {}, false)},
        {"negative count", section(Header(-1, 0), img, true, {}, false)},
        {"short header", section(std::vector<uint8_t>(15, 0), img, true, {}, false)},
        {"92-byte image", section(Header(1, 0), std::vector<uint8_t>(img.begin(), img.begin() + 92),
                                  true, {}, false)},
        {"name without its zero", section(Header(1, 0), img, false, {}, false)},
        {"mappings count beyond the block", section(Header(1, 0), img, true, bigMaps, false)},
        {"checksum", section(Header(1, 0), img, true, {}, true)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.bytes), 3) << c.what;
        Scale_FreeList(&list);
    }
    // Cut short anywhere: a failure result, never a crash.
    std::vector<uint8_t> good = section(Header(1, 0), img, true, maps, false);
    // Tries each shorter length from 0 up. The exact result is left open, since a cut may fail in
    // another way than by a format error.
    for (size_t n = 0; n < good.size(); n++) {
        EXPECT_NE(Read(std::vector<uint8_t>(good.begin(), good.begin() + long(n))), 0) << n;
        Scale_FreeList(&list);
    }
}

} // namespace
