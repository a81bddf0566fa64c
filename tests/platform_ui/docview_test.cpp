// The document view window: its client area (a scroll area's viewport) is
// painted again when the window is invalidated or updated.
#include "fixture.h"

#include "platform/ui/docview.h"
#include "platform/ui/system.h"

namespace {

struct CountingView : pui::DocViewWnd {
    int paints = 0;
    void OnPaint(const ppaint::Surface&, const pui::Rect&) override { ++paints; }
};

TEST(DocView, InvalidateAndUpdateRepaintTheClientArea) {
    pui::EnsureApp();
    CountingView v;
    ASSERT_TRUE(v.Create(nullptr));
    v.Move(pui::Rect{0, 0, 300, 200});
    v.Show();
    pui::ProcessEvents();
    const int shown = v.paints;
    v.Invalidate();
    pui::ProcessEvents();
    EXPECT_GT(v.paints, shown);
    const int invalidated = v.paints;
    v.Update();
    EXPECT_GT(v.paints, invalidated);
}

} // namespace
