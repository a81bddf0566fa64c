// Question and grid tile operations behind the hook tables of their callers.
#include "questionnaire/qst_tilehooks.h"

#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/grid_build.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_merge.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "tiles/tile_multi.h"

namespace {

const DOCUMENT* Doc(int n) {
    PROJECT* p = Proj_Get();
    DOC_LIST* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    return l && n >= 1 ? Proj_GetDoc(l, n) : nullptr;
}
int ActiveDoc() {
    const QST_STORE_HOOKS& h = Qst_StoreHooks();
    return h.activeDoc ? h.activeDoc() : 0;
}
QST_STORE* StoreOf(const TILE_REF* ref) {
    return ref && ref->store ? ref->store : Qst_ProjectStore();
}

// The edit set whose grid work area this is (the store's current set).
QST_EDIT_SET* SetOfWork(const TILE_REF* ref, const GRID_EDIT_WORK* work) {
    QST_STORE* s = StoreOf(ref);
    QST_EDIT_SET* set = s ? s->edit : nullptr;
    return set && set->work == work ? set : nullptr;
}

void FillWork(TILE_REF* ref, GRID_EDIT_WORK* work) {
    if (QST_EDIT_SET* set = SetOfWork(ref, work)) Grid_LoadEditWork(ref, set, Doc(ActiveDoc()));
}

void ApplyWork(QST_STORE* s, QST_EDIT_SET* set, int g) {
    Grid_CommitEdit(s, set, g, Doc(ActiveDoc()));
}

// An inserted grid: the set's tile becomes the new grid tile.
void MakeFromWork(QST_STORE*, QST_EDIT_SET* set) {
    if (!set || !set->tile) return;
    TILE_REF out{};
    Grid_CommitTileEdit(set->tile, set, &out, Doc(ActiveDoc()));
    if (ScErr_Pending() || !out.owned) return;
    if (set->tile->owned) Tile_FreeSubRcds(set->tile);
    *set->tile = out;
}

int BuildNew(void* ref, int* grid, int rows, int cols, const int16_t* list, int stepOrder,
             const char* name, int doc) {
    auto* r = static_cast<TILE_REF*>(ref);
    if (!list || list[0] < rows * cols) {
        ScErr_Report(0x39EB, 0xD005);
        return 1;
    }
    Grid_BuildFromQsts(r, grid, rows, cols, list + 1, stepOrder == 1, name, Doc(doc));
    return ScErr_Pending() ? 1 : 0;
}

// Tile n of a list as a reference of the project's store.
TILE_REF At(TILE_LIST* list, int n) {
    TILE_REF r{};
    Tile_GetRef(list, &r, n, Qst_ProjectStore());
    return r;
}

int AddRows(TILE_LIST* list, int n, int, int added) {
    TILE_REF r = At(list, n);
    Grid_TileAppendRows(&r, added);
    return ScErr_Pending() ? 1 : 0;
}
int AddMergedRows(TILE_LIST* list, int n, int, int added) {
    TILE_REF r = At(list, n);
    Grid_TileAppendMergedRows(&r, added);
    return ScErr_Pending() ? 1 : 0;
}
int SplitAtRow(TILE_LIST* list, int n, int doc, int second, int row, int* dropped) {
    TILE_REF r = At(list, n);
    Grid_TileSplitRows(&r, doc, list, n, row, second, dropped);
    return ScErr_Pending() ? 1 : 0;
}
int SplitAtCol(TILE_LIST* list, int n, int doc, int second, int col, int* dropped) {
    TILE_REF r = At(list, n);
    Grid_TileSplitCols(&r, doc, list, n, col, second, dropped);
    return ScErr_Pending() ? 1 : 0;
}
int SplitRows(TILE_LIST* list, int n, int doc, const int16_t* rowMap, int oldRows, int oldCols,
              const int16_t* oldMatrix) {
    TILE_REF r = At(list, n);
    Grid_TileSplitToQsts(&r, doc, list, n, rowMap, oldRows, oldCols, oldMatrix);
    return ScErr_Pending() ? 1 : 0;
}

} // namespace

void QTile_FitQstTile(TILE_REF* ref, int doc) {
    const DOCUMENT* d = Doc(doc);
    if (!ref || !d) return;
    QST_STORE* s = StoreOf(ref);
    Qst_TileFitToScale(ref, s ? Qst_GetScale(s, Tile_GetQstNum(ref)) : nullptr, d);
}

void QTile_FitGridTile(TILE_REF* ref, int doc) {
    if (const DOCUMENT* d = Doc(doc)) Grid_TileFitColumns(ref, d, 0);
}

void QTile_GridCompare(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* b, int docA, int docB) {
    Grid_CmpTileSettingsMask(a, mask, b, Doc(docA), Doc(docB));
}

void QTile_GridApply(TILE_REF* a, QST_EDIT_MARKS* mask, TILE_REF* t, int doc) {
    QST_STORE* s = StoreOf(a);
    QST_EDIT_SET* set = s ? s->edit : nullptr;
    if (set && &set->marks == mask) {
        Grid_ApplyToTile(a, set, t, Doc(doc));
        return;
    }
    // A grid tile edited without its grid: the tile settings alone.
    QST_EDIT_SET alone{};
    alone.marks = *mask;
    Grid_ApplyToTile(a, &alone, t, Doc(doc));
}

void QTile_FillEditHooks(QST_EDIT_HOOKS* h) {
    if (!h) return;
    h->gridTileCompareLayout = Grid_CmpTileListsMask;
    h->gridTileFillEditWork = FillWork;
    h->gridApplyEditWork = ApplyWork;
    h->gridMakeFromEditWork = MakeFromWork;
    h->qstTileFitToScale = QTile_FitQstTile;
    h->gridColFitToScale = QTile_FitGridTile;
}

void QTile_InstallMergeOps() {
    static const GRID_TILE_MERGE_OPS kOps = {BuildNew,   AddRows,    AddMergedRows,
                                             SplitAtRow, SplitAtCol, SplitRows};
    Grid_SetTileMergeOps(&kOps);
}
