// Shown texts (number in front, variables expanded, the cache), computed
// indents and the marks of variable texts.
#include "../tiles/tiles_fixture.h"

#include "../questionnaire_store/store_fixture.h"
#include "project/docsettings.h"
#include "project/docvars.h"
#include "questionnaire/languages.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "tiles/tile_text.h"
#include "util/paint.h"
#include "util/ptc.h"

#include <cstdio>
#include <string>

namespace {

// Builds the three-byte code of a variable: 0xFF, 0xD3, then v as one byte. Var(1) expands to the
// page number in these tests and Var(11) to the tile's own number. v must not be 0, because the
// results are passed on through c_str() and would be cut there.
std::string Var(int v) {
    return std::string("\xFF\xD3") + char(v);
}

// Document n of the project numbers with "<n>." at each level and its page
// variable reads 5; the store holds questions 1 to 3 and the figure list
// figure 1.
class TileTextTest : public TilesProjectTest {
protected:
    // The base set-up has to run first, since the document, the store and the figure list used
    // here come from it. The ASSERT lines end the set-up early, before a null block could be
    // written through.
    void SetUp() override {
        TilesProjectTest::SetUp();
        n = AddDoc(DOC_QSTNR);
        ASSERT_GE(n, 1);
        d = Doc(n);
        ASSERT_NE(PtrOf(d->autoNum), nullptr);
        ASSERT_NE(PtrOf(d->qstnr), nullptr);
        num().flags = AUTONUM_ON;
        // Each level's format becomes the number variable followed by a period, so a tile numbered
        // 4 is shown with "4." in front.
        for (int i = 0; i < 3; ++i)
            std::snprintf(num().level[i], sizeof num().level[i], "%s.", Var(11).c_str());
        // The two entries serve levels 2 and 3: the tests below reach indent[1] with a tile at
        // level 3. Level 1 has no entry.
        num().indent[0] = num().indent[1] = TILE_AUTO;
        Doc_VarContext(d)->page = 5;
        for (int q = 1; q <= 3; ++q)
            ASSERT_EQ(Fixture_AddQ(Store(), 1), q);
        FIGURE f;
        Fig_Init(&f);
        f.type = FIG_TYPE_TABLE;
        ASSERT_EQ(Fig_Insert(Fig_ProjectList(), &f, 0, 1), 1);
        Fig_DetachContents(&f);
        // Every character 20 twips wide.
        for (int& w : widths)
            w = 100;
        // A width of 100 in an em of 1000 at font size 200 gives 100 * 200 / 1000 = 20 twips, so
        // the two characters of "4." measure 40.
        painter.charWidths = widths;
        painter.emSquare = 1000;
        painter.fontSize = 200;
        painter.flags |= PRINTPAINT::kWidthsCurrent | PRINTPAINT::kFontSelected;
    }
    // The tiles' sub-records are given back before the base class takes its own part of the
    // fixture down.
    void TearDown() override {
        for (TILE_REF& r : refs)
            Tile_FreeSubRcds(&r);
        TilesProjectTest::TearDown();
    }
    AUTONUM& num() { return *PtrOf(d->autoNum); }
    // The text of question q in the document's language.
    void SetQst(int q, const std::string& text) {
        Qst_SetText(Qst_Get(Store(), q), text.c_str(), d->language);
    }
    // The caption (which 0) or title (1) of figure 1.
    void SetFig(int which, const std::string& text) {
        FIGURE* f = Fig_Get(Fig_ProjectList(), 1);
        // ShoStrCpy takes the address of the pointer and may change it, so the field is read into
        // t and t is stored back afterwards.
        char* t = which == 0 ? f->caption : f->title;
        mu.ShoStrCpy(&t, text.c_str());
        (which == 0 ? f->caption : f->title) = t;
    }
    // The pointer returned points into refs and stays valid only while the vector does not
    // reallocate. Tests that keep several tiles therefore call refs.reserve(8) first and must stay
    // within that number.
    TILE_REF* New(int kind) {
        refs.emplace_back();
        Tile_NewRef(&refs.back(), kind, 1, nullptr, nullptr);
        return &refs.back();
    }
    // Makes a question tile for store question q whose level 1 number is the one given; the two
    // deeper levels are 1.
    TILE_REF* Question(int q, int number) {
        TILE_REF* r = New(TILE_KIND_QST);
        r->qst->qstNum = int16_t(q);
        const int32_t t[3] = {number, 1, 1};
        Tile_SetNumTriple(r, 0, t);
        return r;
    }
    // Turns a null result into "(null)", so that a tile without text differs from one with an
    // empty text. Some callers drop the result and want only the side effects: the cache, the
    // computed indents or a reported error.
    std::string Shown(TILE_REF* r, int row = 0) {
        const char* s = Tile_GetShownText(r, &painter, row, n);
        return s ? s : "(null)";
    }
    int n = 0;
    DOCUMENT* d = nullptr;
    PRINTPAINT painter;
    int widths[256];
    std::vector<TILE_REF> refs;
};

TEST_F(TileTextTest, NumberGoesAfterLeadingBlanksAndVariablesAreExpanded) {
    refs.reserve(8);
    SetQst(1, "\r\n What?");
    SetQst(2, "Page " + Var(1));
    SetQst(3, "Plain");
    TILE_REF* q1 = Question(1, 4);
    TILE_REF* q2 = Question(2, 5);
    TILE_REF* q3 = Question(3, 6);
    // Level 0 switches numbering off for this tile, so its number 6 must not appear.
    Tile_SetAutoNumLevel(q3, 0, 0);
    EXPECT_EQ(Shown(q1), "\r\n 4.What?");
    // The built text is kept with the paragraph: the number went in after the carriage return,
    // line feed and blank, not at the very start.
    EXPECT_STREQ(static_cast<const char*>(PtrOf(q1->para->cache24)), "\r\n 4.What?");
    EXPECT_EQ(Shown(q2), "5.Page 5");
    // Without number or variables the stored text is shown and the cache is
    // let go of.
    EXPECT_EQ(Shown(q3), "Plain");
    EXPECT_EQ(PtrOf(q3->para->cache24), nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // The number's width feeds the indents: level 2 with automatic indents
    // and the hanging option.
    num().flags |= AUTONUM_HANG;
    Tile_SetAutoNumLevel(q1, 0, 2);
    // Called for its side effect: building the numbered text measures the number and computes the
    // indents from that width.
    Shown(q1);
    // 360 is the automatic indent of level 2 and 40 the width of "4.". The first line hangs back
    // by the same 40, so the number starts at 360 and the text of all lines at 400.
    EXPECT_EQ(q1->para->calcLeftIndent, 360 + 40);
    EXPECT_EQ(q1->para->calcFirstIndent, -40);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileTextTest, GraphicsGridsAndReportTiles) {
    refs.reserve(8);
    TILE_REF* pg = New(TILE_KIND_PAGE_GRAPHIC);
    Tile_SetGraphicText(pg, "Title");
    EXPECT_EQ(Shown(pg), "Title") << "page graphics are never numbered";
    EXPECT_EQ(PtrOf(pg->pageGraphic->graphic.cache56), nullptr);

    TILE_REF* inl = New(TILE_KIND_INLINE);
    // The no-text mark stands for a deliberately empty text. Asking for the shown text gives null
    // and also clears the field.
    Tile_SetGraphicText(inl, Lang_GetNoTextMark());
    EXPECT_EQ(Shown(inl), "(null)");
    EXPECT_EQ(PtrOf(inl->graphic->text), nullptr) << "the marker's block is freed";

    TILE_REF* grid = New(TILE_KIND_GRID);
    // Here the field points at the mark itself and not at a heap block, so freeing it would be an
    // error. Row -1 asks for the grid's own text instead of a row's.
    grid->grid->text228 = const_cast<char*>(Lang_GetNoTextMark());
    EXPECT_EQ(Shown(grid, -1), "(null)");
    EXPECT_EQ(PtrOf(grid->grid->text228), nullptr) << "the marker itself is only let go of";
    // The test set nothing up for row 1 of this grid, so the request is reported. The error is
    // cleared because later operations do nothing while one is pending.
    Shown(grid, 1);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();

    SetFig(0, "First");
    SetFig(1, "Second " + Var(1));
    TILE_REF* fig = New(TILE_KIND_FIG_TEXT);
    fig->rhead->figNum = 1;
    EXPECT_EQ(Shown(fig, 0), "First") << "no layout entry: no number, no cache";
    // With a layout entry present the caption gets its outline number, here 2, and the built text
    // is stored in the entry. The title is expanded but gets no number.
    FIG_LAYOUT layout{};
    layout.outlineNum[0] = 2;
    fig->rhead->layouts = &layout;
    EXPECT_EQ(Shown(fig, 0), "2.First");
    EXPECT_EQ(Shown(fig, 1), "Second 5");
    // The built texts are heap blocks held by a local structure that no tile clean-up reaches, so
    // the test frees them itself.
    void* caches[2] = {layout.builtCaption, layout.builtTitle};
    for (void*& c : caches)
        mu.ShoFree(&c);
    // The tile must let go of the local layout before this scope ends; otherwise TearDown would
    // work on a tile pointing at dead stack memory.
    fig->rhead->layouts = nullptr;
    fig->rhead->figNum = 9;
    EXPECT_EQ(Shown(fig, 0), "(null)") << "a figure outside the list has no text";

    EXPECT_EQ(Tile_GetShownText(fig, nullptr, 0, n), nullptr);
    EXPECT_EQ(TopErr(), 0xD001);
    Clear();
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(TileTextTest, IndentsByTileAndRow) {
    refs.reserve(8);
    TILE_REF* q = Question(1, 1);
    // Level 1 without the hanging option: the tile's own indents.
    q->para->leftIndent = 100;
    // A first-line indent of -300 from a left indent of 100 would start at -200, so it is cut to
    // -100. The negative right indent becomes 0, and the answers start at 100 + 50 = 150.
    q->para->firstIndent = -300;
    q->para->rightIndent = -5;
    q->ans->indent = 50;
    Tile_CalcIndents(q, 0, n, 80);
    EXPECT_EQ(q->para->calcLeftIndent, 100);
    EXPECT_EQ(q->para->calcFirstIndent, -100) << "never left of the page";
    EXPECT_EQ(q->para->calcRightIndent, 0);
    EXPECT_EQ(q->ans->calcIndent, 150);
    // A set first-line indent turns the hanging option off.
    num().flags |= AUTONUM_HANG;
    Tile_SetAutoNumLevel(q, 0, 3);
    // The level's 500 is added to the tile's 100, giving 600. The first-line indent of -300 now
    // fits and is kept, and the number width of 80 plays no part.
    num().indent[1] = 500;
    Tile_CalcIndents(q, 0, n, 80);
    EXPECT_EQ(q->para->calcLeftIndent, 600);
    EXPECT_EQ(q->para->calcFirstIndent, -300);
    // Beside the previous tile with an automatic left indent: the
    // questionnaire's gap between tiles beside each other.
    q->para->leftIndent = TILE_AUTO;
    q->para->firstIndent = TILE_AUTO;
    Tile_SetBeside(q, 1);
    Tile_SetAutoNumLevel(q, 0, 0);
    d->qstnr->spacing[2] = 240;
    q->ans->flags |= 0x20; // right of the text: its own indent does not count
    Tile_CalcIndents(q, 0, n, 80);
    EXPECT_EQ(q->para->calcLeftIndent, 240);
    EXPECT_EQ(q->para->calcFirstIndent, 0);
    EXPECT_EQ(q->ans->calcIndent, 240);
    // Not beside, or with a left indent of its own: no gap.
    Tile_SetBeside(q, 0);
    Tile_CalcIndents(q, 0, n, 80);
    // Without the gap, an automatic left indent of a tile at level 0 comes to 0.
    EXPECT_EQ(q->para->calcLeftIndent, 0);
    Tile_SetBeside(q, 1);
    q->para->leftIndent = 30;
    Tile_CalcIndents(q, 0, n, 80);
    EXPECT_EQ(q->para->calcLeftIndent, 30);
    q->para->leftIndent = TILE_AUTO;

    // Grid rows: one entry per tile row, made on first use.
    TILE_REF* g = New(TILE_KIND_GRID);
    // Four bytes hold the two int16_t entries. The positive entry takes its indent from qRowIndent
    // and the -1 entry from headRowIndent.
    auto* rows = Block<int16_t>(4);
    rows[0] = 2;
    rows[1] = -1;
    g->grid->rowList = rows;
    g->grid->rowCount = 2;
    g->grid->qRowIndent = TILE_AUTO;
    g->grid->headRowIndent = 90;
    Tile_SetAutoNumLevel(g, 0, 0);
    g->grid->p96 = Block(4);
    Tile_CalcIndents(g, 1, n, 0);
    Tile_CalcIndents(g, 2, n, 0);
    // Rows are passed counting from 1 but stored from 0: rows 1 and 2 land in left[0] and left[1].
    // The automatic indent comes to 360, the set one stays 90.
    auto* left = static_cast<int16_t*>(g->grid->p136[1]);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left[0], 360);
    EXPECT_EQ(left[1], 90);
    // Three calls that must be refused with the same code: a row past rowCount, a negative number
    // width, and a row other than 0 on a question tile.
    Tile_CalcIndents(g, 3, n, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_CalcIndents(q, 0, n, -1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Tile_CalcIndents(q, 1, n, 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
}

TEST_F(TileTextTest, VariableTextsMarkThemselvesAndLaterTiles) {
    TILE_LIST* list = nullptr;
    Tile_NewList(&list, TILE_LIST_QST);
    SetQst(1, "Plain");
    SetQst(2, "On page " + Var(1));
    // Builds four tiles: a plain question, the one with a variable, the plain one again, and an
    // inline graphic for the 0. Inserting at count + 1 appends, so the order is kept.
    for (int q : {1, 2, 1, 0}) {
        TILE_REF t;
        Tile_NewRef(&t, q ? TILE_KIND_QST : TILE_KIND_INLINE, 1, nullptr, nullptr);
        if (q) t.qst->qstNum = int16_t(q);
        Tile_Insert(list, &t, list->count + 1, 0, nullptr, 1, 1, 0);
    }
    // The marks start from 0, so what is read back below was set by Tile_MarkVariableTexts alone.
    for (int i = 1; i <= 4; ++i)
        Tile_RcdSetUpdFlags(list->tiles[i - 1].rcd, 0, 0);
    EXPECT_EQ(Tile_MarkVariableTexts(list, n), 1);
    // The tile before the variable text stays unmarked, the variable text itself gets 4, and both
    // tiles after it get 1 although their own texts hold no variable.
    int want[] = {0, 4, 1, 1};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(Tile_RcdUpdFlags(list->tiles[i - 1].rcd), want[i - 1]) << i;
    // With the variable gone from the shared question text, the same list gives 0 and the last
    // tile stays unmarked.
    SetQst(2, "Plain");
    for (int i = 1; i <= 4; ++i)
        Tile_RcdSetUpdFlags(list->tiles[i - 1].rcd, 0, 0);
    EXPECT_EQ(Tile_MarkVariableTexts(list, n), 0);
    EXPECT_EQ(Tile_RcdUpdFlags(list->tiles[3].rcd), 0);
    Tile_FreeList(&list);
}

} // namespace
