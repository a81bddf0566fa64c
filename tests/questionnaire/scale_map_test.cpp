// Import-export mappings: entries, lookups of imported texts, and their part
// of the stored scale record.
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_map.h"
#include "questionnaire/scale_parse.h"
#include "sc_fixture.h"
#include "sc_stream.h"

namespace {

// Adds two kinds of ownership to the base fixture: packed lists made by Texts and an optional
// scale list. TearDown releases both before the base class runs its own cleanup.
class ScaleMapTest : public ScaleMakeTest {
protected:
    void TearDown() override {
        for (PACKEDSTR* p : lists)
            mu.ShoFree(&p);
        for (SCALE_RCD* s : made) {
            // The mappings are freed through a local pointer, so the record's field still holds
            // the old address until it is nulled below; anything running later, the base TearDown
            // included, then finds no mappings.
            SCALE_IMPEXP_MAPS* m = s->maps;
            Scale_FreeImpExpMaps(&m);
            s->maps = nullptr;
        }
        Scale_FreeList(&list);
        ScaleMakeTest::TearDown();
    }
    // Builds a packed list from the given strings and remembers it for TearDown, so a test must
    // not free the result itself.
    PACKEDSTR* Texts(std::vector<const char*> t) {
        PACKEDSTR* p = nullptr;
        Create(&p, int(t.size()), int(sizeof(const char*)), t.data());
        lists.push_back(p);
        return p;
    }
    std::vector<PACKEDSTR*> lists;
    SCALE_LIST* list = nullptr;
};

TEST_F(ScaleMapTest, EntriesNeedOneStringPerPositionAndNa) {
    SCALE_RCD* s = Boxes(4, true, true, false);
    EXPECT_EQ(Scale_NextFreeImpExpMap(s), 1);
    // n/a string, four boxes and Other: 6 strings (the n/a box itself adds none).
    EXPECT_EQ(Scale_SetImpExpMap(s, 0, "m", Texts({"a", "b", "c", "d", "e"})), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Scale_SetImpExpMap(s, 0, "First", Texts({"na", "1", "2", "3", "4", "o"})), 1);
    EXPECT_EQ(Scale_SetImpExpMap(s, 3, "Gap", Texts({"na", "1", "2", "3", "4", "o"})), 0);
    EXPECT_EQ(TopErr(), 0xD005) << "a given number must name an existing entry";
    Clear();
    EXPECT_EQ(Scale_SetImpExpMap(s, 0, "Second", Texts({"", "", "", "", "", ""})), 2);
    EXPECT_STREQ(Scale_GetImpExpMap(s, 2)->name, "Second");
    // Naming an existing entry replaces it in place and returns the same number, while 0 asks for
    // a free one.
    EXPECT_EQ(Scale_SetImpExpMap(s, 1, "Again", Texts({"x", "1", "2", "3", "4", "o"})), 1);
    EXPECT_STREQ(Scale_GetImpExpMap(s, 1)->name, "Again");

    // Clearing leaves a hole instead of moving later entries down: "Second" stays entry 2 and
    // number 1 becomes free again.
    Scale_ClearImpExpMap(s, 1);
    EXPECT_EQ(Scale_GetImpExpMap(s, 1), nullptr);
    EXPECT_EQ(Scale_NextFreeImpExpMap(s), 1);
    // A negative position starts the walk at the beginning. The cleared entry 1 is passed over, so
    // the first hit is 2 and the next call ends the walk with 0.
    int pos = -5;
    EXPECT_EQ(Scale_NextImpExpMap(s, &pos), 1);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(Scale_NextImpExpMap(s, &pos), 0);
    Scale_ClearImpExpMap(s, 3);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    // Fifteen entries at most.
    for (int i = 0; i < 14; i++)
        Scale_SetImpExpMap(s, 0, "m", Texts({"", "", "", "", "", ""}));
    // Two places existed, one of them free, so the 14 calls fill entry 1 and then append 13 more:
    // 2 + 13 = 15.
    EXPECT_EQ(Scale_ImpExpMapCount(s->maps), 15);
    EXPECT_EQ(Scale_NextFreeImpExpMap(s), 0);
}

TEST_F(ScaleMapTest, ImportedTextsFindTheirPositions) {
    SCALE_RCD* s = Boxes(3, true, true, false);
    // Three boxes with n/a and Other take five strings: n/a first, then the boxes, then Other. A
    // semicolon separates alternative texts for one position.
    Scale_SetImpExpMap(s, 0, "m", Texts({"na; n/a", "y;yes", "no;YES", "", "other"}));
    const SCALE_IMPEXP_MAP* m = Scale_GetImpExpMap(s, 1);
    // Matching ignores case. "yes" stands in the strings of both box 1 and box 2, and the expected
    // answer is the later one. 253 and 254 are the codes for n/a and Other, and -1 means no match.
    struct {
        const char* text;
        int pos;
    } cases[] = {{"N/A", 253}, {"y", 1}, {"yes", 2}, {"OTHER", 254}, {"maybe", -1}, {"", -1}};
    for (auto& c : cases)
        EXPECT_EQ(Scale_FindPosByMapText(m, s, c.text), c.pos) << c.text;
    EXPECT_EQ(Scale_FindPosByMapText(nullptr, s, "y"), -1);
    EXPECT_EQ(TopErr(), 0xD003);
    Clear();
    EXPECT_EQ(Scale_FindPosByMapText(m, nullptr, "y"), -1);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
}

TEST_F(ScaleMapTest, CopiesAndComparison) {
    SCALE_RCD* s = Boxes(1, false, false, false);
    // The n/a string is required even though this scale has no n/a box, so one box takes two
    // strings.
    Scale_SetImpExpMap(s, 0, "Codes", Texts({"", "Y"}));
    Scale_SetImpExpMap(s, 0, "Gone", Texts({"", "N"}));
    Scale_ClearImpExpMap(s, 2);
    SCALE_IMPEXP_MAPS* copy = nullptr;
    Scale_CopyImpExpMaps(s->maps, &copy);
    ASSERT_NE(copy, nullptr);
    // The cleared entry still counts, so entry numbers stay the same in the copy.
    EXPECT_EQ(copy->count, 2);
    // The pointers are read into locals because the EXPECT macros bind their arguments by
    // reference, and a pointer field at a 4-byte place may be misaligned.
    const char* unset = copy->entry[1].name; // entries sit at 4-byte places
    const char* first = copy->entry[0].name;
    const char* source = s->maps->entry[0].name;
    EXPECT_EQ(unset, nullptr);
    EXPECT_NE(first, source);
    EXPECT_EQ(Scale_IsSameImpExpMaps(copy, s->maps), 1);
    char* name = copy->entry[0].name;
    // Only the letter case of the name changes here, which the comparison must treat as equal.
    mu.ShoStrCpy(&name, "CODES");
    copy->entry[0].name = name;
    EXPECT_EQ(Scale_IsSameImpExpMaps(copy, s->maps), 1);
    EXPECT_EQ(Scale_IsSameImpExpMaps(copy, nullptr), 0);
    EXPECT_EQ(Scale_IsSameImpExpMaps(nullptr, nullptr), 1);
    Scale_CopyImpExpMaps(nullptr, &copy);
    EXPECT_EQ(copy, nullptr);
}

// A rating scale group: image, name, no end labels, mappings, n/a label.
TEST_F(ScaleMapTest, StoredWithTheRecordGroup) {
    Scale_CreateList(&list);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, SC_RATING, 0);
    r.rateMin = 1;
    r.rateMax = 2;
    mu.ShoStrCpy(&r.name, "R");
    ASSERT_EQ(Scale_AppendRecord(list, &r), 1);
    SCALE_RCD* s = Scale_GetRecord(list, 1);
    PACKEDSTR* texts = Texts({"", "lo", "hi"});
    // Ratings 1 to 2 give two positions, plus the n/a string: three texts.
    ASSERT_EQ(Scale_SetImpExpMap(s, 0, "M", texts), 1);

    MemIO out(3003);
    uint32_t cs = 0;
    ASSERT_EQ(Scale_WriteRecord(s, out, &cs), 0);
    // Image, name "R" (blocks are written at their heap size), label-set presence.
    size_t nameBlock = 4 + size_t(mu.ShoSize(s->name));
    // Each part is led by its size: 2 bytes before the 96-byte image, 4 before the name and 2
    // before the one-byte label-set mark.
    size_t at = 2 + 96 + nameBlock + 2 + 1;
    ASSERT_GT(out.out.size(), at + 24);
    // A 4-byte size, then 20 bytes of mappings: an 8-byte head with the entry count at offset 4,
    // and one 12-byte entry. Bytes not set below must be written as zero.
    std::vector<uint8_t> want(4 + 20, 0);
    pbase::StoreI32(&want[0], 20);
    pbase::StoreI16(&want[4 + 4], 1);
    pbase::StoreU32(&want[4 + 8], 1);
    EXPECT_EQ(std::vector<uint8_t>(out.out.begin() + long(at), out.out.begin() + long(at + 24)),
              want);
    at += 24;
    const char* mapName = Scale_GetImpExpMap(s, 1)->name;
    EXPECT_EQ(pbase::LoadI32(&out.out[at]), mu.ShoSize(mapName)); // name block "M"
    EXPECT_EQ(out.out[at + 4], 'M');
    at += 4 + size_t(mu.ShoSize(mapName));
    int32_t listSize = mu.ShoSize(texts);
    EXPECT_EQ(pbase::LoadI32(&out.out[at]), listSize);
    EXPECT_EQ(std::memcmp(&out.out[at + 4], texts, size_t(listSize)), 0);
    EXPECT_EQ(out.out.size(), at + 4 + size_t(listSize) + 4); // then an empty n/a label

    SCALE_RCD back{};
    uint32_t cs2 = 0;
    MemIO in(3003, out.out);
    ASSERT_EQ(Scale_ReadRecord(&back, in, &cs2), 0);
    // Reading must run the same checksum over the group as writing did.
    EXPECT_EQ(cs2, cs);
    ASSERT_NE(Scale_GetImpExpMap(&back, 1), nullptr);
    EXPECT_STREQ(Scale_GetImpExpMap(&back, 1)->name, "M");
    EXPECT_STREQ(PACKEDSTR::GetStr(Scale_GetImpExpMap(&back, 1)->texts, 2), "hi");
    Scale_FreeParts(&back, -1);

    // A mappings block claiming 16 entries is refused.
    std::vector<uint8_t> bad = out.out;
    size_t blockAt = 2 + 96 + nameBlock + 2 + 1;
    // Everything up to the mappings block is kept from the good record, so the reader gets as far
    // as the block before it meets the bad count.
    bad.resize(blockAt);
    Stream s2;
    // The block has room for all 16 entries, so its size agrees with its count and the refusal
    // comes from the limit of 15.
    std::vector<uint8_t> maps(8 + 12 * 16, 0);
    pbase::StoreI16(&maps[4], 16);
    s2.Block(maps);
    bad.insert(bad.end(), s2.bytes.begin(), s2.bytes.end());
    MemIO badIn(3003, bad);
    SCALE_RCD refused{};
    EXPECT_EQ(Scale_ReadRecord(&refused, badIn, nullptr), 3);
    // The image and name were read before the refusal, so the parts are released here as after a
    // good read.
    Scale_FreeParts(&refused, -1);

    // Copies of the list keep the mappings.
    SCALE_LIST* dup = nullptr;
    Scale_DupList(list, &dup);
    ASSERT_NE(dup, nullptr);
    EXPECT_STREQ(Scale_GetImpExpMap(Scale_GetRecord(dup, 1), 1)->name, "M");
    Scale_FreeList(&dup);
}

} // namespace
