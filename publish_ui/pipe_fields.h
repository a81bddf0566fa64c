// The field matchups page of the data pipe sheet (CWexPipeFields, dialog
// 1428): which answer fields a pipe carries, under which field name or
// number, which one is the key, and which import-export map of a question's
// scale turns its answers into values. The rows become the pipe's items
// when the page is left.
//
// Grid columns: 1 field name, number or "Field Out" box; 2 key (a radio
// button of one choice, "0" for the key row, "-1" otherwise); 3 question;
// 4 its scale; 5, 6 and 7 (hidden) the row's question, part and box as in
// PIPE_ITEM; 8 the map number.
#pragma once

#include <string>

#include "app/dlg_grid.h"
#include "publish_ui/pipe_page.h"

struct SCALE_RCD;

enum : int {
    PIPE_LAYOUT_SQL = 0,
    PIPE_LAYOUT_STATUS = 1,
    PIPE_LAYOUT_ASCII_IN = 2,
    PIPE_LAYOUT_ASCII_NAMES = 3,
    PIPE_LAYOUT_ASCII_PLAIN = 4,
};

class CWexPipeFields : public CWexPipePage {
public:
    enum : int { kTemplate = 1428, kHelp = 746 };
    enum : int {
        kColField = 1,
        kColKey,
        kColQuestion,
        kColScale,
        kColQ,
        kColPart,
        kColBox,
        kColMap,
        kCols = kColMap
    };
    CWexPipeFields() : CWexPipePage(kTemplate) {}

    // The grid is built again at the next activation.
    void DiscardGrid();
    // The rows into the working pipe's items.
    void StoreItems();
    void FillNext();
    // The items stored, then the field map put on the clipboard.
    void CopyFieldMap();
    // The field map of the working pipe's items (tab-separated lines).
    std::string FieldMapText();
    static int LayoutOf(const DATA_PIPE* p);

    CDlgGridCntl& GridCntl() { return grid_; }
    bool HasGrid() const { return built_; }
    const SCALE_RCD* MappableScale() const { return scale_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;

private:
    void BuildGrid();
    void AddFieldRow(int q, int part, int box);
    void SetKey(int row);
    void CurrentMoved(int row, int col);
    void FillMapList(int n);
    void SetRowMap(int n);
    void EditScaleMap(int mode);
    void DeleteMap();
    void ShowButtons();
    bool OnQuestionnaire(int q) const;
    SCALE_RCD* ScaleOfQst(int q) const;
    bool ScaleTakesMap(const SCALE_RCD* s) const;
    int CellInt(int row, int col) const;
    void ReadOnlyCell(int row, int col);

    CDlgGridCntl grid_;
    bool attached_ = false;
    bool built_ = false;
    int layout_ = -1;
    bool split_ = false;
    int row_ = 0;
    SCALE_RCD* scale_ = nullptr;
};
