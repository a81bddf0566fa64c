/*
 * Turns what is typed in the answer box into a stored answer and moves entry on to another
 * position. A change reaches OnTyping, which either updates the pick pane and the percentage or
 * strips the line end and calls CommitAnswer; the key filter calls CommitAnswer directly. A commit
 * converts box positions to codes, stores the text, recalculates the skips and only then messages
 * the form view to move. Refresh runs the other way, from the stored answer back into the box.
 * Both take the position from the shared session, and filling_ keeps text set by the pane from
 * being handled as typing.
 */
#include "answers_ui/dent_edit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "answers/ans_access.h"
#include "answers/sdf.h"
#include "answers_ui/ent_dlgs.h"
#include "answers_ui/ent_session.h"
#include "app/docwnd.h"
#include "app/zqview.h"
#include "appstate/appglob.h"
#include "platform/ui/docview.h"
#include "platform/ui/frame.h"
#include "platform/ui/resources.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "questionnaire/grid_tile.h"
#include "questionnaire/qst_ansarea.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "tiles/tile_access.h"

namespace {

// The commands of the frame that "<" and ">" run.
enum : int { kCmdNextForm = 32811, kCmdPrevForm = 32812 };

// The list tokens of typed and stored box answers are at most this long.
constexpr int kBoxTokenMax = 30;

void Send(pui::Wnd* w, uint32_t msg, uintptr_t wp = 0, intptr_t lp = 0) {
    // Null panes and panes whose window is gone are skipped, so callers need not test the
    // session's pointers first.
    if (w && pui::IsWindow(w)) w->SendMessage(msg, wp, lp);
}

// The error on top of the utility's stack, 0 when none.
int PendingError() {
    MORVELL_UTIL* u = App_GetUtil();
    if (!u || u->ErrStat_HowMany() <= 0) return 0;
    const int e = u->ErrStat_GetErr(0);
    // A stacked entry with code 0 still counts as an error and is reported as 1, because callers
    // read 0 as no error.
    return e ? e : 1;
}

bool HasCrLf(const std::string& t) {
    return t.find_first_of("\r\n") != std::string::npos;
}

// Line ends inside the text stay, and so do blanks: "\r\nab \r\n" becomes "ab ".
std::string TrimCrLf(std::string t) {
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    size_t i = 0;
    while (i < t.size() && (t[i] == '\r' || t[i] == '\n'))
        ++i;
    return t.substr(i);
}

std::string Trim(const std::string& t) {
    size_t a = 0, b = t.size();
    while (a < b && (t[a] == ' ' || t[a] == '\t' || t[a] == '\r' || t[a] == '\n'))
        ++a;
    while (b > a && (t[b - 1] == ' ' || t[b - 1] == '\t' || t[b - 1] == '\r' || t[b - 1] == '\n'))
        --b;
    return t.substr(a, b - a);
}

bool MultiLine(int q) {
    // Question 0 means there is no current question; it counts as single-line without asking the
    // store.
    return q > 0 && Qst_IsMultiLineText(Qst_ProjectStore(), q);
}

// A single digit commits at once where every answer is one digit.
bool SingleDigitScale(const SCALE_RCD* sc) {
    switch (Scale_Kind(sc)) {
    case SC_CHECKBOX:
        // With nine positions the highest number is one digit; with ten, a typed 1 could still
        // become 10.
        return !Scale_IsMulti(sc) && Scale_GetAnsPosCount(sc) <= 9;
    case SC_RANK:
        return Scale_GetAnsPosCount(sc) <= 9;
    case SC_RATING:
        // A sign may come before the digit, so a scale from -5 to 5 qualifies; StartsWithDigit
        // waits for the digit after it.
        return sc->rateMin >= -9 && sc->rateMax <= 9;
    default:
        return false;
    }
}

// Leading blanks and signs are passed over, so "-" alone is not enough to commit but "-3" is.
bool StartsWithDigit(const std::string& t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '+' || t[i] == '-'))
        ++i;
    return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

// Converts a box answer text token by token (several answers) or as a whole.
template <class Fn> bool EachBoxToken(const std::string& text, bool several, Fn fn) {
    // A single answer goes to fn even when it is empty, so fn has to cope with an empty string.
    if (!several) return fn(Trim(text).c_str());
    const char* cur = text.c_str();
    char token[kBoxTokenMax + 1];
    bool ok = true;
    while (*cur) {
        const int fitted = Ans_NextListToken(token, &cur, kBoxTokenMax);
        if (!fitted) {
            ok = false; // longer than any position number
            continue;
        }
        // A failed token does not stop the loop: the remaining ones are still handed to fn, but
        // the result stays false.
        if (token[0] && !fn(token)) ok = false;
    }
    return ok;
}

pui::FrameWnd* MainFrame() {
    return dynamic_cast<pui::FrameWnd*>(App_GetMainFrame());
}

std::string Format(int id, long a) {
    // The loaded string is itself the format, so it must hold no conversion other than one for a
    // single long. Results are cut at 199 characters.
    char buf[200];
    std::snprintf(buf, sizeof buf, pui::LoadString(id).c_str(), a);
    return buf;
}

// A header field of the current form (question 0), empty when it has none.
std::string FormField(int part, int n) {
    const char* t = nullptr;
    return Ans_GetAnsText(0, part, n, 0, &t) == 0 && t ? t : "";
}

} // namespace

// ---- what the two panes share ----

ENTRY_SESSION* DEnt_OpenSession() {
    ENTRY_SESSION* s = Ent_Session();
    return s && Ans_SdfSession() ? s : nullptr;
}

bool DEnt_NumberedBoxes(const DOCUMENT* d) {
    // The medium code sits in bits 1 to 3 of the flags: a flags value of 2 or 3 gives code 1.
    return d && Doc_Kind(d) == DOC_QSTNR && d->qstnr && ((d->qstnr->flags >> 1) & 7) == 1;
}

bool DEnt_IsBoxScale(const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_RATING || k == SC_CHECKBOX || k == SC_RANK;
}

bool DEnt_IsOtherText(const ENTRY_SESSION* s) {
    // Part 2 is the Other text only on the two question tile kinds tested below; an invalid
    // reference is rejected before its kind is asked for.
    if (!s || s->curPart != 2 || !(s->ref.kindWord & TILE_REF_VALID)) return false;
    const int k = Tile_GetKind(&s->ref);
    return k == TILE_KIND_QST || k == TILE_KIND_QST_BOXES;
}

bool DEnt_TakesSeveral(const SCALE_RCD* sc) {
    // Bits 7 and 8 are compared as one field, so 0x180 does not count as the 0x100 subtype.
    return Scale_IsMulti(sc) || (Scale_Kind(sc) == SC_WRITTEN && (sc->flags & 0x180) == 0x100);
}

bool DEnt_FormVoided(const ENTRY_SESSION* s) {
    // The preload answers (form -1) and form 0 never count as voided.
    return s && s->curForm >= 1 && Ans_GetFormStatus(-1) > 0;
}

bool DEnt_HasRefList(const ENTRY_SESSION* s, const SCALE_RCD* sc) {
    const int k = Scale_Kind(sc);
    return k == SC_WRITTEN || k == SC_NUMBERS || k == SC_DATETIME || DEnt_IsOtherText(s);
}

void DEnt_GoToGridCell(ENTRY_SESSION* s) {
    if (!s || !(s->ref.kindWord & TILE_REF_VALID) || Tile_GetKind(&s->ref) != TILE_KIND_GRID)
        return;
    int row = 0, col = 0, q = 0;
    // The call is made for its effect on the reference; row, column and question are not used.
    Grid_TileFindNthQst(&s->ref, s->curPart, &row, &col, &q, 1);
}

int DEnt_PosCount(const TILE_REF* ref) {
    // Asking an area without boxes would leave an error behind.
    if (!ref || !(ref->kindWord & TILE_REF_VALID) || !ref->box) return 0;
    // The count doubles as the highest 1-based position a user may type, which is how
    // AppendBoxCode tests its input.
    int pos = -1, n = 0;
    while (Qst_NextAnsPos(ref, &pos))
        ++n;
    return n;
}

// ---- the answer box ----

void CAnsEdit::Attach(pui::Control& box, CDEntEditView* pane) {
    box_ = &box;
    pane_ = pane;
    // Both filters capture this object, so it must outlive their use by the control; the pane
    // holds it as a member.
    box.SetKeyFilter([this](int key, int mods) { return OnKey(key, mods); });
    box.SetWheelFilter([this](int delta) { return OnWheel(delta); });
}

bool CAnsEdit::OnKey(int key, int mods) {
    if (!pane_) return false;
    // Ctrl+Enter is a key of answer entry that does nothing.
    if (key == pui::kKeyEnter && mods == 1) return true;
    // Bit 0 of mods is Ctrl and bit 1 is Shift. Keys with Ctrl or bit 2 set are not handled here.
    if (mods & 5) return false;
    if (key == pui::kKeyTab) {
        pane_->CommitAnswer((mods & 2) ? 2 : 1);
        return true;
    }
    if (key == pui::kKeyEnter && (mods & 2)) {
        pane_->CommitAnswer(2);
        return true;
    }
    // A plain Enter goes on to the box and reaches OnTyping as a line end, where it is decided
    // whether it commits or is part of the text.
    return false;
}

bool CAnsEdit::OnWheel(int delta) {
    // One accumulator for every answer box: notches smaller than a line add
    // up across wheel messages.
    static int16_t accum = 0;
    ENTRY_SESSION* s = Ent_Session();
    auto* view = s ? dynamic_cast<pui::DocViewWnd*>(s->formView) : nullptr;
    if (!view || !pui::IsWindow(view)) return false;
    // The sign of the line count gives the direction and the loop walks it to zero: 3 sends three
    // line-ups, -2 sends two line-downs.
    for (int n = View_WheelLines(accum, delta); n != 0; n += n > 0 ? -1 : 1)
        view->UserScroll(1, n > 0 ? pui::kSbLineUp : pui::kSbLineDown);
    return true;
}

// ---- the pane ----

CDEntEditView::CDEntEditView() : Dialog(1018) {
    On(pui::Notify::Changed, kAnswer, [this] { OnTyping(); });
    On(pui::Notify::Clicked, kJump, [this] { Jump(); });
    // The handlers take this by copy because the local ends with the constructor. The session is
    // looked up at each click, so a click without an open data file does nothing.
    auto frameCmd = [](int id) {
        ENTRY_SESSION* s = DEnt_OpenSession();
        if (auto* frame = s ? dynamic_cast<pui::CmdTarget*>(s->split) : nullptr)
            frame->OnCommand(id);
    };
    On(pui::Notify::Clicked, kPrevForm, [frameCmd] { frameCmd(kCmdPrevForm); });
    On(pui::Notify::Clicked, kNextForm, [frameCmd] { frameCmd(kCmdNextForm); });
}

CDEntEditView::~CDEntEditView() {
    if (ENTRY_SESSION* s = Ent_Session())
        if (s->editPane == this) s->editPane = nullptr;
}

bool CDEntEditView::OnInitDialog() {
    box_.Attach(Item(kAnswer), this);
    // An Enter typed into the jump box jumps.
    Item(kJumpBox).SetKeyFilter([this](int key, int mods) {
        if (key != pui::kKeyEnter || mods) return false;
        Jump();
        return true;
    });
    // The template's limits are the lengths the pane reads.
    Item(kAnswer).SetLimit(kAnswerMax);
    Item(kJumpBox).SetLimit(kJumpMax);
    if (ENTRY_SESSION* s = Ent_Session()) s->editPane = this;
    return true;
}

void CDEntEditView::SetBoxOrigin(int left, int top) {
    // Nothing moves yet; the new origin is used at the next size message.
    boxLeft_ = left;
    boxTop_ = top;
}

void CDEntEditView::PlaceBox(int cx, int cy) {
    // The origin is -1 until the frame sets it, and size messages before that leave the box alone.
    if (cx <= 0 || cy <= 0 || boxLeft_ <= 0 || boxTop_ <= 0) return;
    const int w = std::max(100, cx - 2 * boxLeft_);
    // The left margin is reused on the right and at the bottom. A pane 300 by 200 with origin 10,
    // 60 gives a box 280 wide and 130 high; when 24 pixels or less remain, the height is 25.
    const int h = cy - boxTop_ - boxLeft_ > 24 ? cy - boxTop_ - boxLeft_ : 25;
    Item(kAnswer).Move(pui::Rect{boxLeft_, boxTop_, boxLeft_ + w, boxTop_ + h});
}

intptr_t CDEntEditView::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case pui::kMsgSize:
        PlaceBox(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_DENT_REFRESH:
        Refresh();
        return 1;
    case WM_DENT_COMMIT:
        CommitAnswer(int(lParam));
        return 1;
    case WM_DENT_SETANSFOCUS:
        // The message carries a pointer to the sender's text, which must stay valid during the
        // call; SetAnswerText copies it first and takes null as empty.
        SetAnswerText(reinterpret_cast<const char*>(lParam), true);
        return 1;
    case WM_DENT_SETANS:
        SetAnswerText(reinterpret_cast<const char*>(lParam), false);
        return 1;
    case WM_DENT_CLEARANS:
        SetAnswerText("", true);
        return 1;
    case WM_DENT_CUT:
    case WM_DENT_COPY:
    case WM_DENT_PASTE:
    case WM_DENT_CLEAR: {
        pui::Control& box = Item(kAnswer);
        if (!box.IsShown() || !box.IsEnabled()) return 1;
        pui::ClipData clip;
        int a = 0, b = 0;
        box.GetSel(a, b);
        // The edit commands act on the selection, as the box's own keys do.
        std::string text = box.GetText();
        // The start is limited to the text length because substr throws beyond it. A selection
        // from 2 to 5 in "abcdef" gives "cde".
        const std::string sel =
            text.substr(size_t(std::min<int>(a, int(text.size()))), size_t(std::max(0, b - a)));
        if ((msg == WM_DENT_CUT || msg == WM_DENT_COPY) && !sel.empty()) {
            clip.SetText(sel);
            pui::ClipboardSet(clip);
        }
        if (msg == WM_DENT_CUT || msg == WM_DENT_CLEAR) box.ReplaceSel("");
        if (msg == WM_DENT_PASTE && pui::ClipboardGet(clip)) box.ReplaceSel(clip.Text());
        return 1;
    }
    default:
        return Dialog::OnMessage(msg, wParam, lParam);
    }
}

void CDEntEditView::SetBox(const std::string& text) {
    // Setting the text can raise a change notification; without the flag OnTyping could take a
    // refresh for typing and commit it.
    filling_ = true;
    pui::Control& box = Item(kAnswer);
    box.SetText(text);
    // The caret at the end, in sight.
    if (!text.empty()) box.SetSel(int(text.size()), -1);
    filling_ = false;
}

// ---- box positions and codes ----

int CDEntEditView::AppendBoxCode(const char* pos, std::string& out, const SCALE_RCD* sc,
                                 const TILE_REF* ref) {
    // Text without a leading number reads as 0 and is refused like a position out of range.
    const int a = pos ? std::atoi(pos) : 0;
    if (a < 1 || a > DEnt_PosCount(ref)) return 0;
    int c = Qst_AnsPosToBoxCode(ref, a - 1, sc);
    if (c == ANS_BOX_NO_ANSWER) return 1; // the no-answer box leaves the answer empty
    if (Scale_Kind(sc) == SC_RATING) {
        // On a scale from 0 to 10 the first box gives 1 + 0 - 1 = 0, and the not-applicable box
        // gives 11, one above the highest rating.
        c = c == ANS_BOX_NA ? sc->rateMax + 1 : c + sc->rateMin - 1;
    } else {
        // The special boxes are numbered after the ordinary ones. With 5 boxes, not-applicable is
        // 6 and Other is 7, or 6 when the scale has no not-applicable box.
        const int boxes = Scale_GetBoxCount(sc);
        if (c == ANS_BOX_NA)
            c = boxes + 1;
        else if (c == ANS_BOX_OTHER)
            c = boxes + 1 + (Scale_HasNa(sc) ? 1 : 0);
    }
    if (!out.empty()) out += ' ';
    out += std::to_string(c);
    return 1;
}

void CDEntEditView::AppendBoxPos(const char* code, std::string& out, const SCALE_RCD* sc,
                                 const TILE_REF* ref) {
    if (!code || !*code) return;
    const int a = std::atoi(code);
    int c;
    if (Scale_Kind(sc) == SC_RATING) {
        // The reverse of AppendBoxCode: on a scale from 0 to 10, code 11 is the not-applicable box
        // and code 0 is box 1.
        c = a > sc->rateMax ? ANS_BOX_NA : a + 1 - sc->rateMin;
    } else {
        const int boxes = Scale_GetBoxCount(sc);
        if (a == boxes + 2)
            c = ANS_BOX_OTHER;
        else if (a == boxes + 1)
            c = Scale_HasNa(sc) ? ANS_BOX_NA : ANS_BOX_OTHER;
        else
            c = a;
    }
    const int n = DEnt_PosCount(ref);
    // The area is searched in position order and the first match wins. A code that has no box in
    // this area adds nothing to the text.
    for (int p = 0; p < n; p++) {
        if (Qst_AnsPosToBoxCode(ref, p, sc) != c) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(p + 1);
        return;
    }
}

// ---- the refresh ----

void CDEntEditView::Refresh() {
    ENTRY_SESSION* s = DEnt_OpenSession();
    if (!s) return;
    DOCUMENT* d = Proj_GetEntryDoc(App_DocList());
    const bool ending = (s->state & ENT_ST_ENDING) != 0;
    const int count = Ans_GetFormCount();
    std::string header;
    if (d && !ending) {
        if (s->curForm == -1)
            header = "PRELOAD ANSWER";
        else if (s->curForm > count)
            header = "New Form " + std::to_string(s->curForm);
        else
            header = "Form " + std::to_string(s->curForm) + " of " + std::to_string(count);
    }
    SetItemText(kHeader, header);
    SetItemText(kJumpBox, "");

    int q = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, &d, &q, &qst, &sc);
    const bool skipped = Ent_TileSkipped(s, s->curTile);
    const bool prot = (s->protection & 1) != 0;
    const bool other = DEnt_IsOtherText(s);
    const bool show = sc && d && !DEnt_FormVoided(s) && !skipped && !ending && !prot;
    pui::Control& box = Item(kAnswer);
    std::string text;
    if (show && s->curForm != 0) {
        const char* t = nullptr;
        // A positive result is a file error. Negative results leave the text empty, as for a
        // position without an answer.
        const int rc = Ans_GetAnsText(q, other ? 1 : 0, s->curForm, -1, &t);
        if (rc > 0) {
            Ent_FileError(s, rc);
            return;
        }
        if (rc == 0 && t) text = t;
        if (DEnt_NumberedBoxes(d) && DEnt_IsBoxScale(sc) && !other) {
            // AppendBoxPos looks the code up in the reference's answer area, so the reference must
            // be on the current grid cell first.
            DEnt_GoToGridCell(s);
            std::string shown;
            EachBoxToken(text, DEnt_TakesSeveral(sc), [&](const char* code) {
                AppendBoxPos(code, shown, sc, &s->ref);
                return true;
            });
            text = shown;
        }
    }
    SetBox(text);
    box.Show(show);
    box.Enable(show);

    Send(s->pickPane, WM_DENT_REFRESH);
    // In numbered-box entry the pick pane receives the shown positions, not the stored codes.
    Send(s->pickPane, WM_DENT_MARKLIST, 0, reinterpret_cast<intptr_t>(text.c_str()));
    for (pui::Wnd* nav : s->navigators)
        Send(nav, WM_DENT_REFRESH);

    std::string prompt;
    if (show) {
        switch (Scale_Kind(sc)) {
        case SC_NUMBERS:
            prompt = pui::LoadString(12319);
            break;
        case SC_RATING:
            prompt = pui::LoadString(12318);
            break;
        case SC_CHECKBOX:
            if (!other) prompt = pui::LoadString(DEnt_TakesSeveral(sc) ? 12316 : 12317);
            break;
        case SC_RANK:
            prompt = pui::LoadString(12322);
            break;
        case SC_DATETIME: {
            char example[200] = "";
            Scale_FmtDateSample(&sc->dtFmt, example, 0);
            std::strcat(example, " ");
            Scale_FmtTimeSample(&sc->dtFmt, example, 0);
            // Trim drops the joining blank when the date or the time part added nothing.
            prompt = std::string("Like ") + Trim(example) + ":";
            break;
        }
        default:
            break;
        }
    } else if (skipped) {
        prompt = pui::LoadString(12323);
    } else if (prot) {
        prompt = pui::LoadString(12321);
    }
    SetItemText(kPrompt, prompt);
    // For text answers the percentage replaces the prompt, so this has to come after the prompt is
    // set.
    if (show && (Scale_Kind(sc) == SC_WRITTEN || other)) ShowTextPercent(int(text.size()), q);
    if (show) box.SetFocus();
    ShowStatus(s, d);
}

void CDEntEditView::ShowStatus(ENTRY_SESSION* s, DOCUMENT* d) {
    pui::FrameWnd* main = MainFrame();
    if (!main) return;
    if (s->curForm == -1) {
        main->SetPaneText(0, "ANSWERS FOR PRELOADING NEW FORMS");
        return;
    }
    int q = 0;
    Ent_GetCurQst(s, nullptr, &q, nullptr, nullptr);
    std::string t = "T" + std::to_string(s->curTile) + ", Q" + std::to_string(q) +
                    ", Form created " + FormField(2, s->curForm) + " by " +
                    FormField(1, s->curForm) + ", ID " + FormField(3, s->curForm);
    // The questionnaire is named only when the session is not limited to one.
    if (!(s->state & ENT_ST_ONE_QSTNR) && d)
        t += ", Questionnaire " + std::to_string(s->curDoc) + ": " + (d->name ? d->name : "");
    main->SetPaneText(0, t);
}

// ---- typing ----

void CDEntEditView::ShowTextPercent(int length, int q) {
    const SCALE_RCD* sc = q > 0 ? Qst_GetScale(Qst_ProjectStore(), q) : nullptr;
    const uint32_t sub = sc ? sc->flags & 0x180 : 0;
    // The two short written subtypes and the Other text of a checkbox scale are measured against
    // 200 characters.
    const bool shortText = (Scale_Kind(sc) == SC_WRITTEN && (sub == 0x80 || sub == 0x100)) ||
                           (Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc));
    const int allowed = shortText ? 200 : kAnswerMax;
    // Rounded to the nearest percent: 3 of 200 characters is 1.5 and shows 2. The box itself takes
    // up to kAnswerMax, so a short text can show more than 100.
    const int percent = int(double(std::max(0, length)) * 100.0 / allowed + 0.5);
    SetItemText(kPrompt, Format(MultiLine(q) ? 12314 : 12315, percent));
}

void CDEntEditView::OnTyping() {
    if (filling_) return;
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    int q = 0;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, nullptr, &q, nullptr, &sc);
    if (!sc) return;
    const std::string text = GetItemText(kAnswer);
    const bool other = DEnt_IsOtherText(s);
    const bool written = Scale_Kind(sc) == SC_WRITTEN || other;
    bool commit;
    // In a multi-line answer only an Enter at the very start commits, since later ones are part of
    // the text. Elsewhere a line end at any place commits, pasted ones included.
    if (MultiLine(q) && written)
        commit = !text.empty() && (text[0] == '\r' || text[0] == '\n');
    else
        commit = HasCrLf(text);
    // The single digit does not commit an Other text, which is written.
    if (!commit && !other && (*Ent_OptionsWord() & ENT_OPT_NO_ENTER) && SingleDigitScale(sc))
        commit = StartsWithDigit(text);
    if (commit) {
        const std::string trimmed = TrimCrLf(text);
        // CommitAnswer reads the answer from the box again, so the line end has to be removed
        // there too.
        SetBox(trimmed);
        CommitAnswer(1);
        return;
    }
    Send(s->pickPane, WM_DENT_MARKLIST, 0, reinterpret_cast<intptr_t>(text.c_str()));
    if (written) ShowTextPercent(int(text.size()), q);
}

void CDEntEditView::SetAnswerText(const char* text, bool markAndFocus) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    std::string t = text ? text : "";
    int q = 0;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, nullptr, &q, nullptr, &sc);
    // A line end left in a single-line answer would make OnTyping commit at the next change.
    if (!MultiLine(q)) t = TrimCrLf(t);
    SetBox(t);
    if (markAndFocus) {
        Send(s->pickPane, WM_DENT_MARKLIST, 0, reinterpret_cast<intptr_t>(t.c_str()));
        Item(kAnswer).SetFocus();
    }
    if (sc && (Scale_Kind(sc) == SC_WRITTEN || DEnt_IsOtherText(s)))
        ShowTextPercent(int(t.size()), q);
}

// ---- committing ----

void CDEntEditView::CommitAnswer(int step) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    // Cleared first, so every early return below leaves the answer marked as not accepted.
    s->state &= uint16_t(~ENT_ST_ACCEPTED);
    DOCUMENT* d = nullptr;
    int q = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, &d, &q, &qst, &sc);
    if (PendingError()) return;
    const bool other = DEnt_IsOtherText(s);
    const std::string typed = GetItemText(kAnswer);
    std::string text = typed;
    int refusal = 0; // the parse result the mismatch box explains
    if (sc && DEnt_NumberedBoxes(d) && DEnt_IsBoxScale(sc) && !other) {
        DEnt_GoToGridCell(s);
        std::string codes;
        const bool ok = EachBoxToken(Trim(typed), DEnt_TakesSeveral(sc), [&](const char* pos) {
            // An empty box is no refusal: it yields empty codes, and those are stored as the
            // answer.
            return *pos == 0 || AppendBoxCode(pos, codes, sc, &s->ref) != 0;
        });
        if (!ok) refusal = -8;
        text = codes;
    }
    bool accepted = false, stored = false;
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (refusal == 0) {
        // A position that takes no answer keeps the one it has: the box
        // shows nothing there.
        if ((s->protection & 1) || !sc || !f || DEnt_FormVoided(s) ||
            Ent_TileSkipped(s, s->curTile)) {
            accepted = true;
        } else {
            // Above 0 is a file error, 0 is stored, -1 is accepted without counting as stored, and
            // anything lower is a refusal to explain.
            const int rc = Ans_SdfSetAnsText(f, q, other ? 1 : 0, 1, text.c_str(), 1, 0, 0);
            if (rc > 0) {
                Ent_FileError(s, rc);
                return;
            }
            if (rc < -1)
                refusal = rc;
            else
                accepted = true, stored = rc == 0;
        }
    }
    if (refusal) {
        pui::Beep();
        CAnsErr err(this);
        err.code = refusal;
        err.question = qst;
        err.scale = sc;
        err.typed = typed;
        // Ignore takes the answer as it was: the form keeps its old one.
        if (err.DoModal() == 0) accepted = true;
    }
    if (!accepted) {
        // A refused answer stays in the box fully selected, so the next key replaces it, and no
        // step is taken.
        Send(s->pickPane, WM_DENT_MARKLIST, 0, reinterpret_cast<intptr_t>(typed.c_str()));
        pui::Control& box = Item(kAnswer);
        box.SetFocus();
        box.SetSel(0, -1);
        return;
    }
    s->state |= ENT_ST_ACCEPTED;
    // The new answer can change which tiles are skipped, so the skips must be current before the
    // step at the end picks a position.
    if (int rc = Ent_CalcSkips(s, s->curForm, s->curDoc, &s->skips)) {
        Ent_FileError(s, rc);
        return;
    }
    if (s->formView && pui::IsWindow(s->formView)) s->formView->Invalidate();

    // The answer joins the question's list of answers given before.
    if (stored && qst && DEnt_HasRefList(s, sc)) {
        ANS_VALUE_LIST* list = Qst_GetWritAnsList(const_cast<QST_RCD*>(qst), 1);
        if (list && AnsList_Problem(list) == 0) {
            std::string kept = text;
            const bool filtered = Scale_Kind(sc) == SC_WRITTEN && ((sc->flags >> 11) & 0xF) != 0;
            // A pattern or filter can change the text as it is stored, so the stored form is read
            // back for the list.
            if (sc->pattern || filtered) {
                const char* t = nullptr;
                const int rc = Ans_GetAnsText(q, other ? 1 : 0, s->curForm, -1, &t);
                if (rc > 0) {
                    Ent_FileError(s, rc);
                    return;
                }
                kept = rc == 0 && t ? t : "";
            }
            Tally_AddAnsTextValues(list, sc, kept.c_str());
        }
        if (int e = PendingError()) {
            Ent_FileError(s, e);
            return;
        }
    }
    // The step comes last because the code above still relies on the position the answer belongs
    // to. With step 0 the position stays.
    if (step == 1)
        Send(s->formView, WM_DENT_MOVETO, 0, -1);
    else if (step == 2)
        StepBack(s);
}

void CDEntEditView::StepBack(ENTRY_SESSION* s) {
    int t = 0, p = 0;
    if (!Ent_NextPos(s, -1, 0, &t, &p) || t <= 0) {
        pui::Beep();
        return;
    }
    Send(s->formView, WM_DENT_GOTOPOS, uintptr_t(t), p);
}

// ---- jumping to a form ----

void CDEntEditView::Jump() {
    ENTRY_SESSION* s = DEnt_OpenSession();
    if (!s) return;
    const std::string t = Trim(GetItemText(kJumpBox));
    char* end = nullptr;
    const long n = t.empty() ? 0 : std::strtol(t.c_str(), &end, 10);
    // The empty test must come first, as end is still null then. "12a" is refused because of the
    // rest after the number; with 20 forms, 21 is allowed and means a new form.
    if (t.empty() || *end || n < 1 || n > long(Ans_GetFormCount()) + 1) {
        pui::Beep();
        return;
    }
    // The jump happens only when the current form could be finished; any other result stays on it.
    if (Ent_FinishForm(s, 0) != 1) return;
    Send(s->split, WM_DENT_GOTOFORM, 0, intptr_t(n));
}
