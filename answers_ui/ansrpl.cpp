/*
 * Replaces chosen answers to one question with another answer, or with no answer, in the forms of
 * the open survey data file. AnsRpl_RunDlg takes the current question from the entry session and
 * fills the dialog's fields before DoModal, because OnInitDialog builds its lines from them. The
 * answer list, the new-answer combo and full_ are filled in step, with "[no answer]" last, and
 * Replace relies on both that order and that last place. OnOK hands over to Replace, which checks
 * the choice, asks for confirmation, walks the forms one at a time and ends with a summary of
 * counts.
 */
#include "answers_ui/ansrpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "answers/ans_access.h"
#include "answers/sdf.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/ent_session.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "platform/ui/seam.h"
#include "platform/ui/system.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "report/anslist.h"
#include "tiles/skip.h"
#include "tiles/tile_listops.h"
#include "tiles/tile_refs.h"
#include "util/progress.h"
#include "util/renum.h"

namespace {

// The password settings that a new answer to question q must pass: the
// project's, while they are active for q and the session tests passwords.
const PWD_QST* PwdFor(int q) {
    // A null result stands for no password test, so callers can pass it straight on to
    // Scale_CheckAnsText.
    const SURVEY_DATA_FILE* f = Ans_SdfSession();
    if (f && f->noPwdTest) return nullptr;
    return Qst_GetPwdQstFor(Qst_ProjectStore(), q);
}

enum : int {
    kQstText = 4292,
    kAnsList = 2607,
    kNewCombo = 2362,
    kTypeButton = 4290,
    kTypeEdit = 4291,
    kRebuild = 2608,
};

constexpr const char* kCaption = "Answer Replace";
// The warning in Replace spells this number out in its text, so the two must change together.
constexpr int kMaxLines = 250;
// Serves both as the limit of the edit control and as the cut Replace makes on the typed text
// before trimming it.
constexpr int kTypedMax = 200;
// Result codes of the scale's checks that the summary counts, -3 to -13.
constexpr int kFirstRefusal = -3, kRefusals = 11;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

void Warn(pui::Wnd* owner, const std::string& text) {
    pui::MessageBox(owner, text, kCaption, pui::kMbOk | pui::kMbIconWarning);
}

// The three dots count towards n: with n = 40, a text of 50 characters keeps its first 37 and
// gains "...", while one of exactly 40 is left whole.
std::string Cut(const std::string& t, int n) {
    if (int(t.size()) <= n) return t;
    return t.substr(0, size_t(std::max(n - 3, 0))) + "...";
}

// A text of nothing but blanks comes back empty, which Replace then takes as "[no answer]".
std::string Trimmed(const std::string& t) {
    const size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

// Compares without regard to case, so picking "Yes" also matches a form that holds "YES". A null
// pointer counts as an empty text.
bool SameText(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a ? a : "", b ? b : "") == 0;
}

// The entry session's own document, where one is loaded, goes before the project's. The number d
// counts from 1, so document 3 is entryDocs[2]; a number outside the list goes on to Proj_GetDoc.
DOCUMENT* QstnrDoc(int d) {
    DOC_LIST* l = App_DocList();
    if (l && l->entryDocs && d >= 1 && d <= l->count && l->entryDocs[d - 1].doc)
        return l->entryDocs[d - 1].doc;
    return Proj_GetDoc(l, d);
}

// The list line of a stored coded answer: a single-answer checkbox keeps
// its Other box as 254 and its n/a box as 253; the lines go by answer
// position (a rating's n/a reads 253, as its line does).
int LinePos(const SCALE_RCD* sc, int kind, int value) {
    if (kind != SC_CHECKBOX) return value;
    const int count = Scale_GetAnsPosCount(sc);
    for (int i = 1; i <= count; ++i) {
        if (value == 254 && Scale_IsOtherPos(sc, i)) return i;
        if (value == 253 && Scale_IsNaPos(sc, i)) return i;
    }
    return value;
}

} // namespace

CAnsReplace::CAnsReplace(pui::Wnd* parent) : Dialog(1016, parent) {
    On(pui::Notify::Clicked, kTypeButton, [this] {
        typeMode = !typeMode;
        ShowTypeMode();
    });
}

// Frees the list that the dialog collected itself. A list that writAns borrowed from the question
// store is not the dialog's to free.
CAnsReplace::~CAnsReplace() {
    if (ownList_) Tally_FreeAnsList(&ownList_);
}

// Keeps one row number valid for all three containers: row i of the list, row i of the combo and
// full_[i] describe the same answer. Adding a line to just one of them would make Replace read the
// wrong text.
void CAnsReplace::AddLine(const std::string& listText, const std::string& comboText, int data,
                          const std::string& full) {
    Item(kAnsList).AddString(listText, data);
    Item(kNewCombo).AddString(comboText, data);
    full_.push_back(full);
}

bool CAnsReplace::OnInitDialog() {
    char head[400];
    std::snprintf(head, sizeof head, "Q%d%s: ", qstNum, otherText ? "[Other]" : "");
    // The limit includes the prefix already in head: "Q12: " is 5 characters long, so the limit
    // passed is 205, well inside the 400 bytes.
    if (qst) Qst_CatRptLabelAnsi(qst, head, int(std::strlen(head)) + 200);
    SetItemText(kQstText, head);

    full_.clear();
    const SCALE_RCD* sc = scale;
    if (!otherText && (kind == SC_CHECKBOX || kind == SC_RANK)) {
        const int count = Scale_GetAnsPosCount(sc);
        // The last position is taken as the Other box. Its list line has its own wording because
        // Replace leaves that box checked on forms that hold a written other text, while the combo
        // shows the plain label.
        const bool other = kind == SC_CHECKBOX && Scale_HasOther(sc);
        for (int i = 1; i <= count; ++i) {
            const char* label = Scale_GetBoxLabel(sc, i, 0, nullptr);
            char line[80];
            std::snprintf(line, sizeof line, "%d-", i);
            U()->StrCatEllipsis(line, label ? label : "", int(std::strlen(line)) + 40);
            const std::string text = line;
            AddLine(other && i == count ? "Other box (if no written other)" : text, text, i, text);
        }
    } else if (!otherText && kind == SC_RATING) {
        // The item data is the rating itself, not the row: a scale from 0 to 4 has data 0 in row
        // 0, one from 1 to 5 has data 1 there.
        for (int v = sc->rateMin; v <= sc->rateMax; ++v) {
            const std::string t = std::to_string(v);
            AddLine(t, t, v, t);
        }
        if (Scale_HasNa(sc)) {
            const char* na = Scale_GetNaLabel(sc, nullptr);
            AddLine(na ? na : "", na ? na : "", 253, na ? na : "");
        }
    } else if (textAns) {
        // Without a list from the store, the answers are collected here and ownList_ keeps the
        // ownership; writAns is then just a second pointer to it.
        if (!writAns) {
            Tally_CollectAnsList(&ownList_, qstNum, 0, 1);
            writAns = ownList_;
        }
        const int n = Tally_AnsListCount(writAns);
        for (int i = 1; i <= n; ++i) {
            std::string t;
            if (AnsList_IsText(writAns)) {
                const char* s = Tally_GetAnsListText(writAns, i);
                t = s ? s : "";
            } else if (kind == SC_NUMBERS) {
                char out[64] = "";
                Scale_FmtNumber(out, Tally_GetAnsListNum(writAns, i), sc->numFmt);
                t = out;
            } else if (kind == SC_DATETIME) {
                DATETIME_ANS dt{};
                Tally_GetAnsListDateTime(writAns, &dt, i);
                char out[128] = "";
                Scale_FmtDateTimeAns(&sc->dtFmt, &dt, out);
                t = out;
            }
            // Empty entries get no line, since "[no answer]" covers them. From then on the item
            // data i runs ahead of the row number, so rows must not be used as list indexes.
            if (t.empty()) continue;
            // Cuts the display alone; full_ gets the whole text, which is what Replace compares
            // and stores.
            const std::string shown = AnsList_IsText(writAns) ? Cut(t, 80) : t;
            AddLine(shown, shown, i, t);
        }
    }
    // Must stay the last line added: Replace recognises it by its row, GetCount() - 1, in the list
    // and in the combo.
    AddLine("[no answer]", "[no answer]", kNoAnswer, "");
    Item(kNewCombo).SetCurSel(0);

    ShowItem(kTypeButton, textAns != 0);
    ShowItem(kRebuild, textAns != 0);
    if (textAns) {
        CheckItem(kRebuild, 1);
        // The edit box takes the combo's place on the dialog, and ShowTypeMode shows one of the
        // two at a time.
        Item(kTypeEdit).Move(Item(kNewCombo).GetRect());
        Item(kTypeEdit).SetLimit(kTypedMax);
    }
    ShowTypeMode();
    return true;
}

void CAnsReplace::ShowTypeMode() {
    const bool typing = typeMode != 0;
    ShowItem(kTypeEdit, typing);
    ShowItem(kNewCombo, !typing);
    SetItemText(kTypeButton, typing ? "To Pick Answer" : "To Type Answer");
}

void CAnsReplace::OnOK() {
    if (Replace()) EndDialog(pui::kIdOk);
}

// Returns 0 to keep the dialog open, after a refused choice or a declined confirmation, and 1 to
// close it. The 1 does not mean success: it is also returned when there is no session or data file
// and when the run stops on a file error.
int CAnsReplace::Replace() {
    pui::Control& list = Item(kAnsList);
    const std::vector<int> picked = list.GetSelItems();
    if (picked.empty()) {
        Warn(this, "No answers are selected for replacement");
        return 0;
    }
    if (int(picked.size()) > kMaxLines) {
        Warn(this, "More than 250 answers are selected for replacement.");
        return 0;
    }
    const int last = list.GetCount() - 1;
    const bool replaceEmpty = std::find(picked.begin(), picked.end(), last) != picked.end();
    const bool boxOther = !otherText && kind == SC_CHECKBOX && Scale_HasOther(scale);
    // Without an Other box this is -1, a value no box position takes, so the later comparisons
    // with b never hold.
    const int otherPos = boxOther ? Scale_GetAnsPosCount(scale) : -1;

    // The new answer.
    std::string newText;
    int newCode = kNoAnswer;
    bool none = false;
    if (typeMode) {
        newText = Trimmed(GetItemText(kTypeEdit).substr(0, kTypedMax));
        none = newText.empty();
        // Tests a typed answer once before any form is touched, so an unusable one keeps the
        // dialog open. Written other text is left to the check made per form.
        if (!none && !otherText) {
            ANS_CHECK_OPTS opts{};
            const int rc =
                Scale_CheckAnsText(scale, newText.c_str(), 0, 0, PwdFor(qstNum), &opts, nullptr);
            if (rc < -1) {
                char why[400] = "";
                Scale_GetAnsErrText(scale, rc, qst ? qst->minAns : 0, qst ? qst->maxAns : 0, why);
                Warn(this, std::string("Answer cannot be used for this question ") + why);
                return 0;
            }
        }
    } else {
        pui::Control& combo = Item(kNewCombo);
        // With nothing selected in the combo, the first line is used.
        const int sel = std::max(combo.GetCurSel(), 0);
        newCode = int(combo.GetItemData(sel));
        none = sel == combo.GetCount() - 1;
        if (!none)
            newText = size_t(sel) < full_.size() ? full_[size_t(sel)] : combo.GetItemText(sel);
    }
    // Set when the Other box is among the picked lines. Each form's written other text must then
    // be looked up, because a box with text behind it stays checked.
    bool keepOther = false;
    for (int i : picked)
        if (boxOther && int(list.GetItemData(i)) == otherPos) keepOther = true;

    // The confirmation.
    const int forms = Ans_GetFormCount();
    char t[300];
    std::snprintf(t, sizeof t,
                  "(Backup first?)\r\n\r\nQ%d for all %ld forms will have the answer(s):\r\n    ",
                  qstNum, long(forms));
    std::string ask = t;
    for (size_t i = 0; i < picked.size() && i < 4; ++i) {
        if (i) ask += "\r\n    ";
        ask += Cut(list.GetItemText(picked[i]), 40);
    }
    if (picked.size() > 4) {
        std::snprintf(t, sizeof t, "\r\n       and %d more.", int(picked.size() - 4));
        ask += t;
    }
    ask += "\r\n\r\nreplaced with:\r\n    ";
    ask += Cut(none ? std::string("[no answer]") : newText, 40);
    ask += "\r\n\r\nGo ahead with the replacements?";
    if (pui::MessageBox(this, ask, kCaption, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return 0;

    // The run.
    ENTRY_SESSION* s = Ent_Session();
    SURVEY_DATA_FILE* file = Ans_SdfSession();
    if (!s || !file) return 1;
    // From here on, every way out has to clear this flag again, as both the failure return and the
    // normal end do.
    s->state |= ENT_ST_ENDING;
    if (s->formView) s->formView->Invalidate();
    if (s->editPane) s->editPane->SendMessage(WM_DENT_REFRESH);
    // Progress is shown from 101 forms up; below that fp stays null, which is why its uses are
    // guarded.
    FILE_PROGRESS* fp = forms > 100 ? Proj_GetFileProgress() : nullptr;
    if (fp) fp->StartFP(static_cast<MV_HWND>(this), forms, "Replacing Answers", "", "");

    // The texts and codes of the selected lines.
    std::vector<std::string> texts;
    std::vector<int> codes;
    for (int i : picked) {
        // The "[no answer]" line has no text or code to compare; replaceEmpty stands for it.
        if (i == last) continue;
        texts.push_back(size_t(i) < full_.size() ? full_[size_t(i)] : list.GetItemText(i));
        codes.push_back(int(list.GetItemData(i)));
    }
    auto isPicked = [&codes](int code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    const bool multi = !otherText && kind == SC_CHECKBOX && Scale_IsMulti(scale);
    const int part = otherText ? 1 : 0;
    const int codeAnswer = !textAns && !none;
    std::string base;
    // With 1 the answer text holds position or rating numbers such as "3", with 0 it holds the
    // answer's own wording. The check and the store call must get the same value for the same
    // text.
    int digits = textAns ? 0 : 1;
    if (!none) base = textAns ? newText : std::to_string(newCode);
    // The n/a box of a rating scale is given by its label.
    if (!none && !textAns && kind == SC_RATING && newCode == 253) {
        const char* na = Scale_GetNaLabel(scale, nullptr);
        base = na ? na : "";
        digits = 0;
    }

    long replaced = 0, skipChanged = 0, protectedForms = 0, voided = 0, passed = 0, missing = 0,
         keptOther = 0;
    long refused[kRefusals] = {};
    // Passed by address to Ent_ReadFormInfo for form after form and freed once after the loop.
    // Errors inside the loop therefore break instead of returning, so that this block and the
    // progress display are released.
    int16_t* skips = nullptr;
    bool failed = false;
    for (int n = 1; n <= forms && !failed; ++n) {
        if (fp) fp->DoBump(1);
        int doc = 0, prot = 0, gone = 0;
        if (int rc = Ent_ReadFormInfo(s, n, &doc, &prot, &gone, &skips)) {
            Ent_FileError(s, rc);
            failed = true;
            break;
        }
        if (prot) {
            ++protectedForms;
            continue;
        }
        if (gone) {
            ++voided;
            continue;
        }
        DOCUMENT* d = QstnrDoc(doc);
        // A form whose number names no questionnaire holds no question.
        const bool qstnr =
            d && d->body && Doc_Kind(d) == DOC_QSTNR && Tile_ListType(d->body) == TILE_LIST_QST;
        const int tile = qstnr ? Tile_FindQst(d->body, qstNum) : 0;
        if (tile <= 0) {
            ++missing;
            continue;
        }
        // Tiles count from 1 and entries take two bytes, so tile 5 needs a block of at least 10
        // bytes before skips[4] may be read. A positive entry marks the tile as passed over on
        // this form.
        if (skips && long(tile) * 2 <= projutil::Size(U(), skips) && skips[tile - 1] > 0) {
            ++passed;
            continue;
        }
        bool hasOtherText = false;
        if (keepOther) {
            const char* ot = nullptr;
            hasOtherText = Ans_GetAnsText(qstNum, 1, n, 0, &ot) == 0 && ot && *ot;
            if (hasOtherText) ++keptOther;
        }
        // A fresh copy for each form, since the multiple-answer branch rewrites it with that
        // form's own boxes.
        std::string text = base;
        bool match = false;
        if (textAns) {
            const char* got = nullptr;
            const int rc = Ans_GetAnsText(qstNum, part, n, 0, &got);
            const bool empty = rc != 0 || !got || !*got;
            if (replaceEmpty)
                match = empty;
            else if (!empty)
                for (const std::string& w : texts)
                    if (SameText(got, w.c_str())) match = true;
        } else if (multi) {
            const uint8_t* bits = nullptr;
            const int rc = Ans_GetMultiAnsBits(qstNum, 0, n, &bits);
            if (replaceEmpty) {
                match = rc != 0;
            } else if (rc == 0 && bits) {
                // Rebuilds the whole set of boxes so that unpicked ones survive. Box b is bit (b -
                // 1) % 8 of byte (b - 1) / 8, so box 10 is bit 1 of byte 1. With boxes 2 and 5
                // checked, replacing 2 by 7 gives " 5 7"; replacing 2 by 5 gives " 5", as the two
                // fall together.
                uint8_t old[32], now[32] = {};
                std::memcpy(old, bits, sizeof old);
                for (int b = 1; b <= 256; ++b) {
                    if (!(old[(b - 1) / 8] & (1u << ((b - 1) % 8)))) continue;
                    int put = b;
                    if (isPicked(b) && !(b == otherPos && hasOtherText))
                        put = codeAnswer ? newCode : 0;
                    if (put >= 1 && put <= 256)
                        now[(put - 1) / 8] |= uint8_t(1u << ((put - 1) % 8));
                }
                // An unchanged set is no match, which spares the form a write and keeps it out of
                // the count.
                if (!BitsAreEqual(old, now, 256)) {
                    match = true;
                    text.clear();
                    for (int b = 1; b <= 256; ++b)
                        if (now[(b - 1) / 8] & (1u << ((b - 1) % 8)))
                            text += " " + std::to_string(b);
                }
            }
        } else {
            int value = 0;
            const int rc = Ans_GetCodedAns(qstNum, 0, n, &value);
            value = LinePos(scale, kind, value);
            if (replaceEmpty)
                match = rc != 0;
            else if (rc == 0)
                match = isPicked(value) && !(value == otherPos && hasOtherText);
        }
        if (!match) continue;
        // An empty text clears the answer and goes to the store without a check. Others are
        // checked here form by form, because a rebuilt set of boxes differs between forms and now
        // has the question's minimum and maximum to meet.
        if (!text.empty()) {
            ANS_CHECK_OPTS opts{};
            if (qst) {
                opts.minAns = qst->minAns;
                opts.maxAns = qst->maxAns;
            }
            const int rc = Scale_CheckAnsText(scale, text.c_str(), part, digits,
                                              part ? nullptr : PwdFor(qstNum), &opts, nullptr);
            if (rc < -2) {
                // Turns the code into an array index: -3 goes to 0, -5 to 2 and -13 to 10. The
                // test keeps a lower code from indexing past the end.
                if (rc >= kFirstRefusal - kRefusals + 1) ++refused[kFirstRefusal - rc];
                continue;
            }
        }
        const int rc = Ans_SdfSetAnsText(file, qstNum, part, digits, text.c_str(), 0, 1, 1);
        if (rc > 0) {
            Ent_FileError(s, rc);
            failed = true;
            break;
        }
        ++replaced;
        // Writes the changed form before the loop moves on to the next one. After an error the run
        // stops, and the forms already written keep their new answers.
        if (Ans_SdfIsFormChanged(file)) {
            if (int w = Ans_SdfWriteForm(file)) {
                Ent_FileError(s, w);
                failed = true;
                break;
            }
        }
        if (d->body && Skip_UsesQst(d->body, qstNum)) ++skipChanged;
    }
    if (skips) skips = projutil::FreeBlk(U(), skips);
    if (fp && fp->IsStarted()) fp->EndFP();
    if (failed) {
        if (Ent_Session()) Ent_Session()->state &= uint16_t(~ENT_ST_ENDING);
        return 1;
    }
    if (IsItemChecked(kRebuild) && textAns) {
        // The stored lists still show the old answers, so they are dropped before being rebuilt. A
        // writAns borrowed from the store must not be read after this point.
        Qst_FreeAllWritAnsLists(Qst_ProjectStore());
        Ent_RebuildAnsLists(s);
    }

    std::snprintf(t, sizeof t, "Completed replacements in %ld forms of %ld in database.", replaced,
                  long(forms));
    std::string sum = t;
    // Each text is used as a format with its count as the one argument, so a new line needs
    // exactly one %ld. Lines with a zero count are left out.
    const struct {
        long count;
        const char* text;
    } lines[] = {{skipChanged, "\r\n    %ld forms changed a skip/branch tile"},
                 {protectedForms, "\r\n    %ld forms were protected"},
                 {voided, "\r\n    %ld were voided or deleted"},
                 {passed, "\r\n    %ld form's tile were passed over by skip/branch"},
                 {missing, "\r\n    %ld forms did not contain the question"},
                 {keptOther, "\r\n    %ld forms with other blank text kept box checked"}};
    bool any = false;
    for (long r : refused)
        any = any || r;
    for (const auto& l : lines)
        any = any || l.count;
    if (any) {
        sum += "\r\n\r\nSome forms skipped because:";
        for (const auto& l : lines) {
            if (!l.count) continue;
            std::snprintf(t, sizeof t, l.text, l.count);
            sum += t;
        }
        for (int i = 0; i < kRefusals; ++i) {
            if (!refused[i]) continue;
            char why[400] = "";
            // Reverses the index used while counting: entry 2 becomes code -5 again, to fetch its
            // wording.
            Scale_GetAnsErrText(scale, kFirstRefusal - i, qst ? qst->minAns : 0,
                                qst ? qst->maxAns : 0, why);
            std::snprintf(t, sizeof t, "\r\n    %ld not used because ", refused[i]);
            sum += t;
            sum += why;
        }
    }
    pui::MessageBox(this, sum, kCaption, pui::kMbOk);
    s->state &= uint16_t(~ENT_ST_ENDING);
    return 1;
}

// Beeps and opens nothing when the session has no current question with a scale; without a session
// it returns silently.
void AnsRpl_RunDlg(pui::Wnd* frame) {
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    int q = 0;
    const QST_RCD* qst = nullptr;
    const SCALE_RCD* sc = nullptr;
    if (!Ent_GetCurQst(s, nullptr, &q, &qst, &sc) || q <= 0 || !qst || !sc) {
        pui::Beep();
        return;
    }
    CAnsReplace dlg(frame);
    dlg.qstNum = q;
    dlg.qst = qst;
    dlg.scale = sc;
    dlg.kind = Scale_Kind(sc);
    // Inside an Other box's text, the question is handled as a text answer whatever the kind of
    // its scale, which is why textAns tests this first.
    dlg.otherText = DEnt_IsOtherText(s) ? 1 : 0;
    dlg.textAns =
        dlg.otherText || dlg.kind == SC_WRITTEN || dlg.kind == SC_NUMBERS || dlg.kind == SC_DATETIME
            ? 1
            : 0;
    if (dlg.textAns) {
        // The store's list where it keeps one; else the dialog collects the
        // answers of the forms itself.
        ANS_VALUE_LIST* l = Qst_GetWritAnsList(Qst_Get(Qst_ProjectStore(), q), 1);
        if (l && Tally_AnsListCount(l) > 0) dlg.writAns = l;
    }
    dlg.DoModal();
}
