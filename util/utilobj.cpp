// Start and end of the utility object, the fatal exit and the error-status
// stack.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/hook_call.h"
#include "util/morvell_util.h"
#include "util/vc_internal.h"

// Implemented by the sized heap (sho_heap.cpp).
bool ShoHeap_Start(MORVELL_UTIL* u);
void ShoHeap_End(MORVELL_UTIL* u);

namespace {

// Not owned: InitInstance sets it, and ExitInstance clears it only for the object that set it
// last.
MORVELL_UTIL* g_registered = nullptr;
FILE_PROGRESS* g_progress = nullptr;
MV_FATAL_HOOK g_fatalHook = nullptr;

const char kFatalCaption[] = "Application Exit";
const char kFatalText[] = "Internal error -- missing utility link -- requires closing the "
                          "application immediately.\r\n\nPlease contact Morvell Technical Support.";

} // namespace

void P_MORVELL_UTIL::Initialize(MORVELL_UTIL* util) {
    if (!util) MORVELL_UTIL::FatalExit();
    m_pUtil = util;
}

MORVELL_UTIL* P_MORVELL_UTIL::GetUtil() const {
    MORVELL_UTIL* u = m_pUtil ? m_pUtil : MORVELL_UTIL::Registered();
    if (!u) MORVELL_UTIL::FatalExit();
    return u;
}

int MORVELL_UTIL::InitInstance(MV_HINSTANCE hProgram, MV_HINSTANCE hResource,
                               FILE_PROGRESS* progress, const char* product) {
    g_progress = progress;
    g_registered = this;
    // Clears the whole object, so fields must be set after this line.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    std::strncpy(m_szProduct, product ? product : "Product??", sizeof m_szProduct - 1);
    m_hProgram = hProgram;
    m_hResource = hResource;
    // -1 means an empty stack; the zero left by memset would count as one pending entry.
    m_nErrTop = -1;
    if (!ShoHeap_Start(this)) return 0;
    return 1;
}

void MORVELL_UTIL::ExitInstance() {
    ShoHeap_End(this);
    if (g_registered == this) g_registered = nullptr;
}

void MORVELL_UTIL::FatalExit() {
    if (g_fatalHook) {
        g_fatalHook(kFatalCaption, kFatalText);
    } else {
        std::fprintf(stderr, "%s\n%s\n", kFatalCaption, kFatalText);
        std::fflush(stderr);
    }
    // Ends at once, with no atexit handlers or static destructors and no promise to flush streams,
    // which is why stderr is flushed first.
    std::_Exit(0);
}

void MORVELL_UTIL::SetFatalExitHook(MV_FATAL_HOOK hook) {
    g_fatalHook = hook;
}

MORVELL_UTIL* MORVELL_UTIL::Registered() {
    return g_registered;
}

FILE_PROGRESS* MORVELL_UTIL::Progress() {
    return g_progress;
}

void MORVELL_UTIL::_ErrStat_report(uint16_t src, uint16_t err) {
    // Reports made on an unregistered object land on the registered one's stack, when there is
    // one.
    MORVELL_UTIL* u = g_registered ? g_registered : this;
    // Slots 0 to 254 take normal reports. Once the top is 254, each further report puts
    // MVERR_STACK_FULL in slot 255, overwriting only that one.
    if (u->m_nErrTop >= 254) {
        u->m_nErrTop = 255;
        u->m_ErrStack[255] = {src, MVERR_STACK_FULL};
        return;
    }
    ++u->m_nErrTop;
    // A zero code would read as nothing pending in vc::Pending, so it is replaced.
    u->m_ErrStack[u->m_nErrTop] = {src, err ? err : uint16_t(MVERR_ZERO_CODE)};
}

// Mode 0 drops the top entry, mode 3 empties the stack, and other modes change nothing.
void MORVELL_UTIL::ErrStat_Clear(uint16_t mode) {
    if (m_nErrTop < 0) return;
    if (mode == 0)
        --m_nErrTop;
    else if (mode == 3)
        m_nErrTop = -1;
}

// Depth 0 is the top entry, -1 the one below it, down to -(top index).
uint16_t MORVELL_UTIL::ErrStat_GetErr(int depth) const {
    // With the top at 2, depths 0, -1 and -2 are valid; -3 and 1 answer 0.
    if (m_nErrTop < 0 || depth > 0 || depth < -m_nErrTop) return 0;
    return m_ErrStack[m_nErrTop + depth].wErr;
}

uint16_t MORVELL_UTIL::ErrStat_GetSrc(int depth) const {
    if (m_nErrTop < 0 || depth > 0 || depth < -m_nErrTop) return 0;
    return m_ErrStack[m_nErrTop + depth].wSrc;
}

int MORVELL_UTIL::ErrStat_HowMany() const {
    return m_nErrTop + 1;
}

void Hook_ReportMissing(uint16_t src) {
    if (MORVELL_UTIL* u = MORVELL_UTIL::Registered()) u->_ErrStat_report(src, MVERR_NO_OPERATION);
}
