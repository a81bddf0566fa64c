// The File Error box, shared by every file operation of the program: the
// action, the path, the reason of codes 1 to 23 (strings 23509 to 23531) or
// "Error number %d", and the record number when there is one.
#include <cstdio>
#include <string>

#include "platform/ui/resources.h"
#include "platform/ui/seam.h"
#include "project/projfile.h"
#include "project/project.h"
#include "project/projutil.h"

using namespace projutil;

namespace {

constexpr int kStrErrorIn = 23506;
constexpr int kStrErrorNumber = 23507;
constexpr int kStrNearRecord = 23508; // also the base of the reasons: 23508 + code

// What a section reader's code above 100 says was damaged: the sections of
// the project file by the codes its reader gives them.
const char* SectionDamaged(int code) {
    switch (code) {
    case 104:
        return "build record";
    case 105:
        return "import setups";
    case 106:
        return "export maps";
    case 107:
        return "text styles";
    case 108:
        return "language texts";
    case 109:
        return "pictures";
    case 110:
        return "answer scales";
    case 111:
        return "questions";
    case 112:
        return "documents and their tiles";
    case 115:
        return "answers";
    case 116:
        return "form selects";
    case 117:
        return "question groups";
    case 118:
        return "rescales";
    case 119:
        return "banners";
    case 120:
        return "report figures";
    case 121:
        return "report labels";
    case 122:
        return "chart fill sets";
    case 130:
        return "header record";
    default:
        return nullptr;
    }
}

} // namespace

const char* Proj_FileErrorReason(int code) {
    if (code < 1 || code > 23) return nullptr;
    static std::string text[24];
    text[code] = pui::LoadString(kStrNearRecord + code);
    return text[code].c_str();
}

void Proj_FormatFileError(const char* action, const char* path, int code, long record, char* out,
                          size_t size) {
    if (!out || size == 0) return;
    std::string text(1024, '\0');
    int n = std::snprintf(text.data(), text.size(), pui::LoadString(kStrErrorIn).c_str(),
                          action ? action : "");
    text.resize(n > 0 ? size_t(n) : 0);
    text += path ? path : "";
    text += "\r\n\n";
    char part[300];
    if (const char* reason = Proj_FileErrorReason(code)) {
        text += reason;
    } else {
        // The number alone tells the user nothing: the part of the file it
        // found damaged comes first.
        if (const char* what = SectionDamaged(code)) {
            std::snprintf(part, sizeof part,
                          "Damaged in the file: its %s. It was not read, and the file is as "
                          "it was.\r\n",
                          what);
            text += part;
        }
        std::snprintf(part, sizeof part, pui::LoadString(kStrErrorNumber).c_str(), code);
        text += part;
    }
    if (record > 0) {
        std::snprintf(part, sizeof part, pui::LoadString(kStrNearRecord).c_str(), record);
        text += part;
    }
    std::snprintf(out, size, "%s", text.c_str());
}

void Proj_FileErrorBox(void* window, const char* path, const char* action, int code, long record) {
    MORVELL_UTIL* u = Proj_Get()->util;
    if (Pending(u)) {
        uint16_t top = TopErr(u);
        if (top != MVERR_NO_MEMORY && top != 0x5902) return;
        u->ErrStat_Clear(3);
        code = 13;
    }
    char text[2048];
    Proj_FormatFileError(action, path, code, record, text, sizeof text);
    pui::MessageBox(static_cast<pui::Wnd*>(window), text, "File Error", pui::kMbIconInformation);
}
