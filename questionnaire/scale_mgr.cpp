// The scale list and the language table as object managers of the project.
// The scale list's File New contents are the built-in scales; scales refer to
// no numbered items of other managers.
#include "project/project.h"
#include "questionnaire/sc_err.h"
#include "questionnaire/scale_edit.h"

namespace {

int Result() {
    return ScErr_Pending() ? ScUtil()->ErrStat_GetErr(0) : 0;
}

int ScCreate(PROJECT*, void** holder) {
    SCALE_LIST* l = nullptr;
    Scale_CreateList(&l);
    *holder = l;
    return Result();
}
int ScReset(PROJECT*, void* mgr, unsigned) {
    SCALE_LIST* l = static_cast<SCALE_LIST*>(mgr);
    if (!l->count) Scale_AddBuiltIns(l, 0, 0);
    return Result();
}
void ScFree(PROJECT*, void** holder, int) {
    SCALE_LIST* l = static_cast<SCALE_LIST*>(*holder);
    Scale_FreeList(&l);
    *holder = l;
}
int ScCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    SCALE_LIST* l = nullptr;
    // The copy sets the source's fixed count aside for a moment.
    Scale_DupList(static_cast<SCALE_LIST*>(const_cast<void*>(mgr)), &l);
    *out = l;
    return Result();
}

int LangCreate(PROJECT*, void** holder) {
    LANG_TABLE* t = nullptr;
    Lang_CreateTable(&t);
    *holder = t;
    return Result();
}
void LangFree(PROJECT*, void** holder, int) {
    LANG_TABLE* t = static_cast<LANG_TABLE*>(*holder);
    Lang_FreeTable(&t);
    *holder = t;
}
int LangCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    LANG_TABLE* t = nullptr;
    Lang_CopyTable(static_cast<const LANG_TABLE*>(mgr), &t);
    *out = t;
    return Result();
}

} // namespace

const PROJ_MGR_OPS Scale_ListMgrOps = {
    ScCreate, ScReset, ScFree, ScCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};
const PROJ_MGR_OPS Lang_TableMgrOps = {
    LangCreate, nullptr, LangFree, LangCopy, Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};
