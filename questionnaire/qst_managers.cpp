// The questionnaire's manager kinds and their sections of the project file.
// The question store's section refers to the scales by number: the scale
// list is read before it and the store links it.
#include "project/proj_kinds.h"
#include "project/project.h"
#include "questionnaire/lang_file.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_managers.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_file.h"
#include "questionnaire/scale_list.h"

namespace {

int ReadStore(PROJECT* p, PROJ_SECTION_IO& s) {
    return Qst_ReadStore(s.io, static_cast<SCALE_LIST*>(p->slot[PS_SCALES]),
                         Proj_Holder<QST_STORE>(p, PS_QST_STORE));
}
int WriteStore(PROJECT* p, PROJ_SECTION_IO& s) {
    return Qst_WriteStore(static_cast<QST_STORE*>(p->slot[PS_QST_STORE]), s.io);
}

} // namespace

void Qst_RegisterManagers() {
    Proj_RegisterKind(Proj_Kind<SCALE_LIST, PS_SCALES, Scale_ReadList, Scale_WriteList>(
        &Scale_ListMgrOps, PROJ_SEC_SCALES));
    Proj_RegisterKind(Proj_Kind<LANG_TABLE, PS_LANG, Lang_ReadTable, Lang_WriteTable>(
        &Lang_TableMgrOps, PROJ_SEC_LANGUAGES));
    Proj_RegisterKind({PS_QST_STORE, &Qst_StoreMgrOps, PROJ_SEC_QSTORE, ReadStore, WriteStore});
}
