// The ties between the document list and the documents' windows: which
// document is active, a view's arrival and departure, sizing and painting a
// view, the report side windows, the print-with-data copy and the
// answer-entry document.
//
// Errors are reported under module 0x52 (source 0x52nn).
#pragma once

#include "platform/ui/ui.h"
#include "project/doclist.h"

#include <cstdint>

// The answer-entry copy at the answer-entry current document; null without
// copies or with a bad position.
DOCUMENT* Proj_GetEntryDoc(DOC_LIST* l);
// 0xD011 without copies, 0xD005 for a bad n.
int DocList_SetEntryIndex(DOC_LIST* l, int n);
// Keeps a copy of a PRINT_WITH_DATA record; null frees it.
constexpr int kPrintWithDataSize = 2024;
int DocList_SetPrintWithData(DOC_LIST* l, const void* record);

// Makes n the active document (0 none, -4 the object tree).
int DocWin_SetActive(DOC_LIST* l, int n);
// Shows the active report's side window while its report-on settings are in
// use (RptOn_InUse) and hides the others.
void DocWin_ShowSideWindows(DOC_LIST* l, int hideAll);
void DocWin_AlignSideWindows(DOC_LIST* l, int active, const pui::Rect& r);
// Document n has a view with its page arrangement set up and its frame is
// not minimised.
bool DocWin_IsViewReady(int n);
// A view of document n arrives (its initial update) or goes.
int DocWin_AttachView(DOC_LIST* l, int n, pui::Wnd* view, pui::Wnd* side, void* viewObj);
int DocWin_DetachView(DOC_LIST* l, int n, void* viewObj);
// After a view is sized: its client rectangle and layout (margins in
// pixels; useEntry: the answer-entry copy).
int View_UpdateDocRect(DOC_LIST* l, int n, int useEntry, int left, int top, int right, int bottom,
                       int keepLayout);
// Paints document n's view on a device context of its paint (the paint
// rectangle in client pixels, or null for all of it).
int DocWin_PaintView(DOC_LIST* l, int n, struct MV_DCREC* dc, const pui::Rect* paintRect);

// View flag: the view's page arrangement is set up (its first paint).
constexpr uint16_t DOC_VIEW_READY = 0x20;
