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
