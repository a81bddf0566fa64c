/*
 * Turns the entries a FieldLister has gathered into a readable listing. A header gives the
 * record's name and total size, with a note if an offset check failed while listing; then each
 * entry gets a line with offset, width, use and name, and, where its bits or its value as read
 * need it, a remark in parentheses.
 */
#include "platform/base/fields.h"

#include <cstdio>

namespace pbase {

std::string FieldsText(const std::string& record, const FieldLister& l) {
    std::string out =
        record + " " + std::to_string(l.Pos()) + (l.Ok() ? "" : " (offsets drift)") + "\n";
    char line[64];
    for (const FieldEntry& e : l.Entries()) {
        // An Unkept entry with a mask comes from UnkeptBits: the word as a whole is stored, so it
        // is shown as such and the remark names the bits.
        const char* use = e.use == FieldUse::RunTime    ? "run-time"
                          : e.use == FieldUse::Pointer  ? "pointer"
                          : e.use == FieldUse::Zero     ? "zero"
                          : e.use == FieldUse::Unkept   ? (e.runTimeMask ? "stored" : "unkept")
                          : e.use == FieldUse::ReadOnly ? "read"
                          : e.use == FieldUse::Mark     ? "mark"
                                                        : "stored";
        std::snprintf(line, sizeof line, "  %5zu %4zu %-8s ", e.offset, e.width, use);
        out += line;
        out += e.name;
        if (e.hasRules) {
            std::string rules;
            // Skips empty masks and joins the rest, for example " (run-time bits 0x3 read as 0x0;
            // read-only bits 0x10 stored as 0"; the closing parenthesis is added after the last
            // call.
            auto add = [&](const char* what, uint64_t mask, uint64_t asRead, bool read) {
                if (!mask) return;
                if (read)
                    std::snprintf(line, sizeof line, "%s bits 0x%llX read as 0x%llX", what,
                                  (unsigned long long)mask, (unsigned long long)asRead);
                else
                    std::snprintf(line, sizeof line, "%s bits 0x%llX stored as 0", what,
                                  (unsigned long long)mask);
                rules += (rules.empty() ? " (" : "; ") + std::string(line);
            };
            add("run-time", e.flags.runTime, e.flags.runTimeAsRead, true);
            add("unkept", e.flags.unkept, e.flags.unkeptAsRead, true);
            add("read-only", e.flags.readOnly, 0, false);
            out += rules.empty() ? "" : rules + ")";
        } else if (e.runTimeMask) {
            std::snprintf(line, sizeof line, " (%s bits 0x%llX read as 0x%llX)",
                          e.use == FieldUse::Unkept ? "unkept" : "run-time",
                          (unsigned long long)e.runTimeMask, (unsigned long long)e.asRead);
            out += line;
        } else if (e.asRead) {
            // Reached by a run-time field whose value as read is not zero; a zero value gets no
            // remark.
            std::snprintf(line, sizeof line, " (read as 0x%llX)", (unsigned long long)e.asRead);
            out += line;
        }
        out += "\n";
    }
    return out;
}

} // namespace pbase
