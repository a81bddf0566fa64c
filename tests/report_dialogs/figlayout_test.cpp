// The layout pages of the figure sheet, through the interaction seam: a
// figure is made through the wizard, then edited on its layout page; values
// are checked in the sheet's working tile (what the page wrote) and in the
// project after OK.
#include "figlayout_fixture.h"

#include "appstate/appglob.h"
#include "appstate/intl.h"
#include "questionnaire/numfmt.h"
#include "report/fillset.h"
#include "report_dialogs/figpage_layout.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"

#include <cstdio>

namespace {

// Each row types one length, and a refused row is cancelled so that it cannot disturb the next. A
// tile width of 119 twips is refused and 120 accepted, while a space or an indent may be 0. Both
// "auto" and an empty edit store -32767. The top space is limited too: 20 twips more than the
// paper's width is refused.
TEST_F(FigLayoutTest, DimensionsAreCheckedInOrderAndWrittenAsTheyPass) {
    const int paper = Rpt()->paperWidth;
    ASSERT_GT(paper, 1000);
    struct CASE {
        int id;
        std::string text;
        const char* refusal; // null: accepted
        int stored;
    };
    const CASE cases[] = {
        {L::kTileWidth, Len(119), "Tile width value is not usable.", 0},
        {L::kTileWidth, Len(120), nullptr, 120},
        {L::kTileWidth, "auto", nullptr, -32767},
        {L::kTileWidth, "", nullptr, -32767},
        {L::kDownFromTop, "0", nullptr, 0},
        {L::kDownFromTop, Len(paper + 20), "Figure top space value is not usable.", 0},
        {L::kAxisLength, Len(119), "Axis length value is not usable.", 0},
        {L::kAxisIndent, "0", nullptr, 0},
    };
    // All rows edit this one figure, so a value accepted in one row is still stored when the next
    // one opens the page.
    ASSERT_GT(Insert(kBarCmd), 0);
    for (const CASE& c : cases) {
        Edit(1248, [&](CFigDlg& s, pui::Dialog& p) {
            Put(p, c.id, c.text);
            if (c.refusal) {
                Refused(s, c.refusal);
                s.PressKey(pui::kKeyEscape);
            }
        });
        if (c.refusal) continue;
        TILE_REF t = FigTile(1);
        // Each id is read back from its own tile field. What is not named here is compared with
        // the axis length, so an accepted row with a new id needs another branch.
        const int v = c.id == L::kTileWidth     ? Tile_GetWidth(&t)
                      : c.id == L::kDownFromTop ? Tile_GetDownFromTop(&t)
                      : c.id == L::kAxisIndent  ? Fig_GetChartValue(&t)
                                                : Fig_GetAxisShort(&t, 0);
        EXPECT_EQ(v, c.stored) << c.text;
    }
    // A valid width is written before the indent is refused.
    Edit(1248, [&](CFigDlg& s, pui::Dialog& p) {
        Put(p, L::kTileWidth, Len(2000));
        Put(p, L::kIndent, Len(paper + 1));
        Refused(s, "Figure left indent value is not usable.");
        // The width stays in the working tile although the OK was refused, because the page writes
        // each value as it passes. The sheet also stays on this page, and Escape then discards the
        // width together with the rest.
        EXPECT_EQ(Tile_GetWidth(s.WorkTile()), 2000);
        EXPECT_EQ(ActiveId(s), 1248);
        s.PressKey(pui::kKeyEscape);
    });
}

TEST_F(FigLayoutTest, AxisFieldsTakeNumbersOrAutoAndRefuseTheRest) {
    struct CASE {
        const char *start, *end, *ticks;
        const char* refusal;
    };
    // The start may be larger than the end, as in 20 to 10, but not equal to it. One end may be
    // automatic while the other is a number. The word "auto" is taken in any case but must stand
    // alone, so "autox" is refused as a bad number.
    const CASE cases[] = {
        {"10", "10", "", "Axis Start and End cannot be the same."},
        {"20", "10", "5", nullptr},
        {"10", "auto", "", nullptr},
        {"AUTO", "", "auto", nullptr},
        {"autox", "", "", "Axis Start must be valid number or blank for automatic."},
        {"", "end", "", "Axis End must be valid number or blank for automatic."},
        {"", "", "0", "Axis tick number must be one 1 or more, or blank for automatic."},
        {"", "", "-2", "Axis tick number must be one 1 or more, or blank for automatic."},
        {"", "", "ab", "Axis tick number must be one 1 or more, or blank for automatic."},
    };
    ASSERT_GT(Insert(kBarCmd), 0);
    for (const CASE& c : cases) {
        Edit(1248, [&](CFigDlg& s, pui::Dialog& p) {
            Put(p, L::kAxisStart, c.start);
            Put(p, L::kAxisEnd, c.end);
            Put(p, L::kAxisTicks, c.ticks);
            if (!c.refusal) return;
            Refused(s, c.refusal);
            s.PressKey(pui::kKeyEscape);
        });
        if (c.refusal) continue;
        TILE_REF t = FigTile(1);
        const float start = Fig_GetAxisFloat1(&t, 0), end = Fig_GetAxisFloat2(&t, 0);
        // The row that starts at 20 is the one accepted row with an end and a tick number. In the
        // other accepted rows the end is automatic and the ticks are blank or "auto", which is
        // stored as 0.
        if (std::string(c.start) == "20") {
            EXPECT_EQ(start, 20.0f);
            EXPECT_EQ(end, 10.0f);
            EXPECT_EQ(Fig_GetAxisInt(&t, 0), 5);
        } else {
            // Compares two truths: the start is 10 exactly when 10 was typed. For the "AUTO" row
            // both sides are false, since the no-value float is not 10.
            EXPECT_EQ(start == 10.0f, std::string(c.start) == "10");
            EXPECT_TRUE(Scale_IsNoValue(end)) << c.start;
            EXPECT_EQ(Fig_GetAxisInt(&t, 0), 0);
        }
    }
    // What was stored shows again.
    Edit(1248, [&](CFigDlg&, pui::Dialog& p) {
        // The last accepted row left everything automatic, and the refused rows after it were
        // cancelled, so "auto" is what must show here.
        EXPECT_EQ(p.GetItemText(L::kAxisStart), "auto");
        EXPECT_EQ(p.GetItemText(L::kAxisTicks), "auto");
    });
}

TEST_F(FigLayoutTest, TheBarPageShowsWhatTheFigureHasAndWritesItsSwitches) {
    const int fig = Insert(kBarCmd);
    ASSERT_GT(fig, 0);
    StartOn(1248);
    TILE_REF t = FigTile(fig);
    // Not crosstabbed: the steps box is hidden and its bit kept.
    Fig_SetK8Bit1(&t, 1);
    // A stored placement 2 with horizontal bars checks no placement.
    Fig_SetChartOpt2(&t, 0);
    Fig_SetChartOpt5(&t, 2);
    Edit(1248, [&](CFigDlg&, pui::Dialog& p) {
        EXPECT_FALSE(Shown(p, CFigDlg_Layout_Bar::kStepsBox));
        EXPECT_FALSE(Shown(p, CFigDlg_Layout_Bar::kBarsEach));
        EXPECT_FALSE(Shown(p, CFigDlg_Layout_Bar::kWholeBox));
        EXPECT_FALSE(Shown(p, L::kOrderBox));
        EXPECT_FALSE(Shown(p, CFigDlg_Layout_Bar::kStacked));
        // The stacked bar page falls back to the bottom button in this state; this page leaves all
        // three buttons unchecked.
        for (int id : {CFigDlg_Layout_Bar::kCoded, CFigDlg_Layout_Bar::kAtBottom,
                       CFigDlg_Layout_Bar::kStacked})
            EXPECT_FALSE(On(p, id)) << id;
        // Two bits of label lines: no fifth entry that would store 0.
        EXPECT_EQ(Entries(p, L::kLabelLines), (std::vector<std::string>{"Auto", "1", "2", "3"}));
        // The list index is the stored value, with "Auto" as 0, so the last entry saves 3, the
        // largest number two bits can hold.
        p.Item(L::kLabelLines).Choose(3);
        p.Item(CFigDlg_Layout_Bar::k3D).Click();
        p.Item(CFigDlg_Layout_Bar::kVert).Click();
        EXPECT_TRUE(Shown(p, CFigDlg_Layout_Bar::kStacked));
        p.Item(CFigDlg_Layout_Bar::kCounts).Click();
    });
    t = FigTile(fig);
    // The page leaves the bit of a hidden box alone; saving the unseen box as unticked would have
    // cleared it.
    EXPECT_EQ(Fig_GetK8Bit1(&t), 1);
    // Turning the bars vertical shows the placement buttons but checks none of them, and with none
    // checked the page saves 0 in place of the old 2.
    EXPECT_EQ(Fig_GetChartOpt5(&t), 0);
    EXPECT_EQ(Fig_GetChartOpt6(&t), 3);
    EXPECT_EQ(Fig_GetChartOpt1(&t), 1);
    EXPECT_EQ(Fig_GetChartOpt2(&t), 1);
    EXPECT_EQ(Fig_GetChartCounts(&t), 1);
    EXPECT_EQ(Fig_GetChartValues(&t), 0);
}

TEST_F(FigLayoutTest, TheWholeGroupBoxOfAGroupsComponentsWritesAtOnce) {
    const int g = AddGroup("Trio", {1, 2, 3});
    ASSERT_GT(g, 0);
    const int fig = Insert(kBarCmd);
    ASSERT_GT(fig, 0);
    // The figure is turned into one on a group by hand, before any sheet opens on it. The |= can
    // add bits but not clear them, so it counts on the new figure having nothing in the two bits
    // from bit 7; a 1 already there would make the value 3.
    Figure(fig)->item.item = GroupRef(g);
    Figure(fig)->item.flags |= 2u << 7; // the group's components
    StartOn(1248);
    Edit(1248, [&](CFigDlg& s, pui::Dialog& p) {
        ASSERT_TRUE(Shown(p, CFigDlg_Layout_Bar::kWholeBox));
        EXPECT_TRUE(p.Item(CFigDlg_Layout_Bar::kWire).IsEnabled());
        p.Item(CFigDlg_Layout_Bar::kDiffs).Click();
        EXPECT_FALSE(p.Item(CFigDlg_Layout_Bar::kWire).IsEnabled());
        // The differences box writes to the working tile at the click. It also decides whether the
        // frame box can be used, so the second click below is needed before the frame box can be
        // clicked.
        EXPECT_EQ(Fig_GetK8Bit0(s.WorkTile()), 1);
        p.Item(CFigDlg_Layout_Bar::kDiffs).Click();
        EXPECT_TRUE(p.Item(CFigDlg_Layout_Bar::kWire).IsEnabled());
        p.Item(CFigDlg_Layout_Bar::kWire).Click(); // unticked: the frame is hidden
        // The bit is the reverse of the box: ticked means 0, unticked means 1.
        EXPECT_EQ(Fig_GetK8Bit16(s.WorkTile()), 1);
        // The components sort on the group's statistic.
        ASSERT_TRUE(Shown(p, L::kOrderBox));
        const std::vector<std::string> order = Entries(p, L::kOrder);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(order[0], "Group Item Order");
        // rfind with position 0 tests for a beginning, so the name of the statistic that follows
        // may be anything.
        EXPECT_EQ(order[1].rfind("Ascending on ", 0), 0u);
        p.Item(L::kOrder).Choose(2);
    });
    // The sort order is a two-bit number from bit 9 of the item's flags and equals the list index,
    // so the third entry gives 2 << 9, or 1024. It is read from the figure, not from the tile.
    EXPECT_EQ((Figure(fig)->item.flags >> 9) & 3, 2u);
    TILE_REF t = FigTile(fig);
    EXPECT_EQ(Fig_GetK8Bit16(&t), 1);
}

TEST_F(FigLayoutTest, FillSetAndTextStyleAreWrittenWhenChosen) {
    FILL_SET set;
    Fill_InitSet(&set);
    App_GetUtil()->ShoStrCpy(&set.name, "Greys");
    // The set goes in behind those the project already has, and the result is its number counted
    // from 1. Entry 0 of the page's list stands for the report's own set, so the same number also
    // works as the list index below.
    const int n = Fill_Insert(Fill_ProjectList(), &set, Fill_ProjectList()->count + 1, 1);
    Fill_FreeSet(&set);
    ASSERT_GT(n, 0);
    const int fig = Insert(kBarCmd);
    ASSERT_GT(fig, 0);
    Edit(1248, [&](CFigDlg& s, pui::Dialog& p) {
        EXPECT_EQ(p.Item(L::kFill).GetItemText(0), "Use Report's Set");
        p.Item(L::kFill).Choose(n);
        // The set's number takes seven bits of the tile's flags from bit 24 up, which leaves room
        // for 127 sets, with 0 meaning the report's set.
        EXPECT_EQ((s.WorkTile()->rhead->flags >> 24) & 0x7F, uint32_t(n));
        p.Item(L::kFill).Choose(0);
        EXPECT_EQ((s.WorkTile()->rhead->flags >> 24) & 0x7F, 0u);
        EXPECT_FALSE(p.Item(L::kFillMod).IsEnabled());
        EXPECT_FALSE(p.Item(L::kFillCpy).IsEnabled());
        // The set is chosen a second time so that OK saves n and not the 0 tried just before.
        p.Item(L::kFill).Choose(n);
        // The text style list holds the project's styles, the tile's chosen.
        pui::Control& st = p.Item(L::kStyle);
        ASSERT_GT(st.GetCount(), 1);
        st.Choose(1);
        // The style is stored by the data attached to the entry; its place in the list is not the
        // number to compare with.
        EXPECT_EQ(Fig_GetTextStyle(s.WorkTile()), int(st.GetItemData(1)));
    });
    TILE_REF t = FigTile(fig);
    EXPECT_EQ((t.rhead->flags >> 24) & 0x7F, uint32_t(n));
}

TEST_F(FigLayoutTest, QuestionNumbersCarryTheirCodes) {
    const int fig = Insert(kTableCmd);
    ASSERT_GT(fig, 0);
    TILE_REF t = FigTile(fig);
    Fig_SetQstNumStyle(&t, 5);
    Edit(1245, [&](CFigDlg& s, pui::Dialog& p) {
        pui::Control& q = p.Item(L::kQNum);
        ASSERT_EQ(q.GetCount(), 6);
        // List positions and stored codes differ: code 5 selects this entry, while the entry at
        // position 4, chosen next, stores code 2.
        EXPECT_EQ(q.GetItemText(q.GetCurSel()), "Questionnaire Tile as (#)");
        q.Choose(4); // "Database Q as Q#:"
        // Leaving and coming back shows the working tile's style again.
        ASSERT_TRUE(GoTo(s, 1241));
        EXPECT_EQ(Fig_GetQstNumStyle(s.WorkTile()), 2);
        ASSERT_TRUE(GoTo(s, 1245));
        // The page is asked for again after each move, because the sheet has changed pages since p
        // was handed in.
        EXPECT_EQ(Page(s).Item(L::kQNum).GetCurSel(), 4);
        // Nothing selected reads as the questionnaire's autonumbers.
        Page(s).Item(L::kQNum).SetCurSel(-1);
    });
    t = FigTile(fig);
    // With no selection the page saves 1; it does not keep the 2 written when the page was left
    // earlier.
    EXPECT_EQ(Fig_GetQstNumStyle(&t), 1);
}

TEST_F(FigLayoutTest, TheTextPageWritesColumnsNamesAndJoining) {
    const int fig = Insert(kTextCmd);
    ASSERT_GT(fig, 0);
    TILE_REF t = FigTile(fig);
    Fig_SetK6Columns(&t, 7);
    Edit(1246, [&](CFigDlg&, pui::Dialog& p) {
        pui::Control& cols = p.Item(CFigDlg_Layout_Txt::kColumns);
        EXPECT_EQ(cols.GetCount(), 16);
        EXPECT_EQ(cols.GetItemText(cols.GetCurSel()), "7");
        EXPECT_TRUE(On(p, CFigDlg_Layout_Txt::kBulleted));
        cols.Choose(0);
        p.Item(CFigDlg_Layout_Txt::kConnected).Click();
        p.Item(CFigDlg_Layout_Txt::kReportName).Click();
    });
    t = FigTile(fig);
    EXPECT_EQ(Fig_GetK6Columns(&t), 0);
    // The mask takes in three option bits. The two clicks set 0x2 and 0x4 between them, and 0x8
    // has to stay clear.
    EXPECT_EQ(Fig_GetTextOpts(&t) & 0xE, 0x2 | 0x4);
}

TEST_F(FigLayoutTest, TheTableLineStyleIsWrittenAtOnce) {
    const int fig = Insert(kTableCmd);
    ASSERT_GT(fig, 0);
    Edit(1245, [&](CFigDlg& s, pui::Dialog& p) {
        using P = CFigDlg_Layout_Tbl;
        EXPECT_FALSE(Shown(p, P::kTinted));
        p.Item(P::kMajorLines).Click();
        ASSERT_TRUE(Shown(p, P::kVertical));
        p.Item(P::kVertical).Click();
        EXPECT_EQ(Fig_GetOptBits0(s.WorkTile()), 1);
        EXPECT_EQ(Fig_GetOptBits3(s.WorkTile()), 1);
        p.Item(P::kAllLines).Click();
        EXPECT_EQ(Fig_GetK7Bit3(s.WorkTile()), 1);
        p.Item(P::kGreyTitles).Click();
        EXPECT_FALSE(Shown(p, P::kVertical));
        // Going to grey titles clears every line option the earlier clicks had set, so no hidden
        // setting stays behind in the tile.
        EXPECT_EQ(Fig_GetOptBits0(s.WorkTile()), 0);
        EXPECT_EQ(Fig_GetOptBits3(s.WorkTile()), 0);
        EXPECT_EQ(Fig_GetK7Bit3(s.WorkTile()), 0);
        p.Item(P::kMajorLines).Click();
        EXPECT_TRUE(Shown(p, P::kVertical));
        // Coming back to major lines shows the vertical box again but does not restore its tick.
        EXPECT_FALSE(On(p, P::kVertical));
        p.Item(P::kColumns).Click();
        p.Item(P::kPctBelow).Click();
        // The table's own widths are checked too.
        Put(p, L::kLeftLabels, Len(100));
        Refused(s, "Left label width value is not usable.");
        Put(p, L::kLeftLabels, Len(1440));
    });
    TILE_REF t = FigTile(fig);
    EXPECT_EQ(Fig_GetK7Bit1(&t), 1);
    EXPECT_EQ(Fig_GetK7Bit2(&t), 1);
    // This bit is 1 although the vertical box was left unticked on the way back, so it does not
    // stand for that box.
    EXPECT_EQ(Fig_GetOptBits3(&t), 1);
    EXPECT_EQ(Fig_GetK7Value72(&t), 1440);
}

TEST_F(FigLayoutTest, TheTableBarRangeIsBothAutoOrTwoDifferentNumbers) {
    struct CASE {
        const char *left, *right;
        const char* refusal;
    };
    // Unlike the bar graph's axis, one automatic end beside a number is refused here. Reversed
    // ends such as 100 to 0 are accepted. Brackets, spaces and capitals around "auto" do not
    // matter.
    const CASE cases[] = {
        {"auto", "100", "Axis Left and Right must be either both blank/auto or both numbers"},
        {"0", "0", "Axis Left and Right cannot be equal."},
        {"x", "1", "Axis Left must be valid number or blank for automatic."},
        {"1", "y", "Axis Right must be valid number or blank for automatic."},
        {"100", "0", nullptr},
        {"(auto)", " Auto ", nullptr},
    };
    const int fig = Insert(kTblBarCmd);
    ASSERT_GT(fig, 0);
    for (const CASE& c : cases) {
        Edit(1247, [&](CFigDlg& s, pui::Dialog& p) {
            using P = CFigDlg_Layout_TblBar;
            Put(p, P::kLeftEnd, c.left);
            Put(p, P::kRightEnd, c.right);
            p.Item(P::kColour).SetColour(pui::Rgb(0, 128, 0));
            if (!c.refusal) return;
            Refused(s, c.refusal);
            s.PressKey(pui::kKeyEscape);
        });
        if (c.refusal) continue;
        TILE_REF t = FigTile(fig);
        float l = 0, r = 0;
        const bool numbers = Fig_GetK13Range(&t, &l, &r) != 0;
        // The order of the accepted rows counts: the numbers are saved first and the automatic
        // pair after them, so the last pass also proves that a stored range of 100 to 0 is removed
        // again.
        EXPECT_EQ(numbers, std::string(c.left) == "100");
        if (numbers) {
            EXPECT_EQ(l, 100.0f);
        }
        ASSERT_NE(t.figTblBar, nullptr);
        EXPECT_EQ(t.figTblBar->value104, pui::Rgb(0, 128, 0));
    }
}

} // namespace
