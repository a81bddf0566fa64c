// Answer patterns and filters, identifiers and PINs, bit arrays and the
// empty-number marker.
#include "pmlformat/brindlex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Runs an answer through a pattern. A result of 0 delivers the formatted answer; with any other
// code the rows expect an empty output.
TEST(PmlPattern, ApplyToAnswers) {
    struct Case {
        // The sign > makes letters upper case and < lower case, ~ drops leading blanks, and a
        // backslash makes the next character a literal. Braces list literals that are accepted in
        // one place, the first being written: "/" against {-/.} gives "-".
        const char* pattern;
        const char* answer;
        // With insert set, a missing literal is filled in, so 1234 against 00-00 gives 12-34;
        // without it the answer is refused. A literal marked with ^ is filled in either way.
        int insert;
        int rc;
        const char* out;
    };
    const Case cases[] = {
        {"00-00", "1234", 1, 0, "12-34"},
        {"00-00", "1234", 0, 3, ""},
        {"00-00", "12-34", 0, 0, "12-34"},
        {">LL", "ab", 0, 0, "AB"},
        {"<LL", "AB", 0, 0, "ab"},
        {"{-/.}", "/", 0, 0, "-"},
        {"99", "1", 0, 0, "1"},
        {"99", "1a", 0, 2, ""},
        {"00", "123", 0, 2, ""},
        {"A", "", 0, -1, ""},
        {"A", "-", 0, 1, ""},
        {"", "copied", 0, 0, "copied"},
        {"0^-0", "12", 0, 0, "1-2"},
        {"\\00", "01", 0, 0, "01"},
        {"\\00", "11", 0, 2, ""},
        {"~000", "  123", 0, 0, "123"},
        {"#&C", "-x", 0, 0, "-x"},
        {"a?", "", 0, -1, ""},
        {"(000) 000", "(555) 123", 0, 0, "(555) 123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.answer);
        // Starts as "junk" so that a refusal which leaves the output untouched fails the
        // comparison. The size is 200 characters and the closing zero.
        char out[201] = "junk";
        EXPECT_EQ(ApplyPattToAns(c.pattern, c.answer, out, c.insert), c.rc);
        EXPECT_STREQ(out, c.out);
    }
    // An empty pattern copies the answer, never more than the output holds.
    std::string big(500, 'x');
    char out[201];
    EXPECT_EQ(ApplyPattToAns("", big.c_str(), out, 0), 0);
    EXPECT_EQ(std::strlen(out), 200u);
    // A null output is allowed: the answer is checked and nothing delivered.
    EXPECT_EQ(ApplyPattToAns("0", "1", nullptr, 0), 0);
}

// The count is the length of an answer that fills the pattern, with or without its literals: 00-00
// gives 5 or 4. A group in braces counts as one literal and marks such as > and ^ count nothing,
// so >^{xy}9 gives 2. Malformed patterns give -1, among them unpaired or nested braces, a
// placeholder inside braces, a backslash at the end and ^ before a placeholder.
TEST(PmlPattern, MeasureAndMalformed) {
    struct Case {
        const char* pattern;
        int placeholdersOnly;
        int count, allDigits;
    };
    const Case cases[] = {
        {"00-00", 0, 5, 1}, {"00-00", 1, 4, 1},   {"0a", 1, 2, 0},  {"", 0, 0, 0},
        {"--", 1, 0, 0},    {"{ab", 0, -1, 0},    {"a}", 0, -1, 0}, {"\\", 0, -1, 0},
        {"{a0}", 0, -1, 0}, {"{a{b}}", 0, -1, 0}, {"^0", 0, -1, 0}, {">^{xy}9", 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        int digits = -1;
        EXPECT_EQ(GetPatternChars(c.pattern, c.placeholdersOnly, &digits), c.count);
        // The digits flag has a meaning only for a pattern that could be measured.
        if (c.count >= 0) {
            EXPECT_EQ(digits, c.allDigits);
        }
    }
    // pos carries the place in the pattern from call to call and has to start at 0. Each call
    // delivers one element: a literal with ph 0, or a placeholder with an empty lit. The end
    // returns 0, and bad tells it from a malformed pattern.
    int pos = 0, up = 0, lo = 0, opt = 0, til = 0, bad = 0;
    char lit[201], ph;
    EXPECT_EQ(EnumScPattern("~^{xy}>L", &pos, lit, &ph, &up, &lo, &opt, &til, &bad), 1);
    EXPECT_STREQ(lit, "xy");
    EXPECT_EQ(ph, 0);
    EXPECT_EQ(opt, 1);
    EXPECT_EQ(til, 1);
    EXPECT_EQ(EnumScPattern("~^{xy}>L", &pos, lit, &ph, &up, &lo, &opt, &til, &bad), 1);
    EXPECT_EQ(ph, 'L');
    EXPECT_STREQ(lit, "");
    EXPECT_EQ(up, 1);
    EXPECT_EQ(EnumScPattern("~^{xy}>L", &pos, lit, &ph, &up, &lo, &opt, &til, &bad), 0);
    EXPECT_EQ(bad, 0);
}

// A positive code is the place, counted from 1, of the first character that does not fit in the
// answer as typed, leading blanks included: "  @mail" gives 3. An answer that ends too early gives
// the place after its last character, so "ann@" gives 5.
TEST(PmlFilter, Kinds) {
    struct Case {
        int kind;
        const char* answer;
        int rc;
        const char* out;
    };
    const Case cases[] = {
        {0, "as typed ", 0, "as typed "},
        {1, "  ann.o_b@mail.example  ", 0, "ann.o_b@mail.example"},
        {1, "ann@", 1 + 4, ""},
        {1, "@mail", 1, ""},
        {1, "  @mail", 3, ""},
        {1, "ann@b@c", 6, ""},
        {1, "an n@b", 3, ""},
        {1, "ann", 4, ""},
        {2, "c3d4", 0, "C3D4"},
        {2, "c3d4 ", 5, ""},
        {2, "c3d", 4, ""},
        {2, "a3d4", 1, ""},
        {3, " 1o2s5", 0, "1O2S5"},
        {4, "12345 6789", 0, "12345-6789"},
        {4, "123456789", 0, "12345-6789"},
        {4, "12345", 0, "12345"},
        {4, "a1b2c3", 0, "A1B 2C3"},
        {4, "A1B-2C3", 0, "A1B 2C3"},
        {4, "1234", 5, ""},
        {4, "1234567", 8, ""},
        {4, "a1b2c", 6, ""},
        {4, "12a45", 3, ""},
        {7, "x", 0, ""},
        {1, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " / " + c.answer);
        char out[200] = "junk";
        EXPECT_EQ(ApplyFilterToAns(c.kind, c.answer, out), c.rc);
        EXPECT_STREQ(out, c.out);
    }
    // A null output is an error here, whereas ApplyPattToAns takes it as a request to check.
    EXPECT_EQ(ApplyFilterToAns(1, "x@y", nullptr), -1);
    std::string big(300, 'x');
    char out[200];
    EXPECT_EQ(ApplyFilterToAns(0, big.c_str(), out), 0);
    EXPECT_EQ(std::strlen(out), 199u);
}

// More than three rounds of the counter in a row, as a large import makes
// them: every identifier valid and none repeated.
TEST(PmlUid, IdentifiersStayUniqueOverRoundsOfTheCounter) {
    // Three digits of base 26 give 17576 values, so the loop makes 52828 identifiers and passes
    // the counter's wrap at least three times wherever it starts.
    constexpr int kRound = 26 * 26 * 26;
    std::set<std::string> seen;
    char id[14];
    for (int i = 0; i < 3 * kRound + 100; ++i) {
        GetMorvellUID(id);
        // Asserted, so that a broken generator stops at its first bad identifier instead of
        // reporting thousands.
        ASSERT_EQ(TestMorvellUID(id, 1), 1) << id;
        ASSERT_TRUE(seen.insert(id).second) << "identifier " << i << " repeats " << id;
    }
}

TEST(PmlUid, IdentifiersPassBothChecks) {
    std::set<std::string> seen;
    char id[14];
    for (int i = 0; i < 500; ++i) {
        GetMorvellUID(id);
        ASSERT_EQ(std::strlen(id), 13u);
        EXPECT_EQ(id[4], '-');
        EXPECT_EQ(id[9], '-');
        EXPECT_EQ(TestMorvellUID(id, 1), 1) << id;
        EXPECT_EQ(TestMorvellUID(id, 0), 1) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
        // Any one changed character fails.
        for (int p : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 12}) {
            char changed[14];
            std::memcpy(changed, id, 14);
            // Another character of the alphabet whose code differs from the
            // old one by other than a multiple of 26 (the check sums codes).
            int at = int(std::strchr(PML_UID_ALPHABET, id[p]) - PML_UID_ALPHABET);
            // The start moves with i, so different identifiers try different replacements. 26
            // steps in a row reach each character of the alphabet once.
            for (int k = 1 + i % 25; k < 1 + i % 25 + 26; ++k) {
                char c = PML_UID_ALPHABET[(at + k) % 26];
                // Also passes over the old character itself, whose difference is 0. In ASCII, 0
                // and d are 48 and 100, 52 apart, and would leave the check sum as it was.
                if ((c - id[p]) % 26 != 0) {
                    changed[p] = c;
                    break;
                }
            }
            EXPECT_EQ(TestMorvellUID(changed, 1), 0) << changed;
        }
        std::string upper = id;
        for (char& c : upper)
            c = char(std::toupper(c));
        EXPECT_EQ(TestMorvellUID(upper.c_str(), 1), 1);
    }
    // A 0 typed as the letter o passes only outside strict mode.
    bool tried = false;
    // An identifier need not contain a 0, so up to 2000 are searched. The check on tried after the
    // loop keeps the test from passing without having found one.
    for (int i = 0; i < 2000 && !tried; ++i) {
        GetMorvellUID(id);
        for (int p = 1; p < 13 && !tried; ++p) {
            if (id[p] != '0') continue;
            id[p] = 'o';
            EXPECT_EQ(TestMorvellUID(id, 0), 1);
            EXPECT_EQ(TestMorvellUID(id, 1), 0);
            tried = true;
        }
    }
    EXPECT_TRUE(tried);
    EXPECT_EQ(TestMorvellUID("abc", 0), 0);
    EXPECT_EQ(TestMorvellUID(nullptr, 0), 0);
    GetMorvellUID(id);
    std::string longer = std::string(id) + "zzz";
    // What follows the 13 characters is not looked at.
    EXPECT_EQ(TestMorvellUID(longer.c_str(), 1), 1);
    GetMorvellUID(nullptr);
}

TEST(PmlUid, Base26AndCharacters) {
    char out[8];
    // 26 is 1 times 26 plus 0, so the digits are 0, 1, 0 with the highest first.
    EXPECT_EQ(DblToBase26(26, out, 3), 0);
    EXPECT_EQ(out[0], PML_UID_ALPHABET[0]);
    EXPECT_EQ(out[1], PML_UID_ALPHABET[1]);
    EXPECT_EQ(out[2], PML_UID_ALPHABET[0]);
    // 17576 needs a fourth digit. The higher part is dropped, which gives three zero digits.
    DblToBase26(26.0 * 26 * 26, out, 3);
    EXPECT_EQ(std::string(out), std::string(3, PML_UID_ALPHABET[0]));
    double v = -1;
    EXPECT_EQ(Base26ToDbl(out, 3, &v), 1);
    EXPECT_EQ(v, 0);
    // 12345 is 18 times 676, plus 6 times 26, plus 21, so two of the five places are leading zero
    // digits.
    DblToBase26(12345, out, 5);
    EXPECT_EQ(Base26ToDbl(out, 5, &v), 1);
    EXPECT_EQ(v, 12345);
    EXPECT_EQ(Base26ToDbl("a", 1, &v), 0);
    // An empty text counts as the value 0, while a character outside the alphabet is a failure.
    EXPECT_EQ(Base26ToDbl("", 1, &v), 1);
    EXPECT_EQ(v, 0);
    // Strict mode gives 0 for a character outside the alphabet; loose mode first reads look-alikes
    // as what they resemble, such as o and Q as 0. The letters a and e have no look-alike and fail
    // in both.
    struct Look {
        char c;
        char strict, loose;
    };
    const Look looks[] = {{'C', 'c', 'c'}, {'o', 0, '0'}, {'Q', 0, '0'}, {'i', 0, '1'},
                          {'l', 0, '1'},   {'s', 0, '5'}, {'z', 0, '2'}, {'b', 0, '8'},
                          {'u', 0, 'v'},   {'a', 0, 0},   {'e', 0, 0},   {0, 0, 0}};
    for (const Look& l : looks) {
        EXPECT_EQ(ChkCharBase26(l.c, 1), l.strict) << l.c;
        EXPECT_EQ(ChkCharBase26(l.c, 0), l.loose) << l.c;
    }
    EXPECT_EQ(std::strlen(PML_UID_ALPHABET), 26u);
    for (const char* p = "aeioublqsz"; *p; ++p)
        EXPECT_EQ(std::strchr(PML_UID_ALPHABET, *p), nullptr);
}

TEST(PmlUid, Pins) {
    // Kinds 2 and 3 make PINs of 4 and 5 characters. A negative kind makes that many digits, up to
    // 49; 0, 1 and -50 are refused.
    struct Case {
        int kind;
        int rc;
        size_t len;
        const char* set;
    };
    const Case cases[] = {
        {2, 1, 4, PML_PIN_SET},   {3, 1, 5, PML_PIN_SET}, {-49, 1, 49, "0123456789"},
        {-1, 1, 1, "0123456789"}, {1, 0, 0, ""},          {0, 0, 0, ""},
        {-50, 0, 0, ""}};
    for (const Case& c : cases) {
        char pin[64] = "";
        EXPECT_EQ(MakePIN(c.kind, pin), c.rc) << c.kind;
        if (!c.rc) continue;
        EXPECT_EQ(std::strlen(pin), c.len);
        for (const char* p = pin; *p; ++p)
            EXPECT_NE(std::strchr(c.set, *p), nullptr) << pin;
        char out[200];
        // The filters of the same numbers have to accept what MakePIN makes, so the two must be
        // changed together.
        if (c.kind == 2 || c.kind == 3) {
            EXPECT_EQ(ApplyFilterToAns(c.kind, pin, out), 0) << pin;
        }
    }
    EXPECT_EQ(MakePIN(2, nullptr), 0);
}

TEST(PmlBits, ArrayAndMarker) {
    CPmlBitArray* a = nullptr;
    PmlCreateBitArray(&a, 0);
    EXPECT_EQ(a, nullptr);
    // Counts of 0 and 32768 are refused and leave the pointer null.
    PmlCreateBitArray(&a, 32768);
    EXPECT_EQ(a, nullptr);
    PmlCreateBitArray(&a, 10);
    ASSERT_NE(a, nullptr);
    a->SetAllBits(1);
    EXPECT_EQ(a->AreAllBits(1), 1);
    // Valid bits run from 0 to 9; a bit outside the count reads as off.
    EXPECT_EQ(a->IsBitOn(10), 0);
    EXPECT_EQ(a->IsBitOn(9), 1);
    a->SetBit(3, 0);
    EXPECT_EQ(a->AreAllBits(1), 0);
    EXPECT_EQ(a->IsBitOn(3), 0);
    CPmlBitArray* b = nullptr;
    PmlCreateBitArray(&b, 10);
    b->SetAllBits(1);
    b->SetBit(3, 0);
    EXPECT_EQ(BitsAreEqual(a, b), 1); // bits 10 to 15 of the last byte differ
    a->SetAllBits(0);
    b->SetAllBits(0);
    b->SetBit(12, 1); // ignored: outside the count
    EXPECT_EQ(BitsAreEqual(a, b), 1);
    b->SetBit(9, 1);
    EXPECT_EQ(BitsAreEqual(a, b), 0);
    EXPECT_EQ(BitsAreEqual(nullptr, nullptr), 1);
    EXPECT_EQ(BitsAreEqual(a, nullptr), 0);
    PmlCreateBitArray(&a, 20); // re-sized and cleared
    EXPECT_EQ(a->GetCount(), 20);
    EXPECT_EQ(a->AreAllBits(0), 1);
    PmlDestroyBitArray(&a);
    PmlDestroyBitArray(&b);
    EXPECT_EQ(a, nullptr);
    // Destroying sets the pointer to null, and a second call on it must do no harm.
    PmlDestroyBitArray(&a);

    float f = 0.0f;
    EXPECT_EQ(PML_IsFloatEmpty(f), 0);
    EXPECT_EQ(PML_SetFloatEmpty(&f), &f);
    EXPECT_EQ(PML_IsFloatEmpty(f), 1);
    // The marker is one exact bit pattern, so the bits are copied out and compared as an integer.
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    EXPECT_EQ(bits, 0x013E8EE5u);
    uint32_t near = 0x013E8EE6u; // the next float up is not the marker
    std::memcpy(&f, &near, 4);
    EXPECT_EQ(PML_IsFloatEmpty(f), 0);
    EXPECT_EQ(PML_SetFloatEmpty(nullptr), nullptr);
}

} // namespace
