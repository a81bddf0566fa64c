// The file writer of the export job: the loop over the forms for the
// delimited text, Typewell data file and database-file kinds, and the
// records of delimited text.
//
// Delimited text: 8-bit text, records ended by CR LF (by a comma, a blank
// and CR LF when empty written answers get a blank), fields separated by a
// comma or, in the tab variant, a tab; an optional first record of field
// names. Values are quoted, with inner quotes doubled, when they hold the
// delimiter, a CR, a LF or a quote, or when quote-all is set and the field
// is a text (header fields, Other texts, written and date/time answers,
// labels of checkbox and ranked answers).
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "answers/formsel.h"
#include "answers/sdf.h"
#include "interchange/exp_job.h"
#include "platform/base/files.h"
#include "platform/ui/seam.h"
#include "project/projhist.h"
#include "project/project.h"
#include "project/sdfile.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// Writes the forms of an export to their target, in one pass over the form numbers for three kinds
// of output. ExpJob_WriteFile opens the target, writes the names record or defines the table,
// sends each selected form to its kind's writer, then commits or discards. Text records are built
// in job->record, whose length is reset for each record, and reach job->textFile in one write.
// Field order comes from ExpJob_NextField, walked once and kept in job->walk while the forms run.
// The first nonzero result ends the loop, and a test run opens no target.
enum : uint16_t {
    kSrcWriteFile = 0x6A51,
    kSrcNames = 0x6A09,
    kSrcFldName = 0x6A0C,
    kSrcRecord = 0x6A0A,
};

// The file takes the records in blocks of this size (a system call per
// record would cost a fifth of an export).
constexpr size_t kExpWriteBlock = 64 * 1024;

bool IsMultiBoxes(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

char Delimiter(const EXP_JOB* job) {
    return (job->working.flags & EXP_MAP_TAB) ? '\t' : ',';
}

bool BlankEnd(const EXP_JOB* job) {
    return (job->flags & EXP_JOB_TEXT_OPTIONS) && (job->working.flags & EXP_MAP_BLANK_EMPTY);
}

// The record buffer: one sized block, grown (doubling) only when a record
// does not fit, so that no form allocates.
bool Reserve(EXP_JOB* job, long more) {
    // The need includes what the record already holds. With a capacity of 1000, 900 used and 1200
    // more asked for, 2100 are needed, so the capacity doubles to 2000 and then to 4000.
    const long need = long(job->recordLen) + more;
    long have = job->record ? job->recordCap : 0;
    if (need <= have) return true;
    while (have < need)
        have = have ? have * 2 : kExpRecordBufSize;
    char* grown = job->record ? ReSizeBlk(U(), job->record, have) : AllocBlk<char>(U(), have);
    if (!grown) return false;
    job->record = grown;
    job->recordCap = int32_t(have);
    return true;
}

bool Append(EXP_JOB* job, const char* text, long n) {
    if (!Reserve(job, n)) return false;
    std::memcpy(job->record + job->recordLen, text, size_t(n));
    job->recordLen += int32_t(n);
    return true;
}

bool AppendChar(EXP_JOB* job, char c) {
    return Append(job, &c, 1);
}

// The value in quotes, every quote inside doubled.
bool AppendQuoted(EXP_JOB* job, const char* text, long n) {
    if (!AppendChar(job, '"')) return false;
    // Each round copies up to and including the next quote, then adds a second one; the step of
    // run - 1 allows for the loop's own increment. For a"b the first round appends a"" and the
    // second b, which gives "a""b" with the outer quotes.
    for (long i = 0; i < n; ++i) {
        const char* q = static_cast<const char*>(std::memchr(text + i, '"', size_t(n - i)));
        const long run = q ? long(q - text) - i + 1 : n - i;
        if (!Append(job, text + i, run)) return false;
        if (q && !AppendChar(job, '"')) return false;
        i += run - 1;
    }
    return AppendChar(job, '"');
}

bool AppendEnd(EXP_JOB* job) {
    return BlankEnd(job) ? Append(job, ", \r\n", 4) : Append(job, "\r\n", 2);
}

int WriteRecord(EXP_JOB* job) {
    if (!job->textFile) return Fail(U(), kSrcRecord, 0xD011);
    if (!job->textFile->Write(job->record, size_t(job->recordLen))) return 7;
    return 0;
}

std::string FolderOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, size_t(slash - path));
}

// The Typewell data file: the definitions, then the forms, under a
// temporary name beside the target.
struct SdfTarget {
    std::string temp;
    SURVEY_DATA_FILE* file = nullptr;

    int Open(void* window, const char* target) {
        char name[1024] = {};
        // The temporary goes into the target's own folder, so that the later replace stays within
        // one folder.
        MORVELL_UTIL::TempFileName(FolderOf(target).c_str(), ".zqexp", ".tmp", name);
        if (!name[0]) return 1;
        // The name is kept before the definitions are written, so that Discard can delete the file
        // when this or a later step fails.
        temp = name;
        int rc = Proj_WriteSurveyDataFile(Proj_Get(), window, SDF_KIND_EXPORT, name, 0, nullptr,
                                          nullptr);
        int damaged = 0;
        if (!rc) rc = Ans_SdfOpen(window, name, 5, &file, &damaged, nullptr, nullptr);
        return rc;
    }
    int Close() { return file ? Ans_SdfClose(&file, 0) : 0; }
    void Discard() {
        if (file) {
            ErrAside aside;
            Ans_SdfClose(&file, 0);
        }
        if (!temp.empty()) pbase::DeleteFile(temp);
        temp.clear();
    }
};

// The fields of a record in the order they are written.
void WalkFields(EXP_JOB* job, std::vector<EXP_FIELD_WALK>* out) {
    out->clear();
    EXP_FIELD_WALK w;
    while (ExpJob_NextField(job, &w, 1))
        out->push_back(w);
}

} // namespace

const std::vector<EXP_FIELD_WALK>& ExpJob_RecordFields(EXP_JOB* job,
                                                       std::vector<EXP_FIELD_WALK>* out) {
    // While a kept walk exists, out is left untouched and the result refers into the job;
    // otherwise it refers to out. Either way the reference must not outlive its vector.
    if (job->walk) return *job->walk;
    WalkFields(job, out);
    return *out;
}

namespace {

// Keeps the walk for the forms of one delimited file or database file.
struct KeptWalk {
    EXP_JOB* job;
    explicit KeptWalk(EXP_JOB* j) : job(j) {
        delete job->walk;
        job->walk = new std::vector<EXP_FIELD_WALK>;
        WalkFields(job, job->walk);
    }
    ~KeptWalk() {
        delete job->walk;
        job->walk = nullptr;
    }
};

} // namespace

int ExpJob_WriteFile(EXP_JOB* job, int test, void* window, PROJ_HIST_ENTRY* hist) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteFile)) return TopErr(u);
    if (!job) return Fail(u, kSrcWriteFile, 0xD003);
    const bool text = job->flags & EXP_JOB_TEXT, sdf = job->flags & EXP_JOB_SDF,
               mdb = job->flags & EXP_JOB_MDB;
    if (!text && !sdf && !mdb) return Fail(u, kSrcWriteFile, 0xD011);
    const EXP_WRITERS& wr = ExpJob_Writers();
    if (mdb && (!wr.createMdb || !wr.defineMdbTable || !wr.writeMdbForm))
        return Fail(u, kSrcWriteFile, 0xD011);
    const int count = Ans_GetFormCount();
    job->recordLen = 0;
    // The record block must exist before the first form, because ExpJob_WriteTextRecord refuses a
    // job without one. This holds for a test run too.
    if (text && !Reserve(job, kExpRecordBufSize)) return Leave(u, kSrcWriteFile);
    FORM_SEL* sel =
        job->working.formSel ? FormSel_Get(FormSel_ProjectList(), job->working.formSel) : nullptr;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    SdfTarget out;
    int rc = 0;
    // A data file still carries the definitions when no form is selected, so only the other kinds
    // stop here. They give a warning, return 0 unless an error is pending, and leave an existing
    // target untouched.
    const bool nothing = !sdf && job->formsToExport == 0;
    if (nothing) {
        pui::MessageBox(static_cast<pui::Wnd*>(window), "There were no forms to be exported.",
                        "Export", pui::kMbIconWarning);
    } else {
        if (!test) {
            if (mdb) {
                rc = wr.createMdb(job);
            } else if (sdf) {
                rc = out.Open(window, job->targetPath ? job->targetPath : "");
            } else {
                delete job->textFile;
                job->textFile = new pbase::AtomicFile(kExpWriteBlock);
                if (!job->targetPath || !job->textFile->Begin(job->targetPath)) rc = 1;
            }
        }
        if (!rc && fp && fp->IsStarted()) fp->ResetBogey(job->formsToExport);
        if (!rc && !test && text && (job->flags & EXP_JOB_TEXT_OPTIONS))
            rc = ExpJob_WriteNamesRecord(job);
        if (!rc && !test && mdb) rc = wr.defineMdbTable(job);
        int looked = 0;
        std::optional<KeptWalk> kept;
        // The fields are walked once for all forms, in test runs too. The names record above is
        // written before the kept walk exists and walks the fields for itself.
        if (!rc && (text || mdb)) kept.emplace(job);
        for (int n = 1; !rc && n <= count; ++n) {
            // Counts the forms passed since the last bump, the skipped ones too: with forms 1 and
            // 2 skipped, form 3 bumps by 3.
            ++looked;
            if (sel) {
                // A positive result is an error and ends the loop through its condition, a
                // negative one skips the form, and 0 exports it.
                const int t = FormSel_TestForm(sel, n);
                if (t > 0) rc = t;
                if (t) continue;
            } else if ((Ans_GetFormStatus(n) & FORM_STATUS_MASK) != 0) {
                continue;
            }
            if (fp && fp->IsStarted()) {
                fp->DoBump(looked);
                looked = 0;
                if (fp->Cancelled()) {
                    rc = FP_RESULT_CANCELLED;
                    break;
                }
            }
            if (sdf) {
                if (!test) {
                    rc = Ans_SdfLoadForm(out.file, n, 0, nullptr);
                    if (!rc) rc = Ans_SdfWriteForm(out.file);
                }
            } else if (mdb) {
                rc = wr.writeMdbForm(job, n, test);
            } else {
                rc = ExpJob_WriteTextRecord(job, n, n == 1, test);
            }
            // A step can return 0 and still leave an error pending; this turns that error into a
            // result, so that the loop stops.
            if (!rc && Pending(u)) rc = Leave(u, kSrcWriteFile);
        }
        if (!test && mdb && wr.endMdbTable) {
            // This is called after a failed run as well, then with a false second argument. An
            // earlier error is kept over the result of the ending.
            const int end = wr.endMdbTable(job, rc == 0 && !Pending(u));
            if (!rc) rc = end;
        }
        // A real run puts the finished file in place; a failed one leaves
        // the target as it was and no temporary.
        if (!test && text && job->textFile) {
            if (!rc && !job->textFile->Commit()) rc = 7;
            if (rc) job->textFile->Abort();
            delete job->textFile;
            job->textFile = nullptr;
        }
        if (!test && sdf) {
            // The file is closed before it replaces the target, and each step runs only if the one
            // before gave 0. On any failure Discard removes the temporary.
            if (!rc) rc = out.Close();
            if (!rc && !pbase::ReplaceFile(out.temp, job->targetPath)) rc = 7;
            if (rc) out.Discard();
        }
        // The time is taken only after the commit, because the write time wanted is that of the
        // finished file in place. For a database the two halves of the table time are joined, the
        // high one shifted up by 32 bits.
        if (!rc && !test && hist) {
            if (mdb) {
                MV_FILETIME ft{};
                if (wr.mdbTableTime) wr.mdbTableTime(job, &ft);
                hist->opTime = uint64_t(ft.dwLowDateTime) | (uint64_t(ft.dwHighDateTime) << 32);
            } else if (text) {
                uint64_t t = 0;
                pbase::GetWriteTime(job->targetPath, t);
                hist->opTime = t;
            }
        }
    }
    if (!sdf) ExpJob_LogFieldList(job);
    if (!rc && !Pending(u)) {
        char line[80];
        std::snprintf(line, sizeof line, "\r\nOutput %ld %s.\r\n", long(job->formsToExport),
                      sdf ? "forms" : "records");
        job->log.AddStrs(line);
    }
    if (!rc && Pending(u)) rc = Leave(u, kSrcWriteFile);
    return rc;
}

int ExpJob_WriteNamesRecord(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcNames)) return TopErr(u);
    if (!job) return Fail(u, kSrcNames, 0xD003);
    if (!(job->flags & EXP_JOB_TEXT_OPTIONS)) return Fail(u, kSrcNames, 0xD011);
    if (!(job->working.flags & EXP_MAP_NAMES_RECORD)) return 0;
    job->recordLen = 0;
    const char delim = Delimiter(job);
    EXP_FIELD_WALK w;
    bool first = true;
    std::string name;
    while (ExpJob_NextField(job, &w, 1)) {
        // An expanded field gives one name for each of its positions, with the position turned
        // into a box number; any other field passes box 0.
        for (int j = 1; j <= w.positions; ++j) {
            if (!first && !AppendChar(job, delim)) return Leave(u, kSrcNames);
            first = false;
            ExpJob_FmtFieldName(job, &name, w.q, w.part,
                                w.expanded ? ExpJob_PosToBox(w.scale, j) : 0);
            // ExpJob_FmtFieldName returns nothing, so an error in it shows only as a pending one.
            if (Pending(u)) return Leave(u, kSrcNames);
            if (!Append(job, name.data(), long(name.size()))) return Leave(u, kSrcNames);
        }
    }
    if (!AppendEnd(job)) return Leave(u, kSrcNames);
    return WriteRecord(job);
}

void ExpJob_FmtFieldName(EXP_JOB* job, std::string* out, int question, int part, int box) {
    MORVELL_UTIL* u = U();
    if (out) out->clear();
    if (Refuse(u, kSrcFldName)) return;
    if (!job || !out) return Report(u, kSrcFldName, 0xD003);
    const EXP_MAP& m = job->working;
    if (!(m.flags & EXP_MAP_NAMES_RECORD)) return;
    QST_STORE* s = Qst_ProjectStore();
    if (!(job->flags & EXP_JOB_TEXT_OPTIONS) || question < -1 || !s || question > Qst_Count(s) ||
        (part && box) || part < 0 || box < 0)
        return Report(u, kSrcFldName, 0xD005);
    if (m.nameSet == 0 || !Qst_IsNamingStyleValid(s, m.nameSet))
        return Report(u, kSrcFldName, 0xD011);
    const char* name = Qst_GetFldName(s, m.nameSet, question, part, box);
    // An empty name still keeps its place in the record. It becomes a quoted blank with the blank
    // option, which wins over the empty pair of quotes of quote-all, and nothing at all with
    // neither.
    if (name && *name) {
        const bool quote = (m.flags & EXP_MAP_QUOTE_ALL) || std::strchr(name, Delimiter(job));
        *out = quote ? std::string("\"") + name + "\"" : std::string(name);
    } else if (m.flags & EXP_MAP_BLANK_EMPTY) {
        *out = "\" \"";
    } else if (m.flags & EXP_MAP_QUOTE_ALL) {
        *out = "\"\"";
    }
}

int ExpJob_WriteTextRecord(EXP_JOB* job, int form, int, int test) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRecord)) return TopErr(u);
    if (!job || !job->record || !(job->flags & EXP_JOB_TEXT)) return Fail(u, kSrcRecord, 0xD005);
    job->recordLen = 0;
    const EXP_MAP& m = job->working;
    const char delim = Delimiter(job);
    const bool labels = (m.flags & EXP_MAP_LABELS) != 0;
    const bool quoteAll = (m.flags & EXP_MAP_QUOTE_ALL) != 0;
    // There is one 4-byte counter for each written value, so a question split into 4 boxes uses 4
    // of them. Values past the end of the block are cut but not counted.
    const int total = int(BlkSize(job->truncations) / 4);
    std::vector<EXP_FIELD_WALK> own;
    int running = 0;
    bool first = true;
    for (const EXP_FIELD_WALK& w : ExpJob_RecordFields(job, &own)) {
        const int kind = w.scale ? Scale_Kind(w.scale) : 0;
        const bool quotable = w.q == 0 || w.part == 1 || kind == SC_WRITTEN ||
                              kind == SC_DATETIME ||
                              (labels && (kind == SC_CHECKBOX || kind == SC_RANK));
        const bool boxes = w.part == 0 && IsMultiBoxes(w.scale) && (m.flags & EXP_MAP_SPLIT_BOXES);
        const int values = boxes ? Scale_GetAnsPosCount(w.scale) : 1;
        for (int j = 1; j <= values; ++j) {
            ++running;
            if (int rc = ExpJob_FmtTextValue(job, w.q, w.part, boxes ? j : 0, form)) return rc;
            if (!first && !AppendChar(job, delim)) return Leave(u, kSrcRecord);
            first = false;
            long n = job->ansLen;
            // The cut comes before the quoting, so added quotes do not count against the limit.
            // With a limit of 5, ab"cdef becomes ab"cd and is written as "ab""cd".
            if (m.ansLimit > 0 && n > m.ansLimit) {
                n = m.ansLimit;
                if (running <= total) ++job->truncations[running - 1];
            }
            bool quote = quoteAll && quotable;
            // Only what is left after the cut is scanned. Even without quote-all, a value such as
            // 3,5 is quoted when the delimiter is a comma.
            for (long i = 0; !quote && i < n; ++i) {
                const char c = job->ansText[i];
                quote = c == delim || c == '\r' || c == '\n' || c == '"';
            }
            const bool ok =
                quote ? AppendQuoted(job, job->ansText, n) : Append(job, job->ansText, n);
            if (!ok) return Leave(u, kSrcRecord);
        }
    }
    // A test run has by now formatted all values and counted the cuts; it leaves out only the
    // record end and the write.
    if (test) return 0;
    if (!AppendEnd(job)) return Leave(u, kSrcRecord);
    return WriteRecord(job);
}
