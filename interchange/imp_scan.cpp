// The scans of an import run: the target questionnaire, the password, the
// must-answer questions, the source documents, and the forms that unkeyed
// records add; the record sets and dispositions they leave in the run.
#include "interchange/imp_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "interchange/ado_db.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "project/doclist.h"
#include "project/projfile.h"
#include "project/project.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// Error source numbers, one for each scan or helper. The calls that make, set and test record bits
// share kSrcRecordBits; setting and getting a disposition share a number too, as do the two form
// record calls.
enum : uint16_t {
    kSrcRunScans = 0x6960,
    kSrcTarget = 0x6961,
    kSrcPasswords = 0x6962,
    kSrcMust = 0x6963,
    kSrcKeys = 0x6964,
    kSrcSourceDocs = 0x6965,
    kSrcAddForms = 0x6966,
    kSrcRecordBits = 0x6967,
    kSrcDisposition = 0x6968,
    kSrcFormRecord = 0x6969,
};

// Null when there is no project.
DOC_LIST* Docs() {
    PROJECT* p = Proj_Get();
    return p ? static_cast<DOC_LIST*>(p->slot[PS_DOC_LIST]) : nullptr;
}

bool IsQstnr(int doc) {
    int n = 0;
    while (Proj_NextDoc(Docs(), &n, 1))
        if (n == doc) return true;
    return false;
}

// The per-question settings exist for every project question.
bool SettingsReady(const IMPORT_RUN* run) {
    const int n = Qst_Count(Qst_ProjectStore());
    // A project without questions needs no array. Otherwise a shorter array would let questions at
    // the end go unchecked, so callers refuse with 0xD001.
    return n == 0 || (run->qstSettings && run->qstSettingsCount >= n);
}

// Null unless progress has been started, so the scans also run without a progress window.
FILE_PROGRESS* Running() {
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    return fp && fp->IsStarted() ? fp : nullptr;
}

// A scan's stage; a null text keeps the stage shown.
void Stage(const char* text, int32_t total) {
    if (FILE_PROGRESS* fp = Running()) {
        if (text) fp->ResetStage(text);
        fp->ResetBogey(total);
    }
}

// The bit lets later scans skip the record. The disposition keeps the reason, in the same slot
// where ScanAddForms puts the form number of an accepted record.
void Reject(IMPORT_RUN* run, int set, int code, int32_t record) {
    Imp_SetRecordBit(run, set, record);
    Imp_SetDisposition(run, code, record);
}

// An entry alone is not enough: it must also name a field, and fields count from 1.
bool Mapped(const IMPORT_RUN* run, int question, int part) {
    int field = 0;
    return Imp_MapEntry(run, question, part, &field) && field > 0;
}

// Builds one document index per record in a new block. The run's old array is replaced only at the
// end, so a cancelled or failed scan leaves it as it was.
int ScanTargetQstnr(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcTarget)) return TopErr(u);
    if (!SettingsReady(run)) return Fail(u, kSrcTarget, 0xD001);
    const int into = run->working.intoQstnr;
    // Records that name no usable questionnaire go to the one chosen in the map, or to the current
    // one when that choice is not a questionnaire.
    const int16_t def = int16_t(IsQstnr(into) ? into : Proj_CurQstnrIndex(Docs()));
    const int32_t n = run->recordCount;
    // Room for at least one entry, so a source without records still gets a valid block.
    auto* docs = AllocBlk<int16_t>(u, long(n > 0 ? n : 1) * 2);
    if (!docs) return Leave(u, kSrcTarget);
    for (int32_t r = 0; r < n; ++r)
        docs[r] = def;
    // Sources with their own questionnaire name their documents in their own
    // header; the others only where the document field is mapped.
    if (Mapped(run, 0, 0) && !(run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED))) {
        uint8_t value[32];
        Stage(nullptr, n);
        for (int32_t r = 1; r <= n; ++r) {
            if (const int stop = Imp_ScanStep(r)) {
                docs = FreeBlk(u, docs);
                return stop;
            }
            // A positive code ends the scan and its record is kept in scanRecord. A negative one
            // just leaves the record on the default.
            const int rc = Imp_GetAnswer(run, 0, 0, r, 0, 0, value, 0);
            if (rc > 0 || Pending(u)) {
                run->scanRecord = r;
                docs = FreeBlk(u, docs);
                return rc > 0 ? rc : Leave(u, kSrcTarget);
            }
            uint32_t word = 0;
            std::memcpy(&word, value, 4);
            // The document number is the ten bits above the lowest four: word 0x52 gives 0x52 >> 4
            // = 5. SourceDoc reads the same word and takes the status from its lowest two bits,
            // here 2.
            const int doc = int(word >> 4 & 0x3FF);
            if (rc == 0 && IsQstnr(doc)) docs[r - 1] = int16_t(doc);
        }
    }
    run->recordDocs = FreeBlk(u, run->recordDocs);
    // recordDocs, docsBlock and docsBytes describe one block and must change together. Three
    // records give 6 bytes.
    run->recordDocs = docs;
    run->docsBlock = docs;
    run->docsBytes = int32_t(n > 0 ? n : 1) * 2;
    return 0;
}

// Returns 0 when the scan is done or there is nothing to test, -1 for a blank password or a value
// file that will not load, -2 when the question cannot hold a password, and a positive error
// otherwise. Records that fail are marked and counted, which does not change the result.
int ScanPasswords(IMPORT_RUN* run, int excluded, std::string* fileName) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPasswords)) return TopErr(u);
    // Count and marks are reset before the early returns, so a run without a password test does
    // not keep the rejections of an earlier one.
    run->passCounts[IMP_CNT_PWD_REJECTED] = 0;
    Imp_NewRecordBits(run, IMP_SET_PWD);
    PWD_QST* pwd = &run->pwd;
    if (!(pwd->flags & PWD_ACTIVE) || (run->flags & IMP_RUN_NO_PWD_TEST)) return 0;
    QST_STORE* s = Qst_ProjectStore();
    const int q = pwd->question;
    const QST_RCD* rec = q >= 1 ? Qst_Get(s, q) : nullptr;
    if (Pending(u)) return Leave(u, kSrcPasswords);
    if (!rec || rec->grid) return -2;
    // This comes after the check of the question, so an excluded question that is missing or
    // belongs to a grid still gives -2.
    if (q == excluded) return 0;
    if (!pwd->text || !pwd->text[0]) return -1;
    // With no field mapped there is nothing to compare, and no record is rejected.
    if (!Mapped(run, q, 0)) return 0;
    const SCALE_RCD* sc = Qst_GetScale(s, q);
    // Only a written scale will do. Of the two bits in 0x180 just the value 0x100 is refused; 0,
    // 0x080 and 0x180 pass.
    if (Scale_Kind(sc) != SC_WRITTEN || (sc->flags & 0x180) == 0x100) return -2;
    if (pwd->flags & PWD_FROM_FILE) {
        int32_t bad = 0;
        // In this mode pwd->text is the name of the value file, which is why it is handed back as
        // fileName on failure. The values are closed even when loading failed.
        const int rc = Qst_LoadPwdValues(pwd, 0, 0, 0, &bad);
        if (rc != 0 || Pending(u)) {
            *fileName = pwd->text;
            Qst_ClosePwdValues(pwd, 1);
            if (Pending(u)) return Leave(u, kSrcPasswords);
            return rc > 0 ? rc : -1;
        }
    }
    Stage("Scanning for passwords", run->recordCount);
    int result = 0;
    uint8_t value[32];
    for (int32_t r = 1; r <= run->recordCount; ++r) {
        // The loop is left by break, not return, so that the password values are closed below on a
        // cancel or an error too.
        if ((result = Imp_ScanStep(r)) != 0) break;
        // With all three set arguments 0 this passes over only the first record of a delimited
        // source whose map sets a first-record option.
        if (Imp_IsRejected(run, r, 0, 0, 0)) continue;
        // Cleared for each record, so the value of the one before cannot be matched again.
        Scale_ClearAnsValue(sc, value, 0);
        const int rc = Imp_ConvertField(run, r, q, 0, 0, value, 0);
        if (rc > 0 || Pending(u)) {
            run->scanRecord = r;
            result = rc > 0 ? rc : Leave(u, kSrcPasswords);
            break;
        }
        const char* text = Scale_WrittenText(value);
        // A field that fails to convert is rejected just like a wrong password. A null text is
        // compared as an empty one.
        if (rc < 0 || !Qst_MatchPwdValue(pwd, text ? text : "")) {
            Reject(run, IMP_SET_PWD, IMP_REJ_PWD, r);
            ++run->passCounts[IMP_CNT_PWD_REJECTED];
        }
    }
    Qst_ClosePwdValues(pwd, 1);
    return result;
}

// Collects the questions to check once, then tries them on each record not already rejected.
// Returns 0 even when records were rejected; other results are a cancel or an error.
int ScanMustAnswer(IMPORT_RUN* run, int excluded) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMust)) return TopErr(u);
    if (!SettingsReady(run)) return Fail(u, kSrcMust, 0xD001);
    run->passCounts[IMP_CNT_MUST_REJECTED] = 0;
    Imp_NewRecordBits(run, IMP_SET_MUST);
    Stage("Scanning for must answers", run->recordCount);
    std::vector<int> must;
    for (int q = 1; q <= run->qstSettingsCount; ++q) {
        const IMPORT_QST_SETTINGS s = run->qstSettings[q - 1];
        // A question counts as must-answer when the 16-bit minimum in its settings is not zero.
        // Excluded and unmapped questions are left out, as are those whose scale stores no answer.
        if ((s >> IMP_QS_MIN_SHIFT & 0xFFFF) && q != excluded && Mapped(run, q, 0) &&
            Imp_TakesAnswers(q))
            must.push_back(q);
    }
    if (must.empty()) return 0;
    for (int32_t r = 1; r <= run->recordCount; ++r) {
        if (const int stop = Imp_ScanStep(r)) return stop;
        // Records the password scan rejected are skipped, so they keep that disposition and are
        // not counted twice.
        if (Imp_IsRejected(run, r, 0, 1, 0)) continue;
        for (int q : must) {
            // No value is wanted here, only the result code: a negative one means the record fails
            // this question.
            const int rc = Imp_ConvertField(run, r, q, 0, 1, nullptr, 0);
            if (rc > 0 || Pending(u)) {
                run->scanRecord = r;
                return rc > 0 ? rc : Leave(u, kSrcMust);
            }
            if (rc < 0) {
                Reject(run, IMP_SET_MUST, IMP_REJ_MUST, r);
                ++run->passCounts[IMP_CNT_MUST_REJECTED];
                // The first failing question settles it: a record missing three answers is still
                // counted once.
                break;
            }
        }
    }
    return 0;
}

// The questionnaire document a source record names: the source's own
// header word for another project, else the mapped document field (0 when
// none is mapped or it is empty). 0 or a file error.
int SourceDoc(IMPORT_RUN* run, int32_t record, int* doc, uint32_t* status) {
    MORVELL_UTIL* u = U();
    *doc = 0;
    *status = 0;
    if (Imp_RunKind(run) == IMP_KIND_PROJECT) {
        // The zero fill gives document 0 and status 0 when the run has no source database.
        uint8_t v[32] = {};
        const int rc = run->ansDb ? Ans_ReadColValue(run->ansDb, 0, 0, record, v, 0) : -1;
        if (rc > 0) return rc;
        uint32_t word = 0;
        std::memcpy(&word, v, 4);
        *doc = rc == 0 ? int(word >> 4 & 0x3FF) : 0;
        *status = word & 3;
        return Pending(u) ? TopErr(u) : 0;
    }
    int field = 0;
    // Leaving the document 0 here means none is named, which ScanSourceDocs does not treat as a
    // mismatch.
    if (!ImpMap_FindField(&run->working, 0, 0, 0, &field) || field < 1 ||
        (run->flags & (IMP_RUN_OWN_QSTNR | IMP_RUN_TAGGED)))
        return 0;
    std::string text;
    int cut = 0;
    const int rc = Imp_SourceText(run, record, field, 0, &text, &cut);
    if (rc > 0) return rc;
    // Kept to the same ten bits as in the header word. Text that does not start with a number
    // gives 0.
    if (rc == 0) *doc = std::atoi(text.c_str()) & 0x3FF;
    return Pending(u) ? TopErr(u) : 0;
}

// First settles the from and into questionnaires in the working map, then rejects void records and
// those of other questionnaires into the key set. Returns -12 when a chosen index is no
// questionnaire of a project that has several.
int ScanSourceDocs(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcSourceDocs)) return TopErr(u);
    IMPORT_MAP& m = run->working;
    DOC_LIST* docs = Docs();
    const int count = Proj_CountQstnrs(docs);
    // A from index of 0 means no filter and stays 0. In a project with a single questionnaire any
    // other index becomes the current one.
    if (m.fromQstnr) {
        if (count > 1) {
            if (!IsQstnr(m.fromQstnr)) return -12;
        } else {
            m.fromQstnr = int16_t(Proj_CurQstnrIndex(docs));
        }
    }
    // With several questionnaires a wrong into index is refused here, although ScanTargetQstnr has
    // already fallen back to the current one for it.
    if (m.intoQstnr == 0 || count < 2)
        m.intoQstnr = int16_t(Proj_CurQstnrIndex(docs));
    else if (!IsQstnr(m.intoQstnr))
        return -12;
    const bool project = Imp_RunKind(run) == IMP_KIND_PROJECT;
    // Only project sources carry a status, so without a from filter there is nothing to check in
    // the others.
    if (!project && !m.fromQstnr) return 0;
    Stage(nullptr, run->recordCount);
    for (int32_t r = 1; r <= run->recordCount; ++r) {
        if (const int stop = Imp_ScanStep(r)) return stop;
        if (Imp_IsRejected(run, r, 1, 1, 0)) continue;
        int doc = 0;
        uint32_t status = 0;
        const int rc = SourceDoc(run, r, &doc, &status);
        if (rc > 0 || Pending(u)) {
            run->scanRecord = r;
            return rc > 0 ? rc : Leave(u, kSrcSourceDocs);
        }
        // Status is tested first, so a void record of another questionnaire counts only as void.
        // With a from index of 3, document 5 is rejected while 3 and 0 (none named) pass.
        if (project && status == 2) {
            Reject(run, IMP_SET_KEY, IMP_REJ_VOID, r);
            ++run->scanCounts[IMP_SC_VOID];
        } else if (m.fromQstnr && doc && doc != m.fromQstnr) {
            Reject(run, IMP_SET_KEY, IMP_REJ_FROMQ, r);
            ++run->scanCounts[IMP_SC_FOREIGN];
        }
    }
    return 0;
}

// Gives each record that no scan rejected the next new form number. Returns -6 when no record is
// left to add.
int ScanAddForms(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcAddForms)) return TopErr(u);
    // The forms' records are sized once for all the forms to come.
    int32_t adding = 0;
    for (int32_t r = 1; r <= run->recordCount; ++r)
        if (!Imp_IsRejected(run, r, 1, 1, 1)) ++adding;
    // Setting the last form to record 0 makes the array grow just once. With 100 forms before and
    // 40 to add, asking for form 140 leaves room for all of them.
    if (adding) Imp_SetFormRecord(run, run->formsBefore + adding, 0);
    for (int32_t r = 1; r <= run->recordCount; ++r) {
        if (Imp_IsRejected(run, r, 1, 1, 1)) continue;
        ++run->formsAdded;
        // Form and record now point at each other: the form's entry holds the record and the
        // record's disposition holds the form. New numbers follow straight on from the existing
        // forms.
        const int32_t form = run->formsBefore + run->formsAdded;
        Imp_SetFormRecord(run, form, r);
        Imp_SetDisposition(run, form, r);
    }
    // The setters return nothing, so an error in one of them is picked up here.
    if (Pending(u)) return Leave(u, kSrcAddForms);
    return run->formsAdded == 0 ? -6 : 0;
}

// Each kind of source reads through its own handle, and this tests the one that belongs to the
// run's kind. An unlisted kind counts as not open.
bool SourceOpen(const IMPORT_RUN* run) {
    switch (Imp_RunKind(run)) {
    case IMP_KIND_PROJECT:
        return run->ansDb != nullptr;
    case IMP_KIND_TYPEWELL:
    case IMP_KIND_DISKVANE:
        return run->sdf != nullptr;
    case IMP_KIND_POLLMARK:
    case IMP_KIND_OPTIREAD:
        return run->pml != nullptr;
    case IMP_KIND_DELIMITED:
    case IMP_KIND_WEBFORM:
        return run->scan != nullptr;
    case IMP_KIND_SQL:
    case IMP_KIND_MDB:
        return run->db != nullptr;
    default:
        return false;
    }
}

// Resets the results of any earlier scan, filters by source document, then either builds the key
// index or adds a form per record. ScanSourceDocs rejects into the key set, so the set must be
// renewed before it runs.
int ScanKeys(IMPORT_RUN* run, int excluded, std::string* scanName, std::string* fileName) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKeys)) return TopErr(u);
    if (!SourceOpen(run)) return Fail(u, kSrcKeys, 0xD011);
    run->flags &= ~(IMP_RUN_KEYED | IMP_RUN_UID_RULES);
    std::memset(run->scanCounts, 0, sizeof run->scanCounts);
    run->impStatus = 0;
    run->formsAdded = 0;
    run->allRejected = 0;
    Imp_NewRecordBits(run, IMP_SET_KEY);
    Imp_ClearFormRecords(run);
    if (Pending(u)) return Leave(u, kSrcKeys);
    int rc = ScanSourceDocs(run);
    if (rc) return rc;
    if (Imp_IsKeyed(run)) {
        *scanName = "key indexing scans";
        return Imp_BuildKeyIndex(run, excluded, scanName, fileName);
    }
    *scanName = "add forms scan";
    return ScanAddForms(run);
}

// The default creator and creation time of new forms: the source's short
// name and time stamp (the time now for a source without one).
void SetFormDefaults(IMPORT_RUN* run) {
    std::memset(run->defCreator, 0, sizeof run->defCreator);
    // At most 12 bytes of the short name are taken; what is left of the field stays zero.
    std::memcpy(run->defCreator, run->shortName, std::min<size_t>(12, std::strlen(run->shortName)));
    run->defCreated = run->stamp;
    static const DATETIME_ANS kNone{};
    // A stamp with all bytes zero counts as none.
    if (std::memcmp(&run->defCreated, &kNone, sizeof kNone) == 0) {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        // tm counts months from 0 and years from 1900: March 2024 arrives as 2 and 124 and is
        // stored as 3 and 2024.
        Scale_SetDate(&run->defCreated, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
        Scale_SetTime(&run->defCreated, t.tm_hour, t.tm_min, t.tm_sec, 0, 0);
    }
}

// A database source turns its date columns into text by the formats of
// the questions they feed.
void SetColumnFormats(IMPORT_RUN* run) {
    if (!run->db || !(run->flags & (IMP_RUN_SQL | IMP_RUN_MDB))) return;
    const IMPORT_MAP& m = run->working;
    QST_STORE* s = Qst_ProjectStore();
    static DATETIME_FMT header{};
    Ans_SetDefDateTimeFmt(&header);
    // Bounded by the size of the block as well as by the count, at 4 bytes an entry. Map fields
    // count from 1, database columns from 0, hence f - 1.
    for (int f = 1; m.fields && f <= m.fieldCount && f <= BlkSize(m.fields) / 4; ++f) {
        const IMPORT_FIELD& e = m.fields[f - 1];
        if (!(e.flags & IMP_FLD_ASSIGNED)) continue;
        if (e.question > 0) {
            const SCALE_RCD* sc = Qst_GetScale(s, e.question);
            // Only part 0 of a date-time question takes the question's own format.
            if (Scale_Kind(sc) == SC_DATETIME && ExpFld_Part(e) == 0)
                Ado_SetFieldDateFmt(run->db, f - 1, &sc->dtFmt);
        } else if (e.question == 0 && ExpFld_Part(e) == 2) {
            // Part 2 of question 0 belongs to the record header, not to a question, so it takes
            // the default format.
            Ado_SetFieldDateFmt(run->db, f - 1, &header);
        }
    }
}

} // namespace

// Shows the record reached and polls for a cancel. Scans return a nonzero result at once; without
// running progress it is 0 and they go on to the end.
int Imp_ScanStep(int32_t value) {
    FILE_PROGRESS* fp = Running();
    if (!fp) return 0;
    fp->SetValue(value);
    return fp->Cancelled() ? FP_RESULT_CANCELLED : 0;
}

// False for a question without a scale, and for a scale whose answers take no space.
bool Imp_TakesAnswers(int question) {
    const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), question);
    return sc && sc->ansSize;
}

// Either the map's flag or a mapped UID field makes the import keyed, which sends ScanKeys to the
// key index instead of ScanAddForms.
int Imp_IsKeyed(const IMPORT_RUN* run) {
    return run && ((run->working.flags & IMP_MAP_KEYED) || ImpMap_HasUidField(&run->working));
}

// The last three arguments choose which sets are consulted, so a scan can ask about just the scans
// before it. The first record of a delimited source with a first-record option is rejected
// whatever they are.
int Imp_IsRejected(const IMPORT_RUN* run, int32_t record, int mustAnswer, int password, int key) {
    if (!run) return 0;
    if (record == 1 && Imp_RunKind(run) == IMP_KIND_DELIMITED &&
        (run->working.flags & IMP_MAP_FIRST_MASK))
        return 1;
    return (key && Imp_TestRecordBit(run, IMP_SET_KEY, record)) ||
           (mustAnswer && Imp_TestRecordBit(run, IMP_SET_MUST, record)) ||
           (password && Imp_TestRecordBit(run, IMP_SET_PWD, record));
}

void Imp_NewRecordBits(IMPORT_RUN* run, int set) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRecordBits)) return;
    if (!run || set < 0 || set > 2) return Report(u, kSrcRecordBits, 0xD005);
    run->recordMarks[set] = FreeBlk(u, run->recordMarks[set]);
    // One bit per record, rounded up: 9 records take 2 bytes. At least one byte is made, even for
    // no records.
    const long n = (long(run->recordCount) + 7) / 8;
    run->recordMarks[set] = AllocBlk<uint8_t>(u, n > 0 ? n : 1);
    if (run->recordMarks[set]) std::memset(run->recordMarks[set], 0, size_t(n > 0 ? n : 1));
    Leave(u, kSrcRecordBits);
}

void Imp_SetRecordBit(IMPORT_RUN* run, int set, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRecordBits)) return;
    if (!run || set < 0 || set > 2 || !run->recordMarks[set] || record < 1 ||
        record > run->recordCount)
        return Report(u, kSrcRecordBits, 0xD011);
    // Records count from 1: record 10 is bit index 9, so byte 1 and mask 0x02.
    run->recordMarks[set][(record - 1) >> 3] |= uint8_t(1u << ((record - 1) & 7));
}

// A set that has not been made counts as having no marks. A record out of range is reported and
// also gives 0.
int Imp_TestRecordBit(const IMPORT_RUN* run, int set, int32_t record) {
    if (!run || set < 0 || set > 2 || !run->recordMarks[set]) return 0;
    if (record < 1 || record > run->recordCount) {
        Report(U(), kSrcRecordBits, 0xD011);
        return 0;
    }
    return Imp_RecordMarked(run->recordMarks[set], record) ? 1 : 0;
}

void Imp_SetDisposition(IMPORT_RUN* run, int value, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDisposition)) return;
    if (!run || !run->dispositions) return Report(u, kSrcDisposition, 0xD011);
    // BlkSize counts bytes and an entry takes 4, so record 10 needs a block of at least 40.
    if (record < 1 || record > run->recordCount || BlkSize(run->dispositions) < record * 4)
        return Report(u, kSrcDisposition, 0xD005);
    run->dispositions[record - 1] = value;
}

// An error also gives 0, the same as a record with no disposition yet; only the reported error
// tells them apart.
int Imp_GetDisposition(const IMPORT_RUN* run, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDisposition)) return 0;
    if (!run || !run->dispositions) return Fail(u, kSrcDisposition, 0xD011), 0;
    if (record < 1 || record > run->recordCount || BlkSize(run->dispositions) < record * 4)
        return Fail(u, kSrcDisposition, 0xD005), 0;
    return run->dispositions[record - 1];
}

// Stores the record for a form, growing the array when the form lies beyond it. Entries not yet
// set are 0.
void Imp_SetFormRecord(IMPORT_RUN* run, int32_t form, int32_t record) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormRecord)) return;
    if (!run || form < 1) return Report(u, kSrcFormRecord, 0xD005);
    const int32_t have = BlkSize(run->matched) / 4;
    if (have < form) {
        // Spare room for 250 more forms saves a copy on each call: an array of 100 asked for form
        // 101 grows to 351.
        const int32_t want = form + 250;
        auto* grown = AllocBlk<int32_t>(u, long(want) * 4);
        if (!grown) return (void)Leave(u, kSrcFormRecord);
        std::memset(grown, 0, size_t(want) * 4);
        if (have) std::memcpy(grown, run->matched, size_t(have) * 4);
        run->matched = FreeBlk(u, run->matched);
        // matched, matchedBlock and matchedBytes describe the same block and must be changed
        // together.
        run->matched = grown;
        run->matchedBlock = grown;
        run->matchedBytes = want * 4;
    }
    run->matched[form - 1] = record;
}

void Imp_ClearFormRecords(IMPORT_RUN* run) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFormRecord)) return;
    if (!run) return Report(u, kSrcFormRecord, 0xD003);
    const int32_t want = run->formsBefore > 0 ? run->formsBefore : 1;
    // A block that is large enough is kept, so one that grew in an earlier run is used again. It
    // is cleared over its full size, spare entries included.
    if (BlkSize(run->matched) / 4 < want) {
        run->matched = FreeBlk(u, run->matched);
        run->matched = AllocBlk<int32_t>(u, long(want) * 4);
    }
    run->matchedBlock = run->matched;
    run->matchedBytes = BlkSize(run->matched);
    if (run->matched) std::memset(run->matched, 0, size_t(run->matchedBytes));
    Leave(u, kSrcFormRecord);
}

// Runs the target, password, must-answer and key scans in that order and stops at the first
// nonzero result, which it returns. The order matters because later scans skip what earlier ones
// rejected. On failure scanName tells which scan stopped; on success it is empty.
int Imp_RunScans(IMPORT_RUN* run, void* window, int test, int excluded, std::string* scanName,
                 std::string* fileName) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcRunScans)) return TopErr(u);
    if (!run) return Fail(u, kSrcRunScans, 0xD003);
    if (!scanName || !fileName) return Fail(u, kSrcRunScans, 0xD002);
    // A question may be left out only in a test import.
    if (!test && excluded != kImpNoExcluded) return Fail(u, kSrcRunScans, 0xD005);
    scanName->clear();
    fileName->clear();
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // Only the call that started the progress ends it, so progress already running goes on after
    // the scans.
    const bool started = fp && window && !fp->IsStarted();
    if (started)
        fp->StartFP(static_cast<MV_HWND>(window), 1, test ? "Test Import" : "File Import", "",
                    run->path ? run->path : "");
    run->pwdStatus = run->mustStatus = run->impStatus = 0;
    run->scanRecord = 0;
    ANS_DB* db = Ans_ProjectDb();
    // Fixed before the scans, because new forms are numbered from this count.
    run->formsBefore = db ? db->formCount : 0;
    run->formsAdded = 0;
    SetFormDefaults(run);
    run->dispositions = FreeBlk(u, run->dispositions);
    const long n = run->recordCount > 0 ? run->recordCount : 1;
    // Must exist before the password scan, since Reject writes to it. Zero means nothing decided
    // yet.
    run->dispositions = AllocBlk<int32_t>(u, n * 4);
    if (run->dispositions) std::memset(run->dispositions, 0, size_t(n) * 4);
    int rc = Pending(u) ? Leave(u, kSrcRunScans) : 0;
    if (!rc) {
        *scanName = "target questionnaire scan";
        rc = ScanTargetQstnr(run);
    }
    if (!rc) {
        *scanName = "password scan";
        rc = run->pwdStatus = int16_t(ScanPasswords(run, excluded, fileName));
    }
    if (!rc) {
        *scanName = "must answer scan";
        rc = run->mustStatus = int16_t(ScanMustAnswer(run, excluded));
    }
    if (!rc) rc = run->impStatus = int16_t(ScanKeys(run, excluded, scanName, fileName));
    // Done only once all scans have passed, on the working map they leave behind.
    if (!rc && !Pending(u)) SetColumnFormats(run);
    if (rc == 0) scanName->clear();
    // A name set by a scan, such as the password file, is kept. Otherwise code 23 in a keyed run
    // points to the project's own answer data file, and other errors to the source.
    if (rc > 0 && fileName->empty()) {
        if (rc == 23 && run->flags & IMP_RUN_KEYED) {
            const char* p = Ans_GetDataFilePath(Ans_ProjectDb());
            *fileName = p ? p : "";
        } else {
            *fileName = run->path ? run->path : "";
        }
    }
    if (started) fp->EndFP();
    if (Pending(u)) Leave(u, kSrcRunScans);
    return rc;
}
