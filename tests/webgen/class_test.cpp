// The class-form converter of the paged survey pages.
#include <string>

#include "webgen/web_class.h"
#include "webgen/web_paths.h"
#include "webgen_fixture.h"

namespace {

// The codes are std::string objects, so text is joined to them with +. Written into one literal, a
// following letter such as B would be taken as a further hex digit of \x19.
const std::string kBoldOn = "\xFF\x19", kBoldOff = "\xFF\x11";

// Both styles share face and size and differ in bold. The same code can therefore change one of
// them and mean nothing to the other.
class ClassForm : public WebgenTest {
protected:
    // The base SetUp runs first because web and paged are used here. If the ASSERT on WebCss_Begin
    // fails, GoogleTest skips the test body, so no conversion runs against a registry that was not
    // begun.
    void SetUp() override {
        WebgenTest::SetUp();
        SetStyle(1, "Question Text", 5, 240);
        SetStyle(2, "Bold Label", 5, 240, TXSTY_BOLD);
        // ReplaceStrIdxPS gets the address of a local pointer and may change it, so the result is
        // stored back in web->notices. Text 5 is the survey title, and its & shows whether the
        // title is encoded when it replaces a marker.
        PACKEDSTR* texts = web->notices;
        ReplaceStrIdxPS(&texts, "Fall & Winter", 5);
        web->notices = texts;
        ASSERT_EQ(WebCss_Begin(WebCss_Reg(), &paged), 0);
    }
    // Note the order: form, digits, style here, but style, digits, form in the converter. The
    // buffer is not initialised, so the returned string relies on the converter writing its zero
    // even when the text is empty.
    std::string Convert(const std::string& text, int form = 0, int digits = 0, int style = 1) {
        char out[800];
        WEB_OUTCUR cur{out, sizeof out, 0, 0};
        Web_PtcToClassHtml(&paged, text.c_str(), &cur, style, digits, form);
        return out;
    }
    // Fits style 1 in form 0 only; the other quote forms are spelled out in the tests.
    static std::string Span(const std::string& inner) {
        return "<span class=\"question-text\">" + inner + "</span>";
    }
};

TEST_F(ClassForm, QuoteFormsBreaksAndParagraphs) {
    // Form 0 writes plain quotes, form 1 doubles them and form 2 joins them in with Chr(34). One
    // line end gives <br>; two or more give one new paragraph, so three \r in a row still open a
    // single <p>. A format change is written only when a letter follows it: bold on and off at
    // once leaves no span, and bold before a paragraph break opens inside the new paragraph. In a
    // run of blanks the first stays and the others become &nbsp;, as does a blank that starts a
    // line.
    struct {
        std::string text;
        int form;
        std::string html;
    } cases[] = {
        {"Hi", 0, Span("Hi")},
        {"Hi", 1, "<span class=\"\"question-text\"\">Hi</span>"},
        {"Hi", 2, "<span class=\" & Chr(34) & \"question-text\" & Chr(34) & \">Hi</span>"},
        {"A" + kBoldOn + "B", 0, Span("A<span style=\" font-weight: bold;\">B</span>")},
        {"A" + kBoldOn + kBoldOff + "B", 0, Span("AB")},
        {"A\r\nB", 0, Span("A\r\n<br>B")},
        {"A\r\n\r\nB", 0,
         "<span class=\"question-text\">A</span>\r\n<p class=\"question-text\">B\r\n</p>"},
        {"A\r\rB\r\r\rC", 0,
         "<span class=\"question-text\">A</span>\r\n<p class=\"question-text\">B\r\n</p>\r\n<p "
         "class=\"question-text\">C\r\n</p>"},
        // Inside an ASP string: no line ends.
        {"A\r\nB", 1, "<span class=\"\"question-text\"\">A<br>B</span>"},
        {"A\r\n\r\nB", 1,
         "<span class=\"\"question-text\"\">A</span><p class=\"\"question-text\"\">B</p>"},
        {"A" + kBoldOn + "\r\rB", 0,
         "<span class=\"question-text\">A</span>\r\n<p class=\"question-text\"><span "
         "style=\" font-weight: bold;\">B</span>\r\n</p>"},
        {"a  b", 0, Span("a &nbsp;b")},
        {"a   b", 0, Span("a &nbsp;&nbsp;b")},
        {"a \r\n b", 0, Span("a \r\n<br>&nbsp;b")},
        {"<\"&\">", 1, "<span class=\"\"question-text\"\">&lt;&quot;&amp;&quot;&gt;</span>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Convert(c.text, c.form), c.html) << c.text;
        EXPECT_EQ(Errors(), 0);
        // The current style lives in the shared registry and outlasts the call. Left set, it would
        // carry over into the next case.
        EXPECT_EQ(WebCss_Reg()->curStyle, nullptr);
    }
}

// Into any room that takes the opening tag, the text is the front of what a
// room large enough takes (the terminator always fits), and a room too small
// is told.
TEST_F(ClassForm, ASmallRoomTakesTheFrontOfTheText) {
    // The text mixes a double blank, characters that grow into entities and a marker. With digits
    // 0 the marker stays plain text.
    const std::string text = "Plain words  and <more> \"words\" & _ANSWER_Q7_ at the end";
    const std::string whole = Convert(text);
    ASSERT_EQ(whole, Span("Plain words &nbsp;and &lt;more&gt; &quot;words&quot; &amp; "
                          "_ANSWER_Q7_ at the end"));
    // The opening tag is 28 characters long, so the loop starts at room 29, the tag and its zero.
    // The whole text is 116 characters and the last room is 117, the first that holds everything.
    const int tag = int(Span("").size() - std::string("</span>").size());
    for (int room = tag + 1; room <= int(whole.size()) + 1; ++room) {
        // The filler is not zero, so a missing terminator shows: find gives npos, got takes the
        // full room, and the size check below fails.
        std::string out(size_t(room), '\x7F');
        WEB_OUTCUR cur{out.data(), room, 0, 0};
        Web_PtcToClassHtml(&paged, text.c_str(), &cur, 1, 0, 0);
        const std::string got = out.substr(0, out.find('\0'));
        EXPECT_EQ(got, whole.substr(0, got.size())) << room;
        EXPECT_LT(got.size(), size_t(room)) << room;
        // The terminator needs a byte of its own, so a room of exactly whole.size() is still too
        // small and must set full.
        EXPECT_EQ(cur.full != 0, room <= int(whole.size())) << room;
        Errors();
    }
}

TEST_F(ClassForm, RunsOfOwnFormatting) {
    // The inline span names just what differs from the class: bold off in the bold style gives
    // font-weight: normal. Size digits 200 give 32px, but 900 gives 96px, not the 144px of the
    // same ratio. Colour digits run blue, green, red, so 0000FF comes out as #FF0000. The literals
    // are split because the digits would otherwise join the hex escape before them.
    struct {
        std::string text;
        int style;
        std::string span;
    } cases[] = {
        {"\xFF\x83"
         "200",
         1, "<span style=\" font-size: 32px;\">"},
        {"\xFF\x83"
         "900",
         1, "<span style=\" font-size: 96px;\">"},
        {"\xFF\x73"
         "003",
         1, "<span style=\"font-family: Times New Roman,Times,serif; \">"},
        {"\xFF\xC3"
         "0000FF",
         1, "<span style=\" color: #FF0000;\">"},
        {"\xFF\x39\xFF\x29", 1,
         "<span style=\" font-style: italic; text-decoration: underline;\">"},
        {kBoldOff, 2, "<span style=\" font-weight: normal;\">"},
    };
    for (const auto& c : cases) {
        const std::string cls = c.style == 1 ? "question-text" : "bold-label";
        // The text ends while the formatting is still on, so two end tags are due, the inline
        // span's and then the class span's.
        EXPECT_EQ(Convert("A" + c.text + "B", 0, 0, c.style),
                  "<span class=\"" + cls + "\">A" + c.span + "B</span></span>")
            << c.text;
    }
    // Back to the style itself: the inline span closes.
    EXPECT_EQ(Convert("A" + kBoldOn + "B" + kBoldOff + "C"),
              Span("A<span style=\" font-weight: bold;\">B</span>C"));
}

TEST_F(ClassForm, ServerMarkers) {
    const int box = ScaleOfKind(SC_CHECKBOX), rating = ScaleOfKind(SC_RATING);
    // Zero is what the expected calls carry for questions that are not checkboxes. A box of 0
    // would make the two outcomes look alike.
    ASSERT_GT(box, 0);
    ASSERT_GT(rating, 0);
    ASSERT_EQ(Qst_Count(Qst_ProjectStore()), 0);
    // The checkbox question stands between two rating questions, so a lookup that is off by one
    // would give 0 instead of box.
    AddQuestions(6, rating);
    AddQuestions(7, box);
    AddQuestions(8, rating);
    // The digits argument is the width the question number is padded to: 7 with 4 gives Q0007, 99
    // with 2 gives Q99. With digits 0 the answer and respondent markers stay as text, while the
    // title marker is replaced even then. The Q7O case keeps its letter after the padded number
    // and passes 0 for the scale.
    const std::string q7 = "<%= WX_AnswerForHtml(\"Q0007\"," + std::to_string(box) + ") %>";
    struct {
        std::string text;
        int digits;
        std::string inner;
    } cases[] = {
        {"_ANSWER_Q7_", 4, q7},
        {"_ANSWER_Q7O_", 4, "<%= WX_AnswerForHtml(\"Q0007O\",0) %>"},
        {"_ANSWER_Q8_", 4, "<%= WX_AnswerForHtml(\"Q0008\",0) %>"},
        {"_ANSWER_Q99_", 2, "<%= WX_AnswerForHtml(\"Q99\",0) %>"},
        {"_ANSWER_Q7_", 0, "_ANSWER_Q7_"},
        {"_ANSWER_Qz", 3, "<%= WX_AnswerForHtml(\"Q000\",0) %>_ANSWER_Qz"},
        {"a _ANSWER_Q7_ b", 4, "a " + q7 + " b"},
        {"_SERVER_SET_RID", 4, "<%= WX_GetRespondentID( ) %>"},
        {"_SERVER_SET_RPT_FORMS", 1, "<%= WX_ReportGetForms( ) %>"},
        {"_SERVER_SET_RPT_FIRST", 1, "<%= WX_ReportGetStartDate( ) %>"},
        {"_SERVER_SET_RPT_LAST", 1, "<%= WX_ReportGetEndDate( ) %>"},
        {"_SERVER_SET_ERR_CODE", 1, "<%= WX_GetErrExitNum( ) %>"},
        {"_SERVER_SET_RID", 0, "_SERVER_SET_RID"},
        {"[_SERVER_SET_SVY_TITLE]", 0, "[Fall &amp; Winter]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.text, 0, c.digits), Span(c.inner)) << c.text;
    // Form 1 doubles the quotes inside the server call as well as those of the tag.
    EXPECT_EQ(Convert("_ANSWER_Q7_", 1, 4),
              "<span class=\"\"question-text\"\"><%= WX_AnswerForHtml(\"\"Q0007\"\"," +
                  std::to_string(box) + ") %></span>");
    // The preview's static form keeps the server markers as text; the title
    // is still replaced.
    web->flagsA |= WEB_A_STATIC_FORM;
    // Digits is 4, which would normally turn the markers into calls, so the flag alone is what
    // keeps them as text.
    EXPECT_EQ(Convert("_SERVER_SET_RID _ANSWER_Q7_ _SERVER_SET_SVY_TITLE", 0, 4),
              Span("_SERVER_SET_RID _ANSWER_Q7_ Fall &amp; Winter"));
}

TEST_F(ClassForm, RefusalsBadCodesAndFullOutput) {
    char out[64] = "x";
    WEB_OUTCUR cur{out, sizeof out, 0, 0};
    // The cases spoil one argument at a time: the document, the room, the digits, the form, and
    // last a null document, which has its own code 0xD003.
    struct {
        DOCUMENT* doc;
        int room, digits, form;
        int err;
    } refusals[] = {
        {&plain, 64, 0, 0, 0xD005}, {&paged, 9, 0, 0, 0xD005},   {&paged, 64, 6, 0, 0xD005},
        {&paged, 64, 0, 3, 0xD005}, {nullptr, 64, 0, 0, 0xD003},
    };
    for (const auto& r : refusals) {
        cur = {out, r.room, 0, 0};
        EXPECT_EQ(Web_PtcToClassHtml(r.doc, "x", &cur, 1, r.digits, r.form), 0);
        EXPECT_EQ(FirstErr(), std::make_pair(0xD1A1, r.err));
        // Without this, FirstErr would still report the previous case's error.
        Clear();
    }
    // The arguments are ones the converter otherwise accepts, so the refusal comes from the survey
    // mode.
    Web_SetSurveyMode(web, 4);
    cur = {out, 64, 0, 0};
    Web_PtcToClassHtml(&paged, "x", &cur, 1, 0, 0);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1A1, 0xD005));
    Clear();
    // The mode stays set in web. Left at 4, the conversions below would be refused as well.
    Web_SetSurveyMode(web, 8);

    // A 0xFF of no known code is a letter; the control byte a blank.
    EXPECT_EQ(Convert("a\xFF\x05"
                      "b"),
              Span("a&yuml; b"));
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Convert(""), "");
    // The room runs out: the output stops with its zero, nothing closed.
    cur = {out, 36, 0, 0};
    // Room 36 holds the 28 characters of the tag, 7 of the text and the zero, which is why the
    // output ends at "Hi ther".
    Web_PtcToClassHtml(&paged, "Hi there, everyone", &cur, 1, 0, 0);
    EXPECT_STREQ(out, "<span class=\"question-text\">Hi ther");
    EXPECT_EQ(cur.full, 1);
    EXPECT_EQ(Errors(), 0);
    // The registry steps need a current style.
    EXPECT_EQ(WebCss_CloseAll(WebCss_Reg(), &cur), 0xD011);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD1BB, 0xD011));
    Clear();
}

TEST_F(ClassForm, WriterThroughTheOutput) {
    const std::string path = dir + "p.asp";
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    EXPECT_EQ(Web_WritePtcClass(&paged, out, 1, "One", 0), 0);
    EXPECT_EQ(Web_WritePtcClass(&paged, out, 1, "", 0), 0);
    EXPECT_EQ(Web_WritePtcClass(&paged, out, 1, "x\xFF\x05", 0), 0);
    // Encoded as &amp; the text grows to 250,000 bytes. The call returns 3 and adds nothing to the
    // file, and the output stays usable for the next write.
    EXPECT_EQ(Web_WritePtcClass(&paged, out, 1, std::string(50000, '&').c_str(), 0), 3);
    EXPECT_EQ(Web_WritePtcClass(&paged, out, 2, "Two", 0), 0);
    EXPECT_EQ(WebOut_Close(&out), 0);
    // The pieces follow one another with no separator, and neither the empty text nor the
    // oversized one leaves a trace.
    EXPECT_EQ(ReadFile(path),
              Span("One") + Span("x&yuml; ") + "<span class=\"bold-label\">Two</span>");
}

} // namespace
