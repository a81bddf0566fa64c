/*
 * Checks the pbase byte readers and writers and the byte sum. ByteWriter appends little-endian
 * values to a vector, and ByteReader must take them back in the same order and widths. ByteReader
 * and SpanWriter record a failure when a call would pass the end, so a caller can test Ok after a
 * run of calls.
 */
#include "platform/base/codec.h"

#include <vector>

#include "platform/base/bytesum.h"

#include <gtest/gtest.h>

using namespace pbase;

TEST(BaseCodec, LittleEndianLayout) {
    std::vector<uint8_t> out;
    ByteWriter w(out);
    w.U8(1);
    w.U16(0x0188);
    w.I32(-2);
    // The text is padded with zeros to 4 bytes, so the reader must take all 4 to reach the float.
    w.FixedStr("ab", 4);
    w.F32(1.0f);
    const std::vector<uint8_t> expected = {1,   0x88, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 'a',
                                           'b', 0,    0,    0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(out, expected);

    ByteReader r(out.data(), out.size());
    EXPECT_EQ(r.U8(), 1);
    EXPECT_EQ(r.U16(), 0x0188);
    EXPECT_EQ(r.I32(), -2);
    char s[4];
    EXPECT_TRUE(r.Bytes(s, 4));
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(BaseCodec, ReaderRefusesToRunPastTheEnd) {
    const uint8_t data[3] = {1, 2, 3};
    ByteReader r(data, 3);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U16(), 0); // only one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.U8(), 0); // failed for good
    // The refused two-byte read consumed nothing, so the position stays at 2.
    EXPECT_EQ(r.Pos(), 2u);

    ByteReader s(data, 3);
    ByteReader sub = s.Sub(2);
    EXPECT_TRUE(sub.Ok());
    EXPECT_EQ(sub.Size(), 2u);
    // The first Sub took 2 of the 3 bytes from s; asking for 2 more fails the parent as well.
    EXPECT_FALSE(s.Sub(2).Ok());
    EXPECT_FALSE(s.Ok());

    ByteReader t(data, 3);
    EXPECT_EQ(t.Take(4), nullptr);
    EXPECT_FALSE(t.Seek(0)); // a failed cursor stays failed
    ByteReader u(data, 3);
    // A check that adds this count to the position could wrap around and pass.
    EXPECT_FALSE(u.Skip(size_t(-1)));
    ByteReader none(nullptr, 10);
    EXPECT_EQ(none.Size(), 0u);
}

TEST(BaseCodec, SpanWriterIsBounded) {
    uint8_t buf[6] = {};
    SpanWriter w(buf, sizeof buf);
    w.U32(0x11223344);
    w.U16(0x5566);
    EXPECT_TRUE(w.Ok());
    w.U8(7);
    EXPECT_FALSE(w.Ok());
    EXPECT_EQ(buf[0], 0x44);
    EXPECT_EQ(buf[5], 0x55);
    EXPECT_EQ(LoadI16(buf + 4), 0x5566);
}

// Every length and start around the 32-byte steps gives the byte-by-byte sum,
// and the sum wraps at 2^32 as the record files' checksum does.
TEST(BaseCodec, ByteSumAddsEveryByteModulo2To32) {
    std::vector<uint8_t> b(200);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = uint8_t(i * 37 + 11);
    for (size_t from = 0; from < 20; ++from)
        for (size_t n = 0; from + n <= 150; ++n) {
            uint32_t want = 0;
            for (size_t i = from; i < from + n; ++i)
                want += b[i];
            ASSERT_EQ(ByteSum(b.data() + from, n), want) << from << " " << n;
        }
    // On a 64-bit size_t this gives 16843009 + 1000 bytes of 255; the first part sums to 2^32 - 1,
    // so the total wraps to 254999.
    const size_t wrap = (size_t(1) << 32) / 255 + 1000; // sums past 2^32
    std::vector<uint8_t> ff(wrap, 0xFF);
    EXPECT_EQ(ByteSum(ff.data(), wrap), uint32_t(uint64_t(wrap) * 255));
}
