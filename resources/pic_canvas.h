// A picture drawn pixel by pixel for the picture resources: white to start,
// with dots and filled rectangles cut at its edges.
#pragma once

#include "platform/ui/wnd.h"

#include <cstddef>
#include <cstdint>

struct PIC_CANVAS {
    pui::Image img;
    PIC_CANVAS(int w, int h) {
        img.width = w;
        img.height = h;
        img.argb.assign(size_t(w) * size_t(h), 0xFFFFFFFFu);
    }
    void Dot(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < img.width && y < img.height)
            img.argb[size_t(y) * size_t(img.width) + size_t(x)] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Dot(x, y, c);
    }
    void HLine(int x0, int x1, int y, uint32_t c) { Fill(x0, y, x1, y + 1, c); }
    void VLine(int x, int y0, int y1, uint32_t c) { Fill(x, y0, x + 1, y1, c); }
};
