/*
 * Copies a grid to a clip stream, then pastes or reads that stream back. Grid34 fills the store
 * with a grid on four scales of its own, CopyG turns it into bytes, and PasteG or a direct
 * Grid_FromClip call takes the bytes in. The tests check the byte layout, when a paste reuses the
 * stored grid and when it adds a new one, and that a refused stream leaves questions, scales and
 * grid slots as they were. An error that a test provokes stays on record until Clear, so each such
 * check clears it before going on.
 */
#include <cstring>
#include <string>
#include <vector>

#include "clip_fixture.h"

using namespace pbase;

namespace {

// The expected numbers rely on Grid34 running first in an empty store: its cells are then
// questions 1 to 12 and the extra question is 13.
class GridClipTest : public ClipTest {
protected:
    // A 3 x 4 grid (rows x columns) whose columns stand on four different
    // scales, with labels and an extra question.
    int Grid34() {
        // ShoStrCpy sets the pointer whose address it gets, so the name is built in a local and
        // then stored in the record. Different names keep the four scales distinct.
        for (int c = 0; c < 4; ++c) {
            colScale[c] = AddScale(SC_NUMBERS);
            char* name = nullptr;
            Util().ShoStrCpy(&name, ("Scale " + std::to_string(c + 1)).c_str());
            Scale_GetRecord(s->scales, colScale[c])->name = name;
        }
        // The column loop is the outer one because the matrix runs column by column: row r of
        // column c (both from 0) is at c * 3 + r. Row 1 of column 2, for example, is index 7 and
        // so question 8.
        std::vector<int16_t> cells;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 3; ++r)
                cells.push_back(int16_t(AddQ(colScale[c], "cell")));
        extra = AddQ(1, "extra");
        int g = AddGrid(3, 4, cells, extra);
        GRID_RCD* rcd = Qst_GridSlot(s, g);
        rcd->rowLabels = Labels({"R1", "R2", "R3"});
        rcd->rowRptLabels = Labels({"R1", "R2", "R3"});
        rcd->colHeads = Labels({"C1", "C2", "C3", "C4"});
        rcd->colRptLabels = Labels({"C1", "C2", "C3", "C4"});
        return g;
    }
    // Points into the store's own slot, so writes through it change the stored grid.
    GRID_RCD* G(int g) { return Qst_GridSlot(s, g); }
    // Slots count from 1, and a released slot stays in the table with its flag cleared, so
    // gridSlots alone does not tell how many grids exist.
    int InUse() {
        int n = 0;
        for (int i = 1; i <= s->gridSlots; ++i)
            n += (G(i)->flags & GRID_F_IN_USE) ? 1 : 0;
        return n;
    }
    int colScale[4] = {};
    int extra = 0;
};

TEST_F(GridClipTest, StreamFollowsTheDocumentedLayout) {
    int g = Grid34();
    Bytes b = CopyG(g);
    // One flag byte, 6 bytes of kind and number, the 72-byte record image, "Grid" with its
    // terminator (5) and twelve 14-byte IDs make 252. The labels and scales must push the size
    // above that.
    ASSERT_GT(b.size(), size_t(1 + 6 + 72 + 5 + 12 * 14));
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(LoadU32(&b[1]), 2048u);
    EXPECT_EQ(LoadI16(&b[5]), g);
    // The image starts at 7: one flag byte, a 4-byte kind and a 2-byte grid number come before it.
    // The offsets from here on count from the image.
    const uint8_t* img = &b[7];
    EXPECT_EQ(std::memcmp(img + 8, G(g)->uid, 14), 0);
    EXPECT_EQ(LoadU16(img + 22), GRID_F_IN_USE);
    EXPECT_EQ(LoadI16(img + 24), 3);
    EXPECT_EQ(LoadI16(img + 40), 4);
    EXPECT_EQ(LoadI16(img + 60), extra);
    EXPECT_EQ(LoadU32(img + 4), 0u) << "pointer places are zero";
    EXPECT_EQ(LoadU32(img + 56), 0u);
    // The first string follows the image directly: 7 + 72 = 79.
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[79]), "Grid");
    // The cell IDs close the stream, column by column.
    const uint8_t* ids = b.data() + b.size() - 12 * 14;
    // Each ID takes 14 bytes, the last of them its terminator, so ID i starts at 14 * i.
    for (int i = 0; i < 12; ++i) {
        EXPECT_STREQ(reinterpret_cast<const char*>(ids + 14 * i), Qst_Get(s, G(g)->matrix[i])->uid)
            << "cell " << i;
        EXPECT_EQ(ids[14 * i + 13], 0);
    }
    // A slot not in use is one zero byte and reads back as nothing; other
    // formats carry no grid.
    GRID_RCD spare;
    Grid_Init(&spare, "spare", nullptr);
    int n = Grid_Add(s, &spare);
    G(n)->flags &= ~GRID_F_IN_USE;
    Bytes none = CopyG(n);
    EXPECT_EQ(none, Bytes{0});
    size_t used = 0;
    // The single byte is still consumed, so a caller reading several items in a row moves past the
    // empty one.
    EXPECT_EQ(PasteG(none, nullptr, 1, &used), 0);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(Grid_SizeClip(s, kClipFormatText, g), 0);
    Grid_SizeClip(s, full, s->gridSlots + 1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(GridClipTest, PasteReusesTheGridOrAddsItsQuestionsInColumnOrder) {
    int g = Grid34();
    Bytes b = CopyG(g);
    int count = s->count, scales = ScaleCount();
    // The stored grid is identical to the stream, so all three modes return its number and add
    // nothing. COPY makes a copy only if the target list already shows the grid, and here the list
    // is empty.
    EXPECT_EQ(PasteG(b, nullptr, QST_PASTE_SAME), g);
    EXPECT_EQ(PasteG(b, List({}), QST_PASTE_COPY), g) << "not shown there";
    EXPECT_EQ(PasteG(b, nullptr, QST_PASTE_ONLY_SAME), g);
    EXPECT_EQ(s->count, count);
    EXPECT_EQ(InUse(), 1);

    size_t used = 0;
    // This list has a tile of grid g, so COPY must now make a second grid.
    int n = PasteG(b, List({}, {g}), QST_PASTE_COPY, &used);
    EXPECT_EQ(used, b.size());
    ASSERT_GT(n, 0);
    ASSERT_NE(n, g);
    EXPECT_EQ(ScaleCount(), scales) << "the column scales are the project's";
    // Twelve, not thirteen: the cells are added, but the extra question is not.
    ASSERT_EQ(s->count, count + 12);
    GRID_RCD* p = G(n);
    EXPECT_STREQ(p->name, "Copy of Grid");
    EXPECT_STRNE(p->uid, G(g)->uid);
    EXPECT_EQ(Val(p->rows), 3);
    EXPECT_EQ(Val(p->cols), 4);
    EXPECT_EQ(Val(p->extra), 0) << "the source's extra question names nothing here";
    // With 13 questions before the paste, the copies are 14 to 25. Integer division gives the
    // column: i = 4 is in column 1 (from 0), so it takes colScale[1].
    for (int i = 0; i < 12; ++i) {
        int q = count + 1 + i;
        EXPECT_EQ(p->matrix[i], q) << "the new questions follow the matrix order";
        EXPECT_EQ(Val(Qst_Get(s, q)->grid), n);
        EXPECT_EQ(Val(Qst_Get(s, q)->scale), colScale[i / 3]);
    }
    // The report label joins the row and column labels. The third new question still belongs to
    // the first column, the fourth starts the second.
    EXPECT_EQ(RptLabel(count + 1), "R1-C1");
    EXPECT_EQ(RptLabel(count + 3), "R3-C1");
    EXPECT_EQ(RptLabel(count + 4), "R1-C2");
    // The old grid is as it was.
    EXPECT_EQ(G(g)->matrix[0], 1);
    EXPECT_EQ(Val(G(g)->extra), extra);
}

TEST_F(GridClipTest, AGridThatIsNotIdenticalIsAddedUnderItsOwnName) {
    int g = Grid34();
    Bytes b = CopyG(g);
    // Renaming the stored grid is enough to make it differ from the stream taken before.
    char* name = G(g)->name;
    Util().ShoStrCpy(&name, "Changed");
    G(g)->name = name;
    int count = s->count;
    // ONLY_SAME never adds: without an identical grid it returns -1. SAME falls back to adding,
    // and the name comes without "Copy of".
    EXPECT_EQ(PasteG(b, nullptr, QST_PASTE_ONLY_SAME), -1);
    EXPECT_EQ(s->count, count);
    int n = PasteG(b, nullptr, QST_PASTE_SAME);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(G(n)->name, "Grid");
    EXPECT_EQ(s->count, count + 12);
}

TEST_F(GridClipTest, MalformedStreamsAreRefusedAndChangeNothing) {
    int g = Grid34();
    Bytes good = CopyG(g);
    // Column 2's scale is not in the project any more: a sound paste adds it.
    char* name = Scale_GetRecord(s->scales, colScale[1])->name;
    Util().ShoStrCpy(&name, "Renamed");
    Scale_GetRecord(s->scales, colScale[1])->name = name;
    // The bytes overwrite the sound stream at offset at; an empty list cuts the stream two bytes
    // after it instead. The values are little-endian: 0x30, 0x75 is 30000, and 30000 x 4 cells
    // exceeds 16 bits. 50 rows x 4 columns would need 200 IDs, or 2800 bytes.
    struct Case {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"not a grid item", 1, {4, 0, 0, 0}},
        {"a slot not in use", 7 + 22, {0, 0}},
        {"rows x columns overflowing", 7 + 24, {0x30, 0x75}},
        {"columns overflowing", 7 + 40, {0x30, 0x75}},
        {"negative rows", 7 + 24, {0xFF, 0xFF}},
        {"more cells than the data holds", 7 + 24, {50, 0}},
        {"name without its terminator", 79, {}},
    };
    int count = s->count, scales = ScaleCount(), slots = s->gridSlots, inUse = InUse();
    // A refusal must also raise no error, as the result code alone reports it.
    auto unchanged = [&](const std::string& what) {
        EXPECT_EQ(s->count, count) << what;
        EXPECT_EQ(ScaleCount(), scales) << what;
        EXPECT_EQ(s->gridSlots, slots) << what;
        EXPECT_EQ(InUse(), inUse) << what;
        EXPECT_EQ(Errors(), 0) << what << ": " << std::hex << TopErr();
        Clear();
    };
    for (const Case& c : cases) {
        Bytes b = good;
        if (c.bytes.empty())
            b.resize(c.at + 2);
        else
            std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + long(c.at));
        // Starts at a value no refusal gives, so the 0 below has to be set by the call.
        size_t used = 99;
        EXPECT_EQ(PasteG(b, nullptr, QST_PASTE_SAME, &used), -2) << c.what;
        EXPECT_EQ(used, 0u) << c.what;
        unchanged(c.what);
    }
    // Every proper prefix is tried, from the empty one to the stream less its last byte. The read
    // pointer must stay at the start each time.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        const uint8_t* p = good.data();
        EXPECT_EQ(Grid_PasteFromClip(s, full, &p, good.data() + cut, nullptr, nullptr, 1, &owner),
                  -2)
            << "cut at " << cut;
        EXPECT_EQ(p, good.data());
        unchanged("cut at " + std::to_string(cut));
    }
    // The read on its own hands out nothing from a refused stream either.
    GRID_RCD r;
    int16_t* sc = nullptr;
    char* ids = nullptr;
    const uint8_t* p = good.data();
    // One byte short: only the terminator of the last cell ID is missing.
    EXPECT_EQ(Grid_FromClip(s, full, &p, good.data() + good.size() - 1, nullptr, &r, &sc, &ids, 1,
                            &owner),
              -2);
    EXPECT_EQ(sc, nullptr);
    EXPECT_EQ(ids, nullptr);
    unchanged("read");
    // The sound stream adds the scale and the grid.
    EXPECT_GT(PasteG(good, nullptr, QST_PASTE_SAME), 0);
    EXPECT_EQ(ScaleCount(), scales + 1);
    EXPECT_EQ(s->count, count + 12);
}

TEST_F(GridClipTest, AGridWhoseQuestionsDoNotFitAddsNothing) {
    int g = Grid34();
    Bytes b = CopyG(g);
    char* name = Scale_GetRecord(s->scales, colScale[1])->name;
    Util().ShoStrCpy(&name, "Renamed");
    Scale_GetRecord(s->scales, colScale[1])->name = name;
    // Leaves room for 11 questions where the grid needs 12.
    while (s->count < kQstMax - 11)
        AddQ(1);
    int scales = ScaleCount(), inUse = InUse();
    EXPECT_EQ(PasteG(b, nullptr, QST_PASTE_SAME), -1);
    EXPECT_EQ(s->count, kQstMax - 11);
    // The renamed scale is missing from the project, so a paste that added scales before checking
    // the room would show here.
    EXPECT_EQ(ScaleCount(), scales);
    EXPECT_EQ(InUse(), inUse);
}

TEST_F(GridClipTest, ReadHandsOutTheColumnScalesAndCellIds) {
    int g = Grid34();
    Bytes b = CopyG(g);
    GRID_RCD r;
    int16_t* sc = nullptr;
    char* ids = nullptr;
    int src = 0;
    const uint8_t* p = b.data();
    ASSERT_EQ(Grid_FromClip(s, full, &p, b.data() + b.size(), &src, &r, &sc, &ids, 1, &owner), 0);
    EXPECT_EQ(p, b.data() + b.size());
    EXPECT_EQ(src, g);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(sc[c], colScale[c]);
    // Index 5 is the third row of the second column, which confirms the column order of the IDs.
    EXPECT_STREQ(ids + 14 * 5, Qst_Get(s, G(g)->matrix[5])->uid);
    EXPECT_EQ(Val(r.matrix), nullptr);
    EXPECT_EQ(Val(r.extra), 0);
    EXPECT_STREQ(r.name, "Grid");
    // After a successful read the caller owns the record's contents, the scale array and the ID
    // block, and frees all three.
    Grid_Free(&r);
    Util().ShoFree(&sc);
    Util().ShoFree(&ids);
}

} // namespace
