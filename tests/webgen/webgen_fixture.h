// The pages fixture's project (File New with its question store, scales and
// text styles over fonts of fixed metrics) with the utility object's file
// faces 3 "Times New Roman", 4 "Courier New" and 5 "Arial", and two
// questionnaires: plain (no web settings) and paged (a paged web survey of
// mode 22). A temporary folder per test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../project_pages/pages_fixture.h"
#include "platform/base/files.h"
#include "project/doc.h"
#include "project/project.h"
#include "project/projchange.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tests/util/util_start.h"
#include "webgen/web_css.h"
#include "webgen/web_out.h"

class WebgenTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        MORVELL_UTIL& u = Util();
        u.OnNewFileFaces();
        ASSERT_EQ(u.GetFileFaceNumber("Times New Roman", 18, 0), 3);
        ASSERT_EQ(u.GetFileFaceNumber("Courier New", 49, 0), 4);
        ASSERT_EQ(u.GetFileFaceNumber("Arial", 34, 0), 5);
        ASSERT_EQ(Doc_InitDefaults(&plain, DOC_QSTNR, "Plain"), 0);
        ASSERT_EQ(Doc_InitDefaults(&paged, DOC_QSTNR, "Paged"), 0);
        ASSERT_EQ(Doc_NewWebSettings(&paged), 0);
        web = paged.qstnr->web;
        Web_SetSurveyMode(web, 22);
        SetBest(1, {"Verdana", "Tahoma"});
        SetBest(2, {"Georgia"});
        char tmpl[] = "/tmp/zq_webgen_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = std::string(tmpl) + "/";
        Proj_ClearChanged();
    }
    void TearDown() override {
        EXPECT_EQ(Errors(), 0) << "error left on the stack: " << std::hex << TopErr() << " from "
                               << TopSrc();
        Clear();
        WebCss_WriteStyleSheet(WebCss_Reg(), nullptr);
        Doc_Free(&plain);
        std::filesystem::remove_all(dir);
        PagesTest::TearDown();
    }

    // The bottom entry of the stack (the failure as first reported).
    std::pair<int, int> FirstErr() {
        int n = Errors();
        if (!n) return {0, 0};
        return {Util().ErrStat_GetSrc(-(n - 1)), Util().ErrStat_GetErr(-(n - 1))};
    }

    void SetBest(int list, std::vector<std::string> names) {
        std::vector<char> rows(32 * names.size(), 0);
        std::vector<unsigned char> pf(names.size(), list == 1 ? 34 : 18), cs(names.size(), 0);
        for (size_t i = 0; i < names.size(); ++i)
            std::memcpy(rows.data() + 32 * i, names[i].c_str(), names[i].size());
        for (DOCUMENT* d : {&plain, &paged})
            d->faces.SetBest(list, int(names.size()), rows.data(), pf.data(), cs.data());
    }

    // Gives text style n a name, face, size in twips, attribute flags and colour.
    void SetStyle(int n, const char* name, int face, int size, uint32_t flags = 0,
                  uint32_t colour = 0) {
        TXSTY_RCD* r = TxSty_GetRcd(Styles(), n);
        ASSERT_NE(r, nullptr);
        char* h = r->name;
        Util().ShoStrCpy(&h, name);
        r->name = h;
        r->face = int16_t(face);
        r->size = int16_t(size);
        r->flags = flags;
        r->colour = colour;
    }
    TXSTY_RCD Style(int face, int size, uint32_t flags = 0, uint32_t colour = 0) {
        TXSTY_RCD r{};
        r.face = int16_t(face);
        r.size = int16_t(size);
        r.flags = flags;
        r.colour = colour;
        return r;
    }

    // The number of the first scale of a kind in the project's scale list.
    int ScaleOfKind(int kind) {
        const SCALE_LIST* l = Qst_ProjectStore()->scales;
        for (int n = 1; l && n <= l->count; ++n)
            if (Scale_Kind(&l->recs[n - 1]) == kind) return n;
        return 0;
    }
    // Appends questions on a scale until the store holds n of them.
    void AddQuestions(int n, int scale) {
        QST_STORE* s = Qst_ProjectStore();
        while (Qst_Count(s) < n) {
            QST_RCD r;
            Qst_Init(&r);
            r.scale = int16_t(scale);
            ASSERT_GT(Qst_Insert(s, &r, 0, 1), 0);
        }
    }

    static std::string ReadFile(const std::string& path) {
        std::string text;
        pbase::ReadFileText(path, text);
        return text;
    }
    static std::string Golden(const char* name) {
        return ReadFile(std::string(ZQ_TEST_DATA) + "/webgen/" + name);
    }
    // The names in the test folder, sorted.
    std::vector<std::string> Listing(const std::string& folder = "") {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? dir : folder))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

    DOCUMENT plain = {};
    DOCUMENT& paged = d; // the paged survey, freed by the pages fixture
    WEB_SETTINGS* web = nullptr;
    std::string dir;
};
