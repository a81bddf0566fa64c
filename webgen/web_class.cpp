/*
 * Turns a text with embedded formatting codes into class-form HTML at an output cursor.
 * Web_PtcToClassHtml checks its arguments, opens the style's class span through the registry, lets
 * ClassConv::Run walk the text, then closes what is open. Run gathers formatting codes in the
 * registry's working style and writes them as one inline span just before the next character, so
 * codes and line breaks produce nothing until text follows. The registry holds the current style,
 * the working style and the open-element flags, so the WebCss_ steps need a style opened
 * beforehand, and it is forgotten before the next text.
 */
#include "webgen/web_class.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "project/projutil.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "webgen/web_html.h"
#include "webgen/web_paths.h"
#include "webgen/web_ptc.h"
#include "webgen/webgen_util.h"

using namespace projutil;

namespace {

enum : uint16_t {
    kSrcWriteClass = 0xD19F,
    kSrcToClass = 0xD1A1,
    kSrcInlineSpan = 0xD1BA,
    kSrcCloseAll = 0xD1BB,
    kSrcNewPara = 0xD1BD,
};

// Indexed by the quote form 0 to 2; Web_PtcToClassHtml refuses other values before it takes an
// entry.
const char* const kQuotes[3] = {"\"", "\"\"", "\" & Chr(34) & \""};

// The entry checks of the registry steps; 0 when the step may go on.
int CheckStep(WEB_CSS_REG* reg, WEB_OUTCUR* cur, uint16_t src) {
    MORVELL_UTIL* u = WebCssUtil(reg);
    if (Refuse(u, src)) return TopErr(u);
    if (!reg) return Fail(u, src, MVERR_NULL_OBJECT);
    if (!cur) return Fail(u, src, MVERR_NULL_ARG);
    if (!cur->pos) return Fail(u, src, MVERR_NULL_HOLDER);
    // The steps dereference curStyle to compare the working style with it, so a registry without
    // an open style has to stop here.
    if (!reg->curStyle) return Fail(u, src, MVERR_DATA);
    return 0;
}

// Empty inside an ASP string, because a line end there would break the string literal in the
// page's script.
const char* LineEnd(const WEB_CSS_REG* reg) {
    return reg->aspString ? "" : "\r\n";
}

// Drops the registry's state without writing closing tags. After it CheckStep fails with
// MVERR_DATA until a style is current again.
void Forget(WEB_CSS_REG* reg) {
    reg->curStyle = nullptr;
    reg->curName = nullptr;
    std::memset(&reg->work, 0, sizeof reg->work);
    reg->spanOpen = reg->paraOpen = reg->inlineOpen = 0;
}

// The scale number an answer marker of question q carries: that of a
// checkbox or forced-rank question, else 0.
int MarkerScale(int q) {
    // The range test comes before the scale lookup because the number is taken from the text and
    // may name no question; such a number gives 0.
    QST_STORE* s = Qst_ProjectStore();
    if (!s || q < 1 || q > Qst_Count(s)) return 0;
    const int kind = Scale_Kind(Qst_GetScale(s, q));
    return kind == SC_CHECKBOX || kind == SC_RANK ? Qst_Get(s, q)->scale : 0;
}

// The state of one conversion. Run drives it, Marker replaces server markers and Apply changes the
// registry's working style. The title must not be null, as Marker walks it to its end; the caller
// puts "" in place of a missing one.
struct ClassConv {
    MORVELL_UTIL* u;
    WEB_CSS_REG* reg;
    WEB_OUTCUR* cur;
    const char* quote;
    const char* title;
    int digits;
    bool markers; // server calls (not in static form)

    bool Put(const std::string& s) { return Web_OutAppend(cur, s.c_str()) == 0; }

    // A marker at p: what it becomes is appended and the bytes it takes
    // returned (0: none, the character goes out as text).
    int Marker(const char* p, bool* ok) {
        if (markers) {
            int number, len, letterO;
            if (int m = Web_MatchAnswerMarker(p, &number, &len, &letterO)) {
                int scale = 0;
                const char* suffix = "";
                // The Other part is asked for by a letter after the question number and keeps
                // scale 0; the plain answer carries its scale number instead.
                if (m > 0 && letterO)
                    suffix = "O";
                else if (m > 0)
                    scale = MarkerScale(number);
                char call[160];
                // The question number is zero-padded to the digits asked for. With 4 digits,
                // question 12, scale 3 and quote form 0 the argument list is ("Q0012",3); with the
                // letter O it is ("Q0012O",0).
                std::snprintf(call, sizeof call, "<%%= WX_AnswerForHtml(%sQ%0*d%s%s,%d) %%>", quote,
                              digits, m > 0 ? number : 0, suffix, quote, scale);
                *ok = Put(call);
                return m > 0 ? len : 0;
            }
            static const struct {
                const char* marker;
                const char* call;
            } kCalls[] = {{"_SERVER_SET_RID", "<%= WX_GetRespondentID( ) %>"},
                          {"_SERVER_SET_RPT_FORMS", "<%= WX_ReportGetForms( ) %>"},
                          {"_SERVER_SET_RPT_FIRST", "<%= WX_ReportGetStartDate( ) %>"},
                          {"_SERVER_SET_RPT_LAST", "<%= WX_ReportGetEndDate( ) %>"},
                          {"_SERVER_SET_ERR_CODE", "<%= WX_GetErrExitNum( ) %>"}};
            for (const auto& c : kCalls)
                if (int n = Web_MatchMarker(p, c.marker)) {
                    *ok = Put(c.call);
                    return n;
                }
        }
        // Outside the test of markers, so the title is filled in for the static form too, where
        // the server markers above stay plain text.
        if (int n = Web_MatchMarker(p, "_SERVER_SET_SVY_TITLE")) {
            // The title goes out character by character and is not scanned again, so a marker or
            // formatting code in it has no effect. A refused character ends the loop and leaves ok
            // false for Run.
            for (const char* t = title; *ok && *t; ++t)
                *ok = WebCharOut(cur, static_cast<unsigned char>(*t));
            return n;
        }
        return 0;
    }

    // Applies a formatting code to the working style; true when it changed.
    bool Apply(const WEB_PTC_CODE& code) {
        TXSTY_RCD& w = reg->work;
        const TXSTY_RCD& base = *reg->curStyle;
        switch (code.kind) {
        case WEB_PTC_FACE:
            if (code.value == 0 || code.value == w.face) return false;
            w.face = int16_t(code.value);
            return true;
        case WEB_PTC_SIZE: {
            // The percentage applies to the style's own size, not to the working size, so
            // successive size codes do not multiply. With a base of 240, 150 gives 360, a
            // following 50 gives 120, and 20 gives 48, which is raised to 80.
            long t = std::lround(double(base.size) * code.value / 100.0);
            t = std::clamp(t, 80L, 1440L);
            if (t == w.size) return false;
            w.size = int16_t(t);
            return true;
        }
        case WEB_PTC_COLOUR:
            if (uint32_t(code.value) == w.colour) return false;
            w.colour = uint32_t(code.value);
            return true;
        case WEB_PTC_ATTR: {
            // Switches just the bits of this code on or off and keeps the others; an unchanged
            // result returns false, so no needless span is written.
            uint32_t f = code.on ? (w.flags | code.attr) : (w.flags & ~code.attr);
            if (f == w.flags) return false;
            w.flags = f;
            return true;
        }
        default:
            return false;
        }
    }

    void Run(const char* p) {
        // lineBreak and para hold breaks back until a character follows, so breaks at the end of
        // the text write nothing. changed notes that the working style moved since the last span,
        // and blank that the last character was a space.
        bool lineBreak = false, para = false, changed = false, blank = false;
        while (*p && !cur->full) {
            const unsigned char c = static_cast<unsigned char>(*p);
            WEB_PTC_CODE code{};
            if (c == kPtcLead) code = Web_ReadPtcCode(p);
            // A 0xFF that starts no whole code is the letter it is.
            if (c == kPtcLead && code.kind != WEB_PTC_END && code.kind != WEB_PTC_BAD) {
                if (Apply(code)) changed = true;
                p += code.len;
                continue;
            }
            if (c == '\n' || c == '\r') {
                // Carriage returns alone are counted and line feeds skipped, so CR LF makes one
                // break and CR LF CR LF a paragraph. Further returns before the next character add
                // nothing.
                if (c == '\r' && lineBreak)
                    para = true;
                else if (c == '\r')
                    lineBreak = true;
                ++p;
                continue;
            }
            if (para) {
                // The new paragraph opens the working style's inline span.
                if (WebCss_NewPara(reg, cur, quote)) return;
                changed = false;
            } else if (lineBreak && !Put(std::string(cur->count ? LineEnd(reg) : "") + "<br>")) {
                return;
            }
            lineBreak = para = false;
            // Several codes in a row lead to one call here, made after a pending break so that the
            // new span stands on the new line.
            if (changed && WebCss_InlineSpan(reg, cur, quote)) return;
            changed = false;
            if (c == '_') {
                bool ok = true;
                int n = Marker(p, &ok);
                if (!ok) return;
                if (n) {
                    p += n;
                    blank = false;
                    continue;
                }
            }
            // The first blank of a run goes out as a plain space and the later ones as character
            // 160, so the browser does not fold them together. "a", three blanks and "b" give one
            // space and two of character 160.
            if (!WebCharOut(cur, c == ' ' && blank ? 160 : c)) return;
            blank = c == ' ';
            ++p;
            // The characters after it that stand for themselves (a single
            // blank among them) go out in one run, as WebCharOut would put
            // them.
            while (cur->pos && cur->room > 1) {
                // The test for values up to a space also catches the terminating zero and line
                // ends, and 128 and above catches the lead byte of a code. These, the HTML
                // characters and "_" go back to the outer loop for their own handling.
                const unsigned char d = static_cast<unsigned char>(*p);
                if (d == ' ' ? blank
                             : d <= ' ' || d >= 128 || d == '"' || d == '&' || d == '<' ||
                                   d == '>' || d == '_')
                    break;
                *cur->pos++ = char(d);
                // pos, room and count have to move together, since this loop writes past
                // WebCharOut, which otherwise keeps them. One byte of room is left unused.
                --cur->room;
                ++cur->count;
                blank = d == ' ';
                ++p;
            }
        }
    }
};

} // namespace

// Compares the whole working style with the base style instead of adding the latest change, so one
// span describes all departures and inline spans are not nested.
int WebCss_InlineSpan(WEB_CSS_REG* reg, WEB_OUTCUR* cur, const char* quote) {
    if (int rc = CheckStep(reg, cur, kSrcInlineSpan)) return rc;
    if (!quote) return Fail(reg->util, kSrcInlineSpan, MVERR_NULL_ARG);
    const TXSTY_RCD& w = reg->work;
    const TXSTY_RCD& base = *reg->curStyle;
    std::string props;
    if (w.face != base.face) {
        char family[WEBCSS_PROPS_SIZE] = "";
        if (WebCss_FontFamily(reg, &w, family, sizeof family))
            return Leave(reg->util, kSrcInlineSpan);
        props += family;
    }
    char part[64];
    if (w.size != base.size) {
        std::snprintf(part, sizeof part, " font-size: %dpx;", WebPixels(w.size));
        props += part;
    }
    if (w.colour != base.colour) props += std::string(" color: ") + Web_ColorHex(w.colour) + ";";
    // The exclusive or leaves the attributes that differ from the base. For a bold base with a
    // working style of italic alone, both bits remain, giving "font-weight: normal" and
    // "font-style: italic".
    const uint32_t diff = (w.flags ^ base.flags) & TXSTY_ATTRS;
    if (diff & TXSTY_BOLD)
        props += w.flags & TXSTY_BOLD ? " font-weight: bold;" : " font-weight: normal;";
    if (diff & TXSTY_ITALIC)
        props += w.flags & TXSTY_ITALIC ? " font-style: italic;" : " font-style: normal;";
    if (diff & TXSTY_UNDERLINE)
        props +=
            w.flags & TXSTY_UNDERLINE ? " text-decoration: underline;" : " text-decoration: none;";
    // The old span is closed after the new properties are built, so a failing font lookup leaves
    // the output and the flag as they were.
    if (reg->inlineOpen) {
        if (Web_OutAppend(cur, "</span>")) return 1;
        reg->inlineOpen = 0;
    }
    if (props.empty()) return 0;
    std::string tag = std::string("<span style=") + quote + props + quote + ">";
    if (Web_OutAppend(cur, tag.c_str())) return 1;
    reg->inlineOpen = 1;
    return 0;
}

// Closes from the inside out: inline span, paragraph, class span. The class span is not reopened,
// because the paragraph carries the class name itself and may not stand inside a span. The working
// style survives, so formatting carries on into the new paragraph.
int WebCss_NewPara(WEB_CSS_REG* reg, WEB_OUTCUR* cur, const char* quote) {
    if (int rc = CheckStep(reg, cur, kSrcNewPara)) return rc;
    if (!quote) return Fail(reg->util, kSrcNewPara, MVERR_NULL_ARG);
    const std::string nl = LineEnd(reg);
    if (reg->inlineOpen) {
        if (Web_OutAppend(cur, "</span>")) return 1;
        reg->inlineOpen = 0;
    }
    if (reg->paraOpen) {
        if (Web_OutAppend(cur, (nl + "</p>").c_str())) return 1;
        reg->paraOpen = 0;
    }
    if (reg->spanOpen) {
        if (Web_OutAppend(cur, "</span>")) return 1;
        reg->spanOpen = 0;
    }
    std::string tag = nl + "<p class=" + quote + reg->curName + quote + ">";
    if (Web_OutAppend(cur, tag.c_str())) return 1;
    reg->paraOpen = 1;
    return WebCss_InlineSpan(reg, cur, quote);
}

// The closing tags go out as one string, and the state is forgotten once they are accepted; after
// a failed append the flags remain.
int WebCss_CloseAll(WEB_CSS_REG* reg, WEB_OUTCUR* cur) {
    if (int rc = CheckStep(reg, cur, kSrcCloseAll)) return rc;
    std::string tail;
    if (reg->inlineOpen) tail += "</span>";
    if (reg->paraOpen) tail += std::string(LineEnd(reg)) + "</p>";
    if (reg->spanOpen) tail += "</span>";
    if (Web_OutAppend(cur, tail.c_str())) return 1;
    Forget(reg);
    return 0;
}

int Web_PtcToClassHtml(DOCUMENT* doc, const char* ptc, WEB_OUTCUR* cur, int style, int ansDigits,
                       int quoteForm) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcToClass)) return 0;
    if (!doc) return Fail(u, kSrcToClass, MVERR_NULL_OBJECT), 0;
    if (!cur) return Fail(u, kSrcToClass, MVERR_NULL_ARG), 0;
    const WEB_SETTINGS* w = doc->qstnr ? doc->qstnr->web : nullptr;
    if ((cur->pos && cur->room < 10) || ansDigits < 0 || ansDigits > 5 || quoteForm < 0 ||
        quoteForm > 2 || !w || !Web_IsPagedMode(Web_SurveyMode(w)))
        return Fail(u, kSrcToClass, MVERR_RANGE), 0;
    // The cursor may already hold earlier output, so the returned count is the difference from
    // here.
    const int start = cur->count;
    if (!ptc || !*ptc) {
        Web_OutEnd(cur);
        return 0;
    }
    WEB_CSS_REG* reg = WebCss_Reg();
    ClassConv c{u,
                reg,
                cur,
                kQuotes[quoteForm],
                PACKEDSTR::GetStr(w->notices, 5),
                ansDigits,
                ansDigits > 0 && !(w->flagsA & WEB_A_STATIC_FORM)};
    if (!c.title) c.title = "";
    if (WebCss_SpanOpen(reg, style, cur, c.quote) == 0) {
        c.Run(ptc);
        // A full output or a pending error gets no closing tags, but the registry is still
        // cleared; otherwise the next text would start with this one's style and flags.
        if (!cur->full && !Pending(u))
            WebCss_CloseAll(reg, cur);
        else
            Forget(reg);
    }
    Web_OutEnd(cur);
    Leave(u, kSrcToClass);
    return cur->count - start;
}

int Web_WritePtcClass(DOCUMENT* doc, WEB_OUT* out, int style, const char* ptc, int ansDigits) {
    return WebWriteConverted(doc, out, ptc, kSrcWriteClass, [&](WEB_OUTCUR* cur) {
        Web_PtcToClassHtml(doc, ptc, cur, style, ansDigits, 0);
    });
}
