// The frame of the frame pages and the pause, error and resume pages.
#include "site_fixture.h"

namespace {

class Special : public SiteTest {
protected:
    // The frame alone, closed at once.
    std::string Frame(int code, int script, const SERVER_SITE* site, int page = 0, int login = 0,
                      int* result = nullptr) {
        // Run supplies the path, returns the text written there and passes the lambda's return
        // code on through result. Mind the order: Frame takes code, script and site first, the
        // writer takes page and login first.
        return Run(
            [&](const char* p) {
                WEB_OUT* out = nullptr;
                const int rc = Web_WritePageFrame31(web, p, &out, page, login, code, script, site);
                // Closing comes before the return and whatever rc is, so the file is finished when
                // Run reads it and a refused call takes the same way out.
                WebOut_Close(&out);
                return rc;
            },
            result);
    }
    std::string Error(const SERVER_SITE* site = nullptr) {
        return Run([&](const char* p) { return Web_WriteErrorPage31(web, p, &log, site); });
    }
};

TEST_F(Special, PagesAsGolden) {
    // The three writers share one signature, so a table of function pointers can drive them. The
    // error page is the one without a form.
    const struct {
        const char* golden;
        int (*write)(WEB_SETTINGS*, const char*, VSTR*, const SERVER_SITE*);
        const char* line;
        int forms;
    } cases[] = {
        {"frame_pause.asp", Web_WritePausePage31, "    Output Pause Page\r\n", 1},
        {"frame_error.asp", Web_WriteErrorPage31, "    Output Error Page\r\n", 0},
        {"frame_resume.asp", Web_WriteResumePage31, "    Output Resume Page\r\n", 1},
    };
    for (const auto& c : cases) {
        // The log gathers lines across calls; emptied here, it must hold exactly this page's line
        // afterwards.
        log.DeAlloc();
        const std::string page = Run([&](const char* p) { return c.write(web, p, &log, &own); });
        ExpectGolden(c.golden, page);
        EXPECT_EQ(Log(), c.line);
        // The golden text shows that the page is unchanged, while parsing it also finds bad
        // structure that a golden file could itself contain.
        const PARSED_PAGE parsed = ParsePage(page);
        EXPECT_EQ(parsed.errors, std::vector<std::string>{}) << c.golden;
        EXPECT_EQ(parsed.forms, c.forms) << c.golden;
    }
}

TEST_F(Special, FrameHeads) {
    const std::string css = "<link rel=\"stylesheet\" href=\"survey.css\" type=\"text/css\">";
    // Own server or no site: the script link; hosting: its placeholder.
    EXPECT_TRUE(Has(Frame(-2, 0, nullptr), css + "\r\n<script src=\"survey.js\"></script>\r\n"
                                                 "</head>\r\n"));
    EXPECT_TRUE(Has(Frame(-2, 0, &own), css + "\r\n<script src=\"survey.js\"></script>\r\n"));
    EXPECT_TRUE(Has(Frame(-2, 0, &hosted), css + "\r\n_KV_JS_INCLUDE_\r\n</head>\r\n"));
    // The static form (preview) has neither.
    web->flagsA |= WEB_A_STATIC_FORM;
    // The flag outranks the site: even a hosted one gets no placeholder.
    EXPECT_TRUE(Has(Frame(-2, 0, &hosted), css + "\r\n</head>\r\n"));
    // Cleared because the frames below expect the normal form.
    web->flagsA &= ~WEB_A_STATIC_FORM;
    // With the script flag no form: a script block holds the comments.
    const std::string script = Frame(-1, 1, nullptr);
    EXPECT_FALSE(Has(script, "<form"));
    EXPECT_TRUE(Has(script, "<%\r\n\r\n' Error page published from file"));
    EXPECT_FALSE(Has(script, "For correct script operation"));
    const std::string form = Frame(-3, 0, nullptr);
    EXPECT_TRUE(Has(form, "\r\n<form method=post action=\"/svy/survey.asp<%=WX_ActionQueryID( "
                          ")%>\">\r\n\r\n<%\r\n' Resuming page published"));
    // This remark goes with the form; the script frame above must not have it.
    EXPECT_TRUE(Has(form, "For correct script operation"));
}

TEST_F(Special, LoginFramePostsToTheAccessPage) {
    // Login 1 is entry 0 of the array. The test changes this record's name in place.
    LOGIN_REC* l = web->rptLogins[0];
    EXPECT_TRUE(Has(Frame(-4, 0, &own, 0, 1),
                    "\r\n<form method=post action=\"/svy/reports.asp\">\r\n\r\n<%\r\n' Report "
                    "Login 1 and Select form published"));
    // The first three cases keep a good name and give a login number that is refused. The last two
    // keep login 1 and spoil its name, since the name becomes part of the form's address:
    // "reports" gives /svy/reports.asp, so a path such as "../up" or an empty name is turned down.
    struct {
        int login;
        const char* name;
    } refused[] = {{0, "reports"}, {13, "reports"}, {2, "reports"}, {1, "../up"}, {1, ""}};
    for (const auto& c : refused) {
        // The old name is released before the new one is copied, both through Util(). For the
        // empty case no copy is made, and l->name keeps what FreeBlk returned.
        l->name = projutil::FreeBlk(&Util(), l->name);
        if (*c.name) l->name = projutil::DupStr(&Util(), c.name);
        int rc = 0;
        Frame(-4, 0, &own, 0, c.login, &rc);
        EXPECT_EQ(rc, MVERR_RANGE) << c.login << " " << c.name;
        EXPECT_EQ(FirstErr(), std::make_pair(0xD154, int(MVERR_RANGE)));
        Clear();
    }
    WEB_OUT* out = nullptr;
    // The address for the output is null here, which has its own code, apart from the range error
    // above.
    EXPECT_EQ(Web_WritePageFrame31(web, (dir + "x.asp").c_str(), nullptr, 0, 0, -2, 0, nullptr),
              MVERR_NULL_ARG);
    EXPECT_EQ(out, nullptr);
    Clear();
}

TEST_F(Special, EmptyNoticeGivesAnEmptyParagraph) {
    // Text 15 is the pause page's notice and 38 the error page's "Maint" notice. The paragraph
    // stays even without text, so the Case branch is still there.
    SetText(&web->notices, 15, "");
    SetText(&web->notices, 38, "");
    const std::string pause =
        Run([&](const char* p) { return Web_WritePausePage31(web, p, &log, nullptr); });
    EXPECT_TRUE(Has(pause, "<p></p>\r\n\r\n"));
    EXPECT_TRUE(Has(Error(), "            <% Case \"Maint\" %>\r\n            <p></p>\r\n"
                             "            <% Case \"Before\" %>\r\n"));
}

TEST_F(Special, TitleIsConvertedInEveryBranch) {
    SetText(&web->notices, 5, "Fish & <Chips> \"now\"");
    const std::string page = Error();
    const std::string html = "Fish &amp; &lt;Chips&gt; &quot;now&quot;";
    // The title appears in the head, in the control panel sentence and in the error exit line. The
    // last check makes sure that no unconverted copy is left elsewhere.
    EXPECT_TRUE(Has(page, "<title>" + html + "</title>"));
    EXPECT_TRUE(Has(page, "The Control Panel for the survey " + html));
    EXPECT_TRUE(Has(page, "      <p><b>Error exit from the " + html + " survey</b></p>"));
    EXPECT_FALSE(Has(page, "<Chips>"));
    // A title far beyond the sentence's old 1,000 bytes is kept whole.
    const std::string longTitle(1500, 'x');
    SetText(&web->notices, 5, longTitle.c_str());
    EXPECT_TRUE(Has(Error(), "for the survey " + longTitle));
}

TEST_F(Special, ErrorPageNoticesComeFromTheirTexts) {
    for (int n : {35, 36, 37, 38, 39, 40, 44, 45, 46})
        SetText(&web->notices, n, ("Notice " + std::to_string(n)).c_str());
    const std::string page = Error();
    size_t at = 0;
    // This is the order in which the page shows the notices, not their numeric order. The search
    // starts at the previous hit, so a notice that comes too early is not found.
    for (int n : {35, 44, 45, 46, 38, 39, 40, 36, 37}) {
        const size_t next = page.find("Notice " + std::to_string(n) + "<", at);
        EXPECT_NE(next, std::string::npos) << n;
        // After a miss, at is npos and the later searches fail too, so only the first failure
        // reported tells which notice is wrong.
        at = next;
    }
}

} // namespace
