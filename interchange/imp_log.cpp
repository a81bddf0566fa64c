// The sections of the import log that report the scans: the password test,
// the must-answer test, the keying with its rule exceptions, and the table
// of every import record's disposition.
#include <string>

#include "interchange/imp_conv.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange/log_text.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"

using namespace rptutil;
using logtext::Fmt;
using logtext::KeyName;

namespace {

void Add(VSTR* log, const std::string& text) {
    log->AddStrs(text.c_str(), int32_t(text.size()));
}

// The buffer holds the 100 bytes asked for plus the terminator. It starts zeroed, so a number
// without a question gives an empty label and callers can print the result unchecked.
std::string Label(int q) {
    char label[101] = {};
    if (const QST_RCD* r = Qst_Get(Qst_ProjectStore(), q)) Qst_GetRptLabelAnsi(r, label, 100);
    return label;
}

bool Mapped(const IMPORT_RUN* run, int question, int part) {
    int field = 0;
    return ImpMap_FindField(&run->working, question, part, 0, &field) && field > 0;
}

// Gives 0 when nothing is mapped to the question and part, because the search clears the number
// before it looks.
int MappedField(const IMPORT_RUN* run, int question, int part) {
    int field = 0;
    ImpMap_FindField(&run->working, question, part, 0, &field);
    return field;
}

// Record 1 of a text file holds the field names (1) or is skipped (2).
int FirstRecordUse(const IMPORT_RUN* run) {
    // The first-record bits have a meaning for delimited text alone; for other kinds 0 makes
    // record 1 an ordinary record.
    if (Imp_RunKind(run) != IMP_KIND_DELIMITED) return 0;
    return int((run->working.flags & IMP_MAP_FIRST_MASK) >> IMP_MAP_FIRST_SHIFT);
}

// The records a scan looked at: all but a named or skipped record 1, and
// with the password set those the password test rejected.
int32_t Tested(const IMPORT_RUN* run, bool afterPasswords) {
    int32_t n = 0;
    for (int32_t r = 1; r <= run->recordCount; ++r)
        if (!Imp_IsRejected(run, r, 0, afterPasswords ? 1 : 0, 0)) ++n;
    return n;
}

// Reads qstSettings without a test, so the caller must know that the block exists and that q lies
// in 1 to qstSettingsCount; the loop in Imp_LogMustAnswer checks both.
bool IsMust(const IMPORT_RUN* run, int q) {
    // The shift binds tighter than the mask, so this tests the 16 bits that start at the minimum.
    // A question that is not mapped or takes no answers cannot be demanded of a record.
    return (run->qstSettings[q - 1] >> IMP_QS_MIN_SHIFT & 0xFFFF) && Mapped(run, q, 0) &&
           Imp_TakesAnswers(q);
}

// Picks the wording for a two-bit rule. Values 0 and 3 both give r0, so a rule value without a
// text of its own reads like the first one.
const char* Suffix(int rule, const char* r0, const char* r1, const char* r2) {
    return rule == 1 ? r1 : rule == 2 ? r2 : r0;
}

// The field mapped to the key question and part.
int KeyField(const IMPORT_RUN* run) {
    // Key questions above 0 are project questions. The special keys are searched as targets of the
    // map: -1 as itself, -2 to -5 as parts of target 0, so -4 asks for part 2.
    const int k = run->working.keyQst;
    if (k > 0) return MappedField(run, k, 0);
    if (k == -1) return MappedField(run, -1, 0);
    return MappedField(run, 0, -2 - k); // -2 the document (part 0) .. -5 the unique ID (3)
}

} // namespace

void Imp_LogPasswords(IMPORT_RUN* run, VSTR* log) {
    if (!run || !log || Pending(U())) return;
    const PWD_QST& pwd = run->pwd;
    const std::string dot = ".\r\n\r\n";
    // The order of the tests matters: an inactive test is reported before an ignored one, and an
    // ignored one before an unmapped question, so the log gives one reason.
    if (!(pwd.flags & PWD_ACTIVE)) {
        Add(log, "There was no password test" + dot);
    } else if (run->flags & IMP_RUN_NO_PWD_TEST) {
        Add(log, "The password test was ignored for this import" + dot);
    } else if (pwd.question > 0 && Mapped(run, pwd.question, 0)) {
        // The heading and the counts appear for a finished scan. With another status the count
        // would cover part of the records, and the lines at the end tell why.
        if (run->pwdStatus == 0) {
            // The fixed value itself never reaches the log.
            if (pwd.flags & PWD_FROM_FILE)
                Add(log, Fmt("Password tested against file %s on Q%d: %s\r\n\r\n",
                             pwd.text ? pwd.text : "", pwd.question, Label(pwd.question).c_str()));
            else
                Add(log, Fmt("Password tested equal %s on Q%d: %s\r\n\r\n", "********",
                             pwd.question, Label(pwd.question).c_str()));
            // Zero is tested first, because an import without tested records would otherwise
            // satisfy 0 >= 0 and be reported as all invalid. With names in record 1 and 20 data
            // records, 20 rejections mean all of them.
            const int32_t rejected = run->passCounts[IMP_CNT_PWD_REJECTED];
            if (rejected == 0)
                Add(log, "    All records had valid passwords");
            else if (rejected >= Tested(run, false))
                Add(log, "    ALL records had INVALID passwords");
            else
                Add(log, Fmt("    %d records rejected on invalid passwords", int(rejected)));
            Add(log, dot);
        }
    } else {
        Add(log, "The password question was not included in this import" + dot);
    }
    // Positive status values are reported as a file error, negative ones are error codes with a
    // text of their own. This follows whichever branch was taken above.
    if (run->pwdStatus > 0)
        Add(log, "    The password test was incomplete due to a file error." + dot);
    else if (run->pwdStatus < 0)
        Add(log, std::string("    The password test was incomplete: ") +
                     Imp_ErrorText(run->pwdStatus) + dot);
}

void Imp_LogMustAnswer(IMPORT_RUN* run, VSTR* log) {
    if (!run || !log || Pending(U())) return;
    const std::string dot = ".\r\n\r\n";
    bool listed = false;
    for (int q = 1; run->qstSettings && q <= run->qstSettingsCount; ++q) {
        if (!IsMust(run, q)) continue;
        // The heading waits for the first question found, so that a map without such questions
        // gets the single line further down instead.
        if (!listed) Add(log, "Must answer question(s):\r\n");
        listed = true;
        Add(log, Fmt("\tQ%d: %s\r\n", q, Label(q).c_str()));
    }
    // An incomplete scan comes before all other results, since its count says nothing final. The
    // comparison leaves out records the password test rejected: of 100 records with 10 bad
    // passwords, 90 rejections here are all.
    const int32_t rejected = run->passCounts[IMP_CNT_MUST_REJECTED];
    if (run->mustStatus > 0)
        Add(log, "\r\n    The must answer test was incomplete due to a file error." + dot);
    else if (run->mustStatus < 0)
        Add(log, std::string("\r\n    The must answer test was incomplete: ") +
                     Imp_ErrorText(run->mustStatus) + dot);
    else if (!listed)
        Add(log, "No must answer questions\r\n\r\n");
    else if (rejected == 0)
        Add(log, "\r\n    All records had required answers" + dot);
    else if (rejected >= Tested(run, true))
        Add(log, "\r\n    ALL records were REJECTED for missing answers" + dot);
    else
        Add(log, Fmt("\r\n    %d records were rejected for missing answers", int(rejected)) + dot);
}

void Imp_LogKeying(IMPORT_RUN* run, VSTR* log) {
    if (!run || !log || Pending(U())) return;
    const IMPORT_MAP& m = run->working;
    const std::string dot = ".\r\n\r\n";
    const int32_t* c = run->scanCounts;
    const uint32_t rules = m.keyOpts;
    // Each rule is two bits of the key options, named by its lower bit. Options 0x149, for
    // example, give 1 at shift 0 (use last record) and 2 at shifts 2, 5 and 7.
    auto rule = [&](int shift) { return int(rules >> shift & 3); };
    // A run can be keyed without the map's keyed flag; it then matched on the form ID, and the map
    // has no key field to name.
    if (Imp_IsKeyed(run)) {
        if (m.flags & IMP_MAP_KEYED) {
            const std::string name = KeyName(m.keyQst);
            if (m.keyField > 0)
                Add(log, Fmt("Imported key Field is %d but using as index the key question %d\r\n"
                             "versus the open survey file's key %s and found:\r\n\r\n",
                             KeyField(run), int(m.keyField), name.c_str()));
            else
                Add(log, Fmt("Indexed imported key Field %d with open survey file's key %s and "
                             "found:\r\n\r\n",
                             KeyField(run), name.c_str()));
        } else {
            Add(log, "No explicit import key, so automatically keyed on Zentriq Form ID" + dot);
        }
        // After a file error the counts are left out. A negative status still prints them,
        // followed by the notice at the end that the keying is incomplete.
        if (run->impStatus <= 0) {
            // The suffix tells what the rule did with the records, so a count of zero goes without
            // it; the line end is added in both cases. The format takes a long, hence the cast.
            auto line = [&](const char* fmt, int32_t n, const char* suffix, const char* end) {
                Add(log, Fmt(fmt, long(n)) + (n ? suffix : "") + end);
            };
            Add(log, Fmt("    %ld Import records matched into open survey file",
                         long(c[IMP_SC_MATCHED])) +
                         "\r\n\r\n    Import Rule Exceptions:\r\n");
            line("        %ld Import keys duplicated", c[IMP_SC_DUPKEY],
                 Suffix(rule(0), " = ERROR", ", use last record", ", use first record"), "\r\n");
            line("        %ld Import keys empty or invalid", c[IMP_SC_EMPTYKEY],
                 Suffix(rule(2), " = ERROR", ", skips record", ", adds as new form"),
                 "\r\n\r\n    Open Survey Project File Exceptions:\r\n");
            // This rule is the single bit 4 and not a pair, so it cannot go through the rule
            // helper.
            line("        %ld Import records matched more than one open survey form", c[IMP_SC_MULTI],
                 (rules & 0x10) ? ", sets all forms" : " = ERROR", "\r\n");
            line("        %ld Import records not matched in open survey file", c[IMP_SC_NOTMATCHED],
                 Suffix(rule(5), " = ERROR", ", skips record", ", adds as new form"), "\r\n");
            // Indexed by a two-bit rule, so all four values need an entry here.
            static const char* const kReplace[4] = {
                "ERROR", "Will NOT replace existing open survey answers",
                "Existing open survey answers will be replaced by import answers",
                "Existing open survey answers will only be replaced by non-empty import answers"};
            Add(log, std::string("        ") + kReplace[rule(7)] + "\r\n\r\n");
            if (run->flags & IMP_RUN_UID_RULES) {
                Add(log, "    Form Unique ID Rule Exceptions:\r\n");
                // The raised 1 and 2 in these texts are the bytes 0xB9 and 0xB2 that
                // Imp_LogDispositions puts behind a form number, so both places must use the same
                // marks.
                line("        %ld Missing or invalid imported Form IDs", c[IMP_SC_MISSUID],
                     Suffix(rule(11), " = ERROR", ", skips record", ", creates new form ID (\xB9)"),
                     "\r\n");
                line("        %ld Added Form IDs already used in database or during import",
                     c[IMP_SC_DUPUID],
                     Suffix(rule(9), " = ERROR", ", skips record", ", adds with new form ID (\xB9)"),
                     "\r\n");
                line("        %ld Import and open survey file were different IDs", c[IMP_SC_DIFFUID],
                     Suffix(rule(13), " = ERROR", ", uses open survey ID (\xB2)", ", uses imported ID"),
                     "\r\n\r\n");
            }
        }
    } else {
        Add(log, "Import was not keyed" + dot);
    }
    if (Imp_RunKind(run) == IMP_KIND_PROJECT && c[IMP_SC_VOID])
        Add(log, Fmt("    %ld Import records were Void forms", long(c[IMP_SC_VOID])) + "\r\n\r\n");
    // Unlike the void forms above, this line is printed with a count of zero too, which confirms
    // that the requested document was checked.
    if (m.fromQstnr)
        Add(log, Fmt("    %ld Import records had source documents that did not match the "
                     "requested %d",
                     long(c[IMP_SC_FOREIGN]), int(m.fromQstnr)) +
                     "\r\n\r\n");
    if (run->impStatus > 0)
        Add(log, "    The import keying was incomplete due to a file error." + dot);
    else if (run->impStatus < 0)
        Add(log, std::string("    The import keying was incomplete: ") +
                     Imp_ErrorText(run->impStatus) + dot);
}

void Imp_LogDispositions(IMPORT_RUN* run, VSTR* log) {
    if (!run || !log || Pending(U())) return;
    const int first = FirstRecordUse(run);
    Add(log, Fmt("\r\nOpen survey project file had %ld forms before this import.\r\nImport file "
                 "had %ld records%s.\r\nImport added %ld new forms.\r\n\r\n",
                 long(run->formsBefore), long(run->recordCount),
                 first == 1   ? " (field names in record 1)"
                 : first == 2 ? " (record 1 skipped)"
                              : "",
                 long(run->formsAdded)));
    Add(log, "Table of import records disposition by target form number or reject reason:\r\n\r\n"
             "\t0\t1\t2\t3\t4\t5\t6\t7\t8\t9\r\n\r\n");
    // Reject codes run from -1 to -9 and index this list as -d - 1, so code -3 gives DupKey. The
    // order must follow the codes.
    static const char* const kReject[9] = {"\tMust",  "\tPwd",   "\tDupKey",   "\tNoKey", "\tNoFind",
                                           "\tDupUid", "\tNoUid", "\tDel/Void", "\tFromQ"};
    // The table goes into the log in one piece: the log grows by a fixed step,
    // so adding it in parts would copy the log once per part.
    std::string rows;
    const int32_t n = run->recordCount;
    // The block may be missing or shorter than the record count. Its entries are 4 bytes, and
    // records behind its end show as 0.
    const int32_t have = run->dispositions ? BlkSize(run->dispositions) / 4 : 0;
    // There is no record 0, so this tab leaves column 0 of the first row empty and record 1 falls
    // under heading 1.
    if (n > 0) rows += "\t";
    for (int32_t r = 1; r <= n; ++r) {
        // Rows start at multiples of ten and the column is the last digit: record 23 stands in the
        // row labelled 20 under 3.
        if (r % 10 == 0) rows += Fmt("%ld", long(r));
        const int d = r <= have ? run->dispositions[r - 1] : 0;
        // A names or skipped record is no data, so its word takes the place of whatever
        // disposition is stored for it.
        if (r == 1 && first)
            rows += first == 1 ? "\tNames" : "\tSkipped";
        else if (d <= -1 && d >= -9)
            rows += kReject[-d - 1];
        else {
            rows += Fmt("\t%ld", long(d));
            if (Imp_RecordMarked(run->newIdMarks, r)) rows += "\xB9";
            if (Imp_RecordMarked(run->keepIdMarks, r)) rows += "\xB2";
        }
        // One test covers both the full row and the last record, so a table that ends on column 9
        // gets one line break and not two.
        if (r % 10 == 9 || r == n) rows += "\r\n";
    }
    Add(log, rows);
}
