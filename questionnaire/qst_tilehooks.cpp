// Question and grid tile operations behind the hook tables of their callers.
#include "questionnaire/qst_tilehooks.h"

#include <vector>

#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "questionnaire/grid_editwork.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_err.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "tiles/tile_multi.h"

namespace {

// Gives null when no project is open, the project has no document list or the number is below 1;
// callers either stop on that or hand the null on.
const DOCUMENT* Doc(int n) {
    PROJECT* p = Proj_Get();
    DOC_LIST* l = p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
    return l && n >= 1 ? Proj_GetDoc(l, n) : nullptr;
}
// The tile's own store goes before the project's, so its question number is looked up in the store
// it came from.
QST_STORE* StoreOf(const TILE_REF* ref) {
    return ref && ref->store ? ref->store : Qst_ProjectStore();
}

// The edit set whose grid work area this is (the store's current set).
QST_EDIT_SET* SetOfWork(const TILE_REF* ref, const GRID_EDIT_WORK* work) {
    QST_STORE* s = StoreOf(ref);
    QST_EDIT_SET* set = s ? s->edit : nullptr;
    // The work area is matched by address: one that is not the current set's gives null, and the
    // fill then does nothing.
    return set && set->work == work ? set : nullptr;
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
    // The mask is recognised by address. When it is the marks member of the store's current edit
    // set, the whole set goes to the apply.
    if (set && &set->marks == mask) {
        Grid_ApplyToTile(a, set, t, Doc(doc));
        return;
    }
    // A grid tile edited without its grid: the tile settings alone.
    QST_EDIT_SET alone{};
    // The marks are copied, so changes made to them during the apply do not reach the caller's
    // mask.
    alone.marks = *mask;
    Grid_ApplyToTile(a, &alone, t, Doc(doc));
}

void QTile_FillGridWork(TILE_REF* ref, GRID_EDIT_WORK* work) {
    if (QST_EDIT_SET* set = SetOfWork(ref, work)) Grid_LoadEditWork(ref, set, Doc(Qst_ActiveDoc()));
}

void QTile_ApplyGridWork(QST_STORE* s, QST_EDIT_SET* set, int g) {
    Grid_CommitEdit(s, set, g, Doc(Qst_ActiveDoc()));
}

void QTile_MakeGridFromWork(QST_EDIT_SET* set) {
    if (!set || !set->tile) return;
    TILE_REF out{};
    Grid_CommitTileEdit(set->tile, set, &out, Doc(Qst_ActiveDoc()));
    if (ScErr_Pending() || !out.owned) return;
    // The old sub-records are freed after the commit, which still reads this tile as its source.
    // The set's tile then takes over the records held by out.
    if (set->tile->owned) Tile_FreeSubRcds(set->tile);
    *set->tile = out;
}
