/*
 * Exercises packed string lists: one block holding a header, a table of offsets and the texts,
 * where an empty string has no text and reads back as null. Lists are built string by string or
 * from arrays, then inserted into, replaced, searched, compared and reordered, and the raw bytes
 * are checked where the layout matters. Errors collect on a stack shared by the calls of a test,
 * so each expected one is cleared before later steps check the stack again. The last tests damage
 * lists by hand, convert the older 2.0 layout and check lists that come from outside.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/base/codec.h"
#include "tests/util/file_fixture.h"

namespace {

using PackedStrTest = UtilTest;
using Bytes = std::vector<uint8_t>;

// The caller must keep n within the block, since nothing here checks it against the block's size.
Bytes BlockBytes(const PACKEDSTR* l, size_t n) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(l);
    return Bytes(p, p + n);
}

// Null is turned into a visible mark, because a std::string cannot be built from a null pointer
// and the tests must see which slots are empty.
std::vector<std::string> Strings(const PACKEDSTR* l) {
    std::vector<std::string> v;
    for (int i = 0; i < PACKEDSTR::Count(l); ++i) {
        const char* s = PACKEDSTR::GetStr(l, i);
        v.push_back(s ? s : "<null>");
    }
    return v;
}

using Strs = std::vector<std::string>;

// The sizes are added up first, then the block is made once at that size and filled. Create must
// get the count and total of this first pass, as AddStr does not enlarge the block.
TEST_F(PackedStrTest, BuildsInOneGoInTheLayout) {
    const char* texts[] = {"abc", "", "de"};
    int count = 0;
    long total = 0;
    for (const char* t : texts)
        EXPECT_EQ(PackedStrAccumSizes(int(std::strlen(t)), &count, &total), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 7); // the empty string adds no bytes
    PACKEDSTR* l = nullptr;
    Create(&l, count, total);
    for (const char* t : texts)
        PACKEDSTR::AddStr(l, t);

    // Three offsets put the first text at 8 + 3 * 4 = 20. "abc" and its terminator end at 24,
    // where "de" starts, and its 3 bytes give the used size of 27. The empty string has offset 0.
    Bytes want;
    pbase::ByteWriter w(want);
    w.U16(3);
    w.U16(0);
    w.I32(27);
    w.I32(20);
    w.I32(0);
    w.I32(24);
    w.Bytes("abc\0de\0", 7);
    EXPECT_EQ(BlockBytes(l, 27), want);
    EXPECT_EQ(PACKEDSTR::GetStr(l, 1), nullptr); // empty is null, not ""
    EXPECT_STREQ(PACKEDSTR::GetStr(l, 2), "de");
    EXPECT_EQ(PACKEDSTR::GetStr(l, 3), nullptr);
    EXPECT_EQ(PACKEDSTR::GetStr(l, -1), nullptr);
    EXPECT_EQ(PACKEDSTR::GetStr(nullptr, 0), nullptr);
    PACKEDSTR::AddStr(l, "more"); // no room left: refused, not written past the block
    EXPECT_EQ(Stack(), (Pairs{{0x2629, 0xD006}}));
    mu.ErrStat_Clear(3);

    // A list sized exactly takes a last empty string: it needs no string bytes.
    PACKEDSTR* e = nullptr;
    // The 4 text bytes are used up by "abc" and its terminator, so only a free offset slot is left
    // for the second string.
    Create(&e, 2, 4);
    PACKEDSTR::AddStr(e, "abc");
    PACKEDSTR::AddStr(e, "");
    EXPECT_EQ(Stack(), Pairs{});
    EXPECT_EQ(PACKEDSTR::Count(e), 2);
}

TEST_F(PackedStrTest, AccumSizesCountsTheRealSize) {
    int count = 0;
    // A string costs a 4-byte offset plus its length and terminator, on top of the 8-byte header.
    // Nine characters therefore bring this total to exactly 10000000.
    long total = 10000000 - 8 - 4 - 10;
    EXPECT_EQ(PackedStrAccumSizes(9, &count, &total), 1); // exactly at the limit
    // With one string counted already, the two offsets take 8 bytes. Ten characters need 11 bytes
    // with the terminator, one more than is left, and the refusal must leave the total as it was.
    count = 1;
    total = 10000000 - 8 - 8 - 10;
    EXPECT_EQ(PackedStrAccumSizes(10, &count, &total), 0);
    EXPECT_EQ(total, 10000000 - 8 - 8 - 10);
}

TEST_F(PackedStrTest, CreatesFromArrays) {
    char fixed[3][8] = {"one", "", "three"};
    PACKEDSTR* l = nullptr;
    // Here 8 is the distance from one text to the next in the fixed array. For an array of
    // pointers the same argument is the size of a pointer, and a null pointer makes an empty
    // string.
    Create(&l, 3, 8, fixed[0]);
    EXPECT_EQ(Strings(l), (Strs{"one", "<null>", "three"}));
    const char* ptrs[] = {"x", nullptr, "yz"};
    Create(&l, 3, int(sizeof(char*)), ptrs);
    EXPECT_EQ(Strings(l), (Strs{"x", "<null>", "yz"}));
    EXPECT_EQ(mu.ShoSize(l), 8 + 12 + 8); // 2 + 3 bytes, rounded
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PackedStrTest, InsertAndReplace) {
    PACKEDSTR* l = nullptr;
    EXPECT_EQ(InsertStrPS(&l, "b", 7), 1); // a null list takes it whatever the position
    // Positions count from 1, and one past the last string appends. "b" then "d" at 2, "a" at 1
    // and the empty string at 3 give a, b, empty, d.
    InsertStrPS(&l, "d", 2);
    InsertStrPS(&l, "a", 1);
    InsertStrPS(&l, "", 3);
    EXPECT_EQ(Strings(l), (Strs{"a", "b", "<null>", "d"}));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(l);
    // The offset of the third string lies after the 8-byte header and two 4-byte offsets.
    EXPECT_EQ(pbase::LoadI32(b + 8 + 8), 0); // the empty string stays empty
    InsertStrPS(&l, "x", 9);
    EXPECT_EQ(Stack(), (Pairs{{0x262B, 0xD005}}));
    mu.ErrStat_Clear(3);

    PACKEDSTR* r = nullptr;
    const char* two[] = {"p", "q"};
    Create(&r, 2, int(sizeof(char*)), two);
    // Replacing past the end extends the list: position 5 in a list of two leaves positions 3 and
    // 4 empty.
    ReplaceStrNumPS(&r, "e", 5);
    EXPECT_EQ(Strings(r), (Strs{"p", "q", "<null>", "<null>", "e"}));
    ReplaceStrNumPS(&r, "longer", 1);
    // The Idx form counts from 0 and the Num form from 1, so index 1 is the second string.
    ReplaceStrIdxPS(&r, "Q", 1);
    EXPECT_EQ(Strings(r), (Strs{"longer", "Q", "<null>", "<null>", "e"}));
    std::string big(800, 'z');
    ReplaceStrNumPS(&r, big.c_str(), 2);
    int32_t grown = mu.ShoSize(r);
    ReplaceStrNumPS(&r, "s", 2); // shrinks by more than 500: the block shrinks
    EXPECT_LT(mu.ShoSize(r), grown - 500);
    EXPECT_EQ(Strings(r), (Strs{"longer", "s", "<null>", "<null>", "e"}));
    // The source text lies in the block being changed, so it must be read correctly even if the
    // block moves or its texts shift.
    ReplaceStrNumPS(&r, PACKEDSTR::GetStr(r, 0), 3); // a text of the list itself
    EXPECT_EQ(Strings(r), (Strs{"longer", "s", "longer", "<null>", "e"}));
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    PACKEDSTR* n = nullptr;
    ReplaceStrNumPS(&n, "t", 3);
    EXPECT_EQ(Strings(n), (Strs{"<null>", "<null>", "t"}));
}

TEST_F(PackedStrTest, InsertRefusesPastTheCountLimit) {
    // With a step of 1, each zero byte is an empty string of its own, which reaches the highest
    // count without any text bytes.
    std::vector<char> empties(65534, 0);
    PACKEDSTR* l = nullptr;
    Create(&l, 65534, 1, empties.data());
    ASSERT_EQ(PACKEDSTR::Count(l), 65534);
    // A full list is reported by the result 0 alone; the list stays as it was and nothing goes on
    // the error stack.
    EXPECT_EQ(InsertStrPS(&l, "x", 1), 0);
    EXPECT_EQ(PACKEDSTR::Count(l), 65534);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PackedStrTest, FindSortedPositions) {
    const char* ace[] = {"a", "c", "e"};
    PACKEDSTR* l = nullptr;
    Create(&l, 3, int(sizeof(char*)), ace);
    // Both numbers count from 1, and 0 means not applicable: a text that is found has no insert
    // position, and one that is missing has only that. "f" gets 4, one past the end, and "A"
    // matches "a" because case is ignored.
    struct {
        const char* text;
        int found, insert;
    } cases[] = {{"c", 2, 0}, {"d", 0, 3}, {"f", 0, 4}, {"A", 1, 0},
                 {"0", 0, 1}, {"b", 0, 2}, {"E", 3, 0}};
    for (auto& c : cases) {
        int f = -1, ins = -1;
        PACKEDSTR::FindSorted(l, c.text, &f, &ins);
        EXPECT_EQ(f, c.found) << c.text;
        EXPECT_EQ(ins, c.insert) << c.text;
    }
    const char* many[] = {"b", "d", "f", "h", "j", "l"};
    Create(&l, 6, int(sizeof(char*)), many);
    // Odd k gives a letter in the list and even k one that is missing. For k = 3, "d" is found at
    // 2; for k = 4, "e" would go in at 3; k = 12 gives 7, after the last string.
    for (int k = 0; k < 13; ++k) {
        char t[2] = {char('a' + k), 0};
        int f = -1, ins = -1;
        PACKEDSTR::FindSorted(l, t, &f, &ins);
        EXPECT_EQ(k % 2 ? f : ins, k % 2 ? (k + 1) / 2 : k / 2 + 1) << t;
    }
    int f = -1, ins = -1;
    PACKEDSTR* empty = nullptr;
    Create(&empty, 0, 0);
    PACKEDSTR::FindSorted(empty, "x", &f, &ins);
    EXPECT_EQ(ins, 1);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(PackedStrTest, LookupCompareUnpackReorder) {
    const char* t[] = {"Alpha", "", "beta"};
    PACKEDSTR *l = nullptr, *m = nullptr;
    Create(&l, 3, int(sizeof(char*)), t);
    // Unlike FindSorted, this search returns an index from 0, or -1 for no match. A last argument
    // of 1 ignores case, and an empty text matches nothing, not even the empty slot.
    EXPECT_EQ(PACKEDSTR::FindUnsorted(l, "beta", 0), 2);
    EXPECT_EQ(PACKEDSTR::FindUnsorted(l, "alpha", 0), -1);
    EXPECT_EQ(PACKEDSTR::FindUnsorted(l, "alpha", 1), 0);
    EXPECT_EQ(PACKEDSTR::FindUnsorted(l, "", 1), -1);
    mu.ShoCopy(&m, l);
    EXPECT_EQ(PACKEDSTR::IsEqual(l, m), 1);
    ReplaceStrNumPS(&m, "", 2); // an empty string stored with an offset is still empty
    EXPECT_EQ(PACKEDSTR::IsEqual(l, m), 1);
    ReplaceStrNumPS(&m, "x", 2);
    EXPECT_EQ(PACKEDSTR::IsEqual(l, m), 0);
    EXPECT_EQ(PACKEDSTR::IsEqual(nullptr, nullptr), 1);

    char slots[3][6];
    EXPECT_EQ(PACKEDSTR::UnPack(l, 3, 6, slots[0]), 3);
    EXPECT_STREQ(slots[0], "Alpha");
    EXPECT_STREQ(slots[1], "");
    EXPECT_STREQ(slots[2], "beta");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    PACKEDSTR::UnPack(l, 3, 5, slots[0]); // "Alpha" needs 6
    EXPECT_EQ(Stack(), (Pairs{{0x2623, 0xD006}}));
    mu.ErrStat_Clear(3);

    // Each entry gives the new index of the string at that place, and -1 drops it. "Alpha" goes to
    // 1 and "beta" to 0; their 11 text bytes are rounded up to 12.
    int map[] = {1, -1, 0};
    PACKEDSTR* r = nullptr;
    PACKEDSTR::ReOrder(l, &r, map, 2);
    EXPECT_EQ(Strings(r), (Strs{"beta", "Alpha"}));
    EXPECT_EQ(mu.ShoSize(r), 8 + 8 + 12);
    // Index 2 is outside a result of two strings, so the map is refused with an error.
    int bad[] = {2, 0, 1};
    PACKEDSTR::ReOrder(l, &r, bad, 2);
    EXPECT_EQ(Stack(), (Pairs{{0x2625, 0xD011}}));
}

TEST_F(PackedStrTest, OffsetsOutsideTheBlockGiveNothing) {
    PACKEDSTR* l = nullptr;
    // The block has 8 bytes of header, 8 of offsets and 4 of text, 20 in all. The count is written
    // by hand because no string is added.
    Create(&l, 2, 4);
    uint8_t* b = reinterpret_cast<uint8_t*>(l);
    pbase::StoreU16(b, 2);
    pbase::StoreI32(b + 8, 5000); // past the block
    pbase::StoreI32(b + 12, 16);  // inside, but no terminator before the end
    std::memset(b + 16, 'x', 4);
    EXPECT_EQ(PACKEDSTR::GetStr(l, 0), nullptr);
    EXPECT_EQ(PACKEDSTR::GetStr(l, 1), nullptr);
    // After the header, 12 bytes are left, room for three 4-byte offsets, so Count stops at 3
    // instead of trusting the stored number.
    pbase::StoreU16(b, 60000); // a count beyond the offsets the block holds
    EXPECT_EQ(PACKEDSTR::Count(l), 3);
}

using PackedStr20Test = FileTest;

// The old layout has 2-byte offsets measured from its count word, so the text starts at 2 + 2 * 2
// = 6. In the current layout it starts at 8 + 2 * 4 = 16. The trailing 0xEE lies after the record
// and must stay out of the checksum.
TEST_F(PackedStr20Test, ReadsThe20LayoutIntoTheCurrentOne) {
    // Size word 5 (10 bytes): count 2, offsets 6 and 0, "abc\0".
    Bytes file{5, 0, 2, 0, 6, 0, 0, 0, 'a', 'b', 'c', 0, 0xEE};
    OpenBytes(file);
    PACKEDSTR* l = nullptr;
    uint32_t cs = 0;
    EXPECT_EQ(mu.FileReadPkStr20(h, &l, &cs), 0);
    EXPECT_EQ(cs, Sum(file, 0, 12));
    Bytes want;
    pbase::ByteWriter w(want);
    w.U16(2);
    w.U16(0);
    w.I32(20);
    w.I32(16);
    w.I32(0);
    w.Bytes("abc\0", 4);
    EXPECT_EQ(mu.ShoSize(l), 20);
    EXPECT_EQ(BlockBytes(l, 20), want);
    EXPECT_STREQ(PACKEDSTR::GetStr(l, 0), "abc");

    OpenBytes({0, 0});
    PACKEDSTR* none = nullptr;
    EXPECT_EQ(mu.FileReadPkStr20(h, &none, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    OpenBytes({5, 0, 2, 0, 40, 0, 0, 0, 'a', 'b', 'c', 0}); // offset past the old block
    EXPECT_EQ(mu.FileReadPkStr20(h, &none, nullptr), 3);
    mu.ShoFree(&none);
    OpenBytes({5, 0, 2, 0, 6, 0}); // ends early
    EXPECT_EQ(mu.FileReadPkStr20(h, &none, nullptr), 5);
    EXPECT_EQ(mu.FileReadPkStr20(nullptr, &none, nullptr), 15);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    // The same list as a 2.0 block in memory.
    uint8_t* old = nullptr;
    // The count, two offsets and "abc" take 9 bytes; the tenth is the terminator of the literal
    // itself.
    mu.ShoAlloc(&old, 10);
    std::memcpy(old,
                "\x02\x00\x06\x00\x00\x00"
                "abc",
                10);
    EXPECT_STREQ(PACKEDSTR20::GetStr20(reinterpret_cast<PACKEDSTR20*>(old), 0), "abc");
    EXPECT_EQ(PACKEDSTR20::GetStr20(reinterpret_cast<PACKEDSTR20*>(old), 1), nullptr);
}

} // namespace

namespace {

// Lists from outside are checked whole before use.
TEST(PackedStrSound, ChecksHeaderOffsetsAndTerminators) {
    // Writes the fields just as given, so that a case can hold a used size, count or offset that
    // disagrees with its bytes.
    auto list = [](uint16_t count, int32_t used, std::vector<int32_t> offs, std::string strs) {
        Bytes b;
        pbase::ByteWriter w(b);
        w.U16(count);
        w.U16(0);
        w.I32(used);
        for (int32_t o : offs)
            w.I32(o);
        w.Bytes(strs.data(), strs.size());
        return b;
    };
    struct Case {
        Bytes bytes;
        bool sound;
    };
    const Case cases[] = {
        {list(2, 20, {16, 0}, std::string("abc\0", 4)), true},
        {list(0, 8, {}, ""), true},
        {list(1, 16, {12}, std::string("abcd", 4)), false},    // no terminator
        {list(1, 20, {12}, std::string("abc\0", 4)), false},   // used past the bytes
        {list(2, 20, {8, 0}, std::string("abc\0", 4)), false}, // offset inside the table
        {list(0xFFFF, 8, {}, ""), false},                      // beyond the count limit
        {Bytes{1, 0, 0}, false},                               // no header
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackedStrIsSound(c.bytes.data(), int32_t(c.bytes.size())), c.sound);
    // Null is refused even though 8 bytes would be enough for the header of an empty list.
    EXPECT_FALSE(PackedStrIsSound(nullptr, 8));
}

} // namespace
