// Formatted text: codes, conversions, trimming, variables and numbering.
#include <cstring>
#include <string>

#include "tests/util_ptc/util_fixture.h"
#include "util/ptc.h"

namespace {

// Formatted text is built from byte strings; "\xFF\x19" is bold on.
std::string B(const char* s, size_t n) {
    // The explicit length keeps bytes after an embedded zero, which a plain conversion from const
    // char* would drop.
    return std::string(s, n);
}
// sizeof counts the literal's own terminator, hence the - 1. The argument must be a literal: for a
// pointer, sizeof would give the pointer's size.
#define BYTES(lit) B(lit, sizeof(lit) - 1)

class PtcTest : public UtilTest {};

TEST_F(PtcTest, CodeLengths) {
    struct Case {
        // The byte after 0xFF, which alone decides the length.
        unsigned char code;
        int len;
        bool reported;
    } cases[] = {
        {0x19, 2, false}, {0xD3, 3, false},  {0xC3, 8, false},  {0x73, 5, false},  {0x83, 5, false},
        {0x12, 4, false}, {0x92, 2, false},  {0xB3, 8, false},  {0xF3, 2, false},  {0x52, -1, true},
        {0x43, -1, true}, {0x04, -1, false}, {0x00, -1, false}, {0xE7, -1, false},
    };
    for (const Case& c : cases) {
        // CodeLen answers from the code byte without looking at what follows: 0xC3 gives 8
        // although the terminator stands right behind it.
        char code[3] = {char(0xFF), char(c.code), 0};
        EXPECT_EQ(mv()->CodeLen(code), c.len) << std::hex << int(c.code);
        // All invalid codes give -1, but just 0x52 and 0x43 also leave a report.
        EXPECT_EQ(mv()->ErrStat_HowMany(), c.reported ? 1 : 0) << std::hex << int(c.code);
        if (c.reported) {
            EXPECT_EQ(Errors(), (ErrList{{0x2407, 0xEF01}}));
        }
        // A report left over would raise the count that the next case checks.
        ClearErrors();
    }
    // The walking form stops at a terminator inside the code.
    EXPECT_EQ(PtcCodeSpan("\xFF\xC3"
                          "12"),
              0);
    EXPECT_EQ(PtcCodeSpan("\xFF"), 0);
    // Two code bytes and six digits make 8. The literal is split because a hex escape takes in all
    // hex digits that follow it.
    EXPECT_EQ(PtcCodeSpan("\xFF\xC3"
                          "123456"),
              8);
    EXPECT_EQ(PtcCodeSpan("\xFF\x52"), -2);
}

TEST_F(PtcTest, ToAnsi) {
    struct Case {
        std::string text;
        // 0 sets no limit. A CR LF pair that would exactly fill the limit is held back: "ab\rx"
        // gives "ab" at 4, and the pair and the x at 5.
        int limit;
        std::string out;
    } cases[] = {
        {BYTES("A\xFF\x19"
               "B\xFF\x11\tC"),
         0, "AB C"},
        {"abcdef", 3, "abc"},
        {"ab\rx", 4, "ab"},
        {"ab\rx", 5, "ab\r\nx"},
        {"ab\r", 0, "ab\r\n"},
        {"a\r\nb", 0, "a\r\nb"},
        {BYTES("a\x80\x01z"), 0, "a\x80 z"},
        // A colour cut by the terminator ends the text; so does a lone 0xFF.
        {BYTES("a\xFF\xC3"
               "12"),
         0, "a"},
        {BYTES("ab\xFF"), 0, "ab"},
        {BYTES("\xFF\xD3"), 0, ""},
    };
    for (const Case& c : cases) {
        char out[64];
        // The filler makes a missing terminator show up as trailing X's in the comparison.
        memset(out, 'X', sizeof out);
        int n = mv()->PtcToAnsi(out, c.text.c_str(), c.limit);
        EXPECT_EQ(std::string(out), c.out) << c.text;
        EXPECT_EQ(n, int(c.out.size())) << c.text;
        // Without an output buffer the same length is returned, so a caller can measure first and
        // convert afterwards.
        EXPECT_EQ(mv()->PtcToAnsi(nullptr, c.text.c_str(), c.limit), n);
    }
    // The lone CR counts as two: a, CR, LF, b.
    EXPECT_EQ(mv()->NumPlainTextChars("a\rb"), 4);
    EXPECT_EQ(mv()->NumPlainTextChars(nullptr), 0);
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    // In place, a lone CR grows the text without overrunning the source.
    char inplace[16] = "x\ry\xFF\x19z";
    // Six source bytes become five. The added LF lands where the y stood, so the y must be read
    // before it is overwritten; the two bytes of the dropped code then make up the room.
    EXPECT_EQ(mv()->PtcToAnsi(inplace, inplace, 0), 5);
    EXPECT_STREQ(inplace, "x\r\nyz");
}

TEST_F(PtcTest, InvalidCodeEndsConversionAndReportsChain) {
    char out[16];
    // The text before the bad code is kept and terminated; the yz after it is lost.
    EXPECT_EQ(mv()->PtcToAnsi(out, "ab\xFF\x52yz", 0), 2);
    EXPECT_STREQ(out, "ab");
    // CodeLen's source 0x2407 comes first, then the converter adds its own entry with the same
    // error code. Reading the list does not clear it, so the count below goes on to 3.
    EXPECT_EQ(Errors(), (ErrList{{0x2407, 0xEF01}, {0x240B, 0xEF01}}));
    // While the error is pending nothing is converted.
    EXPECT_EQ(mv()->PtcToAnsi(out, "abc", 0), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 3);
    // Index 0 is the latest report, not the one that started the chain.
    EXPECT_EQ(mv()->ErrStat_GetSrc(0), 0x240B);
}

TEST_F(PtcTest, CharacterHelpers) {
    char text[16] = "a\xFF\x19-b-";
    // Works in place. Both hyphens go, and the bold code between the letters stays whole.
    mv()->PtcRemoveChars(text, "-");
    EXPECT_EQ(std::string(text), BYTES("a\xFF\x19"
                                       "b"));
    EXPECT_EQ(mv()->PtcHasChar(text, 'b'), 1);
    EXPECT_EQ(mv()->PtcHasChar(text, '\x19'), 0); // code bytes are not characters
    // An invalid code ends the search, so the x behind it is not found.
    EXPECT_EQ(mv()->PtcHasChar("\xFF\x04x", 'x'), 0);

    // The last argument 1 ignores case. The bold code takes no part in the comparison either way.
    EXPECT_EQ(PtcEqualOnAnsi("a\xFF\x19"
                             "B",
                             "ab", 1),
              1);
    EXPECT_EQ(PtcEqualOnAnsi("a\xFF\x19"
                             "B",
                             "ab", 0),
              0);
    // Null and a text made of codes alone both hold no characters, so they are equal.
    EXPECT_EQ(PtcEqualOnAnsi(nullptr, "\xFF\x19", 0), 1);
    EXPECT_EQ(PtcEqualOnAnsi("", "a", 0), 0);

    const char* codes = "\xFF\x19\xFF\x29x";
    const char* cur = codes;
    // The return value is not the distance moved: it is 5 here while the cursor advances 4 bytes
    // to the x. Callers have to go by the cursor.
    EXPECT_EQ(mv()->PtcSkipCodes(&cur), 5);
    EXPECT_EQ(cur, codes + 4);
    const char* tail = "\xFF\x19\xFF\xC3"
                       "0A";
    cur = tail;
    EXPECT_EQ(mv()->PtcSkipCodes(&cur), 6); // the text ends inside the colour
    EXPECT_EQ(*cur, 0);
    const char* bad = "\xFF\x19\xFF\x04x";
    cur = bad;
    // At an invalid code the cursor stays where it was, though the 2 bytes of the good code before
    // it are returned.
    EXPECT_EQ(mv()->PtcSkipCodes(&cur), 2);
    EXPECT_EQ(cur, bad);
    EXPECT_EQ(mv()->PtcSkipCodes(static_cast<const char**>(nullptr)), 0);
    // This one entry also shows that the invalid code 0x04 above was passed over without a report.
    EXPECT_EQ(Errors(), (ErrList{{0x241A, 0xD002}}));
    ClearErrors();

    char buf[8];
    char* w = buf;
    int len = 0;
    // Each call writes a two-byte code, moves the write pointer past it and adds 2 to the length.
    mv()->PtcOutBIU(kPtcAttrItal, 1, &w, &len);
    mv()->PtcOutBIU(kPtcAttrUnder, 0, &w, &len);
    // With no write pointer just the length grows, so three calls give 6 while the buffer holds 4
    // bytes.
    mv()->PtcOutBIU(kPtcAttrBold, 0, nullptr, &len);
    EXPECT_EQ(std::string(buf, 4), BYTES("\xFF\x39\xFF\x21"));
    EXPECT_EQ(len, 6);
}

TEST_F(PtcTest, UserForm) {
    char ptc[32], user[32];
    uint32_t sel = 0;
    // Tags are read in either case. Nine characters become 2 + 1 + 2 = 5 bytes, and the way back
    // writes the tags in capitals.
    EXPECT_EQ(mv()->UserToPtc(ptc, "<b+>x<B->", nullptr), 5);
    EXPECT_EQ(std::string(ptc), BYTES("\xFF\x19x\xFF\x11"));
    EXPECT_EQ(mv()->PtcToUser(user, ptc, nullptr), 9);
    EXPECT_STREQ(user, "<B+>x<B->");

    // Only bold, underline and italic become tags; a lone CR becomes CR LF.
    EXPECT_EQ(mv()->PtcToUser(user,
                              "\xFF\x29u\xFF\x39i\xFF\xC3"
                              "0000FFc\r",
                              nullptr),
              13);
    // 13 is two tags of 4, the letters u, i and c, and the CR LF pair. The colour code leaves
    // nothing behind.
    EXPECT_STREQ(user, "<U+>u<I+>ic\r\n");
    // Malformed tags stay text.
    EXPECT_EQ(mv()->UserToPtc(ptc, "<B>x<Q+><i+", nullptr), 11);
    EXPECT_STREQ(ptc, "<B>x<Q+><i+");

    // Selections: a start on a code moves past its tag; an end there stays before it.
    sel = 0 | (3u << 16);
    mv()->PtcToUser(user, "\xFF\x19x\xFF\x11", &sel);
    // The codes lie at 0 and 3, the x at 2. Start 0 goes past "<B+>" to 4; end 3 stays before
    // "<B->" at 5.
    EXPECT_EQ(sel & 0xFFFF, 4u);
    EXPECT_EQ(sel >> 16, 5u);
    // And back: the end just after a tag maps before its code.
    sel = 4 | (9u << 16);
    mv()->UserToPtc(ptc, "<B+>x<B->", &sel);
    EXPECT_EQ(sel & 0xFFFF, 2u);
    EXPECT_EQ(sel >> 16, 3u);
    // End 5, just before the tag, maps to 3 as end 9 just after it did, so the selection covers
    // the x alone in both cases.
    sel = 4 | (5u << 16);
    mv()->UserToPtc(ptc, "<B+>x<B->", &sel);
    EXPECT_EQ(sel, 2u | (3u << 16));
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    // A start inside codes that end the text cannot be mapped.
    sel = 1 | (3u << 16);
    mv()->PtcToUser(user, "x\xFF\x19", &sel);
    // The selection is left as it was when it cannot be mapped, and the failure shows in the two
    // reports.
    EXPECT_EQ(sel, 1u | (3u << 16));
    EXPECT_EQ(Errors(), (ErrList{{0x240D, 0xD011}, {0x240D, 0xD011}}));
    ClearErrors();

    char same[16] = "abc";
    // Unlike PtcToAnsi, this conversion refuses to work in place, since tags are longer than the
    // codes they replace.
    EXPECT_EQ(mv()->PtcToUser(same, same, nullptr), 0);
    EXPECT_EQ(Errors(), (ErrList{{0x240D, 0xD005}}));
}

// An edit control held in memory. PtcChange reads the text and selection through it and writes
// both back; sets counts the writes, so a test can tell that a refused call left the control
// alone.
struct FakeEdit : PTC_EDIT {
    std::string text;
    int start = 0, end = 0, sets = 0;
    std::string GetText() const override { return text; }
    void GetSel(int& s, int& e) const override {
        s = start;
        e = end;
    }
    void SetText(std::string_view t) override {
        text = t;
        ++sets;
    }
    void SetSel(int s, int e) override {
        start = s;
        end = e;
    }
};

TEST_F(PtcTest, ChangeAttributeOverSelection) {
    struct Case {
        const char* text;
        // bold tells whether the text is bold before any code. With 1, "abc" counts as bold
        // already, so the change on "bc" turns it off with <B->.
        int start, end, attr, bold;
        const char* result;
        // len counts the coded form, not the tags: "a<B+>b<B->c" is three letters and two codes of
        // 2 bytes, 7 in all.
        int newStart, newEnd, len;
    } cases[] = {
        {"abc", 1, 2, kPtcAttrBold, 0, "a<B+>b<B->c", 5, 6, 7},
        {"<B+>abc<B->", 4, 7, kPtcAttrBold, 0, "abc", 0, 3, 3},
        {"abc", 0, 3, kPtcAttrItal, 0, "<I+>abc", 4, 7, 5},
        {"abc", 1, 3, kPtcAttrBold, 1, "a<B->bc", 5, 7, 5},
        // The text's own underline after the selection stays.
        {"a<U+>bc", 0, 1, kPtcAttrUnder, 0, "<U+>a<U-><U+>bc", 4, 5, 9},
    };
    for (const Case& c : cases) {
        FakeEdit e;
        e.text = c.text;
        e.start = c.start;
        e.end = c.end;
        // The attribute is toggled: a selection that already has it loses it, as the second case
        // shows, where both tags vanish. A selection reaching the end of the text gets no closing
        // tag.
        EXPECT_EQ(mv()->PtcChange(&e, c.attr, c.bold, 0, 0), c.len) << c.text;
        EXPECT_EQ(e.text, c.result) << c.text;
        EXPECT_EQ(e.start, c.newStart) << c.text;
        EXPECT_EQ(e.end, c.newEnd) << c.text;
    }
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);

    FakeEdit e;
    e.text = "abc";
    e.start = e.end = 1;
    EXPECT_EQ(mv()->PtcChange(&e, kPtcAttrBold, 0, 0, 0), 0); // nothing selected
    // The selection covers just the b. The bad code lies behind it, yet the whole text has to be
    // valid before anything is changed.
    e.text = "ab\xFF\x04";
    e.end = 2;
    EXPECT_EQ(mv()->PtcChange(&e, kPtcAttrBold, 0, 0, 0), 0); // an invalid code
    EXPECT_EQ(e.sets, 0);
}

TEST_F(PtcTest, TrimAndEllipsis) {
    struct TrimCase {
        std::string in;
        // 1 also removes tabs inside the text; 0 trims blanks, tabs and line ends at the two ends.
        // Codes met while trimming are kept.
        int flag;
        std::string out;
    } trims[] = {
        {BYTES(" \t\xFF\x19 ab \r\n\xFF\x11"), 0,
         BYTES("\xFF\x19"
               "ab")},
        {"a\tb ", 1, "ab"},
        {"a\tb ", 0, "a\tb"},
        {BYTES("  \xFF\x29  \xFF\x21 "), 0, BYTES("\xFF\x29\xFF\x21")},
        {BYTES("ab\xFF\x19 c"), 0, BYTES("ab\xFF\x19 c")},
        {BYTES("ab \xFF\x04zz"), 0, "ab"},
    };
    for (const TrimCase& c : trims) {
        char buf[32];
        // Trimming works in place, so each case needs a writable copy; + 1 takes the terminator
        // along.
        memcpy(buf, c.in.c_str(), c.in.size() + 1);
        mv()->TrimPtcCrLf(buf, c.flag);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }

    struct EllCase {
        std::string in;
        // Counts characters, not code bytes: "a", a code and "b" fit in 2. The three dots come on
        // top of n, so the buffer needs room beyond it.
        int n;
        std::string out;
    } ells[] = {
        {"abc", 3, "abc"},
        {"abcd", 3, "abc..."},
        {BYTES("ab\xFF\x19"
               "cd"),
         2, "ab..."},
        {BYTES("a\xFF\x19"
               "b"),
         2,
         BYTES("a\xFF\x19"
               "b")},
    };
    for (const EllCase& c : ells) {
        char buf[32];
        mv()->PtcCpyEllipsis(buf, c.in.c_str(), c.n);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

// A fixed local time for the date and time variables.
PTC_LOCALTIME gClock;
// The time passed in is ignored, so the results depend on gClock and not on the machine's time
// zone.
bool FixedClock(uint64_t, PTC_LOCALTIME& out) {
    out = gClock;
    return true;
}

class PtcVarTest : public PtcTest {
protected:
    void SetUp() override {
        PtcTest::SetUp();
        PtcSetLocalTimeFn(FixedClock);
        gClock = {2003, 3, 5, 0, 7, 31};
        ctx_.fileTime = 127000000000000000ULL;
    }
    // Undoes SetUp in reverse order. The clock hook is not part of the fixture, so it has to be
    // taken out here or it would stay for later tests.
    void TearDown() override {
        ctx_.DeAlloc();
        PtcSetLocalTimeFn(nullptr);
        PtcTest::TearDown();
    }
    std::string Expand(const std::string& text, const PTCVARCONTEXT* ctx, int size = 200,
                       int plain = 0) {
        char out[256];
        int n = mv()->ExpandVariables(out, text.c_str(), ctx, size, plain);
        // The returned length is checked on each expansion, including those cut short by size or
        // by an error.
        EXPECT_EQ(n, int(strlen(out)));
        return out;
    }
    // A variable is three bytes: 0xFF, 0xD3 and its number. Var(0) therefore holds a zero byte,
    // where c_str() text ends.
    static std::string Var(int v) { return std::string("\xFF\xD3") + char(v); }
    PTCVARCONTEXT ctx_;
};

TEST_F(PtcVarTest, ValuesWithContext) {
    struct Case {
        int var;
        int hour, minute;
        const char* value;
    } cases[] = {
        {6, 0, 7, "March 5, 2003"}, {5, 0, 7, "Mar 5, 03"}, {8, 0, 7, "5.3.03"},
        {7, 0, 7, "3/5/03"},        {3, 0, 7, "12:07am"},   {3, 13, 5, "1:05pm"},
        {3, 12, 30, "12:30pm"},     {3, 9, 41, "9:41am"},   {4, 13, 5, "13:05"},
        {4, 0, 7, "00:07"},
    };
    for (const Case& c : cases) {
        // Just the time changes; the date stays March 5, 2003 for all cases.
        gClock.hour = c.hour;
        gClock.minute = c.minute;
        EXPECT_EQ(Expand("<" + Var(c.var) + ">", &ctx_), std::string("<") + c.value + ">") << c.var;
    }
    gClock = {1999, 12, 31, 23, 59, 58};
    EXPECT_EQ(Expand(Var(7), &ctx_), "12/31/99");

    // Counters that are not set show as "-".
    EXPECT_EQ(Expand(Var(1) + "/" + Var(2), &ctx_), "-/-");
    ctx_.page = 3;
    ctx_.pages = 12;
    ctx_.formNum = 41;
    EXPECT_EQ(Expand(Var(1) + "/" + Var(2) + " " + Var(22) + Var(23), &ctx_), "3/12 41-");

    EXPECT_EQ(Expand(Var(9) + "|" + Var(10), &ctx_), "[Untitled]|[Untitled]");
    ctx_.filePath = "/home/u/My Surveys/club.v2.zq5";
    // Just the last extension is cut, so "club.v2.zq5" keeps its ".v2". Backslash paths are split
    // too, as below.
    EXPECT_EQ(Expand(Var(9), &ctx_), "club.v2");
    EXPECT_EQ(Expand(Var(10), &ctx_), "/home/u/My Surveys/club.v2.zq5");
    ctx_.filePath = "C:\\Old\\Site.zq4";
    EXPECT_EQ(Expand(Var(9), &ctx_), "Site");

    // Two labels without a value, each "na". Variables 16 to 21 stand for rptOnLabels[0] to [5].
    EXPECT_EQ(Expand(Var(16) + Var(21), &ctx_), "nana");
    // 13 characters and the terminator.
    mv()->ShoAlloc(&ctx_.rptOnLabels[5], 14);
    memcpy(ctx_.rptOnLabels[5], "Region: North", 14);
    EXPECT_EQ(Expand(Var(21), &ctx_), "Region: North");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

// A value holding a y with diaeresis (0xFF in the code page: a file saved
// as "\xFFRoad.zq5", a label typed so) starts no code of the formatted
// output, where the painter would refuse "\xFFR" as the code 0x52; the
// plain output keeps the character.
TEST_F(PtcVarTest, AValuesYWithDiaeresisStartsNoCode) {
    ctx_.filePath = "/home/u/\xFFRoad.zq5";
    mv()->ShoAlloc(&ctx_.rptOnLabels[0], 6);
    memcpy(ctx_.rptOnLabels[0], "Caf\xFFS", 6);
    const std::string text = BYTES("\xFF\x19") + Var(9) + "|" + Var(16);
    // In formatted output the value's 0xFF becomes a blank, while the bold code of the text itself
    // is kept.
    EXPECT_EQ(Expand(text, &ctx_), BYTES("\xFF\x19 Road|Caf S"));
    EXPECT_EQ(Expand(text, &ctx_, 200, 1), "\xFFRoad|Caf\xFFS");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(PtcVarTest, NamesWithoutContextAndPlainForm) {
    // With no context the variable's name is written in place of a value, between the codes 0x69
    // and 0x61; the plain form leaves these out.
    EXPECT_EQ(Expand(Var(1), nullptr), BYTES("\xFF\x69Page\xFF\x61"));
    EXPECT_EQ(Expand("x" + Var(23), nullptr, 200, 1), "xTotal Forms");
    EXPECT_EQ(Expand(Var(40), nullptr, 200, 1), "Undefined");
    // Other codes stay unless plain; plain output writes a lone CR as CR LF.
    EXPECT_EQ(Expand(BYTES("a\xFF\x19"
                           "b\rc\r\nd"),
                     nullptr),
              BYTES("a\xFF\x19"
                    "b\rc\r\nd"));
    EXPECT_EQ(Expand(BYTES("a\xFF\x19"
                           "b\rc\r\nd"),
                     nullptr, 200, 1),
              "ab\r\nc\r\nd");
    // Each piece is written whole while the length stays below size - 1.
    EXPECT_EQ(Expand("abcdef", nullptr, 4), "ab");
    // At size 4 the length must stay below 3, so the "-" that would make it 3 is left out; at size
    // 5 it fits.
    EXPECT_EQ(Expand("ab" + Var(2), &ctx_, 4), "ab");
    EXPECT_EQ(Expand("ab" + Var(2), &ctx_, 5), "ab-");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
}

TEST_F(PtcVarTest, VariableWithoutValueStops) {
    // Expansion stops at the variable without a value: what was written before it stays, and the
    // "cd" after it is lost.
    EXPECT_EQ(Expand("ab" + Var(11) + "cd", &ctx_), "ab");
    EXPECT_EQ(Errors(), (ErrList{{0x2408, 0xD011}, {0x2408, 0xD011}}));
    ClearErrors();
    EXPECT_EQ(Expand("ab" + Var(0), &ctx_), "ab");
    ClearErrors();
    char out[8];
    EXPECT_EQ(mv()->ExpandVariables(nullptr, "x", nullptr, 8, 0), 0);
    EXPECT_EQ(Errors(), (ErrList{{0x2408, 0xD001}}));
    ClearErrors();
    EXPECT_EQ(mv()->ExpandVariables(out, "ab\xFF\x52", nullptr, 8, 0), 2);
    EXPECT_EQ(Errors(), (ErrList{{0x2407, 0xEF01}, {0x2408, 0xEF01}}));
}

TEST_F(PtcVarTest, HasVariables) {
    std::string text = "a\xFF\x19" + Var(9) + "b";
    EXPECT_EQ(mv()->HasVariables(text.c_str(), 9), 1);
    EXPECT_EQ(mv()->HasVariables(text.c_str(), 3), 0);
    // 0 asks for any variable.
    EXPECT_EQ(mv()->HasVariables(text.c_str(), 0), 1);
    EXPECT_EQ(mv()->HasVariables("plain", 0), 0);
    EXPECT_EQ(mv()->HasVariables("\xFF\xD3", 0), 0); // an empty language slot
    // The search ends at the invalid code and does not reach the variable.
    EXPECT_EQ(mv()->HasVariables(("\xFF\x04" + Var(9)).c_str(), 9), 0);
}

TEST_F(PtcTest, DecRomanAlpha) {
    struct Case {
        // Styles are 0 digits, 1 and 2 Roman in capitals and small letters, 3 and 4 letters
        // likewise; others give an empty text. Numbers outside 1 to 3999 give "?" even as digits.
        int number, style;
        const char* out;
    } cases[] = {
        {1994, 1, "MCMXCIV"},
        {1994, 2, "mcmxciv"},
        {3888, 1, "MMMDCCCLXXXVIII"},
        {4, 1, "IV"},
        {9, 1, "IX"},
        {40, 1, "XL"},
        {90, 1, "XC"},
        {400, 1, "CD"},
        {900, 1, "CM"},
        {3999, 1, "MMMCMXCIX"},
        {0, 1, "?"},
        {4000, 0, "?"},
        {12, 0, "12"},
        {1, 3, "A"},
        {26, 4, "z"},
        {27, 3, "AA"},
        {52, 3, "AZ"},
        {53, 3, "BA"},
        {676, 3, "YZ"},
        {677, 4, "aaa"},
        {3999, 3, "EXU"},
        {5, 5, ""},
        {5, -1, ""},
    };
    for (const Case& c : cases) {
        // The longest Roman form here, 3888, takes 15 letters and a terminator.
        char out[32];
        memset(out, 'X', sizeof out);
        mv()->DecRomanAlpha(c.number, c.style, out);
        EXPECT_STREQ(out, c.out) << c.number << " style " << c.style;
    }
}

TEST_F(PtcVarTest, ExpandAutoNum) {
    const int nums[3] = {2, 3, 4};
    std::string text = Var(11) + "." + Var(14) + ".\xFF\x19" + Var(13) + "." + Var(11) + Var(9);
    char out[64];
    EXPECT_EQ(mv()->ExpandAutoNum(nums, text.c_str(), out, sizeof out), 1);
    // The order of the codes picks the number and the variable picks its style: 11 digits, 12 and
    // 13 Roman, 14 letters. So 2, 3, 4 become 2, C, iv; the fourth code has no number left and
    // gives "?". Variable 9 is no numbering and is copied.
    EXPECT_EQ(std::string(out), "2.C.\xFF\x19iv.?" + Var(9));
    EXPECT_EQ(mv()->ExpandAutoNum(nums, "no numbers", out, sizeof out), 0);
    EXPECT_STREQ(out, "no numbers");
    // A number is written only when it fits with the terminator.
    const int big[3] = {3888, 0, 0};
    EXPECT_EQ(mv()->ExpandAutoNum(big, ("x" + Var(12)).c_str(), out, 10), 0);
    EXPECT_STREQ(out, "x");
    EXPECT_EQ(mv()->ExpandAutoNum(nums, "abcdef", out, 4), 0);
    // Three characters and the terminator fill size 4, where ExpandVariables stops after two.
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(mv()->ErrStat_HowMany(), 0);
    EXPECT_EQ(mv()->ExpandAutoNum(nullptr, "x", out, 4), 0);
    EXPECT_EQ(Errors(), (ErrList{{0x2419, 0xD001}}));
}

TEST_F(PtcTest, PendingErrorStopsWork) {
    // With this error pending, each call below gives up and adds its own source with the same code
    // 0x42.
    mv()->_ErrStat_report(0x1234, 0x42);
    char text[8] = "a-b";
    mv()->PtcRemoveChars(text, "-");
    EXPECT_STREQ(text, "a-b");
    char out[8] = "zz";
    mv()->DecRomanAlpha(5, 1, out);
    // The output is still terminated on refusal, so the old "zz" does not survive.
    EXPECT_STREQ(out, "");
    EXPECT_EQ(Errors(), (ErrList{{0x1234, 0x42}, {0x2417, 0x42}, {0x2418, 0x42}}));
}

} // namespace
