// The import sheet run through the seam: preparation, confirming, the
// General, Field Matchup and Key pages, and whole imports from the frame's
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "answers/ans_db.h"
#include "interchange/imp_fields.h"
#include "interchange/imp_general.h"
#include "interchange/imp_map.h"
#include "interchange/imp_run.h"
#include "interchange/imp_scan.h"
#include "interchange/imp_sheet.h"
#include "interchange/impexp_done.h"
#include "platform/ui/testing/script.h"
#include "project/projhist.h"
#include "project/projchange.h"
#include "project/project.h"
#include "tests/interchange_import/import_fixture.h"

using pui::testing::Script;

namespace {

class ImpSheetTest : public ImportRunTest {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        Imp_InstallPass();
    }
    template <class P> static P* Page(pui::PropertySheet& w) {
        return dynamic_cast<P*>(w.GetActivePage());
    }
    // The Field cell of the first row of question q, part 0.
    static void SetField(CImp_Fields* page, int q, const char* text) {
        CDlgGridCntl& g = page->GridCntl();
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                g.GetCellText(r, CImp_Fields::kColQ + 1) == "0") {
                g.Grid()->SetValue(r, CImp_Fields::kColField, text);
                return;
            }
        ADD_FAILURE() << "no row of question " << q;
    }
    int Imports() const { return Proj_History(Proj_Get())->importCount; }
};

std::vector<std::string> Messages(const Script& s) {
    std::vector<std::string> out;
    for (const pui::Request& r : s.Shown())
        if (r.kind == pui::RequestKind::MessageBox) out.push_back(r.text);
    return out;
}

} // namespace

TEST_F(ImpSheetTest, ACommaFileImportsAsAWizardThenOpensAsASheet) {
    const std::string csv = WriteSource("answers.csv", "Notes,Count\r\nhello,5\r\nworld,7\r\n");
    const int forms = Ans_GetFormCount();
    const int entries = Imports();
    {
        Script s;
        s.OpenFile(csv).Sheet([&](pui::PropertySheet& w) {
            CImpDlg& sheet = static_cast<CImpDlg&>(w);
            EXPECT_TRUE(sheet.IsWizardRun());
            EXPECT_EQ(w.GetText(), "Import Comma-Separated ASCII");
            EXPECT_EQ(w.Item(pui::kIdCancel).GetText(), "Close");
            // Finish waits for the Field Matchup page.
            EXPECT_FALSE(w.Item(pui::kIdWizFinish).IsEnabled());
            CImp_General* general = Page<CImp_General>(w);
            ASSERT_TRUE(general);
            EXPECT_NE(general->GetItemText(CImp_General::kStatus)
                          .find("Found 2 fields and 3 records."),
                      std::string::npos);
            general->CheckItem(CImp_General::kFirstData, false);
            general->CheckItem(CImp_General::kFirstNames, true);
            EXPECT_TRUE(w.Press(pui::kIdWizNext));
            CImp_Fields* fields = Page<CImp_Fields>(w);
            ASSERT_TRUE(fields);
            EXPECT_EQ(w.GetText(), "Import Field Matchup");
            EXPECT_TRUE(w.Item(pui::kIdWizFinish).IsEnabled());
            SetField(fields, 2, "1");
            SetField(fields, 4, "2");
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
        s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
        s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
            w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Answers");
            w.Press(pui::kIdYes);
        });
        s.Dialog(CImpExpDone::kTemplate, [](pui::TopWnd& w) {
            EXPECT_EQ(w.AsDialog()->GetItemText(CImpExpDone::kHeader)
                          .rfind("Successfully completed an import.", 0),
                      0u);
            w.Press(pui::kIdOk);
        });
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        ASSERT_EQ(Messages(s).size(), 1u);
        EXPECT_EQ(Messages(s)[0].rfind("Reminders:", 0), 0u);
    }
    EXPECT_EQ(Ans_GetFormCount(), forms + 2);
    ASSERT_EQ(Imports(), entries + 1);
    const PROJ_HIST_ENTRY& e = Proj_History(Proj_Get())->imports[entries];
    EXPECT_NE(std::string(e.log ? e.log : "").find("Log of"), std::string::npos);
    EXPECT_FALSE(Proj_IsChanged(1)) << "the project was saved";
    // The next import of the kind: a property sheet with OK and "Close",
    // and closing with a named map asks to save it even unchanged.
    {
        Script s;
        s.OpenFile(csv).Dialog(CImpPriors::kTemplate, [](pui::TopWnd& w) {
            EXPECT_EQ(w.AsDialog()->Item(CImpPriors::kList).GetCount(), 1);
            w.Press(pui::kIdOk);
        });
        s.Sheet([&](pui::PropertySheet& w) {
            CImpDlg& sheet = static_cast<CImpDlg&>(w);
            EXPECT_FALSE(sheet.IsWizardRun());
            EXPECT_EQ(sheet.CurMap(), 1);
            EXPECT_EQ(w.Item(pui::kIdCancel).GetText(), "Close");
            EXPECT_TRUE(w.Press(pui::kIdCancel));
        });
        s.MsgBox(pui::kIdNo);
        ImpSheet_Run(nullptr, IMP_KIND_DELIMITED, 0, 0, "Comma Delimited ASCII Import");
        EXPECT_EQ(s.Last().text, "Do you want to save changes to Answers before closing?");
    }
}
