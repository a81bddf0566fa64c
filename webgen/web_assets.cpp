/*
 * Copies into a site the pictures and style files its pages show, one group after another, and
 * ends at the first copy that fails. Pictures chosen in the project go by number through
 * Web_CopyPictureAsset, which finds the file, checks that it is a picture and then copies it.
 * Files with fixed name patterns go through a small copy lambda straight to Web_CopySiteAsset. The
 * same upload list and msg buffer are handed down to both, so the caller gets one list and the
 * message of the copy that stopped the run.
 */
#include "webgen/web_assets.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "project/logins.h"
#include "project/picture.h"
#include "project/projutil.h"
#include "project/webrpt_help.h"
#include "webgen/web_buttons.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"
#include "webgen/web_qnames.h"
#include "webgen/web_site.h"
#include "webgen/web_userfiles.h"

using namespace projutil;

namespace {

enum : uint16_t { kSrcAssets = 0xD1D4 };

constexpr uint32_t kSlider = 1u << 11;

const char* const kCpPictures[] = {"backtohome", "bb_1_over", "bb_2_over", "dblue_curve",
                                   "help",       "logo",      "logoff3"};

// The fallback lets a call with a null w still report its error somewhere.
MORVELL_UTIL* UtilOf(const WEB_SETTINGS* w) {
    return w && w->util ? w->util : MORVELL_UTIL::Registered();
}

// A result longer than WEB_PATH_MAX characters is cut, not overrun. A format with a single %s
// ignores b.
std::string Name(const char* format, const char* a, const char* b = "") {
    char buf[WEB_PATH_MAX + 1];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

// The cells and background picture of a header or footer of cells.
int BandPictures(WEB_SETTINGS* w, const WEB_HDRFTR* h, char** list, char* msg) {
    // Only a value of 1 in the low two bits means a band made of cells. Bits 3-4 then choose the
    // background: flags 0x11 gives 1 and 2, so h->picture is copied too.
    if (!h || (h->flags & 3) != 1) return 0;
    if (((h->flags >> 3) & 3) == 2)
        if (int rc = Web_CopyPictureAsset(w, h->picture, list, msg)) return rc;
    for (int i = 0; i < 4; ++i)
        if (const WEB_HDRFTR_CELL* c = h->cells[i]; c && (c->flags & 7) == HDRFTR_PICTURE)
            if (int rc = Web_CopyPictureAsset(w, c->picture, list, msg)) return rc;
    return 0;
}

// A picture set name that goes into a file name must stay a plain name.
int SetName(MORVELL_UTIL* u, const char* name, const char* field, char* msg) {
    if (Web_CheckFileName(name, field, msg, msg ? WEB_PATH_MAX + 1 : 0)) return 0;
    return Fail(u, kSrcAssets, MVERR_RANGE);
}

} // namespace

int Web_CopyPictureAsset(WEB_SETTINGS* w, int n, char** contentList, char* msg) {
    PICTURE* p = Pic_Get(Pic_ProjectList(), n);
    if (!p || !(p->flags & PIC_USED) || !(p->flags & PIC_LINKED) || !p->name) return 0;
    char found[kPicNameMax + 1] = {};
    const char* dir = Ans_GetDataFileDir(Ans_ProjectDb());
    if (!Pic_FindFile(p, found, p->name, dir ? dir : "")) return 0;
    // Only a picture leaves the computer: any other file is left out and
    // named in the log.
    std::string why;
    if (!Web_PictureFileOk(found, &why)) {
        Web_NoteRefusedFile(why);
        return 0;
    }
    // Only the last part of the found path is kept, so the picture lands in the site without its
    // folders.
    const std::string name = pbase::PathName(pbase::PathFromStored(found));
    const int rc = Web_CopyFoundAsset(w, found, name.c_str(), contentList, msg);
    if (!rc) Web_NoteCopiedFile(found);
    return rc;
}

int Web_CopySiteAssets31(WEB_SETTINGS* w, char** contentList, const SERVER_SITE* site, char* msg) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcAssets)) return TopErr(u);
    if (!w) return Fail(u, kSrcAssets, MVERR_NULL_OBJECT);
    if (!contentList && !WebSet_IsStatic(w)) return Fail(u, kSrcAssets, MVERR_NULL_ARG);
    // progDir stays 0 for pictures; only the style sheet passes 1.
    const auto copy = [&](const std::string& from, const std::string& to, int progDir = 0) {
        return Web_CopySiteAsset(w, from.c_str(), progDir, to.c_str(), contentList, msg);
    };
    const DOCUMENT* doc = WebSet_Doc(w);
    // A null doc gives kind 0, which matches neither picture kind, so doc is not read below.
    const int docBackground = doc ? Doc_BackgroundKind(doc) : 0;
    if (docBackground == 5 || docBackground == 6)
        if (int rc = Web_CopyPictureAsset(w, doc->bgPicture, contentList, msg)) return rc;
    if (((w->flagsC >> 13) & 3) == 2)
        if (int rc = Web_CopyPictureAsset(w, w->bgPicture, contentList, msg)) return rc;
    if (int rc = BandPictures(w, w->header, contentList, msg)) return rc;
    if (int rc = BandPictures(w, w->footer, contentList, msg)) return rc;

    const char* base = Web_Paths()->baseName;
    const WEB_HDRFTR* h = w->header;
    // Bits 5-7 are zero when the header has no progress bar; the set name is then not checked and
    // cannot refuse the site.
    if (h && ((h->flags >> 5) & 7) != 0) {
        const char* set = h->style;
        if (int rc = SetName(u, set, "Progress picture set", msg)) return rc;
        std::vector<const char*> parts = {"start", "done"};
        if (h->flags & kSlider) parts.push_back("slider");
        parts.push_back("togo");
        parts.push_back("end");
        // The set name is replaced by the base name: set "blue" and base "s1" copy
        // wxpb_blue_start.gif to wxpb_s1_start.gif.
        for (const char* part : parts)
            if (int rc =
                    copy(Name("wxpb_%s_%s.gif", set, part), Name("wxpb_%s_%s.gif", base, part)))
                return rc;
    }
    if (w->flagsB & WEB_B_IMAGE_BUTTONS) {
        std::string set;
        if (w->login) {
            const LOGIN_BUTTONS kept = Login_Buttons(w->login);
            // The length is bounded by the array, because a set name that fills it need not end in
            // a zero.
            set.assign(kept.set, strnlen(kept.set, sizeof kept.set));
        }
        if (int rc = SetName(u, set.c_str(), "Button picture set", msg)) return rc;
        for (int b = 0; b < WEB_BUTTONS; ++b) {
            const char* suffix = Web_ButtonSuffix(b);
            // A button with an empty suffix has no picture file to copy.
            if (!*suffix) continue;
            if (int rc = copy(Name("wxbtn_%s%s.gif", set.c_str(), suffix),
                              Name("wxbtn_%s%s.gif", base, suffix)))
                return rc;
        }
    }
    if (site && (site->flags & SITE_ACCESS_MASK) != SITE_HOSTED) {
        if (int rc = copy("Template_WX_cpcss.txt", "wxcp.css", 1)) return rc;
        for (const char* p : kCpPictures) {
            const std::string name = Name("wxcp_%s.gif", p);
            if (int rc = copy(name, name)) return rc;
        }
    }
    bool figures = false;
    WEB_RPT* r = nullptr;
    // One report with 1 in its low three bits is enough, since the pictures copied below are the
    // same whichever report it is.
    for (int cursor = 0; !figures && Doc_NextWebRpt(w, &cursor, 0, &r);)
        figures = (r->flags & 7) == 1;
    if (figures && Web_IsPagedMode(Web_SurveyMode(w))) {
        std::vector<pbase::DirEntry> files;
        // The folder is listed by pattern instead of by fixed names, so a matching picture added
        // there is copied too.
        pbase::ListDir(App_GetWebImagesDir(), "wxrpt_*.gif", files);
        for (const pbase::DirEntry& f : files)
            if (!f.isDir)
                if (int rc = copy(f.name, f.name)) return rc;
    }
    return Leave(u, kSrcAssets);
}
