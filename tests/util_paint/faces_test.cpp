#include <cstring>

#include "paint_fixture.h"

TEST_F(PaintTest, NewFileFaceTableHoldsTheTwoBestFaces) {
    ASSERT_EQ(mu.m_nFileFaces, 10);
    EXPECT_STREQ(mu.GetFileFaceName(1), "Best Sans Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(1), 34);
    EXPECT_STREQ(mu.GetFileFaceName(2), "Best Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(2), 18);
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(mu.m_pFileFaces[i - 1].name[0], 0);
    EXPECT_STREQ(mu.GetFileFaceName(-1), "MS Sans Serif");
    EXPECT_EQ(mu.GetFileFacePitchFamily(-1), 34);
    EXPECT_EQ(mu.GetFileFaceName(3), nullptr); // an empty entry
    EXPECT_EQ(TopErr(), MVERR_DATA);
    mu.ErrStat_Clear(3);
    EXPECT_EQ(mu.GetFileFaceName(11), nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, WindowsFaceNamesAreSystemFaces) {
    // The alias table makes the Windows names installed faces.
    int arial = mu.GetSysFaceNumber("arial", -1, -1);
    ASSERT_GT(arial, 0);
    EXPECT_STREQ(mu.GetSysFaceName(arial), "Arial");
    EXPECT_EQ(mu.GetSysFacePitchFamily(arial), 0x22);
    for (const char* name :
         {"Times New Roman", "Courier New", "Verdana", "Tahoma", "Georgia", "Symbol", "Wingdings"})
        EXPECT_GT(mu.GetSysFaceNumber(name, -1, -1), 0) << name;
    for (int i = 0; i < 8; ++i)
        EXPECT_GT(mu.m_PrefFaces[i], 0) << i;
    EXPECT_EQ(mu.m_PrefFaces[0], arial);
    for (int i = 1; i < mu.m_nSysFaces; ++i)
        EXPECT_LE(MORVELL_UTIL::StrCmpi(mu.m_pSysFaces[i - 1].name, mu.m_pSysFaces[i].name), 0);
    EXPECT_EQ(mu.GetSysFaceNumber("No Such Face", -1, -1), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, FileFacesAreAddedFoundAndGrown) {
    int a = mu.GetFileFaceNumber("arial", -1, -1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(mu.GetFileFacePitchFamily(3), 0x22); // the installed face's
    EXPECT_EQ(mu.GetFileFaceNumber("ARIAL", 34, 0), 3);
    EXPECT_EQ(mu.GetFileFaceRenderAs(3, nullptr, 0), mu.GetSysFaceNumber("Arial", -1, -1));

    int m = mu.GetFileFaceNumber("Not Installed Face", -1, -1);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(mu.GetFileFacePitchFamily(4), 255);
    EXPECT_EQ(mu.GetFileFaceCharSet(4), 255);

    char name[20];
    for (int i = 5; i <= 10; ++i) {
        std::snprintf(name, sizeof name, "Face %d", i);
        EXPECT_EQ(mu.GetFileFaceNumber(name, 34, 0), i);
    }
    EXPECT_EQ(mu.GetFileFaceNumber("Face 11", 34, 0), 11);
    EXPECT_EQ(mu.m_nFileFaces, 20);
    EXPECT_GE(mu.m_FacePrefs.renderCount, 20);
    mu.SetFileFaceNotUsed(5);
    EXPECT_EQ(mu.GetFileFaceNumber("Face 12", 34, 0), 5); // the first free entry
    int added = 0;
    for (int i = 12; i < 2000; ++i) {
        std::snprintf(name, sizeof name, "Grow %d", i);
        if (!mu.GetFileFaceNumber(name, 34, 0)) break;
        ++added;
    }
    EXPECT_EQ(added, 1000 - 11);
    EXPECT_EQ(mu.m_nFileFaces, 1000);
    EXPECT_EQ(TopErr(), MVERR_DATA);
    EXPECT_EQ(mu.m_nFileFaces, 1000);
    mu.ErrStat_Clear(3);
}

TEST_F(PaintTest, RenderingChoiceFollowsTheFacePreferences) {
    int times = mu.GetSysFaceNumber("Times New Roman", -1, -1);
    int arial = mu.GetSysFaceNumber("Arial", -1, -1);
    int georgia = mu.GetSysFaceNumber("Georgia", -1, -1);
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, nullptr, 0), arial);
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, nullptr, 0), times);
    EXPECT_EQ(mu.GetFileFaceRenderAs(-1, nullptr, 0), -1);

    // A best list that names Georgia first.
    MV_FACE_PREFS prefs;
    prefs.Initialize();
    char names[64] = {};
    std::strcpy(names, "Georgia");
    std::strcpy(names + 32, "Times New Roman");
    unsigned char pf[2] = {18, 18}, cs[2] = {0, 0};
    prefs.SetBest(2, 2, names, pf, cs);
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, &prefs, 0), georgia);
    int pos = 0;
    EXPECT_STREQ(prefs.EnumBestNames(2, &pos, 0), "Georgia");
    EXPECT_STREQ(prefs.EnumBestNames(2, &pos, 0), "Times New Roman");
    EXPECT_EQ(prefs.EnumBestNames(2, &pos, 0), nullptr);

    // Best list 1 names Verdana; Arial-for-first overrides it.
    std::strcpy(names, "Verdana");
    prefs.SetBest(1, 1, names, pf, cs);
    pos = 0;
    EXPECT_EQ(prefs.EnumBestNames(1, &pos, 1), nullptr); // skipping the only entry
    mu.UpdateFacePrefs(&prefs);
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, &prefs, 1), arial);

    // A symbol face that is not installed renders as the system default.
    int sym = mu.GetFileFaceNumber("Missing Symbols", 2, 2);
    EXPECT_EQ(mu.GetFileFaceRenderAs(sym, nullptr, 0), -1);
    int greek = mu.GetFileFaceNumber("Missing Greek", 18, 161);
    EXPECT_EQ(mu.GetFileFaceRenderAs(greek, nullptr, 0), -1);
    // A Latin face that is not installed takes a face of its pitch and family.
    int serif = mu.GetFileFaceNumber("Missing Serif", 18, 0);
    int r = mu.GetFileFaceRenderAs(serif, nullptr, 0);
    ASSERT_GT(r, 0);
    EXPECT_EQ(mu.GetSysFacePitchFamily(r), 18);

    MV_FACE_PREFS copy;
    prefs.Copy(&copy);
    MV_FACE* mine = copy.bestList[1];
    MV_FACE* theirs = prefs.bestList[1];
    int16_t* render = copy.renderAs;
    EXPECT_NE(mine, theirs);
    EXPECT_STREQ(mine[0].name, "Georgia");
    EXPECT_EQ(render, nullptr);
    copy.DeAlloc();
    prefs.SetBest(3, 0, nullptr, nullptr, nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    prefs.SetBest(1, 0, names, nullptr, nullptr);
    EXPECT_EQ(TopErr(), MVERR_RANGE);
    mu.ErrStat_Clear(3);
    prefs.DeAlloc();
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PaintTest, TargetFacesRestrictTheChoice) {
    MV_FACE_PREFS prefs;
    prefs.Initialize();
    char names[64] = {};
    std::strcpy(names, "Verdana");
    std::strcpy(names + 32, "Georgia");
    unsigned char pf[2] = {34, 18}, cs[2] = {0, 0}, flags[2] = {1, 2};
    prefs.SetDesTgt(2, names, pf, cs, flags);
    mu.UpdateFacePrefs(&prefs);
    EXPECT_EQ(mu.GetFileFaceRenderAs(1, &prefs, 0), mu.GetSysFaceNumber("Verdana", -1, -1));
    EXPECT_EQ(mu.GetFileFaceRenderAs(2, &prefs, 0), mu.GetSysFaceNumber("Georgia", -1, -1));
    prefs.DeAlloc();
    EXPECT_EQ(mu.GetFileFaceFor20("times new roman"), 3);
    EXPECT_EQ(mu.GetFileFaceFor20("Not Installed"), 1);
}
