// Report figures and their tiles: kinds by figure type, kind names, and the
// per-type tiles of a figure edit.
#include "tiles/tile_fig.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "tiles/tile_err.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr uint16_t kSrcSyncTypeTiles = 0x3AB1;
constexpr int kFigTypes = 10;

// Figure types 1-10 in order: Text, Table, Table + Bar, Bar Graph, Line Graph,
// Pie Chart, Stacked Bar, Compare Groups, Data Table, Imported Graphic.
constexpr int kKindOfType[kFigTypes] = {6, 7, 13, 8, 14, 9, 10, 11, 12, 15};
// Kinds 6-14.
constexpr const char* kKindNames[9] = {"Text",   "Table",   "Bar",    "Pie", "Bar",
                                       "CmpGrp", "DataTbl", "TblBar", "Line"};

void SwapBytes(void* a, void* b, size_t n) {
    auto* x = static_cast<uint8_t*>(a);
    auto* y = static_cast<uint8_t*>(b);
    for (size_t i = 0; i < n; ++i)
        std::swap(x[i], y[i]);
}

// Gives tile x the header and the figure parts of tile c that both kinds
// have, as copies that are not exact. A non-exact duplicate m of c is made
// and the parts are swapped between x and m: x takes the copies, m takes
// x's old parts and is freed with them.
void TakeParts(TILE_REF* x, const TILE_REF* c, void* doc) {
    const uint16_t src = kSrcSyncTypeTiles;
    int kx = Tile_GetKind(x), kc = Tile_GetKind(c);
    void* m = TSho_Alloc(int32_t(Tile_RcdMemSize(kc)));
    if (TErr_Exit(src) || !m) return;
    Tile_RptDuplicate(Tile_RefRcd(c), m, 0);
    TILE_REF mr;
    if (!TErr_Pending()) Tile_BindRef(&mr, m, 0, doc, nullptr);
    if (TErr_Exit(src)) {
        TSho_Free(m);
        return;
    }
    SwapBytes(x->rhead, mr.rhead, sizeof(FIG_TILE));
    x->rhead->kind = uint8_t(kx);
    mr.rhead->kind = uint8_t(kc);
    if (x->valPart && mr.valPart) SwapBytes(x->valPart, mr.valPart, sizeof(FIG_VALPART));
    if (x->chartPart && mr.chartPart) SwapBytes(x->chartPart, mr.chartPart, sizeof(FIG_CHARTPART));
    if (x->axisPart && mr.axisPart) SwapBytes(x->axisPart, mr.axisPart, sizeof(FIG_AXISPART));
    if (x->lineList && mr.lineList) SwapBytes(x->lineList, mr.lineList, sizeof(LINE_LIST));
    if (x->rptTable && mr.rptTable) SwapBytes(x->rptTable, mr.rptTable, sizeof(RPT_TABLE));
    Tile_RptFree(m);
    TSho_Free(m);
    if (TErr_Exit(src)) return;
    // Binding again gives the tile's own report-table value back.
    void* rcd = Tile_RefRcd(x);
    Tile_BindRef(x, rcd, 0, doc, nullptr);
    TErr_Exit(src);
}

} // namespace

int Tile_CopyFigure(int n) {
    FIG_LIST* l = Fig_ProjectList();
    FIGURE copy;
    if (Fig_Init(&copy)) return 0;
    int at = 0;
    if (!Fig_CopyOut(l, &copy, n)) at = Fig_Insert(l, &copy, 0, 1);
    if (at > 0)
        Fig_DetachContents(&copy);
    else
        Fig_FreeContents(&copy);
    return at;
}

int Fig_TypeTileKind(int type) {
    return type >= 1 && type <= kFigTypes ? kKindOfType[type - 1] : 0;
}

const char* Tile_RptKindName(int kind) {
    return kind >= 6 && kind <= 14 ? kKindNames[kind - 6] : nullptr;
}

void Fig_SyncTypeTiles(void* edit, const FIGURE* cur, const FIGURE* fig, void* doc,
                       TILE_REF** slots) {
    const uint16_t src = kSrcSyncTypeTiles;
    (void)edit;
    if (TErr_Enter(src)) return;
    if (!fig || !slots) {
        TErr_Report(src, 0xD001);
        return;
    }
    int t = fig->type;
    int kt = Fig_TypeTileKind(t);
    if (!kt) {
        TErr_Report(src, 0xD005);
        return;
    }
    if (!slots[t - 1]) {
        // A reference holds native pointers: it needs the alignment the
        // sized heap's 4-byte blocks do not give.
        auto* r = static_cast<TILE_REF*>(std::calloc(1, sizeof(TILE_REF)));
        if (!r) {
            TErr_Report(src, 0xD012);
            return;
        }
        Tile_NewRef(r, kt, 1, doc, nullptr);
        slots[t - 1] = r;
        if (TErr_Exit(src)) return;
    }
    int c = cur ? cur->type : 0;
    if (c < 1 || c > kFigTypes) return;
    const TILE_REF* from = slots[c - 1];
    if (!from || !Tile_RefRcd(from)) return;
    for (int x = 1; x <= kFigTypes; ++x) {
        TILE_REF* r = slots[x - 1];
        if (x == c || !r || !r->rhead) continue;
        TakeParts(r, from, doc);
        if (TErr_Exit(src)) return;
        if (r->figTblBar) r->figTblBar->value88 = Fig_NarrowStatChoice(fig, r->figTblBar->value88);
    }
}

void Fig_FreeTypeTiles(TILE_REF** slots) {
    if (!slots) return;
    for (int i = 0; i < kFigTypes; ++i) {
        if (!slots[i]) continue;
        Tile_FreeSubRcds(slots[i]);
        std::free(slots[i]);
        slots[i] = nullptr;
    }
}
