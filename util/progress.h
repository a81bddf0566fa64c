// FILE_PROGRESS: the progress state of one long operation, shown by a
// progress window of the program. After every change the object sends its
// window message 1032 (WM_USER + 8), wParam 1 when a run starts and 0
// otherwise; the window then reads the fields below and repaints.
//
// An operation that can stop part way says so once its run has started
// (AllowCancel); the window then offers Cancel (and Escape), which marks the
// run cancelled (Cancel). The operation asks Cancelled at its steps and ends
// with FP_RESULT_CANCELLED, leaving what it works on as it was. Work that
// stops only on an error (a writer deep below the operation) is stopped by
// StopIfCancelled, which reports FP_ERR_CANCELLED once; the operation takes
// that entry off the error stack again (TakeCancelError). Both marks go when
// the run starts or ends.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/vellcore_export.h"
#include "util/wins.h"

enum : uint32_t { MV_WM_PROGRESS = 0x0400 + 8 };

enum : uint16_t {
    FP_STARTED = 0x0001,         // a run is under way
    FP_SUSPENDED = 0x0002,       // value changes are ignored
    FP_CANCELABLE = 0x0004,      // the run can stop: its window offers Cancel
    FP_CANCELLED = 0x0008,       // the user cancelled the run
    FP_CANCEL_REPORTED = 0x0010, // StopIfCancelled has reported the cancel
};

// The result of an operation its user cancelled (the operations' own
// results are 0, positive file results and small negative refusals).
constexpr int FP_RESULT_CANCELLED = -99;
// The error StopIfCancelled reports, from source 0x1949.
constexpr uint16_t FP_ERR_CANCELLED = 0xD0CB;

class VELLCORE_API FILE_PROGRESS {
public:
    P_MORVELL_UTIL m_Util;
    uint16_t m_wFlags;
    MV_HCURSOR m_hSavedCursor; // the cursor when the run started
    MV_HWND m_hWnd;            // the progress window, set by Initialize
    int32_t m_nBogey;          // the total that means complete
    int32_t m_nValue;
    char m_szStage[251];
    char m_szName[251];

    void Initialize(MV_HWND window);
    void StartFP(MV_HWND owner, int32_t total, const char* caption, const char* stage,
                 const char* name);
    void ResetBogey(int32_t total);
    void ResetStage(const char* stage);
    void ResetName(const char* name);
    void SetValue(int32_t value);
    void DoBump(int32_t increment);
    void EndFP();
    int IsStarted() const;
    void Suspend(int flag);

    // While a run is under way: whether it can stop (the window shows or
    // hides its Cancel).
    void AllowCancel(int flag);
    int CanCancel() const;
    // The user's Cancel: marks a run that can stop cancelled.
    void Cancel();
    // 1 when the run under way was cancelled; 0 for a null object.
    int Cancelled() const;
    // Cancelled, and the first time also FP_ERR_CANCELLED on the error stack.
    int StopIfCancelled();
    // After a cancelled run's work stopped: clears the error stack when the
    // cancel's entry is its first one (what followed it came of the stop).
    void TakeCancelError();
};
