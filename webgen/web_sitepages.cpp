/*
 * Builds the ASP pages around a paged survey as strings and writes them out piece by piece. Each
 * page writer first calls Enter, then hands WritePage a body that composes text with Fmt and sends
 * it with Put; WritePage opens the output, runs the body and closes it. Folder, base name and
 * addresses come from the shared Web_Paths state, so that must be set before a writer runs. Script
 * blocks and If branches are often opened in one string and closed in a later one, so the pieces
 * of a page must keep their order.
 */
#include "webgen/web_sitepages.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "webgen/web_html.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"
#include "webgen/web_siteint.h"

using namespace projutil;
using namespace webs;

namespace {

// Error sources, one for each page writer. The same value goes to Enter, WritePage and Fail, so an
// error is chained under the page that was being written.
enum : uint16_t {
    kSrcMain = 0xD128,
    kSrcControlPanel = 0xD129,
    kSrcIndex = 0xD151,
    kSrcService = 0xD204,
};

// Stands in when the site's project text 7 is empty. It is appended to the library sub-URL like a
// name the site gives.
const char* const kCustomDefault = "WX_Custom_C1F.asp";

} // namespace

namespace webs {

const char* const kDoctype = WEB_HTML_DOCTYPE;
// ASP wants the @ directive first and Option Explicit ahead of any HTML or other script, so this
// text has to precede kDoctype in each server page. Option Explicit also means that a script
// variable must be declared before the page may assign it.
const char* const kAspHead = "<% @LANGUAGE=\"VBScript\" ENABLESESSIONSTATE=False %>\r\n"
                             "<% Option Explicit %>\r\n\r\n";

// The result is never null, so callers can pass it straight to Lit, Fmt or a string comparison. It
// points at the stored text and is not a copy.
const char* SiteText(const SERVER_SITE* site, int n) {
    const char* t = site ? PACKEDSTR::GetStr(site->settings, n) : nullptr;
    return t ? t : "";
}

// ASP resolves include lines before any script runs, so they are written as page text, outside the
// <% %> blocks. For module "Survey" the file name starts with "WX_Survey_", followed by the
// library revision and ".asp".
std::string LibInclude(const char* module) {
    return Fmt("<!-- #include Virtual=\"%sWX_%s_%s%s.asp\" -->\r\n", Web_Paths()->libraryUrl,
               module, WEB_LIBRARY_REVISION, "");
}

// The result has already been through Lit. Callers put it between quotes as it is; a second Lit
// would double the quotes again.
std::string ThrottleText(const WEB_SETTINGS* w, int n) {
    return (w->flagsC & WEB_C_THROTTLE) ? Lit(webp::Text(w, n)) : std::string();
}

// Opens an If that the caller has to close with its own End If, and it must stand inside an open
// script block. The " _" before the line break is VBScript's line continuation, without which the
// call would end there. Without a hosting service the last argument is an empty string, so the
// number of arguments stays the same.
std::string ThrottleCall(const WEB_SETTINGS* w, const SERVER_SITE* site) {
    const PUBLISH_PATHS* p = Web_Paths();
    return Fmt("If WX_Throttle(\"%s\", \"%s\", _\r\n             \"%s\", \"%s\", \"%s\", \"%s\") "
               "Then\r\n",
               Lit(p->projectScriptFolder).c_str(), Lit(p->baseName).c_str(),
               ThrottleText(w, 30).c_str(), ThrottleText(w, 31).c_str(),
               Lit(webp::Text(w, 5)).c_str(),
               webp::Hosted(site) ? Lit(SiteText(site, SITE_UPLOAD_FOLDER)).c_str() : "");
}

// An empty text passes the check and yields the default name. On refusal name is left untouched,
// so the caller must not use it.
bool CustomModule(const SERVER_SITE* site, std::string* name, VSTR* log) {
    const char* text = SiteText(site, 7);
    char msg[WEB_MSG_SIZE] = {};
    if (!Web_CheckCustomModule(text, msg, sizeof msg)) {
        if (log) log->AddStrs("    ", msg, "\r\n");
        return false;
    }
    *name = *text ? text : kCustomDefault;
    return true;
}

// The order matters: a pending error is returned before anything else is tested, and w is tested
// for null before WebSet_Doc reads from it. Writers call this before they log or create a file, so
// a refused call leaves no page behind.
int Enter(WEB_SETTINGS* w, const char* path, uint16_t src) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, src)) return TopErr(u);
    if (!w) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!path || !*path || !WebSet_Doc(w)) return Fail(u, src, MVERR_RANGE);
    return 0;
}

// A failed open returns at once, with nothing to close. After that the close runs whatever the
// body returned, and the first failure wins: the body's result, then the close's, then what Leave
// reports. A body can therefore return early on an error without closing the output itself.
int WritePage(WEB_SETTINGS* w, const char* path, uint16_t src,
              const std::function<int(WEB_OUT*)>& body) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    WEB_OUT* out = nullptr;
    if (int rc = WebSet_FileOpen(w, path, MV_GENERIC_WRITE, &out, 1)) return rc;
    int rc = body(out);
    const int closed = WebOut_Close(&out);
    if (!rc) rc = closed;
    if (!rc) rc = Leave(u, src);
    return rc;
}

} // namespace webs

int WebSet_FileOpen(WEB_SETTINGS* w, const char* path, int access, WEB_OUT** holder, int create) {
    (void)access;
    (void)create;
    // A missing settings record or utility object ends the program here instead of giving an error
    // code, so callers test the settings first, as Enter does.
    if (!w || !w->util) MORVELL_UTIL::FatalExit();
    return WebOut_Open(path, holder);
}

// Walks the name without its extension and tracks whether the current folder or file segment has a
// character yet. "lib/my_mod.asp" passes. "/a.asp" and "a//b.asp" fail at a separator that follows
// an empty segment, and "../a.asp" fails because a dot is not an allowed character. The name is
// later written unescaped into an include line, so these character limits also keep quotes and
// script marks out of it.
bool Web_CheckCustomModule(const char* name, char* msg, int msgSize) {
    auto refuse = [&](const char* why) {
        if (msg && msgSize > 0) std::snprintf(msg, size_t(msgSize), "%s", why);
        return false;
    };
    if (!name || !*name) return true;
    const size_t n = std::strlen(name);
    // Five characters is the shortest possible name, such as "a.asp". The length test comes first
    // because name + n - 4 would point before the start of a shorter text.
    if (n < 5 || strcasecmp(name + n - 4, ".asp") != 0)
        return refuse("Custom script must be empty or an .asp virtual file name");
    // Starts true so that a leading separator counts as following an empty segment.
    bool segmentEmpty = true;
    for (size_t i = 0; i < n - 4; ++i) {
        // isalnum needs a value in the unsigned char range; a plain char above 127 could be
        // negative, which is undefined there.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\') {
            if (segmentEmpty)
                return refuse("Custom script must be an .asp file name below the library "
                              "sub-URL; no leading, doubled or parent folder separators");
            segmentEmpty = true;
        } else if (std::isalnum(c) || c == '-' || c == '_') {
            segmentEmpty = false;
        } else {
            return refuse("Custom script .asp file name can only contain alphanumeric, hyphens "
                          "or underbar (_) characters; no blanks or other punctuation.");
        }
    }
    // Catches a name whose last segment is only the extension, such as "lib/.asp".
    if (segmentEmpty) return refuse("Custom script must be empty or an .asp virtual file name");
    return true;
}

int Web_WriteMainPage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site,
                        const char* redirect) {
    if (int rc = webs::Enter(w, path, kSrcMain)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    Log(log, "    Output Main Survey Page\r\n");
    const bool hosted = webp::Hosted(site);
    std::string module;
    // Checked before WritePage, so a refused module name creates no file. A hosted site skips the
    // check because its page carries a marker line and names no module.
    if (!hosted && !CustomModule(site, &module, log)) return Fail(u, kSrcMain, MVERR_RANGE);
    const PUBLISH_PATHS* p = Web_Paths();
    const char* base = p->baseName;
    return WritePage(w, path, kSrcMain, [&](WEB_OUT* out) {
        std::string s = std::string(kAspHead) + kDoctype;
        if (hosted)
            s += "<!-- _KV_LIBINCLUDES_SVY_ -->\r\n<%";
        else
            s += LibInclude("Utilities") + LibInclude("Survey") +
                 Fmt("<!-- #include Virtual=\"%s%s\" -->\r\n<%%", p->libraryUrl, module.c_str());
        // The text so far must go out before the header comments, which write directly to the same
        // output. It ends inside an opened script block, and the text after the comments opens a
        // new one.
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteHeaderComments31(w, out, -6, 0, 0, 1)) return rc;
        s = "<%\r\n" + ThrottleCall(w, site) + "%>\r\n";
        const std::string to = redirect ? redirect : "";
        if (!to.empty()) {
            // Chooses the character that joins THROTTLE=T to the address. "a.asp" gets "?",
            // "a.asp?" gets nothing, and "a.asp?x=1" becomes "a.asp?x=1&THROTTLE=T".
            const size_t q = to.find('?');
            const char* joiner = q == std::string::npos ? "?" : q == to.size() - 1 ? "" : "&";
            s += Fmt("   <%% Response.Redirect(\"%s%sTHROTTLE=T\") %%>\r\n", Lit(to).c_str(),
                     joiner);
        } else {
            s += Fmt("   <!-- #include File=\"%s-error.asp\" -->\r\n", base);
        }
        // Else belongs to the If that ThrottleCall opened, so the survey pages are chosen only
        // when the throttle test is not true.
        s += "<%\r\nElse\r\n"
             "   ' Send the next page if ok, or resend if there were problems to resolve\r\n";
        s += Fmt("   Select Case WX_NextSurveyPage(\"%s\") %%>\r\n", Web_PublishStamp);
        // With 3 pages and base name "abc" this writes Case 1 to Case 3, including "abc-1.asp" to
        // "abc-3.asp". Since ASP pulls in every include whichever case runs, each of these files
        // has to be on the server, and so do those of the named cases below.
        const int pages = webp::Pages(WebSet_Doc(w));
        for (int i = 1; i <= pages; ++i)
            s +=
                Fmt("      <%% Case %d %%>\r\n            <!-- #include File=\"%s-%d.asp\" -->\r\n",
                    i, base, i);
        // The case names are written without quotes, so the script reads them as identifiers, not
        // as strings.
        const auto kase = [&](const char* name, const char* file) {
            s += Fmt("      <%% Case %s %%>\r\n            <!-- #include File=\"%s-%s.asp\" "
                     "-->\r\n",
                     name, base, file);
        };
        if (!(w->flagsA & WEB_A_NO_PAUSE)) kase("PAGE_PAUSE", "pause");
        kase("PAGE_INDEX", "index");
        kase("PAGE_RETURNING", "resume");
        kase("PAGE_ERROR", "error");
        // Closes the blocks in reverse order of opening. WX_WriteLogAndCleanup stands inside the
        // Else branch, while WX_Release follows End If. This string does not go through Fmt, so
        // its percent signs are single; in Fmt texts they are doubled.
        s += "   <% End Select \r\n\r\n   WX_WriteLogAndCleanup\r\nEnd If\r\nWX_Release\r\n%>\r\n";
        return Put(out, s);
    });
}

int Web_WriteIndexPage31(WEB_SETTINGS* w, const char* path, int plain, VSTR* log,
                         const SERVER_SITE* site) {
    (void)log;
    if (int rc = webs::Enter(w, path, kSrcIndex)) return rc;
    const PUBLISH_PATHS* p = Web_Paths();
    const char* base = p->baseName;
    const bool hosted = webp::Hosted(site);
    // Three bits give 0 to 7. Only 2 and 3 lead to the popup script below; every other value gets
    // the refresh page.
    const int popup = int((w->flagsB >> 26) & 7);
    // The address stands in an attribute and in a script string.
    const std::string page = std::string(p->contentUrl) + base;
    // For the link and the refresh tag, both attributes. The server index leaves the address to
    // the script variable g_sURL when the page is requested.
    const std::string url =
        plain ? Web_UrlAttr(page) + ".asp<%=WX_ActionQueryID( )%>" : "<%=g_sURL%>";
    const std::string scriptUrl =
        plain ? Web_UrlText(page) + ".asp<%=WX_ActionQueryID( )%>" : "<%=g_sURL%>";
    return WritePage(w, path, kSrcIndex, [&](WEB_OUT* out) {
        std::string s = plain ? "" : kAspHead;
        // Relies on kAspHead ending in two line ends, of which this cuts the last. With another
        // ending it would cut into the script text.
        if (!plain) s.resize(s.size() - 2); // the server index has no blank line here
        s += kDoctype;
        if (!plain) {
            s += hosted ? "<!-- _KV_LIBINCLUDES_IDX_ -->\r\n\r\n<%\r\n"
                        : LibInclude("Utilities") + LibInclude("IndexOnly") + "\r\n<%\r\n";
            // Not turns the call round: a false result includes the error page, and the whole HTML
            // page below lies in the Else branch. The End If at the end of this writer closes it,
            // again only for the server index.
            s += Fmt("If Not WX_IndexOnlyRsp(\"%s\", \"%s\", \"%s\", _\r\n             \"%s\", "
                     "\"%s\", _\r\n             \"%s\", %d, \"%s\") Then\r\n",
                     Lit(p->projectScriptFolder).c_str(), Lit(base).c_str(),
                     Lit(webp::Text(w, 5)).c_str(), ThrottleText(w, 30).c_str(),
                     ThrottleText(w, 31).c_str(),
                     Lit(std::string(p->contentUrl) + base + ".asp").c_str(),
                     (w->flagsA & WEB_A_COOKIE) ? 52 : 0,
                     hosted ? Lit(SiteText(site, SITE_UPLOAD_FOLDER)).c_str() : "");
            s += Fmt("%%>\r\n   <!-- #include File=\"%s-error.asp\" -->\r\n<%%\r\nElse\r\n%%>\r\n",
                     base);
        }
        s += "   <html>\r\n      <head>\r\n         <title>";
        // The title is written directly to the output by Web_WriteText, so the text before it has
        // to be sent first and s started anew afterwards.
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteText(WebSet_Doc(w), out, webp::Text(w, 5))) return rc;
        s = "</title>\r\n"
            "         <meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=iso-8859-1\">\r\n"
            "         <meta http-equiv=\"Pragma\" content=\"no-cache\">\r\n"
            "         <meta http-equiv=\"Expires\" content=-1>\r\n";
        // The refresh page sends the browser on after 0 seconds and needs no script. Both branches
        // close head, body and html themselves.
        if (popup != 2 && popup != 3) {
            s += Fmt("         <meta http-equiv=\"refresh\" content=\"0; URL=%s\">\r\n",
                     url.c_str());
            s += "      </head>\r\n      <body>\r\n      </body>\r\n   </html>\r\n";
        } else {
            s += "\r\n   </head>\r\n   <body>\r\n"
                 "      <script language=\"JavaScript\">\r\n\r\n"
                 "      window.onerror= function( ) { document.write(\"<p>window error</p>\")  ;   "
                 "return true ; }\r\n\r\n"
                 "      document.write(\"<p>History length = \", history.length, \"</p>\")  "
                 ";\r\n\r\n"
                 "      document.write(\"<p>Javascript opening survey window...\")  ;\r\n"
                 "      var w = window.open(\"" +
                 scriptUrl + "\",\r\n";
            if (int rc = Put(out, s)) return rc;
            s = Fmt("         \"%s_Survey\",\r\n         "
                    "\"toolbar=no,location=no,directories=no,status=no,menubar=%s,scrollbars=yes,"
                    "resizable=yes,width=750,height=500\")  ;\r\n",
                    base, popup == 2 ? "yes" : "no");
            s += "      document.write(\"Open returned w = \", w, \"</p>\")  ;\r\n";
            for (int i = 0; i < 4; ++i)
                s += "      document.write(\"<p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p>"
                     "<p>&nbsp;</p><p>&nbsp;</p>\")  ;\r\n";
            // The link lets a respondent go on by hand when the script did not run. It uses the
            // attribute form of the address, whereas window.open above uses the script form.
            s += "      </script>\r\n\r\n"
                 "      If this is still at the top of the page then Javascript did not "
                 "execute.<br>\r\n"
                 "      <A href=\"" +
                 url + "\">Click here</A>\r\n   </body>\r\n</html>\r\n";
        }
        if (!plain) s += "<%\r\nEnd If\r\n%>\r\n";
        return Put(out, s);
    });
}

int Web_WriteServicePages31(WEB_SETTINGS* w, const char* download, const char* preUpload,
                            const char* localToUtc, const char* cpDownload, VSTR* log,
                            const SERVER_SITE* site) {
    // Only the download path goes through the entry test, so it must be given even though the loop
    // skips empty paths.
    if (int rc = webs::Enter(w, download, kSrcService)) return rc;
    const PUBLISH_PATHS* p = Web_Paths();
    std::string head = std::string(kAspHead) + kDoctype;
    head += webp::Hosted(site) ? "<!-- _KV_LIBINCLUDES_DNLD_ -->\r\n\r\n<%\r\n"
                               : LibInclude("Utilities") + LibInclude("Admin") + "\r\n<%\r\n";
    const std::string folder = Lit(p->projectScriptFolder), base = Lit(p->baseName);
    // The shared head ends inside an open script block and each call closes it. Table order
    // decides writing order and differs from the parameter order. The local-to-UTC call is a plain
    // string, so it has a single percent sign where the Fmt texts have two.
    struct {
        const char* line;
        const char* path;
        std::string call;
    } pages[] = {
        {"    Output Zentriq Download Page\r\n", download,
         Fmt("WX_DoDownloadZQ \"%s\", \"%s\"\r\n%%>\r\n", folder.c_str(), base.c_str())},
        {"    Output Control Panel Download Page\r\n", cpDownload,
         Fmt("WX_DoDownloadCP \"%s\", \"%s\"\r\n%%>\r\n", folder.c_str(), base.c_str())},
        {"    Output Server Local-To-Utc Page\r\n", localToUtc, "WX_SvrLocalToUtc\r\n%>\r\n"},
        {"    Output Kestrova Upload Page\r\n", preUpload,
         Fmt("WX_PreUpload \"%s\"\r\n%%>\r\n", folder.c_str())},
    };
    for (const auto& page : pages) {
        if (!page.path || !*page.path) continue;
        Log(log, page.line);
        // The first failure ends the loop; pages written before it stay and later ones are not
        // created.
        if (int rc = WritePage(w, page.path, kSrcService,
                               [&](WEB_OUT* out) { return Put(out, head + page.call); }))
            return rc;
    }
    return 0;
}

int Web_WriteControlPanel31(WEB_SETTINGS* w, const char* path, VSTR* log) {
    if (int rc = webs::Enter(w, path, kSrcControlPanel)) return rc;
    Log(log, "    Output Control Panel Main Page\r\n");
    const PUBLISH_PATHS* p = Web_Paths();
    return WritePage(w, path, kSrcControlPanel, [&](WEB_OUT* out) {
        // The RegExp object is created and dropped only as a probe, placed ahead of the library
        // includes so that a script engine without it fails at a spot whose comment tells the
        // reason.
        std::string s = std::string(kAspHead) + kDoctype +
                        "<% ' Error here usually means VBScript is not 5.0+\r\n"
                        "Dim oTestRE\r\nSet oTestRE = New RegExp\r\nSet oTestRE = Nothing\r\n"
                        "%>\r\n\r\n" +
                        LibInclude("Utilities") + LibInclude("Admin") + LibInclude("AdminForm") +
                        "\r\n<%";
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteHeaderComments31(w, out, -9, 0, 0, 0)) return rc;
        // g_sFormAction is declared here because Option Explicit is in force. The throttle texts
        // are assigned before WX_DoControlPanel is called.
        s = Fmt("\r\n<%%\r\nDim g_sFormAction\r\ng_sThrottleTo = \"%s\"\r\ng_sThrottleFrom = "
                "\"%s\"\r\ng_nSubmitRtn = 0\r\n",
                ThrottleText(w, 30).c_str(), ThrottleText(w, 31).c_str());
        s += Fmt("\r\nIf WX_DoControlPanel(\"%s\", \"%s\", \"%s\") Then\r\n",
                 Lit(p->projectScriptFolder).c_str(), Lit(p->baseName).c_str(), Web_PublishStamp);
        // Set before the CP_Page include, so that page can use it. With content URL "/s/" and base
        // name "abc" the address is "/s/abc-cp.asp".
        s += Fmt("   g_sFormAction = \"%s\"\r\n%%>",
                 Lit(std::string(p->contentUrl) + p->baseName + "-cp.asp").c_str());
        s += "\r\n   " + LibInclude("CP_Page");
        s += Fmt("\r\n<%% Else %%>\r\n\r\n   <!-- #include File=\"%s-error.asp\" -->\r\n\r\n",
                 p->baseName);
        // The objects are released after End If, so this happens for the control panel and for the
        // error page alike.
        s += "\r\n<%\r\nEnd If\r\n\r\nSet g_oAdmin = Nothing\r\nSet g_oCfg = Nothing\r\n"
             "Set g_oLogs = Nothing\r\nSet g_oUtil = Nothing\r\n%>\r\n";
        return Put(out, s);
    });
}
