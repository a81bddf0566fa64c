// Watches the busy runs (platform/ui/busy.h) while it lives: which progress
// windows came up, whether they were modal, and how often they and the other
// windows painted while they were up.
#pragma once

#include "platform/ui/busy.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pui {
class TopWnd;
namespace testing {

class BusyWatch {
public:
    // One progress window that came up.
    struct Run {
        int templateId = 0;
        std::string caption;
        bool modal = false;
        int pumps = 0;                  // times the event loop ran with it up
        int pumpsBeforeShown = 0;       // times it ran before the window came up
        int paints = 0;                 // its own paint events (and its controls')
        std::vector<std::string> texts; // its static texts at each pump
    };

    // showAfterMs: how long a run lasts before its window comes up while
    // the watch lives (a test's work is short on a fast machine).
    explicit BusyWatch(int showAfterMs = BusyRun::kShowMs);
    ~BusyWatch();
    BusyWatch(const BusyWatch&) = delete;
    BusyWatch& operator=(const BusyWatch&) = delete;

    const std::vector<Run>& Runs() const { return runs_; }
    // Paint events of the other windows while a progress window was up.
    int OtherPaints() const;
    // Called at every pump with a progress window up (to press its Cancel).
    std::function<void(TopWnd&)> onPump;

private:
    struct Filter;
    std::vector<Run> runs_;
    std::unique_ptr<Filter> filter_;
    const void* current_ = nullptr;
};

} // namespace testing
} // namespace pui
