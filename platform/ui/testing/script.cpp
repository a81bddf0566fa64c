/*
 * Plays the user's part when the program under test asks for something modal. Builder calls queue
 * answers; a request arrives through one of the seam overrides, which enters InModalLoop, offers
 * the request to the random user and otherwise has Take match it with the front answer. The random
 * user steps in only once the queue is empty. A dialog's action can raise further requests, which
 * come back into the same Script while the outer one is still being answered, so state shared by
 * the overrides must survive that. Text checks run when a dialog has been built and again after
 * its scripted answer.
 */
#include "platform/ui/testing/script.h"

#include "platform/base/files.h"
#include "platform/ui/toolwnd.h"

#include <gtest/gtest.h>

#include "platform/ui/frame.h"
#include "platform/ui/internal.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPointer>

#include <cstdlib>

namespace pui::testing {

namespace {
const char* KindName(RequestKind k) {
    switch (k) {
    case RequestKind::Dialog:
        return "a modal dialog";
    case RequestKind::Sheet:
        return "a property sheet";
    case RequestKind::MessageBox:
        return "a message box";
    case RequestKind::OpenFile:
        return "an open-file dialog";
    case RequestKind::SaveFile:
        return "a save-file dialog";
    case RequestKind::Folder:
        return "a folder dialog";
    case RequestKind::Colour:
        return "a colour dialog";
    case RequestKind::Font:
        return "a font dialog";
    case RequestKind::Print:
        return "a print dialog";
    case RequestKind::DragDrop:
        return "a drag";
    case RequestKind::Popup:
        return "a popup menu";
    }
    // Reached by a kind that has no case above; the names serve only the failure messages.
    return "?";
}

// Every dialog a test builds shows its texts whole; every dialog and sheet
// that a script answers also shows them uncovered by other controls, and its
// buttons whole: once initialised, and again as the script leaves it. (A
// template built without its dialog's code may stack controls that its code
// shows one at a time.)
bool AnsweredByScript(TopWnd& w) {
    // For a page the question goes to the sheet that holds it; a page without a sheet counts as
    // not answered by a script.
    if (auto* page = dynamic_cast<PropertyPage*>(&w))
        return page->Sheet() && page->Sheet()->InModalRun();
    return w.InModalRun();
}

void CheckTextsFit(TopWnd& w, const char* when) {
    // ADD_FAILURE does not stop the test, so one pass reports every fault found and the dialog is
    // still answered afterwards.
    for (const TextMisfit& m : FindTextMisfits(w))
        ADD_FAILURE() << "dialog " << m.dialogId << ", control " << m.controlId << " " << when
                      << ": its text does not show whole: \"" << m.text << "\"";
    for (const std::string& f : FindSheetFaults(w))
        ADD_FAILURE() << f << " " << when;
    if (!AnsweredByScript(w)) return;
    for (const std::string& f : FindOverlaps(w))
        ADD_FAILURE() << f << " " << when;
}

// Shared by all scripts in the process and not reset when one is destroyed, so a test that turns
// it on must turn it off again or later tests run with it.
bool gModalLoops = false;

// The answer f gives, given from an event loop of its own when modal loops
// are on.
template <class F> auto InModalLoop(F&& f) -> decltype(f()) {
    if (!gModalLoops) return f();
    decltype(f()) out{};
    bool answered = false;
    QEventLoop loop;
    // The call is queued so that f runs inside exec(), after the events already posted at the same
    // priority. A direct call would run f before the loop had delivered anything.
    QMetaObject::invokeMethod(
        &loop,
        [&] {
            out = f();
            answered = true;
            loop.quit();
        },
        Qt::QueuedConnection);
    loop.exec();
    if (!answered) out = f(); // a loop that would not run (the program quitting)
    return out;
}

// The initialiser runs with the program's other static objects, so the check after building covers
// dialogs in tests that create no Script at all. The constant exists only to make that happen.
const bool kFitCheckInstalled = [] {
    SetDialogBuiltObserver([](TopWnd& w) { CheckTextsFit(w, "after its initialisation"); });
    return true;
}();
} // namespace

Script::Script() {
    EnsureApp();
    // The seam in place before is kept and put back by the destructor, so scripts can be nested.
    // They must be destroyed in the reverse order of their creation, or a seam that is already
    // gone would be installed again.
    previous_ = SetSeam(this);
    if (const char* dir = std::getenv("ZQ_DLGSHOT_DIR")) pictures_ = dir;
}

Script::~Script() {
    SetSeam(previous_);
    if (!answers_.empty())
        ADD_FAILURE() << answers_.size() << " scripted answer(s) were never asked for; the first "
                      << "was for " << KindName(answers_.front().kind);
}

namespace {
// The item of the command in the frame's menus, and the menu holding it.
QAction* FindMenuItem(FrameWnd& frame, int command, QMenu** holder) {
    auto* win = qobject_cast<QMainWindow*>(frame.Impl() ? frame.Impl()->widget.data() : nullptr);
    if (!win) return nullptr;
    // Searches depth first and stops at the first match. An action with a submenu is only
    // descended into, never matched itself. An action without data reads as 0, so a command of 0
    // would match the first such item.
    std::function<QAction*(QMenu*)> find = [&](QMenu* m) -> QAction* {
        for (QAction* a : m->actions()) {
            if (a->menu()) {
                if (QAction* hit = find(a->menu())) return hit;
            } else if (!a->isSeparator() && a->data().toInt() == command) {
                *holder = m;
                return a;
            }
        }
        return nullptr;
    };
    for (QAction* a : win->menuBar()->actions())
        if (a->menu())
            if (QAction* hit = find(a->menu())) return hit;
    return nullptr;
}
} // namespace

bool HasMenuItem(FrameWnd& frame, int command) {
    QMenu* holder = nullptr;
    return FindMenuItem(frame, command, &holder) != nullptr;
}

bool ChooseMenuItem(FrameWnd& frame, int command) {
    QMenu* holder = nullptr;
    QAction* item = FindMenuItem(frame, command, &holder);
    if (!item) return false;
    holder->popup(QPoint(0, 0)); // its items are updated as it opens
    if (!item->isEnabled()) {
        holder->hide();
        return false;
    }
    // Enter works on the menu's active action, so the item must be made active before the key is
    // sent.
    holder->setActiveAction(item);
    // The menu is still in use until the key's handling returns (Qt's own
    // code writes to it after the command): freeing it sooner is a fault
    // that the sanitizers cannot see in the library's code.
    QPointer<QMenu> alive(holder);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // sendEvent delivers the key at once instead of queueing it, so whatever the item runs
    // directly, nested modal requests included, is over before the pointer is tested.
    QCoreApplication::sendEvent(holder, &enter);
    if (!alive)
        ADD_FAILURE() << "the menu holding command " << command
                      << " was freed while its item was being chosen";
    return true;
}

void Script::SetModalLoops(bool on) {
    gModalLoops = on;
}

// The reference points into shown_ and holds only until the next request is recorded. Before the
// first request a static empty one is returned, so the reference is valid then too.
const Request& Script::Last() const {
    static const Request none;
    return shown_.empty() ? none : shown_.back();
}

Script& Script::Add(Answer a) {
    answers_.push_back(std::move(a));
    return *this;
}

Script& Script::Dialog(int templateId, std::function<void(TopWnd&)> action) {
    Answer a;
    a.kind = RequestKind::Dialog;
    a.templateId = templateId;
    a.dialog = std::move(action);
    return Add(std::move(a));
}

// The ids are captured by value because the action runs long after this call has returned. The
// button must also end the dialog, since AnswerModal reports one that the action leaves open.
Script& Script::Press(int templateId, int buttonId) {
    return Dialog(templateId, [buttonId, templateId](TopWnd& w) {
        if (!w.Press(buttonId))
            ADD_FAILURE() << "button " << buttonId << " of dialog " << templateId
                          << " is missing, hidden or disabled";
    });
}

Script& Script::Key(int templateId, int key) {
    return Dialog(templateId, [key](TopWnd& w) { w.PressKey(key); });
}

Script& Script::Sheet(std::function<void(PropertySheet&)> action) {
    Answer a;
    a.kind = RequestKind::Sheet;
    // The dereference relies on a Sheet request coming with a window whose AsSheet() is not null;
    // Take has compared the kind before this runs. With templateId left at 0, any sheet fits.
    a.dialog = [action = std::move(action)](TopWnd& w) { action(*w.AsSheet()); };
    return Add(std::move(a));
}

Script& Script::MsgBox(int answer) {
    Answer a;
    a.kind = RequestKind::MessageBox;
    a.button = answer;
    return Add(std::move(a));
}

Script& Script::OpenFile(std::string path, int filterIndex) {
    Answer a;
    a.kind = RequestKind::OpenFile;
    a.paths = {std::move(path)};
    a.filterIndex = filterIndex;
    return Add(std::move(a));
}

// An empty list acts as a cancel, because FileDialog refuses an answer without paths.
Script& Script::OpenFiles(std::vector<std::string> paths) {
    Answer a;
    a.kind = RequestKind::OpenFile;
    a.paths = std::move(paths);
    return Add(std::move(a));
}

Script& Script::SaveFile(std::string path, int filterIndex) {
    Answer a;
    a.kind = RequestKind::SaveFile;
    a.paths = {std::move(path)};
    a.filterIndex = filterIndex;
    return Add(std::move(a));
}

Script& Script::Folder(std::string path) {
    Answer a;
    a.kind = RequestKind::Folder;
    a.paths = {std::move(path)};
    return Add(std::move(a));
}

Script& Script::PickColour(Colour c) {
    Answer a;
    a.kind = RequestKind::Colour;
    a.colour = c;
    return Add(std::move(a));
}

Script& Script::PickFont(FontChoice f) {
    Answer a;
    a.kind = RequestKind::Font;
    a.font = std::move(f);
    return Add(std::move(a));
}

Script& Script::Print(PrintChoice p) {
    Answer a;
    a.kind = RequestKind::Print;
    a.print = std::move(p);
    return Add(std::move(a));
}

Script& Script::Drop(std::function<uint32_t(const ClipData&)> action) {
    Answer a;
    a.kind = RequestKind::DragDrop;
    a.drop = std::move(action);
    return Add(std::move(a));
}

Script& Script::Popup(int command) {
    Answer a;
    a.kind = RequestKind::Popup;
    a.button = command;
    return Add(std::move(a));
}

// No templateId is set, so a cancelled dialog or sheet is matched by its kind alone.
Script& Script::Cancel(RequestKind kind) {
    Answer a;
    a.kind = kind;
    a.cancel = true;
    return Add(std::move(a));
}

Script& Script::RandomUser(uint32_t seed, std::string folder) {
    random_ = true;
    // Setting the state restarts the walk. A run repeats only while the program makes the same
    // requests in the same order, since each draw moves the one sequence on.
    state_ = seed;
    folder_ = std::move(folder);
    return *this;
}

// Queued answers go first: while one is left, even one that will not fit, the request is Take's.
// When this returns true the request has already been recorded and counted, so an override calls
// it once and must not call Take as well.
bool Script::Random(const Request& r) {
    if (!random_ || !answers_.empty()) return false;
    shown_.push_back(r);
    ++randomAnswers_;
    return true;
}

uint32_t Script::Draw(uint32_t n) {
    // splitmix64: the same seed gives the same walk on every machine.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // With n = 4 the result is 0 to 3, so a caller's Draw(4) == 0 is a one in four chance. Draw(0)
    // gives 0 but still advances the state.
    return n ? uint32_t(z % n) : 0;
}

// Text as a user might type it (Windows-1252). Never a path separator: what
// is typed names no file outside the folder.
std::string Script::RandomText() {
    static const char kWord[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    static const char* const kOdd[] = {"0",   "-1",     "99999999999", "3.5",
                                       "1,5", "%s%n%d", "\\",          "\"'<>&|;",
                                       "*?",  " ",      "12/31/2026"};
    std::string t;
    // Draws 0 to 3 pick a special sort of text; 4, 5 and 6 all reach the default, so three texts
    // in seven are plain ones of 1 to 12 characters.
    switch (Draw(7)) {
    case 0:
        return t;
    case 1:
        return kOdd[Draw(sizeof kOdd / sizeof kOdd[0])];
    case 2: // long
        // Gives 200 to 4199 characters. The "- 1" below keeps the array's closing zero byte out of
        // the draw.
        for (uint32_t n = 200 + Draw(4000); n > 0; --n)
            t += kWord[Draw(sizeof kWord - 1)];
        return t;
    case 3: // beyond ASCII
        for (uint32_t n = 1 + Draw(40); n > 0; --n)
            t += Draw(2) ? char(0x80 + Draw(0x80)) : kWord[Draw(sizeof kWord - 1)];
        return t;
    default:
        for (uint32_t n = 1 + Draw(12); n > 0; --n)
            t += kWord[Draw(sizeof kWord - 1)];
        return t;
    }
}

void Script::RandomActions(TopWnd& w) {
    // depth_ is already 1 for the outermost dialog, so from the fourth level down a dialog gets no
    // actions and is only closed. This curbs dialogs that keep opening others. Elsewhere there are
    // 0 to 11 actions.
    const uint32_t actions = depth_ > 3 ? 0 : Draw(12);
    for (uint32_t i = 0; i < actions && !w.IsEnded(); ++i) {
        PropertySheet* sheet = w.AsSheet();
        // About one action in four on a sheet changes the page. A wizard is moved by its own
        // buttons, Next twice as often as Back, so that its checks on leaving a page are
        // exercised.
        if (sheet && sheet->GetPageCount() > 0 && Draw(4) == 0) {
            if (sheet->IsWizard())
                sheet->Press(Draw(3) ? kIdWizNext : kIdWizBack);
            else
                sheet->SetActivePage(int(Draw(uint32_t(sheet->GetPageCount()))));
            continue;
        }
        // The type is qualified because Script's own member Dialog hides its name here.
        pui::Dialog* d = sheet ? sheet->GetActivePage() : w.AsDialog();
        if (!d) break;
        // Gathered anew for each action, since the one before may have hidden, disabled or
        // replaced controls or changed the page.
        std::vector<Control*> usable;
        for (Control* c : d->Controls())
            if (c && c->Exists() && c->IsVisible() && c->IsEnabled()) usable.push_back(c);
        if (usable.empty()) continue;
        Control* c = usable[Draw(uint32_t(usable.size()))];
        switch (c->Kind()) {
        case CtlKind::Edit:
        case CtlKind::Rich:
            c->Type(RandomText());
            break;
        case CtlKind::Combo:
            if (Draw(4) == 0 || c->GetCount() == 0)
                c->Type(RandomText());
            else
                c->Choose(int(Draw(uint32_t(c->GetCount()))));
            break;
        case CtlKind::List:
            // Draw(0) would give entry 0, which an empty list does not have.
            if (c->GetCount() == 0) break;
            if (Draw(5) == 0)
                c->DoubleClick(int(Draw(uint32_t(c->GetCount()))));
            else
                c->Choose(int(Draw(uint32_t(c->GetCount()))));
            break;
        case CtlKind::Check:
        case CtlKind::Radio:
        case CtlKind::Button:
        case CtlKind::IconButton:
        case CtlKind::Custom:
            c->Click();
            break;
        default:
            break;
        }
    }
    // Closed by one of its buttons when it has one that works, else by Esc.
    static const int kSheetEnds[] = {kIdOk, kIdCancel, kIdWizFinish, kIdWizNext};
    static const int kDialogEnds[] = {kIdOk, kIdCancel, kIdYes, kIdNo};
    const bool sheet = w.AsSheet() != nullptr;
    // A drawn button may be missing or may not end the window (Next may just turn a page), so up
    // to three are tried. AnswerModal closes what is still open.
    for (int tries = 0; tries < 3 && !w.IsEnded(); ++tries)
        w.Press(sheet ? kSheetEnds[Draw(4)] : kDialogEnds[Draw(4)]);
}

std::string Script::RandomFile(const FileDialogArgs& a) {
    std::vector<pbase::DirEntry> all;
    pbase::ListDir(folder_, "*", all);
    std::vector<std::string> files;
    for (const pbase::DirEntry& e : all)
        if (!e.isDir) files.push_back(e.name);
    // Mostly a file of the default extension, as the dialog's filter shows.
    std::vector<std::string> fitting;
    if (!a.defaultExt.empty())
        for (const std::string& f : files)
            if (pbase::WildcardMatch("*." + a.defaultExt, f)) fitting.push_back(f);
    // When some files have the default extension, three draws in four choose among those;
    // otherwise all the files are candidates.
    const std::vector<std::string>& from = !fitting.empty() && Draw(4) ? fitting : files;
    // A save takes a new name half the time, and whenever there is no file to pick. Only twenty
    // names exist, "soak 0" to "soak 19", so a long run comes back to files it has already
    // written.
    if (a.save && (from.empty() || Draw(2))) {
        std::string name = "soak " + std::to_string(Draw(20));
        if (!a.defaultExt.empty()) name += "." + a.defaultExt;
        return pbase::PathJoin(folder_, name);
    }
    // An empty path tells FileDialog that there is nothing to open, and it answers with a cancel.
    if (from.empty()) return std::string();
    return pbase::PathJoin(folder_, from[Draw(uint32_t(from.size()))]);
}

const Script::Answer* Script::Take(const Request& r) {
    // Recorded before any check, so Shown() also lists requests that were unscripted or did not
    // fit.
    shown_.push_back(r);
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted " << r.Describe();
        return nullptr;
    }
    // The answer leaves the queue even when it does not fit. One unexpected request therefore uses
    // up an answer meant for another, and the failures after it may only follow from the first.
    Answer a = std::move(answers_.front());
    answers_.pop_front();
    bool fits = a.kind == r.kind && (a.templateId == 0 || a.templateId == r.templateId);
    if (!fits) {
        ADD_FAILURE() << "the script expected " << KindName(a.kind)
                      << (a.templateId ? " " + std::to_string(a.templateId) : std::string())
                      << " but the program showed " << r.Describe();
        return nullptr;
    }
    // There is a single current_, so the next Take overwrites what the returned pointer shows. A
    // callback that may raise requests has to be copied out before it is called, or it would be
    // replaced while running.
    current_ = std::move(a);
    return &current_;
}

int Script::RunModal(TopWnd& w, const Request& r) {
    return InModalLoop([&] { return AnswerModal(w, r); });
}

int Script::AnswerModal(TopWnd& w, const Request& r) {
    // A window that does its work from a message it posted to itself and
    // then ends (a progress window) asks nothing of the user.
    w.DeliverPosted();
    if (w.IsEnded()) {
        // Kept apart from shown_ and no answer is used up, so a script needs no entry for such a
        // window.
        ended_.push_back(r);
        return w.Result();
    }
    if (Random(r)) {
        w.Show(true);
        ++depth_;
        RandomActions(w);
        --depth_;
        // Esc goes first to give the window's own cancel handling its chance. EndDialog follows
        // for a window that ignores Esc, so that the request still comes back with a result.
        if (!w.IsEnded()) w.PressKey(kKeyEscape);
        if (!w.IsEnded()) w.EndDialog(kIdCancel);
        return w.Result();
    }
    const Answer* a = Take(r);
    w.Show(true);
    if (a && !a->cancel && a->dialog) {
        auto action = a->dialog; // the action may ask for further answers
        action(w);
        if (!w.IsEnded()) ADD_FAILURE() << "the script left " << r.Describe() << " open";
    } else if (a && a->cancel) {
        w.PressKey(kKeyEscape);
    }
    // The action has normally ended the window by now, so this check and the picture below depend
    // on an ended window keeping its controls.
    CheckTextsFit(w, "as the script left it");
    if (!pictures_.empty()) {
        static int count = 0; // over the whole test program: names stay apart
        std::string name =
            pictures_ + "/" + std::to_string(r.templateId) + "-" + std::to_string(++count) + ".png";
        SaveWindowPng(w, name);
    }
    // Unanswered: as the user's Esc would, else closed as cancelled.
    if (!w.IsEnded()) w.PressKey(kKeyEscape);
    if (!w.IsEnded()) w.EndDialog(kIdCancel);
    return w.Result();
}

int Script::MessageBox(Wnd*, const Request& r, uint32_t style) {
    return InModalLoop([&]() -> int {
        if (Random(r))
            return r.buttons.empty() ? MessageBoxCancelAnswer(style)
                                     : r.buttons[Draw(uint32_t(r.buttons.size()))];
        const Answer* a = Take(r);
        if (!a || a->cancel) return MessageBoxCancelAnswer(style);
        // An answer must be one of the buttons the box really offers: a scripted Yes to a box with
        // only OK fails the test and is turned into the box's cancel answer.
        bool offered = false;
        for (int b : r.buttons)
            offered |= b == a->button;
        if (!offered) {
            ADD_FAILURE() << "the script answered " << a->button << " to " << r.Describe();
            return MessageBoxCancelAnswer(style);
        }
        return a->button;
    });
}

bool Script::FileDialog(Wnd*, const Request& r, FileDialogArgs& args) {
    return InModalLoop([&]() -> bool {
        if (Random(r)) {
            if (Draw(5) == 0) return false;
            const std::string path = RandomFile(args);
            if (path.empty()) return false;
            // Both fields are filled, so a program reading either one sees the same choice.
            // RandomFile has dealt with the extension already.
            args.fileName = path;
            args.fileNames = {path};
            return true;
        }
        const Answer* a = Take(r);
        if (!a || a->cancel || a->paths.empty()) return false;
        args.fileNames = a->paths;
        args.fileName = a->paths.front();
        // 0 means that the script named no filter, so the index the program passed in stays.
        if (a->filterIndex) args.filterIndex = a->filterIndex;
        // A typed name without an extension takes the default one.
        if (!args.defaultExt.empty()) {
            for (auto& p : args.fileNames) {
                size_t slash = p.find_last_of('/');
                // With a default of "txt", the last dot of "/tmp/a.b/c" stands before the last
                // slash and belongs to a folder, so the path becomes "/tmp/a.b/c.txt";
                // "/tmp/c.dat" stays as it is.
                size_t dot = p.find_last_of('.');
                if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                    p += "." + args.defaultExt;
            }
            // Copied again because the first path may just have gained its extension.
            args.fileName = args.fileNames.front();
        }
        return true;
    });
}

bool Script::FolderDialog(Wnd*, const Request& r, std::string& folder) {
    return InModalLoop([&]() -> bool {
        if (Random(r)) {
            if (Draw(4) == 0) return false;
            folder = folder_;
            return true;
        }
        const Answer* a = Take(r);
        if (!a || a->cancel || a->paths.empty()) return false;
        folder = a->paths.front();
        return true;
    });
}

bool Script::ColourDialog(Wnd*, const Request& r, Colour& c) {
    return InModalLoop([&]() -> bool {
        if (Random(r)) {
            if (Draw(4) == 0) return false;
            // The draw stays below 0x1000000, so only the low 24 bits are ever set.
            c = Colour(Draw(0x1000000));
            return true;
        }
        const Answer* a = Take(r);
        if (!a || a->cancel) return false;
        c = a->colour;
        return true;
    });
}

bool Script::FontDialog(Wnd*, const Request& r, FontChoice& f) {
    return InModalLoop([&]() -> bool {
        // The random user makes no choice of font: the request is recorded and counted, then
        // cancelled with f untouched.
        if (Random(r)) return false;
        const Answer* a = Take(r);
        if (!a || a->cancel) return false;
        f = a->font;
        return true;
    });
}

bool Script::PrintDialog(Wnd*, const Request& r, PrintChoice& p) {
    return InModalLoop([&]() -> bool {
        if (Random(r)) return false;
        const Answer* a = Take(r);
        if (!a || a->cancel) return false;
        p = a->print;
        return true;
    });
}

uint32_t Script::DragDrop(Wnd*, const Request& r, const ClipData& d, uint32_t allowed) {
    return InModalLoop([&]() -> uint32_t {
        if (Random(r)) return kDropNone;
        const Answer* a = Take(r);
        if (!a || a->cancel || !a->drop) return kDropNone;
        auto action = a->drop;
        // The mask drops any effect the source did not allow: an action returning 2 where only 1
        // is allowed gives 0.
        return action(d) & allowed;
    });
}

int Script::PopupMenu(Wnd*, const Request& r, const MenuItem&, int, int) {
    return InModalLoop([&]() -> int {
        if (Random(r))
            return r.buttons.empty() || Draw(4) == 0 ? 0
                                                     : r.buttons[Draw(uint32_t(r.buttons.size()))];
        const Answer* a = Take(r);
        if (!a || a->cancel) return 0;
        // The command must be among those the request lists; any other fails the test and returns
        // 0, the same as a menu closed without a choice.
        for (int b : r.buttons)
            if (b == a->button) return a->button;
        ADD_FAILURE() << "the script chose " << a->button << ", not an enabled item of "
                      << r.Describe();
        return 0;
    });
}

} // namespace pui::testing

// fontconfig and Qt's font and style caches live until the process ends;
// weak, so that a test program with suppressions of its own keeps those.
extern "C" __attribute__((weak, visibility("default"), used)) const char*
__lsan_default_suppressions() {
    // LeakSanitizer reads one pattern per line and leaves out leaks whose call stack matches one.
    // That also hides a leak of the program's own if it was allocated through these libraries.
    return "leak:libfontconfig\nleak:libQt6Gui\nleak:libQt6Widgets\nleak:libfreetype\n";
}
