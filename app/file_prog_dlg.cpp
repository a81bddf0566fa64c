#include "app/file_prog_dlg.h"

#include <cstring>

#include "platform/ui/busy.h"

namespace {
constexpr int kBar = 3642, kNameLabel = 3643, kStageLabel = 3644, kName = 3645, kStage = 3646;
constexpr int kSteps = 200;
constexpr size_t kNameShown = 40;
} // namespace

CFileProgDlg::CFileProgDlg() : Dialog(1326) {
    OnMsg(MV_WM_PROGRESS, [this](uintptr_t w, intptr_t) { return OnProgress(w); });
}

CFileProgDlg::~CFileProgDlg() = default;

bool CFileProgDlg::Create(pui::Wnd* frame, FILE_PROGRESS* progress) {
    frame_ = frame;
    progress_ = progress;
    if (!Dialog::Create(frame)) return false;
    if (progress_) progress_->Initialize(this);
    return true;
}

bool CFileProgDlg::OnInitDialog() {
    appActive = 0;
    shownCancel_ = 0;
    Item(kBar).SetRange(0, kSteps);
    return true;
}

intptr_t CFileProgDlg::OnProgress(uintptr_t show) {
    if (!progress_) return 0;
    const FILE_PROGRESS& fp = *progress_;
    MORVELL_UTIL* u = fp.m_Util.GetUtil();
    bool changed = false;
    if (fp.m_nBogey != shownTotal) {
        shownTotal = fp.m_nBogey;
        changed = true;
    }
    if (fp.m_nValue != shownValue || shownValue > shownTotal) {
        shownValue = fp.m_nValue > shownTotal ? shownTotal : fp.m_nValue;
        changed = true;
    }
    if (changed && shownTotal > 0)
        Item(kBar).SetPos(int(double(shownValue) * kSteps / shownTotal + 0.5));
    bool running = fp.m_wFlags & FP_STARTED;
    if (u->StrCmp(fp.m_szName, shownName) != 0 || !running) {
        u->StrCpy(shownName, fp.m_szName);
        size_t n = std::strlen(shownName);
        // A long name shows its end, which says the most.
        std::string line = n > kNameShown ? "..." + std::string(shownName + n - kNameShown)
                                          : std::string(shownName);
        SetItemText(kName, line);
        ShowItem(kNameLabel, n != 0);
    }
    if (u->StrCmp(fp.m_szStage, shownStage) != 0 || !running) {
        u->StrCpy(shownStage, fp.m_szStage);
        SetItemText(kStage, shownStage);
        ShowItem(kStageLabel, shownStage[0] != 0);
    }
    // Cancel: 0 hidden, 1 offered, 2 pressed (greyed until the run ends).
    const int cancel = !fp.CanCancel() ? 0 : fp.Cancelled() ? 2 : 1;
    if (cancel != shownCancel_) {
        shownCancel_ = cancel;
        ShowItem(pui::kIdCancel, cancel != 0);
        EnableItem(pui::kIdCancel, cancel == 1);
    }
    // The operation runs on this thread: the busy run brings the window up
    // once it has gone on for a while and lets it paint and take its Cancel
    // between the steps, also where a step moves nothing that it shows.
    if (show == 1) {
        CenterOn(frame_);
        run_ = std::make_unique<pui::BusyRun>(*this);
    } else if (!running) {
        run_.reset();
    } else if (!(fp.m_wFlags & FP_SUSPENDED) && run_ && !cancelling_) {
        run_->Tick();
    }
    return 0;
}

void CFileProgDlg::OnCancel() {
    // The notice of the cancel only greys the button: the event loop runs
    // again at the operation's next step, not from inside this press.
    if (!progress_) return;
    cancelling_ = true;
    progress_->Cancel();
    cancelling_ = false;
}

void CFileProgDlg::OnActivateApp(int active) {
    if (!Exists() || !progress_ || !progress_->IsStarted()) return;
    appActive = active;
    if (active && !IsShown() && run_ && run_->Shown())
        Show(true);
    else if (!active && IsShown())
        Show(false);
}

CFileProgDlg& FileProg_Dialog() {
    static CFileProgDlg* dlg = new CFileProgDlg; // lives for the program
    return *dlg;
}

void FileProg_OnActivateApp(int active) {
    FileProg_Dialog().OnActivateApp(active);
}
