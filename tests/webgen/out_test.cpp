// The buffered output of the web writers and the output cursor.

#include <climits>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "platform/base/files.h"
#include "platform/base/timeutil.h"
#include "tests/support/file_size_limit.h"
#include "project/docaccess.h"
#include "webgen/web_out.h"
#include "webgen/web_qint.h"
#include "webgen_fixture.h"

namespace {

using Out = WebgenTest;

// The size of the one hidden file beside the targets (the output being
// written), -1 when there is none.
int64_t TempSize(const std::string& folder) {
    int64_t size = -1;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string()[0] == '.') size = int64_t(e.file_size());
    return size;
}

TEST_F(Out, FragmentsReachTheFileInLargeBlocksAndReplaceItAtClose) {
    const std::string path = dir + "page.htm";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, std::string("old page")));
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    std::string expected;
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(WebOut_Printf(out, "<td>%05d</td>", i), 0);
        expected +=
            "<td>" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i) + "</td>";
    }
    // 140,000 bytes so far, then 290,000: all of them still in the buffer.
    EXPECT_EQ(TempSize(dir), 0);
    EXPECT_EQ(ReadFile(path), "old page");
    const std::string block(150000, 'x');
    EXPECT_EQ(WebOut_Write(out, block.c_str()), 0);
    EXPECT_EQ(TempSize(dir), 0);
    // A piece that no longer fits hands the buffer over in one block.
    const std::string big(WEB_OUT_BUF_SIZE - 200000, 'y');
    EXPECT_EQ(WebOut_Write(out, big.c_str()), 0);
    expected += block + big;
    EXPECT_EQ(TempSize(dir), 290000);
    EXPECT_EQ(WebOut_WriteN(out, "a\0b", 3), 0);
    expected += std::string("a\0b", 3);
    EXPECT_EQ(WebOut_Bytes(out), int64_t(expected.size()));
    EXPECT_EQ(WebOut_Close(&out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ReadFile(path), expected);
    EXPECT_EQ(Listing(), std::vector<std::string>{"page.htm"});
}

// Text given by each way of writing, in pieces of sizes that outgrow the
// space the output took so far: every byte stays where it was written, and
// nothing reaches the file before the full buffer would be handed over.
TEST_F(Out, TextKeepsItsOrderAsTheBufferGrows) {
    const std::string path = dir + "grown.htm";
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    std::string expected;
    int k = 0;
    for (const int n : {1, 4095, 30000, 1000, 70000, 5, 199999, 150000, 120000}) {
        const std::string piece(size_t(n), char('a' + k % 26));
        switch (k++ % 3) {
        case 0:
            ASSERT_EQ(WebOut_WriteN(out, piece.data(), n), 0) << n;
            break;
        case 1:
            ASSERT_EQ(WebOut_Printf(out, "<%s>", piece.c_str()), 0) << n;
            expected += '<' + piece + '>';
            continue;
        default: {
            int rc = -1;
            char* room = WebOut_Room(out, n, &rc);
            ASSERT_NE(room, nullptr) << n;
            std::memcpy(room, piece.data(), size_t(n));
            WebOut_Commit(out, n);
            break;
        }
        }
        expected += piece;
    }
    EXPECT_EQ(WebOut_Bytes(out), int64_t(expected.size()));
    EXPECT_EQ(TempSize(dir), 0);
    EXPECT_EQ(WebOut_Close(&out), 0);
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(Out, RoomAndCommit) {
    const std::string path = dir + "r.htm";
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    int rc = -1;
    char* room = WebOut_Room(out, WEB_OUT_PIECE_MAX, &rc);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(rc, 0);
    std::memcpy(room, "kept-and-dropped", 16);
    WebOut_Commit(out, 4);
    EXPECT_EQ(WebOut_Room(out, WEB_OUT_PIECE_MAX + 1, &rc), nullptr);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(WebOut_Printf(out, "%s", std::string(WEB_OUT_PIECE_MAX, 'y').c_str()), 3);
    EXPECT_EQ(WebOut_Close(&out), 0);
    EXPECT_EQ(ReadFile(path), "kept");
}

TEST_F(Out, DiscardAndRefusedNames) {
    const std::string path = dir + "keep.htm";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, std::string("old")));
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    EXPECT_EQ(WebOut_Write(out, "new"), 0);
    WebOut_Discard(&out);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"keep.htm"});
    for (std::string bad :
         {std::string("page.htm"), dir + "missing/page.htm", dir, "/" + std::string(260, 'a')}) {
        EXPECT_EQ(WebOut_Open(bad.c_str(), &out), 1) << bad;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(WebOut_Close(&out), 0);
}

TEST_F(Out, OutputsAndCopiesUnderABatchReplaceTheirTargetsWhole) {
    const std::string path = dir + "page.htm", folder = dir + "folder.htm";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, std::string("old")));
    ASSERT_TRUE(pbase::CreateDir(folder));
    pbase::SyncBatch batch;
    WebOut_SetBatch(&batch);
    WEB_OUT* out = nullptr;
    WEB_OUT* refused = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    ASSERT_EQ(WebOut_Open(folder.c_str(), &refused), 0);
    WebOut_SetBatch(nullptr); // an output keeps the batch it was opened under
    EXPECT_EQ(WebOut_Write(out, "whole page"), 0);
    EXPECT_EQ(WebOut_Write(refused, "page"), 0);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(WebOut_Close(&out), 0);
    EXPECT_EQ(WebOut_Close(&refused), 1); // a folder holds the name
    EXPECT_EQ(ReadFile(path), "whole page");
    WebOut_SetBatch(&batch);
    EXPECT_EQ(WebOut_CopyFile(&Util(), path.c_str(), (dir + "copy.htm").c_str()), 0);
    EXPECT_EQ(WebOut_CopyFile(&Util(), (dir + "none.htm").c_str(), (dir + "x.htm").c_str()), 15);
    WebOut_SetBatch(nullptr);
    EXPECT_TRUE(batch.Finish());
    EXPECT_EQ(ReadFile(dir + "copy.htm"), "whole page");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"copy.htm", "folder.htm", "page.htm"}));
    EXPECT_TRUE(Listing(folder).empty());
}

// A copy is a normal file whether or not a batch is set: the source's bytes
// and write time, its mode with the owner's write bit added, whatever mode
// the target had.
TEST_F(Out, ACopyIsWritableWithTheSourcesTimeWithOrWithoutABatch) {
    const std::string from = dir + "shipped.gif";
    ASSERT_TRUE(pbase::WriteFileAtomic(from, std::string("GIF89a")));
    const uint64_t shipped = pbase::kFileTimeUnixEpoch + 13000000000000000ULL;
    ASSERT_TRUE(pbase::SetWriteTime(from, shipped));
    ASSERT_EQ(::chmod(from.c_str(), 0444), 0);
    for (const bool batched : {false, true}) {
        const std::string to = dir + (batched ? "batched.gif" : "plain.gif");
        ASSERT_TRUE(pbase::WriteFileAtomic(to, std::string("old")));
        ASSERT_EQ(::chmod(to.c_str(), 0600), 0);
        pbase::SyncBatch batch;
        WebOut_SetBatch(batched ? &batch : nullptr);
        EXPECT_EQ(WebOut_CopyFile(&Util(), from.c_str(), to.c_str()), 0) << to;
        WebOut_SetBatch(nullptr);
        EXPECT_TRUE(batch.Finish());
        EXPECT_EQ(ReadFile(to), "GIF89a") << to;
        struct stat st {};
        ASSERT_EQ(::stat(to.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << to;
        uint64_t time = 0;
        EXPECT_TRUE(pbase::GetWriteTime(to, time));
        EXPECT_EQ(time / 10000000ULL, shipped / 10000000ULL) << to;
    }
}

// A file size limit makes the system's writes fail as on a full disk.
TEST_F(Out, AFailedHandOverIsTheResultOfTheWriteThatCausedIt) {
    const std::string path = dir + "full.htm";
    ASSERT_TRUE(pbase::WriteFileAtomic(path, std::string("old")));
    WEB_OUT* out = nullptr;
    ASSERT_EQ(WebOut_Open(path.c_str(), &out), 0);
    const std::string piece(WEB_OUT_BUF_SIZE / 2, 'z');
    int results[4];
    {
        FILE_SIZE_LIMIT full(100000);
        ASSERT_TRUE(full.Set());
        for (int& r : results)
            r = WebOut_Write(out, piece.c_str());
    }
    // The third piece no longer fits the buffer: the buffer goes to the file,
    // which cannot take it. That write and everything after it fail.
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(results[2], 7);
    EXPECT_EQ(results[3], 7);
    EXPECT_EQ(WebOut_Result(out), 7);
    EXPECT_EQ(WebOut_Close(&out), 7);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Listing(), std::vector<std::string>{"full.htm"});
}

// The writers' formatting gives the C library's bytes, both for the
// conversions it formats itself and for those it hands on.
TEST(Fmt, FormatsAsTheCLibrary) {
    auto same = [](const char* format, auto... args) {
        char want[4096];
        std::snprintf(want, sizeof want, format, args...);
        EXPECT_EQ(webq::Fmt(format, args...), want) << format;
    };
    same("plain text, 100%% sure", 0);
    same("%s|%5s|%-5s|%.2s|%.*s|%-*s|%*s|", "abc", "ab", "ab", "abc", 1, "xyz", 4, "q", -3, "r");
    same("%.9s|%s|%s", "short", "", "\r\n<tr>");
    same("%d %i %5d %-5d|%05d %0*d %*d %-04d|", -42, 7, -3, 12, -42, 4, 9, -6, 1, 5);
    same("%d %d %lld %ld", INT_MIN, INT_MAX, LLONG_MIN, -1234567890123L);
    same("%u %x %X %08x %02X%02X%02X %04X", 4000000000u, 255u, 255u, 0xbeefu, 0, 15, 171, 0x1c);
    same("%zu %hd %hhd %hu %hhu %lu %llx", size_t(99), 70000, 300, 70000, 511, ULONG_MAX,
         0x1234567890abcdefULL);
    same("%c%c|%3c|%-3c|", 'a', 'b', 'x', 'y');
    same("Q%0*dS%0*d", 4, 12, 3, 7);
    // Longer than the first buffer, past its end within a piece and at one.
    const std::string a(2000, 'a'), b(100, 'b');
    same("%s%s|%d|%-9s|", a.c_str(), b.c_str(), 42, "left");
    same("%s%05d", std::string(2046, 'c').c_str(), -7);
    // Handed on: other conversions and flags, a precision on a number, a
    // null string, a long result.
    same("%.2f %e %+d % d %#x %5.3d %p|%s", 1.5, 2.0, 3, 4, 255, 7, nullptr, "end");
    same("[%s]", static_cast<const char*>(nullptr));
    same("%05s|%s", "ab", std::string(3000, 'a').c_str());
}

TEST(OutCursor, AppendKeepsRoomForTheTerminator) {
    char buf[8];
    WEB_OUTCUR cur{buf, 8, 0, 0};
    EXPECT_EQ(Web_OutAppend(&cur, "abc"), 0);
    EXPECT_EQ(Web_OutAppend(&cur, ""), 0);
    EXPECT_EQ(Web_OutAppend(&cur, nullptr), 0);
    EXPECT_EQ(Web_OutAppend(&cur, "defg"), 0);
    EXPECT_EQ(cur.room, 1);
    EXPECT_EQ(cur.count, 7);
    EXPECT_EQ(Web_OutAppend(&cur, "h"), 1);
    EXPECT_EQ(cur.full, 1);
    EXPECT_EQ(cur.count, 7);
    Web_OutEnd(&cur);
    EXPECT_STREQ(buf, "abcdefg");
    // Measuring: only the count grows.
    WEB_OUTCUR measure{nullptr, 0, 0, 0};
    EXPECT_EQ(Web_OutAppend(&measure, "abcdefghijkl"), 0);
    EXPECT_EQ(measure.count, 12);
    EXPECT_EQ(measure.full, 0);
}

} // namespace
