// Data Table figures over real tallies: the forms listed (the 200-form cut,
// ranges, filters, sort keys), cell fitting, the grid and the form list, the
// "More forms" notice, HTML and pictures.
#include <map>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "report/rescale.h"
#include "report/rpton.h"
#include "figkind_fixture.h"
#include "report_render/figdraw_datatbl.h"
#include "report_render/line_list.h"
#include "report_render/rpt_table.h"
#include "tests/support/html_parse.h"
#include "tests/support/picture_compare.h"

namespace {

TEST(DataTblTextTest, DigitMasksPropertyNamesAndComponents) {
    EXPECT_EQ(FigDraw_DigitMask(0), "8");
    EXPECT_EQ(FigDraw_DigitMask(350), "888");
    EXPECT_EQ(FigDraw_DigitMask(-12), "-88");
    EXPECT_STREQ(DataTbl_PropertyName(0), "Form Number");
    EXPECT_STREQ(DataTbl_PropertyName(4), "Form Unique ID");
    EXPECT_STREQ(DataTbl_PropertyName(5), "???");
    // Every component after the first stands after ";" (a weight of 1 has
    // none of its own), a weight other than 1 before its component.
    EXPECT_EQ(DataTbl_JoinComponents({{1.0f, "1"}, {1.0f, "2"}}), "1;2");
    EXPECT_EQ(DataTbl_JoinComponents({{0.5f, "1"}, {0.5f, "2"}}), "0.50@1;0.50@2");
    EXPECT_EQ(DataTbl_JoinComponents({{1.0f, "3"}, {0.25f, "Bin 4"}}), "3;0.25@Bin 4");
    EXPECT_EQ(DataTbl_JoinComponents({}), "");
}

class DataTblTest : public FigKindTest {
protected:
    void SetUp() override {
        FigKindTest::SetUp();
        UseTile(FIG_TYPE_DATA_TABLE, TILE_KIND_FIG_DATATBL);
        Fig_SetOptBits0(&tile, 0); // headings across
    }
    // The stub list's columns: a question (q > 0) or form property -q - 1.
    void Columns(const std::vector<int>& refs) {
        const int n = int(refs.size());
        const long size = long(sizeof(FIG_STUB_LIST) + sizeof(FIG_ITEM) * size_t(n));
        auto* l = projutil::AllocBlk<FIG_STUB_LIST>(&mu, size);
        std::memset(static_cast<void*>(l), 0, size_t(size));
        l->util.m_pUtil = &mu;
        l->count = int16_t(n);
        for (int k = 0; k < n; ++k) {
            FIG_ITEM& i = l->items[k];
            i.util.m_pUtil = &mu;
            if (refs[size_t(k)] > 0)
                i.item = ITEM_REF(refs[size_t(k)]);
            else
                i.flags = uint32_t(-refs[size_t(k)] - 1) << 2;
        }
        FIG_STUB_LIST* old = fig.stubs;
        Fig_FreeItemList(&old);
        fig.stubs = l;
    }
    uint32_t& Options() { return tile.figDataTbl->word72; }
    static int LayoutOf(FIGURE* f, PRINTPAINT* p, int w, int c, TILE_REF* r, DOCUMENT* d) {
        return DataTbl_Layout(f, p, w, c, r, d, &need);
    }
    int Lay(int width = 9360) { return LayWith(LayoutOf, width); }
    static inline int need = 0;
    std::vector<int32_t> Forms() {
        std::vector<int32_t> f;
        EXPECT_EQ(DataTbl_ListForms(&fig, &tile, &doc, &f), 0) << std::hex << TopError();
        return f;
    }
    std::string Text(int r, int c) {
        const char* t = TblCell_GetText(RptTbl_Cell(tile.rptTable, r, c));
        return t ? t : "";
    }
    PAGE_PICTURE Shot(int page) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = page;
                DataTbl_Paint(&fig, p, 1, 0, &tile, &doc);
            },
            &pic);
        return pic;
    }
    static std::vector<TallyForm> Rated(int n) {
        std::vector<TallyForm> out(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            out[size_t(i)].rating = i % 5 + 1;
            out[size_t(i)].wbox = i % 3 + 1;
        }
        return out;
    }
};

// 350 forms: the 200-form limit lists 200 without a range end and says so
// in option bit 12; a range end or no limit lists what they say.
TEST_F(DataTblTest, TheFormListTakesTheRangeAndTheTwoHundredFormCut) {
    LoadForms(Rated(350));
    Columns({-1});
    struct Case {
        const char* what;
        bool limit;
        int32_t first, last;
        size_t count;
        int32_t firstForm;
        bool cut;
    } cases[] = {
        {"the limit without a range end", true, 0, 0, 200, 1, true},
        {"no limit", false, 0, 0, 350, 1, false},
        {"a range end wins over the limit", true, 5, 260, 256, 5, false},
        {"a range past the forms ends at the last", false, 340, 999, 11, 340, false},
    };
    for (const Case& c : cases) {
        Options() = c.limit ? uint32_t(DTBL_LIMIT_200) : 0u;
        Fig_SetK12Range(&tile, c.first, c.last);
        const std::vector<int32_t> f = Forms();
        ASSERT_EQ(f.size(), c.count) << c.what;
        EXPECT_EQ(f.front(), c.firstForm) << c.what;
        EXPECT_EQ((Options() & DTBL_CUT) != 0, c.cut) << c.what;
    }
}

// A filter takes only the forms its select passes; one that passes none
// leaves the grid with zero rows (60) and the form list empty (42).
TEST_F(DataTblTest, AFilterThatPassesNoFormGivesSixtyOrFortyTwo) {
    LoadForms(Rated(9));
    Columns({1});
    Fig_SetK12FormSel(&tile, AddSel("Q6 = 2"));
    EXPECT_EQ(Forms(), (std::vector<int32_t>{2, 5, 8}));
    Fig_SetK12FormSel(&tile, AddSel("Q1 = 4 and Q6 = 2"));
    EXPECT_EQ(Forms(), (std::vector<int32_t>{}));
    EXPECT_EQ(Lay(), 60);
    Options() |= DTBL_FORM_LIST;
    EXPECT_EQ(Lay(), 42);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

// Report On, a filter and a repeat over the report: in each step the table
// lists the step's forms only, as tests/data/tally_check.py picks them.
TEST_F(DataTblTest, UnderReportOnEachStepListsItsOwnForms) {
    std::map<std::string, double> want = LoadAndCount(Seeded(600, 20261217), "steps");
    ASSERT_EQ(want.count("steps.overall.forms"), 1u) << "python3 and tally_check.py are needed";
    Columns({-1, 1});
    Options() = 0;
    int n = 0;
    ASSERT_TRUE(Proj_NextDoc(Docs(), &n, DOC_RPT));
    DOCUMENT* report = Proj_GetDoc(Docs(), n);
    REPORT_ON* r = nullptr;
    ASSERT_EQ(RptOn_New(&r, n), 0);
    report->rpt->reportOn = r;
    r->filter = int16_t(AddSel("Q6 = 1 OR Q6 = 2"));
    r->flags = RPTON_REPEAT_QST | RPTON_OVERALL;
    r->question = 1;
    // Ratings 1, 2, 3 to outputs 1, 2, 4 and 4, 5 to 4.
    r->rescale = int16_t(AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 4, 4, 4}, 4, 4));
    const char* names[] = {"overall", "1", "2", "3", "4"};
    for (int step = 1; step <= 5; ++step) {
        const std::string name = std::string("steps.") + names[step - 1];
        r->curStep = int16_t(step);
        ASSERT_EQ(RptOn_Begin(r), 0) << step;
        std::vector<int32_t> expected;
        for (int k = 1; want.count(name + ".form." + std::to_string(k)); ++k)
            expected.push_back(int32_t(want[name + ".form." + std::to_string(k)]));
        ASSERT_EQ(expected.size(), size_t(want[name + ".forms"])) << name;
        std::vector<int32_t> got;
        EXPECT_EQ(DataTbl_ListForms(&fig, &tile, report, &got), 0) << std::hex << TopError();
        EXPECT_EQ(got, expected) << name;
        RptOn_End(r);
    }
    RptOn_Free(&r);
    report->rpt->reportOn = nullptr;
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

// Two sort keys, Q1 downward and then the creation date: each form sorts
// before the next as the answer database compares them.
TEST_F(DataTblTest, SortKeysOrderTheFormsAsTheDatabaseComparesThem) {
    LoadForms(Rated(12));
    Columns({1});
    Fig_SetK12Value(&tile, 1, 1);
    Fig_SetK12OptBit(&tile, 1, 1);
    Fig_SetK12Value(&tile, 2, -2);
    const std::vector<int32_t> f = Forms();
    ASSERT_EQ(f.size(), 12u);
    SORT_KEYS keys{{1, -2, 0}, {1, 0, 0}};
    for (size_t k = 0; k + 1 < f.size(); ++k)
        EXPECT_LT(Ans_CompareForms(&keys, f[k], f.data(), int(k + 1)), 0) << k;
    // Ratings 5 first: forms 5 and 10.
    EXPECT_EQ(f[0], 5);
    EXPECT_EQ(f[1], 10);
}

// Cells: a long written answer in 3 lines of at most 2160 twips is cut at
// line 3 with "[more]..."; in one line it ends with "...". So is one whose
// words are wider than the column, broken where the column ends.
TEST_F(DataTblTest, ALongAnswerIsCutToItsLinesOrToOneLine) {
    Lh();
    std::string longText, longWords;
    for (int k = 0; k < 40; ++k)
        longText += "answer" + std::to_string(k) + " ";
    for (int k = 0; k < 12; ++k)
        longWords += std::string(131, char('a' + k)) + " ";
    struct Case {
        const std::string& text;
        int lines;
        const char* suffix;
    } cases[] = {{longText, 3, "[more]..."},
                 {longText, 1, "..."},
                 {longWords, 3, "[more]..."},
                 {longWords, 1, "..."}};
    for (const Case& c : cases) {
        std::string text = c.text;
        int width = 0;
        ASSERT_EQ(DataTbl_FitCell(&painter, &text, 2160, c.lines, &width), 0);
        ASSERT_GE(text.size(), std::strlen(c.suffix));
        EXPECT_EQ(text.substr(text.size() - std::strlen(c.suffix)), c.suffix) << text;
        EXPECT_LE(width, 2160);
        TEXTWRAP* wrap = nullptr;
        POINT ext{0, 0};
        painter.TextWrap(text.c_str(), &wrap, &ext, 2160, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        EXPECT_LE(wrap ? wrap->count : 1, c.lines) << text;
        if (wrap) projutil::FreeBlk(&mu, wrap);
    }
    std::string shortText = "short";
    int width = 0;
    ASSERT_EQ(DataTbl_FitCell(&painter, &shortText, 2160, 3, &width), 0);
    EXPECT_EQ(shortText, "short");
    EXPECT_EQ(DataTbl_FitCell(&painter, &shortText, 2160, 0, &width), 0xD005);
    mu.ErrStat_Clear(3);
}

// The grid: "Row Number" heads column 0 and holds 1, 2, 3; a form number
// column leads the repeated columns; the rating shows its answers, the
// date question its dates.
TEST_F(DataTblTest, TheGridHasARowNumberColumnAndARowPerForm) {
    std::vector<TallyForm> forms = Rated(3);
    for (TallyForm& f : forms)
        f.date = 40000;
    LoadForms(forms);
    Options() = DTBL_ROW_NUMBER;
    Columns({-1, 1, 5});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const TABLE_GRID* g = RptTbl_Grid(tile.rptTable);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->rows, 4);
    ASSERT_EQ(g->cols, 4);
    // Dates stand right-aligned on one line.
    EXPECT_FALSE(Text(1, 3).empty());
    EXPECT_EQ(TblCell_Align(*RptTbl_Cell(tile.rptTable, 1, 3)), 2);
    EXPECT_FALSE(RptTbl_Cell(tile.rptTable, 1, 3)->flags & TBLCELL_WRAP);
    EXPECT_EQ(g->stubCols, 2) << "row numbers and the repeated form number";
    EXPECT_EQ(Text(0, 0), "Row Number");
    EXPECT_EQ(Text(0, 1), "Form Number");
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Text(r, 0), std::to_string(r));
        EXPECT_EQ(Text(r, 1), std::to_string(r));
        EXPECT_EQ(Text(r, 2), std::to_string(r)) << "rating r as its number";
    }
    EXPECT_EQ(TblCell_Align(*RptTbl_Cell(tile.rptTable, 1, 0)), 2);
    EXPECT_GT(g->pieceCount, 0);
}

// A grid wider than the figure asks for more width: the repeated columns
// and the widest other one, with its padding, and 100 twips.
TEST_F(DataTblTest, AGridTooWideAsksForTheRepeatedColumnsAndItsWidestOther) {
    std::vector<TallyForm> forms = Rated(2);
    forms[0].written = "a rather long written answer for a narrow figure";
    LoadForms(forms);
    Columns({-1, 3});
    need = 0;
    ASSERT_EQ(Lay(2400), -1);
    const TABLE_GRID* g = RptTbl_Grid(tile.rptTable);
    const int pad = tile.rptTable->padding;
    EXPECT_EQ(need, g->colEntries[0].width + 2 * pad + g->colEntries[1].width + 2 * pad + 100);
    EXPECT_GT(need, 2400);
}

// 350 forms, no range end, the limit on: the grid lists 200 rows and its
// last page says "More forms -- change limit in Document Properties." on
// the line under the table.
TEST_F(DataTblTest, ACutGridPaintsTheMoreFormsNoticeOnItsLastPage) {
    LoadForms(Rated(350));
    Options() = DTBL_LIMIT_200;
    Columns({-1, 1});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    ASSERT_EQ(RptTbl_Grid(tile.rptTable)->rows, 201);
    const FIG_LAYOUT* l = tile.rhead->layouts;
    ASSERT_GT(l->endPage, 1);
    const int lh = Lh();
    // The notice's line: dark pixels on the last page, none on the first.
    auto inked = [&](int page) {
        const PAGE_PICTURE pic = Shot(page);
        int n = 0;
        for (int y = (l->endBottom - 3 * lh / 4) * 96 / 1440;
             y < (l->endBottom - lh / 4) * 96 / 1440; ++y)
            for (int x = 100; x < 96 * 4; ++x)
                n += (pic.pixels[size_t(y * pic.width + x)] & 0xFF) < 128;
        return n;
    };
    EXPECT_GT(inked(l->endPage), 20);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    Options() &= ~uint32_t(DTBL_CUT);
    EXPECT_EQ(inked(l->endPage), 0) << "no notice without the cut";
}

// The form list in HTML: one heading per form; written answers arrive as
// text.
TEST_F(DataTblTest, TheFormListWritesAHeadingPerFormAndEscapedAnswers) {
    std::vector<TallyForm> forms = Rated(2);
    forms[0].written = "<script>alert(1)</script> & more";
    forms[1].written = "fine";
    LoadForms(forms);
    Options() = DTBL_FORM_LIST;
    Columns({-1, 3});
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const LINE_BLOCK* b = LineList_Block(tile.lineList);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->itemCount, 2 * 3) << "a heading and two lines per form";
    const std::string text = HtmlWith(DataTbl_WriteHtml);
    HTML_DOC html(text);
    EXPECT_TRUE(html.errors.empty()) << html.errors[0];
    EXPECT_EQ(html.Count("//script"), 0);
    std::string all;
    for (const std::string& s : html.Strings("//text()"))
        all += s;
    EXPECT_NE(all.find("Form 1"), std::string::npos) << all;
    EXPECT_NE(all.find("Form 2"), std::string::npos) << all;
    EXPECT_NE(all.find("<script>alert(1)</script> & more"), std::string::npos) << all;
    int rc = 0;
    Tile_SetUpdFlags(&tile, 1, 1);
    HtmlWith(DataTbl_WriteHtml, &rc);
    EXPECT_EQ(rc, 0xD011);
    mu.ErrStat_Clear(3);
    Tile_SetUpdFlags(&tile, 0, 0);
}

// Pictures at 96 dpi against tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1
// writes them anew): six forms in the grid and in the form list.
TEST_F(DataTblTest, PicturesOfTheGridAndTheFormList) {
    std::vector<TallyForm> forms = Rated(6);
    forms[1].written = "A longer written answer that needs more than one line in its cell";
    forms[3].written = "short";
    LoadForms(forms);
    Columns({-1, 1, 6, 3});
    Fig_SetQstNumStyle(&tile, 2); // "Q%d: "
    struct Case {
        uint32_t options;
        const char* file;
    } cases[] = {{DTBL_ROW_NUMBER, "figures/datatbl_grid.png"},
                 {DTBL_FORM_LIST, "figures/datatbl_list.png"}};
    for (const Case& c : cases) {
        Options() = c.options;
        ASSERT_EQ(Lay(), 0) << std::hex << TopError();
        const PAGE_PICTURE pic = Shot(1);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        EXPECT_TRUE(ComparePicture(pic, c.file, PICTURE_TOLERANCE{0.005, 24})) << c.file;
    }
}

} // namespace
