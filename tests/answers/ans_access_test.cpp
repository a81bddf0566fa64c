// The access layer beyond the database: sources, tagged files, ordering,
// the descriptor codec and the file-name services.
#include "ans_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "pmlformat/pml_file.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"

namespace {

class AnsTwo : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        AddTwoQuestions();
    }
};

// A survey data file of answer entry as the layer sees it: it holds form 2
// (its record 7) and answers its rating with 7.
struct FakeFile {
    int forms = 5;
    static int Count(void* s) { return static_cast<FakeFile*>(s)->forms; }
    static int Find(void*, int n, int, int, int* record) {
        if (n != 2) return -1;
        *record = 7;
        return 0;
    }
    static int Read(void*, int q, int, int record, int, void* value, int) {
        if (q != 1 || record != 7) return -1;
        pbase::StoreI16(static_cast<uint8_t*>(value), 70);
        return 0;
    }
    static int Editing(void*, uint32_t* flags) {
        *flags = 0x31;
        return 0;
    }
    static void Field(void*, int, int) {}
};
const ANS_SOURCE_OPS kFakeOps = {FakeFile::Count,   FakeFile::Find,  FakeFile::Read,
                                 FakeFile::Editing, FakeFile::Field, FakeFile::Field};

TEST_F(AnsTwo, AnswerEntrysFileAnswersTheFormsItHolds) {
    ASSERT_EQ(Load(two.Section()), 0);
    // Without the file the mode cannot be entered.
    Ans_SetSourceMode(2);
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    FakeFile file;
    Ans_SetDataFileSource(&kFakeOps, &file, 2);
    EXPECT_EQ(Ans_GetSourceMode(), 2);
    EXPECT_EQ(Ans_GetFormCount(), 5);
    int coded = 0;
    EXPECT_EQ(Ans_GetCodedAns(1, 0, 1, &coded), 0); // the database's form
    EXPECT_EQ(coded, 4);
    EXPECT_EQ(Ans_GetCodedAns(1, 0, 2, &coded), 0); // the file's
    EXPECT_EQ(coded, 7);
    EXPECT_EQ(Ans_GetFormStatus(-1), 1); // the form being edited
    // Open type 4 counts forms only: answers are not read here.
    Ans_SetDataFileSource(&kFakeOps, &file, 4);
    EXPECT_EQ(Ans_GetSourceMode(), 4);
    uint8_t v[kAnsValueSize];
    EXPECT_EQ(Ans_GetRawAns(1, 0, 1, v, nullptr, 0), 0xD005);
    ClearErrors();
    Ans_SetDataFileSource(nullptr, nullptr, 0);
    EXPECT_EQ(Ans_GetSourceMode(), 1);
    EXPECT_EQ(Ans_GetFormCount(), 3);
}

// Forms in the order FindSortPos gives them, one inserted at a time.
std::vector<int> Sorted(const SORT_KEYS& keys, int forms) {
    std::vector<int32_t> s;
    for (int n = 1; n <= forms; ++n) {
        int found = 0, insert = 0;
        Ans_FindSortPos(&keys, n, s.data(), int(s.size()), &found, &insert);
        EXPECT_EQ(found, 0);
        s.insert(s.begin() + (insert - 1), n);
    }
    return {s.begin(), s.end()};
}

TEST_F(AnsTwo, FormsSortByTheirKeysAndThenByNumber) {
    // Questionnaires 2, 1, 2, 1; ratings 3, none, 1, none.
    std::vector<ColSpec> cols =
        HeaderCols({0x20, 0x10, 0x20, 0x10}, {"", "", "", ""}, {{}, {}, {}, {}}, {"", "", "", ""});
    Bytes r;
    for (int v : {30, 0xEFFF, 10, 0xEFFF})
        PutU16(r, uint16_t(v));
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(two.rating), r));
    cols.push_back(LongTexts(int16_t(two.written), 0, {nullptr, nullptr, nullptr, nullptr}));
    ASSERT_EQ(Load(AnsSection(kLead, 4, {0, 4, 5}, cols)), 0);

    int found = 9, insert = 9;
    SORT_KEYS byQstnr = {{-3, 0, 0}, {0, 0, 0}};
    Ans_FindSortPos(&byQstnr, 1, nullptr, 0, &found, &insert);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(insert, 1);
    EXPECT_EQ(Sorted(byQstnr, 4), (std::vector<int>{2, 4, 1, 3}));
    // Missing answers last when ascending, first when descending.
    SORT_KEYS byRating = {{1, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(Sorted(byRating, 4), (std::vector<int>{3, 1, 2, 4}));
    byRating.descending[0] = 1;
    EXPECT_EQ(Sorted(byRating, 4), (std::vector<int>{2, 4, 1, 3}));
    // A form equal to one in the array is found there.
    const int32_t sorted[] = {2, 4, 1, 3};
    Ans_FindSortPos(&byQstnr, 4, sorted, 4, &found, &insert);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(insert, 0);
}

class AnsTagged : public AnsTest {
protected:
    void SetUp() override {
        AnsTest::SetUp();
        const int rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
            s.rateMin = 1;
            s.rateMax = 10;
        });
        AddQst(rating);
        AddQst(AddScale(SC_WRITTEN));
        // A tagged file with a rating field 1 and a written field 2, and two
        // records: "999" in both fields, without a source; then a source of
        // 16 characters.
        CPmlFile* f = nullptr;
        ASSERT_EQ(CreatePmlFileObject(&f), 0);
        ASSERT_EQ(f->New("Tester", 1), 0);
        ASSERT_EQ(f->InsertScale("Rate", PML_SC_RATINGS, 5), 0);
        ASSERT_EQ(f->SetScRatingRqd(5, 1, 10, 1), 0);
        ASSERT_EQ(f->InsertField(5, "R", 1, nullptr), 0);
        ASSERT_EQ(f->InsertField(2, "W", 2, nullptr), 0);
        const std::string path = Path("poll.pm3");
        ASSERT_EQ(f->SaveAs(path.c_str(), "Tester", 0, 0, 0), 0);
        ASSERT_EQ(f->Close(0), 0);
        std::string text;
        ASSERT_TRUE(pbase::ReadFileText(path, text));
        text += "&FDT=junk&F0001=999&F0002=999\r\n&FSRC=abcdefghijklmnop&F0001=3\r\n";
        ASSERT_TRUE(pbase::WriteFileAtomic(path, text));
        ASSERT_EQ(f->Open(path.c_str(), 1, 0), 0);
        *Proj_GetPmlFile() = f;
        static const int16_t fields[] = {0, 1, 2};
        ANS_PML_IMPORT imp{fields, 3, "Poll", 0x01D0000000000000ULL, {}};
        Ans_SetDefDateTimeFmt(&imp.format);
        Ans_SetPmlImport(&imp);
    }
    void TearDown() override {
        Ans_SetPmlImport(nullptr);
        FreePmlFileObject(Proj_GetPmlFile());
        AnsTest::TearDown();
    }
    std::string Header(int p, int r) {
        uint8_t v[kAnsValueSize] = {};
        EXPECT_EQ(Ans_ReadPmlRcdAns(Qst_ProjectStore(), 0, p, r, v, nullptr), 0);
        return reinterpret_cast<const char*>(v);
    }
};

TEST_F(AnsTagged, RecordsReadThroughTheImportsFieldTable) {
    EXPECT_EQ(Ans_GetSourceMode(), 6);
    EXPECT_EQ(Ans_GetFormCount(), 2);
    QST_STORE* store = Qst_ProjectStore();
    uint8_t v[kAnsValueSize];
    int isText = 0;
    // "999" is no answer for a rating, an answer for a written field.
    EXPECT_EQ(Ans_ReadPmlRcdAns(store, 1, 0, 1, v, &isText), -1);
    EXPECT_EQ(Ans_ReadPmlRcdAns(store, 2, 0, 1, v, &isText), 0);
    EXPECT_EQ(isText, 1);
    const char* t = nullptr;
    std::memcpy(&t, v, sizeof t);
    EXPECT_STREQ(t, "999");
    EXPECT_EQ(Ans_ReadPmlRcdAns(store, 1, 0, 2, v, &isText), 0);
    EXPECT_EQ(pbase::LoadI16(v), 30);
    // The originator: the file's base name when missing, cut at 12.
    EXPECT_EQ(Header(1, 1), "Poll");
    EXPECT_EQ(Header(1, 2), "abcdefghijkl");
    // An unparsable creation date gives the file's own time.
    uint8_t when[kAnsValueSize] = {};
    EXPECT_EQ(Ans_ReadPmlRcdAns(store, 0, 2, 1, when, nullptr), 0);
    EXPECT_TRUE(Scale_AnsIsSet(reinterpret_cast<DATETIME_ANS*>(when)));
    // The raw reader reads the forms of the tagged file as its records.
    std::memset(v, 0, sizeof v);
    EXPECT_EQ(Ans_GetRawAns(1, 0, 2, v, nullptr, 0), 0);
    EXPECT_EQ(pbase::LoadI16(v), 30);
    EXPECT_EQ(Ans_GetRawAns(1, 0, 1, v, nullptr, 0), -1);
}

TEST(AnsFld, TheDescriptorCodecReadsEveryLayout) {
    uint8_t now[16] = {1,    2,    3,    4,    0x10, 0x20, 0x30, 0x40,
                       0xFF, 0xFF, 0xFF, 0xFF, 7,    0,    0x82, 0xC6};
    // Revisions 2003 to 2900: offset, flag word, scale (low 10 bits).
    uint8_t mid[8] = {0x10, 0x20, 0x30, 0x40, 0x82, 0x06, 0x07, 0xFC};
    // Up to 2002: offset, then width 4, storage 3, scale 9 and part 1 packed,
    // the kind byte 6 and a spare byte.
    const uint16_t packed = uint16_t(4 | (3 << 5) | (9 << 7) | (1 << 14));
    uint8_t old[8] = {0x10, 0x20, 0x30, 0x40, uint8_t(packed), uint8_t(packed >> 8), 0xE6, 0x99};
    const struct {
        const uint8_t* bytes;
        int rev, width, storage, part, kind, scale;
    } cases[] = {
        {now, 5001, 2, 0, 1, 3, 7},
        {mid, 2500, 2, 0, 1, 3, 7},
        {old, 2002, 4, 3, 1, 6, 9},
    };
    for (const auto& c : cases) {
        ANS_FLD f;
        Ans_DecodeFld(c.bytes, c.rev, &f);
        EXPECT_EQ(f.colOffset, 0x40302010) << c.rev;
        EXPECT_EQ(f.pool, nullptr) << c.rev;
        EXPECT_EQ(Ans_FldWidth(&f), c.width) << c.rev;
        EXPECT_EQ(Ans_FldStorage(&f), c.storage) << c.rev;
        EXPECT_EQ(Ans_FldPart(&f), c.part) << c.rev;
        EXPECT_EQ(Ans_FldKind(&f), c.kind) << c.rev;
        EXPECT_EQ(f.scale, c.scale) << c.rev;
    }
    // Written back: the pool as 0 and bits 14-15 clear.
    ANS_FLD f;
    Ans_DecodeFld(now, 5001, &f);
    uint8_t out[16];
    Ans_EncodeFld(f, out);
    const uint8_t expected[16] = {1, 2, 3, 4, 0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0, 7, 0, 0x82, 0x06};
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
}

TEST_F(AnsTest, TheFileNamesComeFromTheNameTheFileIsHeldUnder) {
    // A kept name's folder is the data folder.
    APP_OPTIONS* o = App_GetOptions();
    const std::string dataDir = o->dataDir;
    std::snprintf(o->dataDir, APP_DIR_LEN, "/data/");
    ANS_DB* db = nullptr;
    ASSERT_EQ(Ans_InitDb(&db), 0);
    EXPECT_EQ(Ans_GetDataFilePath(db), nullptr);
    EXPECT_EQ(Ans_GetDataFileDir(db), nullptr);
    const std::string real = Path("real.zq5");
    ASSERT_TRUE(pbase::WriteFileAtomic(real, "x"));
    const struct {
        std::string name, dir, base, nameExt, folder;
        int kept;
    } cases[] = {
        {"/surveys/Poll.zq5", "/surveys/", "Poll", "Poll.zq5", "/data/", 1},
        {real, dir + "/", "real", "real.zq5", dir + "/", 0},
    };
    for (const auto& c : cases) {
        MV_HFILE file = nullptr;
        ASSERT_EQ(mu.FileOpen(real.c_str(), MV_GENERIC_READ, &file, 0), 0);
        RCD_FILE rf{};
        Proj_RcdFileInitRead(&rf, file, c.name.c_str());
        Ans_MapDbFile(db, &rf);
        EXPECT_EQ(rf.hFile, nullptr);
        EXPECT_STREQ(Ans_GetDataFilePath(db), c.name.c_str());
        EXPECT_STREQ(Ans_GetDataFileDir(db), c.dir.c_str());
        EXPECT_STREQ(Ans_GetDataFileBase(db), c.base.c_str());
        EXPECT_STREQ(Ans_GetDataFileNameExt(db), c.nameExt.c_str());
        EXPECT_STREQ(Ans_GetDataFileFolder(db), c.folder.c_str());
        EXPECT_EQ(Ans_HasKeptFileName(db), c.kept);
    }
    Ans_FreeDb(&db);
    EXPECT_EQ(db, nullptr);
    std::snprintf(o->dataDir, APP_DIR_LEN, "%s", dataDir.c_str());
}

} // namespace
