// A project after File New (a paper questionnaire, document 1, and the
// automatic reports) with the question and grid tile operations installed,
// and helpers that make scales, questions, grids, documents of each medium
// and tiles in a questionnaire's body.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/websettings.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_gridedit.h"
#include "questionnaire/qst_merge.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilehooks.h"
#include "questionnaire/scale_list.h"
#include "tests/project_file/project_builder.h"
#include "tests/questionnaire_tiles/qtiles_fixture.h"
#include "tests/support/managers.h"
#include "tests/util/util_start.h"
#include "tiles/tile_access.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "util/progress.h"

class GridsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pui::EnsureApp();
        ASSERT_TRUE(Proj_StartForFiles(mu, progress));
        mu.PaintStart();
        // A recording manager in a slot these tests leave alone sees every
        // item-change notice.
        static const PROJ_MGR_OPS kRecorder =
            Fixture_ListeningMgr(Proj_NoRenumber, [](void*, uint32_t k, int n) {
                Seen().push_back({k, n});
                return 0;
            });
        Proj_RegisterManager(PS_EXP_MAPS, &kRecorder);
        ASSERT_EQ(Proj_Reset(Proj_Get(), PROJ_NEW_DOCS), 0);
        s = Qst_ProjectStore();
        ASSERT_NE(s, nullptr);
        Seen().clear();
    }
    void TearDown() override {
        for (TILE_REF& r : owned)
            if (r.owned) Tile_FreeSubRcds(&r);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left: " << std::hex << TopErr();
        mu.ErrStat_Clear(3);
        Proj_Close(Proj_Get(), 1);
        UseProgramManagers();
        Proj_SetHooks(nullptr);
        mu.PaintEnd();
        mu.ExitInstance();
    }
    // Notices seen by a recording manager (installed by the tests that ask).
    struct SEEN {
        uint32_t kind;
        int n;
    };
    static int SeenOf(uint32_t kind) {
        int n = 0;
        for (const SEEN& x : Seen())
            n += x.kind == kind;
        return n;
    }
    static std::vector<SEEN>& Seen() {
        static std::vector<SEEN> v;
        return v;
    }

    int Errors() { return mu.ErrStat_HowMany(); }
    uint16_t TopErr() { return mu.ErrStat_HowMany() ? mu.ErrStat_GetErr(0) : 0; }
    void Clear() { mu.ErrStat_Clear(3); }

    DOC_LIST* Docs() { return static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]); }
    DOCUMENT* Doc(int n) { return Proj_GetDoc(Docs(), n); }
    // A further questionnaire: paper, web (in a survey mode) or screen.
    int AddQstnr(const char* name) {
        const int n = DocList_AddNewDoc(Docs(), DOC_QSTNR, name, 0);
        EXPECT_GT(n, 0);
        return n;
    }
    int WebQstnr(int mode = 1) {
        const int n = AddQstnr("Web");
        EXPECT_EQ(Doc_NewWebSettings(Doc(n)), 0);
        Web_SetSurveyMode(Doc(n)->qstnr->web, mode);
        return n;
    }
    int ScreenQstnr() {
        const int n = AddQstnr("Kiosk");
        EXPECT_EQ(Doc_NewKioskSettings(Doc(n), 1), 0);
        return n;
    }

    SCALE_RCD* Sc(int n) { return Scale_GetRecord(s->scales, n); }
    int AddScale(int kind) { return Fixture_AddScale(s, kind); }
    int CheckScale(int boxes, bool other = false, bool multi = false) {
        return Fixture_CheckScale(s, boxes, other, false, multi);
    }
    int RatingScale(int lo = 1, int hi = 5) { return Fixture_RatingScale(s, lo, hi); }
    // A written scale, with an input pattern when one is given.
    int WrittenScale(const char* pattern = nullptr) {
        const int n = AddScale(SC_WRITTEN);
        if (pattern) {
            char* p = nullptr;
            mu.ShoStrCpy(&p, pattern);
            Sc(n)->pattern = p;
        }
        return n;
    }

    int AddQ(int scale, const char* text = nullptr) { return Fixture_AddQ(s, scale, text); }
    std::vector<int16_t> Qsts(int n, int scale, const char* prefix = "Q") {
        std::vector<int16_t> v;
        for (int i = 1; i <= n; ++i)
            v.push_back(int16_t(AddQ(scale, (std::string(prefix) + std::to_string(i)).c_str())));
        return v;
    }
    std::string Text(int q, int slot = 0) {
        const char* t = Qst_GetText(Qst_Get(s, q), slot, 1);
        return t ? t : "";
    }
    std::string RowLabel(const GRID_RCD* g, int r, int slot = 0, bool rpt = false) {
        const char* t = Lang_GetLabel(rpt ? g->rowRptLabels : g->rowLabels, slot, r - 1, 1);
        return t ? t : "";
    }
    std::string ColLabel(const GRID_RCD* g, int c, int slot = 0, bool rpt = false) {
        const char* t = Lang_GetLabel(rpt ? g->colRptLabels : g->colHeads, slot, c - 1, 1);
        return t ? t : "";
    }

    // A new tile of a kind owned by the fixture until it goes into a list.
    TILE_REF* New(int kind) {
        owned.emplace_back();
        Tile_NewRef(&owned.back(), kind, 1, nullptr, s);
        return &owned.back();
    }
    // Puts an owned tile at the end of a document's body; its reference there.
    TILE_REF Insert(int doc, TILE_REF* t) {
        TILE_LIST* body = Doc(doc)->body;
        const int n = Tile_Insert(body, t, body->count + 1, 0, Doc(doc)->pageGraphics, doc, 1, 0);
        EXPECT_GT(n, 0) << "insert: " << std::hex << TopErr();
        TILE_REF r;
        Tile_GetRef(body, &r, n, s);
        return r;
    }
    TILE_REF TileAt(int doc, int n) {
        TILE_REF r;
        Tile_GetRef(Doc(doc)->body, &r, n, s);
        return r;
    }
    std::vector<int> RowList(const TILE_REF& r) {
        std::vector<int> v;
        for (int i = 0; r.grid && i < r.grid->rowCount; ++i)
            v.push_back(r.grid->rowList[i]);
        return v;
    }
    std::vector<int> ColList(const TILE_REF& r) {
        std::vector<int> v;
        for (int i = 0; r.grid && i < r.grid->colCount; ++i)
            v.push_back(r.grid->colList[i]);
        return v;
    }

    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    QST_STORE* s = nullptr;
    std::deque<TILE_REF> owned;
};
