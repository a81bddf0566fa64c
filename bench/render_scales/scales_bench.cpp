// Laying out 2,000 checkbox areas of 12 boxes set in columns with wrapped
// labels, side by side with a plain loop that wraps every label once with
// the same painter: the layout tries several column counts and wraps each
// label once per count tried, so the ratio of the two times is the figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "bench/common/bench_start.h"
#include "project/doc.h"
#include "project/project.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "render/scale_layout.h"
#include "tiles/tile_access.h"
#include "tiles/txsty.h"
#include "util/paint.h"
#include "util/vellcore.h"

namespace {

// Both benchmarks share one SETUP, built on first use: a project with a single checkbox scale, one
// question on it and 2,000 tiles that all name that question. The layout loop passes every tile
// through Scale_LayoutAnsArea and reads the chosen column count back from the tile's box flags.
// The plain loop first lays out one tile, untimed, to learn that count, derives a label width from
// it and then wraps the twelve labels once per tile at that width. Neither benchmark relies on the
// other having run before it.
constexpr int kAreas = 2000;
constexpr int kBoxes = 12;
constexpr int kWidth = 6000;

const char* const kLabels[kBoxes] = {"Strongly agree with every part of it",
                                     "Agree with most of it",
                                     "Agree with some of it",
                                     "Neither agree nor disagree",
                                     "Disagree with some of it",
                                     "Disagree with most of it",
                                     "Strongly disagree with all of it",
                                     "Have not thought about it",
                                     "Do not know what it means",
                                     "Would rather not say",
                                     "Something else altogether",
                                     "None of these answers"};

struct SETUP {
    MORVELL_UTIL mu;
    FILE_PROGRESS progress;
    DOCUMENT doc{};
    // A deque leaves its elements where they are as it grows, so a TILE_REF is not moved after
    // Tile_NewRef has filled it.
    std::deque<TILE_REF> tiles;
    const SCALE_RCD* scale = nullptr;
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    PRINTPAINT p;

    SETUP() {
        Bench_StartProgram(mu, progress);
        mu.PaintStart();
        Proj_Reset(Proj_Get(), 0);
        Scale_ResetTextStyles();
        QST_STORE* store = Qst_ProjectStore();
        SCALE_RCD r;
        Scale_InitRecord(&r, -1, 0);
        Scale_InitRecord(&r, SC_CHECKBOX, 1);
        r.boxCount = kBoxes;
        Lang_CreateLabelSet(&r.boxes->labels, 1);
        for (int i = 0; i < kBoxes; ++i)
            Lang_SetLabel(r.boxes->labels, 0, kLabels[i], i);
        // The answer size is set once the box count is in place, and the record is appended last,
        // so the list receives it complete.
        Scale_SetAnsSize(&r);
        Scale_AppendRecord(store->scales, &r);
        // The new scale is the last in the list and numbers start at 1, so the count is also its
        // number.
        const int n = store->scales->count;
        scale = Scale_GetRecord(store->scales, n);
        QST_RCD q;
        Qst_Init(&q);
        q.scale = int16_t(n);
        const int qn = Qst_Insert(store, &q, 0, 1);
        Doc_InitDefaults(&doc, DOC_QSTNR, "Q");
        for (int i = 0; i < kAreas; ++i) {
            tiles.emplace_back();
            TILE_REF* t = &tiles.back();
            Tile_NewRef(t, TILE_KIND_QST_BOXES, 1, nullptr, store);
            Qst_AnsAreaSetLayout(t, ENTRY_CHECKBOXES);
            t->qstBoxes->qstNum = int16_t(qn);
        }
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        // A bitmap of 16 by 16 is enough: the benchmarks measure and wrap text and look at no
        // pixels.
        bmp = MvGdi_CreateBitmap(16, 16, 0);
        MvGdi_SelectObject(dc, bmp);
        p.InitializeFormat(dc, nullptr, 15, 15, 0);
    }
};

SETUP& Setup() {
    // A local static delays the program start until a benchmark asks for it and runs it once.
    static SETUP s;
    return s;
}

void SelectLabelStyle(SETUP& s) {
    auto* styles = static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]);
    TXSTY_PRINTPAINT tp(&s.p);
    TxSty_SelectFont(TxSty_GetRcd(styles, 2), &tp);
}

void BM_LayoutColumns(benchmark::State& state) {
    SETUP& s = Setup();
    int columns = 0;
    for (auto _ : state) {
        for (TILE_REF& t : s.tiles) {
            // The flags go to 4 for the layout and back to 0 after it, so each iteration finds
            // every tile with the same flags.
            Tile_SetUpdFlags(&t, 4, 0);
            int ofs = 0, gap = 0;
            Scale_LayoutAnsArea(s.scale, &s.p, &t, &s.doc, kWidth, &ofs, &gap, nullptr);
            Tile_SetUpdFlags(&t, 0, 0);
        }
        // The column count sits in bits 6 to 11 of the flags: 0xC0 shifted right by 6 gives 3.
        columns = int((s.tiles.front().box->flags >> 6) & 0x3F);
    }
    state.counters["columns"] = columns;
    state.counters["errors"] = s.mu.ErrStat_HowMany();
}

void BM_WrapEveryLabelOnce(benchmark::State& state) {
    SETUP& s = Setup();
    // The label width of the column count the layout chooses.
    TILE_REF& first = s.tiles.front();
    Tile_SetUpdFlags(&first, 4, 0);
    int ofs = 0, gap = 0;
    Scale_LayoutAnsArea(s.scale, &s.p, &first, &s.doc, kWidth, &ofs, &gap, nullptr);
    Tile_SetUpdFlags(&first, 0, 0);
    // At least 1, because the width below is divided by it.
    const int columns = std::max(1, int((first.box->flags >> 6) & 0x3F));
    // The style must be selected before lineHeight is read, since the width depends on it.
    SelectLabelStyle(s);
    const int h = s.p.lineHeight;
    // Adding h once and taking it off every column leaves a gap between columns but none after the
    // last; a further 1.3 h comes off each label. With h 240 and 3 columns: 6240 / 3 - 312 - 240 =
    // 1528.
    const int width = (kWidth + h) / columns - h * 13 / 10 - h;
    TEXTWRAP* wrap = nullptr;
    for (auto _ : state) {
        for (size_t i = 0; i < s.tiles.size(); ++i)
            for (const char* label : kLabels) {
                POINT ext;
                s.p.TextWrap(label, &wrap, &ext, width, 0, 0, 0, 0, nullptr, nullptr, nullptr);
            }
        benchmark::DoNotOptimize(wrap);
    }
    // One wrap block, null at first, is passed to every TextWrap call, so it is released once,
    // after the loop.
    s.mu.ShoFree(&wrap);
}

BENCHMARK(BM_LayoutColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapEveryLabelOnce)->Unit(benchmark::kMillisecond);

} // namespace
