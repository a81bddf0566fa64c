// Two small dialogs of answer entry: the "Saving Form" window shown while a
// changed form is written to the survey data file, and the "Session ID"
// dialog that asks for the log-on ID marking the forms a user makes.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// Dialog 1200, modeless. Open shows it at once over the answer-entry frame
// with the current form's number; Close destroys it once it has been up for
// half a second, through a timer that lets the program go on meanwhile. A
// CSdeProgress made with new and closed with Close(true) deletes itself when
// it goes.
class CSdeProgress : public pui::Dialog {
public:
    explicit CSdeProgress(pui::Wnd* parent);
    ~CSdeProgress() override;
    static constexpr int kMinShownMs = 500;
    static constexpr int kTimer = 1;

    bool Open();
    // now: destroy at once (a write error follows, whose box must not sit
    // under the window).
    void Close(bool selfDelete = false, bool now = false);
    uint32_t Ticks() const { return ticks_; }

protected:
    bool OnInitDialog() override;
    void OnTimer(int timerId) override;

private:
    void Finish();
    pui::Wnd* parent_;
    uint32_t ticks_ = 0;
    bool selfDelete_ = false;
};

// Dialog 1352, modal: OK only for an ID of 1 to 12 characters (blanks
// trimmed), kept in id.
class CSessionID : public pui::Dialog {
public:
    explicit CSessionID(pui::Wnd* parent);
    char id[13] = {};

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
