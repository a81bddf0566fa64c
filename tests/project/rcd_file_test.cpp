/*
 * Checks how record files are read, skipped, handed over and closed, using a few hand-made bytes
 * in a temporary directory. A test writes the bytes, opens them through the utility object and
 * ties the handle to a record file context, whose revision then decides how a block's length
 * prefix is read. Failures are judged by the source and code on the utility's error stack, because
 * these calls can return 0 even when they fail.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/base/codec.h"
#include "platform/base/files.h"
#include "project/rcd_file.h"

namespace {

class RcdFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(mu.InitInstance(nullptr, nullptr, nullptr, "Test"), 1);
        // Must be a writable array: mkdtemp replaces the X characters in place with the unique
        // name.
        char tmpl[] = "/tmp/rcdfile-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        mu.ExitInstance();
    }
    // The name is fixed within the test's directory, so a second call in one test replaces the
    // first file.
    std::string Write(const std::vector<uint8_t>& bytes) {
        std::string p = dir + "/f.zq5";
        pbase::WriteFileAtomic(p, bytes.data(), bytes.size());
        return p;
    }
    MV_HFILE Open(const std::string& p) {
        MV_HFILE h = nullptr;
        EXPECT_EQ(mu.FileOpen(p.c_str(), MV_GENERIC_READ, &h, 0), 0);
        return h;
    }

    MORVELL_UTIL mu;
    std::string dir;
};

// The file is 14 bytes long: 2 + 4 for the old block and 4 + 4 for the new one. The old prefix
// holds 2, not 4, for the same four data bytes.
TEST_F(RcdFileTest, BlockPrefixFollowsTheRevision) {
    // Two blocks of "abcd": the 2-byte old form, then the 4-byte form.
    std::vector<uint8_t> bytes{0x02, 0x00, 'a', 'b', 'c', 'd', 4, 0, 0, 0, 'a', 'b', 'c', 'd'};
    std::string p = Write(bytes);
    RCD_FILE rf;
    Proj_RcdFileInitRead(&rf, Open(p), p.c_str());
    EXPECT_EQ(rf.nRev, 0);
    EXPECT_STREQ(rf.szName, p.c_str());
    uint64_t t = 0;
    // The 64-bit write time is compared as two 32-bit halves, low half first.
    ASSERT_TRUE(pbase::GetWriteTime(p, t));
    EXPECT_EQ(rf.ftWrite.dwLowDateTime, uint32_t(t));
    EXPECT_EQ(rf.ftWrite.dwHighDateTime, uint32_t(t >> 32));
    void* blk = nullptr;
    // 2917 still reads the 2-byte prefix and 2918, set below, already reads the 4-byte one, which
    // pins the switch between them. The second read goes on at offset 6, where the first ended.
    rf.nRev = 2917;
    EXPECT_EQ(Proj_RcdFileReadBlock(&rf, &blk, nullptr), 0);
    EXPECT_EQ(std::memcmp(blk, "abcd", 4), 0);
    rf.nRev = 2918;
    mu.ShoFree(&blk);
    EXPECT_EQ(Proj_RcdFileReadBlock(&rf, &blk, nullptr), 0);
    EXPECT_EQ(std::memcmp(blk, "abcd", 4), 0);

    // A skip with a checksum sums what the read sums; without one, nothing.
    mu.SetFilePos(rf.hFile, 0);
    uint32_t read = 0, skipped = 0, none = 5;
    rf.nRev = 2000;
    Proj_RcdFileReadBlock(&rf, &blk, &read);
    mu.SetFilePos(rf.hFile, 0);
    Proj_RcdFileSkipBlock(&rf, &skipped);
    EXPECT_EQ(read, skipped);
    // The prefix bytes are summed along with the data: 2 + 0 + 97 + 98 + 99 + 100 = 396.
    EXPECT_EQ(read, uint32_t(2 + 'a' + 'b' + 'c' + 'd'));
    rf.nRev = 5001;
    EXPECT_EQ(Proj_RcdFileSkipBlock(&rf, nullptr), 0);
    EXPECT_EQ(none, 5u);
    // The previous skip ended at offset 6, and this one passes a 4-byte prefix and 4 data bytes,
    // so 6 + 8 = 14.
    EXPECT_EQ(MORVELL_UTIL::FileGetPos(rf.hFile), 14);
    mu.ShoFree(&blk);
    Proj_RcdFileClose(&rf);
    EXPECT_EQ(rf.hFile, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// The file holds the block "wxyz" and then a block of length zero, which reads as a null pointer
// and not as an error. Reading one block before the handover shows that the position moves along
// with the handle and the revision.
TEST_F(RcdFileTest, HandOverMovesTheOpenFile) {
    std::string p = Write({4, 0, 0, 0, 'w', 'x', 'y', 'z', 0, 0, 0, 0});
    RCD_FILE a, b;
    Proj_RcdFileInitRead(&a, Open(p), p.c_str());
    a.nRev = 5001;
    void* blk = nullptr;
    Proj_RcdFileReadBlock(&a, &blk, nullptr);
    Proj_RcdFileHandOver(&a, &b);
    EXPECT_EQ(a.hFile, nullptr);
    EXPECT_EQ(b.nRev, 5001);
    EXPECT_EQ(Proj_RcdFileReadBlock(&b, &blk, nullptr), 0); // reads on from the same place
    EXPECT_EQ(blk, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    Proj_RcdFileClose(&a); // handed over: closing it again is an error
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x310B);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    mu.ErrStat_Clear(3);
    Proj_RcdFileClose(&b);
}

TEST_F(RcdFileTest, EmptyContextAndArguments) {
    RCD_FILE rf{};
    void* blk = nullptr;
    mu.ShoAlloc(&blk, 8);
    // Kept to show that a failed read leaves the caller's block pointer alone.
    void* keep = blk;
    EXPECT_EQ(Proj_RcdFileReadBlock(&rf, &blk, nullptr), 0);
    EXPECT_EQ(blk, keep);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0xD011);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x3235);
    mu.ErrStat_Clear(3);
    struct {
        int (*call)();
        uint16_t src, err;
    } cases[] = {
        {[] { return Proj_RcdFileInitRead(nullptr, nullptr, "x"); }, 0x310A, 0xD003},
        {[] {
             RCD_FILE r;
             return Proj_RcdFileInitWrite(&r, nullptr, "x");
         },
         0x310E, 0xD005},
        {[] { return Proj_RcdFileCloseWrite(nullptr); }, 0x310D, 0xD003},
        {[] {
             RCD_FILE r{};
             return Proj_RcdFileHandOver(&r, nullptr);
         },
         0x310C, 0xD001},
        {[] {
             RCD_FILE r{};
             return Proj_RcdFileReadBlock(&r, nullptr, nullptr);
         },
         0x3235, 0xD002},
        {[] {
             RCD_FILE r{};
             return Proj_RcdFileSkipBlock(&r, nullptr);
         },
         0x3236, 0xD011},
    };
    // Each bad call returns 0 and must leave exactly one error. The stack is cleared after every
    // case because a pending error would stop the next call.
    for (auto& c : cases) {
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(mu.ErrStat_HowMany(), 1);
        EXPECT_EQ(mu.ErrStat_GetSrc(0), c.src);
        EXPECT_EQ(mu.ErrStat_GetErr(0), c.err);
        mu.ErrStat_Clear(3);
    }
    // While an error is pending nothing is done.
    mu._ErrStat_report(0x0101, 0x4242);
    // Zeroed first, so a null handle afterwards proves that the made-up one was not stored. The
    // new top entry carries this call's source but repeats the pending code 0x4242.
    RCD_FILE r{};
    Proj_RcdFileInitWrite(&r, reinterpret_cast<MV_HFILE>(&r), "x");
    EXPECT_EQ(r.hFile, nullptr);
    EXPECT_EQ(mu.ErrStat_GetSrc(0), 0x310E);
    EXPECT_EQ(mu.ErrStat_GetErr(0), 0x4242);
}

} // namespace
