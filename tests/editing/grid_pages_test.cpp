// The grid sheet's advanced pages: Rows, Columns, Answer Entries, Layout,
// Report Labels and Others.
#include "grid_sheet_fixture.h"

#include "editing/qst_sheet_ids.h"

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
    static void Advanced(pui::PropertySheet& s) {
        pui::Dialog& gen = Page(s, kPageGeneral);
        if (gen.IsItemChecked(kAdvanced) != 1) ASSERT_TRUE(gen.Press(kAdvanced));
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

} // namespace
