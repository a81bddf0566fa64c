#include "render/web_furniture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/projutil.h"
#include "render/render_util.h"
#include "render/screen_style.h"
#include "util/paint.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

// Offsets of the computed fields inside the record's two layout areas.
constexpr int kCellRects = 224 - 224; // content [4] then outer [4], 16-bit
constexpr int kWideRects = 288 - 224; // line, powered, band, inner, 32-bit
constexpr int kTotals = 352 - 224;

WEBHF_RECT LoadRect16(const uint8_t* b) {
    return {pbase::LoadI16(b), pbase::LoadI16(b + 2), pbase::LoadI16(b + 4), pbase::LoadI16(b + 6)};
}
void StoreRect16(uint8_t* b, const WEBHF_RECT& r) {
    auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    pbase::StoreI16(b, c(r.left));
    pbase::StoreI16(b + 2, c(r.top));
    pbase::StoreI16(b + 4, c(r.right));
    pbase::StoreI16(b + 6, c(r.bottom));
}
WEBHF_RECT LoadRect32(const uint8_t* b) {
    return {pbase::LoadI32(b), pbase::LoadI32(b + 4), pbase::LoadI32(b + 8),
            pbase::LoadI32(b + 12)};
}
void StoreRect32(uint8_t* b, const WEBHF_RECT& r) {
    pbase::StoreI32(b, r.left);
    pbase::StoreI32(b + 4, r.top);
    pbase::StoreI32(b + 8, r.right);
    pbase::StoreI32(b + 12, r.bottom);
}

} // namespace

void WebHF_GetGeom(const WEB_HDRFTR* h, WEBHF_GEOM* g) {
    if (!g) return;
    *g = WEBHF_GEOM{};
    if (!h) return;
    const uint8_t* a = h->layout156;
    for (int i = 0; i < 4; ++i)
        g->cellWidth[i] = pbase::LoadI16(a + 2 * i);
    g->barWidth = pbase::LoadI16(a + 8);
    g->startHeight = a[10];
    g->startWidth = a[11];
    g->sliderWidth = a[12];
    g->endWidth = a[13];
    const uint8_t* b = h->layout224;
    for (int i = 0; i < 4; ++i) {
        g->content[i] = LoadRect16(b + kCellRects + 8 * i);
        g->outer[i] = LoadRect16(b + kCellRects + 32 + 8 * i);
    }
    g->line = LoadRect32(b + kWideRects);
    g->powered = LoadRect32(b + kWideRects + 16);
    g->band = LoadRect32(b + kWideRects + 32);
    g->inner = LoadRect32(b + kWideRects + 48);
    g->total = pbase::LoadI32(b + kTotals);
    g->cellsHeight = pbase::LoadI32(b + kTotals + 4);
}

void WebHF_SetGeom(WEB_HDRFTR* h, const WEBHF_GEOM& g) {
    if (!h) return;
    uint8_t* a = h->layout156;
    for (int i = 0; i < 4; ++i)
        pbase::StoreI16(a + 2 * i, int16_t(g.cellWidth[i]));
    pbase::StoreI16(a + 8, int16_t(g.barWidth));
    a[10] = uint8_t(g.startHeight);
    a[11] = uint8_t(g.startWidth);
    a[12] = uint8_t(g.sliderWidth);
    a[13] = uint8_t(g.endWidth);
    uint8_t* b = h->layout224;
    for (int i = 0; i < 4; ++i) {
        StoreRect16(b + kCellRects + 8 * i, g.content[i]);
        StoreRect16(b + kCellRects + 32 + 8 * i, g.outer[i]);
    }
    StoreRect32(b + kWideRects, g.line);
    StoreRect32(b + kWideRects + 16, g.powered);
    StoreRect32(b + kWideRects + 32, g.band);
    StoreRect32(b + kWideRects + 48, g.inner);
    pbase::StoreI32(b + kTotals, g.total);
    pbase::StoreI32(b + kTotals + 4, g.cellsHeight);
}

const char* WebHF_Problem(const WEB_HDRFTR* h) {
    return h ? static_cast<const char*>(h->runtime360) : nullptr;
}

TEXTWRAP* WebHF_CellWrap(const WEB_HDRFTR* h, int i) {
    return h && i >= 0 && i < 4 ? static_cast<TEXTWRAP*>(h->runtime364[i]) : nullptr;
}

WEB_PAGE_FURN* WebFurn_Get(const DOCUMENT* d, int page) {
    PAGE_LIST* l = Doc_GetPageList(d);
    return reinterpret_cast<WEB_PAGE_FURN*>(PageList_GetPageRec(l, page));
}
