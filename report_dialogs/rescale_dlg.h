// The rescale sheet: inserts a rescale (a wizard), edits one or copies one
// into a new number (a tabbed sheet), over a working copy in the rescale
// edit set. The pages share two working lists held by the sheet: the input
// rows (one per input, then No Answer) and the output list (the outputs in
// order, the No Answer output always last). Raw-input pages (written
// answers, number edges, date/time edges) take the rows apart into a raw
// list while they are active and rebuild them when left. Nothing reaches
// the project until OK or Finish, which pushes one undo step.
#pragma once

#include "app/dlg_grid.h"
#include "platform/ui/ui.h"
#include "questionnaire/calendar.h"
#include "report_dialogs/rptdlg_util.h"

#include <cstdint>
#include <string>
#include <vector>

struct RESCALE;
struct RPT_EDIT_SET;
struct SCALE_RCD;
class CRsDlg;

// Numbers of the dialogs and the help topics.
enum : int {
    RSDLG_WRITTEN = 1385,
    RSDLG_NUMBERS = 1386,
    RSDLG_OUTPUTS = 1387,
    RSDLG_MAPPING = 1388,
    RSDLG_KIND = 1389,
    RSDLG_DATETIME = 1390,
};

// One input of the rescale as the pages show it.
struct RS_INPUT_ROW {
    std::string label;   // plain text
    uint16_t value = 0;  // 1..m, 0xFFFD n/a, 0xFFFE Other, 0xFFFF No Answer
    char legend[2] = {}; // the position's own legend (scale sources)
    float stat = 0;      // the position's value, or the no-value marker
    int output = 0;      // 1-based entry of the output list
};

// One output; the last entry of the list is the No Answer output.
struct RS_OUTPUT {
    std::string label;   // formatted text; empty for none
    float stat = 0;      // the no-value marker when none
    char legend[2] = {}; // a first character of 0 is no legend
    uint16_t usage = 0;  // pruning scratch: 1 one row maps here, 2 several
};

// One raw input: a written answer, or a number or date/time edge, with the
// output its input fed when the rows were taken apart (0 none yet, 0xFFFF
// the No Answer output).
struct RS_RAW_ENTRY {
    std::string text;
    float num = 0;
    DATETIME_ANS dt{};
    uint16_t output = 0;
};

// The raw list of a raw-input page, sorted ascending without duplicates.
struct RS_RAW_LIST {
    std::vector<RS_RAW_ENTRY> entries;
    uint32_t noAnswerOutput = 0; // 0xFFFF: the No Answer output, 0 none
    uint32_t lastBinOutput = 0;  // numbers and dates: the bin above the last edge
    pui::Dialog* page = nullptr;
    CRsDlg* sheet = nullptr;
    RESCALE* work = nullptr;
    int Count() const { return int(entries.size()); }
};

constexpr int kRsRawMaxTexts = 64000;
constexpr int kRsRawMaxEdges = 63999;

void RsRaw_Init(RS_RAW_LIST* l, CRsDlg* sheet, pui::Dialog* page);
void RsRaw_TakeRows(RS_RAW_LIST* l);
int RsRaw_BuildRows(RS_RAW_LIST* l);
// The 1-based position of the new entry; 0 when empty or already there; -1
// when the list is full.
int RsRaw_AddText(RS_RAW_LIST* l, const char* text, int output);
int RsRaw_AddNumber(RS_RAW_LIST* l, float value, int output);
int RsRaw_AddDateTime(RS_RAW_LIST* l, const DATETIME_ANS& value, int output);
void RsRaw_AddQuestionAnswers(RS_RAW_LIST* l, int question);
void RsRaw_Delete(RS_RAW_LIST* l, int position);
void RsRaw_CopyTo(const RS_RAW_LIST* l, RS_RAW_LIST* other);
void RsRaw_Free(RS_RAW_LIST* l);
// The position of an equal entry (found set), or the position before which
// the value belongs; 1-based. probe holds the value in the field of the
// list's kind.
int RsRaw_Find(const RS_RAW_LIST* l, const RS_RAW_ENTRY& probe, bool* found);
// The text of bin i + 1 (i from 0 to the entry count).
std::string RsRaw_NumBinLabel(const RS_RAW_LIST* l, int i);
std::string RsRaw_DateBinLabel(const RS_RAW_LIST* l, int i);

// ---- The pages ----

// What every page shares: the sheet and the working rescale, its help
// topic, and the protocol of the sheet's notices.
class CRsDlg_Page : public pui::PropertyPage {
public:
    CRsDlg_Page(int templateId, int helpTopic);
    void Attach(CRsDlg* sheet, RESCALE* work);
    int HelpTopicOf() const { return help_; }

protected:
    enum class Role { Raw, Mapping, Outputs };
    virtual Role PageRole() const = 0;
    // Raw-input pages: the rows rebuilt from the raw list (false: refused).
    virtual bool Rebuild() { return true; }
    // Output Bins: its grid read back into the output list.
    virtual bool StoreOutputs(bool checks) { return true; }
    // The raw lists dropped before the sheet closes.
    virtual void FreeRaw() {}

    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void OnOK() override;
    bool OnWizardFinish() override;
    void OnReset() override;
    void OnHelp() override;
    // Sets the wizard buttons of the page (wizard mode only).
    void WizButtons();
    void Note(const char* text); // a message with caption "Rescale"

    CRsDlg* sh_ = nullptr;
    RESCALE* rs_ = nullptr;
    int help_;
    bool filling_ = false;
};

// The edit pattern of the three raw-input pages: the current list and its
// one-step undo copy, list box 4146 and the three edit buttons.
class CRsDlg_RawPage : public CRsDlg_Page {
public:
    using CRsDlg_Page::CRsDlg_Page;
    RS_RAW_LIST& Current() { return cur_; }
    RS_RAW_LIST& UndoList() { return undo_; }

protected:
    Role PageRole() const override { return Role::Raw; }
    bool Rebuild() override { return RsRaw_BuildRows(&cur_) == 1; }
    void FreeRaw() override;
    bool OnSetActive() override;
    void OnDestroy() override;
    // The undo list becomes a copy of the current list; the page keeps what
    // goes with it (decimals, format).
    virtual void UndoCopy();
    virtual void UndoRestore() {}
    virtual std::string LineText(int i) = 0;
    virtual int LineCount() { return cur_.Count(); }
    virtual void UpdateButtons();
    void Refill(int select = -1);
    void HookEditButtons();
    void DeleteLine();
    void ClearAll();
    void UndoLast();

    RS_RAW_LIST cur_;
    RS_RAW_LIST undo_;
};

class CRsDlg_RawWrit : public CRsDlg_RawPage {
public:
    CRsDlg_RawWrit();
    // Entry i of the match list and the code it stores, and back.
    static int MatchCode(int entry);
    static int MatchEntry(int code);

protected:
    bool OnInitDialog() override;
    std::string LineText(int i) override;
    void UpdateButtons() override;
    void UndoCopy() override { CRsDlg_RawPage::UndoCopy(); }

private:
    void MatchChosen();
    void AddAnswers();
    void AddTyped();
};

class CRsDlg_RawNum : public CRsDlg_RawPage {
public:
    CRsDlg_RawNum();

protected:
    bool OnInitDialog() override;
    bool OnSetActive() override;
    std::string LineText(int i) override { return RsRaw_NumBinLabel(&cur_, i); }
    int LineCount() override { return cur_.Count() ? cur_.Count() + 1 : 0; }
    void UndoCopy() override;
    void UndoRestore() override;

private:
    // A number read from an edit box: 0 empty, -1 the no-value marker, 1 read.
    int ReadNumber(int id, float* value);
    void RaiseDecimals(int needed);
    void ShowDecimals();
    void AddTyped();
    void AddRange();
    void DecimalsChosen();
    int savedDecimals_ = -1;
};

class CRsDlg_RawDT : public CRsDlg_RawPage {
public:
    CRsDlg_RawDT();
    enum : uint16_t { kDatesOnly = 1, kDatesTimes = 2, kTimesOnly = 4 };
    int Mode() const { return mode_; }

protected:
    bool OnInitDialog() override;
    std::string LineText(int i) override { return RsRaw_DateBinLabel(&cur_, i); }
    int LineCount() override { return cur_.Count() ? cur_.Count() + 1 : 0; }
    void UndoCopy() override;
    void UndoRestore() override;
    void UpdateButtons() override;

private:
    void SetUpFormats();
    void ModeChosen(int mode);
    void AutoBins(int button);
    void AddTyped();
    void DateChosen();
    void TimeChosen();
    // Edges rebuilt under a new format half: components the new half lacks
    // are dropped (a day counts as 1, a month as January).
    void RebuildEdges(const DATETIME_FMT& to);
    bool ReadLimit(int id, const char* empty, const char* misfit, DATETIME_ANS* v);
    uint16_t mode_ = kDatesOnly;
    DATETIME_FMT savedFmt_{};
};

class CRsDlg_Mapping : public CRsDlg_Page {
public:
    CRsDlg_Mapping();
    // Grid columns.
    enum : int { kColIn = 1, kColLabel, kColOutput, kColOut, kColRow, kColOutPos };
    int SelectedOutput() const { return selOutput_; }
    bool InputOrder() const { return inputOrder_; }
    void Refill(int selectOutput);

protected:
    Role PageRole() const override { return Role::Mapping; }
    bool OnInitDialog() override;
    bool OnSetActive() override;

private:
    int RowOf(int gridRow) const; // the input row of a grid row (1-based)
    void SetBox(int gridRow, int col, bool on);
    void InputBoxChanged(int gridRow);
    void OutputBoxChanged(int gridRow);
    void Combine();
    void Split();
    void Move(int id);
    void UpdateButtons();
    CDlgGridCntl grid_;
    bool inputOrder_ = true;
    int selInputs_ = 0;
    int selOutput_ = 0;
    std::vector<bool> inSel_, outSel_;
};

class CRsDlg_Outputs : public CRsDlg_Page {
public:
    CRsDlg_Outputs();
    enum : int { kColLabel = 1, kColValue, kColLegend };
    bool TooMany() const { return tooMany_; }
    int SelectedRow() const { return row_; }
    // The value of entry k of n for a values code (none: the no-value marker).
    static float CodeValue(int code, int k, int n, float own);

protected:
    Role PageRole() const override { return Role::Outputs; }
    bool StoreOutputs(bool checks) override;
    bool OnInitDialog() override;
    bool OnSetActive() override;
    void OnDestroy() override;

private:
    void Refill(int select);
    void FillValues();
    void FillLegends();
    void SelectRow(int row, int col);
    void ShowLabelKind(bool formatted);
    void StoreLabel();
    void EditorChanged();
    void LabelCellChanged(int row);
    void ShowInputs();
    void UpdateMoves();
    void Move(int id);
    void CodeChosen();
    bool busy_ = false;
    bool tooMany_ = false;
    bool editing_ = false; // the editor holds the label of row_
    int row_ = 0, col_ = 0;
    CDlgGridCntl grid_;
};

// ---- The sheet ----

class CRsDlg : public pui::PropertySheet {
public:
    CRsDlg(const std::string& caption, pui::Wnd* parent);
    ~CRsDlg() override;

    int PrepareEdit(int mode, int scale, int number, int wizard);
    int CheckAndStore(CRsDlg_Page* page);
    void Commit(CRsDlg_Page* page);
    void Cancel(CRsDlg_Page* page);

    // ---- the working lists ----
    void BuildScaleRows();
    void BuildRescaleRows();
    std::string DescribeInput(int value) const;
    int NextRowOfOutput(int n, int* pos) const;
    std::string GetOutputListText(int n) const;
    void PruneOutputs();
    bool MoveOutputUp(int n);
    bool MoveOutputDown(int n);
    bool MoveOutputFirst(int n);
    bool MoveOutputLast(int n);
    // The move of a page's Up (4139), Down (4136), First (4137) or Last
    // (4138) button; the output's position afterwards.
    int MoveOutputButton(int button, int n);
    void StoreLists();
    // New outputs just before the No Answer entry (whose rows follow it);
    // the position of the first.
    int InsertOutputs(const RS_OUTPUT* o, int count);
    int InsertOutput(const RS_OUTPUT& o) { return InsertOutputs(&o, 1); }
    // The number of rows on each entry (index 0 for entry 1).
    std::vector<int> RowCounts() const;
    // The input rows in output order, each as its 1-based position.
    std::vector<int> RowsByOutput() const;
    int NoAnswerPos() const { return int(outputs.size()); }

    std::vector<RS_INPUT_ROW> rows;
    std::vector<RS_OUTPUT> outputs;

    int Mode() const { return mode_; }
    bool Wizard() const { return wizard_; }
    bool& FinishAllowed() { return finishAllowed_; }
    int& HelpTopicNow() { return helpTopic_; }
    int Number() const { return number_; }
    RESCALE* Work() const { return work_; }
    const SCALE_RCD* SourceScale() const { return srcScale_; }
    bool MultiAnswer() const { return multi_; }
    bool& AutoLegends() { return autoLegends_; }
    int Stored() const { return stored_; }
    bool IsActive(const CRsDlg_Page* p) const { return GetActivePage() == p; }
    // Taken once by the page that a failed check turned to: the sheet's own
    // return to the page that was checked stays away from it.
    bool TakeStay(const CRsDlg_Page* p);

    CRsDlg_RawWrit writ;
    CRsDlg_RawDT dt;
    CRsDlg_RawNum num;
    CRsDlg_Outputs outs;
    CRsDlg_Mapping mapping;

    // The remembered rescale and page of the last sheet (tests reset them).
    static void ForgetLast();

protected:
    bool OnInitSheet() override;

private:
    void ReadStoredOutputs();
    // The stored edges of a number or date rescale, as a raw list.
    void ReadStoredEdges(RS_RAW_LIST* l) const;
    void FreeWork();
    int mode_ = 0;
    RPT_EDIT_SET* set_ = nullptr;
    bool wizard_ = false;
    bool finishAllowed_ = false;
    int helpTopic_ = 0;
    const SCALE_RCD* srcScale_ = nullptr;
    int number_ = 0;
    RESCALE* work_ = nullptr;
    bool multi_ = false;
    bool autoLegends_ = false;
    int stored_ = 0;
    const CRsDlg_Page* stay_ = nullptr;
};

// The kind dialog of a new rescale: the scale (or the first scale of a kind
// or range) to rescale, 0 on Cancel.
class CRsDlg_Insert : public pui::Dialog {
public:
    explicit CRsDlg_Insert(pui::Wnd* parent);
    int Run(); // the scale picked, or 0

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnHelp() override;

private:
    int picked_ = 0;
};
