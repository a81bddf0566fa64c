// The database-file and SQL table writers of the export job.
#include "interchange/exp_db.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "interchange/ado_db.h"
#include "platform/ui/ui.h"
#include "project/projhist.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"
#include "util/progress.h"

using namespace rptutil;

namespace {

// Writes the forms of an export job as records, either into a newly made database file or into a
// table of an SQL database, through the job's ADO_DB context. For a file, the columns are defined
// first from the walk over the export fields, then one record per form is inserted, and the end
// step commits the rows and puts the file in place. For SQL, the open table is indexed, the field
// matchups are checked, keys are matched to rows, and then the rows are written in one
// transaction. The form marks set by key matching decide between insert, update and skip.
// ExpDb_FillWriters hands these steps to the export job as a table of functions.
enum : uint16_t {
    kSrcDefineMdb = 0x6A7D,
    kSrcWriteMdb = 0x6A7E,
    kSrcIndexSql = 0x6A06,
    kSrcPreCheck = 0x6978,
    kSrcMatchKeys = 0x6973,
    kSrcWriteSql = 0x6975,
    kSrcWriteSqlForm = 0x6974,
};

// ADO data types of the new table's columns.
enum : int {
    kAdSmallInt = 2,
    kAdInteger = 3,
    kAdSingle = 4,
    kAdDate = 7,
    kAdVarWChar = 202,
    kAdLongVarWChar = 203,
};

// Longest field description, in characters, with its closing "..." counted in.
constexpr int kDescMax = 100;
// A key text longer than this stops the key matching with -5.
constexpr int kKeyMax = 200;
constexpr int kTableSetting = 8; // text 9 of the map's database settings

int Kind(const EXP_JOB* job) {
    return int(job->flags & EXP_JOB_KIND_MASK);
}

// A null scale counts as not multiple, so callers may pass the scale of a field that has none.
bool IsMulti(const SCALE_RCD* sc) {
    return sc && Scale_Kind(sc) == SC_CHECKBOX && Scale_IsMulti(sc);
}

// The column type and text size of an export field; false for a field of a
// scale kind that gets no column.
bool ColumnType(const EXP_JOB* job, const EXP_FIELD_WALK& w, int* type, int* size) {
    *size = 0;
    // The comma form stores the type and then returns true. A negative question number stands for
    // the form number.
    if (w.q < 0) return *type = kAdInteger, true;
    if (w.q == 0) {
        // Question 0 holds the form's own data, by part: 0 document, 1 source, 2 creation date, 3
        // ID. The mask keeps the index within the four rows.
        static const int kHead[4][2] = {
            {kAdSmallInt, 0}, {kAdVarWChar, 12}, {kAdDate, 0}, {kAdVarWChar, 13}};
        *type = kHead[w.part & 3][0];
        *size = kHead[w.part & 3][1];
        return true;
    }
    // Part 1 is the "other" text written beside an answer. It gets a long text column whatever the
    // scale is, so it is settled before the scale is looked at.
    if (w.part == 1) return *type = kAdLongVarWChar, true;
    const SCALE_RCD* sc = w.scale;
    const bool labels = job->working.flags & EXP_MAP_LABELS;
    switch (Scale_Kind(sc)) {
    case SC_WRITTEN: {
        // Bits 7 to 10 of the scale flags select the sort of written answer; sorts 2 and 3 need
        // long text, the others fit a text of 200.
        const uint32_t sub = (sc->flags >> 7) & 0xF;
        if (sub == 2 || sub == 3) return *type = kAdLongVarWChar, true;
        *size = 200;
        return *type = kAdVarWChar, true;
    }
    case SC_NUMBERS:
        return *type = kAdSingle, true;
    case SC_RATING:
        return *type = kAdSmallInt, true;
    case SC_CHECKBOX:
        if (IsMulti(sc)) {
            // When the boxes are split, every box has its own one-character column; otherwise the
            // checked boxes share one long text.
            if (w.expanded) return *size = 1, *type = kAdVarWChar, true;
            return *type = kAdLongVarWChar, true;
        }
        // A checkbox scale with a single choice has one value, like a rank, so it takes the same
        // column: label text or small integer.
        [[fallthrough]];
    case SC_RANK:
        if (labels) return *size = 200, *type = kAdVarWChar, true;
        return *type = kAdSmallInt, true;
    case SC_DATETIME: {
        // The second character of the time format decides: 'e' or 'h' makes the column a text of
        // 20, anything else, or no time format at all, a date column.
        const char c = sc->dtFmt.time[0] ? sc->dtFmt.time[1] : 0;
        if (c == 'e' || c == 'h') return *size = 20, *type = kAdVarWChar, true;
        return *type = kAdDate, true;
    }
    default:
        // Both the table definition and the record writer skip a field on false, which keeps their
        // column numbers in step.
        return false;
    }
}

// A value text cleaned for a sample: control characters as blanks, trimmed.
std::string Cleaned(const char* text) {
    // A null text gives an empty result. The cast to unsigned matters where char is signed:
    // Windows-1252 letters from 128 up would otherwise be negative and turn into blanks.
    std::string s;
    for (const char* c = text; c && *c; ++c)
        s += static_cast<unsigned char>(*c) < 32 ? ' ' : *c;
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The names stand in the order of the ADO_FLD_ codes 0 to 5; a code outside that range reads as
// not exportable.
const char* ClassName(int cls) {
    static const char* const kNames[] = {"not exportable", "text",      "integer",
                                         "decimal",        "date/time", "boolean"};
    return cls >= 0 && cls <= 5 ? kNames[cls] : kNames[0];
}

// The target field n (1-based) an answer field feeds; 0 when none.
int TargetOf(const EXP_JOB* job, int q, int part, int box) {
    // Starts at 0 so that a field the lookup sets no index for is reported as having no target.
    int index = 0;
    ExpMap_FindFld(&job->working, q, part, box, &index, 0);
    return index;
}

// The key value of a form made pending: 0, -1 unreadable or empty, or a
// failing result.
int PendingKey(EXP_JOB* job, int form, int test) {
    const EXP_MAP& m = job->working;
    int q = 0, part = 0;
    // Key questions -2 to -5 mean parts 0 to 3 of the form's own data: -4 gives question 0, part
    // 2, the creation date. -1 is the form number, and other values are question numbers.
    if (m.keyQst >= -5 && m.keyQst <= -2)
        part = -2 - m.keyQst;
    else if (m.keyQst == -1)
        q = -1;
    else
        q = m.keyQst;
    // The form number is not an answer, so it skips this check.
    if (q >= 0 && !Ans_CanReadAns(q, part, form)) return -1;
    int field = job->keyField;
    // The value is not added to the insert or update here (the writers pass 1 or 2 for that). It
    // stays pending, where Ado_CountKeyMatches and Ado_UpdateRecord take it as the key.
    const int rc = ExpJob_PutDbValue(job, form, 0, q, part, &field, 0, 0);
    if (rc) return rc;
    if (job->db->pendingNull || !job->db->pendingText[0]) return -1;
    (void)test;
    return 0;
}

} // namespace

// ---- database file ----

int ExpJob_DefineMdbTable(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcDefineMdb)) return TopErr(u);
    if (!job || !(job->flags & EXP_JOB_MDB) || !job->db) return Fail(u, kSrcDefineMdb, 0xD011);
    QST_STORE* s = Qst_ProjectStore();
    const EXP_MAP& m = job->working;
    const int shortNames = (m.flags & EXP_MAP_SHORT_NAMES) ? 1 : 0;
    EXP_FIELD_WALK w;
    // The order of this walk fixes the column order of the table. ExpJob_WriteMdbForm numbers its
    // values by the same order, so a change here must be made there too.
    while (ExpJob_NextField(job, &w, 1)) {
        int type = 0, size = 0;
        if (!ColumnType(job, w, &type, &size)) continue;
        // A split field adds one column per position, with the box number found from the position;
        // other fields use box 0.
        for (int j = 1; j <= w.positions; ++j) {
            const int box = w.expanded ? ExpJob_PosToBox(w.scale, j) : 0;
            const char* name = Qst_GetFldName(s, m.nameSet ? m.nameSet : -1, w.q, w.part, box);
            std::string n = name ? name : "";
            // A column must have a name, so a missing one is built from question, part and box:
            // question 7, part 0, box 3 becomes F7_0_3.
            if (n.empty())
                n = "F" + std::to_string(w.q) + "_" + std::to_string(w.part) + "_" +
                    std::to_string(box);
            if (n.size() > 250) n.resize(250);
            if (int rc = Ado_AppendField(job->db, n.c_str(), shortNames, type, size)) return rc;
        }
    }
    // The records go into the new file before it takes the target's place,
    // in one transaction: a record a transaction waits for the disk each
    // time, and a failure part way leaves the target as it was.
    if (int rc = Ado_AppendTable(job->db, "Exported", 0)) return rc;
    return Ado_BeginBatch(job->db);
}

int ExpJob_WriteMdbForm(EXP_JOB* job, int form, int test) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteMdb)) return TopErr(u);
    if (!job || !(job->flags & EXP_JOB_MDB)) return Fail(u, kSrcWriteMdb, 0xD011);
    // A test run neither begins nor inserts a record; it just passes the values through
    // ExpJob_PutDbValue to find those that fail.
    if (!test && Ado_BeginRecord(job->db)) return ADO_FAILED;
    std::vector<EXP_FIELD_WALK> own;
    int field = 0;
    for (const EXP_FIELD_WALK& w : ExpJob_RecordFields(job, &own)) {
        int type = 0, size = 0;
        // Must skip exactly the fields that got no column in ExpJob_DefineMdbTable, or the later
        // values would land in the wrong columns.
        if (!ColumnType(job, w, &type, &size)) continue;
        ++field;
        // The column number goes in by address, and the next field counts on from whatever the
        // call leaves there. This matters for split fields, which have several columns.
        if (int rc = ExpJob_PutDbValue(job, form, test, w.q, w.part, &field, 1, field)) return rc;
    }
    if (test) return 0;
    return Ado_InsertRecord(job->db, "Exported", form);
}

// ---- SQL table ----

int ExpJob_IndexSqlTarget(EXP_JOB* job, void* window, int intoMap) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcIndexSql)) return TopErr(u);
    if (!job || Kind(job) != EXP_KIND_SQL || !job->db) return 0;
    ADO_DB* db = job->db;
    if (!(db->flags & ADO_OPEN) || !(db->flags & ADO_TABLE_OPEN)) return 0;
    const int count = db->fieldCount;
    if (count > kExpTargetFieldsMax) return 3;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    // A progress display is started for more than 20 fields and only when none is running, so the
    // EndFP below never ends a display that someone else started.
    const bool progress = count > 20 && window && fp && !fp->IsStarted();
    if (progress) fp->StartFP(static_cast<MV_HWND>(window), count, "Indexing", "", "");
    std::vector<std::string> descs;
    int rc = 0;
    std::vector<char> buf(size_t(ADO_VALUE_LEN) + 1);
    for (int i = 1; i <= count && !rc; ++i) {
        if (progress) fp->SetValue(i);
        const char* name = PACKEDSTR::GetStr(db->fieldNames, i - 1);
        const int cls = db->fieldClasses ? db->fieldClasses[i - 1] : 0;
        const int32_t size = db->fieldSizes ? db->fieldSizes[i - 1] : 0;
        char head[400];
        // Texts of 1 to 255 characters show their width, as in "3 [City=text-w50]: "; other fields
        // show just the class name.
        if (cls == ADO_FLD_TEXT && size >= 1 && size <= 255)
            std::snprintf(head, sizeof head, "%d [%s=%s-w%ld]%s: ", i, name ? name : "", "text",
                          long(size), "");
        else
            std::snprintf(head, sizeof head, "%d [%s=%s]%s: ", i, name ? name : "", ClassName(cls),
                          "");
        std::string d = head;
        if (d.size() > size_t(kDescMax)) d.resize(kDescMax);
        bool full = false, first = true;
        // Each field reads the records again from the first, until its description is full. Fields
        // of class 0 are not read and keep just their heading.
        for (uint32_t r = 1; cls != 0 && !full && r <= db->recordCount; ++r) {
            const int got = Ado_ReadFieldText(db, int32_t(r), i, int(buf.size()), buf.data());
            if (got == -1) continue;
            if (got) {
                rc = got;
                break;
            }
            const std::string sample = Cleaned(buf.data());
            if (sample.empty()) continue;
            const std::string sep = first ? "" : ", ";
            // Up to 96 characters in total the sample is added whole. Beyond that the text is cut
            // to 97 and "..." makes it 100: 90 characters, a separator of 2 and a sample of 10
            // give 102, so the last 5 go.
            if (d.size() + sep.size() + sample.size() + 4 >= size_t(kDescMax) + 1) {
                const size_t room = size_t(kDescMax) - 3;
                std::string cut = d + sep + sample;
                if (cut.size() > room) cut.resize(room);
                d = cut + "...";
                full = true;
            } else {
                d += sep + sample;
            }
            first = false;
        }
        descs.push_back(d);
    }
    // The map and the target counts change only after every field was read without failure.
    if (!rc) {
        EXP_MAP& m = job->working;
        if (m.nameSet > 0 && job->targetNames)
            ExpMap_FillFromNames(&m, job->targetNames, PACKEDSTR::Count(job->targetNames), 0);
        // One entry more than there are fields, because target fields are numbered from 1.
        const int n = count + 1;
        EXP_FLD* flds = m.flds;
        u->ShoReSize(&flds, int32_t(n * sizeof(EXP_FLD)));
        if (flds) {
            // Entries added by the resize hold no defined content, so they are cleared; those of
            // an earlier map are kept. Without an earlier map clearing starts at 0.
            for (int i = m.flds ? m.fldCount : 0; i < n; ++i)
                flds[i] = EXP_FLD{};
            m.flds = flds;
            m.fldCount = int16_t(n);
        }
        job->targetFieldCount = int16_t(count);
        job->targetRecordCount = db->recordCount;
        if (!descs.empty() && !descs[0].empty()) {
            std::vector<const char*> texts;
            for (const std::string& t : descs)
                texts.push_back(t.c_str());
            PACKEDSTR* list = nullptr;
            Create(&list, int(texts.size()), int(sizeof(const char*)), texts.data());
            job->targetDescs = FreeBlk(u, job->targetDescs);
            job->targetDescs = list;
        }
    }
    (void)intoMap;
    if (progress) fp->EndFP();
    // Catches an error that the steps above left on the error stack without a result of their own.
    if (!rc && Pending(u)) rc = Leave(u, kSrcIndexSql);
    // A table without fields gives -2, to tell it from success.
    if (!rc && count == 0) rc = -2;
    return rc;
}

// Lists, separated by commas, the mapped fields whose target class does not suit their scale. A
// text target takes anything, so it is never listed, and neither are fields without a target.
std::string ExpJob_UnusualTypes(EXP_JOB* job) {
    std::string listed;
    if (!job || !job->db) return listed;
    ADO_DB* db = job->db;
    const EXP_MAP& m = job->working;
    const bool labels = m.flags & EXP_MAP_LABELS, split = m.flags & EXP_MAP_SPLIT_BOXES;
    auto add = [&](const std::string& item) {
        if (!listed.empty()) listed += ", ";
        listed += item;
    };
    EXP_FIELD_WALK w;
    while (ExpJob_NextField(job, &w, 1)) {
        // For split boxes the first box is checked on behalf of the whole question, so a question
        // is listed once and not per box.
        const int box = w.expanded ? ExpJob_PosToBox(w.scale, 1) : 0;
        const int target = TargetOf(job, w.q, w.part, box);
        if (!target) continue;
        // A target past the table's fields gets -1, which matches no class and so is listed as
        // unusual.
        const int cls =
            target <= db->fieldCount && db->fieldClasses ? db->fieldClasses[target - 1] : -1;
        if (cls == ADO_FLD_TEXT) continue;
        const bool number = cls == ADO_FLD_WHOLE || cls == ADO_FLD_DECIMAL;
        if (w.q < 0) {
            if (!number) add("Form number");
            continue;
        }
        if (w.q == 0) {
            static const char* const kHead[] = {"Form's document", "Form's source",
                                                "Form's creation date", "Form's ID"};
            // Document and creation date may also go to a number and a date/time field; source and
            // ID fit text alone.
            const bool fine = (w.part == 0 && number) || (w.part == 2 && cls == ADO_FLD_DATETIME);
            if (!fine) add(kHead[w.part & 3]);
            continue;
        }
        const std::string name = "Q" + std::to_string(w.q);
        if (w.part == 1) {
            add(name + " other");
            continue;
        }
        // The range test stands before the slm lookup so that a question number above the maximum
        // never indexes it.
        bool unusual = cls <= 0 || (w.q <= kExpQuestionsMax && job->slm[w.q]);
        if (!unusual) {
            switch (Scale_Kind(w.scale)) {
            case SC_WRITTEN:
                unusual = true;
                break;
            case SC_NUMBERS:
            case SC_RATING:
                unusual = !number;
                break;
            case SC_DATETIME:
                unusual = cls != ADO_FLD_DATETIME;
                break;
            case SC_CHECKBOX:
                if (IsMulti(w.scale)) {
                    // Several checked boxes fit a non-text field only when split, with a yes/no
                    // field for the box.
                    unusual = !(split && cls == ADO_FLD_YESNO);
                    break;
                }
                [[fallthrough]];
            case SC_RANK:
                // With labels exported the value is a text, so even a number field is unusual.
                unusual = !number || labels;
                break;
            default:
                break;
            }
        }
        if (unusual) add(name);
    }
    return listed;
}

// Gives 0 only when the user declines to continue. Errors also give 1 and stay on the error stack,
// so a caller has to look there as well.
int ExpJob_SqlPreCheck(EXP_JOB* job, void* window) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcPreCheck)) return 1;
    if (!job || Kind(job) != EXP_KIND_SQL) return 1;
    if (!job->db || !(job->db->flags & ADO_OPEN)) return Fail(u, kSrcPreCheck, 0xD011), 1;
    const std::string listed = ExpJob_UnusualTypes(job);
    if (Pending(u) || listed.empty()) return 1;
    const std::string text =
        "These question matchups have an unusual combination of survey scale with SQL field "
        "type: " +
        listed +
        "\r\nThese may be ok depending on the survey data.  Would you like to continue with them?";
    return pui::MessageBox(static_cast<pui::Wnd*>(window), text, "Export",
                           pui::kMbYesNo | pui::kMbIconQuestion) == pui::kIdYes
               ? 1
               : 0;
}

// Works in two passes over the forms marked 1: the first drops duplicate keys among the forms, the
// second looks up each key in the table. Marks end as 0 leave out, 2 update or 3 insert. Without
// the keyed flag the marks stay as they were.
int ExpJob_MatchKeys(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcMatchKeys)) return TopErr(u);
    if (!job) return Fail(u, kSrcMatchKeys, 0xD003);
    for (int32_t& c : job->keyCounts)
        c = 0;
    job->keyResult = 0;
    EXP_MAP& m = job->working;
    if (!(m.flags & EXP_MAP_KEYED)) return 0;
    if (!job->formMarks || !job->db || !(job->db->flags & ADO_OPEN) || job->keyField <= 0 ||
        ((m.keyRules >> 7) & 3) != 2)
        return Fail(u, kSrcMatchKeys, 0xD011), 0;
    // Two bits each for duplicates, empty keys and keys without a row, one bit for several rows;
    // bits 7 and 8 must hold 2. For example 0x159 gives duplicates 1, empty 2, several 1, missing
    // 2. A rule of 0 makes any such case stop the export with -7 at the end.
    const uint32_t rules = m.keyRules;
    const int dupRule = rules & 3, emptyRule = (rules >> 2) & 3, severalRule = (rules >> 4) & 1,
              missRule = (rules >> 5) & 3;
    // The counters: 0 duplicated, 1 empty or invalid, 2 matched, 3 several
    // rows, 4 not matched.
    int32_t* k = job->keyCounts;
    const int count = Ans_GetFormCount();
    int rc = 0;
    // Duplicates among the forms, their keys compared without case.
    std::string seen = "\n";
    for (int n = 1; n <= count && !rc; ++n) {
        if (job->formMarks[n] != 1) continue;
        const int got = PendingKey(job, n, 0);
        // Forms without a key are not duplicates of each other; the second pass counts them.
        if (got == -1) continue;
        if (got) {
            rc = got;
            break;
        }
        const std::string key = job->db->pendingText;
        if (key.size() > size_t(kKeyMax)) {
            rc = -5;
            break;
        }
        // The list holds "key, tab, form number" between line breaks, and the probe includes the
        // break and the tab, so key 12 does not match 112. Lowering keeps the length, so a
        // position found in the lowered copy is valid in the list itself.
        std::string low = seen, probe = "\n" + key + "\t";
        for (char& c : low)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : probe)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        size_t at = low.find(probe);
        if (at != std::string::npos) {
            // Counts the later forms, not the groups: three forms with one key count as 2.
            ++k[0];
            // Rule 1 keeps the last form with a key by unmarking the earlier ones, whose numbers
            // follow the tab. Any other rule keeps the first and unmarks this form.
            if (dupRule == 1) {
                for (; at != std::string::npos; at = low.find(probe, at + 1)) {
                    const long earlier = std::strtol(seen.c_str() + at + probe.size(), nullptr, 10);
                    if (earlier > 0 && earlier <= count) job->formMarks[earlier] = 0;
                }
            } else {
                job->formMarks[n] = 0;
            }
        }
        seen += key + "\t" + std::to_string(n) + "\n";
    }
    // The target rows of each key.
    for (int n = 1; n <= count && !rc; ++n) {
        if (job->formMarks[n] != 1) continue;
        // Cleared first, so a form is left out unless a rule below marks it again.
        job->formMarks[n] = 0;
        const int got = PendingKey(job, n, 0);
        if (got > 0 || (got < -1)) {
            rc = got;
            break;
        }
        if (got == -1) {
            ++k[1];
            // Mark 3 inserts the form as a new record although it has no key.
            if (emptyRule == 2) job->formMarks[n] = 3;
            continue;
        }
        uint32_t rows = 0;
        // Counts by the value PendingKey has just made; no other value may be made in between.
        if ((rc = Ado_CountKeyMatches(job->db, &rows))) break;
        if (rows > 0) {
            // A key with several rows counts both as matched and as several. One row is updated
            // regardless of the rules, several only by rule 1.
            ++k[2];
            if (rows == 1) {
                job->formMarks[n] = 2;
            } else {
                ++k[3];
                if (severalRule == 1) job->formMarks[n] = 2;
            }
        } else {
            ++k[4];
            if (missRule == 2) job->formMarks[n] = 3;
        }
    }
    if (!rc) {
        job->formsToExport = 0;
        for (int n = 1; n <= count; ++n)
            if (job->formMarks[n] == 2 || job->formMarks[n] == 3) ++job->formsToExport;
        // -6 means that nothing is left to export. -7 means that a case occurred whose rule is 0;
        // the counters then tell which.
        if (job->formsToExport == 0)
            rc = -6;
        else if ((k[0] && dupRule == 0) || (k[1] && emptyRule == 0) || (k[4] && missRule == 0) ||
                 (k[3] && severalRule == 0))
            rc = -7;
    }
    job->keyResult = rc;
    return rc;
}

namespace {

// One answer field of the export and the table field it goes to; the walk
// is the same for every form, so an export makes it once.
struct SqlTarget {
    // Here running is the position, in the whole walk, of the field's last column.
    int q, part, target, running;
};

std::vector<SqlTarget> SqlTargets(EXP_JOB* job) {
    std::vector<SqlTarget> out;
    EXP_FIELD_WALK w;
    int running = 0;
    while (ExpJob_NextField(job, &w, 1)) {
        // Counted before the target test, so fields without a target take up positions too: fields
        // of 1, 1 and 4 positions get 1, 2 and 6.
        running += w.positions;
        const int box = w.expanded ? ExpJob_PosToBox(w.scale, 1) : 0;
        if (const int target = TargetOf(job, w.q, w.part, box))
            out.push_back({w.q, w.part, target, running});
    }
    return out;
}

int WriteSqlForm(EXP_JOB* job, int form, int test, int insert,
                 const std::vector<SqlTarget>& targets) {
    const EXP_MAP& m = job->working;
    const bool keyed = m.flags & EXP_MAP_KEYED;
    if (!test && Ado_BeginRecord(job->db)) return ADO_FAILED;
    for (const SqlTarget& t : targets) {
        // The update finds its rows by the key, so the key field is not among the values to set.
        if (!insert && keyed && t.target == job->keyField) continue;
        // A copy, because the call gets its address and the list is shared by all forms of the
        // export.
        int target = t.target;
        if (int rc =
                ExpJob_PutDbValue(job, form, test, t.q, t.part, &target, insert ? 1 : 2, t.running))
            return rc;
    }
    if (test) return 0;
    const char* table = PACKEDSTR::GetStr(m.dbSettings, kTableSetting);
    // The key must be made after the field values, since each of them replaces the pending value
    // and the update uses the one made last. A result of -1 goes on, because a form with an empty
    // key can be marked for insertion.
    if (keyed) {
        const int got = PendingKey(job, form, 0);
        if (got > 0) return got;
    } else {
        Ado_ClearValue(job->db);
    }
    return insert ? Ado_InsertRecord(job->db, table ? table : "", form)
                  : Ado_UpdateRecord(job->db, table ? table : "", form);
}

} // namespace

// Writes a single form and makes the target list for it; ExpJob_WriteSql makes the list once and
// reuses it for every form.
int ExpJob_WriteSqlForm(EXP_JOB* job, int form, int test, int insert) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteSqlForm)) return TopErr(u);
    if (!job || Kind(job) != EXP_KIND_SQL || !job->working.flds)
        return Fail(u, kSrcWriteSqlForm, 0xD011);
    return WriteSqlForm(job, form, test, insert, SqlTargets(job));
}

int ExpJob_WriteSql(EXP_JOB* job, int test, void* window, PROJ_HIST_ENTRY* hist) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcWriteSql)) return TopErr(u);
    if (!job) return Fail(u, kSrcWriteSql, 0xD003);
    if (Kind(job) != EXP_KIND_SQL || !job->db || !(job->db->flags & ADO_OPEN))
        return Fail(u, kSrcWriteSql, 0xD011);
    if (job->formsToExport == 0) {
        pui::MessageBox(static_cast<pui::Wnd*>(window), "There were no forms to be exported.",
                        "Export", pui::kMbIconWarning);
        return 0;
    }
    if (!job->formMarks) return Fail(u, kSrcWriteSql, 0xD011), 0;
    const bool keyed = job->working.flags & EXP_MAP_KEYED;
    FILE_PROGRESS* fp = Proj_GetFileProgress();
    if (fp && fp->IsStarted()) fp->ResetBogey(job->formsToExport);
    const int count = Ans_GetFormCount();
    int rc = 0, looked = 0;
    // One transaction for every row: a server then writes them in one go,
    // and a failure part way leaves the table as it was.
    const bool batch = !test;
    // Tested before the transaction begins, so this return cannot leave one open.
    if (!job->working.flds) return Fail(u, kSrcWriteSql, 0xD011);
    if (batch && (rc = Ado_BeginBatch(job->db)) != 0) return rc;
    const std::vector<SqlTarget> targets = SqlTargets(job);
    for (int n = 1; n <= count && !rc; ++n) {
        ++looked;
        const int mark = job->formMarks[n];
        if (mark == 0) continue;
        // In a keyed export a mark still at 1 means that ExpJob_MatchKeys has not decided between
        // update and insert.
        if (mark == 1 && keyed) {
            rc = Fail(u, kSrcWriteSql, 0xD011);
            break;
        }
        if (fp && fp->IsStarted()) {
            fp->DoBump(looked);
            looked = 0;
            if (fp->Cancelled()) {
                // Cancelling counts as a failure, so the rows written so far are undone below.
                rc = FP_RESULT_CANCELLED;
                break;
            }
        }
        if (Refuse(u, kSrcWriteSqlForm)) {
            rc = TopErr(u);
            break;
        }
        // Mark 2 updates; 3, and 1 in an export without keys, insert.
        rc = WriteSqlForm(job, n, test, mark != 2, targets);
    }
    if (batch) {
        // Runs on every way out of the loop. The rows are kept only with no failure and no pending
        // error, and a failure of the ending itself is reported only when none came before.
        const int end = Ado_EndBatch(job->db, rc == 0 && !Pending(u));
        if (!rc) rc = end;
    }
    if (!rc && !test && hist) {
        MV_FILETIME ft{};
        Ado_GetTableTime(job->db, &ft);
        // Joins the two 32-bit halves of the table's time into one 64-bit file time for the
        // history entry.
        hist->opTime = uint64_t(ft.dwLowDateTime) | (uint64_t(ft.dwHighDateTime) << 32);
    }
    // The field list is logged after a failure as well, the record count just after success.
    ExpJob_LogFieldList(job);
    if (!rc) {
        char line[80];
        std::snprintf(line, sizeof line, "\r\nOutput %ld records.\r\n", long(job->formsToExport));
        job->log.AddStrs(line);
    }
    return rc;
}

void ExpDb_FillWriters(EXP_WRITERS* w) {
    if (!w) return;
    w->openTarget = [](EXP_JOB* job, void* sheet) { return ExpJob_IndexSqlTarget(job, sheet, 1); };
    w->preCheck = ExpJob_SqlPreCheck;
    w->matchKeys = ExpJob_MatchKeys;
    w->writeSql = ExpJob_WriteSql;
    // A missing path becomes an empty one, which Ado_CreateMdb refuses with 0xD005.
    w->createMdb = [](EXP_JOB* job) {
        return Ado_CreateMdb(job->db, job->targetPath ? job->targetPath : "");
    };
    w->defineMdbTable = ExpJob_DefineMdbTable;
    w->writeMdbForm = ExpJob_WriteMdbForm;
    w->endMdbTable = [](EXP_JOB* job, int commit) {
        if (!job->db) return 0;
        // There is no batch when defining the table failed before Ado_BeginBatch; the new file
        // must still be dropped below.
        const int rows = job->db->batch ? Ado_EndBatch(job->db, commit) : 0;
        // The rows are ended first, because the file may replace the target only once they are
        // committed. Otherwise the new file is dropped and the target stays as it was.
        const int placed = Ado_PlaceMdb(job->db, commit && rows == 0);
        // A failure in ending the rows is reported ahead of one in placing the file.
        return rows ? rows : placed;
    };
    w->mdbTableTime = [](EXP_JOB* job, MV_FILETIME* out) { Ado_GetTableTime(job->db, out); };
}
