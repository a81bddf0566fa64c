// The scale list's operations, the edit of one scale, comparisons,
// descriptions and the date/time comparison of values.
#include <cstring>
#include <string>
#include <vector>

#include "questionnaire/scale_edit.h"
#include "sc_fixture.h"

namespace {

// Fixture for the tests that work on the 32 built-in scales, the first three of them fixed. A test
// may leave its edit open, because TearDown releases it while the list still exists.
class ScaleEditTest : public ScaleTest {
protected:
    void SetUp() override {
        ScaleTest::SetUp();
        Scale_CreateList(&list);
        Scale_AddBuiltIns(list, 0, 0);
    }
    void TearDown() override {
        Scale_EditFree(list, &edit);
        Scale_FreeList(&list);
        ScaleTest::TearDown();
    }
    const char* Name(int n) const { return Scale_GetRecord(list, n)->name; }
    SCALE_LIST* list = nullptr;
    SC_EDIT_SET* edit = nullptr;
};

TEST_F(ScaleEditTest, InsertDeleteAndMoveKeepTheFixedScales) {
    SCALE_RCD r;
    Scale_CopyRecord(list, &r, 5, 0);
    // Position 2 lies among the three fixed scales, so nothing is inserted and the result is 0.
    // Position 4 is the first one open to new scales, and the result is then that position.
    EXPECT_EQ(Scale_InsertRecord(list, &r, 2, 1), 0);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(Scale_InsertRecord(list, &r, 4, 1), 4);
    EXPECT_EQ(list->count, 33);
    // The copy of scale 5 went in at 4, so the original moved from 5 to 6, and its stored number
    // has to follow its place.
    EXPECT_STREQ(Name(4), Name(6));
    EXPECT_EQ(Scale_GetRecord(list, 6)->number, 6);

    std::string fifth = Name(5), eighth = Name(8);
    // The arguments are target, then source, and the scale lands in front of the target. Taking
    // out scale 5 moves 6 and 7 down to 5 and 6, so it ends at 7 while the eighth stays at 8.
    Scale_Move(list, 8, 5);
    EXPECT_EQ(Name(7), fifth);
    EXPECT_EQ(Name(8), eighth);
    // Target 0 means the end of the list, here place 33.
    Scale_Move(list, 0, 7);
    EXPECT_EQ(Name(33), fifth);
    Scale_Move(list, 5, 2);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();

    Scale_Delete(list, 3);
    EXPECT_EQ(TopErr(), 0xD005) << "fixed";
    Clear();
    // Finds the last protected scale behind the fixed three, to show that protection alone also
    // blocks a delete.
    int number = 0;
    for (int n = 4; n <= list->count; n++)
        if (Scale_GetRecord(list, n)->flags & kScProtected) number = n;
    Scale_Delete(list, number);
    EXPECT_EQ(TopErr(), 0xD005) << "protected";
    Clear();
    Scale_Delete(list, 33);
    EXPECT_EQ(list->count, 32);
    // This takes out scale 1 although it is fixed, which Scale_Delete would refuse; the former
    // second scale then leads the list.
    Scale_DeleteFirst(list);
    EXPECT_EQ(list->count, 31);
    EXPECT_STREQ(Name(1), "Short Countable Written -- Multiple answer");
}

TEST_F(ScaleEditTest, TheThousandthScaleIsRefused) {
    // Whole sets are added while they fit: 31 sets of 32 make 992, and one more would pass 999.
    // The call after the loop therefore has room for just 7 scales.
    while (list->count + kScBuiltInCount <= kScListMax)
        Scale_AddBuiltIns(list, 0x60, 0);
    Scale_AddBuiltIns(list, 0x60, 0);
    ASSERT_EQ(list->count, kScListMax);
    SCALE_RCD r;
    Scale_CopyRecord(list, &r, 5, 0);
    EXPECT_EQ(Scale_InsertRecord(list, &r, 0, 1), 0);
    EXPECT_EQ(TopErr(), 0xD009);
    Clear();
    // The list refused the record, so its copied parts still belong to the test.
    Scale_FreeParts(&r, -1);
}

TEST_F(ScaleEditTest, CopiesAreIndependent) {
    SCALE_LIST* dup = nullptr;
    Scale_DupList(list, &dup);
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->count, 32);
    EXPECT_EQ(dup->fixed, 3);
    EXPECT_EQ(list->fixed, 3);
    // Equal content here and different label addresses below together show a deep copy, so freeing
    // dup leaves the labels of list alone.
    for (int n = 1; n <= 32; n++)
        EXPECT_EQ(Scale_IsSameScale(Scale_GetRecord(list, n), Scale_GetRecord(dup, n)), 1) << n;
    const LANG_LABEL_SET* copied = Scale_GetRecord(dup, 5)->boxes->labels;
    const LANG_LABEL_SET* source = Scale_GetRecord(list, 5)->boxes->labels;
    EXPECT_NE(copied, source);
    Scale_FreeList(&dup);

    SCALE_LIST* fresh = nullptr;
    EXPECT_EQ(Scale_CopyToNewList(list, &fresh), 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->count, 32);
    // A refused copy returns 0 just like the successful one before it, so the error number is what
    // tells them apart.
    EXPECT_EQ(Scale_CopyToNewList(list, &fresh), 0);
    EXPECT_EQ(TopErr(), 0xD005) << "the out list must be empty";
    Clear();
    Scale_FreeList(&fresh);
}

TEST_F(ScaleEditTest, CopyOfAScaleIsAppendedWhenCommitted) {
    // Mode 5 edits a copy of the given scale. The target is one past the last, 32 + 1 = 33; the
    // commit puts the copy there and sets edit back to null.
    int mode = 5;
    Scale_EditBegin(list, &edit, &mode, 6, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->flags & 1, 1);
    EXPECT_EQ(edit->target, 33);
    EXPECT_EQ(std::string(edit->rcd->name), std::string("Copy of ") + Name(6));
    Scale_EditCommit(list, &edit, nullptr);
    EXPECT_EQ(edit, nullptr);
    ASSERT_EQ(list->count, 33);
    EXPECT_EQ(std::string(Name(33)), std::string("Copy of ") + Name(6));
    EXPECT_EQ(Scale_GetRecord(list, 33)->boxCount, 2);

    // Editing a rating scale in place.
    mode = 0;
    Scale_EditBegin(list, &edit, &mode, 11, nullptr);
    ASSERT_NE(edit, nullptr);
    edit->rcd->rateMax = 7;
    Scale_EditCommit(list, &edit, nullptr);
    EXPECT_EQ(Scale_GetRecord(list, 11)->rateMax, 7);
    EXPECT_STREQ(Lang_GetLabel(Scale_GetRecord(list, 11)->endLabels, 0, 0, 0), "High");

    // The box editing list is applied: a box deleted in the list is gone.
    mode = 0;
    Scale_EditBegin(list, &edit, &mode, 8, nullptr);
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(edit->boxList->count, 3);
    // The entry is freed before entry 2 is copied over it, or its own parts would be lost. The
    // count of 2 then hides the leftover duplicate, which shares its parts with entry 1.
    Scale_FreeBoxEntry(&edit->boxList->entries[1]);
    edit->boxList->entries[1] = edit->boxList->entries[2];
    edit->boxList->count = 2;
    Scale_EditCommit(list, &edit, nullptr);
    EXPECT_EQ(Scale_GetRecord(list, 8)->boxCount, 2);
    EXPECT_STREQ(Scale_GetBoxLabel(Scale_GetRecord(list, 8), 2, 0, nullptr), "No");

    // Fixed and protected scales are not edited; a number past the end is new.
    mode = 0;
    Scale_EditBegin(list, &edit, &mode, 2, nullptr);
    EXPECT_EQ(TopErr(), 0xD005);
    Clear();
    EXPECT_EQ(edit, nullptr);
    mode = 0;
    // The list has 33 scales by now, so 99 names none of them: mode changes from 0 to 1 and the
    // target becomes 34, not 99.
    Scale_EditBegin(list, &edit, &mode, 99, nullptr);
    EXPECT_EQ(mode, 1);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(Scale_Kind(edit->rcd), SC_CHECKBOX);
    EXPECT_EQ(edit->target, 34);
}

TEST_F(ScaleEditTest, ChecksByKind) {
    int mode = 1;
    Scale_EditBegin(list, &edit, &mode, 0, nullptr);
    ASSERT_NE(edit, nullptr);
    SCALE_RCD* w = edit->rcd;
    // Here lo and hi fill the limits and code is the expected result of Scale_EditCheck, 0 for a
    // pass. A rating from 1 to 250 passes, while 251 as the upper end gives 10 and equal ends give
    // 4.
    struct Case {
        const char* what;
        int kind, lo, hi, code;
    } cases[] = {
        {"rating 1 to 251", SC_RATING, 1, 251, 10}, {"rating 5 to 5", SC_RATING, 5, 5, 4},
        {"rating 1 to 250", SC_RATING, 1, 250, 0},  {"numbers 3 to 3", SC_NUMBERS, 3, 3, 1},
        {"no boxes", SC_CHECKBOX, 0, 0, 5},         {"no ranks", SC_RANK, 0, 0, 12},
        {"written, no type", SC_WRITTEN, 0, 0, 13}, {"undefined", 0, 0, 0, 7},
    };
    for (const Case& c : cases) {
        w->flags = uint32_t(c.kind);
        w->rateMin = int16_t(c.lo);
        w->rateMax = int16_t(c.hi);
        // The rows share one record, so the limits of the numbers row must not stay behind for the
        // kinds after it.
        w->numMin = c.kind == SC_NUMBERS ? float(c.lo) : Scale_NoValue();
        w->numMax = c.kind == SC_NUMBERS ? float(c.hi) : Scale_NoValue();
        w->boxCount = 0;
        EXPECT_EQ(Scale_EditCheck(list, edit), c.code) << c.what;
        if (c.code) {
            EXPECT_EQ(TopErr(), 0xD011);
            Clear();
        }
    }
    // A checkbox scale without boxes is the row with code 5 above, so this commit has to fail and
    // leave the list at 32 scales.
    w->flags = SC_CHECKBOX;
    Scale_EditCommit(list, &edit, nullptr);
    EXPECT_EQ(TopErr(), 0xD011) << "a failing check is not committed";
    Clear();
    EXPECT_EQ(list->count, 32);
}

TEST_F(ScaleEditTest, ComparisonsOfScales) {
    SCALE_RCD a, b;
    Scale_InitRecord(&a, -1, 0);
    Scale_InitRecord(&a, SC_NUMBERS, 0);
    Scale_SetAnsSize(&a);
    std::memcpy(static_cast<void*>(&b), &a, sizeof a);
    EXPECT_EQ(Scale_IsAnsCompatible(&a, &b, 0), 1);
    EXPECT_EQ(Scale_IsAnsCompatible(&a, &b, 1), 1);
    char pattern[] = "000";
    b.pattern = pattern;
    // The records differ in nothing but the pattern. It is ignored when the last argument is 0 and
    // counts when it is 1.
    EXPECT_EQ(Scale_IsAnsCompatible(&a, &b, 0), 1);
    EXPECT_EQ(Scale_IsAnsCompatible(&a, &b, 1), 0);

    const SCALE_RCD* yesBest = Scale_GetRecord(list, 5);
    const SCALE_RCD* noBest = Scale_GetRecord(list, 6);
    const SCALE_RCD* unordered = Scale_GetRecord(list, 7);
    EXPECT_EQ(Scale_IsAnsCompatible(yesBest, yesBest, 1), 1);
    EXPECT_EQ(Scale_IsAnsCompatible(yesBest, noBest, 0), 0) << "value order differs";
    EXPECT_EQ(Scale_IsAnsCompatible(Scale_GetRecord(list, 11), Scale_GetRecord(list, 12), 0), 0)
        << "end labels differ";
    EXPECT_EQ(Scale_IsSameScale(unordered, unordered), 1);
    EXPECT_EQ(Scale_IsSameScale(yesBest, noBest), 0);
    EXPECT_EQ(Scale_IsSameScale(nullptr, nullptr), 1);
    EXPECT_EQ(Scale_IsSameScale(yesBest, nullptr), 0);
}

TEST_F(ScaleEditTest, DescriptionsAndPickTexts) {
    char t[1001];
    Scale_FmtDescriptionText(nullptr, 0, 10, t);
    EXPECT_STREQ(t, "No scale selected");
    Scale_FmtDescriptionText(Scale_GetRecord(list, 13), 0, 10, t);
    EXPECT_STREQ(t, "Rating from -3 to 3, unlabeled.");
    Scale_FmtDescriptionText(Scale_GetRecord(list, 11), 0, 10, t);
    // The middle label is missing, yet it keeps its own line, so the text still shows three
    // places.
    EXPECT_STREQ(t, "Rating from 1 to 5 labeled:\r\n    High,\r\n    ,\r\n    Low");
    Scale_FmtDescriptionText(Scale_GetRecord(list, 5), 0, 10, t);
    EXPECT_STREQ(t, "Checkboxes, Descending values:\r\n    Yes\r\n    No\r\n    ");
    Scale_FmtDescriptionText(Scale_GetRecord(list, 20), 0, 10, t);
    EXPECT_STREQ(t, "Forced rank 3 best:\r\n    First\r\n    Second\r\n    Third\r\n    ");
    Scale_FmtDescriptionText(Scale_GetRecord(list, 24), 0, 10, t);
    EXPECT_EQ(std::strncmp(t, "Smart input filter accepting only e-mail", 40), 0);

    // Twelve boxes in a budget of ten lines: eight labels and the rest counted.
    SCALE_RCD* s = Scale_GetRecord(list, 7);
    // The ten lines are the heading, eight labels and the closing line, which counts the remaining
    // 12 - 8 = 4 boxes.
    s->boxCount = 12;
    for (int i = 0; i < 12; i++)
        Lang_SetLabel(s->boxes->labels, 0, ("B" + std::to_string(i + 1)).c_str(), i);
    Scale_FmtDescriptionText(s, 0, 10, t);
    std::string want = "Checkboxes, Unordered:\r\n    ";
    for (int i = 1; i <= 8; i++)
        want += "B" + std::to_string(i) + "\r\n    ";
    EXPECT_EQ(std::string(t), want + "   ...and 4 more ");

    // Long labels are fitted into the room of the text, without an error.
    s = Scale_GetRecord(list, 29);
    // A budget of 300 lines is more than the 239 countries need, so it is the length limit of 600
    // characters that cuts the text.
    Scale_FmtDescriptionText(s, 0, 300, t);
    EXPECT_EQ(std::strlen(t), 600u);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    Scale_GetPickText(list, 5, 0, t);
    EXPECT_STREQ(t, "5: Yes/No (Yes best)");
    Scale_GetPickText(list, 33, 0, t);
    EXPECT_STREQ(t, "Add New Scale");
    s = Scale_GetRecord(list, 5);
    Scale_SetName(s, std::string(300, 'x').c_str());
    EXPECT_EQ(std::strlen(s->name), 200u);
}

DATETIME_ANS Date(int d, int m, int y) {
    DATETIME_ANS v{};
    Scale_SetDate(&v, d, m, y);
    return v;
}

TEST(ScaleDateCmpTest, ComparedInWhatTheFirstFormatShows) {
    MORVELL_UTIL mu;
    ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
    DATETIME_FMT md{}, full{}, time{};
    Scale_SetDateFmt(&md, '/', 'e', 'b', 0);
    Scale_SetDateFmt(&full, '/', 'b', 'e', 'i');
    Scale_SetTimeFmt(&time, ':', 'd', 'g', 0);
    DATETIME_ANS mar1 = Date(1, 3, 1999), feb28 = Date(28, 2, 2005);
    // Without the year, 1 March comes after 28 February, which gives 1. With the year, 1999 comes
    // before 2005 and the same two values give -1.
    EXPECT_EQ(Scale_CmpDateTimeAns(&md, &mar1, &md, &feb28), 1); // day of year, no year
    EXPECT_EQ(Scale_CmpDateTimeAns(&full, &mar1, &full, &feb28), -1);
    EXPECT_EQ(Scale_CmpDateTimeAns(&md, &mar1, &md, &mar1), 0);
    DATETIME_ANS none{};
    EXPECT_EQ(Scale_CmpDateTimeAns(&md, &none, &md, &mar1), -1);
    EXPECT_EQ(Scale_CmpDateTimeAns(&md, &mar1, &md, &none), 1);
    // A refused comparison also returns 0, so 0 means equal only if no error was raised.
    EXPECT_EQ(Scale_CmpDateTimeAns(&full, &mar1, &md, &feb28), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD005) << "a year cannot be compared with none";
    mu.ErrStat_Clear(3);
    // The order of the arguments matters: md needs no year and can ignore the one in full, but
    // full needs a year that md lacks.
    EXPECT_EQ(Scale_CanCmpDateTimeFmts(&md, &full), 1);
    EXPECT_EQ(Scale_CanCmpDateTimeFmts(&full, &md), 0);
    EXPECT_EQ(Scale_CanCmpDateTimeFmts(&time, &md), 0);

    // Both arrays hold a separator and three part codes, without a closing zero. The text has '|'
    // between date and time even if one is absent, and '-' in place of the separators.
    struct {
        const char date[4], time[4];
        const char* text;
    } codes[] = {
        {{'/', 'a', 'd', 'i'}, {':', 'c', 'f', 'i'}, "d-m-y4|h-m-s"},
        {{'/', 'i', 'c', 0}, {0}, "j4|"},
        {{'@', 'h', 'c', 0}, {':', 'e', 'h', 'l'}, "j|[h]-[m]-st"},
        {{0}, {':', 'a', 'g', 0}, "|h-m"},
    };
    for (auto& c : codes) {
        DATETIME_FMT f;
        std::memcpy(f.date, c.date, 4);
        std::memcpy(f.time, c.time, 4);
        char out[40];
        Scale_FmtCodeText(&f, out);
        EXPECT_STREQ(out, c.text);
    }
    DATETIME_FMT bad{};
    // The second row of the table has these two codes as 'i', 'c' and is accepted; in this order
    // they are rejected.
    Scale_SetDateFmt(&bad, '/', 'c', 'i', 0);
    char out[40];
    Scale_FmtCodeText(&bad, out);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    mu.ErrStat_Clear(3);
    mu.ExitInstance();
}

} // namespace
