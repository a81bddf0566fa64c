// The main survey page, the index and service pages and the control-panel
// page: golden pages, the variants by site, popup mode, cookie and throttle,
// and hostile texts that must stay one VBScript string each.
#include "site_fixture.h"

namespace {

// Checks the text of the survey's main, index, service, control-panel and report access pages, and
// the log lines written with them. Main and Index go through Run, which deletes the old file,
// calls the writer and returns the new text, to be compared with a golden file or searched for
// exact fragments, line ends included. Tests steer the writers by changing flags, notice texts and
// site settings on the shared web, own and hosted objects. Such a change lasts until the test
// ends, so later checks in a test build on earlier ones.
class SitePages : public SiteTest {
protected:
    // redirect is the address for throttled respondents, null for none. With rc null, Run itself
    // expects a result of 0, so a test of a refusal must pass rc.
    std::string Main(const SERVER_SITE* site, const char* redirect = nullptr, int* rc = nullptr) {
        return Run([&](const char* p) { return Web_WriteMainPage31(web, p, &log, site, redirect); },
                   rc);
    }
    // A nonzero plain asks for the index without server includes, which is written here without a
    // site.
    std::string Index(int plain, const SERVER_SITE* site = nullptr) {
        return Run([&](const char* p) { return Web_WriteIndexPage31(web, p, plain, &log, site); });
    }
    // The mode sits in bits 26 to 28 of flagsB. The old mode is cleared before the new one is put
    // in; otherwise going from 1 to 2 would leave 3.
    void Popup(int mode) { web->flagsB = (web->flagsB & ~(7u << 26)) | (uint32_t(mode) << 26); }
    // The line of the text that holds part.
    static std::string LineWith(const std::string& text, const std::string& part) {
        const size_t at = text.find(part);
        if (at == std::string::npos) return "";
        const size_t start = text.rfind('\n', at);
        return text.substr(start == std::string::npos ? 0 : start + 1,
                           text.find('\r', at) - (start == std::string::npos ? 0 : start + 1));
    }
};

TEST_F(SitePages, MainPageOfAnOwnServerAsGolden) {
    // Setting 7 of a site names its custom script module, as a path below the library folder.
    SiteText(&own, 7, "custom/WX_Mine.asp");
    ExpectGolden("site_main.asp", Main(&own));
    EXPECT_EQ(Log(), "    Output Main Survey Page\r\n");
}

TEST_F(SitePages, MainPageCases) {
    // Without the custom module the library's own is included.
    std::string page = Main(&own);
    EXPECT_TRUE(Has(page, "<!-- #include Virtual=\"/wxlib/WX_Custom_C1F.asp\" -->\r\n<%"));
    // Three numbered cases, one for each survey page, and four fixed ones, the pause and error
    // pages among them: 3 + 4 = 7.
    EXPECT_EQ(Count(page, "<% Case "), 7u);
    EXPECT_TRUE(Has(page, "<% Case PAGE_PAUSE %>\r\n            <!-- #include "
                          "File=\"survey-pause.asp\" -->\r\n"));
    // The no-pause bit leaves the pause case out.
    web->flagsA |= WEB_A_NO_PAUSE;
    page = Main(&own);
    EXPECT_FALSE(Has(page, "PAGE_PAUSE"));
    EXPECT_FALSE(Has(page, "survey-pause.asp"));
    EXPECT_EQ(Count(page, "<% Case "), 6u);
    // A hosting site: the placeholder alone, its folder as the last argument.
    page = Main(&hosted);
    EXPECT_TRUE(Has(page, "<!-- _KV_LIBINCLUDES_SVY_ -->\r\n<%\r\n' Main Respondent ASP page"));
    EXPECT_FALSE(Has(page, "#include Virtual"));
    // The arguments before the folder are the two throttle texts, empty because this test sets
    // none, and the survey title from notice 5.
    EXPECT_TRUE(Has(page, "\"\", \"\", \"Visitor survey\", \"kv77\") Then\r\n"));
}

TEST_F(SitePages, OnePageSurveyHasOneNumberedCase) {
    PAGE_LIST* l = Doc_GetPageList(&paged);
    // Only the count is lowered; the three pages SetUp built stay in place. The writer must
    // therefore go by the count, which gives 1 + 4 = 5 cases.
    l->pages = 1;
    const std::string page = Main(&own);
    EXPECT_TRUE(Has(page, "<% Case 1 %>\r\n            <!-- #include File=\"survey-1.asp\" -->"));
    EXPECT_FALSE(Has(page, "<% Case 2 %>"));
    EXPECT_EQ(Count(page, "<% Case "), 5u);
}

TEST_F(SitePages, ThrottleRedirectJoiners) {
    const struct {
        const char* address;
        const char* call;
    } cases[] = {
        {"http://x.org/full", "Response.Redirect(\"http://x.org/full?THROTTLE=T\")"},
        {"http://x.org/full?", "Response.Redirect(\"http://x.org/full?THROTTLE=T\")"},
        {"http://x.org/f?a=1", "Response.Redirect(\"http://x.org/f?a=1&THROTTLE=T\")"},
        {"http://x.org/f?a=1?", "Response.Redirect(\"http://x.org/f?a=1?&THROTTLE=T\")"},
    };
    // The joiner depends on the first question mark. Without one "?" is added, with one at the
    // very end nothing, and with anything after it "&". The last address also ends in "?", but
    // that is its second, so it still gets "&".
    for (const auto& c : cases) {
        const std::string page = Main(&own, c.address);
        EXPECT_TRUE(Has(page, "%>\r\n   <% " + std::string(c.call) + " %>\r\n<%\r\nElse\r\n"))
            << c.address;
        // The redirect takes the place of the error page's include in the throttled branch, so one
        // mention is left. Without an address the branch has that include instead.
        EXPECT_EQ(Count(page, "survey-error.asp"), 1u) << c.address; // the Case only
    }
    // Without an address the throttled branch includes the error page.
    EXPECT_TRUE(Has(Main(&own), "%>\r\n   <!-- #include File=\"survey-error.asp\" -->\r\n<%\r\n"
                                "Else\r\n"));
}

TEST_F(SitePages, HostileTextsStayOneVbscriptString) {
    // A VBScript string ends at a lone quote and cannot run over a line end, so the writers must
    // double the quotes and drop the line breaks.
    SetText(&web->notices, 5, "The \"best\"\r\nsurvey");
    SetText(&web->notices, 30, "to\"\r\n");
    SetText(&web->notices, 31, "\"from");
    // The flag makes the writers pass on notices 30 and 31; without it the texts would be left out
    // and nothing would be tested.
    web->flagsC |= WEB_C_THROTTLE;
    SiteText(&hosted, SITE_UPLOAD_FOLDER, "kv\"77");
    // Notice 30 is to, a quote and a line break. The break goes and the quote is doubled, so with
    // the closing quote three stand in a row after to.
    const char* const throttle =
        "If WX_Throttle(\"/srv/data/\", \"survey\", _\r\n"
        "             \"to\"\"\", \"\"\"from\", \"The \"\"best\"\"survey\", "
        "\"kv\"\"77\") Then\r\n";
    EXPECT_TRUE(Has(Main(&hosted, "http://x.org/a\"b\r\n"), throttle));
    // The line break at the end of the address must go before the query is joined on, or
    // THROTTLE=T would land on a new line.
    EXPECT_TRUE(Has(Main(&hosted, "http://x.org/a\"b\r\n"),
                    "Response.Redirect(\"http://x.org/a\"\"b?THROTTLE=T\")"));
    const std::string index = Index(0, &hosted);
    EXPECT_TRUE(Has(index,
                    "If Not WX_IndexOnlyRsp(\"/srv/data/\", \"survey\", \"The "
                    "\"\"best\"\"survey\", _\r\n             \"to\"\"\", \"\"\"from\", _\r\n"));
    // The same title in HTML follows other rules: quotes become entities and the line break may
    // stay.
    EXPECT_TRUE(Has(index, "<title>The &quot;best&quot;\r\nsurvey</title>"));
    const std::string cp =
        Run([&](const char* p) { return Web_WriteControlPanel31(web, p, &log); });
    EXPECT_TRUE(Has(cp, "g_sThrottleTo = \"to\"\"\"\r\ng_sThrottleFrom = \"\"\"from\"\r\n"));
}

TEST_F(SitePages, CustomModuleMustStayBelowTheLibrary) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"", true},
        {"WX_Mine.asp", true},
        {"sub/dir/Mine-2.ASP", true},
        {"sub\\Mine.asp", true},
        {"../x.asp", false},
        {"sub/../x.asp", false},
        {"/x.asp", false},
        {"\\x.asp", false},
        {"sub//x.asp", false},
        {"x.txt", false},
        {".asp", false},
        {"a b.asp", false},
        {"x\".asp", false},
        {"x.asp\" -->", false},
    };
    // An accepted name is empty, or a relative path with single separators of either kind, no ".."
    // step and a named file ending in .asp in any case. Spaces and quotes are refused: the last
    // name would close the include comment and put its own text into the page.
    for (const auto& c : cases) {
        char msg[WEB_MSG_SIZE] = {};
        EXPECT_EQ(Web_CheckCustomModule(c.name, msg, sizeof msg), c.ok) << c.name;
        // The message buffer is zeroed on each pass, so text in it can only come from this name.
        // It must stay empty exactly when the name is accepted.
        EXPECT_EQ(*msg == 0, c.ok) << c.name;
        if (!c.ok) EXPECT_TRUE(Has(msg, "Custom script")) << c.name;
    }
    // The main page and the report access page refuse it and write nothing.
    SiteText(&own, 7, "../x.asp");
    int rc = 0;
    // Passing rc keeps Run from expecting success. The empty text shows that the refusal came
    // before any of the page was written.
    EXPECT_EQ(Main(&own, nullptr, &rc), "");
    EXPECT_EQ(rc, MVERR_RANGE);
    EXPECT_EQ(FirstErr(), std::make_pair(0xD128, int(MVERR_RANGE)));
    // A pending error stops the writers, so it has to be cleared before the next page is tried.
    Clear();
    EXPECT_TRUE(Has(Log(), "    Custom script"));
    EXPECT_EQ(Run(
                  [&](const char* p) {
                      return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log, &own);
                  },
                  &rc),
              "");
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
    // A hosting site includes no module, so its text does not matter.
    SiteText(&hosted, 7, "../x.asp");
    EXPECT_TRUE(Has(Main(&hosted), "_KV_LIBINCLUDES_SVY_"));
}

TEST_F(SitePages, ServerIndexAsGolden) {
    // Mode 2 opens the survey in a window by script, and the cookie flag puts a period into the
    // index call, so the golden page covers both.
    Popup(2);
    web->flagsA |= WEB_A_COOKIE;
    const std::string page = Index(0, &own);
    ExpectGolden("site_index.asp", page);
    // The parser reads the script's document.write texts as markup: their
    // end tags are all it finds.
    for (const std::string& e : ParsePage(page).errors)
        EXPECT_TRUE(Has(e, "Unexpected end tag : p")) << e;
    EXPECT_EQ(Log(), ""); // the index pages write no log line
}

TEST_F(SitePages, IndexVariants) {
    // The plain index: no language line, no include, the query call in U.
    Popup(1);
    std::string plain = Index(1);
    for (const char* absent : {"@LANGUAGE", "Option Explicit", "#include", "<script", "_KV_"})
        EXPECT_FALSE(Has(plain, absent)) << absent;
    EXPECT_EQ(
        plain.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n\r\n   "
                    "<html>\r\n",
                    0),
        0u);
    // Popup mode 1 needs no script: the page has an empty body and refreshes at once to the
    // survey.
    EXPECT_TRUE(Has(plain, "<meta http-equiv=\"refresh\" content=\"0; "
                           "URL=/svy/survey.asp<%=WX_ActionQueryID( )%>\">\r\n      </head>\r\n"
                           "      <body>\r\n      </body>\r\n   </html>\r\n"));
    EXPECT_EQ(ParsePage(plain).errors, std::vector<std::string>{});
    // Popup modes 2 and 3 differ in the menu bar alone; the plain index's
    // script and link carry U.
    Popup(2);
    const std::string two = Index(1);
    Popup(3);
    std::string three = Index(1);
    EXPECT_TRUE(Has(two, "menubar=yes,"));
    // The 11 characters are the length of "menubar=no,". Once they are swapped, the whole pages
    // must match, so a difference anywhere else fails. If the text were missing, replace would
    // throw and fail the test as well.
    three.replace(three.find("menubar=no,"), 11, "menubar=yes,");
    EXPECT_EQ(three, two);
    EXPECT_TRUE(Has(two, "var w = window.open(\"/svy/survey.asp<%=WX_ActionQueryID( )%>\",\r\n"
                         "         \"survey_Survey\",\r\n"));
    EXPECT_TRUE(Has(two, "<A href=\"/svy/survey.asp<%=WX_ActionQueryID( )%>\">Click here</A>"));
    // Cookie period and throttle texts of the server index.
    SetText(&web->notices, 30, "T30");
    SetText(&web->notices, 31, "T31");
    const struct {
        uint32_t cookie, throttle;
        const char* args;
    } cases[] = {
        {0, 0, "             \"\", \"\", _\r\n             \"/svy/survey.asp\", 0, \"\") Then"},
        {WEB_A_COOKIE, 0,
         "             \"\", \"\", _\r\n             \"/svy/survey.asp\", 52, \"\") Then"},
        {WEB_A_COOKIE, WEB_C_THROTTLE,
         "             \"T30\", \"T31\", _\r\n             \"/svy/survey.asp\", 52, \"\") Then"},
    };
    // Each pass clears its two bits before setting them, so no case depends on the one before.
    // Notices 30 and 31 are set throughout, which shows that the flag alone decides whether they
    // are passed. The number is 0 without the cookie flag and 52 with it.
    for (const auto& c : cases) {
        web->flagsA = (web->flagsA & ~WEB_A_COOKIE) | c.cookie;
        web->flagsC = (web->flagsC & ~WEB_C_THROTTLE) | c.throttle;
        EXPECT_TRUE(Has(Index(0, &own), c.args)) << c.args;
    }
    const std::string kv = Index(0, &hosted);
    EXPECT_TRUE(Has(kv, "<!-- _KV_LIBINCLUDES_IDX_ -->\r\n\r\n<%\r\nIf Not WX_IndexOnlyRsp("));
    // The last pass of the loop left the cookie flag on, hence 52 here too.
    EXPECT_TRUE(Has(kv, ", 52, \"kv77\") Then\r\n"));
}

TEST_F(SitePages, ServicePagesBySiteKind) {
    const std::string d = dir + "survey-zq-download.asp", pre = dir + "kv-pre-upload.asp",
                      utc = dir + "svr-local-to-utc.asp", cp = dir + "survey-cp-download.asp";
    // A hosting publish: the pre-upload page, no control-panel download.
    EXPECT_EQ(Web_WriteServicePages31(web, d.c_str(), pre.c_str(), utc.c_str(), "", &log, &hosted),
              0);
    // The listing takes in the whole folder, so a page too many fails as surely as a missing one.
    // held.zq5 is not among the paths given to the writer.
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"held.zq5", "kv-pre-upload.asp", "survey-zq-download.asp",
                                        "svr-local-to-utc.asp"}));
    EXPECT_EQ(Log(), "    Output Zentriq Download Page\r\n    Output Server Local-To-Utc Page\r\n"
                     "    Output Kestrova Upload Page\r\n");
    const std::string head = "<% @LANGUAGE=\"VBScript\" ENABLESESSIONSTATE=False %>\r\n<% Option "
                             "Explicit %>\r\n\r\n<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 "
                             "Transitional//EN\">\r\n\r\n";
    EXPECT_EQ(ReadFile(pre), head + "<!-- _KV_LIBINCLUDES_DNLD_ -->\r\n\r\n<%\r\nWX_PreUpload "
                                    "\"/srv/data/\"\r\n%>\r\n");
    // The first publish's pages are removed so that the second listing can show only what the
    // second call writes.
    for (const std::string& f : {d, pre, utc})
        std::remove(f.c_str());
    // An own server: the control-panel download, no pre-upload page.
    log.DeAlloc();
    // The page a site kind does not get has no usable path: null for the pre-upload page here, an
    // empty string for the control-panel download above. The log was emptied first, so it holds
    // this call's lines alone.
    EXPECT_EQ(Web_WriteServicePages31(web, d.c_str(), nullptr, utc.c_str(), cp.c_str(), &log, &own),
              0);
    EXPECT_EQ(Listing(),
              (std::vector<std::string>{"held.zq5", "survey-cp-download.asp",
                                        "survey-zq-download.asp", "svr-local-to-utc.asp"}));
    EXPECT_EQ(Log(), "    Output Zentriq Download Page\r\n    Output Control Panel Download "
                     "Page\r\n    Output Server Local-To-Utc Page\r\n");
    // From here on own is this text and hides the fixture's site of the same name, so calls that
    // need the site must stand above.
    const std::string own = head +
                            "<!-- #include Virtual=\"/wxlib/WX_Utilities_V2A.asp\" -->\r\n<!-- "
                            "#include Virtual=\"/wxlib/WX_Admin_V2A.asp\" -->\r\n\r\n<%\r\n";
    EXPECT_EQ(ReadFile(cp), own + "WX_DoDownloadCP \"/srv/data/\", \"survey\"\r\n%>\r\n");
    EXPECT_EQ(ReadFile(utc), own + "WX_SvrLocalToUtc\r\n%>\r\n");
}

TEST_F(SitePages, ControlPanelAsGolden) {
    SetText(&web->notices, 30, "http://x.org/busy");
    SetText(&web->notices, 31, "http://x.org/");
    web->flagsC |= WEB_C_THROTTLE;
    // This writer takes no site, so what the page says comes from web alone. The two notices
    // become its throttle variables because the flag is set.
    const std::string page =
        Run([&](const char* p) { return Web_WriteControlPanel31(web, p, &log); });
    ExpectGolden("site_cp.asp", page);
    EXPECT_EQ(Log(), "    Output Control Panel Main Page\r\n");
}

TEST_F(SitePages, FailuresLeaveTheRestAlone) {
    // A file that cannot be created: the open's result, nothing on the stack.
    EXPECT_EQ(Web_WriteMainPage31(web, "relative.asp", &log, &own), 1);
    EXPECT_EQ(Errors(), 0);
    // A pending error stops every writer.
    Util()._ErrStat_report(0x1234, 0x5678);
    // The path is a good one; the writer must notice the error already on the stack before it
    // creates the file.
    EXPECT_NE(Web_WriteIndexPage31(web, (dir + "index.asp").c_str(), 0, &log, &own), 0);
    EXPECT_FALSE(pbase::FileExists(dir + "index.asp"));
    Clear();
    // The stack was cleared just above, so this result comes from the null settings and not from
    // the error reported before.
    EXPECT_EQ(Web_WriteControlPanel31(nullptr, (dir + "cp.asp").c_str(), &log), MVERR_NULL_OBJECT);
    Clear();
}

} // namespace
