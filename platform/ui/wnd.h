// Windows and controls of the layer. A Wnd is any window (dialog, sheet,
// control); the system's code holds Wnd pointers where it would hold window
// handles, and reaches a dialog's controls by their numeric ids.
//
// Every text that crosses this interface is Windows-1252; paths are native.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pui {

struct WndImpl;
class Dialog;

// A picture for icons, icon buttons and tree images: 32-bit ARGB pixels,
// row by row from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;
    bool Empty() const { return width <= 0 || height <= 0; }
};

class Wnd {
public:
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    int Id() const;
    Wnd* Parent() const;
    bool Exists() const; // the native window is there

    void SetText(std::string_view text);
    std::string GetText() const;

    void Show(bool show = true);
    // Shows the window without making it the active one (tool windows).
    void ShowNoActivate();
    bool IsShown() const;   // its own flag
    bool IsVisible() const; // shown, and every window above it too
    void Enable(bool enable = true);
    bool IsEnabled() const;
    void SetFocus();
    bool HasFocus() const;

    Rect GetRect() const; // pixels, in the parent's client coordinates
    void Move(const Rect& r);
    Rect ClientRect() const;
    // A point of the client area in screen coordinates (popup menus).
    void ClientToScreen(int& x, int& y) const;
    void CenterOnScreen();
    void CenterOn(const Wnd* other); // centre over another window (the screen without one)
    void Invalidate();
    void Update(); // repaint at once
    // Puts the window just below a sibling in the z-order (drawn under it).
    void PlaceAfter(const Wnd* sibling);

    // Synchronous: OnMessage runs before SendMessage returns.
    intptr_t SendMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Queued: OnMessage runs from the event loop (ProcessEvents in tests).
    void PostMessage(uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // Runs the messages posted to this window now (the test seam's modal
    // run, where no event loop runs).
    void DeliverPosted();

    void SetTimer(int timerId, int ms);
    void KillTimer(int timerId);
    bool HasTimer(int timerId) const;

    WndImpl* Impl() const { return impl_.get(); }

protected:
    Wnd();
    virtual intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    virtual void OnTimer(int timerId);

private:
    friend struct WndImpl;
    std::unique_ptr<WndImpl> impl_;
};

// Whether the pointer names a live window of the layer.
bool IsWindow(const Wnd* w);

// The dialog font's base units (pixels) and conversions of dialog units.
void DialogBaseUnits(int& x, int& y);
int DluToPixelsX(int dlu);
int DluToPixelsY(int dlu);
Rect DluToPixels(const DluRect& r);

// One control of a dialog. The operations that do not fit the control's
// kind do nothing and answer neutrally (-1, 0 or empty); so does the stand-in
// that Dialog::Item returns for a missing id.
class Control : public Wnd {
public:
    CtlKind Kind() const { return kind_; }
    Dialog* Owner() const { return owner_; }
    bool IsNull() const { return !Exists(); }
    uint32_t TemplateStyles() const { return styles_; }

    // Check boxes and radio buttons: 0, 1, or 2 (indeterminate).
    void SetCheck(int state);
    int GetCheck() const;

    // Edits and statics.
    void SetInt(long value);
    long GetInt(bool* ok = nullptr) const;
    void SetLimit(int chars);
    void SetReadOnly(bool readOnly);
    void SetSel(int start, int end); // -1 end: to the end
    void GetSel(int& start, int& end) const;
    void ReplaceSel(std::string_view text);

    // Lists and combos. Sorted ones insert in order; indices are 0-based.
    int AddString(std::string_view text, intptr_t data = 0);
    int InsertString(int index, std::string_view text, intptr_t data = 0);
    bool DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;     // -1 when none
    void SetCurSel(int index); // no notice, as the program does it
    std::string GetItemText(int index) const;
    void SetItemText(int index, std::string_view text);
    intptr_t GetItemData(int index) const;
    void SetItemData(int index, intptr_t data);
    int FindStringExact(std::string_view text, int after = -1) const;
    bool IsSelected(int index) const; // multi-select lists
    void SetSelected(int index, bool selected);
    std::vector<int> GetSelItems() const;
    void SetTabStops(const std::vector<int>& dlu);

    // Progress bars and up-down controls.
    void SetRange(int low, int high);
    void SetPos(int pos);
    int GetPos() const;

    // Colour wells.
    void SetColour(Colour c);
    Colour GetColour() const;

    // Icons and icon buttons.
    void SetImage(const Image& image);

    // What a user does, with the notices a user's action sends. Each answers
    // false when the control is missing, hidden or disabled.
    bool Click();
    bool Type(std::string_view text);
    bool Choose(int index);
    bool ChooseText(std::string_view text);
    bool DoubleClick(int index = -1);
    // mods as KeyModifiers (1 Ctrl, 2 Shift, 4 Alt).
    bool PressKey(int key, int mods = 0);
    // Turns the wheel over the control (120 a notch).
    bool Wheel(int delta);

    // Keys and wheel turns before the control handles them: the filter
    // answers whether it took them. Shift+Tab comes as Tab with Shift.
    void SetKeyFilter(std::function<bool(int key, int mods)> filter);
    void SetWheelFilter(std::function<bool(int delta)> filter);

    // Swaps this control for a new one of another kind at the same place,
    // with the same id, text and styles; the old one is destroyed. Returns
    // the new control (owned by the dialog).
    Control& ReplaceWith(CtlKind kind, uint32_t styles = 0);

protected:
    Control();
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    friend class Dialog;
    friend struct WndImpl;
    friend struct ControlFactory;
    CtlKind kind_ = CtlKind::Static;
    uint32_t styles_ = 0;
    Dialog* owner_ = nullptr;
};

// Tree control: items named by handles (0 is none; kRoot as a parent).
class TreeCtl : public Control {
public:
    using Item = uint32_t;
    static constexpr Item kRoot = 0;
    static constexpr Item kLast = 0xFFFFFFFFu;
    static constexpr Item kFirst = 0xFFFFFFFEu;

    void SetImages(const std::vector<Image>& images);
    Item InsertItem(Item parent, std::string_view text, int image = -1, int selectedImage = -1,
                    intptr_t data = 0, Item after = kLast);
    bool DeleteItem(Item item);
    void DeleteAllItems();
    int GetCount() const;
    std::string GetItemText(Item item) const;
    void SetItemText(Item item, std::string_view text);
    intptr_t GetItemData(Item item) const;
    void SetItemData(Item item, intptr_t data);
    void SetItemImage(Item item, int image, int selectedImage);
    int GetItemImage(Item item) const; // -1 without one
    Item GetParentItem(Item item) const;
    Item GetChildItem(Item item) const; // first child (of kRoot: the first top item)
    Item GetNextSibling(Item item) const;
    Item GetSelection() const;
    void SelectItem(Item item); // no notice
    bool ChooseItem(Item item); // as the user: SelChange with the item in Event::value
    // Trees with the 'multi' style hold several selected items; the others
    // answer the one selection.
    std::vector<Item> GetSelectedItems() const;
    void SetItemSelected(Item item, bool selected); // no notice
    // As the user Ctrl-clicks: exactly these items selected, one SelChange.
    bool ChooseItems(const std::vector<Item>& items);
    // As the user: RClick or BeginDrag with the item in Event::value.
    bool RightClickItem(Item item);
    bool BeginDragItem(Item item);
    // The item at a point of the control's client area (0: none).
    Item HitTest(int x, int y) const;
    // The item shown as the target of a drag (0: none).
    void SelectDropTarget(Item item);
    Item GetDropHilight() const;
    Rect GetItemRect(Item item) const;
    void Expand(Item item, bool expand = true); // no notice
    // As the user opens an item: expanded, then Expanded with the item in
    // Event::value.
    bool OpenItem(Item item);
    bool IsExpanded(Item item) const;
    void SetItemCheck(Item item, bool checked);
    bool GetItemCheck(Item item) const;
};

// Rich text with character formats.
class RichCtl : public Control {
public:
    struct Run {
        std::string text;  // Windows-1252; '\n' ends a paragraph
        CharFormat format; // every field meant (mask kAll)
    };
    // Formats the selection (SetSel) with the fields in fmt.mask.
    void SetCharFormat(const CharFormat& fmt);
    // The format of the selection; mask says which fields are the same all over it.
    CharFormat GetCharFormat() const;
    // The format new text takes.
    void SetDefaultFormat(const CharFormat& fmt);
    std::vector<Run> GetRuns() const; // runs of equal format, in order
    void SetRuns(const std::vector<Run>& runs);
    void AppendRun(const Run& run);
    int GetTextLength() const;
    // The edit commands on the selection; paste as plain text takes the
    // clipboard's text only.
    void Cut();
    void Copy();
    void Paste();
    void PastePlain();
    void Undo();
    bool CanPaste() const;
    bool CanPastePlain() const;
    bool CanUndo() const;
};

// Drawing inside custom controls, in pixels of the control.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void FillRect(const Rect& r, Colour c) = 0;
    virtual void FrameRect(const Rect& r, Colour c) = 0;
    virtual void Line(int x1, int y1, int x2, int y2, Colour c) = 0; // end point excluded
    virtual void Text(const Rect& r, std::string_view text, Colour c, bool wrap,
                      int align) = 0; // align 0 left, 1 centre, 2 right
    virtual void DrawImage(int x, int y, const Image& image) = 0;
    // The face (a Windows face name) and character height in pixels of the
    // texts that follow; the dialog font until it is set.
    virtual void SetFont(std::string_view face, int pixelHeight) {}
};

// System colours used by the custom controls.
enum class SysColour {
    ButtonFace,
    ButtonText,
    Highlight,
    Shadow,
    DarkShadow,
    Light,
    Window,
    WindowFrame,
    WindowText,
    GrayText
};
Colour GetSysColour(SysColour which);

// A control whose behaviour a class registered by name supplies (the
// template's 'custom ID "text" class="Name" style=N').
class CustomCtl : public Control {
public:
    uint32_t ClassStyle() const;
    void SetClassStyle(uint32_t style);
    // Sends a notice to the dialog: Notify::Clicked, DblClick or Custom.
    void NotifyParent(Notify code, intptr_t value = 0);
    void CaptureMouse(bool capture);
    // A vertical scroll bar along the right edge, hidden until shown. Its
    // actions arrive as the message kMsgVScroll: the scroll code (kSb...) in
    // the low word of wParam, the thumb position in the high word; the bar
    // keeps the position the control sets, not the one the action asked for.
    void SetVScroll(int min, int max, int pos);
    void ShowVScroll(bool show);
    int VScrollWidth() const; // pixels the shown bar takes off the client area

    virtual void OnCreate() {}
    virtual void OnPaint(Painter& p) {}
    virtual void OnMouseDown(int x, int y) {}
    virtual void OnMouseMove(int x, int y, bool buttonDown) {}
    virtual void OnMouseUp(int x, int y) {}
    virtual void OnDoubleClick(int x, int y) {}
    virtual bool OnKeyDown(int key) { return false; }
    virtual void OnCancelMode() {}
    virtual void OnEnable(bool enabled) {}
    virtual void OnTextChanged() {}

protected:
    CustomCtl();
    friend struct ControlFactory;
};

// The scroll message of custom controls and its codes.
enum : uint32_t { kMsgVScroll = 0x0115, kMsgHScroll = 0x0114 };
enum : int {
    kSbLineUp = 0,
    kSbLineDown = 1,
    kSbPageUp = 2,
    kSbPageDown = 3,
    kSbThumbPosition = 4,
    kSbThumbTrack = 5,
    kSbTop = 6,
    kSbBottom = 7,
    kSbEndScroll = 8
};

using CustomFactory = std::function<std::unique_ptr<CustomCtl>()>;
// Registers a class of custom control (the name templates give in class=).
void RegisterControlClass(const std::string& name, CustomFactory factory);
bool IsControlClassRegistered(const std::string& name);

} // namespace pui
