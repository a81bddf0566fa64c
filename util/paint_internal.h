// Shared by the painter's sources.
#pragma once

#include <cstdint>

#include "util/paint.h"

enum : uint16_t {
    MVERR_NULL_CONTEXT = 0xD007,  // a device context could not be had
    MVERR_FONT_METRICS = 0xD801,  // the font's metrics cannot be read
    MVERR_BAD_CODE = 0xEF01,      // a formatting code the painter refuses
    MVERR_GDI = 0xEF02,           // a drawing object or DIB was not made
    MVERR_LINE_MISMATCH = 0x6F01, // a line record that does not match its text
};

// System face numbers of the pseudo face -1, the system default face.
constexpr const char* kDefaultFaceName = "MS Sans Serif";
constexpr uint8_t kDefaultFacePitch = 34;

// Grows the utility object's own render-as table to n entries, new ones 0.
void PaintGrowOwnRenderAs(MORVELL_UTIL* u, int n);
