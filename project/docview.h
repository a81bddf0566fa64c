// Small operations on one document or on every document that the document
// view, the menus, the object tree and the document dialogs share: view
// modes, scrolling a view to its selected tiles, the scroll bars of all
// views, the refresh flags and decimals of reports, automatic numbering, the
// frame of disk/kiosk collection, widths as percentages, the skip-check
// reset and the items of the current selection.
#pragma once

#include <cstdint>

#include "project/doclist.h"

struct KIOSK_SETTINGS;

// View modes of a document.
enum : int { DOC_VIEW_PREVIEW = 0, DOC_VIEW_PAGE_GRAPHICS = 1, DOC_VIEW_INLINE = 2 };
// View flags. DOC_VIEW_SKIPS_TO_PAGES: skip records were read with the
// document, or kept as it became a paged survey; the next layout of a paged
// survey turns their tile sources into page sources and clears it.
enum : uint16_t {
    DOC_VIEW_LAID_OUT = 0x20,
    DOC_VIEW_BUILT = 0x40,
    DOC_VIEW_SKIPS_TO_PAGES = 0x200,
};
// Report settings flag word.
enum : uint32_t {
    RPT_EXSUMM_REFRESH = 1u << 5,
    RPT_DATA_TABLE_REFRESH = 1u << 7,
    RPT_OWN_COUNT_DEC = 1u << 18,
    RPT_OWN_PERCENT_DEC = 1u << 19,
    RPT_OWN_STAT_DEC = 1u << 20,
};
// The active document while the object tree has the focus.
constexpr int DOC_ACTIVE_TREE = -4;

int Doc_SetViewMode(DOCUMENT* d, int mode, int noRepaint);
int Doc_SetViewModeCmd(DOCUMENT* d, int mode);
int Doc_ScrollToSelection(DOCUMENT* d);
int DocList_UpdateScrollBars(DOC_LIST* l);
int Doc_HasView(const DOC_LIST* l, int n);

int Doc_SetExSummRefresh(DOCUMENT* d, int on);
int Doc_SetDataTableRefresh(DOCUMENT* d, int on);

// Decimals, or -1 for automatic (also without report settings).
int Doc_RptCountDecimals(const DOCUMENT* d);
int Doc_RptPercentDecimals(const DOCUMENT* d);
int Doc_RptStatDecimals(const DOCUMENT* d);
int Doc_SetRptCountDecimals(DOCUMENT* d, int decimals, int own);
int Doc_SetRptPercentDecimals(DOCUMENT* d, int decimals, int own);
int Doc_SetRptStatDecimals(DOCUMENT* d, int decimals, int own);

// A negative preset is custom: levels gives the three level texts. Indents
// in twips (-32767 automatic).
int Doc_SetAutoNum(DOCUMENT* d, int preset, const char* const levels[3], int hangOut, int indent1,
                   int indent2, int cumulative, const int starts[3], int on);

int Kiosk_SetFrameMode(KIOSK_SETTINGS* k, int mode);
int Kiosk_SetFrameSize(KIOSK_SETTINGS* k, int type, int large);

// round(display units x 100 / total), half up; 0 for negative units or a
// total that is not positive.
int Doc_WidthPercent(const DOCUMENT* d, int length, int autoValue, int total);

// Questionnaire n, or every questionnaire for n of 0 or less.
int DocList_ResetSkipCheck(DOC_LIST* l, int n);

// The object tree's selection is the document list's selection record
// (treeSel): 0 the kind the entries share (32 bits), 4 the document it
// belongs to (0 none), 6 that document's kind, 8 the entry count, 10 the
// entries' object numbers (16 bits each).
// The next selected item (0 at the end); the cursor starts at 0.
int Proj_NextSelItem(DOC_LIST* l, int* cursor, int plainOnly);
int Proj_IsItemUsedBySel(DOC_LIST* l, uint32_t kind, int n);

// Fills the project hooks that belong here (setViewMode, setViewModeCmd,
// setReportRefresh), each working on document n of the list it is given.
