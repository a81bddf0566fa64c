// Text encodings: formatted text in tags, record values and field codes.
#include "pmlformat/brindlex.h"
#include "pml_fixture.h"

#include <cstring>
#include <string>

namespace {

// Builds on the scratch-folder fixture, whose Path and Read give the tests their files. It adds
// the writing half of a round trip; the reading half, ReadPtc, works on a string and needs no
// file.
class PmlText : public PmlScratch {
protected:
    // Writes the text to out.txt, closes the file and returns what it then holds. The writer's
    // code goes out through rc when the caller passes one, so a refused write can be checked for
    // its code and for what it left in the file.
    std::string WritePtc(const std::string& text, int attrForm, int16_t* rc = nullptr) {
        PML_OUTFILE* f = PmlOpenOutFile(Path("out.txt").c_str(), 0);
        EXPECT_NE(f, nullptr);
        int16_t r = _PML_WritePtcToPml(f, text.c_str(), attrForm);
        if (rc) *rc = r;
        // The file is closed before it is read, so that output still held by the writer is in it.
        EXPECT_EQ(PmlCloseOutFile(&f), 0);
        return Read("out.txt");
    }
};

// With a null file the reader takes its input from the string. buf is not cleared first, so the
// reader has to end it with a zero even when it fails, because a string is built from it on
// return.
std::string ReadPtc(const std::string& written, int keepStyles, int dropBreaks, int16_t* rc) {
    char buf[256];
    *rc = _PML_ReadPtcFromPml(nullptr, written.c_str(), buf, sizeof buf, keepStyles, dropBreaks);
    return buf;
}

TEST_F(PmlText, FormattedTextWrittenAndReadBack) {
    // In attrForm 0 a line break is written as %0D%0A followed by a real line break; in attrForm 1
    // it leaves nothing, so "c\nd" becomes "cd". Reading skips the real break, so the pair does
    // not count twice.
    struct Case {
        const char* text;
        int attrForm;
        const char* written;
        const char* readKeep; // read back keeping styles and line breaks
    };
    // A style is the byte 0xFF and a code: 0x19 and 0x11 turn bold on and off, 0x39 and 0x31
    // italic, 0x29 and 0x21 underline. The literals are split after \x19 because a hex escape
    // would take the b of "bold" as another digit.
    const Case cases[] = {
        {"a b&c\nd", 0, "\"a+b%26c%0D%0A\r\nd\"", "a b&c\r\nd"},
        {"a b&c\r\nd", 1, "\"a+b%26cd\"", "a b&cd"},
        {"x\r\n\r\ny", 0, "\"x%0D%0A%0D%0A\r\ny\"", "x\r\n\r\ny"},
        {"", 0, "\"\"", ""},
        {"\xFF\x19"
         "bold\xFF\x11",
         1, "\"<B>bold</B>\"",
         "\xFF\x19"
         "bold\xFF\x11"},
        // Styles still on are closed bold, italic, underline; a switch that
        // does not change the state and other codes are dropped.
        {"\xFF\x29u\xFF\x39i\xFF\x19\xFF\x19"
         "b\xFF\x42z",
         1, "\"<U>u<I>i<B>bz</B></I></U>\"",
         "\xFF\x29u\xFF\x39i\xFF\x19"
         "bz\xFF\x11\xFF\x31\xFF\x21"},
        {"caf\xE9\t1%", 1, "\"caf%E9+1%25\"", "caf\xE9 1%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        int16_t rc;
        EXPECT_EQ(WritePtc(c.text, c.attrForm, &rc), c.written);
        EXPECT_EQ(rc, 0);
        // Reads the expected text, not what was just written, so a failing writer does not also
        // fail the reader's check.
        EXPECT_EQ(ReadPtc(c.written, 1, 0, &rc), c.readKeep);
        EXPECT_EQ(rc, 0);
    }
}

TEST_F(PmlText, FormattedTextReadingRules) {
    struct Case {
        const char* written;
        int keep, drop;
        const char* text;
        int16_t rc;
    };
    const Case cases[] = {
        {"\"a+b%26c%0D%0A\r\nd\"", 1, 1, "a b&cd", 0}, // the line break dropped
        {"  \"<b>x</b>\"", 0, 1, "x", 0},              // styles dropped
        {"\"<FONT>x\"", 1, 1, "x", -3},                // an unknown tag: warning
        {"\"x%4\"", 1, 1, "", -2},                     // bad escape
        {"\"x<B\"", 1, 1, "", -2},                     // "<" without ">"
        {"q\"x\"", 1, 1, "", -2},                      // no opening quote first
        {"\"a b\r\n c\"", 1, 1, "abc", 0},             // raw blanks ignored
        {"plain+text", 1, 1, "plain text", 0},         // no quotes: to the end
        {"\"%00%FF\"", 1, 1, "  ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        int16_t rc;
        std::string got = ReadPtc(c.written, c.keep, c.drop, &rc);
        EXPECT_EQ(rc, c.rc);
        // A warning (-3) still delivers text, so it is compared as for 0. After -2 the buffer's
        // content is left open, and the empty text in those rows is no promise.
        if (c.rc != -2) {
            EXPECT_EQ(got, c.text);
        }
    }
    char small[10];
    // Ten digits and the closing zero need 11 bytes, one more than small has.
    EXPECT_EQ(_PML_ReadPtcFromPml(nullptr, "\"0123456789\"", small, sizeof small, 1, 1), -2);
    // A size of 9 is refused with -4 although "x" needs two bytes: the size is judged by itself,
    // before the text.
    EXPECT_EQ(_PML_ReadPtcFromPml(nullptr, "\"x\"", small, 9, 1, 1), -4);
}

TEST_F(PmlText, FormattedTextTooLongIsRefused) {
    // 3400 times %26 makes 10200 bytes. The refusal leaves the file empty, without even the
    // opening quote.
    std::string big(3400, '&'); // 3 bytes each written
    int16_t rc;
    EXPECT_EQ(WritePtc(big, 1, &rc), "");
    EXPECT_EQ(rc, -2);
}

TEST(PmlValues, EncodeAndDecode) {
    char out[64];
    EXPECT_EQ(_PML_AnsiToData("a b&c\xE9-1", out, sizeof out), 0);
    EXPECT_STREQ(out, "a+b%26c%E9%2D1");
    // The escape %26 would need five bytes with the a and the closing zero. It is left out whole,
    // never cut, and the text before it stays.
    EXPECT_EQ(_PML_AnsiToData("a&b", out, 4), -2);
    EXPECT_STREQ(out, "a");
    EXPECT_EQ(_PML_AnsiToData("a", out, 0), -2);

    // count is the most characters to deliver, without the closing zero: "abcdef" with 3 gives
    // "abc" and -2. used is how much of enc was consumed, so %41 counts 3. An ampersand, a line
    // break, 0x1A or a broken escape ends the value without an error.
    struct Case {
        const char* enc;
        int count;
        const char* text;
        int used;
        int16_t rc;
    };
    const Case cases[] = {
        {"%41", 10, "A", 3, 0},
        {"%00%ff", 10, "  ", 6, 0},
        {"a%4&F0001=1", 10, "a", 1, 0},
        {"Other+text&F2=1", 20, "Other text", 10, 0},
        {"abc\r\nx", 10, "abc", 3, 0},
        {"abcdef", 3, "abc", 3, -2},
        {"a\x1A"
         "b",
         10, "a", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enc);
        char buf[32];
        int used = -1;
        EXPECT_EQ(_PML_DataToAnsi(c.enc, int(std::strlen(c.enc)), buf, c.count, &used), c.rc);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(used, c.used);
    }
}

TEST(PmlValues, FieldCodes) {
    // len counts the characters of the code up to, but without, the equals sign. Digits may be
    // fewer than four, as in F7, but not more; a box takes up to three.
    struct Case {
        const char* text;
        int16_t rc, code, other, box;
        int len;
    };
    const Case cases[] = {
        {"FID=x", 0, -5, 0, 0, 3},      {"FDOC=1", 0, -4, 0, 0, 4},
        {"FDT=", 0, -3, 0, 0, 3},       {"FSRC", 0, -2, 0, 0, 4},
        {"FNUM=", 0, -1, 0, 0, 4},      {"F0001=", 0, 1, 0, 0, 5},
        {"F7=", 0, 7, 0, 0, 2},         {"F0001O=Other", 0, 1, 1, 0, 6},
        {"F0003M002=1", 0, 3, 0, 2, 9}, {"F0003M000=1", 0, 3, 0, 0, 9},
        {"F12345=", -2, 0, 0, 0, 0},    {"F0001M1234=", -2, 0, 0, 0, 0},
        {"f0001=", -2, 0, 0, 0, 0},     {"F2001=", -2, 0, 0, 0, 0},
        {"F0000=", -2, 0, 0, 0, 0},     {"F0001X=", -2, 0, 0, 0, 0},
        {"F=", -2, 0, 0, 0, 0},         {"F0001M=", -2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with nines so that a refused code passes only if the decoder clears the fields
        // itself.
        PML_FIELDCODE fc = {9, 9, 9};
        int len = -1;
        EXPECT_EQ(PML_DecodeField(c.text, &fc, &len), c.rc);
        EXPECT_EQ(fc.code, c.code);
        EXPECT_EQ(fc.other, c.other);
        EXPECT_EQ(fc.box, c.box);
        EXPECT_EQ(len, c.len);
    }
    char out[16];
    PML_FIELDCODE multi = {3, 0, 2}, other = {12, 1, 0}, fdt = {-3, 0, 0}, bad = {2001, 0, 0};
    // The last argument adds the leading ampersand and the closing equals sign.
    EXPECT_EQ(PML_EncodeField(&multi, out, 1), 0);
    EXPECT_STREQ(out, "&F0003M002=");
    EXPECT_EQ(PML_EncodeField(&other, out, 0), 0);
    EXPECT_STREQ(out, "F0012O");
    EXPECT_EQ(PML_EncodeField(&fdt, out, 1), 0);
    EXPECT_STREQ(out, "&FDT=");
    EXPECT_EQ(PML_EncodeField(&bad, out, 1), -4);
    // A box of 1000 does not fit three digits; the field is written without its box and the result
    // is still 0.
    PML_FIELDCODE box1000 = {3, 0, 1000};
    EXPECT_EQ(PML_EncodeField(&box1000, out, 0), 0);
    EXPECT_STREQ(out, "F0003");
}

TEST(PmlValues, HeaderText) {
    char out[256];
    int count = 0;
    EXPECT_EQ(_PML_AnsiToTag("Ann\tO'Neil+1", out, sizeof out, &count), 0);
    EXPECT_STREQ(out, "\"Ann O%27Neil%2B1\"");
    // The count includes both quotes: 16 characters between them, with %27 and %2B as three each.
    EXPECT_EQ(count, 18);
    // 250 characters with quotes and closing zero would fit the 256 bytes, so the refusal comes
    // from a limit of the header text itself.
    EXPECT_EQ(_PML_AnsiToTag(std::string(250, 'x').c_str(), out, sizeof out, &count), -2);
    EXPECT_EQ(count, 200);
    char buf[64];
    EXPECT_EQ(_PML_TagToAnsi("Ann O%27Neil%2B1+x\x01", buf, sizeof buf, &count), 0);
    EXPECT_STREQ(buf, "Ann O'Neil+1 x");
    // Unlike a refusal, the short buffer still gets the part that fits: three characters and the
    // closing zero.
    EXPECT_EQ(_PML_TagToAnsi("abcdef", buf, 4, &count), -4);
    EXPECT_STREQ(buf, "abc");
}

} // namespace
