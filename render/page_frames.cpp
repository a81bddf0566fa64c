/*
 * Draws what surrounds the answers on each kind of page: the paper sheet with its shadow and
 * label, the hint of an empty document, the rounded slide frame, web page and kiosk screen frames,
 * and the backgrounds inside them. The web and kiosk painters first get their frame rectangle, in
 * twips and pixels, for the part of the page a print split asks for. They then draw title, border,
 * background and controls from the outside in, so that later steps cover earlier ones. The inner
 * rectangle goes back to the caller as the content area. Some calls also write to the document or
 * its kiosk screen list.
 */
#include "render/page_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include <vector>

#include "project/docaccess.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/projutil.h"
#include "project/websettings.h"
#include "render/glyphs.h"
#include "render/page_paint.h"
#include "render/pagefurn.h"
#include "render/pic_draw.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "render/screen_style.h"
#include "render/web_paint.h"
#include "tiles/tile_access.h"
#include "tiles/txsty.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

// Numbers by which the painters name themselves to Refuse, Report and Leave. Once Refuse has let a
// painter in, its returns go through Leave, or through Report with an error code.
enum : uint16_t {
    kSrcPaper = 0x5220,
    kSrcHint = 0x5221,
    kSrcSlide = 0x5222,
    kSrcFill = 0x5223,
    kSrcKiosk = 0xD159,
    kSrcKioskRect = 0xD15A,
    kSrcWeb = 0xD212,
};

// A COLORREF holds blue, green and red from the high byte down, so this is a dark blue and not a
// dark red.
constexpr COLORREF kHintColour = 0x7F0000;
// Kiosk flag word B: the first screen holds questions.
constexpr uint32_t kFirstHoldsQsts = 1u << 5;
// In COLORREF byte order: black, red, yellow, green, cyan, blue, magenta. Index 0 is also the
// colour for painters without colour.
constexpr COLORREF kSlideColours[7] = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00,
                                       0xFFFF00, 0xFF0000, 0xFF00FF};

// Empty or reversed rectangles are dropped here, so callers may pass strips that have shrunk to
// nothing, such as the finished part of a progress bar at zero width.
void FillSolid(HDC dc, const RECT& r, COLORREF c) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
    MvGdi_FillRect(dc, r, b);
    MvGdi_DeleteObject(b);
}

// Converts with the painter's own mapping, so the result depends on the painter's state at the
// time of the call.
RECT PixOf(PRINTPAINT* p, const RECT& tw) {
    RECT r{};
    p->TwipToPix(&r, tw);
    return r;
}

bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Tells whether the part being drawn holds the top of its page. Painters of kind 1 and pages
// without a split entry count as whole, so both this and Ends are true for them.
bool Starts(PRINTPAINT* p, const PRINT_SPLIT_ENTRY* e) {
    return p->kind == 1 || !e || (e->flags & SPLIT_STARTS_PAGE);
}
bool Ends(PRINTPAINT* p, const PRINT_SPLIT_ENTRY* e) {
    return p->kind == 1 || !e || (e->flags & SPLIT_ENDS_PAGE);
}

// Finds the entry of one part, or null when the page is to be treated as unsplit. The scale is
// stored before the null returns, so the caller gets a usable divisor either way; zero or negative
// scales become 1.
const PRINT_SPLIT_ENTRY* SplitEntry(const DOCUMENT* d, PRINTPAINT* p, int split, float* scale) {
    int printed = 0;
    float s = 1.0f;
    const PRINT_SPLIT_ENTRY* e = Doc_GetPrintSplit(d, &printed, &s);
    if (scale) *scale = s > 0 ? s : 1.0f;
    if (p->kind == 1 || !e || split < 0) return nullptr;
    // An entry with all three fields zero ends the list, and its length is not known here. The
    // walk therefore checks each entry up to the wanted one instead of indexing straight to it.
    for (int i = 0; i <= split; ++i)
        if (!(e[i].flags || e[i].screenPage || e[i].printedPage)) return nullptr;
    return &e[split];
}

// The vertical extent of a frame part on its sheet (twips, the painter's
// origin taken off for printers).
void FrameY(DOCUMENT* d, PRINTPAINT* p, int split, int pageHeight, int* top, int* bottom) {
    float scale = 1.0f;
    const PRINT_SPLIT_ENTRY* e = SplitEntry(d, p, split, &scale);
    // Only kind 2 cuts the page. A continued part starts one screen text line below the top
    // margin, which leaves room for the title that DrawTitle puts above the frame. Paper measures
    // are divided by the scale to bring them into page twips: a margin of 720 at scale 0.5 counts
    // as 1440.
    if (p->kind != 2) {
        *top = 0;
        *bottom = pageHeight;
        return;
    }
    *top = Starts(p, e) ? 0 : int(d->margin[2] / scale) + Scr_LineHeight() - p->originY;
    *bottom = Ends(p, e) ? pageHeight : int(d->paperHeight / scale) - p->originY;
}

// The outline of a kiosk thermometer (pixels): a stem of half-width v from
// yb - t down to the bulb, rounded at its top by a circle of radius v, and a
// bulb of radius rb around (cx, yb).
std::vector<POINT> ThermometerShape(int cx, int yb, int t, int v, int rb) {
    // The points run clockwise on screen from the left end of the cap and are not closed. The
    // result is empty when the stem has no width or the bulb would not be wider than it; the asin
    // below needs v less than rb.
    std::vector<POINT> pts;
    if (v < 1 || rb <= v) return pts;
    const int top = yb - t;
    constexpr int kSteps = 16;
    // Half a circle in 16 steps. At i = 0 the angle is pi, giving the left end (cx - v, top); at i
    // = 16 it is 0, giving the right end. The sine is subtracted because y grows downwards.
    for (int i = 0; i <= kSteps; ++i) {
        const double a = M_PI - M_PI * i / kSteps; // over the top, left to right
        pts.push_back(
            POINT{cx + int(std::lround(v * std::cos(a))), top - int(std::lround(v * std::sin(a)))});
    }
    // Down the stem's right edge to the bulb, around the bulb by the
    // bottom, and up the left edge.
    const double meet = std::asin(double(v) / rb); // from the upward vertical
    // Angles here are measured from the upward vertical. With v = 10 and rb = 20, meet is 30
    // degrees, so the arc runs from 30 to 330 degrees and begins and ends exactly at the stem's
    // half-width of 10.
    for (int i = 0; i <= 2 * kSteps; ++i) {
        const double a = meet + (2 * M_PI - 2 * meet) * i / (2 * kSteps);
        pts.push_back(POINT{cx + int(std::lround(rb * std::sin(a))),
                            yb - int(std::lround(rb * std::cos(a)))});
    }
    return pts;
}

// The part of a polygon above the line y = level.
std::vector<POINT> CutBelow(const std::vector<POINT>& in, int level) {
    // Walks the edges, including the one from the last point to the first, keeps points with y up
    // to level and adds a point wherever an edge crosses the line. An empty polygon, or one wholly
    // below the line, gives an empty result.
    std::vector<POINT> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const POINT a = in[i], b = in[(i + 1) % in.size()];
        const bool aIn = a.y <= level, bIn = b.y <= level;
        if (aIn) out.push_back(a);
        if (aIn != bIn) {
            // One end is above the line and the other below, so b.y differs from a.y and the
            // division cannot be by zero. An edge from (0, 0) to (10, 20) cut at level 5 gives f =
            // 0.25 and the point (3, 5), 2.5 being rounded away from zero.
            const double f = double(level - a.y) / double(b.y - a.y);
            out.push_back(POINT{a.x + int(std::lround((b.x - a.x) * f)), level});
        }
    }
    return out;
}

// Fewer than three points draw nothing, which lets the empty results of ThermometerShape and
// CutBelow pass through. The null pen keeps the fill from getting an outline of its own.
void FillPolygon(HDC dc, const std::vector<POINT>& pts, COLORREF c) {
    if (pts.size() < 3) return;
    HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
    HGDIOBJ oldBrush = MvGdi_SelectObject(dc, b);
    HGDIOBJ oldPen = MvGdi_SelectObject(dc, MvGdi_GetStockObject(kStockNullPen));
    MvGdi_Polygon(dc, pts.data(), int(pts.size()));
    // The old objects go back first, because a brush must not be deleted while it is selected into
    // a device context.
    MvGdi_SelectObject(dc, oldPen);
    MvGdi_SelectObject(dc, oldBrush);
    MvGdi_DeleteObject(b);
}

// Writes the title on the line just above the frame. The text style is selected first so that the
// text is drawn in the font whose line height sets the offset.
void DrawTitle(PRINTPAINT* p, const char* text, int x, int frameTop) {
    Scr_SelectTextStyle(p);
    p->TextOutA(text, POINT{x, frameTop - Scr_LineHeight()}, 0);
}

} // namespace

// ---- paper ----

void Paint_PaperPage(DOCUMENT* d, PRINTPAINT* painter, RECT* content) {
    // The sheet rectangle is handed out before the kind is tested, so printers and painters
    // without a device context still get their content area, though nothing is drawn for them.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPaper)) return;
    if (!d || !painter) return Report(u, kSrcPaper, 0xD001);
    const RECT sheet = PixOf(painter, RECT{0, 0, d->paperWidth, d->paperHeight});
    if (content) *content = sheet;
    if (painter->kind != 1 || !painter->hdc) return Leave(u, kSrcPaper), void();
    HDC dc = painter->hdc;
    const int page = painter->page;
    // In the thumbnail view the chosen page is marked by a red outline, a red shadow and a star in
    // its label.
    const bool marked = d->zoom == kZoomThumbnails && page == d->thumbPage;
    const COLORREF line = marked ? 0x0000FF : 0x000000;
    const bool across = d->across >= 2;
    const COLORREF shadow = marked ? 0x0000FF : across ? 0x000000 : 0x646464;
    HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{1, 0}, line});
    HGDIOBJ oldPen = MvGdi_SelectObject(dc, pen);
    POINT pts[5];
    RectToPoly(pts, sheet);
    MvGdi_Polyline(dc, pts, 5);
    // The shadow depth is in twips, 60 if none is set, and is rounded to the nearest pixel with at
    // least one. At 15 twips a pixel, (60 + 7) / 15 gives 4 pixels.
    const int depth = d->shadowDepth > 0 ? d->shadowDepth : 60;
    const int tx = std::max(1, painter->twipsPerPixX), ty = std::max(1, painter->twipsPerPixY);
    const int sw = std::max(1, (depth + tx / 2) / tx);
    const int sh = std::max(1, (depth + ty / 2) / ty);
    const bool facing = (d->flags & DOC_FACING) && across;
    int rightEnd = sheet.right + sw;
    // An even page of a facing pair fills the gap up to its right neighbour, over the full height
    // of the sheet, in place of a drop shadow. The left master has page -2, and -2 % 2 is 0, so it
    // takes this branch too; the right master at -1 does not.
    if (facing && page % 2 == 0) {
        rightEnd = sheet.right + d->spineGap + 1;
        FillSolid(dc, RECT{sheet.right, sheet.top, rightEnd, sheet.bottom + 1}, shadow);
    } else {
        FillSolid(dc, RECT{sheet.right - 1, sheet.top + sh, sheet.right + sw, sheet.bottom + 1},
                  shadow);
    }
    // The strip along the bottom runs to rightEnd, so it meets whichever right-hand strip was
    // drawn above.
    FillSolid(dc, RECT{sheet.left + sw, sheet.bottom, rightEnd, sheet.bottom + sh}, shadow);
    char label[64];
    if (page == -2)
        snprintf(label, sizeof label, "Left Master");
    else if (page == -1)
        snprintf(label, sizeof label, "%s", (d->flags & DOC_FACING) ? "Right Master" : "Master");
    else
        snprintf(label, sizeof label, "Page %d", page);
    // The size passed is the room left in the buffer less the terminator, since strncat adds the
    // terminator on top of its count.
    if (marked) strncat(label, " *               ", sizeof label - strlen(label) - 1);
    LOGFONT lf{};
    // A negative height asks for the character height in pixels. With 96 pixels an inch, 96 / 9
    // gives 10, and the label then starts 12 + 2 = 14 pixels above the sheet.
    lf.lfHeight = -std::max(1, GDIx_pixLogicalY / 9);
    snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    HFONT font = MvGdi_CreateFont(lf);
    HGDIOBJ oldFont = MvGdi_SelectObject(dc, font);
    const int lift = -int(lf.lfHeight) + 2;
    MvGdi_SetTextColor(dc, 0x000000);
    MvGdi_TextOut(dc, sheet.left, sheet.top - lift - std::max(1, -int(lf.lfHeight) / 5), label,
                  int(strlen(label)), nullptr);
    MvGdi_SelectObject(dc, oldFont);
    MvGdi_DeleteObject(font);
    MvGdi_SelectObject(dc, oldPen);
    MvGdi_DeleteObject(pen);
    Leave(u, kSrcPaper);
}

// Shows a hint only while the document has neither body entries nor page graphics. Questionnaires
// get one only if the project has exactly one questionnaire; reports get a text chosen by their
// type; other kinds leave text null and draw nothing.
void Paint_EmptyDocHint(DOCUMENT* d, PRINTPAINT* painter) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHint)) return;
    if (!d || !painter) return Report(u, kSrcHint, 0xD001);
    const bool empty =
        (!d->body || d->body->count == 0) && (!d->pageGraphics || d->pageGraphics->count == 0);
    if (!empty) return Leave(u, kSrcHint), void();
    const char* text = nullptr;
    if (Doc_Kind(d) == DOC_QSTNR) {
        if (Proj_CountQstnrs(rutil::Docs()) != 1) return Leave(u, kSrcHint), void();
        text = "New questionnaire form:\r\n\r\n"
               "   * To put in questions, use the Insert, Question menu item or Pencil Point "
               "toolbar button\r\n"
               "   * To add a title, logo, header or footer use the Document, Properties menu "
               "item\r\n"
               "   * To switch to a Wexform or Diskvane also use Document Properties";
    } else if (Doc_Kind(d) == DOC_RPT && d->rpt) {
        if (d->rpt->flags & RPT_EXSUMM)
            text = "This Executive Summary report is managed for you and will come alive as soon "
                   "as data is in the database."
                   "  It provides percents, counts, averages and the text answers "
                   "automatically.\r\n\r\n"
                   "To modify the content rules, or to add a title, logo, header or footer use "
                   "the Document, Properties menu item";
        else if (d->rpt->flags & RPT_DATA_TABLE)
            text = "This Data Table report is managed for you and will come alive as soon as "
                   "data is in the database."
                   "  It provides a list of individual respondent answers for all forms and "
                   "questions automatically.\r\n\r\n"
                   "To modify the content rules, or to add a title, logo, header or footer use "
                   "the Document, Properties menu item";
        else
            text = "Empty custom report.  Once the survey database has some forms:\r\n\r\n"
                   "   * To put in questions, use the Insert, Figure menu item or Pencil Point "
                   "toolbar button\r\n"
                   "   * To add a title, logo, header or footer use the Document, Properties "
                   "menu item\r\n";
    }
    if (!text) return Leave(u, kSrcHint), void();
    // The margins of page 1, on the painter's page.
    const RECT area{d->margin[0], d->margin[2], d->paperWidth - d->margin[1],
                    d->paperHeight - d->margin[3]};
    // The hint is laid out on the margins of page 1 whatever page the painter is on. Page and text
    // colour are put back at the end, as the caller goes on using the same painter.
    const int saved = painter->page;
    painter->page = 1;
    TXSTY_PRINTPAINT tp(painter);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, 1);
    const COLORREF oldColour = painter->textColour;
    painter->textColour = kHintColour;
    // The colour is set both in the painter and in the device context, and both are restored
    // below.
    if (painter->hdc) MvGdi_SetTextColor(painter->hdc, kHintColour);
    TEXTWRAP* wrap = nullptr;
    POINT extent{};
    int widest = 0, overflow = 0, words = 0;
    // The first call breaks the text into lines for the area's width, the second draws it with
    // those breaks. Both must be given the same width, or the breaks no longer fit the drawn text.
    painter->TextWrap(text, &wrap, &extent, area.right - area.left, 0, 0, 0, 0, &widest, &overflow,
                      &words);
    if (wrap && !Pending(u))
        painter->TextOutA(text, wrap, POINT{area.left, area.top}, area.right - area.left, 0, 0, 0,
                          0);
    // The wrap data belongs to this function once TextWrap has made it, so it is freed even when a
    // pending error kept the text from being drawn.
    if (wrap) u->ShoFree(reinterpret_cast<void**>(&wrap));
    painter->textColour = oldColour;
    if (painter->hdc) MvGdi_SetTextColor(painter->hdc, oldColour);
    painter->page = saved;
    Leave(u, kSrcHint);
}

void Paint_SlideFrame(DOCUMENT* d, PRINTPAINT* painter) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSlide)) return;
    if (!d || !painter || !d->rpt) return Report(u, kSrcSlide, 0xD001);
    int index = 0;
    if (painter->colour) {
        // The low three bits choose a fixed colour, 1 to 7 for table entries 0 to 6. Zero lets the
        // colour change with the page: page 5 gives 6, page 6 gives 1 and page 7 gives 2, so black
        // is left out. Pages below 1 stay black.
        const int c = int(d->rpt->flags & 7);
        if (c >= 1)
            index = c - 1;
        else
            index = painter->page > 0 ? painter->page % 6 + 1 : 0;
    }
    const COLORREF colour = kSlideColours[std::clamp(index, 0, 6)];
    const int inset = d->rpt->value10 > 0 ? d->rpt->value10 : 720;
    // The frame is never taller than the paper is wide. On a sheet of 12240 by 15840 twips with
    // the default inset of 720 it runs from 720 to 11520 in both directions, leaving the lower
    // part of the sheet free.
    const RECT f{inset, inset, d->paperWidth - inset,
                 std::min<int>(d->paperHeight, d->paperWidth) - inset};
    painter->UsePen(0, 80, colour);
    const COLORREF oldText = painter->textColour;
    painter->textColour = colour;
    TXSTY_PRINTPAINT tp(painter);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, d->rpt->value8 > 0 ? d->rpt->value8 : 9);
    // One byte larger than the limit of 100 passed to ExpandVariables. An empty label makes w and
    // h zero, and the bottom line is then drawn unbroken.
    char label[101] = "";
    if (d->rpt->slideLabel) {
        u->ExpandVariables(label, d->rpt->slideLabel, Doc_VarContext(d), 100, 0);
    }
    const int w = label[0] ? painter->TextLineLen(label) : 0;
    const int h = label[0] ? painter->lineHeight : 0;
    const int rad = 1440;
    auto arc = [&](int cx, int cy, int sx, int sy, int ex, int ey) {
        // A quarter of the circle of radius rad around (cx, cy), from the
        // start to the end point, as a polyline of short chords.
        POINT pts[10];
        const double a0 = std::atan2(double(sy - cy), double(sx - cx));
        double a1 = std::atan2(double(ey - cy), double(ex - cx));
        double da = a1 - a0;
        // Brings the turn into the range of half a circle either way, so the arc takes the short
        // way round. For the top left corner the angles are pi and -pi/2; the difference of -3/2
        // pi becomes +pi/2, a quarter instead of three.
        while (da > M_PI)
            da -= 2 * M_PI;
        while (da < -M_PI)
            da += 2 * M_PI;
        // Ten points make nine chords of 10 degrees each, with the first and last at the ends of
        // the straight sides.
        for (int i = 0; i < 10; ++i) {
            const double a = a0 + da * i / 9;
            pts[i] = POINT{cx + int(rad * std::cos(a)), cy + int(rad * std::sin(a))};
        }
        painter->Polyline(pts, 10, 0);
    };
    auto line = [&](int x1, int y1, int x2, int y2) {
        POINT pts[2] = {{x1, y1}, {x2, y2}};
        painter->Polyline(pts, 2, 0);
    };
    arc(f.left + rad, f.top + rad, f.left, f.top + rad, f.left + rad, f.top);
    arc(f.right - rad, f.top + rad, f.right - rad, f.top, f.right, f.top + rad);
    arc(f.right - rad, f.bottom - rad, f.right, f.bottom - rad, f.right - rad, f.bottom);
    arc(f.left + rad, f.bottom - rad, f.left + rad, f.bottom, f.left, f.bottom - rad);
    line(f.left + rad, f.top, f.right - rad, f.top);
    line(f.right, f.top + rad, f.right, f.bottom - rad);
    line(f.left, f.top + rad, f.left, f.bottom - rad);
    // The bottom line is broken for the label, leaving a stub of 360 before the right corner. With
    // w = 2000 and h = 300 the opening runs from 4100 to 1800 left of the frame's right edge, and
    // the text from 3950 to 1950, so half a line height stays clear on either side.
    const int gap = label[0] ? 360 + w + h : 0;
    if (gap) {
        line(f.left + rad, f.bottom, f.right - rad - gap, f.bottom);
        line(f.right - rad - 360, f.bottom, f.right - rad, f.bottom);
        // The text starts six tenths of its height above the frame line, so the line's level
        // passes through the text's height.
        painter->TextOutA(label, POINT{f.right - h / 2 - w - 1800, f.bottom - h * 6 / 10}, 0);
    } else {
        line(f.left + rad, f.bottom, f.right - rad, f.bottom);
    }
    painter->textColour = oldText;
    Leave(u, kSrcSlide);
}

// ---- backgrounds ----

namespace {

// Copies of a picture in rows and columns from the rectangle's top-left
// corner, each clipped to the fill area.
void TilePicture(PRINTPAINT* p, int number, const RECT& from, const RECT& area) {
    PIC_LIST* list = Pic_ProjectList();
    PICTURE* pic = Pic_Get(list, number);
    // An unknown picture number gives a white area. A known picture that is missing, bad or empty
    // draws nothing and leaves what was there before.
    if (!pic) {
        FillSolid(p->hdc, area, 0xFFFFFF);
        return;
    }
    if ((pic->flags & (PIC_MISSING | PIC_BAD)) || Pic_IsEmpty(pic) || !Pic_GetImage(pic)) return;
    int wpx = 0, hpx = 0;
    Pic_GetPixelSize(pic, &wpx, &hpx);
    // A picture pixel counts as 15 twips, that is 96 to the inch, before the painter's scale is
    // applied. An image of 200 pixels is thus 3000 twips wide.
    const int w = int(p->TwipToPixWd(wpx * 15)), h = int(p->TwipToPixHt(hpx * 15));
    // Besides skipping invisible copies, this keeps the loops below from running for ever on a
    // step of zero when the picture scales down to nothing.
    if (w <= 0 || h <= 0) return;
    MvGdi_SetClipRect(p->hdc, &area);
    // Rows and columns are counted from the corner of from, not of area, so a patch repainted
    // behind one tile lines up with the copies around it. Copies that end before the area are
    // passed over.
    for (int y = from.top; y < area.bottom; y += h) {
        if (y + h <= area.top) continue;
        for (int x = from.left; x < area.right; x += w) {
            if (x + w <= area.left) continue;
            Pic_Draw(pic, nullptr, p->hdc, x, y, w, h, 1);
        }
    }
    // The clip is taken off again, since later drawing uses the same device context.
    MvGdi_SetClipRect(p->hdc, nullptr);
}

} // namespace

// Fills rect in pixels with the document's background, or with the web settings' own one if web is
// set. With a tile, only the tile's rectangle is filled, and only if it sticks out of rect; a tile
// wholly inside rect is taken as covered by the page's background.
void Paint_FillBackground(DOCUMENT* d, PRINTPAINT* painter, const RECT* rect, TILE_REF* tile,
                          int web) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFill)) return;
    if (!d || !painter || !rect) return Report(u, kSrcFill, 0xD001);
    WEB_SETTINGS* w = Doc_WebSettings(d);
    if (web && !w) return Report(u, kSrcFill, 0xD005);
    // Two bits hold the web background choice. Zero means there is none, so whatever lies below
    // stays visible.
    if (web && ((w->flagsC >> 13) & 3) == 0) return Leave(u, kSrcFill), void();
    // This changes the document and not just the picture: a questionnaire of screen kind 0 is set
    // to background kind 1, the white brush, before its kind is read below.
    if (Doc_ScreenKind(d) == 0 && Doc_Kind(d) == DOC_QSTNR) Doc_SetBackgroundKind(d, 1);
    RECT area = *rect;
    if (tile) {
        if (!(tile->kindWord & TILE_REF_VALID)) return Report(u, kSrcFill, 0xD005);
        const TILE_POS* p = Tile_GetPosPtr(tile);
        if (!p) return Report(u, kSrcFill, 0xD005);
        // Position and painter must agree on the page, as the tile's twips are converted by the
        // painter's current page; otherwise error 0xD011 is reported.
        if (!painter->IsTileOnPage(p->page)) return Report(u, kSrcFill, 0xD011);
        RECT t{};
        painter->TwipToPix(&t, RECT{p->left, p->top, p->right, p->bottom});
        if (t.left >= rect->left && t.top >= rect->top && t.right <= rect->right &&
            t.bottom <= rect->bottom)
            return Leave(u, kSrcFill), void();
        area = t;
    }
    if (!painter->hdc || Empty(area)) return Leave(u, kSrcFill), void();
    // Web choices are mapped onto the document's kinds: 2 becomes the picture fill 5, the other
    // non-zero values the plain colour 4. The cases below then pick colour or picture from the web
    // settings or the document.
    int kind = web ? (((w->flagsC >> 13) & 3) == 2 ? 5 : 4) : Doc_BackgroundKind(d);
    switch (kind) {
    case 1:
        MvGdi_FillRect(painter->hdc, area,
                       static_cast<HBRUSH>(MvGdi_GetStockObject(kStockWhiteBrush)));
        break;
    case 2:
        FillSolid(painter->hdc, area, 0xDFFBFF);
        break;
    case 3:
        MvGdi_FillRect(painter->hdc, area, GDIx_hbrBtnFace);
        break;
    case 4:
        FillSolid(painter->hdc, area, web ? w->bgColour : d->ownBackground);
        break;
    case 5:
    case 6:
        // The whole rect is passed as the origin of the copies and area only as the part to fill,
        // which keeps the pattern aligned when a single tile is painted.
        TilePicture(painter, web ? w->bgPicture : d->bgPicture, *rect, area);
        break;
    default:
        break;
    }
    Leave(u, kSrcFill);
}

// ---- web pages ----

void Paint_WebFrameRect(DOCUMENT* d, PRINTPAINT* painter, int split, RECT* twips, RECT* pixels,
                        int* barWidth, int* barHeight, RECT* inner) {
    // The results are gathered in locals and stored at the end, so the caller may pass null for
    // those it does not need, and gets zeros if the document has no web settings or the painter is
    // null.
    RECT tw{}, px{}, in{};
    int bw = 0, bh = 0;
    WEB_SETTINGS* w = d ? Doc_WebSettings(d) : nullptr;
    if (w && painter) {
        // The width is set in pixels of 15 twips. A paged survey adds 1080 on either side: a width
        // of 600 gives 9000 + 2160 = 11160. Other pages lose their side space first: 600 with a
        // side space of 10 gives 580 * 15 + 1260 = 9960.
        const int width = Doc_IsPagedSurvey(d) ? w->width * 15 + 2160
                                               : int((w->width - 2 * w->sideSpace) * 15) + 1260;
        int pw = 0, ph = 0;
        Doc_GetPageExtent(d, &pw, &ph, painter->page);
        int top = 0, bottom = ph;
        FrameY(d, painter, split, ph, &top, &bottom);
        tw = RECT{0, top, width, bottom};
        px = PixOf(painter, tw);
        // The grey bars are 360 twips thick, converted separately across and down because the two
        // scales may differ. At 15 twips a pixel they take 24 pixels.
        bw = int(painter->TwipToPixWd(360));
        bh = int(painter->TwipToPixHt(360));
        in = RECT{px.left + bw + 1, px.top + bh + 1, px.right - bw - 1, px.bottom - bh - 1};
    }
    if (twips) *twips = tw;
    if (pixels) *pixels = px;
    if (barWidth) *barWidth = bw;
    if (barHeight) *barHeight = bh;
    if (inner) *inner = in;
}

// Draws one part of a web page in the order title, bars, document background, web background,
// furniture and buttons. The content rectangle is stored before the check for a pending error, so
// the caller has it even if the background failed.
void Paint_WebPage(DOCUMENT* d, PRINTPAINT* painter, int split, int form, RECT* content) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWeb)) return;
    WEB_SETTINGS* w = d ? Doc_WebSettings(d) : nullptr;
    if (!painter || !w) return Report(u, kSrcWeb, 0xD001);
    const int page = painter->page;
    RECT tw{}, px{}, in{};
    int bw = 0, bh = 0;
    Paint_WebFrameRect(d, painter, split, &tw, &px, &bw, &bh, &in);
    const PRINT_SPLIT_ENTRY* e = SplitEntry(d, painter, split, nullptr);
    const bool starts = Starts(painter, e), ends = Ends(painter, e);
    painter->SetBkColor(0xFFFFFF);
    char title[200];
    const char* ending = starts ? ":" : " -- continued:";
    PAGE_LIST* pl = Doc_GetPageList(d);
    if (pl) {
        // Pages outside the list have no entry, and a page named untitled in any case is shown by
        // its number alone. The name is cut to 104 characters so that the whole title fits the
        // buffer.
        const PAGE_ENTRY* pe =
            page >= 1 && page <= pl->pages ? PageList_GetPage(pl, page) : nullptr;
        const char* name =
            pe && pe->name[0] && strcasecmp(pe->name, "untitled") != 0 ? pe->name : "";
        snprintf(title, sizeof title, "Web Page %d%s%.104s%s", page, name[0] ? " " : "", name,
                 ending);
    } else {
        snprintf(title, sizeof title, "HTML Page %d%s", page, ending);
    }
    DrawTitle(painter, title, 0, tw.top);
    if (painter->hdc) {
        HDC dc = painter->hdc;
        // A split page is drawn as an open frame: the top bar only on the part that starts the
        // page, the bottom bar only on the part that ends it, the side bars on every part.
        if (starts)
            MvGdi_FillRect(dc, RECT{px.left, px.top, px.right, px.top + bh}, GDIx_hbrBtnFace);
        MvGdi_FillRect(dc, RECT{px.left, px.top, px.left + bw, px.bottom}, GDIx_hbrBtnFace);
        MvGdi_FillRect(dc, RECT{px.right - bw, px.top, px.right, px.bottom}, GDIx_hbrBtnFace);
        if (ends)
            MvGdi_FillRect(dc, RECT{px.left, px.bottom - bh, px.right, px.bottom}, GDIx_hbrBtnFace);
    }
    Paint_FillBackground(d, painter, &in, nullptr, 0);
    if (content) *content = in;
    if (Pending(u)) return void(Leave(u, kSrcWeb));
    if (Doc_IsPagedSurvey(d)) {
        if (((w->flagsC >> 13) & 3) != 0) {
            // The offset of 1080 matches half of the 2160 that Paint_WebFrameRect adds to a paged
            // survey's width, so this area sits centred in the frame. Its top lies below the 360
            // of the bar and the top space.
            const int left = tw.left + 1080;
            const int top = tw.top + 360 + w->topSpace * 15;
            int pw = 0, ph = 0;
            Doc_GetPageExtent(d, &pw, &ph, page);
            const RECT area = PixOf(painter, RECT{left, top, left + w->width * 15, ph});
            Paint_FillBackground(d, painter, &area, nullptr, 1);
        }
        Web_PaintFurniture(d, painter, form, 0);
        // The button area belongs to the end of the page, so parts that continue on another sheet
        // leave it out.
        if (ends && !Pending(u)) WebPage_PaintButtonArea(d, painter, form);
    } else if (ends) {
        const char* first = nullptr;
        const char* second = nullptr;
        int pw = 0, ph = 0;
        Doc_GetPageExtent(d, &pw, &ph, page);
        if (WebPage_GetButtonTexts(d, page, &first, &second)) {
            // The style is selected before the texts are measured, because the button widths come
            // from the current font.
            Scr_SelectTextStyle(painter);
            const int lh = Scr_LineHeight();
            // The buttons end half a line above the bottom bar. With a line height of 240, top is
            // ph - 840 and the height 360, so they end at ph - 480 while the bar begins at ph -
            // 360.
            const int top = ph - 2 * lh - 360, height = lh * 3 / 2;
            int x = 1440;
            if (first && *first) {
                const int wd = painter->TextLineLen(first) + lh;
                const RECT px = PixOf(painter, RECT{x, top, x + wd, top + height});
                Gfx_DrawControl(painter, 3, px.left, px.top, px.right, px.bottom, 0, 0, 0, 0, first,
                                nullptr, POINT{0, 0}, nullptr);
                // The second button stands 720 twips after the first. If the first has no text, x
                // has not moved and the second takes its place.
                x += wd + 720;
            }
            if (second && *second) {
                const int wd = painter->TextLineLen(second) + lh;
                const RECT px = PixOf(painter, RECT{x, top, x + wd, top + height});
                Gfx_DrawControl(painter, 3, px.left, px.top, px.right, px.bottom, 0, 0, 0, 0,
                                second, nullptr, POINT{0, 0}, nullptr);
            }
        }
    }
    Leave(u, kSrcWeb);
}

// ---- kiosk screens ----

void Paint_KioskFrameRect(DOCUMENT* d, PRINTPAINT* painter, int split, RECT* twips, RECT* pixels) {
    // Works like Paint_WebFrameRect: zeros without kiosk settings or painter, and null results are
    // skipped. The frame is as wide as the page itself, with no extra added for borders.
    RECT tw{}, px{};
    KIOSK_SETTINGS* k = d && d->qstnr ? d->qstnr->kiosk : nullptr;
    if (k && painter) {
        int pw = 0, ph = 0;
        Doc_GetPageSize(d, &pw, &ph, painter->page, nullptr, nullptr);
        int top = 0, bottom = ph;
        FrameY(d, painter, split, ph, &top, &bottom);
        tw = RECT{0, top, pw, bottom};
        px = PixOf(painter, tw);
    }
    if (twips) *twips = tw;
    if (pixels) *pixels = px;
}

// Fills the frame and also makes its colour the painter's background colour, even without a device
// context. The shift binds before the mask, so the choice is in bits 3 to 5: 3 takes the system's
// button face, 4 the kiosk's own colour, anything else white.
COLORREF Kiosk_FillFrame(const KIOSK_SETTINGS* k, PRINTPAINT* painter, const RECT* pixels) {
    if (!k || !painter || !pixels) return 0xFFFFFF;
    COLORREF c = 0xFFFFFF;
    switch (k->flagsA >> 3 & 7) {
    case 3:
        c = GDIx_GetSysColor(15);
        break;
    case 4:
        c = k->frameColour;
        break;
    default:
        break;
    }
    if (painter->hdc) FillSolid(painter->hdc, *pixels, c);
    painter->SetBkColor(c);
    return c;
}

// Draws one part of a kiosk screen: title, frame colour, bevel, content background, progress
// indicator, then the frame buttons. The frame fill must come first, as indicator and buttons are
// drawn on the border it paints. Parts that end a screen also record in the screen list which
// buttons are shown.
void Paint_KioskScreen(DOCUMENT* d, PRINTPAINT* painter, int split, int pressed, RECT* content) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKiosk)) return;
    KIOSK_SETTINGS* k = d && d->qstnr ? d->qstnr->kiosk : nullptr;
    if (!painter || !k) return Report(u, kSrcKiosk, 0xD001);
    (void)pressed;
    const int page = painter->page;
    RECT tw{}, px{};
    Paint_KioskFrameRect(d, painter, split, &tw, &px);
    const PRINT_SPLIT_ENTRY* e = SplitEntry(d, painter, split, nullptr);
    const bool starts = Starts(painter, e), ends = Ends(painter, e);
    painter->SetBkColor(0xFFFFFF);
    char title[64];
    snprintf(title, sizeof title, "Screen %d%s", page, starts ? ":" : " -- continued:");
    DrawTitle(painter, title, tw.left, tw.top);
    Kiosk_FillFrame(k, painter, &px);
    RECT in = px;
    // The four border widths are stored as top, bottom, left, right, in twips. Top and bottom are
    // taken off only where the part has that edge, so a part cut in the middle uses its full
    // height there.
    in.left += int(painter->TwipToPixWd(k->value24[2]));
    in.right -= int(painter->TwipToPixWd(k->value24[3]));
    if (starts) in.top += int(painter->TwipToPixHt(k->value24[0]));
    if (ends) in.bottom -= int(painter->TwipToPixHt(k->value24[1]));
    if (starts && ends && painter->hdc) {
        // The bevel works on a copy, so that in stays the content area used for the background and
        // returned to the caller. A split frame gets no bevel.
        RECT bevel = in;
        GDIx_ShrinkRect(&bevel, -2);
        GDIx_BevelRect(painter->hdc, &bevel, GDIx_hpenBtnShadow, GDIx_hpenBtnHighlight, 2);
    }
    Paint_FillBackground(d, painter, &in, nullptr, 0);
    if (content) *content = in;
    // The progress indicator: a bar at the top centre, or a thermometer at
    // the right, from the second screen on.
    int screens = 0;
    KIOSK_SCREEN* list = Kiosk_GetScreens(k, &screens);
    const int indicator = int(k->flagsA >> 28 & 7);
    if (starts && indicator && page > 1 && screens > 1 && painter->hdc && !Pending(u)) {
        const bool custom = (k->flagsA >> 31) & 1;
        const COLORREF outline = custom ? k->progressColours[0] : 0x000000;
        const COLORREF done = custom ? k->progressColours[1] : 0xFF0000;
        const COLORREF togo = custom ? k->progressColours[2] : 0xFFFFFF;
        // The share is 0 on the first screen and 1 on the last: screen 3 of 5 gives 2 / 4 = 0.5.
        // The test above for more than one screen keeps the divisor from being zero.
        const double share = double(page - 1) / double(screens - 1);
        if (indicator == 2) {
            // The bar takes the middle third of the frame's width and lies in the top border, with
            // a fifth of the border free above and below. A border of 50 pixels gives a bar 30
            // high.
            const int band = in.top - px.top;
            RECT bar{px.left + (px.right - px.left) / 3, px.top + band / 5,
                     px.right - (px.right - px.left) / 3, in.top - band / 5};
            const int split = bar.left + int((bar.right - bar.left) * share);
            FillSolid(painter->hdc, RECT{bar.left, bar.top, split, bar.bottom}, done);
            FillSolid(painter->hdc, RECT{split, bar.top, bar.right, bar.bottom}, togo);
            HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{1, 0}, outline});
            HGDIOBJ old = MvGdi_SelectObject(painter->hdc, pen);
            POINT pts[5];
            RectToPoly(pts, bar);
            MvGdi_Polyline(painter->hdc, pts, 5);
            MvGdi_SelectObject(painter->hdc, old);
            MvGdi_DeleteObject(pen);
        } else if (indicator == 1) {
            // The thermometer is sized by the right border. With U_ = 60, content from 0 to 600
            // and a share of 0.5: the stem's half-width is 10, T is 200, yb is 540, the marks run
            // from y1 = 360 to y2 = 510, and the level is 510 - 75 = 435.
            const int U_ = px.right - in.right - 1;
            const int V = U_ / 6, T = (in.bottom - in.top) / 3;
            const int cx = in.right + (px.right - in.right) / 2 + 2, yb = in.bottom - U_;
            const int y1 = yb - T + U_ / 3, y2 = yb - U_ / 2;
            const int level = y2 - int(share * (y2 - y1));
            HDC dc = painter->hdc;
            HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{1, 0}, outline});
            HGDIOBJ oldPen = MvGdi_SelectObject(dc, pen);
            // The tick marks at empty, half and full are drawn before the shape, which then covers
            // their middle. They reach U_ / 3 to each side and the stem only U_ / 6, so their ends
            // stay visible.
            for (int y : {y1, (y1 + y2) / 2, y2}) {
                POINT tick[2] = {{cx - U_ / 3, y}, {cx + U_ / 3, y}};
                MvGdi_Polyline(dc, tick, 2);
            }
            MvGdi_SelectObject(dc, oldPen);
            MvGdi_DeleteObject(pen);
            const std::vector<POINT> shape = ThermometerShape(cx, yb, T, V, U_ / 3);
            // The whole shape is filled with the finished colour, then the part above the level is
            // painted over with the remaining one. The bulb lies below y2, so it keeps the
            // finished colour even at a low share.
            FillPolygon(dc, shape, done);
            FillPolygon(dc, CutBelow(shape, level), togo);
            const int frame = V >= 4 ? 2 : V >= 2 ? 1 : 0;
            if (frame && shape.size() > 2) {
                HPEN black = MvGdi_CreatePen(LOGPEN{0, POINT{frame, 0}, 0x000000});
                HGDIOBJ old = MvGdi_SelectObject(dc, black);
                std::vector<POINT> closed = shape;
                // Polyline does not join the last point to the first, so the first is added again
                // to close the outline.
                closed.push_back(shape.front());
                MvGdi_Polyline(dc, closed.data(), int(closed.size()));
                MvGdi_SelectObject(dc, old);
                MvGdi_DeleteObject(black);
            }
        }
    }
    // Frame buttons of an ending part, below two dotted marks at the bottom
    // of the content area.
    if (ends && !Pending(u)) {
        if (painter->hdc) {
            // The marks lie value32 above the bottom border. Each starts at the frame's outer
            // edge, crosses the side border and reaches value32 into the content.
            const int y = tw.bottom - k->value24[1] - k->value32;
            // Pen style 2 is the dotted one; GDI draws it dotted only at a width of one pixel.
            HPEN dotted = MvGdi_CreatePen(LOGPEN{2, POINT{1, 0}, 0x00FF00});
            HGDIOBJ oldPen = MvGdi_SelectObject(painter->hdc, dotted);
            auto mark = [&](int x1, int x2) {
                POINT pts[2];
                painter->TwipToPix(&pts[0], POINT{x1, y});
                painter->TwipToPix(&pts[1], POINT{x2, y});
                MvGdi_Polyline(painter->hdc, pts, 2);
            };
            mark(tw.left, tw.left + k->value24[2] + k->value32);
            mark(tw.right - k->value24[3] - k->value32, tw.right);
            MvGdi_SelectObject(painter->hdc, oldPen);
            MvGdi_DeleteObject(dotted);
        }
        TXSTY_PRINTPAINT tp(painter);
        TxSty_SelectFontByIndex(rutil::Styles(), &tp, k->labelStyle);
        // The rules go by position and settings. On a single screen, page 1 equals screens, so
        // button 8 is shown while 1, 2 and 3 are not. Button 9 needs the first screen and mode 2
        // in the low bits of flagsA, a mode in which button 4 is left off that screen.
        for (int b = 1; b <= 9; ++b) {
            bool shown = false;
            switch (b) {
            case 1:
                shown = page == 1 && screens > 1;
                break;
            case 2:
                shown = page > 1 && page < screens;
                break;
            case 3:
                shown = page > 1;
                break;
            case 4:
                shown = page > 1 || ((k->flagsB & kFirstHoldsQsts) && (k->flagsA & 7) != 2);
                break;
            case 5:
                shown = !(k->flagsB & KIOSK_B_NO_COMMENT);
                break;
            case 6:
                shown = k->recordActive != 0;
                break;
            case 7:
                shown = !(k->flagsB & KIOSK_B_HELP_INACTIVE);
                break;
            case 8:
                shown = page == screens;
                break;
            case 9:
                shown = page == 1 && (k->flagsA & 7) == 2;
                break;
            }
            // Button b has bit b - 1 in the screen's word, so button 4 sets or clears 0x8. The bit
            // is written before hidden buttons are skipped, which clears stale ones, and before
            // the rectangle is tested, so a shown button with an empty rectangle still has its bit
            // set.
            if (KIOSK_SCREEN* sc = page >= 1 && page <= screens ? &list[page - 1] : nullptr)
                sc->buttons = shown ? uint16_t(sc->buttons | (1u << (b - 1)))
                                    : uint16_t(sc->buttons & ~(1u << (b - 1)));
            if (!shown) continue;
            RECT br{};
            Kiosk_GetButtonRect(k, &br, b);
            // Top and bottom are measured up from the frame's bottom edge.
            const RECT r{tw.left + br.left, tw.bottom - br.top, tw.left + br.right,
                         tw.bottom - br.bottom};
            if (Empty(r)) continue;
            const RECT px = PixOf(painter, r);
            const char* caption = Doc_GetFrameBtnText(k, b);
            Gfx_DrawControl(painter, 3, px.left, px.top, px.right, px.bottom, 0, 0,
                            b == pressed ? 1 : 0, 0, caption ? caption : "", nullptr, POINT{0, 0},
                            nullptr);
        }
    }
    Leave(u, kSrcKiosk);
}
