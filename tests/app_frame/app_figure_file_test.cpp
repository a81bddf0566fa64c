// A figure of a report saved in the project file and opened again: it and
// its tile come back whole.
#include "app_reopen.h"

#include "project/doclist.h"
#include "questionnaire/qst_store.h"
#include "report/fig_vocab.h"
#include "report/figure.h"
#include "report_dialogs/figpage_caption.h"
#include "report_dialogs/figsheet.h"
#include "tiles/tile_fig.h"
#include "tiles/tile_ref.h"

namespace {

constexpr int kCmdInsertTableFigure = 33044;

struct FigureFileTest : AppReopenTest {
    DOCUMENT* Rpt() { return Proj_GetDoc(App_DocList(), rpt); }
    int Tiles() { return Rpt() && Rpt()->body ? Rpt()->body->count : 0; }
    std::string Title(int n) {
        const FIGURE* f = Fig_Get(Fig_ProjectList(), n);
        return f && f->title ? f->title : "";
    }
    int rpt = 0;
};

TEST_F(FigureFileTest, AFigureWithATitleIsThereAfterSaveAndOpen) {
    ASSERT_TRUE(Start());
    QST_RCD r;
    Qst_Init(&r);
    r.scale = 1;
    Qst_SetText(&r, "How was it?", 0);
    ASSERT_EQ(Qst_Insert(Qst_ProjectStore(), &r, 0, 1), 1);
    // A custom report: the Executive Summary and the Data Table are made
    // anew from the answers after every open, and take no figures of the
    // user's (their in-line view is refused).
    for (int n = 1; Proj_GetDoc(App_DocList(), n); ++n)
        if (!rpt && Doc_Kind(Proj_GetDoc(App_DocList(), n)) == DOC_RPT &&
            !(Proj_GetDoc(App_DocList(), n)->rpt->flags & (RPT_EXSUMM | RPT_DATA_TABLE)))
            rpt = n;
    if (!rpt) rpt = DocList_AddNewDoc(App_DocList(), DOC_RPT, "Report", 0);
    ASSERT_GT(rpt, 0);
    App_DocList()->activeDoc = int16_t(rpt);
    Rpt()->viewMode = 2; // the tile view, where figures are inserted

    // The wizard of a table figure, to its last page, the title typed there.
    bool typed = false;
    script.Sheet([&](pui::PropertySheet& s) {
        for (int guard = 0; guard < 25 && s.GetActiveIndex() + 1 < s.GetPageCount(); ++guard)
            s.Press(pui::kIdWizNext);
        pui::Dialog* p = s.GetActivePage();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->TemplateId(), CFigDlg_Caption::kTemplateId);
        p->Item(CFigDlg_Caption::kTitle).Type("Visits by month");
        typed = true;
        s.Press(pui::kIdWizFinish);
        if (!s.IsEnded()) s.PressKey(pui::kKeyEscape);
    });
    ASSERT_TRUE(Frame()->RunCommand(kCmdInsertTableFigure));
    ASSERT_TRUE(typed);
    ASSERT_EQ(Fig_Count(Fig_ProjectList()), 1);
    ASSERT_EQ(Tiles(), 1);
    ASSERT_EQ(Title(1), "Visits by month");

    const std::string first = root + "/docs/Fig.zq5";
    SaveAs(first);
    ASSERT_TRUE(Reopen(first));
    EXPECT_EQ(Util_PendingErr(), 0);
    ASSERT_EQ(Fig_Count(Fig_ProjectList()), 1);
    EXPECT_EQ(Title(1), "Visits by month");
    ASSERT_EQ(Tiles(), 1);
    EXPECT_EQ(Tile_GetKindAt(Rpt()->body, 1), Fig_TypeTileKind(FIG_TYPE_TABLE));
    // Saved from the reopened project and opened again, a save gives the
    // sections it was read from, the figures among them (the first save
    // differs in what opening sets); each copy keeps the file's name.
    const std::string second = root + "/cpy1/Fig.zq5", third = root + "/cpy2/Fig.zq5";
    ASSERT_TRUE(pbase::CreateDir(root + "/cpy1") && pbase::CreateDir(root + "/cpy2"));
    SaveAs(second);
    ASSERT_TRUE(Reopen(second));
    ASSERT_EQ(Fig_Count(Fig_ProjectList()), 1);
    EXPECT_EQ(Title(1), "Visits by month");
    EXPECT_EQ(Tiles(), 1);
    SaveAs(third);
    EXPECT_TRUE(SameUpToHistory(Bytes(second), Bytes(third)));
    EXPECT_EQ(Util_PendingErr(), 0);
}

} // namespace
