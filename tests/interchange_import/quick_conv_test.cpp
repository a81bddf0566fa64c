// The quick field readers of a pending delimited import against the whole
// way: one generated comma file with a field for every answer kind, its
// cells good and bad texts of each, imported once with the readers off and
// once with them on. The two imports store the same answers and log the
// same problems.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "answers/ans_access.h"
#include "import_fixture.h"
#include "interchange/imp_conv.h"
#include "interchange/imp_map.h"
#include "interchange/imp_scan.h"
#include "project/projhist.h"
#include "project/project.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "report/rpt_util.h"

namespace {

// Builds a range bound in the form of a stored answer: the calendar date goes into one value, and
// the day Scale_AnsDay gives for it is put into the second, which is returned.
DATETIME_ANS Day(int day, int month, int year) {
    DATETIME_ANS d{}, v{};
    Scale_SetDate(&d, day, month, year);
    Scale_PutAns(&v, Scale_AnsDay(&d), 0, true);
    return v;
}

// The date format is exactly four bytes, copied without a terminator. The array reference makes a
// longer list fail to compile. The first time byte is cleared so that no time format follows the
// date.
void SetDateFmt(SCALE_RCD& s, const char (&fmt)[4]) {
    std::memcpy(s.dtFmt.date, fmt, 4);
    s.dtFmt.time[0] = 0;
}

// A field's texts: the plain ones a reader takes, the ones it leaves to the
// whole way, the ones no conversion takes. Each record takes one of these
// or a made plain value.
struct FieldKind {
    // The number AddScale returned; SetUp makes one question on it.
    int scale;
    std::vector<std::string> texts;
    // A plain function pointer, so the generators assigned to it must be lambdas without captures.
    std::string (*made)(std::mt19937& g);
};

// Both ends are included.
std::string Pick(std::mt19937& g, int from, int to) {
    return std::to_string(std::uniform_int_distribution<int>(from, to)(g));
}

// Quotes a cell only when it holds a comma, a quote or a line break, and doubles the quotes
// inside: say "hi" becomes "say ""hi""". Other texts go out bare, padding blanks and tabs
// included, so the import sees them as listed.
std::string Csv(const std::string& t) {
    if (t.find_first_of(",\"\r\n") == std::string::npos) return t;
    std::string q = "\"";
    for (char c : t)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// SetUp adds one question for each entry of kinds, File writes a column for each, and Import feeds
// column f + 1 to questions[f]. The two vectors must therefore stay in the same order. Stored then
// reads back single answers for the comparison.
class QuickConvTest : public ImportRunTest {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        // Used by both number questions. -1001 and 100001 lie one step outside the range -1000 to
        // 100000 that the second of them sets; the first sets no range.
        const std::vector<std::string> numbers = {
            "12",   "-7",    "3.25",   "0",     "-0",          ".5",
            "5.",   "+5",    "1,234",  "$12",   "(3)",         "12%",
            "1e3",  "1E-2",  "12 34",  " 42 ",  "abc",         "12a",
            "--3",  "3.4.5", "0012",   "-",     "1234567.891", std::string(41, '9'),
            "1e39", "-1001", "100001", "\"7\"", "7\t"};
        // Shared by ratings, checkboxes and the ranked question, so one text can be good for one
        // and bad for another: 6 fits the rating from 0 to 10 but not the one from 1 to 5, and 3
        // names the box that takes no answer in the first checkbox question.
        const std::vector<std::string> codes = {
            "0",   "1",    "3",   "5",    "6",   "10",  "11",    "-1",  "2.5", "7.0", "03",
            "00",  "na",   "NA",  "xn",   "Xn",  "ot",  "OT",    "999", "253", "254", "255",
            "256", "1000", " 4 ", "four", "4;5", "2,3", "\"2\"", "2 3", "9"};
        // Besides odd separators and missing parts, these hold days that do not exist, such as
        // 2/30/2000, and the leap year pair 2/29/2000, which exists, and 2/29/1900, which does
        // not. 1/1/1990 is the lower bound of the third date question, and 1/1/2031 is one day
        // past its upper bound.
        const std::vector<std::string> dates = {
            "1/2/2003",   "12/31/1999",   "2/30/2000",      "13/1/2000", "0/1/2000",  "1/0/2000",
            "1-2-2003",   "1.2.2003",     "1,2,2003",       "1/2-2003",  "1/2",       "1/2/3/4",
            "Jan/2/2003", "1 / 2 / 2003", "01/02/2003",     "1/2/03",    "1/2/1979",  "1/2/20031",
            "//",         "1//2003",      "1/2/2003 10:00", "2/29/2000", "2/29/1900", "1/2/150",
            "3/4/2080",   "1/2/1985",     "12/31/2079",     "1/1/1990",  "1/1/2031",  "1/2/2003/"};
        // The long texts of 150, 201, 300 and 202 characters try different lengths, one with a
        // semicolon near its start. The last entry holds single bytes above 127 that are not valid
        // UTF-8.
        const std::vector<std::string> texts = {"hello",
                                                "a, b",
                                                "x;y",
                                                "  padded  ",
                                                "quoted, comma",
                                                "say \"hi\"",
                                                "tab\tin",
                                                "999",
                                                "na",
                                                std::string(150, 'w'),
                                                std::string(201, 'l'),
                                                std::string(300, 'm'),
                                                "a;" + std::string(200, 'p'),
                                                "line\r\nbreak",
                                                "\xE9t\xE9"};
        // A whole part from -999 to 99999, about half of the time followed by a point and a number
        // from 0 to 99, such as 512.7.
        auto number = [](std::mt19937& g) {
            return Pick(g, -999, 99999) + (g() % 2 ? "." + Pick(g, 0, 99) : "");
        };
        // 11 and 12 are past the top of both ratings, so made values give mismatches as well.
        auto code = [](std::mt19937& g) { return Pick(g, 0, 12); };
        // The first part reaches 13, which is no month, and the second reaches 31, which is no
        // month either once it passes 12. Whichever of the two a format reads as the month, some
        // dates fail. The years also run past both ends of the 1990 to 2030 range.
        auto date = [](std::mt19937& g) {
            return Pick(g, 1, 13) + "/" + Pick(g, 1, 31) + "/" + Pick(g, 1975, 2035);
        };
        // Only 400 different texts for thousands of records, so the same written answer comes up
        // many times.
        auto text = [](std::mt19937& g) { return "answer " + Pick(g, 1, 400); };
        // Each entry is a scale, its listed texts and its generator. Questions of the same type
        // share a list but differ in range, format or flags, so the same texts are judged by
        // different settings.
        kinds = {
            {AddScale(SC_NUMBERS), numbers, number},
            {AddScale(SC_NUMBERS,
                      [](SCALE_RCD& s) {
                          s.numMin = -1000;
                          s.numMax = 100000;
                      }),
             numbers, number},
            {AddScale(SC_RATING,
                      [](SCALE_RCD& s) {
                          s.rateMin = 0;
                          s.rateMax = 10;
                          s.flags |= kScHasNa;
                      }),
             codes, code},
            {AddScale(SC_RATING,
                      [](SCALE_RCD& s) {
                          s.rateMin = 1;
                          s.rateMax = 5;
                      }),
             codes, code},
            {AddScale(SC_CHECKBOX,
                      [](SCALE_RCD& s) {
                          s.boxCount = 5;
                          s.flags |= kScHasNa;
                          s.boxes->flags |= kBoxOther;
                          void* na = nullptr;
                          rptutil::U()->ShoAlloc(&na, 32);
                          // Box n has bit n - 1, so box 3 is 1 << 2 = 4 in the first byte.
                          static_cast<uint8_t*>(na)[0] = 1 << 2; // box 3 takes no answer
                          s.boxes->noAnswer = static_cast<uint8_t*>(na);
                      }),
             codes, code},
            {AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 4; }), codes, code},
            {AddScale(SC_RANK,
                      [](SCALE_RCD& s) {
                          Scale_SetRankCount(&s, 3);
                          s.flags |= kScHasNa;
                      }),
             codes, code},
            {AddScale(SC_DATETIME,
                      [](SCALE_RCD& s) {
                          SetDateFmt(s, {'/', 'd', 'a', 'i'});
                      }),
             dates, date},
            {AddScale(SC_DATETIME,
                      [](SCALE_RCD& s) {
                          SetDateFmt(s, {'/', 'a', 'd', 'h'});
                      }),
             dates, date},
            {AddScale(SC_DATETIME,
                      [](SCALE_RCD& s) {
                          SetDateFmt(s, {'-', 'e', 'b', 'i'});
                          s.dtMin = Day(1, 1, 1990);
                          s.dtMax = Day(31, 12, 2030);
                      }),
             dates, date},
            {AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x80; }), texts, text},
            {AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x100; }), texts, text},
            {AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x180; }), texts, text},
            {AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x80 | 1u << 11; }), texts, text},
        };
        // Added in the order of kinds, which the field numbers in Import rely on.
        for (FieldKind& k : kinds)
            questions.push_back(AddQst(k.scale));
        // The questions are saved before the first import, whose own save then only has to
        // complete that import.
        pui::testing::Script s;
        ASSERT_EQ(Save(project), 1);
    }

    // Makes the file text: a row of names f1, f2 and so on, then the records. The generator has a
    // fixed seed, so a failure can be repeated with the same standard library.
    std::string File(int records) {
        std::mt19937 g(124);
        std::string out;
        for (size_t f = 0; f < kinds.size(); ++f)
            out += (f ? "," : "") + ("f" + std::to_string(f + 1));
        out += "\r\n";
        for (int r = 0; r < records; ++r) {
            for (size_t f = 0; f < kinds.size(); ++f) {
                const FieldKind& k = kinds[f];
                // Drawn from twice the number of listed texts, so listed and made values are
                // equally likely. With the 15 written texts pick runs from 0 to 29: 0 to 14 take a
                // listed text, 15 to 29 call the generator.
                const size_t pick = g() % (2 * k.texts.size());
                const std::string t = pick < k.texts.size() ? k.texts[pick] : k.made(g);
                // About one cell in twenty is left empty, whatever was picked for it.
                out += (f ? "," : "") + Csv(g() % 20 ? t : "");
            }
            out += "\r\n";
        }
        return out;
    }

    // Imports the file into the project and saves it; the log's field lines
    // (the rest says how many forms there were before).
    std::string Import(const std::string& path) {
        IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, path);
        EXPECT_EQ(Imp_OpenSource(r, nullptr, 0), 0);
        // The load comes before the assignments, because it fills the working map and the
        // per-question settings that they and the run use.
        ImpMaps_Load(ImpMaps_Project(), r, 0, 0);
        r->working.flags |= 1u << IMP_MAP_FIRST_SHIFT;
        uint8_t used[16] = {};
        // Fields are typed as text and count from 1, so questions[0] gets "1".
        for (size_t f = 0; f < questions.size(); ++f)
            EXPECT_EQ(Imp_AssignField(r, questions[f], 0, 0, std::to_string(f + 1).c_str(), used),
                      0);
        std::string a, b;
        EXPECT_EQ(Imp_Run(r, nullptr, 0, &a, &b), 0) << LogText(r);
        {
            // The run only leaves the import pending; this save completes it and puts its log into
            // the history.
            pui::testing::Script s;
            EXPECT_EQ(Save(project), 1);
        }
        // Takes the finished run off the pending place, so that the next import starts with none
        // there.
        EXPECT_EQ(Imp_TakePending(), r);
        const PROJ_HISTORY* h = Proj_History(Proj_Get());
        // The newest entry is the last one. On the second import the history already holds the
        // first import's log.
        const char* log = h && h->importCount ? h->imports[h->importCount - 1].log : nullptr;
        const std::string text = log ? log : "";
        const std::string head = "IMPORT FIELD\tINTO\tMISMATCHES\r\n\r\n";
        const size_t at = text.find(head);
        if (at == std::string::npos) return "";
        // The search starts behind the heading because the heading itself ends in a blank line;
        // from its start, the cut would hold no field lines. Without a later blank line the rest
        // of the log is taken.
        const size_t end = text.find("\r\n\r\n", at + head.size());
        return text.substr(at, end == std::string::npos ? end : end - at);
    }

    // The stored answer of question q's part 0 of form n: a written answer's
    // text (a pooled one's cell is its place in the saved file), else the
    // cell's bytes.
    std::string Stored(int q, int n) {
        // The words in front keep the cases apart: a written answer that reads "none" gives "text
        // none", while a missing answer gives "none". A positive result is an error, a negative
        // one no answer.
        const SCALE_RCD* sc = Qst_GetScale(Qst_ProjectStore(), q);
        if (sc && Scale_Kind(sc) == SC_WRITTEN) {
            const char* t = nullptr;
            const int rc = Ans_GetAnsText(q, 0, n, -1, &t);
            if (rc > 0) return "error " + std::to_string(rc);
            return rc < 0 ? "none" : "text " + std::string(t ? t : "");
        }
        // Cleared first, so that bytes the call does not write compare equal between two forms.
        uint8_t v[32] = {};
        int isText = 0;
        const int rc = Ans_GetRawAns(q, 0, n, v, &isText, 0);
        if (rc > 0) return "error " + std::to_string(rc);
        if (rc < 0) return "none";
        // The cell then holds a pointer to the text instead of a value. It is copied out with
        // memcpy because the byte array need not be aligned for a pointer.
        if (isText) {
            const char* t = nullptr;
            std::memcpy(&t, v, sizeof t);
            return "text " + std::string(t ? t : "");
        }
        // The length is given explicitly, since a cell can hold zero bytes that would end a C
        // string early.
        return std::string(reinterpret_cast<const char*>(v), sc ? sc->ansSize : 0);
    }

    std::vector<FieldKind> kinds;
    std::vector<int> questions;
};

TEST_F(QuickConvTest, TheReadersStoreWhatTheWholeWayStores) {
    // Enough records for each listed text to turn up: with the longest list, 31 texts, one text is
    // drawn about 3000 / 62 = 48 times per column, less the cells left empty.
    constexpr int kRecords = 3000;
    const std::string path = WriteSource("kinds.csv", File(kRecords));
    Imp_UseQuickReaders(0);
    const std::string wholeWay = Import(path);
    // Switched on again before the first ASSERT, which could leave the test early and keep the
    // readers off for the tests after it.
    Imp_UseQuickReaders(1);
    ASSERT_EQ(Ans_GetFormCount(), kRecords);
    // The same file goes in a second time, so forms 1 to 3000 come from the whole way and 3001 to
    // 6000 from the quick readers.
    const std::string quick = Import(path);
    ASSERT_EQ(Ans_GetFormCount(), 2 * kRecords);
    // Every field has problems to log, and both logs give the same.
    for (size_t f = 0; f < questions.size(); ++f)
        EXPECT_NE(
            wholeWay.find("\r\n" + std::to_string(f + 1) + "\tQ" + std::to_string(questions[f])),
            std::string::npos)
            << wholeWay;
    // Together with the loop above, this keeps the comparison below from passing on two empty
    // logs.
    EXPECT_NE(wholeWay.find(" mismatches (1st @ "), std::string::npos) << wholeWay;
    EXPECT_EQ(quick, wholeWay);
    int differ = 0;
    // Stops after the first record that brings the count to ten, so that a broad failure does not
    // flood the output. The fields of that record are still finished.
    for (int n = 1; n <= kRecords && differ < 10; ++n)
        for (int q : questions) {
            const std::string want = Stored(q, n), got = Stored(q, kRecords + n);
            if (got == want) continue;
            // Form n comes from record n + 1, because record 1 holds the names.
            ADD_FAILURE() << "record " << n + 1 << " Q" << q;
            ++differ;
        }
}

} // namespace
