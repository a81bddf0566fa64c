// Delimited exports read back by the readers users open them with: pandas
// (read_csv in Windows-1252) and PSPP (GET DATA /TYPE=TXT in a batch run).
// Each reader's table is written out as cells separated by 0x1F and rows by
// 0x1E, in Windows-1252, and compared with what the forms hold. A reader
// that is not installed skips its test with a message.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "export_fixture.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

bool Runs(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The Debian python3 that tools/setup installs pandas for, else the first
// on the path that has it.
std::string PythonWithPandas() {
    for (const char* p : {"/usr/bin/python3", "python3"})
        if (Runs(std::string(p) + " -c 'import pandas'")) return p;
    return "";
}

Table ReadCells(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Table t;
    size_t row = 0;
    while (row < all.size()) {
        size_t end = all.find('\x1e', row);
        if (end == std::string::npos) end = all.size();
        std::vector<std::string> cells;
        size_t at = row;
        while (true) {
            const size_t next = all.find('\x1f', at);
            if (next == std::string::npos || next > end) {
                cells.push_back(all.substr(at, end - at));
                break;
            }
            cells.push_back(all.substr(at, next - at));
            at = next + 1;
        }
        t.push_back(cells);
        row = end + 1;
    }
    return t;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Writes the rows of a csv module reader (or of a DataFrame) as cells.
constexpr const char* kEmit = R"(
def emit(rows, path):
    with open(path, 'wb') as f:
        f.write(b'\x1e'.join(b'\x1f'.join(str(c).encode('cp1252') for c in r) for r in rows))
)";

class ReadBack : public ExportTest {
protected:
    std::string Export(bool tab) { return ExportDelimited(tab, tab ? "back.txt" : "back.csv"); }
    // What the forms hold, with the names record as the first row.
    static Table Expected(const std::vector<FormAnswers>& forms) {
        Table t = {{"FNUM", "Q01", "Q02", "Q03", "Q03O", "Q04", "Q05", "Q06"}};
        const char* rating[] = {"4", "na", "1"};
        const char* boxes[] = {"1; 3; ot", "", "2"};
        const char* number[] = {"12.5", "", "-3.0"};
        const char* date[] = {"3/4/2026", "", ""};
        const char* rank[] = {"2", "", "1"};
        for (size_t i = 0; i < forms.size(); ++i)
            t.push_back({std::to_string(i + 1), rating[i], forms[i].written, boxes[i],
                         forms[i].other ? forms[i].other : "", number[i], date[i], rank[i]});
        return t;
    }
};

TEST_F(ReadBack, PandasReadsTheCommaAndTabDelimitedFiles) {
    const std::string python = PythonWithPandas();
    if (python.empty())
        GTEST_SKIP() << "pandas is not installed (tools/setup installs python3-pandas)";
    AddForms(SampleForms());
    const Table want = Expected(SampleForms());
    for (bool tab : {false, true}) {
        SCOPED_TRACE(tab ? "tab" : "comma");
        const std::string file = Export(tab), cells = Path("pandas.cells");
        const std::string script = Path("read.py");
        WriteFile(script,
                  std::string("import pandas, sys\n") + kEmit +
                      "df = pandas.read_csv(sys.argv[1], sep=sys.argv[2], encoding='cp1252', "
                      "dtype=str, keep_default_na=False)\n"
                      "emit([list(df.columns)] + df.values.tolist(), sys.argv[3])\n");
        ASSERT_EQ(std::system((python + " " + script + " " + file + " '" + (tab ? "\t" : ",") +
                               "' " + cells)
                                  .c_str()),
                  0);
        EXPECT_EQ(ReadCells(cells), want);
    }
}

// PSPP's delimited reader ends a case at the end of a line, inside quotes
// too, so its forms hold no line breaks.
TEST_F(ReadBack, PsppReadsTheCommaAndTabDelimitedFiles) {
    if (!Runs("pspp --version"))
        GTEST_SKIP() << "PSPP is not installed (tools/setup installs pspp)";
    std::vector<FormAnswers> forms = SampleForms();
    forms[1].written = "two, \"quoted\" \xE0 la";
    AddForms(forms);
    Table want = Expected(forms);
    want[1][6] = "3/4/2026"; // PSPP keeps strings without their trailing blanks
    for (bool tab : {false, true}) {
        SCOPED_TRACE(tab ? "tab" : "comma");
        const std::string file = Export(tab), out = Path("pspp.csv"), cells = Path("pspp.cells");
        const std::string syntax = Path("read.sps");
        WriteFile(syntax, "GET DATA /TYPE=TXT /FILE='" + file +
                              "' /ENCODING='windows-1252' /ARRANGEMENT=DELIMITED /FIRSTCASE=2"
                              " /DELIMITERS=\"" +
                              (tab ? "\\t" : ",") +
                              "\" /QUALIFIER='\"' /VARIABLES=FNUM F8.0 Q01 A10 Q02 A60 Q03 A20 "
                              "Q03O A20 Q04 A10 Q05 A20 Q06 A10.\n"
                              "SAVE TRANSLATE /OUTFILE='" +
                              out + "' /TYPE=CSV /REPLACE /FIELDNAMES /CELLS=VALUES.\n");
        ASSERT_EQ(std::system(("cd " + dir + " && pspp -b " + syntax + " >pspp.log 2>&1").c_str()),
                  0)
            << ReadText(Path("pspp.log"));
        const std::string script = Path("cells.py");
        WriteFile(script, std::string("import csv, sys\n") + kEmit +
                              "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8', "
                              "newline='')))\n"
                              "emit(rows, sys.argv[2])\n");
        ASSERT_EQ(std::system(("python3 " + script + " " + out + " " + cells).c_str()), 0);
        EXPECT_EQ(ReadCells(cells), want) << ReadText(Path("pspp.log"));
    }
}

} // namespace
