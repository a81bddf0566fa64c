// The report login pages and the online report pages: the shared report
// numbers, the figure calls by scale kind, captions, groups of grids, the
// allowed options and the activity template.
#include "project/webrpt_help.h"
#include "questionnaire/grid_autogrp.h"
#include "report/qgroup.h"
#include "site_fixture.h"

namespace {

// Builds on the site fixture with helpers that add reports, logins, entries and group facts to the
// live settings, and with page writers that return the text. Numbers are one-based throughout:
// report n sits in slot n - 1 and login n in rptLogins[n - 1]. SetUp points the program folder at
// a folder of the test's own, so that a test can supply its own templates; TearDown puts the path
// back, as the options are shared by the whole process.
class Reports : public SiteTest {
protected:
    void SetUp() override {
        SiteTest::SetUp();
        groups = QGroup_ProjectList();
        ASSERT_NE(groups, nullptr);
        // The whole structure is copied, but TearDown restores just the program folder from it. A
        // test that changes another option has to put that back itself.
        saved = *App_GetOptions();
        // The path ends in a slash, since file names are appended to it directly.
        std::snprintf(App_GetOptions()->progDir, APP_DIR_LEN, "%sprog/", dir.c_str());
        ASSERT_TRUE(pbase::CreateDir(App_GetProgDir()));
        // The survey's one report so far: the activity report of login 1.
        activity = web->reports[0];
    }
    void TearDown() override {
        // Done before the base class tears down, so the shared options no longer name the test's
        // folder by then.
        std::memcpy(App_GetOptions()->progDir, saved.progDir, sizeof saved.progDir);
        SiteTest::TearDown();
    }

    // A report in the next free slot for a login; its report number.
    int AddReport(int login, int kind, const char* name, uint32_t flags = 0) {
        int slot = 0;
        // The search stops at the first null slot, so a free slot must exist. Slot 0 already holds
        // the activity report, which makes the first report added number 2.
        while (web->reports[slot])
            ++slot;
        WEB_RPT* r = nullptr;
        EXPECT_EQ(WebRpt_New(&r), 0);
        EXPECT_EQ(WebRpt_SetDefaults(r, 0), 0);
        // The low three bits hold the kind of report: they are cleared from the defaults, then
        // filled with the given kind, and the extra flags are added on top.
        r->flags = (r->flags & ~7u) | uint32_t(kind) | flags;
        // Despite its name this field holds the number of the login that owns the report. The
        // report's kind is in the low bits of flags.
        r->kind = int16_t(login);
        r->name = projutil::DupStr(&Util(), name);
        web->reports[slot] = r;
        return slot + 1;
    }
    WEB_RPT* R(int n) { return web->reports[n - 1]; }
    // A report login n with its file base name.
    LOGIN_REC* Login(int n, const char* base) {
        LOGIN_REC* l = web->rptLogins[n - 1];
        // An existing record is reused and only renamed, so calling this again for the same login
        // changes its base name and nothing else.
        if (!l) EXPECT_EQ(Doc_NewLoginRec(&l, 0, 1), 0);
        // The name in use is released before the new one is set, because tests rename the same
        // login several times.
        l->name = projutil::FreeBlk(&Util(), l->name);
        l->name = projutil::DupStr(&Util(), base);
        web->rptLogins[n - 1] = l;
        return l;
    }
    // Adds an entry for item (a question, or a group with WEBRPT_GROUP_BIT).
    WEB_RPT_ENTRY* Entry(WEB_RPT* r, int item, uint32_t flags = 0, uint32_t options = 0,
                         const char* caption = nullptr) {
        const int n = r->count + 1;
        // The block grows by one entry per call and may move. A pointer returned by an earlier
        // call must not be used after the next one.
        r->entries =
            projutil::ReSizeBlk(&Util(), r->entries, long(n) * long(sizeof(WEB_RPT_ENTRY)));
        // The first entry has no block to resize, so one is allocated here instead.
        if (!r->entries) {
            r->entries = projutil::AllocBlk<WEB_RPT_ENTRY>(&Util(), long(sizeof(WEB_RPT_ENTRY)));
        }
        WEB_RPT_ENTRY* e = &r->entries[n - 1];
        *e = WEB_RPT_ENTRY{};
        e->flags = flags;
        e->value4 = options;
        // Questions and groups share this 16-bit field; the group bit in the number tells them
        // apart, so the caller adds it for a group.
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
        // Replaces all the computed facts and does not add to them, so a second call can take the
        // means away from a group again.
        r->computed = QG_C_OWN_POSITIONS | (numeric ? QG_C_STATS : 0);
        r->options |= QG_REFRESHED;
        PACKEDSTR* labels = r->labels;
        // Runs up to and including outputs: 5 outputs give the six strings O0 to O5. Labels are
        // replaced but never removed, so a later call with fewer outputs leaves the surplus ones
        // in place unless the list is freed first.
        for (int i = 0; i <= outputs; ++i)
            ReplaceStrIdxPS(&labels, ("O" + std::to_string(i)).c_str(), i);
        // The list is passed by address above and may have become another block, so the final
        // pointer has to be stored back.
        r->labels = labels;
    }

    std::string FigPage(int rptNo, int* chart, int* list, int* result = nullptr) {
        return Run(
            [&](const char* p) {
                // The report number and the report record are passed separately and must belong
                // together, which is why both come from rptNo.
                return Web_WriteFigureReport31(web, rptNo, R(rptNo), nullptr, p, &log, chart, list,
                                               &own);
            },
            result);
    }
    // For tests that look at the text alone; the two flags are still passed, because the writer
    // refuses a null pointer for them.
    std::string FigPage(int rptNo) {
        int chart = 0, list = 0;
        return FigPage(rptNo, &chart, &list);
    }

    QGROUP_LIST* groups = nullptr;
    APP_OPTIONS saved{};
    WEB_RPT* activity = nullptr;
};

TEST_F(Reports, ReportNumbersAreSharedByCasesRadiosAndPages) {
    // Reports 1..9; login 1 owns 2, 5 and 9, login 2 the others.
    activity->kind = 2;
    // Indexed by report number minus one. The first name is never used, as report 1 is the
    // activity report that is already there.
    const char* names[] = {"", "Fish & <Chips>", "", "", "Five", "", "", "", "Nine"};
    for (int n = 2; n <= 9; ++n)
        AddReport(n == 2 || n == 5 || n == 9 ? 1 : 2, 1, names[n - 1]);
    Login(1, "reports");
    const std::vector<WEB_RPT_NUM> own1 = Web_LoginReports(web, 1);
    // An assertion, because the next lines index three elements.
    ASSERT_EQ(own1.size(), 3u);
    EXPECT_EQ((std::vector<int>{own1[0].number, own1[1].number, own1[2].number}),
              (std::vector<int>{2, 5, 9}));

    const std::string access = Run([&](const char* p) {
        return Web_WriteRptLoginAccess31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    ExpectGolden("rpt_access.asp", access);
    // Case value and file name both use the number shared by all logins: login 1's second report
    // is Case 5 with reports-rpt-5.asp, not number 2.
    for (int n : {2, 5, 9})
        EXPECT_TRUE(Has(access, "      <% Case " + std::to_string(n) +
                                    " %>\r\n         <!-- #include File=\"reports-rpt-" +
                                    std::to_string(n) + ".asp\" -->\r\n"));
    // Two cases more than the three reports, so the page has other branches of the same form.
    EXPECT_EQ(Count(access, "<% Case "), 5u);

    const std::string select = Run([&](const char* p) {
        return Web_WriteRptSelectPage31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    ExpectGolden("rpt_select.asp", select);
    // The radio buttons send the same shared number that the access page switches on. If the two
    // pages counted differently, a visitor would get another report than the one picked.
    for (int n : {2, 5, 9})
        EXPECT_TRUE(Has(select, "name=\"PICK_REPORT\" value=\"" + std::to_string(n) +
                                    "\" <%= WX_CheckRptRadio(" + std::to_string(n) + ") %>>"));
    // The name goes into the page escaped, behind the report number.
    EXPECT_TRUE(Has(select, ">2: Fish &amp; &lt;Chips&gt;</font>"));
    const PARSED_PAGE parsed = ParsePage(select);
    EXPECT_EQ(parsed.errors, std::vector<std::string>{});
    EXPECT_EQ(parsed.forms, 1);
    // Both writers append to one log, so this checks the order of the two calls as well.
    EXPECT_EQ(Log(), "    Output Main Report Login 1 Page\r\n    Output Login and Select Report "
                     "Page\r\n");
}

TEST_F(Reports, LoginWithOneReport) {
    Login(1, "reports");
    const std::string select = Run([&](const char* p) {
        return Web_WriteRptSelectPage31(web, p, 1, web->rptLogins[0], &log, &own);
    });
    // With a single report there is nothing to choose, so a hidden field sends its number and no
    // radio button is written. The field keeps the name that the access page reads either way.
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
    // On an own server the library files come in through include lines; the hosted page below has
    // one marker in their place and must contain no such line.
    EXPECT_TRUE(Has(page, "<!-- #include Virtual=\"/wxlib/WX_Report_V2A.asp\" -->\r\n\r\n<!-- "
                          "#include Virtual=\"/wxlib/WX_Custom_C1F.asp\" -->\r\n<%\r\n"));
    EXPECT_TRUE(Has(page, "             \"\", \"\", \"Visitor survey\", \"\") Then\r\n"));
    page = access(&hosted);
    EXPECT_TRUE(Has(page, "<!-- _KV_LIBINCLUDES_RPT_ -->\r\n<%\r\n' Report Login 1 Access page"));
    EXPECT_FALSE(Has(page, "#include Virtual"));
    // The last argument of this call is filled for the hosted site and empty for the own server.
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
    // The login still has the empty name from the last round, which alone would give a range
    // error. The null argument code shows that the site pointer is checked before the name.
    EXPECT_EQ(rc, MVERR_NULL_ARG);
    Clear();
}

} // namespace

namespace {

// A survey whose body holds the three written questions of the site
// fixture, a checkbox question allowing several answers with an Other box,
// a rating question and a rating grid of two rows and two columns, with
// the grid's automatic groups as figure groups on the rating scale.
class Figures : public Reports {
protected:
    void SetUp() override {
        Reports::SetUp();
        qM = AddQ(CheckScale(3, true, false, true), "Pick any");
        Place(QstTile(qM, ENTRY_CHECKBOXES), 3, 0, 6000);
        rate = RatingScale(1, 5);
        qR = AddQ(rate, "Rate it");
        Place(QstTile(qR, ENTRY_CHECKBOXES), 3, 0, 6000);
        // All four cells use the one rating scale, which lets each column be reported as a single
        // group figure.
        for (int16_t& n : cell)
            n = int16_t(AddQ(rate));
        // The cells are given column by column: the first two belong to column 1 and the last two
        // to column 2. The expected group calls rely on this.
        grid = AddGrid(2, 2, {cell[0], cell[1], cell[2], cell[3]});
        // Creates the automatic groups, so it has to run before they are looked up by column
        // below.
        ASSERT_EQ(Grid_SyncAutoGroups(store, grid, 0), 0);
        Place(GridTile(grid, {1, 2}, {1, 2}, ENTRY_CHECKBOXES), 3, 0, 6000);
        const GRID_RCD* g = Qst_GridSlot(store, grid);
        for (int c = 1; c <= 2; ++c) {
            // Grid columns count from 1, the array from 0. A result of 0 would mean that the
            // column has no group.
            col[c - 1] = Grid_GetColAutoGroup(g, c);
            ASSERT_GT(col[c - 1], 0);
            // Sets the group's facts by hand, with five outputs for the scale running from 1 to 5.
            Facts(col[c - 1], rate, true, 5);
        }
        // This becomes report 2, after the activity report. It has no entries yet, so every
        // question and grid on the pages gets a figure with default settings.
        rpt = AddReport(1, 1, "Figures");
        Login(1, "reports");
    }
    WEB_RPT* F() { return R(rpt); }
    // Clears both caption bits before setting one. 0x40 gives a caption such as (1), 0x20 gives
    // Figure 1, and 0 leaves the caption out.
    void Captions(uint32_t placement) { F()->flags = (F()->flags & ~0x60u) | placement; }
    // The figure calls of the page, one a line.
    static std::vector<std::string> Calls(const std::string& page) {
        std::vector<std::string> v;
        // Each call is cut at its first closing bracket, so this works only while the arguments
        // contain none.
        for (size_t at = page.find("WX_FigOut("); at != std::string::npos;
             at = page.find("WX_FigOut(", at + 1))
            v.push_back(page.substr(at, page.find(')', at) - at + 1));
        return v;
    }
    static std::string Q(int q, int s, const char* rest) {
        char b[32];
        // Both numbers are padded with zeros, to four and three digits: question 1 on scale 12
        // with the rest W gives Q0001S012W.
        std::snprintf(b, sizeof b, "Q%04dS%03d", q, s);
        return b + std::string(rest);
    }

    int qM = 0, qR = 0, rate = 0, grid = 0, rpt = 0;
    int16_t cell[4] = {};
    int col[2] = {};
};

TEST_F(Figures, PageAsGolden) {
    F()->heading = projutil::DupStr(&Util(), "How it went so far:");
    int chart = 0, list = 0;
    const std::string page = FigPage(rpt, &chart, &list);
    ExpectGolden("rpt_figures.asp", page);
    // The writer sets both flags because the page mixes charts with written answers. The test with
    // only written questions gets the list flag alone.
    EXPECT_EQ(chart, 1);
    EXPECT_EQ(list, 1);
    const PARSED_PAGE parsed = ParsePage(page);
    EXPECT_EQ(parsed.errors, std::vector<std::string>{});
    EXPECT_EQ(parsed.forms, 0);
    EXPECT_EQ(Log(), "    Output Report Page 2\r\n");
}

TEST_F(Figures, CallsByScaleKind) {
    Captions(0x40);
    const int m = Qst_Get(store, qM)->scale;
    const std::vector<std::string> calls = Calls(FigPage(rpt));
    // Three written questions make one call each, the checkbox question two, the rating question
    // one and the grid's two columns one each: 3 + 2 + 1 + 2 = 8. The indexes below follow this
    // order.
    ASSERT_EQ(calls.size(), 8u);
    // Written questions: a bulleted list with the replies count.
    EXPECT_EQ(calls[0],
              "WX_FigOut(\"" + Q(1, Qst_Get(store, 1)->scale, "W|Bulleted,Replies") + "\")");
    // Several checkboxes: the table (sorted, no means: unordered boxes),
    // then the Other answers.
    EXPECT_EQ(calls[3], "WX_FigOut(\"" +
                            Q(qM, m,
                              "M|ColumnHeading,Totals,Sort,Axis|ScaleLabels,Percents,Counts,"
                              "Replies,Bar") +
                            "\")");
    // The Other answers are a second call for the same question and scale, told apart by the kind
    // MO. Calls and figures therefore differ in number: 8 calls, but 7 figures.
    EXPECT_EQ(calls[4], "WX_FigOut(\"" + Q(qM, m, "MO|Bulleted") + "\")");
    // Rating: means allowed, sorting not.
    EXPECT_EQ(calls[5], "WX_FigOut(\"" +
                            Q(qR, rate,
                              "R|ColumnHeading,Totals,Axis|ScaleLabels,Percents,Counts,Means,"
                              "Replies,Bar") +
                            "\")");
    // The grid's columns as groups, their members joined.
    EXPECT_EQ(calls[6], "WX_FigOut(\"" + Q(cell[0], rate, "R,") + Q(cell[1], rate, "R") +
                            "|ColumnHeading,Sort,Axis|QuestionLabel,Percents,Counts,Means,"
                            "Replies,Bar\")");
    EXPECT_EQ(calls[7], "WX_FigOut(\"" + Q(cell[2], rate, "R,") + Q(cell[3], rate, "R") +
                            "|ColumnHeading,Sort,Axis|QuestionLabel,Percents,Counts,Means,"
                            "Replies,Bar\")");
}

TEST_F(Figures, CaptionsAndThePrefix) {
    // Each case names a text that must appear and one that must not, so that a page with both
    // caption styles fails too. The last field tells whether the figure call itself asks for the
    // question text, which happens only when no caption is written.
    const struct {
        uint32_t flags;
        const char* present;
        const char* absent;
        bool prefix;
    } cases[] = {
        {0x40, ">(1) Q1: </span>", ">Figure 1: ", false},
        {0x20, ">Figure 1: Q1: </span>", ">(1) ", false},
        {0x40 | WEBRPT_F_CENTRED, ">(1)\r\n<br>Q1: </span>", ">Figure 1: ", false},
        {0, "<!-- Figure 1:", ">(1)", true},
    };
    for (const auto& c : cases) {
        // Clears the caption bits and the centring before each case, so no case depends on the one
        // before it.
        F()->flags = (F()->flags & ~(0x60u | WEBRPT_F_CENTRED)) | c.flags;
        const std::string page = FigPage(rpt);
        EXPECT_TRUE(Has(page, c.present)) << c.flags;
        EXPECT_FALSE(Has(page, c.absent)) << c.flags;
        EXPECT_EQ(Has(page, "W|QuestionText,Bulleted"), c.prefix) << c.flags;
        EXPECT_EQ(Has(page, "<td align=\"center\">"), (c.flags & WEBRPT_F_CENTRED) != 0);
        EXPECT_EQ(ParsePage(page).errors, std::vector<std::string>{}) << c.flags;
    }
}

TEST_F(Figures, HiddenEntriesTakeNoFigureNumber) {
    Captions(0x40);
    // An entry changes how an item is shown; it does not limit the report to the items listed. All
    // the questions without an entry keep their figures.
    Entry(F(), 1, WEBRPT_E_HIDDEN);
    Entry(F(), col[0] | WEBRPT_GROUP_BIT, WEBRPT_E_HIDDEN);
    const std::string page = FigPage(rpt);
    EXPECT_FALSE(Has(page, "Q0001S"));
    // Of the seven figures one question and one grid column are hidden, which leaves five.
    EXPECT_EQ(Count(page, "<!-- Figure "), 5u);
    // The second question moves up to number 1: a hidden item leaves no gap in the numbering.
    EXPECT_TRUE(Has(page, ">(1) Q2: </span>"));
    EXPECT_TRUE(Has(page, "<!-- Figure 5:"));
    EXPECT_FALSE(Has(page, Q(cell[0], rate, "R,")));
    EXPECT_TRUE(Has(page, Q(cell[2], rate, "R,")));
}

TEST_F(Figures, OwnCaptionAndSettings) {
    Captions(0x20);
    // Own caption; own settings: the plain table without Other answers.
    Entry(F(), qM, WEBRPT_E_CAPTION | 4 | (1u << 3), WEBRPT_O_COUNTS, "Any & all");
    const std::string page = FigPage(rpt);
    // Number 4, since the three written questions come first. The ampersand of the caption is
    // escaped in the page.
    EXPECT_TRUE(Has(page, ">Figure 4: Any &amp; all<"));
    const int m = Qst_Get(store, qM)->scale;
    EXPECT_TRUE(Has(page, Q(qM, m, "M|ColumnHeading,Totals,Bordered|ScaleLabels,Counts\")")));
    EXPECT_FALSE(Has(page, "MO|"));
}

TEST_F(Figures, BarColours) {
    // The values 3 and 6 each pick the image with that number, while 0 and 7 both lead to the
    // custom image.
    const struct {
        uint32_t colour;
        const char* bar;
    } cases[] = {{0, "wxrpt_bar_custom_r2.gif"},
                 {3, "wxrpt_bar_c3.gif"},
                 {6, "wxrpt_bar_c6.gif"},
                 {7, "wxrpt_bar_custom_r2.gif"}};
    for (const auto& c : cases) {
        // The colour field starts at bit 9, so colour 3 is stored as 0x600.
        F()->flags = (F()->flags & ~WEBRPT_F_BAR_COLOUR) | (c.colour << 9);
        // The quotes round the class name are doubled because they stand inside a string of the
        // server script, where two quotes make one.
        EXPECT_TRUE(Has(FigPage(rpt), std::string("<% WX_SetFigParams(\"TBLBARGIF=") + c.bar +
                                          "|FONTCSSTAG=<span class=\"\"report-figure\"\">\")"))
            << c.colour;
    }
}

TEST_F(Figures, GridGroupsAndMembers) {
    // Separately: one question figure per member, in column order.
    F()->flags |= WEBRPT_F_SEPARATE;
    std::vector<std::string> calls = Calls(FigPage(rpt));
    // The six calls before the grid stay as they are, and the two group calls become four member
    // calls: 6 + 4 = 10.
    ASSERT_EQ(calls.size(), 10u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Has(calls[6 + i], Q(cell[i], rate, "R|ColumnHeading,Totals,"))) << i;
    // As groups of kind 0 without means: neither axis nor bar.
    F()->flags &= ~WEBRPT_F_SEPARATE;
    Facts(col[0], rate, false, 5);
    calls = Calls(FigPage(rpt));
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_TRUE(Has(calls[6], "|ColumnHeading|QuestionLabel,Percents,Counts,Replies\")"));
    EXPECT_FALSE(Has(calls[6], "Axis") || Has(calls[6], "Bar"));
    // The single rating question still has its axis and bar, so the lack of means affects the
    // group alone.
    EXPECT_TRUE(Has(calls[5], ",Axis|") && Has(calls[5], ",Bar\")"));
    // A group of another scale kind: its members as question figures.
    Facts(col[1], 0, false, 0);
    calls = Calls(FigPage(rpt));
    // The group has no shared scale now, so the call at this index is for its first member alone,
    // in the form used for a single question.
    EXPECT_TRUE(Has(calls[7], Q(cell[2], rate, "R|QuestionText,ColumnHeading")));
}

TEST_F(Figures, MixedGridGroupStopsThePage) {
    // The letter M makes the group one that cannot be drawn as a single figure. The writer stops
    // with a data error instead of skipping the figure.
    Facts(col[0], rate, true, 5, 'M');
    int chart = 0, list = 0, rc = 0;
    const std::string page = FigPage(rpt, &chart, &list, &rc);
    EXPECT_EQ(rc, MVERR_DATA);
    // The first error recorded must be the one raised for the group, with its own position code,
    // not a later one from a caller.
    EXPECT_EQ(FirstErr(), std::make_pair(0xD20E, int(MVERR_DATA)));
    EXPECT_FALSE(Has(page, Q(cell[0], rate, "R,")));
    Clear();
}

TEST_F(Figures, UnknownScaleKindClosesItsRow) {
    // Two ways to have no usable scale: a kind the report has no figure for, and scale number 0,
    // which means none at all. The log gives these as kinds 4 and 0.
    Qst_Get(store, 1)->scale = int16_t(AddScale(SC_ONEBYTE));
    Qst_Get(store, 2)->scale = 0;
    const std::string page = FigPage(rpt);
    EXPECT_FALSE(Has(page, "Q0001S"));
    EXPECT_FALSE(Has(page, "Q0002S"));
    // Each such question leaves a complete but empty table row, so the surrounding table stays
    // balanced and the page still parses.
    EXPECT_EQ(Count(page, "         <tr>\r\n            <td>\r\n            </td>\r\n"
                          "         </tr>\r\n"),
              2u);
    EXPECT_TRUE(Has(Log(), "    No figure for question 1 (scale kind 4)\r\n"));
    EXPECT_TRUE(Has(Log(), "    No figure for question 2 (scale kind 0)\r\n"));
    EXPECT_EQ(ParsePage(page).errors, std::vector<std::string>{});
}

TEST_F(Figures, FlagsAndKindsAreChecked) {
    int chart = 0, list = 0, rc = 0;
    // Only the written questions: lists, no chart.
    for (int q : {qM, qR})
        Entry(F(), q, WEBRPT_E_HIDDEN);
    // With the grid columns hidden as well, only the three written questions are left.
    for (int g : col)
        Entry(F(), g | WEBRPT_GROUP_BIT, WEBRPT_E_HIDDEN);
    FigPage(rpt, &chart, &list);
    EXPECT_EQ(chart, 0);
    EXPECT_EQ(list, 1);
    Run(
        [&](const char* p) {
            return Web_WriteFigureReport31(web, rpt, F(), nullptr, p, &log, nullptr, &list, &own);
        },
        &rc);
    EXPECT_EQ(rc, MVERR_NULL_ARG);
    Clear();
    Run(
        [&](const char* p) {
            // Report 1 is the activity report, so the figure writer refuses it by its kind. The
            // activity template test makes the opposite check.
            return Web_WriteFigureReport31(web, 1, R(1), nullptr, p, &log, &chart, &list, &own);
        },
        &rc);
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
}

TEST_F(Figures, AllowedOptions) {
    const uint32_t all = WEBRPT_O_REPLIES | WEBRPT_O_NO_ANSWER | WEBRPT_O_MEANS |
                         WEBRPT_O_PERCENTS | WEBRPT_O_COUNTS;
    const uint32_t counts = WEBRPT_O_NO_ANSWER | WEBRPT_O_PERCENTS | WEBRPT_O_COUNTS;
    const int ordered = CheckScale(2, false, false, false, 1);
    const int empty = CheckScale(0);
    // Two date scales that differ in a single character of the time format: with e the means stay
    // allowed, with x they do not.
    const int dateE = AddScale(SC_DATETIME), dateD = AddScale(SC_DATETIME);
    Sc(dateE)->dtFmt.time[1] = 'e';
    Sc(dateD)->dtFmt.time[1] = 'x';
    // For each scale: the options that may remain and whether sorting is still allowed. Scale
    // number 0 stands for a question without a scale and is passed on as a null pointer.
    const struct {
        int scale;
        uint32_t left;
        int sorted;
    } cases[] = {
        {AddScale(SC_WRITTEN), WEBRPT_O_REPLIES, 0},
        {AddScale(SC_NUMBERS), WEBRPT_O_REPLIES | WEBRPT_O_MEANS, 0},
        {rate, all, 0},
        {AddScale(SC_RANK), all, 0},
        {ordered, all, 0},
        {Qst_Get(store, qM)->scale, WEBRPT_O_REPLIES | counts, 1},
        {empty, WEBRPT_O_REPLIES, 1},
        {dateE, WEBRPT_O_REPLIES | WEBRPT_O_MEANS, 1},
        {dateD, WEBRPT_O_REPLIES, 1},
        {AddScale(SC_ONEBYTE), WEBRPT_O_REPLIES, 1},
        {0, WEBRPT_O_REPLIES, 1},
    };
    for (const auto& c : cases) {
        // The function narrows a set it is given. Bit 30 is none of the five options and has to
        // come through unchanged, which shows that only known options are cleared.
        uint32_t o = all | (1u << 30);
        // Starts at 1, so a 0 afterwards means that the function has switched sorting off.
        int sorted = 1;
        EXPECT_EQ(WebRpt_AllowedOptions(F(), &o, &sorted, c.scale ? Sc(c.scale) : nullptr, nullptr),
                  0);
        EXPECT_EQ(o, c.left | (1u << 30)) << c.scale;
        EXPECT_EQ(sorted, c.sorted) << c.scale;
    }
    // Groups: item-based figure groups by their outputs and numeric values.
    QGROUP* g = QGroup_Get(groups, col[0]);
    // Without statistics the means go and sorting is off; without outputs just replies and means
    // remain; without own positions nothing remains. The mixed group keeps the replies but reports
    // a data error.
    const struct {
        int letter;
        uint32_t computed;
        int outputs;
        uint32_t left;
        int sorted, rc;
    } groupCases[] = {
        {0, QG_C_OWN_POSITIONS | QG_C_STATS, 5, all, 1, 0},
        {0, QG_C_OWN_POSITIONS, 5, WEBRPT_O_REPLIES | counts, 0, 0},
        {0, QG_C_OWN_POSITIONS | QG_C_STATS, 0, WEBRPT_O_REPLIES | WEBRPT_O_MEANS, 1, 0},
        {0, 0, 5, 0, 0, 0},
        {'M', QG_C_OWN_POSITIONS | QG_C_STATS, 5, WEBRPT_O_REPLIES, 1, MVERR_DATA},
    };
    for (const auto& c : groupCases) {
        // Frees the labels of the round before. Otherwise the case with no outputs would still
        // find the five from earlier, since the helper never shortens the list.
        g->labels = projutil::FreeBlk(&Util(), g->labels);
        Facts(col[0], rate, false, c.outputs, c.letter);
        // Set after the helper, which writes its own value to this field.
        g->computed = c.computed;
        uint32_t o = all;
        int sorted = 1;
        EXPECT_EQ(WebRpt_AllowedOptions(F(), &o, &sorted, nullptr, g), c.rc) << c.computed;
        EXPECT_EQ(o, c.left) << c.computed;
        EXPECT_EQ(sorted, c.sorted) << c.computed;
        Clear();
    }
    // A value that neither check expects: a null member must read as 0 even though the buffer held
    // 7.
    uint16_t item = 7;
    EXPECT_EQ(*QGroup_MemberItem(nullptr, &item), 0);
    EXPECT_EQ(*QGroup_MemberItem(QGroup_GetItem(g, 2), &item), cell[1]);
}

TEST_F(Reports, ActivityTemplate) {
    // This number ends up in the class name of the template's cells, as the suffix -4 in the
    // checks below.
    activity->value40 = 4;
    const std::string tmpl = dir + "prog/Template_WX_AR.txt";
    const auto page = [&](int* rc) {
        return Run(
            [&](const char* p) {
                return Web_WriteActivityReport31(web, 1, 1, activity, p, &log, &own);
            },
            rc);
    };
    const std::string cell = "<td class=\"wxauto-activitycell\">";
    // Both ends of the accepted size: 3000 to 9999 characters are taken, 2999 and 10000 are
    // refused with result 3.
    const struct {
        size_t size;
        int rc;
    } cases[] = {{2999, 3}, {3000, 0}, {9999, 0}, {10000, 3}};
    for (const auto& c : cases) {
        std::string text = cell + "<%= WX_Activity( ) %></td>" + cell;
        // Pads the template to exactly the size of the case; the two cells at its start are far
        // shorter than the smallest size.
        text += std::string(c.size - text.size(), 'x');
        ASSERT_TRUE(pbase::WriteFileAtomic(tmpl, text));
        int rc = -1;
        const std::string out = page(&rc);
        EXPECT_EQ(rc, c.rc) << c.size;
        EXPECT_TRUE(Has(out, "Respondent activity to date:")) << c.size; // the remark
        // Both cells get the suffix, not just the first. A refused template contributes nothing to
        // the page.
        EXPECT_EQ(Count(out, "<td class=\"wxauto-activitycell-4\">"), c.rc ? 0u : 2u) << c.size;
        // The closing tag is written only on success, while the remark at the top is there in both
        // cases, so a failed page is left unfinished.
        EXPECT_EQ(Has(out, "</html>"), c.rc == 0) << c.size;
    }
    // Far more cells than the old work text held are all numbered.
    std::string many;
    // Each piece is 20 characters long, so the loop ends at exactly 9000 with 450 of them, inside
    // the accepted size range.
    while (many.size() < 9000)
        many += "wxauto-activitycell ";
    ASSERT_TRUE(pbase::WriteFileAtomic(tmpl, many));
    int rc = -1;
    const std::string out = page(&rc);
    EXPECT_EQ(rc, 0);
    // One numbered cell for every 20 characters of the template: 9000 / 20 = 450.
    EXPECT_EQ(Count(out, "wxauto-activitycell-4 "), many.size() / 20);
    // A figure report is not an activity report.
    AddReport(1, 1, "Figures");
    Run([&](const char* p) { return Web_WriteActivityReport31(web, 2, 1, R(2), p, &log, &own); },
        &rc);
    // The kind is checked before anything else matters: report 2 belongs to login 1 like the
    // activity report, and is still refused.
    EXPECT_EQ(rc, MVERR_RANGE);
    Clear();
}

} // namespace
