/*
 * Works out which answer checks a questionnaire's questions carry and shows and edits them through
 * a list with controls beside it. The free functions list the questions, look up a question's
 * check and word it; CAnsTestPane turns that into list lines and control states. Switches live in
 * the caller's flag words, error lines in the caller's two prompt lists, answer counts in the
 * question records. Bind must come before Init, since Init already reads those stores. A click
 * writes its value and goes through RefreshQuestion, while typed error lines stay in the edit
 * boxes until StoreErrorLines takes them.
 */
#include "publish_ui/anstest_lines.h"

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "editing/scale_util.h"
#include "project/docaccess.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "project/webrpt_help.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_ref.h"
#include "webgen/web_qtest.h"

#include <cstdio>
#include <cstring>

namespace {

// Limits one error line and also sizes the buffer in FormatLine, which adds one character for the
// terminator.
constexpr int kLineLimit = 200;

QST_STORE* Store() {
    return Qst_ProjectStore();
}
// Question numbers start at 1. Zero, a number past the count and a missing store all give null, so
// the pane can pass its current question even when the list is empty and cur_ is 0.
QST_RCD* Qst(int q) {
    QST_STORE* s = Store();
    return s && q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
}
SCALE_RCD* ScaleOf(int q) {
    return Qst(q) ? Qst_GetScale(Store(), q) : nullptr;
}
// Grid slots count from 1; a question with grid 0 stands alone and gives null.
GRID_RCD* GridOf(int q) {
    const QST_RCD* r = Qst(q);
    return r && r->grid > 0 ? Qst_GridSlot(Store(), r->grid) : nullptr;
}
// The column of q in its grid (0 when it is not a cell).
int ColumnOf(const GRID_RCD* g, int q) {
    int row = 0, col = 0;
    // Position 0 stands for "not found", so a null grid and a question outside the grid take the
    // same way out.
    const int pos = g ? Grid_FindQstPos(g, q) : 0;
    return pos > 0 && Grid_PosToRowCol(g, pos, &row, &col) ? col : 0;
}
// Appends text, the whole buffer holding at most limit characters (dots
// when cut).
void CatCut(char* buf, const char* text, int limit) {
    if (text && *text) App_GetUtil()->StrCatEllipsis(buf, text, limit);
}

} // namespace

// Nothing removes duplicates: a login question that also has a tile in the body appears on two
// lines when loginFirst is set. Code that updates a question's line has to reckon with that, as
// RebuildLine does.
std::vector<int> AnsTest_ListQsts(const DOCUMENT* d, bool loginFirst) {
    std::vector<int> v;
    if (!d) return v;
    if (loginFirst) {
        // Starts as zeros, so a slot that is not filled in counts as empty and is skipped below.
        int login[3] = {};
        Doc_GetLoginQsts(Doc_WebSettings(d), login);
        for (int q : login)
            if (q > 0) v.push_back(q);
    }
    QST_STORE* s = Store();
    // Tiles count from 1. The body is tested here rather than at the top, so a document without
    // one still returns its login questions.
    for (int n = 1; d->body && n <= d->body->count; n++) {
        const int kind = Tile_GetKindAt(d->body, n);
        if (kind != TILE_KIND_QST && kind != TILE_KIND_QST_BOXES && kind != TILE_KIND_GRID)
            continue;
        TILE_REF ref{};
        Tile_GetRef(d->body, &ref, n, s);
        if (kind != TILE_KIND_GRID) {
            if (const int q = Tile_GetQstNum(&ref); q > 0) v.push_back(q);
            continue;
        }
        const GRID_RCD* g = Grid_TileGetGrid(&ref);
        // Grid_NextQst moves pos and q forward until it returns false. A tile without a grid adds
        // nothing, because g is tested first.
        for (int pos = 0, q = 0; g && Grid_NextQst(g, &pos, &q, 0);)
            if (q > 0) v.push_back(q);
    }
    return v;
}

// Either output pointer may be null. When no check applies the outputs are set to 0 and
// ANS_TEST_NONE, so callers may read them without looking at the result first.
int AnsTest_Find(const DOCUMENT* d, int q, int* pattern, int* kind) {
    int p = 0, k = ANS_TEST_NONE;
    const int found = Qst(q) ? Web_GetAnswerTest(d, q, ScaleOf(q), &p, &k) : 0;
    if (pattern) *pattern = found ? p : 0;
    if (kind) *kind = found ? k : ANS_TEST_NONE;
    return found;
}

const char* AnsTest_KindName(AnsTestFormat f, int kind) {
    if (f == AnsTestFormat::Web31) return Web_AnsTestLongName(kind);
    // The sum test is the one kind that Diskvane words in its own way; its other kinds share the
    // short names of 3.0.
    if (f == AnsTestFormat::Diskvane && kind == ANS_TEST_SUM) return "Forced Sum";
    return Web_AnsTestShortName(kind);
}

std::string AnsTest_Caption(AnsTestFormat f, int found, int pattern, int kind, bool required) {
    if (!found && !required) return "Answer Test Not Applicable";
    std::string c = required ? "Required test" : "Can test";
    // A check without a kind that is not required returns early with " on Pattern", so the pattern
    // suffix below cannot be added a second time. Required, no kind and a pattern gives "Required
    // test Range and on Pattern".
    if (kind >= 0)
        c += std::string(" as ") + AnsTest_KindName(f, kind);
    else if (required)
        c += " Range";
    else
        return c + " on Pattern";
    if (pattern) c += " and on Pattern";
    return c;
}

std::vector<int> AnsTest_ColumnMates(int q) {
    std::vector<int> v;
    const GRID_RCD* g = GridOf(q);
    const int col = ColumnOf(g, q);
    // Column 0 also covers a null grid, because ColumnOf returns 0 for it. The test on col must
    // therefore stay ahead of the access to g->matrix.
    if (!col || !g->matrix) return v;
    for (int r = 1; r <= g->rows; r++) {
        // The matrix is stored column by column. With 4 rows, row 2 of column 3 is at (2 - 1) + 4
        // * (3 - 1) = 9. A cell holding 0 has no question and is skipped.
        const int o = g->matrix[(r - 1) + g->rows * (col - 1)];
        if (o > 0 && o != q) v.push_back(o);
    }
    return v;
}

// ---- The pane ----

void CAnsTestPane::Bind(DOCUMENT* doc, WEB_SETTINGS* w, std::vector<std::string>* must,
                        std::vector<std::string>* answer) {
    // The pane keeps these pointers and copies nothing, so the settings and both lists must
    // outlive its use. Bind again if any of them is replaced.
    doc_ = doc;
    w_ = w;
    must_ = must;
    answer_ = answer;
}

void CAnsTestPane::Bind(DOCUMENT* doc, KIOSK_SETTINGS* k, std::vector<std::string>* must,
                        std::vector<std::string>* answer) {
    // The cast selects the web overload; a bare nullptr would fit both overloads and not compile.
    // With w_ null, Word falls through to the kiosk settings stored next.
    Bind(doc, static_cast<WEB_SETTINGS*>(nullptr), must, answer);
    k_ = k;
}

// May run before Bind, for instance in a dialog's constructor, because it just registers
// callbacks. The must-answer box and the two combos share one handler, as they are different views
// of the same pair of counts.
void CAnsTestPane::Connect() {
    dlg_->On(pui::Notify::SelChange, ids_.list, [this] { OnSelChange(); });
    dlg_->On(pui::Notify::Clicked, ids_.mustOn, [this] { OnMustOn(); });
    dlg_->On(pui::Notify::Clicked, ids_.answerOn, [this] { OnAnswerOn(); });
    dlg_->On(pui::Notify::Clicked, ids_.mustBox, [this] { OnAnsCountChange(); });
    dlg_->On(pui::Notify::SelChange, ids_.min, [this] { OnAnsCountChange(); });
    dlg_->On(pui::Notify::SelChange, ids_.max, [this] { OnAnsCountChange(); });
    if (f_ == AnsTestFormat::Web30)
        dlg_->On(pui::Notify::Clicked, ids_.forward, [this] { OnForward(); });
}

void CAnsTestPane::Init(const std::vector<int>& qsts) {
    // Either the must-answer box or the two count combos show: the combos
    // take the box's row.
    const pui::Rect box = dlg_->Item(ids_.mustBox).GetRect();
    int x = box.left;
    for (int id : {ids_.minLabel, ids_.min, ids_.maxLabel, ids_.max}) {
        pui::Control& c = dlg_->Item(id);
        const pui::Rect r = c.GetRect();
        const int h = r.bottom - r.top, w = r.right - r.left;
        // Centres each control on the box's height: a box from 100 to 120 and a control 14 high
        // give 100 + (20 - 14) / 2 = 103. The next control starts 4 units after this one's right
        // edge.
        const int top = box.top + ((box.bottom - box.top) - h) / 2;
        c.Move(pui::Rect{x, top, x + w, top + h});
        x += w + 4;
    }
    dlg_->Item(ids_.mustLine).SetLimit(kLineLimit);
    dlg_->Item(ids_.answerLine).SetLimit(kLineLimit);
    pui::Control& list = dlg_->Item(ids_.list);
    list.SetTabStops({70, 250});
    list.ResetContent();
    // The question number travels as item data. OnSelChange and RebuildLine identify a line by
    // that number and do not parse its text.
    for (int q : qsts)
        list.AddString(FormatLine(q), q);
    // An empty list leaves question 0 at index -1, a state in which ShowQuestion hides the count
    // controls and disables the rest.
    cur_ = 0;
    index_ = -1;
    if (list.GetCount() > 0) {
        list.SetCurSel(0);
        index_ = 0;
        cur_ = int(list.GetItemData(0));
    }
    if (f_ == AnsTestFormat::Web30 && Web_IsPagedMode(Web_SurveyMode(w_)))
        dlg_->ShowItem(ids_.forward, false);
    ShowQuestion();
}

// Returns null unless the word exists both by the recorded count and by the real size of the
// memory block. A block of 20 bytes holds 10 words, so question 11 gives null even if the count
// says 12. Web settings win when both kinds are bound.
uint16_t* CAnsTestPane::Word(int q) const {
    uint16_t* flags = w_ ? w_->questionFlags : k_ ? k_->questionFlags : nullptr;
    const int count = w_ ? w_->questionCount : k_ ? k_->questionCount : 0;
    if (!flags || q < 1 || q > count) return nullptr;
    const long held = long(DocSet_Util()->ShoSize(flags)) / long(sizeof(uint16_t));
    return q <= held ? &flags[q - 1] : nullptr;
}

// A question without a flag word is skipped silently, so its switch stays at the format's default
// reading.
void CAnsTestPane::SetBit(int q, uint16_t bit, bool set) {
    if (uint16_t* w = Word(q)) *w = uint16_t(set ? (*w | bit) : (*w & ~bit));
}

bool CAnsTestPane::MustOn(int q) const {
    const uint16_t* w = Word(q);
    // Without a word each format reads as if the word were 0: on in 3.1, whose bits switch tests
    // off, and off in the other two.
    if (!w) return f_ == AnsTestFormat::Web31;
    // The same bit means different things by format: bit 0 is the must-answer switch in Diskvane
    // and the forwarding switch in 3.0. The format has to be settled before a bit is read.
    if (f_ == AnsTestFormat::Diskvane) return (*w & ANSTEST_MUST_DQ) != 0;
    return f_ == AnsTestFormat::Web31 ? !(*w & ANSTEST_MUST_OFF) : (*w & ANSTEST_MUST_30) != 0;
}

bool CAnsTestPane::AnswerOn(int q) const {
    const uint16_t* w = Word(q);
    if (!w) return f_ == AnsTestFormat::Web31;
    // A required test counts as on even when its own answer bit is clear.
    if (f_ == AnsTestFormat::Diskvane) return (*w & (ANSTEST_ANSWER_DQ | ANSTEST_REQUIRED_DQ)) != 0;
    return f_ == AnsTestFormat::Web31 ? !(*w & ANSTEST_ANSWER_OFF) : (*w & ANSTEST_ANSWER_30) != 0;
}

// The pane reads this bit but does not write it; the box that could switch the test off is
// disabled in ShowQuestion.
bool CAnsTestPane::Required(int q) const {
    const uint16_t* w = Word(q);
    return f_ == AnsTestFormat::Diskvane && w && (*w & ANSTEST_REQUIRED_DQ);
}

bool CAnsTestPane::HasMust(int q) const {
    const QST_RCD* r = Qst(q);
    // Both counts at 0 leave nothing to check. A minimum of 0 with a maximum of 3 still makes a
    // test.
    if (!r || (r->minAns == 0 && r->maxAns == 0)) return false;
    return f_ == AnsTestFormat::Web31 || r->grid == 0;
}

std::string CAnsTestPane::MustDefault(int) const {
    return f_ == AnsTestFormat::Web31 ? Doc_ReqAnswerPrompt() : "<your must answer prompt>";
}

std::string CAnsTestPane::AnswerDefault(int q) const {
    const SCALE_RCD* sc = ScaleOf(q);
    if (f_ == AnsTestFormat::Web31) {
        // The prompt may be null, and a std::string must not be built from a null pointer.
        const char* t = Doc_BadAnswerPrompt(sc);
        return t ? t : "";
    }
    switch (sc ? Scale_Kind(sc) : 0) {
    case SC_DATETIME:
        return "<your date/time correction prompt> _ERR_DETAIL_";
    case SC_RANK:
        return "<your forced ranking correction prompt> _ERR_DETAIL_";
    default:
        return "<your answer correction prompt>";
    }
}

// Gives a writable entry for q and lengthens the list if needed. Lengthening can move the strings,
// so a reference from an earlier call must not be kept across a call for a higher question number.
std::string& CAnsTestPane::Prompt(std::vector<std::string>* v, int q) {
    // Clears the spare string on each such call, so text written to it by one caller does not show
    // up for the next.
    if (!v || q < 1) return none_ = std::string();
    if (size_t(q) > v->size()) v->resize(size_t(q));
    return (*v)[size_t(q) - 1];
}

// Builds three columns split by tabs: the tests, the question, the scale. In 3.1, question 7 in
// column 3 of grid 2, with a pattern check and a must-answer test, reads "Patt,Must", then
// "G2/C3/Q7: Age", then "S4: Years".
std::string CAnsTestPane::FormatLine(int q) const {
    char buf[kLineLimit + 1] = "";
    int pattern = 0, kind = ANS_TEST_NONE;
    if (f_ == AnsTestFormat::Diskvane) {
        const int found = AnsTest_Find(doc_, q, &pattern, &kind);
        // A required test is listed even if the lookup finds no check; without a kind it reads
        // "Range".
        if (Required(q) || (AnswerOn(q) && found)) {
            if (kind >= 0)
                std::strcat(buf, AnsTest_KindName(f_, kind));
            else if (Required(q))
                std::strcat(buf, "Range");
            if (pattern) std::strcat(buf, *buf ? "/Pattern" : "Pattern");
        }
    } else if (AnswerOn(q) && AnsTest_Find(doc_, q, &pattern, &kind)) {
        if (kind < 0) {
            std::strcat(buf, "Patt");
        } else {
            std::strcat(buf, Web_AnsTestShortName(kind));
            if (pattern) std::strcat(buf, "/Patt");
        }
    }
    if (MustOn(q) && HasMust(q)) {
        if (*buf) std::strcat(buf, ",");
        std::strcat(buf, "Must");
    }
    if (f_ == AnsTestFormat::Web30) {
        const uint16_t* w = Word(q);
        if (w && (*w & ANSTEST_FWD)) {
            if (*buf) std::strcat(buf, ",");
            std::strcat(buf, "Fwd");
        }
    }
    // The number and the report label, together at most 40 characters.
    char part[64] = "";
    const QST_RCD* r = Qst(q);
    const GRID_RCD* g = GridOf(q);
    // A grid of one column leaves out the column number, which would tell the user nothing.
    if (g && g->cols <= 1)
        std::snprintf(part, sizeof part, "\tG%d/Q%d: ", r->grid, q);
    else if (g)
        std::snprintf(part, sizeof part, "\tG%d/C%d/Q%d: ", r->grid, ColumnOf(g, q), q);
    else
        std::snprintf(part, sizeof part, "\tQ%d: ", q);
    if (r) {
        char label[kLineLimit + 1] = "";
        Qst_GetRptLabelAnsi(r, label, kLineLimit);
        // The 40 characters include the tab and the number. "\tQ12: " uses 6 of them, which leaves
        // 34 for the label.
        CatCut(part, label, 40);
    }
    std::strcat(buf, part);
    // The scale: its number and name, at most 40 characters.
    if (r) {
        char sc[64] = "";
        std::snprintf(sc, sizeof sc, "\tS%d: ", r->scale);
        if (const SCALE_RCD* s = ScaleOf(q)) CatCut(sc, s->name, 40);
        std::strcat(buf, sc);
    }
    return buf;
}

// Redraws every control from the stored state for cur_. It is also the place where a control's
// enabled state is decided, and StoreErrorLines relies on that state to know which lines to take.
void CAnsTestPane::ShowQuestion() {
    const QST_RCD* r = Qst(cur_);
    const SCALE_RCD* sc = ScaleOf(cur_);
    const bool countsShown = r && (f_ == AnsTestFormat::Web31 || r->grid == 0);
    if (countsShown) {
        Qst_ShowAnsCountCtrls(dlg_, sc, r->grid, 1, r->minAns, r->maxAns, ids_.min, ids_.max,
                              ids_.mustBox, ids_.minLabel, ids_.maxLabel);
    } else {
        for (int id :
             {ids_.mustBox, ids_.minLabel, ids_.min, ids_.maxLabel, ids_.max})
            dlg_->ShowItem(id, false);
    }
    const bool must = countsShown && HasMust(cur_);
    // Diskvane keeps the switch in sight, disabled for a grid question, and
    // drops a must check that has no answer count left to test.
    const bool dq = f_ == AnsTestFormat::Diskvane;
    // Must come before the MustOn calls below. As the bit itself is cleared, giving the question
    // counts again later does not bring the check back; the user has to switch it on again.
    if (dq && countsShown && !must) SetBit(cur_, ANSTEST_MUST_DQ, false);
    dlg_->ShowItem(ids_.mustOn, countsShown || dq);
    dlg_->EnableItem(ids_.mustOn, must);
    dlg_->CheckItem(ids_.mustOn, must && MustOn(cur_) ? 1 : 0);
    const bool mustLine = must && MustOn(cur_);
    dlg_->EnableItem(ids_.mustLine, mustLine);
    if (mustLine) {
        // An empty entry means the default, so the default's text is shown in its place.
        const std::string& p = Prompt(must_, cur_);
        dlg_->SetItemText(ids_.mustLine, p.empty() ? MustDefault(cur_) : p);
    } else {
        dlg_->SetItemText(ids_.mustLine, "");
    }

    int pattern = 0, kind = ANS_TEST_NONE;
    // Without a scale there is no lookup; found stays 0 and the caption reads as not applicable.
    const int found = sc ? AnsTest_Find(doc_, cur_, &pattern, &kind) : 0;
    const bool required = sc && Required(cur_);
    dlg_->SetItemText(ids_.group, AnsTest_Caption(f_, found, pattern, kind, required));
    // A test the scale requires cannot be switched off.
    dlg_->EnableItem(ids_.answerOn, found != 0 && !required);
    // For a required test AnswerOn is true by itself, so the box shows checked while it is
    // disabled.
    const bool answer = (found || required) && AnswerOn(cur_);
    dlg_->CheckItem(ids_.answerOn, answer ? 1 : 0);
    dlg_->EnableItem(ids_.answerLine, answer);
    if (answer) {
        const std::string& p = Prompt(answer_, cur_);
        dlg_->SetItemText(ids_.answerLine, p.empty() ? AnswerDefault(cur_) : p);
    } else {
        dlg_->SetItemText(ids_.answerLine, "");
    }
    // In paged mode Init has hidden the box, so it needs no state here.
    if (f_ == AnsTestFormat::Web30 && !Web_IsPagedMode(Web_SurveyMode(w_))) {
        const uint16_t* w = Word(cur_);
        dlg_->CheckItem(ids_.forward, sc && w && (*w & ANSTEST_FWD) ? 1 : 0);
        dlg_->EnableItem(ids_.forward, sc != nullptr);
    }
}

// Call it while cur_ still names the question shown, and once more before the caller uses the
// prompt lists.
void CAnsTestPane::StoreErrorLines() {
    if (!Qst(cur_)) return;
    const bool web31 = f_ == AnsTestFormat::Web31;
    auto take = [&](int id, std::vector<std::string>* v, const std::string& def) {
        pui::Control& c = dlg_->Item(id);
        // A disabled line shows blank text. Skipping it keeps the stored prompt of a test that is
        // switched off.
        if (!c.IsEnabled()) return false;
        std::string t = c.GetText().substr(0, kLineLimit);
        if (web31) t = scaleutil::Trim(t);
        // In 3.1 text equal to the default is stored as empty, so the question goes on following
        // the default prompt. The other formats store what the box holds, even an unchanged
        // placeholder.
        Prompt(v, cur_) = web31 && t == def ? std::string() : t;
        return true;
    };
    // Sharing comes after the take, so the rest of the column receives the new line.
    if (take(ids_.mustLine, must_, MustDefault(cur_))) ShareMustCheck(cur_);
    if (take(ids_.answerLine, answer_, AnswerDefault(cur_))) ShareAnswerCheck(cur_);
}

// Goes through the whole list without stopping at the first match, since a question can be on two
// lines.
void CAnsTestPane::RebuildLine(int q) {
    pui::Control& list = dlg_->Item(ids_.list);
    for (int i = 0; i < list.GetCount(); i++)
        if (list.GetItemData(i) == q) Dlg_SetListItemText(&list, i, FormatLine(q).c_str());
}

void CAnsTestPane::ShareMustCheck(int q) {
    if (f_ != AnsTestFormat::Web31) return;
    const QST_RCD* src = Qst(q);
    if (!src || src->grid <= 0) return;
    const bool off = !MustOn(q);
    // A copy and not a reference: the Prompt calls in the loop may lengthen the list and move its
    // strings.
    const std::string line = Prompt(must_, q);
    for (int o : AnsTest_ColumnMates(q)) {
        QST_RCD* r = Qst(o);
        if (!r) continue;
        SetBit(o, ANSTEST_MUST_OFF, off);
        // These are the other questions' own records, so the counts change at once and not in a
        // working copy.
        r->minAns = src->minAns;
        r->maxAns = src->maxAns;
        if (Prompt(must_, o) != line) Prompt(must_, o) = line;
        RebuildLine(o);
    }
}

void CAnsTestPane::ShareAnswerCheck(int q) {
    const QST_RCD* src = Qst(q);
    const SCALE_RCD* sc = ScaleOf(q);
    const GRID_RCD* g = GridOf(q);
    if (!src || !sc || !g) return;
    // A forced-rank column shares its check in all three formats, a number column just in 3.1 and
    // if the question has a column value.
    bool shared = Scale_Kind(sc) == SC_RANK;
    if (!shared && f_ == AnsTestFormat::Web31 && Scale_Kind(sc) == SC_NUMBERS)
        shared = Grid_GetColValueOfQst(g, q) != Grid_NoValue();
    if (!shared) return;
    const bool web31 = f_ == AnsTestFormat::Web31;
    const bool on = AnswerOn(q);
    const std::string line = Prompt(answer_, q);
    for (int o : AnsTest_ColumnMates(q)) {
        // Diskvane copies the raw answer bit and not AnswerOn, which is also true for a required
        // test and would switch on the ordinary bit of the other cells.
        if (web31)
            SetBit(o, ANSTEST_ANSWER_OFF, !on);
        else if (f_ == AnsTestFormat::Diskvane)
            SetBit(o, ANSTEST_ANSWER_DQ, Word(q) && (*Word(q) & ANSTEST_ANSWER_DQ));
        else
            SetBit(o, ANSTEST_ANSWER_30, on);
        if (Prompt(answer_, o) != line) Prompt(answer_, o) = line;
        RebuildLine(o);
    }
}

// Run after any change to the current question's switches or counts. The controls come last, so
// they show the state after sharing.
void CAnsTestPane::RefreshQuestion() {
    pui::Control& list = dlg_->Item(ids_.list);
    if (index_ >= 0 && index_ < list.GetCount())
        Dlg_SetListItemText(&list, index_, FormatLine(cur_).c_str());
    ShareAnswerCheck(cur_);
    ShareMustCheck(cur_);
    ShowQuestion();
}

void CAnsTestPane::OnSelChange() {
    // Has to come first: the edit boxes and cur_ still belong to the question being left.
    StoreErrorLines();
    pui::Control& list = dlg_->Item(ids_.list);
    if (index_ >= 0 && index_ < list.GetCount())
        Dlg_SetListItemText(&list, index_, FormatLine(cur_).c_str());
    // With no selection the index is -1 and the current question becomes 0.
    index_ = list.GetCurSel();
    cur_ = index_ >= 0 ? int(list.GetItemData(index_)) : 0;
    ShowQuestion();
}

void CAnsTestPane::OnSwitch(int box, uint16_t offBit31, uint16_t onBit30, uint16_t onBitDq) {
    if (!Qst(cur_)) return;
    const bool checked = dlg_->IsItemChecked(box) != 0;
    // In 3.1 a checked box clears its bit, since the bit means off; the other formats set the bit
    // for a checked box.
    if (f_ == AnsTestFormat::Web31)
        SetBit(cur_, offBit31, !checked);
    else if (f_ == AnsTestFormat::Diskvane)
        SetBit(cur_, onBitDq, checked);
    else if (onBit30)
        SetBit(cur_, onBit30, checked);
    else
        return;
    RefreshQuestion();
}

void CAnsTestPane::OnMustOn() {
    OnSwitch(ids_.mustOn, ANSTEST_MUST_OFF, ANSTEST_MUST_30, ANSTEST_MUST_DQ);
}

void CAnsTestPane::OnAnswerOn() {
    OnSwitch(ids_.answerOn, ANSTEST_ANSWER_OFF, ANSTEST_ANSWER_30, ANSTEST_ANSWER_DQ);
}

void CAnsTestPane::OnForward() {
    // The 3.0 format only: 3.1 has no forwarding switch.
    if (f_ == AnsTestFormat::Web30) OnSwitch(ids_.forward, 0, ANSTEST_FWD, 0);
}

void CAnsTestPane::OnAnsCountChange() {
    QST_RCD* r = Qst(cur_);
    // Outside 3.1 the count controls are hidden for a grid question, so its counts are left alone.
    if (!r || (f_ != AnsTestFormat::Web31 && r->grid != 0)) return;
    int mn = 0, mx = 0;
    Qst_GetAnsCountCtrls(dlg_, ScaleOf(cur_), r->grid, &mn, &mx, ids_.min, ids_.max,
                         ids_.mustBox);
    // The counts belong to the question itself: they are written at once.
    r->minAns = uint8_t(mn);
    r->maxAns = uint8_t(mx);
    RefreshQuestion();
}
