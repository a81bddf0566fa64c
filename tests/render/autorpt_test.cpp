// The automatic reports: the bins taken from the answers, the order of the
// Executive Summary's figures, the title block kept, names cut to 100
// characters, and the Data Table's figure built again in place.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "project/newdoc.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/languages.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "reports_fixture.h"

namespace {

class AutoRptTest : public ReportsTest {
protected:
    void SetUp() override {
        ReportsTest::SetUp();
        // Q3 takes long unique written answers: a text figure.
        auto* sl = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
        SCALE_RCD* w = Scale_GetRecord(sl, written);
        w->flags = (w->flags & ~0x780u) | 0x180u;
    }
    void Refresh(uint32_t kind, uint32_t refresh) {
        Doc(rpt)->rpt->flags |= kind | refresh;
        AutoRpt_Rebuild(Doc(rpt), rpt);
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        EXPECT_EQ(Doc(rpt)->rpt->flags & refresh, 0u) << "the refresh is done";
    }
    static TallyForm Form(float number, int day) {
        TallyForm f;
        f.hasNumber = true;
        f.number = number;
        f.date = day;
        return f;
    }
    int Count() { return Doc(rpt)->body->count; }
    int Kind(int n) { return Tile_GetKindAt(Doc(rpt)->body, n); }
};

TEST(AutoRptBins, NumbersDatesAndTimes) {
    struct {
        float lo, hi, width;
    } numbers[] = {{3, 47, 5}, {0, 1.5f, 0.2f}, {0, 6, 1}, {0, 60, 10}, {0, 13, 2}, {5, 5, 0}};
    for (const auto& c : numbers)
        EXPECT_NEAR(AutoRpt_NumberBinWidth(c.lo, c.hi), c.width, 1e-6) << c.lo << ".." << c.hi;
    struct {
        int span, code;
    } dates[] = {{20, -1},  {21, -2},  {30, -2},  {90, -2},   {91, -3},
                 {364, -3}, {365, -4}, {400, -4}, {1460, -4}, {1461, -5}},
      times[] = {{0, -10}, {7, -10}, {8, -11}, {16, -11}, {17, -12}, {24, -12}};
    for (const auto& c : dates)
        EXPECT_EQ(AutoRpt_DateBinCode(c.span), c.code) << c.span;
    for (const auto& c : times)
        EXPECT_EQ(AutoRpt_TimeBinCode(c.span), c.code) << c.span;
}

TEST_F(AutoRptTest, TheSummaryFollowsTheQuestionnaireAfterItsTitleBlock) {
    // 3 to 47 gives bins of 5; dates over 30 days code -2.
    std::vector<TallyForm> forms = {Form(3, 146000), Form(47, 146029), Form(20, 0)};
    LoadForms(forms);
    QstTile(4);
    QstTile(5);
    QstTile(1);
    Graphic(AUTO_TITLE);
    Graphic(AUTO_LOGO);
    Graphic(0); // an old generated tile goes
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);

    // Title, Logo, the questionnaire's order, then the questions no tile
    // shows in question order.
    ASSERT_EQ(Count(), 8);
    TILE_REF title = Tile(rpt, 1);
    EXPECT_EQ(Tile_GetAutoType(&title), AUTO_TITLE);
    EXPECT_EQ(Kind(2), TILE_KIND_RPT_GRAPHIC);
    const int order[] = {4, 5, 1, 2, 3, 6};
    for (int i = 0; i < 6; ++i) {
        const int n = i + 3;
        const FIGURE* f = FigOf(n);
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->item.item, order[i]) << n;
        const bool text = order[i] == 3;
        EXPECT_EQ(f->type, text ? 1 : 3) << n;
        EXPECT_EQ(Kind(n), text ? TILE_KIND_FIG_TEXT : TILE_KIND_FIG_TBLBAR) << n;
        TILE_REF t = Tile(rpt, n);
        EXPECT_EQ(Tile_GetUpdFlags(&t), 4) << n;
        EXPECT_EQ(std::string(Title(f)).rfind("Q" + std::to_string(order[i]) + ": ", 0), 0u)
            << Title(f);
    }
    // The settings' option word is the figures' statistics (a Table + Bar
    // without bit 0 since bit 19 is set); the tiles keep their own flag
    // word with the question-number style.
    EXPECT_EQ(FigOf(3)->item.stat.stats, 0xC0020u);
    EXPECT_EQ(FigOf(7)->item.stat.stats, 0xC0021u);
    TILE_REF bar = Tile(rpt, 3);
    EXPECT_EQ((bar.rhead->flags2 >> 25) & 7, 1u);
    EXPECT_FLOAT_EQ(FigOf(3)->item.bins.bin, 5);
    EXPECT_FLOAT_EQ(FigOf(4)->item.bins.bin, -2);
    // Multi-answer checkboxes list their answers by the settings; ratings
    // do not.
    EXPECT_EQ(FigOf(6)->item.bins.sort, 15);
    EXPECT_EQ(FigOf(5)->item.bins.sort, 0);

    // A second rebuild replaces the figures instead of adding to them.
    const int figures = Figures();
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);
    EXPECT_EQ(Count(), 8);
    EXPECT_EQ(Figures(), figures);
}

TEST_F(AutoRptTest, AGridGetsItsGroupFigureAndTheQuestionsOfItsOtherColumns) {
    LoadForms(std::vector<TallyForm>(2));
    // Rows Q1 and Q7 of a rating column, Q3 and Q8 of a written column.
    const int q7 = AddQst(rating), q8 = AddQst(written);
    GRID_RCD g;
    Grid_Init(&g, "Visit", nullptr);
    g.cols = 2;
    g.rows = 2;
    const int16_t cells[4] = {1, int16_t(q7), 3, int16_t(q8)};
    void* m = nullptr;
    mu.ShoAlloc(&m, int32_t(sizeof cells));
    std::memcpy(m, cells, sizeof cells);
    g.matrix = static_cast<int16_t*>(m);
    Lang_CreateLabelSet(&g.colHeads, 1);
    Lang_SetLabel(g.colHeads, 0, "Service", 0);
    Lang_SetLabel(g.colHeads, 0, "Why", 1);
    const int grid = Grid_Add(Store(), &g);
    Grid_LinkQsts(Store(), grid);
    ASSERT_EQ(Grid_SyncAutoGroups(Store(), grid, 0), 0);
    TILE_REF t = Append(qstnr, TILE_KIND_GRID);
    t.grid->gridNum = int16_t(grid);
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);

    // The group figure of the rating column, then the written column's
    // questions, then the questions outside the grid.
    ASSERT_EQ(Count(), 7);
    const FIGURE* qg = FigOf(1);
    EXPECT_EQ(qg->type, 3);
    EXPECT_TRUE(Fig_IsGroupAsXtab(qg));
    EXPECT_STREQ(Title(qg), ("QG " + std::to_string(grid) + ": Visit--Service").c_str());
    EXPECT_EQ(Kind(1), TILE_KIND_FIG_TBLBAR);
    const int order[] = {3, q8, 2, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FigOf(i + 2)->item.item, order[i]) << i;
}

TEST_F(AutoRptTest, EmptyAnswersMakeTextFiguresAndLongNamesAreCut) {
    LoadForms(std::vector<TallyForm>(3));
    Qst_SetText(Qst_Get(Store(), 1), std::string(150, 'x').c_str(), 0);
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);
    ASSERT_EQ(Count(), 6);
    const FIGURE* q1 = FigOf(1);
    ASSERT_NE(q1, nullptr);
    const std::string name = Title(q1);
    EXPECT_EQ(name.size(), 100u);
    EXPECT_EQ(name.substr(97), "...");
    const FIGURE* q4 = FigOf(4);
    EXPECT_EQ(q4->item.item, 4);
    EXPECT_EQ(q4->type, 1) << "no numbers: a text figure";
    EXPECT_FLOAT_EQ(q4->item.bins.bin, 1);
    EXPECT_EQ(Kind(4), TILE_KIND_FIG_TEXT);
    const FIGURE* q5 = FigOf(5);
    EXPECT_EQ(q5->type, 1) << "no dates: a text figure";
    EXPECT_FLOAT_EQ(q5->item.bins.bin, -1);
}

TEST_F(AutoRptTest, AnEmptyDatabaseKeepsOnlyTheTitleBlock) {
    Graphic(AUTO_TITLE);
    Graphic(0);
    Graphic(0);
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);
    EXPECT_EQ(Count(), 1);
    Clear(rpt);
    Doc(rpt)->rpt->flags &= ~uint32_t(RPT_EXSUMM);
    Graphic(0);
    Refresh(RPT_DATA_TABLE, RPT_DATA_TABLE_REFRESH);
    EXPECT_EQ(Count(), 0);
}

TEST_F(AutoRptTest, TheDataTableIsBuiltAgainInPlace) {
    Qst_Get(Store(), 6)->flags |= 0x20; // not in the Data Table
    Docs()->dataTable.flagSet = 0xFA;   // form items 1 and 3
    LoadForms(std::vector<TallyForm>(2));
    Graphic(AUTO_TITLE);
    Refresh(RPT_DATA_TABLE, RPT_DATA_TABLE_REFRESH);
    ASSERT_EQ(Count(), 2);
    ASSERT_EQ(Kind(2), TILE_KIND_FIG_DATATBL);
    const FIGURE* f = FigOf(2);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->type, 9);
    EXPECT_STREQ(Title(f), "Data Table");
    const FIG_ITEM_LIST* stubs = Stubs(f);
    ASSERT_NE(stubs, nullptr);
    ASSERT_EQ(stubs->count, 8);
    const int items[8][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 1}, {0, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(stubs->items[i].item, items[i][0]) << i;
        EXPECT_EQ(int((stubs->items[i].flags & FIGITEM_PROPERTY) >> 2), items[i][1]) << i;
    }
    TILE_REF t = Tile(rpt, 2);
    const int num = Fig_GetTileFigNum(&t);
    const int figures = Figures();
    Tile_SetUpdFlags(&t, 0, 0);

    // Again: the same tile and figure, flagged for tabulation.
    Qst_Get(Store(), 6)->flags &= ~0x20u;
    Refresh(RPT_DATA_TABLE, RPT_DATA_TABLE_REFRESH);
    ASSERT_EQ(Count(), 2);
    t = Tile(rpt, 2);
    EXPECT_EQ(Fig_GetTileFigNum(&t), num);
    EXPECT_EQ(Tile_GetUpdFlags(&t), 4);
    EXPECT_EQ(Figures(), figures);
    EXPECT_EQ(Stubs(FigOf(2))->count, 9);
}

// The new figures of a rebuild take the numbers the old ones had: the
// Summary's figures and a figure of another report made after them keep
// their numbers from one rebuild to the next (every open makes one, and
// the saved figures and tiles were renumbered by it).
TEST_F(AutoRptTest, ARebuildLeavesEveryFigureAtItsNumber) {
    LoadForms({Form(3, 146000), Form(47, 146029), Form(20, 0)});
    QstTile(1);
    QstTile(4);
    Graphic(AUTO_TITLE);
    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);
    auto numbers = [&] {
        std::vector<int> out;
        for (int n = 2; n <= Count(); ++n) {
            TILE_REF t = Tile(rpt, n);
            out.push_back(Fig_GetTileFigNum(&t));
        }
        return out;
    };
    const std::vector<int> summary = numbers();
    ASSERT_EQ(summary.size(), 6u);

    const int other = DocList_AddNewDoc(Docs(), DOC_RPT, "Mine", 0);
    ASSERT_GT(other, 0);
    FIGURE f;
    Fig_Init(&f);
    f.type = 3;
    const int mine = Fig_Insert(Fig_ProjectList(), &f, 0, 0);
    ASSERT_EQ(mine, Figures());
    const FIGURE* made = Fig_Get(Fig_ProjectList(), mine);
    TILE_REF t = Append(other, TILE_KIND_FIG_TBLBAR);
    Fig_SetTileFigNum(&t, mine);

    Refresh(RPT_EXSUMM, RPT_EXSUMM_REFRESH);
    EXPECT_EQ(numbers(), summary);
    EXPECT_EQ(Figures(), mine);
    t = Tile(other, 1);
    EXPECT_EQ(Fig_GetTileFigNum(&t), mine);
    EXPECT_EQ(Fig_Get(Fig_ProjectList(), mine), made);
}

} // namespace
