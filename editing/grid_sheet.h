// The grid sheet: inserts a grid of questions into the active questionnaire,
// edits the selected grid tiles, or copies a grid, over one edit set of the
// question store (a working grid and a template tile). Its pages store
// themselves into the working grid when they are left; OK (Finish in the
// wizard) checks and commits once, from the active page, as one undo step.
// The General page is always the first; the normal setup adds the Quick Set
// page, the advanced setup the Rows, Others, Columns, Answer Entries, Layout
// and Report Labels pages.
#pragma once

#include "app/dlg_grid.h"
#include "editing/insmulti_dlg.h"
#include "platform/ui/ui.h"

#include <cstdint>
#include <memory>
#include <string>

struct DOCUMENT;
struct GRID_EDIT_COL;
struct GRID_EDIT_WORK;
struct QST_EDIT_SET;
struct TILE_PAIRS;
struct TILE_REF;
class CQGrid;

// What every page shares: the sheet, the working grid and the template tile
// (given by the sheet when it starts), and the page protocol: leaving the
// page stores it (a failed store keeps it), Apply stores and checks, OK
// commits, Cancel changes nothing, Finish stores, checks and commits.
class CQGrid_Page : public pui::PropertyPage {
public:
    CQGrid_Page(int templateId, int helpTopic);
    void Attach(CQGrid* sheet, GRID_EDIT_WORK* work, TILE_REF* tile);
    // Stores the page; finishing is set by Apply and Finish. False when a
    // message was shown and the page must stay.
    virtual bool Store(bool finishing) { return true; }
    // Whether the page can be part of the sheet (its dialog exists).
    virtual bool Offered() const { return true; }
    int HelpTopicOf() const { return help_; }

protected:
    bool OnKillActive() override { return Store(false); }
    bool OnApply() override;
    void OnOK() override;
    bool OnWizardFinish() override;
    void OnHelp() override;
    bool Has(int item) const;
    DOCUMENT* WorkDoc() const;
    // What every advanced page does as it becomes active: its help topic,
    // the wizard's Back, Next (when next) and Finish (once allowed), the
    // buttons' places and the scope note.
    void Entered(bool next);

    CQGrid* sh_ = nullptr;
    GRID_EDIT_WORK* work_ = nullptr;
    TILE_REF* tile_ = nullptr;
    int help_;
    bool filling_ = false;
};

class CQGrid_General : public CQGrid_Page {
public:
    CQGrid_General();
    bool Store(bool finishing) override { return StoreProps(); }
    void ShowProps();
    bool StoreProps();
    void SetScope(int scope);
    void PaintStylePreview();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;

private:
    void StyleClicked(int style);
    void SetupClicked(bool advanced);
    void ShowScopeRadios();
    void ShowSetupRadios();
};

class CQGrid_Quick : public CQGrid_Page {
public:
    CQGrid_Quick();
    bool Store(bool finishing) override;
    void StoreColumns();
    void ShowColumns();
    void FillScaleCombos();
    void FillEntryCombos(int column);
    GRID_EDIT_COL* ColumnEntry(int column) const;
    // The index of the working-grid column entry shown as Column 1 or 2 (0:
    // no Column 2).
    int ColumnIndex(int column) const { return column == 1 ? col1_ : col2_; }
    bool Usable() const { return !notUsable_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardBack() override;

private:
    void MakeRowList();
    int ListRows() const;
    void AddRow(int before, const char* refusal);
    void DeleteRow();
    void EnterKey();
    void ScaleChosen(int column);
    void RunScaleEditor(int column, int mode);
    void EntryStyleChosen(int column);
    void LabelStyleChosen(int column);
    void ColumnButton(int which);
    void FreshEntry(int index);
    CDlgGridCntl list_;
    bool listMade_ = false;
    bool updating_ = false;
    bool notUsable_ = false;
    int col1_ = 1;
    int col2_ = 0;
    int last1_ = -1;
    int last2_ = -1;
};

// The Rows and Columns pages of the advanced setup, built alike: a list with
// one row per row (column) entry of the working grid, each list row naming
// its entry in a hidden index cell, an expanded edit for the current label
// that the text palette serves, Add, Ins and Del, and a store that checks
// the entries and rebuilds the working grid in list order. The pages differ
// by the table of their axis.
class CQGrid_Axis : public CQGrid_Page {
public:
    struct AXIS;
    CQGrid_Axis(const AXIS& axis);
    bool Store(bool finishing) override;
    // The cell moved (list row and column; 0 none).
    void SelectCell(int row, int col);
    void StoreLabelEdit();
    void ShowLabelEdit();
    // Adds a cleared entry and shows it at list row pos; its index, -1 when
    // the grid is full.
    int InsertEntry(int pos, bool select);
    void FillRow(int row, int index);
    void SetRowStyles(int row);
    void OnLanguageChange(int oldSlot, int newSlot);
    void DeleteEntry();
    pui::GridCtl* List() const { return listMade_ ? list_.Grid() : nullptr; }
    // The entry of a list row (-1 none) and the current one.
    int IndexAt(int row) const;
    int Current() const { return cur_; }
    bool FinalChecks() const { return final_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;
    int OnWizardBack() override;
    int OnWizardNext() override;
    bool OnWizardFinish() override;
    // What a page adds: its area beside the list, the checks and the rebuild
    // of its store, a scale of the current column.
    virtual void ShowExtra() {}
    virtual bool StoreEntries(bool final) = 0;
    virtual void ShowCellExtra() {}

    int Count() const;
    uint32_t& FlagsOf(int i);
    LANG_TEXT_SET* LabelOf(int i) const;
    LANG_TEXT_SET* RptOf(int i) const;
    int KindOf(int i) const;
    bool Locked(int i) const;
    // Whether the entry's label may be edited in the editing language.
    bool LabelEditable(int i) const;
    bool MultiLine(int i) const;
    // The labelled text of the entry in the document language, trimmed.
    std::string DocLabel(int i) const;
    // Takes the list rows whose entries are marked to be dropped out, frees
    // those entries, puts the others back in list order and renumbers the
    // index cells.
    void Rebuild();
    // The text style combo follows the tile's style (a style that no longer
    // exists is replaced in the tile).
    void FillStyle(int combo, int (*get)(const TILE_REF*), void (*set)(TILE_REF*, int));
    void StyleButton(int mode, int (*get)(const TILE_REF*), void (*set)(TILE_REF*, int));
    void LeaveCell();
    // Binds the expanded edit to the palette in the editing language.
    void BindEdit();
    void MakeList();
    void SetWidths();
    void TypeChanged(int row);
    void LabelCellChanged(int row);
    void EditChanged();
    bool Finish(bool ok);

    const AXIS& ax_;
    CDlgGridCntl list_;
    pui::RichCtl* edit_ = nullptr;
    bool listMade_ = false;
    bool updating_ = false;
    bool final_ = true;
    int cur_ = -1;
    int curRow_ = 0, curCol_ = 0;
    int paletteRow_ = 0; // the row whose label the palette changed
    int editLang_ = -1;  // the language the palette knows the edit by
};

class CQGrid_Rows : public CQGrid_Axis {
public:
    CQGrid_Rows();
    // Inserts a row at list row pos.
    int InsertRow(int pos, bool select) { return InsertEntry(pos, select); }

protected:
    bool OnInitDialog() override;
    void ShowExtra() override;
    bool StoreEntries(bool final) override;

private:
    void RandomClicked();
};

class CQGrid_Cols : public CQGrid_Axis {
public:
    CQGrid_Cols();
    int InsertCol(int pos, bool select) { return InsertEntry(pos, select); }
    void ShowScale();

protected:
    bool OnInitDialog() override;
    void ShowExtra() override;
    bool StoreEntries(bool final) override;
    void ShowCellExtra() override;

private:
    void FillScaleList();
    void ScaleChosen();
    void ScaleButton(int mode);
    GRID_EDIT_COL* CurCol() const;
};

// Answer Entries: the entry style, box labels, entry lines, box columns,
// label lines, box order, forced sum and scale-label style of each column.
class CQGrid_Entries : public CQGrid_Page {
public:
    CQGrid_Entries();
    bool Store(bool finishing) override;
    void ShowEntries();
    void ShowEntryOrder();
    GRID_EDIT_COL* Column() const { return col_; }
    // The warning about randomized boxes is shown once per program run.
    static void ForgetRandomizeWarning();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    void FillColumns();
    void ColumnChosen();
    void EntryStyleClicked(int code);
    void LabelStyleClicked(int style);
    void RandomizeClicked();
    void StyleButton(int mode);
    GRID_EDIT_COL* col_ = nullptr;
    int colIndex_ = -1;
    pui::Rect first_{};
    int labelLeft_ = 0;
    bool haveOrigin_ = false;
};

// Layout: autonumbering levels, column widths, justification, tile width and
// offset, border space, heading row height, indents, dot fill and the line
// between scales.
class CQGrid_Layout : public CQGrid_Page {
public:
    CQGrid_Layout();
    bool Store(bool finishing) override;
    bool HasWidthGrid() const { return widthsMade_; }

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    bool Web() const;
    // The limit of widths in twips.
    int Limit() const;
    std::string FmtWidth(int twips) const;
    // 0 accepted, else refused; "auto" and empty read as automatic.
    bool ParseWidth(const std::string& text, int* twips) const;
    CDlgGridCntl widths_;
    bool widthsMade_ = false;
};

// Report Labels: the report label prefixes of the question rows and the
// suffixes of the scale columns.
class CQGrid_Labels : public CQGrid_Page {
public:
    CQGrid_Labels();
    bool Store(bool finishing) override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    CDlgGridCntl rows_;
    CDlgGridCntl cols_;
    bool shown_ = false;
};

// Others: offered while the grid has Other rows; its controls are shown as
// the dialog has them.
class CQGrid_Others : public CQGrid_Page {
public:
    CQGrid_Others();
    bool Offered() const override;

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
};

class CQGrid : public pui::PropertySheet {
public:
    // Sheet flag bits.
    enum : uint16_t {
        kFinishOk = 1u << 1,
        kWeb = 1u << 2,
        kKiosk = 1u << 3,
        kExtra = 1u << 4,
        kWizard = 1u << 5,
    };
    // The advanced-setup flag of the working grid, and the flag of a column
    // entry whose scale is set (the columns of the grid being edited have it
    // from the start).
    enum : uint32_t { kAdvanced = 1u, kColScaleSet = 1u << 10 };

    CQGrid(const char* caption, pui::Wnd* parent);
    ~CQGrid() override;

    // 1 when the sheet may be shown; 0 when it refused (after its message).
    int Begin(pui::Wnd* parent, int mode, int extra, int wizard);
    void SyncPages();
    bool CanQuickSet() const;
    // Writes the message when the grid would add too many questions; leaves
    // the text as it was otherwise.
    void CheckQstRoom(std::string* message) const;
    void FormatScopeNote();
    void ShowScopeNote(pui::Dialog* page);
    int CheckOnOk(CQGrid_Page* page);
    void CommitEdit(CQGrid_Page* page);
    // A new scope: the working grid and the property mask are prepared again.
    void ChangeScope(int scope);
    // Wizard buttons beside each other, or OK and Cancel closed up to Help.
    void PlaceButtons();
    void AllowFinish();
    // Column entries beyond the column count hold no records (they would not
    // be freed with the working grid).
    void DropSpareEntries();
    void MarkScaleColumns();

    bool Has(int item) const;
    bool IsActive(const CQGrid_Page* p) const { return GetActivePage() == p; }
    int Mode() const { return mode_; }
    int Scope() const { return scope_; }
    uint16_t Avail() const { return avail_; }
    uint16_t& Flags() { return flags_; }
    QST_EDIT_SET* Set() const { return set_; }
    GRID_EDIT_WORK* Work() const { return work_; }
    TILE_REF* Tile() const { return tile_; }
    int WorkDocNum() const { return workDoc_; }
    DOCUMENT* WorkDoc() const;
    int CurLang() const { return curLang_; }
    void SetCurLang(int slot) { curLang_ = slot; }
    int DocLang() const { return docLang_; }
    const std::string& Note() const { return note_; }
    int HelpTopicNow() const { return help_; }
    void SetHelpTopicNow(int topic) { help_ = topic; }
    // The count of "Other" rows of the working grid (the Others page is
    // offered while it is not 0).
    int OtherRows() const { return otherRows_; }
    void SetOtherRows(int n) { otherRows_ = n; }
    // The active questionnaire's medium: 0 paper, 1 Wexform, 2 Diskvane.
    int ActiveMedium() const;
    CInsMultiQ* InsMulti() const { return insMulti_.get(); }

    CQGrid_General general;
    CQGrid_Quick quick;
    CQGrid_Rows rows;
    CQGrid_Cols cols;
    CQGrid_Entries entries;
    CQGrid_Layout layout;
    CQGrid_Labels labels;
    CQGrid_Others others;

protected:
    bool OnInitSheet() override;

private:
    std::unique_ptr<CInsMultiQ> insMulti_;
    int mode_ = 0;
    int workDoc_ = 0;
    QST_EDIT_SET* set_ = nullptr;
    int curLang_ = 0;
    int docLang_ = 0;
    uint16_t avail_ = 0;
    uint16_t scope_ = 0;
    TILE_PAIRS* pairs_ = nullptr;
    GRID_EDIT_WORK* work_ = nullptr;
    TILE_REF* tile_ = nullptr;
    uint16_t flags_ = 0;
    int help_ = 0;
    std::string note_;
    bool committed_ = false;
    int otherRows_ = 0;
};

// Runs the sheet over the parent: mode 1 insert, 2 edit, 5 copy; extra is
// handed to the edit set, wizard presents the pages as a wizard.
void Grid_RunSheet(pui::Wnd* parent, const char* caption, int mode, int extra, int wizard);
