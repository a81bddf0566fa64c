// The pictures answer entry shows over a deleted or voided form: a stamp
// with the word DELETED or VOID in block letters inside a double frame.
#include "resources/grid_pictures.h"

#include <cstring>
#include <string>

namespace {

constexpr int kDot = 6;       // pixels per letter dot
constexpr int kGap = 2;       // dots between letters
constexpr int kMargin = 24;   // from the picture's edge to the letters
constexpr int kRows = 7;      // dots of a letter's height
constexpr int kCols = 5;

// The letters of the two words, five dots wide and seven high.
const char* Glyph(char c) {
    switch (c) {
    case 'D': return "11110" "10001" "10001" "10001" "10001" "10001" "11110";
    case 'E': return "11111" "10000" "10000" "11110" "10000" "10000" "11111";
    case 'L': return "10000" "10000" "10000" "10000" "10000" "10000" "11111";
    case 'T': return "11111" "00100" "00100" "00100" "00100" "00100" "00100";
    case 'V': return "10001" "10001" "10001" "10001" "10001" "01010" "00100";
    case 'O': return "01110" "10001" "10001" "10001" "10001" "10001" "01110";
    case 'I': return "01110" "00100" "00100" "00100" "00100" "00100" "01110";
    default: return nullptr;
    }
}

pui::Image Stamp(const std::string& word, uint32_t ink) {
    const int n = int(word.size());
    pui::Image img;
    img.width = 2 * kMargin + (n * kCols + (n - 1) * kGap) * kDot;
    img.height = 2 * kMargin + kRows * kDot;
    img.argb.assign(size_t(img.width * img.height), 0xFFFFFFFFu);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                img.argb[size_t(y * img.width + x)] = ink;
    };
    // A heavy outer frame and a thin inner one.
    auto frame = [&](int inset, int width) {
        const int l = inset, t = inset, r = img.width - inset, b = img.height - inset;
        fill(l, t, r, t + width);
        fill(l, b - width, r, b);
        fill(l, t, l + width, b);
        fill(r - width, t, r, b);
    };
    frame(2, 4);
    frame(10, 2);
    for (int i = 0; i < n; ++i) {
        const char* g = Glyph(word[size_t(i)]);
        if (!g) continue;
        const int left = kMargin + i * (kCols + kGap) * kDot;
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                if (g[r * kCols + c] == '1')
                    fill(left + c * kDot, kMargin + r * kDot, left + (c + 1) * kDot,
                         kMargin + (r + 1) * kDot);
    }
    return img;
}

} // namespace

const pui::Image* Res_EntryPicture(const char* name) {
    static pui::Image deleted, voided;
    if (std::strcmp(name, "DEntry_D") == 0) {
        if (deleted.Empty()) deleted = Stamp("DELETED", 0xFFC01818u);
        return &deleted;
    }
    if (std::strcmp(name, "DEntry_V") == 0) {
        if (voided.Empty()) voided = Stamp("VOID", 0xFF1840A0u);
        return &voided;
    }
    return nullptr;
}
