/*
 * Lets the user set up and run the side tasks of answer entry from modal boxes, each filling its
 * controls in OnInitDialog and judging them in OnOK. The PIN fill does its work before it closes:
 * it loads, sets and writes one form after another through the session's survey data file. The
 * protection box changes the project preferences, and the spell range box writes its choice
 * straight into the session. The questionnaire box hands back a document number as its dialog
 * result, so its codes are data and not just OK or Cancel. The mismatch box only words a refusal
 * and returns the user's decision.
 */
#include "answers_ui/ent_dlgs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "answers/ans_access.h"
#include "answers/sdf.h"
#include "answers_ui/ent_session.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "platform/base/codec.h"
#include "pmlformat/pml_patt.h"
#include "pmlformat/pml_uid.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "project/projfile.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"
#include "util/progress.h"

namespace {

// The input filter number sits in bits 11 to 14 of the scale's flags: flags 0x1000 give 2 and
// 0x1800 give 3, the two values the PIN code looks for. A null scale gives 0.
int ScaleFilter(const SCALE_RCD* sc) {
    return sc ? int((sc->flags >> 11) & 0xF) : 0;
}

// The digit places of an all-digit pattern (2 to 49), else 0.
int DigitPlaces(const SCALE_RCD* sc) {
    // A pattern that mixes digit places with other places gives 0, as does a single digit. Callers
    // use the result both as a yes or no and as the number of places.
    if (!sc || !sc->pattern) return 0;
    int allDigits = 0;
    const int n = GetPatternChars(sc->pattern, 1, &allDigits);
    return n > 1 && n < 50 && allDigits ? n : 0;
}

// Folds PINs to one case so that set lookups ignore case; null becomes an empty text. The cast
// matters because toupper is undefined for negative char values.
std::string Upper(const char* t) {
    std::string s = t ? t : "";
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A form whose flags cannot be read counts as not normal, so the fill passes over it instead of
// stopping.
bool Normal(int n) {
    uint32_t flags = 0;
    return Ans_GetFormFlags(n, &flags) == 0 && (flags & FORM_STATUS_MASK) == 0;
}

} // namespace

// ---- Fill with PINs ----

CDEntFillPwd::CDEntFillPwd(pui::Wnd* parent, ENTRY_SESSION* s) : Dialog(1335, parent), s_(s) {
    // FillQuestionList also calls ShowPoolInfo itself, so the fields are set up even when no
    // selection change is notified.
    On(pui::Notify::SelChange, 3695, [this] { ShowPoolInfo(); });
}

bool CDEntFillPwd::OnInitDialog() {
    FillQuestionList();
    return true;
}

void CDEntFillPwd::FillQuestionList() {
    // Only written questions whose scale can produce a PIN are listed: filter 2 or 3, or an
    // all-digit pattern. The active password question is preselected, and a list of one selects
    // its only entry. Each entry carries its question number as item data, which ShowPoolInfo
    // reads back.
    QST_STORE* st = Qst_ProjectStore();
    pui::Control& list = Item(3695);
    list.ResetContent();
    const int pwdQ = st && st->pwd && (st->pwd->flags & PWD_ACTIVE) ? st->pwd->question : 0;
    for (int q = 1; st && q <= Qst_Count(st); ++q) {
        const SCALE_RCD* sc = Qst_GetScale(st, q);
        if (Scale_Kind(sc) != SC_WRITTEN) continue;
        const int filter = ScaleFilter(sc);
        if (filter != 2 && filter != 3 && !DigitPlaces(sc)) continue;
        char line[128];
        std::snprintf(line, sizeof line, "Q%d: ", q);
        // The label is appended after the "Q12: " prefix. The limit passed is the prefix length
        // plus 100, which stays below the 128 bytes of the buffer.
        Qst_CatRptLabelAnsi(Qst_Get(st, q), line, int(std::strlen(line)) + 100);
        const int i = list.AddString(line, q);
        if (q == pwdQ) list.SetCurSel(i);
    }
    if (list.GetCount() == 1) list.SetCurSel(0);
    ShowPoolInfo();
}

void CDEntFillPwd::ShowPoolInfo() {
    // All results are reset first, so that with no usable selection qst and canFill stay 0 and
    // OnOK refuses.
    qst = 0;
    pinKind = 0;
    pattern = nullptr;
    literals = 0;
    canFill = 0;
    pool = 0;
    pui::Control& list = Item(3695);
    const int sel = list.GetCurSel();
    if (sel < 0) {
        SetItemText(3696, "");
        return;
    }
    qst = int16_t(list.GetItemData(sel));
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), qst);
    char name[32] = "";
    std::string poolText;
    const int filter = ScaleFilter(sc);
    if (filter == 2 || filter == 3) {
        pinKind = int16_t(filter);
        pool = filter == 2 ? 450000.0 : 11800000.0;
        std::snprintf(name, sizeof name, "%s", filter == 2 ? "PIN4" : "PIN5");
        poolText = filter == 2 ? "450000" : "11800000";
    } else if (const int d = DigitPlaces(sc)) {
        // Digit scales are stored as a negative count, which keeps them apart from kinds 2 and 3:
        // three digits give -3, with a pool of 10 to the power 3, or 1000.
        pinKind = int16_t(-d);
        pattern = sc->pattern;
        pool = std::pow(10.0, d);
        // Counting all characters and finding more than the digit places means the pattern has
        // fixed characters, which Fill must then add to the bare PIN.
        literals = GetPatternChars(sc->pattern, 0, nullptr) > d ? 1 : 0;
        std::snprintf(name, sizeof name, "%d digit", d);
        // Pools of 10 digits and more pass 32 bits: the count is shown
        // exactly as the power of ten it is.
        poolText = "1" + std::string(size_t(d), '0');
    } else {
        SetItemText(3696, "");
        qst = 0;
        return;
    }
    const int forms = Ans_GetFormCount();
    // The share counts all forms, filled or not. With a pool of 450000, 4500 forms give 1.000%;
    // 45000 give exactly 10% and may still be filled, while one form more is refused below.
    const double share = forms * 100.0 / pool;
    char text[600];
    std::snprintf(text, sizeof text,
                  "The selected %s scale has a pool of %s PINs available.  The database now has "
                  "%d forms equaling %.3f%% of that pool (under 1%% is recommended).",
                  name, poolText.c_str(), forms, share);
    std::string all = text;
    canFill = share <= 10.0 ? 1 : 0;
    all += canFill ? "\r\n\r\nClick Ok to fill empty values in database."
                   : "\r\n\r\nThis uses over 10% of the pool and cannot be filled.";
    SetItemText(3696, all);
}

std::string CDEntFillPwd::Fill(int* code) {
    *code = 0;
    QST_STORE* st = Qst_ProjectStore();
    QST_RCD* rec = st ? Qst_Get(st, qst) : nullptr;
    const SCALE_RCD* sc = st ? Qst_GetScale(st, qst) : nullptr;
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    MORVELL_UTIL* u = App_GetUtil();
    // Nothing has been changed yet at this point, so returning directly is fine here. After the
    // password and filter settings are altered, leave the loop by break only, so that the
    // restoring lines run.
    if (!rec || !sc || !f || !pinKind) {
        *code = 0xD011;
        return std::string();
    }
    // The password check must not refuse the PINs, nor the input filter
    // change them, while they are set; both come back on every path.
    PWD_QST* pwd = st->pwd;
    // True only when the ignore bit is not set already. The bit is then cleared at the end only if
    // this call set it, and a slot that ignored the test before keeps doing so.
    const bool markSlot =
        pwd && (pwd->flags & PWD_ACTIVE) && pwd->question == qst && !Qst_PwdIgnoresSlot(pwd, 0);
    if (markSlot) pwd->ignore[0] = uint8_t(pwd->ignore[0] | 1);
    const int filterMode = Qst_GetInFilterMode(rec, 0);
    Qst_SetInFilterMode(rec, 0, 0);
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    const int forms = Ans_GetFormCount();
    // The progress total is kept at 1 or more, so an empty database does not start a bar with a
    // total of zero.
    fp->StartFP(static_cast<MV_HWND>(this), forms > 0 ? forms : 1, "Setting PINs", "", "");

    // The PINs already taken, compared without regard to case.
    std::set<std::string> taken;
    for (int i = 1; i <= forms; ++i) {
        const char* t = nullptr;
        if (Normal(i) && Ans_GetAnsText(qst, 0, i, -1, &t) == 0 && t && *t) taken.insert(Upper(t));
    }
    std::string stop;
    for (int i = 1; i <= forms && stop.empty() && !*code; ++i) {
        fp->DoBump(1);
        // Forms with a non-zero status and forms that already have an answer are left alone, which
        // also lets a second run carry on with the forms still empty.
        if (!Normal(i) || Ans_CanReadAns(qst, 0, i) != 0) continue;
        char pin[64] = "";
        bool made = false;
        // Each form gets at most ten draws, so a nearly used-up pool ends in a message and not in
        // an endless loop.
        for (int tries = 0; tries < 10 && !made; ++tries) {
            if (!MakePIN(pinKind, pin)) {
                stop = "Program error making password";
                break;
            }
            made = taken.find(Upper(pin)) == taken.end();
        }
        if (!stop.empty()) break;
        if (!made) {
            stop = "Unable to make unique password.";
            break;
        }
        // Each form is loaded, changed and written before the next one, so a stop halfway leaves
        // the earlier forms filled.
        if (int rc = Ans_SdfLoadForm(f, i, s_ ? s_->newFormQstnr : 0, nullptr)) {
            *code = rc;
            break;
        }
        char value[PML_PATT_MAX + 1];
        std::snprintf(value, sizeof value, "%s", pin);
        // MakePIN yields the bare digits; the pattern's fixed characters are merged in here, and
        // value holds the full text that is stored.
        if (literals && pattern && ApplyPattToAns(pattern, pin, value, 1) != 0) {
            stop = "Unable to apply pattern to PINs";
            break;
        }
        // The result has three ranges: below -1 the answer was refused and is explained through
        // the scale's error text, above 0 it is an error code, and 0 or -1 goes on to the write.
        const int rc = Ans_SdfSetAnsText(f, qst, 0, 1, value, 1, 0, 0);
        if (rc < -1) {
            char why[300] = "";
            Scale_GetAnsErrText(sc, rc, rec->minAns, rec->maxAns, why);
            stop = std::string("Unable to set PINs like ") + value + " because " + why;
            break;
        }
        if (rc > 0) {
            *code = rc;
            break;
        }
        if (int w = Ans_SdfWriteForm(f)) {
            *code = w;
            break;
        }
        taken.insert(Upper(value));
        // The written-answer list takes its value as a 32-byte block, whose first bytes here are
        // the pointer to the text and not the text itself.
        uint8_t v[32] = {};
        const char* text = value;
        std::memcpy(v, &text, sizeof text);
        Qst_AddWritAns(rec, v);
        // An error raised while adding to the list becomes the result code, and the loop condition
        // then ends the fill.
        if (u && u->ErrStat_HowMany()) *code = u->ErrStat_GetErr(0);
    }
    if (markSlot) pwd->ignore[0] = uint8_t(pwd->ignore[0] & ~1);
    Qst_SetInFilterMode(rec, 0, filterMode);
    fp->EndFP();
    return stop;
}

void CDEntFillPwd::OnOK() {
    if (!canFill || !qst) {
        pui::Beep();
        return;
    }
    int code = 0;
    const std::string stop = Fill(&code);
    if (code) {
        // Ent_FileError closes the session's file and its frame, and the session may be freed with
        // them, so s_ must not be used after this call.
        Ent_FileError(s_, code);
        EndDialog(pui::kIdCancel);
        return;
    }
    if (!stop.empty()) {
        // The dialog stays open after a stop text, unlike after an error code. Forms written
        // before the stop keep their PINs.
        pui::MessageBox(this, stop, "Fill Passwords", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    EndDialog(pui::kIdOk);
}

// ---- Protect Answers ----

namespace {
// Box i stands for option bit 4 + i: 4053 for 0x10, up to 4056 for 0x80. The order must match the
// bits.
constexpr int kProtectBoxes[4] = {4053, 4054, 4055, 4056};
}

CDEntProtect::CDEntProtect(pui::Wnd* parent) : Dialog(1375, parent) {
    SetHelpTopic(500);
}

bool CDEntProtect::OnInitDialog() {
    const uint16_t o = Proj_Prefs().entryOptions;
    for (int i = 0; i < 4; ++i)
        CheckItem(kProtectBoxes[i], (o >> (4 + i)) & 1);
    return true;
}

void CDEntProtect::OnOK() {
    // Works on a copy of the preferences and touches only the four bits, so the other entry
    // options go back unchanged. The result is 0 when OK was pressed without a change.
    PROJ_PREFS prefs = Proj_Prefs();
    uint16_t& o = prefs.entryOptions;
    bool changed = false;
    for (int i = 0; i < 4; ++i) {
        const uint16_t bit = uint16_t(1u << (4 + i));
        const bool on = IsItemChecked(kProtectBoxes[i]) == 1;
        if (on != ((o & bit) != 0)) {
            o = on ? uint16_t(o | bit) : uint16_t(o & ~bit);
            changed = true;
        }
    }
    Proj_SetPrefs(prefs);
    EndDialog(changed ? 1 : 0);
}

// ---- Questionnaire for New Forms ----

CNewFormQstnr::CNewFormQstnr(pui::Wnd* parent, ENTRY_SESSION* s) : Dialog(1395, parent), s_(s) {
    SetHelpTopic(501);
    On(pui::Notify::Clicked, 4563, [this] { choice = 1; });
    On(pui::Notify::Clicked, 4564, [this] { choice = 2; });
}

bool CNewFormQstnr::OnInitDialog() {
    const int count = Ans_GetFormCount();
    const int cur = s_ ? s_->curForm : 0;
    // The current form is a new one when its number lies past the stored count: with 20 forms,
    // form 21. At session start curForm is 0, so this is false and the choice applies to the next
    // new form.
    isNew_ = count < cur;
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    hasAnswers = isNew_ && f && Ans_SdfIsFormChanged(f) ? 1 : 0;
    const char* base = "Select the questionnaire to use for new forms";
    char text[300];
    if (s_ && s_->newFormQstnr > 0)
        std::snprintf(text, sizeof text, "%s (currently #%d):", base, int(s_->newFormQstnr));
    else
        std::snprintf(text, sizeof text, "%s", base);
    SetItemText(4561, text);
    pui::Control& list = Item(4289);
    DOC_LIST* l = App_DocList();
    // Only questionnaires that can take answers are offered. The document number travels as item
    // data and becomes the dialog's result.
    for (int d = Ent_NextQstnrDoc(0); d; d = Ent_NextQstnrDoc(d)) {
        const DOCUMENT* doc = Proj_GetDoc(l, d);
        char line[201];
        std::snprintf(line, sizeof line, "%d: %s", d, doc && doc->name ? doc->name : "");
        const int i = list.AddString(line, d);
        if (s_ && d == s_->newFormQstnr) list.SetCurSel(i);
    }
    if (hasAnswers)
        std::snprintf(text, sizeof text,
                      "The current new form %ld has some answers entered already:", long(cur));
    else
        std::snprintf(text, sizeof text, "%s",
                      isNew_ ? "Switches the current empty form to the selection above"
                             : "The selection above will apply to the next new form");
    SetItemText(4562, text);
    for (int id : {4563, 4564, 4565, 4566})
        ShowItem(id, hasAnswers != 0);
    if (hasAnswers) {
        std::snprintf(text, sizeof text,
                      "Next:  Save form %ld as completed first, then step to a new form %ld with "
                      "the questionnaire selected above",
                      long(cur), long(cur + 1));
        SetItemText(4565, text);
        std::snprintf(text, sizeof text,
                      "This:  Switch the form %ld to a blank copy of the questionnaire above, "
                      "clearing any answers before the switch",
                      long(cur));
        SetItemText(4566, text);
    } else if (isNew_) {
        // An empty new form can be switched without loss, so "This" is implied and the choice
        // buttons stay hidden. When the current form is not new, choice remains 0.
        choice = 2;
    }
    return true;
}

void CNewFormQstnr::OnOK() {
    // With answers at stake there is no default: the dialog waits until one of the two buttons has
    // set choice.
    if (hasAnswers && choice == 0) {
        pui::MessageBox(this,
                        "Please indicate whether to apply the change to this form or step to "
                        "a new one",
                        "Answer Entry", pui::kMbOk);
        return;
    }
    pui::Control& list = Item(4289);
    const int sel = list.GetCurSel();
    if (sel < 0) {
        pui::MessageBox(this, "A selection is required to continue into answer entry.",
                        "Answer Entry", pui::kMbOk);
        return;
    }
    EndDialog(int(list.GetItemData(sel)));
}

// ---- Answer Spell Check Range ----

CDEntSpell::CDEntSpell(pui::Wnd* parent, ENTRY_SESSION* s) : Dialog(1396, parent), s_(s) {
    SetHelpTopic(52);
}

bool CDEntSpell::OnInitDialog() {
    if (!s_) return true;
    // The position and a default range go into the session as the box opens, not on OK, so Cancel
    // leaves them changed too.
    s_->spellForm = s_->curForm;
    s_->spellTile = s_->curTile;
    s_->spellPart = s_->curPart;
    int q = 0;
    const SCALE_RCD* sc = nullptr;
    Ent_GetCurQst(s_, nullptr, &q, nullptr, &sc);
    s_->spellQstAt = int16_t(q);
    // Zero means no limit to one question. The candidate waits in spellQstAt until OnOK sees its
    // button checked.
    s_->spellQst = 0;
    CheckRadio(4294, 4295, 4295);
    char text[120];
    if (q && Scale_Kind(sc) == SC_WRITTEN) {
        std::snprintf(text, sizeof text, "Selected Q%d text answers only", q);
    } else if (q && Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc)) {
        std::snprintf(text, sizeof text, "Selected Q%d other blank only", q);
    } else {
        if (q)
            std::snprintf(text, sizeof text, "Selected Q%d is not a text answer", q);
        else
            std::snprintf(text, sizeof text, "No question selected");
        EnableItem(4294, false);
        s_->spellQstAt = 0;
    }
    SetItemText(4294, text);
    const int cur = s_->curForm, count = Ans_GetFormCount();
    s_->spellFirst = s_->spellLast = cur;
    CheckRadio(4297, 4299, 4297);
    // Button 3388 lies outside the 4297 to 4299 range, so CheckRadio does not clear it and it is
    // cleared separately.
    CheckItem(3388, 0);
    if (cur > count || cur == -1) {
        if (cur == -1)
            SetItemText(4296, "Checking Preload form");
        else {
            std::snprintf(text, sizeof text, "Checking New form %ld", long(cur));
            SetItemText(4296, text);
        }
        for (int id : {4297, 4298, 3388, 4299})
            ShowItem(id, false);
    } else {
        std::snprintf(text, sizeof text, "This form %ld only", long(cur));
        SetItemText(4297, text);
        std::snprintf(text, sizeof text, "This form %ld to last form %ld", long(cur), long(count));
        SetItemText(4298, text);
        std::snprintf(text, sizeof text, "This form %ld back to form 1", long(cur));
        SetItemText(3388, text);
        std::snprintf(text, sizeof text, "All %ld forms in database", long(count));
        SetItemText(4299, text);
    }
    return true;
}

void CDEntSpell::OnOK() {
    if (s_) {
        // The form-only case needs no branch, since OnInitDialog already set both ends to the
        // current form. For form 12 of 40 the others give 12 to 40, 12 back to 1, and 1 to 40; a
        // first form above the last means going backwards.
        if (IsItemChecked(4294) == 1) s_->spellQst = s_->spellQstAt;
        const int cur = s_->curForm, count = Ans_GetFormCount();
        if (IsItemChecked(4298) == 1) {
            s_->spellFirst = cur;
            s_->spellLast = count;
        } else if (IsItemChecked(3388) == 1) {
            s_->spellFirst = cur;
            s_->spellLast = 1;
        } else if (IsItemChecked(4299) == 1) {
            s_->spellFirst = 1;
            s_->spellLast = count;
        }
    }
    EndDialog(pui::kIdOk);
}

// ---- Answer Entry Mismatch ----

CAnsErr::CAnsErr(pui::Wnd* parent) : Dialog(1015, parent) {
    On(pui::Notify::Clicked, 2802, [this] { EndDialog(pui::kIdOk); });
    On(pui::Notify::Clicked, 3328, [this] { EndDialog(0); });
}

std::string CAnsErr::Text() const {
    std::string t = typed;
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n'))
        t.pop_back();
    while (!t.empty() && (t.front() == '\r' || t.front() == '\n'))
        t.erase(t.begin());
    // Long answers are cut so that the quoted text never passes 50 characters: 60 typed ones
    // become the first 47 and three dots.
    if (t.size() > 50) t = t.substr(0, 47) + "...";
    char why[300] = "";
    Scale_GetAnsErrText(scale, code, question ? question->minAns : 0,
                        question ? question->maxAns : 0, why);
    return "Cannot use \r\n\r\n   \"" + t + "\"\r\n\r\nbecause " + why;
}

bool CAnsErr::OnInitDialog() {
    SetItemText(2803, Text());
    return true;
}

void CAnsErr::OnCancel() {
    // Cancel only beeps and keeps the box open, because the caller needs one of the two answers.
    pui::Beep();
}
