/*
 * Checks how one-based item references and arrays of one bit per item follow when items are
 * inserted, deleted or moved, and how packed bits are compared and counted. An item change is a
 * pair (a, b): a of 0 inserts at b, b of 0 deletes a, and two nonzero values move a to b. Tables
 * of cases drive the first two tests, while the edge test reads the error stack and clears it
 * between failing calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/util/util_fixture.h"

namespace {

TEST(RenumberTest, ReferenceRule) {
    struct {
        short ref;
        int a, b;
        short out;
    } cases[] = {
        {5, 0, 5, 6}, {5, 0, 6, 5},   {5, 0, 1, 6},               // insertion
        {5, 5, 0, 0}, {5, 3, 0, 4},   {2, 3, 0, 2},               // deletion
        {2, 2, 6, 5}, {4, 2, 6, 3},   {6, 2, 6, 6}, {1, 2, 6, 1}, // move down
        {5, 5, 2, 2}, {3, 5, 2, 4},   {2, 5, 2, 3}, {1, 5, 2, 1}, // move up
        {0, 0, 1, 0}, {-3, 0, 1, -3}, {4, 3, 3, 4},               // no item, no change
    };
    for (auto& c : cases) {
        short r = c.ref;
        int changed = 0;
        // A move target is counted before the item is taken out: moving 2 to 6 lands at 5,
        // reference 4 closes up to 3, and 6 stays. A reference to a deleted item becomes 0.
        RenumberAnItem(&r, c.a, c.b, &changed);
        EXPECT_EQ(r, c.out) << c.ref << " (" << c.a << "," << c.b << ")";
        EXPECT_EQ(changed, r != c.ref);
    }
    RenumberAnItem(nullptr, 0, 1, nullptr);
}

class BitArrayTest : public UtilTest {
protected:
    // Bits from a string of 0 and 1, item 1 first.
    unsigned char* Make(const char* bits) {
        unsigned char* b = nullptr;
        int n = int(std::strlen(bits));
        mu.ShoAlloc(&b, (n + 7) / 8);
        // Item 9 is k = 8, the lowest bit of the second byte. Only ones are written, so the zeros
        // depend on ShoAlloc handing back a cleared block.
        for (int k = 0; k < n; ++k)
            if (bits[k] == '1') b[k / 8] |= uint8_t(1 << (k % 8));
        return b;
    }
    std::string Bits(const unsigned char* b, int n) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s += (b[k / 8] >> (k % 8) & 1) ? '1' : '0';
        return s;
    }
};

TEST_F(BitArrayTest, RenumberMovesTheBits) {
    struct {
        const char* before;
        int n, a, b;
        const char* after;
    } cases[] = {
        {"1011", 5, 0, 2, "10011"},
        {"1011", 5, 0, 5, "10110"},
        {"101101101", 10, 0, 9, "1011011001"}, // crosses a byte
        {"1011", 3, 2, 0, "111"},
        {"1011", 3, 4, 0, "101"},
        {"100000001", 8, 1, 0, "00000001"},
        {"1100", 4, 1, 4, "1010"},
        {"0011", 4, 4, 1, "1001"},
        {"0000", 4, 1, 3, "0000"},
    };
    for (auto& c : cases) {
        unsigned char* b = Make(c.before);
        int changed = 0;
        // n is the item count after the change: inserting into four items passes 5, deleting from
        // them passes 3.
        RenumberAnItemBA(&b, c.n, c.a, c.b, &changed);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Bits(b, c.n), c.after) << c.before << " (" << c.a << "," << c.b << ")";
        // Set even where the bits come out the same, as when item 1 of 0000 moves.
        EXPECT_EQ(changed, 1);
        mu.ShoFree(&b);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(BitArrayTest, RenumberEdges) {
    unsigned char* b = Make("1");
    int changed = 0;
    RenumberAnItemBA(&b, 0, 1, 0, &changed); // the last item deleted
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(changed, 1);
    changed = 0;
    RenumberAnItemBA(&b, 0, 0, 0, &changed);
    RenumberAnItemBA(&b, 0, 3, 0, &changed); // no block, no items
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    RenumberAnItemBA(&b, 4, 0, 1, nullptr); // items but no block
    EXPECT_EQ(Stack(), (Pairs{{0x020C, 0xD005}}));
    mu.ErrStat_Clear(3);
    RenumberAnItemBA(nullptr, 4, 0, 1, nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x020C, 0xD002}}));
    mu.ErrStat_Clear(3);
    unsigned char* small = Make("1");
    // 40 items take 5 bytes, while Make asked for one.
    RenumberAnItemBA(&small, 40, 3, 5, nullptr); // block too short for 40 items
    EXPECT_EQ(Stack(), (Pairs{{0x020C, 0xD011}}));
}

TEST(BitsTest, CompareTestCount) {
    const unsigned char x[] = {0xFF, 0x0F}, y[] = {0xFF, 0xFF}, z[] = {0, 0};
    EXPECT_EQ(BitsAreEqual(x, y, 12), 1);
    EXPECT_EQ(BitsAreEqual(x, y, 13), 0);
    // A null array compares as all zeros, yet CountBits below finds no zeros in one.
    EXPECT_EQ(BitsAreEqual(nullptr, z, 16), 1);
    EXPECT_EQ(BitsAreEqual(x, nullptr, 1), 0);
    EXPECT_EQ(BitsAreEqual(x, z, 0), 1);
    EXPECT_EQ(AreAllBits(x, 12, 1), 1);
    EXPECT_EQ(AreAllBits(x, 13, 1), 0);
    EXPECT_EQ(AreAllBits(z, 16, 0), 1);
    EXPECT_EQ(CountBits(x, 16, 1), 12);
    EXPECT_EQ(CountBits(x, 16, 0), 4);
    EXPECT_EQ(CountBits(x, 16, 2), 0);
    EXPECT_EQ(CountBits(nullptr, 16, 0), 0);
}

} // namespace
