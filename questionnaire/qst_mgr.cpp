// The question store as an object manager of the project, and the hooks
// through which the tile engine reaches the project's store and its grids.
// The store's File New contents are empty; its scale numbers refer to the
// project's scale list, which the project makes and copies first.
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_multi.h"
#include "tiles/tile_ref.h"
#include "tiles/tile_refs.h"

namespace {

int Result() {
    return ScErr_Pending() ? ScUtil()->ErrStat_GetErr(0) : 0;
}

int QsCreate(PROJECT* p, void** holder) {
    QST_STORE* s = nullptr;
    Qst_NewStore(&s);
    if (s && p) s->scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    *holder = s;
    return Result();
}
int QsReset(PROJECT* p, void* mgr, unsigned) {
    QST_STORE* s = static_cast<QST_STORE*>(mgr);
    if (s && p) s->scales = static_cast<SCALE_LIST*>(p->slot[PS_SCALES]);
    return Result();
}
void QsFree(PROJECT*, void** holder, int) {
    QST_STORE* s = static_cast<QST_STORE*>(*holder);
    // The project's slot owns the live store; Qst_FreeStore tells the slot
    // itself from another holder by its address.
    Qst_FreeStore(reinterpret_cast<QST_STORE**>(holder));
    if (*holder == s && s) *holder = nullptr;
}
int QsCopy(PROJECT*, const void* mgr, void** out, void* const* level) {
    QST_STORE* c = nullptr;
    SCALE_LIST* scales = level ? static_cast<SCALE_LIST*>(level[PS_SCALES]) : nullptr;
    Qst_CopyStore(static_cast<const QST_STORE*>(mgr), &c, scales);
    *out = c;
    return Result();
}
int QsRenumber(void* mgr, uint32_t kind, int from, int to, int* changed) {
    Qst_RenumberItems(static_cast<QST_STORE*>(mgr), kind, from, to, changed);
    return Result();
}
int QsItemChanged(void* mgr, uint32_t kind, int n) {
    Qst_ItemChanged(static_cast<QST_STORE*>(mgr), kind, n);
    return Result();
}
int QsInUse(void* mgr, uint32_t kind, int n) {
    return Qst_IsItemInUse(static_cast<QST_STORE*>(mgr), kind, n);
}

QST_STORE* TileStore() {
    return Qst_ProjectStore();
}
GRID_RCD* TileGridSlot(QST_STORE* s, int n) {
    return Qst_GridSlot(s, n);
}
bool GridHolds(GRID_RCD* g, int cls, int n, int deep) {
    if (cls == TILE_CLASS_SCALE && !deep) return false;
    return Grid_HoldsItem(g, uint32_t(cls), n) != 0;
}
int GridFirst(GRID_RCD* g) {
    return Grid_GetFirstQstNum(g);
}
int GridMax(GRID_RCD* g) {
    return Grid_GetMaxQstNum(g);
}
int QstCount() {
    return Qst_Count(Qst_ProjectStore());
}
int QstScale(int q) {
    QST_STORE* s = Qst_ProjectStore();
    return s && s->qsts && q >= 1 && q <= s->count && s->qsts[q - 1].rcd ? s->qsts[q - 1].rcd->scale
                                                                         : 0;
}
const SCALE_RCD* TileQstScale(QST_STORE* s, int q) {
    return Qst_GetScale(s ? s : Qst_ProjectStore(), q);
}
bool GridExists(int g) {
    GRID_RCD* r = Qst_GridSlot(Qst_ProjectStore(), g);
    return r && (r->flags & GRID_F_IN_USE);
}

} // namespace

const PROJ_MGR_OPS Qst_StoreMgrOps = {QsCreate,   QsReset,       QsFree, QsCopy,
                                      QsRenumber, QsItemChanged, QsInUse};

void Qst_InstallTileHooks() {
    static const TILE_QST_HOOKS kQst = {TileStore, TileGridSlot};
    Tile_SetQstHooks(&kQst);
    // Figures answer for themselves: the figure list installs its own finder.
    static const TILE_ITEM_HOOKS kItems = {GridHolds, GridFirst, GridMax,   QstCount,
                                           QstScale,  nullptr,   GridExists};
    Tile_SetItemHooks(&kItems);
    // Only the scales of the tiles' questions; the other members keep theirs.
    TILE_MULTI_HOOKS multi{};
    multi.qstScale = TileQstScale;
    Tile_SetMultiHooks(&multi);
}
