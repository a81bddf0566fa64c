#include "render/page_paint.h"

#include <algorithm>
#include <cstring>

#include "project/docaccess.h"
#include "project/docformat.h"
#include "project/docview.h"
#include "project/pagearr.h"
#include "project/pagelist.h"
#include "project/projutil.h"
#include "questionnaire/qst_anspos.h"
#include "render/fmt_driver.h"
#include "render/gfx_layout.h"
#include "render/page_frames.h"
#include "render/pagefurn.h"
#include "render/qstnr_flow.h"
#include "render/render_util.h"
#include "render/screen_geom.h"
#include "render/screen_style.h"
#include "render/tile_paint.h"
#include "render/tree_hooks.h"
#include "render/web_paint.h"
#include "report/fillset.h"
#include "tiles/tile_access.h"
#include "tiles/tile_graphic.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_select.h"
#include "util/hook_call.h"

using namespace projutil;

namespace {

MORVELL_UTIL* U() {
    return rutil::Util();
}

enum : uint16_t {
    kSrcInitDoc = 0x5210,
    kSrcInitPrint = 0x5211,
    kSrcVisible = 0x5212,
    kSrcQstnr = 0x5213,
    kSrcRpt = 0x5214,
    kSrcRules = 0x5215,
    kSrcGuides = 0x5216,
    kSrcRun = 0x5217,
    kSrcGrip = 0x5218,
    kSrcPart = 0xD100,
    kSrcTextAt = 0xD1FF,
    kSrcTextRect = 0xD201,
};

constexpr COLORREF kGuideColour = 0x32FF32;
constexpr COLORREF kSnapColour = 0x00FF00;

bool WebOrKiosk(const DOCUMENT* d) {
    return Doc_ScreenKind(d) != 0;
}

bool PagedFlag(const DOCUMENT* d) {
    return Doc_IsPagedSurvey(d);
}

TILE_REF Ref(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, nullptr);
    return r;
}

// The position of a question-like tile (a zero one for others).
TILE_POS PosOf(TILE_LIST* list, int n) {
    TILE_REF r = Ref(list, n);
    TILE_POS p{};
    if (r.kindWord & TILE_REF_VALID) {
        if (const TILE_POS* pp = Tile_GetPosPtr(&r)) p = *pp;
    }
    return p;
}

int SectionOf(TILE_LIST* list, int n) {
    TILE_REF r = Ref(list, n);
    return (r.kindWord & TILE_REF_VALID) && r.qhead ? r.qhead->section : 0;
}

bool Active(const DOCUMENT* d) {
    if (d->viewMode == VIEW_MODE_ENTRY) return true;
    return Proj_GetActiveDoc(rutil::Docs()) == d;
}

// Page graphics on the painter's page in two passes: texts (and graphics
// without a record) first, then pictures, lines, boxes and answer summaries.
int PaintPageGraphics(DOCUMENT* d, PRINTPAINT* painter, const RECT* content, int doc) {
    MORVELL_UTIL* u = U();
    TILE_LIST* pg = d->pageGraphics;
    if (!pg) return 0;
    int result = 0;
    for (int pass = 0; pass < 2 && !Pending(u); ++pass) {
        for (int n = 1; n <= pg->count && !Pending(u); ++n) {
            TILE_REF r = Ref(pg, n);
            if (!(r.kindWord & TILE_REF_VALID) || !r.pageGraphic) continue;
            if (!painter->IsTileOnPage(r.pageGraphic->pos.page)) continue;
            const bool text = Gfx_Kind(&r.pageGraphic->graphic) == GFX_TEXT;
            if ((pass == 0) != text) continue;
            if (content) Paint_FillBackground(d, painter, content, &r, 0);
            if (Pending(u)) break;
            result = Paint_Tile(pg, painter, n, d, 0);
        }
    }
    return result;
}

// Marks of the page graphics on the current page (page graphic mode).
void MarkPageGraphics(DOCUMENT* d, PRINTPAINT* painter) {
    TILE_LIST* pg = d->pageGraphics;
    for (int n = 1; pg && n <= pg->count && !Pending(U()); ++n) {
        TILE_REF r = Ref(pg, n);
        if ((r.kindWord & TILE_REF_VALID) && r.pageGraphic &&
            painter->IsTileOnPage(r.pageGraphic->pos.page))
            Paint_TileMarks(pg, painter, n, d);
    }
}

bool MarksShown(const DOCUMENT* d, const PRINTPAINT* painter) {
    return painter->kind == 1 && d->zoom != kZoomThumbnails && Active(d);
}

// The sheet from a top edge (sheet twips) to the bottom margin, in pixels.
// A printer's painter scales the screen pages onto the sheet, whose pixels
// are the device's own.
RECT SheetBand(const DOCUMENT* d, PRINTPAINT* p, int top) {
    int dpiX = p->dpiX, dpiY = p->dpiY;
    if (p->kind == 2) {
        dpiX = MvGdi_GetDeviceCaps(p->hdc, kCapLogPixelsX);
        dpiY = MvGdi_GetDeviceCaps(p->hdc, kCapLogPixelsY);
    }
    dpiX = std::max(1, dpiX);
    dpiY = std::max(1, dpiY);
    return RECT{0, top * dpiY / 1440, d->paperWidth * dpiX / 1440,
                (d->paperHeight - d->margin[3]) * dpiY / 1440};
}

void GuideLine(PRINTPAINT* p, int x1, int y1, int x2, int y2) {
    POINT pts[2] = {{x1, y1}, {x2, y2}};
    p->Polyline(pts, 2, 0);
}

} // namespace

// ---- set-up ----

void Paint_InitForDoc(DOCUMENT* d, HDC dc, PRINTPAINT* painter, RECT* clip) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitDoc)) return;
    if (!painter) return Report(u, kSrcInitDoc, 0xD001);
    if (!dc) return Report(u, kSrcInitDoc, 0xD005);
    if (!d) return Report(u, kSrcInitDoc, 0xD003);
    const int paged = PagedFlag(d) ? 1 : 0;
    if (d->viewWnd) {
        painter->InitializeScreen(dc, &d->faces, clip, static_cast<HWND>(d->viewWnd), 0xFFFFFF,
                                  Doc_GetFillSet(d), std::max<int>(d->xDiv, 1),
                                  std::max<int>(d->yDiv, 1), paged);
    } else {
        painter->InitializeFormat(dc, &d->faces, 15, 15, paged);
        if (clip) painter->clip = *clip;
    }
    Leave(u, kSrcInitDoc);
}

void Paint_InitForPrint(DOCUMENT* d, HDC dc, PRINTPAINT* painter) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcInitPrint)) return;
    if (!d) return Report(u, kSrcInitPrint, 0xD003);
    if (!painter) return Report(u, kSrcInitPrint, 0xD001);
    float scale = 1.0f;
    Doc_GetPrintSplit(d, nullptr, &scale);
    if (scale <= 0) scale = 1.0f;
    painter->InitializePrint(dc, &d->faces, Doc_GetFillSet(d), scale, PagedFlag(d) ? 1 : 0);
    Leave(u, kSrcInitPrint);
}

// ---- visible pages ----

namespace {

int PaperHeightPx(const DOCUMENT* d) {
    const int div = std::max<int>(d->yDiv, 1);
    return (d->paperHeight + div / 2) / div;
}

} // namespace

bool View_CalcVisiblePages(DOCUMENT* d) {
    if (!d || !d->viewWnd) return false;
    auto* w = static_cast<HWND>(d->viewWnd);
    (void)w;
    int first = 1;
    int last = d->pageCount > 0 ? d->pageCount : 1;
    const int top = d->viewRect[1], bottom = d->viewRect[3];
    const bool screen = WebOrKiosk(d);
    auto pageBottom = [&](int p) {
        if (screen && p < last) return Doc_PageOriginY(d, p + 1);
        return Doc_PageOriginY(d, p) + PaperHeightPx(d) + 1;
    };
    while (first < last && pageBottom(first) < top)
        ++first;
    const int halfUnit = std::max<int>(d->yStep, 1) / 2;
    while (last > first && Doc_PageOriginY(d, last) > bottom + halfUnit)
        --last;
    const bool changed = d->firstShown != first || d->lastShown != last;
    d->firstShown = int16_t(first);
    d->lastShown = int16_t(last);
    return changed;
}

void View_ShownPages(int doc, int* first, int* last) {
    DOCUMENT* d = rutil::Doc(doc);
    int f = 1, l = d && d->pageCount > 0 ? d->pageCount : 1;
    if (d && d->firstShown >= 1) {
        f = d->firstShown;
        l = d->lastShown;
    }
    if (first) *first = f;
    if (last) *last = l;
}

void Paint_GetVisiblePages(DOCUMENT* d, HDC dc, PRINTPAINT* painter, const RECT* clip, int* first,
                           int* last) {
    MORVELL_UTIL* u = U();
    if (first) *first = 1;
    if (last) *last = 1;
    if (Refuse(u, kSrcVisible)) return;
    if (!painter) return Report(u, kSrcVisible, 0xD001);
    if (!dc) return Report(u, kSrcVisible, 0xD002);
    if (!d) return Report(u, kSrcVisible, 0xD003);
    if (TileList_NeedsLayout(d->body) || TileList_NeedsLayout(d->pageGraphics))
        return Report(u, kSrcVisible, 0xD005);
    // A managed report waiting to be built again.
    if (Fmt_ReportRefreshPending(d)) return Report(u, kSrcVisible, 0xD005);
    MvGdi_SetBkColor(dc, 0xFFFFFF);
    RECT c = clip ? *clip : RECT{d->viewRect[0], d->viewRect[1], d->viewRect[2], d->viewRect[3]};
    Paint_InitForDoc(d, dc, painter, &c);
    if (Pending(u)) return void(Leave(u, kSrcVisible));
    if (DOC_LIST* l = rutil::Docs(); l && (l->state & DOCLIST_STATE_TREE_STALE)) {
        Hook_Call(kSrcVisible, Fmt_TreeHooks().refresh);
        if (Pending(u)) return;
        l->state &= uint16_t(~DOCLIST_STATE_TREE_STALE);
    }
    View_CalcVisiblePages(d);
    int f = 1, l = d->pageCount > 0 ? d->pageCount : 1;
    if (d->firstShown >= 1) f = d->firstShown, l = d->lastShown;
    const bool screen = WebOrKiosk(d);
    const int halfGap = d->topGap / 2;
    auto bottomOf = [&](int p) {
        if (screen) return Doc_PageOriginY(d, p + 1);
        return Doc_PageOriginY(d, p) + PaperHeightPx(d) + halfGap;
    };
    while (f < l && bottomOf(f) < c.top)
        ++f;
    const int lineLift = screen ? Scr_LineHeight() / std::max<int>(d->yDiv, 1) : halfGap;
    while (l > f && Doc_PageOriginY(d, l) - lineLift > c.bottom)
        --l;
    if (first) *first = f;
    if (last) *last = l;
    d->viewFlags |= DOC_VIEW_PAINTED;
    Leave(u, kSrcVisible);
}

// ---- pages and their parts ----

bool Paint_NextPagePart(DOCUMENT* d, int page, int* part, int screen, int* firstTile, int* lastTile,
                        int* originY, int* split) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPart)) return false;
    if (!d || !part || !firstTile || !lastTile || !originY) return Fail(u, kSrcPart, 0xD001), false;
    if (Doc_Kind(d) != DOC_QSTNR || TileList_NeedsLayout(d->body))
        return Fail(u, kSrcPart, 0xD011), false;
    *firstTile = 0;
    *lastTile = -1;
    *originY = 0;
    const int started = *part;
    TILE_LIST* body = d->body;
    const int count = body ? body->count : 0;
    if (screen && Doc_IsPagedSurvey(d)) {
        if (started != 0) return false;
        *part = page;
        PAGE_LIST* pl = Doc_GetPageList(d);
        if (pl && page >= 1 && page <= pl->pages) {
            const PAGE_ENTRY* e = PageList_GetPage(pl, page);
            if (e && e->tileCount > 0) {
                *firstTile = e->firstTile;
                *lastTile = e->firstTile + e->tileCount - 1;
            }
        }
        return true;
    }
    if (!screen && WebOrKiosk(d)) {
        int printed = 0;
        const PRINT_SPLIT_ENTRY* s = Doc_GetPrintSplit(d, &printed, nullptr);
        if (!s) return Fail(u, kSrcPart, 0xD011), false;
        if (page < 1 || page > printed) return false;
        int i = split ? *split : 0;
        if (started == 0) i = 0;
        for (; s[i].flags || s[i].screenPage || s[i].printedPage; ++i) {
            if (s[i].printedPage != page) continue;
            *part = s[i].screenPage;
            *firstTile = s[i].firstTile;
            *lastTile = s[i].lastTile;
            *originY = s[i].offset;
            if (split) *split = i + 1;
            return true;
        }
        if (split) *split = i;
        return false;
    }
    if (started != 0) return false;
    if (!screen && (page < 1 || page > d->pageCount)) return false;
    *part = page;
    for (int n = 1; n <= count; ++n) {
        const int p = PosOf(body, n).page;
        if (p > page) break;
        if (p == page) {
            if (*firstTile == 0) *firstTile = n;
            *lastTile = n;
        }
    }
    return true;
}

void Paint_SetPage(DOCUMENT* d, PRINTPAINT* painter, int page, int originY) {
    if (!d || !painter) return;
    painter->page = page;
    if (painter->kind == 1 && d->viewWnd) {
        painter->originX = Doc_PageOriginX(d, page) * std::max<int>(d->xDiv, 1);
        painter->originY = Doc_PageOriginY(d, page) * std::max<int>(d->yDiv, 1);
        Doc_SetPageVars(d, page, d->pageCount);
    } else if (painter->kind == 1) {
        Doc_SetPageVars(d, page, d->pageCount);
    } else if (Doc_Kind(d) == DOC_QSTNR && WebOrKiosk(d)) {
        float scale = 1.0f;
        Doc_GetPrintSplit(d, nullptr, &scale);
        if (scale <= 0) scale = 1.0f;
        painter->originX = int(d->margin[0] / scale);
        painter->originY = originY;
        Doc_SetPageVars(d, page, d->pageCount);
    } else {
        Doc_SetPageVars(d, page, d->pageCount);
    }
}

int Paint_QstnrPage(DOCUMENT* d, PRINTPAINT* painter, int first, int last, int form) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcQstnr)) return 0;
    if (!d || Doc_Kind(d) != DOC_QSTNR || !d->qstnr) return Fail(u, kSrcQstnr, 0xD011);
    if (!painter) return Fail(u, kSrcQstnr, 0xD001);
    if (TileList_NeedsLayout(d->body) || TileList_NeedsLayout(d->pageGraphics))
        return Fail(u, kSrcQstnr, 0xD005);
    const int doc = d->owner;
    const bool screenPainter = painter->kind == 1;
    const bool printer = painter->kind == 2;
    const int kind = Doc_ScreenKind(d);
    if (printer && kind != 1 && Qst_MarkRandomOrderTiles(d->body) > 0) {
        Fmt_FormatDocs(rutil::Docs(), nullptr, 2, doc);
        if (Pending(u)) return Leave(u, kSrcQstnr);
    }
    // Answer entry paints its preload form (-1) on the screen; a print with
    // data takes a form of the answers.
    if (form < 0 && !screenPainter) return Fail(u, kSrcQstnr, 0xD011);
    int result = 0;
    bool clipped = false;
    for (int p = first; p <= last && !Pending(u); ++p) {
        if (screenPainter) {
            if (painter->hdc) MvGdi_SetClipRect(painter->hdc, nullptr);
        } else if (kind != 0 && painter->hdc) {
            // The printable band of the sheet.
            RECT band = SheetBand(d, painter, d->margin[2]);
            MvGdi_SetClipRect(painter->hdc, &band);
            clipped = true;
        }
        int part = 0, firstTile = 0, lastTile = -1, originY = 0, split = 0;
        while (!Pending(u) && Paint_NextPagePart(d, p, &part, screenPainter ? 1 : 0, &firstTile,
                                                 &lastTile, &originY, &split)) {
            Paint_SetPage(d, painter, part, originY);
            painter->SetBkMode(kBkTransparent);
            RECT content{};
            if (kind == 0) {
                Paint_PaperPage(d, painter, &content);
                // On the sheet, where the page's origin is now set.
                if (screenPainter && part == 1 && !Pending(u)) Paint_EmptyDocHint(d, painter);
            } else if (kind == 1)
                Paint_WebPage(d, painter, split - 1, form, &content);
            else
                Paint_KioskScreen(d, painter, split - 1, 0, &content);
            if (Pending(u)) break;
            if (printer && kind != 0 && painter->hdc) {
                // No tile reaches into the top margin and the first title line.
                float scale = 1.0f;
                Doc_GetPrintSplit(d, nullptr, &scale);
                if (scale <= 0) scale = 1.0f;
                RECT band = SheetBand(d, painter, d->margin[2] + int(Scr_LineHeight() * scale));
                MvGdi_SetClipRect(painter->hdc, &band);
            }
            if (firstTile > 0) {
                for (int n = firstTile; n <= lastTile && !Pending(u); ++n) {
                    TILE_REF r = Ref(d->body, n);
                    if (!painter->IsTileOnPage(PosOf(d->body, n).page)) continue;
                    Paint_FillBackground(d, painter, &content, &r, 0);
                    if (Pending(u)) break;
                    result = Paint_Tile(d->body, painter, n, d, form);
                    if (printer && kind != 0 && painter->hdc) {
                        // Paint_Tile removes a screen painter's clip only; keep
                        // the band for the printer.
                    }
                }
                if (!Pending(u) && d->sectionCount > 0) Paint_ColumnRules(d, painter, firstTile);
            }
            if (!Pending(u)) {
                const int r = PaintPageGraphics(d, painter, &content, doc);
                if (r) result = r;
            }
            if (!Pending(u) && MarksShown(d, painter)) {
                if (d->viewMode == VIEW_MODE_TILES || d->viewMode == VIEW_MODE_ENTRY) {
                    for (int n = firstTile; firstTile > 0 && n <= lastTile && !Pending(u); ++n)
                        Paint_TileMarks(d->body, painter, n, d);
                    RECT band{};
                    if (!Pending(u) && Doc_IsPagedSurvey(d) &&
                        WebPage_InsertBand(d, painter, part, nullptr, &band) == 1) {
                        const bool sel = d->body && d->body->selPage == part;
                        painter->FillRect(band, 1, sel ? GDIx_hbrHotTile : GDIx_hbrUnselIns);
                    }
                } else if (d->viewMode == VIEW_MODE_PAGE_GRAPHICS) {
                    MarkPageGraphics(d, painter);
                }
            }
            if (!Pending(u) && screenPainter && d->viewMode != VIEW_MODE_ENTRY)
                Paint_LayoutGuides(d, painter);
            if (!Pending(u) && Doc_IsPagedSurvey(d)) Web_PaintFurniture(d, painter, form, 1);
        }
    }
    if (clipped && painter->hdc) MvGdi_SetClipRect(painter->hdc, nullptr);
    if (painter->kind != 1 && painter->hdc) MvGdi_SetClipRect(painter->hdc, nullptr);
    if (Pending(u)) return Leave(u, kSrcQstnr);
    return result;
}

int Paint_RptPage(DOCUMENT* d, PRINTPAINT* painter, int first, int last) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRpt)) return 0;
    if (!d) return Fail(u, kSrcRpt, 0xD003);
    if (Doc_Kind(d) != DOC_RPT || !d->rpt) return Fail(u, kSrcRpt, 0xD011);
    if (!painter) return Fail(u, kSrcRpt, 0xD001);
    if (TileList_NeedsLayout(d->body) || TileList_NeedsLayout(d->pageGraphics))
        return Fail(u, kSrcRpt, 0xD005);
    const bool screenPainter = painter->kind == 1;
    int result = 0;
    TILE_LIST* body = d->body;
    for (int p = first; p <= last && !Pending(u); ++p) {
        Paint_SetPage(d, painter, p, 0);
        if (screenPainter) {
            if (painter->hdc) MvGdi_SetClipRect(painter->hdc, nullptr);
            RECT content{};
            Paint_PaperPage(d, painter, &content);
            Paint_EmptyDocHint(d, painter);
        }
        if (!Pending(u) && (d->rpt->flags & 8)) Paint_SlideFrame(d, painter);
        painter->SetBkMode(kBkTransparent);
        int firstOnPage = 0;
        for (int n = 1; body && n <= body->count && !Pending(u); ++n) {
            TILE_REF r = Ref(body, n);
            const int32_t* lp = Fig_GetLayoutPos(&r);
            const int start = lp ? lp[0] : 0;
            if (start > p) break;
            if (Fig_GetEndPage(&r) < p) continue;
            if (!firstOnPage) firstOnPage = n;
            result = Paint_Tile(body, painter, n, d, 0);
        }
        if (!Pending(u) && firstOnPage && d->sectionCount > 0)
            Paint_ColumnRules(d, painter, firstOnPage);
        if (!Pending(u)) {
            const int r = PaintPageGraphics(d, painter, nullptr, d->owner);
            if (r) result = r;
        }
        if (!Pending(u) && MarksShown(d, painter)) {
            if (d->viewMode == VIEW_MODE_TILES) {
                for (int n = 1; body && n <= body->count && !Pending(u); ++n) {
                    TILE_REF r = Ref(body, n);
                    const int32_t* lp = Fig_GetLayoutPos(&r);
                    if (lp && lp[0] <= p && Fig_GetEndPage(&r) >= p)
                        Paint_TileMarks(body, painter, n, d);
                }
            } else if (d->viewMode == VIEW_MODE_PAGE_GRAPHICS) {
                MarkPageGraphics(d, painter);
            }
        }
        if (!Pending(u) && screenPainter && d->viewMode != VIEW_MODE_ENTRY)
            Paint_LayoutGuides(d, painter);
    }
    if (Pending(u)) return Leave(u, kSrcRpt);
    return result;
}

// ---- column rules, runs and guides ----

int Doc_SectionRun(DOCUMENT* d, int n, int* section, int* next, int* top, int* bottom,
                   int* contentTop, int* contentBottom) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRun)) return TopErr(u);
    if (!d || !d->body) return Fail(u, kSrcRun, 0xD003);
    TILE_LIST* body = d->body;
    if (n < 1 || n > body->count) return Fail(u, kSrcRun, 0xD005);
    const int pageBottom = d->paperHeight - d->margin[3];
    if (d->sectionCount == 0 && !contentTop && !contentBottom) {
        if (section) *section = 0;
        if (next) *next = 0;
        if (top) *top = d->margin[2];
        if (bottom) *bottom = pageBottom;
        return 0;
    }
    const TILE_POS at = PosOf(body, n);
    const int sec = SectionOf(body, n);
    int a = n, b = n;
    while (a > 1 && PosOf(body, a - 1).page == at.page && SectionOf(body, a - 1) == sec)
        --a;
    while (b < body->count && PosOf(body, b + 1).page == at.page && SectionOf(body, b + 1) == sec)
        ++b;
    int least = 28880, greatest = -28800, cLeast = 28880, cGreatest = -28800;
    for (int i = a; i <= b; ++i) {
        const TILE_POS p = PosOf(body, i);
        least = std::min<int>(least, p.top);
        greatest = std::max<int>(greatest, p.bottom);
        TILE_REF r = Ref(body, i);
        const TILE_RECT* in = (r.kindWord & TILE_REF_VALID) ? Tile_GetInnerRect(&r) : nullptr;
        if (in && in->bottom > in->top) {
            cLeast = std::min<int>(cLeast, p.top + in->top);
            cGreatest = std::max<int>(cGreatest, p.top + in->bottom);
        } else {
            cLeast = std::min<int>(cLeast, p.top);
            cGreatest = std::max<int>(cGreatest, p.bottom);
        }
    }
    const int nx = b < body->count && PosOf(body, b + 1).page == at.page ? b + 1 : 0;
    if (a > 1 && PosOf(body, a - 1).page < at.page) least = d->margin[2];
    if (section) *section = sec;
    if (next) *next = nx;
    if (top) *top = least;
    if (bottom) *bottom = nx ? greatest : pageBottom;
    if (contentTop) *contentTop = cLeast;
    if (contentBottom) *contentBottom = cGreatest;
    return 0;
}

namespace {

// Runs of report figures: the figures of one page in one section, by start
// page; top and bottom the least and greatest extents of their pieces.
void ReportRun(DOCUMENT* d, int n, int page, int* section, int* next, int* top, int* bottom) {
    TILE_LIST* body = d->body;
    auto sectionOf = [&](int i) {
        TILE_REF r = Ref(body, i);
        return (r.kindWord & TILE_REF_VALID) && r.rhead ? int(r.rhead->section) : 0;
    };
    const int sec = sectionOf(n);
    int t = 28880, b = -28800, i = n;
    for (; i <= body->count; ++i) {
        TILE_REF r = Ref(body, i);
        const int32_t* lp = Fig_GetLayoutPos(&r);
        if (!lp || lp[0] != page || sectionOf(i) != sec) break;
        TILE_POS piece{};
        for (int m = 0; Doc_TilePieceRect(d, m, &piece, &r, nullptr); ++m) {
            if (piece.page != page) continue;
            t = std::min<int>(t, piece.top);
            b = std::max<int>(b, piece.bottom);
        }
    }
    if (t > b) t = d->margin[2], b = d->paperHeight - d->margin[3];
    *section = sec;
    *next = i <= body->count ? [&] {
        TILE_REF r = Ref(body, i);
        const int32_t* lp = Fig_GetLayoutPos(&r);
        return lp && lp[0] == page ? i : 0;
    }()
                             : 0;
    *top = t;
    *bottom = b;
}

void Run(DOCUMENT* d, int n, int page, int* section, int* next, int* top, int* bottom) {
    if (Doc_Kind(d) == DOC_RPT)
        ReportRun(d, n, page, section, next, top, bottom);
    else
        Doc_SectionRun(d, n, section, next, top, bottom, nullptr, nullptr);
}

int Columns(const DOCUMENT* d, int section) {
    if (section < 1 || section > d->sectionCount || !d->sections) return 1;
    return std::max(1, d->sections[section - 1].flags & 7);
}

} // namespace

void Paint_ColumnRules(DOCUMENT* d, PRINTPAINT* painter, int firstTile) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRules)) return;
    if (!d || !painter) return Report(u, kSrcRules, 0xD001);
    if (!d->body || firstTile < 1 || firstTile > d->body->count) return Leave(u, kSrcRules), void();
    painter->UsePen(0, std::max<int>(10, painter->PixToTwipWd(1)), 0);
    const int page = painter->page;
    for (int n = firstTile; n > 0 && !Pending(u);) {
        int section = 0, next = 0, top = 0, bottom = 0;
        Run(d, n, page, &section, &next, &top, &bottom);
        if (Pending(u)) break;
        if (section >= 1 && section <= d->sectionCount && (d->sections[section - 1].flags & 0x10) &&
            Columns(d, section) >= 2) {
            for (int c = 1; c < Columns(d, section); ++c) {
                int32_t l1 = 0, r1 = 0, l2 = 0, r2 = 0;
                Fmt_GetColumnSpan(d, section, page, c, &l1, &r1);
                Fmt_GetColumnSpan(d, section, page, c + 1, &l2, &r2);
                const int x = (r1 + l2) / 2;
                POINT pts[2] = {{x, top}, {x, bottom}};
                painter->Polyline(pts, 2, 0);
            }
        }
        if (next <= n) break;
        n = next;
    }
    Leave(u, kSrcRules);
}

void Paint_LayoutGuides(DOCUMENT* d, PRINTPAINT* painter) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcGuides)) return;
    if (!d || !painter) return Report(u, kSrcGuides, 0xD001);
    if (painter->kind != 1 || d->viewMode == VIEW_MODE_PREVIEW || d->zoom == kZoomThumbnails)
        return Leave(u, kSrcGuides), void();
    const int page = painter->page;
    const int tpx = std::max<int>(1, d->xDiv), tpy = std::max<int>(1, d->yDiv);
    painter->UsePen(2, 1, kGuideColour);
    const int kind = Doc_ScreenKind(d);
    int w = 0, h = 0;
    Doc_GetPageExtent(d, &w, &h, page);
    if (h <= 0) h = d->paperHeight;
    int pageTop = d->margin[2], pageBottom = h - d->margin[3];
    if (kind == 1 && !Doc_IsPagedSurvey(d)) pageTop = 1080, pageBottom = h - 360;
    // Column guides, per run of the page.
    TILE_LIST* body = d->body;
    int firstOnPage = 0, lastSection = 0;
    for (int n = 1; body && n <= body->count; ++n) {
        const TILE_POS p = Doc_Kind(d) == DOC_QSTNR ? PosOf(body, n) : TILE_POS{};
        if (Doc_Kind(d) == DOC_RPT) {
            TILE_REF r = Ref(body, n);
            const int32_t* lp = Fig_GetLayoutPos(&r);
            if (lp && lp[0] == page) {
                firstOnPage = n;
                break;
            }
            continue;
        }
        if (p.page == page) {
            firstOnPage = n;
            break;
        }
        if (p.page < page) lastSection = SectionOf(body, n);
    }
    int prevL = 0, prevR = 0;
    bool firstRun = true;
    auto drawRun = [&](int section, int top, int bottom) {
        int32_t L = 0, R = 0;
        Fmt_GetColumnSpan(d, section, page, 0, &L, &R);
        if (firstRun) prevL = L, prevR = R;
        if (!Doc_IsPagedSurvey(d))
            GuideLine(painter, std::min<int>(L, prevL), top - tpy, std::max<int>(R, prevR),
                      top - tpy);
        if (kind == 0 && bottom >= pageBottom) GuideLine(painter, L, bottom + tpy, R, bottom + tpy);
        const int cols = section ? Columns(d, section) : 1;
        for (int c = 1; c <= cols; ++c) {
            int32_t cl = L, cr = R;
            if (section) Fmt_GetColumnSpan(d, section, page, c, &cl, &cr);
            GuideLine(painter, cl - tpx, top, cl - tpx, bottom);
            GuideLine(painter, cr + tpx, top, cr + tpx, bottom);
        }
        prevL = L, prevR = R;
        firstRun = false;
    };
    if (d->sectionCount == 0 || !firstOnPage) {
        drawRun(d->sectionCount ? lastSection : 0, pageTop, pageBottom);
    } else {
        for (int n = firstOnPage; n > 0 && !Pending(u);) {
            int section = 0, next = 0, top = 0, bottom = 0;
            Run(d, n, page, &section, &next, &top, &bottom);
            drawRun(section, top, bottom);
            if (next <= n) break;
            n = next;
        }
    }
    // Alignment guides.
    const DOC_LIST* l = rutil::Docs();
    if (Proj_ShowGuides(l) && d->viewMode != VIEW_MODE_PREVIEW) {
        for (int i = 0; i < 20; ++i) {
            const int x = d->vGuides[i];
            if (x > 0 && x < d->paperWidth) GuideLine(painter, x, 0, x, d->paperHeight);
            const int y = d->hGuides[i];
            if (y > 0 && y < d->paperHeight) GuideLine(painter, 0, y, d->paperWidth, y);
        }
    }
    // The snap grid.
    if (Proj_ShowSnapGrid(l) && d->viewMode == VIEW_MODE_PAGE_GRAPHICS && d->snapGrid > 0 &&
        painter->hdc) {
        const double step = d->snapGrid / 1000.0;
        HBRUSH dot = MvGdi_CreateBrush(LOGBRUSH{0, kSnapColour, 0});
        for (int j = 1; int(j * step + 0.5) < d->paperHeight; ++j) {
            const int y = int(j * step + 0.5);
            for (int i = 1; int(i * step + 0.5) < d->paperWidth; ++i) {
                const int x = int(i * step + 0.5);
                const int px = int(painter->TwipToPixPosX(x)), py = int(painter->TwipToPixPosY(y));
                MvGdi_FillRect(painter->hdc, RECT{px, py, px + 1, py + 1}, dot);
            }
        }
        MvGdi_DeleteObject(dot);
    }
    Leave(u, kSrcGuides);
}

// ---- text helpers ----

void Paint_TextAt(PRINTPAINT* painter, const char* text, int sizePx, COLORREF colour, int x, int y,
                  int align) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTextAt)) return;
    if (!painter) return Report(u, kSrcTextAt, 0xD001);
    if (!text || !*text || sizePx <= 0) return;
    const int size = sizePx * 15;
    painter->SetFont(painter->FileToSysFace(1, 1), size, 0, 0, 0, colour, 0, 0);
    painter->TextOutA(text, POINT{x, y}, align);
    Leave(u, kSrcTextAt);
}

void Paint_TextInRect(PRINTPAINT* painter, const char* text, int sizePx, COLORREF colour,
                      RECT rect) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTextRect)) return;
    if (!painter) return Report(u, kSrcTextRect, 0xD001);
    if (!text || !*text || sizePx <= 0) return;
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    painter->SetFont(painter->FileToSysFace(1, 1), sizePx * 15, 0, 0, 0, colour, 0, 0);
    int width = rect.right - rect.left;
    TEXTWRAP* wrap = nullptr;
    POINT extent{};
    int widest = 0, overflow = 0, words = 0;
    for (;;) {
        widest = overflow = 0;
        painter->TextWrap(text, &wrap, &extent, width, 1, 0, 0, 0, &widest, &overflow, &words);
        if (Pending(u)) break;
        if (widest <= width) break;
        const int need = std::max(widest, overflow);
        if (need > width)
            width = need;
        else
            width += 2 * painter->lineHeight;
        if (width > 20000) {
            width = -1;
            break;
        }
        u->ShoFree(reinterpret_cast<void**>(&wrap));
        wrap = nullptr;
    }
    if (!Pending(u) && wrap && width > 0) {
        const int blockHeight = extent.y;
        int top = rect.top;
        if (blockHeight < rect.bottom - rect.top) top += (rect.bottom - rect.top - blockHeight) / 2;
        painter->TextOutA(text, wrap, POINT{rect.left, top}, width, 1, 0, 0, 0);
    }
    if (wrap) u->ShoFree(reinterpret_cast<void**>(&wrap));
    Leave(u, kSrcTextRect);
}

// ---- guides, grips and the active document ----

bool Proj_ShowGuides(const DOC_LIST* l) {
    if (!l || !(l->options & DOCLIST_OPT_SHOW_GUIDES)) return false;
    return !Doc_WebSettings(Proj_GetActiveDoc(l));
}

bool Proj_ShowSnapGrid(const DOC_LIST* l) {
    if (!l || !(l->options & DOCLIST_OPT_SHOW_SNAP)) return false;
    return !Doc_WebSettings(Proj_GetActiveDoc(l));
}

int Proj_GetActiveDocIndex(const DOC_LIST* l) {
    return l ? l->activeDoc : 0;
}

DOCUMENT* Proj_GetActiveDoc(const DOC_LIST* l) {
    const int n = Proj_GetActiveDocIndex(l);
    return n >= 1 ? Proj_GetDoc(l, n) : nullptr;
}

bool View_IsGripAllowed(DOCUMENT* d, int n, int kind) {
    MORVELL_UTIL* u = U();
    if (!d || Pending(u)) return false;
    const int dk = Doc_Kind(d);
    if (dk != DOC_QSTNR && dk != DOC_RPT) return false;
    if (d->viewMode != VIEW_MODE_PAGE_GRAPHICS && d->viewMode != VIEW_MODE_TILES) return false;
    TILE_LIST* list = d->viewMode == VIEW_MODE_PAGE_GRAPHICS ? d->pageGraphics : d->body;
    if (!list) return false;
    if (kind == 4) return Tile_CalcSelBlock(list, nullptr, d->owner) == n;
    if (kind != 5 && kind != 6) return false;
    if (list->selCount != 1) return false;
    TILE_REF r = Ref(list, n);
    if (!(r.kindWord & TILE_REF_VALID) || Tile_GetUpdFlags(&r) != 0) {
        Report(u, kSrcGrip, 0xD011);
        return false;
    }
    if (list == d->pageGraphics) {
        if (!r.pageGraphic) return false;
        const TILE_GRAPHIC* g = &r.pageGraphic->graphic;
        const int gk = Gfx_Kind(g);
        const int a = g->angle;
        switch (gk) {
        case GFX_TEXT:
            if (kind == 5) return !(a > 450 && a < 3150 && !(a >= 1350 && a <= 2250));
            return (a > 450 && a < 1350) || (a > 2250 && a < 3150);
        case GFX_LINE:
            return kind == 5 ? a <= 450 : a > 450;
        case GFX_PICTURE:
        case GFX_BOX:
            return true;
        default:
            return false;
        }
    }
    // Bit 6 of a body tile's flag word keeps its width, bit 5 its height.
    return kind == 5 ? !Tile_GetLow(&r) : !Tile_GetNarrow(&r);
}
