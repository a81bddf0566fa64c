/*
 * Loads or pastes a picture into a fresh record, hands it to the caller's record once it is
 * usable, and draws previews into plain pixel images. Both ways in end in Take, which passes on
 * ownership of the fresh record; a record that is not taken is freed on the spot. For a preview,
 * the picture's own size is turned into pixels and the drawing goes through a memory bitmap that
 * is read back pixel by pixel.
 */
#include "editing/pic_pick.h"

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "project/projfile.h"
#include "render/pic_clip.h"
#include "render/pic_draw.h"
#include "util/paint_win.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
void Take(PICTURE* target, PICTURE& fresh) {
    // The old picture is freed before the copy overwrites its pointers. Afterwards both records
    // point to the same data, so the caller must not free fresh.
    Pic_Free(target);
    *target = fresh;
    target->util.Initialize(App_GetUtil());
}
} // namespace

bool PicPick_ChooseGraphic(pui::Wnd* owner, std::string* path) {
    pui::FileDialogArgs a;
    a.filter = "Graphics (bmp, dib, pcx, tif, gif, jpg or tga)|*.bmp;*.dib;*.pcx;*.tif;*.gif;"
               "*.jpg;*.tga|Bitmap (*.bmp or *.dib)|*.bmp;*.dib|Paint (*.pcx)|*.pcx|Tag Image "
               "(*.tif)|*.tif|Web Graphic (*.gif)|*.gif|Web Photo (*.jpg)|*.jpg|All Files "
               "(*.*)|*.*||";
    std::string folder = App_GetDataDir() ? App_GetDataDir() : "";
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    a.initialFolder = folder;
    a.flags = pui::kFileMustExist | pui::kPathMustExist | pui::kHideReadOnly;
    if (!pui::FileDialog(owner, a) || a.fileName.empty()) return false;
    *path = a.fileName;
    return true;
}

void PicPick_Unsupported(pui::Wnd* owner, const std::string& path, const char* fmt, bool web) {
    char text[600];
    std::snprintf(text, sizeof text, fmt, path.c_str());
    std::string msg = text;
    if (web)
        msg += "\r\n\r\nHowever the file name will be passed along to the web pages for "
               "browser display.";
    pui::MessageBox(owner, msg, "Graphic File", pui::kMbOk | pui::kMbIconWarning);
}

bool PicPick_File(pui::Wnd* owner, PICTURE* target, bool web, const char* unsupportedFmt) {
    std::string path;
    if (!PicPick_ChooseGraphic(owner, &path)) return false;
    // True says that a file was chosen, not that *target changed: a refused or unreadable file
    // returns true as well, after its message box.
    if (path.size() > size_t(kPicNameMax)) {
        Proj_FileErrorBox(owner, path.c_str(), "accessing graphic file", 0, 0);
        return true;
    }
    PICTURE fresh;
    Pic_Init(&fresh, 0);
    MORVELL_UTIL* u = App_GetUtil();
    const int depth = u->ErrStat_HowMany();
    const int r = Pic_LoadFile(&fresh, path.c_str(), nullptr);
    // The load may return 0 and still leave an error on the stack, so the count is compared before
    // the new errors are dropped.
    const bool pending = u->ErrStat_HowMany() > depth;
    scaleutil::DropErrors(depth);
    if (r == 0 && !pending && !(fresh.flags & (PIC_MISSING | PIC_BAD)) && !Pic_IsEmpty(&fresh)) {
        Take(target, fresh);
        return true;
    }
    Pic_Free(&fresh);
    // Result 3 means an unsupported kind. A load that returned 0 but failed the test above is
    // reported as 2.
    if (r == 3)
        PicPick_Unsupported(owner, path, unsupportedFmt, web);
    else
        Proj_FileErrorBox(owner, path.c_str(), "accessing graphic file", r ? r : 2, 0);
    return true;
}

bool PicPick_Paste(pui::Wnd* owner, PICTURE* target, const char* caption) {
    PICTURE fresh;
    Pic_Init(&fresh, 0);
    if (Pic_PasteClip(&fresh)) {
        Take(target, fresh);
        return true;
    }
    Pic_Free(&fresh);
    pui::MessageBox(owner, "No compatible picture available on clipboard", caption, pui::kMbOk);
    return false;
}

pui::Image PicPick_Preview(PICTURE* p, int maxW, int maxH) {
    if (!p || p->widthTw <= 0 || p->heightTw <= 0) return pui::Image{};
    HDC screen = MvGdi_GetDC(nullptr);
    const int dpi = screen ? std::max(MvGdi_GetDeviceCaps(screen, kCapLogPixelsX), 1) : 96;
    if (screen) MvGdi_ReleaseDC(nullptr, screen);
    // Sizes are in twips, 1440 to the inch: 2880 at 96 dots per inch gives 192 pixels, and a tiny
    // picture still gets 1.
    const int pw = std::max(1, int(std::lround(double(dpi) * p->widthTw / 1440)));
    const int ph = std::max(1, int(std::lround(double(dpi) * p->heightTw / 1440)));
    return PicPick_Render(p, pw, ph, maxW, maxH);
}

pui::Image PicPick_Render(PICTURE* p, int width, int height, int maxW, int maxH) {
    pui::Image img;
    if (!p || width <= 0 || height <= 0) return img;
    HDC screen = MvGdi_GetDC(nullptr);
    const int iw = std::min(width, std::max(maxW, 1)), ih = std::min(height, std::max(maxH, 1));
    HDC mem = screen ? MvGdi_CreateCompatibleDC(screen) : nullptr;
    HBITMAP bmp = mem ? MvGdi_CreateBitmap(iw, ih, 0) : nullptr;
    if (mem && bmp) {
        HGDIOBJ old = MvGdi_SelectObject(mem, bmp);
        // The picture is drawn at full size on a bitmap that may be smaller, so it is cut at the
        // right and bottom, not shrunk: 800 by 600 with limits 300 and 200 leaves the top left 300
        // by 200.
        Pic_Draw(p, nullptr, mem, 0, 0, width, height, 0);
        img.width = iw;
        img.height = ih;
        img.argb.resize(size_t(iw) * size_t(ih));
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x) {
                const COLORREF c = MvGdi_GetPixel(mem, x, y);
                // The colour has red in its low byte and the image wants it above green and blue:
                // 0x00332211 becomes 0xFF112233, fully opaque.
                img.argb[size_t(y) * size_t(iw) + size_t(x)] =
                    0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
            }
        // A bitmap should not be deleted while it is selected, so the old one goes back first.
        MvGdi_SelectObject(mem, old);
    }
    if (bmp) MvGdi_DeleteObject(bmp);
    if (mem) MvGdi_DeleteDC(mem);
    if (screen) MvGdi_ReleaseDC(nullptr, screen);
    return img;
}

std::string PicPick_FileLine(const PICTURE* p) {
    if (!p || !(p->flags & PIC_LINKED) || !p->name) return "";
    std::string name = p->name;
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return "File: " + name;
}
