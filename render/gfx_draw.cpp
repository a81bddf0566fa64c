/*
 * Paints graphics from the layout already stored in their records. Paint_PageGraphic settles the
 * layout, callout and clipping, then goes through Paint_DrawGraphic to Paint_DrawGraphicAt, which
 * places the content rectangle at x, y and draws it by kind. Outlines and backgrounds are made of
 * filled rectangles, not pen lines. Text is placed in twips, while pictures, outlines and clips
 * use device pixels, so both forms of a rectangle are kept. Each painter does nothing when Refuse
 * says so, and stops early when a call it made leaves an error pending.
 */
#include "render/gfx_draw.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/files.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/project.h"
#include "project/projutil.h"
#include "render/anchor.h"
#include "render/gfx_layout.h"
#include "render/pic_draw.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/txsty.h"

#include "render/render_util.h"

using namespace projutil;

using rutil::Docs;
using rutil::Styles;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

// The high byte is the error module the header names for each function, 0x3C or 0x39; the low byte
// tells the functions of one module apart.
enum : uint16_t {
    kSrcOutlineFill = 0x3C02,
    kSrcOutlineEdge = 0x3C03,
    kSrcDrawAt = 0x3C04,
    kSrcDraw = 0x3902,
    kSrcPageGraphic = 0x3903,
};

// The style is compared as a whole value under this mask, so a tile is dashed or shadowed but not
// both; 0x180 would match neither.
constexpr uint16_t kStyleMask = 0x780;
constexpr uint16_t kStyleDashed = 0x80;
constexpr uint16_t kStyleShadow = 0x100;
constexpr int kNoticeMax = 50;

// A rectangle filled in a colour with a solid brush of its own.
void FillSolid(PRINTPAINT* p, const RECT& r, uint32_t colour) {
    // An empty or inverted rectangle is dropped here, so callers may pass strips that have shrunk
    // to nothing.
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, colour, 0});
    p->FillRect(r, 1, b);
    MvGdi_DeleteObject(b);
}

void SelectStyle(PRINTPAINT* painter, int style) {
    TXSTY_PRINTPAINT tp(painter);
    TxSty_SelectFontByIndex(Styles(), &tp, style);
}

// One line of text centred on x in the first built-in style, its top at y.
void CentredLine(PRINTPAINT* painter, const char* text, int x, int y) {
    painter->TextOutA(text, POINT{x, y}, 1);
}

} // namespace

// Fills a strip along the inside of one side of r, whole or in dashes. The strip is t + 1 pixels
// thick, where t is the line width in pixels.
void Paint_OutlineEdge(const TILE_OUTLINE* o, PRINTPAINT* painter, RECT r, int edge) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOutlineEdge)) return;
    if (!o || !painter) return Report(u, kSrcOutlineEdge, 0xD001);
    if (edge < EDGE_TOP || edge > EDGE_LEFT) return Report(u, kSrcOutlineEdge, 0xD005);
    // An automatic width is 20 twips, one point. LineWidthTw in the layout uses the same value, so
    // lines are measured as they are painted.
    const int lineTw = o->lineWidth == TILE_AUTO ? 20 : o->lineWidth;
    int t = int(painter->TwipToPixWd(lineTw));
    // A thin line can round to no pixels at a low resolution; t must be at least 1, as the dash
    // and gap lengths are multiples of it.
    if (t < 1) t = 1;
    const bool across = edge == EDGE_TOP || edge == EDGE_BOTTOM;
    RECT strip = r;
    switch (edge) {
    case EDGE_TOP:
        strip.bottom = r.top + t + 1;
        break;
    case EDGE_BOTTOM:
        strip.top = r.bottom - t - 1;
        break;
    case EDGE_LEFT:
        strip.right = r.left + t + 1;
        break;
    default:
        strip.left = r.right - t - 1;
        break;
    }
    const int start = across ? strip.left : strip.top;
    const int length = across ? strip.right - strip.left : strip.bottom - strip.top;
    // Cuts a piece out of the strip along its length, keeping the strip's thickness; from and to
    // are x values for the top and bottom edges and y values for the sides.
    auto piece = [&](int from, int to) {
        RECT s = strip;
        if (across) {
            s.left = from;
            s.right = to;
        } else {
            s.top = from;
            s.bottom = to;
        }
        FillSolid(painter, s, o->lineColour);
    };
    // An edge shorter than ten line widths has no room for a pattern and is drawn solid.
    if ((o->flags & kStyleMask) == kStyleDashed && length >= 10 * t) {
        // Thin lines get longer dashes for their width: m is 3 below 60 twips, 2 from 60 to 119
        // and 1 from 120 on.
        int m = 3 - lineTw / 60;
        m = m < 1 ? 1 : m > 3 ? 3 : m;
        const int dash = t * (m + 3), gap = m * t;
        const int end = start + length;
        for (int at = start; at < end;) {
            int to = at + dash;
            // A rest too short for a gap and a fair dash joins the current dash, so the edge ends
            // in ink. With 20 twips, t = 1 and a length of 20, the dash is 6 and the gap 3: the
            // pieces are 0-6 and 9-20, since after 15 only 5 pixels would be left, less than 6.
            if (end - to < 2 * gap) to = end;
            piece(at, to);
            at = to + gap;
        }
    } else {
        piece(start, start + length);
    }
    Leave(u, kSrcOutlineEdge);
}

// Paints from back to front: the shadow, the background, then the edges. The order matters because
// each may cover part of the one before.
void Paint_OutlineAndFill(const TILE_OUTLINE* o, PRINTPAINT* painter, RECT r, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOutlineFill)) return;
    if (!o || !painter) return Report(u, kSrcOutlineFill, 0xD001);
    if ((o->flags & kStyleMask) == kStyleShadow) {
        const int w = r.right - r.left, h = r.bottom - r.top;
        // The shadow is a tenth of the shorter side deep, at most 120 twips. A box of 300 by 80
        // pixels gives 8 if the limit allows: strips along the right and bottom, each starting 8
        // pixels in from its corner, and a tile body of 292 by 72.
        int depth = (w < h ? w : h) / 10;
        const int most = int(painter->TwipToPixWd(120));
        if (most < depth) depth = most;
        if (depth > 0) {
            FillSolid(painter, RECT{r.right - depth - 1, r.top + depth, r.right - 1, r.bottom - 1},
                      o->lineColour);
            FillSolid(painter,
                      RECT{r.left + depth, r.bottom - depth - 1, r.right - 1, r.bottom - 1},
                      o->lineColour);
            // The background and edges below use the reduced rectangle, so the shadow stays inside
            // the space laid out for the tile.
            r.right -= depth;
            r.bottom -= depth;
        }
    }
    // Bit 15 says that the tile has a background colour of its own; without it whatever lies
    // beneath shows through.
    if (o->flags & 0x8000) FillSolid(painter, r, o->bgColour);
    const int kind = o->flags & 7;
    if (kind != 0)
        for (int edge = EDGE_TOP; edge <= EDGE_LEFT && !Pending(u); ++edge) {
            // Bits 3-6 name the top, right, bottom and left edges.
            if (kind == 2 || (o->flags & (1u << (edge + 2))))
                Paint_OutlineEdge(o, painter, r, edge);
        }
    Leave(u, kSrcOutlineFill);
}

// Decides whether a picture can be drawn, and which text stands in for it if not. Null also comes
// back for a null graphic or buffer or a size below 1. Fmt_LayoutGraphic applies the same
// conditions to reserve room for the notice, so the two must change together.
const char* Gfx_PictureNotice(const TILE_GRAPHIC* g, int web, char* buf, int size) {
    if (!g || !buf || size < 1) return nullptr;
    PICTURE* p = Pic_Get(Pic_ProjectList(), g->picNum);
    const bool used = p && (p->flags & PIC_USED);
    const bool linked = used && (p->flags & PIC_LINKED);
    std::string text;
    // A web questionnaire needs a linked picture, so this test comes before the one for usable
    // contents: an embedded picture that is fine in print still gets the notice here.
    if (web && !linked) {
        text = "HTML picture only from a file";
    } else if (used && !(p->flags & (PIC_MISSING | PIC_BAD)) && !Pic_IsEmpty(p)) {
        return nullptr;
    } else if (linked) {
        // "Missing image " and the base name, cut with dots so that the
        // whole text stays within 50 characters, then the extension and "]".
        const std::string name = pbase::PathName(p->name ? p->name : "");
        const std::string ext = pbase::PathExtension(name);
        const std::string base = name.substr(0, name.size() - ext.size());
        char line[kNoticeMax + 8] = "Missing image ";
        const int room = kNoticeMax - int(ext.size());
        if (room > int(std::strlen(line))) U()->StrCatEllipsis(line, base.c_str(), room);
        text = std::string(line) + ext + "]";
    } else {
        // Reached for an unused or absent picture, and for an unlinked one that is missing, bad or
        // empty.
        text = "Picture Empty";
    }
    std::snprintf(buf, size_t(size), "%s", text.c_str());
    return buf;
}

// Needs the layout made by Fmt_LayoutGraphic: the total size gives the outline its rectangle, and
// the content rectangle, relative to x, y, gives the place of the text or picture.
void Paint_DrawGraphicAt(TILE_GRAPHIC* g, PRINTPAINT* painter, int x, int y, int doc,
                         TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDrawAt)) return;
    if (!g) return Report(u, kSrcDrawAt, 0xD003);
    DOCUMENT* d = rutil::Doc(doc);
    if (!painter || !ref || !d) return Report(u, kSrcDrawAt, 0xD001);
    const RECT c = Gfx_ContentRect(g);
    const POINT total = Gfx_TotalSize(g);
    const RECT ct{x + c.left, y + c.top, x + c.right, y + c.bottom};
    RECT px{};
    painter->TwipToPix(&px, ct);
    const int kind = Gfx_Kind(g);
    const TILE_OUTLINE* o = Tile_GetOutlineRcd(ref, 0);
    if (Pending(u)) return void(Leave(u, kSrcDrawAt));
    // For a line the outline record describes the line itself, drawn in its own case below, so it
    // gets no frame or background here.
    if (kind != GFX_LINE && o) {
        RECT whole{};
        painter->TwipToPix(&whole, RECT{x, y, x + total.x, y + total.y});
        Paint_OutlineAndFill(o, painter, whole, doc);
    }
    switch (kind) {
    case GFX_TEXT: {
        SelectStyle(painter, g->textStyle);
        // cache56 takes precedence over the record's own text when it is set.
        const char* text = g->cache56 ? static_cast<const char*>(g->cache56) : g->text;
        TEXTWRAP* wrap = Gfx_Wrap(g);
        // Without a stored wrap there are no line breaks to draw by, so nothing is painted.
        if (!text || !wrap || Pending(u)) break;
        POINT at{ct.left, ct.top};
        int length = ct.right - ct.left;
        // Angles are in tenths of a degree, counterclockwise. The start moves to the corner where
        // the turned text begins: bottom left for 900, which runs upwards, bottom right for 1800
        // and top right for 2700. For the two upright directions the line length is the height of
        // the content.
        switch (g->angle) {
        case 900:
            at = POINT{ct.left, ct.bottom};
            length = ct.bottom - ct.top;
            break;
        case 1800:
            at = POINT{ct.right, ct.bottom};
            break;
        case 2700:
            at = POINT{ct.right, ct.top};
            length = ct.bottom - ct.top;
            break;
        default:
            break;
        }
        if (g->angle) painter->SetAngle(g->angle);
        painter->TextOutA(text, wrap, at, length, (g->flags >> 3) & 3, g->calcLeftIndent,
                          g->calcFirstIndent, 0);
        // The angle belongs to the painter, so it is set back to 0 for whatever is painted next.
        if (g->angle) painter->SetAngle(0);
        break;
    }
    case GFX_PICTURE: {
        char notice[kNoticeMax + 40];
        const bool web = d->qstnr && d->qstnr->web;
        if (!Gfx_PictureNotice(g, web, notice, sizeof notice)) {
            PICTURE* p = Pic_Get(Pic_ProjectList(), g->picNum);
            Pic_Draw(p, nullptr, painter->hdc, px.left, px.top, px.right - px.left - 1,
                     px.bottom - px.top - 1, 0);
            break;
        }
        SelectStyle(painter, -2);
        CentredLine(painter, notice, (ct.left + ct.right) / 2,
                    ct.top + (ct.bottom - ct.top - painter->lineHeight) / 2);
        break;
    }
    case GFX_LINE:
        // The line lies along the top of its content rectangle, or along the left side when
        // upright. Its width and colour come from the outline record; without one nothing is
        // drawn.
        if (o) Paint_OutlineEdge(o, painter, px, g->angle == 900 ? EDGE_LEFT : EDGE_TOP);
        break;
    // A box is nothing but its outline and background, both painted above.
    case GFX_BOX:
        break;
    case GFX_ANS_SUMMARY: {
        SelectStyle(painter, -2);
        const int mid = (ct.left + ct.right) / 2;
        // The layout gives this kind 1440 twips of height, so 720 is its middle when no more was
        // available; the first line is centred on it and the second follows below.
        const int top = ct.top + 720 - painter->lineHeight / 2;
        CentredLine(painter, "Printable Answer Summary", mid, top);
        CentredLine(painter, "for Wexform surveys", mid, top + painter->lineHeight);
        break;
    }
    default:
        Report(u, kSrcDrawAt, 0xD005);
        break;
    }
    Leave(u, kSrcDrawAt);
}

void Paint_DrawGraphic(TILE_REF* ref, PRINTPAINT* painter, int x, int y, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDraw)) return;
    if (!ref || !ref->graphic) return Report(u, kSrcDraw, 0xD011);
    Paint_DrawGraphicAt(ref->graphic, painter, x, y, doc, ref);
    Leave(u, kSrcDraw);
}

// Paints a page graphic that has been laid out; one with update flags still set is refused with
// 0xD011. A text that shows page variables is laid out again for this page first.
void Paint_PageGraphic(TILE_REF* ref, PRINTPAINT* painter, int doc) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPageGraphic)) return;
    if (!ref || !ref->pageGraphic || !painter) return Report(u, kSrcPageGraphic, 0xD001);
    if (Tile_GetUpdFlags(ref) != 0) return Report(u, kSrcPageGraphic, 0xD011);
    TILE_PAGE_GRAPHIC* t = ref->pageGraphic;
    TILE_GRAPHIC* g = &t->graphic;
    // A text with the page number or the page count is laid out for the
    // page it is painted on; once painted it is as the document's layout
    // made it (the record keeps that layout, which the project file holds).
    const bool perPage = Gfx_Kind(g) == GFX_TEXT && g->text &&
                         (u->HasVariables(g->text, 1) || u->HasVariables(g->text, 2));
    const TILE_PAGE_GRAPHIC laidOut = *t;
    // Doing this in a destructor covers the early returns after a failed layout as well as the
    // normal end.
    struct RESTORE {
        TILE_PAGE_GRAPHIC* t;
        const TILE_PAGE_GRAPHIC* was;
        bool on;
        ~RESTORE() {
            if (!on) return;
            // The blocks are the record's own now; the painted place is this paint's.
            TILE_PAGE_GRAPHIC now = *t;
            *t = *was;
            // The layout may have freed or replaced these blocks, so the pointers in the saved
            // copy may no longer be valid and the current ones must stay.
            t->graphic.text = now.graphic.text;
            t->graphic.cache52 = now.graphic.cache52;
            t->graphic.cache56 = now.graphic.cache56;
            t->anchor = now.anchor;
            t->painted = now.painted;
        }
    } restore{t, &laidOut, perPage};
    if (perPage) {
        // Fmt_LayoutPageGraphic measures again only when an update flag is set; without this the
        // text would keep the layout of another page.
        Tile_SetUpdFlags(ref, 4, 1);
        Fmt_LayoutPageGraphic(ref, painter, doc);
        if (Pending(u)) return void(Leave(u, kSrcPageGraphic));
    }
    const RECT rect{t->pos.left, t->pos.top, t->pos.right, t->pos.bottom};
    const TILE_ANCHOR* anchor = t->anchor;
    const bool callout = anchor && (anchor->flags & ANCHOR_KIND_MASK) == 1;
    ANCHOR_GEOM geom{};
    if (callout) {
        const TEXTWRAP* wrap = Gfx_Wrap(g);
        // For a text the callout is worked out from the first line as well as the whole rectangle.
        // That line starts after the indents, an automatic indent adding nothing, and is as wide
        // as its wrapped text. Other kinds pass no line.
        if (Gfx_Kind(g) == GFX_TEXT && wrap && wrap->count > 0) {
            int left = t->pos.left;
            if (g->leftIndent != TILE_AUTO) left += g->leftIndent;
            if (g->firstIndent != TILE_AUTO) left += g->firstIndent;
            const int top = t->pos.top + Gfx_ContentRect(g).top;
            const int lh = TxSty_GetLineHeight(Styles(), g->textStyle);
            const RECT line{left, top, left + wrap->lines[0].width, top + lh};
            Anchor_CalcGeometry(anchor, rect, &line, &geom);
        } else {
            Anchor_CalcGeometry(anchor, rect, nullptr, &geom);
        }
        if (Pending(u)) return void(Leave(u, kSrcPageGraphic));
    }
    const bool screen = painter->kind == 1 && painter->hdc;
    if (screen) {
        RECT all = rect;
        // The callout reaches outside the graphic, so its bounds join the clip; otherwise the clip
        // would cut it off.
        if (callout) {
            Rect_IncludePoint(&all, geom.bounds.left, geom.bounds.top);
            Rect_IncludePoint(&all, geom.bounds.right, geom.bounds.bottom);
        }
        RECT clip{};
        painter->TwipToPix(&clip, all);
        MvGdi_SetClipRect(painter->hdc, &clip);
        DOCUMENT* d = rutil::Doc(doc);
        if (d) {
            TILE_RECT view{};
            // A graphic with no page of its own takes the page being painted.
            const int page = t->pos.page >= 1 ? t->pos.page : painter->page;
            Doc_PageRectToView(d, &view, page, all.left, all.top, all.right, all.bottom);
            // Notes where the graphic lies in the view, in view coordinates; this painted place is
            // kept when the record is restored.
            Tile_SetPaintRect(ref, view.left, view.top, view.right, view.bottom);
        }
    }
    Paint_DrawGraphic(ref, painter, t->pos.left, t->pos.top, doc);
    if (callout && !Pending(u)) Paint_Callout(anchor, painter, &geom);
    // The clip is for this graphic alone and is dropped even when drawing left an error.
    if (screen) MvGdi_SetClipRect(painter->hdc, nullptr);
    Leave(u, kSrcPageGraphic);
}
