#include "interchange/log_text.h"

#include "answers/ans_db.h"
#include "platform/base/files.h"

namespace logtext {

std::string ProjectLines() {
    const char* path = Ans_GetDataFilePath(Ans_ProjectDb());
    if (!path || !*path) return "\r\n    from a project not saved yet";
    uint64_t saved = 0;
    // A file kept open under a name that is not its own (an older file not
    // saved again yet) tells nothing of the project's save.
    if (!Ans_HasKeptFileName(Ans_ProjectDb())) pbase::GetWriteTime(path, saved);
    return std::string("\r\n    from project ") + path +
           (saved ? "\r\n        last saved at " + FileTimeText(saved)
                  : std::string("\r\n        not saved yet"));
}

} // namespace logtext
