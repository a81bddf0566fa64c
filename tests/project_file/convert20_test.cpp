// Opening 2.0 project files: the old text escapes, the conversion of a
// whole synthesized file, the answer-type dialog and damaged files.
#include <cstring>
#include <string>

#include "projfile_fixture.h"
#include "project/proj_convert20.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Code(int n) {
    return std::string("\xFF\xD3") + char(n);
}

class Convert20Test : public ProjFileTest {
protected:
    // The text converted in its heap block.
    std::string Convert(const std::string& text) {
        char* block = nullptr;
        mu.ShoStrCpy(&block, text.c_str());
        EXPECT_EQ(Proj_ConvertOldVarCodes(&block), 0);
        std::string out = block ? block : "";
        mu.ShoFree(&block);
        return out;
    }
};

TEST_F(Convert20Test, OldEscapesBecomeEmbeddedCodes) {
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"Page # of &N", "Page " + Code(1) + " of " + Code(2)},
        {"&x stays", "&x stays"},
        {"end &", "end &"},
        {"&P&p&n&T&t&D&d&f&F",
         Code(1) + Code(1) + Code(2) + Code(4) + Code(4) + Code(5) + Code(5) + Code(9) + Code(10)},
        {"&I&i&S&s&R&r&&",
         Code(20) + Code(21) + Code(16) + Code(17) + Code(18) + Code(19) + Code(255)},
        // An embedded code is copied whole, its '#' byte included.
        {"a\xFF\xD3#b", "a\xFF\xD3#b"},
        // A code cut by the end of the text goes.
        {"cut\xFF", "cut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert(c.in), c.out) << c.in;
}

TEST_F(Convert20Test, LongTextConvertsWhole) {
    // 6000 escapes become 18000 bytes: nothing is cut.
    std::string in(6000, '#');
    std::string out = Convert(in);
    ASSERT_EQ(out.size(), 18000u);
    EXPECT_EQ(out.substr(17997), Code(1));
}

TEST_F(Convert20Test, FindTextViaTheObjectsUtility) {
    struct {
        MORVELL_UTIL* u;
        int other;
    } object{&mu, 0};
    const char* text = "One Two three";
    EXPECT_EQ(Proj_FindTextVia(&object, text, "two", 1), text + 4);
    EXPECT_EQ(Proj_FindTextVia(&object, text, "two", 0), nullptr);
    EXPECT_EQ(Proj_FindTextVia(nullptr, text, "One", 0), nullptr);
}

} // namespace
