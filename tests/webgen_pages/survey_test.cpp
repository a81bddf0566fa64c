// Whole pages of a small survey of three pages: page 1 with a text graphic
// and a question above the login block, page 2 with two questions beside
// each other and an invisible question, page 3 the last page that sends the
// answers. Each page is compared with its golden file and parsed.
#include "pages_web_fixture.h"

namespace {

class Survey : public PagesWebTest {
protected:
    void SetUp() override {
        PagesWebTest::SetUp();
        TILE_REF* g = Graphic(GFX_TEXT, "Welcome to the <survey> & more");
        g->graphic->textStyle = 1;
        Place(g, 1, 0, 6000);
        q1 = AddQ(AddScale(SC_WRITTEN), "Your name?");
        Place(QstTile(q1, ENTRY_WRITE_IN), 1, 0, 6000);
        q2 = AddQ(CheckScale(2), "Pick one");
        TILE_REF* boxes = QstTile(q2, ENTRY_CHECKBOXES);
        BoxColumns(boxes, 1, {1});
        Place(boxes, 2, 0, 4000, false, 150);
        q3 = AddQ(AddScale(SC_WRITTEN), "Why?");
        Place(QstTile(q3, ENTRY_WRITE_IN), 2, 4300, 8000, true);
        q4 = AddQ(AddScale(SC_WRITTEN));
        Place(QstTile(q4, ENTRY_NO_VISIBLE), 2, 0, 6000);
        q5 = AddQ(RatingScale(1, 5), "How was it?");
        TILE_REF* rating = QstTile(q5, ENTRY_CHECKBOXES);
        rating->box->layout24 = 3000; // all boxes on one line
        Place(rating, 3, 0, 6000);
        BuildPages();
        paged.qstnr->spacing[2] = 300;
        SetText(&web->notices, 5, "Visitor survey");
        tests = "\r\n\"Q" + Num(q2) + "ob\",\"Pick a box\"\r\n\"Q" + Num(q3) +
                "ma\",\"Say why\"\r\n\"Q" + Num(q3) + "em\",\"Not an e-mail\"";
    }
    std::string Num(int q) { return Fmt4(q); }
    static std::string Fmt4(int q) {
        char b[8];
        std::snprintf(b, sizeof b, "%04d", q);
        return b;
    }

    // Survey page n (the sample page with sample set), and the page's
    // question set.
    std::string Page(int n, bool sample = false) {
        std::memset(set, 0, sizeof set);
        const PAGE_ENTRY* e = Doc_GetPage(&paged, n);
        return Html([&](WEB_OUT* o) {
            int rc =
                sample ? Web_WriteSampleHead31(web, o, n) : Web_WritePageHead31(web, o, n, nullptr);
            int grids = 0, scales = 0;
            char errName[261] = {};
            for (int t = e->firstTile; !rc && t < e->firstTile + e->tileCount; ++t)
                rc = Web_WriteTiles31(web, o, paged.body, &t, set, &grids, &scales,
                                      n == 2 ? tests.c_str() : "", errName);
            if (!rc)
                rc = sample ? Web_WriteSampleEnd31(web, o, n, 0)
                            : Web_WritePageEnd31(web, o, n, 0, nullptr);
            EXPECT_EQ(rc, 0);
            return rc;
        });
    }
    bool InSet(int q) const { return set[q / 8] >> (q % 8) & 1; }

    int q1 = 0, q2 = 0, q3 = 0, q4 = 0, q5 = 0;
    std::string tests;
    uint8_t set[WEB_QST_SET_BITS / 8] = {};
};

TEST_F(Survey, ThreePagesAsGolden) {
    struct {
        int page;
        const char* golden;
        int forms, hidden;
    } cases[] = {
        {1, "survey_page1.htm", 1, 5},
        {2, "survey_page2.htm", 1, 5},
        {3, "survey_page3.htm", 1, 4},
    };
    for (const auto& c : cases) {
        const std::string page = Page(c.page);
        ExpectGolden(c.golden, page);
        const PARSED_PAGE p = ParsePage(page);
        EXPECT_EQ(p.errors, std::vector<std::string>{}) << c.golden;
        EXPECT_EQ(p.forms, c.forms) << c.golden;
        EXPECT_EQ(p.hidden, c.hidden) << c.golden;
    }
    // Page 2 carries its three questions; the invisible one as a hidden field.
    Page(2);
    EXPECT_TRUE(InSet(q2) && InSet(q3) && InSet(q4));
    EXPECT_FALSE(InSet(q1) || InSet(q5));
}

TEST_F(Survey, SamplePageHasNoServerCalls) {
    web->flagsA |= WEB_A_STATIC_FORM;
    for (int n = 1; n <= 3; ++n) {
        const std::string page = Page(n, true);
        EXPECT_EQ(page.find("WX_"), std::string::npos) << n;
        EXPECT_EQ(page.find("<script"), std::string::npos) << n;
        EXPECT_EQ(page.find("<%"), std::string::npos) << n;
        EXPECT_NE(page.find("<form>"), std::string::npos) << n;
        const PARSED_PAGE p = ParsePage(page);
        EXPECT_EQ(p.errors, std::vector<std::string>{}) << n;
        EXPECT_EQ(p.forms, 1) << n;
    }
}

} // namespace
