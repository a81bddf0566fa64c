/*
 * Copies asset files and server-site records into a generated site and its settings, and stores
 * texts from edit controls in packed string lists. The asset calls pass through Enter and then
 * CopyAsset, while the notice calls share StoreText. The functions that report errors first ask
 * Refuse, then check their arguments, and work under a source code of their own. The WebSet_
 * helpers that need a utility object end the program without one.
 */
#include "webgen/web_site.h"

#include <cstring>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "platform/ui/wnd.h"
#include "project/projchange.h"
#include "project/projutil.h"
#include "webgen/web_paths.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcSetSite = 0xD15C,
    kSrcNotice = 0xD15F,
    kSrcCopyAsset = 0xD1C6,
    kSrcLoginNotice = 0xD1E2,
};

constexpr int kNotices = 48;
constexpr int kNoticeMax = 1000;

// Falls back to the registered object, so a failure can still be recorded when the settings are
// null.
MORVELL_UTIL* SettingsUtil(const WEB_SETTINGS* w) {
    return w && w->util ? w->util : MORVELL_UTIL::Registered();
}

// The utility object of the WebSet_ helpers: a settings record without one
// ends the program.
MORVELL_UTIL* RequiredUtil(const WEB_SETTINGS* w) {
    if (!w || !w->util) MORVELL_UTIL::FatalExit();
    return w->util;
}

// The caller's buffer must hold WEB_PATH_MAX + 1 bytes, the size assumed here. Null means no name
// is wanted.
void ErrName(char* errName, const char* name) {
    if (errName) std::snprintf(errName, WEB_PATH_MAX + 1, "%s", name);
}

// The edit's trimmed text into buf (kNoticeMax + 1 bytes): -1 when nothing
// is to be done (result 1), 0 when it is empty, 1 when there is a text.
int NoticeText(MORVELL_UTIL* u, pui::Wnd* edit, int maxLen, char* buf) {
    if (!edit || !edit->IsVisible() || maxLen < 1 || maxLen > kNoticeMax) return -1;
    std::string text = edit->GetText();
    // The cut comes before the trim, so characters that the trim removes still count towards
    // maxLen.
    if (text.size() > size_t(maxLen)) text.resize(size_t(maxLen));
    std::snprintf(buf, kNoticeMax + 1, "%s", text.c_str());
    u->TrimAnsiCrLf(buf, 0);
    return *buf ? 1 : 0;
}

// Stores the edit's text as entry n of the list (the caller's copy of a
// packed record's field: such fields are never passed as holders).
int StoreText(MORVELL_UTIL* u, uint16_t src, PACKEDSTR** list, int n, pui::Wnd* edit, int maxLen) {
    char buf[kNoticeMax + 1];
    const int got = NoticeText(u, edit, maxLen, buf);
    // An empty text returns 0 and leaves the old entry in place; it does not clear it.
    if (got <= 0) return got < 0 ? 1 : 0;
    const char* old = PACKEDSTR::GetStr(*list, n);
    if (!old || std::strcmp(old, buf) != 0) ReplaceStrIdxPS(list, buf, n);
    Leave(u, src);
    return 1;
}

} // namespace

namespace {

// The copy of both asset kinds after the entry checks; source is the name
// errName gets.
int CopyAsset(MORVELL_UTIL* u, WEB_SETTINGS* w, const std::string& from, const char* source,
              const char* target, char** contentList, char* errName) {
    const PUBLISH_PATHS* p = Web_Paths();
    std::string to;
    // A preview goes to its own folder and skips the upload list. Otherwise the name must be added
    // to the list first, and when that yields false nothing is copied. The target is appended
    // without a separator, so the folder strings must end in one.
    if (w->flagsA & WEB_A_STATIC_FORM)
        to = p->previewFolder;
    else if (Web_AddUploadName(contentList, target, nullptr))
        to = p->contentFolder;
    else
        return Leave(u, kSrcCopyAsset);
    to += target;
    // A path of exactly WEB_PATH_MAX characters still passes; one more gives 3 without a copy
    // attempt.
    int rc = from.size() > size_t(WEB_PATH_MAX) || to.size() > size_t(WEB_PATH_MAX)
                 ? 3
                 : WebOut_CopyFile(u, from.c_str(), to.c_str());
    // Leave is asked only after a successful copy, so the copy's own error code is kept.
    if (!rc) rc = Leave(u, kSrcCopyAsset);
    if (rc) ErrName(errName, source);
    return rc;
}

// The entry checks of both: 0 to go on.
int Enter(MORVELL_UTIL* u, WEB_SETTINGS* w, const char* source, const char* target,
          char** contentList, char* errName) {
    if (Refuse(u, kSrcCopyAsset)) return TopErr(u);
    if (!w) return Fail(u, kSrcCopyAsset, MVERR_NULL_OBJECT);
    const bool preview = w->flagsA & WEB_A_STATIC_FORM;
    // The content list may be null for a preview, because CopyAsset does not touch it there.
    if (!source || !*source || !target || !*target || (!contentList && !preview))
        return Fail(u, kSrcCopyAsset, MVERR_NULL_ARG);
    if (!Web_CheckFileName(target, "Asset name", nullptr, 0)) {
        ErrName(errName, target);
        return Fail(u, kSrcCopyAsset, MVERR_RANGE);
    }
    return 0;
}

} // namespace

int Web_CopySiteAsset(WEB_SETTINGS* w, const char* source, int fromProgDir, const char* target,
                      char** contentList, char* errName) {
    MORVELL_UTIL* u = SettingsUtil(w);
    if (int rc = Enter(u, w, source, target, contentList, errName)) return rc;
    // The source is checked as well as the target, since it is joined to a program folder.
    if (!Web_CheckFileName(source, "Asset name", nullptr, 0)) {
        ErrName(errName, source);
        return Fail(u, kSrcCopyAsset, MVERR_RANGE);
    }
    const std::string from =
        std::string(fromProgDir ? App_GetProgDir() : App_GetWebImagesDir()) + source;
    return CopyAsset(u, w, from, source, target, contentList, errName);
}

// Here the source is used as the complete path, so only the target gets the name check.
int Web_CopyFoundAsset(WEB_SETTINGS* w, const char* from, const char* target, char** contentList,
                       char* errName) {
    MORVELL_UTIL* u = SettingsUtil(w);
    if (int rc = Enter(u, w, from, target, contentList, errName)) return rc;
    return CopyAsset(u, w, from, from, target, contentList, errName);
}

int Web_SetSiteFromList(WEB_SETTINGS* w, int n, const SERVER_SITE* sites) {
    MORVELL_UTIL* u = SettingsUtil(w);
    if (Refuse(u, kSrcSetSite)) return TopErr(u);
    if (!w) return Fail(u, kSrcSetSite, MVERR_NULL_OBJECT);
    if (!sites) return Fail(u, kSrcSetSite, MVERR_NULL_ARG);
    if (n < 0 || n >= int(SERVER_SITE_COUNT)) return Fail(u, kSrcSetSite, MVERR_RANGE);
    if (!w->sites) return Fail(u, kSrcSetSite, MVERR_DATA);
    const SERVER_SITE& from = sites[n];
    // An unused entry counts as success and leaves slot n of the settings as it was.
    if (!(from.flags & SITE_IN_USE)) return 0;
    SERVER_SITE* to = &w->sites[n];
    // The old record is released before the assignment overwrites its pointers.
    if (Doc_FreeSite(to)) return Leave(u, kSrcSetSite);
    *to = from;
    // The assignment also copies pointers, so the new record is detached before it gets its own
    // utility object and copy of the settings.
    Site_Detach(to);
    to->util = u;
    // Pointer fields of the packed records are never passed as holders.
    void* settings = nullptr;
    u->ShoCopy(&settings, from.settings);
    to->settings = static_cast<PACKEDSTR*>(settings);
    // Marked even if the settings copy failed, because the slot has already been overwritten.
    Proj_SetChanged(PROJ_CHG_CONTENT);
    return Leave(u, kSrcSetSite);
}

// Errors return 1, just like a stored text or a hidden edit; 0 means only that the text was empty.
int Web_StoreNoticeText(WEB_SETTINGS* w, pui::Wnd* edit, int n, int maxLen) {
    MORVELL_UTIL* u = SettingsUtil(w);
    if (Refuse(u, kSrcNotice)) return 1;
    if (!w) return Fail(u, kSrcNotice, MVERR_NULL_OBJECT), 1;
    if (n < 0 || n >= kNotices) return Fail(u, kSrcNotice, MVERR_RANGE), 1;
    PACKEDSTR* list = w->notices;
    const int rc = StoreText(u, kSrcNotice, &list, n, edit, maxLen);
    // StoreText works through the address of the local pointer, so a changed list must be written
    // back.
    w->notices = list;
    return rc;
}

int Web_StoreLoginNoticeText(WEB_SETTINGS* w, pui::Wnd* edit, int n, int maxLen) {
    MORVELL_UTIL* u = SettingsUtil(w);
    if (Refuse(u, kSrcLoginNotice)) return 1;
    if (!w) return Fail(u, kSrcLoginNotice, MVERR_NULL_OBJECT), 1;
    // Unlike the general notices, the index has no upper limit here.
    if (n < 0) return Fail(u, kSrcLoginNotice, MVERR_RANGE), 1;
    if (!w->login) return Fail(u, kSrcLoginNotice, MVERR_DATA), 1;
    PACKEDSTR* list = w->login->texts;
    const int rc = StoreText(u, kSrcLoginNotice, &list, n, edit, maxLen);
    w->login->texts = list;
    return rc;
}

void WebSet_StrCpy(WEB_SETTINGS* w, char* target, const char* source) {
    RequiredUtil(w)->StrCpy(target, source);
}

int WebSet_FileClose(WEB_SETTINGS* w, WEB_OUT** out) {
    RequiredUtil(w);
    return WebOut_Close(out);
}

// With zero set, the terminator is written too: "abc" gives 4 bytes instead of 3.
int WebSet_AsciiWrite(WEB_SETTINGS* w, WEB_OUT* out, const char* text, int zero) {
    RequiredUtil(w);
    if (!text) return 0;
    return WebOut_WriteN(out, text, int(std::strlen(text)) + (zero ? 1 : 0));
}

// Modes 4 and 22 both count; 3 and 23 do not, and null settings give false.
bool WebSet_IsAspMode(const WEB_SETTINGS* w) {
    const int mode = Web_SurveyMode(w);
    return w && mode >= 4 && mode <= 22;
}
