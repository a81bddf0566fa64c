/*
 * Converts between coordinates on a page and coordinates in a scrolled view of many pages, and
 * splits a figure that flows over columns and pages into numbered pieces. Every conversion rests
 * on a page's view origin, which is its place in the page grid, page table or web layout less the
 * scroll distance. Page to view divides by xDiv and yDiv and adds that origin; view to page first
 * finds the page, then subtracts the origin and multiplies. The piece functions all load the
 * figure through ReadFig and share one numbering, from 0 in its first column. The document is only
 * read, so its scroll and layout fields must be current before a call.
 */
#include "project/pagearr.h"

#include "project/docaccess.h"
#include "project/projutil.h"
#include "tiles/tile_access.h"

using namespace projutil;

namespace {

// Each code names one operation to Refuse, Fail, Report and Leave. The offset, row and origin
// functions have none, as they report nothing and answer 0 for a null document.
enum : uint16_t {
    kSrcPointToView = 0x5201,
    kSrcPointToView2 = 0x5202,
    kSrcRectToView = 0x5203,
    kSrcBoxToView = 0x5204,
    kSrcPointToPage = 0x5205,
    kSrcPieceRect = 0x5207,
    kSrcPieceOnPage = 0x5208,
    kSrcColumnSpan = 0x5209,
};

MORVELL_UTIL* U() {
    return DocSet_Util();
}

bool Facing(const DOCUMENT* d) {
    return (d->flags & DOC_FACING) != 0;
}

// A disk/kiosk survey whose long pages are laid out keeps one 32-bit page top
// per page in its run-time page table.
const int32_t* KioskPageTops(const DOCUMENT* d, int* pages) {
    const KIOSK_SETTINGS* k = d->qstnr ? d->qstnr->kiosk : nullptr;
    // On a null return *pages is left untouched, so callers set it to 0 first.
    if (!k || !(k->flagsB & 4u) || !k->pageTable) return nullptr;
    // The table size in bytes over 4 gives its entries; taking the smaller of that and pageCount
    // keeps reads inside a table that is shorter than the document.
    long room = Size(U(), k->pageTable) / 4;
    *pages = int(room < d->pageCount ? room : d->pageCount);
    return static_cast<const int32_t*>(k->pageTable);
}

bool IsKioskLong(const DOCUMENT* d) {
    const KIOSK_SETTINGS* k = d->qstnr ? d->qstnr->kiosk : nullptr;
    return k && (k->flagsB & 4u);
}

// The last page whose top is at most y (page 1 when none is).
template <typename TopOf> int LastPageAbove(int pages, int y, TopOf top) {
    int page = 1;
    // The scan doesn't stop at the first top below y, so the highest matching page number wins.
    // With tops 0, 800 and 1600, y = 900 gives page 2.
    for (int n = 2; n <= pages; n++)
        if (top(n) <= y) page = n;
    return page;
}

const DOC_PAGE_SIZE* PageSize(const DOCUMENT* d, int page) {
    if (!d->pageLayout || page < 1) return nullptr;
    // A page beyond the end of the layout block has no size record and gets null.
    if (Size(U(), d->pageLayout) < long(page) * long(sizeof(DOC_PAGE_SIZE))) return nullptr;
    return static_cast<const DOC_PAGE_SIZE*>(d->pageLayout) + (page - 1);
}

// What the three figure operations share: the figure's layout values and the
// column count of its section. 0 when usable, else the error code.
struct FIG {
    int flows;
    int startPage, x, y, endPage, bottom, startCol, endCol, width;
    int section;
    const COL_SECTION* sec;
    int columns;
};

// A null document gives 0xD003, an unusable reference 0xD005 and unusable layout data 0xD011.
// Sections count from 1, and 0 means the figure is in none.
uint16_t ReadFig(const DOCUMENT* d, const TILE_REF* ref, FIG* f, bool layoutChecks) {
    if (!d) return 0xD003;
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->rhead) return 0xD005;
    f->section = Tile_GetSectionNum(ref);
    if (f->section < 0 || f->section > d->sectionCount || (f->section > 0 && !d->sections))
        return 0xD011;
    const int32_t* pos = Fig_GetLayoutPos(ref);
    if (!pos) return 0xD011;
    f->startPage = pos[0];
    f->x = pos[1];
    f->y = pos[2];
    f->endPage = Fig_GetEndPage(ref);
    f->bottom = Fig_GetEndBottom(ref);
    f->startCol = Fig_GetStartColumn(ref);
    f->endCol = Fig_GetEndColumn(ref);
    f->width = Fig_GetLayoutWidth(ref);
    f->flows = Fig_GetLayoutBit6(ref);
    f->sec = f->section > 0 ? &d->sections[f->section - 1] : nullptr;
    // The low three bits hold the column count; 0 there counts as one column, so later divisions
    // by columns are safe from zero.
    f->columns = f->sec && (f->sec->flags & 7) ? int(f->sec->flags & 7) : 1;
    // The two functions that count pieces ask for this check; Doc_TilePieceRect does without it
    // and tests the end page itself.
    if (layoutChecks && (Tile_GetUpdFlags(ref) != 0 || f->endPage < f->startPage)) return 0xD011;
    return 0;
}

} // namespace

// Facing pages sit in pairs, with odd pages shifted by spreadOffset to the right half. With across
// 4, page 4 has offset 0, page 5 spreadOffset, page 6 one pagePitch, and page 7 pagePitch plus
// spreadOffset.
int Doc_PageOffsetX(const DOCUMENT* d, int page) {
    if (!d || d->across < 2) return 0;
    const int a = d->across;
    if (!Facing(d)) return ((page - 1) % a) * d->pagePitch;
    int x = d->pagePitch * ((page % a) / 2);
    if (page % a % 2 == 1) x += d->spreadOffset;
    return x;
}

int Doc_PageOriginX(const DOCUMENT* d, int page) {
    if (!d) return 0;
    return Doc_PageOffsetX(d, page) - d->xScroll * d->xStep;
}

int Doc_PageRow(const DOCUMENT* d, int page) {
    if (!d) return 0;
    if (d->across < 2) return page - 1;
    // Facing rows start at a multiple of across, so with across 2 page 1 is alone in row 0 and
    // pages 2 and 3 share row 1.
    return Facing(d) ? page / d->across : (page - 1) / d->across;
}

int Doc_PageOriginY(const DOCUMENT* d, int page) {
    if (!d) return 0;
    const int scrolled = d->yScroll * d->yStep;
    // A long kiosk survey is handled before the web case and never uses the row grid; without a
    // table entry its page top counts as 0.
    if (IsKioskLong(d)) {
        int pages = 0;
        const int32_t* tops = KioskPageTops(d, &pages);
        int top = tops && page >= 1 && page <= pages ? tops[page - 1] : 0;
        return top - scrolled;
    }
    if (Doc_WebSettings(d)) return Doc_WebPageY(d, page) - scrolled;
    // rowPitch and yScroll are both in units of yStep, so the difference is taken before scaling.
    return d->yStep * (Doc_PageRow(d, page) * d->rowPitch - d->yScroll);
}

bool Doc_ViewPointToPage(const DOCUMENT* d, int* page, int* x, int* y, int vx, int vy) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPointToPage)) return false;
    if (!d) return Fail(u, kSrcPointToPage, 0xD003), false;
    if (!page || !x || !y) return Fail(u, kSrcPointToPage, 0xD001), false;
    const int pages = d->pageCount;
    int p;
    // A fixed page skips the search altogether; the point is then measured from that page wherever
    // it lies.
    if (d->fixedPage != DOC_NO_FIXED_PAGE) {
        p = d->fixedPage;
    } else {
        const int yv = vy + d->yScroll * d->yStep;
        int row = -1;
        int kioskPages = 0;
        const int32_t* tops = KioskPageTops(d, &kioskPages);
        const WEB_SETTINGS* w = Doc_WebSettings(d);
        if (tops) {
            // The page number becomes a row counted from 0, which the single-column branch below
            // turns back into a page by adding 1.
            row = LastPageAbove(kioskPages, yv, [&](int n) { return tops[n - 1]; }) - 1;
        } else if (w && (w->flagsA & WEB_A_LAID_OUT) && (w->pageTops || w->pageList)) {
            row = LastPageAbove(pages, yv, [&](int n) { return Doc_WebPageY(d, n); }) - 1;
        } else if (d->yStep != 0 && d->rowPitch != 0) {
            row = ((vy + d->pageHeightV / 2) / d->yStep + d->yScroll) / d->rowPitch;
        }
        // Catches the -1 left when no layout applied, as well as points above the first row.
        if (row < 0) row = 0;
        const int a = d->across;
        if (a < 2) {
            p = row + 1;
            if (p > pages) p = pages;
            if (p < 1) p = 1;
        } else {
            if (row > d->rows - 1) row = d->rows - 1;
            if (row < 0) row = 0;
            // The leftmost slot of the row. For facing pages in row 0 this is 0, a slot without a
            // page, but its offset is still 0, so t is measured from the row's left edge.
            p = row * a + (Facing(d) ? 0 : 1);
            int t = vx - Doc_PageOriginX(d, p);
            int col = d->pagePitch != 0 ? (t + d->pageWidthV / 2) / d->pagePitch : 0;
            if (Facing(d)) {
                // Four across means two spreads per row; the second starts one pagePitch further
                // right and two pages later.
                if (a == 4 && col >= 1) {
                    t -= d->pagePitch;
                    p += 2;
                }
                const int paperV = d->xDiv != 0 ? (d->paperWidth + d->xDiv / 2) / d->xDiv : 0;
                // Beyond the paper width of the left page, the point belongs to the right page of
                // the spread.
                if (t > paperV) p += 1;
                // The empty slot left of page 1 resolves to page 1.
                if (p == 0) p = 1;
            } else {
                if (col < 0) col = 0;
                if (col > a - 1) col = a - 1;
                p += col;
            }
            if (p > pages) p = pages;
        }
    }
    *page = p;
    *x = (vx - Doc_PageOriginX(d, p)) * d->xDiv;
    *y = (vy - Doc_PageOriginY(d, p)) * d->yDiv;
    // The outputs are already set, so a false result can still carry the nearest page and a
    // position outside it. Edges count as inside, and a page without a size record gives false.
    const DOC_PAGE_SIZE* s = PageSize(d, p);
    return s && *x >= 0 && *x <= s->width && *y >= 0 && *y <= s->height;
}

namespace {
// The rounding conversion of one coordinate: (v + D * origin + D / 2) div D.
int ToView(int v, int div, int origin) {
    // Adding the origin before dividing rounds once, in view units: v 100, div 15 and origin 10
    // give (100 + 150 + 7) / 15 = 17. A zero divisor gives 0.
    return div != 0 ? (v + div * origin + div / 2) / div : 0;
}
} // namespace

void Doc_PagePointToView(const DOCUMENT* d, int* vx, int* vy, int page, int x, int y) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPointToView)) return;
    if (!d) return void(Report(u, kSrcPointToView, 0xD003));
    if (!vx || !vy) return void(Report(u, kSrcPointToView, 0xD001));
    *vx = ToView(x, d->xDiv, Doc_PageOriginX(d, page));
    *vy = ToView(y, d->yDiv, Doc_PageOriginY(d, page));
}

// Unlike Doc_PagePointToView, either output may be null, for callers that need one coordinate.
void Doc_PagePointToView2(const DOCUMENT* d, int* vx, int* vy, int page, int x, int y) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPointToView2)) return;
    if (!d) return void(Report(u, kSrcPointToView2, 0xD003));
    if (vx) *vx = ToView(x, d->xDiv, Doc_PageOriginX(d, page));
    if (vy) *vy = ToView(y, d->yDiv, Doc_PageOriginY(d, page));
}

void Doc_PageRectToView(const DOCUMENT* d, TILE_RECT* out, int page, int left, int top, int right,
                        int bottom) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRectToView)) return;
    if (!d) return void(Report(u, kSrcRectToView, 0xD003));
    if (!out) return void(Report(u, kSrcRectToView, 0xD001));
    int l = 0, t = 0, r = 0, b = 0;
    // Both corners round on their own, so the converted size can vary by a unit with position;
    // Doc_PageBoxToView keeps it constant. At divisor 15 and origin 0, a width of 20 becomes 1
    // from x = 0 but 2 from x = 5.
    Doc_PagePointToView(d, &l, &t, page, left, top);
    Doc_PagePointToView(d, &r, &b, page, right, bottom);
    *out = TILE_RECT{l, t, r, b};
    Leave(u, kSrcRectToView);
}

void Doc_PageBoxToView(const DOCUMENT* d, int* left, int* top, int* right, int* bottom, int page,
                       int x, int y, int r, int b) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcBoxToView)) return;
    if (!d) return void(Report(u, kSrcBoxToView, 0xD003));
    if (!left || !top || !right || !bottom) return void(Report(u, kSrcBoxToView, 0xD001));
    Doc_PagePointToView2(d, left, top, page, x, y);
    // The far side adds the converted size, so that boxes of equal size stay
    // equal wherever the corner rounds.
    *right = *left + (d->xDiv != 0 ? (r - x + d->xDiv / 2) / d->xDiv : 0);
    *bottom = *top + (d->yDiv != 0 ? (b - y + d->yDiv / 2) / d->yDiv : 0);
    Leave(u, kSrcBoxToView);
}

// The comparisons are strict, so rectangles that merely touch the view's edge don't meet it.
bool Doc_ViewRectMeets(const DOCUMENT* d, const TILE_RECT& r) {
    return d && r.left < d->viewRect[2] && d->viewRect[0] < r.right && r.top < d->viewRect[3] &&
           d->viewRect[1] < r.bottom;
}

// Counts the column steps from the first piece to the last, so it is also the last piece's number.
// In two columns, from page 3 column 2 to page 5 column 1 is 2 * 2 + 1 - 2 = 3. A figure that
// doesn't flow gives 0, a failure -1.
int Doc_TileColumnSpan(const DOCUMENT* d, const TILE_REF* ref) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcColumnSpan)) return -1;
    FIG f = {};
    if (uint16_t e = ReadFig(d, ref, &f, true)) return Fail(u, kSrcColumnSpan, e), -1;
    if (!f.flows) return 0;
    if (f.section > 0) return (f.endPage - f.startPage) * f.columns + f.endCol - f.startCol;
    return f.endPage - f.startPage;
}

int Doc_TilePieceOnPage(const DOCUMENT* d, const TILE_REF* ref, int page) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPieceOnPage)) return -1;
    FIG f = {};
    if (uint16_t e = ReadFig(d, ref, &f, true)) return Fail(u, kSrcPieceOnPage, e), -1;
    if (page < f.startPage || page > f.endPage) return -1;
    const int k = page - f.startPage;
    if (f.section == 0 || k == 0) return k;
    // The first piece on a later page is the one in its first column; the start page used only the
    // columns from startCol on. With two columns and startCol 2, the next page begins with piece 2
    // - 2 + 1 = 1.
    return k * f.columns - f.startCol + 1;
}

bool Doc_TilePieceRect(const DOCUMENT* d, int piece, TILE_POS* out, const TILE_REF* ref,
                       int* last) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPieceRect)) return false;
    if (!out) return Fail(u, kSrcPieceRect, 0xD001), false;
    // Set before the remaining checks, so that a later false return leaves a recognisable "no
    // piece" in out.
    out->page = DOC_NO_PIECE;
    if (last) *last = 0;
    if (piece < 0) return Fail(u, kSrcPieceRect, 0xD005), false;
    FIG f = {};
    if (uint16_t e = ReadFig(d, ref, &f, false)) return Fail(u, kSrcPieceRect, e), false;
    if (!f.flows) {
        if (piece != 0) return false;
        *out = TILE_POS{f.startPage, f.x, f.y, f.x + f.width, f.bottom};
        if (last) *last = 1;
        return true;
    }
    int page, col;
    bool isLast;
    if (f.section > 0) {
        // Numbers columns from 0 at the first column of the start page; startCol counts from 1.
        // With two columns and startCol 2, piece 3 gives g = 4, which is column 0 two pages on.
        const int g = f.startCol + piece - 1;
        col = g % f.columns;
        page = f.startPage + g / f.columns;
        isLast = page == f.endPage && col + 1 == f.endCol;
    } else {
        page = f.startPage + piece;
        col = 0;
        isLast = page == f.endPage;
    }
    // Only the page is tested here, so a walk over the pieces must end at the one that sets last.
    if (page > f.endPage) return false;
    // The column geometry of the layout: the section's own margins when it
    // has them (and they are not automatic), else the document's.
    int left = d->margin[0], right = d->margin[1];
    int gutter = 0;
    if (f.sec) {
        if ((f.sec->flags & (1u << 5)) && f.sec->left != DOC_AUTO) left = f.sec->left;
        if ((f.sec->flags & (1u << 5)) && f.sec->right != DOC_AUTO) right = f.sec->right;
        gutter = f.sec->gap[0];
    }
    const int usable = d->paperWidth - right - left;
    // The gutters between columns come off before the division: 900 usable, three columns and a
    // gutter of 20 give 860 / 3 = 286, so column 2 starts 612 right of f.x.
    const int colWidth = (usable - (f.columns - 1) * gutter) / f.columns;
    const int x = f.x + col * (gutter + colWidth);
    // Only the first piece starts at the figure's own top and only the last ends at its own
    // bottom; the others fill the page between the document's margins.
    const int top = piece == 0 ? f.y : d->margin[2];
    const int bottom = isLast ? f.bottom : d->paperHeight - d->margin[3];
    *out = TILE_POS{page, x, top, x + f.width, bottom};
    if (last) *last = isLast ? 1 : 0;
    return true;
}
