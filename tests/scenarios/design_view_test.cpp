// The questionnaire's design as the user sees it while working on it: the
// numbers of inserted questions, tiles moved and placed with the mouse, the
// wheel, what the page shows after a command, undo of a sheet, and the
// dialogs' sizes.
#include "scenario_fixture.h"

#include "project/doc.h"
#include "project/docsettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_number.h"
#include "tiles/tile_select.h"

#include <string>
#include <utility>

namespace {

enum : int {
    kFilePrint = 57607,
    kDocProperties = 32857,
    kInsertQuestion = 32933,
    // Document Properties, Autonumber page: its template and radios
    kAutoNumPage = 1030,
    kNoAutoNum = 2723,
    kStandardAutoNum = 2724,
    // The question sheet's first page: its text and label, numbering
    // "None" and "1st Level"; the scale list of its second page
    kQText = 2000,
    kQLabel = 2033,
    kNumNone = 3100,
    kNum1 = 3101,
    kQScales = 2017,
};

class DesignView : public ScenarioTest {
protected:
    DOCUMENT* Q() { return Doc(1); }
    // The program closed and started afresh, for the next case.
    void Again() {
        TearDown();
        SetUp();
    }
    // Document > Properties on the questionnaire, its Autonumber page's
    // radio pressed.
    void SetNumbering(int radio) {
        Step(kDocProperties, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                int page = -1;
                for (int i = 0; i < w.GetPageCount(); ++i)
                    if (w.GetPage(i)->TemplateId() == kAutoNumPage) page = i;
                ASSERT_GE(page, 0);
                ASSERT_TRUE(w.SetActivePage(page));
                EXPECT_TRUE(w.GetPage(page)->Press(radio));
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
    }
    // File > Print to a PDF file on the document's paper: its text.
    std::string PrintedText(const std::string& name) {
        const std::string pdf = root + "/docs/" + name + ".pdf";
        Step(kFilePrint, [&](Script& s) {
            pui::PrintChoice c;
            c.outputFile = pdf;
            c.paperCode = Q()->paperWidth == Doc_GetPaperDefaults(1)->width ? 1 : 9;
            s.Print(c);
        });
        return Shell("pdftotext -layout '" + pdf + "' -");
    }
};

// A document whose Autonumber page says "Standard Choices" numbers the
// questions inserted into it: the question sheet opens with "1st Level"
// and the printed question carries its number; with "No Autonumbers" the
// sheet opens with "None" and the question prints without one.
TEST_F(DesignView, NumberingOnGivesInsertedQuestionsANumber) {
    const struct {
        int radio, shown, level;
        bool numbered;
    } kCases[] = {
        {kStandardAutoNum, kNum1, 1, true},
        {kNoAutoNum, kNumNone, 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.radio);
        StartEmpty();
        SetNumbering(c.radio);
        ASSERT_EQ((Q()->autoNum->flags & AUTONUM_ON) != 0, c.numbered);
        for (const char* text : {"Do you own a car?", "Is it new?"}) {
            Step(kInsertQuestion, [&](Script& s) {
                s.Sheet([&](pui::PropertySheet& w) {
                    pui::PropertyPage& p = *w.GetPage(0);
                    EXPECT_EQ(p.IsItemChecked(c.shown), 1) << "the sheet's numbering";
                    EXPECT_EQ(p.IsItemChecked(c.shown == kNum1 ? kNumNone : kNum1), 0);
                    p.Rich(kQText).SetText(text);
                    p.Rich(kQLabel).SetText(text);
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                    pui::Control& list = w.GetPage(1)->Item(kQScales);
                    for (int i = 0; i < list.GetCount(); ++i)
                        if (list.GetItemText(i).find("Yes/No (Yes best)") != std::string::npos)
                            EXPECT_TRUE(list.Choose(i));
                    EXPECT_TRUE(w.Press(pui::kIdWizFinish));
                });
            });
        }
        ASSERT_EQ(Q()->body->count, 2);
        for (int t = 1; t <= 2; ++t) {
            TILE_REF r;
            Tile_GetRef(Q()->body, &r, t, Qst_ProjectStore());
            EXPECT_EQ(Tile_GetAutoNumLevel(&r, 0), c.level) << "tile " << t;
        }
        const std::string printed = PrintedText(c.numbered ? "Numbered" : "Plain");
        EXPECT_NE(printed.find("Do you own a car?"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("(1) Do you own a car?") != std::string::npos, c.numbered)
            << printed;
        EXPECT_EQ(printed.find("(2) Is it new?") != std::string::npos, c.numbered) << printed;
        Again();
    }
}

} // namespace
