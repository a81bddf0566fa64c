/*
 * Provides the export pages that choose which answer fields go out and how they are matched and
 * named. A common base fills the grid from the questionnaire and manages the field-name sets,
 * while each page supplies the text of the first column. Name set choices go straight into the
 * job's working map, but the first column's cells reach the map's field list only through
 * SaveSettings. The selection page stores a list of ticked fields, or no list when all are ticked;
 * the matchup page stores a list ordered by target field. Rows must be filled before names or
 * numbers are shown, because those updates run over existing rows.
 */
#include "interchange_ui/exp_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "appstate/appglob.h"
#include "editing/scale_util.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "interchange/log_text.h"
#include "interchange_ui/exp_fields_sql.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/fld_grid.h"
#include "interchange_ui/fldnames_dlg.h"
#include "platform/ui/seam.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"

using namespace rptutil;

namespace {

enum : int { kGrid = 2969, kNameSetLabel = 2978, kClearAll = 2970, kSetAll = 2971 };

int JobKind(const EXP_JOB* job) {
    return job ? int(job->flags & EXP_JOB_KIND_MASK) : 0;
}

bool NamesRequired(const EXP_JOB* job) {
    return job && (job->flags & EXP_JOB_NAMES);
}

// Whether the field-name set may be deleted: no saved import or export map
// names its fields with it.
bool SetDeletable(int set) {
    // Zero means no set and negative numbers are the built-in styles, so neither can be deleted.
    return set > 0 && !ImpMaps_NameSetInUse(set);
}

// The selected entry's data of a combo (0 when nothing is selected).
int ComboData(pui::Control& c) {
    const int i = c.GetCurSel();
    return i >= 0 ? int(c.GetItemData(i)) : 0;
}

int ReadCount(const std::string& cell) {
    const std::string t = logtext::Trimmed(cell);
    // An empty cell reads as 0, and so does text without leading digits, because atoi stops at the
    // first character that is not part of a number.
    return t.empty() ? 0 : std::atoi(t.c_str());
}

} // namespace

// ---- the shared grid ----

CExpFieldsPage::CExpFieldsPage(int templateId, CExpDlg* sheet, int labelLen)
    : CExpPage(templateId, sheet), labelLen_(labelLen) {}

// Returns a pointer into the job, not a copy, so a change made through it is at once a change to
// the working map. It is null when there is no job.
EXP_MAP* CExpFieldsPage::Map() const {
    EXP_JOB* job = Job();
    return job ? &job->working : nullptr;
}

bool CExpFieldsPage::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    fldgrid::Init(grid_, Item(kCpy), Item(kIns), Item(kMod), Item(kDel));
    return true;
}

// Rebuilds the grid from nothing, so cell edits not yet saved to the map are lost. The read-only
// lock is lifted for the writing and put back to its earlier state at the end, and own is called
// once for each row.
template <class F> void CExpFieldsPage::FillRows(int split, int otherTexts, F own) {
    QST_STORE* s = Qst_ProjectStore();
    pui::GridCtl& g = *grid_.Grid();
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    int q = -2, part = 0, box = 0;
    // The three variables carry the position from one call to the next, so the loop must not
    // change them. Any result but 1 ends it, and without a project store the grid stays empty.
    while (s && Qst_NextAnsFld(s, 1, split, otherTexts, 1, &q, &part, &box) == 1) {
        const int row = fldgrid::AddRow(grid_, s, q, part, box, labelLen_, 0);
        g.SetValue(row, kColOwn, own(q, part, box));
    }
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
}

void CExpFieldsPage::ShowNames() {
    QST_STORE* s = Qst_ProjectStore();
    const EXP_MAP* m = Map();
    const int set = m ? m->nameSet : 0;
    // Built-in styles have negative numbers, so the test is for nonzero, not positive. A set that
    // is no longer valid blanks the name column instead of leaving old names in it.
    const bool valid = s && set != 0 && Qst_IsNamingStyleValid(s, set);
    pui::GridCtl& g = *grid_.Grid();
    fldgrid::UpdateRows(grid_, [&](int r, int q, int part, int box) {
        const char* name = valid ? Qst_GetFldName(s, set, q, part, box) : nullptr;
        g.SetValue(r, kColName, name ? name : "");
    });
    // The buttons follow the set number, not valid: a built-in style such as -1 shows its names
    // but can be neither changed nor deleted.
    EnableItem(kMod, set > 0);
    EnableItem(kDel, SetDeletable(set));
}

bool CExpFieldsPage::DeleteNameSet() {
    EXP_MAP* m = Map();
    QST_STORE* s = Qst_ProjectStore();
    if (!m || !s || m->nameSet <= 0) return false;
    // The store refuses a set in use with an error; the button is disabled
    // for one, so a refusal is only a beep here.
    if (!SetDeletable(m->nameSet)) return pui::Beep(), false;
    FldSet_Delete(s, m->nameSet);
    // The map must stop naming the deleted set before the page lists the sets again. On the
    // selection page the refill may then choose another one.
    m->nameSet = 0;
    return true;
}

int CExpFieldsPage::ListNameSets(int split, bool none) {
    const EXP_MAP* m = Map();
    pui::Control& c = Item(kNameSets);
    if (!m) {
        c.ResetContent();
        return -1;
    }
    // The map's current set is passed so that it can be selected; a result of -1 leaves the choice
    // of a fallback to the page.
    return fldgrid::ListNamingStyles(c, Qst_ProjectStore(), split, none, m->nameSet);
}

int CExpFieldsPage::RunNameSets(int mode, int exportFlag, int split, const PACKEDSTR* dbNames,
                                bool beep) {
    const EXP_MAP* m = Map();
    if (!m) return 0;
    CFldNames dlg(this);
    // A new set starts without names; a copy or a change starts from the
    // map's set.
    const int set = mode == CFldNames::kModeInsert ? 0 : m->nameSet;
    // Prepare can refuse before anything is shown. That gives 0, as a cancelled dialog does, so
    // callers can't tell the two apart except by the beep.
    if (!dlg.Prepare(mode, set, exportFlag, split, dbNames)) {
        if (beep) pui::Beep();
        return 0;
    }
    return dlg.Run();
}

// ---- Field Selection ----

CExp_Fields::CExp_Fields(CExpDlg* sheet) : CExpFieldsPage(1065, sheet, 150) {
    SetWizCaption("Export Field Selection");
    On(pui::Notify::Clicked, kClearAll, [this] { SetAll("0"); });
    On(pui::Notify::Clicked, kSetAll, [this] { SetAll("1"); });
    On(pui::Notify::SelChange, kNameSets, [this] { NameSetChanged(); });
    On(pui::Notify::Clicked, kCpy, [this] { SetButton(CFldNames::kModeCopy); });
    On(pui::Notify::Clicked, kIns, [this] { SetButton(CFldNames::kModeInsert); });
    On(pui::Notify::Clicked, kMod, [this] { SetButton(CFldNames::kModeModify); });
    On(pui::Notify::Clicked, kDel, [this] {
        if (!DeleteNameSet()) return;
        // The refill comes first because it may put a new set into the map, and the names shown
        // next are read from that set.
        FillNameSets();
        ShowFldNames();
    });
}

bool CExp_Fields::OnSetActive() {
    if (ExpSheet()->IsWizardRun()) ExpSheet()->SetFinishAllowed();
    const bool ok = CExpPage::OnSetActive();
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    if (!job || !m) return ok;
    grid_.SetColumn(kColOwn, "Include", 1, GRID_KIND_CHECK);
    grid_.Grid()->SetColAlign(kColOwn, 1);
    const int kind = JobKind(job);
    // Rows for Other texts are listed only for text, SQL and MDB exports; the other kinds get
    // none.
    const int other = kind == EXP_KIND_TEXT || kind == EXP_KIND_SQL || kind == EXP_KIND_MDB;
    // A map without a list means that every field goes out, so all rows start ticked. Once there
    // is a list, only the fields found in it are ticked.
    const bool listed = m->flds && m->fldCount > 0;
    FillRows((m->flags & EXP_MAP_SPLIT_LIST) ? 1 : 0, other, [m, listed](int q, int p, int b) {
        return !listed || ExpMap_FindFld(m, q, p, b, nullptr, 0) ? "1" : "0";
    });
    pui::GridCtl& g = *grid_.Grid();
    for (int r = 1; r <= g.GetRowCount(); ++r)
        g.SetCellColours(r, kColOwn, pui::Colour{}, scaleutil::FaceColour());
    const bool names = NamesRequired(job);
    fldgrid::SetWidths(grid_, names);
    if (names) {
        FillNameSets();
        ShowFldNames();
    }
    // Jobs that don't use field names hide the whole group of name set controls, and the combo is
    // not filled for them.
    for (int id : {int(kNameSetLabel), int(kNameSets), int(kCpy), int(kIns), int(kMod), int(kDel)})
        ShowItem(id, names);
    return ok;
}

void CExp_Fields::FillNameSets() {
    EXP_MAP* m = Map();
    const int chosen = ListNameSets((m && (m->flags & EXP_MAP_SPLIT_LIST)) ? 1 : 0, false);
    pui::Control& c = Item(kNameSets);
    // This page offers no None entry, so when the map's set is not listed the first one is
    // selected and written to the map as well. Otherwise the combo would show a set that the map
    // does not use. With an empty combo the map is left alone.
    if (m && chosen < 0 && c.GetCount() > 0) {
        c.SetCurSel(0);
        m->nameSet = int16_t(c.GetItemData(0));
    }
}

void CExp_Fields::ShowFldNames() {
    ShowNames();
}

void CExp_Fields::NameSetChanged() {
    EXP_MAP* m = Map();
    if (!m) return;
    const int set = ComboData(Item(kNameSets));
    if (set != m->nameSet) m->nameSet = int16_t(set);
    ShowFldNames();
}

void CExp_Fields::SetButton(int mode) {
    EXP_MAP* m = Map();
    if (!m) return;
    const int split = (m->flags & EXP_MAP_SPLIT_LIST) ? 1 : 0;
    if (mode == CFldNames::kModeModify && m->nameSet <= 0) return pui::Beep();
    const int n = RunNameSets(mode, 1, split, nullptr, mode == CFldNames::kModeModify);
    // A result of 0 leaves the map's set as it was. A changed set keeps its number, so only a copy
    // or a new set is written here. The list and names are refreshed in either case, since a
    // change may have altered them.
    if (n && mode != CFldNames::kModeModify) m->nameSet = int16_t(n);
    FillNameSets();
    ShowFldNames();
}

void CExp_Fields::SetAll(const char* value) {
    pui::GridCtl& g = *grid_.Grid();
    // The Include column is written from code here, so the read-only lock has to be lifted for the
    // loop and then restored.
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    for (int r = 1; r <= g.GetRowCount(); ++r)
        g.SetValue(r, kColOwn, value);
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
}

// Turns the ticked rows into the map's field list. The result is 1 when the page may be left and 0
// when it must stay, either after a warning or when memory for the list runs out. The missing name
// set and the empty selection are refused only for apply and test; other modes pass them.
int CExp_Fields::SaveSettings(int mode) {
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    if (!job || !m || !grid_.Grid()) return 1;
    const bool committing = mode == kSaveApply || mode == kSaveTest;
    auto warn = [this](const char* text) {
        pui::MessageBox(this, text, "Export", pui::kMbOk | pui::kMbIconWarning);
        return 0;
    };
    if (committing && NamesRequired(job) && m->nameSet == 0)
        return warn("Need to select a Field Name Set and then set fields for questions.");
    pui::GridCtl& g = *grid_.Grid();
    const int rows = g.GetRowCount();
    // The ticks are counted in a first pass because the list is allocated at its exact size.
    int included = 0;
    for (int r = 1; r <= rows; ++r)
        if (ReadCount(grid_.GetCellText(r, kColOwn)) > 0) ++included;
    MORVELL_UTIL* u = U();
    if (included > 0) {
        m->flds = FreeBlk(u, m->flds);
        m->fldCount = 0;
        // The old list has been freed by now, so null and a count of 0 stand for all fields.
        // OnSetActive reads that state back as every row ticked.
        if (included == rows) return 1; // no list: every field goes out
        m->flds = AllocBlk<EXP_FLD>(u, long(included) * 4);
        if (!m->flds) return 0;
        std::memset(m->flds, 0, size_t(included) * 4);
        m->fldCount = int16_t(included);
        int k = 0;
        // The second pass uses the same test as the count, so k ends equal to included. With ticks
        // 1, 0, 1 the rows 1 and 3 become entries 0 and 1, in grid order.
        for (int r = 1; r <= rows; ++r) {
            if (ReadCount(grid_.GetCellText(r, kColOwn)) <= 0) continue;
            int q, part, box;
            fldgrid::RowField(grid_, r, &q, &part, &box);
            m->flds[k].question = int16_t(q);
            // Part and box share one 16-bit word. Each is masked first so that it can't spill into
            // the other, and the in-use bit tells a real entry from a zeroed one.
            m->flds[k].flags =
                uint16_t((part & EXP_FLD_PART_MASK) |
                         ((box & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) | EXP_FLD_IN_USE);
            ++k;
        }
        return 1;
    }
    // With nothing ticked and no commit, the map keeps its earlier list, so moving between pages
    // does not wipe it.
    if (!committing) return 1;
    warn("No questions are marked to have data included the output file.");
    // The entries are cleared but the count stays. With a count of 0 the map would mean all
    // fields, the opposite of what the user ticked.
    if (m->flds && m->fldCount > 0) std::memset(m->flds, 0, size_t(m->fldCount) * 4);
    return 0;
}

// ---- Field Matchup ----

std::string ExpFields_SettingText(int row, int code) {
    static const char kTexts[6][39] = {
        "is not a usable format",     "reuses a field number already assigned",
        "does not fit the scale",     "is not usable for this export file",
        "replace used without a key", "exceeds records per case",
    };
    // Codes -1 to -6 map to indexes 0 to 5: code -3 gives index 2, "does not fit the scale". Any
    // other code gets the general text, so the table is not read outside its bounds.
    const char* text = code <= -1 && code >= -6 ? kTexts[-code - 1] : "is not usable";
    char out[120];
    std::snprintf(out, sizeof out, "Field setting in row %d %s.", row, text);
    return out;
}

CExp_Fields_Sql::CExp_Fields_Sql(CExpDlg* sheet) : CExpFieldsPage(1423, sheet, 80) {
    SetWizCaption("Export Field Matchup");
    On(pui::Notify::SelChange, kNameSets, [this] { NameSetChanged(); });
    On(pui::Notify::Clicked, kCpy, [this] { SetButton(CFldNames::kModeCopy); });
    On(pui::Notify::Clicked, kIns, [this] { SetButton(CFldNames::kModeInsert); });
    On(pui::Notify::Clicked, kMod, [this] { SetButton(CFldNames::kModeModify); });
    On(pui::Notify::Clicked, kDel, [this] {
        if (!DeleteNameSet()) return;
        FillNameSets();
        ShowFldNumbers(false);
    });
    On(pui::Notify::Clicked, kFillNext, [this] { FillNext(); });
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        // The low 16 bits of the message parameter hold the row. Row 0 is the heading, so filling
        // on is offered from row 1.
        EnableItem(kFillNext, int(uint16_t(uint32_t(lp) & 0xFFFF)) >= 1);
        return intptr_t(0);
    });
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        CellEdited(int(uint16_t(uint32_t(lp) & 0xFFFF)));
        return intptr_t(1);
    });
}

void CExp_Fields_Sql::Warn(const char* text, const char* caption) {
    pui::MessageBox(this, text, caption, pui::kMbOk | pui::kMbIconWarning);
}

bool CExp_Fields_Sql::OnSetActive() {
    ExpSheet()->SetHelpTopic(CExpDlg::kHelpMatchup);
    if (ExpSheet()->IsWizardRun()) ExpSheet()->SetFinishAllowed();
    const bool ok = CExpPage::OnSetActive();
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    if (!job || !m) return ok;
    pui::Control& list = Item(kTargetList);
    // The list is emptied on each showing because the target's fields are read again from the job;
    // a missing description still adds an empty line, which keeps positions in step with field
    // numbers.
    list.ResetContent();
    for (int i = 0; i < job->targetFieldCount; ++i) {
        const char* d = PACKEDSTR::GetStr(job->targetDescs, i);
        list.AddString(d ? d : "");
    }
    grid_.SetColumn(kColOwn, "Field", 0, GRID_KIND_EDIT);
    // The number text comes from the working map, so what shows is the matchup as last saved there
    // or as last filled from names.
    FillRows((m->flags & EXP_MAP_SPLIT_LIST) ? 1 : 0, 1, [m](int q, int p, int b) {
        char text[16] = "";
        ExpMap_FldNumberText(m, text, q, p, b);
        return std::string(text);
    });
    fldgrid::SetWidths(grid_, m->nameSet != 0);
    FillNameSets();
    ShowFldNumbers(false);
    int row = 0, col = 0;
    EnableItem(kFillNext, grid_.Grid()->GetCurrentCell(row, col) && row >= 1);
    return ok;
}

void CExp_Fields_Sql::FillNameSets() {
    EXP_MAP* m = Map();
    // The first entry here is None. Unlike on the selection page, falling back to it changes only
    // the combo and leaves the map's set number alone.
    if (ListNameSets((m && (m->flags & EXP_MAP_SPLIT_BOXES)) ? 1 : 0, true) < 0)
        Item(kNameSets).SetCurSel(0);
    const int set = m ? m->nameSet : 0;
    EnableItem(kMod, set > 0);
    EnableItem(kDel, SetDeletable(set));
}

// With rebuild true the numbers in the map are worked out again from the set's names, replacing
// those there. With false only the display is refreshed, as when the page opens. An unusable set
// hides the name column and leaves the numbers untouched.
void CExp_Fields_Sql::ShowFldNumbers(bool rebuild) {
    QST_STORE* s = Qst_ProjectStore();
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    if (!s || !job || !m) return;
    const int set = m->nameSet;
    const bool split = (m->flags & EXP_MAP_SPLIT_BOXES) != 0;
    // A set that cannot name this map's fields (deleted, or of the other
    // split setting) names nothing.
    const bool usable = set != 0 && Qst_IsNamingStyleValid(s, set) &&
                        (set < 0 || (FldSet_IsSplitBoxes(s, set) != 0) == split);
    if (!usable) {
        fldgrid::SetWidths(grid_, false);
        return;
    }
    // This must come before the row update, which reads its numbers from the map.
    if (rebuild) ExpMap_FillFromNames(m, job->targetNames, job->targetFieldCount, 1);
    pui::GridCtl& g = *grid_.Grid();
    fldgrid::UpdateRows(grid_, [&](int r, int q, int part, int box) {
        char text[16] = "";
        ExpMap_FldNumberText(m, text, q, part, box);
        g.SetValue(r, kColOwn, text);
        const char* name = Qst_GetFldName(s, set, q, part, box);
        g.SetValue(r, kColName, name ? name : "");
    });
    fldgrid::SetWidths(grid_, true);
}

void CExp_Fields_Sql::NameSetChanged() {
    EXP_MAP* m = Map();
    if (!m) return;
    const int set = ComboData(Item(kNameSets));
    // Choosing the same set again does nothing, since a rebuild would replace numbers typed by
    // hand.
    if (set == m->nameSet) return;
    m->nameSet = int16_t(set);
    EnableItem(kMod, set > 0);
    EnableItem(kDel, SetDeletable(set));
    ShowFldNumbers(true);
}

void CExp_Fields_Sql::SetButton(int mode) {
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    QST_STORE* s = Qst_ProjectStore();
    if (!job || !m || !s) return;
    // Copy and insert both need a free slot, so this is checked before the dialog opens. Changing
    // a set takes no new slot and skips the test.
    if (mode != CFldNames::kModeModify && !Qst_HasFreeFldNameSet(s))
        return Warn(mode == CFldNames::kModeCopy
                        ? "Cannot copy since all 5 slots for field names are in use."
                        : "Cannot add since all 5 slots for field names are in use.",
                    "Export");
    // The built-in naming styles are not sets that can be changed.
    if (mode == CFldNames::kModeModify && m->nameSet < 0)
        return Warn("Question/scale number set is built-in and not editable.", "Export");
    if (mode == CFldNames::kModeModify && m->nameSet == 0) return pui::Beep();
    const int split = (m->flags & EXP_MAP_SPLIT_BOXES) ? 1 : 0;
    const int n = RunNameSets(mode, 0, split, job->targetNames, mode == CFldNames::kModeModify);
    // Leaving here on a cancel keeps the numbers in the grid. After a saved dialog they are
    // matched again, even for a changed set, because its names may now fit other target fields.
    if (!n) return;
    if (mode != CFldNames::kModeModify) m->nameSet = int16_t(n);
    FillNameSets();
    ShowFldNumbers(true);
}

void CExp_Fields_Sql::FillNext() {
    fldgrid::FillNext(grid_, ReadCount);
}

// Gives early notice only: it warns about a bad cell but neither changes it nor stores anything.
// SaveSettings makes the check that holds the page.
void CExp_Fields_Sql::CellEdited(int row) {
    EXP_JOB* job = Job();
    pui::GridCtl& g = *grid_.Grid();
    // Nothing is checked while the grid is locked, and the heading row and rows past the end are
    // turned away before their hidden columns are read.
    if (!job || grid_.IsReadOnlyLocked() || row < 1 || row > g.GetRowCount()) return;
    int q, part, box;
    fldgrid::RowField(grid_, row, &q, &part, &box);
    const std::string text = grid_.GetCellText(row, kColOwn);
    // The code starts at -1, so text of 80 characters or more is reported as not a usable format
    // without being passed to the check.
    int code = -1, field = 0;
    // The check takes cells of fewer than 80 characters; a longer one is no
    // field number.
    if (text.size() < 80)
        code = ExpJob_CheckMatchupCell(job, q, text.c_str(), &field, nullptr, nullptr);
    if (code) Warn(ExpFields_SettingText(row, code).c_str(), "Export Field");
}

// Rebuilds the whole matchup from the cells, whatever the mode. It returns 1 when every row was
// taken, and 0 when memory runs out or a row is refused.
int CExp_Fields_Sql::SaveSettings(int) {
    EXP_JOB* job = Job();
    EXP_MAP* m = Map();
    if (!job || !m || !grid_.Grid()) return 1;
    MORVELL_UTIL* u = U();
    const int targets = job->targetFieldCount;
    // Entry n of the list feeds target field n: the list covers every target
    // field, and keeps its length otherwise.
    if (m->fldCount < targets || !m->flds) {
        // The list only grows: with 12 targets and 8 entries it is allocated for 12, while 12
        // entries for 8 targets stay as they are. The new block is obtained before the old one is
        // freed, so a failed allocation leaves the old list in place.
        const int n = targets > m->fldCount ? targets : m->fldCount;
        EXP_FLD* flds = AllocBlk<EXP_FLD>(u, long(n > 0 ? n : 1) * 4);
        if (!flds) return 0;
        m->flds = FreeBlk(u, m->flds);
        m->flds = flds;
        m->fldCount = int16_t(n);
    }
    m->flags &= ~EXP_MAP_DB_RESERVED;
    // Earlier matches are wiped first, so a number removed from a cell does not live on in the
    // list.
    std::memset(m->flds, 0, size_t(m->fldCount) * 4);
    // Holds one bit per target field, rounded up: 20 targets give 20 / 8 + 1 = 3 bytes. It is
    // shared by all rows of this save, which is how a number used twice can be noticed.
    std::vector<uint8_t> used(size_t(targets / 8 + 1), 0);
    pui::GridCtl& g = *grid_.Grid();
    for (int r = 1; r <= g.GetRowCount(); ++r) {
        int q, part, box;
        fldgrid::RowField(grid_, r, &q, &part, &box);
        const std::string cell = logtext::Trimmed(grid_.GetCellText(r, kColOwn));
        const int code = ExpJob_SetFldFromCell(job, q, part, box, used.data(), cell.c_str());
        // The first refused row ends the save with a warning that names it, so the user corrects
        // one row at a time.
        if (code) {
            Warn(ExpFields_SettingText(r, code).c_str(), "Export Field");
            return 0;
        }
    }
    return 1;
}
