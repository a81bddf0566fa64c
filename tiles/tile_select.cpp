// Walking the selection, pages, the selected block and the tile handles.
#include "tiles/tile_select.h"
#include "tiles/tile_err.h"

#include <initializer_list>

namespace {

constexpr uint16_t kSrcNextSel = 0x3C18;
constexpr uint16_t kSrcSelectPage = 0x3ABB;
constexpr uint16_t kSrcCalcSelBlock = 0x3A16;
constexpr uint16_t kSrcGripRect = 0x395C;

int Zero() {
    return 0;
}
void NoConvert(int, int32_t, TILE_RECT*) {}
bool NotShown(int) {
    return false;
}
void NoInvalidate(int, const TILE_RECT*) {}
const TILE_VIEW_HOOKS kNoView = {Zero, Zero, NoConvert, NotShown, NoInvalidate};
TILE_VIEW_HOOKS gView = kNoView;

int SelMode(const TILE_LIST* l) {
    return (l->flags >> 4) & 3;
}

void* RcdAt(const TILE_LIST* l, int n) {
    if (!l || n < 1 || n > l->count || !l->tiles) return nullptr;
    if (TSho_Size(l->tiles) < int32_t(n * sizeof(TILE_SLOT))) return nullptr;
    return l->tiles[n - 1].rcd;
}

TILE_POS* PosOf(void* rcd) {
    int k = Tile_RcdKind(rcd);
    if (k == 1) return &static_cast<TILE_PAGE_GRAPHIC*>(rcd)->pos;
    if (k >= 2 && k <= 5) return &static_cast<TILE_QHEAD*>(rcd)->pos;
    return nullptr;
}

void Union(TILE_POS& b, const TILE_POS& p) {
    if (p.left < b.left) b.left = p.left;
    if (p.top < b.top) b.top = p.top;
    if (p.right > b.right) b.right = p.right;
    if (p.bottom > b.bottom) b.bottom = p.bottom;
}

int Block(TILE_LIST* l) {
    int type = Tile_ListType(l);
    if (l->selCount <= 0 || type == 5 || type == TILE_LIST_RPT) return 0;
    if (SelMode(l)) return 0;
    int lead = l->sel[0];
    void* r = RcdAt(l, lead);
    if (!r || Tile_RcdUpdFlags(r)) return 0;
    if (type == TILE_LIST_CELLS) {
        for (int i = 1; i < l->selCount; ++i) {
            void* t = RcdAt(l, l->sel[i]);
            if (!t || Tile_RcdUpdFlags(t) || l->sel[i] != l->sel[i - 1] + 1) return 0;
        }
        return lead;
    }
    TILE_POS* p = PosOf(r);
    if (!p) return 0;
    TILE_POS block = *p;
    for (int i = 1; i < l->selCount; ++i) {
        void* t = RcdAt(l, l->sel[i]);
        TILE_POS* q = PosOf(t);
        if (!q || Tile_RcdUpdFlags(t) || q->page != block.page) return 0;
        if (type == TILE_LIST_QST && l->sel[i] != l->sel[i - 1] + 1) return 0;
        TILE_POS before = block;
        Union(block, *q);
        // Page graphics: the leftmost one leads, else the highest; ties keep
        // the earlier leader.
        if (type == TILE_LIST_PAGE_GRAPHICS && (block.left < before.left || block.top < before.top))
            lead = l->sel[i];
    }
    l->blockPos = block;
    return lead;
}

} // namespace

void Tile_SetViewHooks(const TILE_VIEW_HOOKS* hooks) {
    gView = hooks ? *hooks : kNoView;
}

int Tile_IsPageSelected(const TILE_LIST* list) {
    return list && list->selPage > 0;
}

int Tile_IsHandleSel(const TILE_LIST* list) {
    return list && list->selCount > 0 && SelMode(list) != 0;
}

int Tile_NextSel(TILE_LIST* list, int* cursor, int plainOnly) {
    if (TErr_Enter(kSrcNextSel)) return 0;
    if (!list) {
        TErr_Report(kSrcNextSel, 0xD003);
        return 0;
    }
    if (!cursor || *cursor < 0) {
        TErr_Report(kSrcNextSel, 0xD005);
        return 0;
    }
    if (plainOnly && SelMode(list)) return 0;
    if (*cursor >= list->selCount) return 0;
    return list->sel[(*cursor)++];
}

void Tile_SelectPage(TILE_LIST* list, int page, int doc) {
    if (TErr_Enter(kSrcSelectPage)) return;
    if (!list) {
        TErr_Report(kSrcSelectPage, 0xD003);
        return;
    }
    if (page == 0) return;
    int pages = 0;
    TILE_PAGE_ENTRY* pl = Tile_DocPageList(doc, &pages);
    if (page < 0 || page > pages || !pl || list->selCount || list->selPage) {
        TErr_Report(kSrcSelectPage, 0xD005);
        return;
    }
    list->selPage = int16_t(page);
}

int Tile_CalcSelBlock(TILE_LIST* list, TILE_POS* out, int doc) {
    if (TErr_Enter(kSrcCalcSelBlock)) return 0;
    if (!list) {
        TErr_Report(kSrcCalcSelBlock, 0xD003);
        return 0;
    }
    (void)doc;
    if (list->selCount <= 0 || Tile_ListType(list) == 5)
        list->blockLeader = 0;
    else if (list->blockLeader == -1)
        list->blockLeader = int16_t(Block(list));
    if (out) *out = list->blockPos;
    return list->blockLeader;
}

int Tile_GetGripRect(const TILE_REF* ref, int handle, int doc, TILE_RECT* out) {
    if (TErr_Enter(kSrcGripRect)) return 0;
    if (!ref) {
        TErr_Report(kSrcGripRect, 0xD003);
        return 0;
    }
    if (doc < 1) {
        TErr_Report(kSrcGripRect, 0xD001);
        return 0;
    }
    if (ref->pageGraphic) return 0;
    if (!ref->qhead) {
        // Report tiles place their handles by their laid-out pieces, which
        // the report layout gives.
        TErr_Report(kSrcGripRect, 0xD011);
        return 0;
    }
    const TILE_QHEAD* h = ref->qhead;
    int grips = (h->flags >> 3) & 3;
    const TILE_POS& p = h->pos;
    if (!(grips & handle) || p.right <= p.left || p.bottom <= p.top) return 0;
    TILE_RECT r{p.left, p.top, p.right, p.bottom};
    gView.pageRectToView(doc, p.page, &r);
    TILE_RECT g = handle == 2
                      ? TILE_RECT{r.right + 1, r.top, r.right + 2 * gView.hotFrameWd(), r.bottom}
                      : TILE_RECT{r.left, r.bottom + 1, r.right, r.bottom + 2 * gView.hotFrameHt()};
    if (out) *out = g;
    return 1;
}

void Tile_InvalidateFrame(const TILE_REF* ref, int* invalidated, int doc, int what) {
    void* rcd = Tile_RefRcd(ref);
    if (!rcd || doc < 1 || !gView.viewShown(doc)) return;
    bool any = false;
    if (what <= 0) {
        int k = Tile_RcdKind(rcd);
        TILE_RECT r{};
        if (k == 1 && ref->pageGraphic->pos.page > 0) {
            r = ref->pageGraphic->painted;
            gView.invalidateRect(doc, &r);
            any = true;
        } else if (k >= 2 && k <= 5) {
            const TILE_POS& p = ref->qhead->pos;
            r = {p.left, p.top, p.right, p.bottom};
            gView.pageRectToView(doc, p.page, &r);
            gView.invalidateRect(doc, &r);
            any = true;
        }
        // Page graphics on every page, cell tiles and report pieces are
        // invalidated by the view that knows their pages and pieces.
    }
    for (int handle : {2, 1}) {
        if (what > 0 && (what & handle)) {
            TILE_RECT g;
            if (Tile_GetGripRect(ref, handle, doc, &g)) {
                gView.invalidateRect(doc, &g);
                any = true;
            }
        }
    }
    if (any && invalidated) *invalidated = 1;
}
