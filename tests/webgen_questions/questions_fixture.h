// The webgen fixture's paged survey (mode 22) as the document being
// published, with the publish's digits 4, 3 and 4, the line buffer, the
// style-class registry begun, and helpers that make scales, questions,
// question tiles with laid-out answer areas and grid tiles with laid-out
// cells; the writers' output is read back from a file.
#pragma once

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../webgen/webgen_fixture.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "webgen/web_paths.h"
#include "webgen/web_qnames.h"

class QuestionsTest : public WebgenTest {
protected:
    void SetUp() override {
        WebgenTest::SetUp();
        SetStyle(1, "Question", 5, 240);
        SetStyle(2, "Answer", 5, 200);
        WebSet_SetDigits(web, 4, 3, 4);
        WebSet_SetDoc(web, &paged);
        ASSERT_EQ(Web_AllocLineBuf(&Util()), 0);
        ASSERT_EQ(WebCss_Begin(WebCss_Reg(), &paged), 0);
    }
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        Web_FreeLineBuf();
        WebSet_SetDoc(web, nullptr);
        WebgenTest::TearDown();
    }

    // The text the writer wrote into a fresh output, and its result.
    std::string Html(const std::function<int(WEB_OUT*)>& write, int* result = nullptr) {
        const std::string path = dir + "out.htm";
        WEB_OUT* out = nullptr;
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        const int rc = write(out);
        if (result) *result = rc;
        EXPECT_EQ(WebOut_Close(&out), 0);
        return ReadFile(path);
    }

    // Compares with golden file tests/data/webgen/<name>; a differing text
    // is left in /tmp/zq_webgen_golden/<name> for inspection.
    void ExpectGolden(const std::string& name, const std::string& text) {
        const std::string want = Golden(name.c_str());
        EXPECT_EQ(text, want) << name;
        if (text != want) {
            std::filesystem::create_directories("/tmp/zq_webgen_golden");
            std::ofstream("/tmp/zq_webgen_golden/" + name, std::ios::binary) << text;
        }
    }

    // ---- scales and questions ----
    SCALE_RCD* Sc(int n) { return Scale_GetRecord(store->scales, n); }
    int AddScale(int kind) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        EXPECT_EQ(Scale_AppendRecord(store->scales, &r), 1);
        return store->scales->count;
    }
    LANG_LABEL_SET* Labels(const std::vector<std::string>& texts) {
        LANG_LABEL_SET* l = nullptr;
        Lang_CreateLabelSet(&l, 1);
        for (size_t i = 0; i < texts.size(); ++i)
            Lang_SetLabel(l, 0, texts[i].c_str(), int(i));
        return l;
    }
    // A checkbox scale with labels "Box 1" ... (or the given ones); order is
    // the value order (0 unordered, 1 ascending, 2 descending, 3 own).
    int CheckScale(int boxes, bool other = false, bool na = false, bool multi = false,
                   int order = 0, std::vector<std::string> labels = {}) {
        const int n = AddScale(SC_CHECKBOX);
        SCALE_RCD* r = Sc(n);
        r->boxCount = int16_t(boxes);
        r->boxes->flags |= (multi ? kBoxMulti : 0) | (other ? kBoxOther : 0) | uint32_t(order << 1);
        if (na) r->flags |= kScHasNa;
        for (int i = int(labels.size()) + 1; i <= boxes; ++i)
            labels.push_back("Box " + std::to_string(i));
        r->boxes->labels = Labels(labels);
        Scale_SetAnsSize(r);
        return n;
    }
    // Marks box b of a checkbox scale as a heading label.
    void Heading(int scale, int b) {
        SCALE_RCD* r = Sc(scale);
        if (!r->boxes->noAnswer) {
            void* bits = nullptr;
            Util().ShoAlloc(&bits, 32);
            std::memset(bits, 0, 32);
            r->boxes->noAnswer = static_cast<uint8_t*>(bits);
        }
        r->boxes->noAnswer[(b - 1) / 8] |= uint8_t(1u << ((b - 1) % 8));
    }
    int RatingScale(int lo, int hi, std::vector<std::string> ends = {"Low", "", "High"}) {
        const int n = AddScale(SC_RATING);
        SCALE_RCD* r = Sc(n);
        r->rateMin = int16_t(lo);
        r->rateMax = int16_t(hi);
        r->endLabels = Labels(ends);
        Scale_SetAnsSize(r);
        return n;
    }
    int AddQ(int scale, const char* text = nullptr) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(scale);
        if (text) Qst_SetText(&r, text, 0);
        return Qst_Insert(store, &r, 0, 1);
    }
    // A grid of rows x cols over the given questions (column-major).
    int AddGrid(int rows, int cols, std::vector<int16_t> cells) {
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = int16_t(rows);
        g.cols = int16_t(cols);
        g.matrix = Block(cells);
        const int n = Grid_Add(store, &g);
        if (n) Grid_LinkQsts(store, n);
        return n;
    }

    template <class T> T* Block(const std::vector<T>& v) {
        void* p = nullptr;
        Util().ShoAlloc(&p, int32_t(v.size() * sizeof(T)));
        if (p && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
        return static_cast<T*>(p);
    }
    // ---- question tiles ----
    // A question tile asking q in an entry layout: text rectangle 0-6000,
    // answer area 0-3000 wide below it (right of it when beside), with box
    // positions built for a box layout.
    TILE_REF* QstTile(int q, int layout, bool beside = false) {
        refs.emplace_back();
        TILE_REF* t = &refs.back();
        const bool boxes =
            layout == ENTRY_CHECKBOXES || layout == ENTRY_LIST || layout == ENTRY_PULLDOWN;
        Tile_NewRef(t, boxes ? TILE_KIND_QST_BOXES : TILE_KIND_QST, 1, nullptr, store);
        if (boxes)
            t->qstBoxes->qstNum = int16_t(q);
        else
            t->qst->qstNum = int16_t(q);
        Qst_AnsAreaSetLayout(t, layout);
        TILE_QHEAD* h = t->qhead;
        h->contents = beside ? TILE_RECT{0, 0, 3000, 600} : TILE_RECT{0, 0, 6000, 600};
        const RECT ans = beside ? RECT{3600, 0, 6000, 600} : RECT{0, 700, 3000, 1300};
        Qst_AnsAreaSetRect(t, &ans);
        Qst_AnsAreaSetRightOfText(t, beside);
        t->ans->ansWidth = 3000;
        t->ans->calcIndent = 0;
        if (boxes) Qst_BuildBoxPositions(t, Qst_GetScale(store, q), t->box, &paged);
        return t;
    }
    // Box layout settings of a tile's current area.
    static void BoxColumns(TILE_REF* t, int columns, std::vector<int> ends) {
        t->box->flags = (t->box->flags & ~BOX_F_COLUMNS_USED) | (uint32_t(columns) << 6);
        void* bits = nullptr;
        Util().ShoAlloc(&bits, 32);
        std::memset(bits, 0, 32);
        for (int p : ends)
            static_cast<uint8_t*>(bits)[p / 8] |= uint8_t(1u << (p % 8));
        t->box->listBuf = bits;
    }
    static void LabelStyle(TILE_REF* t, int style) {
        t->box->flags = (t->box->flags & ~BOX_F_LABEL_STYLE) | (uint32_t(style) << 12);
    }
    // The Other text area of a tile (box code -1) width twips wide.
    static void OtherArea(TILE_REF* t, int width) {
        Qst_AnsAreaPrepareRects(t, Qst_GetScale(t->store, Tile_GetQstNum(t)), nullptr);
        Qst_SetAnsBoxRect(t, ANS_BOX_EXTRA, 0, 0, width, 300);
    }

    // Puts the tile at the end of the paged document's body, which takes its
    // records over, and gives back the body's reference to it; *n is its
    // number there (the writers write its answer-error row when given it).
    TILE_REF* InBody(TILE_REF* t, int* n) {
        *n = Tile_Insert(paged.body, t, paged.body->count + 1, 1, nullptr, 1, 1, 1);
        EXPECT_GT(*n, 0);
        body.emplace_back();
        return Tile_GetRef(paged.body, &body.back(), *n, store);
    }

    // ---- grid tiles ----
    // A grid tile over grid g with its row and column lists, laid out: every
    // column colWidth twips wide with answer parts of ansWidth, every row
    // rowHeight twips high, border spaces of borderW and borderH; item
    // columns in the entry layout with box positions built.
    TILE_REF* GridTile(int g, std::vector<int16_t> rows, std::vector<int16_t> cols, int layout,
                       int colWidth = 1500, int ansWidth = 1200, int borderW = 150) {
        refs.emplace_back();
        TILE_REF* t = &refs.back();
        Tile_NewRef(t, TILE_KIND_GRID, 1, nullptr, store);
        Grid_TileSetGrid(t, g);
        TILE_GRID* gr = t->grid;
        gr->rowList = Block(rows);
        gr->rowCount = int16_t(rows.size());
        gr->colList = Block(cols);
        gr->colCount = int16_t(cols.size());
        std::vector<ANS_AREA> areas(cols.size());
        std::vector<BOX_LAYOUT> boxes(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            Tile_InitAnsArea(&areas[i]);
            Tile_InitBoxLayout(&boxes[i]);
            if (cols[i] > 0) areas[i].flags = uint16_t(0x80 | layout);
        }
        gr->colAnsAreas = Block(areas);
        gr->colBoxes = Block(boxes);
        gr->p188[6] = Block(std::vector<int16_t>(cols.size(), int16_t(colWidth)));
        std::vector<int16_t> answers(cols.size(), int16_t(ansWidth));
        gr->p320[6] = Block(answers);
        gr->p136[7] = Block(std::vector<int16_t>(rows.size(), 600));
        gr->p320[5] = Block(std::vector<int16_t>(rows.size(), 300));
        gr->head.flags &= uint16_t(~7u);
        Grid_TileSetUsedBorderWidth(t, borderW);
        Grid_TileSetUsedBorderHeight(t, 60);
        // Box positions of the item columns, on the scale of their first row.
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c] > 0 && Grid_TileGoToCell(t, 0, int(c)))
                Qst_BuildBoxPositions(t, Sc(Grid_TileColScaleNum(t)), t->box, &paged);
        return t;
    }
    // Row label left margins and first-line indents (twips), one per row.
    void RowIndents(TILE_REF* t, std::vector<int16_t> left, std::vector<int16_t> first) {
        t->grid->p136[1] = Block(left);
        t->grid->p136[2] = Block(first);
    }
    // Label style and ordering of grid column c.
    static void ColumnBoxes(TILE_REF* t, int c, int labelStyle, int ordering = 0) {
        BOX_LAYOUT& b = t->grid->colBoxes[c];
        b.flags = (b.flags & ~(BOX_F_LABEL_STYLE | BOX_F_ORDERING)) | (uint32_t(labelStyle) << 12) |
                  (uint32_t(ordering) << 21);
    }

    std::deque<TILE_REF> refs;
    std::deque<TILE_REF> body; // the body's tiles, freed with the document
};
