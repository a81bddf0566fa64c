// The "Layout" pages of the figure sheet: one per figure type, each editing
// how its figure looks (style, labelling, text style, colours, axes and the
// tile's dimensions) in the working figure and tile.
//
// CFigLayoutPage holds the groups of controls the pages share, under the
// same control ids on every page: Dimensions, Question Numbers, Text Style
// for Contents, Color Fill Set, Group Components, Preferred label lines and
// the value axis. A page loads every control when it becomes active, writes
// a few settings at once when they change, and validates and writes the
// rest in SaveLayout when it is left or the sheet finishes; each value is
// written as soon as it passes its check, so a refusal leaves the earlier
// ones in the working tile.
#pragma once

#include "report_dialogs/figsheet.h"

#include <string>

class CFigLayoutPage : public CFigPage {
public:
    enum : int {
        // Dimensions.
        kTileWidth = 4208,
        kDownFromTop = 4209,
        kIndent = 4210,
        kPieDiameter = 4221,
        kAxisIndent = 4222,
        kAxisLength = 4223,
        kLeftLabels = 4224,
        kColWidths = 4225,
        // Question Numbers.
        kQNum = 3908,
        // Text Style for Contents.
        kStyle = 3393,
        kStyleIns = 3395,
        kStyleMod = 3397,
        kStyleCpy = 3398,
        // Color Fill Set.
        kFillBox = 4369,
        kFill = 4365,
        kFillIns = 4366,
        kFillMod = 4367,
        kFillCpy = 4368,
        // Group Components.
        kOrderBox = 4370,
        kOrderLabel = 4478,
        kOrder = 4371,
        // Preferred label lines.
        kLabelLines = 3935,
        // The answers of the figure's item.
        kNoAnswers = 3419,
        // Value axis.
        kAxisStart = 4231,
        kAxisEnd = 4232,
        kAxisTicks = 3197,
    };

    CFigLayoutPage(int templateId, bool fillSet);
    // Validates and writes the page: 1 to go on, 0 after a message.
    virtual int SaveLayout() = 0;

protected:
    bool OnInitDialog() override;
    bool Store() override { return SaveLayout() != 0; }

    // The tile's dimensions: the common three, then the figure type's own.
    void LoadDimensions();
    int SaveDimensions();
    void LoadQNum();
    void SaveQNum();
    void LoadTextStyle();
    void LoadFillSet();
    void LoadGroupOrder();
    void SaveGroupOrder();
    void LoadLabelLines();
    void SaveLabelLines();
    // The edits of an axis: start, end, tick marks.
    struct AXIS_IDS {
        int start, end, ticks;
    };
    static constexpr AXIS_IDS kAxis0 = {kAxisStart, kAxisEnd, kAxisTicks};
    // The start, end and tick marks of axis a; messages in a plain box under
    // caption, each starting with "Axis" after the prefix ("Vertical ").
    void LoadAxis(int a, const AXIS_IDS& ids = kAxis0);
    int SaveAxis(int a, const char* caption, const char* prefix = "",
                 const AXIS_IDS& ids = kAxis0);
    // The lump count and the sort choice of the figure's own item, for the
    // pages that carry its sorting.
    void LoadSort();
    int SaveSortCount();
    // "With No Answers" and the sorting of the figure's item; saving reads
    // the lump count, then the dimensions (0 when one is refused).
    void LoadAnswers();
    int SaveAnswersAndDimensions();
    // The fill set (on pages that have it), text style, question numbers,
    // group order and dimensions.
    void LoadContentGroups();
    // A radio button or check box set to on.
    void Check(int id, bool on) { CheckItem(id, on ? 1 : 0); }
    bool Checked(int id) { return IsItemChecked(id) == 1; }

    // The text of an edit, at most max characters.
    std::string EditText(int id, size_t max);
    // The same without the spaces around it.
    std::string TrimmedText(int id, size_t max);
    // Empty, or "auto" in any case: automatic.
    static bool IsAuto(const std::string& s);
    // "%g", or "auto" for the no-value marker.
    static std::string FmtValue(float v);
    // The paper width of the sheet's report document in twips, 0 without one.
    int PaperWidth() const;
    // The number of the sheet's document in the document list, 0 none.
    int DocNumber() const;

private:
    void StyleChosen();
    void StyleButton(int mode);
    void SetFillSet(int set);
    void FillChosen();
    void FillButton(int mode);
    void SortChosen();

    bool fillSet_;
    int sortCtx_ = 0;
};

class CFigDlg_Layout_Bar : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1248,
        k2D = 3930,
        k3D = 3896,
        kHorz = 3931,
        kVert = 3932,
        kStepsBox = 4415,
        kSeparate = 4413,
        kBarsEach = 4414,
        kWholeBox = 4473,
        kDiffs = 4474,
        kWire = 4475,
        kCounts = 3899,
        kValues = 3900,
        kPlaceLabel = 3982,
        kCoded = 3983,
        kAtBottom = 3933,
        kStacked = 3934,
    };
    CFigDlg_Layout_Bar();
    int SaveLayout() override;

protected:
    void Load() override;

private:
    bool Crosstabbed() const;
    bool WholeGroupShown() const;
    void ShowLabelChoices();

    bool whole_ = false;
};

class CFigDlg_Layout_Txt : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1246,
        kBulleted = 4411,
        kConnected = 4412,
        kFullText = 3948,
        kReportName = 3949,
        kColumns = 3909,
    };
    CFigDlg_Layout_Txt();
    int SaveLayout() override;

protected:
    void Load() override;
};

class CFigDlg_Layout_Tbl : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1245,
        kRows = 3388,
        kColumns = 3390,
        kPctBelow = 3984,
        kVertical = 3985,
        kMajorLines = 3986,
        kAllLines = 3987,
        kGreyTitles = 3988,
        kTinted = 3989,
    };
    CFigDlg_Layout_Tbl();
    int SaveLayout() override;
    // Writes the line style and vertical labels the buttons show.
    void UpdateLineStyle();

protected:
    void Load() override;
};

class CFigDlg_Layout_TblBar : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1247,
        kLeftEnd = 4558,
        kRightEnd = 4559,
        kColour = 4560,
    };
    CFigDlg_Layout_TblBar();
    int SaveLayout() override;

protected:
    void Load() override;
};

// The chart pages with fewer controls (figpage_layout_chart.cpp).
class CFigDlg_Layout_Stk : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1250,
        k2D = 3930,
        k3D = 3896,
        kHorz = 3931,
        kVert = 3932,
        kPlaceLabel = 3982,
        kAtBottom = 3933,
        kStacked = 3934,
        kCounts = 3899,
    };
    CFigDlg_Layout_Stk();
    int SaveLayout() override;
    void ShowLabelChoices();

protected:
    void Load() override;
};

class CFigDlg_Layout_Line : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1398,
        kHorz = 3931,
        kVert = 3932,
        kPlaceLabel = 3982,
        kAtBottom = 4319,
        kStacked = 3934,
    };
    CFigDlg_Layout_Line();
    int SaveLayout() override;
    void ShowLabelChoices();

protected:
    void Load() override;

private:
    void SetOrientation(int vert);
};

class CFigDlg_Layout_Pie : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1249,
        k2D = 3930,
        k3D = 3896,
        kOnWedges = 3897,
        kLegend = 3898,
        kCounts = 3899,
        kPercents = 3787,
        kWedges = 3900,
    };
    static constexpr int kWedgeCount = 16;
    CFigDlg_Layout_Pie();
    int SaveLayout() override;

protected:
    bool OnInitDialog() override;
    void Load() override;
};

class CFigDlg_Layout_Cmp : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1251,
        kBarType = 4240,
        kLineType = 4242,
        kScatterType = 4244,
        k2D = 3930,
        k3D = 3896,
        kHorz = 3931,
        kVert = 3932,
        kHideNumbers = 4404,
        kQuadrants = 4405,
        kMarksLabel = 4408,
        kDots = 4406,
        kLetters = 4407,
        kAxisBox = 4239,
        kVAxisBox = 4235,
        kVStartLabel = 4236,
        kVEndLabel = 4237,
        kVTicksLabel = 4238,
        kVStart = 4233,
        kVEnd = 4234,
        kVTicks = 3198,
        kCounts = 3899,
        kValues = 3900,
        kPlaceBar = 4409,
        kPlaceLine = 4410,
        kCoded = 3983,
        kAtBottom = 3933,
        kStacked = 3934,
    };
    // The graph types kept in the compare groups record.
    enum : int { kBar = 0, kScatter = 1, kLine = 2 };
    CFigDlg_Layout_Cmp();
    int SaveLayout() override;
    void ShowTypeControls();
    void ShowLabelChoices();

protected:
    void Load() override;

private:
    int GraphType() const;
    void SetGraphType(int type);
    bool Vertical() const;
};

// The Data Table page (figpage_layout_dtbl.cpp).
class CFigDlg_Layout_Indiv : public CFigLayoutPage {
public:
    enum : int {
        kTemplateId = 1252,
        kBulleted = 4476,
        kVertLabels = 4475,
        kHorzLabels = 4477,
        kNumbers = 3904,
        kLegends = 3905,
        kLabels = 3906,
        kOtherText = 3907,
        kRowNumbers = 4547,
        kBreaksBox = 4550,
        kRowsLabel = 4551,
        kRowBreaks = 4232,
        kColsLabel = 4552,
        kColBreaks = 4233,
        kColsBox = 4548,
        kMinLabel = 4220,
        kMinWidth = 4223,
        kMaxLabel = 4222,
        kMaxWidth = 4224,
        kLinesLabel = 4221,
        kMaxLines = 4225,
        kRepBox = 4549,
        kRepMinLabel = 4226,
        kRepMinWidth = 4229,
        kRepMaxLabel = 4228,
        kRepMaxWidth = 4230,
        kRepLinesLabel = 4227,
        kRepMaxLines = 4231,
    };
    CFigDlg_Layout_Indiv();
    int SaveLayout() override;
    void ShowColumnGroups();
    bool OpensFinish() const override { return true; }

protected:
    void Load() override;

private:
    void SetForm(int button);
};

// The forced break lists of the figure part: column breaks into the edit
// colId, row breaks into rowId (0 skips a list). SaveBreaks answers 0 after
// its message, having written nothing.
void Fig_LoadBreaks(pui::Dialog* page, TILE_REF* tile, int colId, int rowId);
int Fig_SaveBreaks(pui::Dialog* page, TILE_REF* tile, int colId, int rowId);
