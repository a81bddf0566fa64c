/*
 * Runs the options sheet on copies of the settings, so that cancelling leaves the stored ones
 * alone. Prepare loads the option block, the document list and the answer-entry word into the
 * fields of the two pages; each page shows its fields in OnInitDialog and reads its controls back
 * in OnKillActive. ApplyChanges then writes both pages at once, with applied_ keeping OnApply from
 * repeating it. Passwords are the exception: they are set as soon as their own dialog is accepted.
 * Prepare must run before the sheet is shown, as Pref_RunSheet does.
 */
#include "app/prefdlg.h"

#include "answers_ui/ent_session.h"
#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "app/objtree.h"
#include "app/pwddlg.h"
#include "platform/base/files.h"
#include "project/curqst.h"
#include "project/doclist.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/undo.h"
#include "render/fmt_driver.h"
#include "render/qstnr_flow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint16_t kListInsertRules = DOCLIST_OPT_INSERT_RULE; // bits 5 and 6
constexpr uint16_t kListSharedTiles = 0x80;                    // bit 7

// Null without a project or while its slot is empty, so callers test the result before using the
// list.
DOC_LIST* List() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}
PROJ_ACCESS* Access() {
    PROJECT* p = Proj_Get();
    return p ? Proj_Access(p) : nullptr;
}

// Whether the last layout of questionnaire n found several of its tiles
// showing one question or grid.
bool HasSharedTiles(const DOC_LIST* l, int n) {
    const DOCUMENT* d = Proj_GetDoc(l, n);
    return d && (d->viewFlags & DOC_VIEW_DUP_QST);
}

// The current questionnaire, 0 when there is none yet.
int CurQstnr(const DOC_LIST* l) {
    // The kind is tested too, so a number in curQstnr that isn't a questionnaire's counts as none.
    return l && Doc_Kind(Proj_GetDoc(l, l->curQstnr)) == DOC_QSTNR ? l->curQstnr : 0;
}

// Strips spaces and tabs at both ends and keeps those inside; text of nothing else becomes empty.
// For " a b " the first kept position is 1 and the last 3, so 3 characters are taken.
std::string Trim(std::string s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

bool Bit(uint16_t w, uint16_t b) {
    return (w & b) != 0;
}
// Sets or clears the bits of b and leaves the others: 5 with bit 4 off becomes 1. The casts are
// there because the operators widen to int.
void Put(uint16_t& w, uint16_t b, bool on) {
    w = on ? uint16_t(w | b) : uint16_t(w & ~b);
}
// Writes straight into the live option block, unlike Put on a page's own flags.
void PutOpt(uint32_t b, bool on) {
    APP_OPTIONS* o = App_GetOptions();
    o->flags = on ? (o->flags | b) : (o->flags & ~b);
}

} // namespace

// ---- This Project File ----

CPref_Proj::CPref_Proj() : PropertyPage(1180) {
    // The item data holds the document number, which needn't match the position in the list.
    // Without a selection master keeps its value.
    On(pui::Notify::SelChange, 2356, [this] {
        pui::Control& c = Item(2356);
        if (c.GetCurSel() >= 0) master = int(c.GetItemData(c.GetCurSel()));
    });
    On(pui::Notify::Clicked, 4393, [this] {
        if (IsItemChecked(4393)) flags |= ASK_RULES;
    });
    // The box has already changed when this runs, so refusing means ticking it again as well as
    // keeping the flag.
    On(pui::Notify::Clicked, 4910, [this] {
        if (flags & HAS_SHARED) {
            pui::MessageBox(this,
                            "One or more questionnaires have multiple tiles referring to shared "
                            "questions or grids, so cannot disable this option.",
                            "Tile References", pui::kMbIconWarning);
            flags |= SHARED_TILES;
            CheckItem(4910, 1);
        } else {
            Put(flags, SHARED_TILES, IsItemChecked(4910) != 0);
        }
    });
    On(pui::Notify::Clicked, 2827, [this] { SetPassword(1); });
    On(pui::Notify::Clicked, 3329, [this] { SetPassword(2); });
    On(pui::Notify::Clicked, 3344, [this] { SetPassword(3); });
}

bool CPref_Proj::OnInitDialog() {
    DOC_LIST* l = List();
    pui::Control& combo = Item(2356);
    char line[320];
    // Proj_NextDoc moves n on to the next questionnaire. One questionnaire with shared tiles is
    // enough to set HAS_SHARED for the whole page.
    for (int n = 0; l && Proj_NextDoc(l, &n, DOC_QSTNR);) {
        const DOCUMENT* d = Proj_GetDoc(l, n);
        std::snprintf(line, sizeof line, "%d: %s", n, d && d->name ? d->name : "");
        int i = combo.AddString(line, n);
        if (n == master) combo.SetCurSel(i);
        if (HasSharedTiles(l, n)) flags |= HAS_SHARED;
    }
    // When no entry matched master, the first questionnaire is taken and becomes master too. With
    // an empty list master stays as it was, and a 0 there makes ApplyChanges leave the current
    // questionnaire alone.
    if (combo.GetCurSel() < 0 && combo.GetCount() > 0) {
        combo.SetCurSel(0);
        master = int(combo.GetItemData(0));
    }
    CheckItem(3543, Bit(flags, KEEP_UNUSED) ? 0 : 1);
    // With two or more questionnaires the choice is fixed: OnKillActive then sets KEEP_UNUSED
    // whatever the box shows.
    if (l && Proj_CountQstnrs(l) >= 2) EnableItem(3543, false);
    if (flags & ASK_RULES) {
        CheckItem(4393, 1);
        EnableItem(4393, false);
    }
    CheckItem(2384, Bit(flags, NO_ENTER));
    CheckItem(2822, Bit(flags, NEXT_FORM));
    CheckRadio(2825, 2826, Bit(flags, DATE_DMY) ? 2826 : 2825);
    ShowPasswordStates();
    // Tiles already sharing a question need the option, so it is forced on before the box is drawn
    // from the flag.
    if (flags & HAS_SHARED) flags |= SHARED_TILES;
    CheckItem(4910, Bit(flags, SHARED_TILES));
    return true;
}

// Levels 2 and 3 count only beneath a supervisory password, so without one they show "n/a" rather
// than their own state.
void CPref_Proj::ShowPasswordStates() {
    PROJ_ACCESS* a = Access();
    auto state = [a](int level) {
        return Proj_HasPassword(a, level) ? "Has Password" : "No Password";
    };
    bool supervisor = Proj_HasPassword(a, 1);
    SetItemText(2828, std::string("Supervisory and Questionnaire Editing:  ") + state(1));
    SetItemText(2829, std::string("Answer Entry and Import:  ") + (supervisor ? state(2) : "n/a"));
    SetItemText(2830, std::string("Report Editing:  ") + (supervisor ? state(3) : "n/a"));
}

// Level 1 has to exist before 2 or 3 can be set, and Proj_AskPassword(1) must succeed before any
// level is changed. The new password goes into the project's access data here, not through
// ApplyChanges, so cancelling the sheet later doesn't take it back.
void CPref_Proj::SetPassword(int level) {
    PROJ_ACCESS* a = Access();
    if (!a) return;
    if (level > 1 && !Proj_HasPassword(a, 1)) {
        pui::MessageBox(this,
                        "Cannot set Answer or Report subset passwords until a Supervisory "
                        "password has been set.",
                        "Password", pui::kMbIconWarning);
        return;
    }
    if (!Proj_AskPassword(1)) return;
    CPassWdSet dlg(this);
    dlg.level = level;
    if (dlg.DoModal() != pui::kIdOk) return;
    Proj_SetPassword(a, level, dlg.password, dlg.fit);
    ShowPasswordStates();
}

// Collects the boxes that have no click handler. The master, the insert rules and the shared tiles
// are kept up to date by the handlers set in the constructor.
bool CPref_Proj::OnKillActive() {
    Put(flags, NO_ENTER, IsItemChecked(2384) != 0);
    Put(flags, NEXT_FORM, IsItemChecked(2822) != 0);
    Put(flags, DATE_DMY, GetCheckedRadio(2825, 2826) == 2826);
    DOC_LIST* l = List();
    // For a single questionnaire the flag is the inverse of the box. With master at 0 it is
    // cleared.
    if (l && Proj_CountQstnrs(l) >= 2)
        flags |= KEEP_UNUSED;
    else
        Put(flags, KEEP_UNUSED, master > 0 && !IsItemChecked(3543));
    return true;
}

// ApplyChanges writes the settings of both pages, so one call from this page is enough.
bool CPref_Proj::OnApply() {
    if (owner_ && !owner_->Applied()) owner_->ApplyChanges();
    return true;
}

void CPref_Proj::OnHelp() {
    App_HelpTopic(247);
}

// ---- Personal ----

CPref_User::CPref_User() : PropertyPage(1181) {
    On(pui::Notify::Clicked, 2817, [this] { OnReminderClicked(); });
}

bool CPref_User::OnInitDialog() {
    SetItemText(2814, dataDir);
    // Minutes outside 5 to 60 count as no reminder; OnKillActive stores 0 for that.
    CheckItem(2817, minutes >= 5 && minutes <= 60);
    UpdateReminder();
    CheckItem(2267, Bit(flags, KEEP_DATA_DIR) ? 0 : 1);
    CheckItem(2831, Bit(flags, KEEP_LIB_DIR) ? 0 : 1);
    CheckItem(2820, Bit(flags, UNDO));
    return true;
}

// Turning the reminder off empties the field but not minutes, so the number can be shown again
// when it is turned back on.
void CPref_User::UpdateReminder() {
    bool on = IsItemChecked(2817) != 0;
    EnableItem(2819, on);
    EnableItem(2818, on);
    if (on)
        SetItemInt(2819, minutes);
    else
        SetItemText(2819, "");
    CheckItem(2818, Bit(flags, WARN_FIRST_SAVE));
}

void CPref_User::OnReminderClicked() {
    // Unticking saves a valid typed number before UpdateReminder empties the field. Type 30,
    // untick and tick again, and 30 returns; a typed 90 is ignored and the earlier value stays.
    // Ticking with no usable value starts at 15.
    if (IsItemChecked(2817)) {
        if (minutes < 5 || minutes > 60) minutes = 15;
    } else {
        bool ok = false;
        long typed = GetItemInt(2819, &ok);
        if (ok && typed >= 5 && typed <= 60) minutes = uint16_t(typed);
    }
    UpdateReminder();
}

// Returning false keeps the user on this page, with the focus on the field to correct. The folder
// is checked before the minutes.
bool CPref_User::OnKillActive() {
    std::string data = GetItemText(2814);
    if (data.size() > 260) data.resize(260);
    data = Trim(data);
    if (data.empty() || !pbase::DirExists(data)) {
        pui::MessageBox(this, "Data path does not exist", "Preferences", pui::kMbIconWarning);
        GotoItem(2814);
        return false;
    }
    if (data.back() != '/') {
        if (data.size() >= 260) data.resize(259);
        data += '/';
        SetItemText(2814, data);
    }
    std::snprintf(dataDir, sizeof dataDir, "%s", data.c_str());
    flags |= WARN_FIRST_SAVE;
    if (IsItemChecked(2817)) {
        std::string text = Trim(GetItemText(2819));
        char* end = nullptr;
        // For empty text strtol isn't called and end stays null; the test below looks at
        // text.empty() first, so end is not followed then.
        long v = text.empty() ? 0 : std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != 0 || v < 5 || v > 60) {
            pui::MessageBox(this, "Time between save reminders must be 5 to 60 minutes",
                            "Preferences", pui::kMbIconWarning);
            GotoItem(2819);
            return false;
        }
        minutes = uint16_t(v);
    } else {
        minutes = 0;
    }
    Put(flags, KEEP_DATA_DIR, !IsItemChecked(2267));
    Put(flags, UNDO, IsItemChecked(2820) != 0);
    return true;
}

void CPref_User::OnHelp() {
    App_HelpTopic(295);
}

// ---- the sheet ----

CPref_Dlg::CPref_Dlg(pui::Wnd* parent) : PropertySheet("Options", parent) {
    // The page needs this pointer to reach ApplyChanges from its OnApply.
    proj.owner_ = this;
}

void CPref_Dlg::Prepare() {
    applied_ = false;
    // The personal settings from the option block.
    const APP_OPTIONS* o = App_GetOptions();
    App_GetUserFolders(user.dataDir, user.libDir, user.libFilesDir);
    // The minutes share the flags word with the option bits, so they are masked out and shifted
    // down; ApplyChanges packs them back the same way.
    user.minutes = uint16_t((o->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT);
    user.flags = 0;
    Put(user.flags, CPref_User::WARN_FIRST_SAVE, o->flags & APP_OPT_AUTOSAVE_WARN);
    Put(user.flags, CPref_User::UNDO, o->flags & APP_OPT_UNDO);
    Put(user.flags, CPref_User::KEEP_DATA_DIR, o->flags & APP_OPT_KEEP_DATA_DIR);
    Put(user.flags, CPref_User::KEEP_LIB_DIR, o->flags & APP_OPT_KEEP_LIB_DIR);
    // The project settings from the document list and the answer-entry options.
    const DOC_LIST* l = List();
    proj.master = CurQstnr(l);
    proj.flags = 0;
    if (l) {
        Put(proj.flags, CPref_Proj::KEEP_UNUSED, l->options & DOCLIST_OPT_KEEP_UNUSED);
        // No rule bit set means the user is still to be asked, so the box starts ticked only when
        // both bits are clear.
        Put(proj.flags, CPref_Proj::ASK_RULES, (l->options & kListInsertRules) == 0);
        Put(proj.flags, CPref_Proj::SHARED_TILES, l->options & kListSharedTiles);
    }
    uint16_t entry = *Ent_OptionsWord();
    Put(proj.flags, CPref_Proj::NO_ENTER, entry & ENTRY_OPT_NO_ENTER);
    Put(proj.flags, CPref_Proj::NEXT_FORM, entry & ENTRY_OPT_NEXT_FORM);
    Put(proj.flags, CPref_Proj::DATE_DMY, entry & ENTRY_OPT_DMY);
    AddPage(&proj);
    AddPage(&user);
}

bool CPref_Dlg::OnInitSheet() {
    Dlg_HideApplyButton(this);
    return true;
}

int CPref_Dlg::ApplyChanges() {
    // Pushed before the first setting is written, so the undo entry comes ahead of the edits it is
    // named for.
    Undo_Push(Undo_GetStack(), "Preference Edits");
    // Personal settings: the option block and the settings store.
    APP_OPTIONS* o = App_GetOptions();
    pui::Settings& s = App_GetSettings();
    std::snprintf(o->dataDir, sizeof o->dataDir, "%s", user.dataDir);
    s.WriteString("Files", "DataPath4", user.dataDir);
    bool keepData = Bit(user.flags, CPref_User::KEEP_DATA_DIR);
    s.WriteInt("Files", "DataPathNoChg", keepData);
    PutOpt(APP_OPT_KEEP_DATA_DIR, keepData);
    std::snprintf(o->libDir, sizeof o->libDir, "%s", user.libDir);
    s.WriteString("Files", "LibPath", user.libDir);
    bool keepLib = Bit(user.flags, CPref_User::KEEP_LIB_DIR);
    s.WriteInt("Files", "LibPathNoChg", keepLib);
    PutOpt(APP_OPT_KEEP_LIB_DIR, keepLib);
    std::snprintf(o->libFilesDir, sizeof o->libFilesDir, "%s", user.libFilesDir);
    s.WriteString("Files", "LibFiles", user.libFilesDir);
    // The old minutes are cleared before the new ones are put in, or the bits of both would mix.
    // The second mask keeps a large value from spilling into neighbouring options.
    o->flags = (o->flags & ~uint32_t(APP_OPT_AUTOSAVE_MASK)) |
               ((uint32_t(user.minutes) << APP_OPT_AUTOSAVE_SHIFT) & APP_OPT_AUTOSAVE_MASK);
    o->flags |= APP_OPT_AUTOSAVE_WARN;
    s.WriteInt("Files", "AutosaveMin",
               int((o->flags & APP_OPT_AUTOSAVE_MASK) >> APP_OPT_AUTOSAVE_SHIFT));
    s.WriteInt("Files", "AutosaveWarn", 1);
    bool undo = Bit(user.flags, CPref_User::UNDO);
    PutOpt(APP_OPT_UNDO, undo);
    s.WriteInt("Edits", "EnableUndo", undo);

    // Project settings.
    DOC_LIST* l = List();
    bool changed = false;
    bool entryChanged = false;
    if (l) {
        bool keep = Bit(proj.flags, CPref_Proj::KEEP_UNUSED);
        // Compared before writing, so that confirming the sheet with this setting untouched
        // doesn't mark the project as changed.
        if (keep != Bit(l->options, DOCLIST_OPT_KEEP_UNUSED)) {
            Put(l->options, DOCLIST_OPT_KEEP_UNUSED, keep);
            changed = true;
        }
        if (proj.master > 0) {
            // The comparison has to come before Proj_SetCurQstnr, which may replace the number it
            // looks at. In the next line the call stands first in the ||, so it runs even when
            // changed is already true.
            if (proj.master != CurQstnr(l)) changed = true;
            changed = Proj_SetCurQstnr(l, proj.master) != 0 || changed;
        }
        // Asking again clears the rules chosen; rules not chosen yet stay as
        // they are, which is no change.
        if ((proj.flags & CPref_Proj::ASK_RULES) && (l->options & kListInsertRules)) {
            l->options &= uint16_t(~kListInsertRules);
            changed = true;
        }
        Put(l->options, kListSharedTiles, Bit(proj.flags, CPref_Proj::SHARED_TILES));
    }
    uint16_t* entry = Ent_OptionsWord();
    // The old word is kept so that one comparison covers the three options; the other bits pass
    // through unchanged.
    uint16_t before = *entry;
    Put(*entry, ENTRY_OPT_NO_ENTER, Bit(proj.flags, CPref_Proj::NO_ENTER));
    Put(*entry, ENTRY_OPT_NEXT_FORM, Bit(proj.flags, CPref_Proj::NEXT_FORM));
    Put(*entry, ENTRY_OPT_DMY, Bit(proj.flags, CPref_Proj::DATE_DMY));
    entryChanged = *entry != before;
    // Folder, reminder and undo settings belong to the user, so changing those alone doesn't mark
    // the project.
    if (changed || entryChanged) {
        Proj_SetChanged(PROJ_CHG_OTHER);
        Proj_MarkAllChanged(l);
    }
    applied_ = true;
    return 1;
}

void Pref_RunSheet(pui::Wnd* parent) {
    CPref_Dlg sheet(parent);
    sheet.Prepare();
    DOC_LIST* l = List();
    // The level returned here must go back to Proj_EndUpdate for the same list, so l is fetched
    // once and used for both. DoModal's result isn't needed, because the settings are written from
    // OnApply while the sheet runs.
    const int level = l ? Proj_BeginUpdate(l) : 0;
    sheet.DoModal();
    if (l) Proj_EndUpdate(l, level, parent, 0);
}
