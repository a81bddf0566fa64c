/*
 * Checks the utility object's helpers for text, memory blocks and heap strings, including text
 * with formatting codes that begin with 0xFF. Most tests first run the accepted calls and require
 * an empty error stack, then make failing calls and compare the stacked source and error pairs,
 * bottom first. Reports pile up until ErrStat_Clear, so the order of the failing calls matters
 * wherever several are checked together. Heap strings and global blocks go in by address, because
 * a call can set the caller's pointer. The Unicode conversions are free functions and need no
 * started object.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/util/util_fixture.h"

namespace {

using StrTest = UtilTest;

TEST_F(StrTest, BoundedCopyAndAppend) {
    char buf[32];
    // The limit counts characters without the terminator, so a limit of 3 can write four bytes.
    // The result is 1 when the text was cut and 0 when it fitted; a null source copies as an empty
    // text.
    EXPECT_EQ(mu.StrCpy(buf, "abcdef", 3), 1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(mu.StrCpy(buf, "ab", 3), 0);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(mu.StrCpy(buf, nullptr, 3), 0);
    EXPECT_STREQ(buf, "");

    struct {
        const char *dst, *src;
        int n, result;
        const char* out;
    } cat[] = {
        {"abcd", "xyz", 5, 1, "abcdx"},    {"abcde", "xyz", 5, 1, "abcde"},
        {"ab", "xyz", 5, 0, "abxyz"},      {"ab", nullptr, 5, 0, "ab"},
        {"abcdefg", "x", 5, 1, "abcdefg"},
    };
    for (auto& c : cat) {
        std::strcpy(buf, c.dst);
        // Here the limit is the total length, not the number of characters added: "abcd" with a
        // limit of 5 takes only the x. A destination already past the limit is left whole, and the
        // call still returns 1.
        EXPECT_EQ(mu.StrCat(buf, c.src, c.n), c.result) << c.dst << "+" << c.src;
        EXPECT_STREQ(buf, c.out);
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);

    mu.StrCpy(nullptr, "x");
    mu.StrCat(nullptr, "");
    mu.StrCat(nullptr, "x");
    mu.StrCpy(nullptr, "x", 2);
    mu.StrCpy(buf, "x", -1);
    mu.StrCat(buf, "x", -1);
    // Six calls leave five entries, as the two unbounded appends to null account for only one. The
    // bounded and unbounded forms report under different sources.
    EXPECT_EQ(Stack(), (Pairs{{0x2601, 0x5001},
                              {0x2603, 0x5001},
                              {0x2602, 0xD001},
                              {0x2602, 0xD005},
                              {0x260B, 0xD005}}));
}

TEST_F(StrTest, CatEllipsis) {
    char buf[64] = "";
    // The dots count toward the limit: seven letters and three dots make 10.
    EXPECT_EQ(mu.StrCatEllipsis(buf, "abcdefghijklmnopqrst", 10), 1);
    EXPECT_STREQ(buf, "abcdefg...");
    std::strcpy(buf, "12345678");
    EXPECT_EQ(mu.StrCatEllipsis(buf, "abcdef", 10), 1); // n - a = 2: only dots
    EXPECT_STREQ(buf, "12345678..");
    std::strcpy(buf, "123456789012");
    // Unlike StrCat, this cuts a destination that is already too long, here from 12 characters to
    // 10.
    EXPECT_EQ(mu.StrCatEllipsis(buf, "ab", 10), 1);
    EXPECT_STREQ(buf, "1234567890");
    std::strcpy(buf, "1234567890");
    // At exactly 10 there is no room even for a dot: the text stays as it was and the result is 0.
    EXPECT_EQ(mu.StrCatEllipsis(buf, "ab", 10), 0);
    EXPECT_STREQ(buf, "1234567890");
    // Codes are dropped and the plain text trimmed of controls first.
    std::strcpy(buf, "x");
    EXPECT_EQ(mu.StrCatEllipsis(buf,
                                " \xFF\x19"
                                "a\tb\xFF\x11 \r\n",
                                10),
              0);
    // The inner tab comes out as a space, while the outer spaces and the line end are gone.
    EXPECT_STREQ(buf, "xa b");
    EXPECT_EQ(mu.StrCatEllipsis(buf, "", 1), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.StrCatEllipsis(buf, "abc", 5001);
    EXPECT_EQ(Stack(), (Pairs{{0x2618, 0xD005}}));
}

TEST_F(StrTest, Comparisons) {
    struct {
        const char *a, *b;
        int sign;
    } cmp[] = {
        {"B", "a", -1},    {"ab", "a", 1},     {nullptr, "", 0},  {"", "x", -1},
        {"x", nullptr, 1}, {"abc", "abd", -1}, {"\xE9", "a", -1}, // 0xE9 sorts first
        {"abc", "abc", 0},
    };
    for (auto& c : cmp) {
        int r = mu.StrCmp(c.a, c.b);
        // Only the sign of the result is compared, so its size may vary. 0xE9 sorting before a
        // fits signed bytes, where it is -23 against 97. Null and the empty text are equal.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null") << " " << (c.b ? c.b : "null");
    }
    struct {
        const char *a, *b;
        int sign;
    } cmpi[] = {
        {"Hello", "HELLO", 0}, {"abc", "ABD", -1},
        {"\xE9t", "\xC9T", 1}, // only ASCII folds after the first
        {"b", "A", 1},         {nullptr, "", 0},
        {"a", "", 1},
    };
    for (auto& c : cmpi) {
        int r = MORVELL_UTIL::StrCmpi(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << (c.a ? c.a : "null");
    }
}

TEST_F(StrTest, Searching) {
    const char* t = "Hello World";
    EXPECT_EQ(mu.StrChr(t, 'o'), t + 4);
    // Searching for 0 finds the terminator, at index 11.
    EXPECT_EQ(mu.StrChr(t, 0), t + 11);
    EXPECT_EQ(mu.StrChr(nullptr, 'a'), nullptr);
    EXPECT_EQ(mu.StrStr(t, "world", 1), t + 6);
    EXPECT_EQ(mu.StrStr(t, "world", 0), nullptr);
    EXPECT_EQ(mu.StrStr(t, "World", 0), t + 6);
    // An empty search text is not found, whereas the standard strstr would return the start.
    EXPECT_EQ(mu.StrStr(t, "", 1), nullptr);
    EXPECT_EQ(mu.StrStr(t, "Worlds", 1), nullptr);
    EXPECT_EQ(mu.StrStr("caf\xE9", "\xC9", 1) - "caf\xE9", 3);
}

TEST_F(StrTest, Trimming) {
    // The texts are local arrays rather than literals because trimming rewrites them in place.
    char a[] = "  a b  ";
    mu.Trim(a);
    EXPECT_STREQ(a, "a b");
    char s[] = "   ";
    mu.Trim(s);
    EXPECT_STREQ(s, "");
    char c1[] = " a\tb \r\n";
    // With 1 the control characters inside the text go too, so the tab vanishes and a and b join;
    // with 0 only the ends are trimmed.
    mu.TrimAnsiCrLf(c1, 1);
    EXPECT_STREQ(c1, "ab");
    char c2[] = " a\tb \r\n";
    mu.TrimAnsiCrLf(c2, 0);
    EXPECT_STREQ(c2, "a\tb");

    // Leading codes move to the front; codes after the last visible
    // character go.
    char p1[] = " \r\xFF\x19 a\tb \xFF\x11 \r\n";
    mu.TrimPtcCrLf(p1, 1);
    EXPECT_STREQ(p1, "\xFF\x19"
                     "ab");
    char p2[] = " \xFF\x19  ";
    // With no visible character at all, the code counts as leading and is kept while the spaces
    // go.
    mu.TrimPtcCrLf(p2, 0);
    EXPECT_STREQ(p2, "\xFF\x19");
    char p3[] = " x \xFF\x04 y"; // an invalid code ends the text
    mu.TrimPtcCrLf(p3, 0);
    EXPECT_STREQ(p3, "x");
}

TEST_F(StrTest, PtcCpyEllipsis) {
    char out[64];
    mu.PtcCpyEllipsis(out, "abc", 3);
    EXPECT_STREQ(out, "abc");
    // The limit counts visible characters only. The two code bytes are free and the dots come on
    // top, so a limit of 3 gives a code, three letters and three dots; out needs room for more
    // than the limit.
    mu.PtcCpyEllipsis(out,
                      "\xFF\x19"
                      "abcd",
                      3);
    EXPECT_STREQ(out, "\xFF\x19"
                      "abc...");
    // The code is eight bytes long, 0xFF 0xC3 and six digits. It stands after the last character
    // kept, so it is dropped whole and no digit shows up as text.
    mu.PtcCpyEllipsis(out,
                      "ab\xFF\xC3"
                      "0000FFcd",
                      2);
    EXPECT_STREQ(out, "ab...");
    mu.PtcCpyEllipsis(out,
                      "a\xFF\x19"
                      "b",
                      1);
    EXPECT_STREQ(out, "a...");
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.PtcCpyEllipsis(nullptr, "a", 1);
    EXPECT_EQ(Stack(), (Pairs{{0x241C, 0xD001}}));
    mu.ErrStat_Clear(3);
    mu.PtcCpyEllipsis(out, "a", 0);
    EXPECT_EQ(Stack(), (Pairs{{0x241C, 0xD005}}));
}

TEST_F(StrTest, PadAndMemory) {
    char t[16] = "ab";
    mu.PadStr(t, 5);
    EXPECT_STREQ(t, "ab   ");
    // A width below the present length changes nothing; padding does not cut.
    mu.PadStr(t, 2);
    EXPECT_STREQ(t, "ab   ");
    char m[8] = "abcdef";
    // Source and target overlap by three bytes. A plain forward copy would read bytes it had just
    // written and give "aaaaaf".
    mu.MemMove(m + 1, m, 4);
    EXPECT_STREQ(m, "aabcdf");
    mu.MemSet(m, 'z', 2);
    EXPECT_STREQ(m, "zzbcdf");
    mu.MemSet(m, 'q', 0);
    EXPECT_EQ(mu.MemCmp("abc", "abd", 2), 1); // 1 means equal
    EXPECT_EQ(mu.MemCmp("abc", "abd", 3), 0);
    EXPECT_EQ(mu.MemCmp(nullptr, nullptr, 3), 1);
    EXPECT_EQ(mu.MemCmp(nullptr, "a", 1), 0);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.PadStr(nullptr, 3);
    EXPECT_EQ(Stack(), (Pairs{{0x2609, 0xD005}}));
    mu.ErrStat_Clear(3);
    mu.MemMove(nullptr, m, 1);
    EXPECT_EQ(Stack(), (Pairs{{0x260C, 0xD001}}));
    mu.ErrStat_Clear(3);
    mu.MemSet(nullptr, 0, 1);
    EXPECT_EQ(Stack(), (Pairs{{0x260E, 0xD001}}));
}

TEST_F(StrTest, GlobalBlocks) {
    HGMEM a = nullptr, b = nullptr, c = nullptr;
    mu.GlobalCpy(&a, "hello", 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GMem_Size(a), 5u);
    mu.GlobalCpy(&b, a);
    EXPECT_EQ(mu.GlobalCmp(a, b), 1);
    // Writing through b must leave a alone; if the two handles shared one block, the next
    // comparison would still find them equal.
    static_cast<char*>(GMem_Lock(b))[0] = 'j';
    GMem_Unlock(b);
    EXPECT_EQ(mu.GlobalCmp(a, b), 0);
    EXPECT_EQ(mu.GlobalCmp(nullptr, nullptr), 1);
    EXPECT_EQ(mu.GlobalCmp(a, nullptr), 0);
    // A null source is accepted with length 0 and leaves the handle null; with length 3, below, it
    // is an error.
    mu.GlobalCpy(&c, nullptr, 0);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.GlobalCpy(nullptr, a);
    EXPECT_EQ(Stack(), (Pairs{{0x260F, 0xD005}}));
    mu.ErrStat_Clear(3);
    mu.GlobalCpy(&c, nullptr, 3);
    EXPECT_EQ(Stack(), (Pairs{{0x2610, 0xD001}}));
    GMem_Free(a);
    GMem_Free(b);
}

TEST_F(StrTest, HeapStrings) {
    char* s = nullptr;
    mu.ShoStrCpy(&s, "hello");
    EXPECT_STREQ(s, "hello");
    // Five letters and a terminator are six bytes, which the block size rounds up to 8.
    EXPECT_EQ(mu.ShoSize(s), 8);
    mu.ShoStrCat(&s, " world");
    EXPECT_STREQ(s, "hello world");
    mu.ShoStrCat(&s, "");
    EXPECT_STREQ(s, "hello world");
    // The source lies in the block being replaced, so its text must be taken before the old
    // contents are released or overwritten. The append below has the same need if the block moves
    // as it grows.
    mu.ShoStrCpy(&s, s + 6); // a text inside the block itself
    EXPECT_STREQ(s, "world");
    mu.ShoStrCat(&s, s + 1);
    EXPECT_STREQ(s, "worldorld");
    // An empty text is held as a null pointer, not as a block with only a terminator.
    mu.ShoStrCpy(&s, "");
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
    mu.ShoStrCpy(&s, "x");
    mu.ShoStrCpy(&s, s);
    // One failing call stacks a chain of three, with the cause at the bottom. The append below
    // ends its chain with 0x2614 in place of 0x2613.
    EXPECT_EQ(Stack(), (Pairs{{0x2612, 0xD005}, {0x2612, 0xD004}, {0x2613, 0xD004}}));
    mu.ErrStat_Clear(3);
    mu.ShoStrCat(nullptr, "x");
    EXPECT_EQ(Stack(), (Pairs{{0x2612, 0xD002}, {0x2612, 0xD004}, {0x2614, 0xD004}}));
}

// A heap string set shorter leaves only zeros after its terminator, in the
// same rounded block or a smaller one: writers store the whole block.
TEST_F(StrTest, HeapStringSetShorterLeavesNoStaleTail) {
    struct {
        const char *before, *after;
    } cases[] = {
        {"New Profile", "Rate 1-5"}, // both fill a 12-byte block
        {"Checkbox scale", "Reason"},
        {"A much longer grid name than this", "Rooms"},
    };
    for (auto& c : cases) {
        char* s = nullptr;
        mu.ShoStrCpy(&s, c.before);
        mu.ShoStrCpy(&s, c.after);
        ASSERT_STREQ(s, c.after);
        int32_t size = mu.ShoSize(s);
        size_t len = std::strlen(c.after);
        // Guards the subtraction below, which is unsigned and would wrap if the block were shorter
        // than the text.
        ASSERT_GT(size, int32_t(len));
        // "Rate 1-5" ends at byte 8 of 12. Without clearing, the l and e of "Profile" would
        // survive at bytes 9 and 10. The string is built with a length so that zeros do not end
        // it.
        EXPECT_EQ(std::string(s + len, size_t(size) - len), std::string(size_t(size) - len, '\0'))
            << c.before << " -> " << c.after;
        mu.ShoFree(reinterpret_cast<void**>(&s));
    }
    EXPECT_EQ(mu.ErrStat_HowMany(), 0);
}

TEST_F(StrTest, FormattedTextCodes) {
    struct {
        const char* code;
        int len;
        bool error;
    } cases[] = {{"\xFF\x19", 2, false}, {"\xFF\xD3\x01", 3, false}, {"\xFF\xC3", 8, false},
                 {"\xFF\x52", -1, true}, {"\xFF\x04", -1, false},    {"\xFF\x73", 5, false},
                 {"\xFF\x92", 2, false}, {"\xFF\x12", 4, false}};
    for (auto& c : cases) {
        // The length includes the 0xFF and follows from the byte after it, not from the text
        // behind: 0xC3 gives 8 though the literal is shorter. Both 0x52 and 0x04 give -1, but only
        // 0x52 is also reported.
        EXPECT_EQ(mu.CodeLen(c.code), c.len) << int(uint8_t(c.code[1]));
        EXPECT_EQ(mu.ErrStat_HowMany(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(Stack(), (Pairs{{0x2407, 0xEF01}}));
        }
        mu.ErrStat_Clear(3);
    }
    char out[32];
    EXPECT_EQ(mu.PtcToAnsi(out,
                           "A\xFF\x19"
                           "B\xFF\x11\tC",
                           0),
              4);
    EXPECT_STREQ(out, "AB C");
    // A limit of 0, as above, means no limit; otherwise it counts the characters written, without
    // the terminator.
    EXPECT_EQ(mu.PtcToAnsi(out, "abcdef", 3), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(mu.PtcToAnsi(out, "ab\rx", 4), 2);
    EXPECT_STREQ(out, "ab");
    // A carriage return is written as CR LF, so three characters become four. NumPlainTextChars
    // below counts it as two as well.
    EXPECT_EQ(mu.PtcToAnsi(out, "ab\r", 0), 4);
    EXPECT_STREQ(out, "ab\r\n");
    EXPECT_EQ(mu.PtcToAnsi(out,
                           "a\xFF\xC3"
                           "00",
                           0),
              1); // the terminator cuts the code
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(mu.NumPlainTextChars("A\xFF\x19"
                                   "B\r"),
              4);
    EXPECT_EQ(mu.NumPlainTextChars(nullptr), 0);
}

TEST(AnsiUnicodeTest, Conversions) {
    char16_t w[16];
    AnsiToUnicode(w, "a\x80\xE9", 16);
    EXPECT_EQ(std::u16string(w), u"a\u20AC\u00E9");
    // The size includes the terminator, so 4 leaves room for three characters, unlike the limits
    // of StrCpy. UnicodeToAnsi below counts the same way.
    AnsiToUnicode(w, "abcdef", 4);
    EXPECT_EQ(std::u16string(w), u"abc");
    AnsiToUnicode(w, nullptr, 4);
    EXPECT_EQ(w[0], 0);
    char a[16];
    UnicodeToAnsi(a, u"a\u20ACe\u0301\u4E2D", 16); // composes e + acute; CJK unmappable
    EXPECT_STREQ(a, "a\x80\xE9?");
    UnicodeToAnsi(a, u"x\u0302y", 16); // no composite: the mark is dropped
    EXPECT_STREQ(a, "xy");
    UnicodeToAnsi(a, u"abcdef", 3);
    EXPECT_STREQ(a, "ab");
}

} // namespace
