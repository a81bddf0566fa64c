// Progress reporting through the program's progress window.
#include "util/progress.h"

#include "util/vc_internal.h"

#include <cstring>

namespace {

// Keeps the state of one run at a time and sends the window a message after each accepted change.
// Initialize must come first, since the other methods reach the error stack and the window through
// the fields it sets. StartFP opens a run and EndFP closes it; between them the setters change the
// total, value and texts, and outside a run they do nothing. Cancelling is cooperative: Cancel
// only sets a mark, which the working code has to poll.
enum : uint16_t {
    kSrcResetBogey = 0x1940,
    kSrcStart = 0x1941,
    kSrcSetValue = 0x1942,
    kSrcBump = 0x1943,
    kSrcEnd = 0x1944,
    kSrcInit = 0x1946,
    kSrcResetStage = 0x1947,
    kSrcResetName = 0x1948,
    kSrcCancel = 0x1949,
};

// Cleared together at the start and the end of a run, so a cancel can't carry over into the next
// one.
constexpr uint16_t kCancelBits = FP_CANCELABLE | FP_CANCELLED | FP_CANCEL_REPORTED;

// With the terminator this fills the 251-byte stage and name fields exactly.
constexpr int kTextMax = 250;

// A null source gives an empty line and a longer one is cut at 250 bytes; dst must have room for
// 251.
void CopyText(char* dst, const char* src) {
    size_t n = src ? std::strlen(src) : 0;
    if (n > kTextMax) n = kTextMax;
    if (n) std::memcpy(dst, src, n);
    dst[n] = 0;
}

} // namespace

void FILE_PROGRESS::Initialize(MV_HWND window) {
    MORVELL_UTIL* u = vc::Util();
    if (!vc::Enter(u, kSrcInit)) return;
    // Wipes m_Util too, so its own Initialize has to follow; zero flags mean that no run is under
    // way.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    m_Util.Initialize(u);
    m_hWnd = window;
    if (window) Wins_ShowWindow(window, 0);
}

void FILE_PROGRESS::StartFP(MV_HWND owner, int32_t total, const char* caption, const char* stage,
                            const char* name) {
    MORVELL_UTIL* u = m_Util.GetUtil();
    if (!vc::Enter(u, kSrcStart)) return;
    // A second start during a run is refused, which keeps the saved cursor from being replaced by
    // the wait cursor. The owner is only tested, not stored.
    if (total < 0 || !owner || (m_wFlags & FP_STARTED)) {
        u->_ErrStat_report(kSrcStart, MVERR_RANGE);
        return;
    }
    // Without a window no run starts and nothing is reported; FP_STARTED stays clear, so the later
    // calls of the operation fall through.
    if (!m_hWnd) return;
    m_hSavedCursor = Wins_SetCursor(Wins_LoadCursor(nullptr, MvIntResource(MV_IDC_WAIT)));
    m_wFlags &= uint16_t(~(FP_SUSPENDED | kCancelBits));
    m_nValue = 0;
    Wins_SetWindowText(m_hWnd, caption ? caption : "");
    m_nBogey = total;
    CopyText(m_szName, name);
    CopyText(m_szStage, stage);
    // The total, value and texts are in place by now, but FP_STARTED is set only afterwards.
    // AllowCancel therefore has an effect only once StartFP has returned.
    Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 1, 0);
    m_wFlags |= FP_STARTED;
    vc::Leave(u, kSrcStart);
}

// Begins a new count within the same run: the value returns to 0 and a suspension is lifted, while
// the texts and the cancel marks stay.
void FILE_PROGRESS::ResetBogey(int32_t total) {
    MORVELL_UTIL* u = m_Util.GetUtil();
    if (!vc::Enter(u, kSrcResetBogey)) return;
    if (total < 0) {
        u->_ErrStat_report(kSrcResetBogey, MVERR_RANGE);
        return;
    }
    if (!(m_wFlags & FP_STARTED) || !m_hWnd) return;
    m_wFlags &= uint16_t(~FP_SUSPENDED);
    m_nBogey = total;
    m_nValue = 0;
    Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

namespace {
// ResetStage and ResetName: while started, a new line clears the suspension.
void ResetLine(FILE_PROGRESS& fp, char* line, const char* text, uint16_t src) {
    MORVELL_UTIL* u = fp.m_Util.GetUtil();
    if (!vc::Enter(u, src)) return;
    // StartFP sets FP_STARTED only after its window check, so the message below needs no check of
    // its own.
    if (!(fp.m_wFlags & FP_STARTED)) return;
    fp.m_wFlags &= uint16_t(~FP_SUSPENDED);
    CopyText(line, text);
    Wins_SendMessage(fp.m_hWnd, MV_WM_PROGRESS, 0, 0);
}
} // namespace

void FILE_PROGRESS::ResetStage(const char* stage) {
    ResetLine(*this, m_szStage, stage, kSrcResetStage);
}

void FILE_PROGRESS::ResetName(const char* name) {
    ResetLine(*this, m_szName, name, kSrcResetName);
}

// Values that arrive during a suspension are dropped, not kept for later. The value isn't compared
// with the total.
void FILE_PROGRESS::SetValue(int32_t value) {
    MORVELL_UTIL* u = m_Util.GetUtil();
    if (!vc::Enter(u, kSrcSetValue)) return;
    if (value < 0) {
        u->_ErrStat_report(kSrcSetValue, MVERR_RANGE);
        return;
    }
    if (!(m_wFlags & FP_STARTED) || (m_wFlags & FP_SUSPENDED)) return;
    m_nValue = value;
    Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

// Adds to the current value: at 40, a bump of 5 gives 45. Negative steps are refused, so bumps
// can't move the value back.
void FILE_PROGRESS::DoBump(int32_t increment) {
    MORVELL_UTIL* u = m_Util.GetUtil();
    if (!vc::Enter(u, kSrcBump)) return;
    if (increment < 0) {
        u->_ErrStat_report(kSrcBump, MVERR_RANGE);
        return;
    }
    if (!(m_wFlags & FP_STARTED) || (m_wFlags & FP_SUSPENDED)) return;
    m_nValue += increment;
    Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

// A second call finds FP_STARTED clear and does nothing, so the cursor is restored once per run.
void FILE_PROGRESS::EndFP() {
    MORVELL_UTIL* u = m_Util.GetUtil();
    if (!vc::Enter(u, kSrcEnd)) return;
    if (!(m_wFlags & FP_STARTED)) return;
    if (m_hSavedCursor) Wins_SetCursor(m_hSavedCursor);
    Wins_ShowWindow(m_hWnd, 0);
    m_wFlags &= uint16_t(~(FP_STARTED | FP_SUSPENDED | kCancelBits));
    m_hSavedCursor = nullptr;
    m_nBogey = 0;
    m_nValue = 0;
    m_szStage[0] = 0;
    m_szName[0] = 0;
    // Sent last, so the window reads the cleared fields.
    Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

int FILE_PROGRESS::IsStarted() const {
    return (m_wFlags & FP_STARTED) ? 1 : 0;
}

// Only bit 0 of flag counts, so 2 resumes just as 0 does. StartFP, ResetBogey, ResetStage and
// ResetName also lift a suspension.
void FILE_PROGRESS::Suspend(int flag) {
    if (flag & 1)
        m_wFlags |= FP_SUSPENDED;
    else
        m_wFlags &= uint16_t(~FP_SUSPENDED);
}

void FILE_PROGRESS::AllowCancel(int flag) {
    // An unchanged setting sends no message. Withdrawing the permission leaves an earlier cancel
    // in force, because Cancelled doesn't look at FP_CANCELABLE.
    if (!(m_wFlags & FP_STARTED) || bool(m_wFlags & FP_CANCELABLE) == bool(flag)) return;
    if (flag)
        m_wFlags |= FP_CANCELABLE;
    else
        m_wFlags &= uint16_t(~FP_CANCELABLE);
    if (m_hWnd) Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

int FILE_PROGRESS::CanCancel() const {
    return (m_wFlags & (FP_STARTED | FP_CANCELABLE)) == (FP_STARTED | FP_CANCELABLE) ? 1 : 0;
}

void FILE_PROGRESS::Cancel() {
    if (!CanCancel() || (m_wFlags & FP_CANCELLED)) return;
    m_wFlags |= FP_CANCELLED;
    if (m_hWnd) Wins_SendMessage(m_hWnd, MV_WM_PROGRESS, 0, 0);
}

int FILE_PROGRESS::Cancelled() const {
    return (m_wFlags & (FP_STARTED | FP_CANCELLED)) == (FP_STARTED | FP_CANCELLED) ? 1 : 0;
}

int FILE_PROGRESS::StopIfCancelled() {
    if (!Cancelled()) return 0;
    // Later calls still return 1 but add no further entry, however often a deep writer asks.
    if (!(m_wFlags & FP_CANCEL_REPORTED)) {
        m_wFlags |= FP_CANCEL_REPORTED;
        if (MORVELL_UTIL* u = m_Util.GetUtil()) u->_ErrStat_report(kSrcCancel, FP_ERR_CANCELLED);
    }
    return 1;
}

void FILE_PROGRESS::TakeCancelError() {
    MORVELL_UTIL* u = m_Util.GetUtil();
    // 1 minus the count is the index of the first entry: 0 with one entry, -2 with three. If an
    // earlier error comes before the cancel, the stack is left as it is.
    if (u && u->ErrStat_HowMany() > 0 &&
        u->ErrStat_GetErr(1 - u->ErrStat_HowMany()) == FP_ERR_CANCELLED)
        u->ErrStat_Clear(3);
}
