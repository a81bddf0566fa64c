// A bitmap painter at 1440 dpi (a twip is a pixel) with a real font, and
// fixed metrics for the tests of rules: every character 100 of 1000 units.
#pragma once

#include <algorithm>

#include "util/paint.h"
#include "util/vellcore.h"

struct TextCanvas {
    HDC dc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    PRINTPAINT p;
    int w, h;
    TextCanvas(MORVELL_UTIL& mu, int width, int height) : w(width), h(height) {
        mu.m_HdcTrack.CreateCompatible(nullptr, &dc);
        bmp = MvGdi_CreateBitmap(w, h, 0);
        old = MvGdi_SelectObject(dc, bmp);
        int bw, bh;
        p.InitializeForBitmap(dc, 1440, nullptr, RECT{0, 0, w - 1, h - 1}, &bw, &bh, nullptr);
        MvGdi_SetBkMode(dc, kBkTransparent);
        p.SetFont(mu.GetSysFaceNumber("Arial", -1, -1), 200, 0, 0, 0, 0, 240, 1);
    }
    ~TextCanvas() {
        p.EndJob();
        MvGdi_SelectObject(dc, old);
        MvGdi_DeleteObject(bmp);
        MORVELL_UTIL::Registered()->m_HdcTrack.ReleaseDelete(nullptr, &dc, 1);
    }
    // Fixed metrics for the algorithm: every character 100 of 1000 units,
    // so 20 twips at the 200-twip size.
    void FixMetrics() {
        for (int& w : widths)
            w = 100;
        p.charWidths = widths;
        p.emSquare = 1000;
        p.flags |= PRINTPAINT::kWidthsCurrent;
    }
    RECT Ink() {
        RECT b{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (MvGdi_GetPixel(dc, x, y) != 0xFFFFFF) {
                    b.left = std::min(b.left, int32_t(x));
                    b.top = std::min(b.top, int32_t(y));
                    b.right = std::max(b.right, int32_t(x + 1));
                    b.bottom = std::max(b.bottom, int32_t(y + 1));
                }
        return b;
    }
    int widths[256];
};
