/*
 * Builds the frame of each survey page: document head, body tag, form, comment block, sizing
 * table, and the closing tags after the contents. The head writers run first and the end writers
 * last; the page's contents go between them into the same WEB_OUT. Each public writer passes
 * through Enter before it touches its arguments, assembles its text in a local string and hands it
 * to Put, returning at the first nonzero result. The side-margin cell and the row-closed flag are
 * shared by the whole module, so pages have to be written one at a time, and the page table must
 * be opened before spacer rows or the closing row.
 */
#include "webgen/web_page.h"

#include <cstdio>
#include <string>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "project/docsettings.h"
#include "questionnaire/qst_tilefit.h"
#include "webgen/web_buttons.h"
#include "webgen/web_css.h"
#include "webgen/web_escape.h"
#include "webgen/web_hdrftr.h"
#include "webgen/web_html.h"
#include "webgen/web_pageint.h"
#include "webgen/web_pagetiles.h"

using namespace projutil;
using namespace webp;

namespace {

// Each public writer hands its own code to Enter, Fail and Leave, so an error can be traced to the
// writer that met it. WriteHtmlHead has none and takes its caller's.
enum : uint16_t {
    kSrcComments = 0xD12C,
    kSrcBody = 0xD1C3,
    kSrcOpenTable = 0xD1D2,
    kSrcPageHead = 0xD1A8,
    kSrcSampleHead = 0xD1A9,
    kSrcPageEnd = 0xD1A6,
    kSrcSampleEnd = 0xD1A7,
    kSrcPageClose = 0xD1D5,
    kSrcCloseRow = 0xD1DF,
};

// The page's side-margin cell and whether its contents row is closed.
std::string g_sideCell;
// Cleared when a page head starts and when the page table opens, set by Web_CloseContentsRow31. It
// keeps a second close on the same page from writing the closing tags twice.
bool g_rowClosed = false;

// Already in JavaScript form: the doubled backslashes leave a backslash and an n in the page,
// which the browser's script reads as a line break. ConfirmText returns it without escaping, so
// the wording must hold no apostrophe or double quote.
const char* const kDefaultConfirm =
    "After you send the answers you cannot go back to review or edit them.\\n\\nOK to send?";

// The project file that holds the answers and its last-write time in the
// long form: no time while the file is held under a substitute name, "" each
// when no file is open.
struct PROJECT_FILE {
    // While set, ProjectFile answers from the two strings below instead of asking logtext.
    bool held = false;
    std::string path, time;
} g_projectFile;

void ProjectFile(std::string* path, std::string* time) {
    if (g_projectFile.held) {
        *path = g_projectFile.path;
        *time = g_projectFile.time;
        return;
    }
    const logtext::PROJECT_SAVED p = logtext::ProjectSaved();
    *path = p.path;
    *time = logtext::SavedTimeText(p);
}

// The send confirmation as the body of a JavaScript string in apostrophes
// that stands inside a double-quoted attribute.
std::string ConfirmText(const char* text) {
    // An empty text selects the default; a null one is not allowed, as the first character is read
    // at once.
    return *text ? Web_JsAttrString(text) : kDefaultConfirm;
}

// The class attribute of an area's style: its background colour, its fixed
// background picture (number 1 or more), or the extra style text alone.
int AreaClass(WEB_CSS_REG* reg, int background, uint32_t colour, int picture,
              const std::string& extra, int kind, char* out) {
    // Background 1 means colour and 2 means picture. With 2 and picture 0 neither branch applies,
    // and the extra style still gets its class from the last line. The callers ignore the result
    // and test Pending before they write the tag.
    if (background == 1) return WebCss_BgColorClass(reg, colour, extra.c_str(), kind, out);
    if (background == 2 && picture >= 1)
        return WebCss_BgImageClass(reg, picture, 1, extra.c_str(), kind, out);
    return WebCss_MiscClass(reg, extra.c_str(), kind, out);
}

// "%s %dpx solid; " of a border colour and width.
std::string Border(uint32_t colour, int width) {
    // A width below 1 counts as 1, so width 0 gives "1px solid; ". The closing semicolon and space
    // let several borders be chained in one style text.
    std::string s = Web_ColorHex(colour);
    return s.append(" ").append(std::to_string(width < 1 ? 1 : width)).append("px solid; ");
}

} // namespace

namespace webp {

// The common gate of the writers. An earlier refusal is returned as it stands through TopErr;
// after that null settings give MVERR_NULL_OBJECT, and a missing output or document MVERR_RANGE.
// Once this returns 0 the callers use all three without testing them again.
int Enter(WEB_SETTINGS* w, const WEB_OUT* out, uint16_t src) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, src)) return TopErr(u);
    if (!w) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!out || !WebSet_Doc(w)) return Fail(u, src, MVERR_RANGE);
    return 0;
}

// A document without a page list has 0 pages, which puts every positive page number out of range.
int Pages(const DOCUMENT* doc) {
    const PAGE_LIST* l = Doc_GetPageList(doc);
    return l ? l->pages : 0;
}

// Positive values are survey pages, negative ones the special pages from -9 to -1. With 4 pages, 4
// and -9 pass while 5, 0 and -5 fail. The gap at -5 matters: Web_WriteHeaderComments31 has no case
// for it and would describe it as a numbered page.
bool IsPageCode(const DOCUMENT* doc, int p) {
    return p >= 1 ? p <= Pages(doc) : p >= -9 && p <= -1 && p != -5;
}

// Does no checks of its own, so the caller must have passed Enter. It goes on through the body
// tag, leaving the output ready for the form.
int WriteHtmlHead(WEB_SETTINGS* w, WEB_OUT* out, const SERVER_SITE* site, uint16_t src) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (int rc = Put(out, std::string(WEB_HTML_DOCTYPE) + "<html>\r\n\r\n<head>\r\n<title>"))
        return rc;
    // The title is written straight to the output by Web_WriteText, so the text before it has to
    // be put out first and the rest built afterwards.
    if (int rc = Web_WriteText(doc, out, Text(w, 5))) return rc;
    if (Pending(u)) return Leave(u, src);
    const std::string base = Web_UrlAttr(Web_Paths()->baseName);
    // Fmt turns each doubled percent sign into a single one, which yields the ASP delimiters. A
    // base name "survey" links "survey.css".
    std::string s = std::string("</title>\r\n") + WEB_HTML_META +
                    Fmt("\r\n<%%= WX_BaseHRef( ) %%>\r\n<link rel=\"stylesheet\" href=\"%s.css\" "
                        "type=\"text/css\">",
                        base.c_str());
    // Static pages get no script. A hosted site gets the bare marker in place of a script tag, any
    // other site the script file named after the base name.
    if (!WebSet_IsStatic(w))
        s += Hosted(site) ? "\r\n_KV_JS_INCLUDE_"
                          : Fmt("\r\n<script src=\"%s.js\"></script>", base.c_str());
    s += "\r\n</head>\r\n";
    if (int rc = Put(out, s)) return rc;
    return Web_WriteBody31(w, out);
}

// With side margins a row has three cells (margin, contents, margin), so a row made of one cell
// must span them all. The answer is right only after Web_OpenTable31 has set the margin cell for
// this page.
const char* FullSpan() {
    return g_sideCell.empty() ? "" : " colspan=\"3\"";
}

int TileSpaceAbovePx(const DOCUMENT* doc, const TILE_REF* ref) {
    // The laid-out space above the tile's contents.
    const int twips = ref ? Qst_TileGetSpaceAbove(ref) : 0;
    return Doc_PixelsToText(doc, twips, 0);
}

int TileGapTwips(const DOCUMENT* doc) {
    return Qstnr_BesideGap(doc);
}

} // namespace webp

void Web_HoldProjectFile() {
    // Must be cleared first: with the flag still set ProjectFile would hand back the strings held
    // earlier, and a second hold would never pick up a new path or time.
    g_projectFile.held = false;
    ProjectFile(&g_projectFile.path, &g_projectFile.time);
    g_projectFile.held = true;
}

// Drops the held strings along with the flag; the next header asks logtext again.
void Web_ReleaseProjectFile() {
    g_projectFile = PROJECT_FILE{};
}

// The pointer is good until the next page table is opened, which assigns the string anew. It is
// empty, not null, when the page has no side margins.
const char* Web_SideMarginCell() {
    return g_sideCell.c_str();
}

// Starts inside an ASP script block that the caller has opened, which is why its lines begin with
// an apostrophe, the VBScript comment sign. It closes that block itself and ends with HTML
// comments.
int Web_WriteHeaderComments31(WEB_SETTINGS* w, WEB_OUT* out, int page, int report, int rptLogin,
                              int withForm) {
    if (int rc = Enter(w, out, kSrcComments)) return rc;
    DOCUMENT* doc = WebSet_Doc(w);
    if (!IsPageCode(doc, page)) return Fail(webq::UtilOf(w), kSrcComments, MVERR_RANGE);
    std::string path, time;
    ProjectFile(&path, &time);
    path = Web_VbsComment(path);
    // These point into the local strings, so the path must have its final, comment-ready form
    // before they are taken.
    const char* p = path.c_str();
    const char* t = time.c_str();
    std::string s;
    // The report number is used for -8 alone and the login number for -7 and -4. The default is
    // reached only by real pages, since IsPageCode has turned away 0 and -5; page 2 of five reads
    // "Page 2 of 5".
    switch (page) {
    case -9:
        s = Fmt("\r\n' Control Panel ASP page published from file %s %s.\r\n", p, t);
        break;
    case -8:
        s = Fmt("\r\n' Report %d html page published from file %s %s.\r\n", report, p, t);
        break;
    case -7:
        s = Fmt("\r\n' Report Login %d Access page published from file %s %s.\r\n", rptLogin, p, t);
        break;
    case -6:
        s = Fmt("\r\n' Main Respondent ASP page published from file %s %s.\r\n", p, t);
        break;
    case -4:
        s = Fmt("\r\n' Report Login %d and Select form published from file %s %s.\r\n", rptLogin, p,
                t);
        break;
    case -3:
        s = Fmt("\r\n' Resuming page published from file %s %s.\r\n", p, t);
        break;
    case -2:
        s = Fmt("\r\n' Pause page published from file %s %s.\r\n", p, t);
        break;
    case -1:
        s = Fmt("\r\n' Error page published from file %s %s. -->\r\n", p, t);
        break;
    default:
        s = Fmt("\r\n' Page %d of %d published from file %s %s.\r\n", page, Pages(doc), p, t);
        break;
    }
    // The two report login pages go without this warning even when they have a form.
    if (withForm && page != -4 && page != -7)
        s += "\r\n' For correct script operation and easy Zentriq data import, do not change "
             "INPUT NAMEs or VALUEs, or copy questions in external editors.\r\n";
    const char* const editLine =
        "' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your "
        "functionality.\r\n";
    // Each branch has to end the script block exactly once. A new branch that forgot to would
    // leave the HTML comments below inside the script.
    switch (page) {
    case -9:
        s += "' Please use the Control Panel pages as published for best security and "
             "reliability.\r\n%>\r\n";
        break;
    case -8:
    case -1:
        s += "\r\n' Please edit as required for your own survey.  Note that it is an ASP page but "
             "not a FORM.\r\n%>\r\n";
        break;
    case -7:
    case -4:
        s += "' Published functions and their order are required for proper script operation.  "
             "DO NOT change them without consulting documentation.\r\n";
        s += editLine;
        s += "%>\r\n";
        break;
    default:
        s += "' WX_ functions and hidden fields are required for proper script operation.  DO "
             "NOT change them without consulting documentation.\r\n";
        s += editLine;
        s += "' You can also customize by replacing the WX_Custom library module.\r\n%>\r\n";
        break;
    }
    // Every page ends its head with these: put together in place.
    s.append("\r\n<!-- Designed with Wexform 3.1 for ServerApp Revision " WEB_LIBRARY_REVISION
             " -->\r\n<!-- This page may be used only under the license agreements of ")
        .append(APP_COMPANY)
        .append(". -->\r\n<!-- ")
        .append(APP_PRODUCT)
        .append(" and Wexform are trademarks of ")
        .append(APP_COMPANY)
        .append(". -->\r\n<!-- Published_UTC=")
        .append(Web_PublishStamp)
        .append(" -->\r\n\r\n");
    return Put(out, s);
}

int Web_WriteBody31(WEB_SETTINGS* w, WEB_OUT* out) {
    if (int rc = Enter(w, out, kSrcBody)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!Web_IsPagedMode(Web_SurveyMode(w))) return Fail(u, kSrcBody, MVERR_RANGE);
    // Starts empty, so the tag stays well formed when no class is filled in.
    char cls[WEBCSS_ATTR_SIZE] = {};
    uint32_t colour = 0;
    // The document's plain colour is used when it has one; otherwise the picture is registered,
    // with a flag telling whether the background is of kind 6.
    if (Doc_GetBackColor(doc, &colour))
        WebCss_BgColorClass(WebCss_Reg(), colour, "", WEBCSS_NUMBERED, cls);
    else
        WebCss_BgImageClass(WebCss_Reg(), doc->bgPicture, Doc_BackgroundKind(doc) == 6, "",
                            WEBCSS_NUMBERED, cls);
    if (Pending(u)) return Leave(u, kSrcBody);
    std::string s = Fmt("\r\n<body topmargin=\"0\" leftmargin=\"0\" marginheight=\"0\" "
                        "marginwidth=\"0\" %s>\r\n",
                        cls);
    // The call needs the server to run it, so static pages leave it out.
    if (!WebSet_IsStatic(w)) s += "<% WX_Translation(0) %>\r\n";
    return Put(out, s);
}

void Web_FormatSpacerRow31(std::string* out, int height) {
    // Zero or less adds nothing, so callers may pass a height without testing it. The row goes
    // into the caller's string, not to the output, and its height comes from a one-pixel-wide
    // image stretched to that many pixels.
    if (!out || height <= 0) return;
    out->append("\r\n<tr><td").append(FullSpan());
    out->append("><img src=\"wxspacer.gif\" width=\"1\" height=\"").append(std::to_string(height));
    out->append("\" alt=\"\"></td></tr>\r\n");
}

// The page table comes first on a page: it alone sets the margin cell and marks the contents row
// as open. The other kinds are inner tables and leave that state alone.
int Web_OpenTable31(WEB_SETTINGS* w, WEB_OUT* out, int kind) {
    if (int rc = Enter(w, out, kSrcOpenTable)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    // The later branches rely on this range: a kind that is not the page, header, footer or logins
    // table is taken to use w->login2.
    if (kind < WEB_TABLE_PAGE || kind > WEB_TABLE_PAGE_BUTTONS)
        return Fail(u, kSrcOpenTable, MVERR_RANGE);
    WEB_CSS_REG* reg = WebCss_Reg();
    char cls[WEBCSS_ATTR_SIZE] = {};
    int level = 0, width = PageWidth(w), pad = 0;
    const char* align = AlignName(w);
    std::string s;
    if (kind == WEB_TABLE_PAGE) {
        g_rowClosed = false;
        // Bits 13 and 14 of flagsC hold the background choice that AreaClass expects, 1 for colour
        // and 2 for picture.
        AreaClass(reg, int((w->flagsC >> 13) & 3), w->bgColour, w->bgPicture, "", WEBCSS_NUMBERED,
                  cls);
        const int side = w->sideSpace;
        // Has to be set before the top spacer row is built, because FullSpan reads it to decide on
        // the column span. The same cell serves as left and right margin.
        g_sideCell = side > 0
                         ? Fmt("<td width=\"%d\" class=\"wxauto-one-pixel\">&nbsp;</td>\r\n", side)
                         : std::string();
        s = g_sideCell.empty() ? "\r\n<!-- Open table to size the page -- rows of one TD -->\r\n"
                               : "\r\n<!-- Open table to size the page -- 3-cell rows of content "
                                 "TD between side margin TDs -->\r\n";
        if (w->topSpace > 0) Web_FormatSpacerRow31(&s, w->topSpace);
    } else if (kind == WEB_TABLE_HEADER || kind == WEB_TABLE_FOOTER) {
        const WEB_HDRFTR* h = kind == WEB_TABLE_HEADER ? w->header : w->footer;
        if (!h) return Fail(u, kSrcOpenTable, MVERR_NULL_ARG);
        level = 2;
        // The rule is drawn on the edge facing the contents: below a header, above a footer. A
        // weight under 1 is drawn as 1 pixel.
        std::string border;
        // Every page's header and footer have one.
        if (h->flags & (1u << 2))
            border.append("border-")
                .append(kind == WEB_TABLE_HEADER ? "bottom" : "top")
                .append(": ")
                .append(Web_ColorHex(h->lineColour))
                .append(" ")
                .append(std::to_string(h->lineWeight < 1 ? 1 : h->lineWeight))
                .append("px solid;");
        AreaClass(reg, int((h->flags >> 3) & 3), h->background, h->picture, border, kind, cls);
    } else {
        const LOGIN_REC* l = kind == WEB_TABLE_LOGINS ? w->login : w->login2;
        if (!l) return Fail(u, kSrcOpenTable, MVERR_NULL_ARG);
        level = 3;
        // Bit 0 asks for the full page width. Otherwise 0 leaves the width attribute out below,
        // and the browser sizes the table to its contents.
        width = (l->flags & 1) ? PageWidth(w) : 0;
        // Padding that is unset or negative becomes 6, while a stored 10 stays 10.
        pad = l->spare24 < 1 ? 6 : int16_t(l->spare24);
        align = "center";
        const std::string b = Border(l->borderColour, l->borderWeight);
        // Bits 3, 4 and 5 ask for the top, the bottom and both side borders, bits 1 and 2 for the
        // background. Flags of 0x2B thus give full width, a colour background, and borders on top
        // and at the sides but not below.
        std::string extra;
        if (l->flags & (1u << 3)) extra += "border-top: " + b;
        if (l->flags & (1u << 4)) extra += "border-bottom: " + b;
        if (l->flags & (1u << 5)) extra += "border-left: " + b + "border-right: " + b;
        AreaClass(reg, int((l->flags >> 1) & 3), l->background, int16_t(l->spare16), extra, kind,
                  cls);
    }
    // Tested before anything is written, so a class that could not be registered leaves no
    // half-described table in the output.
    if (Pending(u)) return Leave(u, kSrcOpenTable);
    // Every page opens several: put together in place.
    s.append("\r\n").append(Ind(level)).append("<table");
    if (width) s.append(" width=\"").append(std::to_string(width)).append("\"");
    s.append(" cellspacing=\"0\" cellpadding=\"").append(std::to_string(pad));
    s.append("\" border=\"0\" align=\"").append(align).append("\"").append(cls).append(">\r\n");
    return Put(out, s);
}

int Web_CloseContentsRow31(WEB_SETTINGS* w, WEB_OUT* out, int height) {
    if (int rc = Enter(w, out, kSrcCloseRow)) return rc;
    if (height < 0) return Fail(webq::UtilOf(w), kSrcCloseRow, MVERR_RANGE);
    std::string s;
    // Only the first call on a page closes the row, adding the right margin cell if there is one.
    // Later calls just add their spacer row, and with height 0 write no markup.
    if (!g_rowClosed)
        s = g_sideCell.empty()
                ? "\r\n<!-- Close contents row -->\r\n   </td>\r\n</tr>\r\n"
                : "\r\n<!-- Right side margin and close contents row -->\r\n   </td>\r\n   " +
                      g_sideCell + "</tr>\r\n";
    Web_FormatSpacerRow31(&s, height);
    if (int rc = Put(out, s)) return rc;
    // Set only once the text has been taken; after a failed write the row still counts as open.
    g_rowClosed = true;
    return 0;
}

// Takes real page numbers only, not the special codes. The order is fixed by nesting: body, form,
// script block with the comments, page table, header, then the notice.
int Web_WritePageHead31(WEB_SETTINGS* w, WEB_OUT* out, int page, const SERVER_SITE* site) {
    if (int rc = Enter(w, out, kSrcPageHead)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (page < 1 || page > Pages(doc)) return Fail(u, kSrcPageHead, MVERR_RANGE);
    const int role = Doc_PageRole(doc, page);
    g_rowClosed = false;
    if (int rc = WriteHtmlHead(w, out, site, kSrcPageHead)) return rc;
    // A closing page has nothing to send and gets no form. Web_WritePageEnd31 makes the same test
    // on the role, and the two must agree or the form tags will not pair.
    if (role != PAGE_ROLE_CLOSING) {
        // The tail finishes the form tag. On the final page, unless confirmation is off, it first
        // adds the handler that asks before sending.
        std::string tail = ">";
        if (role == PAGE_ROLE_FINAL && !Web_ConfirmOff(w))
            tail = "\r\n onsubmit=\"return asksend('" + ConfirmText(Text(w, 34)) + "');\">";
        const std::string action =
            Web_UrlAttr(std::string(Web_Paths()->contentUrl) + Web_Paths()->baseName);
        // The server call is passed as an argument, not written in the format, so that Fmt does
        // not take its percent signs for conversions.
        if (int rc = Put(out, Fmt("\r\n<form method=post action=\"%s.asp%s\"%s\r\n", action.c_str(),
                                  "<%=WX_ActionQueryID( )%>", tail.c_str())))
            return rc;
    }
    // Opens the script block that Web_WriteHeaderComments31 fills and closes; nothing may be
    // written between the two.
    if (int rc = Put(out, "\r\n<%")) return rc;
    if (int rc = Web_WriteHeaderComments31(w, out, page, 0, 0, role != PAGE_ROLE_CLOSING))
        return rc;
    if (int rc = Web_OpenTable31(w, out, WEB_TABLE_PAGE)) return rc;
    if (int rc = Web_WriteHeaderFooter31(w, out, 0, page, 0, Hosted(site))) return rc;
    if (int rc = Put(out, "\r\n<%= WX_Notice( ) %>\r\n")) return rc;
    return Leave(u, kSrcPageHead);
}

// The preview counterpart of Web_WritePageHead31: no comment block, no notice, and a bare form
// without an action. Web_WriteBody31 still adds its server call here unless the settings are
// static.
int Web_WriteSampleHead31(WEB_SETTINGS* w, WEB_OUT* out, int page) {
    if (int rc = Enter(w, out, kSrcSampleHead)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (page < 1 || page > Pages(doc)) return Fail(u, kSrcSampleHead, MVERR_RANGE);
    g_rowClosed = false;
    std::string s = WEB_HTML_DOCTYPE;
    s += Fmt("<!-- Browser off-line sample of page %d, not functional, for preview use only "
             "-->\r\n",
             page);
    s += Fmt("<!-- Copyright %s, all rights reserved.  This page may be used only under the "
             "license agreement of %s. -->\r\n\r\n",
             APP_COMPANY, APP_COMPANY);
    s += "<html>\r\n\r\n<head>\r\n<title>";
    if (int rc = Put(out, s)) return rc;
    if (int rc = Web_WriteText(doc, out, Text(w, 5))) return rc;
    if (Pending(u)) return Leave(u, kSrcSampleHead);
    if (int rc = Put(out, std::string("</title>\r\n") + WEB_HTML_META +
                              Fmt("<link rel=\"stylesheet\" href=\"%s.css\" type=\"text/css\">",
                                  Web_UrlAttr(Web_Paths()->baseName).c_str())))
        return rc;
    if (int rc = Web_WriteBody31(w, out)) return rc;
    if (Doc_PageRole(doc, page) != PAGE_ROLE_CLOSING)
        if (int rc = Put(out, "\r\n<form>\r\n")) return rc;
    if (int rc = Web_OpenTable31(w, out, WEB_TABLE_PAGE)) return rc;
    if (int rc = Web_WriteHeaderFooter31(w, out, 0, page, 0, 0)) return rc;
    return Leave(u, kSrcSampleHead);
}

// Closes what the head opened, innermost first, with the footer still inside the form. withForm
// must be true exactly when the head wrote a form tag; the page number is not checked here.
int Web_WritePageClose31(WEB_SETTINGS* w, WEB_OUT* out, int page, int withForm,
                         const SERVER_SITE* site) {
    if (int rc = Enter(w, out, kSrcPageClose)) return rc;
    if (int rc = Web_WriteHeaderFooter31(w, out, 0, page, 1, Hosted(site))) return rc;
    if (withForm)
        if (int rc = Put(out, "\r\n</form>")) return rc;
    if (int rc = Put(out, "\r\n</body>\r\n</html>\r\n")) return rc;
    return Leave(webq::UtilOf(w), kSrcPageClose);
}

int Web_WritePageEnd31(WEB_SETTINGS* w, WEB_OUT* out, int page, int rptLogin,
                       const SERVER_SITE* site) {
    if (int rc = Enter(w, out, kSrcPageEnd)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!IsPageCode(doc, page)) return Fail(u, kSrcPageEnd, MVERR_RANGE);
    // The error page, -1, has no form although it is not a closing page by role, so it is excluded
    // by number.
    const bool withForm = Doc_PageRole(doc, page) != PAGE_ROLE_CLOSING && page != -1;
    if (withForm) {
        // The first page and any page with a report login get the login buttons, the rest the
        // submit buttons: page 1 with login 0 and page -7 with login 2 take the first call, page 3
        // with login 0 the second.
        const int rc = page == 1 || rptLogin >= 1 ? Web_WriteLoginButtons31(w, out, rptLogin)
                                                  : Web_WriteSubmitButtons31(w, out, page);
        if (rc) return rc;
    }
    if (int rc = Web_WritePageClose31(w, out, page, withForm, site)) return rc;
    return Leave(u, kSrcPageEnd);
}

int Web_WriteSampleEnd31(WEB_SETTINGS* w, WEB_OUT* out, int page, int rptLogin) {
    if (int rc = Enter(w, out, kSrcSampleEnd)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!IsPageCode(doc, page)) return Fail(u, kSrcSampleEnd, MVERR_RANGE);
    const int rc = page == 1 || rptLogin >= 1 ? Web_WriteLoginButtons31(w, out, rptLogin)
                                              : Web_WriteSubmitButtons31(w, out, page);
    if (rc) return rc;
    const bool withForm = Doc_PageRole(doc, page) != PAGE_ROLE_CLOSING;
    // A sample belongs to no site, so the footer is asked for with a null one. The form is closed
    // on the same role test that made Web_WriteSampleHead31 open it.
    if (int rc = Web_WritePageClose31(w, out, page, withForm, nullptr)) return rc;
    return Leave(u, kSrcSampleEnd);
}
