// Role questions of collection: screens, web pages, elapsed time, and the
// upgrade of files older than revision 2918.
#include "own_store.h"

#include <cstring>
#include <string>

#include "project/project.h"
#include "questionnaire/qst_roles.h"
#include "questionnaire/qst_store.h"
#include "questionnaire/scale.h"
#include "questionnaire/scale_list.h"
#include "util/morvell_util.h"

namespace {

// Checks how the store finds or makes its role questions, and how an upgrade rewrites questions
// and scales from older files. SetUp puts a rating scale at number 1 and a written "Short list"
// scale at number 2, and the numbers the tests expect rest on that order. The role calls look for
// scale 2 and check its kind before making a question on it. They put refusals on the error stack,
// so a test that provokes one reads it and clears it before the next call.
class RolesTest : public OwnStoreTest {
protected:
    void SetUp() override {
        OwnStoreTest::SetUp();
        AddScale(SC_RATING, 0, 0, "Rating");
        AddScale(SC_WRITTEN, 0, 0, "Short list", 0x100);
    }
    // Position 0 appends, so the result is also the new question count.
    int AddQst(int sc) {
        QST_RCD q;
        Qst_Init(&q);
        q.scale = int16_t(sc);
        return Qst_Insert(s, &q, 0, 1);
    }
    // A missing text becomes an empty string, because building a std::string from a null pointer
    // is undefined.
    std::string Text(int n) {
        const char* t = Qst_GetText(Qst_Get(s, n), 0, 1);
        return t ? t : "";
    }
    std::string Label(int n) {
        const char* t = Qst_GetRptLabel(Qst_Get(s, n), 0, 1);
        return t ? t : "";
    }
};

// The ordinary question takes number 1, so the first call makes number 2. The second call must
// return that same number and leave the count at 2.
TEST_F(RolesTest, ScreensQuestionIsMadeOnce) {
    AddQst(1);
    int n = Qst_GetScreensQst(s);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(Qst_GetScreensQst(s), 2);
    EXPECT_EQ(Qst_Count(s), 2);
    EXPECT_EQ(Qst_Get(s, 2)->scale, 2);
    EXPECT_EQ(Text(2), "Diskvane Screens");
    EXPECT_EQ(Label(2), "Diskvane Screens");
    EXPECT_NE(Qst_Get(s, 2)->uid[0], 0);
}

TEST_F(RolesTest, RoleScaleOfTheWrongKindIsRefused) {
    // The fixture gave this scale 0x100, which lies inside the 0x780 mask. With those bits gone
    // the number still exists but the kind no longer fits.
    Scale_GetRecord(scales, 2)->flags &= ~0x780u;
    EXPECT_EQ(Qst_GetScreensQst(s), 0);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0393);
    mu.ErrStat_Clear(3);
    Qst_MakeWebRoleQsts(s);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(Qst_Count(s), 0);
}

TEST_F(RolesTest, WebRoleQuestionsReuseOrMakeTheNumberScale) {
    // This becomes scale 3. Its name differs from the built-in one only in letter case and its low
    // format bits are cleared, so it is reused and the scale count stays at 3.
    int num = AddScale(SC_NUMBERS, 0, 0, "number, NO fraction");
    Scale_GetRecord(scales, num)->numFmt &= uint16_t(~0x7F);
    Qst_MakeWebRoleQsts(s);
    EXPECT_EQ(Text(s->webPagesQst), "Wexform Pages");
    EXPECT_EQ(Qst_Get(s, s->webPagesQst)->scale, 2);
    ASSERT_GT(s->elapsedQst, 0);
    EXPECT_EQ(Text(s->elapsedQst), "Wexform Respondent Elapsed Time");
    EXPECT_EQ(Qst_Get(s, s->elapsedQst)->scale, num);
    EXPECT_TRUE(Scale_GetRecord(scales, num)->flags & 0x20000);
    EXPECT_EQ(scales->count, 3);
    int pages = s->webPagesQst;
    Qst_MakeWebRoleQsts(s); // checked, nothing made
    EXPECT_EQ(Qst_Count(s), 2);
    EXPECT_EQ(s->webPagesQst, pages);

    // Without a usable scale one is appended.
    QST_STORE* other = nullptr;
    ASSERT_NE(Qst_NewStore(&other), 0);
    // The second store only borrows the fixture's scale list, which is why it is taken off again
    // before that store is freed.
    other->scales = scales;
    Scale_GetRecord(scales, num)->numFmt |= 2; // two decimal places
    Qst_MakeWebRoleQsts(other);
    EXPECT_EQ(scales->count, 4);
    EXPECT_STREQ(Scale_GetRecord(scales, 4)->name, "Number, no fraction");
    EXPECT_EQ(Scale_Kind(Scale_GetRecord(scales, 4)), SC_NUMBERS);
    EXPECT_EQ(Qst_Get(other, other->elapsedQst)->scale, 4);
    other->scales = nullptr;
    Qst_FreeStore(&other);

    // An elapsed-time question on the wrong scale.
    Qst_Get(s, s->elapsedQst)->scale = 1;
    // Scale 1 is a rating scale. The elapsed-time question already recorded is checked again and
    // reported, with a source code of its own.
    Qst_MakeWebRoleQsts(s);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x0381);
    mu.ErrStat_Clear(3);
}

TEST_F(RolesTest, UpgradeBelow2918) {
    // The new scales are numbers 3 to 6. Once the pages question moves to scale 2, number 3 is
    // unused like number 4. Both go, so 5 becomes 3 and 6 becomes 4.
    int oldWeb = AddScale(SC_WRITTEN, 0, 0, "Old Wexform pages");
    int unused = AddScale(SC_RATING, 0, 0, "wexform rating");
    int kept = AddScale(SC_RATING, 0, 0, "Wexform in use");
    AddScale(SC_RATING, 0, 0, "Plain");
    AddQst(kept);
    int p = AddQst(oldWeb);
    s->webPagesQst = int16_t(p);
    Qst_Get(s, p)->flags |= 1;
    (void)unused;
    // The scale list's delete tells the project's managers: the store is
    // the project's for it to hear of the renumbered scales.
    PROJECT* project = Proj_Get();
    MORVELL_UTIL* projectUtil = project->util;
    project->util = &mu;
    project->slot[PS_QST_STORE] = s;
    Qst_UpgradeRoleQsts(s, 2918); // nothing from 2918 on
    EXPECT_EQ(Qst_Get(s, p)->scale, oldWeb);
    Qst_UpgradeRoleQsts(s, 2917);
    EXPECT_EQ(Text(p), "Wexform Pages");
    EXPECT_EQ(Label(p), "Wexform Pages");
    EXPECT_EQ(Qst_Get(s, p)->scale, 2);
    EXPECT_EQ(Qst_Get(s, p)->flags & 1, 0u);
    ASSERT_EQ(scales->count, 4); // both unused Wexform scales are gone
    EXPECT_STREQ(Scale_GetRecord(scales, 3)->name, "Wexform in use");
    EXPECT_STREQ(Scale_GetRecord(scales, 4)->name, "Plain");
    EXPECT_EQ(s->screensQst, 0); // no disk/kiosk questionnaire
    EXPECT_EQ(Qst_Get(s, 1)->scale, 3) << "the question on the kept scale follows it";
    project->slot[PS_QST_STORE] = nullptr;
    project->util = projectUtil;
}

} // namespace
