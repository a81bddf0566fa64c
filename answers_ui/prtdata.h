// Print With Data (1377): which forms a questionnaire is printed with when
// printing starts while answer entry is open (all, a range, or those a form
// select passes), sorted on what, which questions show their answers, the
// text style of written answers and how pages are numbered. The settings
// are kept by the document list as its PRINT_WITH_DATA block; the dialog
// hands the print job the sorted form numbers and the page total.
#pragma once

#include <cstdint>
#include <string>

#include "app/dlg_grid.h"
#include "platform/ui/dialog.h"
#include "project/docnotice.h"

struct DOCUMENT;

// The settings the project's document list keeps, into *out; false (and
// *out as it was) when it keeps none.
bool PrintData_Kept(PRINT_DATA_SETUP* out);
// The text style of written answers in the kept settings; 0 none.
int PrintData_AnswerTextStyle();

enum : uint32_t { PRINT_DATA_CUMULATIVE = 0x1 };

class CPrintWithData : public pui::Dialog {
public:
    explicit CPrintWithData(pui::Wnd* parent);
    ~CPrintWithData() override;

    // 1 when the dialog may run for the document: forms exist and it is a
    // questionnaire; the kept settings are copied in.
    int Prepare(DOCUMENT* d);

    PRINT_DATA_SETUP setup;
    // After OK: the forms in print order (a sized heap block that passes to
    // the caller, which frees it), their count and the pages they print.
    int32_t* forms = nullptr;
    int32_t formCount = 0;
    int32_t totalPages = 0;

    // Builds the form list from the setup: null when it did, else the
    // problem's text.
    const char* BuildFormList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void UpdateChoice();
    void FillQuestionGrid();
    void SetAllShown(bool shown);
    void RunSelDlg(int mode);
    void RunStyleDlg(int mode);
    // 1 when the user confirmed the print.
    int CheckAndConfirm();
    void FreeForms();

    CDlgGridCntl grid_;
};

// The print job's hook: runs the dialog for the document; false when
// nothing is to be printed.
bool PrintData_Run(DOCUMENT* d, int32_t** forms, int32_t* count, int32_t* totalPages,
                   int32_t* continuous);
