// The answer import driver: the run record, opening the source by its kind,
// stamping, test and file imports with their log, record stepping, typed
// import fields, the pending import and its completion at the project save.
#include "interchange/imp_run.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers/sdf.h"
#include "interchange/ado_db.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_scan.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "pmlformat/pml_file.h"
#include "project/doclist.h"
#include "project/projchange.h"
#include "project/projfile.h"
#include "project/projfile_hdr.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"
#include "util/progress.h"
#include "util/scanfile.h"
#include "interchange/pml_project.h"

using namespace rptutil;
using logtext::Cut;
using logtext::Fmt;

// Runs as the last step of Imp_OpenSource, once the source is open and stamped. Its toWorking
// argument is nonzero only for an SQL source.
int Imp_IndexSource(IMPORT_RUN* run, void* window, int noSamples, int toWorking);

namespace {

// One value per public operation that can put an error on the stack, passed to Refuse, Report,
// Fail and Leave so the stack tells where the error arose. The high byte is the module, so 0x6A37
// belongs to module 0x6A and the rest to 0x69.
enum : uint16_t {
    kSrcNewRun = 0x6901,
    kSrcOpen = 0x6902,
    kSrcStamp = 0x6907,
    kSrcFreeRun = 0x6908,
    kSrcNextRecord = 0x6909,
    kSrcParse = 0x6917,
    kSrcAssign = 0x6918,
    kSrcFieldIndex = 0x6919,
    kSrcSplitIndex = 0x691A,
    kSrcLogHeader = 0x691B,
    kSrcFinish = 0x691C,
    kSrcRun = 0x6A37,
};
// The one import waiting for the project save, null when there is none. Imp_Run sets it for a file
// import; Imp_TakePending, Imp_AbandonPending and Imp_FreeRun clear it. The answer source
// callbacks compare their run with it to tell a pending import from a run that is merely open.
IMPORT_RUN* gPending;

// Indexed by the import kind, so the order must follow the kind numbers 1 to 10. Entry 0 only
// fills the place of kind 0, which Imp_KindName answers with an empty text. A row takes at most 22
// characters and its terminator.
const char kKindNames[11][23] = {"",
                                 "Typewell Data",
                                 "Zentriq Project",
                                 "Comma-Separated ASCII",
                                 "Fixed-Field ASCII",
                                 "SQL Database",
                                 "Access .mdb Database",
                                 "Wexform Data",
                                 "Pollmark File",
                                 "Diskvane Data",
                                 "Optiread File"};
// Entries 0 to 10 go by kind, 11 is the tab variant of the delimited kind, and 12 answers a kind
// out of range. A new kind therefore shifts the last two, whose indexes Imp_KindShortName holds as
// plain numbers.
const char kShortNames[13][17] = {"<Pick One>",  "Typewell", "Survey Project", "Comma-Delimited",
                                  "Fixed-field", "SQL",      "Access",         "Wexform",
                                  "Pollmark",    "Diskvane", "Optiread",       "Tab-Delimited",
                                  "<Pick One>"};

void Add(IMPORT_RUN* run, const std::string& text) {
    run->log.AddStrs(text.c_str(), int32_t(text.size()));
}

bool IsDb(const IMPORT_RUN* r) {
    return (r->flags & (IMP_RUN_SQL | IMP_RUN_MDB)) != 0;
}

// The form source of a database's forms: the database (the file's name
// without its folder, a server's catalog, a data source's name) and the
// table, as "name:table".
std::string DbSourceName(const IMPORT_RUN* r) {
    // The working map is read, not the automatic one, because it holds the connection parameters
    // the import sheet edits.
    const IMPORT_MAP* m = &r->working;
    std::string name;
    if (Imp_RunKind(r) == IMP_KIND_MDB)
        name = r->path ? r->path : "";
    else if (ImpMap_ServerType(m) == 6)
        name = ImpMap_Param(m, 5); // the data link file
    else if (*ImpMap_Param(m, 4))
        name = ImpMap_Param(m, 4); // the catalog of a server
    else
        name = ImpMap_Param(m, 1);
    // Both kinds of slash end a folder, so C:\data\survey.mdb leaves survey.mdb. A name without a
    // slash stays whole.
    const size_t cut = name.find_last_of("/\\");
    if (cut != std::string::npos) name.erase(0, cut + 1);
    const ADO_DB* db = r->db;
    // The current table is numbered from 1 and the packed names from 0, hence the minus one. A
    // number out of range gives the database name alone.
    const char* table = db && db->currentTable >= 1 && db->currentTable <= db->tableCount
                            ? PACKEDSTR::GetStr(db->tableNames, db->currentTable - 1)
                            : nullptr;
    // With survey.mdb and the table Answers the result is survey.mdb:Answers. When the database
    // name is empty the table stands alone, without the colon.
    if (table && *table) name += (name.empty() ? "" : ":") + std::string(table);
    return name;
}

// The line of the form-number field a table's records were read in the
// order of (and so numbered by), when no question takes it: its match as
// the form number is a key only for a keyed import, and has no column of
// answers whose line would name it.
void LogOrderField(IMPORT_RUN* run) {
    const int field = run->db ? run->db->orderField : 0;
    const IMPORT_MAP& m = run->working;
    // The order field is numbered from 1, and 0 means the records were not read in the order of a
    // field. The bound is checked against the map because the entry is looked up there.
    if (field < 1 || field > m.fieldCount || !m.fields) return;
    const IMPORT_FIELD& f = m.fields[field - 1];
    if ((f.flags & IMP_FLD_ASSIGNED) && f.question >= 0) return;
    Add(run, Fmt("%d\tForm Number order\t0\r\n", field));
}

// A null path gives 0, which the callers take as no time known.
uint64_t WriteTime(const char* path) {
    uint64_t t = 0;
    if (path) pbase::GetWriteTime(path, t);
    return t;
}

// ---- the answer source of an open run (mode 3) ----

int SrcFormCount(void* src) {
    // Imp_OpenSource registers the run as answer source long before it can become pending. Until
    // then the count is that of the project's own database, as if no import were there.
    auto* run = static_cast<IMPORT_RUN*>(src);
    if (run == gPending) return Imp_GetFormCount();
    ANS_DB* db = Ans_ProjectDb();
    return db ? db->formCount : 0;
}
// The save that completes a pending import stops at a cancel, leaving the
// project file and the project as they were (the save's failure path drops
// the pending import).
bool SaveCancelled() {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    return fp && fp->StopIfCancelled();
}

int SrcFindForm(void* src, int n, int q, int p, int* record) {
    auto* run = static_cast<IMPORT_RUN*>(src);
    if (record) *record = 0;
    // The save looks up forms again and again, so testing here lets a Cancel take effect in the
    // middle of a long save. The error on the stack is returned in place of a lookup result.
    if (run == gPending && SaveCancelled()) return TopErr(U());
    if (run == gPending) return Imp_PendingFindForm(run, n, q, p, record);
    return -1; // the database answers
}
int SrcReadAns(void* src, int q, int p, int record, int n, void* value, int) {
    auto* run = static_cast<IMPORT_RUN*>(src);
    return Imp_PendingReadAns(run, q, p, record, n, value);
}
int SrcEditFlags(void*, uint32_t* flags) {
    if (flags) *flags = 0;
    return 0;
}
void SrcBeginField(void* src, int q, int p) {
    // Only the pending import counts mismatches by question and part. The counters start at zero
    // here and SrcEndField turns them into a log line, so the calls must come in pairs around the
    // answers of one field.
    if (src != gPending) return;
    Imp_ResetMismatches();
    gPending->countedQst = int16_t(q);
    gPending->countedPart = int16_t(p);
}
void SrcEndField(void* src, int q, int p) {
    if (src == gPending) Imp_LogQstMismatches(q, p);
}

// Handed with the run to Ans_SetImportSource, which gives the run back to each callback as src.
// The run must therefore outlive the registration, and Imp_FreeRun withdraws it before the record
// is freed.
const ANS_SOURCE_OPS kSourceOps = {SrcFormCount, SrcFindForm,   SrcReadAns,
                                   SrcEditFlags, SrcBeginField, SrcEndField};

// Closes what the run reads from but keeps its questionnaire, documents, map and log.
// Imp_FinishPending calls it and Imp_FreeRun calls it again for the same run, so the pointers are
// written back or cleared after each release.
void CloseSources(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    // The scanner was created over run->file, so it has to go before the file is deleted.
    SCANFILE* sf = run->scan;
    DestroySF(&sf);
    run->scan = sf;
    delete run->file;
    run->file = nullptr;
    if (SURVEY_DATA_FILE* f = run->sdf) {
        Ans_SdfClose(&f, 0);
        run->sdf = f;
    }
    if (run->ansDb) {
        Ans_CloseDbFile(run->ansDb);
        ANS_DB* db = run->ansDb;
        Ans_FreeDb(&db);
        run->ansDb = db;
    }
    (void)u;
}

} // namespace

// The text is static, so the caller must not free it; run->kindName simply points at it. The tab
// setting matters for the delimited kind alone.
const char* Imp_KindName(int kind, int tab) {
    if (kind == IMP_KIND_DELIMITED && tab) return "Tab-Delimited ASCII";
    return kind >= 1 && kind <= 10 ? kKindNames[kind] : "";
}

const char* Imp_KindShortName(int kind, int tab) {
    if (kind == IMP_KIND_DELIMITED && tab) return kShortNames[11];
    return kind >= 0 && kind <= 10 ? kShortNames[kind] : kShortNames[12];
}

// Builds an empty run for one kind of source. The holder is set only when everything succeeded, so
// after a failure it still has its former value and the error is on the stack. The fixed-field
// kind is refused like a number out of range.
void Imp_NewRun(IMPORT_RUN** holder, int kind, int tab) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNewRun)) return;
    if (!holder) return Report(u, kSrcNewRun, 0xD002);
    if (kind < 1 || kind > 10 || kind == IMP_KIND_FIXED) return Report(u, kSrcNewRun, 0xD005);
    auto* run = AllocBlk<IMPORT_RUN>(u, sizeof(IMPORT_RUN));
    if (!run) return (void)Leave(u, kSrcNewRun);
    std::memset(static_cast<void*>(run), 0, sizeof *run);
    run->mu.Initialize(u);
    // The kind itself is the start of the flag word, and the bits added below tell the other
    // functions how to treat the source without asking for each kind by number.
    uint32_t f = uint32_t(kind);
    if (kind == IMP_KIND_DELIMITED) {
        if (tab) f |= IMP_RUN_TAB;
        f |= IMP_RUN_DELIMITED | IMP_RUN_NAMES_FIRST | IMP_RUN_TABLE;
    }
    switch (kind) {
    case IMP_KIND_TYPEWELL:
    case IMP_KIND_DISKVANE:
        f |= IMP_RUN_OWN_QSTNR | IMP_RUN_SDF;
        break;
    case IMP_KIND_PROJECT:
        f |= IMP_RUN_OWN_QSTNR | IMP_RUN_PROJECT;
        break;
    case IMP_KIND_WEBFORM:
        f |= IMP_RUN_WEBFORM;
        break;
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD:
        f |= IMP_RUN_TAGGED;
        break;
    case IMP_KIND_SQL:
        f |= IMP_RUN_SQL | IMP_RUN_TABLE;
        break;
    case IMP_KIND_MDB:
        f |= IMP_RUN_MDB | IMP_RUN_TABLE;
        break;
    default:
        break;
    }
    run->flags = f;
    run->kindName = Imp_KindName(kind, tab);
    // Both maps start empty and of the same kind. Imp_HasMatchups, the log and the import itself
    // go by the working map.
    ImpMap_Init(&run->working, kind);
    ImpMap_Init(&run->automatic, kind);
    Qst_InitPwdQst(&run->pwd);
    run->log.mu.Initialize(u);
    run->log.Initialize(0);
    // The steps above report failure only through the error stack, so one test after them all is
    // enough.
    if (Pending(u)) {
        ErrAside aside;
        u->ShoFree(reinterpret_cast<void**>(&run));
        return (void)Leave(u, kSrcNewRun);
    }
    *holder = run;
}

// The run keeps its own copy. The old copy is freed before the new one is made, so the caller must
// not pass run->path itself. A null run is ignored.
void Imp_SetSourcePath(IMPORT_RUN* run, const char* path) {
    if (!run) return;
    run->path = FreeBlk(U(), run->path);
    run->path = DupStr(U(), path);
}

// Opens the source by its kind, then stamps and indexes it, and registers the run as the answer
// source. Returns 0 or the first result that is not 0. On a failure the parts already opened stay
// in the run, and the caller still has to give it to Imp_FreeRun.
int Imp_OpenSource(IMPORT_RUN* run, void* window, int noSamples) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOpen)) return TopErr(u);
    if (!run) return Fail(u, kSrcOpen, 0xD003);
    const char* path = run->path ? run->path : "";
    int rc = 0;
    switch (Imp_RunKind(run)) {
    case IMP_KIND_TYPEWELL:
    case IMP_KIND_DISKVANE: {
        MV_FILETIME lw{}, cr{};
        // The header is read first, so a file that is not readable as this kind ends here with its
        // own result and the full open is not tried.
        rc = Ans_SdfReadHeader(path, &lw, &cr, nullptr, nullptr);
        if (rc == 0) {
            int damaged = 0;
            SURVEY_DATA_FILE* f = nullptr;
            QST_STORE* q = nullptr;
            DOC_LIST* d = nullptr;
            rc = Ans_SdfOpen(window, path, 1, &f, &damaged, &q, &d);
            // The pointers go into the run before the result is looked at, so Imp_FreeRun can
            // release them after a failed open too.
            run->sdf = f;
            run->qst = q;
            run->docs = d;
            // A form that does not read whole is not skipped: the file was
            // cut short or damaged, and none of it is imported.
            if (rc == 0 && damaged > 0) {
                run->damagedForms = damaged;
                // For a file cut short the run notes the form after the highest one read: with 41
                // as the highest, the import stopped at 42. The result is then 5, against 3 for
                // damage inside the file.
                if (f->cut) run->stopRecord = f->highest + 1;
                rc = f->cut ? 5 : 3;
            }
        }
        if (rc == 0) run->fileTime = WriteTime(path);
        break;
    }
    case IMP_KIND_PROJECT: {
        MV_FILETIME ft{};
        PROJ_FILE_HDR hdr{};
        int readOnly = 0, shared = 0;
        const int h = Proj_ReadFileHeader(path, &ft, &hdr, &readOnly, &shared);
        if (shared) {
            rc = 15; // the open project's own file
        } else if (h != 0 && h != -1) {
            rc = 12;
        } else {
            RCD_FILE ctx{};
            // The header read above is passed on here, and the file is opened only after the
            // project's own file and unusable headers were turned away.
            rc = Proj_OpenFileForRead(path, nullptr, &hdr, 0, &ctx);
            if (rc == 0) {
                // The two 32-bit halves are joined into one number: a high half of 1 and a low
                // half of 2 give 0x100000002. When the open left no time, the file's write time is
                // used instead.
                run->fileTime =
                    uint64_t(ctx.ftWrite.dwHighDateTime) << 32 | ctx.ftWrite.dwLowDateTime;
                if (run->fileTime == 0) run->fileTime = WriteTime(path);
                void* ans = nullptr;
                QST_STORE* q = nullptr;
                DOC_LIST* d = nullptr;
                rc = Proj_ReadFile(Proj_Get(), &ctx, window, PROJ_READ_IMPORT, &q, &ans, &d);
                run->qst = q;
                run->docs = d;
                run->ansDb = static_cast<ANS_DB*>(ans);
            }
        }
        break;
    }
    case IMP_KIND_DELIMITED:
    case IMP_KIND_WEBFORM: {
        // Until it is stored in run->file the object belongs to this block, so each early exit
        // deletes it. Afterwards CloseSources does.
        auto* f = new pbase::File;
        if (!f->Open(path, pbase::OpenMode::Read)) {
            delete f;
            rc = 15;
            break;
        }
        // An empty file ends with -1, before a scanner is made for it.
        if (f->Size() <= 0) {
            delete f;
            rc = -1;
            break;
        }
        // Stored before the scanner is created, so the file is still closed with the run when
        // CreateSF fails.
        run->file = f;
        run->fileTime = WriteTime(path);
        SCANFILE* sf = nullptr;
        rc = CreateSF(&sf, f);
        run->scan = sf;
        break;
    }
    case IMP_KIND_SQL:
    case IMP_KIND_MDB:
        // The connection dialog (or the sheet) connected and opened the table.
        if (!run->db) rc = Fail(u, kSrcOpen, 0xD011);
        break;
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD: {
        CPmlFile* pml = run->pml;
        // A run opened a second time gives up its earlier file object first; overwriting the
        // pointer would lose it.
        if (pml) FreePmlFileObject(&pml);
        const int made = CreatePmlFileObject(&pml);
        run->pml = pml;
        if (made != 0 || !pml) {
            rc = Fail(u, kSrcOpen, 0xD012);
            break;
        }
        rc = PmlProj_OpenSource(path, run->pml);
        QST_STORE* q = nullptr;
        DOC_LIST* d = nullptr;
        if (rc == 0) rc = PmlProj_Build(window, run->pml, 1, &q, &d);
        run->qst = q;
        run->docs = d;
        uint64_t t = 0;
        if (rc == 0) run->pml->GetFileTime(&t);
        run->fileTime = t;
        break;
    }
    default:
        return Fail(u, kSrcOpen, 0xD011);
    }
    // A callee may leave an error on the stack and still return 0. Taking the top error as the
    // result keeps such a source from being stamped and indexed.
    if (rc == 0 && Pending(u)) rc = TopErr(u);
    if (rc != 0) return rc;
    rc = Imp_StampSource(run);
    if (rc == 0) rc = Imp_IndexSource(run, window, noSamples, Imp_RunKind(run) == IMP_KIND_SQL);
    // The registration is made whatever the indexing returned, so from here on the run record must
    // end through Imp_FreeRun, which withdraws it.
    Ans_SetImportSource(&kSourceOps, run);
    return rc;
}

// Fills the short name and the date and time of the source. Database sources take the table's
// time, files their write time, and sources with their own questionnaire or tagged ones leave both
// empty and return 0. Since both are cleared first, a second call does not mix old and new values.
int Imp_StampSource(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcStamp)) return TopErr(u);
    if (!run) return Fail(u, kSrcStamp, 0xD003);
    std::memset(&run->stamp, 0, sizeof run->stamp);
    run->shortName[0] = 0;
    MV_FILETIME ft{};
    if (IsDb(run)) {
        if (run->db) {
            Ado_GetTableTime(run->db, &ft);
            // Twelve characters are kept, so survey.mdb:Answers becomes survey.mdb:A.
            std::snprintf(run->shortName, sizeof run->shortName, "%.12s",
                          DbSourceName(run).c_str());
        }
    } else if (run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED)) {
        return 0;
    } else {
        char folder[1024], name[1024], ext[1024];
        if (!u->ParseFileName(run->path, folder, name, ext)) {
            Pending(u) ? (void)Leave(u, kSrcStamp) : (void)0;
            // A path that does not parse is an error (14) only for a source whose first record
            // holds names. For the others the stamp stays empty and the result is 0.
            return (run->flags & IMP_RUN_NAMES_FIRST) ? 14 : 0;
        }
        std::snprintf(run->shortName, sizeof run->shortName, "%.12s",
                      (std::string(name) + ext).c_str());
        uint64_t t = 0;
        if (!pbase::GetWriteTime(run->path, t)) return 1;
        // Splits the 64-bit time into its low and high halves, the reverse of the joining in
        // Imp_OpenSource.
        ft = MV_FILETIME{uint32_t(t), uint32_t(t >> 32)};
    }
    // Without a time the stamp keeps the zeros set at the start.
    if (!IsFileTimeEmpty(&ft)) {
        int d, m, y, h, mi, s;
        SplitFileTime(&ft, &d, &m, &y, &h, &mi, &s, 0);
        Scale_SetDate(&run->stamp, d, m, y);
        Scale_SetTime(&run->stamp, h, mi, s, 0, 0);
    }
    return Pending(u) ? Leave(u, kSrcStamp) : 0;
}

// One assigned entry is enough, whatever its target. Imp_Run asks this first and returns -11 when
// there is none, before it touches the log.
int Imp_HasMatchups(const IMPORT_RUN* run) {
    if (!run || !run->working.fields) return 0;
    for (int i = 0; i < run->working.fieldCount; ++i)
        if (run->working.fields[i].flags & IMP_FLD_ASSIGNED) return 1;
    return 0;
}

// Words only negative codes. Zero and positive results give an empty text, and a negative code
// without a case, such as -5, gives the general one.
const char* Imp_ErrorText(int code) {
    switch (code) {
    case -1:
        return "Unable to open or use password file";
    case -2:
        return "Password question is missing or not a single-answer written scale.";
    case -3:
        return "Key setup is not importable as defined. See the log for exceptions to resolve.";
    case -4:
        return "Missing key question-field or question is multiple answer scale.";
    case -6:
        return "Import does not add any forms.";
    case -7:
        return "Password question does not have an import field.";
    case -8:
        return "Import cannot key on a multiple answer question.";
    case -9:
        return "Import cannot key on answers longer than 200 characters.";
    case -10:
        return "Key question does not have a designated import field.";
    case -11:
        return "There are no import field to survey project question matchups for transfering "
               "answers.";
    case -12:
        return "Into or From questionnaire is not set to a questionnaire.";
    default:
        return code < 0 ? "Unknown import error" : "";
    }
}

// ---- the log ----

void Imp_LogHeader(IMPORT_RUN* run, int test) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcLogHeader) || !run) return;
    if (Imp_RunKind(run) == IMP_KIND_SQL) {
        // The description never holds the password. It names the table
        // when the connection was described with it; else the table follows.
        char desc[251] = {};
        if (run->db) std::snprintf(desc, sizeof desc, "%s", run->db->description);
        std::string on = desc;
        const char* table = ImpMap_Param(&run->working, 8);
        // The table is added only when the description does not name it already, so it appears
        // once in the log.
        if (table && *table && on.find("using Table: ") == std::string::npos)
            on += std::string("\r\nusing Table: ") + table;
        Add(run, Fmt(test ? "Test log of SQL Import\r\n    would be on %s"
                          : "Log of SQL Import\r\n    on %s",
                     on.c_str()));
        // A table has no file time: the time it is read stands for it.
        Add(run, " read at " + logtext::FileTimeText(pbase::NowFileTime()) + "\r\n   into ");
    } else {
        Add(run, Fmt(test ? "Test log of %s Import\r\n    would be on file "
                          : "Log of %s Import\r\n    on file ",
                     run->kindName ? run->kindName : ""));
        Add(run, run->path ? run->path : "");
        Add(run, " " + logtext::FileTimeText(run->fileTime) + "\r\n   into ");
    }
    const logtext::PROJECT_SAVED proj = logtext::ProjectSaved();
    // An empty path means the project has no file yet, so there is no name or time to show and the
    // header ends here.
    if (proj.path.empty()) {
        Add(run, "the project, not saved yet\r\n\r\n");
        return;
    }
    Add(run, proj.path);
    Add(run, (proj.time ? " " + logtext::FileTimeText(proj.time) : std::string(", not saved yet")) +
                 "\r\n\r\n");
}

namespace {

// Part 0 is the question itself and is named by its scale. Every other part gets the same name
// whatever the scale is.
const char* ScaleKindName(const SCALE_RCD* sc, int part) {
    if (part != 0) return "Other___";
    switch (Scale_Kind(sc)) {
    case 1:
    case 4:
        return "Text";
    case 2:
        return "Number";
    case 3:
        return "Rating";
    case 6:
        return "Checkbox";
    case 7:
        return "DateTime";
    case 8:
        return "Ranked";
    default:
        return "?";
    }
}

std::string PositionText(const SCALE_RCD* sc, int pos) {
    if (Scale_IsOtherPos(sc, pos)) return "MO";
    if (Scale_IsNaPos(sc, pos)) return "MNA";
    return Fmt("M%d", pos);
}

// Text n belongs to bit n of run->mismatchReasons, so the order is fixed by the bits. With bits 3
// and 4 set (0x18) the log reads Too High; Too Low.
const char* const kReasons[13] = {
    "Not Usable",     "Undefined",      "Pattern",    "Too High", "Too Low",
    "Truncate @ 200", "Truncate @ 10k", "Not Usable", "Password", "Must Ans",
    "Too Many Boxes", "Miss Box/Other", "Multi Sep"};

} // namespace

// Writes the field, its target and its mismatches, separated by tabs. Field 7 going into rating
// question 12 labelled Age, with no mismatches, gives 7, then Q12 [Rating] Age, then 0. The
// counters are read but not reset here; that is left to the caller.
void Imp_LogFieldLine(IMPORT_RUN* run, int field, int question, int part, int extra) {
    if (!run || field <= 0) return;
    // The form's own targets (0 and -1) get a line only for Webform and table sources.
    if (question <= 0 && !(run->flags & (IMP_RUN_WEBFORM | IMP_RUN_TABLE))) return;
    const IMPORT_MAP& m = run->working;
    const IMPORT_FIELD* f = m.fields && field <= m.fieldCount ? &m.fields[field - 1] : nullptr;
    const int pos = f ? ExpFld_Box(*f) : 0;
    std::string line = Fmt("%d", field);
    if (part == 0 && f && (f->flags & IMP_FLD_S_MARK)) line += " S";
    QST_STORE* s = Qst_ProjectStore();
    if (question == -1) {
        line += "\tForm Number Key\t";
    } else if (question == 0) {
        static const char* const kParts[4] = {"\tForm Entry Document\t", "\tForm Source\t",
                                              "\tForm DateTime\t", "\tForm Unique ID\t"};
        // The mask keeps the index within the four names.
        line += kParts[part & 3];
    } else {
        const SCALE_RCD* sc = Qst_GetScale(s, question);
        char label[41] = {};
        if (const QST_RCD* r = Qst_Get(s, question)) Qst_GetRptLabelAnsi(r, label, 40);
        std::string marker;
        if (pos) marker = " -- " + PositionText(sc, pos);
        line += Fmt("\tQ%d [%s]%s %s\t", question, ScaleKindName(sc, part), marker.c_str(), label);
    }
    if (run->mismatchCount == 0) {
        line += "0";
    } else {
        line += Fmt("%ld mismatches (1st @ %ld).  Reason(s): ", long(run->mismatchCount),
                    long(run->firstMismatch));
        bool first = true;
        for (int b = 0; b < 13; ++b)
            if (run->mismatchReasons & (1u << b)) {
                if (!first) line += "; ";
                line += kReasons[b];
                first = false;
            }
    }
    line += "\r\n";
    // Written answers whose question takes a single line lose their line
    // breaks on the way in: the log says in how many.
    if (question > 0 && run->joinedCount > 0)
        line += Fmt("\tline breaks joined in %ld answer%s of Q%d\r\n", long(run->joinedCount),
                    run->joinedCount == 1 ? "" : "s", question);
    Add(run, line);
    if (!extra || question <= 0 || part != 0 || !m.fields) return;
    const SCALE_RCD* sc = Qst_GetScale(s, question);
    // Entry field - 1 is the one just logged, so index field is the one after it. When fields 4, 5
    // and 6 hold the boxes of one question, the line of field 4 carries the counts and fields 5
    // and 6 follow with their positions only.
    for (int k = field; k < m.fieldCount; ++k) {
        const IMPORT_FIELD& e = m.fields[k];
        if (!(e.flags & IMP_FLD_ASSIGNED) || e.question != question || ExpFld_Part(e) != 0)
            continue;
        std::string l = Fmt("%d", k + 1);
        if (e.flags & IMP_FLD_S_MARK) l += " S";
        l += Fmt("\tQ%d -- %s\t\r\n", question, PositionText(sc, ExpFld_Box(e)).c_str());
        Add(run, l);
    }
}

// ---- running ----

int Imp_NextRecord(IMPORT_RUN* run, int record, int direction, int mustAnswer, int password,
                   int key, int all) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNextRecord) || !run) return 0;
    const int n = run->recordCount;
    const bool ok = direction > 0   ? record >= 0 && record <= n
                    : direction < 0 ? record >= 1 && record <= n + 1
                                    : record >= 1 && record <= n;
    if (!ok) return Report(u, kSrcNextRecord, 0xD005), 0;
    // Imp_IsRejected has one argument for both, so asking for all rejections includes those of the
    // key.
    auto passes = [&](int r) { return !Imp_IsRejected(run, r, mustAnswer, password, key || all); };
    if (direction == 0) return passes(record) ? record : 0;
    for (int r = record + (direction > 0 ? 1 : -1); r >= 1 && r <= n; r += direction > 0 ? 1 : -1)
        if (passes(r)) return r;
    return 0;
}

// The run's map index freed (the run's fields are packed: through a local).
static void DropMapIndex(IMPORT_RUN* run) {
    IMPORT_MAP_INDEX* x = run->mapIndex;
    ImpMap_FreeIndex(&x);
    run->mapIndex = x;
}

// A test converts every assigned field of every accepted record just to count mismatches. A file
// import stores no answers here: it adds a history entry, marks the project changed and leaves the
// run pending, and the project save then reads the answers through the source callbacks. Returns
// 0, -11 without matchups, or the result of the scans; other errors are on the stack.
int Imp_Run(IMPORT_RUN* run, void* window, int test, std::string* out1, std::string* out2) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRun)) return 0;
    if (!run) return Fail(u, kSrcRun, 0xD003), 0;
    if (!out1 || !out2) return Fail(u, kSrcRun, 0xD002), 0;
    if (!Imp_HasMatchups(run)) return -11;
    // The log starts anew with each run, so a file import after a test does not repeat the test's
    // lines.
    run->log.DeAlloc();
    run->log.Initialize(0);
    Imp_LogHeader(run, test);
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // The progress display is started here only when there is a window and nobody started it
    // before. Only then is it ended here, so a caller's own display stays up.
    const bool started = fp && window && !fp->IsStarted();
    if (started)
        fp->StartFP(static_cast<MV_HWND>(window), 1, test ? "Test Import" : "File Import", "",
                    run->path ? run->path : "");
    out1->clear();
    out2->clear();
    // The working map may have been edited since the last run, and an index answers for the
    // entries it was made from, so it is made again each time.
    DropMapIndex(run);
    run->mapIndex = ImpMap_MakeIndex(&run->working);
    int rc = Imp_RunScans(run, window, test, -999, out1, out2);
    Imp_LogPasswords(run, &run->log);
    // The checks are logged in steps: must-answer only when the password setup is in order, keying
    // only when must-answer is too. A failed step is thus the last one in the log.
    if (run->pwdStatus == 0) {
        Imp_LogMustAnswer(run, &run->log);
        if (run->mustStatus == 0) Imp_LogKeying(run, &run->log);
    }
    if (rc == 0 && !Pending(u)) {
        if (test) {
            Add(run, "\r\nIMPORT FIELD\tINTO\tMISMATCHES\r\n\r\n");
            LogOrderField(run);
            const IMPORT_MAP& m = run->working;
            const bool anyTarget = (run->flags & (IMP_RUN_WEBFORM | IMP_RUN_TABLE)) != 0;
            for (int k = 0; m.fields && k < m.fieldCount && !rc && !Pending(u); ++k) {
                const IMPORT_FIELD& f = m.fields[k];
                // A source that is neither Webform nor a table shows only its fields going into
                // questions, the same limit Imp_LogFieldLine sets.
                if (!(f.flags & IMP_FLD_ASSIGNED) || (!anyTarget && f.question <= 0)) continue;
                Imp_ResetMismatches();
                // Imp_ResetMismatches works on the pending import, and a run under test is not
                // that one. Its own counters are therefore cleared here, once for each field.
                run->mismatchCount = 0;
                run->firstMismatch = 0;
                run->mismatchReasons = 0;
                run->joinedCount = 0;
                if (fp && fp->IsStarted()) fp->ResetBogey(run->recordCount);
                // Records that fail any of the checks are passed over, so their cells do not add
                // to the mismatches. Each field goes through all the records again, because a log
                // line holds the counts of one field.
                for (int r = Imp_NextRecord(run, 0, 1, 1, 1, 1, 1); r > 0 && !rc;
                     r = Imp_NextRecord(run, r, 1, 1, 1, 1, 1))
                    if ((rc = Imp_ScanStep(r)) == 0)
                        Imp_ConvertForLog(run, r, f.question, ExpFld_Part(f));
                if (!rc) Imp_LogFieldLine(run, k + 1, f.question, ExpFld_Part(f), 0);
            }
            if (!rc) Imp_LogDispositions(run, &run->log);
        } else {
            PROJ_HIST_ENTRY e{};
            Proj_InitImportHist(u, &e, ImpMap_Kind(&run->working),
                                (run->flags & IMP_RUN_TAB) ? 1 : 0);
            if (IsDb(run)) {
                char desc[1001] = {};
                if (run->db) std::snprintf(desc, sizeof desc, "%s", run->db->description);
                e.text = DupStr(u, desc);
            } else {
                // A file source is recorded by its path and time. A database source has its
                // connection description as text and no second time.
                e.text = DupStr(u, run->path ? run->path : "");
                e.secondTime = run->fileTime;
            }
            // The entry is added before the save has happened. Imp_AbandonPending takes it out
            // again when the import does not go through.
            Proj_AddImportHist(Proj_History(Proj_Get()), &e);
            Proj_SetChanged(1);
            gPending = run;
            Imp_BeginPending(run);
        }
    }
    if (started) fp->EndFP();
    // Only a pending save reads the run's cells after it.
    if (run != gPending) DropMapIndex(run);
    if (Pending(u)) {
        Leave(u, kSrcRun);
        return rc;
    }
    return rc;
}

// ---- typed import fields ----

int Imp_ParseFieldText(IMPORT_RUN* run, int question, const char* text, int* field, int* rMark,
                       int* sMark) {
    MORVELL_UTIL* u = U();
    if (field) *field = 0;
    if (rMark) *rMark = 0;
    if (sMark) *sMark = 0;
    if (Refuse(u, kSrcParse)) return 0;
    if (!run || !text) return Fail(u, kSrcParse, 0xD003), 0;
    if (std::strlen(text) > 79 || Imp_RunKind(run) == IMP_KIND_FIXED)
        return Fail(u, kSrcParse, 0xD005), 0;
    const std::string t = logtext::Trimmed(text);
    std::string lower = t;
    for (char& c : lower)
        c = char(std::tolower(uint8_t(c)));
    if (t.empty() || lower == "auto") return 0;
    const bool delimited = (run->flags & IMP_RUN_DELIMITED) != 0;
    const bool web = (run->flags & IMP_RUN_WEBFORM) != 0;
    const SCALE_RCD* sc = question > 0 ? Qst_GetScale(Qst_ProjectStore(), question) : nullptr;
    long n = 0;
    int r = 0, s = 0;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            // Digits are added only while the number is below 100000, so it stays below a million
            // and cannot overflow however many are typed. It still fails the test against the
            // field count if it is too large for the source.
            if (n < 100000) n = n * 10 + (c - '0');
        } else if (c == ' ') {
            // Spaces are skipped anywhere, so 1 2 reads as 12.
            continue;
        } else if (c == 'R' || c == 'r') {
            if (!delimited || question <= 0) return delimited ? -1 : -4;
            // The count before the increment is tested, so a second R is refused.
            if (r++) return -1;
        } else if (c == 'S' || c == 's') {
            if (!delimited && !web) return -4;
            if (question <= 0) return -1;
            if (!sc || Scale_Kind(sc) != SC_CHECKBOX || !Scale_IsMulti(sc)) return -3;
            if (s++) return -1;
        } else if (std::isalpha(uint8_t(c)) && !delimited && !web) {
            return -4;
        } else {
            return -1;
        }
    }
    if (n < 1) return -1;
    if (n > run->fieldCount) return -4;
    if (field) *field = int(n);
    if (rMark) *rMark = r;
    if (sMark) *sMark = s;
    return 0;
}

// Puts one typed field into the working map, replacing whatever entry the field had. Returns the
// codes of Imp_ParseFieldText, and -2 for a field already taken according to the bitmap. An empty
// or auto text changes nothing and returns 0.
int Imp_AssignField(IMPORT_RUN* run, int question, int part, int position, const char* text,
                    uint8_t* used) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAssign)) return 0;
    int field = 0, r = 0, s = 0;
    const int rc = Imp_ParseFieldText(run, question, text, &field, &r, &s);
    if (rc != 0 || field == 0 || Pending(u)) return Pending(u) ? Leave(u, kSrcAssign) : rc;
    // The bitmap counts from 0 while fields count from 1: field 10 is bit 1 of byte 1. Two
    // questions typed with the same field are caught here, before the map is touched. A null
    // bitmap skips the test.
    if (used && (used[(field - 1) / 8] & (1u << ((field - 1) % 8)))) return -2;
    if (used) Imp_SetSlotBit(used, field - 1, 1);
    IMPORT_MAP& m = run->working;
    // The map is sized to the source's full field count at once, so the later fields find their
    // entries without another resize.
    if (m.fieldCount < field &&
        !ImpMap_SizeFields(&m, run->fieldCount < field ? field : run->fieldCount))
        return Leave(u, kSrcAssign);
    IMPORT_FIELD& f = m.fields[field - 1];
    const bool web = (run->flags & IMP_RUN_WEBFORM) != 0;
    // A source with its own questionnaire gives every part the number 0 in the entry, whatever
    // part was asked for.
    const int p = (run->flags & IMP_RUN_OWN_QSTNR) ? 0 : part;
    uint16_t flags =
        uint16_t((p & EXP_FLD_PART_MASK) | ((position & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) |
                 IMP_FLD_ASSIGNED);
    if (r) {
        flags |= IMP_FLD_R_MARK;
        m.flags |= IMP_MAP_HAS_R;
    }
    // A Webform source accepts a typed S, but the entry does not record it.
    if (s && !web) flags |= IMP_FLD_S_MARK;
    f.question = int16_t(question);
    f.flags = flags;
    return 0;
}

// ---- field numbers of a source with its own questionnaire ----

int Imp_FieldIndex(IMPORT_RUN* run, int question, int part) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFieldIndex)) return 0;
    if (!run || run->fieldCount < 5) return Fail(u, kSrcFieldIndex, 0xD011), 0;
    const int n = run->fieldCount;
    if (question == -1) return n;
    if (question == 0) {
        if (part < 0 || part > 3) return Fail(u, kSrcFieldIndex, 0xD005), 0;
        return n - 4 + part;
    }
    if (question > n - 5 || question < -1) Report(u, kSrcFieldIndex, 0xD005);
    return question;
}

// The reverse of Imp_FieldIndex. With 25 fields, field 20 gives question 20, field 22 gives
// question 0 and part 1, and field 25 gives question -1. Returns 1, or 0 with an error when the
// field is out of range. Either output may be null.
int Imp_SplitFieldIndex(IMPORT_RUN* run, int field, int* question, int* part) {
    MORVELL_UTIL* u = U();
    if (question) *question = 0;
    if (part) *part = 0;
    if (Refuse(u, kSrcSplitIndex)) return 0;
    if (!run || run->fieldCount < 5) return Fail(u, kSrcSplitIndex, 0xD011), 0;
    const int n = run->fieldCount;
    if (field < 1 || field > n) return Fail(u, kSrcSplitIndex, 0xD005), 0;
    if (field <= n - 5) {
        if (question) *question = field;
    } else if (field == n) {
        if (question) *question = -1;
    } else if (part) {
        *part = field - (n - 4);
    }
    return 1;
}

// ---- the pending import ----

IMPORT_RUN* Imp_Pending() {
    return gPending;
}

// Drops what the save no longer needs and starts the mismatch table of the log, to which
// Imp_LogQstMismatches adds a line for each mapped question and part.
void Imp_BeginPending(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (!run) return;
    Imp_DropQuickReaders(run);
    if (!(run->flags & IMP_RUN_TAGGED) && run->qst) {
        // The scales are taken out of the store before it is freed, so they live on in the run
        // until Imp_FreeRun. A tagged source keeps its whole store.
        run->scales = run->qst->scales;
        run->qst->scales = nullptr;
        QST_STORE* q = run->qst;
        Qst_FreeStore(&q);
        run->qst = q;
    }
    run->samples = FreeBlk(u, run->samples);
    run->laterSamples = FreeBlk(u, run->laterSamples);
    run->firstMismatch = 0;
    if ((run->flags & IMP_RUN_WEBFORM) && run->fieldNames) {
        const int n = PACKEDSTR::FindUnsorted(run->fieldNames, "FDOC", 0);
        // The search counts from 0 and is negative when nothing is found; the field is kept
        // counting from 1, so index 3 becomes field 4 and 0 means there is none.
        run->docField = n >= 0 ? n + 1 : 0;
    }
    Add(run, "\r\nIMPORT FIELD\tINTO\tMISMATCHES\r\n\r\n");
    LogOrderField(run);
}

// While an import is pending this is the count after the import: 200 forms before and 35 added
// give 235. Without one it is the count of the project's database, or 0 when there is no database.
int Imp_GetFormCount() {
    IMPORT_RUN* run = gPending;
    if (!run) {
        ANS_DB* db = Ans_ProjectDb();
        return db ? db->formCount : 0;
    }
    if (Ans_SdfOpenType() == 3 && run->sdf) return run->sdf->entries < 0 ? -1 : run->sdf->formCount;
    return run->formsBefore + run->formsAdded;
}

// Acts on the pending import only and does nothing without one.
void Imp_ResetMismatches() {
    if (IMPORT_RUN* run = gPending) {
        run->mismatchCount = 0;
        run->firstMismatch = 0;
        run->mismatchReasons = 0;
        run->joinedCount = 0;
        run->countedForm = 0;
    }
}

void Imp_LogQstMismatches(int question, int part) {
    IMPORT_RUN* run = gPending;
    if (!run) return;
    int field = 0;
    // A question or part without an import field gets no line. The counters are reset in either
    // case, so nothing carries over to the next field.
    if (Imp_MapEntry(run, question, part, &field)) Imp_LogFieldLine(run, field, question, part, 1);
    Imp_ResetMismatches();
}

// Completes the log of the pending import and closes its source. The run stays pending, so that
// the caller can still fetch it with Imp_TakePending. Returns 0, also when nothing is pending, or
// the error on the stack.
int Imp_FinishPending() {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFinish)) return TopErr(u);
    IMPORT_RUN* run = gPending;
    if (!run) return 0;
    // The last point a Cancel stops the import at: what follows is quick
    // and puts the new file in place.
    if (SaveCancelled()) return TopErr(u);
    if (FILE_PROGRESS* fp = Proj_GetFileProgress()) fp->AllowCancel(0);
    DOC_LIST* docs = static_cast<DOC_LIST*>(Proj_Get()->slot[PS_DOC_LIST]);
    const IMPORT_MAP& m = run->working;
    if (m.intoQstnr > 0) {
        const DOCUMENT* d = Proj_GetDoc(docs, m.intoQstnr);
        Add(run, Cut(Fmt("\r\nAdded unknown forms into D%d: %s", m.intoQstnr,
                         d && d->name ? d->name : ""),
                     80) +
                     "\r\n");
    }
    // Delimited and Webform sources get no From line. For the others the number is looked up in
    // the source's own documents, not in those of the project.
    if (!(run->flags & (IMP_RUN_DELIMITED | IMP_RUN_WEBFORM)) && m.fromQstnr > 0) {
        const DOCUMENT* d = run->docs ? Proj_GetDoc(run->docs, m.fromQstnr) : nullptr;
        Add(run, Cut(Fmt("\r\nFrom D%d: %s", m.fromQstnr, d && d->name ? d->name : ""), 80));
    }
    Imp_LogDispositions(run, &run->log);
    // The log is complete by now, and the source file is let go before the save goes on. The
    // documents used above are kept until Imp_FreeRun.
    CloseSources(run);
    return Pending(u) ? Leave(u, kSrcFinish) : 0;
}

// Looks up the entry of a target and part at answer position 0, through the index rather than the
// map because it is asked for cell after cell. A null run is treated as an empty map.
IMPORT_FIELD* Imp_MapEntry(const IMPORT_RUN* run, int target, int part, int* field) {
    if (!run) return ImpMap_FindField(nullptr, target, part, 0, field);
    return ImpMap_IndexedField(run->mapIndex, &run->working, target, part, field);
}

// Passes the run to the caller, who must then free it. The history entry stays, so this is the way
// out after a save that succeeded.
IMPORT_RUN* Imp_TakePending() {
    IMPORT_RUN* run = gPending;
    gPending = nullptr;
    return run;
}

// The way out when the save failed or was cancelled: it also removes the history entry Imp_Run
// added. It drops the last entry, so no other import may be recorded in between. The caller gets
// the run and must free it.
IMPORT_RUN* Imp_AbandonPending() {
    IMPORT_RUN* run = gPending;
    gPending = nullptr;
    if (run) {
        ErrAside aside;
        Proj_DropLastImportHist(Proj_History(Proj_Get()));
    }
    return run;
}

// Releases everything the run owns and clears the holder. A null holder or an empty one is
// ignored. Many pointers go through a local variable because the fields of the run are packed and
// their addresses cannot be passed on.
void Imp_FreeRun(IMPORT_RUN** holder) {
    MORVELL_UTIL* u = U();
    if (!holder || !*holder) return;
    IMPORT_RUN* run = *holder;
    if (Refuse(u, kSrcFreeRun)) return;
    // Cleared first, so that no callback or log function finds a half-freed run as the pending
    // one.
    if (run == gPending) gPending = nullptr;
    run->samples = FreeBlk(u, run->samples);
    run->laterSamples = FreeBlk(u, run->laterSamples);
    Qst_ClosePwdValues(&run->pwd, 1);
    CloseSources(run);
    run->path = FreeBlk(u, run->path);
    if (ADO_DB* db = run->db) {
        Ado_FreeDb(&db);
        run->db = db;
    }
    run->fieldNames = FreeBlk(u, run->fieldNames);
    if (run->pml) {
        run->pml->Close(1);
        CPmlFile* pml = run->pml;
        FreePmlFileObject(&pml);
        run->pml = pml;
        PmlProj_FreeMaps();
    }
    if (run->qst) {
        // The store would free its scales along with itself. They are moved to the run first and
        // freed once, below, which also covers a pending run whose scales were moved earlier by
        // Imp_BeginPending.
        if (!run->scales) run->scales = run->qst->scales;
        run->qst->scales = nullptr;
        QST_STORE* q = run->qst;
        Qst_FreeStore(&q);
        run->qst = q;
    }
    if (SCALE_LIST* l = run->scales) {
        Scale_FreeList(&l);
        run->scales = l;
    }
    if (DOC_LIST* d = run->docs) {
        Proj_FreeDocList(&d);
        run->docs = d;
    }
    for (int i = 0; i < 3; ++i)
        run->recordMarks[i] = FreeBlk(u, run->recordMarks[i]);
    run->matched = FreeBlk(u, run->matched);
    run->newIdMarks = FreeBlk(u, run->newIdMarks);
    run->keepIdMarks = FreeBlk(u, run->keepIdMarks);
    run->recordDocs = FreeBlk(u, run->recordDocs);
    // These are cleared with their sizes and not freed on their own.
    run->matchedBlock = run->docsBlock = nullptr;
    run->matchedBytes = run->docsBytes = 0;
    run->dispositions = FreeBlk(u, run->dispositions);
    if (IMP_CORRECTIONS* c = run->corrections) {
        ImpCorr_Free(&c);
        run->corrections = nullptr;
    }
    DropMapIndex(run);
    Imp_DropQuickReaders(run);
    ImpMap_Free(&run->working);
    ImpMap_Free(&run->automatic);
    Qst_FreePwdQst(&run->pwd);
    run->qstSettings = FreeBlk(u, run->qstSettings);
    run->log.DeAlloc();
    void* src = nullptr;
    // Only this run's own registration is withdrawn; if another run has registered since, it stays
    // the source. This has to come before the record is freed, since the callbacks would otherwise
    // be handed a dead pointer.
    if (Ans_ImportOps(&src) && src == run) Ans_SetImportSource(nullptr, nullptr);
    *holder = FreeBlk(u, run);
    Proj_SetChanged(4);
    Leave(u, kSrcFreeRun);
}
