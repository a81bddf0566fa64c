// The form view of answer entry: the pane on the right of the answer-entry
// frame that shows the current form as its questionnaire with the answers
// filled in and the current tile selected. A click on a question makes it
// current (once the edit pane has taken the answer being typed); the keys,
// the scroll bars and the wheel scroll the pages; Print with Data prints the
// questionnaire with the answers of chosen forms. The view keeps no answers:
// the position lives in the session, the answers in its data file.
#pragma once

#include "app/view_print.h"
#include "platform/ui/docview.h"

#include <cstdint>

struct ENTRY_SESSION;

class CDEntDocView : public pui::DocViewWnd {
public:
    CDEntDocView();
    ~CDEntDocView() override;

    // The paper-shaped frame of a voided or deleted form inside a client
    // rectangle, for paper height over width `ratio`.
    static pui::Rect PaperFrame(const pui::Rect& client, double ratio);

    // Makes tile n, part p the current position (nothing for n <= 0).
    void GotoPos(int n, int p);
    // Moves the position: msg WM_DENT_MOVETO with a tile (above 0) goes to
    // that tile, with 0 or -1 steps forward (-1 after an accepted answer,
    // where the next-form option applies); WM_DENT_PREVPOS and
    // WM_DENT_NEXTPOS step back and forward.
    void StepPos(uint32_t msg, int value);
    // File > Print with Data: the forms' dialog, then the print job.
    void PrintWithData();

    // Wheel deltas not yet turned into lines, shared by every form view.
    static int16_t& WheelRest();

protected:
    void OnPaint(const ppaint::Surface& surface, const pui::Rect& paintRect) override;
    void OnSize(int width, int height) override;
    void OnScroll(int bar, int code, int pos) override;
    bool OnKeyDown(int key) override;
    bool OnWheel(int delta) override;
    void OnLButtonDown(int x, int y, uint32_t keys) override;
    void OnDestroyWindow() override;
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    // The picture of a voided or deleted form, centred in the frame.
    void PaintStatusPicture(HDC dc, const pui::Rect& frame, int status);

    PRINT_JOB job_{};
};

// Answer entry's side of the print job: a printed form loaded into answer
// entry (the questionnaire it uses, or null), the form being typed back
// after the job, the form view repainted, and answer entry's copy of a
// questionnaire laid out again after its paper changed (the formatter
// reaches only the documents of the list).
DOCUMENT* AnsEnt_LoadPrintForm(int32_t form);
void AnsEnt_ReturnFromPrint();
void AnsEnt_InvalidateFormView();
void AnsEnt_LayOutEntryCopy(DOCUMENT* d);
