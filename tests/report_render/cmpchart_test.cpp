// Line graphs and compare-groups charts over real tallies: 60 forms of the
// tally tests' project, crosstab lines of the rating by Q6's three answers,
// and group breakdowns of a group of the rating three ways compared under two form
// selects; layout answers, the painted series and pictures compared with
// those kept in tests/data/figures/ (ZQ_REGENERATE_GOLDEN=1 writes them anew).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "report/qgroup.h"
#include "report/rescale.h"
#include "report_render/chart_axis.h"
#include "report_render/cmpchart.h"
#include "report_render/legend.h"
#include "table_fixture.h"
#include "tests/support/picture_compare.h"
#include "platform/base/files.h"
#include "util/arrays.h"
#include "webgen/web_figimage.h"
#include "webgen/web_out.h"

namespace {

// Tallies 60 forms and checks line graphs and compare-groups charts made from them, in layout
// answers, values, painted pixels and HTML. A test first calls CrosstabLines or Groups, both of
// which start from a fresh tile through UseTile, so options of its own must be set afterwards.
// ChartLayout comes next, and only then can the axis data, Shot or the HTML writer be used. Pixel
// checks work out where a point should be from the axis data that the layout left in the tile;
// whole figures are compared with kept pictures.
class CmpChartTest : public TableFigTest {
protected:
    void SetUp() override {
        TableFigTest::SetUp();
        const int kRatings[15] = {1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5};
        std::vector<TallyForm> forms(60);
        for (size_t i = 0; i < forms.size(); ++i) {
            // 4 and 15 have no common factor, so each run of 15 forms takes every entry once: form
            // 0 takes entry 0, form 1 entry 4, form 15 entry 61 % 15 = 1. Without i / 15 the forms
            // of one Q6 answer would get the same five ratings in each run.
            forms[i].rating = kRatings[(i * 4 + i / 15) % 15];
            forms[i].wbox = int(i % 3) + 1;
            forms[i].hasNumber = true;
            forms[i].number = float(i % 7);
        }
        LoadForms(forms);
        fills.utilHolder.Initialize(&mu);
        fills.SetDefaults(1, "no-such-file.ini");
        // The tests end by expecting this count to be 0, so an error from the setup must show here
        // and not there.
        ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    }
    void TearDown() override {
        Tile_FreeSubRcds(&chart);
        TableFigTest::TearDown();
    }
    void UseTile(int type, int kind) {
        // A test may set up several charts in turn. The old records are freed before the tile is
        // zeroed, as zeroing first would lose the pointers to them.
        Tile_FreeSubRcds(&chart);
        chart = TILE_REF{};
        fig.type = int16_t(type);
        Tile_NewRef(&chart, kind, 1, nullptr, nullptr);
        FigTile_PrepareTile(&chart, 0, 1);
        Fig_SetTextStyle(&chart, 1);
        Tile_SetUpdFlags(&chart, 0, 0);
        Fig_ApplyDecimalDefaults(&chart, &doc, 0, 60);
        // Both axes are left without fixed ends, since a scatterplot measures values along each of
        // them.
        for (int a = 0; a < 2; ++a) {
            Fig_SetAxisFloat1(&chart, a, Chart_NoValue());
            Fig_SetAxisFloat2(&chart, a, Chart_NoValue());
            Fig_SetAxisShort(&chart, a, -32767);
            Fig_SetAxisInt(&chart, a, 0);
        }
        Fig_SetChartValue(&chart, -32767);
        Fig_SetChartOpt2(&chart, 1);
    }
    // Percent lines of the rating's answers (or a rescale of them) by Q6.
    void CrosstabLines(int rescale = 0) {
        UseTile(FIG_TYPE_LINE, TILE_KIND_FIG_LINE);
        fig.item.item = 1;
        fig.item.rescale = int16_t(rescale);
        fig.item.stat.stats = FIG_SHOW_PERCENTS;
        Label("Overall rating");
        Crosstab({6});
    }
    // The mean of a group of the rating three ways under all forms and under the
    // forms that took Q6's first answer (kind: the chart of the set).
    void Groups(int type, int kind, int entries = 2) {
        UseTile(type, type == FIG_TYPE_LINE ? TILE_KIND_FIG_LINE : TILE_KIND_FIG_CMPGRP);
        // The three items are all the rating, so their means agree; only the labels and the
        // letters A to C tell them apart.
        const int g = AddItemGroup(QG_KIND_SCALES, {1, 1, 1}, {}, "Service");
        QGROUP* q = QGroup_Get(QGroup_ProjectList(), g);
        q->options |= QG_TYPED_LEGENDS;
        const char* names[] = {"Taste", "Price", "Speed"};
        for (int k = 0; k < 3; ++k) {
            q->items[k].flags |= QGI_OWN_LABEL;
            q->items[k].label = projutil::DupStr(&mu, names[k]);
            q->items[k].legend[0] = char('A' + k);
        }
        FIG_CMPGRP* set = nullptr;
        Fig_NewCmpGroups(&set);
        // The flags word packs several fields, so the old ones are cleared before the new ones are
        // added: mode 1 in the lowest bits, the chart kind from bit 2 and the number of entries
        // from bit 9. Kind 1 with 2 entries adds 1 + 4 + 1024 = 1029. Quadrants start switched
        // off.
        set->flags =
            (set->flags & ~(FIGGRP_MODE | FIGGRP_CHART | FIGGRP_COUNT | FIGGRP_QUADRANTS)) | 1u |
            (uint32_t(kind) << 2) | (uint32_t(entries) << 9);
        set->stat.stats = TS_MEAN;
        set->groups[0] = int16_t(g);
        // Each select passes 20 of the 60 forms. Entry 0 has select 0, which is all forms, entry 1
        // takes Q6 = 1 and a third entry takes Q6 = 2; with two entries the last select is not
        // used.
        const int sel = AddSel("Q6 = 1");
        const int later = AddSel("Q6 = 2");
        for (int e = 0; e < entries; ++e)
            set->formSels[e] = int16_t(e == 0 ? 0 : e == 1 ? sel : later);
        fig.groups = set;
        // Tells a line figure to draw its groups rather than a crosstab.
        if (type == FIG_TYPE_LINE) fig.flags |= FIG_LINE_GROUPS;
    }
    int ChartLayout(int width = 9360, int* need = nullptr) {
        // The default width is 6.5 inches at 1440 twips each. When the answer is -1, need receives
        // the width the chart asks for.
        StartAt(&chart, width, 1440, true);
        return CmpChart_Layout(&fig, &painter, width, 1, &chart, &doc, need);
    }
    PAGE_PICTURE Shot(bool colour = true) {
        PAGE_PICTURE pic;
        Page_ShotWith(
            &doc, 96,
            [&](PRINTPAINT* p) {
                p->page = 1;
                p->fills = &fills;
                p->colour = colour ? 1 : 0;
                CmpChart_Paint(&fig, p, 1, 0, &chart, &doc);
                // The fills belong to the test and are only lent to the painter for this one
                // paint.
                p->fills = nullptr;
            },
            &pic);
        return pic;
    }
    static uint32_t At(const PAGE_PICTURE& pic, int x, int y) {
        // A pixel is 15 twips wide at 96 dpi, so (1440, 1440) is column 96 of row 96. Nothing
        // checks the position; the caller must keep it on the page.
        return pic.pixels[size_t(y / 15 * pic.width + x / 15)];
    }
    static int Count(const PAGE_PICTURE& pic, uint32_t rgb) {
        int n = 0;
        // Only the low 24 bits hold the colour, so the top byte is left out of the comparison.
        for (uint32_t px : pic.pixels)
            n += (px & 0xFFFFFF) == rgb;
        return n;
    }
    // Whether a pixel of colour rgb lies within r twips of (x, y).
    static bool Near(const PAGE_PICTURE& pic, int x, int y, uint32_t rgb, int r = 60) {
        // Steps one pixel at a time: the default of 60 twips looks at 9 by 9 pixels, and 15 twips
        // at 3 by 3. This allows for rounding and for the thickness of a line.
        for (int dy = -r; dy <= r; dy += 15)
            for (int dx = -r; dx <= r; dx += 15)
                if ((At(pic, x + dx, y + dy) & 0xFFFFFF) == rgb) return true;
        return false;
    }
    // The chart's origin on the page: the body starts at (1440, 1440).
    int OriginX() { return 1440 + Fig_GetAxisLblData(&chart, 0)[0]; }
    // Valid only after a layout. The origin is the lower left corner of the chart, and since y
    // grows down the page, heights are subtracted from it.
    int OriginY() { return 1440 + Fig_GetAxisLblData(&chart, 0)[1]; }

    TILE_REF chart{};
    RPT_FILLS fills{};
};

// Pixels hold red in the high byte and a COLORREF holds blue there; magenta reads the same in both
// orders.
constexpr uint32_t kMagenta = 0xFF00FF;

// A value of the chart's values, kept in double.
double Value(VARARRAY2* a, int i, int j) {
    double v = 0;
    // Copies the bytes instead of casting the address, so neither alignment nor pointer type
    // matters. The array must hold doubles.
    std::memcpy(&v, VARARRAY2::GetValPtr(a, i, j), sizeof v);
    return v;
}

TEST_F(CmpChartTest, CrosstabLinesTakeTheRowsAndRefuseTooManyOrNone) {
    CrosstabLines();
    ASSERT_EQ(ChartLayout(), 0) << std::hex << TopError();
    FIG_CALC* calc = nullptr;
    ASSERT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &chart, 1), 0);
    CMP_VALUES v;
    ASSERT_EQ(CmpChart_LineValues(&fig, calc, &chart, &v), 0);
    // The values outlive the calculation they came from and are released on their own with
    // CmpChart_FreeValues.
    Tally_FreeFigCalc(&calc);
    ASSERT_NE(v.values, nullptr);
    EXPECT_EQ(v.values->nA, 4) << "three columns and the zero row";
    EXPECT_GE(v.values->nB, 5);
    // Each column's percents of the answers add up to 100.
    for (int k = 1; k <= 3; ++k) {
        // Starts at row 1 because row 0 is the zero row. The sum is kept in float, hence the small
        // tolerance.
        float sum = 0;
        for (int s = 0; s < 5; ++s)
            sum += float(Value(v.values, k, s));
        EXPECT_NEAR(sum, 100.0f, 0.01f) << k;
    }
    CmpChart_FreeValues(&v);

    // Nine bins of the rating are nine lines: too many. Written answers have
    // no answer rows; and without a crosstab there is nothing to draw.
    CrosstabLines(AddRescale(RESCALE_SRC_RATING, 5, {0, 0, 0, 1, 3, 5, 7, 9}, 9, 4));
    // The five ratings go to bins 1, 3, 5, 7 and 9. The four empty bins count as well: five lines
    // were accepted above, nine are refused.
    EXPECT_EQ(ChartLayout(), 68);
    CrosstabLines();
    fig.item.item = 3;
    EXPECT_EQ(ChartLayout(), 42);
    // Setting up again brings back item 1, so only the missing crosstab can cause this 42.
    CrosstabLines();
    fig.flags &= ~FIG_XTAB;
    EXPECT_EQ(ChartLayout(), 42);
    EXPECT_EQ(Fig_GetChartValue1(&chart), 0) << "a problem leaves no legend";
    // A line graph in a Table's tile has no chart to lay out.
    EXPECT_EQ(CmpChart_Layout(&fig, &painter, 9360, 1, &tile, &doc, nullptr), 73);
    // The answers 68, 42 and 73 are results for the caller and leave nothing in the error count.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(CmpChartTest, AnAutomaticAxisNeedsItsLengthUnlessTheChartIsVertical) {
    struct Case {
        int vertical, kind;
        // At 4000 twips a value axis running across the page is too short and asks for 5000.
        // Vertical lines have theirs running up the page and fit, but a scatterplot has a value
        // axis in both directions and needs the width even when vertical.
        int result;
    } cases[] = {{0, CMPCHART_LINES, -1}, {1, CMPCHART_LINES, 0}, {1, CMPCHART_SCATTER, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 10 + c.vertical);
        Groups(FIG_TYPE_CMP_GROUPS, c.kind);
        // Must follow Groups, which sets this option back to 1 with its fresh tile.
        Fig_SetChartOpt2(&chart, c.vertical);
        int need = 0;
        EXPECT_EQ(ChartLayout(4000, &need), c.result) << std::hex << TopError();
        if (c.result == -1) EXPECT_EQ(need, 5000);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(CmpChartTest, VerticalLinesStartOnTheValueAxisInTheSeriesColours) {
    CrosstabLines();
    ASSERT_EQ(ChartLayout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot();
    // Series 2 (magenta): its first point on the value axis, at its value.
    FIG_CALC* calc = nullptr;
    ASSERT_EQ(Tally_NewFigCalc(&calc, &fig, &doc, &chart, 1), 0);
    CMP_VALUES v;
    ASSERT_EQ(CmpChart_LineValues(&fig, calc, &chart, &v), 0);
    Tally_FreeFigCalc(&calc);
    // First crosstab column, second answer. Of the 20 forms with wbox 1, two have rating 2, which
    // is 10 percent.
    const float value = float(Value(v.values, 1, 1));
    CmpChart_FreeValues(&v);
    const float lo = Fig_GetAxisLblFloat1(&chart, 0), hi = Fig_GetAxisLblFloat2(&chart, 0);
    // Scales the value to the axis length, upwards from the origin. With ends 0 and 50 and a
    // length of 3000 twips, for instance, a value of 10 would stand 600 twips above it.
    const int y = int(OriginY() - (value - lo) * Fig_GetAxisLblShort14(&chart, 0) / (hi - lo));
    EXPECT_TRUE(Near(pic, OriginX(), y, kMagenta));
    EXPECT_FALSE(Near(pic, OriginX() - 200, y, kMagenta, 30)) << "nothing left of the axis";
    // Seven series colours come round again: the seventh is black.
    EXPECT_EQ(CmpChart_SeriesColour(6), COLORREF(0xFF0000)) << "blue";
    EXPECT_EQ(CmpChart_SeriesColour(7), COLORREF(0));
    // Without colour every series takes the painter's pen.
    EXPECT_EQ(Count(Shot(false), kMagenta), 0);
    // Shows that the count does find magenta in the coloured picture, so the 0 above means
    // something.
    EXPECT_GT(Count(pic, kMagenta), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(CmpChartTest, AScatterplotWithQuadrantsDrawsBothMidlines) {
    Groups(FIG_TYPE_CMP_GROUPS, CMPCHART_SCATTER);
    // Set after Groups, which clears this flag.
    fig.groups->flags |= FIGGRP_QUADRANTS;
    ASSERT_EQ(ChartLayout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot();
    const int g = Fig_GetAxisLblShort14(&chart, 0), h = Fig_GetAxisLblShort14(&chart, 1);
    const int x0 = OriginX(), y0 = OriginY();
    int ink = 0, along = 0;
    // Walks the line pixel by pixel, leaving out 60 twips at each end so that the ink of the axes
    // does not count. Ink must equal the number of steps, so a single gap fails the test.
    for (int x = x0 + 60; x < x0 + g - 60; x += 15, ++along)
        ink += Near(pic, x, y0 - h / 2, 0, 15);
    EXPECT_EQ(ink, along) << "the horizontal midline";
    ink = along = 0;
    for (int y = y0 - h + 60; y < y0 - 60; y += 15, ++along)
        ink += Near(pic, x0 + g / 2, y, 0, 15);
    EXPECT_EQ(ink, along) << "the vertical midline";
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
}

TEST_F(CmpChartTest, HtmlIsTheChartsPictureWithItsLegendInATable) {
    CrosstabLines();
    Web_SetFigureImageFormat(&doc, 0, WEBIMG_GIF);
    ASSERT_EQ(ChartLayout(), 0) << std::hex << TopError();
    const std::string prefix = Path("T2_");
    auto html = [&](int* r) {
        WEB_OUT* out = nullptr;
        EXPECT_EQ(WebOut_Open(Path("page.htm").c_str(), &out), 0);
        *r = CmpChart_WriteHtml(&fig, out, &chart, &doc, 1, prefix.c_str());
        // Closed before the read so that the whole page is in the file.
        WebOut_Close(&out);
        std::vector<uint8_t> bytes;
        pbase::ReadFileBytes(Path("page.htm"), bytes);
        return std::string(bytes.begin(), bytes.end());
    };
    int r = -1;
    const std::string page = html(&r);
    ASSERT_EQ(r, 0) << std::hex << TopError();
    EXPECT_EQ(page.rfind("\r\n   <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n", 0),
              0u)
        << page;
    // The source is the bare file name, while the check on disk below uses the full prefix.
    const size_t chartImg = page.find("<img src=\"T2_1.gif\""), legendImg = page.find("Legend0");
    ASSERT_NE(chartImg, std::string::npos) << page;
    EXPECT_NE(page.find("alt=\"Compare group"), std::string::npos) << page;
    EXPECT_GT(legendImg, chartImg) << "the legend's picture after the chart's";
    EXPECT_TRUE(pbase::FileExists(prefix + "1.gif"));
    EXPECT_NE(page.find("</table>\r\n\r\n"), std::string::npos);
    // A tile waiting for its layout writes nothing.
    Tile_SetUpdFlags(&chart, 1, 0);
    // The text is dropped here; only the writer's answer matters.
    html(&r);
    EXPECT_EQ(r, 0xD011);
    mu.ErrStat_Clear(0);
}

// Whole figures against their kept pictures.
struct CmpPicture {
    const char* file;
    // A plain function pointer, so the setup functions in the table below cannot capture anything.
    // It takes the base fixture because the derived one is declared only afterwards.
    void (*setUp)(CmpChartTest*);
};

// Gives the setup functions a public way to the protected helpers and the tile, which they could
// not reach from outside the class.
class CmpPicturesTest : public CmpChartTest, public ::testing::WithParamInterface<CmpPicture> {
public:
    void Lines() { CrosstabLines(); }
    void Of(int type, int kind, int entries) { Groups(type, kind, entries); }
    TILE_REF* Tile() { return &chart; }
};

// Each setup casts to CmpPicturesTest, which holds because the test passes itself. Options come
// after Of, since that call replaces the tile. The line of groups has three entries and so brings
// in the Q6 = 2 select as well.
const CmpPicture kPictures[] = {
    {"figures/cmp_difference_bars.png",
     [](CmpChartTest* t) {
         auto* p = static_cast<CmpPicturesTest*>(t);
         p->Of(FIG_TYPE_CMP_GROUPS, CMPCHART_BARS, 2);
         Fig_SetChartOpt5(p->Tile(), 0);
     }},
    {"figures/cmp_scatter_letters.png",
     [](CmpChartTest* t) {
         auto* p = static_cast<CmpPicturesTest*>(t);
         p->Of(FIG_TYPE_CMP_GROUPS, CMPCHART_SCATTER, 2);
         Fig_SetK11Bit3(p->Tile(), 0);
     }},
    {"figures/line_of_groups.png",
     [](CmpChartTest* t) { static_cast<CmpPicturesTest*>(t)->Of(FIG_TYPE_LINE, 0, 3); }},
    {"figures/line_crosstab.png",
     [](CmpChartTest* t) { static_cast<CmpPicturesTest*>(t)->Lines(); }},
};

TEST_P(CmpPicturesTest, MatchesTheKeptPicture) {
    GetParam().setUp(this);
    ASSERT_EQ(ChartLayout(), 0) << std::hex << TopError();
    const PAGE_PICTURE pic = Shot();
    // Stops before the comparison, so a picture painted with errors is not written as the new kept
    // one when ZQ_REGENERATE_GOLDEN is set.
    ASSERT_EQ(mu.ErrStat_HowMany(), 0) << std::hex << TopError();
    EXPECT_TRUE(ComparePicture(pic, GetParam().file, PICTURE_TOLERANCE{0.005, 24}));
}

INSTANTIATE_TEST_SUITE_P(Charts, CmpPicturesTest, ::testing::ValuesIn(kPictures));

} // namespace
