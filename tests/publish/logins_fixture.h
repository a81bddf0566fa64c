// The program started over folders of the test's own with doc 1 a paged web
// survey (editing_fixture.h), and the scales, grids and tiles the login and
// test dialogs of web surveys read.
#pragma once

#include "../editing/editing_fixture.h"
#include "project/docsettings.h"
#include "project/pipes.h"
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
        // New settings come with a report and its login: tests make their own.
        for (int i = 0; i < WEB_RPT_LOGINS; i++)
            DOCSET_VIA(Web()->rptLogins[i], Login_Free(&via_));
        for (int i = 0; i < WEB_REPORTS; i++)
            DOCSET_VIA(Web()->reports[i], Doc_FreeWebRpt(&via_));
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
    // Slot i (0-based) of the reports and of the report logins, by value:
    // the record is packed.
    WEB_RPT* Rpt(int i) { return Web()->reports[i]; }
    LOGIN_REC* RptLogin(int i) { return Web()->rptLogins[i]; }
    // A report login named name whose login page is page, in its slot.
    LOGIN_REC* AddRptLogin(const char* name, const char* page) {
        LOGIN_REC* l = nullptr;
        EXPECT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
        l->description = projutil::DupStr(App_GetUtil(), name);
        l->name = projutil::DupStr(App_GetUtil(), page);
        l->flags |= 2u << 11;
        // The record is packed: its slots are reached by index.
        for (int i = 0; i < WEB_RPT_LOGINS; i++)
            if (!Web()->rptLogins[i]) return Web()->rptLogins[i] = l;
        ADD_FAILURE() << "no free report login slot";
        return l;
    }
    // An online report reached through login k.
    WEB_RPT* AddReport(const char* name, int k) {
        WEB_RPT* r = nullptr;
        EXPECT_EQ(WebRpt_New(&r), 0);
        r->name = projutil::DupStr(App_GetUtil(), name);
        r->kind = int16_t(k);
        for (int i = 0; i < WEB_REPORTS; i++)
            if (!Web()->reports[i]) return Web()->reports[i] = r;
        ADD_FAILURE() << "no free report slot";
        return r;
    }
    void SetNotice(int n, const char* text) {
        DOCSET_VIA(Web()->notices, ReplaceStrIdxPS(&via_, text, n));
    }
    std::string Notice(const WEB_SETTINGS* w, int n) {
        const char* t = PACKEDSTR::GetStr(w->notices, n);
        return t ? t : "";
    }
};
