// The step window of a report with Report On settings (1361): a small
// modeless window beside the report that names its filter and repeat, opens
// the Report On dialog and moves between the steps. The document view makes
// one per report view (hidden) through its createStepWindow hook and owns
// it; the report's frame passes it the refresh message that follows every
// layout of the report. All step windows share one place on the screen.
#pragma once

#include "platform/ui/ui.h"
#include "project/doclist.h"

#include <cstdint>
#include <string>

struct DOCUMENT;
struct REPORT_ON;

class CRptOnStep : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1361,
        kFilterText = 3877,
        kRepeatText = 3878,
        kEdit = 3879,
        kStepLabel = 3880,
        kPrev = 3874,
        kStepList = 3875,
        kNext = 3876,
    };

    explicit CRptOnStep(pui::Wnd* parent);

    // Builds the window hidden for report d, at the shared place of the
    // step windows (the first one takes its place from the main frame).
    bool CreateFor(DOCUMENT* d, pui::Wnd* parent);
    // The report it serves, null when that document is gone.
    DOCUMENT* Doc() const;
    // The refresh message: the caption, the texts and the step controls.
    void Refresh(DOCUMENT* d);

protected:
    bool OnInitDialog() override;
    // Escape and Enter leave the window as it is.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void Step(int step);
    void Moved();

    int doc_ = 0;
};

// The filter and repeat lines of the step window and the print dialog:
// "Filter: " and the form select's name, "Repeat: " and the question's report
// label or the banner's name (each at most 100 characters), else "None".
std::string RptOn_FilterText(const REPORT_ON* r);
std::string RptOn_RepeatText(const REPORT_ON* r);

// The createStepWindow hook of the document view: the hidden step window of
// a report view, owned by the view.
pui::Wnd* RptOn_CreateStepWindow(pui::Wnd* view, DOCUMENT* d);

// A step window was moved to r: the step windows of every other report go to
// the same place (without repainting) and the place is kept in the document
// list as the shared one.
void DocList_MoveRptOnWindows(DOC_LIST* l, int doc, const pui::Rect& r);
