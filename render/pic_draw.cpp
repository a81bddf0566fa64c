/*
 * Stretches a picture's image into a device context, either the caller's or one fetched for a
 * window and given back at the end. A dc passed in takes precedence over the window, and clipping
 * and clearing apply only to a fetched one.
 */
#include "render/pic_draw.h"

#include "project/project.h"
#include "project/projutil.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcDraw = 0x050E;

} // namespace

bool Pic_DrawImage(const MV_SECDIB& image, HDC dc, const RECT& dst) {
    if (image.Empty() || !dc) return false;
    const std::vector<uint8_t>& dib = image.Packed();
    return MvGdi_StretchDibMode(dc, dst, dib.data(), long(dib.size()), kRopSrcCopy,
                                kStretchHalftone) != 0;
}

void Pic_Draw(PICTURE* p, HWND wnd, HDC dc, int x, int y, int width, int height, int noClear) {
    // The project's utility object stands in when p is null or has none, so a null picture can
    // still be reported.
    MORVELL_UTIL* u = p && p->util.m_pUtil ? p->util.m_pUtil : Proj_Util();
    if (Refuse(u, kSrcDraw)) return;
    if (!p) return Report(u, kSrcDraw, 0xD003);
    if (!wnd && !dc) return;
    HDC own = nullptr;
    if (wnd && !dc) {
        u->m_HdcTrack.Get(wnd, &own);
        if (!own) return void(Leave(u, kSrcDraw));
        dc = own;
        RECT client = wnd->client;
        GDIx_ShrinkRect(&client, 1);
        MvGdi_SetClipRect(dc, &client);
        if (!noClear) {
            const bool blank = (p->flags & PIC_BUSY) || !Pic_Image(p);
            MvGdi_FillRect(dc, client,
                           blank ? GDIx_hbrBtnFace
                                 : static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
        }
    }
    if (!(p->flags & PIC_BUSY) && !Pic_IsEmpty(p))
        Pic_DrawImage(*Pic_Image(p), dc, RECT{x, y, x + width, y + height});
    if (own) {
        // The clip rectangle set above is lifted before the context is given back.
        MvGdi_SetClipRect(own, nullptr);
        u->m_HdcTrack.ReleaseDelete(wnd, &own, 0);
    }
    Leave(u, kSrcDraw);
}
