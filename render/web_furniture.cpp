/*
 * Lays out what a web survey page carries around its questions: the header and footer bands with
 * their text and picture cells, the row of navigation buttons, and the login area. Header and
 * footer geometry is read from two packed areas of the record, worked on as a WEBHF_GEOM and
 * packed back, so code that calls the cell placer has to store its copy first and reload it
 * afterwards. Cells are measured in pixels, while finished rectangles are in twips. For the page
 * furniture, the button set is checked first, because that step stores the image sizes which the
 * button and login layouts then use. Text wraps and problem texts hang on the header or page
 * records and are freed at the start of the next layout.
 */
#include "render/web_furniture.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <vector>

#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "render/render_layouts.h"
#include "platform/paint/pictures.h"
#include "project/docaccess.h"
#include "project/logins.h"
#include "project/picture.h"
#include "project/projutil.h"
#include "render/render_util.h"
#include "render/screen_style.h"
#include "tiles/txsty.h"
#include "util/packedstr.h"
#include "util/paint.h"
#include "webgen/web_buttons.h"

using namespace projutil;

// The computed fields the header's record keeps in its two layout areas (at
// 156 and at 224), one description each for the reader and the writer.
struct HF_RECT16 {
    // Twips. Narrow clamps values into this form, so a coordinate past 32767 reads back as 32767.
    int16_t left, top, right, bottom;
};
struct HF_LAYOUT156 {
    // Pixels, unlike the rectangles in the other area. Index 0 is the full-width cell, 1 to 3 are
    // left, center and right.
    int16_t cellWidth[4];
    // This one is an input: WebHF_Layout keeps it when it resets the rest, and a value below 1
    // means a bar of 80 pixels.
    int16_t barWidth;
    // Pixel sizes of the progress bar images. WebHF_Layout caps them at 255 so that they fit a
    // byte.
    uint8_t startHeight, startWidth, sliderWidth, endWidth;
};
struct HF_LAYOUT224 {
    // The outer rectangle is the whole cell, the content rectangle the picture or text inside it
    // after padding and alignment.
    HF_RECT16 content[4], outer[4]; // 16-bit
    WEBHF_RECT line, powered, band, inner;
    // The total counts the lines added below the band, such as a separate progress bar line;
    // cellsHeight leaves them out.
    int32_t total, cellsHeight;
};
// These Fields overloads are the single list of members used for reading, for writing and for the
// layout text of WebHF_GeomLayouts, so a change to a struct has to be made here as well.
template <class IO> void Fields(IO& io, HF_RECT16& r) {
    io.I16("left", r.left);
    io.I16("top", r.top);
    io.I16("right", r.right);
    io.I16("bottom", r.bottom);
}
template <class IO> void Fields(IO& io, WEBHF_RECT& r) {
    io.I32("left", r.left);
    io.I32("top", r.top);
    io.I32("right", r.right);
    io.I32("bottom", r.bottom);
}
template <class IO> void Fields(IO& io, HF_LAYOUT156& a) {
    io.Array("cellWidth", a.cellWidth);
    io.I16("barWidth", a.barWidth);
    io.U8("startHeight", a.startHeight);
    io.U8("startWidth", a.startWidth);
    io.U8("sliderWidth", a.sliderWidth);
    io.U8("endWidth", a.endWidth);
}
template <class IO> void Fields(IO& io, HF_LAYOUT224& b) {
    io.Subs("content", b.content);
    io.Subs("outer", b.outer);
    io.Sub("line", b.line);
    io.Sub("powered", b.powered);
    io.Sub("band", b.band);
    io.Sub("inner", b.inner);
    io.I32("total", b.total);
    io.I32("cellsHeight", b.cellsHeight);
}

namespace {

enum : uint16_t {
    // One code per public entry point; the same code goes to Refuse, Fail and Leave within that
    // function.
    kSrcLayout = 0xD153,
    kSrcMeasure = 0xD154,
    kSrcPlace = 0xD155,
    kSrcFurniture = 0xD156,
    kSrcCheckSet = 0xD157,
    kSrcBtnSize = 0xD158,
    kSrcBtnRow = 0xD159,
    kSrcLogin = 0xD15A,
};

// Header and footer flags.
constexpr uint32_t kLine = 1u << 2;
// A result rather than a setting: each layout clears it and sets it again only when the set has a
// slider image.
constexpr uint32_t kSlider = 1u << 11;
constexpr uint32_t kPowered = 1u << 13;
// Web settings: image buttons (flag word B), no pause button (flag word A).
constexpr uint32_t kImageButtons = 1u << 30;
constexpr uint32_t kNoPause = 1u << 28;
// Login flags: spread over the full width.
constexpr uint32_t kSpread = 1u << 0;

MORVELL_UTIL* U() {
    return rutil::Util();
}

int Px(int pixels) {
    return Doc_PixelsToTwips(pixels);
}
int ToPx(int twips) {
    return Doc_TwipsToPixels(twips, -32767);
}

// A set name becomes part of a file name in the web images folder: only a
// plain name part is accepted (no separator, no "..", no control character),
// so that nothing outside the folder is ever opened.
bool PlainNamePart(const char* s) {
    if (!s || !*s) return false;
    if (std::strstr(s, "..")) return false;
    // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative, compare
    // below 0x20 and be refused, which would reject accented or UTF-8 names.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(s); *c; ++c)
        if (*c < 0x20 || *c == 0x7F || *c == '/' || *c == '\\') return false;
    return true;
}

std::string ImagesFolder() {
    std::string f = App_GetWebImagesDir();
    // An empty folder stays empty, so no lone slash is put in front of the file name.
    if (!f.empty() && f.back() != '/') f += '/';
    return f;
}

// Missing and bad are kept apart because WebBtn_CheckSet words the two cases differently.
enum { kImgOk, kImgMissing, kImgBad };

// A GIF of the web images folder and its size in pixels.
int ReadGif(const std::string& file, bool nameOk, int* width, int* height) {
    *width = *height = 0;
    // A refused name counts as missing, and the disk is not touched.
    if (!nameOk) return kImgMissing;
    std::vector<uint8_t> bytes;
    const int read = ppaint::ReadPictureBytes(ImagesFolder() + file, &bytes);
    if (read == ppaint::kPictureNoFile) return kImgMissing;
    if (read != ppaint::kPictureOk) return kImgBad;
    MV_SECDIB image;
    int compression = 0;
    // LoadAs gives 0 on success. The size is written only after that, so the other results leave 0
    // by 0.
    if (image.LoadAs(bytes.data(), bytes.size(), int(ppaint::PictureKind::Gif), &compression) != 0)
        return kImgBad;
    *width = image.Width();
    *height = image.Height();
    return kImgOk;
}

// Only "no file" counts as absent. A file that is there but cannot be read still exists here, and
// ReadGif is what tells the two apart.
bool Exists(const std::string& file, bool nameOk) {
    if (!nameOk) return false;
    std::vector<uint8_t> bytes;
    return ppaint::ReadPictureBytes(ImagesFolder() + file, &bytes) != ppaint::kPictureNoFile;
}

const TXSTY_RCD* StyleRcd(int n) {
    return TxSty_GetRcd(rutil::Styles(), n);
}

// Selects a style (the screen text style when the list has no such style).
int SelectStyle(PRINTPAINT* p, const TXSTY_RCD* style) {
    // The line height is read from the painter after the selection, so it belongs to the newly
    // selected font.
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFont(style ? style : Scr_TextStyle(), &tp);
    return p->lineHeight;
}

// A temporary style of face 1 at size twips, selected.
int SelectSized(PRINTPAINT* p, int size) {
    // The size is set before the metrics are calculated from it. A size of 150 twips is 7.5
    // points.
    TXSTY_RCD r;
    TxSty_InitRcd(&r);
    r.size = int16_t(size);
    TxSty_CalcMetrics(&r);
    return SelectStyle(p, &r);
}

// A 16-bit rectangle of the layout areas; a wider one is cut to 16 bits.
WEBHF_RECT Widen(const HF_RECT16& r) {
    return {r.left, r.top, r.right, r.bottom};
}
HF_RECT16 Narrow(const WEBHF_RECT& r) {
    // Clamping keeps the sign: a plain cast would turn 40000 into -25536, while this gives 32767.
    auto c = [](int32_t v) { return int16_t(std::clamp<int32_t>(v, -32768, 32767)); };
    return {c(r.left), c(r.top), c(r.right), c(r.bottom)};
}

} // namespace

// Unpacks both areas into one wide structure. A null header leaves the result all zero, so callers
// need not clear it first.
void WebHF_GetGeom(const WEB_HDRFTR* h, WEBHF_GEOM* g) {
    if (!g) return;
    *g = WEBHF_GEOM{};
    if (!h) return;
    HF_LAYOUT156 a{};
    HF_LAYOUT224 b{};
    pbase::ReadFields(h->layout156, sizeof h->layout156, a);
    pbase::ReadFields(h->layout224, sizeof h->layout224, b);
    for (int i = 0; i < 4; ++i)
        g->cellWidth[i] = a.cellWidth[i];
    g->barWidth = a.barWidth;
    g->startHeight = a.startHeight;
    g->startWidth = a.startWidth;
    g->sliderWidth = a.sliderWidth;
    g->endWidth = a.endWidth;
    for (int i = 0; i < 4; ++i) {
        g->content[i] = Widen(b.content[i]);
        g->outer[i] = Widen(b.outer[i]);
    }
    g->line = b.line;
    g->powered = b.powered;
    g->band = b.band;
    g->inner = b.inner;
    g->total = b.total;
    g->cellsHeight = b.cellsHeight;
}

// Packs the whole structure, so a caller that changes one part must start from WebHF_GetGeom or
// the other parts are overwritten. Rectangles are clamped to 16 bits only in the content and outer
// arrays; the four larger ones are stored in full.
void WebHF_SetGeom(WEB_HDRFTR* h, const WEBHF_GEOM& g) {
    if (!h) return;
    HF_LAYOUT156 a{};
    for (int i = 0; i < 4; ++i)
        a.cellWidth[i] = int16_t(g.cellWidth[i]);
    a.barWidth = int16_t(g.barWidth);
    // The casts keep the low 8 bits only: 300 would be stored as 44. WebHF_Layout therefore limits
    // these values before it gets here.
    a.startHeight = uint8_t(g.startHeight);
    a.startWidth = uint8_t(g.startWidth);
    a.sliderWidth = uint8_t(g.sliderWidth);
    a.endWidth = uint8_t(g.endWidth);
    HF_LAYOUT224 b{};
    for (int i = 0; i < 4; ++i) {
        b.content[i] = Narrow(g.content[i]);
        b.outer[i] = Narrow(g.outer[i]);
    }
    b.line = g.line;
    b.powered = g.powered;
    b.band = g.band;
    b.inner = g.inner;
    b.total = g.total;
    b.cellsHeight = g.cellsHeight;
    pbase::WriteFields(h->layout156, sizeof h->layout156, a);
    pbase::WriteFields(h->layout224, sizeof h->layout224, b);
}

// The text belongs to the header and is freed by the next WebHF_Layout, so a caller that needs it
// longer has to copy it.
const char* WebHF_Problem(const WEB_HDRFTR* h) {
    return h ? static_cast<const char*>(h->runtime360) : nullptr;
}

TEXTWRAP* WebHF_CellWrap(const WEB_HDRFTR* h, int i) {
    return h && i >= 0 && i < 4 ? static_cast<TEXTWRAP*>(h->runtime364[i]) : nullptr;
}

// The furniture is a view of the raw page record, not a copy. WebPage_LayoutFurniture may resize
// that block, so a pointer from here should not be kept across it.
WEB_PAGE_FURN* WebFurn_Get(const DOCUMENT* d, int page) {
    PAGE_LIST* l = Doc_GetPageList(d);
    return reinterpret_cast<WEB_PAGE_FURN*>(PageList_GetPageRec(l, page));
}

// ---- Cells ----

namespace {

const char* const kCellName[4] = {"full width", "left", "center", "right"};

// The low three flag bits: 1 is text, 2 a picture, and other values are treated as no content when
// measuring. A null cell counts as 0.
int CellKind(const WEB_HDRFTR_CELL* c) {
    return c ? int(c->flags & 7) : 0;
}

// The slot takes the result of FreeBlk, so it does not keep pointing at the freed block.
void FreeWrap(WEB_HDRFTR* h, int i) {
    h->runtime364[i] = FreeBlk(U(), h->runtime364[i]);
}

} // namespace

// Finds the pixel size of a cell's content and of the cell with padding. It returns 1 when
// measured or when there is nothing to measure, and 0 on failure; a problem text is given only for
// faults the user can mend. Automatic text without a usable width returns 0 with no problem, which
// WebHF_Layout relies on for its first pass over row 2.
int WebHF_MeasureCell(DOCUMENT* d, PRINTPAINT* p, WEB_HDRFTR* h, int index, WEB_HDRFTR_CELL* c,
                      int avail, POINT* content, POINT* total, const char** problem) {
    MORVELL_UTIL* u = U();
    if (problem) *problem = nullptr;
    if (Refuse(u, kSrcMeasure)) return 0;
    if (!d) return Fail(u, kSrcMeasure, 0xD003), 0;
    if (!content || !total) return Fail(u, kSrcMeasure, 0xD001), 0;
    *content = POINT{0, 0};
    *total = POINT{0, 0};
    if (!h || !c || index < 0 || index > 3) return Fail(u, kSrcMeasure, 0xD005), 0;
    // The problem pointer refers to this per-thread string, and the next problem on the thread
    // overwrites it, so callers copy the text at once.
    static thread_local std::string text;
    int cw = 0, ch = 0;
    switch (CellKind(c)) {
    case 2: {
        PICTURE* pic = Pic_Get(Pic_ProjectList(), c->picture);
        int pw = 0, ph = 0;
        Pic_GetPixelSize(pic, &pw, &ph);
        if (!pic || pw < 1 || ph < 1) {
            text = std::string(kCellName[index]) + " picture cell is missing image file.";
            if (problem) *problem = text.c_str();
            return 0;
        }
        // A set width scales the height in proportion unless flag bit 7 asks for the cell's own
        // height. A 400 by 200 picture set to width 100 gets 100 / 400 * 200 = 50; the 0.5 rounds
        // to the nearest pixel.
        cw = c->width >= 1 ? c->width : pw;
        if (c->width >= 1)
            ch = (c->flags & (1u << 7)) && c->height >= 1 ? c->height
                                                          : int(double(cw) / pw * ph + 0.5);
        else
            ch = ph;
        break;
    }
    case 1: {
        if (!p || (c->width < 1 && avail < 1)) return 0;
        // Measuring changes the record here: a text cell without text becomes an empty cell with
        // no set width. Callers must look at the kind again afterwards.
        if (!c->text || !*c->text) {
            c->flags &= ~7u;
            c->width = 0;
            return 1;
        }
        SelectStyle(p, StyleRcd(c->textStyle));
        // A set width is that of the text alone, while the available width includes the padding,
        // which is why only the latter is reduced.
        const int wrapPx = c->width >= 1 ? c->width : avail - c->pad[0] - c->pad[2];
        FreeWrap(h, index);
        TEXTWRAP* wrap = nullptr;
        POINT ext{0, 0};
        const int failed = p->TextWrap(c->text, &wrap, &ext, Px(wrapPx), int((c->flags >> 3) & 3),
                                       0, 0, 0, nullptr, nullptr, nullptr);
        // Stored before the checks below, so that whatever the wrap call returned has an owner
        // even when the call failed.
        h->runtime364[index] = wrap;
        if (Pending(u)) return Leave(u, kSrcMeasure), 0;
        if (failed) {
            text = std::string(kCellName[index]) + " cell cannot fit the text.";
            if (problem) *problem = text.c_str();
            return 0;
        }
        // An automatic cell takes the extent of the wrapped text, which can be narrower than the
        // width it was wrapped to.
        cw = c->width >= 1 ? c->width : ToPx(ext.x);
        ch = ToPx(ext.y);
        break;
    }
    default:
        return 1;
    }
    *content = POINT{cw, ch};
    // With no content width the total stays zero, so padding alone takes up no room.
    if (cw != 0) *total = POINT{cw + c->pad[0] + c->pad[2], ch + c->pad[1] + c->pad[3]};
    return 1;
}

int WebHF_PlaceCell(DOCUMENT* d, WEB_HDRFTR* h, int index, int x, int y, int contentWidth,
                    int contentHeight, int cellWidth, int cellHeight) {
    // Turns a measured cell into its two rectangles and stores them in the header. The position is
    // in twips, while the content and cell sizes are in pixels. It works on the stored geometry,
    // not on a copy the caller may hold.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPlace)) return TopErr(u);
    if (!d) return Fail(u, kSrcPlace, 0xD003);
    if (!h || index < 0 || index > 3) return Fail(u, kSrcPlace, 0xD005);
    // Nothing to place; the stored rectangles stay as they were.
    if (contentWidth < 1 || contentHeight < 1) return 0;
    const WEB_HDRFTR_CELL* c = h->cells[index];
    const int16_t pad[4] = {c ? c->pad[0] : int16_t(0), c ? c->pad[1] : int16_t(0),
                            c ? c->pad[2] : int16_t(0), c ? c->pad[3] : int16_t(0)};
    // 0 is left or top, 1 centered, 2 right or bottom; 3 falls through to the same result as 0.
    const int hAlign = c ? int((c->flags >> 3) & 3) : 0;
    const int vAlign = c ? int((c->flags >> 5) & 3) : 0;
    WEBHF_GEOM g;
    WebHF_GetGeom(h, &g);
    g.outer[index] = {x, y, x + Px(cellWidth), y + Px(cellHeight)};
    // The slack is the room left after content and padding. A cell 200 wide with padding 8 and 8
    // and content 100 has 84 left, so centered content starts at 8 + 42 = 50 pixels. Content that
    // is too large gives 0, not a negative shift, and so runs over on the right or bottom.
    const int slackX = std::max(0, cellWidth - pad[2] - pad[0] - contentWidth);
    const int slackY = std::max(0, cellHeight - pad[3] - pad[1] - contentHeight);
    const int left = x + Px(pad[0] + (hAlign == 1 ? slackX / 2 : hAlign == 2 ? slackX : 0));
    const int top = y + Px(pad[1] + (vAlign == 1 ? slackY / 2 : vAlign == 2 ? slackY : 0));
    g.content[index] = {left, top, left + Px(contentWidth), top + Px(contentHeight)};
    WebHF_SetGeom(h, g);
    return 0;
}

// ---- Header and footer ----

int WebHF_Layout(DOCUMENT* d, int footer, PRINTPAINT* p, const char** problemOut) {
    // Computes the whole geometry of a header or footer from the top down, with Q as the running
    // position in twips. Returns 1 when there is no problem; otherwise 0, with the text kept in
    // the header. Without a painter only what needs no fonts is checked: picture cells and set
    // widths, but no text is fitted.
    MORVELL_UTIL* u = U();
    if (problemOut) *problemOut = nullptr;
    if (Refuse(u, kSrcLayout)) return 0;
    if (!d) return Fail(u, kSrcLayout, 0xD003), 0;
    WEB_SETTINGS* w = Doc_WebSettings(d);
    WEB_HDRFTR* h = w ? (footer ? w->footer : w->header) : nullptr;
    if (!Doc_IsPagedSurvey(d) || !h) return Fail(u, kSrcLayout, 0xD005), 0;
    if (Doc_NormHdrFtr(h)) return Leave(u, kSrcLayout), 0;
    WEBHF_GEOM g;
    WebHF_GetGeom(h, &g);
    // The bar width is a setting stored among the computed fields, so it has to be saved across
    // the reset or it would be lost on the first layout.
    const int barSetting = g.barWidth;
    g = WEBHF_GEOM{};
    g.barWidth = barSetting;
    h->flags &= ~kSlider;
    h->runtime360 = FreeBlk(u, h->runtime360);
    for (int i = 0; i < 4; i++)
        FreeWrap(h, i);

    std::string problem;
    const int W = Px(w->width);
    // Kind 3 is treated as 0, no content. Kind 1 is built from cells, and kind 2 gets a block of
    // fixed height.
    const int kind = int(h->flags & 3) == 3 ? 0 : int(h->flags & 3);
    const bool powered = footer && (h->flags & kPowered);
    const int progressPos = footer ? 0 : int((h->flags >> 5) & 7);
    const int pageNumPos = footer ? int((h->flags >> 8) & 7) : 0;
    // The two spaces swap places: a header has the page-edge space above and the body-side space
    // below, a footer the reverse.
    const int lead = Px(footer ? h->bandHeight : h->edgeSpace);
    const int trail = Px(footer ? h->edgeSpace : h->bandHeight);
    int Q = !footer && w->topSpace > 0 ? Px(w->topSpace) : 0;
    g.band = {0, Q, W, Q};

    // The exit for every path that got past the opening checks. It saves the problem, stores the
    // geometry and only then hands out the problem pointer, which must be the header's own copy
    // because the local string dies on return.
    auto store = [&] {
        if (!problem.empty()) h->runtime360 = DupStr(u, problem.c_str());
        WebHF_SetGeom(h, g);
        if (problemOut) *problemOut = WebHF_Problem(h);
        Leave(u, kSrcLayout);
        return problem.empty() ? 1 : 0;
    };
    if (kind == 2) {
        // A footer keeps 180 twips clear above its block: Q is 0 there, so the band runs from 180
        // to 900, which is the total.
        g.band = {0, Q + (footer ? 180 : 0), W, Q + (footer ? 180 : 0) + 720};
        g.inner = g.band;
        g.total = g.cellsHeight = 900;
        return store();
    }
    // With nothing to show, the height is just the top gap and the leading space; the trailing
    // space is not added.
    if (kind == 0 && !powered) {
        Q += lead;
        g.band.bottom = Q;
        g.inner = g.band;
        g.total = g.cellsHeight = Q;
        return store();
    }
    int poweredPx = 0;
    if (powered && p) poweredPx = ToPx(SelectSized(p, 150));

    // The progress bar or page number: its width P and line height V (pixels).
    int P = 0, V = 0;
    if (kind == 1) {
        // Bits 3 and 4 with value 2 choose a picture as background. It is checked before any cell,
        // so its problem is the one reported.
        if (((h->flags >> 3) & 3) == 2) {
            PICTURE* pic = Pic_Get(Pic_ProjectList(), h->picture);
            if (!pic || (pic->flags & (PIC_MISSING | PIC_BAD)) || Pic_IsEmpty(pic))
                problem = "is missing background image file";
        }
        if (problem.empty() && progressPos != 0) {
            // One byte longer than the field and zeroed, so a name that fills the whole field is
            // still terminated. The caption below is copied the same way.
            char set[sizeof h->style + 1] = {};
            std::memcpy(set, h->style, sizeof h->style);
            const bool ok = PlainNamePart(set);
            const std::string base = std::string("wxpb_") + set;
            auto missing = [&](const char* part) {
                problem = "is missing " + base + part + " progress bar file.";
            };
            int sw = 0, sh = 0, lw = 0, lh = 0, ew = 0, eh = 0;
            // The chain stops at the first part that fails, so one file is named at a time. The
            // done and togo parts need only exist, as their sizes are not used here.
            if (ReadGif(base + "_start.gif", ok, &sw, &sh) != kImgOk)
                missing("_start.gif");
            else if (!Exists(base + "_done.gif", ok))
                missing("_done.gif");
            else if (Exists(base + "_slider.gif", ok) &&
                     (h->flags |= kSlider, ReadGif(base + "_slider.gif", ok, &lw, &lh) != kImgOk))
                missing("_slider.gif");
            else if (!Exists(base + "_togo.gif", ok))
                missing("_togo.gif");
            else if (ReadGif(base + "_end.gif", ok, &ew, &eh) != kImgOk)
                missing("_end.gif");
            g.startHeight = std::min(sh, 255);
            g.startWidth = std::min(sw, 255);
            g.sliderWidth = std::min(lw, 255);
            g.endWidth = std::min(ew, 255);
            // For example, with no width set and start, slider and end images of 10, 5 and 10
            // pixels, this is 80 + 25 = 105 pixels.
            P = (g.barWidth < 1 ? 80 : g.barWidth) + g.startWidth + g.sliderWidth + g.endWidth;
            char caption[sizeof h->label + 1] = {};
            std::memcpy(caption, h->label, sizeof h->label);
            if (*caption && p) {
                const int lh2 = SelectSized(p, 195);
                // The caption adds its own length plus two line heights as spacing. Both are in
                // twips, so the sum is converted before it joins the pixel width.
                P += ToPx(p->TextLineLen(caption) + 2 * lh2);
                V = ToPx(lh2);
            }
        }
        if (problem.empty() && pageNumPos != 0 && p) {
            const int pages = d->pageCount;
            // Measures a sample with as many digits as the page count, so one width serves all
            // pages up to 9999. With 120 pages the sample is "p888".
            const char* sample = pages < 10     ? "p8"
                                 : pages < 100  ? "p88"
                                 : pages < 1000 ? "p888"
                                                : "p8888";
            const int lh2 = SelectSized(p, 135);
            P = ToPx(p->TextLineLen(sample));
            V = ToPx(lh2);
        }
    }
    // The band starts after the page-edge margin (the body-side one of a
    // footer).
    Q += lead;
    g.band.top = g.band.bottom = Q;
    if (kind == 1 && problem.empty()) {
        if (h->spaces[0] > 0) Q += Px(h->spaces[0]);
        // A footer's rule lies above its cells, so its weight is added before row 1; a header's
        // rule is added after row 2.
        if (footer && (h->flags & kLine)) Q += Px(h->lineWeight);
        // Row 1: the full-width cell.
        WEB_HDRFTR_CELL* full = h->cells[0];
        if (CellKind(full) != 0) {
            POINT content{}, total{};
            const char* prob = nullptr;
            const int ok = WebHF_MeasureCell(d, p, h, 0, full, w->width, &content, &total, &prob);
            if (prob) {
                problem = prob;
            } else if (p) {
                if (!ok) {
                    problem = "full-width cell could not be formatted";
                } else if (total.x >= 1) {
                    g.cellWidth[0] = w->width;
                    // WebHF_PlaceCell reads and writes the stored geometry. Without the store, the
                    // new cell width would be lost; without the reload, the rectangles it made
                    // would be overwritten by the old copy.
                    WebHF_SetGeom(h, g);
                    WebHF_PlaceCell(d, h, 0, 0, Q, content.x, content.y, w->width, total.y);
                    WebHF_GetGeom(h, &g);
                    Q += Px(total.y);
                }
            } else if (total.x > w->width) {
                problem = "full width cell is set wider than usable survey width plus margins.";
            }
            // The gap between the rows is added only when row 1 has a cell.
            if (problem.empty() && h->spaces[1] > 0) Q += Px(h->spaces[1]);
        }
    }
    if (kind == 1 && problem.empty()) {
        // Row 2: the left, centre and right cells.
        bool present[4] = {}, automatic[4] = {}, laid[4] = {};
        POINT content[4] = {}, total[4] = {};
        for (int i = 1; i <= 3 && problem.empty(); i++) {
            WEB_HDRFTR_CELL* c = h->cells[i];
            if (CellKind(c) == 0) continue;
            present[i] = true;
            const char* prob = nullptr;
            // The width of -1 makes automatic text cells return without a size or a problem; they
            // are fitted below once the set cells are known. Pictures and cells with a set width
            // are finished here.
            laid[i] = WebHF_MeasureCell(d, p, h, i, c, -1, &content[i], &total[i], &prob) != 0;
            if (prob) problem = prob;
            if (CellKind(c) == 1 && c->width < 1 && c->text && *c->text) automatic[i] = true;
            // Measuring may have turned a text cell without text into an empty one, so its
            // presence is taken back.
            if (CellKind(c) == 0) present[i] = false;
        }
        // Position 2 puts the page number (footer) or progress bar (header) into the right cell,
        // in place of whatever that cell measured. This needs the cell record to exist, since its
        // padding is used.
        const bool replaced = (footer && pageNumPos == 2) || (!footer && progressPos == 2);
        if (problem.empty() && replaced && h->cells[3]) {
            WEB_HDRFTR_CELL* c = h->cells[3];
            // The padding is written into the cell record itself, because WebHF_PlaceCell reads it
            // from there.
            c->pad[0] = 8;
            c->pad[2] = int16_t(std::max<int>(8, w->sideSpace));
            c->pad[1] = c->pad[3] = 4;
            present[3] = laid[3] = true;
            automatic[3] = false;
            content[3] = POINT{P, footer ? V : std::max(V, g.startHeight)};
            total[3] = POINT{P + c->pad[0] + c->pad[2], content[3].y + c->pad[1] + c->pad[3]};
        }
        int autos = 0;
        for (int i = 1; i <= 3; i++)
            autos += automatic[i];
        if (problem.empty() && p && autos > 0) {
            int sum = 0, tallest = 0;
            for (int i = 1; i <= 3; i++)
                if (present[i] && !automatic[i]) {
                    sum += total[i].x;
                    tallest = std::max<int>(tallest, total[i].y);
                }
            // Pixels left for the automatic text cells after the set ones; below zero the row
            // cannot work at any height.
            const int R = w->width - sum;
            if (R < 0) {
                problem = "set cell widths did not leave room for text cells in row 2";
            } else {
                int H = 0, step = 360;
                int fitted[4] = {};
                int rest = 0;
                TEXTWRAP* scratch = nullptr;
                // Looks for the lowest row height at which the automatic cells fit side by side. H
                // is the trial height in twips: at 0 each text is tried on one line, then H jumps
                // to the tallest set cell and grows by the smallest line height seen. More height
                // allows more lines, so narrower cells.
                for (;;) {
                    rest = Px(R);
                    for (int i = 1; i <= 3; i++) {
                        if (!automatic[i]) continue;
                        // Later passes stop as soon as the room is used up. The first pass visits
                        // all automatic cells, so the step is the smallest line height of them
                        // all.
                        if (H > 0 && rest < 0) break;
                        WEB_HDRFTR_CELL* c = h->cells[i];
                        const TXSTY_RCD* style = StyleRcd(c->textStyle);
                        if (!style) style = Scr_TextStyle();
                        const int lh = std::max<int>(style->lineHeight, 1);
                        step = std::min(step, lh);
                        // The 0.1 lets a height just short of a full line count: 470 / 240 is
                        // 1.96, plus 0.1 gives 2 lines, where plain truncation would give 1.
                        const int lines = std::max(1, int(double(H) / lh + 0.1));
                        TXSTY_PRINTPAINT tp(p);
                        int width = 0, words = 0;
                        TxSty_FitWrapWidth(style, &tp, &scratch, c->text, 1, &width, &words, 15);
                        if (lines > 1)
                            TxSty_FitWrapWidth(style, &tp, &scratch, c->text, lines, &width, &words,
                                               15);
                        fitted[i] = width;
                        // The padding is charged together with the text width, so the remainder is
                        // what is truly free for the row.
                        rest -= width + Px(c->pad[0] + c->pad[2]);
                    }
                    if (Pending(u) || rest >= 0) break;
                    H = Px(tallest) > H ? Px(tallest) : H + step;
                    // A limit of 4320 twips, three inches, ends the search when no height makes
                    // the texts fit.
                    if (H >= 4320) {
                        problem =
                            "set cell widths did not leave enough room for the text cells in row 2";
                        break;
                    }
                }
                FreeBlk(u, scratch);
                if (problem.empty() && !Pending(u)) {
                    // The free room is split evenly before the final wrap, so the text can use it.
                    // What integer division drops is handed out in the placement below.
                    const int share = ToPx(rest) / autos;
                    for (int i = 1; i <= 3 && problem.empty(); i++) {
                        if (!automatic[i]) continue;
                        WEB_HDRFTR_CELL* c = h->cells[i];
                        // The padding is added here because WebHF_MeasureCell takes it off again
                        // for automatic cells.
                        const int avail = ToPx(fitted[i]) + c->pad[0] + c->pad[2] + share;
                        const char* prob = nullptr;
                        // This second measurement stores the wrap for the final width in the
                        // header, along with the sizes used for placement.
                        laid[i] = WebHF_MeasureCell(d, p, h, i, c, avail, &content[i], &total[i],
                                                    &prob) != 0;
                        if (prob)
                            problem = prob;
                        else if (!laid[i])
                            problem = "cell could not be formatted";
                    }
                }
            }
        }
        bool any = false;
        for (int i = 1; i <= 3; i++)
            any = any || present[i];
        if (problem.empty() && p && any) {
            int sum = 0, D = 0, takers = 0;
            for (int i = 1; i <= 3; i++)
                if (present[i]) {
                    sum += total[i].x;
                    D = std::max<int>(D, total[i].y);
                    // Spare width goes to the automatic cells if there are any, so set cells keep
                    // their width. Otherwise all cells in the row share it.
                    takers += autos > 0 ? automatic[i] : 1;
                }
            int rest = std::max(0, w->width - sum);
            int x = 0;
            for (int i = 1; i <= 3; i++) {
                if (!present[i]) continue;
                int share = 0;
                if (autos > 0 ? automatic[i] : true) {
                    // Rounds against what is still left, so that nothing is lost: 100 among three
                    // cells gives 33, then 34 of 67, and the last takes the remaining 33.
                    share = takers == 1 ? rest : (rest + takers / 2) / takers;
                    rest -= share;
                    takers--;
                }
                const int width = total[i].x + share;
                g.cellWidth[i] = width;
                WebHF_SetGeom(h, g);
                // The cells of the row get the same height D, that of the tallest, so vertical
                // alignment works against the row and not against the cell's own content.
                WebHF_PlaceCell(d, h, i, x, Q, content[i].x, content[i].y, width, D);
                WebHF_GetGeom(h, &g);
                x += Px(width);
            }
            Q += Px(D);
        }
        if (!footer && (h->flags & kLine)) Q += Px(h->lineWeight);
        if (h->spaces[2] > 0) Q += Px(h->spaces[2]);
    }
    // The band ends at Q; the extra lines follow.
    g.band.bottom = Q;
    g.inner = g.band;
    g.cellsHeight = Q;
    int end = Q;
    const int lineRight = W - Px(w->sideSpace);
    if (powered) {
        // Placed 300 twips below the band and outside it; only the inner rectangle and the total
        // grow to take it in.
        g.powered = {0, Q + 300, lineRight, Q + 300 + Px(poweredPx)};
        end = g.powered.bottom;
    }
    // Position 1 gives the progress bar a line of its own below the band. Without a start image
    // height there is nothing to show.
    if (kind == 1 && !footer && progressPos == 1 && g.startHeight > 0) {
        const int top = end + 75;
        g.line = {0, top, lineRight, top + Px(std::max(V, g.startHeight))};
        end = g.line.bottom;
    } else if (kind == 1 && footer && pageNumPos == 1) {
        // The gap of 75 twips is left out after the powered line, which already stands clear of
        // the band.
        const int top = end + (powered ? 0 : 75);
        g.line = {0, top, lineRight, top + Px(V)};
        end = g.line.bottom;
    }
    g.inner.bottom = end;
    g.total = end + trail;
    g.cellsHeight += trail;
    // With a problem the measured result is dropped for a plain band 720 twips high. A painter is
    // required, so a check without one keeps the geometry as far as it got.
    if (!problem.empty() && p) {
        const int top = g.band.top + (footer ? 180 : 0);
        g.band = {0, top, W, top + 720};
        g.inner = g.band;
        g.total = g.cellsHeight = g.band.bottom;
    }
    return store();
}

// ---- Buttons and login areas ----

const char* Login_ButtonSet(const LOGIN_REC* l, char out[52]) {
    // The set name at offset 84 of the record, after the size table at 32.
    std::memset(out, 0, 52);
    // At most 51 bytes go into the cleared 52, so the result is terminated even when the stored
    // name fills its field.
    if (l) std::memcpy(out, Login_Buttons(l).set, 51);
    return out;
}

// Gives the image size in pixels as WebBtn_CheckSet stored it. A null login or a button number out
// of range gives 0 by 0.
void Login_ButtonSize(const LOGIN_REC* l, int b, int* width, int* height) {
    const bool ok = l && b >= 0 && b < WEB_BUTTONS;
    const LOGIN_BUTTONS all = Login_Buttons(l);
    if (width) *width = ok ? all.size[b].width : 0;
    if (height) *height = ok ? all.size[b].height : 0;
}

int WebBtn_CheckSet(WEB_SETTINGS* w, char* out, int size, int shortText) {
    // Returns 1 when the set is usable or there is nothing to check, and 0 with a text in the
    // buffer when an image is missing or unusable. It also has a lasting effect: it refreshes the
    // image sizes in the login records, which WebBtn_GetSize depends on.
    MORVELL_UTIL* u = U();
    if (out && size > 0) out[0] = 0;
    if (Refuse(u, kSrcCheckSet)) return 0;
    if (!w || !Web_IsPagedMode(Web_SurveyMode(w)) || !w->login || !w->login2) return 1;
    LOGIN_REC* l = w->login;
    LOGIN_BUTTONS kept = Login_Buttons(l);
    // The old sizes are cleared and stored first, so a set that fails, or a survey with text
    // buttons, does not keep the sizes of an earlier set.
    for (LOGIN_BTN_SIZE& s : kept.size)
        s = {};
    Login_SetButtons(l, kept);
    char set[52];
    Login_ButtonSet(l, set);
    std::string problem;
    if (w->flagsB & kImageButtons) {
        const bool ok = PlainNamePart(set);
        for (int b = 0; b < WEB_BUTTONS && problem.empty(); b++) {
            const char* suffix = Web_ButtonSuffix(b);
            // A button number with an empty suffix has no image file, so it is skipped and keeps
            // size zero.
            if (!*suffix) continue;
            const std::string file = std::string("wxbtn_") + set + suffix + ".gif";
            int bw = 0, bh = 0;
            // A file that is there but no GIF is not usable, not missing.
            const int read = ReadGif(file, ok, &bw, &bh);
            if (read == kImgMissing)
                problem =
                    shortText ? "missing " + file : "button set is missing " + file + " image file";
            else if (read != kImgOk || bw < 1 || bh < 1)
                problem = shortText ? file + " not usable"
                                    : "button set " + file + " image file is not usable";
            // The store after the loop also happens on a problem, so the sizes found before the
            // failing file are kept.
            kept.size[b] = {int16_t(std::min(bw, 32767)), int16_t(std::min(bh, 32767))};
        }
        Login_SetButtons(l, kept);
    }
    if (!problem.empty()) {
        if (out && size > 0) {
            std::strncpy(out, problem.c_str(), size_t(size) - 1);
            out[size - 1] = 0;
        }
        return 0;
    }
    // The short form is a check of the first login only. The full form also hands its button set
    // and sizes to the second login and the report logins; the text style goes to the second login
    // alone.
    if (!shortText) {
        auto give = [&](LOGIN_REC* to, bool withStyle) {
            if (!to) return;
            Login_SetButtons(to, Login_Buttons(l));
            if (withStyle) to->textStyle = l->textStyle;
        };
        give(w->login2, true);
        for (int i = 0; i < WEB_RPT_LOGINS; i++)
            give(w->rptLogins[i], false);
    }
    return 1;
}

int WebBtn_GetSize(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, int b, int* width,
                   int* height) {
    // Gives a button's size in twips: image buttons from the sizes stored in the login, text
    // buttons from the caption. It selects the screen text style in the painter, so callers that
    // work with another font must select it again afterwards.
    MORVELL_UTIL* u = U();
    if (width) *width = 0;
    if (height) *height = 0;
    if (Refuse(u, kSrcBtnSize)) return TopErr(u);
    if (!d) return Fail(u, kSrcBtnSize, 0xD003);
    if (!p || !w || !width || !height || b < 0 || b >= WEB_BUTTONS)
        return Fail(u, kSrcBtnSize, 0xD005);
    Scr_SelectTextStyle(p);
    if (w->flagsB & kImageButtons) {
        int bw = 0, bh = 0;
        Login_ButtonSize(l, b, &bw, &bh);
        *width = Px(bw);
        *height = Px(bh);
    } else {
        const int L = p->lineHeight;
        const char* caption = PACKEDSTR::GetStr(w->buttonTexts, b);
        *height = int(1.5 * L);
        *width = p->TextLineLen(caption && *caption ? caption : "???") + L;
    }
    return Leave(u, kSrcBtnSize);
}

namespace {

void SetRect16(int16_t r[4], int left, int top, int right, int bottom) {
    auto c = [](int v) { return int16_t(std::clamp(v, -32768, 32767)); };
    r[0] = c(left);
    r[1] = c(top);
    r[2] = c(right);
    r[3] = c(bottom);
}

void Shift16(int16_t r[4], int dx) {
    // A rectangle without width marks an unused element. It must stay at zero, or the shift would
    // make it look placed.
    if (r[2] <= r[0]) return;
    r[0] = int16_t(r[0] + dx);
    r[2] = int16_t(r[2] + dx);
}

int TopMargin(const LOGIN_REC* l) {
    // Zero is a valid setting; only a negative value or a missing login gives the 20 pixels.
    return Px(l && l->spaceAbove >= 0 ? l->spaceAbove : 20);
}

int InnerSpacing(const LOGIN_REC* l) {
    // Read as a signed 16-bit number; zero and negative values give the default of 6 pixels.
    const int v = l ? int16_t(l->spare24) : 0;
    return Px(v > 0 ? v : 6);
}

// Replaces the page's notice text and makes the area 1080 twips high. The top of the area must be
// set before this call, since the bottom is counted from it.
void SetNotice(WEB_PAGE_FURN* f, const char* text) {
    f->notice = FreeBlk(U(), f->notice);
    f->notice = DupStr(U(), text);
    f->area[3] = f->area[1] + 1080;
}

} // namespace

int WebBtn_LayoutRow(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, WEB_PAGE_FURN* f,
                     int lastPage) {
    // Places the navigation buttons in one row. The area's left and right edges must be set by the
    // caller; its top and bottom are set here.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBtnRow)) return TopErr(u);
    if (!d) return Fail(u, kSrcBtnRow, 0xD003);
    if (!p || !w || !f) return Fail(u, kSrcBtnRow, 0xD005);
    std::vector<int> codes = lastPage ? std::vector<int>{7, 8, 6} : std::vector<int>{3, 4, 2};
    // The middle code is dropped and the last one moves up, so the slots in the page record follow
    // position, not button code: 3, 4, 2 becomes 3, 2, and code 2 is then in slot 1.
    if (w->flagsA & kNoPause) codes.erase(codes.begin() + 1);
    const int T = TopMargin(l), U2 = InnerSpacing(l);
    f->area[1] = T;
    int bw[3] = {}, bh[3] = {}, tallest = 0;
    for (size_t i = 0; i < codes.size(); i++) {
        WebBtn_GetSize(d, p, w, l, codes[i], &bw[i], &bh[i]);
        tallest = std::max(tallest, bh[i]);
    }
    if (Pending(u)) return Leave(u, kSrcBtnRow);
    // No usable button height, as when the image sizes are all zero, so the page shows a notice in
    // place of the row.
    if (tallest < 2) {
        SetNotice(f, "Buttons undefined");
        return 0;
    }
    f->area[3] = 2 * U2 + tallest + T;
    const int left = f->area[0], right = f->area[2];
    // Lower buttons are centered on the tallest one, below the top margin and one inner spacing.
    auto topOf = [&](size_t i) { return T + (tallest - bh[i]) / 2 + U2; };
    if (!(l && (l->flags & kSpread))) {
        int x = left + U2;
        for (size_t i = 0; i < codes.size(); i++) {
            SetRect16(f->buttons[i], x, topOf(i), x + bw[i], topOf(i) + bh[i]);
            x += bw[i] + 2 * U2;
        }
        // The row is built from the left and then moved to the center. In an area of 9000 with
        // spacing 90, buttons of 1000 and 1500 use 2950, so the shift is (9000 - 2950) / 2 = 3025.
        // A row that is too wide is not shifted.
        const int used = x - left;
        int dx = 0;
        if (used < right - left) dx = (right - left - used) / 2;
        for (size_t i = 0; i < codes.size(); i++)
            Shift16(f->buttons[i], dx);
        f->area[2] = x + dx;
    } else {
        // The spread form uses thirds of the width: the first button ends at the first third, the
        // last begins near the second, and a middle one is centered between them. With two buttons
        // there is no middle case.
        const int third = (right - left) / 3;
        for (size_t i = 0; i < codes.size(); i++) {
            int x;
            if (i == 0) {
                x = left + third + U2 - bw[i];
                if (bw[i] < third) x = left + third - bw[i];
            } else if (i + 1 == codes.size()) {
                x = left + 2 * third - U2;
            } else {
                x = left + third + (third - bw[i]) / 2 + U2;
            }
            SetRect16(f->buttons[i], x, topOf(i), x + bw[i], topOf(i) + bh[i]);
        }
    }
    return Leave(u, kSrcBtnRow);
}

namespace {

// Working values shared by the login forms, all in twips: T is the top margin, U the inner
// spacing, L the line height of the login style and W the survey width. The last four are the
// sizes of buttons 0 and 1.
struct LOGIN_CTX {
    DOCUMENT* d;
    PRINTPAINT* p;
    WEB_SETTINGS* w;
    LOGIN_REC* l;
    WEB_PAGE_FURN* f;
    const TXSTY_RCD* style;
    int T, U, L, W;
    int b0w, b0h, b1w, b1h;
};

const char* LoginText(const LOGIN_REC* l, int n) {
    const char* s = l ? PACKEDSTR::GetStr(l->texts, n) : nullptr;
    // A missing text becomes an empty string, so callers can test the first character without a
    // null check.
    return s ? s : "";
}

// Wraps label slot to width twips with an alignment; its size in twips, false
// when the wrap fails.
bool WrapLabel(LOGIN_CTX& c, int slot, const char* text, int width, int align, int* w, int* h,
               int* lines = nullptr) {
    *w = *h = 0;
    if (lines) *lines = 0;
    // The forms may wrap the same slot several times at different widths, so the earlier wrap is
    // released first.
    c.f->wraps[slot] = FreeBlk(U(), c.f->wraps[slot]);
    // An empty label is a success with size zero; the forms then leave out the label, and LoginRow
    // its spacing too.
    if (!*text) return true;
    SelectStyle(c.p, c.style);
    TEXTWRAP* wrap = nullptr;
    POINT ext{0, 0};
    const int failed = c.p->TextWrap(text, &wrap, &ext, std::max(width, 1), align, 0, 0, 0, nullptr,
                                     nullptr, nullptr);
    // Stored before the check, so a wrap returned by a failed call still belongs to the page
    // record and is freed with it.
    c.f->wraps[slot] = wrap;
    if (failed || Pending(U())) return false;
    *w = ext.x;
    *h = ext.y;
    if (lines) *lines = wrap ? wrap->count : 0;
    return true;
}

// Form 1: one row, text above a row, or stacked.
void LoginRow(LOGIN_CTX& c, int method) {
    WEB_PAGE_FURN* f = c.f;
    // Methods 2 and 3 ask for an entry, so they get a box 2160 twips (1.5 inches) wide and one
    // line high; method 1 has just a label and a button.
    const bool box = method == 2 || method == 3;
    const int textNo = method == 1 ? 0 : method == 2 ? 1 : 2;
    int kind = int((c.l->flags >> 6) & 7);
    // With no arrangement chosen, method 1 uses one row and the others put the text above.
    if (kind == 0) kind = method == 1 ? 1 : 2;
    f->kind = int16_t(kind);
    f->firstLabel = int16_t(textNo);
    if (box) f->flags |= 1;
    const char* text = LoginText(c.l, textNo);
    const int boxW = box ? 2160 : 0, boxH = box ? c.L : 0;
    int lw = 0, lh = 0;
    const int T = c.T, U = c.U, L = c.L, W = c.W;
    if (kind == 1) {
        // The label gets what remains after the outer spacing, the button, the box if there is
        // one, and a gap of half a line before each of them.
        const int width = W - 2 * U - L / 2 - c.b0w - (box ? L / 2 + 2160 : 0);
        WrapLabel(c, 0, text, width, 0, &lw, &lh);
        const int rowH = std::max({lh, boxH, c.b0h});
        const int top = T + U;
        int x = U;
        if (lw > 0) {
            SetRect16(f->labels[0], x, top + (rowH - lh) / 2, x + lw, top + (rowH - lh) / 2 + lh);
            x += lw + L / 2;
        }
        if (box) {
            SetRect16(f->boxes[0], x, top + (rowH - boxH) / 2, x + boxW, top + (rowH + boxH) / 2);
            x += boxW + L / 2;
        }
        SetRect16(f->loginButtons[0], x, top + (rowH - c.b0h) / 2, x + c.b0w,
                  top + (rowH - c.b0h) / 2 + c.b0h);
        x += c.b0w;
        const int used = x - U;
        if (used < W) {
            // Moves the row from its start at U to the centered position. With W 9000, U 90 and
            // 5000 used, the shift is 2000 - 90 = 1910.
            const int dx = (W - used) / 2 - U;
            Shift16(f->labels[0], dx);
            Shift16(f->boxes[0], dx);
            Shift16(f->loginButtons[0], dx);
        }
        f->area[3] = 2 * U + rowH + T;
    } else if (kind == 2) {
        const int rowW = boxW + (box ? L / 2 : 0) + c.b0w;
        int lines = 0;
        bool wrapped = false;
        // Unless the area is spread, the label is first tried at the width of the box and button
        // below it, and kept only if it fits on one line. Otherwise it is wrapped again over the
        // full width, which replaces the first wrap.
        if (!(c.l->flags & kSpread))
            wrapped = WrapLabel(c, 0, text, rowW, 1, &lw, &lh, &lines) && lines <= 1;
        if (!wrapped) WrapLabel(c, 0, text, W - 2 * U, 1, &lw, &lh);
        int y = T + U;
        if (lw > 0) {
            SetRect16(f->labels[0], (W - lw) / 2, y, (W - lw) / 2 + lw, y + lh);
            y += lh + U;
        }
        const int rowH = std::max(boxH, c.b0h);
        int x = (W - rowW) / 2;
        if (box) {
            SetRect16(f->boxes[0], x, y + (rowH - boxH) / 2, x + boxW, y + (rowH + boxH) / 2);
            x += boxW + L / 2;
        }
        SetRect16(f->loginButtons[0], x, y + (rowH - c.b0h) / 2, x + c.b0w,
                  y + (rowH - c.b0h) / 2 + c.b0h);
        f->area[3] = y + rowH + U;
    } else {
        WrapLabel(c, 0, text, W - 2 * U, 1, &lw, &lh);
        int y = T;
        if (lw > 0) {
            y += U;
            SetRect16(f->labels[0], (W - lw) / 2, y, (W - lw) / 2 + lw, y + lh);
            y += lh + U;
        }
        if (box) {
            y += U;
            SetRect16(f->boxes[0], (W - boxW) / 2, y, (W + boxW) / 2, y + boxH);
            y += boxH + U;
        }
        y += U;
        SetRect16(f->loginButtons[0], (W - c.b0w) / 2, y, (W - c.b0w) / 2 + c.b0w, y + c.b0h);
        y += c.b0h + U;
        f->area[3] = y;
    }
}

// Form 2: two rows of label and entry box, the button below.
void LoginTwoRows(LOGIN_CTX& c) {
    WEB_PAGE_FURN* f = c.f;
    const int T = c.T, U = c.U, L = c.L, W = c.W;
    f->kind = 1;
    f->firstLabel = 3;
    const int texts[2] = {3, 2};
    int lw[2] = {}, lh[2] = {};
    // Both labels get the width left beside the box column; the rectangles below end at a common
    // right edge, next to the boxes.
    for (int i = 0; i < 2; i++)
        WrapLabel(c, i, LoginText(c.l, texts[i]), W - 4 * U - 2160, 2, &lw[i], &lh[i]);
    int labelCol = std::max(lw[0], lw[1]) + 2 * U;
    int block = labelCol + 2 * U + 2160;
    // A button wider than the label and box widens the block, with half of the extra going to the
    // label column so the rows stay centered above it: with a block of 3000 and a button of 3400,
    // the column grows by 200.
    if (block < c.b0w) {
        labelCol += (c.b0w - block) / 2;
        block = c.b0w;
    }
    const int left = (W - block) / 2;
    int y = T;
    for (int i = 0; i < 2; i++) {
        const int rowH = std::max(lh[i], L) + 2 * U;
        const int labelRight = left + labelCol - U;
        SetRect16(f->labels[i], labelRight - lw[i], y + (rowH - lh[i]) / 2, labelRight,
                  y + (rowH - lh[i]) / 2 + lh[i]);
        const int bx = labelRight + 2 * U;
        SetRect16(f->boxes[i], bx, y + (rowH - L) / 2, bx + 2160, y + (rowH - L) / 2 + L);
        y += rowH;
    }
    const int bx = left + (block - c.b0w) / 2 + U;
    SetRect16(f->loginButtons[0], bx, y + U, bx + c.b0w, y + U + c.b0h);
    f->area[3] = y + 2 * U + c.b0h;
}

// Form 3: two columns, new respondents left and returning ones right.
bool LoginColumns(LOGIN_CTX& c, int method) {
    WEB_PAGE_FURN* f = c.f;
    const int T = c.T, U = c.U, L = c.L, W = c.W;
    f->kind = 1;
    const int texts[2] = {method == 5 ? 0 : 1, 2};
    f->firstLabel = int16_t(texts[0]);
    // C is the widest a column's content may be, with 450 twips between the columns. W 9000 and U
    // 90 give (9000 - 360 - 450) / 2 = 4095.
    const int C = (W - 4 * U - 450) / 2;
    SelectStyle(c.p, c.style);
    int one[2];
    for (int i = 0; i < 2; i++) {
        const char* t = LoginText(c.l, texts[i]);
        one[i] = *t ? c.p->TextLineLen(t) : 0;
    }
    int v = std::max({2160, c.b0w, c.b1w});
    // If both labels fit on one line within 70 percent of that limit, the columns start wide
    // enough for it; longer texts start narrow and are wrapped.
    if (one[0] <= int(0.7 * C) && one[1] <= int(0.7 * C)) v = std::max(v, std::max(one[0], one[1]));
    int lw[2] = {}, lh[2] = {};
    // Widens both columns together until each label wraps into at most four lines. At the limit C
    // any number of lines is accepted, and only a failed wrap makes the function give up.
    for (;;) {
        bool failed = false;
        int widest = 0;
        for (int i = 0; i < 2; i++) {
            int lines = 0;
            const bool ok = WrapLabel(c, i, LoginText(c.l, texts[i]), v, 1, &lw[i], &lh[i], &lines);
            if (!ok || (lines > 4 && v < C)) failed = true;
            widest = std::max(widest, lw[i]);
        }
        if (Pending(rutil::Util())) return false;
        if (!failed) break;
        if (v >= C) return false;
        // Grows to the widest wrapped line if that sticks out, otherwise by one line height, and
        // never past C.
        v = std::min(widest > v ? widest : v + L, C);
    }
    const int colW = v + 2 * U;
    const int left0 = (W - (2 * colW + 450)) / 2;
    const int colLeft[2] = {left0, left0 + colW + 450};
    int y = T;
    if (lh[0] > 0 || lh[1] > 0) {
        const int rowH = std::max(std::max(lh[0], lh[1]), L) + 2 * U;
        for (int i = 0; i < 2; i++)
            if (lw[i] > 0)
                SetRect16(f->labels[i], colLeft[i] + (colW - lw[i]) / 2, y + U,
                          colLeft[i] + (colW - lw[i]) / 2 + lw[i], y + U + lh[i]);
        y += rowH;
    }
    // Method 6 has a box in both columns, method 5 only in the right one. The height below is
    // added either way, which keeps the two buttons level.
    for (int i = method == 6 ? 0 : 1; i < 2; i++)
        SetRect16(f->boxes[i], colLeft[i] + (colW - 2160) / 2, y + U,
                  colLeft[i] + (colW + 2160) / 2, y + U + L);
    y += L + 2 * U;
    const int rowH = std::max(c.b0h, c.b1h) + 2 * U;
    const int bw[2] = {c.b0w, c.b1w}, bh[2] = {c.b0h, c.b1h};
    for (int i = 0; i < 2; i++)
        SetRect16(f->loginButtons[i], colLeft[i] + (colW - bw[i]) / 2, y + (rowH - bh[i]) / 2,
                  colLeft[i] + (colW - bw[i]) / 2 + bw[i], y + (rowH - bh[i]) / 2 + bh[i]);
    f->area[3] = y + rowH;
    return true;
}

// The area spans the elements plus the inner spacing on each side.
void FitAreaToElements(LOGIN_CTX& c) {
    WEB_PAGE_FURN* f = c.f;
    // Starting with the low bound above the high one makes "nothing placed" visible: if no element
    // is taken, the area is left alone.
    int lo = 1 << 30, hi = -(1 << 30);
    auto take = [&](const int16_t r[4]) {
        if (r[2] <= r[0]) return;
        lo = std::min<int>(lo, r[0]);
        hi = std::max<int>(hi, r[2]);
    };
    for (int i = 0; i < 2; i++) {
        take(f->labels[i]);
        take(f->boxes[i]);
        take(f->loginButtons[i]);
    }
    if (lo > hi) return;
    f->area[0] = lo - c.U;
    f->area[2] = hi + c.U;
}

} // namespace

int WebLogin_Layout(DOCUMENT* d, PRINTPAINT* p, WEB_SETTINGS* w, LOGIN_REC* l, WEB_PAGE_FURN* f) {
    // Picks one of three forms by login method, lets it place its elements and then sets the width
    // of the area. The page record must have been cleared before, because elements a form does not
    // use are told by their empty rectangles.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLogin)) return TopErr(u);
    if (!d) return Fail(u, kSrcLogin, 0xD003);
    if (!p || !w || !l || !f) return Fail(u, kSrcLogin, 0xD005);
    const int method = int((l->flags >> 11) & 15);
    LOGIN_CTX c{
        d, p, w, l, f, StyleRcd(l->textStyle), TopMargin(l), InnerSpacing(l), 0, Px(w->width),
        0, 0, 0, 0};
    WebBtn_GetSize(d, p, w, l, 0, &c.b0w, &c.b0h);
    WebBtn_GetSize(d, p, w, l, 1, &c.b1w, &c.b1h);
    // Selected after the button sizes, since WebBtn_GetSize switches the painter to the screen
    // text style.
    c.L = SelectStyle(p, c.style);
    if (Pending(u)) return Leave(u, kSrcLogin);
    f->area[1] = c.T;
    const int form = method == 4 ? 2 : method == 5 || method == 6 ? 3 : 1;
    // The form number 1 to 3 is kept in bits 1 and 2 of the page flags; bit 0, the entry box mark
    // set by LoginRow, is left untouched.
    f->flags = (f->flags & ~6u) | (uint32_t(form) << 1);
    bool laid = true;
    if (form == 1)
        LoginRow(c, method);
    else if (form == 2)
        LoginTwoRows(c);
    else
        laid = LoginColumns(c, method);
    // When the columns could not be laid out, the area keeps the edges the caller gave it.
    if (laid) {
        if (l->flags & kSpread) {
            f->area[0] = 0;
            f->area[2] = c.W;
        } else {
            FitAreaToElements(c);
        }
    }
    return Leave(u, kSrcLogin);
}

int WebPage_LayoutFurniture(DOCUMENT* d, PRINTPAINT* p) {
    // Rebuilds the furniture of all pages. The result is 1 even after an error, so it says nothing
    // about success; problems with the setup show as notices on the pages.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFurniture)) return 1;
    if (!d) return Fail(u, kSrcFurniture, 0xD003), 1;
    WEB_SETTINGS* w = Doc_WebSettings(d);
    PAGE_LIST* l = Doc_GetPageList(d);
    if (!w || !l || !p) return Fail(u, kSrcFurniture, 0xD005), 1;
    const long have = Size(u, l->pageRecs) / long(PAGE_REC_SIZE);
    // Releases the blocks of all existing records, including those beyond the current page count.
    // This must come before the clearing below, which would wipe the pointers and leak the blocks.
    for (long i = 0; i < have; i++) {
        auto* f = reinterpret_cast<WEB_PAGE_FURN*>(l->pageRecs + i * long(PAGE_REC_SIZE));
        f->notice = FreeBlk(u, f->notice);
        for (int j = 0; j < 9; j++)
            f->wraps[j] = FreeBlk(u, f->wraps[j]);
    }
    // The record block grows but does not shrink, so a smaller page count leaves unused records at
    // the end.
    if (have < l->pages) {
        const long bytes = long(l->pages) * long(PAGE_REC_SIZE);
        l->pageRecs = l->pageRecs ? ReSizeBlk(u, l->pageRecs, bytes) : AllocBlk<uint8_t>(u, bytes);
        if (!l->pageRecs) return Leave(u, kSrcFurniture), 1;
    }
    char problem[256];
    // Checked once before the loop: it fills in the image sizes that the button and login layouts
    // need, and a failed set puts the same notice on all pages.
    const bool setOk = WebBtn_CheckSet(w, problem, int(sizeof problem), 0) != 0;
    const int W = Px(w->width);
    for (int n = 1; n <= l->pages && !Pending(u); n++) {
        WEB_PAGE_FURN* f = WebFurn_Get(d, n);
        if (!f) break;
        std::memset(static_cast<void*>(f), 0, sizeof *f);
        // Page 1 takes its margin from the first login, later pages from the second.
        LOGIN_REC* login = n == 1 ? w->login : w->login2;
        f->area[1] = TopMargin(login);
        f->area[2] = W;
        Scr_SelectTextStyle(p);
        if (!setOk) {
            SetNotice(f, problem);
        } else {
            const int role = PageList_PageRole(l, n);
            if (role == PAGE_ROLE_MIDDLE || role == PAGE_ROLE_FINAL) {
                WebBtn_LayoutRow(d, p, w, login, f, role == PAGE_ROLE_FINAL);
            } else if (role == PAGE_ROLE_FIRST || role == PAGE_ROLE_ONLY) {
                // Method 0 means none has been chosen. It is caught here because WebLogin_Layout
                // would otherwise treat it as one of the single-row forms.
                if (w->login && ((w->login->flags >> 11) & 15) != 0)
                    WebLogin_Layout(d, p, w, w->login, f);
                else
                    SetNotice(f, "Login method undefined; double-click here to setup");
            }
        }
        // The height is the bottom edge of the area, so it includes the top margin.
        f->height = f->area[3];
    }
    Leave(u, kSrcFurniture);
    return 1;
}

std::string WebHF_GeomLayouts() {
    // Describes both packed areas as text, built from the same Fields lists as the reader and
    // writer and given the real size of each area in the record.
    return pbase::LayoutText<HF_LAYOUT156>("HF_LAYOUT156 (WEB_HDRFTR.layout156)",
                                           sizeof(WEB_HDRFTR::layout156)) +
           pbase::LayoutText<HF_LAYOUT224>("HF_LAYOUT224 (WEB_HDRFTR.layout224)",
                                           sizeof(WEB_HDRFTR::layout224));
}
