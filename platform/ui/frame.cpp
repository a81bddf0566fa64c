// The main frame over QMainWindow: menus and keys from resources, tool bars,
// docking bars, the status bar, tabbed children in a QMdiArea, command
// routing, the recent-file list, placement texts and popups.
//
// Children are activated by the frame itself (not only by QMdiArea's signal,
// which needs a shown window), so that the route, the menu swap and the
// activation notices behave the same on the offscreen platform.
#include "platform/ui/frame.h"

#include "platform/ui/internal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace pui {

// ---- command targets ----

bool CmdTarget::OnCommand(int id) {
    // Ranges are tried in the order they were registered and the first that holds id wins, so
    // where two overlap the earlier one gets the shared ids. True means that a handler ran, not
    // that it succeeded.
    for (auto& c : cmds_)
        if (id >= c.first && id <= c.last) {
            auto h = c.h; // the handler may register others
            h(id);
            // Returning at once also matters for the loop: after a handler that registered more
            // commands, its iterator may no longer be valid.
            return true;
        }
    return false;
}

// True says that a handler was found, even if it left ui as it was. FrameWnd::Update stops at the
// first target that answers true and takes the state from ui.
bool CmdTarget::OnUpdate(int id, CmdUI& ui) {
    for (auto& u : upds_)
        if (id >= u.first && id <= u.last) {
            u.h(ui);
            return true;
        }
    return false;
}

// The range test of OnCommand without running anything. FrameWnd::Update uses it to enable a
// command for which no target has an update handler.
bool CmdTarget::HasCommand(int id) const {
    for (auto& c : cmds_)
        if (id >= c.first && id <= c.last) return true;
    return false;
}

void CmdTarget::OnCmdRange(int first, int last, std::function<void(int)> h) {
    // Both ends belong to the range, so a single id is registered with first equal to last.
    cmds_.push_back({first, last, std::move(h)});
}

void CmdTarget::OnUpdateRange(int first, int last, std::function<void(CmdUI&)> h) {
    upds_.push_back({first, last, std::move(h)});
}

// ---- placement ----

std::string FormatPlacement(const Placement& p) {
    // Ten numbers of at most 11 characters ("-2147483648"), nine colons and the final zero need
    // 120 bytes, so 160 cannot cut the text short.
    char b[160];
    std::snprintf(b, sizeof b, "%i:%i:%i:%i:%i:%i:%i:%i:%i:%i", p.flags, p.showCmd, p.minX, p.minY,
                  p.maxX, p.maxY, p.left, p.top, p.right, p.bottom);
    return b;
}

bool ParsePlacement(std::string_view text, Placement& out) {
    // An early refusal. Ten one-digit numbers with nine colons already take 19 characters, so a
    // text of 11 to 18 passes here and fails in the loop.
    if (text.size() <= 10) return false;
    int v[10];
    size_t pos = 0;
    for (int i = 0; i < 10; ++i) {
        size_t b = pos;
        if (pos < text.size() && text[pos] == '-') ++pos;
        // Marks where the digits must begin, after an optional minus sign. If pos has not moved
        // past it, the field was empty or a sign alone ("1::3" or "1:-:3"), and the whole text is
        // refused.
        size_t digits = pos;
        long n = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            n = n * 10 + (text[pos] - '0');
            if (n > 0x7FFFFFFF) return false;
            ++pos;
        }
        if (pos == digits) return false;
        // b is still the field's first character. At least one digit was read, so it lies inside
        // the text.
        v[i] = int(text[b] == '-' ? -n : n);
        // A colon must follow each of the first nine numbers; the tenth must end the text, which
        // the test after the loop checks.
        if (i < 9) {
            if (pos >= text.size() || text[pos] != ':') return false;
            ++pos;
        }
    }
    if (pos != text.size()) return false;
    // Written only after the whole text was accepted, so a refused text leaves the caller's
    // placement untouched. The numbers go to the members in their declared order, which has to
    // agree with the order FormatPlacement prints.
    out = Placement{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
    return true;
}

namespace {} // namespace

// The placement of a frame or child window: Qt keeps no normal place for a
// maximised window that was never shown, so it is kept here too.
struct WindowPlace {
    // The place to return to from minimised or maximised. Empty until a placement is set or the
    // child window reports a normal place of its own; AddChild tests this to see whether a child
    // came with a placement.
    QRect normal;
    bool wasMaximized = false; // minimised from maximised: restores to maximised
    Placement keep;            // the minimised and maximised positions as given

    Placement Get(QWidget* w) const;
    void Set(QWidget* w, const Placement& p);
};

namespace {

// Starts from keep so that the minimised and maximised positions go back out as they came in; the
// show state, the flags and the normal rectangle are then taken from the window. Minimised is
// tested first, so it wins when both state bits are set.
Placement PlacementOf(QWidget* w, const QRect& normal, bool restoreMax, const Placement& keep) {
    Placement p = keep;
    Qt::WindowStates st = w->windowState();
    p.showCmd = st & Qt::WindowMinimized   ? Placement::kShowMinimized
                : st & Qt::WindowMaximized ? Placement::kShowMaximized
                                           : Placement::kShowNormal;
    p.flags = (st & Qt::WindowMinimized) && restoreMax ? Placement::kRestoreToMaximized : 0;
    p.left = normal.x();
    p.top = normal.y();
    // Right and bottom are one past the last pixel: x 100 with width 800 gives 900, where
    // QRect::right() would give 899. NormalOf takes the difference and gets 800 back.
    p.right = normal.x() + normal.width();
    p.bottom = normal.y() + normal.height();
    return p;
}

// A show command other than these two counts as normal.
Qt::WindowStates StatesOf(const Placement& p) {
    if (p.showCmd == Placement::kShowMinimized) return Qt::WindowMinimized;
    if (p.showCmd == Placement::kShowMaximized) return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

QRect NormalOf(const Placement& p) {
    // At least one pixel each way, so the result is not an empty QRect even for a placement of
    // zeros. WindowPlace::normal therefore stops being empty once a placement has been stored.
    return QRect(p.left, p.top, std::max(1, p.right - p.left), std::max(1, p.bottom - p.top));
}

int QtKeyOf(int key) {
    // Qt gives capital letters and digits their character codes, so these pass unchanged.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
    // Twelve codes in a row map to F1 to F12: 0x74 is 4 above 0x70 and gives F5.
    if (key >= 0x70 && key <= 0x7B) return Qt::Key_F1 + (key - 0x70);
    if (key == kKeyInsert) return Qt::Key_Insert;
    if (key == kKeyDelete) return Qt::Key_Delete;
    if (key == 0x20) return Qt::Key_Space;
    return QtKeyFromKey(key);
}

// By DockSide: top, left, right, bottom.
const Qt::ToolBarArea kBarAreas[] = {Qt::TopToolBarArea, Qt::LeftToolBarArea, Qt::RightToolBarArea,
                                     Qt::BottomToolBarArea};
// The position in both tables is the DockSide value. SideOf searches them for the way back and
// SaveBarState writes that number out, so another order would give saved states another meaning.
const Qt::DockWidgetArea kDockAreas[] = {Qt::TopDockWidgetArea, Qt::LeftDockWidgetArea,
                                         Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea};

Qt::ToolBarArea BarArea(DockSide s) {
    return kBarAreas[int(s)];
}

Qt::DockWidgetArea DockArea(DockSide s) {
    return kDockAreas[int(s)];
}

// The reverse of the two tables. An area that is in neither slot, such as Qt's "no area", comes
// back as Top.
template <class Area, size_t N> DockSide SideOf(const Area (&areas)[N], Area a) {
    for (size_t i = 0; i < N; ++i)
        if (areas[i] == a) return DockSide(i);
    return DockSide::Top;
}

DockSide SideOfBar(Qt::ToolBarArea a) {
    return SideOf(kBarAreas, a);
}

DockSide SideOfDock(Qt::DockWidgetArea a) {
    return SideOf(kDockAreas, a);
}

// Flattens a menu tree depth first, so that commands come out in the order they are read on
// screen, without separators and submenu titles. The pointers point into items, which must stay
// alive and unchanged while they are used.
void Collect(const std::vector<MenuItem>& items, std::vector<const MenuItem*>& out) {
    for (const auto& it : items) {
        if (it.kind == MenuItem::Kind::Popup) Collect(it.items, out);
        if (it.kind == MenuItem::Kind::Command) out.push_back(&it);
    }
}

// Neither minimised nor maximised (an active window has a state bit too).
bool IsNormal(const QWidget* w) {
    return !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// Closing from the title bar goes through the program's refusals, later: the
// window may be inside its own event.
template <class Base> class DeferredClose : public Base {
public:
    // Run once control is back in the event loop. While it is empty, the title bar's close button
    // does nothing, since the event is ignored either way.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* e) override {
        e->ignore();
        // The window is the timer's context, so the call is dropped if the window is deleted
        // first. The function is captured by copy and does not depend on the member when it runs.
        if (onClose) QTimer::singleShot(0, this, [f = onClose] { f(); });
    }
};
using ZqMainWindow = DeferredClose<QMainWindow>;

// A child window keeps its normal place as it goes: Qt gives a window of the
// area no normal geometry while it is maximised or minimised.
class ZqSubWindow : public DeferredClose<QMdiSubWindow> {
public:
    // Points into the ChildFrame's own data. The window can outlive its ChildFrame while it waits
    // to be deleted, so ~ChildFrame sets this to null first.
    WindowPlace* place = nullptr;

protected:
    void moveEvent(QMoveEvent* e) override {
        Keep();
        QMdiSubWindow::moveEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        Keep();
        QMdiSubWindow::resizeEvent(e);
    }

private:
    void Keep() {
        // Records the geometry only in the normal state; otherwise the size of a maximised window
        // or of a minimised title bar would overwrite the place to go back to.
        if (place && IsNormal(this)) place->normal = geometry();
    }
};

} // namespace

Placement WindowPlace::Get(QWidget* w) const {
    // Without a window the stored placement is the answer. With one, the normal rectangle comes
    // from the geometry if the window is in its normal state, from Qt if it is a visible top-level
    // window, and from the kept rectangle for the rest: children of the area and frames not shown.
    if (!w) return keep;
    QRect n = IsNormal(w)                       ? w->geometry()
              : w->isWindow() && w->isVisible() ? w->normalGeometry()
                                                : normal;
    // Matters only for a minimised window, since PlacementOf sets the flag for no other state.
    bool restoreMax = wasMaximized || (w->windowState() & Qt::WindowMaximized);
    return PlacementOf(w, n, restoreMax, keep);
}

// Works with or without a window. Without one the placement is just stored, and AddChild applies
// it once the child has its window.
void WindowPlace::Set(QWidget* w, const Placement& p) {
    keep = p;
    wasMaximized = (p.flags & Placement::kRestoreToMaximized) != 0;
    // A placement without a normal place (as older saves stored a maximised
    // window) keeps the place the window has.
    const bool placed = p.right > p.left && p.bottom > p.top;
    // With no window there is no present place to keep, so even a placement without a normal
    // rectangle is stored, as one pixel by one.
    if (placed || !w) normal = NormalOf(p);
    if (!w) return;
    // (A copy: the window keeps its normal place as it is restored.) The
    // active bit stays: a child of the area that loses it is restored to
    // the place it had before.
    const QRect to = normal;
    const Qt::WindowStates active = w->windowState() & Qt::WindowActive;
    // The window goes to its normal state first, then takes its geometry, then the wanted state. A
    // geometry set while it was maximised would not become the place it returns to.
    w->setWindowState(active);
    if (placed) w->setGeometry(to);
    w->setWindowState(active | StatesOf(p));
}

// ---- recent files ----

void RecentFileList::Add(std::string_view path) {
    if (path.empty()) return;
    // Names that differ only in case are the same file. The old entry goes and the new spelling is
    // put in front: with A, B, C, D in the list, adding "c" gives c, A, B, D.
    auto it = std::find_if(files_.begin(), files_.end(),
                           [&](const std::string& f) { return SameNoCase(f, path); });
    if (it != files_.end()) files_.erase(it);
    files_.insert(files_.begin(), std::string(path));
    // Cuts from the end, where the file used longest ago stands.
    if (int(files_.size()) > size_) files_.resize(size_t(size_));
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < int(files_.size())) files_.erase(files_.begin() + index);
}

void RecentFileList::Load(const Settings& s) {
    files_.clear();
    // Keys count from 1. Missing or empty ones are skipped and the rest close up: with File1 and
    // File3 stored, the entries are 0 and 1.
    for (int i = 1; i <= size_; ++i) {
        std::string f = s.GetString(kSection, "File" + std::to_string(i));
        if (!f.empty()) files_.push_back(f);
    }
}

bool RecentFileList::Save(Settings& s) const {
    bool ok = true;
    // Goes through every slot, not just the filled ones: keys past the end of the list are
    // deleted, or Load would bring removed files back. A failed write is remembered in ok, and the
    // remaining slots are still written.
    for (int i = 1; i <= size_; ++i) {
        std::string key = "File" + std::to_string(i);
        if (i <= int(files_.size()))
            ok &= s.WriteString(kSection, key, files_[size_t(i - 1)]);
        else
            s.DeleteKey(kSection, key);
    }
    return ok;
}

// ---- the frame's private side ----

struct ChildImpl {
    // Guarded pointers: they are null before AddChild and turn null if Qt deletes the widgets, so
    // the methods of ChildFrame test them before use.
    QPointer<ZqSubWindow> sub;
    QPointer<QWidget> client;
    std::string caption, tab;
    WindowPlace place;
};

// The state behind FrameWnd. It owns the children, while active is a plain pointer to one of them
// or null and has to be cleared before that child is deleted. Menu items, shortcuts and tool
// buttons all end in self->RunCommand, and their look comes from the same state query.
struct FrameImpl {
    FrameWnd* self = nullptr;
    QPointer<ZqMainWindow> win;
    QMdiArea* mdi = nullptr;
    // baseMenu serves while no child is active or the active one has no menu of its own. curMenu
    // is the menu last built, -1 before the first.
    int baseMenu = 0, curMenu = -1;
    std::map<int, std::string> menuTexts; // the menu's commands, as the resource has them
    std::vector<Accelerator> keys;
    // One action per entry of keys. They hang on the main window and not on a menu, so clearing
    // the menu bar does not remove them; BuildMenu does that itself.
    std::vector<QAction*> keyActions;
    struct Bar {
        QToolBar* tb = nullptr;
        // Command id and action in the bar's order; separators are left out.
        std::vector<std::pair<int, QAction*>> buttons;
    };
    std::map<int, Bar> bars;
    std::map<int, QDockWidget*> docks;
    QLabel* panes[4] = {};
    std::vector<std::unique_ptr<ChildFrame>> children;
    ChildFrame* active = nullptr;
    // Borrowed, not owned. Its entries use consecutive command ids that start at recentId, the id
    // of the placeholder item in the menu resource.
    RecentFileList* recent = nullptr;
    int recentId = 0;
    std::function<void(const std::string&)> openRecent;
    QTimer idle;
    WindowPlace place;
    bool tabs = true;
    // Set when Close has gone all the way through; a later Close then answers true without asking
    // anybody again.
    bool closed = false;
    // Commands run inside commands (a dialog's button that runs one); what a
    // command replaces (the menus, their keys, a closed child's window) may
    // be the very object whose handler is on the stack, under modal loops
    // that run deferred deletes: it is freed once the outermost command has
    // returned.
    int commandDepth = 0;
    // Guarded, because a parent may delete a waiting object first; FreeRetired then finds null and
    // skips it.
    std::vector<QPointer<QObject>> retired;

    void Retire(QObject* o) {
        if (commandDepth > 0)
            retired.emplace_back(o);
        else
            o->deleteLater();
    }
    void FreeRetired() {
        std::vector<QPointer<QObject>> gone;
        gone.swap(retired);
        for (const auto& o : gone)
            if (o) o->deleteLater();
    }

    // With recentId 100 and a size of 4 this covers 100 to 103. Whether an entry stands behind the
    // id is a separate question, which Update answers.
    bool IsRecent(int id) const {
        return recent && id >= recentId && id < recentId + recent->Size();
    }

    void AddItems(QMenu* menu, const std::vector<MenuItem>& items) {
        for (const auto& it : items) {
            if (it.kind == MenuItem::Kind::Separator) {
                menu->addSeparator();
            } else if (it.kind == MenuItem::Kind::Popup) {
                AddItems(menu->addMenu(ToQ(it.text)), it.items);
            } else if (IsRecent(it.id) && it.id == recentId) {
                const auto& files = recent->Entries();
                // An empty list shows the placeholder with its own text. It comes up disabled,
                // because Update finds no entry for it.
                if (files.empty()) AddCommand(menu, it.id, it.text);
                for (size_t i = 0; i < files.size(); ++i) {
                    std::string shown; // an '&' of the path is no mnemonic
                    for (char ch : files[i])
                        shown += ch == '&' ? std::string("&&") : std::string(1, ch);
                    // Entry 0 gets the mnemonic 1. A second file C:\R&D\a.txt becomes "&2
                    // C:\R&&D\a.txt", which the menu shows as 2 C:\R&D\a.txt.
                    AddCommand(menu, recentId + int(i), "&" + std::to_string(i + 1) + " " + shown);
                }
            } else if (!IsRecent(it.id)) {
                AddCommand(menu, it.id, it.text);
            }
        }
        // Each menu and submenu refreshes its items just before it opens, so menus need no polling
        // as the tool bars do.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] { UpdateMenu(menu); });
    }

    void AddCommand(QMenu* menu, int id, const std::string& text) {
        QAction* a = menu->addAction(ToQ(text));
        // The id travels with the action, where UpdateMenu reads it back. The text is kept in
        // menuTexts as well, because UpdateMenu may replace the one on the action.
        a->setData(id);
        QObject::connect(a, &QAction::triggered, a, [this, id] { self->RunCommand(id); });
        menuTexts[id] = text;
    }

    void UpdateMenu(QMenu* menu) {
        for (QAction* a : menu->actions()) {
            // Submenu titles and separators carry no command id.
            if (a->menu() || a->isSeparator()) continue;
            int id = a->data().toInt();
            CmdState st = self->QueryCommand(id);
            a->setEnabled(st.enabled);
            // Checkable is set before checked, since only a checkable action can be checked. Any
            // non-zero state shows as a plain tick. Neither call emits triggered, so refreshing a
            // menu runs no command.
            a->setCheckable(st.checked != 0);
            a->setChecked(st.checked != 0);
            // Set on each opening: a text given by an update handler lasts as long as the handler
            // gives it, and after that the resource's text returns.
            a->setText(ToQ(st.text));
        }
    }

    // Replaces the whole menu bar and the shortcuts by those of menu id, in the order take off,
    // forget, build. It also runs for the menu already shown when the recent files change.
    void BuildMenu(int id) {
        curMenu = id;
        // clear() only takes the menus' actions off the bar: the menus and
        // their items go too. A menu or key whose command is running (File
        // New chosen from the File menu) is still in use: retired.
        std::vector<QMenu*> old;
        for (QAction* a : win->menuBar()->actions())
            if (QMenu* m = a->menu()) old.push_back(m);
        win->menuBar()->clear();
        for (QMenu* m : old)
            Retire(m);
        menuTexts.clear();
        for (QAction* a : keyActions) {
            win->removeAction(a);
            // A retired action can live on until the outermost command returns. Off the window and
            // without its shortcut it cannot clash with the new action for the same keys, which Qt
            // would treat as ambiguous and trigger neither.
            a->setShortcut(QKeySequence());
            Retire(a);
        }
        keyActions.clear();
        // An id without a resource leaves the bar empty. Only popups of the top level are put on
        // the bar.
        const MenuResource* m = FindMenu(id);
        if (m)
            for (const auto& p : m->items)
                if (p.kind == MenuItem::Kind::Popup)
                    AddItems(win->menuBar()->addMenu(ToQ(p.text)), p.items);
        keys = MenuAccelerators(id);
        for (const Accelerator& k : keys) {
            int mods = (k.mods & kAccCtrl ? int(Qt::CTRL) : 0) |
                       (k.mods & kAccShift ? int(Qt::SHIFT) : 0) |
                       (k.mods & kAccAlt ? int(Qt::ALT) : 0);
            auto* a = new QAction(win);
            // Ctrl+Shift+S, for example, is the two modifier bits combined with the code of S.
            a->setShortcut(QKeySequence(mods | QtKeyOf(k.key)));
            a->setShortcutContext(Qt::WindowShortcut);
            // A copy for the handler: k refers into keys, which the next build replaces.
            int cmd = k.command;
            QObject::connect(a, &QAction::triggered, a, [this, cmd] { self->RunCommand(cmd); });
            win->addAction(a);
            keyActions.push_back(a);
        }
    }

    void MenuForActive() {
        // A child whose MenuId is 0 uses the frame's menu. Comparing with curMenu saves the
        // rebuild when the user switches between children that share a menu.
        int want = active && active->MenuId() ? active->MenuId() : baseMenu;
        if (want != curMenu) BuildMenu(want);
    }

    void SetActive(ChildFrame* c) {
        if (c == active) return;
        ChildFrame* old = active;
        // Set before any notice goes out. Activating the window below makes the area signal back
        // into SetActive, and the test at the top ends that second call because c is already
        // active.
        active = c;
        if (old) old->OnActivate(false);
        if (c) {
            if (c->c_->sub && mdi->activeSubWindow() != c->c_->sub)
                mdi->setActiveSubWindow(c->c_->sub);
            c->OnActivate(true);
        }
        // The menu is swapped after both children have had their notices, and the frame hears
        // last, when everything is in place.
        MenuForActive();
        self->OnActiveChildChanged(c);
    }

    void Title(ChildFrame* c) {
        // Qt shows the window title on the tab, so the title is the short tab text in the tabbed
        // view and the caption when children are separate windows.
        if (c->c_->sub) c->c_->sub->setWindowTitle(ToQ(tabs ? c->c_->tab : c->c_->caption));
    }

    void Destroy(ChildFrame* c) {
        auto it = std::find_if(children.begin(), children.end(),
                               [c](const auto& p) { return p.get() == c; });
        if (it == children.end()) return;
        // Keeps the child alive until this function returns, while it is already off the list: the
        // notices below cannot find it there, and it cannot be picked as the next active child.
        std::unique_ptr<ChildFrame> owned = std::move(*it);
        children.erase(it);
        if (active == c) {
            // Cleared first, so that SetActive has no old child to notify and the closing one
            // hears OnActivate(false) once.
            active = nullptr;
            c->OnActivate(false);
            // The last child in the list takes over: with A, B and C, closing an active C
            // activates B.
            SetActive(children.empty() ? nullptr : children.back().get());
            // With no child left, SetActive(nullptr) returned at once because active was already
            // null, so the menu swap and the frame's notice are done here.
            if (!active) {
                MenuForActive();
                self->OnActiveChildChanged(nullptr);
            }
        }
        // The child and its window still exist here; its destructor runs as owned goes out of
        // scope.
        c->OnDestroy();
    }
};

// ---- child frames ----

ChildFrame::ChildFrame() : c_(std::make_unique<ChildImpl>()) {}

ChildFrame::~ChildFrame() {
    if (c_->sub) {
        ZqSubWindow* s = c_->sub;
        s->place = nullptr;
        Impl()->Attach(nullptr);
        // Taking the window off the area leaves it without a parent to delete it, so it must be
        // freed by hand below.
        if (s->mdiArea()) s->mdiArea()->removeSubWindow(s);
        s->hide();
        // The child may be closing from a command of its own window, so the window goes through
        // Retire and is not deleted on the spot.
        if (frame_)
            frame_->f_->Retire(s);
        else
            s->deleteLater();
    }
}

void ChildFrame::SetCaption(std::string_view text) {
    // Kept even without a window; AddChild puts the title on the window once there is one.
    c_->caption = std::string(text);
    if (frame_) frame_->f_->Title(this);
}

void ChildFrame::SetTabTitle(std::string_view text) {
    c_->tab = std::string(text);
    if (frame_) frame_->f_->Title(this);
}

std::string ChildFrame::Caption() const {
    return c_->caption;
}

std::string ChildFrame::TabTitle() const {
    return c_->tab;
}

void ChildFrame::SetContent(Wnd* content) {
    QWidget* w = content && content->Impl() ? content->Impl()->widget.data() : nullptr;
    // Does nothing before AddChild has made the client widget, so content is set after the child
    // has joined a frame.
    if (!w || !c_->client) return;
    w->setParent(c_->client);
    c_->client->layout()->addWidget(w);
    // Qt hides a widget when its parent changes, so it has to be shown again.
    w->show();
}

void ChildFrame::Minimize() {
    if (!c_->sub) return;
    // Read before the state is replaced. Restore and the saved placement both need to know what
    // the window was minimised from.
    c_->place.wasMaximized = c_->sub->isMaximized();
    c_->sub->setWindowState(Qt::WindowMinimized);
}

void ChildFrame::Maximize() {
    if (c_->sub) c_->sub->setWindowState(Qt::WindowMaximized);
}

void ChildFrame::Restore() {
    if (!c_->sub) return;
    // Goes back one step at a time: a window maximised and then minimised is restored to
    // maximised, and a second call makes it normal.
    c_->sub->setWindowState(c_->place.wasMaximized && IsMinimized() ? Qt::WindowMaximized
                                                                    : Qt::WindowNoState);
}

bool ChildFrame::IsMinimized() const {
    return c_->sub && (c_->sub->windowState() & Qt::WindowMinimized);
}

bool ChildFrame::IsMaximized() const {
    return c_->sub && (c_->sub->windowState() & Qt::WindowMaximized);
}

void ChildFrame::Activate() {
    if (frame_) frame_->f_->SetActive(this);
}

bool ChildFrame::IsActive() const {
    return frame_ && frame_->f_->active == this;
}

Placement ChildFrame::GetPlacement() const {
    Placement p = c_->place.Get(c_->sub);
    // While the active child is maximised the area shows every child it
    // activates maximised: a restored child behind it is one too.
    const ChildFrame* active = frame_ ? frame_->f_->active : nullptr;
    if (active && active != this && active->IsMaximized() && p.showCmd == Placement::kShowNormal)
        p.showCmd = Placement::kShowMaximized;
    return p;
}

void ChildFrame::SetPlacement(const Placement& p) {
    c_->place.Set(c_->sub, p);
}

bool ChildFrame::Close() {
    if (!frame_ || !OnClose()) return false;
    // Nothing of this object may be used after the call, hence the plain true below.
    frame_->f_->Destroy(this); // deletes this
    return true;
}

// ---- the main frame ----

FrameWnd::FrameWnd() : f_(std::make_unique<FrameImpl>()) {
    f_->self = this;
}

FrameWnd::~FrameWnd() {
    f_->idle.stop();
    // Removing the children's windows makes the area activate others.
    if (f_->mdi) QObject::disconnect(f_->mdi, nullptr, nullptr, nullptr);
    f_->active = nullptr;
    // Done by hand while f_ is still there, since each child's destructor reaches the frame's
    // Retire through it. Children still open at this point get no OnClose or OnDestroy from the
    // frame.
    f_->children.clear();
    // Windows taken off the area are not children of the main window, so deleting it would not
    // free them. They are scheduled for deletion here.
    f_->FreeRetired();
    if (f_->win) {
        QMainWindow* w = f_->win;
        Impl()->Attach(nullptr);
        w->hide();
        delete w;
    }
}

bool FrameWnd::Create(int menuId, std::string_view caption) {
    // A frame is created once; a second call changes nothing and answers false.
    if (f_->win) return false;
    auto* w = new ZqMainWindow;
    f_->win = w;
    Impl()->Attach(w);
    w->setWindowTitle(ToQ(caption));
    w->onClose = [this] { Close(); };
    f_->mdi = new QMdiArea(w);
    f_->mdi->setViewMode(QMdiArea::TabbedView);
    f_->mdi->setTabsClosable(true);
    f_->mdi->setTabsMovable(true);
    w->setCentralWidget(f_->mdi);
    QObject::connect(f_->mdi, &QMdiArea::subWindowActivated, w, [this](QMdiSubWindow* s) {
        if (!s) return; // the frame itself lost the focus
        for (auto& c : f_->children)
            if (c->c_->sub == s) f_->SetActive(c.get());
    });
    // Pane 0 stretches over the free space on the left; the other three are permanent and sit at
    // the right, where temporary messages do not cover them.
    for (int i = 0; i < 4; ++i) {
        f_->panes[i] = new QLabel(w);
        if (i == 0)
            w->statusBar()->addWidget(f_->panes[i], 1);
        else
            w->statusBar()->addPermanentWidget(f_->panes[i]);
    }
#ifndef QT_NO_SESSIONMANAGER
    // At the end of the session the program is asked first, and its refusal asks the session
    // manager to call the shutdown off.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, w, [this](QSessionManager& m) {
        if (!OnQueryEndSession()) m.cancel();
    });
#endif
    f_->baseMenu = menuId;
    f_->BuildMenu(menuId);
    // Nothing announces that a command's state has changed, so the tool buttons are polled four
    // times a second.
    f_->idle.setInterval(250);
    QObject::connect(&f_->idle, &QTimer::timeout, w, [this] { UpdateToolBars(); });
    f_->idle.start();
    return true;
}

int FrameWnd::CurrentMenuId() const {
    return f_->curMenu;
}

int FrameWnd::MenuObjectCount() const {
    if (!f_->win) return 0;
    QMenuBar* bar = f_->win->menuBar();
    // Menus that are retired but not yet deleted still belong to the bar and count. Shortcut
    // actions belong to the main window and do not.
    return int(bar->findChildren<QMenu*>().size() + bar->findChildren<QAction*>().size());
}

// -- tool bars

bool FrameWnd::AddToolBar(int resourceId, DockSide side) {
    const ToolBarResource* r = FindToolBar(resourceId);
    if (!r || !f_->win || f_->bars.count(resourceId)) return false;
    FrameImpl::Bar bar;
    bar.tb = new QToolBar(ToQ(r->title), f_->win);
    bar.tb->setObjectName(QStringLiteral("bar%1").arg(resourceId));
    for (const auto& b : r->buttons) {
        // A button with id 0 stands for a separator.
        if (!b.id) {
            bar.tb->addSeparator();
            continue;
        }
        QAction* a = bar.tb->addAction(StripMnemonic(ToQ(b.text)));
        int id = b.id;
        QObject::connect(a, &QAction::triggered, a, [this, id] { RunCommand(id); });
        bar.buttons.emplace_back(id, a);
    }
    // The user's customisation: a right click lists the buttons to tick.
    bar.tb->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(bar.tb, &QWidget::customContextMenuRequested, bar.tb,
                     [this, resourceId](const QPoint& at) {
                         // Looked up again at each right click, because the local bar is moved
                         // into the map when this function ends.
                         auto& b = f_->bars[resourceId];
                         QMenu menu;
                         for (auto& [cmd, act] : b.buttons) {
                             QAction* t = menu.addAction(act->text());
                             t->setCheckable(true);
                             t->setChecked(act->isVisible());
                             // A tick acts on the button at once. SaveBarState later writes the
                             // ids of the buttons that are not visible.
                             QObject::connect(t, &QAction::toggled, act, &QAction::setVisible);
                         }
                         menu.exec(b.tb->mapToGlobal(at));
                     });
    f_->win->addToolBar(BarArea(side), bar.tb);
    f_->bars[resourceId] = std::move(bar);
    return true;
}

void FrameWnd::ShowToolBar(int id, bool show) {
    auto it = f_->bars.find(id);
    if (it != f_->bars.end()) it->second.tb->setHidden(!show);
}

bool FrameWnd::IsToolBarShown(int id) const {
    auto it = f_->bars.find(id);
    // isHidden tells whether the bar itself was hidden. isVisible would also be false while the
    // main window is not shown.
    return it != f_->bars.end() && !it->second.tb->isHidden();
}

DockSide FrameWnd::ToolBarSide(int id) const {
    auto it = f_->bars.find(id);
    return it == f_->bars.end() ? DockSide::Top : SideOfBar(f_->win->toolBarArea(it->second.tb));
}

void FrameWnd::DockToolBar(int id, DockSide side) {
    auto it = f_->bars.find(id);
    if (it == f_->bars.end()) return;
    // Remembered, so that moving a bar to another side does not change whether it is shown.
    bool hidden = it->second.tb->isHidden();
    f_->win->addToolBar(BarArea(side), it->second.tb); // moves it
    it->second.tb->setHidden(hidden);
}

void FrameWnd::ShowToolButton(int barId, int command, bool show) {
    auto it = f_->bars.find(barId);
    if (it == f_->bars.end()) return;
    for (auto& b : it->second.buttons)
        if (b.first == command) b.second->setVisible(show);
}

bool FrameWnd::IsToolButtonShown(int barId, int command) const {
    auto it = f_->bars.find(barId);
    if (it == f_->bars.end()) return false;
    for (auto& b : it->second.buttons)
        if (b.first == command) return b.second->isVisible();
    return false;
}

// The state under the name: "Bar<id>" = "visible,side,hidden ids..." and
// "Dock<id>" = "visible,side", the side as 0 top, 1 left, 2 right, 3 bottom.
bool FrameWnd::SaveBarState(Settings& s, std::string_view name) const {
    bool ok = true;
    for (auto& [id, bar] : f_->bars) {
        // A visible bar on the left with button 12 hidden is saved as "1,1,12".
        std::string v = std::to_string(!bar.tb->isHidden()) + "," +
                        std::to_string(int(SideOfBar(f_->win->toolBarArea(bar.tb))));
        for (auto& b : bar.buttons)
            if (!b.second->isVisible()) v += "," + std::to_string(b.first);
        ok &= s.WriteString(name, "Bar" + std::to_string(id), v);
    }
    for (auto& [id, d] : f_->docks)
        ok &= s.WriteString(name, "Dock" + std::to_string(id),
                            std::to_string(!d->isHidden()) + "," +
                                std::to_string(int(SideOfDock(f_->win->dockWidgetArea(d)))));
    return ok;
}

namespace {
// Splits at commas. Text that is no number counts as 0, so "1,,5" gives 1, 0, 5; an empty string
// gives no numbers, which LoadBarState takes as nothing saved.
std::vector<int> Numbers(const std::string& v) {
    std::vector<int> out;
    size_t b = 0;
    while (b < v.size()) {
        size_t e = v.find(',', b);
        if (e == std::string::npos) e = v.size();
        out.push_back(std::atoi(v.substr(b, e - b).c_str()));
        b = e + 1;
    }
    return out;
}
DockSide SideFrom(int n) {
    // A saved side outside 0 to 3 falls back to Top and is not cast to a DockSide that does not
    // exist.
    return n >= 0 && n <= 3 ? DockSide(n) : DockSide::Top;
}
} // namespace

void FrameWnd::LoadBarState(const Settings& s, std::string_view name) {
    for (auto& [id, bar] : f_->bars) {
        std::vector<int> n = Numbers(s.GetString(name, "Bar" + std::to_string(id)));
        // No entry, or one too short to hold both visibility and side, leaves the bar as it is.
        if (n.size() < 2) continue;
        DockToolBar(id, SideFrom(n[1]));
        bar.tb->setHidden(n[0] == 0);
        // Everything after the first two numbers is a hidden button. "1,2,12,14" shows the bar on
        // the right without 12 and 14, and every other button is made visible again, even one
        // hidden before the load.
        std::set<int> hidden(n.begin() + 2, n.end());
        for (auto& b : bar.buttons)
            b.second->setVisible(!hidden.count(b.first));
    }
    for (auto& [id, d] : f_->docks) {
        std::vector<int> n = Numbers(s.GetString(name, "Dock" + std::to_string(id)));
        if (n.size() < 2) continue;
        DockSide side = SideFrom(n[1]);
        // If the saved side is no longer allowed, the bar stays where it is; its visibility is
        // still restored.
        if (d->isAreaAllowed(DockArea(side))) f_->win->addDockWidget(DockArea(side), d);
        d->setHidden(n[0] == 0);
    }
}

// -- docking bars

bool FrameWnd::AddDockBar(int id, std::string_view title, Wnd* content, uint32_t allowed,
                          DockSide side, int width) {
    if (!f_->win || f_->docks.count(id)) return false;
    auto* d = new QDockWidget(ToQ(title), f_->win);
    d->setObjectName(QStringLiteral("dock%1").arg(id));
    Qt::DockWidgetAreas areas;
    if (allowed & kDockTop) areas |= Qt::TopDockWidgetArea;
    if (allowed & kDockLeft) areas |= Qt::LeftDockWidgetArea;
    if (allowed & kDockRight) areas |= Qt::RightDockWidgetArea;
    if (allowed & kDockBottom) areas |= Qt::BottomDockWidgetArea;
    d->setAllowedAreas(areas);
    if (content && content->Impl() && content->Impl()->widget) {
        d->setWidget(content->Impl()->widget);
        content->Impl()->widget->show();
    }
    f_->win->addDockWidget(DockArea(side), d);
    // The size counts across the docked edge: a width at the left or right, a height at the top or
    // bottom. Zero or less leaves the size to Qt.
    if (width > 0)
        f_->win->resizeDocks({d}, {width},
                             side == DockSide::Left || side == DockSide::Right ? Qt::Horizontal
                                                                               : Qt::Vertical);
    f_->docks[id] = d;
    return true;
}

void FrameWnd::ShowDockBar(int id, bool show) {
    auto it = f_->docks.find(id);
    if (it != f_->docks.end()) it->second->setHidden(!show);
}

bool FrameWnd::IsDockBarShown(int id) const {
    auto it = f_->docks.find(id);
    return it != f_->docks.end() && !it->second->isHidden();
}

DockSide FrameWnd::DockBarSide(int id) const {
    auto it = f_->docks.find(id);
    return it == f_->docks.end() ? DockSide::Top : SideOfDock(f_->win->dockWidgetArea(it->second));
}

// -- status bar

void FrameWnd::SetPaneText(int pane, std::string_view text) {
    if (pane >= 0 && pane < 4 && f_->panes[pane]) f_->panes[pane]->setText(ToQ(text));
}

std::string FrameWnd::PaneText(int pane) const {
    return pane >= 0 && pane < 4 && f_->panes[pane] ? FromQ(f_->panes[pane]->text())
                                                    : std::string();
}

void FrameWnd::ShowStatusBar(bool show) {
    if (f_->win) f_->win->statusBar()->setHidden(!show);
}

bool FrameWnd::IsStatusBarShown() const {
    return f_->win && !f_->win->statusBar()->isHidden();
}

// -- children

ChildFrame* FrameWnd::AddChild(std::unique_ptr<ChildFrame> child) {
    // The child was passed by value, so a refused one is deleted on return and the caller must not
    // use its old pointer.
    if (!f_->win || !child || child->frame_) return nullptr;
    ChildFrame* c = child.get();
    c->frame_ = this;
    auto* sub = new ZqSubWindow;
    auto* client = new QWidget;
    auto* lay = new QHBoxLayout(client);
    lay->setContentsMargins(0, 0, 0, 0);
    sub->setWidget(client);
    // The window's life is tied to the ChildFrame, whose destructor frees it; Qt must not delete
    // it on close.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    c->c_->sub = sub;
    c->c_->client = client;
    c->Impl()->Attach(sub);
    sub->onClose = [this, c] {
        for (auto& p : f_->children)
            if (p.get() == c) c->Close();
    };
    // Connected before the window joins the area, so that the place the area gives it is recorded
    // too.
    sub->place = &c->c_->place;
    // A child without a place of its own gets three quarters of the area,
    // where the area puts it.
    f_->mdi->addSubWindow(sub);
    if (!c->c_->place.normal.isEmpty()) {
        // The placement set before there was a window is now applied to it. Set copies it into
        // keep, which is the same object here.
        c->c_->place.Set(sub, c->c_->place.keep);
    } else {
        // An area of 800 by 600 gives a child of 600 by 450. When the area is only a few pixels
        // wide or high, the window keeps the size it has.
        const QSize area = f_->mdi->viewport()->size();
        if (area.width() > 4 && area.height() > 4)
            sub->resize(area.width() * 3 / 4, area.height() * 3 / 4);
    }
    f_->Title(c);
    sub->show();
    // Listed only after show: an activation signal sent while showing finds no match in the list,
    // so the child becomes active through the call below, fully set up.
    f_->children.push_back(std::move(child));
    f_->SetActive(c);
    return c;
}

std::vector<ChildFrame*> FrameWnd::Children() const {
    std::vector<ChildFrame*> out;
    for (auto& c : f_->children)
        out.push_back(c.get());
    return out;
}

ChildFrame* FrameWnd::ActiveChild() const {
    return f_->active;
}

void FrameWnd::ShowTabs(bool show) {
    f_->tabs = show;
    if (f_->mdi) f_->mdi->setViewMode(show ? QMdiArea::TabbedView : QMdiArea::SubWindowView);
    // The window titles depend on the view mode, so all of them are set again.
    for (auto& c : f_->children)
        f_->Title(c.get());
}

bool FrameWnd::TabsShown() const {
    return f_->tabs;
}

void FrameWnd::SetMinTrackSize(int width, int height) {
    if (f_->win) f_->win->setMinimumSize(width, height);
}

// -- recent files

void FrameWnd::SetRecentFiles(RecentFileList* list, int placeholderId,
                              std::function<void(const std::string&)> open) {
    // Only the pointer is kept, so the list has to stay alive as long as the frame uses it.
    f_->recent = list;
    f_->recentId = placeholderId;
    f_->openRecent = std::move(open);
    RecentFilesChanged();
}

void FrameWnd::RecentFilesChanged() {
    // Builds the current menu directly; MenuForActive would skip it because the id has not
    // changed.
    if (f_->win) f_->BuildMenu(f_->curMenu);
}

// -- placement

Placement FrameWnd::GetPlacement() const {
    return f_->place.Get(f_->win);
}

void FrameWnd::SetPlacement(const Placement& p) {
    f_->place.Set(f_->win, p);
}

// -- commands

std::vector<CmdTarget*> FrameWnd::Route() {
    // Most specific first: the active child's view, its document, the child itself, then the frame
    // and the application. Parts that are null are left out. The route is made anew for each query
    // and command, so it follows the active child.
    std::vector<CmdTarget*> r;
    if (ChildFrame* c = f_->active) {
        if (c->View()) r.push_back(c->View());
        if (c->Document()) r.push_back(c->Document());
        r.push_back(c);
    }
    r.push_back(this);
    if (app_) r.push_back(app_);
    return r;
}

CmdState FrameWnd::Update(int id, const std::string& text) {
    CmdState st;
    st.text = text;
    if (f_->IsRecent(id)) {
        // With recentId 100 and two entries, 100 and 101 are enabled and 102 is not.
        st.enabled = f_->recent && id - f_->recentId < int(f_->recent->Entries().size());
        return st;
    }
    CmdUI ui(id);
    auto route = Route();
    bool decided = false;
    // The first target with an update handler decides, even if it disables a command that a later
    // target could run.
    for (CmdTarget* t : route)
        if (t->OnUpdate(id, ui)) {
            decided = true;
            break;
        }
    if (decided) {
        st.enabled = ui.Enabled();
        st.checked = ui.Checked();
        if (ui.HasText()) st.text = ui.Text();
        return st;
    }
    // With no update handler on the route, a command is enabled when some target has a handler to
    // run it.
    for (CmdTarget* t : route)
        if (t->HasCommand(id)) st.enabled = true;
    return st;
}

CmdState FrameWnd::QueryCommand(int id) {
    auto it = f_->menuTexts.find(id);
    return Update(id, it == f_->menuTexts.end() ? std::string() : it->second);
}

bool FrameWnd::RunCommand(int id) {
    // The state is asked for again here, because a tool button can be up to a quarter of a second
    // behind and a shortcut's action is not greyed at all.
    if (!Update(id, {}).enabled) return false;
    // Counts down on every way out of the function. A command run inside another brings the depth
    // from 2 back to 1 and frees nothing; the outer one reaches 0 and frees what both retired.
    struct Depth {
        FrameImpl* f;
        explicit Depth(FrameImpl* f) : f(f) { ++f->commandDepth; }
        ~Depth() {
            if (--f->commandDepth == 0) f->FreeRetired();
        }
    } depth(f_.get());
    OnBeforeCommand(id);
    if (f_->IsRecent(id)) {
        // The handler may change the list: take the path first.
        std::string path = f_->recent->Entries()[size_t(id - f_->recentId)];
        if (f_->openRecent) f_->openRecent(path);
        return true;
    }
    // The route is made after OnBeforeCommand, which may have changed the active child. The loop
    // ends at the first target that takes the command, so pointers to a child that the handler
    // closed are not touched.
    for (CmdTarget* t : Route())
        if (t->OnCommand(id)) return true;
    return false;
}

bool FrameWnd::PressAccelerator(int key, uint8_t mods) {
    for (const Accelerator& a : f_->keys)
        if (a.key == key && a.mods == mods) return RunCommand(a.command);
    return false;
}

bool FrameWnd::PressToolButton(int barId, int command) {
    auto it = f_->bars.find(barId);
    // Follows what a user could click: a hidden bar or button runs nothing.
    if (it == f_->bars.end() || it->second.tb->isHidden()) return false;
    for (auto& b : it->second.buttons)
        if (b.first == command && b.second->isVisible()) return RunCommand(command);
    return false;
}

void FrameWnd::UpdateToolBars() {
    for (auto& [id, bar] : f_->bars) {
        // Hidden bars are not polled; they catch up at the next tick after they are shown.
        if (bar.tb->isHidden()) continue;
        for (auto& b : bar.buttons) {
            CmdState st = Update(b.first, {});
            b.second->setEnabled(st.enabled);
            b.second->setCheckable(st.checked != 0);
            b.second->setChecked(st.checked != 0);
        }
    }
}

CmdState FrameWnd::ToolButtonState(int barId, int command) const {
    // Reports what the button shows now, as UpdateToolBars last left it, without a fresh query.
    CmdState st;
    auto it = f_->bars.find(barId);
    if (it == f_->bars.end()) return st;
    for (auto& b : it->second.buttons)
        if (b.first == command) {
            st.enabled = b.second->isEnabled();
            st.checked = b.second->isChecked();
            st.text = FromQ(b.second->text());
        }
    return st;
}

Rect FrameWnd::ChildAreaRect() const {
    if (!f_->mdi || !f_->mdi->viewport()) return {};
    const QWidget* v = f_->mdi->viewport();
    const QPoint tl = v->mapToGlobal(QPoint(0, 0));
    // Screen coordinates, with right and bottom one past the last pixel.
    return Rect{tl.x(), tl.y(), tl.x() + v->width(), tl.y() + v->height()};
}

Rect FrameWnd::ToolButtonRect(int barId, int command) const {
    auto it = f_->bars.find(barId);
    if (it == f_->bars.end() || it->second.tb->isHidden()) return {};
    for (auto& b : it->second.buttons) {
        if (b.first != command || !b.second->isVisible()) continue;
        QWidget* w = it->second.tb->widgetForAction(b.second);
        if (!w) return {};
        QPoint tl = w->mapToGlobal(QPoint(0, 0));
        return Rect{tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
    }
    return {};
}

namespace {

// Asks the seam for a popup whose items show texts and of which the commands
// in enabled can be chosen; the chosen one, 0 for none.
int AskPopup(Wnd* owner, const MenuItem& popup,
             const std::function<std::string(const MenuItem&)>& text,
             const std::function<bool(const MenuItem&)>& enabled, int x, int y) {
    Request r;
    r.kind = RequestKind::Popup;
    r.caption = popup.text;
    // The request describes the popup as data: one line of text for each command, submenus
    // included, and in buttons the ids that may be chosen.
    std::vector<const MenuItem*> all;
    Collect(popup.items, all);
    for (auto* it : all) {
        if (!r.text.empty()) r.text += "\n";
        r.text += text(*it);
        if (enabled(*it)) r.buttons.push_back(it->id);
    }
    int chosen = CurrentSeam().PopupMenu(owner, r, popup, x, y);
    // An answer that is not among the enabled ids counts as no choice, whatever the seam returned.
    return std::find(r.buttons.begin(), r.buttons.end(), chosen) == r.buttons.end() ? 0 : chosen;
}

} // namespace

int FrameWnd::PopupMenu(const MenuItem& popup, int x, int y, bool run) {
    // All states are taken once before the popup opens, so texts and enabled commands belong to
    // the same moment.
    std::map<int, CmdState> states;
    for (auto* it : [&] {
             std::vector<const MenuItem*> all;
             Collect(popup.items, all);
             return all;
         }())
        states[it->id] = Update(it->id, it->text);
    int chosen = AskPopup(
        this, popup, [&](const MenuItem& it) { return states[it.id].text; },
        [&](const MenuItem& it) { return states[it.id].enabled; }, x, y);
    // RunCommand checks the state again, since it may have changed while the popup was open. The
    // chosen id is returned whether or not the command ran.
    if (chosen && run) RunCommand(chosen);
    return chosen;
}

int PopupMenuAt(Wnd* owner, const MenuItem& popup, const std::vector<int>& enabled, int x, int y) {
    // No routing here: the caller names the commands that can be chosen and acts on the answer
    // itself.
    return AskPopup(
        owner, popup, [](const MenuItem& it) { return it.text; },
        [&](const MenuItem& it) {
            return std::find(enabled.begin(), enabled.end(), it.id) != enabled.end();
        },
        x, y);
}

bool FrameWnd::Close() {
    if (f_->closed) return true;
    if (!OnClose()) return false;
    // Closes from the last child to the first; each Close that succeeds takes one off the list,
    // which ends the loop. If a child refuses, the frame stays open, but the children closed
    // before it are gone.
    while (!f_->children.empty())
        if (!f_->children.back()->Close()) return false;
    f_->closed = true;
    f_->idle.stop();
    // Hidden, not deleted: the window goes with the destructor, as Close may be running from one
    // of its commands.
    if (f_->win) f_->win->hide();
    return true;
}

// ---- the program's popup ----

namespace {
void FillPopup(QMenu* menu, const std::vector<MenuItem>& items, const std::vector<int>& enabled) {
    for (const auto& it : items) {
        if (it.kind == MenuItem::Kind::Separator) {
            menu->addSeparator();
        } else if (it.kind == MenuItem::Kind::Popup) {
            FillPopup(menu->addMenu(ToQ(it.text)), it.items, enabled);
        } else {
            QAction* a = menu->addAction(ToQ(it.text));
            a->setData(it.id);
            a->setEnabled(std::find(enabled.begin(), enabled.end(), it.id) != enabled.end());
        }
    }
}
} // namespace

int Seam::PopupMenu(Wnd* owner, const Request& r, const MenuItem& popup, int x, int y) {
    QWidget* parent = owner && owner->Impl() ? owner->Impl()->widget.data() : nullptr;
    QMenu menu(parent);
    FillPopup(&menu, popup.items, r.buttons);
    // Blocks in a loop of its own until the menu is gone; x and y are screen coordinates.
    // Dismissing the menu gives a null action, answered as 0.
    QAction* a = menu.exec(QPoint(x, y));
    return a ? a->data().toInt() : 0;
}

} // namespace pui
