// Computation: the sheet a spreadsheet group is computed on, for each form:
// its first five rows and three columns take the form's values and cell C7
// gives the form's value. The page stores nothing into the group.
#include "report_dialogs/qgroup_sheet.h"

#include <algorithm>
#include <string>

namespace {

enum : int { kSheet = 3517, kRows = 7, kCols = 8 };

} // namespace

// The topic of the page before stays the sheet's.
CGS_Calc::CGS_Calc() : CGS_Page(CGSDLG_CALC, 0) {}

bool CGS_Calc::OnInitDialog() {
    sheet_.Attach(kSheet, this);
    pui::GridCtl* g = sheet_.Grid();
    g->SetRowCount(kRows);
    g->SetColCount(kCols);
    g->SetColKind(0, pui::GridCtl::CellKind::ReadOnly);
    for (int c = 1; c <= kCols; ++c)
        g->SetColKind(c, pui::GridCtl::CellKind::ReadOnly);
    const char* headers[3] = {"A: Item", "B: Answer", "C: Value"};
    for (int c = 1; c <= kCols; ++c)
        g->SetValue(0, c, c <= 3 ? headers[c - 1] : std::string(1, char('A' + c - 1)));
    for (int r = 1; r <= kRows; ++r)
        g->SetValue(r, 0, std::to_string(r));
    return true;
}

bool CGS_Calc::OnSetActive() {
    CGS_Page::OnSetActive();
    pui::GridCtl* g = sheet_.Grid();
    if (!g) return true;
    for (int r = 1; r <= 5; ++r) {
        g->SetValue(r, 1, RptDlg_Fmt("Label %d", r));
        g->SetValue(r, 2, "Checkbox A");
        g->SetValue(r, 3, "1");
    }
    g->SetValue(7, 1, "Form Value");
    g->SetValue(7, 2, "");
    g->SetValue(7, 3, "Value Is??");
    g->SetCellColours(7, 3, pui::Rgb(0, 0, 160), pui::Rgb(255, 255, 192));
    // Two thirteenths of the width beside the row headers per column.
    const int each = (g->GetClientWidth() - g->GetRowHeaderWidth()) * 2 / 13;
    for (int c = 1; c <= kCols; ++c)
        g->SetColWidth(c, std::max(each, 1));
    return true;
}
