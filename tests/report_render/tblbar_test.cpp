// Table + Bar figures: the bar scale and the bar of a row.
#include <gtest/gtest.h>

#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report_render/figdraw_tblbar.h"
#include "tests/report/tally_fixture.h"

namespace {

class TblBarTest : public TallyTest {};

TEST_F(TblBarTest, TheBarScaleComesFromTheStoredEndsTheStatisticOrTheValues) {
    LoadForms(std::vector<TallyForm>(1));
    const SCALE_RCD* rating = Qst_GetScale(Qst_ProjectStore(), 1); // 1 to 5
    ASSERT_NE(rating, nullptr);
    const float E = Tally_EmptyValue();
    const float positive[] = {2.5f, E, 4.0f};
    const float mixed[] = {-3.0f, 2.0f};
    const float none[] = {E, E};
    struct Case {
        const char* what;
        uint32_t stat;
        float storedLeft, storedRight;
        bool reversed;
        const float* values;
        int n;
        float left, right;
    } cases[] = {
        {"stored ends win", kTblBarMean, 10, 20, false, positive, 3, 10, 20},
        {"a Mean runs over the rating's values", kTblBarMean, E, E, false, positive, 3, 1, 5},
        {"best first: reversed", kTblBarMean, E, E, true, positive, 3, 5, 1},
        {"Top Box from 0 to 100", kTblBarTopBox, E, E, false, positive, 3, 0, 100},
        {"one stored end only is no range", kTblBarPercent, 5, E, false, positive, 3, 0, 100},
        {"all-positive sums start at 0", 16, E, E, false, positive, 3, 0, 4},
        {"values below 0 keep their least", 16, E, E, false, mixed, 2, -3, 2},
        {"no column with a value: 0 to 0", 16, E, E, false, none, 2, 0, 0},
    };
    for (const Case& c : cases) {
        float l = 0, r = 0;
        FigDraw_TblBarRange(c.stat, c.storedLeft, c.storedRight, nullptr, rating, c.reversed,
                            c.values, c.n, &l, &r);
        EXPECT_EQ(l, c.left) << c.what;
        EXPECT_EQ(r, c.right) << c.what;
    }
}

TEST(TblBarValueTest, ScalesIntoTheRangeAndLeavesNoValueEmpty) {
    int bar = -1;
    EXPECT_TRUE(FigDraw_TblBarValue(4.0f, 1, 5, false, &bar));
    EXPECT_EQ(bar, 750);
    // With a zero position the value itself is measured.
    EXPECT_TRUE(FigDraw_TblBarValue(-1.0f, -2, 2, true, &bar));
    EXPECT_EQ(bar, -250);
    EXPECT_FALSE(FigDraw_TblBarValue(Tally_EmptyValue(), 1, 5, false, &bar));
    EXPECT_FALSE(FigDraw_TblBarValue(3.0f, 0, 0, false, &bar)) << "an empty scale draws no bar";
}

} // namespace

// ---- The figure over real tallies ----

#include <string>

#include "report/qgroup.h"
#include "report/rptlbl.h"
#include "report_render/rpt_table.h"
#include "figkind_fixture.h"
#include "tests/support/html_parse.h"
#include "tests/support/picture_compare.h"

namespace {

class TblBarFigTest : public FigKindTest {
protected:
    void SetUp() override {
        FigKindTest::SetUp();
        UseTile(FIG_TYPE_TABLE_BAR, TILE_KIND_FIG_TBLBAR);
    }
    int Lay(bool pending = true) { return LayWith(FigDraw_TblBarLayout, 9360, pending); }
    void Bar(uint32_t stat) { tile.figTblBar->value88 = stat; }
    const TABLE_GRID* Grid() { return RptTbl_Grid(tile.rptTable); }
    const TABLE_CELL& Cell(int r, int c) { return *RptTbl_Cell(tile.rptTable, r, c); }
    std::string Text(int r, int c) {
        const char* t = TblCell_GetText(&Cell(r, c));
        return t ? t : "";
    }
    // The label, minimum and maximum of a range cell.
    std::vector<std::string> Range(int r, int c) {
        std::vector<std::string> out;
        const char* p = Cell(r, c).text;
        for (int k = 0; p && k < 3; ++k, p += std::strlen(p) + 1)
            out.emplace_back(p);
        return out;
    }
    std::string Html() { return HtmlWith(FigDraw_TblBarHtml); }
    PAGE_PICTURE Shot() {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = 1;
                FigDraw_TblBarPaint(&fig, p, 1, 0, &tile, &doc);
            },
            &pic);
        return pic;
    }
};

// The rating Q1 without crosstab, Mean as the bar: one body row "All Forms";
// the bar runs over the rating's values 1 to 5.
TEST_F(TblBarFigTest, AMeanBarWithoutCrosstabRunsOverTheRatingsValues) {
    fig.item.item = 1;
    fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS) | TS_MEAN;
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const TABLE_GRID* g = Grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->headRows, 2);
    ASSERT_EQ(g->rows, 3) << "one body row";
    EXPECT_EQ(Text(2, 0), "All Forms");
    // Header: the answer labels upright in the last header row, the range
    // cell of the bar column with the statistic's label and the limits.
    EXPECT_TRUE(Cell(1, 1).flags & TBLCELL_VERT);
    const int bar = g->cols - 1;
    EXPECT_EQ(TblCell_Kind(Cell(1, bar)), 4);
    EXPECT_EQ(Range(1, bar), (std::vector<std::string>{"Mean", "1", "5"}));
    // Ratings 1, 2, 3, 4, 5, 1: mean 16/6, (2.667 - 1) x 1000 / 4.
    ASSERT_EQ(TblCell_Kind(Cell(2, bar)), 3);
    EXPECT_EQ(Cell(2, bar).bar, 416);
    // A Totals column follows the answers; the Mean column holds its value.
    bool totals = false, mean = false;
    for (int c = 1; c < bar; ++c) {
        totals |= Text(1, c) == "Totals";
        mean |= Text(2, c) == "2.67";
    }
    EXPECT_TRUE(totals);
    EXPECT_TRUE(mean);
    // The values stack count over percent in one cell.
    EXPECT_EQ(Text(2, 1), "2\r\n33.3%");
    EXPECT_GT(tile.rhead->layouts->endBottom, 1440);
    EXPECT_GT(g->pieceCount, 0);
}

// Crosstabbed by Q6: a column whose forms have no rating has no Mean, so its
// bar cell stays empty and its Mean prints "--"; statistics that are all
// positive without stored ends start the scale at 0.
TEST_F(TblBarFigTest, AStatisticWithoutValueLeavesTheBarEmptyAndPositiveScalesStartAtZero) {
    std::vector<TallyForm> forms(6);
    for (int i = 0; i < 6; ++i) {
        forms[size_t(i)].wbox = i % 3 + 1;
        forms[size_t(i)].rating = i % 3 == 2 ? 0 : 2 + i % 2;
    }
    LoadForms(forms);
    fig.item.item = 1;
    fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS) | TS_MEAN;
    Crosstab({6});
    struct Case {
        uint32_t stat;
        const char* left;
        bool thirdEmpty;
    } cases[] = {{TS_MEAN, "1", true}, {16 /* Sum */, "0", false}};
    for (const Case& k : cases) {
        Bar(k.stat);
        ASSERT_EQ(Lay(), 0) << std::hex << TopError();
        const TABLE_GRID* g = Grid();
        ASSERT_EQ(g->rows, 2 + 3) << "a body row per crosstab column";
        const int bar = g->cols - 1;
        EXPECT_EQ(Range(1, bar)[1], k.left) << k.stat;
        EXPECT_EQ(TblCell_Kind(Cell(4, bar)), k.thirdEmpty ? 0 : 3) << k.stat;
        EXPECT_EQ(TblCell_Kind(Cell(2, bar)), 3) << k.stat;
    }
    const int meanCol = Grid()->cols - 2;
    EXPECT_EQ(Text(4, meanCol), "--");
    // The title cell names the crosstab question with its item's label.
    EXPECT_NE(Text(0, 0).find("First visit"), std::string::npos) << Text(0, 0);
}

// A question group used as crosstab (as the Executive Summary makes them
// for grids): one header row under the group's name, a row per group item
// and the whole group last; the Mean bars run over the rating's values.
TEST_F(TblBarFigTest, AGroupUsedAsCrosstabGivesOneHeaderRowAndTheWholeGroup) {
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {}, "Ratings");
    ASSERT_EQ(Fig_SetGroupAsXtab(&fig, g, 0, 1), 0);
    fig.item.item = 1;
    fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS) | TS_MEAN;
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const TABLE_GRID* t = Grid();
    EXPECT_EQ(t->headRows, 1);
    ASSERT_EQ(t->rows, 1 + 4) << "three items and the whole group";
    EXPECT_EQ(Text(0, 0), "Ratings");
    EXPECT_EQ(Text(4, 0), "Whole Group");
    EXPECT_EQ(Range(0, t->cols - 1), (std::vector<std::string>{"Mean", "1", "5"}));
    EXPECT_EQ(TblCell_Kind(Cell(4, t->cols - 1)), 3);
}

// Percent bars of Q6 in one column: a column per value kind (Counts before
// Percents), the answer rows with a Totals row, each answer's percent as a
// bar from 0 to 100, and the total's bar cell merged with the one above.
TEST_F(TblBarFigTest, PercentBarsOfOneColumnGiveAValueColumnPerKind) {
    Bar(kTblBarPercent);
    Label("Weighting box");
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    const TABLE_GRID* g = Grid();
    ASSERT_EQ(g->cols, 4);
    EXPECT_EQ(Text(1, 1), "Counts");
    EXPECT_EQ(Text(1, 2), "Percents");
    EXPECT_EQ(Range(1, 3), (std::vector<std::string>{"Percents", "0", "100"}));
    // Row 2: the first box, 2 forms of 6.
    EXPECT_EQ(Text(2, 1), "2");
    EXPECT_EQ(Text(2, 2), "33.3%");
    EXPECT_EQ(Cell(2, 3).bar, 333);
    int total = -1;
    for (int r = 2; r < g->rows; ++r)
        if (Text(r, 0) == "Totals") total = r;
    ASSERT_GT(total, 2);
    EXPECT_EQ(Text(total, 1), "6");
    EXPECT_EQ(Text(total, 2), "100.0%");
    EXPECT_TRUE(Cell(total, 3).flags & TBLCELL_MERGE_UP);
    // The item's label heads the stub; an empty first row over the values.
    EXPECT_EQ(Text(0, 0), "Weighting box");
    EXPECT_EQ(TblCell_Kind(Cell(0, 1)), 0);
    EXPECT_TRUE(Cell(0, 2).flags & TBLCELL_MERGE_LEFT);
}

// Both builds: an item without rows is "Table has zero rows" (60), as for
// Table figures (not "zero columns").
TEST_F(TblBarFigTest, BothBuildsGiveSixtyForAnItemWithoutRows) {
    fig.item.stat.stats = 0;
    for (uint32_t stat : {kTblBarPercent, uint32_t(TS_MEAN)}) {
        Bar(stat);
        EXPECT_EQ(Lay(), 60) << stat;
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
}

// Without pending updates the layout keeps the table and splits it again;
// with them it builds the table anew.
TEST_F(TblBarFigTest, WithoutPendingUpdatesTheKeptTableIsOnlySplitAgain) {
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    TblCell_SetText(RptTbl_Cell(tile.rptTable, 2, 0), "kept");
    ASSERT_EQ(Lay(false), 0) << std::hex << TopError();
    EXPECT_EQ(Text(2, 0), "kept");
    EXPECT_GT(Grid()->pieceCount, 0);
    ASSERT_EQ(Lay(true), 0);
    EXPECT_EQ(Text(2, 0), "All Forms");
}

// HTML, parsed: the bar column's header is an inner table of the label and
// the two limits; refused while updates are pending.
TEST_F(TblBarFigTest, HtmlWritesTheRangeCellAsAnInnerTable) {
    fig.item.item = 1;
    fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS) | TS_MEAN;
    ASSERT_EQ(Lay(), 0) << std::hex << TopError();
    HTML_DOC html(Html());
    EXPECT_TRUE(html.errors.empty()) << html.errors[0];
    const std::vector<std::string> inner = html.Strings("//table//td//table//td");
    ASSERT_GE(inner.size(), 3u);
    std::string all;
    for (const std::string& s : inner)
        all += "[" + s + "]";
    EXPECT_NE(all.find("Mean"), std::string::npos) << all;
    EXPECT_NE(all.find("[1]"), std::string::npos) << all;
    EXPECT_NE(all.find("[5]"), std::string::npos) << all;
    EXPECT_EQ(html.Count("//img"), 1) << "one bar";
    Tile_SetUpdFlags(&tile, 1, 1);
    int rc = 0;
    HtmlWith(FigDraw_TblBarHtml, &rc);
    EXPECT_EQ(rc, 0xD011);
    mu.ErrStat_Clear(3);
    Tile_SetUpdFlags(&tile, 0, 0);
}

// Pictures at 96 dpi against tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1
// writes them anew): percent bars and Mean bars of the rating Q1 by the
// three boxes of Q6.
TEST_F(TblBarFigTest, PicturesOfBothBuilds) {
    struct Case {
        uint32_t stat;
        ITEM_REF item;
        uint32_t stats;
        const char* file;
    } cases[] = {
        {kTblBarPercent, 1, uint32_t(FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS) | TS_MEAN,
         "figures/tblbar_percent.png"},
        {TS_MEAN, 1, uint32_t(FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS) | TS_MEAN,
         "figures/tblbar_mean.png"},
    };
    Crosstab({6});
    for (const Case& k : cases) {
        Bar(k.stat);
        fig.item.item = k.item;
        fig.item.stat.stats = k.stats;
        ASSERT_EQ(Lay(), 0) << std::hex << TopError();
        const PAGE_PICTURE pic = Shot();
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
        EXPECT_TRUE(ComparePicture(pic, k.file, PICTURE_TOLERANCE{0.005, 24})) << k.file;
    }
}

} // namespace
