/*
 * Implements a list control that draws tiles of kind 16 as a table of one to four columns and lets
 * the user select, band-select, scroll and drag them. CCells holds everything in one CELLS_CTRL,
 * which Cells_GetState exposes and the parent replaces through CELLS_SETSTATE. Changing the list
 * marks cells pending; the next paint runs Layout, which gives them tops and heights in list
 * units, and Cells_CellRect turns those into pixels for painting, hit testing and dropping alike.
 * Mouse down starts a drag or band, moves and a timer feed Track, and mouse up applies the result
 * and notifies the parent.
 */
#include "app/ctrl_cells.h"

#include "app/ctrl_guard.h"
#include "render/cellgroup.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_move.h"
#include "util/paint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The guarded methods open a CtrlGuard with one of these numbers and stop short of their work when
// its ok is false.
enum : uint16_t {
    kSrcCreate = 0x0117,
    kSrcLayout = 0x0118,
    kSrcPaint = 0x0119,
    kSrcKey = 0x011A,
    kSrcDown = 0x011B,
    kSrcTrack = 0x011C,
    kSrcUp = 0x011D,
    kSrcVScroll = 0x011E,
    kSrcSetState = 0x011F,
    kSrcSelectTile = 0x0120,
    kSrcSetFont = 0x0121,
    kSrcReadOnly = 0x0122,
    kSrcHitTest = 0x0124,
    kSrcTimer = 0x0125,
    kSrcDblClk = 0x0126,
    kSrcHScroll = 0x0128,
};

// Cell tops and heights are kept in units, but topLine and lastLine count whole lines, so the
// scroll offset in units is topLine * kLine.
constexpr int kLine = 9; // vertical units per line
constexpr int kTimerDrag = 2;
// Bits of a tile's own flags, not of the control's. Bits 6 and 7 of the same word hold the text
// alignment that DrawCell reads.
constexpr uint16_t kPending = 0x0001, kHandleBelow = 0x0002, kSelectable = 0x0010,
                   kMovable = 0x0020;

// Tile numbers start at 1. The null result for a number out of range or another tile kind is what
// callers use to end a search or reject a list.
TILE_SMALL* Cell(const CELLS_CTRL* st, int n) {
    const TILE_LIST* l = st->tiles;
    if (!l || n < 1 || n > l->count || !l->tiles) return nullptr;
    auto* t = static_cast<TILE_SMALL*>(l->tiles[n - 1].rcd);
    return t && t->kind == 16 ? t : nullptr;
}
int Count(const CELLS_CTRL* st) {
    return st->tiles ? st->tiles->count : 0;
}
// The control's flags word packs the layout mode in bits 2 to 4 and the column count in bits 5 to
// 7.
int LayoutMode(const CELLS_CTRL* st) {
    return (st->flags >> 2) & 7;
}
// The clamp keeps the count within the four entries of colWidthPx and colWidthDu, whatever the
// three bits hold.
int Columns(const CELLS_CTRL* st) {
    return std::clamp((st->flags >> 5) & 7, 1, 4);
}
// Column 0 stands for "no such cell", so a caller may ask about the tile after the last one
// without checking the count.
int Col(const CELLS_CTRL* st, int n) {
    TILE_SMALL* t = Cell(st, n);
    return t ? t->cell5 : 0;
}

// Dialog units of the list to pixels and back.
int Hx(const CELLS_CTRL* st, int du) {
    return du * st->baseX / 4;
}
// Integer division rounds towards zero, so converting there and back can lose a unit: with baseY
// 14, 9 units give 15 pixels, and DuY turns 15 pixels into 8 units.
int Vy(const CELLS_CTRL* st, int du) {
    return du * st->baseY / 8;
}
int DuY(const CELLS_CTRL* st, int px) {
    return st->baseY > 0 ? px * 8 / st->baseY : 0;
}
int DuX(const CELLS_CTRL* st, int px) {
    return st->baseX > 0 ? px * 4 / st->baseX : 0;
}

// Right and bottom edges are exclusive, so rectangles that merely share an edge do not intersect.
bool Intersects(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const RECT& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
pui::Rect ToRect(const RECT& r) {
    return pui::Rect{r.left, r.top, r.right, r.bottom};
}

// The colour of one of the shared drawing objects, with the colour it is
// made with when the objects were not created.
pui::Colour BrushColour(HBRUSH b, pui::Colour fallback) {
    LOGBRUSH lb;
    return MvGdi_GetLogBrush(b, &lb) ? pui::Colour(lb.lbColor) : fallback;
}
pui::Colour PenColour(HPEN p, pui::Colour fallback) {
    LOGPEN lp;
    return MvGdi_GetLogPen(p, &lp) ? pui::Colour(lp.lopnColor) : fallback;
}
// At least one pixel, so that the selection frame and the handles keep a visible and clickable
// size when the global width is 0.
int HotWd() {
    return std::max(1, GDIx_nHotFrameWd);
}
int HotHt() {
    return std::max(1, GDIx_nHotFrameHt);
}

// Draws every second pixel from the start point; the end point is excluded. Lines are taken as
// horizontal when both y values agree and as vertical otherwise.
void DottedLine(pui::Painter& p, int x1, int y1, int x2, int y2, pui::Colour c) {
    if (y1 == y2)
        for (int x = x1; x < x2; x += 2)
            p.FillRect({x, y1, x + 1, y1 + 1}, c);
    else
        for (int y = y1; y < y2; y += 2)
            p.FillRect({x1, y, x1 + 1, y + 1}, c);
}
void DottedFrame(pui::Painter& p, const RECT& r, pui::Colour c) {
    DottedLine(p, r.left, r.top, r.right, r.top, c);
    DottedLine(p, r.left, r.bottom - 1, r.right, r.bottom - 1, c);
    DottedLine(p, r.left, r.top, r.left, r.bottom, c);
    DottedLine(p, r.right - 1, r.top, r.right - 1, r.bottom, c);
}
// A frame of thickness (w, h) inside r.
void ThickFrame(pui::Painter& p, const RECT& r, int w, int h, pui::Colour c) {
    p.FillRect({r.left, r.top, r.right, r.top + h}, c);
    p.FillRect({r.left, r.bottom - h, r.right, r.bottom}, c);
    p.FillRect({r.left, r.top, r.left + w, r.bottom}, c);
    p.FillRect({r.right - w, r.top, r.right, r.bottom}, c);
}

// The control owns st.tiles and frees it when destroyed. st.dragMode is the state of the mouse: 0
// idle, 1 moving a cell by its handle, 5 stretching a band; the tracking methods do nothing in
// state 0.
class CCells : public pui::CustomCtl {
public:
    CELLS_CTRL st{};

    ~CCells() override { Tile_FreeList(&st.tiles); }

    // Starts with an empty list in mode 1 with one column, so painting and keys work before the
    // parent sends a state.
    void OnCreate() override {
        CtrlGuard g(kSrcCreate);
        if (!g.ok) return;
        Tile_NewList(&st.tiles, 4);
        st.flags = Cells_LayoutFlags(1, 1);
        Reset();
    }

    // ---- state ----

    void Reset() {
        // CELLS_SETSTATE copies a whole structure over st, so the window pointer and the scroll
        // position are set again here. The base units come before the columns because column
        // widths are derived from baseX, and the client area before them because the last column
        // fills it.
        st.wnd = this;
        st.topLine = 0;
        st.lastLine = 1;
        // A provisional range; Layout sets the real one once the total height is known.
        SetVScroll(0, 1, 0);
        for (int n = 1; n <= Count(&st); ++n)
            if (TILE_SMALL* t = Cell(&st, n)) t->flags |= kPending;
        ComputeBase();
        ReadClient();
        ComputeColumns();
    }
    // Derives the units from the font height, ignoring its sign: a height of -13 gives baseX 7 and
    // baseY 14. Without a readable font the dialog base units serve instead.
    void ComputeBase() {
        LOGFONT lf;
        if (st.font && MvGdi_GetLogFont(st.font, &lf)) {
            int h = std::max(1, int(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight));
            st.baseX = (h + 1) / 2;
            st.baseY = 2 * st.baseX;
        } else {
            int bx, by;
            pui::DialogBaseUnits(bx, by);
            st.baseX = bx;
            st.baseY = by;
        }
    }
    // Leaves out the strip of the vertical scroll bar, which a read-only control does not show.
    // The width never falls below 0, even when the control is narrower than the bar.
    void ReadClient() {
        pui::Rect r = ClientRect();
        int bar = (st.flags & CELLS_READONLY) ? 0 : VScrollWidth();
        st.client = RECT{r.left, r.top, std::max(r.left, r.right - bar), r.bottom};
    }
    // The last column takes what the others leave, so its own entry in colWidthDu is not read.
    // With baseX 7, a client width of 300 pixels and widths of 40 and 60 units in three columns,
    // the result is 70, 105 and 125 pixels.
    void ComputeColumns() {
        int cols = Columns(&st), used = 0;
        for (int i = 0; i < 4; ++i)
            st.colWidthPx[i] = 0;
        for (int i = 0; i < cols - 1; ++i) {
            st.colWidthPx[i] = Hx(&st, st.colWidthDu[i]);
            used += st.colWidthPx[i];
        }
        st.colWidthPx[cols - 1] = std::max(0, int(st.client.right - st.client.left) - used);
    }

    // ---- layout ----

    bool AnyPending() const {
        for (int n = 1; n <= Count(&st); ++n)
            if (TILE_SMALL* t = Cell(&st, n); t && (t->flags & kPending)) return true;
        return false;
    }
    // Modes 3 and 4 are laid out with exactly four columns; OnPaint raises an error for them when
    // there are fewer.
    bool LayoutApplies() const {
        int mode = LayoutMode(&st);
        return mode == 1 || mode == 2 || ((mode == 3 || mode == 4) && Columns(&st) == 4);
    }
    // Lays the cells out when any waits for it; false after raising 0xD011.
    bool Layout() {
        // Works row by row: a row is a stack of one or more column-1 cells followed by one cell
        // for each further column. Stacked cells are one line high, and the others stretch over
        // the whole stack. Three cells in column 1 get tops 0, 9 and 18, the column-2 cell beside
        // them top 0 and height 27, and the next row starts at 27.
        CtrlGuard g(kSrcLayout);
        if (!g.ok) return false;
        if (!LayoutApplies() || !AnyPending()) return true;
        int count = Count(&st), cols = Columns(&st);
        int top = 0, n = 1, lastCol1 = 0;
        while (n <= count) {
            int rowTop = top, running = top, rowH = 0;
            // Also catches a tile that Cell rejects, since its column reads as 0; the loop below
            // can then use the tile pointer without a null test.
            if (Col(&st, n) != 1) {
                g.Raise(MVERR_DATA);
                return false;
            }
            while (n <= count && Col(&st, n) == 1) {
                TILE_SMALL* t = Cell(&st, n);
                // A cell that is not pending keeps its stored top and height, but its height still
                // counts towards the row.
                if (t->flags & kPending) {
                    t->cell2 = uint16_t(running);
                    t->cell4 = kLine;
                    t->flags &= ~kPending;
                }
                running += t->cell4;
                rowH += t->cell4;
                // Clears last pass's handle mark, so that after the loop just the final column-1
                // cell can carry kHandleBelow.
                t->flags &= ~uint16_t(0x0006);
                lastCol1 = n++;
            }
            int h = std::max(rowH, kLine);
            for (int k = 0; k < cols - 1 && n <= count; ++k, ++n) {
                int c = Col(&st, n);
                if (c < 2 || c > 4) { // a column-1 cell while the row needs more, or no column
                    g.Raise(MVERR_DATA);
                    return false;
                }
                TILE_SMALL* t = Cell(&st, n);
                if (t->flags & kPending) {
                    t->cell2 = uint16_t(rowTop);
                    t->flags &= ~kPending;
                }
                // The height is stored in eight bits and capped: a stack of 29 lines is 261 units
                // high and is stored as 255, while the next row still starts after the full 261.
                t->cell4 = uint8_t(std::min(h, 255));
                t->flags &= ~uint16_t(0x0006);
            }
            top = rowTop + h;
        }
        if ((st.flags & CELLS_HANDLEBELOW) && lastCol1) Cell(&st, lastCol1)->flags |= kHandleBelow;
        // A list that has cells but no selection gets its first cell selected, which gives the
        // arrow keys a starting point. The parent is not told.
        if (count && st.tiles->selCount == 0) {
            Tile_Select(st.tiles, 1, 0, 0);
            st.topLine = 0;
        }
        // The page size counts a partly visible line, and the scroll range lets the end of the
        // list rise clear of the bottom edge. For a list of 180 units in a view of 90,
        // linesPerPage is 11 and lastLine is 12.
        int clientH = DuY(&st, st.client.bottom - st.client.top);
        st.linesPerPage = (clientH + kLine) / kLine;
        st.lastLine = std::max(1, (top - clientH) / kLine + 2);
        st.topLine = std::clamp(int(st.topLine), 0, int(st.lastLine));
        SetVScroll(0, st.lastLine, st.topLine);
        return true;
    }

    // ---- painting ----

    int Current(int* mode) const {
        int m = 0;
        int n = Tile_GetNthSel(st.tiles, 1, &m, nullptr);
        if (mode) *mode = m;
        return n;
    }
    bool Active() const { return HasFocus() && IsEnabled() && !(st.flags & CELLS_READONLY); }

    void OnPaint(pui::Painter& p) override {
        CtrlGuard g(kSrcPaint);
        if (!g.ok) return;
        bool ro = st.flags & CELLS_READONLY;
        // The bar is shown or hidden before the client area is read, and the columns follow from
        // that area. A change of size or of the read-only state thus takes effect at the next
        // paint.
        ShowVScroll(!ro);
        ReadClient();
        ComputeColumns();
        pui::Rect all = ClientRect();
        // The background is filled before the checks, so a list that cannot be laid out leaves an
        // empty control and not stale cells.
        p.FillRect(all,
                   ro ? pui::GetSysColour(pui::SysColour::ButtonFace) : pui::Rgb(255, 255, 255));
        int mode = LayoutMode(&st);
        if ((mode == 3 || mode == 4) && Columns(&st) < 4) {
            g.Raise(MVERR_DATA);
            return;
        }
        // Layout has to succeed before the loop, because the rectangles below are built from the
        // tops and heights it stores.
        if (!Layout()) return;
        int curMode = 0, cur = Current(&curMode);
        for (int n = 1; n <= Count(&st); ++n) {
            RECT r;
            if (!Cells_CellRect(&st, n, false, &r)) continue;
            if (Intersects(r, st.client)) DrawCell(p, n, r, cur == n && curMode == 0);
            TILE_SMALL* t = Cell(&st, n);
            // The handle is a strip under the cell: filled when it is the selection, dotted while
            // the control merely has the focus, and absent when read-only.
            if (!ro && (t->flags & kHandleBelow)) {
                RECT h{r.left, r.bottom, r.right, r.bottom + HotHt()};
                pui::Colour hot = BrushColour(GDIx_hbrHotTile, pui::Rgb(255, 128, 64));
                if (cur == n && curMode == 1)
                    p.FillRect(ToRect(h), hot);
                else if (HasFocus())
                    DottedFrame(p, h, PenColour(GDIx_hpenUnselTile, pui::Rgb(0, 0, 255)));
            }
        }
        DrawTracking(p);
    }

    // Draws number, text, borders and selection in that order, so the selection frame covers the
    // borders.
    void DrawCell(pui::Painter& p, int n, const RECT& r, bool current) {
        TILE_SMALL* t = Cell(&st, n);
        int col = t->cell5, digits = st.numWidth[col - 1];
        pui::Colour black = pui::Rgb(0, 0, 0);
        int mode = LayoutMode(&st);
        // The number is padded with zeros to the width of its column: 7 with a width of 3 prints
        // as "007:". A width of 0 or a number of 0 or less prints nothing.
        if (int32_t(t->cell8) > 0 && digits) {
            char num[24];
            std::snprintf(num, sizeof num, "%0*d:", digits, int(int32_t(t->cell8)));
            p.Text(pui::Rect{r.left + Vy(&st, 2), r.top + Vy(&st, 1), r.right, r.bottom}, num,
                   black, false, 0);
        }
        if (t->text && MORVELL_UTIL::Registered()) {
            // One byte more than the 200 characters asked for, which leaves room for the
            // terminating zero.
            char plain[201] = {};
            MORVELL_UTIL::Registered()->PtcToAnsi(plain, t->text, 200);
            int align = (t->flags >> 6) & 3;
            // Left-aligned text starts after the space of the number, four units a digit plus
            // five: three digits give 17 units, or 29 pixels with baseX 7. Centred text ignores
            // that space and uses the full cell width.
            pui::Rect tr{r.left + Hx(&st, digits * 4 + 5), r.top + Vy(&st, 1), r.right, r.bottom};
            if (align == 1) tr.left = r.left;
            if (align >= 2) tr.right = r.right - Vy(&st, 2);
            p.Text(tr, plain, black, false, align >= 2 ? 2 : align);
        }
        // Cells stacked in the same row are parted by a dotted line in modes 1 and 2. The last
        // cell of the list gets a solid one, since Col gives 0 for the tile after it.
        bool dotted = col == 1 && (mode == 1 || mode == 2) && Col(&st, n + 1) == 1;
        if (dotted)
            DottedLine(p, r.left, r.bottom - 1, r.right, r.bottom - 1,
                       PenColour(GDIx_hpenUnselTile, pui::Rgb(0, 0, 255)));
        else
            p.Line(r.left, r.bottom - 1, r.right, r.bottom - 1, black);
        p.Line(r.right - 1, r.top, r.right - 1, r.bottom, black);
        // With the border this makes a double rule to the right of column 1.
        if (col == 1 && (mode == 3 || mode == 4))
            p.Line(r.right - 3, r.top, r.right - 3, r.bottom, black);
        if (!current) return;
        pui::Colour frame =
            Active() ? BrushColour(GDIx_hbrHotTile, pui::Rgb(255, 128, 64)) : pui::Rgb(0, 0, 255);
        ThickFrame(p, r, HotWd(), HotHt(), frame);
        // The filled corner marks the move handle and has the same size as the area for which
        // HitTest returns 4.
        if ((t->flags & kMovable) && HasFocus())
            p.FillRect({r.left, r.top, r.left + 2 * HotWd(), r.top + 2 * HotHt()}, frame);
    }

    // The drag frame, the insertion mark and the band, drawn over the cells.
    void DrawTracking(pui::Painter& p) {
        if (st.dragMode == 1) {
            pui::Colour drag = PenColour(GDIx_hpenDrag, pui::Rgb(0, 0, 0));
            if (st.dragCur.right > st.dragCur.left) p.FrameRect(ToRect(st.dragCur), drag);
            if (st.insCur.right > st.insCur.left)
                p.FillRect(ToRect(st.insCur), PenColour(GDIx_hpenIns, pui::Rgb(0, 128, 128)));
        } else if (st.dragMode == 5) {
            DottedFrame(p, BandPixels(), PenColour(GDIx_hpenSelect, pui::Rgb(0, 0, 0)));
        }
    }

    // ---- selection ----

    void Choose(int n, int mode) {
        Tile_ClearSel(st.tiles, 0);
        Tile_Select(st.tiles, n, mode, 0);
        Tell(CELLS_SELCHANGED, 0);
        Invalidate();
    }
    // The parent receives the address of the live state, not a copy.
    void Tell(uint32_t msg, uintptr_t wParam) {
        if (Parent()) Parent()->SendMessage(msg, wParam, reinterpret_cast<intptr_t>(&st));
    }
    bool Selectable(int n) const {
        TILE_SMALL* t = Cell(&st, n);
        return t && (t->flags & kSelectable);
    }

    // Returns true for keys the control has used up. The paging keys scroll without moving the
    // selection, while the arrow keys move it to the nearest selectable cell.
    bool OnKeyDown(int key) override {
        CtrlGuard g(kSrcKey);
        if (!g.ok || (st.flags & CELLS_READONLY)) return false;
        switch (key) {
        case pui::kKeyEnter:
        case pui::kKeyInsert:
        case pui::kKeyDelete:
            Tell(CELLS_KEY, uintptr_t(key));
            return true;
        case pui::kKeyPageUp:
            Scroll(pui::kSbPageUp, 0);
            return true;
        case pui::kKeyPageDown:
            Scroll(pui::kSbPageDown, 0);
            return true;
        case pui::kKeyEnd:
            Scroll(pui::kSbBottom, 0);
            return true;
        case pui::kKeyHome:
            Scroll(pui::kSbTop, 0);
            return true;
        default:
            break;
        }
        // With no selection the arrow keys are still taken, but do nothing.
        int cur = Current(nullptr);
        if (!cur)
            return key == pui::kKeyLeft || key == pui::kKeyRight || key == pui::kKeyUp ||
                   key == pui::kKeyDown;
        int count = Count(&st), next = 0;
        // Left and right walk the list in tile order and so can pass from the end of one row to
        // the start of the next.
        if (key == pui::kKeyLeft || key == pui::kKeyRight) {
            int step = key == pui::kKeyLeft ? -1 : 1;
            for (int n = cur + step; n >= 1 && n <= count && !next; n += step)
                if (Selectable(n)) next = n;
        } else if (key == pui::kKeyUp || key == pui::kKeyDown) {
            // Up and down skip cells of other columns. The view follows by a single line when the
            // new cell's top lies outside it.
            int step = key == pui::kKeyUp ? -1 : 1, col = Col(&st, cur);
            for (int n = cur + step; n >= 1 && n <= count && !next; n += step)
                if (Col(&st, n) == col && Selectable(n)) next = n;
            if (next) {
                int top = Cell(&st, next)->cell2;
                if (top < st.topLine * kLine)
                    Scroll(pui::kSbLineUp, 0);
                else if (top >= (st.topLine + st.linesPerPage) * kLine)
                    Scroll(pui::kSbLineDown, 0);
            }
        } else {
            return false;
        }
        if (next && next != cur) Choose(next, 0);
        return true;
    }

    // ---- scrolling ----

    void Scroll(int code, int pos) {
        CtrlGuard g(kSrcVScroll);
        if (!g.ok) return;
        pui::WaitCursor wait;
        int line = st.topLine;
        switch (code) {
        case pui::kSbLineUp:
            line -= 1;
            break;
        case pui::kSbLineDown:
            line += 1;
            break;
        case pui::kSbPageUp:
            line -= std::max(1, int(st.linesPerPage));
            // linesPerPage is 0 until a layout has run; a page then counts as one line.
            break;
        case pui::kSbPageDown:
            line += std::max(1, int(st.linesPerPage));
            break;
        case pui::kSbThumbPosition:
        case pui::kSbThumbTrack:
            line = pos;
            break;
        case pui::kSbTop:
            line = 0;
            break;
        case pui::kSbBottom:
            line = st.lastLine;
            break;
        default:
            return;
        }
        // Whatever the request, the line is brought into range before the bar and the painting use
        // it, so stepping past an end has no effect.
        st.topLine = std::clamp(line, 0, int(st.lastLine));
        SetVScroll(0, st.lastLine, st.topLine);
        Invalidate();
    }
    // Serves the parent's CELLS_SELECTTILE. Unlike Choose it sends no CELLS_SELCHANGED back. It
    // relies on the tops and the page size that the last layout left.
    void SelectAndShow(int n) {
        CtrlGuard g(kSrcSelectTile);
        if (!g.ok) return;
        TILE_SMALL* t = Cell(&st, n);
        if (!t) {
            g.Raise(MVERR_RANGE);
            return;
        }
        Tile_ClearSel(st.tiles, 0);
        Tile_Select(st.tiles, n, 0, 0);
        int viewTop = st.topLine * kLine, viewLines = std::max(1, int(st.linesPerPage));
        int viewBottom = viewTop + DuY(&st, st.client.bottom - st.client.top);
        int line = st.topLine;
        if (t->cell2 < viewTop)
            line = t->cell2 / kLine - viewLines * 2 / 3;
        else if (t->cell2 + t->cell4 > viewBottom)
            line = t->cell2 / kLine - viewLines / 3;
        if (line != st.topLine) {
            st.topLine = std::clamp(line, 0, int(st.lastLine));
            SetVScroll(0, st.lastLine, st.topLine);
        }
        Invalidate();
    }

    // ---- mouse ----

    // 0 outside, 1 the client area, 3 a cell, 4 the selected cell's move
    // handle, 9 the handle below a cell.
    int HitTest(int x, int y, int* tile) {
        *tile = 0;
        // Rejects the scroll bar strip too, because st.client leaves it out.
        if (!Inside(st.client, x, y)) return 0;
        int cur = Current(nullptr);
        for (int n = 1; n <= Count(&st); ++n) {
            RECT r;
            if (!Cells_CellRect(&st, n, false, &r)) continue;
            TILE_SMALL* t = Cell(&st, n);
            if (Inside(r, x, y)) {
                *tile = n;
                if (n == cur && (t->flags & kMovable) && x < r.left + 2 * HotWd() &&
                    y < r.top + 2 * HotHt())
                    return 4;
                return 3;
            }
            // The clickable strip is twice as high as the painted one, which makes the thin handle
            // easier to hit.
            if ((t->flags & kHandleBelow) && x >= r.left && x < r.right && y >= r.bottom &&
                y < r.bottom + 2 * HotHt()) {
                *tile = n;
                return 9;
            }
        }
        return 1;
    }

    void OnMouseDown(int x, int y) override {
        CtrlGuard g(kSrcDown);
        if (!g.ok || (st.flags & CELLS_READONLY) || st.dragMode) return;
        // The area may have changed since the last paint, and the hit test depends on it.
        ReadClient();
        // A click that gives the control the focus goes on to act on the cell as well.
        if (!HasFocus()) {
            if (!Inside(st.client, x, y)) return;
            SetFocus();
        }
        int n = 0, hit = HitTest(x, y, &n);
        if (hit == 0) return;
        st.pressTile = n;
        if (hit == 9) {
            Choose(n, 1);
            return;
        }
        if (hit == 4) {
            // The rectangle for dragging widens a column-2 cell to the right edge of the client
            // area. The offsets keep the grabbed point of the frame under the mouse.
            RECT r;
            Cells_CellRect(&st, n, true, &r);
            if (Cell(&st, n)->flags & kPending) {
                g.Raise(MVERR_DATA);
                return;
            }
            st.dragMode = 1;
            st.offsetX = x - r.left;
            st.offsetY = y - r.top;
            st.dragCur = r;
            st.insCur = RECT{};
            st.dropTarget = 0;
            st.prevCursor = int32_t(pui::SetCursor(pui::Cursor::Move));
            st.cursorState = 4;
            // The value 3 makes Track shift the mouse point by one pixel each way while the move
            // cursor is shown.
            st.hotSpotFix = 3;
        } else {
            st.dragMode = 5;
            // The band is held in list units, so its anchor stays with the cells when the view
            // scrolls. A plain click also takes this path, as a band without extent.
            st.bandAnchor = ToList(x, y);
            st.bandEnd = st.bandAnchor;
            CaptureMouse(true);
        }
        st.autoScroll = 0;
        lastX_ = x;
        lastY_ = y;
        // The timer keeps tracking while the mouse rests outside the client area, which is what
        // keeps automatic scrolling going.
        SetTimer(kTimerDrag, 50);
        Invalidate();
    }
    bool LayoutModeMoves() const {
        int mode = LayoutMode(&st);
        return mode >= 2 && mode <= 4;
    }
    POINT ToList(int x, int y) const {
        return POINT{DuX(&st, x - st.client.left),
                     DuY(&st, y - st.client.top) + st.topLine * kLine};
    }
    // The trip through list units rounds, so an edge may differ from the mouse by some pixels:
    // with baseX 7, pixel 10 becomes unit 5 and then pixel 8. The band is at least one pixel each
    // way, so a click without movement can still meet a cell in DropBand.
    RECT BandPixels() const {
        auto px = [&](POINT p) {
            return POINT{st.client.left + Hx(&st, p.x),
                         st.client.top + Vy(&st, p.y - st.topLine * kLine)};
        };
        POINT a = px(st.bandAnchor), b = px(st.bandEnd);
        RECT r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
        if (r.right <= r.left) r.right = r.left + 1;
        if (r.bottom <= r.top) r.bottom = r.top + 1;
        return r;
    }

    void OnMouseMove(int x, int y, bool) override {
        if (!st.dragMode) return;
        // Kept without the cursor correction, because Track applies that itself on each call,
        // including those from the timer.
        lastX_ = x;
        lastY_ = y;
        Track(x, y);
    }
    void OnTimer(int id) override {
        if (id != kTimerDrag || !st.dragMode) return;
        CtrlGuard g(kSrcTimer);
        if (!g.ok) return;
        // Scrolling comes before tracking, so that the band end and the drop target are worked out
        // from the new top line.
        if (st.autoScroll == 1)
            Scroll(pui::kSbLineUp, 0);
        else if (st.autoScroll == 2)
            Scroll(pui::kSbLineDown, 0);
        Track(lastX_, lastY_);
    }

    void Track(int x, int y) {
        CtrlGuard g(kSrcTrack);
        if (!g.ok) return;
        if (st.hotSpotFix == 3) {
            --x;
            --y;
        }
        st.dragPrev = st.dragCur;
        st.insPrev = st.insCur;
        st.autoScroll = 0;
        // Scrolling is requested only while there is something left in that direction; the next
        // timer tick carries it out.
        if (y < st.client.top && st.topLine > 0)
            st.autoScroll = 1;
        else if (y >= st.client.bottom && st.topLine < st.lastLine)
            st.autoScroll = 2;
        if (st.dragMode == 5) {
            st.bandEnd = ToList(x, y);
        } else if (st.dragMode == 1 && LayoutModeMoves()) {
            int w = st.dragCur.right - st.dragCur.left, h = st.dragCur.bottom - st.dragCur.top;
            st.dragCur =
                RECT{x - st.offsetX, y - st.offsetY, x - st.offsetX + w, y - st.offsetY + h};
            // The target follows the top edge of the dragged frame, not the mouse point.
            int edge = DuY(&st, st.dragCur.top - st.client.top) + st.topLine * kLine;
            st.dropTarget = FindTarget(edge);
            st.insCur = MarkAt(st.dropTarget);
        }
        Invalidate();
    }

    // The drop target for the top edge of the dragged frame (list units).
    int FindTarget(int edge) const {
        int count = Count(&st), mode = LayoutMode(&st);
        int dragCol = Col(&st, st.pressTile);
        // Mode 2 inserts between rows, so the edge has to be close to the top of a column-1 cell.
        // With tops 0, 9 and 18, an edge of 7 gives the second cell (6 to 12), while 4 or 5 gives
        // no target. Close to the end of the last one the answer is count + 1, meaning after the
        // list.
        if (mode == 2) {
            int lastFirst = 0;
            for (int n = 1; n <= count; ++n) {
                TILE_SMALL* t = Cell(&st, n);
                if (t->cell5 != 1) continue;
                int above = n == 1 ? 4 : 3;
                if (edge >= t->cell2 - above && edge <= t->cell2 + 3) return n;
                lastFirst = n;
            }
            if (lastFirst) {
                TILE_SMALL* t = Cell(&st, lastFirst);
                int bottom = t->cell2 + t->cell4;
                if (edge >= bottom - 3 && edge <= bottom + 4) return count + 1;
            }
            return 0;
        }
        // Otherwise the targets are column-2 cells. A dragged column-2 cell goes between them and
        // needs an edge within 3 units of a top; a cell of another column is dropped onto one and
        // accepts its full height.
        for (int n = 1; n <= count; ++n) {
            TILE_SMALL* t = Cell(&st, n);
            if (t->cell5 != 2) continue;
            if (dragCol == 2) {
                if (edge >= t->cell2 - 3 && edge <= t->cell2 + 3) return n;
            } else if (edge >= t->cell2 && edge < t->cell2 + t->cell4) {
                return n;
            }
        }
        return 0;
    }
    RECT MarkAt(int target) const {
        if (!target) return RECT{};
        int mode = LayoutMode(&st);
        RECT r;
        // A target after the list has no cell, so the mark is placed at the bottom of the last
        // one.
        if (target > Count(&st)) {
            if (!Count(&st) || !Cells_CellRect(&st, Count(&st), false, &r)) return RECT{};
            r.left = st.client.left;
            r.top = r.bottom;
        } else if (!Cells_CellRect(&st, target, false, &r)) {
            return RECT{};
        }
        bool line = mode == 2 || Col(&st, st.pressTile) == 2;
        if (line) {
            // Centres the bar on the row's edge: with a thickness of 4 and an edge at 100 it
            // covers 98 to 101.
            int t = r.top - HotHt() / 2;
            return RECT{mode == 2 ? st.client.left : r.left, t, st.client.right, t + HotHt()};
        }
        return r; // a frame of hot-frame thickness; drawn filled in the mark colour
    }

    void OnMouseUp(int x, int y) override {
        if (!st.dragMode) return;
        CtrlGuard g(kSrcUp);
        // The mode is copied and the drag ended before anything else, even when the guard fails,
        // so timer, cursor and capture are not left behind. The parent's handlers, called from the
        // drop, then find the control idle.
        int mode = st.dragMode;
        st.dragMode = 0;
        st.autoScroll = 0;
        KillTimer(kTimerDrag);
        if (st.cursorState == 4) pui::SetCursor(pui::Cursor(st.prevCursor));
        st.cursorState = 0;
        st.hotSpotFix = 0;
        CaptureMouse(false);
        if (!g.ok) return;
        // Releasing outside the client area abandons the band or the move.
        if (Inside(st.client, x, y)) {
            if (mode == 5)
                DropBand();
            else if (mode == 1 && st.dropTarget)
                DropMove();
        }
        st.dropTarget = 0;
        st.dragCur = st.insCur = st.dragPrev = st.insPrev = RECT{};
        Invalidate();
    }

    // Picks the first selectable cell in list order that the band touches, however many it covers.
    void DropBand() {
        RECT band = BandPixels();
        for (int n = 1; n <= Count(&st); ++n) {
            RECT r;
            if (!Selectable(n) || !Cells_CellRect(&st, n, false, &r) || !Intersects(r, band))
                continue;
            int m = 0;
            // When that cell is already the sole selection, nothing is sent to the parent.
            if (Current(&m) != n || m != 0 || st.tiles->selCount != 1) Choose(n, 0);
            return;
        }
    }

    void DropMove() {
        int mode = LayoutMode(&st), n = st.pressTile, target = st.dropTarget;
        int first = 0, count = 0;
        if (mode == 2) {
            // A whole row moves, found by counting back to its column 1: with three columns, tile
            // 8 in column 2 gives the run 7 to 9.
            first = n - (Col(&st, n) - 1);
            count = Columns(&st);
        } else {
            if (Col(&st, n) == 2) {
                int cell = 0;
                Tile_FindCellLevels(st.tiles, n, &first, &cell);
                if (!first || !cell) return;
                // The run goes from first up to two tiles after cell: first 5 and cell 7 make 5
                // tiles, 5 to 9. The target is likewise moved back to the first tile of its own
                // run.
                count = cell + 2 - first + 1;
                int tFirst = 0;
                Tile_FindCellLevels(st.tiles, target, &tFirst, nullptr);
                if (!tFirst) return;
                target = tFirst;
            } else {
                first = n;
                count = 1;
                // Finds the start of the last column-1 stack. A target directly after it is
                // replaced by that start: with two rows of four single cells, lastFirst is 5 and
                // target 6 becomes 5.
                if (mode == 3) {
                    int lastFirst = 0;
                    for (int i = 1; i <= Count(&st); ++i)
                        if (Col(&st, i) == 1 && (i == 1 || Col(&st, i - 1) != 1)) lastFirst = i;
                    if (lastFirst && target == lastFirst + 1) target = lastFirst;
                }
            }
        }
        // The run must lie wholly within the list before the tiles are moved.
        if (first < 1 || first + count - 1 > Count(&st)) return;
        Tile_MoveKind16Run(st.tiles, target, first, count);
        Tell(CELLS_MOVED, 0);
    }

    // Sent in the read-only state as well, but not during a drag.
    void OnDoubleClick(int, int) override {
        CtrlGuard g(kSrcDblClk);
        if (!g.ok || st.dragMode) return;
        Tell(CELLS_DBLCLK, 1);
    }

    // ---- messages ----

    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        switch (msg) {
        case CELLS_SETSTATE: {
            CtrlGuard g(kSrcSetState);
            auto* from = reinterpret_cast<CELLS_CTRL*>(lParam);
            if (!g.ok) return 0;
            if (!from) {
                g.Raise(MVERR_NULL_OBJECT);
                return 0;
            }
            // The old list is freed unless the caller hands back the same one, which would
            // otherwise be destroyed just before use. The sender's structure must be a separate
            // one, because its list pointer is cleared after the copy.
            if (from->tiles != st.tiles) Tile_FreeList(&st.tiles);
            // The drag state and the font belong to the control, so they are carried across the
            // copy.
            int32_t drag = st.dragMode;
            HFONT font = st.font;
            st = *from;
            from->tiles = nullptr; // the list is the control's now
            st.dragMode = drag;
            st.font = font;
            Reset();
            Invalidate();
            return 0;
        }
        case CELLS_SETREADONLY: {
            CtrlGuard g(kSrcReadOnly);
            if (!g.ok) return 0;
            // Only the lowest bit of wParam counts. The repaint takes care of the scroll bar and
            // the column widths.
            st.flags = uint16_t((st.flags & ~CELLS_READONLY) | (wParam & 1));
            Invalidate();
            return 0;
        }
        case CELLS_SELECTTILE:
            SelectAndShow(int(lParam));
            return 0;
        case CELLS_WM_SETFONT: {
            CtrlGuard g(kSrcSetFont);
            if (!g.ok) return 0;
            // The handle is stored but not deleted by the control. Tops and heights are in units
            // that do not depend on the font, so no cell becomes pending; the pixel column widths
            // do depend on it and are computed again.
            st.font = reinterpret_cast<HFONT>(wParam);
            ComputeBase();
            ComputeColumns();
            if (lParam) Invalidate();
            return 0;
        }
        case CELLS_WM_GETFONT:
            return reinterpret_cast<intptr_t>(st.font);
        case CELLS_WM_GETDLGCODE:
            return 0x0001; // the arrow keys
        case pui::kMsgVScroll:
            // The low word is the scroll code and the high word the thumb position, a line number.
            Scroll(int(wParam & 0xFFFF), int((wParam >> 16) & 0xFFFF));
            return 0;
        case pui::kMsgHScroll: {
            CtrlGuard g(kSrcHScroll);
            if (g.ok) g.Raise(0x5005); // the control has no horizontal bar
            return 0;
        }
        default:
            return CustomCtl::OnMessage(msg, wParam, lParam);
        }
    }
    void OnEnable(bool) override { Invalidate(); }

private:
    int lastX_ = 0, lastY_ = 0;
};

} // namespace

// Each control created under this name gets its own CCells and with it its own state.
void Cells_RegisterClass() {
    pui::RegisterControlClass("QKCtrl_Cells",
                              [] { return std::unique_ptr<pui::CustomCtl>(new CCells); });
}

// Null for a null pointer or a window of another class. The state is part of the control and lives
// no longer than it.
CELLS_CTRL* Cells_GetState(pui::Wnd* ctl) {
    auto* c = dynamic_cast<CCells*>(ctl);
    return c ? &c->st : nullptr;
}

// Uses the client area, column widths and top line as last computed, and does not clip: a cell
// scrolled out of view gives a rectangle outside the client area, which callers test for
// themselves.
bool Cells_CellRect(const CELLS_CTRL* st, int n, bool dragged, RECT* out) {
    TILE_SMALL* t = st ? Cell(st, n) : nullptr;
    if (!t || t->cell5 < 1 || t->cell5 > 4 || !out) return false;
    int left = st->client.left;
    for (int i = 0; i < t->cell5 - 1; ++i)
        left += st->colWidthPx[i];
    int right = left + st->colWidthPx[t->cell5 - 1];
    if (dragged && t->cell5 == 2) right = st->client.right;
    // Top and bottom are converted separately from list units, so a cell's bottom equals the top
    // of the one below and rounding leaves no gap. With baseY 16 and topLine 1, a cell at 18 with
    // height 9 covers 18 to 36 pixels below the client top.
    int top = st->client.top + Vy(st, t->cell2 - st->topLine * kLine);
    int bottom = st->client.top + Vy(st, t->cell2 + t->cell4 - st->topLine * kLine);
    *out = RECT{left, top, right, bottom};
    return true;
}
