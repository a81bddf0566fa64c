// Chart figures written as HTML: the pictures of bar graphs, pies and
// stacked bars saved beside the page, the borderless table around them and
// the legend, and the report table of graphs under their caption rows.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "platform/base/files.h"
#include "report_render/chart_html.h"
#include "report_render/figdraw.h"
#include "report_render/legend.h"
#include "report_render/stackbar.h"
#include "tests/support/html_parse.h"
#include "webgen/web_figimage.h"
#include "webgen/web_out.h"

namespace {

// Lays a chart figure out, writes its HTML body to a file and checks both the markup and the
// pictures saved beside it. A test picks the figure with Chart, may change options or add a
// crosstab, then calls Layout and after it Html; both reach the code under test through the
// renderer looked up by fig.type. Options changed later need a new Layout before the next Html.
// The prefix ties the parts together: the writer names its pictures with it and Saved looks for
// them under it.
class ChartHtmlTest : public ChartFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        Web_SetFigureImageFormat(&doc, 0, WEBIMG_GIF);
        // The writer gets the whole path, but the img tags carry only the "T2_" part, so the
        // pictures must stand in the page's own folder.
        prefix = dir + "/T2_";
    }
    void Chart(int figType, int tileKind) {
        SetUpChart(figType, tileKind);
        // Only graphs other than pies get axis settings. Chart_NoValue() for both floats leaves
        // the axis without fixed ends.
        if (figType != FIG_TYPE_PIE) {
            Fig_SetAxisFloat1(&chart, 0, Chart_NoValue());
            Fig_SetAxisFloat2(&chart, 0, Chart_NoValue());
            Fig_SetAxisShort(&chart, 0, -32767);
            Fig_SetAxisInt(&chart, 0, 0);
            Fig_SetChartValue(&chart, -32767);
            Fig_SetChartOpt2(&chart, 1);
        }
        Fig_SetChartOpt1(&chart, 0);
    }
    // Through the renderer of the figure's type, as the frame calls it.
    int Layout() {
        // The null pointer at the end of the layout call means that a width the figure might ask
        // for is not reported; the tests expect 0.
        StartAt(&chart, 9360, 1440, true);
        return FigDraw_Renderer(fig.type)->layout(&fig, &painter, 9360, 1, &chart, &doc, nullptr);
    }
    // The body written at level; *result the writer's answer.
    std::string Html(int level, int* result) {
        const std::string path = dir + "/page.htm";
        WEB_OUT* out = nullptr;
        // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a
        // function that returns a string.
        EXPECT_EQ(WebOut_Open(path.c_str(), &out), 0);
        *result = FigDraw_Renderer(fig.type)->html(&fig, out, &chart, &doc, level, prefix.c_str());
        // Closed before the file is read back, so that the text is complete. Each call starts
        // page.htm over, which the exact comparison of the second body relies on.
        EXPECT_EQ(WebOut_Close(&out), 0);
        std::vector<uint8_t> bytes;
        pbase::ReadFileBytes(path, bytes);
        return std::string(bytes.begin(), bytes.end());
    }
    // The img tags in the text, in order.
    static std::vector<std::string> Images(const std::string& html) {
        std::vector<std::string> v;
        // A tag ends at the first ">", so an attribute holding that character would cut it short.
        const std::regex img("<img [^>]*>");
        for (auto i = std::sregex_iterator(html.begin(), html.end(), img);
             i != std::sregex_iterator(); ++i)
            v.push_back(i->str());
        return v;
    }
    // Crosstabbed by Q6's three answers: three graphs in one row, numbered
    // in graph order, under the caption row, then the legend in a cell
    // across all three columns.
    void CheckGrid(const char* alt) {
        // Chart must have run before. A failed ASSERT leaves only this helper, not the calling
        // test.
        Crosstab({6});
        ASSERT_EQ(Layout(), 0) << std::hex << TopError();
        ASSERT_TRUE(ChartHtml_HasLegend(&chart));
        int r = -1;
        const std::string html = Html(1, &r);
        ASSERT_EQ(r, 0) << std::hex << TopError();
        const HTML_DOC page(html);
        // Takes the first row that has pictures in its cells; this skips the caption row above and
        // leaves out the legend's row below.
        const std::vector<std::string> src = page.Strings("//tr[td/img][1]/td/img/@src");
        ASSERT_EQ(src.size(), 3u) << html;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(src[size_t(k)], "T2_" + std::to_string(k + 1) + ".gif");
            EXPECT_TRUE(Saved(std::to_string(k + 1) + ".gif"));
        }
        // The alternative text is the kind of chart and the picture's name without its extension,
        // as in "Pie Chart T2_1".
        EXPECT_EQ(page.String("//td/img[1]/@alt"), std::string(alt) + " T2_1");
        EXPECT_EQ(page.String("//td[img[contains(@src, 'Legend0')]]/@colspan"), "3") << html;
        // A row without a picture in its cells is a caption row.
        EXPECT_GE(page.Count("//tr[not(td/img)]"), 1);
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    bool Saved(const std::string& name) { return pbase::FileExists(prefix + name); }
    std::string prefix;
};

TEST_F(ChartHtmlTest, OneBarGraphWithItsLegendInABorderlessTable) {
    Chart(FIG_TYPE_BAR, TILE_KIND_FIG_BAR);
    Fig_SetChartOpt5(&chart, 0); // coded: a legend under the graph
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    ASSERT_TRUE(ChartHtml_HasLegend(&chart));
    int r = -1;
    const std::string html = Html(1, &r);
    ASSERT_EQ(r, 0) << std::hex << TopError();
    const std::vector<std::string> img = Images(html);
    ASSERT_EQ(img.size(), 2u) << html;
    EXPECT_NE(img[0].find("T2_1.gif"), std::string::npos) << img[0];
    EXPECT_NE(img[0].find("alt=\"Bar Chart T2_1\""), std::string::npos) << img[0];
    EXPECT_NE(img[1].find("T2_Legend0.gif"), std::string::npos) << img[1];
    // Level 1 indents the table by three spaces and its rows by six. The stacked bar test asks for
    // level 2, where the table itself stands at six.
    EXPECT_EQ(html, "\r\n   <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
                    "      <tr><td>" +
                        img[0] + "</td></tr>\r\n      <tr><td>" + img[1] +
                        "</td></tr>\r\n   </table>\r\n\r\n");
    EXPECT_TRUE(Saved("1.gif"));
    EXPECT_TRUE(Saved("Legend0.gif"));

    // Without a legend only the indentation and the picture.
    Fig_SetChartOpt5(&chart, 1);
    // The legend option changed, so the chart is laid out again before it is written.
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    const std::string bare = Html(1, &r);
    ASSERT_EQ(r, 0) << std::hex << TopError();
    // Counted in the page text, because Legend0.gif from the first pass may still be in the
    // folder.
    ASSERT_EQ(Images(bare).size(), 1u);
    EXPECT_EQ(bare, "   " + Images(bare)[0]);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(ChartHtmlTest, BarGraphsUnderCaptionRowsMakeAReportTableWithTheLegendAcross) {
    Chart(FIG_TYPE_BAR, TILE_KIND_FIG_BAR);
    Fig_SetChartOpt5(&chart, 0);
    CheckGrid("Bar Chart");
}

TEST_F(ChartHtmlTest, BarsOnEachGraphTakeTheirRowsAsCaptions) {
    Chart(FIG_TYPE_BAR, TILE_KIND_FIG_BAR);
    Fig_SetChartOpt5(&chart, 0);
    // With this bit there is one graph for each of the five bins instead of one for each of Q6's
    // three answers, so the legend spans 5 columns and not 3.
    Fig_SetK8Bit1(&chart, 1);
    Crosstab({6});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    int r = -1;
    const std::string html = Html(1, &r);
    ASSERT_EQ(r, 0) << std::hex << TopError();
    const HTML_DOC page(html);
    EXPECT_EQ(page.Strings("//tr[1]/td"),
              (std::vector<std::string>{"Bin 1", "Bin 2", "Bin 3", "Bin 4", "Bin 5"}));
    EXPECT_EQ(page.Count("//tr[td/img][1]/td/img"), 5) << html;
    EXPECT_EQ(page.String("//td[img[contains(@src, 'Legend0')]]/@colspan"), "5");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(ChartHtmlTest, PiesUnderCaptionRowsMakeAReportTableWithTheLegendAcross) {
    Chart(FIG_TYPE_PIE, TILE_KIND_FIG_PIE);
    CheckGrid("Pie Chart");
}

TEST_F(ChartHtmlTest, AStackedBarIsOnePictureAndWaitsForItsLayout) {
    Chart(FIG_TYPE_STACKED_BAR, TILE_KIND_FIG_BAR2);
    Fig_SetChartOpt5(&chart, 1);
    Crosstab({6});
    ASSERT_EQ(Layout(), 0) << std::hex << TopError();
    int r = -1;
    const std::string html = Html(2, &r);
    ASSERT_EQ(r, 0) << std::hex << TopError();
    const std::vector<std::string> img = Images(html);
    // Three crosstab columns still share one chart picture. The page has a second picture even
    // with option 5 at 1, the value that leaves a bar graph without its legend.
    ASSERT_EQ(img.size(), 2u) << html;
    EXPECT_NE(img[0].find("T2_1.gif"), std::string::npos);
    EXPECT_NE(img[0].find("alt=\"Stacked bar T2_1\""), std::string::npos);
    // Searching backwards from position 0 can match only there, so this asks whether the page
    // starts with the table.
    EXPECT_EQ(html.rfind("\r\n      <table", 0), 0u) << html;

    Tile_SetUpdFlags(&chart, 1, 0);
    Html(1, &r);
    EXPECT_EQ(r, 0xD011);
    mu.ErrStat_Clear(0);
    // The flag is taken back so that the next refusal, 0xD003, comes from the null figure and
    // writer and not from the wait for a layout.
    Tile_SetUpdFlags(&chart, 0, 0);
    WEB_OUT* none = nullptr;
    EXPECT_EQ(StkChart_WriteHtml(nullptr, none, &chart, &doc, prefix.c_str(), 1), 0xD003);
    mu.ErrStat_Clear(0);
}

} // namespace
