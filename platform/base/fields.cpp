#include "platform/base/fields.h"

#include <cstdio>

namespace pbase {

std::string FieldsText(const std::string& record, const FieldLister& l) {
    std::string out =
        record + " " + std::to_string(l.Pos()) + (l.Ok() ? "" : " (offsets drift)") + "\n";
    char line[64];
    for (const FieldEntry& e : l.Entries()) {
        const char* use = e.use == FieldUse::RunTime    ? "run-time"
                          : e.use == FieldUse::Pointer  ? "pointer"
                          : e.use == FieldUse::Zero     ? "zero"
                          : e.use == FieldUse::Unkept   ? (e.runTimeMask ? "stored" : "unkept")
                          : e.use == FieldUse::ReadOnly ? "read"
                                                        : "stored";
        std::snprintf(line, sizeof line, "  %5zu %4zu %-8s ", e.offset, e.width, use);
        out += line;
        out += e.name;
        if (e.runTimeMask) {
            std::snprintf(line, sizeof line, " (%s bits 0x%llX read as 0x%llX)",
                          e.use == FieldUse::Unkept ? "unkept" : "run-time",
                          (unsigned long long)e.runTimeMask, (unsigned long long)e.asRead);
            out += line;
        } else if (e.asRead) {
            std::snprintf(line, sizeof line, " (read as 0x%llX)", (unsigned long long)e.asRead);
            out += line;
        }
        out += "\n";
    }
    return out;
}

} // namespace pbase
