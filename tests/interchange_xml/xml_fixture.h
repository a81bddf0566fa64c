// The questions fixture's project (scales, questions, grids and laid-out
// tiles) with a paper questionnaire to publish: helpers put question, grid,
// text and graphic tiles into its body or page graphics, publish it as XML
// or text into the test folder and read the file back.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../webgen_questions/questions_fixture.h"
#include "interchange/qstnr_import.h"
#include "interchange/text_publish.h"
#include "interchange/xml_elem.h"
#include "interchange/xml_publish.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"

class XmlTest : public QuestionsTest {
protected:
    void SetUp() override {
        QuestionsTest::SetUp();
        Imp_InitQstnrImportOpts(&ctx);
    }

    DOCUMENT* Doc() { return &plain; }
    TILE_LIST* Body() { return plain.body; }

    // Appends the tile to the body on page (the tile's own page number).
    int Put(TILE_REF* t, int page = 1) {
        const int n = Tile_Insert(Body(), t, 0, 0, nullptr, 0, 1, 1);
        EXPECT_GT(n, 0);
        TILE_REF r;
        Tile_GetRef(Body(), &r, n, store);
        if (TILE_POS* p = Tile_GetPosPtr(&r)) p->page = page;
        return n;
    }
    // A question tile for question q, its box positions built for the
    // paper questionnaire.
    int PutQst(int q, int page = 1, int layout = ENTRY_CHECKBOXES) {
        TILE_REF* t = QstTile(q, layout);
        if (t->box) Qst_BuildBoxPositions(t, Qst_GetScale(store, q), t->box, Doc());
        return Put(t, page);
    }
    // An in-line graphic of a kind (0 text, 1 picture, 2 line, 3 box).
    int PutGraphic(const char* text, int kind = 0, int page = 1) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_INLINE, 1, nullptr, nullptr);
        Tile_SetGraphicKind(&r, kind);
        if (text) Tile_SetGraphicText(&r, text);
        return Put(&r, page);
    }
    // A page graphic with a text and a page code (0 every page).
    void PutPageText(const char* text, int pageCode) {
        TILE_REF r;
        Tile_NewRef(&r, TILE_KIND_PAGE_GRAPHIC, 1, nullptr, nullptr);
        Tile_SetGraphicText(&r, text);
        r.pageGraphic->pos.page = pageCode;
        EXPECT_GT(Tile_Insert(plain.pageGraphics, &r, 0, 0, nullptr, 0, 1, 1), 0);
    }
    // A question on built-in scale 1 ("Short Countable Written -- Single answer").
    int Text(const char* text) { return AddQ(1, text); }

    std::string Path(const char* name = "q.xml") { return dir + name; }
    // The questionnaire published as XML (its result in *rc).
    std::string Xml(int choice, int byPages = 0, int selected = 0, int* rc = nullptr) {
        message[0] = 0;
        const int r = XmlPub_Publish(&ctx, Doc(), selected, byPages, choice, Path().c_str(),
                                     message, sizeof message);
        if (rc) *rc = r;
        return ReadFile(Path());
    }
    std::string Plain(int* rc = nullptr) {
        const int r = Doc_PublishText(Doc(), Path("q.txt").c_str());
        if (rc) *rc = r;
        return ReadFile(Path("q.txt"));
    }
    // xmllint's verdict on a file: empty when well-formed, else its report.
    static std::string Lint(const std::string& path) {
        const std::string cmd = "xmllint --noout '" + path + "' 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[512];
            while (fgets(buf, sizeof buf, p))
                out += buf;
            if (pclose(p) != 0 && out.empty()) out = "xmllint failed";
        }
        return out;
    }

    // The elements of a text read one after the other (white space between
    // them skipped), each as name and decoded text; children in e.children.
    struct READ {
        std::string name, text, children;
    };
    std::vector<READ> Elements(const char* text) {
        std::vector<READ> v;
        for (const char* p = text; p && *p;) {
            XML_ELEMENT e;
            const int ok = Xml_ReadElement(&ctx, p, &e);
            EXPECT_EQ(ok, 1) << "unreadable at: " << std::string(p).substr(0, 60);
            if (ok != 1 || !e.name[0]) {
                Xml_FreeElement(&ctx, &e);
                break;
            }
            std::string t(e.text ? e.text : "");
            Xml_Unescape(&ctx, t.c_str(), t.data(), 0, 1);
            v.push_back({e.name, t.c_str(), e.children ? e.children : ""});
            p = e.after;
            Xml_FreeElement(&ctx, &e);
        }
        return v;
    }

    QSTNR_IMPORT ctx{};
    char message[200] = {};
};
