// The import sheet's General page: the status of the source, the map list,
// the map's name and general settings, and the SQL connection.
#include "interchange_ui/imp_general.h"

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "appstate/dlg_helpers.h"
#include "interchange/ado_db.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/impexp_done.h"
#include "interchange_ui/sqlconn_dlg.h"
#include "project/doc.h"
#include "project/doclist.h"
#include "project/project.h"
#include "report/rpt_util.h"
#include "resources/gdix_icons.h"

using namespace rptutil;

namespace {

constexpr const char* kCaption = "Import";
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;
constexpr int kSelectTextMax = 100;
constexpr int kMapNameMax = 200;

// Null when no project is open.
DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

// The values are 0 when the first record is data, 1 when it holds field names and 2 when it is
// skipped, as the three radio buttons in UpdateControls show.
int FirstRecord(const IMPORT_MAP& m) {
    return int((m.flags & IMP_MAP_FIRST_MASK) >> IMP_MAP_FIRST_SHIFT);
}

// The old bits are cleared before the new value goes in, and v & 3 keeps it to two bits so that
// neighbouring flags are not touched.
void SetFirstRecord(IMPORT_MAP& m, int v) {
    m.flags = (m.flags & ~IMP_MAP_FIRST_MASK) | (uint32_t(v & 3) << IMP_MAP_FIRST_SHIFT);
}

} // namespace

CImp_General::CImp_General(CImpDlg* sheet) : CImpPage(kTemplate, sheet) {
    On(pui::Notify::SelChange, kSelect, [this] { OnSelect(); });
    On(pui::Notify::Changed, kName, [this] { OnNameChange(); });
    On(pui::Notify::Clicked, kIns, [this] { OnIns(); });
    On(pui::Notify::Clicked, kCpy, [this] { OnCpy(); });
    On(pui::Notify::Clicked, kDel, [this] { OnDel(); });
    On(pui::Notify::Clicked, kConnect, [this] { OnConnect(); });
}

bool CImp_General::IsTextFile() const {
    return ImpSheet()->Kind() == IMP_KIND_DELIMITED;
}

// Only these kinds offer the choice of box layout. SaveSettings clears both layout flags for the
// other kinds.
bool CImp_General::HasBoxLayout() const {
    const int k = ImpSheet()->Kind();
    return k == IMP_KIND_DELIMITED || k == IMP_KIND_SQL || k == IMP_KIND_MDB;
}

bool CImp_General::HasRoom() const {
    return ImpSheet_HasRoom(ImpMaps_Project());
}

// Writes the status for the kind of source, lists the questionnaires, and then picks the map. The
// status part comes first because it may call SetCheckFields, which FillMapList reads to decide
// whether to start on a new map.
bool CImp_General::OnInitDialog() {
    CImpDlg* sheet = ImpSheet();
    IMPORT_RUN* run = Run();
    if (!run) return true;
    const int kind = sheet->Kind();
    if (sheet->IsWizardRun() && run->kindName) SetWizCaption(std::string("Import ") + run->kindName);
    const char* path = run->path ? run->path : "";
    if (kind == IMP_KIND_DELIMITED) {
        SetItemText(kStatus, logtext::Fmt("Import File: %s\r\nFound %d fields and %ld records.",
                                          path, int(run->fieldCount), long(run->recordCount)));
    } else if (kind == IMP_KIND_SQL) {
        // An SQL source asks for a field check in every case, so its page opens on map 0 and not
        // on a stored map.
        sheet->SetCheckFields();
        ShowDbStatus();
    } else if (kind == IMP_KIND_MDB) {
        ShowDbStatus();
    } else if (kind == IMP_KIND_WEBFORM) {
        std::string match;
        // Both the questions and the layout must agree with the open project. One mismatch is
        // enough to ask for a field check.
        const bool consistent = run->sameQsts && run->sameLayout;
        const bool badNames = (run->flags & IMP_RUN_WEB_BAD_NAME) != 0;
        if (run->flags & IMP_RUN_WEB_PAGES) {
            match = run->pagesField > 0
                        ? std::string(" this is an sdh for a Wexform 3.1 web survey")
                        : logtext::Fmt(" this is page %d of a Wexform web survey",
                                       int(run->pageCount));
            if (consistent) {
                // Bad field names alone add a note to the text here but do not ask for a field
                // check, unlike an inconsistency.
                match += " and the import questions appear consistent with the open survey "
                         "project.";
                if (badNames)
                    match += "  However there were field names that did not follow Wexform "
                             "coding; please check the fields.";
            } else {
                match += badNames ? ".  However there were INCONSISTENCIES between the import "
                                    "questions and the open project, plus field names that did "
                                    "not follow Wexform coding"
                                  : ".  However there were INCONSISTENCIES between the import "
                                    "questions and the open project";
                match += " -- please CHECK FIELDS carefully!";
                sheet->SetCheckFields();
            }
        } else {
            match = " this html data is NOT from a Wexform web survey.  Be sure to check the "
                    "import matchups carefully.";
            sheet->SetCheckFields();
        }
        SetItemText(kStatus,
                    logtext::Fmt("Import File: %s\r\n\r\nImport has %ld records.  Field match "
                                 "found %s",
                                 path, long(run->recordCount), match.c_str()));
    } else {
        const bool consistent = run->sameQsts && run->sameLayout;
        if (!consistent) sheet->SetCheckFields();
        SetItemText(kStatus,
                    logtext::Fmt("Import File: %s\r\nImport has %ld records.  Field match found %s",
                                 path, long(run->recordCount),
                                 consistent ? "the import appears consistent with the open survey "
                                              "project."
                                            : "there were INCONSISTENCIES between the import and "
                                              "the open project -- please CHECK FIELDS "
                                              "carefully!"));
    }
    // The questionnaires of the project.
    pui::Control& q = Item(kQstnr);
    q.ResetContent();
    DOC_LIST* docs = Docs();
    int n = 0, count = 0, last = 0;
    while (Proj_NextDoc(docs, &n, DOC_QSTNR)) {
        DOCUMENT* d = Proj_GetDoc(docs, n);
        // The item data is the document number, which is what intoQstnr stores; the list position
        // is never stored.
        q.AddString(logtext::Fmt("D%d: %s", n, d && d->name ? d->name : ""), n);
        ++count;
        last = n;
    }
    // With exactly one questionnaire its number is kept and the list is disabled, since there is
    // nothing to choose. With none or several it is 0, and the map's own setting counts.
    onlyQstnr_ = count == 1 ? int16_t(last) : 0;
    if (onlyQstnr_) {
        run->working.intoQstnr = onlyQstnr_;
        q.SetCurSel(0);
        EnableItem(kQstnr, false);
    }
    // Web-form imports have no choice of map: the map controls are hidden and map 0 is loaded
    // straight away.
    if (kind == IMP_KIND_WEBFORM) {
        for (int id : {int(kMapGroup), int(kSelect), int(kCpy), int(kIns), int(kDel)})
            ShowItem(id, false);
        LoadMap(0);
        sheet->SetCurMap(0);
        UpdateControls();
    } else {
        Item(kCpy).SetImage(GDIx_iconCamera());
        Item(kIns).SetImage(GDIx_iconInsV());
        Item(kDel).SetImage(GDIx_iconDelV());
        FillMapList(1);
    }
    ShowItem(kConnect, kind == IMP_KIND_SQL);
    return true;
}

bool CImp_General::OnSetActive() {
    CImpDlg* sheet = ImpSheet();
    sheet->SetHelpTopic(sheet->GeneralHelp());
    const bool ok = CImpExpPage::OnSetActive();
    // In a wizard run the test button waits until finishing is allowed, which the Field Matchup
    // page sets when it is opened.
    if (sheet->IsWizardRun()) EnableItem(kTestImport, sheet->FinishAllowed());
    UpdateControls();
    return ok;
}

// Replaces run->working with map n, where 0 stands for a new map. Changes not saved by then are
// lost, so callers that switch maps run SaveSettings first.
void CImp_General::LoadMap(int n) {
    IMPORT_RUN* run = Run();
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    if (!run) return;
    if (list) {
        ImpMaps_Load(list, run, n, 0);
    } else if (n == 0) {
        // Without a map list only map 0 can be loaded, as a copy of the automatic map. The old
        // working map is freed first because the copy overwrites it; for any other n it stays as
        // it is.
        ImpMap_Free(&run->working);
        ImpMap_Copy(&run->automatic, &run->working);
    }
    // A loaded map may name another questionnaire, so the project's only one is put back over it.
    if (onlyQstnr_) run->working.intoQstnr = onlyQstnr_;
}

// Lists the maps that fit this source and makes sure the current one is among them. newMap lets a
// requested field check start on map 0; callers that have just set the current map pass 0 to keep
// their choice.
void CImp_General::FillMapList(int newMap) {
    CImpDlg* sheet = ImpSheet();
    IMPORT_RUN* run = Run();
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    if (!run) return;
    flags_ &= ~kListed;
    if (sheet->CheckFields() && newMap) {
        LoadMap(0);
        sheet->SetCurMap(0);
    }
    pui::Control& combo = Item(kSelect);
    combo.ResetContent();
    int matched = -1;
    // Map 0 is not in the stored list, so it gets an entry of its own, at the top and with item
    // data 0.
    if (sheet->CurMap() == 0)
        matched = combo.AddString(run->working.name ? run->working.name : "", 0);
    const int kind = sheet->Kind();
    // For these kinds a stored map is offered only if its field count equals the source's: a map
    // of 40 fields is left out for a source of 42.
    const bool sameCount =
        kind == IMP_KIND_TYPEWELL || kind == IMP_KIND_PROJECT || kind == IMP_KIND_DISKVANE;
    int pos = 0;
    while (list) {
        IMPORT_MAP* m = ImpMaps_Next(list, &pos, kind);
        if (!m) break;
        if (sameCount && m->fieldCount != run->fieldCount) continue;
        const int i = combo.AddString(m->name ? m->name : "", pos);
        // kListed records that a stored map was found. The entry for map 0 does not set it, so the
        // list stays disabled when that is the only choice.
        flags_ |= kListed;
        if (pos == sheet->CurMap()) matched = i;
    }
    const int count = combo.GetCount();
    // With nothing to show, OnIns sets map 0 and calls this function again, which then finds one
    // entry and goes on. Without room for another map OnIns returns at once and the list stays
    // empty.
    if (count == 0) {
        OnIns();
        return;
    }
    // The current map is not listed, for example after OnDel set it to -1. The first entry then
    // becomes current, and its map must be loaded as well so that the list and run->working agree.
    if (matched < 0) {
        combo.SetCurSel(0);
        sheet->SetCurMap(int(combo.GetItemData(0)));
        LoadMap(sheet->CurMap());
    } else {
        combo.SetCurSel(matched);
    }
    UpdateControls();
}

// Shows the working map in the controls. It also writes to the map in a few places, where the
// source or the project overrules a stored setting. A current map of -1 means none is chosen and
// hides the map's settings.
void CImp_General::UpdateControls() {
    CImpDlg* sheet = ImpSheet();
    IMPORT_RUN* run = Run();
    if (!run || !Exists()) return;
    const int kind = sheet->Kind();
    const int cur = sheet->CurMap();
    const bool haveMap = cur >= 0;
    IMPORT_MAP& m = run->working;
    const bool web = kind == IMP_KIND_WEBFORM;
    if (!web) EnableItem(kSelect, (flags_ & kListed) != 0);
    ShowItem(kNameLabel, !web && haveMap);
    ShowItem(kName, !web && haveMap);
    for (int id : {int(kFirstLabel), int(kFirstData), int(kFirstNames), int(kFirstSkip)})
        ShowItem(id, !web && haveMap && IsTextFile());
    for (int id : {int(kBoxesLabel), int(kBoxesCombined), int(kBoxesSeparate), int(kBoxesNonSeq)})
        ShowItem(id, haveMap && HasBoxLayout());
    if (haveMap) {
        if (!web) {
            // Setting the text can raise the Changed notification. The flag makes OnNameChange
            // ignore it, so that only the user's typing alters the list entry.
            flags_ |= kLoading;
            SetItemText(kName, m.name ? m.name : "");
            flags_ &= ~kLoading;
            GotoItem(kName);
        }
        if (IsTextFile()) {
            // For a reindexed run the setting is forced to 2, whatever the loaded map says, before
            // the radio buttons read it.
            if (run->flags & IMP_RUN_REINDEXED) SetFirstRecord(m, 2);
            const int first = FirstRecord(m);
            CheckItem(kFirstData, first == 0);
            CheckItem(kFirstNames, first == 1);
            CheckItem(kFirstSkip, first == 2);
        }
        // Exactly one of the three buttons ends up checked. IMP_MAP_BY_NAMES counts only together
        // with IMP_MAP_SPLIT_BOXES; on its own it shows as combined.
        const bool separate = (m.flags & IMP_MAP_SPLIT_BOXES) != 0;
        const bool nonSeq = separate && (m.flags & IMP_MAP_BY_NAMES) != 0;
        CheckItem(kBoxesCombined, !separate);
        CheckItem(kBoxesSeparate, separate && !nonSeq);
        CheckItem(kBoxesNonSeq, nonSeq);
    }
    pui::Control& q = Item(kQstnr);
    if (onlyQstnr_) {
        m.intoQstnr = onlyQstnr_;
    } else if (q.GetCount() > 0) {
        int sel = -1;
        for (int i = 0; i < q.GetCount(); ++i)
            if (int(q.GetItemData(i)) == m.intoQstnr) sel = i;
        // The map names a questionnaire that is not in the list, so the first one is taken and
        // written to the map, keeping the two in step.
        if (sel < 0) {
            sel = 0;
            m.intoQstnr = int16_t(q.GetItemData(0));
        }
        q.SetCurSel(sel);
    }
    if (!web) {
        const bool room = HasRoom();
        // With no map chosen (the last one deleted) Ins is the way to a new one.
        EnableItem(kIns, ((flags_ & kListed) || cur < 0) && room);
        // Copy and delete need a stored map, with a number above 0; a new map (0) and no map (-1)
        // have nothing stored to work on.
        EnableItem(kCpy, cur > 0 && room);
        EnableItem(kDel, cur > 0);
    }
}

// Replaces the working map's name with the text of the name box, cut to 200 characters. An empty
// text is not copied, and SaveSettings then treats the map as unnamed.
void CImp_General::StoreName() {
    IMPORT_RUN* run = Run();
    std::string text = GetItemText(kName);
    if (text.size() > size_t(kMapNameMax)) text.resize(kMapNameMax);
    // The trim works in place on the buffer, so the string is then shortened to the terminator it
    // left.
    U()->TrimAnsiCrLf(text.data(), 1);
    text.resize(std::strlen(text.c_str()));
    MORVELL_UTIL* u = U();
    run->working.name = FreeBlk(u, run->working.name);
    if (!text.empty()) run->working.name = DupStr(u, text.c_str());
}

// Moves the controls into the working map and returns 1 to go on or 0 to keep the user on the
// page. Only kSaveSwitch can write the map to the stored list, and only if the user agrees.
int CImp_General::SaveSettings(int mode) {
    CImpDlg* sheet = ImpSheet();
    IMPORT_RUN* run = Run();
    if (!run) return 1;
    const int kind = sheet->Kind();
    if (kind == IMP_KIND_SQL) {
        // Leaving, applying and testing need an open connection and a table. Switching maps closes
        // the connection instead, because the next map may name another database.
        if (mode == kSaveLeave || mode == kSaveApply || mode == kSaveTest) {
            if (!run->db || !run->db->conn || !run->db->table) {
                pui::MessageBox(this,
                                "A database must be connected before proceeding.  Use the "
                                "[Connect SQL] button.",
                                kCaption, kWarn);
                return 0;
            }
        } else if (mode == kSaveSwitch && run->db) {
            Ado_Close(run->db);
        }
    }
    IMPORT_MAP& m = run->working;
    const int cur = sheet->CurMap();
    if (kind == IMP_KIND_WEBFORM) {
        m.name = FreeBlk(U(), m.name);
    } else {
        // With no map chosen, only Apply and Test are refused; the other modes go on without
        // storing a name.
        if (cur < 0) {
            if (mode == kSaveApply || mode == kSaveTest) {
                pui::MessageBox(this,
                                "You must select some import map, existing or new, to continue.",
                                kCaption, kWarn);
                return 0;
            }
        } else {
            StoreName();
        }
    }
    if (cur >= 0) {
        if (IsTextFile())
            SetFirstRecord(m, IsItemChecked(kFirstNames) == 1  ? 1
                              : IsItemChecked(kFirstSkip) == 1 ? 2
                                                               : 0);
        // Both flags are cleared and then set again from the buttons. Non-sequential sets both,
        // since UpdateControls recognises it only by the pair.
        m.flags &= ~(IMP_MAP_SPLIT_BOXES | IMP_MAP_BY_NAMES);
        if (HasBoxLayout()) {
            if (IsItemChecked(kBoxesSeparate) == 1) m.flags |= IMP_MAP_SPLIT_BOXES;
            if (IsItemChecked(kBoxesNonSeq) == 1) m.flags |= IMP_MAP_SPLIT_BOXES | IMP_MAP_BY_NAMES;
        }
    }
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    // Asks only when a stored list exists, a map is chosen, it may be saved and it differs from
    // what is stored. The name and layout were put into the map above, so the comparison takes
    // them in.
    if (mode == kSaveSwitch && list && cur >= 0 && sheet->CanSaveMap() &&
        ImpMaps_IsChanged(list, run, cur)) {
        int answer;
        if (m.name) {
            answer = pui::MessageBox(
                this, logtext::Fmt("Do you want to save changes to %s before switching?", m.name),
                kCaption, pui::kMbYesNo | pui::kMbIconWarning);
        } else {
            // An unnamed map cannot be named in the question, so a dialog that is given the map
            // asks instead; it too must answer kIdYes for the save.
            CImpExpSaveDlg dlg(this);
            dlg.SetImportMap(&m);
            answer = dlg.DoModal();
        }
        if (answer == pui::kIdYes) ImpMaps_Save(list, run, cur);
    }
    if (mode == kSaveLeave && cur == 0 && kind != IMP_KIND_WEBFORM)
        Edit_Remind(App_GetOptions(), kRemindNewMap, this, 1);
    if (!onlyQstnr_ && cur >= 0) {
        pui::Control& q = Item(kQstnr);
        if (q.GetCount() > 0) {
            // With no selection the first questionnaire is used.
            const int sel = q.GetCurSel() < 0 ? 0 : q.GetCurSel();
            m.intoQstnr = int16_t(q.GetItemData(sel));
        }
    }
    return 1;
}

void CImp_General::OnSelect() {
    pui::Control& combo = Item(kSelect);
    const int sel = combo.GetCurSel();
    const int n = sel < 0 ? -1 : int(combo.GetItemData(sel));
    CImpDlg* sheet = ImpSheet();
    if (n == sheet->CurMap() || !Run()) return;
    // This must come before SetCurMap: SaveSettings saves under the sheet's current number, which
    // still has to be the old map's. LoadMap then replaces the working map.
    SaveSettings(kSaveSwitch);
    sheet->SetCurMap(n);
    LoadMap(n);
    UpdateControls();
    ShowDbStatus();
}

// Mirrors the name into the list entry while the user types. The entry is cut to 100 characters;
// the map's own name, up to 200, is stored later by StoreName.
void CImp_General::OnNameChange() {
    if ((flags_ & kLoading) || ImpSheet()->CurMap() < 0) return;
    pui::Control& combo = Item(kSelect);
    std::string text = GetItemText(kName);
    if (text.size() > size_t(kSelectTextMax)) text.resize(kSelectTextMax);
    Dlg_SetComboItemText(&combo, combo.GetCurSel(), text.c_str());
}

void CImp_General::OnIns() {
    if (!Run() || !HasRoom()) return;
    // With no map chosen there is nothing to save, so the step is skipped.
    if (ImpSheet()->CurMap() >= 0) SaveSettings(kSaveSwitch);
    LoadMap(0);
    ImpSheet()->SetCurMap(0);
    FillMapList(0);
    ShowDbStatus();
}

// Turns the current stored map into a new, unsaved one. The user is first asked about changes to
// the original; the map is then loaded again from the list, so changes the user declined to save
// are not in the copy.
void CImp_General::OnCpy() {
    CImpDlg* sheet = ImpSheet();
    IMPORT_RUN* run = Run();
    if (!run || sheet->CurMap() <= 0 || !HasRoom()) return;
    SaveSettings(kSaveSwitch);
    std::string name = "Copy of " + GetItemText(kName);
    // "Copy of " adds 8 characters, so a name of 200 would reach 208 and is cut back to 200.
    if (name.size() > size_t(kMapNameMax)) name.resize(kMapNameMax);
    LoadMap(sheet->CurMap());
    // Number 0 marks the loaded data as a new map, so a later save does not go to the original's
    // number.
    sheet->SetCurMap(0);
    MORVELL_UTIL* u = U();
    run->working.name = FreeBlk(u, run->working.name);
    run->working.name = DupStr(u, name.c_str());
    FillMapList(0);
    ShowDbStatus();
}

void CImp_General::OnDel() {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    CImpDlg* sheet = ImpSheet();
    if (!list || sheet->CurMap() <= 0) return;
    ImpMaps_Delete(list, sheet->CurMap());
    // -1 matches no entry, so FillMapList moves on to the first map left and loads it.
    sheet->SetCurMap(-1);
    FillMapList(0);
    ShowDbStatus();
}

void CImp_General::OnConnect() {
    IMPORT_RUN* run = Run();
    if (!run) return;
    CSqlConn dlg(this);
    dlg.SetImport(run);
    dlg.DoModal();
    ShowDbStatus();
}

// Shows one of three states: connected, failed with the connection's message, or not connected. In
// the last case it describes the database from the working map's settings, so it is called again
// after each change of map.
void CImp_General::ShowDbStatus() {
    IMPORT_RUN* run = Run();
    if (!run || !run->db || !Exists()) return;
    ADO_DB* db = run->db;
    char desc[1001] = {};
    Ado_Describe(db, desc, sizeof desc);
    std::string text;
    // A connection without a chosen table does not count as ready, the same test SaveSettings
    // makes.
    if (db->conn && db->table) {
        text = logtext::Fmt("Import Database: %s\r\nis connected, ready for import\r\n\r\nFound %d "
                            "fields and %ld records",
                            desc, int(run->fieldCount), long(run->recordCount));
    } else if (db->message[0]) {
        text = logtext::Fmt("Import Database: %s\r\nERROR CONNECTING: %s", desc, db->message);
    } else {
        // The database the map's saved settings name.
        char saved[1001] = {};
        Imp_BuildConnText(ImpMap_ServerType(&run->working), run->working.params, saved,
                          sizeof saved);
        text = saved[0]
                   ? logtext::Fmt("Database %s\r\nis not connected for import\r\n\r\nUse the "
                                  "[Connect SQL] button, or select a different import map first "
                                  "and then connect it.",
                                  saved)
                   : std::string("No database connected\r\n\r\nSelect an import map or use the "
                                 "[Connect SQL] button to link to a new one");
    }
    SetItemText(kStatus, text);
}
