// The Layout, Notice Text and Bramwick pages of the respondent management
// sheet, and what its pages share.
#include "publish_ui/rspmgmt.h"
#include "publish_ui/rspmgmt_int.h"

#include "app/dlg_pickers.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/pageprop_dlg.h"
#include "editing/scale_util.h"
#include "editing/txsty_dlg.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/pagelist.h"
#include "publish_ui/pin_dlg.h"
#include "resources/gdix_icons.h"
#include "util/packedstr.h"
#include "webgen/web_site.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace rspmgmt {

namespace {

// Entry b - 1 is the starting prompt of label buffer b, so buffer 4, the no-password label, starts
// out empty.
const char* const kLabelDefaults[4] = {"Enter Password", "Enter your user ID", "Enter your name",
                                       ""};

// The label buffers the method's two boxes show (0 none).
int LeftBuffer(int m) {
    // The left box takes one buffer by method and the right box, where there is one, another. A
    // name and password login shows buffer 3 on the left and buffer 2 on the right; methods that
    // fall to the default show no label on the left.
    switch (m) {
    case RSP_SHARED:
    case RSP_SHARED_RID:
        return 1;
    case RSP_ID_FILE:
    case RSP_OPEN_RID:
        return 2;
    case RSP_NAME_PWD:
        return 3;
    default:
        return 0;
    }
}
int RightBuffer(int m) {
    // Both methods with a second box pair it with the ID label, so the right box never shows
    // anything but buffer 2.
    return m == RSP_NAME_PWD || m == RSP_SHARED_RID ? 2 : 0;
}
// Whether the method keeps buffer b in its login text (buffer 1 text 1,
// 2 text 2, 3 text 3, 4 text 0).
bool UsesBuffer(int m, int b) {
    switch (b) {
    case 1:
        return m == RSP_SHARED || m == RSP_SHARED_RID;
    case 2:
        // This compares the method numbers by order, so the ID label belongs to each method
        // numbered above the shared password. Renumbering the methods would change which logins
        // keep text 2.
        return m > RSP_SHARED;
    case 3:
        return m == RSP_NAME_PWD;
    default:
        return m == RSP_OPEN;
    }
}
int TextOfBuffer(int b) {
    // Buffers 1 to 3 carry the number of their text; only buffer 4 differs and maps to text 0.
    return b == 4 ? 0 : b;
}

} // namespace

void WipeText(char* text) {
    // The length comes from the terminator, so the bytes up to it are zeroed and the text reads as
    // empty afterwards. It has to run while the block is still allocated. A null pointer is let
    // through.
    if (text) std::memset(text, 0, std::strlen(text));
}

void WipeLoginPwd(LOGIN_REC* l) {
    // The settings hang off the login as an untyped pointer, hence the cast. Either the login or
    // its settings may be absent.
    if (l && l->pwd) WipeText(static_cast<PWD_QST*>(l->pwd)->text);
}

void SetPwdText(PWD_QST* p, const std::string& text) {
    // An unchanged text returns early, which keeps the existing block and avoids a needless wipe,
    // free and copy.
    if (p->text && text == p->text) return;
    // The wipe must come before the free, since the old bytes can no longer be reached afterwards.
    // An empty new text stops after the free, and nothing is allocated for it.
    WipeText(p->text);
    DOCSET_VIA_V(p->text, App_GetUtil()->ShoFree(&via_));
    if (!text.empty()) DOCSET_VIA_V(p->text, App_GetUtil()->ShoStrCpy(&via_, text.c_str()));
}

std::string LoginText(const LOGIN_REC* l, int n) {
    // A missing login and a missing text both end as an empty string, so callers can compare and
    // copy without a null test.
    const char* t = l ? PACKEDSTR::GetStr(l->texts, n) : nullptr;
    return t ? t : "";
}

void FillLabels(CRspMgmtWX* sheet, const LOGIN_REC* l, int method) {
    for (int b = 1; b <= 4; b++) {
        // Buffers the method does not use are filled too, with their default prompts, so switching
        // to another method on the page finds a label ready. A used text that is empty also falls
        // back to the default.
        const std::string t = UsesBuffer(method, b) ? LoginText(l, TextOfBuffer(b)) : "";
        // The limit of 1001 is 1000 characters and the terminator; a longer text is cut.
        std::snprintf(sheet->Label(b), 1001, "%s", t.empty() ? kLabelDefaults[b - 1] : t.c_str());
    }
}

void TakeLabels(pui::Dialog* page, CRspMgmtWX* sheet, int method, int left, int right) {
    // Only an edit that is shown is read. A hidden one may hold the text of another method, and
    // copying it would overwrite the label kept in the buffer.
    if (const int b = LeftBuffer(method); b && page->Item(left).IsShown())
        std::snprintf(sheet->Label(b), 1001, "%s", page->GetItemText(left).c_str());
    if (const int b = RightBuffer(method); b && page->Item(right).IsShown())
        std::snprintf(sheet->Label(b), 1001, "%s", page->GetItemText(right).c_str());
}

void PutLabels(pui::Dialog* page, CRspMgmtWX* sheet, int method, int left, int right) {
    // The counterpart of TakeLabels: when the method changes, the old method's edits are taken
    // first and the new method's buffers are put here, so that typed labels survive the switch.
    if (const int b = LeftBuffer(method)) page->SetItemText(left, sheet->Label(b));
    if (const int b = RightBuffer(method)) page->SetItemText(right, sheet->Label(b));
}

void StoreLabels(CRspMgmtWX* sheet, LOGIN_REC* l, int method) {
    // Only buffers the method uses are written, and only where the text differs from the stored
    // one. Texts of other methods stay in the login as they were.
    for (int b = 1; b <= 4; b++)
        if (UsesBuffer(method, b) && LoginText(l, TextOfBuffer(b)) != sheet->Label(b))
            DOCSET_VIA(l->texts, ReplaceStrIdxPS(&via_, sheet->Label(b), TextOfBuffer(b)));
}

// The dialog's structure and the login's uniqueness flags are translated both ways. Structure 2
// stands for unique pairs; structure 1 stands for one unique column, with idFirst set when that
// column is the password. A login with unique passwords is thus preset as (1, 1), and a result of
// (1, 0) clears the uniqueness bits.
bool RunMakePin(pui::Dialog* page, LOGIN_REC* l, bool namePwd, int pinEdit) {
    if (!MakePin_NoteOnce(page)) return false;
    CMakePinFile dlg(page);
    const uint32_t u = l->flags & LOGIN_UNIQUE_MASK;
    if (!namePwd)
        dlg.PresetStructure(0, 0);
    else if (u == LOGIN_PAIR_UNIQUE)
        dlg.PresetStructure(2, 0);
    else
        dlg.PresetStructure(1, u == LOGIN_PWD_UNIQUE ? 1 : 0);
    dlg.DoModal();
    std::string path;
    int structure = 0, idFirst = 0;
    dlg.GetResult(&path, &structure, &idFirst);
    // The returned path, not the dialog's result, tells whether a file was made. Without one,
    // neither the edit nor the login's flags change.
    if (path.empty()) return false;
    page->SetItemText(pinEdit, path);
    if (namePwd)
        l->flags = (l->flags & ~LOGIN_UNIQUE_MASK) | (structure == 2 ? LOGIN_PAIR_UNIQUE
                                                      : structure == 1 && idFirst ? LOGIN_PWD_UNIQUE
                                                                                  : 0u);
    return true;
}

void BrowsePinFile(pui::Dialog* page, int pinEdit) {
    pui::FileDialogArgs a;
    a.title = "PIN File";
    a.defaultExt = "pin";
    a.filter = "PIN Files (.pin)|*.pin|All files (*.*)|*.*||";
    // The current path is the starting choice, and the edit is only rewritten when the file dialog
    // is accepted.
    a.fileName = page->GetItemText(pinEdit);
    if (pui::FileDialog(page, a)) page->SetItemText(pinEdit, a.fileName);
}

namespace {
enum : int {
    kNameUnique = 5036,
    kPwdUnique = 5037,
    kPairUnique = 5038,
    kTypedRadio = 5169,
    kFileRadio = 5170,
    kPinEdit = 5083,
    kValuesEdit = 4978,
};
} // namespace

// The handlers copy the pointers and both functions, so page, sheet and the flag behind filling
// must live as long as the page's handlers. An empty before is skipped, but after is called
// without a test and must be callable. The login and its settings are fetched at each click, not
// kept from when the handlers were connected.
void ConnectLoginChoices(pui::Dialog* page, CRspMgmtWX* sheet, const bool* filling,
                         std::function<void()> before, std::function<void()> after) {
    for (int id : {kNameUnique, kPwdUnique, kPairUnique})
        page->On(pui::Notify::Clicked, id, [=] {
            // Checking radios from code while the page is being filled must not write back to the
            // login, so the page sets this flag around its own filling.
            if (*filling) return;
            LOGIN_REC* l = sheet->Login();
            if (before) before();
            // The whole mask is cleared before one value is set, so two uniqueness rules are never
            // combined. The name radio has no bit of its own: it is the state with the mask at
            // zero.
            l->flags = (l->flags & ~LOGIN_UNIQUE_MASK) | (id == kPwdUnique    ? LOGIN_PWD_UNIQUE
                                                          : id == kPairUnique ? LOGIN_PAIR_UNIQUE
                                                                              : 0u);
            after();
        });
    for (int id : {kTypedRadio, kFileRadio})
        page->On(pui::Notify::Clicked, id, [=] {
            if (*filling) return;
            PWD_QST* p = sheet->Pwd();
            if (before) before();
            p->flags = id == kFileRadio ? (p->flags | PWD_FROM_FILE) : (p->flags & ~PWD_FROM_FILE);
            after();
        });
}

void CheckUniqueness(pui::Dialog* page, const LOGIN_REC* l) {
    // The three states exclude each other, so setting all three items also unchecks the radios
    // that no longer apply.
    const uint32_t u = l->flags & LOGIN_UNIQUE_MASK;
    page->CheckItem(kNameUnique, u == 0);
    page->CheckItem(kPwdUnique, u == LOGIN_PWD_UNIQUE);
    page->CheckItem(kPairUnique, u == LOGIN_PAIR_UNIQUE);
}

void PlaceValuesEdit(pui::Dialog* page) {
    const pui::Rect pin = page->Item(kPinEdit).GetRect();
    const pui::Rect typed = page->Item(kValuesEdit).GetRect();
    // The edit takes the PIN edit's left, top and right but keeps its own height. With a PIN edit
    // from top 100 to 114 and a values edit 60 high, the result runs from 100 to 160.
    page->Item(kValuesEdit)
        .Move(pui::Rect{pin.left, pin.top, pin.right, pin.top + (typed.bottom - typed.top)});
}

} // namespace rspmgmt

using namespace rspmgmt;

// ---- Layout ----

namespace {

enum : int {
    kStyle = 5119,
    kStyleIns = 5120,
    kStyleMod = 5121,
    kStyleCopy = 5122,
    kShowCode = 5123,
    kLayout = 4789,
    kOtherGroup = 5102,
};
// The controls of one button area, from its first id: transparent,
// coloured, colour, top, bottom, sides, line colour, (a label), weight,
// buttons only, across, (a label), space above.
constexpr int kAreaLogin = 5091, kAreaOther = 5104;
enum : int {
    kTransparent = 0,
    kColoured = 1,
    kColour = 2,
    kTop = 3,
    kBottom = 4,
    kSides = 5,
    kLineColour = 6,
    kWeight = 7,
    kButtonsOnly = 8,
    kAcross = 9,
    kSpace = 10,
};
int AreaId(int first, int part) {
    // The login area's ids run on; the other area's leave room for labels.
    static const int login[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // The skipped offsets 3, 8, 10 and 13 are labels, which kOtherLabels lists by id. For example,
    // the top line box is part 3, offset 4, so id 5104 + 4 = 5108, while 5107 is a label. Both
    // tables are indexed by the part numbers above and must keep their order.
    static const int other[] = {0, 1, 2, 4, 5, 6, 7, 9, 11, 12, 14};
    return first + (first == kAreaLogin ? login[part] : other[part]);
}
// The other area's labels are listed apart because AreaId cannot reach them; OnInitDialog needs
// them to hide the area completely.
constexpr int kOtherLabels[] = {5103, 5107, 5112, 5114, 5117};

} // namespace

CRspLayoutWX::CRspLayoutWX(CRspMgmtWX* sheet) : CRspPage(1462, sheet, 755) {
    // Either radio of either area refreshes both colour wells, since ShowColourWells reads the
    // checked state again rather than relying on which one was clicked.
    for (int first : {kAreaLogin, kAreaOther})
        for (int part : {kTransparent, kColoured})
            On(pui::Notify::Clicked, AreaId(first, part), [this] { ShowColourWells(); });
    On(pui::Notify::Clicked, kStyleIns, [this] { RunStyle(1); });
    On(pui::Notify::Clicked, kStyleMod, [this] { RunStyle(2); });
    On(pui::Notify::Clicked, kStyleCopy, [this] { RunStyle(5); });
}

// Fills one button area from one login record; the same code serves both areas through AreaId. A
// missing record leaves the area's controls untouched.
void CRspLayoutWX::ShowArea(const LOGIN_REC* l, int first) {
    if (!l) return;
    const bool coloured = (l->flags & LOGIN_BG_MASK) == LOGIN_COLOURED;
    CheckItem(AreaId(first, kTransparent), coloured ? 0 : 1);
    CheckItem(AreaId(first, kColoured), coloured ? 1 : 0);
    Item(AreaId(first, kColour)).SetColour(l->background);
    CheckItem(AreaId(first, kTop), (l->flags & LOGIN_TOP_LINE) ? 1 : 0);
    CheckItem(AreaId(first, kBottom), (l->flags & LOGIN_BOTTOM_LINE) ? 1 : 0);
    CheckItem(AreaId(first, kSides), (l->flags & LOGIN_SIDE_LINES) ? 1 : 0);
    Item(AreaId(first, kLineColour)).SetColour(l->borderColour);
    // A weight below 1 is shown as 1, the same lower limit StoreArea applies, so an unset weight
    // is stored as 1 once the page is left.
    SetItemInt(AreaId(first, kWeight), l->borderWeight < 1 ? 1 : l->borderWeight);
    CheckItem(AreaId(first, kButtonsOnly), (l->flags & LOGIN_ACROSS) ? 0 : 1);
    CheckItem(AreaId(first, kAcross), (l->flags & LOGIN_ACROSS) ? 1 : 0);
    // Spaces outside 0 to 200 show as the default 20. A stored -1 therefore appears as 20, while 0
    // is a valid choice and stays.
    const int space = l->spaceAbove < 0 || l->spaceAbove > 200 ? 20 : l->spaceAbove;
    SetItemInt(AreaId(first, kSpace), space);
}

void CRspLayoutWX::ShowColourWells() {
    for (int first : {kAreaLogin, kAreaOther})
        EnableItem(AreaId(first, kColour), IsItemChecked(AreaId(first, kColoured)) != 0);
}

bool CRspLayoutWX::OnInitDialog() {
    Item(kStyleIns).SetImage(GDIx_iconInsV());
    Item(kStyleMod).SetImage(GDIx_iconModH());
    Item(kStyleCopy).SetImage(GDIx_iconCamera());
    const LOGIN_REC* l = mgmt_->Login();
    // The combo works on a copy of the style number; the login itself changes only in
    // OnKillActive.
    style_ = l->textStyle;
    Dlg_FillTextStyleCombo(&Item(kStyle), &style_);
    ShowArea(l, kAreaLogin);
    // The second area belongs to the second login record and has no place in report mode, where
    // its controls and labels are hidden and its record is neither read nor stored.
    const bool other = !mgmt_->ReportMode();
    if (other) ShowArea(mgmt_->Web()->login2, kAreaOther);
    ShowItem(kOtherGroup, other);
    for (int id : kOtherLabels)
        ShowItem(id, other);
    for (int part = kTransparent; part <= kSpace; part++)
        ShowItem(AreaId(kAreaOther, part), other);
    CheckItem(kShowCode, (l->flags & LOGIN_SHOW_CODE) ? 1 : 0);
    ShowColourWells();
    return true;
}

bool CRspLayoutWX::OnSetActive() {
    const LOGIN_REC* l = mgmt_->Login();
    const int m = Login_Method(l);
    // The range starts out empty, so a method without a choice of lines gets only "auto" and a
    // disabled combo. The list is rebuilt at each activation because it depends on the login's
    // current method.
    int lo = 0, hi = -1;
    if (m == RSP_OPEN)
        lo = 1, hi = 2;
    else if (m == RSP_SHARED || m == RSP_ID_FILE)
        lo = 1, hi = 3;
    else if (m == RSP_LAUNCH_ID)
        lo = 2, hi = 3;
    pui::Control& c = Item(kLayout);
    c.ResetContent();
    c.AddString("auto", 0);
    for (int n = lo; n <= hi; n++) {
        char b[24];
        std::snprintf(b, sizeof b, "In %d lines", n);
        c.AddString(b, n);
    }
    c.Enable(hi >= lo);
    const int lines = int((l->flags & LOGIN_LINES_MASK) >> LOGIN_LINES_SHIFT);
    // Item data holds the line count, with 0 for "auto". A stored count the present method does
    // not offer, such as 3 where only 1 and 2 are listed, matches nothing here; with no selection,
    // OnKillActive stores 0.
    for (int i = 0; i < c.GetCount(); i++)
        if (c.GetItemData(i) == lines) c.SetCurSel(i);
    mgmt_->HelpTopic() = help_;
    return true;
}

void CRspLayoutWX::StoreArea(LOGIN_REC* l, int first) {
    if (!l) return;
    const bool coloured = IsItemChecked(AreaId(first, kColoured)) != 0;
    // The area's bits are cleared together and set again from the controls, while the login's
    // other flags pass through unchanged.
    uint32_t f = l->flags & ~(LOGIN_BG_MASK | LOGIN_TOP_LINE | LOGIN_BOTTOM_LINE |
                              LOGIN_SIDE_LINES | LOGIN_ACROSS);
    if (coloured) f |= LOGIN_COLOURED;
    if (IsItemChecked(AreaId(first, kTop))) f |= LOGIN_TOP_LINE;
    if (IsItemChecked(AreaId(first, kBottom))) f |= LOGIN_BOTTOM_LINE;
    if (IsItemChecked(AreaId(first, kSides))) f |= LOGIN_SIDE_LINES;
    if (IsItemChecked(AreaId(first, kAcross))) f |= LOGIN_ACROSS;
    l->flags = f;
    // A transparent area stores 0 as background, so the colour in the disabled well is not kept.
    l->background = coloured ? Item(AreaId(first, kColour)).GetColour() : 0;
    l->borderColour = Item(AreaId(first, kLineColour)).GetColour();
    bool ok = false;
    const long weight = GetItemInt(AreaId(first, kWeight), &ok);
    // Text that is not a number or is below 1 becomes 1, and anything above 255 becomes 255, so
    // 300 is stored as 255. The limiting happens before the value is narrowed to 16 bits.
    l->borderWeight = int16_t(!ok || weight < 1 ? 1 : weight > 255 ? 255 : weight);
    const std::string space = scaleutil::Trim(GetItemText(AreaId(first, kSpace)));
    const long v = GetItemInt(AreaId(first, kSpace), &ok);
    // Unlike the weight, a space out of range is not moved to the nearest limit but replaced by
    // the default: 250 gives 20, not 200. The word "auto" gives 20 as well.
    l->spaceAbove = int16_t(ok && space != "auto" && v >= 0 && v <= 200 ? v : 20);
}

bool CRspLayoutWX::OnKillActive() {
    LOGIN_REC* l = mgmt_->Login();
    const intptr_t style = Dlg_GetComboSelData(&Item(kStyle));
    // The style is checked before anything is stored, so a refusal leaves both login records as
    // they were.
    if (style <= 0)
        return Refuse("A text style selection is required for the labels", "LogIn Setup", kStyle);
    l->textStyle = int16_t(style);
    StoreArea(l, kAreaLogin);
    if (!mgmt_->ReportMode()) StoreArea(mgmt_->Web()->login2, kAreaOther);
    pui::Control& c = Item(kLayout);
    // A disabled combo or one without a selection counts as 0, which is "auto".
    const int lines = c.IsEnabled() && c.GetCurSel() >= 0 ? int(c.GetItemData(c.GetCurSel())) : 0;
    l->flags = (l->flags & ~LOGIN_LINES_MASK) | (uint32_t(lines) << LOGIN_LINES_SHIFT);
    l->flags =
        IsItemChecked(kShowCode) ? (l->flags | LOGIN_SHOW_CODE) : (l->flags & ~LOGIN_SHOW_CODE);
    return true;
}

void CRspLayoutWX::RunStyle(int mode) {
    const intptr_t cur = Dlg_GetComboSelData(&Item(kStyle));
    // Mode 1 inserts a new style and needs no selection; modifying and copying work on the
    // selected style and do nothing without one.
    if (mode != 1 && cur <= 0) return;
    const int n = Style_RunEditDlg(this, mode, mode == 1 ? 0 : int(cur));
    // A result of 0 or less keeps the former selection. The combo is filled again either way, so
    // that new or renamed styles show up.
    style_ = int16_t(n > 0 ? n : cur);
    Dlg_FillTextStyleCombo(&Item(kStyle), &style_);
}

// ---- Notice Text ----

namespace {

enum : int {
    kInvalid = 5129,
    kUsed = 5127,
    kLoggedIn = 5126,
    kWelcome = 5132,
    kDone = 5134,
    kExpired = 5136,
    kUnderway = 5131,
    kNoSurvey = 5143,
    kConfirm = 5140,
    kDisable = 5147,
    kPause = 5139,
    kResume = 3316,
};
// The edits with their labels and texts (login: a login text), in the
// order they are stored.
struct NOTICE {
    int edit, label, text;
    bool login;
    const char* empty; // the refusal; null: may be left empty
};
// The table drives the limits, the filling, the visibility and the storing. Storing stops at the
// first empty required text, so the row order also decides which refusal the user sees first. A
// label of -1 means that no separate label is shown or hidden with the edit.
const NOTICE kNotices[] = {
    {kWelcome, 5133, 17, false, "Required \"welcome back\" message is empty."},
    {kDone, 5135, 19, false, "Required \"was done\" message is empty."},
    {kExpired, 5137, 23, false, "Required \"expired\" message is empty."},
    {kInvalid, 5128, 6, false, "Required \"invalid password\" message is empty."},
    {kUsed, 5130, 7, false, "Required \"password already used\" message is empty."},
    {kLoggedIn, 5125, 4, true, "Required \"already logged in\" message is empty."},
    {kConfirm, -1, 34, false, "Required \"finished confirmation\" message is empty."},
    {kUnderway, 5138, 41, false, nullptr},
    {kNoSurvey, 5142, 42, false, nullptr},
};

bool NoticeShown(const WEB_SETTINGS* w, int m, int edit) {
    switch (edit) {
    case kInvalid:
        // These tests rely on the numeric order of the login methods. The "already used" notice
        // also depends on a web setting: it disappears when codes may be used again.
        return m >= RSP_SHARED;
    case kUsed:
        return !(w->flagsA & WEB_A_REUSE_CODES) && m >= RSP_ID_FILE;
    case kUnderway:
    case kNoSurvey:
        return m >= RSP_OPEN_RID;
    default:
        return true;
    }
}

} // namespace

CRspNoticesWX::CRspNoticesWX(CRspMgmtWX* sheet) : CRspPage(1461, sheet, 756) {
    On(pui::Notify::Clicked, kDisable,
       [this] { EnableItem(kConfirm, IsItemChecked(kDisable) == 0); });
    On(pui::Notify::Clicked, kPause, [this] { EditPage(-2); });
    On(pui::Notify::Clicked, kResume, [this] { EditPage(-3); });
}

bool CRspNoticesWX::OnInitDialog() {
    for (const NOTICE& n : kNotices)
        Item(n.edit).SetLimit(1000);
    return true;
}

bool CRspNoticesWX::OnSetActive() {
    WEB_SETTINGS* w = mgmt_->Web();
    // Which notices apply depends on the login's method, so texts and visibility are set at each
    // activation rather than once in OnInitDialog.
    const int m = Login_Method(w->login);
    for (const NOTICE& n : kNotices) {
        const char* t = n.login ? PACKEDSTR::GetStr(w->login->texts, n.text)
                                : PACKEDSTR::GetStr(w->notices, n.text);
        SetItemText(n.edit, t ? t : "");
        const bool shown = NoticeShown(w, m, n.edit);
        ShowItem(n.edit, shown);
        if (n.label > 0) ShowItem(n.label, shown);
    }
    CheckItem(kDisable, Web_ConfirmOff(w) ? 1 : 0);
    EnableItem(kConfirm, !Web_ConfirmOff(w));
    mgmt_->HelpTopic() = help_;
    return true;
}

bool CRspNoticesWX::OnKillActive() {
    WEB_SETTINGS* w = mgmt_->Web();
    const bool disabled = IsItemChecked(kDisable) != 0;
    Web_SetConfirmOff(w, disabled);
    for (const NOTICE& n : kNotices) {
        pui::Control& e = Item(n.edit);
        // A hidden notice does not apply to the present method. Skipping it keeps its stored text
        // and avoids refusing the page over an edit the user cannot see.
        if (!e.IsShown()) continue;
        const int stored = n.login ? Web_StoreLoginText(w, &e, n.text, 1000)
                                   : Web_StoreNoticeText(w, &e, n.text, 1000);
        if (stored) continue;
        // Without a refusal text the notice is optional: an emptied edit is stored as an empty
        // text, so the former wording does not linger.
        if (!n.empty) {
            DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, "", n.text));
            continue;
        }
        // A confirmation that is switched off may be left empty; its stored text is not replaced.
        if (n.edit == kConfirm && disabled) continue;
        return Refuse(n.empty, "LogIn Setup", n.edit);
    }
    // Notices 30 and 31 have no edit on this page and are emptied when it is left. Only a text
    // with content is replaced, so the settings are not changed needlessly.
    for (int t : {30, 31})
        if (const char* old = PACKEDSTR::GetStr(w->notices, t); old && *old)
            DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, "", t));
    return true;
}

// The dialog edits a copy of the page entry, so cancelling leaves the page list alone. -2 selects
// the pause page, and -3 the resume page.
void CRspNoticesWX::EditPage(int which) {
    DOCUMENT* d = mgmt_->Work();
    PAGE_ENTRY* e = PageList_GetPage(Doc_GetPageList(d), which);
    if (!e) return;
    std::unique_ptr<CPageDlgBase> dlg;
    if (which == -2)
        dlg = std::make_unique<CPagePauseDlg>(this);
    else
        dlg = std::make_unique<CPageResumeDlg>(this);
    dlg->entry = *e;
    dlg->doc = d;
    dlg->web = mgmt_->Web();
    // The entry is looked up again after the dialog instead of reusing the earlier pointer, which
    // may no longer be valid if the list changed meanwhile.
    if (dlg->DoModal() == pui::kIdOk)
        if (PAGE_ENTRY* to = PageList_GetPage(Doc_GetPageList(d), which)) *to = dlg->entry;
}

// ---- Bramwick ----

namespace {
enum : int { kPassthru = 5308, kInitials = 4529 };
}

CRspBramw::CRspBramw(CRspMgmtWX* sheet) : CRspPage(1478, sheet, 754) {}

bool CRspBramw::OnInitDialog() {
    const WEB_SETTINGS* w = mgmt_->Web();
    const char* t = PACKEDSTR::GetStr(w->notices, 47);
    Item(kPassthru).SetLimit(1000);
    SetItemText(kPassthru, t ? t : "");
    t = PACKEDSTR::GetStr(w->notices, 20);
    Item(kInitials).SetLimit(2);
    SetItemText(kInitials, t ? t : "");
    return true;
}

bool CRspBramw::OnKillActive() {
    WEB_SETTINGS* w = mgmt_->Web();
    std::string ini = scaleutil::Trim(GetItemText(kInitials));
    // The casts matter: passing a negative char to isalpha or toupper is undefined, and accented
    // letters can be negative. "ab" passes and is stored as "AB"; "a1" or a single letter is
    // refused before anything is stored.
    const bool ok = ini.size() == 2 && std::isalpha(static_cast<unsigned char>(ini[0])) &&
                    std::isalpha(static_cast<unsigned char>(ini[1]));
    if (!ok)
        return Refuse("Required project lead initials are not two letters.", "Bramwick", kInitials);
    for (char& c : ini)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const char* old = PACKEDSTR::GetStr(w->notices, 20);
    if (!old || ini != old) DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, ini.c_str(), 20));
    std::string pass = GetItemText(kPassthru).substr(0, 1000);
    // Line breaks are stripped from both ends only; those between lines of the text stay. The cut
    // to 1000 characters comes first, so the stripped text can be shorter than the limit.
    while (!pass.empty() && (pass.front() == '\r' || pass.front() == '\n'))
        pass.erase(0, 1);
    while (!pass.empty() && (pass.back() == '\r' || pass.back() == '\n'))
        pass.pop_back();
    old = PACKEDSTR::GetStr(w->notices, 47);
    // The text is written when it differs or when none exists yet, so an empty entry is also
    // stored the first time.
    if (!old || pass != old) DOCSET_VIA(w->notices, ReplaceStrIdxPS(&via_, pass.c_str(), 47));
    return true;
}
