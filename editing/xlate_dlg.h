// The Translations dialog (1215): the project's languages in a grid, to be
// renamed, added (empty or as a copy of another) and deleted when no
// document shows its texts in them. OK writes the grid into the language
// table; a new row gets its slot through Proj_AddLanguage, which gives every
// question and scale the new language's texts.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

class CXlateDlg : public pui::Dialog {
public:
    explicit CXlateDlg(pui::Wnd* parent);

    // Appends a row: for a source row of an existing translation a copy of
    // it ("Copy of " and its name), else an empty new translation.
    void AddRow(int sourceRow);
    CDlgGridCntl& GridCntl() { return grid_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Copy();
    void Delete();
    int Code(int row) const;
    void Warn(const char* text);
    CDlgGridCntl grid_;
};

// Runs the dialog modally; its end code.
int Xlate_RunDlg(pui::Wnd* parent);
