// The element reader, lists, entities and the error excerpt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interchange/qstnr_import.h"
#include "interchange/xml_elem.h"
#include "tests/util/util_start.h"
#include "util/arrays.h"

namespace {

// Each test gets its own ctx, but the utility object is static and shared, error stack included.
// TearDown fails a test that leaves an error there, so a test that provokes one must check it and
// clear it itself.
class Reader : public ::testing::Test {
protected:
    static MORVELL_UTIL& Util() {
        static MORVELL_UTIL u;
        return u;
    }
    void SetUp() override {
        ASSERT_TRUE(StartTestUtil(Util()));
        Imp_InitQstnrImportOpts(&ctx);
    }
    void TearDown() override {
        EXPECT_EQ(Util().ErrStat_HowMany(), 0) << ErrStackText(Util());
        Util().ErrStat_Clear(3);
    }
    std::vector<std::string> List(const char* text) {
        char** list = nullptr;
        int n = 0;
        Xml_SplitList(&ctx, text, &list, &n);
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i)
            v.push_back(Xml_ListItem(list, i));
        Xml_FreeList(&ctx, &list);
        EXPECT_EQ(list, nullptr);
        return v;
    }
    // The buffer is sized by the encoded text, which decoding does not lengthen. Returning c_str()
    // drops the zero padding behind a shorter result; cut receives the return value of
    // Xml_Unescape.
    std::string Decode(const char* text, int limit = 0, int trim = 0, int* cut = nullptr) {
        std::string out(std::strlen(text) + 1, '\0');
        const int c = Xml_Unescape(&ctx, text, out.data(), limit, trim);
        if (cut) *cut = c;
        return out.c_str();
    }
    QSTNR_IMPORT ctx{};
};

// Result 1 with an empty name means that no tag was found, while 0 means the text was refused.
// Text is accepted before the first child but not after one, and white space between children is
// dropped.
TEST_F(Reader, TagsAndElements) {
    const std::string name150(150, 'N');
    struct {
        std::string text;
        int result;
        std::string name, leading, children;
        bool empty; // read as an empty element
    } cases[] = {
        // The character at the position is never looked at.
        {"x<a>t</a>", 1, "a", "t", "", false},
        {"xy<a>t</a>", 0, "", "", "", false},
        {" \r\n<a>t</a>", 1, "a", "t", "", false},
        {"<a/>", 1, "a", "", "", true},
        {"<a />", 1, "a", "", "", true},
        {"<a/ >", 0, "", "", "", false},
        {"</a>", 0, "", "", "", false},
        {"<a>t</a   >", 1, "a", "t", "", false},
        {"<a>t</a x>", 0, "", "", "", false},
        {"<a>t</ab>", 0, "", "", "", false},
        {"<a>t", 0, "", "", "", false},
        {"< a>t</a>", 0, "", "", "", false},
        {"<a>text<b>1</b>  \r\n <c /></a>", 1, "a", "text", "<b>1</b><c />", false},
        {"<a><b/>text</a>", 0, "", "", "", false},
        {"<a>one<b/>two</a>", 0, "", "", "", false},
        {"<" + name150 + ">t</" + name150 + ">", 0, "", "", "", false},
        {"<a " + std::string(120, 'x') + ">t</a>", 0, "", "", "", false},
        {"no tags here", 1, "", "", "", false},
        {"> <a>", 0, "", "", "", false},
    };
    for (const auto& c : cases) {
        XML_ELEMENT e;
        EXPECT_EQ(Xml_ReadElement(&ctx, c.text.c_str(), &e), c.result) << c.text;
        if (c.result == 1) {
            EXPECT_EQ(e.name, c.name) << c.text;
            EXPECT_EQ(e.text ? e.text : "", c.leading) << c.text;
            EXPECT_EQ(e.children ? e.children : "", c.children) << c.text;
        }
        Xml_FreeElement(&ctx, &e);
        XML_TAG t;
        // The tag fields are compared only where both readers succeed and a name was found, so a
        // difference in what the two accept goes unreported here.
        if (Xml_ReadTag(&ctx, c.text.c_str(), &t) == 1 && c.result == 1 && !c.name.empty()) {
            EXPECT_EQ(t.content == nullptr, c.empty) << c.text;
            EXPECT_EQ(t.after, nullptr) << c.text; // each case ends with its element
            // The length counts from the position passed in, not from the tag: in the first case
            // one skipped character and the eight of the element give 9.
            EXPECT_EQ(t.length, int(c.text.size())) << c.text;
        }
    }
}

// The attribute text keeps its quotes and trailing blank, and after keeps the white space behind
// the closing tag. The quoted value splits at the bar into two items.
TEST_F(Reader, AttributesAndWhatFollows) {
    const char* text = "<Q T=\"3|x\" >Why</Q >  <R/>";
    XML_TAG t;
    ASSERT_EQ(Xml_ReadTag(&ctx, text, &t), 1);
    EXPECT_STREQ(t.name, "Q");
    EXPECT_STREQ(t.attrs, "T=\"3|x\" ");
    EXPECT_STREQ(t.after, "  <R/>");
    char** list = nullptr;
    int n = 0;
    EXPECT_EQ(Xml_AttrValues(&ctx, t.attrs, &list, &n), 2);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(Xml_ListItem(list, 0), "3");
    EXPECT_STREQ(Xml_ListItem(list, 1), "x");
    EXPECT_EQ(Xml_ListItem(list, 2), nullptr);
    Xml_FreeList(&ctx, &list);
    EXPECT_EQ(Xml_AttrValues(&ctx, "T=3", &list, &n), 0);
    EXPECT_EQ(list, nullptr);
}

// Items are trimmed and decoded, but an empty item between two bars is kept, which leaves the
// later items at their positions. Null and empty text give no items.
TEST_F(Reader, ListsAndEntities) {
    EXPECT_EQ(List("one | two||\t four \r\n"),
              (std::vector<std::string>{"one", "two", "", "four"}));
    EXPECT_EQ(List("a&amp;b|&lt;c&gt;"), (std::vector<std::string>{"a&b", "<c>"}));
    EXPECT_TRUE(List("").empty());
    EXPECT_TRUE(List(nullptr).empty());
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"&amp;amp;", "&amp;"}, // one level only
        {"&LT;&Gt;&QUOT;&apos;&amp;", "<>\"'&"},
        {"&#60; &nbsp; & &am", "&#60; &nbsp; & &am"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.in), c.out) << c.in;
    int cut = 0;
    // The limit counts decoded characters once leading blanks are gone: a, b and the ampersand
    // make 3, so cd is left over and cut is 1.
    EXPECT_EQ(Decode("  ab&amp;cd  ", 3, 1, &cut), "ab&");
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(Decode("  abc", 3, 1, &cut), "abc");
    EXPECT_EQ(cut, 0);
    // Characters left after the limit cut the text, trailing blanks too.
    EXPECT_EQ(Decode("abc  ", 3, 1, &cut), "abc");
    EXPECT_EQ(cut, 1);
    // In place.
    char buf[] = "x &lt; y";
    Xml_Unescape(&ctx, buf, buf, 0, 0);
    EXPECT_STREQ(buf, "x < y");
}

TEST_F(Reader, EscapeLimits) {
    char out[32];
    EXPECT_STREQ(Xml_Escape(&ctx, "a<b>&'\"", out, 31), "a&lt;b&gt;&amp;&apos;&quot;");
    EXPECT_EQ(Util().ErrStat_HowMany(), 0);
    // Two ampersands need 10 characters, one more than the limit, so an error is reported.
    Xml_Escape(&ctx, "&&", out, 9);
    EXPECT_EQ(Util().ErrStat_GetErr(0), 0xD006);
    EXPECT_EQ(Util().ErrStat_GetSrc(0), 0x697C);
    Util().ErrStat_Clear(3);
    // Xml_Unescape can work in place, but escaping makes the text grow and would overwrite
    // characters not yet read, so one shared buffer is refused.
    Xml_Escape(&ctx, out, out, 31);
    EXPECT_EQ(Util().ErrStat_GetErr(0), 0xD005);
    Util().ErrStat_Clear(3);
    // The growing text takes any length.
    VSTR v;
    v.Initialize(0);
    const std::string amps(2500, '&');
    XmlPub_EscapedText(&ctx, &v, amps.c_str());
    ASSERT_EQ(v.nLength, 2500 * 5);
    EXPECT_EQ(std::string(v.pText, 10), "&amp;&amp;");
    v.DeAlloc();
}

// The result is 1 for a child that was read, 2 for an absent one and 0 for a failure. Names match
// in any letter case, and after points behind the child, where the next search can start.
TEST_F(Reader, ChildrenByName) {
    const char* kids = "<Name>  A &amp; B </Name><LowBest /><L>one</L><Row>r<Heading /></Row>";
    char attrs[kXmlNameMax + 1], text[8], children[64];
    const char* after = nullptr;
    EXPECT_EQ(Xml_ChildText(&ctx, kids, "name", attrs, text, 7, &after), 1);
    EXPECT_STREQ(text, "A & B");
    EXPECT_STREQ(after, "<LowBest /><L>one</L><Row>r<Heading /></Row>");
    // "L" also stops at "<LowBest".
    EXPECT_EQ(Xml_ChildText(&ctx, kids, "L", attrs, text, 7, &after), 1);
    EXPECT_STREQ(text, "");
    EXPECT_STREQ(after, "<L>one</L><Row>r<Heading /></Row>");
    // Row has a child of its own, which Xml_ChildText refuses without raising an error;
    // Xml_FindChild accepts it and hands the children over separately.
    EXPECT_EQ(Xml_ChildText(&ctx, kids, "Row", attrs, text, 7, nullptr), 0);
    EXPECT_EQ(Xml_FindChild(&ctx, kids, "Row", attrs, text, 7, children, 63, nullptr), 1);
    EXPECT_STREQ(text, "r");
    EXPECT_STREQ(children, "<Heading />");
    EXPECT_EQ(Xml_ChildText(&ctx, kids, "Pattern", attrs, text, 7, nullptr), 2);
    EXPECT_EQ(Xml_ChildText(&ctx, "", "L", attrs, text, 7, nullptr), 2);
    EXPECT_EQ(Util().ErrStat_HowMany(), 0);
    EXPECT_EQ(Xml_ChildText(&ctx, kids, "", attrs, text, 7, nullptr), 0);
    EXPECT_EQ(Util().ErrStat_GetErr(0), 0xD005);
    Util().ErrStat_Clear(3);
}

TEST_F(Reader, ErrorExcerpt) {
    const char* file = "abcdefghij\r\n\t klmnop";
    char out[kXmlExcerptMax + 1] = "untouched";
    // Three characters in: those three, the one there and count + 1 after.
    Xml_ErrorExcerpt(file, file + 3, "Bad:", 2, out);
    EXPECT_STREQ(out, "Bad:\r\n...abcdefg...");
    // Back at most 8; a run of white space is one blank and counts as one.
    Xml_ErrorExcerpt(file, file + 9, "Bad:", 2, out);
    EXPECT_STREQ(out, "Bad:\r\n...bcdefghij kl...");
    // Going back counts raw characters: n is at index 17, and 17 - 8 = 9 is the j, so the white
    // space run uses up four of the eight. Ahead, the excerpt simply stops at the end of the text.
    Xml_ErrorExcerpt(file, file + 17, "Bad:", 5, out);
    EXPECT_STREQ(out, "Bad:\r\n...j klmnop...");
    std::strcpy(out, "untouched");
    // A count of 0, a null position and a position before the start each leave the output as it
    // was.
    Xml_ErrorExcerpt(file, file + 3, "Bad:", 0, out);
    Xml_ErrorExcerpt(file, nullptr, "Bad:", 3, out);
    Xml_ErrorExcerpt(file + 1, file, "Bad:", 3, out);
    EXPECT_STREQ(out, "untouched");
    const std::string longMessage(6000, 'm');
    Xml_ErrorExcerpt(file, file, longMessage.c_str(), 3, out);
    EXPECT_EQ(std::strlen(out), size_t(kXmlExcerptMax));
}

// Only a UTF-8 declaration or a byte order mark triggers the conversion; the mark is dropped, the
// declaration stays. The euro sign becomes 0x80 as in Windows-1252, and a character without a code
// there or a truncated sequence becomes a question mark.
TEST_F(Reader, FileTextDeclaredAsUtf8) {
    struct {
        std::string in, out;
        int converted;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Q>caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\x80</Q>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Q>caf\xE9 \x80 ?</Q>", 1},
        {"\xEF\xBB\xBF<Q>\xC3\xA9</Q>", "<Q>\xE9</Q>", 1},
        {"<?xml version='1.0' encoding='utf-8'?>\xC3", "<?xml version='1.0' encoding='utf-8'?>?",
         1},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Q>\xC3\xA9</Q>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Q>\xC3\xA9</Q>", 0},
        {"<Q>\xC3\xA9</Q>", "<Q>\xC3\xA9</Q>", 0},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        // The conversion is in place, so t keeps its old size and the comparison must go by the
        // terminator.
        EXPECT_EQ(Xml_FileTextToAnsi(t.data()), c.converted) << c.in;
        EXPECT_STREQ(t.c_str(), c.out.c_str());
    }
}

} // namespace
