// The main frame: menu bar, accelerators, tool bars, docking bars, a status
// bar and tabbed child frames; command routing with update handlers; the
// recent-file list; window placement texts; popup menus through the seam.
// See section 4 of the guide in platform/ui/ui.h.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pui {

class Settings;
class Dialog;
class FrameWnd;
struct FrameImpl;
struct ChildImpl;

// The state an update handler gives a menu item or tool-bar button.
class CmdUI {
public:
    explicit CmdUI(int id) : id_(id) {}
    int Id() const { return id_; }
    void Enable(bool on = true) { enabled_ = on; }
    void SetCheck(int state = 1) { checked_ = state; } // 0, 1, 2 (indeterminate)
    void SetText(std::string_view text) { text_ = std::string(text), hasText_ = true; }
    bool Enabled() const { return enabled_; }
    int Checked() const { return checked_; }
    bool HasText() const { return hasText_; }
    const std::string& Text() const { return text_; }

private:
    int id_;
    bool enabled_ = true;
    int checked_ = 0;
    bool hasText_ = false;
    std::string text_;
};

// Anything on the command route. Handlers are registered by id (or a range)
// or found by overriding OnCommand/OnUpdate.
class CmdTarget {
public:
    virtual ~CmdTarget() = default;
    // Runs the command; false when this target has no handler for it.
    virtual bool OnCommand(int id);
    // Sets the state; false when this target has no update handler for it.
    virtual bool OnUpdate(int id, CmdUI& ui);
    // Whether OnCommand would take the id.
    virtual bool HasCommand(int id) const;

    void OnCmd(int id, std::function<void()> h) {
        OnCmdRange(id, id, [h](int) { h(); });
    }
    void OnCmdRange(int first, int last, std::function<void(int id)> h);
    void OnUpdateCmd(int id, std::function<void(CmdUI&)> h) { OnUpdateRange(id, id, h); }
    void OnUpdateRange(int first, int last, std::function<void(CmdUI&)> h);

private:
    struct Cmd {
        int first, last;
        std::function<void(int)> h;
    };
    struct Upd {
        int first, last;
        std::function<void(CmdUI&)> h;
    };
    std::vector<Cmd> cmds_;
    std::vector<Upd> upds_;
};

// What the menu (or a button) shows for a command.
struct CmdState {
    bool enabled = false;
    int checked = 0;
    std::string text; // the menu item's text (with & and the shortcut), as updated
};

// Window placement: the ten numbers of the placement text
// "flags:show:minX:minY:maxX:maxY:left:top:right:bottom".
struct Placement {
    enum : int { kRestoreToMaximized = 2 };
    enum : int { kShowNormal = 1, kShowMinimized = 2, kShowMaximized = 3 };
    int flags = 0;
    int showCmd = kShowNormal;
    int minX = -1, minY = -1, maxX = -1, maxY = -1;
    int left = 0, top = 0, right = 0, bottom = 0; // the normal place, right/bottom excluded
};
std::string FormatPlacement(const Placement& p);
// Refuses a text of 10 characters or fewer and one without ten numbers.
bool ParsePlacement(std::string_view text, Placement& out);

// The most recent files, newest first, kept in the settings store in section
// "Recent File List" as "File1", "File2", ...
class RecentFileList {
public:
    static constexpr const char* kSection = "Recent File List";
    explicit RecentFileList(int size) : size_(size) {}
    int Size() const { return size_; }
    // Puts the path at the top; the same path in another case moves up too.
    void Add(std::string_view path);
    void Remove(int index);
    const std::vector<std::string>& Entries() const { return files_; }
    void Load(const Settings& s);
    bool Save(Settings& s) const;

private:
    int size_;
    std::vector<std::string> files_;
};

// A child window in the frame's tabs. The program derives it, gives it a
// content window and a menu, and adds it with FrameWnd::AddChild.
class ChildFrame : public Wnd, public CmdTarget {
public:
    ChildFrame();
    ~ChildFrame() override;

    FrameWnd* Frame() const { return frame_; }
    // The menu of the frame while this child is active (0: the frame's own).
    void SetMenuId(int id) { menuId_ = id; }
    int MenuId() const { return menuId_; }
    // The caption of the window and the title of its tab. The window's text
    // (GetText) is the tab title while the tabs show, else the caption.
    void SetCaption(std::string_view text);
    std::string Caption() const;
    void SetTabTitle(std::string_view text);
    std::string TabTitle() const;
    // The route before this child: its view, then its document.
    void SetView(CmdTarget* view) { view_ = view; }
    void SetDocument(CmdTarget* doc) { doc_ = doc; }
    CmdTarget* View() const { return view_; }
    CmdTarget* Document() const { return doc_; }
    // The window that fills the child (a modeless dialog, a custom control...).
    void SetContent(Wnd* content);

    void Minimize();
    void Maximize();
    void Restore();
    bool IsMinimized() const;
    bool IsMaximized() const;
    void Activate();
    bool IsActive() const;
    Placement GetPlacement() const;
    void SetPlacement(const Placement& p);
    // Asks the child to close (OnClose may refuse); true when it closed.
    bool Close();

protected:
    virtual void OnActivate(bool active) {}
    virtual bool OnClose() { return true; } // false refuses
    virtual void OnDestroy() {}

private:
    friend class FrameWnd;
    friend struct FrameImpl;
    std::unique_ptr<ChildImpl> c_;
    FrameWnd* frame_ = nullptr;
    int menuId_ = 0;
    CmdTarget* view_ = nullptr;
    CmdTarget* doc_ = nullptr;
};

enum class DockSide { Top, Left, Right, Bottom };
enum : uint32_t { kDockTop = 1, kDockLeft = 2, kDockRight = 4, kDockBottom = 8, kDockAny = 15 };

// The id of the default tool bar.
enum : int { kDefaultToolBar = 0xE800 };

class FrameWnd : public Wnd, public CmdTarget {
public:
    FrameWnd();
    ~FrameWnd() override;

    // Builds the window with the menu (and its keys) shown when no child is.
    bool Create(int menuId, std::string_view caption);
    void SetApp(CmdTarget* app) { app_ = app; }
    int CurrentMenuId() const;
    // The menus and menu items living under the menu bar, those a rebuild
    // has let go of included until the event loop deletes them.
    int MenuObjectCount() const;

    // Tool bars from resources.
    bool AddToolBar(int resourceId, DockSide side = DockSide::Top);
    void ShowToolBar(int id, bool show);
    bool IsToolBarShown(int id) const;
    DockSide ToolBarSide(int id) const;
    void DockToolBar(int id, DockSide side);
    // The user's customisation: a button hidden or shown again.
    void ShowToolButton(int barId, int command, bool show);
    bool IsToolButtonShown(int barId, int command) const;
    // Saves and restores every bar's visibility, side and hidden buttons.
    bool SaveBarState(Settings& s, std::string_view name) const;
    void LoadBarState(const Settings& s, std::string_view name);

    // Docking bars: a titled window holding the content (shown as created).
    bool AddDockBar(int id, std::string_view title, Wnd* content, uint32_t allowed, DockSide side,
                    int width);
    void ShowDockBar(int id, bool show);
    bool IsDockBarShown(int id) const;
    DockSide DockBarSide(int id) const;

    // The status bar's four panes.
    void SetPaneText(int pane, std::string_view text);
    std::string PaneText(int pane) const;
    void ShowStatusBar(bool show);
    bool IsStatusBarShown() const;

    // Children. The frame owns them and destroys each once it has closed.
    ChildFrame* AddChild(std::unique_ptr<ChildFrame> child);
    std::vector<ChildFrame*> Children() const;
    ChildFrame* ActiveChild() const;
    void ShowTabs(bool show);
    bool TabsShown() const;
    void SetMinTrackSize(int width, int height);

    // Recent files: shown in place of the placeholder command's item (and the
    // next size-1 ids); choosing one calls the handler with its path.
    void SetRecentFiles(RecentFileList* list, int placeholderId,
                        std::function<void(const std::string&)> open);
    void RecentFilesChanged();

    Placement GetPlacement() const;
    void SetPlacement(const Placement& p);

    // Commands, as the menu, the keys and the buttons run them.
    CmdState QueryCommand(int id);
    bool RunCommand(int id); // false when disabled or unhandled
    bool PressAccelerator(int key, uint8_t mods = 0);
    bool PressToolButton(int barId, int command);
    void UpdateToolBars(); // what idle time does
    CmdState ToolButtonState(int barId, int command) const;
    // The screen rectangle of a shown tool-bar button (empty when it is not
    // shown), for a popup that opens below it.
    Rect ToolButtonRect(int barId, int command) const;
    // The screen rectangle where the children show, inside the tool bars,
    // the docking bars and the tab bar (empty before the frame is built).
    Rect ChildAreaRect() const;
    // Shows a popup at a screen point after updating it; answers the chosen
    // command (0: none) and runs it on the route when run is set.
    int PopupMenu(const MenuItem& popup, int x, int y, bool run = true);

    // Asks to close the frame (OnClose may refuse); true when it closed.
    bool Close();
    bool QueryEndSession() { return OnQueryEndSession(); }

protected:
    virtual bool OnClose() { return true; } // false refuses
    virtual bool OnQueryEndSession() { return true; }
    // Before a command of the menu, keys or buttons runs (the timed reminder).
    virtual void OnBeforeCommand(int id) {}
    virtual void OnActiveChildChanged(ChildFrame* child) {}

private:
    friend class ChildFrame;
    friend struct FrameImpl;
    std::vector<CmdTarget*> Route();
    CmdState Update(int id, const std::string& text);
    std::unique_ptr<FrameImpl> f_;
    CmdTarget* app_ = nullptr;
};

// A popup menu of a window that is not a frame (dialogs): the commands in
// enabled can be chosen, the others are greyed. Answers the chosen command,
// 0 for none.
int PopupMenuAt(Wnd* owner, const MenuItem& popup, const std::vector<int>& enabled, int x, int y);

} // namespace pui
