// The formatting progress without its dialog: what the model's work tells it
// reaches whatever shows its lines, a cancel stops the work once, and a
// progress gone or ended is no longer the running one.
#include "project_fixture.h"

#include <map>
#include <memory>
#include <string>

#include "project/fmtprog.h"

namespace {

// A progress that keeps its lines instead of showing them.
class LinesKept : public CFmtProgressLines {
public:
    ~LinesKept() override = default;
    void Start() { StartRunning(); }
    void Stop() { StopRunning(); }
    void Cancel() { mode_ |= kCancelled; }
    std::map<int, std::string> lines;

protected:
    void Line(int id, const char* text) override { lines[id] = text; }
};

class FmtProgTest : public ProjectTest {};

TEST_F(FmtProgTest, TheWorkReachesTheRunningProgressOnly) {
    LinesKept p;
    CFmtProgressLines::ShowDocument(&p, 2, 0);
    EXPECT_TRUE(p.lines.empty()) << "not running";
    p.Start();
    ASSERT_EQ(FmtProg_Running(), &p);
    CFmtProgressLines::ShowDocument(FmtProg_Running(), 2, 3);
    const uint8_t item[20] = {0, 0, 0, 0, 7, 0};
    CFmtProgressLines::ShowTabulating(FmtProg_Running(), item);
    CFmtProgressLines::ShowFormNumber(FmtProg_Running(), 1);
    EXPECT_EQ(p.lines[3891], "Document 2, Report On Step 3");
    EXPECT_EQ(p.lines[3893], "Tabulating:");
    EXPECT_EQ(p.lines[3894], "For Q7 ");
    EXPECT_EQ(p.lines[3895], "Form 1");
    const auto before = p.lines;
    CFmtProgressLines::Pulse(FmtProg_Running());
    EXPECT_EQ(p.lines, before) << "a pulse changes no line";

    // Another progress that is not the running one is told nothing.
    LinesKept other;
    CFmtProgressLines::ShowTile(&other, 4);
    EXPECT_TRUE(other.lines.empty());

    p.Stop();
    EXPECT_EQ(FmtProg_Running(), nullptr);
    CFmtProgressLines::ShowTile(&p, 4);
    EXPECT_EQ(p.lines[3892], "") << "ended";

    // A running progress that goes leaves none running.
    auto gone = std::make_unique<LinesKept>();
    gone->Start();
    gone.reset();
    EXPECT_EQ(FmtProg_Running(), nullptr);
}

TEST_F(FmtProgTest, ACancelStopsTheWorkOnce) {
    LinesKept p;
    p.Start();
    p.Tick();
    EXPECT_EQ(errors(), 0);
    p.Cancel();
    CFmtProgressLines::ShowFormNumber(FmtProg_Running(), 25);
    ASSERT_EQ(errors(), 1);
    EXPECT_EQ(topErr(), FMTPROG_CANCELLED);
    EXPECT_EQ(topSrc(), FMTPROG_SRC_CANCEL);
    util()->ErrStat_Clear(3);
    CFmtProgressLines::Pulse(FmtProg_Running());
    EXPECT_EQ(errors(), 0) << "reported once";
    p.Stop();
}

} // namespace
