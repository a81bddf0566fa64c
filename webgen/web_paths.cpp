/*
 * Turns a server site's settings into the folders, URLs and password a publish works with, and
 * keeps other state shared by the whole publish. Web_PreparePublishPaths clears one shared record,
 * then Prepare fills it step by step and stops at the first bad value, leaving a message in the
 * caller's buffer. The name and path checks return 1 to accept, or 0 after writing their message.
 * The line buffer, the time stamp and two lists of upload names live in globals; the lists end up
 * owned by a site record or are freed.
 */
#include "webgen/web_paths.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/cp1252.h"
#include "platform/base/files.h"
#include "project/projutil.h"
#include "util/packedstr.h"

using namespace projutil;

char* Web_LineBuf = nullptr;
// Fourteen digits and the ending null.
char Web_PublishStamp[15] = "";
char* Web_ContentUploads = nullptr;
char* Web_ProjectUploads = nullptr;

namespace {

enum : uint16_t {
    kSrcPrepare = 0xD17E,
    kSrcLineBuf = 0x52BD,
};

// The one record behind Web_Paths: pointers handed out earlier see each clearing and each new
// preparation.
PUBLISH_PATHS gPaths;
// The utility that allocated Web_LineBuf, kept so that the same one frees it.
MORVELL_UTIL* gLineBufUtil = nullptr;

// Writing through a volatile pointer keeps the compiler from dropping the zeroing of memory that
// is not read again.
void Wipe(void* p, size_t n) {
    volatile unsigned char* b = static_cast<volatile unsigned char*>(p);
    while (n--)
        *b++ = 0;
}

const char* Text(const PACKEDSTR* list, int pos) {
    const char* s = PACKEDSTR::GetStr(list, pos);
    return s ? s : "";
}

// Declared apart from its body to carry the format attribute, which lets the compiler check the
// arguments against the format string.
void Message(char* msg, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Message(char* msg, int size, const char* format, ...) {
    if (!msg || size < 1) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(msg, size_t(size), format, args);
    va_end(args);
}

// Text longer than the field is cut to N - 1 characters and still ends in a null, so lengths that
// matter have to be checked before the copy.
template <size_t N> void Copy(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%s", text.c_str());
}

// The upload lists are grown and freed through this one utility, whatever settings the publish
// runs with.
MORVELL_UTIL* HeapUtil() {
    return MORVELL_UTIL::Registered();
}

// The preparation after the entry checks; false after a message.
bool Prepare(const SERVER_SITE* s, char* msg, int size) {
    PUBLISH_PATHS& p = gPaths;
    std::string folder = Text(s->settings, SITE_PUBLISH_FOLDER);
    if (folder.size() > size_t(WEB_PUBLISH_FOLDER_MAX)) {
        Message(msg, size, "Publish to directory is over %d characters", WEB_PUBLISH_FOLDER_MAX);
        return false;
    }
    folder = pbase::PathFromStored(folder);
    // A relative path is refused with the same message as an empty one.
    if (folder.empty() || folder[0] != '/') {
        Message(msg, size, "Publish to directory is missing");
        return false;
    }
    // The subfolder names are joined on directly, so the slash has to be there first. The base
    // name check below also counts it in the combined length.
    if (folder.back() != '/') folder += '/';
    Copy(p.publishFolder, folder);
    Copy(p.contentFolder, folder + WEB_CONTENT_SUBDIR);
    Copy(p.projectFolder, folder + WEB_PROJECT_SUBDIR);
    Copy(p.archiveFolder, folder + WEB_ARCHIVE_SUBDIR);
    Copy(p.backupFolder, folder + WEB_BACKUP_SUBDIR);

    const std::string base = Text(s->settings, SITE_BASE_NAME);
    if (!Web_CheckBaseName(base.c_str(), folder.c_str(), msg, size)) return false;
    Copy(p.baseName, base);
    if (!Web_CheckSubPath(Text(s->settings, SITE_UPLOAD_FOLDER), "Survey Content Sub-path", msg,
                          size) ||
        !Web_CheckSubPath(Text(s->settings, SITE_DOWNLOAD_FOLDER), "Project Data Sub-path", msg,
                          size))
        return false;

    // A hosted site takes fixed texts in place of its own values and returns before the password
    // and the server definition are read. The library URL stays empty, as the clearing left it.
    if ((s->flags & SITE_ACCESS_MASK) == SITE_HOSTED) {
        Copy(p.adminPassword, WEB_KV_ADMINPWD);
        Copy(p.contentUrl, WEB_KV_CONTURL);
        Copy(p.contentScriptFolder, WEB_KV_CONTDIR);
        Copy(p.projectScriptFolder, WEB_KV_PROJDIR);
        p.sameFolder = 0;
        return true;
    }

    std::string pwd;
    // A password that cannot be opened is treated as missing.
    if (!Site_OpenPassword(Text(s->settings, SITE_ADMIN_PASSWORD), &pwd)) pwd.clear();
    const bool tooLong = pwd.size() > size_t(WEB_ADMIN_PWD_MAX), missing = pwd.empty();
    // One that is too long is not copied, so the field does not hold a shortened password. The
    // local copy is zeroed before either message is given.
    if (!tooLong) Copy(p.adminPassword, pwd);
    Wipe(pwd.data(), pwd.size());
    if (tooLong) {
        Message(msg, size, "Control Panel Administrative password is over 25 characters");
        return false;
    }
    if (missing) {
        Message(msg, size, "Control Panel administrative password is missing");
        return false;
    }

    const PACKEDSTR* server = s->definition;
    // Text 2 of the site settings goes into this URL and into the content script folder below,
    // which keeps the two pointing at the same sub-path.
    std::string url = std::string(Text(server, 3)) + Text(server, 5) + Text(s->settings, 2);
    if (url.size() > size_t(WEB_CONTENT_URL_MAX)) {
        Message(msg, size, "Combined URL for survey contents is over %d characters",
                WEB_CONTENT_URL_MAX);
        return false;
    }
    // Only the URL is changed: a sub-path a\b becomes a/b here, while the script folder keeps its
    // backslash.
    for (char& c : url)
        if (c == '\\') c = '/';
    Copy(p.contentUrl, url);

    const std::string lib = Text(server, 6);
    if (lib.size() > size_t(WEB_PATH_MAX)) {
        Message(msg, size, "Library virtual sub-URL is over %d characters", WEB_PATH_MAX);
        return false;
    }
    Copy(p.libraryUrl, lib);

    const std::string content = std::string(Text(server, 7)) + Text(s->settings, 2);
    if (content.size() > size_t(WEB_PATH_MAX)) {
        Message(msg, size, "Combined folder path for survey content is over %d characters",
                WEB_PATH_MAX);
        return false;
    }
    Copy(p.contentScriptFolder, content);
    const std::string project = std::string(Text(server, 8)) + Text(s->settings, 3);
    if (project.size() > size_t(WEB_PATH_MAX)) {
        Message(msg, size, "Combined folder path for project data is over %d characters",
                WEB_PATH_MAX);
        return false;
    }
    Copy(p.projectScriptFolder, project);
    // Paths that differ only in letter case count as the same folder.
    p.sameFolder = MORVELL_UTIL::StrCmpi(p.contentScriptFolder, p.projectScriptFolder) == 0;
    return true;
}

// Whether the upload list holds the name key ("|name|"), its letters
// compared without case as the utility's text search compares them: a
// match starts at a bar, and the list's bars are where its names start.
bool ListHolds(const char* list, const std::string& key) {
    // Built on the first call and kept, so comparing a character costs two table reads.
    static const std::array<uint8_t, 256> upper = [] {
        std::array<uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c)
            t[size_t(c)] = pbase::Cp1252Upper(uint8_t(c));
        return t;
    }();
    const auto* k = reinterpret_cast<const uint8_t*>(key.c_str());
    // With the list |logo.gif|a.css| and the key |A.CSS|, the first bar fails at its first letter
    // and the second bar matches. As the key ends in a bar, a name that merely begins another one
    // does not match.
    for (const char* at = std::strchr(list, '|'); at; at = std::strchr(at + 1, '|')) {
        const auto* t = reinterpret_cast<const uint8_t*>(at);
        size_t i = 1;
        while (k[i] && t[i] && upper[t[i]] == upper[k[i]])
            ++i;
        if (!k[i]) return true;
        // The list ran out before the key did. Later bars have even less text after them, so the
        // search can stop.
        if (!t[i]) return false;
    }
    return false;
}

} // namespace

PUBLISH_PATHS* Web_Paths() {
    return &gPaths;
}

void Web_ClearPublishPaths() {
    Wipe(&gPaths, sizeof gPaths);
}

void Web_PreparePublishPaths(WEB_SETTINGS* w, const SERVER_SITE* site, char* msg, int msgSize) {
    MORVELL_UTIL* u = w && w->util ? w->util : MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcPrepare)) return;
    if (!w) return void(Fail(u, kSrcPrepare, MVERR_NULL_OBJECT));
    if (!msg || msgSize < 1) return void(Fail(u, kSrcPrepare, MVERR_NULL_ARG));
    // Four bits hold the site number counted from 1, so 3 selects sites[2]. The number must be
    // valid even when the caller passes a site of its own.
    const int n = int((w->flagsC >> 9) & 15);
    if (!w->sites || n < 1 || n > int(SERVER_SITE_COUNT))
        return void(Fail(u, kSrcPrepare, MVERR_DATA));
    Web_ClearPublishPaths();
    msg[0] = 0;
    // The result of Prepare is not passed on: the caller learns of a refusal from msg, emptied
    // just above. Fields filled before the refusal keep their values.
    Prepare(site ? site : &w->sites[n - 1], msg, msgSize);
    Leave(u, kSrcPrepare);
}

int Web_CheckFileName(const char* name, const char* field, char* msg, int msgSize) {
    if (!name || !*name) {
        Message(msg, msgSize, "%s is missing", field);
        return 0;
    }
    // Two dots are refused anywhere in a file name, so a..b fails here, although Web_CheckSubPath
    // accepts it as a folder name.
    bool bad = std::strstr(name, "..") != nullptr;
    for (const char* s = name; *s && !bad; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        bad = c < 32 || c == 127 || c == '/' || c == '\\' || c == ':';
    }
    if (!bad) return 1;
    Message(msg, msgSize,
            "%s may not hold a folder separator, \"..\", \":\" or a control character", field);
    return 0;
}

namespace {

bool EndsNoCase(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && MORVELL_UTIL::StrCmpi(s.c_str() + s.size() - n, tail) == 0;
}

// Letters, digits, '-' and '_' only.
bool PlainName(const std::string& s) {
    // An empty string passes, so both callers test for that first. Accented letters fail, as only
    // the ASCII ranges are accepted.
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

int Web_CheckBaseName(const char* name, const char* folder, char* msg, int msgSize) {
    const std::string base = name ? name : "";
    const char* why = nullptr;
    if (base.empty())
        why = "Base file name is empty.";
    else if (base.size() > size_t(WEB_BASE_NAME_MAX))
        why = "Base file name is over 30 characters.";
    else if (EndsNoCase(base, "_TEST") || EndsNoCase(base, "_TEST_"))
        why = "Base file name cannot end in \"_TEST\" because this is used to distinguish data "
              "files between test and on-line modes.";
    else if (EndsNoCase(base, "_WIP") || EndsNoCase(base, "_WIP_"))
        why = "Base file name cannot end in \"_WIP\" because this is used to distinguish data "
              "files between work-in-process and archived.";
    else if (EndsNoCase(base, "_PARTIALS") || EndsNoCase(base, "_PARTIALS_"))
        why = "Base file name cannot end in \"_PARTIALS\" because this is used to distinguish "
              "data files that were from abandoned surveys.";
    else if (!PlainName(base))
        why = "Base file name can only contain alphanumeric, hyphens or underbar (_) characters; "
              "no blanks or other punctuation.";
    else if (base.size() + std::strlen(folder ? folder : "") + 14 > 260)
        why = "Base file name plus Local directory combined are too long.";
    // The tests above run in order and the first that fails picks the message. In the length test
    // 14 characters are kept free: a name of 30 with a folder of 216 makes 260 and passes, and one
    // more is refused.
    if (!why) return 1;
    Message(msg, msgSize, "%s", why);
    return 0;
}

int Web_CheckHtmlFileName(const char* name, char* msg, int msgSize) {
    const std::string file = name ? name : "";
    if (file.empty()) {
        Message(msg, msgSize, "An html file name is required for this login definition");
        return 0;
    }
    if (file.size() > 50 || !PlainName(file)) {
        Message(msg, msgSize,
                "html file name can only have alphanumerics, hyphens or underbars; no blanks or "
                "other punctuation");
        return 0;
    }
    return 1;
}

int Web_CheckSubPath(const char* path, const char* field, char* msg, int msgSize) {
    const std::string t = path ? path : "";
    // An empty sub-path is accepted. Only a leading separator is refused at this point; separators
    // further on divide folders.
    bool bad = !t.empty() && (t[0] == '/' || t[0] == '\\');
    for (size_t i = 0; i < t.size() && !bad; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        // A ".." folder: the two dots between separators or the ends.
        const bool dots = t.compare(i, 2, "..") == 0 &&
                          (i == 0 || t[i - 1] == '/' || t[i - 1] == '\\') &&
                          (i + 2 == t.size() || t[i + 2] == '/' || t[i + 2] == '\\');
        // With a/../b the dots stand between separators and are refused. With a..b/c they are part
        // of a name and pass.
        bad = c < 32 || c == 127 || dots;
    }
    if (!bad) return 1;
    Message(msg, msgSize,
            "%s may not start with a folder separator or hold a \"..\" folder or a control "
            "character",
            field);
    return 0;
}

int Web_AllocLineBuf(MORVELL_UTIL* u) {
    if (!u) u = MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcLineBuf)) return TopErr(u);
    // The old buffer goes first, so a repeated call does not leak it. When the call is refused
    // above, that buffer stays in place.
    Web_FreeLineBuf();
    u->ShoAlloc(&Web_LineBuf, WEB_LINEBUF_SIZE);
    if (Web_LineBuf) gLineBufUtil = u;
    return Leave(u, kSrcLineBuf);
}

// Both pointers end up null, so a second call finds nothing to free.
void Web_FreeLineBuf() {
    if (Web_LineBuf && gLineBufUtil) gLineBufUtil->ShoFree(&Web_LineBuf);
    Web_LineBuf = nullptr;
    gLineBufUtil = nullptr;
}

// Writes year, month, day, hour, minute and second: 5 March 2024, 07:08:09 gives 20240305070809. A
// null time gives fourteen zeros. The remainders hold each part to its width, so the text fits the
// buffer exactly.
void Web_SetPublishStamp(const MV_FILETIME* utc) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (utc) SplitFileTime(utc, &day, &month, &year, &hour, &minute, &second, 1);
    std::snprintf(Web_PublishStamp, sizeof Web_PublishStamp, "%04u%02u%02u%02u%02u%02u",
                  unsigned(year) % 10000, unsigned(month) % 100, unsigned(day) % 100,
                  unsigned(hour) % 100, unsigned(minute) % 100, unsigned(second) % 100);
}

// Joins the two parts into one name and returns 1 only when it was added. An empty or overlong
// name, one already listed and a pending error give 0.
int Web_AddUploadName(char** list, const char* first, const char* second) {
    if (!list) return 0;
    const std::string name = std::string(first ? first : "") + (second ? second : "");
    if (name.empty() || name.size() > size_t(WEB_UPLOAD_NAME_MAX)) return 0;
    MORVELL_UTIL* u = HeapUtil();
    const std::string key = "|" + name + "|";
    if (*list && ListHolds(*list, key)) return 0;
    // Each name shares its bar with the next: adding a to an empty list gives |a|, and adding b
    // then appends just b| for |a|b|. ListHolds relies on this form.
    if (*list && **list)
        u->ShoStrCat(list, (name + "|").c_str());
    else
        u->ShoStrCpy(list, key.c_str());
    return Pending(u) ? 0 : 1;
}

// Moves both lists into the site record, which owns them from then on. Lists still waiting there
// are freed and replaced, not merged. Without a site the lists are dropped.
void Web_HandUploadsToSite(SERVER_SITE* site) {
    MORVELL_UTIL* u = HeapUtil();
    if (!site) return Web_DropUploads();
    void* old[2] = {site->pending1, site->pending2};
    u->ShoFree(&old[0]);
    u->ShoFree(&old[1]);
    site->pending1 = Web_ContentUploads;
    site->pending2 = Web_ProjectUploads;
    // The globals must let go of the lists here, or the next Web_DropUploads would free memory the
    // site now owns.
    Web_ContentUploads = Web_ProjectUploads = nullptr;
}

void Web_DropUploads() {
    MORVELL_UTIL* u = HeapUtil();
    u->ShoFree(&Web_ContentUploads);
    u->ShoFree(&Web_ProjectUploads);
}
