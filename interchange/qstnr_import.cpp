#include "interchange/qstnr_import.h"

#include <cstring>

namespace {
constexpr uint16_t kSrcInitOpts = 0x697B;
} // namespace

MORVELL_UTIL* QImp_Util(const QSTNR_IMPORT* r) {
    if (r && r->mu.m_pUtil) return r->mu.m_pUtil;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

void Imp_InitQstnrImportOpts(QSTNR_IMPORT* r) {
    MORVELL_UTIL* u = QImp_Util(nullptr);
    if (u->ErrStat_HowMany() > 0) {
        u->_ErrStat_report(kSrcInitOpts, u->ErrStat_GetErr(0));
        return;
    }
    if (!r) {
        u->_ErrStat_report(kSrcInitOpts, MVERR_NULL_OBJECT);
        return;
    }
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    r->mu.Initialize(u);
}
