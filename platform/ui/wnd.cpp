// Windows of the layer over Qt widgets: the live-window registry, texts,
// geometry, visibility, timers and messages, and the dialog font.
#include "platform/ui/internal.h"

#include "platform/base/cp1252.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimerEvent>

#include <set>

namespace pui {

namespace {

// The window registry lives for the process, as the application object
// does: a window destroyed while the process ends (by a static of its owner,
// after the registry's own static would have gone) still unregisters.
std::set<const Wnd*>& Live() {
    // Allocated once and never deleted, so it has no destructor to run at exit.
    static auto* s = new std::set<const Wnd*>;
    return *s;
}

// Maps the outermost widget of each attached window to its Wnd. Attach adds entries; Attach,
// ~WndImpl and the widget's destroyed signal remove them, so FromWidget finds no dead pointer
// here.
QHash<const QWidget*, Wnd*>& WidgetMap() {
    static auto* m = new QHash<const QWidget*, Wnd*>;
    return *m;
}

struct BaseUnits {
    int x = 6, y = 13;
};

// Measured once from the dialog font and then kept, since every dialog unit conversion must use
// the same base.
const BaseUnits& Units() {
    static BaseUnits u = [] {
        EnsureApp();
        QFontMetrics fm(DialogFont());
        BaseUnits b;
        int avg = fm.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // The mean letter width rounded to the nearest pixel: 338 pixels over 52 letters is 6.5,
        // and (338 / 26 + 1) / 2 gives 7.
        b.x = (avg / 26 + 1) / 2;
        b.y = fm.height();
        if (b.x < 1) b.x = 1;
        if (b.y < 1) b.y = 1;
        return b;
    }();
    return u;
}

} // namespace

// ---- conversions ----

QString ToQ(std::string_view s) {
    return QString::fromStdU16String(pbase::Cp1252ToUtf16(s));
}

std::string FromQ(const QString& s) {
    return pbase::Utf16ToCp1252(s.toStdU16String());
}

// A single '&' is dropped and a doubled one becomes a literal '&', so "Save && E&xit" gives "Save
// & Exit". A lone '&' at the end is dropped too.
QString StripMnemonic(const QString& s) {
    if (!s.contains(QLatin1Char('&'))) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

const QFont& DialogFont() {
    static QFont f = [] {
        EnsureApp();
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        font.setStyleHint(QFont::SansSerif);
        return font;
    }();
    return f;
}

// Width of the widest line, measured without mnemonic marks because they take no room on screen.
int TextWidthDlu(const std::string& cp1252) {
    if (cp1252.empty()) return 0;
    QFontMetrics fm(DialogFont());
    int widest = 0;
    for (const QString& line : StripMnemonic(ToQ(cp1252)).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Rounds up so that converting back never gives less than the text needs: with a base of 6,
    // 100 pixels become 67 units, and 67 units become 101 pixels.
    return (widest * 4 + Units().x - 1) / Units().x;
}

Image ToImage(const QPixmap& pixmap) {
    Image img;
    const QImage q = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    img.width = q.width();
    img.height = q.height();
    img.argb.resize(size_t(img.width) * size_t(img.height));
    for (int y = 0; y < img.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(q.constScanLine(y));
        std::copy(row, row + img.width, img.argb.begin() + ptrdiff_t(y) * img.width);
    }
    return img;
}

QImage ToQImage(const Image& img) {
    // The copy below reads width * height pixels, so an image with a shorter buffer yields a null
    // QImage instead of reading past its end.
    if (img.Empty() || img.argb.size() < size_t(img.width) * size_t(img.height)) return {};
    QImage q(img.width, img.height, QImage::Format_ARGB32);
    for (int y = 0; y < img.height; ++y)
        std::memcpy(q.scanLine(y), img.argb.data() + size_t(y) * img.width, size_t(img.width) * 4);
    return q;
}

// Red sits in the low byte, the reverse of Qt's own packed order: 0x00FF8000 is red 0, green 128,
// blue 255.
QColor ToQColor(Colour c) {
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}
Colour FromQColor(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

void DialogBaseUnits(int& x, int& y) {
    x = Units().x;
    y = Units().y;
}
// A horizontal unit is a quarter of the base width; adding 2 rounds to nearest, so 7 units at base
// 6 are 44 / 4 = 11 pixels.
int DluToPixelsX(int dlu) {
    return (dlu * Units().x + 2) / 4;
}
int DluToPixelsY(int dlu) {
    return (dlu * Units().y + 4) / 8;
}
// Converts the edges, not the size, so that rectangles which touch in dialog units also touch in
// pixels. At base 6, x=1 w=1 runs from 2 to 3, one pixel wide, though DluToPixelsX(1) alone is 2.
Rect DluToPixels(const DluRect& r) {
    int l = DluToPixelsX(r.x), t = DluToPixelsY(r.y);
    return Rect{l, t, DluToPixelsX(r.x + r.w), DluToPixelsY(r.y + r.h)};
}

// ---- the application ----

void EnsureApp() {
    static bool hooked = false;
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv, so they must live as long as it does,
        // hence the statics.
        static int argc = 1;
        static char name[] = "zentriq";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the process
    }
    if (!hooked) {
        // Set before the call, so that a nested EnsureApp during the installation does not install
        // the hooks again.
        hooked = true;
        InstallAppHooks();
    }
}

void ProcessEvents() {
    EnsureApp();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deferred deletions alone, so they are sent explicitly; this is what
    // destroys the widgets that Discard passed to deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {
// True only while RunEventLoop is inside exec; QuitEventLoop does nothing otherwise.
bool gInEventLoop = false;
}

int RunEventLoop() {
    EnsureApp();
    // The program ends through QuitEventLoop (its main frame's close), not
    // when its last window hides: the frame hides before it has finished.
    QApplication::setQuitOnLastWindowClosed(false);
    gInEventLoop = true;
    const int code = QApplication::exec();
    gInEventLoop = false;
    return code;
}

void QuitEventLoop(int code) {
    // Outside the loop (the program run in-process) there is nothing to
    // leave, and Qt's exit would make every modal loop begun later return at
    // once.
    if (gInEventLoop && QCoreApplication::instance()) QCoreApplication::exit(code);
}

// ---- messages and timers ----

QEvent::Type MsgEvent::Kind() {
    // Registered once per process: PostMessage, WndHost::event and DeliverPosted must all agree on
    // the same type number.
    static int t = QEvent::registerEventType();
    return QEvent::Type(t);
}

void WndHost::timerEvent(QTimerEvent* e) {
    for (auto& t : WndImpl::Of(wnd)->timers)
        if (t.second == e->timerId()) {
            // Return straight after the call: the handler may call SetTimer or KillTimer, which
            // changes the map this loop walks.
            WndImpl::CallTimer(wnd, t.first);
            return;
        }
}

bool WndHost::event(QEvent* e) {
    if (e->type() == MsgEvent::Kind()) {
        auto* m = static_cast<MsgEvent*>(e);
        // A message that BusyHoldsMessage claims does not reach OnMessage in this call, but it
        // still counts as handled for Qt.
        if (BusyHoldsMessage(this, *m)) return true;
        intptr_t r;
        WndImpl::CallMessage(wnd, m->msg, m->wParam, m->lParam, &r);
        return true;
    }
    return QObject::event(e);
}

WndImpl::WndImpl(Wnd* w) : self(w), host(w) {}

WndImpl::~WndImpl() {
    if (widget) WidgetMap().remove(widget.data());
}

// Ties this window to a widget, replacing the earlier one, or to none when w is null. The old
// widget is only unregistered, not deleted.
void WndImpl::Attach(QWidget* w) {
    if (widget) WidgetMap().remove(widget.data());
    widget = w;
    if (w) {
        WidgetMap().insert(w, self);
        // When Qt destroys the widget first, for instance along with its parent, the guarded
        // pointer is already null and ~WndImpl could no longer remove the entry. Here w serves
        // only as a key and is not dereferenced.
        QObject::connect(w, &QObject::destroyed, &host, [w] { WidgetMap().remove(w); });
    }
}

// Gives up the widget while the Wnd itself lives on. The notice goes out while the widget is still
// attached; detaching comes before hide, so events raised by hiding no longer lead to this window.
// Deletion is deferred because the call may come from one of the widget's own handlers. A second
// call finds no widget and does nothing.
void WndImpl::Discard() {
    QWidget* w = widget;
    if (!w) return;
    NotifyWindowDestroyed(self);
    Attach(nullptr);
    w->hide();
    w->deleteLater();
}

// Climbs to the nearest registered ancestor, so an inner part of a composite control resolves to
// that control. Null if nothing on the way up is registered.
Wnd* WndImpl::FromWidget(const QWidget* w) {
    while (w) {
        auto it = WidgetMap().find(w);
        if (it != WidgetMap().end()) return it.value();
        w = w->parentWidget();
    }
    return nullptr;
}

void WndImpl::CallMessage(Wnd* w, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                          intptr_t* result) {
    *result = w->OnMessage(msg, wParam, lParam);
}

void WndImpl::CallTimer(Wnd* w, int id) {
    w->OnTimer(id);
}

// ---- Wnd ----

Wnd::Wnd() : impl_(std::make_unique<WndImpl>(this)) {
    // Qt needs the application object before any widget is made, and derived constructors may make
    // widgets.
    EnsureApp();
    Live().insert(this);
}

Wnd::~Wnd() {
    Live().erase(this);
    for (auto& t : impl_->timers)
        impl_->host.killTimer(t.second);
}

// The registry is asked before w is dereferenced, so w may point to a window already destroyed.
// Keep this order. A new Wnd at the same address counts as the same window.
bool IsWindow(const Wnd* w) {
    return w && Live().count(w) && w->Exists();
}

int Wnd::Id() const {
    return impl_->id;
}
Wnd* Wnd::Parent() const {
    return impl_->parent;
}
bool Wnd::Exists() const {
    return !impl_->widget.isNull();
}

void Wnd::SetText(std::string_view text) {
    if (!impl_->widget) return;
    // Passes the address of a local, which works only because SendMessage returns after the
    // handler is done; a posted message would find it gone.
    SendMessage(kMsgSetText, 0, reinterpret_cast<intptr_t>(&text));
}

std::string Wnd::GetText() const {
    if (!impl_->widget) return {};
    std::string out;
    const_cast<Wnd*>(this)->SendMessage(kMsgGetText, 0, reinterpret_cast<intptr_t>(&out));
    return out;
}

void Wnd::Show(bool show) {
    if (impl_->widget) impl_->widget->setVisible(show);
}
void Wnd::ShowNoActivate() {
    if (!impl_->widget) return;
    // The attribute stays set, so a later Show(true) does not activate the window either.
    impl_->widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    impl_->widget->show();
}
bool Wnd::IsShown() const {
    // Asks only for the widget's own hidden state: a control in a dialog not yet open is shown
    // here, but IsVisible is false until its ancestors are visible too.
    return impl_->widget && !impl_->widget->isHidden();
}
bool Wnd::IsVisible() const {
    return impl_->widget && impl_->widget->isVisible();
}
void Wnd::Enable(bool enable) {
    if (impl_->widget) impl_->widget->setEnabled(enable);
}
bool Wnd::IsEnabled() const {
    return impl_->widget && impl_->widget->isEnabled();
}

void Wnd::SetFocus() {
    if (!impl_->widget) return;
    QWidget* top = impl_->widget->window();
    // Qt gives the keyboard focus only within the active window, so a visible but inactive one is
    // activated first.
    if (top && top->isVisible() && !top->isActiveWindow()) top->activateWindow();
    impl_->widget->setFocus(Qt::OtherFocusReason);
}

bool Wnd::HasFocus() const {
    if (!impl_->widget) return false;
    QWidget* f = QApplication::focusWidget();
    // The focus may lie on an inner widget, but the nearest Wnd must be this one: a dialog does
    // not have the focus while one of its controls does.
    return f && (f == impl_->widget || impl_->widget->isAncestorOf(f)) &&
           WndImpl::FromWidget(f) == this;
}

Rect Wnd::GetRect() const {
    if (!impl_->widget) return {};
    QRect g = impl_->widget->geometry();
    // Right and bottom are exclusive. QRect::right() is one less: for left 10 and width 20 it
    // returns 29, while 30 is needed for Width() to be 20.
    return Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Wnd::Move(const Rect& r) {
    if (impl_->widget) impl_->widget->setGeometry(r.left, r.top, r.Width(), r.Height());
}

Rect Wnd::ClientRect() const {
    if (!impl_->widget) return {};
    return Rect{0, 0, impl_->widget->width(), impl_->widget->height()};
}

void Wnd::ClientToScreen(int& x, int& y) const {
    if (!impl_->widget) return;
    QPoint g = impl_->widget->mapToGlobal(QPoint(x, y));
    x = g.x();
    y = g.y();
}

void Wnd::CenterOnScreen() {
    CenterOn(nullptr);
}

// Works in screen coordinates, over the other window if it has a widget, else over the primary
// screen without its reserved areas. An area starting at 100 and 1000 wide puts a 300-wide window
// at 450.
void Wnd::CenterOn(const Wnd* other) {
    QWidget* w = impl_->widget;
    if (!w) return;
    QRect area;
    if (other && other->impl_->widget) {
        QWidget* o = other->impl_->widget;
        area = QRect(o->mapToGlobal(QPoint(0, 0)), o->size());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    QSize sz = w->isWindow() ? w->frameSize() : w->size();
    QPoint p(area.left() + (area.width() - sz.width()) / 2,
             area.top() + (area.height() - sz.height()) / 2);
    // A child's position is relative to its parent, so the screen point is mapped back before the
    // move.
    if (!w->isWindow() && w->parentWidget()) p = w->parentWidget()->mapFromGlobal(p);
    w->move(p);
}

void Wnd::PlaceAfter(const Wnd* sibling) {
    QWidget* w = impl_->widget;
    QWidget* s = sibling ? sibling->impl_->widget.data() : nullptr;
    // Stacking order exists only among siblings, so widgets with different parents are left as
    // they are.
    if (w && s && s != w && s->parentWidget() == w->parentWidget()) w->stackUnder(s);
}

// A scroll area (the document view, grids) paints in its viewport, which the
// area's own update leaves as it was.
static QWidget* ViewportOf(QWidget* w) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    return area ? area->viewport() : nullptr;
}
void Wnd::Invalidate() {
    if (!impl_->widget) return;
    impl_->widget->update();
    if (QWidget* vp = ViewportOf(impl_->widget.data())) vp->update();
}
// Paints before returning, whereas Invalidate only queues a repaint for the event loop.
void Wnd::Update() {
    if (!impl_->widget) return;
    impl_->widget->repaint();
    if (QWidget* vp = ViewportOf(impl_->widget.data())) vp->repaint();
}

// A direct call in the caller's stack: it overtakes messages already posted and does not pass
// through BusyHoldsMessage.
intptr_t Wnd::SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return OnMessage(msg, wParam, lParam);
}

void Wnd::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Posted to the host, not the widget, so delivery does not depend on a widget being attached.
    // Messages still queued when the Wnd dies are dropped by Qt with the host. Anything lParam
    // points to must live until delivery.
    QCoreApplication::postEvent(&impl_->host, new MsgEvent(msg, wParam, lParam));
}

// Delivers only this window's queued messages, leaving other events and other windows' messages
// waiting.
void Wnd::DeliverPosted() {
    QCoreApplication::sendPostedEvents(&impl_->host, MsgEvent::Kind());
}

// Repeats until KillTimer. Setting an id already in use restarts it with the new interval instead
// of leaving two Qt timers running. Intervals below 1 become 1, as a zero interval would fire on
// every pass of the event loop.
void Wnd::SetTimer(int timerId, int ms) {
    KillTimer(timerId);
    impl_->timers[timerId] = impl_->host.startTimer(ms < 1 ? 1 : ms);
}

void Wnd::KillTimer(int timerId) {
    auto it = impl_->timers.find(timerId);
    if (it == impl_->timers.end()) return;
    impl_->host.killTimer(it->second);
    impl_->timers.erase(it);
}

bool Wnd::HasTimer(int timerId) const {
    return impl_->timers.count(timerId) != 0;
}

// Default handling, reached by SetText and GetText unless a derived class overrides it. Returns 1
// for a text message it handled, 0 for anything else or without a widget. For text messages lParam
// must point to a live string, as it is not checked.
intptr_t Wnd::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    QWidget* w = impl_->widget;
    if (!w) return 0;
    if (msg == kMsgSetText) { // a window's text is its title
        w->setWindowTitle(ToQ(*reinterpret_cast<std::string_view*>(lParam)));
        return 1;
    }
    if (msg == kMsgGetText) {
        *reinterpret_cast<std::string*>(lParam) = FromQ(w->windowTitle());
        return 1;
    }
    return 0;
}

void Wnd::OnTimer(int) {}

} // namespace pui
