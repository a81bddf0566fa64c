/*
 * Computes the geometry of on-screen questionnaires, web and kiosk, and splits their screen pages
 * over printed ones. Sizes build on each other: foot space goes into the page size, the page size
 * stands in where no page extent is stored, and extents feed the view offsets and the split. Split
 * places rows of tiles through PrintSplit_AddPage and PrintSplit_AddTiles, and Keep hands the
 * entries to the web or kiosk settings, where a flag bit marks them as done. Kiosk screens must be
 * built by Kiosk_BuildScreenList before Doc_SplitScreenPages. Errors sit on a shared stack, and a
 * pending one stops the work.
 */
#include "render/screen_geom.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/codec.h"
#include "project/docaccess.h"
#include "project/pagearr.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "render/render_util.h"
#include "render/screen_style.h"
#include "render/web_furniture.h"
#include "tiles/tile_access.h"
#include "tiles/txsty.h"
#include "util/paint.h"

using namespace projutil;

namespace {

// Source codes for Refuse, Fail and Leave, one per function, so that an entry on the error stack
// tells where it was raised. Split has no code of its own and reports under its caller's.
enum : uint16_t {
    kSrcPageSize = 0x5288,
    kSrcFootSpace = 0x5289,
    kSrcExtent = 0x528A,
    kSrcKioskFrame = 0x528B,
    kSrcScreens = 0x528C,
    kSrcSplitScreen = 0x528D,
    kSrcSplitWeb = 0x528E,
    kSrcAddPage = 0x528F,
    kSrcAddTiles = 0x5290,
    kSrcButtons = 0xD150,
    kSrcButtonTexts = 0xD151,
    kSrcCells = 0xD152,
};

// Web flag word A: printed pages computed, the last page holds questions,
// the extra-button setting (bits 22-24), no pause button.
constexpr uint32_t kWebPrinted = 1u << 3;
constexpr uint32_t kWebLastHasQsts = 1u << 12;
constexpr uint32_t kWebNoPause = 1u << 28;
// Kiosk flag word B: printed pages computed, no slot for frame button 7, the
// first screen holds questions.
constexpr uint32_t kKioskPrinted = 1u << 2;
constexpr uint32_t kKioskNoButton7 = 1u << 3;
constexpr uint32_t kKioskFirstHasQsts = 1u << 5;
// Page-list entry flags: no header, no progress bar, no footer.
constexpr uint32_t kPageNoHeader = 1u << 3;
constexpr uint32_t kPageNoProgress = 1u << 4;
constexpr uint32_t kPageNoFooter = 1u << 5;

MORVELL_UTIL* U() {
    return rutil::Util();
}

int WebExtraSetting(const WEB_SETTINGS* w) {
    return int((w->flagsA >> 22) & 7);
}

// The method sits in bits 11 to 14; without a login record it reads as 0, which adds no button.
int LoginMethod(const LOGIN_REC* l) {
    return l ? int((l->flags >> 11) & 15) : 0;
}

// Null as soon as web settings exist, so no document counts as both web and kiosk.
KIOSK_SETTINGS* KioskOf(const DOCUMENT* d) {
    if (!d || Doc_Kind(d) != DOC_QSTNR || !d->qstnr || d->qstnr->web) return nullptr;
    return d->qstnr->kiosk;
}

// The margins of the kiosk settings: top, bottom, left, right, then the
// border at 32.
int KTop(const KIOSK_SETTINGS* k) {
    return k->value24[0];
}
int KBottom(const KIOSK_SETTINGS* k) {
    return k->value24[1];
}
int KLeft(const KIOSK_SETTINGS* k) {
    return k->value24[2];
}
int KRight(const KIOSK_SETTINGS* k) {
    return k->value24[3];
}
int KBorder(const KIOSK_SETTINGS* k) {
    return k->value32;
}

// Twips at 15 to the pixel, plus 630 twips on either side. With width 800 and sideSpace 10 this
// gives 780 * 15 + 1260 = 12960.
int NonPagedWidth(const WEB_SETTINGS* w) {
    return (w->width - 2 * w->sideSpace) * 15 + 1260;
}

// What the geometry needs of one body tile, copied out so that later loops need no tile reference.
// n counts from 1.
struct BODY_TILE {
    int n;
    int page;
    int kind;
    int beside;
    TILE_POS pos;
};

// Reads the body once, in tile order. Each reference is cleared as soon as its values are copied.
std::vector<BODY_TILE> BodyTiles(const DOCUMENT* d) {
    std::vector<BODY_TILE> out;
    TILE_LIST* body = d->body;
    if (!body || body->count <= 0) return out;
    QST_STORE* store = Qst_ProjectStore();
    out.reserve(size_t(body->count));
    for (int n = 1; n <= body->count; n++) {
        TILE_REF ref;
        if (!Tile_GetRef(body, &ref, n, store)) continue;
        BODY_TILE t{};
        t.n = n;
        t.kind = Tile_GetKind(&ref);
        Tile_GetPos(&ref, &t.pos);
        t.page = t.pos.page;
        t.beside = Tile_GetBeside(&ref);
        Tile_ClearRef(&ref, 0);
        out.push_back(t);
    }
    return out;
}

// A measuring painter on the screen.
struct SCREEN_PAINTER {
    explicit SCREEN_PAINTER(DOCUMENT* d) {
        U()->m_HdcTrack.Get(nullptr, &dc);
        p.InitializeFormat(dc, d ? &d->faces : nullptr, 15, 15, 0);
    }
    ~SCREEN_PAINTER() { Scr_ReleasePainter(U(), &p, &dc); }
    HDC dc = nullptr;
    PRINTPAINT p;
};

// The floor keeps the scroll maximum sensible when the view rectangle is tiny or empty.
int ClientHeight(const DOCUMENT* d) {
    const int h = d->viewRect[3] - d->viewRect[1];
    return std::max(h, 2 * GDIx_pixLogicalY);
}

// Rounds to nearest for values from 0 up: 1000 over 15 is (1000 + 7) / 15 = 67. A divisor of 0 or
// less returns the value unchanged.
int RoundDiv(int v, int div) {
    return div > 0 ? (v + div / 2) / div : v;
}

} // namespace

// Releases painter and device context with the error stack emptied, then puts the earlier errors
// back. They are collected from the bottom up, with three entries at depths -2, -1 and 0, so
// reporting them again in that order restores the stack.
void Scr_ReleasePainter(MORVELL_UTIL* u, PRINTPAINT* painter, HDC* dc) {
    std::vector<std::pair<uint16_t, uint16_t>> kept;
    // Depth 0 is the top entry, -1 the one below it: bottom first.
    for (int depth = 1 - u->ErrStat_HowMany(); depth <= 0; ++depth)
        kept.emplace_back(u->ErrStat_GetSrc(depth), u->ErrStat_GetErr(depth));
    if (!kept.empty()) u->ErrStat_Clear(3);
    painter->EndJob();
    if (*dc) u->m_HdcTrack.ReleaseDelete(nullptr, dc, 0);
    // With earlier errors to restore, whatever the release itself reported is dropped; with none,
    // it stays pending for the caller.
    if (!kept.empty()) u->ErrStat_Clear(3);
    for (const auto& e : kept)
        u->_ErrStat_report(e.first, e.second);
}

int Doc_ScreenKind(const DOCUMENT* d) {
    if (Doc_WebSettings(d)) return 1;
    return KioskOf(d) ? 2 : 0;
}

// Space below the page's tiles, in twips. A web page number out of range gives 0; a kiosk gives
// border plus bottom margin whatever the page.
int Doc_GetPageFootSpace(const DOCUMENT* d, int page) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFootSpace)) return 0;
    if (!d || Doc_Kind(d) != DOC_QSTNR || !d->qstnr) return 0;
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    const KIOSK_SETTINGS* k = KioskOf(d);
    if (!w || page < 1 || page > d->pageCount) return k ? KBorder(k) + KBottom(k) : 0;
    if (Doc_IsPagedSurvey(d)) {
        int space = 360;
        if (const WEB_PAGE_FURN* f = WebFurn_Get(d, page)) space += f->height;
        // Adds the height of the footer cell, bottom at byte 12 less top at byte 4, in the order
        // WebPage_LayoutCells stores them. A cell still all zero adds nothing.
        if (const uint8_t* c = PageList_GetPageCell(w->pageList, page, 2))
            space += pbase::LoadI32(c + 12) - pbase::LoadI32(c + 4);
        return space;
    }
    int space = 630;
    // Two text lines for a button row. A closing page without questions has no buttons and stays
    // at 630.
    if (WebPage_GetButtons(d, page, nullptr, nullptr, nullptr) > 0) space += 2 * Scr_LineHeight();
    Leave(u, kSrcFootSpace);
    return space;
}

// Works out the size from the settings alone. For web pages the height is just the space above and
// below the tiles, so a page with content needs the stored extent that Doc_GetPageExtent prefers.
// Any output pointer may be null.
int Doc_GetPageSize(const DOCUMENT* d, int* width, int* height, int page, int* leftOffset,
                    int* footSpace) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPageSize)) return TopErr(u);
    if (!d) return Fail(u, kSrcPageSize, 0xD003);
    const int f = Doc_GetPageFootSpace(d, page);
    int wd, ht, left;
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    const KIOSK_SETTINGS* k = KioskOf(d);
    if (w && Doc_IsPagedSurvey(d)) {
        // 2160 is the left offset of 1080 counted on both sides; the 360 in the height is the
        // space above the header, where WebPage_LayoutCells starts too.
        wd = Doc_PixelsToTwips(w->width) + 2160;
        ht = f + 360;
        left = 1080;
    } else if (w) {
        // NonPagedWidth already includes the 630 on each side that is returned as the left offset.
        wd = NonPagedWidth(w);
        ht = f + 630;
        left = 630;
    } else if (k) {
        wd = k->frameWidth;
        ht = k->frameHeight;
        left = KBorder(k) + KLeft(k);
    } else {
        wd = d->paperWidth;
        ht = d->paperHeight;
        left = 0;
    }
    if (width) *width = wd;
    if (height) *height = ht;
    if (leftOffset) *leftOffset = left;
    if (footSpace) *footSpace = f;
    return Leave(u, kSrcPageSize);
}

// Takes the stored extent when the page is in range and the block is long enough to hold it, page
// 3 needing three records. Otherwise it falls back on Doc_GetPageSize.
int Doc_GetPageExtent(const DOCUMENT* d, int* width, int* height, int page) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcExtent)) return TopErr(u);
    if (!d) return Fail(u, kSrcExtent, 0xD003);
    if (d->pageLayout && page >= 1 && page <= d->pageCount &&
        Size(u, d->pageLayout) >= long(page) * long(sizeof(DOC_PAGE_SIZE))) {
        const DOC_PAGE_SIZE* s = static_cast<const DOC_PAGE_SIZE*>(d->pageLayout) + (page - 1);
        if (width) *width = s->width;
        if (height) *height = s->height;
        return 0;
    }
    return Doc_GetPageSize(d, width, height, page, nullptr, nullptr) ? Leave(u, kSrcExtent) : 0;
}

// ---- Kiosk frame and screens ----

int Kiosk_LayoutFrame(KIOSK_SETTINGS* k, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKioskFrame)) return TopErr(u);
    if (!k) return Fail(u, kSrcKioskFrame, 0xD003);
    // Mode 1 has fixed margins and returns before the button row is computed, leaving that row as
    // it was.
    if (((k->flagsA >> 15) & 7) == 1) {
        k->value24[0] = 300;
        k->value24[1] = k->value24[2] = k->value24[3] = 0;
        k->value32 = 100;
        return 0;
    }
    SCREEN_PAINTER sp(d);
    PRINTPAINT* p = &sp.p;
    TXSTY_PRINTPAINT tp(p);
    TxSty_SelectFontByIndex(rutil::Styles(), &tp, k->labelStyle);
    if (Pending(u)) return Leave(u, kSrcKioskFrame);
    // Every measure below derives from this line height, so the label style has to be selected
    // first.
    const int L = p->lineHeight;
    // Frames up to 14400 twips, ten inches, get margins in text lines; wider ones get 360 where
    // that is not the bottom. With a line height of 240 a narrow frame has side 240 and bottom
    // 480, a wide one 360 and 576.
    const bool small = k->frameWidth <= 14400;
    const int side = small ? L : 360;
    k->value24[0] = int16_t(side);
    k->value24[1] = int16_t(small ? 2 * L : int(2.4 * L));
    k->value24[2] = k->value24[3] = int16_t(side);
    k->value32 = int16_t(small ? L : 360);

    // Slot n holds the left edge of button n and slot 10 + n its right edge. Slots 0 and 10 hold
    // heights instead, which together make up the bottom margin: 1.6 + 0.4 lines, or 1.8 + 0.6.
    int16_t* g = k->buttonRow;
    std::memset(g, 0, sizeof k->buttonRow);
    g[0] = int16_t(small ? 1.6 * L : 1.8 * L);
    g[10] = int16_t(small ? 0.4 * L : 0.6 * L);
    // KLeft and KRight read the margins stored above, so those must be set by now.
    const int margin = KLeft(k);
    const int R = k->frameWidth - KRight(k);
    auto set = [&](int n, int left, int right) {
        g[n] = int16_t(left);
        g[10 + n] = int16_t(right);
    };
    set(1, R - p->TextLineLen(Doc_GetFrameBtnText(k, 1)) - L, R);
    // Buttons 2 to 9 share one width, that of the widest text, so that they line up. Button 1 is
    // sized by its own text, and button 6 gets no place: its edges stay 0.
    int widest = 0;
    for (int n = 2; n <= 9; n++)
        if (n != 6) widest = std::max(widest, p->TextLineLen(Doc_GetFrameBtnText(k, n)));
    // Buttons 2 and 8 share the right end and 3 stands one line height to their left. With R
    // 14160, a line of 240 and widest text 960, M is 1200: button 2 spans 12960 to 14160 and
    // button 3 spans 11520 to 12720.
    const int M = widest + L;
    set(2, R - M, R);
    set(8, R - M, R);
    set(3, R - M - L - M, R - M - L);
    // Buttons 4 and 9 share this slot. It moves right past button 7 where that has a place, and
    // otherwise starts at the margin.
    int slot = margin;
    if (!(k->flagsB & kKioskNoButton7)) {
        set(7, margin, margin + M);
        slot = margin + M + L;
    }
    set(4, slot, slot + M);
    set(9, slot, slot + M);
    // Centres button 5 between the margins: left margin 240, R 14160 and M 1200 give 6600 to 7800,
    // around the middle at 7200.
    const int mid = (margin + R - M) / 2;
    set(5, mid, mid + M);
    return Leave(u, kSrcKioskFrame);
}

// Rebuilds the screen records from the body tiles and returns how many there are, 0 on failure.
// The block belongs to the settings and is reused on later calls. An empty body still yields one
// blank record.
int Kiosk_BuildScreenList(KIOSK_SETTINGS* k, DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcScreens)) return 0;
    if (!k || !d) return Fail(u, kSrcScreens, 0xD003), 0;
    // Cleared first, so that a rebuild after questions left the first screen does not keep the old
    // answer.
    k->flagsB &= ~kKioskFirstHasQsts;
    const std::vector<BODY_TILE> tiles = BodyTiles(d);
    const int records = tiles.empty() ? 1 : std::max(1, int(d->pageCount));
    KIOSK_SCREEN* s = static_cast<KIOSK_SCREEN*>(k->runtime80);
    const long bytes = long(records) * long(sizeof(KIOSK_SCREEN));
    s = s ? ReSizeBlk(u, s, bytes) : AllocBlk<KIOSK_SCREEN>(u, bytes);
    k->runtime80 = s;
    if (!s) return Leave(u, kSrcScreens), 0;
    std::memset(static_cast<void*>(s), 0, size_t(bytes));
    // The clearing above also wiped this pointer, so it is set again in every record, used or not.
    for (int i = 0; i < records; i++)
        s[i].util = u;
    if (tiles.empty()) return 1;
    int used = 0;
    for (const BODY_TILE& t : tiles) {
        // Opens the next record when a tile's page passes the records opened so far. Tiles on
        // pages 1, 1, 2 give record 1 tiles 1 to 2 and record 2 tile 3. Records are opened by
        // count, so this relies on tiles in page order and on no page being without one.
        if (t.page > used && used < records) {
            s[used].firstTile = int16_t(t.n);
            used++;
        }
        // used is still 0 only when the first tiles carry a page below 1; they are counted in the
        // first record.
        KIOSK_SCREEN& r = s[used > 0 ? used - 1 : 0];
        r.lastTile = int16_t(t.n);
        r.right = std::max(r.right, t.pos.right);
        r.bottom = std::max(r.bottom, t.pos.bottom);
        // Only page 1 matters for this flag, and tiles of these three kinds count as its
        // questions.
        if (t.page == 1 && (t.kind == 2 || t.kind == 4 || t.kind == 5))
            k->flagsB |= kKioskFirstHasQsts;
    }
    return records;
}

// The count comes from the size of the heap block, so that block must be sized to whole records
// and nothing more.
KIOSK_SCREEN* Kiosk_GetScreens(const KIOSK_SETTINGS* k, int* count) {
    KIOSK_SCREEN* s = k ? static_cast<KIOSK_SCREEN*>(k->runtime80) : nullptr;
    if (count) *count = s ? int(Size(U(), s) / long(sizeof(KIOSK_SCREEN))) : 0;
    return s;
}

// ---- Web page buttons and bands ----

int WebPage_GetButtons(const DOCUMENT* d, int page, int* codes, int* setting, int* login) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcButtons)) return 0;
    // From here on a failure leaves an empty list behind. A call turned away above for a pending
    // error leaves the caller's variables untouched.
    if (setting) *setting = 0;
    if (login) *login = 0;
    if (codes) codes[0] = -1;
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w) return Fail(u, kSrcButtons, 0xD011), 0;
    const int pages = d->pageCount;
    // Page -1 is let through and stands for a middle page in general. Paged surveys are refused.
    if (Doc_IsPagedSurvey(d) || (page != -1 && (page < 1 || page > pages)))
        return Fail(u, kSrcButtons, 0xD005), 0;
    const bool lastHasQsts = (w->flagsA & kWebLastHasQsts) != 0;
    const bool pause = !(w->flagsA & kWebNoPause);
    const bool extra = WebExtraSetting(w) != 0;
    // At most four codes are used, on a middle page, so a caller's array needs room for five with
    // the closing -1.
    int list[5], n = 0;
    bool middle = false;
    if (page == -1) {
        middle = true;
        list[n++] = WEBBTN_FORWARD;
        if (pause) list[n++] = WEBBTN_PAUSE;
        if (extra) list[n++] = WEBBTN_EXTRA;
    } else if ((page == pages && lastHasQsts) || (page == pages - 1 && !lastHasQsts)) {
        // Finish belongs to the last page that holds questions: of five pages, page 5 when the
        // flag is set, otherwise page 4. This is tested before page 1, so a single page of
        // questions gets Finish, and no Back as there is nowhere to go back to.
        list[n++] = WEBBTN_FINISH;
        if (pages > 1) list[n++] = WEBBTN_LAST_BACK;
        if (pause) list[n++] = WEBBTN_LAST_PAUSE;
    } else if (page == pages) {
        // A closing page without questions shows no buttons.
    } else if (page == 1) {
        list[n++] = WEBBTN_NEW;
        // Only login methods 5 to 7 add the button for returning respondents, and login then tells
        // the caller so.
        const int method = LoginMethod(w->login);
        if (method >= 5 && method <= 7) {
            list[n++] = WEBBTN_RETURNING;
            if (login) *login = 1;
        }
    } else {
        middle = true;
        list[n++] = WEBBTN_FORWARD;
        list[n++] = WEBBTN_BACK;
        if (pause) list[n++] = WEBBTN_PAUSE;
        if (extra) list[n++] = WEBBTN_EXTRA;
    }
    // Stays 0 on first and finishing pages even when the extra button is switched on, since it is
    // not shown there.
    if (setting) *setting = middle && extra ? 1 : 0;
    if (codes) {
        for (int i = 0; i < n; i++)
            codes[i] = list[i];
        codes[n] = -1;
    }
    return n;
}

// Picks the texts by role: 0 for page 1, 2 for the last page, 1 for the rest. Page 1 wins, so a
// single page uses role 0. The pointers lead into the web settings and are not to be freed. True
// when at least one text is not empty.
bool WebPage_GetButtonTexts(const DOCUMENT* d, int page, const char** first, const char** second) {
    MORVELL_UTIL* u = U();
    if (first) *first = "";
    if (second) *second = "";
    if (Refuse(u, kSrcButtonTexts)) return false;
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    if (!w) return Fail(u, kSrcButtonTexts, 0xD011), false;
    const int pages = d->pageCount;
    const bool last = page == pages;
    if (last && !(w->flagsA & kWebLastHasQsts)) return false;
    const int role = page == 1 ? 0 : last ? 2 : 1;
    const char* a = w->submit[role];
    const char* b = w->reset[role];
    if (first) *first = a;
    if (second) *second = b;
    return *a || *b;
}

// Fills three cells per page, stacked from top to bottom: header, the strip below the last row of
// tiles, and footer. Tile positions and the page list must be final, as both are read here.
int WebPage_LayoutCells(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcCells)) return TopErr(u);
    if (!d) return Fail(u, kSrcCells, 0xD003);
    WEB_SETTINGS* w = Doc_WebSettings(d);
    PAGE_LIST* l = Doc_GetPageList(d);
    if (!w || !l) return Fail(u, kSrcCells, 0xD005);
    const long bytes = long(std::max<int>(l->pages, 1)) * long(PAGE_CELLS * PAGE_CELL_SIZE);
    // The block only grows; after pages are removed it keeps its size, which is why the whole of
    // it is cleared next.
    if (Size(u, l->cells) < bytes)
        l->cells = l->cells ? ReSizeBlk(u, l->cells, bytes) : AllocBlk<uint8_t>(u, bytes);
    if (!l->cells) return Leave(u, kSrcCells);
    std::memset(l->cells, 0, size_t(Size(u, l->cells)));
    WEBHF_GEOM hg{}, fg{};
    WebHF_GetGeom(w->header, &hg);
    WebHF_GetGeom(w->footer, &fg);
    // A band's rectangle is its inner rectangle: the cells with the extra
    // lines below them (empty for a band of no cells without a line).
    const bool noHeaderRect = hg.inner.right <= hg.inner.left || hg.inner.bottom <= hg.inner.top;
    const bool noFooterRect = fg.inner.right <= fg.inner.left || fg.inner.bottom <= fg.inner.top;
    const std::vector<BODY_TILE> tiles = BodyTiles(d);
    auto put = [](uint8_t* c, int left, int top, int right, int bottom) {
        pbase::StoreI32(c, left);
        pbase::StoreI32(c + 4, top);
        pbase::StoreI32(c + 8, right);
        pbase::StoreI32(c + 12, bottom);
    };
    for (int p = 1; p <= l->pages; p++) {
        uint8_t* c0 = PageList_GetPageCell(l, p, 0);
        uint8_t* c1 = PageList_GetPageCell(l, p, 1);
        uint8_t* c2 = PageList_GetPageCell(l, p, 2);
        const PAGE_ENTRY* e = PageList_GetPage(l, p);
        if (!c0 || !c1 || !c2 || !e) return Fail(u, kSrcCells, 0xD001);
        // Starts at the 360 twips above the header. Without a header the cell gets no height,
        // running from 360 to 360.
        int hb = 360;
        if (!(e->flags & kPageNoHeader) && !noHeaderRect) {
            const bool middle =
                PageList_PageRole(l, p) == PAGE_ROLE_MIDDLE && !(e->flags & kPageNoProgress);
            // Only a middle page with its progress bar takes the band's full height; other pages
            // count just the cells.
            hb += middle ? hg.total : hg.cellsHeight;
        }
        put(c0, 1080 + hg.inner.left, 360, 1080 + hg.inner.right, hb);
        // The gap of 270 applies to a page without tiles. With tiles, top starts again at the
        // header's bottom and moves down to the end of the last row.
        int top = hb + 270;
        if (e->tileCount > 0) {
            // The page's last row: its last tile and the tiles before it that
            // it stands beside.
            top = hb;
            const int last = e->firstTile + e->tileCount - 1;
            // Walks back from the last tile while each stands beside the one before. If tile 8
            // ends at 4600 beside tile 7, which ends at 5000, top becomes 5000 and the walk stops
            // at 7.
            for (int n = last; n >= e->firstTile && n >= 1 && n <= int(tiles.size()); n--) {
                const BODY_TILE& t = tiles[size_t(n - 1)];
                top = std::max(top, int(t.pos.bottom));
                if (!t.beside) break;
            }
        }
        // The strip has height only when the page's furniture covers a real area.
        int bottom = top;
        if (const WEB_PAGE_FURN* f = WebFurn_Get(d, p))
            if (f->area[2] > f->area[0] && f->area[3] > f->area[1]) bottom += f->height;
        put(c1, 1080, top, 1080 + Doc_PixelsToTwips(w->width), bottom);
        // With the footer off or its rectangle empty, the configured band height still applies,
        // converted at 15 twips to the pixel.
        const int fh = (e->flags & kPageNoFooter) || noFooterRect
                           ? (w->footer ? w->footer->bandHeight * 15 : 0)
                           : fg.total;
        put(c2, 1080 + fg.inner.left, bottom, 1080 + fg.inner.right, bottom + fh);
    }
    return Leave(u, kSrcCells);
}

// ---- Printed-page split ----

int PrintSplit_AddPage(PRINT_SPLIT* s, int flags, int screenPage, int printedPage, int offset) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddPage)) return TopErr(u);
    if (!s) return Fail(u, kSrcAddPage, 0xD003);
    // Room for the new entry and the blank one after it. Doubling saves resizing on each call: the
    // first call makes room for four entries, which lasts until the fourth needs five and gets
    // ten.
    const long need = long(s->count + 2) * long(sizeof(PRINT_SPLIT_ENTRY));
    if (Size(u, s->entries) < need) {
        const long room = need * 2;
        s->entries =
            s->entries ? ReSizeBlk(u, s->entries, room) : AllocBlk<PRINT_SPLIT_ENTRY>(u, room);
        if (!s->entries) return Leave(u, kSrcAddPage);
    }
    PRINT_SPLIT_ENTRY& e = s->entries[s->count++];
    // The tile range must start at 0, which PrintSplit_AddTiles takes as no tiles yet.
    e = PRINT_SPLIT_ENTRY{};
    e.flags = uint16_t(flags);
    e.screenPage = int16_t(screenPage);
    e.printedPage = int16_t(printedPage);
    e.offset = offset;
    // A blank entry follows the last one but is not counted. Doc_GetPrintSplit hands out no entry
    // count, so this is how a reader finds the end.
    s->entries[s->count] = PRINT_SPLIT_ENTRY{};
    s->printedPages = std::max(s->printedPages, printedPage);
    return 0;
}

// Widens the tile range of the entry added last: 4 to 5 followed by 6 to 6 gives 4 to 6. A range
// starting below 1 or running backwards is ignored without error.
int PrintSplit_AddTiles(PRINT_SPLIT* s, int first, int last) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddTiles)) return TopErr(u);
    if (!s || s->count < 1) return Fail(u, kSrcAddTiles, 0xD005);
    if (first < 1 || last < first) return 0;
    PRINT_SPLIT_ENTRY& e = s->entries[s->count - 1];
    if (e.firstTile == 0 || first < e.firstTile) e.firstTile = int16_t(first);
    if (last > e.lastTile) e.lastTile = int16_t(last);
    return 0;
}

namespace {

struct SPLIT_PAGE {
    int height;
    int foot;
    int first, last; // tiles, 0 none
};

// The split shared by both kinds of screen document. heightOfEmpty: the
// height an empty screen page counts (0: its own height).
int Split(DOCUMENT* d, uint16_t src, const std::vector<SPLIT_PAGE>& pages, int contentWidth,
          int widest, int heightOfEmpty, int kioskFrameHeight, PRINT_SPLIT* out, float* scaleOut,
          const std::vector<BODY_TILE>& tiles) {
    MORVELL_UTIL* u = U();
    // Margins 2 and 3 are taken off the height and 0 and 1 off the width, leaving the printable
    // area in paper twips.
    const int P = d->paperHeight - d->margin[2] - d->margin[3];
    const int printableWidth = d->paperWidth - d->margin[0] - d->margin[1];
    const int LH = Scr_LineHeight();
    const int C = contentWidth;
    // Fits the widest page to the paper; the next step can only shrink it further.
    double scale = double(printableWidth) / double(std::max(C, widest));
    // A printed page must also hold 1.1 times this height: on upright paper two screens of three
    // quarters of the content width plus a gap of 720, on wide paper one. With C 12000, A is
    // 18720, so a printable height of 13680 caps the scale at about 0.66.
    const double A = d->paperWidth < d->paperHeight ? 2 * 0.75 * C + 720 : 0.75 * C;
    if (A > 0 && P / (1.1 * A) < scale) scale = P / (1.1 * A);
    if (scale <= 0) return Fail(u, src, 0xD011);
    // From here everything is in screen twips: D is the height one printed page can show and O the
    // top margin.
    const int D = int(P / scale);
    const int O = int(d->margin[2] / scale);
    *scaleOut = float(scale);

    int printed = 1;
    // R is the room left on the current printed page, with one text line held back at the top.
    int R = D - LH;
    for (size_t i = 0; i < pages.size() && !Pending(u); i++) {
        const SPLIT_PAGE& sp = pages[i];
        const int screen = int(i) + 1;
        // A screen that no longer fits moves to a new page only if it fits there whole. A taller
        // one starts where it is and gets cut.
        if (R < sp.height && sp.height + LH <= D) {
            printed++;
            R = D - LH;
        }
        // The offset is where the screen's top lands. With D 20000, a line of 240 and O 1000, the
        // first screen starts at 1240; after 8000 twips and the gap of 720, R is 11040 and the
        // next starts at 9960.
        PrintSplit_AddPage(out, SPLIT_STARTS_PAGE, screen, printed, O + D - R);
        // The rows of the page: a tile and the tiles that stand beside it.
        std::vector<std::pair<int, int>> rows;
        for (int n = sp.first; n >= 1 && n <= sp.last && n <= int(tiles.size()); n++) {
            if (rows.empty() || !tiles[size_t(n - 1)].beside)
                rows.push_back({n, n});
            else
                rows.back().second = n;
        }
        // A page without tiles gets one marker row, so that it still takes up height and gets its
        // end flag.
        if (rows.empty()) rows.push_back({0, -1});
        int y = 0;
        for (size_t r = 0; r < rows.size() && !Pending(u); r++) {
            const bool endsPage = r + 1 == rows.size();
            int h = 0;
            if (rows[r].first == 0) {
                h = heightOfEmpty > 0 ? heightOfEmpty : sp.height;
            } else {
                // Measured from the end of the previous row, so the gap between the rows is
                // included.
                for (int n = rows[r].first; n <= rows[r].second; n++)
                    h = std::max(h, int(tiles[size_t(n - 1)].pos.bottom) - y);
            }
            if (endsPage) {
                // The last row carries the foot space, and on a kiosk it is stretched to the
                // frame's bottom: a row starting at 9000 in a frame of 10800 counts at least 1800.
                h += sp.foot;
                if (kioskFrameHeight > 0) h = std::max(h, kioskFrameHeight - y);
            }
            auto addRow = [&] {
                if (rows[r].first > 0) PrintSplit_AddTiles(out, rows[r].first, rows[r].second);
            };
            // Cuts the rest of the row (rest twips from screen y cutAt) over
            // following printed pages; each piece starts 720 twips above the
            // cut, one line below the top offset.
            auto cut = [&](int rest, int cutAt) {
                while (rest > 0 && !Pending(u)) {
                    printed++;
                    PrintSplit_AddPage(out, 0, screen, printed, O + LH - (cutAt - 720));
                    addRow();
                    // Each piece repeats 720 twips, so it brings that much less that is new. With
                    // D 20000 and a line of 240 this is 19040: a rest of 30000 takes two pieces
                    // and leaves 8080 free. The minimum of 1 makes sure the loop ends.
                    const int room = std::max(D - LH - 720, 1);
                    if (rest <= room) {
                        R = room - rest;
                        rest = 0;
                    } else {
                        rest -= room;
                        cutAt += room;
                    }
                }
            };
            if (h <= R) {
                addRow();
                R -= h;
            } else if (R > 2880) {
                // More than 2880 twips are left, so the row starts here and is cut: with R 5000 a
                // row of 6000 puts 1000 on the next page.
                addRow();
                const int rest = h - R;
                cut(rest, y + R);
            } else {
                // Too little room to start the row here, so it begins on a new printed page, with
                // its top one line below the top offset. Only what does not fit there either is
                // cut.
                printed++;
                PrintSplit_AddPage(out, 0, screen, printed, O + LH - y);
                addRow();
                R = D - LH;
                if (h <= R)
                    R -= h;
                else
                    cut(h - R, y + R);
            }
            y += h;
            if (endsPage) {
                // Set after any cuts, so that it lands on the screen's last piece.
                out->entries[out->count - 1].flags |= SPLIT_ENDS_PAGE;
                // Leaves the same gap between screens that ViewOffsets adds between pages.
                R -= 720;
            }
        }
    }
    out->printedPages = printed;
    return Leave(u, src);
}

// Steps 1 to 4 of both splits: the view offsets of the pages (written
// through top), the widest extent and the scroll maximum.
int ViewOffsets(DOCUMENT* d, std::vector<SPLIT_PAGE>* pages, int* widest,
                const std::vector<BODY_TILE>& tiles, int32_t* (*top)(DOCUMENT*, int)) {
    // Offsets are summed in view units, each page's height plus 720 divided by yDiv. Heights 9000
    // and 6000 with yDiv 15 give offsets 0 and 648 and a total of 1096.
    int total = 0;
    *widest = 0;
    for (int p = 1; p <= d->pageCount; p++) {
        int w = 0, h = 0;
        Doc_GetPageExtent(d, &w, &h, p);
        *widest = std::max(*widest, w);
        if (int32_t* t = top(d, p)) *t = total;
        total += RoundDiv(h + 720, d->yDiv);
        SPLIT_PAGE sp{h, Doc_GetPageFootSpace(d, p), 0, 0};
        pages->push_back(sp);
    }
    for (const BODY_TILE& t : tiles)
        if (t.page >= 1 && t.page <= d->pageCount) {
            SPLIT_PAGE& sp = (*pages)[size_t(t.page - 1)];
            // Tiles come in rising order, so the first one met is the page's lowest and the last
            // one met its highest.
            if (sp.first == 0) sp.first = t.n;
            sp.last = t.n;
        }
    // Guards the division below against a step that is not set.
    const int unit = d->yStep > 0 ? d->yStep : 1;
    return (total - ClientHeight(d)) / unit + d->rowPitch / 2;
}

// Matches the callback ViewOffsets takes. It gives null, and the offset is skipped, when the page
// table is absent or the page has no screen record.
int32_t* KioskTop(DOCUMENT* d, int p) {
    KIOSK_SETTINGS* k = KioskOf(d);
    int count = 0;
    KIOSK_SCREEN* s = Kiosk_GetScreens(k, &count);
    int32_t* tops = k ? static_cast<int32_t*>(k->pageTable) : nullptr;
    if (s && p <= count && tops) {
        // The page table mirrors the screens' offsets for the arrangement.
        return &tops[p - 1];
    }
    return nullptr;
}

// Stores a finished split in the settings' fields (records in heap blocks
// are 4-byte aligned: their pointer fields are assigned, never addressed).
template <typename SETTINGS> void Keep(MORVELL_UTIL* u, SETTINGS* k, PRINT_SPLIT& s, float scale) {
    // The old entries are freed before the new ones take their place. Ownership passes to the
    // settings, and the local split is left empty so that only one owner remains.
    k->printSplit = FreeBlk(u, k->printSplit);
    k->printSplit = s.entries;
    k->printedPages = s.printedPages;
    k->printScale = scale;
    s.entries = nullptr;
}

} // namespace

// Handles kiosks and web surveys that are not paged, returning the scroll maximum or -1. View
// offsets are refreshed on every call, but the printed split is computed only while its flag is
// clear, so a change of layout shows in print only after that flag is cleared.
int Doc_SplitScreenPages(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSplitScreen)) return -1;
    if (!d) return Fail(u, kSrcSplitScreen, 0xD003), -1;
    WEB_SETTINGS* w = Doc_WebSettings(d);
    KIOSK_SETTINGS* k = KioskOf(d);
    if ((w && Doc_IsPagedSurvey(d)) || (!w && !k) || !d->pageLayout || d->across > 1 ||
        (k && !k->runtime80))
        return Fail(u, kSrcSplitScreen, 0xD011), -1;
    const std::vector<BODY_TILE> tiles = BodyTiles(d);
    const int pages = std::max<int>(d->pageCount, 0);
    // The view offsets of the screens: the web settings' page tops, or the
    // kiosk screens and the page table the arrangement reads.
    if (w && pages > 0) {
        // The old offsets are all rewritten, so a block that is too small is replaced rather than
        // resized.
        if (Size(u, w->pageTops) < long(pages) * 4) {
            w->pageTops = FreeBlk(u, w->pageTops);
            w->pageTops = AllocBlk<int32_t>(u, long(pages) * 4);
        }
    } else if (k && pages > 0) {
        if (Size(u, k->pageTable) < long(pages) * 4) {
            k->pageTable = FreeBlk(u, k->pageTable);
            k->pageTable = AllocBlk<int32_t>(u, long(pages) * 4);
        }
    }
    if (Pending(u)) return Leave(u, kSrcSplitScreen), -1;
    std::vector<SPLIT_PAGE> list;
    int widest = 0;
    const int max =
        ViewOffsets(d, &list, &widest, tiles,
                    w ? +[](DOCUMENT* doc, int p) { return Doc_WebPageYPtr(doc, p); } : KioskTop);
    if (k) {
        int count = 0;
        KIOSK_SCREEN* s = Kiosk_GetScreens(k, &count);
        const int32_t* tops = static_cast<const int32_t*>(k->pageTable);
        // Copies the offsets just computed into the screen records, so that both places agree.
        for (int i = 0; i < count && i < pages && tops; i++)
            s[i].viewOffset = tops[i];
    }
    uint32_t* bits = w ? &w->flagsA : &k->flagsB;
    const uint32_t bit = w ? kWebPrinted : kKioskPrinted;
    if (pages > 0 && !(*bits & bit)) {
        // Owned locally until Keep takes it over; on an error it is freed here, and the settings
        // keep what they had.
        PRINT_SPLIT s{u, nullptr, 0, 0};
        float scale = 1;
        const int C = w ? NonPagedWidth(w) : k->frameWidth;
        Split(d, kSrcSplitScreen, list, C, widest, 0, k ? k->frameHeight : 0, &s, &scale, tiles);
        if (Pending(u)) {
            FreeBlk(u, s.entries);
            return Leave(u, kSrcSplitScreen), -1;
        }
        if (w)
            Keep(u, w, s, scale);
        else
            Keep(u, k, s, scale);
    }
    *bits |= bit;
    return max;
}

// The counterpart for paged web surveys. Offsets go straight into the page entries, and the tiles
// of each page come from the page list instead of the tiles' own page numbers.
int Doc_SplitWebPages(DOCUMENT* d) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSplitWeb)) return -1;
    if (!d) return Fail(u, kSrcSplitWeb, 0xD003), -1;
    WEB_SETTINGS* w = Doc_WebSettings(d);
    PAGE_LIST* l = Doc_GetPageList(d);
    if (!w || !l || !d->pageLayout || d->across > 1) return Fail(u, kSrcSplitWeb, 0xD011), -1;
    const std::vector<BODY_TILE> tiles = BodyTiles(d);
    std::vector<SPLIT_PAGE> list;
    int widest = 0;
    const int max = ViewOffsets(
        d, &list, &widest, tiles, +[](DOCUMENT* doc, int p) -> int32_t* {
            PAGE_ENTRY* e = Doc_GetPage(doc, p);
            return e ? &e->top : nullptr;
        });
    // The pages' tiles come from the page list.
    for (size_t i = 0; i < list.size(); i++) {
        const PAGE_ENTRY* e = PageList_GetPage(l, int(i) + 1);
        // 0 marks a page without tiles, which Split counts with the 1350 passed below instead of
        // its own height.
        list[i].first = e && e->tileCount > 0 ? e->firstTile : 0;
        list[i].last = e && e->tileCount > 0 ? e->firstTile + e->tileCount - 1 : 0;
    }
    if (d->pageCount > 0 && !(w->flagsA & kWebPrinted)) {
        PRINT_SPLIT s{u, nullptr, 0, 0};
        float scale = 1;
        Split(d, kSrcSplitWeb, list, Doc_PixelsToTwips(w->width) + 2160, widest, 1350, 0, &s,
              &scale, tiles);
        if (Pending(u)) {
            FreeBlk(u, s.entries);
            return Leave(u, kSrcSplitWeb), -1;
        }
        Keep(u, w, s, scale);
    }
    w->flagsA |= kWebPrinted;
    return max;
}

// Computes the split only when a screen document has none yet. Other documents need none and
// report success.
bool Doc_EnsurePrintSplit(DOCUMENT* d) {
    if (Doc_ScreenKind(d) == 0 || Doc_GetPrintSplit(d, nullptr, nullptr)) return true;
    const int r = Doc_IsPagedSurvey(d) ? Doc_SplitWebPages(d) : Doc_SplitScreenPages(d);
    return r >= 0 && !Pending(U());
}

// Returns the entries still owned by the settings, or null until the flag is set. With null the
// page count is 0 and the scale 1, so callers get usable values either way.
const PRINT_SPLIT_ENTRY* Doc_GetPrintSplit(const DOCUMENT* d, int* printedPages, float* scale) {
    const WEB_SETTINGS* w = Doc_WebSettings(d);
    const KIOSK_SETTINGS* k = KioskOf(d);
    const void* split = nullptr;
    int count = 0;
    float sc = 1;
    if (w && (w->flagsA & kWebPrinted)) {
        split = w->printSplit;
        count = w->printedPages;
        sc = w->printScale;
    } else if (k && (k->flagsB & kKioskPrinted)) {
        split = k->printSplit;
        count = k->printedPages;
        sc = k->printScale;
    }
    if (printedPages) *printedPages = split ? count : 0;
    if (scale) *scale = split ? sc : 1;
    return static_cast<const PRINT_SPLIT_ENTRY*>(split);
}
