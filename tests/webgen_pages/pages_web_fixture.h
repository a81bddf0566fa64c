// The question writers' fixture (a paged survey being published) with the
// space above a tile taken from its "Down from Top" value, the project file named
// "/surveys/Survey.zq5" (no such file: no time in the comments), the base
// name "survey", the content URL "/svy/", a fixed publish stamp, both login
// records, a picture list, a settings store of its own, and helpers that put
// tiles into the paged document's body and build its page list.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../webgen_questions/questions_fixture.h"
#include "tests/support/html_parse.h"
#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/ui/system.h"
#include "project/rcd_file.h"
#include "render/gfx_layout.h"
#include "project/picture.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "webgen/web_buttons.h"
#include "webgen/web_hdrftr.h"
#include "webgen/web_page.h"
#include "webgen/web_pagetiles.h"

class PagesWebTest : public QuestionsTest {
protected:
    void SetUp() override {
        QuestionsTest::SetUp();
        settings = std::make_unique<pui::Settings>("Morvell Software", "Zentriq5", dir + "cfg");
        APP_ENV env;
        env.settings = settings.get();
        App_SetEnv(&env);
        Web_ClearPublishPaths();
        std::strcpy(Web_Paths()->baseName, "survey");
        std::strcpy(Web_Paths()->contentUrl, "/svy/");
        const MV_FILETIME stamp{654649600u, 31104900u}; // 2024-05-06 07:08:10 UTC
        Web_SetPublishStamp(&stamp);
        paged.owner = 1;
        paged.body->owner = 1;
        LOGIN_REC* l = nullptr;
        ASSERT_EQ(Doc_NewLoginRec(&l, 1, 0), 0);
        web->login = l;
        l = nullptr;
        ASSERT_EQ(Doc_NewLoginRec(&l, 0, 0), 0);
        web->login2 = l;
        Method(1);
        PIC_LIST* pics = nullptr;
        Pic_NewList(&pics, 10, 0);
        Proj_Get()->slot[PS_PICTURES] = pics;
        OpenProjectFile("/surveys/Survey.zq5");
    }
    void TearDown() override {
        auto* db = static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
        Ans_FreeDb(&db);
        Proj_Get()->slot[PS_ANS_DB] = nullptr;
        auto* pics = static_cast<PIC_LIST*>(Proj_Get()->slot[PS_PICTURES]);
        Pic_FreeList(&pics);
        Proj_Get()->slot[PS_PICTURES] = nullptr;
        Proj_SetHooks(nullptr);
        App_SetEnv(nullptr);
        QuestionsTest::TearDown();
    }

    // The answer database over an open project file held under name (a
    // name that does not name the file: a substitute name, without a time).
    void OpenProjectFile(const std::string& name, const std::string& real = "") {
        auto* db = static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
        Ans_FreeDb(&db);
        ASSERT_EQ(Ans_InitDb(&db), 0);
        Proj_Get()->slot[PS_ANS_DB] = db;
        const std::string file = real.empty() ? dir + "held.zq5" : real;
        ASSERT_TRUE(pbase::WriteFileAtomic(file, "x"));
        MV_HFILE h = nullptr;
        ASSERT_EQ(Util().FileOpen(file.c_str(), MV_GENERIC_READ, &h, 0), 0);
        RCD_FILE rf{};
        Proj_RcdFileInitRead(&rf, h, name.c_str());
        Ans_MapDbFile(db, &rf);
    }

    // The respondent login's method.
    void Method(int m, LOGIN_REC* l = nullptr) {
        if (!l) l = web->login;
        l->flags = (l->flags & ~(15u << 11)) | (uint32_t(m) << 11);
    }
    static void SetText(PACKEDSTR** list, int n, const char* text) {
        ReplaceStrIdxPS(list, text, n);
    }

    // Puts the reference's tile at the end of the body on a page, left to
    // right twips wide, beside the previous tile or not, with a space above
    // (twips; 0 none) set and laid out. The body takes the record over (the
    // reference is left empty). Returns the tile's number.
    int Place(TILE_REF* t, int page, int left, int right, bool beside = false, int above = 0) {
        Tile_SetBeside(t, beside);
        if (t->qhead) t->qhead->downFromTop = int16_t(above ? above : TILE_AUTO);
        LaidOutSpaceAbove(t, above);
        const int n = Tile_Insert(paged.body, t, paged.body->count + 1, page, nullptr, 1, 1, 1);
        EXPECT_GT(n, 0);
        TILE_REF r{};
        Tile_GetRef(paged.body, &r, n, store);
        TILE_POS* pos = Tile_GetPosPtr(&r);
        *pos = TILE_POS{page, left, 0, right, 600};
        return n;
    }
    // The space above the contents of a question tile or an in-line graphic
    // as the layout left it (twips).
    static void LaidOutSpaceAbove(TILE_REF* t, int twips) {
        if (t->qhead) t->qhead->contents.top = twips;
    }
    // An in-line graphic of a kind (GFX_ kinds) with the text, width and
    // height (twips) and picture.
    TILE_REF* Graphic(int kind, const char* text = nullptr, int width = TILE_AUTO,
                      int height = TILE_AUTO, int picture = 0) {
        refs.emplace_back();
        TILE_REF* t = &refs.back();
        Tile_NewRef(t, TILE_KIND_INLINE, 1, nullptr, store);
        TILE_GRAPHIC* g = t->graphic;
        g->flags = uint16_t((g->flags & ~7u) | uint16_t(kind));
        if (text) Tile_SetGraphicText(t, text);
        g->picWidth = int16_t(width);
        g->picHeight = int16_t(height);
        g->picNum = int16_t(picture);
        return t;
    }
    TILE_REF Ref(int n) {
        TILE_REF r{};
        Tile_GetRef(paged.body, &r, n, store);
        return r;
    }
    // Builds the page list from the tiles' pages; with last set the last
    // page is the one that sends the answers.
    void BuildPages(bool last = true) {
        ASSERT_NE(Doc_BuildPageList(&paged), nullptr);
        PAGE_LIST* l = Doc_GetPageList(&paged);
        if (last && l->pages > 1) {
            l->flags |= PAGELIST_EXPLICIT_ROLES;
            PageList_GetPage(l, l->pages)->flags |= PAGE_FINAL;
        }
    }

    // A picture in use, linked to path, of w x h pixels and tw x th twips.
    int AddPicture(int n, const std::string& path, int w, int h, int tw, int th) {
        PICTURE* p = Pic_Get(Pic_ProjectList(), n);
        p->flags = PIC_USED | PIC_LINKED;
        char* name = nullptr;
        Util().ShoStrCpy(&name, path.c_str());
        p->name = name;
        p->widthPx = w;
        p->heightPx = h;
        p->widthTw = tw;
        p->heightTw = th;
        return n;
    }

    static bool Has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
    static size_t Count(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    std::unique_ptr<pui::Settings> settings;
};

// A page parsed by libxml2's HTML parser as ISO 8859-1, after each server
// script block was replaced by a blank (a value after "=" by "X"): the
// parser's complaints and the numbers of some elements.
struct PARSED_PAGE {
    std::vector<std::string> errors;
    int forms = 0, tables = 0, inputs = 0, hidden = 0;
};

inline PARSED_PAGE ParsePage(const std::string& page) {
    std::string html;
    for (size_t i = 0; i < page.size();) {
        if (page.compare(i, 2, "<%") == 0) {
            const size_t end = page.find("%>", i + 2);
            html += !html.empty() && html.back() == '=' ? "X" : " ";
            i = end == std::string::npos ? page.size() : end + 2;
        } else {
            html += page[i++];
        }
    }
    const HTML_DOC doc(html, "ISO-8859-1");
    PARSED_PAGE out;
    out.errors = doc.errors;
    out.forms = doc.Count("//form");
    out.tables = doc.Count("//table");
    out.inputs = doc.Count("//input");
    out.hidden = doc.Count("//input[@type='hidden']");
    return out;
}
