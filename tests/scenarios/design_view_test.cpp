// The questionnaire's design as the user sees it while working on it: the
// numbers of inserted questions, tiles moved and placed with the mouse, the
// wheel, what the page shows after a command, undo of a sheet, and the
// dialogs' sizes.
#include "scenario_fixture.h"

#include "answers_ui/ent_dlgs.h"
#include "project/doc.h"
#include "project/docsettings.h"
#include "project/undo.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "tiles/tile_number.h"
#include "tiles/tile_select.h"

#include <string>
#include <utility>
#include <vector>

namespace {

enum : int {
    kFilePrint = 57607,
    kUndo = 57643,
    kCopy = 57634,
    kPaste = 57637,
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
    kEditModify = 32883,
    // The question sheet's scale page: Mod; the check-box scale dialog and
    // its name
    kQScaleMod = 2028,
    kCheckBoxScaleDlg = 1185,
    kScaleName = 2777,
    // Tools > Spell Check: its dialog, the word, the replacement, Replace
    kSpellCheck = 32955,
    kSpellDlg = 1397,
    kSpellWord = 4302,
    kSpellWith = 4303,
    kSpellReplace = 4307,
};

class DesignView : public ScenarioTest {
protected:
    void SetUp() override {
        ScenarioTest::SetUp();
        Ent_SetLexiconFolder(ZQ_LEXICON);
    }
    DOCUMENT* Q() { return Doc(1); }
    // Every tile copied and pasted after the last: twice as many tiles.
    void DoubleTheTiles() {
        const int n = Q()->body->count;
        ClickTile(1, 1);
        ClickTile(1, n, pui::kMkShift);
        Step(kCopy);
        ClickTile(1, n);
        ClickGrip(n, 1);
        Step(kPaste);
        ASSERT_EQ(Q()->body->count, 2 * n);
    }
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
                const int page = PageOf(w, kAutoNumPage);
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

// Tile 1 pressed at its corner and let go well inside a tile, away from
// its edges: the tile goes to the insertion point nearest the pointer, and
// the marker shows it there while the button is down.
TEST_F(DesignView, ADragReleasedBetweenTwoTilesMovesTheTileThere) {
    const struct {
        int tile;
        const char* order;
    } kCases[] = {
        {2, "Make Car Comments"}, // low in the second: before the third
        {3, "Make Comments Car"}, // low in the last: after it
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.tile);
        StartEmpty();
        InsertCarQuestions();
        ASSERT_EQ(TileOrder(), "Car Make Comments");
        ClickTile(1, 1);
        const TILE_POS p = TilePos(c.tile);
        const auto from = ViewPoint(1, 15, 15);
        const auto to = ViewPoint(c.tile, 600, (p.bottom - p.top) * 3 / 4);
        // The marker: over the next tile, under the last.
        const auto edge =
            c.tile < 3 ? ViewPoint(c.tile + 1, 0, 0) : ViewPoint(3, 0, p.bottom - p.top);
        TILE_RECT marker{};
        Act([&] {
            View(1)->UserMouse(0, from.first + 1, from.second + 1);
            View(1)->UserMouse(1, (from.first + to.first) / 2, (from.second + to.second) / 2,
                               pui::kMkLButton);
            View(1)->UserMouse(1, to.first, to.second, pui::kMkLButton);
            marker = Q()->drag.marker;
            View(1)->UserMouse(2, to.first, to.second);
        });
        EXPECT_GT(marker.right, marker.left) << "a marker while dragging";
        EXPECT_NEAR(marker.top, edge.second, 2) << "at the insertion point";
        EXPECT_EQ(TileOrder(), c.order);
        Again();
    }
}

// A click in the blank space below the last tile puts the insertion point
// after it: Insert > Question is offered and the question goes last.
TEST_F(DesignView, AClickBelowTheLastTileInsertsAfterIt) {
    StartEmpty();
    InsertCarQuestions();
    ClickTile(1, 3);
    const TILE_POS p = TilePos(3);
    const auto below = ViewPoint(3, 600, p.bottom - p.top + 720);
    ASSERT_LT(below.second, View(1)->ViewClientRect().bottom) << "in sight";
    Act([&] {
        View(1)->UserMouse(0, below.first, below.second);
        View(1)->UserMouse(2, below.first, below.second);
    });
    int mode = 0;
    EXPECT_EQ(Tile_GetNthSel(Q()->body, 1, &mode, nullptr), 3);
    EXPECT_NE(mode, 0) << "the insertion point after the tile";
    InsertQuestion("Is it new?", "New", "Yes/No (Yes best)");
    EXPECT_EQ(TileOrder(), "Car Make Comments New");
}

// After an undo that takes many tiles away the view scrolls over the
// shorter document only.
TEST_F(DesignView, UndoingALargePasteShortensTheScrollRange) {
    StartEmpty();
    InsertCarQuestions();
    for (int i = 0; i < 3 && !HasFailure(); ++i)
        DoubleTheTiles();
    ASSERT_EQ(Q()->body->count, 24);
    const int pages = Q()->pageCount;
    int lo = 0, before = 0;
    View(1)->GetScrollRange(1, &lo, &before);
    Step(kUndo);
    ASSERT_EQ(Q()->body->count, 12);
    ASSERT_LT(Q()->pageCount, pages);
    int after = 0;
    View(1)->GetScrollRange(1, &lo, &after);
    EXPECT_LT(after, before);
    EXPECT_EQ(after - lo, Q()->scrollMax[1] - Q()->scrollMin[1]);
}

// Edit > Modify on a question: its text changed, its scale renamed through
// Mod on the scale page, OK. One dialog, one step: a single Undo takes both
// back, and the undo before it is the question's insert.
TEST_F(DesignView, OneOkOfTheQuestionSheetIsOneUndoStep) {
    StartEmpty();
    InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
    ASSERT_FALSE(HasFailure());
    // The live store, which an undo replaces.
    auto text = [] { return std::string(Qst_GetText(Qst_Get(Qst_ProjectStore(), 1), 0, 0)); };
    auto scaleName = [] {
        QST_STORE* st = Qst_ProjectStore();
        const SCALE_RCD* r = Scale_GetRecord(st->scales, Qst_Get(st, 1)->scale);
        return std::string(r && r->name ? r->name : "");
    };
    const std::string oldText = text(), oldScale = scaleName();
    ClickTile(1, 1);
    Step(kEditModify, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            w.GetPage(0)->Rich(kQText).SetText("Do you own a van?");
            ASSERT_TRUE(w.SetActivePage(1));
            s.Dialog(kCheckBoxScaleDlg, [](pui::TopWnd& d) {
                d.AsDialog()->Item(kScaleName).SetText("Van or not");
                d.Press(pui::kIdOk);
            });
            EXPECT_TRUE(w.GetPage(1)->Press(kQScaleMod));
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_EQ(scaleName(), "Van or not");
    ASSERT_NE(text().find("van"), std::string::npos);
    char menu[40];
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), menu));
    EXPECT_STREQ(menu, "&Undo Question Edit\tCtrl+Z");
    Step(kUndo);
    EXPECT_EQ(text(), oldText);
    EXPECT_EQ(scaleName(), oldScale);
    ASSERT_TRUE(Undo_UndoMenuText(Undo_GetStack(), menu));
    EXPECT_STREQ(menu, "&Undo Question Insert\tCtrl+Z");
}

// Tools > Spell Check on a question whose text and "Label for Report
// Figures" are misspelt: both come up and are corrected, and the page shows
// the corrected text as soon as the check ends.
TEST_F(DesignView, SpellCheckCorrectsTextAndLabelAndShowsThem) {
    StartEmpty();
    InsertQuestion("Any coments for us?", "Coments", "Non-repeating or Long Memo");
    ASSERT_FALSE(HasFailure());
    Act([&] { View(1)->Grab(); });
    const pui::Image held = View(1)->GrabScreen();
    std::vector<std::string> words;
    Step(kSpellCheck, [&](Script& s) {
        for (const char* with : {"comments", "Comments"})
            s.Dialog(kSpellDlg, [&words, with](pui::TopWnd& w) {
                words.push_back(w.AsDialog()->GetItemText(kSpellWord));
                w.AsDialog()->Item(kSpellWith).SetText(with);
                w.Press(kSpellReplace);
            });
        s.MsgBox(pui::kIdOk);
    });
    EXPECT_EQ(words, (std::vector<std::string>{"coments", "Coments"}));
    const QST_RCD* q = Qst_Get(Qst_ProjectStore(), 1);
    EXPECT_STREQ(Qst_GetText(q, 0, 0), "Any comments for us?");
    char label[64] = "";
    Qst_GetRptLabelAnsi(q, label, 60);
    EXPECT_STREQ(label, "Comments");
    const pui::Image shown = View(1)->GrabScreen();
    EXPECT_FALSE(shown.argb == held.argb) << "the page still shows the misspelt words";
    EXPECT_TRUE(shown.argb == View(1)->Grab().argb) << "the screen is not the page's paint";
}

} // namespace
