// The Report On Print dialog (1376): which steps of a report with several
// report-on steps print, whether steps without forms print, and how their
// pages are numbered; and the report-on side of the print job.
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>

struct DOCUMENT;
struct REPORT_ON;

class CRptOnPrint : public pui::Dialog {
public:
    enum : int {
        kTemplateId = 1376,
        kHelpTopic = 470,
        kFilterText = 4062,
        kRepeatText = 4063,
        kStepsText = 4066,
        kCurrent = 4070,
        kRange = 4071,
        kAll = 4069,
        kFrom = 4072,
        kTo = 4073,
        kPrintEmpty = 4065,
        kRenumber = 4067,
        kCumulative = 4068,
    };
    // The modes of the three radios.
    enum : int { kModeCurrent = 0, kModeRange = 1, kModeAll = 2 };

    explicit CRptOnPrint(pui::Wnd* parent);

    // Takes the report's record: 1 when it has more than one step (the
    // print command runs the dialog only then), else 0.
    int Setup(DOCUMENT* d);
    int Mode() const { return mode_; }
    // The steps to print, after OK.
    int FirstStep() const { return first_; }
    int LastStep() const { return last_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    void ModeChosen(int mode);
    // A step edit's number in 1 to the step count, else the message.
    bool ReadStep(int id, const char* what, int* step);

    DOCUMENT* doc_ = nullptr;
    REPORT_ON* record_ = nullptr;
    int mode_ = kModeCurrent;
    int first_ = 0;
    int last_ = 0;
};

// The report-on side of the print job. The report's record when it has
// steps to print, else null; a report set up to step that shows no step yet
// has its first step shown first.
REPORT_ON* RptOn_PrintSteps(DOCUMENT* d);
// The dialog over the report's steps: the first and last step to print;
// false when cancelled.
bool RptOn_RunPrintDialog(DOCUMENT* d, int32_t* first, int32_t* last);
// A step made ready to print (RptOn_Begin): its problem code, also kept in
// the record.
int32_t RptOn_BeginPrintStep(DOCUMENT* d);
// The page total of steps first to last, laid out under the formatting
// progress; 0 when it was stopped.
int32_t RptOn_PrintStepPageTotal(DOCUMENT* d, int32_t first, int32_t last);
