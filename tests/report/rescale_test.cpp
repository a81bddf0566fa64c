// Rescales in memory: the mapping table, the outputs, fitting scales and
// questions, identity, the list with its broadcasts and the scales it
// follows, and the edit set of the rescale sheet.
#include <cmath>

#include "answers/formsel.h"
#include "project/doclist.h"
#include "project/projutil.h"
#include "questionnaire/scale_edit.h"
#include "report/rpt_mgr.h"
#include "report/fillset.h"
#include "report_fixture.h"

namespace {

// Checks rescales in memory, from the lookup of a single input up to the project-wide effects of a
// change. The tests make records with the fixture's Make and either use them alone, freeing their
// parts at the end, or hand them to the fixture's list, which then owns the parts. List changes
// are checked by the resulting order and by the broadcasts recorded in Seen. Tests that provoke an
// error read its code and clear it, so that the next check starts without errors. Numbers of
// rescales and scales count from 1, with 0 for none.
class RescaleTest : public ReportTest {
protected:
    std::string Name(int n) {
        const RESCALE* r = Rescale_Get(rescales, n);
        // A missing rescale and one without a name both read as an empty string, so Names can
        // compare whole lists.
        return r && r->name ? r->name : "";
    }
    std::vector<std::string> Names() {
        std::vector<std::string> v;
        for (int i = 1; i <= rescales->count; ++i)
            v.push_back(Name(i));
        return v;
    }
    int Rating(int lo, int hi) {
        int n = AddScale(SC_RATING);
        Scale(n)->rateMin = int16_t(lo);
        Scale(n)->rateMax = int16_t(hi);
        return n;
    }
    // A zero as the third part makes a format of two parts only, which the fitting test uses for a
    // mismatch.
    int Dated(char c1, char c2, char c3) {
        int n = AddScale(SC_DATETIME);
        DATETIME_FMT f{};
        Scale_SetDateFmt(&f, '/', c1, c2, c3);
        Scale(n)->dtFmt = f;
        return n;
    }
};

bool Same(float a, float b) {
    // No value is recognised by its own test instead of by equality, which is left for real
    // numbers.
    return Scale_IsNoValue(a) ? Scale_IsNoValue(b) : a == b;
}

TEST_F(RescaleTest, MappingTableHoldsNoAnswerNaOtherThenTheInputs) {
    int sc = AddScale(SC_CHECKBOX, 5);
    RESCALE r = Make(int16_t(sc), 5, 2);
    // Five inputs and three fixed entries make 8.
    ASSERT_EQ(Util().ShoSize(r.map), 8);
    const struct {
        int input, index;
    } cases[] = {{0xFFFF, 0}, {0xFFFD, 1}, {0xFFFE, 2}, {1, 3}, {5, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(Rescale_GetMapEntry(&r, c.input), r.map + c.index) << c.input;
        // A distinct value per entry proves that the mapping reads the very entry the lookup
        // points to.
        r.map[c.index] = uint8_t(10 + c.index);
        EXPECT_EQ(Rescale_MapInput(&r, c.input), 10 + c.index) << c.input;
    }
    // An input outside the table has no output; only the entry lookup calls
    // it an error.
    EXPECT_EQ(Rescale_MapInput(&r, 6), 0);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(Rescale_GetMapEntry(&r, 6), nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Rescale_FreeParts(&r);
}

TEST_F(RescaleTest, OutputLabelsAndLegends) {
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 3, 4);
    const char* t = nullptr;
    // The index counts from 0 but the result is the output's number from 1; one index past the
    // last output gives the label for values beyond, with the result 0xFFFF.
    EXPECT_EQ(Rescale_GetOutputLabel(&r, 0, &t), 1);
    EXPECT_STREQ(t, "Bin 1");
    EXPECT_EQ(Rescale_GetOutputLabel(&r, 3, &t), 4);
    EXPECT_STREQ(t, "Bin 4");
    EXPECT_EQ(Rescale_GetOutputLabel(&r, 4, &t), 0xFFFF);
    EXPECT_STREQ(t, "Beyond");
    // 0xFFFF is accepted as no output and gives no text. One more, 0x10000, is out of range and
    // raises an error.
    EXPECT_EQ(Rescale_GetOutputLabel(&r, 0xFFFF, &t), 0);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(Rescale_GetOutputLabel(&r, 0x10000, &t), 0);
    EXPECT_EQ(TopErr(), 0xD011);
    Clear();

    // Two characters and the closing zero.
    char l[3];
    for (auto [n, want] : std::vector<std::pair<int, std::string>>{
             {0, "NA"}, {0xFFFF, "NA"}, {2, "B2"}, {4, "B4"}}) {
        // The legend lookup takes the output's number from 1, unlike the label lookup; 0 and
        // 0xFFFF share the legend in front.
        Rescale_GetOutputLegend(&r, n, l);
        EXPECT_EQ(std::string(l), want) << n;
    }
    // Without a legend block the lookup falls back to a letter, so the block may be absent.
    Util().ShoFree(&r.legends);
    Rescale_GetOutputLegend(&r, 2, l);
    EXPECT_EQ(std::string(l), "b"); // the default legend of output 2
    Rescale_FreeParts(&r);
}

TEST_F(RescaleTest, OutputValuesAndTheirRangeByValueKind) {
    const float none = Scale_NoValue();
    const struct {
        // Kinds 0 and 1 give no value. Kind 2 gives the output's own number; kind 3 counts down,
        // so with 4 outputs output 1 has 4 and output 4 has 1; kind 4 reads the stored value.
        // Numbers outside 1 to 4 have none.
        int kind, n;
        float want;
    } cases[] = {
        {0, 1, none}, {1, 1, none}, {2, 3, 3.0f}, {2, 0, none},  {2, 5, none},
        {3, 1, 4.0f}, {3, 4, 1.0f}, {4, 3, 1.5f}, {4, -1, none},
    };
    for (const auto& c : cases) {
        RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 4, "R", c.kind);
        EXPECT_TRUE(Same(Rescale_GetOutputValue(&r, c.n), c.want)) << c.kind << " " << c.n;
        Rescale_FreeParts(&r);
    }
    float lo = 0, hi = 0;
    RESCALE asc = Make(RESCALE_SRC_WRITTEN, 2, 4, "R", 2);
    EXPECT_EQ(Rescale_GetValueRange(&asc, &lo, &hi), 0);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 4.0f);
    RESCALE own = Make(RESCALE_SRC_WRITTEN, 2, 4, "R", 4);
    // Output 2 drops out of the range, which then runs from -3 at output 4 to 1.5 at output 3.
    own.values[2] = none;
    own.values[4] = -3.0f;
    EXPECT_EQ(Rescale_GetValueRange(&own, &lo, &hi), 1);
    EXPECT_EQ(lo, -3.0f);
    EXPECT_EQ(hi, 1.5f);
    for (int i = 0; i <= 4; ++i)
        own.values[i] = none;
    EXPECT_EQ(Rescale_GetValueRange(&own, &lo, &hi), 0);
    // With no value left both bounds must be set to no value, not keep what the previous call
    // stored.
    EXPECT_TRUE(Scale_IsNoValue(lo) && Scale_IsNoValue(hi));
    Rescale_FreeParts(&asc);
    Rescale_FreeParts(&own);
}

TEST_F(RescaleTest, DecimalsOfValuesAndEdges) {
    const struct {
        float v;
        int want;
    } cases[] = {{3.0f, 0}, {2.5f, 1}, {0.123456f, 6}, {-7.25f, 2}, {Scale_NoValue(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Rescale_ValueDecimals(c.v), c.want) << c.v;
    RESCALE r = Make(RESCALE_SRC_NUMBERS, 3, 3);
    r.input = Edges({10.0f, 20.25f});
    // The edge that needs most decides: 10 needs none, 20.25 needs two.
    EXPECT_EQ(Rescale_GetMaxDecimals(&r), 2);
    // The edges stay in place, so the 0 below comes from the source and not from an empty input.
    r.source = RESCALE_SRC_WRITTEN; // only number bins have edges
    EXPECT_EQ(Rescale_GetMaxDecimals(&r), 0);
    Rescale_FreeParts(&r);
}

TEST_F(RescaleTest, FitsScalesOfItsSourceOnly) {
    const int rate15 = Rating(1, 5), rate04 = Rating(0, 4);
    const int boxes = AddScale(SC_CHECKBOX, 5), multi = AddScale(SC_CHECKBOX, 5);
    Scale(multi)->boxes->flags |= kBoxMulti;
    const int written = AddScale(SC_WRITTEN), numbers = AddScale(SC_NUMBERS);
    const int dmy = Dated('a', 'f', 'i'), my = Dated('f', 'i', 0);

    RESCALE rating = Make(RESCALE_SRC_RATING, 5, 2);
    rating.rateLow = 1;
    rating.rateHigh = 5;
    RESCALE dated = Make(RESCALE_SRC_DATETIME, 3, 3);
    // The separator differs from that of the scales on purpose: the fit depends on the date parts,
    // not on what stands between them.
    Scale_SetDateFmt(&dated.dtFmt, '-', 'a', 'f', 'i');
    // A rescale of boxes is tied to its scale's number and also to its box count, so 4 inputs do
    // not fit 5 boxes.
    RESCALE box5 = Make(int16_t(boxes), 5, 2), box4 = Make(int16_t(boxes), 4, 2);
    // On boxes that allow several answers, kinds 0 and 4 fit but the ascending kind 2 does not.
    RESCALE m0 = Make(int16_t(multi), 5, 2, "M", 0), m2 = Make(int16_t(multi), 5, 2, "M", 2),
            m4 = Make(int16_t(multi), 5, 2, "M", 4);
    RESCALE text = Make(RESCALE_SRC_WRITTEN, 3, 2), bins = Make(RESCALE_SRC_NUMBERS, 3, 2);
    const struct {
        const RESCALE* r;
        int scale, fits;
    } cases[] = {
        {&rating, rate15, 1}, {&rating, rate04, 0}, {&dated, dmy, 1},    {&dated, my, 0},
        {&box5, boxes, 1},    {&box4, boxes, 0},    {&box5, multi, 0},   {&m0, multi, 1},
        {&m2, multi, 0},      {&m4, multi, 1},      {&text, written, 1}, {&text, numbers, 0},
        {&bins, numbers, 1},  {&bins, written, 0},  {&rating, 0, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Rescale_FitsScale(cases[i].r, cases[i].scale), cases[i].fits) << "case " << i;

    // Through a question: 0 fits, 35 no question, 36 no match.
    const int q15 = AddQ(rate15), q04 = AddQ(rate04);
    EXPECT_EQ(Rescale_CheckQuestion(&rating, q15), 0);
    EXPECT_EQ(Rescale_CheckQuestion(&rating, q04), 36);
    EXPECT_EQ(Rescale_CheckQuestion(&rating, 0), 35);
    EXPECT_EQ(Rescale_CheckQuestion(&rating, 999), 35);
    EXPECT_EQ(Errors(), 0);
    // A number past the questions is an ordinary 35, but a negative one raises an error, hence the
    // check for no errors just before.
    Rescale_CheckQuestion(&rating, -1);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    for (RESCALE* r : {&rating, &dated, &box5, &box4, &m0, &m2, &m4, &text, &bins})
        Rescale_FreeParts(r);
}

TEST_F(RescaleTest, SeveralOutputsForOneAnswer) {
    const int written = AddScale(SC_WRITTEN), multiWritten = AddScale(SC_WRITTEN);
    // Clears bits 7 to 10 and puts 2 in that field, which makes the written scale take several
    // answers.
    Scale(multiWritten)->flags = (Scale(multiWritten)->flags & ~0x780u) | 0x100u;
    const int boxes = AddScale(SC_CHECKBOX, 4), multi = AddScale(SC_CHECKBOX, 4);
    Scale(multi)->boxes->flags |= kBoxMulti;
    RESCALE whole = Make(RESCALE_SRC_WRITTEN, 2, 2), words = Make(RESCALE_SRC_WRITTEN, 2, 2);
    // Word by word: one text can match several inputs, so several outputs are possible even on a
    // plain written scale.
    words.flags |= 1u << 4;
    RESCALE onBoxes = Make(int16_t(boxes), 4, 2), onMulti = Make(int16_t(multi), 4, 2);
    EXPECT_EQ(Rescale_IsMultiForScale(&whole, written), 0);
    EXPECT_EQ(Rescale_IsMultiForScale(&words, written), 1);
    EXPECT_EQ(Rescale_IsMultiForScale(&whole, multiWritten), 1);
    EXPECT_EQ(Rescale_IsMultiForScale(&onBoxes, boxes), 0);
    EXPECT_EQ(Rescale_IsMultiForScale(&onMulti, multi), 1);
    EXPECT_EQ(Rescale_IsMultiAnswer(&onMulti, AddQ(multi)), 1);
    EXPECT_EQ(Errors(), 0);
    // A written scale takes only a rescale of written answers, a checkbox
    // scale only one of a scale.
    Rescale_IsMultiForScale(&onBoxes, written);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    Rescale_IsMultiForScale(&whole, boxes);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    for (RESCALE* r : {&whole, &words, &onBoxes, &onMulti})
        Rescale_FreeParts(r);
}

TEST_F(RescaleTest, IdentityComparesWhatTheValueKindUses) {
    auto same = [&](auto change, int kind) {
        RESCALE a = Make(RESCALE_SRC_NUMBERS, 3, 2, "R", kind),
                b = Make(RESCALE_SRC_NUMBERS, 3, 2, "R", kind);
        a.input = Edges({1.0f, 2.0f});
        b.input = Edges({1.0f, 2.0f});
        // Only the second of two equal rescales is changed, so a result of 0 can come from that
        // change alone.
        change(b);
        int s = Rescale_IsSame(&a, &b);
        Rescale_FreeParts(&a);
        Rescale_FreeParts(&b);
        return s;
    };
    EXPECT_EQ(same([](RESCALE&) {}, 0), 1);
    EXPECT_EQ(same([](RESCALE& b) { b.name[0] = 'X'; }, 0), 0);
    EXPECT_EQ(same([](RESCALE& b) { b.map[4] = 7; }, 0), 0);
    EXPECT_EQ(same([](RESCALE& b) { b.legends[3] = 'x'; }, 0), 0);
    // Byte 6 is behind the 2-byte count and the first 4-byte edge, so this turns the second edge
    // from 2 into 3.
    EXPECT_EQ(same([](RESCALE& b) { pbase::StoreF32(static_cast<uint8_t*>(b.input) + 6, 3); }, 0),
              0);
    EXPECT_EQ(same([](RESCALE& b) { b.flags |= 2u << 14; }, 0), 0); // decimals
    // Values count only for own values; the low-best order only for ordered kinds.
    EXPECT_EQ(same([](RESCALE& b) { b.values[1] = 9; }, 2), 1);
    EXPECT_EQ(same([](RESCALE& b) { b.values[1] = 9; }, 4), 0);
    EXPECT_EQ(same([](RESCALE& b) { b.flags |= RESCALE_LOW_BEST; }, 0), 1);
    EXPECT_EQ(same([](RESCALE& b) { b.flags |= RESCALE_LOW_BEST; }, 2), 0);
    EXPECT_EQ(Rescale_IsSame(nullptr, nullptr), 1);
}

TEST_F(RescaleTest, InsertDeleteAndMoveBroadcastTheirKind) {
    RESCALE a = Make(RESCALE_SRC_WRITTEN, 2, 2, "A");
    // The last argument 0 asks for the broadcast, seen as a change from 0, not there before, to
    // number 1.
    EXPECT_EQ(Rescale_Insert(rescales, &a, 0, 0), 1);
    EXPECT_EQ(Val(a.name), nullptr); // the list took the parts
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_RESCALE, 0, 1}}));
    Insert(Make(RESCALE_SRC_WRITTEN, 2, 2, "B"));
    Insert(Make(RESCALE_SRC_WRITTEN, 2, 2, "C"));
    EXPECT_EQ(Seen().size(), 1u); // inserted without broadcast

    // In use: nothing changes.
    Seen().clear();
    // Use is looked up before the list is touched, so a refused delete leaves the names and sends
    // nothing.
    InUse().insert({KIND_RESCALE, 2});
    EXPECT_EQ(Rescale_Delete(rescales, 2), 0xD010);
    Clear();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(Rescale_Delete(rescales, 4), 0xD005);
    Clear();

    const struct {
        int to, from;
        std::vector<std::string> order;
        int dest;
    } moves[] = {
        {3, 1, {"B", "A", "C"}, 3},
        {0, 1, {"A", "C", "B"}, 4},
        {1, 3, {"B", "A", "C"}, 1},
    };
    for (const auto& m : moves) {
        Seen().clear();
        EXPECT_EQ(Rescale_Move(rescales, m.to, m.from), 0);
        EXPECT_EQ(Names(), m.order) << m.to << " " << m.from;
        // The broadcast has the place as counted before the item was taken out: moving 1 in front
        // of 3 reports 3 although the item ends up at 2, and the end is count + 1, here 4.
        EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_RESCALE, m.from, m.dest}}));
    }
    InUse().clear();
    Seen().clear();
    EXPECT_EQ(Rescale_Delete(rescales, 1), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    // A destination of 0 tells listeners that the item is gone.
    EXPECT_EQ(Seen(), (std::vector<SEEN>{{KIND_RESCALE, 1, 0}}));
}

TEST_F(RescaleTest, AFullListRefusesTheNextOne) {
    while (rescales->count < kRescaleMax)
        Insert(Make(RESCALE_SRC_WRITTEN, 1, 1, nullptr));
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 1, 1);
    // A refused insert gives 0, which is no valid number.
    EXPECT_EQ(Rescale_Insert(rescales, &r, 1, 1), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
    EXPECT_EQ(rescales->count, kRescaleMax);
    // The list did not take the parts of the refused rescale, so they still belong to the test.
    Rescale_FreeParts(&r);
}

TEST_F(RescaleTest, SourcesFollowTheScales) {
    const int a = AddScale(SC_CHECKBOX, 3), b = AddScale(SC_CHECKBOX, 3);
    // A checkbox rescale stores the number of its scale as source, so that number has to follow
    // when scales move.
    Insert(Make(int16_t(a), 3, 2, "on a"));
    Insert(Make(int16_t(b), 3, 2, "on b"));
    Insert(Make(RESCALE_SRC_RATING, 3, 2, "rating"));
    auto sources = [&] {
        std::vector<int> v;
        for (int i = 1; i <= rescales->count; ++i)
            v.push_back(Rescale_Get(rescales, i)->source);
        return v;
    };
    // A scale a rescale is built on stays.
    EXPECT_EQ(Proj_IsItemInUse(KIND_SCALE, a), 1);
    Scale_Delete(Scales(), a);
    EXPECT_EQ(TopErr(), 0xD010);
    Clear();
    // Moving scale b before a renumbers both sources.
    Scale_Move(Scales(), a, b);
    ASSERT_EQ(Errors(), 0);
    // Scale b took number a, and the old a moved on to b, so the two sources swap while the rating
    // source, which names no scale, stays.
    EXPECT_EQ(sources(), (std::vector<int>{b, a, RESCALE_SRC_RATING}));
    // A deleted scale leaves its rescales without a source.
    Proj_RenumberItems(KIND_SCALE, a, 0);
    // The rescale on the lost number gets 0, and the one behind it moves down by one. The
    // renumbering is called directly because deleting a scale in use is refused.
    EXPECT_EQ(sources(), (std::vector<int>{b - 1, 0, RESCALE_SRC_RATING}));
}

TEST_F(RescaleTest, AnEditedScaleMarksItsRescalesAndTellsTheirUsers) {
    const int a = AddScale(SC_CHECKBOX, 3), b = AddScale(SC_CHECKBOX, 3);
    Insert(Make(int16_t(a), 3, 2, "on a"));
    Insert(Make(int16_t(b), 3, 2, "on b"));
    Insert(Make(int16_t(a), 3, 2, "on a too"));
    // A form select on each rescale: those on the marked ones are to be
    // checked again.
    FORM_SEL_LIST* sels = FormSel_ProjectList();
    ASSERT_NE(sels, nullptr);
    for (int r = 1; r <= 3; ++r) {
        FORM_SEL f;
        FormSel_InitRecord(&f);
        // Form select r refers to rescale r in its rule, so the marks below show which rescales
        // were announced as changed.
        const std::string rule = "R" + std::to_string(r) + "(Q1) = 1";
        f.rule = projutil::DupStr(&Util(), rule.c_str());
        ASSERT_EQ(FormSel_Insert(sels, &f, r, 1), r);
    }
    // The documents hear of it: the list notes the kind for the object tree.
    DOC_LIST docs{};
    // The slot holds the address of a local variable and must be emptied again before the test
    // ends.
    Proj_Get()->slot[PS_DOC_LIST] = &docs;
    Rpt_ScaleEdited(a);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ((FormSel_Get(sels, r)->flags & FORMSEL_RECHECK) != 0, r != 2) << "rescale " << r;
    EXPECT_EQ(docs.changedKinds, KIND_RESCALE & 0xFFFFF);
    Proj_Get()->slot[PS_DOC_LIST] = nullptr;
    EXPECT_EQ(Rescale_Get(rescales, 1)->flags & RESCALE_INVALID, RESCALE_INVALID);
    EXPECT_EQ(Rescale_Get(rescales, 2)->flags & RESCALE_INVALID, 0u);
    // Only a scale can be edited here; a question's kind with the same number is refused.
    EXPECT_EQ(Rescale_ScaleEdited(rescales, KIND_QST, a), 0xD005);
    Clear();
}

TEST_F(RescaleTest, UndoCopyIsDeep) {
    RESCALE r = Make(RESCALE_SRC_WRITTEN, 2, 2, "Kept");
    r.input = Texts({"no", "yes"});
    Insert(r);
    RESCALE_LIST* copy = nullptr;
    ASSERT_EQ(Rescale_CopyList(rescales, &copy), 0);
    // Changing the original after the copy would show through in the copy if a block were shared.
    Rescale_Get(rescales, 1)->name[0] = 'X';
    Rescale_Get(rescales, 1)->map[3] = 9;
    EXPECT_STREQ(Rescale_Get(copy, 1)->name, "Kept");
    EXPECT_EQ(Rescale_Get(copy, 1)->map[3], 1);
    EXPECT_STREQ(PACKEDSTR::GetStr(static_cast<PACKEDSTR*>(Rescale_Get(copy, 1)->input), 1), "yes");
    Rescale_FreeList(&copy);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(RescaleTest, EditSetStartsFromTheScaleOrTheRescale) {
    const int rate = Rating(2, 6), boxes = AddScale(SC_CHECKBOX, 4), dates = Dated('a', 'f', 'i');
    const int numbers = AddScale(SC_NUMBERS), written = AddScale(SC_WRITTEN);
    const struct {
        // The source of a new rescale follows the type of its scale: a checkbox scale gives its
        // own number, the others a fixed source, and no scale at all gives written answers.
        int scale, source;
    } news[] = {{rate, RESCALE_SRC_RATING},     {boxes, boxes},
                {dates, RESCALE_SRC_DATETIME},  {numbers, RESCALE_SRC_NUMBERS},
                {written, RESCALE_SRC_WRITTEN}, {0, RESCALE_SRC_WRITTEN}};
    for (const auto& c : news) {
        RPT_EDIT_SET* set = nullptr;
        ASSERT_EQ(Rescale_BeginEdit(rescales, &set, 1, c.scale, 0), 0);
        auto* w = static_cast<RESCALE*>(set->work);
        EXPECT_EQ(w->source, c.source) << c.scale;
        EXPECT_EQ(Val(set->flags) & kRptEditNew, kRptEditNew);
        // The target is where the commit will put the rescale, one past the end for a new one.
        EXPECT_EQ(Val(set->target), rescales->count + 1);
        if (c.scale == rate) {
            EXPECT_EQ(w->rateLow, 2);
            EXPECT_EQ(w->rateHigh, 6);
        }
        // Ending the edit drops the working copy and clears the pointer; the list stays as it was.
        Rescale_EndEdit(&set);
        EXPECT_EQ(set, nullptr);
    }

    Insert(Make(int16_t(boxes), 4, 2, "Groups"));
    // A copy is new and named after its original.
    RPT_EDIT_SET* set = nullptr;
    // Mode 5 copies rescale 1 and takes the source from it, so no scale is given.
    ASSERT_EQ(Rescale_BeginEdit(rescales, &set, 5, 0, 1), 0);
    EXPECT_STREQ(static_cast<RESCALE*>(set->work)->name, "Copy of Groups");
    EXPECT_EQ(Rescale_CheckEdit(set), 0);
    ASSERT_EQ(Rescale_CommitEdit(rescales, &set), 0);
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Groups", "Copy of Groups"}));

    // An edit replaces the rescale and clears its invalid mark.
    Rescale_Get(rescales, 1)->flags |= RESCALE_INVALID;
    ASSERT_EQ(Rescale_BeginEdit(rescales, &set, 2, 0, 1), 0);
    EXPECT_EQ(Val(set->target), 1);
    auto* w = static_cast<RESCALE*>(set->work);
    // Only the working copy changes here, and the list sees it on commit. After the commit the set
    // is gone, so w must not be used again.
    w->map[3] = 2;
    ASSERT_EQ(Rescale_CommitEdit(rescales, &set), 0);
    EXPECT_EQ(rescales->count, 2);
    EXPECT_EQ(Rescale_Get(rescales, 1)->map[3], 2);
    EXPECT_EQ(Rescale_Get(rescales, 1)->flags & RESCALE_INVALID, 0u);

    // An edit of no rescale is a new one; modes other than 1, 2 and 5 are refused.
    ASSERT_EQ(Rescale_BeginEdit(rescales, &set, 2, boxes, 9), 0);
    // Rescale 9 does not exist in a list of 2, so the edit falls back to a new one with target 3.
    EXPECT_EQ(Val(set->flags) & kRptEditNew, kRptEditNew);
    EXPECT_EQ(Val(set->target), 3);
    Rescale_EndEdit(&set);
    EXPECT_EQ(Rescale_BeginEdit(rescales, &set, 3, 0, 1), 0xD005);
    Clear();
    // A fill set's edit set is not a rescale's.
    ASSERT_EQ(Fill_BeginEdit(fills, &set, 1, 0), 0);
    // The check only looks and leaves the set to the caller, who can still commit or end it.
    EXPECT_EQ(Rescale_CheckEdit(set), 0xD011);
    Clear();
    EXPECT_EQ(Rescale_CommitEdit(rescales, &set), 0xD011);
    Clear();
    // A refused commit frees the set as well, so the caller must not end it afterwards.
    EXPECT_EQ(set, nullptr);
    EXPECT_EQ(rescales->count, 2);
}

TEST_F(RescaleTest, TreeTextNumbersThePlainName) {
    // The 0xFF bytes and the code after each are formatting inside the name and are left out of
    // the tree text.
    Insert(Make(RESCALE_SRC_WRITTEN, 1, 1, "Age \xFF\x19groups\xFF\x11"));
    char text[1001];
    Rescale_GetTreeText(rescales, 1, text);
    EXPECT_STREQ(text, "1: Age groups");
    // The number one past the list stands for the line that adds a rescale.
    Rescale_GetTreeText(rescales, 2, text);
    EXPECT_STREQ(text, "Add New Rescale");
}

} // namespace
