/*
 * Sets up a project and feeds it answers that follow from the form number, so that a test can work
 * out beforehand which forms pass and what they weigh. SetUp makes the scales, then the questions
 * over them, then the rescale, and calls LoadForms last, because the columns carry the scale
 * numbers kept in the members. LoadForms packs one value per form into each column and loads them
 * as one answers section. The other helpers build selects and weighting lists, or take a rule
 * through compile, test and free.
 */
#include "formsel_fixture.h"

#include <cstring>

#include "project/project.h"
#include "project/projutil.h"
#include "questionnaire/scale_list.h"
#include "report/rescale.h"

void FormSelTest::SetUp() {
    AnsTest::SetUp();
    rating = AddScale(SC_RATING, [](SCALE_RCD& s) {
        s.rateMin = 1;
        s.rateMax = 5;
    });
    written = AddScale(SC_WRITTEN);
    multi = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
        s.boxCount = 6;
        s.boxes->flags |= kBoxMulti;
    });
    single = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) { s.boxCount = 2; });
    numbers = AddScale(SC_NUMBERS);
    dates = AddScale(SC_DATETIME);
    multiText = AddScale(SC_WRITTEN, [](SCALE_RCD& s) { s.flags |= 0x100; });
    rank = AddScale(SC_RANK, [](SCALE_RCD& s) { Scale_SetRankCount(&s, 3); });
    // Questions are numbered in the order they are added. Another order here would make a rule
    // such as Q4 = 1 test a different scale.
    for (int sc : {rating, written, multi, single, numbers, dates, multiText, rank})
        ASSERT_GT(AddQst(sc), 0);
    if (naOtherQst) {
        naOther = AddScale(SC_CHECKBOX, [](SCALE_RCD& s) {
            s.boxCount = 2;
            s.flags |= kScHasNa;
            s.boxes->flags |= kBoxOther;
        });
        ASSERT_EQ(AddQst(naOther), 9);
    }

    // Rating steps: input = 5 - value + 1; inputs 1, 3, 5 go to output 1.
    RESCALE r;
    Rescale_InitRecord(&r);
    r.source = RESCALE_SRC_RATING;
    r.rateLow = 1;
    r.rateHigh = 5;
    r.inputs = 5;
    r.outputs = 2;
    void* map = nullptr;
    mu.ShoAlloc(&map, 8);
    const uint8_t m[8] = {0, 0, 0, 1, 2, 1, 2, 1};
    std::memcpy(map, m, 8);
    r.map = static_cast<uint8_t*>(map);
    // Rules name this rescale as R1, so the insert has to return number 1.
    ASSERT_EQ(Rescale_Insert(Rescale_ProjectList(), &r, 0, 1), 1);
    LoadForms(101);
}

void FormSelTest::TearDown() {
    // A test that provokes errors has to call ClearErrs itself. The check stands before the clear,
    // which would otherwise hide a leftover.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0) << "error left on the stack";
    ClearErrs();
    AnsTest::TearDown();
}

void FormSelTest::LoadForms(int forms) {
    std::vector<uint32_t> flags;
    std::vector<const char*> origin, uids, texts;
    std::vector<DATETIME_ANS> when;
    Bytes ratings, boxes, one, nums, dt, ranks, extra;
    std::vector<std::vector<uint16_t>> lists;
    DATETIME_ANS d{};
    Scale_SetDate(&d, 15, 12, 2026);
    for (int n = 1; n <= forms; ++n) {
        flags.push_back(n == 5 ? 1u : 0u);
        origin.push_back("ann");
        uids.push_back("c2d3-f4g5-h6j");
        when.push_back(d);
        // Ratings are stored times ten: form 1 gives (1 % 5 + 1) * 10 = 20, a rating of 2, and
        // form 10 gets the empty mark.
        PutU16(ratings, uint16_t(n % 10 == 0 ? kScRatingEmpty : int16_t((n % 5 + 1) * 10)));
        texts.push_back(n == 1                 ? "ABCDEF"
                        : n == 2               ? nullptr
                        : n == 4 && writtenAt4 ? writtenAt4
                                               : "xyz");
        static constexpr uint8_t kNaOther[] = {1, 2, 253, 254};
        extra.push_back(kNaOther[n % 4]);
        // Bit 0 stands for box 1, so 0x0A, bits 1 and 3, is boxes 2 and 4.
        boxes.push_back(n == 1 ? 0x0A : n == 3 ? 0 : 0x01);
        // Of 101 forms this makes 30 with box 1, 70 with box 2 and one blank; the weight tests
        // rest on these counts.
        one.push_back(n <= 30 ? 1 : n <= 100 ? 2 : 0);
        const float f = float(n);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutU32(nums, bits);
        DATETIME_ANS on{};
        if (datedForms) {
            Scale_SetDate(&on, 1 + n % 28, 1 + n % 12, 2020 + n % 3);
            if (n % 5 == 0) on.b[4] = uint8_t(on.b[4] & 0x7F); // a date not set
        }
        dt.insert(dt.end(), on.b, on.b + 5);
        ranks.push_back(0);
        // Pool entries count from 1, so {2, 1} reads red, then blue.
        lists.push_back(n == 1 ? std::vector<uint16_t>{2, 1} : std::vector<uint16_t>{});
    }
    std::vector<ColSpec> cols = HeaderCols(flags, origin, when, uids);
    cols.push_back(Cells(FldFlags(2, 0, 0, SC_RATING), int16_t(rating), ratings));
    cols.push_back(LongTexts(int16_t(written), 0, texts));
    cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(multi), boxes));
    cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(single), one));
    cols.push_back(Cells(FldFlags(4, 0, 0, SC_NUMBERS), int16_t(numbers), nums));
    cols.push_back(Cells(FldFlags(5, 0, 0, SC_DATETIME), int16_t(dates), dt));
    cols.push_back(PoolLists(int16_t(multiText), 0, {"blue", "red"}, lists));
    cols.push_back(Cells(FldFlags(1, 0, 0, SC_RANK), int16_t(rank), ranks));
    // The question columns take slots 4 to 11 in the order they are pushed; Q9 brings slot 12 with
    // its column.
    std::vector<int16_t> slots = {0, 4, 5, 6, 7, 8, 9, 10, 11};
    if (naOther) {
        cols.push_back(Cells(FldFlags(1, 0, 0, SC_CHECKBOX), int16_t(naOther), extra));
        slots.push_back(12);
    }
    ASSERT_EQ(Load(AnsSection(kLead, forms, slots, cols)), 0);
    ASSERT_EQ(Ans_GetFormCount(), forms);
}

int FormSelTest::AddSel(const char* name, const char* rule, uint8_t* weights) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    s.name = name ? projutil::DupStr(&mu, name) : nullptr;
    s.rule = rule ? projutil::DupStr(&mu, rule) : nullptr;
    // The block goes into the record as it is, and callers do not free it afterwards.
    s.weights = weights;
    return FormSel_Insert(List(), &s, 0, 1);
}

int32_t FormSelTest::Compile(const char* rule) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    RULE_PROGRAM* p = nullptr;
    const int32_t c = Rule_Compile(&s, rule, &p);
    if (c) EXPECT_EQ(p, nullptr);
    Rule_FreeProgram(&s, &p);
    return c;
}

int FormSelTest::Eval(const char* rule, int form) {
    FORM_SEL s;
    FormSel_InitRecord(&s);
    RULE_PROGRAM* p = nullptr;
    const int32_t c = Rule_Compile(&s, rule, &p);
    EXPECT_EQ(c, 0) << rule;
    const int r = Rule_TestForm(&s, form, p);
    Rule_FreeProgram(&s, &p);
    return r;
}

uint8_t* FormSelTest::Targets(float t1, float t2) {
    uint8_t* w = nullptr;
    EXPECT_EQ(FormWgt_New(&w, 0, 2), 0);
    FormWgt_SetEntry(w, 0, 4, 0, 2);
    *FormWgt_TargetAt(w, 0, 1) = t1;
    *FormWgt_TargetAt(w, 0, 2) = t2;
    return w;
}
