/*
 * Turns plain and formatted text into HTML, and into the quoted or escaped forms that scripts and
 * form values need. HTML characters go through Web_CharToHtml, directly or by way of WebCharOut,
 * which also keeps an output cursor's room, count and full flag. Web_PtcToHtml and Web_WritePtc
 * share PtcToHtml, which checks the request, sets up a FontConv and lets it run over the text,
 * asking Web_FontTag for font tags on the way. Web_FontTag and Web_DoubleQuotes each return a
 * static buffer, so a result must be used or copied before the same function is called again.
 */
#include "webgen/web_html.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "project/projutil.h"
#include "project/websettings.h"
#include "webgen/web_escape.h"
#include "webgen/web_ptc.h"
#include "webgen/webgen_util.h"

using namespace projutil;

namespace {

// Web_PtcToHtml and Web_WritePtc both have their style, room and digit checks reported under
// kSrcPtcToHtml, because those checks sit in the converter they share.
enum : uint16_t {
    kSrcWriteText = 0x52B5,
    kSrcWritePtc = 0x52B6,
    kSrcStyleOpen = 0x52B7,
    kSrcFontTag = 0x52B8,
    kSrcPtcToHtml = 0x52BA,
    kSrcStyleClose = 0xD14B,
    kSrcDoubleQuotes = 0xD20F,
};

// Counts the terminating zero, so the doubled text itself can have at most 30,000 characters.
constexpr int kDoubledMax = 30001;

// The Latin-1 entity names of 192..255; 215 and 247 have none here.
const char* const kLatin1[64] = {
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig", "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc", "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",  nullptr,
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN", "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig", "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc", "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",  nullptr,
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn", "yuml"};

// Expects a byte value, 0 to 255, since c - 192 indexes a table of 64 entries. Null means there is
// no name, and Web_CharToHtml then picks a blank, the numeric form or the character itself.
const char* EntityName(unsigned c) {
    switch (c) {
    case 34:
        return "quot";
    case 38:
        return "amp";
    case 60:
        return "lt";
    case 62:
        return "gt";
    case 159:
        return "Yuml";
    case 160:
        return "nbsp";
    case 169:
        return "copy";
    case 174:
        return "reg";
    }
    return c >= 192 ? kLatin1[c - 192] : nullptr;
}

const char* const kCloseTag[] = {"</b>", "</font>", "</i>", "</u>", "</p>"};
// Any letter without a case of its own, in practice 'P', gets the paragraph's closing tag.
const char* CloseTag(char letter) {
    switch (letter) {
    case 'B':
        return kCloseTag[0];
    case 'F':
        return kCloseTag[1];
    case 'I':
        return kCloseTag[2];
    case 'U':
        return kCloseTag[3];
    }
    return kCloseTag[4];
}

// ---- the font-tag converter ----

struct FontConv {
    MORVELL_UTIL* u;
    DOCUMENT* doc;
    WEB_OUTCUR* cur;
    int digits;
    // The pending style (what the codes ask for) and the applied one (what
    // the open tags give); an applied face of -1 is no font tag yet.
    int pFace, pSize, aFace, aSize;
    // pAttrs and aAttrs hold TXSTY_ bits. A colour of 0 stands for no colour attribute.
    uint32_t pColour, aColour, pAttrs, aAttrs;
    // Set while the open tags may not match the pending style. Run then calls Restyle before the
    // next character it writes, so a row of codes costs one change of tags and codes at the end of
    // the text cost none.
    bool changed = false;
    // OPEN_TAGS: F <font>, B <b>, I <i>, U <u>, P <p>, in opening order.
    char open[8] = {};
    // At most five entries are in use at once: a paragraph, its font tag and the three attributes.
    // Restyle and NewPara both cut the list back before they add to it.
    int nOpen = 0;
    char curTag[WEB_FONT_TAG_SIZE] = {};

    bool Put(const char* s) { return Web_OutAppend(cur, s) == 0; }
    void Push(char letter) {
        if (nOpen < int(sizeof open)) open[nOpen++] = letter;
    }

    // A code sets a pending value when it differs from the applied one, or
    // from the pending one while a change is already pending.
    template <class T> void Want(T& pending, T applied, T v) {
        // The second test lets a later code take back an earlier one. With bold off, a bold-on
        // code sets pending; a bold-off code right after it equals the applied value but differs
        // from pending, so pending returns to off. Without that test the text would come out bold.
        if (v != applied || (changed && v != pending)) {
            pending = v;
            changed = true;
        }
    }

    // Closes the attribute tags back to the last font tag or paragraph, and
    // the font tag too when the pending font differs; then opens what the
    // pending style asks for. A list with no font tag opens one without
    // closing any (the caller's tag, or a paragraph just opened).
    bool Restyle() {
        // Fonts are compared by the finished tag text, not by face, size and colour, so different
        // values that give the same tag cause no change.
        const char* tag = Web_FontTag(doc, pFace, pSize, pColour, 0);
        if (Pending(u)) return false;
        bool fontChanges = std::strcmp(tag, curTag) != 0;
        int i = nOpen;
        // Attribute tags are closed even if they stay wanted, because they lie inside the font tag
        // and must nest. Going from bold to bold italic closes bold, then opens bold and italic
        // again.
        while (i > 0 && open[i - 1] != 'F' && open[i - 1] != 'P')
            if (!Put(CloseTag(open[--i]))) return false;
        // When the loop stopped at a paragraph or at an empty list, there is no font tag of this
        // converter to close, and the new one is simply nested inside.
        if (fontChanges && i > 0 && open[i - 1] == 'F') {
            if (!Put("</font>")) return false;
            --i;
        }
        // From here on the list holds just the tags that stay open. The pushes below go on top of
        // them.
        nOpen = i;
        if (fontChanges) {
            if (!Put(tag)) return false;
            // The tag is copied because Web_FontTag reuses its buffer at the next call, while
            // curTag must last until the next comparison.
            std::snprintf(curTag, sizeof curTag, "%s", tag);
            Push('F');
        }
        static const struct {
            uint32_t bit;
            const char* tag;
            char letter;
        } kAttrs[] = {
            {TXSTY_BOLD, "<b>", 'B'}, {TXSTY_ITALIC, "<i>", 'I'}, {TXSTY_UNDERLINE, "<u>", 'U'}};
        // Opening order is bold, italic, underline. Closing relies on the list and not on this
        // order.
        for (const auto& a : kAttrs)
            if (pAttrs & a.bit) {
                if (!Put(a.tag)) return false;
                Push(a.letter);
            }
        aFace = pFace, aSize = pSize, aColour = pColour, aAttrs = pAttrs;
        changed = false;
        return true;
    }

    // Closes everything back to and including an open paragraph and opens a
    // new one; the pending style is then opened inside it by the next
    // restyle (font and attribute tags alike).
    bool NewPara() {
        // A paragraph is the lowest entry when there is one, so this loop empties the list either
        // way.
        while (nOpen > 0) {
            char letter = open[--nOpen];
            if (!Put(CloseTag(letter))) return false;
            if (letter == 'P') break;
        }
        // The line end before the tag only keeps the source readable and is left out at the very
        // start of the output.
        if (!Put(cur->count ? "\r\n<p>" : "<p>")) return false;
        nOpen = 0;
        Push('P');
        // An empty curTag differs from a real font tag, so the next Restyle opens the font again
        // inside the new paragraph even if the style is the same as before.
        curTag[0] = 0;
        aFace = aSize = -1;
        aAttrs = 0;
        // Forces a Restyle before the next character. Without it, text in the new paragraph would
        // stand outside the font and attribute tags just closed.
        changed = true;
        return true;
    }

    bool CloseAll() {
        while (nOpen > 0)
            if (!Put(CloseTag(open[--nOpen]))) return false;
        return true;
    }

    // A server marker at p: the call it becomes is appended and the bytes it
    // takes are returned (0: no marker, the character goes out as text).
    int Marker(const char* p, bool* ok) {
        // The number is padded with zeros to the survey's digit count: with digits 3, question 7
        // becomes the field name Q007.
        int number, len, letterO;
        int m = Web_MatchAnswerMarker(p, &number, &len, &letterO);
        if (m) {
            char call[80];
            std::snprintf(call, sizeof call, "<%%= WX_ASP_Answer(oWexC, \"Q%0*d\") %%>", digits,
                          m > 0 ? number : 0);
            *ok = Put(call);
            return m > 0 ? len : 0;
        }
        if (int n = Web_MatchMarker(p, "_SERVER_SET_RID")) {
            *ok = Put("<%= WX_ASP_GetRespondentID(oWexC) %>");
            return n;
        }
        return 0;
    }

    // Line ends are only noted when read and are written when the next character arrives. Line
    // ends at the end of the text therefore produce nothing, and formatting codes between two CRs
    // do not split the run. For example, "a", CR, CR, CR, "b" gives one new paragraph between the
    // letters.
    void Run(const char* p) {
        bool lineBreak = false, para = false;
        while (*p && !cur->full) {
            const unsigned char c = static_cast<unsigned char>(*p);
            WEB_PTC_CODE code{};
            if (c == kPtcLead) code = Web_ReadPtcCode(p);
            // A 0xFF that starts no whole code is the letter it is.
            if (c == kPtcLead && code.kind != WEB_PTC_END && code.kind != WEB_PTC_BAD) {
                // Values go to the pending style only. An attribute code changes its own bit of
                // pAttrs, so bold-on followed by italic-on asks for both.
                if (code.kind == WEB_PTC_FACE && code.value != 0)
                    Want(pFace, aFace, int(code.value));
                else if (code.kind == WEB_PTC_SIZE)
                    Want(pSize, aSize, TxSty_TwipsToHtmlSize(styleSize * code.value / 100));
                else if (code.kind == WEB_PTC_COLOUR)
                    Want(pColour, aColour, uint32_t(code.value));
                else if (code.kind == WEB_PTC_ATTR)
                    Want(pAttrs, aAttrs, code.on ? (pAttrs | code.attr) : (pAttrs & ~code.attr));
                // Codes of a kind not handled above are stepped over here too and leave no trace
                // in the output.
                p += code.len;
                continue;
            }
            if (c == '\n') {
                ++p;
                continue;
            }
            if (c == '\r') {
                if (!lineBreak)
                    lineBreak = true;
                else
                    para = true;
                ++p;
                continue;
            }
            // The break has to come before Restyle: NewPara closes all tags and sets changed, and
            // Restyle then opens them inside the paragraph.
            if (para) {
                if (!NewPara()) return;
            } else if (lineBreak && !Put(cur->count ? "\r\n<br>" : "<br>")) {
                return;
            }
            lineBreak = para = false;
            if (changed && !Restyle()) return;
            // With 0 digits the text is not meant for a server page, so an underscore is an
            // ordinary character and no marker is looked for.
            if (digits > 0 && c == '_') {
                bool ok = true;
                int n = Marker(p, &ok);
                if (!ok) return;
                if (n) {
                    p += n;
                    continue;
                }
            }
            if (!WebCharOut(cur, c)) return;
            ++p;
        }
        // Once the cursor is full there is no room for closing tags, so the output stops with tags
        // still open.
        if (!cur->full) CloseAll();
    }

    // The size of the text style, in twips, on which each size code's percentage is based. It does
    // not change during a run, so a 150 percent code after another one still means 150 percent of
    // the style: 200 twips gives 300 both times.
    int styleSize = 0;
};

} // namespace

// A row of 31 bytes holds the deepest indent of 30 blanks and its zero. Indexes above 10 lie
// outside the table.
const char HTML_INDENT[11][31] = {"",
                                  "   ",
                                  "      ",
                                  "         ",
                                  "            ",
                                  "               ",
                                  "                  ",
                                  "                     ",
                                  "                        ",
                                  "                           ",
                                  "                              "};

// ---- characters and plain texts ----

int Web_CharToHtml(int ch, int room, char** pos) {
    // Masking makes a negative char usable: -1 becomes 255 and gives the entity yuml.
    const unsigned c = unsigned(ch) & 0xFF;
    if (c == 0) return 0;
    // Built by hand: this runs for every character of a page's texts.
    char form[12];
    // The longest form has 8 bytes, a six-letter name between '&' and ';'. Names are looked up
    // before the control test, so 159 and 160 get their entities whatever Web_IsControl says of
    // them.
    int n = 1;
    if (const char* name = EntityName(c)) {
        const size_t k = std::strlen(name);
        form[0] = '&';
        std::memcpy(form + 1, name, k);
        form[k + 1] = ';';
        n = int(k) + 2;
    } else if (Web_IsControl(static_cast<unsigned char>(c))) {
        form[0] = ' ';
    } else if (c >= 128) {
        form[0] = '&', form[1] = '#';
        // The value is 128 to 255 here, so it has exactly three digits: 215 gives 2, 1 and 5.
        form[2] = char('0' + c / 100);
        form[3] = char('0' + c / 10 % 10);
        form[4] = char('0' + c % 10);
        form[5] = ';';
        n = 6;
    } else {
        form[0] = char(c);
    }
    // Measuring returns before the room is looked at, so callers may pass any room with a null
    // pos.
    if (!pos) return n;
    if (room <= 0 || n > room || !*pos) return 0;
    std::memcpy(*pos, form, size_t(n));
    *pos += n;
    return n;
}

// Room goes down by the bytes written while count goes up by one per character: an ampersand takes
// 5 bytes of room and counts as 1. False means the cursor is full and the caller should stop.
bool WebCharOut(WEB_OUTCUR* cur, int ch) {
    // A cursor without a buffer only counts and can never become full here.
    if (!cur->pos) {
        ++cur->count;
        return true;
    }
    // Most characters of a text stand for themselves.
    const unsigned c = unsigned(ch) & 0xFF;
    // A shortcut past Web_CharToHtml for printable ASCII without an entity. It must leave out
    // every character that function would change, or special characters would reach the page
    // unescaped.
    if (c >= 32 && c < 127 && c != '"' && c != '&' && c != '<' && c != '>' && cur->room > 1) {
        *cur->pos++ = char(c);
        --cur->room;
        ++cur->count;
        return true;
    }
    // One byte stays free for the terminating zero.
    int n = Web_CharToHtml(ch, cur->room - 1, &cur->pos);
    if (!n) {
        cur->full = 1;
        return false;
    }
    cur->room -= n;
    ++cur->count;
    return true;
}

namespace {

// A face name as it may stand in an attribute, a script string or a style
// rule.
void AppendFaceName(const char* name, std::string* out) {
    // Unwanted characters are dropped rather than escaped, since the same name has to work in
    // HTML, script and style text. Bytes from 128 up are kept.
    for (const char* s = name; s && *s; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c >= 32 && !std::strchr("\"<>&;{}\\", c)) *out += char(c);
    }
}

bool SameFace(const char* a, const char* b) {
    return MORVELL_UTIL::StrCmpi(a, b) == 0;
}

} // namespace

// Appends to what out already holds. On false an error is pending and out may contain part of a
// list, so the caller must discard it.
bool WebFaceList(DOCUMENT* doc, int face, int skipFirst, bool fallbacks, std::string* out) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (face > 2) {
        const char* name = u->GetFileFaceName(face);
        if (!name || Pending(u)) return false;
        AppendFaceName(name, out);
        // Fallback faces are added only for character set 0; a face of another set stands alone.
        if (!fallbacks || u->GetFileFaceCharSet(face) != 0) return !Pending(u);
        const int pf = u->GetFileFacePitchFamily(face);
        // A face without bit 2 falls back to Courier New; with it, 0x20 in the middle bits selects
        // the sans-serif list and anything else the serif list. A face named Arial with 0x22 gives
        // Arial,Helvetica,sans-serif, its own name not repeated.
        if (!(pf & 2)) {
            *out += ",Courier New";
        } else if ((pf & 0x70) == 0x20) {
            if (!SameFace(name, "Arial")) *out += ",Arial";
            if (!SameFace(name, "Helvetica")) *out += ",Helvetica";
            *out += ",sans-serif";
        } else {
            if (!SameFace(name, "Times New Roman")) *out += ",Times New Roman";
            if (!SameFace(name, "Times")) *out += ",Times";
            *out += ",serif";
        }
        return !Pending(u);
    }
    // pos carries the enumeration's place from one call to the next. At most ten names are taken,
    // and skipFirst counts for face 1 only.
    int pos = 0, n = 0;
    const size_t start = out->size();
    while (n < 10) {
        const char* name = doc->faces.EnumBestNames(face, &pos, face == 1 ? skipFirst : 0);
        if (!name) break;
        // Compared with start and not with 0, because out usually begins with the text of a tag,
        // which must not be followed by a comma.
        if (out->size() > start) *out += ",";
        AppendFaceName(name, out);
        ++n;
    }
    if (Pending(u)) return false;
    if (out->size() > start) *out += ",";
    *out += face == 1 ? "sans-serif" : "serif";
    return true;
}

int Web_WriteText(DOCUMENT* doc, WEB_OUT* out, const char* text) {
    // One byte of the piece stays free, so at most 199,999 bytes are taken.
    return WebWriteConverted(doc, out, text, kSrcWriteText, [&](WEB_OUTCUR* cur) {
        for (const char* s = text; *s && WebCharOut(cur, static_cast<unsigned char>(*s)); ++s) {
        }
    });
}

char* Web_TextBreaksToHtml(const char* text, char* out, int size) {
    if (!out || size < 1) return nullptr;
    char* p = out;
    int left = size;
    for (const char* s = text; s && *s && left >= 2; ++s) {
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c == '\r') {
            // Ten bytes for the text and one for the terminating zero.
            if (left >= 11) {
                std::memcpy(p, "&nbsp;<br>", 10);
                p += 10;
                left -= 10;
            }
        } else if (c != '\n') {
            // A form that does not fit returns 0 and leaves p and left alone, so shorter
            // characters after it can still go in. With 5 bytes left, an ampersand needing 5 is
            // dropped, but an 'x' after it is written.
            left -= Web_CharToHtml(c, left - 1, &p);
        }
    }
    *p = 0;
    return p;
}

const char* Web_DoubleQuotes(const char* text) {
    static char buf[kDoubledMax];
    // Without a quote the caller gets its own pointer back, so the result lives only as long as
    // the text does.
    if (!text || !*text || !std::strchr(text, '"')) return text;
    // The full length is worked out before anything is written: a"b needs 1 + 1 + 2 + 1 = 5 bytes,
    // the first 1 being the terminating zero.
    size_t need = 1;
    for (const char* s = text; *s; ++s)
        need += *s == '"' ? 2 : 1;
    if (need > size_t(kDoubledMax)) {
        Report(MORVELL_UTIL::Registered(), kSrcDoubleQuotes, 0x5006);
        buf[0] = 0;
        return buf;
    }
    char* p = buf;
    for (const char* s = text; *s; ++s) {
        *p++ = *s;
        if (*s == '"') *p++ = '"';
    }
    *p = 0;
    return buf;
}

int Web_UrlEscapeN(const char* text, char* out, int size, int len) {
    if (!out || size < 1) return -1;
    out[0] = 0;
    if (!text) return 0;
    const size_t n = len < 0 ? std::strlen(text) : size_t(len);
    static const char kHex[] = "0123456789ABCDEF";
    int w = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        char e[4];
        int k = 1;
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
            b == '_' || b == '-') {
            e[0] = char(b);
        } else if (b == ' ') {
            e[0] = '+';
        } else if (b <= 7 || b >= 253) {
            // Byte 253 is itself written as %FDA, so a plain %FD never stands for a byte and can
            // serve as the prefix of these eleven. 253 - 188 is 65, the letter A.
            e[0] = '%', e[1] = 'F', e[2] = 'D', e[3] = char(b <= 7 ? 'a' + b : b - 188), k = 4;
        } else {
            e[0] = '%', e[1] = kHex[b >> 4], e[2] = kHex[b & 15], k = 3;
        }
        // Checked before copying, so an escape is never cut in half. With size 4, "a&" writes "a",
        // then 1 + 3 reaches 4 and the call returns -1 with "a" in out.
        if (w + k >= size) {
            out[w] = 0;
            return -1;
        }
        std::memcpy(out + w, e, size_t(k));
        w += k;
    }
    out[w] = 0;
    return w;
}

int Web_VbsLiteral(const char* text, char* out, int size) {
    if (!out || size < 1) return -1;
    const std::string body = Web_VbsString(text);
    // Equal sizes are refused as well, because the terminating zero needs a byte of its own.
    if (body.size() >= size_t(size)) {
        out[0] = 0;
        return -1;
    }
    std::memcpy(out, body.c_str(), body.size() + 1);
    return int(body.size());
}

// ---- font tags ----

const char* Web_FontTag(DOCUMENT* doc, int face, int size, uint32_t colour, int asp) {
    static char buf[WEB_FONT_TAG_SIZE];
    buf[0] = 0;
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Pending(u)) return buf;
    if (!doc) {
        Report(u, kSrcFontTag, MVERR_NULL_OBJECT);
        return buf;
    }
    if (face < 1 || size < 1 || size > 7) {
        Report(u, kSrcFontTag, MVERR_RANGE);
        return buf;
    }
    // In the script form each attribute quote ends the string literal, joins Chr(34) and starts a
    // literal again if text follows. The size part leaves the literal closed, which is why the
    // colour part and the final bracket begin with an ampersand and a quote. The tag ends inside
    // an open literal, which the caller closes.
    std::string tag = asp ? "<font face=\" & Chr(34) & \"" : "<font face=\"";
    if (!WebFaceList(doc, face, 0, false, &tag)) return buf;
    char part[160];
    // Size 5 is written as +2, size 2 as -1, and size 3 gets no size attribute.
    const int rel = size - 3;
    if (rel > 0)
        std::snprintf(part, sizeof part,
                      asp ? "\" & Chr(34) & \" size=\" & Chr(34) & \"+%d\" & Chr(34)"
                          : "\" size=\"+%d\"",
                      rel);
    else if (rel == 0)
        std::snprintf(part, sizeof part, "%s", asp ? "\" & Chr(34)" : "\"");
    else
        std::snprintf(
            part, sizeof part,
            asp ? "\" & Chr(34) & \" size=\" & Chr(34) & \"%d\" & Chr(34)" : "\" size=\"%d\"", rel);
    tag += part;
    // The low byte is red and comes first in the tag: 0x123456 is written as #563412. Black is 0
    // and so gets no colour attribute.
    if (colour) {
        std::snprintf(part, sizeof part,
                      asp ? " & \" color=\" & Chr(34) & \"#%02X%02X%02X\" & Chr(34)"
                          : " color=\"#%02X%02X%02X\"",
                      unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                      unsigned((colour >> 16) & 0xFF));
        tag += part;
    }
    tag += asp ? " & \">" : ">";
    std::snprintf(buf, sizeof buf, "%s", tag.c_str());
    return buf;
}

int Web_WriteStyleOpen(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcStyleOpen)) return TopErr(u);
    if (!doc) return Fail(u, kSrcStyleOpen, MVERR_NULL_OBJECT);
    if (!out || !style) return Fail(u, kSrcStyleOpen, MVERR_NULL_ARG);
    // The whole text is built before the write, so a failing font tag leaves nothing in the
    // output.
    std::string text =
        Web_FontTag(doc, style->face, TxSty_TwipsToHtmlSize(style->size), style->colour, 0);
    if (Pending(u)) return Leave(u, kSrcStyleOpen);
    if (style->flags & TXSTY_BOLD) text += "<b>";
    if (style->flags & TXSTY_ITALIC) text += "<i>";
    if (style->flags & TXSTY_UNDERLINE) text += "<u>";
    return WebOut_Write(out, text.c_str());
}

int Web_WriteStyleClose(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcStyleClose)) return TopErr(u);
    if (!doc) return Fail(u, kSrcStyleClose, MVERR_NULL_OBJECT);
    if (!out || !style) return Fail(u, kSrcStyleClose, MVERR_NULL_ARG);
    // Closes in the reverse of Web_WriteStyleOpen's order. Both must be given the same attribute
    // flags, or the tags will not pair up.
    std::string text;
    if (style->flags & TXSTY_UNDERLINE) text += "</u>";
    if (style->flags & TXSTY_ITALIC) text += "</i>";
    if (style->flags & TXSTY_BOLD) text += "</b>";
    text += "</font>";
    return WebOut_Write(out, text.c_str());
}

// ---- the font-tag converter ----

namespace {

// The conversion through a cursor; false after a refusal (reported).
bool PtcToHtml(DOCUMENT* doc, const char* ptc, WEB_OUTCUR* cur, const TXSTY_RCD* style, int ownFont,
               int ansDigits) {
    MORVELL_UTIL* u = WebDocUtil(doc);
    if (Refuse(u, kSrcPtcToHtml)) return false;
    if (!doc) {
        Fail(u, kSrcPtcToHtml, MVERR_NULL_OBJECT);
        return false;
    }
    const WEB_SETTINGS* w = doc->qstnr ? doc->qstnr->web : nullptr;
    // The lower limit on room applies only when there is a buffer; measuring passes with any room.
    // The paged check is skipped for a document without a survey or web settings.
    if (!style || (cur->pos && cur->room < 10) || ansDigits < 0 || ansDigits > 5 ||
        (w && Web_IsPagedMode(Web_SurveyMode(w)))) {
        Fail(u, kSrcPtcToHtml, MVERR_RANGE);
        return false;
    }
    if (!ptc || !*ptc) {
        Web_OutEnd(cur);
        return true;
    }
    FontConv c;
    c.u = u, c.doc = doc, c.cur = cur, c.digits = ansDigits;
    c.styleSize = style->size;
    c.pFace = style->face;
    c.pSize = TxSty_TwipsToHtmlSize(style->size);
    c.pColour = style->colour;
    c.pAttrs = style->flags & TXSTY_ATTRS;
    c.aAttrs = 0;
    // With its own font, curTag stays empty and changed is set, so the first character written
    // opens the font tag. A text of codes alone opens none.
    if (ownFont) {
        c.aFace = c.aSize = -1;
        c.aColour = c.pColour;
        c.changed = true;
    } else {
        // The caller's tag counts as applied and goes into curTag but not into the open list.
        // Restyle thus writes no font tag until a code departs from the style, and the converter
        // never closes the caller's tag.
        c.aFace = c.pFace, c.aSize = c.pSize, c.aColour = c.pColour;
        std::snprintf(c.curTag, sizeof c.curTag, "%s",
                      Web_FontTag(doc, c.pFace, c.pSize, c.pColour, 0));
        if (Pending(u)) {
            Leave(u, kSrcPtcToHtml);
            return false;
        }
        c.changed = c.pAttrs != 0;
    }
    c.Run(ptc);
    Web_OutEnd(cur);
    Leave(u, kSrcPtcToHtml);
    return true;
}

} // namespace

int Web_PtcToHtml(DOCUMENT* doc, const char* ptc, char* out, int room, const TXSTY_RCD* style,
                  int ownFont, int ansDigits) {
    WEB_OUTCUR cur{out, room, 0, 0};
    PtcToHtml(doc, ptc, &cur, style, ownFont, ansDigits);
    // This count is not the number of bytes: "a & b" counts 5 but fills 9 bytes before the zero,
    // so a measured count is no measure for a buffer. It is 0 after a refusal.
    return cur.count;
}

int Web_WritePtc(DOCUMENT* doc, WEB_OUT* out, const TXSTY_RCD* style, const char* ptc, int ownFont,
                 int ansDigits) {
    return WebWriteConverted(doc, out, ptc, kSrcWritePtc, [&](WEB_OUTCUR* cur) {
        PtcToHtml(doc, ptc, cur, style, ownFont, ansDigits);
    });
}

const char* Web_AlignAttr(int align) {
    // The leading blank lets the result be put straight after a tag's name or another attribute.
    return align == 1 ? " align=\"center\"" : align == 2 ? " align=\"right\"" : "";
}

const char* Web_VAlignAttr(int align) {
    return align == 1 ? " valign=\"middle\"" : align == 2 ? " valign=\"bottom\"" : "";
}
