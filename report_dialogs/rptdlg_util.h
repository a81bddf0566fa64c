// Helpers that the report dialogs' sheets and pages share: texts read from
// controls, texts cut with an ellipsis, numbers read from their leading
// characters, plain message boxes and the wizard buttons of a page.
#pragma once

#include "platform/ui/ui.h"

#include <string>

// The control's text, at most max characters, trimmed of blanks.
std::string RptDlg_ItemText(pui::Dialog* dlg, int id, int max);
// s cut to at most n characters, ending in "..." when it was cut.
std::string RptDlg_CutEllipsis(const std::string& s, int n);
// A decimal number from the text's leading characters into a 32-bit float;
// number tells whether the text began with one (0 when it did not).
float RptDlg_ReadFloat(const std::string& text, bool* number);
// A message box with an OK button.
void RptDlg_Note(pui::Wnd* owner, const char* caption, const std::string& text);
// A page's wizard buttons: Back, Next and Finish enabled as given, Next and
// Finish both shown.
void RptDlg_WizButtons(pui::PropertySheet* sheet, bool back, bool next, bool finish);
// The same text written with printf arguments.
std::string RptDlg_Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
