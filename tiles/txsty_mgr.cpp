// The text styles as a manager of the project, and their project file
// section.
#include "project/proj_kinds.h"
#include "project/project.h"
#include "tiles/txsty.h"
#include "tiles/txsty_mgr.h"

namespace {

// Puts the text style list behind the project's manager interface. The callbacks cast the untyped
// slot or holder to the style list and hand it to the list's own functions, and the section reader
// and writer work on the same slot. Tiles_RegisterManagers ties them to PS_TXSTY, and the
// accessors at the end find the list through that registration.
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

int ReadStyles(PROJECT* p, PROJ_SECTION_IO& s) {
    int oldTitles = 0;
    return TxSty_ReadSection(s.io, Proj_Holder<TXSTY_LIST>(p, PS_TXSTY), &oldTitles);
}
int WriteStyles(PROJECT* p, PROJ_SECTION_IO& s) {
    return TxSty_WriteSection(static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]), s.io);
}

} // namespace

const PROJ_MGR_OPS TxSty_MgrOps = {TxStyCreate,     TxStyReset,         TxStyFree,    TxStyCopy,
                                   Proj_NoRenumber, Proj_NoItemChanged, Proj_NotInUse};

void Tiles_RegisterManagers() {
    Proj_RegisterKind({PS_TXSTY, &TxSty_MgrOps, PROJ_SEC_STYLES, ReadStyles, WriteStyles});
}

TXSTY_LIST* TxSty_ProjectList() {
    PROJECT* p = Proj_Get();
    // The address of the operations table tells whose data the slot holds, so this test must come
    // before the cast below.
    if (!p || Proj_GetManagerOps(PS_TXSTY) != &TxSty_MgrOps) return nullptr;
    return static_cast<TXSTY_LIST*>(p->slot[PS_TXSTY]);
}

int TxSty_ProjectCount() {
    const TXSTY_LIST* l = TxSty_ProjectList();
    return l ? int(l->count) : 0;
}
