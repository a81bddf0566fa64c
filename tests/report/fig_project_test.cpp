// Figures in the whole project file: a project holding every figure type
// saves, opens and saves to the same section bytes; damaged figure sections
// are refused with the section's code. The files are kept as seeds of the
// project file's fuzz target.
#include "../fuzz/seed_out.h"
#include "../project_file/projfile_fixture.h"
#include "platform/base/codec.h"
#include "report/banner.h"
#include "report/fig_file.h"
#include "report/figure.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Offsets of the position table entries of the figure and document
// sections within the file (the header record starts at 3).
constexpr size_t kPosFigures = 3 + 304 + 4 * PROJ_POS_FIGURES;
constexpr size_t kPosDocuments = 3 + 304 + 4 * PROJ_POS_DOCUMENTS;

class FigProjectTest : public ProjFileTest {
protected:
    char* S(const char* t) {
        char* h = nullptr;
        mu.ShoStrCpy(&h, t);
        return h;
    }
    void AddFigures() {
        FIG_LIST* list = Fig_ProjectList();
        ASSERT_NE(list, nullptr);
        for (int16_t t = 1; t <= 10; ++t) {
            FIGURE f;
            Fig_Init(&f);
            f.type = t;
            f.item.item = ITEM_REF(t);
            f.title = S("A title");
            f.caption = S("Caption");
            if (t == 2 || t == 9) {
                FIG_STUB_LIST* stubs = nullptr;
                Fig_SizeItemList(&stubs, 3);
                f.stubs = stubs;
                f.stubs->count = 3;
                for (int k = 0; k < 3; ++k) {
                    Fig_InitItem(&f.stubs->items[k]);
                    f.stubs->items[k].item = ITEM_REF(k + 1);
                }
                f.stubs->items[1].label = S("Second rows");
                f.stubs->items[1].flags |= FIGITEM_OWN_LABEL;
            }
            if (t == 8 || t == 5) {
                FIG_CMPGRP* g = nullptr;
                Fig_NewCmpGroups(&g);
                f.groups = g;
            }
            if (t == 4 || t == 7) {
                BANNER* b = nullptr;
                ASSERT_EQ(Banner_Resize(&b, 1), 0);
                b->flags = 1;
                b->sortOn = 1;
                b->items[0].flags = BANNER_KIND_FILTER;
                f.ownBanner = b;
            }
            ASSERT_EQ(Fig_Insert(list, &f, 0, 1), t);
            Fig_DetachContents(&f);
        }
    }
    static Bytes Section(const Bytes& file) {
        const size_t from = size_t(pbase::LoadI32(&file[kPosFigures]));
        const size_t to = size_t(pbase::LoadI32(&file[kPosDocuments]));
        return Bytes(file.begin() + long(from), file.begin() + long(to));
    }
    // The file with the section's bytes from offset at (within the
    // section) changed to the given ones, its checksum record kept right.
    static Bytes Patched(Bytes file, size_t at, const Bytes& with) {
        const size_t from = size_t(pbase::LoadI32(&file[kPosFigures]));
        const size_t to = size_t(pbase::LoadI32(&file[kPosDocuments]));
        uint32_t cs = pbase::LoadU32(&file[to - 4]);
        for (size_t k = 0; k < with.size(); ++k) {
            cs += with[k];
            cs -= file[from + at + k];
            file[from + at + k] = with[k];
        }
        pbase::StoreU32(&file[to - 4], cs);
        return file;
    }
    // The body read of a file as the fuzz target does it: its result.
    int ReadBody(const std::string& path) {
        PROJ_FILE_HDR hdr{};
        if (Proj_ReadFileHeader(path.c_str(), nullptr, &hdr, nullptr, nullptr) != 0) return -1;
        RCD_FILE ctx{};
        if (Proj_OpenFileForRead(path.c_str(), nullptr, &hdr, 0, &ctx) != 0) return -2;
        return Proj_ReadFile(Proj_Get(), &ctx, nullptr, PROJ_READ_OPEN, nullptr, nullptr, nullptr);
    }
};

TEST_F(FigProjectTest, EveryFigureTypeIsSavedOpenedAndSavedToTheSameBytes) {
    pui::testing::Script s;
    AddFigures();
    const std::string a = Path("a.zq5"), b = Path("b.zq5");
    ASSERT_EQ(Save(a), 1);
    ASSERT_EQ(Open(a), 1);
    const FIG_LIST* list = Fig_ProjectList();
    ASSERT_EQ(Fig_Count(list), 10);
    EXPECT_STREQ(Fig_Get(list, 2)->stubs->items[1].label, "Second rows");
    EXPECT_TRUE(Fig_Get(list, 8)->groups != nullptr);
    EXPECT_TRUE(Fig_Get(list, 7)->ownBanner != nullptr);
    ASSERT_EQ(Save(b), 1);
    const Bytes x = Read(a), y = Read(b);
    EXPECT_EQ(Section(x), Section(y));
    EXPECT_TRUE(s.Shown().empty());
    FuzzSeed_Keep("projfile_fuzz", "figures.zq5", x);
}

TEST_F(FigProjectTest, DamagedFigureSectionsAreRefusedWithTheirCode) {
    pui::testing::Script s;
    AddFigures();
    const std::string a = Path("a.zq5");
    ASSERT_EQ(Save(a), 1);
    const Bytes good = Read(a);
    // The section: count (2 + 2), figure 1 (2 + 68), title (4 + 8),
    // caption (4 + 8), no groups, stubs or banner (3 x 4): figure 2 starts
    // at 110.
    ASSERT_EQ(Section(good)[4], 68);
    const size_t fig2 = 4 + 70 + 12 + 12 + 4 + 4 + 4;
    ASSERT_EQ(pbase::LoadI16(&Section(good)[fig2 + 2 + 8]), 2) << "figure 2's type";
    // Figure 2's stub list block follows its record, texts and groups.
    const size_t stubs2 = fig2 + 70 + 12 + 12 + 4;
    ASSERT_EQ(pbase::LoadI32(&Section(good)[stubs2]), 8 + 32 * 3);
    struct {
        const char* name;
        size_t at;
        Bytes with;
    } cases[] = {
        {"figures_count.zq5", 2, {0x11, 0x27}},             // 10001 figures
        {"figures_stub_count.zq5", stubs2 + 4 + 4, {4, 0}}, // 4 rows in room for 3
        {"figures_stub_negative.zq5", stubs2 + 4 + 4, {0xFF, 0xFF}},
        {"figures_label.zq5", stubs2 + 4 + 104 + 4 + 4 + 11, {'x'}}, // row 2 loses its zero
    };
    for (const auto& c : cases) {
        const std::string path = Path(c.name);
        const Bytes bad = Patched(good, c.at, c.with);
        Write(path, bad);
        EXPECT_EQ(ReadBody(path), 120) << c.name;
        ClearErrors();
        FuzzSeed_Keep("projfile_fuzz", c.name, bad);
    }
}

// Figures of old files that reported a questionnaire get its questions, a
// grid's questions in their order among them.
TEST_F(FigProjectTest, QuestionnaireFiguresGetTheQuestionsOfTheirDocument) {
    QST_STORE* store = Qst_ProjectStore();
    std::vector<int> q;
    for (int k = 0; k < 4; ++k) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = 1;
        q.push_back(Qst_Add(store, &r, 0));
    }
    GRID_RCD g;
    Grid_Init(&g, "Grid", nullptr);
    g.rows = 2;
    g.cols = 1;
    void* m = nullptr;
    mu.ShoAlloc(&m, 4);
    static_cast<int16_t*>(m)[0] = int16_t(q[1]);
    static_cast<int16_t*>(m)[1] = int16_t(q[2]);
    g.matrix = static_cast<int16_t*>(m);
    const int grid = Grid_Add(store, &g);
    DOCUMENT* d = Proj_GetDoc(Docs(), 1);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->body, nullptr);
    const int before = d->body->count;
    for (int k : {0, -1, 3}) {
        TILE_REF r;
        Tile_NewRef(&r, k < 0 ? TILE_KIND_GRID : TILE_KIND_QST, 1, nullptr, nullptr);
        if (k < 0)
            static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(grid);
        else
            static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q[size_t(k)]);
        Tile_Insert(d->body, &r, d->body->count + 1, 0, d->pageGraphics, 1, 1, 0);
    }
    ASSERT_EQ(before, 0) << "File New's questionnaire starts empty";
    FIG_LIST* list = nullptr;
    ASSERT_EQ(Fig_NewList(&list), 0);
    for (int k = 0; k < 3; ++k) {
        FIGURE f;
        Fig_Init(&f);
        f.type = 1;
        f.item.stat.stats = 0x800;
        f.item.stat.boxes = 0x12;
        f.item.bins.sort = 3;
        Fig_Insert(list, &f, 0, 1);
    }
    uint8_t marks[10000] = {};
    marks[0] = 1;
    marks[2] = 9; // no such document
    ASSERT_EQ(Fig_UpgradeQstnrFigures(list, marks), 0);
    const FIG_STUB_LIST* l = Fig_Get(list, 1)->stubs;
    ASSERT_NE(l, nullptr);
    std::vector<int> rows;
    for (int k = 0; k < l->count; ++k) {
        rows.push_back(l->items[k].item);
        EXPECT_EQ(l->items[k].stat.stats, 0x800u);
        EXPECT_EQ(l->items[k].stat.boxes, 0x12);
        EXPECT_EQ(l->items[k].bins.sort, 3);
    }
    EXPECT_EQ(rows, q);
    EXPECT_TRUE(Fig_Get(list, 2)->stubs == nullptr);
    EXPECT_TRUE(Fig_Get(list, 3)->stubs == nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    Fig_FreeList(&list);
}

} // namespace
