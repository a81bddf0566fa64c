/*
 * Writes the server pages of the web reports: the access page that sends a login on to its
 * reports, the page where a report is picked, and the figure and activity reports. No result is
 * computed here; a figure is a WX_FigOut call whose text names questions, scales and options for
 * the server to work from. A figure report walks the document's items, and each visible one passes
 * through caption above, figure and caption below. The first opens the table that the last closes
 * and the last also moves the figure number on, so these three calls belong together in that
 * order.
 */
#include "webgen/web_rptpages.h"

#include <algorithm>
#include <string>

#include "appstate/appglob.h"
#include "platform/base/files.h"
#include "project/webrpt_help.h"
#include "questionnaire/grid_autogrp.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "report/qgroup.h"
#include "tiles/tile_list.h"
#include "webgen/web_class.h"
#include "webgen/web_css.h"
#include "webgen/web_escape.h"
#include "webgen/web_hdrftr.h"
#include "webgen/web_page.h"
#include "webgen/web_paths.h"
#include "webgen/web_siteint.h"
#include "webgen/web_sitepages.h"
#include "webgen/web_framepages.h"

using namespace projutil;
using namespace webs;

namespace {

enum : uint16_t {
    kSrcAccess = 0xD165,
    kSrcSelect = 0xD166,
    kSrcFigures = 0xD145,
    kSrcActivity = 0xD1FB,
    kSrcCaptionAbove = 0xD177,
    kSrcQstFigure = 0xD169,
    kSrcGroupFigure = 0xD16A,
    kSrcCaptionBelow = 0xD178,
    kSrcAllowed = 0xD20E,
};

enum : int { kTemplateMin = 3000, kTemplateMax = 9999, kSpanTagSize = 300 };

const char* const kInviteOne =
    "To view the report please supply the password information and click the button below.";
const char* const kInviteMany = "To view one of these reports, please select it, supply any "
                                "password information and click the button below.";
const char* const kTable =
    "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">\r\n";
const char* const kRowEnd = "            </td>\r\n         </tr>\r\n";
const char* const kBlanks15 = "               ";

// The publish log of the report page being written: items that get no
// figure are noted there.
VSTR* g_log = nullptr;

// The entry tests below take 1 as a figure report and 2 as an activity report; 0 also stands for a
// missing report.
int Kind(const WEB_RPT* r) {
    return r ? int(r->flags & WEBRPT_F_KIND) : 0;
}
bool Centred(const WEB_RPT* r) {
    return r->flags & WEBRPT_F_CENTRED;
}
// The caption bits are one field, compared whole: 0x40 is above, 0x20 below. With any other value
// neither test holds and the figures carry no caption.
bool CaptionsAbove(const WEB_RPT* r) {
    return (r->flags & WEBRPT_F_CAPTIONS) == 0x40;
}
bool CaptionsBelow(const WEB_RPT* r) {
    return (r->flags & WEBRPT_F_CAPTIONS) == 0x20;
}
// Zero and negative values mean no style was chosen; text style 3 stands in, as for the captions
// and the login texts.
int FigureStyle(const WEB_RPT* r) {
    return r->value40 > 0 ? r->value40 : 3;
}
int CaptionStyle(const WEB_RPT* r) {
    return r->value42 > 0 ? r->value42 : 3;
}

std::string RowStart(const WEB_RPT* r) {
    return Centred(r) ? "         <tr>\r\n            <td align=\"center\">\r\n"
                      : "         <tr>\r\n            <td>\r\n";
}

// A missing login, a missing text and an empty text all lead to the fallback, so a page is not
// left without its instruction.
const char* LoginText(const LOGIN_REC* l, int n, const char* fallback) {
    const char* t = l ? PACKEDSTR::GetStr(l->texts, n) : nullptr;
    return t && *t ? t : fallback;
}
int LoginStyle(const LOGIN_REC* l) {
    return l && l->textStyle > 0 ? l->textStyle : 3;
}

// The figure settings of an item.
struct FIG_SET {
    int kind = 0;
    uint32_t options = 0;
    int other = 0, sorted = 0, ellipsis = 0;
};
FIG_SET Settings(const WEB_RPT* r, const WEB_RPT_ENTRY* e) {
    FIG_SET f;
    uint32_t second = 0;
    WebRpt_ItemSettings(r, e, &f.kind, &f.options, &second, &f.other, &f.sorted, &f.ellipsis);
    return f;
}

// " |ScaleLabels" and the like: the word, then the option words in order.
std::string OptionWords(const char* word, uint32_t o) {
    // The words follow the order of the tests, not of the bits: "|ScaleLabels" with percents and
    // means gives "|ScaleLabels,Percents,Means".
    std::string s = word;
    if (o & WEBRPT_O_PERCENTS) s += ",Percents";
    if (o & WEBRPT_O_COUNTS) s += ",Counts";
    if (o & WEBRPT_O_MEANS) s += ",Means";
    if (o & WEBRPT_O_REPLIES) s += ",Replies";
    return s;
}

// The type letter of a table figure's scale: R rating, M several
// checkboxes, C one checkbox, K ranking; 0 for other kinds.
char TypeLetter(const SCALE_RCD* sc) {
    // The 0 doubles as the callers' test for "not a table figure". A letter added for another
    // scale kind therefore moves that kind into the table branch of both figure writers.
    switch (Scale_Kind(sc)) {
    case SC_RATING:
        return 'R';
    case SC_CHECKBOX:
        return sc->boxes && (sc->boxes->flags & kBoxMulti) ? 'M' : 'C';
    case SC_RANK:
        return 'K';
    default:
        return 0;
    }
}

SCALE_RCD* ScaleOf(int n) {
    const QST_STORE* s = Qst_ProjectStore();
    return s && n >= 1 ? Scale_GetRecord(s->scales, n) : nullptr;
}

// A group with its computed fields brought up to date.
QGROUP* GroupOf(int g) {
    QGROUP* group = g >= 1 ? QGroup_Get(QGroup_ProjectList(), g) : nullptr;
    // Called for its side effect; the value kind it returns is not used.
    if (group) QGroup_GetValueKind(group);
    return group;
}

// A member's question number: 0 for a group reference or a missing one.
int MemberQst(const QGROUP_ITEM* m) {
    uint16_t item = 0;
    // item starts at 0 and QGroup_MemberItem gives 0 for a null member, so a missing member ends
    // as question 0. Numbers above 8191 are group references: 8200 gives 0, while 12 goes on to
    // the mask.
    QGroup_MemberItem(m, &item);
    return item > 8191 ? 0 : item & ITEM_REF_NUMBER;
}

// The group's outputs: its output labels less the no-answer label.
int OutputCount(const QGROUP* g) {
    // Five labels mean four outputs. A group whose one label is the no-answer label has none, the
    // same as a group without labels.
    const int n = g->labels ? PACKEDSTR::Count(g->labels) : 0;
    return n > 1 ? n - 1 : 0;
}

// The caption label of an item into a text.
std::string Label(const WEB_SETTINGS* w, int q, int g, const WEB_RPT_ENTRY* e) {
    // The entry's own caption counts only with its flag set; a caption left behind with the flag
    // clear is ignored.
    if (e && (e->flags & WEBRPT_E_CAPTION) && e->caption) return e->caption;
    char buf[8 + WEBRPT_LABEL_MAX + 1] = {};
    P_MORVELL_UTIL holder;
    holder.m_pUtil = webq::UtilOf(w);
    // Question and group share one argument, told apart by WEBRPT_GROUP_BIT. A question number
    // above 0 takes precedence over g.
    WebRpt_ItemLabel(&holder, q > 0 ? q : (g | WEBRPT_GROUP_BIT), buf);
    return buf;
}

// A formatted text in a text style, through the class-form converter.
int WriteText(WEB_SETTINGS* w, WEB_OUT* out, int style, const std::string& text) {
    return Web_WritePtcClass(WebSet_Doc(w), out, style, text.c_str(), WebSet_AnsDigits(w));
}

// The entry test of the report writers: as the page writers', with the
// report and the out-flags.
int EnterFigure(WEB_SETTINGS* w, WEB_OUT* out, const WEB_RPT* r, uint16_t src) {
    if (int rc = webp::Enter(w, out, src)) return rc;
    if (!r) return Fail(webq::UtilOf(w), src, MVERR_NULL_ARG);
    return 0;
}

// The end of a report page: its footer (the report's own no-footer flag
// decides), the body and html end.
int ReportClose(WEB_SETTINGS* w, WEB_OUT* out, int rptNo) {
    if (int rc = Web_WriteHeaderFooter31(w, out, rptNo, -8, 1, 0)) return rc;
    return Put(out, "\r\n</body>\r\n</html>\r\n");
}

// A report page: the frame, the body and the close, the file closed also
// after a failure.
int ReportPage(WEB_SETTINGS* w, const char* path, int rptNo, int login, const SERVER_SITE* site,
               uint16_t src, const std::function<int(WEB_OUT*)>& body) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    WEB_OUT* out = nullptr;
    // The first failure is the one returned. The body runs only after the frame was written, and
    // the close text only after the body succeeded. WebOut_Close is called in every case, but its
    // result counts only if nothing failed before it; an error still on the stack comes last.
    int rc = Web_WritePageFrame31(w, path, &out, rptNo, login, -8, 1, site);
    if (!rc) rc = body(out);
    if (!rc) rc = ReportClose(w, out, rptNo);
    const int closed = WebOut_Close(&out);
    if (!rc) rc = closed;
    if (!rc) rc = Leave(u, src);
    return rc;
}

// The introductory remark of a report, when it has one.
int Remark(WEB_SETTINGS* w, WEB_OUT* out, const WEB_RPT* r, bool activity) {
    // No heading means no table at all, not an empty one. The opening and closing texts below form
    // pairs chosen by the activity argument, so a tag changed in one needs the matching change in
    // its partner.
    if (!r->heading || !*r->heading) return 0;
    std::string s = activity ? std::string("      ") + kTable +
                                   (Centred(r) ? "        <tr><td align=\"center\">\r\n    "
                                               : "        <tr><td>\r\n    ")
                             : "<!-- Introductory remarks:              -->\r\n\r\n      " +
                                   std::string(kTable) + RowStart(r) + kBlanks15;
    if (int rc = Put(out, s)) return rc;
    if (int rc = WriteText(w, out, FigureStyle(r), r->heading)) return rc;
    s = activity ? "\r\n         </td></tr>\r\n      </table>\r\n"
                 : "\r\n            </td>\r\n         </tr>\r\n      </table>\r\n      <img "
                   "src=\"wxspacer.gif\" width=\"1\" height=\"16\" alt=\"\">\r\n";
    return Put(out, s);
}

// One figure of an item: unless hidden, caption above, the figure, caption
// below.
int Figure(WEB_SETTINGS* w, const WEB_RPT* r, int q, int g, const int16_t* qt, const int16_t* gt,
           int* figure, WEB_OUT* out, int* chart, int* list) {
    const WEB_RPT_ENTRY* e = WebRpt_GetEntry(r, q, g, qt, gt);
    // Left before anything is written and before the figure number moves on, so the visible
    // figures are numbered without gaps.
    if (e->flags & WEBRPT_E_HIDDEN) return 0;
    const int style = CaptionStyle(r);
    if (int rc = WebRpt_WriteCaptionAbove(w, q, g, *figure, style, r, e, out)) return rc;
    // A question number above 0 selects the question figure, otherwise g names a group. The figure
    // stands between the captions because its rows go into the table they open and close.
    const int rc = q > 0 ? WebRpt_WriteQstFigure(w, q, 0, r, e, out, chart, list)
                         : WebRpt_WriteGroupFigure(w, g, r, e, out, chart, list);
    if (rc) return rc;
    return WebRpt_WriteCaptionBelow(w, q, g, figure, style, r, e, out);
}

} // namespace

uint16_t* QGroup_MemberItem(const QGROUP_ITEM* member, uint16_t* out) {
    // Returns out itself, so the call can stand inside an expression; a null out is accepted and
    // comes back as null.
    if (out) *out = member ? member->item : 0;
    return out;
}

std::vector<WEB_RPT_NUM> Web_LoginReports(const WEB_SETTINGS* w, int login) {
    std::vector<WEB_RPT_NUM> v;
    int cursor = 0;
    WEB_RPT* r = nullptr;
    // The cursor serves as the report number too: after each successful step it holds the number
    // of the report just found. A login below 1 ends the loop before the settings are read and
    // gives an empty list.
    while (login >= 1 && Doc_NextWebRpt(w, &cursor, login, &r))
        v.push_back({cursor, r});
    return v;
}

int Web_WriteRptLoginAccess31(WEB_SETTINGS* w, const char* path, int n, const LOGIN_REC* login,
                              VSTR* log, const SERVER_SITE* site) {
    if (int rc = webs::Enter(w, path, kSrcAccess)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!login || !site) return Fail(u, kSrcAccess, MVERR_NULL_ARG);
    Log(log, Fmt("    Output Main Report Login %d Page\r\n", n).c_str());
    char msg[WEB_MSG_SIZE] = {};
    // The name check puts its reason into msg, which is then logged. A login number out of range
    // ends the test earlier, leaves msg empty and shows only in the returned code.
    if (n < 1 || n > WEB_RPT_LOGINS || !Web_CheckHtmlFileName(login->name, msg, sizeof msg)) {
        if (*msg && log) log->AddStrs("    ", msg, "\r\n");
        return Fail(u, kSrcAccess, MVERR_RANGE);
    }
    const bool hosted = webp::Hosted(site);
    std::string module;
    // A custom module is looked up only for sites that are not hosted, because only their page
    // names the libraries one by one. This happens before WritePage, so a module that cannot be
    // had does not begin a page.
    if (!hosted && !CustomModule(site, &module, log)) return Fail(u, kSrcAccess, MVERR_RANGE);
    const PUBLISH_PATHS* p = Web_Paths();
    const char* base = login->name;
    return WritePage(w, path, kSrcAccess, [&](WEB_OUT* out) {
        std::string s = std::string(kAspHead) + kDoctype;
        // Both branches end with an open "<%". The first is a plain string; the second goes
        // through Fmt, where a percent sign has to be doubled.
        s += hosted ? "<!-- _KV_LIBINCLUDES_RPT_ -->\r\n<%"
                    : LibInclude("Utilities") + LibInclude("Report") + "\r\n" +
                          Fmt("<!-- #include Virtual=\"%s%s\" -->\r\n<%%", p->libraryUrl,
                              module.c_str());
        if (int rc = Put(out, s)) return rc;
        if (int rc = Web_WriteHeaderComments31(w, out, -7, 0, n, 1)) return rc;
        s = "<%\r\n" + ThrottleCall(w, site) + "%>\r\n";
        // This Else and the End If that closes the page need an If opened by the text before them.
        // The error page is included in the Then part, the whole report dispatch in the Else part.
        s += Fmt("\r\n   <!-- #include File=\"%s-error.asp\" -->\r\n\r\n<%% Else\r\n\r\n",
                 p->baseName);
        s += "   ' Create and initialize global objects, and read .cfg\r\n   Dim nPage\r\n";
        s += Fmt("   If WX_StartupRpt(\"%s\", %d) Then\r\n\r\n", Web_PublishStamp, n);
        s += "      ' Fetch log-in and report numbers from the posted form or query, if any\r\n"
             "      nPage = WX_ProcessQueryPostToPage( )\r\n   Else\r\n      nPage = PAGE_ERROR\r\n"
             "   End If\r\n\r\n   ' Send a report, the login/select or the error page\r\n"
             "   Select Case nPage %>\r\n\r\n      <% Case PAGE_SELECTRPT %>\r\n";
        s += Fmt("         <!-- #include File=\"%s-rpt-login-%d.asp\" -->\r\n", base, n);
        // For login 2 named "staff" with report 5 this writes Case 5 with "staff-rpt-5.asp", after
        // "staff-rpt-login-2.asp" for the selection. The PICK_REPORT values of the select page
        // come from the same list, so the numbers on both pages agree.
        for (const WEB_RPT_NUM& r : Web_LoginReports(w, n))
            s += Fmt("      <%% Case %d %%>\r\n         <!-- #include File=\"%s-rpt-%d.asp\" "
                     "-->\r\n",
                     r.number, base, r.number);
        s += Fmt("      <%% Case PAGE_ERROR %%>\r\n         <!-- #include File=\"%s-error.asp\" "
                 "-->\r\n",
                 p->baseName);
        s += "   <% End Select\r\n\r\n   WX_WriteLogAndCleanup\r\n\r\nEnd "
             "If\r\nWX_Release\r\n%>\r\n";
        return Put(out, s);
    });
}

int Web_WriteRptSelectPage31(WEB_SETTINGS* w, const char* path, int n, const LOGIN_REC* login,
                             VSTR* log, const SERVER_SITE* site) {
    if (int rc = webs::Enter(w, path, kSrcSelect)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    Log(log, "    Output Login and Select Report Page\r\n");
    const std::vector<WEB_RPT_NUM> reports = Web_LoginReports(w, n);
    // Tested before the page frame is written: a login without reports gets an error and no page.
    if (reports.empty()) return Fail(u, kSrcSelect, MVERR_NULL_OBJECT);
    // A caller may leave the login out; it is then taken from the settings by its 1-based number.
    // It can still be null afterwards, which LoginText and LoginStyle answer with their defaults.
    if (!login) login = n >= 1 && n <= WEB_RPT_LOGINS ? w->rptLogins[n - 1] : nullptr;
    WEB_OUT* out = nullptr;
    int rc = Web_WritePageFrame31(w, path, &out, 0, n, -4, 0, site);
    const auto body = [&]() {
        std::string s = "\r\n<%= WX_Notice( ) %>\r\n";
        const bool one = reports.size() == 1;
        // With a single report there is nothing to choose, so its number travels in a hidden field
        // of the same name as the radio buttons. Login text 7 goes with this form and text 8 with
        // the list.
        if (one)
            s += Fmt("<input type=\"hidden\" name=\"PICK_REPORT\" value=\"%d\">\r\n\r\n",
                     reports[0].number);
        s += std::string(kTable) + "  <tr>\r\n      <td>";
        if (int rc = Put(out, s)) return rc;
        if (int rc = WriteText(w, out, LoginStyle(login),
                               LoginText(login, one ? 7 : 8, one ? kInviteOne : kInviteMany)))
            return rc;
        s = "     </td>\r\n   </tr>\r\n</table>\r\n";
        if (!one) {
            s += "<img src=\"wxspacer.gif\" width=\"1\" height=\"16\" alt=\"\">\r\n"
                 "<table cellspacing=\"0\" cellpadding=\"0\" border=\"0\">\r\n  <tr>\r\n"
                 "    <td valign=\"top\" colspan=\"2\"><font "
                 "face=\"Verdana,Arial,Helvetica,sans-serif\" size=\"-1\">Select the one you "
                 "want to see</font></td>  </tr>\r\n\r\n";
            for (const WEB_RPT_NUM& r : reports) {
                // After formatting, the end reads "%>>": the first part closes the script
                // expression, the last character the input tag.
                s += Fmt("    <tr>\r\n      <td width=\"30\">&nbsp;</td><td width=\"710\"><input "
                         "type=\"radio\" name=\"PICK_REPORT\" value=\"%d\" <%%= "
                         "WX_CheckRptRadio(%d) %%>>\r\n",
                         r.number, r.number);
                // The name is converted for HTML first and passed as an argument, so a percent
                // sign in it is not taken for a format.
                s += Fmt("    <font face=\"Verdana,Arial,Helvetica,sans-serif\" size=\"-1\">%d: "
                         "%s</font></td>\r\n    </tr>\r\n",
                         r.number, Web_HtmlText(r.report->name).c_str());
            }
            s += "</table>\r\n\r\n";
        }
        if (int rc = Put(out, s)) return rc;
        return Web_WritePageEnd31(w, out, -4, n, site);
    };
    if (!rc) rc = body();
    // As in ReportPage, the file is closed after a failure too, and the earlier error is kept over
    // the one from closing.
    const int closed = WebOut_Close(&out);
    if (!rc) rc = closed;
    if (!rc) rc = Leave(u, kSrcSelect);
    return rc;
}

int WebRpt_AllowedOptions(const WEB_RPT* r, uint32_t* options, int* sorted, const SCALE_RCD* sc,
                          const QGROUP* group) {
    (void)r;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcAllowed)) return TopErr(u);
    if (!options || !sorted) return Fail(u, kSrcAllowed, MVERR_NULL_ARG);
    // The function only takes away: option bits are cleared and *sorted may drop to 0, but nothing
    // is switched on. The caller passes the wanted settings and gets back what the figure can
    // show. With a group given, sc is not looked at.
    bool counts = false, means = false, keepSorted = true;
    if (group) {
        // The computed fields are a cache of the group's items: refreshed
        // once per change.
        QGroup_GetValueKind(const_cast<QGROUP*>(group));
        const bool figureGroup = group->letter == 0 && QGroup_Kind(group) == QG_KIND_SCALES;
        // A group with positions of its own can show counts when it has outputs beyond the
        // no-answer label. Means and sorting both hang on its statistics. A scales group without
        // own positions loses all options, replies included.
        if (figureGroup && (group->computed & QG_C_OWN_POSITIONS)) {
            counts = OutputCount(group) > 0;
            means = (group->computed & QG_C_STATS) != 0;
            keepSorted = means;
        } else if (figureGroup) {
            *options = 0;
            keepSorted = false;
        } else {
            // counts and means are still false here, so the options are cut down below as well;
            // the error goes back through Leave.
            Report(u, kSrcAllowed, MVERR_DATA);
        }
    } else {
        switch (Scale_Kind(sc)) {
        // counts and means stay false, so percents and replies asked for together leave just the
        // replies.
        case SC_WRITTEN:
            keepSorted = false;
            break;
        case SC_NUMBERS:
            means = true;
            keepSorted = false;
            break;
        case SC_RATING:
        case SC_RANK:
            counts = means = true;
            keepSorted = false;
            break;
        case SC_CHECKBOX: {
            // Means and sorting exclude each other for checkboxes. Boxes with an order keep means
            // and stay in that order; boxes without one have no mean but may be sorted.
            const bool ordered = sc->boxes && (sc->boxes->flags & kBoxOrderMask);
            counts = sc->boxCount > 0;
            means = ordered;
            keepSorted = !ordered;
            break;
        }
        case SC_DATETIME:
            means = sc->dtFmt.time[1] == 'e' || sc->dtFmt.time[1] == 'h';
            break;
        default:
            break;
        }
    }
    // The no-answer column goes together with percents and counts. WEBRPT_O_REPLIES is not in
    // either mask and passes through.
    if (!counts) *options &= ~(WEBRPT_O_NO_ANSWER | WEBRPT_O_PERCENTS | WEBRPT_O_COUNTS);
    if (!means) *options &= ~WEBRPT_O_MEANS;
    if (!keepSorted) *sorted = 0;
    return Leave(u, kSrcAllowed);
}

int WebRpt_WriteCaptionAbove(WEB_SETTINGS* w, int q, int g, int figure, int style, const WEB_RPT* r,
                             const WEB_RPT_ENTRY* e, WEB_OUT* out) {
    if (int rc = EnterFigure(w, out, r, kSrcCaptionAbove)) return rc;
    if (Kind(r) != 1) return Fail(webq::UtilOf(w), kSrcCaptionAbove, MVERR_RANGE);
    std::string s = Fmt("\r\n<!-- Figure %d:           -->\r\n\r\n", figure);
    if (r->flags & WEBRPT_F_LINE) s += "      <hr size=\"1\" noshade color=\"black\">\r\n";
    s += "      <img src=\"wxspacer.gif\" width=\"1\" height=\"16\" alt=\"\">\r\n      ";
    // The table opened here stays open on return, with or without a caption;
    // WebRpt_WriteCaptionBelow ends it.
    s += kTable;
    if (!CaptionsAbove(r)) return Put(out, s);
    s += RowStart(r) + kBlanks15;
    if (int rc = Put(out, s)) return rc;
    // Figure 3 labelled "Age" becomes "(3) Age", or with centring "(3)" and a line break before
    // the label.
    const std::string text = Fmt("(%d)%s", figure, Centred(r) ? "\r\n" : " ") + Label(w, q, g, e);
    if (int rc = WriteText(w, out, style, text)) return rc;
    if (int rc = Put(out, "\r\n           </td>\r\n         </tr>\r\n")) return rc;
    return Leave(webq::UtilOf(w), kSrcCaptionAbove);
}

int WebRpt_WriteCaptionBelow(WEB_SETTINGS* w, int q, int g, int* figure, int style,
                             const WEB_RPT* r, const WEB_RPT_ENTRY* e, WEB_OUT* out) {
    if (int rc = EnterFigure(w, out, r, kSrcCaptionBelow)) return rc;
    if (!figure) return Fail(webq::UtilOf(w), kSrcCaptionBelow, MVERR_NULL_ARG);
    // Both branches close the table: one after a caption row, the other at once.
    if (CaptionsBelow(r)) {
        if (int rc = Put(out, RowStart(r) + kBlanks15)) return rc;
        if (int rc = WriteText(w, out, style, Fmt("Figure %d: ", *figure) + Label(w, q, g, e)))
            return rc;
        if (int rc = Put(out, "\r\n            </td>\r\n         </tr>\r\n      </table>\r\n"))
            return rc;
    } else if (int rc = Put(out, "      </table>\r\n")) {
        return rc;
    }
    // Moved on even when the report shows no captions, since the number also stands in the comment
    // above each figure. A failed write returns earlier and leaves it unchanged.
    ++*figure;
    return Leave(webq::UtilOf(w), kSrcCaptionBelow);
}

int WebRpt_WriteQstFigure(WEB_SETTINGS* w, int q, int inGroup, const WEB_RPT* r,
                          const WEB_RPT_ENTRY* e, WEB_OUT* out, int* chart, int* list) {
    if (int rc = EnterFigure(w, out, r, kSrcQstFigure)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    // chart and list are set to 1 when a figure of that sort is written and are not reset here, so
    // one pair can gather over a whole report. The caller clears them before the first figure.
    if (!chart || !list || !e) return Fail(u, kSrcQstFigure, MVERR_NULL_ARG);
    QST_STORE* store = Qst_ProjectStore();
    const QST_RCD* qst = q >= 1 && q <= Qst_Count(store) ? Qst_Get(store, q) : nullptr;
    if (!qst) return Fail(u, kSrcQstFigure, MVERR_RANGE);
    const int scNum = qst->scale;
    const SCALE_RCD* sc = ScaleOf(scNum);
    const int k = Scale_Kind(sc);
    FIG_SET f = Settings(r, e);
    // Has to come before the text is built, because the branches below write out the option words
    // without asking again whether the scale supports them.
    if (int rc = WebRpt_AllowedOptions(r, &f.options, &f.sorted, sc, nullptr)) return rc;
    const std::string row = RowStart(r);
    // The question text is left out only for a figure with a caption of its own. Members written
    // one by one for a group share a single caption, so each brings its text along.
    const std::string prefix =
        !inGroup && (CaptionsAbove(r) || CaptionsBelow(r)) ? "" : "QuestionText,";
    const uint32_t o = f.options;
    std::string s = row + Fmt("               <%% WX_FigOut(\"Q%04dS%03d", q, scNum);
    const std::string listEnd = std::string("\") %>\r\n") + kRowEnd;
    const char* shape = f.ellipsis ? "Ellipsis" : "Bulleted";
    // Question 12 on scale 3 in a report without captions, with replies and no ellipsis, gives
    // "Q0012S003W|QuestionText,Bulleted,Replies".
    if (k == SC_WRITTEN) {
        s += "W|" + prefix + shape + ((o & WEBRPT_O_REPLIES) ? ",Replies" : "") + listEnd;
        *list = 1;
    } else if (k == SC_NUMBERS || k == SC_DATETIME) {
        // Numbers and dates use the Ellipsis form whatever the item's setting; that setting
        // matters for written answers and Other texts.
        s += std::string(k == SC_NUMBERS ? "N" : "D") + "|" + prefix + "Ellipsis" +
             (k == SC_NUMBERS && (o & WEBRPT_O_MEANS) ? ",Means" : "") +
             ((o & WEBRPT_O_REPLIES) ? ",Replies" : "") + listEnd;
        *list = 1;
    } else if (const char type = TypeLetter(sc)) {
        // Question 12 on rating scale 3 with a caption, percents and kind 0 gives
        // "Q0012S003R|ColumnHeading,Totals,Axis|ScaleLabels,Percents,Bar".
        s += std::string(1, type) + "|" + prefix + "ColumnHeading,Totals";
        if (o & WEBRPT_O_NO_ANSWER) s += ",NoAnswer";
        if (f.sorted) s += ",Sort";
        const std::string words = OptionWords("|ScaleLabels", o);
        // Kind 0 is the table with bars; every other kind the plain table.
        s += f.kind == 0 ? ",Axis" + words + ",Bar" : ",Bordered" + words;
        s += std::string("\")%>\r\n") + kRowEnd;
        *chart = 1;
        // The Other texts follow as a second row in the same table, marked by an O after the type
        // letter, as in "Q0012S003MO|Bulleted". Such a question sets both chart and list.
        if (k == SC_CHECKBOX && Scale_HasOther(sc) && f.other) {
            s += row +
                 Fmt("               <%% WX_FigOut(\"Q%04dS%03d%cO|%s\") %%>\r\n", q, scNum, type,
                     shape) +
                 kRowEnd;
            *list = 1;
        }
    } else {
        // No figure for this scale kind: the row is closed empty.
        s = row + kRowEnd;
        // Not an error: the question keeps its captions and its figure number, and the log line is
        // the only notice.
        if (g_log)
            g_log->AddStrs(Fmt("    No figure for question %d (scale kind %d)\r\n", q, k).c_str());
    }
    if (int rc = Put(out, s)) return rc;
    return Leave(u, kSrcQstFigure);
}

int WebRpt_WriteGroupFigure(WEB_SETTINGS* w, int g, const WEB_RPT* r, const WEB_RPT_ENTRY* e,
                            WEB_OUT* out, int* chart, int* list) {
    if (int rc = EnterFigure(w, out, r, kSrcGroupFigure)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!chart || !list || !e) return Fail(u, kSrcGroupFigure, MVERR_NULL_ARG);
    const QGROUP* group = GroupOf(g);
    // A report that shows the questions separately has no group figures; its members go through
    // WebRpt_WriteQstFigure instead.
    if (Kind(r) != 1 || (r->flags & WEBRPT_F_SEPARATE) || !group)
        return Fail(u, kSrcGroupFigure, MVERR_RANGE);
    const int scNum = group->sharedScale;
    const SCALE_RCD* sc = ScaleOf(scNum);
    const char type = TypeLetter(sc);
    // A shared scale without a type letter cannot become one joint table. Each member question
    // then gets a figure of its own under the group's single caption, and members that are group
    // references are passed over.
    if (!type) {
        for (int i = 1; i <= group->itemCount; ++i) {
            const int q = MemberQst(QGroup_GetItem(group, i));
            if (q <= 0) continue;
            if (int rc = WebRpt_WriteQstFigure(w, q, 1, r, e, out, chart, list)) return rc;
        }
        return Leave(u, kSrcGroupFigure);
    }
    FIG_SET f = Settings(r, e);
    if (int rc = WebRpt_AllowedOptions(r, &f.options, &f.sorted, nullptr, group)) return rc;
    const uint32_t o = f.options;
    std::string s = RowStart(r) + "               <%  WX_FigOut(\"";
    // One call names all members, separated by commas: questions 4 and 5 on rating scale 3 start
    // it with "Q0004S003R,Q0005S003R". The scale number and letter repeat because the members
    // share the scale.
    for (int i = 1; i <= group->itemCount; ++i)
        s += Fmt("%sQ%04dS%03d%c", i > 1 ? "," : "", MemberQst(QGroup_GetItem(group, i)), scNum,
                 type);
    s += "|ColumnHeading";
    if (o & WEBRPT_O_NO_ANSWER) s += ",NoAnswer";
    if (f.sorted) s += ",Sort";
    const std::string words = OptionWords("|QuestionLabel", o);
    // Bars in a group figure need means, so without them both Axis and Bar are left out: with
    // means ",Axis|QuestionLabel,Means,Bar", with percents alone "|QuestionLabel,Percents". The
    // bordered form does not depend on this.
    if (f.kind == 0)
        s += (o & WEBRPT_O_MEANS) ? ",Axis" + words + ",Bar" : words;
    else
        s += ",Bordered" + words;
    s += std::string("\")%>\r\n") + kRowEnd;
    *chart = 1;
    if (int rc = Put(out, s)) return rc;
    return Leave(u, kSrcGroupFigure);
}

int Web_WriteFigureReport31(WEB_SETTINGS* w, int rptNo, const WEB_RPT* r, const LOGIN_REC* login,
                            const char* path, VSTR* log, int* chart, int* list,
                            const SERVER_SITE* site) {
    (void)login;
    if (int rc = webs::Enter(w, path, kSrcFigures)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!r) return Fail(u, kSrcFigures, MVERR_NULL_ARG);
    if (Kind(r) != 1) return Fail(u, kSrcFigures, MVERR_RANGE);
    if (!chart || !list) return Fail(u, kSrcFigures, MVERR_NULL_ARG);
    Log(log, Fmt("    Output Report Page %d\r\n", rptNo).c_str());
    QST_STORE* store = Qst_ProjectStore();
    const QGROUP_LIST* groups = QGroup_ProjectList();
    const int gCount = std::max(groups ? int(groups->count) : 0, 0);
    // One element more than there are questions or groups, so that a 1-based number can be an
    // index. The -1 stands until WebRpt_MapEntries fills the tables, which must happen before the
    // first Figure call.
    std::vector<int16_t> qt(size_t(std::max(Qst_Count(store), 0)) + 1, -1);
    std::vector<int16_t> gt(size_t(gCount) + 1, -1);
    const TILE_LIST* body = WebSet_Doc(w)->body;
    // Set only after the argument checks, and no return stands between here and the reset below;
    // failures inside the page come back as rc. The pointer therefore does not outlast the
    // caller's log.
    g_log = log;
    const int rc = ReportPage(w, path, rptNo, r->kind, site, kSrcFigures, [&](WEB_OUT* out) {
        WebRpt_MapEntries(r, qt.data(), gt.data());
        if (Pending(u)) return Leave(u, kSrcFigures);
        // Colours 1 to 6 pick a ready-made bar image, so 2 gives "wxrpt_bar_c2.gif". Any other
        // value names an image belonging to this report, such as "wxrpt_bar_custom_r4.gif" for
        // report 4.
        const int colour = int((r->flags & WEBRPT_F_BAR_COLOUR) >> 9);
        const std::string bar = colour >= 1 && colour <= 6 ? Fmt("wxrpt_bar_c%d.gif", colour)
                                                           : Fmt("wxrpt_bar_custom_r%d.gif", rptNo);
        char span[kSpanTagSize] = {};
        WebCss_AspSpanOpen(WebCss_Reg(), FigureStyle(r), span, sizeof span);
        // The span text goes into the script call below, so an error from building it has to stop
        // the page here.
        if (Pending(u)) return Leave(u, kSrcFigures);
        std::string s = "\r\n<!-- Set bar color and font class -->\r\n";
        s +=
            Fmt("         <%% WX_SetFigParams(\"TBLBARGIF=%s|FONTCSSTAG=%s\")\r\n      %%>\r\n\r\n",
                bar.c_str(), span);
        if (int rc = Put(out, s)) return rc;
        if (int rc = Remark(w, out, r, false)) return rc;
        int cursor = -3, q = 0, grid = 0, figure = 1;
        // Each step yields a question in q or a grid in grid. figure starts at 1 and is shared by
        // all items, which numbers the figures across the page in document order.
        while (body && WebRpt_NextItem(r, &cursor, body, w, &q, &grid)) {
            if (q > 0) {
                if (int rc = Figure(w, r, q, 0, qt.data(), gt.data(), &figure, out, chart, list))
                    return rc;
                continue;
            }
            const GRID_RCD* gr = Qst_GridSlot(store, grid);
            for (int c = 1; gr && c <= gr->cols; ++c) {
                // Grids are reported by column through the column's automatic group; a column
                // without such a group is skipped.
                const int g = Grid_GetColAutoGroup(gr, c);
                const QGROUP* group = GroupOf(g);
                if (!group) continue;
                // A column of three visible questions makes one group figure and takes one number
                // here. With separate figures it makes three, each with its own entry, caption and
                // number.
                if (!(r->flags & WEBRPT_F_SEPARATE)) {
                    if (int rc =
                            Figure(w, r, 0, g, qt.data(), gt.data(), &figure, out, chart, list))
                        return rc;
                    continue;
                }
                for (int i = 1; i <= group->itemCount; ++i) {
                    const int m = MemberQst(QGroup_GetItem(group, i));
                    if (m <= 0) continue;
                    if (int rc =
                            Figure(w, r, m, 0, qt.data(), gt.data(), &figure, out, chart, list))
                        return rc;
                }
            }
        }
        return Leave(u, kSrcFigures);
    });
    g_log = nullptr;
    return rc;
}

int Web_WriteActivityReport31(WEB_SETTINGS* w, int rptNo, int login, const WEB_RPT* r,
                              const char* path, VSTR* log, const SERVER_SITE* site) {
    if (int rc = webs::Enter(w, path, kSrcActivity)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!r) return Fail(u, kSrcActivity, MVERR_NULL_ARG);
    if (Kind(r) != 2) return Fail(u, kSrcActivity, MVERR_RANGE);
    Log(log, Fmt("    Output Report Page %d\r\n", rptNo).c_str());
    return ReportPage(w, path, rptNo, login, site, kSrcActivity, [&](WEB_OUT* out) {
        if (int rc = Remark(w, out, r, true)) return rc;
        std::string text;
        const std::string file = std::string(App_GetProgDir()) + "Template_WX_AR.txt";
        // The page frame and remark are already written by now. The plain codes 1 (template not
        // readable) and 3 (size outside 3000 to 9999 bytes) are returned without an entry on the
        // error stack, and ReportPage then closes the file without writing the page end.
        if (!pbase::ReadFileText(file, text)) return 1;
        if (text.size() < size_t(kTemplateMin) || text.size() > size_t(kTemplateMax)) return 3;
        const int style = FigureStyle(r);
        // The class name built below carries this style's number, so the style register is told
        // that the style is used for cells.
        WebCss_MarkCellStyle(WebCss_Reg(), style);
        // Expanded to its size: however many cells the template names.
        const std::string cell = "wxauto-activitycell";
        const std::string numbered = Fmt("wxauto-activitycell-%d", style);
        std::string expanded;
        for (size_t at = 0;;) {
            const size_t next = text.find(cell, at);
            if (next == std::string::npos) {
                expanded.append(text, at, std::string::npos);
                break;
            }
            expanded.append(text, at, next - at).append(numbered);
            // The search goes on in the template text, not in the expanded copy, and starts after
            // the name just replaced. With style 4 a cell becomes "wxauto-activitycell-4"; since
            // that still contains the searched name, looking through the result would find it
            // again without end.
            at = next + cell.size();
        }
        return Put(out, expanded);
    });
}
