// The scale editor: one run of editing one answer scale (insert, edit or
// copy) over a scale edit set, through a chain of six modal dialogs, one per
// scale kind. Each dialog carries the Name box and the Type row; a Type
// button stores leniently and ends its dialog with the kind's negative code,
// so that the editor opens the other kind's dialog on the same working scale.
// OK stores strictly and commits the working scale as one undo step; Cancel
// leaves the project as it was. Every caller reaches it through
// Scale_RunEditDlg.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct DOCUMENT;
struct LANG_TEXT_SET;
struct QST_EDIT_SET;
struct SCALE_LIST;
struct SCALE_RCD;
struct SC_EDIT_SET;
struct BOX_EDIT_LIST;
struct BOX_EDIT_ENTRY;
class CScEditor;

// Controls every scale dialog shares.
enum : int {
    kScName = 2777,
    kScTypeCheckboxes = 2725,
    kScTypeRatings = 2727,
    kScTypeDates = 2761,
    kScTypeNumbers = 2762,
    kScTypePattern = 2833,
    kScTypeRank = 2779,
    kScHasNaBox = 3542,
    kScGrid = 2734,
    kScExtCaption = 2805,
    kScExtEdit = 2737,
    kScPattern = 2758,
    kScTestButton = 3488,
    kScTestAnswer = 2800,
    kScTestResult = 2801,
    kScEnablePattern = 2832,
};
// Posted to a scale dialog when its extended edit gains or loses the focus.
constexpr uint32_t kMsgCaption = 0x0400 + 60;

// The base of the six dialogs: the Name box, the Type row, OK, Cancel, Help
// and the text palette's language notice.
class CScDlg : public pui::Dialog {
public:
    CScDlg(int templateId, int kind, int helpTopic, CScEditor* editor, pui::Wnd* parent);
    int Kind() const { return kind_; }
    // Stores the dialog's fields into the working data: strict (OK) checks
    // every field and shows the first problem; lenient (a Type button)
    // stores what it can and shows nothing. False when the store failed.
    virtual bool Store(bool strict) = 0;
    // How the dialog ended: the scale number after OK, a kind's negative
    // code after a Type button, 0 after Cancel (or when it never ran).
    int Outcome() const { return outcome_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnHelp() override;
    void End(int outcome);
    virtual void InitKind() = 0;
    // The label edits of the dialog, registered with the text palette.
    virtual std::vector<pui::RichCtl*> LabelEdits() { return {}; }
    // The palette switched the language of the focused label edit.
    virtual void LanguageChanged(int oldSlot, int newSlot) {}
    // Texts and boxes whose typing the working scale cannot hold (a limit
    // that is no number, say): kept by the editor over a switch of kind and
    // shown again when the dialog comes back.
    virtual std::vector<int> KeptFields() { return {}; }
    virtual void FieldsRestored() {}
    // A problem of a strict store: the message box of the scale dialogs.
    void Problem(const std::string& text);
    // Whether labels with "____" blanks are saved as they are; advice says
    // what the scale would need for answers in the blanks.
    bool AskBlanks(const char* advice);
    void RegisterLabelEdit(pui::RichCtl& c, const char* text);
    void LoadLabelEdit(pui::RichCtl& c, const char* text);
    // The label edit's text as formatted text, trimmed.
    std::string ReadLabelEdit(pui::RichCtl& c);
    void UnregisterLabelEdits();
    void FollowLanguage();
    void OnDestroy() override;

    CScEditor* ed_;
    SCALE_RCD* sc_;
    int kind_;
    bool filling_ = false; // mutes the change handlers while controls are filled

private:
    int outcome_ = 0;
    std::vector<pui::RichCtl*> registered_;
};

// The grid of labels and its extended edit, shared by the check-box and
// rank dialogs: the current row's label shows in the extended edit, typing
// in either shows in the other, a typed line end moves to the next row, and
// the palette's language notice shows the labels of the new language.
class CScDlg_Labels : public CScDlg {
public:
    void SelectRow(int row);
    int RowCount() const;
    int CurrentRow() const { return row_; }

protected:
    CScDlg_Labels(int templateId, int kind, int helpTopic, CScEditor* editor, pui::Wnd* parent);
    // The label set of a row (null for none), its cells drawn again, all
    // rows drawn again, every label set of the dialog.
    virtual LANG_TEXT_SET* LabelOf(int row) const = 0;
    virtual void RedrawRow(int row) = 0;
    virtual void RedrawAll() = 0;
    virtual std::vector<LANG_TEXT_SET*> AllLabels() const = 0;
    // The extended edit's caption for row %d (the palette acting on it or
    // not), and without a row.
    virtual const char* CaptionFormat(bool palette) const = 0;
    virtual const char* NoRowCaption() const = 0;
    // Enter in a cell (its editing ended first), and a line end typed into
    // the extended edit of the last row.
    virtual void EnterKey() = 0;
    virtual void LineEndAtLastRow() {}
    std::vector<pui::RichCtl*> LabelEdits() override;
    void LanguageChanged(int oldSlot, int newSlot) override;
    // The grid on its placeholder with its columns (header, alignment, cell
    // kind of CDlgGridCntl::SetColumn), and the extended edit with the palette.
    struct GRID_COL {
        const char* header;
        int align;
        int kind;
    };
    void AttachGrid(std::initializer_list<GRID_COL> cols);
    void StoreExtEdit();
    void LoadExtEdit();
    // A label cell the user typed into.
    void LabelCellStored(int row);
    // Whether the palette is acting on the extended edit.
    bool PaletteOnExtEdit();

    CDlgGridCntl grid_;
    int row_ = 0;

private:
    void ExtEditChanged();
    void SetCaption();
};

class CScDlg_CB : public CScDlg_Labels {
public:
    enum : int {
        kUnordered = 2728,
        kAscending = 2763,
        kDescending = 2764,
        kOwnValues = 3538,
        kSingle = 3539,
        kMultiple = 3540,
        kOther = 3541,
        kAutoLegends = 2766,
        kFirstBest = 2767,
        kAdd = 2741,
        kIns = 2736,
        kDel = 2729,
    };
    CScDlg_CB(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;
    // Row operations, 1-based (p past the end: after the last row).
    void AddRow(int p);
    void DeleteRow();

protected:
    void InitKind() override;
    LANG_TEXT_SET* LabelOf(int row) const override;
    void RedrawRow(int row) override { RefreshRowCells(row); }
    void RedrawAll() override { RefreshAll(); }
    std::vector<LANG_TEXT_SET*> AllLabels() const override;
    const char* CaptionFormat(bool palette) const override;
    const char* NoRowCaption() const override { return "Extended edit for label on box #:"; }
    void EnterKey() override;
    void LineEndAtLastRow() override;

private:
    void RefreshOptions();
    void FillRow(int row);
    void RefreshRowCells(int row);
    void RefreshAll();
    void CellStored(int row, int col);
    void SetWidths();
    int EntryOf(int row) const;
    BOX_EDIT_ENTRY* Entry(int row) const;
    int BoxCountNoTrailing() const;
    bool RowIsTrailing(int row) const;
    void ReadGridOrder();
    int Order() const;
};

class CScDlg_Rating : public CScDlg {
public:
    enum : int {
        kMin = 2749,
        kMax = 2751,
        kFirstBest = 2767,
        kMinLabel = 2804,
        kMidLabel = 3207,
        kMaxLabel = 3301,
    };
    CScDlg_Rating(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;

protected:
    void InitKind() override;
    std::vector<pui::RichCtl*> LabelEdits() override;
    void LanguageChanged(int oldSlot, int newSlot) override;

private:
    void StoreLabels();
    void ShowLabels();
    std::vector<int> KeptFields() override { return {kMin, kMax}; }
};

// The limits, the pattern and the test of the number and date/time dialogs.
class CScDlg_Limits : public CScDlg {
protected:
    using CScDlg::CScDlg;
    enum : int { kSetMin = 2748, kMin = 2749, kSetMax = 2753, kMax = 2751 };
    void InitPattern();
    void StorePattern();
    void ShowLimitEdits();
    bool LimitText(int check, int edit, std::string* text);
    std::vector<int> KeptFields() override { return {kSetMin, kMin, kSetMax, kMax}; }
    void FieldsRestored() override { ShowLimitEdits(); }
    // The first problem of a store and the control to go to.
    struct PROBLEM {
        std::string text;
        int focus = 0;
        void Fail(const char* t, int id) {
            if (text.empty()) {
                text = t;
                focus = id;
            }
        }
    };
    // Both limits: off, clear(i) empties limit i; on, an empty box is the
    // missing text and a text read refuses the unusable one (texts: missing
    // and unusable of the minimum, then of the maximum).
    void ReadLimits(bool strict, PROBLEM& p, const char* const texts[4],
                    const std::function<void(int)>& clear,
                    const std::function<bool(int, const std::string&)>& read);
    // The end of a store: a strict problem shown (false), else the pattern
    // stored.
    bool Finish(bool strict, const PROBLEM& p);
};

class CScDlg_Num : public CScDlg_Limits {
public:
    enum : int { kFormat = 2364, kDigits = 2745, kCurrency = 2383 };
    CScDlg_Num(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;

protected:
    void InitKind() override;

private:
    std::vector<int> KeptFields() override { return {kSetMin, kMin, kSetMax, kMax, kDigits}; }
    void FillFormats();
    void FormatChosen();
    void CurrencyChosen();
    int Style() const;
};

class CScDlg_DT : public CScDlg_Limits {
public:
    enum : int {
        kDatesOnly = 2755,
        kDatesTimes = 2757,
        kElapsed = 2760,
        kDateList = 2391,
        kTimeList = 2395,
    };
    CScDlg_DT(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;
    int Mode() const { return mode_; }
    void FillFormatLists();

protected:
    void InitKind() override;

private:
    int mode_ = 0;
};

class CScDlg_Patt : public CScDlg {
public:
    enum : int { kHints = 3888, kRepeating = 3486, kMultiples = 3475, kUnique = 3485 };
    CScDlg_Patt(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;

protected:
    void InitKind() override;
};

class CScDlg_Rank : public CScDlg_Labels {
public:
    enum : int {
        kCount = 2835,
        kSpin = 2836,
        kTies = 2807,
        kSkipping = 2810,
        kRequireAll = 2808,
        kAutoPoints = 2765,
        kAutoLegends = 2766,
    };
    enum : int { kMinLevels = 2, kMaxLevels = 249 };
    CScDlg_Rank(CScEditor* editor, pui::Wnd* parent);
    bool Store(bool strict) override;
    // Moving the level data between the working scale and the editor.
    static void LoadRanks(CScEditor* editor);
    static void StoreRanks(CScEditor* editor);
    void SetRowCount(int count);

protected:
    void InitKind() override;
    LANG_TEXT_SET* LabelOf(int row) const override;
    void RedrawRow(int row) override { FillRow(row); }
    void RedrawAll() override;
    std::vector<LANG_TEXT_SET*> AllLabels() const override;
    const char* CaptionFormat(bool palette) const override;
    const char* NoRowCaption() const override { return "Extended edit for label on level #:"; }
    void EnterKey() override;

private:
    void FillRow(int level);
    void RefreshRowCells(int level);
    void ReadCells();
    void CountTyped(bool leaving);
};

class CScEditor {
public:
    enum : int { kMaxLevels = 250 };
    CScEditor(pui::Wnd* parent, int mode, int scale, QST_EDIT_SET* question, DOCUMENT* doc,
              SCALE_RCD* templ);
    ~CScEditor();
    CScEditor(const CScEditor&) = delete;
    CScEditor& operator=(const CScEditor&) = delete;

    // Starts the run and runs the first dialog: the scale's number after OK,
    // 0 otherwise.
    int Run();
    // Runs one kind's dialog and the dialogs the Type row switches to.
    int RunKindDlg(int kind);
    // What OK calls after the dialog's own checks: the scale's number, 0
    // when the commit failed, -1 when the working scale's check refused it
    // (the problem was shown; the dialog stays open).
    int Commit(CScDlg* dlg);
    // Reads the Name box of the dialog; strict checks it is there and unique.
    bool CheckName(CScDlg* dlg, bool strict);

    SCALE_RCD* Working() const;
    BOX_EDIT_LIST* Boxes() const;
    SCALE_LIST* List() const { return list_; }
    int Mode() const { return mode_; }
    int Target() const;
    DOCUMENT* Doc() const { return doc_; }
    int DocNumber() const { return docNum_; }
    int CurLang() const { return curLang_; }
    void SetCurLang(int slot) { curLang_ = int16_t(slot); }
    int DocLang() const { return docLang_; }
    pui::Wnd* Parent() const { return parent_; }

    // Forced-rank working data.
    LANG_TEXT_SET* levelLabels[kMaxLevels] = {};
    float levelPoints[kMaxLevels] = {};
    char levelLegends[kMaxLevels][3] = {};
    bool autoLegends = true;
    bool autoPoints = true;
    void FreeLevelLabels();

    // The check-box grid's rows in order (entry indices), kept across kind
    // switches.
    std::vector<int> boxOrder;
    bool boxOrderSet = false;

    // Fields of each kind's dialog kept over a switch: id, text, check.
    struct KEPT {
        int id;
        std::string text;
        int check;
    };
    std::map<int, std::vector<KEPT>> kept;

    // The dialog of the run that is open (null between dialogs).
    CScDlg* Open() const { return open_; }

private:
    pui::Wnd* parent_;
    int mode_;
    int scale_;
    QST_EDIT_SET* question_;
    DOCUMENT* doc_;
    int docNum_ = 0;
    SCALE_RCD* templ_;
    SCALE_LIST* list_ = nullptr;
    SC_EDIT_SET* set_ = nullptr;
    int16_t curLang_ = 0;
    int16_t docLang_ = 0;
    CScDlg* open_ = nullptr;
};

// Runs the editor: mode 1 inserts a new scale at position n (template:
// its content), 2 edits scale n, 5 copies scale n to the end of the list.
// The number of the inserted, edited or copied scale after OK; 0 after
// Cancel, when nothing could start or when the commit failed.
int Scale_RunEditDlg(pui::Wnd* parent, int mode, int scale, QST_EDIT_SET* question = nullptr,
                     DOCUMENT* doc = nullptr, SCALE_RCD* templ = nullptr);

// The Test Answer button of the number, date/time and pattern dialogs.
void ScDlg_TestPattern(pui::Dialog* dlg);
// Shows or hides the pattern box, the test button, answer and result.
void ScDlg_ShowPatternCtls(pui::Dialog* dlg, bool show);

// Installs the scale editor as the scales' editor of the object tree.
void Scale_InstallEditor();
