// The user-interface layer's figures: a dialog of 60 controls built from its
// template and shown (target under 20 ms), and a grid of 2,000 rows by 10
// columns filled (target under 50 ms, no window per cell). Run on the
// offscreen platform.
#include "platform/ui/ui.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// 60 controls: 15 rows of label and edit, a group of 12 check boxes in
// rows, 6 radio buttons, 4 combos, 2 lists, a tree, a grid and 4 buttons.
std::string SixtyControls() {
    int id = 7001;
    auto next = [&id] { return std::to_string(id++); };
    std::string t = "dialog 7000 \"Sixty\" 420 330 {\n  row {\n    column {\n";
    for (int i = 0; i < 15; ++i) {
        std::string label = next(), edit = next();
        t += "      row { label " + label + " \"Field " + std::to_string(i) + ":\" w=40 edit " +
             edit + " }\n";
    }
    t += "    }\n    column {\n      group \"Options\" {\n";
    for (int i = 0; i < 6; ++i) {
        std::string a = next(), b = next();
        t += "        row { check " + a + " \"Option A\" check " + b + " \"Option B\" }\n";
    }
    t += "      }\n";
    for (int i = 0; i < 6; ++i)
        t += "      radio " + next() + " \"Choice\"\n";
    for (const char* pair : {"combo", "combo", "list", "tree"}) {
        std::string a = next(), b = next();
        std::string second = std::string(pair) == "tree" ? "grid" : pair;
        t += std::string("      row { ") + pair + " " + a + " " + second + " " + b + " }\n";
    }
    t += "    }\n  }\n  buttons { button 1 \"OK\" default button 2 \"Cancel\" button 9 \"Help\""
         " button 12321 \"Apply\" }\n}\n";
    return t;
}

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    pui::EnsureApp();
    std::string err;
    if (!pui::AddResourceText(SixtyControls(), "bench", &err)) std::abort();
}

void BM_DialogFromTemplateShown(benchmark::State& state) {
    Setup();
    {
        pui::Dialog warm(7000); // the template is laid out once per process
        warm.Create();
    }
    pui::ProcessEvents();
    int controls = 0;
    for (auto _ : state) {
        pui::Dialog dlg(7000);
        dlg.Create();
        dlg.Show(true);
        pui::ProcessEvents(); // the first paint
        controls = int(dlg.Controls().size());
        dlg.DestroyWindow();
        pui::ProcessEvents();
    }
    state.counters["controls"] = controls;
}
BENCHMARK(BM_DialogFromTemplateShown)->Unit(benchmark::kMillisecond);

void BM_GridFill2000x10(benchmark::State& state) {
    Setup();
    std::string err;
    pui::AddResourceText("dialog 7100 \"Grid\" 300 200 { grid 7101 }", "bench", &err);
    pui::Dialog dlg(7100);
    dlg.Create();
    dlg.Show(true);
    pui::GridCtl& g = dlg.Grid(7101);
    std::vector<std::string> texts;
    for (int i = 0; i < 20000; ++i)
        texts.push_back("cell " + std::to_string(i));
    int windows = 0;
    for (auto _ : state) {
        g.BeginUpdate();
        g.SetRowCount(0);
        g.SetColCount(10);
        g.SetRowCount(2000);
        for (int r = 1; r <= 2000; ++r)
            for (int c = 1; c <= 10; ++c)
                g.SetValue(r, c, texts[(r - 1) * 10 + c - 1]);
        g.EndUpdate();
        pui::ProcessEvents(); // the repaint
        windows = pui::ChildWindowCount(g);
    }
    state.counters["child_windows"] = windows;
}
BENCHMARK(BM_GridFill2000x10)->Unit(benchmark::kMillisecond);

} // namespace
