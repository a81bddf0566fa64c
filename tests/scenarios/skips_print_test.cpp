// Skips and page graphics through the whole program: a questionnaire whose
// first question's No skips the second, printed with the answers of
// imported forms; a page graphic copied and pasted in the view that shows
// it; a survey's skip saved, opened again and laid out as pages.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/ent_session.h"
#include "project/docaccess.h"
#include "project/websettings.h"
#include "questionnaire/qst_store.h"
#include "tiles/skip.h"

#include <cstdlib>
#include <sstream>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kPageTiles = 32980,
    kInsertPageGraphic = 32936,
    kBreaks = 32885,
    kCopy = 57634,
    kPaste = 57637,
    kZoomLargest = 32982,
    kAnswerEntry = 32831,
    kDocProperties = 32857,
    // Document Properties, General
    kWebMedium = 2143,
    kAsp = 4529,
    kPerl = 4528,
    kWebTitle = 5149,
    // Print With Data
    kPrintDataDlg = 1377,
    kPrintDataStyle = 4086,
};

class SkipsPrint : public ScenarioTest {
protected:
    DOCUMENT* Q() { return Doc(1); }

    void PagedAfter(bool reopen);
};

// One word of a printed page: its page (1-based) and height in points.
struct PRINTED_WORD {
    int page;
    std::string text;
    double height;
};
// The words of a PDF file as the text extractor places them.
std::vector<PRINTED_WORD> Words(const std::string& bbox) {
    std::vector<PRINTED_WORD> v;
    int page = 0;
    std::istringstream in(bbox);
    for (std::string line; std::getline(in, line);) {
        if (line.find("<page ") != std::string::npos) ++page;
        const size_t w = line.find("<word ");
        if (w == std::string::npos) continue;
        const size_t y0 = line.find("yMin=\"", w), y1 = line.find("yMax=\"", w);
        const size_t open = line.find('>', w), close = line.find("</word>", w);
        if (y0 == std::string::npos || y1 == std::string::npos || close == std::string::npos)
            continue;
        v.push_back({page, line.substr(open + 1, close - open - 1),
                     std::atof(line.c_str() + y1 + 6) - std::atof(line.c_str() + y0 + 6)});
    }
    return v;
}

// Two imported forms printed with data from answer entry, written answers
// in the Title style: the form whose No skips the make prints no make, the
// form that owns a car prints it, and every written answer comes out in the
// style kept for them, larger than the scale's labels beside them.
TEST_F(SkipsPrint, PrintWithDataLeavesOutWhatTheFormSkipped) {
    StartEmpty();
    InsertCarQuestions();
    ASSERT_FALSE(HasFailure());
    AddSkip(1, 2, 3);
    ASSERT_FALSE(HasFailure());
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Cars.zq5"); });
    ImportCommaByQuestion(
        WriteFile("cars.csv", "Car,Make,Comments\r\n1,Volvo,Roomy\r\n2,Saab,Quiet\r\n"), 3);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Ans_GetFormCount(), 2);

    Step(kAnswerEntry);
    const std::string pdf = root + "/docs/Cars.pdf";
    Step(CDEntSplit::kCmdPrintWithData, [&](Script& s) {
        s.Dialog(kPrintDataDlg, [&](pui::TopWnd& w) {
            pui::Control& styles = w.AsDialog()->Item(kPrintDataStyle);
            bool chosen = false;
            for (int i = 0; i < styles.GetCount() && !chosen; ++i)
                if (styles.GetItemText(i).find("Title") != std::string::npos)
                    chosen = styles.Choose(i);
            EXPECT_TRUE(chosen);
            w.Press(pui::kIdOk);
        });
        s.MsgBox(pui::kIdYes); // the count of forms and questions to print
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = 1;
        s.Print(c);
    });
    const std::vector<PRINTED_WORD> words = Words(Shell("pdftotext -bbox '" + pdf + "' -"));
    auto find = [&](int page, const std::string& text) -> const PRINTED_WORD* {
        for (const PRINTED_WORD& w : words)
            if (w.page == page && w.text == text) return &w;
        return nullptr;
    };
    const std::string printed = Shell("pdftotext -layout '" + pdf + "' -");
    struct {
        int page;
        const char* word;
        bool shown;
    } const cases[] = {
        {1, "Volvo", true},
        {1, "Roomy", true}, // owns a car: nothing skipped
        {2, "Saab", false}, // no car: the make skipped
        {2, "Quiet", true},
    };
    for (const auto& c : cases) {
        const PRINTED_WORD* w = find(c.page, c.word);
        EXPECT_EQ(w != nullptr, c.shown) << c.word << " on page " << c.page << " of " << printed;
        const PRINTED_WORD* label = find(c.page, "Yes");
        ASSERT_NE(label, nullptr) << printed;
        if (w) EXPECT_GT(w->height, 1.5 * label->height) << c.word << " in the scale's style";
    }
    EXPECT_EQ(find(3, "Do"), nullptr) << "a page for each form: " << printed;
}

// A page graphic copied and pasted while its place is in view goes 360
// twips beside it; scrolled out of view, the paste goes to the view's
// centre.
TEST_F(SkipsPrint, APastedPageGraphicGoesBesideItsPlaceInView) {
    StartEmpty();
    InsertQuestion("Do you own a car?", "Car", "Yes/No (Yes best)");
    Step(kPageTiles);
    Step(kInsertPageGraphic, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            w.GetPage(0)->Rich(2501).SetText("Motoring club");
            w.Press(pui::kIdWizFinish);
        });
    });
    TILE_LIST* g = Q()->pageGraphics;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->count, 1);
    ASSERT_EQ(g->selCount, 1);
    auto pos = [g](int n) {
        TILE_REF r;
        Tile_GetRef(g, &r, n, nullptr);
        return *Tile_GetPosPtr(&r);
    };
    auto inView = [this](const TILE_POS& p) {
        TILE_RECT rc{};
        Doc_PageRectToView(Q(), &rc, p.page, p.left, p.top, p.right, p.bottom);
        return Doc_ViewRectMeets(Q(), rc);
    };
    const TILE_POS placed = pos(1);
    ASSERT_TRUE(inView(placed));
    Step(kCopy);
    Step(kPaste);
    ASSERT_EQ(g->count, 2);
    const TILE_POS beside = pos(2);
    EXPECT_EQ(beside.page, placed.page);
    EXPECT_EQ(beside.left, placed.left + 360);
    EXPECT_EQ(beside.top, placed.top + 360);
    EXPECT_EQ(beside.right, placed.right + 360);
    EXPECT_EQ(beside.bottom, placed.bottom + 360);

    // View > Zoom to the largest setting, scrolled down if need be, until the
    // first graphic's place is out of sight.
    Step(kZoomLargest);
    for (int i = 0; i < 400 && inView(placed); ++i)
        Act([&] { View(1)->UserScroll(1, 1); });
    ASSERT_FALSE(inView(placed));
    Step(kPaste);
    ASSERT_EQ(g->count, 3);
    const TILE_POS centred = pos(3);
    EXPECT_TRUE(inView(centred));
    EXPECT_NE(centred.top, placed.top + 360);
    EXPECT_EQ(centred.right - centred.left, placed.right - placed.left);
    EXPECT_EQ(centred.bottom - centred.top, placed.bottom - placed.top);
}

// A screen survey of a question a page, the first question's No skipping
// the second (its skip from a tile), saved and, when reopen says so, closed
// and opened again; Document Properties then makes it a paged survey, which
// keeps the skip. Its first layout as pages makes it a skip from page 1 to
// page 3, and in answer entry a No on the first question goes on to the
// third.
void SkipsPrint::PagedAfter(bool reopen) {
    StartEmpty();
    InsertCarQuestions();
    ASSERT_FALSE(HasFailure());
    Step(kDocProperties, [](Script& s) {
        s.Sheet([&s](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            pui::PropertyPage& p = *w.GetPage(0);
            s.MsgBox(pui::kIdYes); // the reminder of what the change does
            EXPECT_TRUE(p.Press(kWebMedium));
            EXPECT_TRUE(p.Press(kPerl));
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_EQ(Web_SurveyMode(Doc_WebSettings(Q())), WEB_MODE_PERL);
    for (int q : {2, 3}) {
        ClickTile(1, Tile_FindQst(Q()->body, q));
        Step(kBreaks, [](Script& s) {
            s.Dialog(3301, [](pui::TopWnd& w) {
                EXPECT_TRUE(w.AsDialog()->Press(3310)); // a new page
                w.Press(pui::kIdOk);
            });
        });
    }
    AddSkip(1, 2, 3);
    ASSERT_FALSE(HasFailure());
    const std::string path = root + "/docs/Cars.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    if (reopen) {
        Step(kFileClose);
        Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
        ShowDoc(1);
    }
    Step(kDocProperties, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            ASSERT_TRUE(w.SetActivePage(0));
            EXPECT_TRUE(w.GetPage(0)->Press(kAsp));
            w.GetPage(0)->Item(kWebTitle).SetText("Car owners");
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_TRUE(Doc_IsPagedSurvey(Q()));
    Act([&] { View(1)->Grab(); });
    ASSERT_FALSE(HasFailure());
    SKIP_RCD* r = nullptr;
    int at = 0;
    ASSERT_TRUE(Skip_Next(Q()->body, &at, &r));
    EXPECT_EQ(Skip_SourceKind(r), SKIP_FROM_PAGE);
    EXPECT_EQ(r->source, 1);
    int cursor = 0, code = 0, target = 0;
    ASSERT_TRUE(Skip_NextPair(r, &cursor, &code, &target));
    EXPECT_EQ(code, 2);
    EXPECT_EQ(target, 3);

    Step(kFileSave);
    Step(kAnswerEntry);
    ASSERT_NE(AnsEnt_Frame(), nullptr);
    // A No goes on to the third question, a Yes (on the next form) to the
    // second.
    auto current = [] {
        DOCUMENT* d = nullptr;
        int q = 0;
        Ent_GetCurQst(Ent_Session(), &d, &q, nullptr, nullptr);
        return q;
    };
    for (const auto& [answer, next] : {std::pair{"2", 3}, std::pair{"1", 2}}) {
        ASSERT_EQ(current(), 1);
        pui::Control& box = AnsEnt_Frame()->EditPane()->Item(CDEntEditView::kAnswer);
        Act([&] {
            EXPECT_TRUE(box.Type(answer));
            EXPECT_TRUE(box.PressKey(pui::kKeyTab));
        });
        EXPECT_EQ(current(), next) << "after " << answer;
        Step(CDEntSplit::kCmdNextForm);
    }
}

// The survey closed and opened again before the change.
TEST_F(SkipsPrint, ASkipReadBackGoesFromItsPageInThePagedSurvey) {
    PagedAfter(true);
}

// The change in the same session as the skip.
TEST_F(SkipsPrint, ASkipKeptInTheChangeGoesFromItsPageInThePagedSurvey) {
    PagedAfter(false);
}

} // namespace
