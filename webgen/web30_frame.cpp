/*
 * Writes the HTML and ASP around a survey's questions: the opening and closing of each page, and
 * the main and administrative pages of an ASP survey. It also answers what other web writers ask
 * about the settings, such as mode, texts and administrator password. Page numbers come from
 * Web30_SplitPages; a table set as current serves Pages and PageOf, which otherwise split the
 * document on each call. Web_WriteHeaderComments30 closes an ASP script block that its caller must
 * have opened, and Web_WritePageEnd30 closes the table and form opened by Web_WritePageHead30.
 */
#include <cstring>
#include <string>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/log_text.h"
#include "platform/base/files.h"
#include "pmlformat/pml_codec.h"
#include "project/docaccess.h"
#include "project/picture.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "tiles/tile_access.h"
#include "tiles/tile_ref.h"
#include "util/packedstr.h"
#include "webgen/web_escape.h"
#include "webgen/web30_int.h"
#include "webgen/web_html.h"
#include "webgen/web_pageint.h"
#include "webgen/web_paths.h"

using namespace projutil;
using namespace web30;

namespace {

// Source numbers for errors, one for each public writer. kSrcHead here belongs to the page head
// and differs in value from the constant of the same name in the configuration writer.
enum : uint16_t {
    kSrcComments = 0xD12C,
    kSrcHead = 0x52B2,
    kSrcEnd = 0x52B3,
    kSrcBody = 0xD15B,
    kSrcMain = 0xD128,
    kSrcAdmin = 0xD129,
};

// Must stay the very first text of a page: ASP accepts the @ directive only at the start, and
// Option Explicit has to come before other statements.
const char* const kAspStart = "<%@ LANGUAGE=\"VBScript\" ENABLESESSIONSTATE=False %>\r\n"
                              "<% Option Explicit %>\r\n\r\n";

// Borrowed, not owned: whoever sets the table must keep it alive and reset the pointer before
// freeing it. While it is set, Pages and PageOf answer from it whatever settings they are given,
// so it has to belong to the document being written.
const WEB30_PAGES* g_pages = nullptr;

// The project file's name with extension and its last-write time.
void ProjectFile(std::string* name, std::string* time) {
    const char* n = Ans_GetDataFileNameExt(Ans_ProjectDb());
    *name = n ? n : "";
    *time = logtext::SavedTimeText(logtext::ProjectSaved());
}

// The directory arguments of the Startup and DoAdminRequest calls, between
// the first pair of double quotes; VBScript literal bodies.
std::string DirArgs(const WEB_SETTINGS* w) {
    if (Web30_IsHosted(w)) return "_KV_PROJDIR_RW\", _\r\n             \"_KV_PROJDIR_W";
    const std::string d = Web_VbsString(Web30_Text(w, 14));
    // Mode 4 passes one directory, the other modes two, here the same one twice. The inserted
    // quotes end the first literal and open the second, while the callers supply the outer pair.
    // The underscore continues the VBScript statement on the next line.
    if (Web_SurveyMode(w) == 4) return d;
    return d + "\", _\r\n             \"" + d;
}

// Writes the text into a new file at path and closes it; 0 or the result.
int WriteFile(const char* path, const std::string& text) {
    WEB_OUT* out = nullptr;
    int rc = WebOut_Open(path, &out);
    if (!rc) rc = Put(out, text);
    // A failed open or write discards the output and returns the first error. Only a complete
    // write gets to WebOut_Close, whose own result counts as well.
    if (rc) {
        WebOut_Discard(&out);
        return rc;
    }
    return WebOut_Close(&out);
}

// Opens path for a page writer; with the text built in s, writes and
// closes it. The header comment block goes between head and tail.
int WritePage(WEB_SETTINGS* w, const char* path, const std::string& head, int kind,
              const std::string& tail, uint16_t src) {
    // The head must end with an opened script block, because the comment block that follows begins
    // as VBScript and closes it. The tail then opens a block of its own when it needs one.
    MORVELL_UTIL* u = UtilOf(w);
    WEB_OUT* out = nullptr;
    int rc = WebOut_Open(path, &out);
    if (!rc) rc = Put(out, head);
    if (!rc) rc = Web_WriteHeaderComments30(w, out, kind, 1);
    // An error can be pending although each step returned 0, so it is looked for before the tail
    // is written.
    if (!rc && Pending(u)) rc = Leave(u, src);
    if (!rc) rc = Put(out, tail);
    if (rc) {
        WebOut_Discard(&out);
        // Reports only when no error is pending, so that one already recorded by a step is not
        // recorded again.
        if (!Pending(u)) Report(u, src, uint16_t(rc));
        return rc;
    }
    rc = WebOut_Close(&out);
    if (rc) Report(u, src, uint16_t(rc));
    return rc;
}

} // namespace

namespace web30 {

// Shared entry check of the page writers; 0 means go on. The null test has to come before the mode
// and document are read. Surveys in a paged mode are refused as bad data.
int Enter(WEB_SETTINGS* w, uint16_t src) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, src)) return TopErr(u);
    if (!w) return Fail(u, src, MVERR_NULL_OBJECT);
    if (Web_IsPagedMode(Web_SurveyMode(w)) || !WebSet_Doc(w)) return Fail(u, src, MVERR_DATA);
    return 0;
}

// Without a current table the document is split just for this call. If the split fails the count
// is 0, and range checks against it then refuse any page from 1 up.
int Pages(WEB_SETTINGS* w) {
    if (g_pages) return g_pages->count;
    WEB30_PAGES p{};
    Web30_SplitPages(WebSet_Doc(w), &p);
    const int n = p.count;
    Web30_FreePages(&p);
    return n;
}

// A tile outside 1 to the tile count gives 0, which callers take as no page. Without a current
// table each call splits the whole document, so a loop over 200 tiles would split it 200 times;
// set the table before such work.
int PageOf(WEB_SETTINGS* w, int t) {
    if (g_pages) return t >= 1 && t <= g_pages->tiles ? g_pages->pageOf[t] : 0;
    WEB30_PAGES p{};
    Web30_SplitPages(WebSet_Doc(w), &p);
    const int n = t >= 1 && t <= p.tiles ? p.pageOf[t] : 0;
    Web30_FreePages(&p);
    return n;
}

// Gives 0 unless the settings carry a password, the record is active and it names a question, so
// callers can test the number alone.
int PwdQst(const WEB_SETTINGS* w) {
    if (!w || !(w->flagsA & WEB30_A_CARRY_PWD)) return 0;
    const QST_STORE* s = Qst_ProjectStore();
    const PWD_QST* p = s ? s->pwd : nullptr;
    if (!p || !(p->flags & PWD_ACTIVE) || p->question < 1) return 0;
    return p->question;
}

std::string FormEncoded(const char* text) {
    char buf[1001];
    _PML_AnsiToData(text ? text : "", buf, int(sizeof buf));
    return buf;
}

} // namespace web30

void Web30_SetHostingFlag(WEB_SETTINGS* w, int flag) {
    // The flag lives in bits 18 to 20 of flagsB. The old bits are cleared first and the new value
    // is cut to 0 to 7, so neighbouring flags stay as they were; a value of 9 would be stored as
    // 1.
    if (w) w->flagsB = (w->flagsB & ~(7u << 18)) | (uint32_t(flag & 7) << 18);
}

// Modes 4 to 22 count as ASP; mode 3, Perl, lies outside.
bool Web30_IsAsp(const WEB_SETTINGS* w) {
    const int m = Web_SurveyMode(w);
    return w && m >= 4 && m <= 22;
}

// The hosting flag has no effect here on a survey that is not ASP, so code that finds a survey
// hosted can rely on it being ASP.
bool Web30_IsHosted(const WEB_SETTINGS* w) {
    return Web30_IsAsp(w) && Web30_HostingFlag(w) != 0;
}

// Mode 5 and the paged modes can never be published. With a hosting flag set, modes 4 and 7 drop
// out too, while mode 6 remains possible.
bool Web30_IsPublishable(const WEB_SETTINGS* w) {
    const int m = Web_SurveyMode(w);
    if (!w || m == 5 || Web_IsPagedMode(m)) return false;
    return !(Web30_HostingFlag(w) && (m == 4 || m == 5 || m == 7));
}

// The result becomes part of library file names, for example WX_Core_A1B.asp for mode 4, and of
// the Revision line in the configuration. Modes other than 4 and 6 get the Perl revision, as in
// wexc_p1b.pl.
const char* Web30_Revision(const WEB_SETTINGS* w) {
    const int m = Web_SurveyMode(w);
    return m == 6 ? "D1O" : m == 4 ? "A1B" : "p1b";
}

const char* Web30_FormatName(const WEB_SETTINGS* w) {
    const int m = Web_SurveyMode(w);
    // Tested before the modes, because a hosted survey also has an ASP mode and would otherwise be
    // named after its library.
    if (Web30_IsHosted(w)) return "Kestrova";
    return m == 3   ? "Perl"
           : m == 4 ? "ASP with the A1B library"
           : m == 6 ? "ASP with the D1O library"
                    : "no scripting system";
}

// Text n of the settings, or an empty text when it is absent, so the result can be dereferenced
// without a test. As the log labels them: 1 is the base filename, 2 the script URL, 3 the project
// subdirectory, 4 the content directory, 5 the survey name, 6 the invalid-password message, 8 the
// answer error message, 9 the configuration error message, 10 the content URL, 11 the done-goto
// URL, 12 the administrator password, 13 the library directory and 14 the project data directory.
const char* Web30_Text(const WEB_SETTINGS* w, int n) {
    const char* t = w ? PACKEDSTR::GetStr(w->notices, n) : nullptr;
    return t ? t : "";
}

std::string Web30_AdminPassword(const WEB_SETTINGS* w) {
    std::string open;
    // Anything left by a failed opening is dropped, so callers see an empty password rather than a
    // partial one.
    if (!Site_OpenPassword(Web30_Text(w, 12), &open)) open.clear();
    return open;
}

// Turns a typed password into the form to store and returns whether that worked. An empty entry
// succeeds with an empty result, which removes the password.
bool Web30_StoredAdminPassword(const WEB_SETTINGS* w, const char* typed, std::string* stored) {
    stored->clear();
    if (!typed || !*typed) return true;
    const char* now = Web30_Text(w, 12);
    std::string open;
    // When the typed password equals the stored one, the stored text is kept unchanged instead of
    // being protected anew. A stored text that is not in protected form never counts as the same,
    // so it gets replaced by a protected one.
    const bool same = Site_IsProtected(now) && Site_OpenPassword(now, &open) && open == typed;
    // Overwrites the opened password with zeros once the comparison is done.
    open.assign(open.size(), '\0');
    if (same) {
        *stored = now;
        return true;
    }
    return Site_ProtectPassword(typed, stored);
}

// Fills out with the page of each tile. An earlier table in out is overwritten without being
// freed, so the caller frees it first, and frees the new one with Web30_FreePages. An empty
// document gives 0 pages but still has an allocated table.
int Web30_SplitPages(DOCUMENT* doc, WEB30_PAGES* out) {
    if (!out) return MVERR_NULL_ARG;
    *out = WEB30_PAGES{};
    TILE_LIST* list = doc ? doc->body : nullptr;
    const int n = list ? list->count : 0;
    MORVELL_UTIL* u = MORVELL_UTIL::Registered();
    void* block = nullptr;
    // One extra element lets the table be indexed by tile number from 1; element 0 holds page 0.
    if (!u->ShoAlloc(&block, int32_t((n + 1) * sizeof(int16_t)))) return MVERR_NO_MEMORY;
    out->pageOf = static_cast<int16_t*>(block);
    out->pageOf[0] = 0;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        TILE_REF r{};
        Tile_GetRef(list, &r, i, Qst_ProjectStore());
        // Only the first tile of a group of tiles beside each other starts
        // a page.
        if (k == 0 || (Tile_GetNewPage(&r) && !Tile_GetBeside(&r))) ++k;
        // With new-page marks on tiles 3 and 4, and tile 4 beside tile 3, five tiles get pages 1,
        // 1, 2, 2, 2. Tile 1 starts page 1 with or without a mark.
        out->pageOf[i] = int16_t(k);
    }
    out->count = k;
    out->tiles = n;
    return 0;
}

// Leaves the record zeroed, so calling it a second time does nothing.
void Web30_FreePages(WEB30_PAGES* p) {
    if (!p) return;
    if (p->pageOf) {
        void* b = p->pageOf;
        MORVELL_UTIL::Registered()->ShoFree(&b);
    }
    *p = WEB30_PAGES{};
}

const WEB30_PAGES* Web30_CurrentPages() {
    return g_pages;
}

// Stores the pointer without a copy. Null makes Pages and PageOf split the document on demand
// again.
void Web30_SetCurrentPages(const WEB30_PAGES* p) {
    g_pages = p;
}

// Page 0 stands for the main page, -1 for the administrative page and 1 upwards for survey pages.
// In the ASP forms the text begins inside a script block opened by the caller, and the closing
// mark further down ends it.
int Web_WriteHeaderComments30(WEB_SETTINGS* w, WEB_OUT* out, int page, int withForm) {
    if (int rc = Enter(w, kSrcComments)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    const int pages = Pages(w);
    if (!out || page < -1 || page > pages) return Fail(u, kSrcComments, MVERR_RANGE);
    const bool asp = Web30_IsAsp(w);
    std::string name, time;
    ProjectFile(&name, &time);
    // The name in the comment form of the lines it stands in.
    name = asp || page < 1 ? Web_VbsComment(name) : Web_HtmlComment(name);
    const char* f = name.c_str();
    const char* t = time.c_str();
    std::string s;
    if (page == 0)
        s = Fmt("\r\n' Main Respondent ASP page published from file %s %s.\r\n", f, t);
    else if (page == -1)
        s = Fmt("\r\n' Administrative ASP page published from file %s %s.\r\n", f, t);
    else if (asp)
        s = Fmt("\r\n' Page %d of %d published from file %s %s.\r\n", page, pages, f, t);
    else
        s = Fmt("\r\n<!-- Page %d of %d published from file %s %s -->\r\n", page, pages, f, t);
    // The main and administrative pages are ASP pages in every variant that
    // writes them.
    const bool vbs = asp || page < 1;
    // The warning about INPUT names matters only where there is a form, so a last page without one
    // leaves it out.
    if (withForm)
        s += vbs ? "\r\n' For correct script operation and easy Zentriq data import, do not "
                   "change INPUT NAMEs or VALUEs, or copy questions in external editors.\r\n"
                 : "\r\n<!-- For correct script operation and easy Zentriq data import, do not "
                   "change INPUT NAMEs or VALUEs, or copy questions in external editors.-->\r\n";
    if (page >= 1)
        s += vbs ? "' WX_ASP_ functions and hidden fields are required for proper script "
                   "operation.  DO NOT change them without consulting documentation.\r\n"
                 : "<!-- _SERVER_SET_ markers and hidden fields are required for proper script "
                   "operation.  DO NOT change them without consulting documentation. -->\r\n";
    else
        s += "' Published functions and their order are required for proper script operation.  "
             "DO NOT change them without consulting documentation.\r\n";
    // The closing mark ends the caller's script block. The lines after it are therefore HTML
    // comments in both variants.
    s += vbs ? "' Otherwise edit this HTML 3.2/ASP 2.0/VBScript 5.0 as desired to add your "
               "functionality.\r\n' You can also customize by replacing the WX_Custom library "
               "module.\r\n%>\r\n"
             : "<!-- Otherwise edit this HTML 3.2 as desired for appearance. -->\r\n";
    s += "\r\n<!-- Form designed with Wexform. -->\r\n";
    s += Fmt("<!-- This page may be used only under the license agreements of %s. -->\r\n",
             APP_COMPANY);
    s += Fmt("<!-- %s and Wexform are trademarks of %s. -->\r\n", APP_PRODUCT, APP_COMPANY);
    return Put(out, s);
}

int Web_WriteBody30(DOCUMENT* doc, WEB_OUT* out) {
    MORVELL_UTIL* u = doc && doc->util ? doc->util : MORVELL_UTIL::Registered();
    if (Refuse(u, kSrcBody)) return TopErr(u);
    // A document without web settings is accepted; only one set to a paged mode is refused.
    const WEB_SETTINGS* w = doc && doc->qstnr ? doc->qstnr->web : nullptr;
    if (!doc || !out || (w && Web_IsPagedMode(Web_SurveyMode(w))))
        return Fail(u, kSrcBody, MVERR_RANGE);
    uint32_t c = 0;
    // The lowest byte is red, so the value 0xCC9933 is written as #3399CC. A background colour
    // wins over a picture.
    if (Doc_GetBackColor(doc, &c))
        return Put(out, Fmt("\r\n<body bgcolor=\"#%02X%02X%02X\">\r\n", c & 0xFF, (c >> 8) & 0xFF,
                            (c >> 16) & 0xFF));
    const PICTURE* p = Pic_Get(Pic_ProjectList(), doc->bgPicture);
    // Without a colour the document must have a named background picture, otherwise the page fails
    // as bad data.
    if (!p || !p->name || !*p->name) return Fail(u, kSrcBody, MVERR_DATA);
    const char* slash = std::strrchr(p->name, '/');
    const char* back = std::strrchr(p->name, '\\');
    // Takes the part after the last separator of either kind, since the page refers to the picture
    // by its bare file name.
    const char* file = slash > back ? slash + 1 : back ? back + 1 : p->name;
    const std::string name = Web_UrlAttr(file);
    return Put(out, Doc_BackgroundKind(doc) == 6
                        ? Fmt("\r\n<body background=\"%s\" bgproperties=FIXED>\r\n", name.c_str())
                        : Fmt("\r\n<body background=\"%s\">\r\n", name.c_str()));
}

// Writes everything up to the first question: title, body tag, form tag, comment block, the table
// that holds the page, and hidden inputs for carried answers. Web_WritePageEnd30 has to follow
// with a matching form state. The caller's carried set may gain the password question.
int Web_WritePageHead30(WEB_SETTINGS* w, WEB_OUT* out, uint8_t* carried, int page) {
    if (int rc = Enter(w, kSrcHead)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    const int pages = Pages(w);
    if (!out || !carried || page < 1 || page > pages) return Fail(u, kSrcHead, MVERR_RANGE);
    const bool asp = Web30_IsAsp(w);
    // The last page has a form only with a done-goto, the same rule by which the configuration
    // writes the last page as a negative number.
    const bool form = page < pages || (w->flagsA & WEB30_A_DONE_GOTO);
    if (int rc = Put(out, std::string(WEB_HTML_DOCTYPE) + "<html>\r\n\r\n<head>\r\n<title>"))
        return rc;
    if (int rc = Web_WriteText(doc, out, Web30_Text(w, 5))) return rc;
    if (Pending(u)) return Leave(u, kSrcHead);
    std::string s = std::string("</title>\r\n") + WEB_HTML_META;
    s += asp ? "\r\n<%= WX_ASP_BaseHRef(oWexC) %>\r\n</head>\r\n"
             : "\r\n<!-- _SERVER_SET_BASEHREF -->\r\n</head>\r\n";
    if (int rc = Put(out, s)) return rc;
    if (int rc = Web_WriteBody30(doc, out)) return rc;
    if (Pending(u)) return Leave(u, kSrcHead);
    s.clear();
    if (form && asp) {
        const std::string url = Web_UrlAttr(Web30_IsHosted(w) ? "_KV_CONTURL_" : Web30_Text(w, 10));
        // The doubled percent sign prints as one, so the text ends by opening the script block
        // that the comment writer closes. The action's own script expression is passed as an
        // argument and needs no doubling. P1 is the page number, and P2 is added from page 2 on.
        s = Fmt("\r\n<form method=post action=\"%s%s.asp?P1=%d%s\">\r\n<%%", url.c_str(),
                FormEncoded(Web30_Text(w, 1)).c_str(), page,
                page > 1 ? "&amp;P2=<%=WX_ASP_ActionFormID(oWexC)%>" : "");
    } else if (form) {
        std::string path = Web30_Text(w, 3);
        // A separator is added only when the subdirectory lacks one, so both survey and survey/
        // lead to survey/base. In the Perl action P1 carries this path and P2 the page number,
        // unlike in the ASP one.
        if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '/';
        path += Web30_Text(w, 1);
        s = Fmt("\r\n<form method=post action=\"%swexc_p1b.pl?P1=%s&amp;P2=%d\">\r\n",
                Web_UrlAttr(Web30_Text(w, 2)).c_str(), FormEncoded(path.c_str()).c_str(), page);
    } else if (asp) {
        // A last page without a form still needs an open script block for the comments.
        s = "<%\r\n";
    }
    if (int rc = Put(out, s)) return rc;
    if (int rc = Web_WriteHeaderComments30(w, out, page, form)) return rc;
    if (Pending(u)) return Leave(u, kSrcHead);
    s = Fmt("<p>&nbsp;</p><table width=\"%d\" border=\"0\" align=\"%s\"><tr><td>\r\n", w->width,
            webp::AlignName(w));
    s += asp ? "\r\n<%= WX_ASP_Notice(oWexC) %>\r\n" : "\r\n<!-- _SERVER_SET_NOTICE -->\r\n";
    if (form) {
        // Page 1 has no earlier page to carry a password from, so the question joins the set from
        // page 2 on. It stays in the set after the call.
        if (page >= 2)
            if (int q = PwdQst(w)) Add(carried, q);
        const int count = Qst_Count(Qst_ProjectStore());
        bool first = true;
        // Bit 0 names no question.
        for (int i = 1; i <= count && i < WEB30_QSET_SIZE * 8; ++i) {
            if (!Has(carried, i)) continue;
            // Describes the question to Web_InputName30, which supplies the attribute text for the
            // hidden input.
            WEB_QINFO info{};
            info.doc = doc;
            info.qstNum = int16_t(i);
            info.qst = Qst_Get(Qst_ProjectStore(), i);
            info.scaleNum = info.qst ? info.qst->scale : 0;
            info.scale = Qst_GetScale(Qst_ProjectStore(), i);
            info.scaleKind = int16_t(Scale_Kind(info.scale));
            const std::string name = Web_InputName30(w, &info, 0, 0, 1);
            if (Pending(u)) return Leave(u, kSrcHead);
            // In ASP the input also gets a server expression that names the question with padded
            // digits, such as Q07. The Perl page gets the bare input.
            s += Fmt(
                "%s<input type=\"hidden\" %s%s>\r\n", first ? "\r\n" : "", name.c_str(),
                asp ? Fmt("<%%=WX_ASP_Forward(oWexC, \"Q%0*d\")%%>", WebSet_QstDigits(w), i).c_str()
                    : "");
            first = false;
        }
        s += "\r\n\r\n";
    }
    return Put(out, s);
}

// Closes what the page head opened. closing picks the pair of button labels, and 2 without a
// done-goto means a page without a form. To agree with the head in that case, pass 2 for the last
// page and not for earlier ones.
int Web_WritePageEnd30(WEB_SETTINGS* w, WEB_OUT* out, int page, int closing) {
    if (int rc = Enter(w, kSrcEnd)) return rc;
    MORVELL_UTIL* u = UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!out || page < 1 || page > Pages(w) || closing < 0 || closing > 2)
        return Fail(u, kSrcEnd, MVERR_RANGE);
    const bool form = closing != 2 || (w->flagsA & WEB30_A_DONE_GOTO);
    std::string s;
    if (form) {
        // Names the following page, not this one: page 1 writes FPG_M002.
        s += Fmt("\r\n<input type=\"hidden\" name=\"FPG_M%03d\" value=\"on\">\r\n", page + 1);
        s += Fmt("\r\n<input type=\"hidden\" name=\"FDOC\" value=\"%d\">\r\n", int(doc->owner));
        // The label fields are read up to 21 characters, so a full field needs no terminator. An
        // empty label drops its button, and two empty ones drop the paragraph.
        const std::string submit(w->submit[closing], strnlen(w->submit[closing], 21));
        const std::string reset(w->reset[closing], strnlen(w->reset[closing], 21));
        if (!submit.empty() || !reset.empty()) {
            s += "\r\n<p>";
            if (!submit.empty())
                s += " <input type=\"submit\" value=\"" + Web_HtmlAttr(submit) + "\">";
            if (!reset.empty())
                s += " <input type=\"reset\" value=\"" + Web_HtmlAttr(reset) + "\">";
            s += "</p>\r\n";
        }
    }
    if (Web30_IsHosted(w)) s += "\r\n<!-- _KV_FOOTER_ -->";
    s += "\r\n</td></tr></table>\r\n";
    if (form) s += "\r\n</form>";
    s += "\r\n</body>\r\n</html>\r\n";
    return Put(out, s);
}

// Writes the ASP page that receives each submitted form, checks access, saves the answers and
// sends the next page. Other surveys have no such page; they return 0 before the path is looked
// at.
int Web_WriteMainPage30(WEB_SETTINGS* w, const char* path) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcMain)) return TopErr(u);
    if (!w) return Fail(u, kSrcMain, MVERR_NULL_OBJECT);
    if (!Web30_IsAsp(w)) return 0;
    if (!path || !*path || !WebSet_Doc(w)) return Fail(u, kSrcMain, MVERR_RANGE);
    const std::string lib = Web30_Text(w, 13), rev = Web30_Revision(w);
    std::string head = std::string(kAspStart) + WEB_HTML_DOCTYPE;
    if (Web30_IsHosted(w)) {
        head += "<!-- _KV_LIBINCLUDES_ -->\r\n<%";
    } else {
        // The library files are included from the library directory, their names built from the
        // survey's revision. The custom module has a fixed name for all revisions.
        for (const char* part : {"Core", "Respond", "AnsTest"})
            head += Fmt("<!-- #include Virtual=\"%sWX_%s_%s.asp\" -->\r\n", lib.c_str(), part,
                        rev.c_str());
        head += Fmt("<!-- #include Virtual=\"%sWX_Custom_C1A.asp\" -->\r\n<%%", lib.c_str());
    }
    const std::string base = Web_VbsString(Web30_Text(w, 1));
    std::string t =
        "<%\r\nDim oWexC\r\n\r\n' Load the Wexform object\r\nSet oWexC = New CWexform\r\n";
    t += "If oWexC.Startup(\"" + DirArgs(w) +
         Fmt("\", _\r\n             \"%s\", False) Then\r\n", base.c_str());
    t += "   ' Validate respondent access\r\n"
         "   If CheckRespondent(oWexC) Then\r\n"
         "      ' Setup either a resend or the next page\r\n"
         "      If SetPageToSend(oWexC) Then\r\n"
         "         ' Submitted form was accepted -- save to the SDH\r\n"
         "         SaveAnswers(oWexC)\r\n"
         "      End If\r\n"
         "   End If\r\n"
         "End If\r\n\r\n"
         "oWexC.MarkRespondentDone( )\r\n\r\n";
    // Abs is needed because the configuration writes the last page as a negative number when it
    // ends the survey; -5 still has to select page 5.
    t += "' Log whatever has happened and send a page if not a fatal error exit\r\n"
         "If oWexC.LogPageTransaction( ) Then\r\n"
         "   ' Send the next page if ok, or resend if there were problems to resolve\r\n"
         "   Select Case Abs(oWexC.GetNextPageNum( )) %>\r\n";
    // The include names the file as it lies beside the page: the plain base name.
    const char* plain = Web30_Text(w, 1);
    // ASP resolves includes before any script runs, so all pages become part of this one and the
    // Case alone decides which is sent. The page files must therefore exist under these names,
    // base_1.asp, base_2.asp and so on.
    for (int n = 1, pages = Pages(w); n <= pages; ++n)
        t += Fmt("      <%% Case %d %%>\r\n            <!-- #include File=\"%s_%d.asp\" -->\r\n", n,
                 plain, n);
    t += "<% End Select \r\nEnd If\r\n\r\noWexC.CloseLog( )\r\nSet oWexC = Nothing\r\n%>\r\n";
    return WritePage(w, path, head, 0, t, kSrcMain);
}

// Writes the administration page, for ASP surveys that are not hosted; for others it returns 0 and
// writes nothing.
int Web_WriteAdminPage30(WEB_SETTINGS* w, const char* path) {
    MORVELL_UTIL* u = UtilOf(w);
    if (Refuse(u, kSrcAdmin)) return TopErr(u);
    if (!w) return Fail(u, kSrcAdmin, MVERR_NULL_OBJECT);
    if (!Web30_IsAsp(w) || Web30_IsHosted(w)) return 0;
    if (!path || !*path || !WebSet_Doc(w)) return Fail(u, kSrcAdmin, MVERR_RANGE);
    const std::string lib = Web30_Text(w, 13), rev = Web30_Revision(w);
    std::string head = std::string(kAspStart) + WEB_HTML_DOCTYPE;
    head += "<% ' Error here usually means VBScript is not 5.0+\r\nDim oTestRE\r\n"
            "Set oTestRE = New RegExp\r\nSet oTestRE = Nothing\r\n%>\r\n\r\n";
    head += Fmt("<!-- #include Virtual=\"%sWX_Core_%s.asp\" -->\r\n", lib.c_str(), rev.c_str());
    head += Fmt("<!-- #include Virtual=\"%sWX_Custom_C1A.asp\" -->\r\n", lib.c_str());
    head += Fmt("<!-- #include Virtual=\"%sWX_Admin_%s.asp\" -->\r\n<%%", lib.c_str(), rev.c_str());
    // Converted to HTML once here, as it is used both as the page title and as the visible
    // heading.
    const std::string title = Web_HtmlText(std::string(Web30_Text(w, 5)) + " Administration");
    std::string t =
        "<HTML>\r\n<HEAD>\r\n<title>" + title + "</title>\r\n" + WEB_HTML_META + "</HEAD>\r\n\r\n";
    t += "<BODY background=\"\" bgColor=#fffff0>\r\n<%\r\n"
         "Dim sOpnErr, sPwdErr, sOpnAns, sPwdAns\r\n"
         "sOpnAns = \"\"\r\nsPwdAns = \"\"\r\nsOpnErr = \"\"\r\nsPwdErr = \"\"\r\n\r\n";
    // A handled request sends its report and ends the response, so the form below appears only
    // when the call returns false.
    t += "If DoAdminRequest(\"" + DirArgs(w) +
         Fmt("\", _\r\n             \"%s\", sOpnAns, sPwdAns, sOpnErr, sPwdErr) Then\r\n",
             Web_VbsString(Web30_Text(w, 1)).c_str());
    t += "   ' Handled -- send the report\r\n   Response.End\r\nEnd If\r\n\r\n"
         "' Else send the administrative request form blank, maybe with answers or errors\r\n"
         "%>\r\n\r\n";
    // The form posts back to this same page, at the address the publish log gives for preparing
    // the server data files.
    t += Fmt("\r\n<form method=post action=\"%s%s_Admin.asp\">\r\n\r\n",
             Web_UrlAttr(Web30_Text(w, 10)).c_str(), FormEncoded(Web30_Text(w, 1)).c_str());
    t += "<p>&nbsp;<table width=\"760\" border=\"0\" align=\"left\"><tr><td>\r\n\r\n"
         "  <table width=\"100%\" cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
         "    <tr>\r\n"
         "      <td align=\"center\"><font face=\"Verdana,Arial,Helvetica,sans-serif\" "
         "size=\"+2\"><i>\r\n"
         "          " +
         title +
         "</i></font></td>\r\n"
         "    </tr>\r\n"
         "  </table>\r\n"
         "  <p>\r\n\r\n";
    t += "<% HtmlAnsError(sOpnErr) %>\r\n"
         "  <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
         "    <tr>\r\n"
         "      <td valign=\"top\"><font face=\"Verdana,Arial,Helvetica,sans-serif\" "
         "size=\"-1\">What operation would you like to do?</font></td>\r\n"
         "      <td><select name=\"Q01S04C\">\r\n"
         "        <option value=\"999\">Pick One\r\n"
         "        <option value=\"1\">New or updated Project\r\n"
         "        <option value=\"2\">Make new SDH file set\r\n"
         "      </select></td>\r\n"
         "    </tr>\r\n"
         "  </table>\r\n\r\n";
    t += "<% HtmlAnsError(sPwdErr) %>\r\n"
         "  <table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">\r\n"
         "    <tr>\r\n"
         "      <td valign=\"top\"><font face=\"Verdana,Arial,Helvetica,sans-serif\" "
         "size=\"-1\">\r\n"
         "          What is your Password?</font></td>\r\n"
         "      <td><input name=\"Q02S01W\" type=\"password\" size=\"25\" "
         "maxlength=\"50\"></td>\r\n"
         "    </tr>\r\n"
         "  </table>\r\n\r\n";
    t += "<p> <input type=\"submit\" value=\"Send Request\">\r\n\r\n"
         "</td></tr></table>\r\n\r\n</FORM>\r\n</BODY>\r\n</HTML>\r\n";
    return WritePage(w, path, head, -1, t, kSrcAdmin);
}

namespace web30 {
// Makes the file-local WriteFile available to the other web writers.
int WriteSmallFile(const char* path, const std::string& text) {
    return WriteFile(path, text);
}
} // namespace web30
