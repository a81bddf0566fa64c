// The answer-test list of the web survey dialogs: one line per question with
// the server tests it carries, and the controls beside the list that switch
// each test on or off, set the answer counts and edit the error lines of
// the current question. The Wexform Answer Tests dialog (3.1 site format)
// and the Answer Tests page of the 3.0 publish wizard share the list, the
// controls and their ids, and differ in how the per-question flag words
// read:
//  3.1: bit 3 set switches the server answer check off, bit 4 the must-answer
//    test; grid questions carry a must-answer test; the defaults of the error
//    lines are the questionnaire's own prompts, and a line typed equal to its
//    default stores nothing.
//  3.0: bit 0 forwards the answer in a hidden field, bit 1 switches the
//    must-answer check on, bit 2 the answer check; only questions outside
//    grids carry a must-answer check; the error lines show placeholder
//    prompts by scale kind.
//  Diskvane (the run-time program's tests, kept in the disk/kiosk
//    settings): bit 0 switches the must-answer check on, bit 1 the answer
//    check, bit 2 marks a test the scale requires (always on); otherwise as
//    3.0, with the list's and caption's own wording for required tests.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/websettings.h"

enum class AnsTestFormat { Web30, Web31, Diskvane };

struct KIOSK_SETTINGS;

// The controls of the list and its test boxes (dialogs 1348 and 1456).
enum : int {
    ANSTEST_LIST = 3763,
    ANSTEST_MUST_BOX = 3758, // "Must Answer Question"
    ANSTEST_MIN_LABEL = 3754,
    ANSTEST_MIN = 3755,
    ANSTEST_MAX_LABEL = 3756,
    ANSTEST_MAX = 3757,
    ANSTEST_MUST_ON = 3759,
    ANSTEST_MUST_LINE = 2034,
    ANSTEST_GROUP = 3764,
    ANSTEST_ANSWER_ON = 3760,
    ANSTEST_ANSWER_LINE = 3753,
    ANSTEST_FORWARD = 3761, // 3.0 only
};

// The control ids of a dialog that shows the pane.
struct AnsTestIds {
    int list, mustBox, minLabel, min, maxLabel, max, mustOn, mustLine, group, answerOn,
        answerLine, forward;
};
constexpr AnsTestIds ANSTEST_IDS = {ANSTEST_LIST,      ANSTEST_MUST_BOX, ANSTEST_MIN_LABEL,
                                    ANSTEST_MIN,       ANSTEST_MAX_LABEL, ANSTEST_MAX,
                                    ANSTEST_MUST_ON,   ANSTEST_MUST_LINE, ANSTEST_GROUP,
                                    ANSTEST_ANSWER_ON, ANSTEST_ANSWER_LINE, ANSTEST_FORWARD};

// Flag-word bits of the per-question block.
enum : uint16_t {
    ANSTEST_FWD = 1u << 0,
    ANSTEST_MUST_30 = 1u << 1,
    ANSTEST_ANSWER_30 = 1u << 2,
    ANSTEST_ANSWER_OFF = 1u << 3,
    ANSTEST_MUST_OFF = 1u << 4,
    ANSTEST_MUST_DQ = 1u << 0,
    ANSTEST_ANSWER_DQ = 1u << 1,
    ANSTEST_REQUIRED_DQ = 1u << 2,
};

// The questions of the list in list order: the respondent login's questions
// first when asked (empty slots skipped), then the body tiles' questions in
// tile order (a grid tile gives each question of its grid, an in-line
// graphic none).
std::vector<int> AnsTest_ListQsts(const DOCUMENT* d, bool loginFirst);

// The answer check of question q: 1 when one applies (a kind, or a pattern
// check alone with *kind -1).
int AnsTest_Find(const DOCUMENT* d, int q, int* pattern, int* kind);
// The caption of the answer group: "Can test as " with the kind's name (the
// long names in 3.1, the short ones in 3.0 and Diskvane) and " and on
// Pattern", "Can test on Pattern" for a pattern alone, "Answer Test Not
// Applicable" without one. A required (Diskvane) test reads "Required test
// as ...", or "Required test Range" without a kind.
std::string AnsTest_Caption(AnsTestFormat f, int found, int pattern, int kind,
                            bool required = false);
// The name of a test kind in the lists of the format ("" for none).
const char* AnsTest_KindName(AnsTestFormat f, int kind);
// The other questions of q's grid column, in row order (none outside grids).
std::vector<int> AnsTest_ColumnMates(int q);

// The list and its controls on a dialog. The caller owns the flag words (in
// the web settings it binds) and the two prompt lists (entry q-1 for
// question q; empty: the default).
class CAnsTestPane {
public:
    CAnsTestPane(pui::Dialog* dlg, AnsTestFormat f, const AnsTestIds& ids = ANSTEST_IDS)
        : dlg_(dlg), f_(f), ids_(ids) {}

    void Bind(DOCUMENT* doc, WEB_SETTINGS* w, std::vector<std::string>* must,
              std::vector<std::string>* answer);
    void Bind(DOCUMENT* doc, KIOSK_SETTINGS* k, std::vector<std::string>* must,
              std::vector<std::string>* answer);
    // Registers the handlers of the list and its controls on the dialog.
    void Connect();
    // At the dialog's start: the count controls moved onto the row of the
    // must-answer box, the limits and tab stops, the list filled with qsts,
    // the first line current.
    void Init(const std::vector<int>& qsts);

    std::string FormatLine(int q) const;
    void ShowQuestion();
    // Takes the enabled error lines into the prompt lists.
    void StoreErrorLines();
    void RefreshQuestion();
    // A grid question's tests go to the rest of its column: the must-answer
    // switch, the answer counts and the must line (3.1); the answer switch
    // and line of a forced-rank column (both) or of a number column with
    // column values (3.1).
    void ShareMustCheck(int q);
    void ShareAnswerCheck(int q);

    void OnSelChange();
    void OnMustOn();
    void OnAnswerOn();
    void OnForward();
    void OnAnsCountChange();

    int Current() const { return cur_; }
    int CurrentIndex() const { return index_; }
    // Whether the question's tests are switched on, by the format's reading.
    bool MustOn(int q) const;
    bool AnswerOn(int q) const;
    // A test the scale requires (Diskvane).
    bool Required(int q) const;
    // The question carries a must-answer test (a minimum or maximum count;
    // in 3.0 only outside grids).
    bool HasMust(int q) const;
    // The default error lines of the question.
    std::string MustDefault(int q) const;
    std::string AnswerDefault(int q) const;

private:
    // A switch box clicked: 3.1 keeps the off bit, 3.0 the on bit.
    void OnSwitch(int box, uint16_t offBit31, uint16_t onBit30, uint16_t onBitDq);
    uint16_t* Word(int q) const;
    void SetBit(int q, uint16_t bit, bool set);
    std::string& Prompt(std::vector<std::string>* v, int q);
    void RebuildLine(int q);

    pui::Dialog* dlg_;
    AnsTestFormat f_;
    AnsTestIds ids_;
    DOCUMENT* doc_ = nullptr;
    WEB_SETTINGS* w_ = nullptr;
    KIOSK_SETTINGS* k_ = nullptr;
    std::vector<std::string>* must_ = nullptr;
    std::vector<std::string>* answer_ = nullptr;
    std::string none_;
    int cur_ = 0;
    int index_ = -1;
};
