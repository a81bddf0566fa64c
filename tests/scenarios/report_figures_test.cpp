// Report figures seen through the whole program: a questionnaire of two
// ratings on one scale, an age and a comment typed into a new project,
// forms imported from comma-delimited text the test writes, the figures made
// through their sheets and printed.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "appstate/intl.h"
#include "answers_ui/formsel_dlg.h"
#include "project/doclist.h"
#include "report_dialogs/figpage_cmpgrp.h"
#include "report_dialogs/qgroup_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFigureTiles = 32979,
    kInsertFigure = 32934,
    kModify = 32883,
    // The figure sheet: the kinds of its first page, the question page and
    // its list, the pie's layout page with its label choices
    kTypePage = 1240,
    kTable = 2318,
    kPieChart = 2323,
    kItemPage = 1255,
    kGroupRadio = 3427,
    kItemList = 2461,
    kPieLayout = 1249,
    kOnWedges = 3897,
    kLegendBelow = 3898,
    kPieCounts = 3899,
    kPiePercents = 3787,
    // Document > Properties; the Executive Summary's page and its text
    // style
    kDocProperties = 32857,
    kExSummPage = 1355,
    kExSummStyle = 3309,
    // Paper codes of the print dialog
    kLetter = 1,
    kA4 = 9,
};

using Page = std::function<void(pui::PropertyPage&)>;

// The question group sheet: the name and the item grid of its first page,
// the kinds of its second.
enum : int {
    kInsertGroup = 32927,
    kGroupName = 2435,
    kGroupGrid = 2484,
    kItemsKind = 4176,
    kWeightedKind = 2438,
    kPointsKind = 2437,
    // The Points page, its item list and points grid; the Output Bins page
    // and its range text
    kPointsPage = 1275,
    kPointsList = 2440,
    kPointsGrid = 4177,
    kBinsPage = 1276,
    kBinsRange = 4181,
    // The figure sheet's crosstab page, its question radio and list; the
    // statistics page's Replies box
    kXtabPage = 1243,
    kXtabQuestion = 3471,
    kXtabList = 2332,
    kStatsPage = 1242,
    kReplies = 3361,
    // Insert > Form Select Filter; the figure sheet's Compare Group Pairs,
    // its layout page with its graph types and Show Values
    kInsertFormSel = 32923,
    kCompare = 2326,
    kCmpLayout = 1251,
    kCmpBar = 4240,
    kCmpLine = 4242,
    kCmpScatter = 4244,
    kCmpValues = 3900,
};

// One generated form: the two ratings, the age, the comment.
struct FORM {
    int food, service, age;
    std::string comment;
};

class ReportFigures : public ScenarioTest {
protected:
    // A new project of the four questions and the forms, saved; the forms
    // imported through the comma-delimited import. The comment question's
    // text and report label end with tail.
    void StartWith(const std::vector<FORM>& forms, const std::string& tail = "") {
        StartEmpty();
        InsertQuestion("How was the food?", "Food", "1 Low to 5 High Rating");
        InsertQuestion("How was the service?", "Service", "1 Low to 5 High Rating");
        InsertQuestion("Your age", "Age", "Number, no fraction");
        InsertQuestion("Any comments?" + tail, "Comments" + tail, "Non-repeating or Long Memo");
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Figures.zq5"); });
        std::string csv = "1,2,3,4\r\n";
        for (const FORM& f : forms)
            csv += std::to_string(f.food) + "," + std::to_string(f.service) + "," +
                   std::to_string(f.age) + "," + f.comment + "\r\n";
        ImportCommaByQuestion(WriteFile("answers.csv", csv), 4);
        ASSERT_EQ(Ans_GetFormCount(), int(forms.size()));
    }
    // The same, then the project's own report in front: its number, 0 when
    // it is not made.
    int OpenReport(const std::vector<FORM>& forms) {
        StartWith(forms);
        const int report = Report(0);
        if (!report || HasFailure()) return 0;
        ShowDoc(report);
        return report;
    }
    static std::vector<FORM> Generate(int n) {
        std::mt19937 g(140);
        std::vector<FORM> v;
        for (int i = 0; i < n; ++i)
            v.push_back(FORM{1 + int(g() % 5), 1 + int(g() % 5), 16 + int(g() % 84), "fine"});
        return v;
    }
    // The report document with the flag (the Executive Summary, the Data
    // Table), or with neither when flag is 0.
    int Report(uint32_t flag) {
        for (int n = 1; n <= App_DocList()->count; ++n) {
            const uint32_t f = Doc_Kind(Doc(n)) == DOC_RPT ? Doc(n)->rpt->flags : 0;
            if (Doc_Kind(Doc(n)) == DOC_RPT && (flag ? (f & flag) != 0 : !(f & 0x50))) return n;
        }
        return 0;
    }
    // Chooses the entry of the list whose text holds the text.
    static void ChooseHolding(pui::Control& c, const std::string& text) {
        for (int i = 0; i < c.GetCount(); ++i)
            if (c.GetItemText(i).find(text) != std::string::npos) {
                EXPECT_TRUE(c.Choose(i)) << text;
                return;
            }
        ADD_FAILURE() << "no " << text;
    }
    // Insert > Figure through its wizard: the kind, the question (or with
    // group, the question group) whose label holds item, and what else the
    // user sets on each page as it comes.
    void InsertFigure(int kind, const std::string& item, bool group, const Page& page = nullptr) {
        Step(kInsertFigure, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                for (int guard = 0; guard < 25; ++guard) {
                    pui::PropertyPage& p = *w.GetActivePage();
                    if (p.TemplateId() == kTypePage) EXPECT_TRUE(p.Item(kind).Click());
                    if (p.TemplateId() == kItemPage) {
                        if (group) EXPECT_TRUE(p.Item(kGroupRadio).Click());
                        ChooseHolding(p.Item(kItemList), item);
                    }
                    if (page) page(p);
                    if (w.GetActiveIndex() + 1 >= w.GetPageCount()) break;
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                }
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // Insert > Question Group through its wizard: the name, the ratings of
    // food and service ticked, the kind chosen on the second page, then
    // Finish (after the weights' or points' page of a Weighted or Points
    // group); pages, where given, answers the pages after the kind's instead
    // and presses Finish itself.
    void InsertGroup(const std::string& name, int kind,
                     const std::function<void(pui::PropertySheet&)>& pages = {}) {
        Step(kInsertGroup, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                pui::PropertyPage& p = *w.GetActivePage();
                p.Item(kGroupName).Type(name);
                pui::GridCtl& grid = p.Grid(kGroupGrid);
                for (int r = 1; r <= grid.GetRowCount(); ++r) {
                    const std::string label = grid.GetValue(r, CGS_Items::kColLabel);
                    if (label == "Q1: Food" || label == "Q2: Service")
                        grid.ClickCell(r, CGS_Items::kColIn);
                }
                EXPECT_TRUE(w.Press(pui::kIdWizNext));
                EXPECT_TRUE(w.GetActivePage()->Press(kind));
                if (kind == kWeightedKind || kind == kPointsKind)
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                if (pages) return pages(w);
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // A click on figure tile t of the report, then Edit > Modify: each page
    // of the sheet shown and answered by page, then OK.
    void ModifyFigure(int report, int t, const Page& page) {
        Act([&] { View(report)->Grab(); });
        ClickFigure(report, t);
        ASSERT_TRUE(Tile_IsSelected(Doc(report)->body, t));
        Step(kModify, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                for (int i = 0; i < w.GetPageCount(); ++i) {
                    ASSERT_TRUE(w.SetActivePage(i));
                    page(*w.GetPage(i));
                }
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
    }
    // The group of the two ratings (On Scales/Rescales) and a form select
    // of the forms under 40, each made through its own sheet.
    void InsertMealAndUnder40() {
        InsertGroup("Meal", kItemsKind);
        Step(kInsertFormSel, [](Script& s) {
            s.Dialog(FSDLG_TEMPLATE, [](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                d.Item(FSDLG_NAME).SetText("Under 40");
                d.Item(FSDLG_RULE).SetText("Q3 < 40");
                d.Press(pui::kIdOk);
            });
        });
    }
    // Insert > Figure > Compare Group Pairs of the group "Meal" in the
    // pairing, "Under 40" the second entry's form select (the first's when
    // two groups are compared), drawn as the graph type; bars show their
    // values.
    void InsertComparison(int mode, int graph) {
        using P = CFigDlg_For_CmpGrp;
        InsertFigure(kCompare, "", false, [&](pui::PropertyPage& p) {
            if (p.TemplateId() == P::kTemplateId) {
                EXPECT_TRUE(p.Item(mode).Click());
                ChooseHolding(p.Item(P::kEntry[0].group), "Meal");
                if (mode != P::kModeTwoSelects) ChooseHolding(p.Item(P::kEntry[1].group), "Meal");
                ChooseHolding(p.Item(P::kEntry[mode == P::kModeTwoGroups ? 0 : 1].formSel),
                              "Under 40");
            }
            if (p.TemplateId() == kCmpLayout) {
                EXPECT_TRUE(p.Item(graph).Click());
                if (graph == kCmpBar && !p.IsItemChecked(kCmpValues))
                    EXPECT_TRUE(p.Item(kCmpValues).Click());
            }
        });
    }
    // The means of the food and the service ratings over all forms less
    // their means over the forms under 40, in double.
    static std::vector<double> MeanDifferences(const std::vector<FORM>& forms) {
        double all[2] = {}, under[2] = {};
        int young = 0;
        for (const FORM& f : forms) {
            all[0] += f.food, all[1] += f.service;
            if (f.age < 40) under[0] += f.food, under[1] += f.service, ++young;
        }
        std::vector<double> v;
        for (int k = 0; k < 2; ++k)
            v.push_back(all[k] / double(forms.size()) - under[k] / young);
        return v;
    }
    // File > Print to the PDF file on the paper: its number of pages.
    int PrintedPages(const std::string& name, int paper) {
        PrintReport(name, paper);
        const std::string info = Shell("pdfinfo '" + root + "/docs/" + name + "'");
        const size_t at = info.find("Pages:");
        return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
    }
    // A comment of about 1,900 characters whose words run up to 131 letters.
    static std::string LongWordsComment() {
        std::string comment;
        for (int w = 0; comment.size() < 1900; ++w)
            comment += std::string(w % 5 == 0 ? 131 : 7, char('a' + w % 26)) + " ";
        return comment;
    }
    // The words after the label on the first line that starts with it.
    static std::vector<std::string> WordsAfter(const std::string& text, const std::string& label) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string w;
            if (!(words >> w) || w != label) continue;
            std::vector<std::string> v;
            while (words >> w)
                v.push_back(w);
            return v;
        }
        return {};
    }
    // File > Print of the report to the PDF file: every word printed stands
    // inside the page's margins, and the letters of text show in order.
    void ExpectPrintedWhole(int report, const std::string& name, const std::string& text) {
        SCOPED_TRACE(name);
        PrintReport(name);
        const std::string pdf = root + "/docs/" + name;
        const DOCUMENT* d = Doc(report);
        const double left = d->margin[0] / 20.0, right = (d->paperWidth - d->margin[1]) / 20.0;
        const std::string boxes = Shell("pdftotext -bbox '" + pdf + "' -");
        int words = 0;
        for (size_t at = boxes.find("<word "); at != std::string::npos;
             at = boxes.find("<word ", at + 1), ++words) {
            const double x0 = std::atof(boxes.c_str() + boxes.find("xMin=\"", at) + 6);
            const double x1 = std::atof(boxes.c_str() + boxes.find("xMax=\"", at) + 6);
            const size_t t = boxes.find('>', at) + 1;
            EXPECT_GE(x0, left - 1) << boxes.substr(t, boxes.find('<', t) - t);
            EXPECT_LE(x1, right + 1) << boxes.substr(t, boxes.find('<', t) - t);
        }
        EXPECT_GT(words, 0);
        auto letters = [](const std::string& t) {
            std::string v;
            for (char c : t)
                if (std::isalpha(static_cast<unsigned char>(c))) v += c;
            return v;
        };
        EXPECT_NE(letters(Shell("pdftotext -raw '" + pdf + "' -")).find(letters(text)),
                  std::string::npos);
    }
    // The Executive Summary in front, shown in the "Slide Figure" text style
    // chosen in its Document > Properties, saved and printed as above.
    void ExpectSummaryPrintedWhole(const std::string& name, const std::string& text) {
        const int summary = Report(RPT_EXSUMM);
        ASSERT_GT(summary, 0);
        ShowDoc(summary);
        Step(kDocProperties, [](Script& s) {
            s.Sheet([](pui::PropertySheet& w) {
                for (int i = 0; i < w.GetPageCount(); ++i)
                    if (w.GetPage(i)->TemplateId() == kExSummPage) {
                        ASSERT_TRUE(w.SetActivePage(i));
                        ChooseHolding(w.GetPage(i)->Item(kExSummStyle), "Slide Figure");
                    }
                EXPECT_TRUE(w.Press(pui::kIdOk));
            });
        });
        Step(kFileSave);
        ExpectPrintedWhole(summary, name, text);
    }
    // The first word of every line of the text, in order.
    static std::vector<std::string> FirstWords(const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string w;
            if (words >> w) v.push_back(w);
        }
        return v;
    }
};

// A written answer of about 1,900 characters whose words run up to 131
// letters: the Data Table the program keeps shows a row for every form, the
// long cell broken where its column ends and cut with "[more]...".
TEST_F(ReportFigures, ADataTableWithALongWrittenAnswerShowsEveryForm) {
    std::vector<FORM> forms = Generate(30);
    forms[3].comment = LongWordsComment();
    StartWith(forms);
    ASSERT_FALSE(HasFailure());
    const int table = Report(RPT_DATA_TABLE);
    ASSERT_GT(table, 0);
    ShowDoc(table);
    Step(kFileSave);
    const std::string printed = PrintReport("Table.pdf");
    EXPECT_EQ(printed.find("Figure Undefined"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[more]..."), std::string::npos) << printed;
    // Each form's row begins with its number.
    std::vector<std::string> numbers;
    for (const std::string& w : FirstWords(printed))
        if (w.find_first_not_of("0123456789") == std::string::npos) numbers.push_back(w);
    std::vector<std::string> want;
    for (size_t i = 1; i <= forms.size(); ++i)
        want.push_back(std::to_string(i));
    EXPECT_EQ(numbers, want) << printed;
}

// A comment of long words, one of 300 letters, in the Executive Summary
// shown in the "Slide Figure" text style chosen in its Document > Properties:
// its text figure breaks each word too long for its column where the column
// ends, so that every word of the printout stands inside the margins and the
// comment is printed whole, in order.
TEST_F(ReportFigures, TheExecutiveSummaryBreaksWordsTooLongForItsColumn) {
    std::vector<FORM> forms = Generate(30);
    const std::string comment = LongWordsComment() + std::string(300, 'm') + " end";
    forms[3].comment = comment;
    StartWith(forms);
    ASSERT_FALSE(HasFailure());
    ExpectSummaryPrintedWhole("Words.pdf", comment);
}

// A comment question whose text and report label hold a word of 120
// letters, in the Executive Summary shown in the "Slide Figure" text style:
// the title of its figure and the heading of its text figure break the word
// where the column ends, so that the figure stays inside the margins and the
// heading shows the word whole.
TEST_F(ReportFigures, AHeadingWithAWordTooLongForItsColumnBreaksTheWord) {
    const std::string word(120, 'W');
    StartWith(Generate(5), " " + word);
    ASSERT_FALSE(HasFailure());
    ExpectSummaryPrintedWhole("Heading.pdf", word);
}

// Tables of the ratings inserted one by one until the report takes two
// pages of letter paper, printed after each insert on A4, then on letter:
// each print has the pages of the report laid out on the paper chosen in
// its dialog, also where the two papers take different numbers of pages.
TEST_F(ReportFigures, APrintCountsThePagesOfThePaperChosenForIt) {
    const std::vector<FORM> forms = Generate(200);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    Step(kFileSave);
    Step(kFigureTiles);
    int letter = 1, differ = 0;
    for (int k = 0; k < 12 && letter < 2 && !HasFailure(); ++k) {
        InsertFigure(kTable, k % 2 ? "Service" : "Food", false);
        const int a4 = PrintedPages("A4.pdf", kA4);
        EXPECT_EQ(a4, Doc(report)->pageCount) << "on A4 after table " << k + 1;
        letter = PrintedPages("Letter.pdf", kLetter);
        EXPECT_EQ(letter, Doc(report)->pageCount) << "on letter after table " << k + 1;
        differ += a4 != letter;
    }
    EXPECT_EQ(letter, 2);
    EXPECT_GT(differ, 0);
}

// A pie of the food ratings with counts and percents, its labels put on the
// wedges, then in a legend below, then on the wedges again through Edit >
// Modify: each printout shows what the choice gives a wedge and a legend
// entry (on the wedges the label, its count and its percent; below the pie
// the labels).
TEST_F(ReportFigures, APieShowsItsLabelsWhereItsLayoutPageNowPutsThem) {
    const std::vector<FORM> forms = Generate(200);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    Step(kFileSave);
    Step(kFigureTiles);
    auto place = [](int id) {
        return [id](pui::PropertyPage& p) {
            if (p.TemplateId() != kPieLayout) return;
            EXPECT_TRUE(p.Item(id).Click());
            for (int box : {kPieCounts, kPiePercents})
                if (!p.IsItemChecked(box)) EXPECT_TRUE(p.Item(box).Click());
        };
    };
    InsertFigure(kPieChart, "Food", false, place(kOnWedges));
    ASSERT_FALSE(HasFailure());
    int count[6] = {};
    for (const FORM& f : forms)
        ++count[f.food];
    // On the wedges: each label, its count and percent on the line below.
    auto expectWedges = [&](const std::string& printed) {
        for (int r = 1; r <= 5; ++r) {
            char values[40];
            std::snprintf(values, sizeof values, "%d, %.1f%%", count[r], 100.0 * count[r] / 200);
            EXPECT_NE(printed.find(values), std::string::npos) << values << " in " << printed;
            EXPECT_NE(printed.find("Rated " + std::to_string(r)), std::string::npos) << printed;
        }
    };
    expectWedges(PrintReport("Wedges.pdf"));
    ModifyFigure(report, 1, place(kLegendBelow));
    const std::string legend = PrintReport("Legend.pdf");
    // Below the pie: the labels in the legend's rows, no values.
    for (int r = 1; r <= 5; ++r)
        EXPECT_NE(legend.find("Rated " + std::to_string(r)), std::string::npos) << legend;
    EXPECT_EQ(legend.find("%"), std::string::npos) << legend;
    ModifyFigure(report, 1, place(kOnWedges));
    expectWedges(PrintReport("Again.pdf"));
}

// A Weighted Scores group of the two ratings, made through its sheet, in a
// table crosstabbed by the food rating with its replies and mean: the rows'
// caption is the group's name, not "Frequencies:", which the table has none
// of.
TEST_F(ReportFigures, AScoreTableIsCaptionedByItsGroup) {
    const std::vector<FORM> forms = Generate(200);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    InsertGroup("Meal score", kWeightedKind);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "Meal score", true, [](pui::PropertyPage& p) {
        if (p.TemplateId() == kXtabPage) {
            EXPECT_TRUE(p.Item(kXtabQuestion).Click());
            ChooseHolding(p.Item(kXtabList), "Food");
        }
        if (p.TemplateId() == kStatsPage && !p.IsItemChecked(kReplies))
            EXPECT_TRUE(p.Item(kReplies).Click());
    });
    const std::string printed = PrintReport("Score.pdf");
    EXPECT_EQ(printed.find("Frequencies:"), std::string::npos) << printed;
    const std::vector<std::string> first = FirstWords(printed);
    EXPECT_NE(std::find(first.begin(), first.end(), "Meal"), first.end()) << printed;
    // Each statistic's values stand on its own line: the forms of each food
    // rating, and the mean of their scores (the two ratings' mean mapped
    // from 1 to 5 onto 0 to 100).
    std::vector<std::string> replies, means;
    for (int r = 1; r <= 5; ++r) {
        int n = 0;
        double sum = 0;
        for (const FORM& f : forms)
            if (f.food == r) ++n, sum += ((f.food + f.service) / 2.0 - 1) * 25;
        replies.push_back(std::to_string(n));
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", sum / n);
        means.push_back(b);
    }
    EXPECT_EQ(WordsAfter(printed, "Replies"), replies) << printed;
    EXPECT_EQ(WordsAfter(printed, "Mean"), means) << printed;
}

// The group of the two ratings made through its sheet (On Scales/Rescales)
// and a form select of the forms under 40, compared in every way the
// Compare Groups page offers, each with its own graph type: one group by
// two form selects as a bar graph of the differences of the means, whose
// values are the means' differences computed here; two groups under the
// select as a scatterplot; the custom pairing as lines. The bar graph's
// value axis, which runs through zero, labels it "0.00".
TEST_F(ReportFigures, EveryComparisonOfAGroupMadeInItsSheet) {
    const std::vector<FORM> forms = Generate(2000);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    InsertMealAndUnder40();
    Step(kFileSave);
    Step(kFigureTiles);
    using P = CFigDlg_For_CmpGrp;
    InsertComparison(P::kModeTwoSelects, kCmpBar);
    InsertComparison(P::kModeTwoGroups, kCmpScatter);
    InsertComparison(P::kModeCustom, kCmpLine);
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Compare.pdf");
    EXPECT_EQ(printed.find("Figure Undefined"), std::string::npos) << printed;
    // The differences of the means, all forms less those under 40, at the
    // figure's two decimals.
    for (const double d : MeanDifferences(forms)) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", d);
        EXPECT_NE(printed.find(b), std::string::npos) << b << " in " << printed;
    }
    // Each chart names its components and its groups.
    for (const char* text : {"Difference in", "Food", "Service", "All vs Under 40", "Meal"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << " in " << printed;
    // The bar graph's value axis runs through zero, labelled "0.00".
    std::istringstream lines(printed);
    bool axis = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        const std::vector<std::string> w{std::istream_iterator<std::string>(in), {}};
        if (w.size() < 4 || std::find(w.begin(), w.end(), "-0.01") == w.end()) continue;
        axis = true;
        EXPECT_NE(std::find(w.begin(), w.end(), "0.00"), w.end()) << line;
    }
    EXPECT_TRUE(axis) << printed;
    EXPECT_EQ(printed.find("-0.00"), std::string::npos) << printed;
}

// The same bar graph of the differences of the means at the report's seven
// digits for statistics: each bar's value is the difference of the means
// computed in double and rounded once, half away from zero.
TEST_F(ReportFigures, ACompareChartShowsItsMeansAsComputedInDouble) {
    const std::vector<FORM> forms = Generate(700);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    InsertMealAndUnder40();
    SetReportDecimals(1, 7);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertComparison(CFigDlg_For_CmpGrp::kModeTwoSelects, kCmpBar);
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Digits.pdf");
    for (const double d : MeanDifferences(forms)) {
        const std::string shown = Intl_FixedText(d, 7);
        EXPECT_NE(printed.find(shown), std::string::npos) << shown << " in " << printed;
    }
}

// A Point Scores group of the two ratings made through its sheet: with no
// points typed, its Output Bins page says that the points give no answer to
// bin, and a table of it says why it is undefined; with points typed into
// the Points grid for each rating (the rating's number for the food, twice
// that for the service; no answer 0), the page gives the range of the
// totals, and the table of the score by the food rating shows the mean of
// each form's points.
TEST_F(ReportFigures, APointsGroupScoresThePointsTypedOnItsPage) {
    const std::vector<FORM> forms = Generate(200);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    auto group = [&](const std::string& name, bool points) {
        InsertGroup(name, kPointsKind, [&](pui::PropertySheet& w) {
            pui::PropertyPage& pts = *w.GetActivePage();
            ASSERT_EQ(pts.TemplateId(), kPointsPage);
            for (int item = 0; points && item < 2; ++item) {
                EXPECT_TRUE(pts.Item(kPointsList).Choose(item));
                pui::GridCtl& g = pts.Grid(kPointsGrid);
                ASSERT_EQ(g.GetRowCount(), 6); // the five ratings, no answer
                for (int r = 1; r <= 5; ++r)
                    EXPECT_TRUE(g.TypeCell(r, 3, std::to_string(r * (item + 1))));
            }
            EXPECT_TRUE(w.Press(pui::kIdWizNext));
            pui::PropertyPage& bins = *w.GetActivePage();
            EXPECT_EQ(bins.TemplateId(), kBinsPage);
            EXPECT_EQ(bins.Item(kBinsRange).GetText(),
                      points ? "Points totals can range from 0 to 15"
                             : "Points do not produce a usable answer to be binned.");
            EXPECT_TRUE(w.Press(pui::kIdWizFinish));
        });
    };
    group("No points", false);
    group("Meal points", true);
    Step(kFileSave);
    Step(kFigureTiles);
    for (const char* name : {"No points", "Meal points"})
        InsertFigure(kTable, name, true, [](pui::PropertyPage& p) {
            if (p.TemplateId() == kXtabPage) {
                EXPECT_TRUE(p.Item(kXtabQuestion).Click());
                ChooseHolding(p.Item(kXtabList), "Food");
            }
        });
    const std::string printed = PrintReport("Points.pdf");
    EXPECT_NE(printed.find("Question group problem on points"), std::string::npos) << printed;
    std::vector<std::string> means;
    for (int r = 1; r <= 5; ++r) {
        int n = 0;
        double sum = 0;
        for (const FORM& f : forms)
            if (f.food == r) ++n, sum += f.food + 2 * f.service;
        means.push_back(Intl_FixedText(sum / n, 2));
    }
    EXPECT_EQ(WordsAfter(printed, "Mean"), means) << printed;
}

// A table of the food ratings, saved, then a question added: File > Print of
// the report, held back until the next save, says so and offers the save;
// No prints nothing, Yes saves the project and prints the report.
TEST_F(ReportFigures, APrintOfAReportHeldBackByUnsavedChangesOffersTheSave) {
    const int report = OpenReport(Generate(20));
    ASSERT_GT(report, 0);
    Step(kFigureTiles);
    InsertFigure(kTable, "Food", false);
    Step(kFileSave);
    ShowDoc(1);
    InsertQuestion("Will you come again?", "Again", "Yes/No (Yes best)");
    ShowDoc(report);
    ASSERT_TRUE(Proj_IsChanged(1));
    const auto heldBack = [&] {
        for (const pui::Request& r : shown)
            if (r.caption == "Print" && r.text.find("saved") != std::string::npos) return true;
        return false;
    };
    const std::string pdf = root + "/docs/Held.pdf";
    Step(57607, [](Script& s) { s.MsgBox(pui::kIdNo); });
    EXPECT_TRUE(heldBack());
    EXPECT_TRUE(Proj_IsChanged(1));
    shown.clear();
    Step(57607, [&](Script& s) {
        s.MsgBox(pui::kIdYes);
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = kLetter;
        s.Print(c);
    });
    EXPECT_TRUE(heldBack());
    EXPECT_FALSE(Proj_IsChanged(1));
    const std::string printed = Shell("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(printed.find("How was the food?"), std::string::npos) << printed;
}

// The ages of 16 to 99 of the forms in the Executive Summary, cut into bins
// of the width it chooses (10): the first bin starts below the youngest, the
// last reaches the oldest, and no age counts as Other.
TEST_F(ReportFigures, TheAgeBinsCoverEveryAge) {
    const std::vector<FORM> forms = Generate(2000);
    StartWith(forms);
    ASSERT_FALSE(HasFailure());
    const int summary = Report(RPT_EXSUMM);
    ASSERT_GT(summary, 0);
    ShowDoc(summary);
    const std::string printed = PrintReport("Summary.pdf");
    int bins[10] = {};
    for (const FORM& f : forms)
        ++bins[f.age / 10];
    for (int b = 1; b <= 9; ++b) {
        const std::string label = std::to_string(10 * b) + " to " + std::to_string(10 * b + 10);
        const size_t at = printed.find(label);
        ASSERT_NE(at, std::string::npos) << label << " in " << printed;
        std::istringstream rest(printed.substr(at + label.size()));
        std::string count;
        rest >> count;
        EXPECT_EQ(count, std::to_string(bins[b])) << label;
    }
    EXPECT_EQ(printed.find("Other"), std::string::npos) << printed;
}

} // namespace
