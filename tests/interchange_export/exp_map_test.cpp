// Export maps: the project-file section read from bytes built from its
// layout (older revisions too), the reopened project's section, the slots
// of the list and the answers to the project's renumbering and change
// notices.
#include <cstring>
#include <string>

#include "export_fixture.h"
#include "interchange/exp_map.h"
#include "platform/base/codec.h"
#include "tests/interchange_export/section_bytes.h"
#include "project/projchange.h"
#include "project/rcd_file.h"
#include "project/rcdio.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"

namespace {

// A slot record of len bytes (the 44-byte layout cut short).
Bytes Record(uint32_t flags, int16_t fields, int len = 44, int16_t server = 7, int16_t key = 2,
             uint32_t rules = 0x149) {
    // The full 44-byte layout is always filled and then cut, so a shorter record loses its tail
    // and nothing moves. At 36 bytes the server type, the key question and the key rules at
    // offsets 36 to 43 are gone, which is why the 3002 case expects zeros for them.
    Bytes r(44, 0);
    pbase::StoreU32(&r[8], flags);
    // All ones here let the reader's mask show: 0xFFFF without bits 0 to 8 (0x1FF) comes back as
    // 0xFE00.
    pbase::StoreU32(&r[12], 0xFFFF);
    pbase::StoreI16(&r[16], 3);
    pbase::StoreI16(&r[18], 250);
    pbase::StoreI16(&r[22], -2);
    pbase::StoreI16(&r[26], fields);
    pbase::StoreI16(&r[36], server);
    pbase::StoreI16(&r[38], key);
    pbase::StoreU32(&r[40], rules | 0xFFFF0000u);
    r.resize(size_t(len));
    return r;
}

// The kind sits in its own bits above EXP_MAP_KIND_SHIFT, so a slot can carry a kind without being
// in use; the third 2905 record below is such a slot.
constexpr uint32_t kUsedText = EXP_MAP_IN_USE | (1u << EXP_MAP_KIND_SHIFT);
constexpr uint32_t kUsedPml = EXP_MAP_IN_USE | (4u << EXP_MAP_KIND_SHIFT);

class ExpMapTest : public ExportTest {
protected:
    // The list read last is freed before the base fixture is torn down, so a test that stops at a
    // failed ASSERT leaves nothing behind.
    void TearDown() override {
        if (read) ExpMaps_Free(&read);
        ExportTest::TearDown();
    }
    // Reads the section from a file of the revision.
    int ReadSection(const Bytes& section, int rev) {
        // Tests read repeatedly into the same pointer, so the list of the previous read is freed
        // before it is overwritten.
        if (read) ExpMaps_Free(&read);
        return ReadListSection(mu, Path("maps.bin"), section, rev, ExpMaps_Read, &read);
    }
    Bytes WriteSection(const EXP_MAP_LIST* list) {
        return WriteListSection(mu, Path("maps.out"), list, ExpMaps_Write);
    }
    EXP_MAP_LIST* List() { return ExpMaps_Project(); }
    char* DupText(const char* t) {
        char* h = nullptr;
        mu.ShoStrCpy(&h, t);
        return h;
    }
    // The block is sized at 4 bytes an entry, so this holds only while an EXP_FLD takes four
    // bytes. Callers fill in all n entries themselves.
    EXP_FLD* NewFields(int n) {
        void* h = nullptr;
        mu.ShoAlloc(&h, 4 * n);
        return static_cast<EXP_FLD*>(h);
    }
    // Saves a working map of the kind into slot (0: a free one).
    int SaveMap(EXP_JOB* job, int slot = 0) { return ExpMaps_Save(List(), job, slot); }

    EXP_MAP_LIST* read = nullptr;
};

TEST_F(ExpMapTest, SectionsOfEveryRevisionReadAsTheirLayoutSays) {
    SectionBytes empty;
    empty.Sized(Header(0));

    // Revision 3002: a 36-byte record, a 40-byte one (dropped), an unused one.
    SectionBytes old;
    old.Sized(Header(3));
    old.Sized(Record(kUsedText, 2, 36));
    old.Block(Text("Short"));
    // The flags 0x404 set bit 2 beside 0x400, and ExpFld_Box reads that back as box 1.
    old.Block(Fields({{1, 0x400}, {3, 0x404}}));
    // Forty bytes is neither the short nor the full record length. The slot must come back unused
    // with no name or list, yet its two blocks still have to be stepped over, or the third record
    // would be read from the wrong place.
    old.Sized(Record(kUsedText, 1, 40));
    old.Block(Text("Odd"));
    old.Block(Fields({{2, 0x400}}));
    // In this revision an unused slot has no name or field block after its record, unlike the 2905
    // section below.
    old.Sized(Record(0, 0));

    // Revision 2905: every slot has a name and a field list; only a named
    // Pollmark map is in use, and bit 17 is cleared.
    SectionBytes oldest;
    oldest.wordBlocks = true;
    oldest.Sized(Header(3));
    oldest.Sized(Record(kUsedPml | EXP_MAP_SPLIT_LIST, 0));
    oldest.Block(Text("Tagged"));
    oldest.Block({});
    oldest.Sized(Record(kUsedText, 0));
    oldest.Block(Text("Text"));
    oldest.Block({});
    // Kind 4 with an empty name: the kind alone does not put a slot in use.
    oldest.Sized(Record(4u << EXP_MAP_KIND_SHIFT, 0));
    oldest.Block({});
    oldest.Block({});

    // Apart from one bit this is the section that reads with 0, so the result 3 comes from that
    // bit alone.
    Bytes flipped = old.Done();
    flipped[20] ^= 1;
    SectionBytes wrongList;
    wrongList.Sized(Header(1));
    // The record promises three fields while the field block holds one. The empty block at the end
    // is the database settings, which a used slot of revision 5001 has after its name and fields.
    wrongList.Sized(Record(kUsedText, 3));
    wrongList.Block(Text("x"));
    wrongList.Block(Fields({{1, 0x400}}));
    wrongList.Block({});
    SectionBytes negative;
    negative.Sized(Header(-1));

    struct Case {
        const char* what;
        Bytes bytes;
        int rev, result;
    };
    const Case cases[] = {
        {"an empty list", empty.Done(), 5001, 0},
        {"short records of 3002", old.Done(), 3002, 0},
        {"names and kinds of 2905", oldest.Done(), 2905, 0},
        {"a flipped byte", flipped, 3002, 3},
        {"a field list shorter than its count", wrongList.Done(), 5001, 3},
        {"a negative slot count", negative.Done(), 5001, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearErrors();
        ASSERT_EQ(ReadSection(c.bytes, c.rev), c.result);
        // A refused section must leave no half-read list: the pointer is set exactly when the
        // result is 0.
        EXPECT_EQ(read != nullptr, c.result == 0);
    }

    // The last case above failed and left no list, so the section is read anew before its contents
    // are checked.
    ASSERT_EQ(ReadSection(empty.Done(), 5001), 0);
    EXPECT_EQ(read->count, 0);
    EXPECT_EQ(WriteSection(read), empty.Done());

    ASSERT_EQ(ReadSection(old.Done(), 3002), 0);
    ASSERT_EQ(read->count, 3);
    const EXP_MAP& s = read->slots[0];
    EXPECT_TRUE(s.flags & EXP_MAP_IN_USE);
    EXPECT_STREQ(s.name, "Short");
    EXPECT_EQ(s.serverType, 0);
    EXPECT_EQ(s.keyQst, 0);
    EXPECT_EQ(s.keyRules, 0u);
    EXPECT_EQ(s.reserved, 0xFE00u); // bits 0-8 cleared
    EXPECT_EQ(s.formSel, 3);
    EXPECT_EQ(s.ansLimit, 250);
    EXPECT_EQ(s.nameSet, -2);
    ASSERT_EQ(s.fldCount, 2);
    EXPECT_EQ(s.flds[1].question, 3);
    EXPECT_EQ(ExpFld_Box(s.flds[1]), 1);
    EXPECT_FALSE(read->slots[1].flags & EXP_MAP_IN_USE);
    EXPECT_TRUE(read->slots[1].name == nullptr);
    EXPECT_TRUE(read->slots[1].flds == nullptr);
    EXPECT_FALSE(read->slots[2].flags & EXP_MAP_IN_USE);

    // Every byte changed, and every length cut short, ends in a result.
    const Bytes good = old.Done();
    for (size_t i = 0; i < good.size(); ++i) {
        Bytes b = good;
        // XOR with a nonzero mask changes the byte whatever its value. A changed byte may still
        // read with 0, but a shortened file may not, down to the empty one at i = 0.
        b[i] ^= 0xA5;
        const int rc = ReadSection(b, 3002);
        EXPECT_TRUE(rc == 0 || rc == 3 || rc == 5) << "byte " << i << ": " << rc;
        b = Bytes(good.begin(), good.begin() + long(i));
        EXPECT_NE(ReadSection(b, 3002), 0) << "cut at " << i;
        ClearErrors();
    }

    ASSERT_EQ(ReadSection(oldest.Done(), 2905), 0);
    ASSERT_EQ(read->count, 3);
    EXPECT_TRUE(read->slots[0].flags & EXP_MAP_IN_USE);
    EXPECT_FALSE(read->slots[0].flags & EXP_MAP_SPLIT_LIST);
    EXPECT_FALSE(read->slots[1].flags & EXP_MAP_IN_USE);
    EXPECT_FALSE(read->slots[2].flags & EXP_MAP_IN_USE);
}

TEST_F(ExpMapTest, AReopenedProjectKeepsItsMapsAndWritesTheSameSection) {
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL Database");
    EXP_MAP& m = job->working;
    m.name = DupText("Sales");
    m.flags |= EXP_MAP_KEEP_PASSWORD | EXP_MAP_KEYED;
    m.keyQst = 2;
    m.fldCount = 2;
    m.flds = NewFields(2);
    m.flds[0] = {1, EXP_FLD_IN_USE};
    m.flds[1] = {2, EXP_FLD_IN_USE | 0x1000};
    ASSERT_TRUE(ExpMap_SetPassword(&m, "s3cret-pass"));
    job->slm[1] = 4;
    ASSERT_EQ(SaveMap(job), 1);
    // Saving the map also hands slm[1] to the question store, where question 1 now answers 4. The
    // same query after reopening shows that the choice is kept in the project file.
    ASSERT_EQ(Qst_GetExpChoice(Qst_Get(Qst_ProjectStore(), 1), 1), 4);

    pui::testing::Script s;
    ASSERT_EQ(Save(project), 1);
    const std::string bytes = ReadText(project);
    EXPECT_EQ(bytes.find("s3cret-pass"), std::string::npos);
    // Taken before Open replaces the project's list, so the two sections can be compared byte for
    // byte afterwards.
    const Bytes first = WriteSection(List());
    ASSERT_EQ(Open(project), 1);
    ASSERT_NE(List(), nullptr);
    // One saved map gives three slots, because the list grows by three; the two spare ones are
    // written and read too.
    ASSERT_EQ(List()->count, 3);
    const EXP_MAP& back = List()->slots[0];
    EXPECT_STREQ(back.name, "Sales");
    EXPECT_EQ(back.keyQst, 2);
    EXPECT_EQ(back.flds[1].flags, EXP_FLD_IN_USE | 0x1000);
    std::string clear;
    EXPECT_TRUE(ExpMap_GetPassword(&back, &clear));
    EXPECT_EQ(clear, "s3cret-pass");
    EXPECT_EQ(Qst_GetExpChoice(Qst_Get(Qst_ProjectStore(), 1), 1), 4);
    EXPECT_EQ(WriteSection(List()), first);

    // A damaged section refuses the file with 106 and keeps the open project.
    Bytes file = Read(project);
    const std::string f(file.begin(), file.end());
    // The map's name serves as a marker for a place inside the section. Turning "Sales" into
    // "Tales" keeps every length, so only the content differs from what was saved.
    const size_t at = f.find("Sales");
    ASSERT_NE(at, std::string::npos);
    file[at] = 'T';
    Write(Path("damaged.zq5"), file);
    ClearErrors();
    pui::testing::Script quiet;
    quiet.MsgBox(pui::kIdOk);
    EXPECT_EQ(Open(Path("damaged.zq5")), 0);
    bool saw106 = false;
    for (const auto& shown : quiet.Shown())
        saw106 |= shown.text.find("106") != std::string::npos;
    EXPECT_TRUE(saw106);
    ClearErrors();
    ASSERT_NE(List(), nullptr);
    EXPECT_STREQ(List()->slots[0].name, "Sales");
}

TEST_F(ExpMapTest, AClearPasswordOfAnOlderFileIsReadProtected) {
    SectionBytes sec;
    sec.Sized(Header(1));
    sec.Sized(Record(EXP_MAP_IN_USE | (5u << EXP_MAP_KIND_SHIFT) | EXP_MAP_KEEP_PASSWORD, 0));
    sec.Block(Text("Old"));
    sec.Block({});
    // Entries count from 0: the password is entry 3 and the closing "T" is entry 8. Finding "T" at
    // 8 after the read shows that replacing the password did not shift its neighbours.
    sec.Block(PackedList({"SQLOLEDB", "host", "sa", "plain-pw", "", "", "", "", "T"}));
    ASSERT_EQ(ReadSection(sec.Done(), 5001), 0);
    const char* stored = PACKEDSTR::GetStr(read->slots[0].dbSettings, kExpDbPassword);
    ASSERT_NE(stored, nullptr);
    EXPECT_STRNE(stored, "plain-pw");
    std::string clear;
    EXPECT_TRUE(ExpMap_GetPassword(&read->slots[0], &clear));
    EXPECT_EQ(clear, "plain-pw");
    EXPECT_STREQ(PACKEDSTR::GetStr(read->slots[0].dbSettings, 8), "T");
    const Bytes out = WriteSection(read);
    EXPECT_EQ(std::string(out.begin(), out.end()).find("plain-pw"), std::string::npos);
}

TEST_F(ExpMapTest, SlotsAreReusedAndTheListGrowsByThreeUpTo127) {
    EXP_JOB* job = NewJob(EXP_KIND_TEXT, "", "Comma-Separated ASCII");
    for (int i = 1; i <= 126; ++i)
        ASSERT_EQ(SaveMap(job), i);
    EXPECT_EQ(List()->count, 126);
    // With 126 slots all taken, the free slot named is the one after the end; it exists only once
    // the save grows the list to 129.
    EXPECT_EQ(ExpMaps_FreeSlot(List()), 127);
    ASSERT_EQ(SaveMap(job), 127);
    EXPECT_EQ(List()->count, 129);
    // Slots 128 and 129 are room the list grew by, not places for a map.
    EXPECT_EQ(ExpMaps_FreeSlot(List()), 0);
    EXPECT_EQ(ExpMaps_Save(List(), job, 0), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
    // Deleting empties the slot but moves no other map, so map numbers held elsewhere stay valid,
    // and the next save fills the gap.
    ExpMaps_Delete(List(), 5);
    EXPECT_EQ(ExpMaps_FreeSlot(List()), 5);
    EXPECT_EQ(SaveMap(job), 5);

    // A full list of 127 slots has no free slot.
    EXP_MAP_LIST* full = nullptr;
    ExpMaps_Copy(List(), &full);
    ASSERT_NE(full, nullptr);
    // Lowering the count hides the two spare slots, giving a list with no unused slot at all. It
    // is set back to 129 before the list is freed, so that the free covers what was copied.
    full->count = 127;
    EXPECT_EQ(ExpMaps_FreeSlot(full), 0);
    EXPECT_EQ(ExpMaps_Save(full, job, 0), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrors();
    full->count = 129;
    ExpMaps_Free(&full);

    // Kinds and variants are stepped over in slot order.
    EXP_JOB* tab = NewJob(EXP_KIND_TEXT, "", "Tab-Delimited ASCII");
    tab->working.flags |= EXP_MAP_TAB;
    ExpMaps_Delete(List(), 2);
    ASSERT_EQ(SaveMap(tab), 2);
    // The position is the slot number found last, and the search goes on after it. Slot 1 is text
    // but not tab-delimited, so the first call stops at 2; the second finds nothing and leaves the
    // position one past the 129 slots.
    int pos = 0;
    EXPECT_NE(ExpMaps_NextOfKind(List(), &pos, EXP_KIND_TEXT, 1), nullptr);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(ExpMaps_NextOfKind(List(), &pos, EXP_KIND_TEXT, 1), nullptr);
    EXPECT_EQ(pos, 130);
}

TEST_F(ExpMapTest, RenumberingAndChangeNoticesReachTheMaps) {
    for (int i = 0; i < 2; ++i)
        AddQst(1); // questions 7 and 8
    EXP_JOB* job = NewJob(EXP_KIND_SQL, "", "SQL Database");
    EXP_MAP& m = job->working;
    m.flags |= EXP_MAP_KEYED;
    m.keyQst = 5;
    m.fldCount = 3;
    m.flds = NewFields(3);
    m.flds[0] = {5, EXP_FLD_IN_USE};
    m.flds[1] = {7, EXP_FLD_IN_USE | (2 << EXP_FLD_BOX_SHIFT)};
    m.flds[2] = {3, EXP_FLD_IN_USE};
    ASSERT_EQ(SaveMap(job), 1);
    EXP_JOB* all = NewJob(EXP_KIND_TEXT, "", "Comma-Separated ASCII"); // no field list
    ASSERT_EQ(SaveMap(all), 2);

    // Deleting question 5 moves the later questions down by one: the field on 7 now names 6 and
    // keeps its box, and the one on 3 stays. The field on 5 keeps its place and flags but names
    // question 0, and the key question becomes 0 as well.
    Qst_Delete(Qst_ProjectStore(), 5);
    ASSERT_EQ(TopError(), 0);
    const EXP_MAP& s = List()->slots[0];
    EXPECT_EQ(s.flds[0].question, 0);
    EXPECT_EQ(s.flds[0].flags, EXP_FLD_IN_USE);
    EXPECT_EQ(s.flds[1].question, 6);
    EXPECT_EQ(ExpFld_Box(s.flds[1]), 2);
    EXPECT_EQ(s.flds[2].question, 3);
    EXPECT_EQ(s.keyQst, 0);

    // A question the first map does not list affects only the map without
    // a list.
    ASSERT_EQ(Proj_NotifyItemChanged(KIND_QST, 2), 0);
    // The first map listed the deleted question, so this also shows that renumbering by itself
    // does not mark a map as affected.
    EXPECT_FALSE(List()->slots[0].flags & EXP_MAP_AFFECTED);
    EXPECT_TRUE(List()->slots[1].flags & EXP_MAP_AFFECTED);
    // Question 6 is the former 7, which the first map lists under its new number.
    ASSERT_EQ(Proj_NotifyItemChanged(KIND_QST, 6), 0);
    EXPECT_TRUE(List()->slots[0].flags & EXP_MAP_AFFECTED);

    // A field-name set a saved map names its fields with is in use, and the
    // question store keeps it.
    const int set = FldSet_New(Qst_ProjectStore(), nullptr);
    ASSERT_GT(set, 0);
    EXPECT_EQ(ExpMaps_NameSetInUse(set), 0);
    List()->slots[1].nameSet = int16_t(set);
    EXPECT_EQ(ExpMaps_NameSetInUse(set), 1);
    // The store refuses with 0xD005 as long as a map names the set, so the map never points at a
    // set that is gone.
    FldSet_Delete(Qst_ProjectStore(), set);
    EXPECT_EQ(TopError(), 0xD005);
    ClearErrors();
    EXPECT_NE(FldSet_Get(Qst_ProjectStore(), set, 1), nullptr);
}

TEST_F(ExpMapTest, FindingAFieldAndComparingMaps) {
    // The low flag bits hold the part and the bits from EXP_FLD_BOX_SHIFT the box: entry 1 is part
    // 0 in box 3, entry 2 is part 1 without a box.
    const EXP_FLD list[] = {{4, EXP_FLD_IN_USE | (3 << EXP_FLD_BOX_SHIFT)},
                            {4, EXP_FLD_IN_USE | 1},
                            {5, 0},
                            {4, EXP_FLD_IN_USE}};
    int index = 0;
    struct {
        int q, part, box, start, anyPart, found;
    } cases[] = {
        {4, 0, 0, 0, 0, 1},                                         // part 0, whatever the box
        {4, 1, 0, 0, 0, 2}, {4, 0, 3, 0, 0, 1}, {4, 0, 0, 1, 0, 4}, // wraps from the start
        {5, 0, 0, 0, 0, 0},                                         // not in use
        {4, 1, 0, 3, 1, 4},                                         // any part
    };
    // The index found is 1-based, with 0 for none, and a box of 0 matches any box. From start 1
    // the search for question 4, part 0 passes entry 2 (part 1) and entry 3 (question 5) and ends
    // at 4.
    for (const auto& c : cases) {
        ExpFld_Find(list, 4, c.q, c.part, c.box, &index, c.start, c.anyPart);
        EXPECT_EQ(index, c.found) << c.q << "/" << c.part << "/" << c.box << " from " << c.start;
    }

    EXP_MAP a{}, b{};
    ExpMap_Init(&a, 1);
    ExpMap_Init(&b, 1);
    EXPECT_TRUE(ExpMap_IsSame(&a, &b)); // two unused maps
    a.flags |= EXP_MAP_IN_USE;
    EXPECT_FALSE(ExpMap_IsSame(&a, &b));
    // The two maps now differ in EXP_MAP_ALL_SCALES, which the comparison ignores;
    // EXP_MAP_QUOTE_ALL below does count.
    b.flags |= EXP_MAP_IN_USE | EXP_MAP_ALL_SCALES;
    EXPECT_TRUE(ExpMap_IsSame(&a, &b));
    b.flags |= EXP_MAP_QUOTE_ALL;
    EXPECT_FALSE(ExpMap_IsSame(&a, &b));
}

} // namespace
