/*
 * Paints the furniture of paged web survey pages from rectangles that an earlier layout stored in
 * the header, footer and page records. Those rectangles are twips relative to a page cell, so each
 * painter looks up the cell's origin, shifts them to page coordinates and converts them to device
 * pixels where it draws through the GDI calls. Header and footer go from the whole band down to
 * single parts, while the button area leads to survey buttons or the login form. Backgrounds come
 * first, so that text and pictures land on top, and a stored problem or notice text replaces the
 * contents. Errors go through a shared utility object: a call that got past Refuse ends with Leave
 * or Report on each path.
 */
#include "render/web_paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "appstate/appglob.h"
#include "platform/paint/pictures.h"
#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/projutil.h"
#include "render/glyphs.h"
#include "render/page_frames.h"
#include "render/page_paint.h"
#include "render/pic_draw.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "tiles/txsty.h"
#include "util/packedstr.h"
#include "webgen/web_buttons.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

// Source codes passed along with each report, one per painting routine, so that an error on the
// stack can be told apart by where it arose.
enum : uint16_t {
    kSrcHF = 0xD170,
    kSrcPart = 0xD171,
    kSrcBand = 0xD172,
    kSrcButtons = 0xD173,
    kSrcLogin = 0xD174,
    kSrcBtn = 0xD175,
    kSrcInsert = 0xD176,
};

// These bits belong to different flag words: kLine and kPowered to a header or footer record,
// kImageButtons to flagsB and kNoPause to flagsA of the web settings, and the kPageNo bits to a
// page entry. Equal positions in two words are unrelated.
constexpr uint32_t kLine = 1u << 2;
constexpr uint32_t kPowered = 1u << 13;
constexpr uint32_t kImageButtons = 1u << 30;
constexpr uint32_t kNoPause = 1u << 28;
constexpr uint32_t kPageNoHeader = 1u << 3;
constexpr uint32_t kPageNoProgress = 1u << 4;
constexpr uint32_t kPageNoFooter = 1u << 5;
// A COLORREF holds blue in its high byte, so this is dark blue and not dark red.
constexpr COLORREF kNoticeColour = 0x7F0000;

// Opens a call for a painter. After true the caller must end with Leave or Report; after false it
// just returns, since a bad document has been reported here already.
bool Ready(DOCUMENT* d, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return false;
    if (!d) return Report(u, src, 0xD003), false;
    if (!Doc_IsPagedSurvey(d) || !Doc_GetPageList(d)) return Report(u, src, 0xD005), false;
    return true;
}

RECT Moved(const WEBHF_RECT& r, POINT o) {
    return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
}

RECT Moved16(const int16_t* r, POINT o) {
    return RECT{r[0] + o.x, r[1] + o.y, r[2] + o.x, r[3] + o.y};
}

// Inverted rectangles count as empty too. Painters rely on this to skip furniture whose stored
// rectangle is all zero.
bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The MvGdi calls take device pixels, while the text calls here take twips, so only rectangles for
// the former go through this.
RECT Pix(PRINTPAINT* p, const RECT& tw) {
    RECT r{};
    p->TwipToPix(&r, tw);
    return r;
}

// Reads a cell as four 32-bit twip values: left, top, right, bottom. The callers use cell 0 for
// the header, 1 for the body and 2 for the footer. The result is refused when the cell is missing
// or has neither width nor height; one of the two is enough to pass.
POINT CellOrigin(const DOCUMENT* d, int page, int cell, bool* ok) {
    const uint8_t* c = PageList_GetPageCell(Doc_GetPageList(d), page, cell);
    *ok = c != nullptr;
    if (!c) return POINT{0, 0};
    const int l = pbase::LoadI32(c), t = pbase::LoadI32(c + 4);
    const int r = pbase::LoadI32(c + 8), b = pbase::LoadI32(c + 12);
    *ok = r > l || b > t;
    return POINT{l, t};
}

void Outline(HDC dc, const RECT& r) {
    // Five points for four corners, because a polyline does not close itself.
    POINT pts[5];
    RectToPoly(pts, r);
    MvGdi_Polyline(dc, pts, 5);
}

void SelectStyle(PRINTPAINT* p, int style) {
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, style);
}

// A GIF of the web images folder drawn stretched into a pixel rectangle;
// false when the file is missing or unreadable. The set name must be a plain
// name part, so that nothing outside the folder is opened.
bool DrawImage(HDC dc, const char* set, const std::string& file, const RECT& r) {
    if (!dc || !set || !*set || std::strstr(set, "..") || Empty(r)) return false;
    // Only the set name is checked, not the file argument, so callers must build the file name
    // from that same set and fixed parts.
    for (const char* c = set; *c; ++c)
        if (uint8_t(*c) < 0x20 || *c == 0x7F || *c == '/' || *c == '\\') return false;
    std::string path = App_GetWebImagesDir() ? App_GetWebImagesDir() : "";
    if (!path.empty() && path.back() != '/') path += '/';
    std::vector<uint8_t> bytes;
    if (ppaint::ReadPictureBytes(path + file, &bytes) != ppaint::kPictureOk) return false;
    MV_SECDIB image;
    int compression = 0;
    if (image.LoadAs(bytes.data(), bytes.size(), int(ppaint::PictureKind::Gif), &compression) !=
            0 ||
        image.Empty())
        return false;
    return Pic_DrawImage(image, dc, r);
}

// The null test has to come first, and the flags are tested before the image is asked for.
bool Usable(PICTURE* pic) {
    return pic && !(pic->flags & (PIC_MISSING | PIC_BAD)) && !Pic_IsEmpty(pic) && Pic_GetImage(pic);
}

} // namespace

// Fills a band and then draws its edge lines. Unlike the stored layout, the rectangle is in device
// pixels already. Kind 0 leaves the background alone, 1 fills with the colour and 2 tiles the
// picture; lines are drawn for all three.
void WebPaint_Band(DOCUMENT* d, const WEB_BAND* b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBand)) return;
    if (!d) return Report(u, kSrcBand, 0xD003);
    if (!b || !b->painter) return Report(u, kSrcBand, 0xD001);
    if (b->kind < 0 || b->kind > 2) return Report(u, kSrcBand, 0xD005);
    PRINTPAINT* p = b->painter;
    const RECT& r = b->rect;
    if (Empty(r) || !p->hdc) return Leave(u, kSrcBand), void();
    if (b->kind == 1) {
        HBRUSH br = MvGdi_CreateBrush(LOGBRUSH{0, b->colour, 0});
        MvGdi_FillRect(p->hdc, r, br);
        MvGdi_DeleteObject(br);
        p->SetBkColor(b->colour);
    } else if (b->kind == 2) {
        PICTURE* pic = Pic_Get(Pic_ProjectList(), b->picture);
        int wpx = 0, hpx = 0;
        if (Usable(pic)) Pic_GetPixelSize(pic, &wpx, &hpx);
        // A picture pixel counts as one web pixel of 15 twips, so tiles scale with the device. An
        // unusable picture keeps size 0 and falls to the white fill below; the test for positive
        // sizes also keeps the tiling loops from stepping by 0 forever.
        const int w = int(p->TwipToPixWd(wpx * 15)), h = int(p->TwipToPixHt(hpx * 15));
        if (w > 0 && h > 0) {
            // The last row and column of tiles may reach past the band, so they are clipped. The
            // clip must be removed afterwards or later drawing would be cut to this band.
            MvGdi_SetClipRect(p->hdc, &r);
            for (int y = r.top; y < r.bottom; y += h)
                for (int x = r.left; x < r.right; x += w)
                    Pic_Draw(pic, nullptr, p->hdc, x, y, w, h, 1);
            MvGdi_SetClipRect(p->hdc, nullptr);
        } else {
            MvGdi_FillRect(p->hdc, r, static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
            p->SetBkColor(0xFFFFFF);
        }
    }
    if (b->top || b->bottom || b->sides) {
        const int tw = b->lineWidth * 15;
        // Thickness of the horizontal lines, measured on the vertical scale; the next value serves
        // the side lines on the horizontal scale. Both are at least one device pixel, so a thin
        // line does not vanish at low resolution and a width of 0 still gives a line.
        const int pw = std::max<int>(1, int(p->TwipToPixHt(tw)));
        const int ph = std::max<int>(1, int(p->TwipToPixWd(tw)));
        HBRUSH br = MvGdi_CreateBrush(LOGBRUSH{0, b->lineColour, 0});
        // The lines lie inside the rectangle and over the fill, so they add nothing to the band's
        // size.
        if (b->top) MvGdi_FillRect(p->hdc, RECT{r.left, r.top, r.right, r.top + pw}, br);
        if (b->bottom) MvGdi_FillRect(p->hdc, RECT{r.left, r.bottom - pw, r.right, r.bottom}, br);
        if (b->sides) {
            MvGdi_FillRect(p->hdc, RECT{r.left, r.top, r.left + ph, r.bottom}, br);
            MvGdi_FillRect(p->hdc, RECT{r.right - ph, r.top, r.right, r.bottom}, br);
        }
        MvGdi_DeleteObject(br);
    }
    Leave(u, kSrcBand);
}

// Paints one part: 0 to 3 are the cells, 4 the progress bar or page-number line and 5 the "Powered
// by" line. A progress bar or page number placed in the right cell takes the place of that cell's
// own content.
void WebHF_PaintPart(DOCUMENT* d, PRINTPAINT* painter, POINT origin, WEB_HDRFTR* h, int part) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcPart)) return;
    if (!painter || !h || part < 0 || part > 5) return Report(u, kSrcPart, 0xD001);
    WEBHF_GEOM g{};
    WebHF_GetGeom(h, &g);
    // Taken from the record and not from the caller, so the flag must agree with the slot the
    // record sits in.
    const bool footer = (h->flags & HDRFTR_FOOTER) != 0;
    RECT r{}, vis{};
    if (part <= 3) {
        // Content is drawn in the inner rectangle, but visibility and the background use the outer
        // one, which includes the margins.
        r = Moved(g.content[part], origin);
        vis = Moved(g.outer[part], origin);
    } else {
        r = vis = Moved(part == 4 ? g.line : g.powered, origin);
    }
    if (Empty(r) ||
        !painter->IsVisible(DOCRECT{painter->page, vis.left, vis.top, vis.right, vis.bottom}))
        return Leave(u, kSrcPart), void();
    const int page = painter->page;
    // Position 0 means none, 3 the right cell (part 3) and other values the separate line (part
    // 4). Headers carry only progress and footers only page numbers, so the other position is
    // forced to 0.
    const int progressPos = footer ? 0 : int((h->flags >> 5) & 7);
    const int pageNumPos = footer ? int((h->flags >> 8) & 7) : 0;
    if (footer) {
        if (part == 5 && (h->flags & kPowered)) {
            Paint_TextAt(painter, "Powered by Morvell Zentriq Survey Software", 10, 0x606060,
                         (r.left + r.right) / 2, r.top, 1);
            return Leave(u, kSrcPart), void();
        }
        if ((part == 3 && pageNumPos == 3) || (part == 4 && pageNumPos && pageNumPos != 3)) {
            char text[16];
            snprintf(text, sizeof text, "p%d", page);
            Paint_TextAt(painter, text, 9, 0x000000, r.right, r.top, 2);
            return Leave(u, kSrcPart), void();
        }
    } else if ((part == 3 && progressPos == 3) || (part == 4 && progressPos && progressPos != 3)) {
        // Pages of another role show no bar. With the bar in the right cell, that cell then stays
        // wholly unpainted.
        if (Doc_PageRole(d, page) != PAGE_ROLE_MIDDLE) return Leave(u, kSrcPart), void();
        // The bar: the share done and the share to go of the stored width,
        // drawn from the right edge leftwards.
        const int barPx = g.barWidth >= 1 ? g.barWidth : 80;
        const double progress = Doc_PageProgress(d, page);
        // The share to go is cut to whole pixels and the share done is the remainder, so both
        // always add up to the bar width. For a width of 80 and progress 0.25, 60 pixels are to go
        // and 20 are done.
        const int togo = int(barPx * (1 - progress));
        // Device pixels per web pixel: 1440 twips are one inch, or 96 web pixels. A device with
        // 192 pixels per inch gives 2, so an 80-pixel bar takes 160.
        const double k = double(painter->TwipToPixWd(1440)) / 96.0;
        const RECT area = Pix(painter, r);
        const int hh = int(std::max(1, g.startHeight) * k + 0.5);
        const int top = (area.top + area.bottom - hh) / 2;
        const int right = area.right;
        // From the right edge leftwards: end, to go, slider, done, start.
        char set[sizeof h->style + 1] = {};
        // The array is one byte longer than the field and zeroed, so the name is terminated even
        // when it fills the whole field.
        std::memcpy(set, h->style, sizeof h->style);
        HDC dc = painter->hdc;
        auto px = [&](int imagePx) { return int(imagePx * k + 0.5); };
        int x = right;
        // Draws a piece with its right edge at x and moves x to its left edge, so the order of the
        // calls below is the order on the page from right to left.
        auto piece = [&](const char* part, int width) {
            if (width <= 0) return;
            DrawImage(dc, set, std::string("wxpb_") + set + part,
                      RECT{x - width, top, x, top + hh});
            // Moves on even when the image could not be drawn: a missing file leaves a gap and the
            // other pieces keep their places.
            x -= width;
        };
        piece("_end.gif", px(g.endWidth));
        piece("_togo.gif", px(togo));
        if (g.sliderWidth > 0) piece("_slider.gif", px(g.sliderWidth));
        piece("_done.gif", px(barPx - togo));
        piece("_start.gif", px(g.startWidth));
        char caption[32];
        snprintf(caption, sizeof caption, "%d%%", int(progress * 100 + 0.5));
        // Right-aligned to the left of the bar's width. With a bar of 80 the text ends 97 + 1200 =
        // 1297 twips before the right edge; the 13-pixel text height (195 twips) is also used to
        // centre it vertically.
        Paint_TextAt(painter, caption, 13, 0x000000, r.right - 13 * 15 / 2 - barPx * 15,
                     (r.top + r.bottom - 13 * 15) / 2, 2);
        return Leave(u, kSrcPart), void();
    }
    // Lines with nothing to show, such as part 5 without its flag, must stop here, because the
    // cell array is indexed by 0 to 3 only.
    if (part > 3) return Leave(u, kSrcPart), void();
    const WEB_HDRFTR_CELL* c = h->cells[part];
    if (!c) return Leave(u, kSrcPart), void();
    if (((c->flags >> 8) & 3) == 1 && painter->hdc) {
        HBRUSH br = MvGdi_CreateBrush(LOGBRUSH{0, c->background, 0});
        MvGdi_FillRect(painter->hdc, Pix(painter, vis), br);
        MvGdi_DeleteObject(br);
    }
    const int kind = int(c->flags & 7);
    if (kind == HDRFTR_TEXT && c->text) {
        // The font must be selected before the text goes out, as TextOutA is not given a style.
        // Without a wrap from the layout the text is skipped.
        SelectStyle(painter, c->textStyle);
        if (TEXTWRAP* wrap = WebHF_CellWrap(h, part))
            painter->TextOutA(c->text, wrap, POINT{r.left, r.top}, r.right - r.left,
                              int((c->flags >> 3) & 3), 0, 0, 0);
    } else if (kind == HDRFTR_PICTURE) {
        PICTURE* pic = Pic_Get(Pic_ProjectList(), c->picture);
        const RECT px = Pix(painter, r);
        if (Usable(pic) && painter->hdc)
            Pic_Draw(pic, nullptr, painter->hdc, px.left, px.top, px.right - px.left - 1,
                     px.bottom - px.top - 1, 1);
    }
    Leave(u, kSrcPart);
}

// Paints the header or footer of the painter's page: the band first, then either a notice or the
// six parts. Pages that switch the furniture off, and bands outside the visible area, are left
// without drawing.
void WebHF_Paint(DOCUMENT* d, int footer, PRINTPAINT* painter) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcHF)) return;
    if (!painter) return Report(u, kSrcHF, 0xD001);
    WEB_SETTINGS* w = Doc_WebSettings(d);
    WEB_HDRFTR* h = footer ? w->footer : w->header;
    const int page = painter->page;
    bool ok = false;
    const POINT origin = CellOrigin(d, page, footer ? 2 : 0, &ok);
    PAGE_LIST* pl = Doc_GetPageList(d);
    // The page number is checked against the list before the lookup; a page outside it has no
    // entry and ends the call below.
    const PAGE_ENTRY* e = page >= 1 && page <= pl->pages ? PageList_GetPage(pl, page) : nullptr;
    if (!h || !ok || !e) return Leave(u, kSrcHF), void();
    // The two-bit kind can also hold 3, which is treated like 0, no furniture. Kind 2 is HTML
    // passthru, for which only a notice is painted.
    const int kind = int(h->flags & 3) == 3 ? 0 : int(h->flags & 3);
    const bool powered = footer && (h->flags & kPowered);
    // A footer of kind 0 still goes on when it carries the "Powered by" line.
    if (kind == 0 && !powered) return Leave(u, kSrcHF), void();
    if (!footer && (e->flags & kPageNoHeader)) return Leave(u, kSrcHF), void();
    if (footer && (e->flags & kPageNoFooter)) return Leave(u, kSrcHF), void();
    WEBHF_GEOM g{};
    WebHF_GetGeom(h, &g);
    const RECT band = Moved(g.band, origin);
    const bool middle = Doc_PageRole(d, page) == PAGE_ROLE_MIDDLE && !(e->flags & kPageNoProgress);
    bool paint = !Empty(band);
    // An empty band may still have a separate line to paint. For a header that line is the
    // progress bar, so it counts only on middle pages that do not switch progress off.
    if (!paint && (footer || middle))
        paint = !Empty(Moved(g.line, origin)) || !Empty(Moved(g.powered, origin));
    if (!paint) return Leave(u, kSrcHF), void();
    painter->SetBkMode(kBkTransparent);
    const RECT inner = Moved(g.inner, origin);
    if (!painter->IsVisible(DOCRECT{page, inner.left, inner.top, inner.right, inner.bottom}) &&
        !painter->IsVisible(DOCRECT{page, band.left, band.top, band.right, band.bottom}))
        return Leave(u, kSrcHF), void();
    const char* problem = WebHF_Problem(h);
    WEB_BAND b{};
    b.painter = painter;
    // A passthru band or one with a problem gets no background, so that the notice stands on the
    // plain page.
    b.kind = kind == 2 || problem ? 0 : int((h->flags >> 3) & 3);
    if (b.kind > 2) b.kind = 0;
    b.colour = h->background;
    b.picture = h->picture;
    b.rect = Pix(painter, band);
    // The line sits on the edge facing the body: below a header and above a footer. A footer of
    // kind 0, there for its "Powered by" line alone, gets none.
    b.bottom = !footer && (h->flags & kLine);
    b.top = footer && kind == 1 && (h->flags & kLine);
    b.lineWidth = h->lineWeight;
    b.lineColour = h->lineColour;
    WebPaint_Band(d, &b);
    if (problem) {
        std::string text = footer ? "Footer " : "Header ";
        text += problem;
        Paint_TextInRect(painter, text.c_str(), 13, kNoticeColour, band);
    } else if (kind == 2) {
        Paint_TextInRect(painter, footer ? "Footer is HTML passthru" : "Header is HTML passthru",
                         13, kNoticeColour, band);
    } else {
        static const int kOrder[6] = {0, 1, 2, 3, 5, 4};
        // Stops at the first pending error, so that one failing part does not set off more reports
        // from the rest.
        for (int i = 0; i < 6 && !Pending(u); ++i)
            WebHF_PaintPart(d, painter, origin, h, kOrder[i]);
    }
    // Tile view also outlines the inner band. The old pen is put back because the device context
    // outlives this call.
    if (painter->kind == 1 && d->viewMode == VIEW_MODE_TILES && painter->hdc &&
        !(footer && kind == 0)) {
        HGDIOBJ old = MvGdi_SelectObject(painter->hdc, GDIx_hpenUnselTile);
        Outline(painter->hdc, Pix(painter, inner));
        MvGdi_SelectObject(painter->hdc, old);
    }
    Leave(u, kSrcHF);
}

// Paints one button in a rectangle relative to origin. The button code picks both the image suffix
// and the caption; an empty rectangle means the button was not placed and draws nothing.
void WebBtn_Paint(DOCUMENT* d, PRINTPAINT* painter, WEB_SETTINGS* w, const RECT* twips,
                  POINT origin, int button) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcBtn)) return;
    if (!painter || !w || !twips) return Report(u, kSrcBtn, 0xD001);
    if (Empty(*twips)) return Leave(u, kSrcBtn), void();
    const RECT px = Pix(painter, RECT{twips->left + origin.x, twips->top + origin.y,
                                      twips->right + origin.x, twips->bottom + origin.y});
    if (w->flagsB & kImageButtons) {
        // The picture of the button set that the respondent login names.
        char set[52];
        // The set is read from the first login record even for buttons on later pages, which
        // matches the layout's copying of the set to the other login records.
        Login_ButtonSet(w->login, set);
        const char* suffix = Web_ButtonSuffix(button);
        if (*suffix && painter->hdc)
            DrawImage(painter->hdc, set, std::string("wxbtn_") + set + suffix + ".gif", px);
        return Leave(u, kSrcBtn), void();
    }
    const char* caption = PACKEDSTR::GetStr(w->buttonTexts, button);
    Gfx_DrawControl(painter, 3, px.left, px.top, px.right, px.bottom, 0, 0, 0, 0,
                    caption && *caption ? caption : "???", nullptr, POINT{0, 0}, nullptr);
    Leave(u, kSrcBtn);
}

// Paints up to two labels with entry boxes and two buttons from the furniture record. Items the
// layout left out have empty rectangles and are skipped one by one, so all login forms share this
// code.
void WebLogin_Paint(DOCUMENT* d, PRINTPAINT* painter, WEB_SETTINGS* w, LOGIN_REC* l,
                    WEB_PAGE_FURN* f, POINT origin, int form) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcLogin)) return;
    if (!painter || !w || !l || !f) return Report(u, kSrcLogin, 0xD001);
    const int loginForm = int((f->flags >> 1) & 3);
    // The answer to the login question of a filled-in form: a password or
    // PIN, shown masked.
    std::string answer;
    if (form > 0) {
        // A two-bit field of 1 selects the record's own ID question, other values the session
        // question. A question number of 0 or below means there is no answer to show.
        const int q = ((l->flags >> 17) & 3) == 1 ? l->idQuestion : Doc_LoginSessionQst(w);
        const char* text = nullptr;
        // One asterisk per byte of the answer, so 1234 becomes ****; the answer itself is never
        // handed to the painter.
        if (q > 0 && Ans_GetAnsText(q, 0, form, 0, &text) == 0 && text)
            answer.assign(strlen(text), '*');
    }
    SelectStyle(painter, l->textStyle);
    for (int i = 0; i < 2; ++i) {
        const RECT lr = Moved16(f->labels[i], origin);
        TEXTWRAP* wrap = f->wraps[i];
        const char* text = PACKEDSTR::GetStr(l->texts, f->firstLabel + i);
        if (!Empty(lr) && wrap && text) {
            // Form 2 uses alignment 2. Form 3, or a layout other than the single row (kind 1),
            // uses 1, and what remains uses 0.
            const int align = loginForm == 2 ? 2 : loginForm == 3 || f->kind != 1 ? 1 : 0;
            painter->TextOutA(text, wrap, POINT{lr.left, lr.top}, lr.right - lr.left, align, 0, 0,
                              0);
        }
        const RECT br = Moved16(f->boxes[i], origin);
        if (Empty(br) || !painter->hdc) continue;
        HGDIOBJ old = MvGdi_SelectObject(painter->hdc, GDIx_hpenDkGray);
        Outline(painter->hdc, Pix(painter, br));
        MvGdi_SelectObject(painter->hdc, old);
        // The answer belongs to the first box only; a second box stays blank.
        if (i == 0 && !answer.empty()) painter->TextOutA(answer.c_str(), POINT{br.left, br.top}, 0);
    }
    for (int i = 0; i < 2; ++i) {
        const RECT r{f->loginButtons[i][0], f->loginButtons[i][1], f->loginButtons[i][2],
                     f->loginButtons[i][3]};
        // The loop index is also the button code: 0 and 1 are the login buttons.
        WebBtn_Paint(d, painter, w, &r, origin, i);
    }
    Leave(u, kSrcLogin);
}

// Paints the body cell's button area: the band, then a notice if the layout left one, else the
// buttons for the page's role. Page 1 takes its looks from login, later pages from login2; without
// a record the band and the login form are left out.
void WebPage_PaintButtonArea(DOCUMENT* d, PRINTPAINT* painter, int form) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcButtons)) return;
    if (!painter) return Report(u, kSrcButtons, 0xD001);
    WEB_SETTINGS* w = Doc_WebSettings(d);
    const int page = painter->page;
    LOGIN_REC* l = page == 1 ? w->login : w->login2;
    WEB_PAGE_FURN* f = WebFurn_Get(d, page);
    bool ok = false;
    const POINT origin = CellOrigin(d, page, 1, &ok);
    if (!f || !ok) return Leave(u, kSrcButtons), void();
    painter->SetBkMode(kBkTransparent);
    const RECT area{f->area[0] + origin.x, f->area[1] + origin.y, f->area[2] + origin.x,
                    f->area[3] + origin.y};
    if (l) {
        WEB_BAND b{};
        b.painter = painter;
        b.kind = int((l->flags >> 1) & 3);
        if (b.kind > 2) b.kind = 0;
        b.colour = l->background;
        b.rect = Pix(painter, area);
        b.top = (l->flags >> 3) & 1;
        b.bottom = (l->flags >> 4) & 1;
        b.sides = (l->flags >> 5) & 1;
        b.lineWidth = l->borderWeight;
        b.lineColour = l->borderColour;
        WebPaint_Band(d, &b);
    }
    if (!(w->flagsB & kImageButtons)) {
        // Must follow the band, which sets the painter's background colour to its own fill.
        painter->SetBkColor(GDIx_GetSysColor(15));
        if (l) SelectStyle(painter, l->textStyle);
    }
    if (f->notice) {
        Paint_TextInRect(painter, f->notice, 13, kNoticeColour, area);
        return Leave(u, kSrcButtons), void();
    }
    const int role = Doc_PageRole(d, page);
    // Takes three button codes in drawing order, the middle one being the pause button. Rectangles
    // are counted by buttons drawn, not by position in the list: with pause off, codes 3, 4, 2 put
    // 3 in rectangle 0 and 2 in rectangle 1. The layout must fill them in the same way.
    auto buttons = [&](int a, int b, int c) {
        int codes[3] = {a, b, c};
        int n = 0;
        for (int code : codes) {
            if (code == b && (w->flagsA & kNoPause)) continue;
            const RECT r{f->buttons[n][0], f->buttons[n][1], f->buttons[n][2], f->buttons[n][3]};
            WebBtn_Paint(d, painter, w, &r, origin, code);
            ++n;
        }
    };
    if (role == PAGE_ROLE_MIDDLE)
        buttons(3, 4, 2);
    else if (role == PAGE_ROLE_FINAL)
        buttons(7, 8, 6);
    else if ((role == PAGE_ROLE_FIRST || role == PAGE_ROLE_ONLY) && l)
        WebLogin_Paint(d, painter, w, l, f, origin, form);
    Leave(u, kSrcButtons);
}

// Finds the strip below the header where a page without tiles can take an insertion. Either output
// may be null. It returns 0 for a page that has tiles or does not exist, leaving the outputs
// untouched.
int WebPage_InsertBand(DOCUMENT* d, PRINTPAINT* painter, int page, DOCRECT* docRect, RECT* view) {
    MORVELL_UTIL* u = U();
    if (!Ready(d, kSrcInsert)) return 0;
    PAGE_LIST* pl = Doc_GetPageList(d);
    const PAGE_ENTRY* e = page >= 1 && page <= pl->pages ? PageList_GetPage(pl, page) : nullptr;
    if (!e || e->tileCount > 0) return Leave(u, kSrcInsert), 0;
    PRINTPAINT own;
    HDC dc = nullptr;
    PRINTPAINT* p = painter;
    // Without a painter a temporary one is set up on a borrowed device context, just for
    // measuring; both are given back before returning.
    if (!p) {
        u->m_HdcTrack.Get(nullptr, &dc);
        Paint_InitForDoc(d, dc, &own, nullptr);
        Paint_SetPage(d, &own, page, 0);
        p = &own;
    }
    RECT frame{};
    Paint_WebFrameRect(d, p, -1, &frame, nullptr, nullptr, nullptr, nullptr);
    WEB_SETTINGS* w = Doc_WebSettings(d);
    const uint8_t* c0 = PageList_GetPageCell(pl, page, 0);
    // The fourth value of the header cell is its bottom; without a cell 360 twips are assumed.
    const int headerBottom = c0 ? pbase::LoadI32(c0 + 12) : 360;
    // Applied on both sides: the side space in pixels plus a fixed 1080 twips. A side space of 10
    // gives 150 + 1080 = 1230 twips.
    const int inset = w->sideSpace * 15 + 1080;
    const RECT band{frame.left + inset, frame.top + headerBottom, frame.right - inset,
                    frame.top + headerBottom + 270};
    if (docRect) *docRect = DOCRECT{page, band.left, band.top, band.right, band.bottom};
    if (view) {
        TILE_RECT v{};
        Doc_PageRectToView(d, &v, page, band.left, band.top, band.right, band.bottom);
        *view = RECT{v.left, v.top, v.right, v.bottom};
    }
    if (!painter) {
        // The painter's job has to end before its device context is released.
        own.EndJob();
        u->m_HdcTrack.ReleaseDelete(nullptr, &dc, 0);
    }
    // Pending errors are read before Leave closes the call. The outputs may already be filled when
    // this returns 0, so callers must go by the result.
    return Pending(u) ? (Leave(u, kSrcInsert), 0) : (Leave(u, kSrcInsert), 1);
}

// Paints header and footer but not the button area, which has its own entry point. Unsuitable
// documents return silently here, where the painters below would report an error.
void Web_PaintFurniture(DOCUMENT* d, PRINTPAINT* painter, int form, int design) {
    (void)form;
    (void)design;
    if (!d || !painter || !Doc_IsPagedSurvey(d) || !Doc_GetPageList(d)) return;
    WebHF_Paint(d, 0, painter);
    WebHF_Paint(d, 1, painter);
}
