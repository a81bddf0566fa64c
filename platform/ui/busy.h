// Long work done on the GUI thread behind a progress window.
//
// A BusyRun lasts as long as the work. The work calls Tick as it goes (at
// every step it reports); from the start each Tick lets the event loop run
// at most every kPumpMs, so that the program is never held for long: the
// windows repaint, and timers wait. Until the run has lasted kShowMs (and
// the loop has run once) the loop takes no user input; then the window
// comes up, application modal, and from then on it paints and takes its own
// input (its Cancel) while the other windows refuse theirs (the modality). Messages posted to other
// windows meanwhile are held and posted again when the run ends, so nothing
// else of the program runs in the middle of the work. Work shorter than
// kPumpMs leaves the loop alone.
#pragma once

#include <cstdint>
#include <functional>

namespace pui {

class TopWnd;

class BusyRun {
public:
    static constexpr int kShowMs = 500;
    static constexpr int kPumpMs = 50;

    explicit BusyRun(TopWnd& window);
    ~BusyRun();
    BusyRun(const BusyRun&) = delete;
    BusyRun& operator=(const BusyRun&) = delete;

    void Tick();
    bool Shown() const { return shown_; }
    // The times the run has let the event loop run.
    int Pumps() const { return pumps_; }
    TopWnd& Window() const { return *window_; }

private:
    void Pump(bool input);
    TopWnd* window_;
    BusyRun* outer_;
    uint64_t startMs_;
    uint64_t lastPumpMs_;
    bool shown_ = false;
    bool wasModal_ = false;
    int pumps_ = 0;
};

// The innermost run under way, null when none.
BusyRun* CurrentBusyRun();
// A run lets the event loop run now: what runs from the loop (a window's
// painting) is in the middle of the run's work and must not start work of
// its own on the model.
bool BusyPumping();

// Measures, while it lives, the longest time the event loop was held: kept
// from taking its events, between two times it ran (a busy run's pumps
// count as runs); the time it waits for events does not count.
class LoopMeter {
public:
    LoopMeter();
    ~LoopMeter();
    LoopMeter(const LoopMeter&) = delete;
    LoopMeter& operator=(const LoopMeter&) = delete;
    double MaxHoldSeconds() const;
    void Reset();

private:
    friend class BusyRun;
    struct Impl;
    Impl* impl_;
};

// Called after every pump of a run, its window up or not yet (tests watch
// the window with it); null for none.
void SetBusyObserver(std::function<void(BusyRun&)> observer);
// How long a run lasts before its window comes up (BusyRun::kShowMs unless
// set; tests whose work must be seen under way on any machine shorten it).
void SetBusyShowDelay(int ms);

} // namespace pui
