// A live project over the real document list, question store and scale list:
// documents with question and grid tiles, questions named by their text so
// that an order can be read back, and the recording formatter.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "project/curqst.h"
#include "project/docformat.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "report_render/fig_tableops.h"
#include "tiles/tile_copy.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_rpt.h"
#include "util/morvell_util.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/util_start.h"

// Packed record fields are read through a copy, never bound to a reference.
template <class T> T Val(T v) {
    return v;
}

class DocOpsTest : public ::testing::Test {
protected:
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }

    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        UseProgramManagers();
        // Text styles need fonts; nothing here uses them.
        Proj_RegisterManager(PS_TXSTY, BlankManager());
        Proj_Init(Proj_Get(), &Util());
        QuietFrame_Fill(&hooks);
        Proj_SetHooks(&hooks);
        QuietFrame_InstallTiles();
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        Undo_Init(Undo_GetStack(), 1);
        s = Qst_ProjectStore();
        l = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(l, nullptr);
        DocFmtRecorder_Install();
        // Report tiles hold the figure drawing code's table and line records.
        Tile_SetFigTableOps(FigDraw_TableOps());
        Proj_ClearChanged();
    }
    // Takes every pending layout mark, as a formatting pass does.
    void FormatAll() {
        Fmt_FormatDocs(l, nullptr, 0, 0);
        DocFmt_ClearLog();
    }
    void TearDown() override {
        EXPECT_EQ(Errors(), 0) << "error left on the stack: " << std::hex << TopErr();
        Util().ErrStat_Clear(3);
        Tile_SetFigTableOps(nullptr);
        DocFmt_SetHooks(nullptr);
        DocFmt_ClearLog();
        Proj_Close(Proj_Get(), 1);
        Proj_SetHooks(nullptr);
        UseProgramManagers();
    }

    int Errors() { return Util().ErrStat_HowMany(); }
    uint16_t TopErr() { return Util().ErrStat_HowMany() ? Util().ErrStat_GetErr(0) : 0; }
    uint16_t TopSrc() { return Util().ErrStat_HowMany() ? Util().ErrStat_GetSrc(0) : 0; }
    void Clear() { Util().ErrStat_Clear(3); }

    // A new document of a kind appended (or inserted at pos) quietly.
    int AddDoc(int kind, const char* name, int pos = 0, int quiet = 1) {
        DOCUMENT d;
        EXPECT_EQ(Doc_InitDefaults(&d, kind, name), 0);
        return Proj_InsertDoc(l, &d, pos, quiet);
    }
    DOCUMENT* Doc(int n) { return Proj_GetDoc(l, n); }
    std::vector<std::string> DocNames() {
        std::vector<std::string> v;
        for (int n = 1; n <= l->count; n++)
            v.push_back(Val(Doc(n)->name));
        return v;
    }
    std::vector<int> Owners() {
        std::vector<int> v;
        for (int n = 1; n <= l->count; n++)
            v.push_back(Doc(n)->owner);
        return v;
    }

    // Appends a question named by its text; gives its number.
    int AddQ(const char* text) {
        QST_RCD r;
        Qst_Init(&r);
        Qst_SetText(&r, text, 0);
        int n = Qst_Insert(s, &r, 0, 1);
        return n;
    }
    // Questions named "A", "B", ... up to count.
    void AddQs(int count) {
        for (int i = 0; i < count; i++) {
            char t[2] = {char('A' + i), 0};
            AddQ(t);
        }
    }
    // The store's questions by text, in store order.
    std::string Order() {
        std::string o;
        for (int n = 1; n <= Qst_Count(s); n++) {
            const char* t = Qst_GetText(Qst_Get(s, n), 0, 1);
            o += t ? t : "?";
        }
        return o;
    }
    // A grid over the given cells (column-major), rows x cols.
    int AddGrid(int rows, int cols, std::vector<int16_t> cells) {
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = int16_t(rows);
        g.cols = int16_t(cols);
        void* m = nullptr;
        Util().ShoAlloc(&m, int32_t(cells.size() * 2));
        std::memcpy(m, cells.data(), cells.size() * 2);
        g.matrix = static_cast<int16_t*>(m);
        int n = Grid_Add(s, &g);
        if (n) Grid_LinkQsts(s, n);
        return n;
    }
    void* AddTile(int doc, int kind) {
        TILE_LIST* body = Doc(doc)->body;
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        void* p = r.owned;
        Tile_Insert(body, &r, body->count + 1, 0, nullptr, doc, 1, 0);
        return p;
    }
    void AddQstTile(int doc, int q) {
        static_cast<TILE_QST*>(AddTile(doc, TILE_KIND_QST))->qstNum = int16_t(q);
    }
    void AddGridTile(int doc, int g) {
        static_cast<TILE_GRID*>(AddTile(doc, TILE_KIND_GRID))->gridNum = int16_t(g);
    }
    // The question numbers the body tiles of a document show (grids as -g).
    std::vector<int> TileQsts(int doc) {
        std::vector<int> v;
        TILE_LIST* body = Doc(doc)->body;
        for (int t = 1; t <= body->count; t++) {
            TILE_REF r;
            Tile_GetRef(body, &r, t, s);
            if (Tile_GetKind(&r) == TILE_KIND_GRID)
                v.push_back(-r.grid->gridNum);
            else
                v.push_back(Tile_GetQstNum(&r));
        }
        return v;
    }

    PROJ_HOOKS hooks{};
    QST_STORE* s = nullptr;
    DOC_LIST* l = nullptr;
};
