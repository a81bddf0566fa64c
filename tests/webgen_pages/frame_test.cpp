// The page frame: side margins, the final page without a form, the send
// confirmation, the header comment block of each page kind, the page tables
// and the contents row closed once.
#include "pages_web_fixture.h"

namespace {

class Frame : public PagesWebTest {
protected:
    void SetUp() override {
        PagesWebTest::SetUp();
        for (int page = 1; page <= 3; ++page)
            Place(QstTile(AddQ(AddScale(SC_WRITTEN), "Q"), ENTRY_WRITE_IN), page, 0, 6000);
    }
    // Head, the page's one tile and end of page n.
    std::string Page(int n) {
        return Html([&](WEB_OUT* o) {
            uint8_t set[WEB_QST_SET_BITS / 8] = {};
            char errName[261] = {};
            int t = n;
            int rc = Web_WritePageHead31(web, o, n, nullptr);
            if (!rc)
                rc = Web_WriteTiles31(web, o, paged.body, &t, set, nullptr, nullptr, "", errName);
            if (!rc) rc = Web_WritePageEnd31(web, o, n, 0, nullptr);
            return rc;
        });
    }
};

TEST_F(Frame, SideMarginZeroGivesRowsOfOneCell) {
    BuildPages();
    web->sideSpace = 0;
    for (int n = 1; n <= 3; ++n) {
        const std::string page = Page(n);
        EXPECT_TRUE(Has(page, "<!-- Open table to size the page -- rows of one TD -->"));
        EXPECT_TRUE(Has(page, "\r\n<!-- Survey questions in cell -->\r\n\r\n<tr>\r\n   <td "
                              "width=\"760\">\r\n"));
        EXPECT_TRUE(Has(page, "\r\n<!-- Close contents row -->\r\n   </td>\r\n</tr>\r\n"));
        EXPECT_TRUE(Has(page, "\r\n<tr><td><img src=\"wxspacer.gif\" width=\"1\" height=\"20\""));
        EXPECT_FALSE(Has(page, "colspan=\"3\"")) << n;
        EXPECT_FALSE(Has(page, "wxauto-one-pixel")) << n;
        EXPECT_EQ(ParsePage(page).errors, std::vector<std::string>{}) << n;
    }
}

TEST_F(Frame, FinalPageHasNoForm) {
    BuildPages(false);
    PAGE_LIST* l = Doc_GetPageList(&paged);
    l->flags |= PAGELIST_EXPLICIT_ROLES;
    PageList_GetPage(l, 2)->flags |= PAGE_FINAL;
    PageList_GetPage(l, 3)->flags |= PAGE_CLOSING;
    ASSERT_EQ(Doc_PageRole(&paged, 3), PAGE_ROLE_CLOSING);
    const std::string page = Page(3);
    for (const char* absent : {"<form", "</form>", "For correct script operation", "_DEFSUBMIT",
                               "Submit buttons", "Login buttons"})
        EXPECT_FALSE(Has(page, absent)) << absent;
    EXPECT_TRUE(Has(page, "' Page 3 of 3 published from file"));
    EXPECT_TRUE(Has(page, "<%= WX_EndPage( ) %>"));
    const PARSED_PAGE p = ParsePage(page);
    EXPECT_EQ(p.errors, std::vector<std::string>{});
    EXPECT_EQ(p.forms, 0);
}

TEST_F(Frame, SendConfirmationOnTheLastPage) {
    BuildPages();
    struct {
        const char* text;
        bool noConfirm;
        const char* tail;
    } cases[] = {
        {"", false,
         "\r\n onsubmit=\"return asksend('After you send the answers you cannot go back to review "
         "or edit them.\\n\\nOK to send?');\">\r\n"},
        // Apostrophe, double quote, two lines (CR dropped), a backslash and
        // an ampersand: a valid script string inside a valid attribute.
        {"It's \"done\"\r\nC:\\ & go?", false,
         "\r\n onsubmit=\"return asksend('It\\'s &quot;done&quot;\\nC:\\\\ &amp; go?');\">\r\n"},
        {"Sure?", true, ">\r\n"},
    };
    for (const auto& c : cases) {
        SetText(&web->notices, 34, c.text);
        web->flagsC =
            c.noConfirm ? web->flagsC | WEB_C_NO_CONFIRM : web->flagsC & ~WEB_C_NO_CONFIRM;
        const std::string page = Page(3);
        EXPECT_TRUE(Has(page, std::string("<form method=post action=\"/svy/survey.asp"
                                          "<%=WX_ActionQueryID( )%>\"") +
                                  c.tail))
            << c.text;
        // Pages before the last never ask.
        EXPECT_FALSE(Has(Page(2), "onsubmit")) << c.text;
    }
}

TEST_F(Frame, HeaderCommentsOfThePageKinds) {
    BuildPages();
    struct {
        int page, report, login, withForm;
        const char* first;
        bool formLine;
        const char* last;
    } cases[] = {
        {-1, 0, 0, 0, "\r\n' Error page published from file /surveys/Survey.zq5 . -->\r\n", false,
         "not a FORM.\r\n%>\r\n"},
        {-2, 0, 0, 1, "\r\n' Pause page published from file /surveys/Survey.zq5 .\r\n", true,
         "WX_Custom library module.\r\n%>\r\n"},
        {-4, 0, 2, 1,
         "\r\n' Report Login 2 and Select form published from file /surveys/Survey.zq5 .\r\n",
         false, "to add your functionality.\r\n%>\r\n"},
        {-8, 7, 0, 1, "\r\n' Report 7 html page published from file /surveys/Survey.zq5 .\r\n",
         true, "not a FORM.\r\n%>\r\n"},
        {-9, 0, 0, 0, "\r\n' Control Panel ASP page published from file /surveys/Survey.zq5 .\r\n",
         false, "security and reliability.\r\n%>\r\n"},
        {2, 0, 0, 1, "\r\n' Page 2 of 3 published from file /surveys/Survey.zq5 .\r\n", true,
         "WX_Custom library module.\r\n%>\r\n"},
    };
    for (const auto& c : cases) {
        const std::string text = Html([&](WEB_OUT* o) {
            return Web_WriteHeaderComments31(web, o, c.page, c.report, c.login, c.withForm);
        });
        EXPECT_EQ(text.rfind(c.first, 0), 0u) << c.page;
        EXPECT_EQ(Has(text, "For correct script operation"), c.formLine) << c.page;
        EXPECT_TRUE(Has(text, std::string(c.last) + "\r\n<!-- Designed with Wexform 3.1 for "
                                                    "ServerApp Revision V2A -->\r\n"))
            << c.page;
        EXPECT_TRUE(Has(text, "<!-- Published_UTC=20240506070810 -->\r\n\r\n")) << c.page;
    }
    // No page kind: nothing written.
    for (int page : {0, -5, -10, 4}) {
        EXPECT_EQ(
            Html([&](WEB_OUT* o) { return Web_WriteHeaderComments31(web, o, page, 0, 0, 1); }), "");
        EXPECT_EQ(TopErr(), MVERR_RANGE) << page;
        Clear();
    }
}

TEST_F(Frame, ProjectFileAndItsTime) {
    BuildPages();
    const auto first = [&] {
        const std::string t =
            Html([&](WEB_OUT* o) { return Web_WriteHeaderComments31(web, o, 1, 0, 0, 1); });
        return t.substr(0, t.find("\r\n", 2) + 2);
    };
    // The file under its own name: its last-write time in local time.
    const std::string real = dir + "Poll.zq5";
    OpenProjectFile(real, real);
    ASSERT_TRUE(pbase::SetWriteTime(real, 133594528900000000ull)); // 2024-05-06 07:08:10 UTC
    const char* tz = std::getenv("TZ");
    const std::string saved = tz ? tz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(first(), "\r\n' Page 1 of 3 published from file " + real + " May 6, 2024 07:08.\r\n");
    tz ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
    // No file open: neither name nor time.
    auto* db = static_cast<ANS_DB*>(Proj_Get()->slot[PS_ANS_DB]);
    Ans_FreeDb(&db);
    Proj_Get()->slot[PS_ANS_DB] = nullptr;
    EXPECT_EQ(first(), "\r\n' Page 1 of 3 published from file  .\r\n");
}

TEST_F(Frame, PageTablesAndTheirStyles) {
    BuildPages();
    WEB_HDRFTR* h = web->header;
    h->flags |= (1u << 2) | (1u << 3); // a line and an own colour
    h->background = 0x00FF00;
    h->lineColour = 0xFF0000;
    h->lineWeight = 2;
    LOGIN_REC* l = web->login2;
    l->flags |= 1 | (1u << 3) | (1u << 5); // page width, top and side borders
    l->borderColour = 0x0000FF;
    l->spare24 = 4; // cell padding
    struct {
        int kind;
        const char* tag;
        int area;
        const char* style;
    } cases[] = {
        {WEB_TABLE_HEADER,
         "\r\n      <table width=\"760\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\" "
         "align=\"center\" class=\"wxauto-header\">\r\n",
         0, "background-color: #00FF00; border-bottom: #0000FF 2px solid;"},
        {WEB_TABLE_PAGE_BUTTONS,
         "\r\n         <table width=\"760\" cellspacing=\"0\" cellpadding=\"4\" border=\"0\" "
         "align=\"center\" class=\"wxauto-page-buttons\">\r\n",
         3,
         "border-top: #FF0000 1px solid; border-left: #FF0000 1px solid; border-right: #FF0000 "
         "1px solid; "},
        {WEB_TABLE_LOGINS,
         "\r\n         <table cellspacing=\"0\" cellpadding=\"6\" border=\"0\" "
         "align=\"center\">\r\n",
         2, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_OpenTable31(web, o, c.kind); }), c.tag)
            << c.kind;
        const char* area = WebCss_Reg()->area[c.area];
        if (c.style)
            EXPECT_STREQ(area, c.style) << c.kind;
        else
            EXPECT_TRUE(!area || !*area) << c.kind;
    }
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_OpenTable31(web, o, 5); }), "");
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    Clear();
    // The page table registers the page background, a picture as fixed.
    AddPicture(2, "/img/back.gif", 10, 10, 150, 150);
    web->flagsC |= 2u << 13;
    web->bgPicture = 2;
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_OpenTable31(web, o, WEB_TABLE_PAGE); }),
              "\r\n<!-- Open table to size the page -- 3-cell rows of content TD between side "
              "margin TDs -->\r\n\r\n<table width=\"760\" cellspacing=\"0\" cellpadding=\"0\" "
              "border=\"0\" align=\"center\" class=\"bgimage-1\">\r\n");
    EXPECT_STREQ(WebCss_Reg()->bgImages,
                 "background-image: url(back.gif); background-attachment: fixed;");
}

TEST_F(Frame, ContentsRowClosedOnce) {
    BuildPages();
    const std::string spacer =
        "\r\n<tr><td colspan=\"3\"><img src=\"wxspacer.gif\" width=\"1\" height=\"5\" "
        "alt=\"\"></td></tr>\r\n";
    const std::string text = Html([&](WEB_OUT* o) {
        int rc = Web_OpenTable31(web, o, WEB_TABLE_PAGE);
        if (!rc) rc = Web_CloseContentsRow31(web, o, 5);
        if (!rc) rc = Web_CloseContentsRow31(web, o, 5);
        return rc;
    });
    const std::string close =
        "\r\n<!-- Right side margin and close contents row -->\r\n   </td>\r\n"
        "   <td width=\"10\" class=\"wxauto-one-pixel\">&nbsp;</td>\r\n"
        "</tr>\r\n";
    EXPECT_TRUE(Has(text, ">\r\n" + close + spacer + spacer));
    EXPECT_EQ(Html([&](WEB_OUT* o) { return Web_CloseContentsRow31(web, o, -1); }), "");
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    Clear();
}

} // namespace
