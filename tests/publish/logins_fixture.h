// The program started over folders of the test's own with doc 1 a paged web
// survey (editing_fixture.h), and the scales, grids and tiles the login and
// test dialogs of web surveys read.
#pragma once

#include "../editing/editing_fixture.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "util/packedstr.h"

#include <cstring>
#include <vector>

class LoginsTest : public EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        Prepare();
    }
    // Doc 1 an empty paged survey over an empty question store.
    void Prepare() {
        List()->activeDoc = 1;
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        Paged({{}});
    }
    Script script;

    WEB_SETTINGS* Web() { return Doc()->qstnr->web; }
    SCALE_RCD* Sc(int n) { return Scale_GetRecord(Store()->scales, n); }
    int AddScale(int kind, const char* name) {
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, kind, kind == SC_CHECKBOX);
        r.name = projutil::DupStr(App_GetUtil(), name);
        EXPECT_EQ(Scale_AppendRecord(Store()->scales, &r), 1);
        return Store()->scales->count;
    }
    // A checkbox scale of three boxes that takes several answers.
    int MultiScale(const char* name) {
        const int n = AddScale(SC_CHECKBOX, name);
        SCALE_RCD* r = Sc(n);
        r->boxCount = 3;
        r->boxes->flags |= kBoxMulti;
        Lang_CreateLabelSet(&r->boxes->labels, 1);
        for (int i = 0; i < 3; ++i)
            Lang_SetLabel(r->boxes->labels, 0, ("Box " + std::to_string(i + 1)).c_str(), i);
        Scale_SetAnsSize(r);
        return n;
    }
    template <class T> static T* Block(const std::vector<T>& v) {
        void* p = nullptr;
        App_GetUtil()->ShoAlloc(&p, int32_t(v.size() * sizeof(T)));
        if (p && !v.empty()) std::memcpy(p, v.data(), v.size() * sizeof(T));
        return static_cast<T*>(p);
    }
    // A grid of rows x cols over the cells (column-major), shown by a tile
    // appended to page 1.
    int AddGrid(int rows, int cols, std::vector<int16_t> cells) {
        GRID_RCD g;
        Grid_Init(&g, "Grid", nullptr);
        g.rows = int16_t(rows);
        g.cols = int16_t(cols);
        g.matrix = Block(cells);
        const int n = Grid_Add(Store(), &g);
        EXPECT_GT(n, 0);
        Grid_LinkQsts(Store(), n);
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_GRID, 1, nullptr, Store());
        Grid_TileSetGrid(&r, n);
        DOCUMENT* d = Doc();
        EXPECT_GT(Tile_Insert(d->body, &r, d->body->count + 1, 1, nullptr, 1, 1, 1), 0);
        return n;
    }
    void SetNotice(int n, const char* text) { ReplaceStrIdxPS(&Web()->notices, text, n); }
    std::string Notice(const WEB_SETTINGS* w, int n) {
        const char* t = PACKEDSTR::GetStr(w->notices, n);
        return t ? t : "";
    }
};
