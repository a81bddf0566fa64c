/*
 * Keeps one floating palette that formats whichever registered text box holds the focus. Dialogs
 * register each text box in one of ten slots, and current_ names the slot in use, counted from 1,
 * with 0 for none. Focus notices choose the slot and Refresh shows its state in the palette's
 * controls. A command changes the text box's selection, and most then go through Done, which
 * refreshes the palette and returns the focus. Because filling a control can raise the same
 * notices as the user, kFlagBusy is set meanwhile and the handlers return at once. Slots hold
 * plain pointers, so the window-destroyed notice must empty them before a window goes.
 */
#include "app/textpal.h"

#include "platform/ui/toolwnd.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "app/charmap.h"
#include "app/docwnd.h"
#include "app/richedit.h"
#include "editing/txsty_dlg.h"
#include "project/project.h"
#include "questionnaire/languages.h"
#include "util/ptc.h"

namespace {

enum : int {
    kCut = 3322,
    kCopy = 3334,
    kPaste = 2300,
    kPastePlain = 2301,
    kUndo = 2304,
    kHelp = 2305,
    kLangGroup = 3466,
    kLangCombo = 2321,
    kStyleGroup = 3464,
    kStyleCombo = 2309,
    kStyleCopy = 2319,
    kStyleInsert = 2306,
    kStyleModify = 2308,
    kBold = 2310,
    kItalic = 2311,
    kUnderline = 2312,
    kColour = 2313,
    kFaceCombo = 2314,
    kSize = 2315,
    kSizeSpin = 2317,
    kVariables = 3404,
    kCharMap = 3400,
};

// ShowFormat and SetSize also use this as their 100 percent when the slot has no style record or
// its size is not positive.
constexpr int kNoStyleSize = 180; // twips of a text without a style
constexpr int kUnloadSize = 4000;
// The grey that the colour control shows when the selection has no single colour.
constexpr pui::Colour kMixedColour = pui::Rgb(192, 192, 192);

// The menu commands of the text variables: their variable numbers and the
// option bits they need (0: none; -1: not in that menu).
struct VarCommand {
    // needs209 is read when menu 209 is up and needs210 when menu 210 is up. Where a field holds
    // several option bits, one of them in the slot's options is enough.
    int command, var, needs209, needs210;
};
// Command numbers must be unique, because ShowVariables takes the first row that matches the
// chosen one. The row for 33016, for example, is enabled in menu 209 only with kOptPagesForms and
// is not enabled in menu 210 at all.
constexpr VarCommand kVarCommands[] = {
    {32995, 1, 0, 0},
    {32996, 2, CTextEditDlg::kOptPagesForms, CTextEditDlg::kOptPagesForms},
    {32997, 3, 0, 0},
    {32998, 4, 0, 0},
    {32999, 5, 0, 0},
    {33000, 6, 0, 0},
    {33001, 7, 0, 0},
    {33002, 8, 0, 0},
    {33003, 9, 0, 0},
    {33004, 10, 0, 0},
    {33016, 22, CTextEditDlg::kOptPagesForms, -1},
    {33017, 23, CTextEditDlg::kOptPagesForms, CTextEditDlg::kOptPagesForms},
    {33010, 16, -1, CTextEditDlg::kOptRptOn},
    {33011, 17, -1, CTextEditDlg::kOptRptOn},
    {33012, 18, -1, CTextEditDlg::kOptRptOn},
    {33013, 19, -1, CTextEditDlg::kOptRptOn},
    {33014, 20, -1, CTextEditDlg::kOptRptOn},
    {33015, 21, -1, CTextEditDlg::kOptRptOn},
};

// The button pictures, 12 by 12: '#' black, 'r' red, 'b' blue, '.' clear.
struct Icon {
    int id;
    // IconImage reads exactly 12 characters from each of the 12 rows, so a shorter string would be
    // read past its end.
    const char* rows[12];
};
constexpr Icon kIcons[] = {
    {kCut,
     {"............", ".#.......#..", "..#.....#...", "...#...#....", "....#.#.....",
      ".....#......", "....#.#.....", "..rrr.rrr...", ".r..r.r..r..", ".r..r.r..r..",
      "..rr...rr...", "............"}},
    {kCopy,
     {"............", ".#####......", ".#...#......", ".#..######..", ".#..#....#..",
      ".#..#....#..", ".####....#..", "....#....#..", "....#....#..", "....######..",
      "............", "............"}},
    {kPaste,
     {"....##......", ".###..###...", ".#.####.#...", ".#......#...", ".#..######..",
      ".#..#....#..", ".#..#....#..", ".#..#....#..", ".####....#..", "....######..",
      "............", "............"}},
    {kPastePlain,
     {"....##......", ".###..###...", ".#.####.#...", ".#......#...", ".#.bbbbb#...",
      ".#...b..#...", ".#...b..#...", ".#...b..#...", ".#...b..#...", ".########...",
      "............", "............"}},
    {kUndo,
     {"............", "...#........", "..##........", ".#######....", "..##....#...",
      "...#.....#..", ".........#..", ".........#..", "........#...", ".....###....",
      "............", "............"}},
    {kHelp,
     {"....####....", "...#....#...", "........#...", ".......#....", "......#.....",
      ".....#......", ".....#......", "............", ".....#......", "............",
      "............", "............"}},
    {kStyleCopy,
     {"............", "....###.....", ".##########.", ".#........#.", ".#...##...#.",
      ".#..#..#..#.", ".#..#..#..#.", ".#...##...#.", ".#........#.", ".##########.",
      "............", "............"}},
    {kStyleInsert,
     {"............", ".....##.....", ".....##.....", ".....##.....", "..########..",
      "..########..", ".....##.....", ".....##.....", ".....##.....", "............",
      "............", "............"}},
    {kStyleModify,
     {".........##.", "........#..#", ".......#..#.", "......#..#..", ".....#..#...",
      "....#..#....", "...#..#.....", "..#..#......", "..###.......", "..##........",
      "............", "............"}},
    {kVariables,
     {"............", "..##....##..", "..#......#..", "..#.#..#.#..", "..#.#..#.#..",
      ".##..##..##.", "..#..##..#..", "..#......#..", "..##....##..", "............",
      "............", "............"}},
    {kCharMap,
     {"............", ".##########.", ".#..#..#..#.", ".##########.", ".#..#..#..#.",
      ".##########.", ".#..#..#..#.", ".##########.", "............", "............",
      "............", "............"}},
};

// Turns the character picture into 32-bit pixels with alpha in the top byte. The 144 pixels lie
// row by row, so x 3 in row 2 is pixel 27. A character other than the three colour letters gives
// 0, which is fully transparent.
pui::Image IconImage(const Icon& icon) {
    pui::Image img;
    img.width = img.height = 12;
    img.argb.assign(144, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const char c = icon.rows[y][x];
            uint32_t v = c == '#'   ? 0xFF000000u
                         : c == 'r' ? 0xFFC00000u
                         : c == 'b' ? 0xFF0000C0u
                                    : 0;
            img.argb[size_t(y * 12 + x)] = v;
        }
    return img;
}

// The list is fetched from the project at each use, not kept, so that it follows a change of
// project. It is null while no project is open.
TXSTY_LIST* Styles() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]) : nullptr;
}

// The variable name of a menu command's variable.
const char* VarName(int var) {
    // A number outside the table gives an empty name, so that InsertVariable inserts no text
    // instead of reading past the array.
    return var >= 0 && var < kPtcNumVars ? sPtcVarNames[var] : "";
}

} // namespace

// The palette lives for the program: its window goes with the main frame
// (TextPal_Destroy), and no static destructor of its own runs at exit, when
// the listeners it would hear from may be half gone.
CTextEditDlg& TextPal_Get() {
    static auto* palette = new CTextEditDlg;
    return *palette;
}

void TextPal_Create(pui::Wnd* mainFrame) {
    TextPal_Get().CreatePalette(mainFrame);
}

void TextPal_Destroy() {
    CTextEditDlg& p = TextPal_Get();
    // Only the window goes. The object stays, and OnDestroy has reset its slots and listeners, so
    // TextPal_Create can make the window again.
    if (p.Exists()) p.DestroyWindow();
}

// ---- Set-up ----

CTextEditDlg::CTextEditDlg() : Dialog(kTemplateId) {
    // The handlers capture this, which is sound because TextPal_Get's object is not deleted. They
    // can also run when the palette itself fills a control, so each handler that edits tests
    // kFlagBusy first.
    On(pui::Notify::Clicked, kCut, [this] { Command(&pui::RichCtl::Cut); });
    On(pui::Notify::Clicked, kCopy, [this] { Command(&pui::RichCtl::Copy); });
    On(pui::Notify::Clicked, kPaste, [this] { Command(&pui::RichCtl::Paste); });
    On(pui::Notify::Clicked, kPastePlain, [this] { Command(&pui::RichCtl::PastePlain); });
    On(pui::Notify::Clicked, kUndo, [this] { Command(&pui::RichCtl::Undo); });
    On(pui::Notify::Clicked, kHelp, [] { App_HelpTopic(kHelpTopic); });
    On(pui::Notify::Clicked, kBold, [this] { ToggleAttr(pui::CharFormat::kBold); });
    On(pui::Notify::Clicked, kItalic, [this] { ToggleAttr(pui::CharFormat::kItalic); });
    On(pui::Notify::Clicked, kUnderline, [this] { ToggleAttr(pui::CharFormat::kUnderline); });
    On(pui::Notify::SelChange, kColour, [this] { SetColour(); });
    On(pui::Notify::SelChange, kFaceCombo, [this] { SetFace(); });
    On(pui::Notify::Changed, kSize, [this] { SetSize(); });
    On(pui::Notify::DeltaPos, kSizeSpin, [this] { SetSize(); });
    On(pui::Notify::SelChange, kStyleCombo, [this] { ChooseStyle(); });
    On(pui::Notify::Clicked, kStyleCopy, [this] { StyleDialog(5); });
    On(pui::Notify::Clicked, kStyleInsert, [this] { StyleDialog(1); });
    On(pui::Notify::Clicked, kStyleModify, [this] { StyleDialog(2); });
    On(pui::Notify::SelChange, kLangCombo, [this] { ChooseLanguage(); });
    On(pui::Notify::Clicked, kVariables, [this] { ShowVariables(); });
    On(pui::Notify::Clicked, kCharMap, [this] { CharacterMap(); });
    SetHelpTopic(kHelpTopic);
}

// The listeners go with the window (OnDestroy): the program's one palette
// outlives the layer's own state at exit.
CTextEditDlg::~CTextEditDlg() = default;

bool CTextEditDlg::CreatePalette(pui::Wnd* owner) {
    // A second call leaves the existing window and its listeners as they are.
    if (Exists()) return true;
    if (!Create(owner)) return false;
    // The palette serves the sheets and dialogs of the texts it edits.
    pui::ServeModalWindows(*this, true);
    // A listener number of 0 means not registered. The test keeps each notice from being
    // registered twice, and OnDestroy sets the numbers back to 0 for the next window.
    if (!focusListener_)
        focusListener_ = pui::AddFocusListener(
            [this](pui::Wnd* lost, pui::Wnd* gained) { OnFocusChange(lost, gained); });
    if (!destroyListener_)
        destroyListener_ = pui::AddDestroyListener([this](pui::Wnd* w) { OnWindowGone(w); });
    if (!activationListener_)
        activationListener_ =
            pui::AddActivationListener([this](bool active) { OnAppActivate(active); });
    // The listener reports only later changes, so the state at this moment has to be asked for
    // once.
    if (pui::IsAppActive()) flags_ |= kFlagActive;
    return true;
}

bool CTextEditDlg::OnInitDialog() {
    Item(kSize).SetText("100");
    // The spin buttons stop at 125 percent, while SetSize takes a typed value of up to 200.
    Item(kSizeSpin).SetRange(50, 125);
    Item(kSizeSpin).SetPos(100);
    for (const Icon& icon : kIcons)
        Item(icon.id).SetImage(IconImage(icon));
    ClearCompanions();
    Refresh(false);
    return true;
}

void CTextEditDlg::OnDestroy() {
    // The slots are emptied before the listeners go, because their style records have to be freed.
    // With current_ at 0, a late notice finds no text box to act on.
    current_ = 0;
    flags_ &= ~kFlagBound;
    for (Slot& s : slots_)
        FreeSlot(s);
    if (focusListener_) pui::RemoveFocusListener(focusListener_);
    if (destroyListener_) pui::RemoveDestroyListener(destroyListener_);
    if (activationListener_) pui::RemoveActivationListener(activationListener_);
    focusListener_ = destroyListener_ = activationListener_ = 0;
}

// ---- Slots ----

int CTextEditDlg::SlotOf(const pui::Wnd* control) const {
    // Free slots hold a null control, so without this test a null argument would match the first
    // free slot. Results count from 1, leaving 0 to mean not registered.
    if (!control) return 0;
    for (int i = 0; i < kSlots; ++i)
        if (slots_[i].control == control) return i + 1;
    return 0;
}

CTextEditDlg::Slot* CTextEditDlg::Current() {
    // A result that is not null has a control, because UnregisterEdit sets current_ to 0 when it
    // frees the current slot. The editing methods rely on this and use s->control without a test.
    return current_ > 0 ? &slots_[current_ - 1] : nullptr;
}

int CTextEditDlg::BoundCount() const {
    int n = 0;
    for (const Slot& s : slots_)
        n += s.control ? 1 : 0;
    return n;
}

pui::RichCtl* CTextEditDlg::SlotControl(int n) const {
    return n >= 1 && n <= kSlots ? slots_[n - 1].control : nullptr;
}

pui::Wnd* CTextEditDlg::OwnerWindow(const Slot& s) const {
    // A property page sits inside a sheet, and it is the sheet that has a place on the screen.
    // Offsets and positions are therefore measured from the sheet, so that all pages of one sheet
    // share them.
    if (s.ownerIsPage && s.owner)
        if (auto* page = dynamic_cast<pui::PropertyPage*>(s.owner))
            if (page->Sheet()) return page->Sheet();
    return s.owner;
}

void CTextEditDlg::FreeSlot(Slot& s) {
    // The style record is the slot's own copy and must be freed before the slot is overwritten, or
    // its memory would be lost. hasStyle tells whether there is a record to free.
    if (s.hasStyle) TxSty_FreeRcd(&s.styleRcd);
    s = Slot{};
}

// Gives the slot its own copy of a style record, so that later edits of the project's list do not
// change the base under a loaded text. A number outside 1 to count is still kept in s.style, but
// with hasStyle false the text uses the defaults.
void CTextEditDlg::CopyStyle(Slot& s, int style) {
    if (s.hasStyle) TxSty_FreeRcd(&s.styleRcd);
    s.hasStyle = false;
    s.style = int16_t(style);
    TXSTY_LIST* list = Styles();
    if (style > 0 && list && style <= list->count) {
        TxSty_CopyRcd(list, &s.styleRcd, style);
        s.hasStyle = true;
    }
}

// The text loaded on the slot's style as the base format (face -1 and 180
// twips without one).
void CTextEditDlg::LoadText(Slot& s, const char* text) {
    if (!s.control) return;
    const TXSTY_RCD* r = s.hasStyle ? &s.styleRcd : nullptr;
    LoadRichEdit(r ? r->face : -1, CharMap_DocFaces(s.doc), r ? r->size : kNoStyleSize,
                 r && (r->flags & TXSTY_BOLD), r && (r->flags & TXSTY_ITALIC),
                 r && (r->flags & TXSTY_UNDERLINE), r ? r->colour : 0, text ? text : "", s.control);
}

int CTextEditDlg::StyleSize(const Slot& s) const {
    return s.hasStyle && s.styleRcd.size > 0 ? s.styleRcd.size : kNoStyleSize;
}

bool CTextEditDlg::ActiveSlot() const {
    // A disabled slot can still be current. The palette then shows its format but offers no
    // editing buttons.
    return current_ > 0 && !slots_[current_ - 1].disabled;
}

// ---- Operations of the dialogs ----

void CTextEditDlg::RegisterEdit(pui::RichCtl* control, const char* text, int style, int showStyle,
                                int options, int langSlot, int doc, pui::Dialog* owner,
                                bool ownerIsPage, int offsetX, int offsetY) {
    // A control that is already registered keeps its slot and its text. LoadEditText is the call
    // that replaces the text.
    if (!control || SlotOf(control)) return;
    int n = 0;
    while (n < kSlots && slots_[n].control)
        ++n;
    if (n == kSlots) return; // all ten are taken
    Slot& s = slots_[n];
    s = Slot{};
    // From here SlotOf finds the control, so notices raised while the text loads can already reach
    // this slot.
    s.control = control;
    s.showStyle = showStyle != 0;
    s.options = uint8_t(options);
    s.lang = int16_t(langSlot);
    s.doc = doc;
    s.owner = owner;
    s.ownerIsPage = ownerIsPage;
    s.offsetX = offsetX;
    s.offsetY = offsetY;
    // The offset of another control of the same owner wins.
    for (const Slot& o : slots_)
        if (&o != &s && o.control && o.owner && OwnerWindow(o) == OwnerWindow(s)) {
            // Controls of one owner share an offset, so a palette that the user moved for one text
            // box does not jump when the focus goes to the next.
            s.offsetX = o.offsetX;
            s.offsetY = o.offsetY;
            break;
        }
    if (pui::Wnd* w = OwnerWindow(s)) {
        const pui::Rect r = w->GetRect();
        s.ownerRight = r.right;
        s.ownerTop = r.top;
    }
    CopyStyle(s, style);
    // Loading changes the control, and the busy flag keeps the palette's handlers from treating
    // that as an edit by the user.
    flags_ |= kFlagBusy;
    LoadText(s, text);
    flags_ &= ~kFlagBusy;
    flags_ |= kFlagBound;
    // The byte 0xFF in the stored text marks it as already formatted. Formatted() then sends no
    // message for it. Plain text clears the flag, so the first format change tells the owner.
    const bool formatted = text && std::strchr(text, '\xFF') != nullptr;
    flags_ = formatted ? uint16_t(flags_ | kFlagFormatted) : uint16_t(flags_ & ~kFlagFormatted);
    // A control that got the focus before it was registered raises no further focus notice, so it
    // is made current here.
    if (control->HasFocus()) {
        current_ = n + 1;
        Refresh(true);
    }
}

void CTextEditDlg::LoadEditText(pui::RichCtl* control, const char* text, int style) {
    const int n = SlotOf(control);
    if (!n) return;
    Slot& s = slots_[n - 1];
    // A style of 0 or less keeps the slot's present style. A new one must be copied before
    // LoadText, which takes its base format from the slot.
    if (style > 0) CopyStyle(s, style);
    flags_ |= kFlagBusy;
    LoadText(s, text);
    flags_ &= ~kFlagBusy;
    if (control->HasFocus() && current_ != n) {
        current_ = n;
        Refresh(true);
    }
    const bool formatted = text && std::strchr(text, '\xFF') != nullptr;
    flags_ = formatted ? uint16_t(flags_ | kFlagFormatted) : uint16_t(flags_ & ~kFlagFormatted);
}

void CTextEditDlg::UnregisterEdit(pui::RichCtl* control) {
    // Unknown controls are ignored, so a dialog may unregister a text box that OnWindowGone has
    // already released.
    const int n = SlotOf(control);
    if (!n) return;
    FreeSlot(slots_[n - 1]);
    // current_ is cleared before Refresh, which would otherwise use the null control of the freed
    // slot.
    if (current_ == n) {
        current_ = 0;
        Refresh(false);
    }
    // Losing the focus only disables the palette. It is hidden when the last text box goes.
    if (BoundCount() == 0) {
        Show(false);
        flags_ &= ~kFlagBound;
    }
}

void CTextEditDlg::SetEditStyle(pui::RichCtl* control, int style) {
    if (const int n = SlotOf(control)) SwitchStyle(n, style);
}

void CTextEditDlg::EnableEdit(pui::RichCtl* control, bool enable) {
    const int n = SlotOf(control);
    if (!n) return;
    slots_[n - 1].disabled = !enable;
    // Only the focused control can be the one the palette shows, and false keeps the palette where
    // it stands.
    if (control->HasFocus()) Refresh(false);
}

int CTextEditDlg::GetEditStyle(pui::RichCtl* control) const {
    const int n = SlotOf(control);
    return n ? slots_[n - 1].style : 0;
}

bool CTextEditDlg::IsCurrentEdit(pui::RichCtl* control) const {
    const int n = SlotOf(control);
    return n && n == current_;
}

void CTextEditDlg::AddCompanion(pui::Wnd* w) {
    // Companions are windows that may take the focus without ending the edit. Only the pointer is
    // kept, and OnWindowGone drops it when the window is destroyed. Once the array is full,
    // further ones are ignored.
    if (w && companionCount_ < kCompanions) companions_[companionCount_++] = w;
}

void CTextEditDlg::ClearCompanions() {
    companionCount_ = 0;
}

// Called when an owner window has moved. With isSheet the window is compared with the sheet of
// each page, otherwise with the owner itself. Every slot of that owner takes the new corner, even
// while the palette is hidden, but the palette moves only if it is shown and the current slot
// belongs to that owner.
void CTextEditDlg::FollowOwner(pui::Wnd* moved, bool isSheet) {
    if (!moved) return;
    const pui::Rect r = moved->GetRect();
    bool any = false;
    for (Slot& s : slots_) {
        if (!s.control) continue;
        pui::Wnd* owner = isSheet ? OwnerWindow(s) : s.owner;
        if (owner != moved) continue;
        s.ownerRight = r.right;
        s.ownerTop = r.top;
        any = true;
    }
    Slot* cur = Current();
    if (!any || !cur || !Exists() || !IsShown()) return;
    pui::Wnd* curOwner = isSheet ? OwnerWindow(*cur) : cur->owner;
    if (curOwner == moved) Place(*cur);
}

void CTextEditDlg::OnAppActivate(bool active) {
    // The flag is kept even without a window, since Place reads it to decide whether the palette
    // may be shown.
    flags_ = active ? uint16_t(flags_ | kFlagActive) : uint16_t(flags_ & ~kFlagActive);
    if (!Exists()) return;
    if (!active)
        Show(false);
    else if ((flags_ & kFlagBound) && current_ > 0)
        ShowNoActivate();
}

// ---- Notices ----

bool CTextEditDlg::IsPaletteOrChild(const pui::Wnd* w) const {
    for (const pui::Wnd* p = w; p; p = p->Parent())
        if (p == this) return true;
    // A control can have the palette as its owner without having it in its chain of parents, so
    // the owner is compared as well.
    if (auto* c = dynamic_cast<const pui::Control*>(w)) return c->Owner() == this;
    return false;
}

bool CTextEditDlg::IsCompanion(const pui::Wnd* w) const {
    for (int i = 0; i < companionCount_; ++i)
        for (const pui::Wnd* p = w; p; p = p->Parent())
            if (p == companions_[i]) return true;
    return false;
}

void CTextEditDlg::OnFocusChange(pui::Wnd*, pui::Wnd* gained) {
    // When the focus goes to no known window, the current slot stays, so that it is still there
    // when the program is active again.
    if (!(flags_ & kFlagBound) || !gained) return;
    if (const int n = SlotOf(gained)) {
        // Focus coming back to the same text box, as after each Done, needs no refill and must not
        // move the palette.
        if (n != current_) {
            current_ = n;
            Refresh(true);
        }
        return;
    }
    // A click on the palette takes the focus from the text box, yet its command is meant for that
    // text box. Palette and companion windows therefore leave current_ alone, and any other window
    // ends the edit.
    if (current_ > 0 && !IsPaletteOrChild(gained) && !IsCompanion(gained)) {
        current_ = 0;
        Refresh(false);
    }
}

void CTextEditDlg::OnWindowGone(pui::Wnd* w) {
    if (!w || w == this) return;
    for (int i = 0; i < companionCount_; ++i)
        if (companions_[i] == w) {
            // The last companion fills the gap and the index steps back so that it is tested too.
            // With A, B, C and B gone, C moves to position 1 and is looked at next.
            companions_[i] = companions_[--companionCount_];
            --i;
        }
    // Companions are handled before this test because they can be listed while no text box is
    // registered.
    if (!(flags_ & kFlagBound)) return;
    for (Slot& s : slots_)
        if (s.control && (s.control == w || s.owner == w || OwnerWindow(s) == w))
            UnregisterEdit(s.control);
}

// ---- Refresh ----

void CTextEditDlg::FillLanguages(Slot& s) {
    pui::Control& combo = Item(kLangCombo);
    combo.ResetContent();
    const LANG_TABLE* t = Lang_ProjectTable();
    const int count = Lang_GetCount(t);
    for (int n = 1; n <= count; ++n) {
        // The number shown is the language's place in the order, while the slot is what the text
        // box stores. If language 2 is in slot 5, the row reads 2 and s.lang holds 5.
        // ChooseLanguage turns the row back into a slot, so the rows must stay in this order.
        const int slot = Lang_GetSlotOfLang(t, n);
        const char* name = t && slot >= 0 && slot < kLangMax ? t->names[slot] : nullptr;
        char text[80];
        std::snprintf(text, sizeof text, "%d: %s", n, name ? name : "");
        const int at = combo.AddString(text, slot);
        if (slot == s.lang) combo.SetCurSel(at);
    }
}

void CTextEditDlg::FillFaces(Slot& s) {
    const int base = s.hasStyle ? s.styleRcd.face : -1;
    CharMap_FillFaceCombo(Item(kFaceCombo), CharMap_DocFaces(s.doc), base, -9999);
    // A first choice only. ShowFormat, which Refresh calls afterwards, selects the face of the
    // selection.
    if (Item(kFaceCombo).GetCount() > 0) Item(kFaceCombo).SetCurSel(0);
}

void CTextEditDlg::FillStyles() {
    pui::Control& combo = Item(kStyleCombo);
    combo.ResetContent();
    const TXSTY_LIST* list = Styles();
    // Row 0 is style 1, and ChooseStyle and Refresh both count on that, so no style may be left
    // out or sorted elsewhere.
    for (int n = 1; list && n <= list->count; ++n) {
        char text[80];
        const char* name = TxSty_GetName(list, n);
        std::snprintf(text, sizeof text, "%d: %s", n, name ? name : "");
        combo.AddString(text, n);
    }
}

void CTextEditDlg::Place(Slot& s) {
    if (!Exists()) return;
    // Must come first: it compares the palette with where it was last put and stores the user's
    // offset, which the lines below use and the move would wipe out.
    NoteUserMove();
    // The owner where it stands now: it was shown or moved since the
    // control was registered.
    if (pui::Wnd* w = OwnerWindow(s); w && w->Exists()) {
        const pui::Rect o = w->GetRect();
        s.ownerRight = o.right;
        s.ownerTop = o.top;
    }
    const pui::Rect r = GetRect();
    int x = s.ownerRight + s.offsetX, y = s.ownerTop + s.offsetY;
    // Never over the text box it serves: beside it instead.
    if (s.control && s.control->Exists()) {
        int bx = 0, by = 0;
        s.control->ClientToScreen(bx, by);
        const pui::Rect c = s.control->GetRect();
        const pui::Rect box{bx, by, bx + c.Width(), by + c.Height()};
        // The usual test of two overlapping rectangles. With the owner's right edge at 500, an
        // offset of -50 and a box from 100 to 480, x is 450 and overlaps if the heights meet. The
        // palette then goes to 500 + 4 = 504, and y stays.
        if (x < box.right && box.left < x + r.Width() && y < box.bottom && box.top < y + r.Height())
            x = std::max(box.right, s.ownerRight) + 4;
    }
    flags_ |= kFlagMoving;
    Move(pui::Rect{x, y, x + r.Width(), y + r.Height()});
    // While another program is in front the palette is moved but not shown. OnAppActivate shows it
    // later.
    if (flags_ & kFlagActive) ShowNoActivate();
    flags_ &= ~kFlagMoving;
    // The rectangle is read back instead of using the one asked for, so that an adjustment by the
    // window system is not taken for a move by the user.
    placedAt_ = GetRect();
    placedFor_ = OwnerWindow(s);
}

// A palette the user moved since it was placed keeps its new offset from
// that owner, for every control of the owner.
void CTextEditDlg::NoteUserMove() {
    // Before the first placement there is nothing to compare with, and a hidden palette cannot
    // have been dragged.
    if (!placedFor_ || !IsShown()) return;
    const pui::Rect now = GetRect();
    if (now == placedAt_) return;
    for (Slot& s : slots_)
        if (s.control && OwnerWindow(s) == placedFor_) {
            // With the owner's right edge at 500 and top at 100, a palette dragged to 520, 130
            // stores the offsets 20 and 30. Place adds them back to the owner's corner.
            s.offsetX = now.left - s.ownerRight;
            s.offsetY = now.top - s.ownerTop;
        }
    placedAt_ = now;
}

void CTextEditDlg::ShowFormat(Slot& s) {
    const pui::CharFormat f = s.control->GetCharFormat();
    // A bit missing from the mask means that the selection is mixed, which gives the third state 2
    // instead of on or off.
    auto state = [&](uint32_t bit, bool on) { return (f.mask & bit) ? (on ? 1 : 0) : 2; };
    Item(kBold).SetCheck(state(pui::CharFormat::kBold, f.bold));
    Item(kItalic).SetCheck(state(pui::CharFormat::kItalic, f.italic));
    Item(kUnderline).SetCheck(state(pui::CharFormat::kUnderline, f.underline));
    Item(kColour).SetColour((f.mask & pui::CharFormat::kColour) ? f.colour : kMixedColour);
    // The size is shown relative to the style: 270 twips on a base of 180 gives 150. Rounding
    // hides the twips that SetSize cuts off: 51 percent of 180 is stored as 91, and 91 shows as 51
    // again.
    if (f.mask & pui::CharFormat::kSize)
        Item(kSize).SetInt(long(std::lround(100.0 * f.sizeTwips / StyleSize(s))));
    else
        Item(kSize).SetText("");
    // The face: the first entry when it renders the style's face, else its
    // name, else its name marked as outside the document's faces.
    pui::Control& faces = Item(kFaceCombo);
    int pick = -1;
    if (f.mask & pui::CharFormat::kFace) {
        const int base = s.hasStyle ? s.styleRcd.face : -1;
        const int baseSys =
            base > 0
                ? MORVELL_UTIL::Registered()->GetFileFaceRenderAs(base, CharMap_DocFaces(s.doc), 0)
                : 0;
        const char* baseName =
            baseSys > 0 ? MORVELL_UTIL::Registered()->GetSysFaceName(baseSys) : nullptr;
        if (baseName && MORVELL_UTIL::StrCmpi(baseName, f.face.c_str()) == 0)
            pick = faces.GetCount() > 0 ? 0 : -1;
        // If neither name is in the list, pick stays -1 and the combo shows no selection.
        if (pick < 0) pick = faces.FindStringExact(f.face);
        if (pick < 0) pick = faces.FindStringExact("*" + f.face);
    }
    faces.SetCurSel(pick);
}

// Brings the whole palette in line with the current slot. Pass true when another text box has
// become current: the palette is then placed and its face and style lists are filled. Pass false
// after an edit, which updates the states only.
void CTextEditDlg::Refresh(bool placement) {
    if (!Exists()) return;
    // Refresh can run inside a step that is already busy. The earlier state is put back at the
    // end, so that the outer step stays protected.
    const uint16_t wasBusy = flags_ & kFlagBusy;
    flags_ |= kFlagBusy;
    Slot* s = Current();
    const bool active = ActiveSlot();
    pui::RichCtl* c = s ? s->control : nullptr;
    EnableItem(kCut, active);
    EnableItem(kCopy, active);
    // c may be used here because active is true only when a slot is current.
    EnableItem(kPaste, active && c->CanPaste());
    EnableItem(kPastePlain, active && c->CanPastePlain());
    EnableItem(kUndo, active && c->CanUndo());
    for (int id : {kBold, kItalic, kUnderline, kColour, kFaceCombo, kSize, kSizeSpin, kCharMap})
        EnableItem(id, active);
    const bool styles = active && s->showStyle;
    for (int id : {kStyleGroup, kStyleCombo, kStyleCopy, kStyleInsert, kStyleModify})
        ShowItem(id, styles);
    // A choice of language needs at least two languages, and a text box registered with a negative
    // slot takes no part in it.
    const bool langs = active && Lang_GetCount(Lang_ProjectTable()) > 1 && s->lang >= 0;
    ShowItem(kLangGroup, langs);
    ShowItem(kLangCombo, langs);
    if (s) {
        EnableItem(kVariables, s->options != 0);
        EnableItem(kLangCombo, true);
        FillLanguages(*s);
        if (placement) {
            Place(*s);
            FillFaces(*s);
            FillStyles();
        }
        ShowFormat(*s);
        if (s->showStyle) {
            EnableItem(kStyleInsert, true);
            EnableItem(kStyleCombo, true);
            // Styles count from 1 and rows from 0, so style 3 is row 2, and -1 clears the
            // selection.
            if (placement) Item(kStyleCombo).SetCurSel(s->style > 0 ? s->style - 1 : -1);
            EnableItem(kStyleModify, s->style > 0);
            EnableItem(kStyleCopy, s->style > 0);
        }
    } else {
        for (int id : {kStyleInsert, kStyleModify, kStyleCombo, kVariables, kLangCombo})
            EnableItem(id, false);
        if (placement) {
            Item(kStyleCombo).SetCurSel(-1);
            Item(kFaceCombo).SetCurSel(-1);
            Item(kSize).SetText("");
            Item(kColour).SetColour(kMixedColour);
        }
    }
    flags_ = uint16_t((flags_ & ~kFlagBusy) | wasBusy);
}

// ---- Editing commands ----

void CTextEditDlg::Done() {
    // The states are updated first. The focus then returns to the text box, which is still
    // current, so the focus notice does nothing more.
    Refresh(false);
    if (Slot* s = Current()) s->control->SetFocus();
}

void CTextEditDlg::Formatted() {
    Slot* s = Current();
    // The owner hears of formatting once per loaded text, at the first change. The flag is set
    // before the message is sent, so a change made while the owner handles it sends no second one.
    if ((flags_ & kFlagFormatted) || !s) return;
    flags_ |= kFlagFormatted;
    if (s->owner) s->owner->SendMessage(kMsgFormatted);
}

void CTextEditDlg::Command(void (pui::RichCtl::*op)()) {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    (s->control->*op)();
    Done();
}

void CTextEditDlg::ToggleAttr(uint32_t bit) {
    Slot* s = Current();
    if (flags_ & kFlagBusy) return;
    if (!s) return Refresh(false);
    const pui::CharFormat now = s->control->GetCharFormat();
    const bool on = bit == pui::CharFormat::kBold     ? now.bold
                    : bit == pui::CharFormat::kItalic ? now.italic
                                                      : now.underline;
    // On across the whole selection: off; otherwise on.
    const bool set = !((now.mask & bit) && on);
    pui::CharFormat f;
    // All three values are set, but the mask names just one attribute, so the other two stay as
    // they are in the text.
    f.mask = bit;
    f.bold = f.italic = f.underline = set;
    s->control->SetCharFormat(f);
    Formatted();
    Done();
}

void CTextEditDlg::SetColour() {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    pui::CharFormat f;
    f.mask = pui::CharFormat::kColour;
    f.colour = Item(kColour).GetColour();
    s->control->SetCharFormat(f);
    Formatted();
    Done();
}

void CTextEditDlg::SetFace() {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    pui::Control& combo = Item(kFaceCombo);
    const int sel = combo.GetCurSel();
    const int face = sel >= 0 ? int(combo.GetItemData(sel)) : 0;
    const char* name = face > 0 ? MORVELL_UTIL::Registered()->GetSysFaceName(face) : nullptr;
    // An entry without a usable face number changes nothing, and Done puts the face of the
    // selection back in the combo.
    if (!name) return Done();
    pui::CharFormat f;
    f.mask = pui::CharFormat::kFace;
    f.face = name;
    s->control->SetCharFormat(f);
    Formatted();
    Done();
}

void CTextEditDlg::SetSize() {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    bool ok = false;
    const long percent = Item(kSize).GetInt(&ok);
    // Sizes from 50 to 200 percent of the style's size; others are ignored.
    if (!ok || percent < 50 || percent > 200) return;
    pui::CharFormat f;
    f.mask = pui::CharFormat::kSize;
    // The fraction is cut off: 75 percent of 180 gives 135 twips, and 51 percent gives 91.
    f.sizeTwips = int(StyleSize(*s) * percent * 0.01);
    s->control->SetCharFormat(f);
    Formatted();
    // Not Done, which would take the focus to the text box while the user is still typing in the
    // size field.
    Refresh(false);
}

// ---- Base text style ----

void CTextEditDlg::SwitchStyle(int n, int style) {
    // Unloads the text with the old style as base and loads it again on the new one. The order is
    // fixed: r points into the slot's record, which CopyStyle frees, so the unloading has to be
    // finished before that.
    if (n < 1 || n > kSlots || !slots_[n - 1].control) return;
    Slot& s = slots_[n - 1];
    const int keep = current_;
    // With no current slot, notices raised by the reload find nothing to act on. The old value
    // comes back before Refresh.
    current_ = 0;
    // Struck-out names become variable codes by the variables the control
    // offers.
    uint16_t vars = 0;
    if (s.options & 1)
        vars = (s.options & kOptPagesForms) ? 13 : 1;
    else if (s.options & 2)
        vars = uint16_t(((s.options & kOptRptOn) ? 3 : 1) | ((s.options & kOptPagesForms) ? 8 : 0));
    std::vector<char> text(kUnloadSize, 0);
    const TXSTY_RCD* r = s.hasStyle ? &s.styleRcd : nullptr;
    UnloadRichEdit(r ? r->face : -1, CharMap_DocFaces(s.doc), r ? r->size : kNoStyleSize,
                   r && (r->flags & TXSTY_BOLD), r && (r->flags & TXSTY_ITALIC),
                   r && (r->flags & TXSTY_UNDERLINE), r ? r->colour : 0, text.data(), kUnloadSize,
                   vars, s.control);
    CopyStyle(s, style);
    flags_ |= kFlagBusy;
    LoadText(s, text.data());
    flags_ &= ~kFlagBusy;
    current_ = keep;
    Refresh(false);
}

void CTextEditDlg::ChooseStyle() {
    Slot* s = Current();
    const int sel = Item(kStyleCombo).GetCurSel();
    if ((flags_ & kFlagBusy) || !s || sel < 0) return;
    // Row 0 is style 1, as FillStyles adds them.
    SwitchStyle(current_, sel + 1);
    Done();
}

void CTextEditDlg::StyleDialog(int mode) {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    // For a copy the user is asked first, and a refusal ends the command before the dialog opens.
    if (mode == 5 && !Edit_RemindObjCopy(App_GetOptions(), 2, this)) return Done();
    flags_ |= kFlagBusy;
    // The text style dialog in mode 5 copy, 1 insert or 2 modify: the style
    // it made or changed, 0 when none.
    const int style = Style_RunEditDlg(OwnerWindow(*s), mode, mode == 1 ? 0 : s->style, s->doc);
    flags_ &= ~kFlagBusy;
    // The slot is looked up again because its text box may have been unregistered while the dialog
    // ran. The list is refilled first, since the dialog may have added or renamed a style.
    if (style > 0 && Current()) {
        FillStyles();
        SwitchStyle(current_, style);
    }
    Done();
}

// ---- Language ----

void CTextEditDlg::ChooseLanguage() {
    Slot* s = Current();
    pui::Control& combo = Item(kLangCombo);
    const int sel = combo.GetCurSel();
    // Refresh hides the combo when there is no choice of language, and a notice from a hidden
    // combo must not change the slot.
    if ((flags_ & kFlagBusy) || !s || sel < 0 || !combo.IsShown()) return;
    const int old = s->lang;
    // The new slot is stored before the message goes out, so an owner that asks the palette during
    // the message meets the new language. The message carries the old slot first and then the new
    // one.
    s->lang = int16_t(Lang_GetSlotOfLang(Lang_ProjectTable(), sel + 1));
    if (s->owner) s->owner->SendMessage(kMsgLanguage, uintptr_t(old), s->lang);
}

// ---- Variables ----

void CTextEditDlg::ShowVariables() {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    // The options decide between the two menus. A text box that has neither kind of variables gets
    // no menu.
    const int menu = (s->options & kOptVarsMask) == kOptQstnrVars ? 209
                     : (s->options & kOptVarsMask) == kOptRptVars ? 210
                                                                  : 0;
    const pui::MenuResource* m = menu ? pui::FindMenu(menu) : nullptr;
    if (!m || m->items.empty()) return Done();
    std::vector<int> enabled;
    for (const VarCommand& v : kVarCommands) {
        const int needs = menu == 209 ? v.needs209 : v.needs210;
        // 0 means that no option is needed. A value of -1 must be refused before the bit test,
        // since it has all bits set and would match any option.
        if (needs >= 0 && (needs == 0 || (s->options & needs))) enabled.push_back(v.command);
    }
    pui::Control& button = Item(kVariables);
    const pui::Rect r = button.ClientRect();
    int x = r.right, y = r.bottom;
    button.ClientToScreen(x, y);
    const int chosen = pui::PopupMenuAt(this, m->items.front(), enabled, x, y);
    // A menu closed without a choice matches no row and ends in Done, which returns the focus.
    for (const VarCommand& v : kVarCommands)
        if (v.command == chosen) return InsertVariable(v.var);
    Done();
}

void CTextEditDlg::InsertVariable(int var) {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    // The name goes in struck out; the unloader makes it the variable's code.
    const pui::CharFormat saved = s->control->GetCharFormat();
    pui::CharFormat strike;
    strike.mask = pui::CharFormat::kStrikeOut;
    strike.strikeOut = true;
    s->control->SetCharFormat(strike);
    s->control->ReplaceSel(VarName(var));
    pui::CharFormat back = saved;
    // Strike-out is forced into the mask, even if the selection was mixed, so that text typed next
    // is not taken for part of the name. Attributes that were mixed stay out of the mask and are
    // not changed.
    back.mask = (saved.mask & ~pui::CharFormat::kStrikeOut) | pui::CharFormat::kStrikeOut;
    back.strikeOut = false;
    s->control->SetCharFormat(back);
    Formatted();
    Done();
}

// ---- Character map ----

void CTextEditDlg::CharacterMap() {
    Slot* s = Current();
    if ((flags_ & kFlagBusy) || !s) return;
    int face = s->charMapFace;
    // The face last picked for this text box comes first, then the one selected in the face combo.
    if (face <= 0) {
        const int sel = Item(kFaceCombo).GetCurSel();
        face = sel >= 0 ? int(Item(kFaceCombo).GetItemData(sel)) : 0;
    }
    pui::Control& button = Item(kCharMap);
    const pui::Rect r = button.ClientRect();
    int x = r.right, y = r.bottom;
    button.ClientToScreen(x, y);
    CCharMap map(this, x, y, face, s->hasStyle ? s->styleRcd.face : -1, s->doc);
    flags_ |= kFlagBusy;
    const int result = map.DoModal();
    flags_ &= ~kFlagBusy;
    // The slot may have been freed while the map was open, so the earlier pointer must not be
    // used.
    s = Current();
    // Control characters are refused, and 255 is the highest code that fits the single byte
    // inserted below.
    if (result == pui::kIdOk && s && map.pickedChar >= 32 && map.pickedChar <= 255) {
        const pui::CharFormat saved = s->control->GetCharFormat();
        const char* name = map.pickedFace > 0
                               ? MORVELL_UTIL::Registered()->GetSysFaceName(map.pickedFace)
                               : nullptr;
        // The picked face is set before the character goes in, so that the character takes it. The
        // slot remembers the face for the next time the map opens.
        if (name) {
            pui::CharFormat f;
            f.mask = pui::CharFormat::kFace;
            f.face = name;
            s->control->SetCharFormat(f);
            s->charMapFace = int16_t(map.pickedFace);
        }
        s->control->ReplaceSel(std::string(1, char(map.pickedChar)));
        // The old face returns for the text that follows, but only if the selection had a single
        // face. With a mixed one there is no one face to go back to.
        if (name && (saved.mask & pui::CharFormat::kFace)) {
            pui::CharFormat f;
            f.mask = pui::CharFormat::kFace;
            f.face = saved.face;
            s->control->SetCharFormat(f);
        }
    }
    Done();
}
