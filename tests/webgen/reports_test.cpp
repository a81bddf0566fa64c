// The report login pages and the online report pages: the shared report
// numbers, the figure calls by scale kind, captions, groups of grids, the
// allowed options and the activity template.
#include "project/webrpt_help.h"
#include "questionnaire/grid_autogrp.h"
#include "report/qgroup.h"
#include "site_fixture.h"

namespace {

class Reports : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        groups = QGroup_ProjectList();
        ASSERT_NE(groups, nullptr);
        Web_InstallReportHooks();
        saved = *App_GetOptions();
        std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%sprog/", dir.c_str());
        ASSERT_TRUE(pbase::CreateDir(App_GetProgDir()));
        // The survey's one report so far: the activity report of login 1.
        activity = web->reports[0];
    }
    void TearDown() override {
        std::memcpy(App_GetOptions()->progDir, saved.progDir, sizeof saved.progDir);
        WebRpt_SetHooks(nullptr);
        SiteTest::TearDown();
    }

    // A report in the next free slot for a login; its report number.
    int AddReport(int login, int kind, const char* name, uint32_t flags = 0) {
        int slot = 0;
        while (web->reports[slot])
            ++slot;
        WEB_RPT* r = nullptr;
        EXPECT_EQ(WebRpt_New(&r), 0);
        EXPECT_EQ(WebRpt_SetDefaults(r, 0), 0);
        r->flags = (r->flags & ~7u) | uint32_t(kind) | flags;
        r->kind = int16_t(login);
        r->name = projutil::DupStr(&Util(), name);
        web->reports[slot] = r;
        return slot + 1;
    }
    WEB_RPT* R(int n) { return web->reports[n - 1]; }
    // A report login n with its file base name.
    LOGIN_REC* Login(int n, const char* base) {
        LOGIN_REC* l = web->rptLogins[n - 1];
        if (!l) EXPECT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
        l->name = projutil::FreeBlk(&Util(), l->name);
        l->name = projutil::DupStr(&Util(), base);
        web->rptLogins[n - 1] = l;
        return l;
    }
    // Adds an entry for item (a question, or a group with WEBRPT_GROUP_BIT).
    WEB_RPT_ENTRY* Entry(WEB_RPT* r, int item, uint32_t flags = 0, uint32_t options = 0,
                         const char* caption = nullptr) {
        const int n = r->count + 1;
        r->entries =
            projutil::ReSizeBlk(&Util(), r->entries, long(n) * long(sizeof(WEB_RPT_ENTRY)));
        if (!r->entries) {
            r->entries = projutil::AllocBlk<WEB_RPT_ENTRY>(&Util(), long(sizeof(WEB_RPT_ENTRY)));
        }
        WEB_RPT_ENTRY* e = &r->entries[n - 1];
        *e = WEB_RPT_ENTRY{};
        e->flags = flags;
        e->value4 = options;
        e->item = uint16_t(item);
        if (caption) e->caption = projutil::DupStr(&Util(), caption);
        r->count = n;
        return e;
    }
    // Makes the figure group facts of group g as a refresh would leave them.
    void Facts(int g, int scale, bool numeric, int outputs, int letter = 0) {
        QGROUP* r = QGroup_Get(groups, g);
        r->sharedScale = int16_t(scale);
        r->letter = int16_t(letter);
        r->computed = QG_C_OWN_POSITIONS | (numeric ? QG_C_STATS : 0);
        r->options |= QG_REFRESHED;
        PACKEDSTR* labels = r->labels;
        for (int i = 0; i <= outputs; ++i)
            ReplaceStrIdxPS(&labels, ("O" + std::to_string(i)).c_str(), i);
        r->labels = labels;
    }

    std::string Figures(int rptNo, int* chart, int* list, int* result = nullptr) {
        return Run(
            [&](const char* p) {
                return Web_WriteFigureReport31(web, rptNo, R(rptNo), nullptr, p, &log, chart, list,
                                               &own);
            },
            result);
    }
    std::string Figures(int rptNo) {
        int chart = 0, list = 0;
        return Figures(rptNo, &chart, &list);
    }

    QGROUP_LIST* groups = nullptr;
    APP_OPTIONS saved{};
    WEB_RPT* activity = nullptr;
};

TEST_F(Reports, ReportNumbersAreSharedByCasesRadiosAndPages) {
    // Reports 1..9; login 1 owns 2, 5 and 9, login 2 the others.
    activity->kind = 2;
    const char* names[] = {"", "Fish & <Chips>", "", "", "Five", "", "", "", "Nine"};
    for (int n = 2; n <= 9; ++n)
        AddReport(n == 2 || n == 5 || n == 9 ? 1 : 2, 1, names[n - 1]);
    Login(1, "reports");
    const std::vector<WEB_RPT_NUM> own1 = Web_LoginReports(web, 1);
    ASSERT_EQ(own1.size(), 3u);
    EXPECT_EQ((std::vector<int>{own1[0].number, own1[1].number, own1[2].number}),
              (std::vector<int>{2, 5, 9}));

    const std::string access = Run([&](const char* p) {
        return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    ExpectGolden("rpt_access.asp", access);
    for (int n : {2, 5, 9})
        EXPECT_TRUE(Has(access, "      <% Case " + std::to_string(n) +
                                    " %>\r\n         <!-- #include File=\"reports-rpt-" +
                                    std::to_string(n) + ".asp\" -->\r\n"));
    EXPECT_EQ(Count(access, "<% Case "), 5u);

    const std::string select = Run([&](const char* p) {
        return Web_WriteRptSelectPage31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    ExpectGolden("rpt_select.asp", select);
    for (int n : {2, 5, 9})
        EXPECT_TRUE(Has(select, "name=\"PICK_REPORT\" value=\"" + std::to_string(n) +
                                    "\" <%= WX_CheckRptRadio(" + std::to_string(n) + ") %>>"));
    EXPECT_TRUE(Has(select, ">2: Fish &amp; &lt;Chips&gt;</font>"));
    const PARSED_PAGE parsed = ParsePage(select);
    EXPECT_EQ(parsed.errors, std::vector<std::string>{});
    EXPECT_EQ(parsed.forms, 1);
    EXPECT_EQ(Log(), "    Output Main Report Login 1 Page\r\n    Output Login and Select Report "
                     "Page\r\n");
}

TEST_F(Reports, LoginWithOneReport) {
    Login(1, "reports");
    const std::string select = Run([&](const char* p) {
        return Web_WriteRptSelectPage31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    EXPECT_TRUE(Has(select, "<input type=\"hidden\" name=\"PICK_REPORT\" value=\"1\">\r\n\r\n"
                            "<table width=\"100%\""));
    EXPECT_TRUE(Has(select, "To view the report please supply the password information and "
                            "click the button below."));
    EXPECT_FALSE(Has(select, "type=\"radio\""));
    EXPECT_FALSE(Has(select, "Select the one you want to see"));
    EXPECT_EQ(ParsePage(select).errors, std::vector<std::string>{});
    // A login without reports has no select page.
    int rc = 0;
    Login(2, "other");
    Run([&](const char* p) { return Web_WriteRptSelectPage31(web, p, 2, nullptr, &log, &own); },
        &rc);
    EXPECT_EQ(rc, MVERR_NULL_OBJECT);
    Clear();
}

TEST_F(Reports, AccessPageSites) {
    Login(1, "reports");
    SetText(&web->notices, 30, "T30");
    const auto access = [&](const SERVER_SITE* site) {
        return Run([&](const char* p) {
            return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log, site);
        });
    };
    std::string page = access(&own);
    EXPECT_TRUE(Has(page, "<!-- #include Virtual=\"/wxlib/WX_Report_V2A.asp\" -->\r\n\r\n<!-- "
                          "#include Virtual=\"/wxlib/WX_Custom_C1F.asp\" -->\r\n<%\r\n"));
    EXPECT_TRUE(Has(page, "             \"\", \"\", \"Visitor survey\", \"\") Then\r\n"));
    page = access(&hosted);
    EXPECT_TRUE(Has(page, "<!-- _KV_LIBINCLUDES_RPT_ -->\r\n<%\r\n' Report Login 1 Access page"));
    EXPECT_FALSE(Has(page, "#include Virtual"));
    EXPECT_TRUE(Has(page, "\"Visitor survey\", \"kv77\") Then\r\n"));
    // The login's file name becomes a page name and include path.
    for (const char* bad : {"../up", "a/b", ""}) {
        Login(1, bad);
        int rc = 0;
        EXPECT_EQ(Run(
                      [&](const char* p) {
                          return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log,
                                                           &own);
                      },
                      &rc),
                  "")
            << bad;
        EXPECT_EQ(rc, MVERR_RANGE) << bad;
        Clear();
    }
    int rc = 0;
    Run(
        [&](const char* p) {
            return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log, nullptr);
        },
        &rc);
    EXPECT_EQ(rc, MVERR_NULL_ARG);
    Clear();
}

} // namespace
