/*
 * Deletes, voids or sets one answer in many forms at once, from two modal dialogs that share a
 * single record of the user's choices. Each dialog's OK handler checks that record and hands it to
 * MassEdit_Run, which works out the picked forms, then loads, confirms, changes and saves them one
 * at a time. The confirmation box reads its texts from the same record. A failure goes through
 * answer entry's own failure report, which closes answer entry, so after a run the dialogs look at
 * Ent_Session before touching anything else.
 */
#include "answers_ui/mass_edit.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers/sdf.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "appstate/appglob.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale_parse.h"
#include "resources/gdix_icons.h"
#include "util/progress.h"

using namespace projutil;

namespace {

enum : int {
    kAllForms = 4041,
    kRange = 4042,
    kFilter = 4043,
    kFromEdit = 4045,
    kToEdit = 4046,
    kFilterCombo = 4047,
    kFilterIns = 4048,
    kFilterMod = 4049,
    kFilterCpy = 2991,
    // Mass Delete's action radios; Mass Replace's question combo and answer.
    kDeleteRadio = 4050,
    kVoidRadio = 4051,
    // Shares its number with kDeleteRadio, which belongs to the other dialog. Code that serves
    // both dialogs must therefore use neither id.
    kQstCombo = 4050,
    kAnswerEdit = 4052,
    // The confirmation.
    kConfText1 = 4037,
    kConfText2 = 4038,
    kConfThis = 4040,
    kConfSkip = 3320,
    kConfAll = 3950,
};

// Used both as the edit control's limit and as the cut applied when the text is read back, so the
// two always agree.
constexpr int kAnswerMax = 2000;
// Source code of the run's reports of a pending error status.
constexpr uint16_t kSrcRun = 0x7118;

MORVELL_UTIL* U() {
    return App_GetUtil();
}

void Warn(const MASS_EDIT* m, pui::Wnd* owner, const char* text) {
    pui::MessageBox(owner, text, m->title, pui::kMbOk | pui::kMbIconWarning);
}

// Connects the pick controls of either dialog to its record.
void WirePick(MASS_EDIT* m, pui::Dialog* dlg) {
    // The index plus one becomes pickMode, so the order of this array must follow the numbering of
    // the pick modes, with 0 left for "nothing picked yet". The handlers keep plain pointers,
    // which hold because the record is a member of the dialog it is wired to.
    const int radios[] = {kAllForms, kRange, kFilter};
    for (int i = 0; i < 3; ++i)
        dlg->On(pui::Notify::Clicked, radios[i], [m, dlg, mode = int16_t(i + 1)] {
            m->pickMode = mode;
            MassEdit_ShowPickControls(m, dlg);
        });
    dlg->On(pui::Notify::SelChange, kFilterCombo, [m, dlg] { MassEdit_OnFilterChange(m, dlg); });
    dlg->On(pui::Notify::Clicked, kFilterIns, [m, dlg] { MassEdit_InsFilter(m, dlg); });
    dlg->On(pui::Notify::Clicked, kFilterMod, [m, dlg] { MassEdit_ModFilter(m, dlg); });
    dlg->On(pui::Notify::Clicked, kFilterCpy, [m, dlg] { MassEdit_CopyFilter(m, dlg); });
}

void SetPickIcons(pui::Dialog* dlg) {
    dlg->Item(kFilterIns).SetImage(GDIx_iconInsH());
    dlg->Item(kFilterMod).SetImage(GDIx_iconModH());
    dlg->Item(kFilterCpy).SetImage(GDIx_iconCamera());
}

// Rebuilds the combo from the current select list, so it has to run again whenever the Form
// Selects dialog has committed something.
void FillFilterCombo(MASS_EDIT* m, pui::Dialog* dlg) {
    Dlg_FillFormSelCombo(&dlg->Item(kFilterCombo), &m->formSel, 0);
}

// The Form Selects dialog in one of its modes; a committed select becomes
// the choice.
void RunFilterDlg(MASS_EDIT* m, pui::Dialog* dlg, int mode) {
    const int r = FormSel_RunDlg(dlg, mode, m->formSel);
    // A result of 0 means nothing was committed, and the earlier choice stays. Otherwise, if
    // select 3 was copied and the copy was committed as 7, 7 becomes the choice.
    if (r <= 0) return;
    m->formSel = int16_t(r);
    FillFilterCombo(m, dlg);
    MassEdit_ShowPickControls(m, dlg);
}

// The leading decimal integer of a range box's first 50 characters.
int32_t ReadRangeBox(pui::Dialog* dlg, int id) {
    const std::string t = dlg->GetItemText(id).substr(0, 50);
    // Text without a leading number reads as 0, which MassEdit_CheckPick then refuses; "12abc"
    // reads as 12. The clamp matters where long is wider than 32 bits, since a plain cast could
    // turn a huge entry into a small, plausible form number.
    const long v = std::strtol(t.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// Blank text gives an empty string. For "  ab " the first kept index is 2 and the last is 3, so
// the length is 3 - 2 + 1 = 2.
std::string Trimmed(const std::string& t) {
    const size_t a = t.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();
    return t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
}

// Ends the run when an error status is pending: answer entry's failure
// report shows it and closes answer entry.
bool StopOnPending() {
    // The code is read before Report is called, so the same value reaches both the report and
    // answer entry. A caller that gets true must leave at once, because the session it was working
    // with is closed.
    MORVELL_UTIL* u = U();
    if (!Pending(u)) return false;
    const uint16_t e = TopErr(u);
    Report(u, kSrcRun, e);
    Ent_FileError(Ent_Session(), e);
    return true;
}

// A failure code of the data file or the form select.
void FailRun(int code) {
    // A pending status is reported first under its own code; answer entry is then told the code of
    // the call that failed.
    MORVELL_UTIL* u = U();
    if (Pending(u)) Report(u, kSrcRun, TopErr(u));
    Ent_FileError(Ent_Session(), code);
}

// The run's own failure: something it needs is missing or not up to date.
void FailMissing() {
    Report(U(), kSrcRun, 0xD011);
    Ent_FileError(Ent_Session(), 0xD011);
}

// The first confirmation text of form n.
std::string FormText(const std::string& pattern, int n) {
    // The pattern is a printf format and must hold exactly one %ld and three %s, in that order. An
    // originator or date that can't be read leaves its place empty rather than failing the run.
    uint32_t flags = 0;
    Ans_GetFormFlags(n, &flags);
    const char* t = nullptr;
    std::string originator;
    if (Ans_GetAnsText(0, 1, n, -1, &t) == 0 && t) originator = t;
    char when[128] = "";
    DATETIME_ANS dt{};
    if (Ans_GetDateTimeAns(0, 2, n, &dt) == 0) {
        DATETIME_FMT fmt{};
        Ans_SetDefDateTimeFmt(&fmt);
        Scale_FmtDateTimeAns(&fmt, &dt, when);
    }
    // Sized from the parts: the originator has no fixed length, and the extra 64 bytes cover the
    // form number and the longer "Imported from".
    std::vector<char> out(pattern.size() + originator.size() + sizeof when + 64);
    std::snprintf(out.data(), out.size(), pattern.c_str(), long(n),
                  (flags & 0x8) ? "Imported from" : "Created by", originator.c_str(), when);
    return out.data();
}

// The refusal of an answer the question's scale does not take, with its
// reason.
std::string NotValidText(const MASS_EDIT* m, int rc) {
    QST_STORE* st = Qst_ProjectStore();
    // A question without a record gets limits of 0 and 0, and an empty reason falls back to the
    // general sentence, so the user is told something in every case.
    const QST_RCD* q = Qst_Get(st, m->question);
    char why[300] = "";
    Scale_GetAnsErrText(Qst_GetScale(st, m->question), rc, q ? q->minAns : 0, q ? q->maxAns : 0,
                        why);
    if (!why[0]) return "The answer is not valid for this question.";
    return std::string("The answer is not valid for this question (") + why + ").";
}

// One row per action, in the order delete, void, replace. The columns are the button for this
// form, the skip button, the button for all forms, and the caption.
const char* const kConfButtons[3][4] = {
    {"Delete Form", "Keep Form", "Delete All", "Confirming Deletion"},
    {"Void Form", "Keep Form", "Void All", "Confirming Voiding"},
    {"Set Answer", "Skip Form", "Set All", "Confirming Replacement"},
};

} // namespace

// The record owns the answer block that MassRpl_CheckInput makes with DupStr, so it is given back
// to the same allocator here.
MASS_EDIT::~MASS_EDIT() {
    if (answer) answer = FreeBlk(U(), answer);
}

// ---- the confirmation ----

CMassConf::CMassConf(pui::Wnd* parent) : Dialog(1372, parent) {
    // The buttons change no form. Each only ends the dialog with a code that MassEdit_Run acts on.
    On(pui::Notify::Clicked, kConfThis, [this] { EndDialog(MASS_CONF_THIS); });
    On(pui::Notify::Clicked, kConfSkip, [this] { EndDialog(MASS_CONF_SKIP); });
    On(pui::Notify::Clicked, kConfAll, [this] { EndDialog(MASS_CONF_ALL); });
}

bool CMassConf::OnInitDialog() {
    if (!edit) return true;
    // Turns the action into a row of kConfButtons; the clamp keeps the index inside the table's
    // three rows. The texts are fetched on every opening, which lets the run reuse one dialog
    // object for form after form.
    const int a = std::clamp<int>(edit->action, MASS_DELETE, MASS_REPLACE) - 1;
    SetItemText(kConfText1, edit->confirm1);
    SetItemText(kConfText2, edit->confirm2);
    SetItemText(kConfThis, kConfButtons[a][0]);
    SetItemText(kConfSkip, kConfButtons[a][1]);
    SetItemText(kConfAll, kConfButtons[a][2]);
    SetText(kConfButtons[a][3]);
    SetHelpTopic(edit->action == MASS_REPLACE ? 242 : 40);
    return true;
}

// ---- the pick ----

void MassEdit_InitPick(MASS_EDIT* m, pui::Dialog* dlg) {
    // Sets the starting range to the whole database, 1 to the form count, and clears the filter.
    // The caller must set pickMode first, because the last step enables controls by it.
    const int n = Ans_GetFormCount();
    m->firstForm = 1;
    m->lastForm = n;
    char t[80];
    std::snprintf(t, sizeof t, "All %ld Forms in Database", long(n));
    dlg->SetItemText(kAllForms, t);
    dlg->SetItemInt(kFromEdit, m->firstForm);
    dlg->SetItemInt(kToEdit, m->lastForm);
    m->formSel = 0;
    FillFilterCombo(m, dlg);
    MassEdit_ShowPickControls(m, dlg);
}

// Depends on pickMode and formSel alone, so it must be called after either changes. Modify and
// copy also need a chosen select, while insert works without one.
void MassEdit_ShowPickControls(MASS_EDIT* m, pui::Dialog* dlg) {
    const bool range = m->pickMode == MASS_PICK_RANGE;
    const bool filter = m->pickMode == MASS_PICK_FILTER;
    dlg->EnableItem(kFromEdit, range);
    dlg->EnableItem(kToEdit, range);
    dlg->EnableItem(kFilterCombo, filter);
    dlg->EnableItem(kFilterIns, filter);
    dlg->EnableItem(kFilterMod, filter && m->formSel > 0);
    dlg->EnableItem(kFilterCpy, filter && m->formSel > 0);
}

void MassEdit_OnFilterChange(MASS_EDIT* m, pui::Dialog* dlg) {
    pui::Control& c = dlg->Item(kFilterCombo);
    const int sel = c.GetCurSel();
    // The combo's item data carries the select's number; no selection becomes 0, the value that
    // the checks elsewhere treat as "no filter".
    m->formSel = sel >= 0 ? int16_t(c.GetItemData(sel)) : 0;
    MassEdit_ShowPickControls(m, dlg);
}

void MassEdit_InsFilter(MASS_EDIT* m, pui::Dialog* dlg) {
    RunFilterDlg(m, dlg, FORMSEL_DLG_INSERT);
}

void MassEdit_ModFilter(MASS_EDIT* m, pui::Dialog* dlg) {
    // The guard is needed because the Form Selects dialog in edit mode turns into an insert when
    // the number is outside the list.
    if (m->formSel > 0) RunFilterDlg(m, dlg, FORMSEL_DLG_EDIT);
}

void MassEdit_CopyFilter(MASS_EDIT* m, pui::Dialog* dlg) {
    if (m->formSel > 0) RunFilterDlg(m, dlg, FORMSEL_DLG_COPY);
}

// Returns 1 when the pick can be run and 0 after telling the user why not. The range boxes are
// read only here, not while typing. It doesn't refuse a pickMode of 0, so the OK handlers test
// that themselves beforehand.
int MassEdit_CheckPick(MASS_EDIT* m, pui::Dialog* dlg) {
    if (m->pickMode == MASS_PICK_RANGE) {
        m->firstForm = ReadRangeBox(dlg, kFromEdit);
        m->lastForm = ReadRangeBox(dlg, kToEdit);
        const int n = Ans_GetFormCount();
        if (m->firstForm <= 0) {
            Warn(m, dlg, "From form must be a number greater than 1.");
            return 0;
        }
        if (m->lastForm <= 0) {
            Warn(m, dlg, "To form must be a number greater than 1.");
            return 0;
        }
        // Equal ends are accepted and pick one form. Together with the next test this also keeps
        // the first form within the count: with 20 forms, 25 to 30 fails on its upper end.
        if (m->lastForm < m->firstForm) {
            Warn(m, dlg, "To form cannot be less than from form.");
            return 0;
        }
        if (m->lastForm > n) {
            char t[120];
            std::snprintf(t, sizeof t,
                          "To form cannot be bigger than the total number of forms %ld.", long(n));
            Warn(m, dlg, t);
            return 0;
        }
    } else if (m->pickMode == MASS_PICK_FILTER && m->formSel <= 0) {
        Warn(m, dlg, "Must specify the form selection filter to use.");
        return 0;
    }
    return 1;
}

// Checks the pick, then the question, then the answer, and stores the answer in the record only
// when all have passed. A refusal on the way leaves the previously stored answer alone.
int MassRpl_CheckInput(CMassRplDlg* dlg) {
    MASS_EDIT* m = &dlg->mass;
    if (!MassEdit_CheckPick(m, dlg)) return 0;
    pui::Control& c = dlg->Item(kQstCombo);
    const int sel = c.GetCurSel();
    if (sel < 0) {
        Warn(m, dlg, "Need to select a question to set.");
        return 0;
    }
    m->question = int16_t(c.GetItemData(sel));
    const std::string text = Trimmed(dlg->GetItemText(kAnswerEdit).substr(0, kAnswerMax));
    // The answer goes through the question's rules before any form is
    // offered for it.
    if (SURVEY_DATA_FILE* file = *Proj_GetSessionDataFile(); file && m->question > 0) {
        const int rc = Ans_SdfCheckAnsText(file, m->question, 0, 1, text.c_str());
        if (StopOnPending()) return 0;
        // An empty text may come back as -1 and is let through, since it is how a question is set
        // to No Answer; the user is asked about that next. Any other nonzero result is refused.
        if (rc != 0 && !(rc == -1 && text.empty())) {
            pui::Beep();
            Warn(m, dlg, NotValidText(m, rc).c_str());
            return 0;
        }
    }
    if (text.empty() &&
        pui::MessageBox(
            dlg, "The answer is empty which will set them to No Answer.\r\n\r\nOk to proceed?",
            m->title, pui::kMbYesNo | pui::kMbIconQuestion) != pui::kIdYes)
        return 0;
    // Frees the block of an earlier OK before replacing it. An empty text leaves the pointer null,
    // and MassEdit_Run reads null as No Answer.
    if (m->answer) m->answer = FreeBlk(U(), m->answer);
    if (!text.empty()) m->answer = DupStr(U(), text.c_str());
    return 1;
}

// ---- the run ----

int MassEdit_Run(MASS_EDIT* m, pui::Dialog* dlg) {
    // Works in two passes: the first finds the bounds and the number of forms, the second handles
    // each form. Returns 1 only when the second pass reached its end; a cancel, a refusal, a
    // failure or an empty pick gives 0.
    if (StopOnPending()) return 0;
    const int a = std::clamp<int>(m->action, MASS_DELETE, MASS_REPLACE) - 1;
    static const char* const kTo[3] = {"be permanently deleted.", "be permanently voided.",
                                       "have its answer replaced."};
    static const char* const kAll[3] = {"deleted all at once.", "voided all at once.",
                                        "updated all at once."};
    // Stays a format for FormText to fill in for each form; the second pattern takes only the
    // number of forms left.
    const std::string pattern1 = std::string("Form %ld (%s %s %s) has been selected to ") + kTo[a];
    const std::string pattern2 =
        std::string("Or the %ld selected forms remaining, including this one, can be ") + kAll[a];

    // The picked forms.
    const int n = Ans_GetFormCount();
    // Non-null only for a filter pick, and later code uses it as the sign that forms must be
    // tested one by one.
    FORM_SEL* sel = nullptr;
    int32_t first = 0, last = -1, remaining = 0;
    if (m->pickMode == MASS_PICK_FILTER) {
        sel = FormSel_Get(FormSel_ProjectList(), m->formSel);
        if (!sel) {
            FailMissing();
            return 0;
        }
        // Answer entry may have changed, added or removed forms since the
        // selects were evaluated (also through a select that names another):
        // they are evaluated again over the forms as they are now.
        FormSel_InvalidateAll(FormSel_ProjectList());
        // Tested after the invalidation, so it reflects the present state. It is tested again
        // after the update, because a zero return alone is not taken as proof that the select was
        // evaluated.
        if (!(sel->flags & FORMSEL_EVALUATED)) {
            const int rc = FormSel_Update(sel);
            if (StopOnPending()) return 0;
            if (rc) {
                FailRun(rc);
                return 0;
            }
            if (!(sel->flags & FORMSEL_EVALUATED)) {
                FailMissing();
                return 0;
            }
        }
        for (int f = 1; f <= n; ++f) {
            // Zero means the form matches, a positive value is a failure code, and a negative
            // value means no match. If forms 3, 7 and 8 match, this pass ends with first 3, last 8
            // and remaining 3.
            const int t = FormSel_TestForm(sel, f);
            if (StopOnPending()) return 0;
            if (t > 0) {
                FailRun(t);
                return 0;
            }
            if (t != 0) continue;
            if (first == 0) first = f;
            last = f;
            ++remaining;
        }
    } else if (m->pickMode == MASS_PICK_RANGE) {
        // Limits the range to the forms that exist now. If that leaves first above last, the count
        // below becomes 0 and the run ends with the message.
        first = std::max<int32_t>(m->firstForm, 1);
        last = std::min<int32_t>(m->lastForm, n);
    } else {
        first = 1;
        last = n;
    }
    // Both ends count, so 5 to 9 gives 5 forms. A filter pick keeps the number it counted itself.
    if (!sel) remaining = last >= first ? last - first + 1 : 0;
    if (remaining <= 0) {
        Warn(m, dlg, "No forms were found for this selection criteria.");
        return 0;
    }

    ENTRY_SESSION* s = Ent_Session();
    SURVEY_DATA_FILE* file = *Proj_GetSessionDataFile();
    if (!s || !file) {
        FailMissing();
        return 0;
    }
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // Does nothing when no progress is showing, so it can run before a message box and again after
    // the loop.
    auto endProgress = [fp] {
        if (fp && fp->IsStarted()) fp->EndFP();
    };
    CMassConf conf(dlg);
    conf.edit = m;
    // The flag stopped marks an end the user knows about, by cancel or by a refused answer; the
    // count of replaced forms is still told then. Failures leave it false, and no count is shown.
    bool confirm = true, stopped = false;
    int result = 1;
    long replaced = 0;
    for (int32_t f = first; f <= last; ++f) {
        if (sel) {
            // Tested again because the counting pass kept only the bounds and the total, not which
            // forms between them matched.
            const int t = FormSel_TestForm(sel, f);
            if (StopOnPending()) {
                result = 0;
                break;
            }
            if (t > 0) {
                FailRun(t);
                result = 0;
                break;
            }
            if (t != 0) continue;
        }
        // Taken before the decrement, so it includes this form: three picked forms show 3, 2, 1.
        // Skipped forms are counted down too.
        const int32_t left = remaining--;
        // The form is loaded before anything is asked or changed. The set, status and write calls
        // below take no form number and work on the form held by the file.
        if (int rc = Ans_SdfLoadForm(file, f, s->newFormQstnr, nullptr)) {
            FailRun(rc);
            result = 0;
            break;
        }
        if (StopOnPending()) {
            result = 0;
            break;
        }
        if (confirm) {
            m->confirm1 = FormText(pattern1, f);
            char t2[200];
            std::snprintf(t2, sizeof t2, pattern2.c_str(), long(left));
            m->confirm2 = t2;
            const int c = conf.DoModal();
            if (c == MASS_CONF_CANCEL) {
                stopped = true;
                result = 0;
                break;
            }
            // Moves on without changing or saving the form, and it doesn't add to the replaced
            // count.
            if (c == MASS_CONF_SKIP) continue;
            if (c == MASS_CONF_ALL) {
                confirm = false;
                // Confirmation stops from here on and the progress is sized by what is left, this
                // form included: choosing all at the third of ten forms gives 8 steps, one per
                // form.
                if (fp) fp->StartFP(static_cast<MV_HWND>(dlg), left, m->title.c_str(), "", "");
            }
        }
        if (m->action == MASS_REPLACE) {
            const int rc =
                Ans_SdfSetAnsText(file, m->question, 0, 1, m->answer ? m->answer : "", 1, 0, 0);
            if (StopOnPending()) {
                result = 0;
                break;
            }
            if (rc > 0) {
                FailRun(rc);
                result = 0;
                break;
            }
            // Accepts -1 for an empty answer, as the check before the run does. Other negative
            // results are refusals, not file failures: the progress is closed before the message,
            // and answer entry stays open.
            if (rc != 0 && !(rc == -1 && !m->answer)) {
                endProgress();
                pui::Beep();
                Warn(m, dlg, NotValidText(m, rc).c_str());
                result = 0;
                stopped = true; // the forms set so far are told
                break;
            }
            ++replaced;
        } else {
            // A deleted form stays deleted when forms are voided: voiding
            // it would bring it back at the next save.
            const bool deleted = Ans_GetFormStatus(f) == 2;
            if (!(m->action == MASS_VOID && deleted)) {
                if (int rc = Ans_SdfSetFormStatus(file, m->action == MASS_DELETE ? 2 : 1)) {
                    FailRun(rc);
                    result = 0;
                    break;
                }
            }
        }
        if (fp && fp->IsStarted()) fp->DoBump(1);
        // Each changed form is saved before the next one is loaded. Stopping later therefore
        // doesn't undo the forms already handled.
        if (Ans_SdfIsFormChanged(file)) {
            if (int rc = Ans_SdfWriteForm(file)) {
                FailRun(rc);
                result = 0;
                break;
            }
        }
        if (StopOnPending()) {
            result = 0;
            break;
        }
    }
    endProgress();
    if (m->action == MASS_REPLACE && (result == 1 || stopped)) {
        char t[120];
        std::snprintf(t, sizeof t, "Set the answer to Q%d in %ld form%s.", int(m->question),
                      replaced, replaced == 1 ? "" : "s");
        pui::MessageBox(dlg, t, m->title, pui::kMbOk | pui::kMbIconInformation);
    }
    return result;
}

// ---- Mass Delete ----

CMassDelDlg::CMassDelDlg(pui::Wnd* parent) : Dialog(1373, parent) {
    WirePick(&mass, this);
    On(pui::Notify::Clicked, kDeleteRadio, [this] { mass.action = MASS_DELETE; });
    On(pui::Notify::Clicked, kVoidRadio, [this] { mass.action = MASS_VOID; });
}

bool CMassDelDlg::OnInitDialog() {
    SetPickIcons(this);
    mass.title = "Mass Delete";
    // Neither a pick nor an action is preset, so the user has to choose both; OnOK refuses the 0
    // values. They must be set before MassEdit_InitPick, which enables controls by pickMode.
    mass.pickMode = 0;
    mass.action = 0;
    MassEdit_InitPick(&mass, this);
    return true;
}

void CMassDelDlg::OnOK() {
    if (mass.action == 0) {
        Warn(&mass, this, "Select the delete or void action to take.");
        return;
    }
    if (mass.pickMode == 0) {
        Warn(&mass, this, "Select how to pick the forms");
        return;
    }
    if (MassEdit_CheckPick(&mass, this) != 1) return;
    const int ok = MassEdit_Run(&mass, this);
    // A failure has closed answer entry: nothing is left to work on.
    if (!Ent_Session()) {
        EndDialog(pui::kIdCancel);
        return;
    }
    // A result of 0 with answer entry still open, such as a cancelled confirmation or no matching
    // forms, keeps the dialog up for another try.
    if (ok == 1) EndDialog(pui::kIdOk);
}

// ---- Mass Replace ----

CMassRplDlg::CMassRplDlg(pui::Wnd* parent) : Dialog(1374, parent) {
    WirePick(&mass, this);
}

bool CMassRplDlg::OnInitDialog() {
    SetPickIcons(this);
    mass.title = "Mass Replace";
    mass.pickMode = 0;
    // Fixed for this dialog, which has no action choice, so its OnOK tests only the pick.
    mass.action = MASS_REPLACE;
    MassEdit_InitPick(&mass, this);
    uint16_t q = 0;
    Dlg_FillQstCombo(&Item(kQstCombo), &q);
    pui::Control& c = Item(kQstCombo);
    const int sel = c.GetCurSel();
    // Only a starting value: MassRpl_CheckInput reads the combo again on OK, so no handler has to
    // follow its changes.
    mass.question = sel >= 0 ? int16_t(c.GetItemData(sel)) : 0;
    Item(kAnswerEdit).SetLimit(kAnswerMax);
    return true;
}

void CMassRplDlg::OnOK() {
    if (mass.pickMode == 0) {
        Warn(&mass, this, "Select how to pick the forms");
        return;
    }
    // Has to come before the run, as it puts the range, the question and the answer into the
    // record that the run works from.
    if (MassRpl_CheckInput(this) != 1) return;
    const int ok = MassEdit_Run(&mass, this);
    if (!Ent_Session()) {
        EndDialog(pui::kIdCancel);
        return;
    }
    if (ok == 1) EndDialog(pui::kIdOk);
}

// The dialog and its record live on the stack for the length of the modal loop, so no choice
// carries over to the next opening.
void MassEdit_RunDelete(pui::Wnd* frame) {
    CMassDelDlg dlg(frame);
    dlg.DoModal();
}

// Leaving this function destroys the dialog and with it the record, which frees the stored answer.
void MassEdit_RunReplace(pui::Wnd* frame) {
    CMassRplDlg dlg(frame);
    dlg.DoModal();
}
