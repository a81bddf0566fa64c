/*
 * Checks Windows-1252 text conversion and case mapping, then two random sources. Text must survive
 * a round trip through UTF-8 and UTF-16, with fixed results for what the code page cannot hold.
 * The seeded generator must repeat exact values; the secure one is tested only for range and
 * spread.
 */
#include "platform/base/cp1252.h"
#include "platform/base/random.h"

#include <gtest/gtest.h>

#include <set>

using namespace pbase;

TEST(BaseCp1252, RoundTripsEveryByte) {
    std::string all;
    // Zero is left out; bytes such as 0x81, which Windows-1252 leaves unassigned, must survive
    // too.
    for (int i = 1; i < 256; ++i)
        all += char(i);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");
    EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\x80x"), "?x"); // not in the code page
    EXPECT_EQ(Utf8ToCp1252("\xC3"), "?");           // truncated sequence
    EXPECT_EQ(Utf16ToCp1252(u"e\u0301"), "e");      // combining mark dropped
}

TEST(BaseCp1252, CaseRules) {
    struct Case {
        uint8_t lower, upper;
    } pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE9, 0xC9}, {0x9A, 0x8A},
                 {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Case& c : pairs) {
        EXPECT_EQ(Cp1252Upper(c.lower), c.upper);
        EXPECT_EQ(Cp1252Lower(c.upper), c.lower);
    }
    // 0xF7 and 0xD7 lie 0x20 apart like a letter pair but are the division and multiplication
    // signs.
    for (uint8_t c : {uint8_t(0xF7), uint8_t(0xD7), uint8_t(0xDF), uint8_t('1'), uint8_t(0x80)}) {
        EXPECT_EQ(Cp1252Upper(c), c);
        EXPECT_EQ(Cp1252Lower(c), c);
    }
    char t[] = "abc\xE9";
    Cp1252UpperInPlace(t);
    EXPECT_STREQ(t, "ABC\xC9");
}

TEST(BaseRandom, CGeneratorSequence) {
    // The first values of the C runtime's generator seeded with 1.
    CRandom r(1);
    // From seed 1, 1 * 214013 + 2531011 = 2745024, and shifting right by 16 gives 41.
    EXPECT_EQ(r.Next(), 41);
    EXPECT_EQ(r.Next(), 18467);
    EXPECT_EQ(r.Next(), 6334);
    for (int i = 0; i < 1000; ++i) {
        int v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kCRandMax);
    }
    CSrand(1);
    EXPECT_EQ(CRand(), 41);
}

TEST(BaseRandom, SecureSource) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        uint32_t v = SecureRandomBelow(18);
        ASSERT_LT(v, 18u);
        seen.insert(v);
    }
    // 200 draws over 18 values make ten or fewer distinct results practically impossible.
    EXPECT_GT(seen.size(), 10u);
    EXPECT_EQ(SecureRandomBelow(1), 0u);
    unsigned char buf[64] = {};
    ASSERT_TRUE(SecureRandomBytes(buf, sizeof buf));
}
