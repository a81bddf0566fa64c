/*
 * Fills and reads the pick list that goes with the answer box of answer entry. A refresh message
 * makes Refresh choose between the single list, the multiple list and a blank pane, and then fill
 * the chosen list for the question's scale. Picks travel outward as text sent to the edit pane,
 * and typed text travels back through Mark, which selects the matching rows. Both directions
 * depend on the row order that Refresh sets up: for boxes and ratings the row index stands for the
 * answer number. The low bit of the session's listMode says which list is in use, so a refresh has
 * to set it before picking or marking.
 */
#include "answers_ui/dent_ansview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "answers/sdf.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/ent_session.h"
#include "appstate/appglob.h"
#include "platform/base/cp1252.h"
#include "platform/ui/frame.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/docsettings.h"
#include "questionnaire/qst_anspos.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/anslist.h"

namespace {

// The problem code of a written-answer list that could not be had.
constexpr int kNoAnsList = 76;
// Tokens of typed box numbers are at most this long.
constexpr int kMarkTokenMax = 20;
// Picks of more entries than a question can take are not turned into text.
constexpr int kMaxPicked = 250;

// Null and text of nothing but blanks both give an empty string, so callers need no null test of
// their own.
std::string Trimmed(const char* t) {
    std::string s = t ? t : "";
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// A label of formatted text as plain text, cut to n characters with an
// ellipsis.
std::string PlainCut(const char* ptc, int n) {
    // The buffer has 8 bytes more than the n characters asked for, and starts as an empty C string
    // because StrCatEllipsis appends to what is there.
    std::string out(size_t(n) + 8, '\0');
    out[0] = 0;
    if (ptc && *ptc) App_GetUtil()->StrCatEllipsis(out.data(), ptc, n);
    // Drops the unused zero bytes; left in, they would count in the string's length, and a result
    // could not be tested with empty().
    out.resize(std::strlen(out.c_str()));
    return out;
}

// Compares byte by byte after lowering both sides in code page 1252, so accented letters of that
// page match regardless of case too. An empty prefix would match every entry, which is why
// FindPrefix turns it away first.
bool StartsWithNoCase(const std::string& entry, const std::string& prefix) {
    if (prefix.size() > entry.size()) return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (pbase::Cp1252Lower(uint8_t(entry[i])) != pbase::Cp1252Lower(uint8_t(prefix[i])))
            return false;
    return true;
}

// The first matching row wins, in list order. The result -1 means no match and can go straight to
// SetCurSel to leave nothing selected.
int FindPrefix(pui::Control& list, const std::string& prefix) {
    if (prefix.empty()) return -1;
    for (int i = 0; i < list.GetCount(); i++)
        if (StartsWithNoCase(list.GetItemText(i), prefix)) return i;
    return -1;
}

void DeselectAll(pui::Control& list) {
    for (int i : list.GetSelItems())
        list.SetSelected(i, false);
}

// Each token of typed box numbers whose value lies in 1..count selects
// entry value - 1.
void SelectNumbers(pui::Control& list, const char* text, int count) {
    const char* cur = text ? text : "";
    char token[kMarkTokenMax + 1];
    while (*cur) {
        // The call moves cur past the token it reads, which is what ends the loop. Empty tokens
        // are passed over. With count 6, typed numbers 2, 5 and 9 select rows 1 and 4, and the 9
        // is ignored.
        if (!Ans_NextListToken(token, &cur, kMarkTokenMax) || !token[0]) continue;
        // A token that does not start with a number gives 0, which the range test below rejects.
        const int n = std::atoi(token);
        if (n >= 1 && n <= count) list.SetSelected(n - 1, true);
    }
}

} // namespace

// The handlers look the session up at each event instead of keeping a pointer, since it may be
// gone or replaced by then. A protected form (bit 0 of protection) ignores both picks and
// double-clicks.
CDEntAnsView::CDEntAnsView() : Dialog(1017) {
    auto pick = [this] {
        ENTRY_SESSION* s = Ent_Session();
        if (s && !(s->protection & 1)) PickSelection();
    };
    // Posted rather than sent, so the step runs after the click handling has returned. The form
    // view then has the edit pane commit the answer and moves on only if it was accepted.
    auto next = [] {
        ENTRY_SESSION* s = Ent_Session();
        if (s && !(s->protection & 1) && s->formView && pui::IsWindow(s->formView))
            s->formView->PostMessage(WM_DENT_NEXTPOS);
    };
    for (int id : {int(kSingleList), int(kMultiList)}) {
        On(pui::Notify::SelChange, id, pick);
        On(pui::Notify::DblClick, id, next);
    }
    On(pui::Notify::Clicked, kRefresh, [] {
        ENTRY_SESSION* s = Ent_Session();
        if (auto* frame = s ? dynamic_cast<pui::CmdTarget*>(s->split) : nullptr)
            frame->OnCommand(kCmdRefreshLists);
    });
}

// Clears the session's pointer only while it still names this pane, so a pane registered later is
// not lost.
CDEntAnsView::~CDEntAnsView() {
    if (ENTRY_SESSION* s = Ent_Session())
        if (s->pickPane == this) s->pickPane = nullptr;
}

// Lists and button stay hidden until the first Refresh knows the question.
bool CDEntAnsView::OnInitDialog() {
    if (ENTRY_SESSION* s = Ent_Session()) s->pickPane = this;
    for (int id : {int(kSingleList), int(kMultiList), int(kRefresh)})
        ShowItem(id, false);
    return true;
}

// kSingleList is the even number 3456, so setting its low bit gives 3457, the multiple list.
// Without a session the single list is used.
int CDEntAnsView::ListInUse() const {
    const ENTRY_SESSION* s = Ent_Session();
    return kSingleList | (s && (s->listMode & 1) ? 1 : 0);
}

// Records distances that stay fixed when the pane is resized. buttonRise_ runs from the pane's
// bottom to the button's top, leaving one margin under the button; freeBelow_ adds a second margin
// between list and button.
void CDEntAnsView::MeasureLayout() {
    const pui::Rect list = Item(kSingleList).GetRect(), button = Item(kRefresh).GetRect();
    margin_ = list.left;
    listTop_ = list.top;
    buttonLeft_ = button.left;
    buttonRise_ = button.Height() + margin_;
    freeBelow_ = button.Height() + 2 * margin_;
}

void CDEntAnsView::LayOut(int cx, int cy) {
    // A size message can arrive before the controls exist or before MeasureLayout has run; the
    // fields are then still -1 and nothing is moved.
    if (!FindItem(kSingleList) || margin_ <= 0 || listTop_ <= 0) return;
    const int w = std::max(100, cx - 2 * margin_);
    // The height never drops below 25. With listTop_ 30 and freeBelow_ 40, a pane 300 high gives a
    // list of 230, while one 90 high would leave 20 and gets 25.
    const int h = cy - freeBelow_ - listTop_ > 24 ? cy - freeBelow_ - listTop_ : 25;
    const pui::Rect r{margin_, listTop_, margin_ + w, listTop_ + h};
    // The three share one rectangle, so Refresh can swap them by showing and hiding alone.
    for (int id : {int(kSingleList), int(kMultiList), int(kNoList)})
        Item(id).Move(r);
    pui::Control& b = Item(kRefresh);
    const pui::Rect old = b.GetRect();
    b.Move(pui::Rect{buttonLeft_, cy - buttonRise_, buttonLeft_ + old.Width(),
                     cy - buttonRise_ + old.Height()});
}

intptr_t CDEntAnsView::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case pui::kMsgSize:
        LayOut(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        return 0;
    case WM_DENT_REFRESH:
        Refresh();
        return 1;
    case WM_DENT_MARKLIST:
        // The text is read during the call and the pointer is not kept, so it has to stay valid
        // only until the message returns.
        Mark(reinterpret_cast<const char*>(lParam));
        return 1;
    default:
        return Dialog::OnMessage(msg, wParam, lParam);
    }
}

// ---- the refresh ----

void CDEntAnsView::Refresh() {
    ENTRY_SESSION* s = DEnt_OpenSession();
    if (!s) return;
    DOCUMENT* d = nullptr;
    int q = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, &d, &q, &qst, &sc);
    // Without a valid tile reference the pane keeps what it shows.
    if (!(s->ref.kindWord & TILE_REF_VALID)) return;
    const bool voided = DEnt_FormVoided(s);
    const bool skipped = s->curTile > 0 && Ent_TileSkipped(s, s->curTile);
    const bool ending = (s->state & ENT_ST_ENDING) != 0;
    // A protected form takes no picks: it shows no list either.
    const bool prot = (s->protection & 1) != 0;
    const bool refList = sc && qst && DEnt_HasRefList(s, sc);
    ANS_VALUE_LIST* answers = nullptr;
    int problem = 0;
    if (refList) {
        answers = Qst_GetWritAnsList(const_cast<QST_RCD*>(qst), 1);
        problem = answers ? AnsList_Problem(answers) : kNoAnsList;
    }

    // Any one of these conditions blanks the pane. If it is blank already, only the rows are
    // cleared.
    if (!d || voided || skipped || ending || prot || problem) {
        pui::Control& none = Item(kNoList);
        if (!none.IsShown()) {
            none.SetText("");
            none.Show(true);
            pui::Control& list = Item(ListInUse());
            list.Show(false);
            list.Enable(false);
        }
        Item(ListInUse()).ResetContent();
    } else {
        ShowItem(kNoList, false);
        const uint8_t mode = DEnt_TakesSeveral(sc) ? 1 : 0;
        // The old list is hidden before the bit changes, because ListInUse reads that bit and
        // would afterwards name the new list. The other bits of listMode are kept.
        if (mode != (s->listMode & 1)) {
            pui::Control& old = Item(ListInUse());
            old.Show(false);
            old.Enable(false);
            s->listMode = uint8_t((s->listMode & ~1) | mode);
            EnableItem(ListInUse(), true);
        }
        pui::Control& list = Item(ListInUse());
        list.Show(true);
        list.Enable(true);
        list.ResetContent();
    }

    std::string title;
    bool refShown = false;
    if (d && !voided && !skipped && !ending && !prot && qst && sc) {
        pui::Control& list = Item(ListInUse());
        char line[400];
        const int kind = Scale_Kind(sc);
        if (refList) {
            // A list with a problem counts as empty here: the pane stays blank, but the title and
            // the refresh button still appear, so the user can ask for a rebuild.
            const int n = problem ? 0 : Tally_AnsListCount(answers);
            for (int i = 1; i <= n; i++) {
                std::string entry;
                switch (AnsList_Kind(answers)) {
                case SC_NUMBERS:
                    line[0] = 0;
                    Scale_FmtNumber(line, Tally_GetAnsListNum(answers, i), sc->numFmt);
                    entry = line;
                    break;
                case SC_DATETIME: {
                    DATETIME_ANS v{};
                    Tally_GetAnsListDateTime(answers, &v, i);
                    line[0] = 0;
                    Scale_FmtDateTimeAns(&sc->dtFmt, &v, line);
                    entry = line;
                    break;
                }
                default:
                    entry = PlainCut(Tally_GetAnsListText(answers, i), 80);
                    break;
                }
                // Entries that come out empty get no row, so row and list index can differ here;
                // Mark finds these rows by their text instead.
                if (!entry.empty()) list.AddString(entry);
            }
            if (n > 0) {
                std::snprintf(line, sizeof line, "Answers (%d) Reference:", n);
                title = line;
            } else {
                title = "Answer Reference List:";
            }
            refShown = true;
        } else if (DEnt_IsBoxScale(sc) && DEnt_NumberedBoxes(d)) {
            DEnt_GoToGridCell(s);
            const int n = DEnt_PosCount(&s->ref);
            for (int p = 0; p < n; p++) {
                char label[300] = "";
                Qst_AnsPosLabel(&s->ref, p, sc, d, 4, label, sizeof label, nullptr);
                // Positions count from 0 but are shown and typed from 1: row 2 reads "3 = ...",
                // and picking it sends "3".
                std::snprintf(line, sizeof line, "%d = %s", p + 1, PlainCut(label, 200).c_str());
                list.AddString(line);
            }
            title = "Checkbox Number:";
        } else if (kind == SC_CHECKBOX || kind == SC_RANK) {
            const QSTNR_SETTINGS* qs = d->qstnr;
            const SC_ANS_LABELS labels = {qs ? qs->other : nullptr, qs ? qs->noAnswer : nullptr};
            const int n = Scale_GetAnsPosCount(sc);
            for (int i = 1; i <= n; i++) {
                std::snprintf(line, sizeof line, "%d-", i);
                list.AddString(std::string(line) +
                               PlainCut(Scale_GetBoxLabel(sc, i, d->language, &labels), 40));
            }
            title = "Answers:";
        } else if (kind == SC_RATING) {
            // Row 0 is rateMin, so row plus rateMin gives the value; on a scale from 3 to 7, row 2
            // is 5.
            for (int v = sc->rateMin; v <= sc->rateMax; v++)
                list.AddString(std::to_string(v));
            // The not-applicable row follows the last step and takes the next number. On a scale
            // from 1 to 5 it is row 5 with number 6, which the same row plus rateMin sum yields.
            if (Scale_HasNa(sc)) {
                const QSTNR_SETTINGS* qs = d->qstnr;
                const SC_ANS_LABELS labels = {qs ? qs->other : nullptr,
                                              qs ? qs->noAnswer : nullptr};
                std::snprintf(line, sizeof line, "%d - %s", sc->rateMax + 1,
                              PlainCut(Scale_GetNaLabel(sc, &labels), 200).c_str());
                list.AddString(line);
            }
            title = "Answers:";
        }
    }
    // Set in every case, so an empty title wipes the one of the previous question.
    SetItemText(kTitle, title);
    ShowItem(kRefresh, refShown);
    EnableItem(kRefresh, refShown);
}

// ---- marking what is typed ----

void CDEntAnsView::Mark(const char* text) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    const SCALE_RCD* sc = nullptr;
    DOCUMENT* d = nullptr;
    Ent_GetCurQst(s, &d, nullptr, nullptr, &sc);
    pui::Control& list = Item(ListInUse());
    // While the blank pane is up the list is hidden and there is nothing to mark.
    if (!sc || !list.IsShown()) return;
    const bool several = (s->listMode & 1) != 0;
    const bool other = DEnt_IsOtherText(s);
    const int kind = Scale_Kind(sc);
    const std::string t = Trimmed(text);
    // Tested before the scale kinds, since numbered entry counts the rows of the list, not the
    // boxes of the scale. The Other text is left to the text matching below.
    if (DEnt_NumberedBoxes(d) && DEnt_IsBoxScale(sc) && !other) {
        if (several) {
            DeselectAll(list);
            SelectNumbers(list, text, list.GetCount());
        } else {
            const int n = std::atoi(t.c_str());
            list.SetCurSel(n >= 1 && n <= list.GetCount() ? n - 1 : -1);
        }
        return;
    }
    if (several) {
        DeselectAll(list);
        if (kind == SC_CHECKBOX && !other) {
            SelectNumbers(list, text, Scale_GetAnsPosCount(sc));
            return;
        }
        const char* cur = text ? text : "";
        char token[kScAnsTokenMax + 1];
        while (*cur) {
            // Tokens that the scale's parser reports as unusable, and empty ones, are passed over;
            // each of the rest selects the first row that begins with it.
            if (Scale_NextAnsToken(&cur, 1, 0, token) != 0 || !token[0]) continue;
            const int i = FindPrefix(list, token);
            if (i >= 0) list.SetSelected(i, true);
        }
        return;
    }
    int sel = -1;
    if (other || kind == SC_WRITTEN || kind == SC_NUMBERS || kind == SC_DATETIME) {
        sel = FindPrefix(list, text ? text : "");
    } else if (kind == SC_RATING) {
        const int v = std::atoi(t.c_str());
        // A not-applicable choice extends the range by one. Empty text is tested apart because
        // atoi turns it into 0, which could be a real step.
        const int top = sc->rateMax + (Scale_HasNa(sc) ? 1 : 0);
        if (!t.empty() && v >= sc->rateMin && v <= top) sel = v - sc->rateMin;
    } else if (kind == SC_CHECKBOX || kind == SC_RANK) {
        const int n = std::atoi(t.c_str());
        if (n >= 1 && n <= Scale_GetAnsPosCount(sc)) sel = n - 1;
    }
    list.SetCurSel(sel);
}

// ---- picking ----

void CDEntAnsView::PickSelection() {
    // The reverse of Mark: rows become the text a user would have typed, by the same cases.
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    DOCUMENT* d = nullptr;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s, &d, nullptr, nullptr, &sc);
    if (!sc) return;
    pui::Control& list = Item(ListInUse());
    const bool other = DEnt_IsOtherText(s);
    const int kind = Scale_Kind(sc);
    std::string text;
    if (s->listMode & 1) {
        const std::vector<int> picked = list.GetSelItems();
        // With nothing selected no message goes out, so the answer box keeps its text.
        if (picked.empty() || int(picked.size()) > kMaxPicked) return;
        for (int i : picked) {
            // Boxes go out as numbers with a space after each: rows 0 and 2 give "1 3 ". Other
            // entries go out as their row text, joined by "; ".
            if (kind == SC_CHECKBOX && !other) {
                text += std::to_string(i + 1) + " ";
            } else {
                if (!text.empty()) text += "; ";
                text += list.GetItemText(i);
            }
        }
    } else {
        const int i = list.GetCurSel();
        if (i < 0) return;
        // Numbered-box entry lists the positions of the area: the pick is
        // the position, whatever the scale's steps.
        if (DEnt_NumberedBoxes(d) && DEnt_IsBoxScale(sc) && !other)
            text = std::to_string(i + 1);
        else if (kind == SC_RATING)
            text = std::to_string(i + sc->rateMin);
        else if ((kind == SC_CHECKBOX || kind == SC_RANK) && !other)
            text = std::to_string(i + 1);
        else
            text = list.GetItemText(i);
    }
    // Has to be sent, not posted: the pointer leads into a local string that is gone once this
    // method returns.
    if (!text.empty() && s->editPane && pui::IsWindow(s->editPane))
        s->editPane->SendMessage(WM_DENT_SETANS, 0, reinterpret_cast<intptr_t>(text.c_str()));
}
