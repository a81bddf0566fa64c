// The text-style section through the project's record file on disk.
#include "txsty_fixture.h"

#include <filesystem>
#include <string>

#include "project/rcdio.h"
#include "tiles/txsty.h"

// The section through the project's record file, with the utility object's
// own face table: written, then read back into a fresh table.
TEST_F(TilesTest, SectionRoundTripThroughARecordFile) {
    UseUtilityServices();
    TXSTY_LIST* list = nullptr;
    TxSty_NewList(&list);
    TxSty_AddDefaults(list, 0, 0);
    TXSTY_RCD mine;
    TxSty_InitRcd(&mine);
    mine.face = int16_t(mu.GetFileFaceNumber("Courier New", -1, -1));
    mine.colour = 0x336699;
    char* name = nullptr;
    mu.ShoStrCpy(&name, "Code");
    mine.name = name;
    ASSERT_EQ(TxSty_Insert(list, &mine, 0), 13);

    char dir[] = "/tmp/tiles-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/styles.bin";
    RCD_FILE rf;
    MV_HFILE f = nullptr;
    ASSERT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_WRITE, &f, 1), 0);
    Proj_RcdFileInitWrite(&rf, f, path.c_str());
    PROJ_RCDFILE_IO out(&mu, &rf);
    EXPECT_EQ(TxSty_WriteSection(list, out), 0);
    Proj_RcdFileCloseWrite(&rf);

    mu.OnNewFileFaces(); // the table is the file's again after reading
    f = nullptr;
    ASSERT_EQ(mu.FileOpen(path.c_str(), MV_GENERIC_READ, &f, 0), 0);
    Proj_RcdFileInitRead(&rf, f, path.c_str());
    rf.nRev = 5001;
    PROJ_RCDFILE_IO in(&mu, &rf);
    TXSTY_LIST* back = nullptr;
    int old = -1;
    EXPECT_EQ(TxSty_ReadSection(in, &back, &old), 0);
    Proj_RcdFileClose(&rf);
    std::filesystem::remove_all(dir);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(mu.ErrStat_HowMany(), 0);
    EXPECT_EQ(back->count, 13);
    EXPECT_EQ(back->fixed, 12);
    for (int n = 1; n <= 13; n++) {
        EXPECT_STREQ(TxSty_GetName(back, n), TxSty_GetName(list, n));
        EXPECT_EQ(TxSty_GetRcd(back, n)->size, TxSty_GetRcd(list, n)->size);
        EXPECT_EQ(TxSty_GetRcd(back, n)->lineHeight, TxSty_GetRcd(list, n)->lineHeight);
    }
    EXPECT_STREQ(mu.GetFileFaceName(TxSty_GetRcd(back, 13)->face), "Courier New");
    EXPECT_EQ(TxSty_GetRcd(back, 13)->colour, 0x336699u);
    TxSty_FreeList(&back);
    TxSty_FreeList(&list);
}
