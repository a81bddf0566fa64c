/*
 * Builds answer sections byte by byte and loads them through the reader, so that tests can compare
 * what is read with known stored values. The column makers return a ColSpec whose column function
 * runs later, once AnsSection knows the file offset the column starts at. AnsSection lays out the
 * parts in order and Reseal closes them with the checksum. Load writes such a section to a file,
 * reads it into the project's database slot and maps the file. Scales and questions come first,
 * because a section names scales by number.
 */
#include "ans_fixture.h"

#include <cstring>

#include "answers/sdf.h"
#include "platform/base/files.h"
#include "project/docops.h"
#include "project/projfile_hdr.h"
#include "project/sdfile.h"
#include "project/project.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"

namespace {

// Offsets table of n entries, then what follows it.
void PutOffsets(Bytes& b, const std::vector<int32_t>& offs) {
    for (int32_t o : offs)
        PutU32(b, uint32_t(o));
}

} // namespace

ColSpec Cells(uint16_t flags, int16_t scale, const Bytes& cells) {
    return {flags, scale, [cells](int32_t) { return cells; }};
}

Bytes PackedList(const std::vector<const char*>& strings) {
    Bytes b;
    const int n = int(strings.size());
    // Offsets count from the start of the list, not of the file. For {a, b} the strings lie at 16
    // and 18, and 20 bytes are used.
    int32_t at = 8 + 4 * n;
    std::vector<int32_t> offs;
    for (const char* s : strings) {
        offs.push_back(at);
        at += int32_t(std::strlen(s)) + 1;
    }
    PutU16(b, uint16_t(n));
    PutU16(b, 0);
    PutU32(b, uint32_t(at));
    PutOffsets(b, offs);
    for (const char* s : strings)
        PutText(b, s, std::strlen(s) + 1);
    return b;
}

// The column function runs after this returns, so it keeps its own vector; the strings are not
// copied and must live until then. Offsets are file offsets: with at = 100 and the texts ab, null
// and c they are 112, 0 and 115.
ColSpec LongTexts(int16_t scale, int part, const std::vector<const char*>& texts) {
    return {FldFlags(4, ANS_STORE_LONG_TEXT, part, SC_WRITTEN), scale, [texts](int32_t at) {
                int32_t pos = at + 4 * int32_t(texts.size());
                std::vector<int32_t> offs;
                Bytes tail;
                for (const char* t : texts) {
                    offs.push_back(t ? pos : 0);
                    if (!t) continue;
                    PutText(tail, t, std::strlen(t) + 1);
                    pos += int32_t(std::strlen(t)) + 1;
                }
                Bytes b;
                PutOffsets(b, offs);
                b.insert(b.end(), tail.begin(), tail.end());
                return b;
            }};
}

ColSpec PoolLists(int16_t scale, int part, const std::vector<const char*>& pool,
                  const std::vector<std::vector<uint16_t>>& lists) {
    return {FldFlags(4, ANS_STORE_POOL_LIST, part, SC_WRITTEN), scale, [pool, lists](int32_t at) {
                const Bytes packed = PackedList(pool);
                // The pool lies between the offsets table and the lists. For pool {a, b} (20
                // bytes) and lists {2, 1}, {1} and none, the offsets are at + 32, at + 38 and 0.
                int32_t pos = at + 4 * int32_t(lists.size()) + int32_t(packed.size());
                std::vector<int32_t> offs;
                Bytes tail;
                for (const auto& l : lists) {
                    offs.push_back(l.empty() ? 0 : pos);
                    if (l.empty()) continue;
                    for (uint16_t k : l)
                        PutU16(tail, k);
                    // 0 can end a list because the indexes are 1-based.
                    PutU16(tail, 0);
                    pos += 2 * int32_t(l.size() + 1);
                }
                Bytes b;
                PutOffsets(b, offs);
                b.insert(b.end(), packed.begin(), packed.end());
                b.insert(b.end(), tail.begin(), tail.end());
                return b;
            }};
}

ColSpec PoolIndexes(int16_t scale, int part, const std::vector<const char*>& pool,
                    const std::vector<uint16_t>& indexes) {
    // The file offset is ignored: cells hold indexes and the pool's offsets count from its own
    // start.
    return {FldFlags(2, ANS_STORE_POOL_INDEX, part, SC_WRITTEN), scale, [pool, indexes](int32_t) {
                Bytes b;
                for (uint16_t k : indexes)
                    PutU16(b, k);
                const Bytes packed = PackedList(pool);
                b.insert(b.end(), packed.begin(), packed.end());
                return b;
            }};
}

std::vector<ColSpec> HeaderCols(const std::vector<uint32_t>& flags,
                                const std::vector<const char*>& originators,
                                const std::vector<DATETIME_ANS>& dates,
                                const std::vector<const char*>& uids) {
    Bytes f, o, d, u;
    for (uint32_t v : flags)
        PutU32(f, v);
    for (const char* t : originators)
        PutText(o, t, 13);
    for (const DATETIME_ANS& v : dates)
        d.insert(d.end(), v.b, v.b + 5);
    for (const char* t : uids)
        PutText(u, t, 14);
    // These take descriptors 0 to 3, so the first question's field is number 4. Each width must
    // equal the bytes put per form above: 4, 13, 5 and 14.
    return {Cells(FldFlags(4, 0, 0, 5), 0, f), Cells(FldFlags(13, 0, 1, 4), 0, o),
            Cells(FldFlags(5, 0, 2, 7), 0, d), Cells(FldFlags(14, 0, 3, 4), 0, u)};
}

Bytes AnsSection(int32_t base, int32_t forms, const std::vector<int16_t>& slotIndex,
                 const std::vector<ColSpec>& fields) {
    Bytes b;
    const int f = int(fields.size());
    const int q = int(slotIndex.size()) - 1;
    PutU16(b, 20);
    PutU32(b, 0);
    PutU16(b, uint16_t(f));
    PutU16(b, 0);
    PutU32(b, uint32_t(forms));
    PutU16(b, uint16_t(q));
    PutU16(b, 0);
    PutU32(b, 0xA5A5A5A5); // not defined: readers ignore it
    PutU16(b, uint16_t(2 * (q + 1)));
    for (int16_t e : slotIndex)
        PutU16(b, uint16_t(e));
    // At this point b holds just the header and slot index, and the table gets one closing
    // descriptor beyond the fields. With base 16, three slot entries and six fields the first
    // column starts at 16 + 30 + 112 = 158.
    int32_t at = base + int32_t(b.size()) + 16 * (f + 1);
    Bytes table, columns;
    for (const ColSpec& c : fields) {
        const Bytes col = c.column(at);
        PutU32(table, 0x5A5A5A5A);
        PutU32(table, uint32_t(at));
        PutU32(table, 0);
        PutU16(table, uint16_t(c.scale));
        PutU16(table, c.flags);
        columns.insert(columns.end(), col.begin(), col.end());
        at += int32_t(col.size());
    }
    // The closing descriptor carries the offset where the last column ends.
    PutU32(table, 0);
    PutU32(table, uint32_t(at));
    PutU32(table, 0);
    PutU32(table, 0);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), columns.begin(), columns.end());
    PutU32(b, 0);
    Reseal(b);
    return b;
}

void Reseal(Bytes& section) {
    uint32_t sum = 0;
    // The last four bytes are the checksum's own place and stay out of the sum; a section needs at
    // least those four.
    for (size_t i = 0; i + 4 < section.size(); ++i)
        sum += section[i];
    pbase::StoreU32(&section[section.size() - 4], sum);
}

Bytes TwoQuestions::Section(int32_t base) const {
    DATETIME_ANS when{};
    Scale_SetDate(&when, 15, 12, 2026);
    std::vector<ColSpec> cols =
        HeaderCols({0x12, 0x20, 0x10}, {"ann", "bob", ""}, {when, when, when},
                   {"c2d3-f4g5-h6j", "c2d3-f4g5-h6k", "c2d3-f4g5-h6m"});
    Bytes ratings;
    // Ratings are stored in tenths, so 40 reads as 4 and -30 as -3; 0xEFFF is a missing answer.
    for (int16_t r : {int16_t(40), int16_t(-30), int16_t(0xEFFF)})
        PutU16(ratings, uint16_t(r));
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(rating), ratings));
    cols.push_back(PoolLists(int16_t(written), 0, {"a", "b"}, {{2, 1}, {1}, {}}));
    return AnsSection(base, 3, {0, 4, 5}, cols);
}

// ---- the fixture ----

void AnsTest::TearDown() {
    Ans_SetDataFileSource(nullptr, nullptr, 0);
    Ans_SetImportSource(nullptr, nullptr);
    Ans_SetPmlImport(nullptr);
    ProjFileTest::TearDown();
}

void AnsTest::InstallSdfHooks() {
    // Starting from the current hooks changes the picture writer alone.
    SDF_WRITE_HOOKS w = Sdf_WriteHooks();
    w.writePictures = [](TILE_RCDIO& io, int64_t) {
        uint32_t cs = 0;
        uint8_t count[2] = {};
        int rc = io.WriteSized(count, 2, &cs);
        return rc ? rc : io.WriteCS(cs);
    };
    Sdf_SetWriteHooks(&w);
}

int AnsTest::AddScale(int kind, const std::function<void(SCALE_RCD&)>& set) {
    auto* scales = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
    SCALE_RCD r;
    Scale_InitRecord(&r, -1, 0);
    Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
    // The caller's changes come after the kind's defaults and before the answer size is set from
    // the record.
    if (set) set(r);
    Scale_SetAnsSize(&r);
    // The new scale is the last, so the count is its number; 0 means the append failed.
    return Scale_AppendRecord(scales, &r) ? scales->count : 0;
}

int AnsTest::AddQst(int scale) {
    QST_RCD r;
    Qst_Init(&r);
    r.scale = int16_t(scale);
    return Qst_Add(Qst_ProjectStore(), &r, 0);
}

void AnsTest::AddTwoQuestions() {
    two.rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
        s.rateMin = -5;
        s.rateMax = 10;
    });
    two.written = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x100; });
    // The slot index in Section serves questions 1 and 2, so the project must have no questions
    // yet.
    ASSERT_EQ(AddQst(two.rating), 1);
    ASSERT_EQ(AddQst(two.written), 2);
}

int AnsTest::Load(const Bytes& section, int rev, int dataRev, const Bytes& tail) {
    // Offsets inside a section are file offsets, so it must have been built for base kLead.
    Bytes file(size_t(kLead), 'x');
    file.insert(file.end(), section.begin(), section.end());
    file.insert(file.end(), tail.begin(), tail.end());
    const std::string path = Path("answers.bin");
    EXPECT_TRUE(pbase::WriteFileAtomic(path, file.data(), file.size()));
    MV_HFILE h = nullptr;
    EXPECT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ, &h, 0), 0);
    RCD_FILE rf{};
    Proj_RcdFileInitRead(&rf, h, path.c_str());
    rf.nRev = rev;
    mu.SetFilePos(h, kLead);
    uint8_t settings[kAnsSettingsSize] = {};
    pbase::StoreI32(settings + kAnsSettingsRevAt, dataRev);
    auto** db = reinterpret_cast<ANS_DB**>(&Proj_Get()->slot[PS_ANS_DB]);
    Ans_FreeDb(db);
    int rc = Ans_ReadDb(&rf, settings, static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]), db);
    // Mapping takes over the file handle and clears rf.hFile; after a failed read the handle is
    // still held here and is closed below.
    if (!rc) Ans_MapDbFile(*db, &rf);
    if (rf.hFile) Proj_RcdFileClose(&rf);
    Qst_ResetAnsMap(Qst_ProjectStore());
    Proj_ClearChanged();
    return rc;
}
