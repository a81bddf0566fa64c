// Scale list sections of older revisions and the built-in upgrades.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_file.h"
#include "sc_fixture.h"
#include "sc_stream.h"

namespace {

// Holds one list that Read fills and TearDown frees. A test that reads or builds several lists
// must free the current one in between, also after a failed read.
class ScaleOldTest : public ScaleTest {
protected:
    void TearDown() override {
        Scale_FreeList(&list);
        ScaleTest::TearDown();
    }
    // The revision given to the stream selects the layout that Scale_ReadList expects, so the same
    // bytes can be read under different revisions.
    int Read(const std::vector<uint8_t>& bytes, int rev) {
        MemIO io(rev, bytes);
        return Scale_ReadList(io, &list);
    }
    // Counts exact, case-sensitive name matches, so a test can tell a missing built-in from a
    // duplicated one. The list must already exist.
    int Count(const char* name) const {
        int n = 0;
        for (int i = 1; i <= list->count; i++)
            n += std::strcmp(Scale_GetRecord(list, i)->name, name) == 0;
        return n;
    }
    SCALE_LIST* list = nullptr;
};

// A packed string list of the 2.0 layout: size word in words, then the count,
// one offset per string counted from the count, the strings.
void PkStr20(Stream& s, const std::vector<const char*>& texts) {
    // The head holds the count and one offset per string and starts out zeroed. For "Yes" and "No"
    // it is 6 bytes, the offsets are 6 and 10, and the strings end at byte 13.
    std::vector<uint8_t> b(2 + 2 * texts.size(), 0);
    pbase::StoreU16(&b[0], uint16_t(texts.size()));
    for (size_t i = 0; i < texts.size(); i++) {
        // An empty string adds no bytes and keeps offset 0, which cannot be mistaken for a real
        // offset because the head lies there.
        if (!*texts[i]) continue;
        // The offset is taken before the text is appended, when the current size is where the text
        // will begin.
        pbase::StoreU16(&b[2 + 2 * i], uint16_t(b.size()));
        b.insert(b.end(), texts[i], texts[i] + std::strlen(texts[i]) + 1);
    }
    // The size is counted in 2-byte words, so an odd length gets a padding byte: 13 bytes become
    // 14 and the size word is 7.
    if (b.size() % 2) b.push_back(0);
    uint8_t w[2];
    pbase::StoreU16(w, uint16_t(b.size() / 2));
    s.Put(w, 2);
    s.Put(b.data(), b.size());
}

std::vector<uint8_t> OldImage(int code, int ansSize) {
    std::vector<uint8_t> r(60, 0);
    pbase::StoreU16(&r[0], 0x203);
    // This store covers bytes 6 to 9, so the answer size in byte 8 has to be written after it; the
    // other way round it would be overwritten with the code's upper half.
    pbase::StoreU32(&r[6], uint32_t(code));
    r[8] = uint8_t(ansSize);
    return r;
}

// Revision 2900: a rating scale and a checkbox scale in the old records.
std::vector<uint8_t> OldSection(int ratingCode = 5) {
    Stream s;
    s.wordBlocks = true;
    std::vector<uint8_t> hdr(6, 0);
    pbase::StoreI16(&hdr[0], 2);
    pbase::StoreI16(&hdr[2], 0);
    s.Sized(hdr);

    std::vector<uint8_t> rate = OldImage(ratingCode, 2);
    // Offsets 44 and 46 come back as rateMin and rateMax, and the byte at 50 as bit 0 of
    // rankFlags.
    pbase::StoreI16(&rate[44], 1);
    pbase::StoreI16(&rate[46], 5);
    rate[50] = 1;
    pbase::StoreU16(&rate[24], 0x1FF); // only bits 0-6 are taken
    s.Sized(rate);
    s.Text("Rate");
    s.Sized({9, 9, 9}); // skipped
    PkStr20(s, {"High", "", "Low"});
    s.Block({1, 2}); // skipped

    std::vector<uint8_t> box = OldImage(13, 1);
    pbase::StoreI16(&box[54], 2);
    // Stored low byte first, the value lies in the file as the characters D, C, B, A, which the
    // test later finds in the date format.
    pbase::StoreU32(&box[36], 0x41424344);
    s.Sized(box);
    s.Text("YN");
    s.Sized({});
    std::vector<uint8_t> sub(32, 0);
    // The sum is 0xF6. Reading keeps 0x2, moves 0x4 up to 0x8 and drops the upper four bits,
    // leaving 0x0A.
    pbase::StoreU32(&sub[4], 0x2 | 0x4 | 0xF0); // ascending, old first-best bit
    s.Sized(sub);
    PkStr20(s, {"Yes", "No"});
    s.Block({7, 7}); // skipped
    s.Block({0x02}); // box 2 cannot be answered
    s.Block({});
    s.Block({});
    s.Block({});                 // no set values
    s.Block({'x', 'x', 'Y', 0}); // legends of the older layout
    // The checksum covers what was put before it, so it has to come last.
    s.Checksum();
    return s.bytes;
}

TEST_F(ScaleOldTest, Revision2900RecordsReadFromBytes) {
    ASSERT_EQ(Read(OldSection(), 2900), 0);
    ASSERT_EQ(list->count, 2);
    const SCALE_RCD* r = Scale_GetRecord(list, 1);
    EXPECT_EQ(Scale_Kind(r), SC_RATING);
    EXPECT_STREQ(r->name, "Rate");
    EXPECT_EQ(r->rateMin, 1);
    EXPECT_EQ(r->rateMax, 5);
    EXPECT_EQ(r->rankFlags & 1, 1u);
    EXPECT_EQ(r->numFmt & 0x7F, 0x7F);
    // The old rating record sets no numeric minimum, and the field must come back as the no-value
    // mark and not as 0.
    EXPECT_TRUE(Scale_IsNoValue(r->numMin));
    EXPECT_STREQ(Lang_GetLabel(r->endLabels, 0, 0, 0), "High");
    EXPECT_STREQ(Lang_GetLabel(r->endLabels, 0, 2, 0), "Low");

    const SCALE_RCD* c = Scale_GetRecord(list, 2);
    EXPECT_EQ(Scale_Kind(c), SC_CHECKBOX);
    EXPECT_EQ(c->boxCount, 2);
    // Scales are numbered by their place in the list, so the second record gets number 2.
    EXPECT_EQ(c->number, 2);
    EXPECT_EQ(std::memcmp(c->dtFmt.date, "DCBA", 4), 0);
    // Bits 0-1 stay, bits 2-3 move up one: ascending with the first-best mark.
    EXPECT_EQ(c->boxes->flags, 0x2u | kBoxFirstBest);
    // Without a renumbering in progress the count equals the number of boxes.
    EXPECT_EQ(c->boxes->renumberCount, 2);
    EXPECT_STREQ(Scale_GetBoxLabel(c, 2, 0, nullptr), "No");
    EXPECT_EQ(c->boxes->noAnswer[0], 0x02);
    char leg[3];
    Scale_GetPosLegend(c, 1, leg);
    EXPECT_STREQ(leg, "Y");
    // The older layout has one 2-byte legend ahead of box 1, the current one has two. The old pair
    // is not carried over; the defaults for n/a and Other take its place and box 1 moves from byte
    // 2 to byte 4.
    EXPECT_EQ(std::memcmp(c->boxes->legends, "NaOt", 4), 0);
}

TEST_F(ScaleOldTest, Revision2900FormatErrors) {
    EXPECT_EQ(Read(OldSection(15), 2900), 3) << "kind code above 14";
    Scale_FreeList(&list);
    std::vector<uint8_t> b = OldSection();
    b[0] = 16; // a 16-byte header in a revision 2900 section
    EXPECT_EQ(Read(b, 2900), 3);
    Scale_FreeList(&list);
    b = OldSection();
    // Cuts the section at every length short of the whole. Because the checksum closes the
    // section, even a single missing byte must make the read fail.
    for (size_t n = 0; n < b.size(); n++) {
        EXPECT_NE(Read(std::vector<uint8_t>(b.begin(), b.begin() + long(n)), 2900), 0) << n;
        Scale_FreeList(&list);
    }
}

// One checkbox scale of revisions 2901-2908 (88-byte image, no mappings).
std::vector<uint8_t> PlaceSection(const char* name, int boxes) {
    Stream s;
    s.wordBlocks = true;
    s.Sized(Header(1, 0));
    std::vector<uint8_t> img = WrittenImage(SC_CHECKBOX);
    // The image is cut to the older length before the fields are set; offsets 76 and 84 both lie
    // within the 88 bytes that remain.
    img.resize(88);
    pbase::StoreI16(&img[76], int16_t(boxes));
    img[84] = 1;
    s.Sized(img);
    s.Text(name);
    s.Sized(std::vector<uint8_t>(32, 0));
    s.Sized({0}); // no label set
    s.Block({});
    s.Block({});
    s.Block({});
    s.Checksum();
    return s.bytes;
}

TEST_F(ScaleOldTest, StatesAndProvincesBecomeStatesUpTo2904) {
    // The upgrade that follows gives scale 1 the first built-in row's name;
    // the converted boxes stay.
    ASSERT_EQ(Read(PlaceSection("states and provinces", 50), 2904), 0);
    const SCALE_RCD* s = Scale_GetRecord(list, 1);
    // The 50 boxes of the file are replaced by the 51 of the built-in states scale, so the last
    // label is now at 51.
    EXPECT_EQ(s->boxCount, 51);
    EXPECT_STREQ(Scale_GetBoxLabel(s, 51, 0, nullptr), "Wyoming");
    char leg[3];
    Scale_GetPosLegend(s, 1, leg);
    EXPECT_STREQ(leg, "AL");
    Scale_FreeList(&list);

    // One revision later the same bytes are left alone, which fixes 2904 as the last revision
    // converted.
    ASSERT_EQ(Read(PlaceSection("states and provinces", 50), 2905), 0);
    EXPECT_EQ(Scale_GetRecord(list, 1)->boxCount, 50);
    Scale_FreeList(&list);

    ASSERT_EQ(Read(PlaceSection("Countries", 10), 2903), 0);
    EXPECT_EQ(Scale_GetRecord(list, 1)->boxCount, 239);
    EXPECT_STREQ(Scale_GetBoxLabel(Scale_GetRecord(list, 1), 239, 0, nullptr), "Zimbabwe");
    // The converted scale must count as the built-in one, otherwise the upgrade would add a second
    // scale of that name.
    EXPECT_EQ(Count("Countries"), 1);
}

// The three first built-ins and a phone scale with an older pattern.
std::vector<uint8_t> WrittenList(int extra = 1) {
    Stream s;
    s.wordBlocks = true;
    // The header gives the scale count and the number of fixed scales. The tables below have four
    // rows, so extra may be at most 1.
    s.Sized(Header(int16_t(3 + extra), 3));
    const char* names[] = {
        "Short Countable Written -- Single answer", "Short Countable Written -- Multiple answer",
        "Non-repeating or Long Memo Written Answers", "Phone number with area code"};
    const uint32_t types[] = {0x80, 0x100, 0x180, 0x180};
    for (int i = 0; i < 3 + extra; i++) {
        s.Sized(WrittenImage(SC_WRITTEN | types[i]));
        s.Text(names[i]);
        // Only the fourth scale has a pattern; the three built-ins are written without one.
        s.Text(i == 3 ? "000-0000" : nullptr);
        s.Block({});
        s.Text(nullptr);
    }
    s.Checksum();
    return s.bytes;
}

TEST_F(ScaleOldTest, BuiltInsUpgradedByRevision) {
    // The same bytes are read under three revisions. At 2912 the phone pattern is replaced and the
    // e-mail scale added, at 2910 "Rank Best 3" is added too, and at 2914 nothing changes.
    ASSERT_EQ(Read(WrittenList(), 2912), 0);
    EXPECT_STREQ(Scale_GetRecord(list, 4)->pattern, "^(~000~{)-. }~000~{-. }~0000");
    EXPECT_EQ(Count("Rank Best 3"), 0);
    EXPECT_EQ(Count("E-mail Addresses"), 1);
    EXPECT_TRUE(Scale_GetRecord(list, 1)->flags & kScProtected);
    EXPECT_EQ(list->fixed, 3);
    Scale_FreeList(&list);

    ASSERT_EQ(Read(WrittenList(), 2910), 0);
    EXPECT_EQ(Count("Rank Best 3"), 1);
    Scale_FreeList(&list);

    ASSERT_EQ(Read(WrittenList(), 2914), 0);
    EXPECT_EQ(list->count, 4);
    EXPECT_STREQ(Scale_GetRecord(list, 4)->pattern, "000-0000");
}

TEST_F(ScaleOldTest, BuiltInModesAndFinding) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0, 0);
    EXPECT_EQ(Scale_FindBuiltIn(list, 9), 9);
    EXPECT_EQ(Scale_FindBuiltIn(list, 29), 29);
    // The array counts from 0 and scale numbers from 1, so recs[8] is scale 9. A built-in is
    // recognised by its settings, and changing one flag is enough to make the search return 0.
    list->recs[8].boxes->flags &= ~kBoxFirstBest; // settings no longer match
    EXPECT_EQ(Scale_FindBuiltIn(list, 9), 0);
    Scale_FreeList(&list);

    // Restore: the protected rows that are missing.
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0);
    Scale_AddBuiltIns(list, 0x30, 0);
    EXPECT_EQ(list->count, 8);
    EXPECT_STREQ(Scale_GetRecord(list, 4)->name, "Number, no fraction");
    Scale_FreeList(&list);

    // An older questionnaire: scales 2 and 3 become rows 1 and 2, row 3 goes
    // to place 4, then the protected and older rows.
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0);
    mu.ShoStrCpy(&list->recs[1].name, "Old 2");
    // Plain SC_WRITTEN drops the answer type and the protection, which makes the scale look like
    // one from before these built-ins. The upgrade must put both back.
    list->recs[1].flags = SC_WRITTEN;
    Scale_AddBuiltIns(list, 0x20, 0);
    EXPECT_STREQ(Scale_GetRecord(list, 2)->name, "Short Countable Written -- Single answer");
    EXPECT_EQ(Scale_GetRecord(list, 2)->flags, uint32_t(SC_WRITTEN | 0x80) | kScProtected);
    EXPECT_STREQ(Scale_GetRecord(list, 4)->name, "Non-repeating or Long Memo Written Answers");
    EXPECT_EQ(Count("Rank Best 3"), 1);
    EXPECT_EQ(Count("Yes/No (Yes best)"), 0);
    Scale_FreeList(&list);

    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0x10, 0);
    // Scale 3 is no longer a written scale, so the older-questionnaire upgrade cannot turn it into
    // a built-in; it reports 0xD005 and the fixed count stays at 3.
    list->recs[2].flags = SC_NUMBERS;
    Scale_AddBuiltIns(list, 0x20, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(list->fixed, 3);
}

TEST_F(ScaleOldTest, RenumberListStoresNumbersAndDropsMaps) {
    Scale_CreateList(&list);
    Scale_AddBuiltIns(list, 0, 0);
    SC_BOXES* b = list->recs[4].boxes;
    // Sets up a half-finished renumbering: a number array, a count and an Other position that
    // differ from the boxes' own.
    mu.ShoAlloc(&b->renumber, 4);
    b->renumberCount = 2;
    b->otherPosBefore = 3;
    list->recs[9].number = 0;
    Scale_RenumberList(list);
    EXPECT_EQ(list->recs[9].number, 10);
    EXPECT_EQ(b->renumber, nullptr);
    // The pending edits are gone: the positions are the boxes' own.
    SC_BOXES own = *b;
    // The expected positions are worked out on a plain struct copy so that b stays as the
    // renumbering left it. The copy shares b's pointers and must not be freed.
    Scale_SetOwnPositions(&own, list->recs[4].boxCount);
    EXPECT_EQ(b->renumberCount, list->recs[4].boxCount);
    EXPECT_EQ(b->otherPosBefore, own.otherPosBefore);
}

} // namespace
