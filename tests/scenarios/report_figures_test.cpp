// Report figures seen through the whole program: a questionnaire of two
// ratings on one scale, an age and a comment typed into a new project,
// forms imported from comma-delimited text the test writes, the figures made
// through their sheets and printed.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers_ui/formsel_dlg.h"
#include "project/doclist.h"
#include "report_dialogs/figpage_cmpgrp.h"
#include "report_dialogs/qgroup_sheet.h"

#include <algorithm>
#include <cstdio>
#include <functional>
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
    // imported through the comma-delimited import.
    void StartWith(const std::vector<FORM>& forms) {
        StartEmpty();
        InsertQuestion("How was the food?", "Food", "1 Low to 5 High Rating");
        InsertQuestion("How was the service?", "Service", "1 Low to 5 High Rating");
        InsertQuestion("Your age", "Age", "Number, no fraction");
        InsertQuestion("Any comments?", "Comments", "Non-repeating or Long Memo");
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
    // Finish (after the weights' page for a Weighted Scores group).
    void InsertGroup(const std::string& name, int kind) {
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
                if (kind == kWeightedKind) EXPECT_TRUE(w.Press(pui::kIdWizNext));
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
    std::string comment;
    for (int w = 0; comment.size() < 1900; ++w)
        comment += std::string(w % 5 == 0 ? 131 : 7, char('a' + w % 26)) + " ";
    forms[3].comment = comment;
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
// select as a scatterplot; the custom pairing as lines.
TEST_F(ReportFigures, EveryComparisonOfAGroupMadeInItsSheet) {
    const std::vector<FORM> forms = Generate(2000);
    const int report = OpenReport(forms);
    ASSERT_GT(report, 0);
    InsertGroup("Meal", kItemsKind);
    Step(kInsertFormSel, [](Script& s) {
        s.Dialog(FSDLG_TEMPLATE, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(FSDLG_NAME).SetText("Under 40");
            d.Item(FSDLG_RULE).SetText("Q3 < 40");
            d.Press(pui::kIdOk);
        });
    });
    Step(kFileSave);
    Step(kFigureTiles);
    using P = CFigDlg_For_CmpGrp;
    auto compare = [&](int mode, int graph) {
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
    };
    compare(P::kModeTwoSelects, kCmpBar);
    compare(P::kModeTwoGroups, kCmpScatter);
    compare(P::kModeCustom, kCmpLine);
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Compare.pdf");
    EXPECT_EQ(printed.find("Figure Undefined"), std::string::npos) << printed;
    // The differences of the means, all forms less those under 40, at the
    // figure's two decimals.
    double all[2] = {}, under[2] = {};
    int young = 0;
    for (const FORM& f : forms) {
        all[0] += f.food, all[1] += f.service;
        if (f.age < 40) under[0] += f.food, under[1] += f.service, ++young;
    }
    for (int k = 0; k < 2; ++k) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2f", all[k] / double(forms.size()) - under[k] / young);
        EXPECT_NE(printed.find(b), std::string::npos) << b << " in " << printed;
    }
    // Each chart names its components and its groups.
    for (const char* text : {"Difference in", "Food", "Service", "All vs Under 40", "Meal"})
        EXPECT_NE(printed.find(text), std::string::npos) << text << " in " << printed;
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
