// The content pages of the graphic tile sheet: text, picture, line, box and
// web answer summary.
#include "editing/gra_sheet.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/docwnd.h"
#include "app/dlg_pickers.h"
#include "appstate/intl.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/pic_pick.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/projfile.h"
#include "render/gfx_layout.h"
#include "render/pic_clip.h"
#include "resources/gdix_icons.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_number.h"
#include "tiles/tile_ref.h"
#include "util/paint_win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using scaleutil::Trim;

namespace {

// Marks a length left automatic. Parse reports it as -32767, a negative number, so the range
// checks below test for it before they compare with a minimum.
constexpr int kAuto = TILE_AUTO;
// The edit control's limit and the cut in ReadText both use this, so what the user can type and
// what is stored agree.
constexpr int kTextMax = 2000;

// Gives null both for no tile and for a tile without a graphic, so the page methods need one test
// before they leave early.
TILE_GRAPHIC* Graphic(TILE_REF* t) {
    return t ? t->graphic : nullptr;
}

// Text page.
enum : int {
    kText = 2501,
    kAlLeft = 2503,
    kAlCenter = 2505,
    kAlRight = 2507,
    kAlJustify = 2509,
    kRaw = 4443,
    kLayoutGroup = 4444,
    kAngleLabel = 4445,
    kA0 = 2589,
    kA90 = 2591,
    kA180 = 2578,
    kA270 = 2579,
    kLengthLabel = 4446,
    kLength = 2580,
    kIndentGroup = 4447,
    kLeftLabel = 4448,
    kLeftIndent = 2582,
    kFirstLabel = 4449,
    kAligned = 3567,
    kIndent = 3568,
    kHanging = 3569,
    kFirst = 3570,
    kUnits = 5296,
    kNumGroup = 2531,
    kNum0 = 2533,
    kNum1 = 2535,
    kNum2 = 2536,
    kNum3 = 2537,
    kStyleGroup = 4271,
    kStyleCombo = 4272,
    kStyleCpy = 4273,
    kStyleIns = 4274,
    kStyleMod = 4275,
};

// Picture page.
enum : int {
    kPaste = 3327,
    kFile = 3342,
    kFileLabel = 3728,
    kImgW = 2529,
    kImgH = 2514,
    kSizedBy = 3775,
    kPercent = 2516,
    kDimensions = 2517,
    kFit = 2534,
    kPicW = 2518,
    kPicH = 2520,
    kPreview = 2511,
    kPreviewLabel = 4122,
};

// Line and box pages (shared with the Tile page's outline controls).
enum : int {
    kLineWidth = 2557,
    kSpin = 2576,
    kStyle = 2558,
    kLineColour = 2553,
    kBack = 2552,
    // The same number as kLength on the text page. The two sit on different page templates, so
    // they do not meet.
    kLineLength = 2580,
    kHoriz = 2586,
    kVert = 2587,
};

void Warn(pui::Wnd* w, const std::string& text, const char* caption) {
    pui::MessageBox(w, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

} // namespace

// The balance of quotes and angle brackets of a raw-HTML text: empty when
// balanced, else the words naming what is not.
std::string Gra_HtmlImbalance(const std::string& html) {
    // Walks the text once. A quote flips the state and brackets inside quotes are skipped, so a
    // closing bracket within an attribute value does not end the tag. With one quote missing in a
    // tag, its closing bracket counts as quoted and both the string and the tag are reported.
    bool quoted = false;
    int brackets = 0;
    for (char c : html) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == '<')
            ++brackets;
        else if (!quoted && c == '>')
            --brackets;
    }
    std::string what;
    if (quoted) what = "string \"\"";
    if (brackets != 0) what += std::string(what.empty() ? "" : " and ") + "tag <>";
    return what;
}

// ==== Text page ====

CGraDlg_Txt::CGraDlg_Txt(CGraDlg* sheet) : CGraDlg_Page(1088, sheet) {
    // An aligned paragraph has no first-line amount, so the First box opens only for Indent and
    // Hanging. The id is captured by value because the loop variable is gone when the click
    // arrives.
    for (int id : {kAligned, kIndent, kHanging})
        On(pui::Notify::Clicked, id, [this, id] { EnableItem(kFirst, id != kAligned); });
    // Filling the combo can raise this event too; filling_ keeps that from being taken for a
    // choice of the user and written to the tile.
    On(pui::Notify::SelChange, kStyleCombo, [this] {
        if (!filling_) SetStyle(int(Dlg_GetComboSelData(&Item(kStyleCombo))));
    });
    // Runs the style dialog for the three buttons: 1 inserts and starts from style 0, 5 copies and
    // 2 modifies the tile's current style. A copy first shows a reminder that can call it off.
    // SetStyle ignores a result of zero or less, so the tile then keeps its style.
    auto run = [this](int mode) {
        TILE_GRAPHIC* g = Graphic(Tile());
        const int style = g ? g->textStyle : 0;
        if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this)) return;
        SetStyle(Style_RunEditDlg(this, mode, mode == 1 ? 0 : style, sh_->DocNum()));
    };
    On(pui::Notify::Clicked, kStyleIns, [run] { run(1); });
    On(pui::Notify::Clicked, kStyleCpy, [run] { run(5); });
    On(pui::Notify::Clicked, kStyleMod, [run] { run(2); });
    On(pui::Notify::Clicked, kRaw, [this] {
        if (!filling_) RawClicked();
    });
}

// Reads the flag on the working tile, not the check box. RawClicked depends on this: until it
// flips the flag, the answer is still the mode in which the text was typed.
bool CGraDlg_Txt::Raw() const {
    const TILE_GRAPHIC* g = Graphic(Tile());
    return g && (g->flags & GFX_WEB_PLAIN);
}

bool CGraDlg_Txt::OnInitDialog() {
    // Only with this item is the edit control bound. Otherwise text_ stays null, and ShowText,
    // ReadText and Save pass over the text.
    if (Has(12)) {
        text_ = &Rich(kText);
        text_->SetLimit(kTextMax);
        const bool report = (sh_->Flags() & CGraDlg::kReport) != 0;
        const int options = report ? CTextEditDlg::kOptRptVars | CTextEditDlg::kOptPagesForms |
                                         CTextEditDlg::kOptRptOn
                                   : CTextEditDlg::kOptQstnrVars | CTextEditDlg::kOptPagesForms;
        filling_ = true;
        TextPal_Get().RegisterEdit(text_, "", 0, 0, options, 0, sh_->DocNum(), this, true);
        filling_ = false;
    } else {
        EnableItem(kText, false);
    }
    // Numbering levels belong to in-line graphics alone; Save makes the same test before it stores
    // a level.
    if (!(sh_->Flags() & CGraDlg::kInline))
        for (int id : {kNumGroup, kNum0, kNum1, kNum2, kNum3})
            ShowItem(id, false);
    Item(kStyleCpy).SetImage(GDIx_iconCamera());
    Item(kStyleIns).SetImage(GDIx_iconInsV());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    return true;
}

// The text palette holds the control's pointer from RegisterEdit, so it must be released before
// the control goes. Clearing text_ turns later calls of ShowText and ReadText into no-ops.
void CGraDlg_Txt::OnDestroy() {
    if (text_) TextPal_Get().UnregisterEdit(text_);
    text_ = nullptr;
}

// Shows stored text in one of two forms: raw mode converts the formatted text to its bare
// characters, the other mode loads it with its formatting. It leaves filling_ false, which matters
// to a caller that is still filling the page.
void CGraDlg_Txt::ShowText(const std::string& text, bool raw) {
    if (!text_) return;
    filling_ = true;
    if (raw) {
        // One byte more than the limit and zero-filled, so the strlen below finds an end even when
        // the conversion uses all 2000 characters.
        std::string plain(size_t(kTextMax) + 1, '\0');
        App_GetUtil()->PtcToAnsi(plain.data(), text.c_str(), kTextMax);
        plain.resize(std::strlen(plain.c_str()));
        TextPal_Get().LoadEditText(text_, "", 0);
        text_->SetText(plain);
    } else {
        TextPal_Get().LoadEditText(text_, text.c_str(), 0);
    }
    filling_ = false;
}

// The counterpart of ShowText: raw gives the characters as typed, otherwise the formatted text is
// encoded. The encoding can be longer than what was typed, so the limit is applied again to the
// result.
std::string CGraDlg_Txt::ReadText(bool raw) {
    if (!text_) return "";
    std::string t = raw ? text_->GetText() : scaleutil::ReadRich(*text_, sh_->DocNum());
    if (t.size() > size_t(kTextMax)) t.resize(kTextMax);
    return t;
}

// Fills the page from the working tile. An item that Has denies is shown blank or unchecked and is
// disabled, and Save skips the same items, so such a property is not overwritten from an empty
// control.
bool CGraDlg_Txt::OnSetActive() {
    EnterContent(GFX_TEXT, 92);
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return true;
    filling_ = true;
    const bool raw = Raw();
    if (Has(12)) ShowText(g->text ? g->text : "", raw && Has(23));
    // ShowText has just cleared the flag, so it is set again for the rest of the fill.
    filling_ = true;
    // Bits 3 and 4 of the flags hold the alignment: 0 left, 1 centre, 2 right, 3 justify. Flags of
    // 0x10 give 2, the third entry of alIds. Save stores the same numbers, so the order of alIds
    // must not change.
    const int align = (g->flags >> 3) & 3;
    const int alIds[4] = {kAlLeft, kAlCenter, kAlRight, kAlJustify};
    CheckOnly({kAlLeft, kAlCenter, kAlRight, kAlJustify}, Has(13) ? alIds[align] : 0);
    for (int id : alIds)
        EnableItem(id, Has(13));
    ShowItem(kRaw, Pixels());
    CheckItem(kRaw, Has(23) && raw ? 1 : 0);
    EnableItem(kRaw, Has(23));
    const bool inl = (sh_->Flags() & CGraDlg::kInline) != 0;
    ShowItem(kUnits, inl);
    SetItemText(kUnits, Pixels() ? "(pixels)" : "(inches)");
    if (inl) {
        const int level = Tile_GetAutoNumLevel(t, 0);
        CheckOnly({kNum0, kNum1, kNum2, kNum3},
                  Has(3) ? (level == 1   ? kNum1
                            : level == 2 ? kNum2
                            : level == 3 ? kNum3
                                         : kNum0)
                         : 0);
        for (int id : {kNum0, kNum1, kNum2, kNum3})
            EnableItem(id, Has(3));
    }
    SetItemText(kLength, Has(17) ? Fmt(g->picWidth) : "");
    EnableItem(kLength, Has(17));
    const int l = g->leftIndent, f = g->firstIndent;
    // The automatic value is negative, so it has to be ruled out before the sign is read;
    // otherwise it would pass for a hanging indent.
    const bool none = f == 0 || f == kAuto;
    const bool hanging = !none && f < 0;
    if (Has(15)) {
        CheckOnly({kAligned, kIndent, kHanging}, none ? kAligned : hanging ? kHanging : kIndent);
        // A hanging paragraph is stored as the indent of its later lines plus a negative first
        // indent, but shown as the left edge and a positive amount. Stored 1080 and -360 twips
        // appear as 720 and 360. Save does the reverse.
        SetItemText(kLeftIndent, Fmt(hanging && l != kAuto ? l + f : l));
        SetItemText(kFirst, none ? "0" : Fmt(hanging ? -f : f));
    } else {
        CheckOnly({kAligned, kIndent, kHanging}, 0);
        SetItemText(kLeftIndent, "");
        SetItemText(kFirst, "");
    }
    for (int id : {kLeftIndent, kAligned, kIndent, kHanging})
        EnableItem(id, Has(15));
    EnableItem(kFirst, Has(15) && !none);
    // Angles are in tenths of a degree. One that is not a quarter turn checks no button, and Save
    // then leaves the angle as it is.
    const int a = g->angle;
    CheckOnly({kA0, kA90, kA180, kA270}, !Has(18)     ? 0
                                         : a == 900  ? kA90
                                         : a == 1800 ? kA180
                                         : a == 2700 ? kA270
                                         : a == 0    ? kA0
                                                     : 0);
    for (int id : {kA0, kA90, kA180, kA270})
        EnableItem(id, Has(18));
    // The fill takes the style by pointer and may replace it, for which reason it gets a copy. A
    // usable replacement is written back so that tile and combo agree.
    if (Has(14)) {
        int16_t style = g->textStyle;
        const int before = style;
        Dlg_FillTextStyleCombo(&Item(kStyleCombo), &style);
        if (style != before && style > 0) Tile_SetTextStyle(t, style);
    } else {
        Item(kStyleCombo).ResetContent();
    }
    for (int id : {kStyleCombo, kStyleCpy, kStyleIns, kStyleMod})
        EnableItem(id, Has(14));
    filling_ = false;
    // Activation only shows or hides controls. The Tile page is added or removed solely on a click
    // of the raw box.
    RawLayout(false);
    return true;
}

// Raw HTML carries its own layout, so the alignment, numbering, indent, angle, length and style
// controls are hidden while it is on. Nothing happens unless lengths are in pixels and the raw
// item applies.
void CGraDlg_Txt::RawLayout(bool pages) {
    if (!Pixels() || !Has(23)) return;
    const bool raw = Raw();
    for (int id : {kAlLeft, kAlCenter, kAlRight, kAlJustify, kNumGroup, kNum0, kNum1, kNum2, kNum3,
                   kIndentGroup, kLeftLabel, kLeftIndent, kFirstLabel, kAligned, kIndent, kHanging,
                   kFirst, kUnits, kLayoutGroup, kAngleLabel, kA0, kA90, kA180, kA270,
                   kLengthLabel, kLength, kStyleGroup, kStyleCombo, kStyleCpy, kStyleIns,
                   kStyleMod})
        ShowItem(id, !raw);
    if (!pages) return;
    // The page counts guard against removing the Tile page twice or adding it a second time: raw
    // text leaves this page alone in the sheet, formatted text needs both.
    if (raw && sh_->GetPageCount() > 1)
        sh_->RemovePage(&sh_->tile);
    else if (!raw && sh_->GetPageCount() != 2)
        sh_->AddPage(&sh_->tile);
}

void CGraDlg_Txt::RawClicked() {
    TILE_GRAPHIC* g = Graphic(Tile());
    if (!g || !text_) return;
    const bool raw = Raw();
    // The text must be read before the flag flips, since the control still holds it in the old
    // form. Afterwards the control is reloaded in the new form, without which Save would read it
    // in the wrong way.
    const std::string text = ReadText(raw);
    g->flags ^= GFX_WEB_PLAIN;
    if (raw) {
        // Plain text becomes formatted text of the same characters.
        filling_ = true;
        TextPal_Get().LoadEditText(text_, "", 0);
        text_->SetText(text);
        filling_ = false;
    } else {
        ShowText(text, true);
    }
    RawLayout(true);
}

// Stores the style, then fills the combo anew instead of just moving the selection, so that a
// style made or renamed in the dialog can appear in the list.
void CGraDlg_Txt::SetStyle(int style) {
    TILE_REF* t = Tile();
    if (!t || style <= 0) return;
    Tile_SetTextStyle(t, style);
    filling_ = true;
    int16_t s = int16_t(style);
    Dlg_FillTextStyleCombo(&Item(kStyleCombo), &s);
    filling_ = false;
}

// Stores each value that passes and remembers a name for one that fails; with several failures the
// last name is reported. So false does not mean that the tile is unchanged. With silent the value
// message is dropped but the result is still false.
bool CGraDlg_Txt::Save(bool silent) {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return true;
    const bool raw = Raw() && Has(23);
    if (Has(12) && text_) {
        const std::string text = ReadText(raw);
        // Answering anything but Yes leaves before the text is stored, so the tile keeps its
        // former text.
        if (!raw && Tile_GetKind(t) == TILE_KIND_INLINE && text.find("____") != std::string::npos &&
            pui::MessageBox(this,
                            "Warning:  this in-line text has a ____ blank which will not work for "
                            "written answers because there is no Zentriq scaled question to enter "
                            "them into later.\r\n\nDo you still want to keep the ____?",
                            "In-line Graphic",
                            pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
            return false;
        // Unbalanced HTML is refused before it reaches the tile. A silent save skips this check
        // and stores the text as it stands.
        if (raw && !silent) {
            const std::string what = Gra_HtmlImbalance(text);
            if (!what.empty()) {
                Warn(this, "HTML has unbalanced " + what + " sets.  Please correct to save.",
                     "Text Tile");
                return false;
            }
        }
        Tile_SetGraphicText(t, text.c_str());
    }
    // The controls read below are hidden for raw text, so their contents are neither checked nor
    // stored.
    if (raw) return true;
    const int w = PaperWidth();
    const char* name = nullptr;
    if (Has(15)) {
        int left = kAuto, v = kAuto;
        if (Parse(kLeftIndent, true, &left) || (left != kAuto && (left < 0 || left > w)))
            name = "Left indent";
        const int id = CheckedOf({kAligned, kIndent, kHanging});
        if (id == kIndent || id == kHanging) {
            int first = 0;
            // The amount of a hanging indent is added to the left edge, so an automatic left edge
            // has to count as 0 here.
            int L = left == kAuto ? 0 : left;
            if (Parse(kFirst, true, &v) || (v != kAuto && (v < 0 || v > w))) {
                name = "First indent";
            } else if (v != 0) {
                // The later lines move in by the amount and the first line moves back by it: left
                // 720 and hanging 360 are stored as 1080 and -360, which OnSetActive turns back
                // into 720 and 360.
                if (id == kHanging && v != kAuto) {
                    L += v;
                    first = -v;
                } else {
                    first = v;
                }
                if (v != kAuto && L + first < 0) name = "Combined indents";
            }
            // The two indents are stored as a pair. If either is unusable both keep their old
            // values, as a new left edge with an old negative first indent would shift the
            // paragraph.
            if (!name) {
                // With a first indent of zero an automatic left edge stays automatic; otherwise it
                // has been resolved to 0 in L.
                Tile_SetTextIndent(t, v == 0 ? left : L);
                Tile_SetFirstIndent(t, first);
            }
        } else if (!name) {
            Tile_SetTextIndent(t, left);
            Tile_SetFirstIndent(t, 0);
        }
    }
    if (Has(17)) {
        int v = kAuto;
        // Automatic is allowed; a number must lie between 100 twips (5 points) and the paper
        // width.
        if (Parse(kLength, true, &v) || (v != kAuto && (v < 100 || v > w)))
            name = "Text length";
        else
            Tile_SetPictWidth(t, v);
    }
    if (Has(18)) {
        const int id = CheckedOf({kA0, kA90, kA180, kA270});
        // Comes before the alignment because the placement table below is chosen by the graphic's
        // angle. With the old angle the contents would be placed along the wrong direction.
        if (id) Tile_SetAngle(t, id == kA90 ? 900 : id == kA180 ? 1800 : id == kA270 ? 2700 : 0);
    }
    if (Has(13)) {
        const int id = CheckedOf({kAlLeft, kAlCenter, kAlRight, kAlJustify});
        const int align = id == kAlRight ? 2 : id == kAlCenter ? 1 : id == kAlJustify ? 3 : 0;
        Tile_SetTextAlign(t, align);
        if (Has(18)) {
            // The alignment places the contents along the text's direction:
            // horizontal placement (0 left, 1 centre, 2 right) for 0 and 180
            // degrees, vertical (0 top, 1 centre, 2 bottom) for 90 and 270.
            static const int kPlace[4][4] = {
                {0, 1, 2, 0}, // 0
                {2, 1, 0, 2}, // 90
                {2, 1, 0, 0}, // 180
                {0, 1, 2, 0}, // 270
            };
            // Example: right alignment (2) at 90 degrees takes row 1 and gives 0, the top, because
            // the text runs upwards and ends there. Rows 1 and 3 therefore set the vertical
            // placement and rows 0 and 2 the horizontal one.
            const int row = g->angle == 900 ? 1 : g->angle == 1800 ? 2 : g->angle == 2700 ? 3 : 0;
            if (row == 0 || row == 2)
                Tile_SetHAlign(t, kPlace[row][align], 0);
            else
                Tile_SetVAlign(t, kPlace[row][align], 0);
        }
    }
    if ((sh_->Flags() & CGraDlg::kInline) && Has(3)) {
        const int id = CheckedOf({kNum0, kNum1, kNum2, kNum3});
        Tile_SetAutoNumLevel(t, 0, id == kNum1 ? 1 : id == kNum2 ? 2 : id == kNum3 ? 3 : 0);
    }
    if (!name) return true;
    if (!silent) Warn(this, std::string(name) + " value is not usable.", "Text Tile");
    return false;
}

// ==== Picture page ====

CGraDlg_Pct::CGraDlg_Pct(CGraDlg* sheet) : CGraDlg_Page(1087, sheet) {
    On(pui::Notify::Clicked, kPaste, [this] { Paste(); });
    On(pui::Notify::Clicked, kFile, [this] { File(); });
    On(pui::Notify::Clicked, kPercent, [this] { SizingClicked(0); });
    On(pui::Notify::Clicked, kDimensions, [this] { SizingClicked(1); });
    On(pui::Notify::Clicked, kFit, [this] { SizingClicked(2); });
}

// The picture belongs to the sheet, not to this page; Paste and File change it there, while the
// tile keeps only the sizing mode and the two sizes.
PICTURE* CGraDlg_Pct::Pic() const {
    return sh_->Picture();
}

bool CGraDlg_Pct::OnInitDialog() {
    return true;
}

bool CGraDlg_Pct::OnSetActive() {
    EnterContent(GFX_PICTURE, 93);
    ShowSizing();
    ShowPreview(false);
    return true;
}

// Shows the stored sizes in the terms of the current mode. They are kept in twips in each mode, so
// percent is only a way of showing and entering them.
void CGraDlg_Pct::ShowSizing() {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return;
    filling_ = true;
    const bool size = Has(17);
    for (int id : {kPercent, kDimensions, kFit, kPicW, kPicH})
        EnableItem(id, size);
    const bool web = WebQstnr();
    // Web questionnaires size by percent only. The mode is set in the tile itself, since the
    // buttons that could change it are hidden and SaveSizing goes by the tile.
    if (web) g->sizing = 0;
    for (int id : {kPercent, kDimensions, kFit})
        ShowItem(id, !web);
    SetItemText(kSizedBy, web ? "Sized by percent" : "Sized by:");
    const int mode = g->sizing;
    CheckOnly({kPercent, kDimensions, kFit}, mode == 1 ? kDimensions : mode == 2 ? kFit : kPercent);
    PICTURE* p = Pic();
    auto box = [&](int id, int16_t* value, int image) {
        std::string text;
        if (mode == 0) {
            if (image > 0) {
                const int v = *value;
                char b[24];
                // A stored width of 1440 on a picture 2880 twips wide shows as 50. An automatic
                // size means the picture's own size and shows as 100.
                std::snprintf(b, sizeof b, "%d",
                              v == kAuto || v <= 0 ? 100 : int(std::lround(v * 100.0 / image)));
                text = b;
            }
        } else {
            // The other modes show a length, so an automatic size is replaced in the tile by the
            // picture's own, capped at what 16 bits can hold.
            if (image > 0 && (*value == kAuto || *value <= 0)) *value = int16_t(std::min(image, 32767));
            if (image > 0 || *value != kAuto) {
                char b[40] = "";
                Intl_FmtTwips(Intl_Current(), b, *value);
                text = b;
            }
        }
        SetItemText(id, size ? text : "");
        // Fit shows the sizes but does not let them be edited, and without a picture there is
        // nothing to size.
        EnableItem(id, size && mode != 2 && image > 0);
    };
    box(kPicW, &g->picWidth, p ? p->widthTw : 0);
    box(kPicH, &g->picHeight, p ? p->heightTw : 0);
    filling_ = false;
}

void CGraDlg_Pct::ShowPreview(bool reset) {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return;
    // A new picture starts at its own size: the old sizes were worked out from the former picture
    // and would distort this one. Plain activation passes false and keeps them.
    if (reset) {
        Tile_SetPictSizing(t, 0);
        g->picWidth = g->picHeight = kAuto;
        ShowSizing();
    }
    PICTURE* p = Pic();
    // An extent of zero counts as no picture, since it gives nothing to preview.
    const bool have = p && !Pic_IsEmpty(p) && p->widthTw > 0 && p->heightTw > 0;
    pui::Control& frame = Item(kPreview);
    if (Has(16) && have) {
        char w[40] = "", h[40] = "", b[64];
        Intl_FmtTwips(Intl_Current(), w, p->widthTw);
        Intl_FmtTwips(Intl_Current(), h, p->heightTw);
        std::snprintf(b, sizeof b, "Width %s", w);
        SetItemText(kImgW, b);
        std::snprintf(b, sizeof b, "Height %s", h);
        SetItemText(kImgH, b);
        SetItemText(kPreviewLabel, "Preview at 100% size:");
        // The picture at 100%, as much of it as the frame shows.
        const pui::Rect r = frame.GetRect();
        const pui::Image img = PicPick_Preview(p, r.Width(), r.Height());
        frame.SetImage(img);
        frame.Show(true);
    } else {
        SetItemText(kImgW, "");
        SetItemText(kImgH, "");
        frame.Show(false);
        SetItemText(kPreviewLabel, Has(16) ? "No picture" : "Selected tiles have different pictures");
    }
    SetItemText(kFileLabel, PicPick_FileLine(p));
}

void CGraDlg_Pct::Paste() {
    if (WebQstnr()) {
        Warn(this, "Pictures used in HTML documents must be referenced by file name.", "Picture");
        return;
    }
    // Only a successful paste resets the sizing; otherwise the current sizes stay.
    if (PicPick_Paste(this, Pic(), "Picture")) ShowPreview(true);
}

void CGraDlg_Pct::File() {
    if (!PicPick_File(this, Pic(), WebQstnr(),
                      "The file %s was not a currently supported type or uses internal options "
                      "that are not supported for display and printing."))
        return;
    ShowPreview(true);
}

void CGraDlg_Pct::SizingClicked(int mode) {
    if (filling_ || !Tile()) return;
    // The boxes must be saved while the tile still has the old mode, which tells how to read them.
    // 50 percent of a 2880 twip picture is stored as 1440, and Dimensions then shows that as a
    // length. The save is silent, so an unusable entry does not block the switch; the size stored
    // before remains.
    SaveSizing(true);
    Tile_SetPictSizing(Tile(), mode);
    ShowSizing();
}

bool CGraDlg_Pct::SaveSizing(bool silent) {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return true;
    PICTURE* p = Pic();
    // With no picture there is no base for a percentage, so both sizes go to automatic and the
    // page may be left.
    if (!Has(17) || !p || Pic_IsEmpty(p)) {
        g->picWidth = g->picHeight = kAuto;
        return true;
    }
    const char* name = nullptr;
    const int mode = g->sizing;
    if (mode == 0) {
        // Each side is checked and stored by itself, so a bad height does not discard a good
        // width. The percentage becomes twips of the picture's side: 50 of 2880 gives 1440, while
        // 10000 of 2880 would be 288000 and is cut to 32767.
        for (auto [id, label, image, setter] :
             {std::tuple{kPicW, "Width %", p->widthTw, &Tile_SetPictWidth},
              std::tuple{kPicH, "Height %", p->heightTw, &Tile_SetPictHeight}}) {
            double v = 0;
            if (!scaleutil::ReadDecimal(GetItemText(id), &v) || v < 1 || v > 10000)
                name = label;
            else
                setter(t, int(std::min<long>(32767, std::lround(v * image / 100.0))));
        }
    } else if (mode == 1) {
        for (auto [id, label, setter] : {std::tuple{kPicW, "Width", &Tile_SetPictWidth},
                                         std::tuple{kPicH, "Height", &Tile_SetPictHeight}}) {
            const std::string text = Trim(GetItemText(id));
            int v = kAuto;
            // A size below 2 twips is refused; that also excludes the automatic value, which is
            // negative.
            if (Intl_ParseTwips(Intl_Current(), text.c_str(), &v, 0) || v < 2)
                name = label;
            else
                setter(t, v);
        }
    } else {
        // A final save leaves the fitted size automatic. A silent one keeps the numbers, so that a
        // switch from Fit to another mode can start from them.
        if (!silent) g->picWidth = g->picHeight = kAuto;
        return true;
    }
    if (!name) return true;
    if (!silent) {
        char text[120];
        std::snprintf(text, sizeof text, "Unable to use the %s setting.  Please correct it.", name);
        Warn(this, text, "Picture Size");
    }
    return false;
}

// ==== Line page ====

CGraDlg_Line::CGraDlg_Line(CGraDlg* sheet) : CGraDlg_Page(1086, sheet) {
    On(pui::Notify::SelChange, kLineColour, [this] {
        // The colour goes to the tile as soon as it is picked, which is why SaveLine does not
        // store it.
        if (!filling_ && Tile()) Tile_SetLineColor(Tile(), Item(kLineColour).GetColour(), 0);
    });
}

bool CGraDlg_Line::OnInitDialog() {
    // The arrows step through whole points up to 18, the largest weight SaveLine accepts; finer
    // weights can be typed.
    Item(kSpin).SetRange(1, 18);
    Item(kSpin).SetPos(1);
    return true;
}

namespace {

// A line runs across or down: a text turned down (2700) before it became a
// line runs down, one upside down (1800) across.
bool LineIsVertical(const TILE_GRAPHIC* g) {
    return g->angle == 900 || g->angle == 2700;
}

} // namespace

bool CGraDlg_Line::OnSetActive() {
    EnterContent(GFX_LINE, 94);
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return true;
    filling_ = true;
    if (Has(8)) Item(kLineColour).SetColour(Tile_GetLineColor(t, 0));
    EnableItem(kLineColour, Has(8));
    if (Has(9) && !WebQstnr())
        sh_->FillStyleCombo(Item(kStyle), Tile_GetLineStyle(t, 0), false);
    else
        EnableItem(kStyle, false);
    if (Has(6))
        ShowLineWidth(Tile_GetLineWidth(t, 0));
    else
        SetItemText(kLineWidth, "");
    EnableItem(kLineWidth, Has(6));
    SetItemText(kLineLength, Has(17) ? Fmt(g->picWidth) : "");
    EnableItem(kLineLength, Has(17));
    // Lines in web questionnaires run across only, so neither direction is checked or enabled;
    // SaveLine sets the angle to 0 for them.
    const bool dir = Has(18) && !WebQstnr();
    CheckOnly({kHoriz, kVert}, !dir ? 0 : LineIsVertical(g) ? kVert : kHoriz);
    EnableItem(kHoriz, dir);
    EnableItem(kVert, dir);
    filling_ = false;
    return true;
}

bool CGraDlg_Line::SaveLine(bool silent) {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if (!g) return true;
    const char* name = nullptr;
    if (Has(6)) {
        double pts = 0;
        // Weights are entered in points and stored in twips, 20 to the point: 1.5 becomes 30, and
        // the limits 0.4 and 18 become 8 and 360.
        if (!scaleutil::ReadDecimal(GetItemText(kLineWidth), &pts) || pts < 0.4 || pts > 18)
            name = "Line weight";
        else
            Tile_SetLineWidth(t, int(std::lround(pts * 20)), 0);
    }
    if (WebQstnr()) {
        Tile_SetLineStyle(t, 0, 0);
    } else if (Has(9)) {
        const int sel = Item(kStyle).GetCurSel();
        // With nothing selected the style falls back to 0. The stored value is the item's data,
        // not its position in the list.
        Tile_SetLineStyle(t, sel < 0 ? 0 : int(Item(kStyle).GetItemData(sel)), 0);
    }
    if (Has(17)) {
        int v = kAuto;
        const bool inl = (sh_->Flags() & CGraDlg::kInline) != 0;
        // Only an in-line line may have an automatic length; a page line needs a number above 1
        // and no wider than the paper.
        if (Parse(kLineLength, inl, &v) || (v != kAuto && (v <= 1 || v > PaperWidth())))
            name = "Line length";
        else
            Tile_SetPictWidth(t, v);
    }
    if (WebQstnr()) {
        Tile_SetAngle(t, 0);
    } else if (Has(18)) {
        const int id = CheckedOf({kHoriz, kVert});
        // If no button is checked the present direction is kept, but the angle is still reduced to
        // 0 or 900: a former 2700 becomes 900 and 1800 becomes 0.
        Tile_SetAngle(t, (id ? id == kVert : LineIsVertical(g)) ? 900 : 0);
    }
    if (!name) return true;
    if (!silent) Warn(this, std::string(name) + " value is not usable.", "Line Tile");
    return false;
}

// ==== Box page ====

CGraDlg_Box::CGraDlg_Box(CGraDlg* sheet) : CGraDlg_Page(1085, sheet) {
    WireOutline();
}

bool CGraDlg_Box::OnInitDialog() {
    // While this flag is set, OnKillActive saves silently. It starts cleared so that leaving the
    // page runs the full check.
    flags_ &= ~kChanging;
    Item(kSpin).SetRange(1, 18);
    Item(kSpin).SetPos(1);
    return true;
}

bool CGraDlg_Box::OnSetActive() {
    EnterContent(GFX_BOX, 95);
    TILE_REF* t = Tile();
    if (!t) return true;
    filling_ = true;
    sh_->LoadOutline(this);
    if (Has(7)) Item(kBack).SetColour(Tile_GetBackColor(t, 0));
    EnableItem(kBack, Has(7));
    if (Has(8)) Item(kLineColour).SetColour(Tile_GetLineColor(t, 0));
    EnableItem(kLineColour, Has(8));
    filling_ = false;
    return true;
}

bool CGraDlg_Box::SaveBox(bool silent) {
    TILE_REF* t = Tile();
    if (!t) return true;
    // The outline is stored first because the visibility check below reads it back from the tile,
    // not from the controls.
    if (!sh_->SaveOutline(this, silent)) return false;
    if (silent) return true;
    // A box with no lines on a white background would not show, so a final save refuses it. The
    // mask drops the top byte so that only the three colour bytes are compared with white; a
    // silent save has already returned.
    if (Tile_GetOutline(t, 0) == 0 && (Tile_GetBackColor(t, 0) & 0xFFFFFFu) == 0xFFFFFFu) {
        Warn(this, "Box will be invisible since no lines or background color set.", "Box");
        return false;
    }
    return true;
}

// ==== Web Answer Summary page ====

CGraDlg_AnsSumm::CGraDlg_AnsSumm(CGraDlg* sheet) : CGraDlg_Page(1479, sheet) {}

bool CGraDlg_AnsSumm::OnInitDialog() {
    flags_ &= ~kChanging;
    return true;
}

bool CGraDlg_AnsSumm::OnSetActive() {
    EnterContent(GFX_ANS_SUMMARY, 23);
    return true;
}

// There are no fields to read: saving puts the summary in a row of its own with automatic height
// and sizes, and it always succeeds. While kChanging is set the tile is left alone.
bool CGraDlg_AnsSumm::SaveAnsSumm(bool) {
    TILE_REF* t = Tile();
    TILE_GRAPHIC* g = Graphic(t);
    if ((flags_ & kChanging) || !t || !g) return true;
    Tile_SetBeside(t, 0);
    g->height = g->picWidth = g->picHeight = kAuto;
    return true;
}
