// The import sheet run through the seam: preparation, confirming, the
// General, Field Matchup and Key pages, and whole imports from the frame's
// commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "appstate/appglob.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_key_page.h"
#include "interchange_ui/imp_sheet.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/ui/testing/script.h"
#include "project/projchange.h"
#include "project/project.h"
#include "project/projhist.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "report/rpt_util.h"
#include "tests/interchange_import/import_fixture.h"

using pui::testing::Script;

// The index's assignment of the form fields at a map's end.
void ImpMap_SetFormFields(IMPORT_MAP* m, const PACKEDSTR* names);

namespace {

// The row of question q's own field (part and box 0) on the page.
int Row(CImp_Fields* page, int q, int part = 0) {
    // Compares the question and part columns as text and stops at the first match. Rows count from
    // 1, so 0 means that the page has no such row, which some tests expect.
    CDlgGridCntl& g = page->GridCntl();
    for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
        if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
            g.GetCellText(r, CImp_Fields::kColQ + 1) == std::to_string(part))
            return r;
    return 0;
}

// Each test queues its answers in a Script and then calls ImpSheet_Run, which shows the file
// dialog, the sheet and whatever follows and returns when they are done. Checks of the pages sit
// inside the sheet's handler, checks of the project after the run.
class ImpSheetTest : public ImportRunTest {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        // The one-time reminder of a new map shows in every test.
        if (APP_OPTIONS* o = App_GetOptions()) o->remindersShown &= ~64u;
    }
    // The cast gives null when another page is active, so a test that asserts the pointer also
    // checks that the sheet reached the page it wanted.
    template <class P> static P* Page(pui::PropertySheet& w) {
        return dynamic_cast<P*>(w.GetActivePage());
    }
    // The Field cell of the first row of question q, part 0.
    static void SetField(CImp_Fields* page, int q, const char* text) {
        // A missing row is reported as a failure instead of writing to row 0, which is not a data
        // row.
        if (const int r = Row(page, q))
            page->GridCntl().Grid()->SetValue(r, CImp_Fields::kColField, text);
        else
            ADD_FAILURE() << "no row of question " << q;
    }
    // From the General page of a delimited file whose first record names
    // its fields to the Field Matchup page (null when a page is missing).
    static CImp_Fields* NamedFieldsPage(pui::PropertySheet& w) {
        CImp_General* general = Page<CImp_General>(w);
        if (!general) {
            ADD_FAILURE() << "no General page";
            return nullptr;
        }
        // Both buttons are set explicitly, one off and one on, before Next leaves the page.
        general->CheckItem(CImp_General::kFirstData, false);
        general->CheckItem(CImp_General::kFirstNames, true);
        EXPECT_TRUE(w.Press(pui::kIdWizNext));
        return Page<CImp_Fields>(w);
    }
    int Imports() const { return Proj_History(Proj_Get())->importCount; }
};

// Picks the message boxes out of everything shown, in the order they appeared. File dialogs and
// template dialogs are left out, so tests can count messages alone.
std::vector<std::string> Messages(const Script& s) {
    std::vector<std::string> out;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.text);
    return out;
}

} // namespace

// The first run has no saved map and goes through as a wizard, saving its map as "Answers". The
// second run finds that map and the earlier import of the same file, and so opens differently.
TEST_F(ImpSheetTest, ACommaFileImportsAsAWizardThenOpensAsASheet) {
    const std::string csv = WriteSource("answers.csv", "Notes,Count\r\nhello,5\r\nworld,7\r\n");
    const int forms = Ans_GetFormCount();
    const int entries = Imports();
    {
        // Each run has its own Script in a block of its own, so the first one is gone before the
        // second is made.
        Script s;
        // The handler runs while the sheet is open. The answers queued behind it serve the boxes
        // that come up once Finish is pressed.
        s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
            CImpDlg& sheet = static_cast<CImpDlg&>(w);
            EXPECT_TRUE(sheet.IsWizardRun());
            EXPECT_EQ(w.GetText(), "Import Comma-Separated ASCII");
            EXPECT_EQ(w.Item(pui::kIdCancel).GetText(), "Close");
            // Finish waits for the Field Matchup page.
            EXPECT_FALSE(w.Item(pui::kIdWizFinish).IsEnabled());
            CImp_General* general = Page<CImp_General>(w);
            ASSERT_TRUE(general);
            // The record of names still counts as data at this point, so three records are found,
            // not two.
            EXPECT_NE(
                general->GetItemText(CImp_General::kStatus).find("Found 2 fields and 3 records."),
                std::string::npos);
            // Each row of choices is one group: one checked, a click moves it.
            auto checked = [&](std::initializer_list<int> ids) {
                // Turns a group into one text, such as "-x-" when just the second button is
                // checked, so that a single comparison covers the whole group.
                std::string st;
                for (int id : ids)
                    st += general->IsItemChecked(id) ? 'x' : '-';
                return st;
            };
            // The casts to int make each braced list an initializer_list of int, which the
            // function above takes.
            const auto first = {int(CImp_General::kFirstData), int(CImp_General::kFirstNames),
                                int(CImp_General::kFirstSkip)};
            const auto boxes = {int(CImp_General::kBoxesCombined),
                                int(CImp_General::kBoxesSeparate), int(CImp_General::kBoxesNonSeq)};
            EXPECT_EQ(checked(first), "x--");
            // The starting choice in this group is left open; the test asks just that exactly one
            // button is checked.
            const std::string boxesAtStart = checked(boxes);
            EXPECT_EQ(std::count(boxesAtStart.begin(), boxesAtStart.end(), 'x'), 1);
            EXPECT_TRUE(general->Item(CImp_General::kFirstNames).Click());
            EXPECT_EQ(checked(first), "-x-");
            EXPECT_TRUE(general->Item(CImp_General::kFirstData).Click());
            EXPECT_EQ(checked(first), "x--");
            EXPECT_TRUE(general->Item(CImp_General::kBoxesNonSeq).Click());
            EXPECT_EQ(checked(boxes), "--x");
            EXPECT_TRUE(general->Item(CImp_General::kBoxesCombined).Click());
            EXPECT_EQ(checked(boxes), "x--");
            EXPECT_TRUE(general->Item(CImp_General::kFirstNames).Click());
            EXPECT_TRUE(w.Press(pui::kIdWizNext));
            CImp_Fields* fields = Page<CImp_Fields>(w);
            ASSERT_TRUE(fields);
            EXPECT_EQ(w.GetText(), "Import Field Matchup");
            EXPECT_TRUE(w.Item(pui::kIdWizFinish).IsEnabled());
            // The cell takes the number of a source field: Notes, field 1, goes to question 2, and
            // Count, field 2, to question 4.
            SetField(fields, 2, "1");
            SetField(fields, 4, "2");
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
        // Answering Yes with a name stores the map, which the second run below depends on.
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Answers");
            w.Press(pui::kIdYes);
        });
        s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
            // Searching backwards from position 0 can match at the start alone, so this tests how
            // the header begins.
            EXPECT_EQ(w.AsDialog()
                          ->GetItemText(CImpExpDone::kHeader)
                          .rfind("Successfully completed an import.", 0),
                      0u);
            w.Press(pui::kIdOk);
        });
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        ASSERT_EQ(Messages(s).size(), 1u);
        EXPECT_EQ(Messages(s)[0].rfind("Reminders:", 0), 0u);
    }
    // Three records less the one with the names leave two forms.
    EXPECT_EQ(Ans_GetFormCount(), forms + 2);
    // Must hold before the history is indexed: the new entry is at the old count, so with no
    // earlier imports it is entry 0.
    ASSERT_EQ(Imports(), entries + 1);
    const PROJ_HIST_ENTRY& e = Proj_History(Proj_Get())->imports[entries];
    EXPECT_NE(std::string(e.log ? e.log : "").find("Log of"), std::string::npos);
    EXPECT_FALSE(Proj_IsChanged(0)) << "the project was saved";
    // The next import of the kind: a property sheet with OK and "Close",
    // and closing on the named map as it was saved asks nothing.
    {
        Script s;
        s.OpenFile(csv).Dialog(CImpPriors::kTemplate, [](pui::TopWnd& w) {
            // The file was imported a moment ago, so the list of earlier imports comes up before
            // the sheet, with that one entry.
            EXPECT_EQ(w.AsDialog()->Item(CImpPriors::kList).GetCount(), 1);
            w.Press(pui::kIdOk);
        });
        s.Sheet([&](pui::PropertySheet& w) {
            CImpDlg& sheet = static_cast<CImpDlg&>(w);
            EXPECT_FALSE(sheet.IsWizardRun());
            // The saved map took number 1 and is chosen without any action by the user.
            EXPECT_EQ(sheet.CurMap(), 1);
            EXPECT_EQ(w.Item(pui::kIdCancel).GetText(), "Close");
            EXPECT_TRUE(w.Press(pui::kIdCancel));
        });
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        EXPECT_TRUE(Messages(s).empty());
    }
}

// The source has the two names in the opposite order to the questions, so a match by position
// would give the wrong numbers.
TEST_F(ImpSheetTest, ChoosingANamingStyleMatchesTheSourceFieldsByName) {
    QST_STORE* store = Qst_ProjectStore();
    // The names come from the built-in style -1, the same one that is chosen in the list further
    // down.
    const std::string q4 = Qst_GetFldName(store, -1, 4, 0, 0);
    const std::string q2 = Qst_GetFldName(store, -1, 2, 0, 0);
    ASSERT_FALSE(q2.empty());
    // Two equal names could not show which field was matched to which question.
    ASSERT_NE(q2, q4);
    // The named fields in another order than the questions.
    const std::string csv = WriteSource("named.csv", q4 + "," + q2 + "\r\n5,hello\r\n7,world\r\n");
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        CImp_Fields* fields = NamedFieldsPage(w);
        ASSERT_TRUE(fields);
        pui::Control& sets = fields->Item(CImp_Fields::kNameSets);
        int at = -1;
        // The style is found by the number stored with the entry, so the test does not depend on
        // the order or the wording of the list.
        for (int i = 0; i < sets.GetCount(); ++i)
            if (int(sets.GetItemData(i)) == -1) at = i;
        ASSERT_GE(at, 0) << "the built-in naming styles are offered";
        EXPECT_TRUE(sets.Choose(at));
        CDlgGridCntl& g = fields->GridCntl();
        auto row = [&](int q) { return Row(fields, q); };
        ASSERT_GT(row(2), 0);
        ASSERT_GT(row(4), 0);
        // Rematched: each question's field is the source field of its name.
        EXPECT_EQ(g.GetCellText(row(2), CImp_Fields::kColField), "2");
        // The name of question 4 was written first in the file, so its field number is 1.
        EXPECT_EQ(g.GetCellText(row(4), CImp_Fields::kColField), "1");
        EXPECT_EQ(g.GetCellText(row(2), CImp_Fields::kColName), q2);
        EXPECT_TRUE(w.Press(pui::kIdCancel));
    });
    s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
    // Answering No leaves the project's list of maps as it was.
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
}

TEST_F(ImpSheetTest, WebFormDataShowsItsMatchTextAndNoMaps) {
    QST_STORE* store = Qst_ProjectStore();
    // The key carries the question and the number of its scale, which is looked up because it
    // depends on the project. For a scale numbered 7 the key would be Q2S7W.
    const std::string w = "Q2S" + std::to_string(Qst_Get(store, 2)->scale) + "W=";
    const std::string n = "Q4S" + std::to_string(Qst_Get(store, 4)->scale) + "N=";
    // Each line is one post, with its fields joined by "&", so the two lines make two records.
    const std::string sdh =
        WriteSource("posts.sdh", w + "hello&" + n + "5\r\n" + w + "world&" + n + "7\r\n");
    Script s;
    // Inside the handler w is the sheet and hides the text of the same name outside.
    s.OpenFile(sdh).Sheet([&](pui::PropertySheet& w) {
        CImp_General* general = Page<CImp_General>(w);
        ASSERT_TRUE(general);
        const std::string status = general->GetItemText(CImp_General::kStatus);
        EXPECT_EQ(status.rfind("Import File: ", 0), 0u) << status;
        // Posts without the survey's page fields are not taken for its data.
        EXPECT_NE(status.find("\r\n\r\nImport has 2 records.  Field match found  this html data "
                              "is NOT from a Wexform web survey.  Be sure to check the import "
                              "matchups carefully."),
                  std::string::npos)
            << status;
        // Web-form data has no saved maps: the map controls are hidden.
        EXPECT_FALSE(general->Item(CImp_General::kSelect).IsVisible());
        EXPECT_FALSE(general->Item(CImp_General::kIns).IsVisible());
        EXPECT_TRUE(w.Press(pui::kIdCancel));
    });
    // No reminder and no save dialog are queued, because this kind of import does not ask about a
    // map when it closes.
    ImpSheet_Run(nullptr, IMP_KIND_WEBFORM, 0, 0, "Wexform Import");
}

// Presses Test Import twice: first with nothing matched, which gives a warning, then with two
// fields matched, which gives the results dialog. Neither may change the project.
TEST_F(ImpSheetTest, TestImportShowsItsResultsAndAddsNoForms) {
    const std::string csv = WriteSource("test.csv", "Notes,Count\r\nhello,5\r\nworld,7\r\n");
    const int forms = Ans_GetFormCount();
    const int entries = Imports();
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        CImp_Fields* fields = NamedFieldsPage(w);
        ASSERT_TRUE(fields);
        // Nothing matched yet: a warning and no run.
        EXPECT_TRUE(fields->Press(CImpPage::kTestImport));
        SetField(fields, 2, "1");
        SetField(fields, 4, "2");
        // The dialog with the test log comes up during this press, and the sheet is still open
        // afterwards.
        EXPECT_TRUE(fields->Press(CImpPage::kTestImport));
        EXPECT_TRUE(w.Press(pui::kIdCancel));
    });
    s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
    s.MsgBox(pui::kIdOk);
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
        const std::string head = w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        EXPECT_EQ(head.rfind("Test results on an import.", 0), 0u) << head;
        EXPECT_EQ(w.AsDialog()->GetItemText(CImpExpDone::kLog).rfind("Test log of", 0), 0u);
        w.Press(pui::kIdOk);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
    const std::vector<std::string> m = Messages(s);
    // Guards the index below. The reminder comes up first, so the warning is the second message.
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[1], "There are no import field to survey project question matchups for "
                    "transfering answers.");
    EXPECT_EQ(Ans_GetFormCount(), forms) << "a test adds no forms";
    EXPECT_EQ(Imports(), entries) << "nor a history entry";
}

namespace {

// Two records of ten fields each. Neither is a record of names, so both count as data, and 11 is
// the first field number out of range.
std::string Ten() {
    return "1,2,3,4,5,6,7,8,9,10\r\na,b,c,d,e,f,g,h,i,j\r\n";
}

} // namespace

// Runs a table of cell settings through the page's own check without leaving the page, then tries
// Fill Next on the same grid.
TEST_F(ImpSheetTest, FieldCellsAreCheckedRowByRowAndFillNextCounts) {
    const std::string csv = WriteSource("ten.csv", Ten());
    // One set of cell entries and its expected outcome. badQuestion is the question whose row the
    // message must name; it is 0 and unused where the entries are accepted.
    struct CASE {
        std::vector<std::pair<int, const char*>> cells; // question, text
        const char* message;                            // null: accepted
        int badQuestion;
    };
    const CASE cases[] = {
        {{{1, ""}, {2, "auto"}, {4, "AUTO"}}, nullptr, 0},
        {{{3, "7S"}}, nullptr, 0},
        {{{1, "7S"}}, "does not fit the scale", 1},
        {{{1, "7"}, {2, "7"}}, "reuses a field number already assigned", 2},
        {{{4, "11"}}, "is not usable for this import file", 4},
        {{{4, "x1"}}, "is not a usable format", 4},
    };
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        // The General page is left with its defaults, so record 1 stays data.
        ASSERT_TRUE(w.Press(pui::kIdWizNext));
        CImp_Fields* page = Page<CImp_Fields>(w);
        ASSERT_TRUE(page);
        IMPORT_RUN* run = static_cast<CImpDlg&>(w).Run();
        // Without names in record 1 no name sets apply.
        EXPECT_EQ(page->GetItemText(CImp_Fields::kNameSetLabel), "Importing Fields:");
        EXPECT_FALSE(page->Item(CImp_Fields::kNameSets).IsVisible());
        EXPECT_FALSE(page->Item(CImp_Fields::kCpy).IsVisible());
        CDlgGridCntl& g = page->GridCntl();
        // The grid is emptied before each case. Otherwise a "7" left by one case could make the
        // next one fail as a reused number.
        for (const CASE& c : cases) {
            SCOPED_TRACE(c.cells[0].second);
            for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
                g.Grid()->SetValue(r, CImp_Fields::kColField, "");
            for (const auto& [q, text] : c.cells)
                g.Grid()->SetValue(Row(page, q), CImp_Fields::kColField, text);
            // Last gives the newest request of the whole run. Without the count, a case that
            // showed nothing could pass on an earlier message.
            const size_t before = s.Shown().size();
            EXPECT_EQ(page->SaveMatchups(), c.message == nullptr);
            if (c.message) {
                ASSERT_GT(s.Shown().size(), before);
                // The message gives the grid row, not the question number. When two rows both ask
                // for field 7, the second is the one refused.
                EXPECT_EQ(s.Last().text, "Field setting in row " +
                                             std::to_string(Row(page, c.badQuestion)) + " " +
                                             c.message + ".");
                EXPECT_EQ(s.Last().caption, "Import Field");
            }
        }
        // The accepted "auto" and empty cells assign nothing.
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            g.Grid()->SetValue(r, CImp_Fields::kColField, "auto");
        // Unlike a field number, "auto" may stand in many rows at once without being refused as
        // reused.
        EXPECT_TRUE(page->SaveMatchups());
        EXPECT_FALSE(Imp_HasMatchups(run));
        // Fill Next: 1 on the first row, 10 below a 9.
        g.Grid()->SetCurrentCell(1, CImp_Fields::kColField);
        EXPECT_TRUE(page->Press(CImp_Fields::kFillNext));
        EXPECT_EQ(g.GetCellText(1, CImp_Fields::kColField), "1");
        // Row 2 is set to 9 so that row 3 must get 10, the last field the file has.
        g.Grid()->SetValue(2, CImp_Fields::kColField, "9");
        g.Grid()->SetCurrentCell(3, CImp_Fields::kColField);
        EXPECT_TRUE(page->Press(CImp_Fields::kFillNext));
        EXPECT_EQ(g.GetCellText(3, CImp_Fields::kColField), "10");
        // Empty cells pass the check, so nothing typed above can bring up a further message while
        // the sheet closes.
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            g.Grid()->SetValue(r, CImp_Fields::kColField, "");
        EXPECT_TRUE(w.Press(pui::kIdCancel));
    });
    s.MsgBox(pui::kIdOk); // the reminder
    // One answer for each case in the table that carries a message; the other two cases are
    // accepted silently.
    for (int i = 0; i < 4; ++i)
        s.MsgBox(pui::kIdOk);
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
}

// Goes through the ways to key an import in turn: new forms by ID, keyed on the unique ID, keyed
// on a question, and keyed with nothing chosen. After each save the test reads the result from the
// working map.
TEST_F(ImpSheetTest, TheKeyPageOffersFieldsOfFormsAndQuestionsAndTheirRules) {
    const std::string csv = WriteSource("keys.csv", "id,note,boxes\r\nA1,x,1\r\nA2,y,2\r\n");
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        CImp_Fields* fields = NamedFieldsPage(w);
        ASSERT_TRUE(fields);
        // Names in record 1: the form fields have rows, and the name sets
        // apply.
        EXPECT_EQ(fields->GetItemText(CImp_Fields::kNameSetLabel), "Field Name Set:");
        // Form fields are listed under question 0, and part 3 is the row of the form's unique ID.
        const int uidRow = Row(fields, 0, 3);
        ASSERT_GT(uidRow, 0);
        // The id column of the source, field 1, supplies the unique ID; note and boxes go to
        // questions 2 and 3.
        fields->GridCntl().Grid()->SetValue(uidRow, CImp_Fields::kColField, "1");
        SetField(fields, 2, "2");
        SetField(fields, 3, "3");
        ASSERT_TRUE(w.Press(pui::kIdWizNext));
        CImp_Key* key = Page<CImp_Key>(w);
        ASSERT_TRUE(key);
        // A reference, not a copy, so the checks below see what each SaveKey wrote.
        IMPORT_MAP& m = static_cast<CImpDlg&>(w).Run()->working;
        pui::Control& list = key->Item(CImp_Key::kKeyList);
        std::vector<std::string> entries;
        for (int i = 0; i < list.GetCount(); ++i)
            entries.push_back(list.GetItemText(i));
        // Three fields were matched but two can serve as keys: question 3 takes checkboxes and is
        // left out.
        ASSERT_EQ(entries.size(), 2u); // no entry for the checkbox question
        EXPECT_EQ(entries[0], "Form's unique ID");
        // Just the start is compared, since the question's own label follows it.
        EXPECT_EQ(entries[1].rfind("Q2: ", 0), 0u);
        EXPECT_EQ(key->GetItemText(CImp_Key::kNewForms),
                  "Using Form ID, update data in matching forms and add new forms for IDs not "
                  "found");
        // New forms by ID: the groups shown, their buttons disabled.
        EXPECT_TRUE(key->Item(CImp_Key::kFileRules).IsVisible());
        EXPECT_FALSE(key->Item(2922).IsEnabled());
        // Kept to show that saving in the mode for new forms leaves the key rules as they were.
        const uint32_t rules = m.keyOpts;
        EXPECT_TRUE(key->SaveKey());
        EXPECT_EQ(m.keyOpts, rules);
        // 0 stands for an import that is not keyed.
        EXPECT_EQ(m.keyQst, 0);
        // Keyed on the unique ID: no Set All Forms, no unique-ID rules.
        EXPECT_TRUE(key->Press(CImp_Key::kKeyed));
        EXPECT_TRUE(list.Choose(0));
        key->CheckItem(CImp_Key::kSetAll, true);
        // Called by hand so that the controls are worked out again with the box checked.
        key->UpdateControls();
        EXPECT_FALSE(key->Item(CImp_Key::kSetAll).IsEnabled());
        EXPECT_FALSE(key->Item(CImp_Key::kUidRules).IsVisible());
        EXPECT_TRUE(key->SaveKey());
        // The form's unique ID is stored as -5, while a question is stored under its own number,
        // as in the 2 further down.
        EXPECT_EQ(m.keyQst, -5);
        EXPECT_EQ(m.keyOpts & 0x10u, 0u);
        // Keyed on a question of a source with unique IDs: all three groups.
        EXPECT_TRUE(list.Choose(1));
        for (int id :
             {int(CImp_Key::kFileRules), int(CImp_Key::kProjectRules), int(CImp_Key::kUidRules)})
            EXPECT_TRUE(key->Item(id).IsVisible()) << id;
        for (int id : {2922, 2928, 2930})
            EXPECT_TRUE(key->Item(id).IsEnabled()) << id;
        EXPECT_TRUE(key->SaveKey());
        EXPECT_EQ(m.keyQst, 2);
        // An empty choice refuses to leave.
        list.SetCurSel(-1);
        // Passes either when the button refuses or when the Key page is still the active one after
        // it. The button is pressed first, then the page is looked at.
        EXPECT_FALSE(w.Press(pui::kIdWizBack) && Page<CImp_Key>(w) != key);
        EXPECT_EQ(s.Last().text, "Must select a target .zq5 Question to key on.");
        // Puts a valid key back before closing. The script holds one answer for the message about
        // a missing key.
        EXPECT_TRUE(list.Choose(1));
        EXPECT_TRUE(w.Press(pui::kIdCancel));
    });
    s.MsgBox(pui::kIdOk); // the reminder
    s.MsgBox(pui::kIdOk); // no key chosen
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
}

// Uses the sheet object directly, so that preparation can be checked without showing the sheet. A
// result of 1 means the sheet may open; 0 means it stopped and left no run behind.
TEST_F(ImpSheetTest, PreparationStopsWithItsMessagesAndFreesTheRun) {
    ASSERT_FALSE(Proj_IsChanged(0));
    {
        // SQL: no file dialog, no prior-import check; the sheet opens.
        Script s;
        CImpDlg sheet("SQL Database Import");
        ASSERT_EQ(sheet.PrepareImport(IMP_KIND_SQL, 0, 0, nullptr), 1);
        EXPECT_TRUE(s.Shown().empty());
        // The run has its database object from the start, although nothing is connected yet.
        EXPECT_TRUE(sheet.Run()->db != nullptr);
        EXPECT_EQ(sheet.HelpTopic(), 124);
    }
    {
        Script s;
        s.Cancel(pui::RequestKind::OpenFile);
        CImpDlg sheet("Import");
        // With 1 as the third argument, the caption of the file dialog speaks of a batch file.
        EXPECT_EQ(sheet.PrepareImport(IMP_KIND_DELIMITED, 0, 1, nullptr), 0);
        EXPECT_EQ(sheet.Run(), nullptr);
        ASSERT_EQ(s.Shown().size(), 1u);
        EXPECT_EQ(s.Shown()[0].caption, "Typical Batch Comma-Separated Values File");
    }
    {
        Script s;
        s.Cancel(pui::RequestKind::OpenFile);
        CImpDlg sheet("Import");
        EXPECT_EQ(sheet.PrepareImport(IMP_KIND_MDB, 0, 0, nullptr), 0);
        // For a file dialog the recorded text is its filter: pairs of label and pattern separated
        // by bars, with two bars at the end.
        EXPECT_EQ(s.Shown()[0].text,
                  "Access Databases (.mdb)|*.mdb|SQLite databases (.sqlite)|*.sqlite|All "
                  "Files|*.*||");
    }
    const std::string empty = WriteSource("empty.csv", "");
    // The quote opened in the second record is never closed, which makes the file unreadable as
    // records.
    const std::string broken = WriteSource("broken.csv", "a,b\r\n\"x,y\r\n");
    for (const std::string& path : {empty, broken}) {
        SCOPED_TRACE(path);
        Script s;
        // The file is chosen here, not cancelled, so preparation gets as far as reading it and
        // then needs an answer for its message.
        s.OpenFile(path).MsgBox(pui::kIdOk);
        CImpDlg sheet("Import");
        EXPECT_EQ(sheet.PrepareImport(IMP_KIND_DELIMITED, 0, 0, nullptr), 0);
        EXPECT_EQ(sheet.Run(), nullptr);
        if (path == empty)
            EXPECT_EQ(s.Last().text, "File " + empty + " has no data records to import.");
        else
            EXPECT_NE(s.Last().text.find("broken.csv"), std::string::npos) << s.Last().text;
    }
    // Nothing of the project changed.
    EXPECT_FALSE(Proj_IsChanged(0));
}

// Saves one map of each kind, neither with form fields at its end, then opens the sheet on a comma
// file. The sweep must reach the Pollmark map although another kind is being imported.
TEST_F(ImpSheetTest, AStaleMapOfAFormFieldKindIsSweptWhenTheSheetOpens) {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    ASSERT_TRUE(list);
    // A Pollmark map without the five form fields at its end, and a comma
    // map, which keeps any tail.
    for (int kind : {IMP_KIND_POLLMARK, IMP_KIND_DELIMITED}) {
        IMPORT_RUN* r = NewRun(kind, Path("none"));
        ImpMap_Init(&r->working, kind);
        // Six fields are sized and none is assigned, so the end of the map holds no form fields.
        ASSERT_TRUE(ImpMap_SizeFields(&r->working, 6));
        ASSERT_GT(ImpMaps_Save(list, r, 0), 0);
    }
    const std::string csv = WriteSource("plain.csv", Ten());
    Script s;
    // The list is looked at from inside the handler because the sweep takes place as the sheet
    // opens.
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        int pos = 0;
        // The walk starts at position 0 and gives null when it finds no further map of the kind.
        EXPECT_EQ(ImpMaps_Next(list, &pos, IMP_KIND_POLLMARK), nullptr);
        // The walk moves the position along, so it must be set back before looking for another
        // kind.
        pos = 0;
        EXPECT_NE(ImpMaps_Next(list, &pos, IMP_KIND_DELIMITED), nullptr);
        // A saved comma map: a property sheet.
        EXPECT_FALSE(static_cast<CImpDlg&>(w).IsWizardRun());
        w.Press(pui::kIdCancel);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
}

// Sets up a saved map marked for review whose field name set is marked as changed. The two marks
// must lead to a single warning, and the second OK must import and clear the mark on the set.
TEST_F(ImpSheetTest, ConfirmingNamesTheSetupAndItsFieldNamesOnceThenGoesThrough) {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    FLD_NAME_SET* set = nullptr;
    const int n = FldSet_New(Qst_ProjectStore(), &set);
    ASSERT_GT(n, 0);
    set->flags |= FLD_SET_CHANGED;
    IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, Path("none"));
    // The run has no real file behind it, so the field count is given by hand before a field is
    // assigned.
    r->fieldCount = 10;
    ImpMap_Init(&r->working, IMP_KIND_DELIMITED);
    uint8_t used[4] = {};
    // Question 2 takes source field 1, so the map has a matchup and can be run. A result of 0
    // means the text was accepted.
    ASSERT_EQ(Imp_AssignField(r, 2, 0, 0, "1", used), 0);
    // Ties the map to the changed set, so that the warning has to cover the names too.
    r->working.nameStyle = int16_t(n);
    rptutil::U()->ShoStrCpy(&r->working.name, "Kept");
    const int slot = ImpMaps_Save(list, r, 0);
    ASSERT_GT(slot, 0);
    // Slot numbers count from 1 and the array from 0. The mark goes on the saved map, not on the
    // working copy in the run.
    list->slots[slot - 1].flags |= IMP_MAP_REVIEW;
    const std::string csv = WriteSource("ten.csv", Ten());
    const int forms = Ans_GetFormCount();
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        EXPECT_EQ(static_cast<CImpDlg&>(w).CurMap(), slot);
        // Stays open with one warning; the second OK goes through.
        w.Press(pui::kIdOk);
        // One text speaks of both the setup and its field names, instead of one message for each.
        EXPECT_EQ(s.Last().text,
                  "Questionnaire and/or form select edits may have affected the import setup or "
                  "its field names.\r\n\r\nPlease check the setup or test it before using.");
        w.Press(pui::kIdOk);
    });
    s.MsgBox(pui::kIdOk);
    s.MsgBox(pui::kIdNo); // the map took the project's questionnaire: not saved
    s.Press(CImpExpDone::kTemplate, pui::kIdOk);
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
    // Both records of the file are data, so each becomes a form.
    EXPECT_EQ(Ans_GetFormCount(), forms + 2);
    // Going through with the import counts as having looked at the names, so the warning is not
    // due again for this set.
    EXPECT_FALSE(FldSet_IsChanged(Qst_ProjectStore(), n));
}

// This kind has no file to open, so the sheet is the first thing shown. Until a database is
// connected, Next must keep the user on the General page.
TEST_F(ImpSheetTest, AnSqlImportWaitsForItsConnectionOnTheGeneralPage) {
    Script s;
    s.Sheet([&](pui::PropertySheet& w) {
        CImp_General* general = Page<CImp_General>(w);
        ASSERT_TRUE(general);
        // The project's one questionnaire: shown, disabled, stored.
        EXPECT_FALSE(general->Item(CImp_General::kQstnr).IsEnabled());
        EXPECT_EQ(general->Item(CImp_General::kQstnr).GetCount(), 1);
        EXPECT_EQ(static_cast<CImpDlg&>(w).Run()->working.intoQstnr,
                  int(general->Item(CImp_General::kQstnr).GetItemData(0)));
        EXPECT_NE(general->GetItemText(CImp_General::kStatus).find("No database connected"),
                  std::string::npos);
        // Brings up the message and stays; the line below compares the page itself, not just its
        // type.
        w.Press(pui::kIdWizNext);
        EXPECT_EQ(w.GetActivePage(), general);
        // Test Import waits for the Field Matchup page of the wizard.
        EXPECT_FALSE(general->Item(CImpPage::kTestImport).IsEnabled());
        w.Press(pui::kIdCancel);
    });
    s.MsgBox(pui::kIdOk);
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_SQL, 0, 0, "SQL Database Import");
    const std::vector<std::string> m = Messages(s);
    // The refused Next gives the one message. Closing from the General page adds no reminder.
    ASSERT_EQ(m.size(), 1u);
    for (const std::string& t : m)
        EXPECT_EQ(t, "A database must be connected before proceeding.  Use the [Connect SQL] "
                     "button.");
}

// The file has the same answer twice and is keyed on that answer, with duplicates set to be an
// error. The import must fail before it touches the project.
TEST_F(ImpSheetTest, AFailedImportLeavesTheProjectUnchanged) {
    const std::string csv = WriteSource("twice.csv", "note\r\nsame\r\nsame\r\n");
    ASSERT_FALSE(Proj_IsChanged(1));
    const int entries = Imports();
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        CImp_General* general = Page<CImp_General>(w);
        general->CheckItem(CImp_General::kFirstData, false);
        general->CheckItem(CImp_General::kFirstNames, true);
        w.Press(pui::kIdWizNext);
        SetField(Page<CImp_Fields>(w), 2, "1");
        w.Press(pui::kIdWizNext);
        // Keyed on the written answer; a duplicated key is an error.
        CImp_Key* key = Page<CImp_Key>(w);
        ASSERT_TRUE(key);
        key->Press(CImp_Key::kKeyed);
        // No unique ID was matched here, so the first entry in the list is question 2, the written
        // answer.
        ASSERT_TRUE(key->Item(CImp_Key::kKeyList).Choose(0));
        key->CheckItem(2923, false);
        key->CheckItem(2924, true);
        EXPECT_TRUE(w.Press(pui::kIdWizFinish));
    });
    s.MsgBox(pui::kIdOk); // the reminder
    // Declining to save the map does not stop the import, which still runs and reports its
    // failure.
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    s.MsgBox(pui::kIdOk);
    s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
        EXPECT_EQ(w.AsDialog()->GetItemText(CImpExpDone::kHeader).rfind("UNsuccessfully", 0), 0u)
            << w.AsDialog()->GetItemText(CImpExpDone::kHeader);
        w.Press(pui::kIdOk);
    });
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
    // The last thing shown is the dialog with the results, so the message about the key is the one
    // before it.
    EXPECT_EQ(s.Shown()[s.Shown().size() - 2].text,
              "Key setup is not importable as defined. See the log for exceptions to resolve.");
    // Neither a change mark nor a history entry is left, unlike a successful import, which adds an
    // entry and saves the project.
    EXPECT_FALSE(Proj_IsChanged(0));
    EXPECT_EQ(Imports(), entries);
}

// Works with two saved maps, Alpha and Beta. The test edits the first, switches to the second,
// copies that and finally fills the list, with each question about saving answered No.
TEST_F(ImpSheetTest, TheGeneralPageAsksBeforeSwitchingAndShowsASkippedFirstRecord) {
    IMPORT_MAP_LIST* list = ImpMaps_Project();
    // Saves an otherwise fresh comma map under the given name and returns its slot.
    auto save = [&](const char* name) {
        IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, Path("none"));
        ImpMap_Init(&r->working, IMP_KIND_DELIMITED);
        rptutil::U()->ShoStrCpy(&r->working.name, name);
        return ImpMaps_Save(list, r, 0);
    };
    const int a = save("Alpha");
    save("Beta");
    // A title line of another field count is skipped by the scan.
    const std::string csv = WriteSource("titled.csv", "Results\r\n1,2,3\r\n4,5,6\r\n");
    Script s;
    s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
        CImp_General* g = Page<CImp_General>(w);
        // The sheet opens on the first saved map of the kind.
        ASSERT_EQ(static_cast<CImpDlg&>(w).CurMap(), a);
        // "Results" is a record of one field while the others have three, so skipping the first
        // record is already chosen.
        EXPECT_EQ(g->IsItemChecked(CImp_General::kFirstSkip), 1);
        EXPECT_TRUE(g->Item(CImp_General::kIns).IsEnabled());
        EXPECT_TRUE(g->Item(CImp_General::kCpy).IsEnabled());
        // Changing the name is enough to make the map count as edited. The question below then
        // uses the new name, not "Alpha".
        g->SetItemText(CImp_General::kName, "Edited");
        ASSERT_TRUE(g->Item(CImp_General::kSelect).Choose(1));
        EXPECT_EQ(s.Last().text, "Do you want to save changes to Edited before switching?");
        // Cpy: a new map named after the Name box.
        EXPECT_TRUE(g->Press(CImp_General::kCpy));
        // A copy is a new map without a slot until it is saved, so the current map is 0.
        EXPECT_EQ(static_cast<CImpDlg&>(w).CurMap(), 0);
        EXPECT_EQ(g->GetItemText(CImp_General::kName), "Copy of Beta");
        // With no room left Ins and Cpy are disabled.
        while (ImpSheet_HasRoom(list))
            save("More");
        // The maps were added to the list directly, not through the page. Choosing an entry makes
        // the page set its buttons again.
        ASSERT_TRUE(g->Item(CImp_General::kSelect).Choose(1));
        EXPECT_FALSE(g->Item(CImp_General::kIns).IsEnabled());
        EXPECT_FALSE(g->Item(CImp_General::kCpy).IsEnabled());
        w.Press(pui::kIdCancel);
    });
    // Switching to Beta, then from Beta (it took the skipped first record)
    // to its copy, then closing.
    s.MsgBox(pui::kIdNo).MsgBox(pui::kIdNo).MsgBox(pui::kIdNo);
    ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
}

// With just one table in the file there is nothing to choose, so the sheet must open at once and
// already be connected.
TEST_F(ImpSheetTest, ADatabaseFileWithOneTableOpensWithoutTheTableChoice) {
    const std::string file = Path("one.sqlite");
    // The database is made with the sqlite3 command, which must be on the path. A missing command
    // gives a nonzero status and stops the test here.
    ASSERT_EQ(std::system(("sqlite3 '" + file +
                           "' \"CREATE TABLE t (note TEXT, n INTEGER); INSERT INTO t VALUES "
                           "('a', 1), ('b', 2);\"")
                              .c_str()),
              0);
    Script s;
    s.OpenFile(file).Sheet([&](pui::PropertySheet& w) {
        CImp_General* g = Page<CImp_General>(w);
        const std::string status = g->GetItemText(CImp_General::kStatus);
        EXPECT_NE(status.find("is connected, ready for import"), std::string::npos) << status;
        // A table has its column names apart from its rows, so two rows count as two records.
        EXPECT_NE(status.find("Found 2 fields and 2 records"), std::string::npos) << status;
        // The help topic depends on the kind of import; the SQL sheet above has 124.
        EXPECT_EQ(static_cast<CImpDlg&>(w).HelpTopic(), 125);
        w.Press(pui::kIdCancel);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_MDB, 0, 0, "Access Database Import");
    // Looks through everything shown, since the table dialog would have come up before the sheet.
    for (const pui::Request& r : s.Shown())
        EXPECT_NE(r.templateId, CDbTables::kTemplate);
}

namespace {

// A saved map of the kind with the five form fields at its end (so that the
// sheet keeps it) and this field count; its slot.
int SaveFormFieldMap(int kind, int fields) {
    IMPORT_RUN* r = nullptr;
    Imp_NewRun(&r, kind, 0);
    if (!r) return 0;
    ImpMap_Init(&r->working, kind);
    int slot = 0;
    // If the fields cannot be sized, the slot stays 0, which the callers treat as a failure.
    if (ImpMap_SizeFields(&r->working, fields)) {
        // Must follow the sizing, as it fills the last five fields of the map.
        ImpMap_SetFormFields(&r->working, nullptr);
        slot = ImpMaps_Save(ImpMaps_Project(), r, 0);
    }
    // Reached whether or not the map was saved. The saved map stays in the project's list after
    // the run is freed.
    ImpSheet_FreeRun(&r);
    return slot;
}

// Gives the slot stored with each entry of the map list, in the order shown. An entry for a new
// map has 0.
std::vector<int> Listed(CImp_General* g) {
    std::vector<int> out;
    pui::Control& c = g->Item(CImp_General::kSelect);
    for (int i = 0; i < c.GetCount(); ++i)
        out.push_back(int(c.GetItemData(i)));
    return out;
}

} // namespace

// Three kinds of source carry a questionnaire of their own, so their field count is known. For
// each, one map of that count and one of another count are saved, and just the first may be
// offered.
TEST_F(ImpSheetTest, FilesWithTheirOwnQuestionnaireListOnlyMapsOfTheirFieldCount) {
    AddForms(SampleForms());
    const std::string sde = Path("forms.sde"), sdd = Path("forms.sdd"), zq5 = Path("other.zq5");
    // The source files are written by the program itself, so their questions agree with the open
    // project.
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, sde, "Survey Data Entry")), 0);
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, sdd, "Survey Data Entry")), 0);
    {
        Script s;
        ASSERT_EQ(Save(zq5), 1);
        ASSERT_EQ(Save(project), 1); // the open project is the first file again
    }
    // Six questions and the five form fields.
    const int fields = Qst_Count(Qst_ProjectStore()) + 5;
    const struct {
        int kind;
        std::string path;
    } sources[] = {{IMP_KIND_TYPEWELL, sde}, {IMP_KIND_PROJECT, zq5}, {IMP_KIND_DISKVANE, sdd}};
    for (const auto& src : sources) {
        SCOPED_TRACE(src.path);
        // The six questions and five form fields make 11 fields, so the first map fits the file
        // and the second, with 9, does not.
        const int same = SaveFormFieldMap(src.kind, fields);
        const int other = SaveFormFieldMap(src.kind, fields - 2);
        ASSERT_GT(same, 0);
        ASSERT_GT(other, 0);
        Script s;
        s.OpenFile(src.path).Sheet([&](pui::PropertySheet& w) {
            CImpDlg& sheet = static_cast<CImpDlg&>(w);
            EXPECT_FALSE(sheet.IsWizardRun());
            CImp_General* g = Page<CImp_General>(w);
            ASSERT_TRUE(g);
            EXPECT_NE(g->GetItemText(CImp_General::kStatus)
                          .find("the import appears consistent with the open survey project."),
                      std::string::npos);
            EXPECT_EQ(Listed(g), std::vector<int>{same});
            EXPECT_EQ(sheet.CurMap(), same);
            w.Press(pui::kIdCancel);
        });
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
        ImpSheet_Run(nullptr, src.kind, 0, 0, "Import");
        // Both maps stay for their own files.
        int pos = 0, kept = 0;
        // The position carries the walk from one map to the next, and null ends it.
        while (ImpMaps_Next(ImpMaps_Project(), &pos, src.kind))
            ++kept;
        // The map that was not offered has been left out of the list, not deleted. Both maps have
        // the form fields at their end, so the sweep keeps them.
        EXPECT_EQ(kept, 2);
    }
    // A file whose questions no longer match: a new map to check, with the
    // saved one still offered.
    QST_RCD* q1 = Qst_Get(Qst_ProjectStore(), 1);
    // Chooses a letter that differs from the present one, so the identifier changes whatever it
    // was before. The exported file still has the old one.
    q1->uid[0] = q1->uid[0] == 'A' ? 'B' : 'A';
    Qst_SetRptLabel(q1, "Changed since the export", 0);
    Script s;
    s.OpenFile(sde).Sheet([&](pui::PropertySheet& w) {
        CImpDlg& sheet = static_cast<CImpDlg&>(w);
        // Copied to a plain int first, since the test macros take their arguments by reference and
        // a packed member cannot be bound to one.
        const int sameQsts = sheet.Run()->sameQsts;
        ASSERT_EQ(sameQsts, 0);
        CImp_General* g = Page<CImp_General>(w);
        ASSERT_TRUE(g);
        EXPECT_NE(g->GetItemText(CImp_General::kStatus).find("INCONSISTENCIES"), std::string::npos);
        EXPECT_TRUE(sheet.CheckFields());
        // 0 is a new map: the saved one is not taken over by itself once the questions differ.
        EXPECT_EQ(sheet.CurMap(), 0);
        const std::vector<int> listed = Listed(g);
        // The new map comes first and the saved map of the right field count second. The one with
        // 9 fields is still left out.
        ASSERT_EQ(listed.size(), 2u);
        EXPECT_EQ(listed[0], 0);
        w.Press(pui::kIdCancel);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_TYPEWELL, 0, 0, "Import");
}

TEST_F(ImpSheetTest, ADatabaseProblemWhileOpeningIsShownAndTheSheetStillOpens) {
    // Reading the second row fails: its computed value overflows.
    const std::string file = Path("broken.sqlite");
    // Column b is abs(a) and is worked out when a row is read. It is 1 for the first row, but the
    // second row holds the lowest 64-bit integer, whose absolute value does not fit, so reading
    // fails there. Both rows are inserted before the column is added.
    ASSERT_EQ(std::system(("sqlite3 '" + file +
                           "' \"CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1); INSERT "
                           "INTO t VALUES (-9223372036854775807 - 1); ALTER TABLE t ADD COLUMN "
                           "b INTEGER GENERATED ALWAYS AS (abs(a)) VIRTUAL;\"")
                              .c_str()),
              0);
    // Set by the handler, so that the test can tell a sheet that opened from one that was given up
    // after the message.
    bool opened = false;
    Script s;
    // The message is queued before the sheet because the problem arises while the sheet is still
    // being prepared.
    s.OpenFile(file).MsgBox(pui::kIdOk).Sheet([&](pui::PropertySheet& w) {
        opened = true;
        w.Press(pui::kIdCancel);
    });
    s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
    ImpSheet_Run(nullptr, IMP_KIND_MDB, 0, 0, "Access Database Import");
    EXPECT_TRUE(opened);
    const std::vector<std::string> m = Messages(s);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].rfind("Problem accessing database ", 0), 0u) << m[0];
}

// Some fields of a source have no row on the Field Matchup page, yet they must be stored with the
// map. The test checks this for the screens question of a Diskvane file and for the pages question
// of a Wexform file.
TEST_F(ImpSheetTest, TheRoleFieldsWithoutRowsAreStoredFromTheSource) {
    QST_STORE* store = Qst_ProjectStore();
    // A Diskvane file's screens field: its field number is the file's
    // screens question.
    const int screens = Qst_GetScreensQst(store);
    // Questions count from 1, so 0 would mean that the project has no screens question and there
    // would be nothing to test.
    ASSERT_GT(screens, 0);
    AddForms(SampleForms());
    const std::string sdd = Path("screens.sdd");
    ASSERT_EQ(Run(NewJob(EXP_KIND_SDF, sdd, "Survey Data Entry")), 0);
    {
        Script s;
        s.OpenFile(sdd).Sheet([&](pui::PropertySheet& w) {
            IMPORT_RUN* run = static_cast<CImpDlg&>(w).Run();
            // The run is a packed record: its members are read by value.
            const QST_STORE* source = run->qst;
            ASSERT_TRUE(source != nullptr);
            ASSERT_EQ(int(source->screensQst), screens);
            ASSERT_TRUE(w.Press(pui::kIdWizNext));
            CImp_Fields* fields = Page<CImp_Fields>(w);
            ASSERT_TRUE(fields);
            EXPECT_GT(Row(fields, 1), 0);
            EXPECT_EQ(Row(fields, screens), 0) << "no row for the screens question";
            // The user cannot match the field, so saving the page is what has to assign it.
            ASSERT_TRUE(fields->SaveMatchups());
            // Field numbers count from 1 and the array from 0, so field number n is at index n -
            // 1.
            const IMPORT_FIELD& f = run->working.fields[screens - 1];
            EXPECT_TRUE(f.flags & IMP_FLD_ASSIGNED);
            EXPECT_EQ(f.question, screens);
            w.Press(pui::kIdCancel);
        });
        s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
        ImpSheet_Run(nullptr, IMP_KIND_DISKVANE, 0, 0, "Diskvane Import");
    }
    // A Wexform page file with its pages field.
    Qst_MakeWebRoleQsts(store);
    const int pages = store->webPagesQst;
    ASSERT_GT(pages, 0);
    // Made from question 4 and its scale, so that each post has an ordinary answer beside its page
    // fields.
    const std::string n = "Q4S" + std::to_string(Qst_Get(store, 4)->scale) + "N=";
    const std::string sdh =
        WriteSource("pages.sdh", n + "5&FID=A1&FPAGES=1\r\n" + n + "7&FID=A2&FPAGES=1;2\r\n");
    Script s;
    s.OpenFile(sdh).Sheet([&](pui::PropertySheet& w) {
        IMPORT_RUN* run = static_cast<CImpDlg&>(w).Run();
        CImp_General* general = Page<CImp_General>(w);
        ASSERT_TRUE(general);
        const std::string status = general->GetItemText(CImp_General::kStatus);
        // With FID and FPAGES in the posts the data is recognized as a web survey's, in contrast
        // to the earlier test whose posts had neither.
        EXPECT_NE(status.find("Field match found  this is an sdh for a Wexform 3.1 web survey"),
                  std::string::npos)
            << status;
        // Copied for the same reason as the values above. A number of 0 would mean that no pages
        // field was found.
        const int pagesField = run->pagesField;
        ASSERT_GT(pagesField, 0);
        ASSERT_TRUE(w.Press(pui::kIdWizNext));
        CImp_Fields* fields = Page<CImp_Fields>(w);
        ASSERT_TRUE(fields);
        EXPECT_GT(Row(fields, 4), 0);
        EXPECT_EQ(Row(fields, pages), 0) << "no row for the pages question";
        ASSERT_TRUE(fields->SaveMatchups());
        // Here the field's place comes from the file, not from the question's number, so the two
        // are checked separately.
        const IMPORT_FIELD& f = run->working.fields[pagesField - 1];
        EXPECT_TRUE(f.flags & IMP_FLD_ASSIGNED);
        EXPECT_EQ(f.question, pages);
        w.Press(pui::kIdCancel);
    });
    // The script holds no answer for a reminder or a save dialog, since this import is expected to
    // show neither.
    ImpSheet_Run(nullptr, IMP_KIND_WEBFORM, 0, 0, "Wexform Import");
    // A Wexform import never asks to save its map.
    for (const pui::Request& r : s.Shown())
        EXPECT_NE(r.templateId, CImpExpSaveDlg::kTemplate);
}

// Imports one file twice, first with question 2 on a single line and then with several lines
// allowed. Only the question's option differs between the two, so it alone decides what becomes of
// the line breaks.
TEST_F(ImpSheetTest, ALineBreakInAQuotedFieldKeepsTheWordsApart) {
    // The file comes from python3's csv writer: the line breaks inside the
    // quoted notes are CR LF and LF. Into the long written question 2 they
    // become a blank, or stay a line break (one CR) once the question takes
    // several lines.
    const std::string csv = Path("breaks.csv");
    // The doubled backslashes leave the escapes for Python to read. Opening with newline='' keeps
    // Python from changing the line breaks as it writes them.
    const std::string py = "import csv,sys\n"
                           "with open(sys.argv[1], 'w', newline='') as f:\n"
                           "    w = csv.writer(f)\n"
                           "    w.writerow(['Notes', 'Count'])\n"
                           "    w.writerow(['Good, but\\r\\nslow at times', '5'])\n"
                           "    w.writerow(['Fine\\nreally', '7'])\n";
    const std::string script = Path("breaks.py");
    ASSERT_TRUE(pbase::WriteFileAtomic(script, py.data(), py.size()));
    // The path of the script and that of the output go to the shell without quotes, so neither may
    // contain a blank. The status is nonzero if python3 is missing or the script fails.
    ASSERT_EQ(std::system(("python3 " + script + " " + csv).c_str()), 0) << "python3 is needed";
    struct Case {
        bool multiLine;
        const char* first;
        const char* second;
    } cases[] = {{false, "Good, but slow at times", "Fine really"},
                 {true, "Good, but\rslow at times", "Fine\rreally"}};
    for (const Case& c : cases) {
        QST_RCD* q = Qst_Get(Qst_ProjectStore(), 2);
        ASSERT_TRUE(q);
        // Sets or clears one option bit and leaves the others alone. The cast is needed because
        // the operators give an int.
        q->options = uint16_t(c.multiLine ? q->options | QST_OPT_MULTILINE
                                          : q->options & ~QST_OPT_MULTILINE);
        ASSERT_EQ(Qst_IsMultiLineText(Qst_ProjectStore(), 2), c.multiLine ? 1 : 0);
        // Counted again on each pass, since the first pass has already added two forms.
        const int forms = Ans_GetFormCount();
        Script s;
        s.OpenFile(csv);
        // The first pass put the file into the history, so the second is asked about the earlier
        // import before the sheet opens.
        if (c.multiLine) s.Press(CImpPriors::kTemplate, pui::kIdOk); // imported before
        s.Sheet([&](pui::PropertySheet& w) {
            CImp_Fields* fields = NamedFieldsPage(w);
            ASSERT_TRUE(fields);
            SetField(fields, 2, "1");
            SetField(fields, 4, "2");
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        // The reminder is shown once and then marked as seen, so the second pass must not queue an
        // answer for it.
        if (!c.multiLine) s.MsgBox(pui::kIdOk); // the one-time reminder
        // The map is not saved, so the second pass starts again with a new map and the wizard's
        // Finish button.
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
        s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdOk); });
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        ASSERT_EQ(Ans_GetFormCount(), forms + 2) << c.multiLine;
        const char* text = nullptr;
        // Form numbers count from 1, so the two new forms are the old count plus 1 and plus 2.
        ASSERT_EQ(Ans_GetAnsText(2, 0, forms + 1, 0, &text), 0);
        EXPECT_STREQ(text, c.first);
        ASSERT_EQ(Ans_GetAnsText(2, 0, forms + 2, 0, &text), 0);
        EXPECT_STREQ(text, c.second);
    }
}

// A file the import cannot take is refused with the file error's text and
// its cause: too many fields, or a field over the length limit (not a
// record of another field count).
TEST_F(ImpSheetTest, ARefusedFileNamesItsCause) {
    // One record of 10000 fields, well over the limit of 2000; it is written twice so that the
    // file has two records of equal length.
    std::string wide;
    for (int f = 1; f <= 10000; ++f)
        wide += (f > 1 ? "," : "") + std::to_string(f);
    wide += "\r\n";
    // Field 2 of the third record has 5 * 1024 * 1024 = 5242880 characters against a limit of
    // 10000. The record has three fields like the others, so the length alone is at fault.
    const std::string big = "a,b,c\r\n1,2,3\r\n4," + std::string(5 * 1024 * 1024, 'x') + ",6\r\n";
    // The cause stands in place of the result code's general reason.
    const struct {
        std::string name, bytes, part, cause;
    } cases[] = {
        {"wide.csv", wide + wide, "Incorrect revision or file type, or damaged file",
         "The file has 10000 fields in a record; an import takes at most 2000 fields."},
        {"long.csv", big, "Delimited field or fixed column count inconsistent",
         "Field 2 of record 3 is longer than the 10000 characters a field may hold."},
        {"ragged.csv", "a,b,c\r\n1,2,3\r\n4,5\r\n",
         "Delimited field or fixed column count inconsistent",
         "Record 3 has another number of fields than the records before it."},
    };
    // The cause must appear and the general reason must not. In the ragged file two records of
    // three fields are followed by one of two, so it is refused, whereas a lone title line at the
    // top was skipped in an earlier test.
    for (const auto& c : cases) {
        Script s;
        s.OpenFile(WriteSource(c.name, c.bytes)).MsgBox(pui::kIdOk);
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        const std::vector<std::string> shown = Messages(s);
        // One message and no sheet: no handler for a sheet is queued, as the import stops during
        // preparation.
        ASSERT_EQ(shown.size(), 1u) << c.name;
        EXPECT_NE(shown[0].find("\r\n\n" + c.cause +
                                "\r\n\r\nNothing was imported; the project is as it was."),
                  std::string::npos)
            << shown[0];
        EXPECT_EQ(shown[0].find(c.part), std::string::npos) << shown[0];
        // Once the message has been shown no error is left on record, so nothing carries over into
        // the next case.
        EXPECT_EQ(rptutil::U()->ErrStat_HowMany(), 0) << c.name;
    }
}
