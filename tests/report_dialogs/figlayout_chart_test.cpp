// The layout pages of Stacked Bar, Line Graph, Pie Chart, Compare Groups and
// Data Table figures, through the interaction seam.
#include "figlayout_fixture.h"

#include "questionnaire/numfmt.h"
#include "report/fig_items.h"
#include "report_dialogs/figpage_crossby.h"
#include "report_render/figdraw_datatbl.h"

namespace {

using Stk = CFigDlg_Layout_Stk;
using Line = CFigDlg_Layout_Line;
using Pie = CFigDlg_Layout_Pie;
using Cmp = CFigDlg_Layout_Cmp;
using Dtbl = CFigDlg_Layout_Indiv;

// Each row stores an orientation and a legend placement, opens the page and saves. Placement 1 is
// at the bottom and 2 is stacked. A stored 0 has no button of its own among those checked here, so
// it shows as at the bottom and comes back as 1. The third row keeps its 2 because the bars were
// vertical when the page opened.
TEST_F(FigLayoutTest, StackedBarsNeverStoreACodedLegend) {
    struct CASE {
        bool vert;
        int stored;
        bool stacked;    // what the page shows checked
        bool clickVert;  // the user turns the bars vertical first
        int saved;
    };
    const CASE cases[] = {
        {false, 2, false, false, 1}, // horizontal: no placement shown, 1
        {true, 0, false, false, 1},  // a stored 0 shows at the bottom, saves 1
        {true, 2, true, false, 2},
        {false, 0, false, true, 1},
    };
    const int fig = Insert(kStkCmd);
    ASSERT_GT(fig, 0);
    StartOn(1250);
    for (const CASE& c : cases) {
        TILE_REF t = FigTile(fig);
        // These writes go straight to the report's tile, past the page, so a row can start from a
        // 0 that the page would not save itself.
        Fig_SetChartOpt2(&t, c.vert);
        Fig_SetChartOpt5(&t, c.stored);
        Edit(1250, [&](CFigDlg&, pui::Dialog& p) {
            for (int id : {Stk::kPlaceLabel, Stk::kAtBottom, Stk::kStacked})
                EXPECT_EQ(Shown(p, id), c.vert) << id;
            EXPECT_EQ(On(p, Stk::kStacked), c.stacked);
            // This holds for hidden buttons too: with horizontal bars the bottom button is checked
            // out of sight, which is why the first row's stored 2 ends as 1.
            EXPECT_EQ(On(p, Stk::kAtBottom), !c.stacked);
            if (c.clickVert) {
                p.Item(Stk::kVert).Click();
                EXPECT_TRUE(Shown(p, Stk::kStacked));
            }
        });
        // The tile is looked up again after OK, so the checks read what the report holds now and
        // not through a reference taken before the edit.
        t = FigTile(fig);
        EXPECT_EQ(Fig_GetChartOpt5(&t), c.saved) << c.vert << c.stored;
        EXPECT_EQ(Fig_GetChartOpt2(&t), c.vert || c.clickVert ? 1 : 0);
    }
    // The item's answers and the bars' switches.
    Edit(1250, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_TRUE(Shown(p, L::kFillBox));
        p.Item(L::kNoAnswers).Click();
        p.Item(Stk::k3D).Click();
        p.Item(Stk::kCounts).Click();
    });
    TILE_REF t = FigTile(fig);
    // The no-answers switch belongs to the figure's item, so it is read from the figure record,
    // while the 3D and counts switches are read from the tile.
    EXPECT_NE(Figure(fig)->item.flags & FIGITEM_NO_ANSWERS, 0u);
    EXPECT_EQ(Fig_GetChartOpt1(&t), 1);
    EXPECT_EQ(Fig_GetChartCounts(&t), 1);
}

TEST_F(FigLayoutTest, PieLabelsAndExplodedWedges) {
    const int fig = Insert(kPieCmd);
    ASSERT_GT(fig, 0);
    StartOn(1249);
    TILE_REF t = FigTile(fig);
    // A stored 1 shows as labels on the wedges, yet the same choice is saved as 2, as the check
    // after OK shows. Code that reads this field has to expect both values for labels on the
    // wedges.
    Fig_SetChartBits0(&t, 1);
    ASSERT_NE(Fig_GetK9Block80(&t), nullptr);
    *Fig_GetK9Block80(&t) = 0x0011; // wedges 1 and 5
    Edit(1249, [&](CFigDlg& s, pui::Dialog& p) {
        EXPECT_TRUE(On(p, Pie::kOnWedges));
        EXPECT_FALSE(On(p, Pie::kLegend));
        pui::Control& w = p.Item(Pie::kWedges);
        ASSERT_EQ(w.GetCount(), 16);
        EXPECT_EQ(w.GetItemText(0), "Wedge 1");
        EXPECT_EQ(w.GetItemText(15), "Wedge 16");
        // List indexes count from 0 and are also the bit numbers: 0x0011 has bits 0 and 4 set,
        // which selects "Wedge 1" and "Wedge 5".
        EXPECT_EQ(w.GetSelItems(), (std::vector<int>{0, 4}));
        w.SetSelected(0, false);
        w.SetSelected(4, false);
        w.SetSelected(2, true);
        w.SetSelected(15, true);
        p.Item(Pie::kCounts).Click();
        p.Item(Pie::kPercents).Click();
        // The pie's own dimension.
        Put(p, L::kPieDiameter, Len(119));
        // The refused OK leaves the sheet open, and Edit presses OK again when this lambda
        // returns. The diameter therefore has to be made acceptable below, or nothing on the page
        // would reach the report.
        Refused(s, "Pie diameter value is not usable.");
        Put(p, L::kPieDiameter, "auto");
    });
    t = FigTile(fig);
    EXPECT_EQ(Fig_GetChartBits0(&t), 2);
    // Indexes 2 and 15 were selected and 0 and 4 cleared, so the mask becomes 0x8004. The top
    // entry uses the last bit of a 16-bit mask.
    EXPECT_EQ(*Fig_GetK9Block80(&t), (1u << 2) | (1u << 15));
    EXPECT_EQ(Fig_GetK9Bit1(&t), 1);
    EXPECT_EQ(Fig_GetK9Bit2(&t), 1);
    // This is how "auto" is stored for a length: -32767 and not 0.
    EXPECT_EQ(Fig_GetK9Value82(&t), -32767);
    // The legend below the pie stores 0.
    Edit(1249, [&](CFigDlg&, pui::Dialog& p) { p.Item(Pie::kLegend).Click(); });
    t = FigTile(fig);
    EXPECT_EQ(Fig_GetChartBits0(&t), 0);
}

TEST_F(FigLayoutTest, TheLinePageWritesItsOrientationAtOnce) {
    // A line graph by crosstab: Finish wants the crosstab question.
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, CFigDlg_CrossBy::kTemplateId));
        pui::Dialog& c = Page(s);
        c.Press(CFigDlg_CrossBy::kQuestion);
        ChooseData(c, CFigDlg_CrossBy::kCombo, 1);
        ASSERT_TRUE(GoTo(s, PageIds(s).back()));
        s.Press(pui::kIdWizFinish);
    });
    // The steps above were handed to OnSheet first because they act on the sheet that this command
    // opens.
    ASSERT_TRUE(Frame()->RunCommand(kLineCmd));
    // The new figure is taken to be the last one, so the count of figures serves as its number.
    const int fig = Figures();
    ASSERT_GT(fig, 0);
    StartOn(1398);
    TILE_REF t = FigTile(fig);
    Fig_SetChartOpt2(&t, 0);
    // Placement 2 is combined with horizontal lines on purpose. Once the lines are turned vertical
    // the page shows the bottom button checked, so the stale 2 does not come back by itself and
    // stacked has to be clicked.
    Fig_SetChartOpt5(&t, 2);
    Edit(1398, [&](CFigDlg& s, pui::Dialog& p) {
        for (int id : {Line::kPlaceLabel, Line::kAtBottom, Line::kStacked})
            EXPECT_FALSE(Shown(p, id)) << id;
        p.Item(Line::kVert).Click();
        // The working tile already has the new orientation while the page is still open, before
        // any OK.
        EXPECT_EQ(Fig_GetChartOpt2(s.WorkTile()), 1);
        EXPECT_TRUE(Shown(p, Line::kStacked));
        EXPECT_TRUE(On(p, Line::kAtBottom));
        p.Item(Line::kStacked).Click();
        // Axis indent and length are checked as on a bar graph.
        Put(p, L::kAxisLength, Len(119));
        Refused(s, "Axis length value is not usable.");
        Put(p, L::kAxisLength, "auto");
        Put(p, L::kAxisStart, "auto");
        // An automatic start may stand beside a fixed end. They are stored separately, the start
        // as the no-value float and the end as 5.
        Put(p, L::kAxisEnd, "5");
    });
    t = FigTile(fig);
    EXPECT_EQ(Fig_GetChartOpt2(&t), 1);
    EXPECT_EQ(Fig_GetChartOpt5(&t), 2);
    EXPECT_TRUE(Scale_IsNoValue(Fig_GetAxisFloat1(&t, 0)));
    EXPECT_EQ(Fig_GetAxisFloat2(&t, 0), 5.0f);
    // Cancel is the only way back from a clicked orientation.
    Edit(
        1398,
        [&](CFigDlg& s, pui::Dialog& p) {
            p.Item(Line::kHorz).Click();
            EXPECT_EQ(Fig_GetChartOpt2(s.WorkTile()), 0);
            s.PressKey(pui::kKeyEscape);
        },
        false);
    t = FigTile(fig);
    // The working tile went to 0 before Escape, but the report's tile still holds 1, so cancelling
    // dropped the working copy.
    EXPECT_EQ(Fig_GetChartOpt2(&t), 1);
    // Horizontal lines put their labels at the bottom end.
    Edit(1398, [&](CFigDlg&, pui::Dialog& p) { p.Item(Line::kHorz).Click(); });
    t = FigTile(fig);
    // The stacked placement 2 saved earlier becomes 1 when the lines turn horizontal, although no
    // placement button was clicked.
    EXPECT_EQ(Fig_GetChartOpt5(&t), 1);
}

struct FigLayoutCmpTest : FigLayoutTest {
    int fig = 0;
    void SetUp() override {
        // The base set-up has to run first, since Insert and Figure work on what it prepares. An
        // ASSERT that fails here keeps the test body from running with an unusable figure number.
        FigLayoutTest::SetUp();
        fig = Insert(kCmpCmd);
        ASSERT_GT(fig, 0);
        // The groups come from the compare groups page.
        if (!Figure(fig)->groups) {
            FIG_CMPGRP* g = nullptr;
            ASSERT_EQ(Fig_NewCmpGroups(&g), 0);
            Figure(fig)->groups = g;
        }
        StartOn(1251);
    }
    // Puts the graph type into the groups' flags from bit 2 up and leaves the other flags alone; a
    // type of 2 adds 8. The figure must already have its groups record, because the pointer is not
    // checked. Type() reads the value back with the same mask and shift.
    void SetType(int type) {
        FIG_CMPGRP* g = Figure(fig)->groups;
        g->flags = (g->flags & ~FIGGRP_CHART) | (uint32_t(type) << 2);
    }
    int Type() { return int((Figure(fig)->groups->flags & FIGGRP_CHART) >> 2); }
};

TEST_F(FigLayoutCmpTest, TheGraphTypeChangesThePageAtOnce) {
    // A figure without its groups yet shows a bar graph and gets the record
    // with another type.
    FIG_CMPGRP* g = Figure(fig)->groups;
    Fig_FreeCmpGroups(&g);
    // Freeing through the local pointer leaves the figure's own pointer as it was, so it is
    // cleared by hand; otherwise the page would open on a released record.
    Figure(fig)->groups = nullptr;
    Edit(1251, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_EQ(p.GetItemText(Cmp::kAxisBox), "Axis");
        EXPECT_FALSE(Shown(p, Cmp::kVAxisBox));
        EXPECT_EQ(p.GetItemText(Cmp::kHorz), "Horizontal bars");
        p.Item(Cmp::kScatterType).Click();
        // The ids come from two classes, and the casts give the list a single element type. These
        // are the controls of bars and lines, which have no place on a scatterplot.
        for (int id : {int(L::kFillBox), int(L::kFill), int(Cmp::k3D), int(Cmp::kCounts),
                       int(Cmp::kValues), int(Cmp::kHorz), int(Cmp::kVert), int(Cmp::kCoded),
                       int(Cmp::kAtBottom)})
            EXPECT_FALSE(Shown(p, id)) << id;
        for (int id : {Cmp::kVAxisBox, Cmp::kVStart, Cmp::kVTicks, Cmp::kQuadrants, Cmp::kDots,
                       Cmp::kLetters})
            EXPECT_TRUE(Shown(p, id)) << id;
        EXPECT_EQ(p.GetItemText(Cmp::kAxisBox), "Horizontal Axis");
        // Going straight from scatterplot to line graph checks the way back as well: the
        // orientation buttons return with the wording for lines, and the second axis disappears.
        p.Item(Cmp::kLineType).Click();
        EXPECT_EQ(p.GetItemText(Cmp::kHorz), "Horizontal axis-Vertical lines");
        EXPECT_TRUE(Shown(p, Cmp::kHorz));
        EXPECT_FALSE(Shown(p, Cmp::kVAxisBox));
    });
    // Type() reads through the figure's groups pointer, which was null when the page opened, so
    // this also depends on OK having given the figure a record.
    EXPECT_EQ(Type(), Cmp::kLine);
}

TEST_F(FigLayoutCmpTest, TheScatterplotChecksItsVerticalAxisSecond) {
    SetType(Cmp::kScatter);
    Edit(1251, [&](CFigDlg& s, pui::Dialog& p) {
        Put(p, L::kAxisStart, "0");
        Put(p, L::kAxisEnd, "10");
        Put(p, Cmp::kVStart, "5");
        Put(p, Cmp::kVEnd, "5");
        Refused(s, "Vertical Axis Start and End cannot be the same.");
        // The horizontal axis passed its checks and was written to the working tile before the
        // vertical one, 5 to 5, was refused.
        EXPECT_EQ(Fig_GetAxisFloat2(s.WorkTile(), 0), 10.0f);
        // The vertical axis is still wrong at this point. Getting the horizontal message now
        // proves that the horizontal axis is checked first.
        Put(p, L::kAxisTicks, "0");
        Refused(s, "Horizontal Axis tick number must be one 1 or more, or blank for automatic.");
        Put(p, L::kAxisTicks, "");
        Put(p, Cmp::kVStart, "1");
        Put(p, Cmp::kVEnd, "100");
        p.Item(Cmp::kQuadrants).Click();
        p.Item(Cmp::kLetters).Click();
    });
    TILE_REF t = FigTile(fig);
    EXPECT_EQ(Fig_GetAxisFloat1(&t, 1), 1.0f);
    EXPECT_EQ(Fig_GetAxisFloat2(&t, 1), 100.0f);
    EXPECT_EQ(Fig_GetAxisFloat2(&t, 0), 10.0f);
    EXPECT_EQ(Fig_GetK11Bit3(&t), 0);
    EXPECT_EQ(Fig_GetChartOpt5(&t), 1);
    // Shown again as stored.
    Edit(1251, [&](CFigDlg&, pui::Dialog& p) { EXPECT_EQ(p.GetItemText(Cmp::kVEnd), "100"); });
}

TEST_F(FigLayoutCmpTest, BarsAndLinesKeepOneAxisAndTheirLabelPlaces) {
    // A line graph stores axis 1 automatic whatever the hidden edits hold.
    TILE_REF t = FigTile(fig);
    // A leftover start of 3 on the second axis must not show on a line graph: the hidden edit
    // reads "auto", and the 7 typed into it below is not saved either.
    Fig_SetAxisFloat1(&t, 1, 3.0f);
    SetType(Cmp::kLine);
    Fig_SetChartOpt2(&t, 0);
    Edit(1251, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_EQ(p.GetItemText(Cmp::kVStart), "auto");
        Put(p, Cmp::kVStart, "7");
        // Horizontal lines: no placement.
        for (int id : {Cmp::kPlaceBar, Cmp::kPlaceLine, Cmp::kCoded, Cmp::kAtBottom,
                       Cmp::kStacked})
            EXPECT_FALSE(Shown(p, id)) << id;
    });
    t = FigTile(fig);
    EXPECT_TRUE(Scale_IsNoValue(Fig_GetAxisFloat1(&t, 1)));
    EXPECT_EQ(Fig_GetChartOpt5(&t), 1);
    // Coded legend with vertical bars is 0, not 2.
    SetType(Cmp::kBar);
    Edit(1251, [&](CFigDlg& s, pui::Dialog& p) {
        p.Item(Cmp::kVert).Click();
        EXPECT_EQ(Fig_GetChartOpt2(s.WorkTile()), 1);
        EXPECT_TRUE(Shown(p, Cmp::kStacked));
        // A 0 is a real choice on this page, unlike on the stacked bar page, where a stored 0 is
        // saved as 1.
        p.Item(Cmp::kCoded).Click();
        p.Item(Cmp::kHideNumbers).Click();
    });
    t = FigTile(fig);
    EXPECT_EQ(Fig_GetChartOpt5(&t), 0);
    EXPECT_NE(Figure(fig)->groups->flags & FIGGRP_HIDE_NUMBERS, 0u);
}

// ---- Data Table ----

struct FigLayoutDtblTest : FigLayoutTest {
    int fig = 0;
    void SetUp() override {
        FigLayoutTest::SetUp();
        fig = Insert(kDtblCmd);
        ASSERT_GT(fig, 0);
        StartOn(1252);
        ASSERT_NE(FigTile(fig).figDataTbl, nullptr);
    }
    // Collects one break list from the report's tile, columns for 0 and rows for 1. The cursor
    // carries the position between calls and a returned 0 ends the walk, so 0 can never appear as
    // a break in the result.
    std::vector<int> Breaks(int second) {
        TILE_REF t = FigTile(fig);
        std::vector<int> v;
        int32_t cursor = 0;
        for (int n; (n = Fig_NextListValue(&t, &cursor, second)) != 0;)
            v.push_back(n);
        return v;
    }
    // Types both lists and finishes the edit. With a null refusal the lambda returns and Edit
    // presses OK; otherwise the page must refuse with that text, and Escape then drops the edit so
    // that the report stays as it was.
    void TypeBreaks(const std::string& cols, const std::string& rows, const char* refusal) {
        Edit(1252, [&](CFigDlg& s, pui::Dialog& p) {
            Put(p, Dtbl::kColBreaks, cols);
            Put(p, Dtbl::kRowBreaks, rows);
            if (!refusal) return;
            Refused(s, refusal);
            s.PressKey(pui::kKeyEscape);
        });
    }
};

constexpr const char* kColMsg =
    "Column across breaks should be empty or list of numbers separated by commas or spaces";
constexpr const char* kRowMsg =
    "Row down breaks should be empty or list of numbers separated by commas or spaces";

TEST_F(FigLayoutDtblTest, BreakListsAreParsedSortedAndShownBack) {
    TypeBreaks("5, 2;5", ",3  1", nullptr);
    // Commas, spaces and semicolons all separate, and empty pieces are skipped. The three numbers
    // 5, 2 and 5 are sorted and the repeated 5 is kept once; the leading comma and double space of
    // the row list do no harm.
    EXPECT_EQ(Breaks(0), (std::vector<int>{2, 5}));
    EXPECT_EQ(Breaks(1), (std::vector<int>{1, 3}));
    Edit(1252, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_EQ(p.GetItemText(Dtbl::kColBreaks), "2,5");
        EXPECT_EQ(p.GetItemText(Dtbl::kRowBreaks), "1,3");
    });
    // Refused entries leave both lists as they were.
    struct CASE {
        const char *cols, *rows, *refusal;
    };
    // A good column list does not save a bad row list. With both bad, the column message comes
    // first, so columns are checked before rows. A number too long for an int is refused and does
    // not wrap round to a usable one.
    const CASE refused[] = {
        {"7", "4a", kRowMsg},
        {"1000", "", kColMsg},
        {"9", "99999999999999999999", kRowMsg},
        {"x", "y", kColMsg},
    };
    for (const CASE& c : refused) {
        TypeBreaks(c.cols, c.rows, c.refusal);
        EXPECT_EQ(Breaks(0), (std::vector<int>{2, 5})) << c.cols;
        EXPECT_EQ(Breaks(1), (std::vector<int>{1, 3})) << c.rows;
    }
    // 999 is the last break; 0 is none.
    TypeBreaks("0 999", "", nullptr);
    EXPECT_EQ(Breaks(0), (std::vector<int>{999}));
    EXPECT_EQ(Breaks(1), std::vector<int>{});
    // Both empty clear the lists.
    TypeBreaks("", "", nullptr);
    // One empty list leaves the other in place, as just seen with 999. When both are empty the
    // storage for the lists goes as well, and not merely its contents.
    EXPECT_EQ(Val(FigTile(fig).rhead->breakLists), nullptr);
}

TEST_F(FigLayoutDtblTest, BulletedTextHidesTheTableControlsAndKeepsItsBreaks) {
    TypeBreaks("4", "2", nullptr);
    Edit(1252, [&](CFigDlg& s, pui::Dialog& p) {
        p.Item(Dtbl::kBulleted).Click();
        EXPECT_NE(s.WorkTile()->figDataTbl->word72 & DTBL_FORM_LIST, 0u);
        for (int id : {Dtbl::kBreaksBox, Dtbl::kRowBreaks, Dtbl::kColBreaks, Dtbl::kRowNumbers,
                       Dtbl::kColsBox, Dtbl::kMinWidth, Dtbl::kRepBox})
            EXPECT_FALSE(Shown(p, id)) << id;
        // In table form this text would be refused. With bulleted text the hidden edit is neither
        // checked nor stored, so OK succeeds and the column break 4 survives.
        Put(p, Dtbl::kColBreaks, "junk");
        p.Item(Dtbl::kLabels).Click();
        p.Item(Dtbl::kOtherText).Click();
    });
    EXPECT_EQ(Breaks(0), (std::vector<int>{4}));
    TILE_REF t = FigTile(fig);
    // The display choice is a small number that starts at bit 1, so the labels choice 2 appears as
    // 4 in the word, next to the separate other-text flag.
    EXPECT_EQ(t.figDataTbl->word72 & (DTBL_DISPLAY | DTBL_OTHER_TEXT), (2u << 1) | DTBL_OTHER_TEXT);
    // A table again: horizontal labels, written at once.
    Edit(1252, [&](CFigDlg& s, pui::Dialog& p) {
        EXPECT_TRUE(On(p, Dtbl::kBulleted));
        EXPECT_EQ(p.GetItemText(Dtbl::kMinWidth), "auto");
        p.Item(Dtbl::kHorzLabels).Click();
        EXPECT_EQ(s.WorkTile()->figDataTbl->word72 & DTBL_FORM_LIST, 0u);
        EXPECT_EQ(Fig_GetOptBits0(s.WorkTile()), 0);
        EXPECT_TRUE(Shown(p, Dtbl::kBreaksBox));
        p.Item(Dtbl::kRowNumbers).Click();
    });
    t = FigTile(fig);
    EXPECT_NE(t.figDataTbl->word72 & DTBL_ROW_NUMBER, 0u);
}

TEST_F(FigLayoutDtblTest, RepeatedColumnsAreCountedAndLowered) {
    struct CASE {
        std::initializer_list<ITEM_REF> stubs;
        const char *plain, *repeated;
        uint32_t stored;
    };
    const CASE cases[] = {
        {{1, 2, 3, 1}, "1 Non-repeating Columns", "3 Repeating Columns", 3},
        {{1, 2}, "0 Non-repeating Columns", "2 Repeating Columns", 2},
    };
    for (const CASE& c : cases) {
        FIG_ITEM_LIST* old = Figure(fig)->stubs;
        // The old list is released before the figure gets a new one. The page takes its column
        // counts from this list, so it has to be in place before Edit opens the sheet.
        Fig_FreeItemList(&old);
        Figure(fig)->stubs = StubsOf(c.stubs);
        TILE_REF t = FigTile(fig);
        uint32_t& w = t.figDataTbl->word72;
        // Every row starts from a stored count of 3 repeating columns. With four stubs that leaves
        // 4 - 3 = 1 that does not repeat; with two stubs the count is lowered to 2 and none is
        // left over.
        w = (w & ~uint32_t(DTBL_FORM_LIST | DTBL_REPEAT)) | DTBL_FULL_CONTROL | (3u << 13);
        Edit(1252, [&](CFigDlg& s, pui::Dialog& p) {
            EXPECT_EQ(p.GetItemText(Dtbl::kColsBox), c.plain);
            EXPECT_EQ(p.GetItemText(Dtbl::kRepBox), c.repeated);
            EXPECT_TRUE(Shown(p, Dtbl::kRepMaxLines));
            // The lowered count is in the working tile as soon as the page is open, without a
            // click or an OK.
            EXPECT_EQ((s.WorkTile()->figDataTbl->word72 & DTBL_REPEAT) >> 13, c.stored);
        });
        t = FigTile(fig);
        EXPECT_EQ((t.figDataTbl->word72 & DTBL_REPEAT) >> 13, c.stored);
    }
    // Without full control: one group of columns.
    TILE_REF t = FigTile(fig);
    t.figDataTbl->word72 &= ~DTBL_FULL_CONTROL;
    Edit(1252, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_EQ(p.GetItemText(Dtbl::kColsBox), "Columns");
        EXPECT_FALSE(Shown(p, Dtbl::kRepBox));
    });
}

TEST_F(FigLayoutDtblTest, ColumnSizesTakeWidthsAndLineCounts) {
    TILE_REF t = FigTile(fig);
    // The repeating-column controls are shown under full control, and several rows below type into
    // them.
    t.figDataTbl->word72 |= DTBL_FULL_CONTROL;
    struct CASE {
        int id;
        std::string text;
        const char* refusal;
        int stored;
    };
    // Widths and line counts store "auto" differently: -32767 for a width, 0 for a number of
    // lines, where an empty edit also gives 0. Line counts go up to 50, and a width of 32000 twips
    // still passes while 32020 does not.
    const CASE cases[] = {
        {Dtbl::kMinWidth, "0", "Minimum Column value is not usable.", 0},
        {Dtbl::kMinWidth, "auto", nullptr, -32767},
        {Dtbl::kMaxWidth, Len(32020), "Maximum Column value is not usable.", 0},
        {Dtbl::kMaxWidth, Len(32000), nullptr, 32000},
        {Dtbl::kMaxWidth, "auto", nullptr, -32767},
        {Dtbl::kMaxLines, "51", "Maximum Lines value is not usable.", 0},
        {Dtbl::kMaxLines, "50", nullptr, 50},
        {Dtbl::kMaxLines, "AUTO", nullptr, 0},
        {Dtbl::kRepMaxLines, "", nullptr, 0},
        {Dtbl::kRepMinWidth, Len(720), nullptr, 720},
        {Dtbl::kRepMaxLines, "x", "Maximum Repeated Lines value is not usable.", 0},
    };
    for (const CASE& c : cases) {
        Edit(1252, [&](CFigDlg& s, pui::Dialog& p) {
            Put(p, c.id, c.text);
            if (!c.refusal) return;
            Refused(s, c.refusal);
            s.PressKey(pui::kKeyEscape);
        });
        if (c.refusal) continue;
        t = FigTile(fig);
        const TILE_FIG_DATATBL* d = t.figDataTbl;
        // An id not named here falls through to the repeated line count, so an accepted row with a
        // new id needs a branch of its own.
        const int v = c.id == Dtbl::kMinWidth      ? d->value108
                      : c.id == Dtbl::kMaxWidth    ? d->value110
                      : c.id == Dtbl::kMaxLines    ? d->field76
                      : c.id == Dtbl::kRepMinWidth ? d->value114
                                                   : d->field112;
        EXPECT_EQ(v, c.stored) << c.text;
    }
    // Reaching the page makes Finish available in the wizard.
    OnSheet([](CFigDlg& s) {
        ASSERT_TRUE(GoTo(s, 1252));
        EXPECT_NE(s.Flags() & CFigDlg::kCanFinish, 0);
    });
    EXPECT_TRUE(Frame()->RunCommand(kDtblCmd));
}

} // namespace
