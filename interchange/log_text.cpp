/*
 * Finds the path and last save time of the project's answer data file and turns them into text for
 * the logs.
 */
#include "interchange/log_text.h"

#include "answers/ans_db.h"
#include "platform/base/files.h"

namespace logtext {

PROJECT_SAVED ProjectSaved() {
    PROJECT_SAVED p;
    const ANS_DB* db = Ans_ProjectDb();
    const char* path = Ans_GetDataFilePath(db);
    if (!path || !*path) return p;
    p.path = path;
    // Time 0 also stands for a write time that cannot be read; ProjectLines then writes "not saved
    // yet" after the path.
    if (Ans_HasKeptFileName(db) || !pbase::GetWriteTime(p.path, p.time)) p.time = 0;
    return p;
}

std::string SavedTimeText(const PROJECT_SAVED& p) {
    return p.time ? FileTimeText(p.time) : std::string();
}

std::string ProjectLines() {
    const PROJECT_SAVED p = ProjectSaved();
    if (p.path.empty()) return "\r\n    from a project not saved yet";
    return "\r\n    from project " + p.path +
           (p.time ? "\r\n        last saved at " + FileTimeText(p.time)
                   : std::string("\r\n        not saved yet"));
}

} // namespace logtext
