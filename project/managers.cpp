// The object managers the project holds, slot by slot. A manager whose module
// is not part of the program yet stays the empty manager, and the project file
// writer gives its section in its documented empty form.
#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "project/doclist.h"
#include "project/picture.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_list.h"
#include "report/banner.h"
#include "report/qgroup.h"
#include "report/rpt_mgr.h"
#include "report/tally.h"
#include "tiles/txsty.h"

namespace {

// Text styles: the built-in styles are File New's contents; the broadcast does
// not visit them.
int TxStyCreate(PROJECT*, void** holder) {
    TxSty_NewList(reinterpret_cast<TXSTY_LIST**>(holder));
    return 0;
}
int TxStyReset(PROJECT*, void* mgr, unsigned) {
    TxSty_AddDefaults(static_cast<TXSTY_LIST*>(mgr), 0, 0);
    return 0;
}
void TxStyFree(PROJECT*, void** holder, int) {
    TxSty_FreeList(reinterpret_cast<TXSTY_LIST**>(holder));
}
int TxStyCopy(PROJECT*, const void* mgr, void** out, void* const*) {
    TxSty_CopyList(static_cast<const TXSTY_LIST*>(mgr), reinterpret_cast<TXSTY_LIST**>(out));
    return 0;
}

const PROJ_MGR_OPS kTxStyOps = {TxStyCreate,     TxStyReset,         TxStyFree,    TxStyCopy,
                                Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};

} // namespace

const PROJ_MGR_OPS* Proj_BuiltInManagerOps(PROJ_SLOT slot) {
    switch (slot) {
    case PS_HISTORY:
        return &Proj_HistoryOps;
    case PS_ACCESS:
        return &Proj_AccessOps;
    case PS_TXSTY:
        return &kTxStyOps;
    case PS_SCALES:
        return &Scale_ListMgrOps;
    case PS_LANG:
        return &Lang_TableMgrOps;
    case PS_QST_STORE:
        return &Qst_StoreMgrOps;
    case PS_DOC_LIST:
        return &DocList_MgrOps;
    case PS_PICTURES:
        return &Pic_ListMgrOps;
    case PS_ANS_DB:
        return &Ans_DbMgrOps;
    case PS_FORM_SELS:
        return &FormSel_MgrOps;
    case PS_QGROUPS:
        return &QGroup_MgrOps;
    case PS_RESCALES:
        return &Rescale_MgrOps;
    case PS_FILL_SETS:
        return &Fill_MgrOps;
    case PS_RPT_LABELS:
        return &RptLbl_MgrOps;
    case PS_BANNERS:
        return &Banner_MgrOps;
    case PS_FIGURES:
        return &Fig_MgrOps;
    case PS_IMP_SETUPS:
        return &ImpMaps_MgrOps;
    case PS_EXP_MAPS:
        return &ExpMaps_MgrOps;
    case PS_TALLY:
        return &Tally_MgrOps;
    default:
        return &Proj_EmptyMgrOps;
    }
}
