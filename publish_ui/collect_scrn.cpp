/*
 * Provides three pages of the document dialog for the disk/kiosk settings: frame buttons, screens,
 * and frame and dialog colours. Each page works on the sheet's working document. OnSetActive fills
 * the controls from it, most clicks write their flag at once, and Leave collects texts, sizes and
 * colours, returning false after a warning when a value is not acceptable. While filling_ is set,
 * the handlers that test it ignore notifications. DocDlgKiosk_Install registers the pages with the
 * document dialog.
 */
#include "publish_ui/collect_scrn.h"

#include "app/dlg_pickers.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "appstate/intl.h"
#include "appstate/objkind.h"
#include "editing/pic_pick.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "publish_ui/web_picbox.h"
#include "resources/gdix_icons.h"
#include "util/packedstr.h"

#include <cstdio>
#include <cstring>

namespace {

// Disk/kiosk settings flag word A.
constexpr uint32_t kOwnTouchColours = 1u << 25;
constexpr uint32_t kOwnFrameBtnColours = 1u << 26;
constexpr uint32_t kOwnDialogColours = 1u << 27;
constexpr uint32_t kOwnProgressColours = 1u << 31;
// Both shifts mark fields three bits wide in flag word A: bits 9 to 11 for the frame colour kind
// and bits 28 to 30 for the progress indicator, right below the own-colours bit 31.
constexpr int kFrameColourShift = 9;
constexpr int kProgressShift = 28;
// Flag word B.
constexpr uint32_t kBlinkStart = 1u << 4;
constexpr uint32_t kStepWithoutNext = 1u << 6;
// Questionnaire settings: dot fill, entry style (bits 1-3).
constexpr uint16_t kDotFill = 1u << 0;
constexpr int kEntryNormal = 5, kEntryTouch = 6;

// Bit 0 belongs to dot fill, so the style is shifted down by one. Flags 0x000D give (0x000D >> 1)
// & 7 = 6, the touch style, with dot fill on.
int EntryStyle(const QSTNR_SETTINGS* qs) {
    return qs ? (qs->flags >> 1) & 7 : 0;
}
// Changes bits 1 to 3 and keeps the others: style 5 put into 0x000D gives 0x000B, and dot fill
// stays on.
void SetEntryStyle(QSTNR_SETTINGS* qs, int style) {
    qs->flags = uint16_t((qs->flags & ~(7u << 1)) | (uint32_t(style & 7) << 1));
}
void SetBit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? word | bit : word & ~bit;
}

pui::Colour Sys(pui::SysColour c) {
    return pui::GetSysColour(c);
}

} // namespace

// ==== Shared ====

QSTNR_SETTINGS* CDocDlg_KioskPage::Qs() const {
    DOCUMENT* w = Work();
    return w ? w->qstnr : nullptr;
}

// A gap anywhere in the chain from document to questionnaire settings to kiosk settings gives
// null, so a page has one pointer to test.
KIOSK_SETTINGS* CDocDlg_KioskPage::Kiosk() const {
    QSTNR_SETTINGS* qs = Qs();
    return qs ? qs->kiosk : nullptr;
}

// Cuts to the limit first and trims afterwards, so text of blanks alone comes back empty and fails
// the callers' checks for empty text. A limit of 0 means no cut. The cast to unsigned keeps
// characters above 127 from being taken for blanks.
std::string CDocDlg_KioskPage::Text(int id, int limit) {
    std::string t = GetItemText(id);
    if (limit > 0 && t.size() > size_t(limit)) t.resize(size_t(limit));
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ')
        --e;
    return t.substr(b, e - b);
}

// A disabled well shows the fallback and not the stored colour. Leave must therefore read a well
// just when the own colours are switched on, or it would store the fallback.
void CDocDlg_KioskPage::ShowWell(int id, bool own, uint32_t colour, uint32_t fallback) {
    Item(id).SetColour(own ? colour : fallback);
    EnableItem(id, own);
}

void CDocDlg_KioskPage::SetHelpAndWizard(int topic) {
    sh_->SetHelp(topic);
    if (sh_->Wizard()) sh_->SetWizardButtons(pui::kWizBack | pui::kWizNext);
}

// ==== Buttons ====

namespace {

enum : int {
    kCommentOn = 3307,
    kHelpOn = 3308,
    kRecordOn = 3188,
    kRecordLabel = 3189,
    kRecordLink = 3332,
    kStyle = 3309,
    kStyleCpy = 3314,
    kStyleIns = 3310,
    kStyleMod = 3312,
    kQuitNotice = 3013,
    kCommentNotice = 3014,
    kResetDefaults = 2227,
};
// Button numbers count from 1, while the box tables below are indexed from 0; hence the n - 1 in
// each access.
enum : int { kStart = 1, kQuit = 4, kComment = 5, kRecord = 6, kHelp = 7, kButtonCount = 9 };
constexpr int kCaptionMax = 30;
constexpr int kCaptionBox[kButtonCount] = {3167, 2208, 2205, 2172, 2211, 2225, 2230, 2194, 2196};
constexpr int kHintBox[kButtonCount] = {2174, 2217, 2213, 2175, 2221, 3520, 2880, 2195, 2197};
constexpr const char* kBtnCaption = "Frame Buttons";
constexpr const char* kSupply = "  Please supply the required label.";

} // namespace

CDocDlg_DQ_FrameBtns::CDocDlg_DQ_FrameBtns(CDocDlg* sheet) : CDocDlg_KioskPage(1033, sheet) {
    for (int id : {kCommentOn, kHelpOn})
        On(pui::Notify::Clicked, id, [this] {
            // Filling the page also sets these boxes, and OnSetActive calls TakeChecks itself at
            // the right moment.
            if (!filling_) TakeChecks();
        });
    On(pui::Notify::Clicked, kResetDefaults, [this] {
        KIOSK_SETTINGS* k = Kiosk();
        if (!k) return;
        // Replaces the button texts in the working settings, then shows them, so captions typed
        // but not yet taken by Leave are lost.
        Kiosk_DefaultButtons(k);
        ShowLabels();
    });
    On(pui::Notify::SelChange, kStyle, [this] {
        KIOSK_SETTINGS* k = Kiosk();
        if (filling_ || !k) return;
        const int sel = Item(kStyle).GetCurSel();
        // The combo's item data is the style number, which need not equal the row.
        if (sel >= 0) k->labelStyle = int16_t(Dlg_GetComboSelData(&Item(kStyle)));
    });
    On(pui::Notify::Clicked, kStyleIns, [this] { RunStyle(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { RunStyle(2); });
    On(pui::Notify::Clicked, kStyleCpy, [this] { RunStyle(5); });
}

bool CDocDlg_DQ_FrameBtns::OnInitDialog() {
    Item(kStyleCpy).SetImage(GDIx_iconCamera());
    Item(kStyleIns).SetImage(GDIx_iconInsH());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    for (int i = 0; i < kButtonCount; ++i) {
        Item(kCaptionBox[i]).SetLimit(kCaptionMax);
        Item(kHintBox[i]).SetLimit(kCaptionMax);
        // The run-time program shows no hints the user could edit here.
        ShowItem(kHintBox[i], false);
    }
    // The record button's texts cannot be edited here, which is why Leave accepts them empty.
    for (int id : {int(kRecordLabel), kCaptionBox[kRecord - 1], int(kRecordLink)})
        ShowItem(id, false);
    return true;
}

bool CDocDlg_DQ_FrameBtns::OnSetActive() {
    SetHelpAndWizard(265);
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return true;
    filling_ = true;
    CheckItem(kCommentOn, (k->flagsB & KIOSK_B_NO_COMMENT) ? 0 : 1);
    CheckItem(kHelpOn, (k->flagsB & KIOSK_B_HELP_INACTIVE) ? 0 : 1);
    // Called directly because filling_ silences the click handlers. The flags keep their values;
    // the point is to enable or disable the boxes that depend on them.
    TakeChecks();
    int width = 0, height = 0, wide = 0;
    // The record box just reports the frame size kind: it appears when the result is 3 and stays
    // disabled.
    const bool record = Doc_GetFrameSize(k, &width, &height, &wide) == 3;
    ShowItem(kRecordOn, record);
    CheckItem(kRecordOn, record ? 1 : 0);
    EnableItem(kRecordOn, false);
    FillStyles();
    int limit = 0;
    // Text 2 is the quit notice and text 1 the comment notice; Leave uses the same numbers. The
    // call also returns the length limit for the box.
    if (const char* t = sh_->GetKioskText(2, &limit)) {
        Item(kQuitNotice).SetLimit(limit);
        SetItemText(kQuitNotice, t);
    }
    if (const char* t = sh_->GetKioskText(1, &limit)) {
        Item(kCommentNotice).SetLimit(limit);
        SetItemText(kCommentNotice, t);
    }
    ShowLabels();
    filling_ = false;
    return true;
}

void CDocDlg_DQ_FrameBtns::TakeChecks() {
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return;
    const bool comment = IsItemChecked(kCommentOn) == 1;
    const bool help = IsItemChecked(kHelpOn) == 1;
    // Both flags are stored the other way round: a checked box clears its bit.
    SetBit(k->flagsB, KIOSK_B_NO_COMMENT, !comment);
    SetBit(k->flagsB, KIOSK_B_HELP_INACTIVE, !help);
    for (int id : {kCaptionBox[kComment - 1], kHintBox[kComment - 1], int(kCommentNotice)})
        EnableItem(id, comment);
    for (int id : {kCaptionBox[kHelp - 1], kHintBox[kHelp - 1]})
        EnableItem(id, help);
}

void CDocDlg_DQ_FrameBtns::ShowLabels() {
    const KIOSK_SETTINGS* k = Kiosk();
    for (int n = 1; n <= kButtonCount; ++n) {
        SetItemText(kCaptionBox[n - 1], Doc_GetFrameBtnText(k, n));
        SetItemText(kHintBox[n - 1], Doc_GetFrameBtnPrompt(k, n));
    }
}

// Passes a copy of the style number, because the fill may change it. The settings are written just
// when it did, so they name the style the combo shows.
void CDocDlg_DQ_FrameBtns::FillStyles() {
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return;
    int16_t style = k->labelStyle;
    // OnSetActive calls in with filling_ already set. Putting back the earlier value, and not
    // false, keeps the handlers silent for the rest of its work.
    const bool was = filling_;
    filling_ = true;
    Dlg_FillTextStyleCombo(&Item(kStyle), &style);
    filling_ = was;
    if (style != k->labelStyle) k->labelStyle = style;
}

void CDocDlg_DQ_FrameBtns::RunStyle(int mode) {
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return;
    // Mode 5, the copy, first shows a reminder, and the user can back out there.
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), OBJ_TXSTY, this)) return;
    // Mode 1 makes a new style and so starts from 0; the other modes start from the current label
    // style.
    const int style = Style_RunEditDlg(this, mode, mode == 1 ? 0 : k->labelStyle, sh_->DocNumber());
    // A result of 0 or less leaves the label style as it was.
    if (style <= 0) return;
    k->labelStyle = int16_t(style);
    // The new style is not in the combo yet, so the combo is filled again; this also selects the
    // style just stored.
    if (mode == 1) FillStyles();
}

// Checks run in page order and stop at the first empty text that is required. A false result tells
// the sheet that the page's input was refused.
bool CDocDlg_DQ_FrameBtns::Leave() {
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return true;
    const bool comment = (k->flagsB & KIOSK_B_NO_COMMENT) == 0;
    const bool help = (k->flagsB & KIOSK_B_HELP_INACTIVE) == 0;
    // Two rows for each button, caption then hint: button 4 uses rows 6 and 7.
    // Kiosk_DefaultButtonText is asked for the same row number when a hint is missing.
    char table[2 * kButtonCount][kCaptionMax + 1] = {};
    for (int n = 1; n <= kButtonCount; ++n) {
        const std::string caption = Text(kCaptionBox[n - 1], kCaptionMax);
        std::string hint = Text(kHintBox[n - 1], kCaptionMax);
        // The record button may stay blank, and so may the comment and help buttons while they are
        // switched off.
        const bool optional = n == kRecord || (n == kComment && !comment) || (n == kHelp && !help);
        if (caption.empty() && !optional) {
            Warn(std::string("One or more button labels empty.") + kSupply, kBtnCaption);
            return false;
        }
        // The hint boxes are hidden: an empty hint takes the button's default.
        if (hint.empty() && !optional) hint = Kiosk_DefaultButtonText(2 * n - 1);
        std::snprintf(table[2 * n - 2], sizeof table[0], "%s", caption.c_str());
        std::snprintf(table[2 * n - 1], sizeof table[0], "%s", hint.c_str());
    }
    // Comes after the loop, so one missing caption leaves all the stored button texts untouched.
    Kiosk_SetButtonTexts(k, &table[0][0], int(sizeof table[0]));
    int limit = 0;
    if (char* quit = sh_->GetKioskText(2, &limit)) {
        const std::string t = Text(kQuitNotice, limit);
        // The buffer holds limit characters and a terminator, hence the + 1.
        std::snprintf(quit, size_t(limit) + 1, "%s", t.c_str());
        if (t.empty()) {
            Warn(std::string("Quit button popup notice empty.") + kSupply, kBtnCaption);
            return false;
        }
    }
    // With comments off the notice box is disabled, so its text is neither stored nor checked.
    if (comment)
        if (char* note = sh_->GetKioskText(1, &limit)) {
            const std::string t = Text(kCommentNotice, limit);
            std::snprintf(note, size_t(limit) + 1, "%s", t.c_str());
            if (t.empty()) {
                Warn(std::string("Comment popup notice empty.") + kSupply, kBtnCaption);
                return false;
            }
        }
    return true;
}

// ==== Screens ====

namespace {

enum : int {
    kWhite = 2229,
    kDialogColour = 2232,
    kCustom = 2233,
    kTiled = 2234,
    kWatermark = 4631,
    kOwnWell = 3007,
    kOddWell = 3011,
    kEvenWell = 3012,
    kClear = 3522,
    kColored = 3523,
    kDot = 2158,
    kOther = 2159,
    kNa = 2160,
    kUse = 4604,
    kSize = 3124,
    kGap = 3125,
    kTouchWindows = 4611,
    kTouchCustom = 4612,
    kPaste = 2632,
    kFile = 2634,
    kPreview = 2639,
    kFileName = 3729,
};
// Entry i here belongs to entry i of kBackgroundKinds, so the two must stay the same length and in
// the same order. Kind 4 uses the own colour well; kinds 5 and 6 use the picture.
constexpr int kBackgroundIds[] = {kWhite, kDialogColour, kCustom, kTiled, kWatermark};
constexpr int kBackgroundKinds[] = {1, 3, 4, 5, 6};
constexpr int kTouchWells[5] = {3014, 3015, 3016, 3017, 3018};
constexpr const char* kScrCaption = "Screen Properties";

// The index follows the order of kTouchWells and of touchColours in the settings.
uint32_t TouchDefault(int i) {
    switch (i) {
    case 0:
        return Sys(pui::SysColour::ButtonFace);
    case 1:
        return Sys(pui::SysColour::Light);
    case 2:
        return Sys(pui::SysColour::Shadow);
    case 3:
        return 0x80FF80;
    default:
        return 0xFFFFFF;
    }
}

} // namespace

CDocDlg_DQ_Screens31::CDocDlg_DQ_Screens31(CDocDlg* sheet) : CDocDlg_KioskPage(1043, sheet) {
    for (size_t i = 0; i < std::size(kBackgroundIds); ++i)
        On(pui::Notify::Clicked, kBackgroundIds[i], [this, i] {
            // The index i is captured by value, so each button keeps its own kind after the loop
            // has ended.
            if (!filling_) BackgroundKind(kBackgroundKinds[i]);
        });
    for (int id : {kClear, kColored})
        On(pui::Notify::Clicked, id, [this, id] {
            DOCUMENT* w = Work();
            if (filling_ || !w) return;
            // Written at once, so Leave does not read these two buttons; it collects just the
            // colours.
            w->flags = id == kColored ? w->flags | DOC_ALT_SHADE : w->flags & ~DOC_ALT_SHADE;
            CheckOnly({kClear, kColored}, id);
            EnableItem(kEvenWell, id == kColored);
        });
    On(pui::Notify::Clicked, kUse, [this] {
        QSTNR_SETTINGS* qs = Qs();
        if (filling_ || !qs) return;
        // Switching touch off here sets style 5 whatever the style was before touch.
        SetEntryStyle(qs, IsItemChecked(kUse) == 1 ? kEntryTouch : kEntryNormal);
        EnableTouch();
    });
    for (int id : {kTouchWindows, kTouchCustom})
        On(pui::Notify::Clicked, id, [this, id] {
            KIOSK_SETTINGS* k = Kiosk();
            if (filling_ || !k) return;
            SetBit(k->flagsA, kOwnTouchColours, id == kTouchCustom);
            CheckOnly({kTouchWindows, kTouchCustom}, id);
            EnableTouch();
        });
    On(pui::Notify::Clicked, kPaste, [this] {
        // The picture goes straight into the sheet's working copy; ShowPicture then brings the
        // preview and the file name up to date.
        PicPick_Paste(this, sh_->WorkPicture(CDocDlg::kPicScreen), "Background Pattern");
        ShowPicture();
    });
    On(pui::Notify::Clicked, kFile, [this] {
        PicPick_File(this, sh_->WorkPicture(CDocDlg::kPicScreen), false,
                     "The file %s was not a currently supported type or uses options that are "
                     "not supported for display and printing.");
        ShowPicture();
    });
}

// True just when kiosk settings exist. OnSetActive and Leave rely on that when they use k after
// this test without checking it again.
bool CDocDlg_DQ_Screens31::Touch() const {
    return Kiosk() && EntryStyle(Qs()) == kEntryTouch;
}

void CDocDlg_DQ_Screens31::EnableTouch() {
    const KIOSK_SETTINGS* k = Kiosk();
    const bool use = Touch();
    for (int id : {kSize, kGap, kTouchWindows, kTouchCustom})
        EnableItem(id, use);
    // Own colours count just while touch entry is on, so with touch off the wells are disabled and
    // show the defaults.
    const bool own = use && k && (k->flagsA & kOwnTouchColours);
    for (int i = 0; i < 5; ++i)
        ShowWell(kTouchWells[i], own, k ? k->touchColours[i] : 0, TouchDefault(i));
}

// Keeps the five buttons exclusive by setting each one's check, and skips the write when the kind
// is already the current one.
void CDocDlg_DQ_Screens31::BackgroundKind(int kind) {
    DOCUMENT* w = Work();
    if (!w) return;
    if (Doc_BackgroundKind(w) != kind) Doc_SetBackgroundKind(w, kind);
    for (size_t i = 0; i < std::size(kBackgroundIds); ++i)
        CheckItem(kBackgroundIds[i], kBackgroundKinds[i] == kind ? 1 : 0);
    EnableItem(kOwnWell, kind == 4);
    ShowPicture();
}

void CDocDlg_DQ_Screens31::ShowPicture() {
    DOCUMENT* w = Work();
    const int kind = w ? Doc_BackgroundKind(w) : 0;
    // The picture controls belong to the tiled and watermark kinds; without a document kind is 0
    // and they are hidden.
    const bool shown = kind == 5 || kind == 6;
    for (int id : {kPreview, kPaste, kFile, kFileName})
        ShowItem(id, shown);
    if (!shown) return;
    PICTURE* pic = sh_->WorkPicture(CDocDlg::kPicScreen);
    if (CWebPicBox* b = WebPicBox_Of(*this, kPreview)) {
        // Clears first, otherwise the earlier picture would stay in the box beside the new one or
        // the message.
        b->Clear();
        if (WebPic_Present(pic))
            b->AddPicture(pic, 0, 0, pic->widthPx, pic->heightPx);
        else
            b->SetMessage("No picture");
    }
    SetItemText(kFileName, WebPic_FileName(pic));
}

bool CDocDlg_DQ_Screens31::OnSetActive() {
    SetHelpAndWizard(88);
    DOCUMENT* w = Work();
    QSTNR_SETTINGS* qs = Qs();
    if (!w || !qs) return true;
    const KIOSK_SETTINGS* k = Kiosk();
    filling_ = true;
    const int kind = Doc_BackgroundKind(w);
    for (size_t i = 0; i < std::size(kBackgroundIds); ++i)
        CheckItem(kBackgroundIds[i], kBackgroundKinds[i] == kind ? 1 : 0);
    Item(kOwnWell).SetColour(w->ownBackground);
    EnableItem(kOwnWell, kind == 4);
    ShowPicture();
    Item(kOddWell).SetColour(w->shade);
    Item(kEvenWell).SetColour(w->altShade);
    const bool colored = (w->flags & DOC_ALT_SHADE) != 0;
    CheckItem(kClear, colored ? 0 : 1);
    CheckItem(kColored, colored ? 1 : 0);
    EnableItem(kEvenWell, colored);
    CheckItem(kDot, (qs->flags & kDotFill) ? 1 : 0);
    Item(kOther).SetLimit(25);
    Item(kNa).SetLimit(16);
    SetItemText(kOther, qs->other);
    // An empty label shows as "N/A", and Leave then stores that text.
    SetItemText(kNa, qs->noAnswer[0] ? qs->noAnswer : "N/A");
    const bool use = Touch();
    CheckItem(kUse, use ? 1 : 0);
    for (int id : {kSize, kGap})
        Item(id).SetLimit(20);
    // Sizes are in twips, 1440 to the inch. Without kiosk settings the boxes show 720 (0.5 inch)
    // and 288 (0.2 inch).
    SetItemText(kSize, FmtTwips(k ? k->buttonSize : 720));
    SetItemText(kGap, FmtTwips(k ? k->buttonGap : 288));
    const bool own = use && (k->flagsA & kOwnTouchColours);
    CheckItem(kTouchCustom, own ? 1 : 0);
    CheckItem(kTouchWindows, own ? 0 : 1);
    // Comes after the button checks and sets the enabled state and colours of the touch controls
    // in one go.
    EnableTouch();
    filling_ = false;
    return true;
}

// Values are written one after another, so when a later check refuses, the earlier ones are
// already in the working document. The page stays usable because its boxes still show what was
// typed.
bool CDocDlg_DQ_Screens31::Leave() {
    DOCUMENT* w = Work();
    QSTNR_SETTINGS* qs = Qs();
    if (!w || !qs) return true;
    KIOSK_SETTINGS* k = Kiosk();
    // The well can be edited for kind 4 alone; for the other kinds the stored colour stays as it
    // is.
    if (Doc_BackgroundKind(w) == 4) w->ownBackground = Item(kOwnWell).GetColour();
    w->shade = Item(kOddWell).GetColour();
    w->altShade = Item(kEvenWell).GetColour();
    qs->spacing[1] = 360;
    qs->flags = IsItemChecked(kDot) == 1 ? qs->flags | kDotFill : qs->flags & ~kDotFill;
    const std::string other = Text(kOther, 25);
    if (other.empty()) {
        Warn("Other label cannot be empty", kScrCaption);
        return false;
    }
    std::snprintf(qs->other, sizeof qs->other, "%s", other.c_str());
    const std::string na = Text(kNa, 16);
    if (na.empty()) {
        Warn("Explicit NA label cannot be empty", kScrCaption);
        return false;
    }
    std::snprintf(qs->noAnswer, 17, "%s", na.c_str());
    // Without touch entry any style becomes 5 and the own-colours flag is dropped, but button
    // size, gap and the stored colours remain. The return also skips the checks of boxes that are
    // disabled.
    if (!Touch()) {
        SetEntryStyle(qs, kEntryNormal);
        if (k) k->flagsA &= ~kOwnTouchColours;
        return true;
    }
    int size = 0, gap = 0;
    // A nonzero result from ParseTwips means the text could not be read, and the range is then not
    // tested.
    if (ParseTwips(kSize, false, &size, k->buttonSize) || size < 180 || size > 1440) {
        Warn("Touchscreen button height/width must be between (roughly) 0.25 and 1 inch.",
             kScrCaption);
        return false;
    }
    // A gap of 0 is allowed; the upper end of 720 twips is 0.5 inch.
    if (ParseTwips(kGap, false, &gap, k->buttonGap) || gap < 0 || gap > 720) {
        Warn("Touchscreen minimum gap between buttons must be between 0 and 0.5 inch.",
             kScrCaption);
        return false;
    }
    // Stored after both values have passed, so size and gap change together or not at all. The
    // ranges above fit easily in 16 bits.
    k->buttonSize = int16_t(size);
    k->buttonGap = int16_t(gap);
    // Without own colours the wells show the defaults, which must not overwrite the stored
    // colours.
    if (k->flagsA & kOwnTouchColours)
        for (int i = 0; i < 5; ++i)
            k->touchColours[i] = Item(kTouchWells[i]).GetColour();
    return true;
}

// ==== Frame/Dialogs ====

namespace {

// Several numbers also occur on the Screens page, for example 2234 and 3014. They do not clash
// because each page looks up ids in its own dialog.
enum : int {
    kFrameWhite = 2235,
    kFrameDialog = 2237,
    kFrameCustom = 2239,
    kFrameWell = 3010,
    kFrameLabel = 2234,
    kBtnWindows = 4609,
    kBtnCustom = 4610,
    kDlgWindows = 4611,
    kDlgCustom = 4612,
    kBlink = 4619,
    kStepNoNext = 4630,
    kProgNone = 4620,
    kProgThermo = 4621,
    kProgBar = 4622,
    kProgDefault = 2238,
    kProgCustom = 2240,
};
constexpr int kFrameBtnWells[3] = {3008, 3009, 3013};
constexpr int kDialogWells[4] = {2232, 3011, 3012, 3014};
constexpr int kProgressWells[3] = {3015, 3016, 3017};
constexpr uint32_t kProgressDefaults[3] = {0x000000, 0x00FF00, 0xFFDFDF};
constexpr const char* kFrameCaption = "Frame/Dialog Properties";

// Index 0 is the button face, 1 the light edge and 2 the shadow; other values also give the
// shadow.
uint32_t ButtonDefault(int i) {
    return Sys(i == 0   ? pui::SysColour::ButtonFace
               : i == 1 ? pui::SysColour::Light
                        : pui::SysColour::Shadow);
}

// The mask drops bit 31, the own-colours flag. Flags 0x90000000 shift down to 9, and 9 & 7 = 1,
// the first indicator, with own colours on.
int ProgressKind(const KIOSK_SETTINGS* k) {
    return k ? int((k->flagsA >> kProgressShift) & 7) : 0;
}

} // namespace

CDocDlg_DQ_FrameDlgs31::CDocDlg_DQ_FrameDlgs31(CDocDlg* sheet) : CDocDlg_KioskPage(1419, sheet) {
    for (int id : {kFrameWhite, kFrameDialog, kFrameCustom})
        On(pui::Notify::Clicked, id, [this, id] {
            // Touches the controls alone. The frame kind is stored by Leave, which reads the three
            // buttons.
            CheckOnly({kFrameWhite, kFrameDialog, kFrameCustom}, id);
            EnableItem(kFrameWell, id == kFrameCustom);
        });
    struct PAIR {
        int off, on;
        uint32_t bit;
        void (CDocDlg_DQ_FrameDlgs31::*enable)();
    };
    // Has to be static: the click handlers keep references to these entries and run long after the
    // constructor has returned.
    static const PAIR kPairs[] = {
        {kBtnWindows, kBtnCustom, kOwnFrameBtnColours,
         &CDocDlg_DQ_FrameDlgs31::EnableFrameBtnColors},
        {kDlgWindows, kDlgCustom, kOwnDialogColours, &CDocDlg_DQ_FrameDlgs31::EnableDialogColors},
        {kProgDefault, kProgCustom, kOwnProgressColours,
         &CDocDlg_DQ_FrameDlgs31::EnableProgressColors},
    };
    for (const PAIR& p : kPairs)
        for (int id : {p.off, p.on})
            On(pui::Notify::Clicked, id, [this, &p, id] {
                KIOSK_SETTINGS* k = Kiosk();
                if (filling_ || !k) return;
                // The flag is written before the enable method runs, because that method reads it
                // back from the settings.
                SetBit(k->flagsA, p.bit, id == p.on);
                CheckOnly({p.off, p.on}, id);
                (this->*p.enable)();
            });
    static const int kProgIds[3] = {kProgNone, kProgThermo, kProgBar};
    for (int kind = 0; kind < 3; ++kind)
        On(pui::Notify::Clicked, kProgIds[kind], [this, kind] {
            KIOSK_SETTINGS* k = Kiosk();
            if (filling_ || !k) return;
            // Clears the three bits before adding the new kind, or old and new would mix: 1 and 2
            // together would read as 3.
            k->flagsA = (k->flagsA & ~(7u << kProgressShift)) | (uint32_t(kind) << kProgressShift);
            CheckOnly({kProgNone, kProgThermo, kProgBar}, kProgIds[kind]);
            EnableProgressColors();
        });
}

void CDocDlg_DQ_FrameDlgs31::EnableFrameBtnColors() {
    const KIOSK_SETTINGS* k = Kiosk();
    const bool own = k && (k->flagsA & kOwnFrameBtnColours);
    for (int i = 0; i < 3; ++i)
        ShowWell(kFrameBtnWells[i], own, k ? k->frameButtonColours[i] : 0, ButtonDefault(i));
}

void CDocDlg_DQ_FrameDlgs31::EnableDialogColors() {
    const KIOSK_SETTINGS* k = Kiosk();
    const bool own = k && (k->flagsA & kOwnDialogColours);
    // Four wells share three defaults: wells 0 and 1 both take the button face, well 2 the light
    // edge and well 3 the shadow.
    for (int i = 0; i < 4; ++i)
        ShowWell(kDialogWells[i], own, k ? k->dialogColours[i] : 0,
                 ButtonDefault(i == 0 ? 0 : i - 1));
}

// The wells need two things to be enabled: an indicator and the own-colours choice. With no
// indicator the two choice buttons are disabled as well.
void CDocDlg_DQ_FrameDlgs31::EnableProgressColors() {
    const KIOSK_SETTINGS* k = Kiosk();
    const bool chosen = ProgressKind(k) != 0;
    EnableItem(kProgDefault, chosen);
    EnableItem(kProgCustom, chosen);
    const bool own = k && (k->flagsA & kOwnProgressColours);
    for (int i = 0; i < 3; ++i) {
        Item(kProgressWells[i]).SetColour(own ? k->progressColours[i] : kProgressDefaults[i]);
        EnableItem(kProgressWells[i], chosen && own);
    }
}

bool CDocDlg_DQ_FrameDlgs31::OnSetActive() {
    SetHelpAndWizard(88);
    KIOSK_SETTINGS* k = Kiosk();
    filling_ = true;
    // Without kiosk settings the page shows kind 3, the dialog colour.
    const int kind = k ? int((k->flagsA >> kFrameColourShift) & 7) : 3;
    CheckItem(kFrameWhite, kind == 1 ? 1 : 0);
    CheckItem(kFrameDialog, kind == 3 ? 1 : 0);
    CheckItem(kFrameCustom, kind == 4 ? 1 : 0);
    Item(kFrameWell).SetColour(k ? k->frameColour : 0xFFFFFF);
    EnableItem(kFrameWell, kind == 4);
    int limit = 0;
    // Text 0 is the run-time frame label; Leave writes it back under the same number.
    if (const char* t = sh_->GetKioskText(0, &limit)) {
        Item(kFrameLabel).SetLimit(limit);
        SetItemText(kFrameLabel, t);
    }
    if (k) {
        // No indicator: its colour choice goes with it.
        if (ProgressKind(k) == 0) k->flagsA &= ~kOwnProgressColours;
        const bool btn = (k->flagsA & kOwnFrameBtnColours) != 0;
        CheckItem(kBtnWindows, btn ? 0 : 1);
        CheckItem(kBtnCustom, btn ? 1 : 0);
        CheckItem(kBlink, (k->flagsB & kBlinkStart) ? 1 : 0);
        CheckItem(kStepNoNext, (k->flagsB & kStepWithoutNext) ? 1 : 0);
        const bool dlg = (k->flagsA & kOwnDialogColours) != 0;
        CheckItem(kDlgWindows, dlg ? 0 : 1);
        CheckItem(kDlgCustom, dlg ? 1 : 0);
        const int prog = ProgressKind(k);
        CheckItem(kProgNone, prog == 0 ? 1 : 0);
        CheckItem(kProgThermo, prog == 1 ? 1 : 0);
        CheckItem(kProgBar, prog == 2 ? 1 : 0);
        const bool progOwn = (k->flagsA & kOwnProgressColours) != 0;
        CheckItem(kProgDefault, progOwn ? 0 : 1);
        CheckItem(kProgCustom, progOwn ? 1 : 0);
    }
    // These three read the flags again, so they must follow the step above that may clear the
    // progress colour flag.
    EnableFrameBtnColors();
    EnableDialogColors();
    EnableProgressColors();
    filling_ = false;
    return true;
}

bool CDocDlg_DQ_FrameDlgs31::Leave() {
    KIOSK_SETTINGS* k = Kiosk();
    if (!k) return true;
    // White is the fallback when neither of the other two buttons is checked.
    const int kind = IsItemChecked(kFrameCustom) == 1   ? 4
                     : IsItemChecked(kFrameDialog) == 1 ? 3
                                                        : 1;
    // Kind 4 becomes 4 << 9 = 0x800; the other bits of the word keep their values.
    k->flagsA = (k->flagsA & ~(7u << kFrameColourShift)) | (uint32_t(kind) << kFrameColourShift);
    if (kind == 4) k->frameColour = Item(kFrameWell).GetColour();
    int limit = 0;
    if (char* label = sh_->GetKioskText(0, &limit)) {
        const std::string t = Text(kFrameLabel, limit);
        std::snprintf(label, size_t(limit) + 1, "%s", t.c_str());
        if (t.empty()) {
            Warn("Run-time frame label empty.", kFrameCaption);
            return false;
        }
    }
    if (k->flagsA & kOwnFrameBtnColours)
        for (int i = 0; i < 3; ++i)
            k->frameButtonColours[i] = Item(kFrameBtnWells[i]).GetColour();
    if (k->flagsA & kOwnDialogColours)
        for (int i = 0; i < 4; ++i)
            k->dialogColours[i] = Item(kDialogWells[i]).GetColour();
    // Asks for an indicator too, since the wells can be edited just when both conditions hold.
    if (ProgressKind(k) != 0 && (k->flagsA & kOwnProgressColours))
        for (int i = 0; i < 3; ++i)
            k->progressColours[i] = Item(kProgressWells[i]).GetColour();
    // These two boxes have no click handler, so their flags are taken here, after the label has
    // passed its check.
    SetBit(k->flagsB, kBlinkStart, IsItemChecked(kBlink) == 1);
    SetBit(k->flagsB, kStepWithoutNext, IsItemChecked(kStepNoNext) == 1);
    return true;
}

// ==== Factories ====

namespace {
// Turns each page class into a plain function with one common signature, which is what the factory
// table takes.
template <class T> std::unique_ptr<CDocDlg_Page> Make(CDocDlg* sheet) {
    return std::make_unique<T>(sheet);
}
} // namespace

// Has to run before the document dialog asks for one of these three pages.
void DocDlgKiosk_Install() {
    DocDlg_SetPageFactory(DOCPG_DQ_FRAMEBTNS, Make<CDocDlg_DQ_FrameBtns>);
    DocDlg_SetPageFactory(DOCPG_DQ_SCREENS31, Make<CDocDlg_DQ_Screens31>);
    DocDlg_SetPageFactory(DOCPG_DQ_FRAMEDLGS31, Make<CDocDlg_DQ_FrameDlgs31>);
}
