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
    // The start, end and tick marks of axis a; messages in a plain box under
    // caption.
    void LoadAxis(int a);
    int SaveAxis(int a, const char* caption);

    // The text of an edit, at most max characters.
    std::string EditText(int id, size_t max);
    // The same without the spaces around it.
    std::string TrimmedText(int id, size_t max);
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

    bool fillSet_;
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
