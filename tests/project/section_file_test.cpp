// The two sections through a real record file.
#include "project_fixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "project/rcd_file.h"

namespace {

// Adds a file to the open project, so a section can be written from its live objects, checked byte
// by byte and read back into a separate object.
class SectionFileTest : public OpenProjectTest {
protected:
    void SetUp() override {
        OpenProjectTest::SetUp();
        // The running test's name goes into the path, so the tests of this class don't share a
        // file.
        path = ::testing::TempDir() + "zq_section_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    }
    void TearDown() override {
        std::remove(path.c_str());
        OpenProjectTest::TearDown();
    }
    bool open(RCD_FILE* rf, bool write, int rev = 0) {
        MV_HFILE h = nullptr;
        uint32_t access = write ? MV_GENERIC_WRITE : MV_GENERIC_READ;
        if (util()->FileOpen(path.c_str(), access, &h, write ? 1 : 0) != 0) return false;
        if (write) return Proj_RcdFileInitWrite(rf, h, path.c_str()) == 0;
        Proj_RcdFileInitRead(rf, h, path.c_str());
        // Set after the read initialisation, which leaves the revision at 0. The rev argument has
        // no effect when writing.
        rf->nRev = rev;
        return true;
    }
    std::vector<uint8_t> bytes() {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::string path;
};

TEST_F(SectionFileTest, AccessSectionOfANewProject) {
    RCD_FILE rf{};
    ASSERT_TRUE(open(&rf, true));
    ASSERT_EQ(Proj_WriteAccess(a, &rf), 0);
    Proj_RcdFileCloseWrite(&rf);
    // 78 bytes are a 2-byte length, the 72-byte record and a 4-byte sum. Index 2 + 4 is offset 4
    // within the record, and the sum starts at 2 + 72 = 74. Its value, 72 + 112 = 184, fits one
    // byte, so the three bytes after it stay zero.
    std::vector<uint8_t> want(78, 0);
    want[0] = 72; // sized record of 72 bytes
    want[2 + 4] = 0x70;
    want[74] = 72 + 0x70; // the byte sum of the length and the record
    EXPECT_EQ(bytes(), want);

    Proj_SetPassword(a, 1, "secret", 1);
    ASSERT_TRUE(open(&rf, true));
    ASSERT_EQ(Proj_WriteAccess(a, &rf), 0);
    Proj_RcdFileCloseWrite(&rf);
    // Reading into a new object means the lock and password checked below can only come from the
    // file, not from the live access object.
    PROJ_ACCESS* back = nullptr;
    ASSERT_EQ(Proj_NewAccess(util(), &back), 0);
    ASSERT_TRUE(open(&rf, false, 5001));
    EXPECT_EQ(Proj_ReadAccess(back, &rf), 0);
    Proj_RcdFileClose(&rf);
    EXPECT_TRUE(Proj_GetLock(back, 1)); // reopened with questionnaires locked
    EXPECT_TRUE(Proj_CheckPassword(back, 1, "secret"));
    Proj_FreeAccess(&back);
}

TEST_F(SectionFileTest, HistoryRoundTrip) {
    PROJ_HIST_ENTRY e;
    Proj_InitImportHist(util(), &e, 3, 1);
    e.text = heapText("/data/wave.txt");
    Proj_AddImportHist(h, &e);
    // The pointer is stored as it is, so the field gets its own heap string and not the constant.
    h->createdAs = heapText(kProjCreatedAsNew);
    RCD_FILE rf{};
    ASSERT_TRUE(open(&rf, true));
    ASSERT_EQ(Proj_WriteHistory(h, &rf), 0);
    Proj_RcdFileCloseWrite(&rf);
    // The parts add up to 152 bytes. This checks the layout's size only; the contents are checked
    // by reading the file back.
    EXPECT_EQ(bytes().size(), size_t(2 + 56 + 4 + 28 + 2 + 32 + 4 + 16 + 4 + 4));

    PROJ_HISTORY* back = nullptr;
    ASSERT_EQ(Proj_NewHistory(util(), &back), 0);
    ASSERT_TRUE(open(&rf, false, 5001));
    EXPECT_EQ(Proj_ReadHistory(back, &rf), 0);
    Proj_RcdFileClose(&rf);
    EXPECT_STREQ(back->createdAs, kProjCreatedAsNew);
    ASSERT_TRUE(back->importCount == 1);
    EXPECT_EQ(back->imports[0].flags, 0x38u);
    EXPECT_STREQ(back->imports[0].text, "/data/wave.txt");
    // This history is in no project slot, so closing the project would not free it.
    Proj_FreeHistory(&back);

    // A zeroed context has no open file. Here the error code is also the return value, unlike the
    // record file calls that return 0 on failure.
    RCD_FILE closed{};
    EXPECT_EQ(Proj_WriteHistory(h, &closed), 0xD005);
    util()->ErrStat_Clear(3);
}

} // namespace
