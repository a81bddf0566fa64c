// Import maps: the project-file section against bytes built from its layout
// (older revisions and damaged sections too), the slots of the list, and its
// answers to renumbering.
#include <cstring>
#include <string>

#include "import_fixture.h"
#include "platform/base/codec.h"
#include "tests/interchange_export/section_bytes.h"
#include "platform/base/files.h"
#include "project/projchange.h"
#include "project/rcd_file.h"
#include "project/rcdio.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "util/packedstr.h"

namespace {

// A map record of len bytes (the 40-byte layout cut short).
Bytes Record(uint32_t flags, int16_t fields, int len = 40, int16_t key = 2, uint32_t opts = 0x149) {
    // Fills the whole 40 bytes first and cuts afterwards, so the stores at 32, 34 and 36 stay
    // inside the buffer even for a short record. With len 32 the cut removes exactly the key, the
    // word behind it and the key options.
    Bytes r(40, 0);
    pbase::StoreU32(&r[8], flags);
    pbase::StoreI16(&r[12], 1);
    pbase::StoreI16(&r[14], 1);
    pbase::StoreI16(&r[16], -3);
    pbase::StoreI16(&r[18], fields);
    pbase::StoreI16(&r[32], key);
    pbase::StoreI16(&r[34], 4);
    pbase::StoreU32(&r[36], opts);
    r.resize(size_t(len));
    return r;
}

// A defined map whose kind field holds 3. The conversion cases add bits to it and expect them
// moved, kept or dropped while these stay.
constexpr uint32_t kComma = IMP_MAP_DEFINED | (3u << IMP_MAP_KIND_SHIFT);

// Writes and reads the map section through small files and keeps the list that was read last, so
// that a test can look into it.
class ImpMapTest : public ImportRunTest {
protected:
    void TearDown() override {
        // The list that was read goes before the base class takes down its own state.
        if (read) ImpMaps_Free(&read);
        ImportRunTest::TearDown();
    }
    int ReadSection(const Bytes& section, int rev) {
        // The list of an earlier call is freed first, so one test can read many sections in a row.
        if (read) ImpMaps_Free(&read);
        return ReadListSection(mu, Path("maps.bin"), section, rev, ImpMaps_Read, &read);
    }
    Bytes WriteSection(const IMPORT_MAP_LIST* list) {
        return WriteListSection(mu, Path("maps.out"), list, ImpMaps_Write);
    }
    IMPORT_MAP_LIST* List() { return ImpMaps_Project(); }
    // A delimited-text run whose working map assigns field f to question q
    // for each pair.
    IMPORT_RUN* RunWith(std::initializer_list<std::pair<int, int>> fields, const char* name = "m") {
        IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, Path("x.csv"));
        r->fieldCount = 8;
        // The field array must have its size before the loop below writes into it. Field numbers
        // in the pairs count from 1 and must not pass 8: the pair {3, 0} sets fields[2] to
        // question 0 and marks it assigned.
        ImpMap_SizeFields(&r->working, 8);
        for (auto& f : fields) {
            r->working.fields[f.first - 1].question = int16_t(f.second);
            r->working.fields[f.first - 1].flags = IMP_FLD_ASSIGNED;
        }
        mu.ShoStrCpy(&r->working.name, name);
        return r;
    }

    // Owned by the fixture: the next ReadSection or TearDown frees it, so pointers into its slots
    // must not outlive either.
    IMPORT_MAP_LIST* read = nullptr;
};

// The expected bytes are put together by hand from the layout, not by the writer, so an error that
// writer and reader share would still show.
TEST_F(ImpMapTest, SectionIsWrittenByItsLayoutAndReadBack) {
    IMPORT_RUN* r = RunWith({{1, 2}, {3, 0}}, "Survey A");
    r->working.fields[2].flags |= 2; // part 2: the form's date and time
    r->working.keyQst = 2;
    r->working.flags |= IMP_MAP_KEYED;
    ASSERT_EQ(ImpMaps_Save(List(), r, 0), 1);
    ASSERT_EQ(List()->count, 3); // grown by 3 slots, 2 and 3 undefined
    const IMPORT_MAP& m = List()->slots[0];

    SectionBytes want;
    want.Sized(Header(3));
    Bytes rec(40, 0);
    // Flags and key options are taken from the saved map: the test fixes where they stand in the
    // record, not what values saving gives them.
    pbase::StoreU32(&rec[8], m.flags);
    pbase::StoreI16(&rec[18], 8);
    pbase::StoreI16(&rec[32], 2);
    pbase::StoreU32(&rec[36], m.keyOpts);
    want.Sized(rec);
    Bytes name = Text("Survey A");
    // Eight characters and the closing zero make 9 bytes, which round up to 12.
    name.resize(12, 0); // the heap keeps texts in whole words
    want.Block(name);
    Bytes fields = Fields({{2, IMP_FLD_ASSIGNED}, {0, 0}, {0, IMP_FLD_ASSIGNED | 2}});
    // An entry takes 4 bytes, question and flags, so 8 fields fill 32. The three entries above are
    // followed by five empty ones.
    fields.resize(32, 0);
    want.Block(fields);
    // Three blocks follow the record of a defined map: name, fields and a third one, which is
    // empty here.
    want.Block({});
    // An undefined slot is a record of zeros with no blocks behind it. The count in the header
    // includes such slots.
    for (int i = 0; i < 2; ++i)
        want.Sized(Bytes(40, 0));
    const Bytes got = WriteSection(List());
    EXPECT_EQ(got, want.Done());
    // Names the first byte that differs and both sizes, which is easier to place in the layout
    // than two full dumps.
    for (size_t i = 0; i < got.size() && i < want.Done().size(); ++i)
        if (got[i] != want.Done()[i]) {
            ADD_FAILURE() << "first difference at " << i << ": " << int(got[i]) << " "
                          << int(want.Done()[i]) << " sizes " << got.size() << " "
                          << want.Done().size();
            break;
        }

    // Reads the hand-made bytes rather than the written ones, so the reader is tested on its own.
    ASSERT_EQ(ReadSection(want.Done(), 5001), 0);
    ASSERT_EQ(read->count, 3);
    EXPECT_TRUE(ImpMap_Equal(&read->slots[0], &m));
    EXPECT_FALSE(read->slots[1].flags & IMP_MAP_DEFINED);
}

TEST_F(ImpMapTest, OlderRevisionsAreConverted) {
    // Each row gives the revision, the record length and the stored flags, then the expected
    // result, flags and key question. Record stores key question 2, so the 40-byte rows expect 2
    // back, while the 32-byte row that is accepted expects 0 and a cleared keyed flag. In the last
    // row 0xFFC00000 is bits 22 to 31, which must be gone after reading.
    struct Case {
        int rev, len;
        uint32_t flags;
        int rc;
        uint32_t want;  // flags after reading
        int16_t keyQst; // after reading
    } cases[] = {
        // A 32-byte record (no key yet) is read up to 2912 and loses its key.
        {2912, 32, kComma | IMP_MAP_KEYED, 0, kComma, 0},
        {2913, 32, kComma, 3, 0, 0},
        // Up to 2909 the first-record bit 5 moves to bit 11.
        {2909, 40, kComma | (1u << 5), 0, kComma | (1u << 11), 2},
        // Up to 2910 bits 5 and 10 go; before 2912 bit 15 too.
        {2910, 40, kComma | (1u << 5) | (1u << 10) | IMP_MAP_BY_NAMES, 0, kComma, 2},
        {2912, 40, kComma | IMP_MAP_BY_NAMES | 0xFFC00000u, 0, kComma | IMP_MAP_BY_NAMES, 2},
    };
    for (const Case& c : cases) {
        SectionBytes s;
        // The form of the blocks depends on the revision. The rows of this table all lie below the
        // limit, so it is set for each of them.
        s.wordBlocks = c.rev <= 2917;
        s.Sized(Header(1));
        s.Sized(Record(c.flags, 1, c.len));
        s.Block(Text("old"));
        s.Block(Fields({{1, IMP_FLD_ASSIGNED}}));
        s.Block({});
        EXPECT_EQ(ReadSection(s.Done(), c.rev), c.rc) << c.rev << " " << c.len;
        // A refused section leaves no list to look into, so its row ends with the result code.
        if (c.rc || !read) continue;
        EXPECT_EQ(read->slots[0].flags, c.want) << c.rev;
        EXPECT_EQ(read->slots[0].keyQst, c.keyQst) << c.rev;
    }
}

TEST_F(ImpMapTest, DamagedSectionsGive3) {
    // Builds a section with one map from four parts. A case damages one part and keeps the others
    // valid, so the 3 can be traced to that part.
    auto one = [](const Bytes& head, const Bytes& rec, const Bytes& name, const Bytes& fields) {
        SectionBytes s;
        s.Sized(head);
        s.Sized(rec);
        s.Block(name);
        s.Block(fields);
        s.Block({});
        return s.Done();
    };
    // Two bytes short of the 12 that a list header takes.
    const Bytes head10(10, 0);
    Bytes negative = Header(-1);
    const Bytes f1 = Fields({{1, IMP_FLD_ASSIGNED}});
    EXPECT_EQ(ReadSection(one(head10, Record(kComma, 1), Text("a"), f1), 5001), 3);
    EXPECT_EQ(ReadSection(one(negative, Record(kComma, 1), Text("a"), f1), 5001), 3);
    // Two field entries announced, one stored.
    EXPECT_EQ(ReadSection(one(Header(1), Record(kComma, 2), Text("a"), f1), 5001), 3);
    // A name without its zero.
    EXPECT_EQ(ReadSection(one(Header(1), Record(kComma, 1), Bytes{'a', 'b', 'c', 'd'}, f1), 5001),
              3);
    // None of the four failures may leave a half-read list behind or an error waiting. The caller
    // learns of the damage from the result alone.
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(TakeError(), 0);
}

TEST_F(ImpMapTest, ADamagedSectionInAProjectFileLeavesTheProjectAsItWas) {
    pui::testing::Script s;
    s.MsgBox(pui::kIdOk); // the file error
    ASSERT_EQ(Save(Path("good.zq5")), 1);
    Bytes b = Read(Path("good.zq5"));
    // The checksum starts at 442 and is 4 bytes long, so the file must reach beyond byte 446
    // before it is patched.
    ASSERT_GT(b.size(), 446u);
    // The empty import list behind the build record (at 428: its length
    // word, 12 bytes, the checksum) gets the count -1, its checksum kept
    // right.
    ASSERT_EQ(pbase::LoadI16(&b[428]), 12);
    // The header's 12 bytes start at 430, behind the length word, and the count is the word 4
    // bytes into them. Two bytes of 0xFF make it -1.
    b[434] = b[435] = 0xFF;
    // The checksum adds up bytes. Two of them go from 0 to 255, which adds 510 or 0x1FE. Without
    // this the section would fail on its checksum and the count would not be tested.
    pbase::StoreU32(&b[442], pbase::LoadU32(&b[442]) + 0x1FE);
    Write(Path("bad.zq5"), b);
    ASSERT_EQ(Save(project), 1);
    EXPECT_EQ(Open(Path("bad.zq5")), 0);
    EXPECT_NE(s.Last().text.find("105"), std::string::npos) << s.Last().text;
    // The open failed after reading part of the other file, yet the project that was open still
    // has its six questions and its map list.
    EXPECT_EQ(Qst_Count(Qst_ProjectStore()), 6);
    EXPECT_NE(List(), nullptr);
}

TEST_F(ImpMapTest, NewMapsTakeTheFirstFreeSlotUpTo126) {
    IMPORT_RUN* r = RunWith({{1, 1}});
    for (int i = 1; i <= 10; ++i) {
        ASSERT_EQ(ImpMaps_Save(List(), r, 0), i);
        // The questions run from 1 to 6 in turn, so the seventh save stores question 1 like the
        // first one. It still gets a slot of its own: saving does not look for an equal map.
        r->working.fields[0].question = int16_t(1 + i % 6); // a different map each time
    }
    // The list grows by 3 slots at a time, so ten maps need 12.
    ASSERT_EQ(List()->count, 12);
    ImpMaps_Delete(List(), 4);
    // The maps behind the gap are still offered.
    int pos = 0, seen = 0;
    // ImpMaps_Next moves pos on and passes over undefined slots: the deleted 4 as well as the
    // unused 11 and 12. That leaves 9 of the ten maps.
    while (ImpMaps_Next(List(), &pos, 0))
        ++seen;
    EXPECT_EQ(seen, 9);
    EXPECT_EQ(ImpMaps_FreeSlot(List()), 4);
    EXPECT_EQ(ImpMaps_Save(List(), r, 0), 4);
    // With the gap filled there are ten maps again, and 116 more saves fill the list to its limit
    // of 126.
    for (int i = 11; i <= 126; ++i)
        ASSERT_GT(ImpMaps_Save(List(), r, 0), 0) << i;
    EXPECT_EQ(List()->count, 126);
    EXPECT_EQ(ImpMaps_FreeSlot(List()), 0);
    // A full list answers 0 and raises an error, and the list keeps its maps.
    EXPECT_EQ(ImpMaps_Save(List(), r, 0), 0);
    EXPECT_EQ(TakeError(), 0xD011);
}

TEST_F(ImpMapTest, DeletingAQuestionRenumbersTargetsAndKeys) {
    for (int i = 0; i < 2; ++i)
        ASSERT_GT(AddQst(1), 0); // questions 7 and 8
    IMPORT_RUN* r = RunWith({{1, 5}, {2, 6}, {3, 8}, {4, 3}});
    // Two maps with the same fields are saved, one keyed on question 5, which is about to be
    // deleted, and one on question 6 behind it.
    r->working.flags |= IMP_MAP_KEYED;
    r->working.keyQst = 5;
    ASSERT_EQ(ImpMaps_Save(List(), r, 0), 1);
    r->working.keyQst = 6;
    ASSERT_EQ(ImpMaps_Save(List(), r, 0), 2);
    Qst_Delete(Qst_ProjectStore(), 5);
    const IMPORT_MAP& a = List()->slots[0];
    EXPECT_EQ(a.fields[0].flags, 0); // fed question 5: now nothing
    // Targets behind the deleted question move down by one, 6 to 5 and 8 to 7, while question 3 in
    // front of it stays.
    EXPECT_EQ(a.fields[1].question, 5);
    EXPECT_EQ(a.fields[2].question, 7);
    EXPECT_EQ(a.fields[3].question, 3);
    // A map that loses its key question is no longer keyed at all. The second map's key is moved
    // from 6 to 5 instead.
    EXPECT_EQ(a.keyQst, 0);
    EXPECT_FALSE(a.flags & IMP_MAP_KEYED);
    EXPECT_EQ(List()->slots[1].keyQst, 5);
}

TEST_F(ImpMapTest, TheSMarkCountsOnlyWithoutSeparateBoxFields) {
    IMPORT_RUN* r = RunWith({{1, 3}});
    IMPORT_MAP a{}, b{};
    r->working.flags |= IMP_MAP_DEFINED;
    ImpMap_Copy(&r->working, &a);
    ImpMap_Copy(&r->working, &b);
    // The S mark is the one difference between the two copies. With split boxes on both sides it
    // must not count, and without them it must.
    b.fields[0].flags |= IMP_FLD_S_MARK;
    a.flags |= IMP_MAP_SPLIT_BOXES;
    b.flags |= IMP_MAP_SPLIT_BOXES;
    EXPECT_TRUE(ImpMap_Equal(&a, &b));
    a.flags &= ~IMP_MAP_SPLIT_BOXES;
    b.flags &= ~IMP_MAP_SPLIT_BOXES;
    EXPECT_FALSE(ImpMap_Equal(&a, &b));
    ImpMap_Free(&a);
    ImpMap_Free(&b);
}

TEST_F(ImpMapTest, ACopyOwnsItsBlocksAndDropsWhatAReaderDrops) {
    IMPORT_RUN* r = RunWith({{1, 3}}, "Survey A");
    // Bits 22 and 31 are the two ends of the range that reading clears from a stored record. A
    // copy must drop them too, or a map would differ from itself after saving and reopening.
    r->working.flags |= IMP_MAP_DEFINED | IMP_MAP_KEYED | (1u << 22) | (1u << 31);
    r->working.keyOpts = 0x8149;
    IMPORT_MAP a{};
    ImpMap_Copy(&r->working, &a);
    EXPECT_EQ(a.flags, r->working.flags & ~IMP_MAP_RUNTIME);
    // 0x8149 is 0x149 with bit 15 set, and the copy loses that bit.
    EXPECT_EQ(a.keyOpts, 0x149u);
    // Separate blocks let the copy be freed while the run goes on using its own fields.
    EXPECT_NE(static_cast<const void*>(a.fields), static_cast<const void*>(r->working.fields));
    EXPECT_STREQ(a.name, "Survey A");
    EXPECT_EQ(a.fields[0].question, 3);
    ImpMap_Free(&a);
}

TEST_F(ImpMapTest, TheRememberedPasswordIsNeverStoredInTheClear) {
    for (bool keep : {true, false}) {
        IMPORT_RUN* r = NewRun(IMP_KIND_SQL, "");
        r->fieldCount = 1;
        ImpMap_SizeFields(&r->working, 1);
        r->working.fields[0] = {1, IMP_FLD_ASSIGNED};
        if (keep) r->working.flags |= IMP_MAP_KEEP_PASSWORD;
        // The password is entry 3 and contains a semicolon, so it would be cut in two if the
        // entries were split at that character.
        const char* params[kImpConnParams] = {"QSQLITE", "/tmp/a.db", "zq", "s3cret;x", "",
                                              "",        "",          "",   "answers"};
        ImpMap_SetParams(&r->working, params);
        ASSERT_GT(ImpMaps_Save(List(), r, 0), 0);
        std::string open;
        const IMPORT_MAP* m = &List()->slots[keep ? 0 : 1];
        // Asking for the password succeeds in both rounds. Without the keep flag it has not been
        // saved and comes back empty.
        EXPECT_TRUE(ImpMap_GetPassword(m, &open));
        EXPECT_EQ(open, keep ? "s3cret;x" : "");
        // The last entry is still found at its place, whether or not a password stands before it.
        EXPECT_STREQ(ImpMap_Param(m, 8), "answers");
    }
    const Bytes b = WriteSection(List());
    // The string is built from the whole range, so the search runs past zero bytes and covers both
    // saved maps.
    EXPECT_EQ(std::string(b.begin(), b.end()).find("s3cret"), std::string::npos);
}

TEST_F(ImpMapTest, SavedMapsTravelWithTheProjectFile) {
    IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, Path("x.csv"));
    r->fieldCount = 3;
    ImpMaps_Load(List(), r, 0, 0); // the per-question settings from the questions
    ImpMap_SizeFields(&r->working, 3);
    r->working.fields[1] = {4, IMP_FLD_ASSIGNED};
    mu.ShoStrCpy(&r->working.name, "Weekly");
    ASSERT_EQ(r->qstSettingsCount, 6);
    // The array counts from 0, so index 3 is question 4.
    r->qstSettings[3] = 2 | (3u << IMP_QS_VALMAP_SHIFT); // question 4: accept all, value map 3
    ASSERT_EQ(ImpMaps_Save(List(), r, 0), 1);
    EXPECT_FALSE(ImpMaps_IsChanged(List(), r, 1));
    pui::testing::Script s;
    ASSERT_EQ(Save(project), 1);
    ASSERT_EQ(Open(project), 1);
    ASSERT_NE(List(), nullptr);
    ASSERT_EQ(List()->count, 3);
    EXPECT_STREQ(List()->slots[0].name, "Weekly");
    EXPECT_EQ(List()->slots[0].fields[1].question, 4);
    // The settings are read from the question after reopening, not from the map: saving a map
    // hands them to the questions, and the project file carries them there.
    EXPECT_EQ(Qst_GetInFilterMode(Qst_Get(Qst_ProjectStore(), 4), 2), 2);
    EXPECT_EQ(Qst_GetValueMapNum(Qst_Get(Qst_ProjectStore(), 4), 2), 3);
}

} // namespace

// Asks the linear search and the index the same questions and expects the same field from both,
// first for the block the index was made from and then for a grown one.
TEST_F(ImpMapTest, TheRunsIndexAnswersAsTheMapItself) {
    IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, Path("x.csv"));
    r->fieldCount = 9;
    ImpMap_SizeFields(&r->working, 9);
    IMPORT_FIELD* f = r->working.fields;
    f[0] = {-1, IMP_FLD_ASSIGNED};
    f[1] = {3, 0};                                   // not assigned: never found
    f[2] = {3, uint16_t(IMP_FLD_ASSIGNED | 1)};      // question 3's Other text
    f[3] = {3, IMP_FLD_ASSIGNED};                    // the first of two part-0 fields
    f[4] = {3, uint16_t(IMP_FLD_ASSIGNED | IMP_FLD_S_MARK)};
    f[5] = {0, uint16_t(IMP_FLD_ASSIGNED | 3)};
    f[6] = {7, IMP_FLD_ASSIGNED};
    // Field 8 is left unset. It has question 0 and part 0 as well but is not assigned, so a search
    // for these must pass it and find field 9.
    f[8] = {0, IMP_FLD_ASSIGNED};
    IMPORT_MAP_INDEX* x = ImpMap_MakeIndex(&r->working);
    ASSERT_NE(x, nullptr);
    auto same = [&](const char* when) {
        // Goes beyond the mapped targets on both sides, so misses are compared as well as hits.
        for (int target = -5; target <= 9; ++target)
            for (int part = 0; part <= 3; ++part) {
                // Starting both at -7 shows a field number that one of the two leaves unset.
                int linear = -7, indexed = -7;
                const IMPORT_FIELD* a = ImpMap_FindField(&r->working, target, part, 0, &linear);
                const IMPORT_FIELD* b = ImpMap_IndexedField(x, &r->working, target, part, &indexed);
                EXPECT_EQ(a, b) << when << " target " << target << " part " << part;
                EXPECT_EQ(linear, indexed) << when << " target " << target << " part " << part;
            }
    };
    same("as made");
    int field = 0;
    EXPECT_NE(ImpMap_IndexedField(x, &r->working, 3, 0, &field), nullptr);
    // Field 2 is not assigned and field 3 is part 1, so field 4 is the first match, ahead of field
    // 5.
    EXPECT_EQ(field, 4);
    EXPECT_EQ(ImpMap_IndexedField(x, &r->working, 7, 1, &field), nullptr);
    // A miss sets the number to 0 and does not leave the 4 of the call before.
    EXPECT_EQ(field, 0);
    // A block grown after the index was made is looked up in the map.
    ImpMap_SizeFields(&r->working, 12);
    r->fieldCount = 12;
    // Goes through the map again instead of f, because growing the block may have moved it.
    r->working.fields[10] = {11, IMP_FLD_ASSIGNED};
    same("grown");
    // The comparison above stops at target 9, so the new field's question 11 is asked for
    // separately.
    EXPECT_NE(ImpMap_IndexedField(x, &r->working, 11, 0, &field), nullptr);
    EXPECT_EQ(field, 11);
    ImpMap_FreeIndex(&x);
    EXPECT_EQ(x, nullptr);
}
