// The Autonumber page (dialog 1030) and the Layout pages of paper
// questionnaires (1039) and custom reports (1040).
#include "editing/docdlg_pages.h"

#include "appstate/appglob.h"
#include "app/richedit.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/docview.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using scaleutil::Trim;

namespace {

// Connects three property pages to the sheet's working copy of a document, reached through Work().
// On activation a page copies the stored settings into its controls; on leaving it checks them,
// writes them back, and returns false after a message to keep the user there. Some radio buttons
// and the box style combo skip that path and change flags in the working copy at the click. Code
// that fills controls raises filling_ meanwhile, so that the handlers do not take its own changes
// for the user's. The two Layout pages share one check for the starting page number.
enum : int {
    kFormatLabel = 2624,
    kFormats = 2622,
    kNone = 2723,
    kStandard = 2724,
    kCustom = 2726,
    kCustomGroup = 2627,
    kInstructions = 2721,
    kHang = 2626,
    kIndentGroup = 2625,
    kIndent2 = 2136,
    kIndent3 = 2139,
    kCumulative = 2137,
    kStartGroup = 2722,
    kStart1 = 2141,
    kStart2 = 2145,
    kStart3 = 2147,
};
constexpr int kTemplateIds[3] = {3118, 3119, 3120};
constexpr int kTemplateLabels[3] = {3115, 3116, 3117};
constexpr int kIndentLabels[2] = {2135, 2138};
constexpr int kStartLabels[3] = {2140, 2144, 2146};
constexpr int kMarkers[5] = {2716, 2717, 2718, 2719, 2720}; // variables 11 to 15
// Counts characters. ReadTemplate allows 4 bytes for each in its buffer (30 * 4 + 1 = 121) and
// then cuts the text to 3 for each, 90 bytes.
constexpr int kTemplateMax = 30;
constexpr int kNoStyleSize = 180;

} // namespace

// ==== Autonumber ====

CDocDlg_AutoNum::CDocDlg_AutoNum(CDocDlg* sheet) : CDocDlg_Page(1030, sheet) {
    // The custom flag changes at the click, while AUTONUM_ON waits for Leave. Clicking None
    // therefore clears the custom flag here, and numbering itself goes off when the page is left.
    for (int id : std::initializer_list<int>{kNone, kStandard, kCustom})
        On(pui::Notify::Clicked, id, [this, id] {
            if (filling_ || !Work() || !Work()->autoNum) return;
            AUTONUM* a = Work()->autoNum;
            a->flags = id == kCustom ? a->flags | AUTONUM_CUSTOM : a->flags & ~AUTONUM_CUSTOM;
            ShowControls();
        });
    // Picking a format overwrites the three template edits, so the handler must stay quiet while
    // OnSetActive selects the stored format's row.
    On(pui::Notify::SelChange, kFormats, [this] {
        if (!filling_) LoadStandard();
    });
    // The order of kMarkers sets the variable: the third button, 2718, inserts 11 + 2 = 13.
    for (int i = 0; i < 5; ++i)
        On(pui::Notify::Clicked, kMarkers[i], [i] { TextPal_Get().InsertVariable(11 + i); });
}

// Decides the unit of the indent boxes: pixels for a questionnaire with web settings on a web or
// paged medium, otherwise the current international unit. OnSetActive formats and Leave parses by
// this same answer; if the two differed, a stored indent would be read back in the wrong unit.
bool CDocDlg_AutoNum::Pixels() const {
    const DOCUMENT* w = Work();
    return w && w->qstnr && w->qstnr->web && (sh_->Medium() & (CDocDlg::kWeb30 | CDocDlg::kPaged));
}

bool CDocDlg_AutoNum::OnInitDialog() {
    CheckOnly({kNone, kStandard, kCustom}, kNone);
    pui::Control& list = Item(kFormats);
    list.SetTabStops({57});
    // LoadStandard derives the kind in the same way. The two must agree, because a row of this
    // list is used there as a preset index of that kind.
    const int kind = (sh_->Medium() & CDocDlg::kQstnr) ? DOC_QSTNR : DOC_RPT;
    for (int i = 0; i < Doc_AutoNumPresetCount(kind); ++i) {
        const char* style = nullptr;
        Doc_AutoNumPreset(kind, i, nullptr, &style, nullptr);
        // A preset without a style name still gets a row, which keeps row i equal to preset i for
        // LoadStandard and Leave.
        list.AddString(style ? style : "", i + 1);
    }
    list.SetCurSel(0);
    for (int i = 0; i < 3; ++i) {
        // The control is replaced first, so that the pointer kept in levels_ is that of the rich
        // edit and not of the control it replaces.
        Item(kTemplateIds[i]).ReplaceWith(pui::CtlKind::Rich);
        levels_[i] = &Rich(kTemplateIds[i]);
        levels_[i]->SetLimit(kTemplateMax);
        filling_ = true;
        TextPal_Get().RegisterEdit(levels_[i], "", 0, 0, 0, 0, sh_->DocNumber(), this, true);
        filling_ = false;
    }
    return true;
}

// The palette holds pointers to the edits and marker buttons, so they are withdrawn before the
// controls go. The pointers are nulled because ShowControls and ReadTemplate test them.
void CDocDlg_AutoNum::OnDestroy() {
    for (pui::RichCtl*& c : levels_) {
        if (c) TextPal_Get().UnregisterEdit(c);
        c = nullptr;
    }
    TextPal_Get().ClearCompanions();
}

bool CDocDlg_AutoNum::OnSetActive() {
    DOCUMENT* w = Work();
    if (!w || !w->autoNum) return true;
    const uint16_t m = sh_->Medium();
    // Kiosk is tested first, so its topic wins whatever other medium bits are set.
    sh_->SetHelp((m & CDocDlg::kKiosk)                       ? 266
                 : (m & (CDocDlg::kWeb30 | CDocDlg::kPaged)) ? 388
                                                             : 61);
    const char* style = nullptr;
    const char* const* levels = nullptr;
    int hang = 0, cumulative = 0;
    // Starting values for whatever Doc_GetAutoNum leaves untouched: Auto indents, and numbering
    // from 1 at the three levels.
    int16_t indents[2] = {DOC_AUTO, DOC_AUTO}, starts[3] = {1, 1, 1};
    const int on = Doc_GetAutoNum(w, &style, &levels, &hang, indents, &cumulative, starts);
    const bool custom = (w->autoNum->flags & AUTONUM_CUSTOM) != 0;
    filling_ = true;
    pui::Control& list = Item(kFormats);
    // The document gives the format by name, so its row is looked up by text. If no row matches,
    // as may happen with custom templates, the list keeps its present row.
    if (style && *style)
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItemText(i) == style) list.SetCurSel(i);
    // Numbering that is off shows as None even if the custom flag is still set.
    CheckOnly({kNone, kStandard, kCustom}, !on ? kNone : custom ? kCustom : kStandard);
    for (int i = 0; i < 3; ++i)
        DocDlg_LoadRich(levels_[i], levels ? levels[i] : "", 0, Work());
    // This runs at each activation, so the old companions are removed before the marker buttons
    // are added again.
    TextPal_Get().ClearCompanions();
    for (int id : kMarkers)
        TextPal_Get().AddCompanion(&Item(id));
    CheckItem(kHang, hang ? 1 : 0);
    const bool pixels = Pixels();
    for (int i = 0; i < 2; ++i) {
        char b[40] = "";
        if (pixels)
            Doc_FmtWidthText(w, b, indents[i]);
        else
            Intl_FmtTwips(Intl_Current(), b, indents[i]);
        SetItemText(i ? kIndent3 : kIndent2, b);
    }
    SetItemText(kIndentGroup, pixels ? "Indentation (pixels)" : "Indentation");
    const int startIds[3] = {kStart1, kStart2, kStart3};
    for (int i = 0; i < 3; ++i)
        SetItemInt(startIds[i], starts[i]);
    CheckItem(kCumulative, cumulative ? 1 : 0);
    filling_ = false;
    // Has to follow CheckOnly above, since it works from the radio button that is checked.
    ShowControls();
    return true;
}

// Derives visibility from the checked radio button alone. None hides the settings; Standard shows
// the templates and the Cumulative box but locks them, as they belong to the preset; Custom
// unlocks them and adds the marker buttons.
void CDocDlg_AutoNum::ShowControls() {
    const int sel = CheckedOf({kNone, kStandard, kCustom});
    const bool on = sel == kStandard || sel == kCustom, custom = sel == kCustom;
    for (int id : std::initializer_list<int>{kCustomGroup, kIndentGroup, kHang, kIndent2, kIndent3,
                                             kStartGroup, kStart1, kStart2, kStart3, kCumulative})
        ShowItem(id, on);
    for (int i = 0; i < 3; ++i) {
        ShowItem(kTemplateLabels[i], on);
        ShowItem(kTemplateIds[i], on);
        ShowItem(kStartLabels[i], on);
        EnableItem(kTemplateIds[i], custom);
        // The palette is told as well, so that its own state for the edit matches the control's.
        if (levels_[i]) TextPal_Get().EnableEdit(levels_[i], custom);
    }
    for (int id : kIndentLabels)
        ShowItem(id, on);
    EnableItem(kCumulative, custom);
    ShowItem(kFormatLabel, sel == kStandard);
    ShowItem(kFormats, sel == kStandard);
    ShowItem(kInstructions, custom);
    for (int id : kMarkers)
        ShowItem(id, custom);
}

// Puts the chosen preset's templates into the edits for display. Nothing reaches the document
// here: Leave passes the row number on, not these texts.
void CDocDlg_AutoNum::LoadStandard() {
    const int sel = Item(kFormats).GetCurSel();
    const int kind = (sh_->Medium() & CDocDlg::kQstnr) ? DOC_QSTNR : DOC_RPT;
    char marker = ' ';
    const char* const* tpl = nullptr;
    if (sel < 0 || !Doc_AutoNumPreset(kind, sel, &marker, nullptr, &tpl)) return;
    filling_ = true;
    for (int i = 0; i < 3; ++i)
        DocDlg_LoadRich(levels_[i], tpl[i], 0, Work());
    if (marker == 'C') CheckItem(kCumulative, 1);
    filling_ = false;
}

// Returns one level's template as the palette's formatted text, without leading blanks and cut to
// 90 bytes. An edit already released by OnDestroy gives an empty text.
std::string CDocDlg_AutoNum::ReadTemplate(int i) {
    if (!levels_[i]) return "";
    char buf[kTemplateMax * 4 + 1] = "";
    DOCUMENT* w = Work();
    UnloadRichEdit(-1, w ? &w->faces : nullptr, kNoStyleSize, 0, 0, 0, 0, buf, int(sizeof buf), 16,
                   levels_[i]);
    // Leading blanks and control characters are not part of the template.
    const char* p = buf;
    // The cast matters: where char is signed, bytes from 0x80 up are negative and would be skipped
    // as if they were blanks.
    while (*p && static_cast<unsigned char>(*p) <= ' ')
        ++p;
    std::string t = p;
    if (t.size() > size_t(kTemplateMax) * 3) t.resize(size_t(kTemplateMax) * 3);
    return t;
}

// Collects indents, starting numbers and templates in locals and stops at the first problem, so a
// refusal leaves those settings in the document as they were. Doc_SetAutoNum then receives the
// whole set at once.
bool CDocDlg_AutoNum::Leave() {
    DOCUMENT* w = Work();
    if (!w || !w->autoNum) return true;
    const int sel = CheckedOf({kNone, kStandard, kCustom});
    // No checked button counts as None. Just the ON flag is cleared, without checking the boxes,
    // so the other stored settings survive and come back when numbering is turned on again.
    if (sel == kNone || !sel) {
        w->autoNum->flags &= ~AUTONUM_ON;
        return true;
    }
    const char* problem = nullptr;
    int indents[2] = {DOC_AUTO, DOC_AUTO};
    const bool pixels = Pixels();
    for (int i = 0; i < 2 && !problem; ++i) {
        std::string text = GetItemText(i ? kIndent3 : kIndent2);
        if (text.size() > 100) text.resize(100);
        text = Trim(text);
        // A second condition beside the parser's: the box must be empty, hold "auto" or "Auto", or
        // be something ReadDecimal accepts. Both conditions have to pass.
        const bool number = text.empty() || text == "auto" || text == "Auto" ||
                            scaleutil::ReadDecimal(text, nullptr);
        const int bad = pixels ? Doc_ParseWidthText(w, text.c_str(), &indents[i], 1)
                               : Intl_ParseTwips(Intl_Current(), text.c_str(), &indents[i], 1);
        if (bad || !number) problem = "Level indent not Auto or a number";
    }
    int starts[3] = {1, 1, 1};
    const int startIds[3] = {kStart1, kStart2, kStart3};
    for (int i = 0; i < 3 && !problem; ++i) {
        long v = 0;
        // The ceiling of 30000 keeps the number within the int16_t values in which OnSetActive
        // reads the starts back.
        if (!DocDlg_WholeNumber(GetItemText(startIds[i]), &v) || v < 1 || v > 30000)
            problem = "Starting number must be 1 or greater";
        else
            starts[i] = int(v);
    }
    std::string tpl[3];
    if (!problem && sel == kCustom) {
        tpl[0] = ReadTemplate(0);
        // The top level must have a template; the second and third may be empty and are read
        // further down without a check.
        if (tpl[0].empty()) problem = "A template is required for the top level";
    }
    if (problem) {
        pui::MessageBox(this, problem, "Auto-numbering", pui::kMbOk);
        return false;
    }
    // The pointers stay null for a preset. For Custom they point into the strings of tpl, which
    // must therefore live until Doc_SetAutoNum returns.
    const char* levels[3] = {nullptr, nullptr, nullptr};
    if (sel == kCustom) {
        tpl[1] = ReadTemplate(1);
        tpl[2] = ReadTemplate(2);
        for (int i = 0; i < 3; ++i)
            levels[i] = tpl[i].c_str();
    }
    const int row = Item(kFormats).GetCurSel();
    // Row -1 stands for custom templates. A preset with no row selected falls back to preset 0.
    Doc_SetAutoNum(w, sel == kCustom ? -1 : (row < 0 ? 0 : row), levels, IsItemChecked(kHang) == 1,
                   indents[0], indents[1], IsItemChecked(kCumulative) == 1, starts, 1);
    return true;
}

// ==== Questionnaire Layout ====

namespace {
enum : int {
    kStartPage = 2710,
    kFacing = 3151,
    kSingle = 3148,
    kOddWell = 3011,
    kEvenWell = 3012,
    kClear = 3522,
    kColored = 3523,
    kSpacing = 2164,
    kBoxHeight = 3123,
    kDotFill = 2158,
    kBoxStyle = 2368,
    kOther = 2159,
    kNa = 2160,
};

// The starting page number of both Layout pages; false (with the message)
// when it is below 1.
bool LeaveStartPage(CDocDlg_Page* page, DOCUMENT* w) {
    long v = 0;
    // 32767 is the largest int16_t, so the cast below cannot overflow.
    if (!DocDlg_WholeNumber(page->GetItemText(kStartPage), &v) || v < 1 || v > 32767) {
        pui::MessageBox(page, "Starting page must be 1 or more.", "Layouts",
                        pui::kMbOk | pui::kMbIconWarning);
        return false;
    }
    w->firstPage = int16_t(v);
    return true;
}
} // namespace

CDocDlg_QPaperL::CDocDlg_QPaperL(CDocDlg* sheet) : CDocDlg_Page(1039, sheet) {
    // The box style and the shading choice go into the working copy at the click. Leave does not
    // store them again, so these handlers are their one way in.
    On(pui::Notify::SelChange, kBoxStyle, [this] {
        DOCUMENT* w = Work();
        const int sel = Item(kBoxStyle).GetCurSel();
        if (filling_ || !w || !w->qstnr || sel < 0) return;
        const int style = int(Item(kBoxStyle).GetItemData(sel));
        // The style takes bits 1 to 3, and bit 0 is the dot fill setting. Style 4 becomes 4 << 1 =
        // 8, and the mask keeps bit 0 and the bits above 3.
        w->qstnr->flags = uint16_t((w->qstnr->flags & ~(7u << 1)) | (uint32_t(style) << 1));
    });
    for (int id : std::initializer_list<int>{kClear, kColored})
        On(pui::Notify::Clicked, id, [this, id] {
            DOCUMENT* w = Work();
            if (filling_ || !w) return;
            w->flags = id == kColored ? w->flags | DOC_ALT_SHADE : w->flags & ~DOC_ALT_SHADE;
            EnableItem(kEvenWell, id == kColored);
        });
}

bool CDocDlg_QPaperL::OnInitDialog() {
    // The item data is the style number kept in the flags. It is not the row number: row 2 holds
    // style 4 and row 3 holds style 2, so code must go through GetItemData.
    pui::Control& c = Item(kBoxStyle);
    c.AddString("Drop-shadow square", 0);
    c.AddString("Numbered drop-shadow", 1);
    c.AddString("Thin-line square (OMR)", 4);
    c.AddString("Thin-line bubble (OMR)", 2);
    return true;
}

bool CDocDlg_QPaperL::OnSetActive() {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return true;
    sh_->SetHelp(60);
    filling_ = true;
    SetItemInt(kStartPage, w->firstPage);
    CheckOnly({kFacing, kSingle}, (w->flags & DOC_FACING) ? kFacing : kSingle);
    Item(kOddWell).SetColour(w->shade);
    Item(kEvenWell).SetColour(w->altShade);
    const bool colored = (w->flags & DOC_ALT_SHADE) != 0;
    CheckOnly({kClear, kColored}, colored ? kColored : kClear);
    EnableItem(kEvenWell, colored);
    QSTNR_SETTINGS* qs = w->qstnr;
    Item(kSpacing).SetLimit(20);
    Item(kBoxHeight).SetLimit(20);
    SetItemText(kSpacing, FmtTwips(qs->spacing[0]));
    SetItemText(kBoxHeight, FmtTwips(qs->spacing[1]));
    CheckItem(kDotFill, (qs->flags & 1) ? 1 : 0);
    pui::Control& c = Item(kBoxStyle);
    const int style = (qs->flags >> 1) & 7;
    // Row 0 stands in for a stored style that has no row, such as 3.
    c.SetCurSel(0);
    for (int i = 0; i < c.GetCount(); ++i)
        if (c.GetItemData(i) == style) c.SetCurSel(i);
    Item(kOther).SetLimit(25);
    SetItemText(kOther, qs->other);
    Item(kNa).SetLimit(16);
    // An empty label is shown as "N/A", and leaving the page then stores that text.
    SetItemText(kNa, qs->noAnswer[0] ? qs->noAnswer : "N/A");
    filling_ = false;
    return true;
}

// Stores each group of fields as soon as it passes its check. A refusal further down therefore
// leaves the earlier ones, such as the starting page, already changed in the working copy.
bool CDocDlg_QPaperL::Leave() {
    DOCUMENT* w = Work();
    if (!w || !w->qstnr) return true;
    QSTNR_SETTINGS* qs = w->qstnr;
    if (!LeaveStartPage(this, w)) return false;
    w->flags = IsItemChecked(kFacing) == 1 ? w->flags | DOC_FACING : w->flags & ~DOC_FACING;
    const struct {
        int id, slot;
        const char* text;
    } kInch[2] = {
        {kSpacing, 0, "Blank line height must be greater than zero and less than one inch."},
        {kBoxHeight, 1, "Entry box height must be greater than zero and less than one inch."}};
    for (const auto& m : kInch) {
        int v = 0;
        // A nonzero result from ParseTwips means the text could not be read. Twips run 1440 to the
        // inch, so half an inch arrives as 720.
        if (ParseTwips(m.id, false, &v, qs->spacing[m.slot]) || v < 1 || v > 1440) {
            Warn(m.text, "Advanced");
            return false;
        }
        qs->spacing[m.slot] = int16_t(v);
    }
    // Touches bit 0 alone, since the bits above it hold the box style its handler has already
    // stored.
    qs->flags = uint16_t(IsItemChecked(kDotFill) == 1 ? qs->flags | 1u : qs->flags & ~1u);
    const std::string other = Trim(GetItemText(kOther));
    if (other.empty()) {
        Warn("Other label cannot be empty", "Paper Layout");
        return false;
    }
    // The precision caps the copy at 25 bytes, the figure used as the edit's limit, and the size
    // argument protects the field itself.
    std::snprintf(qs->other, sizeof qs->other, "%.25s", other.c_str());
    const std::string na = Trim(GetItemText(kNa));
    if (na.empty()) {
        Warn("Explicit NA label cannot be empty", "Paper Layout");
        return false;
    }
    std::snprintf(qs->noAnswer, sizeof qs->noAnswer, "%.16s", na.c_str());
    // The shades are read last, so they change just when the checks above have passed.
    w->shade = Item(kOddWell).GetColour();
    w->altShade = Item(kEvenWell).GetColour();
    return true;
}

// ==== Report Layout ====

CDocDlg_RPaperL::CDocDlg_RPaperL(CDocDlg* sheet) : CDocDlg_Page(1040, sheet) {}

// No filling_ is needed, as this page installs no handlers that could react to the number being
// set.
bool CDocDlg_RPaperL::OnSetActive() {
    sh_->SetHelp(473);
    if (Work()) SetItemInt(kStartPage, Work()->firstPage);
    return true;
}

bool CDocDlg_RPaperL::Leave() {
    return !Work() || LeaveStartPage(this, Work());
}
