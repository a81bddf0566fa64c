// The export job: creation, the target, counts and matchup cells, the form
// selection and the run with its dispatch to the writers.
#include "interchange/exp_job.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/log_text.h"
#include "answers/formsel.h"
#include "interchange/ado_db.h"
#include "platform/base/files.h"
#include "pmlformat/pml_file.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// Codes passed to the error-status calls to tell which function raised an entry. The high byte is
// the module (0x69 or 0x6A), the low byte the function, so each value has to stay distinct.
enum : uint16_t {
    kSrcNew = 0x6A11,
    kSrcOpenTarget = 0x6A03,
    kSrcCheckCell = 0x6970,
    kSrcSetFld = 0x6A0F,
    kSrcPreCheck = 0x6978,
    kSrcRun = 0x6A4F,
    kSrcSelect = 0x6A50,
    kSrcFree = 0x6A12,
};

// One table for the whole program, not one per job. Its members are null until ExpJob_SetWriters
// fills them, which is why callers test a member before calling through it.
EXP_WRITERS gWriters{};

// A null scale gives false, so the form number and header fields, which have no scale, count as
// single-answer fields.
bool IsMultiBoxes(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

// The kind sits in the low four bits of the flag word. ExpJob_New puts it there, so a change to
// the flags has to leave those bits alone.
int Kind(const EXP_JOB* job) {
    return int(job->flags & EXP_JOB_KIND_MASK);
}

// The writers of the kinds another module writes.
bool HasWriter(const EXP_JOB* job) {
    // Looks only at what a run needs. The SQL kind's openTarget and preCheck are tested where they
    // are called, and the text and data file kinds pass because ExpJob_WriteFile writes them
    // without the table.
    switch (Kind(job)) {
    case EXP_KIND_PML:
        return gWriters.writeTagged != nullptr;
    case EXP_KIND_SQL:
        return gWriters.writeSql != nullptr && gWriters.matchKeys != nullptr;
    case EXP_KIND_MDB:
        return gWriters.createMdb && gWriters.defineMdbTable && gWriters.writeMdbForm;
    default:
        return true;
    }
}

// The job's blocks sit at 4-byte alignment: its pointers are freed through
// a holder of their own.
void FreePml(EXP_JOB* job) {
    CPmlFile* pml = job->pml;
    if (pml) FreePmlFileObject(&pml);
    job->pml = pml;
}

} // namespace

void ExpJob_SetWriters(const EXP_WRITERS* writers) {
    gWriters = writers ? *writers : EXP_WRITERS{};
}

const EXP_WRITERS& ExpJob_Writers() {
    return gWriters;
}

// ---- the job ----

void ExpJob_New(EXP_JOB** holder, int kind, void* document) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNew)) return;
    if (!holder) return Report(u, kSrcNew, 0xD002);
    // Kind 2 is refused because no export of that kind exists.
    if (kind != 1 && kind != 3 && kind != 4 && kind != 5 && kind != 6)
        return Report(u, kSrcNew, 0xD005);
    // The caller's holder is written only once the job is fully set up, so an early return leaves
    // it as it was.
    auto* job = AllocBlk<EXP_JOB>(u, sizeof(EXP_JOB));
    if (!job) return (void)Leave(u, kSrcNew);
    // The zeroing gives the null pointers and zero counts that the other methods test for. It has
    // to come before the Initialize and ExpMap_Init calls, whose work it would wipe out.
    std::memset(static_cast<void*>(job), 0, sizeof *job);
    job->mu.Initialize(u);
    job->document = document;
    // The flag word starts as the bare kind and the switch adds the feature bits: kind 1 ends as
    // 0x1 + 0x20 + 0x40 + 0x1000 = 0x1061. The SDF and PML kinds get no bit 12, so their field
    // count leaves out the form number, header and Other-text fields.
    uint32_t f = uint32_t(kind);
    switch (kind) {
    case EXP_KIND_TEXT:
        f |= EXP_JOB_TEXT | EXP_JOB_TEXT_OPTIONS | EXP_JOB_SPECIAL_FIELDS;
        break;
    case EXP_KIND_SDF:
        f |= EXP_JOB_SDF;
        break;
    case EXP_KIND_PML:
        f |= EXP_JOB_PML;
        break;
    case EXP_KIND_SQL:
        f |= EXP_JOB_SQL | EXP_JOB_SPECIAL_FIELDS;
        break;
    case EXP_KIND_MDB:
        f |= EXP_JOB_MDB | EXP_JOB_SPECIAL_FIELDS;
        break;
    }
    job->flags = f;
    ExpMap_Init(&job->working, kind);
    ExpMap_Init(&job->fresh, kind);
    job->log.mu.Initialize(u);
    job->log.Initialize(0);
    *holder = job;
    Leave(u, kSrcNew);
}

// A failure returns 0 just as success does and shows only on the error-status stack, so a caller
// has to look there as well as at the result.
int ExpJob_OpenTarget(EXP_JOB* job, void* sheet) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcOpenTarget)) return 0;
    if (!job) return Fail(u, kSrcOpenTarget, 0xD003), 0;
    switch (Kind(job)) {
    case EXP_KIND_PML: {
        // Drops the object of an earlier call, so opening the target again starts from a new one.
        FreePml(job);
        CPmlFile* pml = nullptr;
        const int made = CreatePmlFileObject(&pml);
        // Stored before the result is tested, so that whatever was created belongs to the job and
        // ExpJob_Free releases it even when this call fails.
        job->pml = pml;
        if (made != 0 || !pml) return Fail(u, kSrcOpenTarget, 0xD011), 0;
        const int rc = job->pml->New("Morvell.Zentriq50", 0);
        // The one failure of New passed on as a result, 1, instead of an error-status entry.
        if (rc == -6) return 1;
        if (rc != 0) return Fail(u, kSrcOpenTarget, 0xD011), 0;
        return 0;
    }
    case EXP_KIND_SQL:
        // The target table is indexed by the SQL writer's module.
        if (!gWriters.openTarget) return Fail(u, kSrcOpenTarget, 0xD011), 0;
        return gWriters.openTarget(job, sheet);
    case EXP_KIND_MDB:
        // Created once; a repeated call keeps the database object the job already has.
        if (!job->db) {
            ADO_DB* db = nullptr;
            Ado_NewDb(&db);
            job->db = db;
        }
        Leave(u, kSrcOpenTarget);
        return 0;
    // The text and data file kinds have nothing to open beforehand: their file is made during the
    // run.
    default:
        return 0;
    }
}

void ExpJob_SetTargetPath(EXP_JOB* job, const char* path) {
    if (!job) return;
    // The old path is freed before the new one is copied, so path must not point into
    // job->targetPath itself.
    job->targetPath = FreeBlk(U(), job->targetPath);
    job->targetPath = DupStr(U(), path);
}

// A map without a field list counts as having no matchups here, while ExpJob_NextField takes the
// same state to mean that every field belongs.
int ExpJob_HasMatchups(const EXP_JOB* job) {
    if (!job || !job->working.flds) return 0;
    for (int i = 0; i < job->working.fldCount; ++i)
        if (ExpFld_InUse(job->working.flds[i])) return 1;
    return 0;
}

int ExpJob_NextField(EXP_JOB* job, EXP_FIELD_WALK* w, int special) {
    QST_STORE* s = Qst_ProjectStore();
    if (!job || !s) return 0;
    const EXP_MAP& m = job->working;
    // The walk's q, part and box are the cursor from which the next call continues, so a caller
    // must not change them between calls.
    while (Qst_NextAnsFld(s, 1, 0, special, special, &w->q, &w->part, &w->box) == 1) {
        w->scale = w->q > 0 ? Qst_GetScale(s, w->q) : nullptr;
        if (m.flds && !ExpMap_FindFld(&m, w->q, w->part, 0, nullptr, 0)) continue;
        // Only the answer itself (part 0) is split; the Other text of the same question stays one
        // field.
        w->expanded = w->part == 0 && (m.flags & EXP_MAP_SPLIT_BOXES) && IsMultiBoxes(w->scale);
        w->positions = w->expanded ? Scale_GetAnsPosCount(w->scale) : 1;
        return 1;
    }
    return 0;
}

// Sums positions, not walk steps. With special fields, no field list and split boxes, a project
// with one multi-answer question of five boxes and no n/a or Other box gives 1 form number + 4
// header fields + 5 positions = 10.
int ExpJob_CountFields(EXP_JOB* job) {
    if (!job) return 0;
    EXP_FIELD_WALK w;
    int n = 0;
    const int special = (job->flags & EXP_JOB_SPECIAL_FIELDS) ? 1 : 0;
    while (ExpJob_NextField(job, &w, special))
        n += w.positions;
    return n;
}

// Checks the typed cell without changing the map. A result of 0 with *field at 0 means no field
// was chosen (empty, "auto" or a question without a scale); 0 with a positive *field is a valid
// number. out1 and out2 are only set to 0.
int ExpJob_CheckMatchupCell(EXP_JOB* job, int question, const char* cell, int* field, int* out1,
                            int* out2) {
    MORVELL_UTIL* u = U();
    if (out1) *out1 = 0;
    if (out2) *out2 = 0;
    if (field) *field = 0;
    if (Refuse(u, kSrcCheckCell)) return 0;
    if (!job || !cell || !field) return Fail(u, kSrcCheckCell, 0xD003), 0;
    // At most 79 characters pass, so the copy with its terminator fits text and is never cut
    // short.
    if (std::strlen(cell) >= 80) return Fail(u, kSrcCheckCell, 0xD005), 0;
    char text[80];
    std::snprintf(text, sizeof text, "%s", cell);
    u->TrimAnsiCrLf(text, 1);
    if (!text[0] || MORVELL_UTIL::StrCmpi(text, "auto") == 0) return 0;
    // A negative question number is checked against the scale of its positive counterpart.
    const int q = std::abs(question);
    const SCALE_RCD* sc = q ? Qst_GetScale(Qst_ProjectStore(), q) : nullptr;
    if (q && !sc) return 0;
    // The first character that is neither digit nor blank decides the result. "12R" gives -1 in a
    // text job and -4 in others; "3S" gives -3 for a question with a single-answer scale and -4
    // otherwise.
    for (const char* c = text; *c; ++c) {
        if (*c == ' ' || std::isdigit(static_cast<unsigned char>(*c))) continue;
        if (*c == 'R' || *c == 'r') return (job->flags & EXP_JOB_TEXT) ? -1 : -4;
        if (*c == 'S' || *c == 's') return sc && !IsMultiBoxes(sc) ? -3 : -4;
        return -1;
    }
    // Only digits and blanks are left, so no sign can occur and n <= 0 means zero was typed.
    // Reading stops at an inner blank: "3 7" gives field 3. A number too large for long is clamped
    // by strtol and fails the upper limit with -4.
    const long n = std::strtol(text, nullptr, 10);
    if (n <= 0) return -1;
    if (n > job->targetFieldCount) return -4;
    *field = int(n);
    return 0;
}

// Enters one cell's matchup in the working map. A blank cell changes nothing and gives 0; a number
// outside 1 to targetFieldCount gives -1.
int ExpJob_SetFldFromCell(EXP_JOB* job, int question, int part, int box, uint8_t* used,
                          const char* cell) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSetFld)) return 0;
    if (!job || !cell) return Fail(u, kSrcSetFld, 0xD003), 0;
    const char* c = cell;
    while (*c == ' ')
        ++c;
    if (!*c) return 0;
    const long n = std::strtol(c, nullptr, 10);
    if (n < 1 || n > job->targetFieldCount) return -1;
    EXP_MAP& m = job->working;
    if (!m.flds || n > m.fldCount) return Fail(u, kSrcSetFld, 0xD011), 0;
    int rc = 0;
    // used is an optional bitmap with one bit per target field, which the caller clears before the
    // first cell and sizes for targetFieldCount bits. Field 10 is byte 9 / 8 = 1, bit 9 % 8 = 1. A
    // field already taken gives -2.
    if (used) {
        uint8_t& byte = used[(n - 1) / 8];
        const uint8_t bit = uint8_t(1u << ((n - 1) % 8));
        if (byte & bit)
            rc = -2;
        else
            byte |= bit;
    }
    // Reached for a duplicate too: the later cell replaces the earlier matchup, and -2 only
    // reports it.
    EXP_FLD& e = m.flds[n - 1];
    e.question = int16_t(question);
    // The mask 0xF800 keeps the entry's upper five bits and clears the rest, so no part or box
    // bits of an earlier matchup mix with the new ones.
    e.flags = uint16_t((e.flags & 0xF800) | (part & EXP_FLD_PART_MASK) |
                       ((box & EXP_FLD_BOX_MASK) << EXP_FLD_BOX_SHIFT) | EXP_FLD_IN_USE);
    return rc;
}

int ExpJob_PreCheck(EXP_JOB* job, void* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPreCheck)) return 0;
    if (!job) return Fail(u, kSrcPreCheck, 0xD003), 0;
    // Only the SQL kind has something to check; the others go on at once.
    if (Kind(job) != EXP_KIND_SQL) return 1;
    if (!gWriters.preCheck) return Fail(u, kSrcPreCheck, 0xD011), 0;
    return gWriters.preCheck(job, window);
}

int ExpJob_SelectForms(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSelect)) return TopErr(u);
    if (!job) return Fail(u, kSrcSelect, 0xD003);
    job->formsToExport = 0;
    const int count = Ans_GetFormCount();
    if (count <= 0) return Leave(u, kSrcSelect);
    EXP_MAP& m = job->working;
    const bool sql = Kind(job) == EXP_KIND_SQL;
    // Marks and key of an earlier run are dropped first, as the form count, the map or the
    // selection may have changed since.
    job->formMarks = FreeBlk(u, job->formMarks);
    job->keyField = 0;
    if (sql) {
        // Form numbers start at 1 and index the marks directly, hence the extra byte; entry 0
        // stays unused.
        job->formMarks = AllocBlk<uint8_t>(u, long(count) + 1);
        if (!job->formMarks) return Leave(u, kSrcSelect);
        std::memset(job->formMarks, 0, size_t(count) + 1);
        if (m.flags & EXP_MAP_KEYED) {
            int q = 0, part = 0;
            // Header properties are question 0 with the part taken from the key: -4 gives part -2
            // - (-4) = 2, the time.
            if (m.keyQst >= -5 && m.keyQst <= -2) {
                part = -2 - m.keyQst; // -2 document, -3 creator, -4 time, -5 unique ID
            } else if (m.keyQst == -1) {
                q = -1;
            } else if (m.keyQst > 0) {
                const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), m.keyQst);
                if (!sc) return -2;
                if (IsMultiBoxes(sc)) return -3;
                q = m.keyQst;
            } else {
                return -2;
            }
            int index = 0;
            // The key must itself be matched to a target field, otherwise there is no column to
            // compare with.
            if (!ExpMap_FindFld(&m, q, part, 0, &index, 0)) return -4;
            job->keyField = int16_t(index);
        }
    }
    FORM_SEL* sel = nullptr;
    // Selection number 0 means no selection: the forms are then filtered by their status alone.
    if (m.formSel != 0) {
        sel = FormSel_Get(FormSel_ProjectList(), m.formSel);
        if (!sel) return Fail(u, kSrcSelect, 0xD011), 0;
        // A selection is evaluated only if it has not been yet, and the flag is read again because
        // testing forms needs the evaluated state.
        if (!(sel->flags & FORMSEL_EVALUATED)) {
            if (int rc = FormSel_Update(sel)) return rc;
            if (!(sel->flags & FORMSEL_EVALUATED)) return Fail(u, kSrcSelect, 0xD011), 0;
        }
    }
    for (int n = 1; n <= count; ++n) {
        if (sel) {
            // Negative means the form is not selected, 0 that it is; a positive value is an error
            // that ends the whole selection.
            const int t = FormSel_TestForm(sel, n);
            if (t < 0) continue;
            if (t > 0) return t;
        }
        if ((Ans_GetFormStatus(n) & FORM_STATUS_MASK) != 0) continue;
        if (sql) job->formMarks[n] = 1;
        ++job->formsToExport;
    }
    if (Pending(u)) return Leave(u, kSrcSelect);
    return job->formsToExport ? 0 : -6;
}

// Selects the forms, matches keys for SQL, writes through the kind's writer and, after a real run
// that succeeded, records it in the project history. A test run takes the same path without the
// progress window and the history entry.
int ExpJob_Run(EXP_JOB* job, void* window, int test, const char** context, const char** fileName) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRun)) return 0;
    if (!job) return Fail(u, kSrcRun, 0xD003), 0;
    if (!context || !fileName) return Fail(u, kSrcRun, 0xD002), 0;
    const int kind = Kind(job);
    if (kind == EXP_KIND_SQL && !ExpJob_HasMatchups(job)) return -1;
    // The kinds another module writes fail here, before the log, until it
    // installs its writers.
    if (!HasWriter(job)) return Fail(u, kSrcRun, 0xD011);
    ExpJob_LogHeader(job, test);
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    bool started = false;
    // A progress window that is already running belongs to someone else. started remembers whether
    // this call opened it, so that only then is it closed at the end.
    if (!test && window && fp && !fp->IsStarted()) {
        fp->StartFP(static_cast<MV_HWND>(window), 1, "File Export", "",
                    job->targetPath ? job->targetPath : "");
        started = true;
        // The writers that stop at their forms leave the target as it was:
        // a file is put in place only when whole, the SQL rows go in one
        // transaction.
        if (kind != EXP_KIND_PML) fp->AllowCancel(1);
    }
    *context = nullptr;
    *fileName = nullptr;
    // From here on failures travel in rc rather than by an early return, so that the history
    // strings are freed and the progress window is closed on every path.
    int rc = ExpJob_SelectForms(job);
    if (!rc && kind == EXP_KIND_SQL) {
        // Has to follow ExpJob_SelectForms, which sets up the form marks and the key field.
        rc = gWriters.matchKeys(job);
        // Logged even when the matching failed, since the text for -7 sends the user to the log
        // for the exceptions.
        ExpJob_LogKeying(job);
        if (!rc) *context = "";
    }
    PROJ_HIST_ENTRY hist{};
    const EXP_MAP& m = job->working;
    if (!rc && !test) {
        Proj_InitDataExpHist(u, &hist, ExpMap_Kind(&m), (m.flags & EXP_MAP_TAB) != 0,
                             (m.flags & EXP_MAP_PML20) != 0);
        hist.secondTime = logtext::ProjectSaved().time;
        if (kind == EXP_KIND_SQL) {
            char desc[251] = {};
            Ado_Describe(job->db, desc, sizeof desc);
            hist.text = DupStr(u, desc);
        } else {
            hist.text = DupStr(u, job->targetPath ? job->targetPath : "");
        }
        if (Pending(u)) rc = Leave(u, kSrcRun);
    }
    if (!rc) {
        // Writers get a null history entry in a test run and must not fill it without checking.
        PROJ_HIST_ENTRY* h = test ? nullptr : &hist;
        if (kind == EXP_KIND_SQL)
            rc = gWriters.writeSql(job, test, window, h);
        else if (kind == EXP_KIND_PML)
            rc = gWriters.writeTagged(job, job->targetPath, test, h);
        else
            rc = ExpJob_WriteFile(job, test, window, h);
    }
    // The log is copied only now so that it includes what the writers added.
    if (!rc && !test && !Pending(u)) {
        hist.log = FreeBlk(u, hist.log);
        hist.log = DupStr(u, job->log.pText ? job->log.pText : "");
        if (PROJ_HISTORY* h = Proj_History(Proj_Get())) Proj_AddDataExpHist(h, &hist);
        if (Pending(u)) rc = Leave(u, kSrcRun);
    }
    // What the history did not take over.
    hist.text = FreeBlk(u, hist.text);
    hist.log = FreeBlk(u, hist.log);
    if (started) fp->EndFP();
    return rc;
}

// Each text is the tail of a sentence whose beginning the caller supplies. The strings are
// constants and must not be freed. -1 comes from ExpJob_Run, and -2, -3, -4 and -6 can come from
// ExpJob_SelectForms.
const char* ExpJob_SqlErrorText(int result) {
    switch (result) {
    case -1:
        return "there are no field-to-question matchups for transfering answers.";
    case -2:
        return "it is missing a question or form property to key on.";
    case -3:
        return "it cannot key on a multiple answer question.";
    case -4:
        return "the key question does not have a designated export field.";
    case -5:
        return "it cannot key on answers longer than 200 characters.";
    case -6:
        return "it does not have any forms after key matchups processed.";
    case -7:
        return "the key setup is not exportable as defined. See the log for exceptions to resolve.";
    default:
        return "of an unknown error";
    }
}

// Releases what the job owns and resets the pointers. document and batch are left alone, and the
// job's own block is not released here.
void ExpJob_Free(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFree) || !job) return;
    delete job->textFile; // an unfinished temporary goes with it
    job->textFile = nullptr;
    job->targetPath = FreeBlk(u, job->targetPath);
    if (job->db) {
        ADO_DB* db = job->db;
        Ado_FreeDb(&db);
        job->db = db;
    }
    FreePml(job);
    job->record = FreeBlk(u, job->record);
    job->recordLen = 0;
    job->recordCap = 0;
    delete job->walk;
    job->walk = nullptr;
    job->targetDescs = FreeBlk(u, job->targetDescs);
    job->targetNames = FreeBlk(u, job->targetNames);
    job->formMarks = FreeBlk(u, job->formMarks);
    ExpMap_Free(&job->working);
    ExpMap_Free(&job->fresh);
    job->log.DeAlloc();
    job->truncations = FreeBlk(u, job->truncations);
    Leave(u, kSrcFree);
}
