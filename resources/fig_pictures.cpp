// The sample pictures of the figure types that the figure sheet's General
// page shows: a small figure of each type, drawn once on first use.
#include "resources/grid_pictures.h"

#include "resources/pic_canvas.h"

#include <cmath>
#include <cstring>

namespace {

// Every picture shares this size. The drawing code below mixes these values with fixed coordinates
// (the pie's centre, the legend, the sun), so a change here means checking those by hand.
constexpr int kW = 200, kH = 150;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kText = 0xFF404040u;
constexpr uint32_t kTitle = 0xFF202080u;
constexpr uint32_t kTint = 0xFFDCE6F0u;
// The fills of the bars, wedges and lines.
constexpr uint32_t kFill[] = {0xFF3366CCu, 0xFFDC3912u, 0xFFFF9900u, 0xFF109618u, 0xFF990099u};

// Rectangles take their right and lower bounds as exclusive, so neighbouring areas can share a
// coordinate. All drawing ends in Dot, which drops pixels outside the picture.
struct Canvas : PIC_CANVAS {
    Canvas() : PIC_CANVAS(kW, kH) {}
    void Box(int x0, int y0, int x1, int y1, uint32_t c) {
        Fill(x0, y0, x1, y0 + 1, c);
        Fill(x0, y1 - 1, x1, y1, c);
        Fill(x0, y0, x0 + 1, y1, c);
        Fill(x1 - 1, y0, x1, y1, c);
    }
    // A line two pixels wide.
    void Line(int x0, int y0, int x1, int y1, uint32_t c) {
        // Stepping along the longer axis moves at most one pixel each way per step, so steep lines
        // have no gaps. When both ends coincide n is 0; the loop then runs once and the tests
        // below avoid dividing by it.
        const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= n; ++i) {
            const int x = x0 + (n ? (x1 - x0) * i / n : 0);
            const int y = y0 + (n ? (y1 - y0) * i / n : 0);
            Fill(x, y, x + 2, y + 2, c);
        }
    }
    // A bar of text: a word-sized stroke standing for a label.
    void Words(int x, int y, int width, uint32_t c = kText) { Fill(x, y, x + width, y + 3, c); }
    // The title every figure carries at its top.
    void Title() { Words(kW / 2 - 40, 8, 80, kTitle); }
    // A chart's axes around the plot area.
    void Axes(int left, int top, int right, int bottom) {
        Fill(left, top, left + 1, bottom, kBlack);
        Fill(left, bottom - 1, right, bottom, kBlack);
        // Ticks go up from the base line and stop short of the top: with bottom 130 and top 24
        // they fall at 110, 90, 70, 50 and 30.
        for (int y = bottom - 20; y > top; y -= 20)
            Fill(left - 3, y, left, y + 1, kBlack);
    }
};

// Table rows: a heading band, then rows of a label and count columns.
void TableRows(Canvas& c, int left, int right, int cols, bool bars) {
    // The row count includes the heading band, so the table covers 7 * 16 = 112 pixels, from 24 to
    // 136.
    const int top = 24, rowH = 16, rows = 7;
    c.Fill(left, top, right, top + rowH, kTint);
    // For left 10 and right 190 the label column ends at 10 + 180 * 2 / 5 = 82, and three columns
    // get (190 - 82) / 3 = 36 pixels each.
    const int labelRight = left + (right - left) * 2 / 5;
    const int colW = (right - labelRight) / cols;
    for (int k = 0; k < cols; ++k)
        c.Words(labelRight + k * colW + 4, top + 6, colW - 8, kTitle);
    for (int r = 1; r < rows; ++r) {
        const int y = top + r * rowH;
        // The remainder varies the label lengths without random numbers: row 1 gives 31 pixels,
        // row 5 gives 24 + 35 % 30 = 29.
        c.Words(left + 4, y + 6, 24 + (r * 7) % 30);
        for (int k = 0; k < cols; ++k) {
            const int x = labelRight + k * colW;
            if (bars && k == cols - 1)
                c.Fill(x + 2, y + 4, x + 2 + (r * 13) % (colW - 4) + 4, y + rowH - 4, kFill[0]);
            else
                c.Words(x + colW - 20, y + 6, 14);
        }
        c.Fill(left, y, right, y + 1, kGrey);
    }
    // The extra 1 puts the lower edge, whose bound is exclusive, just under the last row. The
    // frame comes after the tint and row lines so that it covers their ends.
    c.Box(left, top, right, top + rows * rowH + 1, kBlack);
    for (int k = 0; k < cols; ++k)
        c.Fill(labelRight + k * colW, top, labelRight + k * colW + 1, top + rows * rowH, kGrey);
}

pui::Image DrawText() {
    Canvas c;
    c.Title();
    for (int r = 0; r < 9; ++r) {
        // Rows 0, 3 and 6 are headings; the others are indented and carry a short stroke at 150.
        // The longest indented row, r = 7, is 40 + 59 = 99 wide and ends at 125, clear of that
        // stroke.
        const int y = 28 + r * 12;
        const bool heading = r % 3 == 0;
        c.Words(heading ? 14 : 26, y, heading ? 60 : 40 + (r * 17) % 60, heading ? kTitle : kText);
        if (!heading) c.Words(150, y, 24);
    }
    return c.img;
}

pui::Image DrawTable(bool bars) {
    Canvas c;
    c.Title();
    TableRows(c, 10, kW - 10, bars ? 3 : 3, bars);
    return c.img;
}

// Draws plain, stacked or paired bars. The stacked branch is tested first, and no caller sets both
// flags.
pui::Image DrawBars(bool stacked, bool pairs) {
    Canvas c;
    c.Title();
    const int left = 24, bottom = kH - 20, top = 24;
    c.Axes(left, top, kW - 10, bottom);
    const int heights[] = {60, 95, 40, 75, 55, 85};
    // Paired bars need wider groups, so just the first four heights are used: a step is 166 / 4 =
    // 41 pixels, against 27 for six bars.
    const int n = pairs ? 4 : 6;
    const int step = (kW - 10 - left) / n;
    for (int i = 0; i < n; ++i) {
        const int x = left + 6 + i * step;
        const int w = step - 10;
        const int h = heights[i];
        if (stacked) {
            // The axis occupies row bottom - 1, so bars end just above it.
            int y = bottom - 1;
            for (int s = 0; s < 3; ++s) {
                // The parts take 3, 2 and 1 sixths of h + 20, each rounded down: h = 60 gives 40,
                // 26 and 13. Moving y up by each part stacks them without gaps.
                const int part = (h + 20) * (3 - s) / 6;
                c.Fill(x, y - part, x + w, y, kFill[s]);
                y -= part;
            }
        } else if (pairs) {
            c.Fill(x, bottom - 1 - h, x + w / 2, bottom - 1, kFill[0]);
            c.Fill(x + w / 2, bottom - 1 - (h * 2 / 3 + 10), x + w, bottom - 1, kFill[1]);
        } else {
            c.Fill(x, bottom - 1 - h, x + w, bottom - 1, kFill[0]);
        }
        c.Words(x, bottom + 6, w);
    }
    return c.img;
}

pui::Image DrawLine() {
    Canvas c;
    c.Title();
    const int left = 24, bottom = kH - 20, top = 24;
    c.Axes(left, top, kW - 10, bottom);
    // These are distances down from the top of the plot, so a larger value lies lower, unlike the
    // bar heights.
    const int a[] = {70, 55, 80, 40, 60, 30};
    const int b[] = {30, 45, 35, 60, 50, 75};
    // Six points make five segments. A step is 156 / 5 = 31, so the points run from x = 30 to 185,
    // and each segment starts where the last ended.
    const int step = (kW - 20 - left) / 5;
    for (int i = 0; i < 5; ++i) {
        const int x0 = left + 6 + i * step, x1 = x0 + step;
        c.Line(x0, top + a[i], x1, top + a[i + 1], kFill[0]);
        c.Line(x0, top + b[i], x1, top + b[i + 1], kFill[1]);
    }
    return c.img;
}

pui::Image DrawPie() {
    Canvas c;
    c.Title();
    const int cx = 80, cy = 82, r = 52;
    // Wedge ends as fractions of the circle.
    const double ends[] = {0.35, 0.6, 0.8, 0.92, 1.0};
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x) {
            if (x * x + y * y > r * r) continue;
            double t = std::atan2(double(y), double(x)) / (2 * M_PI);
            // atan2 gives a negative angle above the centre; adding 1 brings it into 0 to 1. As y
            // grows downwards, the wedges run clockwise from the right: straight up is -0.25, thus
            // 0.75, in the third wedge.
            if (t < 0) t += 1;
            int w = 0;
            while (w < 4 && t > ends[w])
                ++w;
            c.Dot(cx + x, cy + y, kFill[w]);
        }
    // The legend beside the pie.
    for (int w = 0; w < 5; ++w) {
        // Using the same index as the wedge keeps the legend's colours in step with the pie.
        const int y = 44 + w * 16;
        c.Fill(148, y, 156, y + 8, kFill[w]);
        c.Words(160, y + 3, 26);
    }
    return c.img;
}

pui::Image DrawDataTable() {
    Canvas c;
    c.Title();
    // Form by form: a number column and the answers side by side.
    const int top = 24, rowH = 12, rows = 9, left = 10, right = kW - 10;
    // Five edges bound four columns, at 10, 34, 90, 140 and 190; the last is the frame's own side.
    const int cols[] = {left, left + 24, left + 80, left + 130, right};
    c.Fill(left, top, right, top + rowH, kTint);
    for (int k = 0; k < 4; ++k)
        c.Words(cols[k] + 3, top + 5, cols[k + 1] - cols[k] - 8, kTitle);
    for (int r = 1; r < rows; ++r) {
        const int y = top + r * rowH;
        c.Words(left + 4, y + 5, 10);
        for (int k = 1; k < 4; ++k)
            c.Words(cols[k] + 3, y + 5, 12 + (r * (k + 5)) % (cols[k + 1] - cols[k] - 14));
    }
    c.Box(left, top, right, top + rows * rowH + 1, kBlack);
    for (int k = 1; k < 4; ++k)
        c.Fill(cols[k], top, cols[k] + 1, top + rows * rowH, kGrey);
    return c.img;
}

pui::Image DrawGraphic() {
    Canvas c;
    c.Box(20, 20, kW - 20, kH - 20, kBlack);
    // A sun over two hills.
    for (int y = -12; y <= 12; ++y)
        for (int x = -12; x <= 12; ++x)
            if (x * x + y * y <= 144) c.Dot(140 + x, 48 + y, kFill[2]);
    for (int x = 21; x < kW - 21; ++x) {
        // Each hill is a peak with straight slopes, 40 high at x = 70 and 30 high at x = 130. The
        // higher one wins in each pixel column: at x = 110 they are 20 and 24, so 24 is drawn.
        const int h1 = 40 - std::abs(x - 70) / 2;
        const int h2 = 30 - std::abs(x - 130) / 3;
        const int h = std::max(h1, h2);
        if (h > 0) c.Fill(x, kH - 21 - h, x + 1, kH - 21, kFill[3]);
    }
    return c.img;
}

} // namespace

// Names must match exactly, including case. The result points into a static array, so it stays
// valid and the caller must not free it.
const pui::Image* Res_FigPicture(const char* name) {
    if (!name) return nullptr;
    // The order is tied to the switch below, whose cases count from 1: "PieChartFig" at index 5 is
    // case 6. A new name also needs the array size and loop bound raised, and its own case, or it
    // falls to the default.
    static const char* const kNames[] = {"TextFig",  "TableFig",    "TableBarFig",   "BarGraphFig",
                                         "LineFig",  "PieChartFig", "StackedBarFig", "CompGrpFig",
                                         "IndivFig", "GraphicFig"};
    static pui::Image drawn[10];
    for (int i = 0; i < 10; ++i) {
        if (std::strcmp(name, kNames[i]) != 0) continue;
        if (drawn[i].Empty()) {
            switch (i + 1) {
            case 1:
                drawn[i] = DrawText();
                break;
            case 2:
                drawn[i] = DrawTable(false);
                break;
            case 3:
                drawn[i] = DrawTable(true);
                break;
            case 4:
                drawn[i] = DrawBars(false, false);
                break;
            case 5:
                drawn[i] = DrawLine();
                break;
            case 6:
                drawn[i] = DrawPie();
                break;
            case 7:
                drawn[i] = DrawBars(true, false);
                break;
            case 8:
                drawn[i] = DrawBars(false, true);
                break;
            case 9:
                drawn[i] = DrawDataTable();
                break;
            default:
                drawn[i] = DrawGraphic();
                break;
            }
        }
        return &drawn[i];
    }
    return nullptr;
}
