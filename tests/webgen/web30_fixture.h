// The page writers' fixture as an older-format (3.0) survey: the publish
// texts of a perl site by default, a publish folder with its "content/" and
// "project/" folders, a web images folder holding the spacer, and a small
// survey (written password question, forwarded yes/no question with a skip,
// a grid on a rating scale, a pull-down question) over three pages.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../webgen_pages/pages_web_fixture.h"
#include "appstate/appglob.h"
#include "questionnaire/qst_pwd.h"
#include "tiles/skip.h"
#include "webgen/web30.h"

class Web30Test : public PagesWebTest {
protected:
    void SetUp() override {
        PagesWebTest::SetUp();
        // The publish allocates and frees the line buffer itself.
        Web_FreeLineBuf();
        pub = dir + "pub/";
        std::filesystem::create_directories(pub + "content");
        std::filesystem::create_directories(pub + "project");
        std::filesystem::create_directories(dir + "img");
        ASSERT_TRUE(pbase::WriteFileAtomic(dir + "img/wxspacer.gif", "GIF89a"));
        std::snprintf(App_GetOptions()->webImagesDir, APP_DIR_LEN, "%simg/", dir.c_str());
        Mode(3);
        Texts({{0, pub},
               {1, "svy"},
               {2, "http://www.example.com/cgi-bin/"},
               {3, "surveys/acme"},
               {4, "D:\\web\\svy"},
               {5, "Staff Survey"},
               {6, "Bad password"},
               {7, "Password used"},
               {8, "Please correct your answers"},
               {9, "Server problem"},
               {10, "http://www.example.com/svy/"},
               {11, "http://www.example.com/done.htm"},
               {12, "Adm1nPw"},
               {13, "/wxlib/"},
               {14, "D:\\data\\svy"}});
        web->width = 600;
        for (int i = 0; i < 3; ++i) {
            std::snprintf(web->submit[i], 21, "%s", i == 2 ? "Finish" : "Next");
            std::snprintf(web->reset[i], 21, "%s", "Clear");
        }
    }
    void TearDown() override {
        App_GetOptions()->webImagesDir[0] = 0;
        PWD_QST* p = store->pwd;
        if (p && p->text) Util().ShoFree(reinterpret_cast<void**>(&p->text));
        if (p) p->flags = 0;
        PagesWebTest::TearDown();
    }

    void Mode(int mode, int hosting = 0) {
        Web_SetSurveyMode(web, mode);
        Web30_SetHostingFlag(web, hosting);
    }
    void Texts(const std::vector<std::pair<int, std::string>>& texts) {
        for (const auto& [n, t] : texts)
            ReplaceStrIdxPS(&web->notices, t.c_str(), n);
    }
    // Per-question web flags (bit 0 forward, 1 must answer, 2 answer test).
    void QFlags(int q, uint16_t flags) {
        const int n = std::max<int>(q, web->questionCount);
        void* block = web->questionFlags;
        Util().ShoReSize(&block, int32_t(2 * n));
        uint16_t* f = static_cast<uint16_t*>(block);
        for (int i = web->questionCount; i < n; ++i)
            f[i] = 0;
        f[q - 1] = flags;
        web->questionFlags = f;
        web->questionCount = int16_t(n);
    }
    void QText(PACKEDSTR** list, int q, const char* text) { ReplaceStrIdxPS(list, text, q - 1); }
    // The password test of the question store on question q.
    void Password(int q, const char* value, uint32_t flags = 0) {
        PWD_QST* p = store->pwd;
        p->flags = PWD_ACTIVE | flags;
        p->question = int16_t(q);
        Util().ShoStrCpy(&p->text, value);
        web->flagsA |= WEB30_A_CARRY_PWD;
    }
    // A skip record from tile `source` on question q with (code, target
    // tile) pairs, or a branch with (code, first, last) triples and its
    // after-branch tile.
    void SkipFromTile(int type, int source, int q, int target, std::vector<int16_t> entries) {
        TILE_LIST* b = paged.body;
        void* block = b->skips;
        Util().ShoReSize(&block, int32_t((b->skipSlots + 1) * sizeof(SKIP_RCD)));
        b->skips = block;
        SKIP_RCD* r = static_cast<SKIP_RCD*>(b->skips) + b->skipSlots++;
        *r = SKIP_RCD{};
        r->flags = uint32_t(type) | (SKIP_FROM_TILE << 3) | SKIP_IN_USE;
        r->question = int16_t(q);
        r->source = int16_t(source);
        r->target = int16_t(target);
        r->count = int16_t(entries.size() / (type == SKIP_TYPE_BRANCH ? 3 : 2));
        if (!entries.empty()) r->entries = Block(entries);
    }
    // Puts a tile at the end of the body, starting a page when newPage.
    int Add(TILE_REF* t, bool newPage = false, bool beside = false) {
        Tile_SetNewPage(t, newPage);
        return Place(t, 1, 0, 6000, beside);
    }

    // The small survey: tile 1 Q1 written (page 1), tile 2 Q2 yes/no
    // (forwarded, skip: 1 to tile 4, 2 to tile 3), tile 3 a grid of Q3 and
    // Q4 on a rating scale 1-5 (page 2), tile 4 Q5 a pull-down (page 3).
    void SmallSurvey() {
        const int written = AddScale(SC_WRITTEN);
        const int yesNo = CheckScale(2, false, false, false, 0, {"Yes", "No"});
        const int rating = RatingScale(1, 5);
        const int q1 = AddQ(written, "Your staff code");
        const int q2 = AddQ(yesNo, "Do you manage a team?");
        const int q3 = AddQ(rating, "Pay");
        const int q4 = AddQ(rating, "Hours");
        const int q5 = AddQ(yesNo, "Would you recommend us?");
        const int g = AddGrid(2, 1, {int16_t(q3), int16_t(q4)});
        Add(QstTile(q1, ENTRY_WRITE_IN));
        Add(QstTile(q2, ENTRY_CHECKBOXES));
        TILE_REF* grid = GridTile(g, {0, 1, 2}, {0, 1}, ENTRY_CHECKBOXES);
        ColumnBoxes(grid, 1, 2);
        Add(grid, true);
        Add(QstTile(q5, ENTRY_PULLDOWN), true);
        QFlags(q2, 1);
        SkipFromTile(SKIP_TYPE_SKIP, 2, q2, 0, {1, 4, 2, 3});
        Password(q1, "Secret7");
    }

    int Publish() {
        VSTR log{};
        log.Initialize(0);
        errName[0] = 0;
        const int rc = Web_Publish30(web, &paged, errName, &log);
        const char* t = log.GetTxt(0);
        logText = t ? t : "";
        log.DeAlloc();
        return rc;
    }

    std::string Pub(const std::string& name) { return ReadFile(pub + name); }
    // Empties the publish folder, keeping its two sub-folders.
    void CleanPub() {
        std::filesystem::remove_all(pub);
        std::filesystem::create_directories(pub + "content");
        std::filesystem::create_directories(pub + "project");
    }
    // Every file of the publish folder in order, each after a "=== name"
    // line, with the test folder and the log's time of writing masked.
    std::string Site() {
        std::string all;
        for (const std::string& f : Files())
            all += "=== " + f + "\n" + Pub(f) + "\n";
        for (size_t at; (at = all.find(dir)) != std::string::npos;)
            all.replace(at, dir.size(), "<dir>/");
        const std::string key = "written at ";
        if (size_t at = all.find(key); at != std::string::npos)
            while ((at = all.find(key, at)) != std::string::npos) {
                const size_t end = all.find("\r\n", at);
                all.replace(at + key.size(), end - at - key.size(), "<time>");
                at = end;
            }
        return all;
    }
    // The page parsed by libxml2; its complaints joined.
    static std::string ParseErrors(const std::string& page) {
        std::string s;
        for (const std::string& e : ParsePage(page).errors)
            s += e + "\n";
        return s;
    }
    // Every file below the publish folder, "content/x" style, sorted.
    std::vector<std::string> Files() {
        std::vector<std::string> v;
        for (const auto& e : std::filesystem::recursive_directory_iterator(pub))
            if (e.is_regular_file()) v.push_back(std::filesystem::relative(e.path(), pub).string());
        std::sort(v.begin(), v.end());
        return v;
    }

    std::string pub;
    std::string logText;
    char errName[WEB30_ERRNAME_SIZE] = "";
};
