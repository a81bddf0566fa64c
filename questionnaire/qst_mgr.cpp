// The question store as an object manager of the project.
// The store's File New contents are empty; its scale numbers refer to the
// project's scale list, which the project makes and copies first.
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale_list.h"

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

} // namespace

const PROJ_MGR_OPS Qst_StoreMgrOps = {QsCreate,   QsReset,       QsFree, QsCopy,
                                      QsRenumber, QsItemChanged, QsInUse};
