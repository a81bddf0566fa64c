/*
 * Decides which user files a publish may copy and gathers the notes for its log. Paths are
 * resolved through links before they are compared, so a file is judged by where it really lies.
 * The picture check builds on the general file check. The two note lists are shared by the whole
 * program and last until they are cleared or taken.
 */
#include "webgen/web_userfiles.h"

#include <filesystem>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/paint/pictures.h"
#include "platform/ui/system.h"
#include "project/sites.h"

namespace {

// Copied files are held as resolved paths without duplicates; refusals are whole sentences, and a
// repeated one is listed again.
std::vector<std::string> g_copied, g_refused;

// The path as this computer resolves it (links followed).
std::string Resolved(const std::string& path) {
    // weakly_canonical accepts a path whose last parts do not exist. If it fails, the path is only
    // tidied as text, with links not followed.
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (ec) p = std::filesystem::path(path).lexically_normal();
    return p.string();
}

// Whether path lies in folder (or below it).
bool Inside(const std::string& path, std::string folder) {
    // An empty folder contains nothing; without this test the added slash would turn it into the
    // root, which holds every absolute path.
    if (folder.empty()) return false;
    folder = Resolved(folder);
    if (folder.empty()) return false;
    // The closing slash keeps "/p/ab" from counting as inside "/p/a". The path itself must already
    // be resolved, as only the folder is resolved here.
    if (folder.back() != '/') folder += '/';
    return path.compare(0, folder.size(), folder) == 0;
}

} // namespace

bool Web_UserFileOk(const std::string& path, std::string* why) {
    const std::string real = Resolved(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(real, ec)) {
        *why = path + " is not a file";
        return false;
    }
    // The key file, and the settings file with whatever lies beside it (the
    // key's place unless moved).
    const std::string settings = App_GetSettings().Path();
    // Both sides are resolved, so a link to the key file is refused too. Without a settings path
    // only the key file is tested.
    if (real == Resolved(Site_KeyPath()) ||
        (!settings.empty() && Inside(real, pbase::PathFolder(settings)))) {
        *why = path + " is one of the program's own files";
        return false;
    }
    return true;
}

bool Web_PictureFileOk(const std::string& path, std::string* why) {
    if (!Web_UserFileOk(path, why)) return false;
    std::vector<uint8_t> bytes, dib;
    ppaint::PictureKind kind = ppaint::PictureKind::Unknown;
    // When the bytes cannot be read, kind stays Unknown and the file is refused below.
    if (ppaint::ReadPictureBytes(path, &bytes) == ppaint::kPictureOk)
        kind = ppaint::SniffPicture(bytes.data(), bytes.size(), path);
    const bool shown = kind == ppaint::PictureKind::Gif || kind == ppaint::PictureKind::Jpeg ||
                       kind == ppaint::PictureKind::Bmp;
    // Recognising the kind is not enough: the picture must also decode. The decoded bitmap is
    // dropped, as only the result counts.
    if (shown && ppaint::ReadPicture(bytes.data(), bytes.size(), kind, &dib) == ppaint::kPictureOk)
        return true;
    *why = path + " is not a picture a web page shows (GIF, JPEG or BMP)";
    return false;
}

void Web_ClearFileNotes() {
    g_copied.clear();
    g_refused.clear();
}

void Web_NoteCopiedFile(const std::string& path) {
    const char* dir = Ans_GetDataFileDir(Ans_ProjectDb());
    const std::string real = Resolved(path);
    // Without a project folder the file counts as outside and is noted.
    if (dir && *dir && Inside(real, dir)) return;
    for (const std::string& p : g_copied)
        if (p == real) return;
    g_copied.push_back(real);
}

void Web_NoteRefusedFile(const std::string& why) {
    g_refused.push_back(why);
}

std::string Web_TakeFileNotes() {
    std::string s;
    if (!g_copied.empty()) {
        s += "\r\nFILES COPIED FROM OUTSIDE THE PROJECT FOLDER:\r\n\r\n";
        for (const std::string& p : g_copied)
            s += "   " + p + "\r\n";
    }
    if (!g_refused.empty()) {
        s += "\r\nFILES NOT COPIED:\r\n\r\n";
        for (const std::string& w : g_refused)
            s += "   " + w + "\r\n";
    }
    // Cleared once the text is built, so a second call returns an empty string.
    Web_ClearFileNotes();
    return s;
}
