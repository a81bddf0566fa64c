/*
 * Writes the pause, resume and error pages of a survey site as server pages, mixing fixed script
 * text with notices converted at publish time. The three writers go through FramedPage, which has
 * Web_WritePageFrame31 create the file and write its top, runs a callback for the body and closes
 * the output. Notices are converted in the shared Web_LineBuf and copied out at once, because the
 * next conversion overwrites it. Functions return 0 or an error, and the first error ends the
 * page.
 */
#include "webgen/web_framepages.h"

#include <string>

#include "webgen/web_buttons.h"
#include "webgen/web_class.h"
#include "webgen/web_escape.h"
#include "webgen/web_hdrftr.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"
#include "webgen/web_siteint.h"
#include "webgen/web_sitepages.h"

using namespace projutil;
using namespace webs;

namespace {

enum : uint16_t {
    kSrcFrame = 0xD154,
    kSrcPause = 0xD143,
    kSrcError = 0xD15D,
    kSrcResume = 0xD153,
};

// Appends text converted as a notice to s, which stands for what the line
// buffer already holds. 0 or the error left on the stack (0xD011 without a
// line buffer, 0xD006 when the line buffer is full).
int Notice(WEB_SETTINGS* w, const char* text, std::string* s, uint16_t src) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!Web_LineBuf) return Fail(u, src, MVERR_DATA);
    // The conversion starts at the beginning of the buffer each time, but its room shrinks by what
    // s already holds. The total thus keeps to the size of one line buffer: with 100 bytes in s,
    // the notice gets 100 less than WEB_LINEBUF_SIZE.
    const int room = WEB_LINEBUF_SIZE - int(s->size());
    if (room < 10) return Fail(u, src, MVERR_LIMIT);
    WEB_OUTCUR cur{Web_LineBuf, room, 0, 0};
    Web_PtcToClassHtml(WebSet_Doc(w), text, &cur, WEB_NOTICE_STYLE, WebSet_AnsDigits(w), 0);
    if (Pending(u)) return Leave(u, src);
    // Checked before the append, so a notice that did not fit leaves s as it was.
    if (cur.full) return Fail(u, src, MVERR_LIMIT);
    s->append(Web_LineBuf, size_t(cur.pos - Web_LineBuf));
    return 0;
}

int NoticeText(WEB_SETTINGS* w, int n, std::string* s, uint16_t src) {
    return Notice(w, webp::Text(w, n), s, src);
}

// A page of the frame and a body, closed also after a failure.
int FramedPage(WEB_SETTINGS* w, const char* path, int code, int script, const SERVER_SITE* site,
               uint16_t src, const std::function<int(WEB_OUT*)>& body) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    // Starts null, so that a frame that fails before opening the file leaves no stale pointer for
    // the close below.
    WEB_OUT* out = nullptr;
    int rc = Web_WritePageFrame31(w, path, &out, 0, 0, code, script, site);
    // The body runs only on a complete frame, but the close runs in any case. Its result counts
    // just when nothing failed before, so the caller gets the first error, and an error still
    // pending is looked for last.
    if (!rc) rc = body(out);
    const int closed = WebOut_Close(&out);
    if (!rc) rc = closed;
    if (!rc) rc = Leave(u, src);
    return rc;
}

// The pause (-2) or resume (-3) page: the frame with the form, the
// prelude, notice n as a paragraph, the submit block and the close.
int FormPage(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site, int code,
             const char* prelude, int n, uint16_t src) {
    if (int rc = webs::Enter(w, path, src)) return rc;
    Log(log, code == -2 ? "    Output Pause Page\r\n" : "    Output Resume Page\r\n");
    // The lambda captures by reference, which holds because FramedPage calls it before returning.
    return FramedPage(w, path, code, 0, site, src, [&](WEB_OUT* out) {
        // The prelude goes in unescaped, as it is server script, and it counts towards the
        // notice's room.
        std::string s = std::string(prelude) + "<p>";
        if (int rc = NoticeText(w, n, &s, src)) return rc;
        s += "</p>\r\n\r\n";
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteSubmitButtons31(w, out, code)) return rc;
        return Web_WritePageClose31(w, out, code, 1, nullptr);
    });
}

} // namespace

int Web_WritePageFrame31(WEB_SETTINGS* w, const char* path, WEB_OUT** out, int page, int rptLogin,
                         int code, int script, const SERVER_SITE* site) {
    if (int rc = webs::Enter(w, path, kSrcFrame)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!out) return Fail(u, kSrcFrame, MVERR_NULL_ARG);
    // From here on *out may be open, and the error returns below do not close it: that is left to
    // the caller, as FramedPage does.
    if (int rc = WebSet_FileOpen(w, path, MV_GENERIC_WRITE, out, 1)) return rc;
    WEB_OUT* o = *out;
    if (int rc = webp::WriteHtmlHead(w, o, site, kSrcFrame)) return rc;
    const PUBLISH_PATHS* p = Web_Paths();
    std::string s;
    // Tested before code, so a script page needs no report login. All three branches end with an
    // open "<%", since the header comments that follow are script.
    if (script) {
        s = "<%\r\n";
    } else if (code == -4) {
        const LOGIN_REC* l =
            rptLogin >= 1 && rptLogin <= WEB_RPT_LOGINS ? w->rptLogins[rptLogin - 1] : nullptr;
        // The range test above protects the index: login 1 is rptLogins[0]. The name becomes part
        // of the form's address, so it must be a plain file name.
        if (!l || !Web_CheckHtmlFileName(l->name, nullptr, 0))
            return Fail(u, kSrcFrame, MVERR_RANGE);
        s = Fmt("\r\n<form method=post action=\"%s.asp\">\r\n\r\n<%%",
                Web_UrlAttr(std::string(p->contentUrl) + l->name).c_str());
    } else {
        // "%%" is one '%' after formatting. The WX_ActionQueryID expression stands outside
        // Web_UrlAttr on purpose: escaping would turn its "<" into "%3C", and the server would no
        // longer run it.
        s = Fmt("\r\n<form method=post action=\"%s.asp<%%=WX_ActionQueryID( )%%>\">\r\n\r\n<%%",
                Web_UrlAttr(std::string(p->contentUrl) + p->baseName).c_str());
    }
    if (int rc = Put(o, s)) return rc;
    if (int rc = Web_WriteHeaderComments31(w, o, code, page, rptLogin, !script)) return rc;
    if (int rc = Web_OpenTable31(w, o, WEB_TABLE_PAGE)) return rc;
    // Other codes get the frame without a page header.
    if (code == -1 || code == -2 || code == -3 || code == -4 || code == -8)
        if (int rc = Web_WriteHeaderFooter31(w, o, page, code, 0, webp::Hosted(site))) return rc;
    return Leave(u, kSrcFrame);
}

int Web_WritePausePage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site) {
    return FormPage(w, path, log, site, -2, "", 15, kSrcPause);
}

int Web_WriteResumePage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site) {
    // The prelude is an expression the server evaluates when it sends the page, while text 24 is
    // fixed at publish time.
    return FormPage(w, path, log, site, -3, "\r\n<%= WX_Notice( ) %>\r\n\r\n", 24, kSrcResume);
}

int Web_WriteErrorPage31(WEB_SETTINGS* w, const char* path, VSTR* log, const SERVER_SITE* site) {
    if (int rc = webs::Enter(w, path, kSrcError)) return rc;
    Log(log, "    Output Error Page\r\n");
    const std::string title = webp::Text(w, 5);
    // Code -1 with script set: the page gets a script block instead of a form, but still the page
    // header.
    return FramedPage(w, path, -1, 1, site, kSrcError, [&](WEB_OUT* out) {
        std::string s;
        // Each piece: literal text, then the notice n (-1 none, 0 the
        // control-panel sentence).
        const struct {
            // The texts only make sense in this order. Each one closes the paragraph of the notice
            // before it and opens the next, and the If and Select blocks run on from row to row.
            // The g_fForRpt test picks notices 44 to 46 for reports and 38 to 40 for the survey.
            const char* text;
            int notice;
        } pieces[] = {
            {"<% If g_bThrottled Then %>\r\n\r\n   <!-- THROTTLED! -->\r\n      <p>", 35},
            {"</p>\r\n\r\n<% ElseIf g_sOffExit <> \"\" Then %>\r\n\r\n   <% If g_fForRpt Then\r\n"
             "      Select Case g_sOffExit %>\r\n         <% Case \"Maint\" %>\r\n            <p>",
             44},
            {"</p>\r\n         <% Case \"Before\" %>\r\n            <p>", 45},
            {"</p>\r\n         <% Case Else %>\r\n            <p>", 46},
            {"</p>\r\n      <% End Select %>\r\n\r\n   <% Else %>\r\n         <% Select Case "
             "g_sOffExit %>\r\n            <% Case \"Maint\" %>\r\n            <p>",
             38},
            {"</p>\r\n            <% Case \"Before\" %>\r\n            <p>", 39},
            {"</p>\r\n            <% Case Else %>\r\n            <p>", 40},
            {"</p>\r\n         <% End Select %>\r\n\r\n   <% End If %>\r\n\r\n<% ElseIf True Then "
             "' always do friendly versions %>\r\n\r\n   <% If WX_IsLoginErrExit( ) Then "
             "%>\r\n\r\n      <p>",
             36},
            {"</p>\r\n\r\n   <% ElseIf WX_GetCfgReadFor() = CFG_ADMIN Then %>\r\n\r\n      <p>", 0},
            {"<%=WX_GetErrExitNum( )%>: <%=WX_GetErrExitDescr()%></p>\r\n\r\n   <% Else "
             "%>\r\n\r\n      <p>",
             37},
            {"</p>\r\n\r\n   <% End If %>\r\n\r\n<% Else ' this is detailed error version "
             "%>\r\n\r\n",
             -1},
        };
        // All notices and the script between them collect in the one string s, so the line
        // buffer's size limits their sum and not just a single notice.
        for (const auto& piece : pieces) {
            s += piece.text;
            int rc = 0;
            if (piece.notice > 0) {
                rc = NoticeText(w, piece.notice, &s, kSrcError);
            } else if (piece.notice == 0) {
                // Built to the title's size: a long title is not cut.
                const std::string sentence =
                    "The Control Panel for the survey " + title + " had the error ";
                // The title goes in as it is, because the conversion in Notice makes the HTML. The
                // sentence stays open: the next row continues it with the error number and
                // description, which the server fills in.
                rc = Notice(w, sentence.c_str(), &s, kSrcError);
            }
            // Nothing of the body has been put out yet, so a failed notice leaves just the frame
            // in the file.
            if (rc) return rc;
        }
        // Added without Notice, so here the title needs Web_HtmlText, and the line buffer's limit
        // no longer applies.
        s += "      <p><b>Error exit from the " + Web_HtmlText(title) + " survey</b></p>\r\n\r\n";
        s += "      <p><%= WX_NonLiveErrorList( )%></p>\r\n\r\n<% End If %>\r\n";
        if (int rc = Put(out, s)) return rc;
        return Web_WritePageClose31(w, out, -1, 0, nullptr);
    });
}
