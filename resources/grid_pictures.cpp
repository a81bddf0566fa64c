#include "resources/grid_pictures.h"

#include "resources/pic_canvas.h"

#include <algorithm>
#include <cstring>

namespace {

// A small grid of questions: a heading band with two scale headings over
// three answer columns, and four question rows each with a label and three
// answer circles. The styles differ only in their lines and tints.
constexpr int kW = 180, kH = 100;
constexpr int kHead = 20;       // heading band
constexpr int kRowH = 20;       // question rows
constexpr int kLabelRight = 78; // end of the label column
constexpr int kColW = (kW - 1 - kLabelRight) / 3;

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kText = 0xFF404040u;
constexpr uint32_t kHeadText = 0xFF202080u;
constexpr uint32_t kTint = 0xFFDCE6F0u;

enum Style { kPlain, kLined, kBox, kShaded };

struct Canvas : PIC_CANVAS {
    Canvas() : PIC_CANVAS(kW, kH) {}
    // An answer circle of radius 4 around (cx, cy).
    void Circle(int cx, int cy) {
        for (int y = -5; y <= 5; ++y)
            for (int x = -5; x <= 5; ++x) {
                const int d = x * x + y * y;
                if (d >= 12 && d <= 22) Dot(cx + x, cy + y, kBlack);
            }
    }
};

pui::Image Draw(Style style) {
    Canvas c;
    const int rows = (kH - kHead) / kRowH;
    if (style == kShaded)
        for (int r = 0; r < rows; r += 2)
            c.Fill(0, kHead + r * kRowH, kW, kHead + (r + 1) * kRowH, kTint);
    // Headings: a short text bar centred over each answer column.
    for (int k = 0; k < 3; ++k) {
        const int mid = kLabelRight + k * kColW + kColW / 2;
        c.Fill(mid - 10, 8, mid + 10, 11, kHeadText);
    }
    for (int r = 0; r < rows; ++r) {
        const int top = kHead + r * kRowH;
        // The question label: two words of text.
        c.Fill(6, top + 9, 30 + (r % 2) * 8, top + 12, kText);
        c.Fill(36 + (r % 2) * 8, top + 9, 66 - (r % 3) * 5, top + 12, kText);
        for (int k = 0; k < 3; ++k)
            c.Circle(kLabelRight + k * kColW + kColW / 2, top + kRowH / 2);
    }
    const int bottom = kHead + rows * kRowH;
    if (style == kLined || style == kBox)
        for (int r = 0; r <= rows; ++r)
            c.HLine(0, kW, kHead + r * kRowH - (r == rows ? 1 : 0), kBlack);
    if (style == kBox) {
        c.HLine(0, kW, 0, kBlack);
        c.VLine(0, 0, bottom, kBlack);
        c.VLine(kW - 1, 0, bottom, kBlack);
        for (int k = 0; k < 3; ++k)
            c.VLine(kLabelRight + k * kColW, 0, bottom, kBlack);
    }
    return c.img;
}

} // namespace

const pui::Image* Res_DibFile(const char* name) {
    if (!name) return nullptr;
    static const struct {
        const char* name;
        Style style;
    } kPictures[] = {
        {"GridPlain", kPlain}, {"GridLined", kLined}, {"GridBox", kBox}, {"GridShaded", kShaded}};
    static pui::Image drawn[4];
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, kPictures[i].name) == 0) {
            if (drawn[i].Empty()) drawn[i] = Draw(kPictures[i].style);
            return &drawn[i];
        }
    if (const pui::Image* p = Res_EntryPicture(name)) return p;
    return Res_FigPicture(name);
}

pui::Image Res_FramedPicture(int w, int h, uint32_t edge, const pui::Image* pic) {
    pui::Image img;
    img.width = std::max(w, 2);
    img.height = std::max(h, 2);
    img.argb.assign(size_t(img.width) * size_t(img.height), edge);
    for (int y = 1; y < img.height - 1; ++y)
        for (int x = 1; x < img.width - 1; ++x)
            img.argb[size_t(y) * size_t(img.width) + size_t(x)] = 0xFFFFFFFFu;
    if (pic)
        for (int y = 0; y < pic->height && y + 1 < img.height - 1; ++y)
            for (int x = 0; x < pic->width && x + 1 < img.width - 1; ++x)
                img.argb[size_t(y + 1) * size_t(img.width) + size_t(x + 1)] =
                    pic->argb[size_t(y) * size_t(pic->width) + size_t(x)];
    return img;
}
