// The export sheet's General pages: the map list, the map's name and form
// choice, and each page's settings.
#include "interchange_ui/exp_general.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "answers_ui/formsel_dlg.h"
#include "app/dlg_pickers.h"
#include "appstate/dlg_helpers.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/log_text.h"
#include "interchange_ui/exp_sheet.h"
#include "interchange_ui/impexp_done.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "report/rpt_util.h"
#include "resources/gdix_icons.h"

using namespace rptutil;

namespace {

constexpr const char* kCaption = "Export";
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;
constexpr int kSelectTextMax = 100;
constexpr int kMapNameMax = 500;
constexpr int kCopyNameMax = 200;

// The bit argument may hold several bits; they are all set or all cleared together, and the other
// bits of flags keep their values.
void SetFlag(uint32_t& flags, uint32_t bit, bool on) {
    flags = on ? flags | bit : flags & ~bit;
}

} // namespace

// ---- the map selection both pages share ----

CExpGeneral::CExpGeneral(int templateId, CExpDlg* sheet, uint32_t variantBit)
    : CExpPage(templateId, sheet), variantBit_(variantBit) {
    // The handlers write straight into the job's working map or into the sheet's current map
    // number. Settings that belong to one page wait in their controls until SaveSettings collects
    // them.
    On(pui::Notify::SelChange, kSelect, [this] { OnSelect(); });
    On(pui::Notify::Changed, kName, [this] { OnNameChange(); });
    On(pui::Notify::Clicked, kIns, [this] { OnIns(); });
    On(pui::Notify::Clicked, kCpy, [this] { OnCpy(); });
    On(pui::Notify::Clicked, kDel, [this] { OnDel(); });
    for (int id : {int(kAllForms), int(kNoData), int(kFilter)})
        On(pui::Notify::Clicked, id, [this, id] { OnFormRadio(id); });
    // The chosen form selection goes into the working map at once, so SaveSettings has nothing to
    // collect for it.
    On(pui::Notify::SelChange, kFormSel, [this] {
        if (EXP_JOB* job = Job())
            job->working.formSel = int16_t(Dlg_GetComboSelData(&Item(kFormSel)));
    });
    On(pui::Notify::Clicked, kFormSelIns, [this] { OnFormSelDlg(1); });
    On(pui::Notify::Clicked, kFormSelMod, [this] { OnFormSelDlg(2); });
}

// Changes the state bit alone. The list on screen still shows the earlier variant until
// FillMapList runs again.
void CExpGeneral::SetVariant(bool variant) {
    state_ = variant ? state_ | kVariant : state_ & ~kVariant;
}

int CExpGeneral::Kind() const {
    EXP_JOB* job = Job();
    return job ? int(job->flags & EXP_JOB_KIND_MASK) : 0;
}

EXP_MAP_LIST* CExpGeneral::Maps() const {
    return ExpMaps_Project();
}

bool CExpGeneral::HasRoom() const {
    return ExpSheet_HasRoom(Maps());
}

bool CExpGeneral::OnInitDialog() {
    if (ExpSheet()->IsWizardRun() && Job() && Job()->kindName)
        SetWizCaption(std::string("Export ") + Job()->kindName);
    state_ &= ~kLoading;
    Item(kCpy).SetImage(GDIx_iconCamera());
    Item(kIns).SetImage(GDIx_iconInsV());
    Item(kDel).SetImage(GDIx_iconDelV());
    Item(kFormSelIns).SetImage(GDIx_iconInsV());
    Item(kFormSelMod).SetImage(GDIx_iconModH());
    // The argument 1 lets the fill start a new map when none of this kind and variant is saved.
    // Refills after a user action pass 0, so an emptied list can stay empty.
    FillMapList(1);
    return true;
}

bool CExpGeneral::OnSetActive() {
    const bool ok = CExpPage::OnSetActive();
    UpdateControls();
    MapChanged();
    return ok;
}

// Each entry carries its map number as item data: 0 for the new map that is not yet saved, above 0
// for a saved one. The sheet's CurMap uses the same numbers, with a negative value for no map
// chosen. The fill looks for the entry that matches CurMap and selects it.
void CExpGeneral::FillMapList(int initial) {
    CExpDlg* sheet = ExpSheet();
    EXP_JOB* job = Job();
    EXP_MAP_LIST* list = Maps();
    if (!job) return;
    pui::Control& combo = Item(kSelect);
    // kListed means that at least one saved map is in the list. The entry for a new map does not
    // set it, which UpdateControls relies on for the Select list and the Ins button.
    state_ &= ~kListed;
    combo.ResetContent();
    int matched = -1;
    if (sheet->CurMap() == 0)
        matched = combo.AddString(job->working.name ? job->working.name : "", 0);
    int pos = 0;
    while (list) {
        // pos is both the search cursor and the number of the map just found, so it must not be
        // changed between calls.
        EXP_MAP* m = ExpMaps_NextOfKind(list, &pos, Kind(), Variant() ? 1 : 0);
        if (!m) break;
        const int i = combo.AddString(m->name ? m->name : "", pos);
        state_ |= kListed;
        if (pos == sheet->CurMap()) matched = i;
    }
    const int count = combo.GetCount();
    if (count > 0 || !initial) {
        // The current map is not in the list, as after OnDel has set CurMap to -1. The first entry
        // becomes current and is loaded, so that the working map agrees with the selection. With
        // an empty list the else branch selects -1, and no map stays chosen.
        if (matched < 0 && count > 0) {
            combo.SetCurSel(0);
            sheet->SetCurMap(int(combo.GetItemData(0)));
            if (list) ExpMaps_Load(list, job, sheet->CurMap());
        } else {
            combo.SetCurSel(matched);
        }
        UpdateControls();
        MapChanged();
        return;
    }
    // Nothing saved of this kind and variant: a new map.
    if (list) {
        ExpMaps_Load(list, job, 0);
    } else {
        // Without a map list the new map is copied from the job's fresh one. The working map is
        // freed first, because the copy would overwrite its pointers.
        ExpMap_Free(&job->working);
        ExpMap_Copy(&job->fresh, &job->working);
    }
    // The new map must carry the variant bit of this page, or it would belong to the other
    // variant's list.
    SetFlag(job->working.flags, variantBit_, Variant());
    sheet->SetCurMap(0);
    // This second pass ends at once: CurMap is now 0, so the new map gets an entry that matches,
    // and an argument of 0 cannot lead back here.
    FillMapList(0);
}

void CExpGeneral::OnSelect() {
    pui::Control& combo = Item(kSelect);
    const int sel = combo.GetCurSel();
    const int n = sel < 0 ? -1 : int(combo.GetItemData(sel));
    CExpDlg* sheet = ExpSheet();
    // Choosing the current map again does nothing; loading it again would throw away the edits on
    // the page.
    if (n == sheet->CurMap() || !Job()) return;
    // Must come before SetCurMap and the load, because the save question compares and saves the
    // working map under the current number. The result can be ignored: in switch mode neither
    // page's SaveSettings returns 0.
    SaveSettings(kSaveSwitch);
    sheet->SetCurMap(n);
    if (EXP_MAP_LIST* list = Maps()) ExpMaps_Load(list, Job(), n);
    UpdateControls();
    MapChanged();
}

// Keeps the entry in the Select list in step with the name as it is typed. The kLoading test skips
// the changes that UpdateControls itself makes to the name field. The entry is cut at 100 bytes,
// while StoreName keeps up to 500.
void CExpGeneral::OnNameChange() {
    if ((state_ & kLoading) || ExpSheet()->CurMap() < 0) return;
    pui::Control& combo = Item(kSelect);
    std::string text = GetItemText(kName);
    if (text.size() > size_t(kSelectTextMax)) text.resize(kSelectTextMax);
    Dlg_SetComboItemText(&combo, combo.GetCurSel(), text.c_str());
}

void CExpGeneral::OnIns() {
    EXP_MAP_LIST* list = Maps();
    EXP_JOB* job = Job();
    if (!list || !job || !HasRoom()) return;
    SaveSettings(kSaveSwitch);
    // Number 0 loads a new map into the working map. The variant bit has to be set again
    // afterwards, since the load replaces the flags.
    ExpMaps_Load(list, job, 0);
    SetFlag(job->working.flags, variantBit_, Variant());
    ExpSheet()->SetCurMap(0);
    FillMapList(0);
}

void CExpGeneral::OnCpy() {
    EXP_MAP_LIST* list = Maps();
    EXP_JOB* job = Job();
    CExpDlg* sheet = ExpSheet();
    // Only a saved map can be copied, so CurMap must be above 0, and the list needs room for one
    // more.
    if (!list || !job || sheet->CurMap() <= 0 || !HasRoom()) return;
    SaveSettings(kSaveSwitch);
    // The name comes from the field on the page, which still shows the map being copied. For
    // example, "Intake" gives "Copy of Intake"; the result is cut at 200 bytes, prefix included.
    std::string name = "Copy of " + GetItemText(kName);
    if (name.size() > size_t(kCopyNameMax)) name.resize(kCopyNameMax);
    // The saved map again (its scale-label-map choices with it), unless the
    // switch question saved the edits.
    ExpMaps_Load(list, job, sheet->CurMap());
    // From here on the working map counts as new, so a later save does not go to the map it was
    // copied from. FillMapList then adds an entry for it under the new name and selects it.
    sheet->SetCurMap(0);
    MORVELL_UTIL* u = U();
    job->working.name = FreeBlk(u, job->working.name);
    job->working.name = DupStr(u, name.c_str());
    FillMapList(0);
}

void CExpGeneral::OnDel() {
    EXP_MAP_LIST* list = Maps();
    CExpDlg* sheet = ExpSheet();
    if (!list || sheet->CurMap() <= 0) return;
    ExpMaps_Delete(list, sheet->CurMap());
    // The number no longer stands for the deleted map, so it is dropped before the refill.
    // FillMapList then takes the first map left, or leaves none chosen.
    sheet->SetCurMap(-1);
    FillMapList(0);
}

// The choice is kept in two values that must agree: the no-data flag, and formSel, which is above
// 0 for a filter. Each case sets both, so a filter and the no-data flag are not stored together.
void CExpGeneral::OnFormRadio(int id) {
    EXP_JOB* job = Job();
    if (!job) return;
    EXP_MAP& m = job->working;
    switch (id) {
    case kAllForms:
        m.flags &= ~EXP_MAP_NO_DATA;
        m.formSel = 0;
        break;
    case kNoData:
        m.flags |= EXP_MAP_NO_DATA;
        m.formSel = 0;
        break;
    case kFilter:
        m.formSel = int16_t(Dlg_GetComboSelData(&Item(kFormSel)));
        m.flags &= ~EXP_MAP_NO_DATA;
        break;
    }
    UpdateFormSelControls();
}

// Mode 1 makes a new form selection and mode 2 changes the chosen one, so mode 2 needs a formSel
// above 0. A result of 0 or less leaves the map as it was; any other result becomes the map's
// selection, and the combo is filled again to show it.
void CExpGeneral::OnFormSelDlg(int mode) {
    EXP_JOB* job = Job();
    if (!job) return;
    if (mode == 2 && job->working.formSel <= 0) return;
    const int r = FormSel_RunDlg(this, mode, job->working.formSel);
    if (r <= 0) return;
    job->working.formSel = int16_t(r);
    FillFormSels();
}

void CExpGeneral::FillFormSels() {
    EXP_JOB* job = Job();
    // The combo fill gets the address of a local copy, so it cannot change the map's own choice
    // through that pointer.
    int16_t choice = job ? job->working.formSel : 0;
    Dlg_FillFormSelCombo(&Item(kFormSel), &choice, 0);
}

// Reads the Filter radio and not the map, so the radios must be set before this is called.
void CExpGeneral::UpdateFormSelControls() {
    const bool filter = IsItemChecked(kFilter) == 1;
    const bool enable = ExpSheet()->CurMap() >= 0;
    for (int id : {int(kFormSel), int(kFormSelIns), int(kFormSelMod)}) {
        ShowItem(id, filter);
        EnableItem(id, enable);
    }
}

// Brings the whole page in line with the working map, or blanks it when CurMap is negative. It
// changes neither the list nor CurMap, so both must be settled first.
void CExpGeneral::UpdateControls() {
    EXP_JOB* job = Job();
    if (!job || !Exists()) return;
    const int cur = ExpSheet()->CurMap();
    const bool haveMap = cur >= 0;
    EnableItem(kSelect, (state_ & kListed) != 0);
    for (int id : {int(kName), int(kNameLabel), int(kSettings)})
        ShowItem(id, haveMap);
    ShowSettings(haveMap);
    // kLoading is held while the name field is set, so that OnNameChange does not take the new
    // text for typing and rewrite the Select entry.
    state_ |= kLoading;
    if (!haveMap) {
        SetItemText(kName, "");
        state_ &= ~kLoading;
        // With no map there are no values to show, so every check box and radio on the page is
        // cleared here. LoadSettings can then do little or nothing for a null map.
        for (pui::Control* c : Controls())
            if (c->Kind() == pui::CtlKind::Check || c->Kind() == pui::CtlKind::Radio)
                c->SetCheck(0);
        LoadSettings(nullptr);
        if (Item(kFormSel).GetCount() == 0) FillFormSels();
        Item(kFormSel).SetCurSel(0);
    } else {
        EXP_MAP& m = job->working;
        SetItemText(kName, m.name ? m.name : "");
        GotoItem(kName);
        state_ &= ~kLoading;
        LoadSettings(&m);
        // No data and a form selection exclude each other. If a loaded map has both, the flag wins
        // and the selection is dropped.
        if (m.flags & EXP_MAP_NO_DATA) m.formSel = 0;
        const bool noData = (m.flags & EXP_MAP_NO_DATA) != 0;
        // On a page without the no-data radio, All forms is checked whenever formSel is 0, even if
        // the map has the no-data flag. Otherwise no radio would be checked there.
        const bool zqColl = Item(kNoData).Exists();
        CheckItem(kAllForms, m.formSel == 0 && (!zqColl || !noData));
        CheckItem(kNoData, noData);
        CheckItem(kFilter, m.formSel != 0);
        FillFormSels();
    }
    // Runs after ShowSettings and the radios: ShowSettings may have shown the form selection
    // controls, and this hides them again unless Filter is checked.
    UpdateFormSelControls();
    const bool room = HasRoom();
    // With no map chosen (the last one deleted) Ins is the way to a new one.
    EnableItem(kIns, ((state_ & kListed) || cur < 0) && room);
    // Copy and delete need a saved map. With a new map as the sole entry, cur is 0 and kListed is
    // clear, so Ins, Cpy and Del are all disabled.
    EnableItem(kCpy, cur > 0 && room);
    EnableItem(kDel, cur > 0);
}

// Returns 1 when the step is refused, the opposite of SaveSettings, where 0 means refused. Callers
// turn one into the other.
int CExpGeneral::RefuseWithoutMap(int mode) {
    if ((mode == kSaveApply || mode == kSaveTest) && ExpSheet()->CurMap() < 0) {
        pui::MessageBox(this, "You must select some export map, existing or new, to continue.",
                        kCaption, kWarn);
        return 1;
    }
    return 0;
}

void CExpGeneral::StoreName() {
    EXP_JOB* job = Job();
    if (!job) return;
    std::string text = GetItemText(kName);
    if (text.size() > size_t(kMapNameMax)) text.resize(kMapNameMax);
    U()->TrimAnsiCrLf(text.data(), 1);
    // The trim works on the characters in place and does not change the string's own size, so the
    // size is set again from the terminating null.
    text.resize(std::strlen(text.c_str()));
    MORVELL_UTIL* u = U();
    job->working.name = FreeBlk(u, job->working.name);
    // An empty name gets no block. AskSaveBeforeSwitch looks at the pointer to tell a named map
    // from an unnamed one.
    if (!text.empty()) job->working.name = DupStr(u, text.c_str());
}

// Call this after the page has been stored in the working map, because the comparison with the
// saved map reads that and not the controls.
void CExpGeneral::AskSaveBeforeSwitch(int mode) {
    EXP_MAP_LIST* list = Maps();
    EXP_JOB* job = Job();
    const int cur = ExpSheet()->CurMap();
    if (mode != kSaveSwitch || !list || !job || !ExpSheet()->CanSaveMap() ||
        !ExpMaps_IsChanged(list, job, cur))
        return;
    int answer;
    // A named map gets a plain yes or no question. An unnamed one goes through the save dialog,
    // which is given the working map itself.
    if (job->working.name) {
        answer = pui::MessageBox(
            this,
            logtext::Fmt("Do you want to save changes to %s before switching?", job->working.name),
            kCaption, pui::kMbYesNo | pui::kMbIconWarning);
    } else {
        CImpExpSaveDlg dlg(this);
        dlg.SetExportMap(&job->working);
        answer = dlg.DoModal();
    }
    // On any other answer the saved map stays as it is, and the edits are lost when the caller
    // loads the next map.
    if (answer == pui::kIdYes) ExpMaps_Save(list, job, cur);
}

// ---- CExp_NonZQ ----

CExp_NonZQ::CExp_NonZQ(CExpDlg* sheet) : CExpGeneral(kTemplate, sheet, EXP_MAP_TAB) {
    // The two limit radios just show or hide the number field; the map's limit changes in
    // SaveSettings.
    On(pui::Notify::Clicked, kLimitNone, [this] { ShowItem(kLimit, false); });
    On(pui::Notify::Clicked, kLimitTruncate, [this] { ShowItem(kLimit, true); });
    On(pui::Notify::Clicked, kConnect, [this] {
        if (!Job()) return;
        CSqlConn dlg(this);
        dlg.SetExport(Job());
        dlg.DoModal();
        // The status is shown again however the dialog ended, since it is read from the job's
        // connection and not from the dialog's result.
        ShowDbStatus();
    });
}

bool CExp_NonZQ::OnInitDialog() {
    const bool sql = Kind() == EXP_KIND_SQL;
    ShowItem(kDbStatus, sql);
    ShowItem(kConnect, sql);
    return CExpGeneral::OnInitDialog();
}

bool CExp_NonZQ::OnSetActive() {
    const bool ok = CExpGeneral::OnSetActive();
    if (ExpSheet()->IsWizardRun()) EnableItem(kTestExport, ExpSheet()->FinishAllowed());
    return ok;
}

void CExp_NonZQ::ShowSettings(bool haveMap) {
    const int kind = Kind();
    // The form selection controls are shown here with the rest; UpdateFormSelControls, called
    // later from UpdateControls, hides them if Filter is off.
    for (int id : {int(kMultiLabel), int(kSeparate), int(kCombined), int(kAnsLabel),
                   int(kIndexNumbers), int(kLabelText), int(kFormsGroup), int(kAllForms),
                   int(kFilter), int(kFormSel), int(kFormSelIns), int(kFormSelMod)})
        ShowItem(id, haveMap);
    const bool text = kind == EXP_KIND_TEXT;
    // These depend on the export kind alone and ignore haveMap.
    for (int id :
         {int(kNamesRecord), int(kOneBlank), int(kQuoteLabel), int(kQuoteClarity), int(kQuoteAll)})
        ShowItem(id, text);
    const bool limit = text || kind == EXP_KIND_SQL || kind == EXP_KIND_MDB;
    for (int id : {int(kLimitLabel), int(kLimitNone), int(kLimitTruncate)})
        ShowItem(id, limit);
    ShowItem(kShortNames, kind == EXP_KIND_MDB);
}

void CExp_NonZQ::LoadSettings(const EXP_MAP* m) {
    if (!m) {
        ShowItem(kLimit, false);
        return;
    }
    CheckItem(kNamesRecord, (m->flags & EXP_MAP_NAMES_RECORD) != 0);
    CheckItem(kOneBlank, (m->flags & EXP_MAP_BLANK_EMPTY) != 0);
    // Each pair of radios shows one flag: the second radio of the pair is checked from the
    // opposite value, so exactly one is on.
    const bool split = (m->flags & EXP_MAP_SPLIT_BOXES) != 0;
    CheckItem(kSeparate, split);
    CheckItem(kCombined, !split);
    const bool labels = (m->flags & EXP_MAP_LABELS) != 0;
    CheckItem(kIndexNumbers, !labels);
    CheckItem(kLabelText, labels);
    const bool all = (m->flags & EXP_MAP_QUOTE_ALL) != 0;
    CheckItem(kQuoteClarity, !all);
    CheckItem(kQuoteAll, all);
    // A limit of 0 means no limit, so the field is left blank and hidden. A limit of 80 shows "80"
    // with Truncate checked.
    SetItemText(kLimit, m->ansLimit ? std::to_string(m->ansLimit) : std::string());
    ShowItem(kLimit, m->ansLimit != 0);
    CheckItem(kLimitTruncate, m->ansLimit > 0);
    CheckItem(kLimitNone, m->ansLimit == 0);
    CheckItem(kShortNames, (m->flags & EXP_MAP_SHORT_NAMES) != 0);
}

// Returns 1 to go on and 0 to stay on the page. The order matters: checks first, then the controls
// into the working map, then the save question, then the job's names flag.
int CExp_NonZQ::SaveSettings(int mode) {
    EXP_JOB* job = Job();
    if (!job) return 1;
    const int kind = Kind();
    if (kind == EXP_KIND_SQL) {
        if (mode == kSaveLeave || mode == kSaveApply || mode == kSaveTest) {
            const ADO_DB* db = job->db;
            // Going on needs both an open database and an open table; a connection without its
            // table is not enough.
            if (!db || !(db->flags & ADO_OPEN) || !(db->flags & ADO_TABLE_OPEN)) {
                pui::MessageBox(this,
                                "A database must be connected before proceeding.  Use the [Connect "
                                "SQL] button.",
                                kCaption, kWarn);
                return 0;
            }
        } else if (mode == kSaveSwitch && job->db) {
            // The server type and database settings belong to the map, so the connection made for
            // the map being left is closed before another is loaded.
            Ado_Close(job->db);
        }
    }
    if (RefuseWithoutMap(mode)) return 0;
    EXP_MAP& m = job->working;
    if (ExpSheet()->CurMap() >= 0) {
        StoreName();
        if (kind == EXP_KIND_TEXT) {
            SetFlag(m.flags, EXP_MAP_NAMES_RECORD, IsItemChecked(kNamesRecord) == 1);
            // Tab-delimited maps do not keep this setting: with EXP_MAP_TAB set the flag is
            // cleared whatever the check box says.
            SetFlag(m.flags, EXP_MAP_BLANK_EMPTY,
                    !(m.flags & EXP_MAP_TAB) && IsItemChecked(kOneBlank) == 1);
            SetFlag(m.flags, EXP_MAP_QUOTE_ALL, IsItemChecked(kQuoteAll) == 1);
        } else {
            // Other kinds drop the text settings, so a leftover flag cannot affect the job. The
            // zero limit also serves as the starting value for SQL and MDB, which may set it again
            // below.
            m.flags &= ~(EXP_MAP_NAMES_RECORD | EXP_MAP_BLANK_EMPTY | EXP_MAP_QUOTE_ALL);
            m.ansLimit = 0;
        }
        if (kind == EXP_KIND_TEXT || kind == EXP_KIND_SQL || kind == EXP_KIND_MDB) {
            SetFlag(m.flags, EXP_MAP_SPLIT_BOXES, IsItemChecked(kSeparate) == 1);
            SetFlag(m.flags, EXP_MAP_LABELS, IsItemChecked(kLabelText) == 1);
            if (IsItemChecked(kLimitNone) == 1) {
                m.ansLimit = 0;
            } else {
                bool ok = false;
                const long n = GetItemInt(kLimit, &ok);
                // From 1 to kExpAnsTextMax is accepted. A blank field or 0 stops Apply and Test
                // with a message. The other modes pass over it silently: a text map keeps its
                // earlier limit, while SQL and MDB keep the 0 set above.
                if (ok && n >= 1 && n <= kExpAnsTextMax) {
                    m.ansLimit = int16_t(n);
                } else if (mode == kSaveApply || mode == kSaveTest) {
                    pui::MessageBox(this, "Answer length limit is not usable.", kCaption, kWarn);
                    return 0;
                }
            }
        } else {
            m.flags &= ~(EXP_MAP_SPLIT_BOXES | EXP_MAP_LABELS);
        }
        SetFlag(m.flags, EXP_MAP_SHORT_NAMES,
                kind == EXP_KIND_MDB && IsItemChecked(kShortNames) == 1);
    }
    AskSaveBeforeSwitch(mode);
    // SQL and MDB targets have field names by nature; a text export has them only with the names
    // record.
    const bool names =
        kind == EXP_KIND_SQL || kind == EXP_KIND_MDB || (m.flags & EXP_MAP_NAMES_RECORD) != 0;
    SetFlag(job->flags, EXP_JOB_NAMES, names);
    return 1;
}

void CExp_NonZQ::ShowDbStatus() {
    EXP_JOB* job = Job();
    if (!job || Kind() != EXP_KIND_SQL || !job->db || !Exists()) return;
    ADO_DB* db = job->db;
    char desc[ADO_DESC_LEN + 1] = {};
    std::string text;
    // Three cases, tested in this order: database and table open, a stored error message, and not
    // connected. The last describes the working map's own settings, so the text changes with the
    // chosen map.
    if ((db->flags & ADO_OPEN) && (db->flags & ADO_TABLE_OPEN)) {
        Ado_Describe(db, desc, sizeof desc);
        text = logtext::Fmt(
            "Target Database: %s is connected, ready for export\r\nFound %d fields and %ld records",
            desc, int(job->targetFieldCount), long(job->targetRecordCount));
    } else if (db->message[0]) {
        Ado_Describe(db, desc, sizeof desc);
        text = logtext::Fmt("Export Database: %s\r\nERROR CONNECTING: %s", desc, db->message);
    } else {
        Imp_BuildConnText(job->working.serverType, job->working.dbSettings, desc, sizeof desc);
        // desc starts as all zeros, so an empty first character means that there are no settings
        // to describe.
        if (desc[0])
            text = logtext::Fmt("Target database %s\r\nis not connected for export\r\n\r\nUse the "
                                "[Connect SQL] button, or select a different export map first "
                                "and then connect it.",
                                desc);
        else
            text = "No target database connected\r\n\r\nSelect an export map or use the [Connect "
                   "SQL] button to link to a new one";
    }
    SetItemText(kDbStatus, text);
}

// ---- CExp_ZqColl ----

CExp_ZqColl::CExp_ZqColl(CExpDlg* sheet) : CExpGeneral(kTemplate, sheet, EXP_MAP_PML20) {}

void CExp_ZqColl::ShowSettings(bool) {
    ShowItem(kAllScales, Kind() == EXP_KIND_PML);
}

void CExp_ZqColl::LoadSettings(const EXP_MAP* m) {
    if (m) CheckItem(kAllScales, (m->flags & EXP_MAP_ALL_SCALES) != 0);
}

int CExp_ZqColl::SaveSettings(int mode) {
    EXP_JOB* job = Job();
    if (!job) return 1;
    if (RefuseWithoutMap(mode)) return 0;
    if (ExpSheet()->CurMap() >= 0) {
        StoreName();
        if (Kind() == EXP_KIND_PML)
            SetFlag(job->working.flags, EXP_MAP_ALL_SCALES, IsItemChecked(kAllScales) == 1);
    }
    AskSaveBeforeSwitch(mode);
    // Neither export of this page uses field names, so a flag left by another kind of export is
    // cleared.
    job->flags &= ~EXP_JOB_NAMES;
    return 1;
}
