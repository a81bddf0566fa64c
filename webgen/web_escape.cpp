/*
 * Turns text bytes into the form that one place in a page, script or configuration file can hold.
 * The functions share no state: they take a view and return a new string, working from the first
 * byte to the last. The HTML forms rest on PlainHtml to pick the bytes that pass unchanged and on
 * PutHtml for the others. Where a pair of characters matters, the check looks at the end of the
 * output built so far. A text goes through once, since a second pass would escape the first one's
 * result: "&amp;" would become "&amp;amp;".
 */
#include "webgen/web_escape.h"

#include <cstring>

#include "webgen/web_html.h"

namespace {

// One byte's HTML form (Web_CharToHtml) appended.
void PutHtml(std::string& s, unsigned char c) {
    char buf[16];
    // The call moves p past what it wrote, so p - buf is the length; a result of 0 or less appends
    // nothing.
    char* p = buf;
    if (Web_CharToHtml(c, int(sizeof buf) - 1, &p) > 0) s.append(buf, size_t(p - buf));
}

// Whether the byte stands for itself in HTML text.
bool PlainHtml(unsigned char c) {
    return c >= 32 && c < 127 && c != '"' && c != '&' && c != '<' && c != '>';
}

// The rule of both comment forms.
std::string Comment(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Compared with the output, not the input, so an inserted blank or '?' already counts as a
        // separator: "---" becomes "- - -" and "<%>" becomes "< % >".
        const char last = s.empty() ? 0 : s.back();
        if ((c < 32 && c != '\t') || c == 127) {
            s += '?';
            continue;
        }
        // A blank between the two characters of "--", "<%" and "%>".
        if ((c == '-' && last == '-') || (c == '%' && last == '<') || (c == '>' && last == '%'))
            s += ' ';
        s += char(c);
    }
    return s;
}

// Whether the text starts with a script tag that the server runs ("<script"
// with a "runat" in the tag).
bool ServerScriptTag(std::string_view rest) {
    const auto lower = [](std::string_view v) {
        std::string l(v);
        for (char& c : l)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return l;
    };
    if (lower(rest.substr(0, 7)) != "<script") return false;
    // Without a '>' end is npos, and substr then takes the whole rest, so an unclosed tag is
    // searched too.
    const size_t end = rest.find('>');
    return lower(rest.substr(0, end)).find("runat") != std::string::npos;
}

} // namespace

std::string Web_HtmlText(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // A run of characters that stand for themselves goes in whole.
        size_t end = at;
        while (end < text.size() && PlainHtml(static_cast<unsigned char>(text[end])))
            ++end;
        s.append(text, at, end - at);
        // The run reached the end, so there is no text[end] to convert. For "a<b" the first turn
        // appends "a" and converts '<', the second appends "b" and stops here.
        if (end == text.size()) break;
        PutHtml(s, static_cast<unsigned char>(text[end]));
        at = end + 1;
    }
    return s;
}

std::string Web_HtmlAttr(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // PlainHtml lets the apostrophe through, as HTML text needs no entity for it, so it is
        // singled out here.
        if (PlainHtml(c) && c != '\'')
            s += char(c);
        else if (c == '\'')
            s += "&#39;";
        else if (c == '\t' || c == '\r' || c == '\n')
            s += ' ';
        else
            PutHtml(s, c);
    }
    return s;
}

std::string Web_UrlText(std::string_view url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(url.size());
    for (const char ch : url) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0) continue;
        // '%' and '&' pass unchanged, so a "%20" already in the URL stays as it is. Byte 0xE9
        // becomes "%E9": c is unsigned, which keeps both indexes into kHex within 0 to 15.
        if (c <= 32 || c >= 127 || std::strchr("\"'<>\\`{}|^", c)) {
            s += '%';
            s += kHex[c >> 4];
            s += kHex[c & 15];
        } else {
            s += char(c);
        }
    }
    return s;
}

std::string Web_UrlAttr(std::string_view url) {
    const std::string u = Web_UrlText(url);
    // Quotes, apostrophes and angle brackets are already percent codes by now, which leaves '&' as
    // the one character to turn into an entity: "a b&c" gives "a%20b&amp;c".
    if (u.find('&') == std::string::npos) return u;
    std::string s;
    for (const char c : u)
        if (c == '&')
            s += "&amp;";
        else
            s += c;
    return s;
}

std::string Web_JsAttrString(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\r':
            break;
        case '\n':
            s += "\\n";
            break;
        // An entity would not do here: the browser decodes it before the script runs, and the bare
        // apostrophe would end the string.
        case '\'':
            s += "\\'";
            break;
        case '\\':
            s += "\\\\";
            break;
        default:
            if (PlainHtml(c))
                s += char(c);
            else
                PutHtml(s, c);
            break;
        }
    }
    return s;
}

std::string Web_VbsString(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // Dropped before the pair check, so characters that become neighbours through the drop are
        // seen as a pair: '%', a line feed and '>' are cut like "%>".
        if (c == '\r' || c == '\n' || c == 0) continue;
        const char last = s.empty() ? 0 : s.back();
        if ((c == '>' && last == '%') || (c == '%' && last == '<') || (c == '!' && last == '<'))
            s += "\" & \"";
        // A quote in the text is doubled, whereas the quotes of the joint above are written
        // single, because they really end one literal and start the next.
        if (c == '"')
            s += "\"\"";
        else
            s += Web_IsControl(c) ? ' ' : char(c);
    }
    return s;
}

std::string Web_VbsComment(std::string_view text) {
    return Comment(text);
}

std::string Web_HtmlComment(std::string_view text) {
    return Comment(text);
}

std::string Web_RawHtml(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    // Each turn writes one character or its entity, so after "&lt;" the rest of the tag is copied
    // by the following turns. "<%>" gives "&lt;%&gt;".
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::string_view rest = text.substr(i);
        if (c == '<' && rest.size() > 1 && rest[1] == '%') {
            s += "&lt;";
        } else if (c == '>' && !s.empty() && s.back() == '%') {
            s += "&gt;";
        } else if (c == '<' && ServerScriptTag(rest)) {
            s += "&lt;";
        } else if (c == '<' && rest.substr(0, 4) == "<!--") {
            size_t k = 4;
            // Blanks and line ends between "<!--" and '#' are skipped for the test alone: "<!--
            // #include" gets "&lt;", while "<!-- note" keeps its '<'.
            while (k < rest.size() &&
                   (rest[k] == ' ' || rest[k] == '\t' || rest[k] == '\r' || rest[k] == '\n'))
                ++k;
            s += k < rest.size() && rest[k] == '#' ? "&lt;" : "<";
        } else {
            s += c;
        }
    }
    return s;
}

std::string Web_CfgValue(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // A tab is below 32 and goes too, since it separates key and value in the file: "a", tab,
        // "b" gives "ab".
        if (c >= 32 && c != 127) s += char(c);
    }
    return s;
}

std::string Web_CfgQuoted(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) continue;
        s += char(c);
        if (c == '"') s += '"';
    }
    return s;
}
