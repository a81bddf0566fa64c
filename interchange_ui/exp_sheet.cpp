// The export sheet: preparing the job and its target, confirming the setup,
// the test and real runs, the save question on closing, and the reports of
// a failed run.
#include "interchange_ui/exp_sheet.h"

#include <string>

#include "answers/ans_db.h"
#include "app/docwnd.h"
#include "appstate/dlg_helpers.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "interchange/exp_map.h"
#include "interchange/log_text.h"
#include "interchange_ui/exp_fields.h"
#include "interchange_ui/exp_fields_sql.h"
#include "interchange_ui/exp_general.h"
#include "interchange_ui/exp_key.h"
#include "interchange_ui/impexp_done.h"
#include "project/docops.h"
#include "project/projfile.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// The kind table, indexed from kind k and variant v (kind 6 gives 5, v = 1
// gives 6 for kind 1 and 7 for kind 4, else k - 1): the Save As filter, the
// default extension, the kind name and the help topic of each target.
struct EXP_KIND_ENTRY {
    // Filter pairs of text and pattern, ended by an empty text; null for
    // none (no file dialog).
    const char* const* filter;
    // Held without its dot, because PrepareExport adds the dot when it builds the proposed file
    // name.
    const char* ext;
    // The job receives this as a bare pointer, so it has to stay a string with static lifetime.
    const char* kindName;
    int helpTopic;
};
constexpr int kExpKindEntries = 8;

// Filters: text and pattern pairs, ended by an empty text.
const char* const kCsvFilter[] = {"Comma-separated values (.csv)",
                                  "*.csv",
                                  "Comma-delimited text (.txt)",
                                  "*.txt",
                                  "All Files",
                                  "*.*",
                                  ""};
const char* const kFixedFilter[] = {"Fixed-field text (.txt)", "*.txt", "All Files", "*.*", ""};
const char* const kSdeFilter[] = {"Survey Data Entry (.sde)", "*.sde", ""};
const char* const kPm3Filter[] = {"Pollmark 3 (.pm3)", "*.pm3", "All Files", "*.*", ""};
// The database-file kind writes an SQLite database.
const char* const kDbFileFilter[] = {"SQLite databases (.sqlite)", "*.sqlite", ""};
const char* const kTabFilter[] = {"Tab-delimited text (.txt)", "*.txt", "All Files", "*.*", ""};
const char* const kPmlFilter[] = {"Pollmark 2.0 (.pml)", "*.pml", "All Files", "*.*", ""};

// The order is fixed: KindIndex computes positions in this table and PrepareExport uses position 4
// directly for SQL, so an entry inserted in the middle would give later kinds the wrong filter,
// name and help topic. Entry 4 has no filter or extension because an SQL export skips the file
// dialog.
const EXP_KIND_ENTRY kKinds[kExpKindEntries] = {
    {kCsvFilter, "csv", "Comma-Separated ASCII", 100},
    {kFixedFilter, "txt", "Fixed-Field ASCII", 99},
    {kSdeFilter, "sde", "Survey Data Entry", 101},
    {kPm3Filter, "pm3", "Pollmark 3 File", 102},
    {nullptr, "", "SQL Database", 729},
    {kDbFileFilter, "sqlite", "Access .mdb Database", 98},
    {kTabFilter, "txt", "Tab-Delimited ASCII", 100},
    {kPmlFilter, "pml", "Pollmark 2.0 File", 102},
};

constexpr const char* kCheckRequest = "\r\n\r\nPlease check the setup or test it before using.";
constexpr const char* kNoMatchups =
    "There are no survey project question matchups to export fields for transfering answers.";
constexpr const char* kTooManyFields = "There are more than 255 export fields defined for this MDB "
                                       "export, which Access will not accept.";
// This is the highest count that passes: the checks refuse only what is greater, so 255 fields go
// through and 256 do not.
constexpr int kMdbFieldsMax = 255;
constexpr const char* kOperation = "an export";

// The kind shares the flags word with option bits such as EXP_JOB_NAMES, so it must be masked out
// before it is compared with an EXP_KIND value.
int JobKind(const EXP_JOB* job) {
    return int(job->flags & EXP_JOB_KIND_MASK);
}

// The filter in the form the file dialog takes: "text|pattern|...||".
std::string FilterText(const char* const* filter) {
    // For kDbFileFilter the loop runs once and the result is "SQLite databases
    // (.sqlite)|*.sqlite||". The step of two skips each pattern, so only an empty text ends the
    // list; a null filter gives a lone bar.
    std::string s;
    for (const char* const* f = filter; f && **f; f += 2)
        s += std::string(f[0]) + "|" + f[1] + "|";
    return s + "|";
}

// The layer's flags for the Save As flags of the system.
uint32_t SaveAsFlags(uint32_t flags) {
    // Bits without a translation are dropped. For kSaveAsFlags, 0x8806, the bits 0x2, 0x4 and
    // 0x800 each set their flag and 0x8000 has no effect.
    uint32_t out = 0;
    if (flags & 0x2) out |= pui::kOverwritePrompt;
    if (flags & 0x4) out |= pui::kHideReadOnly;
    if (flags & 0x800) out |= pui::kPathMustExist;
    return out;
}

// A text export with variant 1 lands on 6, the tab-delimited entry, while variant 0 gives 0, the
// comma-separated one. The database-file kind is tested first, so its variant is ignored.
int KindIndex(int kind, int variant) {
    if (kind == EXP_KIND_MDB) return 5;
    if (variant == 1 && kind == EXP_KIND_TEXT) return 6;
    if (variant == 1 && kind == EXP_KIND_PML) return 7;
    return kind - 1;
}

// An index outside the table falls back to entry 0 instead of reading past the array.
const EXP_KIND_ENTRY& KindEntry(int index) {
    return kKinds[index >= 0 && index < kExpKindEntries ? index : 0];
}

} // namespace

// All five pages are built here, before the kind of export is known. AddPages later puts only
// those that suit the kind into the sheet, and the rest stay unused until the sheet is destroyed.
CExpDlg::CExpDlg(std::string_view caption, pui::Wnd* parent, int firstPage)
    : CImpExpSheet(caption, parent) {
    nonZq_ = std::make_unique<CExp_NonZQ>(this);
    zqColl_ = std::make_unique<CExp_ZqColl>(this);
    fields_ = std::make_unique<CExp_Fields>(this);
    fieldsSql_ = std::make_unique<CExp_Fields_Sql>(this);
    keySql_ = std::make_unique<CExp_Key_Sql>(this);
    SetStartPage(firstPage);
}

// The job goes first; the page members are destroyed after this body, when Job() already answers
// null.
CExpDlg::~CExpDlg() {
    FreeJob();
}

// ExpJob_Free needs the job block intact, so it runs before the block itself is released. With
// job_ null afterwards a repeated call does nothing, which PrepareExport and the destructor rely
// on.
void CExpDlg::FreeJob() {
    if (!job_) return;
    ExpJob_Free(job_);
    U()->ShoFree(reinterpret_cast<void**>(&job_));
    job_ = nullptr;
}

bool ExpSheet_HasRoom(const EXP_MAP_LIST* list) {
    // The list grows by three slots past the 127 usable ones.
    const int slot = list ? ExpMaps_FreeSlot(list) : 0;
    return slot >= 1 && slot <= kExpMapSlotsMax;
}

// A map that already has a number is saved back into its own slot and needs no room. Number 0 is a
// new map and needs a free slot, and a negative number means no map has been chosen yet.
bool CExpDlg::CanSaveMap() const {
    EXP_MAP_LIST* list = ExpMaps_Project();
    if (!list || curMap_ < 0) return false;
    return curMap_ > 0 || ExpSheet_HasRoom(list);
}

// Expects job_ and helpTopic_ to be set already, since the kind comes from the job and every added
// page takes the topic. The general page goes in first, followed by the field page and, for SQL,
// the key page.
void CExpDlg::AddPages(int variant) {
    const int kind = JobKind(job_);
    auto add = [this](CExpPage* p) {
        if (!p) return;
        p->SetHelpTopic(helpTopic_);
        AddPage(p);
    };
    if (kind == EXP_KIND_SDF || kind == EXP_KIND_PML) {
        // The variant counts only when the job's own flags confirm the kind it belongs to;
        // otherwise the page is given false.
        zqColl_->SetVariant(variant != 0 && (job_->flags & EXP_JOB_PML));
        add(zqColl_.get());
        add(fields_.get());
    } else {
        nonZq_->SetVariant(variant != 0 && (job_->flags & EXP_JOB_TEXT));
        add(nonZq_.get());
        if (kind == EXP_KIND_SQL) {
            add(fieldsSql_.get());
            add(keySql_.get());
        } else {
            add(fields_.get());
        }
    }
    // Without a field page the General page is the whole wizard.
    if (GetPageCount() == 1) finishAllowed_ = 1;
}

// Builds the job, asks for the target file (SQL excepted), opens the target, then adds the pages
// and picks wizard or tab mode. Each step uses the result of the one before, and each failing exit
// frees the job, so that job_ is null whenever the answer is 0.
int CExpDlg::PrepareExport(int kind, int variant, pui::Wnd* parent) {
    MORVELL_UTIL* u = U();
    finishAllowed_ = 0;
    // Old state is cleared first; curMap_ stays -1, no map chosen, until something selects one,
    // and RunExport refuses to start before that.
    wizard_ = 0;
    curMap_ = -1;
    FreeJob();
    ExpJob_New(&job_, kind, nullptr);
    if (!job_ || Pending(u)) {
        FreeJob();
        return 0;
    }
    int index;
    if (kind == EXP_KIND_SQL) {
        ADO_DB* db = nullptr;
        Ado_NewDb(&db);
        // The job holds the connection from here on, and it must be in place before
        // ExpJob_OpenTarget so that a failure can be reported through job_->db.
        job_->db = db;
        index = 4;
    } else {
        index = KindIndex(kind, variant);
    }
    const EXP_KIND_ENTRY& entry = KindEntry(index);
    helpTopic_ = entry.helpTopic;
    if (kind != EXP_KIND_SQL) {
        pui::FileDialogArgs a;
        a.save = true;
        a.filter = FilterText(entry.filter);
        a.filterIndex = 1;
        a.defaultExt = entry.ext;
        a.flags = SaveAsFlags(kSaveAsFlags);
        ANS_DB* ans = Ans_ProjectDb();
        const char* folder = Ans_GetDataFileFolder(ans);
        a.initialFolder = folder ? folder : "";
        const char* base = Ans_GetDataFileBase(ans);
        // Proposes a file beside the answer data: folder "/data" and base "survey" give
        // "/data/survey.csv" for a CSV export. The slash is added only when the folder does not
        // end in one, and without both parts the name is left blank.
        if (folder && *folder && base && *base) {
            a.fileName = folder;
            if (a.fileName.back() != '/') a.fileName += '/';
            a.fileName += std::string(base) + "." + entry.ext;
        }
        if (!pui::FileDialog(parent, a) || a.fileName.empty()) {
            FreeJob();
            return 0;
        }
        ExpJob_SetTargetPath(job_, a.fileName.c_str());
    }
    const int rc = ExpJob_OpenTarget(job_, this);
    // ADO_FAILED is no file error code, so it is handled before the general file error box. In
    // both branches the message reads from the job and must come before FreeJob.
    if (rc == ADO_FAILED && job_->db) {
        Ado_ShowProblem(job_->db, parent, 0, 0);
        FreeJob();
        return 0;
    }
    if (rc != 0) {
        Proj_FileErrorBox(parent, job_->targetPath ? job_->targetPath : "", "Exporting", rc, 0);
        FreeJob();
        return 0;
    }
    if (Pending(u)) {
        FreeJob();
        return 0;
    }
    AddPages(variant);
    int pos = 0;
    // With no project map of this kind and variant there is nothing to pick from, so the sheet
    // runs as a wizard; with at least one it opens as ordinary tabs.
    if (!ExpMaps_Project() || !ExpMaps_NextOfKind(ExpMaps_Project(), &pos, kind, variant))
        wizard_ = 1;
    job_->kindName = entry.kindName;
    SetWizardMode(wizard_ != 0);
    if (Pending(u)) {
        FreeJob();
        return 0;
    }
    return 1;
}

bool CExpDlg::OnInitSheet() {
    if (wizard_)
        Dlg_ShowWizFinish(this);
    else
        Dlg_HideApplyButton(this);
    return true;
}

// The checks run from missing settings through changed questions to limits of the target, and each
// answers 0 after its message so the user can correct the setup. Only a setup that passes them all
// gets the save question.
int CExpDlg::ConfirmSetup(CImpExpPage* page) {
    if (!job_ || page != GetActivePage()) return 1;
    EXP_MAP& m = job_->working;
    EXP_MAP_LIST* list = ExpMaps_Project();
    const int kind = JobKind(job_);
    const uint32_t warn = pui::kMbOk | pui::kMbIconWarning;
    // Only a number of 0 means no set was chosen. Negative numbers are stock naming rules and
    // pass.
    if ((kind == EXP_KIND_TEXT || kind == EXP_KIND_MDB) && (job_->flags & EXP_JOB_NAMES) &&
        m.nameSet == 0) {
        pui::MessageBox(this,
                        std::string("A field name set has not been selected.  Use the Field "
                                    "Selection tab") +
                            (kind == EXP_KIND_TEXT ? " or turn off the record one names." : ".") +
                            kCheckRequest,
                        "Export", warn);
        return 0;
    }
    std::string text = "Questionnaire and/or form select edits may have affected the ";
    bool affected = false;
    if (curMap_ > 0 && (m.flags & EXP_MAP_AFFECTED)) {
        text += "export setup";
        // Map numbers start at 1 and slots at 0, so map 3 is slots[2]. The mark is cleared in the
        // saved map and in the working copy, so the warning comes once and the next attempt goes
        // on.
        if (list && curMap_ <= list->count) list->slots[curMap_ - 1].flags &= ~EXP_MAP_AFFECTED;
        m.flags &= ~EXP_MAP_AFFECTED;
        affected = true;
    }
    QST_STORE* store = Qst_ProjectStore();
    if (m.nameSet > 0 && FldSet_IsChanged(store, m.nameSet)) {
        // The sentence is put together from parts: with both marks set it ends "export setup or
        // its field names.", with only one of them it ends "export setup." or "field names."
        if (affected) text += " or its ";
        text += "field names.";
        Qst_ClearFldNamesChanged(store, m.nameSet);
        affected = true;
    } else if (affected) {
        text += ".";
    }
    if (affected) {
        pui::MessageBox(this, text + kCheckRequest, "Export", warn);
        return 0;
    }
    if (kind == EXP_KIND_SQL && !ExpJob_HasMatchups(job_)) {
        pui::MessageBox(this, std::string(kNoMatchups) + kCheckRequest, "Export", warn);
        return 0;
    }
    if (kind == EXP_KIND_MDB && ExpJob_CountFields(job_) > kMdbFieldsMax) {
        pui::MessageBox(this, std::string(kTooManyFields) + kCheckRequest, "Export", warn);
        return 0;
    }
    // A numbered map without changes needs no save question, while number 0, a new map, goes on to
    // be offered for saving.
    if (curMap_ != 0 && (!list || !ExpMaps_IsChanged(list, job_, curMap_))) return 1;
    if (!CanSaveMap()) return 1;
    int answer;
    if (m.name) {
        answer = pui::MessageBox(
            this,
            logtext::Fmt("Do you want to save changes to the export map %s for future use?",
                         m.name),
            "Export", pui::kMbYesNoCancel | pui::kMbIconWarning);
    } else {
        CImpExpSaveDlg dlg(this);
        dlg.SetExportMap(&m);
        answer = dlg.DoModal();
    }
    if (answer == pui::kIdYes) {
        const int slot = list ? ExpMaps_Save(list, job_, curMap_) : 0;
        // Taking over the slot number makes a later save replace this map and not add another.
        if (slot > 0) curMap_ = slot;
        return 1;
    }
    if (answer == pui::kIdNo) return 1;
    // Any answer other than yes or no stops the export.
    pui::MessageBox(this, kCheckRequest, "Export", warn);
    return 0;
}

void CExpDlg::ShowResults(int success, int test) {
    CImpExpDone dlg(this);
    dlg.SetResults(job_->log.pText, success, test, kOperation, "", 0, kHelpResults);
    dlg.DoModal();
}

void CExpDlg::TestExport() {
    if (!job_) return;
    EXP_MAP& m = job_->working;
    // A test counts as the check that ConfirmSetup asks for, so the marks are cleared before
    // anything else and the warning about changed questions does not follow.
    m.flags &= ~EXP_MAP_AFFECTED;
    if (m.nameSet > 0) Qst_ClearFldNamesChanged(Qst_ProjectStore(), m.nameSet);
    const int kind = JobKind(job_);
    const uint32_t warn = pui::kMbOk | pui::kMbIconWarning;
    if (kind == EXP_KIND_SQL && !ExpJob_HasMatchups(job_)) {
        pui::MessageBox(this, kNoMatchups, "Test Export", warn);
        return;
    }
    if (kind == EXP_KIND_MDB && ExpJob_CountFields(job_) > kMdbFieldsMax) {
        pui::MessageBox(this, kTooManyFields, "Test Export", warn);
        return;
    }
    if (!ExpJob_PreCheck(job_, this)) return;
    const char* action = nullptr;
    const char* path = nullptr;
    const int rc = ExpJob_Run(job_, this, 1, &action, &path);
    // A failed test shows only the error, whereas RunExport shows the error and then the results
    // with the log.
    if (rc != 0)
        ShowExportError(rc, action, path);
    else
        ShowResults(1, 1);
}

void CExpDlg::RunExport(CImpExpPage* page) {
    // A curMap_ below 0 means no map was chosen, so there is nothing to run.
    if (!job_ || page != GetActivePage() || curMap_ < 0) return;
    if (!ExpJob_PreCheck(job_, this)) return;
    const char* action = nullptr;
    const char* path = nullptr;
    const int rc = ExpJob_Run(job_, this, 0, &action, &path);
    if (rc == FP_RESULT_CANCELLED) return; // the user stopped it; nothing was written
    if (rc != 0) ShowExportError(rc, action, path);
    ShowResults(rc == 0, 0);
}

void CExpDlg::SaveMapOnClose() {
    if (EXP_MAP_LIST* list = ExpMaps_Project()) ExpMaps_Save(list, job_, curMap_);
}

int CExpDlg::AskSaveOnClose(CImpExpPage* page) {
    if (!job_ || page != GetActivePage()) return 0;
    // With no map chosen or no slot to save into, the answer is no without a question.
    if (curMap_ < 0 || !CanSaveMap()) return pui::kIdNo;
    EXP_MAP& m = job_->working;
    if (m.name)
        return pui::MessageBox(
            this, logtext::Fmt("Do you want to save changes to %s before closing?", m.name),
            "Export", pui::kMbYesNoCancel | pui::kMbIconWarning);
    CImpExpSaveDlg dlg(this);
    dlg.SetExportMap(&m);
    return dlg.DoModal();
}

// The first matching branch wins, so the order matters: a database file without a connection comes
// before any look at the code, and the file error box is left with positive codes. Missing action
// or path texts are replaced by "exporting data" and the job's target.
void CExpDlg::ShowExportError(int code, const char* action, const char* path) {
    if (!job_ || code == 0) return;
    const char* caption = "Exporting Data";
    const uint32_t warn = pui::kMbOk | pui::kMbIconWarning;
    const int kind = JobKind(job_);
    const char* target = job_->targetPath ? job_->targetPath : "";
    if (kind == EXP_KIND_MDB && !job_->db) {
        pui::MessageBox(this, logtext::Fmt("Unable to use ADO to create or connect to %s", target),
                        caption, warn);
    } else if (code < 0 && kind == EXP_KIND_SQL) {
        pui::MessageBox(
            this,
            logtext::Fmt("SQL export could not complete because %s", ExpJob_SqlErrorText(code)),
            caption, warn);
    } else if (code == ADO_FAILED && job_->db) {
        Ado_ShowProblem(job_->db, this, 0, 1);
    } else if (code > 0) {
        Proj_FileErrorBox(this, path && *path ? path : target,
                          action && *action ? action : "exporting data", code, 0);
    }
}

void ExpSheet_Run(pui::Wnd* frame, int kind, int variant, const char* caption) {
    // The sheet lives on the stack, so its destructor frees the job on both ways out.
    CExpDlg sheet(caption ? caption : "", frame);
    if (!sheet.PrepareExport(kind, variant, frame)) return;
    DOC_LIST* l = App_DocList();
    // The update level is opened only after the preparation succeeded, so the early return leaves
    // no bracket open.
    const int level = Proj_BeginUpdate(l);
    sheet.DoModal();
    Proj_EndUpdate(l, level, frame, 0);
}
