/*
 * Writes the HTML for the login and submit buttons that end a survey page, together with the
 * hidden fields that page navigation needs. The two page writers first close the contents row,
 * then build their markup in a Block, which holds text and passes it to the output before another
 * writer has to add to the same output. Live pages also get server script that picks between
 * button rows when the page is served; static output gets one plain row set. Buttons are formatted
 * into the Block's text, while login fields, login texts and tables are written straight to the
 * output, so the flush before them keeps the order right.
 */
#include "webgen/web_buttons.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/codec.h"
#include "project/logins.h"
#include "webgen/web_class.h"
#include "webgen/web_escape.h"
#include "webgen/web_pageint.h"

using namespace projutil;
using namespace webp;

namespace {

// Each writer reports errors under its own code; Block is given the code of the writer that uses
// it.
enum : uint16_t {
    kSrcLoginField = 0xD1DD,
    kSrcRptField = 0xD1FC,
    kSrcButton = 0xD1DE,
    kSrcLogin = 0xD1DB,
    kSrcSubmit = 0xD1DC,
};

// The index is the button number, which also picks the caption, hover text and picture size, so
// the order cannot be changed here alone. Button 5 has no picture.
const char* const kSuffix[WEB_BUTTONS] = {
    "_loginnew", "_loginresume", "_next",    "_midlast",  "_midpause", "",       "_finished",
    "_endlast",  "_endpause",    "_contnow", "_rtngcont", "_rtngnew",  "_report"};

// Login record flags: a report login that uses the respondent login; report
// entries as plain text; respondent entries as plain text; easy return.
constexpr uint32_t kSameAsRespondent = 1u << 15;
constexpr uint32_t kRptPlain = 1u << 19;
// The mask covers bits 19 and 20, so either bit is enough for plain text; bit 20 is also
// kEasyReturn.
constexpr uint32_t kRspPlain = 3u << 19;
constexpr uint32_t kEasyReturn = 1u << 20;

// Bits 17-18 of 1 with the check-code layout: the check code comes first.
bool CheckFirst(const LOGIN_REC* l) {
    return ((l->flags >> 17) & 3) == 1;
}
// The placement code (bits 6-8).
int Placement(const LOGIN_REC* l) {
    return int((l->flags >> 6) & 7);
}

// The field kinds a respondent login method uses.
bool MethodUses(int method, int kind) {
    // An unknown kind answers false. Web_WriteLoginField31 depends on this, because it later uses
    // kind as an array index.
    switch (kind) {
    case WEB_FIELD_PASSWORD:
        return method == 2 || method == 6;
    case WEB_FIELD_PIN:
        return method >= 3 && method <= 7;
    case WEB_FIELD_CHECK:
        return method == 4;
    default:
        return false;
    }
}

// A block of a page written fragment by fragment: text accumulates until a
// writer call needs the output; the first failure stops everything after
// it.
class Block {
public:
    Block(WEB_SETTINGS* w, WEB_OUT* out, uint16_t src) : w_(w), out_(out), src_(src) {
        s_.reserve(1024);
    }

    // Text added after a failure is dropped, so the page writers can go on appending without
    // testing each step.
    Block& operator+=(const std::string& text) {
        if (!rc_) s_ += text;
        return *this;
    }
    // Pieces put together in place: every page writes its buttons.
    Block& Add(std::initializer_list<std::string_view> pieces) {
        // The pieces may view temporaries such as a std::to_string result. Those live until the
        // whole call ends, and the text is copied before that.
        if (!rc_)
            for (std::string_view p : pieces)
                s_.append(p);
        return *this;
    }
    // The button is appended to the held text, so no flush is needed first.
    void Button(int b, const char* name, int click = WEB_CLICK_NONE) {
        if (!rc_) rc_ = Web_FormatButton31(w_, &s_, b, name, click);
    }
    // Login text n of rec in its text style; false when it is empty (an
    // empty text stands in as a no-break space when nbsp is set).
    bool Text(const LOGIN_REC* rec, int n, bool nbsp = false) {
        // A false result means that no text was written, whether it was empty or something failed.
        // Callers use it to leave out the separator that would follow.
        const char* t = PACKEDSTR::GetStr(rec->texts, n);
        if ((!t || !*t) && nbsp) t = "\xA0";
        if (!t || !*t || !Flush()) return false;
        rc_ = Web_WritePtcClass(WebSet_Doc(w_), out_, rec->textStyle, t, WebSet_AnsDigits(w_));
        // A zero result is not taken as success yet: an error may still be pending in the utility,
        // and it then becomes the block's result.
        if (!rc_ && Pending(webq::UtilOf(w_))) rc_ = Leave(webq::UtilOf(w_), src_);
        return !rc_;
    }
    // A respondent field (report login: rec and the method).
    void Field(int kind, bool secret, const LOGIN_REC* rptRec = nullptr, int method = 0) {
        // The held text goes out first because the field writers write directly to the output.
        // With rptRec set, secret is not used; the report writer decides from the kind and the
        // record.
        if (!Flush()) return;
        rc_ = rptRec ? Web_WriteRptLoginField31(w_, out_, kind, method, rptRec, 0)
                     : Web_WriteLoginField31(w_, out_, kind, 0, secret);
    }
    // The argument has already run by the time this is entered, so callers test Flush first;
    // otherwise a writer would still run after a failure. An earlier error is kept.
    void Call(int rc) {
        if (!rc_) rc_ = rc;
    }
    // True means that everything so far is in the output and another writer may follow.
    bool Flush() {
        if (rc_) return false;
        rc_ = Put(out_, s_);
        s_.clear();
        return !rc_;
    }
    bool Ok() const { return !rc_; }
    // Must end every block: it puts out the text still held. An error kept from an earlier step
    // wins over the result of Leave.
    int Done() {
        Flush();
        return rc_ ? rc_ : Leave(webq::UtilOf(w_), src_);
    }

private:
    WEB_SETTINGS* w_;
    WEB_OUT* out_;
    uint16_t src_;
    std::string s_;
    int rc_ = 0;
};

// The script between the percent signs is left for the web server, which fills in the value when
// it serves the page.
const char* const kLastPage =
    "<input type=\"hidden\" name=\"_LASTPAGE\" value=<%= WX_SetLastPg( )%>>";
const char* const kThisPage =
    "<input type=\"hidden\" name=\"_THISPAGE\" value=<%= WX_SetThisPg( )%>>";

// The button name goes out twice, in the hidden _DEFSUBMIT field and as the name of an image
// input, which HTML also treats as a submit control. It is not escaped, so callers must pass plain
// names.
std::string DefSubmit(const char* button) {
    std::string s;
    s.reserve(160);
    s.append("         <input type=\"hidden\" name=\"_DEFSUBMIT\" value=\"")
        .append(button)
        .append("\">\r\n         <input type=\"image\" src=\"wxspacer.gif\" name=\"");
    s.append(button).append("\">\r\n");
    return s;
}

} // namespace

// A number out of range gives an empty string and not null, so callers can test the first
// character at once.
const char* Web_ButtonSuffix(int b) {
    return b >= 0 && b < WEB_BUTTONS ? kSuffix[b] : "";
}

// Appends one button to out and keeps what is there. The checks come before the first append, so a
// refused call leaves out unchanged.
int Web_FormatButton31(WEB_SETTINGS* w, std::string* out, int b, const char* name, int click) {
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (Refuse(u, kSrcButton)) return TopErr(u);
    if (!w) return Fail(u, kSrcButton, MVERR_NULL_OBJECT);
    if (!out || !name || b < 0 || b >= WEB_BUTTONS) return Fail(u, kSrcButton, MVERR_RANGE);
    // Each choice begins and ends with a space because the name attribute follows directly. A
    // button without a click action still needs that single space.
    const char* clickText = click == WEB_CLICK_SENDS   ? " onclick=\"g_wassendans=true;\" "
                            : click == WEB_CLICK_KEEPS ? " onclick=\"g_wassendans=false;\" "
                                                       : " ";
    const bool image = w->flagsB & WEB_B_IMAGE_BUTTONS;
    // Every page writes its buttons: put together in place.
    out->append(image ? "<input type=\"image\"" : "<input type=\"submit\"");
    out->append(clickText).append("name=\"").append(name).append("\"");
    if (image) {
        const LOGIN_REC* l = w->login;
        const LOGIN_BUTTONS kept = Login_Buttons(l);
        const int width = kept.size[b].width;
        const int height = kept.size[b].height;
        // One packed list holds both kinds of text: captions first, hover texts WEB_BUTTONS places
        // later. Button 2 has its caption at 2 and its hover text at WEB_BUTTONS + 2.
        const char* hover = PACKEDSTR::GetStr(w->buttonTexts, b + WEB_BUTTONS);
        // This must match the name Web_CopySiteAssets31 gives the copied file: base "s1" and
        // button 2 make wxbtn_s1_next.gif in both places.
        out->append(" src=\"wxbtn_").append(Web_UrlAttr(Web_Paths()->baseName)).append(kSuffix[b]);
        out->append(".gif\" align=\"middle\" width=\"").append(std::to_string(width));
        out->append("\" height=\"").append(std::to_string(height)).append("\" alt=\"");
        out->append(Web_HtmlAttr(hover)).append("\">");
    } else {
        const char* caption = PACKEDSTR::GetStr(w->buttonTexts, b);
        out->append(" value=\"").append(Web_HtmlAttr(caption)).append("\">");
    }
    return 0;
}

int Web_WriteLoginField31(WEB_SETTINGS* w, WEB_OUT* out, int kind, int hidden, int secret) {
    if (int rc = Enter(w, out, kSrcLoginField)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    const bool live = !WebSet_IsStatic(w);
    // A hidden field only carries a value the server fills in, so static output leaves it out
    // without an error.
    if (!live && hidden) return 0;
    const LOGIN_REC* l = w->login;
    // This also limits kind to the three known fields, which makes the index kind - 1 and the
    // lookup in kNames valid.
    if (!l || !MethodUses(Method(l), kind)) return Fail(u, kSrcLoginField, MVERR_RANGE);
    int qsts[3] = {};
    Doc_GetLoginQsts(w, qsts);
    const int q = qsts[kind - 1];
    std::string names;
    // The input is named after the question that holds this login value. Static output may do
    // without a question and uses a fixed name; a live page cannot, since the value below refers
    // to the question.
    if (q > 0) {
        WEB_QINFO info{};
        if (WebQ_InitInfo(w, q, &info)) return Leave(u, kSrcLoginField);
        names = Web_InputName(w, &info, 0, 0, 0, nullptr, nullptr);
        if (Pending(u)) return Leave(u, kSrcLoginField);
    } else if (!live) {
        static const char* const kNames[4] = {"", "name=\"PWD\"", "name=\"RID\"", "name=\"CHK\""};
        names = kNames[kind];
    } else {
        return Fail(u, kSrcLoginField, MVERR_RANGE);
    }
    const std::string value =
        live ? Fmt("<%%=WX_TextHidden(\"%s\")%%>", webq::QRef(w, q).c_str()) : std::string();
    std::string s;
    // Hidden is tested before secret, so a hidden field carries its value whatever secret says.
    // The password form further down takes no value, so an earlier entry is not shown again.
    if (hidden)
        s = Fmt("<input %s type=\"hidden\" %s>", names.c_str(), value.c_str());
    else if (!secret || (l->flags & kRspPlain))
        s = Fmt("<input %s type=\"text\" size=\"%d\" maxlength=\"%d\" class=\"wxauto-input-text\" "
                "%s>",
                names.c_str(), 17, 200, value.c_str());
    else
        s = Fmt("<input %s type=\"password\" size=\"%d\" maxlength=\"%d\" "
                "class=\"wxauto-input-text\">",
                names.c_str(), 17, 200);
    return Put(out, s);
}

int Web_WriteRptLoginField31(WEB_SETTINGS* w, WEB_OUT* out, int kind, int method,
                             const LOGIN_REC* rec, int hidden) {
    if (int rc = Enter(w, out, kSrcRptField)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (!rec) return Fail(u, kSrcRptField, MVERR_NULL_ARG);
    // The name stays null when the method does not use the kind, and the call is then refused. A
    // hidden report field is refused as well, because no form of it is written here.
    const char* name = nullptr;
    if (kind == WEB_FIELD_PASSWORD && (method == 2 || method == 6)) name = "RPT_LOGIN_PWD";
    if (kind == WEB_FIELD_PIN && method > 2) name = "RPT_LOGIN_PIN";
    if (kind == WEB_FIELD_CHECK && method == 4) name = "RPT_LOGIN_CHK";
    if (!name || hidden) return Fail(u, kSrcRptField, MVERR_RANGE);
    std::string s;
    // A check code is shown as plain text whatever the flag says. The inner Fmt result lives until
    // the outer call returns, so its pointer stays valid.
    if (kind == WEB_FIELD_CHECK || (rec->flags & kRptPlain))
        s = Fmt("<input name=\"%s\" type=\"text\" size=\"%d\" maxlength=\"%d\" "
                "class=\"wxauto-input-text\" %s>",
                name, 17, 200,
                WebSet_IsStatic(w) ? "" : Fmt("<%%=WX_RptLoginVal(\"%s\")%%>", name).c_str());
    else
        s = Fmt("<input name=\"%s\" type=\"password\" size=\"%d\" maxlength=\"%d\" "
                "class=\"wxauto-input-text\">",
                name, 17, 200);
    return Put(out, s);
}

// Writes the login rows for the respondent login (0) or a report login (1 to WEB_RPT_LOGINS). A
// live respondent login gets two server branches: ordinary Next and Pause buttons when page one is
// not the login, and the login itself otherwise.
int Web_WriteLoginButtons31(WEB_SETTINGS* w, WEB_OUT* out, int login) {
    if (int rc = Enter(w, out, kSrcLogin)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    if (login < 0 || login > WEB_RPT_LOGINS) return Fail(u, kSrcLogin, MVERR_RANGE);
    const LOGIN_REC* own = login == 0 ? w->login : w->rptLogins[login - 1];
    if (!own) return Fail(u, kSrcLogin, MVERR_NULL_ARG);
    const LOGIN_REC* rec = own;
    int m = Method(rec);
    if (login >= 1) {
        // A report login may borrow the respondent's record for method, texts and placement, while
        // own still sets the space above.
        if (own->flags & kSameAsRespondent) rec = w->login;
        if (!rec) return Fail(u, kSrcLogin, MVERR_NULL_ARG);
        m = Method(rec);
        if (m == 7) return Fail(u, kSrcLogin, MVERR_RANGE);
        // Report logins have one button, so the methods with separate start and resume buttons are
        // reduced: a borrowed method 6 is shown as method 2, a password and one button. Method 7
        // has no such form and is refused.
        if (m == 5) m = 1;
        if (m == 6) m = 2;
    }
    // Report logins use button 12, with its own caption and picture.
    const int v = login == 0 ? 0 : 12;
    const bool live = login == 0 && !WebSet_IsStatic(w);
    const char *L2 = Ind(2), *L3 = Ind(3), *L4 = Ind(4), *L5 = Ind(5), *L6 = Ind(6);
    // Ends the current cell and row and opens a new centred one, which puts the next part
    // underneath.
    const std::string rb = Fmt("</td>\r\n%s</tr>\r\n%s<tr>\r\n%s<td align=\"center\">", L4, L4, L5);
    const int place = Placement(rec);
    const LOGIN_REC* rptRec = login >= 1 ? rec : nullptr;

    // This writes directly to the output, so it has to come before the block has any text.
    if (int rc = Web_CloseContentsRow31(w, out, SpaceAbove(own))) return rc;
    Block b(w, out, kSrcLogin);
    if (live) {
        b += Fmt("\r\n<!-- Login buttons and required hidden fields for respondent navigation "
                 "-->\r\n<tr>\r\n   <td width=\"%d\"%s>\r\n",
                 PageWidth(w), FullSpan());
        b += Fmt("\r\n%s<input type=\"hidden\" name=\"FDOC\" value=\"%d\">\r\n", L2,
                 WebSet_Doc(w)->owner);
        b += std::string("      ") + kLastPage + "\r\n      " + kThisPage + "\r\n";
        b += "\r\n      <% If WX_PageOneNotLogin( ) Then %>\r\n";
        if (b.Flush()) b.Call(Web_OpenTable31(w, out, WEB_TABLE_PAGE_BUTTONS));
        // With a pause button the table has two columns, and the later rows must span both;
        // without one the span stays empty.
        std::string s1;
        if (w->flagsA & WEB_A_NO_PAUSE) {
            b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        } else {
            b += Fmt("%s<tr>\r\n%s<td align=\"right\" width=\"50%%\">", L4, L5);
            b.Button(4, "_PAUSEBTN");
            b += Fmt("</td>\r\n%s<td align=\"left\" width=\"50%%\">", L5);
            s1 = " colspan=\"2\"";
        }
        b.Button(2, "_NEXTBTN");
        b += Fmt("</td>\r\n%s</tr>\r\n\r\n", L4);
        // Methods from 3 up get a further row with button 11, which the server shows only while
        // WX_DidRspStartEL is false.
        if (m >= 3) {
            b += Fmt("%s<%% If Not WX_DidRspStartEL( ) Then %%>\r\n", L4);
            b += Fmt("%s<tr>\r\n%s<td%s><hr height=\"1\" noshade color=\"black\"></td>\r\n%s"
                     "</tr>\r\n",
                     L5, L6, s1.c_str(), L5);
            b += Fmt("%s<tr>\r\n%s<td align=\"center\"%s>\r\n%s", L5, L6, s1.c_str(), L6);
            if (b.Text(rec, 4)) b += Fmt("\r\n%s<br>", L6);
            b.Button(11, "_RTNG_NEWBTN");
            b += Fmt("</td>\r\n%s</tr>\r\n%s<%% End If %%>\r\n\r\n", L5, L4);
        }
        b += Fmt("%s</table>\r\n", L3) + DefSubmit("_NEXTBTN");
        // The login values travel along as hidden fields in this branch. Method 4 writes the PIN
        // and the check code, method 1 writes none.
        for (int kind = WEB_FIELD_PASSWORD; kind <= WEB_FIELD_CHECK; ++kind) {
            if (!MethodUses(m, kind)) continue;
            b += "         ";
            if (b.Flush()) b.Call(Web_WriteLoginField31(w, out, kind, 1, 0));
            b += "\r\n";
        }
        b += "\r\n      <% Else %>\r\n";
    }
    if (!live)
        b += Fmt("\r\n<!-- Login buttons -->\r\n<tr>\r\n   <td width=\"%d\"%s>\r\n", PageWidth(w),
                 FullSpan());
    if (b.Flush()) b.Call(Web_OpenTable31(w, out, WEB_TABLE_LOGINS));

    // Placement 1 puts text, field and button on one line. Placement 2 puts the text above, with
    // field and button together below it. Placement 3 gives each its own row.
    const std::string textSep = place == 1 ? "&nbsp;&nbsp;" : rb;
    bool rows = true;
    switch (m) {
    case 1:
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">\r\n%s", L4, L5, L5);
        if (b.Text(rec, 0)) b += textSep;
        b.Button(v, "_LI_ONEBTN");
        break;
    case 2:
    case 3: {
        // The number serves as field kind and as text number: text 1 belongs to the password and
        // text 2 to the PIN.
        const int k = m == 2 ? WEB_FIELD_PASSWORD : WEB_FIELD_PIN;
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        if (b.Text(rec, k)) b += textSep;
        b.Field(k, true, rptRec, m);
        b += place <= 2 ? std::string("&nbsp;&nbsp;") : rb;
        b.Button(v, "_LI_ONEBTN");
        break;
    }
    // Two rows of text and field, then the button across both columns. CheckFirst only changes
    // which field comes first.
    case 4: {
        const int first = CheckFirst(rec) ? WEB_FIELD_CHECK : WEB_FIELD_PIN;
        const int second = first == WEB_FIELD_CHECK ? WEB_FIELD_PIN : WEB_FIELD_CHECK;
        b += Fmt("%s<tr>\r\n%s<td align=\"right\">", L4, L5);
        b.Text(rec, 3);
        b += Fmt("\r\n%s</td>\r\n%s<td align=\"left\">", L4, L5);
        b.Field(first, false, rptRec, m);
        b += Fmt("\r\n%s</td>\r\n%s</tr>\r\n%s<tr>\r\n%s<td align=\"right\">", L5, L4, L4, L5);
        b.Text(rec, 2);
        b += Fmt("\r\n%s</td>\r\n%s<td align=\"left\">", L5, L5);
        b.Field(second, true, rptRec, m);
        b += Fmt("\r\n%s</td>\r\n%s</tr>\r\n%s<tr>\r\n%s<td align=\"center\" colspan=\"2\">", L5,
                 L4, L4, L5);
        b.Button(v, "_LI_ONEBTN");
        break;
    }
    case 5:
    case 6:
        // Start is on the left and resume on the right, in three rows of text, field and button.
        // The spacer cell spans all three, so the later rows write only two cells. Report logins
        // do not get here, as their method was reduced above.
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        // An empty text becomes a no-break space, so the cell is not left empty.
        b.Text(rec, m == 6 ? 1 : 0, true);
        b += Fmt("</td>\r\n%s<td width=\"30\" rowspan=\"3\">&nbsp;</td>\r\n%s<td "
                 "align=\"center\">",
                 L5, L5);
        b.Text(rec, 2, true);
        b += Fmt("</td>\r\n%s</tr>%s<tr>\r\n%s<td align=\"center\">", L4, L4, L5);
        if (m == 6)
            b.Field(WEB_FIELD_PASSWORD, true);
        else
            b += "&nbsp;";
        b += Fmt("</td>\r\n%s<td align=\"center\">", L5);
        b.Field(WEB_FIELD_PIN, true);
        b += Fmt("</td>\r\n%s</tr>%s<tr>\r\n%s<td align=\"center\">", L4, L4, L5);
        b.Button(0, "_LI_STARTBTN");
        b += Fmt("</td>\r\n%s<td align=\"center\">", L5);
        b.Button(1, "_LI_RESUMEBTN");
        break;
    case 7:
        // The PIN row spans three columns because the row below holds start, a spacer and resume.
        b += Fmt("%s<tr>\r\n%s<td align=\"center\" colspan=\"3\">", L4, L5);
        b.Text(rec, 2);
        b += place == 3 ? rb : std::string("&nbsp;&nbsp;");
        b.Field(WEB_FIELD_PIN, true);
        b += Fmt("</td>\r\n%s</tr>\r\n%s<tr>\r\n%s<td align=\"center\">", L4, L4, L5);
        b.Button(0, "_LI_STARTBTN");
        b += Fmt("</td>\r\n%s<td width=\"20\">&nbsp;</td>\r\n%s<td align=\"center\">", L5, L5);
        b.Button(1, "_LI_RESUMEBTN");
        break;
    default:
        rows = false;
        break;
    }
    // A method without a layout opened no row: the table is closed alone.
    b += rows ? Fmt("\r\n%s</td>\r\n%s</tr>\r\n%s</table>\r\n", L5, L4, L3)
              : Fmt("%s</table>\r\n", L3);
    if (live) {
        // The default button of the login branch depends on whether page 1 is the only page. The
        // End If closes the branch opened before the login table.
        const bool only = Doc_PageRole(WebSet_Doc(w), 1) == PAGE_ROLE_ONLY;
        b += DefSubmit(only ? "_LI_NEXTBTN" : "_LI_ONEBTN") + "\r\n      <% End If %>\r\n";
    }
    b += "   </td>\r\n</tr>";
    return b.Done();
}

// Writes the buttons for a survey page (1 and up), the pause page (-2) or the returning page (-3).
// A page past the last one is refused; other pages get nothing.
int Web_WriteSubmitButtons31(WEB_SETTINGS* w, WEB_OUT* out, int page) {
    if (int rc = Enter(w, out, kSrcSubmit)) return rc;
    MORVELL_UTIL* u = webq::UtilOf(w);
    DOCUMENT* doc = WebSet_Doc(w);
    if (!w->login2) return Fail(u, kSrcSubmit, MVERR_NULL_ARG);
    if (page > Pages(doc)) return Fail(u, kSrcSubmit, MVERR_RANGE);
    const int role = page >= 1 ? Doc_PageRole(doc, page) : 0;
    const bool survey = role == PAGE_ROLE_MIDDLE || role == PAGE_ROLE_FINAL;
    const bool pause = page == -2, returning = page == -3;
    // Leaves before the contents row is closed, so a page without submit buttons keeps that row
    // open.
    if (!survey && !pause && !returning) return 0;
    const bool live = !WebSet_IsStatic(w);
    const bool noPause = w->flagsA & WEB_A_NO_PAUSE;
    const char *L3 = Ind(3), *L4 = Ind(4), *L5 = Ind(5), *L6 = Ind(6);
    std::string close;
    close.reserve(80);
    close.append("</td>\r\n")
        .append(L4)
        .append("</tr>\r\n")
        .append(L3)
        .append("</table>\r\n   </td>\r\n</tr>");

    if (int rc = Web_CloseContentsRow31(w, out, SpaceAbove(w->login))) return rc;
    Block b(w, out, kSrcSubmit);
    if (live) {
        b.Add({"\r\n<!-- Submit buttons and required hidden fields for respondent navigation "
               "-->\r\n<tr>\r\n   <td width=\"",
               std::to_string(PageWidth(w)), "\"", FullSpan(), ">\r\n"});
        // A survey page names itself through script at serving time; the pause and returning pages
        // send a fixed _THISPAGE value.
        if (survey)
            b.Add({"\r\n", L3, "<input type=\"hidden\" name=\"FDOC\" value=\"",
                   std::to_string(doc->owner), "\">\r\n         ", kLastPage, "\r\n         ",
                   kThisPage, "\r\n", DefSubmit("_NEXTBTN")});
        else if (pause)
            b +=
                std::string("\r\n         ") + kLastPage +
                "\r\n         <input type=\"hidden\" name=\"_THISPAGE\" value=\"PAGE_PAUSE\">\r\n" +
                DefSubmit("_CONTINUE_NOW");
        else
            b += std::string("\r\n         <input type=\"hidden\" name=\"_THISPAGE\" "
                             "value=\"PAGE_RETURNING\">\r\n") +
                 DefSubmit("_RTNG_RESUMEBTN");
    } else {
        b += Fmt("\r\n<!-- Submit buttons -->\r\n<tr>\r\n   <td width=\"%d\"%s>\r\n", PageWidth(w),
                 FullSpan());
    }
    // The returning page asks for login values again, so it uses the login table.
    if (b.Flush())
        b.Call(Web_OpenTable31(w, out, returning ? WEB_TABLE_LOGINS : WEB_TABLE_PAGE_BUTTONS));

    if (role == PAGE_ROLE_FINAL) {
        b.Add({L4, "<tr>\r\n", L5, "<td align=\"right\">"});
        // Going back or pausing clears g_wassendans and only the finishing button sets it, so
        // script on the page can tell them apart.
        b.Button(7, "_LASTBTN", WEB_CLICK_KEEPS);
        if (!noPause) {
            b.Add({"</td>\r\n", L5, "<td align=\"center\">"});
            b.Button(8, "_PAUSEBTN", WEB_CLICK_KEEPS);
        }
        b.Add({"</td>\r\n", L5, "<td align=\"left\">"});
        b.Button(6, "_NEXTBTN", WEB_CLICK_SENDS);
        b += close;
    } else if (role == PAGE_ROLE_MIDDLE) {
        if (live) {
            // A live middle page holds the row's cells twice, without and with the back button,
            // and the server picks one. Static output has only the full set.
            b.Add({L4, "<tr>\r\n", L5, "<% If WX_NoBackButton( ) Then %>\r\n"});
            if (noPause) {
                b.Add({L6, "<td align=\"center\">"});
            } else {
                b.Add({L6, "<td align=\"right\" width=\"50%\">"});
                b.Button(4, "_PAUSEBTN");
                b.Add({"</td>\r\n", L6, "<td align=\"left\" width=\"50%\">"});
            }
            b.Button(2, "_NEXTTBTN");
            b.Add({"</td>\r\n", L5, "<% Else %>\r\n"});
        } else {
            b.Add({L4, "<tr>\r\n"});
        }
        b.Add({L6, "<td align=\"right\">"});
        b.Button(3, "_LASTBTN");
        if (!noPause) {
            b.Add({"</td>\r\n", L6, "<td align=\"center\">"});
            b.Button(4, "_PAUSEBTN");
        }
        b.Add({"</td>\r\n", L6, "<td align=\"left\">"});
        b.Button(2, "_NEXTTBTN");
        // The End If has to come before the row's end, since both branches share the row opened
        // above.
        if (live)
            b.Add({"</td>\r\n", L5, "<% End If %>\r\n", L4, "</tr>\r\n", L3,
                   "</table>\r\n   </td>\r\n</tr>"});
        else
            b += close;
    } else if (pause) {
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        b.Button(9, "_CONTINUENOWBTN");
        b += close;
    } else {
        const LOGIN_REC* rec = w->login;
        if (!rec) return Fail(u, kSrcSubmit, MVERR_NULL_ARG);
        const int m = Method(rec);
        // Method 1 has nothing to type, and method 2 with easy return skips the password; both go
        // straight to the resume button.
        if (!(m == 1 || (m == 2 && (rec->flags & kEasyReturn)))) {
            // Methods 3, 5, 6 and 7 ask for the PIN here, so method 6 resumes without its password
            // field. Only method 4 adds a second row for its other field.
            const int first = m == 2                      ? WEB_FIELD_PASSWORD
                              : m == 4 && CheckFirst(rec) ? WEB_FIELD_CHECK
                                                          : WEB_FIELD_PIN;
            b += Fmt("%s<tr>\r\n%s<td align=\"right\">", L4, L5);
            b.Field(first, false);
            b += Fmt("</td>\r\n%s<td align=\"left\">", L5);
            // The text stands to the right of its field here, and its number follows the method: 1
            // for the password, 3 for the first row of method 4, otherwise 2.
            b.Text(rec, m == 2 ? 1 : m == 4 ? 3 : 2);
            b += Fmt("</td>\r\n%s</tr>\r\n", L4);
            if (m == 4) {
                b += Fmt("%s<tr>\r\n%s<td align=\"right\">", L4, L5);
                b.Field(first == WEB_FIELD_CHECK ? WEB_FIELD_PIN : WEB_FIELD_CHECK, true);
                b += Fmt("</td>\r\n%s<td align=\"left\">", L5);
                b.Text(rec, 2);
                b += Fmt("</td>\r\n%s</tr>\r\n", L4);
            }
        }
        // Resuming with text 5 and starting new with text 6 are separate rows, divided by a rule
        // across both columns.
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        b.Button(10, "_RTNG_RESUMEBTN");
        b += Fmt("</td>\r\n%s<td align=\"left\">", L5);
        b.Text(rec, 5);
        b += Fmt("</td>\r\n%s</tr>\r\n%s<tr>\r\n%s<td colspan=\"2\"><hr height=\"1\" noshade "
                 "color=\"black\"></td>\r\n%s</tr>\r\n",
                 L4, L4, L5, L4);
        b += Fmt("%s<tr>\r\n%s<td align=\"center\">", L4, L5);
        b.Button(11, "_RTNG_NEWBTN");
        b += Fmt("</td>\r\n%s<td align=\"left\">", L5);
        b.Text(rec, 6);
        b += close;
    }
    return b.Done();
}
