// The import driver: making runs, typed import fields, record stepping and
// field numbers, the log head, and a file import completed by the project
// save (its log in the saved history) or dropped when the save fails.
#include <string>

#include "answers/ans_access.h"
#include "import_fixture.h"
#include "interchange/imp_map.h"
#include "interchange/imp_scan.h"
#include "project/projhist.h"
#include "project/project.h"

namespace {

class ImpRunTest : public ImportRunTest {
protected:
    // A comma file of five fields and three records, opened.
    IMPORT_RUN* Comma() {
        int rc = 0;
        IMPORT_RUN* r =
            Opened(IMP_KIND_DELIMITED, "five.csv", "a,b,c,d,e\r\n1,2,3,4,5\r\n6,7,8,9,10\r\n", &rc);
        EXPECT_EQ(rc, 0);
        if (r) ClearQstSettings(r);
        return r;
    }
    // The comma file imported with field 4 feeding question 4: pending.
    IMPORT_RUN* FileImported() {
        IMPORT_RUN* r = Comma();
        uint8_t used[8] = {};
        EXPECT_EQ(Imp_AssignField(r, 4, 0, 0, "4", used), 0);
        std::string a, b;
        EXPECT_EQ(Imp_Run(r, nullptr, 0, &a, &b), 0);
        EXPECT_EQ(History()->importCount, 1);
        return r;
    }
    PROJ_HISTORY* History() { return Proj_History(Proj_Get()); }
};

TEST_F(ImpRunTest, RunsAreMadeForEveryKindButFixedField) {
    for (int kind : {0, 4, 11}) {
        IMPORT_RUN* r = nullptr;
        Imp_NewRun(&r, kind, 0);
        EXPECT_EQ(r, nullptr) << kind;
        EXPECT_EQ(TakeError(), 0xD005) << kind;
    }
    IMPORT_RUN* tab = NewRun(IMP_KIND_DELIMITED, "", 1);
    EXPECT_STREQ(tab->kindName, "Tab-Delimited ASCII");
    EXPECT_EQ(tab->flags & 0xFFFF,
              3u | IMP_RUN_TAB | IMP_RUN_DELIMITED | IMP_RUN_NAMES_FIRST | IMP_RUN_TABLE);
    EXPECT_EQ(NewRun(IMP_KIND_DISKVANE, "")->flags & 0xFFFF, 9u | IMP_RUN_OWN_QSTNR | IMP_RUN_SDF);
    EXPECT_STREQ(Imp_KindShortName(3, 1), "Tab-Delimited");
    EXPECT_STREQ(Imp_KindShortName(0, 0), "<Pick One>");
}

TEST_F(ImpRunTest, TypedImportFields) {
    IMPORT_RUN* r = Comma();
    ASSERT_EQ(r->fieldCount, 5);
    struct Case {
        int question;
        const char* text;
        int rc;
        int field; // assigned afterwards, 0 none
        uint16_t marks;
    } cases[] = {
        {3, "3S", 0, 3, IMP_FLD_S_MARK},  // multi-answer checkbox
        {1, "2S", -3, 0, 0},              // a rating takes no S
        {1, "2RR", -1, 0, 0},             // one R at most
        {1, "0", -1, 0, 0},               // fields count from 1
        {1, "6", -4, 0, 0},               // past the field count
        {4, "3", -2, 0, 0},               // field 3 is question 3's
        {4, " Auto ", 0, 0, 0},           // no field
        {4, "4 r", 0, 4, IMP_FLD_R_MARK}, // blanks pass
        {4, "x", -1, 0, 0},
    };
    uint8_t used[8] = {};
    for (const Case& c : cases) {
        EXPECT_EQ(Imp_AssignField(r, c.question, 0, 0, c.text, used), c.rc) << c.text;
        if (!c.field) continue;
        const IMPORT_FIELD& f = r->working.fields[c.field - 1];
        EXPECT_EQ(f.question, c.question) << c.text;
        EXPECT_EQ(f.flags, IMP_FLD_ASSIGNED | c.marks) << c.text;
    }
    EXPECT_TRUE(r->working.flags & IMP_MAP_HAS_R);
    EXPECT_EQ(Imp_ParseFieldText(r, 1, std::string(80, '1').c_str(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), 0xD005);
}

TEST_F(ImpRunTest, RecordSteppingAndFieldNumbers) {
    IMPORT_RUN* r = Comma();
    // Record 1 holds the names: the record pass's test rejects it; without
    // the pass every record passes.
    EXPECT_EQ(Imp_NextRecord(r, 0, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(Imp_NextRecord(r, 4, -1, 1, 1, 1, 1), 3);
    EXPECT_EQ(Imp_NextRecord(r, 3, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(Imp_NextRecord(r, 4, 0, 1, 1, 1, 1), 0);
    EXPECT_EQ(TakeError(), 0xD005);

    IMPORT_RUN* q = NewRun(IMP_KIND_PROJECT, "");
    q->fieldCount = 4;
    EXPECT_EQ(Imp_FieldIndex(q, 1, 0), 0);
    EXPECT_EQ(TakeError(), 0xD011);
    q->fieldCount = 11; // six questions and the five form fields
    EXPECT_EQ(Imp_FieldIndex(q, -1, 0), 11);
    EXPECT_EQ(Imp_FieldIndex(q, 0, 2), 9);
    EXPECT_EQ(Imp_FieldIndex(q, 4, 0), 4);
    int question = 0, part = 0;
    Imp_SplitFieldIndex(q, 11, &question, &part);
    EXPECT_EQ(question, -1);
    Imp_SplitFieldIndex(q, 10, &question, &part);
    EXPECT_EQ(question, 0);
    EXPECT_EQ(part, 3);
    Imp_SplitFieldIndex(q, 6, &question, &part);
    EXPECT_EQ(question, 6);
    EXPECT_EQ(Imp_FieldIndex(q, 0, 4), 0);
    EXPECT_EQ(TakeError(), 0xD005);
}

TEST_F(ImpRunTest, WithoutMatchupsNothingRuns) {
    IMPORT_RUN* r = Comma();
    r->log.AddStrs("kept");
    std::string a, b;
    EXPECT_EQ(Imp_Run(r, nullptr, 1, &a, &b), -11);
    EXPECT_EQ(LogText(r), "kept");
    EXPECT_STREQ(Imp_ErrorText(-11),
                 "There are no import field to survey project question matchups for transfering "
                 "answers.");
    EXPECT_EQ(Imp_Run(r, nullptr, 1, &a, nullptr), 0);
    EXPECT_EQ(TakeError(), 0xD002);
}

TEST_F(ImpRunTest, TestImportWritesTheLogHead) {
    IMPORT_RUN* r = Comma();
    uint8_t used[8] = {};
    ASSERT_EQ(Imp_AssignField(r, 1, 0, 0, "1", used), 0);
    ASSERT_EQ(Imp_AssignField(r, 3, 0, 0, "2 S", used), 0);
    std::string a, b;
    ASSERT_EQ(Imp_Run(r, nullptr, 1, &a, &b), 0);
    const std::string log = LogText(r);
    const std::string head = "Test log of Comma-Separated ASCII Import\r\n    would be on file " +
                             Path("five.csv") + " ";
    EXPECT_EQ(log.substr(0, head.size()), head);
    EXPECT_NE(log.find("\r\n   into " + project + " "), std::string::npos) << log;
    EXPECT_NE(log.find("\r\nIMPORT FIELD\tINTO\tMISMATCHES\r\n\r\n1\tQ1 [Rating] "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\r\n2 S\tQ3 [Checkbox] "), std::string::npos) << log;
    EXPECT_EQ(History()->importCount, 0);
}

TEST_F(ImpRunTest, FileImportIsCompletedByTheSave) {
    IMPORT_RUN* r = FileImported();
    EXPECT_EQ(Imp_Pending(), r);
    ASSERT_EQ(History()->importCount, 1);
    EXPECT_STREQ(History()->imports[0].text, Path("five.csv").c_str());
    EXPECT_EQ((History()->imports[0].flags >> HIST_IMP_KIND_SHIFT) & 0x1F, 3u);
    {
        pui::testing::Script s;
        ASSERT_EQ(Save(project), 1);
    }
    EXPECT_EQ(Imp_TakePending(), r);
    ASSERT_EQ(Open(project), 1);
    ASSERT_EQ(History()->importCount, 1);
    const std::string log = History()->imports[0].log ? History()->imports[0].log : "";
    EXPECT_EQ(log.rfind("Log of Comma-Separated ASCII Import\r\n    on file ", 0), 0u) << log;
    EXPECT_NE(log.find("\r\nIMPORT FIELD\tINTO\tMISMATCHES\r\n\r\n4\tQ4 [Number] "),
              std::string::npos)
        << log;
}

TEST_F(ImpRunTest, AFailedCompletionDropsTheHistoryEntry) {
    IMPORT_RUN* r = FileImported();
    ASSERT_EQ(Imp_Pending(), r);
    const Bytes before = Read(project);
    {
        pui::testing::Script s;
        s.MsgBox(pui::kIdOk); // the file error
        EXPECT_EQ(Save(Path("missing/folder/p.zq5")), 0);
    }
    EXPECT_EQ(Imp_Pending(), nullptr);
    EXPECT_EQ(History()->importCount, 0);
    EXPECT_EQ(Read(project), before);
}

// The comma and tab files an export writes import again with every answer
// as it was, the n/a box ("na") and the Other box ("ot") included.
TEST_F(ImpRunTest, DelimitedExportsImportWithEveryAnswerAsItWas) {
    AddForms(SampleForms());
    const int forms = Ans_GetFormCount();
    ASSERT_EQ(forms, 3);
    const std::vector<std::pair<int, int>> fields = {{1, 0}, {2, 0}, {3, 0}, {3, 1},
                                                     {4, 0}, {5, 0}, {6, 0}};
    for (const bool tab : {false, true}) {
        SCOPED_TRACE(tab ? "tab" : "comma");
        // Every form is exported, those imported by the pass before too.
        const int at = Ans_GetFormCount();
        const std::string file = ExportDelimited(tab, tab ? "round.txt" : "round.csv");
        IMPORT_RUN* r = NewRun(IMP_KIND_DELIMITED, file, tab);
        ASSERT_EQ(Imp_OpenSource(r, nullptr, 0), 0);
        // The sheet loads the source's own matching with the questions' settings.
        ImpMaps_Load(ImpMaps_Project(), r, 0, 0);
        r->working.flags = (r->working.flags & ~IMP_MAP_FIRST_MASK) | 1u << IMP_MAP_FIRST_SHIFT;
        uint8_t used[8] = {};
        for (size_t i = 0; i < fields.size(); ++i)
            ASSERT_EQ(Imp_AssignField(r, fields[i].first, fields[i].second, 0,
                                      std::to_string(i + 2).c_str(), used),
                      0);
        std::string a, b;
        ASSERT_EQ(Imp_Run(r, nullptr, 0, &a, &b), 0) << LogText(r);
        {
            pui::testing::Script s;
            ASSERT_EQ(Save(project), 1); // completes the import
        }
        EXPECT_EQ(Imp_TakePending(), r);
        ASSERT_EQ(Ans_GetFormCount(), 2 * at) << LogText(r);
        for (int n = 1; n <= forms; ++n)
            for (const auto& [q, part] : fields) {
                const char* was = nullptr;
                const char* now = nullptr;
                ASSERT_LE(Ans_GetAnsText(q, part, n, -1, &was), 0);
                // A line break of a written answer is stored as one CR.
                std::string before = was ? was : "";
                for (size_t k; (k = before.find("\r\n")) != std::string::npos;)
                    before.erase(k + 1, 1);
                ASSERT_LE(Ans_GetAnsText(q, part, at + n, -1, &now), 0);
                EXPECT_EQ(now ? now : "", before) << "form " << n << " Q" << q << "." << part;
            }
    }
    // The n/a rating came back as n/a.
    const char* t = nullptr;
    ASSERT_EQ(Ans_GetAnsText(1, 0, forms + 2, -2, &t), 0);
    EXPECT_STREQ(t, "na");
}

} // namespace
