/*
 * Draws one piece of a report figure into a memory bitmap and turns that bitmap into a picture
 * file. Web_BeginFigureBitmap hands the caller a context, a bitmap and the object the context held
 * before. The caller draws with the painter and then passes all three to Web_SaveFigureImage, or
 * to Web_EndFigureBitmap to drop the drawing. Saving ends through Web_EndFigureBitmap as well, so
 * the handles are used up either way. The picture format and resolution are bit fields in the
 * document's report settings.
 */
#include "webgen/web_figimage.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/paint/picture_writers.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/picture.h"
#include "project/projutil.h"
#include "report/fillset.h"
#include "report/rpt_util.h"
#include "report_render/figdraw.h"
#include "util/arrays.h"
#include "util/paint.h"
#include "webgen/web_html.h"
#include "webgen/webgen_util.h"

using namespace projutil;

namespace {

constexpr uint16_t kSrcBegin = 0xD126;
constexpr uint16_t kSrcSave = 0xD127;


// A text as an attribute value.
std::string Attr(const char* text) {
    std::string out;
    // A null text counts as empty. The cast keeps bytes from 128 up positive where char is signed.
    for (const char* p = text ? text : ""; *p; ++p) {
        char buf[16];
        char* at = buf;
        if (Web_CharToHtml(uint8_t(*p), int(sizeof buf), &at) > 0) out.append(buf, at);
    }
    return out;
}

std::string FileNameOnly(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Encode(int format, const std::vector<uint8_t>& dib, std::vector<uint8_t>* out) {
    switch (format) {
    case WEBIMG_JPEG80: return ppaint::EncodeJpeg(dib.data(), dib.size(), 80, out);
    case WEBIMG_JPEG100: return ppaint::EncodeJpeg(dib.data(), dib.size(), 100, out);
    case WEBIMG_TIFF: return ppaint::EncodeTiff(dib.data(), dib.size(), out);
    case WEBIMG_GIF: return ppaint::EncodeGif(dib.data(), dib.size(), out);
    // Takes every format not named above. Web_SaveFigureImage stops earlier for formats without an
    // extension, so from there just WEBIMG_DIB arrives here.
    default: {
        // The pictures subsystem's image object checks the DIB.
        MV_SECDIB image;
        if (!image.SetPacked(dib)) return 3;
        return ppaint::EncodeBmp(image.Packed().data(), image.Packed().size(), out);
    }
    }
}

} // namespace

int Web_FigureImageFormat(const DOCUMENT* doc, int figurePublish) {
    if (!doc || !doc->rpt) return 0;
    // Three bits each: 23 to 25 for HTML reports, 26 to 28 for figure publishing. Flags of
    // 0x01000000 give 2 for HTML reports. The result can be 0, 6 or 7, for which
    // Web_FigureImageExt has no extension.
    return int((doc->rpt->flags >> (figurePublish ? 26 : 23)) & 7u);
}

void Web_SetFigureImageFormat(DOCUMENT* doc, int figurePublish, int format) {
    if (!doc || !doc->rpt) return;
    const int shift = figurePublish ? 26 : 23;
    // Clears the three bits before setting them, leaving the other format and the remaining flags
    // alone. A format above 7 is cut to its low three bits, so 9 is stored as 1.
    doc->rpt->flags = (doc->rpt->flags & ~(7u << shift)) | (uint32_t(format & 7) << shift);
}

const char* Web_FigureImageExt(int format) {
    switch (format) {
    case WEBIMG_JPEG80:
    case WEBIMG_JPEG100: return "jpg";
    case WEBIMG_TIFF: return "tif";
    case WEBIMG_GIF: return "gif";
    case WEBIMG_DIB: return "dib";
    default: return nullptr;
    }
}

int Web_FigureResolution(const DOCUMENT* doc) {
    // Bits 1 to 10, so the range is 0 to 1023; a field of 0xC0 means 96 dots per inch.
    return doc && doc->rpt ? int((doc->rpt->pubOptions >> 1) & 0x3FFu) : 0;
}

int Web_BeginFigureBitmap(DOCUMENT* doc, PRINTPAINT* pp, HDC* dc, TILE_REF* ref, int dpi,
                          HBITMAP* bitmap, HGDIOBJ* replaced, const WEB_FIG_PIECE* piece) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcBegin)) return TopErr(u);
    if (!doc) return Fail(u, kSrcBegin, 0xD003);
    if (!pp || !dc || !bitmap || !replaced || !piece) return Fail(u, kSrcBegin, 0xD001);
    // A context already in *dc is refused rather than overwritten, as its handle would be lost.
    if (*dc || !doc->rpt) return Fail(u, kSrcBegin, 0xD005);
    *bitmap = nullptr;
    *replaced = nullptr;
    u->m_HdcTrack.CreateCompatible(nullptr, dc);
    if (Leave(u, kSrcBegin) || !*dc) return Pending(u) ? TopErr(u) : Fail(u, kSrcBegin, 0xD002);
    int w = 0, h = 0;
    // Needs the context and yields the pixel size w by h, so the bitmap can be created only
    // afterwards.
    pp->InitializeForBitmap(*dc, dpi, &doc->faces,
                            RECT{piece->left, piece->top, piece->right, piece->bottom}, &w, &h,
                            Doc_GetFillSet(doc));
    // A piece that comes out without width or height still gets a bitmap of at least one pixel
    // each way.
    if (!Pending(u)) *bitmap = MvGdi_CreateBitmap(std::max(w, 1), std::max(h, 1), 0);
    if (!Pending(u) && !*bitmap) Report(u, kSrcBegin, 0xD002);
    if (Pending(u)) {
        // Nothing has been selected into the context yet, hence no object to put back.
        Web_EndFigureBitmap(doc, dc, bitmap, nullptr);
        return Leave(u, kSrcBegin);
    }
    *replaced = MvGdi_SelectObject(*dc, *bitmap);
    HBRUSH white = MvGdi_CreateBrush(LOGBRUSH{0, 0xFFFFFF, 0});
    // Comes after the selection, because the fill lands in whatever bitmap the context holds.
    MvGdi_FillRect(*dc, RECT{0, 0, w, h}, white);
    MvGdi_DeleteObject(white);
    pp->page = piece->page;
    // Without a tile, or when the tile yields no fills of its own, the painter stays with the
    // report's fills.
    if (ref)
        if (RPT_FILLS* own = FigDraw_TileFills(ref)) pp->SwitchFills(own);
    // An error returned here leaves *dc and *bitmap set, so the caller still has to release them
    // through Web_EndFigureBitmap.
    return Leave(u, kSrcBegin);
}

void Web_EndFigureBitmap(const DOCUMENT* doc, HDC* dc, HBITMAP* bitmap, HGDIOBJ replaced) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    // Freed also while an error is pending.
    rptutil::ErrAside aside;
    // The order matters: GDI does not delete a bitmap that is still selected into a context, so
    // the old object goes back first and the context goes last. Null pointers and handles are
    // skipped, which makes a second call on the same variables do nothing.
    if (dc && *dc && replaced) MvGdi_SelectObject(*dc, replaced);
    if (bitmap && *bitmap) MvGdi_DeleteObject(*bitmap);
    if (bitmap) *bitmap = nullptr;
    if (dc && *dc) u->m_HdcTrack.ReleaseDelete(nullptr, dc, 1);
    if (dc) *dc = nullptr;
}

int Web_SaveFigureImage(DOCUMENT* doc, PRINTPAINT* pp, HDC* dc, int figurePublish,
                        HBITMAP* bitmap, HGDIOBJ replaced, const char* baseName, int piece,
                        const char* alt, VSTR* imgTag) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    // Whatever happens, the bitmap and the context go.
    struct Free {
        // Set up before the argument checks, so their early returns release the handles too. The
        // pointers let the destructor see the variables as they are at the end.
        const DOCUMENT* doc;
        HDC* dc;
        HBITMAP* bitmap;
        HGDIOBJ replaced;
        ~Free() { Web_EndFigureBitmap(doc, dc, bitmap, replaced); }
    } freeing{doc, dc, bitmap, replaced};
    if (Refuse(u, kSrcSave)) return TopErr(u);
    if (!doc) return Fail(u, kSrcSave, 0xD003);
    if (!dc || !*dc || !bitmap || !*bitmap || !baseName) return Fail(u, kSrcSave, 0xD001);
    if (pp) pp->EndJob();
    // GDI wants a bitmap out of its context before its bits are read. Clearing freeing.replaced
    // afterwards keeps the destructor from selecting the object a second time.
    MvGdi_SelectObject(*dc, replaced);
    freeing.replaced = nullptr;
    const int format = Web_FigureImageFormat(doc, figurePublish);
    const char* ext = Web_FigureImageExt(format);
    // The settings ask for no picture: no file and no tag, and the result is 0 unless an error is
    // pending.
    if (!ext) return Leave(u, kSrcSave);
    std::vector<uint8_t> dib, bytes;
    // A pending error takes precedence over the plain result 3.
    if (MvGdi_GetDibBytes(*bitmap, 24, 0, &dib) != 0) return Leave(u, kSrcSave) ? TopErr(u) : 3;
    if (int r = Encode(format, dib, &bytes)) return r;
    char name[64];
    // The dot is part of name, since the extension comes without one: base "out/fig", piece 3,
    // figure publishing and JPEG give "out/fig3_P.jpg".
    std::snprintf(name, sizeof name, "%d%s.", piece, figurePublish ? "_P" : "");
    const std::string path = std::string(baseName) + name + ext;
    if (int r = ppaint::WritePictureFile(path, bytes)) return r;
    if (imgTag) {
        int w = 0, h = 0;
        MvGdi_GetObjectSize(*bitmap, &w, &h);
        const std::string file = FileNameOnly(path);
        const std::string stem = file.substr(0, file.rfind('.'));
        std::string altPart;
        if (alt && *alt) altPart = "alt=\"" + Attr(alt) + " " + Attr(stem.c_str()) + "\" ";
        std::string tag = "<img src=\"" + Attr(file.c_str()) + "\" " + altPart +
                          "width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                          "\" alt=\"" + Attr(file.c_str()) + "\">";
        // The file is already in place by now and stays there if the tag cannot be appended.
        if (int r = imgTag->AddStrs(tag.c_str())) return r;
    }
    return Leave(u, kSrcSave);
}
