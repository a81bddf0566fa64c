/*
 * Builds a browser preview of the questionnaire in the preview folder: static sample pages, then
 * the frame set, notice and menu that show them, and last the style sheet. The work runs in one
 * lambda that stops at its first non-zero code, so the clean-up after it runs on success and
 * failure alike. No upload list or publish log is filled.
 */
#include <cstring>
#include <string>

#include "project/docaccess.h"
#include "project/projutil.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_ref.h"
#include "webgen/web_escape.h"
#include "webgen/web_assets.h"
#include "webgen/web_css.h"
#include "webgen/web_gfx.h"
#include "webgen/web_page.h"
#include "webgen/web_pagetiles.h"
#include "webgen/web_paths.h"
#include "webgen/web_publish.h"
#include "webgen/web_qint.h"
#include "webgen/web_qnames.h"
#include "webgen/web_site.h"
#include "webgen/web_sitepages.h"

using namespace projutil;
using webq::Fmt;
using webq::Put;

namespace {

enum : uint16_t { kSrcPreview = 0xD1A4 };

const char* const kPlaceholder = "<p><table width=\"100%\" cellpadding=\"8\" border=\"1\">"
                                 "<tr><td align=center><b>Printable Answer Summary Tile</b>"
                                 "</td></tr></table></p>\r\n\r\n";

// The menu links name svy_pg as their target, so a page opens in the large frame only while both
// spellings agree.
const char* const kFrameSet =
    "<html>\r\n<head>\r\n<title>Preview Frame</title>\r\n</head>\r\n\r\n"
    "<frameset cols=\"15%,*\">\r\n"
    "      <frame src=\"page_menu.htm\">\r\n"
    "   <frameset rows=\"8%,*\">\r\n"
    "      <frame src=\"notice.htm\">\r\n"
    "      <frame src=\"preview-1.htm\" name=\"svy_pg\">\r\n"
    "   </frameset>\r\n\r\n   <noframes>\r\n      A frames-compatible browser is required\r\n"
    "   </noframes>\r\n</frameset>\r\n</html>\r\n";

const char* const kSmallHead = "<html>\r\n<head>\r\n<title>Preview Frame</title>\r\n</head>\r\n"
                               "<body>\r\n";

const char* const kNotice =
    "<b>Preview for appearance only.&nbsp;&nbsp;It is not an operational survey.&nbsp;&nbsp;"
    "Select pages at left.</b>\r\n";

} // namespace

// Returns 0, an error code, or 3 for an empty body, a missing page list, or a path or menu that is
// too long. msg needs room for WEB_PATH_MAX + 1 bytes; the returns before it is emptied leave it
// untouched.
int Web_PublishPreview31(WEB_SETTINGS* w, DOCUMENT* doc, char* msg) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, kSrcPreview)) return TopErr(u);
    if (!w) return Fail(u, kSrcPreview, MVERR_NULL_OBJECT);
    // Begun before the argument checks, so each return below has to end it with a style sheet call
    // without a file.
    WebCss_Begin(WebCss_Reg(), doc);
    if (!doc || !doc->body || !msg) {
        WebCss_WriteStyleSheet(WebCss_Reg(), nullptr);
        return Fail(u, kSrcPreview, MVERR_RANGE);
    }
    if (doc->body->count < 1 || !w->pageList) {
        WebCss_WriteStyleSheet(WebCss_Reg(), nullptr);
        return 3;
    }

    WebSet_SetDoc(w, doc);
    WebSet_SetDigits(w, 4, 3, 4);
    // The flag stays set in w after the return; Web_Publish31 clears it before it writes real
    // pages.
    w->flagsA |= WEB_A_STATIC_FORM;
    w->flagsD &= ~WEB_D_ANS_SUMMARY;
    msg[0] = 0;
    const PUBLISH_PATHS* p = Web_Paths();
    const std::string F = p->previewFolder, B = p->baseName;
    std::string path; // the file being written
    WEB_OUT* out = nullptr;
    auto check = [&](int rc) { return rc ? rc : Pending(u) ? Leave(u, kSrcPreview) : 0; };
    auto open = [&](const std::string& name) {
        // Set before the length test, so that a path over 260 characters is still reported in msg.
        path = F + name;
        if (path.size() > size_t(WEB_PATH_MAX)) return 3;
        return check(WebSet_FileOpen(w, path.c_str(), MV_GENERIC_WRITE, &out, 1));
    };
    auto close = [&]() { return check(WebSet_FileClose(w, &out)); };

    const auto steps = [&]() -> int {
        int rc = 0;
        if ((rc = check(Web_AllocLineBuf(u)))) return rc;
        // The copy steps receive msg themselves; with path empty, a failure they do not name
        // leaves msg empty instead of naming a wrong file.
        path.clear();
        if ((rc = check(Web_CopySiteAsset(w, "wxspacer.gif", 0, "wxspacer.gif", nullptr, msg))))
            return rc;
        if ((rc = check(Web_CopySiteAssets31(w, nullptr, nullptr, msg)))) return rc;
        if ((rc = check(Web_CopyGraphicFiles(doc, F.c_str(), nullptr, msg, nullptr)))) return rc;

        PAGE_LIST* pl = w->pageList;
        for (int n = 1; n <= pl->pages; ++n) {
            const PAGE_ENTRY* e = PageList_GetPage(pl, n);
            if (!e) return Fail(u, kSrcPreview, MVERR_DATA);
            if ((rc = open(Fmt("%s-%d.htm", B.c_str(), n)))) return rc;
            if ((rc = check(Web_WriteSampleHead31(w, out, n)))) return rc;
            // With firstTile 5 and tileCount 3 this covers tiles 5, 6 and 7. t goes to
            // Web_WriteTiles31 by address, so the loop goes on from the index that call leaves in
            // it.
            for (int t = e->firstTile; t < e->firstTile + e->tileCount; ++t) {
                rc = Web_IsAnsSummaryTile(doc->body, t)
                         ? Put(out, kPlaceholder)
                         : Web_WriteTiles31(w, out, doc->body, &t, nullptr, nullptr, nullptr,
                                            nullptr, msg);
                if ((rc = check(rc))) return rc;
            }
            if ((rc = check(Web_WriteSampleEnd31(w, out, n, 0)))) return rc;
            if ((rc = close())) return rc;
        }

        if ((rc = open(B + ".htm")) || (rc = check(Put(out, kFrameSet))) || (rc = close()))
            return rc;
        if ((rc = open("notice.htm")) ||
            (rc = check(Put(out, std::string(kSmallHead) + kNotice + "</body>\r\n"))) ||
            (rc = close()))
            return rc;

        // The menu is formatted whole in the line buffer and written at once.
        std::string menu = kSmallHead;
        for (int n = 1; n <= pl->pages; ++n) {
            const PAGE_ENTRY* e = PageList_GetPage(pl, n);
            // The name array may be full without a closing null, so the copy is bounded by the
            // array's size.
            const std::string name(e->name, strnlen(e->name, sizeof e->name));
            menu += Fmt("<p><a href=\"%s-%d.htm\" target=\"svy_pg\">P%d: %s</a></p>\r\n",
                        Web_UrlAttr(B).c_str(), n, n, Web_HtmlText(name).c_str());
        }
        menu += "</body>\r\n";
        // The closing null needs a byte too, so the longest menu that fits is 199999 characters.
        if (menu.size() >= size_t(WEB_LINEBUF_SIZE)) return 3;
        std::memcpy(Web_LineBuf, menu.c_str(), menu.size() + 1);
        if ((rc = open("page_menu.htm")) || (rc = check(WebOut_Write(out, Web_LineBuf))) ||
            (rc = close()))
            return rc;

        if ((rc = open(B + ".css")) || (rc = check(WebCss_WriteStyleSheet(WebCss_Reg(), out))) ||
            (rc = close()))
            return rc;
        return 0;
    };
    const int rc = steps();

    Web_FreeLineBuf();
    if (out) WebOut_Close(&out);
    WebCss_WriteStyleSheet(WebCss_Reg(), nullptr);
    // A name that a step wrote into msg is kept; otherwise the last path set is reported, cut to
    // the buffer.
    if (rc && !msg[0]) std::snprintf(msg, WEB_PATH_MAX + 1, "%s", path.c_str());
    WebSet_SetDoc(w, nullptr);
    return rc;
}
