// A started utility object per test, and helpers to read its error stack and
// count the blocks in use on its heap.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "report_render/fig_tableops.h"
#include "tests/support/managers.h"
#include "tests/support/quiet_frame.h"
#include "tiles/tile_rpt.h"
#include "util/morvell_util.h"

// A pointer field of a packed record, by value (no reference to it is made).
template <class T> T* PtrOf(T* p) {
    return p;
}

// The report tiles' table and line records are made, copied and freed
// through the figure drawing code's operations, as start-up installs them;
// the frame's side is the counting frame.
class TilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        Tile_SetFigTableOps(FigDraw_TableOps());
        UseQuietFrame();
    }
    void TearDown() override {
        EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
        Tile_SetFigTableOps(nullptr);
        mu.ExitInstance();
    }

    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    // The stacked (source, error) pairs, innermost (bottom) first.
    Pairs Stack() const {
        Pairs v;
        int n = mu.ErrStat_HowMany();
        for (int d = -(n - 1); n && d <= 0; ++d)
            v.emplace_back(mu.ErrStat_GetSrc(d), mu.ErrStat_GetErr(d));
        return v;
    }
    uint16_t TopErr() const { return mu.ErrStat_GetErr(0); }
    void Clear() { mu.ErrStat_Clear(3); }
    // Blocks in use on the heap.
    int Blocks() { return mu.HeapUsage(nullptr, nullptr, nullptr, nullptr, nullptr); }
    // A block of n bytes filled with a byte value.
    template <class T = void> T* Block(int n, uint8_t fill = 0x5A) {
        void* p = nullptr;
        mu.ShoAlloc(&p, n);
        if (p) std::memset(p, fill, size_t(n));
        return static_cast<T*>(p);
    }

    MORVELL_UTIL mu;
};

// A project made by File New (its text styles measured with the utility
// object's fonts): its question store, figure list and documents are the ones
// the tile engine reads.
class TilesProjectTest : public TilesTest {
protected:
    void SetUp() override {
        TilesTest::SetUp();
        UseProgramManagers();
        Proj_Init(Proj_Get(), &mu);
        ASSERT_EQ(Proj_Reset(Proj_Get(), 0), 0);
        ASSERT_NE(Qst_ProjectStore(), nullptr);
        ASSERT_NE(App_DocList(), nullptr);
    }
    void TearDown() override {
        Proj_Close(Proj_Get(), 1);
        // Nothing may keep this test's utility object past it.
        Proj_Init(Proj_Get(), nullptr);
        TilesTest::TearDown();
    }
    static QST_STORE* Store() { return Qst_ProjectStore(); }
    // A new document of the kind (DOC_QSTNR, DOC_RPT) and report flags: its
    // number.
    static int AddDoc(int kind, uint32_t rptFlags = 0) {
        return DocList_AddNewDoc(App_DocList(), kind, "Doc", rptFlags);
    }
    static DOCUMENT* Doc(int n) { return Proj_GetDoc(App_DocList(), n); }
    // Shows document d in a view at a twip a pixel, one page a row, scrolled
    // so that every page lies shift pixels right of the view's origin. The
    // view window is an address nothing opens: clear it before the project
    // closes.
    static void ShowAtOneTwipAPixel(DOCUMENT* d, int shift) {
        static int window;
        d->viewWnd = &window;
        d->viewFlags |= DOC_VIEW_LAID_OUT;
        d->xDiv = d->yDiv = d->xStep = d->yStep = 1;
        d->xScroll = int16_t(-shift);
        d->yScroll = 0;
        d->across = 1;
        d->rowPitch = 0;
    }
};
