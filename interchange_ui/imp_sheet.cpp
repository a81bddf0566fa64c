// The import sheet: preparing the run and its source, confirming the setup,
// the test and real runs, the save question on closing, and the reports of
// a failed run.
#include "interchange_ui/imp_sheet.h"

#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "appstate/dlg_helpers.h"
#include "interchange/ado_db.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/log_text.h"
#include "interchange_ui/batch_imp.h"
#include "interchange_ui/imp_clean.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_key_page.h"
#include "interchange_ui/impexp_done.h"
#include "project/docops.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projfile.h"
#include "project/projhist.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "render/fmt_driver.h"
#include "report/rpt_util.h"
#include "util/progress.h"
#include "util/vc_internal.h"


using namespace rptutil;

namespace {

// The open dialog of each kind: filter pairs of text and pattern ended by an
// empty text (null: no file dialog), the dialog title and the General
// page's help topic. Entry 11 is the tab-delimited text.
struct IMP_KIND_ENTRY {
    const char* const* filter;
    const char* title;
    int helpTopic;
};

const char* const kSdeFilter[] = {"Typewell (.sde)", "*.sde", "All Files", "*.*", ""};
const char* const kProjFilter[] = {"Zentriq 5.0 (.zq5)", "*.zq5", "Zentriq 4.0 (.zq4)", "*.zq4",
                                   "Zentriq 3.0 (.zq3)", "*.zq3", "All Files",          "*.*",
                                   ""};
const char* const kCsvFilter[] = {"Comma-Separated Values (.csv)",
                                  "*.csv",
                                  "Comma-delimited ASCII (.txt .asc .t)",
                                  "*.txt;*.asc;*.t",
                                  "All Files",
                                  "*.*",
                                  ""};
// The database-file kind opens SQLite files as well.
const char* const kMdbFilter[] = {"Access Databases (.mdb)", "*.mdb", "SQLite databases (.sqlite)",
                                  "*.sqlite", "All Files", "*.*", ""};
const char* const kSdhFilter[] = {"Wexform (.sdh)", "*.sdh", "All Files", "*.*", ""};
const char* const kPmlFilter[] = {"Pollmark 3.0 (.pm3)", "*.pm3", "Pollmark 2.0 (.pml)", "*.pml",
                                  "All Files", "*.*", ""};
const char* const kSddFilter[] = {"Diskvane (.sdd)", "*.sdd", "All Files", "*.*", ""};
const char* const kSdsFilter[] = {"Optiread (.sds)", "*.sds", "All Files", "*.*", ""};
const char* const kTabFilter[] = {"Tab-delimited ASCII (.txt .asc .t)", "*.txt;*.asc;*.t",
                                  "All Files", "*.*", ""};

// KindEntry uses the kind number as the index, so the rows must stay in the order of the kinds.
// Row 0 serves a kind outside 1 to 10.
const IMP_KIND_ENTRY kKinds[12] = {
    {nullptr, "", 0},
    {kSdeFilter, "Typewell File", 130},
    {kProjFilter, "Zentriq Project File", 104},
    {kCsvFilter, "Comma-Separated Values File", 127},
    {nullptr, "", 126},
    {nullptr, "", 124},
    {kMdbFilter, "Access Database File", 125},
    {kSdhFilter, "Wexform File", 129},
    {kPmlFilter, "Pollmark 3.0 File", 128},
    {kSddFilter, "Diskvane File", 131},
    {kSdsFilter, "Optiread File", 128},
    {kTabFilter, "Tab-delimited ASCII File", 127},
};

constexpr const char* kCheckRequest = "\r\n\r\nPlease check the setup or test it before using.";
constexpr const char* kNoMatchups =
    "There are no import field to survey project question matchups for transfering answers.";
constexpr const char* kOperation = "an import";
constexpr uint32_t kWarn = pui::kMbOk | pui::kMbIconWarning;

// Row 11 is reached only by the delimited kind with tab set; a kind of 11 falls back to row 0.
const IMP_KIND_ENTRY& KindEntry(int kind, int tab) {
    if (kind == IMP_KIND_DELIMITED && tab) return kKinds[11];
    return kKinds[kind >= 1 && kind <= 10 ? kind : 0];
}

// The filter in the form the file dialog takes: "text|pattern|...||".
std::string FilterText(const char* const* filter) {
    // The pairs are read up to the empty text that ends each table. kSdeFilter becomes "Typewell
    // (.sde)|*.sde|All Files|*.*||", and a null filter gives a single bar.
    std::string s;
    for (const char* const* f = filter; f && **f; f += 2)
        s += std::string(f[0]) + "|" + f[1] + "|";
    return s + "|";
}

// The kinds whose maps end in the five form fields.
bool EndsInFormFields(int kind) {
    return kind == IMP_KIND_TYPEWELL || kind == IMP_KIND_PROJECT || kind == IMP_KIND_POLLMARK ||
           kind == IMP_KIND_DISKVANE || kind == IMP_KIND_OPTIREAD;
}

// Whether the last five fields are the document number, creator, date/time,
// unique ID and form number.
bool HasFormFieldTail(const IMPORT_MAP& m) {
    const int n = m.fieldCount;
    if (!m.fields || n < 5) return false;
    // The first four must be assigned to target 0 with parts 0 to 3 in that order, the fifth to
    // target -1. In a map of 12 fields these are fields 7 to 11.
    for (int k = 0; k < 5; ++k) {
        const IMPORT_FIELD& f = m.fields[n - 5 + k];
        const int target = k < 4 ? 0 : -1;
        const int part = k < 4 ? k : 0;
        if (!(f.flags & IMP_FLD_ASSIGNED) || f.question != target || ExpFld_Part(f) != part ||
            ExpFld_Box(f) != 0)
            return false;
    }
    return true;
}

} // namespace

CImpPage::CImpPage(int templateId, CImpDlg* sheet)
    : CImpExpPage(templateId, sheet, {kTestImport}) {}

// The cast holds because the constructor accepts no other sheet than a CImpDlg.
CImpDlg* CImpPage::ImpSheet() const {
    return static_cast<CImpDlg*>(Sheet());
}

// Null without a sheet or before a run is made, so the pages test the result before using it.
IMPORT_RUN* CImpPage::Run() const {
    return ImpSheet() ? ImpSheet()->Run() : nullptr;
}

// Any slot number outside 1 to kImpMapsMax counts as a full list, and so does a missing list.
bool ImpSheet_HasRoom(const IMPORT_MAP_LIST* list) {
    const int slot = list ? ImpMaps_FreeSlot(list) : 0;
    return slot >= 1 && slot <= kImpMapsMax;
}

// The pages are made here, but PrepareImport adds them to the sheet only after the source has been
// dealt with.
CImpDlg::CImpDlg(std::string_view caption, pui::Wnd* parent, int firstPage)
    : CImpExpSheet(caption, parent) {
    general_ = std::make_unique<CImp_General>(this);
    fields_ = std::make_unique<CImp_Fields>(this);
    key_ = std::make_unique<CImp_Key>(this);
    clean_ = std::make_unique<CImp_Clean>(this);
    SetStartPage(firstPage);
}

CImpDlg::~CImpDlg() {
    FreeRun();
}

// Takes the address of the caller's pointer so that it can be cleared; a second call then does
// nothing.
void ImpSheet_FreeRun(IMPORT_RUN** run) {
    if (!run || !*run) return;
    // Freeing the run marks the project changed; an import that saved or
    // changed nothing leaves it as it was.
    const ProjUnchanged before;
    Imp_FreeRun(run);
    *run = nullptr;
    before.Keep();
}

// Saves to the path of the project's data file, or passes null when there is none. Imp_TakePending
// is called whether the save worked or not, and auto-save is allowed only after a save that did.
bool ImpSheet_SaveImported(pui::Wnd* window) {
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    const bool saved = Proj_SaveAs(path && *path ? path : nullptr, window, 0, 0);
    if (saved) Proj_SetAutoSaveOk(1);
    Imp_TakePending();
    return saved;
}

void CImpDlg::FreeRun() {
    ImpSheet_FreeRun(&run_);
}

// Gives 0 without a run, so a comparison with a particular import kind also covers the missing
// run.
int CImpDlg::Kind() const {
    return run_ ? Imp_RunKind(run_) : 0;
}

// curMap_ is -1 when no map is in use, 0 for a new map and otherwise the number of a saved one. A
// saved map goes back to its own slot, so only a new one needs room in the list.
bool CImpDlg::CanSaveMap() const {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    if (!list || curMap_ < 0) return false;
    return curMap_ > 0 || ImpSheet_HasRoom(list);
}

// Opens the chosen database file and one of its tables, and fills in the run's field names and
// counts. Returns 0 after an error, an empty table or a cancelled table choice; PrepareImport then
// frees the run.
int CImpDlg::OpenDatabaseFile(pui::Wnd* parent) {
    ADO_DB* db = nullptr;
    if (Ado_NewDb(&db) != 0 || !db) {
        ShowImportError(22, nullptr, run_->path, 0);
        return 0;
    }
    // Set before the file is opened, because ShowImportError looks at run_->db to tell a missing
    // ADO object from a problem of the database itself.
    run_->db = db;
    int rc = Ado_OpenMdb(db, run_->path);
    if (rc != 0) {
        ShowImportError(rc, nullptr, run_->path, 0);
        return 0;
    }
    int table = 0;
    // A single table is taken as number 0 without asking. In other cases the user chooses, and a
    // negative result means the choice was given up.
    if (db->tableCount != 1) {
        CDbTables dlg(parent);
        dlg.SetDb(db);
        table = dlg.DoModal();
        if (table < 0) return 0;
    }
    int16_t fields = 0;
    uint32_t records = 0;
    PACKEDSTR* names = nullptr;
    rc = Ado_OpenTable(db, table, &fields, &records, &names);
    // The names and counts go to the run before rc is looked at, so the early returns below do not
    // lose the names.
    run_->fieldNames = names;
    run_->fieldCount = fields;
    run_->recordCount = int32_t(records);
    if (rc == 0 && records == 0) {
        pui::MessageBox(parent, "Database has no records to import", "Import", kWarn);
        return 0;
    }
    if (rc == 0 && fields == 0) {
        pui::MessageBox(parent, "Database has no data fields to import from", "Import", kWarn);
        return 0;
    }
    if (rc != 0) {
        ShowImportError(rc, nullptr, run_->path, 0);
        return 0;
    }
    return 1;
}

// Makes the run, lets the user choose its source and adds the pages. It must return 1 before
// DoModal is called; every return of 0 leaves the sheet without a run.
int CImpDlg::PrepareImport(int kind, int tab, int batch, pui::Wnd* parent) {
    MORVELL_UTIL* u = U();
    wizard_ = 0;
    finishAllowed_ = 0;
    checkFields_ = 0;
    curMap_ = -1;
    // Messages need a parent window before the sheet has one of its own. OnInitSheet clears this
    // again.
    owner_ = parent;
    FreeRun();
    if (kind == IMP_KIND_FIXED) return 0; // not importable
    Imp_NewRun(&run_, kind, tab);
    // A pending error counts as a failure even if a run was made.
    if (!run_ || Pending(u)) {
        FreeRun();
        return 0;
    }
    const IMP_KIND_ENTRY& entry = KindEntry(kind, tab);
    generalHelp_ = entry.helpTopic;
    helpTopic_ = entry.helpTopic;
    // Frees the run and gives 0, so that each exit below can end with one return.
    auto stop = [this] {
        FreeRun();
        return 0;
    };
    // An SQL source has no file to choose, so only the database object is made here. The file
    // dialog, the import history and the opening of the source are for the other kinds.
    if (kind == IMP_KIND_SQL) {
        ADO_DB* db = nullptr;
        if (Ado_NewDb(&db) != 0 || !db) return stop();
        run_->db = db;
    } else {
        pui::FileDialogArgs a;
        a.save = false;
        a.filter = FilterText(entry.filter);
        a.filterIndex = 1;
        a.flags = pui::kFileMustExist | pui::kPathMustExist | pui::kHideReadOnly;
        const char* folder = Ans_GetDataFileFolder(Ans_ProjectDb());
        a.initialFolder = folder ? folder : "";
        a.title = std::string(batch ? "Typical Batch " : "") + entry.title;
        if (!pui::FileDialog(parent, a) || a.fileName.empty()) return stop();
        if (a.fileName.size() >= size_t(kPathMax)) a.fileName.resize(kPathMax - 1);
        Imp_SetSourcePath(run_, a.fileName.c_str());
        // A batch goes to the batch dialogs, which import every file alone.
        if (batch && !Batch_Offer(kind, run_->path, parent)) return stop();
        // Files of the same name imported before.
        PROJECT* p = Proj_Get();
        PROJ_HISTORY* h = p ? Proj_History(p) : nullptr;
        uint8_t* bits = nullptr;
        char name[kPathMax + 1] = {};
        // The search hands over a block of marks and the stored name. The dialog shows these
        // earlier imports, and any answer but OK ends the import here.
        if (h && Proj_FindImportHistByFile(h, run_->path, &bits, name)) {
            CImpPriors dlg(parent);
            dlg.SetPriors(bits, h->importCount, name);
            const int answer = dlg.DoModal();
            // bits takes the result of FreeBlk, so the second call below does not get the freed
            // block again.
            bits = FreeBlk(u, bits);
            if (answer != pui::kIdOk) return stop();
        }
        FreeBlk(u, bits);
        // For a database file the table has to be chosen and opened before Imp_OpenSource works on
        // the run.
        if (kind == IMP_KIND_MDB && !OpenDatabaseFile(parent)) return stop();
        const int rc = Imp_OpenSource(run_, parent, 0);
        if (rc == ADO_FAILED) {
            ShowImportError(rc, nullptr, run_->path, 0);
        } else if (rc == -1 || rc == -2) {
            pui::MessageBox(parent,
                            logtext::Fmt(rc == -1 ? "File %s has no data records to import."
                                                  : "File %s has no data fields to import.",
                                         run_->path),
                            "Importing", kWarn);
            return stop();
        } else if (rc != 0 && Pending(u)) {
            // An error that is still pending goes to the standard file box. Without one the text
            // is put together below.
            Proj_FileErrorBox(parent, run_->path, "Importing", rc, run_->stopRecord);
            return stop();
        } else if (rc != 0) {
            // The cause the reading found, in place of the result code's
            // general text, and what became of the project.
            char text[2048];
            const std::string cause = Imp_OpenFaultCause(run_, rc);
            Proj_FormatFileError("Importing", run_->path, cause.empty() ? rc : 0,
                                 cause.empty() ? run_->stopRecord : 0, text, sizeof text);
            std::string shown = text;
            // Keeps the heading up to and including its blank line and puts the cause in place of
            // the rest. In "A\r\n\nB" the mark is found at 1, so the first 1 + 3 characters stay
            // and B is dropped.
            if (!cause.empty()) shown = shown.substr(0, shown.find("\r\n\n") + 3) + cause;
            shown += "\r\n\r\nNothing was imported; the project is as it was.";
            pui::MessageBox(parent, shown, "File Error", pui::kMbIconInformation);
            return stop();
        }
    }
    // No page is added while an error is pending.
    if (Pending(u)) return stop();
    // Every page shows a Help button (its topic is the sheet's, set as the
    // page becomes active).
    general_->SetHelpTopic(generalHelp_);
    fields_->SetHelpTopic(kHelpMatchup);
    key_->SetHelpTopic(kHelpKey);
    clean_->SetHelpTopic(CImp_Clean::kHelpClean);
    // The order of these calls is the order of the pages: general settings, field matchup, key and
    // then clean.
    AddPage(general_.get());
    AddPage(fields_.get());
    AddPage(key_.get());
    AddPage(clean_.get());
    int pos = 0;
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    // A project without a saved map for this kind gets the wizard; with one, the sheet opens with
    // its pages as tabs.
    if (!list || !ImpMaps_Next(list, &pos, kind)) wizard_ = 1;
    SetWizardMode(wizard_ != 0);
    // Without a field page the General page is the whole wizard.
    if (GetPageCount() == 1) finishAllowed_ = 1;
    if (Pending(u)) return stop();
    return 1;
}

// Deletes the saved maps of these five kinds that do not end in the five form fields, before the
// user can choose one of them.
void CImpDlg::SweepStaleMaps() {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    if (!list) return;
    for (int kind : {IMP_KIND_TYPEWELL, IMP_KIND_PROJECT, IMP_KIND_POLLMARK, IMP_KIND_DISKVANE,
                     IMP_KIND_OPTIREAD}) {
        int pos = 0;
        // After the call pos is the number of the map just returned, the number ImpMaps_Delete
        // takes.
        while (IMPORT_MAP* m = ImpMaps_Next(list, &pos, kind))
            if (EndsInFormFields(kind) && !HasFormFieldTail(*m)) ImpMaps_Delete(list, pos);
    }
}

bool CImpDlg::OnInitSheet() {
    if (wizard_)
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    Item(pui::kIdCancel).SetText("Close");
    // From here on the sheet has its own window, and ShowImportError uses it as the owner of its
    // messages.
    owner_ = nullptr;
    SweepStaleMaps();
    return true;
}

// Returns 1 if the import may go ahead and 0 if the user should stay on the page. A warning is
// given once: its marks are cleared as it is raised, so the next try gets past it to the matchup
// test and the save question.
int CImpDlg::ConfirmSetup(CImpExpPage* page) {
    if (!run_ || page != GetActivePage()) return 1;
    IMPORT_MAP& m = run_->working;
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    std::string text = "Questionnaire and/or form select edits may have affected the ";
    bool warn = false;
    if (curMap_ > 0 && (m.flags & IMP_MAP_REVIEW)) {
        text += "import setup";
        // Map numbers start at 1 and slots at 0. The mark is cleared both in the saved map and in
        // the working copy.
        if (list && curMap_ <= list->count) list->slots[curMap_ - 1].flags &= ~IMP_MAP_REVIEW;
        m.flags &= ~IMP_MAP_REVIEW;
        warn = true;
    }
    QST_STORE* store = Qst_ProjectStore();
    if (m.nameStyle > 0 && FldSet_IsChanged(store, m.nameStyle)) {
        // With both causes the text reads "the import setup or its field names."; with the second
        // alone it reads "the field names."
        if (warn) text += " or its ";
        text += "field names.";
        Qst_ClearFldNamesChanged(store, m.nameStyle);
        warn = true;
    }
    // The save question comes only when there is nothing to warn about and there is something to
    // import. A new map is asked about even without changes, since it has no saved copy to compare
    // with.
    if (!warn) {
        if (!Imp_HasMatchups(run_)) {
            text = kNoMatchups;
            warn = true;
        } else if (Kind() != IMP_KIND_WEBFORM && CanSaveMap() &&
                   (curMap_ == 0 || ImpMaps_IsChanged(list, run_, curMap_))) {
            int answer;
            if (m.name) {
                answer = pui::MessageBox(
                    this,
                    logtext::Fmt("Do you want to save changes to the import map %s for future use?",
                                 m.name),
                    "Import", pui::kMbYesNoCancel | pui::kMbIconWarning);
            } else {
                CImpExpSaveDlg dlg(this);
                dlg.SetImportMap(&m);
                answer = dlg.DoModal();
            }
            if (answer == pui::kIdCancel) return 0;
            // No goes on without saving. A save that returns no slot leaves curMap_ as it was and
            // does not stop the import either.
            if (answer == pui::kIdYes) {
                const int slot = ImpMaps_Save(list, run_, curMap_);
                if (slot > 0) curMap_ = slot;
            }
        }
    }
    if (!warn) return 1;
    pui::MessageBox(this, text + kCheckRequest, "Import", kWarn);
    return 0;
}

void CImpDlg::ShowResults(const char* log, int success, int test, const char* note) {
    CImpExpDone dlg(this);
    dlg.SetResults(log ? log : "", success, test, kOperation, note ? note : "", 0, kHelpResults);
    dlg.DoModal();
}

// Copies the log by its stored length, and a missing run or log gives an empty text. The copy does
// not depend on the run's buffer.
static std::string LogOf(const IMPORT_RUN* run) {
    return run && run->log.pText ? std::string(run->log.pText, size_t(run->log.nLength)) : "";
}

namespace {

// The progress run of an import from the sheet, with Cancel: the scans and
// the save that completes a file import show in one window. A cancelled
// import leaves the project as it was, its change word included (the run
// marks the project changed before its save; a structural change suspends
// the reports, which are taken up again as they were).
class ImportProgress {
public:
    // Notes which change bits the project has now, so this object must be made before Imp_Run. If
    // the shared progress is missing or already in use, fp_ becomes null; Cancelled then reports
    // false and End leaves the other user's progress alone.
    ImportProgress(pui::Wnd* window, const char* caption, const char* path) {
        for (uint16_t bit : {PROJ_CHG_STRUCT, PROJ_CHG_CONTENT, PROJ_CHG_OTHER, PROJ_CHG_OLD_REV})
            if (Proj_IsChanged(bit)) changes_ |= bit;
        fp_ = Proj_GetFileProgress();
        if (!fp_ || fp_->IsStarted()) {
            fp_ = nullptr;
            return;
        }
        fp_->StartFP(window, 1, caption, "", path ? path : "");
        fp_->AllowCancel(1);
    }
    ~ImportProgress() { End(); }
    // The run was cancelled: what its stop left goes, the project's change
    // word is as it was, and the run ends.
    bool Cancelled() {
        // True at most once, because End drops fp_. RunImport can therefore ask after the run and
        // again after the save.
        if (!fp_ || !fp_->Cancelled()) return false;
        fp_->TakeCancelError();
        // Scans that ended before they saw the cancel left the run pending.
        if (Imp_Pending()) Imp_AbandonPending();
        // All bits are cleared and only the remembered ones set again. A project that had just
        // PROJ_CHG_CONTENT ends with that bit alone, and its reports are resumed.
        Proj_ClearChanged();
        if (changes_) Proj_SetChanged(changes_);
        // If a structural change was there before the import, the reports are left as they are.
        if (!(changes_ & PROJ_CHG_STRUCT)) Rpt_ResumeAll(App_DocList());
        End();
        return true;
    }
    // May be called repeatedly: by Cancelled, by RunImport before its messages and by the
    // destructor. After the first call there is nothing left to end.
    void End() {
        if (fp_ && fp_->IsStarted()) fp_->EndFP();
        fp_ = nullptr;
    }

private:
    FILE_PROGRESS* fp_ = nullptr;
    uint16_t changes_ = 0;
};

} // namespace

// Runs the real import and then saves the project, both under one progress window. It needs the
// active page and a map in use, which may be a new one with number 0.
void CImpDlg::RunImport(CImpExpPage* page) {
    if (!run_ || page != GetActivePage() || curMap_ < 0) return;
    // The engine marks the project changed only when the import goes ahead.
    std::string scan, file;
    ImportProgress progress(this, "File Import", run_->path);
    const int rc = Imp_Run(run_, this, 0, &scan, &file);
    bool cancelled = progress.Cancelled();
    // Only a finished import is saved. A cancel during the save is caught by asking again
    // afterwards.
    if (rc == 0 && !cancelled) {
        ImpSheet_SaveImported(this);
        cancelled = progress.Cancelled();
    }
    if (cancelled) {
        pui::MessageBox(this,
                        "The import was cancelled.  No forms were added and the project is as it "
                        "was.",
                        "Import", pui::kMbOk | pui::kMbIconInformation);
        return;
    }
    // The progress window is closed before the messages and the results dialog appear.
    progress.End();
    if (rc != 0) {
        // Positive codes are file errors. The run may have named the scan and file it stopped in;
        // otherwise the source path and "Importing" are shown.
        if (rc > 0) {
            Proj_FileErrorBox(this, file.empty() ? run_->path : file.c_str(),
                              scan.empty() ? "Importing" : scan.c_str(), rc, run_->scanRecord);
        } else {
            ShowImportError(rc, nullptr, run_->path, 1);
        }
        // Code -11 ends with its message alone; other failures go on to show the log.
        if (rc == -11) return;
        ShowResults(LogOf(run_).c_str(), 0, 0, nullptr);
        return;
    }
    ShowResults(LogOf(run_).c_str(), 1, 0, nullptr);
}

// Clears the marks that ConfirmSetup would warn about, because a test is one of the two things
// that warning asks for. Only the working copy loses its review mark here; the saved map keeps it.
void CImpDlg::ClearReviewMarks() {
    if (!run_) return;
    IMPORT_MAP& m = run_->working;
    m.flags &= ~IMP_MAP_REVIEW;
    if (m.nameStyle > 0) Qst_ClearFldNamesChanged(Qst_ProjectStore(), m.nameStyle);
}

// Runs the import in test mode, the 1 passed to Imp_Run, and never calls the save. A cancelled
// test returns without a message.
void CImpDlg::TestImport() {
    if (!run_) return;
    ClearReviewMarks();
    if (!Imp_HasMatchups(run_)) {
        pui::MessageBox(this, kNoMatchups, "Test Import", kWarn);
        return;
    }
    std::string scan, file;
    ImportProgress progress(this, "Test Import", run_->path);
    const int rc = Imp_Run(run_, this, 1, &scan, &file);
    if (progress.Cancelled()) return;
    progress.End();
    if (rc > 0) {
        Proj_FileErrorBox(this, file.empty() ? run_->path : file.c_str(),
                          scan.empty() ? "Importing" : scan.c_str(), rc, run_->scanRecord);
    } else if (rc != 0) {
        // Mode 2 lets ShowImportError show the log with the reason as a note instead of a bare
        // message box.
        ShowImportError(rc, LogOf(run_).c_str(), run_->path, 2);
    } else {
        ShowResults(LogOf(run_).c_str(), 1, 1, nullptr);
    }
}

void CImpDlg::SaveMapOnClose() {
    if (IMPORT_MAP_LIST* list = ImpMaps_Project()) {
        const int slot = ImpMaps_Save(list, run_, curMap_);
        // A new map has number 0 until its first save gives it a slot; from then on it is treated
        // as a saved one.
        if (slot > 0) curMap_ = slot;
    }
}

// Only asks and returns the answer; SaveMapOnClose does the saving. kIdNo is also the result when
// there is nothing to keep or no way to keep it.
int CImpDlg::AskSaveOnClose(CImpExpPage* page) {
    if (!run_ || page != GetActivePage()) return pui::kIdNo;
    if (Kind() == IMP_KIND_WEBFORM || !CanSaveMap()) return pui::kIdNo;
    // A saved map as it was saved has no changes to keep.
    if (curMap_ > 0 && !ImpMaps_IsChanged(ImpMaps_Project(), run_, curMap_)) return pui::kIdNo;
    IMPORT_MAP& m = run_->working;
    if (m.name)
        return pui::MessageBox(
            this, logtext::Fmt("Do you want to save changes to %s before closing?", m.name),
            "Import", pui::kMbYesNoCancel | pui::kMbIconWarning);
    CImpExpSaveDlg dlg(this);
    dlg.SetImportMap(&m);
    return dlg.DoModal();
}

// Chooses the message by the code: ADO_FAILED lets the database describe its own problem, other
// codes up to 0 have a text in Imp_ErrorText, and positive ones are file errors. The log matters
// only in mode 2, the test.
void CImpDlg::ShowImportError(int code, const char* log, const char* path, int mode) {
    const char* p = path ? path : (run_ && run_->path ? run_->path : "");
    pui::Wnd* owner = owner_ ? owner_ : this;
    // run_ can be used here without a test, because Kind gives 0 when there is no run.
    if (Kind() == IMP_KIND_MDB && !run_->db) {
        pui::MessageBox(owner, logtext::Fmt("Unable to use ADO to create or connect to %s", p),
                        "Import", kWarn);
    } else if (code == ADO_FAILED) {
        if (run_ && run_->db)
            Ado_ShowProblem(run_->db, owner, 0, 1);
        else
            Proj_FileErrorBox(owner, p, "Importing", code, 0);
    } else if (code <= 0) {
        const char* text = Imp_ErrorText(code);
        // A test that failed after writing a log shows it in the results dialog, with the reason
        // after "NO IMPORT: ". Without a log a plain message has to do.
        if (mode == 2 && log && *log)
            ShowResults(log, 0, 1, logtext::Fmt("NO IMPORT: %s", text).c_str());
        else
            pui::MessageBox(owner, text, "Import", kWarn);
    } else {
        Proj_FileErrorBox(owner, p, "Importing", code, 0);
    }
}

void ImpSheet_Run(pui::Wnd* frame, int kind, int tab, int batch, const char* caption) {
    DOC_LIST* l = App_DocList();
    int level = 0;
    {
        CImpDlg sheet(caption ? caption : "", frame);
        // Leaving here comes before Proj_BeginUpdate, so there is no update to end.
        if (!sheet.PrepareImport(kind, tab, batch, frame)) return;
        // The level returned here has to go back to Proj_EndUpdate, so it is declared outside the
        // block that destroys the sheet.
        level = Proj_BeginUpdate(l);
        sheet.DoModal();
    }
    // The run, and with it the import's answer source, ends with the sheet:
    // the reports are laid out again from the project's answers.
    Proj_EndUpdate(l, level, frame, 0);
}
