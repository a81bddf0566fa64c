/*
 * Measures graphics and keeps the result in their records, where painting reads it back.
 * Fmt_LayoutGraphic finds the content size by kind, adds insets and alignment, and stores a total
 * size and a content rectangle. Fmt_LayoutPageGraphic does this for a graphic placed on a page,
 * then moves it along with the body tile its anchor names. Gfx_InstallHooks makes
 * Fmt_LayoutGraphic available to the tile code. Sizes are in twips, and TILE_AUTO stands for a
 * value not set.
 */
#include "render/gfx_layout.h"

#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/fields.h"
#include "render/render_layouts.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/pagearr.h"
#include "project/picture.h"
#include "project/project.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "render/anchor.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_number.h"
#include "tiles/tile_prophooks.h"
#include "tiles/tile_text.h"
#include "tiles/txsty.h"

#include "render/render_util.h"

using namespace projutil;

using rutil::Docs;
using rutil::Styles;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t { kSrcLayoutGraphic = 0x3C01, kSrcLayoutPageGraphic = 0x3901 };

// The smallest content size in either direction. Every measured size is raised to it, so a graphic
// cannot shrink to nothing.
constexpr int kMin = 120;
constexpr int kAutoWidthLimit = 4320;
constexpr int kPlainTextMax = 2000;
constexpr int kDefaultInset = 144;

bool IsWeb(const DOCUMENT* d) {
    return d && d->qstnr && d->qstnr->web;
}

int AtLeast(int v, int floor) {
    return v < floor ? floor : v;
}

struct Insets {
    int top = 0, right = 0, bottom = 0, left = 0;
};

// Gives the space between the tile's edge and its content, for a text or picture with an outline
// record; other kinds get none. A side has an inset if the background colour differs from the
// page's or an edge is drawn there. With equal colours, outline kind 1 and only bits 3 and 5 set,
// top and bottom get 144 by default and left and right 0.
Insets InsetsOf(const TILE_GRAPHIC* g, const TILE_OUTLINE* o, const DOCUMENT* d) {
    Insets in;
    const int kind = Gfx_Kind(g);
    if (!o || (kind != GFX_TEXT && kind != GFX_PICTURE)) return in;
    const int inset = o->inset == TILE_AUTO ? kDefaultInset : o->inset;
    uint32_t page = 0xFFFFFF;
    Doc_GetBackColor(d, &page);
    const int outline = o->flags & 7;
    auto side = [&](int bit) {
        if (page != o->bgColour) return inset;
        return outline == 2 || (outline == 1 && (o->flags & (1u << bit))) ? inset : 0;
    };
    in.top = side(3);
    in.right = side(4);
    in.bottom = side(5);
    in.left = side(6);
    return in;
}

int LineWidthTw(const TILE_OUTLINE* o) {
    return !o || o->lineWidth == TILE_AUTO ? 20 : o->lineWidth;
}

// Step 2: a web in-line text kept as written is a plain text.
void MakePlainWebText(MORVELL_UTIL* u, TILE_GRAPHIC* g) {
    g->flags &= ~uint16_t(3u << 3);
    g->height = g->picWidth = g->picHeight = TILE_AUTO;
    g->leftIndent = g->firstIndent = TILE_AUTO;
    g->textStyle = 3;
    g->angle = 0;
    if (!g->text) return;
    std::vector<char> plain(kPlainTextMax + 1, 0);
    u->PtcToAnsi(plain.data(), g->text, kPlainTextMax);
    // The text block is replaced only when the conversion changed something.
    if (std::strcmp(plain.data(), g->text) == 0) return;
    g->text = FreeBlk(u, g->text);
    g->text = DupStr(u, plain.data());
}

} // namespace

// Gives the step by which a text's wrap width grows. At 1440 twips to the inch, 45 is 1/32 inch
// and 57 about a millimetre; without a document list the step is 45.
int Fmt_MeasureStep() {
    DOC_LIST* l = Docs();
    return l && !(l->intl.numberWord & INTL_INCHES) ? 57 : 45;
}

// The layout a graphic keeps in the first 24 spare bytes of its record: its
// total size, then its content rectangle.
struct GFX_LAYOUT {
    POINT total;
    RECT content;
};
// Six 32-bit values fill the 24 bytes exactly. Their order is the stored form, so reordering them
// would misread records already written.
template <class IO> void Fields(IO& io, GFX_LAYOUT& l) {
    io.I32("total.x", l.total.x);
    io.I32("total.y", l.total.y);
    io.I32("content.left", l.content.left);
    io.I32("content.top", l.content.top);
    io.I32("content.right", l.content.right);
    io.I32("content.bottom", l.content.bottom);
}

namespace {
GFX_LAYOUT LayoutOf(const TILE_GRAPHIC* g) {
    GFX_LAYOUT l{};
    pbase::ReadFields(g->reserved0, sizeof g->reserved0, l);
    return l;
}
} // namespace

POINT Gfx_TotalSize(const TILE_GRAPHIC* g) {
    return LayoutOf(g).total;
}

RECT Gfx_ContentRect(const TILE_GRAPHIC* g) {
    return LayoutOf(g).content;
}

void Gfx_SetLayout(TILE_GRAPHIC* g, POINT total, RECT content) {
    pbase::WriteFields(g->reserved0, sizeof g->reserved0, GFX_LAYOUT{total, content});
}

// The wrap belongs to the graphic and is null while no text has been wrapped or the text is empty.
TEXTWRAP* Gfx_Wrap(const TILE_GRAPHIC* g) {
    return g ? static_cast<TEXTWRAP*>(g->cache52) : nullptr;
}

// Lays out one graphic for a given total width, or its natural width when that is TILE_AUTO. The
// result goes both to *size and into the record. It may also change the record: the wrap block,
// the plain web text and a picture's size.
int Fmt_LayoutGraphic(TILE_GRAPHIC* g, PRINTPAINT* painter, int width, POINT* size, int doc,
                      TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    const uint16_t src = kSrcLayoutGraphic;
    if (Refuse(u, src)) return TopErr(u);
    if (!g) return Fail(u, src, 0xD003);
    DOCUMENT* d = Proj_GetDoc(Docs(), doc);
    if (!painter || !size || !d || !ref) return Fail(u, src, 0xD001);
    const int kind = Gfx_Kind(g);
    const bool web = IsWeb(d);
    // The flag survives only on an in-line text in a web questionnaire, so the test for it further
    // down can rely on it alone.
    if (web && kind == GFX_TEXT && ref->inl && (g->flags & GFX_WEB_PLAIN))
        MakePlainWebText(u, g);
    else
        g->flags &= ~GFX_WEB_PLAIN;

    const TILE_OUTLINE* o = Tile_GetOutlineRcd(ref, 0);
    if (Pending(u)) return Leave(u, src);
    const Insets in = InsetsOf(g, o, d);
    POINT total{kMin, kMin};
    RECT content{0, 0, 0, 0};
    const bool pageBox = kind == GFX_BOX && ref->pageGraphic;
    int availW = pageBox ? 1440 : kMin, availH = pageBox ? 1440 : kMin;
    // The width and height given include the insets. A width of 2000 with 144 on both sides leaves
    // 1712 for the content.
    if (width != TILE_AUTO) availW = AtLeast(width - in.left - in.right, kMin);
    if (g->height != TILE_AUTO) availH = AtLeast(g->height - in.top - in.bottom, kMin);

    int cw = kMin, ch = kMin;
    switch (kind) {
    case GFX_TEXT: {
        TXSTY_PRINTPAINT tp(painter);
        TxSty_SelectFontByIndex(Styles(), &tp, g->textStyle);
        const char* text =
            (g->flags & GFX_WEB_PLAIN) ? g->text : Tile_GetShownText(ref, painter, 0, doc);
        if (Pending(u)) break;
        // An empty text drops its old wrap, so no stale lines are painted, and takes a square of
        // 240 twips.
        if (!text || !*text) {
            g->cache52 = FreeBlk(u, g->cache52);
            cw = ch = 240;
            break;
        }
        // Only a page graphic with neither a width nor a text width set may widen to fit its text
        // on one line.
        const bool grows =
            ref->pageGraphic && ref->pageGraphic->width == TILE_AUTO && g->picWidth == TILE_AUTO;
        int wrapW = g->picWidth != TILE_AUTO ? g->picWidth : availW;
        const int align = (g->flags >> 3) & 3;
        const int step = Fmt_MeasureStep();
        POINT extent{0, 0};
        // Wraps again with a wider line until the text fits. A growing text starts at 120 and
        // widens while it has two lines or more; in steps of 45 it stops at 4350 at the latest,
        // the first width not below 4320, unless wrapping still fails.
        for (;;) {
            // The record is packed: its block pointer is handed over by value.
            TEXTWRAP* wrap = static_cast<TEXTWRAP*>(g->cache52);
            const int failed =
                painter->TextWrap(text, &wrap, &extent, wrapW, align, g->calcLeftIndent,
                                  g->calcFirstIndent, 0, nullptr, nullptr, nullptr);
            g->cache52 = wrap;
            if (Pending(u)) break;
            const int lines = wrap ? wrap->count : 0;
            const bool widen = failed || (grows && lines >= 2 && wrapW < kAutoWidthLimit);
            // A word never fails the layout: the width grows until it fits.
            if (!widen || wrapW >= 32767 - step) break;
            wrapW += step;
        }
        if (Pending(u)) break;
        // A quarter turn swaps the measured width and height.
        if (g->angle == 0 || g->angle == 1800) {
            cw = extent.x;
            ch = extent.y;
        } else if (g->angle == 900 || g->angle == 2700) {
            cw = extent.y;
            ch = extent.x;
        } else {
            Report(u, src, 0xD011);
        }
        break;
    }
    case GFX_PICTURE: {
        PICTURE* p = Pic_Get(Pic_ProjectList(), g->picNum);
        const bool usable = p && (p->flags & PIC_USED) && !(p->flags & (PIC_MISSING | PIC_BAD)) &&
                            !Pic_IsEmpty(p) && (!web || (p->flags & PIC_LINKED));
        // The same cases in which Gfx_PictureNotice gives a text; 4000 by 720 is the room for that
        // notice.
        if (!usable) {
            cw = 4000;
            ch = 720;
        } else if ((g->sizing & 3) == 2) {
            cw = availW;
            ch = availH;
        } else if (g->picWidth != TILE_AUTO && g->picHeight != TILE_AUTO) {
            cw = g->picWidth;
            ch = g->picHeight;
        } else {
            // With no size set, the picture's own size is used and noted in the record, capped at
            // 32767 because the fields are 16 bits wide.
            cw = p->widthTw;
            ch = p->heightTw;
            g->picWidth = int16_t(cw > 32767 ? 32767 : cw);
            g->picHeight = int16_t(ch > 32767 ? 32767 : ch);
        }
        break;
    }
    case GFX_LINE: {
        const int lw = LineWidthTw(o);
        // picWidth holds the length of a line in either direction. When it is not set the line
        // fills the available space, at least 1440. The thickness takes at least kMin of room,
        // though the line is painted at its own width.
        if (g->angle == 900) {
            ch = g->picWidth != TILE_AUTO ? AtLeast(g->picWidth, kMin)
                 : availH <= 1440         ? 1440
                                          : availH;
            cw = lw >= kMin ? lw : kMin;
        } else if (g->angle == 0) {
            cw = g->picWidth != TILE_AUTO ? AtLeast(g->picWidth, kMin) : AtLeast(availW, 1440);
            ch = lw >= kMin ? lw : kMin;
        } else {
            Report(u, src, 0xD011);
        }
        break;
    }
    case GFX_BOX:
        cw = availW;
        ch = availH;
        break;
    case GFX_ANS_SUMMARY:
        cw = availW;
        ch = 1440;
        break;
    default:
        Report(u, src, 0xD005);
        break;
    }
    cw = AtLeast(cw, kMin);
    ch = AtLeast(ch, kMin);
    const int hAlign = o ? (o->flags >> 11) & 3 : 0;
    const int vAlign = o ? (o->flags >> 13) & 3 : 0;
    // Works out one axis. With 2000 available, a size of 1000 and insets of 144, the total is 2288
    // and the content starts at 144, centred at 644 or at the far end at 1144. Alignment 3 starts
    // at 0, ignoring the inset. Content that fills or exceeds the space sets the total itself, and
    // centring has no effect.
    auto place = [](int avail, int size, int before, int after, int align, int32_t* t,
                    int32_t* at) {
        if (avail > size) {
            *t = avail + before + after;
            *at = align == 1   ? before + (avail - size) / 2
                  : align == 2 ? *t - size - after
                  : align == 3 ? 0
                               : before;
        } else {
            *t = size + before + after;
            *at = align == 3 ? 0 : before;
        }
    };
    place(availW, cw, in.left, in.right, hAlign, &total.x, &content.left);
    place(availH, ch, in.top, in.bottom, vAlign, &total.y, &content.top);
    content.right = content.left + cw;
    content.bottom = content.top + ch;
    Gfx_SetLayout(g, total, content);
    *size = total;
    return Leave(u, src);
}

void Fmt_LayoutPageGraphic(TILE_REF* ref, PRINTPAINT* painter, int doc) {
    MORVELL_UTIL* u = U();
    const uint16_t src = kSrcLayoutPageGraphic;
    if (Refuse(u, src)) return;
    if (!ref || !ref->pageGraphic) return Report(u, src, 0xD003);
    DOCUMENT* d = Proj_GetDoc(Docs(), doc);
    if (!painter || !d) return Report(u, src, 0xD001);
    TILE_PAGE_GRAPHIC* t = ref->pageGraphic;
    // Measuring depends on the update flags, but the anchor below is followed even when nothing
    // needs measuring, as the tile may have moved.
    if (Tile_GetUpdFlags(ref) != 0) {
        POINT size{0, 0};
        Tile_CalcGraphicSize(ref, painter, t->width, &size, doc);
        if (Pending(u)) return void(Leave(u, src));
        // The top left corner stays and the new size moves the other two sides.
        Tile_SetPos(ref, t->pos.page, t->pos.left, t->pos.top, t->pos.left + size.x,
                    t->pos.top + size.y);
        // The flags are cleared only after the size was found, so a failed layout stays pending;
        // Paint_PageGraphic refuses a graphic whose flags are set.
        Tile_SetUpdFlags(ref, 0, 0);
        Tile_CalcSmallFlags(ref, doc);
        if (Pending(u)) return void(Leave(u, src));
    }
    TILE_ANCHOR* anchor = t->anchor;
    if (!anchor || (anchor->flags & ANCHOR_NOT_MOVED)) return;
    TILE_ANCHOR_AT at{};
    Tile_GetAnchorAt(anchor, &at);
    if (at.tile == 0) return;
    // The tile number no longer exists in the body, so the anchor is removed and the graphic stays
    // where it is.
    if (!d->body || at.tile < 0 || at.tile > d->body->count) {
        Tile_SetAnchor(ref, nullptr);
        return void(Leave(u, src));
    }
    TILE_REF tile;
    Tile_GetRef(d->body, &tile, at.tile, nullptr);
    if (Pending(u)) return void(Leave(u, src));
    const int kind = Tile_GetKind(&tile);
    TILE_POS piece{};
    // Kinds 2 to 5 have a single position. Kinds 6 to 15 can be laid out in pieces, and the anchor
    // names the piece to follow. With other kinds the graphic does not move.
    if (kind >= 2 && kind <= 5) {
        Tile_GetPos(&tile, &piece);
    } else if (kind >= 6 && kind <= 15) {
        int n = 0;
        if (Fig_GetLayoutBit6(&tile)) {
            const int last = Doc_TileColumnSpan(d, &tile);
            // A piece number left over from a longer layout is held within 0 to the last piece
            // there is now.
            n = at.piece < 0 ? 0 : at.piece > last ? last : at.piece;
        }
        if (!Doc_TilePieceRect(d, n, &piece, &tile, nullptr)) return void(Leave(u, src));
    } else {
        return;
    }
    if (Pending(u)) return void(Leave(u, src));
    const int w = t->pos.right - t->pos.left, h = t->pos.bottom - t->pos.top;
    // The offsets run from the piece's top left corner to the graphic's, so the graphic keeps its
    // distance and its size and follows the tile to another page.
    const int left = piece.left + at.offX, top = piece.top + at.offY;
    Tile_SetPos(ref, piece.page, left, top, left + w, top + h);
    // An anchor point beside the tile snaps to its middle on that axis.
    const int px = left + at.pointX, py = top + at.pointY;
    bool moved = false;
    // The point is stored relative to the graphic. With a tile from 1000 to 3000, the graphic at
    // 3500 and pointX 0, the point lies outside, so pointX becomes 2000 - 3500 = -1500, the tile's
    // middle.
    if (px < piece.left || px > piece.right) {
        at.pointX = (piece.left + piece.right) / 2 - left;
        moved = true;
    }
    if (py < piece.top || py > piece.bottom) {
        at.pointY = (piece.top + piece.bottom) / 2 - top;
        moved = true;
    }
    if (moved) Tile_SetAnchorAt(anchor, &at);
    Leave(u, src);
}

namespace {

int LayoutHook(TILE_GRAPHIC* g, PRINTPAINT* painter, int width, POINT* size, int doc,
               TILE_REF* ref) {
    return Fmt_LayoutGraphic(g, painter, width, size, doc, ref);
}

} // namespace

void Gfx_InstallHooks() {
    // Starts from a copy of the hooks now set, so the others stay in force when this one is added.
    TILE_PROP_HOOKS h = Tile_PropHooks();
    h.layoutGraphic = LayoutHook;
    Tile_SetPropHooks(&h);
}

// Describes the stored layout as text from the same Fields list that reads and writes it, along
// with the size of the space that holds it.
std::string Gfx_LayoutLayouts() {
    return pbase::LayoutText<GFX_LAYOUT>("GFX_LAYOUT (TILE_GRAPHIC.reserved0)",
                                         sizeof(TILE_GRAPHIC::reserved0));
}
