// The selection rule compiler (refusals with their kinds and positions, the
// code it makes) and the evaluation of rules against the fixture's forms.
#include <cstring>
#include <string>
#include <vector>

#include "formsel_fixture.h"
#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/calendar.h"
#include "questionnaire/qst_store.h"
#include "report/rescale.h"

namespace {

std::vector<uint8_t> Code(const char* rule) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    RULE_PROGRAM* p = nullptr;
    std::vector<uint8_t> code;
    if (Rule_Compile(&s, rule, &p) == 0 && p) code.assign(p->code, p->code + p->used);
    Rule_FreeProgram(&s, &p);
    return code;
}

std::string Joined(const char* item, int n, const char* join) {
    std::string r;
    for (int i = 0; i < n; ++i)
        r += std::string(i ? join : "") + item;
    return r;
}

} // namespace

TEST_F(FormSelTest, RulesCompileOrAreRefusedWithTheirKindAndPosition) {
    AddSel("Two", "Q1 = 2");
    struct Case {
        std::string rule;
        int kind, position; // 0: compiles
    } cases[] = {
        {"Q1=1", 0, 0},
        {"Q1\n=1", 2, 3}, // a relation follows the operand after spaces only
        {"q1 = 1 and (Q5 > 2.5 or not Q2 = \"x\")", 0, 0},
        {"X1 = 1", 3, 1},  // the first letter
        {"Q9 = 1", 3, 1},  // past the questions
        {"Q1 = 1)", 6, 7}, // a stray parenthesis
        {"(Q1 = 1", 6, 8},
        {"Q1 = 1 Q2", 4, 8},
        {"Q1 = 1 AND", 4, 11},
        {std::string(300, '(') + "Q1 = 1" + std::string(300, ')'), 5, 201},
        {"Q1 = 6", 0, 0}, // the no-answer code
        {"Q1 = 7", 1, 5},
        {"Q1 = 0", 1, 5},
        {"Q1 = \"No Answer\"", 0, 0},
        {"Q1 = 1..\"no\"", 1, 5}, // No Answer in a range
        {"Q2 = abc", 1, 5},       // written values are quoted
        {"Q2 <> \"~cde\"", 1, 6},
        {"Q2 = \"~cde\"", 0, 0},
        {"Q2 = \"open", 1, 5},
        {"Q3w = \"x\"", 3, 1}, // no Other box
        {"Q5 = \"No Answer\"", 0, 0},
        {"Q5 = 1..\"No Answer\"", 1, 5},
        {"FN > 0", 1, 5},
        {"FN = 101", 0, 0},
        {"FN = 102", 1, 5},
        {"FS1 = T", 0, 0},
        {"FS1 = \"True\"", 0, 0},
        {"FS1 <> True", 2, 4},
        {"FS2 = T", 8, 1},
        {"FX = 1", 8, 1},
        {"FI = 1", 3, 1},
        {"DO = 1", 3, 1},
        {"DOC = 1", 0, 0},
        {"DOC = 99", 1, 6},
        {"R1(Q1) = 2", 0, 0},
        {"R1(Q1) = 3", 0, 0}, // No Answer
        {"R1(Q1) = 4", 1, 9},
        {"R2(Q1) = 1", 7, 1},
        {"R1 Q1 = 1", 7, 1},
        {"R1(X1) = 1", 3, 1},
        {"R1(Q2) = 1", 7, 1}, // the rescale does not fit the question
        {"R1(Q1 = 1", 3, 1},
        {"FID=\"x\"", 0, 0},
        {"FD = \"No Answer\"", 0, 0},
        {Joined("Q4 = 1", 83, " AND "), 0, 0}, // 497 bytes
        {Joined("Q4 = 1", 84, " AND "), 5, 0},
        {Joined("NOT ", 250, "") + "Q1 = 1", 5, 0},
    };
    for (const Case& c : cases) {
        const int32_t r = Compile(c.rule.c_str());
        EXPECT_EQ(Rule_ErrKind(r), c.kind) << c.rule.substr(0, 60);
        if (c.position) EXPECT_EQ(Rule_ErrPos(r), c.position) << c.rule.substr(0, 60);
        if (!c.kind) EXPECT_EQ(r, 0) << c.rule.substr(0, 60);
    }
    EXPECT_EQ(Code("FID=\"x\""), Code("FID = \"x\""));
    EXPECT_EQ(Code("FS1 = T"), Code("FS1 = \"True\""));
    EXPECT_EQ(Code(Joined("Q4 = 1", 83, " AND ").c_str()).size(), 497u);
    EXPECT_STREQ(Rule_ErrText(5), "Rule is too complex");
    EXPECT_STREQ(Rule_ErrText(13), "Undefined error -- contact technical support.");
}

TEST_F(FormSelTest, AValueListIsOneRelationPerItemJoinedByOr) {
    const std::vector<uint8_t> want = {1, 3,          0, 0, RULE_EQ, 3, 5,       3,       0,
                                       0, RULE_RANGE, 7, 3, 0,       0, RULE_EQ, RULE_OR, RULE_OR};
    EXPECT_EQ(Code("Q3 = 1, 3..5, 7"), want);
    // A rescaled operand carries its question before the operand.
    EXPECT_EQ(Code("R1(Q1) = 2"), (std::vector<uint8_t>{2, 1, 0, 0xFF, 0xFF, 0, RULE_EQ}));
}

TEST_F(FormSelTest, EachRelationTestsTheAnswerOfItsKind) {
    struct Case {
        const char* rule;
        int form, want;
    } cases[] = {
        // A multi-answer checkbox answered 2 and 4.
        {"Q3 = 2", 1, 0},
        {"Q3 > 3", 1, 0},
        {"Q3 <> 3", 1, 0},
        {"Q3 = 3..5", 1, 0},
        {"Q3 == 2", 1, -1},
        {"Q3 < 2", 1, -1},
        {"Q3 = \"No Answer\"", 3, 0},
        {"Q3 = \"No Answer\"", 1, -1},
        {"Q3 <> 1", 3, -1}, // unanswered fails every real value
        // Written text ABCDEF.
        {"Q2 = \"abc\"", 1, 0},
        {"Q2 == \"abc\"", 1, -1},
        {"Q2 == \"abcdef\"", 1, 0},
        {"Q2 = \"~cde\"", 1, 0},
        {"Q2 = \"~xcd\"", 1, -1},
        {"Q2 > \"abb\"", 1, 0},
        {"Q2 = \"aaa\"..\"abz\"", 1, 0},
        {"Q2 = \"No Answer\"", 2, 0},
        {"Q2 <> \"No Answer\"", 1, 0},
        // Several written answers: each is tried.
        {"Q7 = \"blue\"", 1, 0},
        {"Q7 = \"green\"", 1, -1},
        // Ratings: form 1 answers 2.
        {"Q1 = 2", 1, 0},
        {"Q1 >= 3", 1, -1},
        {"Q1 = 4..1", 1, 0},
        // Through the rescale: 2 is input 4, output 2.
        {"R1(Q1) = 2", 1, 0},
        {"R1(Q1) = 1", 1, -1},
        {"R1(Q1) = \"No Answer\"", 10, 0},
        // Numbers: form n answers n.
        {"Q5 > 6.5", 7, 0},
        {"Q5 = 7", 7, 0},
        {"Q5 <= 6", 7, -1},
        // Form properties.
        {"FN = 7", 7, 0},
        {"FID = \"C2D3\"", 7, 0},
        {"FC == \"ANN\"", 7, 0},
        {"DOC = 1", 7, -1},
        // Joined.
        {"Q1 = 2 AND Q5 = 1", 1, 0},
        {"Q1 = 3 OR Q5 = 1", 1, 0},
        {"NOT Q1 = 3 AND Q5 = 2", 1, 0}, // NOT covers what follows
        {"(NOT Q1 = 3) AND Q5 = 2", 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.rule, c.form), c.want) << c.rule << " form " << c.form;
}

TEST_F(FormSelTest, NoAnswerPassesExactlyTheUnansweredForms) {
    for (const char* rule : {"Q1 = \"No Answer\"", "Q1 == \"No Answer\"", "Q1 <> \"No Answer\""}) {
        const int n = AddSel(rule, rule);
        EXPECT_EQ(FormSel_Update(Sel(n)), 0);
        const bool want = rule[3] != '<';
        for (int f = 1; f <= 101; ++f) {
            if (f == 5) continue; // voided
            EXPECT_EQ(FormSel_TestForm(Sel(n), f) == 0, (f % 10 == 0) == want) << rule << " " << f;
        }
        EXPECT_EQ(Sel(n)->formsPass, want ? 10 : 90) << rule;
    }
}

TEST_F(FormSelTest, SelectsCountTheirFormsAndNeverPassAVoidedForm) {
    const int range = AddSel("Range", "FN = 20..10");
    const int notOne = AddSel("Not", "NOT (Q1 = 1)");
    const int all = AddSel("All", nullptr);
    EXPECT_EQ(FormSel_Update(Sel(range)), 0);
    EXPECT_EQ(Sel(range)->formsEval, 101);
    EXPECT_EQ(Sel(range)->formsPass, 11);
    EXPECT_EQ(FormSel_TestForm(Sel(range), 10), 0);
    EXPECT_EQ(FormSel_TestForm(Sel(range), 21), -1);
    // An undo level's copy keeps the evaluation.
    FORM_SEL_LIST* copy = nullptr;
    ASSERT_EQ(FormSel_CopyList(List(), &copy), 0);
    ASSERT_NE(copy->recs[range - 1].bits, Sel(range)->bits);
    EXPECT_EQ(FormSel_TestForm(&copy->recs[range - 1], 10), 0);
    EXPECT_EQ(FormSel_TestForm(&copy->recs[range - 1], 21), -1);
    FormSel_FreeList(&copy);
    EXPECT_EQ(FormSel_Update(Sel(notOne)), 0);
    EXPECT_EQ(FormSel_TestForm(Sel(notOne), 5), -1);
    EXPECT_EQ(Eval("NOT (Q1 = 1)", 5), -2);
    // An empty rule passes every form, the voided one too, without bits.
    EXPECT_EQ(FormSel_Update(Sel(all)), 0);
    EXPECT_EQ(Sel(all)->bits, nullptr);
    EXPECT_EQ(FormSel_TestForm(Sel(all), 5), 0);
    // A select not evaluated answers no form; a form past the count is refused.
    FormSel_Invalidate(Sel(range));
    EXPECT_EQ(FormSel_TestForm(Sel(range), 1), 0);
    EXPECT_EQ(TopError(), 0xD005); // forms evaluated went back to 0
    ClearErrs();
    Sel(range)->formsEval = 101;
    EXPECT_EQ(FormSel_TestForm(Sel(range), 1), 0);
    EXPECT_EQ(TopError(), 0xD011);
    ClearErrs();
}

TEST_F(FormSelTest, SelectsNamingEachOtherStopWithoutRecursion) {
    const int a = AddSel("A", "FS2 = T");
    const int b = AddSel("B", "FS1 = T");
    EXPECT_NE(FormSel_Update(Sel(a)), 0);
    EXPECT_FALSE(Sel(a)->flags & FORMSEL_BUSY);
    EXPECT_FALSE(Sel(b)->flags & FORMSEL_BUSY);
    // The dialog's test of select 1's rule reports the circle where it starts.
    FORM_SEL work;
    FormSel_CopySelect(Sel(a), &work, 0);
    int passing = 0, kind = 0, pos = 0;
    EXPECT_EQ(FormSel_Test(&work, a, 0, nullptr, &passing, &kind, &pos), FSP_CALLS_ITSELF);
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(pos, 4);
    FormSel_FreeRecord(&work);
    // A chain longer than the compiler follows is refused where it starts.
    FormSel_FreeList(reinterpret_cast<FORM_SEL_LIST**>(&Proj_Get()->slot[PS_FORM_SELS]));
    FormSel_NewList(reinterpret_cast<FORM_SEL_LIST**>(&Proj_Get()->slot[PS_FORM_SELS]));
    for (int i = 1; i <= 100; ++i) {
        const std::string rule = i < 100 ? "FS" + std::to_string(i + 1) + " = T" : "Q1 = 1";
        AddSel("chain", rule.c_str());
    }
    EXPECT_EQ(Rule_ErrKind(Compile("FS1 = T")), 11);
    EXPECT_EQ(Rule_ErrKind(Compile("FS70 = T")), 0);
}

TEST_F(FormSelTest, AProblemOfAndsRightOperandEndsBeforeTheLeft) {
    const int fs = AddSel("One", "Q1 = 1");
    FORM_SEL s;
    FormSel_InitRecord(&s);
    RULE_PROGRAM* p = nullptr;
    ASSERT_EQ(Rule_Compile(&s, "FS1 = T AND R1(Q1) = 1", &p), 0);
    FormSel_Invalidate(Sel(fs));
    ASSERT_EQ(Rescale_Delete(Rescale_ProjectList(), 1), 0);
    EXPECT_EQ(Rule_TestForm(&s, 1, p), FSP_RESCALE);
    EXPECT_FALSE(Sel(fs)->flags & FORMSEL_EVALUATED);
    // The problem becomes the select's for every form.
    s.rule = projutil::DupStr(&mu, "x");
    EXPECT_EQ(FormSel_Evaluate(&s, p), 0);
    EXPECT_EQ(s.result, FSP_RESCALE);
    Rule_FreeProgram(&s, &p);
    FormSel_FreeRecord(&s);
}

TEST_F(FormSelTest, NoFormsLeaveBothCountsZero) {
    auto** db = reinterpret_cast<ANS_DB**>(&Proj_Get()->slot[PS_ANS_DB]);
    Ans_FreeDb(db);
    ASSERT_EQ(Ans_InitDb(db), 0);
    ASSERT_EQ(Ans_GetFormCount(), 0);
    const int n = AddSel("One", "Q1 = 1");
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    EXPECT_EQ(Sel(n)->formsEval, 0);
    EXPECT_EQ(Sel(n)->formsPass, 0);
    EXPECT_EQ(Sel(n)->bits, nullptr);
    // A source that has not counted its forms evaluates none and allocates
    // nothing, and stays consistent for the next update.
    static const ANS_SOURCE_OPS kUncounted = {
        [](void*) { return -1; },
        [](void*, int, int, int, int*) { return -1; },
        [](void*, int, int, int, int, void*, int) { return -2; },
        [](void*, uint32_t* f) { return *f = 0, 0; },
        [](void*, int, int) {},
        [](void*, int, int) {}};
    int dummy = 0;
    Ans_SetDataFileSource(&kUncounted, &dummy, 3);
    Ans_SetSourceMode(2);
    FormSel_Invalidate(Sel(n));
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    EXPECT_EQ(Sel(n)->formsEval, -1);
    EXPECT_EQ(Sel(n)->bits, nullptr);
    EXPECT_EQ(FormSel_Update(Sel(n)), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    Ans_SetDataFileSource(nullptr, nullptr, 0);
    // A form count of nine refuses form ten.
    LoadForms(9);
    EXPECT_EQ(Rule_ErrKind(Compile("FN = 10")), 1);
    EXPECT_EQ(Compile("FN = 9"), 0);
}

TEST_F(FormSelTest, TheReferenceScannerSkipsQuotedTexts) {
    const char* rule = "Q12 = 1 AND FS3 = T OR R2(q4w) = \"Q7 \"\"FS9\"\"\" OR Fn = 1";
    const char* c = rule;
    uint32_t kind = 0;
    char digits[16];
    std::vector<std::pair<uint32_t, std::string>> got;
    std::string copy;
    while (FormSel_NextRef(&c, &copy, &kind, digits)) {
        got.emplace_back(kind, digits);
        copy += digits;
    }
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{
                       {4, "12"}, {128, "3"}, {256, "2"}, {4, "4"}}));
    EXPECT_EQ(copy, rule);
}

TEST_F(FormSelTest, ARescaleOfSeveralAnswersGivesASetOfOutputs) {
    // Boxes 1, 3, 5 to output 1, boxes 2, 4, 6 to output 2; form 1 ticked 2
    // and 4, form 3 nothing, the others box 1.
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = int16_t(multi);
    r.inputs = 6;
    r.outputs = 2;
    void* map = nullptr;
    mu.ShoAlloc(&map, 9);
    const uint8_t m[9] = {0, 0, 0, 1, 2, 1, 2, 1, 2};
    std::memcpy(map, m, 9);
    r.map = static_cast<uint8_t*>(map);
    ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 1), 2);
    struct Case {
        const char* rule;
        int form, want;
    } cases[] = {
        {"R2(Q3) = 2", 1, 0},
        {"R2(Q3) == 2", 1, 0},
        {"R2(Q3) = 1", 1, -1},
        {"R2(Q3) = 1", 2, 0},
        {"R2(Q3) > 1", 2, -1},
        {"R2(Q3) = \"No Answer\"", 3, 0},
        {"R2(Q3) <> \"No Answer\"", 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval(c.rule, c.form), c.want) << c.rule << " form " << c.form;
}

namespace {

// A select's evaluation one way or the other: whether the columns took it,
// the result, the passing forms and the bits.
struct Outcome {
    int columns = 0;
    int result = 0;
    int32_t pass = 0;
    uint16_t error = 0; // the error left on the stack
    std::vector<uint8_t> bits;
    bool operator==(const Outcome& o) const {
        return result == o.result && pass == o.pass && error == o.error && bits == o.bits;
    }
};

// Q9 answers box 1, box 2, n/a and Other by n % 4.
struct RuleColumnsTest : FormSelTest {
    void SetUp() override {
        naOtherQst = true;
        FormSelTest::SetUp();
    }
    Outcome Run(const char* rule, bool byColumns) {
        FORM_SEL s;
        FormSel_InitRecord(&s);
        RULE_PROGRAM* p = nullptr;
        EXPECT_EQ(Rule_Compile(&s, rule, &p), 0) << rule;
        s.formsEval = Ans_GetFormCount();
        const int bytes = (s.formsEval + 7) / 8;
        void* b = nullptr;
        mu.ShoAlloc(&b, bytes);
        s.bits = static_cast<uint8_t*>(b);
        Outcome o;
        if (byColumns)
            o.columns = FormSel_EvaluateByColumns(&s, p);
        else
            FormSel_EvaluateByForms(&s, p);
        o.result = s.result;
        o.pass = s.formsPass;
        o.bits.assign(s.bits, s.bits + bytes);
        o.error = TopError();
        ClearErrs();
        mu.ShoFree(&b);
        Rule_FreeProgram(&s, &p);
        return o;
    }
};

} // namespace

// Every relation on every answer kind the columns read, the No Answer value,
// ranges, lists and joins, against the form-by-form interpreter; rules with
// texts, rescales, form properties or selects stay with the interpreter.
TEST_F(RuleColumnsTest, EveryRuleSelectsTheSameFormsByColumnsAsFormByForm) {
    ASSERT_EQ(AddSel("Q4 one", "Q4 = 1"), 1);
    struct Case {
        const char* rule;
        int columns;
    } cases[] = {
        {"Q1 = 2", 1},
        {"Q1 < 3", 1},
        {"Q1 <= 3", 1},
        {"Q1 > 3", 1},
        {"Q1 >= 3", 1},
        {"Q1 <> 3", 1},
        {"Q1 == 2", 1},
        {"Q1 = 4..1", 1},
        {"Q1 = \"No Answer\"", 1},
        {"Q1 == \"No Answer\"", 1},
        {"Q1 <> \"No Answer\"", 1},
        {"Q1 <= \"No Answer\"", 1},
        {"Q1 > \"No Answer\"", 1},
        {"Q3 = 2", 1},
        {"Q3 > 3", 1},
        {"Q3 < 2", 1},
        {"Q3 <> 3", 1},
        {"Q3 == 2", 1},
        {"Q3 == 1", 1},
        {"Q3 = 3..5", 1},
        {"Q3 = \"No Answer\"", 1},
        {"Q3 <> 1", 1},
        {"Q4 = 1", 1},
        {"Q4 <> 1", 1},
        {"Q4 == 2", 1},
        {"Q4 >= 2", 1},
        {"Q4 = 1..2", 1},
        {"Q4 = \"No Answer\"", 1},
        {"Q5 > 6.5", 1},
        {"Q5 = 7", 1},
        {"Q5 <= 6", 1},
        {"Q5 <> 50", 1},
        {"Q5 = 20..10", 1},
        {"Q5 = \"No Answer\"", 1},
        {"Q6 = \"No Answer\"", 1},
        {"Q6 <> \"No Answer\"", 1},
        {"Q8 = 1", 1},
        {"Q8 = \"No Answer\"", 1},
        {"Q9 = 1", 1},
        {"Q9 = 3", 1},
        {"Q9 = 4", 1},
        {"Q9 > 2", 1},
        {"Q9 <> 2", 1},
        {"Q9 = \"No Answer\"", 1},
        {"Q1 = 2 AND Q5 = 1", 1},
        {"Q1 = 3 OR Q5 = 1", 1},
        {"NOT Q1 = 3 AND Q5 = 2", 1},
        {"(NOT Q1 = 3) AND Q5 = 2", 1},
        {"NOT (Q4 = 1 OR Q1 = 5)", 1},
        {"Q3 = 1, 3..5 AND Q1 > 2 OR Q5 = \"No Answer\"", 1},
        {"(Q1 = 1 OR Q1 = 2) AND NOT (Q5 > 50 AND Q9 = 1, 2)", 1},
        // Joins within one column, taken in one pass, and beside others.
        {"Q9 = 1, 2, 4", 1},
        {"NOT (Q1 = 1 OR Q1 = 4)", 1},
        {"Q5 > 10 AND Q5 < 40 OR Q5 = 99", 1},
        {"Q1 = 1, 2 AND Q1 <> \"No Answer\" OR Q4 = 2", 1},
        {"Q1 = 1, 2 AND Q2 = \"abc\"", 0},
        {"Q2 = \"abc\"", 0},
        {"Q2 = \"~cde\"", 0},
        {"Q7 = \"blue\"", 0},
        {"Q9w = \"x\"", 0},
        {"R1(Q1) = 2", 0},
        {"FN = 20..10", 0},
        {"FID = \"C2D3\"", 0},
        {"FC == \"ANN\"", 0},
        {"DOC = 1", 0},
        {"FS1 = T", 0},
        {"Q1 = 2 AND FN > 50", 0},
    };
    for (const auto& c : cases) {
        const Outcome forms = Run(c.rule, false), columns = Run(c.rule, true);
        EXPECT_EQ(columns.columns, c.columns) << c.rule;
        if (columns.columns) {
            EXPECT_TRUE(columns == forms) << c.rule;
        }
    }
    // FormSel_Update takes the columns where they serve, and gives the
    // interpreter's forms either way.
    for (const char* rule : {"Q1 > 3 OR Q9 = 4", "Q2 = \"xyz\" AND Q1 = 2"}) {
        const int n = AddSel(rule, rule);
        ASSERT_EQ(FormSel_Update(Sel(n)), 0) << rule;
        const Outcome forms = Run(rule, false);
        EXPECT_EQ(Sel(n)->formsPass, forms.pass) << rule;
        for (int f = 1; f <= 101; ++f)
            EXPECT_EQ(FormSel_TestForm(Sel(n), f) == 0,
                      bool(forms.bits[size_t(f - 1) / 8] >> ((f - 1) % 8) & 1))
                << rule << " " << f;
    }
}

// Columns of wider cells over more forms: 3,000 distinct numbers (more
// values than the first table of cell values holds, so that it grows) and
// five-byte dates, some not answered, the last form's cell read on its own.
TEST_F(RuleColumnsTest, WideCellsOfManyValuesSelectTheSameFormsByColumns) {
    datedForms = true;
    LoadForms(3000);
    ASSERT_EQ(Ans_GetFormCount(), 3000);
    // Dates shown day/month/year, and the date of form n as a rule gives it.
    DATETIME_FMT& shown = Qst_GetScale(Qst_ProjectStore(), 6)->dtFmt;
    Scale_SetDateFmt(&shown, '/', 'a', 'e', 'i');
    auto date = [&](int n) {
        DATETIME_ANS d{};
        Scale_SetDate(&d, 1 + n % 28, 1 + n % 12, 2020 + n % 3);
        char t[64] = {};
        Scale_FmtDateAns(&shown, &d, t);
        return "\"" + std::string(t) + "\"";
    };
    const std::string rules[] = {
        "Q5 > 1500",
        "Q5 = 700..2900",
        "Q5 <> 2999",
        "Q5 = 3000",
        "Q5 < 10.5 OR Q5 >= 2990",
        "Q6 = \"No Answer\"",
        "Q6 <> \"No Answer\"",
        "Q6 = " + date(3000),
        "Q6 > " + date(40),
        "Q6 <= " + date(13),
        "Q6 = " + date(100) + ".." + date(20),
        "NOT Q6 = " + date(3000) + " AND Q5 > 2000",
        "NOT (Q6 = " + date(3000) + " OR Q6 = \"No Answer\")",
    };
    for (const std::string& rule : rules) {
        const Outcome forms = Run(rule.c_str(), false), columns = Run(rule.c_str(), true);
        EXPECT_EQ(columns.columns, 1) << rule;
        EXPECT_TRUE(columns == forms) << rule;
        EXPECT_GT(forms.pass, 0) << rule;
    }
}
