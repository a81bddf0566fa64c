// The answer spell check of answer entry: the written answers and Other
// texts of the forms in the session's range, checked word by word through
// Lexwarden, each unknown word offered in the "Answer Spell Check" dialog.
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "answers_ui/ent_dlgs.h"
#include "answers_ui/ent_session.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "spell/lexwarden.h"
#include "util/vellcore.h"

namespace {

// Empty until Ent_SetLexiconFolder supplies a folder, which is then kept with a closing '/'. While
// it is empty, Ent_LexiconFolder looks for the folder on every call.
std::string gLexicon;

// The dialog's list control as Lexwarden's list box.
class ListBox : public CLexListBox {
public:
    explicit ListBox(pui::Control& c) : c_(c) {}
    void ResetContent() override { c_.ResetContent(); }
    int AddString(const char* text) override { return c_.AddString(text ? text : ""); }
    int GetCount() const override { return c_.GetCount(); }
    // Returns the length actually stored, after any cut to fit: "there" into a buffer of 4 leaves
    // "the" and returns 3. A bad index or buffer gives -1 and leaves buf untouched.
    int GetText(int i, char* buf, int size) const override {
        if (i < 0 || i >= c_.GetCount() || !buf || size <= 0) return -1;
        std::snprintf(buf, size_t(size), "%s", c_.GetItemText(i).c_str());
        return int(std::strlen(buf));
    }
    intptr_t GetItemData(int i) const override { return c_.GetItemData(i); }
    void SetItemData(int i, intptr_t data) override { c_.SetItemData(i, data); }
    void EnableWindow(bool enable) override { c_.Enable(enable); }

private:
    pui::Control& c_;
};

// These button ids double as the results of DoModal, because the handler ends the dialog with the
// id that was clicked. Ent_SpellText takes any other result as a cancelled check.
enum : int { kIgnore = 4305, kIgnoreAll = 4306, kChange = 4307, kAdd = 4308 };

// Dialog 1397: one unknown word of an answer, with suggestions.
class CDEntSpellWord : public pui::Dialog {
public:
    CDEntSpellWord(pui::Wnd* parent, CProxSpell* sp, const std::string& where)
        : Dialog(1397, parent), sp_(sp), where_(where) {
        for (int id : {kIgnore, kIgnoreAll, kChange, kAdd})
            On(pui::Notify::Clicked, id, [this, id] {
                if (id == kChange) replacement = GetItemText(4303);
                // An empty replacement beeps and leaves the dialog open, so kChange is never
                // returned without a text to put in.
                if (id == kChange && replacement.empty()) return pui::Beep();
                EndDialog(id);
            });
        On(pui::Notify::SelChange, 4304, [this] {
            pui::Control& l = Item(4304);
            // SuggestionList can disable the list through ListBox::EnableWindow, and the rows of a
            // disabled list are not taken as replacements.
            if (l.GetCurSel() >= 0 && l.IsEnabled())
                SetItemText(4303, l.GetItemText(l.GetCurSel()));
        });
        On(pui::Notify::DblClick, 4304, [this] {
            replacement = GetItemText(4303);
            if (!replacement.empty()) EndDialog(kChange);
        });
    }
    std::string replacement;
    std::string caption; // another than the template's

protected:
    bool OnInitDialog() override {
        if (!caption.empty()) SetText(caption);
        SetItemText(4301, where_);
        SetItemText(4302, sp_->CurrentWord());
        ListBox box(Item(4304));
        if (sp_->SuggestionList(&box) == 1 && Item(4304).GetCount() > 0)
            SetItemText(4303, Item(4304).GetItemText(0));
        return true;
    }

private:
    // Borrowed from the caller, who destroys it. OnInitDialog reads the current word from it, so
    // the dialog has to run before the speller moves on to the next word.
    CProxSpell* sp_;
    std::string where_;
};

} // namespace

// On success the caller owns both results: the speller, to be given to Destroy, and *ignPath, to
// be given to ShoFree. On failure both are released here, the user is told, and null comes back.
CProxSpell* Ent_OpenSpeller(pui::Wnd* parent, char** ignPath) {
    static bool bound = false;
    if (!bound) {
        Lexwarden_SetGlobalMv(App_GetUtil());
        bound = true;
    }
    MORVELL_UTIL* u = App_GetUtil();
    const std::string lex = Ent_LexiconFolder();
    CProxSpell* sp = nullptr;
    // The order matters: the first call fills *ignPath, which Create then takes as an argument.
    if (Lexwarden_IgnoreAllToFile(lex.c_str(), ignPath) == 0 &&
        Create(&sp, lex.c_str(), *ignPath) == 0) {
        APP_OPTIONS* o = App_GetOptions();
        uint32_t opts = o ? o->spellOptions : LW_OPT_DEFAULT;
        uint16_t lexFlags = o && o->spellLex ? o->spellLex : uint16_t(LW_LEX_DEFAULT);
        sp->StartInit(&opts, &lexFlags);
        // spellAddToDict counts from 1, so 2 marks userDicts[1] as the dictionary that takes added
        // words, and 0 marks none. Empty entries and files that do not exist are passed over.
        for (int i = 0; o && i < 5; ++i)
            if (o->userDicts[i] && *o->userDicts[i] && pbase::FileExists(o->userDicts[i]))
                sp->OpenClam(o->userDicts[i], o->spellAddToDict == i + 1);
        sp->FinishInit();
    }
    // Having a speller is not enough: errors counted by the utility object also reject it, and it
    // is then destroyed below.
    if (sp && !u->ErrStat_HowMany()) return sp;
    u->ErrStat_Clear(3);
    if (sp) Destroy(&sp);
    u->ShoFree(ignPath);
    pui::MessageBox(parent, "The spelling dictionaries could not be opened.", "Spell Check",
                    pui::kMbOk | pui::kMbIconWarning);
    return nullptr;
}

// Corrects buf in place, where size is the full room in it including the closing null. The result
// combines kSpellEdited and kSpellCancelled, so corrections made before a cancel are still
// reported to the caller.
int Ent_SpellText(CProxSpell* sp, pui::Wnd* parent, const std::string& caption,
                  const std::string& where, char* buf, int size) {
    MORVELL_UTIL* u = App_GetUtil();
    // The text as it reads, without its format codes.
    auto shown = [u](const char* ptc) {
        std::string out;
        for (const char* p = ptc; !u->ErrStat_HowMany();) {
            // Codes are skipped before the test for the end, since a text may close with codes and
            // nothing readable after them.
            u->PtcSkipCodes(&p);
            if (!*p) break;
            out += *p++;
        }
        return out;
    };
    sp->StartString(buf);
    bool edited = false;
    // TestString returns 1 when no unknown word is left; any other result stops at a word for the
    // dialog. Counted errors end the loop too and are cleared after it.
    for (int r; (r = sp->TestString()) != 1 && !u->ErrStat_HowMany();) {
        // A new dialog is built for each word, so the text it shows already holds the earlier
        // corrections.
        CDEntSpellWord dlg(parent, sp, where + "  " + shown(buf));
        if (!caption.empty()) dlg.caption = caption;
        const int a = dlg.DoModal();
        if (a == kIgnoreAll)
            sp->AddIgnoreAll();
        else if (a == kAdd)
            sp->AddCustom();
        else if (a == kChange)
            edited |= sp->ChangeStr(LW_CHANGE, buf, size, dlg.replacement.c_str()) != 0;
        else if (a != kIgnore)
            return (edited ? kSpellEdited : 0) | kSpellCancelled;
    }
    if (u->ErrStat_HowMany()) u->ErrStat_Clear(3);
    return edited ? kSpellEdited : 0;
}

namespace {

// The text of slot q's part p in the form held in memory.
std::string EditText(SURVEY_DATA_FILE* f, int q, int p) {
    const ANS_FLD* d = f && f->layout ? Ans_GetFld(f->layout, q, p) : nullptr;
    if (!d) return std::string();
    // edit.texts runs parallel to the layout's fields, so the field's position in that array is
    // also the index of its text.
    const size_t i = size_t(d - f->layout->fields);
    return i < f->edit.texts.size() ? f->edit.texts[i] : std::string();
}

} // namespace

std::string Ent_LexiconFolder() {
    if (!gLexicon.empty()) return gLexicon;
    // Beside the program, or one folder up (the build and install trees keep
    // the program in a folder of its own).
    std::string dir = App_GetOptions() ? App_GetOptions()->progDir : "";
    if (dir.empty() || pbase::PathExists(dir + "Lexicon/Usa86.lex")) return dir + "Lexicon/";
    // The folder name is expected to end in '/', which is dropped before the search for the
    // parent. "C:/App/bin/" becomes "C:/App/bin", the last slash is at 6, and the result is
    // "C:/App/".
    std::string up = dir.substr(0, dir.size() - 1);
    const size_t slash = up.rfind('/');
    up = slash == std::string::npos ? std::string() : up.substr(0, slash + 1);
    // When neither place has the lexicon, the folder beside the program is returned all the same,
    // and opening the speller has to report the failure.
    return (pbase::PathExists(up + "Lexicon/Usa86.lex") ? up : dir) + "Lexicon/";
}

void Ent_SetLexiconFolder(const std::string& folder) {
    gLexicon = folder;
    if (!gLexicon.empty() && gLexicon.back() != '/') gLexicon += '/';
}

int Ent_RunSpellCheck(ENTRY_SESSION* s, pui::Wnd* parent) {
    SURVEY_DATA_FILE* f = Ans_SdfSession();
    QST_STORE* st = Qst_ProjectStore();
    MORVELL_UTIL* u = App_GetUtil();
    if (!s || !f || !st) return 0xD011;
    // Other forms are loaded into the form buffer: the form being typed is
    // saved first, without questions.
    if ((s->spellFirst != s->spellLast || s->spellFirst != s->curForm) && !Ent_FinishForm(s, 1))
        return 0;
    char* ignPath = nullptr;
    CProxSpell* sp = Ent_OpenSpeller(parent, &ignPath);
    if (!sp) return 0;
    const int count = Ans_GetFormCount();
    // The range may run backwards: from 9 to 4 the forms are checked 9, 8, 7, 6, 5, 4.
    const int step = s->spellLast < s->spellFirst ? -1 : 1;
    int code = 0;
    bool cancelled = false;
    // The header has no test for the end of the range. Each path that goes on to another form must
    // first compare n with spellLast, as the skip branch and the foot of the loop do.
    for (int n = s->spellFirst; !cancelled && !code; n += step) {
        const bool current = n == s->curForm;
        const bool inFile = n >= 1 && n <= count;
        if (inFile) {
            uint32_t flags = 0;
            Ans_GetFormFlags(n, &flags);
            const char* orig = nullptr;
            Ans_GetAnsText(0, 1, n, -1, &orig);
            if ((flags & FORM_STATUS_MASK) || Ent_IsProtected(s, n, flags, orig)) {
                if (n == s->spellLast) break;
                continue;
            }
            if ((code = Ans_SdfLoadForm(f, n, s->newFormQstnr, nullptr)) != 0) break;
        } else if (!current) {
            // A number outside the file is checked only when it is the current form, whose texts
            // are already in memory. Any other such number ends the run.
            break;
        }
        bool changed = false;
        // spellQst of 0 means every question; otherwise both bounds are that one question and the
        // loop runs once.
        for (int q = s->spellQst ? s->spellQst : 1;
             q <= (s->spellQst ? s->spellQst : Qst_Count(st)) && !cancelled; ++q) {
            const SCALE_RCD* sc = Qst_GetScale(st, q);
            int part = -1;
            if (Scale_Kind(sc) == SC_WRITTEN)
                part = 0;
            else if (Scale_Kind(sc) == SC_CHECKBOX && Scale_HasOther(sc))
                part = 1;
            if (part < 0) continue;
            std::string text = EditText(f, q, part);
            if (text.empty()) continue;
            char buf[LW_MAX_TEXT + 1];
            std::snprintf(buf, sizeof buf, "%s", text.c_str());
            char where[80];
            std::snprintf(where, sizeof where, "Form %d, Q%d%s:", n, q, part ? " other blank" : "");
            const int r = Ent_SpellText(sp, parent, std::string(), where, buf, int(sizeof buf));
            // Cancelling leaves the loops only after this text is stored and the form written, so
            // corrections already accepted are kept.
            cancelled = (r & kSpellCancelled) != 0;
            const bool edited = (r & kSpellEdited) != 0;
            if (edited && std::strcmp(buf, text.c_str()) != 0) {
                Ans_SdfSetAnsText(f, q, part, 1, buf, 0, 0, 0);
                changed = true;
            }
        }
        // Corrections of stored forms are saved at once; the form being
        // typed is saved when it is left.
        if (changed && inFile) code = Ans_SdfWriteForm(f);
        if (n == s->spellLast) break;
    }
    // Every way out of the form loop arrives here, which is why the loop uses break and not
    // return.
    Destroy(&sp);
    u->ShoFree(&ignPath);
    if (code) {
        Ent_FileError(s, code);
        return code;
    }
    // Back to where the check started.
    s->curTile = s->spellTile;
    s->curPart = s->spellPart;
    if (int rc = Ent_GotoForm(s, s->spellForm)) {
        Ent_FileError(s, rc);
        return rc;
    }
    return 0;
}

void Ent_SpellCheckCmd(ENTRY_SESSION* s, pui::Wnd* parent) {
    if (!s) return;
    CDEntSpell range(parent, s);
    if (range.DoModal() != pui::kIdOk) return;
    Ent_RunSpellCheck(s, parent);
}
