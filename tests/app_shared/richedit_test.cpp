#include "app_fixture.h"

#include "app/richedit.h"
#include "util/ptc.h"

namespace {

struct RichEditTest : AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        std::string err;
        ASSERT_TRUE(pui::AddResourceText("dialog 9930 \"Rich\" 200 100 { rich 9931 multiline }",
                                         "rich", &err))
            << err;
        ASSERT_TRUE(dlg.Create());
    }
    void TearDown() override {
        dlg.DestroyWindow();
        AppFixture::TearDown();
    }
    pui::RichCtl& rich() { return dlg.Rich(9931); }
    std::string Unload(uint16_t flags, int size = 1000) {
        std::vector<char> buf(size_t(size), 'x');
        UnloadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, buf.data(), size, flags, &rich());
        return buf.data();
    }
    pui::Dialog dlg{9930};
};

// Every code the control holds, written as the unloader writes it.
const std::string kEveryCode = "Plain \xFF\x19"
                               "bold\xFF\x11 \xFF\x39it\xFF\x31 \xFF\x29un\xFF\x21 "
                               "\xFF\xC3"
                               "0000FFred\xFF\xC3"
                               "000000 \xFF\x83"
                               "150big\xFF\x83"
                               "100 on \xFF\xD3\x01 of \xFF\xD3\x02\r\nline2";

TEST_F(RichEditTest, RoundTripOfEveryCode) {
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, kEveryCode.c_str(), &rich()), 0);
    auto runs = rich().GetRuns();
    auto find = [&](const std::string& t) -> const pui::RichCtl::Run* {
        for (const auto& r : runs)
            if (r.text == t) return &r;
        return nullptr;
    };
    ASSERT_NE(find("bold"), nullptr);
    EXPECT_TRUE(find("bold")->format.bold);
    EXPECT_TRUE(find("it")->format.italic);
    EXPECT_TRUE(find("un")->format.underline);
    EXPECT_EQ(find("red")->format.colour, 0x0000FFu); // 0x00BBGGRR
    EXPECT_EQ(find("big")->format.sizeTwips, 360);
    ASSERT_NE(find("Page"), nullptr); // variables show their names, struck out
    EXPECT_TRUE(find("Page")->format.strikeOut);
    EXPECT_EQ(Unload(1), kEveryCode);
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
}

TEST_F(RichEditTest, VariableNamesAreRecognisedByTheFlags) {
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "n \xFF\xD3\x02", &rich()), 0);
    EXPECT_EQ(Unload(1), "n \xFF\xD3\x02"); // "Pages", not "Page" and "s"
    EXPECT_EQ(Unload(0), "n Pages");        // no variables recognised: the name as text
    EXPECT_EQ(Unload(17), "n ");            // bits 0 and 4 together are refused
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD005);
    util.ErrStat_Clear(3);
    // Auto-numbers: the case of "I" and "A" chooses the style.
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "x", &rich()), 0);
    pui::CharFormat base = rich().GetRuns()[0].format;
    pui::CharFormat struck = base;
    struck.strikeOut = true;
    rich().SetRuns({{"x", base}, {"I", struck}, {"a", struck}});
    EXPECT_EQ(Unload(16), "x\xFF\xD3\x0C\xFF\xD3\x0F");
}

// A y with diaeresis (0xFF in the code page) typed in the control is no
// code of the unloaded text: before a letter it read as one the painter
// refuses ("\xFFRoad" as the code 0x52). It unloads as a space, in plain and
// in struck-out text, and whatever else the text holds stays.
TEST_F(RichEditTest, ATypedYWithDiaeresisStartsNoCode) {
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "", &rich()), 0);
    ASSERT_TRUE(rich().Type("\xFFRoad \xFFSt\xFF"));
    EXPECT_EQ(Unload(1), " Road  St ");
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "\xFF\x19x\xFF\x11", &rich()), 0);
    const pui::CharFormat bold = rich().GetRuns()[0].format;
    pui::CharFormat struck = bold;
    struck.bold = false;
    struck.strikeOut = true;
    rich().SetRuns({{"\xFFSt", bold}, {"\xFFPage\xFF", struck}});
    EXPECT_EQ(Unload(1), "\xFF\x19 St \xFF\xD3\x01 ");
    EXPECT_EQ(Unload(0), "\xFF\x19 St Page ");
    EXPECT_EQ(util.ErrStat_HowMany(), 0);
}

TEST_F(RichEditTest, BadCodesAndSmallOutputs) {
    // Inverse text cannot be held: the load stops there, what came before stays.
    EXPECT_NE(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0,
                           "ab\xFF\x49"
                           "cd",
                           &rich()),
              0);
    EXPECT_EQ(Errors().front(), (std::pair<int, int>{0x2413, 0xEF01}));
    util.ErrStat_Clear(3);
    EXPECT_EQ(Unload(0), "ab");
    // A code cut by the terminator ends the text.
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0,
                           "ab\xFF\xC3"
                           "00",
                           &rich()),
              0);
    EXPECT_EQ(Unload(0), "ab");
    // Output too small: what fits, terminated; a code that does not fit ends it.
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "abcdef\xFF\x19gh", &rich()), 0);
    EXPECT_EQ(Unload(0, 4), "abc");
    EXPECT_EQ(Unload(0, 8), "abcdef");
    // Blank text unloads as the empty text; a face of 0 is refused.
    ASSERT_EQ(LoadRichEdit(-1, nullptr, 240, 0, 0, 0, 0, "   \t ", &rich()), 0);
    EXPECT_EQ(Unload(0), "");
    EXPECT_NE(LoadRichEdit(0, nullptr, 240, 0, 0, 0, 0, "x", &rich()), 0);
    EXPECT_EQ(util.ErrStat_GetErr(0), 0xD005);
    util.ErrStat_Clear(3);
}

} // namespace
