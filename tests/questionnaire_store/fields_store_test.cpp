// Answer fields of a question store: the walk, labels, names in every style
// and the field-name sets.
#include "own_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "interchange/exp_map.h"
#include "interchange/imp_map.h"
#include "project/project.h"
#include "questionnaire/qst_fields.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "util/morvell_util.h"
#include "util/packedstr.h"

namespace {

// Builds a small store of scales and questions for each test and checks what the field functions
// make of it: the order of the field walk, labels, built-in names and user-defined name sets. The
// walk and the name calls share one address, a question number with a part and a box. Question 0
// addresses the form's header fields and question -1 the form number. The tests share the store s,
// its scale list and the error stack in mu. A test that provokes an error clears the stack before
// going on, because later checks read entry 0 or the count.
class FieldsStoreTest : public OwnStoreTest {
protected:
    // Only the first character of each format is written. A 0 there makes the string empty, which
    // turns that half of the format off.
    void SetDateTime(int n, bool date, bool time) {
        SCALE_RCD* r = Scale_GetRecord(scales, n);
        r->dtFmt.date[0] = date ? 'D' : 0;
        r->dtFmt.time[0] = time ? 'T' : 0;
    }
    // Appends question on scale sc with a report label.
    int AddQst(int sc, const char* label = "", const char* uid = "AAAA-BBBB-CCC") {
        QST_RCD q;
        Qst_Init(&q);
        q.scale = int16_t(sc);
        // strcpy checks no bounds, so a uid passed in must fit q.uid with its terminator.
        std::strcpy(q.uid, uid);
        Qst_SetRptLabel(&q, label, 0);
        return Qst_Insert(s, &q, 0, 1);
    }
    // The whole walk as (q, part, box) triples.
    std::vector<std::vector<int>> Walk(int order, int split, int other, int special) {
        std::vector<std::vector<int>> v;
        // The start value has to be -2, since -1 and 0 are real field addresses. The three
        // variables are the walk's whole position and are carried from call to call.
        int q = -2, p = 0, b = 0;
        // The limit of 100 ends the loop if the walk should ever fail to finish, so the test fails
        // on a comparison instead of hanging.
        while (Qst_NextAnsFld(s, order, split, other, special, &q, &p, &b) && v.size() < 100)
            v.push_back({q, p, b});
        return v;
    }
    // A null name becomes the text "(null)", so a case table can expect it and no std::string is
    // built from a null pointer.
    std::string Name(int style, int q, int part = 0, int box = 0) {
        const char* n = Qst_GetFldName(s, style, q, part, box);
        return n ? n : "(null)";
    }
};

TEST_F(FieldsStoreTest, WalkInBothOrders) {
    int written = AddScale(SC_WRITTEN);
    int multi = AddScale(SC_CHECKBOX, 3, kBoxMulti | kBoxOther);
    AddQst(written);
    AddQst(multi);
    using W = std::vector<std::vector<int>>;
    // With boxes split, the multiple-choice question 2 yields boxes 1 to 3, then 254 for the Other
    // checkbox, and then part 1 for the Other's written answer. Header parts 0 to 3 follow the
    // questions.
    EXPECT_EQ(Walk(1, 1, 1, 1), (W{{-1, 0, 0},
                                   {1, 0, 0},
                                   {2, 0, 1},
                                   {2, 0, 2},
                                   {2, 0, 3},
                                   {2, 0, 254},
                                   {2, 1, 0},
                                   {0, 0, 0},
                                   {0, 1, 0},
                                   {0, 2, 0},
                                   {0, 3, 0}}));
    EXPECT_EQ(Walk(1, 0, 0, 0), (W{{1, 0, 0}, {2, 0, 0}}));
    // Without splitting, question 2 is one field with box 0, but its part 1 still follows. Order 0
    // moves the form number from the first place to the last.
    EXPECT_EQ(Walk(0, 0, 1, 1), (W{{1, 0, 0},
                                   {2, 0, 0},
                                   {2, 1, 0},
                                   {0, 0, 0},
                                   {0, 1, 0},
                                   {0, 2, 0},
                                   {0, 3, 0},
                                   {-1, 0, 0}}));

    // Questions without a scale (imported as text, none assigned yet) have
    // no field: every walk passes over them, first, between and last.
    const W split = Walk(1, 1, 1, 1), clear = Walk(0, 0, 1, 1);
    // The count is also the number of the last question, so this deletes from the end and no
    // remaining question is renumbered.
    while (Qst_Count(s) > 0)
        Qst_Delete(s, Qst_Count(s));
    // This test adds only two scales, so number 9 refers to none.
    AddQst(9);
    AddQst(written);
    AddQst(9);
    AddQst(multi);
    AddQst(9);
    // The scaleless questions take numbers 1, 3 and 5, so old question 1 is now 2 and old question
    // 2 is now 4. Addresses of 0 and -1 are not question numbers and stay as they are.
    auto renumbered = [](W w) {
        for (auto& f : w)
            if (f[0] > 0) f[0] = f[0] * 2;
        return w;
    };
    EXPECT_EQ(Walk(1, 1, 1, 1), renumbered(split));
    EXPECT_EQ(Walk(0, 0, 1, 1), renumbered(clear));
    EXPECT_EQ(Walk(1, 0, 0, 0), (W{{2, 0, 0}, {4, 0, 0}}));
    // Passing over a scaleless question must not push an error either.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    // Only scaleless questions: the header fields, as without questions.
    while (Qst_Count(s) > 0)
        Qst_Delete(s, Qst_Count(s));
    AddQst(9);
    // The header fields appear although special is 0, because no question supplied a field.
    EXPECT_EQ(Walk(1, 1, 0, 0), (W{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}}));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(FieldsStoreTest, WalkWithoutQuestionsGivesTheHeaderFields) {
    using W = std::vector<std::vector<int>>;
    W headers{{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}};
    EXPECT_EQ(Walk(1, 0, 0, 0), headers);
    // With order 0 the form number also comes, at the end, even though special is 0. With order 1
    // it is left out.
    W clear = headers;
    clear.push_back({-1, 0, 0});
    EXPECT_EQ(Walk(0, 0, 0, 0), clear);
}

TEST_F(FieldsStoreTest, NamesInEveryStyle) {
    // The filler scales fix the numbers that the expected names contain: six here make the next
    // one 7, and four more after it make the multiple-choice scale 12 and the date scale 13.
    for (int i = 1; i <= 6; ++i)
        AddScale(SC_RATING);
    int single = AddScale(SC_CHECKBOX, 4); // scale 7
    for (int i = 8; i <= 11; ++i)
        AddScale(SC_NUMBERS);
    int multi = AddScale(SC_CHECKBOX, 5, kBoxMulti | kBoxOther | 0); // scale 12
    int dt = AddScale(SC_DATETIME);
    SetDateTime(dt, true, true);
    // Question 5 gets the multiple-choice scale, 6 the date scale, 33 the single-choice one and
    // the rest scale 1. A total of 33 keeps question numbers at two digits.
    for (int i = 1; i <= 33; ++i)
        AddQst(i == 5    ? multi
               : i == 33 ? single
               : i == 6  ? dt
                         : 1,
               i == 5 ? "Fruit" : "", "5jyh-np1f-n85");
    // A name is put together from pieces: style -2 for question 5, box 3 gives Q05, S12 and M003.
    // Style -3 adds the uid in brackets, -4 uses the uid alone, and -5 starts from the report
    // label "Fruit".
    struct Case {
        int style, q, part, box;
        const char* want;
    } cases[] = {
        {-1, 33, 0, 0, "Q33"},
        {-2, 33, 0, 0, "Q33S07C"},
        {-3, 33, 0, 0, "Q33S07C[5jyh-np1f-n85]"},
        {-4, 33, 0, 0, "[5jyh-np1f-n85]"},
        {-1, 5, 0, 3, "Q05M003"},
        {-2, 5, 0, 3, "Q05S12M003"},
        {-1, 5, 1, 0, "Q05O"},
        {-2, 5, 1, 0, "Q05S12MO"},
        {-1, 5, 0, 254, "Q05M254"},
        {-1, 5, 0, 6, "Q05M254"}, // the Other position after the last box
        {-2, 6, 0, 0, "Q06S13DT"},
        {-5, 5, 0, 3, "FruitM003"},
        {-5, 5, 1, 0, "Fruit--Oth"},
        {-5, -1, 0, 0, "Form Number"},
        {-5, 0, 2, 0, "Form Created"},
        {-3, 0, 3, 0, "FID"},
        {-1, -1, 0, 0, "FNUM"},
        {0, 5, 0, 0, "(null)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Name(c.style, c.q, c.part, c.box), c.want) << c.style << " " << c.q;
    // Style 0 gave a null name above without pushing an error, unlike the refused requests below.
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // Refused are a box on the Other's text part, a box of a single-choice question, box 9 where
    // the Other position is 6, styles outside -5 to 20, and style 3, for which no set exists.
    struct Bad {
        int style, q, part, box;
    } bad[] = {{-1, 5, 1, 2}, {-1, 33, 0, 2}, {-1, 5, 0, 9},
               {-6, 5, 0, 0}, {21, 5, 0, 0},  {3, 5, 0, 0}};
    for (const Bad& b : bad) {
        EXPECT_EQ(Qst_GetFldName(s, b.style, b.q, b.part, b.box), nullptr) << b.style;
        EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
        EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x035E);
        // Without this the next round could pass on the error left by the previous one.
        mu.ErrStat_Clear(3);
    }
}

TEST_F(FieldsStoreTest, Labels) {
    int multi = AddScale(SC_CHECKBOX, 3, kBoxMulti | kBoxOther);
    AddQst(multi, "A very long report label for the fruit question asked");
    char text[256];
    Qst_GetFldLabel(s, text, 200, 0, -1, 0, 0);
    EXPECT_STREQ(text, "Form Number (key only)");
    Qst_GetFldLabel(s, text, 200, 1, 0, 3, 0);
    EXPECT_STREQ(text, "Form's Unique ID");
    Qst_GetFldLabel(s, text, 200, 0, 0, 1, 0);
    EXPECT_STREQ(text, "Form's Originator Name (key or adds only)");
    Qst_GetFldLabel(s, text, 200, 0, 1, 1, 0);
    EXPECT_STREQ(text, "Q1: A very long report label for the fruit question asked -- Other's "
                       "written answer");
    // Box 3 within 60: the label part keeps to 30 characters.
    Qst_GetFldLabel(s, text, 60, 0, 1, 0, 3);
    // The 30 characters include the leading "Q1: ". The separator with the box name takes 8 more,
    // which leaves at most 22 of the 60 for the box's own text.
    std::string t = text;
    EXPECT_EQ(t.find(" -- M3: "), 30u) << t;
    EXPECT_LE(t.size(), 60u);
    Qst_GetFldLabel(s, text, 200, 0, 1, 0, 254);
    EXPECT_NE(std::string(text).find(" -- Other Checkbox"), std::string::npos);
    // Box 4 is the position after the last of three boxes. Qst_GetFldName accepts that position as
    // the Other box, but the label call refuses it and takes only 254.
    Qst_GetFldLabel(s, text, 200, 0, 1, 0, 4);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005);
    mu.ErrStat_Clear(3);
}

TEST_F(FieldsStoreTest, QuestionWidthFollowsTheStoreSize) {
    int sc = AddScale(SC_RATING);
    struct Case {
        int count;
        const char* want;
    } cases[] = {{99, "Q07"}, {100, "Q007"}, {1000, "Q0007"}};
    // The counts must ascend, since the inner loop only adds questions. The number is as wide as
    // the count: 99 gives two digits, 100 three and 1000 four.
    for (const Case& c : cases) {
        while (Qst_Count(s) < c.count)
            AddQst(sc);
        EXPECT_EQ(Name(-1, 7), c.want) << c.count;
    }
}

TEST_F(FieldsStoreTest, FieldNameSets) {
    AddScale(SC_RATING);
    AddQst(1);
    AddQst(1);
    FLD_NAME_SET* set = nullptr;
    // The result is the new set's number, which also serves as its naming style, and the pointer
    // leads to the set inside the store.
    EXPECT_EQ(FldSet_New(s, &set), 1);
    ASSERT_TRUE(set != nullptr);
    char* name = nullptr;
    mu.ShoStrCpy(&name, "Survey names");
    set->name = name;
    // Two keys: question 2 part 0 "AGE", question 2 part 1 "AGE_OTH".
    const char* texts[] = {"AGE", "AGE_OTH"};
    PACKEDSTR* names = nullptr;
    Create(&names, 2, int(sizeof(char*)), texts);
    set->names = names;
    uint8_t* keys = nullptr;
    mu.ShoAlloc(&keys, 8);
    // Each key takes four bytes, so two keys fill the 8 allocated. Keys and texts pair up by
    // position: the first key finds "AGE", the second "AGE_OTH".
    const uint8_t k[8] = {2, 0, 0x00, 0x04, 2, 0, 0x01, 0x04};
    std::memcpy(keys, k, 8);
    set->keys = keys;
    // The key count sits in the flag bits from FLD_SET_KEYS_SHIFT upward and must agree with the
    // number of keys and names stored above.
    set->flags |= 2u << FLD_SET_KEYS_SHIFT | FLD_SET_SPLIT_BOXES;
    EXPECT_EQ(Name(1, 2), "AGE");
    EXPECT_EQ(Name(1, 2, 1), "AGE_OTH");
    EXPECT_EQ(Name(1, 1), "(null)"); // not named by the set
    EXPECT_STREQ(Qst_GetNamingStyleName(s, 1), "Survey names");
    EXPECT_STREQ(Qst_GetNamingStyleName(s, -2), "Question/Scale, eg Q033S07C");
    EXPECT_EQ(Qst_GetNamingStyleName(s, 2), nullptr);
    EXPECT_EQ(Qst_IsNamingStyleValid(s, 1), 1);
    EXPECT_EQ(Qst_IsNamingStyleValid(s, 2), 0);
    EXPECT_EQ(FldSet_IsSplitBoxes(s, 1), 1);

    std::vector<int> steps;
    // Style 0 is the start value, as it names no style. The walk goes down through the built-in
    // styles and then up through the sets, which a last argument of 0 leaves out.
    int style = 0;
    while (Qst_NextNamingStyle(s, &style, 1))
        steps.push_back(style);
    EXPECT_EQ(steps, (std::vector<int>{-1, -2, -3, -4, -5, 1}));
    steps.clear();
    style = 0;
    while (Qst_NextNamingStyle(s, &style, 0))
        steps.push_back(style);
    EXPECT_EQ(steps, (std::vector<int>{-1, -2, -3, -4, -5}));

    FLD_NAME_SET copy{};
    FldSet_Copy(set, &copy);
    EXPECT_EQ(copy.flags, set->flags);
    EXPECT_STREQ(copy.name, "Survey names");
    const uint8_t* copied = copy.keys;
    const uint8_t* original = set->keys;
    // The copy has its own key array, so freeing the copy leaves the set in the store intact.
    EXPECT_TRUE(copied && copied != original);
    FldSet_Free(&copy);

    EXPECT_EQ(FldSet_Get(s, 0, 0), nullptr);
    EXPECT_EQ(FldSet_Get(s, 21, 0), nullptr);
    // Set 2 does not exist yet. A last argument of 1 asks for a set in use and gets null, while 0
    // returns the bare slot, fldSets[1] for number 2.
    EXPECT_EQ(FldSet_Get(s, 2, 1), nullptr);
    EXPECT_EQ(FldSet_Get(s, 2, 0), &s->fldSets[1]);
    // The out pointer may be null. The store holds 20 sets, so the next request returns 0 and also
    // nulls the caller's pointer.
    for (int n = 2; n <= 20; ++n)
        EXPECT_EQ(FldSet_New(s, nullptr), n);
    EXPECT_EQ(FldSet_New(s, &set), 0);
    EXPECT_EQ(set, nullptr);

    // A set that the project's import setup or export map uses stays.
    IMPORT_MAP setup{};
    setup.flags = IMP_MAP_DEFINED;
    setup.nameStyle = 3;
    IMPORT_MAP_LIST setups{};
    setups.count = 1;
    setups.slots = &setup;
    EXP_MAP map{};
    map.flags = EXP_MAP_IN_USE;
    map.nameSet = 3;
    EXP_MAP_LIST maps{};
    maps.count = 1;
    maps.slots = &map;
    const struct {
        PROJ_SLOT slot;
        void* list;
    } users[] = {{PS_IMP_SETUPS, &setups}, {PS_EXP_MAPS, &maps}};
    // Each user is installed alone, so either one must be enough to block the deletion. The slot
    // is emptied right afterwards because it points to a local of this test.
    for (const auto& c : users) {
        Proj_Get()->slot[c.slot] = c.list;
        FldSet_Delete(s, 3);
        Proj_Get()->slot[c.slot] = nullptr;
        EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005) << c.slot;
        mu.ErrStat_Clear(3);
        EXPECT_NE(FldSet_Get(s, 3, 1), nullptr) << c.slot;
    }
    // Nothing refers to set 1, so it goes, its keys with it, and style 1 is invalid again.
    FldSet_Delete(s, 1);
    EXPECT_EQ(Qst_IsNamingStyleValid(s, 1), 0);
    EXPECT_TRUE(s->fldSets[0].keys == nullptr);
}

} // namespace
