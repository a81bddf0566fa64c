// CDlgGridCntl: the grid of the program's dialogs and property pages, bound
// to a grid item of the dialog template. It forwards the grid's cell events
// to the dialog as messages, wParam the item id, lParam MAKELONG(row, col):
//   1034 the current cell moved          1035 editing of a cell ends (the
//   1036 a changed cell is to be stored       answer is the grid's result)
//   1037 a cell's value changed          1038 a key (lParam MAKELONG(key,
//   1039 a left click (posted)                flags)); nonzero consumes it
#pragma once

#include "platform/ui/ui.h"

#include <cstdint>
#include <string>

enum : uint32_t {
    GRID_MSG_CURCELL = 0x0400 + 10,
    GRID_MSG_ENDEDIT = 0x0400 + 11,
    GRID_MSG_STORE = 0x0400 + 12,
    GRID_MSG_CHANGED = 0x0400 + 13,
    GRID_MSG_KEY = 0x0400 + 14,
    GRID_MSG_CLICK = 0x0400 + 15,
};

// Cell kinds of SetColumn (the names of the grid's controls).
enum : int {
    GRID_KIND_EDIT = 52512,
    GRID_KIND_STATIC = 52513,
    GRID_KIND_CHECK = 52523,
    GRID_KIND_DROPDOWN = 52529,
    GRID_KIND_RADIO = 20136,
};

class CDlgGridCntl {
public:
    CDlgGridCntl();
    ~CDlgGridCntl();

    // Set-up flag bit 1 hides the row headers (else they are narrowed to 1.2
    // header heights). Bits 0 and 2 and the option flag choose abilities of
    // the original grid library that this grid does not have: they change
    // nothing. Editing opens on the current cell with the caret at the end.
    void AttachToDlg(int itemId, pui::Dialog* dlg, int setupFlags, int optionFlag, int keyForward);
    void SetColWidthsPct(const uint16_t* pct, int count);
    void SetColumn(int col, const char* header, int align, int kind);
    std::string GetCellText(int row, int col) const;
    void SortByCol(int col, int descending);
    int IsReadOnlyLocked() const;
    int UnlockReadOnly();
    void RestoreReadOnly(int saved);

    pui::GridCtl* Grid() const { return grid_; }

private:
    int itemId_ = 0;
    pui::Dialog* dlg_ = nullptr;
    int keyForward_ = 0;
    pui::GridCtl* grid_ = nullptr;
};

// The "Show" column (column 2) of every row of the grid becomes "0" (flag
// 1) or "1" (flag 0): "Show None" and "Show All" of the pages that list
// items to show.
void Dlg_SetGridShowColumn(CDlgGridCntl& grid, int flag);

// A grid window without behaviour of its own (the question-group sheet's
// computation page sets it up itself).
class CSpreadsheet {
public:
    void Attach(int itemId, pui::Dialog* dlg) { grid_ = &dlg->Grid(itemId); }
    pui::GridCtl* Grid() const { return grid_; }

private:
    pui::GridCtl* grid_ = nullptr;
};
