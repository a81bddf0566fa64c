/*
 * Changes or reads one document, or walks the document list, on behalf of menus, dialogs and
 * views. The entry points mostly take the error object from U(), return early when an error is
 * already pending, check their arguments and then write fields of the document or its settings.
 * Positions, scroll ranges and scroll bars go through the hooks of DocFmt_Hooks(), so no window
 * call is made here directly. Scrolling collects the selected tiles' pieces in twips, has them
 * turned into view coordinates and moves the scroll fields first, the bars and the origin
 * afterwards. The selection functions read either the object tree's record or the tile list that
 * SelList picks for the view mode.
 */
#include "project/docview.h"

#include <cstring>

#include "platform/base/codec.h"
#include "platform/ui/system.h"
#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docnotice.h"
#include "project/kiosk.h"
#include "project/pagearr.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_access.h"
#include "tiles/tile_refs.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"
#include "util/paint.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcSetMode = 0x527D,
    kSrcModeCmd = 0x526E,
    kSrcScroll = 0x527E,
    kSrcHasView = 0x529F,
    kSrcExSumm = 0x52EC,
    kSrcDataTable = 0x52EE,
    kSrcAutoNum = 0x5235,
    kSrcFrameMode = 0x5236,
    kSrcFrameSize = 0x5237,
    kSrcNextSel = 0x5297,
    kSrcScrollBars = 0x52A2,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

// ---- Scrolling ----

struct PIECE {
    // A piece is ranked by page and twips, but tested and scrolled to by view, which stays zero
    // until ToView fills it.
    int page;
    DOC_VIEW_RECT twips;
    DOC_VIEW_RECT view;
};

// Fills p.view from p.page and p.twips, so a change to twips has to come before this call. A false
// result means that p.view must not be used.
bool ToView(const DOCUMENT* d, PIECE& p) {
    return Hook_Call(kSrcScroll, DocFmt_Hooks().pageRectToView, d, p.page, &p.twips, &p.view);
}

// Earlier piece first: lower page, then higher top, then further left.
bool Earlier(const PIECE& a, const PIECE& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.twips.top != b.twips.top) return a.twips.top < b.twips.top;
    return a.twips.left < b.twips.left;
}
// Ranks by the bottom and right edges where Earlier ranks by top and left, so a tall piece that
// starts first may also be the one that ends last.
bool Later(const PIECE& a, const PIECE& b) {
    if (a.page != b.page) return a.page > b.page;
    if (a.twips.bottom != b.twips.bottom) return a.twips.bottom > b.twips.bottom;
    return a.twips.right > b.twips.right;
}

// The piece shrunk by a quarter of its size on each side meets the client.
bool Visible(const DOC_VIEW_RECT& r, const DOC_VIEW_RECT& c) {
    // A piece from 0 to 100 counts as 25 to 75: with the client starting at 70 it is visible, at
    // 80 it is not, although a strip of 20 still shows.
    const int32_t qw = (r.right - r.left) / 4, qh = (r.bottom - r.top) / 4;
    const int32_t l = r.left + qw, rt = r.right - qw, t = r.top + qh, b = r.bottom - qh;
    return l < c.right && rt > c.left && t < c.bottom && b > c.top;
}

// Both ends are zeroed first, so a hook that writes nothing leaves the range 0 to 0, for which
// Clamp gives 0.
void Range(uint16_t src, const DOCUMENT* d, int bar, int* min, int* max) {
    *min = *max = 0;
    Hook_Call(src, DocFmt_Hooks().scrollRange, d, bar, min, max);
}

// A range of 6 or less counts as nothing to scroll and gives min: position 4 in 0 to 6 becomes 0,
// while 130 in 0 to 100 becomes 100.
int Clamp(int pos, int min, int max) {
    if (max - min <= 6) return min;
    return pos < min ? min : pos > max ? max : pos;
}

// New position of one axis: the earliest edge to the near side when it lies
// before the view, else the latest edge to the far side when it lies beyond.
int Follow(int pos, int32_t earlyNear, int32_t lateFar, int32_t clientNear, int32_t clientFar) {
    // The near side is tested first, so a selection larger than the view shows its beginning. With
    // pos 500, a near edge at 450 and the client starting at 500 the result is 450; a far edge 100
    // beyond the client gives 600.
    if (earlyNear < clientNear) return pos + (earlyNear - clientNear);
    if (lateFar > clientFar) return pos + (lateFar - clientFar);
    return pos;
}

// ---- Report decimals ----

struct DECIMALS {
    // Place of one decimals field in the report flag word: mask applies after the shift and is
    // also the largest value that fits, and own is the separate bit that says the report has its
    // own setting.
    int shift;
    uint32_t mask;
    uint32_t own;
};
// Bits 10 to 11 hold the count decimals (0 to 3), 12 to 14 the percent and 15 to 17 the statistic
// decimals (0 to 7 each). The fields adjoin, so widening one runs into the next.
constexpr DECIMALS kCount = {10, 3, RPT_OWN_COUNT_DEC};
constexpr DECIMALS kPercent = {12, 7, RPT_OWN_PERCENT_DEC};
constexpr DECIMALS kStat = {15, 7, RPT_OWN_STAT_DEC};

// Without the own bit the stored digits are ignored and -1 is returned. Flags of 0x40800 have the
// count's own bit and 2 in bits 10 to 11, which gives 2.
int GetDecimals(const DOCUMENT* d, const DECIMALS& k) {
    if (!d || !d->rpt || !(d->rpt->flags & k.own)) return -1;
    return int((d->rpt->flags >> k.shift) & k.mask);
}

int SetDecimals(DOCUMENT* d, int value, int own, const DECIMALS& k) {
    if (!d || !d->rpt) return 0;
    uint32_t& f = d->rpt->flags;
    // Going back to automatic clears just the own bit; the digits stay in their field and apply
    // again if own is set later with a value out of range.
    if (!own) {
        f &= ~k.own;
        return 0;
    }
    f |= k.own;
    // A value outside the field, such as 4 for the count, is not stored, as it would spill into
    // the neighbouring bits; the own bit is set all the same.
    if (value >= 0 && uint32_t(value) <= k.mask)
        f = (f & ~(k.mask << k.shift)) | (uint32_t(value) << k.shift);
    return 0;
}

// Shared by both refresh setters: which is the report type bit that must already be set, bit the
// refresh flag to change. Any other document fails with 0xD005 and stays unchanged.
int SetRefresh(DOCUMENT* d, int on, uint32_t which, uint32_t bit, uint16_t src) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, src)) return TopErr(u);
    if (!d) return Fail(u, src, 0xD003);
    if (Doc_Kind(d) != DOC_RPT || !d->rpt || !(d->rpt->flags & which)) return Fail(u, src, 0xD005);
    if (on) {
        // Switching on also marks the body's tiles for update, starting from 0; switching off
        // leaves the tiles alone.
        d->rpt->flags |= bit;
        if (d->body) Tile_MarkUpdFrom(d->body, 0, 4, d->owner);
    } else {
        d->rpt->flags &= ~bit;
    }
    return Leave(u, src);
}

// Zeroes the whole buffer and copies at most n - 1 characters, so the result is terminated, longer
// text is cut and nothing of an earlier, longer text remains. Null gives an empty text.
void CopyLevel(char* dst, const char* src, size_t n) {
    std::memset(dst, 0, n);
    if (src) std::strncpy(dst, src, n - 1);
}

// ---- The object tree's selection record ----

struct TREE_SEL_VIEW {
    // The defaults mean no tree selection. items points into the treeSel block itself, so a view
    // must not be kept once that block is changed or freed.
    int doc = 0;
    int count = 0;
    const uint8_t* items = nullptr;
};

TREE_SEL_VIEW TreeSel(const DOC_LIST* l) {
    TREE_SEL_VIEW v;
    const uint8_t* b = static_cast<const uint8_t*>(l->treeSel);
    const long size = Size(U(), b);
    // Ten bytes of header come before the entries, so a smaller block has no readable count.
    if (!b || size < 10) return v;
    v.doc = pbase::LoadI16(b + 4);
    v.count = pbase::LoadI16(b + 8);
    // Never more entries than the block holds.
    const long room = (size - 10) / 2;
    if (v.count < 0) v.count = 0;
    if (v.count > room) v.count = int(room);
    v.items = b + 10;
    return v;
}

// The tile list whose selection the view mode shows. Other modes, such as the preview, give null,
// which callers treat as nothing selected.
TILE_LIST* SelList(const DOCUMENT* d) {
    if (d->viewMode == DOC_VIEW_PAGE_GRAPHICS) return d->pageGraphics;
    if (d->viewMode == DOC_VIEW_INLINE) return d->body;
    return nullptr;
}

} // namespace

// ---- View modes ----

int Doc_SetViewMode(DOCUMENT* d, int mode, int noRepaint) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetMode)) return TopErr(u);
    if (!d) return Fail(u, kSrcSetMode, 0xD003);
    if (mode < 0 || mode > 2) return Fail(u, kSrcSetMode, 0xD005);
    // Remembers the page view being left, 1 or 2. Leaving the preview changes nothing here, so the
    // last page view survives a visit to it.
    if (mode != d->viewMode && (d->viewMode == 1 || d->viewMode == 2))
        d->lastPageViewMode = d->viewMode;
    d->viewMode = mode;
    // With noRepaint set, the view keeps showing the old mode until the caller has it repainted.
    if (!noRepaint) View_InvalidateDoc(d, d->owner, nullptr);
    return 0;
}

int Doc_SetViewModeCmd(DOCUMENT* d, int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcModeCmd)) return TopErr(u);
    if (!d) return Fail(u, kSrcModeCmd, 0xD003);
    // Executive summaries and data tables refuse both page views, and a questionnaire with web
    // settings refuses page graphics. A refusal beeps and returns 0 without reporting an error, so
    // 0 does not prove that the mode changed.
    const bool generated = d->rpt && (d->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE));
    if ((mode == 1 && Doc_Kind(d) == DOC_QSTNR && Doc_WebSettings(d)) ||
        ((mode == 1 || mode == 2) && generated)) {
        pui::Beep();
        return 0;
    }
    if (Doc_SetViewMode(d, mode, 0) == 0) Proj_SetChanged(PROJ_CHG_OTHER);
    return Leave(u, kSrcModeCmd);
}

// Brings the inline view to its selected tiles if none of their pieces is reasonably visible. It
// finds the first and last piece, lets Follow and Clamp work out each axis, then stores the
// position and updates bars and origin.
int Doc_ScrollToSelection(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScroll)) return TopErr(u);
    if (!d) return 0;
    if (d->viewMode == 3) return Fail(u, kSrcScroll, 0xD011);
    if (d->viewMode != DOC_VIEW_INLINE) return 0;
    // Without a layout there are no piece positions to scroll to, so a repaint is requested and
    // the scroll position stays.
    if (!(d->viewFlags & DOC_VIEW_LAID_OUT)) {
        View_InvalidateDoc(d, d->owner, nullptr);
        return 0;
    }
    TILE_LIST* body = d->body;
    if ((d->viewFlags & DOC_VIEW_BUILT) || !body || body->selCount <= 0) return 0;
    const DOC_FORMAT_HOOKS& h = DocFmt_Hooks();
    int mode = 0;
    // The mode of the first selected tile decides the extra room for all pieces: bit 2 widens them
    // and bit 1 heightens them by two hot frames, scaled by xDiv and yDiv to the twips of the
    // rectangles.
    Tile_GetNthSel(body, 1, &mode, nullptr);
    const int growX = (mode & 2) ? 2 * GDIx_nHotFrameWd * d->xDiv : 0;
    const int growY = (mode & 1) ? 2 * GDIx_nHotFrameHt * d->yDiv : 0;
    // Starts as an empty rectangle at the scroll position, which the hook replaces with the client
    // area in the same view coordinates as the pieces.
    DOC_VIEW_RECT client = {d->xScroll, d->yScroll, d->xScroll, d->yScroll};
    Hook_Call(kSrcScroll, h.clientRect, d, &client);
    if (Pending(u)) return TopErr(u);

    PIECE first = {}, last = {};
    bool any = false, visible = false;
    auto take = [&](PIECE p) {
        // The frame's room is added before ToView, so that it takes part in the visibility test
        // and in the far edge to scroll to.
        p.twips.right += growX;
        p.twips.bottom += growY;
        if (!ToView(d, p)) return;
        if (Visible(p.view, client)) visible = true;
        if (!any || Earlier(p, first)) first = p;
        if (!any || Later(p, last)) last = p;
        any = true;
    };
    QST_STORE* store = Qst_ProjectStore();
    int cursor = 0;
    while (int n = Tile_NextSel(body, &cursor, 0)) {
        TILE_REF ref;
        Tile_GetRef(body, &ref, n, store);
        const int kind = Tile_GetKind(&ref);
        // Tiles of these kinds can be split, so their pieces are asked for by index until there is
        // no more; the others have one rectangle.
        if (kind >= 6 && kind <= 15) {
            TILE_POS pos;
            for (int i = 0; Doc_TilePieceRect(d, i, &pos, &ref, nullptr); i++)
                take({pos.page, {pos.left, pos.top, pos.right, pos.bottom}, {}});
        } else {
            TILE_POS pos;
            Tile_GetPos(&ref, &pos);
            take({pos.page, {pos.left, pos.top, pos.right, pos.bottom}, {}});
        }
        // Cleared before the error check, so that an early return leaves no reference behind.
        Tile_ClearRef(&ref, 0);
        if (Pending(u)) return Leave(u, kSrcScroll);
    }
    // One visible piece is enough to leave the view where it is, even if the rest of the selection
    // lies outside.
    if (!any || visible) return 0;
    int minX, maxX, minY, maxY;
    Range(kSrcScroll, d, DOCFMT_HORZ, &minX, &maxX);
    Range(kSrcScroll, d, DOCFMT_VERT, &minY, &maxY);
    // With the client at 1000 to 1600 and a selection from 1900 to 2000, Follow moves 1000 by 400
    // to 1400; a range ending at 1300 then holds it at 1300.
    const int y =
        Clamp(Follow(d->yScroll, first.view.top, last.view.bottom, client.top, client.bottom), minY,
              maxY);
    const int x =
        Clamp(Follow(d->xScroll, first.view.left, last.view.right, client.left, client.right), minX,
              maxX);
    d->xScroll = int16_t(x);
    d->yScroll = int16_t(y);
    // The bars count from 0 while the scroll fields count from the range's minimum, hence the
    // subtraction. The fields are set before updateOrigin and the repaint, which follow the new
    // position.
    Hook_Call(kSrcScroll, h.setScrollPos, d, DOCFMT_HORZ, x - minX, 1);
    Hook_Call(kSrcScroll, h.setScrollPos, d, DOCFMT_VERT, y - minY, 1);
    Hook_Call(kSrcScroll, h.updateOrigin, d);
    View_InvalidateDoc(d, d->owner, nullptr);
    return 0;
}

int DocList_UpdateScrollBars(DOC_LIST* l) {
    MORVELL_UTIL* u = U();
    if (Pending(u) || !l) return 0;
    const DOC_FORMAT_HOOKS& h = DocFmt_Hooks();
    for (int n = 1; n <= l->count; n++) {
        DOCUMENT* d = Proj_GetDoc(l, n);
        if (!d || !d->viewWnd || !(d->viewFlags & DOC_VIEW_LAID_OUT)) continue;
        // Indexed by the bar constant below, so the order must match DOCFMT_HORZ as 0 and
        // DOCFMT_VERT as 1.
        const int cur[2] = {d->xScroll, d->yScroll};
        for (int bar : {DOCFMT_HORZ, DOCFMT_VERT}) {
            int min, max;
            Range(kSrcScrollBars, d, bar, &min, &max);
            // A range of -200 to 800 with position 100 is shown as 0 to 1000 with position 300,
            // the same shift that Doc_ScrollToSelection uses.
            Hook_Call(kSrcScrollBars, h.setScrollRange, d, bar, 0, max - min, 0);
            Hook_Call(kSrcScrollBars, h.setScrollPos, d, bar, cur[bar] - min, 1);
        }
    }
    return 0;
}

// Returns 0 also when an earlier error is pending, so 0 alone does not show that the view is
// closed.
int Doc_HasView(const DOC_LIST* l, int n) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHasView)) return 0;
    const DOCUMENT* d = Proj_GetDoc(l, n);
    return d && d->viewWnd ? 1 : 0;
}

// ---- Reports ----

int Doc_SetExSummRefresh(DOCUMENT* d, int on) {
    return SetRefresh(d, on, RPT_EXSUMM, RPT_EXSUMM_REFRESH, kSrcExSumm);
}

int Doc_SetDataTableRefresh(DOCUMENT* d, int on) {
    return SetRefresh(d, on, RPT_DATA_TABLE, RPT_DATA_TABLE_REFRESH, kSrcDataTable);
}

int Doc_RptCountDecimals(const DOCUMENT* d) {
    return GetDecimals(d, kCount);
}
int Doc_RptPercentDecimals(const DOCUMENT* d) {
    return GetDecimals(d, kPercent);
}
int Doc_RptStatDecimals(const DOCUMENT* d) {
    return GetDecimals(d, kStat);
}
int Doc_SetRptCountDecimals(DOCUMENT* d, int decimals, int own) {
    return SetDecimals(d, decimals, own, kCount);
}
int Doc_SetRptPercentDecimals(DOCUMENT* d, int decimals, int own) {
    return SetDecimals(d, decimals, own, kPercent);
}
int Doc_SetRptStatDecimals(DOCUMENT* d, int decimals, int own) {
    return SetDecimals(d, decimals, own, kStat);
}

// ---- Automatic numbering ----

int Doc_SetAutoNum(DOCUMENT* d, int preset, const char* const levels[3], int hangOut, int indent1,
                   int indent2, int cumulative, const int starts[3], int on) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAutoNum)) return TopErr(u);
    if (!d) return Fail(u, kSrcAutoNum, 0xD003);
    AUTONUM* a = d->autoNum;
    if (!a) return Fail(u, kSrcAutoNum, 0xD001);
    // Custom numbering drops the style name, and a missing level text becomes empty, so nothing of
    // an earlier preset stays.
    if (preset < 0) {
        a->flags |= AUTONUM_CUSTOM;
        std::memset(a->styleName, 0, sizeof a->styleName);
        for (int i = 0; i < 3; i++)
            CopyLevel(a->level[i], levels ? levels[i] : nullptr, sizeof a->level[i]);
    } else {
        const char* style = nullptr;
        const char* const* tpl = nullptr;
        // The preset is looked up before anything is written, so an unknown one fails with the old
        // numbering intact.
        if (!Doc_AutoNumPreset(Doc_Kind(d), preset, nullptr, &style, &tpl))
            return Fail(u, kSrcAutoNum, 0xD005);
        a->flags &= ~AUTONUM_CUSTOM;
        CopyLevel(a->styleName, style, sizeof a->styleName);
        for (int i = 0; i < 3; i++)
            CopyLevel(a->level[i], tpl[i], sizeof a->level[i]);
    }
    a->flags = hangOut ? a->flags | AUTONUM_HANG : a->flags & ~AUTONUM_HANG;
    a->indent[0] = int16_t(indent1);
    a->indent[1] = int16_t(indent2);
    a->flags = cumulative ? a->flags | AUTONUM_CUMULATIVE : a->flags & ~AUTONUM_CUMULATIVE;
    // Without start values all three levels begin at 1.
    for (int i = 0; i < 3; i++)
        a->start[i] = int16_t(starts ? starts[i] : 1);
    a->flags = on ? a->flags | AUTONUM_ON : a->flags & ~AUTONUM_ON;
    return 0;
}

// ---- Disk/kiosk frame ----

int Kiosk_SetFrameMode(KIOSK_SETTINGS* k, int mode) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFrameMode)) return TopErr(u);
    if (!k) return Fail(u, kSrcFrameMode, 0xD003);
    if (mode < 0 || mode > 3) return Fail(u, kSrcFrameMode, 0xD005);
    // The mode takes the low three bits of flagsA; the bits above belong to Kiosk_SetFrameSize and
    // are kept.
    k->flagsA = (k->flagsA & ~7u) | uint32_t(mode);
    return 0;
}

int Kiosk_SetFrameSize(KIOSK_SETTINGS* k, int type, int large) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFrameSize)) return TopErr(u);
    if (!k) return Fail(u, kSrcFrameSize, 0xD003);
    // Six option bits, 12 to 17, are cleared together before a type sets its own, so options of
    // the previous type do not linger.
    constexpr uint32_t kOptions = 0x3Fu << 12;
    switch (type) {
    case 1:
        // 13 inches wide when large, else 6.6667 inches (truncated).
        k->frameWidth = int16_t(large ? 18720 : 9600);
        k->frameHeight = int16_t(large ? 14400 : 7200);
        k->flagsA = (k->flagsA & ~kOptions) | (1u << 12) | (1u << 16);
        break;
    case 2:
    case 3:
        // In twips, 1440 to the inch: type 2 is 4 inches wide and type 3 is 2 inches, both 3
        // inches high. The large argument has no effect on them.
        k->frameWidth = int16_t(type == 2 ? 5760 : 2880);
        k->frameHeight = 4320;
        k->flagsA = (k->flagsA & ~kOptions) | (1u << 15);
        for (int16_t& v : k->value24)
            v = 0;
        k->value32 = 100;
        break;
    default:
        return Fail(u, kSrcFrameSize, 0xD005);
    }
    // The type goes into bits 3 to 5. An unknown type has returned by now, before any setting was
    // touched.
    k->flagsA = (k->flagsA & ~(7u << 3)) | (uint32_t(type) << 3);
    return 0;
}

// ---- Widths ----

int Doc_WidthPercent(const DOCUMENT* d, int length, int inUnits, int total) {
    // A length already in units is taken as it is; otherwise it is in pixels and is converted for
    // this document first.
    const int units = inUnits ? length : Doc_PixelsToText(d, length, -1);
    if (units < 0 || total <= 0) return 0;
    // Doubling both sides keeps the half in whole numbers: 1 of 8 gives (200 + 8) / 16 = 13 for
    // 12.5 percent. The 64-bit product is needed because units above some 10.7 million times 200
    // overflow 32 bits.
    return int((int64_t(units) * 200 + total) / (int64_t(total) * 2));
}

// ---- Skips ----

int DocList_ResetSkipCheck(DOC_LIST* l, int n) {
    if (Pending(U()) || !l) return 0;
    for (int i = 1; i <= l->count; i++) {
        if (n > 0 && i != n) continue;
        DOCUMENT* d = Proj_GetDoc(l, i);
        if (Doc_Kind(d) != DOC_QSTNR || !d->body) continue;
        // Clears bit 7 of the body's flags where the list has skip slots; bodies without skips
        // keep their flags as they are.
        if (d->body->skips && d->body->skipSlots > 0) d->body->flags &= ~uint16_t(1u << 7);
    }
    return 0;
}

// ---- The current selection ----

int Proj_NextSelItem(DOC_LIST* l, int* cursor, int plainOnly) {
    // Steps through the selection, one item per call. 0 stands for the end as well as for an
    // error, so a caller that cares must look at the error state.
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextSel)) return 0;
    if (!l) return Fail(u, kSrcNextSel, 0xD003), 0;
    if (!cursor || *cursor < 0) return Fail(u, kSrcNextSel, 0xD005), 0;
    if (l->activeDoc == DOC_ACTIVE_TREE) {
        const TREE_SEL_VIEW s = TreeSel(l);
        // For the tree the cursor is a plain index into the entries and plainOnly is ignored; for
        // a document it belongs to Tile_NextSel. One walk must therefore not carry its cursor
        // across a change of the active document.
        if (s.doc != 0 && s.count > 0) {
            if (*cursor >= s.count) return 0;
            return pbase::LoadI16(s.items + 2 * (*cursor)++);
        }
    }
    const DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
    if (!d) return Fail(u, kSrcNextSel, 0xD011), 0;
    TILE_LIST* list = SelList(d);
    if (!list) return 0;
    const int n = Tile_NextSel(list, cursor, plainOnly);
    if (Pending(u)) return Leave(u, kSrcNextSel), 0;
    return n;
}

int Proj_IsItemUsedBySel(DOC_LIST* l, uint32_t kind, int n) {
    if (Pending(U()) || !l) return 0;
    DOCUMENT* d = Proj_GetDoc(l, l->activeDoc);
    if (!d) return 0;
    TILE_LIST* list = SelList(d);
    if (!list) return 0;
    // The kind code that stands for a tile of the list in view; with it, n is a tile number
    // instead of the number of an item that tiles refer to.
    const uint32_t tileCode = d->viewMode == DOC_VIEW_PAGE_GRAPHICS ? 0x4000u : 0x20000u;
    if (Doc_Kind(d) == DOC_QSTNR && kind != tileCode) {
        // In a questionnaire, fill sets are looked up in the whole document and not just in the
        // selection; kinds beyond the four below count as unused.
        if (kind == KIND_FILL_SET) return Doc_IsItemInUse(d, kind, n);
        if (kind != KIND_TXSTY && kind != KIND_QST && kind != KIND_SCALE && kind != KIND_GRID)
            return 0;
    }
    int cursor = 0;
    if (kind == tileCode) return Tile_NextSel(list, &cursor, 0) == n ? 1 : 0;
    // Deep: a selected question tile uses its question's scale too.
    while (int t = Tile_NextSel(list, &cursor, 0))
        if (Tile_RefersToItem(list, t, int(kind), n, 0, 1)) return 1;
    return 0;
}
