// The report pages of the Document Properties sheet: the custom report's
// General page, the Executive Summary and the Data Table pages.
#include "editing/docdlg.h"
#include "docdlg_fixture.h"
#include "answers/ans_db.h"
#include "project/doc.h"
#include "project/docview.h"
#include "report/fillset.h"

#include <functional>

namespace {

using docdlg_test::SheetAct;

// Item numbers of the controls on the report pages. An item is looked up on one page at a time,
// and kGrid serves both the Executive Summary and the Data Table page. Some controls appear in the
// tests by bare number instead.
enum : int {
    kName = 2177,
    kSlides = 2144,
    kFillCombo = 4361,
    kCounts = 3562,
    kPercents = 3563,
    kStats = 3564,
    kGrid = 3808,
    kShowAll = 4730,
    kMaster = 4518,
    kAllText = 3801,
    kTableBar = 3817,
    kGroups = 3818,
    kEach = 3819,
    kBoth = 3820,
    kAll = 3815,
    kFrom = 3816,
    kFirst = 3788,
    kLast = 3789,
    kOf = 3790,
};

// Fixture that finds one report of each kind in the project by its flags. The tests edit through
// the sheet and then read the document, question and list records directly.
struct DocDlgRptTest : EditingTest {
    void SetUp() override {
        EditingTest::SetUp();
        UseInches();
        // Documents are numbered from 1. Bit 0x10 is tested before 0x40, so a report with both
        // would count as the Executive Summary. The first report with neither bit stays the custom
        // one, while a later match replaces exSumm or dataTable.
        for (int n = 1; n <= List()->count; ++n) {
            const DOCUMENT* d = Proj_GetDoc(List(), n);
            if (Doc_Kind(d) != DOC_RPT || !d->rpt) continue;
            if (d->rpt->flags & 0x10)
                exSumm = n;
            else if (d->rpt->flags & 0x40)
                dataTable = n;
            else if (!custom)
                custom = n;
        }
        // Zero means that no such report was found. A fatal failure in SetUp skips the test body,
        // so no test runs on document 0.
        ASSERT_GT(custom, 0);
        ASSERT_GT(exSumm, 0);
        ASSERT_GT(dataTable, 0);
        List()->activeDoc = short(custom);
        // The project's first change has held the reports back already (that
        // clears their refresh until they are let go).
        Proj_SetChanged(1);
    }
    void TearDown() override {
        // SetForms writes a bare count into the answer database with no forms behind it, so the
        // count goes back to 0 before the base class takes the project down.
        SetForms(0);
        EditingTest::TearDown();
    }
    Script script;
    int custom = 0, exSumm = 0, dataTable = 0;

    int Edit(int doc, SheetAct act) {
        return docdlg_test::RunSheet(script, Frame(), doc, std::move(act));
    }
    static pui::Dialog& First(pui::PropertySheet& s) { return *s.GetPage(0); }
    static std::string Captions(pui::PropertySheet& s) { return docdlg_test::Captions(s); }
    static pui::GridCtl& Grid(pui::Dialog& p) { return p.Grid(kGrid); }
    static void SetForms(int n) {
        if (ANS_DB* db = Ans_ProjectDb()) db->formCount = n;
    }
    RPT_SETTINGS* Rpt(int doc) { return Proj_GetDoc(List(), doc)->rpt; }
    // Leaves the first page for the second: whether it went, and the message
    // shown when it did not.
    std::string Refusal(pui::PropertySheet& s, int answer = pui::kIdOk) {
        // The answer is queued before the page change, because the message box opens and closes
        // inside SetActivePage.
        script.MsgBox(answer);
        const size_t before = script.Shown().size();
        if (s.SetActivePage(1)) return "";
        // "?" stands for a refusal without a message, so it can't be mistaken for the empty string
        // of a page that was left.
        return script.Shown().size() > before ? script.Last().text : "?";
    }
};

TEST_F(DocDlgRptTest, GeneralPageNameDigitsAndFillSet) {
    // A name of blanks is kept; "auto", "AUTO" and empty are automatic.
    Edit(custom, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "General,Title,Logo Graphic,Footer,Header,Autonumber,Layout");
        pui::Dialog& g = First(s);
        EXPECT_TRUE(g.Item(2167).IsVisible()); // the content translation row
        EXPECT_TRUE(g.Item(4363).IsEnabled());
        // A questionnaire refuses such a name with a message; a report takes it and does not trim
        // it.
        g.Item(kName).SetText("   ");
        g.Item(kSlides).Click();
        g.Item(kCounts).SetText("auto");
        g.Item(kPercents).SetText(" AUTO ");
        g.Item(kStats).SetText("");
        s.Press(pui::kIdOk);
    });
    const DOCUMENT* d = Proj_GetDoc(List(), custom);
    EXPECT_STREQ(d->name, "   ");
    EXPECT_TRUE(d->rpt->flags & 8);
    // Automatic digits read back as -1, which keeps them apart from a chosen 0, the lowest number
    // allowed.
    EXPECT_EQ(Doc_RptCountDecimals(d), -1);
    EXPECT_EQ(Doc_RptPercentDecimals(d), -1);
    EXPECT_EQ(Doc_RptStatDecimals(d), -1);
    // Out of range, and not a number, are refused alike; in range is taken.
    struct CASE {
        int id;
        const char* text;
        const char* refusal;
    };
    const CASE cases[] = {
        {kCounts, "4", "Digits for Counts must be between 0 and 3, or blank for automatic"},
        {kCounts, "x", "Digits for Counts must be between 0 and 3, or blank for automatic"},
        {kPercents, "8", "Digits for Percents must be between 0 and 7, or blank for automatic"},
        {kStats, "2.5", "Digits for Statistics must be between 0 and 7, or blank for automatic"},
        {kPercents, "7", ""},
    };
    // A fresh sheet for each case, closed with Cancel, keeps a refused text from reaching the next
    // one. "2.5" lies between 0 and 7 but is refused too, so the digits must be a whole number.
    for (const CASE& c : cases)
        Edit(custom, [&](pui::PropertySheet& s) {
            First(s).Item(c.id).SetText(c.text);
            if (*c.refusal) {
                EXPECT_EQ(Refusal(s), c.refusal) << c.text;
                EXPECT_EQ(script.Last().caption, "Margins");
            } else {
                EXPECT_TRUE(s.SetActivePage(1)) << c.text;
            }
            s.Press(pui::kIdCancel);
        });
    Edit(custom, [&](pui::PropertySheet& s) {
        First(s).Item(kPercents).SetText("7");
        First(s).Item(kCounts).SetText("0");
        s.Press(pui::kIdOk);
    });
    // d was fetched before these edits, so the check also relies on OK updating the same document
    // record. The values 7 and 0 are the two ends of what the page accepts.
    EXPECT_EQ(Doc_RptPercentDecimals(d), 7);
    EXPECT_EQ(Doc_RptCountDecimals(d), 0);
    // A second fill set can be chosen.
    FILL_SET set;
    Fill_InitSet(&set);
    App_GetUtil()->ShoStrCpy(&set.name, "Greys");
    ASSERT_EQ(Fill_Insert(Fill_ProjectList(), &set, Fill_ProjectList()->count + 1, 1),
              Fill_ProjectList()->count);
    // The local set is freed once it is inserted; the list must still give its name in the combo
    // below.
    Fill_FreeSet(&set);
    const int sets = Fill_ProjectList()->count;
    Edit(custom, [&](pui::PropertySheet& s) {
        pui::Control& c = First(s).Item(kFillCombo);
        // Combo rows count from 0 and fill sets from 1. With two sets the new one is row 1 and
        // reads "2: Greys", and the report then stores 2.
        ASSERT_EQ(c.GetCount(), sets);
        EXPECT_EQ(c.GetItemText(sets - 1), std::to_string(sets) + ": Greys");
        c.Choose(sets - 1);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Rpt(custom)->fillSet, sets);
    // Cpy copies the report's set into a new one that the report takes.
    Edit(custom, [&](pui::PropertySheet& s) {
        // The answer to the copy dialog is queued first, since the click does not return until
        // that dialog has closed.
        script.Dialog(1401, [](pui::TopWnd& w) { w.Press(pui::kIdOk); });
        First(s).Item(4362).Click();
        // The copy is set number sets + 1, which is row sets of the combo.
        EXPECT_EQ(First(s).Item(kFillCombo).GetCurSel(), sets);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(Rpt(custom)->fillSet, sets + 1);
    EXPECT_STREQ(Fill_GetSet(Fill_ProjectList(), sets + 1)->name, "Copy of Greys");
}

TEST_F(DocDlgRptTest, ReportCommandsAndCopies) {
    // The count before any insertion. The new documents are expected at the end of the list, as
    // docs + 1 and then docs + 2.
    const int docs = List()->count;
    // Insert > Report makes a custom report.
    script.Sheet([&](pui::PropertySheet& s) {
        EXPECT_EQ(s.GetPage(0)->Caption(), "General");
        First(s).Item(kName).SetText("Spring report");
        s.Press(pui::kIdOk);
    });
    ASSERT_TRUE(Frame()->QueryCommand(32925).enabled);
    ASSERT_TRUE(Frame()->QueryCommand(32865).enabled);
    Frame()->RunCommand(32925);
    ASSERT_EQ(List()->count, docs + 1);
    EXPECT_STREQ(Proj_GetDoc(List(), docs + 1)->name, "Spring report");
    EXPECT_EQ(Doc_Kind(Proj_GetDoc(List(), docs + 1)), DOC_RPT);
    // Copying the Executive Summary gives a custom report.
    List()->activeDoc = short(exSumm);
    // The copy command works on the active document, so the Executive Summary was made active
    // first.
    ASSERT_TRUE(Frame()->QueryCommand(32866).enabled);
    const std::string name = Proj_GetDoc(List(), exSumm)->name;
    script.Sheet([&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "General,Title,Logo Graphic,Footer,Header,Autonumber,Layout");
        EXPECT_EQ(First(s).GetItemText(kName), "Copy of " + name);
        s.Press(pui::kIdOk);
    });
    Frame()->RunCommand(32866);
    ASSERT_EQ(List()->count, docs + 2);
    // 0x50 joins the two bits by which SetUp tells the special reports. Neither may survive the
    // copy, or the new report would still count as an Executive Summary or a Data Table.
    EXPECT_FALSE(Rpt(docs + 2)->flags & 0x50);
}

TEST_F(DocDlgRptTest, DataTableFormRange) {
    AddQuestions(2);
    Paper({{1, 2}});
    struct CASE {
        int forms;
        int radio;
        const char* first;
        const char* last;
        const char* of;
    };
    // The page's own choice turns at 200 forms: with 200 it offers them all, with 201 it selects
    // the range 1 to 200. With no data both fields are empty and neither the range fields nor kAll
    // can be used.
    const CASE cases[] = {
        {201, kFrom, "1", "200", "of 201 forms"},
        {200, kAll, "1", "200", "of 200 forms"},
        {0, kAll, "", "", "No data yet"},
    };
    for (const CASE& c : cases) {
        SetForms(c.forms);
        // Bit 0x40 is set once a range has been chosen (checked further down). Clearing it lets
        // each case show the page's default rather than an earlier choice.
        List()->dataTable.bits &= ~0x40u;
        Edit(dataTable, [&](pui::PropertySheet& s) {
            EXPECT_EQ(Captions(s), "Data Table,Title,Logo Graphic,Footer,Header");
            pui::Dialog& p = First(s);
            EXPECT_EQ(p.IsItemChecked(c.radio), 1) << c.forms;
            EXPECT_EQ(p.GetItemText(kFirst), c.first);
            EXPECT_EQ(p.GetItemText(kLast), c.last);
            EXPECT_EQ(p.GetItemText(kOf), c.of);
            EXPECT_EQ(p.Item(kFirst).IsEnabled(), c.radio == kFrom);
            EXPECT_EQ(p.Item(kAll).IsEnabled(), c.forms > 0);
            s.Press(pui::kIdOk);
        });
        if (c.forms == 0) {
            EXPECT_EQ(List()->dataTable.value4, 0u);
            EXPECT_EQ(List()->dataTable.value8, 0u);
        }
    }
    // A range of 250 forms asks once; No keeps the page.
    SetForms(300);
    Edit(dataTable, [&](pui::PropertySheet& s) {
        pui::Dialog& p = First(s);
        p.Item(kFrom).Click();
        p.Item(kFirst).SetText("1");
        p.Item(kLast).SetText("250");
        // The message goes on after these words, so rfind from position 0 tests how it begins.
        EXPECT_EQ(Refusal(s, pui::kIdNo).rfind("The selection of 250 forms for this report", 0),
                  0u);
        EXPECT_EQ(script.Last().caption, "Data Table");
        p.Item(kLast).SetText("301");
        EXPECT_EQ(Refusal(s), "Ending form number must be between 1 start and 300 in database");
        // The last form is still 301 here, yet the message is about the start. The start is
        // therefore checked before the end.
        p.Item(kFirst).SetText("0");
        EXPECT_EQ(Refusal(s), "Start form number must be between 1 and 300 in database");
        p.Item(kFirst).SetText("1");
        p.Item(kLast).SetText("250");
        script.MsgBox(pui::kIdYes);
        s.Press(pui::kIdOk);
    });
    EXPECT_EQ(List()->dataTable.value8, 250u);
    EXPECT_TRUE(List()->dataTable.bits & 0x40);
    // The flag is cleared by hand so that the next sheet shows whether OK without a change sets it
    // again.
    Rpt(dataTable)->flags &= ~RPT_DATA_TABLE_REFRESH;
    const size_t shown = script.Shown().size();
    Edit(dataTable, [&](pui::PropertySheet& s) {
        EXPECT_EQ(First(s).GetItemText(kLast), "250");
        s.Press(pui::kIdOk);
        // Read while the sheet is still there, because the report is rebuilt after it has gone and
        // the flag might then tell nothing.
        EXPECT_FALSE(Rpt(dataTable)->flags & RPT_DATA_TABLE_REFRESH);
    });
    EXPECT_EQ(script.Shown().size(), shown + 1); // the sheet alone, no question
    // Hiding a question alone marks the report for refresh; the form
    // properties follow their rows.
    Edit(dataTable, [&](pui::PropertySheet& s) {
        pui::GridCtl& g = Grid(First(s));
        // Two question rows come first and four form property rows after them, so row 6 is the
        // last property.
        ASSERT_EQ(g.GetRowCount(), 2 + 4);
        EXPECT_EQ(g.GetValue(6, 1), "Form Unique ID");
        EXPECT_EQ(g.GetValue(6, 2), "0"); // the form properties start hidden
        g.ClickCell(2, 2);
        s.Press(pui::kIdOk);
        EXPECT_TRUE(Rpt(dataTable)->flags & RPT_DATA_TABLE_REFRESH);
    });
    // Bit 5 hides a question in the Data Table. The Executive Summary has bit 4 for the same
    // purpose, so the two reports hide questions independently.
    EXPECT_TRUE(Qst_Get(Store(), 2)->flags & (1u << 5));
    EXPECT_FALSE(Qst_Get(Store(), 1)->flags & (1u << 5));
    Edit(dataTable, [&](pui::PropertySheet& s) {
        pui::GridCtl& g = Grid(First(s));
        EXPECT_EQ(g.GetValue(2, 2), "0");
        g.ClickCell(6, 2);
        s.Press(pui::kIdOk);
    });
    // The low four bits hold the hidden form properties. They start as 15, and showing the fourth
    // property takes away 8, which leaves 7.
    EXPECT_EQ(List()->dataTable.flagSet & 0x0F, 7);
}

TEST_F(DocDlgRptTest, ExecutiveSummaryGrid) {
    // Question 4 is in no questionnaire (and kept); there are two.
    AddQuestions(4);
    Paper({{1, 2, 3}});
    // Without this option the unused question 4 might not stay in the project, and the grid would
    // lack its fourth row.
    List()->options |= DOCLIST_OPT_KEEP_UNUSED;
    ASSERT_GT(DocList_AddNewDoc(List(), DOC_QSTNR, "Second", 0), 0);
    List()->curQstnr = 1;
    Edit(exSumm, [&](pui::PropertySheet& s) {
        EXPECT_EQ(Captions(s), "Executive Summary,Title,Logo Graphic,Footer,Header");
        pui::Dialog& p = First(s);
        pui::GridCtl& g = Grid(p);
        ASSERT_EQ(g.GetRowCount(), 4);
        EXPECT_EQ(g.GetValue(1, 1), "Q1: Q1");
        g.ClickCell(1, 2); // Q1 hidden by the user
        // The master box hides what questionnaire 1 does not ask, which is question 4. It must not
        // show question 1 again, which the user has just hidden.
        p.Item(kMaster).Click();
        EXPECT_EQ(g.GetValue(1, 2), "0");
        EXPECT_EQ(g.GetValue(2, 2), "1");
        EXPECT_EQ(g.GetValue(3, 2), "1");
        EXPECT_EQ(g.GetValue(4, 2), "0");
        // Back on the page the user's cells stay.
        ASSERT_TRUE(s.SetActivePage(1));
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(g.GetValue(1, 2), "0");
        EXPECT_EQ(g.GetValue(4, 2), "0");
        // "All Text" leaves no grid radio to choose.
        p.Item(kAllText).Click();
        for (int id : {kGroups, kEach, kBoth}) {
            EXPECT_FALSE(p.Item(id).IsEnabled());
            EXPECT_EQ(p.IsItemChecked(id), 0);
        }
        p.Item(kTableBar).Click();
        // With the table choice back, the first grid radio is selected by itself, so the group is
        // not left without a choice.
        EXPECT_EQ(p.IsItemChecked(kGroups), 1);
        p.Item(kEach).Click();
        s.Press(pui::kIdOk);
        // Marked for refresh (the report is rebuilt once the sheet is gone).
        EXPECT_TRUE(Rpt(exSumm)->flags & RPT_EXSUMM_REFRESH);
    });
    EXPECT_TRUE(Qst_Get(Store(), 1)->flags & (1u << 4));
    EXPECT_FALSE(Qst_Get(Store(), 2)->flags & (1u << 4));
    EXPECT_TRUE(Qst_Get(Store(), 4)->flags & (1u << 4));
    // The table choice together with kEach is stored as 4 in the low four bits.
    EXPECT_EQ(List()->exSumm.bits & 15, 4u);
}

// Each report page opens and shows (pictured with ZQ_DLGSHOT_DIR).
TEST_F(DocDlgRptTest, EveryPageShows) {
    AddQuestions(3);
    Paper({{1, 2, 3}});
    SetForms(120);
    // Each sheet ends with Cancel, so showing one report leaves nothing behind for the next.
    for (int doc : {custom, exSumm, dataTable})
        Edit(doc, [&](pui::PropertySheet& s) {
            EXPECT_TRUE(First(s).IsVisible());
            s.Press(pui::kIdCancel);
        });
}

} // namespace
