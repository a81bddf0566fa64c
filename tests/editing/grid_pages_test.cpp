// The grid sheet's advanced pages: Rows, Columns, Answer Entries, Layout,
// Report Labels and Others.
#include "grid_sheet_fixture.h"

#include "app/textpal.h"
#include "editing/qst_sheet_ids.h"
#include "editing/txsty_dlg.h"
#include "editing/grid_sheet_util.h"
#include "questionnaire/qst_ansarea.h"
#include "tiles/tile_access.h"

namespace {

enum : int {
    // Rows and Columns
    kRowList = 3449,
    kColList = 3451,
    kIns = 3079,
    kDel = 3092,
    kEditTitle = 2837,
    kEdit = 2148,
    kRandomRows = 3209,
    kScaleList = 2838,
    kPeek = 2293,
    // Answer Entries
    kColumns = 3077,
    kLabelRight = 2277,
    kBoxCols = 2286,
    kSumGroup = 5311,
    kOrderGroup = 2873,
    kPerScale = 2870,
    kRandomize = 2872,
    kEntryStyle = 3198,
    // Layout
    kTileWidth = 3076,
    kBorderW = 2879,
    kHdgHeight = 3208,
    kQstIndent = 3209,
    kDotGroup = 4606,
    kHtml = 3783,
};
constexpr int kRowsPage = 1153, kColsPage = 1142, kEntriesPage = 1145, kLayoutPage = 1150,
              kLabelsPage = 1149, kOthersPage = 1151;

struct GridPagesTest : GridSheetTest {
    static CQGrid& SheetOf(pui::PropertySheet& s) { return dynamic_cast<CQGrid&>(s); }
    // The page of the template, made active.
    static pui::Dialog& Show(pui::PropertySheet& s, int templateId) {
        for (int i = 0; i < s.GetPageCount(); ++i)
            if (s.GetPage(i)->TemplateId() == templateId) {
                EXPECT_TRUE(s.SetActivePage(i)) << templateId;
                return *s.GetPage(i);
            }
        ADD_FAILURE() << "no page " << templateId;
        return *s.GetPage(0);
    }
    static std::vector<int> PageIds(pui::PropertySheet& s) {
        std::vector<int> v;
        for (int i = 0; i < s.GetPageCount(); ++i)
            v.push_back(s.GetPage(i)->TemplateId());
        return v;
    }
    // The list's column of every row.
    static std::vector<std::string> Column(pui::GridCtl& g, int col) {
        std::vector<std::string> v;
        for (int r = 1; r <= g.GetRowCount(); ++r)
            v.push_back(g.GetValue(r, col));
        return v;
    }
    // A paper grid of rows x 1 on the rating scale, its tile selected, the
    // sheet run over it in edit mode.
    int EditGrid(int rows, SheetAct act, int cols = 1) {
        FreshQuestions(0);
        Paper({});
        const int g = MakeGrid(rows, cols, Rating());
        Select(1);
        Run(2, act);
        return g;
    }
    // The grid's row labels.
    std::vector<std::string> RowLabels(int g) {
        std::vector<std::string> v;
        for (int r = 1; r <= Grid(g)->rows; ++r)
            v.push_back(RowLabel(g, r));
        return v;
    }
    // A check-box scale whose values are in no order.
    int UnorderedBoxes() {
        const SCALE_LIST* l = Store()->scales;
        for (int n = 1; l && n <= l->count; ++n) {
            const SCALE_RCD* r = Scale_GetRecord(l, n);
            if (Scale_Kind(r) == SC_CHECKBOX && Scale_BoxOrder(r) == 0) return n;
        }
        ADD_FAILURE() << "no unordered check-box scale";
        return 0;
    }
    int MessageCount() const {
        int n = 0;
        for (const pui::Request& r : script.Shown())
            n += r.kind == pui::RequestKind::MessageBox;
        return n;
    }
    static void Advanced(pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        if (gen.IsItemChecked(kAdvanced) != 1) {
            ASSERT_TRUE(gen.Press(kAdvanced));
        }
    }
};

// Every page opens and shows whole (pictured with ZQ_DLGSHOT_DIR).
TEST_F(GridPagesTest, EveryPageShows) {
    for (int medium = 0; medium < 2; ++medium) {
        SCOPED_TRACE(medium);
        FreshQuestions(0);
        if (medium == 0) Paper({});
        if (medium == 1) Screen({});
        MakeGrid(3, 2, Rating());
        Select(1);
        std::vector<int> ids;
        Run(2, [&](pui::PropertySheet& s) {
            Advanced(s);
            SheetOf(s).SetOtherRows(1);
            ASSERT_TRUE(Page(s, kPageGeneral).Press(kNormal));
            ASSERT_TRUE(Page(s, kPageGeneral).Press(kAdvanced));
            ids = PageIds(s);
            s.Press(pui::kIdCancel);
        });
        EXPECT_EQ(ids, (std::vector<int>{1146, kRowsPage, kOthersPage, kColsPage, kEntriesPage,
                                         kLayoutPage, kLabelsPage}));
        for (int id : ids)
            Run(2, [&](pui::PropertySheet& s) {
                Advanced(s);
                SheetOf(s).SetOtherRows(1);
                Page(s, kPageGeneral).Press(kNormal);
                Page(s, kPageGeneral).Press(kAdvanced);
                pui::Dialog& p = Show(s, id);
                EXPECT_TRUE(p.IsVisible()) << id;
                if (id == kColsPage) p.Grid(kColList).SetCurrentCell(2, 3);
                s.Press(pui::kIdCancel);
            });
        FreeOwned();
    }
}

// A new grid opens the Rows page with the column-label row and a new
// question row whose label is current, the Columns page likewise; the
// labels and the scale chosen there make the grid.
TEST_F(GridPagesTest, NewGridOnTheAdvancedPages) {
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        ASSERT_TRUE(gen.Item(kName).Type("Service"));
        ASSERT_TRUE(gen.Press(kAdvanced));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        ASSERT_EQ(PageIds(s), (std::vector<int>{1146, kRowsPage, kColsPage, kEntriesPage,
                                                kLayoutPage, kLabelsPage}));
        ASSERT_EQ(s.GetPage(s.GetActiveIndex())->TemplateId(), kRowsPage);
        pui::Dialog& rows = *s.GetPage(1);
        pui::GridCtl& rl = rows.Grid(kRowList);
        EXPECT_EQ(Column(rl, 1), (std::vector<std::string>{"C-Lbls", "Ques"}));
        int r = 0, c = 0;
        ASSERT_TRUE(rl.GetCurrentCell(r, c));
        EXPECT_EQ(r, 2);
        EXPECT_EQ(c, 2);
        EXPECT_TRUE(rows.Item(kEdit).IsShown());
        EXPECT_EQ(rows.GetItemText(kEditTitle), "Extended edit row 2 label:");
        EXPECT_EQ(rl.GetCellKind(1, 2), pui::GridCtl::CellKind::ReadOnly);
        EXPECT_FALSE(s.Item(pui::kIdWizFinish).IsEnabled());
        // The list and the expanded edit mirror each other.
        ASSERT_TRUE(rl.TypeCell(2, 2, "Speed"));
        EXPECT_EQ(rows.GetItemText(kEdit), "Speed");
        ASSERT_TRUE(rows.Item(kEdit).Type("Price"));
        EXPECT_EQ(rl.GetValue(2, 2), "Price");
        // Enter on the last row adds one.
        ASSERT_TRUE(rl.PressKey(pui::kKeyEnter));
        EXPECT_EQ(rl.GetRowCount(), 3);
        ASSERT_TRUE(rl.TypeCell(3, 2, "Service"));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));

        ASSERT_EQ(s.GetPage(s.GetActiveIndex())->TemplateId(), kColsPage);
        pui::Dialog& cols = *s.GetPage(2);
        pui::GridCtl& cl = cols.Grid(kColList);
        EXPECT_EQ(Column(cl, 1), (std::vector<std::string>{"R-Lbls", "Scale"}));
        EXPECT_EQ(cl.GetValue(2, 3), "<select a scale>");
        ASSERT_TRUE(cl.GetCurrentCell(r, c));
        EXPECT_EQ(r, 2);
        EXPECT_FALSE(cols.Item(kScaleList).IsShown());
        ASSERT_TRUE(cl.TypeCell(2, 2, "How good"));
        // Without a scale the labelled column is refused.
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        EXPECT_EQ(LastText(),
                  "Labeled column 2 has no scale yet. Either add a scale, switch to heading or "
                  "delete it.");
        ASSERT_TRUE(cl.SetCurrentCell(2, 3));
        ASSERT_TRUE(cols.Item(kScaleList).IsShown());
        ChooseData(cols, kScaleList, Rating());
        EXPECT_EQ(cl.GetValue(2, 3), qsheet::ScaleRcd(Rating())->name);
        EXPECT_NE(cols.GetItemText(kPeek), "");
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        ASSERT_EQ(s.GetPage(s.GetActiveIndex())->TemplateId(), kEntriesPage);
        EXPECT_TRUE(s.Item(pui::kIdWizFinish).IsEnabled());
        EXPECT_TRUE(s.Press(pui::kIdWizFinish));
        EXPECT_TRUE(s.IsEnded());
    });
    ASSERT_EQ(Qst_Count(Store()), 2);
    const int g = Qst_Get(Store(), 1)->grid;
    ASSERT_GT(g, 0);
    EXPECT_STREQ(Grid(g)->name, "Service");
    EXPECT_EQ(RowLabels(g), (std::vector<std::string>{"Price", "Service"}));
    EXPECT_EQ(Grid_GetColScaleNum(Grid(g), 1), Rating());
    EXPECT_EQ(UndoText(), "&Undo Grid Insert\tCtrl+Z");
}

// Rows moved by deleting and inserting keep their questions; the index
// cells above a deleted row are renumbered; an unlabelled new row is
// dropped, an unlabelled answered one refused with its number, and all
// question rows hidden is refused.
TEST_F(GridPagesTest, RowsKeepTheirQuestionsAndTheStoreChecksThem) {
    const int g = EditGrid(3, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& rows = Show(s, kRowsPage);
        pui::GridCtl& rl = rows.Grid(kRowList);
        EXPECT_EQ(Column(rl, 2), (std::vector<std::string>{"", "R1", "R2", "R3"}));
        ASSERT_TRUE(rl.SetCurrentCell(2, 2));
        ASSERT_TRUE(rows.Press(kDel));
        EXPECT_EQ(Column(rl, 2), (std::vector<std::string>{"", "R2", "R3"}));
        EXPECT_EQ(Column(rl, 4), (std::vector<std::string>{"0", "1", "2"}));
        ASSERT_TRUE(rl.SetCurrentCell(3, 2));
        ASSERT_TRUE(rows.Press(kIns));
        ASSERT_TRUE(rl.TypeCell(3, 2, "New"));
        ASSERT_TRUE(rows.Press(kAdd)); // left without a label: dropped
        EXPECT_EQ(Column(rl, 4), (std::vector<std::string>{"0", "1", "3", "2", "4"}));
        // Every question row hidden, the unlabelled one too.
        for (int r : {2, 3, 4, 5})
            ASSERT_TRUE(rl.ClickCell(r, 3));
        script.MsgBox(pui::kIdOk);
        EXPECT_FALSE(s.SetActivePage(0));
        EXPECT_EQ(LastText(),
                  "All of the question rows are marked hidden.  At least one must be visible.");
        for (int r : {4, 5})
            ASSERT_TRUE(rl.ClickCell(r, 3));
        // A row whose question has answers keeps its label.
        SheetOf(s).Work()->rows[1].flags |= GRID_WORK_ANSWERED;
        ASSERT_TRUE(rl.TypeCell(2, 2, ""));
        script.MsgBox(pui::kIdOk);
        EXPECT_FALSE(s.SetActivePage(0));
        EXPECT_EQ(LastText(), "Question with data in row 2 has lost its label. Either add a "
                              "label or delete the row including its data.");
        EXPECT_EQ(script.Last().caption, "Question Grid");
        ASSERT_TRUE(rl.TypeCell(2, 2, "R2"));
        ASSERT_TRUE(s.Press(pui::kIdOk));
    });
    // R2 kept its question in the row before the new one and R3.
    EXPECT_EQ(RowLabels(g), (std::vector<std::string>{"R2", "New", "R3"}));
    EXPECT_EQ(QText(*Grid_GetCellPtr(Grid(g), 1, 1)), "R2");
    EXPECT_EQ(QText(*Grid_GetCellPtr(Grid(g), 3, 1)), "R3");
}

// The Columns page's store refuses a grid without a visible scale column, a
// column with answers that lost its scale and a grid without scales.
TEST_F(GridPagesTest, TheColumnsStoreChecks) {
    struct CASE {
        const char* name;
        std::function<void(pui::PropertySheet&, pui::GridCtl&)> act;
        const char* message;
    };
    const CASE cases[] = {
        {"all hidden",
         [](pui::PropertySheet&, pui::GridCtl& cl) {
             ASSERT_TRUE(cl.ClickCell(2, 4));
             ASSERT_TRUE(cl.ClickCell(3, 4));
         },
         "All of the scaled columns are marked hidden.  At least one must be visible."},
        {"lost scale",
         [](pui::PropertySheet& s, pui::GridCtl&) {
             GRID_EDIT_COL& c = SheetOf(s).Work()->cols[2];
             c.flags = (c.flags | GRID_WORK_ANSWERED) & ~CQGrid::kColScaleSet;
         },
         "Scaled column 3 with data has lost its scale. Either add a scale or delete the column "
         "including its data."},
        {"no scales",
         [](pui::PropertySheet& s, pui::GridCtl& cl) {
             pui::Dialog& cols = *s.GetPage(s.GetActiveIndex());
             for (int i = 0; i < 2; ++i) {
                 ASSERT_TRUE(cl.SetCurrentCell(2, 2));
                 ASSERT_TRUE(cols.Press(kDel));
             }
         },
         "There are no scaled columns to be saved. A grid must have at least one scale."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EditGrid(
            2,
            [&](pui::PropertySheet& s) {
                Advanced(s);
                pui::GridCtl& cl = Show(s, kColsPage).Grid(kColList);
                c.act(s, cl);
                script.MsgBox(pui::kIdOk);
                EXPECT_FALSE(s.SetActivePage(0));
                EXPECT_EQ(LastText(), c.message);
                s.Press(pui::kIdCancel);
            },
            2);
        FreeOwned();
    }
}

// A grid holds 250 row entries at most: Add then says so and beeps.
TEST_F(GridPagesTest, TheRowLimit) {
    EditGrid(249, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& rows = Show(s, kRowsPage);
        ASSERT_EQ(rows.Grid(kRowList).GetRowCount(), 250);
        const int beeps = pui::BeepCount();
        script.MsgBox(pui::kIdOk);
        ASSERT_TRUE(rows.Press(kAdd));
        EXPECT_EQ(LastText(), "There are already 250 rows defined, so no more can be added.");
        EXPECT_EQ(pui::BeepCount(), beeps + 1);
        EXPECT_EQ(rows.Grid(kRowList).GetRowCount(), 250);
        s.Press(pui::kIdCancel);
    });
}

// In the wizard, Back before Finish became available skips the check for a
// labelled question; Next applies it.
TEST_F(GridPagesTest, BackSkipsTheNoLabelsCheck) {
    FreshQuestions(0);
    Paper({});
    Run(1, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        ASSERT_TRUE(gen.Item(kName).Type("Grid"));
        ASSERT_TRUE(gen.Press(kAdvanced));
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        ASSERT_EQ(s.GetActiveIndex(), 1);
        EXPECT_TRUE(s.Press(pui::kIdWizBack));
        EXPECT_EQ(s.GetActiveIndex(), 0);
        EXPECT_EQ(MessageCount(), 0);
        ASSERT_TRUE(s.Press(pui::kIdWizNext));
        script.MsgBox(pui::kIdOk);
        EXPECT_TRUE(s.Press(pui::kIdWizNext));
        EXPECT_EQ(s.GetActiveIndex(), 1);
        EXPECT_EQ(LastText(), "There are no question labels to be saved. A grid must have at "
                              "least one labeled question.");
        s.Press(pui::kIdCancel);
    });
    EXPECT_EQ(Qst_Count(Store()), 0);
}

// A label of two lines is edited in the expanded edit only; a type switch
// the scope forbids is refused and put back; a column of type 2 is refused.
TEST_F(GridPagesTest, MultiLineLabelsAndTypeSwitches) {
    FreshQuestions(0);
    Paper({});
    const int g = MakeGrid(2, 1, Rating());
    LANG_LABEL_SET* labels = Grid(g)->rowLabels;
    ASSERT_TRUE(Grid_PutLabelList(&labels, 0, {"Two\r\nlines", "R2"}));
    Grid(g)->rowLabels = labels;
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        pui::Dialog& rows = Show(s, kRowsPage);
        pui::GridCtl& rl = rows.Grid(kRowList);
        EXPECT_EQ(rl.GetValue(2, 2), "Twolines");
        EXPECT_EQ(rl.GetCellKind(2, 2), pui::GridCtl::CellKind::ReadOnly);
        ASSERT_TRUE(rl.SetCurrentCell(2, 2));
        EXPECT_EQ(rows.GetItemText(kEditTitle), "Edit row 2 label:");
        EXPECT_TRUE(rows.Item(kEdit).IsEnabled());
        ASSERT_TRUE(rl.SetCurrentCell(3, 2));
        EXPECT_EQ(rows.GetItemText(kEditTitle), "Extended edit row 3 label:");
        EXPECT_EQ(rl.GetCellKind(3, 2), pui::GridCtl::CellKind::Edit);
        // A question row becomes a heading only while the grid's rows may
        // change.
        Edit_PropMaskClear(&SheetOf(s).Set()->marks, QST_ITEM_GRID_ROWS);
        script.MsgBox(pui::kIdOk);
        ASSERT_TRUE(rl.ChooseCell(3, 1, 2));
        EXPECT_EQ(LastText(),
                  "This combination of tiles and documents cannot make this type switch.");
        EXPECT_EQ(script.Last().caption, "Row Edit");
        EXPECT_EQ(rl.GetValue(3, 1), "Ques");
        pui::Dialog& cols = Show(s, kColsPage);
        pui::GridCtl& cl = cols.Grid(kColList);
        script.MsgBox(pui::kIdOk);
        ASSERT_TRUE(cl.ChooseCell(2, 1, 2));
        EXPECT_EQ(LastText(), "Extra column headings not available yet");
        EXPECT_EQ(script.Last().caption, "Grid Columns");
        EXPECT_EQ(cl.GetValue(2, 1), "Scale");
        s.Press(pui::kIdCancel);
    });
}

// In a second language headings are neither shown nor editable and keep
// their labels; question rows take the new language's labels.
TEST_F(GridPagesTest, ASecondLanguageLeavesHeadingsAlone) {
    FreshQuestions(0);
    Paper({});
    LANG_TABLE* t = Lang_ProjectTable();
    ASSERT_EQ(Lang_AddLanguage(t, -1), 1);
    const int g = MakeGrid(2, 1, Rating());
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& rows = Show(s, kRowsPage);
        pui::GridCtl& rl = rows.Grid(kRowList);
        ASSERT_TRUE(rl.ChooseCell(3, 1, 2)); // R2 becomes a heading
        rows.SendMessage(CTextEditDlg::kMsgLanguage, 0, 1);
        EXPECT_EQ(SheetOf(s).CurLang(), 1);
        EXPECT_EQ(rl.GetValue(3, 2), "");
        EXPECT_EQ(rl.GetCellKind(3, 2), pui::GridCtl::CellKind::ReadOnly);
        ASSERT_TRUE(rl.TypeCell(2, 2, "Eins"));
        ASSERT_TRUE(rl.SetCurrentCell(3, 2));
        EXPECT_FALSE(rows.Item(kEdit).IsShown() && rows.Item(kEdit).IsEnabled());
        // The report labels of the language being edited.
        pui::Dialog& labels = Show(s, kLabelsPage);
        EXPECT_EQ(labels.Grid(3449).GetValue(2, 2), "Eins");
        EXPECT_EQ(labels.Grid(3449).GetValue(3, 1), "Hdg: ");
        ASSERT_TRUE(s.Press(pui::kIdOk));
    });
    EXPECT_EQ(RowLabel(g, 1), "R1");
    const char* second = Lang_GetLabel(Grid(g)->rowLabels, 1, 0, 1);
    EXPECT_STREQ(second ? second : "", "Eins");
}

// "Ins" beside the row label style makes a style in the text style dialog;
// it becomes the tile's row label style and both style combos list it.
TEST_F(GridPagesTest, ANewTextStyleForTheRowLabels) {
    EditGrid(2, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& rows = Show(s, kRowsPage);
        const int before = rows.Item(2039).GetCount();
        int made = 0;
        script.Dialog(CTxStyDlg::kDlgId, [](pui::TopWnd& w) {
            w.AsDialog()->Item(CTxStyDlg::kName).Type("Row labels");
            w.Press(pui::kIdOk);
        });
        ASSERT_TRUE(rows.Press(4268));
        made = Grid_TileRowLabelStyle(SheetOf(s).Tile());
        EXPECT_GT(made, 0);
        EXPECT_EQ(rows.Item(2039).GetCount(), before + 1);
        EXPECT_EQ(Dlg_GetComboSelData(&rows.Item(4270)), made);
        s.Press(pui::kIdCancel);
    });
}

// "Randomize Each Respondent's Order" while a scale column randomizes its
// boxes asks; OK sets the column back to per scale. "Randomize" on the
// Answer Entries page while the rows are randomized asks the reverse; the
// warning about randomizing shows once per run.
TEST_F(GridPagesTest, RowsAndBoxesAreNotBothRandomized) {
    CQGrid_Entries::ForgetRandomizeWarning();
    FreshQuestions(0);
    Screen({});
    MakeGrid(2, 1, UnorderedBoxes());
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        GRID_EDIT_COL& c = SheetOf(s).Work()->cols[1];
        ASSERT_TRUE(c.ans.flags & ANS_F_BOX_LAYOUT);
        c.box.flags = (c.box.flags & ~BOX_F_ORDERING) | (uint32_t(BOX_ORDER_RANDOM) << 21);
        Advanced(s);
        pui::Dialog& rows = Show(s, kRowsPage);
        ASSERT_TRUE(rows.Item(kRandomRows).IsEnabled());
        script.MsgBox(pui::kIdCancel);
        ASSERT_TRUE(rows.Press(kRandomRows));
        EXPECT_EQ(script.Last().caption, "Grid Randomize");
        EXPECT_EQ(rows.IsItemChecked(kRandomRows), 0);
        script.MsgBox(pui::kIdOk);
        ASSERT_TRUE(rows.Press(kRandomRows));
        EXPECT_EQ((c.box.flags & BOX_F_ORDERING) >> 21, uint32_t(BOX_ORDER_SCALE));
        pui::Dialog& entries = Show(s, kEntriesPage);
        ASSERT_TRUE(Grid_TileRandomRows(SheetOf(s).Tile()));
        ASSERT_TRUE(entries.Item(kRandomize).IsShown());
        script.MsgBox(pui::kIdOk).MsgBox(pui::kIdOk);
        ASSERT_TRUE(entries.Press(kRandomize));
        EXPECT_EQ(MessageCount(), 4);
        EXPECT_NE(script.Shown()[script.Shown().size() - 2].text.find(
                      "The grid question rows are set to randomize"),
                  std::string::npos);
        EXPECT_EQ(script.Last().caption, "Randomize");
        EXPECT_FALSE(Grid_TileRandomRows(SheetOf(s).Tile()));
        // Once per run: a second Randomize asks nothing.
        ASSERT_TRUE(entries.Press(kPerScale));
        ASSERT_TRUE(entries.Press(kRandomize));
        EXPECT_EQ(MessageCount(), 4);
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ((c.box.flags & BOX_F_ORDERING) >> 21, uint32_t(BOX_ORDER_RANDOM));
        s.Press(pui::kIdCancel);
    });
}

// Outside the wizard the normal setup leaves General and Quick Set; the
// advanced set comes back with Others after Rows while the grid has Other
// rows, and a Rows store keeps that count.
TEST_F(GridPagesTest, SetupLevelsAndTheOthersPage) {
    EditGrid(2, [&](pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        ASSERT_TRUE(gen.Press(kAdvanced));
        EXPECT_EQ(PageIds(s), (std::vector<int>{1146, kRowsPage, kColsPage, kEntriesPage,
                                                kLayoutPage, kLabelsPage}));
        ASSERT_TRUE(gen.Press(kNormal));
        EXPECT_EQ(PageIds(s), (std::vector<int>{1146, 1152}));
        SheetOf(s).SetOtherRows(2);
        ASSERT_TRUE(gen.Press(kAdvanced));
        EXPECT_EQ(PageIds(s), (std::vector<int>{1146, kRowsPage, kOthersPage, kColsPage,
                                                kEntriesPage, kLayoutPage, kLabelsPage}));
        Show(s, kRowsPage);
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(SheetOf(s).OtherRows(), 2);
        EXPECT_EQ(s.GetPageCount(), 7);
        s.Press(pui::kIdCancel);
    });
}

// A grid of two rows and three columns on a rating, an ascending check-box
// and a number scale.
struct GridEntriesTest : GridPagesTest {
    int AscendingBoxes() {
        const SCALE_LIST* l = Store()->scales;
        for (int n = 1; l && n <= l->count; ++n) {
            const SCALE_RCD* r = Scale_GetRecord(l, n);
            if (Scale_Kind(r) == SC_CHECKBOX && Scale_BoxOrder(r) == 1) return n;
        }
        ADD_FAILURE() << "no ascending check-box scale";
        return 0;
    }
    void MakeMixedGrid() {
        const int scales[3] = {Rating(), AscendingBoxes(), ScaleOf(SC_NUMBERS)};
        std::vector<int16_t> q;
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                q.push_back(int16_t(AddQ(("Q" + std::to_string(r * 3 + c)).c_str(), scales[c])));
        const int g = TileOf(q, 2, 3, 1);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Grid_GetColScaleNum(Grid(g), c + 1), scales[c]);
        Select(1);
    }
    static void Pick(pui::Dialog& p, int column) { ASSERT_TRUE(p.Item(kColumns).Choose(column)); }
};

// A column without a scale offers nothing to set; the first label radio
// names the ends of a rating and spells a check-box answer out; Randomize
// is not offered for an ascending scale and a stored one is set back; the
// box columns take "auto" and refuse 32 and -1; the forced sum shows for the
// number column of a project with a paged web survey only.
TEST_F(GridEntriesTest, EntriesFollowTheColumnAndItsScale) {
    for (bool paged : {false, true}) {
        SCOPED_TRACE(paged);
        FreshQuestions(0);
        if (paged)
            Paged({{}});
        else
            Paper({});
        MakeMixedGrid();
        Run(2, [&](pui::PropertySheet& s) {
            SheetOf(s).Work()->cols[2].box.flags |= uint32_t(BOX_ORDER_RANDOM) << 21;
            Advanced(s);
            pui::Dialog& p = Show(s, kEntriesPage);
            EXPECT_EQ(Rows(p, kColumns).size(), 4u);
            EXPECT_EQ(p.Item(kColumns).GetCurSel(), 1);
            // The row-label column.
            Pick(p, 0);
            for (int id : {2878, 2268, int(kSumGroup), int(kPeek), int(kOrderGroup)})
                EXPECT_FALSE(p.Item(id).IsShown()) << id;
            EXPECT_EQ(p.Item(kEntryStyle).GetCount(), 0);
            // The rating column on circled answers (paper only).
            Pick(p, 1);
            EXPECT_EQ(p.Item(2271).IsShown(), !paged);
            if (!paged) {
                ASSERT_TRUE(p.Press(2271));
                EXPECT_EQ(p.GetItemText(kLabelRight), "At rating ends");
            }
            EXPECT_TRUE(p.Item(kPeek).IsShown());
            EXPECT_FALSE(p.Item(kRandomize).IsShown());
            EXPECT_FALSE(p.Item(kSumGroup).IsShown());
            // The ascending check-box column.
            Pick(p, 2);
            GRID_EDIT_COL& boxes = SheetOf(s).Work()->cols[2];
            EXPECT_EQ((boxes.box.flags & BOX_F_ORDERING) >> 21, uint32_t(BOX_ORDER_SCALE));
            EXPECT_TRUE(p.Item(kPerScale).IsShown());
            EXPECT_FALSE(p.Item(kRandomize).IsShown());
            if (p.Item(2271).IsShown()) {
                ASSERT_TRUE(p.Press(2271));
                EXPECT_EQ(p.GetItemText(kLabelRight), "Spell answer out");
            }
            ASSERT_TRUE(p.Press(2275));
            ASSERT_TRUE(p.Press(kLabelRight));
            ASSERT_TRUE(p.Item(kBoxCols).IsShown());
            for (const char* bad : {"32", "-1"}) {
                ASSERT_TRUE(p.Item(kBoxCols).Type(bad));
                script.MsgBox(pui::kIdOk);
                Pick(p, 3);
                EXPECT_EQ(p.Item(kColumns).GetCurSel(), 2) << bad;
                EXPECT_EQ(LastText(), "Preferred box columns must be auto, or 1 to 31");
                EXPECT_EQ(script.Last().caption, "Question Scale");
            }
            boxes.box.flags |= 5;
            ASSERT_TRUE(p.Item(kBoxCols).Type("auto"));
            // The number column.
            Pick(p, 3);
            EXPECT_EQ(boxes.box.flags & BOX_F_COLUMNS, 0u);
            EXPECT_EQ(p.Item(kSumGroup).IsShown(), paged);
            if (paged) {
                ASSERT_TRUE(p.Press(3787));
                EXPECT_TRUE(p.Item(5313).IsEnabled());
                script.MsgBox(pui::kIdOk);
                Pick(p, 1);
                EXPECT_EQ(LastText(), "Forced sum must be disabled or a number greater than zero");
                ASSERT_TRUE(p.Item(5313).Type("100"));
                Pick(p, 1);
                EXPECT_FLOAT_EQ(SheetOf(s).Work()->cols[3].forcedSum, 100.0f);
            }
            s.Press(pui::kIdCancel);
        });
        FreeOwned();
    }
}

// ---- Layout and Report Labels ----

// A web grid hides the border space, the heading row height and the dot
// fill and takes widths and indents in pixels.
TEST_F(GridPagesTest, LayoutOfAWebGrid) {
    FreshQuestions(0);
    Screen({});
    MakeGrid(2, 1, Rating());
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& p = Show(s, kLayoutPage);
        for (int id : {kBorderW, kHdgHeight, kDotGroup})
            EXPECT_FALSE(p.Item(id).IsShown()) << id;
        EXPECT_NE(p.GetItemText(kHtml).find(" pixels available"), std::string::npos);
        ASSERT_TRUE(p.Item(kQstIndent).Type("400"));
        script.MsgBox(pui::kIdOk);
        EXPECT_FALSE(s.SetActivePage(0));
        EXPECT_EQ(LastText(), "The question row indent was not either auto/blank, zero or a number "
                              "between 0 and 384 pixels");
        ASSERT_TRUE(p.Item(kQstIndent).Type("20"));
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(SheetOf(s).Tile()->grid->qRowIndent, 300);
        s.Press(pui::kIdCancel);
    });
}

// Column widths: 0 is refused naming its column, "auto" and empty are
// automatic; a tile width of 100 twips is refused; a page shown without the
// column widths still stores its other values.
TEST_F(GridPagesTest, LayoutWidths) {
    UseInches();
    const int g = EditGrid(
        2,
        [&](pui::PropertySheet& s) {
            Advanced(s);
            pui::Dialog& p = Show(s, kLayoutPage);
            pui::GridCtl& w = p.Grid(3451);
            ASSERT_EQ(w.GetRowCount(), 3);
            EXPECT_EQ(w.GetValue(1, 1), "Row Lbls");
            EXPECT_EQ(w.GetValue(2, 1), "Sc: Column 1");
            ASSERT_TRUE(w.TypeCell(3, 2, "0"));
            script.MsgBox(pui::kIdOk);
            EXPECT_FALSE(s.SetActivePage(0));
            EXPECT_EQ(LastText(),
                      "Width for column 3 was not either auto, blank or a number between "
                      "1 and the page width.");
            ASSERT_TRUE(w.TypeCell(3, 2, "1.5"));
            ASSERT_TRUE(w.TypeCell(2, 2, ""));
            ASSERT_TRUE(p.Item(kTileWidth).Type("0.069"));
            script.MsgBox(pui::kIdOk);
            EXPECT_FALSE(s.SetActivePage(0));
            EXPECT_EQ(LastText(), "The tile width was not either auto, blank or a number between 0 "
                                  "and the page width.");
            ASSERT_TRUE(p.Item(kTileWidth).Type("auto"));
            ASSERT_TRUE(s.SetActivePage(0));
            GRID_EDIT_WORK* work = SheetOf(s).Work();
            EXPECT_EQ(work->cols[1].number, qsheet::kAuto);
            EXPECT_EQ(work->cols[2].number, 2160);
            // Without the column widths the other values are stored all the same.
            Edit_PropMaskClear(&SheetOf(s).Set()->marks, GRID_ITEM_COL_WIDTHS);
            Show(s, kLayoutPage);
            EXPECT_FALSE(p.Grid(3451).IsEnabled());
            ASSERT_TRUE(p.Item(kTileWidth).Type("5"));
            ASSERT_TRUE(p.Press(4602));
            ASSERT_TRUE(s.Press(pui::kIdOk));
        },
        2);
    ASSERT_EQ(Doc()->body->count, 1);
    TILE_REF t = Ref(1);
    EXPECT_EQ(Tile_GetWidth(&t), 7200);
    EXPECT_EQ((t.qhead->flags2 >> 5) & 3, 2);
    (void)g;
}

// A question row without a report label shows its label cut to 98
// characters and holds it as its report label once the page is left.
TEST_F(GridPagesTest, ReportLabelsOfRowsWithoutOne) {
    FreshQuestions(0);
    Paper({});
    const int g = MakeGrid(2, 1, Rating());
    const std::string longLabel(120, 'x');
    LANG_LABEL_SET* labels = Grid(g)->rowLabels;
    ASSERT_TRUE(Grid_PutLabelList(&labels, 0, {longLabel, "R2"}));
    Grid(g)->rowLabels = labels;
    LANG_LABEL_SET* rpt = Grid(g)->rowRptLabels;
    ASSERT_TRUE(Grid_PutLabelList(&rpt, 0, {"", "Second"}));
    Grid(g)->rowRptLabels = rpt;
    Select(1);
    Run(2, [&](pui::PropertySheet& s) {
        Advanced(s);
        pui::Dialog& p = Show(s, kLabelsPage);
        pui::GridCtl& rows = p.Grid(3449);
        EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{
                                       "Col Lbls", "Qu: " + longLabel.substr(0, 100), "Qu: R2"}));
        EXPECT_EQ(rows.GetValue(2, 2), longLabel.substr(0, 98));
        EXPECT_EQ(rows.GetValue(3, 2), "Second");
        EXPECT_EQ(rows.GetCellKind(1, 2), pui::GridCtl::CellKind::ReadOnly);
        ASSERT_TRUE(s.SetActivePage(0));
        EXPECT_EQ(gridsheet::LabelText(SheetOf(s).Work()->rows[1].rptLabel, 0),
                  longLabel.substr(0, 98));
        s.Press(pui::kIdCancel);
    });
}

} // namespace
