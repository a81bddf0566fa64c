// Services of the desktop: start-up of the layer, events, cursor, beep, focus
// tracking, help topics, clipboard, drag and drop targets, the user's
// settings store and pictures of windows.
#pragma once

#include "platform/ui/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pui {

class Wnd;

// Starts the toolkit when it is not running yet (any window does this).
void EnsureApp();
// Runs the queued events: posted messages, due timers, repaints.
void ProcessEvents();
// The program's event loop: runs until QuitEventLoop, answers its code.
int RunEventLoop();
void QuitEventLoop(int code = 0);
// The program's main window (owner of message boxes without one).
void SetMainWindow(Wnd* w);
Wnd* GetMainWindow();
bool IsAppActive();

enum class Cursor { Arrow, Wait, Move, Cross, SizeAll, No };
// Sets the cursor shown over the program; answers the one it replaces.
Cursor SetCursor(Cursor c);
Cursor GetCursor();
class WaitCursor {
public:
    WaitCursor() : prev_(SetCursor(Cursor::Wait)) {}
    ~WaitCursor() { SetCursor(prev_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    Cursor prev_;
};

void Beep();
int BeepCount(); // beeps so far (tests)

// The width of a vertical scroll bar, in pixels (the system metric).
int VScrollBarWidth();

// The lines one notch of the mouse wheel scrolls: the desktop's setting
// (three unless the user changed it).
int WheelScrollLines();

// The modifier keys held down now: bits kAccCtrl 1, kAccShift 2, kAccAlt 4.
// Tests put in what the keyboard would say (-1 goes back to the keyboard).
uint8_t KeyModifiers();
void SetKeyModifiersForTest(int mods);

// Focus tracking: the listener hears every change of the focused window.
using FocusListener = std::function<void(Wnd* lost, Wnd* gained)>;
int AddFocusListener(FocusListener l);
void RemoveFocusListener(int handle);
Wnd* GetFocus();

// Window notices: the listener hears of each window whose native window goes
// away (destroyed, or taken down with its dialog's controls), before it goes.
using DestroyListener = std::function<void(Wnd* w)>;
int AddDestroyListener(DestroyListener l);
void RemoveDestroyListener(int handle);
void NotifyWindowDestroyed(Wnd* w); // the layer's own windows, and tests

// The application's activation: the listener hears each change.
using ActivationListener = std::function<void(bool active)>;
int AddActivationListener(ActivationListener l);
void RemoveActivationListener(int handle);
void NotifyAppActivation(bool active); // the layer's own notice, and tests

// Help topics by number; the program installs the viewer.
void SetHelpHandler(std::function<void(int topic)> h);
void ShowHelpTopic(int topic);

// Clipboard and drag data: the text (Windows-1252), a packed DIB and private
// formats registered by name, each as bytes.
enum : uint32_t { kClipText = 1, kClipDib = 8 };
uint32_t RegisterClipboardFormat(const std::string& name); // 0xC000 and up; the same id for a name
std::string ClipboardFormatName(uint32_t format);

class ClipData {
public:
    void SetText(std::string_view cp1252);
    bool HasText() const { return Has(kClipText); }
    std::string Text() const;
    void SetDib(std::vector<uint8_t> packedDib);
    bool HasDib() const { return Has(kClipDib); }
    std::vector<uint8_t> Dib() const;
    void Set(uint32_t format, std::vector<uint8_t> bytes);
    bool Has(uint32_t format) const { return data_.count(format) != 0; }
    const std::vector<uint8_t>* Get(uint32_t format) const;
    std::vector<uint32_t> Formats() const;
    bool Empty() const { return data_.empty(); }
    void Clear() { data_.clear(); }

private:
    std::map<uint32_t, std::vector<uint8_t>> data_;
};

bool ClipboardSet(const ClipData& data); // replaces the clipboard's contents
bool ClipboardGet(ClipData& out);        // every format the layer can read
bool ClipboardHas(uint32_t format);
void ClipboardClear();

// A window that accepts dropped data of some formats.
class DropTarget {
public:
    virtual ~DropTarget() = default;
    virtual uint32_t OnDragOver(const ClipData& data, int x, int y, uint32_t allowed) = 0;
    virtual bool OnDrop(const ClipData& data, int x, int y, uint32_t effect) = 0;
    virtual void OnDragLeave() {}
};
void SetDropTarget(Wnd* w, std::shared_ptr<DropTarget> target, std::vector<uint32_t> formats);
// Delivers a drop as the toolkit would (tests, and the test seam's drags):
// answers the effect the target took.
uint32_t SimulateDrop(Wnd* w, const ClipData& data, int x, int y, uint32_t allowed);

// The user's settings store, in place of the registry: a file under the XDG
// config folder, <config>/<company>/<application>.conf, written atomically
// at each change. Texts are Windows-1252 (kept as UTF-8 in the file).
class Settings {
public:
    Settings(std::string company, std::string application);
    // Another folder in place of the XDG config folder (tests).
    Settings(std::string company, std::string application, std::string configFolder);
    const std::string& Path() const { return path_; }
    bool Reload();
    std::string GetString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;
    int GetInt(std::string_view section, std::string_view key, int def = 0) const;
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);
    std::vector<std::string> Keys(std::string_view section) const;

private:
    bool Save();
    std::string path_;
    std::map<std::string, std::map<std::string, std::string>> data_; // UTF-8 in memory
};

// The desktop's message-box icons (kMbIconStop, ...) as pictures; empty for 0.
struct Image;
Image StandardIcon(uint32_t mbIcon);

// Native windows inside the window (a diagnostic: the grid holds none per cell).
int ChildWindowCount(const Wnd& w);

// Renders the window as it is now, into an image or a PNG file.
Image GrabWindow(Wnd& w);
bool SaveWindowPng(Wnd& w, const std::string& path);

} // namespace pui
