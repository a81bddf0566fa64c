// CScImpExpDlg (dialog 1323 "Scale Import-Export Mapping"): creates, copies
// or edits one import-export mapping of a scale: the text that stands for
// each answer position in an import or export file. One grid row per
// answer position; a checkbox scale's Other box is the row before the
// explicit no-answer box, which is always the last row.
//
//   CScImpExpDlg d(parent);
//   if (d.Setup(CScImpExpDlg::kModeCopy, scale, n)) stored = d.Run();
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

#include <string>

struct SCALE_RCD;

class CScImpExpDlg : public pui::Dialog {
public:
    enum : int { kTemplate = 1323, kModeNew = 1, kModeEdit = 2, kModeCopy = 5 };
    enum : int { kNameLen = 200 };

    explicit CScImpExpDlg(pui::Wnd* parent);

    // Modes 1 and 5 need a free mapping slot on the scale (else a message);
    // 5 copies mapping n, 2 edits mapping n. False when the dialog cannot
    // be used.
    bool Setup(int mode, SCALE_RCD* scale, int n);
    // Runs the dialog: the number of the mapping stored, 0 when cancelled.
    int Run();

    CDlgGridCntl& GridCntl() { return grid_; }
    int NaRow() const { return naRow_; }
    int OtherRow() const { return otherRow_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(0); }

private:
    bool IsHeading(int row) const;
    void Warn(const char* text, const char* caption);

    CDlgGridCntl grid_;
    int mode_ = kModeNew;
    SCALE_RCD* scale_ = nullptr;
    int map_ = 0;    // the mapping stored into (0 a new one)
    int source_ = 0; // the mapping shown at the start
    int naRow_ = 0;
    int otherRow_ = 0;
    int stored_ = 0;
};
