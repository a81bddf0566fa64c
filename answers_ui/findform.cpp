/*
 * Finds forms by a condition, lists them, and takes entry to the one the user clicks. Three
 * navigator windows share a base class for the list, the clicks and the messages, and differ in
 * their search: a form select, the same answer as the current form, or forms that repeat each
 * other. A search empties the list, passes over voided and deleted forms, adds the matches and,
 * unless it stops early, posts a request to load the current form again. The duplicate search
 * takes its settings from a separate dialog that writes straight into the navigator. The
 * navigators are static objects, so their settings outlast their windows.
 */
#include "answers_ui/findform.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/ent_session.h"
#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "platform/ui/seam.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "resources/gdix_icons.h"
#include "util/morvell_util.h"
#include "util/progress.h"

namespace {

enum : int {
    kSelCombo = 3679,
    kSelIns = 3680,
    kSelMod = 3681,
    kSelCpy = 2991,
    kFormList = 3672,
    kRefresh = 3678,
    kQstText = 3670,
    kAnsText = 3682,
    kOnQuestions = 3683,
    kOnSelect = 3689,
    kSetList = 3684,
    kSetup = 3685,
    kSearch = 3686,
    // Find Duplicates.
    kQstList = 3687,
    kAll = 3688,
    // The same number as kOnSelect, which works because kNone belongs to dialog 1334 and kOnSelect
    // to dialog 1333.
    kNone = 3689,
    kIgnoreEmpty = 3694,
    kDupCombo = 3690,
    kDupIns = 3692,
    kDupMod = 3693,
    kDupCpy = 3691,
};

constexpr int kTextMax = 10000;

bool SameText(const std::string& a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a.c_str(), b ? b : "") == 0;
}

// 1 when form n is neither voided nor deleted, 0 when it is, -1 when its
// flag word could not be read (the file-error path has it).
int LiveForm(ENTRY_SESSION* s, int n) {
    uint32_t flags = 0;
    if (int rc = Ans_GetFormFlags(n, &flags)) {
        Ent_FileError(s, rc);
        return -1;
    }
    return (flags & FORM_STATUS_MASK) ? 0 : 1;
}

// A form select brought up to date over the forms as they are now: 0, or
// the failure code (already reported through the file-error path); *ready
// tells whether it was evaluated.
int ReadySelect(FORM_SEL* sel, bool* ready) {
    *ready = false;
    // Results kept from an earlier evaluation are dropped first, so that the update sees answers
    // changed since then.
    FormSel_InvalidateAll(FormSel_ProjectList());
    const int rc = FormSel_Update(sel);
    if (rc) {
        Ent_FileError(Ent_Session(), rc);
        return rc;
    }
    *ready = (sel->flags & FORMSEL_EVALUATED) != 0;
    return 0;
}

// "Q%d: " and the question's report label, at most `label` characters of it.
std::string QstLine(int q, const char* format, int label) {
    char t[400];
    std::snprintf(t, sizeof t, format, q);
    // The limit passed on covers the whole string, so the prefix is added to it: "Q12: " has 5
    // characters, and a label of 100 gives 105.
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q))
        Qst_CatRptLabelAnsi(r, t, int(std::strlen(t)) + label);
    return t;
}

void SetSelIcons(pui::Dialog* d, int ins, int mod, int cpy) {
    d->Item(ins).SetImage(GDIx_iconInsH());
    d->Item(mod).SetImage(GDIx_iconModH());
    d->Item(cpy).SetImage(GDIx_iconCamera());
}

// The progress of the duplicate search counts pairs of forms, which pass
// 32 bits from 65,536 forms: the run counts them in units of `unit` pairs.
struct PairProgress {
    FILE_PROGRESS* fp = nullptr;
    int64_t unit = 1, pending = 0;
    void Start(pui::Wnd* owner, int forms) {
        const int64_t total = DEnt_DupPairs(forms);
        // Chosen so that the total fits the 32-bit count of StartFP. For 100,001 forms there are
        // 5,000,050,000 pairs; divided by INT32_MAX that is 2, so unit is 3 and the total handed
        // over is 1,666,683,333.
        unit = total / INT32_MAX + 1;
        fp = Proj_GetFileProgress();
        if (fp)
            fp->StartFP(static_cast<MV_HWND>(owner), int32_t(total / unit),
                        "Searching for Duplicates", "", "");
    }
    // Only collects steps, so that skipped pairs cost no call to the progress window; Hand passes
    // them on.
    void Add(int64_t steps) { pending += steps; }
    void Hand() {
        if (!fp || pending < unit) return;
        fp->DoBump(int32_t(pending / unit));
        // The remainder stays for the next call: with a unit of 3, 7 pending pairs bump the
        // progress by 2 and leave 1.
        pending %= unit;
    }
    void End() {
        if (fp && fp->IsStarted()) fp->EndFP();
    }
};

} // namespace

int64_t DEnt_DupPairs(int forms) {
    return forms < 2 ? 0 : int64_t(forms) * ((int64_t(forms) - 1) / 2);
}

// ---- what the navigators share ----

CDEntNavigator::CDEntNavigator(int templateId, int listId) : Dialog(templateId), listId_(listId) {
    OnMsg(WM_DENT_NAVSHOW, [this](uintptr_t, intptr_t) {
        OnShow();
        return intptr_t(0);
    });
    OnMsg(WM_DENT_FORMSAVED, [this](uintptr_t, intptr_t n) {
        MarkSaved(int(n));
        return intptr_t(0);
    });
    OnMsg(WM_DENT_REFRESH, [this](uintptr_t, intptr_t) { return intptr_t(FollowCurrent()); });
    On(pui::Notify::SelChange, listId, [this] { GotoClicked(); });
}

void CDEntNavigator::AddForm(const char* format, int n) {
    char t[40];
    // The formats passed in use %ld, hence the cast to long. The form number also goes in as the
    // row's item data, which the other methods read instead of parsing the text.
    std::snprintf(t, sizeof t, format, long(n));
    pui::Control& l = Item(listId_);
    const int i = l.AddString(t, n);
    ENTRY_SESSION* s = Ent_Session();
    if (s && s->curForm == n) l.SetCurSel(i);
}

void CDEntNavigator::MarkSaved(int n) {
    // A hidden navigator needs no marks, since OnCancel emptied its list and OnShow builds a new
    // one.
    if (!IsVisible() || n <= 0) return;
    pui::Control& l = Item(listId_);
    for (int i = 0; i < l.GetCount(); ++i) {
        if (int(l.GetItemData(i)) != n) continue;
        std::string t = l.GetItemText(i);
        // The star is added once only, however often the form is saved.
        if (t.find('*') == std::string::npos) Dlg_SetListItemText(&l, i, (t + "*").c_str());
    }
}

int CDEntNavigator::FollowCurrent() {
    if (!IsVisible()) return 1;
    ENTRY_SESSION* s = Ent_Session();
    pui::Control& l = Item(listId_);
    const int cur = s ? s->curForm : 0;
    const int sel = l.GetCurSel();
    // Leaving a correct selection alone matters when the list is being used: the row stays as it
    // is and the search below is spared.
    if (sel >= 0 && int(l.GetItemData(sel)) == cur) return 1;
    int found = -1;
    // A form that is not in the file, such as a new one, leaves found at -1, which clears the
    // selection.
    if (cur >= 1 && cur <= Ans_GetFormCount())
        for (int i = 0; i < l.GetCount() && found < 0; ++i)
            if (int(l.GetItemData(i)) == cur) found = i;
    l.SetCurSel(found);
    return 1;
}

void CDEntNavigator::GotoClicked() {
    pui::Control& l = Item(listId_);
    const int sel = l.GetCurSel();
    const int n = sel >= 0 ? int(l.GetItemData(sel)) : 0;
    ENTRY_SESSION* s = Ent_Session();
    if (n <= 0 || !s || !s->split) return;
    // The form being typed must be finished first; unless that returns 1, entry stays on it. The
    // move itself is posted, so it happens after this list handler has returned.
    if (Ent_FinishForm(s, 0) == 1) s->split->PostMessage(WM_DENT_GOTOFORM, 0, n);
}

void CDEntNavigator::ReloadCurrent() {
    ENTRY_SESSION* s = Ent_Session();
    if (s && s->split) s->split->PostMessage(WM_DENT_GOTOFORM, 0, s->curForm);
}

// Closing only empties and hides the window. It still exists, so WM_DENT_NAVSHOW can bring it
// back.
void CDEntNavigator::OnCancel() {
    Item(listId_).ResetContent();
    Show(false);
}

// ---- Selection Navigator ----

CDEntFindSel::CDEntFindSel() : CDEntNavigator(1331, kFormList) {
    On(pui::Notify::Clicked, kRefresh, [this] { FillForms(); });
    On(pui::Notify::SelChange, kSelCombo, [this] {
        pui::Control& c = Item(kSelCombo);
        const int sel = c.GetCurSel();
        // With no row selected formSel becomes 0, which FillForms takes as all forms.
        formSel = sel >= 0 ? int16_t(c.GetItemData(sel)) : 0;
        FillForms();
    });
    On(pui::Notify::Clicked, kSelIns, [this] { RunSelDlg(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kSelMod, [this] {
        if (formSel > 0) RunSelDlg(FORMSEL_DLG_EDIT);
    });
    On(pui::Notify::Clicked, kSelCpy, [this] {
        if (formSel > 0) RunSelDlg(FORMSEL_DLG_COPY);
    });
}

bool CDEntFindSel::OnInitDialog() {
    SetSelIcons(this, kSelIns, kSelMod, kSelCpy);
    return true;
}

void CDEntFindSel::RunSelDlg(int mode) {
    // A result of 0 or less means there is nothing to take over. A positive one is the number of
    // the form select to use from now on, and the combo is filled again to show it.
    const int r = FormSel_RunDlg(this, mode, formSel);
    if (r <= 0) return;
    formSel = int16_t(r);
    Dlg_FillFormSelCombo(&Item(kSelCombo), &formSel, 0);
    FillForms();
}

void CDEntFindSel::OnShow() {
    Dlg_FillFormSelCombo(&Item(kSelCombo), &formSel, 0);
    FillForms();
    Show(true);
}

// With "All Forms" every form that is neither voided nor deleted is listed.
void CDEntFindSel::FillForms() {
    pui::Control& l = Item(kFormList);
    l.ResetContent();
    FORM_SEL* sel = formSel > 0 ? FormSel_Get(FormSel_ProjectList(), formSel) : nullptr;
    ENTRY_SESSION* s = Ent_Session();
    // A select number that no longer leads to a select leaves the list empty and does not fall
    // back to all forms.
    if ((formSel > 0 && !sel) || !s || projutil::Pending(App_GetUtil())) return;
    if (sel) {
        bool ready = false;
        if (ReadySelect(sel, &ready) || !ready) return;
    }
    const int forms = Ans_GetFormCount();
    for (int n = 1; n <= forms; ++n) {
        const int live = LiveForm(s, n);
        if (live < 0) return;
        if (!live) continue;
        // FormSel_TestForm answers 0 for a form in the select, a positive code for a failure and a
        // negative one for a form outside it. Without a select, 0 lets each live form through.
        const int t = sel ? FormSel_TestForm(sel, n) : 0;
        if (t > 0) {
            Ent_FileError(s, t);
            return;
        }
        if (t == 0) AddForm("%ld", n);
    }
    ReloadCurrent();
}

// ---- Same Navigator ----

CDEntFindSame::CDEntFindSame() : CDEntNavigator(1332, kFormList) {
    On(pui::Notify::Clicked, kRefresh, [this] { FillForms(); });
}

// Other texts and written answers are compared as text, and the rest by raw value through
// Scale_AnsEqual.
bool CDEntFindSame::ByText() const {
    return other || Scale_Kind(scale) == SC_WRITTEN;
}

// Takes a copy of the current question and answer, so that Refresh goes on searching for this
// answer after the user has moved to another form. With no current question it beeps and the
// window is not shown.
void CDEntFindSame::OnShow() {
    ENTRY_SESSION* s = Ent_Session();
    qstNum = 0;
    qst = nullptr;
    scale = nullptr;
    if (!s || !Ent_GetCurQst(s, nullptr, &qstNum, &qst, &scale) || !scale) {
        pui::Beep();
        return;
    }
    other = DEnt_IsOtherText(s) ? 1 : 0;
    SetItemText(kQstText, QstLine(qstNum, other ? "Other for Q%d: " : "Q%d: ", 300));
    empty = 0;
    std::memset(value, 0, sizeof value);
    text.clear();
    const char* t = nullptr;
    const int rc = Ans_GetAnsText(qstNum, other, s->curForm, 0, &t);
    if (rc > 0) {
        Ent_FileError(s, rc);
        return;
    }
    // A missing answer is a search of its own: empty is set, and FillForms then lists the forms
    // that have no answer here either.
    if (rc != 0 || !t || !*t) {
        empty = 1;
        SetItemText(kAnsText, "= Empty Answer");
    } else {
        SetItemText(kAnsText, "= " + std::string(t).substr(0, 100));
        if (ByText()) {
            text = std::string(t).substr(0, kTextMax);
        } else if (Ans_GetRawAns(qstNum, 0, s->curForm, value, nullptr, 0) > 0) {
            Ent_FileError(s, 3);
            return;
        }
    }
    FillForms();
    Show(true);
}

void CDEntFindSame::FillForms() {
    pui::Control& l = Item(kFormList);
    l.ResetContent();
    ENTRY_SESSION* s = Ent_Session();
    if (!s || qstNum <= 0 || !scale) return;
    const int forms = Ans_GetFormCount();
    for (int n = 1; n <= forms; ++n) {
        const int live = LiveForm(s, n);
        if (live < 0) return;
        if (!live) continue;
        bool match = false;
        if (ByText()) {
            const char* t = nullptr;
            const int rc = Ans_GetAnsText(qstNum, other, n, -1, &t);
            if (rc > 0) {
                Ent_FileError(s, rc);
                return;
            }
            const bool none = rc != 0 || !t || !*t;
            // Empty matches only empty, and a text matches only a text that is present and equal
            // apart from case.
            match = empty ? none : !none && SameText(text, t);
        } else {
            uint8_t v[32] = {};
            const int rc = Ans_GetRawAns(qstNum, 0, n, v, nullptr, 0);
            if (rc > 0) {
                Ent_FileError(s, rc);
                return;
            }
            // A result other than 0 that is not an error means no answer, so v may be compared
            // only when rc is 0.
            match = empty ? rc != 0 : rc == 0 && Scale_AnsEqual(scale, v, value, 0);
        }
        if (match) AddForm("%ld", n);
    }
    ReloadCurrent();
}

// ---- Duplicates Navigator ----

CDEntFindDups::CDEntFindDups() : CDEntNavigator(1333, kSetList) {
    On(pui::Notify::Clicked, kSearch, [this] { FindDuplicates(); });
    On(pui::Notify::Clicked, kSetup, [this] {
        // The navigator is hidden while its settings are changed. OK in the dialog posts
        // WM_DENT_NAVSHOW, which shows it again with a new search.
        Show(false);
        CDEntSetDups dlg(Parent(), this);
        dlg.DoModal();
    });
}

// A set bit means the question is left out, so a cleared array compares everything. Question 10 is
// bit 1 of byte 1. Numbers beyond the array count as compared, because SetCompared cannot record
// them.
bool CDEntFindDups::IsCompared(int q) const {
    if (q < 1 || q > kNotComparedBytes * 8) return true;
    return !(notCompared[(q - 1) / 8] & (1u << ((q - 1) % 8)));
}

void CDEntFindDups::SetCompared(int q, bool on) {
    if (q < 1 || q > kNotComparedBytes * 8) return;
    uint8_t& b = notCompared[(q - 1) / 8];
    const uint8_t bit = uint8_t(1u << ((q - 1) % 8));
    b = on ? uint8_t(b & ~bit) : uint8_t(b | bit);
}

void CDEntFindDups::Describe() {
    const int count = Qst_Count(Qst_ProjectStore());
    int compared = 0;
    for (int q = 1; q <= count; ++q)
        compared += IsCompared(q) ? 1 : 0;
    std::string t;
    if (compared == count) {
        t = "Compare all questions.";
    } else {
        // Names whichever group is smaller. With 7 of 10 questions compared, 7 > 5 gives "On all
        // question(s) but 3,5,8"; with 3 compared, those three are named.
        const bool but = compared > count / 2;
        t = but ? "On all question(s) but" : "Compare question(s)";
        bool first = true;
        // Once the text passes 200 characters no more numbers are added, which keeps the line
        // short in a long questionnaire.
        for (int q = 1; q <= count && t.size() <= 200; ++q) {
            if (IsCompared(q) == but) continue;
            char n[24];
            std::snprintf(n, sizeof n, "%s%d", first ? " " : ",", q);
            t += n;
            first = false;
        }
    }
    SetItemText(kOnQuestions, t);
    const FORM_SEL* sel = formSel > 0 ? FormSel_Get(FormSel_ProjectList(), formSel) : nullptr;
    if (sel) {
        char fs[300];
        std::snprintf(fs, sizeof fs, "FS%d: %s", int(formSel), sel->name ? sel->name : "");
        SetItemText(kOnSelect, fs);
    } else {
        SetItemText(kOnSelect, "All Forms");
    }
}

void CDEntFindDups::OnShow() {
    Describe();
    FindDuplicates();
    Show(true);
}

// Groups equal forms by comparing pairs. The first form of a group leads and later ones are listed
// indented below it. If 1, 4 and 7 agree, pass 1 lists all three and marks them done, so passes 4
// and 7 are skipped and no form appears twice.
void CDEntFindDups::FindDuplicates() {
    pui::Control& l = Item(kSetList);
    l.ResetContent();
    ENTRY_SESSION* s = Ent_Session();
    if (!s) return;
    FORM_SEL* sel = formSel > 0 ? FormSel_Get(FormSel_ProjectList(), formSel) : nullptr;
    if (sel) {
        bool ready = false;
        if (ReadySelect(sel, &ready) || !ready) return;
    }
    const int forms = Ans_GetFormCount();
    // One bit for each form, rounded up to whole bytes: 10 forms take 2 bytes. The bit is set for
    // forms that must not be compared, first those ruled out below and later those already placed
    // in a group.
    std::vector<uint8_t> done((size_t(std::max(forms, 0)) + 7) / 8);
    auto isDone = [&done](int n) { return (done[size_t(n - 1) / 8] >> ((n - 1) % 8)) & 1; };
    auto markDone = [&done](int n) { done[size_t(n - 1) / 8] |= uint8_t(1u << ((n - 1) % 8)); };
    for (int n = 1; n <= forms; ++n) {
        const int live = LiveForm(s, n);
        if (live < 0) return;
        if (!live) {
            markDone(n);
            continue;
        }
        if (sel) {
            const int t = FormSel_TestForm(sel, n);
            if (t > 0) {
                Ent_FileError(s, t);
                return;
            }
            if (t != 0) markDone(n);
        }
    }
    PairProgress progress;
    progress.Start(this, forms);
    for (int a = 1; a < forms && Ent_Session(); ++a) {
        if (isDone(a)) {
            // The pairs this form would have led still count towards the total, or the progress
            // would fall behind.
            progress.Add(forms - a);
            continue;
        }
        markDone(a);
        bool led = false;
        for (int b = a + 1; b <= forms && Ent_Session(); ++b) {
            progress.Add(1);
            if (isDone(b)) continue;
            progress.Hand();
            if (!FormsMatch(a, b)) continue;
            markDone(b);
            // The leader is listed only when its first match turns up, so a form without
            // duplicates never appears.
            if (!led) AddForm("%ld", a);
            led = true;
            AddForm("   %ld", b);
        }
    }
    ReloadCurrent();
    progress.End();
}

bool CDEntFindDups::FormsMatch(int a, int b) {
    const int count = Qst_Count(Qst_ProjectStore());
    for (int q = 1; q <= count; ++q)
        if (IsCompared(q) && !QuestionMatches(q, a, b)) return false;
    return true;
}

bool CDEntFindDups::QuestionMatches(int q, int a, int b) {
    ENTRY_SESSION* s = Ent_Session();
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), q);
    // A question without a scale has nothing to compare and must not keep two forms apart.
    if (!sc) return true;
    // The two texts of part p, the first copied before the second is read
    // (both come in the shared buffer): 1 both present and equal ignoring
    // case, 2 both missing, 0 otherwise; -1 a read error.
    auto texts = [s, q, a, b](int p) {
        const char* t = nullptr;
        const int ra = Ans_GetAnsText(q, p, a, -1, &t);
        // The copy is needed because the next call reuses the buffer that t points to.
        const std::string first = ra == 0 && t ? t : "";
        const int rb = Ans_GetAnsText(q, p, b, -1, &t);
        if (ra > 0 || rb > 0) {
            Ent_FileError(s, ra > 0 ? ra : rb);
            return -1;
        }
        const bool hasA = ra == 0 && !first.empty(), hasB = rb == 0 && t && *t;
        if (!hasA && !hasB) return 2;
        return hasA && hasB && SameText(first, t) ? 1 : 0;
    };
    if (Scale_Kind(sc) == SC_WRITTEN) {
        const int r = texts(0);
        // Two missing answers count as equal unless ignoreEmpty is set, and then they keep the
        // forms apart. A missing answer against a present one never matches.
        return r == 1 || (r == 2 && !ignoreEmpty);
    }
    uint8_t va[32] = {}, vb[32] = {};
    const int ra = Ans_GetRawAns(q, 0, a, va, nullptr, 0);
    const int rb = Ans_GetRawAns(q, 0, b, vb, nullptr, 0);
    if (ra > 0 || rb > 0) {
        Ent_FileError(s, ra > 0 ? ra : rb);
        return false;
    }
    if (ra != 0 || rb != 0) return ra != 0 && rb != 0 && !ignoreEmpty;
    if (!Scale_AnsEqual(sc, va, vb, 0)) return false;
    // The raw values are equal at this point, so testing va for the Other choice covers both
    // forms.
    if (Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc) && Scale_AnsHasOther(sc, va)) {
        const int r = texts(1);
        // Both forms ticked Other, so two blank texts agree here whatever ignoreEmpty says.
        return r == 1 || r == 2;
    }
    return true;
}

// ---- Find Duplicates ----

CDEntSetDups::CDEntSetDups(pui::Wnd* parent, CDEntFindDups* navigator)
    : Dialog(1334, parent), nav_(navigator) {
    On(pui::Notify::Clicked, kAll, [this] {
        pui::Control& l = Item(kQstList);
        for (int i = 0; i < l.GetCount(); ++i)
            l.SetSelected(i, true);
    });
    On(pui::Notify::Clicked, kNone, [this] {
        pui::Control& l = Item(kQstList);
        for (int i = 0; i < l.GetCount(); ++i)
            l.SetSelected(i, false);
    });
    On(pui::Notify::SelChange, kDupCombo, [this] {
        pui::Control& c = Item(kDupCombo);
        const int sel = c.GetCurSel();
        // Written to the navigator at once, unlike the question list and the empty-answer box,
        // which wait for OnOK.
        nav_->formSel = sel >= 0 ? int16_t(c.GetItemData(sel)) : 0;
    });
    On(pui::Notify::Clicked, kDupIns, [this] { RunSelDlg(FORMSEL_DLG_INSERT); });
    On(pui::Notify::Clicked, kDupMod, [this] {
        if (nav_->formSel > 0) RunSelDlg(FORMSEL_DLG_EDIT);
    });
    On(pui::Notify::Clicked, kDupCpy, [this] {
        if (nav_->formSel > 0) RunSelDlg(FORMSEL_DLG_COPY);
    });
}

bool CDEntSetDups::OnInitDialog() {
    SetSelIcons(this, kDupIns, kDupMod, kDupCpy);
    pui::Control& l = Item(kQstList);
    const int count = Qst_Count(Qst_ProjectStore());
    for (int q = 1; q <= count; ++q) {
        // The question number is kept as item data, and OnOK reads it back from there to set the
        // bits.
        const int i = l.AddString(QstLine(q, "Q%d: ", 100), q);
        l.SetSelected(i, nav_->IsCompared(q));
    }
    CheckItem(kIgnoreEmpty, nav_->ignoreEmpty ? 1 : 0);
    Dlg_FillFormSelCombo(&Item(kDupCombo), &nav_->formSel, 0);
    return true;
}

void CDEntSetDups::RunSelDlg(int mode) {
    const int r = FormSel_RunDlg(this, mode, nav_->formSel);
    if (r <= 0) return;
    nav_->formSel = int16_t(r);
    Dlg_FillFormSelCombo(&Item(kDupCombo), &nav_->formSel, 0);
}

void CDEntSetDups::OnOK() {
    nav_->ignoreEmpty = IsItemChecked(kIgnoreEmpty) ? 1 : 0;
    pui::Control& l = Item(kQstList);
    // With nothing selected no question could tell two forms apart and FormsMatch would accept
    // every pair, so the dialog stays open.
    if (l.GetSelItems().empty()) {
        pui::MessageBox(this, "No questions selected to compare forms on.", "Duplicates",
                        pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    for (int i = 0; i < l.GetCount(); ++i)
        nav_->SetCompared(int(l.GetItemData(i)), l.IsSelected(i));
    // The dialog can also be opened by DEnt_RunFindDups, when the navigator may have no window to
    // receive the message.
    if (pui::IsWindow(nav_)) nav_->PostMessage(WM_DENT_NAVSHOW);
    EndDialog(0);
}

// ---- the program's navigators ----

CDEntFindSel& DEnt_SelNavigator() {
    static CDEntFindSel d;
    return d;
}

CDEntFindSame& DEnt_SameNavigator() {
    static CDEntFindSame d;
    return d;
}

CDEntFindDups& DEnt_DupsNavigator() {
    static CDEntFindDups d;
    return d;
}

namespace {
CDEntNavigator* NavigatorOf(int which) {
    switch (which) {
    case 1:
        return &DEnt_SelNavigator();
    case 2:
        return &DEnt_SameNavigator();
    case 3:
        return &DEnt_DupsNavigator();
    default:
        return nullptr;
    }
}
} // namespace

pui::Wnd* DEnt_MakeNavigator(int which, pui::Wnd* frame) {
    CDEntNavigator* n = NavigatorOf(which);
    if (!n) return nullptr;
    // The object is static and may still have a window from an earlier frame, which has to go
    // before Create makes one under the new frame.
    if (pui::IsWindow(n)) n->DestroyWindow();
    if (!n->Create(frame)) return nullptr;
    n->Show(false);
    return n;
}

bool DEnt_DestroyNavigator(pui::Wnd* navigator) {
    // Finds the owner by comparing addresses. A null or foreign window matches none of the three,
    // and false tells the caller that it was not handled here.
    for (int which = 1; which <= 3; ++which) {
        CDEntNavigator* n = NavigatorOf(which);
        if (navigator != n) continue;
        if (pui::IsWindow(n)) n->DestroyWindow();
        return true;
    }
    return false;
}

void DEnt_RunFindDups(pui::Wnd* frame) {
    CDEntSetDups dlg(frame, &DEnt_DupsNavigator());
    dlg.DoModal();
}
