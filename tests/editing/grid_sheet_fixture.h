// The grid sheet's tests share this: a project with questionnaire 1 active,
// grids made from new questions, and the sheet run through the seam.
#pragma once

#include "editing/grid_sheet.h"
#include "editing_fixture.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/scale.h"
#include "report/qgroup.h"
#include "tiles/tile_rcd.h"

#include <functional>

namespace {

using SheetAct = std::function<void(pui::PropertySheet&)>;

enum : int {
    kPageGeneral = 0,
    kPageQuick = 1,
    // General
    kNormal = 3051,
    kAdvanced = 3054,
    kIntro = 2852,
    kName = 3821,
    kStyle0 = 3708,
    kScopeGroup = 4262,
    kScopeSel = 4263,
    kNote = 4924,
    // Quick Set
    kList = 3449,
    kAdd = 3091,
    kScale1 = 2365,
    kLabel1 = 2846,
    kEntry1 = 3375,
    kBox1 = 3376,
    kScale2 = 2385,
    kLabel2 = 2847,
    kDelCol1 = 3901,
    kAddCol2 = 3317,
    kDelCol2 = 3902,
    kSwap = 3323,
};

struct GridSheetTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        List()->activeDoc = 1;
        Doc()->viewMode = 2;
    }
    void TearDown() override {
        FreeOwned();
        EditingTest::TearDown();
    }
    // Frees the tiles made for a case (those a document took are not owned).
    void FreeOwned() {
        for (TILE_REF& r : owned)
            if (r.owned) Tile_FreeSubRcds(&r);
        owned.clear();
    }
    static pui::Dialog& Page(pui::PropertySheet& s, int i) { return *s.GetPage(i); }
    static pui::GridCtl& ListOf(pui::PropertySheet& s) { return Page(s, kPageQuick).Grid(kList); }

    // A grid of rows x cols new questions (texts "R1", "R2", ...) on the
    // scale, its tile appended to the body of document doc; the grid number.
    int MakeGrid(int rows, int cols, int scale, int doc = 1) {
        std::vector<int16_t> q;
        for (int i = 1; i <= rows * cols; ++i)
            q.push_back(int16_t(AddQ(("R" + std::to_string(i)).c_str(), scale)));
        return TileOf(q, rows, cols, doc);
    }
    // A tile for the grid of the questions (a new grid when *grid is 0).
    int TileOf(const std::vector<int16_t>& q, int rows, int cols, int doc, int grid = 0) {
        owned.emplace_back();
        TILE_REF* t = &owned.back();
        Tile_NewRef(t, TILE_KIND_GRID, 1, nullptr, Store());
        DOCUMENT* d = Proj_GetDoc(List(), doc);
        Grid_BuildFromQsts(t, &grid, rows, cols, q.data(), 1, "Grid", d);
        EXPECT_GT(Tile_Insert(d->body, t, d->body->count + 1, 0, d->pageGraphics, doc, 1, 0), 0);
        return grid;
    }
    TILE_REF Ref(int t) {
        TILE_REF r{};
        Tile_GetRef(Doc()->body, &r, t, Store());
        return r;
    }
    void Select(int t) {
        Tile_ClearSel(Doc()->body, 1);
        Tile_Select(Doc()->body, t, 0, 1);
    }
    // Runs the sheet with the action, from the General page unless asOpened
    // (the sheet reopens on the page of the last OK for the same grid).
    void Run(int mode, SheetAct act, bool asOpened = false) {
        script.Sheet([act, asOpened](pui::PropertySheet& s) {
            if (!asOpened) ASSERT_TRUE(s.SetActivePage(kPageGeneral));
            act(s);
        });
        Grid_RunSheet(Frame(), mode == 1 ? "Insert Grid" : "Edit Question Grid", mode, 0,
                      mode == 1);
    }
    GRID_RCD* Grid(int g) { return Qst_GridSlot(Store(), g); }
    std::string RowLabel(int g, int r) {
        const char* t = Lang_GetLabel(Grid(g)->rowLabels, 0, r - 1, 1);
        return t ? t : "";
    }
    std::string QText(int q) {
        const char* t = Qst_GetText(Qst_Get(Store(), q), 0, 1);
        return t ? t : "";
    }
    std::string UndoText() {
        char text[64] = "";
        Undo_UndoMenuText(Undo_GetStack(), text);
        return text;
    }
    std::string LastText() { return script.Shown().empty() ? "" : script.Last().text; }
    // Types the labels into the row list from row 1.
    static void TypeRows(pui::PropertySheet& s, std::initializer_list<const char*> labels) {
        pui::GridCtl& g = ListOf(s);
        int r = 1;
        for (const char* l : labels) {
            while (g.GetRowCount() < r)
                ASSERT_TRUE(Page(s, kPageQuick).Press(kAdd));
            ASSERT_TRUE(g.TypeCell(r++, 1, l));
        }
    }
    int Rating() { return ScaleOf(SC_RATING); }
    int Boxes() { return ScaleOf(SC_CHECKBOX); }

    Script script;
    std::deque<TILE_REF> owned;
};

} // namespace
