// The Contents page of Data Table figures through the interaction seam: a
// project of three questions and two question groups, a data table begun
// through the wizard.
#include "figsheet_fixture.h"

#include "answers/ans_db.h"
#include "answers/formsel.h"
#include "appstate/appglob.h"
#include "report_dialogs/figpage_indiv.h"
#include "report_render/figdraw_datatbl.h"
#include "tiles/tile_rcd.h"
#include "tiles/tile_ref.h"

namespace {

using P = CFigDlg_For_Indiv;
// Drives the page that picks the columns, forms and sort keys of a data table, inside the wizard
// that command 33048 starts. The page writes to the sheet's work figure and work tile when it is
// left, so the tests go on to the next page before they read the stub items, sort keys or form
// choice. LeaveAndReturn does that and also shows how the page reads its settings back. The number
// of forms is set directly on the answer database and put back to 0 before the base teardown.
constexpr int kDataTableCommand = 33048;

struct FigIndivTest : FigSheetTest {
    void SetUp() override {
        FigSheetTest::SetUp();
        // The groups must come out as numbers 1 and 2, because the item references expected below,
        // 0x2001 and 0x2002, contain those numbers.
        ASSERT_EQ(AddGroup("Pair", {1, 2}), 1);
        ASSERT_EQ(AddGroup("Trio", {1, 2, 3}), 2);
        SetForms(20);
    }
    void TearDown() override {
        SetForms(0);
        FigSheetTest::TearDown();
    }
    static void SetForms(int n) {
        // Changes only the count and adds no forms, which is enough for the page's limits and
        // texts.
        if (ANS_DB* db = Ans_ProjectDb()) db->formCount = n;
    }
    static pui::GridCtl& Grid(CFigDlg& s) { return Page(s).Grid(P::kGrid); }
    static std::vector<std::string> Shown(CFigDlg& s) {
        std::vector<std::string> v;
        pui::GridCtl& g = Grid(s);
        for (int r = 1; r <= g.GetRowCount(); ++r)
            if (g.GetValue(r, 2) == "1") v.push_back(g.GetValue(r, 1));
        return v;
    }
    // The stub items as (reference, form property).
    static std::vector<std::pair<int, int>> Items(const FIGURE* f) {
        std::vector<std::pair<int, int>> v;
        // The form property sits in three bits of the flags starting at bit 2: flags of 16 give
        // property 4. A figure without a stub list gives an empty result.
        for (int k = 0; f->stubs && k < f->stubs->count; ++k)
            v.emplace_back(f->stubs->items[k].item, int((f->stubs->items[k].flags >> 2) & 7));
        return v;
    }
    // Leaves the page forward and comes back.
    static void LeaveAndReturn(CFigDlg& s) {
        s.Press(pui::kIdWizNext);
        EXPECT_NE(ActiveId(s), P::kTemplateId);
        s.Press(pui::kIdWizBack);
        EXPECT_EQ(ActiveId(s), P::kTemplateId);
    }
    static void Tick(CFigDlg& s, int row, bool on) {
        // A click flips the tick, so a row already in the wanted state must be left alone.
        if ((Grid(s).GetValue(row, 2) == "1") != on) ASSERT_TRUE(Grid(s).ClickCell(row, 2));
    }
};

TEST_F(FigIndivTest, TheGridListsEveryColumnAndTheTickedRowsBecomeTheItems) {
    OnSheet([&](CFigDlg& s) {
        ASSERT_EQ(ActiveId(s), P::kTemplateId);
        EXPECT_EQ(s.HelpContext(), 463);
        pui::Dialog& p = Page(s);
        ASSERT_EQ(Grid(s).GetRowCount(), 10);
        EXPECT_EQ(Grid(s).GetValue(10, 1), "Form Unique ID");
        EXPECT_EQ(Shown(s), (std::vector<std::string>{"Form Number", "Q1: Q1", "Q2: Q2", "Q3: Q3",
                                                      "G1: Pair", "G2: Trio"}));
        EXPECT_EQ(p.IsItemChecked(P::kSelected), 1);
        EXPECT_FALSE(p.Item(P::kColumnList).IsShown());
        EXPECT_EQ(p.Item(P::kAllForms).GetText(), "All 20 Forms");
        // The new figure's items are what is ticked.
        LeaveAndReturn(s);
        EXPECT_EQ(Items(s.Work()), (std::vector<std::pair<int, int>>{
                                       {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0x2001, 0}, {0x2002, 0}}));
        p.Press(P::kShowNone);
        // With every tick cleared the page does not let go, and the first of the queued boxes is
        // shown.
        s.Press(pui::kIdWizNext);
        EXPECT_EQ(ActiveId(s), P::kTemplateId);
        Tick(s, 1, true);
        Tick(s, 3, true);
        Tick(s, 10, true);
        LeaveAndReturn(s);
        // Rows 1, 3 and 10 become the items in row order. Form Number and Form Unique ID both have
        // reference 0, and only the property, 0 or 4, tells them apart.
        EXPECT_EQ(Items(s.Work()), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {0, 4}}));
        EXPECT_EQ(Shown(s), (std::vector<std::string>{"Form Number", "Q2: Q2", "Form Unique ID"}));
        p.Press(P::kShowAll);
        EXPECT_EQ(Shown(s).size(), 10u);

        // Full control lists the items and wants a repeat count of 0 to 3.
        p.Press(P::kFullControl);
        EXPECT_FALSE(Grid(s).IsShown());
        // Lists three items although all ten rows are ticked: the page was not left after Show
        // All, so the ticks had not yet become the items.
        EXPECT_EQ(p.Item(P::kColumnList).GetText(),
                  "1: Form Number\n2: Q2 Q2\n3: Form Unique ID\n");
        for (const char* text : {"two", "4", "-1"}) {
            p.Item(P::kRepeat).Type(text);
            s.Press(pui::kIdWizNext);
            EXPECT_EQ(ActiveId(s), P::kTemplateId) << text;
        }
        for (int repeat : {0, 3}) {
            p.Item(P::kRepeat).Type(std::to_string(repeat));
            LeaveAndReturn(s);
            // The repeat count is kept in the tile's options from bit 13 up, so 3 is stored as
            // 0x6000.
            EXPECT_EQ(int((DataTbl_Options(s.WorkTile()) & DTBL_REPEAT) >> 13), repeat);
        }
    });
    // One box for the empty selection and three for the refused repeat counts.
    for (int k = 0; k < 4; ++k)
        script.MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(kDataTableCommand));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "None of the possible items are marked to show; the figure would be "
                           "empty.",
                           "Repeated columns must be between 0 and 3.",
                           "Repeated columns must be between 0 and 3.",
                           "Repeated columns must be between 0 and 3."}));
}

TEST_F(FigIndivTest, SortKeysCloseUpAndShowAgain) {
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        // Item data -2 is Form Creation Date, and the same value is stored as the sort key.
        ChooseData(p, P::kSortCombo[0], -2);
        LeaveAndReturn(s);
        EXPECT_EQ(Fig_GetK12Value(s.WorkTile(), 1), -2);
        EXPECT_EQ(p.Item(P::kSortCombo[0]).GetItemText(p.Item(P::kSortCombo[0]).GetCurSel()),
                  "Form Creation Date");
        // A key in combo 2 alone goes to slot 1.
        ChooseData(p, P::kSortCombo[0], 0);
        ChooseData(p, P::kSortCombo[1], 3);
        p.Press(P::kSortDown[1]);
        LeaveAndReturn(s);
        const TILE_REF* t = s.WorkTile();
        // The key chosen in the second combo moves to slot 1 so that no empty slot comes before a
        // used one.
        EXPECT_EQ(
            std::vector<int>({Fig_GetK12Value(t, 1), Fig_GetK12Value(t, 2), Fig_GetK12Value(t, 3)}),
            std::vector<int>({3, 0, 0}));
        // The descending choice was made beside the second combo and has to move with its key.
        EXPECT_EQ(Fig_GetK12OptBit(t, 1), 1);
        EXPECT_EQ(p.Item(P::kSortCombo[0]).GetItemData(p.Item(P::kSortCombo[0]).GetCurSel()), 3);
        EXPECT_EQ(p.IsItemChecked(P::kSortDown[0]), 1);
        EXPECT_EQ(p.Item(P::kSortCombo[1]).GetCurSel(), 0);
    });
    EXPECT_TRUE(Frame()->RunCommand(kDataTableCommand));
}

TEST_F(FigIndivTest, ARangeMustLieWithinTheFormsAndAnEmptyFilterIsAllForms) {
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        p.Press(P::kRange);
        // An end of 0 shows as the number of forms.
        EXPECT_EQ(p.Item(P::kFrom).GetText(), "1");
        EXPECT_EQ(p.Item(P::kTo).GetText(), "20");
        // The first form number takes the focus, its text selected, so that
        // what the user types next replaces it.
        int a = -1, b = -1;
        p.Item(P::kFrom).GetSel(a, b);
        EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));
        struct CASE {
            const char *from, *to;
            bool ok;
        } cases[] = {{"5", "2", false}, {"0", "10", false}, {"3", "21", false}, {"2", "5", true}};
        // The first three pairs fail and keep the page: 5 to 2 runs backwards, 0 is below 1, and
        // 21 is above the 20 forms. Only the last goes through, so it must stay last: the loop
        // ends on the next page, and the Back further down relies on that.
        for (const CASE& c : cases) {
            p.Item(P::kFrom).Type(c.from);
            p.Item(P::kTo).Type(c.to);
            s.Press(pui::kIdWizNext);
            EXPECT_EQ(ActiveId(s) != P::kTemplateId, c.ok) << c.from << " " << c.to;
        }
        int sel = 0;
        int32_t first = 0, last = 0;
        Fig_GetK12Choice(s.WorkTile(), &sel, &first, &last);
        // A range is stored with form select 0 and its two ends, while all forms is stored as
        // three zeros.
        EXPECT_EQ(std::vector<int>({sel, first, last}), std::vector<int>({0, 2, 5}));
        s.Press(pui::kIdWizBack);
        EXPECT_EQ(Page(s).IsItemChecked(P::kRange), 1);
        // "Filter:" left on "All Forms" is all forms.
        Page(s).Press(P::kFilter);
        EXPECT_EQ(Page(s).Item(P::kFilterCombo).GetCurSel(), 0);
        s.Press(pui::kIdWizNext);
        Fig_GetK12Choice(s.WorkTile(), &sel, &first, &last);
        EXPECT_EQ(std::vector<int>({sel, first, last}), std::vector<int>({0, 0, 0}));
        s.Press(pui::kIdWizBack);
        // The stored zeros do not tell that Filter had been pressed, so the page comes back with
        // All Forms checked.
        EXPECT_EQ(Page(s).IsItemChecked(P::kAllForms), 1);
    });
    script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
    EXPECT_TRUE(Frame()->RunCommand(kDataTableCommand));
    const std::string to = "The To form number is less than the From or more than the number of "
                           "forms";
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  to, "The From form number is less than 1 or more than the number of forms", to}));
}

TEST_F(FigIndivTest, ManyFormsTimesColumnsAskBeforeTheChoiceIsKept) {
    // The range test presses the same button with 20 forms and is not asked; 5000 forms by 6
    // columns make 30000 cells, enough for the question to come up.
    SetForms(5000);
    OnSheet([&](CFigDlg& s) {
        pui::Dialog& p = Page(s);
        p.Press(P::kRange);
        s.Press(pui::kIdWizNext); // 5000 forms x 6 columns: No
        EXPECT_EQ(ActiveId(s), P::kTemplateId);
        s.Press(pui::kIdWizNext); // unchanged now: no question
        EXPECT_NE(ActiveId(s), P::kTemplateId);
    });
    // Only one answer is queued, since the second Next must go through without asking again.
    script.MsgBox(pui::kIdNo);
    EXPECT_TRUE(Frame()->RunCommand(kDataTableCommand));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "The selection of up to 5000 forms for this data table can produce a "
                           "large number of pages.  Is this the form range setting you want?"}));
}

} // namespace
