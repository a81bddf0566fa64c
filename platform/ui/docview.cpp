/*
 * Shows a view that the program draws itself inside a Qt scroll area, can put one text box on top
 * of it, and opens a printer or a PDF file as a surface to draw on. Qt events reach ViewArea,
 * which turns them into toolkit codes and hands them to the static functions of ViewImpl; those
 * call the protected handlers of DocViewWnd. Scroll ranges, positions, cursor and capture flag are
 * kept in ViewImpl, so they can be set and read while no window exists. The User functions send
 * made-up Qt events down the same path, and their handlers have run when they return.
 */
#include "platform/ui/docview.h"

#include "platform/ui/internal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>

namespace pui {

// The rich child of a view: a Control over a QTextEdit with no dialog.
std::unique_ptr<Control> ControlFactory::MakeRich(QWidget* parent, int id, uint32_t styles,
                                                  const Rect& place) {
    std::unique_ptr<Control> c(new RichCtl);
    c->kind_ = CtlKind::Rich;
    c->styles_ = styles;
    WndImpl* d = WndImpl::Of(c.get());
    d->id = id;
    auto* e = new QTextEdit(parent);
    // Pasted text loses its formatting, so the box holds plain text only.
    e->setAcceptRichText(false);
    e->setFrameShape(QFrame::Box);
    // An empty place still gives a widget of one pixel by one.
    e->setGeometry(place.left, place.top, std::max(1, place.Width()), std::max(1, place.Height()));
    d->Attach(e);
    return c;
}

namespace {

class ViewArea;

// Takes the button state as Qt reports it after the event: on a left release the left button is
// already gone, so kMkLButton is not set.
uint32_t KeyFlags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
    uint32_t k = 0;
    if (b & Qt::LeftButton) k |= kMkLButton;
    if (b & Qt::RightButton) k |= kMkRButton;
    if (m & Qt::ShiftModifier) k |= kMkShift;
    if (m & Qt::ControlModifier) k |= kMkControl;
    return k;
}

// Both bars share these codes, so kSbLineDown on the horizontal bar means a step to the right. The
// caller drops an action that answers -1.
int ScrollCode(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        return kSbLineDown;
    case QAbstractSlider::SliderSingleStepSub:
        return kSbLineUp;
    case QAbstractSlider::SliderPageStepAdd:
        return kSbPageDown;
    case QAbstractSlider::SliderPageStepSub:
        return kSbPageUp;
    case QAbstractSlider::SliderToMinimum:
        return kSbTop;
    case QAbstractSlider::SliderToMaximum:
        return kSbBottom;
    case QAbstractSlider::SliderMove:
        return kSbThumbTrack;
    default:
        return -1;
    }
}

} // namespace

struct DocViewWnd::ViewImpl {
    DocViewWnd* self = nullptr;
    // Qt may delete the window with its frame before the view object goes.
    QPointer<QAbstractScrollArea> area;
    // Index 0 is the horizontal bar and 1 the vertical one, in all three arrays. SetScrollRange
    // keeps min at or below max, which the clamp in SetScrollPos relies on.
    int pos[2] = {0, 0};
    int min[2] = {0, 0}, max[2] = {0, 0};
    bool capture = false;
    ViewCursor cursor = ViewCursor::Arrow;
    // Where the last mouse event happened, in viewport pixels. PointerPos answers this and does
    // not ask the system for the pointer.
    int pointerX = 0, pointerY = 0;
    std::unique_ptr<Control> rich;
    bool quiet = false; // the program moves a bar: no scroll message

    // The handlers run here, so that the protected ones stay protected.
    static void Paint(DocViewWnd* w, QWidget* device, const QRect& r) {
        ppaint::Surface s;
        s.paintDevice = static_cast<QPaintDevice*>(device);
        s.kind = ppaint::DeviceKind::Window;
        // QRect::right() and bottom() name the last pixel inside, while Rect ends one past it: a
        // strip 10 pixels wide at 0 has right() 9 and becomes 0..10.
        w->OnPaint(s, Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    }
    static void Size(DocViewWnd* w, int cx, int cy) { w->OnSize(cx, cy); }
    static void Scroll(DocViewWnd* w, int bar, int code, int pos) { w->OnScroll(bar, code, pos); }
    static bool Key(DocViewWnd* w, int key) { return w->OnKeyDown(key); }
    static bool Wheel(DocViewWnd* w, int delta) { return w->OnWheel(delta); }
    // The kinds are shared with viewportEvent and UserMouse: 0 left press, 1 move, 2 left release,
    // 3 left double click, 4 right press. The position is stored before the handler runs, so
    // PointerPos called inside it answers this event's place.
    static void Mouse(DocViewWnd* w, int kind, int x, int y, uint32_t keys) {
        w->v_->pointerX = x;
        w->v_->pointerY = y;
        switch (kind) {
        case 0:
            w->OnLButtonDown(x, y, keys);
            break;
        case 1:
            w->OnMouseMove(x, y, keys);
            break;
        case 2:
            w->OnLButtonUp(x, y, keys);
            break;
        case 3:
            w->OnLButtonDblClk(x, y, keys);
            break;
        case 4:
            w->OnRButtonDown(x, y, keys);
            break;
        }
    }
    static void Focus(DocViewWnd* w) { w->OnSetFocus(); }
    static void ChildChanged(DocViewWnd* w, int id) { w->OnChildChanged(id); }
    static void Destroying(DocViewWnd* w) { w->OnDestroyWindow(); }
};

namespace {

// The view's window: a scroll area whose viewport is the client area.
class ViewArea : public QAbstractScrollArea {
public:
    ViewArea(DocViewWnd* w, QWidget* parent) : QAbstractScrollArea(parent), wnd(w) {
        // Bars that are always on keep the client area the same size when a range becomes empty or
        // grows.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
        // Moves arrive with no button held too.
        viewport()->setMouseTracking(true);
        // Qt does not erase the background first, so OnPaint has to cover the whole rectangle it
        // is given.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        for (int bar = 0; bar < 2; ++bar) {
            QScrollBar* b = bar ? verticalScrollBar() : horizontalScrollBar();
            b->setRange(0, 0);
            // Qt emits this after moving the slider position but before taking it as the value,
            // and takes whatever position stands when the handler returns. So a SetScrollPos made
            // in OnScroll wins: a step from 10 asks for 11, and if the handler sets 30 the bar
            // ends at 30.
            QObject::connect(b, &QAbstractSlider::actionTriggered, this, [this, bar, b](int a) {
                const int code = ScrollCode(a);
                if (code < 0) return;
                const int asked = b->sliderPosition();
                DocViewWnd::ViewImpl::Scroll(wnd, bar, code, asked);
                if (!b->isSliderDown()) return;
                // During a drag the thumb goes back under the mouse even if OnScroll set another
                // position, such as one rounded to a line.
                b->setSliderPosition(asked);
            });
            // The end of a drag gives two messages: first the place where the thumb was let go,
            // then kSbEndScroll with a 0 that carries no position.
            QObject::connect(b, &QAbstractSlider::sliderReleased, this, [this, bar, b] {
                DocViewWnd::ViewImpl::Scroll(wnd, bar, kSbThumbPosition, b->sliderPosition());
                DocViewWnd::ViewImpl::Scroll(wnd, bar, kSbEndScroll, 0);
            });
        }
    }
    ~ViewArea() override {
        // Reached with a view only when Qt deletes the window first, for example along with its
        // frame; ~DocViewWnd clears the pointer beforehand.
        if (wnd) DocViewWnd::ViewImpl::Destroying(wnd);
    }
    DocViewWnd* wnd;

protected:
    void paintEvent(QPaintEvent* e) override {
        // Painting in a scroll area has to go to the viewport; the area itself also spans the bars
        // and the frame.
        DocViewWnd::ViewImpl::Paint(wnd, viewport(), e->rect());
    }
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        DocViewWnd::ViewImpl::Size(wnd, viewport()->width(), viewport()->height());
    }
    // The view scrolls its content itself.
    void scrollContentsBy(int, int) override {}
    void keyPressEvent(QKeyEvent* e) override {
        // A key the view does not take goes to the scroll area, which turns arrow and page keys
        // into bar actions, so these come back as OnScroll.
        if (!DocViewWnd::ViewImpl::Key(wnd, KeyFromQt(e->key())))
            QAbstractScrollArea::keyPressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y();
        // A purely sideways wheel turn or one the view refuses is ignored, which lets Qt offer it
        // to the parent. The bars never move by themselves here.
        if (delta == 0 || !DocViewWnd::ViewImpl::Wheel(wnd, delta)) e->ignore();
    }
    void focusInEvent(QFocusEvent* e) override {
        QAbstractScrollArea::focusInEvent(e);
        DocViewWnd::ViewImpl::Focus(wnd);
    }
    bool viewportEvent(QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            const QPoint p = m->position().toPoint();
            const uint32_t keys = KeyFlags(m->buttons(), m->modifiers());
            int kind = -1;
            // Moves are sorted out first because button() names no button for them. Qt sends a
            // double click in place of the second press, so OnLButtonDown runs once and
            // OnLButtonDblClk follows. Other buttons and the right release keep -1: they are
            // consumed without a handler.
            if (e->type() == QEvent::MouseMove)
                kind = 1;
            else if (m->button() == Qt::LeftButton)
                kind = e->type() == QEvent::MouseButtonPress     ? 0
                       : e->type() == QEvent::MouseButtonRelease ? 2
                                                                 : 3;
            else if (m->button() == Qt::RightButton && e->type() == QEvent::MouseButtonPress)
                kind = 4;
            // Focus is asked for before the press is passed on, so that an OnSetFocus it causes
            // comes ahead of OnLButtonDown.
            if (kind == 0) setFocus(Qt::MouseFocusReason);
            if (kind >= 0) DocViewWnd::ViewImpl::Mouse(wnd, kind, p.x(), p.y(), keys);
            return true;
        }
        default:
            return QAbstractScrollArea::viewportEvent(e);
        }
    }
};

// Answers null while there is no window; the callers then touch only the stored values, or do
// nothing.
QScrollBar* BarOf(QAbstractScrollArea* a, int bar) {
    if (!a) return nullptr;
    return bar ? a->verticalScrollBar() : a->horizontalScrollBar();
}

Qt::CursorShape Shape(ViewCursor c) {
    switch (c) {
    case ViewCursor::Move:
        return Qt::SizeAllCursor;
    case ViewCursor::SizeNS:
        return Qt::SizeVerCursor;
    case ViewCursor::SizeWE:
        return Qt::SizeHorCursor;
    case ViewCursor::Wait:
        return Qt::WaitCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

DocViewWnd::DocViewWnd() : v_(std::make_unique<ViewImpl>()) {
    v_->self = this;
}

DocViewWnd::~DocViewWnd() {
    // The child control goes before the viewport, which is the parent of its widget.
    v_->rich.reset();
    if (v_->area) {
        // The derived part of the view is already gone here, so ~ViewArea must not call
        // OnDestroyWindow on it.
        static_cast<ViewArea*>(v_->area.data())->wnd = nullptr;
        QWidget* w = v_->area;
        // The view lets go of the widget before deleting it, so nothing that runs during the
        // deletion finds it through the view.
        v_->area = nullptr;
        Impl()->Attach(nullptr);
        delete w;
    }
}

bool DocViewWnd::Create(Wnd* parent) {
    // A second call keeps the existing window and its parent, whatever parent it is given.
    if (v_->area) return true;
    // Without a parent widget the area becomes a window of its own.
    QWidget* pw = parent && parent->Impl() ? parent->Impl()->widget.data() : nullptr;
    v_->area = new ViewArea(this, pw);
    Impl()->parent = parent;
    Impl()->Attach(v_->area.data());
    v_->area->resize(400, 300);
    return true;
}

Rect DocViewWnd::ViewClientRect() const {
    if (!v_->area) return {};
    QWidget* vp = v_->area->viewport();
    return Rect{0, 0, vp->width(), vp->height()};
}

void* DocViewWnd::PaintDevice() const {
    // QWidget has QPaintDevice as its second base, so the pointer is converted before it turns
    // into void*; whoever reads it must cast back to QPaintDevice*, not QWidget*.
    return v_->area ? static_cast<QPaintDevice*>(v_->area->viewport()) : nullptr;
}

void DocViewWnd::SetScrollRange(int bar, int min, int max, bool) {
    bar = bar ? 1 : 0;
    v_->min[bar] = min;
    // A maximum below the minimum is raised to it: 5 and 2 give the range 5..5.
    v_->max[bar] = std::max(min, max);
    if (QScrollBar* b = BarOf(v_->area, bar)) {
        // Signals are held back so that a change made by the program does not pass for scrolling.
        QSignalBlocker quiet(b);
        b->setRange(min, std::max(min, max));
        b->setValue(v_->pos[bar]);
    }
}

void DocViewWnd::SetScrollPos(int bar, int pos, bool) {
    bar = bar ? 1 : 0;
    // The range has to be set first: in 0..100 a position of 130 becomes 100, but in the initial
    // 0..0 any position becomes 0.
    v_->pos[bar] = std::clamp(pos, v_->min[bar], v_->max[bar]);
    if (QScrollBar* b = BarOf(v_->area, bar)) {
        QSignalBlocker quiet(b);
        b->setValue(v_->pos[bar]);
    }
}

int DocViewWnd::GetScrollPos(int bar) const {
    return v_->pos[bar ? 1 : 0];
}

void DocViewWnd::GetScrollRange(int bar, int* min, int* max) const {
    if (min) *min = v_->min[bar ? 1 : 0];
    if (max) *max = v_->max[bar ? 1 : 0];
}

void DocViewWnd::ScrollContent(int dx, int dy) {
    if (!v_->area) return;
    // Repainting the whole area keeps the XOR marks of the program right.
    (void)dx;
    (void)dy;
    // This only schedules a repaint; several calls before the next paint event are merged into
    // one.
    v_->area->viewport()->update();
}

void DocViewWnd::CaptureMouse(bool capture) {
    // The flag is set even where no mouse is grabbed, so HasCapture answers what the program last
    // asked for.
    v_->capture = capture;
    // The offscreen platform of the tests has no mouse to grab.
    if (!v_->area || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    if (capture)
        v_->area->viewport()->grabMouse();
    else
        v_->area->viewport()->releaseMouse();
}

bool DocViewWnd::HasCapture() const {
    return v_->capture;
}

void DocViewWnd::SetCursor(ViewCursor c) {
    v_->cursor = c;
    if (v_->area) v_->area->viewport()->setCursor(QCursor(Shape(c)));
}

ViewCursor DocViewWnd::Cursor() const {
    return v_->cursor;
}

void DocViewWnd::PointerPos(int* x, int* y) const {
    if (x) *x = v_->pointerX;
    if (y) *y = v_->pointerY;
}

// A view has at most one such child and owns it; a pointer from an earlier call is dead after this
// one, even when null is returned. The rectangle is in viewport pixels, and a limit of 0 or less
// means no limit.
RichCtl* DocViewWnd::CreateRichChild(int id, const Rect& r, int limit) {
    DestroyRichChild();
    if (!v_->area) return nullptr;
    v_->rich = ControlFactory::MakeRich(v_->area->viewport(), id, 0, r);
    auto* e = qobject_cast<QTextEdit*>(v_->rich->Impl()->widget.data());
    if (!e) {
        v_->rich.reset();
        return nullptr;
    }
    // The document counts its closing paragraph mark as a character, hence the -1. With a limit of
    // 5, "abcdefg" counts 8, so 7 is over and the text is cut to "abcde". The cut is made at the
    // end even when typing happened elsewhere: an X typed before "abcde" leaves "Xabcd".
    QObject::connect(e, &QTextEdit::textChanged, &v_->rich->Impl()->host, [this, e, id, limit] {
        // The text limit, as the rich edit keeps it.
        if (limit > 0 && e->document()->characterCount() - 1 > limit) {
            // Without this the removal would emit textChanged and enter this handler again.
            QSignalBlocker quiet(e);
            QTextCursor c(e->document());
            c.setPosition(limit);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
        // Called after the cut, so the program reads text already within the limit.
        ViewImpl::ChildChanged(this, id);
    });
    e->show();
    e->setFocus();
    return static_cast<RichCtl*>(v_->rich.get());
}

RichCtl* DocViewWnd::RichChild() const {
    return static_cast<RichCtl*>(v_->rich.get());
}

void DocViewWnd::DestroyRichChild() {
    // Having no child is fine, which lets CreateRichChild call this each time.
    if (!v_->rich) return;
    v_->rich->Impl()->Discard();
    v_->rich.reset();
}

Image DocViewWnd::Grab() {
    if (!v_->area) return {};
    // Qt renders the viewport afresh with its children, so it need not be visible on a screen.
    return ToImage(v_->area->viewport()->grab());
}

Image DocViewWnd::GrabScreen() {
    if (!v_->area) return {};
    QWidget* vp = v_->area->viewport();
    QWidget* top = vp->window();
    QScreen* screen = vp->screen();
    if (!top || !screen) return {};
    // Copies what the screen shows, other windows on top included. The viewport may have no native
    // window, so the top window is captured with the viewport's offset in it.
    const QPoint at = vp->mapTo(top, QPoint(0, 0));
    return ToImage(screen->grabWindow(top->winId(), at.x(), at.y(), vp->width(), vp->height()));
}

void DocViewWnd::UserKey(int key) {
    if (!v_->area) return;
    QKeyEvent e(QEvent::KeyPress, QtKeyFromKey(key), Qt::NoModifier);
    // Sent straight to the area, so it arrives there whether or not the view has the focus.
    QApplication::sendEvent(v_->area, &e);
}

void DocViewWnd::UserWheel(int delta) {
    if (!v_->area) return;
    QWidget* vp = v_->area->viewport();
    const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
    // The delta is in Qt's eighths of a degree, so 120 is one notch of a common wheel. The event
    // happens at the middle of the viewport.
    QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &e);
}

void DocViewWnd::UserMouse(int kind, int x, int y, uint32_t keys) {
    if (!v_->area) return;
    QWidget* vp = v_->area->viewport();
    const QPointF at(x, y);
    Qt::KeyboardModifiers mods;
    if (keys & kMkShift) mods |= Qt::ShiftModifier;
    if (keys & kMkControl) mods |= Qt::ControlModifier;
    // Kind 1 and unknown kinds stay a plain move. The cases below set the buttons as Qt reports
    // them after the event: a release drops the left button even if keys names it, so the handler
    // gets no kMkLButton.
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    if (keys & kMkLButton) buttons |= Qt::LeftButton;
    switch (kind) {
    case 0:
        type = QEvent::MouseButtonPress, button = Qt::LeftButton, buttons |= Qt::LeftButton;
        break;
    case 2:
        type = QEvent::MouseButtonRelease, button = Qt::LeftButton, buttons &= ~Qt::LeftButton;
        break;
    case 3:
        type = QEvent::MouseButtonDblClick, button = Qt::LeftButton, buttons |= Qt::LeftButton;
        break;
    case 4:
        type = QEvent::MouseButtonPress, button = Qt::RightButton, buttons |= Qt::RightButton;
        break;
    default:
        break;
    }
    QMouseEvent e(type, at, vp->mapToGlobal(at), button, buttons, mods);
    QApplication::sendEvent(vp, &e);
}

void DocViewWnd::UserScroll(int bar, int code) {
    QScrollBar* b = BarOf(v_->area, bar);
    if (!b) return;
    // The inverse of ScrollCode, indexed by the scroll code, so its order must follow the kSb
    // constants. The thumb codes need a position and have no action, so they are refused below.
    static const QAbstractSlider::SliderAction kAction[] = {
        QAbstractSlider::SliderSingleStepSub, QAbstractSlider::SliderSingleStepAdd,
        QAbstractSlider::SliderPageStepSub,   QAbstractSlider::SliderPageStepAdd,
        QAbstractSlider::SliderNoAction,      QAbstractSlider::SliderNoAction,
        QAbstractSlider::SliderToMinimum,     QAbstractSlider::SliderToMaximum};
    if (code < 0 || code > kSbBottom || kAction[code] == QAbstractSlider::SliderNoAction) return;
    // Runs the same signal as a click on the bar, and so ends in OnScroll.
    b->triggerAction(kAction[code]);
}

// ---- the print target ----

struct PrintTarget::Impl {
    // Null until Open has set the printer up; Surface and Abort check for that.
    std::unique_ptr<QPrinter> printer;
    bool pdf = false;
    std::string path;
};

PrintTarget::PrintTarget() : p_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can only delete Impl where its type is complete.
PrintTarget::~PrintTarget() = default;

// Answers null, with the reason in error if given, when no usable printer is found. An output file
// takes precedence over a printer name; it is not opened here, so a path that cannot be written is
// not noticed yet.
std::unique_ptr<PrintTarget> PrintTarget::Open(const PrintChoice& c, std::string* error) {
    EnsureApp();
    std::unique_ptr<PrintTarget> t(new PrintTarget);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!c.outputFile.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(c.outputFile));
        // The pages of a file start at the paper's corner.
        printer->setFullPage(true);
        t->p_->pdf = true;
        t->p_->path = c.outputFile;
    } else {
        // With no name the system's default printer stays chosen.
        if (!c.printer.empty()) printer->setPrinterName(QString::fromStdString(c.printer));
        if (!printer->isValid()) {
            if (error) *error = "No printers found";
            return nullptr;
        }
    }
    // The code is a Windows paper number, so 9 gives A4. Zero, a negative or an unknown code
    // leaves the printer's own paper size.
    const QPageSize::PageSizeId id = QPageSize::id(c.paperCode);
    if (c.paperCode > 0 && id != QPageSize::Custom) printer->setPageSize(QPageSize(id));
    printer->setPageOrientation(c.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // A count of 0 or less prints one copy.
    printer->setCopyCount(std::max(1, c.copies));
    printer->setCollateCopies(c.collate);
    t->p_->printer = std::move(printer);
    return t;
}

ppaint::Surface PrintTarget::Surface() const {
    ppaint::Surface s;
    // The surface only borrows the printer, so it must not outlive this target.
    s.paintDevice = static_cast<QPaintDevice*>(p_->printer.get());
    s.kind = ppaint::DeviceKind::Printer;
    if (p_->printer) {
        const QRectF paper = p_->printer->paperRect(QPrinter::DevicePixel);
        const QRectF page = p_->printer->pageRect(QPrinter::DevicePixel);
        // The offset is the unprintable margin in device pixels: a page area starting 100 pixels
        // inside the paper's left edge gives 100.
        s.printOffsetX = int(page.left() - paper.left());
        s.printOffsetY = int(page.top() - paper.top());
    }
    return s;
}

void PrintTarget::Abort() {
    if (!p_->printer) return;
    p_->printer->abort();
    // Removes what was already written, so that a cancelled job leaves no partial PDF.
    if (p_->pdf) QFile::remove(QString::fromStdString(p_->path));
}

bool PrintTarget::IsPdf() const {
    return p_->pdf;
}

} // namespace pui
