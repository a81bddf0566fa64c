/*
 * Small helpers shared by the report dialogs: they read and trim typed text, convert it to
 * numbers, shorten and format strings, show notes and set wizard buttons.
 */
#include "report_dialogs/rptdlg_util.h"

#include "appstate/dlg_helpers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

std::string RptDlg_ItemText(pui::Dialog* dlg, int id, int max) {
    if (!dlg) return {};
    std::string t = dlg->GetItemText(id);
    // The cut comes before the trim, so leading blanks count toward max.
    if (max >= 0 && int(t.size()) > max) t.resize(size_t(max));
    const size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

// The result never exceeds n characters, dots included: at n = 30, a text of 31 keeps 27.
std::string RptDlg_CutEllipsis(const std::string& s, int n) {
    if (n < 3 || int(s.size()) <= n) return s.substr(0, size_t(std::max(n, 0)));
    return s.substr(0, size_t(n - 3)) + "...";
}

// Parsing stops at the first character that does not fit, so "12abc" gives 12.
float RptDlg_ReadFloat(const std::string& text, bool* number) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    const bool ok = end != p && std::isfinite(v);
    if (number) *number = ok;
    return ok ? float(v) : 0.0f;
}

void RptDlg_Note(pui::Wnd* owner, const char* caption, const std::string& text) {
    pui::MessageBox(owner, text, caption ? caption : "", pui::kMbOk);
}

void RptDlg_WizButtons(pui::PropertySheet* sheet, bool back, bool next, bool finish) {
    if (!sheet || !sheet->IsWizard()) return;
    sheet->Item(pui::kIdWizNext).Show(true);
    sheet->ShowFinish(true);
    Dlg_EnableWizButtons(sheet, back, next, finish);
}

std::string RptDlg_Fmt(const char* format, ...) {
    // Longer results are cut to 2047 characters.
    char buf[2048];
    va_list a;
    va_start(a, format);
    std::vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    return buf;
}
