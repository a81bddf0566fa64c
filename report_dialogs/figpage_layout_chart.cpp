// The layout pages of Stacked Bar (dialog 1250), Line Graph (1398), Pie
// Chart (1249) and Compare Groups (1251) figures.
#include "report_dialogs/figpage_layout.h"

#include "questionnaire/numfmt.h"
#include "report/fig_items.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "tiles/tile_rcd.h"

#include <cstdio>
#include <initializer_list>

namespace {

// Only the bits in bit change, and the rest of word keeps its value.
// CFigDlg_Layout_Cmp::SaveLayout relies on this, because the graph type sits in the same word as
// the flags it sets.
void SetFlag(uint32_t& word, uint32_t bit, bool on) {
    word = on ? word | bit : word & ~bit;
}

// Label placement values of the chart option.
constexpr int kPlaceLegend = 0, kPlaceBottom = 1, kPlaceStacked = 2;

} // namespace

// ---- Stacked Bar ----

CFigDlg_Layout_Stk::CFigDlg_Layout_Stk() : CFigLayoutPage(kTemplateId, true) {
    // A click here only shows or hides the placement choices. The orientation itself stays in the
    // buttons until SaveLayout reads them, whereas the Line Graph and Compare Groups pages write
    // it to the tile on the click.
    On(pui::Notify::Clicked, kHorz, [this] { ShowLabelChoices(); });
    On(pui::Notify::Clicked, kVert, [this] { ShowLabelChoices(); });
}

// The orientation comes from the button and not from the tile, so Load has to check kHorz and
// kVert before it calls this.
void CFigDlg_Layout_Stk::ShowLabelChoices() {
    const bool vert = Checked(kVert);
    for (int id : {kPlaceLabel, kAtBottom, kStacked})
        ShowItem(id, vert);
}

void CFigDlg_Layout_Stk::Load() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return;
    const bool d3 = Fig_GetChartOpt1(t) != 0;
    Check(k2D, !d3);
    Check(k3D, d3);
    const bool vert = Fig_GetChartOpt2(t) != 0;
    Check(kHorz, !vert);
    Check(kVert, vert);
    LoadAnswers();
    // A stored placement other than stacked shows as at the bottom: the
    // bars never take a coded legend.
    const bool stacked = vert && Fig_GetChartOpt5(t) == kPlaceStacked;
    Check(kStacked, stacked);
    Check(kAtBottom, !stacked);
    ShowLabelChoices();
    Check(kCounts, Fig_GetChartCounts(t) != 0);
    LoadLabelLines();
    LoadContentGroups();
}

int CFigDlg_Layout_Stk::SaveLayout() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return 1;
    // This comes first so that a refused lump count or dimension returns before any of the chart
    // options below are written.
    if (!SaveAnswersAndDimensions()) return 0;
    const bool d3 = Checked(k3D);
    Fig_SetChartOpt1(t, d3);
    Fig_SetChartDepth(t, d3);
    const bool vert = Checked(kVert);
    Fig_SetChartOpt2(t, vert);
    // The kStacked button can still be checked while it is hidden, so its state counts only for
    // vertical bars. Horizontal bars with kStacked checked store kPlaceBottom (1), not 2.
    Fig_SetChartOpt5(t, vert && Checked(kStacked) ? kPlaceStacked : kPlaceBottom);
    Fig_SetChartCounts(t, Checked(kCounts));
    SaveLabelLines();
    SaveQNum();
    SaveGroupOrder();
    return 1;
}

// ---- Line Graph ----

CFigDlg_Layout_Line::CFigDlg_Layout_Line() : CFigLayoutPage(kTemplateId, false) {
    On(pui::Notify::Clicked, kHorz, [this] { SetOrientation(0); });
    On(pui::Notify::Clicked, kVert, [this] { SetOrientation(1); });
}

// The tile gets the orientation at once, and SaveLayout later reads it from there.
// ShowLabelChoices looks at the button instead, so both must agree by the time it runs.
void CFigDlg_Layout_Line::SetOrientation(int vert) {
    if (Tile()) Fig_SetChartOpt2(Tile(), vert);
    ShowLabelChoices();
}

void CFigDlg_Layout_Line::ShowLabelChoices() {
    const bool vert = Checked(kVert);
    for (int id : {kPlaceLabel, kAtBottom, kStacked})
        ShowItem(id, vert);
}

void CFigDlg_Layout_Line::Load() {
    TILE_REF* t = Tile();
    if (!t) return;
    LoadTextStyle();
    const bool vert = Fig_GetChartOpt2(t) != 0;
    Check(kHorz, !vert);
    Check(kVert, vert);
    // Stacked labels belong to the vertical form, so a stored 2 on a horizontal graph shows as at
    // the bottom, and saving then stores 1.
    const bool stacked = vert && Fig_GetChartOpt5(t) == kPlaceStacked;
    Check(kStacked, stacked);
    Check(kAtBottom, !stacked);
    ShowLabelChoices();
    LoadLabelLines();
    LoadQNum();
    LoadGroupOrder();
    LoadAxis(0);
    LoadDimensions();
}

int CFigDlg_Layout_Line::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t) return 1;
    if (!SaveDimensions()) return 0;
    // The orientation was written when it was clicked.
    const bool vert = Fig_GetChartOpt2(t) != 0;
    Fig_SetChartOpt5(t, vert && Checked(kStacked) ? kPlaceStacked : kPlaceBottom);
    SaveLabelLines();
    // The axis is checked after the dimensions, placement and label lines are written. A refusal
    // here keeps those in the tile but leaves question numbers and group order unsaved.
    if (!SaveAxis(0, "Line Chart")) return 0;
    SaveQNum();
    SaveGroupOrder();
    return 1;
}

// ---- Pie Chart ----

CFigDlg_Layout_Pie::CFigDlg_Layout_Pie() : CFigLayoutPage(kTemplateId, true) {}

// Fills the list so that index n - 1 reads "Wedge n". Load and SaveLayout use that index as a bit
// number, so the entries must stay in this order. Clearing the list first keeps entries from
// doubling if it already has content.
bool CFigDlg_Layout_Pie::OnInitDialog() {
    CFigLayoutPage::OnInitDialog();
    pui::Control& list = Item(kWedges);
    list.ResetContent();
    for (int n = 1; n <= kWedgeCount; ++n) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "Wedge %d", n);
        list.AddString(buf);
    }
    return true;
}

void CFigDlg_Layout_Pie::Load() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return;
    const bool d3 = Fig_GetChartOpt1(t) != 0;
    Check(k2D, !d3);
    Check(k3D, d3);
    // Any nonzero value loads as labels on the wedges, while SaveLayout writes 2 for that choice
    // and 0 for the legend.
    const bool onWedges = Fig_GetChartBits0(t) != 0;
    Check(kOnWedges, onWedges);
    Check(kLegend, !onWedges);
    Check(kCounts, Fig_GetK9Bit1(t) != 0);
    Check(kPercents, Fig_GetK9Bit2(t) != 0);
    LoadAnswers();
    // Bit n of the mask stands for list entry n: 0x0005 selects Wedge 1 and Wedge 3. Without a
    // block no wedge is selected.
    const uint16_t* exploded = Fig_GetK9Block80(t);
    pui::Control& list = Item(kWedges);
    for (int n = 0; n < kWedgeCount; ++n)
        list.SetSelected(n, exploded && ((*exploded >> n) & 1));
    LoadContentGroups();
}

int CFigDlg_Layout_Pie::SaveLayout() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return 1;
    if (!SaveAnswersAndDimensions()) return 0;
    Fig_SetChartOpt1(t, Checked(k3D));
    Fig_SetChartBits0(t, Checked(kOnWedges) ? 2 : 0);
    Fig_SetK9Bit1(t, Checked(kCounts));
    Fig_SetK9Bit2(t, Checked(kPercents));
    // The mask is rebuilt from nothing, so wedges no longer selected lose their bit. Sixteen
    // wedges fill the 16 bits exactly; a larger kWedgeCount would need a wider field. Without a
    // block there is nowhere to keep the selection, and it is skipped.
    if (uint16_t* exploded = Fig_GetK9Block80(t)) {
        pui::Control& list = Item(kWedges);
        uint16_t bits = 0;
        for (int n = 0; n < kWedgeCount; ++n)
            if (list.IsSelected(n)) bits = uint16_t(bits | (1u << n));
        *exploded = bits;
    }
    SaveQNum();
    SaveGroupOrder();
    return 1;
}

// ---- Compare Groups ----

namespace {
// The graph type starts at bit 2 of the group flags, so kLine (2) is stored as 8. GraphType and
// SetGraphType must use the same shift.
constexpr uint32_t kTypeShift = 2;
} // namespace

CFigDlg_Layout_Cmp::CFigDlg_Layout_Cmp() : CFigLayoutPage(kTemplateId, true) {
    On(pui::Notify::Clicked, kBarType, [this] { SetGraphType(kBar); });
    On(pui::Notify::Clicked, kScatterType, [this] { SetGraphType(kScatter); });
    On(pui::Notify::Clicked, kLineType, [this] { SetGraphType(kLine); });
    // The orientation is written before ShowLabelChoices, which reads it back from the tile
    // through Vertical. The handler captures id by value because it outlives the loop.
    for (int id : {kHorz, kVert})
        On(pui::Notify::Clicked, id, [this, id] {
            if (Tile()) Fig_SetChartOpt2(Tile(), id == kVert ? 1 : 0);
            ShowLabelChoices();
        });
}

// A figure without a groups record counts as a bar graph, so one that has never left that type
// needs no record.
int CFigDlg_Layout_Cmp::GraphType() const {
    const FIGURE* f = Fig();
    return f && f->groups ? int((f->groups->flags & FIGGRP_CHART) >> kTypeShift) : kBar;
}

// Writes the type to the figure at once, because both Show methods below read it back through
// GraphType. Choosing the current type does nothing, so clicking Bar on a figure without groups
// creates no record.
void CFigDlg_Layout_Cmp::SetGraphType(int type) {
    FIGURE* f = Fig();
    if (!f || type == GraphType()) return;
    // The graph type is kept with the groups: a figure without its record
    // yet gets a new one.
    if (!f->groups) {
        FIG_CMPGRP* g = nullptr;
        // A nonzero answer means no record was made; the figure then keeps its present type and
        // the controls stay as they are.
        if (Fig_NewCmpGroups(&g) || !g) return;
        f->groups = g;
    }
    f->groups->flags = (f->groups->flags & ~FIGGRP_CHART) | (uint32_t(type) << kTypeShift);
    ShowTypeControls();
    ShowLabelChoices();
}

bool CFigDlg_Layout_Cmp::Vertical() const {
    return Tile() && Fig_GetChartOpt2(Tile()) != 0;
}

// Fits the page to the stored type. A scatter graph has two value axes, so the shared axis edits
// become its horizontal axis and a second set appears. Fill sets, 2D/3D, counts and values are
// offered for bars alone, and the orientation buttons are reworded for lines.
void CFigDlg_Layout_Cmp::ShowTypeControls() {
    const int type = GraphType();
    const bool scatter = type == kScatter, bar = type == kBar;
    Item(kAxisBox).SetText(scatter ? "Horizontal Axis" : "Axis");
    for (int id : {kVAxisBox, kVStartLabel, kVEndLabel, kVTicksLabel, kVStart, kVEnd, kVTicks,
                   kQuadrants, kMarksLabel, kDots, kLetters})
        ShowItem(id, scatter);
    for (int id : std::initializer_list<int>{kFillBox, kFill, kFillIns, kFillMod, kFillCpy, k2D, k3D,
                                             kCounts, kValues})
        ShowItem(id, bar);
    ShowItem(kHorz, !scatter);
    ShowItem(kVert, !scatter);
    const bool line = type == kLine;
    Item(kHorz).SetText(line ? "Horizontal axis-Vertical lines" : "Horizontal bars");
    Item(kVert).SetText(line ? "Vertical axis-Horizontal lines" : "Vertical bars");
}

// Bars can place labels at the bottom or in a coded legend in both orientations, lines only at the
// bottom or stacked when vertical, and scatter graphs get no choice. It uses the stored type and
// orientation, so both must be written before the call.
void CFigDlg_Layout_Cmp::ShowLabelChoices() {
    const int type = GraphType();
    const bool vert = Vertical();
    ShowItem(kPlaceBar, type == kBar);
    ShowItem(kCoded, type == kBar);
    ShowItem(kPlaceLine, type == kLine && vert);
    ShowItem(kAtBottom, type == kBar || (type == kLine && vert));
    ShowItem(kStacked, type != kScatter && vert);
}

void CFigDlg_Layout_Cmp::Load() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return;
    const int type = GraphType();
    const bool d3 = Fig_GetChartOpt1(t) != 0;
    Check(k2D, !d3);
    Check(k3D, d3);
    const bool vert = Fig_GetChartOpt2(t) != 0;
    Check(kHorz, !vert);
    Check(kVert, vert);
    const int place = Fig_GetChartOpt5(t);
    const bool stacked = vert && place == kPlaceStacked;
    Check(kStacked, stacked);
    // A coded legend exists for bars only. A line graph with a stored 0 therefore shows as at the
    // bottom, and SaveLayout turns that into 1.
    Check(kCoded, !stacked && type == kBar && place == kPlaceLegend);
    Check(kAtBottom, !stacked && (type != kBar || place == kPlaceBottom));
    ShowLabelChoices();
    LoadLabelLines();
    Check(kCounts, Fig_GetChartCounts(t) != 0);
    Check(kValues, Fig_GetChartValues(t) != 0);
    // These are loaded one by one rather than through LoadContentGroups, since this page neither
    // loads nor saves a group order.
    LoadFillSet();
    LoadTextStyle();
    LoadQNum();
    Check(kBarType, type == kBar);
    Check(kLineType, type == kLine);
    Check(kScatterType, type == kScatter);
    const uint32_t flags = f->groups ? f->groups->flags : 0;
    Check(kQuadrants, (flags & FIGGRP_QUADRANTS) != 0);
    const bool dots = Fig_GetK11Bit3(t) == 1;
    Check(kDots, dots);
    Check(kLetters, !dots);
    Check(kHideNumbers, (flags & FIGGRP_HIDE_NUMBERS) != 0);
    LoadAxis(0);
    const AXIS_IDS vAxis = {kVStart, kVEnd, kVTicks};
    if (type == kScatter) {
        LoadAxis(1, vAxis);
    } else {
        // The hidden edits are filled too, because switching to scatter merely shows them without
        // loading the axis. They then start as automatic.
        for (int id : {vAxis.start, vAxis.end, vAxis.ticks})
            SetItemText(id, "auto");
    }
    ShowTypeControls();
    LoadDimensions();
}

int CFigDlg_Layout_Cmp::SaveLayout() {
    TILE_REF* t = Tile();
    FIGURE* f = Fig();
    if (!t || !f) return 1;
    constexpr const char* kCaption = "Compare Groups";
    if (!SaveDimensions()) return 0;
    // SetGraphType has already stored the type, so it is taken from the record and not from the
    // buttons.
    const int type = GraphType();
    // For lines and scatter graphs the 2D/3D buttons are hidden, and the stored choice is left
    // alone.
    if (type == kBar) {
        const bool d3 = Checked(k3D);
        Fig_SetChartOpt1(t, d3);
        Fig_SetChartDepth(t, d3);
    }
    SaveLabelLines();
    if (f->groups) {
        uint32_t& flags = f->groups->flags;
        if (type == kScatter) {
            SetFlag(flags, FIGGRP_QUADRANTS, Checked(kQuadrants));
            Fig_SetK11Bit3(t, Checked(kDots));
        }
        SetFlag(flags, FIGGRP_HIDE_NUMBERS, Checked(kHideNumbers));
    }
    const bool stacked = Vertical() && Checked(kStacked);
    // The type is tested along with each button, since a button may stay checked after a type
    // change hides it. Scatter gives 1, bars with kCoded give 0 in either orientation, and
    // vertical bars or lines with kStacked give 2.
    const int place = type == kScatter                   ? kPlaceBottom
                      : type == kBar && Checked(kCoded) ? kPlaceLegend
                      : stacked                          ? kPlaceStacked
                                                         : kPlaceBottom;
    Fig_SetChartOpt5(t, place);
    if (type == kBar) {
        Fig_SetChartCounts(t, Checked(kCounts));
        Fig_SetChartValues(t, Checked(kValues));
    }
    if (!SaveAxis(0, kCaption, type == kScatter ? "Horizontal " : "")) return 0;
    // Axis 1 is kept only for scatter graphs. Saving the page as bars or lines resets it to
    // automatic, so a vertical scale entered earlier is gone when the figure returns to scatter.
    if (type == kScatter) {
        if (!SaveAxis(1, kCaption, "Vertical ", {kVStart, kVEnd, kVTicks})) return 0;
    } else {
        // Bars and lines have one value axis.
        Fig_SetAxisFloat1(t, 1, Scale_NoValue());
        Fig_SetAxisFloat2(t, 1, Scale_NoValue());
        Fig_SetAxisInt(t, 1, 0);
    }
    SaveQNum();
    return 1;
}
