// CScrnGrid: the screening and cleaning grid behind the two "Data Cleaning"
// dialogs, the import sheet's Data Cleaning page (dialog 1110) and answer
// entry's Data Cleaning dialog (dialog 1330). It lists the project's
// questions and grid columns, one row each, with a short summary of each
// row's cleaning settings, and shows and edits the settings of the current
// row: the scale input filter, must-answer and boxes-checked counts,
// single-line written answers, the password question (a fixed value or a
// file of values) and, in the import only, the row's import field, its scale
// value mapping and manual cleaning through the correction dialog.
//
// The grid works on exactly one owner: an import run (its per-question
// settings IMPORT_RUN::qstSettings and its password settings) or answer
// entry's screens record (SCRN_RECORD below). Copying the entries into the
// questions' cleaning slots is the owner's business.
//
// A host embeds the grid, attaches its dialog grid to 3648 with its columns,
// calls Init from OnInitDialog (which connects the host's controls and the
// grid's row changes to the handlers below, all but "Set Corrections", whose
// host calls OnManualCleaning itself) and Fill whenever it becomes active,
// stores the current row with SaveRow (messages on for OK, Apply and Finish)
// and calls FreeRows when it ends.
#pragma once

#include <cstdint>

#include "app/dlg_grid.h"
#include "interchange/imp_map.h"
#include "questionnaire/qst_pwd.h"

struct IMPORT_RUN;
struct QST_STORE;
namespace pui {
class Dialog;
}

// One cleaning entry per question (the layout of IMPORT_QST_SETTINGS):
// bits 0-1 input filter (0 Test, 1 Expand Pattern, 2 Accept All), 2-5 value
// mapping (0 the scale's own numbers and labels), 6-7 manual cleaning of the
// answer (0 None, 1 Review All, 2 Mismatches Only), 8-9 manual cleaning of
// the Other text, 10 multi-line written answers, 11-15 working bits (cleared
// whenever a row is saved), 16-23 minimum boxes checked (the must-answer
// count), 24-31 maximum.
using CLEAN_ENTRY = uint32_t;
enum : uint32_t {
    CLEAN_FILTER_MASK = IMP_QS_FILTER_MASK,
    CLEAN_VALMAP_SHIFT = IMP_QS_VALMAP_SHIFT,
    CLEAN_VALMAP_MASK = IMP_QS_VALMAP_MASK,
    CLEAN_CORR_SHIFT = IMP_QS_CORR_SHIFT,
    CLEAN_CORR_MASK = 3u << IMP_QS_CORR_SHIFT,
    CLEAN_OTHER_CORR_SHIFT = IMP_QS_CORR2_SHIFT,
    CLEAN_OTHER_CORR_MASK = 3u << IMP_QS_CORR2_SHIFT,
    CLEAN_MULTILINE = IMP_QS_MULTILINE,
    CLEAN_WORK_MASK = 0x1Fu << 11,
    CLEAN_MIN_SHIFT = IMP_QS_MIN_SHIFT,
    CLEAN_MAX_SHIFT = IMP_QS_MAX_SHIFT,
};
inline int Clean_Filter(CLEAN_ENTRY e) {
    return int(e & CLEAN_FILTER_MASK);
}
inline int Clean_ValueMap(CLEAN_ENTRY e) {
    return int((e & CLEAN_VALMAP_MASK) >> CLEAN_VALMAP_SHIFT);
}
inline int Clean_Corr(CLEAN_ENTRY e, bool other) {
    return int(other ? (e & CLEAN_OTHER_CORR_MASK) >> CLEAN_OTHER_CORR_SHIFT
                     : (e & CLEAN_CORR_MASK) >> CLEAN_CORR_SHIFT);
}
inline int Clean_Min(CLEAN_ENTRY e) {
    return int((e >> CLEAN_MIN_SHIFT) & 0xFF);
}
inline int Clean_Max(CLEAN_ENTRY e) {
    return int((e >> CLEAN_MAX_SHIFT) & 0xFF);
}

// Answer entry's screens record: the working copy of the store's password
// settings, a flag word and one entry per question of the store (entry q - 1
// for question q). Made and freed by its dialog.
enum : uint32_t {
    SCRN_CHANGED = 1u << 0,
    SCRN_PWD_IGNORE = 1u << 1, // "Ignore password on entry" checked
};
struct SCRN_RECORD {
    uint32_t flags = 0;
    PWD_QST pwd{};
    CLEAN_ENTRY* entries = nullptr;
    int32_t count = 0;
};

// One row of the grid.
enum : uint16_t { SCRN_ROW_OTHER = 1u << 0 };
struct SCRN_ROW {
    int16_t question;
    int16_t grid; // 0 for a standalone question
    int16_t column;
    int16_t scale;
    int16_t field; // the import field, 0 none
    uint16_t flags;
    CLEAN_ENTRY* entry;
};

class CScrnGrid {
public:
    // Controls of dialogs 1110 and 1330.
    enum : int {
        kSourceName = 3627,
        kMustAnswer = 3605,
        kMinLabel = 3662,
        kMinList = 3661,
        kMaxLabel = 3664,
        kMaxList = 3663,
        kSingleLine = 3705,
        kFilterGroup = 3621,
        kTest = 3607,
        kExpand = 3608,
        kAcceptAll = 3609,
        kPwdGroup = 3611,
        kPwdNo = 3622,
        kPwdFixed = 3623,
        kPwdFile = 3624,
        kPwdValue = 3625,
        kPwdFileName = 3626,
        kPwdBrowse = 3628, // the browse button beside the file name
        kPwdIgnore = 3650,
        kSkipFirst = 3855,
        kTypeLabel = 3858,
        kTypeList = 3859,
        kMapGroup = 3612,
        kMapList = 3613,
        kMapCpy = 3614,
        kMapIns = 3615,
        kMapMod = 3616,
        kMapDel = 3617,
        kCorrGroup = 3649,
        kCorrNone = 3618,
        kCorrAll = 3619,
        kCorrMismatch = 3620,
        kSetCorrections = 3604,
        kGrid = 3648,
        kPathMax = 260,
        kNoKey = -999,
    };

    CScrnGrid() = default;
    ~CScrnGrid();
    CScrnGrid(const CScrnGrid&) = delete;
    CScrnGrid& operator=(const CScrnGrid&) = delete;

    // Binds the browse edit (3626) and the grid (3648, already attached and
    // given its 3 or 4 columns by the host), lays the host out and connects
    // the host's controls.
    void Init(pui::Dialog* host, CDlgGridCntl* grid);
    // Builds the rows for exactly one owner: an import run (with the number
    // of its working map) or a screens record; select names a question whose
    // row becomes current (0 none).
    void Fill(int mapNumber, IMPORT_RUN* run, SCRN_RECORD* screens, int select);
    void ShowRow();
    // Stores the current row; with messages a missing password value or file
    // name is refused (false) and the row stays current.
    bool SaveRow(bool messages);
    void ShowRowSummary(int row);
    void SetRowCells(int row);
    // The light blue mark of the current row's question cell (on), or the
    // window colour.
    void RepaintRow(int row, bool on);
    void SetCurRow(int row);
    // The grid's current row moved (its row number, 0 the header): the old
    // row is repainted and stored without messages, the new one shown.
    void OnRowChange(int gridRow);

    // Handlers of the host's controls.
    void Imp_OnScreenChoice(int id); // 3622, 3623, 3624, 3650, 3855
    void OnManualCleaning(int id);   // 3604, 3618, 3619, 3620
    bool OnAnsCounts();              // 3605, 3661, 3663: true when it changed
    void OnFileType();               // 3859
    void OnBrowse();                 // the browse button of 3626
    void FillValueMaps();
    void FillFileTypes();
    void MarkChanged();
    void FreeRows();

    // The host's handlers of the scale filter radios, single-line answers and
    // the mapping list (the same for both hosts).
    void OnFilter(int id);      // 3607, 3608, 3609
    void OnSingleLine();        // 3705
    void OnValueMapChosen();    // 3613
    // Cpy, Ins, Mod, Del of the mapping (import only): true when the mapping
    // list was refilled.
    bool OnValueMapButton(int id);

    int CurRow() const { return curRow_; }
    int RowCount() const { return rowCount_; }
    const SCRN_ROW* Row(int row) const;
    bool Filling() const { return filling_; }
    bool ForImport() const { return run_ != nullptr; }
    int PwdQuestion() const { return pwdQst_; }
    int KeyQuestion() const { return keyQst_; }
    PWD_QST* Pwd() const { return pwd_; }
    // The grid's row of row (its first row is 1).
    static int GridRow(int row) { return row + 1; }
    int SummaryCol() const { return colSummary_; }
    int QuestionCol() const { return colQst_; }

private:
    CLEAN_ENTRY* EntryOf(int question) const;
    bool OtherRow(const SCRN_ROW* r) const { return (r->flags & SCRN_ROW_OTHER) != 0; }
    void ShowPwdControls(bool offered);
    void ShowCorrControls(bool offered);
    void Connect();
    void SetIgnoreFlag(bool on);
    bool IgnoreFlag() const;

    pui::Dialog* host_ = nullptr;
    CDlgGridCntl* grid_ = nullptr;
    int colSummary_ = 1, colField_ = 2, colQst_ = 3, colScale_ = 4;
    int keyQst_ = kNoKey;
    int pwdQst_ = -1;
    int mapNumber_ = 0;
    IMPORT_RUN* run_ = nullptr;
    SCRN_RECORD* screens_ = nullptr;
    PWD_QST* pwd_ = nullptr;
    int curRow_ = -1;
    int rowCount_ = 0;
    SCRN_ROW* rows_ = nullptr;
    bool filling_ = false;
};
