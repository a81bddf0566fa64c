// The program started as zq50 starts it (offscreen, over folders of the
// test's own), with its first questionnaire rebuilt as the test needs: a
// paged web survey, a paper questionnaire or a web questionnaire whose pages
// are laid out, of question tiles (a question number) and in-line graphics
// (0), with questions of the built-in scales.
#pragma once

#include "../app_frame/app_fixture.h"
#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/intl.h"
#include "app/mainfrm.h"
#include "app/zqapp.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "tiles/skip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_ref.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using pui::testing::Script;

class EditingTest : public AppFrameTest {
protected:
    void SetUp() override {
        AppFrameTest::SetUp();
        ASSERT_TRUE(Start());
    }

    void TearDown() override {
        MORVELL_UTIL* u = App_GetUtil();
        std::string stack;
        for (int d = -(u->ErrStat_HowMany() - 1); u->ErrStat_HowMany() > 0 && d <= 0; ++d) {
            char pair[24];
            std::snprintf(pair, sizeof pair, " %04X:%04X", u->ErrStat_GetSrc(d),
                          u->ErrStat_GetErr(d));
            stack += pair;
        }
        EXPECT_EQ(stack, "");
        Intl_SetCurrent(nullptr);
        AppFrameTest::TearDown();
    }

    // Lengths in inches with a point for the dialogs (UseInches), until
    // TearDown.
    void UseInches() {
        INTL_LOCALE us;
        us.metric = false;
        us.decimal = '.';
        Intl_LoadSettings(&inches_, &us);
        Intl_SetCurrent(&inches_);
    }
    INTL_SETTINGS inches_;

    DOC_LIST* List() { return App_DocList(); }
    DOCUMENT* Doc() { return Proj_GetDoc(List(), 1); }
    QST_STORE* Store() { return Qst_ProjectStore(); }
    PAGE_LIST* Pages() { return Doc_GetPageList(Doc()); }

    // The first built-in scale of the kind (multi: a checkbox scale with
    // several answers).
    int ScaleOf(int kind, bool multi = false) {
        const SCALE_LIST* l = Store()->scales;
        for (int n = 1; l && n <= l->count; n++) {
            const SCALE_RCD* s = Scale_GetRecord(l, n);
            if (Scale_Kind(s) == kind && (kind != SC_CHECKBOX || Scale_IsMulti(s) == multi))
                return n;
        }
        return 0;
    }
    int AddQ(const char* label, int scale) {
        QST_RCD r;
        Qst_Init(&r);
        r.scale = int16_t(scale);
        Qst_SetRptLabel(&r, label, 0);
        Qst_SetText(&r, label, 0);
        return Qst_Insert(Store(), &r, 0, 1);
    }
    // Questions 1 to n on a single-answer checkbox scale, labelled "Q1" ...
    void AddQuestions(int n, int scale = 0) {
        if (!scale) scale = ScaleOf(SC_CHECKBOX);
        for (int i = 1; i <= n; i++)
            ASSERT_EQ(AddQ(("Q" + std::to_string(i)).c_str(), scale), i);
    }
    // Only questions 1 to n, afresh (doc 1 is emptied first).
    void FreshQuestions(int n) {
        Reset(0);
        while (Qst_Count(Store()) > 0)
            Qst_Delete(Store(), Qst_Count(Store()));
        AddQuestions(n);
    }
    std::string Label(int q) {
        char b[64] = "";
        if (const QST_RCD* r = Qst_Get(Store(), q)) Qst_GetRptLabelAnsi(r, b, 60);
        return b;
    }

    // Doc 1 with an empty body of the medium: 0 paper, 1 a paged web survey,
    // 2 a web questionnaire that is not paged.
    void Reset(int medium) {
        DOCUMENT* d = Doc();
        ASSERT_NE(d, nullptr);
        Tile_FreeList(&d->body);
        ASSERT_EQ(Tile_NewList(&d->body, TILE_LIST_QST), 0);
        d->body->owner = 1;
        if (d->pageGraphics) {
            Tile_FreeList(&d->pageGraphics);
            ASSERT_EQ(Tile_NewList(&d->pageGraphics, TILE_LIST_PAGE_GRAPHICS), 0);
            d->pageGraphics->owner = 1;
        }
        if (medium == 0) return;
        if (!d->qstnr->web) {
            ASSERT_EQ(Doc_NewWebSettings(d), 0);
        }
        WEB_SETTINGS* w = d->qstnr->web;
        Web_SetSurveyMode(w, medium == 1 ? 22 : 3);
        if (!w->login) DOCSET_VIA(w->login, Doc_NewLoginRec(&via_, 1, 0));
        if (!w->login2) DOCSET_VIA(w->login2, Doc_NewLoginRec(&via_, 0, 0));
    }
    // Appends a tile on page p: question q, or an in-line graphic for 0.
    void AddTile(int page, int q) {
        DOCUMENT* d = Doc();
        TILE_REF r;
        Tile_NewRef(&r, q ? TILE_KIND_QST : TILE_KIND_INLINE, 1, nullptr, nullptr);
        if (q) static_cast<TILE_QST*>(r.owned)->qstNum = int16_t(q);
        static_cast<TILE_QHEAD*>(r.owned)->pos.page = page;
        ASSERT_GT(Tile_Insert(d->body, &r, d->body->count + 1, page, nullptr, 1, 1, 1), 0);
        static_cast<TILE_QHEAD*>(d->body->tiles[d->body->count - 1].rcd)->pos.page = page;
    }
    void AddPages(const std::vector<std::vector<int>>& pages) {
        for (size_t p = 0; p < pages.size(); p++)
            for (int q : pages[p])
                AddTile(int(p) + 1, q);
        Doc()->pageCount = int16_t(pages.size());
    }
    // A paged survey of the pages; each page is named "Page n".
    void Paged(const std::vector<std::vector<int>>& pages) {
        Reset(1);
        AddPages(pages);
        ASSERT_NE(Doc_BuildPageList(Doc()), nullptr);
        ASSERT_EQ(Pages()->pages, int(pages.size()));
        for (int p = 1; p <= Pages()->pages; p++)
            std::snprintf(Doc_GetPage(Doc(), p)->name, 104, "Page %d", p);
    }
    void Paper(const std::vector<std::vector<int>>& pages) {
        Reset(0);
        AddPages(pages);
    }
    void Screen(const std::vector<std::vector<int>>& pages) {
        Reset(2);
        AddPages(pages);
    }

    // The texts of a list or combo control.
    static std::vector<std::string> Rows(pui::Dialog& d, int id) {
        std::vector<std::string> v;
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); i++)
            v.push_back(c.GetItemText(i));
        return v;
    }
    // Chooses the row whose data is given, as the user does.
    static void ChooseData(pui::Dialog& d, int id, intptr_t data) {
        pui::Control& c = d.Item(id);
        for (int i = 0; i < c.GetCount(); i++)
            if (c.GetItemData(i) == data) {
                ASSERT_TRUE(c.Choose(i)) << id << " " << data;
                return;
            }
        ADD_FAILURE() << "no row with data " << data << " in " << id;
    }
    static std::string ClipText() {
        pui::ClipData c;
        return pui::ClipboardGet(c) ? c.Text() : std::string();
    }
};
