// The import sheet's Field Matchup page: the grid of answer fields and their
// source fields, the field-name sets, and the map rebuilt from the grid.
#include "interchange_ui/imp_fields.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/fld_grid.h"
#include "interchange_ui/fldnames_dlg.h"
#include "platform/ui/seam.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_file.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

// The indexer's: names the matching fields of set m->nameStyle, and gives
// the five trailing form fields (by name for web-form posts).
void ImpMap_MatchNames(IMPORT_MAP* m, const PACKEDSTR* names, int count, int otherTexts);
void ImpMap_SetFormFields(IMPORT_MAP* m, const PACKEDSTR* names);

using namespace rptutil;

namespace {

constexpr int kLabelLen = 80;
constexpr int kScaleNameMax = 100;
constexpr const char* kNameSetsFull = " since all 5 slots for field names are in use.";

// Codes -1 to -4 pick a text by -code - 1, so -2 gives kTexts[1], the reused field number. Any
// other code falls back to the first text, which keeps the index inside the table.
std::string SettingText(int row, int code) {
    static const char* const kTexts[4] = {
        "is not a usable format",
        "reuses a field number already assigned",
        "does not fit the scale",
        "is not usable for this import file",
    };
    return logtext::Fmt("Field setting in row %d %s.", row,
                        code <= -1 && code >= -4 ? kTexts[-code - 1] : kTexts[0]);
}

// Accepts a cell only when all of it is a number from 1 to 99999; anything else counts as 0. "12"
// gives 12, but "12R" gives 0 because strtol stops at the R and *end is not the terminator.
int ReadNumber(const std::string& cell) {
    const std::string t = logtext::Trimmed(cell);
    if (t.empty()) return 0;
    char* end = nullptr;
    const long n = std::strtol(t.c_str(), &end, 10);
    return end && *end == 0 && n > 0 && n < 100000 ? int(n) : 0;
}

} // namespace

CImp_Fields::CImp_Fields(CImpDlg* sheet) : CImpPage(kTemplate, sheet) {
    SetWizCaption("Import Field Matchup");
    On(pui::Notify::SelChange, kNameSets, [this] { NameSetChosen(); });
    On(pui::Notify::Clicked, kCpy, [this] { NameSetButton(CFldNames::kModeCopy); });
    On(pui::Notify::Clicked, kIns, [this] { NameSetButton(CFldNames::kModeInsert); });
    On(pui::Notify::Clicked, kMod, [this] { NameSetButton(CFldNames::kModeModify); });
    On(pui::Notify::Clicked, kDel, [this] { DeleteNameSet(); });
    On(pui::Notify::Clicked, kFillNext, [this] { FillNext(); });
    // The low 16 bits of lp carry the row. Fill Next needs a current row of at least 1, the first
    // data row.
    OnMsg(GRID_MSG_CURCELL, [this](uintptr_t, intptr_t lp) {
        EnableItem(kFillNext, int(uint16_t(uint32_t(lp) & 0xFFFF)) >= 1);
        return intptr_t(0);
    });
    // The answer is the same whether or not the cell was valid: CellEdited only warns, and it is
    // SaveMatchups that refuses a bad setting.
    OnMsg(GRID_MSG_ENDEDIT, [this](uintptr_t, intptr_t lp) {
        CellEdited(int(uint16_t(uint32_t(lp) & 0xFFFF)));
        return intptr_t(1);
    });
}

bool CImp_Fields::OnInitDialog() {
    grid_.AttachToDlg(kGrid, this, 0, 0, 0);
    fldgrid::Init(grid_, Item(kCpy), Item(kIns), Item(kMod), Item(kDel));
    grid_.SetColumn(kColField, "Field", 0, GRID_KIND_EDIT);
    return true;
}

// An SQL source qualifies in every case, a delimited file only while its first-record setting is
// 1, the value the General page stores for its kFirstNames choice. The answer can therefore change
// between two visits to this page.
bool CImp_Fields::NameSetsApply() const {
    IMPORT_RUN* run = Run();
    if (!run) return false;
    const int kind = Imp_RunKind(run);
    return kind == IMP_KIND_SQL ||
           (kind == IMP_KIND_DELIMITED &&
            ((run->working.flags & IMP_MAP_FIRST_MASK) >> IMP_MAP_FIRST_SHIFT) == 1);
}

// The setting of the answer field: its source field number with the R and S
// marks; empty when no source field feeds it.
std::string CImp_Fields::FieldText(int q, int part, int box) const {
    IMPORT_RUN* run = Run();
    if (!run) return "";
    int field = 0;
    const IMPORT_FIELD* f = ImpMap_FindField(&run->working, q, part, box, &field);
    if (!f || field <= 0) return "";
    std::string t = std::to_string(field);
    // The marks follow the number in this order, so field 7 with both marks reads "7RS".
    if (f->flags & IMP_FLD_R_MARK) t += "R";
    if (f->flags & IMP_FLD_S_MARK) t += "S";
    return t;
}

void CImp_Fields::AddRow(int q, int part, int box) {
    const int row =
        fldgrid::AddRow(grid_, Qst_ProjectStore(), q, part, box, kLabelLen, kScaleNameMax);
    grid_.Grid()->SetValue(row, kColField, FieldText(q, part, box));
}

// Rebuilds the grid from the working map on each visit, because the General page may have loaded
// another map or changed the box layout and first-record settings that decide which rows exist.
bool CImp_Fields::OnSetActive() {
    CImpDlg* sheet = ImpSheet();
    sheet->SetHelpTopic(CImpDlg::kHelpMatchup);
    if (sheet->IsWizardRun()) sheet->SetFinishAllowed();
    const bool ok = CImpExpPage::OnSetActive();
    IMPORT_RUN* run = Run();
    QST_STORE* s = Qst_ProjectStore();
    if (!run || !s) return ok;
    IMPORT_MAP& m = run->working;
    const int kind = Imp_RunKind(run);
    pui::Control& names = Item(kSourceNames);
    names.ResetContent();
    for (int i = 0; i < run->fieldCount; ++i) {
        const char* n = run->fieldNames ? PACKEDSTR::GetStr(run->fieldNames, i) : nullptr;
        names.AddString(n ? n : "");
    }
    // Web-form data gets both flags by force. This has to come before split is worked out below,
    // which reads IMP_MAP_BY_NAMES.
    if (kind == IMP_KIND_WEBFORM) m.flags |= IMP_MAP_SPLIT_BOXES | IMP_MAP_BY_NAMES;
    const bool named = NameSetsApply() || kind == IMP_KIND_WEBFORM;
    // The question left out of the grid, or 0 to leave out none. SaveMatchups assigns the source
    // field of such a question itself, as the user has no row to type it in.
    const int skip = kind == IMP_KIND_WEBFORM                                 ? s->webPagesQst
                     : kind == IMP_KIND_TYPEWELL || kind == IMP_KIND_DISKVANE ? s->screensQst
                                                                              : 0;
    pui::GridCtl& g = *grid_.Grid();
    // The lock is lifted so that rows can be written, and the state it had is put back after the
    // rebuild. CellEdited ignores edits while the lock is on.
    const int saved = grid_.UnlockReadOnly();
    g.BeginUpdate();
    g.SetRowCount(0);
    // -2 is the start value of the walk. Qst_NextAnsFld moves q, part and box on to the next
    // answer field and returns 1 as long as it found one, so its order is the row order.
    int q = -2, part = 0, box = 0;
    const int split = (m.flags & IMP_MAP_BY_NAMES) ? 1 : 0;
    while (Qst_NextAnsFld(s, 1, split, named ? 1 : 0, named ? 1 : 0, &q, &part, &box) == 1)
        if (skip <= 0 || q != skip) AddRow(q, part, box);
    g.EndUpdate();
    grid_.RestoreReadOnly(saved);
    fldgrid::SetWidths(grid_, m.nameStyle != 0 && NameSetsApply());
    const bool sets = NameSetsApply();
    for (int id : {int(kNameSets), int(kCpy), int(kIns), int(kMod), int(kDel)})
        ShowItem(id, sets);
    if (sets)
        FillNameSets();
    else
        SetItemText(kNameSetLabel, "Importing Fields:");
    // No rematch here: coming back to the page must keep the source fields already in the map, and
    // only the display is brought up to date.
    ShowFieldNames(false);
    int row = 0, col = 0;
    EnableItem(kFillNext, g.GetCurrentCell(row, col) && row >= 1);
    return ok;
}

void CImp_Fields::FillNameSets() {
    IMPORT_RUN* run = Run();
    pui::Control& c = Item(kNameSets);
    if (!run || !Qst_ProjectStore()) {
        c.ResetContent();
        return;
    }
    IMPORT_MAP& m = run->working;
    const int split = (m.flags & IMP_MAP_BY_NAMES) ? 1 : 0;
    if (fldgrid::ListNamingStyles(c, Qst_ProjectStore(), split, true, m.nameStyle) < 0)
        c.SetCurSel(0);
    // Style 1 leaves the modify button enabled although it cannot be edited; NameSetButton
    // explains that in a message. Styles of 0 and below disable both buttons, and a set that some
    // map uses cannot be deleted.
    EnableItem(kMod, m.nameStyle > 0);
    EnableItem(kDel, m.nameStyle > 0 && !ImpMaps_NameSetInUse(m.nameStyle));
}

// With rematch, the set's names are first matched against the source's names, which changes the
// map; without it the map stays as it is and is only shown. Style 0 has no names, so the function
// just resets the column widths and leaves.
void CImp_Fields::ShowFieldNames(bool rematch) {
    QST_STORE* s = Qst_ProjectStore();
    IMPORT_RUN* run = Run();
    if (!s || !run) return;
    IMPORT_MAP& m = run->working;
    if (m.nameStyle == 0) {
        fldgrid::SetWidths(grid_, false);
        return;
    }
    // Matching must run before the rows are updated, since FieldText reads the assignments from
    // the map that ImpMap_MatchNames has just changed.
    if (rematch)
        ImpMap_MatchNames(&m, run->fieldNames, run->fieldCount,
                          NameSetsApply() || Imp_RunKind(run) == IMP_KIND_WEBFORM);
    pui::GridCtl& g = *grid_.Grid();
    fldgrid::UpdateRows(grid_, [&](int r, int q, int part, int box) {
        g.SetValue(r, kColField, FieldText(q, part, box));
        const char* name = Qst_GetFldName(s, m.nameStyle, q, part, box);
        g.SetValue(r, kColName, name ? name : "");
    });
    fldgrid::SetWidths(grid_, true);
}

// The item data of an entry is its style number. Choosing the current style again returns early,
// so that it does not trigger a rematch over matchups already made.
void CImp_Fields::NameSetChosen() {
    IMPORT_RUN* run = Run();
    pui::Control& c = Item(kNameSets);
    const int sel = c.GetCurSel();
    const int style = sel >= 0 ? int(c.GetItemData(sel)) : 0;
    if (!run || style == run->working.nameStyle) return;
    run->working.nameStyle = int16_t(style);
    EnableItem(kMod, style > 0);
    EnableItem(kDel, style > 0 && !ImpMaps_NameSetInUse(style));
    ShowFieldNames(true);
}

// Serves the copy, insert and modify buttons. Copy and insert need a free set slot; modify needs a
// set of the user's own, which means a number above 1.
void CImp_Fields::NameSetButton(int mode) {
    IMPORT_RUN* run = Run();
    QST_STORE* s = Qst_ProjectStore();
    if (!run || !s) return;
    IMPORT_MAP& m = run->working;
    const uint32_t warn = pui::kMbOk | pui::kMbIconWarning;
    if (mode == CFldNames::kModeModify) {
        if (m.nameStyle == 1) {
            pui::MessageBox(this, "Question/scale number set is built-in and not editable.",
                            "Import", warn);
            return;
        }
        if (m.nameStyle <= 1) return pui::Beep();
    } else if (!Qst_HasFreeFldNameSet(s)) {
        pui::MessageBox(this,
                        std::string(mode == CFldNames::kModeCopy ? "Cannot copy" : "Cannot add") +
                            kNameSetsFull,
                        "Import", warn);
        return;
    }
    CFldNames dlg(this);
    // A new set starts from nothing, so it passes 0. Copy passes the current style, which may be a
    // negative built-in one.
    const int set = mode == CFldNames::kModeInsert ? 0 : m.nameStyle;
    const int split = (m.flags & IMP_MAP_BY_NAMES) ? 1 : 0;
    // Prepare keeps a pointer to the field names without copying them. They belong to the run and
    // are still there when the modal Run returns.
    if (!dlg.Prepare(mode, set, 0, split, run->fieldNames)) return;
    const int n = dlg.Run();
    // For a new or copied set, 0 means cancelled and the map keeps its old style; otherwise the
    // saved set becomes the map's style. Modify keeps the same number, so it goes straight on to
    // the refresh and rematch.
    if (mode != CFldNames::kModeModify) {
        if (n == 0) return;
        m.nameStyle = int16_t(n);
    }
    FillNameSets();
    ShowFieldNames(true);
}

void CImp_Fields::DeleteNameSet() {
    IMPORT_RUN* run = Run();
    QST_STORE* s = Qst_ProjectStore();
    if (!run || !s || run->working.nameStyle <= 0) return;
    // A set an import or export map uses stays.
    if (ImpMaps_NameSetInUse(run->working.nameStyle)) return pui::Beep();
    FldSet_Delete(s, run->working.nameStyle);
    // The map must not go on naming a set that is gone. With style 0 the refresh below drops the
    // names from view but leaves the source fields assigned.
    run->working.nameStyle = 0;
    FillNameSets();
    ShowFieldNames(false);
}

void CImp_Fields::FillNext() {
    fldgrid::FillNext(grid_, ReadNumber);
}

void CImp_Fields::Warn(int row, int code) {
    pui::MessageBox(this, SettingText(row, code), "Import Field", pui::kMbOk | pui::kMbIconWarning);
}

// Checks one cell right after the edit and stores nothing. The map changes only in SaveMatchups,
// which also tracks the fields used by other rows.
void CImp_Fields::CellEdited(int row) {
    IMPORT_RUN* run = Run();
    pui::GridCtl& g = *grid_.Grid();
    if (!run || grid_.IsReadOnlyLocked() || row < 1 || row > g.GetRowCount()) return;
    int q, part, box;
    fldgrid::RowField(grid_, row, &q, &part, &box);
    const std::string text = logtext::Trimmed(grid_.GetCellText(row, kColField));
    int field = 0, r = 0, sm = 0;
    // Text over 79 characters is not parsed at all and gets -1, shown as "is not a usable format".
    // SaveMatchups applies the same limit.
    const int code =
        text.size() > 79 ? -1 : Imp_ParseFieldText(run, q, text.c_str(), &field, &r, &sm);
    if (code) Warn(row, code);
}

// Rebuilds the map's field assignments from the grid: clear them, assign row by row, then add the
// fields that have no row. The first refused row ends the save with false, and the rows after it
// are not assigned.
bool CImp_Fields::SaveMatchups() {
    IMPORT_RUN* run = Run();
    if (!run || !grid_.Grid()) return true;
    MORVELL_UTIL* u = U();
    IMPORT_MAP& m = run->working;
    const int kind = Imp_RunKind(run);
    // The key question's field, to see whether it loses its source field.
    const bool keyed = (m.flags & IMP_MAP_KEYED) != 0 && m.keyQst > 0;
    const int keyQst = m.keyQst;
    // Except for SQL, the map's field table is first sized to the source's field count; if that
    // fails nothing has been cleared yet.
    if (kind != IMP_KIND_SQL && !ImpMap_SizeFields(&m, run->fieldCount)) return false;
    m.flags &= ~IMP_MAP_HAS_R;
    // Old assignments are wiped first, so that a row the user has emptied does not keep its former
    // source field.
    if (m.fields && m.fieldCount > 0) std::memset(m.fields, 0, size_t(m.fieldCount) * 4);
    // One bit for each source field, shared by all the assignments below so that a number used
    // twice can be noticed. The extra bytes leave room for numbers counted from 1: 20 fields give
    // 20 / 8 + 2 = 4 bytes, or 32 bits.
    std::vector<uint8_t> used(
        size_t(run->fieldCount > m.fieldCount ? run->fieldCount : m.fieldCount) / 8 + 2, 0);
    pui::GridCtl& g = *grid_.Grid();
    for (int row = 1; row <= g.GetRowCount(); ++row) {
        int q, part, box;
        fldgrid::RowField(grid_, row, &q, &part, &box);
        const std::string text = logtext::Trimmed(grid_.GetCellText(row, kColField));
        const int code =
            text.size() > 79 ? -1 : Imp_AssignField(run, q, part, box, text.c_str(), used.data());
        // A pending error stops the save as well, even with code 0, but then no row message is
        // shown.
        if (code != 0 || Pending(u)) {
            if (code) Warn(row, code);
            return false;
        }
        // Emptying the row of the key question itself (part 0, box 0) turns keyed import off, as
        // the key would have no source field to read.
        if (keyed && q == keyQst && part == 0 && box == 0 && text.empty())
            m.flags &= ~IMP_MAP_KEYED;
    }
    if (kind == IMP_KIND_TYPEWELL || kind == IMP_KIND_PROJECT || kind == IMP_KIND_WEBFORM ||
        kind == IMP_KIND_POLLMARK || kind == IMP_KIND_DISKVANE || kind == IMP_KIND_OPTIREAD)
        ImpMap_SetFormFields(&m, run->fieldNames);
    // The role questions the grid shows no row for: a Diskvane file's
    // screens field (a source question's field number is its question
    // number) and a Wexform page file's pages field.
    QST_STORE* s = Qst_ProjectStore();
    int role = 0, field = 0;
    if (kind == IMP_KIND_DISKVANE && s && run->qst) {
        role = s->screensQst;
        field = run->qst->screensQst;
        // The last five source fields are form fields, not questions. With 40 fields, 35 is the
        // highest question number accepted, and 36 becomes 0, so nothing is assigned.
        if (field > run->fieldCount - 5) field = 0;
    } else if (kind == IMP_KIND_WEBFORM && s) {
        role = s->webPagesQst;
        field = run->pagesField;
    }
    // This goes through the same used bits as the rows, so a field number typed in the grid counts
    // here too. A refusal has no row to point at and returns false without a message.
    if (role > 0 && field > 0 &&
        Imp_AssignField(run, role, 0, 0, std::to_string(field).c_str(), used.data()) != 0)
        return false;
    return !Pending(u);
}
