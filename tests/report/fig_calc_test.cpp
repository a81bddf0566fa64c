// Figure calculations: the columns of a figure (one whole column, banner
// items of one and two crosstab parts, plain columns, a question group used
// as crosstab), their header slots, positions and cells, checked against
// tests/data/tally_check.py where the figures come from seeded forms.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/base/files.h"
#include "project/doc.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/fig_calc.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/tally_item.h"
#include "tally_fixture.h"
#include "report/fig_tile.h"
#include "tiles/tile_ref.h"

namespace {

struct Item {
    uint32_t flags;
    ITEM_REF part1 = 0;
    ITEM_REF part2 = 0;
    int16_t formSel = 0;
};

// One column as the calculation gives it.
struct Column {
    int item, part1Col, part2Row;
    uint16_t part1Pos, part2Pos, flags;
    std::string label, legend;
    double count, percent;
};

class FigCalcTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        std::memset(static_cast<void*>(&doc), 0, sizeof doc);
        Fig_Init(&fig);
        fig.type = FIG_TYPE_TABLE;
        fig.item.item = 1;
        fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS) | TS_MEAN;
    }
    void TearDown() override {
        Tally_FreeFigCalc(&calc);
        Fig_FreeContents(&fig);
        TallyTest::TearDown();
    }
    // The figure's own banner.
    void Own(const std::vector<Item>& items, uint32_t flags = 0) {
        BANNER* b = nullptr;
        ASSERT_EQ(Banner_Resize(&b, int(items.size())), 0);
        b->flags = uint32_t(items.size()) | flags;
        b->sortOn = 1;
        for (size_t k = 0; k < items.size(); ++k) {
            b->items[k].flags = items[k].flags;
            b->items[k].part1 = items[k].part1;
            b->items[k].part2 = items[k].part2;
            b->items[k].formSel = items[k].formSel;
            // Every answer position, not only those given.
            b->items[k].bins1.binFlags = b->items[k].bins2.binFlags = 0;
        }
        fig.ownBanner = b;
        fig.flags |= FIG_XTAB;
    }
    int New() {
        Tally_FreeFigCalc(&calc);
        return Tally_NewFigCalc(&calc, &fig, &doc, nullptr, 0);
    }
    std::vector<Column> Columns() {
        std::vector<Column> out;
        EXPECT_EQ(Tally_ResetFigCalc(calc), 0);
        int r = 0;
        while ((r = Tally_NextFigColumn(calc)) == 0 && out.size() < 600) {
            Column c{calc->curItem,
                     calc->part1Col,
                     calc->part2Row,
                     calc->part1Pos,
                     calc->part2Pos,
                     calc->flags,
                     calc->headTexts[0],
                     calc->legend,
                     0,
                     0};
            EXPECT_EQ(Tally_GetCellValue(calc, 2, &c.count, &c.percent), 0);
            out.push_back(c);
        }
        EXPECT_EQ(r, -1);
        EXPECT_EQ(int(out.size()), calc->colCount);
        return out;
    }
    // The counts of the figure item's answer rows in the current column.
    std::vector<float> RowCounts() {
        TALLY_ITEM t;
        std::vector<float> counts;
        EXPECT_EQ(Tally_BeginItem(&t, fig.type, &fig.item, calc, nullptr, 0, 1), 0);
        while (Tally_NextItemRow(&t, 0, 1) == 0)
            if (!t.stat) counts.push_back(t.count);
        Tally_EndItem(&t);
        return counts;
    }
    void Forms(const std::vector<std::pair<int, int>>& wboxRating) {
        std::vector<TallyForm> forms(wboxRating.size());
        for (size_t k = 0; k < forms.size(); ++k) {
            forms[k].wbox = wboxRating[k].first;
            forms[k].rating = wboxRating[k].second;
        }
        LoadForms(forms);
    }

    DOCUMENT doc;
    FIGURE fig;
    FIG_CALC* calc = nullptr;
};

} // namespace

TEST_F(FigCalcTest, WithoutCrosstabOneColumnAndNoHeaders) {
    Forms({{1, 1}, {2, 3}});
    ASSERT_EQ(New(), 0);
    EXPECT_EQ(calc->mode, FIGCALC_ONE_COLUMN);
    const std::vector<Column> cols = Columns();
    ASSERT_EQ(cols.size(), 1u);
    EXPECT_EQ(calc->headPresent, 0);
    EXPECT_EQ(Tally_FindHeadSlot(calc, -1, 0, 0), -1);
    EXPECT_EQ(Tally_FindHeadSlot(calc, -1, 1, 1), -1);
    EXPECT_EQ(RowCounts(), (std::vector<float>{1, 0, 1, 0, 0, 0}));
    // Positioning past the columns is refused; the column count is fine.
    EXPECT_EQ(Tally_SeekFigColumn(calc, 1), 0);
    EXPECT_EQ(Tally_SeekFigColumn(calc, 2), 0xD011);
    ClearErrors();
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, CrosstabColumnsAgreeWithTheScript) {
    const std::vector<TallyForm> forms = Seeded(2000, 7160);
    LoadForms(forms);
    const std::string csv = Path("forms.csv");
    const std::string text = Csv(forms);
    ASSERT_TRUE(pbase::WriteFileAtomic(csv, text.data(), text.size()));
    const auto want = RunScript(csv, "figures");
    ASSERT_TRUE(want.count("fig.cell.4")) << "python3 and tests/data/tally_check.py are needed";

    // Q6's three boxes and the forms without an answer, headed by Q6's text.
    Own({{uint32_t(BANNER_KIND_2D) | BNI_NO_ANSWERS | BNI_XTAB_LABEL, 6}});
    BANNER* own = fig.ownBanner;
    own->items[0].xtabLabel = projutil::DupStr(&mu, "Boxes");
    ASSERT_EQ(New(), 0);
    EXPECT_EQ(calc->mode, FIGCALC_BANNER);
    EXPECT_EQ(calc->headRows, 2);
    ASSERT_EQ(Tally_ResetFigCalc(calc), 0);
    const uint16_t positions[] = {1, 2, 3, 0xFFFF};
    const char* legends[] = {"a", "b", "c", "d"};
    for (int c = 1; c <= 4; ++c) {
        ASSERT_EQ(Tally_NextFigColumn(calc), 0);
        EXPECT_EQ(calc->part1Pos, positions[c - 1]);
        EXPECT_EQ(calc->legend[0], legends[c - 1][0]);
        EXPECT_EQ(bool(calc->flags & FIGCALC_NEW_ITEM), c == 1);
        EXPECT_EQ(bool(calc->flags & FIGCALC_LAST_IN_ROW), c == 4);
        // Slot 0 the column's label each time; slot 1 Q6's text spans all.
        EXPECT_EQ(Tally_FindHeadSlot(calc, -1, 0, 0), 0);
        EXPECT_EQ(Tally_FindHeadSlot(calc, 0, 0, 0), c == 1 ? 1 : -1);
        EXPECT_EQ(Tally_FindHeadSlot(calc, 0, 1, 0), 1);
        EXPECT_EQ(calc->headRemaining[1], 5 - c);
        EXPECT_EQ(calc->headSpans[1], 4);
        double count = 0, pct = 0;
        ASSERT_EQ(Tally_GetCellValue(calc, 2, &count, &pct), 0);
        const std::string n = std::to_string(c);
        EXPECT_FLOAT_EQ(count, float(want.at("fig.cell." + n))) << c;
        EXPECT_NEAR(pct, want.at("fig.pct." + n), 1e-3) << c;
        const std::vector<float> rows = RowCounts();
        ASSERT_EQ(rows.size(), 6u);
        for (int r = 1; r <= 6; ++r)
            EXPECT_FLOAT_EQ(rows[size_t(r - 1)],
                            float(want.at("xtab.count." + std::to_string(r) + "." + n)))
                << r << "." << c;
    }
    EXPECT_EQ(Tally_NextFigColumn(calc), -1);
    // Seeking lands on the same column as stepping.
    ASSERT_EQ(Tally_SeekFigColumn(calc, 3), 0);
    EXPECT_EQ(calc->part1Pos, 3);
    EXPECT_EQ(calc->curCol, 3);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, EmptyRowsOfTwoPartItemsArePassedOver) {
    // Q6 inside Q1: ratings 1, 3 and 4 only, so part-2 row 2 is empty.
    Forms({{1, 1}, {2, 1}, {1, 3}, {3, 4}, {2, 4}});
    Own({{BANNER_KIND_3D, 6, 1}});
    ASSERT_EQ(New(), 0);
    const std::vector<Column> cols = Columns();
    struct Want {
        int col, row;
        bool newRow, lastRow;
    } want[] = {{1, 1, true, false},
                {2, 1, false, false},
                {1, 3, true, false},
                {2, 4, true, true},
                {3, 4, false, true}};
    ASSERT_EQ(cols.size(), 5u);
    for (size_t k = 0; k < cols.size(); ++k) {
        EXPECT_EQ(cols[k].part1Col, want[k].col) << k;
        EXPECT_EQ(cols[k].part2Row, want[k].row) << k;
        EXPECT_EQ(cols[k].part2Pos, want[k].row) << k;
        EXPECT_EQ(bool(cols[k].flags & FIGCALC_NEW_ROW), want[k].newRow) << k;
        EXPECT_EQ(bool(cols[k].flags & FIGCALC_LAST_ROW), want[k].lastRow) << k;
        EXPECT_FLOAT_EQ(cols[k].count, 1);
        EXPECT_FLOAT_EQ(cols[k].percent, 20);
    }
    // The part-2 label spans the row's visible columns.
    ASSERT_EQ(Tally_SeekFigColumn(calc, 4), 0);
    EXPECT_EQ(calc->headSpans[2], 2);
    EXPECT_EQ(calc->headRemaining[2], 2);
    EXPECT_EQ(calc->headSpans[3], 5);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, EmptyCellsHideUnlessTheItemShowsThem) {
    Forms({{0, 1}, {0, 2}});
    Own({{BANNER_KIND_2D, 6}});
    EXPECT_EQ(New(), TP_EMPTY);
    BANNER* own = fig.ownBanner;
    own->items[0].flags |= BNI_SHOW_EMPTY;
    ASSERT_EQ(New(), 0);
    const std::vector<Column> cols = Columns();
    ASSERT_EQ(cols.size(), 3u);
    for (const Column& c : cols) {
        EXPECT_FLOAT_EQ(c.count, 0);
        EXPECT_TRUE(Tally_IsEmptyValue(c.percent));
    }
    // 500 columns in all are fine, 501 too many: 83 items of Q1's six
    // answers and plain columns.
    for (int plain : {2, 3}) {
        std::vector<Item> many(83, Item{uint32_t(BANNER_KIND_2D) | BNI_SHOW_EMPTY, 1});
        many.insert(many.end(), size_t(plain), Item{BANNER_KIND_FILTER});
        Fig_FreeContents(&fig);
        Fig_Init(&fig);
        fig.item.item = 6;
        Own(many);
        EXPECT_EQ(New(), plain == 2 ? 0 : 65) << 498 + plain;
        if (plain == 2) {
            EXPECT_EQ(calc->colCount, 500);
        }
    }
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, PlainColumnsAndTheirCells) {
    Forms({{1, 1}, {2, 3}, {0, 0}});
    // A plain column without a label or select reads "Overall" under flag
    // 0x400; its cell counts the forms.
    Own({{BANNER_KIND_FILTER}, {BANNER_KIND_2D, 6}}, BANNER_OVERALL);
    ASSERT_EQ(New(), 0);
    const std::vector<Column> cols = Columns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].label, "Overall");
    EXPECT_TRUE(cols[0].flags & FIGCALC_OVERALL);
    EXPECT_FLOAT_EQ(cols[0].count, 3);
    EXPECT_TRUE(Tally_IsEmptyValue(cols[0].percent));
    EXPECT_EQ(cols[1].item, 2);
    EXPECT_TRUE(cols[1].flags & FIGCALC_NEW_ITEM);
    // Without the flag the column has no text of its own.
    BANNER* own = fig.ownBanner;
    own->flags &= ~BANNER_OVERALL;
    ASSERT_EQ(New(), 0);
    EXPECT_EQ(Columns()[0].label, "");

    // Cell texts: percent and count, joined, in parentheses.
    ASSERT_EQ(Tally_SeekFigColumn(calc, 2), 0);
    char pct[20], cnt[20], joined[40];
    // Without a tile nothing is shown.
    EXPECT_EQ(Tally_FmtCellPctCount(calc, 1, pct, 0, cnt, joined, 1), 0);
    EXPECT_STREQ(pct, "");
    EXPECT_STREQ(joined, "()");
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, AWeightedOverallColumnIsHeadedOverall) {
    // The weighted crosstab: every column takes the select of sample weights
    // 2 and 0.5. The plain column is still the overall one and says so; its
    // count is the weighted count. A select with a name heads the columns
    // it spans.
    Forms({{1, 1}, {2, 3}, {2, 2}});
    const int sel = AddSel(nullptr, Weights(2, 0.5f, 1));
    Own({{BANNER_KIND_FILTER, 0, 0, int16_t(sel)}, {BANNER_KIND_2D, 6, 0, int16_t(sel)}},
        BANNER_OVERALL);
    ASSERT_EQ(New(), 0);
    const std::vector<Column> cols = Columns();
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_EQ(cols[0].label, "Overall");
    EXPECT_FLOAT_EQ(cols[0].count, 3);
    EXPECT_NE(cols[1].label, "Overall");
    FORM_SEL* fs = FormSel_Get(FormSel_ProjectList(), sel);
    ASSERT_TRUE(fs);
    fs->name = projutil::DupStr(&mu, "Weighted");
    ASSERT_EQ(New(), 0);
    ASSERT_EQ(Tally_ResetFigCalc(calc), 0);
    ASSERT_EQ(Tally_NextFigColumn(calc), 0);
    EXPECT_STREQ(calc->headTexts[0], "Overall");
    EXPECT_STREQ(calc->headTexts[4], "Weighted");
    EXPECT_EQ(calc->headSpans[4], 3);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, ReportOnStepsMarkTheColumnKeys) {
    // Report-on stepping walks a banner without a figure.
    Forms({{1, 1}, {2, 3}});
    Own({{BANNER_KIND_FILTER}, {BANNER_KIND_2D, 6}});
    ASSERT_EQ(Tally_NewBannerCalc(&calc, nullptr, fig.ownBanner, &doc, nullptr, 0, 1), 0);
    ASSERT_EQ(calc->colCount, 3); // the plain column and Q6's boxes 1 and 2
    ASSERT_EQ(Tally_ResetFigCalc(calc), 0);
    while (Tally_NextFigColumn(calc) == 0)
        EXPECT_EQ(calc->colKey.options & 1, 1u) << calc->curCol;
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, SetUpLeavesTheFigureAlone) {
    // The sort-on item out of range and the sorting of an ordered part are
    // put right in the calculation's copy only.
    Forms({{1, 1}, {2, 3}});
    Own({{BANNER_KIND_2D, 1}});
    BANNER* own = fig.ownBanner;
    own->sortOn = 7;
    own->items[0].bins1 = BIN_SORT{0, 3, 0x11};
    ASSERT_EQ(New(), 0);
    const BANNER* copy = calc->banner;
    EXPECT_NE(copy, own);
    EXPECT_EQ(copy->sortOn, 1);
    EXPECT_EQ(copy->items[0].bins1.sort, 0);
    EXPECT_EQ(own->sortOn, 7);
    EXPECT_EQ(own->items[0].bins1.sort, 3);
    EXPECT_EQ(own->items[0].bins1.binFlags, 0x11);
    // A banner number that names no banner is the figure's problem.
    fig.banner = 40;
    EXPECT_EQ(New(), 45);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, GroupColumnsEndWithTheWholeGroup) {
    Forms({{1, 1}, {2, 3}, {3, 1}});
    const int g = AddItemGroup(QG_KIND_SCALES, {6, 6, 6}, {}, "Boxes");
    Own({{BANNER_KIND_GROUP, GroupRef(g)}}, BANNER_WHOLE_GROUP);
    ASSERT_EQ(New(), 0);
    EXPECT_EQ(calc->mode, FIGCALC_GROUP_COLUMNS);
    EXPECT_EQ(calc->headRows, 2);
    const std::vector<Column> cols = Columns();
    ASSERT_EQ(cols.size(), 4u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_FALSE(cols[k].flags & FIGCALC_WHOLE_GROUP);
    EXPECT_TRUE(cols[3].flags & FIGCALC_WHOLE_GROUP);
    const ITEM_REF gref = GroupRef(g);
    EXPECT_EQ(cols[3].label, ItemRef_GetText(&gref));
    EXPECT_EQ(calc->colItem, GroupRef(g));
    // The group's name heads every column.
    EXPECT_STREQ(calc->headTexts[1], "Boxes");
    EXPECT_EQ(calc->headSpans[1], 4);
    EXPECT_EQ(calc->headRemaining[1], 1);
    // A group column's rows are its item's answers.
    ASSERT_EQ(Tally_SeekFigColumn(calc, 2), 0);
    EXPECT_EQ(calc->part1Col, 2);
    EXPECT_EQ(calc->colItem, 6);
    EXPECT_EQ(calc->headRemaining[1], 3);
    fig.item.item = 6;
    EXPECT_EQ(RowCounts(), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, GroupColumnsSortByTheirStatistic) {
    // Q1 through three rescales: means 0.75 and 1.25, and one without.
    Forms({{0, 1}, {0, 1}, {0, 1}, {0, 5}, {0, 0}});
    const int a = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 1, 2, 3, 3}, 3, 4);
    const int b = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 3, 3, 2, 1, 1}, 3, 4);
    const int c = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 0, 0, 0, 0, 0}, 3, 4);
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {c, b, a});
    struct Case {
        uint32_t bits;
        std::vector<float> means;
    } cases[] = {
        {0x800, {0.75f, 1.25f, -1}}, {0x1000, {1.25f, 0.75f, -1}}, {0, {-1, 1.25f, 0.75f}}};
    for (const Case& k : cases) {
        Fig_FreeContents(&fig);
        Fig_Init(&fig);
        fig.type = FIG_TYPE_TABLE;
        fig.item.item = 1;
        fig.item.stat.stats = uint32_t(FIG_SHOW_COUNTS) | TS_MEAN;
        Own({{uint32_t(BANNER_KIND_GROUP) | k.bits, GroupRef(g)}});
        ASSERT_EQ(New(), 0);
        std::vector<float> means;
        ASSERT_EQ(Tally_ResetFigCalc(calc), 0);
        while (Tally_NextFigColumn(calc) == 0) {
            TALLY_ITEM t;
            ASSERT_EQ(Tally_BeginItem(&t, fig.type, &fig.item, calc, nullptr, 0, 1), 0);
            const float m = Tally_GetStat(t.rowEntry, TS_MEAN, 0, 1, 1);
            means.push_back(Tally_IsEmptyValue(m) ? -1 : m);
            Tally_EndItem(&t);
        }
        ASSERT_EQ(means.size(), 3u);
        for (size_t n = 0; n < 3; ++n)
            EXPECT_FLOAT_EQ(means[n], k.means[n]) << k.bits << " " << n;
    }
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(FigCalcTest, CellTexts) {
    // Column 1 of Q6 holds 3 of 24 forms: 12.5%. The plain column has no
    // percent.
    std::vector<std::pair<int, int>> forms(24, {2, 1});
    forms[0].first = forms[1].first = forms[2].first = 1;
    Forms(forms);
    Own({{BANNER_KIND_2D, 6}, {BANNER_KIND_FILTER}});
    TILE_REF tile{};
    Tile_NewRef(&tile, 7, 1, nullptr, nullptr);
    ASSERT_EQ(projutil::TopErr(&mu), 0);
    ASSERT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &tile, 0), 0);
    struct Case {
        int column, pcts, counts, countDecimals;
        const char *pct, *count, *joined;
    } cases[] = {
        {1, 1, 1, 0, "12.5%", "3", "(12.5%, 3)"},
        {1, 0, 1, 0, "", "3", "(3)"},
        {1, 0, 0, 0, "", "", "()"},
        {1, 1, 0, 0, "12.5%", "", "(12.5%)"},
        {1, 1, 1, 2, "12.5%", "3.00", "(12.5%, 3.00)"},
        {3, 1, 1, 0, "", "24", "(24)"},
    };
    for (const Case& k : cases) {
        Fig_SetShowPcts(&tile, k.pcts);
        Fig_SetShowCounts(&tile, k.counts);
        ASSERT_EQ(Tally_SeekFigColumn(calc, k.column), 0);
        char pct[20], cnt[20], joined[40];
        EXPECT_EQ(Tally_FmtCellPctCount(calc, 1, pct, k.countDecimals, cnt, joined, 1), 0);
        EXPECT_STREQ(pct, k.pct);
        EXPECT_STREQ(cnt, k.count);
        EXPECT_STREQ(joined, k.joined);
    }
    // Without parentheses, and with only the joined text asked for: 12.5%
    // without decimals, a half rounded away from zero.
    char joined[40];
    ASSERT_EQ(Tally_SeekFigColumn(calc, 1), 0);
    EXPECT_EQ(Tally_FmtCellPctCount(calc, 0, nullptr, 0, nullptr, joined, 0), 0);
    EXPECT_STREQ(joined, "13%, 3");
    Tally_FreeFigCalc(&calc);
    Tile_ClearRef(&tile, 1);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}
