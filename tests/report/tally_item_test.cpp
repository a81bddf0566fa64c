// Item tallies of plain questions in a figure of one whole column: the
// answer rows with counts, percents and cumulative figures, the no-answer
// row on the total base, and the statistic rows.
#include <cstring>
#include <string>

#include "questionnaire/scale.h"
#include "questionnaire/qst_store.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report/tally_item.h"
#include "tally_fixture.h"

namespace {

// Values copied out of the TALLY_ITEM row by row, because the next Tally_NextItemRow call writes
// its results into that same item.
struct Row {
    uint32_t position;
    float count, percent, cumPercent;
    uint32_t stat;
};

class TallyItemTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        // Q6 (one answer of 3 boxes): boxes 1, 2, 3, 1, and one form without.
        std::vector<TallyForm> forms(5);
        // Box 0 is the form without an answer. The counts are therefore 2, 1 and 1, on an answered
        // base of 4 and a total base of 5.
        const int boxes[] = {1, 2, 3, 1, 0};
        for (size_t i = 0; i < forms.size(); ++i)
            forms[i].wbox = boxes[i];
        LoadForms(forms);
        // calc has no initializer, so the memset gives its pointers (tile among them) their null
        // start. The column key is cleared after it, since a later memset would wipe whatever
        // Tally_ClearKey stores.
        std::memset(&calc, 0, sizeof calc);
        calc.mode = FIGCALC_ONE_COLUMN;
        Tally_ClearKey(&calc.colKey);
    }
    // Runs one complete pass: begin, next until a nonzero return, end. It also checks that the
    // number of rows delivered equals the totalRows announced by the begin.
    std::vector<Row> Rows(FIG_ITEM& fi) {
        TALLY_ITEM t;
        EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 7, 1), 0);
        // The 7 handed to Tally_BeginItem must come back untouched in callerWord.
        EXPECT_EQ(t.callerWord, 7u);
        std::vector<Row> rows;
        while (Tally_NextItemRow(&t, 1, 0) == 0) {
            rows.push_back({t.position, t.count, t.percent, t.cumPercent, t.stat});
            // The texts go to the fixture and are not cleared here, so their indexes match the
            // returned rows just for the first call that yields any.
            texts.push_back(t.rowText);
            // Leaves the loop at 21 rows, so a walk that fails to report its end cannot hang the
            // test.
            if (rows.size() > 20) break;
        }
        EXPECT_EQ(int(rows.size()), t.totalRows);
        Tally_EndItem(&t);
        EXPECT_EQ(t.rowEntry, nullptr);
        return rows;
    }
    // stats carries two kinds of bits in one word: the FIG_SHOW_ bits choose what the answer rows
    // display, and the TS_ bits add one statistic row apiece. flags is a separate word and
    // selects, for example, the percent base.
    FIG_ITEM Item(uint32_t stats, uint32_t flags = 0) {
        FIG_ITEM fi{};
        fi.item = 6; // Q6
        fi.flags = flags;
        fi.stat.stats = stats;
        fi.stat.boxes = 0x11;
        return fi;
    }
    FIG_CALC calc;
    std::vector<std::string> texts;
};

} // namespace

TEST_F(TallyItemTest, AnsweredBaseRowsThenStatistics) {
    FIG_ITEM fi = Item(FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | FIG_SHOW_CUM_PERCENTS | TS_MEAN);
    const std::vector<Row> rows = Rows(fi);
    ASSERT_EQ(rows.size(), 4u);
    const float counts[] = {2, 1, 1};
    float cum = 0;
    for (int r = 0; r < 3; ++r) {
        cum += counts[r];
        EXPECT_EQ(rows[size_t(r)].position, uint32_t(r + 1));
        EXPECT_FLOAT_EQ(rows[size_t(r)].count, counts[r]);
        // On the answered base of 4 the percents are 50, 25 and 25, and the cumulative ones 50, 75
        // and 100. The form without an answer counts in neither.
        EXPECT_FLOAT_EQ(rows[size_t(r)].percent, counts[r] * 100 / 4);
        EXPECT_FLOAT_EQ(rows[size_t(r)].cumPercent, cum * 100 / 4);
    }
    EXPECT_FLOAT_EQ(rows[2].cumPercent, 100);
    // A statistic row stands for no answer, so its position is 0 and stat tells which statistic it
    // holds.
    EXPECT_EQ(rows[3].position, 0u);
    EXPECT_EQ(rows[3].stat, TS_MEAN);
    EXPECT_EQ(texts[3], "Mean");
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(TallyItemTest, TotalBaseAddsTheNoAnswerRow) {
    // Bit 1 of flags moves the percents to all 5 forms: the first box falls from 50 to 40 percent.
    FIG_ITEM fi = Item(FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS, 1u << 1);
    const std::vector<Row> rows = Rows(fi);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].position, kTallyPosNoAnswer);
    EXPECT_FLOAT_EQ(rows[3].count, 1); // 5 forms, 4 answered
    EXPECT_FLOAT_EQ(rows[0].percent, 2 * 100.0f / 5);
    // The no-answer row joins the running sum: 40, 60, 80, then 100. cumPercent is filled here
    // although the item does not ask for cumulative percents.
    EXPECT_FLOAT_EQ(rows[3].cumPercent, 100);
}

TEST_F(TallyItemTest, NoDisplayBitsNoStatisticsNoRows) {
    FIG_ITEM fi = Item(0);
    // An item with nothing to show is no error: the begin still returns 0 and the walk ends at
    // once with totalRows 0.
    EXPECT_TRUE(Rows(fi).empty());
    // Statistics alone give statistic rows only, lowest bit first.
    fi = Item(TS_MEAN | TS_SUM);
    const std::vector<Row> rows = Rows(fi);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].stat, TS_SUM);
    EXPECT_EQ(rows[1].stat, TS_MEAN);
}

TEST_F(TallyItemTest, GotoSkipsRowsAndMakesTheNext) {
    FIG_ITEM fi = Item(FIG_SHOW_COUNTS | FIG_SHOW_CUM_COUNTS | TS_MEAN);
    TALLY_ITEM t;
    ASSERT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
    ASSERT_EQ(t.totalRows, 4);
    // Rows 1 and 2 are counted on the way: row 3 carries the running sum.
    EXPECT_EQ(Tally_GotoItemRow(&t, 3, 0), 0);
    EXPECT_EQ(t.row, 3);
    EXPECT_EQ(t.position, 3u);
    EXPECT_FLOAT_EQ(t.cumCount, 4);
    EXPECT_FALSE(std::string(t.rowText).empty());
    // Row 3 is the last answer but not the last row, as the mean still follows. The two ends have
    // separate flags.
    EXPECT_TRUE(t.flags & TI_LAST_ANSWER);
    // The count is relative to the current row: 1 from row 3 makes row 4, the mean.
    EXPECT_EQ(Tally_GotoItemRow(&t, 1, 0), 0);
    EXPECT_EQ(t.stat, TS_MEAN);
    EXPECT_TRUE(t.flags & TI_LAST_ROW);
    EXPECT_EQ(Tally_NextItemRow(&t, 0, 0), -1);
    // Skipping as many rows as there are is refused.
    EXPECT_EQ(Tally_SkipItemRows(&t, 4), 0xD011);
    ClearErrors();
    Tally_EndItem(&t);
}

TEST_F(TallyItemTest, TheFigureItemIsNotChanged) {
    // Begin clears the binned flag of a checkbox item without Other; the
    // figure's own item keeps what it holds.
    FIG_ITEM fi = Item(FIG_SHOW_COUNTS);
    fi.bins = BIN_SORT{2.5f, 3, 0x11};
    TALLY_ITEM t;
    ASSERT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
    // item points into t itself, at the working copy where 0x11 has become 0x10. A TALLY_ITEM
    // copied by assignment would still point at the first one's work.
    EXPECT_EQ(t.item, &t.work);
    EXPECT_EQ(t.work.bins.binFlags, 0x10);
    Tally_EndItem(&t);
    EXPECT_FLOAT_EQ(fi.bins.bin, 2.5f);
    EXPECT_EQ(fi.bins.sort, 3);
    EXPECT_EQ(fi.bins.binFlags, 0x11);
}

TEST_F(TallyItemTest, BeginProblems) {
    TALLY_ITEM t;
    FIG_ITEM none = Item(FIG_SHOW_COUNTS);
    none.item = 0;
    // Item number 0 gives 37, while a number that no question has gives 38 below.
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &none, &calc, nullptr, 0, 1), 37);
    // After a failed begin the item can still be walked, which reports the end immediately, and is
    // still passed to Tally_EndItem.
    EXPECT_EQ(Tally_NextItemRow(&t, 0, 0), -1);
    Tally_EndItem(&t);
    FIG_ITEM missing = Item(FIG_SHOW_COUNTS);
    missing.item = 999;
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &missing, &calc, nullptr, 0, 1), 38);
    Tally_EndItem(&t);
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, nullptr, &calc, nullptr, 0, 1), 0xD001);
    ClearErrors();
    Tally_EndItem(&t);
}

namespace {

// Question-group breakdowns over the rating question Q1: ratings 1, 1, 1, 5
// and one form without an answer.
class BreakdownTest : public TallyTest {
protected:
    void SetUp() override {
        TallyTest::SetUp();
        std::vector<TallyForm> forms(5);
        const int ratings[] = {1, 1, 1, 5, 0};
        for (size_t i = 0; i < forms.size(); ++i)
            forms[i].rating = ratings[i];
        LoadForms(forms);
        std::memset(&calc, 0, sizeof calc);
        calc.mode = FIGCALC_ONE_COLUMN;
        Tally_ClearKey(&calc.colKey);
        Fig_Init(&fig);
        calc.fig = &fig;
    }
    // The figure's contents are freed before the base fixture is torn down, the reverse of the
    // order in SetUp.
    void TearDown() override {
        Fig_FreeContents(&fig);
        TallyTest::TearDown();
    }
    FIG_ITEM GroupItem(int group, uint32_t flags, uint32_t stats) {
        FIG_ITEM fi{};
        // GroupRef turns a group number into an item reference, which shares the field that
        // otherwise holds a plain question number.
        fi.item = GroupRef(group);
        fi.flags = flags;
        fi.stat.stats = stats;
        fi.stat.boxes = 0x11;
        return fi;
    }
    FIG_CALC calc;
    FIGURE fig;
};

} // namespace

TEST_F(BreakdownTest, BlocksPerComponentThenTheWholeGroup) {
    // The group takes Q1 three times, so all blocks must show the same figures. With flag 0x80 a
    // fourth block for the whole group follows them.
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1});
    FIG_ITEM fi = GroupItem(g, 0x80, FIG_SHOW_COUNTS | FIG_SHOW_CUM_PERCENTS | TS_MEAN);
    TALLY_ITEM t;
    ASSERT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
    ASSERT_TRUE(t.flags & TI_BREAKDOWN);
    ASSERT_EQ(t.componentCount, 4);
    // f is the length of one block, answer rows plus statistic rows.
    const int f = t.answerRows + t.statRows;
    ASSERT_GT(t.answerRows, 1);
    EXPECT_EQ(t.totalRows, 4 * f);
    std::vector<int> items;
    std::vector<std::string> legends;
    for (int block = 1; block <= 4; ++block) {
        // The block's legend stands until an answer row with texts.
        ASSERT_EQ(Tally_NextItemRow(&t, 0, 1), 0);
        EXPECT_EQ(t.component, block);
        items.push_back(t.componentItem);
        legends.push_back(t.legend);
        EXPECT_EQ(bool(t.flags & TI_FIRST_ROW), true);
        // Cumulative percents start again in every block: 3 of 4 answered
        // forms rated 1.
        EXPECT_FLOAT_EQ(t.count, 3);
        EXPECT_FLOAT_EQ(t.cumPercent, 75);
        // Starts at 2 because the block's first row was already taken above. When the loop ends, t
        // holds the block's last row, the mean.
        for (int r = 2; r <= f; ++r) {
            ASSERT_EQ(Tally_NextItemRow(&t, 0, 0), 0);
            if (r == t.answerRows) {
                EXPECT_FLOAT_EQ(t.cumPercent, 100);
            }
        }
        EXPECT_EQ(t.stat, TS_MEAN);
        EXPECT_TRUE(t.flags & TI_LAST_IN_BLOCK);
    }
    EXPECT_TRUE(t.flags & TI_LAST_ROW);
    EXPECT_EQ(Tally_NextItemRow(&t, 0, 0), -1);
    // componentItem numbers the components from 1, but the whole group is 255 and not 4.
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 255}));
    EXPECT_EQ(legends.back(), "wg");
    EXPECT_NE(legends[0], "wg");
    // Means of a rating scale that runs best first are drawn reversed.
    EXPECT_EQ(Tally_IsItemBestFirst(&t), 0);
    // t.scale is a pointer, so the bit is set in the record itself and has to be cleared again.
    // The result follows the flag at the time of the call, without a new begin.
    t.scale->rankFlags |= 1;
    EXPECT_EQ(Tally_IsItemBestFirst(&t), 1);
    t.scale->rankFlags &= ~1u;
    Tally_EndItem(&t);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(BreakdownTest, ComponentsSortByTheirStatisticEmptyLast) {
    // Three components of Q1 rescaled: A gives mean 0.75, B 1.25, C none.
    const int a = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 1, 2, 3, 3}, 3, 4);
    const int b = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 3, 3, 2, 1, 1}, 3, 4);
    const int c = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 0, 0, 0, 0, 0}, 3, 4);
    // The order c, a, b makes C item 1, A item 2 and B item 3. Sort bit 0x400 is falling, so B, A,
    // C reads 3, 2, 1; 0x200 is rising, so A, B, C reads 2, 3, 1. C stays last both ways, and
    // without a sort bit the group's own order holds.
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {c, a, b});
    // Value kind 0 means the group is usable; the group without items in the next test gives a
    // nonzero one.
    ASSERT_EQ(QGroup_GetValueKind(QGroup_Get(QGroup_ProjectList(), g)), 0);
    struct Case {
        uint32_t sortBits;
        std::vector<int> order;
    } cases[] = {{0x400, {3, 2, 1}}, {0x200, {2, 3, 1}}, {0, {1, 2, 3}}};
    for (const Case& k : cases) {
        FIG_ITEM fi = GroupItem(g, 0x100 | k.sortBits, uint32_t(FIG_SHOW_COUNTS) | TS_MEAN);
        fig.item = fi;
        TALLY_ITEM t;
        ASSERT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
        ASSERT_EQ(t.componentCount, 3);
        std::vector<int> order;
        std::vector<float> means;
        while (Tally_NextItemRow(&t, 0, 1) == 0) {
            // With one statistic requested, a block's last row is its mean row. The mean is read
            // during the walk because rowEntry belongs to the current component and is null after
            // Tally_EndItem.
            if (t.flags & TI_LAST_IN_BLOCK) {
                order.push_back(t.componentItem);
                means.push_back(Tally_GetStat(t.rowEntry, TS_MEAN, 0, 0, 0));
            }
        }
        EXPECT_EQ(order, k.order) << k.sortBits;
        if (k.sortBits == 0x400) {
            EXPECT_FLOAT_EQ(means[0], 1.25f);
            EXPECT_FLOAT_EQ(means[1], 0.75f);
        }
        Tally_EndItem(&t);
    }
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(BreakdownTest, UnusableGroupsGiveTheirProblem) {
    // A group without items reports its own problem; group columns without
    // a usable group give 81.
    const int empty = AddItemGroup(QG_KIND_SCALES, {});
    FIG_ITEM fi = GroupItem(empty, 0x80, FIG_SHOW_COUNTS);
    TALLY_ITEM t;
    // The expected problem is asked from the group itself, so the test is not tied to a particular
    // number.
    const int letter = QGroup_GetValueKind(QGroup_Get(QGroup_ProjectList(), empty));
    ASSERT_NE(letter, 0);
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), letter);
    Tally_EndItem(&t);
    calc.mode = FIGCALC_GROUP_COLUMNS;
    FIG_ITEM q = GroupItem(0, 0, FIG_SHOW_COUNTS);
    // Replaces the group reference with plain question 1, so the 81 comes from the column mode and
    // not from the item.
    q.item = 1;
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &q, &calc, nullptr, 0, 1), 81);
    Tally_EndItem(&t);
    // Both problems arrive as return values alone and leave the error stack empty.
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}

TEST_F(TallyItemTest, AQuestionItemIsNamedByItsNumberAndReportLabel) {
    QST_RCD* q6 = Qst_Get(Qst_ProjectStore(), 6);
    ASSERT_NE(q6, nullptr);
    // Text and report label differ on purpose, so the result shows which one was picked.
    Qst_SetText(q6, "How old are you?", 0);
    Qst_SetRptLabel(q6, "Age", 0);
    TILE_REF tile{};
    Tile_NewRef(&tile, TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
    Fig_SetQstNumStyle(&tile, 2);
    calc.tile = &tile;
    FIG_ITEM fi = Item(FIG_SHOW_COUNTS);
    TALLY_ITEM t;
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
    EXPECT_STREQ(t.itemText, "Q6: Age");
    Tally_EndItem(&t);
    // Without a figure tile the question's text names it.
    calc.tile = nullptr;
    EXPECT_EQ(Tally_BeginItem(&t, FIG_TYPE_TABLE, &fi, &calc, nullptr, 0, 1), 0);
    EXPECT_STREQ(t.itemText, "How old are you?");
    Tally_EndItem(&t);
    Tile_FreeSubRcds(&tile);
    EXPECT_EQ(projutil::TopErr(&mu), 0);
}
