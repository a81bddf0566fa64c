// The question store section against bytes built here from its layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "../tiles_file/section_bytes.h"
#include "answers_fixture.h"
#include "own_store.h"
#include "platform/base/codec.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_file.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packed record fields are read through a copy.
template <class T> T Val(T v) {
    return v;
}

// IDs made by the tagged-format library (they carry a check character).
std::string NewId() {
    char id[14];
    GetMorvellUID(id);
    return id;
}
const std::string kIdA = NewId(), kIdB = NewId(), kIdG = NewId();
const char* const kUidA = kIdA.c_str();
const char* const kUidB = kIdB.c_str();
const char* const kUidG = kIdG.c_str();
// The same ID in the other case.
std::string OtherCase(std::string id) {
    for (char& c : id)
        c = char(std::isupper(uint8_t(c)) ? std::tolower(uint8_t(c)) : std::toupper(uint8_t(c)));
    return id;
}

Bytes Zeros(size_t n) {
    return Bytes(n, 0);
}
Bytes Str(const char* t) {
    return Bytes(t, t + std::strlen(t) + 1);
}

// A password image with the initial values (shortest 9999, separator ',').
Bytes PwdImage(size_t len = 96) {
    Bytes b = Zeros(96);
    Put16(b, 48, 9999);
    b[76] = ',';
    b.resize(len);
    return b;
}

// A question image: kind 0x202, the ID, a scale and the answer column.
Bytes QstImage(const char* uid, int scale, int ansCol, uint32_t flags = 0) {
    Bytes b = Zeros(64);
    Put32(b, 4, 0x202);
    Put32(b, 12, flags);
    std::memcpy(b.data() + 16, uid, std::min<size_t>(std::strlen(uid), 13));
    Put16(b, 40, scale);
    Put16(b, 56, ansCol);
    Put16(b, 58, scale);
    return b;
}

// Section bytes with the record-file forms of a revision; a text set of one
// language is its presence record and one text block.
struct Section : SectionBytes {
    explicit Section(int rev) : SectionBytes(rev) {}
    Section& R(const Bytes& b) {
        Sized(b);
        return *this;
    }
    Section& B(const Bytes& b) {
        Block(b);
        return *this;
    }
    Section& E(int n = 1) {
        Empty(n);
        return *this;
    }
    Section& TextSet(const char* t) {
        Sized({1});
        Block(t ? Str(t) : Bytes{});
        return *this;
    }
    Section& Sum() {
        CS();
        return *this;
    }
    // A current question: image, report label, text, two empty blocks.
    Section& Question(const Bytes& img, const char* label, const char* text) {
        return R(img).TextSet(label).TextSet(text).E(2);
    }
};

Bytes StoreImage(int count, int gridSlots = 0, size_t len = 364) {
    Bytes b = Zeros(len);
    Put16(b, 4, count);
    Put16(b, 12, gridSlots);
    return b;
}

class QstFileTest : public OwnStoreTest {
protected:
    // Reads the bytes at a revision into rd; the result.
    int Read(int rev, const Bytes& b) {
        Qst_FreeStore(&rd);
        MemIO io(rev, b);
        int rc = Qst_ReadStore(io, scales, &rd);
        atEnd = io.AtEnd();
        return rc;
    }
    Bytes Write(const QST_STORE* st) {
        MemIO io(5001);
        EXPECT_EQ(Qst_WriteStore(st, io), 0);
        return io.out;
    }
    void TearDown() override {
        if (rd) rd->scales = nullptr;
        Qst_FreeStore(&rd);
        OwnStoreTest::TearDown();
    }
    int AddQ(const char* uid, const char* text, const char* label = nullptr) {
        QST_RCD r;
        Qst_Init(&r);
        std::memcpy(r.uid, uid, 14);
        Qst_SetText(&r, text, 0);
        if (label) Qst_SetRptLabel(&r, label, 0);
        return Qst_Insert(s, &r, 0, 1);
    }
    uint16_t TopErr() { return mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0; }

    QST_STORE* rd = nullptr;
    bool atEnd = false;
};

TEST_F(QstFileTest, EmptyStoreIsItsRecordsAndSixtyEmptyBlocks) {
    Bytes want = Section(5001).R(StoreImage(0)).R(PwdImage()).E().E(60).Sum().bytes;
    ASSERT_EQ(want.size(), 712u);
    EXPECT_EQ(DiffAt(Write(s), want), -1);
    ASSERT_EQ(Read(5001, want), 0);
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(Val(rd->count), 0);
    EXPECT_EQ(Val(rd->gridSlots), 0);
    EXPECT_EQ(Val(rd->scales), scales);
    ASSERT_NE(Val(rd->pwd), nullptr);
    EXPECT_EQ(Val(rd->pwd->separator), ',');
}

TEST_F(QstFileTest, QuestionsGridsAndSetsAreWrittenInTheirLayout) {
    ASSERT_EQ(AddQ(kUidA, "First?", "q1"), 1);
    ASSERT_EQ(AddQ(kUidB, "Second?"), 2);
    QST_RCD* q = Qst_Get(s, 2);
    q->minAns = 1;
    q->maxAns = 3;
    q->options = QST_OPT_MULTILINE;
    Qst_SetValueMapNum(q, 0, 5);
    s->webPagesQst = 2;
    s->elapsedQst = 1;
    // Grid slot 1 in use (1 x 2 over questions 1 and 2), slot 2 free.
    GRID_RCD g;
    // Names of 4n - 1 characters: heap blocks hold whole 4-byte units.
    Grid_Init(&g, "Grd", kUidG);
    g.rows = 1;
    g.cols = 2;
    void* m = nullptr;
    mu.ShoAlloc(&m, 4);
    int16_t cells[2] = {1, 2};
    std::memcpy(m, cells, 4);
    g.matrix = static_cast<int16_t*>(m);
    ASSERT_EQ(Grid_Add(s, &g), 1);
    Grid_LinkQsts(s, 1);
    GRID_RCD& free = s->grids[1];
    ASSERT_EQ(Val(s->gridSlots), 10); // slots grow by ten
    EXPECT_FALSE(free.flags & GRID_F_IN_USE);
    FLD_NAME_SET& f = s->fldSets[3];
    f.flags = FLD_SET_IN_USE | 0x400; // bit 10 is not kept
    mu.ShoStrCpy(&f.name, "Names12");

    // A save sets the answer columns after writing the answers.
    Qst_ResetAnsMap(s);
    Bytes qImg1 = QstImage(kUidA, 1, 1), qImg2 = QstImage(kUidB, 1, 2);
    Put16(qImg1, 42, 1); // the grid holding the question
    Put16(qImg2, 42, 1);
    Put16(qImg2, 8, 1);
    qImg2[44] = 1;
    qImg2[45] = 3;
    Bytes clean = Zeros(16); // the count, then three slots at the least
    Put32(clean, 0, 3);
    Put32(clean, 4, 5 << 2);
    Bytes gImg = Zeros(72);
    std::memcpy(gImg.data() + 8, kUidG, 13);
    Put16(gImg, 22, 1);
    Put16(gImg, 24, 1);
    Put16(gImg, 40, 2);
    Bytes store = StoreImage(2, 10);
    Put32(store, 36 + 16 * 3, FLD_SET_IN_USE | 0x400);
    Put16(store, 356, 2);
    Put16(store, 360, 1);
    Section w(5001);
    w.R(store).R(PwdImage()).E();
    w.Question(qImg1, "q1", "First?");
    w.R(qImg2).TextSet(nullptr).TextSet("Second?").B(clean).E();
    // Name, matrix, row labels, row report labels, row marks, column heads,
    // column report labels, column marks, column values, groups.
    w.R(gImg).B(Str("Grd")).B({1, 0, 2, 0}).R({0}).R({0}).E().R({0}).R({0}).E(3);
    for (int j = 2; j <= 10; ++j)
        w.R(Zeros(72));
    w.E(9).B(Str("Names12")).E(50).Sum();
    Bytes got = Write(s);
    EXPECT_EQ(DiffAt(got, w.bytes), -1);

    // Read back and written again: the same bytes but for the field-name
    // set's flag bit 10, which is not kept; the members in place.
    ASSERT_EQ(Read(5001, got), 0);
    EXPECT_TRUE(atEnd);
    got[2 + 36 + 16 * 3 + 1] &= ~0x04;
    pbase::StoreU32(&got[got.size() - 4], pbase::LoadU32(&got[got.size() - 4]) - 4);
    EXPECT_EQ(DiffAt(Write(rd), got), -1);
    QST_RCD* r2 = Qst_Get(rd, 2);
    EXPECT_STREQ(Qst_GetText(r2, 0, 1), "Second?");
    EXPECT_EQ(Qst_GetValueMapNum(r2, 0), 5);
    EXPECT_EQ(Val(r2->maxAns), 3);
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(rd, 1), 0, 1), "q1");
    EXPECT_EQ(Val(rd->elapsedQst), 1);
    EXPECT_EQ(Val(rd->fldSets[3].flags), uint32_t(FLD_SET_IN_USE));
    GRID_RCD* rg = Qst_GridSlot(rd, 1);
    EXPECT_STREQ(rg->name, "Grd");
    EXPECT_EQ(Grid_GetColQstNum(rg, 2), 2);
    EXPECT_FALSE(Qst_GridSlot(rd, 2)->flags & GRID_F_IN_USE);
}

// Store records by revision: their lengths, what is accepted, and what the
// older forms leave behind.
TEST_F(QstFileTest, StoreRecordLengthsByRevision) {
    struct Case {
        int rev;
        size_t len;
        int rc;
    };
    // Revisions 2901 to 2913 carry the password settings inside the store
    // record (except a 364-byte record of 2913) and its text after the grids.
    const Case cases[] = {
        {5001, 364, 0}, {5001, 360, 3}, {5000, 360, 0}, {2914, 360, 0},
        {2914, 412, 3}, {2913, 364, 0}, {2913, 412, 0}, {2913, 408, 3},
        {2912, 408, 0}, {2912, 148, 3}, {2911, 148, 0}, {2910, 148, 3},
        {2910, 128, 0}, {2909, 112, 0}, {2910, 112, 3}, {2905, 200, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rev) + "/" + std::to_string(c.len));
        Bytes img = StoreImage(0, 0, c.len);
        if (c.len > 360) Put16(img, 360, 7); // elapsed-time question
        Section b(c.rev);
        b.R(img);
        bool embedded = c.rev <= 2913 && !(c.rev == 2913 && c.len == 364);
        if (!embedded) b.R(PwdImage(c.rev == 2913 ? 64 : 96)).E();
        if (embedded) b.E(); // the password text
        b.E(c.rev < 2912 ? 10 : 60).Sum();
        EXPECT_EQ(Read(c.rev, b.bytes), c.rc);
        if (c.rc == 0) {
            EXPECT_TRUE(atEnd);
            EXPECT_EQ(Val(rd->elapsedQst), c.len == 364 ? 7 : 0);
        }
        mu.ErrStat_Clear(3);
    }
}

TEST_F(QstFileTest, OldStoreRecordTakesThePasswordSettings) {
    // 412 bytes of 2912: password flags at 24, its question at 26, field-name
    // sets at 88, the web pages question at 408; the text follows the grids.
    Bytes img = StoreImage(1, 0, 412);
    Put16(img, 20, 1);     // screens question
    Put32(img, 24, 0x1FF); // only bits 0-6 are taken
    Put16(img, 26, 1);
    Put32(img, 88 + 16, FLD_SET_IN_USE);
    Put16(img, 408, 1);
    Bytes q = QstImage(kUidA, 1, 0);
    Bytes b = Section(2912).R(img).Question(q, "L", "T").E(0).B(Str("secrets")).E(60).Sum().bytes;
    ASSERT_EQ(Read(2912, b), 0);
    EXPECT_EQ(Val(rd->pwd->flags), 0x7Fu);
    EXPECT_EQ(Val(rd->pwd->question), 1);
    EXPECT_STREQ(rd->pwd->text, "secrets");
    EXPECT_EQ(Val(rd->fldSets[1].flags), uint32_t(FLD_SET_IN_USE));
    // Files before 3001 name the collection questions themselves.
    EXPECT_STREQ(Qst_GetText(Qst_Get(rd, 1), 0, 1), "Wexform Pages");
    EXPECT_STREQ(Qst_GetRptLabel(Qst_Get(rd, 1), 0, 1), "Wexform Pages");
}

// Question records of every older revision: the fields they give.
TEST_F(QstFileTest, OlderQuestionRecords) {
    struct Case {
        int rev;
        Bytes img;
        int skips; // old blocks after the text
        int minAns, maxAns, scale, grid, multiline;
    };
    Bytes q56 = Zeros(56), q72 = Zeros(72), q80 = Zeros(80), q84 = Zeros(84),
          q64 = QstImage(kUidA, 3, 9);
    Put32(q56, 4, 0x1202); // kind and, by bit 12, one answer required
    Put16(q56, 6, 2);      // scale
    Put16(q56, 16, 0);
    Put32(q72, 4, 0x0202);
    Put16(q72, 6, 4);
    Put16(q72, 16, 1);
    Put32(q80, 4, 0x202);
    q80[8] = 0x3; // minimum 1, multi-line
    Put16(q80, 40, 2);
    Put32(q84, 4, 0x202);
    q84[8] = 0x2;
    q84[44] = 2;
    q84[45] = 4;
    Put16(q84, 40, 5);
    Put16(q84, 42, 1);
    Put32(q64, 12, QST_F_ANS_A | QST_F_ANS_MISFIT | (1u << 9));
    q64[44] = 1;
    const Case cases[] = {
        {2902, q56, 5, 1, 0, 2, 0, 0}, {2905, q72, 5, 0, 0, 4, 1, 0}, {2909, q80, 5, 1, 0, 2, 0, 1},
        {2911, q84, 5, 2, 4, 5, 1, 1}, {2913, q64, 0, 1, 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rev);
        Section b(c.rev);
        b.R(StoreImage(1, 0, 412)).R(c.img).TextSet("L").TextSet("T").E(c.skips);
        if (c.rev >= 2909) b.E(2);
        b.E().E(c.rev < 2912 ? 10 : 60).Sum();
        ASSERT_EQ(Read(c.rev, b.bytes), 0);
        EXPECT_TRUE(atEnd);
        QST_RCD* q = Qst_Get(rd, 1);
        EXPECT_EQ(Val(q->kind) & 0xFFF, kQstRcdKind);
        EXPECT_EQ(Val(q->minAns), c.minAns);
        EXPECT_EQ(Val(q->maxAns), c.maxAns);
        EXPECT_EQ(Val(q->scale), c.scale);
        EXPECT_EQ(Val(q->ansScale), c.scale);
        EXPECT_EQ(Val(q->ansCol), 1);
        EXPECT_EQ(Val(q->options) & QST_OPT_MULTILINE, c.multiline);
        EXPECT_EQ(Val(q->grid), c.grid);
        // No old or run-time flag survives; the older records get new IDs.
        EXPECT_EQ(Val(q->flags), 0u);
        EXPECT_TRUE(TestMorvellUID(q->uid, 1));
        EXPECT_STREQ(Qst_GetText(q, 0, 1), "T");
    }
}

TEST_F(QstFileTest, EarliestQuestionRecord) {
    // Before 2901: a 4-byte store record, a 37-byte question with its label
    // and text as plain blocks and one more block; no password record, grids
    // or field-name sets.
    Bytes q = Zeros(37);
    Put32(q, 0, 0x202 | (1u << 12) | (3u << 16)); // bit 13 clear: multi-line
    q[16] = 1;
    Bytes b =
        Section(2900).R({1, 0, 0, 0}).R(q).B(Str("Age")).B(Str("How old")).B({1, 2}).Sum().bytes;
    ASSERT_EQ(Read(2900, b), 0);
    EXPECT_TRUE(atEnd);
    QST_RCD* r = Qst_Get(rd, 1);
    EXPECT_EQ(Val(r->scale), 3);
    EXPECT_EQ(Val(r->minAns), 1);
    EXPECT_EQ(Val(r->options), QST_OPT_MULTILINE);
    EXPECT_EQ(Val(r->flags), uint32_t(QST_F_LABEL_FLAG));
    EXPECT_STREQ(Qst_GetRptLabel(r, 0, 1), "Age");
    EXPECT_STREQ(Qst_GetText(r, 0, 1), "How old");
    // The record is 4 bytes with at most 2000 questions.
    EXPECT_EQ(Read(2900, Section(2900).R({0xD1, 0x07, 0, 0}).Sum().bytes), 3);
    EXPECT_EQ(Read(2900, Section(2900).R({0, 0, 0}).Sum().bytes), 3);
}

TEST_F(QstFileTest, PasswordRecordsOfOlderRevisions) {
    // 76 bytes up to 3005: no second or third column, separator ','.
    Bytes p = PwdImage(76);
    Put32(p, 4, PWD_ACTIVE | PWD_NO_CASE | 0x600 | 0x800);
    Put16(p, 8, 4);
    Put16(p, 10, 99);
    p[16] = 0xFF; // ignore bits
    Bytes b = Section(3005).R(StoreImage(0)).R(p).B(Str("pwd")).E(60).Sum().bytes;
    ASSERT_EQ(Read(3005, b), 0);
    EXPECT_EQ(Val(rd->pwd->flags), uint32_t(PWD_ACTIVE | PWD_NO_CASE));
    EXPECT_EQ(Val(rd->pwd->question), 4);
    EXPECT_EQ(Val(rd->pwd->cleared10), 0);
    EXPECT_EQ(Val(rd->pwd->ignore[0]), 0xFF);
    EXPECT_EQ(Val(rd->pwd->separator), ',');
    EXPECT_STREQ(rd->pwd->text, "pwd");
    // Before 2918 the ignore bits, before 2917 case-insensitive matching go.
    b = Section(2916).R(StoreImage(0)).R(p).B(Str("pwd")).E(60).Sum().bytes;
    ASSERT_EQ(Read(2916, b), 0);
    EXPECT_EQ(Val(rd->pwd->flags), uint32_t(PWD_ACTIVE));
    EXPECT_EQ(Val(rd->pwd->ignore[0]), 0);
    // 76 bytes after 3005, and 64 outside 2913, are damaged.
    EXPECT_EQ(Read(3006, Section(3006).R(StoreImage(0)).R(p).E(61).Sum().bytes), 3);
    EXPECT_EQ(Read(2914, Section(2914).R(StoreImage(0)).R(PwdImage(64)).E(61).Sum().bytes), 3);
}

TEST_F(QstFileTest, DuplicateIdsRefused) {
    // Three questions and two grids with the IDs given; a grid may share a
    // question's ID.
    auto store = [](const std::string(&qs)[3], const std::string(&gs)[2]) {
        Section b(5001);
        b.R(StoreImage(3, 2)).R(PwdImage()).E();
        for (int i = 0; i < 3; ++i)
            b.Question(QstImage(qs[i].c_str(), 1, i + 1), nullptr, "q");
        for (const std::string& id : gs) {
            Bytes grid = Zeros(72);
            std::memcpy(grid.data() + 8, id.c_str(), 13);
            Put16(grid, 22, 1);
            Put16(grid, 24, 2);
            Put16(grid, 40, 2);
            b.R(grid).B(Str("G")).B(Zeros(8)).R({0}).R({0}).E().R({0}).R({0}).E(3);
        }
        return b.E(60).Sum().bytes;
    };
    const std::string a = kIdA, b = kIdB, g = kIdG, c = NewId();
    struct Case {
        const char* what;
        std::string q[3], g[2];
        uint16_t err; // 0: read
    } cases[] = {
        {"all distinct, a grid with a question's ID", {a, b, c}, {g, a}, 0},
        {"the same question ID in the other case", {a, OtherCase(a), b}, {g, c}, 0xD014},
        {"the first and last questions alike", {a, b, a}, {g, c}, 0xD014},
        {"the third question like the second in the other case",
         {a, b, OtherCase(b)},
         {g, c},
         0xD014},
        {"two grids alike in the other case", {a, b, c}, {g, OtherCase(g)}, 0xD014},
        {"a malformed question ID", {a, "ABCD", c}, {g, b}, 0xD011},
        {"a malformed grid ID", {a, b, c}, {g, "ABCD-EFGH-JKL"}, 0xD011},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int rc = Read(5001, store(k.q, k.g));
        if (!k.err) {
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(Val(rd->count), 3);
            EXPECT_EQ(Grid_FindByUid(rd, OtherCase(g).c_str()), 1);
            continue;
        }
        EXPECT_NE(rc, 0);
        EXPECT_EQ(TopErr(), k.err);
        mu.ErrStat_Clear(3);
    }
}

// Damaged sections: each refused with its result, nothing read past a block,
// and the partly read store freed by its caller.
TEST_F(QstFileTest, DamagedSectionsRefused) {
    auto base = [](Bytes store, Bytes q, Bytes clean, Bytes exp, Bytes grid, Bytes matrix) {
        Section b(5001);
        b.R(store).R(PwdImage()).E();
        b.R(q).TextSet(nullptr).TextSet("t").B(clean).B(exp);
        if (!grid.empty()) {
            b.R(grid).B(Str("G")).B(matrix).R({0}).R({0}).E().R({0}).R({0}).E(3);
        }
        return b.E(60).Sum().bytes;
    };
    Bytes store1 = StoreImage(1), store1g = StoreImage(1, 1), q = QstImage(kUidA, 1, 1);
    Bytes grid = Zeros(72);
    std::memcpy(grid.data() + 8, kUidG, 13);
    Put16(grid, 22, 1);
    Put16(grid, 24, 2);
    Put16(grid, 40, 2);
    Bytes good = base(store1g, q, {}, {}, grid, Zeros(8));
    ASSERT_EQ(Read(5001, good), 0);

    Bytes badSum = good;
    badSum.back() ^= 1;
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes tooMany = StoreImage(2001);
    Bytes negSlots = StoreImage(1, -1);
    Bytes cleanPast = Zeros(8);
    Put32(cleanPast, 0, 2); // two slots in a block that holds one
    Bytes expPast = {5, 1, 1, 1};
    Bytes qLong = q;
    qLong.push_back(0);
    Bytes gridNeg = grid;
    Put16(gridNeg, 24, -1);
    struct Case {
        const char* what;
        Bytes bytes;
        int rc;
    } cases[] = {
        {"checksum", badSum, 3},
        {"truncated", truncated, 5},
        {"question count", base(tooMany, q, {}, {}, {}, {}), 3},
        {"grid slot count", base(negSlots, q, {}, {}, {}, {}), 3},
        {"question length", base(store1, qLong, {}, {}, {}, {}), 3},
        {"cleaning slots past their block", base(store1, q, cleanPast, {}, {}, {}), 3},
        {"short cleaning block", base(store1, q, {1, 0}, {}, {}, {}), 3},
        {"export choices past their block", base(store1, q, {}, expPast, {}, {}), 3},
        {"matrix short of its cells", base(store1g, q, {}, {}, grid, Zeros(4)), 3},
        {"negative rows", base(store1g, q, {}, {}, gridNeg, Zeros(8)), 3},
        {"grid length", base(store1g, q, {}, {}, Zeros(70), {}), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Read(5001, c.bytes), c.rc);
        EXPECT_NE(rd, nullptr);
        mu.ErrStat_Clear(3);
    }
}

TEST_F(QstFileTest, ServicesAroundTheSection) {
    ASSERT_EQ(AddQ(kUidA, "a"), 1);
    ASSERT_EQ(AddQ(kUidB, "b"), 2);
    Qst_Get(s, 1)->ansCol = 7;
    Qst_Get(s, 2)->ansScale = 4;
    Qst_Get(s, 2)->flags |= QST_F_ANS_MISFIT | QST_F_ANSWERED;
    Qst_ResetAnsMap(s);
    EXPECT_EQ(Val(Qst_Get(s, 1)->ansCol), 1);
    EXPECT_EQ(Val(Qst_Get(s, 2)->ansCol), 2);
    EXPECT_EQ(Val(Qst_Get(s, 2)->ansScale), 1);
    EXPECT_EQ(Val(Qst_Get(s, 2)->flags) & (QST_F_ANS_MISFIT | QST_F_ANSWERED), 0u);

    // Answered: a question the one form answers is marked, each asked once
    // (the answers are read for the project's store).
    void* const kept = Proj_Get()->slot[PS_QST_STORE];
    Proj_Get()->slot[PS_QST_STORE] = s;
    Fixture_UseAnswers(1);
    Fixture_Answers()[{1, 2}] = 1;
    Qst_Get(s, 1)->flags |= QST_F_ANSWERED;
    Qst_MarkAnswered(s);
    EXPECT_FALSE(Val(Qst_Get(s, 1)->flags) & QST_F_ANSWERED);
    EXPECT_TRUE(Val(Qst_Get(s, 2)->flags) & QST_F_ANSWERED);
    EXPECT_EQ(Fixture_AnswerReads(), 2);
    Fixture_DropAnswers();
    Proj_Get()->slot[PS_QST_STORE] = kept;

    EXPECT_EQ(Qst_HasFreeFldNameSet(s), 1);
    for (FLD_NAME_SET& f : s->fldSets)
        f.flags |= FLD_SET_IN_USE;
    EXPECT_EQ(Qst_HasFreeFldNameSet(s), 0);
    for (FLD_NAME_SET& f : s->fldSets)
        FldSet_Clear(&f);
}

TEST_F(QstFileTest, UnplacedQuestionsOfTheCurrentQuestionnaire) {
    for (int i = 0; i < 3; ++i)
        AddQ(NewId().c_str(), "q");
    // Questionnaire 1 of two shows question 2 only.
    static TILE_LIST* body = nullptr;
    ASSERT_EQ(Tile_NewList(&body, TILE_LIST_QST), 0);
    TILE_REF r;
    Tile_NewRef(&r, TILE_KIND_QST, 1, nullptr, nullptr);
    r.qst->qstNum = 2;
    Tile_Insert(body, &r, 1, 0, nullptr, 1, 1, 0);
    // The tile finder counts the questions of the project's store; the
    // project's documents are two questionnaires and a report, the first
    // current.
    void* const kept = Proj_Get()->slot[PS_QST_STORE];
    Proj_Get()->slot[PS_QST_STORE] = s;
    DOCUMENT docs[3] = {};
    DOC_SLOT slots[3] = {{&docs[0]}, {&docs[1]}, {&docs[2]}};
    docs[0].body = body;
    DOC_LIST list{};
    list.docs = slots;
    list.count = 3;
    list.curQstnr = 1;
    auto questionnaires = [&](int n) {
        for (int d = 0; d < 3; ++d)
            docs[d].flags = d < n ? DOC_QSTNR : DOC_RPT;
    };
    questionnaires(2);
    void* const keptDocs = Proj_Get()->slot[PS_DOC_LIST];
    Proj_Get()->slot[PS_DOC_LIST] = &list;
    Qst_MarkUnplacedQsts(s);
    EXPECT_TRUE(Val(Qst_Get(s, 1)->flags) & QST_F_ANS_A);
    EXPECT_FALSE(Val(Qst_Get(s, 2)->flags) & QST_F_ANS_A);
    EXPECT_TRUE(Val(Qst_Get(s, 3)->flags) & QST_F_ANS_A);
    // With a single questionnaire nothing is marked.
    Qst_Get(s, 1)->flags = 0;
    questionnaires(1);
    Qst_MarkUnplacedQsts(s);
    EXPECT_FALSE(Val(Qst_Get(s, 1)->flags) & QST_F_ANS_A);
    // Without a current questionnaire: 0xD011.
    list.curQstnr = 0;
    Qst_MarkUnplacedQsts(s);
    EXPECT_EQ(TopErr(), 0xD011);
    mu.ErrStat_Clear(3);
    Proj_Get()->slot[PS_DOC_LIST] = keptDocs;
    Proj_Get()->slot[PS_QST_STORE] = kept;
    Tile_FreeList(&body);
}

TEST_F(QstFileTest, PlaceholderScaleOfAConvertedProject) {
    // Scale 1 without a kind: its questions and the scale go.
    SCALE_RCD none;
    Scale_InitRecord(&none, -1, 0);
    Scale_AppendRecord(scales, &none);
    int rating = AddScale(SC_RATING);
    AddQ(kUidA, "on the placeholder");
    AddQ(kUidB, "rated");
    Qst_Get(s, 2)->scale = int16_t(rating);
    AddQ(NewId().c_str(), "on the placeholder too");
    Qst_DropPlaceholderScale(s);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    ASSERT_EQ(Qst_Count(s), 1);
    EXPECT_STREQ(Qst_GetText(Qst_Get(s, 1), 0, 1), "rated");
    EXPECT_EQ(Val(scales->count), 1);
    // A scale 1 with a kind is kept: 0xD011 and nothing changes.
    Qst_DropPlaceholderScale(s);
    EXPECT_EQ(TopErr(), 0xD011);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Qst_Count(s), 1);
}

} // namespace
