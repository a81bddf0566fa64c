// The edit pane of answer entry: the small form at the top left of the
// answer-entry frame in which the user types the answer of the current
// position. It names the current form, prompts for the kind of answer the
// position takes, checks what is typed as it is typed (an Enter, or by
// option a single digit, commits it), stores it in the form held by the
// session's data file and tells the form view to step on. Tab commits and
// steps forward, Shift+Tab and Shift+Enter commit and step back.
//
// On a questionnaire of medium code 1 (numbered-box entry) rating, checkbox
// and forced-rank answers are typed and shown as box positions: the 1-based
// place of a box in the drawing order of the current answer area, not the
// stored code.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

struct DOCUMENT;
struct ENTRY_SESSION;
struct QST_RCD;
struct SCALE_RCD;
struct TILE_REF;

class CDEntEditView;

// The answer box (control 3459): Tab, Shift+Tab and Shift+Enter commit; the
// wheel scrolls the form view.
class CAnsEdit {
public:
    void Attach(pui::Control& box, CDEntEditView* pane);
    pui::Control* Box() const { return box_; }

private:
    bool OnKey(int key, int mods);
    bool OnWheel(int delta);
    pui::Control* box_ = nullptr;
    CDEntEditView* pane_ = nullptr;
};

class CDEntEditView : public pui::Dialog {
public:
    enum : int {
        kHeader = 2601,
        kPrevForm = 3461,
        kNextForm = 3462,
        kJump = 2603,
        kJumpBox = 2604,
        kPrompt = 3458,
        kAnswer = 3459,
    };
    // What the boxes hold at most (their template limits).
    enum : int { kAnswerMax = 10000, kJumpMax = 100 };

    CDEntEditView();
    ~CDEntEditView() override;

    // step: 1 forward, 2 back, 0 stay. Sets the session's accepted flag when
    // the answer was taken.
    void CommitAnswer(int step);
    void SetAnswerText(const char* text, bool markAndFocus);
    void ShowTextPercent(int length, int q);
    // Where the answer box sits in the pane (pixels); the frame sets it from
    // the form's layout.
    void SetBoxOrigin(int left, int top);

    // Stored answer code text to box position (appended after a blank) and
    // typed position to stored code; AppendBoxCode gives 0 for a position
    // the current answer area does not have.
    static void AppendBoxPos(const char* code, std::string& out, const SCALE_RCD* scale,
                             const TILE_REF* ref);
    static int AppendBoxCode(const char* pos, std::string& out, const SCALE_RCD* scale,
                             const TILE_REF* ref);

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    intptr_t OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void Refresh();
    void OnTyping();
    void Jump();
    void PlaceBox(int cx, int cy);
    void SetBox(const std::string& text);
    void ShowStatus(ENTRY_SESSION* s, DOCUMENT* d);
    void StepBack(ENTRY_SESSION* s);

    CAnsEdit box_;
    int boxLeft_ = -1, boxTop_ = -1;
    bool filling_ = false;
};

// ---- what the two panes share ----

// The session while it has its data file open, else null.
ENTRY_SESSION* DEnt_OpenSession();

// The answer-entry document takes numbered-box entry (medium code 1).
bool DEnt_NumberedBoxes(const DOCUMENT* d);
// Rating, checkbox and forced-rank scales: answers picked from boxes.
bool DEnt_IsBoxScale(const SCALE_RCD* sc);
// The current position is the Other text of a question tile.
bool DEnt_IsOtherText(const ENTRY_SESSION* s);
// The scale takes several answers (a multi-answer checkbox scale or a short
// multi-answer written scale).
bool DEnt_TakesSeveral(const SCALE_RCD* sc);
// The current form is voided or deleted.
bool DEnt_FormVoided(const ENTRY_SESSION* s);
// The current answer's text is kept in a written-answer list (written,
// number, date/time answers and the Other text).
bool DEnt_HasRefList(const ENTRY_SESSION* s, const SCALE_RCD* sc);
// Moves the session's reference to the current grid question's cell (a
// grid tile); other tiles stay.
void DEnt_GoToGridCell(ENTRY_SESSION* s);
// The positions of the reference's current answer area.
int DEnt_PosCount(const TILE_REF* ref);
