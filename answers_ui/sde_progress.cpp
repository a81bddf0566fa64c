/*
 * Times how long the saving window stays up and validates the session ID. For the window, Create
 * leads to OnInitDialog, which stamps the start; Close compares against that stamp and either
 * finishes at once or leaves it to OnTimer. Both ways end in Finish.
 */
#include "answers_ui/sde_progress.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "answers_ui/ent_session.h"
#include "appstate/appglob.h"
#include "platform/base/timeutil.h"

CSdeProgress::CSdeProgress(pui::Wnd* parent) : Dialog(1200, parent), parent_(parent) {}

CSdeProgress::~CSdeProgress() = default;

bool CSdeProgress::Open() {
    if (!Create(parent_)) return false;
    Show(true);
    Update();
    return true;
}

bool CSdeProgress::OnInitDialog() {
    ticks_ = uint32_t(pbase::MonotonicMs());
    if (ENTRY_SESSION* s = Ent_Session()) {
        if (s->split) CenterOn(s->split);
        char text[64];
        std::snprintf(text, sizeof text, "Saving Form %ld to file", long(s->curForm));
        SetItemText(2610, text);
    }
    return true;
}

void CSdeProgress::Close(bool selfDelete, bool now) {
    selfDelete_ = selfDelete;
    if (!Exists()) return Finish();
    // Unsigned subtraction stays right when the 32-bit tick count wraps. Closing after 200 ms sets
    // the timer to the remaining 300 ms.
    const uint32_t shown = uint32_t(pbase::MonotonicMs()) - ticks_;
    if (now || shown >= uint32_t(kMinShownMs)) return Finish();
    SetTimer(kTimer, int(kMinShownMs - shown));
}

void CSdeProgress::OnTimer(int timerId) {
    if (timerId != kTimer) return Dialog::OnTimer(timerId);
    KillTimer(kTimer);
    Finish();
}

// May delete the object, so callers return straight after it and touch no member.
void CSdeProgress::Finish() {
    if (Exists()) DestroyWindow();
    if (selfDelete_) delete this;
}

CSessionID::CSessionID(pui::Wnd* parent) : Dialog(1352, parent) {}

bool CSessionID::OnInitDialog() {
    Item(3765).SetLimit(13);
    id[0] = 0;
    return true;
}

void CSessionID::OnOK() {
    char text[25];
    std::snprintf(text, sizeof text, "%s", GetItemText(3765).c_str());
    App_GetUtil()->Trim(text);
    if (!text[0]) {
        pui::MessageBox(this, "Your session ID is required to continue", "Session",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // Twelve characters and the closing zero exactly fill id; the text is trimmed first, so outer
    // blanks do not count.
    if (std::strlen(text) >= 13) {
        pui::MessageBox(this, "Your session ID must be 12 characters or less.", "Session",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    std::memcpy(id, text, std::strlen(text) + 1); // at most 12 and the zero
    EndDialog(pui::kIdOk);
}
