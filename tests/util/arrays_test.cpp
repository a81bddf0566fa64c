/*
 * Checks the utility's growing containers: counted arrays, one- and two-dimensional arrays with a
 * header, and the VSTR text buffer. The calls change the caller's pointer and count through their
 * addresses, so each step works on what the previous one left. Failures are read from the error
 * stack as pairs of source and code, and the stack is cleared before the next step because a
 * pending error would stop later operations.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/util/util_fixture.h"

namespace {

using ArraysTest = UtilTest;

struct Item {
    int32_t a, b;
};

// Positions count from 1 and count + 1 appends. A null element inserts a zeroed slot, so the array
// grows from {1} through {1, 3} and {5, 1, 3} to {5, 0, 1, 3}.
TEST_F(ArraysTest, CountedArrayInsertDeleteReplace) {
    Item* arr = nullptr;
    short count = 0;
    Item x{1, 2};
    mu.ArrayInsert(reinterpret_cast<void**>(&arr), &x, 1, sizeof(Item), &count);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(mu.ShoSize(arr), 1000); // an empty array's first block
    Item y{3, 4}, z{5, 6};
    mu.ArrayInsert(reinterpret_cast<void**>(&arr), &y, 2, sizeof(Item), &count); // appends
    mu.ArrayInsert(reinterpret_cast<void**>(&arr), &z, 1, sizeof(Item), &count);
    mu.ArrayInsert(reinterpret_cast<void**>(&arr), nullptr, 2, sizeof(Item), &count);
    ASSERT_EQ(count, 4);
    int want[4] = {5, 0, 1, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(arr[i].a, want[i]);

    Item swap{9, 9};
    mu.ArrayReplace(arr, &swap, 3, sizeof(Item), count);
    EXPECT_EQ(arr[2].a, 9);
    EXPECT_EQ(swap.a, 1); // the old element comes back in the buffer

    Item out{};
    mu.ArrayDelete(reinterpret_cast<void**>(&arr), &out, 4, sizeof(Item), &count);
    EXPECT_EQ(out.a, 3);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(arr[3].a, 0); // the freed slot is cleared
    // Removing the first of {5, 0, 9} moves the others down to {0, 9} and clears the slot at index
    // 2. A null buffer means the removed element is not wanted.
    mu.ArrayDelete(reinterpret_cast<void**>(&arr), nullptr, 1, sizeof(Item), &count);
    EXPECT_EQ(arr[0].a, 0);
    EXPECT_EQ(arr[1].a, 9);
    EXPECT_EQ(arr[2].a, 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // count is 2 here, so position 3 would still append and 4 is refused. An element size of 501
    // gets a code of its own. Each failure leaves two entries: the cause, then 0xD004 from the
    // same source.
    struct {
        int pos, size;
        uint16_t err;
    } bad[] = {{0, 8, 0xD005}, {count + 2, 8, 0xD005}, {1, 0, 0xD005}, {1, 501, 0xD006}};
    for (auto& b : bad) {
        mu.ArrayInsert(reinterpret_cast<void**>(&arr), &x, b.pos, b.size, &count);
        EXPECT_EQ(Stack(), (Pairs{{0x2616, b.err}, {0x2616, 0xD004}})) << b.pos << " " << b.size;
        mu.ErrStat_Clear(3);
    }
    // 200 elements of 8 bytes would need 1600 bytes, more than the 1000 the array's block was made
    // with.
    short lie = 200; // more elements than the block holds
    mu.ArrayDelete(reinterpret_cast<void**>(&arr), nullptr, 1, sizeof(Item), &lie);
    EXPECT_EQ(Stack(), (Pairs{{0x2615, 0xD005}, {0x2615, 0xD004}}));
}

TEST_F(ArraysTest, ArrayDeleteShrinksASparseBlock) {
    uint8_t* arr = nullptr;
    short count = 0;
    for (int i = 0; i < 60; ++i)
        mu.ArrayInsert(reinterpret_cast<void**>(&arr), nullptr, 1, 100, &count);
    ASSERT_EQ(count, 60);
    // Cuts 6000 used bytes down to 1100; the block must follow and end up below 2400 bytes.
    while (count > 11)
        mu.ArrayDelete(reinterpret_cast<void**>(&arr), nullptr, 1, 100, &count);
    EXPECT_LT(mu.ShoSize(arr), 2 * 1200);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(ArraysTest, VarArrays) {
    VARARRAY2* v = nullptr;
    CreateVarArray(&v, 4, 3, 2);
    ASSERT_NE(v, nullptr);
    // Six elements of 4 bytes follow the header, and the sum is rounded up to a multiple of 4.
    EXPECT_EQ(mu.ShoSize(v), int32_t((4 * 6 + sizeof(VARARRAY2) + 3) / 4 * 4));
    uint8_t* data = reinterpret_cast<uint8_t*>(v + 1);
    EXPECT_EQ(VARARRAY2::GetValPtr(v, 1, 0), data + 4);
    EXPECT_EQ(VARARRAY2::GetValPtr(v, 0, 1), data + 3 * 4);
    // The first index runs fastest: (2, 1) is element 2 + 1 * 3 = 5. An index of 3 in the first
    // dimension is refused, although that offset still lies inside the data.
    EXPECT_EQ(VARARRAY2::GetValPtr(v, 2, 1), data + 5 * 4);
    EXPECT_EQ(VARARRAY2::GetValPtr(v, 3, 0), nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x2633, 0xD005}}));
    mu.ErrStat_Clear(3);
    VARARRAY1* a = nullptr;
    CreateVarArray(&a, 200, 5);
    EXPECT_EQ(a->nCount, 5);
    MORVELL_UTIL* held = a->mu.m_pUtil;
    EXPECT_EQ(held, &mu);
    EXPECT_EQ(VARARRAY1::GetValPtr(a, 4), reinterpret_cast<uint8_t*>(a + 1) + 800);
    EXPECT_EQ(VARARRAY1::GetValPtr(nullptr, 0), nullptr);
    EXPECT_EQ(Stack(), (Pairs{{0x2631, 0xD003}}));
    mu.ErrStat_Clear(3);
    CreateVarArray(&a, 1000, 10001); // over 10,000,000 bytes
    EXPECT_EQ(Stack(), (Pairs{{0x2630, 0xD005}}));
}

TEST_F(ArraysTest, VstrGrowthAndLimit) {
    VSTR v;
    v.Initialize(10);
    EXPECT_EQ(v.AddStrs("123456789"), 0);
    // Nine characters and the terminator fill the fixed capacity of 10. One more is refused with
    // 20 and the text stays whole.
    EXPECT_EQ(v.AddStrs("x"), 20);
    EXPECT_STREQ(v.GetTxt(0), "123456789");
    EXPECT_EQ(v.nCapacity, 10);

    VSTR w;
    w.Initialize(0);
    EXPECT_EQ(w.AddStrs("0123456789"), 0);
    EXPECT_EQ(w.nCapacity, 1000);
    EXPECT_EQ(w.AddStrs("ab", "", "cd"), 0);
    EXPECT_EQ(w.AddStrs("xyz", 2), 0);
    // Appending the buffer to itself doubles its 16 characters to 32, even though source and
    // target are the same text.
    EXPECT_EQ(w.AddStrs(&w), 0);
    EXPECT_STREQ(w.GetTxt(0), "0123456789abcdxy0123456789abcdxy");
    // Drops 30 of the 32 characters from the end. Trim then cuts the block to 3 bytes with the
    // terminator, rounded up to 4.
    w.Backup(30);
    EXPECT_STREQ(w.GetTxt(0), "01");
    w.Trim();
    EXPECT_EQ(mu.ShoSize(w.pText), 4);
    std::string big(30000, 'q');
    EXPECT_EQ(w.AddStrs(big.c_str()), 0);
    EXPECT_EQ(w.nCapacity, 2 + 35000); // over 20000: n + 5000
    // GetTxt(1) hands the block over: the buffer is left empty but usable, and the caller has to
    // free the text.
    char* taken = w.GetTxt(1);
    EXPECT_EQ(w.pText, nullptr);
    EXPECT_EQ(w.nLength, 0);
    EXPECT_EQ(w.AddStrs("again"), 0);
    EXPECT_STREQ(w.GetTxt(0), "again");
    mu.ShoFree(&taken);
    w.DeAlloc();

    VSTR e;
    e.Initialize(0);
    // The form with a length makes no block for an empty string, while the form with three strings
    // does, so GetTxt(0) gives "" afterwards.
    EXPECT_EQ(e.AddStrs("", 0), 0);
    EXPECT_EQ(e.pText, nullptr);
    EXPECT_EQ(e.AddStrs("", "", ""), 0);
    EXPECT_EQ(e.nCapacity, 1000);
    ASSERT_NE(e.GetTxt(0), nullptr);
    EXPECT_STREQ(e.GetTxt(0), "");
    e.DeAlloc();
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    e.Backup(1);
    EXPECT_EQ(Stack(), (Pairs{{0x263A, 0xD005}}));
    mu.ErrStat_Clear(3);
    e.nLength = 5; // a broken buffer
    // The return value is 0 even here, so this failure shows only on the error stack.
    EXPECT_EQ(e.AddStrs("a"), 0);
    EXPECT_EQ(Stack(), (Pairs{{0x2637, 0xD005}}));
    v.DeAlloc();
}

} // namespace
