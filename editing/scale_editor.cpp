// The scale editor object, the dialogs' shared part, the pattern test and
// what a committed scale edit tells the question tiles.
#include "editing/scale_dlg.h"

#include "appstate/appglob.h"
#include "app/charmap.h"
#include "app/docwnd.h"
#include "appstate/objkind.h"
#include "app/richedit.h"
#include "app/textpal.h"
#include "editing/scale_util.h"
#include "pmlformat/pml_patt.h"
#include "project/doc.h"
#include "project/docaccess.h"
#include "project/doclist.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/languages.h"
#include "questionnaire/qst_edit.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/qst_tilefit.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_boxlist.h"
#include "questionnaire/scale_edit.h"
#include "questionnaire/scale_list.h"
#include "report/edit_kinds.h"
#include "tiles/tile_ref.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace scaleutil;

namespace {

// Longest scale name in characters. CheckName cuts the typed text to this length before trimming
// it, and the name proposed from a question's label is read with the same limit.
constexpr int kNameMax = 200;

// The result is null when there is no open project or its scale slot is empty. Run then gives 0
// before touching anything else, so the later steps may rely on list_.
SCALE_LIST* ProjectScales() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<SCALE_LIST*>(p->slot[PS_SCALES]) : nullptr;
}

// The name of a language slot for messages: "2: French".
std::string LangName(int slot) {
    // Without a language table, or with a slot outside 0 to kLangMax - 1, the plain text "1" is
    // returned, so a message can still be built.
    const LANG_TABLE* t = Lang_ProjectTable();
    if (!t || slot < 0 || slot >= kLangMax) return "1";
    char text[120];
    std::snprintf(text, sizeof text, "%d: %s", t->langNum[slot],
                  t->names[slot] ? t->names[slot] : "");
    return text;
}

// The working scale's problem as the final check found it.
std::string CheckProblem(int code, int slot, int current) {
    // The language is named in the message when the slot at fault differs from the one on show.
    // For the language on show the sentence simply ends.
    const bool other = slot != current;
    switch (code) {
    case 1:
        return "Maximum limit must be larger than Minimum.";
    case 2:
        return "Latest limit must be after than Earliest.";
    case 4:
        return "Maximum must be at least 1 larger than the minimum.";
    case 10:
        return "Answer range is more than 250 steps.  Reduce difference between minimum and "
               "maximum.";
    case 5:
        return "Scale has no checkboxes for answers.";
    case 6:
        return "Scale has more than 250 checkboxes.";
    case 9:
        return "Heading labels are not permitted with Automatic Ascending/Descending values.  "
               "Either delete row or switch Automatic off.";
    case 12:
        return "Scale has no levels to rank.";
    case 13:
        return "A choice is required for Answer type:  countable single or multiple, or unique.";
    case 14:
        return "Pattern is empty.  Need to specify what answer sequence to accept.  See Help for "
               "coding";
    case 15:
    case 16:
    // The three label codes share one sentence and differ in the noun. Code 16 with a slot
    // numbered 2 and named French gives "Some choice labels are empty or over 200 characters long
    // in language 2: French.", followed by the request to complete them in that language.
    case 17: {
        std::string what = code == 15   ? "checkbox labels"
                           : code == 16 ? "choice labels"
                                        : "end labels";
        std::string text = "Some " + what + " are empty or over 200 characters long";
        if (other) text += " in language " + LangName(slot);
        return text + ".  Please complete or shorten them" + (other ? " in that language." : ".");
    }
    // Codes without a text of their own, such as 3 or 7, still have to tell the user something,
    // because Commit treats every nonzero code as a refusal.
    default:
        return "The scale cannot be saved as it is.";
    }
}

} // namespace

// ---- The editor ----

CScEditor::CScEditor(pui::Wnd* parent, int mode, int scale, QST_EDIT_SET* question, DOCUMENT* doc,
                     SCALE_RCD* templ)
    : parent_(parent), mode_(mode), scale_(scale), question_(question), doc_(doc), templ_(templ) {
    // The edit set is not made here but in Run, so Working, Boxes and Target give null or 0 until
    // then. The document number found below counts from 1, in the order of the document list.
    list_ = ProjectScales();
    if (DOC_LIST* l = App_DocList())
        for (int d = 1; doc_ && d <= l->count; ++d)
            if (Proj_GetDoc(l, d) == doc_) docNum_ = d;
    // Editing starts in the document's language. If that slot is not in use in the project, or
    // there is no document, the first slot in use, or slot 0, takes its place. docLang_ stays as
    // the reference while curLang_ follows the palette.
    int slot = doc_ ? doc_->language : 0;
    if (!SlotInUse(slot)) slot = FirstLangSlot();
    docLang_ = curLang_ = int16_t(slot);
    // Points that were not set must be told apart from a real 0, so they start as the no-value
    // mark.
    for (float& p : levelPoints)
        p = Scale_NoValue();
}

// Frees what a cancelled or failed run left behind. The edit set is still here after a cancel,
// since RunKindDlg frees just the level labels.
CScEditor::~CScEditor() {
    FreeLevelLabels();
    if (set_) Scale_EditFree(list_, &set_);
}

SCALE_RCD* CScEditor::Working() const {
    return set_ ? set_->rcd : nullptr;
}

BOX_EDIT_LIST* CScEditor::Boxes() const {
    return set_ ? set_->boxList : nullptr;
}

int CScEditor::Target() const {
    return set_ ? set_->target : 0;
}

// The loop variable is a reference to the array element, so Lang_FreeTextSet gets the address of
// the member itself and not of a copy.
void CScEditor::FreeLevelLabels() {
    for (LANG_TEXT_SET*& l : levelLabels)
        if (l) Lang_FreeTextSet(&l);
}

// Opens the edit set, prepares the working scale and runs the dialogs. The result is the number of
// the stored scale, or 0 when nothing was stored.
int CScEditor::Run() {
    if (!list_) return 0;
    MORVELL_UTIL* u = App_GetUtil();
    // The error depth is noted before the edit set is opened, so that a refusal drops its own
    // errors and leaves older ones on the stack.
    const int depth = u->ErrStat_HowMany();
    Scale_EditBegin(list_, &set_, &mode_, scale_, templ_);
    // A scale that cannot be edited (built in or protected) opens nothing;
    // the refusal is no error of the program.
    if (!set_ || !set_->rcd) {
        DropErrors(depth);
        if (set_) Scale_EditFree(list_, &set_);
        return 0;
    }
    // The object limit is asked for in modes 1 and 5, not when an existing scale is edited in mode
    // 2. Returning here leaves the edit set to the destructor.
    if ((mode_ == 1 || mode_ == 5) && App_CheckObjLimit(parent_, OBJ_SCALE, nullptr, nullptr))
        return 0;
    SCALE_RCD* w = set_->rcd;
    // A new scale made from a question, without a template, takes the question's report label as
    // its first name. Trailing line ends are removed because the name is shown in a single field.
    if (mode_ == 1 && question_ && question_->work && !templ_) {
        auto* q = static_cast<const QST_RCD*>(question_->work);
        std::string name = PlainOf(Qst_GetRptLabel(q, 0, 1), kNameMax);
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
            name.pop_back();
        Scale_SetName(w, name.c_str());
    }
    // The ranks are loaded before a dialog opens, and Commit writes them back with StoreRanks.
    // Both work on the editor, so the ranks outlast a change of dialog.
    CScDlg_Rank::LoadRanks(this);
    // Bits 0x780 hold the answer type of a pattern scale. Other kinds lose them, and so does a
    // scale whose edit set has flag 1 and no template. The pattern dialog then insists on a choice
    // before OK is accepted.
    if (((set_->flags & 1) && !templ_) || Scale_Kind(w) != SC_WRITTEN) w->flags &= ~0x780u;
    return Scale_ShowsInTile(w) ? RunKindDlg(Scale_Kind(w)) : 0;
}

// Runs one dialog after another until the user commits or cancels. A dialog left through a type
// button gives the negative of the wanted kind, and the loop opens that one on the same working
// scale.
int CScEditor::RunKindDlg(int kind) {
    for (;;) {
        SCALE_RCD* w = Working();
        if (!w) return 0;
        // The low four bits hold the scale's kind. They are set before the dialog is built,
        // because Commit decides by Scale_Kind what to do with the boxes.
        w->flags = (w->flags & ~0xFu) | uint32_t(kind);
        std::unique_ptr<CScDlg> dlg;
        switch (kind) {
        case SC_CHECKBOX:
            dlg = std::make_unique<CScDlg_CB>(this, parent_);
            break;
        case SC_RATING:
            dlg = std::make_unique<CScDlg_Rating>(this, parent_);
            break;
        case SC_DATETIME:
            dlg = std::make_unique<CScDlg_DT>(this, parent_);
            break;
        case SC_NUMBERS:
            dlg = std::make_unique<CScDlg_Num>(this, parent_);
            break;
        case SC_WRITTEN:
            dlg = std::make_unique<CScDlg_Patt>(this, parent_);
            break;
        case SC_RANK:
            dlg = std::make_unique<CScDlg_Rank>(this, parent_);
            break;
        default:
            return 0;
        }
        // open_ points at the dialog just while it runs. It is cleared before the dialog is
        // destroyed, so that no dangling pointer is left between two dialogs.
        open_ = dlg.get();
        dlg->DoModal();
        const int r = dlg->Outcome();
        open_ = nullptr;
        dlg.reset();
        // A negative outcome is checked against the six known kinds. A value that matches none of
        // them falls through and counts as a cancel.
        if (r < 0 && (r == -SC_WRITTEN || r == -SC_NUMBERS || r == -SC_RATING ||
                      r == -SC_CHECKBOX || r == -SC_DATETIME || r == -SC_RANK)) {
            kind = -r;
            continue;
        }
        if (r <= 0) {
            FreeLevelLabels();
            return 0;
        }
        return r;
    }
}

// Moves the name from the dialog to the working scale. A strict call, made on OK, demands a name
// that is not empty and not taken. A loose call, made on a type change, stores whatever is there,
// so that unfinished work is carried over.
bool CScEditor::CheckName(CScDlg* dlg, bool strict) {
    SCALE_RCD* w = Working();
    if (!dlg || !w) return false;
    std::string name = dlg->GetItemText(kScName);
    if (name.size() > size_t(kNameMax)) name.resize(kNameMax);
    name = Trim(name);
    if (strict) {
        std::string problem;
        if (name.empty()) problem = "A name is required for the scale.";
        for (int n = 1; problem.empty() && list_ && n <= list_->count; ++n) {
            // In mode 2 the scale's own entry in the list still carries its old name. Without this
            // skip, saving a scale under an unchanged name would be refused as a duplicate.
            if (mode_ == 2 && n == set_->target) continue;
            const SCALE_RCD* s = Scale_GetRecord(list_, n);
            // The comparison is exact: "Age" and "age" count as two different names.
            if (s && s->name && name == s->name)
                problem = "The name \"" + name +
                          "\" has already been used for another scale.  Names must be unique.";
        }
        if (!problem.empty()) {
            pui::MessageBox(dlg, problem, "Scale", pui::kMbOk | pui::kMbIconWarning);
            dlg->GotoItem(kScName);
            return false;
        }
    }
    Scale_SetName(w, name.c_str());
    return true;
}

// Stores the working scale in the project. The result is -1 when the final check refuses it, 0
// when the commit raised errors, and otherwise the scale's number. OnOK keeps the dialog open just
// for the -1.
int CScEditor::Commit(CScDlg* dlg) {
    SCALE_RCD* w = Working();
    if (!w) return 0;
    MORVELL_UTIL* u = App_GetUtil();
    // The ranks must be back in the working scale before the check and the commit look at it.
    CScDlg_Rank::StoreRanks(this);
    BOX_EDIT_LIST* boxes = Boxes();
    if (Scale_Kind(w) == SC_CHECKBOX) {
        // The boxes are checked as they will be stored; applying the list
        // again at the commit gives the same boxes.
        Scale_ApplyBoxEdits(w, boxes, nullptr);
    } else if (boxes) {
        // A scale that is no longer a check-box scale keeps no boxes.
        for (int i = 0; i < boxes->count && i < kScMaxBoxes; ++i)
            Scale_FreeBoxEntry(&boxes->entries[i]);
        boxes->count = 0;
    }
    // What the dialogs let through and the final check refuses is told in
    // the dialog, which stays open; nothing goes on the error stack.
    const int depth = u->ErrStat_HowMany();
    const int code = Scale_EditCheck(list_, set_);
    DropErrors(depth);
    if (code) {
        pui::MessageBox(dlg, CheckProblem(code, FirstLangSlot(), curLang_), "Scale",
                        pui::kMbOk | pui::kMbIconWarning);
        return -1;
    }
    // The undo step is pushed after the check has passed and before the list is changed. A refused
    // scale therefore leaves no empty step behind.
    Undo_Push(Undo_GetStack(), mode_ == 1   ? "Scale Insert"
                               : mode_ == 2 ? "Scale Edit"
                                            : "Scale Copy");
    // The number is read first, because the commit gets the address of set_ and the set must not
    // be relied on afterwards.
    const int target = set_->target;
    Scale_EditCommit(list_, &set_, question_);
    FreeLevelLabels();
    // The depth noted before the check serves here too: more errors than then means that the
    // commit failed.
    if (u->ErrStat_HowMany() > depth) return 0;
    return target;
}

// ---- The dialogs' shared part ----

CScDlg::CScDlg(int templateId, int kind, int helpTopic, CScEditor* editor, pui::Wnd* parent)
    : pui::Dialog(templateId, parent), ed_(editor), sc_(editor ? editor->Working() : nullptr),
      kind_(kind) {
    SetHelpTopic(helpTopic);
    // Pairs each type button with its kind. The handlers below capture the kind by value, since
    // the loop variables are gone when a button is clicked.
    static const int kTypes[][2] = {
        {kScTypePattern, SC_WRITTEN},     {kScTypeNumbers, SC_NUMBERS}, {kScTypeRatings, SC_RATING},
        {kScTypeCheckboxes, SC_CHECKBOX}, {kScTypeDates, SC_DATETIME},  {kScTypeRank, SC_RANK},
    };
    for (const auto& t : kTypes) {
        const int id = t[0], k = t[1];
        On(pui::Notify::Clicked, id, [this, k] {
            if (filling_ || k == kind_) return;
            // A loose store lets incomplete fields pass. If it does fail, the dialog stays open
            // and nothing is kept.
            if (!Store(false)) return;
            // The raw field contents are kept under the kind being left. Text that the loose store
            // could not use, such as a rating minimum of "abc", is thus back when the user returns
            // to that kind.
            std::vector<CScEditor::KEPT>& kept = ed_->kept[kind_];
            kept.clear();
            for (int field : KeptFields())
                kept.push_back({field, GetItemText(field), IsItemChecked(field)});
            End(-k);
        });
    }
    // The check-box, rating and rank dialogs' "Add Explicit N/A".
    On(pui::Notify::Clicked, kScHasNaBox, [this] {
        if (filling_) return;
        // The mark goes into the working scale at once. The label "N/A" is set when there is none
        // yet, and switching the box off leaves the label in place, so a customised text survives.
        if (IsItemChecked(kScHasNaBox)) {
            sc_->flags |= kScHasNa;
            if (!sc_->naLabel || !sc_->naLabel[0])
                SC_VIA(sc_->naLabel, App_GetUtil()->ShoStrCpy(&p_, "N/A"));
        } else {
            sc_->flags &= ~kScHasNa;
        }
    });
    OnMsg(CTextEditDlg::kMsgLanguage, [this](uintptr_t oldSlot, intptr_t newSlot) {
        // LanguageChanged may decline a slot, for instance one not in use. The other edits are
        // bound again only if the editor's language really moved.
        const int before = ed_->CurLang();
        LanguageChanged(int(oldSlot), int(newSlot));
        if (ed_->CurLang() != before) FollowLanguage();
        return intptr_t(0);
    });
}

// The palette keeps a language for each bound control; the dialog's other
// label edits are bound again with the new one, so that the palette shows
// it whichever of them has the focus.
void CScDlg::FollowLanguage() {
    CTextEditDlg& pal = TextPal_Get();
    for (pui::RichCtl* c : registered_) {
        // The edit that the palette is working on is skipped, so that it is not unbound while the
        // palette's own language message is being handled.
        if (pal.IsCurrentEdit(c)) continue;
        // The text is read before the edit is unbound and handed back on registering. The palette
        // is called directly because RegisterLabelEdit would add to registered_ while this loop
        // walks through it.
        const std::string text = ReadRich(*c, ed_->DocNumber());
        const bool was = filling_;
        filling_ = true;
        pal.UnregisterEdit(c);
        pal.RegisterEdit(c, text.c_str(), 0, 0, 0, ed_->CurLang(), ed_->DocNumber(), this, false);
        filling_ = was;
    }
}

// The dialog's id tells just OK from Cancel, so the real result goes into outcome_: a scale
// number, 0 for cancel, or a negative kind for a type change. The edits are unbound while their
// controls still exist.
void CScDlg::End(int outcome) {
    outcome_ = outcome;
    UnregisterLabelEdits();
    EndDialog(outcome > 0 ? pui::kIdOk : pui::kIdCancel);
}

bool CScDlg::OnInitDialog() {
    if (!ed_ || !sc_) return false;
    // Filling the controls can set off the same notifications as typing. The handlers look at
    // filling_ and stay quiet until the dialog is complete.
    filling_ = true;
    Item(kScName).SetLimit(200);
    SetItemText(kScName, sc_->name ? sc_->name : "");
    static const int kTypeIds[] = {kScTypeCheckboxes, kScTypeRatings, kScTypeDates,
                                   kScTypeNumbers,    kScTypePattern, kScTypeRank};
    const int own = kind_ == SC_CHECKBOX   ? kScTypeCheckboxes
                    : kind_ == SC_RATING   ? kScTypeRatings
                    : kind_ == SC_DATETIME ? kScTypeDates
                    : kind_ == SC_NUMBERS  ? kScTypeNumbers
                    : kind_ == SC_WRITTEN  ? kScTypePattern
                                           : kScTypeRank;
    for (int id : kTypeIds)
        CheckItem(id, id == own ? 1 : 0);
    InitKind();
    // Kept fields are put back after InitKind, so that what the user typed last wins over the
    // values from the working scale. FieldsRestored then lets the dialog bring dependent controls
    // into line.
    if (auto it = ed_->kept.find(kind_); it != ed_->kept.end() && !it->second.empty()) {
        for (const CScEditor::KEPT& k : it->second)
            if (Item(k.id).Kind() == pui::CtlKind::Check)
                CheckItem(k.id, k.check);
            else
                SetItemText(k.id, k.text);
        FieldsRestored();
    }
    filling_ = false;
    return true;
}

void CScDlg::OnOK() {
    if (!Store(true)) return;
    const int r = ed_->Commit(this);
    if (r < 0) return; // refused by the final check: the dialog stays
    End(r);
}

void CScDlg::OnCancel() {
    End(0);
}

void CScDlg::OnHelp() {
    App_HelpTopic(HelpTopic());
}

void CScDlg::OnDestroy() {
    // After End the list is already empty and this does nothing. It matters when the window goes
    // away without passing through End.
    UnregisterLabelEdits();
}

bool CScDlg::AskBlanks(const char* advice) {
    const std::string text = std::string("One or more labels have ____ blanks.  If these are "
                                         "intended for 'other' answers there will be no data "
                                         "field for the answers.  ") +
                             advice + "\r\n\r\nSave this scale as labeled?";
    return pui::MessageBox(this, text, "Scale", pui::kMbYesNo | pui::kMbIconWarning) == pui::kIdYes;
}

void CScDlg::Problem(const std::string& text) {
    pui::MessageBox(this, text, "Scale", pui::kMbOk | pui::kMbIconWarning);
}

// Binds a label edit to the palette in the current language. The pointer is remembered, not owned,
// and must stay valid until UnregisterLabelEdits.
void CScDlg::RegisterLabelEdit(pui::RichCtl& c, const char* text) {
    c.SetLimit(200);
    TextPal_Get().RegisterEdit(&c, text, 0, 0, 0, ed_->CurLang(), ed_->DocNumber(), this, false);
    registered_.push_back(&c);
}

void CScDlg::LoadLabelEdit(pui::RichCtl& c, const char* text) {
    // The earlier value is restored instead of false, because this is also called while
    // OnInitDialog still has filling_ on.
    const bool was = filling_;
    filling_ = true;
    LoadRich(c, text, ed_->DocNumber());
    filling_ = was;
}

std::string CScDlg::ReadLabelEdit(pui::RichCtl& c) {
    return Trim(ReadRich(c, ed_->DocNumber()));
}

void CScDlg::UnregisterLabelEdits() {
    for (pui::RichCtl* c : registered_)
        TextPal_Get().UnregisterEdit(c);
    registered_.clear();
}

// ---- Pattern test ----

void ScDlg_ShowPatternCtls(pui::Dialog* dlg, bool show) {
    if (!dlg) return;
    for (int id : {kScPattern, kScTestButton, kScTestAnswer, kScTestResult})
        dlg->ShowItem(id, show);
}

namespace {
// The pattern tool gives the end of the pattern both for a mismatch at its
// last element and for an answer that goes on past it: the answer is too
// long when a shorter part of it fits.
bool FitsShorter(const std::string& pattern, const std::string& answer) {
    char out[PML_PATT_MAX + 8];
    // Tries the shorter beginnings from the longest down to one character: for "1234" these are
    // "123", "12" and "1". The full answer has already failed in the caller.
    for (size_t n = answer.size(); n-- > 1;)
        if (ApplyPattToAns(pattern.c_str(), answer.substr(0, n).c_str(), out, 1) == 0) return true;
    return false;
}
} // namespace

void ScDlg_TestPattern(pui::Dialog* dlg) {
    if (!dlg) return;
    std::string pattern = dlg->GetItemText(kScPattern);
    std::string answer = dlg->GetItemText(kScTestAnswer);
    if (pattern.size() > 200) pattern.resize(200);
    if (answer.size() > 200) answer.resize(200);
    pattern = Trim(pattern);
    answer = Trim(answer);
    std::string result;
    if (pattern.empty()) {
        result = "Pattern empty";
    } else if (answer.empty()) {
        result = "Answer empty";
    } else {
        char out[PML_PATT_MAX + 8] = {};
        // The result is 0 for a fit, when out holds the formatted answer, and a positive position
        // in the pattern for a mismatch.
        const int rc = ApplyPattToAns(pattern.c_str(), answer.c_str(), out, 1);
        if (rc == 0) {
            result = "Answer fits pattern";
            dlg->SetItemText(kScTestAnswer, out);
        } else if (rc < 0) {
            result = "Answer empty";
        } else if (rc > int(pattern.size()) ||
                   (rc == int(pattern.size()) && FitsShorter(pattern, answer))) {
            result = "Answer longer than pattern permits";
        } else {
            char text[64];
            std::snprintf(text, sizeof text, "Mismatch at pattern character %d", rc);
            result = text;
        }
    }
    // Setting the formatted answer cleared the line: it is written last.
    dlg->SetItemText(kScTestResult, result);
}

// ---- The entry ----

int Scale_RunEditDlg(pui::Wnd* parent, int mode, int scale, QST_EDIT_SET* question, DOCUMENT* doc,
                     SCALE_RCD* templ) {
    // Wraps the whole edit in one update of the document list. The inner block destroys the
    // editor, and with it the leftover edit set, before the update ends.
    DOC_LIST* l = App_DocList();
    const int level = l ? Proj_BeginUpdate(l) : 0;
    int r = 0;
    {
        CScEditor editor(parent, mode, scale, question, doc, templ);
        r = editor.Run();
    }
    if (level) Proj_EndUpdate(l, level, parent, 0);
    return r > 0 ? r : 0;
}

namespace {

// Adapts the entry to the signature that the object tree calls. The text argument has no use here,
// and question, document and template take their defaults.
int RunFromTree(pui::Wnd* parent, int mode, int n, const char*) {
    return Scale_RunEditDlg(parent, mode, n);
}

} // namespace

void Scale_InstallEditor() {
    Edit_SetKindEditor(OBJ_SCALE, RunFromTree);
}

// ---- Helpers ----

namespace scaleutil {

namespace {
constexpr int kNoStyleSize = 180; // the palette's size of a text without a style
constexpr int kReadSize = 8192;
} // namespace

std::string Trim(const std::string& s) {
    // Text made up of blanks alone has no first character to find and gives an empty string.
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string PlainOf(const char* ptc, int n) {
    if (!ptc || Lang_IsNoTextMark(ptc) || n <= 0) return {};
    // One character more than n is reserved for the closing zero, and the string is then cut at
    // the first zero.
    std::string buf(size_t(n) + 1, '\0');
    App_GetUtil()->PtcToAnsi(buf.data(), ptc, n);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// Without a language table slot 0 alone counts as in use. With one, a slot is in use when its
// language number is not 0.
bool SlotInUse(int slot) {
    const LANG_TABLE* t = Lang_ProjectTable();
    if (!t) return slot == 0;
    return slot >= 0 && slot < kLangMax && t->langNum[slot] != 0;
}

int FirstLangSlot() {
    int slot = -1;
    LANG_TABLE* t = Lang_ProjectTable();
    if (!t || !Lang_NextSlot(t, &slot)) slot = 0;
    return slot;
}

// Clears entries until the stack is back at the given depth. A depth at or above the present one
// leaves it alone.
void DropErrors(int depth) {
    MORVELL_UTIL* u = App_GetUtil();
    while (u->ErrStat_HowMany() > depth)
        u->ErrStat_Clear(0);
}

void LoadRich(pui::RichCtl& c, const char* text, int doc) {
    LoadRichEdit(-1, CharMap_DocFaces(doc), kNoStyleSize, 0, 0, 0, 0, text ? text : "", &c);
}

// The faces and the default size must be the same as in LoadRich, or a text that was loaded and
// read back unchanged could come out with different styles.
std::string ReadRich(pui::RichCtl& c, int doc) {
    std::string buf(size_t(kReadSize), '\0');
    UnloadRichEdit(-1, CharMap_DocFaces(doc), kNoStyleSize, 0, 0, 0, 0, buf.data(), kReadSize, 0,
                   &c);
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// Reads the number at the start of the text and ignores what follows: "12 cm" gives 12. Text
// without a number, or with an infinite one, is refused and leaves value alone.
bool ReadDecimal(const std::string& text, double* value) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

// Grid messages pack the cell into one value, the row in the low 16 bits and the column in the
// high ones: 0x00020005 is row 5, column 2.
int GridRow(intptr_t lParam) {
    return int(uint16_t(uint32_t(lParam) & 0xFFFF));
}

int GridCol(intptr_t lParam) {
    return int(uint16_t(uint32_t(lParam) >> 16));
}

// Line ends are dropped without a blank in their place, so "a\r\nb" becomes "ab".
std::string OneLine(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

pui::Colour FaceColour() {
    return pui::GetSysColour(pui::SysColour::ButtonFace);
}

// A slot count outside 1 to kLangMax is not used; label sets are then made for one language.
int LangSlots() {
    const LANG_TABLE* t = Lang_ProjectTable();
    return t && t->slots >= 1 && t->slots <= kLangMax ? t->slots : 1;
}

std::vector<int> SlotsInUse() {
    std::vector<int> out;
    const LANG_TABLE* t = Lang_ProjectTable();
    // Without a table the list holds slot 0, in agreement with SlotInUse. With a table it holds
    // what Lang_NextSlot finds, starting from -1.
    if (!t) return {0};
    for (int s = -1; Lang_NextSlot(t, &s);)
        out.push_back(s);
    return out;
}

std::string Fmt1(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.1f", double(v));
    return text;
}

} // namespace scaleutil
