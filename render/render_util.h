// What the render modules reach of the open project: its utility object
// (the registered one before a project exists), its document list and its
// text styles.
#pragma once

#include "project/doclist.h"
#include "project/project.h"
#include "tiles/txsty.h"
#include "util/vellcore.h"

namespace rutil {

inline MORVELL_UTIL* Util() {
    return Proj_Util();
}

inline DOC_LIST* Docs() {
    return Proj_Get() ? static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]) : nullptr;
}

inline TXSTY_LIST* Styles() {
    return Proj_Get() ? static_cast<TXSTY_LIST*>(Proj_Get()->slot[PS_TXSTY]) : nullptr;
}

inline DOCUMENT* Doc(int n) {
    return Proj_GetDoc(Docs(), n);
}

} // namespace rutil
