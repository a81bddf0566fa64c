// Inside the layer only: the Qt side of the windows.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "platform/ui/wnd.h"

#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>

class QTabBar;
class QMimeData;

namespace pui {

QString ToQ(std::string_view cp1252);
std::string FromQ(const QString& s);
// Text of a control without its mnemonic marks ("&Name" shows "Name").
QString StripMnemonic(const QString& s);

// Equal but for the case of ASCII letters.
bool SameNoCase(std::string_view a, std::string_view b);

const QFont& DialogFont();
// Width of the text in horizontal dialog units (its widest line).
int TextWidthDlu(const std::string& cp1252);
QImage ToQImage(const Image& img);
Image ToImage(const QPixmap& pixmap);
QColor ToQColor(Colour c);
Colour FromQColor(const QColor& c);

// A posted window message.
class MsgEvent : public QEvent {
public:
    static QEvent::Type Kind();
    MsgEvent(uint32_t m, uintptr_t w, intptr_t l) : QEvent(Kind()), msg(m), wParam(w), lParam(l) {}
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

// Receives the timers and posted messages of one Wnd; dies with it, so
// nothing arrives for a window that is gone.
class WndHost : public QObject {
public:
    explicit WndHost(Wnd* w) : wnd(w) {}
    Wnd* wnd;

protected:
    void timerEvent(QTimerEvent* e) override;
    bool event(QEvent* e) override;
};

// While a busy run lets the event loop run, a message posted to a window
// other than its progress window is held until the run ends (busy.cpp).
bool BusyHoldsMessage(WndHost* host, const MsgEvent& m);

struct WndImpl {
    explicit WndImpl(Wnd* w);
    ~WndImpl();
    Wnd* self;
    QPointer<QWidget> widget;
    int id = -1;
    Wnd* parent = nullptr;
    WndHost host;
    std::map<int, int> timers; // our id -> Qt's timer id

    // Up-down, progress, colour well.
    int low = 0, high = 100, pos = 0;
    Control* buddy = nullptr;
    Colour colour = 0;
    // Radio group: the index of the first radio button of its group.
    int radioGroup = -1;
    // Custom controls.
    uint32_t classStyle = 0;
    QString customText;
    bool programmatic = false; // a change made by code: no user notice
    // Sheets.
    QTabBar* tabs = nullptr;
    QWidget* pageFrame = nullptr;
    // Grid model and view helpers.
    std::unique_ptr<QObject> extra;
    // Keys and wheel turns the program sees first (SetKeyFilter).
    std::function<bool(int, int)> keyFilter;
    std::function<bool(int)> wheelFilter;
    std::unique_ptr<QObject> inputFilter;

    void Attach(QWidget* w); // binds the widget and records the mapping
    // Unbinds the widget, hides it and deletes it from the event loop (it may
    // be inside one of its own signals).
    void Discard();
    static Wnd* FromWidget(const QWidget* w);
    static void CallMessage(Wnd* w, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                            intptr_t* result);
    static void CallTimer(Wnd* w, int id);
    static WndImpl* Of(const Wnd* w) { return w ? w->impl_.get() : nullptr; }
};

// Builds the controls of a template.
struct ControlFactory {
    static std::unique_ptr<Control> Make(Dialog& owner, const TemplateControl& t, QWidget* parent,
                                         const Rect& place);
    static std::unique_ptr<Control> MakeNull();
    // A rich edit of a window that is not a dialog (the document view's).
    static std::unique_ptr<Control> MakeRich(QWidget* parent, int id, uint32_t styles,
                                             const Rect& place);
    static std::unique_ptr<Control> MakeButton(TopWnd& owner, int id, const std::string& text,
                                               QWidget* parent, std::function<void()> onClick);
};

// The top-level widget of a dialog or sheet: routes Esc, Enter, F1 and the
// close box to the window's own handling.
class ZqDialog : public QDialog {
public:
    explicit ZqDialog(TopWnd* w, QWidget* parent);
    TopWnd* top;
    std::function<bool(int key)> onKey; // answers whether it took the key
    std::function<void()> onClose;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void reject() override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

public:
    ~ZqDialog() override;
};

int KeyFromQt(int qtKey);
int QtKeyFromKey(int key);

// Grid internals (grid.cpp).
void GridInit(GridCtl& g, QWidget* parent, const Rect& place);

void NotifyFocusListeners(Wnd* lost, Wnd* gained);
void DispatchFrom(Control* c, Notify code, int row = -1, int col = -1, intptr_t value = 0);

void InstallAppHooks();

QMimeData* ToMime(const ClipData& d);
void FromMime(const QMimeData* m, ClipData& out);

// Text fitting (textfit.cpp): whether a control's text needs more room than
// it has; a text set anew shows whole again before it is fitted;
// the observer of built dialogs.
bool TextNeedsMoreRoom(const QWidget* w);
void ForgetElision(QWidget* w);
QString ElidedWholeText(const QWidget* w); // empty when not elided
void NotifyDialogBuilt(TopWnd& w);
// A combo box's entries as they come: whether the entry added is wider than
// every one before it (then its box is fitted again). The widest entry is
// kept until the box is emptied.
bool ComboEntryWidens(QWidget* combo, const QString& text);
void ComboEntriesRemoved(QWidget* combo);
// The width a group box keeps beside its caption's text (controls.cpp).
int GroupCaptionChrome(const QFontMetrics& fm);

// Is a test seam installed (then modal loops never run).
bool SeamIsScripted();

} // namespace pui
