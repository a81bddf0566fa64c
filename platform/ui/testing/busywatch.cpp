/*
 * Hooks itself into the toolkit in two places while it lives: an event filter on the application
 * sees paint events, and the busy observer is called as a run pumps. The observer points the
 * filter at the window now up and at that record's paint counter.
 */
#include "platform/ui/testing/busywatch.h"

#include "platform/ui/internal.h"

#include <QApplication>

namespace pui::testing {

struct BusyWatch::Filter : QObject {
    QPointer<QWidget> window; // the progress window up, if any
    int* paints = nullptr;
    int others = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || !window || !window->isVisible()) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        if (w->window() == window.data()) {
            if (paints) ++*paints;
        } else {
            ++others;
        }
        return false;
    }
};

BusyWatch::BusyWatch(int showAfterMs) : filter_(std::make_unique<Filter>()) {
    EnsureApp();
    SetBusyShowDelay(showAfterMs);
    qApp->installEventFilter(filter_.get());
    SetBusyObserver([this](BusyRun& run) {
        TopWnd& w = run.Window();
        QWidget* widget = w.Impl()->widget;
        if (!run.Shown()) return; // counted once the window is up
        // The window is compared too, since a later run may be placed at the same address as the
        // last.
        if (current_ != &run || filter_->window != widget) {
            current_ = &run;
            Run r;
            // This pump is the first with the window up, so it is left out: Pumps() of 3 gives 2.
            r.pumpsBeforeShown = run.Pumps() - 1;
            if (Dialog* d = w.AsDialog()) r.templateId = d->TemplateId();
            r.caption = w.GetText();
            r.modal = widget && widget->isModal() && widget->isVisible();
            runs_.push_back(r);
            filter_->window = widget;
        }
        Run& r = runs_.back();
        // Set again at each pump, because push_back may have moved the records.
        filter_->paints = &r.paints;
        ++r.pumps;
        Request req;
        w.Describe(req);
        r.texts.push_back(req.text);
        if (onPump) onPump(w);
    });
}

BusyWatch::~BusyWatch() {
    SetBusyObserver(nullptr);
    SetBusyShowDelay(BusyRun::kShowMs);
    qApp->removeEventFilter(filter_.get());
}

int BusyWatch::OtherPaints() const {
    return filter_->others;
}

} // namespace pui::testing
