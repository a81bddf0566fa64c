// The HTML text writer: characters and plain texts, URL escaping, quote
// doubling and the script-literal form, font tags, and the font-tag
// converter of formatted text.
#include <string>

#include "webgen/web_escape.h"
#include "webgen/web_html.h"
#include "webgen_fixture.h"

namespace {

using Html = WebgenTest;

// Formatting codes.
const std::string kBoldOn = "\xFF\x19", kBoldOff = "\xFF\x11";
// The code is the bytes 0xFF 0x73 and three digits, and it counts as a code only when all three
// are there. The converter test cuts one short to "00" and gets the letter &yuml; followed by
// "s00".
std::string Face(const char* hex3) {
    return std::string("\xFF\x73") + hex3;
}
// Same form as Face: two code bytes, then three digits. Size("200") on a style of height 240 comes
// out as size="+3" in the converter test.
std::string Size(const char* pct3) {
    return std::string("\xFF\x83") + pct3;
}

// Builds a text from byte values, so that a zero byte or one above 127 can stand in it: 233
// becomes the byte 0xE9. A text holding a zero must be passed on with its length, since c_str()
// alone would end at that zero.
std::string Chars(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// Runs a text through Web_TextBreaksToHtml, so the character cases below also pass through its
// line-break handling. The input is read up to its first zero, and the result must fit 400 bytes
// with its terminator.
std::string Converted(const std::string& text) {
    char out[400];
    Web_TextBreaksToHtml(text.c_str(), out, sizeof out);
    return out;
}

// Bytes are taken as Windows-1252: 159 is &Yuml;, which Latin-1 does not have there. Where the
// expected text has no name for a character it keeps the byte's own number, so 150 gives &#150;
// and not a Unicode number.
TEST(HtmlChars, EntitiesAndNumericReferences) {
    struct {
        std::string in, out;
    } cases[] = {
        {"Tom & \"Jerry\" <b>", "Tom &amp; &quot;Jerry&quot; &lt;b&gt;"},
        {Chars({233, 215, 160, 128, 255}), "&eacute;&#215;&nbsp;&#128;&yuml;"},
        {Chars({150, 159, 169, 174, 192, 247, 222, 223}),
         "&#150;&Yuml;&copy;&reg;&Agrave;&#247;&THORN;&szlig;"},
        // Control characters stand for nothing in a page: blanks.
        {Chars({'\t', 1, 127, '\'', '/'}), "\t  '/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Converted(c.in), c.out);
}

// A character is written whole or not at all. "&amp;" needs 5 bytes: with room for 4 the result is
// 0, and both the pointer and the buffer stay as they were. The room counts no terminator, since
// exactly 5 is enough.
TEST(HtmlChars, RoomAndMeasuring) {
    char buf[8] = "xxxxxxx";
    char* p = buf;
    EXPECT_EQ(Web_CharToHtml('&', 4, &p), 0);
    EXPECT_EQ(p, buf);
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(Web_CharToHtml('&', 5, &p), 5);
    EXPECT_EQ(std::string(buf, 5), "&amp;");
    EXPECT_EQ(Web_CharToHtml('a', 0, &p), 0);
    EXPECT_EQ(Web_CharToHtml(0, 10, &p), 0);
    // With no output pointer the call measures and ignores the room: "&eacute;" is 8 bytes and
    // "&#130;" is 6, although the room given is 0.
    EXPECT_EQ(Web_CharToHtml(233, 0, nullptr), 8);
    EXPECT_EQ(Web_CharToHtml(130, 0, nullptr), 6);
}

// A line break becomes "&nbsp;<br>", which is 10 bytes; with the final zero that makes the 11
// bytes a break needs. Breaks before the first character are dropped.
TEST(HtmlChars, LineBreaksAndCuts) {
    EXPECT_EQ(Converted("a\r\nb"), "a&nbsp;<br>b");
    EXPECT_EQ(Converted("\n\n&"), "&amp;");
    // Fewer than 11 bytes left: the break is dropped; an entity that no
    // longer fits is dropped; the output always ends with a zero.
    char out[12];
    // After "ab" 10 of the 12 bytes are left, one too few for the break, so the text goes on with
    // "c". A piece that does not fit is skipped and shorter ones after it are still written.
    char* end = Web_TextBreaksToHtml("ab\r\nc&d", out, sizeof out);
    EXPECT_STREQ(out, "abc&amp;d");
    // The result points at the terminating zero, here after 9 characters, so a caller can go on
    // writing from there.
    EXPECT_EQ(end, out + 9);
    end = Web_TextBreaksToHtml("abcdefgh&i", out, 11);
    EXPECT_STREQ(out, "abcdefghi");
    EXPECT_EQ(Web_TextBreaksToHtml("a", nullptr, 5), nullptr);
    EXPECT_EQ(Web_TextBreaksToHtml(nullptr, out, 1), out);
    EXPECT_STREQ(out, "");
}

// A length of -1 reads up to the zero; any other length is a byte count, which lets zero bytes
// through. Bytes 0 to 7 become %FD and a letter from a to h, and 253 to 255 become %FD and A to C.
// As 253 itself is written %FDA, a %FD in the output is always followed by such a letter.
TEST(HtmlChars, UrlEscaping) {
    struct {
        std::string in;
        int len;
        std::string out;
    } cases[] = {
        {"a b_c-d/\xE9", -1, "a+b_c-d%2F%E9"},
        {Chars({0, 1, 2, 3, 4, 5, 6, 7}), 8, "%FDa%FDb%FDc%FDd%FDe%FDf%FDg%FDh"},
        {Chars({253, 254, 255, 252, 8}), -1, "%FDA%FDB%FDC%FC%08"},
        {"~.Zz09", -1, "%7E%2EZz09"},
        {"abc", 2, "ab"},
    };
    for (const auto& c : cases) {
        char out[64];
        EXPECT_EQ(Web_UrlEscapeN(c.in.c_str(), out, sizeof out, c.len), int(c.out.size()));
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(Web_EncodeFormValue(c.in.c_str(), out, sizeof out, c.len), int(c.out.size()));
    }
    // An output that is too small keeps the whole escapes that fit.
    char small[5];
    // "a%2F" needs 5 bytes with its zero. With 4 the escape is left out whole, never cut to "%2",
    // which would decode wrongly; with 5 it fits and only the "b" is missing. Both return -1.
    EXPECT_EQ(Web_UrlEscape("a/b", small, 4, -1), -1);
    EXPECT_STREQ(small, "a");
    EXPECT_EQ(Web_UrlEscape("a/b", small, 5, -1), -1);
    EXPECT_STREQ(small, "a%2F");
    EXPECT_EQ(Web_UrlEscape(nullptr, small, 5, -1), 0);
    EXPECT_STREQ(small, "");
}

TEST_F(Html, QuoteDoublingAndScriptLiterals) {
    const char* plainText = "no quotes";
    // This compares pointers, not characters: a text without quotes comes back as the caller's own
    // pointer, with no copy made. The result may therefore live only as long as the input.
    EXPECT_EQ(Web_DoubleQuotes(plainText), plainText);
    EXPECT_EQ(Web_DoubleQuotes(nullptr), nullptr);
    EXPECT_STREQ(Web_DoubleQuotes("say \"hi\""), "say \"\"hi\"\"");
    // 30,001 bytes is the most; a longer result is refused, not cut.
    std::string ok(15000, '"'), tooLong(15001, '"');
    // 15,000 quotes double to 30,000 bytes and a zero, exactly the limit; one quote more needs
    // 30,002.
    EXPECT_EQ(std::strlen(Web_DoubleQuotes(ok.c_str())), 30000u);
    EXPECT_EQ(Errors(), 0);
    EXPECT_STREQ(Web_DoubleQuotes(tooLong.c_str()), "");
    EXPECT_EQ(FirstErr(), std::make_pair(0xD20F, 0x5006));
    Clear();

    char out[32];
    // Line ends are dropped, because a VBScript string literal cannot run over a line. The result,
    // 13, is the length after doubling, without the zero.
    EXPECT_EQ(Web_VbsLiteral("say \"hi\"\r\nbye", out, sizeof out), 13);
    EXPECT_STREQ(out, "say \"\"hi\"\"bye");
    // abc"" needs 6 bytes with its zero. Unlike the URL escaping, a result that does not fit
    // leaves an empty string, so no literal is left with half of a doubled quote.
    EXPECT_EQ(Web_VbsLiteral("abc\"", out, 5), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Web_VbsLiteral(nullptr, out, 2), 0);
}

// Size 3 is the base and is not written; others are written relative to it, so 1 gives "-2" and 7
// gives "+4". The colour holds red in its low byte: 0x123456 becomes #563412, and 0 writes no
// colour. With asp set, the tag goes inside a server string, so each quote closes that string,
// adds Chr(34) and opens it again.
TEST_F(Html, FontTags) {
    const uint32_t red = 0x0000FF;
    struct {
        int face, size;
        uint32_t colour;
        int asp;
        const char* tag;
    } cases[] = {
        {5, 3, 0, 0, "<font face=\"Arial\">"},
        {5, 1, 0, 0, "<font face=\"Arial\" size=\"-2\">"},
        {5, 7, 0, 0, "<font face=\"Arial\" size=\"+4\">"},
        {5, 3, red, 0, "<font face=\"Arial\" color=\"#FF0000\">"},
        {5, 1, red, 0, "<font face=\"Arial\" size=\"-2\" color=\"#FF0000\">"},
        {5, 7, red, 0, "<font face=\"Arial\" size=\"+4\" color=\"#FF0000\">"},
        {5, 3, 0, 1, "<font face=\" & Chr(34) & \"Arial\" & Chr(34) & \">"},
        {5, 1, 0, 1,
         "<font face=\" & Chr(34) & \"Arial\" & Chr(34) & \" size=\" & Chr(34) & \"-2\" & Chr(34) "
         "& \">"},
        {5, 7, red, 1,
         "<font face=\" & Chr(34) & \"Arial\" & Chr(34) & \" size=\" & Chr(34) & \"+4\" & Chr(34) "
         "& \" color=\" & Chr(34) & \"#FF0000\" & Chr(34) & \">"},
        {5, 3, 0x123456, 1,
         "<font face=\" & Chr(34) & \"Arial\" & Chr(34) & \" color=\" & Chr(34) & \"#563412\" & "
         "Chr(34) & \">"},
        {1, 3, 0, 0, "<font face=\"Verdana,Tahoma,sans-serif\">"},
        {2, 3, 0, 0, "<font face=\"Georgia,serif\">"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Web_FontTag(&plain, c.face, c.size, c.colour, c.asp), c.tag)
            << c.face << " " << c.size << " " << c.asp;
    EXPECT_EQ(Errors(), 0);
    // Faces start at 1 and sizes run from 1 to 7. Outside that the tag is empty and an error is
    // recorded, which is cleared so that the next pair is judged on its own.
    for (auto bad : {std::make_pair(0, 3), std::make_pair(5, 0), std::make_pair(5, 8)}) {
        EXPECT_STREQ(Web_FontTag(&plain, bad.first, bad.second, 0, 0), "");
        EXPECT_EQ(FirstErr(), std::make_pair(0x52B8, 0xD005));
        Clear();
    }
}

TEST_F(Html, FontTagLeavesOutWhatWouldEndTheAttribute) {
    // The tag below asks for face 6 by number, so the test stops here if the name was given
    // another one.
    ASSERT_EQ(Util().GetFileFaceNumber("Odd\" onload=\"x();<b>", 34, 0), 6);
    EXPECT_STREQ(Web_FontTag(&plain, 6, 3, 0, 0), "<font face=\"Odd onload=x()b\">");
}

// Only 1 and 2 give an attribute. 0, 3 and -1 give an empty string, which can be put into a tag as
// it is.
TEST_F(Html, AlignmentAndIndent) {
    const char* align[] = {"", " align=\"center\"", " align=\"right\"", "", ""};
    const char* valign[] = {"", " valign=\"middle\"", " valign=\"bottom\"", "", ""};
    const int values[] = {0, 1, 2, 3, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(Web_AlignAttr(values[i]), align[i]);
        EXPECT_STREQ(Web_VAlignAttr(values[i]), valign[i]);
    }
    for (int n = 0; n <= 10; ++n)
        EXPECT_EQ(std::string(HTML_INDENT[n]), std::string(size_t(3 * n), ' '));
}

// ---- the font-tag converter ----

struct PtcCase {
    const char* what;
    std::string text;
    // ownFont 1 puts the style's font tag around the text; 0 leaves that to the caller, though
    // bold is still written. digits is the width to which question numbers in answer markers are
    // filled: with 4, Q12 becomes "Q0012", and with 0 markers stay plain text.
    int ownFont, digits;
    std::string html;
};

TEST_F(Html, FontTagConverter) {
    const TXSTY_RCD plainStyle = Style(5, 240);
    // Height 240 is the base size and gives no size attribute; 220 gives size="-1".
    const TXSTY_RCD bold11 = Style(5, 220, TXSTY_BOLD);
    const std::string arial = "<font face=\"Arial\">",
                      arial2b = "<font face=\"Arial\" size=\"-1\">";
    // One line end gives <br>; two or more in a row give a single paragraph. Font and bold tags
    // are closed before <p> and opened again inside it, and a paragraph has its own font tag even
    // when ownFont is 0. Format codes take effect at the next character, so codes with no
    // character after them leave no empty tags.
    struct {
        PtcCase c;
        const TXSTY_RCD* style;
    } cases[] = {
        {{"own font, bold style", "Hi", 1, 0, arial2b + "<b>Hi</b></font>"}, &bold11},
        {{"caller's font, bold style", "Hi", 0, 0, "<b>Hi</b>"}, &bold11},
        {{"line break", "a\r\nb", 1, 0, arial + "a\r\n<br>b</font>"}, &plainStyle},
        {{"paragraph", "a\r\n\r\nb", 1, 0, arial + "a</font>\r\n<p>" + arial + "b</font></p>"},
         &plainStyle},
        {{"paragraph, bold", "a\r\n\r\n\r\nb", 1, 0,
          arial2b + "<b>a</b></font>\r\n<p>" + arial2b + "<b>b</b></font></p>"},
         &bold11},
        {{"two paragraphs", "a\r\rb\r\rc", 0, 0,
          "a\r\n<p>" + arial + "b</font></p>\r\n<p>" + arial + "c</font></p>"},
         &plainStyle},
        {{"starts with a paragraph", "\r\rx", 1, 0, "<p>" + arial + "x</font></p>"}, &plainStyle},
        {{"bold on then off", kBoldOn + kBoldOff + "x", 0, 0, "x"}, &plainStyle},
        {{"codes after the last character", "x" + kBoldOn + Face("003"), 0, 0, "x"}, &plainStyle},
        {{"bold run", "A" + kBoldOn + "B" + kBoldOff + "C", 0, 0, "A<b>B</b>C"}, &plainStyle},
        {{"face code", "A" + Face("003") + "B", 0, 0, "A<font face=\"Times New Roman\">B</font>"},
         &plainStyle},
        {{"face code 0 ignored", "A" + Face("000") + "B", 0, 0, "AB"}, &plainStyle},
        {{"size and colour", Size("200") + "\xFF\xC3" + "0000ff" + "x", 0, 0,
          "<font face=\"Arial\" size=\"+3\" color=\"#FF0000\">x</font>"},
         &plainStyle},
        {{"variables skipped",
          "a\xFF\xD3\x05"
          "b",
          0, 0, "ab"},
         &plainStyle},
        {{"entities", "<&>", 0, 0, "&lt;&amp;&gt;"}, &plainStyle},
        {{"answer marker", "v=_ANSWER_Q12_.", 0, 4, "v=<%= WX_ASP_Answer(oWexC, \"Q0012\") %>."},
         &plainStyle},
        {{"marker as text without digits", "_ANSWER_Q12_", 0, 0, "_ANSWER_Q12_"}, &plainStyle},
        {{"malformed marker", "_ANSWER_Qx", 0, 2, "<%= WX_ASP_Answer(oWexC, \"Q00\") %>_ANSWER_Qx"},
         &plainStyle},
        {{"respondent marker", "id _SERVER_SET_RID", 0, 3,
          "id <%= WX_ASP_GetRespondentID(oWexC) %>"},
         &plainStyle},
        // A 0xFF that starts no whole code is the letter y with diaeresis.
        {{"code cut at the end", "a" + std::string("\xFF\x73") + "00", 0, 0, "a&yuml;s00"},
         &plainStyle},
        {{"letter at the end", "Caf\xFF", 0, 0, "Caf&yuml;"}, &plainStyle},
    };
    for (const auto& k : cases) {
        char out[600];
        const int count = Web_PtcToHtml(&plain, k.c.text.c_str(), out, sizeof out, k.style,
                                        k.c.ownFont, k.c.digits);
        EXPECT_EQ(out, k.c.html) << k.c.what;
        EXPECT_GT(count, 0) << k.c.what;
        EXPECT_EQ(Errors(), 0) << k.c.what;
        Clear();
    }
}

TEST_F(Html, FontTagConverterRefusalsAndBadCodes) {
    const TXSTY_RCD st = Style(5, 240);
    char out[64] = "untouched";
    // Each row breaks one condition: a paged document, too little room, too many digits, no style,
    // no document. The missing document has its own error number.
    struct {
        DOCUMENT* doc;
        int room, digits;
        const TXSTY_RCD* style;
        int err;
    } refusals[] = {
        {&paged, 64, 0, &st, 0xD005},  {&plain, 9, 0, &st, 0xD005},
        {&plain, 64, 6, &st, 0xD005},  {&plain, 64, 0, nullptr, 0xD005},
        {nullptr, 64, 0, &st, 0xD003},
    };
    for (const auto& r : refusals) {
        EXPECT_EQ(Web_PtcToHtml(r.doc, "x", out, r.room, r.style, 0, r.digits), 0);
        EXPECT_EQ(FirstErr(), std::make_pair(0x52BA, r.err));
        Clear();
    }
    // A 0xFF of no known code is a letter, not a code that ends the text;
    // the control byte after it is a blank.
    EXPECT_GT(Web_PtcToHtml(&plain,
                            "a\xFF\x05"
                            "b",
                            out, sizeof out, &st, 1, 0),
              0);
    EXPECT_STREQ(out, "<font face=\"Arial\">a&yuml; b</font>");
    EXPECT_EQ(Errors(), 0);
    // An empty text also returns 0, so a 0 alone does not tell a refusal from nothing to write.
    EXPECT_EQ(Web_PtcToHtml(&plain, "", out, sizeof out, &st, 1, 0), 0);
    EXPECT_STREQ(out, "");
    // The room runs out: the output stops with its zero, no tags closed.
    EXPECT_EQ(Web_PtcToHtml(&plain, "abcdefghijklmnop", out, 12, &st, 0, 0), 11);
    EXPECT_STREQ(out, "abcdefghijk");
}

TEST_F(Html, WritersThroughTheOutput) {
    const TXSTY_RCD st = Style(5, 240, TXSTY_BOLD | TXSTY_UNDERLINE, 0x00FF00);
    const std::string path = dir + "w.htm";
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    EXPECT_EQ(Web_WriteStyleOpen(&plain, out, &st), 0);
    EXPECT_EQ(Web_WriteText(&plain, out, "Tom & \"Jerry\""), 0);
    // The byte pair 0xFF 0x39 turns italic on. At the change the open tags are closed and the full
    // new set is opened, which keeps the nesting right. With ownFont 0 the font tag is left out,
    // but bold and underline are written again inside the tags that Web_WriteStyleOpen has opened.
    EXPECT_EQ(Web_WritePtc(&plain, out, &st, ("!" + std::string("\xFF\x39") + "i").c_str(), 0, 0),
              0);
    EXPECT_EQ(Web_WriteStyleClose(&plain, out, &st), 0);
    // Too long for one piece: nothing of it is written.
    EXPECT_EQ(Web_WriteText(&plain, out, std::string(40000, '&').c_str()), 3);
    // Result 3 refuses this piece only: the writes after it succeed, and the file holds no part of
    // it.
    EXPECT_EQ(Web_WritePtc(&plain, out, &st, std::string(70000, '"').c_str(), 1, 0), 3);
    // A 0xFF that starts no code is written as the letter it is.
    EXPECT_EQ(Web_WritePtc(&plain, out, &st, "x\xFF\x05", 1, 0), 0);
    EXPECT_EQ(Web_WriteText(&plain, out, ""), 0);
    EXPECT_EQ(WebOut_Close(&out), 0);
    // The file is read after the close, since that is when the output takes its target's name.
    EXPECT_EQ(ReadFile(path),
              "<font face=\"Arial\" color=\"#00FF00\"><b><u>Tom &amp; &quot;Jerry&quot;"
              "<b><u>!</u></b><b><i><u>i</u></i></b></u></b></font>"
              "<font face=\"Arial\" color=\"#00FF00\"><b><u>x&yuml; </u></b></font>");
}

// The escaping of each place a text can stand, on the texts that try to
// leave it: what each gives keeps the text inside its place and reads back
// as it was typed where the place allows.
TEST(Escaping, EachPlaceKeepsItsTextInside) {
    using F = std::string (*)(std::string_view);
    // The server looks for its block marks even inside strings, so the server string splits them:
    // %> becomes %" & "> and the script joins the halves again when it runs. In a server comment a
    // line end would end the comment and let the rest run as code, so it becomes "?".
    struct {
        const char* place;
        // The escapers share one signature, so a new place needs only a row here.
        F escape;
        // A script in an attribute is escaped twice, for the script first and then for HTML, as
        // the browser undoes them in the opposite order. The URL attribute keeps a typed % as it
        // is, so escapes already in an address are not escaped again. Raw HTML lets ordinary tags
        // and comments through and turns the "<" of server blocks, include directives and server
        // scripts into text.
        std::string in, out;
    } cases[] = {
        {"html text", Web_HtmlText, "<%=x%> & \"\xE9\x01", "&lt;%=x%&gt; &amp; &quot;&eacute; "},
        {"attribute", Web_HtmlAttr, "a\"b'c\r\n<d>", "a&quot;b&#39;c  &lt;d&gt;"},
        {"url attribute", Web_UrlAttr, "svy/a b\"?x=1&y=<%>\xE9",
         "svy/a%20b%22?x=1&amp;y=%3C%%3E%E9"},
        {"url in a script", Web_UrlText, "a&b\\c'", "a&b%5Cc%27"},
        {"script in an attribute", Web_JsAttrString, "it's\n\\ \"<%\r",
         "it\\'s\\n\\\\ &quot;&lt;%"},
        {"server string", Web_VbsString, "100%>90% \"<%x<!--\r\n",
         "100%\" & \">90% \"\"<\" & \"%x<\" & \"!--"},
        {"server comment", Web_VbsComment, "a\nb%>c<%d-->e\x01", "a?b% >c< %d- ->e?"},
        {"html comment", Web_HtmlComment, "--><!-- #include", "- -><!- - #include"},
        {"raw html", Web_RawHtml,
         "<b>ok</b><% x %><!-- #include file=\"c\" --><!-- note --><SCRIPT runat=server>",
         "<b>ok</b>&lt;% x %&gt;&lt;!-- #include file=\"c\" --><!-- note -->&lt;SCRIPT "
         "runat=server>"},
        {"configuration value", Web_CfgValue, "a\tb\r\nc\x01\"", "abc\""},
        {"quoted configuration value", Web_CfgQuoted, "say \"hi\"\r\n", "say \"\"hi\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.escape(c.in), c.out) << c.place;
}

} // namespace
