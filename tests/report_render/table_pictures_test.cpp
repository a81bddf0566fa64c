// Table figures painted at 96 dpi and compared with the pictures kept in
// tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1 writes them anew): the Rows
// layout in the grey style and with lines between all cells, the Columns
// layout, and the second page of a table split over pages.
#include "table_fixture.h"
#include "report/rescale.h"
#include "tests/support/picture_compare.h"

namespace {

// Builds sixty synthetic forms, lays a table figure out over their tallies, paints one page into a
// bitmap and compares it with a kept picture. The tests set figure and tile options first, because
// the layout records the table pieces that the paint then draws. All four comparisons share this
// tolerance.
const PICTURE_TOLERANCE kTableTolerance{0.005, 24};

class TablePicturesTest : public TableFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        std::vector<TallyForm> forms(60);
        for (size_t i = 0; i < forms.size(); ++i) {
            // Any five consecutive forms from a multiple of five hold each rating once (forms 0 to
            // 4 get 1, 3, 5, 2, 4), and i / 5 shifts the next five to start at 2. Sixty forms thus
            // give 12 of each rating.
            forms[i].rating = int((i * 7 + i / 5) % 5) + 1;
            forms[i].wbox = int(i % 3) + 1;
        }
        // Replaces the seven forms the base fixture loaded.
        LoadForms(forms);
        // The entry for rating r is at index r + 2, so here each rating keeps an output of its
        // own.
        bins5 = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 2, 3, 4, 5}, 5, 4);
        // Ratings 1 and 2 go to output 1, 3 to output 2, and 4 and 5 to output 3: 24, 12 and 24
        // forms.
        bins3 = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 1, 2, 3, 3}, 3, 4);
        fig.item.item = 1;
        fig.item.rescale = int16_t(bins5);
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | TS_MEAN;
        Label("Overall rating of the visit");
        Fig_SetOptBits3(&tile, 0);
    }
    // Crosstab by the rating in three bins, under a banner heading.
    void RatingCrosstab(int items = 1) {
        // Parentheses matter: they make items copies of question 1, where braces would list two
        // elements. Crosstab allocates the banner, so the rescales can only be set after it.
        Crosstab(std::vector<ITEM_REF>(size_t(items), 1));
        for (int k = 0; k < items; ++k)
            fig.ownBanner->items[k].rescale1 = int16_t(bins3);
    }
    int bins5 = 0, bins3 = 0;
};

TEST_F(TablePicturesTest, RowsLayoutWithGreyTitles) {
    RatingCrosstab();
    fig.item.stat.stats |= TS_CHI_SQ;
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot(1);
    // Shot drops the paint's result, so a failed paint shows only on the error stack.
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/table_rows_grey.png", kTableTolerance));
}

TEST_F(TablePicturesTest, RowsLayoutWithLinesBetweenAllCells) {
    // Two banner items of three bins each give six columns.
    RatingCrosstab(2);
    Fig_SetOptBits3(&tile, 1);
    Fig_SetK7Bit3(&tile, 1);
    Fig_SetK7Bit2(&tile, 1); // percents below counts
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot(1);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/table_rows_lines.png", kTableTolerance));
}

TEST_F(TablePicturesTest, ColumnsLayout) {
    Stubs(4,
          FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | TS_MEAN | TS_MEDIAN | TS_STD_DEV | TS_MIN | TS_MAX,
          "Visit");
    // Stubs puts its items on Q6, so they are pointed at the rating afterwards.
    for (int k = 0; k < 4; ++k) {
        fig.stubs->items[k].item = 1;
        fig.stubs->items[k].rescale = int16_t(bins5);
    }
    Fig_SetOptBits3(&tile, 1);
    // Selects the Columns layout: a row per item and a column per statistic, with counts and
    // percents inside the label column.
    Fig_SetK7Bit1(&tile, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot(1);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/table_columns.png", kTableTolerance));
}

TEST_F(TablePicturesTest, SecondPageOfASplitTable) {
    RatingCrosstab();
    // Five answers, a total and a mean alone make 98 rows for 14 items, too tall for one page.
    Stubs(14, FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | TS_MEAN | TS_CHI_SQ, "Branch");
    for (int k = 0; k < 14; ++k) {
        fig.stubs->items[k].item = 1;
        fig.stubs->items[k].rescale = int16_t(bins5);
    }
    Fig_SetOptBits3(&tile, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    // The row count here is the number of pieces; with a single piece, page 2 would have no table
    // to compare.
    ASSERT_GE(Fig_GetRowCount(&tile), 2);
    const PAGE_PICTURE pic = Shot(2);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, "figures/table_split_page2.png", kTableTolerance));
}

} // namespace
