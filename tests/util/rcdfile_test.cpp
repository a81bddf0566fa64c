/*
 * Exercises the file layer: records and blocks with a length in front, running byte sums, opening,
 * copying and renaming files, path splitting, and file times. A read or write takes its length
 * from the file or the caller, moves the file position and adds the bytes it handled, prefix
 * included, to the caller's sum. Problems in the data come back as result codes, such as 3 for a
 * bad value and 5 for a file that ends early, while many wrong arguments go on the error stack.
 * That stack and the open handle carry over between steps, so the order within a test matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "platform/base/codec.h"
#include "tests/util/file_fixture.h"

namespace {

using RcdTest = FileTest;
using Bytes = std::vector<uint8_t>;

// Three prefixes are in use: a 2-byte length for a sized record, and a 4-byte length for both
// kinds of memory block. A null block is written as length 0 with no data.
TEST_F(RcdTest, WritesRecordsBlocksAndChecksumsInTheirLayouts) {
    Create();
    uint32_t cs = 0;
    uint8_t* blk = nullptr;
    mu.ShoAlloc(&blk, 5);
    std::memcpy(blk, "hello", 5);
    HGMEM g = nullptr;
    mu.GlobalCpy(&g, "xyz", 3);
    EXPECT_EQ(mu.FileWriteSizedRcd(h, "abc", 3, &cs), 0);
    EXPECT_EQ(mu.FileWriteSHOA(h, blk, &cs), 0);
    EXPECT_EQ(mu.FileWriteSHOA(h, nullptr, &cs), 0);
    EXPECT_EQ(mu.FileWriteGlobal(h, g, &cs), 0);
    // Taken before the sum itself is written, since the stored sum covers only the bytes ahead of
    // it.
    uint32_t written = cs;
    EXPECT_EQ(mu.FileWriteCS(h, cs), 0);
    // With 1 as the last argument the terminator is written too, which makes 3 bytes of "ok".
    EXPECT_EQ(mu.AsciiWrite(h, "ok", 1), 0);
    GMem_Free(g);

    Bytes want;
    pbase::ByteWriter w(want);
    w.U16(3);
    w.Bytes("abc", 3);
    w.I32(8); // a 5-byte small block is written at its rounded size
    w.Bytes("hello\0\0\0", 8);
    w.I32(0);
    w.I32(3);
    w.Bytes("xyz", 3);
    // Computed here, before the sum and the text are appended, to cover the same bytes as the
    // running sum.
    uint32_t sum = Sum(want);
    w.U32(sum);
    w.Bytes("ok", 3);
    EXPECT_EQ(FileBytes(), want);
    EXPECT_EQ(written, sum);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(RcdTest, ReadsSizedRecordsWithinBounds) {
    // A length over the maximum gives 3 even when the file is also too short, as with length 10,
    // maximum 5 and one byte of data: the range is checked first.
    struct {
        Bytes file;
        int16_t max;
        int result, len;
    } cases[] = {
        {{3, 0, 'a', 'b', 'c'}, 10, 0, 3},
        {{0, 0}, 10, 0, 0},
        {{0x40, 0x9C, 'a'}, 32767, 3, 0}, // 40000 is never in range
        {{10, 0, 'a'}, 5, 3, 0},
        {{10, 0, 'a', 'b', 'c'}, 10, 5, 0}, // the file ends early
        {{7}, 10, 5, 0},
        {{}, 10, 5, 0},
    };
    for (auto& c : cases) {
        OpenBytes(c.file);
        char buf[16];
        // Filled with another byte so that the zero expected at the start of the buffer can only
        // come from the call.
        std::memset(buf, 'z', sizeof buf);
        int len = -1;
        uint32_t cs = 0;
        EXPECT_EQ(mu.FileReadSizedRcd(h, buf, &len, c.max, &cs), c.result) << c.file.size();
        EXPECT_EQ(len, c.len);
        if (c.len == 0) {
            EXPECT_EQ(buf[0], 0);
        }
        // A failed read leaves the sum at 0, even when part of the record was there.
        EXPECT_EQ(cs, c.result ? 0u : Sum(c.file));
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    char buf[4];
    mu.FileReadSizedRcd(nullptr, buf, nullptr, 4, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x1902, 0xD005}}));
}

TEST_F(RcdTest, ChecksumsAndSkips) {
    // Three records of 4, 3 and 2 bytes. The sum over the first 7 bytes serves for all 9, because
    // the last record is just two zero bytes.
    Bytes file{2, 0, 'a', 'b', 1, 0, 'c', 0, 0};
    uint32_t sum = Sum(file, 0, 7);
    pbase::ByteWriter w(file);
    w.U32(sum);
    w.U32(sum + 1);
    OpenBytes(file);
    uint32_t cs = 0;
    EXPECT_EQ(mu.FileSkipSizedRcd(h, 3, &cs), 0);
    EXPECT_EQ(cs, sum);
    EXPECT_EQ(mu.FileReadCS(h, cs), 0);
    // The second stored sum is one too high, which gives 3; then no bytes are left, which gives 5.
    EXPECT_EQ(mu.FileReadCS(h, cs), 3);
    EXPECT_EQ(mu.FileReadCS(h, cs), 5);
    mu.SetFilePos(h, 0);
    // Two records end at byte 7, so the next three bytes are the empty record's length and the low
    // byte of the stored sum.
    EXPECT_EQ(mu.FileSkipSizedRcd(h, 2, nullptr), 0);
    char c[4];
    EXPECT_EQ(mu.BlockRead(h, 3, c, nullptr), 0);
    EXPECT_EQ(std::string(c, 3), std::string("\0\0", 2) + char(sum));
    mu.SetFilePos(h, 0);
    // After the three real records the stored sums are taken for a record. The sum is 297, or
    // 0x0129, and as a length it is far more than the 6 bytes left.
    EXPECT_EQ(mu.FileSkipSizedRcd(h, 5, nullptr), 5); // the last record runs past the end
    mu.SetFilePos(h, 2);
    cs = 0;
    EXPECT_EQ(mu.SkipBlock(h, 3, &cs), 0);
    EXPECT_EQ(cs, uint32_t('a' + 'b' + 1));
    EXPECT_EQ(mu.SkipBlock(h, -1, nullptr), 3);
    EXPECT_EQ(mu.BlockRead(h, -1, c, nullptr), 3);
    EXPECT_EQ(MORVELL_UTIL::ChecksumStr("ab"), uint32_t('a' + 'b'));
    // Bytes count as unsigned, so two of 0xFF give 255 + 255 = 510; as signed values they would
    // give -2.
    EXPECT_EQ(MORVELL_UTIL::ChecksumBlk("\xFF\xFF", 2), 510u);
    EXPECT_EQ(MORVELL_UTIL::ChecksumBlk("a", 0), 0u);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// Long runs skipped with their sum (the columns of a large answer section)
// sum the same bytes from any place, read ahead or not, and leave the file
// just past them; one that runs past the end is refused as a short one is.
TEST_F(RcdTest, LongSkipsSumTheirBytes) {
    Bytes file(size_t(3 << 20) + 7);
    // The second term keeps the pattern from simply repeating every 256 bytes, so that a skip
    // starting at the wrong place is likely to give another sum.
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = uint8_t(i * 131 + i / 4093);
    OpenBytes(file);
    // The third run ends one byte before the end, so there is still a byte to read after it. The
    // fourth passes the end by a single byte.
    const struct {
        int64_t at, n;
        int result;
    } cases[] = {
        {0, 1 << 20, 0},
        {5, (2 << 20) + 3, 0},
        {int64_t(file.size()) - (1 << 20) - 1, 1 << 20, 0},
        {int64_t(file.size()) - (1 << 20) + 1, 1 << 20, 5},
    };
    for (const auto& c : cases) {
        // Starts three bytes early where there is room, so that the small read below ends exactly
        // where the skip begins.
        ASSERT_EQ(mu.SetFilePos(h, c.at - (c.at > 3 ? 3 : 0)), 0);
        char lead[3];
        if (c.at > 3) ASSERT_EQ(mu.BlockRead(h, 3, lead, nullptr), 0); // reads ahead
        // Starts above zero to show that the skip adds to the sum instead of replacing it.
        uint32_t cs = 7;
        EXPECT_EQ(mu.SkipBlock(h, int32_t(c.n), &cs), c.result) << c.at;
        // The position after a refused skip is not checked; the next case sets its own.
        if (c.result) continue;
        EXPECT_EQ(cs, 7 + Sum(file, size_t(c.at), size_t(c.at + c.n))) << c.at;
        uint8_t next = 0;
        ASSERT_EQ(mu.BlockRead(h, 1, &next, nullptr), 0) << c.at;
        EXPECT_EQ(next, file[size_t(c.at + c.n)]) << c.at;
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(RcdTest, ShortAndRefusedWrites) {
    MV_HFILE full = nullptr;
    // On Linux this device opens normally but fails every write for lack of space, which shows the
    // result for a full disk.
    ASSERT_EQ(mu.FileOpen("/dev/full", MV_GENERIC_WRITE, &full, 0), 0);
    EXPECT_EQ(mu.FileWriteSizedRcd(full, "abc", 3, nullptr), 7);
    EXPECT_EQ(mu.BlockWrite(full, 3, "abc", nullptr), 7);
    mu.FileClose(&full);
    OpenBytes({1, 2, 3}); // opened for reading only
    EXPECT_EQ(mu.BlockWrite(h, 3, "abc", nullptr), 1);
    EXPECT_EQ(mu.FileWriteSizedRcd(h, "abc", -1, nullptr), 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// Up to revision 2917 a block starts with a 2-byte count of 2-byte words; from 2918 on it starts
// with a 4-byte count of bytes. A caller must therefore pass the revision of the file, or the
// prefix is misread.
TEST_F(RcdTest, SizePrefixedBlocksByRevision) {
    // The old form's word 0x4003: 3 words, the top bits ignored.
    Bytes file{0x03, 0x40, 'a', 'b', 'c', 'd', 'e', 'f'};
    OpenBytes(file);
    uint8_t* blk = nullptr;
    uint32_t cs = 0;
    EXPECT_EQ(mu.FileReadSHOA(h, 2917, reinterpret_cast<void**>(&blk), &cs), 0);
    EXPECT_EQ(mu.ShoSize(blk), 8); // 6 bytes in a rounded block
    EXPECT_EQ(std::memcmp(blk, "abcdef", 6), 0);
    EXPECT_EQ(cs, Sum(file));
    // The same bytes read as the current form: a length far past the data.
    mu.SetFilePos(h, 0);
    uint8_t* keep = blk;
    // As a 4-byte length, the first bytes read 0x62614003, over a billion, with only 4 bytes
    // behind it. The read fails and the block already held stays in place.
    EXPECT_EQ(mu.FileReadSHOA(h, 2918, reinterpret_cast<void**>(&blk), nullptr), 5);
    EXPECT_EQ(blk, keep);
    mu.SetFilePos(h, 0);
    cs = 0;
    EXPECT_EQ(mu.FileSkipSHOA(h, 2917, &cs), 0);
    EXPECT_EQ(cs, Sum(file));
    mu.SetFilePos(h, 0);
    cs = 7;
    EXPECT_EQ(mu.FileSkipSHOA(h, 2000, nullptr), 0);
    // Skipping without a sum moves just as far: the 2-byte prefix and 6 bytes of data.
    EXPECT_EQ(MORVELL_UTIL::FileGetPos(h), 8);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    // A revision this low is a wrong argument, not bad data, so it goes on the error stack.
    mu.FileReadSHOA(h, 999, reinterpret_cast<void**>(&blk), nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x274B, 0xD005}}));
    mu.ErrStat_Clear(3);

    Bytes cur;
    pbase::ByteWriter w(cur);
    w.I32(4);
    w.Bytes("wxyz", 4);
    w.I32(0);
    w.I32(-2);
    OpenBytes(cur);
    EXPECT_EQ(mu.FileReadSHOA(h, 5001, reinterpret_cast<void**>(&blk), nullptr), 0);
    EXPECT_EQ(mu.ShoSize(blk), 4);
    EXPECT_EQ(std::memcmp(blk, "wxyz", 4), 0);
    EXPECT_EQ(mu.FileReadSHOA(h, 5001, reinterpret_cast<void**>(&blk), nullptr), 0);
    EXPECT_EQ(blk, nullptr); // a length of 0 frees the block
    // The length -2 is refused as a bad value, not taken for an empty block.
    EXPECT_EQ(mu.FileReadSHOA(h, 5001, reinterpret_cast<void**>(&blk), nullptr), 3);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

// The file holds a 3-byte block, an empty one, one of length -1, and one that claims 100 bytes
// with none following. Each read takes up where the last one stopped.
TEST_F(RcdTest, GlobalBlocks) {
    Bytes file;
    pbase::ByteWriter w(file);
    w.I32(3);
    w.Bytes("abc", 3);
    w.I32(0);
    w.I32(-1);
    w.I32(100);
    OpenBytes(file);
    HGMEM g = nullptr;
    EXPECT_EQ(mu.FileReadGlobal(h, &g, nullptr), 0);
    ASSERT_EQ(GMem_Size(g), 3u);
    EXPECT_EQ(std::memcmp(GMem_Lock(g), "abc", 3), 0);
    GMem_Unlock(g);
    // A second holder is needed because g still owns the first block, and a read into a holder in
    // use is refused.
    HGMEM g2 = nullptr;
    EXPECT_EQ(mu.FileReadGlobal(h, &g2, nullptr), 0);
    EXPECT_EQ(g2, nullptr);
    EXPECT_EQ(mu.FileReadGlobal(h, &g2, nullptr), 3);
    EXPECT_EQ(mu.FileReadGlobal(h, &g2, nullptr), 5);
    // A read that fails leaves the holder null, so there is no block for the caller to free.
    EXPECT_EQ(g2, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.FileReadGlobal(h, &g, nullptr); // the holder must be empty
    EXPECT_EQ(Stack(), (Pairs{{0x1923, 0xD005}}));
    GMem_Free(g);
}

TEST_F(RcdTest, OpenChecksNamesAndArguments) {
    pbase::WriteFileAtomic(Path("f"), "x");
    // Spaces around a name are dropped. A folder, a relative path, a missing file and a name of
    // 300 characters all give 1, without an error on the stack.
    struct {
        std::string name;
        int result;
    } names[] = {
        {Path("f"), 0},    {"  " + Path("f") + " ", 0}, {"/", 1},
        {"relative/f", 1}, {Path("missing"), 1},        {"/" + std::string(300, 'a'), 1},
    };
    for (auto& n : names) {
        MV_HFILE f = nullptr;
        EXPECT_EQ(mu.FileOpen(n.name.c_str(), MV_GENERIC_READ, &f, 0), n.result) << n.name;
        EXPECT_EQ(f != nullptr, n.result == 0);
        // This also runs for names that failed to open, where the holder is still null, and must
        // raise no error then.
        mu.FileClose(&f);
        EXPECT_EQ(f, nullptr);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    MV_HFILE f = nullptr;
    // The cases are no access at all, creating with read access only, and a holder that is already
    // in use.
    struct {
        uint32_t access;
        int create;
        bool held;
    } bad[] = {{0, 0, false}, {MV_GENERIC_READ, 1, false}, {MV_GENERIC_READ, 0, true}};
    for (auto& b : bad) {
        // Any value other than null will do for a holder in use; the address only has to look like
        // a handle and is not opened or closed.
        f = b.held ? reinterpret_cast<MV_HFILE>(&f) : nullptr;
        // These refused calls return 0, just like a successful open, so the caller can tell them
        // apart only by the error stack.
        EXPECT_EQ(mu.FileOpen(Path("f").c_str(), b.access, &f, b.create), 0);
        EXPECT_EQ(Stack(), (Pairs{{0x1901, 0xD005}}));
        mu.ErrStat_Clear(3);
    }
}

TEST_F(RcdTest, PathsFoldersAndFiles) {
    char folder[261], name[261], ext[261];
    // The extension starts at the last dot of the name part, so the dot in the folder of "/a.b/c"
    // does not count. "[x]" alone is refused with all three parts empty, yet the same name is
    // accepted after a folder.
    struct {
        const char* path;
        int result;
        const char *folder, *name, *ext;
    } cases[] = {
        {"/a/b/c.tar.gz", 1, "/a/b/", "c.tar", ".gz"},
        {"name", 1, "", "name", ""},
        {"/a.b/c", 1, "/a.b/", "c", ""},
        {"[x]", 0, "", "", ""},
        {"/d/[x].y", 1, "/d/", "[x]", ".y"},
        {"", 0, "", "", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(mu.ParseFileName(c.path, folder, name, ext), c.result) << c.path;
        EXPECT_STREQ(folder, c.folder);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
    }

    char tmp[261] = "";
    MORVELL_UTIL::TempFileName(dir.c_str(), "RS", nullptr, tmp);
    EXPECT_EQ(std::string(tmp), Path("RS0.tmp"));
    // The file must exist before the next ".tmp" name is asked for, as a number is passed over
    // only when its name is taken. Another extension starts again at 0.
    pbase::WriteFileAtomic(tmp, "x");
    MORVELL_UTIL::TempFileName((dir + "/").c_str(), "RS", ".bak", tmp);
    EXPECT_EQ(std::string(tmp), Path("RS0.bak"));
    MORVELL_UTIL::TempFileName(dir.c_str(), "RS", nullptr, tmp);
    EXPECT_EQ(std::string(tmp), Path("RS1.tmp"));

    std::string deep = Path("x/y/z");
    // The missing parent folders are made as well. Asking again for a folder that exists gives 2,
    // with or without the slash at the end.
    EXPECT_EQ(mu.MakeNewDir(deep.c_str()), 0);
    EXPECT_TRUE(pbase::DirExists(deep));
    EXPECT_EQ(mu.MakeNewDir((deep + "/").c_str()), 2);
    EXPECT_EQ(mu.MakeNewDir("relative/x"), 1);
    EXPECT_EQ(MORVELL_UTIL::FileExists(deep.c_str()), 1);

    EXPECT_EQ(mu.CopyFileAsNormal(Path("none").c_str(), Path("c").c_str()), 15);
    pbase::WriteFileAtomic(Path("src"), "data");
    // The source is read-only to show that the copy does not take over that attribute.
    pbase::SetReadOnly(Path("src"), true);
    EXPECT_EQ(mu.CopyFileAsNormal(Path("src").c_str(), Path("c").c_str()), 0);
    EXPECT_EQ(pbase::GetAttributes(Path("c")) & pbase::kAttrReadOnly, 0u);
    // Renaming must not overwrite an existing file, and "c" has to remain for the next rename.
    EXPECT_NE(mu.RenameFile(Path("c").c_str(), Path("src").c_str()), 0); // the target exists
    EXPECT_EQ(mu.RenameFile(Path("c").c_str(), Path("d").c_str()), 0);
    EXPECT_EQ(mu.EraseFile(Path("d").c_str()), 0);
    // Erasing a file that is gone gives 1, but an empty name counts as nothing to do and gives 0.
    EXPECT_EQ(mu.EraseFile(Path("d").c_str()), 1);
    EXPECT_EQ(mu.EraseFile(""), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.RenameFile("", "x");
    EXPECT_EQ(Stack(), (Pairs{{0x190C, 0xD005}}));
}

TEST(RevToIntTest, Revisions) {
    // The first digit counts thousands, the second hundreds, and the letter adds its place in the
    // alphabet in either case: "2.9Q" is 2000 + 900 + 17. Characters that are not digits count as
    // 0, so "x.yA" is 1.
    struct {
        const char* text;
        int rev;
    } cases[] = {{"5.0A", 5001}, {"2.9Q", 2917}, {"4.1", 4100}, {"3.0a", 3001},
                 {"5.0Z", 5026}, {"5", 5000},    {nullptr, 0},  {"x.yA", 1}};
    for (auto& c : cases)
        EXPECT_EQ(MORVELL_UTIL::RevToInt(c.text), c.rev) << (c.text ? c.text : "null");
}

// File times count steps of 100 nanoseconds from 1601, so the 11644473600 seconds between 1601 and
// 1970 are added before scaling by 10000000. The result is split into a low and a high half.
MV_FILETIME Ft(int y, unsigned m, unsigned d, int hh, int mm, int ss) {
    using namespace std::chrono;
    auto days = sys_days(year_month_day(year(y), month(m), day(d))).time_since_epoch().count();
    uint64_t secs = uint64_t(int64_t(days) * 86400 + hh * 3600 + mm * 60 + ss + 11644473600LL);
    uint64_t t = secs * 10000000ULL;
    return {uint32_t(t), uint32_t(t >> 32)};
}

TEST_F(RcdTest, FileTimes) {
    MV_FILETIME t = Ft(2003, 3, 5, 14, 7, 9);
    int d, m, y, hh, mi, s;
    // Seconds are kept in steps of two, so 9 comes back as 8.
    SplitFileTime(&t, &d, &m, &y, &hh, &mi, &s, 1);
    EXPECT_EQ((std::vector<int>{d, m, y, hh, mi, s}), (std::vector<int>{5, 3, 2003, 14, 7, 8}));
    // No time gives day and month 0 in 1980, which is not a real date, so the caller must not use
    // it as one.
    SplitFileTime(nullptr, &d, &m, &y, &hh, &mi, &s, 0);
    EXPECT_EQ((std::vector<int>{d, m, y, hh, mi, s}), (std::vector<int>{0, 0, 1980, 0, 0, 0}));
    char out[40];
    FmtFileTime(&t, 0, out);
    EXPECT_STREQ(out, "3-5-03 14:07");
    FmtFileTime(&t, 1, out);
    EXPECT_STREQ(out, "Mar 5, 2003 14:07");
    MV_FILETIME u = Ft(1999, 1, 26, 14, 5, 0);
    FmtFileTime(&u, 1, out);
    EXPECT_STREQ(out, "Jan 26, 1999 14:05");
    FmtFileTime(&u, 0, out);
    EXPECT_STREQ(out, "1-26-99 14:05");

    MV_FILETIME zero{0, 0};
    EXPECT_EQ(IsFileTimeEmpty(&zero), 1);
    EXPECT_EQ(IsFileTimeEmpty(nullptr), 1);
    EXPECT_EQ(IsFileTimeEmpty(&t), 0);
    EXPECT_EQ(IsFileTimeEqual(&t, &t), 1);
    EXPECT_EQ(IsFileTimeEqual(&t, &u), 0);
    EXPECT_EQ(IsFileTimeEqual(nullptr, nullptr), 1);

    MV_FILETIME t8 = Ft(2003, 3, 5, 14, 7, 8);
    MV_FILETIME t10 = Ft(2003, 3, 5, 14, 7, 10);
    EXPECT_EQ(CompFileTimeToSec(&t, &t8), 0); // the same 2-second step
    EXPECT_EQ(CompFileTimeToSec(&t10, &t), 1);
    EXPECT_EQ(CompFileTimeToSec(&t, &t10), -1);
    EXPECT_EQ(CompFileTimeToSec(&u, &t), -1); // the high halves differ
    // A missing time sorts before a real one, and two missing times are equal.
    EXPECT_EQ(CompFileTimeToSec(nullptr, &t), -1);
    EXPECT_EQ(CompFileTimeToSec(&t, nullptr), 1);
    EXPECT_EQ(CompFileTimeToSec(nullptr, nullptr), 0);

    // Months are indexed from 1, as SplitFileTime returns them, while Sunday is weekday 6, not 0.
    // February has 28 days here, so leap years are left to the caller.
    EXPECT_STREQ(MonthAbbrev[12], "Dec");
    EXPECT_STREQ(MonthFullName[9], "September");
    EXPECT_EQ(MonthDays[2], 28);
    EXPECT_STREQ(WeekdayName[6], "Sun");
}

} // namespace
