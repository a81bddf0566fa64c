// The export log: the header with the option settings, the keying report of
// SQL exports and the list of exported fields.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "interchange/ado_db.h"
#include "interchange/exp_job.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"
#include "util/packedstr.h"

using namespace rptutil;
using logtext::FileTimeText;
using logtext::Fmt;

namespace {

// Each public function below passes its own code to Refuse, Report and Leave, so an error can be
// traced to the log section that raised it.
enum : uint16_t {
    kSrcHeader = 0x6A05,
    kSrcKeying = 0x6977,
    kSrcFieldList = 0x6A53,
};

// A non-zero result of AddStrs becomes a reported MVERR_LIMIT. Nothing is returned, so callers go
// on adding and finish through their closing Leave.
void Add(EXP_JOB* job, const char* a, const char* b = nullptr, const char* c = nullptr) {
    if (job->log.AddStrs(a, b, c)) Report(U(), kSrcHeader, MVERR_LIMIT);
}

// A missing scale is treated as kind 0 and gives an empty name, as do kinds without a case here,
// such as 4 and 5. The result is never null, so it can go straight into a %s.
const char* KindName(const SCALE_RCD* sc) {
    switch (sc ? Scale_Kind(sc) : 0) {
    case 1:
        return "Written";
    case 2:
        return "Number";
    case 3:
        return "Rating";
    case 6:
        return "Checkbox";
    case 7:
        return "Date-Time";
    case 8:
        return "Ranked";
    default:
        return "";
    }
}

} // namespace

// Turns an output position into the box number the name lookup expects. With 5 boxes and an NA
// choice, positions 1 to 5 stay as they are, 6 gives 253 and 7 gives 254. Without the NA choice,
// position 6 already gives 254.
int ExpJob_PosToBox(const SCALE_RCD* sc, int j) {
    const int boxes = Scale_GetBoxCount(sc);
    if (j <= boxes) return j;
    if (Scale_HasNa(sc) && j == boxes + 1) return 253;
    return 254;
}

// Starts the log afresh, so it has to run before the keying report and the field list. It also
// allocates job->truncations, which ExpJob_LogFieldList requires. The test argument changes the
// wording and leaves out the time written; the option lines are the same.
void ExpJob_LogHeader(EXP_JOB* job, int test) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcHeader)) return;
    if (!job) return Report(u, kSrcHeader, 0xD003);
    // ExpJob_LogKeying prints an error for a negative keyResult, so a value left from an earlier
    // run must not survive into this log.
    job->keyResult = 0;
    job->log.DeAlloc();
    job->log.Initialize(0);
    const uint32_t kind = job->flags & EXP_JOB_KIND_MASK;
    const EXP_MAP& m = job->working;
    const char* name = job->kindName ? job->kindName : "";
    if (kind == EXP_KIND_SQL) {
        // Zero-filled, so Fmt gets an empty string if Ado_Describe writes nothing.
        char desc[251] = {};
        Ado_Describe(job->db, desc, sizeof desc);
        Add(job, Fmt(test ? "Test log of SQL Export\r\n    would be to %s"
                          : "Log of SQL Export\r\n    to %s",
                     desc)
                     .c_str());
    } else {
        // Both formats take just the kind name. The path is handed to Add as a separate string and
        // does not pass through Fmt.
        Add(job,
            Fmt(test ? "Test log of %s Export\r\n    would be to file "
                     : "Log of %s Export\r\n    of file ",
                name)
                .c_str(),
            job->targetPath ? job->targetPath : "");
    }
    if (!test) Add(job, "\r\n        written at ", FileTimeText(pbase::NowFileTime()).c_str());
    Add(job, logtext::ProjectLines().c_str(), "\r\n\r\n");
    // A form select takes precedence over EXP_MAP_NO_DATA. If its record can't be found, the line
    // is still printed, with an empty name and rule.
    if (m.formSel > 0) {
        const FORM_SEL* sel = FormSel_Get(FormSel_ProjectList(), m.formSel);
        Add(job, "Form Select = ", sel && sel->name ? sel->name : "", " [ ");
        Add(job, sel && sel->rule ? sel->rule : "", " ]\r\n\r\n");
    } else if (m.flags & EXP_MAP_NO_DATA) {
        Add(job, "No forms to be exported\r\n\r\n");
    } else {
        Add(job, "All Forms to be exported\r\n\r\n");
    }
    // Jobs with none of these flags end here: they get no option lines, and job->truncations is
    // neither freed nor allocated for them.
    if (!(job->flags & (EXP_JOB_TEXT | EXP_JOB_SQL | EXP_JOB_MDB)))
        return (void)Leave(u, kSrcHeader);
    Add(job, "Export option settings:\r\n\r\n");
    // Zero and negative limits both mean that answers are not cut.
    if (m.ansLimit <= 0)
        Add(job, "    Answer widths unlimited.\r\n");
    else
        Add(job, Fmt("    Answers limited to %d characters long.\r\n", m.ansLimit).c_str());
    if (job->flags & EXP_JOB_TEXT_OPTIONS) {
        if (m.flags & EXP_MAP_NAMES_RECORD) Add(job, "    Record one has field names.\r\n");
        if (m.flags & EXP_MAP_BLANK_EMPTY)
            Add(job, "    Blank written answers will have a space character.\r\n");
        Add(job,
            (m.flags & EXP_MAP_QUOTE_ALL)
                ? "    All written answers will be enclosed in quotes.\r\n"
                : "    Written answers will be quoted only where needed to be unambiguous.\r\n");
    }
    // In one field a database takes the boxes' numbers apart by blanks, a
    // text file (and labels anywhere) by semicolons.
    const bool blanks = (job->flags & (EXP_JOB_SQL | EXP_JOB_MDB)) && !(m.flags & EXP_MAP_LABELS);
    // The split setting is tested first, because a delimiter matters only when several boxes share
    // one field.
    Add(job, (m.flags & EXP_MAP_SPLIT_BOXES)
                 ? "    Multiple-answer checkboxes will be output as 1's or 0's into separate "
                   "fields.\r\n"
             : blanks ? "    Multiple-answer checkboxes will be output in one field with blank "
                        "delimiters.\r\n"
                      : "    Multiple-answer checkboxes will be output in one field with semicolon "
                        "delimiters.\r\n");
    Add(job, (m.flags & EXP_MAP_LABELS)
                 ? "    Checkbox and Ranking answers will be output as string labels rather than "
                   "box numbers.\r\n"
                 : "    Checkbox and Ranking answers will be output as box numbers.\r\n");
    if (kind == EXP_KIND_MDB)
        Add(job, (m.flags & EXP_MAP_SHORT_NAMES)
                     ? "    Field names will be truncated at 64 characters for .sqlite.\r\n"
                     : "    Field names transferred without change to .sqlite.\r\n");
    // One 32-bit counter is kept per output field, so 12 fields need 48 bytes. ExpJob_LogFieldList
    // gets the number of counters back by dividing the block size by 4.
    const int n = ExpJob_CountFields(job);
    job->truncations = FreeBlk(u, job->truncations);
    if (n > 0) {
        job->truncations = AllocBlk<int32_t>(u, long(n) * 4);
        // The counters must start at zero, since the field list prints a truncation note for each
        // one above zero.
        if (job->truncations) std::memset(job->truncations, 0, size_t(n) * 4);
    }
    Leave(u, kSrcHeader);
}

// Reports the outcome of matching forms to SQL records. keyCounts[0] holds the matches, and
// keyCounts[1] to [4] hold the four exceptions in the order of the text tables below.
void ExpJob_LogKeying(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcKeying)) return;
    if (!job) return Report(u, kSrcKeying, 0xD003);
    const EXP_MAP& m = job->working;
    if (m.flags & EXP_MAP_KEYED) {
        // keyField counts from 1 and the packed list from 0. A keyField of 0 means no target name,
        // which prints as empty text.
        const char* target =
            job->keyField > 0 ? PACKEDSTR::GetStr(job->targetNames, job->keyField - 1) : nullptr;
        Add(job,
            Fmt("\r\nIndexed survey's key %s with exported SQL key field %s and found:\r\n\r\n",
                logtext::KeyName(m.keyQst).c_str(), target ? target : "")
                .c_str());
        Add(job,
            Fmt("    %ld Export survey forms matched into SQL record(s)", long(job->keyCounts[0]))
                .c_str(),
            "\r\n\r\n    Export Rule Exceptions:\r\n");
        static const char* const kLines[4] = {
            "        %ld Survey form keys duplicated",
            "        %ld Survey form keys empty or invalid",
            "        %ld Survey forms that matched more than one SQL record",
            "        %ld Survey forms not matched in SQL target",
        };
        // Rows are the exceptions in the order of kLines, columns the value of the rule. The third
        // row has only two outcomes, because its rule is a single bit.
        static const char* const kRules[4][3] = {
            {" = ERROR", ", use last form", ", use first form"},
            {" = ERROR", ", skips form", ", adds as new record"},
            {" = ERROR", ", sets all records", nullptr},
            {" = ERROR", ", skips form", ", adds as new record"},
        };
        // Unpacks the rules from the low seven bits: two bits, two bits, one bit, two bits. For
        // example 0x29 gives 1, 2, 0, 1: use last form, adds as new record, ERROR, skips form.
        const int rule[4] = {int(m.keyRules & 3), int((m.keyRules >> 2) & 3),
                             int((m.keyRules >> 4) & 1), int((m.keyRules >> 5) & 3)};
        for (int i = 0; i < 4; ++i) {
            const long c = job->keyCounts[i + 1];
            Add(job, Fmt(kLines[i], c).c_str());
            // The outcome is printed only if the exception occurred. A two-bit rule can also hold
            // 3, which has no column, so the bound must be tested before the table is read.
            if (c > 0 && rule[i] < 3 && kRules[i][rule[i]]) Add(job, kRules[i][rule[i]]);
            Add(job, "\r\n");
        }
    } else {
        Add(job, "\r\nExport was not keyed", ".\r\n\r\n");
    }
    // This stands outside the keyed branch, so a negative result is reported for unkeyed exports
    // too.
    if (job->keyResult < 0)
        Add(job, "    The export keying was incomplete: ", ExpJob_SqlErrorText(job->keyResult),
            ".\r\n\r\n");
    Leave(u, kSrcKeying);
}

// Needs the counters allocated by ExpJob_LogHeader and refuses SDF jobs. Each output field gets
// one tab-separated line, with a name column if the job has EXP_JOB_NAMES.
void ExpJob_LogFieldList(EXP_JOB* job) {
    MORVELL_UTIL* u = U();
    if (Refuse(u, kSrcFieldList)) return;
    if (!job) return Report(u, kSrcFieldList, 0xD003);
    if (!job->truncations || (job->flags & EXP_JOB_SDF)) return Report(u, kSrcFieldList, 0xD011);
    const bool names = (job->flags & EXP_JOB_NAMES) != 0;
    Add(job, names ? "\r\nFIELD\tNAME\tCONTENTS\r\n\r\n" : "\r\nFIELD\tCONTENTS\r\n\r\n");
    QST_STORE* s = Qst_ProjectStore();
    const int total = int(BlkSize(job->truncations) / 4);
    EXP_FIELD_WALK w;
    int running = 0;
    const int special = (job->flags & EXP_JOB_SPECIAL_FIELDS) ? 1 : 0;
    while (ExpJob_NextField(job, &w, special)) {
        // One step of the walk can cover several output fields. running counts on across steps and
        // serves as both field number and index: after two single fields, a question with three
        // positions gets numbers 3, 4 and 5 and reads truncations[2] to [4].
        for (int j = 1; j <= w.positions; ++j) {
            ++running;
            std::string line = Fmt("%d\t", running);
            // Box 0 asks for the name of the field as a whole; only expanded fields have a name
            // for each box.
            const int box = w.expanded ? ExpJob_PosToBox(w.scale, j) : 0;
            if (names) {
                const char* n = Qst_GetFldName(s, job->working.nameSet, w.q, w.part, box);
                line += Fmt("%s\t", n ? n : "");
            }
            // The walk may yield more fields than there are counters, so the bound is checked
            // before reading; such fields show no note.
            const long cut = running <= total ? long(job->truncations[running - 1]) : 0;
            const std::string note = cut > 0 ? Fmt(" [%ld Truncated]", cut) : "";
            if (w.q < 0) {
                line += "Form Number";
            } else if (w.q == 0) {
                static const char* const kHeads[4] = {"Form's Document", "Form's Source",
                                                      "Form's Creation Time",
                                                      "Form's Unique ID Key"};
                // The mask keeps the index within the four headings.
                line += kHeads[w.part & 3];
            } else if (w.part == 1) {
                line += Fmt("Q%d: [Other blank text]%s", w.q, note.c_str());
            } else {
                char label[64] = {};
                // The question's label goes on its first position only, so a run of box fields
                // shows it once. The limit of 50 stays below the 64-byte buffer.
                if (j == 1)
                    if (const QST_RCD* r = Qst_Get(s, w.q)) Qst_GetRptLabelAnsi(r, label, 50);
                // The second box field of question 7, if not truncated, reads "Q7: [Checkbox-M2]".
                const std::string suffix = w.expanded ? Fmt("-M%d", j) : "";
                line += Fmt("Q%d: [%s%s]%s %s", w.q, KindName(w.scale), suffix.c_str(),
                            note.c_str(), label);
            }
            line += "\r\n";
            Add(job, line.c_str());
        }
    }
    Leave(u, kSrcFieldList);
}
