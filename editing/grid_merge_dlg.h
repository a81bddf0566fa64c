// Edit > Merge into Grid (dialog 1415) and Edit > Split Grid (dialog 1416)
// over the grid merge and split of every questionnaire, and Edit > Modify on
// tiles of different kinds (dialog 1393). Each changes the project only on
// OK, after its undo snapshot.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <string>
#include <vector>

struct DOCUMENT;
struct GRID_RCD;

class CMergeGridDlg : public pui::Dialog {
public:
    explicit CMergeGridDlg(pui::Wnd* parent);
    // Filled by the command before the dialog runs.
    int targetGrid = 0; // 0: a new grid is made
    int targetTile = 0;
    int sourceGrid = 0; // 0: the rows come from the question list
    std::vector<int16_t> questions;
    struct OPTION {
        int16_t cols;
        bool colsThenRows;
    };
    std::vector<OPTION> options;
    int32_t rows = 0; // rows to add; 0 when they follow from the columns
    std::string name;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

class CSplitGridDlg : public pui::Dialog {
public:
    explicit CSplitGridDlg(pui::Wnd* parent);
    int Kind() const { return kind_; }
    int Marked() const { return marked_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void Fill();
    void SetKind(int kind);
    void CellChanged(int row, int col);
    CDlgGridCntl grid_;
    int kind_ = 0;
    int doc_ = 0;
    int tile_ = 0;
    int gridNum_ = 0;
    const GRID_RCD* grid_rcd_ = nullptr;
    int marked_ = 0;
    std::vector<uint8_t> marks_ = std::vector<uint8_t>(250, 0);
    bool filling_ = false;
};

class CMixedTile : public pui::Dialog {
public:
    CMixedTile(pui::Wnd* parent, DOCUMENT* doc);
    bool widthCommon = false;
    int32_t width = -32767;
    bool downCommon = false;
    int32_t down = -32767;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    DOCUMENT* doc_;
};

// The commands: each works on the active questionnaire's selection and
// explains a selection it cannot use.
void Edit_RunMergeGrid(pui::Wnd* frame);
void Edit_RunSplitGrid(pui::Wnd* frame);
void Edit_RunMixedTile(pui::Wnd* frame, int doc);
// Whether the active document lets the commands run (an editable
// questionnaire in the tile view; Split also needs one grid tile alone).
bool Edit_CanMergeGrid();
bool Edit_CanSplitGrid();
