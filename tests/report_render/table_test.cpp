// Table figures and their column headings over real tallies: the column and
// row walks, the heading geometry and the column groups, the label column,
// pieces over pages, and the report table behind HTML and text.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "appstate/intl.h"
#include "project/doc.h"
#include "report/qgroup.h"
#include "report/rescale.h"
#include "report_render/rpt_table.h"
#include "table_fixture.h"
#include "tests/support/html_parse.h"
#include "util/textwrap.h"
#include "webgen/web_out.h"

namespace {

class TableTest : public TableFigTest {
protected:
    FIG_CALC* calc = nullptr;
    FIG_ITER it{};
    void TearDown() override {
        FigIter_End(&it);
        Tally_FreeFigCalc(&calc);
        TableFigTest::TearDown();
    }
    int Begin(int mode) {
        Tally_FreeFigCalc(&calc);
        EXPECT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &tile, 1), 0);
        Lh();
        return FigIter_Begin(&it, &fig, &tile, &painter, calc, mode);
    }
    std::string Text(const std::function<int(VSTR*)>& write) {
        VSTR v;
        v.Initialize(0);
        EXPECT_EQ(write(&v), 0);
        std::string s = v.pText ? std::string(v.pText, size_t(v.nLength)) : std::string();
        v.DeAlloc();
        return s;
    }
    std::vector<std::string> Lines(const std::string& s) {
        std::vector<std::string> out;
        size_t p = 0;
        while (p < s.size()) {
            size_t e = s.find("\r\n", p);
            if (e == std::string::npos) e = s.size();
            out.push_back(s.substr(p, e - p));
            p = e + 2;
        }
        return out;
    }
};

TEST_F(TableTest, WithoutCrosstabOneColumnAndNoHeaderBand) {
    ASSERT_EQ(Begin(0), 0);
    EXPECT_EQ(it.lastStep, 1);
    EXPECT_EQ(it.everPresent, 0);
    int pitch = 0, header = -1;
    ASSERT_EQ(FigCols_Geometry(&it, &pitch, 0, 0, &header, nullptr), 0);
    EXPECT_EQ(header, 0);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::vector<TBL_PIECE> p = Pieces();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].headerHeight, 0);
    EXPECT_EQ(p[0].cols, 1);
}

TEST_F(TableTest, RowWalkGivesAnswersTotalThenStatisticsWithTheirLevels) {
    fig.item.stat.stats |= TS_MEAN;
    ASSERT_EQ(Begin(0), 0);
    ASSERT_EQ(FigIter_Next(&it), 0);
    FIG_ITER rows{};
    ASSERT_EQ(FigIter_Begin(&rows, &fig, &tile, &painter, calc, 1), 0);
    // Three answers, the total, the mean.
    EXPECT_EQ(rows.lastStep, 5);
    std::vector<std::string> level0, level1;
    std::vector<uint16_t> flags;
    while (FigIter_Next(&rows) == 0) {
        level0.push_back(FigIter_LevelText(&rows, 0, 0) ? FigIter_LevelText(&rows, 0, 0) : "");
        level1.push_back(FigIter_LevelStarts(&rows, 1) ? FigIter_LevelText(&rows, 1, 0) : "-");
        flags.push_back(rows.flags);
    }
    ASSERT_EQ(level0.size(), 5u);
    EXPECT_EQ(level0[3], "Totals");
    EXPECT_EQ(level0[4], "Mean");
    EXPECT_NE(level1[0], "-"); // the item's label starts at its first row
    EXPECT_EQ(level1[1], "-");
    EXPECT_TRUE(flags[0] & FIGITER_NEW_ITEM);
    EXPECT_TRUE(flags[3] & FIGITER_TOTAL);
    EXPECT_TRUE(flags[1] & FIGITER_FREQ);
    // Seeking back re-walks from the start.
    ASSERT_EQ(FigIter_Seek(&rows, 2), 0);
    EXPECT_FLOAT_EQ(rows.count, 2);
    EXPECT_FLOAT_EQ(rows.percent, 2 * 100.0f / 6);
    FigIter_End(&rows);
}

TEST_F(TableTest, GroupStatisticRowsStepComponentByComponent) {
    const int g = AddItemGroup(QG_KIND_SCALES, {1, 1}, {}, "Service");
    QGROUP* group = QGroup_Get(QGroup_ProjectList(), g);
    const char* names[] = {"Taste", "Price"};
    for (int k = 0; k < 2; ++k) {
        group->items[k].flags |= QGI_OWN_LABEL;
        group->items[k].label = projutil::DupStr(&mu, names[k]);
    }
    fig.item.item = GroupRef(g);
    fig.item.flags |= 0x80; // the components, then the whole group
    fig.item.stat.stats = TS_MEAN | TS_MAX;
    ASSERT_TRUE(Fig_HasGroupStatRows(&fig));
    ASSERT_EQ(Begin(0), 0);
    ASSERT_EQ(FigIter_Next(&it), 0);
    FIG_ITER rows{};
    ASSERT_EQ(FigIter_Begin(&rows, &fig, &tile, &painter, calc, 1), 0);
    EXPECT_TRUE(rows.flags & FIGITER_GROUP_STATS);
    std::vector<std::string> labels;
    std::vector<uint32_t> stats;
    std::string heading;
    while (FigIter_Next(&rows) == 0) {
        labels.push_back(FigIter_LevelText(&rows, 0, 0));
        stats.push_back(rows.stat);
        if (FigIter_LevelStarts(&rows, 1)) heading = FigIter_LevelText(&rows, 1, 0);
    }
    FigIter_End(&rows);
    EXPECT_EQ(labels, (std::vector<std::string>{"Taste", "Price", "Whole Group"}));
    EXPECT_EQ(stats, (std::vector<uint32_t>{TS_MEAN, TS_MEAN, TS_MEAN}));
    EXPECT_EQ(heading.substr(0, heading.find('\r')), "Service");
    EXPECT_NE(heading.find("\r\n"), std::string::npos);
    // As a table: a row per component, a broken-down group's labels wrapped.
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    EXPECT_EQ(Pieces().at(0).rowCount, 3);
    EXPECT_NE(Fig_GetRowWraps(&tile), nullptr);
}

TEST_F(TableTest, ForcedBreakSplitsSixColumnsThatWouldFitIntoTwoGroups) {
    Crosstab({6, 6});
    Breaks({4}, {});
    ASSERT_EQ(Begin(0), 0);
    ASSERT_EQ(it.lastStep, 6);
    EXPECT_EQ(it.everPresent & 3, 3); // the banner items' labels over their columns
    int used = 60000, pitch = 300;
    ASSERT_EQ(FigCols_Split(&it, &used, &pitch, 0, 0, &doc), 0) << std::hex << TopError();
    ASSERT_EQ(Fig_GetRowCount(&tile), 2);
    EXPECT_EQ(Fig_GetRowEntryValue(&tile, 0), 1);
    EXPECT_EQ(Fig_GetRowEntryByte(&tile, 0), 3);
    EXPECT_EQ(Fig_GetRowEntryValue(&tile, 1), 4);
    EXPECT_EQ(Fig_GetRowEntryByte(&tile, 1), 3);
    // Without the break all six share one group; in a narrow width the
    // groups are as wide as fits.
    Breaks({}, {});
    used = 60000;
    ASSERT_EQ(FigCols_Split(&it, &used, &pitch, 0, 0, &doc), 0);
    EXPECT_EQ(Fig_GetRowCount(&tile), 1);
    const int wide = pitch;
    used = pitch * 4 + pitch / 2;
    ASSERT_EQ(FigCols_Split(&it, &used, &pitch, 0, 0, &doc), 0);
    EXPECT_EQ(pitch, wide);
    // Four would fit, but "Second visit" cut after one column does not:
    // that column starts the next group.
    ASSERT_EQ(Fig_GetRowCount(&tile), 2);
    EXPECT_EQ(Fig_GetRowEntryByte(&tile, 0), 3);
    EXPECT_EQ(used, 4 * pitch);
    // A heading that cannot fit the width asks the caller to widen.
    used = 200;
    pitch = 10;
    EXPECT_EQ(FigCols_Split(&it, &used, &pitch, 0, 0, &doc), -1);
}

TEST_F(TableTest, HeadingLineSettingChoosesTheWidthsMeasured) {
    Crosstab({6});
    ASSERT_EQ(Begin(0), 0);
    // Long labels that could wrap: the banner item's own column labels.
    int widths[4];
    Fig_SetListColumns(&tile, 1);
    ASSERT_EQ(FigCols_LabelWidths(&it, widths), 0);
    EXPECT_EQ(widths[0], widths[3]); // one line only: no narrower width
    Fig_SetListColumns(&tile, 0);
    ASSERT_EQ(FigCols_LabelWidths(&it, widths), 0);
    for (int k = 1; k < 4; ++k)
        EXPECT_LE(widths[k], widths[k - 1]);
}

TEST_F(TableTest, VerticalHeadingsStandAsHighAsTheirLongestLabel) {
    Crosstab({1});
    fig.ownBanner->items[0].rescale1 = int16_t(
        AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 1, 2, 3, 3}, 3, 4)); // "Bin 1" to "Bin 3"
    fig.item.item = 6;
    ASSERT_EQ(Begin(0), 0);
    int pitch = 0, header = 0, offset = 0;
    ASSERT_EQ(FigCols_Geometry(&it, &pitch, 0, 0, &header, &offset), 0);
    EXPECT_EQ(offset, 0);
    // Turned upright the labels run up the header, which is as high as the
    // level offset they need; the columns narrow to a few lines of text.
    Fig_SetOptBits0(&tile, 1);
    int vpitch = 0, vheader = 0;
    ASSERT_EQ(FigCols_Geometry(&it, &vpitch, 0, 0, &vheader, &offset), 0);
    const int h = Lh();
    EXPECT_GT(offset, 0);
    EXPECT_GE(vheader, offset);
    EXPECT_LE(vpitch, 4 * h + h / 3 + h / 2);
}

TEST_F(TableTest, LabelColumnTakesTheLimitOrItsNaturalWidth) {
    const std::string longLabel =
        "How satisfied were you overall with the service you received at our branch today";
    Label(longLabel);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    EXPECT_EQ(Fig_GetTblLayWidth(&tile), 2880);
    TEXTWRAPARRAY* wraps = Fig_GetRowWraps(&tile);
    ASSERT_NE(wraps, nullptr);
    const TEXTWRAP* first = wraps->GetWrapPtr(0);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->count, 1);
    // A maximum wider than the labels: the natural width, no wraps.
    Fig_SetK7Value72(&tile, 9000);
    Tile_SetUpdFlags(&tile, 0, 0);
    ASSERT_EQ(Layout(), 0);
    const int natural = Fig_GetTblLayWidth(&tile);
    EXPECT_GT(natural, 2880);
    EXPECT_LT(natural, 9000);
    EXPECT_EQ(Fig_GetRowWraps(&tile), nullptr);
}

TEST_F(TableTest, AFiveLineLabelWidensTheColumnUntilItTakesFour) {
    std::string label;
    Lh();
    while (painter.TextLineLen(label.c_str()) < 2880 * 5)
        label += "satisfaction ";
    Label(label);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const int h = Lh();
    const int col = Fig_GetTblLayWidth(&tile);
    EXPECT_GT(col, 2880);
    EXPECT_EQ((col - 2880) % h, 0);
    const TEXTWRAP* w = Fig_GetRowWraps(&tile)->GetWrapPtr(0);
    ASSERT_NE(w, nullptr);
    EXPECT_LE(w->count, 4);
    // A figure too narrow for any such column ends with problem 62 instead
    // of widening for ever.
    Tile_SetUpdFlags(&tile, 0, 0);
    EXPECT_EQ(Layout(3200), 62);
}

TEST_F(TableTest, ATallTableSplitsIntoPiecesWithRepeatedHeaders) {
    Crosstab({6});
    Stubs(40, FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | TS_MEAN, "Branch");
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::vector<TBL_PIECE> p = Pieces();
    ASSERT_GE(p.size(), 2u);
    int rows = 0;
    for (size_t k = 0; k < p.size(); ++k) {
        EXPECT_EQ(p[k].headerHeight, p[0].headerHeight);
        EXPECT_EQ(p[k].firstStep, 1);
        EXPECT_EQ(p[k].firstRow, rows + 1);
        EXPECT_EQ(p[k].newColumn, k > 0);
        EXPECT_LE(p[k].headerHeight + p[k].bodyHeight, 15840 - 2 * 1440);
        rows += p[k].rowCount;
    }
    EXPECT_EQ(rows, 40 * 5);
    EXPECT_EQ(tile.rhead->layouts->endPage, int(p.size()));
}

TEST_F(TableTest, AForcedRowBreakStartsAPieceOnTheNextPage) {
    Breaks({}, {3});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::vector<TBL_PIECE> p = Pieces();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].rowCount, 2);
    EXPECT_EQ(p[1].firstRow, 3);
    EXPECT_TRUE(p[1].newColumn);
    EXPECT_EQ(p[1].headerHeight, p[0].headerHeight);
}

TEST_F(TableTest, AnEmptyBaseShowsADashAndABarePercentSign) {
    // Q1 by Q6: the forms of box 3 leave Q1 unanswered.
    std::vector<TallyForm> forms(6);
    for (int i = 0; i < 6; ++i) {
        forms[size_t(i)].wbox = i % 3 + 1;
        forms[size_t(i)].rating = i % 3 == 2 ? 0 : 1 + i % 2;
    }
    LoadForms(forms);
    fig.item.item = 1;
    Crosstab({6});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::vector<std::string> lines =
        Lines(Text([&](VSTR* v) { return FigDraw_TableText(&fig, &doc, &tile, v); }));
    std::string totals;
    for (const std::string& l : lines)
        if (l.rfind("Totals", 0) == 0) totals = l;
    // Box 3's column: no base, so "%" for the total and "-" for the percents.
    EXPECT_EQ(totals.substr(totals.rfind('\t') + 1), "%; 0") << totals;
    // The item's label has a row of its own above its first answer's.
    EXPECT_EQ(lines[2].substr(0, lines[2].find('\t')), "Frequencies:");
    EXPECT_NE(lines[3].find("\t-; 0"), std::string::npos) << lines[3];
}

// An unordered rescale's rows stand in the order of their counts, as a new
// figure sorts them: every row keeps its own output's label. Number bins of
// Q4 counted by pandas, and a top-two-box rescale of the ratings.
TEST_F(TableTest, RowsOfAnUnorderedRescaleShowTheirOwnLabels) {
    const auto bins = LoadAndCount(Seeded(3000, 20261219), "cut:0.1,10.1,20.1");
    const auto plain = RunScript(Path("forms.csv"));
    ASSERT_EQ(bins.size(), 4u) << "python3 with pandas is needed";
    ASSERT_TRUE(plain.count("rating.count.5")) << "python3 and tally_check.py are needed";
    const int income = AddNumberRescale({0.1f, 10.1f, 20.1f}, 0);
    // Ratings 4 and 5 to output 1, 1 to 3 to output 2; n/a unanswered.
    const int topBox = AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 2, 2, 2, 1, 1}, 2, 0);
    const struct {
        const char* what;
        ITEM_REF item;
        int rescale;
        std::vector<double> counts;
    } cases[] = {
        {"income bins",
         ITEM_REF(4),
         income,
         {bins.at("cut.count.1"), bins.at("cut.count.2"), bins.at("cut.count.3"),
          bins.at("cut.count.4")}},
        {"top two boxes",
         ITEM_REF(1),
         topBox,
         {plain.at("rating.count.4") + plain.at("rating.count.5"),
          plain.at("rating.count.1") + plain.at("rating.count.2") + plain.at("rating.count.3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fig.item.item = c.item;
        fig.item.rescale = int16_t(c.rescale);
        fig.item.bins.sort = -1;
        fig.item.stat.stats = FIG_SHOW_COUNTS;
        ASSERT_EQ(Layout(), 0) << std::hex << TopError();
        const std::string t =
            Text([&](VSTR* v) { return FigDraw_TableText(&fig, &doc, &tile, v); });
        // Each bin's row: its label, then its count.
        std::vector<std::string> seen;
        for (const std::string& l : Lines(t)) {
            if (l.rfind("Bin ", 0) != 0) continue;
            const size_t tab = l.find('\t');
            ASSERT_NE(tab, std::string::npos) << l;
            const int k = std::atoi(l.c_str() + 4);
            ASSERT_TRUE(k >= 1 && k <= int(c.counts.size())) << l;
            EXPECT_EQ(std::atof(l.c_str() + tab + 1), c.counts[size_t(k - 1)]) << l;
            seen.push_back(l.substr(0, tab));
        }
        EXPECT_EQ(seen.size(), c.counts.size()) << t;
    }
}

TEST_F(TableTest, AFirstPieceThatDoesNotFitMovesTheFigureOnUnlessAtAPageTop) {
    EXPECT_EQ(Layout(9360, 15840 - 1440 - 300, false), -2);
    Tile_SetUpdFlags(&tile, 0, 0);
    EXPECT_EQ(Layout(9360, 15840 - 1440 - 300, true), 0);
    const std::vector<TBL_PIECE> p = Pieces();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_TRUE(p[0].newColumn);
}

TEST_F(TableTest, NoRowsIsProblem60) {
    fig.item.stat.stats = 0;
    EXPECT_EQ(Layout(), 60);
}

TEST_F(TableTest, ReportTableTextKeepsEveryValue) {
    Crosstab({6});
    fig.item.stat.stats |= TS_CHI_SQ | FIG_SHOW_CUM_PERCENTS;
    Breaks({3}, {});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::string text = Text([&](VSTR* v) { return FigDraw_TableText(&fig, &doc, &tile, v); });
    const std::vector<std::string> lines = Lines(text);
    ASSERT_GE(lines.size(), 6u) << text;
    // Header row of the three box columns, then the rows.
    EXPECT_NE(text.find("Totals"), std::string::npos) << text;
    // A frequency cell: cumulative percent, percent and count, left to right,
    // as the label column's heading names them.
    EXPECT_NE(text.find("100%; 100%; 2"), std::string::npos) << text;
    EXPECT_NE(text.find("\nCumulative Percent; Percents; Counts\t"), std::string::npos) << text;
    // The chi-square significance goes into every column's cell.
    size_t chiRow = 0;
    for (size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find("ChiSq") != std::string::npos ||
            lines[k].find("Signif") != std::string::npos)
            chiRow = k;
    ASSERT_GT(chiRow, 0u) << text;
    int tabs = 0;
    for (char c : lines[chiRow])
        tabs += c == '\t';
    EXPECT_EQ(tabs, 3) << lines[chiRow];
    // Pending updates refuse the text.
    Tile_SetUpdFlags(&tile, 1, 1);
    VSTR v;
    v.Initialize(0);
    EXPECT_EQ(FigDraw_TableText(&fig, &doc, &tile, &v), 0xD011);
    v.DeAlloc();
    mu.ErrStat_Clear(3);
}

TEST_F(TableTest, ColumnsLayoutHasARowPerItemAndAColumnPerStatistic) {
    Stubs(3, FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS | TS_MEAN | TS_MAX, "Visit");
    for (int k = 0; k < 3; ++k)
        fig.stubs->items[k].item = 1; // the ratings 1, 2, 3, 4, 5, 1
    Fig_SetK7Bit1(&tile, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const int h = Lh();
    // The count and percent sit inside the label column, right of the label.
    EXPECT_GE(Fig_GetTblLayWidth(&tile),
              painter.TextLineLen("Visit 1") + painter.TextLineLen("100%") + h);
    const std::vector<std::string> lines =
        Lines(Text([&](VSTR* v) { return FigDraw_TableText(&fig, &doc, &tile, v); }));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "\tMean\tMaximum");
    // The label's line break comes out as two blanks.
    EXPECT_EQ(lines[3], "Visit 3  100%, 6\t3\t5");
}

TEST_F(TableTest, HtmlWritesTheHeadingsAndARowPerTableRow) {
    Crosstab({6});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::string path = Path("table.htm");
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    ASSERT_EQ(FigDraw_TableHtml(&fig, out, &tile, &doc, 2), 0) << std::hex << TopError();
    ASSERT_EQ(WebOut_Close(&out), 0);
    const std::vector<uint8_t> bytes = Read(path);
    const std::string text(bytes.begin(), bytes.end());
    const HTML_DOC html(text);
    // Two heading rows (the banner item's label, the boxes), the item's
    // label, three answers and the total.
    EXPECT_EQ(html.Count("//tr"), 2 + 5) << text;
    // The banner item's label spans its three columns.
    EXPECT_EQ(html.Strings("(//tr)[1]/td[2]/@colspan"), std::vector<std::string>{"3"});
    const std::vector<std::string> first = html.Strings("(//tr)[1]/td");
    ASSERT_GE(first.size(), 2u);
    EXPECT_NE(first[1].find("First visit"), std::string::npos);
    const std::vector<std::string> totals = html.Strings("(//tr)[7]/td");
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_NE(totals[0].find("Totals"), std::string::npos);
    EXPECT_NE(totals[1].find("100%; 2"), std::string::npos);
    // Pending updates refuse the HTML.
    Tile_SetUpdFlags(&tile, 1, 1);
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    EXPECT_EQ(FigDraw_TableHtml(&fig, out, &tile, &doc, 2), 0xD011);
    WebOut_Close(&out);
    mu.ErrStat_Clear(3);
}

// Ink (a pixel darker than light grey) in a column range of a picture.
bool InkIn(const PAGE_PICTURE& pic, int x0, int x1) {
    for (int y = 0; y < pic.height; ++y)
        for (int x = std::max(0, x0); x < std::min(pic.width, x1); ++x)
            if ((pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] & 0xFF) < 0x80) return true;
    return false;
}

// The dark pixels of each row of a picture.
std::vector<int> InkPerRow(const PAGE_PICTURE& pic) {
    std::vector<int> rows(size_t(pic.height), 0);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            if ((pic.pixels[size_t(y) * size_t(pic.width) + size_t(x)] & 0xFF) < 0x80)
                ++rows[size_t(y)];
    return rows;
}

// Without a crosstab the header band is empty, and the table is closed at
// its top as at its bottom: in a lines style its first row of ink is a rule
// as long as the last.
TEST_F(TableTest, WithoutCrosstabTheLinesStyleClosesTheTableAtItsTop) {
    Fig_SetOptBits3(&tile, 1);
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    ASSERT_EQ(Pieces().at(0).headerHeight, 0);
    const std::vector<int> ink = InkPerRow(Shot(1));
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const auto first = std::find_if(ink.begin(), ink.end(), [](int n) { return n > 0; });
    const auto last = std::find_if(ink.rbegin(), ink.rend(), [](int n) { return n > 0; });
    ASSERT_NE(first, ink.end());
    EXPECT_GT(*last, 40) << "the bottom rule";
    EXPECT_GE(*first, *last - 2) << "top row of ink " << (first - ink.begin());
}

TEST_F(TableTest, PiecesInPageColumnTwoAreDrawnOnePitchRight) {
    Stubs(24, FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS, "Branch");
    ASSERT_EQ(Layout(4000, 1440, true, 2), 0) << std::hex << TopError();
    const std::vector<TBL_PIECE> p = Pieces();
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(tile.rhead->layouts->endPage, 2);
    const int pitch = 5400; // twips; 96 dpi pictures: 15 twips a pixel
    const PAGE_PICTURE one = Shot(1, 2, pitch), two = Shot(2, 2, pitch);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    const int body = 1440 / 15, right = (1440 + pitch) / 15, width = 4000 / 15;
    EXPECT_TRUE(InkIn(one, body, body + width));
    EXPECT_TRUE(InkIn(one, right, right + width));
    // The third piece starts page 2 in column 1 again.
    EXPECT_TRUE(InkIn(two, body, body + width));
    EXPECT_FALSE(InkIn(two, right, right + width));
}

// A number question with 100,000 different answers, as an income of many
// forms has: its table autopostcoded (its 250 largest answers and the rest
// as Other) and its table by number bins lay out, with every form counted
// and the mean and median of the answers.
TEST_F(TableTest, ANumberQuestionWithAHundredThousandDifferentAnswers) {
    constexpr int kForms = 100000;
    std::vector<TallyForm> forms(kForms);
    double sum = 0;
    for (int i = 0; i < kForms; ++i) {
        // Every answer its own, in no order: 20011 and 100000 share no factor.
        const int v = 20000 + int((long long)i * 20011 % kForms);
        forms[size_t(i)].hasNumber = true;
        forms[size_t(i)].number = float(v);
        sum += v;
    }
    LoadForms(forms);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    fig.item.item = 4;
    for (const BIN_SORT bins : {BIN_SORT{0, 0, 0}, BIN_SORT{10000, 0, 1}}) {
        fig.item.bins = bins;
        fig.item.stat.stats = TS_MEAN | TS_MEDIAN | FIG_SHOW_COUNTS;
        ASSERT_EQ(Layout(), 0) << bins.bin << " " << std::hex << TopError();
        const std::string text =
            Text([&](VSTR* v) { return FigDraw_TableText(&fig, &doc, &tile, v); });
        const std::string mean = Intl_FixedText(sum / kForms, Fig_GetOptBits9(&tile));
        for (const std::string& line :
             {"Totals\t" + std::to_string(kForms), "Mean\t" + mean, "Median\t" + mean})
            EXPECT_NE(text.find("\r\n" + line + "\r\n"), std::string::npos)
                << line << " in " << text.substr(text.size() - std::min<size_t>(text.size(), 400));
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
}

} // namespace
