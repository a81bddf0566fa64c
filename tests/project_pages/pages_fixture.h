// A project after File New with the real question store, scale list and
// text styles (over fonts of fixed metrics), and a paged web survey built
// from pages of question tiles.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tiles/txsty_fixture.h"
#include "project/docaccess.h"
#include "project/projchange.h"
#include "project/webtheme.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_select.h"
#include "tests/support/docfmt_recorder.h"
#include "tests/support/listed_doc.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tests/util/util_start.h"

// A picture service for the tests: pictures are the paths they were loaded
// from (or the names they were made with); the list keeps each one once.
inline std::vector<std::string>& PicList() {
    static std::vector<std::string> v;
    return v;
}
inline const WEB_PIC_OPS kPics = {[]() -> void* { return new std::string; },
                                  [](void* pic, const char* path) {
                                      *static_cast<std::string*>(pic) = path;
                                      return 0;
                                  },
                                  [](void* pic) {
                                      auto& v = PicList();
                                      const std::string& p = *static_cast<std::string*>(pic);
                                      for (size_t i = 0; i < v.size(); i++)
                                          if (v[i] == p) return int(i) + 1;
                                      v.push_back(p);
                                      return int(v.size());
                                  },
                                  [](void** pic) {
                                      delete static_cast<std::string*>(*pic);
                                      *pic = nullptr;
                                  },
                                  [](int n) -> void* {
                                      auto& v = PicList();
                                      return n >= 1 && n <= int(v.size())
                                                 ? new std::string(v[size_t(n - 1)])
                                                 : nullptr;
                                  }};

class PagesTest : public ::testing::Test {
protected:
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    static FakeFonts& Fonts() {
        static FakeFonts f;
        return f;
    }
    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        TxSty_SetFonts(&Fonts());
        UseProgramManagers();
        UseQuietFrame();
        Proj_Init(Proj_Get(), &Util());
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        store = Qst_ProjectStore();
        ASSERT_NE(store, nullptr);
        // The moves redraw the document's view.
        TILE_LAYOUT_HOOKS lay{};
        lay.invalidateView = [](int) {};
        Tile_SetLayoutHooks(&lay);
        DocFmtRecorder_Install();
        PicList().clear();
        Web_SetPicOps(&kPics);
        Proj_ClearChanged();
    }
    void TearDown() override {
        Web_SetPicOps(nullptr);
        EXPECT_EQ(Errors(), 0) << "error left on the stack: " << std::hex << TopErr();
        Util().ErrStat_Clear(3);
        survey.reset();
        Doc_Free(&d);
        Tile_SetLayoutHooks(nullptr);
        Proj_Close(Proj_Get(), 1);
        DocFmt_SetHooks(nullptr);
        TxSty_SetFonts(nullptr);
    }

    int Errors() { return Util().ErrStat_HowMany(); }
    uint16_t TopErr() { return Errors() ? Util().ErrStat_GetErr(0) : 0; }
    uint16_t TopSrc() { return Errors() ? Util().ErrStat_GetSrc(0) : 0; }
    void Clear() { Util().ErrStat_Clear(3); }

    TXSTY_LIST* Styles() { return static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]); }

    int AddQ(const char* label) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = 1;
        Qst_SetRptLabel(&r, label, 0);
        return Qst_Insert(store, &r, 0, 1);
    }
    // Appends a tile of the kind on page p (question tiles ask question q,
    // grid tiles show grid q).
    void AddTile(int page, int kind = TILE_KIND_QST, int q = 0) {
        TILE_REF r;
        Tile_NewRef(&r, kind, 1, nullptr, nullptr);
        if (kind == TILE_KIND_QST) static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        if (kind == TILE_KIND_GRID) static_cast<TILE_GRID*>(r.owned)->gridNum = int16_t(q);
        ASSERT_GT(Tile_Insert(d.body, &r, d.body->count + 1, page, nullptr, 1, 1, 1), 0);
        static_cast<TILE_QHEAD*>(d.body->tiles[d.body->count - 1].rcd)->pos.page = page;
    }
    // A paged survey whose pages hold the given numbers of tiles; tile n asks
    // question n when questions are wanted.
    void Paged(std::vector<int> counts) {
        ASSERT_EQ(Doc_InitDefaults(&d, DOC_QSTNR, "Q"), 0);
        d.owner = 1;
        d.body->owner = 1;
        if (!survey) survey = std::make_unique<ListedDoc>(&d, 1);
        ASSERT_EQ(Doc_NewWebSettings(&d), 0);
        WEB_SETTINGS* w = d.qstnr->web;
        Web_SetSurveyMode(w, 22);
        if (!w->login) DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0));
        if (!w->login2) DOCSET_VIA(w->login2, Doc_NewLoginRec(&via_, 0, 0));
        for (size_t p = 0; p < counts.size(); p++)
            for (int i = 0; i < counts[p]; i++)
                AddTile(int(p) + 1, TILE_KIND_QST, d.body->count + 1);
        ASSERT_NE(Doc_BuildPageList(&d), nullptr);
        if (counts.size() == 1 && counts[0] == 0) return;
        ASSERT_EQ(Doc_GetPageList(&d)->pages, int(counts.size()));
    }
    void Name(int page, const char* name) { std::strcpy(Doc_GetPage(&d, page)->name, name); }
    // Each page as "name:first-last" ("name:first+0" when empty).
    std::vector<std::string> Pages() {
        std::vector<std::string> v;
        PAGE_LIST* l = Doc_GetPageList(&d);
        for (int p = 1; l && p <= l->pages; p++) {
            const PAGE_ENTRY* e = PageList_GetPage(l, p);
            std::string s = std::string(e->name) + ":" + std::to_string(e->firstTile);
            s += e->tileCount ? "-" + std::to_string(e->firstTile + e->tileCount - 1) : "+0";
            v.push_back(s);
        }
        return v;
    }
    // The page number of every body tile.
    std::vector<int> TilePages() {
        std::vector<int> v;
        for (int n = 1; n <= d.body->count; n++)
            v.push_back(static_cast<TILE_QHEAD*>(d.body->tiles[n - 1].rcd)->pos.page);
        return v;
    }
    // The question of every body tile (0 for other tiles).
    std::vector<int> TileQsts() {
        std::vector<int> v;
        for (int n = 1; n <= d.body->count; n++) {
            void* rcd = d.body->tiles[n - 1].rcd;
            v.push_back(Tile_RcdKind(rcd) == TILE_KIND_QST ? static_cast<TILE_QST*>(rcd)->qstNum
                                                           : 0);
        }
        return v;
    }

    QST_STORE* store = nullptr;
    DOCUMENT d = {};
    // The paged survey as document 1 of the project's list, where the tile
    // lists find it.
    std::unique_ptr<ListedDoc> survey;
};
