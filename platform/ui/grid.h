// The grid control: a table of text cells kept in a model (no window per
// cell). Rows and columns count from 1; row 0 is the header row and column 0
// the row-header column, as the system's grid code expects.
#pragma once

#include "platform/ui/wnd.h"

namespace pui {

class GridCtl : public Control {
public:
    enum class CellKind : uint8_t { Edit, Static, ReadOnly, Check, Radio, DropDown };

    // Batches many changes into one repaint.
    void BeginUpdate();
    void EndUpdate();

    void SetRowCount(int rows);
    int GetRowCount() const;
    void SetColCount(int cols);
    int GetColCount() const;
    void InsertRows(int before, int count);
    void RemoveRows(int first, int count);

    // Row 0 sets the header of a column, column 0 that of a row. Refused
    // (false) while the read-only lock is on.
    bool SetValue(int row, int col, std::string_view text);
    std::string GetValue(int row, int col) const;

    // A column's cells; a cell may differ from its column.
    void SetColKind(int col, CellKind kind);
    void SetCellKind(int row, int col, CellKind kind);
    CellKind GetCellKind(int row, int col) const;
    // Entries of drop-down lists and radio buttons (the value of a radio
    // cell is the index of its chosen entry).
    void SetColChoices(int col, const std::vector<std::string>& choices);
    void SetColAlign(int col, int align); // 0 left, 1 centred, 2 right

    void SetCellColours(int row, int col, Colour text, Colour back);
    void ClearCellColours(int row, int col);
    bool GetCellColours(int row, int col, Colour& text, Colour& back) const;

    void SetColWidth(int col, int pixels); // 0 hides the column
    int GetColWidth(int col) const;        // 0 when hidden
    void HideCol(int col, bool hide);
    bool IsColHidden(int col) const;
    void HideRowHeaders(bool hide);
    int GetRowHeaderWidth() const; // 0 when hidden
    void SetRowHeaderWidth(int pixels);
    int GetHeaderRowHeight() const;
    int GetClientWidth() const;

    // The read-only lock: while on, neither the user nor SetValue changes cells.
    void SetReadOnly(bool locked);
    bool IsReadOnly() const;

    void SortByCol(int col, bool descending);

    bool SetCurrentCell(int row, int col); // sends GridCurCell when it moves
    bool GetCurrentCell(int& row, int& col) const;
    // Opening the current cell's edit box whenever the current cell moves.
    void SetEditOnCurrent(bool on);
    void SetKeyForwarding(bool on);

    bool IsEditing() const;
    std::string GetEditText() const;

    // What a user does. Each sends the notices the user's action would.
    bool ClickCell(int row, int col);     // current cell, check toggles, radio picks
    bool ClickHeader(int col);            // a click on a column's header (row 0)
    bool BeginEdit(int row, int col);     // opens the cell's editor
    bool TypeText(std::string_view text); // replaces the editor's text
    bool EndEdit();                       // ends editing and stores a change
    bool PressCellKey(int key);           // a key pressed in the open cell's editor
    bool TypeCell(int row, int col, std::string_view text); // all three
    bool ChooseCell(int row, int col, int choice);          // drop-down or radio entry

protected:
    GridCtl();
    friend struct ControlFactory;
};

} // namespace pui
