/*
 * Edits the answer checks of the questions and finds the forms that fail them. The modal dialog
 * works on copies, which StoreScreens writes to the question store once the row being edited and
 * the password values are accepted. Apply then posts WM_DENT_NAVSHOW to the session's first
 * navigator, whose Start takes the question and fills its list through CheckForm. Selecting a
 * listed form finishes the current one and posts a jump to the frame. While the navigator is
 * visible, refresh messages move its selection and saved forms are starred.
 */
#include "answers_ui/dent_scrn.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers_ui/ent_session.h"
#include "appstate/dlg_helpers.h"
#include "platform/ui/frame.h"
#include "pmlformat/pml_patt.h"
#include "project/projchange.h"
#include "project/project.h"
#include "questionnaire/qst_clean.h"
#include "questionnaire/qst_pwd.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_parse.h"

namespace {

constexpr int kCleaningCmd = 32957;

QST_STORE* Store() {
    return Qst_ProjectStore();
}

CLEAN_ENTRY EntryOf(const QST_RCD* r) {
    if (!r) return 0;
    // The fields are joined without masks, so each value must fit below the shift of the next one.
    return uint32_t(Qst_GetInFilterMode(r, 0)) |
           uint32_t(Qst_GetValueMapNum(r, 0)) << CLEAN_VALMAP_SHIFT |
           uint32_t(Qst_GetCorrMode(r, 0)) << CLEAN_CORR_SHIFT |
           uint32_t(Qst_GetCorrModeAlt(r, 0)) << CLEAN_OTHER_CORR_SHIFT |
           uint32_t(r->minAns) << CLEAN_MIN_SHIFT | uint32_t(r->maxAns) << CLEAN_MAX_SHIFT;
}

void SetIgnoresEntry(PWD_QST* p, bool on) {
    // Only bit 0 of the first byte, the one for slot 0, is touched.
    if (on)
        p->ignore[0] |= 1u;
    else
        p->ignore[0] &= uint8_t(~1u);
}

} // namespace

// ---- Data Cleaning ----

CDEntSetScrns::CDEntSetScrns(pui::Wnd* parent) : pui::Dialog(kTemplate, parent) {
    // Initialized here already, because OnInitDialog and the destructor both free the block, even
    // if the dialog was never opened.
    Qst_InitPwdQst(&screens_.pwd);
    On(pui::Notify::Clicked, kApplyClean, [this] { ApplyAndClean(); });
}

CDEntSetScrns::~CDEntSetScrns() {
    // OnDestroy may have freed the rows before, so FreeRows has to bear a second call.
    scrn_.FreeRows();
    Qst_FreePwdQst(&screens_.pwd);
}

bool CDEntSetScrns::OnInitDialog() {
    QST_STORE* s = Store();
    const int count = Qst_Count(s);
    entries_.assign(size_t(count > 0 ? count : 0), 0);
    for (int q = 1; q <= count; ++q)
        entries_[size_t(q - 1)] = EntryOf(Qst_Get(s, q));
    // The grid works through a pointer into this vector, so entries_ must not be resized while the
    // dialog is open. Question q is at index q - 1.
    screens_.entries = entries_.data();
    screens_.count = int32_t(entries_.size());
    screens_.flags = 0;
    Qst_FreePwdQst(&screens_.pwd);
    Qst_InitPwdQst(&screens_.pwd);
    // Inactive settings are not copied; the dialog then starts from freshly initialized ones.
    if (s && s->pwd && (s->pwd->flags & PWD_ACTIVE)) {
        Qst_CopyPwdQst(s->pwd, &screens_.pwd);
        if (Qst_PwdIgnoresSlot(&screens_.pwd, 0)) screens_.flags |= SCRN_PWD_IGNORE;
    }
    grid_.AttachToDlg(CScrnGrid::kGrid, this, 0, 0, 0);
    pui::GridCtl& g = *grid_.Grid();
    g.SetColCount(3);
    grid_.SetColumn(1, "Screens", 0, -1);
    grid_.SetColumn(2, "Question or Grid Column", 0, -1);
    grid_.SetColumn(3, "Its Scale", 0, -1);
    static const uint16_t kPct[] = {15, 55, 30};
    grid_.SetColWidthsPct(kPct, 3);
    scrn_.Init(this, &grid_);
    int focus = 0;
    if (ENTRY_SESSION* e = Ent_Session()) Ent_GetCurQst(e, nullptr, &focus, nullptr, nullptr);
    scrn_.Fill(0, nullptr, &screens_, focus);
    scrn_.ShowRow();
    return true;
}

bool CDEntSetScrns::StoreScreens() {
    // Takes in the row still being edited; if that fails, nothing is stored and the dialog stays
    // open.
    if (!scrn_.SaveRow(true)) return false;
    // The session tests typed answers against the values loaded now: a file
    // that cannot be read keeps the dialog open with nothing stored.
    if (ENTRY_SESSION* e = Ent_Session())
        if (!Ent_LoadPwdValues(e, &screens_.pwd, this)) return false;
    QST_STORE* s = Store();
    bool changed = (screens_.flags & SCRN_CHANGED) != 0;
    // Bounded by both counts, since the entries were sized when the dialog opened.
    for (int q = 1; q <= Qst_Count(s) && q <= screens_.count; ++q) {
        QST_RCD* r = Qst_Get(s, q);
        if (!r) continue;
        const CLEAN_ENTRY e = entries_[size_t(q - 1)];
        const int min = Clean_Min(e), max = Clean_Max(e);
        if (Qst_GetInFilterMode(r, 0) != Clean_Filter(e) || r->minAns != min || r->maxAns != max)
            changed = true;
        Qst_SetInFilterMode(r, 0, Clean_Filter(e));
        r->minAns = uint8_t(min);
        r->maxAns = uint8_t(max);
    }
    // The grid keeps the working settings' active bit itself.
    SetIgnoresEntry(&screens_.pwd, (screens_.flags & SCRN_PWD_IGNORE) != 0);
    if (s && s->pwd && !Qst_PwdQstEqual(s->pwd, &screens_.pwd)) changed = true;
    if (s) Qst_SetPwdQst(s, &screens_.pwd);
    screens_.flags &= ~SCRN_CHANGED;
    if (changed) Proj_SetChanged(1);
    return true;
}

void CDEntSetScrns::OnOK() {
    if (StoreScreens()) EndDialog(pui::kIdOk);
}

void CDEntSetScrns::ApplyAndClean() {
    if (!StoreScreens()) return;
    // The row is read before EndDialog, because closing the dialog frees the rows.
    const SCRN_ROW* row = scrn_.Row(scrn_.CurRow());
    if (row && row->question > 0) {
        ENTRY_SESSION* e = Ent_Session();
        pui::Wnd* nav = e ? e->navigators[0] : nullptr;
        // Posted rather than sent, so the navigator starts after this handler has returned.
        if (nav) nav->PostMessage(WM_DENT_NAVSHOW, 0, row->question);
    }
    EndDialog(pui::kIdOk);
}

void CDEntSetScrns::OnDestroy() {
    scrn_.FreeRows();
}

// ---- Cleaning Navigator ----

CDEntFindScrn::CDEntFindScrn() : pui::Dialog(kTemplate) {
    OnMsg(WM_DENT_NAVSHOW, [this](uintptr_t, intptr_t q) {
        Start(int(q));
        return intptr_t(0);
    });
    OnMsg(WM_DENT_REFRESH, [this](uintptr_t, intptr_t) {
        if (IsVisible()) FollowCurrent();
        return intptr_t(1);
    });
    OnMsg(WM_DENT_FORMSAVED, [this](uintptr_t, intptr_t n) {
        if (IsVisible()) MarkSaved(int(n));
        return intptr_t(0);
    });
    On(pui::Notify::Clicked, kRefresh, [this] { FillForms(); });
    On(pui::Notify::Clicked, kSetup, [this] {
        Show(false);
        ENTRY_SESSION* e = Ent_Session();
        auto* frame = e ? dynamic_cast<pui::ChildFrame*>(e->split) : nullptr;
        if (frame && frame->Frame()) frame->Frame()->RunCommand(kCleaningCmd);
    });
    On(pui::Notify::SelChange, kFormList, [this] { ShowCheck(true); });
}

void CDEntFindScrn::Start(int question) {
    QST_STORE* s = Store();
    qstNum_ = question;
    qst_ = Qst_Get(s, question);
    scale_ = qst_ ? Qst_GetScale(s, question) : nullptr;
    pwd_ = qst_ ? Qst_GetPwdQstForSlot(s, question, 0) : nullptr;
    char t[400];
    std::snprintf(t, sizeof t, "Q%d: ", question);
    // The prefix takes at most 14 characters, so this limit stays within the 400 of the buffer.
    if (qst_) Qst_CatRptLabelAnsi(qst_, t, int(std::strlen(t)) + 300);
    SetItemText(kQstText, t);
    SetItemText(kCheckText, "");
    FillForms();
    Show(true);
}

// The return value is a file error or 0; the outcome of the check goes to result, with 0 for a
// pass. The question and scale must be set, which FillForms tests beforehand.
int CDEntFindScrn::CheckForm(int n, int* result) {
    *result = 0;
    const int kind = Scale_Kind(scale_);
    const int min = qst_->minAns, max = qst_->maxAns;
    if (kind == SC_CHECKBOX && Scale_IsMulti(scale_)) {
        const uint8_t* bits = nullptr;
        const int rc = Ans_GetMultiAnsBits(qstNum_, 0, n, &bits);
        if (rc > 0) return rc;
        int checked = 0;
        const int positions = Scale_GetAnsPosCount(scale_);
        // Positions count from 1 and bits from 0: position 10 is bit 1 of byte 1.
        for (int p = 1; bits && rc == 0 && p <= positions; ++p)
            if ((bits[(p - 1) / 8] >> ((p - 1) % 8)) & 1) ++checked;
        if (checked == 0) {
            if (min > 0) *result = SC_ANS_TOO_FEW;
            return 0;
        }
        // With limits 2 and 3, one checked box is too few and four are too many. A maximum of 0
        // means no upper limit.
        if (checked < min)
            *result = SC_ANS_TOO_FEW;
        else if (max > 0 && checked > max)
            *result = SC_ANS_TOO_MANY;
        return 0;
    }
    const char* text = nullptr;
    const int rc = Ans_GetAnsText(qstNum_, 0, n, -1, &text);
    if (rc > 0) return rc;
    if (rc != 0 || !text || !*text) {
        if (min > 0) *result = SC_ANS_TOO_FEW;
        return 0;
    }
    // Answers picked from boxes have only the minimum tested, so they leave before the text
    // checks.
    if (kind == SC_RATING || kind == SC_CHECKBOX || kind == SC_RANK) return 0;
    const int mode = Qst_GetInFilterMode(qst_, 0);
    // Mode 2 skips the pattern and the filter, but the password values are still tested. When a
    // pattern passes, a written answer goes on to its filter.
    if (mode != 2) {
        char out[512] = {};
        const int filter = int((scale_->flags >> 11) & 0xF);
        if (scale_->pattern && ApplyPattToAns(scale_->pattern, text, out, mode == 1) != 0)
            *result = SC_ANS_PATTERN;
        else if (kind == SC_WRITTEN && filter >= 1 && filter <= 4 &&
                 ApplyFilterToAns(filter, text, out) != 0)
            *result = SC_ANS_PATTERN;
        if (*result) return 0;
    }
    if (pwd_ && !Qst_MatchPwdValue(pwd_, text)) *result = SC_ANS_PASSWORD;
    return 0;
}

void CDEntFindScrn::FillForms() {
    pui::Control& l = Item(kFormList);
    l.ResetContent();
    ENTRY_SESSION* s = Ent_Session();
    if (!s || !qst_ || !scale_) return;
    const bool multi = Scale_Kind(scale_) == SC_CHECKBOX && Scale_IsMulti(scale_);
    // Without limits no form can fail this kind of question, so the forms are not read.
    if (multi && qst_->minAns == 0 && qst_->maxAns == 0) return;
    const int forms = Ans_GetFormCount();
    int current = -1;
    for (int n = 1; n <= forms; ++n) {
        int result = 0;
        if (const int rc = CheckForm(n, &result)) {
            Ent_FileError(s, rc);
            return;
        }
        if (result == 0) continue;
        char t[24];
        std::snprintf(t, sizeof t, "%ld", long(n));
        // Form number and result share one value: form 25 with result -3 is stored as 25 * 16 + 3
        // = 403, and ShowCheck splits it again. This holds for results down to -15.
        const int i = l.AddString(t, intptr_t(n) * 16 + ((-result) & 0xF));
        if (n == s->curForm) current = i;
    }
    if (l.GetCount() == 0) return;
    l.SetCurSel(current >= 0 ? current : 0);
    // Filling the list can therefore leave the current form: if it is not among the failing ones,
    // the first listed form is opened.
    ShowCheck(true);
}

void CDEntFindScrn::ShowCheck(bool move) {
    pui::Control& l = Item(kFormList);
    const int sel = l.GetCurSel();
    if (sel < 0) {
        SetItemText(kCheckText, "");
        return;
    }
    const intptr_t data = l.GetItemData(sel);
    const int n = int(data / 16), result = -int(data % 16);
    std::string text = "Form ok";
    if (result < -1 && scale_ && qst_) {
        char msg[600] = {};
        Scale_GetAnsErrText(scale_, result, qst_->minAns, qst_->maxAns, msg);
        text = std::string("Form ") + msg;
    }
    SetItemText(kCheckText, text);
    ENTRY_SESSION* s = Ent_Session();
    // FollowCurrent passes false, so following the current form never asks for another jump.
    if (!move || n <= 0 || !s || !s->split || n == s->curForm) return;
    if (Ent_FinishForm(s, 0) == 1) s->split->PostMessage(WM_DENT_GOTOFORM, 0, n);
}

void CDEntFindScrn::MarkSaved(int n) {
    if (n <= 0) return;
    pui::Control& l = Item(kFormList);
    for (int i = 0; i < l.GetCount(); ++i) {
        if (int(l.GetItemData(i) / 16) != n) continue;
        const std::string t = l.GetItemText(i);
        // The form is not checked again here; the star stays until the list is refilled, and a
        // second save adds no other.
        if (t.find('*') == std::string::npos) Dlg_SetListItemText(&l, i, (t + "*").c_str());
    }
}

void CDEntFindScrn::FollowCurrent() {
    ENTRY_SESSION* s = Ent_Session();
    pui::Control& l = Item(kFormList);
    const int cur = s ? s->curForm : 0;
    int found = -1;
    if (cur >= 1 && cur <= Ans_GetFormCount())
        for (int i = 0; i < l.GetCount() && found < 0; ++i)
            if (int(l.GetItemData(i) / 16) == cur) found = i;
    // When the current form is not listed, -1 clears the selection and ShowCheck then empties the
    // text.
    l.SetCurSel(found);
    ShowCheck(false);
}

void CDEntFindScrn::OnCancel() {
    // Only hidden: the window and its messages stay in place for the next WM_DENT_NAVSHOW.
    Show(false);
}

CDEntFindScrn& DEnt_ScrnNavigator() {
    static CDEntFindScrn d;
    return d;
}

pui::Wnd* DEnt_MakeScrnNavigator(pui::Wnd* frame) {
    CDEntFindScrn& n = DEnt_ScrnNavigator();
    // The single static object is reused, so a window left from an earlier frame must go before a
    // new one is created.
    if (pui::IsWindow(&n)) n.DestroyWindow();
    if (!n.Create(frame)) return nullptr;
    n.Show(false);
    return &n;
}

bool DEnt_DestroyScrnNavigator(pui::Wnd* navigator) {
    CDEntFindScrn& n = DEnt_ScrnNavigator();
    // False tells the caller that the window is not this navigator and was left alone.
    if (navigator != &n) return false;
    if (pui::IsWindow(&n)) n.DestroyWindow();
    return true;
}

void DEnt_RunDataCleaning(pui::Wnd* frame) {
    CDEntSetScrns dlg(frame);
    dlg.DoModal();
}
