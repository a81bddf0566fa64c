// Answer boxes and screen controls.
#include "render/glyphs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "questionnaire/scale_edit.h"
#include "render/scale_int.h"
#include "render/scale_layout.h"
#include "util/wins.h"

namespace {

enum : uint16_t { kSrcDrawBox = 0x04C0 };

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
// The selected indicator of legend and touch buttons without a colour set.
constexpr COLORREF kDefaultSelected = 0x00A000;

// System colour indexes.
enum : int {
    kSysWindowFrame = 6,
    kSysBtnFace = 15,
    kSysBtnShadow = 16,
    kSysBtnHighlight = 20,
    kSys3DDkShadow = 21,
};

// The written sub-kind of short multi-answers (scale flags bits 7-10).
constexpr uint32_t kWrittenSubKind = 0x780;
// Value 2 of the four-bit field that kWrittenSubKind masks: 0x100 >> 7 is 2.
constexpr uint32_t kShortMulti = 0x100;

} // namespace

void Scale_DrawBox(const SCALE_RCD* scale, PRINTPAINT* p, int x, int y, const DOCUMENT* doc,
                   int align, int answered, COLORREF colour, int number, int formStart) {
    const uint16_t src = kSrcDrawBox;
    if (scl::Stop(src)) return;
    if (!p || !doc) return scl::Fail(src, 0xD001);
    const int h = p->lineHeight;
    int bh = 0, bw = 0;
    Scale_BoxSize(p, doc, &bh, &bw);
    // From here on x is the left edge. With bw 200 and x 1000 the box starts at 900 when centred
    // and at 800 when right-aligned.
    if (align == BOX_ALIGN_CENTRE) x -= bw / 2;
    if (align == BOX_ALIGN_RIGHT) x -= bw;
    const int style = scl::CheckboxStyle(doc);
    switch (style) {
    case 3: {
        char text[16];
        if (!formStart) {
            std::strcpy(text, "##");
        } else {
            // number counts from 1; zero and negative numbers are taken as the first cell. With
            // formStart 0x0203 (row 3, place 2) and number 7, k is 6, so the row is 3 + 1 = 4, the
            // place is 2 + 1 = 3 and the text is "4C".
            int k = number > 0 ? number - 1 : 0;
            int row = (formStart & 0xFF) + k / 5;
            int place = ((formStart >> 8) & 0xFF) + k % 5;
            // Adding 26 keeps the remainder from going negative: place 0 gives Z, and place 27
            // wraps round to A.
            std::snprintf(text, sizeof text, "%d%c", row, char('A' + (place - 1 + 26) % 26));
        }
        p->TextOutA(text, POINT{x, y}, 0);
        return;
    }
    case 5: {
        // Gfx_DrawControl works in device pixels, so the box is built in twips first and converted
        // as a whole.
        RECT tw{x, y + h / 10, x + bw, y + h / 10 + bh};
        RECT px;
        p->TwipToPix(&px, tw);
        // Only scales that take several answers get a check box: multi check-box scales and
        // written scales of the short multi sub-kind. The rest get a radio button.
        bool multi =
            (Scale_Kind(scale) == SC_CHECKBOX && Scale_IsMulti(scale)) ||
            (Scale_Kind(scale) == SC_WRITTEN && (scale->flags & kWrittenSubKind) == kShortMulti);
        Gfx_DrawControl(p, multi ? GFX_CHECK : GFX_RADIO, px.left, px.top, px.right, px.bottom, 0,
                        answered, 0, 0, nullptr, nullptr, POINT{0, 0}, nullptr);
        return;
    }
    case 6:
        return;
    default:
        break;
    }
    RECT box{x, y + h / 8, x + bw, y + h / 8 + bh};
    const bool thin = style == 2 || style == 4;
    // Thin styles have a fixed pen of 10 twips. The shadow styles scale theirs with the box, so a
    // box 400 wide gets a pen of 20.
    scl::UsePenTw(p, thin ? 10 : bw / 20, colour);
    p->UseBrush(LOGBRUSH{0, colour, 0});
    if (style == 2)
        p->Ellipse(box, answered);
    else if (style == 4)
        p->Rectangle(box, answered);
    else
        p->ShadowBox(box, bh / 7, answered);
    if (style == 1) {
        int face, size, bold, italic, underline, lh;
        COLORREF c;
        // The number is set in another text style, so the caller's font is saved here and must be
        // put back after the text, or whatever is drawn next would use the small style.
        p->SaveFont(&face, &size, &bold, &italic, &underline, &c, &lh);
        scl::Select(p, Scale_GetTextStyle(1));
        char text[16];
        std::snprintf(text, sizeof text, "%d", number);
        p->TextOutA(text, POINT{box.right + Scale_DigitWidth() / 4, box.top}, 0);
        p->SetFont(face, size, bold, italic, underline, c, lh, 0);
    }
    scl::Stop(src);
}

namespace {

// The drawing state of one control: the pens and brushes it made, and what
// the device context held before.
class CTL_DC {
public:
    // Selecting the stock objects is how the previous pen and brush are learnt, since the select
    // call returns what it replaces. Both p and its device context must be valid, which
    // Gfx_DrawControl checks first.
    CTL_DC(PRINTPAINT* p, const uint32_t* colours) : p_(p), dc_(p->hdc), set_(colours) {
        oldPen_ = MvGdi_SelectObject(dc_, MvGdi_GetStockObject(kStockBlackPen));
        oldBrush_ = MvGdi_SelectObject(dc_, MvGdi_GetStockObject(kStockWhiteBrush));
        oldText_ = MvGdi_GetTextColor(dc_);
        oldBkMode_ = MvGdi_GetBkMode(dc_);
    }
    ~CTL_DC() {
        // The old pen and brush go back before the loop deletes the made ones, because GDI does
        // not delete an object that is still selected into a device context.
        if (oldPen_) MvGdi_SelectObject(dc_, oldPen_);
        if (oldBrush_) MvGdi_SelectObject(dc_, oldBrush_);
        MvGdi_SetTextColor(dc_, oldText_);
        MvGdi_SetBkMode(dc_, oldBkMode_);
        for (HGDIOBJ o : made_)
            MvGdi_DeleteObject(o);
    }
    HDC Dc() const { return dc_; }
    bool HasSet() const { return set_ != nullptr; }

    COLORREF Face() const { return set_ ? set_[0] : GDIx_GetSysColor(kSysBtnFace); }
    COLORREF Highlight() const { return set_ ? set_[1] : GDIx_GetSysColor(kSysBtnHighlight); }
    // A colour set has a single dark entry, so DarkShadow and Shadow both read index 2; only the
    // system colours tell the two apart.
    COLORREF DarkShadow() const { return set_ ? set_[2] : GDIx_GetSysColor(kSys3DDkShadow); }
    COLORREF Shadow() const { return set_ ? set_[2] : GDIx_GetSysColor(kSysBtnShadow); }
    COLORREF Selected() const { return set_ ? set_[3] : kDefaultSelected; }
    COLORREF Unselected() const { return set_ ? set_[4] : kWhite; }

    // A one-pixel pen of a colour: the shared system pen when there is one.
    HPEN Pen(COLORREF c, HPEN shared = nullptr) {
        // A shared pen has a system colour, so it is used only without a colour set. It is not
        // entered in made_, which keeps the destructor from deleting a pen that others still use.
        if (shared && !set_) return shared;
        HPEN pen = MvGdi_CreatePen(LOGPEN{0, POINT{1, 0}, c});
        if (pen) made_.push_back(pen);
        return pen;
    }
    // Each call makes a new brush that lives until the CTL_DC ends. Loops should therefore fetch a
    // brush once and reuse it, as Triangle and Grip do.
    HBRUSH Brush(COLORREF c) {
        HBRUSH b = MvGdi_CreateBrush(LOGBRUSH{0, c, 0});
        if (b) made_.push_back(b);
        return b;
    }
    void Line(HPEN pen, POINT a, POINT b) {
        MvGdi_SelectObject(dc_, pen);
        POINT pts[2] = {a, b};
        // For a line from (0,0) to (4,0) this paints pixels 0 to 3, and the one-pixel fill below
        // adds pixel 4. The fill needs a brush, so the colour is read back from the pen.
        MvGdi_Polyline(dc_, pts, 2);
        // Polylines leave out their end point; the glyphs want it.
        MvGdi_FillRect(dc_, RECT{b.x, b.y, b.x + 1, b.y + 1}, Brush(PenColour(pen)));
    }
    // Top and left edges in one pen, bottom and right in another.
    void Frame(const RECT& r, HPEN topLeft, HPEN bottomRight) {
        RECT x = r;
        GDIx_BevelRect(dc_, &x, topLeft, bottomRight, 1);
    }
    void Fill(const RECT& r, COLORREF c) {
        // Tiny controls can leave nothing after shrinking, so an empty or inverted rectangle is
        // skipped before a brush is made.
        if (r.right > r.left && r.bottom > r.top) MvGdi_FillRect(dc_, r, Brush(c));
    }
    void Disc(const RECT& r, COLORREF c) {
        if (r.right <= r.left || r.bottom <= r.top) return;
        // Pen and brush share the colour, so the ellipse's outline merges with its filling.
        MvGdi_SelectObject(dc_, Pen(c));
        MvGdi_SelectObject(dc_, Brush(c));
        MvGdi_Ellipse(dc_, r);
    }
    void Outline(const RECT& r, HPEN pen) {
        POINT pts[5];
        RectToPoly(pts, r);
        MvGdi_SelectObject(dc_, pen);
        MvGdi_Polyline(dc_, pts, 5);
    }
    // One line of text centred in r, in the painter's font.
    void Text(const char* text, const RECT& r, COLORREF c, int pixHeight) {
        if (!text || !*text) return;
        int tw = p_->TextLineLen(text);
        if (tw < 0) return;
        int w = int(p_->TwipToPixWd(tw));
        // The font height may be negative, as in a Windows LOGFONT, so only its size counts here.
        int full = p_->GetPixLF();
        if (full < 0) full = -full;
        if (pixHeight > 0 && full > 0) w = w * pixHeight / full;
        int hh = pixHeight > 0 ? pixHeight : int(p_->TwipToPixHt(p_->lineHeight));
        p_->SelectFontToHdc();
        MvGdi_SetTextColor(dc_, c);
        MvGdi_SetBkMode(dc_, kBkTransparent);
        // Text wider than r spills over both sides equally: with r from 10 to 50 and w 60, x is 10
        // - 10 = 0. Nothing is clipped here.
        int x = r.left + ((r.right - r.left) - w) / 2;
        int y = r.top + ((r.bottom - r.top) - hh) / 2;
        MvGdi_TextOut(dc_, x, y, text, int(std::strlen(text)), nullptr);
    }

private:
    static COLORREF PenColour(HPEN pen) {
        LOGPEN lp{};
        // A pen that cannot be read counts as black.
        return MvGdi_GetLogPen(pen, &lp) ? lp.lopnColor : 0;
    }
    PRINTPAINT* p_;
    HDC dc_;
    const uint32_t* set_;
    HGDIOBJ oldPen_ = nullptr, oldBrush_ = nullptr;
    COLORREF oldText_ = 0;
    int oldBkMode_ = kBkTransparent;
    std::vector<HGDIOBJ> made_;
};

RECT Shrunk(RECT r, int n) {
    GDIx_ShrinkRect(&r, n);
    return r;
}

// The text height of legend buttons: smaller than the font, so that the
// legend fits beside its indicator. Large fonts lose a sixth.
int LegendHeight(int h) {
    // Heights up to 4 stay as they are. Further steps give 8 to 7, 12 to 10, 20 to 17 and 24 to
    // 20, and a larger font never ends up with a smaller legend than a smaller font does.
    if (h <= 4) return h;
    if (h <= 8) return h - 1;
    if (h <= 12) return h - 2;
    if (h <= 20) return h - 3;
    return h - h / 6;
}

void Triangle(CTL_DC& c, const RECT& r, bool up) {
    int ch = r.bottom - r.top, cw = r.right - r.left;
    // The triangle takes half the height and is built from one-pixel rows of odd width. A height
    // of 12 gives six rows of 1, 3, 5, 7, 9 and 11 pixels, widest at the bottom for up and at the
    // top for down. The width of r affects only the centre, not the size.
    int th = ch / 2;
    if (th < 1) return;
    int top = r.top + (ch - th) / 2, mid = r.left + cw / 2;
    HBRUSH black = c.Brush(kBlack);
    for (int i = 0; i < th; ++i) {
        int half = up ? i : th - 1 - i;
        MvGdi_FillRect(c.Dc(), RECT{mid - half, top + i, mid + half + 1, top + i + 1}, black);
    }
}

// Three diagonal rows of dots in the lower right corner.
void Grip(CTL_DC& c, const RECT& r) {
    HBRUSH black = c.Brush(kBlack);
    int n = std::min(r.right - r.left, r.bottom - r.top);
    // Each d is one diagonal from the bottom edge up to the right edge, with a dot on every second
    // pixel. The shorter side sets how many fit: 12 pixels give d = 2, 6 and 10 with 2, 4 and 6
    // dots. Keeping d below n holds the dots inside r.
    for (int d = 2; d < n; d += 4)
        for (int k = 0; k <= d; k += 2) {
            int x = r.right - 1 - d + k, y = r.bottom - 1 - k;
            MvGdi_FillRect(c.Dc(), RECT{x, y, x + 1, y + 1}, black);
        }
}

void Indicator(CTL_DC& c, const RECT& content, int inset, bool selected) {
    // The square's side comes from the height alone. A content height of 20 with an inset of 5
    // gives a side of 10.
    int side = (content.bottom - content.top) - 2 * inset;
    if (side < 1) return;
    RECT sq{content.left + inset, content.top + inset, content.left + inset + side,
            content.top + inset + side};
    c.Fill(sq, selected ? c.Selected() : c.Unselected());
    // With an inset of 2 or less the square is left without an outline.
    if (inset > 2) c.Outline(sq, c.Pen(c.Shadow(), GDIx_hpenBtnShadow));
}

} // namespace

void Gfx_DrawControl(PRINTPAINT* p, int type, int left, int top, int right, int bottom, int greyed,
                     int selected, int pressed, int framed, const char* text, void* icon,
                     POINT hotspot, const uint32_t* colours) {
    if (!p || !p->hdc || type < 0 || type > GFX_TOUCH_BUTTON) return;
    if (ScErr_Pending()) return;
    // The destructor of c restores the device context on every return below, so no case has to
    // clean up for itself.
    CTL_DC c(p, colours);
    const RECT r{left, top, right, bottom};
    const COLORREF greyText = GDIx_GetSysColor(kSysBtnShadow);
    // These two ask for system colours even when a colour set is given; Pen then makes its own
    // pens instead of lending the shared ones. Check box, radio button and field thus do not take
    // up the set.
    HPEN shadow = c.Pen(GDIx_GetSysColor(kSysBtnShadow), GDIx_hpenBtnShadow);
    HPEN highlight = c.Pen(GDIx_GetSysColor(kSysBtnHighlight), GDIx_hpenBtnHighlight);
    switch (type) {
    case GFX_CHECK: {
        c.Frame(r, shadow, highlight);
        c.Frame(Shrunk(r, 1), c.Pen(GDIx_GetSysColor(kSysWindowFrame), GDIx_hpenWindowFrame),
                c.Pen(GDIx_GetSysColor(kSysBtnFace), GDIx_hpenBtnFace));
        RECT in = Shrunk(r, 2);
        // A greyed box keeps whatever background is already there; its cross is still drawn when
        // selected.
        if (!greyed) c.Fill(in, kWhite);
        if (selected && in.right > in.left && in.bottom > in.top) {
            HPEN frame = c.Pen(GDIx_GetSysColor(kSysWindowFrame), GDIx_hpenWindowFrame);
            c.Line(frame, POINT{in.left, in.top}, POINT{in.right - 1, in.bottom - 1});
            c.Line(frame, POINT{in.left, in.bottom - 1}, POINT{in.right - 1, in.top});
        }
        return;
    }
    case GFX_RADIO: {
        // The two arcs share their end points at opposite corners, top right and bottom left, and
        // so split the circle into a half for each pen.
        auto halves = [&](const RECT& q, HPEN upperLeft, HPEN lowerRight) {
            if (q.right <= q.left || q.bottom <= q.top) return;
            MvGdi_SelectObject(c.Dc(), upperLeft);
            MvGdi_Arc(c.Dc(), q, POINT{q.right, q.top}, POINT{q.left, q.bottom});
            MvGdi_SelectObject(c.Dc(), lowerRight);
            MvGdi_Arc(c.Dc(), q, POINT{q.left, q.bottom}, POINT{q.right, q.top});
        };
        halves(r, shadow, highlight);
        halves(Shrunk(r, 1), c.Pen(GDIx_GetSysColor(kSysWindowFrame), GDIx_hpenWindowFrame),
               c.Pen(GDIx_GetSysColor(kSysBtnFace), GDIx_hpenBtnFace));
        RECT disc = Shrunk(r, 2);
        if (!greyed) c.Disc(disc, kWhite);
        if (selected) {
            int w = disc.right - disc.left;
            // The dot leaves a margin that shrinks with the disc: 2 pixels from a width of 9, 1 at
            // 7 or 8, none from 2 to 6. Below 2 the disc is too small to show, so the whole
            // control is filled.
            RECT dot = w >= 9 ? Shrunk(disc, 2) : w >= 7 ? Shrunk(disc, 1) : w < 2 ? r : disc;
            c.Disc(dot, kBlack);
        }
        return;
    }
    case GFX_FIELD: {
        // Pressed wins over framed, and with neither the field has no edge at all. The text is
        // black only when selected; greyed is not looked at for this type.
        if (pressed) {
            c.Frame(r, shadow, highlight);
            if (selected) c.Fill(Shrunk(r, 3), kWhite);
        } else if (framed) {
            c.Frame(r, highlight, shadow);
        }
        c.Text(text, Shrunk(r, 2), selected ? kBlack : greyText, 0);
        return;
    }
    default:
        break;
    }
    // Types 3 to 8: a face with a raised or pressed 3-D edge.
    c.Fill(r, c.Face());
    HPEN dark = c.Pen(c.DarkShadow(), GDIx_hpen3DDkShadow);
    HPEN inner = c.Pen(c.Shadow(), GDIx_hpen3DShadow);
    if (pressed) {
        c.Outline(r, dark);
        c.Outline(Shrunk(r, 1), inner);
    } else {
        c.Frame(r, c.Pen(c.Highlight(), GDIx_hpen3DHilight), dark);
        RECT in = Shrunk(r, 1);
        if (in.right > in.left && in.bottom > in.top) {
            c.Line(inner, POINT{in.left, in.bottom - 1}, POINT{in.right - 1, in.bottom - 1});
            c.Line(inner, POINT{in.right - 1, in.top}, POINT{in.right - 1, in.bottom - 1});
        }
    }
    RECT content = Shrunk(r, 2);
    // The content moves one pixel right and down with the pressed edge, so the glyph or label
    // seems to sink with the button.
    if (pressed) {
        ++content.left;
        ++content.top;
        ++content.right;
        ++content.bottom;
    }
    const COLORREF ink = greyed ? greyText : kBlack;
    const int ch = content.bottom - content.top;
    switch (type) {
    case GFX_ARROW_UP:
    case GFX_ARROW_DOWN:
        Triangle(c, content, type == GFX_ARROW_UP);
        break;
    case GFX_TRACK:
        Grip(c, content);
        break;
    case GFX_ICON_BUTTON: {
        const WINS_SYSTEM* sys = Wins_GetSystem();
        if (icon && sys && sys->DrawIcon) {
            // The icon is placed so that its hotspot, not its corner, falls on the centre of the
            // content.
            int x = (content.left + content.right) / 2 - hotspot.x;
            int y = (content.top + content.bottom) / 2 - hotspot.y;
            Wins_DrawIcon(c.Dc(), x, y, icon);
        } else {
            c.Text(text, content, ink, 0);
        }
        break;
    }
    case GFX_LEGEND_BUTTON: {
        int inset = (ch + 2) / 4;
        Indicator(c, content, inset, selected != 0);
        RECT label = content;
        // Starts the label exactly at the indicator's right edge, as inset plus side equals ch -
        // inset. For ch 20 the inset is 5, the side 10 and the label begins 15 pixels in.
        label.left += ch - inset;
        int full = p->GetPixLF();
        int h = full < 0 ? -full : full;
        int small = LegendHeight(h);
        // The smaller height must be set before Text selects the font, and the sign is kept as it
        // was. The old height goes back straight after, since the painter belongs to the caller.
        if (small != h) p->SetPixLF(full < 0 ? -small : small);
        c.Text(text, label, ink, small);
        if (small != h) p->SetPixLF(full);
        break;
    }
    case GFX_TOUCH_BUTTON:
        // The smaller inset makes a larger indicator than on a legend button: for ch 20 it is 3,
        // leaving a side of 14. No text is drawn for this type.
        Indicator(c, content, (ch + 3) / 6, selected != 0);
        break;
    default:
        break;
    }
}
