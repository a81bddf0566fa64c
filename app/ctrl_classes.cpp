// The custom window classes; every handler keeps the pending-error test of
// app/ctrl_guard.h.
#include "app/ctrl_classes.h"

#include "app/charmap.h"
#include "app/ctrl_cells.h"
#include "app/ctrl_guard.h"
#include "publish_ui/web_picbox.h"

#include <algorithm>
#include <memory>

namespace {

// Sources under which the handlers' guards report errors. The tool button and the fill swatch use
// one source for painting and another for their input and messages.
enum : uint16_t {
    kSrcRegister = 0x0100,
    kSrcArrow = 0x0101,
    kSrcGroove = 0x0103,
    kSrcPanel = 0x0104,
    kSrcPBar = 0x0105,
    kSrcRuler = 0x0106,
    kSrcTBtn = 0x0108,
    kSrcTBtnPaint = 0x010A,
    kSrcFill = 0x014A,
    kSrcFillPaint = 0x014B,
};

using Guard = CtrlGuard;

pui::Colour Sys(pui::SysColour c) {
    return pui::GetSysColour(c);
}

// A bevel of `width` lines: raised puts the light on top and left.
void Bevel(pui::Painter& p, pui::Rect r, int width, bool raised) {
    // A sunken bevel is the same drawing with the two colours swapped.
    pui::Colour lt = Sys(raised ? pui::SysColour::Highlight : pui::SysColour::Shadow);
    pui::Colour dk = Sys(raised ? pui::SysColour::Shadow : pui::SysColour::Highlight);
    // The dark lines come after the light ones, so they own the two corners where both meet,
    // bottom left and top right. Each pass then shrinks the local copy of the rectangle by one
    // pixel for the next ring.
    for (int i = 0; i < width; ++i) {
        p.Line(r.left, r.top, r.right - 1, r.top, lt);
        p.Line(r.left, r.top, r.left, r.bottom - 1, lt);
        p.Line(r.left, r.bottom - 1, r.right, r.bottom - 1, dk);
        p.Line(r.right - 1, r.top, r.right - 1, r.bottom, dk);
        r = pui::Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

// ---- panel ----

class CPanel : public pui::CustomCtl {
public:
    void OnCreate() override { Enable(false); } // never takes the focus or the mouse
    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcPanel);
        if (!g.ok) return;
        // The frame bits are tested in a fixed order and the first match wins: 0x02 gives the
        // double bevel with studs (0x01 then picks raised or sunken), 0x01 alone a thin raised
        // edge, 0x08 a line on the right, 0x04 a line at the bottom. With none of them the panel
        // gets a thin sunken edge.
        uint32_t st = ClassStyle();
        pui::Rect r = ClientRect();
        p.FillRect(r, Sys(pui::SysColour::ButtonFace));
        int border = 1;
        if (st & 0x02) {
            Bevel(p, r, 2 * border, st & 0x01);
            // Four raised studs, 4 to 10 border widths in from both edges.
            int a = 4 * border, b = 10 * border;
            for (int cx : {0, 1})
                for (int cy : {0, 1}) {
                    // In a panel of 100 by 50 pixels the left studs span x 4 to 10 and the right
                    // ones 90 to 96; the lower ones span y 40 to 46.
                    pui::Rect s{cx ? r.right - b : r.left + a, cy ? r.bottom - b : r.top + a,
                                cx ? r.right - a : r.left + b, cy ? r.bottom - a : r.top + b};
                    Bevel(p, s, border, true);
                }
        } else if (st & 0x01) {
            Bevel(p, r, border, true);
        } else if (st & 0x08) {
            p.Line(r.right - 1, r.top, r.right - 1, r.bottom, Sys(pui::SysColour::WindowFrame));
        } else if (st & 0x04) {
            p.Line(r.left, r.bottom - 1, r.right, r.bottom - 1, Sys(pui::SysColour::WindowFrame));
        } else {
            Bevel(p, r, border, false);
        }
        int bx, by;
        pui::DialogBaseUnits(bx, by);
        // About one horizontal dialog unit in pixels; a base width of 7 or 8 gives 2.
        int q = (bx + 1) / 4;
        // Bit 0x20 keeps the text one unit from the sides and one pixel from top and bottom, for
        // low panels. Otherwise the margin is two units all round, 4 pixels when q is 2.
        pui::Rect t = (st & 0x20) ? pui::Rect{r.left + q, r.top + 1, r.right - q, r.bottom - 1}
                                  : pui::Rect{r.left + 2 * q, r.top + 2 * q, r.right - 2 * q,
                                              r.bottom - 2 * q};
        p.Text(t, GetText(), Sys(pui::SysColour::ButtonText), !(st & 0x10), 0);
    }
};

// ---- groove ----

class CGroove : public pui::CustomCtl {
public:
    void OnCreate() override { Enable(false); }
    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcGroove);
        if (!g.ok) return;
        pui::Rect r = ClientRect();
        // The two bits are independent: 0x02 draws a vertical groove at the left edge, 0x01 a
        // horizontal one along the top. With both set the horizontal lines are drawn over the
        // vertical ones where they cross.
        if (ClassStyle() & 0x02) {
            p.Line(r.left, r.top, r.left, r.bottom, pui::Rgb(0, 0, 0));
            p.Line(r.left + 1, r.top, r.left + 1, r.bottom, pui::Rgb(255, 255, 255));
            p.Line(r.left + 2, r.top, r.left + 2, r.bottom, pui::Rgb(192, 192, 192));
        }
        if (ClassStyle() & 0x01) {
            p.Line(r.left, r.top, r.right, r.top, pui::Rgb(128, 128, 128));
            p.Line(r.left, r.top + 1, r.right, r.top + 1, pui::Rgb(255, 255, 255));
        }
    }
};

// ---- arrow ----

class CArrow : public pui::CustomCtl {
public:
    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcArrow);
        if (!g.ok) return;
        pui::Rect r = ClientRect();
        // The pressed state lives in style bit 0x10, which OnMessage sets and clears, so painting
        // needs no state of its own. Bit 0x01 points the arrow right instead of down.
        bool pressed = ClassStyle() & 0x10;
        bool right = ClassStyle() & 0x01;
        if (!pressed) p.FillRect(r, Sys(pui::SysColour::ButtonFace));
        int w = r.Width(), h = r.Height();
        // The shaft runs a quarter to three quarters across, up to the middle;
        // the head spans the whole width. Pointing down: turned a quarter.
        auto pt = [&](int along, int across) {
            // Points are given as a distance in the pointing direction and one across it; swapping
            // the pair lets one outline serve both directions.
            return right ? std::pair<int, int>{along, across} : std::pair<int, int>{across, along};
        };
        int len = right ? w : h, wide = right ? h : w;
        // Pointing right in 40 by 20 pixels, the corners are (0,5), (20,5), (20,0), (39,10),
        // (20,19), (20,15) and (0,15).
        std::pair<int, int> poly[] = {pt(0, wide / 4),       pt(len / 2, wide / 4),
                                      pt(len / 2, 0),        pt(len - 1, wide / 2),
                                      pt(len / 2, wide - 1), pt(len / 2, 3 * wide / 4),
                                      pt(0, 3 * wide / 4)};
        if (pressed) {
            pui::Colour fill = Sys(pui::SysColour::Window);
            // The shaft is filled by one-pixel strips at right angles to the pointing direction.
            // The end point is pushed one pixel further across, as the line calls here give an end
            // one past the last pixel.
            for (int a = 0; a < len / 2; ++a) {
                auto s = pt(a, wide / 4), e = pt(a, 3 * wide / 4);
                p.Line(s.first, s.second, e.first + (right ? 0 : 1), e.second + (right ? 1 : 0),
                       fill);
            }
            for (int a = len / 2; a < len; ++a) {
                // Half the head's width at this distance, shrinking evenly to the tip. With len 40
                // and wide 20 it is 10 at a = 20, 5 at a = 30 and 0 at a = 39.
                int half = (len - a) * wide / 2 / std::max(1, len - len / 2);
                auto s = pt(a, wide / 2 - half), e = pt(a, wide / 2 + half);
                p.Line(s.first, s.second, e.first + (right ? 0 : 1), e.second + (right ? 1 : 0),
                       fill);
            }
        }
        // The first three edges, from the back of the shaft to the tip along the top (the left
        // side when pointing down), are light and the other four dark. The modulo closes the
        // outline from the last corner to the first.
        for (size_t i = 0; i < 7; ++i) {
            auto a = poly[i], b = poly[(i + 1) % 7];
            pui::Colour c = Sys(i < 3 ? pui::SysColour::Highlight : pui::SysColour::Shadow);
            p.Line(a.first, a.second, b.first, b.second, c);
        }
    }

protected:
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        // Commands are consumed here and answered with 0, also while an error is pending; other
        // messages go to the base class.
        if (msg != CTRL_WM_COMMAND) return CustomCtl::OnMessage(msg, wParam, lParam);
        Guard g(kSrcArrow);
        if (!g.ok) return 0;
        // IDOK presses (shown at once), 0 releases.
        SetClassStyle(wParam == 1 ? (ClassStyle() | 0x10) : (ClassStyle() & ~0x10u));
        Update();
        return 0;
    }
};

// ---- tool button ----

// One pressed button at a time: the tracking state is shared by all.
struct TBtnTrack {
    int state = 0; // 0 idle, 2 pressed inside, 4 pressed outside
    // Client rectangle taken at the press; OnMouseMove tests the pointer against it for as long as
    // the button is held.
    pui::Rect rect;
    // The window that had the focus before the press. It may be gone by the release, so Release
    // tests it before handing the focus back.
    pui::Wnd* prevFocus = nullptr;
    bool timer = false;
} g_track;

// The program's resources hold no icons, so the button draws its frame and
// state without a picture.
class CToolButton : public pui::CustomCtl {
public:
    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcTBtnPaint);
        if (!g.ok) return;
        // Style bits: 0x01 the button can hold a check, 0x02 checked, 0x10 pressed, 0x20 flat,
        // 0x40 repeating while held. The picture depends on these and the enabled state alone, so
        // the handlers change the style and then call Update.
        uint32_t st = ClassStyle();
        pui::Rect r = ClientRect();
        p.FillRect(r, Sys(pui::SysColour::ButtonFace));
        // A checked button looks held down even with no mouse press on it.
        bool down = (st & 0x10) || (st & 0x02);
        bool flat = st & 0x20;
        pui::Colour frame = Sys(pui::SysColour::WindowFrame);
        // Tested before the down state, so a disabled button looks raised even when it is checked.
        if (!IsEnabled()) {
            p.FrameRect(r, Sys(pui::SysColour::ButtonFace));
            Bevel(p, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 2, true);
            if (!flat)
                for (int d = 4; d < r.Width() + r.Height(); d += 2)
                    p.Line(r.left + 4 + std::max(0, d - r.Height()),
                           r.top + 4 + std::min(d, r.Height() - 8),
                           r.left + 4 + std::min(d, r.Width() - 8),
                           r.top + 4 + std::max(0, d - r.Width()), Sys(pui::SysColour::ButtonFace));
            return;
        }
        if (down) {
            p.FrameRect(r, frame);
            if (!flat) {
                p.FrameRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, frame);
                Bevel(p, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4}, 1, false);
            } else {
                p.Line(r.left + 1, r.top + 1, r.right - 1, r.top + 1, Sys(pui::SysColour::Shadow));
                p.Line(r.left + 1, r.top + 1, r.left + 1, r.bottom - 1,
                       Sys(pui::SysColour::Shadow));
            }
        } else {
            p.FrameRect(r, frame);
            if (!flat) {
                Bevel(p, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 2, true);
                // The second bevel, sunken inside the raised one, gives the face a rim.
                Bevel(p, {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3}, 1, false);
            } else {
                Bevel(p, {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, 1, true);
            }
        }
    }

    void OnMouseDown(int, int) override {
        Guard g(kSrcTBtn);
        if (!g.ok) return;
        g_track.state = 2;
        g_track.rect = ClientRect();
        // A checked button is already drawn down, so it needs no pressed bit.
        if (!(ClassStyle() & 0x02)) Pressed(true);
        CaptureMouse(true);
        // Must be read before SetFocus takes the focus, or the button itself would be remembered
        // and the focus would not go back.
        g_track.prevFocus = pui::GetFocus();
        SetFocus();
        // A repeating button reports its first click at the press and further ones from OnTimer,
        // so a short press still counts once.
        if (ClassStyle() & 0x40) {
            SetTimer(4, 50);
            g_track.timer = true;
            NotifyParent(pui::Notify::Clicked);
        }
    }

    void OnMouseMove(int x, int y, bool buttonDown) override {
        Guard g(kSrcTBtn);
        // Without a press in progress, moves are ignored.
        if (!g.ok || !buttonDown || !g_track.state) return;
        bool inside = x >= 0 && y >= 0 && x < g_track.rect.right && y < g_track.rect.bottom;
        if (inside && g_track.state == 4) {
            g_track.state = 2;
            Pressed(true);
        } else if (!inside && g_track.state == 2) {
            // Leaving the button lifts it but does not end the press: the state becomes 4, and
            // coming back in makes it 2 again and pushes the button down.
            g_track.state = 4;
            Pressed(false);
        }
    }

    void OnMouseUp(int, int) override {
        Guard g(kSrcTBtn);
        if (!g.ok || !g_track.state) return;
        StopTimer();
        int was = g_track.state;
        // Cleared before capture and focus are given back, so a move that arrives from then on
        // finds no press in progress.
        g_track.state = 0;
        Release();
        // A release outside is no click; the look was already lifted when the pointer left.
        if (was != 2) return;
        if (ClassStyle() & 0x01)
            SendMessage(CTRL_BM_SETCHECK, 1, 0);
        else
            Pressed(false);
        // The clicks of a repeating button went out during the press, so its release has a notice
        // of its own; a plain button reports its one click here.
        if (ClassStyle() & 0x40)
            NotifyParent(pui::Notify::Custom, CTRL_NOTICE_RELEASED);
        else
            NotifyParent(pui::Notify::Clicked);
    }

    void OnCancelMode() override {
        Guard g(kSrcTBtn);
        if (!g.ok) return;
        StopTimer();
        // A cancelled press sends no click. A repeating button held inside still sends the
        // released notice, so the parent learns that the repetition has ended.
        bool inside = g_track.state == 2;
        g_track.state = 0;
        Pressed(false);
        Release();
        if (inside && (ClassStyle() & 0x40))
            NotifyParent(pui::Notify::Custom, CTRL_NOTICE_RELEASED);
    }

protected:
    void OnTimer(int id) override {
        Guard g(kSrcTBtn);
        if (!g.ok || id != 4) return;
        // Ticks with the pointer outside send nothing, but the timer keeps running, so the clicks
        // resume when the pointer returns.
        if (g_track.state == 2) NotifyParent(pui::Notify::Clicked);
    }

    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        if (msg == CTRL_BM_GETCHECK) {
            Guard g(kSrcTBtn);
            // A button without bit 0x01 holds no check and answers 0.
            return g.ok && (ClassStyle() & 0x01) && (ClassStyle() & 0x02) ? 1 : 0;
        }
        if (msg == CTRL_BM_SETCHECK) {
            Guard g(kSrcTBtn);
            // Ignored for buttons that cannot hold a check and for values other than 0 and 1.
            if (!g.ok || !(ClassStyle() & 0x01) || wParam > 1) return 0;
            SetClassStyle(wParam ? (ClassStyle() | 0x02) : (ClassStyle() & ~0x02u));
            Update();
            return 0;
        }
        return CustomCtl::OnMessage(msg, wParam, lParam);
    }

private:
    void Pressed(bool on) {
        SetClassStyle(on ? (ClassStyle() | 0x10) : (ClassStyle() & ~0x10u));
        Update();
    }
    void StopTimer() {
        // The flag records whether this press started a timer, so a button that does not repeat
        // has none to stop.
        if (g_track.timer) KillTimer(4);
        g_track.timer = false;
    }
    void Release() {
        CaptureMouse(false);
        if (pui::IsWindow(g_track.prevFocus)) g_track.prevFocus->SetFocus();
        g_track.prevFocus = nullptr;
    }
};

// ---- fill swatch ----

class CFillSwatch : public pui::CustomCtl {
public:
    int pattern = 0;
    pui::Colour colour = 0;
    // 0 idle, 2 while the mouse button is down, 1 after a release.
    int state = 0;

    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcFillPaint);
        if (!g.ok) return;
        pui::Rect r = ClientRect();
        // The check box takes a sixth of the width, rounded to the nearest pixel: 60 pixels give
        // 10, 63 give 11.
        int box = (r.Width() + 3) / 6;
        pui::Colour black = pui::Rgb(0, 0, 0);
        pui::Rect check{r.left, r.top, r.left + box, r.bottom};
        // Black stands for checked and white for unchecked; a disabled swatch shows neither.
        p.FillRect(check, !IsEnabled()            ? Sys(pui::SysColour::ButtonFace)
                          : (ClassStyle() & 0x40) ? black
                                                  : pui::Rgb(255, 255, 255));
        p.FrameRect(check, black);
        pui::Rect fill{r.left + box, r.top, r.right, r.bottom};
        // Pattern brushes come from bitmaps 23229 + n, which the resources
        // do not hold: a patterned swatch shows the button face.
        p.FillRect(fill, pattern == 0 ? colour : Sys(pui::SysColour::ButtonFace));
        p.FrameRect(fill, black);
    }

    void OnMouseDown(int, int) override {
        Guard g(kSrcFill);
        if (!g.ok) return;
        state = 2;
        CaptureMouse(true);
        if (HasFocus())
            Invalidate();
        else
            SetFocus();
    }

    void OnMouseUp(int, int) override {
        Guard g(kSrcFill);
        if (!g.ok || state == 0) return;
        state = 1;
        CaptureMouse(false);
        // With either of the two low bits set, a click flips the check bit 0x40. This comes before
        // the notice, so a parent that asks for the check in its handler gets the new value.
        if (ClassStyle() & 0x03) {
            SetClassStyle(ClassStyle() ^ 0x40);
            Update();
        }
        NotifyParent(pui::Notify::Clicked);
    }

    void OnDoubleClick(int, int) override {
        Guard g(kSrcFill);
        if (g.ok) NotifyParent(pui::Notify::Custom, CTRL_NOTICE_DBLCLK);
    }

    void OnCancelMode() override {
        Guard g(kSrcFill);
        if (!g.ok) return;
        // A cancelled press leaves the check as it was and sends no notice.
        if (state == 2 || state == 4) {
            Invalidate();
            state = 0;
            CaptureMouse(false);
        }
    }

protected:
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        if (msg == CTRL_FILL_SET || msg == CTRL_BM_GETCHECK || msg == CTRL_BM_SETCHECK) {
            Guard g(kSrcFill);
            if (!g.ok) return 0;
            // Returns before Update, as a query changes nothing on screen.
            if (msg == CTRL_BM_GETCHECK) return (ClassStyle() & 0x40) ? 1 : 0;
            if (msg == CTRL_BM_SETCHECK) {
                SetClassStyle(wParam ? (ClassStyle() | 0x40) : (ClassStyle() & ~0x40u));
            } else {
                pattern = int(wParam);
                colour = pui::Colour(lParam);
            }
            Update();
            return 0;
        }
        return CustomCtl::OnMessage(msg, wParam, lParam);
    }
};

// ---- progress bar ----

class CProgressBar : public pui::CustomCtl {
public:
    // Total, position and filled width in pixels; the width is kept so that a step can be compared
    // with what is already drawn.
    CTRL_PBAR_STATE st{0, 0, 0};

    // The area inside the three-pixel frame. Painting and the width calculation both use it, so a
    // full bar ends exactly at the frame.
    pui::Rect Bar() const {
        pui::Rect r = ClientRect();
        return {r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
    }

    void OnPaint(pui::Painter& p) override {
        Guard g(kSrcPBar);
        if (!g.ok) return;
        pui::Rect r = ClientRect();
        for (int i = 0; i < 3; ++i) {
            pui::Rect f{r.left + i, r.top + i, r.right - i, r.bottom - i};
            pui::Colour lt = i < 2 ? Sys(pui::SysColour::Highlight) : Sys(pui::SysColour::Light);
            pui::Colour dk = Sys(pui::SysColour::Shadow);
            p.Line(f.left, f.top, f.right, f.top, dk);
            p.Line(f.left, f.top, f.left, f.bottom, dk);
            p.Line(f.left, f.bottom - 1, f.right, f.bottom - 1, lt);
            p.Line(f.right - 1, f.top, f.right - 1, f.bottom, lt);
        }
        pui::Rect b = Bar();
        p.FillRect(b, pui::Rgb(255, 255, 255));
        // A position beyond the total gives a width larger than the bar; the minimum stops the
        // fill at the right edge.
        p.FillRect({b.left, b.top, std::min(b.right, b.left + st.filled), b.bottom},
                   pui::Rgb(255, 0, 0));
    }

protected:
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        if (msg != CTRL_WM_COMMAND) return CustomCtl::OnMessage(msg, wParam, lParam);
        Guard g(kSrcPBar);
        if (!g.ok) return 0;
        // The command id is in the low word; the high word is ignored.
        switch (wParam & 0xFFFF) {
        case CTRL_PBAR_TOTAL:
            // A new total also restarts the bar from empty, so it has to be sent before any
            // position. A negative total counts as 0.
            st.total = lParam < 0 ? 0 : int32_t(lParam);
            st.position = 0;
            st.filled = 0;
            Invalidate();
            return 0;
        case CTRL_PBAR_POS:
        case CTRL_PBAR_ADVANCE: {
            // Until a positive total is set, positions are dropped; this also keeps the division
            // below from a zero divisor.
            if (st.total <= 0) return 0;
            st.position = (wParam & 0xFFFF) == CTRL_PBAR_POS ? int32_t(lParam)
                                                             : st.position + int32_t(lParam);
            // Rounded to the nearest pixel: position 3 of 8 on a bar 194 pixels wide is 72.75,
            // which gives 73.
            int w = int(double(st.position) / st.total * Bar().Width() + 0.5);
            // Repaints only when the width changes by a pixel, so many small steps cost few
            // repaints.
            if (w != st.filled) {
                st.filled = w;
                Update(); // at once: the operation runs on this thread
            }
            return 0;
        }
        }
        return 0;
    }
};

// ---- ruler ----

class CRuler : public pui::CustomCtl {
public:
    void OnCreate() override { Enable(false); }
    void OnPaint(pui::Painter&) override {
        Guard g(kSrcRuler);
        if (!g.ok) return;
        // The ruler draws nothing; a request to paint one is a fault.
        if (g.u) g.u->_ErrStat_report(kSrcRuler, MVERR_DATA);
    }
};

template <class T> pui::CustomFactory Make() {
    // Every call of the factory makes a new control, owned by the pointer it returns.
    return [] { return std::unique_ptr<pui::CustomCtl>(new T); };
}

} // namespace

void Ctrl_RegisterClasses(MV_HINSTANCE, int skip) {
    if (skip) return;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    // With an error pending nothing is registered, the cells control, character map and picture
    // box included. Without a registered error object the test is left out and registration goes
    // ahead.
    if (u && !vc::Enter(u, kSrcRegister)) return;
    pui::RegisterControlClass("QKCtrl_Arrow", Make<CArrow>());
    pui::RegisterControlClass("QKCtrl_Dip", Make<CGroove>());
    pui::RegisterControlClass("QKCtrl_Panel", Make<CPanel>());
    pui::RegisterControlClass("QKCtrl_TBtn", Make<CToolButton>());
    pui::RegisterControlClass("QKCtrl_CFill", Make<CFillSwatch>());
    pui::RegisterControlClass("QKCtrl_PBar", Make<CProgressBar>());
    pui::RegisterControlClass("DV_Ruler", Make<CRuler>());
    Cells_RegisterClass();
    CharMap_RegisterClass();
    WebPicBox_Register();
}

bool Ctrl_GetPBarState(pui::Wnd* bar, CTRL_PBAR_STATE* out) {
    // The cast fails for a null pointer and for a window of another class; the result is then
    // false and *out keeps its contents.
    auto* b = dynamic_cast<CProgressBar*>(bar);
    if (!b || !out) return false;
    *out = b->st;
    return true;
}
