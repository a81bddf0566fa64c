// The interaction seam: every modal run of a dialog or sheet, every message
// box, common dialog and drag goes through the current Seam. The program's
// seam runs Qt's modal loops; tests install a script (platform/ui/testing/
// script.h) that answers each request in turn and records what was shown.
#pragma once

#include "platform/ui/types.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pui {

class Wnd;
class TopWnd;
struct MenuItem;
class ClipData;

enum class RequestKind {
    Dialog,
    Sheet,
    MessageBox,
    OpenFile,
    SaveFile,
    Folder,
    Colour,
    Font,
    Print,
    DragDrop,
    Popup
};

// What was asked of the user, as the seam records it.
struct Request {
    RequestKind kind = RequestKind::Dialog;
    int templateId = 0;  // dialogs; sheets: the active page's
    std::string caption; // Windows-1252
    std::string text;    // message text; dialogs: their visible static texts
    int icon = 0;        // message boxes: 0x10 stop, 0x20 question, 0x30 warning, 0x40 information
    std::vector<int> buttons; // ids of the visible, enabled push buttons
    int defaultButton = 0;
    std::vector<int> pages; // sheets: the template ids of the pages
    // Popups: buttons holds the enabled commands, text the items' texts, one a line.
    std::string Describe() const; // one line, for failure messages
};

// Message box style bits, as the system passes them.
enum : uint32_t {
    kMbOk = 0,
    kMbOkCancel = 1,
    kMbAbortRetryIgnore = 2,
    kMbYesNoCancel = 3,
    kMbYesNo = 4,
    kMbRetryCancel = 5,
    kMbIconStop = 0x10,
    kMbIconQuestion = 0x20,
    kMbIconWarning = 0x30,
    kMbIconInformation = 0x40,
    kMbDefButton2 = 0x100,
    kMbDefButton3 = 0x200,
};

// Buttons of a message box set (low four bits of the style), left to right,
// and the answer of the Cancel key.
std::vector<int> MessageBoxButtons(uint32_t style);
int MessageBoxCancelAnswer(uint32_t style);

// Answers the id of the pressed button.
int MessageBox(Wnd* owner, std::string_view text, std::string_view caption, uint32_t style);

enum : uint32_t {
    kFileMustExist = 1,
    kPathMustExist = 2,
    kOverwritePrompt = 4,
    kMultiSelect = 8,
    kHideReadOnly = 16,
};

struct FileDialogArgs {
    bool save = false;
    std::string title;
    // "Project Files (*.zq5)|*.zq5|All Files (*.*)|*.*||"; several patterns split by ';'
    std::string filter;
    int filterIndex = 1;    // 1-based, in and out
    std::string defaultExt; // without the dot; added to a typed name without one
    std::string initialFolder;
    std::string fileName;               // in: proposed name; out: the chosen path
    std::vector<std::string> fileNames; // out: every chosen path (multi-select)
    uint32_t flags = 0;
};
bool FileDialog(Wnd* owner, FileDialogArgs& args);
bool FolderDialog(Wnd* owner, std::string_view title, std::string& folder);
bool ColourDialog(Wnd* owner, Colour& colour);

struct FontChoice {
    std::string face;      // Windows-1252
    int pointSize10 = 100; // tenths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    Colour colour = 0;
};
bool FontDialog(Wnd* owner, FontChoice& font);

struct PrintChoice {
    std::string printer; // empty: the default printer
    int copies = 1;
    bool collate = false;
    bool pageRange = false; // else all pages
    int fromPage = 1, toPage = 1;
    int minPage = 1, maxPage = 1;
    bool setupOnly = false; // the printer set-up dialog
    bool landscape = false;
    bool selection = false;  // print the selection (else all pages or the range)
    int paperCode = 0;       // the Windows paper code of the paper (0: unknown)
    std::string outputFile;  // print to this PDF file instead of a printer
};
bool PrintDialog(Wnd* owner, PrintChoice& choice);

// Drag effects.
enum : uint32_t { kDropNone = 0, kDropCopy = 1, kDropMove = 2 };
// Starts a drag of the data; answers the effect the drop target chose.
uint32_t DoDragDrop(Wnd* source, const ClipData& data, uint32_t allowed);

class Seam {
public:
    virtual ~Seam() = default;
    // The window is built, initialised and described; answers its result.
    virtual int RunModal(TopWnd& w, const Request& r) = 0;
    virtual int MessageBox(Wnd* owner, const Request& r, uint32_t style) = 0;
    virtual bool FileDialog(Wnd* owner, const Request& r, FileDialogArgs& a) = 0;
    virtual bool FolderDialog(Wnd* owner, const Request& r, std::string& folder) = 0;
    virtual bool ColourDialog(Wnd* owner, const Request& r, Colour& c) = 0;
    virtual bool FontDialog(Wnd* owner, const Request& r, FontChoice& f) = 0;
    virtual bool PrintDialog(Wnd* owner, const Request& r, PrintChoice& p) = 0;
    virtual uint32_t DragDrop(Wnd* source, const Request& r, const ClipData& d,
                              uint32_t allowed) = 0;
    // A popup menu at a screen point (FrameWnd::PopupMenu); answers the chosen
    // command, 0 for none. The program's seam shows the menu.
    virtual int PopupMenu(Wnd* owner, const Request& r, const MenuItem& popup, int x, int y);
};

// Installs a seam (null: the program's own); answers the one it replaces.
Seam* SetSeam(Seam* seam);
Seam& CurrentSeam();

} // namespace pui
