// The Wexform Reports dialog and the report-login mode of the respondent
// management sheet, on doc 1, a paged survey.
#include "logins_fixture.h"
#include "publish_ui/reports_wx.h"
#include "publish_ui/rspmgmt.h"

namespace {

using pui::Dialog;
using pui::PropertySheet;

// Each test fills the report and login tables, drives the dialog through Run and then reads the
// tables back. Logins are numbered from 1 in the reports and in AddReport, but Rpt and RptLogin
// take slots counted from 0.
class Reports : public LoginsTest {
protected:
    // answers: the message boxes the dialog brings, answered in turn.
    void Run(std::function<void(CReportsWX&)> act, std::vector<int> answers = {}) {
        // Queued before the dialog opens, since Pub_RunOnlineReports returns only after it has
        // closed. The cast relies on template 1455 belonging to CReportsWX.
        script.Dialog(1455, [act](pui::TopWnd& w) { act(static_cast<CReportsWX&>(w)); });
        for (int a : answers)
            script.MsgBox(a);
        Pub_RunOnlineReports(Frame(), 1);
        // An answer left over means that an expected box never came, so tests need not check for
        // that themselves.
        EXPECT_EQ(script.Pending(), 0u);
    }
    // The result has the order of the ids, so it can be compared with a plain list such as
    // kOnlyInsert.
    static std::vector<bool> Enabled(Dialog& d, std::initializer_list<int> ids) {
        std::vector<bool> v;
        for (int id : ids)
            v.push_back(d.Item(id).IsEnabled());
        return v;
    }
    static std::vector<bool> ReportButtons(Dialog& d) {
        return Enabled(d, {4682, 4683, 4684, 4685});
    }
    static std::vector<bool> LoginButtons(Dialog& d) {
        return Enabled(d, {4691, 4692, 4693, 4694});
    }
    // Gives the login number of each report in table order, 0 for a report without a login. Empty
    // slots are skipped, so the length is the number of reports.
    std::vector<int> Kinds() {
        std::vector<int> v;
        for (int i = 0; i < WEB_REPORTS; i++)
            if (const WEB_RPT* r = Web()->reports[i]) v.push_back(r->kind);
        return v;
    }
    static const std::vector<bool> kOnlyInsert;
};
const std::vector<bool> Reports::kOnlyInsert = {true, false, false, false};

TEST_F(Reports, EmptyTablesOfferOnlyInsert) {
    Run([&](CReportsWX& d) {
        EXPECT_EQ(ReportButtons(d), kOnlyInsert);
        EXPECT_EQ(LoginButtons(d), kOnlyInsert);
        d.Press(pui::kIdCancel);
    });
    // One login turns on the whole row of login buttons, while the report buttons stay as they
    // were because the report table is still empty.
    AddRptLogin("Staff", "staff");
    Run([&](CReportsWX& d) {
        EXPECT_EQ(ReportButtons(d), kOnlyInsert);
        EXPECT_EQ(LoginButtons(d), std::vector<bool>(4, true));
        EXPECT_EQ(Rows(d, 4690), std::vector<std::string>{"Staff [file: staff]"});
        d.Press(pui::kIdCancel);
    });
}

TEST_F(Reports, GridChoiceSurvivesAnotherButton) {
    AddRptLogin("Staff", "staff");
    AddRptLogin("Board", "board");
    AddReport("Totals", 0);
    Run([&](CReportsWX& d) {
        pui::GridCtl& g = *d.ReportGrid().Grid();
        // The report was added with login 0, which the grid shows as a prompt instead of a name.
        EXPECT_EQ(g.GetValue(1, 2), "<Pick a Login page>");
        // Row 1, column 2, choice 2: the second login, Board. After OK the report must hold that
        // number, 2.
        ASSERT_TRUE(g.ChooseCell(1, 2, 2));
        // The current cell in the Login column: the report buttons are off.
        EXPECT_EQ(ReportButtons(d), std::vector<bool>(4, false));
        // Another button (a cancelled report login edit) keeps the choice.
        script.Sheet([](PropertySheet& s) { s.Press(pui::kIdCancel); });
        // The sheet's script is queued just before this press, because the press opens the sheet
        // and waits for it.
        d.Press(4692);
        EXPECT_EQ(g.GetValue(1, 2), "Board");
        d.Press(pui::kIdOk);
    });
    EXPECT_EQ(Kinds(), std::vector<int>{2});
}

TEST_F(Reports, DeletingALoginRenumbersTheReports) {
    AddRptLogin("One", "one");
    AddRptLogin("Two", "two");
    AddRptLogin("Three", "three");
    AddReport("A", 1);
    AddReport("B", 2);
    AddReport("C", 3);
    Run([&](CReportsWX& d) {
        // List positions count from 0, so 1 is login number 2, "Two".
        d.Item(4690).SetCurSel(1);
        d.Press(4693);
        EXPECT_EQ(Rows(d, 4690),
                  (std::vector<std::string>{"One [file: one]", "Three [file: three]"}));
        // The selection keeps its position and now stands on "Three", which moved up.
        EXPECT_EQ(d.Item(4690).GetCurSel(), 1);
        // The report of the deleted login has none: OK asks.
        script.MsgBox(pui::kIdYes);
        d.Press(pui::kIdOk);
    });
    // Login 2 is gone: A keeps 1, B pointed to the deleted login and drops to 0, and C goes from 3
    // to 2 because its login moved up one place.
    EXPECT_EQ(Kinds(), (std::vector<int>{1, 0, 2}));
    // The third slot is free again: the table closes up and leaves no gap in the middle.
    EXPECT_EQ(RptLogin(2), nullptr);
    // Shown()[0] is the dialog itself, so the question is entry 1.
    EXPECT_EQ(script.Shown()[1].caption, "Reports");
}

TEST_F(Reports, DeletingAReportAsksNothing) {
    AddRptLogin("One", "one");
    AddReport("A", 1);
    AddReport("B", 1);
    Run([&](CReportsWX& d) {
        pui::GridCtl& g = *d.ReportGrid().Grid();
        // The current cell must be in the name column; with it in the Login column the report
        // buttons are off and 4684 could not be used.
        ASSERT_TRUE(g.SetCurrentCell(1, 1));
        d.Press(4684);
        EXPECT_EQ(g.GetRowCount(), 1);
        EXPECT_EQ(g.GetValue(1, 1), "B");
        d.Press(pui::kIdOk);
    });
    // The one thing shown is the dialog, so no question came up.
    ASSERT_EQ(script.Shown().size(), 1u);
    ASSERT_NE(Rpt(0), nullptr);
    EXPECT_STREQ(Rpt(0)->name, "B");
    EXPECT_EQ(Rpt(1), nullptr);
    ASSERT_TRUE(Undo_CanUndo(Undo_GetStack()));
    // A single undo must bring back what the dialog stored on OK: two reports again, with A in
    // front.
    Undo_Undo(Undo_GetStack());
    ASSERT_NE(Rpt(1), nullptr);
    EXPECT_STREQ(Rpt(0)->name, "A");
}

TEST_F(Reports, SharedPageNamesRefusedOnlyWhenBothAreUsed) {
    // The page names "Page" and "page" differ in case only and still count as the same.
    AddRptLogin("One", "Page");
    AddRptLogin("Two", "page");
    const char* const refusal = "Report logins One and Two cannot use the same web page name.";
    struct {
        // The login number for each report that the case adds.
        std::vector<int> reports;
        bool refused;
    } cases[] = {
        {{1}, false},    // one report
        {{1, 1}, false}, // login 2 not used
        {{1, 2}, true},
    };
    for (const auto& c : cases) {
        // Empties the report table, since the reports of the case before would otherwise count as
        // well. The two logins stay for all cases.
        for (int i = 0; i < WEB_REPORTS; i++)
            DOCSET_VIA(Web()->reports[i], Doc_FreeWebRpt(&via_));
        for (int k : c.reports)
            AddReport("R", k);
        Run(
            [&](CReportsWX& d) {
                d.Press(pui::kIdOk);
                // An accepted OK has ended the dialog. A refused one leaves it open, and it has to
                // be cancelled below or Run would not return.
                if (d.IsEnded()) return;
                EXPECT_TRUE(c.refused);
                EXPECT_EQ(script.Last().text, refusal);
                EXPECT_EQ(script.Last().caption, "Online Reports");
                d.Press(pui::kIdCancel);
            },
            c.refused ? std::vector<int>{pui::kIdOk} : std::vector<int>{});
        // In the accepted cases the last thing shown is the dialog of that run, so an earlier
        // refusal cannot be mistaken for a new one.
        EXPECT_EQ(script.Last().text == refusal, c.refused) << c.reports.size();
    }
}

// ---- Report logins ----

class RptLogins : public LoginsTest {
protected:
    // answers: the message boxes the sheet brings, answered in turn.
    int Edit(int op, int n, std::function<void(CRspMgmtWX&)> act, std::vector<int> answers = {}) {
        // Without act no sheet is expected; the full-table test uses this, where the refusal comes
        // before a sheet opens.
        if (act) script.Sheet([act](PropertySheet& s) { act(static_cast<CRspMgmtWX&>(s)); });
        for (int a : answers)
            script.MsgBox(a);
        // The tests use op 1 for a new login, 2 to edit and 5 to copy. n is the login's number
        // from 1, or 0 for a new one. The result is the number of the stored login, or 0 when
        // refused.
        return Pub_RunReportLoginEdit(Frame(), op, n, Web(), "Edit Report Login");
    }
    static std::vector<int> Pages(PropertySheet& s) {
        std::vector<int> v;
        for (int i = 0; i < s.GetPageCount(); i++)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
};

TEST_F(RptLogins, CopyNameIsCutAt200) {
    AddRptLogin(std::string(195, 'n').c_str(), "page");
    // "Copy of " has 8 characters, and with 195 more that makes 203, so the last three are cut.
    // The copy of login 1 becomes login 2.
    EXPECT_EQ(Edit(5, 1,
                   [](CRspMgmtWX& s) {
                       EXPECT_EQ(s.GetPage(0)->GetItemText(5181).size(), 200u);
                       s.GetPage(0)->SetItemText(5179, "page2");
                       s.Press(pui::kIdOk);
                   }),
              2);
    EXPECT_EQ(std::string(Web()->rptLogins[1]->description),
              ("Copy of " + std::string(195, 'n')).substr(0, 200));
}

TEST_F(RptLogins, PageNamesAndMethods) {
    AddRptLogin("Staff", "staff");
    struct {
        const char* page;
        bool ok;
    } cases[] = {{"report-2", true}, {"my report", false}, {"a.b", false}, {"", false}};
    for (const auto& c : cases) {
        Edit(
            2, 1,
            [&](CRspMgmtWX& s) {
                Dialog& p = *s.GetPage(0);
                p.SetItemText(5179, c.page);
                s.Press(pui::kIdOk);
                EXPECT_EQ(s.IsEnded(), c.ok) << c.page;
                // A refused name leaves the sheet open, so it is cancelled; login 1 then keeps
                // "report-2" from the first case.
                if (!c.ok) s.Press(pui::kIdCancel);
            },
            c.ok ? std::vector<int>{} : std::vector<int>{pui::kIdOk});
        if (c.ok) {
            EXPECT_STREQ(RptLogin(0)->name, c.page);
        }
    }
    // The first case shows only its sheet, entry 0. The second shows its sheet as entry 1 and the
    // refusal as entry 2.
    EXPECT_EQ(script.Shown()[2].text, "html file name can only have alphanumerics, hyphens or "
                                      "underbars; no blanks or other punctuation");
    EXPECT_EQ(script.Shown()[2].caption, "Wexform Report Login");
    EXPECT_EQ(script.Shown().back().text,
              "An html file name is required for this login definition");
    // The page set follows the method.
    Doc_SetLoginAccess(Web(), 3);
    Edit(2, 1, [&](CRspMgmtWX& s) {
        Dialog& p = *s.GetPage(0);
        p.Item(2345).Click();
        EXPECT_EQ(Pages(s), (std::vector<int>{1468, 1462, 1469}));
        p.Item(5177).Click();
        EXPECT_EQ(Pages(s), (std::vector<int>{1468, 1469}));
        // With page 1462 gone, page 1469 is at index 1; with all three pages it is at index 2. Its
        // field 5180 can be edited only in the two-page set.
        ASSERT_TRUE(s.SetActivePage(1));
        EXPECT_TRUE(s.GetPage(1)->Item(5180).IsEnabled());
        ASSERT_TRUE(s.SetActivePage(0));
        s.GetPage(0)->Item(5070).Click();
        EXPECT_EQ(Pages(s), (std::vector<int>{1468, 1462, 1469}));
        ASSERT_TRUE(s.SetActivePage(2));
        EXPECT_FALSE(s.GetPage(2)->Item(5180).IsEnabled());
        // An empty 5180 must not hold up OK while the field is disabled.
        s.GetPage(2)->SetItemText(5180, "");
        s.Press(pui::kIdOk);
        EXPECT_TRUE(s.IsEnded());
    });
    // The method stored is that of the last button clicked, 5070, not of those tried before it.
    EXPECT_EQ(Login_Method(Web()->rptLogins[0]), 1);
}

TEST_F(RptLogins, NamesUniqueButCaseMatters) {
    AddRptLogin("Staff", "staff");
    Edit(1, 0,
         [](CRspMgmtWX& s) {
             Dialog& p = *s.GetPage(0);
             p.Item(5070).Click();
             p.SetItemText(5181, "Staff");
             // This press uses up the one queued answer. The second, with "staff", has to pass
             // without a box, as the names differ in case.
             s.Press(pui::kIdOk);
             EXPECT_FALSE(s.IsEnded());
             p.SetItemText(5181, "staff");
             s.Press(pui::kIdOk);
         },
         {pui::kIdOk});
    EXPECT_EQ(script.Shown()[1].text,
              "This login name is already in use.  Please pick a unique name.");
    ASSERT_NE(RptLogin(1), nullptr);
    EXPECT_STREQ(RptLogin(1)->description, "staff");
}

TEST_F(RptLogins, FullTableRefusesNewAndCopy) {
    // Fills every slot, so that neither a new login nor a copy finds room.
    for (int i = 0; i < WEB_RPT_LOGINS; i++)
        AddRptLogin(("L" + std::to_string(i)).c_str(), "p");
    // Queued here and not through Edit, one box for each call. No sheet opens, so the boxes are
    // entries 0 and 1.
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_EQ(Edit(1, 0, nullptr), 0);
    EXPECT_EQ(Edit(5, 1, nullptr), 0);
    EXPECT_EQ(script.Shown()[0].text, "Report login page table is full, cannot add a new one");
    EXPECT_EQ(script.Shown()[1].text, "Report login page table is full, cannot add the copy");
}

} // namespace
