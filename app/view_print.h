// Printing a document from its view, page by page through the page painters
// with a printer painter: once, once per chosen answer form (printing with
// data) or once per chosen report-on step, with the print dialog's range
// counted per copy or across the whole job. Also the paper a printer dialog
// chose taken into a document, and the preview mode.
#pragma once

#include <cstdint>

#include "project/doc.h"
#include "util/paint.h"

class CZQView;

// The view flag of a paper size changed by a printer dialog.
constexpr uint16_t DOC_VIEW_PAPER_CHANGED = 0x800;

struct PRINT_JOB {
    DOCUMENT* doc;
    int32_t fromPage, toPage;
    PRINTPAINT painter;
    void* formList; // the print-with-data settings, or null
    int32_t* forms; // sized heap block of form numbers
    int32_t formCount;
    int32_t formIndex;           // -1 before the first
    void* reportOn;              // the report's report-on record, printing steps
    int32_t firstStep, lastStep; // 0: no steps
    int32_t shownStep;
    int32_t page;         // within the current copy
    int32_t copyPages;    // printed pages of the current copy
    int32_t pagesPrinted; // pages handled so far (0 before the first)
    int32_t totalPages;   // of the whole job
    int32_t continuous;
    int32_t pagePrinted;
};

// What the framework's print loop hands the job.
struct PRINT_INFO {
    int32_t fromPage, toPage; // the dialog's range (0: not given)
    int32_t minPage, maxPage;
    int32_t continuePrinting;
};

// The row of a Windows paper code in the paper table; -1 for 0 and 256 (a
// user-defined size), -2 when no row has it.
int Paper_FindByCode(int code);
// Takes the device mode's paper (148 bytes) into the document; unless
// noLayout, a changed size lays the document out again. 0, 1 when refused
// (the message was shown), or the error code.
int Doc_ApplyPrinterPaper(DOCUMENT* d, const uint8_t* devmode, int noLayout);
// File > Print Preview.
int Doc_TogglePreview(DOCUMENT* d);
bool Doc_IsEditBlocked(const DOCUMENT* d);

void PrintJob_Clear(PRINT_JOB* job);
bool PrintJob_Prepare(PRINT_JOB* job, CZQView* view, DOCUMENT* d);
// After the print dialog gave the document paper of another size, which
// lays it out again: the pages of the copy and of the job counted anew (a
// print with data keeps its job total). False when the document could not
// be laid out.
bool PrintJob_CountPagesAgain(PRINT_JOB* job);
void PrintJob_Begin(PRINT_JOB* job, HDC dc);
void PrintJob_PrepareDC(PRINT_JOB* job, PRINT_INFO* info);
void PrintJob_PrintPage(PRINT_JOB* job);
bool PrintJob_EndPage(PRINT_JOB* job);
bool PrintJob_NextForm(PRINT_JOB* job);
void PrintJob_End(PRINT_JOB* job);
// A cancelled preparation: the shown step back, the printing flag cleared.
void PrintJob_Cancel(PRINT_JOB* job);
