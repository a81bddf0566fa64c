// A page of a laid-out document as a picture: painted at a resolution into
// a white memory bitmap, for looking at pages without a display and for
// comparing them with pictures kept on disk.
#pragma once

#include <cstdint>
#include <functional>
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
// A page of the document's paper size at dpi, painted white and then by
// paint with a bitmap painter; 0 or the error code, as Page_Shot.
struct PRINTPAINT;
int Page_ShotWith(DOCUMENT* d, int dpi, const std::function<void(PRINTPAINT*)>& paint,
                  PAGE_PICTURE* out);
bool Page_WritePng(const PAGE_PICTURE& pic, const std::string& path);
bool Page_ReadPng(const std::string& path, PAGE_PICTURE* out);
