// Dialog templates and string tables, read from the resource text format.
//
// The format (files *.zqr under resources/, UTF-8, '#' starts a comment):
//
//   dialog 1326 "File Progress" 246 50 [visible] {
//       row { label 3644 "Stage:" w=30  static 3646 "" }
//       row { label 3643 "Name:" w=30   static 3645 "" }
//       progress 3642
//   }
//   strings {
//       30001 "Must supply a value for %s."
//   }
//
// A dialog has an id, a caption and a client size in dialog units, then its
// items in their documented order: that order is the creation, tab and
// z-order. An item is a control or a container:
//
//   KIND [ID] ["TEXT"] [STYLE...] [key=value...] [at X Y W H]
//   row { ... }          children side by side
//   column { ... }       children stacked (the dialog itself is a column)
//   group [ID] "Caption" { ... }   a group box around stacked children
//   buttons [right] { ... }        the dialog's button bar: along the bottom,
//                                  right-aligned, or down the right edge
//
// ID is a number, or '-' (or nothing) for a control no code reaches (-1).
// TEXT escapes: \" \\ \n \t and \xHH (a Windows-1252 byte).
// Kinds: label static edit check radio button iconbutton combo list tree
// progress updown colourwell rich grid frame icon custom.
// Styles: hidden disabled default group multiline password readonly number
// sorted multi threestate editable center right border vscroll hscroll
// wantreturn lines checkboxes notify.
// Keys: w= h= (dialog units; fixes that size instead of the natural one),
// limit= (edit length), tabs=70,250 (list tab stops in dialog units),
// class="QKCtrl_Panel" and style=0x03 (custom controls: the class name and
// its own style bits), help= (the dialog's help topic).
//
// Layout: 7 units of margin, 4 between items (3 between check boxes and radio
// buttons); in a row, labels, check boxes, radio buttons and buttons take the
// width of their text and the other controls share what is left; in a column,
// lists, trees, grids, multi-line edits, rich text and frames share the
// height that is left. 'at' places an item at a fixed place out of the flow.
//
// Menus, accelerators and tool bars:
//
//   menu 200 {
//       popup "&File" {
//           item 57600 "&New\tCtrl+N"      # a tab before the shortcut text
//           separator
//           popup "Import from" { item 32900 "&Text file..." }
//       }
//   }
//   accelerators 200 { "F8" 32831  "Shift+Del" 57635 }
//   toolbar 59392 "Default" { button 57600 "New"  separator  button 57601 "Open" }
//
// The shortcut text after the tab of a menu item is also its accelerator
// (Ctrl+, Shift+, Alt+ before F1-F12, Del, Enter, Ins, Esc, Tab, Home, End,
// PgUp, PgDn, the arrows, a letter or a digit); an accelerators block with the
// menu's id adds the keys that have no menu item. Tool-bar buttons show their
// text (there are no bitmaps in resources).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pui {

enum class CtlKind : uint8_t {
    Label,  // static text sized to its text
    Static, // static text that takes the width it is given
    Edit,
    Check,
    Radio,
    Button,
    IconButton, // push button showing a picture
    GroupBox,
    Combo,
    List,
    Tree,
    Progress,
    UpDown,
    ColourWell,
    Rich,
    Grid,
    Frame,  // an etched rectangle (also a placeholder that code fills)
    Icon,   // a static picture
    Custom, // a control of a class registered with RegisterControlClass
};

enum : uint32_t {
    kStyleHidden = 1u << 0,
    kStyleDisabled = 1u << 1,
    kStyleDefault = 1u << 2,
    kStyleGroup = 1u << 3, // starts a new radio group
    kStyleMultiLine = 1u << 4,
    kStylePassword = 1u << 5,
    kStyleReadOnly = 1u << 6,
    kStyleNumber = 1u << 7,
    kStyleSorted = 1u << 8,
    kStyleMulti = 1u << 9, // list: several entries may be selected
    kStyleThreeState = 1u << 10,
    kStyleEditable = 1u << 11, // combo with an edit field (else a drop-down list)
    kStyleCenter = 1u << 12,
    kStyleRight = 1u << 13,
    kStyleBorder = 1u << 14,
    kStyleVScroll = 1u << 15,
    kStyleHScroll = 1u << 16,
    kStyleWantReturn = 1u << 17,
    kStyleLines = 1u << 18,      // tree: lines and buttons
    kStyleCheckBoxes = 1u << 19, // tree with check boxes
    kStyleNotify = 1u << 20,
    kStyleVisible = 1u << 21, // dialog: a modeless one shows when created
};

// A rectangle in dialog units.
struct DluRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct TemplateControl {
    CtlKind kind = CtlKind::Static;
    int id = -1;
    std::string text; // Windows-1252
    uint32_t styles = 0;
    std::string className; // custom controls
    uint32_t classStyle = 0;
    int limit = 0;
    std::vector<int> tabs; // dialog units
    int fixedW = 0, fixedH = 0;
    bool placed = false; // 'at' given
    DluRect at;
    DluRect rect; // the laid-out place
};

enum class NodeKind : uint8_t { Control, Row, Column, Group, Buttons };

struct LayoutNode {
    NodeKind kind = NodeKind::Column;
    int control = -1;   // index into DialogTemplate::controls (Control, Group)
    bool right = false; // Buttons down the right edge
    int fixedW = 0, fixedH = 0;
    bool placed = false;
    DluRect at;
    std::vector<LayoutNode> children;
};

struct DialogTemplate {
    int id = 0;
    std::string caption; // Windows-1252
    int width = 0;       // client size in dialog units
    int height = 0;
    uint32_t styles = 0;
    int helpTopic = 0;
    std::vector<TemplateControl> controls;
    LayoutNode root;
    std::string source; // "file:line" of the definition
    bool laidOut = false;
    std::vector<std::string> warnings; // items that did not fit, found by the layout
    // Its client size in pixels once its own texts are fitted to the dialog
    // font (see Dialog::FittedRect); 0 until first measured.
    mutable int fittedWidth = 0, fittedHeight = 0;

    const TemplateControl* Find(int controlId) const;
};

struct MenuItem {
    enum class Kind : uint8_t { Command, Separator, Popup };
    Kind kind = Kind::Command;
    int id = 0;                  // commands
    std::string text;            // Windows-1252, with & marks and "\t" before the shortcut text
    std::vector<MenuItem> items; // popups
};

struct MenuResource {
    int id = 0;
    std::vector<MenuItem> items; // the bar's popups
    std::string source;          // "file:line"
};

// Modifier bits of an accelerator.
enum : uint8_t { kAccCtrl = 1, kAccShift = 2, kAccAlt = 4 };

struct Accelerator {
    int key = 0; // virtual-key number (kKey..., 'A'-'Z', '0'-'9', 0x70 F1 ...)
    uint8_t mods = 0;
    int command = 0;
    bool operator==(const Accelerator&) const = default;
};

struct ToolBarButton {
    int id = 0; // 0: a separator
    std::string text;
};

struct ToolBarResource {
    int id = 0;
    std::string title;
    std::vector<ToolBarButton> buttons;
};

// Reads a key text ("Ctrl+Shift+S", "F8", "Del"); false when it is not one.
bool ParseAcceleratorKey(std::string_view text, int& key, uint8_t& mods);

// Parses resource text and adds its dialogs and strings. A later definition
// of the same id replaces the earlier. On a syntax error nothing is added and
// error holds "source:line: message".
bool AddResourceText(std::string_view utf8, std::string_view sourceName, std::string* error);

// Resource text that is parsed on first use (static registration of the
// program's resources). text must stay alive.
void AddResourceSource(const char* utf8, const char* sourceName);

// The template with that id, laid out; null when there is none.
const DialogTemplate* FindDialogTemplate(int id);
std::vector<int> DialogTemplateIds();

const MenuResource* FindMenu(int id);
// The keys of a menu: its items' shortcut texts, then its accelerators block.
std::vector<Accelerator> MenuAccelerators(int menuId);
const ToolBarResource* FindToolBar(int id);

// The string of the string tables, in Windows-1252; false when there is none.
bool LoadString(int id, std::string& out);
std::string LoadString(int id); // empty when there is none

// Parses every pending source and lays out every template; returns the
// problems found (syntax errors, duplicate control ids, items that do not fit).
std::vector<std::string> CheckResources();

// Forgets every dialog, string, menu and tool bar (tests).
void ClearResources();

} // namespace pui
