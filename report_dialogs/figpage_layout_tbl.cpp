// The layout pages of the tabular figures: Text (dialog 1246), Table (1245)
// and Table + Bar (1247).
#include "report_dialogs/figpage_layout.h"

#include "questionnaire/numfmt.h"
#include "report/fig_tile.h"
#include "tiles/tile_rcd.h"

#include <cctype>
#include <string>

namespace {

// The text figure's option word: bit 1 questions by report name, bits 2-3
// how written answers are joined (0 bulleted, 1 connected).
constexpr int kOptReportName = 1 << 1;
constexpr int kOptJoinShift = 2;
// Mask of the two join bits: 3 << 2 is 12, so an option word of 4 gives (4 & 12) >> 2 = 1,
// connected.
constexpr int kOptJoin = 3 << kOptJoinShift;
constexpr int kMaxColumns = 15;

// A colour for a Table + Bar tile without its part.
constexpr uint32_t kDefaultBarColour = 255;

// Takes its own copy, so lowering the case leaves the caller's text alone. The word may stand
// anywhere in the text: "Auto" and "automatic" both match.
bool HasAuto(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s.find("auto") != std::string::npos;
}

} // namespace

// ---- Text ----

CFigDlg_Layout_Txt::CFigDlg_Layout_Txt() : CFigLayoutPage(kTemplateId, false) {}

void CFigDlg_Layout_Txt::Load() {
    TILE_REF* t = Tile();
    if (!t) return;
    const int opts = Fig_GetTextOpts(t);
    // A non-zero join value of whatever size shows as connected; SaveLayout writes back 0 or 1.
    const bool bulleted = ((opts & kOptJoin) >> kOptJoinShift) == 0;
    CheckItem(kBulleted, bulleted ? 1 : 0);
    CheckItem(kConnected, bulleted ? 0 : 1);
    pui::Control& cols = Item(kColumns);
    cols.ResetContent();
    // With Auto first, a list index equals the column count: index 0 is automatic, index 3 is
    // three columns. Load and SaveLayout both rely on this order.
    cols.AddString("Auto");
    for (int n = 1; n <= kMaxColumns; ++n)
        cols.AddString(std::to_string(n));
    const int stored = Fig_GetK6Columns(t);
    // A stored count outside 0 to 15 falls back to Auto.
    cols.SetCurSel(stored >= 0 && stored <= kMaxColumns ? stored : 0);
    const bool byName = (opts & kOptReportName) != 0;
    CheckItem(kFullText, byName ? 0 : 1);
    CheckItem(kReportName, byName ? 1 : 0);
    LoadTextStyle();
    LoadQNum();
    LoadDimensions();
}

int CFigDlg_Layout_Txt::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t) return 1;
    // A refusal here leaves before the option word and the columns are written.
    if (!SaveDimensions()) return 0;
    int opts = Fig_GetTextOpts(t);
    opts = IsItemChecked(kReportName) == 1 ? opts | kOptReportName : opts & ~kOptReportName;
    Fig_SetTextOpts(t, opts);
    SaveQNum();
    // Read the word afresh instead of reusing the copy from before SaveQNum, so that a change made
    // to it in between would survive.
    opts = Fig_GetTextOpts(t) & ~kOptJoin;
    if (IsItemChecked(kBulleted) != 1) opts |= 1 << kOptJoinShift;
    Fig_SetTextOpts(t, opts);
    const int cols = Item(kColumns).GetCurSel();
    // No selection comes back negative and is stored as 0, automatic.
    Fig_SetK6Columns(t, cols > 0 ? cols : 0);
    return 1;
}

// ---- Table ----

CFigDlg_Layout_Tbl::CFigDlg_Layout_Tbl() : CFigLayoutPage(kTemplateId, false) {
    for (int id : {kVertical, kMajorLines, kAllLines, kGreyTitles, kTinted})
        On(pui::Notify::Clicked, id, [this] { UpdateLineStyle(); });
}

// Writes the line style straight into the tile at each click, from the state of the checks and not
// from the control clicked. SaveLayout therefore stores no line style.
void CFigDlg_Layout_Tbl::UpdateLineStyle() {
    TILE_REF* t = Tile();
    if (!t) return;
    // Grey titles rules out vertical lines, so the box is unchecked as well as hidden and comes
    // back unchecked when another style is chosen.
    if (IsItemChecked(kGreyTitles) == 1) {
        Fig_SetOptBits3(t, 0);
        Fig_SetOptBits0(t, 0);
        Fig_SetK7Bit3(t, 0);
        CheckItem(kVertical, 0);
        ShowItem(kVertical, false);
    } else {
        Fig_SetOptBits0(t, IsItemChecked(kVertical) == 1 ? 1 : 0);
        Fig_SetOptBits3(t, 1);
        Fig_SetK7Bit3(t, IsItemChecked(kAllLines) == 1 ? 1 : 0);
        ShowItem(kVertical, true);
    }
    ShowItem(kTinted, false);
}

void CFigDlg_Layout_Tbl::Load() {
    TILE_REF* t = Tile();
    if (!t) return;
    const bool cols = Fig_GetK7Bit1(t) != 0;
    CheckItem(kRows, cols ? 0 : 1);
    CheckItem(kColumns, cols ? 1 : 0);
    const int style = Fig_GetOptBits3(t);
    const bool all = Fig_GetK7Bit3(t) == 1;
    // Two stored bits become one of three choices: style 0 is grey titles whatever the other bit
    // says, otherwise the other bit tells all lines from major lines.
    CheckItem(kGreyTitles, style == 0 ? 1 : 0);
    CheckItem(kAllLines, style != 0 && all ? 1 : 0);
    CheckItem(kMajorLines, style != 0 && !all ? 1 : 0);
    CheckItem(kTinted, 0);
    CheckItem(kVertical, Fig_GetOptBits0(t) == 1 ? 1 : 0);
    // Must follow the checks above: it reads them back and writes the tile, so an earlier call
    // would store whatever the controls held before.
    UpdateLineStyle();
    CheckItem(kPctBelow, Fig_GetK7Bit2(t) ? 1 : 0);
    LoadTextStyle();
    LoadQNum();
    LoadGroupOrder();
    LoadDimensions();
}

int CFigDlg_Layout_Tbl::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t) return 1;
    if (!SaveDimensions()) return 0;
    Fig_SetK7Bit1(t, IsItemChecked(kColumns) == 1);
    Fig_SetK7Bit2(t, IsItemChecked(kPctBelow) == 1);
    SaveQNum();
    SaveGroupOrder();
    return 1;
}

// ---- Table + Bar ----

CFigDlg_Layout_TblBar::CFigDlg_Layout_TblBar() : CFigLayoutPage(kTemplateId, false) {}

void CFigDlg_Layout_TblBar::Load() {
    TILE_REF* t = Tile();
    if (!t) return;
    LoadTextStyle();
    LoadQNum();
    Item(kColour).SetColour(t->figTblBar ? t->figTblBar->value104 : kDefaultBarColour);
    float left = 0, right = 0;
    if (Fig_GetK13Range(t, &left, &right)) {
        SetItemText(kLeftEnd, FmtValue(left));
        SetItemText(kRightEnd, FmtValue(right));
    } else {
        SetItemText(kLeftEnd, "auto");
        SetItemText(kRightEnd, "auto");
    }
    LoadGroupOrder();
    LoadDimensions();
}

int CFigDlg_Layout_TblBar::SaveLayout() {
    TILE_REF* t = Tile();
    if (!t) return 1;
    constexpr const char* kCaption = "TableBar Layout";
    // Yields 0, SaveLayout's result for a refusal, so a failed test can return it directly.
    const auto refuse = [&](int id, const char* text) {
        pui::MessageBox(this, text, kCaption, pui::kMbOk);
        GotoItem(id);
        return 0;
    };
    float ends[2];
    bool autos[2];
    const int ids[2] = {kLeftEnd, kRightEnd};
    static const char* const kTexts[2] = {
        "Axis Left must be valid number or blank for automatic.",
        "Axis Right must be valid number or blank for automatic."};
    for (int k = 0; k < 2; ++k) {
        const std::string s = TrimmedText(ids[k], 25);
        autos[k] = s.empty() || HasAuto(s);
        // The no-value stands for automatic and for unreadable text alike; autos[k] tells them
        // apart, so "auto" passes and text that cannot be parsed is refused.
        ends[k] = autos[k] ? Scale_NoValue() : Scale_ParseNumber(s.c_str());
        if (!autos[k] && Scale_IsNoValue(ends[k])) return refuse(ids[k], kTexts[k]);
    }
    if (autos[0] != autos[1])
        return refuse(kLeftEnd,
                      "Axis Left and Right must be either both blank/auto or both numbers");
    // Only equal ends are refused; a left end above the right, such as 10 and 0, passes.
    if (!autos[0] && ends[0] == ends[1])
        return refuse(kLeftEnd, "Axis Left and Right cannot be equal.");
    Fig_SetK13Range(t, ends[0], ends[1]);
    if (!SaveDimensions()) return 0;
    SaveQNum();
    SaveGroupOrder();
    // Without the part there is nowhere to keep a colour, so the default that Load showed is not
    // stored.
    if (t->figTblBar) t->figTblBar->value104 = Item(kColour).GetColour();
    return 1;
}
