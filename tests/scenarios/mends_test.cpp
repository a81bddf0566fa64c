// Module-level mends seen through the whole program: a pooled written
// answer saved twice, the question sheet's scope without a tile, a dragged
// question tile and the question order, a tile beside the previous one,
// the paper and question count of new documents and settings, the File
// Save Notice, a new grid finished on its Rows page.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "appstate/intl.h"
#include "project/docsettings.h"
#include "project/kiosk.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/tile_number.h"
#include "tiles/tile_select.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kFilePrint = 57607,
    kEditModify = 32883,
    kCut = 57635,
    kCopy = 57634,
    kPaste = 57637,
    kPasteSame = 33102,
    kOptions = 32911,
    kSharedTiles = 4910, // its project page
    kNewQuestionnaire = 32864,
    kNewReport = 32865,
    kDocProperties = 32857,
    // Document Properties, General: the name and the medium
    kDocName = 2177,
    kWebMedium = 2143,
    kKioskMedium = 2146,
    kWebTitle = 5149,
    // The question sheet: its first page's text, numbering and scope, the
    // scales
    kQText = 2000,
    kNum2 = 2100,
    kScopeSel = 2116,
    kScopeAll = 2108,
    kQScales = 2017,
    kWidth = 2044, // its dimensions page
    // The File Save Notice
    kSaveNotice = 1338,
    // Insert > Grid of Questions: the name on its General page, the setup
    // level, the lists of the Rows and Columns pages and the scale of a
    // column
    kInsertGrid = 32932,
    kGridName = 3821,
    kGridAdvanced = 3054,
    kGridRowList = 3449,
    kGridColList = 3451,
    kGridScaleList = 2838,
    kAddRow = 3091,
};

class Mends : public ScenarioTest {
protected:
    DOCUMENT* Q() { return Doc(1); }
    // The labels of the questions in their numbers' order, as the object
    // tree, answer entry and the exports list them.
    static std::string QuestionOrder() {
        std::string out;
        QST_STORE* s = Qst_ProjectStore();
        for (int q = 1; q <= Qst_Count(s); ++q) {
            char b[64] = "";
            if (const QST_RCD* r = Qst_Get(s, q)) Qst_GetRptLabelAnsi(r, b, 60);
            out += std::string(q > 1 ? " " : "") + b;
        }
        return out;
    }
    // The failures of the running test so far, for a case to tell its own.
    static int Failures() {
        const ::testing::TestResult* r =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        int n = 0;
        for (int i = 0; i < r->total_part_count(); ++i)
            n += r->GetTestPartResult(i).failed() ? 1 : 0;
        return n;
    }
    // The program closed and started afresh, for the next case.
    void Again() {
        TearDown();
        SetUp();
    }
    void SaveCloseOpen(const std::string& path) {
        Step(kFileSave);
        Step(kFileClose);
        Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
        ShowDoc(1);
    }
    // Document > New Questionnaire or New Report, its sheet given a name.
    void NewDocument(int command) {
        Step(command, [](Script& s) {
            s.Sheet([](pui::PropertySheet& w) {
                w.GetPage(0)->Item(kDocName).SetText("Second");
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
    }
    // Edit > Modify on the selected question tile, the sheet answered by
    // answer; the sheet's pages come up as the user goes to them.
    void Modify(const std::function<void(pui::PropertySheet&)>& answer) {
        Step(kEditModify, [&](Script& s) { s.Sheet([&](pui::PropertySheet& w) { answer(w); }); });
    }
};

// A multi-answer short written question whose imported answer holds a
// token of the pool's whole 200 characters: saved, opened, saved again and
// opened again, the answer reads as it was imported, after the blank each
// list puts after its semicolons.
TEST_F(Mends, APooledAnswerOfTheWholeLimitKeepsItsTextSavedTwice) {
    StartEmpty();
    InsertQuestion("What do you read?", "Reading", "Short Countable Written -- Multiple answer");
    ASSERT_FALSE(HasFailure());
    const std::string path = root + "/docs/Reading.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    const std::string p200(200, 'p');
    ImportCommaByQuestion(WriteFile("reading.csv", "Reading\r\nnews;" + p200 + "\r\n"), 1);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Ans_GetFormCount(), 1);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        SaveCloseOpen(path);
        ASSERT_EQ(Ans_GetFormCount(), 1);
        const char* text = nullptr;
        ASSERT_EQ(Ans_GetAnsText(1, 0, 1, 0, &text), 0);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), "news; " + p200);
    }
}

// The make question shown on two tiles of the questionnaire, and the
// insertion point below the last (its grip): a selection that holds no
// tile. Edit > Modify opens the sheet on that tile, with the scope of all
// tiles or the selected ones, which hold none. The sheet keeps showing the
// tile, and back on all tiles the numbering chosen is the tile's.
TEST_F(Mends, TheQuestionSheetKeepsItsTileInAScopeWithoutTiles) {
    StartEmpty();
    InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
    InsertQuestion("Which make is it?", "Make", "Non-repeating or Long Memo");
    ASSERT_FALSE(HasFailure());
    // Tools > Options: the project lets tiles share questions; the make
    // question pasted as itself before its tile.
    Step(kOptions, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            ASSERT_FALSE(w.GetPage(0)->IsItemChecked(kSharedTiles));
            EXPECT_TRUE(w.GetPage(0)->Press(kSharedTiles));
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ClickTile(1, 2);
    Step(kCopy);
    Step(kPasteSame);
    ASSERT_EQ(TileOrder(), "Car Make Make");
    ClickTile(1, 3);
    ClickGrip(3, 1);
    int mode = 0;
    ASSERT_EQ(Tile_GetNthSel(Q()->body, 1, &mode, nullptr), 3);
    ASSERT_NE(mode, 0) << "an insertion point";
    Modify([&](pui::PropertySheet& w) {
        ASSERT_TRUE(w.SetActivePage(0));
        pui::PropertyPage& p = *w.GetPage(0);
        EXPECT_TRUE(p.Press(kScopeSel));
        Idle();
        EXPECT_EQ(Util_PendingErr(), 0) << ErrorStack();
        EXPECT_TRUE(p.Press(kScopeAll));
        EXPECT_TRUE(p.Press(kNum2));
        EXPECT_TRUE(w.Press(pui::kIdOk));
    });
    TILE_REF r;
    Tile_GetRef(Q()->body, &r, 3, Qst_ProjectStore());
    EXPECT_EQ(Tile_GetAutoNumLevel(&r, 0), 2);
}

// A question tile moved by the user: the question numbers follow the
// tiles, as the object tree, answer entry and the exports show them.
TEST_F(Mends, AMovedQuestionTileTakesItsQuestionAlong) {
    enum How { kDrag, kCutPaste };
    for (How how : {kDrag, kCutPaste}) {
        SCOPED_TRACE(how == kDrag ? "dragged" : "cut and pasted");
        const int failures = Failures();
        StartEmpty();
        InsertCarQuestions();
        ASSERT_EQ(Failures(), failures);
        ASSERT_EQ(QuestionOrder(), "Car Make Comments");
        ClickTile(1, 1);
        if (how == kDrag) {
            // Pressed at the tile's corner and let go just inside the top of
            // the third tile (the dragged corner a pixel above the pointer):
            // the tile goes before it.
            const auto from = ViewPoint(1, 15, 15);
            Act([&] {
                View(1)->UserMouse(0, from.first + 1, from.second + 1);
                const auto to = ViewPoint(3, 600, 120);
                View(1)->UserMouse(1, (from.first + to.first) / 2, (from.second + to.second) / 2,
                                   pui::kMkLButton);
                View(1)->UserMouse(1, to.first, to.second, pui::kMkLButton);
                View(1)->UserMouse(2, to.first, to.second);
            });
        } else {
            // Pasted in place of the selection: before the last tile.
            Step(kCut);
            ClickTile(1, 2);
            Step(kPaste);
        }
        EXPECT_EQ(TileOrder(), "Make Car Comments");
        EXPECT_EQ(QuestionOrder(), "Make Car Comments");
        Again();
    }
}

// A question inserted at the beside point of a narrowed tile: printed, its
// text starts the questionnaire's gap between tiles beside each other into
// its tile, where the first tile's starts at the tile's edge.
TEST_F(Mends, ATileBesideThePreviousOneStartsAfterTheGap) {
    StartEmpty();
    InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
    ASSERT_FALSE(HasFailure());
    // Edit > Modify: the tile three inches wide leaves room beside it.
    ClickTile(1, 1);
    char width[32] = "";
    Intl_FmtTwips(Intl_Current(), width, 3 * 1440);
    Modify([&](pui::PropertySheet& w) {
        ASSERT_TRUE(w.SetActivePage(3));
        w.GetPage(3)->SetItemText(kWidth, width);
        EXPECT_TRUE(w.Press(pui::kIdOk));
    });
    ASSERT_EQ(TilePos(1).right - TilePos(1).left, 3 * 1440);
    ClickGrip(1, 2);
    InsertQuestion("Which make is it?", "Make", "Non-repeating or Long Memo");
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Q()->body->count, 2);
    const int gap = Qstnr_BesideGap(Q());
    ASSERT_GT(gap, 0);
    EXPECT_GE(TilePos(2).left, TilePos(1).right) << "beside the first";
    // File > Print to a PDF file on the document's paper: where each
    // tile's first word starts.
    const std::string pdf = root + "/docs/Beside.pdf";
    Step(kFilePrint, [&](Script& s) {
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = Q()->paperWidth == Doc_GetPaperDefaults(1)->width ? 1 : 9;
        s.Print(c);
    });
    const std::string words = Shell("pdftotext -bbox '" + pdf + "' -");
    struct {
        int tile;
        const char* word;
        bool beside;
        int indent;
    } const cases[] = {{1, "Do", false, 0}, {2, "Which", true, gap}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        TILE_REF r;
        Tile_GetRef(Q()->body, &r, c.tile, Qst_ProjectStore());
        EXPECT_EQ(Tile_GetBeside(&r) != 0, c.beside);
        const size_t at = words.find(std::string(">") + c.word + "</word>");
        const size_t x = words.rfind("xMin=\"", at);
        ASSERT_TRUE(at != std::string::npos && x != std::string::npos) << words;
        // Points of the page, 20 twips each.
        const double left = std::atof(words.c_str() + x + 6) * 20;
        EXPECT_NEAR(left - TilePos(c.tile).left, c.indent, 20) << words;
    }
}

// New documents made in a project of either measure take its paper.
TEST_F(Mends, NewDocumentsTakeThePaperOfTheProjectsMeasure) {
    struct {
        bool inches;
        int command;
    } const cases[] = {
        {false, kNewQuestionnaire},
        {false, kNewReport},
        {true, kNewQuestionnaire},
        {true, kNewReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inches) + " " + std::to_string(c.command));
        StartEmpty();
        // The measure the project keeps (as a project of that measure reads it).
        INTL_SETTINGS& intl = App_DocList()->intl;
        intl.numberWord =
            uint16_t(c.inches ? intl.numberWord | INTL_INCHES : intl.numberWord & ~INTL_INCHES);
        const int docs = App_DocList()->count;
        NewDocument(c.command);
        ASSERT_EQ(App_DocList()->count, docs + 1);
        const DOC_PAPER_DEFAULTS* paper = Doc_GetPaperDefaults(c.inches);
        DOCUMENT* d = Doc(docs + 1);
        EXPECT_EQ(d->paperWidth, paper->width);
        EXPECT_EQ(d->paperHeight, paper->height);
        EXPECT_EQ(d->margin[0], paper->margin[0]);
        Again();
    }
}

// A questionnaire of three questions made a web survey or a disk survey
// in Document Properties: the new settings count the questions the project
// then holds.
TEST_F(Mends, NewSurveySettingsCountTheProjectsQuestions) {
    for (int medium : {kWebMedium, kKioskMedium}) {
        SCOPED_TRACE(medium);
        const int failures = Failures();
        StartEmpty();
        InsertCarQuestions();
        ASSERT_EQ(Failures(), failures);
        Step(kDocProperties, [medium](Script& s) {
            s.Sheet([&s, medium](pui::PropertySheet& w) {
                ASSERT_TRUE(w.SetActivePage(0));
                s.MsgBox(pui::kIdYes); // the reminder of what the change does
                EXPECT_TRUE(w.GetPage(0)->Press(medium));
                if (medium == kWebMedium) w.GetPage(0)->SetItemText(kWebTitle, "Car owners");
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
        const int count = medium == kWebMedium
                              ? (Doc_WebSettings(Q()) ? Doc_WebSettings(Q())->questionCount : -1)
                              : (Q()->qstnr->kiosk ? Q()->qstnr->kiosk->questionCount : -1);
        EXPECT_EQ(count, Qst_Count(Qst_ProjectStore()));
        Again();
    }
}

// Imported answers of a Yes/No question saved and opened again; then the
// question's scale changed to one its answers do not fit, or only its text
// changed: File > Save shows the notice of the answers to adjust only in
// the first case.
TEST_F(Mends, TheSaveNoticeShowsWhenStoredAnswersNeedAdjusting) {
    struct {
        const char* scale; // null: the text changed instead
        bool notice;
    } const cases[] = {{"Excellence -- 4 levels", true}, {nullptr, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale ? c.scale : "the text");
        const int failures = Failures();
        StartEmpty();
        InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
        ASSERT_EQ(Failures(), failures);
        const std::string path = root + "/docs/Cars.zq5";
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
        ImportCommaByQuestion(WriteFile("cars.csv", "Car\r\n1\r\n2\r\n"), 1);
        ASSERT_EQ(Failures(), failures);
        SaveCloseOpen(path);
        ASSERT_EQ(Ans_GetFormCount(), 2);
        ClickTile(1, 1);
        Modify([&](pui::PropertySheet& w) {
            if (c.scale) {
                ASSERT_TRUE(w.SetActivePage(1));
                pui::Control& list = w.GetPage(1)->Item(kQScales);
                bool found = false;
                for (int i = 0; i < list.GetCount() && !found; ++i)
                    if (list.GetItemText(i).find(c.scale) != std::string::npos)
                        found = list.Choose(i);
                EXPECT_TRUE(found);
            } else {
                w.GetPage(0)->Rich(kQText).SetText("Do you drive a car?");
            }
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
        const size_t before = shown.size();
        Step(kFileSave, [&](Script& s) {
            if (c.notice) s.Press(kSaveNotice, pui::kIdOk);
        });
        bool noticed = false;
        for (size_t i = before; i < shown.size(); ++i)
            noticed = noticed || shown[i].templateId == kSaveNotice;
        EXPECT_EQ(noticed, c.notice);
        Again();
    }
}

// A new grid's wizard set to its advanced pages after Finish became
// available on the Quick Set page, and Finish pressed before any row has a
// label, on the Rows page or at once on the General page: the grid is refused
// with the Rows page's message and the sheet stays, where it went on without
// a question row and failed inside (0x39E1:D011); with a row and a scaled
// column the grid goes in.
TEST_F(Mends, AGridFinishedWithoutLabelledRowsIsRefused) {
    for (const bool onRows : {true, false}) {
        SCOPED_TRACE(onRows ? "on the Rows page" : "on the General page");
        const int failures = Failures();
        ASSERT_NO_FATAL_FAILURE(StartEmpty());
        Step(kInsertGrid, [onRows](Script& s) {
            s.Sheet([&s, onRows](pui::PropertySheet& w) {
                ASSERT_TRUE(w.GetPage(0)->Item(kGridName).Type("Departments"));
                ASSERT_TRUE(w.Press(pui::kIdWizNext)); // the Quick Set page
                ASSERT_TRUE(w.Press(pui::kIdWizBack));
                ASSERT_TRUE(w.GetPage(0)->Item(kGridAdvanced).Click());
                if (onRows) ASSERT_TRUE(w.Press(pui::kIdWizNext));
                pui::Dialog* page = w.GetActivePage();
                s.MsgBox(pui::kIdOk);
                w.Press(pui::kIdWizFinish);
                ASSERT_FALSE(w.IsEnded());
                EXPECT_EQ(s.Last().text, "There are no question labels to be saved. A grid "
                                         "must have at least one labeled question.");
                EXPECT_EQ(w.GetActivePage(), page);
                if (!onRows) ASSERT_TRUE(w.Press(pui::kIdWizNext));
                pui::Dialog& rows = *w.GetActivePage();
                pui::GridCtl& list = rows.Grid(kGridRowList);
                if (list.GetRowCount() < 2) ASSERT_TRUE(rows.Press(kAddRow));
                ASSERT_TRUE(list.TypeCell(list.GetRowCount(), 2, "Food"));
                ASSERT_TRUE(w.Press(pui::kIdWizNext)); // the Columns page
                pui::Dialog& cols = *w.GetActivePage();
                ASSERT_TRUE(cols.Grid(kGridColList).SetCurrentCell(2, 3));
                pui::Control& scales = cols.Item(kGridScaleList);
                ASSERT_GT(scales.GetCount(), 0);
                ASSERT_TRUE(scales.Choose(0));
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
        ASSERT_EQ(Failures(), failures);
        QST_STORE* store = Qst_ProjectStore();
        ASSERT_EQ(Qst_Count(store), 1);
        EXPECT_GT(Qst_Get(store, 1)->grid, 0);
        Again();
    }
}

} // namespace
