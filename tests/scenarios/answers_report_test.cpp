// Answers and a report: a questionnaire imported from XML, forms imported
// from a comma-delimited file that the test writes from a seeded generator
// (with rows a careful import must refuse or keep whole), a report whose
// figures show what an independent count of the generator's data gives, the
// answers exported and read back, the project saved and opened again.
#include "scenario_fixture.h"

#include "answers/ans_access.h"
#include "answers/ans_db.h"
#include "answers_ui/dent_edit.h"
#include "answers_ui/dent_split.h"
#include "answers_ui/formsel_dlg.h"
#include "app/objtree.h"
#include "interchange_ui/imp_fields.h"
#include "interchange_ui/imp_general.h"
#include "interchange_ui/imp_qstsc_dlg.h"
#include "interchange_ui/impexp_done.h"
#include "platform/base/files.h"
#include "platform/ui/toolwnd.h"
#include "project/projchange.h"
#include "publish_ui/rptwebpub.h"
#include "questionnaire/qst_store.h"
#include "report/fig_tile.h"
#include "report/figure.h"
#include "report/rpton.h"
#include "report_render/fig_steps.h"
#include "report_dialogs/banner_dlg.h"
#include "report_dialogs/figpage_crossby.h"
#include "report_dialogs/figpage_indiv.h"
#include "report_dialogs/rpton_step.h"
#include "report_dialogs/sampwgt.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

namespace {

enum : int {
    kFileSave = 32945,
    kFileSaveAs = 32946,
    kFileClose = 57602,
    kFileOpen = 32947,
    kFileExit = 57665,
    kImportXml = 33123,
    kImportComma = 32838,
    kExportComma = 32848,
    kExportDb = 32851,
    kExportPm3 = 33037,
    kFigureTiles = 32979,
    kInsertFigure = 32934,
    kPrint = 57607,
    kAnswerEntry = 32831,
    kInsertFormSel = 32923,
    kInsertBanner = 32929,
    kTable = 2318, // the figure sheet's kinds
    kBarChart = 2320,
    kPieChart = 2323,
    kDataTable = 2329,
    kReportOn = 32873,
    kPublishHtml = 32860,
    kDocProperties = 32857,
};

const char* const kGenders[] = {"Female", "Male"};
const char* const kRegions[] = {"North", "South", "East", "West"};
const char* const kMedia[] = {"Television", "Radio", "Web"};

std::string Question(const std::string& text, const std::string& scale) {
    return "<Question>\r\n" + text + "\r\n" + scale + "</Question>\r\n\r\n";
}
std::string Boxes(const std::string& name, const std::vector<std::string>& labels,
                  const std::string& extra = "") {
    std::string s = "   <Checkboxes>   <Name>" + name + "</Name>";
    for (const std::string& l : labels)
        s += "<L>" + l + "</L>";
    return s + "\r\n" + (extra.empty() ? "" : "      " + extra + "\r\n") + "   </Checkboxes>\r\n";
}

// The questionnaire: gender, region, a rating with n/a, media used (several,
// with Other), age, a comment.
std::string SurveyXml() {
    return "<?xml version=\"1.0\" "
           "encoding=\"ISO-8859-1\"?>\r\n\r\n<ZentriqQuestionnaire_1>\r\n\r\n" +
           Question("Your gender", Boxes("Gender", {kGenders[0], kGenders[1]})) +
           Question("Your region",
                    Boxes("Region", {kRegions[0], kRegions[1], kRegions[2], kRegions[3]})) +
           Question("How satisfied are you?",
                    "   <Ratings>1 to 5<Name>Satisfaction</Name>\r\n      <ExplicitNA />\r\n"
                    "   </Ratings>\r\n") +
           Question("Which media do you use?",
                    Boxes("Media", {kMedia[0], kMedia[1], kMedia[2]}, "<MultiAns /><Other />")) +
           Question("Your age", "   <Numbers>-1234<Name>Age</Name>\r\n   </Numbers>\r\n") +
           Question("Any comments?", "   <Text>   <Name>Comment</Name>\r\n   </Text>\r\n") +
           "</ZentriqQuestionnaire_1>\r\n";
}

// One generated form: gender 1-2, region 1-4, rating 1-5, media a set of
// boxes 1-3, age 18-80, a comment.
struct FORM {
    int gender, region, rating;
    std::vector<int> media;
    std::string age; // as written to the file
    std::string comment;
};

std::vector<FORM> Generate(int n) {
    std::mt19937 g(118);
    std::vector<FORM> v;
    for (int i = 0; i < n; ++i) {
        FORM f;
        f.gender = int(g() % 2) + 1;
        f.region = int(g() % 4) + 1;
        f.rating = int(g() % 5) + 1;
        for (int b = 1; b <= 3; ++b)
            if (g() % 2) f.media.push_back(b);
        f.age = std::to_string(18 + int(g() % 63));
        f.comment = i % 7 ? "" : "fine " + std::to_string(i);
        v.push_back(f);
    }
    // Rows a careful import treats with care: a rating out of its range, a
    // text in the number field, a quoted comment holding a comma, a line
    // break and a doubled quote.
    v[100].rating = 9;
    v[200].age = "many";
    v[300].comment = "good, \"really\"\nand more";
    return v;
}

std::string Csv(const std::vector<FORM>& forms) {
    std::string s = "Gender,Region,Rating,Media,Age,Comment\r\n";
    for (const FORM& f : forms) {
        std::string media;
        for (int b : f.media)
            media += (media.empty() ? "" : ";") + std::to_string(b);
        std::string c = f.comment;
        if (c.find_first_of(",\"\n") != std::string::npos) {
            std::string q = "\"";
            for (char ch : c)
                q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            c = q + "\"";
        }
        s += std::to_string(f.gender) + "," + std::to_string(f.region) + "," +
             std::to_string(f.rating) + "," + media + "," + f.age + "," + c + "\r\n";
    }
    return s;
}

// What the program keeps of a generated form, question by question: box
// numbers (several apart by blanks), the rating unless out of range, the age
// unless no number, the comment (a line break read as a blank).
std::vector<std::string> Expected(const FORM& f) {
    std::string media;
    for (int b : f.media)
        media += (media.empty() ? "" : " ") + std::to_string(b);
    std::string comment = f.comment;
    for (char& c : comment)
        if (c == '\n') c = ' ';
    const bool number =
        !f.age.empty() && f.age.find_first_not_of("0123456789") == std::string::npos;
    return {std::to_string(f.gender),
            std::to_string(f.region),
            f.rating >= 1 && f.rating <= 5 ? std::to_string(f.rating) : "",
            media,
            number ? f.age : "",
            comment};
}
// Answers compared across the formats: several boxes apart by blanks or
// semicolons, an empty answer as an empty or a blank field.
std::string Normal(std::string s) {
    std::string out;
    for (char c : s)
        if (c == ';')
            out += ' ';
        else
            out += c;
    std::string squeezed;
    for (char c : out)
        if (!(c == ' ' && (squeezed.empty() || squeezed.back() == ' '))) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ')
        squeezed.pop_back();
    return squeezed;
}
// Records of comma-delimited text: fields apart by commas, quoted where they
// hold commas, quotes (doubled) or line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field), field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            row.push_back(field), field.clear();
            rows.push_back(row), row.clear();
        } else {
            field += c;
        }
        any = true;
    }
    if (any && (!field.empty() || !row.empty())) row.push_back(field), rows.push_back(row);
    return rows;
}
// The numbers of the line of a printed table that starts with the label.
std::vector<std::string> LineAfter(const std::string& text, const std::string& label,
                                   size_t from = 0) {
    std::istringstream in(text.substr(from));
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, label.size(), label) != 0) continue;
        std::istringstream words(line.substr(at + label.size()));
        std::vector<std::string> v;
        for (std::string w; words >> w;)
            v.push_back(w);
        return v;
    }
    return {};
}
std::string Fixed(double v, int digits) {
    char b[40];
    std::snprintf(b, sizeof b, "%.*f", digits, v);
    return b;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string joined;
    for (const std::string& w : words)
        joined += (joined.empty() ? "" : " ") + w;
    return joined;
}

// The chi-square of a crosstab of the five ratings (rows 1 to 5) by two
// columns, from its cells, and the level a figure names for it: four degrees
// of freedom, whose chance of a chi-square this large is e^(-x/2) (1 + x/2);
// the highest level the confidence reaches.
double ChiSquare(const double cells[6][3]) {
    double rows[6] = {}, base[3] = {}, total = 0, chi = 0;
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c)
            rows[r] += cells[r][c], base[c] += cells[r][c], total += cells[r][c];
    for (int r = 1; r <= 5; ++r)
        for (int c = 1; c <= 2; ++c) {
            const double e = rows[r] * base[c] / total;
            chi += (cells[r][c] - e) * (cells[r][c] - e) / e;
        }
    return chi;
}
std::string ChiLevel(double chi) {
    const double confidence = 1 - std::exp(-chi / 2) * (1 + chi / 2);
    std::string level = "Under 50%";
    for (double l : {50.0, 75.0, 90.0, 95.0, 99.0})
        if (confidence >= l / 100) level = "Yes at " + Fixed(l, 1) + "%";
    return level;
}
// A figure rounded as a calculator rounds it: the quotient n / d at places
// decimals, exact halves away from zero (n, d positive).
std::string Rounded(long long n, long long d, int places) {
    long long scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    const long long q = (2 * n * scale + d) / (2 * d);
    std::string digits = std::to_string(q);
    if (places == 0) return digits;
    digits.insert(0, size_t(std::max(0, places + 1 - int(digits.size()))), '0');
    return digits.insert(digits.size() - size_t(places), ".");
}

class AnswersReport : public ScenarioTest {
protected:
    void TypeFormsSaveAndReopen();
    // The printed figures against a count of the generator's own data: the
    // regions' counts and total; satisfaction by gender, each cell's count,
    // the columns' bases and means, and the chi-square's level.
    void ExpectFigures(const std::string& text, const std::vector<FORM>& forms) {
        int regions[5] = {};
        double cells[6][3] = {};
        double sums[3] = {};
        for (const FORM& f : forms) {
            ++regions[f.region];
            if (f.rating < 1 || f.rating > 5) continue;
            ++cells[f.rating][f.gender];
            sums[f.gender] += f.rating;
        }
        for (int r = 1; r <= 4; ++r)
            EXPECT_EQ(LineAfter(text, kRegions[r - 1]),
                      std::vector<std::string>{std::to_string(regions[r])})
                << kRegions[r - 1] << " in " << text;
        const size_t cross = text.find("Frequencies:");
        ASSERT_NE(cross, std::string::npos) << text;
        EXPECT_EQ(LineAfter(text, "Totals"), std::vector<std::string>{"2000"});
        int base[3] = {};
        for (int r = 1; r <= 5; ++r)
            for (int g = 1; g <= 2; ++g)
                base[g] += int(cells[r][g]);
        for (int r = 1; r <= 5; ++r)
            EXPECT_EQ(LineAfter(text, "Rated " + std::to_string(r), cross),
                      (std::vector<std::string>{std::to_string(int(cells[r][1])),
                                                std::to_string(int(cells[r][2]))}));
        EXPECT_EQ(LineAfter(text, "Totals", cross),
                  (std::vector<std::string>{std::to_string(base[1]), std::to_string(base[2])}));
        EXPECT_EQ(
            LineAfter(text, "Mean", cross),
            (std::vector<std::string>{Fixed(sums[1] / base[1], 2), Fixed(sums[2] / base[2], 2)}));
        const double chi = ChiSquare(cells);
        EXPECT_EQ(Joined(LineAfter(text, "ChiSq Significance", cross)), ChiLevel(chi))
            << "chi-square " << chi;

        // The bar chart of the media lists the boxes by their counts, most
        // first, Other (none) last.
        int media[4] = {};
        for (const FORM& f : forms)
            for (int b : f.media)
                ++media[b];
        std::vector<std::string> order = {kMedia[0], kMedia[1], kMedia[2]};
        std::stable_sort(order.begin(), order.end(),
                         [&](const std::string& a, const std::string& b) {
                             auto n = [&](const std::string& x) {
                                 for (int i = 0; i < 3; ++i)
                                     if (x == kMedia[i]) return media[i + 1];
                                 return 0;
                             };
                             return n(a) > n(b);
                         });
        order.push_back("Other");
        const size_t bars = text.find("Which media do you use?");
        ASSERT_NE(bars, std::string::npos) << text;
        std::istringstream in(text.substr(bars));
        std::string line;
        std::getline(in, line);
        std::vector<std::string> labels;
        while (labels.size() < 4 && std::getline(in, line))
            if (line.find_first_not_of(' ') != std::string::npos)
                labels.push_back(line.substr(line.find_first_not_of(' ')));
        EXPECT_EQ(labels, order) << "counts " << media[1] << " " << media[2] << " " << media[3];
        // The pie of the genders, its legend.
        const size_t pie = text.find("Your gender", bars);
        ASSERT_NE(pie, std::string::npos);
        EXPECT_EQ(LineAfter(text.substr(pie), "Your gender").size(), 0u);
        EXPECT_EQ(LineAfter(text.substr(pie), "Female"), std::vector<std::string>{"Male"});
    }

    // Document > Import Questionnaire > XML File; each imported scale made a
    // project scale from its definition in the matchup.
    void ImportQuestionnaire() {
        const std::string xml = WriteFile("survey.xml", SurveyXml());
        Step(kImportXml, [&](Script& s) {
            s.OpenFile(xml).Dialog(CImpQstScDlg::kTemplate, [&s](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                // The steps still open, one after the other (the number and
                // the text question match a scale of the project at once).
                for (int step = 0; step < 6; ++step) {
                    const std::string item = d.GetItemText(CImpQstScDlg::kItemText);
                    s.Dialog(0, [](pui::TopWnd& e) { e.Press(pui::kIdOk); });
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kInsert)) << item;
                    EXPECT_TRUE(d.Press(CImpQstScDlg::kNext));
                    if (d.GetItemText(CImpQstScDlg::kItemText) == item) break;
                }
                w.Press(pui::kIdOk);
            });
        });
    }
    static int Row(CImp_Fields* page, int q) {
        CDlgGridCntl& g = page->GridCntl();
        for (int r = 1; r <= g.Grid()->GetRowCount(); ++r)
            if (g.GetCellText(r, CImp_Fields::kColQ) == std::to_string(q) &&
                g.GetCellText(r, CImp_Fields::kColQ + 1) == "0")
                return r;
        return 0;
    }
    // Database > Import from > Comma Delimited ASCII through the sheet: the
    // first record names the fields, field q goes to question q.
    std::string ImportComma(const std::string& csv) {
        std::string log;
        Step(kImportComma, [&](Script& s) {
            s.OpenFile(csv).Sheet([](pui::PropertySheet& w) {
                auto* general = dynamic_cast<CImp_General*>(w.GetActivePage());
                ASSERT_TRUE(general);
                EXPECT_TRUE(general->Item(2884).Click());
                ASSERT_TRUE(w.Press(pui::kIdWizNext));
                auto* fields = dynamic_cast<CImp_Fields*>(w.GetActivePage());
                ASSERT_TRUE(fields);
                for (int q = 1; q <= 6; ++q) {
                    const int r = Row(fields, q);
                    ASSERT_GT(r, 0) << q;
                    fields->GridCntl().Grid()->SetValue(r, CImp_Fields::kColField,
                                                        std::to_string(q).c_str());
                }
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
            s.MsgBox(pui::kIdOk); // the one-time reminder on leaving a new map
            s.Dialog(CImpExpSaveDlg::kTemplate, [](pui::TopWnd& w) {
                w.AsDialog()->SetItemText(CImpExpSaveDlg::kName, "Generated");
                w.Press(pui::kIdYes);
            });
            s.Dialog(CImpExpDone::kTemplate, [&log](pui::TopWnd& w) {
                log = w.AsDialog()->GetItemText(CImpExpDone::kLog);
                w.Press(pui::kIdOk);
            });
        });
        return log;
    }
    // Insert > a figure kind through its wizard: the question, a crosstab
    // question (or none), the crosstab's chi-square.
    // page: what else the user sets on each page as it comes.
    void InsertFigure(int kind, const std::string& question, const std::string& by,
                      const std::function<void(pui::PropertyPage*)>& page = nullptr) {
        Step(kInsertFigure, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                for (int guard = 0; guard < 25; ++guard) {
                    pui::PropertyPage* p = w.GetActivePage();
                    if (p->TemplateId() == 1240) {
                        EXPECT_TRUE(p->Item(kind).Click());
                    }
                    if (p->TemplateId() == 1255) ChooseText(p->Item(2461), question);
                    if (p->TemplateId() == 1243 && !by.empty()) {
                        EXPECT_TRUE(p->Item(3471).Click());
                        ChooseText(p->Item(2332), by);
                    }
                    if (p->TemplateId() == 1242 && !by.empty() && !p->IsItemChecked(2400)) {
                        EXPECT_TRUE(p->Item(2400).Click());
                    }
                    if (page) page(p);
                    if (w.GetActiveIndex() + 1 >= w.GetPageCount()) break;
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                }
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // Insert > Figure, a Data Table of the forms from to to.
    void InsertDataTable(int from, int to) {
        Step(kInsertFigure, [&](Script& s) {
            s.Sheet([&](pui::PropertySheet& w) {
                for (int guard = 0; guard < 25; ++guard) {
                    pui::PropertyPage* p = w.GetActivePage();
                    if (p->TemplateId() == 1240) EXPECT_TRUE(p->Item(kDataTable).Click());
                    if (p->TemplateId() == CFigDlg_For_Indiv::kTemplateId) {
                        EXPECT_TRUE(p->Press(CFigDlg_For_Indiv::kRange));
                        p->Item(CFigDlg_For_Indiv::kFrom).Type(std::to_string(from));
                        p->Item(CFigDlg_For_Indiv::kTo).Type(std::to_string(to));
                    }
                    if (w.GetActiveIndex() + 1 >= w.GetPageCount()) break;
                    EXPECT_TRUE(w.Press(pui::kIdWizNext));
                }
                EXPECT_TRUE(w.Press(pui::kIdWizFinish));
            });
        });
    }
    // The number of the project's own report (neither the Executive Summary
    // nor the Data Table), 0 when it has none.
    int UserReport() {
        for (int n = 1; n <= App_DocList()->count; ++n)
            if (Doc_Kind(Doc(n)) == DOC_RPT && !(Doc(n)->rpt->flags & 0x50)) return n;
        return 0;
    }
    // The program started, the generated questionnaire and 400 of its forms
    // saved as path, the project's report in front: its number, 0 when it
    // is not made.
    int GeneratedProject(const std::string& path) {
        {
            Script s;
            if (!Start()) return 0;
        }
        ShowDoc(1);
        ImportQuestionnaire();
        Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
        ImportComma(WriteFile("generated.csv", Csv(Generate(400))));
        EXPECT_EQ(Ans_GetFormCount(), 400);
        const int report = UserReport();
        if (!report || HasFailure()) return 0;
        ShowDoc(report);
        return report;
    }
    // The project of the generated questionnaire and 400 of its forms saved
    // as path; its report in front, set up to report on each region, holding
    // a table of the genders. The report's number, 0 when it is not made.
    int RegionsReport(const std::string& path) {
        const int report = GeneratedProject(path);
        if (!report) return 0;
        ReportOnQuestion("Your region");
        InsertFigure(kTable, "Your gender", "");
        return HasFailure() ? 0 : report;
    }
    // Insert > Form Select Filter: the rule typed, Sample Weights on the
    // gender at 50% each. sample gets the Sample column of the weights'
    // grid as it first shows, target its Target column.
    void InsertUnder50WeightedByGender(std::vector<std::string>* sample = nullptr,
                                       std::vector<std::string>* target = nullptr) {
        Step(kInsertFormSel, [&](Script& s) {
            s.Dialog(FSDLG_TEMPLATE, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                d.Item(FSDLG_NAME).SetText("Under 50");
                d.Item(FSDLG_RULE).SetText("Q5 < 50");
                s.Dialog(CSampWgtDlg::kTemplateId, [&](pui::TopWnd& sw) {
                    pui::Dialog& g = *sw.AsDialog();
                    pui::Control& q = g.Item(4462);
                    for (int i = 0; i < q.GetCount(); ++i)
                        if (q.GetItemData(i) == 1) EXPECT_TRUE(q.Choose(i));
                    pui::GridCtl& grid = g.Grid(CSampWgtDlg::kGrid);
                    for (int r = 1; r <= 2; ++r) {
                        if (sample) sample->push_back(grid.GetValue(r, 2));
                        if (target) target->push_back(grid.GetValue(r, 3));
                    }
                    g.Grid(CSampWgtDlg::kGrid).TypeCell(1, 3, "50");
                    g.Grid(CSampWgtDlg::kGrid).TypeCell(2, 3, "50");
                    g.Press(pui::kIdOk);
                });
                EXPECT_TRUE(d.Press(FSDLG_WEIGHTS));
                d.Press(pui::kIdOk);
            });
        });
    }
    // The forms of the select above and their weights: each gender's forms
    // weigh 50% over the gender's share.
    static std::vector<std::pair<const FORM*, double>> Under50(const std::vector<FORM>& forms) {
        std::vector<const FORM*> under;
        double genders[3] = {};
        for (const FORM& f : forms) {
            const std::vector<std::string> kept = Expected(f);
            if (!kept[4].empty() && std::atoi(kept[4].c_str()) < 50) {
                under.push_back(&f);
                ++genders[f.gender];
            }
        }
        const double n = double(under.size());
        std::vector<std::pair<const FORM*, double>> out;
        for (const FORM* f : under)
            out.emplace_back(f, 50.0 / (100.0 * genders[f->gender] / n));
        return out;
    }
    // Page Down through the report in its view to its end, every page
    // painted as it comes.
    void PageThrough(int report) {
        pui::DocViewWnd* v = View(report);
        ASSERT_NE(v, nullptr);
        Act([&] { v->Grab(); });
        for (int i = 0, last = -1; i < 200 && v->GetScrollPos(1) != last; ++i) {
            last = v->GetScrollPos(1);
            Act([&] {
                v->UserKey(pui::kKeyPageDown);
                v->Grab();
            });
        }
    }
    // The stats page of the figure sheet: a crosstab by the question with
    // the Overall column first and its chi-square, through a form select
    // when one is named.
    static void CrosstabOverallFirst(pui::PropertyPage* p, const std::string& by,
                                     const std::string& select = "") {
        using P = CFigDlg_CrossBy;
        if (p->TemplateId() == P::kTemplateId) {
            EXPECT_TRUE(p->Item(P::kQuestion).Click());
            ChooseText(p->Item(P::kCombo), by);
            EXPECT_TRUE(p->Item(P::kFirst).Click());
            if (!select.empty()) ChooseText(p->Item(P::kFilterCombo), select);
        }
        if (p->TemplateId() == 1242 && !p->IsItemChecked(2400)) EXPECT_TRUE(p->Item(2400).Click());
    }
    // Document > Report On: the whole report repeated on the question.
    void ReportOnQuestion(const std::string& question) {
        Step(kReportOn, [&](Script& s) {
            s.Dialog(1359, [&](pui::TopWnd& w) {
                pui::Dialog& d = *w.AsDialog();
                if (!d.IsItemChecked(2265)) EXPECT_TRUE(d.Item(2265).Click());
                EXPECT_TRUE(d.Item(3866).Click());
                ChooseText(d.Item(2996), question);
                w.Press(pui::kIdOk);
            });
        });
    }
    static void ChooseText(pui::Control& c, const std::string& text) {
        std::string all;
        for (int i = 0; i < c.GetCount(); ++i) {
            if (c.GetItemText(i).find(text) != std::string::npos) {
                EXPECT_TRUE(c.Choose(i)) << text;
                return;
            }
            all += c.GetItemText(i) + "|";
        }
        ADD_FAILURE() << "no " << text << " in " << all;
    }
    // An export through its sheet to the file of that name, the map kept.
    static std::string Answer(int q, int form) {
        const char* t = nullptr;
        return Ans_GetAnsText(q, 0, form, -1, &t) == 0 && t ? t : "";
    }
};

TEST_F(AnswersReport, GeneratedAnswersImportedCountedExportedAndReopened) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    ImportQuestionnaire();
    ASSERT_FALSE(HasFailure());
    QST_STORE* store = Qst_ProjectStore();
    ASSERT_EQ(Qst_Count(store), 6);
    const std::string path = root + "/docs/Answers.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });

    const std::vector<FORM> forms = Generate(2000);
    const std::string log = ImportComma(WriteFile("generated.csv", Csv(forms)));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(Ans_GetFormCount(), 2000) << log;
    // Every form as the generator made it; the refused fields unanswered.
    for (size_t i = 0; i < forms.size(); ++i) {
        const int n = int(i) + 1;
        const std::vector<std::string> want = Expected(forms[i]);
        for (int q = 1; q <= 6; ++q)
            ASSERT_EQ(Answer(q, n), want[size_t(q - 1)]) << "form " << n << " question " << q;
    }
    EXPECT_NE(log.find("Q3 [Rating] How satisfied are you?\t1 mismatches (1st @ 102).  Reason(s): "
                       "Too High"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Q5 [Number] Your age\t1 mismatches (1st @ 202).  Reason(s): Not Usable"),
              std::string::npos)
        << log;

    // The report: a table of regions, a crosstab of satisfaction by gender
    // with its chi-square, printed.
    const int report = UserReport();
    ASSERT_GT(report, 0);
    ShowDoc(report);
    // The new select and banner change what the reports count: the report
    // updates after the next save.
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "Your region", "");
    InsertFigure(kTable, "How satisfied are you?", "Your gender");
    InsertFigure(kBarChart, "Which media do you use?", "");
    InsertFigure(kPieChart, "Your gender", "");
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Report.pdf");
    ExpectFigures(printed, forms);

    // Database > Export to: comma-delimited text, an SQLite file, the tagged
    // format; each read back.
    const std::string csv = ExportFile(kExportComma, "exported.csv");
    const std::vector<std::vector<std::string>> rows = ParseCsv(ReadText(csv));
    ASSERT_EQ(rows.size(), forms.size());
    for (size_t i = 0; i < forms.size(); ++i) {
        const std::vector<std::string> want = Expected(forms[i]);
        ASSERT_GE(rows[i].size(), 8u) << i;
        EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        for (int q = 1; q <= 6; ++q) {
            const std::string field = rows[i][size_t(q < 5 ? q : q + 1)];
            ASSERT_EQ(Normal(field), Normal(want[size_t(q - 1)]))
                << "record " << i + 1 << " Q" << q;
        }
    }
    const std::string db = ExportFile(kExportDb, "exported.sqlite");
    {
        sqlite3* h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string table;
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type='table'", -1,
                                     &st, nullptr),
                  SQLITE_OK);
        if (sqlite3_step(st) == SQLITE_ROW)
            table = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        ASSERT_FALSE(table.empty());
        const std::string sql =
            "SELECT FNUM, Q01, Q02, Q03, Q04, Q05, Q06 FROM \"" + table + "\" ORDER BY FNUM";
        ASSERT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(h);
        // The number column holds reals.
        std::vector<std::vector<std::string>> got;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c <= 6; ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                row.push_back(c == 5 && t ? std::to_string(sqlite3_column_int(st, c))
                              : t         ? reinterpret_cast<const char*>(t)
                                          : "");
            }
            got.push_back(row);
        }
        sqlite3_finalize(st);
        sqlite3_close(h);
        ASSERT_EQ(got.size(), forms.size());
        for (size_t i = 0; i < forms.size(); ++i) {
            const std::vector<std::string> want = Expected(forms[i]);
            ASSERT_EQ(got[i][0], std::to_string(i + 1));
            for (int q = 1; q <= 6; ++q)
                ASSERT_EQ(Normal(got[i][size_t(q)]), Normal(want[size_t(q - 1)]))
                    << "row " << i + 1 << " Q" << q;
        }
    }
    const std::string pm3 = ExportFile(kExportPm3, "exported.pm3");
    {
        const std::string text = ReadText(pm3);
        EXPECT_NE(text.find("<PML REVISION="), std::string::npos);
        EXPECT_NE(text.find("<SL=4 LGD=\"4\">\"West\"</SL>"), std::string::npos);
        // A record a line of "&name=value" pairs, form-encoded: F000q the
        // answer of question q, F000qMbbb=1 box b of several.
        std::vector<std::vector<std::string>> got;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("&FDT=", 0) != 0) continue;
            std::vector<std::string> row(6);
            std::istringstream pairs(line);
            for (std::string pair; std::getline(pairs, pair, '&');) {
                const size_t eq = pair.find('=');
                if (pair.size() < 5 || pair[0] != 'F' || eq == std::string::npos ||
                    !std::isdigit(static_cast<unsigned char>(pair[1])))
                    continue;
                const int q = std::atoi(pair.substr(1, 4).c_str());
                if (q < 1 || q > 6) continue;
                std::string& field = row[size_t(q - 1)];
                if (pair[5] == 'M') {
                    field +=
                        (field.empty() ? "" : " ") + std::to_string(std::atoi(pair.c_str() + 6));
                } else {
                    const std::string v = pair.substr(eq + 1);
                    for (size_t k = 0; k < v.size(); ++k)
                        if (v[k] == '+')
                            field += ' ';
                        else if (v[k] == '%' && k + 2 < v.size())
                            field += char(std::stoi(v.substr(k + 1, 2), nullptr, 16)), k += 2;
                        else
                            field += v[k];
                }
            }
            got.push_back(row);
        }
        ASSERT_EQ(got.size(), forms.size());
        for (size_t i = 0; i < forms.size(); ++i) {
            const std::vector<std::string> want = Expected(forms[i]);
            for (int q = 1; q <= 6; ++q)
                ASSERT_EQ(Normal(got[i][size_t(q - 1)]), Normal(want[size_t(q - 1)]))
                    << "record " << i + 1 << " Q" << q;
        }
    }

    // Saved, closed and opened again: the report prints the same numbers.
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ASSERT_EQ(app->Document()->GetPathName(), path);
    EXPECT_EQ(Ans_GetFormCount(), 2000);
    ShowDoc(report);
    EXPECT_EQ(PrintReport("Again.pdf"), printed);

    const bool changed = Proj_IsChanged(0);
    Step(kFileExit, [&](Script& s) {
        if (changed) s.MsgBox(pui::kIdYes);
    });
}

// Five forms typed in Answer Entry, the answers in the edit pane's box with
// Tab stepping on: one form leaves questions out, one is voided (its answers
// no longer read); the forms merged on quitting, saved, the project closed
// and opened again.
void AnswersReport::TypeFormsSaveAndReopen() {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    ImportQuestionnaire();
    ASSERT_FALSE(HasFailure());
    const std::string path = root + "/docs/Typed.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    const std::vector<std::vector<std::string>> typed = {
        {"1", "2", "3", "1 3", "34", "Quick and friendly"},
        {"2", "4", "5", "2", "61", ""},
        {"1", "", "", "", "45", ""}, // questions left out
        {"2", "1", "1", "1 2 3", "19", "Too slow"},
        {"1", "3", "4", "3", "27", "Fine"},
    };
    Step(kAnswerEntry);
    ASSERT_NE(AnsEnt_Frame(), nullptr);
    for (const std::vector<std::string>& form : typed) {
        for (const std::string& answer : form) {
            pui::Control& box = AnsEnt_Frame()->EditPane()->Item(CDEntEditView::kAnswer);
            Act([&] {
                if (!answer.empty()) {
                    EXPECT_TRUE(box.Type(answer));
                }
                EXPECT_TRUE(box.PressKey(pui::kKeyTab));
            });
        }
        Step(CDEntSplit::kCmdNextForm);
    }
    ASSERT_EQ(Ans_GetFormCount(), 5);
    // Form 4 voided: back to it, Form > Void Form, Yes.
    for (int i = 0; i < 2; ++i)
        Step(CDEntSplit::kCmdPrevForm);
    Step(CDEntSplit::kCmdVoidForm, [](Script& s) { s.MsgBox(pui::kIdYes); });
    Step(CDEntSplit::kCmdQuit, [](Script& s) { s.MsgBox(pui::kIdYes); });
    ASSERT_EQ(AnsEnt_Frame(), nullptr);
    auto check = [&] {
        ASSERT_EQ(Ans_GetFormCount(), 5);
        for (int n = 1; n <= 5; ++n) {
            for (int q = 1; q <= 6; ++q)
                EXPECT_EQ(Answer(q, n), n == 4 ? "" : typed[size_t(n - 1)][size_t(q - 1)])
                    << "form " << n << " question " << q;
            EXPECT_EQ(Ans_GetFormStatus(n), n == 4 ? 1 : 0) << n;
        }
    };
    check();
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ASSERT_EQ(app->Document()->GetPathName(), path);
    check();
}

// A Data Table of forms 1 to 20 added to a report that steps through the
// regions: laid out in every step, painted, saved and opened again.
TEST_F(AnswersReport, ADataTableOfAFormRangeUnderReportOn) {
    const std::string path = root + "/docs/Table.zq5";
    const int report = RegionsReport(path);
    ASSERT_GT(report, 0);
    const int before = Doc(report)->body->count;
    InsertDataTable(1, 20);
    ASSERT_EQ(Doc(report)->body->count, before + 1);
    Act([&] { View(report)->Grab(); });
    // Every step of the regions shows it.
    auto* stepWnd = dynamic_cast<CRptOnStep*>(static_cast<pui::Wnd*>(Doc(report)->sideWnd));
    ASSERT_NE(stepWnd, nullptr);
    for (int step = 1; step <= 4; ++step) {
        Act([&] { EXPECT_TRUE(stepWnd->Item(CRptOnStep::kStepList).Choose(step - 1)); });
        Act([&] { View(report)->Grab(); });
        EXPECT_EQ(RptOn_OfDocument(Doc(report))->curStep, step);
    }
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ShowDoc(report);
    Act([&] { View(report)->Grab(); });
    EXPECT_EQ(Doc(report)->body->count, before + 1);
}

// Insert > Figure, a bar chart crosstabbed by a question of a long text and
// label: the crosstab list widens for it, the Label box below it keeps to
// the list's width inside its group, and the Modifiers group it pushes over
// shows whole inside the wizard once a question is chosen.
TEST_F(AnswersReport, TheCrosstabPageShowsItsLabelBoxAndModifiersWhole) {
    StartEmpty();
    InsertQuestion("How much do you agree that the service was quick?", "Service",
                   "Agree/Disagree -- 7 levels");
    InsertQuestion("Which of these best describes the region of the country where you live?",
                   "The region of the country where you live now", "Yes/No (Yes best)");
    ASSERT_FALSE(HasFailure());
    const int report = UserReport();
    ASSERT_GT(report, 0);
    ShowDoc(report);
    Step(kFigureTiles);
    Step(kInsertFigure, [&](Script& s) {
        s.Sheet([&](pui::PropertySheet& w) {
            for (int guard = 0; guard < 25; ++guard) {
                pui::PropertyPage* p = w.GetActivePage();
                if (p->TemplateId() == 1240) EXPECT_TRUE(p->Item(kBarChart).Click());
                if (p->TemplateId() == 1255) ChooseText(p->Item(2461), "Service");
                if (p->TemplateId() == 1243) break;
                EXPECT_TRUE(w.Press(pui::kIdWizNext));
            }
            pui::PropertyPage* p = w.GetActivePage();
            ASSERT_EQ(p->TemplateId(), 1243);
            EXPECT_TRUE(p->Item(3471).Click());
            ChooseText(p->Item(2332), "The region");
            const pui::Rect list = p->Item(2332).GetRect(), box = p->Item(4307).GetRect(),
                            modifiers = p->Item(2404).GetRect(), page = p->GetRect();
            EXPECT_TRUE(p->Item(4307).IsShown());
            EXPECT_EQ(box.left, list.left);
            EXPECT_EQ(box.right, list.right);
            EXPECT_TRUE(p->Item(2404).IsShown());
            EXPECT_LE(modifiers.right, page.Width());
            EXPECT_LE(page.right, w.GetRect().Width());
            EXPECT_TRUE(pui::FindSheetFaults(w).empty());
            EXPECT_TRUE(w.Press(pui::kIdCancel));
        });
    });
}

// A press on a figure's lower edge and a release where it was, as a user
// who takes hold of its height and lets go: the figure stays where the
// report put it below another figure.
TEST_F(AnswersReport, AFigureTakenByItsLowerEdgeAndLetGoStaysInPlace) {
    const int report = GeneratedProject(root + "/docs/Handles.zq5");
    ASSERT_GT(report, 0);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "Your region", "");
    InsertFigure(kTable, "Your gender", "");
    ASSERT_FALSE(HasFailure());
    Act([&] { View(report)->Grab(); });
    DOCUMENT* d = Doc(report);
    ASSERT_EQ(d->body->count, 2);
    auto place = [&](int t) {
        TILE_REF r;
        Tile_GetRef(d->body, &r, t, nullptr);
        const FIG_LAYOUT* l = r.rhead ? r.rhead->layouts : nullptr;
        if (!l) return std::vector<int32_t>{};
        return std::vector<int32_t>{l->startPage, l->startY,    l->indentTop,
                                    l->endPage,   l->endBottom, Tile_GetDownFromTop(&r)};
    };
    // The second figure, below the first.
    const int t = 2;
    const std::vector<int32_t> before = place(t);
    ASSERT_FALSE(before.empty());
    // A click on the middle of the figure's first piece selects it.
    const pui::Rect piece = ClickFigure(report, t);
    ASSERT_TRUE(Tile_IsSelected(d->body, t));
    // The press on the lower edge of the selected figure takes hold of
    // its height.
    const int x = (piece.left + piece.right) / 2, y = piece.bottom - 1;
    // Held: the figure as it was, the handle's automatic place where
    // the figure ends.
    Act([&] { View(report)->UserMouse(0, x, y); });
    Act([&] { View(report)->Grab(); });
    EXPECT_EQ(d->drag.mode, 3) << "sizing the height";
    EXPECT_EQ(place(t), before) << "held";
    EXPECT_EQ(d->drag.naturalPos, before[4]);
    Act([&] { View(report)->UserMouse(2, x, y); });
    Act([&] { View(report)->Grab(); });
    EXPECT_EQ(place(t), before) << "let go";
}

// A name typed with a y with diaeresis: the project keeps names as
// formatted text, where that character would start a code and the object
// tree could not show the banner (0x2407, soak seed 1396 step 193).
TEST_F(AnswersReport, ABannerNamedWithAYWithDiaeresisShowsInTheTree) {
    StartEmpty();
    InsertQuestion("How was your stay?", "Stay", "Excellence -- 4 levels");
    ShowDoc(UserReport());
    Step(kInsertBanner, [](Script& s) {
        s.Dialog(CBannerDlg::kTemplateId, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(CBannerDlg::kName).SetText("Stay\xFF" "ed");
            d.Press(pui::kIdOk);
        });
    });
    const BANNER_LIST* banners = BannerList_ProjectList();
    ASSERT_NE(banners, nullptr);
    ASSERT_EQ(banners->count, 1);
    EXPECT_STREQ(banners->recs[0].banner->name, "Stay ed");
    char text[1001] = {};
    BannerList_GetTreeText(banners, 1, text);
    EXPECT_STREQ(text, "1: Stay ed");
}

// Report On by region: a figure title and the page header holding the
// step's label (the text variable "RptOn Doc Step") name each step's region
// on its printed page; the title names it on its published web page (web
// pages carry no page header).
TEST_F(AnswersReport, EachReportOnStepNamesItsRegion) {
    const std::string path = root + "/docs/Regions.zq5";
    const int report = RegionsReport(path);
    ASSERT_GT(report, 0);
    ASSERT_EQ(Doc(report)->body->count, 1);
    {
        TILE_REF t;
        ASSERT_TRUE(Tile_GetRef(Doc(report)->body, &t, 1, nullptr));
        FIGURE* f = Fig_Get(Fig_ProjectList(), Fig_GetTileFigNum(&t));
        ASSERT_NE(f, nullptr);
        App_GetUtil()->ShoStrCpy(&f->title, "Genders of \xFF\xD3\x14");
        Tile_MarkUpdFrom(Doc(report)->body, 1, 4, report);
    }
    // Document > Properties > Header: a custom centred header of the step's
    // label, the variable's name struck out as the text palette puts it in.
    Step(kDocProperties, [](Script& s) {
        s.Sheet([](pui::PropertySheet& w) {
            const auto stepText = [](const char* lead) {
                pui::RichCtl::Run text, var;
                text.text = lead;
                text.format.mask = var.format.mask = pui::CharFormat::kAll;
                text.format.face = var.format.face = "Arial";
                text.format.sizeTwips = var.format.sizeTwips = 240;
                var.text = "RptOn Doc Step";
                var.format.strikeOut = true;
                return std::vector<pui::RichCtl::Run>{text, var};
            };
            int found = 0;
            for (int i = 0; i < w.GetPageCount(); ++i) {
                pui::PropertyPage& p = *w.GetPage(i);
                if (p.Caption() == "Header") {
                    ++found;
                    ASSERT_TRUE(w.SetActivePage(i));
                    EXPECT_TRUE(p.Item(2714).Click()); // custom
                    p.Rich(2696).SetRuns(stepText("Region of "));
                } else if (p.Caption() == "Title") {
                    ++found;
                    ASSERT_TRUE(w.SetActivePage(i));
                    if (!p.IsItemChecked(3183)) EXPECT_TRUE(p.Item(3183).Click());
                    p.Rich(2203).SetRuns(stepText("Answers of "));
                }
            }
            EXPECT_EQ(found, 2);
            EXPECT_TRUE(w.Press(pui::kIdOk));
        });
    });
    ASSERT_FALSE(HasFailure());
    Step(kFileSave);
    // File > Print, every step.
    const std::string pdf = root + "/docs/Regions.pdf";
    Step(kPrint, [&](Script& s) {
        s.Dialog(1376, [](pui::TopWnd& w) {
            EXPECT_TRUE(w.AsDialog()->Item(4069).Click());
            w.Press(pui::kIdOk);
        });
        pui::PrintChoice c;
        c.outputFile = pdf;
        c.paperCode = 1;
        s.Print(c);
    });
    const std::string printed = Shell("pdftotext -layout '" + pdf + "' -");
    size_t at = 0;
    for (const char* region : kRegions) {
        at = printed.find(std::string("Genders of ") + region, at);
        EXPECT_NE(at, std::string::npos) << region << " in " << printed;
        if (at == std::string::npos) break;
    }
    // Every printed page's header names the region of the step it shows.
    std::vector<std::string> pages;
    for (size_t from = 0; from < printed.size();) {
        const size_t end = std::min(printed.find('\f', from), printed.size());
        if (printed.find_first_not_of(" \n", from) < end)
            pages.push_back(printed.substr(from, end - from));
        from = end + 1;
    }
    EXPECT_GE(pages.size(), std::size(kRegions)) << printed;
    std::string headers;
    for (const std::string& page : pages) {
        const size_t h = page.find("Region of ");
        ASSERT_NE(h, std::string::npos) << page;
        const std::string named = page.substr(h + 10, page.find_first_of(" \n", h + 10) - h - 10);
        for (const char* lead : {"Genders of ", "Answers of "}) {
            const size_t g = page.find(lead);
            if (g != std::string::npos)
                EXPECT_EQ(page.compare(g + std::strlen(lead), named.size(), named), 0) << page;
        }
        headers += named + "|";
    }
    EXPECT_EQ(headers.rfind("North|", 0), 0u) << headers;
    for (const char* region : kRegions)
        EXPECT_NE(headers.find(std::string(region) + "|"), std::string::npos) << headers;
    // Publish Report > Web Html, a page for each step.
    const std::string out = root + "/docs/web", images = root + "/Web Images/";
    ASSERT_TRUE(pbase::CreateDir(out));
    pbase::CreateDir(images);
    for (const char* f : {"wxspacer.gif", "bar_c0.gif"})
        ASSERT_TRUE(pbase::WriteFileAtomic(images + f, "GIF89a"));
    Step(kPublishHtml, [&](Script& s) {
        s.Dialog(CRptWebPubDlg::kTemplate, [&](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(CRptWebPubDlg::kFolder).Type(out);
            d.Item(CRptWebPubDlg::kBase).Type("Regions");
            EXPECT_TRUE(d.Item(CRptWebPubDlg::kStepsPages).Click());
            d.Press(pui::kIdOk);
        });
        s.Press(1120, pui::kIdOk);
    });
    for (int step = 1; step <= 4; ++step) {
        const std::string page = ReadText(out + "/Regions_Step" + std::to_string(step) + ".htm");
        for (const char* lead : {"Genders of ", "Answers of "})
            EXPECT_NE(page.find(lead + std::string(kRegions[step - 1])), std::string::npos)
                << lead << step << ": " << page;
    }
}

// A tagged file of the program's own export opened with File > Open: a new
// project of its questionnaire and forms, the object tree listing them.
TEST_F(AnswersReport, ATaggedFileOpensWithItsObjectTree) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    ImportQuestionnaire();
    ASSERT_FALSE(HasFailure());
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Tagged.zq5"); });
    ImportComma(WriteFile("generated.csv", Csv(Generate(400))));
    const std::string pm3 = ExportFile(kExportPm3, "tagged.pm3");
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) {
        s.OpenFile(pm3).MsgBox(pui::kIdOk).SaveFile(root + "/docs/FromTagged.zq5");
    });
    EXPECT_EQ(Ans_GetFormCount(), 400);
    EXPECT_EQ(Qst_Count(Qst_ProjectStore()), 6);
    Idle();
    pui::TreeCtl* tree = ObjTree_GetCtrl(ObjTree_GetWnd());
    ASSERT_NE(tree, nullptr);
    std::string top;
    for (auto i = tree->GetChildItem(pui::TreeCtl::kRoot); i; i = tree->GetNextSibling(i))
        top += tree->GetItemText(i) + "|";
    EXPECT_GT(tree->GetCount(), 6) << top;
}

TEST_F(AnswersReport, FiveFormsTypedInAnswerEntry) {
    TypeFormsSaveAndReopen();
    ASSERT_FALSE(HasFailure());
    // Nothing changed since the open: File > Exit asks nothing (the open's
    // rebuild of the Executive Summary from the answers is no change of the
    // user's).
    EXPECT_FALSE(Proj_IsChanged(0));
    Step(kFileExit);
}

// The words of every line of a printed table that starts with the label,
// from the position on: a table split across the page continues its rows.
std::vector<double> NumbersAfter(const std::string& text, const std::string& label, size_t from) {
    std::istringstream in(text.substr(from));
    std::vector<double> v;
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line.compare(at, label.size(), label) != 0) continue;
        std::istringstream words(line.substr(at + label.size()));
        for (std::string w; words >> w;)
            v.push_back(std::atof(w.c_str()));
    }
    return v;
}

// A form select of the forms under 50 weighted to equal shares of the
// genders, a banner of the selected forms, their genders and their regions,
// and a table of satisfaction through it with percents; an unweighted
// crosstab of satisfaction by region with its medians. Every number against
// the generator's data, weighted as the select's targets say.
TEST_F(AnswersReport, WeightedSelectThroughABannerWithPercentsAndMedians) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    ImportQuestionnaire();
    ASSERT_FALSE(HasFailure());
    const std::string path = root + "/docs/Weighted.zq5";
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(path); });
    const std::vector<FORM> forms = Generate(2000);
    ImportComma(WriteFile("generated.csv", Csv(forms)));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(Ans_GetFormCount(), 2000);

    const int report = UserReport();
    ASSERT_GT(report, 0);
    ShowDoc(report);
    InsertUnder50WeightedByGender();
    // Insert > Banner: the select's forms, then 2D on the gender and on the
    // region, each item filtered by the select.
    Step(kInsertBanner, [&](Script& s) {
        s.Dialog(CBannerDlg::kTemplateId, [](pui::TopWnd& w) {
            pui::Dialog& d = *w.AsDialog();
            d.Item(CBannerDlg::kName).SetText("Gender and region");
            for (int q = 0; q <= 2; ++q) {
                if (q > 0) {
                    EXPECT_TRUE(d.Press(CBannerDlg::kAdd));
                    EXPECT_TRUE(d.Press(CBannerDlg::kKind2D));
                    pui::Control& c = d.Item(2361); // a 2D item crosstabs by its inner part
                    for (int i = 0; i < c.GetCount(); ++i)
                        if (c.GetItemData(i) == q) EXPECT_TRUE(c.Choose(i));
                }
                ChooseText(d.Item(CBannerDlg::kFsCombo), "Under 50");
            }
            d.Press(pui::kIdOk);
        });
    });
    ASSERT_FALSE(HasFailure());
    // The new select and banner change what reports count: the report
    // updates after the next save.
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "How satisfied are you?", "", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1243) {
            EXPECT_TRUE(p->Item(3472).Click());
            ChooseText(p->Item(2332), "Gender and region");
            if (!p->IsItemChecked(2393)) EXPECT_TRUE(p->Item(2393).Click());
        }
        if (p->TemplateId() == 1242 && !p->IsItemChecked(2380)) EXPECT_TRUE(p->Item(2380).Click());
    });
    InsertFigure(kTable, "How satisfied are you?", "Your region", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1242 && !p->IsItemChecked(3351)) EXPECT_TRUE(p->Item(3351).Click());
    });
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Weighted.pdf");

    // The banner's columns: the select's forms, the two genders, the four
    // regions; per column the weighted counts of the ratings and their base.
    double cells[7][6] = {}, bases[7] = {}, sums[7] = {};
    for (const auto& [f, weight] : Under50(forms)) {
        if (f->rating < 1 || f->rating > 5) continue;
        for (int c : {0, f->gender, 2 + f->region}) {
            cells[c][f->rating] += weight;
            bases[c] += weight;
            sums[c] += weight * f->rating;
        }
    }
    const size_t banner = printed.find("Under 50");
    ASSERT_NE(banner, std::string::npos) << printed;
    // The crosstab's rows follow the last "Frequencies:".
    const size_t crosstab = printed.rfind("Frequencies:");
    ASSERT_GT(crosstab, printed.find("Frequencies:", banner)) << printed;
    const std::string table = printed.substr(banner, crosstab - banner);
    for (int r = 1; r <= 5; ++r) {
        const std::vector<double> shown = NumbersAfter(table, "Rated " + std::to_string(r), 0);
        ASSERT_EQ(shown.size(), 14u) << table; // percent and count per column
        for (int c = 0; c < 7; ++c) {
            EXPECT_NEAR(shown[size_t(2 * c)], 100 * cells[c][r] / bases[c], 0.051)
                << "rating " << r << " column " << c;
            EXPECT_NEAR(shown[size_t(2 * c + 1)], cells[c][r], 0.051)
                << "rating " << r << " column " << c;
        }
    }
    const std::vector<double> totals = NumbersAfter(table, "Totals", 0);
    const std::vector<double> means = NumbersAfter(table, "Mean", 0);
    ASSERT_EQ(totals.size(), 14u) << table;
    ASSERT_EQ(means.size(), 7u) << table;
    for (int c = 0; c < 7; ++c) {
        EXPECT_NEAR(totals[size_t(2 * c + 1)], bases[c], 0.051) << "column " << c;
        EXPECT_NEAR(means[size_t(c)], sums[c] / bases[c], 0.0051) << "column " << c;
    }

    // The medians of the ratings by region, from the counts: within the
    // rating j where the running count passes half, j - 0.5 plus the rest
    // of the half over the rating's count.
    int counts[5][6] = {};
    for (const FORM& f : forms)
        if (f.rating >= 1 && f.rating <= 5) ++counts[f.region][f.rating];
    const std::vector<double> medians = NumbersAfter(printed, "Median", crosstab);
    ASSERT_EQ(medians.size(), 4u) << printed.substr(crosstab);
    for (int g = 1; g <= 4; ++g) {
        int all = 0;
        for (int r = 1; r <= 5; ++r)
            all += counts[g][r];
        double cum = 0, median = 0;
        for (int r = 1; r <= 5; ++r) {
            if (cum + counts[g][r] > all / 2) {
                median = r - 0.5 + (all * 0.5 - cum) / counts[g][r];
                break;
            }
            cum += counts[g][r];
        }
        EXPECT_NEAR(medians[size_t(g - 1)], median, 0.0051) << kRegions[g - 1];
    }

    // Saved and opened again: the same numbers.
    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ShowDoc(report);
    EXPECT_EQ(PrintReport("Again.pdf"), printed);
    const bool changed = Proj_IsChanged(0);
    Step(kFileExit, [&](Script& s) {
        if (changed) s.MsgBox(pui::kIdYes);
    });
}

// A report laid out and paged through, then set to report on each region:
// the layout shows its first step and the step window says so; ">" goes on
// to the second; every page of the steps paints (a crosstab's chi-square row
// painted from the layout of the report before its steps ended the program);
// the step window stands clear of the frame's bars. Saved and opened again,
// the report shows the step its window shows.
TEST_F(AnswersReport, ReportOnOverAReportLaidOutShowsItsFirstStep) {
    const std::string path = root + "/docs/Paged.zq5";
    const int report = GeneratedProject(path);
    ASSERT_GT(report, 0);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "How satisfied are you?", "",
                 [](pui::PropertyPage* p) { CrosstabOverallFirst(p, "Your gender"); });
    // Its label column narrow: the answers' labels wrap, in the order of
    // their counts, which differs from step to step.
    InsertFigure(kTable, "Which media do you use?", "Your region", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1245) p->Item(4224).SetText("0.5");
    });
    InsertFigure(kTable, "Your gender", "Your region");
    ASSERT_FALSE(HasFailure());
    PageThrough(report);
    ReportOnQuestion("Your region");
    ASSERT_FALSE(HasFailure());
    auto* stepWnd = dynamic_cast<CRptOnStep*>(static_cast<pui::Wnd*>(Doc(report)->sideWnd));
    ASSERT_NE(stepWnd, nullptr);
    const auto laidOutFor = [&](int step) {
        std::string missing;
        for (int t = 1; t <= Doc(report)->body->count; ++t) {
            TILE_REF r;
            Tile_GetRef(Doc(report)->body, &r, t, nullptr);
            if (!FigTile_HasStep(&r, step)) missing += std::to_string(t) + " ";
        }
        return missing;
    };
    const auto expectStep = [&](int step) {
        const REPORT_ON* r = RptOn_OfDocument(Doc(report));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->curStep, step);
        EXPECT_EQ(r->stepCount, 4);
        EXPECT_EQ(stepWnd->Item(CRptOnStep::kStepList).GetCurSel(), step - 1);
        EXPECT_EQ(laidOutFor(step), "") << "figures not laid out for step " << step;
    };
    expectStep(1);
    const pui::Rect area = Frame()->ChildAreaRect();
    EXPECT_GE(stepWnd->GetRect().top, area.top) << "over the frame's bars";
    PageThrough(report);
    Act([&] { EXPECT_TRUE(stepWnd->Item(CRptOnStep::kNext).Click()); });
    expectStep(2);
    PageThrough(report);
    ASSERT_FALSE(HasFailure());

    Step(kFileSave);
    Step(kFileClose);
    Step(kFileOpen, [&](Script& s) { s.OpenFile(path); });
    ShowDoc(report);
    stepWnd = dynamic_cast<CRptOnStep*>(static_cast<pui::Wnd*>(Doc(report)->sideWnd));
    ASSERT_NE(stepWnd, nullptr);
    PageThrough(report);
    expectStep(1);
}

// Crosstabs with the Overall column first, as a new crosstab has it: the
// chi-square significance is the crosstab's, as computed here in double
// from the forms, unweighted and through a select weighted by gender. The
// Sample Weights dialog shows a sample percent and the target it starts
// from alike, as a calculator rounds them.
TEST_F(AnswersReport, ChiSquareOfACrosstabWithOverallFirst) {
    const int report = GeneratedProject(root + "/docs/ChiSquare.zq5");
    ASSERT_GT(report, 0);
    std::vector<std::string> sample, target;
    InsertUnder50WeightedByGender(&sample, &target);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "How satisfied are you?", "",
                 [](pui::PropertyPage* p) { CrosstabOverallFirst(p, "Your gender"); });
    InsertFigure(kTable, "How satisfied are you?", "",
                 [](pui::PropertyPage* p) { CrosstabOverallFirst(p, "Your gender", "Under 50"); });
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("ChiSquare.pdf");

    const std::vector<FORM> forms = Generate(400);
    double cells[6][3] = {}, weighted[6][3] = {};
    for (const FORM& f : forms)
        if (f.rating >= 1 && f.rating <= 5) cells[f.rating][f.gender] += 1;
    const auto under = Under50(forms);
    long long genders[3] = {};
    for (const auto& [f, weight] : under) {
        ++genders[f->gender];
        if (f->rating >= 1 && f->rating <= 5) weighted[f->rating][f->gender] += weight;
    }
    const size_t second = printed.find("ChiSq Significance");
    ASSERT_NE(second, std::string::npos) << printed;
    EXPECT_EQ(Joined(LineAfter(printed, "ChiSq Significance")), ChiLevel(ChiSquare(cells)))
        << "chi-square " << ChiSquare(cells) << " in " << printed;
    EXPECT_EQ(Joined(LineAfter(printed, "ChiSq Significance", second + 1)),
              ChiLevel(ChiSquare(weighted)))
        << "weighted chi-square " << ChiSquare(weighted);

    ASSERT_EQ(sample.size(), 2u);
    ASSERT_EQ(target.size(), 2u);
    for (int g = 1; g <= 2; ++g) {
        EXPECT_EQ(sample[size_t(g - 1)], Rounded(100 * genders[g], (long long)under.size(), 2));
        EXPECT_EQ(target[size_t(g - 1)], sample[size_t(g - 1)]);
    }
}

// Figures as a calculator gives them: percents of 400 forms at one decimal,
// whose odd counts end in an exact half, round it away from zero; an income
// mean whose sum a float cannot hold shows its third decimal as the exact
// sum gives it, its standard deviation as double precision gives it; the
// total row of a question of several answers a form shows no 100% its
// answers' percents overrun.
TEST_F(AnswersReport, PrintedFiguresRoundAsACalculatorDoes) {
    {
        Script s;
        ASSERT_TRUE(Start());
    }
    ShowDoc(1);
    ImportQuestionnaire();
    Step(kFileSaveAs, [&](Script& s) { s.SaveFile(root + "/docs/Rounding.zq5"); });
    std::vector<FORM> forms = Generate(400);
    long long sum = 0;
    for (size_t i = 0; i < forms.size(); ++i) {
        forms[i].age = std::to_string(60000 + int(i * 7919 % 2000));
        sum += std::stoll(forms[i].age);
    }
    // An odd sum over 400 forms: the mean's fourth decimal is a 5.
    if (sum % 2 == 0) forms[0].age = std::to_string(std::stoll(forms[0].age) + 1), ++sum;
    ImportComma(WriteFile("incomes.csv", Csv(forms)));
    ASSERT_EQ(Ans_GetFormCount(), 400);
    const int report = UserReport();
    ASSERT_GT(report, 0);
    ShowDoc(report);
    SetReportDecimals(1, 3);
    Step(kFileSave);
    Step(kFigureTiles);
    InsertFigure(kTable, "Your region", "", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1242 && !p->IsItemChecked(2380)) EXPECT_TRUE(p->Item(2380).Click());
    });
    InsertFigure(kTable, "Your age", "", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1255) {
            EXPECT_TRUE(p->Item(3421).Click()); // number bins of a width
            p->Item(3422).SetText("500");
        }
        if (p->TemplateId() == 1242)
            for (int id : {2398, 3436}) // mean, standard deviation
                if (!p->IsItemChecked(id)) EXPECT_TRUE(p->Item(id).Click());
    });
    InsertFigure(kTable, "Which media do you use?", "", [](pui::PropertyPage* p) {
        if (p->TemplateId() == 1242 && !p->IsItemChecked(2380)) EXPECT_TRUE(p->Item(2380).Click());
    });
    ASSERT_FALSE(HasFailure());
    const std::string printed = PrintReport("Rounding.pdf");

    long long regions[5] = {};
    double sumSq = 0;
    for (const FORM& f : forms) {
        ++regions[f.region];
        const double v = std::stod(f.age);
        sumSq += v * v;
    }
    bool halves = false;
    for (int r = 1; r <= 4; ++r) {
        halves = halves || regions[r] % 4 == 1; // a quarter percent that printf rounds to even
        EXPECT_EQ(LineAfter(printed, kRegions[r - 1]),
                  (std::vector<std::string>{Rounded(100 * regions[r], 400, 1) + "%",
                                            std::to_string(regions[r])}))
            << kRegions[r - 1];
    }
    EXPECT_TRUE(halves) << "no region's percent ends in a half that rounds up";
    const size_t ages = printed.find("Your age");
    ASSERT_NE(ages, std::string::npos) << printed;
    EXPECT_EQ(LineAfter(printed, "Mean", ages), std::vector<std::string>{Rounded(sum, 400, 3)});
    const double sd = std::sqrt((sumSq - double(sum) * double(sum) / 400) / 399);
    EXPECT_EQ(LineAfter(printed, "Std Dev", ages), std::vector<std::string>{Fixed(sd, 3)});
    const size_t media = printed.find("Which media do you use?");
    ASSERT_NE(media, std::string::npos) << printed;
    EXPECT_EQ(LineAfter(printed, "Totals", media), (std::vector<std::string>{"*", "*"}))
        << printed.substr(media);
}

} // namespace
