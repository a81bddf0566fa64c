// FILE_PROGRESS: the progress state of one long operation, shown by a
// progress window of the program. After every change the object sends its
// window message 1032 (WM_USER + 8), wParam 1 when a run starts and 0
// otherwise; the window then reads the fields below and repaints.
#pragma once

#include <cstdint>

#include "util/morvell_util.h"
#include "util/vellcore_export.h"
#include "util/wins.h"

enum : uint32_t { MV_WM_PROGRESS = 0x0400 + 8 };

enum : uint16_t {
    FP_STARTED = 0x0001,   // a run is under way
    FP_SUSPENDED = 0x0002, // value changes are ignored
};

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
};
