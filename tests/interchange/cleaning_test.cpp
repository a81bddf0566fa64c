// Data cleaning of imports and answer entry: the screening grid on its own
// host, the import sheet's Data Cleaning page and the correction dialog,
// every dialog answered by the seam's script.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "appstate/appglob.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_fix.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange_ui/corrdlg.h"
#include "interchange_ui/imp_clean.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_sheet.h"
#include "interchange_ui/impexp_done.h"
#include "interchange_ui/scrngrid.h"
#include "platform/ui/testing/script.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "questionnaire/scale_map.h"
#include "report/rpt_util.h"
#include "tests/interchange_import/import_fixture.h"
#include "util/packedstr.h"

using pui::testing::Script;
using rptutil::AllocBlk;
using rptutil::U;

namespace {

// A dialog of the Data Cleaning page's template hosting the grid alone,
// with three columns (answer entry) or four (import).
class Host : public pui::Dialog {
public:
    // The count is only kept here; it is applied in OnInitDialog, once the grid is attached to the
    // dialog.
    explicit Host(int cols) : pui::Dialog(CImp_Clean::kTemplate), cols_(cols) {}
    // Create runs this, so a test must call Create before it touches grid or scrn. The column
    // count is set before Init receives the grid. The rows come later, from the test's own Fill
    // and ShowRow.
    bool OnInitDialog() override {
        grid.AttachToDlg(CScrnGrid::kGrid, this, 0, 0, 0);
        grid.Grid()->SetColCount(cols_);
        scrn.Init(this, &grid);
        return true;
    }
    // Makes the row current as a click in the grid does.
    void Go(int row) { grid.Grid()->SetCurrentCell(CScrnGrid::GridRow(row), scrn.QuestionCol()); }
    // Takes a zero-based CScrnGrid row, the numbering of Row, CurRow and RowOf; GridRow turns it
    // into the row of the grid control.
    std::string Summary(int row) const {
        return grid.GetCellText(CScrnGrid::GridRow(row), scrn.SummaryCol());
    }
    std::string Label(int row) const {
        return grid.GetCellText(CScrnGrid::GridRow(row), scrn.QuestionCol());
    }
    bool Shown(int id) { return Item(id).IsShown(); }
    CDlgGridCntl grid;
    CScrnGrid scrn;

private:
    int cols_;
};

// The texts of the message boxes in the order shown, with dialogs and other requests left out. The
// list covers the script's whole life, so a test that expects exactly one box uses a fresh Script.
std::vector<std::string> Messages(const Script& s) {
    std::vector<std::string> out;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.text);
    return out;
}

class CleaningTest : public ImportRunTest {
protected:
    // The password record is initialised once per test, after the base fixture. Screens() leaves
    // it alone, so it must be valid before the first Fill.
    void SetUp() override {
        ImportRunTest::SetUp();
        Qst_InitPwdQst(&screens.pwd);
    }
    // Undoes SetUp in reverse: the password record and the lists made by Texts go first, the base
    // fixture last.
    void TearDown() override {
        Qst_FreePwdQst(&screens.pwd);
        for (PACKEDSTR* p : lists)
            U()->ShoFree(&p);
        ImportRunTest::TearDown();
    }
    // Answer entry's screens record, one entry per question.
    SCRN_RECORD* Screens() {
        // Sized from the present question count, so call this after the last AddQst. Question q
        // has entry q - 1. A second call zeroes the settings again, and because the record only
        // borrows the vector's data, entries must not be resized elsewhere while a grid uses it.
        entries.assign(size_t(Qst_Count(Qst_ProjectStore())), 0);
        screens.entries = entries.data();
        screens.count = int32_t(entries.size());
        return &screens;
    }
    // A comma file whose first record names the fields, field i + 1 mapped
    // to question maps[i] (0 none), with clear settings for every question.
    IMPORT_RUN* Csv(const std::string& bytes, const std::vector<int>& maps) {
        int rc = 0;
        IMPORT_RUN* r = Opened(IMP_KIND_DELIMITED, "clean.csv", bytes, &rc);
        EXPECT_EQ(rc, 0);
        // An ASSERT cannot be used in a function that returns a value, so a failed open comes back
        // as null and each caller asserts on the result.
        if (!r) return nullptr;
        const int n = Qst_Count(Qst_ProjectStore());
        // Four bytes per question, indexed by question number less one: question 4 has its
        // settings in qstSettings[3]. The block is cleared explicitly, so a test can OR bits into
        // it.
        r->qstSettings = AllocBlk<uint32_t>(U(), n * 4);
        std::memset(r->qstSettings, 0, size_t(n) * 4);
        r->qstSettingsCount = n;
        // With record 1 holding names, the data starts at record 2; the correction tests below
        // count their records from there.
        r->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
        uint8_t used[64] = {};
        // The field number is passed as text and counts from 1. Maps of {2, 4} give field "1" to
        // question 2 and field "2" to question 4; a 0 leaves its field unassigned.
        for (size_t i = 0; i < maps.size(); ++i)
            if (maps[i])
                EXPECT_EQ(Imp_AssignField(r, maps[i], 0, 0, std::to_string(i + 1).c_str(), used),
                          0);
        return r;
    }
    // The row of question q (its Other row with other).
    static int RowOf(const CScrnGrid& g, int q, bool other = false) {
        // A question with an Other text has two rows with the same number, so the flag must match
        // as well. The result is -1 if there is no such row; check it before using it as an index.
        for (int i = 0; i < g.RowCount(); ++i)
            if (g.Row(i)->question == q && ((g.Row(i)->flags & SCRN_ROW_OTHER) != 0) == other)
                return i;
        return -1;
    }
    int WrittenScale(uint32_t subKind) {
        // Clears both bits of the 0x180 mask before setting the new kind, so subKind must lie
        // within that mask. The tests use 0x180 for long unique answers and 0x100 for short
        // multiple ones.
        return AddScale(SC_WRITTEN, [=](SCALE_RCD& s) { s.flags = (s.flags & ~0x180u) | subKind; });
    }
    PACKEDSTR* Texts(std::vector<const char*> t) {
        PACKEDSTR* p = nullptr;
        Create(&p, int(t.size()), int(sizeof(const char*)), t.data());
        // Recording the list here is what gets it freed in TearDown.
        lists.push_back(p);
        return p;
    }

    SCRN_RECORD screens;
    // Storage behind screens.entries; it has to outlive each grid filled from screens.
    std::vector<CLEAN_ENTRY> entries;
    std::vector<PACKEDSTR*> lists;
};

// ---- the grid ----

TEST_F(CleaningTest, AGridGivesOneRowPerColumnAndAColumnsSettingsReachEachQuestion) {
    const int rating = AddScale(SC_RATING);
    std::vector<int16_t> cells;
    for (int i = 0; i < 8; ++i)
        cells.push_back(int16_t(AddQst(rating)));
    GRID_RCD g;
    Grid_Init(&g, "Service", nullptr);
    // The matrix runs column by column. With two rows, cells[0] and cells[1] form column 1,
    // cells[2] and cells[3] column 2, and cells[4] starts column 3. The checks on the entries
    // below depend on this order.
    g.rows = 2;
    g.cols = 4;
    void* m = nullptr;
    U()->ShoAlloc(&m, int32_t(cells.size() * 2));
    std::memcpy(m, cells.data(), cells.size() * 2);
    g.matrix = static_cast<int16_t*>(m);
    const int gn = Grid_Add(Qst_ProjectStore(), &g);
    ASSERT_GT(gn, 0);
    Grid_LinkQsts(Qst_ProjectStore(), gn);

    Host h(3);
    ASSERT_TRUE(h.Create());
    // A null import run with a screens record makes this answer entry; the import tests pass the
    // run and no record. The last argument is the question whose row is to be current.
    h.scrn.Fill(0, nullptr, Screens(), cells[2]);
    h.scrn.ShowRow();
    // Six questions of the fixture (the checkbox one with its Other row),
    // then the four columns.
    ASSERT_EQ(h.scrn.RowCount(), 7 + 4);
    // Rows 0 to 6 belong to the fixture's questions, so column c sits at row 6 + c: column 1 at
    // row 7 and column 4 at row 10.
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(h.Label(6 + c), "G" + std::to_string(gn) + "-" + std::to_string(c) + ": Service");
    // The question to select is in column 2.
    EXPECT_EQ(h.scrn.CurRow(), 8);
    EXPECT_EQ(h.scrn.Row(8)->question, cells[2]);
    EXPECT_TRUE(h.Press(CScrnGrid::kMustAnswer));
    EXPECT_EQ(h.Summary(8), "Must");
    // Leaves the row first, so the values read below are ones that have survived a change of row.
    h.Go(9);
    // Must answer is stored as a minimum of 1; an untouched entry gives 0.
    EXPECT_EQ(Clean_Min(entries[size_t(cells[2] - 1)]), 1);
    EXPECT_EQ(Clean_Min(entries[size_t(cells[3] - 1)]), 1) << "the column's other question";
    EXPECT_EQ(Clean_Min(entries[size_t(cells[4] - 1)]), 0) << "not the next column";
    EXPECT_TRUE(screens.flags & SCRN_CHANGED);
    h.DestroyWindow();
}

TEST_F(CleaningTest, TheOtherTextHasARowWithItsOwnManualCleaning) {
    IMPORT_RUN* r = Csv("b,o\r\n1,x\r\n", {3});
    ASSERT_NE(r, nullptr);
    uint8_t used[64] = {1};
    // The third argument, 1, selects the Other text of question 3, which is fed from field 2 while
    // the boxes keep field 1.
    ASSERT_EQ(Imp_AssignField(r, 3, 1, 0, "2", used), 0);
    Host h(4);
    ASSERT_TRUE(h.Create());
    h.scrn.Fill(0, r, nullptr, 0);
    h.scrn.ShowRow();
    const int box = RowOf(h.scrn, 3), other = RowOf(h.scrn, 3, true);
    ASSERT_GE(box, 0);
    // The Other row comes directly after the row of its own question.
    ASSERT_EQ(other, box + 1);
    EXPECT_EQ(h.Label(other), "Q3: Other Blank Text");
    EXPECT_EQ(h.scrn.Row(other)->field, 2);
    h.Go(other);
    EXPECT_TRUE(h.Shown(CScrnGrid::kCorrGroup));
    EXPECT_FALSE(h.Shown(CScrnGrid::kMapGroup));
    EXPECT_TRUE(h.Press(CScrnGrid::kCorrAll));
    // Both modes of question 3 share one settings word, and the second argument picks the Other
    // text's. Pressing the button on the Other row must leave the boxes' mode at 0.
    EXPECT_EQ(Clean_Corr(r->qstSettings[2], true), 1);
    EXPECT_EQ(Clean_Corr(r->qstSettings[2], false), 0);
    EXPECT_EQ(h.Summary(other), "Corr");
    EXPECT_EQ(h.Summary(box), "");
    EXPECT_TRUE(h.Item(CScrnGrid::kSetCorrections).IsEnabled());
    h.DestroyWindow();
}

TEST_F(CleaningTest, APasswordFileTakesItsTypeAndTheKeyShowsInTheSummary) {
    IMPORT_RUN* r = Csv("pw,n\r\na,5\r\n", {2, 4});
    ASSERT_NE(r, nullptr);
    r->working.flags |= IMP_MAP_KEYED;
    // Question 4 becomes the key of the import; its summary must show this although the current
    // row is question 2.
    r->working.keyQst = 4;
    Host h(4);
    ASSERT_TRUE(h.Create());
    h.scrn.Fill(0, r, nullptr, 2);
    h.scrn.ShowRow();
    EXPECT_EQ(h.Summary(RowOf(h.scrn, 4)), "Key");
    EXPECT_TRUE(h.Press(CScrnGrid::kPwdFile));
    EXPECT_TRUE(r->pwd.flags & PWD_FROM_FILE);
    for (int id : {CScrnGrid::kPwdFileName, CScrnGrid::kPwdBrowse, CScrnGrid::kTypeList})
        EXPECT_TRUE(h.Shown(id)) << id;
    EXPECT_FALSE(h.Shown(CScrnGrid::kPwdValue));
    pui::Control& types = h.Item(CScrnGrid::kTypeList);
    ASSERT_EQ(types.GetCount(), 102);
    struct CASE {
        const char* type;
        int column;
        bool skip;
    };
    // The chosen type is stored as a column number: CSV 2 gives 2, a word list 0 and a PIN file
    // -1. Skipping the first line is offered only for the CSV type among these three.
    for (const CASE c :
         {CASE{"CSV 2", 2, true}, CASE{"PIN File", -1, false}, CASE{"Word list", 0, false}}) {
        EXPECT_TRUE(types.ChooseText(c.type));
        EXPECT_EQ(r->pwd.valueCol, c.column) << c.type;
        EXPECT_EQ(h.Shown(CScrnGrid::kSkipFirst), c.skip) << c.type;
    }
    // The loop ended on the word list, which hides the skip box, so a CSV type has to be chosen
    // again before the box can be pressed.
    EXPECT_TRUE(types.ChooseText("CSV 1"));
    EXPECT_TRUE(h.Press(CScrnGrid::kSkipFirst));
    EXPECT_TRUE(r->pwd.flags & PWD_HEADER);
    // The blanks around the name are deliberate: SaveRow must store it trimmed.
    h.Item(CScrnGrid::kPwdFileName).Type("  /data/values.csv ");
    EXPECT_TRUE(h.scrn.SaveRow(true));
    EXPECT_EQ(std::string(r->pwd.text ? r->pwd.text : ""), "/data/values.csv");
    // A test for the start of the text only; whatever follows the password token is left open.
    EXPECT_EQ(h.Summary(RowOf(h.scrn, 2)).rfind("Pwd", 0), 0u);
    h.DestroyWindow();
}

TEST_F(CleaningTest, MovingThePasswordRoleAsksAndNoKeepsTheFirstQuestion) {
    const int w = WrittenScale(0x180);
    // Two questions of the same long written scale, so either one can take the password role.
    const int a = AddQst(w), b = AddQst(w);
    Host h(3);
    ASSERT_TRUE(h.Create());
    h.scrn.Fill(0, nullptr, Screens(), a);
    h.scrn.ShowRow();
    EXPECT_TRUE(h.Press(CScrnGrid::kPwdFixed));
    EXPECT_EQ(h.scrn.PwdQuestion(), a);
    EXPECT_TRUE(h.Shown(CScrnGrid::kPwdValue));
    // The fixed value is typed into a password edit.
    EXPECT_TRUE(h.Item(CScrnGrid::kPwdValue).TemplateStyles() & pui::kStylePassword);
    h.Item(CScrnGrid::kPwdValue).Type("s3cret");
    // Changing rows is what stores the typed value; no explicit SaveRow is needed here.
    h.Go(RowOf(h.scrn, b));
    EXPECT_EQ(std::string(screens.pwd.text ? screens.pwd.text : ""), "s3cret");
    // The password belongs to question a, so the row of b starts out at No.
    EXPECT_TRUE(h.IsItemChecked(CScrnGrid::kPwdNo));
    // "No" on another row leaves the password where it is.
    EXPECT_TRUE(h.Press(CScrnGrid::kPwdNo));
    EXPECT_EQ(h.scrn.PwdQuestion(), a);
    EXPECT_TRUE(screens.pwd.flags & PWD_ACTIVE);
    // No has to come first. It leaves the password on a, so the second pass starts from the same
    // state and asks again; Yes then moves it to b, after which there would be nothing left to
    // ask.
    for (int answer : {pui::kIdNo, pui::kIdYes}) {
        Script s;
        s.MsgBox(answer);
        EXPECT_TRUE(h.Press(CScrnGrid::kPwdFixed));
        ASSERT_EQ(Messages(s).size(), 1u);
        const std::string t = Messages(s)[0];
        EXPECT_EQ(t.rfind("Q" + std::to_string(a) + " ", 0), 0u) << t;
        EXPECT_NE(t.find(" is currently the password.  Do you want to switch?"), std::string::npos);
        // The question shown to the user must not reveal the password value.
        EXPECT_EQ(t.find("s3cret"), std::string::npos);
        EXPECT_EQ(h.scrn.PwdQuestion(), answer == pui::kIdNo ? a : b);
        // After a refusal the choice on b's row falls back to No, although the fixed button was
        // the one pressed.
        EXPECT_EQ(h.IsItemChecked(CScrnGrid::kPwdNo) != 0, answer == pui::kIdNo);
    }
    EXPECT_EQ(screens.pwd.question, b);
    // Only the password token moves between the rows; the one-line setting of each question stays
    // as it was.
    EXPECT_EQ(h.Summary(RowOf(h.scrn, b)), "Pwd,Single");
    EXPECT_EQ(h.Summary(RowOf(h.scrn, a)), "Single");
    h.DestroyWindow();
}

TEST_F(CleaningTest, SummariesAndControlsFollowTheScale) {
    const int longW = WrittenScale(0x180), multiW = WrittenScale(0x100);
    const int patterned =
        AddScale(SC_NUMBERS, [](SCALE_RCD& s) { rptutil::U()->ShoStrCpy(&s.pattern, "000"); });
    const int qLong = AddQst(longW), qMulti = AddQst(multiW), qPat = AddQst(patterned);
    Host h(3);
    ASSERT_TRUE(h.Create());
    // The boxes-checked controls take the must-answer box's place, each
    // keeping its size; the fixed value takes the file name's.
    const pui::Rect must = h.Item(CScrnGrid::kMustAnswer).GetRect();
    // Measured before any Fill, so the layout must already be in place when the dialog has been
    // created.
    const pui::Rect label = h.Item(CScrnGrid::kMinLabel).GetRect();
    EXPECT_EQ(label.left, must.left);
    EXPECT_EQ(label.top, must.top);
    EXPECT_EQ(h.Item(CScrnGrid::kMinList).GetRect().Width(),
              h.Item(CScrnGrid::kMaxList).GetRect().Width());
    EXPECT_LT(label.right, h.Item(CScrnGrid::kMinList).GetRect().left);
    EXPECT_EQ(h.Item(CScrnGrid::kPwdValue).GetRect(), h.Item(CScrnGrid::kPwdFileName).GetRect());
    h.scrn.Fill(0, nullptr, Screens(), qLong);
    h.scrn.ShowRow();
    // A long unique written question: one line per answer unless unchecked.
    EXPECT_TRUE(h.Shown(CScrnGrid::kSingleLine));
    EXPECT_TRUE(h.IsItemChecked(CScrnGrid::kSingleLine));
    EXPECT_EQ(h.Summary(RowOf(h.scrn, qLong)), "Single");
    EXPECT_TRUE(h.Press(CScrnGrid::kSingleLine));
    EXPECT_EQ(h.Summary(RowOf(h.scrn, qLong)), "");
    // The stored bit is the reverse of the check box: a zeroed entry means one line per answer,
    // and unchecking the box sets CLEAN_MULTILINE.
    EXPECT_TRUE(entries[size_t(qLong - 1)] & CLEAN_MULTILINE);
    // Short multiple answers: no password choice.
    h.Go(RowOf(h.scrn, qMulti));
    EXPECT_FALSE(h.Shown(CScrnGrid::kPwdGroup));
    EXPECT_FALSE(h.Shown(CScrnGrid::kSingleLine));
    // A pattern: the filter choice and its token.
    h.Go(RowOf(h.scrn, qPat));
    EXPECT_TRUE(h.Shown(CScrnGrid::kFilterGroup));
    EXPECT_EQ(h.Summary(RowOf(h.scrn, qPat)), "Test");
    EXPECT_TRUE(h.Press(CScrnGrid::kAcceptAll));
    EXPECT_EQ(h.Summary(RowOf(h.scrn, qPat)), "Ign");
    // Accepting everything is stored as filter value 2. The zeroed entry before it was the testing
    // choice, shown as Test.
    EXPECT_EQ(Clean_Filter(entries[size_t(qPat - 1)]), 2);
    // Answer entry never shows the mappings or manual cleaning.
    for (int row = 0; row < h.scrn.RowCount(); ++row) {
        // Goes through the whole grid, since the controls are shown and hidden again for each row
        // that becomes current.
        h.Go(row);
        for (int id : {CScrnGrid::kMapGroup, CScrnGrid::kMapList, CScrnGrid::kMapDel,
                       CScrnGrid::kCorrGroup, CScrnGrid::kCorrAll, CScrnGrid::kSetCorrections})
            EXPECT_FALSE(h.Shown(id)) << "row " << row << " control " << id;
    }
    h.DestroyWindow();
}

TEST_F(CleaningTest, DeletingTheRowsMappingResetsItToTheScalesOwn) {
    IMPORT_RUN* r = Csv("r\r\n1\r\n", {1});
    ASSERT_NE(r, nullptr);
    SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), 1);
    ASSERT_NE(sc, nullptr);
    std::vector<const char*> t(size_t(Scale_GetBoxCount(sc) + 1), "x");
    const int n = Scale_SetImpExpMap(sc, 0, "Letters", Texts(t));
    ASSERT_GT(n, 0);
    // The map's number goes into the value map bits of question 1. The OR is enough because Csv
    // cleared the word.
    r->qstSettings[0] |= uint32_t(n) << CLEAN_VALMAP_SHIFT;
    Host h(4);
    ASSERT_TRUE(h.Create());
    h.scrn.Fill(0, r, nullptr, 1);
    h.scrn.ShowRow();
    pui::Control& list = h.Item(CScrnGrid::kMapList);
    ASSERT_TRUE(h.Shown(CScrnGrid::kMapList));
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), "Letters");
    EXPECT_EQ(h.Summary(0), "Sv" + std::to_string(n));
    EXPECT_TRUE(h.Press(CScrnGrid::kMapDel));
    // What remains is the entry for the scale's own values, stored as map 0. It cannot be deleted,
    // so the button goes grey.
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), "Scale's normal numbers and labels");
    EXPECT_EQ(Clean_ValueMap(r->qstSettings[0]), 0);
    EXPECT_FALSE(h.Item(CScrnGrid::kMapDel).IsEnabled());
    EXPECT_EQ(h.Summary(0), "");
    h.DestroyWindow();
}

// ---- the Data Cleaning page ----

class CleanPageTest : public CleaningTest {
protected:
    // The one-time reminder of a new map shows in every sheet.
    static void Remind() {
        // Clears the bit that marks the reminder as shown. Without this only the first sheet might
        // show it, and the message counts of later runs would depend on the order of the tests.
        if (APP_OPTIONS* o = App_GetOptions()) o->remindersShown &= ~64u;
    }
    // From the General page to the Data Cleaning page of a comma file whose
    // fields feed questions 2 and 4.
    static CImp_Clean* CleanPage(pui::PropertySheet& w) {
        // Each page is checked by its type before it is used, and a wrong one gives null, which
        // the caller must test for.
        auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
        if (!general) return nullptr;
        general->CheckItem(CImp_General::kFirstData, false);
        // The first record of the source holds Notes and Count, so it must be taken as names and
        // not as data.
        general->CheckItem(CImp_General::kFirstNames, true);
        EXPECT_TRUE(w.Press(pui::kIdWizNext));
        auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
        if (!fields) return nullptr;
        CDlgGridCntl& g = fields->GridCntl();
        for (int row = 1; row <= g.Grid()->GetRowCount(); ++row) {
            const std::string q = g.GetCellText(row, CImp_Fields::kColQ);
            // Only rows with 0 in the column after the question number are mapped. Notes, field 1,
            // then feeds question 2 and Count, field 2, feeds question 4.
            if (g.GetCellText(row, CImp_Fields::kColQ + 1) != "0") continue;
            if (q == "2") g.Grid()->SetValue(row, CImp_Fields::kColField, "1");
            if (q == "4") g.Grid()->SetValue(row, CImp_Fields::kColField, "2");
        }
        // Next is pressed twice because another step lies between the fields and the cleaning
        // page.
        EXPECT_TRUE(w.Press(pui::kIdWizNext));
        EXPECT_TRUE(w.Press(pui::kIdWizNext));
        auto* page = dynamic_cast<CImp_Clean*>(w.GetActivePage());
        if (page) {
            EXPECT_EQ(w.GetText(), "Import Data Cleaning");
            EXPECT_TRUE(w.Item(pui::kIdWizBack).IsEnabled());
            // This is the last page: Next is off, and the sheet is left by Finish or Cancel.
            EXPECT_FALSE(w.Item(pui::kIdWizNext).IsEnabled());
            EXPECT_EQ(dynamic_cast<CImpDlg&>(w).HelpTopic(), CImp_Clean::kHelpClean);
        }
        return page;
    }
    static void Go(CImp_Clean& page, int row) {
        page.GridCntl().Grid()->SetCurrentCell(CScrnGrid::GridRow(row),
                                               page.ScrnGrid().QuestionCol());
    }
    // A comma import whose sheet goes to the Data Cleaning page, does fn
    // there and is closed without saving its map; boxes message boxes are
    // answered OK after the new map's reminder. The messages shown.
    std::vector<std::string>
    OnCleanPage(int boxes,
                const std::function<void(pui::PropertySheet&, CImp_Clean&, Script&)>& fn) {
        const std::string csv = WriteSource("page.csv", "Notes,Count\r\nhello,5\r\nworld,7\r\n");
        Remind();
        // The answers are queued in full before the sheet runs. The callback then runs inside
        // ImpSheet_Run, so fn may capture the caller's locals by reference.
        Script s;
        s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
            CImp_Clean* page = CleanPage(w);
            ASSERT_TRUE(page);
            fn(w, *page, s);
            EXPECT_TRUE(w.Press(pui::kIdCancel));
        });
        // Queues one answer more than boxes: the first is for the reminder. With boxes at 1, two
        // message boxes can be answered.
        for (int i = 0; i <= boxes; ++i)
            s.MsgBox(pui::kIdOk);
        // Cancelling the sheet brings up the offer to save the map; No keeps one run from leaving
        // a map behind for the next.
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) { w.Press(pui::kIdNo); });
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        return Messages(s);
    }
};

TEST_F(CleanPageTest, RowsAreStoredSilentlyButFinishRefusesAnEmptyPassword) {
    struct CASE {
        int choice;
        const char* message;
    };
    for (const CASE c : {CASE{CScrnGrid::kPwdFixed, "Missing password value."},
                         CASE{CScrnGrid::kPwdFile, "Missing password file name."}}) {
        const std::vector<std::string> m =
            OnCleanPage(1, [&](pui::PropertySheet& w, CImp_Clean& page, Script& s) {
                CScrnGrid& g = page.ScrnGrid();
                const int q2 = RowOf(g, 2), q4 = RowOf(g, 4);
                ASSERT_GE(q2, 0);
                Go(page, q2);
                EXPECT_EQ(page.GetItemText(CScrnGrid::kSourceName).rfind("Field 1", 0), 0u);
                EXPECT_TRUE(page.Press(c.choice));
                EXPECT_EQ(g.PwdQuestion(), 2);
                // The password is still empty at this point. Comparing the request count before
                // and after the moves shows that an incomplete row is stored without a message.
                const size_t before = s.Shown().size();
                Go(page, q4);
                Go(page, q2);
                EXPECT_EQ(s.Shown().size(), before) << "moving between rows asks nothing";
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
                // A refused Finish keeps the sheet open, reports the missing part and leaves the
                // password question's row current.
                EXPECT_FALSE(w.IsEnded());
                EXPECT_EQ(s.Last().text, c.message);
                EXPECT_EQ(g.CurRow(), q2);
                // A question without a field offers neither filter nor password.
                Go(page, RowOf(g, 5));
                EXPECT_EQ(page.GetItemText(CScrnGrid::kSourceName), "No import field");
                EXPECT_FALSE(page.Item(CScrnGrid::kPwdGroup).IsShown());
                EXPECT_FALSE(page.Item(CScrnGrid::kFilterGroup).IsShown());
            });
        // The first message is the reminder of the new map and the second the refusal; cancelling
        // afterwards adds none.
        ASSERT_EQ(m.size(), 2u);
        EXPECT_EQ(m[1], c.message);
    }
}

TEST_F(CleanPageTest, SetCorrectionsWaitsForAModeAndAnImportField) {
    OnCleanPage(0, [&](pui::PropertySheet&, CImp_Clean& page, Script& s) {
        CScrnGrid& g = page.ScrnGrid();
        Go(page, RowOf(g, 4));
        pui::Control& set = page.Item(CScrnGrid::kSetCorrections);
        ASSERT_TRUE(set.IsShown());
        EXPECT_FALSE(set.IsEnabled());
        // The order matters: None in the middle must switch the button off again, and Mismatch at
        // the end leaves mode 2 for the check after the loop.
        for (int id : {CScrnGrid::kCorrAll, CScrnGrid::kCorrNone, CScrnGrid::kCorrMismatch}) {
            EXPECT_TRUE(page.Press(id));
            EXPECT_EQ(set.IsEnabled(), id != CScrnGrid::kCorrNone) << id;
        }
        EXPECT_EQ(Clean_Corr(page.Run()->qstSettings[3], false), 2);
        // A row without an import field: no correction dialog.
        Go(page, RowOf(g, 5));
        // Sets a mode by hand for question 5, so that the missing import field is the only reason
        // left for not opening the dialog.
        page.Run()->qstSettings[4] |= 1u << CLEAN_CORR_SHIFT;
        const size_t before = s.Shown().size();
        // Calls the handler directly, so the state of the button plays no part. An opened dialog
        // would raise the request count.
        g.OnManualCleaning(CScrnGrid::kSetCorrections);
        EXPECT_EQ(s.Shown().size(), before);
    });
}

// ---- the correction dialog ----

// Walks the dialog with Next to its end; the records shown.
std::vector<int> Walk(CCorrDlgQ& d) {
    // The record the dialog opens on is the first in the list, so the dialog must already be
    // showing when this is called.
    std::vector<int> shown{d.CurRecord()};
    while (d.Item(CCorrDlgQ::kNext).IsEnabled()) {
        const int before = d.CurRecord();
        d.Press(CCorrDlgQ::kNext);
        // Next may stay enabled without moving, for instance when an entry is refused; stopping
        // here prevents an endless loop.
        if (d.CurRecord() == before) break;
        shown.push_back(d.CurRecord());
    }
    return shown;
}

TEST_F(CleaningTest, MismatchesOnlyWithoutAMismatchSaysSoAndCloses) {
    IMPORT_RUN* r = Csv("n\r\n5\r\n7\r\n", {4});
    ASSERT_NE(r, nullptr);
    CCorrDlgQ d(nullptr);
    // The third argument, 1, limits the walk to mismatches; the next test passes 0 to review every
    // importable record. Setup returns 1 here although 5 and 7 both pass: that nothing is to be
    // checked only comes out in DoModal.
    ASSERT_EQ(d.Setup(r, 1, 1, r->qstSettings[3], 0, 0), 1);
    Script s;
    s.MsgBox(pui::kIdOk);
    d.DoModal();
    ASSERT_EQ(Messages(s).size(), 1u);
    EXPECT_EQ(Messages(s)[0], "No records were found to be checked.");
    EXPECT_EQ(s.Last().caption, "Cleaning");
    // A scale it cannot check gives no dialog.
    CCorrDlgQ rating(nullptr);
    IMPORT_RUN* r2 = Csv("r\r\n1\r\n", {1});
    ASSERT_NE(r2, nullptr);
    // Setup returns 0 for the rating question, and DoModal is then not called.
    EXPECT_EQ(rating.Setup(r2, 1, 0, 0, 0, 0), 0);
}

TEST_F(CleaningTest, CorrectionsAreStoredAndReadByTheConversion) {
    // Record 1 holds the name, so 5, abc, 7 and 8 are records 2 to 5. The question takes numbers,
    // which makes record 3 the one with a problem.
    IMPORT_RUN* r = Csv("n\r\n5\r\nabc\r\n7\r\n8\r\n", {4});
    ASSERT_NE(r, nullptr);
    CCorrDlgQ d(nullptr);
    ASSERT_EQ(d.Setup(r, 1, 0, r->qstSettings[3], 0, 0), 1);
    Script s;
    s.Dialog(CCorrDlgQ::kTemplate, [](pui::TopWnd& w) {
        pui::Dialog& c = *w.AsDialog();
        EXPECT_NE(c.GetItemText(CCorrDlgQ::kHeading).find("\r\nReviewing all importable forms."),
                  std::string::npos);
        EXPECT_EQ(c.GetItemText(CCorrDlgQ::kValueLabel), "Record 2 file value is:");
        EXPECT_EQ(c.GetItemText(CCorrDlgQ::kCorrected), "5");
        EXPECT_EQ(c.GetItemText(CCorrDlgQ::kProblem), "");
        EXPECT_FALSE(c.Item(CCorrDlgQ::kBack).IsEnabled());
        c.Press(CCorrDlgQ::kNext); // record 2 left as in the file
        EXPECT_NE(c.GetItemText(CCorrDlgQ::kProblem), "");
        c.Item(CCorrDlgQ::kCorrected).Type("");
        c.Press(CCorrDlgQ::kNext); // record 3 emptied
        // Next on a failing text asks whether to use it anyway. The Yes queued below stores zz and
        // lets the walk go on to record 5.
        c.Item(CCorrDlgQ::kCorrected).Type("zz");
        c.Press(CCorrDlgQ::kNext); // record 4: a failing text, used anyway
        EXPECT_EQ(c.GetItemText(CCorrDlgQ::kValueLabel), "Record 5 file value is:");
        EXPECT_EQ(c.GetItemText(CCorrDlgQ::kClose), "Finish");
        // Finish also settles the record on display: record 5 was never left with Next, yet it is
        // stored as accepted.
        c.Press(CCorrDlgQ::kClose);
    });
    // Queued before DoModal, because the question comes up while the dialog's callback is still
    // running.
    s.MsgBox(pui::kIdYes);
    d.DoModal();
    ASSERT_EQ(Messages(s).size(), 1u);
    EXPECT_EQ(Messages(s)[0].rfind("Corrected ", 0), 0u);
    EXPECT_NE(Messages(s)[0].find(".\r\n\r\nUse it anyway?"), std::string::npos);
    IMP_CORRECTIONS* store = r->corrections;
    ASSERT_NE(store, nullptr);
    // Entries are addressed by field and then by record. An accepted entry keeps the file's value,
    // while the empty mark replaces it with nothing.
    EXPECT_EQ(*ImpCorr_Entry(store, 1, 2), IMP_CORR_ACCEPTED);
    EXPECT_EQ(*ImpCorr_Entry(store, 1, 3), IMP_CORR_EMPTY);
    EXPECT_EQ(*ImpCorr_Entry(store, 1, 5), IMP_CORR_ACCEPTED);
    struct READ {
        int record, rc;
        const char* text;
    };
    // Reads back what an import would get: the file's own text for records 2 and 5, the
    // replacement for record 4, and -1 for the emptied record 3, whose text is not compared.
    for (const READ& x : {READ{2, 0, "5"}, READ{3, -1, ""}, READ{4, 0, "zz"}, READ{5, 0, "8"}}) {
        std::string t;
        int cut = 0;
        EXPECT_EQ(Imp_SourceText(r, x.record, 1, 0, &t, &cut), x.rc) << x.record;
        if (x.rc == 0) EXPECT_EQ(t, x.text) << x.record;
    }
}

TEST_F(CleaningTest, PasswordRejectsAreWalkedOnlyForThePasswordQuestion) {
    IMPORT_RUN* r = Csv("pw,n\r\ns3cret,5\r\nwrong,6\r\ns3cret,7\r\n", {2, 4});
    ASSERT_NE(r, nullptr);
    r->pwd.flags = PWD_ACTIVE;
    r->pwd.question = 2;
    // The run gets a copy of its own rather than a pointer to the literal.
    r->pwd.text = rptutil::DupStr(U(), "s3cret");
    struct CASE {
        int field, question;
        std::vector<int> walked;
    };
    // Record 3 has the wrong password. Field 1 feeds the password question, so its walk includes
    // that record; field 2 feeds question 4, so its walk goes from record 2 straight to 4.
    for (const CASE& c : {CASE{1, 2, {2, 3, 4}}, CASE{2, 4, {2, 4}}}) {
        CCorrDlgQ d(nullptr);
        ASSERT_EQ(d.Setup(r, c.field, 0, r->qstSettings[c.question - 1], 0, 0), 1);
        std::vector<int> walked;
        Script s;
        s.Dialog(CCorrDlgQ::kTemplate, [&](pui::TopWnd& w) {
            // The cast holds because the only dialog opened from this template here is d itself.
            walked = Walk(static_cast<CCorrDlgQ&>(*w.AsDialog()));
            w.AsDialog()->Press(CCorrDlgQ::kClose);
        });
        d.DoModal();
        EXPECT_EQ(walked, c.walked) << "field " << c.field;
    }
}

} // namespace
