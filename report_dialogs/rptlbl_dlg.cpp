/*
 * Edits the report labels of a project on copies held in one vector, texts_, with the questions'
 * entries first and the labels' after them. The list and the editor work on these copies: Select
 * stores the editor's text through TakeBack, then loads the entry it moves to. The resets rewrite
 * copies and reselect with cur_ at -1, so that the old editor text is not stored over the new one.
 * OnOK compares the copies with the project and writes the differences, while MakeDefault writes a
 * user preference straight away.
 */
#include "report_dialogs/rptlbl_dlg.h"

#include "appstate/appglob.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/doclist.h"
#include "project/docview.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "report/rptlbl.h"
#include "report_dialogs/rptdlg_util.h"

#include <cstring>

namespace {

constexpr int kFullTextMax = 2000;
constexpr const char* kTitle = "Report Labels";

QST_STORE* Store() {
    return Qst_ProjectStore();
}

std::string Str(const char* s) {
    return s ? s : "";
}

// A formatted text as the editor gives it back: at most 200 characters,
// without blanks and control characters at its ends or control characters
// inside.
std::string Tidy(std::string t) {
    if (t.size() > size_t(kRptLblMax)) t.resize(size_t(kRptLblMax));
    // The trim works in place on a zero-terminated buffer. Returning data() ends the string at the
    // first zero the trim leaves, not at the old length.
    std::vector<char> b(t.begin(), t.end());
    b.push_back(0);
    App_GetUtil()->TrimPtcCrLf(b.data(), 1);
    return b.data();
}

// Gives the built-in text of label n and, when user is not null, the user's own default too. Both
// buffers start empty, so a text that is not filled in reads as empty.
std::string BuiltIn(int n, std::string* user) {
    char builtIn[kRptLblMax + 1] = "", own[kRptLblMax + 1] = "";
    P_MORVELL_UTIL mu;
    mu.Initialize(App_GetUtil());
    RptLbl_LoadDefault(&mu, n, builtIn, own, 0);
    if (user) *user = own;
    return builtIn;
}

// MakeDefault stores label n under this key in the "Report" section, for example RptLbl7 for label
// 7.
std::string PrefKey(int n) {
    return RptDlg_Fmt("RptLbl%d", n);
}

} // namespace

CRptLblDlg::CRptLblDlg(pui::Wnd* parent) : Dialog(kTemplateId, parent) {
    SetHelpTopic(kHelpTopic);
    On(pui::Notify::SelChange, kList, [this] {
        const int e = Item(kList).GetCurSel();
        if (e >= 0) Select(e);
    });
    On(pui::Notify::Changed, kEditor, [this] { Typed(); });
    On(pui::Notify::Clicked, kReset, [this] { ResetOne(); });
    On(pui::Notify::Clicked, kResetAll, [this] { ResetAll(); });
    On(pui::Notify::Clicked, kMakeDefault, [this] { MakeDefault(); });
}

std::string CRptLblDlg::DefaultName(int q) {
    QST_STORE* s = Store();
    // Question numbers start at 1. A number out of range or a question without a record gives an
    // empty name.
    QST_RCD* r = q >= 1 && q <= Qst_Count(s) ? Qst_Get(s, q) : nullptr;
    if (!r) return {};
    char out[kRptLblMax + 1] = "";
    if (r->grid > 0) {
        if (const GRID_RCD* g = Qst_GridSlot(s, r->grid)) {
            int row = 0, col = 0;
            Grid_PosToRowCol(g, Grid_FindQstPos(g, q), &row, &col);
            // Row and column start at 0, and only a cell with both above 0 supplies the name.
            // Otherwise the question falls through to its own text, as it does when its grid slot
            // is missing.
            if (row > 0 && col > 0) {
                Grid_GetCellName(g, row, col, 0, out, int(sizeof out));
                return out;
            }
        }
    }
    Qst_TextToPlainLine(s, out, Qst_GetText(r, 0, 1), kRptLblMax);
    return out;
}

bool CRptLblDlg::OnInitDialog() {
    QST_STORE* s = Store();
    qCount_ = std::max(Qst_Count(s), 0);
    // With 10 questions and the 42 labels this makes 52 entries: 0 to 9 for Q1 to Q10, and 10 to
    // 51 for L1 to L42.
    texts_.assign(size_t(qCount_ + kRptLblCount), std::string());
    reset_.assign(size_t(qCount_), false);
    for (int q = 1; q <= qCount_; ++q)
        if (QST_RCD* r = Qst_Get(s, q)) texts_[size_t(q - 1)] = Tidy(Str(Qst_GetRptLabel(r, 0, 1)));
    const RPT_LABEL_SET* set = RptLbl_ProjectSet();
    for (int n = 1; n <= kRptLblCount; ++n) {
        char t[kRptLblTextSize] = "";
        RptLbl_GetText(set, n, t, 0, nullptr);
        texts_[size_t(qCount_ + n - 1)] = Tidy(t);
    }
    pui::RichCtl& ed = Rich(kEditor);
    ed.SetLimit(kRptLblMax);
    // Paired with the unregistering in OnDestroy: the palette is given the address of a control
    // that lives only as long as the dialog.
    TextPal_Get().RegisterEdit(&ed, "", 0, 0, 0, 0, 0, this, false);
    pui::Control& list = Item(kList);
    list.ResetContent();
    // Rows are added in entry order, and the other methods use a row number directly as an index
    // into texts_. The list must therefore keep this order.
    for (int e = 0; e < int(texts_.size()); ++e)
        list.AddString(RowText(e, scaleutil::PlainOf(texts_[size_t(e)].c_str(), kRptLblMax)), e);
    // cur_ is still -1 here, so the TakeBack inside Select does nothing and the empty editor is
    // not stored as a label.
    Select(0);
    return true;
}

void CRptLblDlg::OnDestroy() {
    TextPal_Get().UnregisterEdit(&Rich(kEditor));
}

void CRptLblDlg::OnHelp() {
    App_HelpTopic(kHelpTopic);
}

// Entry 0 reads as Q1. With 10 questions entry 12 reads as L3, since LabelNo gives 12 - 10 + 1.
std::string CRptLblDlg::RowText(int e, const std::string& plain) const {
    return RptDlg_Fmt(IsQuestion(e) ? "Q%d: %s" : "L%d: %s", IsQuestion(e) ? e + 1 : LabelNo(e),
                      scaleutil::OneLine(plain).c_str());
}

void CRptLblDlg::WriteRow(int e) {
    pui::Control& list = Item(kList);
    const std::string t = RowText(e, scaleutil::PlainOf(texts_[size_t(e)].c_str(), kRptLblMax));
    if (list.GetItemText(e) != t) list.SetItemText(e, t);
}

void CRptLblDlg::TakeBack() {
    // A cur_ of -1 means that the editor's text belongs to no entry. The resets and MakeDefault
    // set it to keep that text from being stored.
    if (cur_ < 0 || cur_ >= int(texts_.size())) return;
    const std::string t = Tidy(scaleutil::ReadRich(Rich(kEditor), 0));
    if (t == texts_[size_t(cur_)]) return;
    texts_[size_t(cur_)] = t;
    WriteRow(cur_);
}

void CRptLblDlg::Select(int e) {
    if (e < 0 || e >= int(texts_.size())) return;
    // Must run before cur_ moves, because TakeBack files the editor's text under cur_.
    TakeBack();
    cur_ = e;
    Item(kList).SetCurSel(e);
    // Loading the editor can raise its Changed notice. While busy_ is set Typed ignores it, so a
    // loaded text is not mistaken for typing.
    busy_ = true;
    TextPal_Get().LoadEditText(&Rich(kEditor), texts_[size_t(e)].c_str(), -1);
    busy_ = false;
    if (IsQuestion(e)) {
        SetItemText(kResetAll, "Reset All Questions");
        ShowItem(kMakeDefault, false);
        QST_STORE* s = Store();
        QST_RCD* r = Qst_Get(s, e + 1);
        if (r && r->grid > 0) {
            SetItemText(kCaption, RptDlg_Fmt("In Grid %d:", r->grid));
            SetItemText(kText, DefaultName(e + 1));
        } else {
            SetItemText(kCaption, "Question's Full Text:");
            SetItemText(kText, r ? scaleutil::PlainOf(Qst_GetText(r, 0, 1), kFullTextMax) : "");
        }
        return;
    }
    SetItemText(kResetAll, "Reset All Labels");
    ShowItem(kMakeDefault, true);
    std::string user;
    const std::string builtIn = BuiltIn(LabelNo(e), &user);
    const std::string plainBuiltIn = scaleutil::PlainOf(builtIn.c_str(), kRptLblMax);
    // Both defaults are shown only when the user has one that differs from the built-in text.
    // Otherwise the same text would stand there twice.
    if (!user.empty() && user != builtIn) {
        SetItemText(kCaption, "Label Defaults:");
        SetItemText(kText,
                    RptDlg_Fmt("Zentriq: %s\r\n\r\nYour Preference: %s", plainBuiltIn.c_str(),
                               scaleutil::PlainOf(user.c_str(), kRptLblMax).c_str()));
    } else {
        SetItemText(kCaption, "Label Default:");
        SetItemText(kText, plainBuiltIn);
    }
}

void CRptLblDlg::Typed() {
    if (busy_ || cur_ < 0) return;
    const std::string plain = Rich(kEditor).GetText();
    // A line break in the editor acts as a move to the next entry, and the break at the end is
    // trimmed by Tidy when Select stores the text. On the last entry there is nowhere to move.
    if (plain.find_first_of("\r\n") != std::string::npos) {
        if (cur_ + 1 < int(texts_.size())) Select(cur_ + 1);
        return;
    }
    // Only the list row follows the typing. The entry in texts_ is brought up to date by TakeBack,
    // when the entry is left or before a reset, Make Default or OK.
    Item(kList).SetItemText(cur_, RowText(cur_, plain));
}

void CRptLblDlg::ResetEntry(int e) {
    if (IsQuestion(e)) {
        texts_[size_t(e)] = DefaultName(e + 1);
        // Tells OnOK to decide this question's label flag anew, even when the flag is already set.
        reset_[size_t(e)] = true;
    } else {
        std::string user;
        const std::string builtIn = BuiltIn(LabelNo(e), &user);
        // The user's default is preferred unless the entry already reads as it. When it differs
        // from the built-in text, repeated resets alternate: an edited label first becomes the
        // user's text, then the built-in one, then the user's again.
        texts_[size_t(e)] = !user.empty() && user != texts_[size_t(e)] ? user : builtIn;
    }
    WriteRow(e);
}

void CRptLblDlg::ResetOne() {
    if (cur_ < 0) return;
    TakeBack();
    const int e = cur_;
    ResetEntry(e);
    cur_ = -1; // the editor's text is the old one: reselect without taking it back
    Select(e);
}

void CRptLblDlg::ResetAll() {
    // Done before the question is asked, so that Cancel keeps what was just typed.
    TakeBack();
    const bool questions = cur_ < 0 || IsQuestion(cur_);
    const char* ask = questions ? "This will reset all the questions to their default names"
                                : "This will reset all the labels to their defaults";
    if (pui::MessageBox(this, ask, kTitle, pui::kMbOkCancel) != pui::kIdOk) return;
    // The current entry picks the half to reset, and the end is exclusive. With 10 questions that
    // is entries 0 to 9 for the questions, or 10 to 51 for the labels.
    const int from = questions ? 0 : qCount_;
    const int to = questions ? qCount_ : int(texts_.size());
    for (int e = from; e < to; ++e)
        ResetEntry(e);
    const int e = cur_;
    cur_ = -1;
    if (e >= 0) Select(e);
}

void CRptLblDlg::MakeDefault() {
    if (cur_ < 0 || IsQuestion(cur_)) return;
    TakeBack();
    const int n = LabelNo(cur_);
    const std::string builtIn = BuiltIn(n, nullptr);
    pui::Settings& st = App_GetSettings();
    // A label that reads as its built-in text needs no preference, so the key is removed instead
    // of storing a duplicate. An empty built-in text does not count as a match.
    if (texts_[size_t(cur_)] == builtIn && !builtIn.empty())
        st.DeleteKey("Report", PrefKey(n));
    else
        st.WriteString("Report", PrefKey(n), texts_[size_t(cur_)]);
    const int e = cur_;
    cur_ = -1;
    // Reselecting rebuilds the caption and the defaults text from the preference just changed.
    Select(e);
}

void CRptLblDlg::OnOK() {
    TakeBack();
    for (int e = 0; e < int(texts_.size()); ++e) {
        // All entries are checked before the undo step and the first write, so a refused OK leaves
        // the project as it was. The test is on the plain text, and the first empty entry is
        // selected for the user to fill.
        if (!scaleutil::Trim(scaleutil::PlainOf(texts_[size_t(e)].c_str(), kRptLblMax)).empty())
            continue;
        Select(e);
        pui::MessageBox(
            this,
            RptDlg_Fmt(IsQuestion(e) ? "Q%d" : "L%d", IsQuestion(e) ? e + 1 : LabelNo(e)) +
                " label is empty and cannot be saved.  Please supply one.",
            kTitle, pui::kMbOk);
        return;
    }
    Undo_Push(Undo_GetStack(), "Report Label Edits");
    DOC_LIST* docs = App_DocList();
    QST_STORE* s = Store();
    bool questions = false;
    for (int q = 1; q <= qCount_; ++q) {
        QST_RCD* r = Qst_Get(s, q);
        const std::string& entry = texts_[size_t(q - 1)];
        if (!r || Str(Qst_GetRptLabel(r, 0, 1)) == entry) continue;
        // The flag is decided only when it is clear or the question was reset in this dialog: set
        // if the text differs from the default name, cleared if it equals it. A flagged question
        // that was merely edited keeps its flag.
        if (!(r->flags & QST_F_LABEL_FLAG) || reset_[size_t(q - 1)]) {
            if (entry != DefaultName(q))
                r->flags |= QST_F_LABEL_FLAG;
            else
                r->flags &= ~uint32_t(QST_F_LABEL_FLAG);
        }
        Qst_SetRptLabel(r, entry.c_str(), 0);
        Proj_MarkKindsChanged(docs, OBJ_QST);
        Proj_NotifyItemChanged(OBJ_QST, q);
        questions = true;
    }
    // A label that reads as its built-in text keeps an empty slot.
    std::string slots(size_t(kRptLblCount) * (kRptLblMax + 1), '\0');
    bool any = false;
    for (int n = 1; n <= kRptLblCount; ++n) {
        const std::string& entry = texts_[size_t(qCount_ + n - 1)];
        const std::string builtIn = BuiltIn(n, nullptr);
        if (entry == builtIn && !builtIn.empty()) continue;
        if (!any) Proj_NotifyItemChanged(OBJ_RPT_LABEL, 0);
        any = true;
        // Label n starts at (n - 1) * (kRptLblMax + 1), so with 200 characters label 3 starts at
        // byte 402. No entry exceeds kRptLblMax, as each comes from Tidy or from a buffer of that
        // size, so a closing zero remains.
        std::memcpy(&slots[size_t(n - 1) * (kRptLblMax + 1)], entry.c_str(), entry.size());
    }
    // Stays null when every label reads as its built-in text, and null is then what the set is
    // compared with and given.
    PACKEDSTR* texts = nullptr;
    if (any) ::Create(&texts, kRptLblCount, kRptLblMax + 1, slots.data());
    RPT_LABEL_SET* set = RptLbl_ProjectSet();
    MORVELL_UTIL* u = App_GetUtil();
    const bool labels = set && !PACKEDSTR::IsEqual(texts, set->texts);
    if (labels) {
        // The set takes over the new texts once its old ones are freed. Nulling the local pointer
        // keeps the shared ShoFree below from freeing what the set now owns; unchanged texts are
        // still freed there.
        PACKEDSTR* old = set->texts;
        u->ShoFree(reinterpret_cast<void**>(&old));
        set->texts = texts;
        texts = nullptr;
        Proj_MarkKindsChanged(docs, OBJ_RPT_LABEL);
    }
    u->ShoFree(reinterpret_cast<void**>(&texts));
    if (labels || questions) {
        // Proj_NextDoc advances n itself, hence the loop without a step. Every report is notified,
        // since a changed label or question can show in any of them.
        for (int n = 0; Proj_NextDoc(docs, &n, DOC_RPT);) {
            Proj_NotifyItemChanged(OBJ_DOCS, n);
            DOCUMENT* d = Proj_GetDoc(docs, n);
            if (d && d->rpt && (d->rpt->flags & RPT_EXSUMM)) Doc_SetExSummRefresh(d, 1);
        }
    }
    EndDialog(pui::kIdOk);
}

int RptLbl_RunDialog(pui::Wnd* parent) {
    DOC_LIST* docs = App_DocList();
    const int level = Proj_BeginUpdate(docs);
    CRptLblDlg dlg(parent);
    const int rc = dlg.DoModal();
    // Runs after Cancel as well as OK, with the level that Proj_BeginUpdate returned, so the
    // update bracket is closed either way.
    Proj_EndUpdate(docs, level, parent, 0);
    return rc;
}
