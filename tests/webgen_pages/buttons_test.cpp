// Navigation buttons and hidden fields: the login block of page 1 by login
// method, report logins, the submit blocks, picture buttons and captions.
#include "pages_web_fixture.h"

namespace {

// Compares the navigation blocks of survey pages with exact pieces of markup. Each test lays out a
// small survey, sets the login method, flags or texts it is about, and then asks for a login block
// or a submit block. The blocks are written anew from web and its login record on each call, so a
// test can change one setting and call again to see its effect alone. Negative page numbers stand
// for special pages.
class Buttons : public PagesWebTest {
protected:
    // Puts one written question on each page and builds the pages once all are placed. The
    // questions take numbers 1 to pages, so those added later in a test follow on from there.
    void Survey(int pages) {
        for (int page = 1; page <= pages; ++page)
            Place(QstTile(AddQ(AddScale(SC_WRITTEN), "Q"), ENTRY_WRITE_IN), page, 0, 6000);
        BuildPages();
    }
    // The login block (login 0 on page 1, else report login n) or the
    // submit block of page p.
    std::string Login(int login = 0, int* result = nullptr) {
        return Html([&](WEB_OUT* o) { return Web_WriteLoginButtons31(web, o, login); }, result);
    }
    std::string Submit(int page) {
        return Html([&](WEB_OUT* o) { return Web_WriteSubmitButtons31(web, o, page); });
    }
    // Questions linked to the respondent login: the password setting's
    // question (the session question) and the check question.
    void LinkQuestions(int session, int check) {
        // A failed ASSERT leaves only this helper, which has to return void for that; the calling
        // test would go on.
        ASSERT_EQ(Login_SetPwdQst(web->login, session), 0);
        web->login->nameQuestion = int16_t(check);
    }
};

TEST_F(Buttons, PageOneOfMethodOne) {
    Survey(3);
    const std::string withPause = Login();
    // Page 1 holds two blocks in one server condition. The first, for a visitor who is not at the
    // login, has the pause button; the part after Else has the start button and names it as the
    // default for the Enter key. The chain of positions proves each piece lies in its own branch.
    const size_t notLogin = withPause.find("<% If WX_PageOneNotLogin( ) Then %>");
    const size_t pause = withPause.find("name=\"_PAUSEBTN\"");
    const size_t orElse = withPause.find("<% Else %>");
    const size_t start = withPause.find("name=\"_LI_ONEBTN\" value=\"Start\"");
    const size_t def = withPause.find("<input type=\"hidden\" name=\"_DEFSUBMIT\" "
                                      "value=\"_LI_ONEBTN\">");
    const size_t end = withPause.find("<% End If %>");
    EXPECT_TRUE(notLogin < pause && pause < orElse && orElse < start && start < def && def < end);
    EXPECT_TRUE(Has(withPause, "<td align=\"left\" width=\"50%\"><input type=\"submit\" "
                               "name=\"_NEXTBTN\" value=\"Next &gt;&gt;\"></td>"));
    // Without the pause button the next button's cell is centred.
    web->flagsA |= WEB_A_NO_PAUSE;
    const std::string noPause = Login();
    EXPECT_FALSE(Has(noPause, "_PAUSEBTN"));
    EXPECT_TRUE(Has(noPause, "            <tr>\r\n               <td align=\"center\"><input "
                             "type=\"submit\" name=\"_NEXTBTN\" value=\"Next &gt;&gt;\"></td>"));
    EXPECT_FALSE(Has(Submit(2), "_PAUSEBTN"));
    EXPECT_FALSE(Has(Submit(3), "_PAUSEBTN"));
}

TEST_F(Buttons, OnePageSurveyDefaultsToTheNextButton) {
    // With a single page the default is _LI_NEXTBTN, carried by a small spacer picture, where the
    // three-page survey above names _LI_ONEBTN.
    Survey(1);
    const std::string text = Login();
    EXPECT_TRUE(Has(text, "         <input type=\"hidden\" name=\"_DEFSUBMIT\" "
                          "value=\"_LI_NEXTBTN\">\r\n         <input type=\"image\" "
                          "src=\"wxspacer.gif\" name=\"_LI_NEXTBTN\">\r\n\r\n      <% End If "
                          "%>\r\n   </td>\r\n</tr>"));
}

TEST_F(Buttons, PictureButtonsOnTheLastPage) {
    Survey(3);
    web->flagsB |= WEB_B_IMAGE_BUTTONS;
    // Each button has four bytes, a 16-bit width followed by a 16-bit height, so button 6 starts
    // at byte 24.
    pbase::StoreI16(web->login->spare32 + 4 * 6, 90); // button 6: 90 x 24
    pbase::StoreI16(web->login->spare32 + 4 * 6 + 2, 24);
    const std::string text = Submit(3);
    // Only the finish button sets g_wassendans to true; the last-page and pause buttons set it to
    // false.
    EXPECT_TRUE(Has(text, "<input type=\"image\" onclick=\"g_wassendans=true;\" name=\"_NEXTBTN\" "
                          "src=\"wxbtn_survey_finished.gif\" align=\"middle\" width=\"90\" "
                          "height=\"24\" alt=\"Done, send finished answers\">"));
    EXPECT_TRUE(Has(text, "<input type=\"image\" onclick=\"g_wassendans=false;\" "
                          "name=\"_LASTBTN\" src=\"wxbtn_survey_endlast.gif\""));
    EXPECT_TRUE(Has(text, "<input type=\"image\" onclick=\"g_wassendans=false;\" "
                          "name=\"_PAUSEBTN\" src=\"wxbtn_survey_endpause.gif\""));
}

TEST_F(Buttons, CaptionsAndHoverTextsAreConverted) {
    Survey(3);
    ReplaceStrIdxPS(&web->buttonTexts, "Go \"<&", 2);
    // The list holds the captions of all buttons first and their hover texts after them, so the
    // hover text of button 2 lies WEB_BUTTONS places further on.
    ReplaceStrIdxPS(&web->buttonTexts, "a \"b\" <c>", 2 + WEB_BUTTONS);
    EXPECT_TRUE(Has(Submit(2), "name=\"_NEXTTBTN\" value=\"Go &quot;&lt;&amp;\">"));
    // A picture button has no visible caption, so the hover text becomes its alt text. An
    // unconverted quote there would end the attribute early.
    web->flagsB |= WEB_B_IMAGE_BUTTONS;
    EXPECT_TRUE(Has(Submit(2), "alt=\"a &quot;b&quot; &lt;c&gt;\">"));
    // The submit block consists of table rows, so it needs a table around it before it can be
    // parsed as a page.
    const PARSED_PAGE p = ParsePage("<table>" + Submit(2) + "</table>");
    EXPECT_EQ(p.errors, std::vector<std::string>{});
}

TEST_F(Buttons, MethodFiveWithEmptyTexts) {
    Survey(3);
    Method(5);
    const int pin = AddQ(AddScale(SC_WRITTEN));
    // The login refers to a question by number, here one that lies on no page.
    web->login->idQuestion = int16_t(pin);
    // Texts 0 and 2 are the ones whose cells are counted below, which gives the two matches.
    ReplaceStrIdxPS(&web->login->texts, "", 0);
    ReplaceStrIdxPS(&web->login->texts, "", 2);
    web->flagsA |= WEB_A_STATIC_FORM;
    const std::string text = Login();
    // A no-break space stands in each text cell.
    EXPECT_EQ(Count(text, "<td align=\"center\"><span class=\""), 2u);
    EXPECT_EQ(Count(text, ">&nbsp;</span></td>"), 2u);
    EXPECT_TRUE(Has(text, "<td width=\"30\" rowspan=\"3\">&nbsp;</td>"));
    EXPECT_TRUE(Has(text, "name=\"_LI_STARTBTN\" value=\"Start\""));
    EXPECT_TRUE(Has(text, "name=\"_LI_RESUMEBTN\" value=\"Resume\""));
}

TEST_F(Buttons, CheckCodeFirstOnPageOneAndTheReturningPage) {
    Survey(3);
    Method(4);
    // After the three questions of the survey these are numbers 4 and 5. The names built below put
    // "Q000" before the number, which holds for single digits only.
    const int pin = AddQ(AddScale(SC_WRITTEN)), check = AddQ(AddScale(SC_WRITTEN));
    LinkQuestions(pin, check);
    const std::string pinName = "name=\"Q000" + std::to_string(pin);
    const std::string checkName = "name=\"Q000" + std::to_string(check);
    for (int order : {0, 1}) {
        // Two bits from bit 17 hold the order of the fields. They are cleared first, so the value
        // of the previous round does not linger; 0 puts the PIN first and 1 the check code.
        web->login->flags = (web->login->flags & ~(3u << 17)) | uint32_t(order) << 17;
        for (const std::string& text : {Login(), Submit(-3)}) {
            // The visible fields follow the hidden ones of page 1.
            const size_t from =
                text.find("<% Else %>") == std::string::npos ? 0 : text.find("<% Else %>");
            const size_t p = text.find(pinName, from), c = text.find(checkName, from);
            ASSERT_NE(p, std::string::npos);
            ASSERT_NE(c, std::string::npos);
            EXPECT_EQ(c < p, order == 1) << order;
            // The second entry is the secret one.
            EXPECT_TRUE(Has(text.substr(std::max(p, c)), "type=\"password\"")) << order;
        }
    }
}

TEST_F(Buttons, ReportLogins) {
    Survey(3);
    // Login number 1 is entry 0 of this array.
    LOGIN_REC* r = web->rptLogins[0];
    ASSERT_NE(r, nullptr);
    // Bit 15: the respondent login's method (a fixed password) and layout,
    // with the report button.
    Method(2);
    r->flags |= 1u << 15;
    const std::string same = Login(1);
    EXPECT_TRUE(Has(same, "<!-- Login buttons -->"));
    EXPECT_TRUE(Has(same, "<input name=\"RPT_LOGIN_PWD\" type=\"password\" size=\"17\" "
                          "maxlength=\"200\" class=\"wxauto-input-text\">"));
    EXPECT_TRUE(Has(same, "name=\"_LI_ONEBTN\" value=\"Show Report\""));
    // The condition around page 1 belongs to the respondent's login and must not appear in a
    // report login.
    EXPECT_FALSE(Has(same, "WX_PageOneNotLogin"));
    // Without the bit the report login follows its own method, which the loop below sets on r.
    r->flags &= ~(1u << 15);
    // Methods without a layout: the table start and its end only.
    for (int m : {0, 8}) {
        Method(m, r);
        EXPECT_TRUE(Has(Login(1), "<!-- Login buttons -->\r\n<tr>\r\n   <td width=\"760\" "
                                  "colspan=\"3\">\r\n\r\n         <table cellspacing=\"0\" "
                                  "cellpadding=\"6\" border=\"0\" align=\"center\">\r\n"
                                  "         </table>\r\n   </td>\r\n</tr>"))
            << m;
    }
    Method(7, r);
    // Two different refusals give the same code: a method that a report login cannot have, and a
    // login number beyond the range. Clear stands between them so that the second starts without
    // the first error.
    int rc = 0;
    Login(1, &rc);
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
    Login(13, &rc);
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
}

TEST_F(Buttons, LoginFieldsOfTheMethod) {
    Survey(3);
    Method(3);
    // The arguments after the kind are two switches, hidden and secret. The result code goes out
    // through rc, while the text is returned.
    const auto field = [&](int kind, int hidden, int secret, int* rc) {
        return Html([&](WEB_OUT* o) { return Web_WriteLoginField31(web, o, kind, hidden, secret); },
                    rc);
    };
    int rc = 0;
    // A kind the method does not use, and a live field without its question.
    field(WEB_FIELD_PASSWORD, 0, 0, &rc);
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
    field(WEB_FIELD_PIN, 0, 1, &rc);
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
    // In the static preview no question is needed and the field gets the general name RID, so the
    // call that failed just above now succeeds.
    web->flagsA |= WEB_A_STATIC_FORM;
    EXPECT_EQ(field(WEB_FIELD_PIN, 0, 1, &rc), "<input name=\"RID\" type=\"password\" size=\"17\" "
                                               "maxlength=\"200\" class=\"wxauto-input-text\">");
    EXPECT_EQ(field(WEB_FIELD_PIN, 1, 0, &rc), ""); // hidden: not in the preview
    web->login->flags |= 1u << 19;                  // entries as plain text
    // The secret switch is still on, but the login flag wins and the type becomes text. The blank
    // before the closing bracket is part of the expected output.
    EXPECT_EQ(field(WEB_FIELD_PIN, 0, 1, &rc), "<input name=\"RID\" type=\"text\" size=\"17\" "
                                               "maxlength=\"200\" class=\"wxauto-input-text\" >");
}

TEST_F(Buttons, PauseAndReturningPages) {
    Survey(3);
    // Code -2 is the pause page and -3 the page for returning respondents.
    const std::string pause = Submit(-2);
    EXPECT_TRUE(Has(pause, "<input type=\"hidden\" name=\"_THISPAGE\" value=\"PAGE_PAUSE\">"));
    EXPECT_TRUE(Has(pause, "name=\"_CONTINUENOWBTN\" value=\"Continue Now\""));
    Method(1);
    // The returning page offers both ways on, resuming the old survey or starting a new one, even
    // when the method needs no entry field.
    const std::string back = Submit(-3);
    EXPECT_FALSE(Has(back, "<input name=")); // method 1 asks for nothing
    EXPECT_TRUE(Has(back, "name=\"_RTNG_RESUMEBTN\" value=\"Resume\""));
    EXPECT_TRUE(Has(back, "name=\"_RTNG_NEWBTN\" value=\"New Survey\""));
    EXPECT_TRUE(Has(back, "This is my survey to be continued"));
    // The first page and other codes have no submit block.
    EXPECT_EQ(Submit(1), "");
    EXPECT_EQ(Submit(-1), "");
}

} // namespace
