// Plain types shared by the user-interface layer: rectangles, colours,
// the standard command ids, notifications and message numbers.
#pragma once

#include <cstdint>
#include <string>

namespace pui {

// Pixels, in the client coordinates of the parent window.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// 0x00BBGGRR, as the system keeps colours.
using Colour = uint32_t;
constexpr Colour Rgb(int r, int g, int b) {
    return uint32_t(r & 255) | (uint32_t(g & 255) << 8) | (uint32_t(b & 255) << 16);
}

// Command ids of the standard buttons.
enum : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdAbort = 3,
    kIdRetry = 4,
    kIdIgnore = 5,
    kIdYes = 6,
    kIdNo = 7,
    kIdHelp = 9,
    kIdApply = 12321,
    kIdWizBack = 12323,
    kIdWizNext = 12324,
    kIdWizFinish = 12325,
};

// Notifications a control sends to its dialog; handlers are found by
// (notification, control id).
enum class Notify : int {
    Clicked,     // push button, check box, radio button, icon button, tool button
    DblClick,    // list, combo, tree item, custom controls
    Changed,     // edit or rich text changed (by the user or the program)
    SelChange,   // list or combo selection changed by the user; tree selection; colour picked
    SetFocus,    // the control got the focus
    KillFocus,   // the control lost the focus
    DeltaPos,    // an up-down control stepped (delta in Event::value)
    GridCurCell, // the grid's current cell moved (row, col)
    GridEndEdit, // editing of a grid cell ends; the answer becomes the grid's result
    GridStore,   // a changed grid cell is about to be stored
    GridChanged, // a grid cell's value changed (a check box clicked, say)
    GridKey,     // a key went down in a grid with key forwarding (key in Event::value)
    GridClick,   // a grid cell was clicked with the left button
    Custom,      // a custom control's own notice (code in Event::value)
    RClick,      // tree: right button on an item (the item in Event::value)
    BeginDrag,   // tree: the user starts dragging the selection (the item in Event::value)
    Expanded,    // tree: the user opened an item to show its children (the item in Event::value)
};

enum : int { kFromKeyboard = 1 };

// Everything a handler may want to know about a notification.
struct Event {
    Notify code = Notify::Clicked;
    int id = 0;   // the control's id
    int row = -1; // grid notices and tree/list items where it applies
    int col = -1; // grid notices
    // Key code, up-down delta, custom code; for Clicked, kFromKeyboard when
    // the command comes from Esc, Enter or the close box, not the control.
    intptr_t value = 0;
};

// Window messages of the system that the layer carries unchanged.
enum : uint32_t {
    kMsgMove = 0x0003,    // a dialog window moved (by the user or by Move); no parameters
    kMsgSize = 0x0005,    // a resizable dialog's new client size: lParam width | height << 16
    kMsgSetText = 0x000C, // lParam: const std::string_view* (Windows-1252)
    kMsgGetText = 0x000D, // lParam: std::string* to fill
    kMsgUser = 0x0400,    // WM_USER: the system's own messages count from here
};

// Key codes (virtual-key numbers) that scripts and handlers use.
enum : int {
    kKeyBack = 0x08,
    kKeyTab = 0x09,
    kKeyEnter = 0x0D,
    kKeyEscape = 0x1B,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKeyF1 = 0x70,
};

// Character format of rich text over a selection. mask says which fields are
// meant (set) or are the same over the whole selection (get).
struct CharFormat {
    enum : uint32_t {
        kBold = 1,
        kItalic = 2,
        kUnderline = 4,
        kFace = 8,
        kSize = 16,
        kColour = 32,
        kStrikeOut = 64, // marks the names of text variables in formatted text
        kAll = 127,
    };
    uint32_t mask = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face;  // Windows-1252 face name
    int sizeTwips = 0; // character height in twips (1/1440 inch)
    Colour colour = 0;
};

} // namespace pui
