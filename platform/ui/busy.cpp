// Long work on the GUI thread behind a progress window: the window shown
// after a while, the event loop let run between the work's steps.
#include "platform/ui/busy.h"

#include "platform/base/timeutil.h"
#include "platform/ui/internal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace pui {

namespace {

BusyRun* gCurrent = nullptr;
int gPumping = 0;
int gShowMs = BusyRun::kShowMs;
// The process that started the program (a forked child has another id).
const pid_t gProgramPid = ::getpid();

std::function<void(BusyRun&)>& Observer() {
    static std::function<void(BusyRun&)> f;
    return f;
}

struct Held {
    QPointer<WndHost> host;
    uint32_t msg;
    uintptr_t wParam;
    intptr_t lParam;
};

std::vector<Held>& HeldMessages() {
    static std::vector<Held> v;
    return v;
}

// The window or a window inside it.
bool Within(const Wnd* w, const TopWnd& top) {
    if (!w) return false;
    if (w == &top) return true;
    const QWidget* outer = top.Impl()->widget;
    const QWidget* inner = w->Impl()->widget;
    return outer && inner && outer->isAncestorOf(inner);
}

// The meters that watch the loop.
std::vector<LoopMeter*>& Meters() {
    static std::vector<LoopMeter*> v;
    return v;
}

} // namespace

struct LoopMeter::Impl {
    uint64_t lastRunNs = 0; // when the loop last ran; 0 while it waits
    uint64_t maxHoldNs = 0;
    QMetaObject::Connection awake, block;
    // The loop runs (or waits from now on).
    void Ran(bool waits) {
        const uint64_t now = pbase::MonotonicNs();
        if (lastRunNs && now - lastRunNs > maxHoldNs) maxHoldNs = now - lastRunNs;
        lastRunNs = waits ? 0 : now;
    }
};

LoopMeter::LoopMeter() : impl_(new Impl) {
    EnsureApp();
    impl_->lastRunNs = pbase::MonotonicNs();
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        impl_->awake =
            QObject::connect(d, &QAbstractEventDispatcher::awake, [i = impl_] { i->Ran(false); });
        impl_->block = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock,
                                        [i = impl_] { i->Ran(true); });
    }
    Meters().push_back(this);
}

LoopMeter::~LoopMeter() {
    QObject::disconnect(impl_->awake);
    QObject::disconnect(impl_->block);
    auto& m = Meters();
    m.erase(std::remove(m.begin(), m.end(), this), m.end());
    delete impl_;
}

double LoopMeter::MaxHoldSeconds() const {
    Impl probe = *impl_;
    probe.Ran(false); // the hold under way now
    return double(probe.maxHoldNs) / 1e9;
}

void LoopMeter::Reset() {
    impl_->maxHoldNs = 0;
    impl_->lastRunNs = pbase::MonotonicNs();
}

bool BusyHoldsMessage(WndHost* host, const MsgEvent& m) {
    if (gPumping == 0 || !gCurrent || Within(host->wnd, gCurrent->Window())) return false;
    HeldMessages().push_back(Held{host, m.msg, m.wParam, m.lParam});
    return true;
}

BusyRun::BusyRun(TopWnd& window)
    : window_(&window), outer_(gCurrent), startMs_(pbase::MonotonicMs()), lastPumpMs_(startMs_) {
    gCurrent = this;
}

BusyRun::~BusyRun() {
    gCurrent = outer_;
    QWidget* w = window_->Impl()->widget;
    if (shown_ && w) {
        w->hide();
        w->setWindowModality(wasModal_ ? Qt::ApplicationModal : Qt::NonModal);
    }
    if (outer_) return;
    // The messages held for the other windows arrive now, in their order.
    std::vector<Held> held;
    held.swap(HeldMessages());
    for (const Held& h : held)
        if (h.host)
            QCoreApplication::postEvent(h.host.data(), new MsgEvent(h.msg, h.wParam, h.lParam));
}

void BusyRun::Pump(bool input) {
    QEventLoop::ProcessEventsFlags flags = QEventLoop::X11ExcludeTimers;
    if (!input) flags |= QEventLoop::ExcludeUserInputEvents;
    for (LoopMeter* m : Meters())
        m->impl_->Ran(false);
    ++gPumping;
    QCoreApplication::processEvents(flags);
    --gPumping;
}

void BusyRun::Tick() {
    // Work done from inside a pump (a repaint) and the outer runs of a
    // nested one leave the loop to the run that pumps.
    if (gPumping > 0 || gCurrent != this) return;
    // A forked child has only the thread that forked: the toolkit's own
    // threads (the raster engine's workers) are gone, and a paint from the
    // loop would wait for them for ever.
    if (::getpid() != gProgramPid) return;
    QWidget* w = window_->Impl()->widget;
    if (!w) return;
    const uint64_t now = pbase::MonotonicMs();
    // The loop runs every kPumpMs from the start, so that the program goes
    // on answering (it repaints, what was posted to it runs); work shorter
    // than that leaves it alone. The window comes up once the run has
    // lasted kShowMs and the loop has run once without it (what waited to
    // be painted is painted before the modal window covers it, however late
    // the first step came); until then the loop takes no user input, for
    // nothing is modal yet.
    if (now - lastPumpMs_ < uint64_t(kPumpMs)) return;
    if (!shown_ && pumps_ > 0 && now - startMs_ >= uint64_t(gShowMs)) {
        shown_ = true;
        wasModal_ = w->windowModality() == Qt::ApplicationModal;
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        w->raise();
    }
    Pump(shown_);
    lastPumpMs_ = pbase::MonotonicMs();
    ++pumps_;
    if (Observer()) Observer()(*this);
}

BusyRun* CurrentBusyRun() {
    return gCurrent;
}

bool BusyPumping() {
    return gPumping > 0;
}

void SetBusyObserver(std::function<void(BusyRun&)> observer) {
    Observer() = std::move(observer);
}

void SetBusyShowDelay(int ms) {
    gShowMs = ms < 0 ? BusyRun::kShowMs : ms;
}

} // namespace pui
