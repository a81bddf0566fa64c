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

struct DOCUMENT;

// The PRINT_WITH_DATA block, 2024 bytes, little-endian:
//    0 u32  flags: bit 0 page numbers run on through the job
//    4 i16  forms: 0 all, 1 a range, 2 a form select's
//    6 i16  that form select (0 none)
//    8 i32  first form of the range
//   12 i32  last form of the range
//   16 i16  text style of written answers
//   18 i16  sort key: 0 form number, q > 0 question q's answer, -1 form
//           creator, -2 creation date, -3 questionnaire number, -4 form ID
//   20 [251] questions whose answers are not shown: question q is bit
//           q mod 8 of byte q div 8 (the document list renumbers the same
//           251 bytes)
// The other bytes are kept as they were read.
struct PRINT_DATA_SETUP {
    enum : int { kSize = 2024, kHiddenOffset = 20, kHiddenSize = 251 };
    uint32_t flags = 0;
    int16_t choice = 0;
    int16_t formSel = 0;
    int32_t first = 0, last = 0;
    int16_t textStyle = 0;
    int16_t sortKey = 0;
    uint8_t hidden[kHiddenSize] = {};
    uint8_t raw[kSize] = {}; // the block as read, for the bytes not named

    bool IsHidden(int q) const;
    void SetHidden(int q, bool on);
};
void PrintData_Decode(const uint8_t* block, PRINT_DATA_SETUP* out);
void PrintData_Encode(const PRINT_DATA_SETUP* in, uint8_t* block);
// The block's layout, as the layout listing keeps it.
std::string PrintData_Layouts();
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
