// A page of a laid-out document as a picture: painted at a resolution into
// a white memory bitmap, for looking at pages without a display and for
// comparing them with pictures kept on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/doc.h"

struct PAGE_PICTURE {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // row by row from the top, 0x00RRGGBB
};

// Page n of the document (paper size) at dpi dots per inch; form 0 for no
// answers. 0, or the error code (the error stays on the error stack).
int Page_Shot(DOCUMENT* d, int page, int dpi, int form, PAGE_PICTURE* out);
// A packed DIB of 24 bits (bottom-up or top-down, BGR, rows padded to 4).
bool Page_PictureFromDib(const std::vector<uint8_t>& dib, PAGE_PICTURE* out);
bool Page_WritePng(const PAGE_PICTURE& pic, const std::string& path);
bool Page_ReadPng(const std::string& path, PAGE_PICTURE* out);
