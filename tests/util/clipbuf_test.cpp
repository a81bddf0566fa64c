/*
 * Checks the clipboard items for strings and heap blocks, written and read through a cursor that
 * moves past each item. Size functions must agree with what the writers produce, since callers
 * size their buffers from them. Readers also get the end of the data, and a damaged item leaves
 * the cursor where it was and reports an error.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/base/codec.h"
#include "tests/util/util_fixture.h"

namespace {

using ClipTest = UtilTest;
using Bytes = std::vector<uint8_t>;

TEST_F(ClipTest, StringItems) {
    // A null string still takes its closing bytes: tab, carriage return, line feed and terminator
    // make 4.
    EXPECT_EQ(mu.SizeClipStr(nullptr, CLIP_TAB | CLIP_CRLF | CLIP_TERM), 4);
    unsigned char buf[64];
    unsigned char* cur = buf;
    mu.ToClipStr(&cur, nullptr, CLIP_TAB | CLIP_CRLF | CLIP_TERM);
    EXPECT_EQ(Bytes(buf, cur), (Bytes{9, 13, 10, 0}));

    // Formatted text: codes dropped, the bytes between written as they are.
    const char* ptc = "a\xFF\x19"
                      "b\r\xFF\xC3"
                      "0000FFc";
    // The literal above is split because "b" and "0" would otherwise be read as part of the hex
    // escapes before them. The second code is dropped together with its six characters "0000FF".
    int n = mu.SizeClipStr(ptc, CLIP_PTC | CLIP_TERM);
    cur = buf;
    mu.ToClipStr(&cur, ptc, CLIP_PTC | CLIP_TERM);
    EXPECT_EQ(Bytes(buf, cur), (Bytes{'a', 'b', '\r', 'c', 0}));
    EXPECT_EQ(n, cur - buf);
    cur = buf;
    mu.ToClipStr(&cur, "x\xFF\x04y", CLIP_PTC | CLIP_CRLF | CLIP_TERM); // an invalid code ends it
    EXPECT_EQ(Bytes(buf, cur), (Bytes{'x'}));

    cur = buf;
    mu.ToClipStr(&cur, "hello", CLIP_TERM);
    mu.ToClipStr(&cur, "", CLIP_TERM);
    mu.ToClipStr(&cur, "next", CLIP_TERM);
    const unsigned char* end = cur;
    cur = buf;
    char out[16];
    mu.FromClipStr(&cur, end, out, 0);
    EXPECT_STREQ(out, "hello");
    cur = buf;
    // The limit cuts only the copy: the cursor still passes the whole item, 5 characters and the
    // terminator, so the next read starts at the empty string.
    mu.FromClipStr(&cur, end, out, 3);
    EXPECT_STREQ(out, "hel");
    EXPECT_EQ(cur, buf + 6);
    char* s = nullptr;
    mu.ShoStrCpy(&s, "old");
    mu.FromClipShoStr(&cur, end, &s, 0);
    EXPECT_EQ(s, nullptr); // an empty stored string frees the heap string
    EXPECT_EQ(cur, buf + 7);
    mu.FromClipShoStr(&cur, end, &s, 2);
    EXPECT_STREQ(s, "ne");
    EXPECT_EQ(cur, end);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    cur = buf;
    mu.FromClipStr(&cur, buf + 3, out, 0); // no terminator before the end
    EXPECT_EQ(cur, buf);
    EXPECT_EQ(Stack(), (Pairs{{0x1706, 0xD011}}));
}

TEST_F(ClipTest, BlockItems) {
    uint8_t* b = nullptr;
    mu.ShoAlloc(&b, 5);
    std::memcpy(b, "12345", 5);
    // Five bytes are held as a block of 8, and the length word in front adds 4. A null block is
    // stored as a length of 0 alone.
    EXPECT_EQ(mu.SizeClipSHOA(b), 12);
    EXPECT_EQ(mu.SizeClipSHOA(nullptr), 4);
    unsigned char buf[64];
    unsigned char* cur = buf;
    mu.ToClipSHOA(&cur, b);
    mu.ToClipSHOA(&cur, nullptr);
    Bytes want;
    pbase::ByteWriter w(want);
    w.I32(8);
    w.Bytes("12345\0\0\0", 8);
    w.I32(0);
    EXPECT_EQ(Bytes(buf, cur), want);

    const unsigned char* end = cur;
    cur = buf;
    void* got = nullptr;
    mu.FromClipSHOA(&cur, end, &got);
    EXPECT_EQ(mu.ShoSize(got), 8);
    EXPECT_EQ(std::memcmp(got, "12345", 5), 0);
    mu.FromClipSHOA(&cur, end, &got);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(cur, end);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    cur = buf;
    // The length word announces 8 bytes, so the item needs 12, but only 10 are offered.
    mu.FromClipSHOA(&cur, buf + 10, &got); // the block runs past the end
    EXPECT_EQ(cur, buf);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x1709, 0xD011}}));
}

} // namespace
