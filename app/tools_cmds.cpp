/*
 * Runs two of the frame's commands: a spell check over a questionnaire's texts, and a dialog that
 * edits the spelling options. The check walks the question store, lets the speller work on a copy
 * of each text and writes changed copies back, all within one project update and at most one undo
 * step. The dialog fills its controls from the program's options in memory; OK writes the new
 * choices both there and to the "Spelling" settings.
 */
#include "app/tools_cmds.h"

#include "answers_ui/ent_dlgs.h"
#include "app/docwnd.h"
#include "appstate/appglob.h"
#include "appstate/objkind.h"
#include "project/doc.h"
#include "project/docnotice.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "spell/lexwarden.h"
#include "tiles/tile_refs.h"
#include "util/vellcore.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>

int Spell_CheckQstnr(DOCUMENT* d, pui::Wnd* parent) {
    QST_STORE* st = Qst_ProjectStore();
    MORVELL_UTIL* u = App_GetUtil();
    if (!d || !d->body || !st) return -1;
    char* ignPath = nullptr;
    CProxSpell* sp = Ent_OpenSpeller(parent, &ignPath);
    if (!sp) return -1;
    // The tiles of corrected texts are laid out again and shown when the
    // check ends.
    DOC_LIST* l = App_DocList();
    // The level returned here has to be handed back to Proj_EndUpdate, so nothing may return
    // between the two calls; the tests that can fail all come earlier.
    const int level = Proj_BeginUpdate(l);
    int corrected = 0;
    bool cancelled = false;
    for (int q = 1; q <= Qst_Count(st) && !cancelled; ++q) {
        QST_RCD* r = Qst_Get(st, q);
        // A question without a tile in this document is passed over, although the store holds it.
        if (!r || Tile_FindQst(d->body, q) <= 0) continue;
        // The question's text, then its "Label for Report Figures", which
        // the skip list and the reports show.
        for (int label = 0; label <= 1 && !cancelled; ++label) {
            // Errors left by an earlier text are dropped, so each text starts with an empty error
            // stack.
            if (u->ErrStat_HowMany()) u->ErrStat_Clear(3);
            const char* text =
                label ? Qst_GetRptLabel(r, d->language, 1) : Qst_GetText(r, d->language, 1);
            if (!text || !*text) continue;
            // The speller edits this copy, which leaves the stored text unchanged for the
            // comparison below.
            char buf[LW_MAX_TEXT + 1];
            std::snprintf(buf, sizeof buf, "%s", text);
            char where[40];
            std::snprintf(where, sizeof where, label ? "Q%d label:" : "Q%d:", q);
            const int res = Ent_SpellText(sp, parent, "Spell Check", where, buf, int(sizeof buf));
            cancelled = (res & kSpellCancelled) != 0;
            // This test comes after the cancel flag is read, so words corrected before the user
            // cancelled within this text are still stored; the loops end afterwards. An edit that
            // gives back the same text counts as no change.
            if (!(res & kSpellEdited) || std::strcmp(buf, text) == 0) continue;
            // Pushed just before the first change, so that one undo takes back the whole check and
            // a check without corrections leaves no undo step.
            if (!corrected) Undo_Push(Undo_GetStack(), "Spell Check");
            if (label)
                Qst_SetRptLabel(r, buf, d->language);
            else
                Qst_SetText(r, buf, d->language);
            Proj_MarkKindsChanged(l, OBJ_QST);
            Proj_NotifyItemChanged(OBJ_QST, q);
            ++corrected;
        }
    }
    Destroy(&sp);
    u->ShoFree(&ignPath);
    if (corrected) Proj_SetChanged(1);
    Proj_EndUpdate(l, level, parent, 0);
    if (!cancelled)
        pui::MessageBox(parent, "The spell check is complete.", "Spell Check",
                        pui::kMbOk | pui::kMbIconInformation);
    return corrected;
}

namespace {

// The rules of the Checking group, each with the option bit it sets.
struct RULE_BOX {
    int id;
    uint32_t bit;
};
// OnInitDialog and OnOK both go through this table, so a rule is shown and stored by its one row
// here.
constexpr RULE_BOX kRules[] = {
    {4311, LW_OPT_SKIP_ADDRESSES},
    {4312, 0x8000},
    {4313, 0x80},
    {4314, 0x100},
    {4315, 0x200},
    {4316, 0x1000},
    {4317, 0x400},
    {4318, 0x10},
};
// The dictionary boxes take consecutive ids from kFirstDict. Ids 4331 to 4335 lie below kAddTo, so
// there is room for five.
constexpr int kListA = 4320, kListB = 4321, kFirstDict = 4331, kAddTo = 4336;

class CSpellOptDlg : public pui::Dialog {
public:
    explicit CSpellOptDlg(pui::Wnd* parent) : Dialog(1394, parent) {}

protected:
    bool OnInitDialog() override {
        const APP_OPTIONS* o = App_GetOptions();
        // LW_OPT_DEFAULT is a marker for "nothing chosen", not a set of rules; the boxes then show
        // LW_OPT_DEFAULTS.
        const uint32_t opts = o->spellOptions == LW_OPT_DEFAULT ? LW_OPT_DEFAULTS : o->spellOptions;
        for (const RULE_BOX& r : kRules)
            CheckItem(r.id, (opts & r.bit) ? 1 : 0);
        // The default marker shows as both lists unchecked, and OnOK turns two unchecked boxes
        // back into the marker.
        const uint16_t lex = o->spellLex == LW_LEX_DEFAULT ? 0 : o->spellLex;
        CheckItem(kListA, (lex & LW_LEX_A) ? 1 : 0);
        CheckItem(kListB, (lex & LW_LEX_B) ? 1 : 0);
        pui::Control& add = Item(kAddTo);
        add.AddString("None");
        for (int i = 0; i < LW_MAX_DICTS; ++i) {
            SetItemText(kFirstDict + i, o->userDicts[i] ? o->userDicts[i] : "");
            add.AddString("Dictionary " + std::to_string(i + 1));
        }
        // Entry 0 is "None" and entry n is dictionary n, so the stored number is also the list
        // index. A number outside 0 to LW_MAX_DICTS shows as "None".
        add.SetCurSel(
            o->spellAddToDict >= 0 && o->spellAddToDict <= LW_MAX_DICTS ? o->spellAddToDict : 0);
        return true;
    }

    // Nothing is stored before this point, so leaving the dialog any other way keeps the old
    // options.
    void OnOK() override {
        APP_OPTIONS* o = App_GetOptions();
        MORVELL_UTIL* u = App_GetUtil();
        pui::Settings& set = App_GetSettings();
        uint32_t opts = 0;
        for (const RULE_BOX& r : kRules)
            if (IsItemChecked(r.id)) opts |= r.bit;
        uint16_t lex = uint16_t((IsItemChecked(kListA) ? LW_LEX_A : 0) |
                                (IsItemChecked(kListB) ? LW_LEX_B : 0));
        if (!lex) lex = LW_LEX_DEFAULT;
        o->spellOptions = opts;
        o->spellLex = lex;
        // A negative selection is stored as 0, which means "None".
        o->spellAddToDict = int16_t(std::max(0, Item(kAddTo).GetCurSel()));
        set.WriteInt("Spelling", "Options", int(opts));
        set.WriteInt("Spelling", "Lex", lex);
        set.WriteInt("Spelling", "AddToDict", o->spellAddToDict);
        for (int i = 0; i < LW_MAX_DICTS; ++i) {
            const std::string name = GetItemText(kFirstDict + i);
            char key[8];
            std::snprintf(key, sizeof key, "Dict%d", i + 1);
            // An emptied box removes the dictionary from memory and from the settings. Keys count
            // from 1, so userDicts[0] belongs to "Dict1".
            if (name.empty()) {
                u->ShoFree(&o->userDicts[i]);
                set.DeleteKey("Spelling", key);
            } else {
                u->ShoStrCpy(&o->userDicts[i], name.c_str());
                set.WriteString("Spelling", key, name);
            }
        }
        EndDialog(pui::kIdOk);
    }
};

} // namespace

bool Spell_RunOptions(pui::Wnd* parent) {
    CSpellOptDlg dlg(parent);
    return dlg.DoModal() == pui::kIdOk;
}
