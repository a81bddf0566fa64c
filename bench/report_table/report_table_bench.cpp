// A Table figure of 200 rows and 6 crosstab columns: a multi-answer checkbox
// question of 200 boxes over 1,000 forms crosstabbed by a single checkbox of
// 6 boxes, tallies warmed once. Side by side, in one run, into the same
// 150-dpi page bitmap:
//   BM_TableLayoutPaint lays the figure out (measuring, label column, column
//     split, pieces over pages) and paints every page;
//   BM_DirectPaint draws the same cell texts (one-line text outputs) and the
//     same rules (polylines) at the same places straight through the painter.
// Counters: the layout's bytes (pieces, wrapped labels, heading cells) per
// table cell.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "project/doc.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_util.h"
#include "report/fig_tile.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report/tally.h"
#include "report_render/fig_cols.h"
#include "report_render/fig_steps.h"
#include "report_render/figdraw.h"
#include "report_render/figdraw_table.h"
#include "report_render/rpt_table.h"
#include "bench/common/fig_page.h"
#include "tests/answers/ans_fixture.h"
#include "tests/report_render/arial_style.h"
#include "tiles/tile_access.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"
#include "tiles/txsty.h"
#include "util/paint.h"
#include "util/paint_win.h"

namespace {

// Both benchmarks use one TableProject, made on first use, whose Build loads the answers,
// describes the crosstab and runs a first layout. BM_TableLayoutPaint repeats Layout and then
// paints through Pages. BM_DirectPaint calls Layout once, lets Collect combine the table's text
// with the positions in the tile into lists of texts and rules, each marked with its page, and
// times only the drawing of those lists. Pages and Collect both read the tile, so a layout must
// have succeeded before either is called.
constexpr int kForms = 1000, kBoxes = 200, kCols = 6, kDpi = 150;

// The answers' project, built as the answer tests build theirs.
class TableProject : public AnsTest, public FIG_BENCH_PAGE {
public:
    // Empty, but a googletest fixture cannot be instantiated without it.
    void TestBody() override {}
    void Build() {
        SetUp();
        const int big = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
            s.boxCount = kBoxes;
            s.boxes->flags |= kBoxMulti;
        });
        const int six = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = kCols; });
        AddQst(big);
        AddQst(six);
        const SCALE_LIST* sl = static_cast<SCALE_LIST*>(Proj_Get()->slot[PS_SCALES]);
        // The bytes per multi-answer cell come from the stored scale. The loop below writes at box
        // / 8, up to byte 24 for 200 boxes, so at least 25 are needed.
        const int width = Scale_GetRecord(sl, big)->ansSize;
        std::vector<uint32_t> flags(kForms, 0);
        std::vector<const char*> orig(kForms, ""), uids(kForms, "");
        std::vector<DATETIME_ANS> when(kForms, DATETIME_ANS{});
        Bytes bits, single;
        unsigned seed = 12345;
        for (int f = 0; f < kForms; ++f) {
            std::vector<uint8_t> b(size_t(width), 0);
            // Eight draws may hit the same box more than once, so a form has between 1 and 8 boxes
            // marked.
            for (int k = 0; k < 8; ++k) {
                seed = seed * 1103515245u + 12345u;
                const int box = int((seed >> 8) % kBoxes);
                // One bit per box, counted from 0: box 13 sets bit 5 of byte 1, which is 0x20.
                b[size_t(box / 8)] |= uint8_t(1u << (box % 8));
            }
            // The cells of all forms lie end to end in form order, each exactly width bytes long.
            bits.insert(bits.end(), b.begin(), b.end());
            // A single answer is stored as the box number from 1. The forms take the six boxes in
            // turn, so boxes 1 to 4 get 167 forms each and boxes 5 and 6 get 166.
            single.push_back(uint8_t(f % kCols + 1));
        }
        std::vector<ColSpec> cols = HeaderCols(flags, orig, when, uids);
        cols.push_back(Cells(FldFlags(width, 0, 0, SC_CHECKBOX), int16_t(big), bits));
        cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(six), single));
        if (Load(AnsSection(kLead, kForms, {0, 4, 5}, cols))) std::abort();
        Table_InstallArialStyle(mu);
        Init(mu, kDpi);
        Fig_Init(&fig);
        fig.type = FIG_TYPE_TABLE;
        fig.item.item = 1;
        fig.item.stat.stats = FIG_SHOW_COUNTS | FIG_SHOW_PERCENTS;
        // The multi-answer question, number 1, gives the rows; the banner's one item names
        // question 2, which gives the columns.
        BANNER* b = nullptr;
        Banner_Resize(&b, 1);
        b->flags = 1;
        b->sortOn = 1;
        b->items[0].flags = BANNER_KIND_2D;
        b->items[0].part1 = 2;
        fig.ownBanner = b;
        fig.flags |= FIG_XTAB;
        Tile_NewRef(&tile, TILE_KIND_FIG_TABLE, 1, nullptr, nullptr);
        FigTile_PrepareTile(&tile, 0, 1);
        Fig_SetTextStyle(&tile, 1);
        Fig_SetOptBits3(&tile, 1);
        if (Layout()) std::abort(); // warms the tallies
    }
    // Returns nonzero on failure. StartAt comes first so that each layout begins at the same
    // place.
    int Layout() {
        StartAt(&tile);
        return FigDraw_TableLayout(&fig, &measure, 9360, 1, &tile, &doc);
    }
    // Every page of the figure painted by paint into the page bitmap.
    template <class F> void Pages(F&& paint) {
        // The last page is read from the tile on each call, so it follows the latest layout. Pages
        // count from 1.
        for (int page = 1; page <= tile.rhead->layouts->endPage; ++page)
            Paint(page, nullptr, paint);
    }

    FIGURE fig{};
    TILE_REF tile{};
};

TableProject& Project() {
    // Made on the first call and never deleted, so its destructor does not run at exit.
    static TableProject* p = [] {
        auto* t = new TableProject;
        t->Build();
        return t;
    }();
    return *p;
}

// What the table shows, as one-line texts and rules at their places.
struct Text {
    // An align of 0 starts the text at x and 2 ends it there.
    int page, x, y, align;
    std::string text;
};
struct Line {
    int page;
    POINT a, b;
};

// Appends to both lists. The words come from FigDraw_TableText, which gives tab-separated lines,
// and the places are worked out from the pieces and widths the layout stored in the tile.
void Collect(TableProject& t, std::vector<Text>* texts, std::vector<Line>* lines) {
    VSTR v;
    v.Initialize(0);
    FigDraw_TableText(&t.fig, &t.doc, &t.tile, &v);
    // The text is copied before DeAlloc releases it; a null pointer counts as an empty table.
    const std::string all = v.pText ? std::string(v.pText, size_t(v.nLength)) : "";
    v.DeAlloc();
    std::vector<std::vector<std::string>> cells;
    size_t p = 0;
    while (p < all.size()) {
        size_t e = all.find("\r\n", p);
        if (e == std::string::npos) e = all.size();
        std::vector<std::string> row;
        std::string line = all.substr(p, e - p);
        size_t q = 0;
        // Empty fields are kept so that a cell's index stays its column: a line with two tabs in a
        // row still yields the blank cell between them.
        for (;;) {
            size_t tab = line.find('\t', q);
            row.push_back(line.substr(q, tab == std::string::npos ? std::string::npos : tab - q));
            if (tab == std::string::npos) break;
            q = tab + 1;
        }
        cells.push_back(row);
        // Steps over the line break. After a last line without one, p passes the end and the loop
        // stops.
        p = e + 2;
    }
    // Body rows: a label-only line (an item's label) belongs to the row below.
    std::vector<std::vector<std::string>> body;
    std::string pending;
    // The first two lines are not body rows; the second, cells[1], supplies the column headings
    // further down.
    for (size_t k = 2; k < cells.size(); ++k) {
        bool values = false;
        for (size_t c = 1; c < cells[k].size(); ++c)
            values = values || !cells[k][c].empty();
        if (!values) {
            // Label-only lines are held back and put before the label of the next line that has
            // values.
            pending += cells[k].empty() ? "" : cells[k][0];
            continue;
        }
        body.push_back(cells[k]);
        if (!pending.empty()) body.back()[0] = pending + " " + body.back()[0];
        pending.clear();
    }
    // Selecting the style on the measuring painter gives the line height that the row height and
    // the insets below are built from.
    const int lh = FigCols_SelectStyle(&t.measure, &t.tile);
    const int labelW = Fig_GetTblLayWidth(&t.tile), colW = Fig_GetValDispValue(&t.tile);
    const int rowH = lh + lh / 3;
    int page = 1, y = 1440;
    for (int k = 0; k < Fig_GetRowCount(&t.tile); ++k) {
        TBL_PIECE piece;
        TblPiece_Load(Fig_GetRowEntry(&t.tile, k), &piece);
        // Each piece after the first opens a new page, where the table starts 20 twips below the
        // margin.
        if (k > 0) {
            ++page;
            y = 1440 + 20;
        }
        const int x = 1440 + 20, right = x + labelW + piece.cols * colW;
        // Field 0 of the heading line belongs to the label column, hence c + 1. A missing heading
        // becomes an empty text, which the drawing passes over.
        for (int c = 0; c < piece.cols; ++c)
            texts->push_back({page, x + labelW + c * colW + lh / 3, y + lh / 10, 0,
                              cells.size() > 1 && size_t(c + 1) < cells[1].size()
                                  ? cells[1][size_t(c + 1)]
                                  : ""});
        int top = y + piece.headerHeight;
        lines->push_back({page, {x, y}, {right, y}});
        for (int r = 0; r < piece.rowCount; ++r) {
            // firstRow counts from 1 and body from 0. A row beyond the end takes the last body
            // row, so body must not be empty when a piece has rows.
            const size_t row = size_t(piece.firstRow - 1 + r);
            const std::vector<std::string>& cr = row < body.size() ? body[row] : body.back();
            texts->push_back({page, x + lh / 2, top + lh / 6, 0, cr.empty() ? "" : cr[0]});
            for (int c = 0; c < piece.cols; ++c) {
                const std::string cell = size_t(c + 1) < cr.size() ? cr[size_t(c + 1)] : "";
                // A cell such as "12; 3.4%" is split in two: "3.4%" ends half a line height inside
                // the column's right edge, and "12" ends one line height further left. A cell
                // without the separator goes whole to the right-hand place.
                const size_t semi = cell.find("; ");
                const int cx = x + labelW + (c + 1) * colW - lh / 2;
                texts->push_back({page, cx, top + lh / 6, 2,
                                  semi == std::string::npos ? cell : cell.substr(semi + 2)});
                texts->push_back({page, cx - lh, top + lh / 6, 2,
                                  semi == std::string::npos ? "" : cell.substr(0, semi)});
                lines->push_back({page,
                                  {x + labelW + (c + 1) * colW, top},
                                  {x + labelW + (c + 1) * colW, top + rowH}});
            }
            top += rowH;
        }
        // After the rows, top is the lower edge of the piece, so the frame's bottom and sides can
        // only be added here.
        lines->push_back({page, {x, top}, {right, top}});
        lines->push_back({page, {x, y}, {x, top}});
        lines->push_back({page, {right, y}, {right, top}});
    }
}

void BM_TableLayoutPaint(benchmark::State& state) {
    TableProject& t = Project();
    for (auto _ : state) {
        if (t.Layout()) state.SkipWithError("layout failed");
        t.Pages([&](PRINTPAINT* p, int) { FigDraw_TablePaint(&t.fig, p, 1, 0, &t.tile, &t.doc); });
    }
    // The heading row and the label column count as cells too: 201 by 7 makes 1407.
    const int cells = (kBoxes + 1) * (kCols + 1);
    int64_t bytes = 0;
    // Read after the loop, so the figures describe the last layout. Each row entry is counted as
    // 16 bytes.
    bytes += rptutil::BlkSize(Fig_GetRowWraps(&t.tile)) +
             rptutil::BlkSize(Fig_GetColWraps(&t.tile)) +
             rptutil::BlkSize(Fig_GetColWidths(&t.tile)) + 16 * Fig_GetRowCount(&t.tile);
    state.counters["layout_bytes_per_cell"] = double(bytes) / cells;
    state.counters["pages"] = t.tile.rhead->layouts->endPage;
}

void BM_DirectPaint(benchmark::State& state) {
    TableProject& t = Project();
    t.Layout();
    std::vector<Text> texts;
    std::vector<Line> lines;
    // Collecting happens before the loop, so splitting the text and working out places stay
    // untimed.
    Collect(t, &texts, &lines);
    for (auto _ : state) {
        t.Pages([&](PRINTPAINT* p, int page) {
            FigCols_SelectStyle(p, &t.tile);
            p->UseHalfPtPen();
            // Both lists are walked in full for every page and filtered by page number, and that
            // walk is part of the measured time.
            for (const Text& x : texts)
                if (x.page == page && !x.text.empty())
                    p->TextOutA(x.text.c_str(), POINT{x.x, x.y}, x.align);
            for (Line l : lines)
                if (l.page == page) {
                    POINT pts[2] = {l.a, l.b};
                    p->Polyline(pts, 2, 0);
                }
        });
    }
    // This includes the empty texts that the loop does not draw.
    state.counters["texts"] = double(texts.size());
    state.counters["rules"] = double(lines.size());
}

BENCHMARK(BM_TableLayoutPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectPaint)->Unit(benchmark::kMillisecond);

} // namespace
