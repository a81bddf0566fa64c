// The escaping of every user's or project's text that a web writer puts
// into what it publishes, one function for each place a text can stand.
// Texts are Windows-1252 bytes; the pages declare ISO 8859-1, whose bytes
// the browsers read as Windows-1252. A writer chooses the function by where
// the text lands, never by what it expects the text to hold:
//
//   HTML text                      Web_HtmlText
//   HTML attribute value ("...")   Web_HtmlAttr
//   URL as an attribute value      Web_UrlAttr
//   URL in a script string         Web_UrlText
//   JavaScript string ('...') in a double-quoted attribute   Web_JsAttrString
//   server-script string ("...")   Web_VbsString
//   server-script comment line     Web_VbsComment
//   HTML comment                   Web_HtmlComment
//   the author's own HTML          Web_RawHtml
//   configuration value            Web_CfgValue, Web_CfgQuoted ("...")
//
// Every page the system writes may be a server page: no function lets "<%",
// "%>" or an include directive ("<!--" ... "#include") through, and no
// comment form lets a line end through.
//
// Control characters are the bytes 1 to 31 other than tab, carriage return
// and line feed, and 127. They stand for nothing in a page: where the text
// stays text they become a blank.
#pragma once

#include <string>
#include <string_view>

// HTML text: every byte through Web_CharToHtml (web_html.h), so markup
// characters and the bytes from 128 up become entities; control characters
// become blanks.
std::string Web_HtmlText(std::string_view text);
// A value between double quotes of an attribute: as HTML text, with the
// apostrophe as "&#39;" and tabs and line ends as blanks.
std::string Web_HtmlAttr(std::string_view text);
// A URL (or a part of one) as it may stand in a script string: the bytes
// that cannot stand in a URL (blanks, control characters, quotes,
// apostrophes, angle brackets, backslashes, "`", "{", "}", "|", "^" and the
// bytes from 128 up) as '%' and two upper-case hexadecimal digits.
std::string Web_UrlText(std::string_view url);
// The same as an attribute value: "&" then as "&amp;" as well.
std::string Web_UrlAttr(std::string_view url);
// The body of a JavaScript string in apostrophes inside a double-quoted
// attribute: a line feed as "\n", apostrophes and backslashes escaped with a
// backslash, carriage returns dropped, other control characters as blanks,
// and what would end or change the attribute (quotes, ampersands, angle
// brackets, bytes from 128 up) as entities, which the browser decodes
// before the script reads the string.
std::string Web_JsAttrString(std::string_view text);
// The body of a server-script (VBScript) string literal, which the caller
// puts between double quotes in an expression: every double quote doubled,
// carriage returns and line feeds dropped, control characters as blanks.
// "%>", "<%" and "<!" never stand in it: the literal is cut there into two
// joined ones ("100%" & ">90%"), which give the same value.
std::string Web_VbsString(std::string_view text);
// A text in a server-script comment line (after "'"): control characters,
// carriage returns and line feeds included, as '?', so the text stays on
// its line; "--" as "- -", "<%" as "< %" and "%>" as "% >", so neither an
// include directive nor the end of the script block can be made of it.
std::string Web_VbsComment(std::string_view text);
// A text inside an HTML comment: the same rule as the server-script
// comment, which also keeps "-->" and "<!--" out.
std::string Web_HtmlComment(std::string_view text);
// The author's own HTML (a raw HTML tile) as it stands, but for what would
// make it server code: "<%" as "&lt;%", "%>" as "%&gt;", "<!--" before a
// '#' (an include directive) as "&lt;!--" and a "<script" tag that holds
// "runat" as "&lt;script", each of which reads as the same characters in
// HTML text and in attribute values.
std::string Web_RawHtml(std::string_view text);
// A value of a configuration file ("Key\tvalue" lines): control characters,
// tabs and line ends dropped, so that a value never starts a key of its
// own.
std::string Web_CfgValue(std::string_view text);
// The same for a value between double quotes: every double quote doubled
// as well, so that the value reads back whole.
std::string Web_CfgQuoted(std::string_view text);

// The same taking a zero-terminated text; a null text is an empty one.
inline std::string Web_HtmlText(const char* t) {
    return Web_HtmlText(std::string_view(t ? t : ""));
}
inline std::string Web_HtmlAttr(const char* t) {
    return Web_HtmlAttr(std::string_view(t ? t : ""));
}
inline std::string Web_UrlText(const char* t) {
    return Web_UrlText(std::string_view(t ? t : ""));
}
inline std::string Web_UrlAttr(const char* t) {
    return Web_UrlAttr(std::string_view(t ? t : ""));
}
inline std::string Web_JsAttrString(const char* t) {
    return Web_JsAttrString(std::string_view(t ? t : ""));
}
inline std::string Web_VbsString(const char* t) {
    return Web_VbsString(std::string_view(t ? t : ""));
}
inline std::string Web_VbsComment(const char* t) {
    return Web_VbsComment(std::string_view(t ? t : ""));
}
inline std::string Web_HtmlComment(const char* t) {
    return Web_HtmlComment(std::string_view(t ? t : ""));
}
inline std::string Web_RawHtml(const char* t) {
    return Web_RawHtml(std::string_view(t ? t : ""));
}
inline std::string Web_CfgValue(const char* t) {
    return Web_CfgValue(std::string_view(t ? t : ""));
}
inline std::string Web_CfgQuoted(const char* t) {
    return Web_CfgQuoted(std::string_view(t ? t : ""));
}

// Whether the byte is a control character in the sense above.
constexpr bool Web_IsControl(unsigned char c) {
    return (c < 32 && c != '\t' && c != '\r' && c != '\n') || c == 127;
}
