/*
 * Runs the modal editor for one form select: the user picks an item, a relation and values,
 * inserts them as clauses into a rule text, tests it and commits it with a name. FormSel_RunDlg
 * packs mode and number into one parameter, and OnInitDialog begins an edit set from it, whose
 * working select takes the changes until OnOK commits. A new pick or rescaling goes through
 * Rearrange, and a relation or value-list choice leads to FillValues; OnInsert reads back the
 * selection. The rule edit control holds the newest text, so testing and committing call TakeTexts
 * first. The edit set ends once, either by the commit or by EndEdit.
 */
#include "answers_ui/formsel_dlg.h"

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers/formwgt.h"
#include "answers/rule.h"
#include "app/dlg_pickers.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "appstate/objkind.h"
#include "platform/ui/ui.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/undo.h"
#include "questionnaire/calendar.h"
#include "questionnaire/numfmt.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/anslist.h"
#include "report/edit_kinds.h"
#include "report/fig_vocab.h"
#include "report/itemref.h"
#include "report/rescale.h"
#include "report/rpt_edit.h"
#include "report/rpt_util.h"
#include "report_dialogs/rescale_sheet.h"
#include "report_dialogs/rptdlg_util.h"
#include "report_dialogs/sampwgt.h"
#include "util/ptc.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// Only the low three bits of kind take part, so items that differ in higher kind bits still count
// as the same pick.
bool PickItem_Equal(PICK_ITEM a, PICK_ITEM b) {
    return a.number == b.number && (a.kind & 7) == (b.kind & 7);
}

// Quotes a value for the rule text by doubling inner quotes: 5" pipe becomes "5"" pipe". With
// contains set, a ~ follows the opening quote, as in "~pipe". A null text gives an empty pair of
// quotes.
std::string FormSel_QuoteValue(const char* text, bool contains) {
    std::string out = contains ? "\"~" : "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
    return out;
}

namespace {

// The window's state, one per open dialog (fields in the order the dialog
// procedure keeps them).
struct FSDLG_STATE {
    P_MORVELL_UTIL mu;
    int32_t mode;   // 1 insert, 2 edit, 5 copy
    int16_t edited; // mode 2: the select being edited, else 0
    PICK_ITEM pick;
    // Number of the rescaling chosen for the picked question, 0 for none. It goes back to 0 with
    // each new pick.
    int16_t rescale;
    // 0 none; 1 "=" ... 7 "<="; Form Number: 1 range, 5 ">=", 7 "<="
    int16_t relation;
    int16_t valueList; // 0 none, 1 Answers, 2 Keywords
    // The edit begun by FormSel_BeginEdit; null before that and after a commit or EndEdit, which
    // is how both places avoid ending it twice.
    RPT_EDIT_SET* set;
};

// Indexed by relation, and the relation buttons give 1 to 7 by their id offset, so buttons and
// texts must stay in the same order.
constexpr const char* kRelText[] = {"", "=", "<>", "==", ">", ">=", "<", "<="};
constexpr const char* kCaption = "Form Selects";
constexpr int kPickTextMax = 209;
constexpr int kLabelMax = 80;
constexpr int kNumEditMax = 20;

std::string Str(int id) {
    return pui::LoadString(id);
}

// Strips blanks and control characters (bytes up to 32) from both ends. The cast to uint8_t keeps
// accented bytes above 127 from turning negative and being cut. A text of blanks alone gives an
// empty string, as b stops at a.
std::string Trim(std::string t) {
    size_t a = 0;
    while (a < t.size() && uint8_t(t[a]) <= 32)
        ++a;
    size_t b = t.size();
    while (b > a && uint8_t(t[b - 1]) <= 32)
        --b;
    return t.substr(a, b - a);
}

std::string Cut(std::string t, int n) {
    if (int(t.size()) > n) t.resize(size_t(n));
    return t;
}

// The figure problem text of a code; codes without one give the rule's.
std::string ProblemText(int code) {
    // Code 32 is problem text 0 and code 89 is text 57. A load that returns no length falls
    // through to the general sentence.
    char text[200] = "";
    if (code >= 32 && code <= 89 && Fig_LoadProblemText(code - 32, text, sizeof text) > 0)
        return text;
    return "Form selection rule problem";
}

// A label as plain text, cut to the list's length.
std::string PlainLabel(const char* label) {
    char out[kLabelMax + 1] = "";
    if (label && *label) rptutil::U()->PtcToAnsi(out, label, kLabelMax);
    return out;
}

// The text of a check code or rule error kind (1 to 13), the catch-all
// beyond.
std::string CheckText(int code) {
    // Code 1 loads string 18084 and code 13 loads 18096; a missing or empty string also ends at
    // the catch-all 18097.
    std::string t;
    if (code >= 1 && code <= 13 && pui::LoadString(18083 + code, t) && !t.empty()) return t;
    return Str(18097);
}

// The select under edit, or null when there is no edit set. The pointer must not be kept across a
// commit or EndEdit.
FORM_SEL* Work(FSDLG_STATE& st) {
    return st.set ? static_cast<FORM_SEL*>(st.set->work) : nullptr;
}

// Gives null for a question number outside the store, so a caller must allow for a question
// without a scale.
const SCALE_RCD* QstScale(int q) {
    QST_STORE* s = Qst_ProjectStore();
    return s && q >= 1 && q <= Qst_Count(s) ? Qst_GetScale(s, q) : nullptr;
}

DOC_LIST* Docs() {
    return App_DocList();
}

class CFormSelDlg : public pui::Dialog {
public:
    CFormSelDlg(pui::Wnd* parent, int param) : Dialog(FSDLG_TEMPLATE, parent), param_(param) {
        // Clearing the state makes the set pointer null, which EndEdit relies on if the dialog
        // goes away before an edit has begun.
        std::memset(static_cast<void*>(&st_), 0, sizeof st_);
        SetHelpTopic(FSDLG_HELP_TOPIC);
        On(pui::Notify::Clicked, DLG_ID_HELP, [this] { OnHelp(); });
        On(pui::Notify::SelChange, FSDLG_PICKER, [this] { OnPickChange(); });
        On(pui::Notify::SelChange, FSDLG_RESCALE, [this] { OnRescaleChange(); });
        // The relation is the button's offset plus 1, so the ids must be contiguous and follow
        // kRelText.
        OnRange(pui::Notify::Clicked, FSDLG_REL_FIRST, FSDLG_REL_LAST, [this](const pui::Event& e) {
            OnRelation(e.id - FSDLG_REL_FIRST + 1);
            return intptr_t(0);
        });
        // The three Form Number buttons reuse the relation codes 1, 5 and 7, so OnInsert can take
        // "=", ">=" and "<=" from the same table as for other items.
        On(pui::Notify::Clicked, FSDLG_FN_RANGE, [this] { OnFnRange(1); });
        On(pui::Notify::Clicked, FSDLG_FN_GE, [this] { OnFnRange(5); });
        On(pui::Notify::Clicked, FSDLG_FN_LE, [this] { OnFnRange(7); });
        On(pui::Notify::Clicked, FSDLG_ANSWERS, [this] { OnValueList(1); });
        On(pui::Notify::Clicked, FSDLG_KEYWORDS, [this] { OnValueList(2); });
        On(pui::Notify::Clicked, FSDLG_INSERT_CLAUSE, [this] { OnInsert(); });
        On(pui::Notify::Clicked, FSDLG_AND, [this] { OnJoin(") AND ("); });
        On(pui::Notify::Clicked, FSDLG_OR, [this] { OnJoin(") OR ("); });
        On(pui::Notify::Clicked, FSDLG_TEST, [this] { TestRule(); });
        On(pui::Notify::Clicked, FSDLG_WEIGHTS, [this] { OnWeights(); });
        On(pui::Notify::Clicked, FSDLG_RESCALE_INS, [this] { OnRescaleSheet(1); });
        On(pui::Notify::Clicked, FSDLG_RESCALE_MOD, [this] { OnRescaleSheet(2); });
        On(pui::Notify::Clicked, FSDLG_CUT, [this] { OnClip(FSDLG_CUT); });
        On(pui::Notify::Clicked, FSDLG_COPY, [this] { OnClip(FSDLG_COPY); });
        On(pui::Notify::Clicked, FSDLG_PASTE, [this] { OnClip(FSDLG_PASTE); });
        // A change of the rule makes the last test's status stale, so the status is cleared and
        // the working select invalidated. While filling_ is set the dialog itself is writing the
        // text and nothing is reset.
        On(pui::Notify::Changed, FSDLG_RULE, [this] {
            if (filling_) return;
            SetItemText(FSDLG_STATUS, "");
            if (FORM_SEL* w = Work(st_)) FormSel_Invalidate(w);
        });
        // Focus in the rule enables the editing buttons, and focus in a picker or value list
        // disables the clipboard ones. Buttons have no such handler, so moving from the rule to
        // Cut leaves Cut enabled.
        On(pui::Notify::SetFocus, FSDLG_RULE, [this] { RuleButtons(true); });
        for (int id : {FSDLG_PICKER, FSDLG_RESCALE, FSDLG_VALUES_ONE, FSDLG_VALUES_MANY})
            On(pui::Notify::SetFocus, id, [this] { RuleButtons(false); });
        On(pui::Notify::SelChange, FSDLG_VALUES_ONE, [this] { RuleButtons(false); });
        On(pui::Notify::SelChange, FSDLG_VALUES_MANY, [this] { RuleButtons(false); });
    }
    ~CFormSelDlg() override { EndEdit(); }

    int Committed() const { return committed_; }
    bool Began() const { return st_.set != nullptr; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { EndDialog(pui::kIdCancel); }
    void OnDestroy() override { EndEdit(); }

private:
    // May run twice, from OnDestroy and from the destructor: the second call finds null. After a
    // commit it also finds null and leaves the list alone.
    void EndEdit() {
        if (st_.set) FormSel_EndEdit(FormSel_ProjectList(), &st_.set);
        st_.set = nullptr;
    }
    // An error left by the model ends the dialog; the frame reports it.
    bool Failed() {
        // A caller must return at once when this gives true, since the dialog has already been
        // told to end.
        if (Util_PendingErr(rptutil::U()) == 0) return false;
        EndDialog(pui::kIdCancel);
        return true;
    }

    void FillPicker();
    void Rearrange();
    void FillValues();
    void ShowRescale(bool show);
    void ShowRelations(int count);
    void ShowFormNumber(bool show);
    void ShowRangeEdits();
    void SetValueCaption();
    void OnPickChange();
    void OnRescaleChange();
    void OnRelation(int relation);
    void OnFnRange(int relation);
    void OnValueList(int list);
    void OnInsert();
    void OnJoin(const char* join);
    void OnWeights();
    void OnRescaleSheet(int mode);
    void OnClip(int id);
    void RuleButtons(bool ruleFocused);
    // Copies the name and rule edits (trimmed) into the working select.
    void TakeTexts();
    // Runs Test Rule; false when the rule does not compile.
    bool TestRule();

    // What the value lists list for the current pick.
    RULE_VKIND PickValueKind() const;
    std::string EntryValue(const pui::Control& list, int index) const;
    // The entry is known by its index in the active list and not by its text, so noAnswerAt_ must
    // be reset whenever that list is emptied.
    bool IsNoAnswerEntry(const pui::Control& list, int index) const {
        return noAnswerAt_ >= 0 && index == noAnswerAt_ && &list == activeList_;
    }
    void ValueMessage(int code);

    // Select number times 8 plus mode, as packed by FormSel_RunDlg.
    int param_;
    FSDLG_STATE st_;
    // Set to the target number after a successful commit; 0 tells the caller that nothing was
    // committed.
    int committed_ = 0;
    // True while the dialog writes the rule text itself, to mute the Changed handler.
    bool filling_ = false;
    // The list OnInsert reads the selection from. It is null while a message, the Answers and
    // Keywords buttons or the Form Number edits stand in its place.
    pui::Control* activeList_ = nullptr;
    int noAnswerAt_ = -1;
};

bool CFormSelDlg::OnInitDialog() {
    Dlg_CenterOnScreen(this);
    MORVELL_UTIL* u = rptutil::U();
    st_.mu.Initialize(u);
    // Undoes the packing: 26 is mode 2 on select 3. BeginEdit gets mode by address, so st_.mode
    // takes the value after the call and not the one asked for.
    int mode = param_ % 8;
    FORM_SEL_LIST* list = FormSel_ProjectList();
    if (!list || FormSel_BeginEdit(list, &st_.set, &mode, param_ / 8) != 0 || !st_.set) {
        EndDialog(pui::kIdCancel);
        return true;
    }
    st_.mode = mode;
    // Only an edit has a number to keep out of its own rule: FillPicker skips it and the tests
    // receive it. Insert and copy use 0, which matches no select.
    st_.edited = int16_t(mode == 2 ? st_.set->target : 0);
    FORM_SEL* w = Work(st_);
    if (w->weights) FormWgt_RefreshBoxes(w->weights);
    w->flags &= uint16_t(~FORMSEL_RECHECK);
    // Muted so that loading the stored texts does not count as a change and invalidate the select
    // just opened.
    filling_ = true;
    Item(FSDLG_NAME).SetLimit(kFormSelNameMax);
    Item(FSDLG_RULE).SetLimit(kFormSelRuleMax);
    SetItemText(FSDLG_NAME, w->name ? w->name : "");
    SetItemText(FSDLG_RULE, w->rule ? w->rule : "");
    filling_ = false;
    const int line = mode == 2 ? 18071 : mode == 5 ? 18072 : 18070;
    SetItemText(FSDLG_MODE_LINE, RptDlg_Fmt(Str(line).c_str(), int(st_.set->target)));
    for (int id : {FSDLG_VALUES_ONE, FSDLG_VALUES_MANY, FSDLG_MESSAGE})
        ShowItem(id, false);
    ShowFormNumber(false);
    // An empty pick matches no entry, so FillPicker falls back to the first one and stores it.
    // Rearrange must come after, because it lays out the controls for that stored pick.
    st_.pick = PICK_ITEM{0, 0};
    FillPicker();
    Rearrange();
    RuleButtons(false);
    GotoItem(FSDLG_PICKER);
    return false;
}

// Lists the questions, then the form properties, then the other form selects, and keeps the
// present pick if it is still there. Otherwise the first entry becomes the pick.
void CFormSelDlg::FillPicker() {
    pui::Control& c = Item(FSDLG_PICKER);
    c.ResetContent();
    QST_STORE* store = Qst_ProjectStore();
    const int questions = store ? Qst_Count(store) : 0;
    FORM_SEL_LIST* list = FormSel_ProjectList();
    const int sels = list ? list->count : 0;
    int fit = kPickTextMax;
    // Keeps the whole list near 60,000 characters: with 596 questions and selects together, 60000
    // / 600 cuts each text to 100 instead of 209. The added 4 also keeps the divisor above zero in
    // an empty project.
    if (60000 / (questions + sels + 4) < fit) fit = 60000 / (questions + sels + 4);
    auto add = [&](const std::string& text, int16_t number, uint16_t kind) {
        // Item data holds the number in the low 16 bits and the kind above them. The cast to
        // uint16_t stops a negative number from spreading its sign over the kind.
        c.AddString(Cut(text, fit), intptr_t(uint16_t(number)) | intptr_t(kind) << 16);
    };
    for (int q = 1; q <= questions; ++q) {
        char text[1100];
        std::snprintf(text, sizeof text, "Q%d: ", q);
        if (const QST_RCD* r = Qst_Get(store, q)) Qst_CatRptLabelAnsi(r, text, 1000);
        add(text, int16_t(q), PICK_QST);
    }
    // The string ids run with the property numbers, so a new property needs its text at the
    // matching place.
    for (int p = PICK_FORM_NUMBER; p <= PICK_FORM_QSTNR; ++p)
        add(Str(18078 + p), int16_t(p), PICK_PROP);
    for (int n = 1; n <= sels; ++n) {
        // A select being edited is not offered as an item of its own rule.
        if (n == st_.edited) continue;
        char text[1100];
        std::snprintf(text, sizeof text, "FS%d: ", n);
        rptutil::U()->StrCatEllipsis(text, list->recs[n - 1].name ? list->recs[n - 1].name : "",
                                     1000);
        add(text, int16_t(n), PICK_FS);
    }
    int chosen = 0;
    for (int i = 0; i < c.GetCount(); ++i) {
        const intptr_t d = c.GetItemData(i);
        if (PickItem_Equal(PICK_ITEM{int16_t(d & 0xFFFF), uint16_t(d >> 16)}, st_.pick)) {
            chosen = i;
            break;
        }
    }
    c.SetCurSel(c.GetCount() ? chosen : -1);
    if (c.GetCount()) {
        const intptr_t d = c.GetItemData(chosen);
        // Stored back because the earlier pick may no longer be in the list, and every later step
        // reads st_.pick and not the combo box.
        st_.pick = PICK_ITEM{int16_t(d & 0xFFFF), uint16_t(d >> 16)};
    }
}

void CFormSelDlg::ShowRescale(bool show) {
    for (int id : {FSDLG_RESCALE_LABEL, FSDLG_RESCALE, FSDLG_RESCALE_INS, FSDLG_RESCALE_MOD})
        ShowItem(id, show);
    // Modify needs a chosen rescaling, so st_.rescale must be up to date before this is called.
    if (show) EnableItem(FSDLG_RESCALE_MOD, st_.rescale > 0);
}

// Shows the first count buttons and hides the rest: 7 for questions and most properties, 1 leaves
// just "=" for a form select, 0 clears the row for Form Number.
void CFormSelDlg::ShowRelations(int count) {
    for (int id = FSDLG_REL_FIRST; id <= FSDLG_REL_LAST; ++id)
        ShowItem(id, id - FSDLG_REL_FIRST < count);
}

// Showing brings back just the three radio buttons; the edits beside them depend on the relation
// and come from ShowRangeEdits. Hiding takes away both.
void CFormSelDlg::ShowFormNumber(bool show) {
    for (int id : {FSDLG_FN_RANGE, FSDLG_FN_GE, FSDLG_FN_LE})
        ShowItem(id, show);
    if (!show) {
        for (int id :
             {FSDLG_FN_FROM, FSDLG_FN_TO_LABEL, FSDLG_FN_TO, FSDLG_FN_GE_EDIT, FSDLG_FN_LE_EDIT})
            ShowItem(id, false);
    }
}

void CFormSelDlg::ShowRangeEdits() {
    ShowItem(FSDLG_FN_FROM, st_.relation == 1);
    ShowItem(FSDLG_FN_TO_LABEL, st_.relation == 1);
    ShowItem(FSDLG_FN_TO, st_.relation == 1);
    ShowItem(FSDLG_FN_GE_EDIT, st_.relation == 5);
    ShowItem(FSDLG_FN_LE_EDIT, st_.relation == 7);
}

RULE_VKIND CFormSelDlg::PickValueKind() const {
    if (st_.pick.kind & PICK_FS) return VK_FS;
    if (st_.pick.kind & PICK_PROP) {
        switch (st_.pick.number) {
        case PICK_FORM_NUMBER:
            return VK_FORMNUM;
        case PICK_FORM_DATE:
            return VK_DATETIME;
        case PICK_FORM_QSTNR:
            return VK_QSTNR;
        default:
            return VK_TEXT;
        }
    }
    if (!(st_.pick.kind & PICK_QST)) return VK_NONE;
    // A chosen rescaling goes before the question's own scale, because the clause then compares
    // output numbers and not answers.
    if (st_.rescale > 0) return VK_RESCALED;
    return Rule_ScaleValueKind(QstScale(st_.pick.number));
}

// Lays out the controls for the present pick and rescaling. For a question, and for a property
// other than Form Number, the relation is cleared and the value lists stay hidden until
// OnRelation. A form select knows just "=", so its values are filled at once.
void CFormSelDlg::Rearrange() {
    for (int id : {FSDLG_VALUES_ONE, FSDLG_VALUES_MANY}) {
        Item(id).ResetContent();
        ShowItem(id, false);
    }
    activeList_ = nullptr;
    noAnswerAt_ = -1;
    SetItemText(FSDLG_VALUES_CAPTION, "");
    SetItemText(FSDLG_MESSAGE, "");
    ShowItem(FSDLG_MESSAGE, false);
    ShowItem(FSDLG_ANSWERS, false);
    ShowItem(FSDLG_KEYWORDS, false);
    const bool fn = (st_.pick.kind & PICK_PROP) && st_.pick.number == PICK_FORM_NUMBER;
    if (fn) {
        ShowRescale(false);
        ShowRelations(0);
        SetItemText(FSDLG_MESSAGE, RptDlg_Fmt(Str(18078).c_str(), long(Ans_GetFormCount())));
        ShowItem(FSDLG_MESSAGE, true);
        ShowFormNumber(true);
        // The relation may come from the pick before: ">=" (5) carries over to Form Number, while
        // "<>" (2) has no button here and becomes the range.
        if (st_.relation != 1 && st_.relation != 5 && st_.relation != 7) st_.relation = 1;
        CheckRadio(FSDLG_FN_RANGE, FSDLG_FN_LE,
                   st_.relation == 1   ? FSDLG_FN_RANGE
                   : st_.relation == 5 ? FSDLG_FN_GE
                                       : FSDLG_FN_LE);
        ShowRangeEdits();
        return;
    }
    ShowFormNumber(false);
    const bool fs = st_.pick.kind & PICK_FS;
    ShowRelations(fs ? 1 : 7);
    CheckRadio(FSDLG_REL_FIRST, FSDLG_REL_LAST, 0);
    st_.relation = 0;
    st_.valueList = 0;
    if (fs) {
        st_.relation = 1;
        st_.rescale = 0;
        CheckRadio(FSDLG_REL_FIRST, FSDLG_REL_LAST, FSDLG_REL_FIRST);
        ShowRescale(false);
        Item(FSDLG_RESCALE).ResetContent();
        SetValueCaption();
        FillValues();
        return;
    }
    if (st_.pick.kind & PICK_QST) {
        // The combo is filled before ShowRescale, which reads st_.rescale to enable Modify, and
        // the fill receives that field by address.
        Dlg_FillRescaleCombo(&Item(FSDLG_RESCALE), &st_.rescale, ITEM_REF(st_.pick.number));
        ShowRescale(true);
    } else {
        Item(FSDLG_RESCALE).ResetContent();
        st_.rescale = 0;
        ShowRescale(false);
    }
}

// Why the distinct answers make no value list: -1 more than 250 of them, -2
// one longer than 200 characters, -3 one of several paragraphs; a problem
// code of the collection stays; 0 when the filled list serves.
int ValueListCode(int q, int rc, const pui::Control& list) {
    // A collection that reports success is still refused above 250 entries: 250 serve, 251 give
    // -1.
    if (rc == TP_OVER_250 || rc == -1 || (rc == 0 && list.GetCount() > 250)) return -1;
    if (rc == TP_LABEL_LENGTH) {
        // The collection refuses both; a line break tells them apart.
        for (int n = 1; n <= Ans_GetFormCount(); ++n) {
            // Looks through the forms until one answer holds a line break; answers that cannot be
            // read are passed over. If none has one, length must be the cause.
            const char* t = nullptr;
            if (Ans_GetAnsText(q, 0, n, 0, &t) == 0 && t && std::strpbrk(t, "\r\n")) return -3;
        }
        return -2;
    }
    // Length is counted in bytes of the listed text: 200 pass, 201 give -2.
    for (int i = 0; rc == 0 && i < list.GetCount(); ++i)
        if (list.GetItemText(i).size() > 200) return -2;
    return rc;
}

// Shows why there is no value list, in the place of the list. For number and date questions it
// adds the lowest and highest answer, which helps in typing a value by hand.
void CFormSelDlg::ValueMessage(int code) {
    std::string t;
    if (code >= -3 && code <= -1) {
        // Codes -1, -2 and -3 give strings 18073, 18074 and 18075, each followed by the common
        // ending 18076.
        t = Str(18072 - code) + Str(18076);
    } else {
        t = ProblemText(code);
    }
    const int q = st_.pick.number;
    const SCALE_RCD* s = QstScale(q);
    const int kind = Scale_Kind(s);
    const int forms = Ans_GetFormCount();
    bool any = false;
    if (kind == SC_NUMBERS) {
        float lo = 0, hi = 0;
        for (int n = 1; n <= forms; ++n) {
            float v = 0;
            if (Ans_GetNumberAns(q, 0, n, &v) != 0) continue;
            // The first answer seeds both ends, so answers 5 and 9 give 5 to 9 and the starting
            // zeros never show. Forms without a readable number are skipped.
            if (!any || v < lo) lo = v;
            if (!any || v > hi) hi = v;
            any = true;
        }
        if (any) {
            char a[64] = "", b[64] = "";
            Scale_FmtNumber(a, lo, s->numFmt);
            Scale_FmtNumber(b, hi, s->numFmt);
            t += std::string("\r\n\r\nRange from ") + a + " to " + b;
        }
    } else if (kind == SC_DATETIME) {
        DATETIME_ANS lo{}, hi{};
        for (int n = 1; n <= forms; ++n) {
            DATETIME_ANS v{};
            // A date that reads without error can still be unset; it must not enter the range.
            if (Ans_GetDateTimeAns(q, 0, n, &v) != 0 || !Scale_AnsIsSet(&v)) continue;
            if (!any || Scale_CmpDateTimeAns(&s->dtFmt, &v, &s->dtFmt, &lo) < 0) lo = v;
            if (!any || Scale_CmpDateTimeAns(&s->dtFmt, &v, &s->dtFmt, &hi) > 0) hi = v;
            any = true;
        }
        if (any) {
            char a[128] = "", b[128] = "";
            Scale_FmtDateTimeAns(&s->dtFmt, &lo, a);
            Scale_FmtDateTimeAns(&s->dtFmt, &hi, b);
            t += std::string("\r\n\r\nRange from ") + a + " to " + b;
        }
    }
    SetItemText(FSDLG_MESSAGE, t);
    ShowItem(FSDLG_MESSAGE, true);
}

// Fills the value list that suits the pick and relation, hides the other one and makes the filled
// one active. Form Number has edits instead of a list and returns at once. The relation must be
// set before the call, as it chooses the list.
void CFormSelDlg::FillValues() {
    const RULE_VKIND vk = PickValueKind();
    if (vk == VK_FORMNUM) return;
    pui::WaitCursor wait;
    const bool fs = vk == VK_FS;
    // With "=" a clause can take several values, hence the multiple-selection list. The other
    // relations, and True or False of a form select, take one.
    const int listId = st_.relation == 1 && !fs ? FSDLG_VALUES_MANY : FSDLG_VALUES_ONE;
    const int otherId = listId == FSDLG_VALUES_MANY ? FSDLG_VALUES_ONE : FSDLG_VALUES_MANY;
    pui::Control& list = Item(listId);
    Item(otherId).ResetContent();
    ShowItem(otherId, false);
    list.ResetContent();
    ShowItem(listId, true);
    ShowItem(FSDLG_MESSAGE, false);
    activeList_ = &list;
    noAnswerAt_ = -1;
    const int forms = Ans_GetFormCount();
    const int q = st_.pick.number;
    bool question = (st_.pick.kind & PICK_QST) != 0;
    bool offerButtons = false;
    if (st_.pick.kind & PICK_PROP) {
        std::set<std::string> seen;
        for (int n = 1; n <= forms; ++n) {
            std::string text;
            if (st_.pick.number == PICK_FORM_QSTNR) {
                uint32_t flags = 0;
                if (Ans_GetFormFlags(n, &flags) != 0) continue;
                // The document number sits in bits 4 to 13 of the form flags: 0x35 gives 3. Zero
                // means the form has none and adds no entry.
                const int doc = int((flags >> 4) & 0x3FF);
                if (doc == 0) continue;
                DOC_LIST* l = Docs();
                const DOCUMENT* d =
                    l && doc <= l->count && l->docs ? l->docs[doc - 1].doc : nullptr;
                // A number beyond the document list still gets an entry, with an empty name. The
                // clause needs just the number before the colon.
                text = RptDlg_Fmt("%d: ", doc) + (d && d->name ? d->name : "");
            } else {
                const int part = st_.pick.number == PICK_FORM_CREATOR ? 1
                                 : st_.pick.number == PICK_FORM_ID    ? 3
                                                                      : 2;
                const char* t = nullptr;
                if (Ans_GetAnsText(0, part, n, 0, &t) != 0 || !t || !*t) continue;
                text = t;
            }
            // Many forms share the same text, so the set lets each one in once.
            if (seen.insert(text).second) list.AddString(text);
            if (Util_PendingErr(rptutil::U())) break;
        }
    } else if (fs) {
        // True must stay first, because EntryValue turns index 0 into T and the other into F.
        list.AddString("True");
        list.AddString("False");
    } else if (question && st_.rescale > 0) {
        const RESCALE* r = Rescale_Get(Rescale_ProjectList(), st_.rescale);
        const int outs = r ? Rescale_GetOutputCount(r) : 0;
        for (int i = 0; i < outs; ++i) {
            const char* label = nullptr;
            Rescale_GetOutputLabel(r, i, &label);
            list.AddString(RptDlg_Fmt("%d:\t", i + 1) + PlainLabel(label), i + 1);
        }
    } else if (question && (vk == VK_TEXT || vk == VK_NUMBER || vk == VK_DATETIME)) {
        const int rc = ValueListCode(
            q, Dlg_FillDistinctAnsList(q, st_.valueList == 2 ? 1 : 0, 200, 100, nullptr, &list),
            list);
        if (Util_PendingErr(rptutil::U())) return;
        // With the list refused both boxes are hidden and activeList_ is null, so an insert now
        // writes the item and relation without a value for the user to complete.
        if (rc < 0 || rc > 0) {
            list.ResetContent();
            ShowItem(FSDLG_VALUES_ONE, false);
            ShowItem(FSDLG_VALUES_MANY, false);
            activeList_ = nullptr;
            ValueMessage(rc);
            question = false; // no "No Answer" entry without a list
        } else {
            // The choice between whole answers and keywords stays on screen for written answers
            // with "=", so the user can switch after seeing one list.
            offerButtons = vk == VK_TEXT && st_.relation == 1;
        }
    } else if (question && (vk == VK_RATING || vk == VK_CODED)) {
        const SCALE_RCD* s = QstScale(q);
        const int count = Scale_GetAnsPosCount(s);
        int prev = 0;
        for (int i = 0; i < count; ++i) {
            const char* label = nullptr;
            // Walks the scale by asking for the position after prev, starting from 0, until code 0
            // ends it. The code becomes item data, but EntryValue works from the entry's index, so
            // the entries must stay in scale order.
            const int code = Scale_GetPosLabel(s, prev, 0, nullptr, &label);
            if (code == 0) break;
            list.AddString(RptDlg_Fmt("%d:\t", i + 1) + PlainLabel(label), code);
            prev = code;
        }
    }
    ShowItem(FSDLG_ANSWERS, offerButtons);
    ShowItem(FSDLG_KEYWORDS, offerButtons);
    // Having no answer can be equal or unequal but has no rank, so the entry goes with "=" and
    // "<>" alone. Keyword lists, properties and form selects do not get it.
    if (question && (st_.relation == 1 || st_.relation == 2) && st_.valueList != 2) {
        // Added last, so no later entry moves the remembered index.
        noAnswerAt_ = list.AddString("No Answer", -1);
    }
}

void CFormSelDlg::SetValueCaption() {
    // Guards the index into kRelText and leaves the caption alone while no relation is chosen.
    if (st_.relation < 1 || st_.relation > 7) return;
    SetItemText(FSDLG_VALUES_CAPTION, RptDlg_Fmt(Str(18077).c_str(), st_.relation == 1 ? "s " : " ",
                                                 kRelText[st_.relation]));
}

void CFormSelDlg::OnPickChange() {
    pui::Control& c = Item(FSDLG_PICKER);
    const int i = c.GetCurSel();
    RuleButtons(false);
    if (i < 0) return;
    const intptr_t d = c.GetItemData(i);
    const PICK_ITEM p{int16_t(d & 0xFFFF), uint16_t(d >> 16)};
    // Choosing the same item again keeps the relation and the selected values, which Rearrange
    // would clear.
    if (PickItem_Equal(p, st_.pick)) return;
    st_.pick = p;
    // A rescaling belongs to the former question, so it is dropped before Rearrange fills the
    // combo for the new one.
    st_.rescale = 0;
    Rearrange();
}

void CFormSelDlg::OnRescaleChange() {
    RuleButtons(false);
    const int16_t r = int16_t(Dlg_GetComboSelData(&Item(FSDLG_RESCALE)));
    if (r == st_.rescale) return;
    st_.rescale = r;
    Rearrange();
}

void CFormSelDlg::OnRelation(int relation) {
    CheckRadio(FSDLG_REL_FIRST, FSDLG_REL_LAST, FSDLG_REL_FIRST + relation - 1);
    RuleButtons(false);
    // A click on the relation already set leaves the list and its selection as they are.
    if (relation == st_.relation) return;
    st_.relation = int16_t(relation);
    // Without this, a former Keywords choice would go on quoting values with ~ and leaving out "No
    // Answer".
    st_.valueList = 0;
    SetValueCaption();
    const bool written =
        (st_.pick.kind & PICK_QST) && st_.rescale == 0 && PickValueKind() == VK_TEXT;
    // For a written question with "=", nothing is collected yet: the user first chooses Answers or
    // Keywords, and OnValueList fills the list. Until then there is no active list, and an insert
    // gives a clause such as "Q5 = " without a value.
    if (relation == 1 && written) {
        ShowItem(FSDLG_ANSWERS, true);
        ShowItem(FSDLG_KEYWORDS, true);
        for (int id : {FSDLG_VALUES_ONE, FSDLG_VALUES_MANY}) {
            Item(id).ResetContent();
            ShowItem(id, false);
        }
        ShowItem(FSDLG_MESSAGE, false);
        activeList_ = nullptr;
        noAnswerAt_ = -1;
        return;
    }
    ShowItem(FSDLG_ANSWERS, false);
    ShowItem(FSDLG_KEYWORDS, false);
    FillValues();
}

void CFormSelDlg::OnFnRange(int relation) {
    st_.relation = int16_t(relation);
    CheckRadio(FSDLG_FN_RANGE, FSDLG_FN_LE,
               relation == 1   ? FSDLG_FN_RANGE
               : relation == 5 ? FSDLG_FN_GE
                               : FSDLG_FN_LE);
    ShowRangeEdits();
}

void CFormSelDlg::OnValueList(int which) {
    st_.valueList = int16_t(which);
    FillValues();
}

// Turns a list entry into the text a rule uses for it. Coded, rescaled and rating values come from
// the index, the others from the entry's text.
std::string CFormSelDlg::EntryValue(const pui::Control& list, int index) const {
    const std::string entry = list.GetItemText(index);
    const RULE_VKIND vk = PickValueKind();
    // Must come before the switch: on a coded question with 4 positions this entry has index 4 and
    // would otherwise become the value 5.
    if (IsNoAnswerEntry(list, index)) return "\"No Answer\"";
    switch (vk) {
    case VK_QSTNR:
        // Keeps the part before the colon: the entry "12: Survey" gives 12.
        return entry.substr(0, entry.find(':'));
    case VK_FS:
        return index == 0 ? "T" : "F";
    case VK_RATING: {
        const SCALE_RCD* s = QstScale(st_.pick.number);
        // Index plus the scale's lowest rating: on a scale from 0 the third entry gives 2, on one
        // from 1 it gives 3.
        return std::to_string(index + 1 + (s ? s->rateMin : 1) - 1);
    }
    case VK_CODED:
    case VK_RESCALED:
        return std::to_string(index + 1);
    case VK_NUMBER:
        return Trim(entry);
    case VK_DATETIME: {
        const std::string t = Trim(entry);
        if (st_.pick.kind & PICK_PROP) return FormSel_QuoteValue(t.c_str(), false);
        const SCALE_RCD* s = QstScale(st_.pick.number);
        bool quote = false;
        if (s) {
            char sample[160] = "";
            Scale_FmtDateSample(&s->dtFmt, sample, 0);
            Scale_FmtTimeSample(&s->dtFmt, sample, 0);
            // Dates are quoted when they carry both date and time, or when the format's sample has
            // a blank or comma, since OnInsert puts commas between values.
            quote = (s->dtFmt.date[0] && s->dtFmt.time[0]) || std::strpbrk(sample, " ,");
        }
        return quote ? FormSel_QuoteValue(t.c_str(), false) : t;
    }
    default:
        return FormSel_QuoteValue(entry.c_str(), st_.valueList == 2);
    }
}

// Builds one clause from the pick, the relation and the selected values, and puts it at the
// selection of the rule text. Nothing happens until a relation is chosen.
void CFormSelDlg::OnInsert() {
    if (!st_.pick.kind || st_.relation == 0) return;
    const int q = st_.pick.number;
    std::string clause;
    if (st_.pick.kind & PICK_PROP) {
        static const char* const kProp[] = {"", "FN ", "FC ", "FD ", "FID ", "DOC "};
        clause = kProp[q >= 1 && q <= 5 ? q : 0];
    } else if (st_.pick.kind & PICK_FS) {
        clause = RptDlg_Fmt("FS%d ", q);
    } else if (st_.rescale > 0) {
        // Question 5 seen through rescaling 2 is written as "R2(Q5) ".
        clause = RptDlg_Fmt("R%d(Q%d) ", int(st_.rescale), q);
    } else {
        clause = RptDlg_Fmt("Q%d ", q);
    }
    clause += kRelText[st_.relation];
    clause += ' ';
    if ((st_.pick.kind & PICK_PROP) && q == PICK_FORM_NUMBER) {
        // The typed numbers go in as they stand, cut to 20 characters; they are not checked here.
        auto edit = [this](int id) { return Cut(GetItemText(id), kNumEditMax); };
        if (st_.relation == 1)
            clause += edit(FSDLG_FN_FROM) + ".." + edit(FSDLG_FN_TO);
        else
            clause += edit(st_.relation == 5 ? FSDLG_FN_GE_EDIT : FSDLG_FN_LE_EDIT);
    } else if (activeList_ == &Item(FSDLG_VALUES_ONE)) {
        const int i = activeList_->GetCurSel();
        if (i >= 0) clause += EntryValue(*activeList_, i);
    } else if (activeList_ == &Item(FSDLG_VALUES_MANY)) {
        const std::vector<int> chosen = activeList_->GetSelItems();
        // Keyword entries are written one by one, never as a range.
        const bool ranges = st_.valueList != 2;
        std::string values;
        for (size_t k = 0; k < chosen.size();) {
            size_t end = k;
            // Joins selected neighbours into a range: on a coded question, indexes 0, 1, 2 and 6
            // give "1..3, 7". "No Answer" neither starts nor ends a range, as it is no position of
            // the scale.
            if (ranges && !IsNoAnswerEntry(*activeList_, chosen[k]))
                while (end + 1 < chosen.size() && chosen[end + 1] == chosen[end] + 1 &&
                       !IsNoAnswerEntry(*activeList_, chosen[end + 1]))
                    ++end;
            if (!values.empty()) values += ", ";
            values += EntryValue(*activeList_, chosen[k]);
            if (end > k) values += ".." + EntryValue(*activeList_, chosen[end]);
            k = end + 1;
        }
        clause += values;
    }
    pui::Control& rule = Item(FSDLG_RULE);
    rule.ReplaceSel(clause);
    rule.SetFocus();
    SetItemText(FSDLG_STATUS, "");
    if (FORM_SEL* w = Work(st_)) FormSel_Invalidate(w);
}

// Splits the rule at the caret and wraps the whole in parentheses: "Q1 = 1" with the caret at its
// end and AND becomes "(Q1 = 1) AND ()". The join text closes the first pair and opens the second,
// so the outer wrap is needed to balance them.
void CFormSelDlg::OnJoin(const char* join) {
    pui::Control& rule = Item(FSDLG_RULE);
    rule.ReplaceSel(join);
    // The rewrite runs with the Changed handler muted; the status and the select are reset by hand
    // at the end.
    filling_ = true;
    rule.SetText("(" + rule.GetText() + ")");
    filling_ = false;
    rule.SetSel(int(rule.GetText().size()), int(rule.GetText().size()));
    rule.SetFocus();
    SetItemText(FSDLG_STATUS, "");
    if (FORM_SEL* w = Work(st_)) FormSel_Invalidate(w);
}

void CFormSelDlg::OnClip(int id) {
    pui::Control& rule = Item(FSDLG_RULE);
    int a = 0, b = 0;
    rule.GetSel(a, b);
    const std::string text = rule.GetText();
    // Cut and Copy with nothing selected leave the clipboard as it was. The check against the
    // text's size keeps substr within range.
    if (id != FSDLG_PASTE && b > a && size_t(b) <= text.size()) {
        pui::ClipData data;
        data.SetText(text.substr(size_t(a), size_t(b - a)));
        pui::ClipboardSet(data);
        if (id == FSDLG_CUT) rule.ReplaceSel("");
    } else if (id == FSDLG_PASTE) {
        pui::ClipData data;
        if (pui::ClipboardGet(data) && data.HasText()) rule.ReplaceSel(data.Text());
    }
    // Returning the focus also runs RuleButtons(true), so the clipboard buttons stay usable for
    // the next step.
    rule.SetFocus();
}

void CFormSelDlg::RuleButtons(bool ruleFocused) {
    // Once the rule has text, its caret decides where a clause lands, so And, Or and Insert wait
    // until the rule has the focus. In an empty rule there is just one place, and they stay
    // enabled.
    const bool on = ruleFocused || GetItemText(FSDLG_RULE).empty();
    for (int id : {FSDLG_AND, FSDLG_OR, FSDLG_INSERT_CLAUSE})
        EnableItem(id, on);
    for (int id : {FSDLG_CUT, FSDLG_COPY, FSDLG_PASTE})
        EnableItem(id, ruleFocused);
}

void CFormSelDlg::TakeTexts() {
    FORM_SEL* w = Work(st_);
    if (!w) return;
    MORVELL_UTIL* u = rptutil::U();
    // The old string is freed first and an empty text stores nothing in its place, so readers of
    // name and rule test for null as well as for an empty string.
    auto put = [u](char** field, const std::string& t) {
        u->ShoFree(reinterpret_cast<void**>(field));
        if (!t.empty()) u->ShoStrCpy(field, t.c_str());
    };
    put(&w->name, PtcTypedText(Trim(GetItemText(FSDLG_NAME))));
    put(&w->rule, Trim(GetItemText(FSDLG_RULE)));
}

bool CFormSelDlg::TestRule() {
    FORM_SEL* w = Work(st_);
    if (!w) return false;
    // The working select is invalidated before the new texts go in, so the test does not rest on
    // an earlier rule.
    FormSel_Invalidate(w);
    TakeTexts();
    std::string status;
    // Stays true for an empty rule, for a rule no form passes and for a problem met while running
    // it; an error kind alone clears it. False can also mean that the dialog has ended.
    bool compiled = true;
    if (!w->rule || !w->rule[0]) {
        status = "Empty rule selects all forms.";
    } else {
        int passing = 0, kind = 0, pos = 0;
        const int rc = FormSel_Test(w, st_.edited, 0, nullptr, &passing, &kind, &pos);
        if (Failed()) return false;
        if (kind) {
            compiled = false;
            status = CheckText(kind);
            // Kinds 12 and up are reported without a position in the text.
            if (kind <= 11) status += RptDlg_Fmt(" near letter %d.", pos);
        } else if (rc) {
            status = ProblemText(rc);
        } else if (passing > 0) {
            status = RptDlg_Fmt("Found %ld Forms.", long(passing));
        } else {
            status = "No forms found for this rule.";
        }
    }
    SetItemText(FSDLG_STATUS, status);
    GotoItem(FSDLG_RULE);
    return compiled;
}

void CFormSelDlg::OnWeights() {
    if (!TestRule()) {
        // TestRule also returns false after ending the dialog on a pending error; no message may
        // follow then.
        if (IsEnded()) return;
        pui::MessageBox(this, Str(18103), "Weights", pui::kMbOk | pui::kMbIconInformation);
        return;
    }
    FORM_SEL* w = Work(st_);
    if (!w) return;
    CSampWgtDlg dlg(nullptr);
    // The weights dialog gets the working select, not the one in the project's list, so the rule
    // must have been taken over and tested first.
    dlg.SetSelect(w, st_.edited);
    dlg.DoModal();
    Failed();
}

void CFormSelDlg::OnRescaleSheet(int mode) {
    if (!(st_.pick.kind & PICK_QST)) return;
    if (mode == 2 && st_.rescale <= 0) return;
    const SCALE_RCD* s = QstScale(st_.pick.number);
    QST_STORE* store = Qst_ProjectStore();
    const QST_RCD* r = store ? Qst_Get(store, st_.pick.number) : nullptr;
    if (!s || !r) return;
    const int got = mode == 1 ? Rescale_RunSheet(this, 1, 0, r->scale)
                              : Rescale_RunSheet(this, 2, st_.rescale, 0);
    if (Failed()) return;
    // A result of 0 or less keeps the present rescaling. A new or changed one becomes the choice,
    // and Rearrange then shows it.
    if (got > 0) st_.rescale = int16_t(got);
    Rearrange();
    Dlg_RepaintChildren(this);
}

void CFormSelDlg::OnOK() {
    FORM_SEL* w = Work(st_);
    if (!w) return EndDialog(pui::kIdCancel);
    // Weights marked for checking block OK before any text is taken over; the user has to go
    // through them first.
    if (w->weights && (FormWgt_Flags(w->weights) & WGT_CHECK)) {
        pui::MessageBox(this,
                        "Sample weights may have been affected by scale edits.  Please check too.",
                        "Weights", pui::kMbOk | pui::kMbIconWarning);
        return;
    }
    // FormSel_CheckEdit looks at the working select and not at the controls, so the texts must be
    // copied before it.
    TakeTexts();
    FORM_SEL_LIST* list = FormSel_ProjectList();
    int pos = 0;
    const int code = FormSel_CheckEdit(list, st_.set, &pos);
    if (Failed()) return;
    if (code) {
        std::string text = CheckText(code);
        if (code <= 11) text += RptDlg_Fmt(" near letter %d.", pos);
        Dlg_MsgBox(this, FSDLG_HELP_TOPIC, "%s", kCaption, pui::kMbOk | pui::kMbIconWarning,
                   text.c_str());
        Failed();
        return;
    }
    if (!w->name || !w->name[0]) {
        Dlg_MsgBox(this, FSDLG_HELP_TOPIC, "%s", kCaption, pui::kMbOk | pui::kMbIconWarning,
                   "A name is required");
        Failed();
        return;
    }
    // Pushed after all checks and before the commit, so a refused OK leaves no undo step behind
    // and the step precedes the change it covers.
    Undo_Push(Undo_GetStack(), st_.mode == 2   ? "Form Select Edit"
                               : st_.mode == 5 ? "Form Select Copy"
                                               : "Form Select Insert");
    // Read now, because the set is gone after the commit.
    const int target = st_.set->target;
    const int rc = FormSel_CommitEdit(list, &st_.set);
    // Keeps OnDestroy and the destructor from ending a set that the commit has already used up.
    st_.set = nullptr;
    // A failed commit closes the dialog as a cancel; committed_ stays 0 and the project is not
    // marked as changed.
    if (rc != 0 || Failed()) return EndDialog(pui::kIdCancel);
    Proj_SetChanged(1);
    committed_ = target;
    EndDialog(pui::kIdOk);
}

// Fits FormSel_RunDlg to the signature of a kind editor; the string argument is not used.
int RunFromTree(pui::Wnd* parent, int mode, int n, const char*) {
    return FormSel_RunDlg(parent, mode, n);
}

} // namespace

// Runs the editor and returns the number of the committed select, or 0 when it was cancelled,
// refused or failed. Mode is 1 insert, 2 edit or 5 copy, with n the select to edit or copy.
int FormSel_RunDlg(pui::Wnd* parent, int mode, int n) {
    FORM_SEL_LIST* list = FormSel_ProjectList();
    if (!list) return 0;
    // An edit of a number outside the list turns into an insert and so also passes the object
    // limit below.
    if (mode == 2 && (n < 1 || n > list->count)) mode = 1;
    if (mode != 1 && mode != 2 && mode != 5) return 0;
    // Insert and copy add a select and must stay within the limit; an edit adds none.
    if (mode != 2 && App_CheckObjLimit(parent, OBJ_FORM_SEL, nullptr, nullptr)) return 0;
    if (mode == 1) n = 0;
    DOC_LIST* l = Docs();
    // All early returns lie above this line, so each begun update is ended with the level it
    // received, whether the dialog was committed or cancelled.
    const int level = Proj_BeginUpdate(l);
    // Editing select 3 gives 3 * 8 + 2 = 26; the factor 8 leaves room for modes up to 7.
    CFormSelDlg dlg(parent, n * 8 + mode);
    dlg.DoModal();
    Proj_EndUpdate(l, level, parent, 1);
    return dlg.Committed();
}

// Registers RunFromTree as the editor for the form select kind.
void FormSel_InstallEditor() {
    Edit_SetKindEditor(OBJ_FORM_SEL, RunFromTree);
}
